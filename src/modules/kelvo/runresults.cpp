/*
 * Finds the result files a run left in a directory and registers them with the grid and solution
 * managers under their zone and time. RegisterRunFiles lists the files sorted by base name and
 * builds a zone table per output. CRunFileRegistrar then finds an output's files by name prefix,
 * reads the time step from the name and compares the file's block sizes with the table. What
 * matches is queued, and RegisterPending, called after the last output, hands the queue over in
 * time order. The prefix search depends on the sorted listing.
 */
#include "modules/kelvo/runresults.h"

#include "core/debuglog.h"
#include "frame/simulationmanager.h"
#include "grid/gridio/gridio.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/dumpprefix.h"
#include "solution/solutionio/solutionheaders.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace
{
// The position in this list is the file kind: nam is 0, q is 1, xyzb is 2 and xyz is 3.
// RegisterOutput switches on these numbers, so reordering the suffixes sends files to the wrong
// reader.
const QStringList &RunFileSuffixes()
{
    static const QStringList suffixes{QStringLiteral("nam"), QStringLiteral("q"), QStringLiteral("xyzb"),
                                      QStringLiteral("xyz")};
    return suffixes;
}

// Name files hold a handful of short lines; anything larger is not one.
constexpr qint64 kMaxNameFileBytes = 1 << 20;

struct SRunFileEntry
{
    QString fileName;
    QString baseName;
    QString path;
    int kind = -1;
};

// One zone of an output, with its size and first index there. Its position in the table is also
// the block number passed on for the output's files.
struct SOutputZone
{
    qint64 zoneId = -1;
    IVector3D start;
    IVector3D dims;
};

QString DimsText(const IVector3D &dims)
{
    return QStringLiteral("%1 %2 %3").arg(dims.x).arg(dims.y).arg(dims.z);
}

// A file the run's listing names but that cannot be taken.
void LogRunLine(const QString &line)
{
    CDebugLog::Instance()->Log(line, 0, false, false);
}

// The steps of a registration that went as expected, for a raised debug
// level only.
void LogRunTrace(const QString &line)
{
    constexpr int kRunTraceLevel = 2;
    CDebugLog::Instance()->Log(line, kRunTraceLevel, false, false);
}

QVector<SRunFileEntry> ListRunFiles(const QString &directory)
{
    QStringList patterns;
    for (const QString &suffix : RunFileSuffixes())
        patterns.append(QStringLiteral("*.%1").arg(suffix));
    QDir dir(directory);
    dir.setNameFilters(patterns);
    // Name filters ignore case here while KindOfSuffix does not, so a file ending in ".Q" is
    // listed with kind -1 and goes to none of the readers. The listing is left unsorted because
    // the sort below sets the order.
    const QFileInfoList infos = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    QVector<SRunFileEntry> entries;
    entries.reserve(infos.size());
    for (const QFileInfo &info : infos) {
        SRunFileEntry entry;
        entry.fileName = info.fileName();
        entry.baseName = info.completeBaseName();
        entry.path = info.absoluteFilePath();
        entry.kind = KelvoRunFiles::KindOfSuffix(info.suffix());
        entries.append(entry);
    }
    // By base name first: the prefix bisection runs over base names, and file
    // names order them differently ("wing-tip-1.q" before "wing.q").
    std::sort(entries.begin(), entries.end(), [](const SRunFileEntry &a, const SRunFileEntry &b) {
        // The file name settles equal base names, so "wing.xyz" is queued before "wing.xyzb".
        return a.baseName != b.baseName ? a.baseName < b.baseName : a.fileName < b.fileName;
    });
    return entries;
}

// Matches an output's zone names to items by their analyze name, as far as the shortest of the
// three lists reaches. Names without an item give no row, so the result can be empty.
QVector<SOutputZone> BuildZoneTable(const SKelvoRunOutput &output, const QList<CItem *> &zones)
{
    QVector<SOutputZone> table;
    const int count = std::min({output.zoneNames.size(), output.start.size(), output.end.size()});
    for (int n = 0; n < count; ++n) {
        const auto found = std::find_if(zones.cbegin(), zones.cend(), [&](const CItem *item) {
            const auto *kelvoItem = dynamic_cast<const CKelvoItem *>(item);
            return kelvoItem && kelvoItem->GetAnalyzeName() == output.zoneNames.at(n);
        });
        if (found == zones.cend())
            continue;
        const IVector3D start = output.start.at(n);
        const IVector3D end = output.end.at(n);
        // Both ends belong to the range: start 1 and end 33 give a size of 33.
        const IVector3D dims(end.x - start.x + 1, end.y - start.y + 1, end.z - start.z + 1);
        if (dims.x < 0 || dims.y < 0 || dims.z < 0 || start.x < 0 || start.y < 0 || start.z < 0)
            continue;
        table.append({(*found)->GetItemId(), start, dims});
    }
    return table;
}

// Zones at or beyond the file's blocks are not compared; a file whose header
// gives no block at all cannot be matched.
bool BlocksMatch(const QVector<IVector3D> &fileDims, const QVector<SOutputZone> &table)
{
    if (fileDims.isEmpty())
        return false;
    const int compared = std::min(fileDims.size(), table.size());
    for (int j = 0; j < compared; ++j) {
        if (!(fileDims.at(j) == table.at(j).dims))
            return false;
    }
    return true;
}

QVector<IVector3D> GridBlockDims(const QString &path)
{
    QVector<IVector3D> dims;
    for (const SBlockSize &block : ReadGridDimensions(path))
        dims.append(IVector3D(block.i, block.j, block.k));
    return dims;
}

// Collects registrations over several RegisterOutput calls and passes them on in RegisterPending,
// which has to be called last. Just the file registrations wait: variables, time steps and zone
// dimensions are changed while the outputs are being worked through.
class CRunFileRegistrar
{
public:
    CRunFileRegistrar(CKelvoSimulation &simulation, const QString &directory)
        : m_simulation(simulation), m_simulationId(simulation.GetSimulationId()), m_directory(directory)
    {
    }

    // The table must have at least one row, as RegisterGrid reads the first when sizes differ. The
    // entries and base names must run in parallel, sorted by base name, for the prefix search.
    void RegisterOutput(const SKelvoRunOutput &output, const QVector<SOutputZone> &table,
                        const QVector<SRunFileEntry> &entries, const QStringList &baseNames, const QString &prefix,
                        qint64 minStep);
    // Hands what the outputs gave to the grid and solution managers.
    void RegisterPending();

private:
    // One file component (or a grid file's blocks) for every zone of a table.
    struct SPendingRegistration
    {
        double time = -1.0;
        bool grid = false;
        qint64 variableId = -1;
        QString path;
        qint64 component = 0;
        // Shares its data with the output's table, and the address of that data tells the tables
        // apart in RegisterPending.
        QVector<SOutputZone> table;
        bool byteData = false;
    };

    qint64 VariableId(const QString &name, int location, bool blanking, bool listed);
    void RegisterGrid(const SRunFileEntry &entry, const SKelvoRunOutput &output, const QVector<SOutputZone> &table,
                      const QString &prefix, double time);
    void RegisterQ(const SRunFileEntry &entry, const SKelvoRunOutput &output, const QVector<SOutputZone> &table,
                   const QString &prefix, double time);
    void RegisterFunction(const SRunFileEntry &entry, const SKelvoRunOutput &output,
                          const QVector<SOutputZone> &table, const QString &prefix, double time);
    void QueueComponent(qint64 variableId, const QString &path, qint64 component, double time,
                        const QVector<SOutputZone> &table, bool byteData);
    void FixZoneDimensions(qint64 zoneId, qint64 blockIndex, const IVector3D &fileDims, const QString &path);

    CKelvoSimulation &m_simulation;
    const qint64 m_simulationId;
    const QString m_directory;
    QVector<SPendingRegistration> m_pending;
};

// Finds the variable by name and location or makes it. One that exists comes back unchanged, so
// the blanking and listed flags given here take effect just for a new one.
qint64 CRunFileRegistrar::VariableId(const QString &name, int location, bool blanking, bool listed)
{
    const qint64 existing = CVariableManager::Instance()->FindVariable(m_simulationId, name, location);
    if (existing != -1)
        return existing;
    // The variable manager owns the variable once registered.
    auto *variable = new IVariable(m_simulationId, true);
    variable->SetName(name);
    variable->SetLocation(location);
    variable->SetBlanking(blanking);
    variable->SetFlagA(false);
    variable->SetFileVariable(true);
    variable->SetListed(listed);
    return variable->GetId();
}

void CRunFileRegistrar::QueueComponent(qint64 variableId, const QString &path, qint64 component, double time,
                                       const QVector<SOutputZone> &table, bool byteData)
{
    SPendingRegistration pending;
    pending.time = time;
    pending.variableId = variableId;
    pending.path = path;
    pending.component = component;
    pending.table = table;
    pending.byteData = byteData;
    m_pending.append(pending);
}

void CRunFileRegistrar::RegisterPending()
{
    // The listing comes in name order, which is not time order ("-1000"
    // before "-200"). A zone's levels are sorted lists, so registering in
    // time order appends each level instead of shifting thousands; and zone
    // after zone, so the lists being appended to stay in the cache. Levels
    // only meet within a zone, and there the order is kept: by time, and
    // stable, so of files at equal times the one listed last still wins.
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const SPendingRegistration &a, const SPendingRegistration &b) { return a.time < b.time; });
    // Per table (the outputs' tables are shared, not copied): the positions
    // of each zone, and the zones in the order they first come.
    QHash<const SOutputZone *, QHash<qint64, QVector<int>>> positions;
    QVector<qint64> zoneOrder;
    // Tables are indexed once, however many queued files refer to them. A zone has a list of
    // positions because it may fill more than one row.
    for (const SPendingRegistration &pending : qAsConst(m_pending)) {
        auto table = positions.find(pending.table.constData());
        if (table != positions.end())
            continue;
        table = positions.insert(pending.table.constData(), {});
        for (int j = 0; j < pending.table.size(); ++j) {
            const qint64 zoneId = pending.table.at(j).zoneId;
            if (!zoneOrder.contains(zoneId))
                zoneOrder.append(zoneId);
            (*table)[zoneId].append(j);
        }
    }
    CSolutionManager *solutions = CSolutionManager::Instance();
    CGridManager *grids = CGridManager::Instance();
    // A few zones at a time: their lists and a file's path stay at hand.
    constexpr int kZonesAtOnce = 16;
    // With 40 zones the passes cover 0 to 15, 16 to 31 and 32 to 39, and each pass runs through
    // the whole queue in time order.
    for (int first = 0; first < zoneOrder.size(); first += kZonesAtOnce) {
        const int last = std::min(int(zoneOrder.size()), first + kZonesAtOnce);
        for (const SPendingRegistration &pending : qAsConst(m_pending)) {
            const QHash<qint64, QVector<int>> &byZone = positions[pending.table.constData()];
            for (int z = first; z < last; ++z) {
                const qint64 zoneId = zoneOrder.at(z);
                // A zone that is not in this file's table gives an empty list and is passed over.
                for (int j : byZone.value(zoneId)) {
                    const SOutputZone &zone = pending.table.at(j);
                    if (pending.grid)
                        grids->AddStructuredGridFile(m_simulationId, zoneId, 0, pending.path, j, pending.time,
                                                     zone.dims, zone.start);
                    else
                        solutions->AddSolutionFile(m_simulationId, zoneId, pending.variableId, pending.path, j,
                                                   pending.component, pending.time, zone.dims, zone.start,
                                                   pending.byteData);
                }
            }
        }
    }
    m_pending.clear();
}

// Brings a zone into line with the grid file matched to it. A grid issue of 0 or 1 becomes -1 even
// when the dimensions already fit; differing dimensions are replaced by the file's.
void CRunFileRegistrar::FixZoneDimensions(qint64 zoneId, qint64 blockIndex, const IVector3D &fileDims,
                                          const QString &path)
{
    CItem *zone = m_simulation.GetItem(zoneId, -1);
    if (!zone) {
        LogRunLine(QStringLiteral("CELLCENTER-FIX: zone %1 NOT FOUND").arg(zoneId));
        return;
    }
    LogRunTrace(QStringLiteral("CELLCENTER-FIX: zone %1 issue=%2, zoneDim=%3, fileDim=%4")
                    .arg(zoneId)
                    .arg(zone->GetGridIssue())
                    .arg(DimsText(zone->GetDimensions()), DimsText(fileDims)));
    if (zone->GetGridIssue() == 0 || zone->GetGridIssue() == 1)
        zone->SetGridIssue(-1);
    // With equal dimensions the zone keeps the grid file name and block index it already has.
    if (zone->GetDimensions() == fileDims)
        return;
    zone->SetDimensions(fileDims);
    zone->SetString(QStringLiteral("Grid.AbsoluteFileName"), path, QString());
    zone->SetInt64(QStringLiteral("Grid.FileIndex"), blockIndex, -1);
    LogRunTrace(QStringLiteral("CELLCENTER-FIX: updated zone dim to %1, file=%2").arg(DimsText(fileDims), path));
}

// Takes a grid file whose block sizes fit the table: its four components become variables, and the
// file is queued once more as the zones' grid.
void CRunFileRegistrar::RegisterGrid(const SRunFileEntry &entry, const SKelvoRunOutput &output,
                                     const QVector<SOutputZone> &table, const QString &prefix, double time)
{
    const QVector<IVector3D> fileDims = GridBlockDims(entry.path);
    if (!BlocksMatch(fileDims, table)) {
        LogRunLine(QStringLiteral("XYZB dims mismatch for %1: file has %2 zones, expected %3 zones, ePosition=%4")
                       .arg(entry.path)
                       .arg(fileDims.size())
                       .arg(table.size())
                       .arg(output.location));
        if (!fileDims.isEmpty()) {
            LogRunLine(QStringLiteral("  file dim[0]=%1, expected dim[0]=%2")
                           .arg(DimsText(fileDims.first()), DimsText(table.first().dims)));
        }
        return;
    }
    LogRunTrace(QStringLiteral("XYZB dims MATCH for %1, ePosition=%2, nFileZoneAmount=%3")
                    .arg(entry.path)
                    .arg(output.location)
                    .arg(table.size()));
    static const QStringList names{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                                   QStringLiteral("Hole")};
    for (int c = 0; c < names.size(); ++c) {
        const qint64 variableId =
            VariableId(prefix + names.at(c), output.location, names.at(c) == QLatin1String("Hole"), true);
        QueueComponent(variableId, entry.path, c, time, table, false);
        // The grid itself and the zone dimensions are handled per file, not per component, so they
        // go with the first one.
        if (c != 0)
            continue;
        SPendingRegistration pending;
        pending.time = time;
        pending.grid = true;
        pending.path = entry.path;
        pending.table = table;
        m_pending.append(pending);
        // Zones beyond the file's blocks keep what they have.
        for (int j = 0; j < table.size() && j < fileDims.size(); ++j)
            FixZoneDimensions(table.at(j).zoneId, j, fileDims.at(j), entry.path);
    }
}

// Queues the five components of a q file. Unlike a grid file, one whose block sizes differ is
// passed over without a message.
void CRunFileRegistrar::RegisterQ(const SRunFileEntry &entry, const SKelvoRunOutput &output,
                                  const QVector<SOutputZone> &table, const QString &prefix, double time)
{
    if (!BlocksMatch(ReadSolutionDimensions(entry.path), table))
        return;
    static const QStringList names{QStringLiteral("R"), QStringLiteral("RU"), QStringLiteral("RV"),
                                   QStringLiteral("RW"), QStringLiteral("RE")};
    for (int c = 0; c < names.size(); ++c)
        QueueComponent(VariableId(prefix + names.at(c), output.location, false, true), entry.path, c, time,
                          table, false);
}

// The entry is the name file; the values are in the file of the same base name ending in ".f".
// Line n of the names, counted from 0, describes component n, so the order of the lines must be
// kept.
void CRunFileRegistrar::RegisterFunction(const SRunFileEntry &entry, const SKelvoRunOutput &output,
                                         const QVector<SOutputZone> &table, const QString &prefix, double time)
{
    QFile nameFile(entry.path);
    if (nameFile.size() > kMaxNameFileBytes || !nameFile.open(QIODevice::ReadOnly))
        return;
    // With the length given: a stray NUL byte must not cut the list short.
    const QByteArray bytes = nameFile.readAll();
    QStringList lines = QString::fromUtf8(bytes.constData(), bytes.size()).split(QLatin1Char('\n'));
    // A closing newline leaves an empty last piece, which would count as one more component: "A"
    // and "B", each ended by a newline, have to give two names.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString functionPath = m_directory + QDir::separator() + entry.baseName + QStringLiteral(".f");
    if (!QFileInfo::exists(functionPath))
        return;
    if (!BlocksMatch(ReadSolutionDimensions(functionPath), table))
        return;
    for (int c = 0; c < lines.size(); ++c) {
        // Error codes are recognised by this text in whatever case, registered under one spelling,
        // kept off the listed variables and passed on as byte data.
        const bool errorCodes = lines.at(c).contains(QLatin1String("vorna.err"), Qt::CaseInsensitive);
        const QString name = prefix + (errorCodes ? QStringLiteral("VORNA.ERR") : lines.at(c));
        QueueComponent(VariableId(name, output.location, false, !errorCodes), functionPath, c, time, table,
                          errorCodes);
    }
}

void CRunFileRegistrar::RegisterOutput(const SKelvoRunOutput &output, const QVector<SOutputZone> &table,
                                       const QVector<SRunFileEntry> &entries, const QStringList &baseNames,
                                       const QString &prefix, qint64 minStep)
{
    const QString pattern = prefix + output.name;
    // Names that share the pattern lie side by side in the sorted listing. The search can return a
    // position whose name lacks the pattern, or one past the end, so both are tested before the
    // entry is used; the same test ends the run.
    for (int n = FindFirstWithPrefix(pattern, baseNames, 0, baseNames.size() - 1);
         n < entries.size() && entries.at(n).baseName.startsWith(pattern); ++n) {
        const SRunFileEntry &entry = entries.at(n);
        const KelvoRunFiles::SNameForm form = KelvoRunFiles::ReadNameForm(entry.baseName, pattern);
        if (!form.belongs)
            continue;
        // A step equal to minStep is still taken, and a file without a step is not held back by
        // the limit.
        if (form.step != -1 && form.step < minStep)
            continue;
        const bool separatedOrFree = !output.hasParameterList || !output.isCombined;
        // A name with more between the output name and the step, such as "wing-cp-100", is open to
        // name files alone, and not when the output has a parameter list and is combined.
        if (!form.exact && !(entry.kind == 0 && separatedOrFree))
            continue;
        // With a parameter list and separate files, the name has to hold one of the listed
        // parameters, so the plain "wing-100" is refused here.
        if (entry.kind == 0 && output.hasParameterList && !output.isCombined &&
            !KelvoRunFiles::IsSeparatedForm(entry.baseName, pattern, output.parameters, form.stepText))
            continue;
        const double time = form.step == -1 ? -1.0 : static_cast<double>(form.step);
        m_simulation.AddTimeStep(time, form.step);
        switch (entry.kind) {
        case 2:
        case 3:
            RegisterGrid(entry, output, table, prefix, time);
            break;
        case 1:
            RegisterQ(entry, output, table, prefix, time);
            break;
        case 0:
            RegisterFunction(entry, output, table, prefix, time);
            break;
        default:
            break;
        }
    }
}
} // namespace

int KelvoRunFiles::KindOfSuffix(const QString &suffix)
{
    return RunFileSuffixes().indexOf(suffix);
}

// Splits a base name into the pattern, an optional middle part and a trailing step number. For the
// pattern "wing", "wing-100" belongs, is exact and has step 100; "wing-cp-100" belongs with step
// 100 but is not exact; "wing" alone is exact with step -1.
KelvoRunFiles::SNameForm KelvoRunFiles::ReadNameForm(const QString &baseName, const QString &pattern)
{
    SNameForm form;
    if (!baseName.startsWith(pattern))
        return form;
    const int end = pattern.size();
    const int dash = baseName.indexOf(QLatin1Char('-'), end);
    // The pattern must end the name or be followed directly by a dash, so "wingtip-100" does not
    // belong to "wing".
    if (dash == -1 ? baseName.size() != end : dash != end)
        return form;
    form.belongs = true;
    int from = baseName.size();
    // Digits of the pattern itself are out of reach: "wing2" read with the pattern "wing2" has no
    // step.
    while (from > end) {
        const QChar c = baseName.at(from - 1);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        bool ok = false;
        baseName.midRef(from - 1).toLongLong(&ok);
        // A tail too long for the integer stops where it still reads.
        if (!ok)
            break;
        --from;
    }
    form.stepText = baseName.mid(from);
    form.step = form.stepText.isEmpty() ? -1 : form.stepText.toLongLong();
    // Exact means nothing stands between pattern and step: the digits start right behind the first
    // dash, or the name is the pattern itself.
    form.exact = form.stepText.isEmpty() ? baseName.size() == end : dash != -1 && from == dash + 1;
    return form;
}

bool KelvoRunFiles::IsSeparatedForm(const QString &baseName, const QString &pattern, const QStringList &parameters,
                                    const QString &stepText)
{
    for (const QString &parameter : parameters) {
        const QString head = QStringLiteral("%1-%2").arg(pattern, parameter);
        if (!baseName.startsWith(head))
            continue;
        // Lengths are compared so that a parameter which just begins another is not taken for it:
        // for "wing-cp-100" the head "wing-cp" needs 7 + 1 + 3 = 11 characters and fits, while
        // "wing-c" needs 10 and does not.
        if (stepText.isEmpty() ? baseName == head
                               : baseName.size() == head.size() + 1 + stepText.size() && baseName.endsWith(stepText))
            return true;
    }
    return false;
}

// Bisects names sorted in ascending order for the first one at or after the prefix. In "a",
// "wing", "wing-1", "x" the prefix "wing" tests position 1, moves the upper end there, and returns
// 1 after finding "a" too early. The result need not start with the prefix, so the caller has to
// check.
int FindFirstWithPrefix(const QString &prefix, const QStringList &names, int lower, int upper)
{
    // Names that start with the prefix sort at or after it.
    const auto atOrAfter = [&](int n) { return names.at(n).startsWith(prefix) || names.at(n) > prefix; };
    while (lower <= upper) {
        if (lower == upper)
            return atOrAfter(lower) ? lower : upper + 1;
        if (upper - lower == 1)
            return atOrAfter(lower) ? lower : upper;
        const int middle = lower + (upper - lower) / 2;
        if (atOrAfter(middle))
            upper = middle;
        else
            lower = middle + 1;
    }
    // Reached for a range that was empty from the start: 0 to -1, from an empty listing, gives 0.
    return upper + 1;
}

bool CKelvoSimulation::RegisterRunFiles(const QString &logPath, qint64 minStep)
{
    QVector<SKelvoRunOutput> outputs;
    for (const SOutputEntry &entry : ReadOutputEntries()) {
        SKelvoRunOutput output;
        output.name = entry.name;
        output.location = entry.location;
        output.zoneNames = entry.zoneNames;
        output.start = entry.start;
        output.end = entry.end;
        output.hasParameterList = entry.hasParameterList;
        output.parameters = entry.parameters;
        output.isCombined = entry.isCombined;
        outputs.append(output);
    }
    return RegisterRunFiles(logPath, minStep, outputs);
}

bool CKelvoSimulation::RegisterRunFiles(const QString &logPath, qint64 minStep,
                                        const QVector<SKelvoRunOutput> &outputs)
{
    const QString directory = logPath.isEmpty() ? GetString(QStringLiteral("Directory"), QString())
                                                : QFileInfo(logPath).path();
    const QVector<SRunFileEntry> entries = ListRunFiles(directory);
    QStringList baseNames;
    baseNames.reserve(entries.size());
    // Position n here must stay the position of the same file in entries, because the search runs
    // over the names and its result indexes the entries.
    for (const SRunFileEntry &entry : entries)
        baseNames.append(entry.baseName);

    const QList<CItem *> zones = GetItemsOfKind(0);
    QVector<QVector<SOutputZone>> tables;
    tables.reserve(outputs.size());
    for (const SKelvoRunOutput &output : outputs)
        tables.append(BuildZoneTable(output, zones));

    CRunFileRegistrar registrar(*this, directory);
    // An output is looked for twice, by its plain name and with the dump prefix, which then also
    // begins the variable names.
    const QStringList prefixes{QString(), QLatin1String(kKelvoDumpPrefix)};
    for (int n = 0; n < outputs.size(); ++n) {
        // An output none of whose zones were found has nothing to register, and the grid reader
        // needs a first row.
        if (tables.at(n).isEmpty())
            continue;
        for (const QString &prefix : prefixes)
            registrar.RegisterOutput(outputs.at(n), tables.at(n), entries, baseNames, prefix, minStep);
    }
    registrar.RegisterPending();

    CSimulationManager *simulations = CSimulationManager::Instance();
    const double firstTime = GetTimeAtStep(0.0);
    const qint64 simulationId = GetSimulationId();
    for (qint64 viewerId : simulations->GetViewersOfSimulation(simulationId)) {
        // Viewers that already have a time keep it; just those still at -1 move to the first one.
        if (simulations->GetSimulationTime(viewerId, simulationId, true) == -1.0)
            simulations->SetSimulationTime(viewerId, simulationId, firstTime);
    }
    // True even when no file was found.
    return true;
}
