#include "modules/kelvo/echo/kelvoimport.h"

#include "core/documenthost.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "grid/gridio/gridio.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/kelvologitem.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/dumpprefix.h"
#include "ui/dialogs/gridchoosers.h"
#include "ui/dialogs/issuesdialog.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>

namespace
{
constexpr qint64 kBCSelectableType = 16;
// Selectables of run results (the error cells) keep the look they were given.
constexpr qint64 kRunResultTypes = 16384 | 32768 | 65536;

std::array<KelvoImportReader, static_cast<size_t>(EKelvoImportStep::Count)> &InstalledReaders()
{
    static std::array<KelvoImportReader, static_cast<size_t>(EKelvoImportStep::Count)> readers;
    return readers;
}

bool RunSteps(const std::initializer_list<EKelvoImportStep> &steps, CKelvoSimulation &simulation,
              const SKelvoImportContext &context)
{
    for (EKelvoImportStep step : steps) {
        if (!KelvoImportReaders::Run(step, simulation, context))
            return false;
    }
    return true;
}

// Whether taken still holds the state of every viewer showing the
// simulation, in the order a snapshot would list them. A simulation whose
// snapshots hold its data takes a snapshot of its own.
bool ServesAsSnapshot(const CKelvoSimulation &simulation, const SKelvoViewStates &taken)
{
    if (simulation.IsDataInSnapshot() || taken.viewers.size() != taken.states.size())
        return false;
    IDocumentHost *host = DocumentHost::Get();
    const QList<qint64> showing = host ? host->GetViewersOfSimulation(simulation.GetSimulationId()) : QList<qint64>();
    return taken.viewers == showing.toVector();
}

// Keeps what the simulation held before an import and puts it back unless
// the import is committed.
class CImportRollback
{
public:
    // A run directory's snapshots hold no data, so the items and the solver
    // record are kept aside. The viewers' states a caller took just before
    // are kept as they are rather than copied into a snapshot: a large run's
    // display state is held through the whole import.
    CImportRollback(CKelvoSimulation &simulation, const QStringList &echoLines, const SKelvoViewStates *taken)
        : m_simulation(simulation),
          m_data(simulation.IsDataInSnapshot() ? QByteArray() : simulation.SaveItemsAndSolver()),
          m_views(taken && ServesAsSnapshot(simulation, *taken) ? *taken : SKelvoViewStates()),
          m_snapshot(m_views.viewers.isEmpty() ? simulation.CreateSnapshot() : QByteArray()),
          m_echoLines(echoLines), m_keptDisplay(simulation.KeptDisplayBytes())
    {
    }
    ~CImportRollback()
    {
        if (m_committed)
            return;
        if (!m_data.isEmpty())
            m_simulation.RestoreItemsAndSolver(m_data);
        if (m_views.viewers.isEmpty())
            m_simulation.RestoreSnapshot(m_snapshot);
        else
            m_simulation.RestoreDisplayStates(m_views.viewers, m_views.states);
        m_simulation.SetEchoLines(m_echoLines);
        // The items come back: so do the looks their removal forgot.
        m_simulation.SetSavedDisplayBytes(m_keptDisplay);
    }
    CImportRollback(const CImportRollback &) = delete;
    CImportRollback &operator=(const CImportRollback &) = delete;
    void Commit() { m_committed = true; }

private:
    CKelvoSimulation &m_simulation;
    const QByteArray m_data;
    const SKelvoViewStates m_views;
    const QByteArray m_snapshot;
    const QStringList m_echoLines;
    const QByteArray m_keptDisplay;
    bool m_committed = false;
};

bool IsWallCondition(const CKelvoSimulation &simulation, const ISelectable &selectable)
{
    const auto *condition = dynamic_cast<const IKelvoBCSelectable *>(&selectable);
    const auto *zone = dynamic_cast<const CZone *>(simulation.GetItem(selectable.GetItemId(), -1));
    if (!condition || !zone)
        return false;
    return zone->GetInt64(QStringLiteral("BC.%1.BCType").arg(condition->GetBCId()), 0) == 0;
}

// Walls shown, everything else hidden, run results as they were.
void PresentImportedSelectables(CKelvoSimulation &simulation, qint64 viewerId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    const QList<ISelectable *> selectables = host->GetSelectables(viewerId, simulation.GetSimulationId(), -1, true);
    for (ISelectable *selectable : selectables) {
        const qint64 type = selectable->GetMask();
        if (type & kRunResultTypes)
            continue;
        selectable->SetDisplayType(2, false);
        selectable->SetShowHoles(false, false);
        if ((type & kBCSelectableType) && IsWallCondition(simulation, *selectable)) {
            selectable->SetVisible(true, false);
            simulation.SetDefaultDisplayType(selectable);
        } else {
            selectable->SetVisible(false, false);
        }
    }
}
} // namespace

KelvoImportReader KelvoImportReaders::Install(EKelvoImportStep step, KelvoImportReader reader)
{
    KelvoImportReader &slot = InstalledReaders().at(static_cast<size_t>(step));
    std::swap(slot, reader);
    return reader;
}

bool KelvoImportReaders::Run(EKelvoImportStep step, CKelvoSimulation &simulation, const SKelvoImportContext &context)
{
    const KelvoImportReader &reader = InstalledReaders().at(static_cast<size_t>(step));
    if (reader)
        return reader(simulation, context);
    switch (step) {
    case EKelvoImportStep::ZonesAndBoundaryConditions:
        return simulation.ReadZonesAndBoundaryConditions(context.chosenFile, context.directory);
    case EKelvoImportStep::ChimeraBodies:
        return simulation.ReadChimeraBodies();
    case EKelvoImportStep::Formations:
        return simulation.ReadFormations();
    case EKelvoImportStep::Envelopes:
        return simulation.ReadEnvelopes();
    case EKelvoImportStep::Legends:
        simulation.ReadLegends();
        return true;
    case EKelvoImportStep::SolverSettings:
        return simulation.ReadExecutionSection();
    case EKelvoImportStep::ForceDirections:
        return simulation.ReadForceDirections();
    case EKelvoImportStep::RunFiles:
        return simulation.RegisterRunFiles(context.echoPath, 0);
    case EKelvoImportStep::ForceFiles:
        return simulation.LoadForceFiles(context.echoPath);
    case EKelvoImportStep::ErrorFile:
        simulation.ReadErrorFile();
        return true;
    case EKelvoImportStep::Overlaps:
        return simulation.ReadOverlaps();
    case EKelvoImportStep::Phantoms:
        return simulation.ReadPhantoms();
    case EKelvoImportStep::Vertices:
        return simulation.ReadVertices();
    case EKelvoImportStep::LogTransforms:
        // A chosen echo only records the flags; its zones' ranges follow
        // them once every reader is done.
        return simulation.ReadItemTransforms(!context.chosenFile);
    case EKelvoImportStep::LogFiles:
        // A log the run has not written yet is no failure of the import.
        for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kLogKind)) {
            if (auto *log = dynamic_cast<CLogItem *>(item))
                log->LoadFile();
        }
        return true;
    default:
        return true;
    }
}

bool CKelvoSimulation::ImportRunDirectory(bool withDumpVariables)
{
    return ImportRunDirectory(withDumpVariables, nullptr);
}

bool CKelvoSimulation::ImportRunDirectory(bool withDumpVariables, const SKelvoViewStates *taken)
{
    SKelvoImportContext context;
    context.directory = GetString(QStringLiteral("Directory"), QString());
    context.echoPath = QStringLiteral("%1/global.log").arg(context.directory);
    if (!QFileInfo(context.echoPath).isFile()) {
        Prompt::Critical(this, QCoreApplication::translate("CKelvoSimulation", "Analyze Error"),
                         QStringLiteral("Failed to analyze simulation. File %1 not found").arg(context.echoPath));
        return false;
    }
    // The echo is read before anything goes, so a missing or damaged one on
    // a reload leaves the simulation as it was.
    const QStringList previousEcho = m_echoLines;
    if (!ReadGlobalLog(context.echoPath)) {
        SetEchoLines(previousEcho);
        return false;
    }
    CImportRollback rollback(*this, previousEcho, taken);
    RemoveItemsOfKind(-1);
    ClearImportTables();

    if (!RunSteps({EKelvoImportStep::ZonesAndBoundaryConditions, EKelvoImportStep::ChimeraBodies,
                   EKelvoImportStep::Formations, EKelvoImportStep::Envelopes, EKelvoImportStep::Overlaps,
                   EKelvoImportStep::Vertices, EKelvoImportStep::Phantoms, EKelvoImportStep::LogTransforms},
                  *this, context))
        return false;
    KelvoImportReaders::Run(EKelvoImportStep::Legends, *this, context);
    if (!RunSteps({EKelvoImportStep::SolverSettings, EKelvoImportStep::ForceDirections, EKelvoImportStep::RunFiles},
                  *this, context))
        return false;

    if (withDumpVariables) {
        CreateConservativeDerivedVariables(QString());
        CreateConservativeDerivedVariables(QLatin1String(kKelvoDumpPrefix));
    }
    BuildSelectables(-1, -1);
    if (!KelvoImportReaders::Run(EKelvoImportStep::ForceFiles, *this, context))
        return false;
    KelvoImportReaders::Run(EKelvoImportStep::ErrorFile, *this, context);
    KelvoImportReaders::Run(EKelvoImportStep::LogFiles, *this, context);
    rollback.Commit();

    if (IDocumentHost *host = DocumentHost::Get()) {
        for (qint64 viewerId : host->GetViewersOfSimulation(GetSimulationId()))
            PresentImportedSelectables(*this, viewerId);
    }
    return true;
}

void CKelvoSimulation::OfferDisplayFiles()
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    bool loaded = false;
    for (qint64 viewerId : host->GetViewersOfSimulation(GetSimulationId()))
        loaded = ChooseDisplayFile(viewerId) || loaded;
    if (loaded)
        RefreshItems();
}

bool CKelvoSimulation::LoadDataFiles(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    SKelvoImportContext context;
    context.directory = file.absolutePath();
    context.echoPath = file.absoluteFilePath();
    context.chosenFile = true;
    if (!ReadGlobalLog(context.echoPath))
        return false;
    ClearImportTables();
    if (!RunSteps({EKelvoImportStep::ZonesAndBoundaryConditions, EKelvoImportStep::ChimeraBodies,
                   EKelvoImportStep::Formations, EKelvoImportStep::Envelopes, EKelvoImportStep::Overlaps,
                   EKelvoImportStep::Vertices, EKelvoImportStep::Phantoms, EKelvoImportStep::LogTransforms,
                   EKelvoImportStep::SolverSettings, EKelvoImportStep::ForceDirections},
                  *this, context))
        return false;

    // Lifts the wait cursor while it asks; a rejected dialog or a run that
    // cannot ask leaves the issues recorded on the items.
    ResolveGridIssues(GetSimulationId(), false);

    for (CItem *item : GetItemsOfKind(-1))
        item->ClampIndexRanges();
    GetSolver().ClampOutputRanges(-1);
    // Only the zones this import made read their ranges in the converted
    // grid; the simulation's own are converted already. A new zone learns
    // its grid's handedness here too, placed or not: the next input file
    // converts a left-handed grid again.
    for (CItem *item : GetItemsOfKind(CKelvoItem::kZoneKind)) {
        auto *zone = dynamic_cast<CZone *>(item);
        if (!zone || item->GetItemId() <= GetImportBaseId())
            continue;
        zone->UpdateRightHandedness();
        zone->ApplyGridConvert();
    }
    BuildSelectables(-1, -1);
    return true;
}

qint64 CKelvoSimulation::AddZoneFromGrid(const QString &path, qint64 fileIndex, const IVector3D &dims)
{
    const qint64 id = CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(GetItem(id, -1));
    if (id < 0 || !zone)
        return -1;
    zone->SetGridAbsoluteFileName(path);
    zone->SetGridFileIndex(fileIndex);
    zone->SetDimensions(dims);
    zone->SetDescription(QStringLiteral("(%1 x %2 x %3)").arg(dims.x).arg(dims.y).arg(dims.z));
    CGridManager::Instance()->AddStructuredGridFile(GetSimulationId(), id, zone->GetSecondaryKey(), path, fileIndex,
                                                    -1.0, dims, IVector3D(1, 1, 1));
    return id;
}

bool CKelvoSimulation::ImportGridFiles()
{
    SPromptFiles request;
    request.mode = PromptFile_OpenMany;
    request.title = QStringLiteral("Select grid file(s)");
    request.filter = QCoreApplication::translate("CKelvoSimulation", "Grid Files (*.xyz *.x);; All Files (*)");
    const QStringList files = Prompt::Files(this, request);
    if (files.isEmpty())
        return false;

    QVector<QVector<SBlockSize>> dimensions;
    QVector<QVector<qint64>> chosen;
    for (const QString &file : files) {
        dimensions.append(ReadGridDimensions(file));
        QVector<qint64> blocks;
        if (files.size() == 1) {
            blocks = SelectGridsToImport(file);
        } else {
            for (qint64 block = 0; block < dimensions.last().size(); ++block)
                blocks.append(block);
        }
        if (blocks.isEmpty())
            return false;
        chosen.append(blocks);
    }

    QVector<qint64> zoneIds;
    for (int file = 0; file < files.size(); ++file) {
        for (qint64 block : chosen.at(file)) {
            const SBlockSize size = dimensions.at(file).value(static_cast<int>(block));
            const qint64 id = AddZoneFromGrid(files.at(file), block, IVector3D(size.i, size.j, size.k));
            if (id >= 0)
                zoneIds.append(id);
        }
    }
    // A new zone on the grid of a linked group takes the group's settings.
    for (qint64 id : zoneIds) {
        CItem *zone = GetItem(id, -1);
        if (!zone)
            continue;
        const QList<CItem *> linked =
            FindItemsWithShapeSignature(CKelvoItem::kZoneKind, zone->GetShapeSignature(), true);
        if (!linked.isEmpty() && linked.first() != zone)
            zone->LoadExtraData(linked.first());
    }
    for (qint64 id : zoneIds) {
        if (auto *zone = dynamic_cast<CZone *>(GetItem(id, -1))) {
            zone->UpdateRightHandedness();
            zone->CreateSelectables(-1);
        }
    }
    return !zoneIds.isEmpty();
}
