/*
 * Stores a tree of typed key and value lists and turns it into bytes and back. The typed getters
 * and setters lead to GetTyped and SetTyped, which split a dotted key at its first dot and pass
 * the rest down the sub-packs; in text mode other types go through TText and are kept as strings.
 * Outside text mode a value equal to the caller's default is not stored, and sub-packs emptied
 * that way are dropped. Save and Load depend on WriteRecord and ParseRecord visiting the sections
 * in one order. Sub-packs point back at their parent, so copying, moving and loading set those
 * pointers again.
 */
#include "core/datapack.h"

#include "core/boundedread.h"

#include <QDataStream>
#include <QIODevice>

#include <climits>
#include <type_traits>

namespace {

// Nested records deeper than this are treated as corrupt input: real records
// nest a handful of levels, and unbounded nesting would exhaust the stack.
constexpr int kMaxNesting = 256;

// The clamping methods pass this as the default to find out whether a value exists. A stored value
// equal to it therefore counts as absent.
const qint64 kNotSet = 999999;

QString G10(double v)
{
    // Ten significant digits: a third is written as 0.3333333333, so a double read back from text
    // can differ from the one set.
    return QString::number(v, 'g', 10);
}

// A key or path split at its first dot. A key that ends with its only dot is a
// leaf key kept verbatim.
struct SKeyPath
{
    // True when no further level follows, in which case rest is empty.
    bool leaf;
    QString first;
    QString rest;
};

SKeyPath SplitKey(const QString &key)
{
    const int dot = key.indexOf(QLatin1Char('.'));
    // "a.b.c" splits into "a" and "b.c", while "a." stays whole as a leaf. For "a.b." the sub-pack
    // "a" is entered first and "b." is the leaf key there.
    if (dot < 0 || dot == key.size() - 1)
        return {true, key, QString()};
    return {false, key.left(dot), key.mid(dot + 1)};
}

// Path form used by the sub-pack operations: the first part and what follows
// its dot (empty when there is no dot).
SKeyPath SplitPath(const QString &path)
{
    const int dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {true, path, QString()};
    // "a.b.c" gives "a" and "b.c"; "a." gives "a" with an empty rest, where SplitKey would keep
    // the dot as part of the key.
    const QString rest = path.mid(dot + 1);
    return {rest.isEmpty(), path.left(dot), rest};
}

// Stands for every sub-pack of a level, or every key in the last part of a clamping path. Only
// RemoveSubPack, OffsetSubPackIds and ClampWalk give it this meaning; the getters take it as an
// ordinary name.
const QString kAll = QStringLiteral("*");
const QString kDefaultText = QStringLiteral("Default");

// Text forms of the typed values, used while a record is in text mode.
// Write gives the text of a value that differs from the default; DefaultForm
// the text written for a value equal to the default; StoredDefault the default
// text handed to SetString (a value written as it is removed).
template <typename T>
struct TText;

template <>
struct TText<double>
{
    static QString Write(double v) { return G10(v); }
    // This word differs from the empty stored default, so the key stays in the record. It does not
    // parse as a number, so GetAsText answers with whatever default its caller passes.
    static QString DefaultForm(double) { return kDefaultText; }
    static QString StoredDefault(double) { return QString(); }
    static bool Parse(const QString &t, double &out)
    {
        bool ok = false;
        out = t.toDouble(&ok);
        return ok;
    }
};

template <>
struct TText<qint64>
{
    static QString Write(qint64 v) { return QString::number(v); }
    // Equal to StoredDefault, so SetString removes the key instead of storing an empty text. Most
    // other types below do the same.
    static QString DefaultForm(qint64) { return QString(); }
    static QString StoredDefault(qint64) { return QString(); }
    static bool Parse(const QString &t, qint64 &out)
    {
        bool ok = false;
        out = t.toLongLong(&ok, 10);
        return ok;
    }
};

template <>
struct TText<bool>
{
    static QString Write(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
    static QString DefaultForm(bool) { return QString(); }
    static QString StoredDefault(bool) { return QString(); }
    static bool Parse(const QString &t, bool &out)
    {
        qint64 v = 0;
        // Only 0 and 1 count as booleans; a text such as "2" or "true" fails and the caller gets
        // its default.
        if (!TText<qint64>::Parse(t, v) || (v != 0 && v != 1))
            return false;
        out = v == 1;
        return true;
    }
};

QStringList SplitCommas(const QString &t)
{
    // Empty parts are dropped before the parsers count them: "1,,2" yields two parts and passes as
    // a point, while "1," yields one and fails.
    return t.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

template <>
struct TText<QPoint>
{
    static QString Write(const QPoint &v) { return QStringLiteral("%1,%2").arg(v.x()).arg(v.y()); }
    static QString DefaultForm(const QPoint &) { return QString(); }
    static QString StoredDefault(const QPoint &) { return QString(); }
    static bool Parse(const QString &t, QPoint &out)
    {
        const QStringList parts = SplitCommas(t);
        if (parts.size() != 2)
            return false;
        bool okX = false;
        bool okY = false;
        out = QPoint(parts.at(0).toInt(&okX, 10), parts.at(1).toInt(&okY, 10));
        return okX && okY;
    }
};

template <>
struct TText<QPointF>
{
    static QString Write(const QPointF &v) { return G10(v.x()) + QLatin1Char(',') + G10(v.y()); }
    static QString DefaultForm(const QPointF &) { return QString(); }
    static QString StoredDefault(const QPointF &) { return QString(); }
    static bool Parse(const QString &t, QPointF &out)
    {
        const QStringList parts = SplitCommas(t);
        if (parts.size() != 2)
            return false;
        bool okX = false;
        bool okY = false;
        out = QPointF(parts.at(0).toDouble(&okX), parts.at(1).toDouble(&okY));
        return okX && okY;
    }
};

template <>
struct TText<QColor>
{
    // The text has the form #rrggbb, which carries no alpha.
    static QString Write(const QColor &v) { return v.name(); }
    static QString DefaultForm(const QColor &) { return QString(); }
    static QString StoredDefault(const QColor &) { return QString(); }
    // No validity test: an unknown name gives an invalid colour.
    static bool Parse(const QString &t, QColor &out)
    {
        out = QColor(t);
        return true;
    }
};

template <>
struct TText<QFont>
{
    static QString Write(const QFont &v) { return v.toString(); }
    static QString DefaultForm(const QFont &) { return QString(); }
    static QString StoredDefault(const QFont &) { return QString(); }
    static bool Parse(const QString &t, QFont &out)
    {
        // Parsed into a local font so that out keeps its value when the text is not a font.
        QFont f;
        if (!f.fromString(t))
            return false;
        out = f;
        return true;
    }
};

template <>
struct TText<QVector<qint64>>
{
    static QString Write(const QVector<qint64> &v)
    {
        QStringList parts;
        parts.reserve(v.size());
        for (qint64 x : v)
            parts.append(QString::number(x));
        return parts.join(QLatin1Char(','));
    }
    // Default and stored default are the same text, so SetString sees an equal pair and removes
    // the key, as the empty pair does for the single-value types.
    static QString DefaultForm(const QVector<qint64> &d) { return Write(d); }
    static QString StoredDefault(const QVector<qint64> &d) { return Write(d); }
    static bool Parse(const QString &t, QVector<qint64> &out)
    {
        const QStringList parts = SplitCommas(t);
        out.clear();
        out.reserve(parts.size());
        for (const QString &p : parts) {
            bool ok = false;
            out.append(p.toLongLong(&ok, 10));
            // One bad entry fails the whole list. The entries already appended to out do no harm,
            // because GetAsText drops out when Parse fails.
            if (!ok)
                return false;
        }
        return true;
    }
};

template <>
struct TText<IVector3D>
{
    static QString Write(const IVector3D &v) { return QStringLiteral("%1,%2,%3").arg(v.x).arg(v.y).arg(v.z); }
    static QString DefaultForm(const IVector3D &) { return QString(); }
    static QString StoredDefault(const IVector3D &) { return QString(); }
    static bool Parse(const QString &t, IVector3D &out)
    {
        const QStringList parts = SplitCommas(t);
        if (parts.size() != 3)
            return false;
        bool ok[3] = {false, false, false};
        out = IVector3D(parts.at(0).toLongLong(&ok[0], 10), parts.at(1).toLongLong(&ok[1], 10),
                        parts.at(2).toLongLong(&ok[2], 10));
        return ok[0] && ok[1] && ok[2];
    }
};

template <>
struct TText<DVector3D>
{
    static QString Write(const DVector3D &v)
    {
        return G10(v.x) + QLatin1Char(',') + G10(v.y) + QLatin1Char(',') + G10(v.z);
    }
    static QString DefaultForm(const DVector3D &) { return QString(); }
    static QString StoredDefault(const DVector3D &) { return QString(); }
    // Blank-separated triples are accepted too.
    static bool Parse(const QString &t, DVector3D &out)
    {
        QStringList parts = SplitCommas(t);
        // "1 2 3" has no comma and so gives a single part; only then is the text split again at
        // blanks.
        if (parts.size() != 3)
            parts = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 3)
            return false;
        bool ok[3] = {false, false, false};
        out = DVector3D(parts.at(0).toDouble(&ok[0]), parts.at(1).toDouble(&ok[1]), parts.at(2).toDouble(&ok[2]));
        return ok[0] && ok[1] && ok[2];
    }
};

template <>
struct TText<QStringList>
{
    static QString Write(const QStringList &v) { return v.join(QLatin1Char(',')); }
    static QString DefaultForm(const QStringList &d) { return Write(d); }
    static QString StoredDefault(const QStringList &d) { return Write(d); }
    static bool Parse(const QString &t, QStringList &out)
    {
        out = SplitCommas(t);
        return true;
    }
};

template <>
struct TText<DMatrix4x4>
{
    static QString Write(const DMatrix4x4 &v)
    {
        QStringList parts;
        parts.reserve(16);
        for (double e : v.m)
            parts.append(G10(e));
        return parts.join(QLatin1Char(','));
    }
    static QString DefaultForm(const DMatrix4x4 &) { return QString(); }
    static QString StoredDefault(const DMatrix4x4 &) { return QString(); }
    // Sixteen numbers are the whole matrix row by row, as written; nine fill
    // the linear block of an identity.
    static bool Parse(const QString &t, DMatrix4x4 &out)
    {
        const QStringList parts = SplitCommas(t);
        // Maps the nine numbers to the first three columns of the first three rows. The fourth
        // number, i = 3, goes to element 4; elements 3, 7 and 11 to 15 keep the value they were
        // built with.
        static const int kLinearBlock[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
        if (parts.size() != 16 && parts.size() != 9)
            return false;
        DMatrix4x4 m;
        for (int i = 0; i < parts.size(); ++i) {
            bool ok = false;
            const double v = parts.at(i).toDouble(&ok);
            if (!ok)
                return false;
            m.m[parts.size() == 16 ? i : kLinearBlock[i]] = v;
        }
        // Assigned only after all numbers have parsed, so a failed text leaves out unchanged.
        out = m;
        return true;
    }
};

// Writing --------------------------------------------------------------------

void WriteCount(QDataStream &s, int n)
{
    // The reader takes the same four bytes as unsigned and refuses anything above INT_MAX, so the
    // sign of the type makes no difference for real counts.
    s << qint32(n);
}

void WriteStrings(QDataStream &s, const QStringList &list)
{
    WriteCount(s, list.size());
    for (const QString &str : list)
        s << str;
}

template <typename T>
void WriteCounted(QDataStream &s, const QVector<T> &values)
{
    WriteCount(s, values.size());
    for (const T &v : values)
        s << v;
}

void WriteMatrix(QDataStream &s, const DMatrix4x4 &m)
{
    for (double e : m.m)
        s << e;
}

// Reading --------------------------------------------------------------------

// Checked reads over one record's bytes: every count is bounded by the bytes
// left before anything is allocated, and any failure sticks.
class CRecordReader
{
public:
    // Keeps a reference to bytes, not a copy, and Slice hands out views on the same memory. The
    // array must outlive the reader and all its slices.
    explicit CRecordReader(const QByteArray &bytes) : m_bytes(bytes), m_stream(bytes) {}

    // Two failures are watched: m_ok for refusals made by the reader itself and the stream's
    // status for reads that went wrong.
    bool Ok() const { return m_ok && m_stream.status() == QDataStream::Ok; }
    qint64 Remaining() const { return m_stream.device()->bytesAvailable(); }

    // A 32-bit count whose elements take at least minBytes each.
    bool Count(qint64 minBytes, int &n) { return (BoundedRead::Count(m_stream, minBytes, n) && Ok()) || Fail(); }

    template <typename T>
    bool Value(T &v)
    {
        m_stream >> v;
        return Ok() || Fail();
    }

    bool String(QString &s) { return (BoundedRead::String(m_stream, s) && Ok()) || Fail(); }

    bool Strings(QStringList &list)
    {
        int n = 0;
        // Even a null or empty string takes four bytes for its length, so 100 bytes left admit at
        // most 25 strings and the reserve below stays in proportion to the input.
        if (!Count(4, n))
            return false;
        list.reserve(n);
        for (int i = 0; i < n; ++i) {
            QString s;
            if (!String(s))
                return false;
            list.append(s);
        }
        return true;
    }

    // Length-prefixed bytes, handed out as a view on the input (no copy).
    bool Slice(QByteArray &out) { return (BoundedRead::Slice(m_stream, m_bytes, out) && Ok()) || Fail(); }

    bool Color(QColor &c) { return (BoundedRead::Color(m_stream, c) && Ok()) || Fail(); }
    bool Font(QFont &f) { return (BoundedRead::Font(m_stream, f) && Ok()) || Fail(); }

    // Three 64-bit or double components per value, no count of their own.
    template <typename V, typename C>
    bool Triples(int n, QVector<V> &out)
    {
        // The number of values comes from the key list read before, so it is checked here against
        // 24 bytes per value before memory is reserved. The cast comes first to keep the product
        // in 64 bits.
        if (qint64(n) * 3 * 8 > Remaining())
            return Fail();
        out.reserve(n);
        for (int i = 0; i < n; ++i) {
            C x, y, z;
            m_stream >> x >> y >> z;
            if (!Ok())
                return Fail();
            out.append(V(x, y, z));
        }
        return true;
    }

    bool Matrix(DMatrix4x4 &m)
    {
        for (double &e : m.m)
            m_stream >> e;
        return Ok() || Fail();
    }

    // Sixteen doubles per value, no count of their own; make turns each
    // matrix into a value.
    template <typename T, typename Make>
    bool Matrices(int n, QVector<T> &out, Make make)
    {
        const qint64 kMatrixBytes = 16 * 8;
        // As in Triples, n is the key count. Two matrices need 256 bytes.
        if (qint64(n) * kMatrixBytes > Remaining())
            return Fail();
        out.reserve(n);
        for (int i = 0; i < n; ++i) {
            DMatrix4x4 m;
            if (!Matrix(m))
                return false;
            out.append(make(m));
        }
        return true;
    }

private:
    bool Fail()
    {
        // Nothing sets m_ok back to true, so after one failure each later checked read fails as
        // well. Returning false lets callers end with "|| Fail()".
        m_ok = false;
        return false;
    }

    const QByteArray &m_bytes;
    QDataStream m_stream;
    bool m_ok = true;
};

// A value section of sections 1 to 20: its count must match the key count.
template <typename T, typename ReadOne>
bool ReadValues(CRecordReader &r, int keyCount, qint64 minBytes, QVector<T> &out, ReadOne readOne)
{
    int n = 0;
    // Keys and values are parallel lists joined by position. A different count would pair keys
    // with the wrong values, so it makes the record invalid.
    if (!r.Count(minBytes, n) || n != keyCount)
        return false;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        T v;
        if (!readOne(v))
            return false;
        out.append(v);
    }
    return true;
}

template <typename T>
bool ReadPlain(CRecordReader &r, TKeyedValues<T> &list, qint64 minBytes)
{
    return r.Strings(list.keys)
        && ReadValues(r, list.keys.size(), minBytes, list.values, [&r](T &v) { return r.Value(v); });
}

} // namespace

// Construction and copying -----------------------------------------------------

CDataPack::CDataPack() = default;

// The lists and sub-packs are first shared with other through Qt's implicit sharing;
// ReparentSubPacks then gives this record sub-packs of its own. The copy keeps other's parent
// pointer, so code that puts it elsewhere in a tree must set a new one.
CDataPack::CDataPack(const CDataPack &other)
    : m_textMode(other.m_textMode)
    , m_parent(other.GetParent())
    , m_lists(other.m_lists)
    , m_subPackNames(other.m_subPackNames)
    , m_subPackIndex(other.m_subPackIndex)
    , m_subPacks(other.m_subPacks)
    , m_changed(other.m_changed)
{
    ReparentSubPacks();
}

// The sub-packs arrive still pointing at other as their parent and must be turned to this object.
// This also matters when a container moves its records to new storage, since their addresses
// change and the parent pointers one level down would go stale.
CDataPack::CDataPack(CDataPack &&other) noexcept
    : m_textMode(other.m_textMode)
    , m_parent(other.m_parent)
    , m_lists(std::move(other.m_lists))
    , m_subPackNames(std::move(other.m_subPackNames))
    , m_subPackIndex(std::move(other.m_subPackIndex))
    , m_subPacks(std::move(other.m_subPacks))
    , m_changed(other.m_changed)
{
    ReparentSubPacks();
}

CDataPack &CDataPack::operator=(const CDataPack &other)
{
    // Copy first: other may live inside this record's tree.
    if (this != &other)
        *this = CDataPack(other);
    return *this;
}

CDataPack &CDataPack::operator=(CDataPack &&other) noexcept
{
    if (this == &other)
        return *this;
    // Everything is taken out of other before a member of this record is replaced. other may be
    // one of this record's own sub-packs, and replacing m_subPacks would then destroy it halfway
    // through.
    const bool textMode = other.m_textMode;
    CDataPack *parent = other.GetParent();
    SLists lists = std::move(other.m_lists);
    QStringList names = std::move(other.m_subPackNames);
    CFirstMatchIndex nameIndex = std::move(other.m_subPackIndex);
    QVector<CDataPack> subPacks = std::move(other.m_subPacks);
    const bool changed = other.m_changed;

    m_textMode = textMode;
    // The parent comes from the source too, so SetSubPack and SwapSubPacks call SetParent again
    // after assigning.
    m_parent = parent;
    m_lists = std::move(lists);
    m_subPackNames = std::move(names);
    m_subPackIndex = std::move(nameIndex);
    m_subPacks = std::move(subPacks);
    ReparentSubPacks();
    m_changed = changed;
    return *this;
}

CDataPack::~CDataPack() = default;

void CDataPack::ReparentSubPacks()
{
    if (m_subPacks.isEmpty())
        return;
    // Iterating the non-const vector detaches it from a copy it shares data with, so the other
    // record's sub-packs keep their own parent. The detach copies each sub-pack with the copy
    // constructor, which repeats the step one level down.
    for (CDataPack &sub : m_subPacks)
        sub.SetParent(this);
}

void CDataPack::AdoptSubPacks()
{
    // Unlike ReparentSubPacks this goes down the whole tree and also spreads the text mode. Load
    // needs both, because ParseRecord builds its records without knowing the mode of the record
    // they end up in.
    for (CDataPack &sub : m_subPacks) {
        sub.m_parent = this;
        sub.m_textMode = m_textMode;
        sub.AdoptSubPacks();
    }
}

void CDataPack::CopyFrom(const CDataPack &other)
{
    // Same as assignment: text mode, parent pointer and changed flag are taken over along with the
    // values.
    CDataPack::operator=(other);
}

bool CDataPack::IsEmpty() const
{
    // A sub-pack counts as content even if it is empty itself. The fold then checks the key list
    // of each value type in the tuple.
    bool empty = m_subPackNames.isEmpty();
    std::apply([&empty](const auto &...list) { ((empty = empty && list.keys.isEmpty()), ...); }, m_lists);
    return empty;
}

void CDataPack::SetParent(CDataPack *parent)
{
    m_parent = parent;
}

CDataPack *CDataPack::GetParent() const
{
    return m_parent;
}

// Typed access ---------------------------------------------------------------

template <typename T>
T CDataPack::GetAsText(const QString &key, const T &defaultValue) const
{
    // An empty text means there is no such key, or nothing usable under it; both give the default.
    const QString text = GetString(key, QString());
    if (text.isEmpty())
        return defaultValue;
    T out = defaultValue;
    // Parse may have changed out before it failed, so out counts only when it reports success.
    return TText<T>::Parse(text, out) ? out : defaultValue;
}

template <typename T>
void CDataPack::SetAsText(const QString &key, const T &value, const T &defaultValue)
{
    // With default 5, setting 7 stores "7", while setting 5 passes an empty text together with an
    // empty default, which removes the key. A double at its default is stored as the word Default
    // instead.
    const QString text = value == defaultValue ? TText<T>::DefaultForm(defaultValue) : TText<T>::Write(value);
    SetString(key, text, TText<T>::StoredDefault(defaultValue));
}

template <typename T>
T CDataPack::GetTyped(const QString &key, const T &defaultValue) const
{
    // Strings skip the detour in every mode. GetAsText itself reads through GetTyped<QString>, so
    // without this test text mode would recurse without end.
    if constexpr (!std::is_same_v<T, QString>) {
        if (m_textMode)
            return GetAsText<T>(key, defaultValue);
    }
    const SKeyPath path = SplitKey(key);
    if (path.leaf) {
        const TKeyedValues<T> &list = Values<T>();
        const int i = list.index.IndexOf(list.keys, key);
        // A key that has no value at its position reads as missing.
        return (i >= 0 && i < list.values.size()) ? list.values.at(i) : defaultValue;
    }
    const int sub = IndexOfSubPack(path.first);
    // A missing sub-pack at any level ends the search with the default; reading does not create
    // levels.
    return sub < 0 ? defaultValue : m_subPacks.at(sub).GetTyped<T>(path.rest, defaultValue);
}

template <typename T>
void CDataPack::SetTyped(const QString &key, const T &value, const T &defaultValue)
{
    if constexpr (!std::is_same_v<T, QString>) {
        if (m_textMode) {
            SetAsText<T>(key, value, defaultValue);
            return;
        }
    }
    const bool isDefault = value == defaultValue;
    const SKeyPath path = SplitKey(key);
    if (path.leaf) {
        TKeyedValues<T> &list = Values<T>();
        const int i = list.index.IndexOf(list.keys, key);
        const bool hasValue = i >= 0 && i < list.values.size();
        // Compares with what a getter would have returned before the call, so setting the same
        // value again turns the flag back to false. For a dotted key the flag is set in the
        // sub-pack that holds the leaf, not here.
        m_changed = !((hasValue ? list.values.at(i) : defaultValue) == value);
        if (i >= 0) {
            // With default 5, setting 7 on a missing key appends it, setting 8 replaces it, and
            // setting 5 takes key and value out again. Both lists are changed at the same position
            // so that they stay parallel.
            if (isDefault) {
                list.index.RemoveAt(list.keys, i);
                if (hasValue)
                    list.values.removeAt(i);
            } else if (hasValue) {
                list.values[i] = value;
            }
        } else if (!isDefault) {
            list.index.Append(list.keys, key);
            list.values.append(value);
        }
        return;
    }
    int sub = IndexOfSubPack(path.first);
    // Missing levels are created even for a value equal to the default, because the leaf is
    // handled further down; the removal below then takes them away again.
    if (sub < 0)
        sub = AddSubPack(path.first);
    m_subPacks[sub].SetTyped<T>(path.rest, value, defaultValue);
    // Runs at every level as the recursion returns. If "a.b.c" was the only entry, setting it to
    // its default drops "b" from "a" and then "a" from this record.
    RemoveSubPackIfEmpty(sub);
}

QString CDataPack::GetString(const QString &key, const QString &defaultValue) const
{
    return GetTyped<QString>(key, defaultValue);
}

void CDataPack::SetString(const QString &key, const QString &value, const QString &defaultValue)
{
    SetTyped<QString>(key, value, defaultValue);
}

double CDataPack::GetDouble(const QString &key, double defaultValue) const
{
    return GetTyped<double>(key, defaultValue);
}

void CDataPack::SetDouble(const QString &key, double value, double defaultValue)
{
    SetTyped<double>(key, value, defaultValue);
}

qint64 CDataPack::GetInt64(const QString &key, qint64 defaultValue) const
{
    return GetTyped<qint64>(key, defaultValue);
}

void CDataPack::SetInt64(const QString &key, qint64 value, qint64 defaultValue)
{
    SetTyped<qint64>(key, value, defaultValue);
}

bool CDataPack::GetBool(const QString &key, bool defaultValue) const
{
    return GetTyped<bool>(key, defaultValue);
}

void CDataPack::SetBool(const QString &key, bool value, bool defaultValue)
{
    SetTyped<bool>(key, value, defaultValue);
}

QPoint CDataPack::GetPoint(const QString &key, const QPoint &defaultValue) const
{
    return GetTyped<QPoint>(key, defaultValue);
}

void CDataPack::SetPoint(const QString &key, const QPoint &value, const QPoint &defaultValue)
{
    SetTyped<QPoint>(key, value, defaultValue);
}

QPointF CDataPack::GetPointF(const QString &key, const QPointF &defaultValue) const
{
    return GetTyped<QPointF>(key, defaultValue);
}

void CDataPack::SetPointF(const QString &key, const QPointF &value, const QPointF &defaultValue)
{
    SetTyped<QPointF>(key, value, defaultValue);
}

QColor CDataPack::GetColor(const QString &key, const QColor &defaultValue) const
{
    return GetTyped<QColor>(key, defaultValue);
}

void CDataPack::SetColor(const QString &key, const QColor &value, const QColor &defaultValue)
{
    SetTyped<QColor>(key, value, defaultValue);
}

QFont CDataPack::GetFont(const QString &key, const QFont &defaultValue) const
{
    return GetTyped<QFont>(key, defaultValue);
}

void CDataPack::SetFont(const QString &key, const QFont &value, const QFont &defaultValue)
{
    SetTyped<QFont>(key, value, defaultValue);
}

QVector<qint64> CDataPack::GetInt64List(const QString &key, const QVector<qint64> &defaultValue) const
{
    return GetTyped<QVector<qint64>>(key, defaultValue);
}

void CDataPack::SetInt64List(const QString &key, const QVector<qint64> &value, const QVector<qint64> &defaultValue)
{
    SetTyped<QVector<qint64>>(key, value, defaultValue);
}

IVector3D CDataPack::GetIVector3D(const QString &key, const IVector3D &defaultValue) const
{
    return GetTyped<IVector3D>(key, defaultValue);
}

void CDataPack::SetIVector3D(const QString &key, const IVector3D &value, const IVector3D &defaultValue)
{
    SetTyped<IVector3D>(key, value, defaultValue);
}

DVector3D CDataPack::GetDVector3D(const QString &key, const DVector3D &defaultValue) const
{
    return GetTyped<DVector3D>(key, defaultValue);
}

void CDataPack::SetDVector3D(const QString &key, const DVector3D &value, const DVector3D &defaultValue)
{
    SetTyped<DVector3D>(key, value, defaultValue);
}

QStringList CDataPack::GetStringList(const QString &key, const QStringList &defaultValue) const
{
    return GetTyped<QStringList>(key, defaultValue);
}

void CDataPack::SetStringList(const QString &key, const QStringList &value, const QStringList &defaultValue)
{
    SetTyped<QStringList>(key, value, defaultValue);
}

DMatrix4x4 CDataPack::GetMatrix(const QString &key, const DMatrix4x4 &defaultValue) const
{
    return GetTyped<DMatrix4x4>(key, defaultValue);
}

void CDataPack::SetMatrix(const QString &key, const DMatrix4x4 &value, const DMatrix4x4 &defaultValue)
{
    SetTyped<DMatrix4x4>(key, value, defaultValue);
}

QString CDataPack::GetGroupString(const QString &group, const QString &key, const QString &defaultValue) const
{
    // The two-argument arg replaces both markers in one pass, so a group that itself contains "%2"
    // is not expanded. The group may be a dotted path, since GetString splits the joined key
    // again.
    return GetString(QStringLiteral("%1.%2").arg(group, key), defaultValue);
}

QStringList CDataPack::GetDoubleKeys(const QString &path) const
{
    if (path.isEmpty())
        return Values<double>().keys;
    // Each level takes one part off the path until it is empty; the record reached then returns
    // its own keys in storage order, without those of its sub-packs.
    const SKeyPath p = SplitPath(path);
    const int sub = IndexOfSubPack(p.first);
    return sub < 0 ? QStringList() : m_subPacks.at(sub).GetDoubleKeys(p.rest);
}

QVector<qint64> CDataPack::FlattenIVector3DList(const QVector<IVector3D> &list) const
{
    QVector<qint64> flat;
    flat.reserve(list.size() * 3);
    for (const IVector3D &v : list)
        flat << v.x << v.y << v.z;
    return flat;
}

QVector<IVector3D> CDataPack::GetIVector3DList(const QString &key, const QVector<IVector3D> &defaultValue) const
{
    // Vector lists have no value section of their own. They are kept as integer lists under the
    // same key, so GetInt64List sees them as well: (1,2,3) and (4,5,6) are stored as 1,2,3,4,5,6.
    return ToIVector3DList(GetInt64List(key, FlattenIVector3DList(defaultValue)));
}

void CDataPack::SetIVector3DList(const QString &key, const QVector<IVector3D> &value,
                                 const QVector<IVector3D> &defaultValue)
{
    SetInt64List(key, FlattenIVector3DList(value), FlattenIVector3DList(defaultValue));
}

QVector<IVector3D> CDataPack::ToIVector3DList(const QVector<qint64> &flat) const
{
    QVector<IVector3D> list;
    list.reserve(flat.size() / 3);
    // Only full triples are taken. Seven numbers give two vectors, and the seventh is ignored.
    for (int i = 0; i + 2 < flat.size(); i += 3)
        list.append(IVector3D(flat.at(i), flat.at(i + 1), flat.at(i + 2)));
    return list;
}

QVector<DVector3D> CDataPack::ToDVector3DList(const QVector<double> &flat) const
{
    QVector<DVector3D> list;
    list.reserve(flat.size() / 3);
    // Leftover numbers after the last full triple are ignored here too.
    for (int i = 0; i + 2 < flat.size(); i += 3)
        list.append(DVector3D(flat.at(i), flat.at(i + 1), flat.at(i + 2)));
    return list;
}

QVector<double> CDataPack::FlattenDVector3DList(const QVector<DVector3D> &list) const
{
    QVector<double> flat;
    flat.reserve(list.size() * 3);
    for (const DVector3D &v : list)
        flat << v.x << v.y << v.z;
    return flat;
}

// Sub-packs --------------------------------------------------------------------

int CDataPack::AddSubPack(const QString &name)
{
    // The caller must have found the name missing, since it is not checked here. Appending can
    // move the stored sub-packs, so references to them taken before this call are no longer good;
    // the returned index is.
    const int index = m_subPacks.size();
    m_subPackIndex.Append(m_subPackNames, name);
    m_subPacks.append(CDataPack());
    CDataPack &sub = m_subPacks[index];
    sub.SetParent(this);
    sub.m_textMode = m_textMode;
    return index;
}

void CDataPack::RemoveSubPackIfEmpty(int index)
{
    // Emptiness is checked on the direct content, so a sub-pack that still holds another one
    // stays.
    if (index < 0 || index >= m_subPacks.size() || !m_subPacks.at(index).IsEmpty())
        return;
    m_subPackIndex.RemoveAt(m_subPackNames, index);
    m_subPacks.removeAt(index);
}

void CDataPack::RemoveSubPack(const QString &path)
{
    const SKeyPath p = SplitPath(path);
    // "*" alone clears this level, and "*.x" removes "x" from every sub-pack. A parent left empty
    // by the removal stays, unlike after a setter.
    if (p.first == kAll) {
        if (p.rest.isEmpty()) {
            m_subPackNames.clear();
            m_subPacks.clear();
        } else {
            for (int i = 0; i < m_subPacks.size(); ++i)
                m_subPacks[i].RemoveSubPack(p.rest);
        }
        return;
    }
    const int sub = IndexOfSubPack(p.first);
    if (sub < 0)
        return;
    if (!p.rest.isEmpty()) {
        m_subPacks[sub].RemoveSubPack(p.rest);
    } else {
        m_subPackNames.removeAt(sub);
        m_subPacks.removeAt(sub);
    }
}

CDataPack CDataPack::GetSubPack(const QString &path) const
{
    const SKeyPath p = SplitPath(path);
    const int sub = IndexOfSubPack(p.first);
    if (sub < 0)
        return CDataPack();
    if (!p.rest.isEmpty())
        return m_subPacks.at(sub).GetSubPack(p.rest);
    // The result is a copy: changing it does not touch this record until it is passed back to
    // SetSubPack. Its parent pointer still holds the record it was taken from.
    return m_subPacks.at(sub);
}

void CDataPack::SetSubPack(const QString &path, const CDataPack &pack)
{
    // pack may live inside this record, and adding a sub-pack can move it.
    SetSubPack(path, CDataPack(pack));
}

void CDataPack::SetSubPack(const QString &path, CDataPack &&pack)
{
    const SKeyPath p = SplitPath(path);
    int sub = IndexOfSubPack(p.first);
    // Missing levels are created on the way down. Nothing is pruned afterwards, so an empty pack
    // can be stored as an empty sub-pack.
    if (sub < 0)
        sub = AddSubPack(p.first);
    if (!p.rest.isEmpty()) {
        m_subPacks[sub].SetSubPack(p.rest, std::move(pack));
        return;
    }
    m_subPacks[sub] = std::move(pack);
    // The assignment brought along the parent pointer of pack, which belongs to wherever pack came
    // from.
    m_subPacks[sub].SetParent(this);
}

QStringList CDataPack::GetSubPackNames(const QString &path) const
{
    if (path.isEmpty())
        return m_subPackNames;
    const SKeyPath p = SplitPath(path);
    const int sub = IndexOfSubPack(p.first);
    return sub < 0 ? QStringList() : m_subPacks.at(sub).GetSubPackNames(p.rest);
}

QVector<qint64> CDataPack::GetSubPackIds(const QString &path) const
{
    // Read through a const list: iterating the returned copy would detach it.
    const QStringList names = GetSubPackNames(path);
    QVector<qint64> ids;
    ids.reserve(names.size());
    for (const QString &name : names) {
        // Names that are not decimal numbers are left out, so positions here need not match
        // GetSubPackNames: "3", "grid" and "12" give 3 and 12.
        bool ok = false;
        const qint64 id = name.toLongLong(&ok, 10);
        if (ok)
            ids.append(id);
    }
    return ids;
}

void CDataPack::SwapSubPacks(const QString &path, qint64 i, qint64 j, bool keepNames)
{
    if (path.isEmpty()) {
        const qint64 n = m_subPacks.size();
        // Both positions are checked before anything is written, so a wrong one leaves the record
        // as it was.
        if (i < 0 || j < 0 || i >= n || j >= n)
            return;
        // Copies are needed because the first assignment overwrites slot i. Assigning also copies
        // parent pointers, hence SetParent on both slots.
        const CDataPack first = m_subPacks.at(int(i));
        const CDataPack second = m_subPacks.at(int(j));
        m_subPacks[int(i)] = second;
        m_subPacks[int(i)].SetParent(this);
        m_subPacks[int(j)] = first;
        m_subPacks[int(j)].SetParent(this);
        // Take names "1" and "2" with contents A and B. Swapping the names too only changes the
        // order, to "2" with B and then "1" with A; with keepNames "1" now holds B and "2" holds
        // A.
        if (!keepNames)
            m_subPackNames.swapItemsAt(int(i), int(j));
        return;
    }
    const SKeyPath p = SplitPath(path);
    const int sub = IndexOfSubPack(p.first);
    if (sub >= 0)
        m_subPacks[sub].SwapSubPacks(p.rest, i, j, keepNames);
}

void CDataPack::RenameSubPack(const QString &from, const QString &to)
{
    // The two paths are walked in step, one part per level, so they must have equally many parts.
    // "a.b" to "a.c" renames "b" inside "a"; a first part that differs is renamed at its own
    // level.
    if (from.count(QLatin1Char('.')) != to.count(QLatin1Char('.')))
        return;
    const SKeyPath f = SplitPath(from);
    const SKeyPath t = SplitPath(to);
    const int sub = IndexOfSubPack(f.first);
    if (sub < 0)
        return;
    if (f.first != t.first) {
        // A name already in use is refused, because lookups by name could no longer tell the two
        // sub-packs apart.
        if (IndexOfSubPack(t.first) >= 0)
            return;
        m_subPackNames[sub] = t.first;
    }
    if (f.rest != t.rest)
        m_subPacks[sub].RenameSubPack(f.rest, t.rest);
}

QList<QPair<QString, QString>> CDataPack::TakeSubPackStrings(const QString &group, const QString &key)
{
    QList<QPair<QString, QString>> taken;
    for (int g = 0; g < m_subPacks.size(); ++g) {
        if (m_subPackNames.at(g) != group)
            continue;
        CDataPack &groupPack = m_subPacks[g];
        for (int sub = 0; sub < groupPack.m_subPacks.size(); ++sub) {
            TKeyedValues<QString> &strings = groupPack.m_subPacks[sub].Values<QString>();
            // i moves on only when the key does not match. A removal shifts the next entry into
            // position i, and stepping further would skip it.
            for (int i = 0; i < strings.keys.size();) {
                if (strings.keys.at(i) != key) {
                    ++i;
                    continue;
                }
                // The pair holds the name of the sub-pack and the string found there. It is read
                // before the removal, while key and value still share position i.
                taken.append(qMakePair(groupPack.m_subPackNames.at(sub), strings.values.at(i)));
                strings.keys.removeAt(i);
                strings.values.removeAt(i);
            }
        }
    }
    return taken;
}

void CDataPack::OffsetSubPackIds(const QString &path, qint64 delta)
{
    const SKeyPath p = SplitPath(path);
    QVector<int> targets;
    // "blocks.*" with delta 10 goes into "blocks" and turns a sub-pack "3" there into "13". With
    // "*" all numeric names move by the same amount, so different numbers stay different.
    if (p.first == kAll) {
        for (int i = 0; i < m_subPacks.size(); ++i)
            targets.append(i);
    } else {
        const int sub = IndexOfSubPack(p.first);
        if (sub >= 0)
            targets.append(sub);
    }
    for (int sub : targets) {
        if (!p.rest.isEmpty()) {
            m_subPacks[sub].OffsetSubPackIds(p.rest, delta);
            continue;
        }
        bool ok = false;
        const qint64 id = m_subPackNames.at(sub).toLongLong(&ok, 10);
        // Added as unsigned numbers, since signed overflow is undefined in C++; a sum beyond the
        // 64-bit range wraps around. Names that are not numbers keep their text.
        if (ok)
            m_subPackNames[sub] = QString::number(qint64(quint64(id) + quint64(delta)));
    }
}

void CDataPack::ClampWalk(const QString &path, const std::function<void(CDataPack &, const QString &)> &atKey,
                          const std::function<QStringList(const CDataPack &)> &allKeys)
{
    const SKeyPath p = SplitPath(path);
    // The last part of the path names a key and the parts before it name sub-packs. "*.level"
    // therefore visits the key "level" in every sub-pack, and "a.*" every key of the wanted type
    // in "a".
    if (p.rest.isEmpty()) {
        // The key names are held in a list of their own, because atKey may set a value to its
        // default and so remove the key from the record during the loop.
        const QStringList keys = p.first == kAll ? allKeys(*this) : QStringList{p.first};
        for (const QString &key : keys)
            atKey(*this, key);
        return;
    }
    if (p.first == kAll) {
        for (int i = 0; i < m_subPacks.size(); ++i)
            m_subPacks[i].ClampWalk(p.rest, atKey, allKeys);
        return;
    }
    // A sub-pack that does not exist is passed over, not created.
    const int sub = IndexOfSubPack(p.first);
    if (sub >= 0)
        m_subPacks[sub].ClampWalk(p.rest, atKey, allKeys);
}

void CDataPack::ClampInt64(const QString &path, qint64 minValue, qint64 maxValue, qint64 defaultValue)
{
    ClampWalk(
        path,
        [=](CDataPack &record, const QString &key) {
            // An absent value stays absent: reading it gives the marker and nothing is written.
            const qint64 v = record.GetInt64(key, kNotSet);
            if (v == kNotSet)
                return;
            qint64 clamped = v;
            // In a reversed range the maximum wins. With limits 5 and 2, a value of 3 is below 5
            // and becomes 2, and a value of 7 is above 2 and becomes 2 as well.
            if (v < minValue)
                clamped = minValue > maxValue ? maxValue : minValue;
            else if (v > maxValue)
                clamped = maxValue;
            else
                return;
            // A clamped value that equals defaultValue takes the key out of the record instead of
            // being stored.
            record.SetInt64(key, clamped, defaultValue);
        },
        [](const CDataPack &record) { return record.Values<qint64>().keys; });
}

void CDataPack::ClampIVector3D(const QString &path, const IVector3D &minValue, const IVector3D &maxValue,
                               const IVector3D &defaultValue)
{
    ClampWalk(
        path,
        [=](CDataPack &record, const QString &key) {
            IVector3D v = record.GetIVector3D(key, IVector3D(kNotSet, kNotSet, kNotSet));
            auto clamp = [](qint64 &c, qint64 lo, qint64 hi, qint64 fallback) {
                // Each component is handled alone, and one that holds the marker takes its default
                // without being clamped. With limits 1 to 10 and default (1, 1, 1), the value (0,
                // 999999, 12) becomes (1, 1, 10).
                if (c == kNotSet) {
                    c = fallback;
                    return;
                }
                if (c < lo)
                    c = lo;
                if (!(c < hi))
                    c = hi;
            };
            clamp(v.x, minValue.x, maxValue.x, defaultValue.x);
            clamp(v.y, minValue.y, maxValue.y, defaultValue.y);
            clamp(v.z, minValue.z, maxValue.z, defaultValue.z);
            // For a missing key all three components have become the default by now, so this call
            // stores nothing.
            record.SetIVector3D(key, v, defaultValue);
        },
        [](const CDataPack &record) { return record.Values<IVector3D>().keys; });
}

// Bytes ----------------------------------------------------------------------

QByteArray CDataPack::Save() const
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    WriteRecord(s);
    return bytes;
}

void CDataPack::WriteRecord(QDataStream &s) const
{
    // Writes the key count and keys, then the value count and values. The order of the calls below
    // is the byte format: ParseRecord must read the same types in the same order, and a change on
    // one side needs the other.
    const auto plain = [&s](const auto &list) {
        WriteStrings(s, list.keys);
        WriteCounted(s, list.values);
    };
    plain(Values<QString>());
    plain(Values<double>());
    plain(Values<qint64>());
    plain(Values<bool>());
    plain(Values<QPoint>());
    plain(Values<QPointF>());
    plain(Values<QColor>());
    plain(Values<QFont>());

    const TKeyedValues<QVector<qint64>> &lists = Values<QVector<qint64>>();
    WriteStrings(s, lists.keys);
    WriteCount(s, lists.values.size());
    // Each inner list has its own count, besides the count of lists written just before.
    for (const QVector<qint64> &list : lists.values)
        WriteCounted(s, list);

    const TKeyedValues<QStringList> &stringLists = Values<QStringList>();
    WriteStrings(s, stringLists.keys);
    WriteCount(s, stringLists.values.size());
    for (const QStringList &list : stringLists.values)
        WriteStrings(s, list);

    // The vector, matrix and transform values carry no count of their own.
    WriteStrings(s, Values<IVector3D>().keys);
    for (const IVector3D &v : Values<IVector3D>().values)
        s << v.x << v.y << v.z;
    WriteStrings(s, Values<DVector3D>().keys);
    for (const DVector3D &v : Values<DVector3D>().values)
        s << v.x << v.y << v.z;
    WriteStrings(s, Values<DMatrix4x4>().keys);
    for (const DMatrix4x4 &m : Values<DMatrix4x4>().values)
        WriteMatrix(s, m);
    // Only the matrix of a transform is written; ParseRecord works out the other fields from it
    // again.
    WriteStrings(s, Values<STransform>().keys);
    for (const STransform &t : Values<STransform>().values)
        WriteMatrix(s, t.matrix);

    // All names come first, followed by one block per sub-pack in the same order. The reader takes
    // each block as a length-prefixed slice and parses it as a record with this same layout.
    WriteStrings(s, m_subPackNames);
    for (const CDataPack &sub : m_subPacks)
        WriteByteBlock(s, [&sub](QDataStream &out) { sub.WriteRecord(out); });
}

bool CDataPack::Load(const QByteArray &bytes, double version)
{
    // Parsed into a separate record, so input that fails at any depth leaves this one unchanged.
    CDataPack loaded;
    if (!loaded.ParseRecord(bytes, version, 0))
        return false;
    m_lists = std::move(loaded.m_lists);
    m_subPackNames = std::move(loaded.m_subPackNames);
    m_subPacks = std::move(loaded.m_subPacks);
    // Only values and sub-packs were taken over. This record keeps its own text mode and parent,
    // and the loaded tree is adjusted to them here.
    AdoptSubPacks();
    // ParseRecord fills the key and name lists directly, without the indexes that lookups go
    // through, so these are built once the tree is complete.
    RebuildIndexes();
    return true;
}

void CDataPack::RebuildIndexes()
{
    std::apply([](auto &...list) { (list.index.Rebuild(list.keys), ...); }, m_lists);
    m_subPackIndex.Rebuild(m_subPackNames);
    for (CDataPack &sub : m_subPacks)
        sub.RebuildIndexes();
}

bool CDataPack::ParseRecord(const QByteArray &bytes, double version, int depth)
{
    // No bytes at all means an empty record. A null or zero-length block for a sub-pack ends here
    // too and is valid.
    if (bytes.isEmpty())
        return true;
    // The outermost record has depth 0, so non-empty records are accepted down to depth 256.
    if (depth > kMaxNesting)
        return false;
    CRecordReader r(bytes);

    // The numbers are the smallest encoded sizes: 4 for a string's length, 8 for a double or
    // 64-bit integer, 1 for a bool, 8 for two 32-bit coordinates and 16 for two doubles. They
    // bound each value count by the bytes left.
    if (!ReadPlain(r, Values<QString>(), 4) || !ReadPlain(r, Values<double>(), 8)
        || !ReadPlain(r, Values<qint64>(), 8) || !ReadPlain(r, Values<bool>(), 1)
        || !ReadPlain(r, Values<QPoint>(), 8) || !ReadPlain(r, Values<QPointF>(), 16))
        return false;

    TKeyedValues<QColor> &colors = Values<QColor>();
    if (!r.Strings(colors.keys)
        || !ReadValues(r, colors.keys.size(), 11, colors.values, [&r](QColor &c) { return r.Color(c); }))
        return false;

    // The smallest font form: two null strings, the fixed fields, no families.
    const qint64 kMinFontBytes = 4 + 4 + 31 + 4;
    TKeyedValues<QFont> &fonts = Values<QFont>();
    if (!r.Strings(fonts.keys)
        || !ReadValues(r, fonts.keys.size(), kMinFontBytes, fonts.values, [&r](QFont &f) { return r.Font(f); }))
        return false;

    TKeyedValues<QVector<qint64>> &intLists = Values<QVector<qint64>>();
    const auto readIntList = [&r](QVector<qint64> &list) {
        int n = 0;
        // Every element takes eight bytes. The outer read below uses 4 as its minimum, because an
        // empty inner list consists of its count alone.
        if (!r.Count(8, n))
            return false;
        list.reserve(n);
        for (int i = 0; i < n; ++i) {
            qint64 v = 0;
            if (!r.Value(v))
                return false;
            list.append(v);
        }
        return true;
    };
    if (!r.Strings(intLists.keys) || !ReadValues(r, intLists.keys.size(), 4, intLists.values, readIntList))
        return false;

    TKeyedValues<QStringList> &stringLists = Values<QStringList>();
    if (!r.Strings(stringLists.keys)
        || !ReadValues(r, stringLists.keys.size(), 4, stringLists.values,
                       [&r](QStringList &list) { return r.Strings(list); }))
        return false;

    TKeyedValues<IVector3D> &ivectors = Values<IVector3D>();
    // From here on the sections carry no value count, so the number of keys decides how many
    // values are read.
    if (!r.Strings(ivectors.keys) || !r.Triples<IVector3D, qint64>(ivectors.keys.size(), ivectors.values))
        return false;
    TKeyedValues<DVector3D> &dvectors = Values<DVector3D>();
    if (!r.Strings(dvectors.keys) || !r.Triples<DVector3D, double>(dvectors.keys.size(), dvectors.values))
        return false;

    TKeyedValues<DMatrix4x4> &matrices = Values<DMatrix4x4>();
    if (!r.Strings(matrices.keys)
        || !r.Matrices(matrices.keys.size(), matrices.values, [](const DMatrix4x4 &m) { return m; }))
        return false;

    TKeyedValues<STransform> &transforms = Values<STransform>();
    const auto transform = [](const DMatrix4x4 &m) {
        STransform t;
        t.matrix = m;
        // Called after the matrix is set, since the derived fields depend on it.
        t.UpdateDerived();
        t.isIdentity = m.IsIdentity();
        return t;
    };
    if (!r.Strings(transforms.keys) || !r.Matrices(transforms.keys.size(), transforms.values, transform))
        return false;

    // Each sub-pack block starts with a four-byte length, so 100 names need at least 400 more
    // bytes. This is checked before the reserve.
    if (!r.Strings(m_subPackNames) || qint64(m_subPackNames.size()) * 4 > r.Remaining())
        return false;
    m_subPacks.reserve(m_subPackNames.size());
    for (int i = 0; i < m_subPackNames.size(); ++i) {
        // The slice is a view on bytes, so nested records are parsed without copying their data.
        // It is needed only while the sub-pack below is being parsed.
        QByteArray slice;
        if (!r.Slice(slice))
            return false;
        CDataPack sub;
        if (!sub.ParseRecord(slice, version, depth + 1))
            return false;
        // Appending keeps the sub-packs at the same positions as their names. Their parent
        // pointers become final only when Load calls AdoptSubPacks.
        m_subPacks.append(std::move(sub));
    }
    return true;
}
