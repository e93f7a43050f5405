// The overset settings read back from the echo's chimera section: global
// ones into the solver record, a zone's own after its "zone" line, its
// hole-cutting boxes, surface-cut modes and interpolation exclusions.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/chimeratables.h"

#include <QPair>

namespace
{
// Decides in StoreOversetValue how the text of a row is read.
enum class EOversetValueKind
{
    YesNo,
    Integer,
    Option,
    Real
};

// One row ties a keyword, written as it looks once blanks are removed, to the last part of its
// key. The default is a double for every kind: nonzero means true for YesNo, and Integer and
// Option convert it to a whole number.
struct SOversetKeyword
{
    const char *keyword;
    const char *keyName;
    EOversetValueKind kind;
    double defaultValue;
};

// The settings a zone may override; on the solver record they live under
// "Chimera", on a zone under "1D".
const SOversetKeyword kOversetKeywords[] = {
    {"minimum", "MinInterpPoints", EOversetValueKind::Integer, 0},
    {"layers", "Layers", EOversetValueKind::Integer, 0},
    {"allow.1st", "AllowSingleLayer", EOversetValueKind::YesNo, 0},
    {"allow.inner.interpolation", "AllowInnerInterp", EOversetValueKind::YesNo, 0},
    {"allow.freestream.interpolation", "AllowFSInterp", EOversetValueKind::YesNo, 0},
    {"allow.unhandled.interpolation", "AllowUnhandledInterpolation", EOversetValueKind::YesNo, 0},
    {"disable.interpolation", "DisableInterpolation", EOversetValueKind::YesNo, 0},
    {"interpolationtype", "Interpolation", EOversetValueKind::Option, 0},
    {"surface.cut", "SurfaceCut", EOversetValueKind::Option, 1},
    {"auto.overlap.minimization", "AutoOverlap", EOversetValueKind::YesNo, 0},
    {"auto.leaf.size", "LeafSize", EOversetValueKind::Integer, 3},
    {"auto.length.tolerance", "SurfaceDistanceTolerance", EOversetValueKind::Real, 999999.0},
    {"auto.angle.tolerance.deg", "SurfaceAngleTolerance", EOversetValueKind::Real, 999999.0},
    {"auto.suitability.distance", "SuitabilityValue0", EOversetValueKind::Real, 0.0},
    {"auto.suitability.volume", "SuitabilityValue1", EOversetValueKind::Real, 0.0},
    {"auto.suitability.max.diag", "SuitabilityValue2", EOversetValueKind::Real, 1.0},
    {"auto.suitability.min.diag", "SuitabilityValue3", EOversetValueKind::Real, 0.0},
    {"auto.suitability.live", "SuitabilityValue4", EOversetValueKind::Real, 0.0},
    {"auto.suitability.constant", "SuitabilityValue5", EOversetValueKind::Real, 0.0},
    {"forceoverlap", "SurfacePriority", EOversetValueKind::Option, 0},
    {"detect", "BCDetect", EOversetValueKind::YesNo, 0},
};

// Compares exactly, case included, and returns null for an unknown keyword, whose line is then
// ignored.
const SOversetKeyword *FindOversetKeyword(const QString &keyword)
{
    for (const SOversetKeyword &row : kOversetKeywords) {
        if (keyword == QLatin1String(row.keyword))
            return &row;
    }
    return nullptr;
}

// The option texts of interpolation type, surface cut and surface priority
// in one list, each with its stored value; the first equal text wins.
QList<QPair<QString, qint64>> OversetOptionValues()
{
    // Each value serves as the index of its name and as the number that is stored. The names are
    // lowered here but the echo's text is not, so only lower-case option texts match.
    QList<QPair<QString, qint64>> table;
    const QStringList &interpolation = GetInterpolationNames();
    for (int value : GetInterpolationOrder())
        table.append({interpolation.value(value).toLower(), value});
    const QStringList &cuts = GetSurfaceCutKeywords();
    for (int value : GetSurfaceCutOrder())
        table.append({cuts.value(value).toLower(), value});
    const QStringList &priorities = GetSurfacePriorityNames();
    // The prefix is part of the compared text and keeps a priority from matching an equal name
    // among the interpolations or cuts, which stand earlier in the list.
    for (int value : GetSurfacePriorityOrder())
        table.append({QStringLiteral("auto.force.%1").arg(priorities.value(value).toLower()), value});
    return table;
}

// The value text in the option list: its value, or false.
bool FindOversetOption(const QList<QPair<QString, qint64>> &table, const QString &text, qint64 &value)
{
    for (const auto &entry : table) {
        if (entry.first == text) {
            value = entry.second;
            return true;
        }
    }
    return false;
}

// "no" has its own meaning for two kinds: false for YesNo, where other text means true, and 0 for
// Integer, where it could not be parsed as a number. An option text not in the list leaves the key
// untouched.
void StoreOversetValue(CDataPack &target, const QString &key, const SOversetKeyword &row, const QString &value,
                       const QList<QPair<QString, qint64>> &options)
{
    const bool no = value == QLatin1String("no");
    switch (row.kind) {
    case EOversetValueKind::YesNo:
        target.SetBool(key, !no, row.defaultValue != 0.0);
        break;
    case EOversetValueKind::Integer:
        if (no)
            target.SetInt64(key, 0, qint64(row.defaultValue));
        else
            EchoSettings::StoreInt64(target, key, value, qint64(row.defaultValue));
        break;
    case EOversetValueKind::Option: {
        qint64 number = 0;
        if (FindOversetOption(options, value, number))
            target.SetInt64(key, number, qint64(row.defaultValue));
        break;
    }
    case EOversetValueKind::Real:
        // "nan" or "inf" would reach the next input file.
        EchoSettings::StoreDouble(target, key, value, row.defaultValue);
        break;
    }
}

// "[i,j,k]-[i,j,k]" (blanks already gone) as a box inside dims.
bool ParseOversetBox(const QString &text, const IVector3D &dims, IVector3D &start, IVector3D &end)
{
    // "[1,1,1]-[5,9,1]" becomes "1,1,1-5,9,1" and is cut at the dash into two corners of three
    // numbers each.
    QString box = text;
    box.remove(QLatin1Char('['));
    box.remove(QLatin1Char(']'));
    const QStringList corners = box.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    const QStringList first = corners.value(0).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList second = corners.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (first.size() != 3 || second.size() != 3)
        return false;
    const qint64 limits[3] = {dims.x, dims.y, dims.z};
    qint64 from[3];
    qint64 to[3];
    for (int axis = 0; axis < 3; ++axis) {
        bool okFrom = false;
        bool okTo = false;
        from[axis] = first.at(axis).toLongLong(&okFrom);
        to[axis] = second.at(axis).toLongLong(&okTo);
        // Requires 1 <= from <= to <= limit on each axis; equal ends are allowed and describe a
        // single layer. With limits (97,65,1) the box "[1,1,1]-[5,9,1]" passes and one ending in k
        // at 2 does not.
        if (!okFrom || !okTo || from[axis] < 1 || from[axis] > to[axis] || to[axis] > limits[axis])
            return false;
    }
    // Written only after all axes passed, so a refused box leaves the caller's corners unchanged.
    start = IVector3D(from[0], from[1], from[2]);
    end = IVector3D(to[0], to[1], to[2]);
    return true;
}
} // namespace

// Walks the lines once with a current zone. Some keywords belong to the solver wherever they
// stand, boxes and zone lists need a zone, and the rows of the keyword table go to the current
// target. Two settings that depend on several lines are settled after the loop.
bool CKelvoSimulation::ReadChimeraSettings()
{
    const QStringList lines = ReadLogSection(QStringLiteral("## Chimera"), QStringLiteral("#############"), QString());
    const QList<QPair<QString, qint64>> options = OversetOptionValues();
    QStringList surfaceCutWords;
    for (int n = 0; n < 4; ++n)
        surfaceCutWords.append(QStringLiteral("surface.cut.%1").arg(GetSurfaceCutKeywords().value(n)));
    const EchoSettings::CImportedZones imported(*this);
    const auto findZone = [&imported](const QString &name) { return imported.Find(name); };

    CSolver &solver = GetSolver();
    solver.SetInt64(QStringLiteral("Chimera.MinimizationPriority"), 5, 2);
    // Starts at the solver, so table settings before the first "zone" line are global ones.
    CDataPack *target = &solver;
    CZone *zone = nullptr;
    // 0 is neither, 1 match, 2 differ and 3 both.
    qint64 enclave = 0;

    for (const QString &raw : lines) {
        QString text = raw;
        text.remove(QLatin1Char('#'));
        text.remove(QLatin1Char(' '));
        const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        const QString keyword = pieces.value(0);

        if (keyword == QLatin1String("zone")) {
            // The name is taken from the line with its blanks, because it ends at the first one;
            // in the text without blanks it would run together with the words behind it.
            QString named = raw;
            named.remove(QLatin1Char('#'));
            const QString name = named.split(QLatin1Char(':'), Qt::SkipEmptyParts)
                                     .value(1)
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                     .value(0)
                                     .trimmed();
            zone = findZone(name);
            // An unknown zone makes the target null as well, so its settings are dropped and do
            // not end up in the solver's global ones.
            target = zone;
            continue;
        }
        if (zone && (keyword == QLatin1String("kill") || keyword == QLatin1String("revive"))) {
            IVector3D start;
            IVector3D end;
            if (ParseOversetBox(pieces.value(1), zone->GetDimensions(), start, end)) {
                // A box that already exists is used again rather than added twice; a negative id
                // means none was found. For the same box, a later "revive" therefore replaces the
                // usage set by "kill".
                qint64 id = zone->FindEnvelopeByRange(start, end);
                if (id < 0)
                    id = zone->AddEnvelope(start, end, false);
                zone->SetEnvelopeUsage(id, keyword == QLatin1String("kill") ? 1 : 2);
            }
            continue;
        }
        // -1 when the keyword is no surface-cut word, which leaves "do.not.interpolate.from" as
        // the other way into this branch.
        const int cutMode = surfaceCutWords.indexOf(keyword);
        if (zone && (cutMode >= 0 || keyword == QLatin1String("do.not.interpolate.from"))) {
            for (const QString &name : pieces.value(1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // Each name in the list gets its own option on the current zone, keyed by the
                // other zone's item id. Names that are not imported zones are skipped and the rest
                // of the list still counts.
                const CZone *other = findZone(name);
                if (!other)
                    continue;
                if (cutMode >= 0) {
                    zone->SetIntOption(QStringLiteral("2D.SurfaceCut.%1").arg(other->GetItemId()),
                                       QStringLiteral("Data"), GetSurfaceCutOrder().value(cutMode), 999999);
                } else {
                    zone->SetIntOption(QStringLiteral("2D.InterpolationPriority.%1").arg(other->GetItemId()),
                                       QStringLiteral("Data"), 0, 999999);
                }
            }
            continue;
        }
        // Everything below expects exactly a keyword and a value. An empty value leaves one piece
        // and a second colon with text behind it leaves three, and both are passed over.
        if (pieces.size() != 2)
            continue;
        const QString &value = pieces.at(1);
        const bool yes = value == QLatin1String("yes");
        if (keyword == QLatin1String("tri.linear")) {
            // Only "yes" stores something, because two keywords share this key: "tri.linear: yes"
            // followed by "tri.linear.or.logical: no" has to keep the 1.
            if (yes)
                solver.SetInt64(QStringLiteral("Chimera.Trilinear"), 1, 0);
        } else if (keyword == QLatin1String("tri.linear.or.logical")) {
            if (yes)
                solver.SetInt64(QStringLiteral("Chimera.Trilinear"), 2, 0);
        } else if (keyword == QLatin1String("autoalgorithm")) {
            const int algorithm = GetCuttingAlgorithmKeywords().indexOf(value);
            // The place in the keyword list is the stored number; an unknown algorithm leaves the
            // setting alone.
            if (algorithm >= 0)
                solver.SetInt64(QStringLiteral("Chimera.CuttingAlgorithm"), algorithm, 2);
        } else if (keyword == QLatin1String("walldistance")) {
            solver.SetBool(QStringLiteral("Chimera.ExactWallDistance"), value.contains(QLatin1String("exact")),
                           false);
        } else if (keyword == QLatin1String("auto.logical.interpolation")) {
            solver.SetBool(QStringLiteral("Chimera.AutoLogi"), value != QLatin1String("no"), false);
        } else if (keyword == QLatin1String("auto.force.overlapping")) {
            // Read like its neighbour: the export writes the line when the
            // setting is on.
            solver.SetBool(QStringLiteral("Chimera.AutoForce"), value != QLatin1String("no"), false);
        } else if (keyword == QLatin1String("auto.enclave.match")) {
            // The two enclave lines combine in either order: match then differ goes 0, 1, 3, and
            // differ then match goes 0, 2, 3.
            if (yes)
                enclave = enclave == 2 ? 3 : 1;
        } else if (keyword == QLatin1String("auto.enclave.differ")) {
            if (yes)
                enclave = enclave == 1 ? 3 : 2;
        } else if (target) {
            if (const SOversetKeyword *row = FindOversetKeyword(keyword)) {
                // The same row gives "Chimera.Layers" before the first zone line and "1D.Layers"
                // within a zone.
                const QString key = QStringLiteral("%1.%2").arg(zone ? QStringLiteral("1D") : QStringLiteral("Chimera"),
                                                                QLatin1String(row->keyName));
                StoreOversetValue(*target, key, *row, value, options);
            }
        }
    }

    // Has to wait for the end of the loop, when the solver's cut and those of the zones are final.
    // A zone with the same cut as the solver goes back to 4, the default of its key: with the
    // solver at 1, a zone holding 1 gets 4 and a zone holding 2 keeps its value.
    const qint64 globalCut = solver.GetInt64(QStringLiteral("Chimera.SurfaceCut"), 1);
    for (CZone *each : imported.Zones()) {
        if (each->GetInt64(QStringLiteral("1D.SurfaceCut"), 4) == globalCut)
            each->SetInt64(QStringLiteral("1D.SurfaceCut"), 4, 4);
    }
    // Written once from the collected state, so without a "yes" line it becomes 0 and replaces
    // what the solver held before.
    solver.SetInt64(QStringLiteral("Chimera.AutoEnclave"), enclave, 0);
    return true;
}
