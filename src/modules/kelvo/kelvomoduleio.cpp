// The import and export commands and the solver-settings dock.

#include "modules/kelvo/kelvomodule.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "ui/dialogs/displayfileoffer.h"
#include "ui/dock/dockwidget.h"
#include "ui/mainwindow/waitcursor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace
{
const QString kExportedAbsoluteFile = QStringLiteral("Grid.AbsoluteFileName");
const QString kExportedRelativeFile = QStringLiteral("Grid.RelativeFileName");
const QString kExportedFileIndex = QStringLiteral("Grid.FileIndex");
const QString kExportedTransform = QStringLiteral("Grid.Transform");

QString IoText(const char *text)
{
    return QCoreApplication::translate("CKelvoModule", text);
}

// One file question of these commands: no start directory, so the program's
// first-question rule applies. Empty when cancelled, and at once in batch.
QString AskIoFile(const CDataPack *record, PromptFileMode_e mode, const char *title, const char *filter)
{
    SPromptFiles request;
    request.mode = mode;
    request.title = IoText(title);
    request.filter = IoText(filter);
    return FileQuestion::AskOne(record, request);
}

// Points every zone at its block of the exported grid file for the time of
// one write. Only the records change (the grids keep their placement), and
// each record is put back whole, so the simulation saves the same bytes as
// before.
class CExportedZoneKeys
{
public:
    CExportedZoneKeys(CKelvoSimulation &simulation, const QString &gridFileName) : m_simulation(simulation)
    {
        const QList<CItem *> zones = simulation.GetItemsOfKind(CKelvoItem::kZoneKind);
        m_kept.reserve(size_t(zones.size()));
        for (int position = 0; position < zones.size(); ++position) {
            CItem *zone = zones.at(position);
            m_kept.push_back({zone->GetItemId(), zone->GetSecondaryKey(), CDataPack(*zone)});
            zone->SetString(kExportedAbsoluteFile, QString(), QString());
            zone->SetString(kExportedRelativeFile, gridFileName, QString());
            zone->SetInt64(kExportedFileIndex, position, -1);
            zone->SetMatrix(kExportedTransform, DMatrix4x4(), DMatrix4x4());
        }
    }
    ~CExportedZoneKeys()
    {
        for (const SKeptZone &kept : m_kept) {
            if (CItem *zone = m_simulation.GetItem(kept.itemId, kept.secondaryKey))
                zone->CDataPack::operator=(kept.record);
        }
    }
    CExportedZoneKeys(const CExportedZoneKeys &) = delete;
    CExportedZoneKeys &operator=(const CExportedZoneKeys &) = delete;

private:
    struct SKeptZone
    {
        qint64 itemId;
        qint64 secondaryKey;
        CDataPack record;
    };
    CKelvoSimulation &m_simulation;
    std::vector<SKeptZone> m_kept;
};

// The merge settings of a log import: set for its duration, reset on every
// road out before anything is restored.
void BeginLogMerge(CKelvoSimulation &simulation)
{
    simulation.SetMergeLoad(true);
    // Items above the last one count as the import's.
    simulation.SetImportBaseId(simulation.GetNextItemId() - 1);
}

void EndLogMerge(CKelvoSimulation &simulation)
{
    simulation.SetImportBaseId(0);
    simulation.SetMergeLoad(false);
}
} // namespace

void CKelvoModule::SlotSolver()
{
    CDockWidget *dock = GetSolverDock();
    if (!dock)
        return;
    const CKelvoSimulation *simulation = ActiveKelvoSimulation();
    // Told first: the dock is shown also without a simulation.
    dock->SetActiveSimulation(GetActiveViewerId(), simulation ? simulation->GetSimulationId() : -1);
    dock->show();
    dock->raise();
}

void CKelvoModule::SlotImportPlot3D()
{
    CKelvoSimulation *simulation = ActiveKelvoSimulation();
    if (!simulation)
        return;
    // A cancelled choice changes nothing, and so leaves no undo entry.
    simulation->BeginChange();
    simulation->ImportGridFiles();
    simulation->EndChange(false);
}

void CKelvoModule::SlotImportSimulation()
{
    CKelvoSimulation *simulation = ActiveKelvoSimulation();
    if (!simulation || simulation->GetMode() != CKelvoSimulation::kSetUpMode)
        return;
    const QString path = AskIoFile(simulation, PromptFile_Open, "Import Simulation Items",
                                   "Simulation File (*.vorna);; All Files (*)");
    if (path.isEmpty())
        return;
    ImportSimulationItems(simulation->GetSimulationId(), path, true, DMatrix4x4());
}

void CKelvoModule::SlotImportGlobalLog()
{
    CKelvoSimulation *simulation = ActiveKelvoSimulation();
    if (!simulation || simulation->GetMode() != CKelvoSimulation::kSetUpMode)
        return;
    const QString path =
        AskIoFile(simulation, PromptFile_Open, "Import Global Log", "Global Log File (*.log);; All Files (*)");
    if (path.isEmpty())
        return;
    {
        // Only a regular file: a pipe or device could block the readers.
        QFile test(path);
        if (!QFileInfo(path).isFile() || !test.open(QIODevice::ReadOnly)) {
            Prompt::Critical(simulation, IoText("Import Global Log"), IoText("Failed to open the selected file"));
            return;
        }
    }

    const qint64 simulationId = simulation->GetSimulationId();
    const QByteArray snapshot = simulation->CreateSnapshot();
    simulation->BeginChange();
    BeginLogMerge(*simulation);
    CWaitCursor waitCursor;
    // The event loop ran: the simulation may have been closed meanwhile.
    if (FindKelvoSimulation(simulationId) != simulation)
        return;
    const bool loaded = simulation->LoadDataFiles(path);
    if (FindKelvoSimulation(simulationId) != simulation)
        return;
    EndLogMerge(*simulation);
    if (loaded) {
        simulation->EndChange(false);
    } else {
        // The readers keep what they read up to their failure.
        simulation->EndChange(true);
        simulation->RestoreSnapshot(snapshot);
    }
    simulation->RefreshItems();
}

void CKelvoModule::SlotExportPlot3D()
{
    if (CKelvoSimulation *simulation = ActiveKelvoSimulation())
        simulation->ExportZoneGrids(GetActiveViewerId(), QString(), true);
}

void CKelvoModule::SlotExportInputFile()
{
    // Asked even without a simulation.
    CKelvoSimulation *active = ActiveKelvoSimulation();
    const QString path = AskIoFile(active, PromptFile_Save, "Save Input File", "All Files (*)");
    if (path.isEmpty())
        return;
    // The question let the event loop run.
    if (CKelvoSimulation *simulation = ActiveKelvoSimulation())
        simulation->ExportInputFile(path, 0, {}, false, true);
}

void CKelvoModule::SlotExportSimulation()
{
    CKelvoSimulation *simulation = ActiveKelvoSimulation();
    // A run-directory simulation has no simulation file to write.
    if (!simulation || simulation->GetMode() != CKelvoSimulation::kSetUpMode)
        return;
    const QString base = AskIoFile(simulation, PromptFile_Save, "Export Kelvo Simulation", "All Files (*)");
    if (base.isEmpty() || ActiveKelvoSimulation() != simulation)
        return;
    // Both suffixes go onto the base, whatever it ends with.
    const QString gridPath = base + QStringLiteral(".x");
    if (!simulation->ExportZoneGrids(GetActiveViewerId(), gridPath, false))
        return;
    const CExportedZoneKeys exported(*simulation, QFileInfo(gridPath).fileName());
    SaveSimulationCopy(base + QStringLiteral(".vorna"), simulation->GetSimulationId());
}

void CKelvoModule::SlotImportAnalyzeDisp()
{
    CKelvoSimulation *simulation = ActiveKelvoSimulation();
    if (!simulation)
        return;
    const qint64 simulationId = simulation->GetSimulationId();
    if (DisplayFileOffer::ImportAnalyzeDisplay(*simulation, GetActiveViewerId()))
        CreateTransientDataMenu(simulationId);
}
