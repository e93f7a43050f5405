// Phantoms and shapes from the echo: each header with its hole lists, the
// kind line and the geometry lines that follow it at fixed places, and the
// disturbances of a shape.

#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/itemtables.h"

#include <QPointF>

namespace
{
const QString kPhantomEndMarker = QStringLiteral("#############");
constexpr double kUnsetShapeValue = 999999.0;

const DVector3D &UnsetShapeValue()
{
    static const DVector3D unset(kUnsetShapeValue, kUnsetShapeValue, kUnsetShapeValue);
    return unset;
}

bool IsShapeValueSet(const DVector3D &value)
{
    return value.x != kUnsetShapeValue;
}

// Position = the phantom sub-kind of the item factory.
const QStringList &ShapeKindWords()
{
    static const QStringList words = {QStringLiteral("region"), QStringLiteral("ellipse"),
                                      QStringLiteral("ellipsoid"), QStringLiteral("cylinder"),
                                      QStringLiteral("fan.cylinder")};
    return words;
}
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
    return WithoutSpaces(WithoutHashes(line.section(QLatin1Char(':'), 0, 0)));
}

struct SPhantomHeader
{
    QString name;
    QString parentKey;
    bool isShape = false;
};

bool ReadPhantomHeader(const QString &line, SPhantomHeader &header)
{
    const QString text = WithoutHashes(line);
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString word = WithoutSpaces(pieces.value(0));
    if (word != QLatin1String("phantom:") && word != QLatin1String("shape:"))
        return false;
    header.isShape = word == QLatin1String("shape:");
    header.name = WithoutSpaces(text.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(1).section(QLatin1Char(';'), 0, 0));
    header.parentKey = pieces.last();
    return true;
}

// One bound line of a region: false when it is not one that can be read.
bool ReadRegionBound(const QString &line, DVector3D &lower, DVector3D &upper)
{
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
    DVector3D &target = separator == QLatin1Char('<') ? upper : lower;
    (axis == 0 ? target.x : (axis == 1 ? target.y : target.z)) = value;
    return true;
}
} // namespace

DVector3D CKelvoSimulation::ReadShapeValue(const QString &key, const QString &line, bool isPoint,
                                           const QStringList &subjectNames, const QVector<qint64> &subjectIds) const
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
        if (!item || item->GetKind() != CKelvoItem::kVertexKind)
            return UnsetShapeValue();
        return item->GetDVector3D(QStringLiteral("1D.XYZ"), DVector3D(0.0, 0.0, 0.0));
    }
    const QStringList texts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (texts.size() != 3)
        return UnsetShapeValue();
    DVector3D point;
    double *components[3] = {&point.x, &point.y, &point.z};
    for (int n = 0; n < 3; ++n) {
        *components[n] = texts.at(n).toDouble(&ok);
        if (!ok)
            return UnsetShapeValue();
    }
    return point;
}

void CKelvoSimulation::ReadDisturbances(qint64 phantomId)
{
    auto *phantom = dynamic_cast<CKelvoItem *>(GetItem(phantomId, -1));
    if (!phantom)
        return;
    const QStringList lines = ReadLogSection(QStringLiteral("## Disturbances %1 ##").arg(phantom->GetAnalyzeName()),
                                             kPhantomEndMarker, QString());
    for (const QString &line : lines) {
        const QStringList pieces = WithoutHashes(line).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.isEmpty() || WithoutSpaces(pieces.at(0)) != QLatin1String("init"))
            continue;
        const QStringList assignments = pieces.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &assignment : assignments) {
            const QStringList parts = assignment.split(QLatin1Char('='), Qt::SkipEmptyParts);
            if (parts.size() != 2)
                continue;
            const QString name = GetBCParameterName(WithoutSpaces(parts.at(0)));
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

bool CKelvoSimulation::ReadPhantoms()
{
    // Only what the running import made can be a parent or a subject.
    const qint64 base = GetImportBaseId();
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
    const auto value = [&](const QStringList &lines, int index, const QString &key, bool isPoint) {
        return ReadShapeValue(key, lines.value(index), isPoint, subjectNames, subjectIds);
    };

    const QStringList lines = ReadLogSection(QStringLiteral("## Chimera"), kPhantomEndMarker, QString());
    int h = 0;
    while (h < lines.size()) {
        SPhantomHeader header;
        if (!ReadPhantomHeader(lines.at(h), header)) {
            ++h;
            continue;
        }
        QStringList cutList;
        int t = h + 1;
        while (t < lines.size() && HoleLineKey(lines.at(t)) == QLatin1String("cut.holes.in")) {
            cutList += WithoutHashes(lines.at(t).section(QLatin1Char(':'), 1, 1)).split(QLatin1Char(';'),
                                                                                      Qt::SkipEmptyParts);
            ++t;
        }
        // Zones kept free of holes are consumed but not used.
        while (t < lines.size() && HoleLineKey(lines.at(t)) == QLatin1String("do.not.cut.holes.in"))
            ++t;
        // Past this point the hole lines stay consumed whatever follows.
        h = t;

        const QStringList kindPieces = WithoutHashes(lines.value(t)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int kind = ShapeKindWords().indexOf(kindPieces.value(0));
        if (t >= lines.size() || kind < 0)
            continue;
        const bool kill = kindPieces.value(1) == QLatin1String("kill");
        const bool inside = kindPieces.value(2) == QLatin1String("inside");

        qint64 id = -1;
        const auto create = [&]() {
            id = CreateItem(CKelvoItem::kPhantomKind, kind, false, -1, -1, 0);
            return dynamic_cast<CPhantom *>(GetItem(id, -1));
        };
        CPhantom *phantom = nullptr;
        switch (kind) {
        case Shape_Cylinder: {
            const DVector3D c1 = value(lines, t + 1, QStringLiteral("c1"), true);
            const DVector3D c2 = value(lines, t + 2, QStringLiteral("c2"), true);
            const DVector3D rmax1 = value(lines, t + 3, QStringLiteral("rmax1"), false);
            const DVector3D rmax2 = value(lines, t + 4, QStringLiteral("rmax2"), false);
            const DVector3D rmin1 = value(lines, t + 5, QStringLiteral("rmin1"), false);
            const DVector3D rmin2 = value(lines, t + 6, QStringLiteral("rmin2"), false);
            if (!IsShapeValueSet(c1) || !IsShapeValueSet(c2) || !IsShapeValueSet(rmax1) || !IsShapeValueSet(rmax2) ||
                !IsShapeValueSet(rmin1) || !IsShapeValueSet(rmin2))
                break;
            auto *cylinder = dynamic_cast<CCylinderPhantom *>(create());
            if (!cylinder)
                break;
            cylinder->SetP0(c1);
            cylinder->SetP1(c2);
            // A refused pair is reported by the setter and keeps what it had.
            cylinder->SetR0(QPointF(rmin1.x, rmax1.x), true);
            cylinder->SetR1(QPointF(rmin2.x, rmax2.x), true);
            phantom = cylinder;
            h = t + 7;
            break;
        }
        case Shape_Ellipsoid: {
            const DVector3D a1 = value(lines, t + 1, QStringLiteral("a1"), true);
            const DVector3D a2 = value(lines, t + 2, QStringLiteral("a2"), true);
            const DVector3D b = value(lines, t + 3, QStringLiteral("b"), false);
            if (!IsShapeValueSet(a1) || !IsShapeValueSet(a2) || !IsShapeValueSet(b))
                break;
            auto *ellipsoid = dynamic_cast<CEllipsoidPhantom *>(create());
            if (!ellipsoid)
                break;
            ellipsoid->SetA1(a1);
            ellipsoid->SetA2(a2);
            ellipsoid->SetB(b.x);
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
            auto *ellipse = dynamic_cast<CEllipsePhantom *>(create());
            if (!ellipse)
                break;
            ellipse->SetA1(a1);
            ellipse->SetA2(a2);
            ellipse->SetB(b.x);
            ellipse->SetSpan(span.x);
            phantom = ellipse;
            h = t + 5;
            break;
        }
        case Shape_Fan: {
            // An unset point ends the list and is never a fan point; the
            // line after it holds the span.
            QVector<DVector3D> points;
            int n = t + 1;
            while (n < lines.size() && lines.at(n).contains(QLatin1String("np="))) {
                const DVector3D point = value(lines, n, QStringLiteral("np"), true);
                ++n;
                if (!IsShapeValueSet(point))
                    break;
                points.append(point);
            }
            h = n;
            const DVector3D span = value(lines, n, QStringLiteral("span"), false);
            if (points.size() < 3 || !IsShapeValueSet(span))
                break;
            auto *fan = dynamic_cast<CFanPhantom *>(create());
            if (!fan)
                break;
            fan->SetPoints(points);
            fan->SetSpan(span.x);
            phantom = fan;
            h = n + 1;
            break;
        }
        case Shape_Region: {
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
            h = n;
            if (!readable)
                break;
            auto *region = dynamic_cast<CRegionPhantom *>(create());
            if (!region)
                break;
            region->SetStart(lower);
            region->SetEnd(upper);
            phantom = region;
            break;
        }
        default:
            break;
        }
        if (!phantom)
            continue;

        phantom->SetNamePart(header.name, 0);
        phantom->SetAnalyzeName(header.name);
        phantom->SetBool(QStringLiteral("External"), !inside, false);
        phantom->SetBool(QStringLiteral("IsShape"), header.isShape, false);
        if (phantom->GetBool(QStringLiteral("IsShape"), false))
            ReadDisturbances(id);
        const int parent = parentNames.indexOf(header.parentKey);
        if (parent >= 0)
            parents.at(parent)->AddChild(id, false);
        for (const QString &entry : qAsConst(cutList)) {
            const QString name = WithoutSpaces(entry).trimmed();
            if (name.isEmpty())
                continue;
            const int subject = subjectNames.indexOf(name);
            if (subject < 0)
                continue;
            const qint64 subjectId = subjectIds.at(subject);
            phantom->AddSubject(kill ? CPhantom::kKillList : CPhantom::kReviveList, subjectId);
        }
    }
    return true;
}
