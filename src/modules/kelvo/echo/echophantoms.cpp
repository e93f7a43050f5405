// Phantoms and shapes from the echo: each header with its hole lists, the
// kind line and the geometry lines that follow it at fixed places, and the
// disturbances of a shape. The solver lists a phantom once per role it
// plays, and a concave fan once per triangle and role: all of them are read
// back into the one phantom the input file was written from.

#include "modules/kelvo/echo/echophantomnames.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/itemtables.h"

#include <QHash>
#include <QPointF>
#include <QRegularExpression>

namespace
{
// Walks the chimera lines once with a single cursor and turns each readable block into a phantom
// item, or into a further role of a phantom made earlier in the same walk. Before the walk,
// ReadPhantoms gathers the import's items and the points the phantoms declare, because
// ReadShapeValue looks a geometry value up in both. An unreadable value travels as
// UnsetShapeValue, and a block's geometry is checked before an item is created, so a bad block
// leaves no item behind. Hole subjects go to the kill or the revive list as the kind line says,
// and a shape's initial values come from a section of their own through ReadDisturbances.
const QString kPhantomEndMarker = QStringLiteral("#############");
// Stands for "not read" in shape values and is also the default handed over with the disturbance
// parameters.
constexpr double kUnsetShapeValue = 999999.0;

const DVector3D &UnsetShapeValue()
{
    static const DVector3D unset(kUnsetShapeValue, kUnsetShapeValue, kUnsetShapeValue);
    return unset;
}

bool IsShapeValueSet(const DVector3D &value)
{
    // Testing x is enough: the unset vector has the same number in all three components, and a
    // single number travels in x with y and z at 0.
    return value.x != kUnsetShapeValue;
}

// Position = the phantom sub-kind of the item factory.
const QStringList &ShapeKindWords()
{
    // The position is handed to CreateItem as the sub-kind and must match EShapeKind, so a new
    // word needs its enumerator at the same place.
    static const QStringList words = {QStringLiteral("region"), QStringLiteral("ellipse"),
                                      QStringLiteral("ellipsoid"), QStringLiteral("cylinder"),
                                      QStringLiteral("fan.cylinder")};
    return words;
}
// Values are positions in ShapeKindWords(): "cylinder" is found at 3, which is Shape_Cylinder.
enum EShapeKind
{
    Shape_Region,
    Shape_Ellipse,
    Shape_Ellipsoid,
    Shape_Cylinder,
    Shape_Fan
};

QString WithoutHashes(QString text)
{
    // Takes out every "#" in the text, not only those at its start, so a name holding one loses it
    // too.
    return text.remove(QLatin1Char('#'));
}

QString WithoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// The key of a hole line: the text before its first ":", without "#" and
// blanks.
QString HoleLineKey(const QString &line)
{
    // "# cut.holes.in: z1; z2" gives "cut.holes.in".
    return WithoutSpaces(WithoutHashes(line.section(QLatin1Char(':'), 0, 0)));
}

struct SPhantomHeader
{
    QString name;
    QString parentKey;
    bool isShape = false;
};

// "# shape: shape_wing; root" gives the name "shape_wing" and the parent key "root". The word
// needs a blank after its colon, otherwise the first piece is longer than "phantom:" or "shape:"
// and the line is refused. The header is filled only when the result is true.
bool ReadPhantomHeader(const QString &line, SPhantomHeader &header)
{
    const QString text = WithoutHashes(line);
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString word = WithoutSpaces(pieces.value(0));
    if (word != QLatin1String("phantom:") && word != QLatin1String("shape:"))
        return false;
    header.isShape = word == QLatin1String("shape:");
    header.name = WithoutSpaces(text.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(1).section(QLatin1Char(';'), 0, 0));
    // The last blank-separated piece, whatever it is; the test of the word above guarantees there
    // is at least one. On a header without a parent this is the name itself.
    header.parentKey = pieces.last();
    return true;
}

// The lines after a header up to its kind line: the zones of its
// "cut.holes.in" lines are appended to cutList, its "do.not.cut.holes.in"
// lines passed over. The index of the kind line.
int SkipHoleLines(const QStringList &lines, int from, QStringList *cutList)
{
    // The two groups are taken in this order. A "cut.holes.in" line after a "do.not.cut.holes.in"
    // line ends the walk and is then taken for the kind line. The result can equal lines.size(),
    // so callers check it before they trust the kind.
    int t = from;
    while (t < lines.size() && HoleLineKey(lines.at(t)) == QLatin1String("cut.holes.in")) {
        // PhantomNames passes null because it needs the index alone. Entries keep their blanks
        // here, " z1" and " z2" for "cut.holes.in: z1; z2"; ReadPhantoms strips them.
        if (cutList)
            *cutList += WithoutHashes(lines.at(t).section(QLatin1Char(':'), 1, 1)).split(QLatin1Char(';'),
                                                                                       Qt::SkipEmptyParts);
        ++t;
    }
    while (t < lines.size() && HoleLineKey(lines.at(t)) == QLatin1String("do.not.cut.holes.in"))
        ++t;
    return t;
}

struct SKindLine
{
    // The position in ShapeKindWords(), -1 for another word.
    int kind = -1;
    bool kill = false;
    bool inside = false;
};

// "# cylinder kill outside" gives kind 3, kill true and inside false. Any second word but "kill"
// counts as revive and any third word but "inside" as outside. An empty line gives kind -1, which
// lets callers read past the end with value().
SKindLine ReadKindLine(const QString &line)
{
    const QStringList pieces = WithoutHashes(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    SKindLine read;
    read.kind = ShapeKindWords().indexOf(pieces.value(0));
    read.kill = pieces.value(1) == QLatin1String("kill");
    read.inside = pieces.value(2) == QLatin1String("inside");
    return read;
}

// The points the phantoms of the section declare, by vertex name.
QHash<QString, DVector3D> PhantomPoints(const QStringList &vertexLines, const QSet<QString> &phantomNames)
{
    QHash<QString, DVector3D> points;
    for (const QString &line : vertexLines) {
        EchoPhantoms::SEchoVertex vertex;
        // The first vertex of a name wins; a later one of the same name is passed over.
        if (EchoPhantoms::ReadVertexLine(line, vertex) && EchoPhantoms::IsPhantomPoint(vertex.name, phantomNames) &&
            !points.contains(vertex.name))
            points.insert(vertex.name, vertex.xyz);
    }
    return points;
}

// A fan's points as its block declares them, "<name>.p1" on; empty when
// they are not there.
QVector<DVector3D> DeclaredFanPoints(const QHash<QString, DVector3D> &points, const QString &name)
{
    QVector<DVector3D> fan;
    // Counts up until a number is missing, so p1, p2 and p4 give two points. The caller asks for
    // at least three before it uses them.
    for (int n = 1;; ++n) {
        const auto point = points.constFind(QStringLiteral("%1.p%2").arg(name).arg(n));
        if (point == points.constEnd())
            return fan;
        fan.append(point.value());
    }
}

// The normal of a fan's first triangle.
DVector3D FanNormal(const QVector<DVector3D> &points)
{
    // The zero vector makes the dot product in ReadPhantoms 0, which counts as not turned.
    if (points.size() < 3)
        return DVector3D(0.0, 0.0, 0.0);
    return PhantomTriangleNormal(points.at(0), points.at(1), points.at(2));
}

// One bound line of a region: false when it is not one that can be read.
bool ReadRegionBound(const QString &line, DVector3D &lower, DVector3D &upper)
{
    // "x > 1" sets lower.x to 1 and "x < 5" sets upper.x to 5; the other components keep what
    // earlier lines gave them. "1 < x < 5" has three pieces and "x <= 5" leaves "=5" as the
    // number, so both are refused.
    const QString text = WithoutHashes(line);
    const QChar separator = text.contains(QLatin1Char('<')) ? QLatin1Char('<') : QLatin1Char('>');
    const QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return false;
    const int axis = QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}.indexOf(
        WithoutSpaces(pieces.at(0)));
    bool ok = false;
    const double value = WithoutSpaces(pieces.at(1)).toDouble(&ok);
    if (axis < 0 || !ok)
        return false;
    // "<" bounds the axis from above and ">" from below.
    DVector3D &target = separator == QLatin1Char('<') ? upper : lower;
    (axis == 0 ? target.x : (axis == 1 ? target.y : target.z)) = value;
    return true;
}
} // namespace

EchoPhantoms::SEchoPhantomName EchoPhantoms::PhantomName(const QString &identifier, bool isShape, bool kill,
                                                         bool isFan)
{
    // The shape role goes first: for a shape header the kill flag has no say in the prefix.
    const QString prefix = isShape ? QStringLiteral("shape_")
                                   : (kill ? QStringLiteral("kill_") : QStringLiteral("revive_"));
    SEchoPhantomName read;
    // A bare prefix such as "kill_" stays as it is, so that taking the role off never leaves an
    // empty name.
    read.name = identifier.startsWith(prefix) && identifier.size() > prefix.size() ? identifier.mid(prefix.size())
                                                                                  : identifier;
    if (!isFan)
        return read;
    // "blade_Triangle2" gives "blade" and 2. Numbers start at 1 because 0 means a whole shape, and
    // nine digits at most keep toInt within the range of an int. The greedy first group leaves
    // only the last such ending to be taken off.
    static const QRegularExpression triangle(QStringLiteral("^(.+)_Triangle([1-9][0-9]{0,8})$"));
    const QRegularExpressionMatch match = triangle.match(read.name);
    if (match.hasMatch()) {
        read.name = match.captured(1);
        read.triangle = match.captured(2).toInt();
    }
    return read;
}

QSet<QString> EchoPhantoms::PhantomNames(const QStringList &chimeraLines)
{
    QSet<QString> names;
    for (int h = 0; h < chimeraLines.size(); ++h) {
        SPhantomHeader header;
        if (!ReadPhantomHeader(chimeraLines.at(h), header))
            continue;
        const int t = SkipHoleLines(chimeraLines, h + 1, nullptr);
        // value() gives an empty line past the end, which reads as kind -1, so the order of this
        // read and the range check below does no harm.
        const SKindLine kind = ReadKindLine(chimeraLines.value(t));
        if (t >= chimeraLines.size() || kind.kind < 0)
            continue;
        // Fan triangles go in twice, as "blade_Triangle2" here and as "blade" below, because
        // ReadPhantoms falls back to the triangle's own name when the fan's points are not
        // declared.
        names.insert(PhantomName(header.name, header.isShape, kind.kill, false).name);
        if (kind.kind == Shape_Fan)
            names.insert(PhantomName(header.name, header.isShape, kind.kill, true).name);
        // The loop's own step then moves on to the line after the kind line.
        h = t;
    }
    return names;
}

bool EchoPhantoms::IsPhantomPoint(const QString &vertexName, const QSet<QString> &phantomNames)
{
    // The last dot separates the point, since a phantom's name may hold dots: "wing.tip.c1" is the
    // point c1 of "wing.tip". A name with no dot, or with its only dot in front, is no phantom
    // point.
    const int dot = vertexName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || !phantomNames.contains(vertexName.left(dot)))
        return false;
    static const QRegularExpression point(QStringLiteral("^(c1|c2|a1|a2|b|p[0-9]+)$"));
    return point.match(vertexName.mid(dot + 1)).hasMatch();
}

// Reads "<key>=<value>" and gives UnsetShapeValue for another key or a value it can't read. A
// point is looked up as an item of the import, then as a point a phantom declares, and last read
// as three numbers. With isPoint false the single number comes back in x.
DVector3D CKelvoSimulation::ReadShapeValue(const QString &key, const QString &line, bool isPoint,
                                           const QStringList &subjectNames, const QVector<qint64> &subjectIds,
                                           const QHash<QString, DVector3D> *phantomPoints) const
{
    const QStringList pieces = WithoutHashes(line).split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (pieces.size() != 2 || WithoutSpaces(pieces.at(0)) != key)
        return UnsetShapeValue();
    const QString &value = pieces.at(1);
    bool ok = false;
    if (!isPoint) {
        const double v = value.toDouble(&ok);
        return ok ? DVector3D(v, 0.0, 0.0) : UnsetShapeValue();
    }
    const int subject = subjectNames.indexOf(value);
    if (subject >= 0) {
        const CItem *item = GetItem(subjectIds.value(subject, -1), -1);
        // A name that belongs to an item of another kind ends the lookup here; it is not tried as
        // a declared point afterwards.
        if (!item || item->GetKind() != CKelvoItem::kVertexKind)
            return UnsetShapeValue();
        return item->GetDVector3D(QStringLiteral("1D.XYZ"), DVector3D(0.0, 0.0, 0.0));
    }
    // Points declared by a phantom have to be found here, because the import makes no vertex items
    // of them.
    if (phantomPoints) {
        const auto declared = phantomPoints->constFind(value.trimmed());
        if (declared != phantomPoints->constEnd())
            return declared.value();
    }
    const QStringList texts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (texts.size() != 3)
        return UnsetShapeValue();
    DVector3D point;
    // The three texts fill x, y and z in turn, so "1,2,3" gives (1, 2, 3). One bad number makes
    // the whole point unset instead of leaving it half filled.
    double *components[3] = {&point.x, &point.y, &point.z};
    for (int n = 0; n < 3; ++n) {
        *components[n] = texts.at(n).toDouble(&ok);
        if (!ok)
            return UnsetShapeValue();
    }
    return point;
}

// Reads the "init" lines of the named disturbance section into the phantom's parameters. An empty
// echoName falls back to the phantom's analyze name. Lines, assignments and numbers that can't be
// read are passed over one by one, and the rest is still stored.
void CKelvoSimulation::ReadDisturbances(qint64 phantomId, const QString &echoName)
{
    auto *phantom = dynamic_cast<CKelvoItem *>(GetItem(phantomId, -1));
    if (!phantom)
        return;
    const QString name = echoName.isEmpty() ? phantom->GetAnalyzeName() : echoName;
    const QStringList lines =
        ReadLogSection(QStringLiteral("## Disturbances %1 ##").arg(name), kPhantomEndMarker, QString());
    for (const QString &line : lines) {
        const QStringList pieces = WithoutHashes(line).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.isEmpty() || WithoutSpaces(pieces.at(0)) != QLatin1String("init"))
            continue;
        // "init: a=1.5, b" gives the assignments "a=1.5" and "b"; the second has no "=" and is
        // dropped below.
        const QStringList assignments = pieces.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &assignment : assignments) {
            const QStringList parts = assignment.split(QLatin1Char('='), Qt::SkipEmptyParts);
            if (parts.size() != 2)
                continue;
            const QString name = GetBCParameterName(WithoutSpaces(parts.at(0)));
            // A keyword without a parameter name is skipped, otherwise its value would be stored
            // under a bare "Parameter.".
            if (name.isEmpty())
                continue;
            bool ok = false;
            const QString text = WithoutSpaces(parts.at(1));
            const double value = text.toDouble(&ok);
            if (text.isEmpty() || !ok)
                continue;
            phantom->SetDouble(QStringLiteral("Parameter.%1").arg(name), value, kUnsetShapeValue);
        }
    }
}

// Reads all phantoms of the running import and returns true even when the section is empty or
// blocks were skipped. The cursor h moves at least one line per pass: a header's hole lines start
// at h + 1, so t always lies beyond the header.
bool CKelvoSimulation::ReadPhantoms()
{
    // Only what the running import made can be a parent or a subject.
    const qint64 base = GetImportBaseId();
    // The four lists run in parallel, so one index means the same item in each. Parents are found
    // by solver name, hole subjects and vertices by analyze name. They are filled before any
    // phantom is made below, so those phantoms are found neither as parent nor as subject.
    QList<CItem *> parents;
    QStringList parentNames;
    QStringList subjectNames;
    QVector<qint64> subjectIds;
    for (CItem *item : GetItemsOfKind(-1)) {
        const auto *kelvoItem = dynamic_cast<const CKelvoItem *>(item);
        if (!kelvoItem || item->GetItemId() <= base)
            continue;
        parents.append(item);
        parentNames.append(kelvoItem->GetSolverName(-1));
        subjectIds.append(item->GetItemId());
        subjectNames.append(kelvoItem->GetAnalyzeName());
    }

    const QStringList lines = ReadLogSection(QStringLiteral("## Chimera"), kPhantomEndMarker, QString());
    // The names have to be known first, as they decide which of the listed vertices are phantom
    // points.
    const QHash<QString, DVector3D> points =
        PhantomPoints(ReadLogSection(QStringLiteral("### Chimera #####"), kPhantomEndMarker, QString()),
                      EchoPhantoms::PhantomNames(lines));
    // An index past the end reads an empty line and gives an unset value, so a block cut short is
    // refused like one with a wrong line.
    const auto value = [&](const QStringList &lines, int index, const QString &key, bool isPoint) {
        return ReadShapeValue(key, lines.value(index), isPoint, subjectNames, subjectIds, &points);
    };
    // The phantoms made here by kind and solver name: a later role of one
    // of them adds to it.
    QHash<QString, qint64> made;

    int h = 0;
    while (h < lines.size()) {
        SPhantomHeader header;
        if (!ReadPhantomHeader(lines.at(h), header)) {
            ++h;
            continue;
        }
        QStringList cutList;
        const int t = SkipHoleLines(lines, h + 1, &cutList);
        // Past this point the hole lines stay consumed whatever follows.
        h = t;

        // With an unknown kind the cursor stays on this line, and the search for the next header
        // goes on from here.
        const SKindLine kindLine = ReadKindLine(lines.value(t));
        const int kind = kindLine.kind;
        if (t >= lines.size() || kind < 0)
            continue;

        // A concave fan's triangle is the fan its block declares the points
        // of; without them, a fan of its own.
        EchoPhantoms::SEchoPhantomName own =
            EchoPhantoms::PhantomName(header.name, header.isShape, kindLine.kill, kind == Shape_Fan);
        QVector<DVector3D> wholeFan;
        if (own.triangle > 0) {
            wholeFan = DeclaredFanPoints(points, own.name);
            // Fewer than three points make no fan. "kill_blade_Triangle2" is then named
            // "blade_Triangle2", and the empty wholeFan makes the fan case below use the listed
            // points.
            if (wholeFan.size() < 3) {
                own = EchoPhantoms::PhantomName(header.name, header.isShape, kindLine.kill, false);
                wholeFan.clear();
            }
        }
        // "kill_blade_Triangle1" and "revive_blade_Triangle2" both give "4 blade" when the fan's
        // points are declared, so they end up in one phantom. The kind is part of the key so that
        // a fan and a cylinder of the same name stay apart.
        const QString madeKey = QStringLiteral("%1 %2").arg(kind).arg(own.name);
        CPhantom *phantom = nullptr;
        bool fresh = false;
        // To be called only once the geometry has proved readable, since it may create the item.
        // It sets fresh for a new phantom; for one made by an earlier role fresh stays false, and
        // the cases below leave its geometry alone.
        const auto acquire = [&]() -> CPhantom * {
            if (made.contains(madeKey))
                return dynamic_cast<CPhantom *>(GetItem(made.value(madeKey), -1));
            fresh = true;
            return dynamic_cast<CPhantom *>(GetItem(CreateItem(CKelvoItem::kPhantomKind, kind, false, -1, -1, 0), -1));
        };
        switch (kind) {
        case Shape_Cylinder: {
            // The six values sit at fixed places after the kind line. If one is missing the cursor
            // stays at t, and the outer loop passes over the rest line by line.
            const DVector3D c1 = value(lines, t + 1, QStringLiteral("c1"), true);
            const DVector3D c2 = value(lines, t + 2, QStringLiteral("c2"), true);
            const DVector3D rmax1 = value(lines, t + 3, QStringLiteral("rmax1"), false);
            const DVector3D rmax2 = value(lines, t + 4, QStringLiteral("rmax2"), false);
            const DVector3D rmin1 = value(lines, t + 5, QStringLiteral("rmin1"), false);
            const DVector3D rmin2 = value(lines, t + 6, QStringLiteral("rmin2"), false);
            if (!IsShapeValueSet(c1) || !IsShapeValueSet(c2) || !IsShapeValueSet(rmax1) || !IsShapeValueSet(rmax2) ||
                !IsShapeValueSet(rmin1) || !IsShapeValueSet(rmin2))
                break;
            auto *cylinder = dynamic_cast<CCylinderPhantom *>(acquire());
            if (!cylinder)
                break;
            if (fresh) {
                cylinder->SetP0(c1);
                cylinder->SetP1(c2);
                // A refused pair is reported by the setter and keeps what it
                // had.
                cylinder->SetR0(QPointF(rmin1.x, rmax1.x), true);
                cylinder->SetR1(QPointF(rmin2.x, rmax2.x), true);
            }
            phantom = cylinder;
            h = t + 7;
            break;
        }
        case Shape_Ellipsoid: {
            // a1 and a2 are points and may be echoed by name; b is a plain number.
            const DVector3D a1 = value(lines, t + 1, QStringLiteral("a1"), true);
            const DVector3D a2 = value(lines, t + 2, QStringLiteral("a2"), true);
            const DVector3D b = value(lines, t + 3, QStringLiteral("b"), false);
            if (!IsShapeValueSet(a1) || !IsShapeValueSet(a2) || !IsShapeValueSet(b))
                break;
            auto *ellipsoid = dynamic_cast<CEllipsoidPhantom *>(acquire());
            if (!ellipsoid)
                break;
            if (fresh) {
                ellipsoid->SetA1(a1);
                ellipsoid->SetA2(a2);
                ellipsoid->SetB(b.x);
            }
            phantom = ellipsoid;
            h = t + 4;
            break;
        }
        case Shape_Ellipse: {
            const DVector3D a1 = value(lines, t + 1, QStringLiteral("a1"), true);
            const DVector3D a2 = value(lines, t + 2, QStringLiteral("a2"), true);
            const DVector3D b = value(lines, t + 3, QStringLiteral("b"), false);
            const DVector3D span = value(lines, t + 4, QStringLiteral("span"), false);
            if (!IsShapeValueSet(a1) || !IsShapeValueSet(a2) || !IsShapeValueSet(b) || !IsShapeValueSet(span))
                break;
            auto *ellipse = dynamic_cast<CEllipsePhantom *>(acquire());
            if (!ellipse)
                break;
            if (fresh) {
                ellipse->SetA1(a1);
                ellipse->SetA2(a2);
                ellipse->SetB(b.x);
                ellipse->SetSpan(span.x);
            }
            phantom = ellipse;
            h = t + 5;
            break;
        }
        case Shape_Fan: {
            // An unset point ends the list and is never a fan point; the
            // line after it holds the span.
            QVector<DVector3D> listed;
            int n = t + 1;
            while (n < lines.size() && lines.at(n).contains(QLatin1String("np="))) {
                const DVector3D point = value(lines, n, QStringLiteral("np"), true);
                // Stepping on before the test consumes an unreadable point line as well, which
                // leaves n on the line expected to hold the span.
                ++n;
                if (!IsShapeValueSet(point))
                    break;
                listed.append(point);
            }
            // Set before the checks, so a refused fan still has its point lines consumed.
            h = n;
            const DVector3D span = value(lines, n, QStringLiteral("span"), false);
            if (listed.size() < 3 || !IsShapeValueSet(span))
                break;
            auto *fan = dynamic_cast<CFanPhantom *>(acquire());
            if (!fan)
                break;
            // A whole shape, or a triangle whose fan declares no points, is built from the points
            // listed in this block.
            if (fresh && wholeFan.isEmpty()) {
                fan->SetPoints(listed);
                fan->SetSpan(span.x);
            } else if (fresh) {
                // A triangle turned against the fan was given the span
                // negated.
                fan->SetPoints(wholeFan);
                // With normals (0, 0, 1) for the fan and (0, 0, -1) for this triangle the dot
                // product is -1, so an echoed span of -0.5 is stored as 0.5. The first triangle
                // met decides; later ones only add their role.
                const bool turned = DotProduct(FanNormal(wholeFan), FanNormal(listed)) < 0.0;
                fan->SetSpan(turned ? -span.x : span.x);
            }
            phantom = fan;
            h = n + 1;
            break;
        }
        case Shape_Region: {
            // A side without a bound line keeps the unset number and is handed on that way. A
            // region with no bound lines at all still counts as readable.
            DVector3D lower = UnsetShapeValue();
            DVector3D upper = UnsetShapeValue();
            int n = t + 1;
            bool readable = true;
            while (n < lines.size() &&
                   (lines.at(n).contains(QLatin1Char('<')) || lines.at(n).contains(QLatin1Char('>')))) {
                if (!ReadRegionBound(lines.at(n), lower, upper)) {
                    readable = false;
                    break;
                }
                ++n;
            }
            // After an unreadable bound this is that very line, and the search for a header
            // resumes there.
            h = n;
            if (!readable)
                break;
            auto *region = dynamic_cast<CRegionPhantom *>(acquire());
            if (!region)
                break;
            if (fresh) {
                region->SetStart(lower);
                region->SetEnd(upper);
            }
            phantom = region;
            break;
        }
        default:
            break;
        }
        if (!phantom)
            continue;

        const qint64 id = phantom->GetItemId();
        // Name, side and parent come from the first role read. The name part is the name without
        // its role, while the analyze name keeps the echoed identifier with its prefix. A parent
        // key that matches no item leaves the phantom unattached here.
        if (fresh) {
            made.insert(madeKey, id);
            phantom->SetNamePart(own.name, 0);
            phantom->SetAnalyzeName(header.name);
            phantom->SetBool(QStringLiteral("External"), !kindLine.inside, false);
            const int parent = parentNames.indexOf(header.parentKey);
            if (parent >= 0)
                parents.at(parent)->AddChild(id, false);
        }
        if (header.isShape) {
            phantom->SetBool(QStringLiteral("IsShape"), true, false);
            // The header's own name is passed because the analyze name may come from another role:
            // after "kill_blade", the block "shape_blade" still needs the section of
            // "shape_blade".
            ReadDisturbances(id, header.name);
        }
        // Runs for later roles too, which is how one phantom gets both a kill and a revive list.
        // Names that match no item of the import are left out.
        for (const QString &entry : qAsConst(cutList)) {
            const QString name = WithoutSpaces(entry).trimmed();
            if (name.isEmpty())
                continue;
            const int subject = subjectNames.indexOf(name);
            if (subject < 0)
                continue;
            phantom->AddSubject(kindLine.kill ? CPhantom::kKillList : CPhantom::kReviveList, subjectIds.at(subject));
        }
    }
    return true;
}
