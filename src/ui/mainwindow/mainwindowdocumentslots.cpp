#include "ui/mainwindow/mainwindow.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/simulation.h"
#include "core/simulationchange.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "ui/dock/dockwidget.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tabwidget.h"

#include <QAction>
#include <QCursor>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QtEndian>
#include <QToolButton>

namespace
{
// The id that stands for "no module" when nothing is active.
constexpr qint64 kNoModuleId = 9;
const QString kSimulationFilter = QStringLiteral("Simulation File (*.vorna)");
const QString kSimulationExtension = QStringLiteral(".vorna");

// What the head of a file tells: whether it could be read, and the module
// name it starts with (empty when the head is not one whole string).
struct SSimulationHead
{
    bool opened = false;
    // Why the file could not be read.
    QString error;
    QString moduleName;
};

SSimulationHead ReadSimulationHead(const QString &path)
{
    SSimulationHead head;
    const QFileInfo info(path);
    // Only a regular file is read: a pipe or device could block the window.
    if (!info.exists()) {
        head.error = CMainWindow::tr("there is no such file");
        return head;
    }
    if (info.isDir()) {
        head.error = CMainWindow::tr("it is a folder");
        return head;
    }
    if (!info.isFile()) {
        head.error = CMainWindow::tr("it is not a regular file");
        return head;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        head.error = file.errorString();
        return head;
    }
    head.opened = true;
    uchar bytes[sizeof(quint32)];
    if (file.peek(reinterpret_cast<char *>(bytes), sizeof bytes) != qint64(sizeof bytes))
        return head;
    const quint32 byteCount = qFromBigEndian<quint32>(bytes);
    // A null string has the count 0xFFFFFFFF; any other count beyond the file
    // is a damaged head and must not size an allocation.
    if (byteCount != 0xFFFFFFFFu && qint64(byteCount) > file.size() - qint64(sizeof bytes))
        return head;
    QDataStream stream(&file);
    QString read;
    stream >> read;
    if (stream.status() == QDataStream::Ok)
        head.moduleName = read;
    return head;
}

// A head that reads as a module's name rather than as the bytes of some
// other kind of file: short, and letters, digits and a few joiners only.
bool LooksLikeModuleName(const QString &name)
{
    if (name.isEmpty() || name.size() > 40)
        return false;
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char(' ') && c != QLatin1Char('_') && c != QLatin1Char('-') &&
            c != QLatin1Char('.'))
            return false;
    }
    return true;
}

// Grid and solution files are the usual mistake: say where they open.
QString NotASimulationFile()
{
    return CMainWindow::tr(
        "it is not a simulation file; open grid and solution files with File \u2192 Analyze \u2192 PLOT3D");
}

void RefuseToOpen(const QString &path, const QString &reason)
{
    Prompt::Critical(nullptr, CMainWindow::tr("Open Simulation"),
                     Prompt::AboutFile(CMainWindow::tr("Failed to open the selected file"), path, reason));
}
} // namespace

const QVector<int> &CMainWindow::GetModuleMenuOrder()
{
    static const QVector<int> order{1, 6, 0, 2, 3, 4, 5};
    return order;
}

void CMainWindow::ConnectDocumentSignals()
{
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationNameChanged, this,
            &CMainWindow::SlotSimulationNameChanged);
}

IModuleInterface *CMainWindow::SenderModule(const QToolButton *button,
                                            bool (IModuleInterface::*qualifies)() const) const
{
    if (!button)
        return nullptr;
    const int index = button->actions().indexOf(qobject_cast<QAction *>(sender()));
    if (index < 0)
        return nullptr;
    const CModuleRegistry &registry = GetModuleRegistry();
    int rank = 0;
    for (const int id : GetModuleMenuOrder()) {
        IModuleInterface *module = FindModuleById(registry, id);
        if (!module || !(module->*qualifies)())
            continue;
        if (rank++ == index)
            return module;
    }
    return nullptr;
}

void CMainWindow::SlotNewSimulation()
{
    IModuleInterface *module = SenderModule(m_newSimulationButton, &IModuleInterface::CanCreateSimulation);
    if (!module)
        return;
    const qint64 simulationId = module->NewSimulation();
    if (simulationId == -1)
        return;
    CSimulationManager::Instance()->SetActiveSimulation(GetActiveViewerId(), simulationId);
    SlotActiveSimulationChanged();
    m_form->menubar->update();
}

void CMainWindow::SlotAnalyzeSimulation()
{
    IModuleInterface *module = SenderModule(m_analyzeButton, &IModuleInterface::CanAnalyze);
    if (!module)
        return;
    // The module asks for the directory itself.
    const qint64 simulationId = module->OpenSolutionDirectory(QString(), -1);
    if (simulationId == -1)
        return;
    CSimulationManager::Instance()->SetActiveSimulation(GetActiveViewerId(), simulationId);
    SlotActiveSimulationChanged();
}

void CMainWindow::SlotOpenSimulation()
{
    SlotOpenSimulation(QString());
}

void CMainWindow::SlotOpenSimulation(const QString &path)
{
    QString chosen = path;
    if (chosen.isEmpty()) {
        SPromptFiles request;
        request.mode = PromptFile_Open;
        request.title = tr("Open Simulation");
        request.filter = QStringLiteral("Simulation File (*.vorna);; All Files (*)");
        chosen = FileQuestion::AskOne(nullptr, request);
        if (chosen.isEmpty())
            return;
    }

    // Every refusal names the file and why, so that a path given on the
    // command line or chosen by mistake is not passed over in silence.
    const SSimulationHead head = ReadSimulationHead(chosen);
    if (!head.opened) {
        RefuseToOpen(chosen, head.error);
        return;
    }
    if (head.moduleName.isEmpty()) {
        RefuseToOpen(chosen, NotASimulationFile());
        return;
    }

    const CModuleRegistry &registry = GetModuleRegistry();
    IModuleInterface *module = nullptr;
    for (int id = 0; id <= kLastModuleId && !module; ++id) {
        IModuleInterface *candidate = FindModuleById(registry, id);
        if (candidate && candidate->HandlesSimulationFiles() && candidate->GetName() == head.moduleName)
            module = candidate;
    }
    if (!module) {
        RefuseToOpen(chosen, LooksLikeModuleName(head.moduleName)
                                 ? tr("no module that opens %1 simulations is available").arg(head.moduleName)
                                 : NotASimulationFile());
        return;
    }

    // The module reads the rest of the file and reports its own errors.
    const qint64 simulationId = module->OpenSimulation(chosen, -1);
    if (simulationId == -1)
        return;
    CSimulationManager::Instance()->SetActiveSimulation(GetActiveViewerId(), simulationId);
    SlotActiveSimulationChanged();
    AddRecentFile(chosen);
    m_form->menubar->update();
}

void CMainWindow::SaveActiveSimulation(bool askPath)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(GetActiveViewerId());
    if (!simulation)
        return;
    IModuleInterface *module = FindModuleById(GetModuleRegistry(), simulation->GetModuleId());
    if (!module)
        return;

    QString path = askPath ? QString() : simulation->GetFilePath();
    if (path.isEmpty()) {
        SPromptFiles request;
        request.mode = PromptFile_Save;
        request.title = tr("Save Simulation");
        request.filter = kSimulationFilter;
        path = FileQuestion::AskOne(nullptr, request);
        if (path.isEmpty())
            return;
    }
    if (!path.endsWith(kSimulationExtension))
        path += kSimulationExtension;

    // The module reports its own errors.
    if (!module->SaveSimulation(path, simulation->GetSimulationId()))
        return;
    AddRecentFile(path);
}

void CMainWindow::SlotSaveSimulation()
{
    SaveActiveSimulation(false);
}

void CMainWindow::SlotSaveAsSimulation()
{
    SaveActiveSimulation(true);
}

void CMainWindow::SlotImport()
{
    if (m_menuImport)
        DialogRunner::Popup(*m_menuImport, QCursor::pos());
}

void CMainWindow::SlotExport()
{
    if (m_menuExport)
        DialogRunner::Popup(*m_menuExport, QCursor::pos());
}

void CMainWindow::ShowActiveModuleWidgets()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(GetActiveViewerId());
    const qint64 activeModuleId = simulation ? simulation->GetModuleId() : kNoModuleId;
    const CModuleRegistry &registry = GetModuleRegistry();
    for (int id = 0; id <= kLastModuleId; ++id) {
        IModuleInterface *module = FindModuleById(registry, id);
        if (!module)
            continue;
        if (id == activeModuleId)
            module->ShowUi(simulation->GetSimulationId());
        else
            module->HideUi();
    }

    bool allChecked = true;
    for (const QAction *mask : qAsConst(m_moduleMaskActions)) {
        if (mask->isVisible() && !mask->isChecked()) {
            allChecked = false;
            break;
        }
    }
    m_actions[Action_ToggleMasks]->setChecked(allChecked);
    UpdateItemPanelMasks();
}

void CMainWindow::SlotActiveSimulationChanged()
{
    ShowActiveModuleWidgets();
    UpdateControls();
    RebuildSimulationTabs();
    const qint64 viewerId = GetActiveViewerId();
    const ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    const qint64 simulationId = simulation ? simulation->GetSimulationId() : -1;
    // A dock may close itself and leave the list; the copy keeps the walk whole.
    const QVector<CDockWidget *> docks = m_registeredDocks;
    for (CDockWidget *dock : docks)
        dock->SetActiveSimulation(viewerId, simulationId);
    SyncMirrorToolbar();
}

void CMainWindow::UpdateUndoRedoActions()
{
    // A change can end before the actions exist or after they are gone.
    if (!m_form || !m_actions[Action_Undo] || !m_actions[Action_Redo])
        return;
    const ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(GetActiveViewerId());
    m_actions[Action_Undo]->setEnabled(simulation && simulation->GetUndoCount() > 0);
    m_actions[Action_Redo]->setEnabled(simulation && simulation->GetRedoCount() > 0);
}

void CMainWindow::StepActiveSimulation(bool undo)
{
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(GetActiveViewerId());
    if (!simulation || (undo ? simulation->GetUndoCount() : simulation->GetRedoCount()) == 0)
        return;
    if (undo)
        simulation->Undo();
    else
        simulation->Redo();
    simulation->RefreshItems();
    m_actions[Action_Undo]->setEnabled(simulation->GetUndoCount() > 0);
    m_actions[Action_Redo]->setEnabled(simulation->GetRedoCount() > 0);
    emit SignalRefreshDockWidgets();
}

void CMainWindow::SlotUndo()
{
    StepActiveSimulation(true);
}

void CMainWindow::SlotRedo()
{
    StepActiveSimulation(false);
}

void CMainWindow::DeleteOrDuplicateSelection(bool duplicate)
{
    const qint64 viewerId = GetActiveViewerId();
    ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    // The simulation decides what is selected and asks its own questions.
    if (duplicate)
        SimulationEdit::DuplicateSelection(simulation, viewerId);
    else
        SimulationEdit::DeleteSelection(simulation, viewerId);
}

void CMainWindow::SlotDelete()
{
    DeleteOrDuplicateSelection(false);
}

void CMainWindow::SlotDuplicate()
{
    DeleteOrDuplicateSelection(true);
}
