// The CGNS modules in the program's main window: only "CGNS" is offered in
// "Analyze...", and a CGNS simulation opened through it can be neither saved
// nor saved under another name.

#include "../../../ui/tst_mainwindowdoubles.h"
#include "../simulation/cgnsstructfixture.h"

#include "app/applicationmodules.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/cgns/cgnsmodule.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/planeintersector.h"
#include "ui/docks/coordinatesurfacedatadock.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

// The slots share the one window built in initTestCase. The two that open a simulation do not
// close it again, so each makes its own simulation active before it checks anything.
class TestCgnsModuleWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void analyzeOffersCgnsOnly();
    void cgnsSimulationCannotBeSaved();
    void modifyItemsCutsTheCheckedBlocks();

private:
    QTemporaryDir m_settingsDir;
    QTemporaryDir m_dir;
    // Host and prompt are installed by address. Declared before m_window, they are destroyed after
    // it, so the window does not outlive them.
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    // The maker that was in place before initTestCase, kept so that cleanupTestCase can put it
    // back.
    ModuleMaker m_previousMaker;
    std::unique_ptr<CMainWindow> m_window;
};

// Sets up the surroundings first and builds the window last, so that the window is constructed
// with the host, the prompt and the module maker already in place.
void TestCgnsModuleWindow::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // QSettings::setPath does not affect QSettings objects that already exist, so both formats are
    // redirected to the temporary directory before the window is made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompt);
    m_previousMaker = InstallModuleMaker(&ApplicationModules::MakeModule);
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
}

// Takes things down in the reverse direction: viewers, then the window, and only then the maker
// and the prompt it was built with.
void TestCgnsModuleWindow::cleanupTestCase()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    // No event loop runs here, so objects released with deleteLater would linger. Sending the
    // deferred deletes by hand destroys them while the maker and prompt are still installed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallModuleMaker(m_previousMaker);
    Prompt::Install(nullptr);
}

void TestCgnsModuleWindow::analyzeOffersCgnsOnly()
{
    QStringList offered;
    for (const QAction *action : m_window->GetAnalyzeButton()->actions())
        offered.append(action->text());
    // The joined list of offered texts is the failure message, which shows what the menu held
    // instead.
    QVERIFY2(offered.contains(QStringLiteral("CGNS")), qPrintable(offered.join(QLatin1Char(','))));
    QVERIFY(!offered.contains(QStringLiteral("CGNS Structured")));
    QVERIFY(!offered.contains(QStringLiteral("CGNS Unstructured")));
    // 6 is the module opened in the other slots; 7 and 8 are the ids that the structured and
    // unstructured simulations report as their module.
    for (int id : {6, 7, 8})
        QVERIFY(!FindModuleById(GetModuleRegistry(), id)->HandlesSimulationFiles());
}

void TestCgnsModuleWindow::cgnsSimulationCannotBeSaved()
{
    // The default zone of 2 x 2 x 2 vertices, a single cell, is enough here, since the test looks
    // at actions and not at data.
    CgnsStructFixture::SZoneSetup zone;
    zone.fields = QStringList{QStringLiteral("Density")};
    QVERIFY(CgnsStructFixture::WriteStructuredCgns(m_dir.filePath(QStringLiteral("a.cgns")),
                                                   CgnsStructFixture::OneBase({zone})));
    IModuleInterface *cgns = FindModuleById(GetModuleRegistry(), 6);
    QVERIFY(dynamic_cast<CCgnsModule *>(cgns));

    const qint64 id = cgns->OpenSolutionDirectory(m_dir.path(), -1);

    QVERIFY(id != -1);
    const qint64 viewer = m_window->GetActiveViewerId();
    QVERIFY(CSimulationManager::Instance()->GetViewersOfSimulation(id).contains(viewer));
    // The simulation is made active and the window's slot called directly, so the state of the
    // actions is checked for this simulation and not for whatever was active before.
    CSimulationManager::Instance()->SetActiveSimulation(viewer, id);
    m_window->SlotActiveSimulationChanged();
    QVERIFY(!m_window->GetAction(CMainWindow::Action_Save)->isEnabled());
    QVERIFY(!m_window->GetAction(CMainWindow::Action_SaveAs)->isEnabled());
}

// A coordinate surface of a two-block structured CGNS simulation: Modify
// Items lists both blocks, and OK leaves the surface cutting the one checked.
void TestCgnsModuleWindow::modifyItemsCutsTheCheckedBlocks()
{
    QTemporaryDir folder;
    CgnsStructFixture::SZoneSetup zone;
    zone.ni = 3, zone.nj = 3, zone.nk = 3;
    zone.fields = QStringList{QStringLiteral("Density")};
    QVERIFY(CgnsStructFixture::WriteStructuredCgns(folder.filePath(QStringLiteral("two.cgns")),
                                                   CgnsStructFixture::OneBase({zone, zone})));
    IModuleInterface *cgns = FindModuleById(GetModuleRegistry(), 6);
    const qint64 id = cgns->OpenSolutionDirectory(folder.path(), -1);
    QVERIFY(id != -1);
    const qint64 viewer = m_window->GetActiveViewerId();
    CSimulationManager::Instance()->SetActiveSimulation(viewer, id);
    m_window->SlotActiveSimulationChanged();
    auto *simulation = dynamic_cast<CPlot3DSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    QVERIFY(simulation);

    CSelectableManager *selectables = CSelectableManager::Instance();
    // Two blocks are expected because the file holds two zones. The test needs a second one to
    // leave unchecked.
    SelectableList blocks = selectables->GetSelectables(viewer, id, CBlock::kBlockMask, false);
    QCOMPARE(blocks.size(), 2);
    // Sorting by item order gives at(0) and at(1) a fixed meaning, which the expected dialog order
    // and the choice of the checked block below rely on.
    std::sort(blocks.begin(), blocks.end(), [](const ISelectable *a, const ISelectable *b) {
        return a->GetItemOrder() < b->GetItemOrder();
    });
    const qint64 surfaceId = simulation->CreateCoordinateSurface(viewer, true);
    auto *surface = dynamic_cast<CCoordinateSurfaceSelectable *>(selectables->GetSelectable(viewer, id, surfaceId));
    // Both pointers are checked now because the last comparison reads the subjects through the
    // intersector.
    QVERIFY(surface && surface->GetIntersector());
    auto *dock = dynamic_cast<CCoordinateSurfaceDataDock *>(
        m_window->GetMainDock(CMainWindow::Dock_CoordinateSurface));
    QVERIFY(dock);
    // The action is found by its object name, so renaming it in the dock's form breaks this
    // lookup.
    auto *modify = dock->findChild<QAction *>(QStringLiteral("actionModify_Items"));
    QVERIFY(modify);

    CScriptedDialogRunner runner;
    // Declared after the runner, the scope ends before the runner is destroyed.
    const CDialogRunnerScope scope(&runner);
    QStringList listed;
    // The handler is queued before the action is triggered. Its captures by reference stay valid
    // because the trigger happens within this function.
    runner.QueueDialog([&](QDialog &dialog) {
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
        // The recursive wildcard matches rows at any depth; rows without a parent are headings
        // here and are skipped, leaving the block rows.
        for (QTreeWidgetItem *row : tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) {
            if (row->parent() == nullptr)
                continue;
            // A row reads the block's name, then its dimensions.
            const QString name = row->text(0).section(QStringLiteral(" ("), 0, 0);
            listed.append(name);
            // The state is set on both the wanted and the unwanted row, so the result does not
            // depend on what the dialog had checked when it opened.
            row->setCheckState(0, name == blocks.at(1)->GetColumnText(0) ? Qt::Checked : Qt::Unchecked);
        }
        // Clicking the real button runs the dialog's own OK handling; returning Accepted alone
        // would not.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    modify->trigger();

    // No pending step means the queued handler was used. Without this check, a dialog that did not
    // open would show up only as an empty list.
    QCOMPARE(runner.PendingSteps(), 0);
    QCOMPARE(listed, (QStringList{blocks.at(0)->GetColumnText(0), blocks.at(1)->GetColumnText(0)}));
    // The subjects are selectable ids, so the second block's id alone must remain after the first
    // one is unchecked.
    QCOMPARE(surface->GetIntersector()->GetSubjects(), QVector<qint64>{blocks.at(1)->GetSelectableId()});
}

QTEST_MAIN(TestCgnsModuleWindow)
#include "tst_cgnsmodulewindow.moc"
