// The output files and log outputs read back from the echo's output section
// into the solver record, so that an imported run asks for them again.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/items/kelvologitem.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/kelvo/model/outputentry.h"
#include "modules/kelvo/model/solver.h"
#include "modules/solverfiles/model/recordentries.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

namespace
{
// The values of an output's "WriteEvery" key, chosen by OutputTiming.
constexpr qint64 kOutputAtStart = 0;
constexpr qint64 kOutputAtEnd = 1;
constexpr qint64 kOutputEvery = 2;
// The values of a data entry's "Type": the zone in full, or the range held in its "IJKMin" and
// "IJKMax".
constexpr qint64 kOutputWholeZone = 0;
constexpr qint64 kOutputRange = 2;
constexpr int kOutputHelpSet = 2;

// The id makes the key, not the output's position: id 3 and "Name" give "Output.3.Name".
QString OutputKey(qint64 id, const char *name)
{
    return QStringLiteral("Output.%1.%2").arg(id).arg(QLatin1String(name));
}

QString OutputDataKey(qint64 id, qint64 dataId, const char *name)
{
    return QStringLiteral("Output.%1.Data.%2.%3").arg(id).arg(dataId).arg(QLatin1String(name));
}

QString LogKey(qint64 id, const char *name)
{
    return QStringLiteral("Log.%1.%2").arg(id).arg(QLatin1String(name));
}

// Cells count one less than nodes, at least one.
IVector3D OutputCellCounts(const IVector3D &nodes)
{
    // A direction with 97 nodes has 96 cells, and a flat one with a single node still counts as
    // one cell.
    return IVector3D(qMax<qint64>(nodes.x - 1, 1), qMax<qint64>(nodes.y - 1, 1), qMax<qint64>(nodes.z - 1, 1));
}

// The range is compared in the unit the entry is written in. For a zone of 97 x 65 x 1 nodes, a
// node entry is whole when it ends at (97,65,1) and a cell entry when it ends at (96,64,1); both
// have to start at (1,1,1).
bool IsWholeZoneEntry(const SOutputEntry &entry, int n, const CZone &zone)
{
    const IVector3D nodes = zone.GetDimensions();
    const IVector3D last = entry.location == 1 ? nodes : OutputCellCounts(nodes);
    return entry.start.at(n) == IVector3D(1, 1, 1) && entry.end.at(n) == last;
}

// Every imported zone has a whole entry; true also with no imported zone.
bool CoversEveryZone(const SOutputEntry &entry, const EchoSettings::CImportedZones &zones)
{
    // A set of zones rather than a count of entries, so a zone listed twice does not make up for
    // one that is absent.
    QSet<const CZone *> covered;
    for (int n = 0; n < entry.zoneNames.size(); ++n) {
        const CZone *zone = zones.Find(entry.zoneNames.at(n));
        if (zone && IsWholeZoneEntry(entry, n, *zone))
            covered.insert(zone);
    }
    for (const CZone *zone : zones.Zones()) {
        if (!covered.contains(zone))
            return false;
    }
    return true;
}

// An interval wins over the end flag: "start:end:5" is periodic although it also names the end. An
// entry with neither counts as written at the start.
qint64 OutputTiming(const SOutputEntry &entry)
{
    if (entry.interval != 0)
        return kOutputEvery;
    return entry.atEnd ? kOutputAtEnd : kOutputAtStart;
}

// The parameter texts of the echo, each a description as the help text
// writes it (blanks and all) or, as the input file names it, a parameter
// name, turned into parameter names; unknown texts are dropped.
QStringList OutputParameterNames(const QStringList &texts)
{
    const QStringList &descriptions = GetOutputParameterDescriptions(kOutputHelpSet);
    const QStringList &names = GetOutputParameterNames(kOutputHelpSet);
    QHash<QString, int> positions;
    // Filled from the back because insert replaces an earlier value, so among equal descriptions
    // the first position remains.
    for (int n = descriptions.size() - 1; n >= 0; --n)
        positions.insert(descriptions.at(n), n);
    QStringList found;
    for (const QString &text : texts) {
        // A description is tried before a plain name. Its position is checked against the names
        // too, as the two lists need not be equally long.
        const int position = positions.value(text, -1);
        if (position >= 0 && position < names.size())
            found.append(names.at(position));
        else if (!text.isEmpty() && names.contains(text))
            found.append(text);
    }
    return found;
}

void WriteOutputEntry(CSolver &solver, const SOutputEntry &entry, const EchoSettings::CImportedZones &zones)
{
    const bool coversAll = CoversEveryZone(entry, zones);
    // AddOutput and AddOutputData work with positions, while the keys are built from ids, so both
    // are kept.
    const qint64 position = solver.AddOutput(coversAll);
    const qint64 id = solver.GetOutputId(position);
    solver.SetString(OutputKey(id, "Name"), entry.name, QString());
    solver.SetBool(OutputKey(id, "WriteOnNodes"), entry.location == 1, true);
    solver.SetInt64(OutputKey(id, "Type"), entry.type, 0);
    const qint64 timing = OutputTiming(entry);
    solver.SetInt64(OutputKey(id, "WriteEvery"), timing, 1);
    if (timing == kOutputEvery)
        solver.SetInt64(OutputKey(id, "WriteEveryAmount"), entry.interval, 1);
    solver.SetInt64(OutputKey(id, "Overwrite"), entry.overwrite, 0);

    for (int n = 0; n < entry.zoneNames.size(); ++n) {
        const CZone *zone = zones.Find(entry.zoneNames.at(n));
        if (!zone)
            continue;
        const bool whole = IsWholeZoneEntry(entry, n, *zone);
        // The first data entry, scoped to no zone, stands for the whole ones.
        if (whole && coversAll)
            continue;
        const qint64 dataId = solver.GetOutputDataId(position, solver.AddOutputData(position));
        solver.SetInt64(OutputDataKey(id, dataId, "ScopeId"), zone->GetItemId(), -1);
        solver.SetIVector3D(OutputDataKey(id, dataId, "IJKMin"), entry.start.at(n), IVector3D(1, 1, 1));
        solver.SetIVector3D(OutputDataKey(id, dataId, "IJKMax"), entry.end.at(n), IVector3D(1, 1, 1));
        solver.SetInt64(OutputDataKey(id, dataId, "Type"), whole ? kOutputWholeZone : kOutputRange, 0);
    }

    solver.SetStringList(OutputKey(id, "ParameterList"), OutputParameterNames(entry.parameters), QStringList());
    solver.SetBool(OutputKey(id, "IsCombined"), entry.isCombined, true);
}
} // namespace

bool CKelvoSimulation::ReadOutputSection()
{
    const QVector<SOutputEntry> entries = ReadOutputEntries();
    CSolver &solver = GetSolver();
    // The echo replaces the outputs the solver had. Index 0 is removed each time, since ids need
    // not be consecutive; the loop ends because every removal lowers the count.
    while (solver.GetOutputCount() > 0)
        solver.RemoveSubPack(QStringLiteral("Output.%1").arg(solver.GetOutputId(0)));
    const EchoSettings::CImportedZones zones(*this);
    for (const SOutputEntry &entry : entries)
        WriteOutputEntry(solver, entry, zones);
    return true;
}

// Each log is kept twice, as an entry in the solver record and as an item of the simulation, both
// filled from the same CLogItem.
bool CKelvoSimulation::ReadLogOutputSection()
{
    CSolver &solver = GetSolver();
    while (solver.GetLogCount() > 0)
        solver.RemoveSubPack(QStringLiteral("Log.%1").arg(solver.GetLogId(0)));

    std::vector<std::unique_ptr<CLogItem>> items;
    // All logs are read before the first is inserted, so the new log items are not among the names
    // a subject can refer to.
    ReadLogItems(GetEchoDirectory(), items);
    for (std::unique_ptr<CLogItem> &item : items) {
        item->SetItemId(GetNextItemId());
        item->SetSimulationId(GetSimulationId());
        const qint64 id = solver.GetLogId(AddEntry(solver, QStringLiteral("Log")));
        solver.SetString(LogKey(id, "Name"), item->GetString(QStringLiteral("LogName"), QString()), QString());
        // The 2 repeats the default ReadLogItems gave when it stored "LogEvery"; the two have to
        // stay equal.
        solver.SetInt64(LogKey(id, "WriteEvery"), item->GetInt64(QStringLiteral("LogEvery"), 2), 0);
        // Scope ids and parameters come from the pairs given to AddSubject, and so have to be
        // written together.
        solver.SetInt64List(LogKey(id, "ScopeIdList"), item->GetSubjectIds(), {});
        solver.SetStringList(LogKey(id, "ParameterList"), item->GetSubjectParameters(), QStringList());
        // Ends the unique_ptr's ownership before the item is handed to the simulation; otherwise
        // the vector would delete an inserted item when it goes out of scope.
        CItem *owned = item.release();
        InsertItem(owned, GetItemCount());
    }
    return true;
}
