/*
 * Turns a solver's stored output and log requests into lines of its input file. Both writers build
 * their keys from the id found at a position, resolve scope ids to items of the solver's
 * simulation, and collect their text before anything reaches the stream. A request or entry that
 * cannot be used is left out and still counts as success, while a name refused by
 * AcceptInputLineText returns false with the stream untouched. Zones with crop boxes are spread
 * over one line per box.
 */
#include "modules/kelvo/solversection.h"

#include "core/debuglog.h"
#include "core/documenthost.h"
#include "core/simulation.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/model/solver.h"

#include <QPair>
#include <QTextStream>

#include <algorithm>

namespace
{
// An entry with this parameter is written once and without a scope, even for a zone with several
// crop boxes.
const QString kDefaultLogParameter = QStringLiteral("default");

ISimulation *SolverSimulation(const CSolver &solver)
{
    IDocumentHost *host = DocumentHost::Get();
    return host ? host->GetSimulation(solver.GetInt64(QStringLiteral("#SimulationId"), -1)) : nullptr;
}

// The help slot the log and output vocabularies come from.
int SolverHelpSlot(const CSolver &solver)
{
    return solver.IsRunningPexal() ? 2 : 1;
}

// Null stands for the whole simulation further on: the callers then fall back to a keyword or to
// "global".
CItem *ScopeItem(const ISimulation *simulation, qint64 scopeId)
{
    if (!simulation || scopeId == -1)
        return nullptr;
    return simulation->GetItem(scopeId, -1);
}

const CZone *ScopeZone(const CItem *item)
{
    if (!item || item->GetKind() != CKelvoItem::kZoneKind)
        return nullptr;
    return dynamic_cast<const CZone *>(item);
}

// A crop index of -1 asks for the name of the item as a whole. A null item gives the empty text
// too, because dynamic_cast passes null through.
QString ScopeSolverName(const CItem *item, qint64 cropIndex)
{
    const auto *kelvoItem = dynamic_cast<const CKelvoItem *>(item);
    return kelvoItem ? kelvoItem->GetSolverName(cropIndex) : QString();
}

QString IndexRangeText(const IVector3D &lo, const IVector3D &hi)
{
    return FillInputLine(QStringLiteral("i = %1,%2 j = %3,%4 k = %5,%6"),
                         {FormatInputInteger(lo.x), FormatInputInteger(hi.x), FormatInputInteger(lo.y),
                          FormatInputInteger(hi.y), FormatInputInteger(lo.z), FormatInputInteger(hi.z)});
}

// A left-handed grid is written with its i direction reversed.
void MirrorIndexRangeI(qint64 extentI, IVector3D &lo, IVector3D &hi)
{
    // Both ends are worked out before either is stored, since each new end comes from the opposite
    // old one. With an extent of 10, the range 2 to 4 becomes 7 to 9, so low stays below high.
    const qint64 loI = extentI - hi.x + 1;
    const qint64 hiI = extentI - lo.x + 1;
    lo.x = loI;
    hi.x = hiI;
}

// The scope texts and index ranges of one output data entry: one pair per
// crop box its range meets (clipped and made relative to the box), or one
// pair for the whole scope.
QVector<QPair<QString, QString>> OutputScopes(const CItem *item, const IVector3D &lo, const IVector3D &hi)
{
    QVector<QPair<QString, QString>> scopes;
    const CZone *zone = ScopeZone(item);
    const bool rightHanded = zone ? zone->IsGridRightHanded() : true;
    const qint64 crops = zone ? zone->GetCropCount() : 0;
    if (crops > 0) {
        const QVector<IVector3D> minima = zone->GetCropMinima();
        const QVector<IVector3D> maxima = zone->GetCropMaxima();
        // The box count and both corner lists are checked together, so a list shorter than the
        // count ends the loop early instead of being read past its end.
        for (qint64 b = 0; b < crops && b < minima.size() && b < maxima.size(); ++b) {
            const IVector3D &cmin = minima.at(int(b));
            const IVector3D &cmax = maxima.at(int(b));
            // Each box clips the entry's own range, not the previous box's.
            qint64 boxLo[3] = {lo.x, lo.y, lo.z};
            qint64 boxHi[3] = {hi.x, hi.y, hi.z};
            const qint64 low[3] = {cmin.x, cmin.y, cmin.z};
            const qint64 high[3] = {cmax.x, cmax.y, cmax.z};
            bool meets = true;
            for (int d = 0; d < 3 && meets; ++d) {
                // Missing the box on one axis is enough to drop it. The test has to come before
                // the clipping, which would leave such a range with its ends crossed.
                if (boxLo[d] > high[d] || boxHi[d] < low[d]) {
                    meets = false;
                    break;
                }
                // Clipped first, then counted from 1 at the box's low corner: the range 5 to 20
                // against a box from 10 to 15 gives 1 to 6.
                boxLo[d] = std::max(boxLo[d], low[d]) - low[d] + 1;
                boxHi[d] = std::min(boxHi[d], high[d]) - low[d] + 1;
            }
            if (!meets)
                continue;
            IVector3D relLo(boxLo[0], boxLo[1], boxLo[2]);
            IVector3D relHi(boxHi[0], boxHi[1], boxHi[2]);
            // The indices are relative to the box by now, so the mirror takes the box's own i size
            // and not the zone's.
            if (!rightHanded)
                MirrorIndexRangeI(cmax.x - cmin.x + 1, relLo, relHi);
            scopes.append(qMakePair(zone->GetSolverName(b), IndexRangeText(relLo, relHi)));
        }
        // Empty when the range meets none of the boxes; the entry then gets no line.
        return scopes;
    }
    IVector3D rangeLo = lo;
    IVector3D rangeHi = hi;
    if (zone && !rightHanded)
        MirrorIndexRangeI(zone->GetDimensions().x, rangeLo, rangeHi);
    const QString scope = item ? ScopeSolverName(item, -1) : QStringLiteral("global");
    scopes.append(qMakePair(scope, IndexRangeText(rangeLo, rangeHi)));
    return scopes;
}

// The keyword of a value used as an index into its table; false, with a
// debug-log line naming the key, for a value outside the table.
bool TableKeyword(const QStringList &table, qint64 value, const QString &key, QString *keyword)
{
    if (value < 0 || value >= table.size()) {
        CDebugLog::Instance()->Log(
            QStringLiteral("Kelvo input file: %1 = %2 names no keyword; left out").arg(key).arg(value), 1);
        return false;
    }
    *keyword = table.at(int(value));
    return true;
}

// Codes 0 and 1 ignore the amount. Other codes write a repeated range, so an amount of 50 gives
// "0, end, 50".
QString OutputTimeWord(qint64 writeEvery, qint64 amount)
{
    if (writeEvery == 0)
        return QStringLiteral("start");
    if (writeEvery == 1)
        return QStringLiteral("end");
    return FillInputLine(QStringLiteral("0, end, %1"), {FormatInputInteger(amount)});
}

// Code 1 wins whatever the multigrid level. The cycle word needs a code other than 0 and 1
// together with a multigrid level other than 1.
QString LogPeriodWord(qint64 writeEvery, qint64 multigridLevel)
{
    if (writeEvery == 1)
        return QStringLiteral("per.step");
    if (writeEvery == 0 || multigridLevel == 1)
        return QStringLiteral("per.iter");
    return QStringLiteral("per.cycle");
}
} // namespace

// Writes one output: a header line, a tab-indented line per scope, and a closing line with the
// overwrite and time words. Items listed in partialItems are passed over.
bool WriteOutputSection(const CSolver &solver, qint64 position, QTextStream &out, QVector<qint64> partialItems,
                        QString *error)
{
    const qint64 dataCount = solver.GetOutputDataCount(position);
    const QString base = QStringLiteral("Output.%1.").arg(solver.GetOutputId(position));
    const QStringList functions = solver.GetStringList(base + QStringLiteral("ParameterList"), QStringList());
    if (dataCount <= 0 || functions.isEmpty())
        return true;

    const QString nameKey = base + QStringLiteral("Name");
    const QString name = solver.GetString(nameKey, QStringLiteral("NONAME"));
    if (!AcceptInputLineText(name, nameKey, error))
        return false;
    QString overwrite;
    const QString overwriteKey = base + QStringLiteral("Overwrite");
    // The closing line cannot be formed without this keyword, so an unknown code drops the whole
    // output, not just one entry.
    if (!TableKeyword(GetOutputOverwriteKeywords(), solver.GetInt64(overwriteKey, 0), overwriteKey, &overwrite))
        return true;

    const ISimulation *simulation = SolverSimulation(solver);
    const qint64 type = solver.GetInt64(base + QStringLiteral("Type"), 0);
    const QString command = type != 0 ? QStringLiteral("-table") : QStringLiteral("-p3d");
    const QString nodes = solver.GetBool(base + QStringLiteral("WriteOnNodes"), true) ? QStringLiteral("node")
                                                                                        : QStringLiteral("cell");
    // A non-zero type writes a table, but just 1 and 2 add a direction; otherwise the last place
    // in the header is filled with an empty text.
    const QString orientation =
        type == 1 ? QStringLiteral("horizontal") : (type == 2 ? QStringLiteral("vertical") : QString());
    const QString timeWord = OutputTimeWord(solver.GetInt64(base + QStringLiteral("WriteEvery"), 1),
                                            solver.GetInt64(base + QStringLiteral("WriteEveryAmount"), 1));

    QString header = FillInputLine(QStringLiteral("%1 %2 %3 %4"), {command, name, nodes, orientation});
    const QStringList &names = GetOutputParameterNames(SolverHelpSlot(solver));
    for (const QString &function : functions) {
        if (names.contains(function))
            header = FillInputLine(QStringLiteral("%1 %2"), {header, function});
    }
    if (type == 0 && solver.GetBool(base + QStringLiteral("IsCombined"), true))
        header += QStringLiteral(" combined.fn");

    QString lines = header + QLatin1Char('\n');
    for (qint64 d = 0; d < dataCount; ++d) {
        const QString dataBase =
            base + QStringLiteral("Data.%1.").arg(solver.GetOutputDataId(position, d));
        const qint64 scopeId = solver.GetInt64(dataBase + QStringLiteral("ScopeId"), -1);
        const qint64 dataType = solver.GetInt64(dataBase + QStringLiteral("Type"), 0);
        const IVector3D lo = solver.GetIVector3D(dataBase + QStringLiteral("IJKMin"), IVector3D(1, 1, 1));
        const IVector3D hi = solver.GetIVector3D(dataBase + QStringLiteral("IJKMax"), IVector3D(1, 1, 1));
        const CItem *item = ScopeItem(simulation, scopeId);
        if (item && partialItems.contains(scopeId))
            continue;
        QString bcKeyword;
        const QString bcKey = dataBase + QStringLiteral("BCType");
        // Looked up whatever the entry's type, so a code outside the table drops the entry even
        // where the keyword would not be printed.
        if (!TableKeyword(GetBCTypeKeywords(), solver.GetInt64(bcKey, 0), bcKey, &bcKeyword))
            continue;
        const QVector<QPair<QString, QString>> scopes = OutputScopes(item, lo, hi);
        for (const auto &scope : scopes) {
            // Type 0 writes the scope alone, 1 adds the boundary keyword, and 2 adds the index
            // range and needs an item. Other types write nothing.
            if (dataType == 0)
                lines += FillInputLine(QStringLiteral("\t%1\n"), {scope.first});
            else if (dataType == 1)
                lines += FillInputLine(QStringLiteral("\t%1 %2\n"), {scope.first, bcKeyword});
            else if (dataType == 2 && item)
                lines += FillInputLine(QStringLiteral("\t%1 %2\n"), {scope.first, scope.second});
        }
    }
    // This line closes the block, so it follows the entries and is written even when they were all
    // left out.
    lines += FillInputLine(QStringLiteral("%1 %2\n"), {overwrite, timeWord});
    out << lines;
    return true;
}

// Writes one log: a header line, then one indented line per parameter and scope. The two stored
// lists run in parallel, entry k of one belonging to entry k of the other.
bool WriteLogSection(const CSolver &solver, qint64 position, QTextStream &out, QVector<qint64> partialItems,
                     QString *error)
{
    const QVector<qint64> scopeIds = solver.GetLogScopeIdList(position);
    if (scopeIds.isEmpty())
        return true;

    const QString base = QStringLiteral("Log.%1.").arg(solver.GetLogId(position));
    const QStringList parameters = solver.GetLogParameterList(position);
    const ISimulation *simulation = SolverSimulation(solver);
    const QString nameKey = base + QStringLiteral("Name");
    const QString name = solver.GetString(nameKey, QString());
    if (!AcceptInputLineText(name, nameKey, error))
        return false;
    const QString period = LogPeriodWord(solver.GetInt64(base + QStringLiteral("WriteEvery"), 0),
                                         solver.GetMultigridLevel());

    const QStringList &names = GetLogParameterNames(SolverHelpSlot(solver));
    QStringList entries;
    // A stored list shorter than the scopes has no column past its end.
    const int columns = std::min(scopeIds.size(), parameters.size());
    for (int k = 0; k < columns; ++k) {
        const qint64 scopeId = scopeIds.at(k);
        const QString &parameter = parameters.at(k);
        if (!names.contains(parameter))
            continue;
        const QString keyword = GetLogScopeKeyword(scopeId);
        const CItem *item = keyword.isEmpty() ? ScopeItem(simulation, scopeId) : nullptr;
        if (item && partialItems.contains(scopeId))
            continue;
        const CZone *zone = ScopeZone(item);
        const qint64 crops = zone ? zone->GetCropCount() : 0;
        const bool isDefault = parameter == kDefaultLogParameter;
        if (crops > 0 && !isDefault) {
            // Unlike an output entry, a log entry has no index range to clip, so every crop box
            // gets a line.
            for (qint64 b = 0; b < crops; ++b)
                entries.append(FillInputLine(QStringLiteral("\t%1@%2"), {parameter, zone->GetSolverName(b)}));
        } else if (isDefault) {
            entries.append(FillInputLine(QStringLiteral("\t%1"), {parameter}));
        } else {
            QString scope = item ? ScopeSolverName(item, -1) : keyword;
            if (scope.isEmpty())
                scope = QStringLiteral("global");
            entries.append(FillInputLine(QStringLiteral("\t%1@%2"), {parameter, scope}));
        }
    }
    // The header waits until an entry is known to remain, so a log whose entries were all left out
    // writes no lone header.
    if (entries.isEmpty())
        return true;
    out << FillInputLine(QStringLiteral("-log %1 %2\n"), {name, period});
    for (const QString &entry : qAsConst(entries))
        out << entry << QLatin1Char('\n');
    return true;
}
