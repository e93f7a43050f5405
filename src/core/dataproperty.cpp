/*
 * Builds editable properties as text records, groups them into sheets found by name, and ties a
 * sheet to an analysis item and a data filter. Setters that take a property name go through
 * WriteProperty, which tells the sheet of a change; a CDataSource hands that on to its owner,
 * looked up by id at that moment. Save writes length-prefixed blocks and Load reads them back
 * through CBlockReader, checking the bytes before it changes the object. The two lookups are
 * shared by the whole process and must be set before a data source can resolve its links.
 */
#include "core/dataproperty.h"

#include "core/boundedread.h"
#include "core/datasourcelinks.h"

#include <QDataStream>
#include <QIODevice>

#include <climits>

namespace {

// Passed as the default to the setters, this makes them remove the key, so a real value of 999999
// cannot be stored: it reads back as whatever default the reader passes.
const qint64 kPropertyNotSet = 999999;
const QPoint kUnsetPoint{int(kPropertyNotSet), int(kPropertyNotSet)};
const QPointF kUnsetPointF{double(kPropertyNotSet), double(kPropertyNotSet)};
const DVector3D kUnsetDVector3D{double(kPropertyNotSet), double(kPropertyNotSet), double(kPropertyNotSet)};
const QString kValueKey = QStringLiteral("Value");

// Plain pointers that are not owned here. They are null until set, and whoever sets one must clear
// it before the lookup object goes away.
IDataFilterLookup *g_dataFilterLookup = nullptr;
IAnalyzeItemLookup *g_analyzeItemLookup = nullptr;

// Gives null both when no lookup is set and when the lookup returns none for the id, so callers
// need only one check.
IDataSourceFilter *DataFilterById(qint64 id)
{
    return g_dataFilterLookup ? g_dataFilterLookup->GetDataFilter(id) : nullptr;
}

IDataSourceOwner *AnalyzeItemById(qint64 id)
{
    return g_analyzeItemLookup ? g_analyzeItemLookup->GetAnalyzeItem(id) : nullptr;
}

// Checked reads of the blocks that sheets and data sources wrap around their
// records: every length and count is bounded by the bytes left.
class CBlockReader
{
public:
    // Keeps a reference to bytes, not a copy: the array must outlive the reader, and it must also
    // outlive the slices, which are views on it.
    explicit CBlockReader(const QByteArray &bytes) : m_bytes(bytes), m_stream(bytes) {}

    // Joins the reader's own flag with the stream's status, because a count that is out of bounds
    // is an error the stream itself does not see.
    bool Ok() const { return m_ok && m_stream.status() == QDataStream::Ok; }
    qint64 Remaining() const { return m_stream.device()->bytesAvailable(); }

    bool Block(QByteArray &out) { return (BoundedRead::Bytes(m_stream, out) && Ok()) || Fail(); }
    // A block as a view on the bytes read, for blocks parsed at once.
    bool Slice(QByteArray &out) { return (BoundedRead::Slice(m_stream, m_bytes, out) && Ok()) || Fail(); }

    // A 64-bit count whose elements take at least minBytes each.
    bool Count(qint64 minBytes, qint64 &n)
    {
        // The count is read first, so Remaining() covers just the elements. Dividing avoids the
        // overflow that n * minBytes could give for a corrupted count. With 40 bytes left and
        // minBytes 4, a count of 10 passes and 11 fails, so callers can reserve n elements without
        // a huge allocation.
        m_stream >> n;
        if (!Ok() || n < 0 || n > Remaining() / minBytes)
            return Fail();
        return true;
    }

private:
    bool Fail()
    {
        // The flag is not reset, so after one failure each later read on this reader reports
        // failure too.
        m_ok = false;
        return false;
    }

    const QByteArray &m_bytes;
    QDataStream m_stream;
    bool m_ok = true;
};

} // namespace

void SetDataFilterLookup(IDataFilterLookup *lookup)
{
    g_dataFilterLookup = lookup;
}

IDataFilterLookup *GetDataFilterLookup()
{
    return g_dataFilterLookup;
}

void SetAnalyzeItemLookup(IAnalyzeItemLookup *lookup)
{
    g_analyzeItemLookup = lookup;
}

IAnalyzeItemLookup *GetAnalyzeItemLookup()
{
    return g_analyzeItemLookup;
}

// CDataProperty --------------------------------------------------------------

CDataProperty::CDataProperty()
{
    // Text mode has to be on before the first set, since it decides which list a value goes into.
    // All attributes then share the string list, and "Value" can be written as one type and read
    // as another.
    SetTextMode(true);
}

CDataProperty::CDataProperty(const QString &category, const QString &name, const QString &text, int kind,
                             const QString &value)
{
    SetTextMode(true);
    SetString(QStringLiteral("Category"), category, QString());
    SetString(QStringLiteral("Name"), name, QString());
    SetString(QStringLiteral("Text"), text, QString());
    // A kind of 12 equals the default and leaves no "Property" key, while kind 0, the line edit,
    // is stored. Readers must pass DataPropertyDefault as their default to tell the two apart.
    SetInt64(QStringLiteral("Property"), kind, DataPropertyDefault);
    SetString(QStringLiteral("Value"), value, QString());
}

CDataProperty::~CDataProperty() = default;

CDataProperty CDataProperty::CreateText(const QString &category, const QString &name, const QString &text,
                                        bool isReadOnly, const QString &placeHolder, const QString &value,
                                        qint64 validator)
{
    CDataProperty p(category, name, text, DataPropertyLineEdit, value);
    // The default here is true, so the key exists only for an editable property. Code that reads
    // it must also pass true, or a read-only property would look editable.
    p.SetBool(QStringLiteral("IsReadOnly"), isReadOnly, true);
    p.SetString(QStringLiteral("PlaceHolder"), placeHolder, QString());
    p.SetInt64(QStringLiteral("Validator"), validator, kPropertyNotSet);
    return p;
}

CDataProperty CDataProperty::CreateChoice(const QString &category, const QString &name, const QString &text,
                                          const QStringList &possibleValues, const QString &value)
{
    CDataProperty p(category, name, text, DataPropertyComboBox, value);
    p.SetStringList(QStringLiteral("PossibleValues"), possibleValues, QStringList());
    return p;
}

CDataProperty CDataProperty::CreateTextWithButton(const QString &category, const QString &name, const QString &text,
                                                  const QString &placeHolder, const QString &icon,
                                                  const QString &value, bool isReadOnly, qint64 validator)
{
    // Differs from CreateText in the kind and the extra "Icon"; the other attributes use the same
    // keys and defaults, so the same reading code serves both.
    CDataProperty p(category, name, text, DataPropertyLineEditButton, value);
    p.SetString(QStringLiteral("Icon"), icon, QString());
    p.SetString(QStringLiteral("PlaceHolder"), placeHolder, QString());
    p.SetBool(QStringLiteral("IsReadOnly"), isReadOnly, true);
    p.SetInt64(QStringLiteral("Validator"), validator, kPropertyNotSet);
    return p;
}

CDataProperty CDataProperty::CreateButton(const QString &category, const QString &name, const QString &text,
                                          const QString &buttonText)
{
    CDataProperty p(category, name, text, DataPropertyPushButton, QString());
    // A button has no value of its own, so its caption takes the "Value" key. Setting the
    // property's value later therefore changes the caption.
    p.SetString(QStringLiteral("Value"), buttonText, QString());
    return p;
}

CDataProperty CDataProperty::CreateSpinBox(const QString &category, const QString &name, const QString &text,
                                           const QPoint &range, const QString &specialValueText,
                                           const QString &value, bool includeSlider)
{
    CDataProperty p(category, name, text, DataPropertySpinBox, value);
    // A range equal to (999999, 999999) counts as not given and stores no key.
    p.SetPoint(QStringLiteral("Range"), range, kUnsetPoint);
    p.SetString(QStringLiteral("SpecialValueText"), specialValueText, QString());
    p.SetBool(QStringLiteral("IncludeSlider"), includeSlider, true);
    return p;
}

CDataProperty CDataProperty::CreateSlider(const QString &category, const QString &name, const QString &text,
                                          const QPointF &range, double value, bool isInt)
{
    // The empty text passed as the value stores nothing, which leaves "Value" free for the typed
    // set on the next line. That set does the conversion from number to text.
    CDataProperty p(category, name, text, DataPropertySlider, QString());
    p.SetDouble(QStringLiteral("Value"), value, double(kPropertyNotSet));
    p.SetPointF(QStringLiteral("Range"), range, kUnsetPointF);
    p.SetBool(QStringLiteral("IsInt"), isInt, true);
    return p;
}

CDataProperty CDataProperty::CreateRange(const QString &category, const QString &name, const QString &text,
                                         const QPointF &range, const QPointF &value, bool isInt,
                                         bool includeSpinbox)
{
    CDataProperty p(category, name, text, DataPropertyMinMax, QString());
    // Both ends of the range are held as one point under "Value", so this property has to be read
    // and written with the PointF accessors.
    p.SetPointF(QStringLiteral("Value"), value, kUnsetPointF);
    p.SetPointF(QStringLiteral("Range"), range, kUnsetPointF);
    p.SetBool(QStringLiteral("IsInt"), isInt, true);
    p.SetBool(QStringLiteral("IncludeSpinbox"), includeSpinbox, true);
    return p;
}

// CDataPropertyPack ----------------------------------------------------------

CDataPropertyPack::CDataPropertyPack() = default;

// Starts from an empty text-mode property and then assigns, so a copy has the properties and names
// of other but no categories and a fresh spare property.
CDataPropertyPack::CDataPropertyPack(const CDataPropertyPack &other)
    : CDataProperty()
{
    *this = other;
}

CDataPropertyPack &CDataPropertyPack::operator=(const CDataPropertyPack &other)
{
    if (this == &other)
        return *this;
    CDataPack::operator=(other);
    // These three go together: the name at position i belongs to the property at position i, and
    // the index finds positions in the names. Copying one without the others would make lookups
    // return the wrong property.
    m_properties = other.m_properties;
    m_names = other.m_names;
    m_nameIndex = other.m_nameIndex;
    return *this;
}

CDataPropertyPack::~CDataPropertyPack() = default;

QByteArray CDataPropertyPack::Save() const
{
    // One stream for the sheet: hundreds of properties, each a block.
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // WriteRecord writes only the record part. Calling the virtual Save here instead would come
    // back to this method without end.
    WriteByteBlock(s, [this](QDataStream &out) { WriteRecord(out); });
    s << qint64(m_properties.size());
    for (const CDataProperty &p : m_properties)
        WriteByteBlock(s, [&p](QDataStream &out) { p.WriteRecord(out); });
    return bytes;
}

// The caller's sheet must already be built, as this only fills in properties that exist.
// Properties are parsed into a separate list first, so a bad block halfway through leaves the
// sheet untouched.
bool CDataPropertyPack::Load(const QByteArray &bytes, double version)
{
    // Read and check every block before anything changes.
    CBlockReader r(bytes);
    QByteArray recordBytes;
    qint64 n = 0;
    // Each property takes at least the 4 bytes of its block length, which gives the smallest
    // element size for the count check.
    if (!r.Slice(recordBytes) || !r.Count(4, n))
        return false;
    QVector<CDataProperty> loaded;
    loaded.reserve(int(n));
    for (qint64 i = 0; i < n; ++i) {
        QByteArray propertyBytes;
        if (!r.Slice(propertyBytes))
            return false;
        // A property that does not load fails the sheet: dropping it would
        // quietly leave its built value in place of the stored one.
        CDataProperty p;
        if (!p.CDataPack::Load(propertyBytes, version))
            return false;
        loaded.append(std::move(p));
    }
    // This is the last step that can fail, and a failed load leaves the record as it was. It must
    // stay before the loop below, which cannot be undone.
    if (!CDataPack::Load(recordBytes, version))
        return false;

    // With a built sheet of A and B and stored properties B and C, B takes the stored record, A
    // keeps its built one and C is dropped. The match is by name, so the names and their index
    // stay valid. If a name is stored twice, the later block wins.
    for (CDataProperty &p : loaded) {
        const int index = IndexOfProperty(p.GetString(QStringLiteral("Name"), QString()));
        if (index >= 0)
            m_properties[index].CDataPack::operator=(std::move(p));
    }
    return true;
}

void CDataPropertyPack::SetProperty(const CDataProperty &property)
{
    const QString name = property.GetString(QStringLiteral("Name"), QString());
    const int index = IndexOfProperty(name);
    if (index >= 0) {
        // Replacing keeps the property's place in the sheet, and since the name is the same, the
        // name index needs no update.
        m_properties[index].CDataPack::operator=(property);
    } else {
        // The property and its name are appended as a pair to keep both lists in step. Appending
        // may move the properties in memory, so references from GetProperty must not be held
        // across this call.
        m_properties.append(property);
        m_nameIndex.Append(m_names, name);
    }
}

void CDataPropertyPack::OnPropertyButtonClicked(const QString &)
{
}

void CDataPropertyPack::OnPropertyParameterChanged(const QString &, const QString &)
{
}

int CDataPropertyPack::IndexOfProperty(const QString &name) const
{
    return m_nameIndex.IndexOf(m_names, name);
}

// The returned reference allows changes that skip WriteProperty, so nobody is notified of them. It
// is valid only until the sheet grows or is assigned.
CDataProperty &CDataPropertyPack::GetProperty(const QString &name)
{
    const int index = IndexOfProperty(name);
    return index < 0 ? m_spare : m_properties[index];
}

const CDataProperty &CDataPropertyPack::GetPropertyConst(const QString &name) const
{
    const int index = IndexOfProperty(name);
    return index < 0 ? m_spare : m_properties.at(index);
}

QString CDataPropertyPack::GetPropertyString(const QString &name, const QString &defaultValue) const
{
    // The typed getters below work the same way: find the property, then let its text-mode record
    // convert the text under "Value".
    return GetPropertyConst(name).GetString(kValueKey, defaultValue);
}

qint64 CDataPropertyPack::GetPropertyInt(const QString &name, qint64 defaultValue) const
{
    return GetPropertyConst(name).GetInt64(kValueKey, defaultValue);
}

bool CDataPropertyPack::GetPropertyBool(const QString &name, bool defaultValue) const
{
    return GetPropertyConst(name).GetBool(kValueKey, defaultValue);
}

double CDataPropertyPack::GetPropertyDouble(const QString &name, double defaultValue) const
{
    return GetPropertyConst(name).GetDouble(kValueKey, defaultValue);
}

QColor CDataPropertyPack::GetPropertyColor(const QString &name, const QColor &defaultValue) const
{
    return GetPropertyConst(name).GetColor(kValueKey, defaultValue);
}

DVector3D CDataPropertyPack::GetPropertyDVector3D(const QString &name, const DVector3D &defaultValue) const
{
    return GetPropertyConst(name).GetDVector3D(kValueKey, defaultValue);
}

QPointF CDataPropertyPack::GetPropertyPointF(const QString &name, const QPointF &defaultValue) const
{
    return GetPropertyConst(name).GetPointF(kValueKey, defaultValue);
}

template <typename Write>
void CDataPropertyPack::WriteProperty(const QString &name, const QString &parameter, Write write)
{
    // write must do exactly one set, because IsChanged reports on the last set only; a second set
    // that changes nothing would hide the first. Storing a value that is already there notifies
    // nothing.
    const int index = IndexOfProperty(name);
    if (index < 0) {
        write(m_spare);
        return;
    }
    write(m_properties[index]);
    // The notified owner may rebuild the sheet: nothing of it is read after.
    if (m_properties.at(index).IsChanged())
        OnPropertyParameterChanged(name, parameter);
}

void CDataPropertyPack::SetPropertyValue(const QString &name, const QString &value)
{
    WriteProperty(name, kValueKey, [&value](CDataProperty &p) { p.SetString(kValueKey, value, QString()); });
}

void CDataPropertyPack::SetPropertyInt(const QString &name, qint64 value)
{
    WriteProperty(name, kValueKey, [value](CDataProperty &p) { p.SetInt64(kValueKey, value, kPropertyNotSet); });
}

void CDataPropertyPack::SetPropertyDouble(const QString &name, double value)
{
    WriteProperty(name, kValueKey,
                  [value](CDataProperty &p) { p.SetDouble(kValueKey, value, double(kPropertyNotSet)); });
}

void CDataPropertyPack::SetPropertyColor(const QString &name, const QColor &value)
{
    // Black is the default and removes the key, so after setting black a read with red as its
    // default gives red. Pass black when reading to get back what was set.
    WriteProperty(name, kValueKey, [&value](CDataProperty &p) { p.SetColor(kValueKey, value, QColor(Qt::black)); });
}

void CDataPropertyPack::SetPropertyDVector3D(const QString &name, const DVector3D &value)
{
    WriteProperty(name, kValueKey, [&value](CDataProperty &p) { p.SetDVector3D(kValueKey, value, kUnsetDVector3D); });
}

void CDataPropertyPack::SetPropertyPointF(const QString &name, const QPointF &value)
{
    WriteProperty(name, kValueKey, [&value](CDataProperty &p) { p.SetPointF(kValueKey, value, kUnsetPointF); });
}

void CDataPropertyPack::SetPropertyVisible(const QString &name, bool visible)
{
    const QString key = QStringLiteral("IsVisible");
    // The lambda may capture key by reference because WriteProperty runs it before returning.
    WriteProperty(name, key, [&key, visible](CDataProperty &p) { p.SetBool(key, visible, true); });
}

void CDataPropertyPack::SetChoiceValues(const QString &name, const QStringList &choices)
{
    GetProperty(name).SetStringList(QStringLiteral("PossibleValues"), choices, QStringList());
}

void CDataPropertyPack::AddCategory(const QString &name, const QString &icon)
{
    // Names and icons are parallel lists. Adding a known name replaces its icon and keeps its
    // position, so each name appears once.
    const int index = m_categoryNames.indexOf(name);
    if (index < 0) {
        m_categoryNames.append(name);
        m_categoryIcons.append(icon);
    } else {
        m_categoryIcons[index] = icon;
    }
}

// CDataSource ------------------------------------------------------------------

CDataSource::CDataSource(qint64 ownerId, qint64 dataFilterId)
    : m_ownerId(ownerId)
    , m_dataFilterId(dataFilterId)
{
    // SetProperty and the direct SetBool calls below notify nothing, so the owner hears nothing
    // while the source is being built. The colour goes in as the text "#00aaff".
    SetProperty(CDataProperty(QStringLiteral("Hidden"), QStringLiteral("Name"), QStringLiteral("Display Name"),
                              DataPropertyLineEdit, QString()));
    SetProperty(CDataProperty(QStringLiteral("Hidden"), QStringLiteral("Color"), QStringLiteral("Color"),
                              DataPropertyColor, QColor(0, 170, 255).name()));
    GetProperty(QStringLiteral("Color")).SetBool(QStringLiteral("IsHiddenData"), true, false);
    GetProperty(QStringLiteral("Name")).SetBool(QStringLiteral("IsHiddenData"), true, false);
}

CDataSource::CDataSource(const CDataSource &other)
    : CDataPropertyPack(other)
    , m_ownerId(other.m_ownerId)
    , m_dataFilterId(other.m_dataFilterId)
    , m_columnIds(other.m_columnIds)
{
}

CDataSource &CDataSource::operator=(const CDataSource &other)
{
    if (this == &other)
        return *this;
    CDataPropertyPack::operator=(other);
    m_ownerId = other.m_ownerId;
    m_dataFilterId = other.m_dataFilterId;
    m_columnIds = other.m_columnIds;
    return *this;
}

CDataSource::~CDataSource() = default;

void CDataSource::SetIdList(const QVector<qint64> &ids, qint64 index)
{
    // An index of INT_MAX would need a list of INT_MAX + 1 entries, more than an int can count.
    // With one list stored and index 3, the loop appends three empty lists and the last of them
    // then takes ids.
    if (index < 0 || index >= INT_MAX)
        return;
    while (m_columnIds.size() <= index)
        m_columnIds.append(QVector<qint64>());
    m_columnIds[int(index)] = ids;
}

QByteArray CDataSource::Save() const
{
    // Links are resolved at save time. An id that finds no object is written as an empty
    // reference, and without a filter each column id is written as an empty code, so the counts
    // still match the lists.
    const IDataSourceOwner *owner = AnalyzeItemById(m_ownerId);
    const IDataSourceFilter *filter = DataFilterById(m_dataFilterId);

    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << CDataPropertyPack::Save();
    s << (owner ? owner->GetReference() : QByteArray());
    s << (filter ? filter->GetReference() : QByteArray());
    s << qint64(m_columnIds.size());
    for (const QVector<qint64> &list : m_columnIds) {
        s << qint64(list.size());
        for (qint64 id : list)
            s << (filter ? filter->EncodeColumnId(id) : QByteArray());
    }
    return bytes;
}

bool CDataSource::Load(const QByteArray &bytes, double version)
{
    // Read and check every block before anything changes.
    CBlockReader r(bytes);
    QByteArray sheetBytes;
    QByteArray ownerReference;
    QByteArray filterReference;
    if (!r.Slice(sheetBytes) || !r.Block(ownerReference) || !r.Block(filterReference))
        return false;
    QVector<QVector<QByteArray>> encodedLists;
    qint64 listCount = 0;
    // The smallest list is just its own 64-bit count, hence 8 bytes; the smallest id is an empty
    // block, hence 4 bytes below.
    if (!r.Count(8, listCount))
        return false;
    encodedLists.reserve(int(listCount));
    for (qint64 i = 0; i < listCount; ++i) {
        qint64 idCount = 0;
        if (!r.Count(4, idCount))
            return false;
        QVector<QByteArray> encoded;
        encoded.reserve(int(idCount));
        for (qint64 j = 0; j < idCount; ++j) {
            QByteArray e;
            if (!r.Block(e))
                return false;
            encoded.append(e);
        }
        encodedLists.append(encoded);
    }

    // The sheet is the last part that can be rejected for bad bytes, so the links are touched only
    // after it has loaded.
    if (!CDataPropertyPack::Load(sheetBytes, version))
        return false;

    const IDataSourceOwner *owner = g_analyzeItemLookup ? g_analyzeItemLookup->FindAnalyzeItemByReference(ownerReference)
                                                        : nullptr;
    // A missing owner is not an error: the id becomes -1 and loading goes on, since the column ids
    // depend on the filter alone.
    m_ownerId = owner ? owner->GetId() : -1;

    const IDataSourceFilter *filter = g_dataFilterLookup ? g_dataFilterLookup->FindDataFilterByReference(filterReference)
                                                         : nullptr;
    // Column codes can be decoded only by the filter. On this path the sheet and the owner id have
    // already been replaced, while m_columnIds keeps its earlier lists, so a false result does not
    // always mean that nothing changed.
    if (!filter) {
        m_dataFilterId = -1;
        return false;
    }
    m_dataFilterId = filter->GetId();
    m_columnIds.clear();
    m_columnIds.reserve(encodedLists.size());
    for (const QVector<QByteArray> &encoded : encodedLists) {
        QVector<qint64> ids;
        ids.reserve(encoded.size());
        // An empty code stands for an id saved without a filter and becomes -1 without being
        // passed to the filter. The entry is kept so that later ids stay at their positions.
        for (const QByteArray &e : encoded)
            ids.append(e.isEmpty() ? -1 : filter->DecodeColumnId(e));
        m_columnIds.append(ids);
    }
    return true;
}

void CDataSource::OnPropertyButtonClicked(const QString &key)
{
    IDataSourceOwner *owner = AnalyzeItemById(m_ownerId);
    if (!owner)
        return;
    // The owner knows its sources by position, so the source first asks for its own. The search is
    // by address: a copy the owner does not hold should not expect to be found, and -1 ends the
    // call.
    const qint64 index = owner->IndexOfDataSource(this);
    if (index != -1)
        owner->OnDataSourceButtonClicked(index, key);
}

void CDataSource::OnPropertyParameterChanged(const QString &key, const QString &parameter)
{
    // Reached from WriteProperty after the value is stored, so the owner can read the new value
    // from this source. With no owner found the change stays stored and is not reported.
    IDataSourceOwner *owner = AnalyzeItemById(m_ownerId);
    if (owner)
        owner->OnDataSourcePropertyChanged(this, key, parameter);
}
