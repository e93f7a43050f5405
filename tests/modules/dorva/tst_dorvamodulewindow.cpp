// The Dorva module in the program's main window: the simulation file takes
// the active 3-D pane's camera and gives it back on opening, and a load whose
// blocks all find their grid files asks nothing; the boundary-condition
// docks of two modules registered in the window, reached through the
// selectable manager's double-click.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"

#include "core/item.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/dorva/dorvabcdatadock.h"
#include "modules/dorva/dorvamodule.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredbcselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/selectable.h"
#include "ui/dialogs/issuesdialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "view/viewstate.h"

#include <QDataStream>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// A 3-D pane without a view that hands out the camera it holds and notes
// the cameras it is given.
class CRecordingPane : public QWidget, public IViewer, public IOglPane
{
    Q_OBJECT

public:
    // The widget starts without a parent; the ids and the active flag are kept exactly as given,
    // because ActivePane() finds the pane through the window's ids.
    CRecordingPane(qint64 viewerId, qint64 paneId, qint64 number, bool active)
        : m_viewerId(viewerId), m_paneId(paneId), m_number(number), m_active(active)
    {
    }

    int GetViewerType() const override { return 0; }
    QWidget *Widget() override { return this; }
    qint64 GetPaneId() const override { return m_paneId; }
    void SetPaneId(qint64 paneId) override { m_paneId = paneId; }
    qint64 GetViewerId() const override { return m_viewerId; }
    void SetViewerId(qint64 viewerId) override { m_viewerId = viewerId; }
    qint64 GetViewNumber() const override { return m_number; }
    void SetViewNumber(qint64 number) override { m_number = number; }
    bool IsExpanded() const override { return false; }
    bool IsLinked() const override { return false; }
    bool IsActive() const override { return m_active; }
    void SetActive(bool active, bool) override { m_active = active; }
    SViewState GetViewState() const override { return camera; }
    // Only records the call and leaves the camera member alone, so GetViewState() goes on
    // returning what the test put there. Both lists grow together: entry i of one belongs to entry
    // i of the other.
    void SetViewState(const SViewState &state, qint64 fitMode) override
    {
        applied.append(state);
        fitModes.append(fitMode);
    }
    bool HasView() const override { return false; }
    void Redraw(bool) override {}
    void FitAll() override {}
    void FitItem(qint64, qint64) override {}
    OglMouseMode_e GetMouseMode() const override { return OglMouseMode_Normal; }
    void SetViewUpdatesEnabled(bool) override {}
    void SetDemotionMode(int) override {}
    QJsonObject SaveViewToJson() const override { return QJsonObject(); }
    QWidget *ViewWidget() override { return nullptr; }
    bool GetViewProjection(SPaneProjection &) const override { return false; }
    QImage RenderImage(double, int, bool, bool, bool) override { return QImage(); }
    QByteArray SaveState() override { return QByteArray(); }
    bool LoadState(const QByteArray &) override { return true; }
    void ToggleExpanded() override {}

    // Public on purpose: a test writes the camera to be read from the pane, and reads the other
    // two to see what the pane was given.
    SViewState camera;
    QList<SViewState> applied;
    QList<qint64> fitModes;

signals:
    void SignalActivated(qint64 paneId);
    void SignalSplit(qint64 paneId, Qt::Orientation orientation, ViewSplit_e kind, qlonglong index = 0);
    void SignalClose(qint64 paneId);
    void SignalExpand(qint64 paneId, bool expanded);
    void SignalCameraChangeOut(qint64 paneId, CameraOperator_e op, SCameraOperator record);
    void SignalModeIn(OglMouseMode_e mode);
    void SignalModeOut(OglMouseMode_e mode);
    void SignalPopupMenu();
    void SignalPointSelected(DVector3D point, IVector3D ijk);

private:
    qint64 m_viewerId;
    qint64 m_paneId;
    qint64 m_number;
    bool m_active;
};

// A camera with every field below set to something other than zero or identity, so that a field
// lost on the way through a file shows up in a comparison. The shapes agree: the projection spans
// 4 by 3, as does the size, and 800 by 600 has the same ratio.
SViewState TiltedCamera()
{
    SViewState state;
    state.view.rotate(30.0, 0.0, 1.0, 0.0);
    state.projection.ortho(-2.0, 2.0, -1.5, 1.5, 0.1, 50.0);
    state.centre = QPointF(0.5, -0.25);
    state.size = QSizeF(4.0, 3.0);
    state.rect = QRect(0, 0, 800, 600);
    return state;
}

// The state as its own stream operator writes it. Callers stream the resulting byte array once
// more, which puts its length in front of the bytes.
QByteArray StateBytes(const SViewState &state)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << state;
    return bytes;
}

// Gives an empty array when the file cannot be opened, so a comparison with a non-empty tail then
// fails instead of passing unnoticed.
QByteArray DorvaModuleWindowReadFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestDorvaModuleWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void saveTakesActivePaneCamera();
    void openGivesCameraToActivePaneOnly_data();
    void openGivesCameraToActivePaneOnly();
    void loadWithGridsPresentAsksNothing();
    void bcDocksOfTwoModules();

private:
    // Looks the pane up afresh on each call and returns null if the window's active pane is not a
    // recording one.
    CRecordingPane *ActivePane() const;

    // The settings directory, host and prompt service serve the whole run; the pointers below are
    // made anew for each test by init() and dropped by cleanup().
    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CDorvaModule> m_module;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    // Declared after the runner it points to, so that it is also destroyed first if cleanup() did
    // not reset it.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestDorvaModuleWindow::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // Both formats are redirected, so that settings written by the window land in the temporary
    // directory and not in the user's own. This has to happen before the first window is made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompt);
}

void TestDorvaModuleWindow::cleanupTestCase()
{
    // The installed service is a member of this object and must not stay reachable after the
    // object is gone.
    Prompt::Install(nullptr);
}

void TestDorvaModuleWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SMainWindowServices services;
    // Every pane the window asks for is a recording one, which is what lets the cast in
    // ActivePane() succeed.
    services.makePane = [](qint64 viewerId, qint64 paneId, qint64 number, bool active) -> IOglPane * {
        return new CRecordingPane(viewerId, paneId, number, active);
    };
    // The panes have no view to draw in, so the shader steps are replaced by functions that do
    // nothing.
    services.createShaderPrograms = [] {};
    services.applyShaderPreferences = [] {};
    m_window = std::make_unique<CMainWindow>(nullptr, services);
    // The tests use ActivePane() without checking it for null, so a window without a usable pane
    // has to stop here.
    QVERIFY(ActivePane());
    m_module = std::make_unique<CDorvaModule>();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
}

// Takes things down in the reverse order of init(): the scope before the runner it holds, and the
// module before the window.
void TestDorvaModuleWindow::cleanup()
{
    // An empty factory replaces the one set by loadWithGridsPresentAsksNothing(), whose lambda
    // refers to a local counter. It is done here, not at the end of that test, because a failing
    // QVERIFY returns early.
    DialogFactories::Register(QLatin1String(kIssuesDialogName), DialogFactory());
    m_runnerScope.reset();
    m_runner.reset();
    // The manager is a single instance that outlives each test, so its viewers would otherwise be
    // carried over into the next window.
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_module.reset();
    m_window.reset();
    // Objects released with deleteLater() normally wait for the event loop. A null receiver
    // delivers the pending deletions of all objects now, before the temporary directory goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dir.reset();
    // The prompt service is shared by all tests, and an empty transcript is one of the things
    // checked.
    m_prompt.ClearTranscript();
}

CRecordingPane *TestDorvaModuleWindow::ActivePane() const
{
    return dynamic_cast<CRecordingPane *>(m_window->GetOglViewer(m_window->GetActivePaneId()));
}

void TestDorvaModuleWindow::saveTakesActivePaneCamera()
{
    ActivePane()->camera = TiltedCamera();
    const qint64 id = m_module->NewSimulation();
    // A camera kept from an earlier open loses to the active pane's.
    CSimulationManager::Instance()->GetSimulation(id)->SetViewStateBytes(QByteArray("kept"));
    const QString path = m_dir->filePath(QStringLiteral("pane.vorna"));
    QVERIFY(m_module->SaveSimulation(path, id));

    // The expected end of the file: the camera as a byte array with its length in front, then
    // three doubles of 8 bytes each. Comparing only the end keeps the test independent of whatever
    // is written before it.
    QByteArray tail;
    {
        QDataStream out(&tail, QIODevice::WriteOnly);
        // A pane without a view has no rotation point of its own: zero.
        out << StateBytes(TiltedCamera()) << 0.0 << 0.0 << 0.0;
    }
    QVERIFY(DorvaModuleWindowReadFileBytes(path).endsWith(tail));
}

void TestDorvaModuleWindow::openGivesCameraToActivePaneOnly_data()
{
    QTest::addColumn<bool>("explicitViewer");
    QTest::newRow("active viewer") << false;
    QTest::newRow("explicit viewer") << true;
}

void TestDorvaModuleWindow::openGivesCameraToActivePaneOnly()
{
    QFETCH(bool, explicitViewer);
    ActivePane()->camera = TiltedCamera();
    const qint64 saved = m_module->NewSimulation();
    const QString path = m_dir->filePath(QStringLiteral("camera.vorna"));
    QVERIFY(m_module->SaveSimulation(path, saved));
    // Clears the pane's camera after saving, so the tilted one can afterwards come only from the
    // file.
    ActivePane()->camera = SViewState();
    const qint64 viewer = m_window->GetActiveViewerId();

    // Both rows end up at the same viewer; what differs is whether the module is left to choose it
    // (-1) or is told its id.
    const qint64 id = m_module->OpenSimulation(path, explicitViewer ? viewer : -1);

    QVERIFY(id >= 0);
    // The saved simulation is still open, so opening its file must make a second one instead of
    // handing back the first.
    QVERIFY(id != saved);
    if (explicitViewer) {
        QVERIFY(ActivePane()->applied.isEmpty());
    } else {
        QCOMPARE(ActivePane()->applied.size(), 1);
        QVERIFY(ActivePane()->applied.first() == TiltedCamera());
        // One call with fit mode -1; the list comparison also rules out a second call.
        QCOMPARE(ActivePane()->fitModes, QList<qint64>{-1});
    }
    // Either way the camera is kept for the next save.
    QByteArray kept;
    {
        // The same layout as the tail that saveTakesActivePaneCamera() expects at the end of the
        // file.
        QDataStream out(&kept, QIODevice::WriteOnly);
        out << StateBytes(TiltedCamera()) << 0.0 << 0.0 << 0.0;
    }
    QCOMPARE(CSimulationManager::Instance()->GetSimulation(id)->GetViewStateBytes(), kept);
    QVERIFY(m_prompt.Transcript().isEmpty());
}

void TestDorvaModuleWindow::loadWithGridsPresentAsksNothing()
{
    const QString grid = m_dir->filePath(QStringLiteral("box.cgns"));
    QVERIFY(UnsFixture::WriteCgns(grid, {UnsFixture::BoxZone()}));
    // Serves only to produce the bytes to load; it lives on the stack and is never added to the
    // manager.
    CTestDorvaSimulation source;
    const qint64 blockId = source.CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
    auto *block = dynamic_cast<CUnsBlock *>(source.GetItem(blockId, -1));
    QVERIFY(block);
    // The grid file already exists under this name, so the block read back from the bytes can find
    // it.
    block->SetGridAbsoluteFileName(grid);
    const QByteArray bytes = source.Save();
    int made = 0;
    // Still returns a real dialog, so a load that does ask runs on and is caught by the count
    // below.
    DialogFactories::Register(QLatin1String(kIssuesDialogName), [&made](QWidget *parent) {
        ++made;
        return std::make_unique<CIssuesDialog>(parent);
    });

    auto *simulation = new CTestDorvaSimulation;
    // Added to the manager and a viewer first, so that the load runs on a simulation that is
    // already shown.
    CSimulationManager::Instance()->AddSimulation(simulation, m_window->GetActiveViewerId());
    QVERIFY(simulation->Load(bytes, 1.0));

    // Two separate checks: no issues dialog was even constructed, and no dialog at all went
    // through the runner.
    QCOMPARE(made, 0);
    QVERIFY(m_runner->Transcript().isEmpty());
    const auto blocks = simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind);
    QCOMPARE(blocks.size(), 1);
    QVERIFY(blocks.first()->GetGridIssue() != 0);
    QVERIFY(blocks.first()->GetGridIssue() != 1);
}

void TestDorvaModuleWindow::bcDocksOfTwoModules()
{
    // Shown: the window's refresh reaches visible docks only.
    m_window->show();
    m_module->Initialize();
    CDorvaBCDataDock *first = nullptr;
    // Registers all docks of the module and remembers the boundary-condition one among them. The
    // second instance must come after this loop, since the outcome below depends on which was
    // registered last.
    for (QDockWidget *dock : m_module->GetDocks()) {
        if (auto *bcDock = qobject_cast<CDorvaBCDataDock *>(dock))
            first = bcDock;
        m_window->RegisterDockWidget(qobject_cast<CDockWidget *>(dock));
    }
    QVERIFY(first);
    // The unstructured CGNS module's instance, registered after the Dorva
    // module's; the window takes it.
    auto *second = new CDorvaBCDataDock;
    m_window->RegisterDockWidget(second);
    // A clear button's fade outlives a window closed in the middle of it,
    // and the hidden dock's fades cannot be waited for.
    for (QLineEdit *edit : m_window->findChildren<QLineEdit *>())
        edit->setClearButtonEnabled(false);

    const qint64 id = m_module->NewSimulation();
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(id);
    QVERIFY(simulation);
    const qint64 viewer = m_window->GetActiveViewerId();
    auto *block = dynamic_cast<CUnsBlock *>(
        simulation->GetItem(simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0), -1));
    QVERIFY(block);
    const qint64 wallId = block->AddBC(QStringLiteral("wall"), 0, false);
    // The key carries the id of the condition: an id of 3 would give BC.3.Parameter.Pressure. The
    // value 101325 is the one the dock has to show later.
    block->SetDouble(QStringLiteral("BC.%1.Parameter.Pressure").arg(wallId), 101325.0, 999999.0);
    block->CreateSelectables(-1);
    // value(0) gives null for an empty list and the cast passes null on, so the check below covers
    // both a missing selectable and one of another type.
    auto *wall = dynamic_cast<CSelectable *>(block->GetBCSelectables(viewer, wallId).value(0));
    QVERIFY(wall);
    // Taken after the setup, so that only the edit made in the dock is counted.
    const int undoBefore = simulation->GetUndoCount();

    wall->NotifyDoubleClicked();
    // Each took it; the one registered last closed the other, which forgot.
    QVERIFY(second->isVisible());
    QVERIFY(first->isHidden());
    QVERIFY(first->GetKeptSelection(id).isEmpty());
    QCOMPARE(second->GetKeptSelection(id).size(), 1);
    auto *pressure = second->findChild<QLineEdit *>(QStringLiteral("m_pPressureE"));
    QCOMPARE(pressure->text(), QStringLiteral("101325"));

    // Setting the text from code does not emit editingFinished, so the signal is sent by hand to
    // make the dock store the value.
    pressure->setText(QStringLiteral("95000"));
    emit pressure->editingFinished();
    QCOMPARE(block->GetDouble(QStringLiteral("BC.%1.Parameter.Pressure").arg(wallId), 0.0), 95000.0);
    // One finished edit must make exactly one undo step, which the single Undo() below relies on.
    QCOMPARE(simulation->GetUndoCount(), undoBefore + 1);
    // Undo, then the window's refresh: the shown dock reads the record again.
    simulation->Undo();
    emit m_window->SignalRefreshDockWidgets();
    QCOMPARE(pressure->text(), QStringLiteral("101325"));

    // Deleting the BC's selectable empties the shown dock; the other one,
    // refreshed without a selection, is empty too.
    CSelectableManager::Instance()->DeleteSelectable(wall, true);
    QVERIFY(pressure->text().isEmpty());
    // Either way of disabling is accepted: the field itself or the widget around it.
    QVERIFY(!pressure->isEnabled() || !pressure->parentWidget()->isEnabled());
    // The first dock is hidden and so not reached by the window's refresh; it is refreshed
    // directly, with nothing selected any more.
    first->SetActiveSimulation(viewer, id);
    QVERIFY(first->findChild<QLineEdit *>(QStringLiteral("m_pPressureE"))->text().isEmpty());
}

QTEST_MAIN(TestDorvaModuleWindow)
#include "tst_dorvamodulewindow.moc"
