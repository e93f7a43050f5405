// A PLOT3D case analysed in the program's window and never saved (the grid
// and Q pair of the CGNS tools): its block moved through the transform docks
// and reset, drawn where the block stands after each step; and a complete
// restart with a shaded face and a coordinate surface exported, the case
// closed and the restart imported: the same items, colours and picture.

#include "../view/gltestsupport.h"
#include "glplot3dcase.h"

#include "app/processobjects.h"
#include "core/colormaps/colormap.h"
#include "core/colormaps/colormapnames.h"
#include "core/item.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3ddialoginterface.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dmoduleregistration.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "ui/dock/dockwidget.h"
#include "ui/docks/rotatedatadock.h"
#include "ui/docks/translatedatadock.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace
{
// Sixty seconds in milliseconds, handed to ShowWithReadyView while the fixture waits for the
// window's view.
constexpr int kRestartWaitMs = 60000;

DMatrix4x4 RestartMovedBy(const DVector3D &offset)
{
    DMatrix4x4 m;
    m.Translate(offset);
    return m;
}

// Compares entry by entry with an absolute tolerance of 1e-12, so it suits matrices of small
// numbers such as a move by 3. The turned block is checked through a mapped point and a wider
// tolerance instead.
bool RestartMatrixNear(const DMatrix4x4 &a, const DMatrix4x4 &b)
{
    for (int n = 0; n < 16; ++n) {
        if (std::abs(a.m[n] - b.m[n]) > 1e-12)
            return false;
    }
    return true;
}

// What the restart must bring back of a simulation's items: kinds, names,
// visibility, scalar and colormap of each selectable in the viewer.
QStringList RestartItemSummary(qint64 viewer, qint64 simulationId)
{
    // An unknown simulation gives an empty list. The rows hold no ids, because the imported case
    // is looked up under whatever id it then has, and their order is that of GetItemsOfKind, so a
    // changed order counts as a difference too.
    QStringList rows;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation)
        return rows;
    for (const CItem *item : simulation->GetItemsOfKind(-1)) {
        const ISelectable *s = item->GetSelectable(viewer);
        // An item with no selectable in this viewer still gets a row: visible 0, an empty scalar
        // name and colormap -1. A lost selectable therefore shows up as a changed row, not as a
        // missing one.
        const IVariable *scalar =
            s ? CVariableManager::Instance()->GetVariable(s->GetScalarVariableId()) : nullptr;
        rows << QStringLiteral("%1 %2 visible %3 scalar %4 colormap %5")
                    .arg(item->GetKind())
                    .arg(item->GetNamePart(0))
                    .arg(s && s->IsVisible(false))
                    .arg(scalar ? scalar->GetName() : QString())
                    .arg(s ? s->GetColormap().index : -1);
    }
    return rows;
}

// Optional pictures for a human look (set VORNA_TEST_SCREENSHOTS to a
// folder): the window and the view's picture; no part of the checks.
void RestartShot(QWidget &window, const QImage &view, const QString &name)
{
    const QString shots = qEnvironmentVariable("VORNA_TEST_SCREENSHOTS");
    if (shots.isEmpty())
        return;
    // Pending paints are handled first, so that the grabbed window is up to date. The view's
    // picture was taken by the caller and is only written out here.
    QCoreApplication::processEvents();
    window.grab().save(QDir(shots).filePath(QStringLiteral("%1-window.png").arg(name)));
    view.save(QDir(shots).filePath(QStringLiteral("%1-view.png").arg(name)));
}

// Closes the visible docks at any depth below the window and lets the resulting events run before
// the test goes on.
void CloseOpenDocks(QWidget &window)
{
    for (CDockWidget *dock : window.findChildren<CDockWidget *>()) {
        if (dock->isVisible())
            dock->CloseDock();
    }
    QCoreApplication::processEvents();
}
} // namespace

class TestGlPlot3DRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void transformDocksMoveWhatIsDrawn();
    void completeRestartOfAnUnsavedCase();

private:
    // Analyses the case through the module's road and makes it active; its id.
    qint64 AnalyseCase();
    // Callers queue a No answer in m_prompts before calling this.
    void CloseCase(qint64 id);
    QImage Picture();

    // Holds the grid and Q files and the exported restart. The import reads the case from its data
    // files again, so the folder has to last through the whole run.
    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;
    QString m_grid;
    QString m_q;
    // Held by pointer so that cleanupTestCase can destroy the window at a chosen moment, before
    // the earlier module maker is put back.
    std::unique_ptr<CMainWindow> m_window;
    ModuleMaker m_previousMaker;
    // Installed by address, so it has to be uninstalled before this object goes. Its transcript
    // runs on across both tests, which is why a test that reads it first notes where its own part
    // starts.
    CScriptedPromptService m_prompts;
};

void TestGlPlot3DRestart::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    ConstructProcessObjects();
    InitializeUiResources();
    // Set before the preferences are applied and the window is built, because QSettings takes the
    // path into account only for objects created afterwards. The user's own settings are then
    // neither read nor changed.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();

    const QString failure = Plot3DCase::WriteCase(m_dir.path(), m_grid, m_q);
    // WriteCase has three outcomes: no grid and no failure text means the tools are absent and the
    // tests are skipped, a failure text fails them, and a grid without one lets them run. The skip
    // has to be tested first, since the failure check alone would pass with an empty grid.
    if (m_grid.isEmpty() && failure.isEmpty())
        QSKIP("The CGNS conversion tools (cgns-convert) are not installed");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The maker goes in before the window is built, and the one it replaces is kept for
    // cleanupTestCase.
    m_previousMaker = InstallModuleMaker(&Plot3DModuleRegistration::MakeModule);
    m_window = std::make_unique<CMainWindow>();
    QVERIFY(Plot3DCase::ShowWithReadyView(*m_window, QSize(1000, 700), kRestartWaitMs));
    Prompt::Install(&m_prompts);
}

// Undoes initTestCase in reverse: the prompts, then the window, then the module maker. Deferred
// deletions are flushed by hand because no event loop is running to carry them out, and they are
// done while the test's maker is still in place.
void TestGlPlot3DRestart::cleanupTestCase()
{
    Prompt::Install(nullptr);
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallModuleMaker(m_previousMaker);
}

// Runs after each test, a failed one included, so the next starts with no case open. One No is
// queued for each case still open.
void TestGlPlot3DRestart::cleanup()
{
    for (const qint64 id : CSimulationManager::Instance()->GetSimulationIds()) {
        m_prompts.QueueButton(PromptButton_No);
        CloseCase(id);
    }
}

QImage TestGlPlot3DRestart::Picture()
{
    // The viewer is updated and pending events handled before the grab, so the picture shows the
    // latest change. RGB32 leaves alpha out of the comparison, and QImage equality then demands
    // the same size and the same colour in each pixel.
    m_window->UpdateViewer(-1, true, true);
    QCoreApplication::processEvents();
    // One size whatever the docks leave the view.
    return m_window->GrabImage(400, 300, 0, false, false, false, true).convertToFormat(QImage::Format_RGB32);
}

qint64 TestGlPlot3DRestart::AnalyseCase()
{
    // Returns -1 when module 1 is not the PLOT3D module, as it does for a failed load, so callers
    // need only test for a positive id.
    auto *module = dynamic_cast<CPlot3DModule *>(FindModuleById(GetModuleRegistry(), 1));
    if (!module)
        return -1;
    const QString grid = m_grid;
    const QString q = m_q;
    // Stands in for the PLOT3D file dialog with one that already describes the grid and Q files.
    // The paths are captured by value, so the factory does not depend on this function's locals.
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), [grid, q](QWidget *) {
        return std::unique_ptr<QDialog>(new Plot3DCase::CDescribedFilesDialog(grid, q));
    });
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog([](QDialog &) { return int(QDialog::Accepted); });
    const qint64 id = module->OpenSolutionDirectory(QString(), -1);
    // The registration is taken back before the id is tested, so a failed load does not leave the
    // scripted dialog behind.
    DialogFactories::Register(QLatin1String(kPlot3DDialogName), DialogFactory());
    if (id <= 0)
        return -1;
    const qint64 viewer = m_window->GetActiveViewerId();
    // The manager is changed first and the window told afterwards, so the slot finds the new
    // active case. CloseCase keeps the same order.
    CSimulationManager::Instance()->SetActiveSimulation(viewer, id);
    m_window->SlotActiveSimulationChanged();
    return id;
}

void TestGlPlot3DRestart::CloseCase(qint64 id)
{
    CSimulationManager::Instance()->CloseSimulationInViewer(id, m_window->GetActiveViewerId());
    m_window->SlotActiveSimulationChanged();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void TestGlPlot3DRestart::transformDocksMoveWhatIsDrawn()
{
    const qint64 id = AnalyseCase();
    QVERIFY(id > 0);
    const qint64 viewer = m_window->GetActiveViewerId();
    auto *simulation = dynamic_cast<CPlot3DSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    QVERIFY(simulation);
    const QList<CItem *> blocks = simulation->GetItemsOfKind(0);
    QCOMPARE(blocks.size(), 2);
    auto *block = dynamic_cast<CBlock *>(blocks.first());
    QVERIFY(block);
    ISelectable *main = block->GetSelectable(viewer);
    QVERIFY(main);
    CSelectableManager *selectables = CSelectableManager::Instance();
    // Room for the block moved by (0, 3, 0) and turned about z.
    Plot3DCase::RealPane(m_window->GetOglViewer(m_window->GetActivePaneId()))
        ->GetView()
        ->FitBox(DVector3D(-5, -5, -1), DVector3D(5, 5, 2));
    // The docks float: the view keeps one size for every picture below.
    auto *rotate = static_cast<CRotateDataDock *>(m_window->GetMainDock(CMainWindow::Dock_Rotate));
    // The static casts check nothing, so the dock index and the type must be kept in step by hand.
    auto *translate = static_cast<CTranslateDataDock *>(m_window->GetMainDock(CMainWindow::Dock_Translate));
    rotate->setFloating(true);
    translate->setFloating(true);
    const QImage placed = Picture();
    RestartShot(*m_window, placed, "t1-placed");

    // Moved through the translate dock.
    selectables->SetSelected(viewer, id, {main});
    m_window->SlotTranslate();
    auto *offset = translate->findChild<QLineEdit *>(QStringLiteral("m_pOffsetE"));
    QVERIFY(offset);
    // Two numbers are enough: the missing z counts as zero, as the expected move (0, 3, 0) below
    // confirms.
    offset->setText(QStringLiteral("0 3"));
    QTest::keyClick(offset, Qt::Key_Return);
    QTest::mouseClick(translate->findChild<QPushButton *>(QStringLiteral("m_pApplyB")), Qt::LeftButton);
    const DMatrix4x4 moved = RestartMovedBy(DVector3D(0, 3, 0));
    QVERIFY(RestartMatrixNear(block->GetGridTransform(), moved));
    // Deselected before each picture that is compared from here on, so the way a selected block is
    // drawn can neither cause nor hide a difference.
    selectables->SetSelected(viewer, id, {});
    const QImage translated = Picture();
    QVERIFY(translated != placed);
    RestartShot(*m_window, translated, "t2-translated");

    // Opening the rotate dock moves nothing, and its preview of no turn
    // draws nothing more.
    selectables->SetSelected(viewer, id, {main});
    m_window->SlotRotate();
    QVERIFY(rotate->isVisible());
    QVERIFY(RestartMatrixNear(block->GetGridTransform(), moved));
    RestartShot(*m_window, Picture(), "t3-rotate-dock-open");
    // The grid manager gives a transform for the item as well as the block itself. It is read
    // after drawing with the dock open, so a preview that leaked into it would be caught here.
    QVERIFY(RestartMatrixNear(CGridManager::Instance()->GetItemTransform(id, block->GetItemId(), -1.0).matrix, moved));
    selectables->SetSelected(viewer, id, {});
    QCOMPARE(Picture(), translated);

    // A quarter turn about z through the origin, on top of the move.
    selectables->SetSelected(viewer, id, {main});
    auto *angle = rotate->findChild<QLineEdit *>(QStringLiteral("m_pRotateAngleE"));
    QVERIFY(angle);
    angle->setText(QStringLiteral("90"));
    // The axis: z.
    auto *axis = rotate->findChild<QComboBox *>(QStringLiteral("m_pRotationAxisE"));
    QVERIFY(axis);
    axis->setCurrentIndex(2);
    QTest::mouseClick(rotate->findChild<QPushButton *>(QStringLiteral("m_pApplyB")), Qt::LeftButton);
    // Shows the order of the two steps. (1, 1, 0) moved by (0, 3, 0) is (1, 4, 0), and a quarter
    // turn takes (x, y) to (-y, x), giving (-4, 1, 0). Turning first and moving afterwards would
    // give (-1, 4, 0).
    const DVector3D corner = block->GetGridTransform().Map(DVector3D(1, 1, 0));
    QVERIFY2(std::abs(corner.x + 4) < 1e-9 && std::abs(corner.y - 1) < 1e-9 && std::abs(corner.z) < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3").arg(corner.x).arg(corner.y).arg(corner.z)));
    // One step for the move and one for the turn: opening the docks, previewing and changing the
    // selection must add none.
    QCOMPARE(simulation->GetUndoCount(), 2);
    selectables->SetSelected(viewer, id, {});
    const QImage turned = Picture();
    RestartShot(*m_window, turned, "t4-turned");
    QVERIFY(turned != translated);
    QVERIFY(turned != placed);

    // Reset Transform takes both away: drawn where it was first.
    selectables->SetSelected(viewer, id, {main});
    m_window->GetAction(CMainWindow::Action_ResetTransform)->trigger();
    QVERIFY(block->GetGridTransform().IsIdentity());
    QVERIFY(CGridManager::Instance()->GetItemTransform(id, block->GetItemId(), -1.0).matrix.IsIdentity());
    selectables->SetSelected(viewer, id, {});
    RestartShot(*m_window, Picture(), "t5-reset");
    QCOMPARE(Picture(), placed);
    // One undo step each: undone, the turned block is back.
    simulation->Undo();
    QCOMPARE(Picture(), turned);

}

void TestGlPlot3DRestart::completeRestartOfAnUnsavedCase()
{
    const qint64 id = AnalyseCase();
    QVERIFY(id > 0);
    const qint64 viewer = m_window->GetActiveViewerId();
    auto *simulation = dynamic_cast<CPlot3DSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    QVERIFY(simulation);
    // The point of the test: the case has no file of its own, so the restart has to work from the
    // data files.
    QVERIFY(simulation->GetFilePath().isEmpty());
    auto *module = dynamic_cast<CPlot3DModule *>(FindModuleById(GetModuleRegistry(), 1));
    const QList<CItem *> blocks = simulation->GetItemsOfKind(0);
    QCOMPARE(blocks.size(), 2);
    CSelectableManager *selectables = CSelectableManager::Instance();
    CVariableManager *variables = CVariableManager::Instance();

    // A coordinate surface through block 1, then block 1's K-minimum face
    // shaded by density in grey.
    selectables->SetSelected(viewer, id, {blocks.first()->GetSelectable(viewer)});
    // The actions are brought up to date after each change of selection. Triggering a disabled
    // QAction does nothing, hence the check that it is enabled before it is triggered.
    module->UpdateActions(viewer, id);
    QVERIFY(module->CreateCoordinateSurfaceAction()->isEnabled());
    module->CreateCoordinateSurfaceAction()->trigger();
    CloseOpenDocks(*m_window);
    const SelectableList face = selectables->GetSelectablesOfSubItem(viewer, id, blocks.first()->GetItemId(), 16);
    QCOMPARE(face.size(), 1);
    selectables->SetSelected(viewer, id, face);
    module->UpdateActions(viewer, id);
    module->CreateSurfaceAction()->trigger();
    // The new surface is expected to be the whole selection now. The display type, scalar and
    // colormap calls below act on the selection, so they reach this surface alone.
    const SelectableList created = selectables->GetSelectedSelectables(viewer, id, -1);
    QCOMPARE(created.size(), 1);
    CloseOpenDocks(*m_window);
    m_window->ApplyDisplayTypeToSelection(2);
    m_window->ApplyFunctionToSelection(CMainWindow::Function_Scalar,
                                       variables->FindVariable(id, QStringLiteral("R"), VariableLocation_Vertex));
    SColormap gray;
    gray.index = qint32(GetColormapNames().indexOf(QStringLiteral("GRAY")));
    QVERIFY(gray.index >= 0);
    // The range is read from the surface after density has been assigned to it, so these two steps
    // must stay in this order.
    gray.SetRange(CSelectableManager::GetValueRange(created, true));
    m_window->ApplyColormapToSelection(gray);
    selectables->SetSelected(viewer, id, {});
    // The reference rows and picture are taken with nothing selected and before the export. They
    // are compared with the imported case at the end.
    const QStringList items = RestartItemSummary(viewer, id);
    const QImage shown = Picture();
    RestartShot(*m_window, shown, "r1-before-export");

    // File > Export > Restart > Complete, without a word asked but the path.
    const QString path = m_dir.filePath(QStringLiteral("complete.crst"));
    // Remembers where the transcript stands, so that only what is asked from the export onwards is
    // examined.
    const int asked = m_prompts.Transcript().size();
    m_prompts.QueueFiles({path});
    m_window->SlotExportCompleteRestart();
    QVERIFY(QFileInfo::exists(path));

    // Closed: nothing of it is left.
    m_prompts.QueueButton(PromptButton_No);
    CloseCase(id);
    // With no case left open, whatever is found after the import must have come from the restart.
    QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
    RestartShot(*m_window, Picture(), "r2-closed");

    // File > Import > Restart > Complete: the case from its data files.
    m_prompts.QueueFiles({path});
    m_window->SlotImportCompleteRestart();
    QCoreApplication::processEvents();
    RestartShot(*m_window, Picture(), "r3-imported");
    QStringList messages;
    for (int n = asked; n < m_prompts.Transcript().size(); ++n) {
        const CScriptedPromptService::SAsked &entry = m_prompts.Transcript().at(n);
        // File questions and information messages are passed over. Any other message from the
        // export, the closing or the import fails the test, with its text in the report.
        if (entry.kind == QLatin1String("message") && entry.icon != PromptIcon_Information)
            messages << entry.text;
    }
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    const QList<qint64> open = CSimulationManager::Instance()->GetSimulationIds();
    QCOMPARE(open.size(), 1);
    const qint64 reopened = open.first();
    // The case's id and the viewer's are both read afresh, since the import need not keep the
    // earlier ones.
    const qint64 newViewer = m_window->GetActiveViewerId();
    QCOMPARE(CSimulationManager::Instance()->GetActiveSimulationId(newViewer), reopened);
    QCOMPARE(RestartItemSummary(newViewer, reopened), items);
    QCOMPARE(Picture(), shown);

}

VORNA_GL_TEST_MAIN(TestGlPlot3DRestart)
#include "tst_gl_plot3d_restart.moc"
