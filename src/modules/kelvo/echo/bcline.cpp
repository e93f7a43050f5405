/*
 * Turns one line of boundary-condition text into a condition on a zone. The line is split at
 * semicolons into a face, index ranges and an option text; all three are settled before the
 * condition is added, so a broken range leaves the zone as it was. The new id then ties together
 * what the helpers read from the text with its blanks kept: parameters, composition and surface
 * priority. A zone named in the text must already be in the simulation to be found. Two small
 * members read and empty a table of grid steps kept by name.
 */
#include "modules/kelvo/kelvosimulation.h"

#include "core/namelists.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/itemtables.h"

#include <algorithm>

#include <array>

namespace
{
constexpr int kWallType = 0;
constexpr int kPeriodicType = 4;
constexpr int kOmeshType = 5;
constexpr int kEmeshType = 6;
constexpr double kUnsetParameter = 999999.0;

struct SBCKeyword
{
    const char *keyword;
    int type;
    int subType;
};

// Search order matters: the first equal keyword wins. The Emesh sub-types
// depend on the face and are settled in EmeshSubType.
constexpr std::array<SBCKeyword, 20> kBCKeywords = {{
    {"noslip", 0, 1},
    {"impermeable", 0, 0},
    {"symmetry", 2, -1},
    {"axis", 3, -1},
    {"omesh", kOmeshType, -1},
    {"riemann", 1, 0},
    {"riemann.inlet", 1, 4},
    {"riemann.outlet", 1, 5},
    {"turkel", 1, 1},
    {"turkel.inlet", 1, 6},
    {"turkel.outlet", 1, 7},
    {"extrap", 1, 3},
    {"fixed", 1, 2},
    {"inout", 1, 8},
    {"inlet", 1, 9},
    {"outlet", 1, 10},
    {"emesh.i", kEmeshType, -1},
    {"emesh.j", kEmeshType, -1},
    {"emesh.k", kEmeshType, -1},
    {"periodic", kPeriodicType, -1},
}};

const SBCKeyword *FindBCKeyword(const QString &keyword)
{
    for (const SBCKeyword &entry : kBCKeywords) {
        if (keyword == QLatin1String(entry.keyword))
            return &entry;
    }
    return nullptr;
}

// The face-dependent sub-type lists give each Emesh direction its own slot.
int EmeshSubType(const QString &keyword, int direction)
{
    // The slot depends on the face's direction. On a face of direction 1, emesh.i gives 1 and
    // emesh.k gives 0; on one of direction 2, emesh.i gives 0 and emesh.j gives 1.
    if (keyword.endsWith(QLatin1Char('i')))
        return direction == 1 ? 1 : 0;
    if (keyword.endsWith(QLatin1Char('j')))
        return direction == 0 ? 0 : 1;
    return direction == 0 ? 1 : 0;
}

qint64 &Component(IVector3D &vector, int direction)
{
    return direction == 0 ? vector.x : (direction == 1 ? vector.y : vector.z);
}

// "i=low,high" (blanks already gone) into start and end; false when the
// field breaks any rule of a range.
bool ReadRangeField(const QString &field, int faceDirection, const IVector3D &points, IVector3D &start,
                    IVector3D &end)
{
    static const QStringList directions = {QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("k")};
    const QStringList sides = field.trimmed().split(QLatin1Char('='), Qt::KeepEmptyParts);
    if (sides.size() != 2)
        return false;
    const int direction = directions.indexOf(sides.at(0));
    // A range may only run along the two directions that span the face, so its own direction is
    // refused.
    if (direction < 0 || direction == faceDirection)
        return false;
    const QStringList bounds = sides.at(1).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (bounds.size() != 2)
        return false;
    bool lowOk = false;
    bool highOk = false;
    const qint64 low = bounds.at(0).toLongLong(&lowOk, 10);
    const qint64 high = bounds.at(1).toLongLong(&highOk, 10);
    if (!lowOk || !highOk || low > high)
        return false;
    // Component needs a vector it may write to, hence the copy. Bounds are clamped to the grid:
    // with 33 points along i, "i=0,40" becomes 1 to 33. Nothing is written to start or end until
    // all the tests have passed.
    IVector3D limits = points;
    Component(start, direction) = qMax<qint64>(low, 1);
    Component(end, direction) = qMin(high, Component(limits, direction));
    return true;
}

// The text that follows needle in fullText, up to the next needle: the
// second piece once every needle is cut out (empty when there is none).
QString TextAfter(const QString &fullText, const QString &needle)
{
    QString copy = fullText;
    // Works because ReadBoundaryConditionLine has already removed each '#' from the line, and
    // because some text stands before the needle. With the needle " b=", the text "a b=3, c"
    // becomes "a#3, c" and gives "3, c".
    copy.replace(needle, QStringLiteral("#"));
    return copy.split(QLatin1Char('#'), Qt::SkipEmptyParts).value(1);
}

void ReadParameters(CZone &zone, qint64 id, const QString &fullText)
{
    QStringList keywords = {QStringLiteral("auto.angle.tolerance.rad"), QStringLiteral("auto.length.tolerance")};
    QStringList names = {QStringLiteral("SurfaceAngleTolerance"), QStringLiteral("SurfaceDistanceTolerance")};
    // Keywords, names and factors are matched by index, so the three must keep the same order and
    // length. The first factor turns radians into degrees: 0.5 is stored as about 28.65.
    QVector<double> factors = {57.29577951308232, 1.0};
    keywords += GetBCParameterKeywords();
    names += GetBCParameterNames();
    factors.resize(keywords.size());
    // The entries added by resize are zero, and without this fill they would wipe out the values
    // they multiply.
    std::fill(factors.begin() + 2, factors.end(), 1.0);
    for (int index = 0; index < keywords.size(); ++index) {
        // The leading blank and the equals sign keep a keyword from matching the tail or the start
        // of a longer one.
        const QString needle = QStringLiteral(" %1=").arg(keywords.at(index));
        if (!fullText.contains(needle))
            continue;
        QString text = TextAfter(fullText, needle);
        text.remove(QLatin1Char(' '));
        text = text.split(QLatin1Char(','), Qt::SkipEmptyParts).value(0);
        text.remove(QLatin1Char('%'));
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!text.isEmpty() && ok)
            zone.SetDouble(QStringLiteral("BC.%1.Parameter.%2").arg(id).arg(names.at(index)),
                           value * factors.at(index), kUnsetParameter);
    }
}

void ReadComposition(CZone &zone, qint64 id, const QString &fullText)
{
    const QString needle = QStringLiteral(" cY=");
    if (!fullText.contains(needle))
        return;
    zone.SetBool(QStringLiteral("BC.%1.UseComponents").arg(id), true, false);
    // Entries already stored under this id are dropped first, so they cannot mix with the new
    // list.
    zone.RemoveSubPack(QStringLiteral("BCComp.%1").arg(id));
    // The list is "{name(value),...}": what lies between the braces.
    QString text = TextAfter(fullText, needle);
    const int open = text.indexOf(QLatin1Char('{'));
    if (open < 0)
        return;
    text = text.mid(open + 1);
    text = text.left(text.indexOf(QLatin1Char('}')) < 0 ? text.size() : text.indexOf(QLatin1Char('}')));
    text.remove(QLatin1Char(' '));
    const QStringList &components = GetZultComponents();
    // An entry "A(25%)" splits into "A" and "25%)", and 25 is stored under A's index in
    // GetZultComponents. The percent sign is cut without scaling, and entries with an unknown name
    // or an unreadable number are skipped.
    for (const QString &entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char('('), Qt::SkipEmptyParts);
        QString valueText = parts.value(1);
        valueText.remove(QLatin1Char('%'));
        valueText.remove(QLatin1Char(')'));
        bool ok = false;
        const double value = valueText.toDouble(&ok);
        const int component = components.indexOf(parts.value(0));
        if (ok && component >= 0)
            zone.SetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(id).arg(component), value, kUnsetParameter);
    }
}

void ReadSurfacePriority(CZone &zone, qint64 id, const QString &fullText)
{
    QString copy = fullText;
    copy.remove(QLatin1Char(','));
    const QStringList pieces = copy.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList &names = GetSurfacePriorityNames();
    // The order of this list decides when several options are present: the first match is stored
    // and the search ends.
    for (int value : GetSurfacePriorityOrder()) {
        if (pieces.contains(QStringLiteral("auto.force.%1").arg(names.value(value).toLower()))) {
            zone.SetDouble(QStringLiteral("BC.%1.Parameter.SurfacePriority").arg(id), value, kUnsetParameter);
            return;
        }
    }
}
} // namespace

// Returns false only for a broken range. Lines with too few fields, an unknown face or an unknown
// keyword are passed over with true and add nothing. The caller's line is changed, losing its '#',
// newline and tab characters.
bool CKelvoSimulation::ReadBoundaryConditionLine(CZone &zone, QString &line)
{
    line.remove(QLatin1Char('#'));
    line.remove(QLatin1Char('\n'));
    line.remove(QLatin1Char('\t'));
    const QString fullText = line;
    QString compact = line;
    compact.remove(QLatin1Char(' '));
    const QStringList fields = compact.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (fields.size() < 3)
        return true;

    int face = -1;
    const QStringList &faceNames = GetBlockFaceNames();
    for (int index = 0; index < faceNames.size() && face < 0; ++index) {
        if (fields.first().compare(faceNames.at(index), Qt::CaseInsensitive) == 0)
            face = index;
    }
    if (face < 0)
        return true;
    // Faces come in pairs, one pair to a direction: faces 4 and 5 both give 2.
    const int direction = face / 2;

    const QString optionText = fields.last().trimmed();
    const QString keyword = optionText.split(QLatin1Char(','), Qt::KeepEmptyParts).first();
    const SBCKeyword *entry = FindBCKeyword(keyword);
    if (!entry)
        return true;
    // These two types are taken from the even face of a pair only; the line for the odd face is
    // passed over.
    if ((entry->type == kPeriodicType || entry->type == kOmeshType) && face % 2 == 1)
        return true;
    const int subType = entry->type == kEmeshType ? EmeshSubType(keyword, direction) : entry->subType;

    const bool wall = entry->type == kWallType;
    // A wall has these switches on unless the text turns them off; for other types they are all
    // off.
    const bool isForce = wall && !optionText.contains(QLatin1String("not.force"));
    const bool isEntity = wall && !optionText.contains(QLatin1String("not.entity"));
    const qint64 isDistance = wall && !optionText.contains(QLatin1String("not.distance")) ? 1 : 0;
    qint64 wallFunction = 0;
    if (wall) {
        const QStringList wallKeywords = GetWallFunctionKeywords();
        if (optionText.contains(wallKeywords.value(1).trimmed()))
            wallFunction = 1;
        else if (optionText.contains(wallKeywords.value(3).trimmed()))
            wallFunction = 3;
    }

    const IVector3D points = zone.GetDimensions();
    IVector3D start(1, 1, 1);
    IVector3D end = points;
    // The fields between the first and the last are ranges: with four fields, these are 1 and 2. A
    // direction without a range keeps its full extent.
    for (int index = 1; index + 1 < fields.size(); ++index) {
        if (!ReadRangeField(fields.at(index), direction, points, start, end))
            return false;
    }

    const qint64 id = zone.AddBC(face, entry->type, false);
    // Priorities are one below the id, so condition 3 gets priority 2.
    zone.SetBCPriority(id, id - 1);
    zone.SetInt64(QStringLiteral("BC.%1.BCSubType").arg(id), subType, -1);
    zone.SetBool(QStringLiteral("BC.%1.IsForce").arg(id), isForce, true);
    zone.SetInt64(QStringLiteral("BC.%1.IsDistance").arg(id), isDistance, 2);
    zone.SetBool(QStringLiteral("BC.%1.IsEntity").arg(id), isEntity, true);
    zone.SetInt64(QStringLiteral("BC.%1.WallFunc").arg(id), wallFunction, 2);
    zone.SetBCRange(id, start, end);

    // The helpers get the text with its blanks, since their needles and splits depend on them.
    ReadParameters(zone, id, fullText);
    ReadComposition(zone, id, fullText);
    ReadSurfacePriority(zone, id, fullText);

    const QString interpolationNeedle = QStringLiteral("auto.logical.interpolation.from.zone=");
    if (fullText.contains(interpolationNeedle)) {
        const QString name =
            TextAfter(fullText, interpolationNeedle).split(QLatin1Char(','), Qt::SkipEmptyParts).value(0).trimmed();
        for (CItem *item : GetItemsOfKind(CKelvoItem::kZoneKind)) {
            const auto *candidate = dynamic_cast<const CKelvoItem *>(item);
            // Only zones with an id above m_importBaseId qualify, so an older zone of the same
            // name is not picked. The first match is taken, and its id is stored as a double like
            // the other parameters.
            if (candidate && item->GetItemId() > m_importBaseId && candidate->GetAnalyzeName() == name) {
                zone.SetDouble(QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(id),
                               static_cast<double>(item->GetItemId()), kUnsetParameter);
                break;
            }
        }
    }
    return true;
}

IVector3D CKelvoSimulation::GetGridStep(const QString &name) const
{
    // A name without an entry gets a step of 1 in all three directions, which is also the answer
    // for every name after ClearImportTables.
    return m_gridSteps.value(name, IVector3D(1, 1, 1));
}

void CKelvoSimulation::ClearImportTables()
{
    m_gridSteps.clear();
}
