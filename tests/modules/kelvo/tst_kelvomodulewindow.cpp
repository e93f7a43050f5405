// The Kelvo module in the program's main window: the window runs its set-up
// and places its menus, toolbars, category toggles, imports, exports and
// docks; the active Kelvo simulation shows its interface; a phantom made
// through the Create menu opens its own dock from its item-panel row and
// from Modify; and a window that is gone leaves the module nothing it
// deleted.

#include "../../ui/tst_mainwindowdoubles.h"
#include "kelvotestsimulation.h"
#include "kelvowindowfixture.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/docks/kelvodocks.h"
#include "modules/kelvo/docks/phantomdatadock.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvomoduleregistration.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "selectables/itemselectable.h"
#include "ui/itempanel/itempanel.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>

namespace
{
// The point a phantom's dock shows in its first geometry entry and edits
// through it.
DVector3D EditedPoint(const CPhantom &phantom)
{
    // The three shapes with an accessor of their own are tried first. The ellipse and ellipsoid of
    // the data rows fall through to the A1 point. The point comes back by value, so a copy taken
    // before an edit can be compared after the phantom has changed.
    if (const auto *region = dynamic_cast<const CRegionPhantom *>(&phantom))
        return region->GetStart();
    if (const auto *cylinder = dynamic_cast<const CCylinderPhantom *>(&phantom))
        return cylinder->GetP0();
    if (const auto *fan = dynamic_cast<const CFanPhantom *>(&phantom))
        return fan->GetPoint(0);
    return phantom.GetA1();
}

// What that entry shows: a region's entry holds its x minimum alone.
QString ShownPoint(const CPhantom &phantom)
{
    // Three coordinates go through the dock's own PointText, so the expected text follows the
    // dock's format. The region's lone x is formatted here with six significant digits, so
    // 0.1234567 reads 0.123457, and a coordinate equal to kNotSet reads as an empty entry.
    const DVector3D point = EditedPoint(phantom);
    if (phantom.GetSubKind() != CPhantom::kRegionShape)
        return CPhantomDataDock::PointText(point);
    return point.x == CPhantom::kNotSet ? QString() : QString::number(point.x, 'g', 6);
}

// The Kelvo docks the user sees.
QList<QDockWidget *> ShownKelvoDocks(const CKelvoModule &module)
{
    // isVisible() is true only when the ancestors are visible too, so the result means something
    // only while the main window is shown. The order is that of GetDocks().
    QList<QDockWidget *> shown;
    for (QDockWidget *dock : module.GetDocks()) {
        if (dock->isVisible())
            shown.append(dock);
    }
    return shown;
}

// The part of the widget that its ancestors up to top leave in sight.
QRect ShownPart(const QWidget *widget, const QWidget *top)
{
    // Starts from the whole widget in top's coordinates and cuts it by each ancestor's rectangle,
    // then by top's own. A widget 200 wide placed at x 150 in a parent 300 wide keeps 150. The
    // widget must be a descendant of top, as mapTo() requires.
    QRect shown(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (const QWidget *parent = widget->parentWidget(); parent && parent != top; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(top, QPoint(0, 0)), parent->size());
    return shown & top->rect();
}

// Selecting everything first makes the typed text replace the old content instead of adding to it.
// Return then commits the entry as a user would, which is what sets off the dock's edit. Callers
// pass enabled entries.
void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}
} // namespace

// The test functions share one window, one module and one prompt service, and QtTest runs them in
// the order they are declared. windowGoneLeavesNoDeletedParts destroys the window, so it has to
// stay last, and each earlier test has to close the docks and simulations it opened.
class TestKelvoModuleWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowRunsSetUpAndPlacesTheModule();
    void activeSimulationShowsTheModule_data();
    void activeSimulationShowsTheModule();
    void phantomDocksOpenOnTheirPhantom_data();
    void phantomDocksOpenOnTheirPhantom();
    void phantomDockOutlivesItsViewerAndSimulation_data();
    void phantomDockOutlivesItsViewerAndSimulation();
    void windowGoneLeavesNoDeletedParts();

private:
    CKelvoModule *Module() const;
    // A new Kelvo simulation, active in the active pane.
    CKelvoSimulation *NewActiveSimulation();
    // Create > Phantom > shape, as the user picks it; the new phantom.
    CPhantom *CreatePhantom(CKelvoSimulation &simulation, const QString &shape);
    // Double-clicks the item's row in the item panel of the viewer; false
    // when the panel lists no such row.
    bool DoubleClickPanelRow(qint64 viewerId, const CKelvoSimulation &simulation, const CItem &item);

    // Declared first, so the directory is removed after the other members are destroyed. The
    // settings paths point into it for the whole run.
    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    // The maker that was installed before this test, kept so that cleanupTestCase can put it back.
    ModuleMaker m_previousMaker;
    // Declared last and so destroyed first, while the host and the prompt service it may use still
    // exist. cleanupTestCase normally empties it before that.
    std::unique_ptr<CMainWindow> m_window;
};

// Everything the window may ask for while it is built is installed before it: the settings
// location, the document host, the prompts and the module maker. No test registers the module by
// hand, so a maker installed after the window would leave Module() null.
void TestKelvoModuleWindow::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // Both formats are redirected, so that settings go to the temporary directory whichever of the
    // two a QSettings object uses.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompt);
    m_previousMaker = InstallModuleMaker(&KelvoModuleRegistration::MakeModule);
    // The recording services stand in for the window's real ones, except for the item panel
    // factory. The tests double-click rows of that panel, so it needs the panel's own factory.
    SMainWindowServices services = RecordingServices();
    services.makeItemPanel = CreateItemPanelFactory();
    m_window = std::make_unique<CMainWindow>(nullptr, std::move(services));
    m_window->ShowRestored();
    // Resizing after ShowRestored() overrides whatever size was restored, so the layout checks
    // start from the same window size each run. The wait for exposure follows because dock
    // visibility and mouse events need a window that is on screen.
    m_window->resize(1600, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Takes things down in dependency order: viewers while the window still exists, then the window,
// then the objects it left for deferred deletion, then the menus, and the process-wide hooks at
// the end.
void TestKelvoModuleWindow::cleanupTestCase()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    // Does nothing if windowGoneLeavesNoDeletedParts has already destroyed the window.
    m_window.reset();
    // No event loop runs here, so objects passed to deleteLater() would stay alive. Sending the
    // deferred deletes by hand destroys them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The module still lists its menus after the window is gone, unlike its toolbars and docks, so
    // they are deleted here.
    if (CKelvoModule *module = Module())
        qDeleteAll(module->GetMenus());
    InstallModuleMaker(m_previousMaker);
    // The installed service is a member of this test object, so the global pointer must be cleared
    // before the object dies.
    Prompt::Install(nullptr);
    KelvoOffers::Restore();
}

// Looks the module up by id on every call instead of caching it. The result is null when no module
// has the id or when the one found is of another type. The registry, not the caller, holds the
// module.
CKelvoModule *TestKelvoModuleWindow::Module() const
{
    return dynamic_cast<CKelvoModule *>(FindModuleById(GetModuleRegistry(), CKelvoModule::kModuleId));
}

// Checks the state straight after initTestCase, before a test has added a simulation, so the docks
// must still be hidden. It relies on running first.
void TestKelvoModuleWindow::windowRunsSetUpAndPlacesTheModule()
{
    CKelvoModule *module = Module();
    QVERIFY(module);
    QCOMPARE(KelvoOffers::NeqScheme(), QVector<int>{0});
    QVERIFY(module->GetAction(CKelvoModule::Action_Surface));

    // A menu sits in a menu bar as its menuAction(), so that action is what has to be looked for.
    const QList<QAction *> bar = m_window->menuBar()->actions();
    for (QMenu *menu : module->GetMenus())
        QVERIFY2(bar.contains(menu->menuAction()), qPrintable(menu->title()));
    const QVector<QToolBar *> toolBars = module->GetToolBars();
    QCOMPARE(toolBars.size(), 2);
    for (QToolBar *toolBar : toolBars) {
        QCOMPARE(toolBar->parentWidget(), m_window.get());
        QCOMPARE(m_window->toolBarArea(toolBar), Qt::TopToolBarArea);
    }
    // A dock added to or removed from the module changes this count. The docks are children of the
    // window, which is why they go away with it in windowGoneLeavesNoDeletedParts.
    const QVector<QDockWidget *> docks = module->GetDocks();
    QCOMPARE(docks.size(), 16);
    for (QDockWidget *dock : docks) {
        QCOMPARE(dock->parentWidget(), m_window.get());
        QCOMPARE(m_window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
        QVERIFY(!dock->isVisible());
    }
    // Toggles, imports and exports are checked for membership alone, so these menus may hold
    // entries of their own in any order.
    const QList<QAction *> masks = m_window->GetMaskMenu()->actions();
    for (QAction *toggle : module->GetMaskActions())
        QVERIFY(masks.contains(toggle));
    for (QAction *action : module->GetImportActions())
        QVERIFY(m_window->GetImportMenu()->actions().contains(action));
    for (QAction *action : module->GetExportActions())
        QVERIFY(m_window->GetExportMenu()->actions().contains(action));
}

void TestKelvoModuleWindow::activeSimulationShowsTheModule_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::newRow("set-up") << CKelvoSimulation::kSetUpMode;
    QTest::newRow("run directory") << CKelvoSimulation::kAnalysisMode;
}

// Puts a simulation straight into the manager and calls the window's slot by hand to refresh the
// interface. In set-up mode the envelope action shows and a run can start. In analysis mode the
// iso-surface action takes over. The menus show in both modes.
void TestKelvoModuleWindow::activeSimulationShowsTheModule()
{
    QFETCH(qint64, mode);
    CKelvoModule *module = Module();
    auto *simulation = new CTestKelvoSimulation;
    simulation->SetModuleId(CKelvoModule::kModuleId);
    simulation->SetMode(mode);
    const qint64 viewer = m_window->GetActiveViewerId();
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, viewer);
    CSimulationManager::Instance()->SetActiveSimulation(viewer, id);

    m_window->SlotActiveSimulationChanged();

    const bool setUp = mode == CKelvoSimulation::kSetUpMode;
    for (QMenu *menu : module->GetMenus())
        QVERIFY(menu->menuAction()->isVisible());
    QCOMPARE(module->GetAction(CKelvoModule::Action_Envelope)->isVisible(), setUp);
    QCOMPARE(module->GetAction(CKelvoModule::Action_ISOSurface)->isVisible(), !setUp);
    QCOMPARE(module->GetAction(CKelvoModule::Action_StartRun)->isEnabled(), setUp);
    QCOMPARE(module->GetAction(CKelvoModule::Action_ISOSurface)->isEnabled(), !setUp);

    // Closing the simulation hides the menus again and leaves the viewer empty for the next data
    // row. The simulation pointer is not used after this.
    CSimulationManager::Instance()->CloseSimulationInViewer(id, viewer);
    m_window->SlotActiveSimulationChanged();
    for (QMenu *menu : module->GetMenus())
        QVERIFY(!menu->menuAction()->isVisible());
}

// Goes through the module's own NewSimulation(), then makes the result active and refreshes the
// window, so that the Create menu acts on it. The result is null if the id does not lead to a
// Kelvo simulation, so callers verify it before use.
CKelvoSimulation *TestKelvoModuleWindow::NewActiveSimulation()
{
    const qint64 id = Module()->NewSimulation();
    CSimulationManager::Instance()->SetActiveSimulation(m_window->GetActiveViewerId(), id);
    m_window->SlotActiveSimulationChanged();
    return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
}

// Walks three levels: the Create menu, its Phantom submenu and the entry with the shape's name.
// The texts are compared exactly, so a renamed entry or an added mnemonic makes the search come
// back empty.
CPhantom *TestKelvoModuleWindow::CreatePhantom(CKelvoSimulation &simulation, const QString &shape)
{
    QAction *create = nullptr;
    for (QMenu *menu : Module()->GetMenus()) {
        if (menu->title() != QLatin1String("Create"))
            continue;
        for (QAction *entry : menu->actions()) {
            if (!entry->menu() || entry->text() != QLatin1String("Phantom"))
                continue;
            for (QAction *shapeEntry : entry->menu()->actions()) {
                if (shapeEntry->text() == shape)
                    create = shapeEntry;
            }
        }
    }
    // Triggering a disabled action does nothing, so a missing or disabled entry is reported as
    // null at once.
    if (!create || !create->isEnabled())
        return nullptr;
    // The new phantom is recognised by count. With 0 phantoms before and 1 after, the last id is
    // the new one. A trigger that adds none or two gives null. This relies on the list ending with
    // the newest id.
    const QVector<qint64> before = simulation.GetItemIdsOfKind(CKelvoItem::kPhantomKind);
    create->trigger();
    const QVector<qint64> after = simulation.GetItemIdsOfKind(CKelvoItem::kPhantomKind);
    return after.size() == before.size() + 1 ? dynamic_cast<CPhantom *>(simulation.GetItem(after.last(), -1))
                                             : nullptr;
}

bool TestKelvoModuleWindow::DoubleClickPanelRow(qint64 viewerId, const CKelvoSimulation &simulation,
                                                const CItem &item)
{
    // Null when the viewer has no panel for this simulation, and also when the panel is not a
    // widget.
    auto *panel = dynamic_cast<QWidget *>(
        CSimulationManager::Instance()->GetItemPanel(viewerId, simulation.GetSimulationId()));
    if (!panel)
        return false;
    QTreeWidget *tree = nullptr;
    // A panel may hold more than one tree, and the user can click only a visible one. If several
    // are visible, the last one found is used.
    for (QTreeWidget *candidate : panel->findChildren<QTreeWidget *>()) {
        if (candidate->isVisible())
            tree = candidate;
    }
    if (!tree)
        return false;
    // A row below a collapsed parent has no rectangle to click, so the tree is opened completely
    // before the search.
    tree->expandAll();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Rows are matched by the text of their first column. Rows with children are passed over,
        // so a group that carries the same name is not taken for the item.
        if ((*it)->text(0) != item.GetFullName() || (*it)->childCount() > 0)
            continue;
        tree->scrollToItem(*it);
        // A press and release, then the second press as the window system
        // delivers it.
        QWidget *viewport = tree->viewport();
        // Taken after scrollToItem(), because scrolling moves the row and an earlier rectangle
        // would point at another one.
        const QPoint centre = tree->visualItemRect(*it).center();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centre);
        QMouseEvent second(QEvent::MouseButtonDblClick, centre, viewport->mapToGlobal(centre), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &second);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre);
        // Returns at once, without advancing the iterator, since the double-click may have changed
        // the tree. True means that the row was found and clicked. Whether a dock opened is for
        // the caller to check.
        return true;
    }
    return false;
}

void TestKelvoModuleWindow::phantomDocksOpenOnTheirPhantom_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("pointEntry");
    QTest::addColumn<QString>("pickButton");
    QTest::addColumn<QString>("typed");

    // The region's entry takes one number while the others take three coordinates, yet each typed
    // text leads to an x of 1, so one comparison serves all rows. The slot is cast to int because
    // QtTest checks each value against its column's type.
    QTest::newRow("region") << "Region" << int(KelvoDock_Region) << "m_pXminE" << "m_pEndB" << "1";
    QTest::newRow("ellipse") << "Ellipse" << int(KelvoDock_Ellipse) << "m_pA1E" << "m_pA1B" << "1 2 3";
    QTest::newRow("ellipsoid") << "Ellipsoid" << int(KelvoDock_Ellipsoid) << "m_pA1E" << "m_pA1B" << "1 2 3";
    QTest::newRow("cylinder") << "Cylinder" << int(KelvoDock_Cylinder) << "m_pCenter1E" << "m_pCenter1B"
                              << "1 2 3";
    QTest::newRow("fan") << "Fan" << int(KelvoDock_Fan) << "m_pXYZE" << "m_pXYZB" << "1 2 3";
}

// Follows one phantom through its dock: opened from the panel, laid out, edited, undone, closed
// and reopened by Modify. Each row must end with the docks hidden, because the next one starts by
// checking just that.
void TestKelvoModuleWindow::phantomDocksOpenOnTheirPhantom()
{
    QFETCH(QString, shape);
    QFETCH(int, slot);
    QFETCH(QString, pointEntry);
    QFETCH(QString, pickButton);
    QFETCH(QString, typed);
    CKelvoModule *module = Module();
    CKelvoSimulation *simulation = NewActiveSimulation();
    QVERIFY(simulation);
    CPhantom *phantom = CreatePhantom(*simulation, shape);
    QVERIFY(phantom);
    const qint64 phantomId = phantom->GetItemId();
    phantom->SetParameter(QStringLiteral("Pressure"), 101325.0);
    const qint64 viewer = m_window->GetActiveViewerId();

    // The item panel's row.
    QVERIFY(ShownKelvoDocks(*module).isEmpty());
    QVERIFY(DoubleClickPanelRow(viewer, *simulation, *phantom));

    const QList<QDockWidget *> shown = ShownKelvoDocks(*module);
    QCOMPARE(shown.size(), 1);
    // The class name identifies the exact dock for this shape. The cast below would accept any
    // dock derived from CPhantomDataDock.
    const char *className = KelvoDockClassName(static_cast<KelvoDock_e>(slot));
    QCOMPARE(shown.first()->metaObject()->className(), className);
    auto *dock = qobject_cast<CPhantomDataDock *>(shown.first());
    QVERIFY(dock);
    QCOMPARE(dock->GetPhantomId(), phantomId);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Phantom: %1").arg(phantom->GetFullName()));
    QCOMPARE(dock->findChild<QLineEdit *>(QStringLiteral("m_pNameE"))->text(), phantom->GetNamePart(0));
    QCOMPARE(dock->findChild<QLineEdit *>(QStringLiteral("m_pPE"))->text(), QStringLiteral("101325"));
    auto *entry = dock->findChild<QLineEdit *>(pointEntry);
    QVERIFY(entry);
    // A copy of the point before the edit, against which the result of Undo is measured.
    const DVector3D before = EditedPoint(*phantom);
    QCOMPARE(entry->text(), ShownPoint(*phantom));

    // The geometry page fits the dock's form whole: the entry and its pick
    // button are never cut by the tool box (a window too narrow for the form
    // scrolls the whole form sideways instead).
    for (int settle = 0; settle < 5; ++settle)
        QCoreApplication::processEvents();
    auto *pages = dock->findChild<QToolBox *>(QStringLiteral("m_pToolBox"));
    // A tool box shows only its current page, so the geometry page must be current before its
    // entry and button can be measured. The event passes around this let posted layout work
    // finish, which may itself post more.
    pages->setCurrentIndex(1);
    for (int settle = 0; settle < 5; ++settle)
        QCoreApplication::processEvents();
    auto *pick = dock->findChild<QPushButton *>(pickButton);
    QVERIFY(pick);
    // The form is measured inside the scroll area when there is one. Parts that are merely
    // scrolled out of the viewport then do not count as cut.
    const auto *scroll = qobject_cast<QScrollArea *>(dock->widget());
    const QWidget *form = scroll && scroll->widget() ? scroll->widget() : dock->widget();
    for (const QWidget *shownWhole : {static_cast<QWidget *>(entry), static_cast<QWidget *>(pick)})
        QVERIFY2(ShownPart(shownWhole, form).size() == shownWhole->size(),
                 qPrintable(QStringLiteral("%1 shows %2 of %3 in a form %4 wide")
                                .arg(shownWhole->objectName())
                                .arg(ShownPart(shownWhole, form).width())
                                .arg(shownWhole->width())
                                .arg(form->width())));

    // An edit is one step of the phantom, and Undo takes it back.
    const int steps = simulation->GetUndoCount();
    TypeInto(entry, typed);
    // Looked up again by id after the edit, and again after Undo, so that the test does not rely
    // on the phantom staying the same object.
    phantom = dynamic_cast<CPhantom *>(simulation->GetItem(phantomId, -1));
    QVERIFY(phantom);
    QCOMPARE(EditedPoint(*phantom).x, 1.0);
    QCOMPARE(simulation->GetUndoCount(), steps + 1);
    m_window->SlotUndo();
    phantom = dynamic_cast<CPhantom *>(simulation->GetItem(phantomId, -1));
    QVERIFY(phantom);
    QCOMPARE(EditedPoint(*phantom), before);
    QCOMPARE(simulation->GetUndoCount(), steps);
    // The dock is still open here, so Undo must refresh its entry and not just the phantom.
    QCOMPARE(entry->text(), ShownPoint(*phantom));

    // Close, then Modify on the selected phantom brings the dock back.
    QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("m_pCloseB")), Qt::LeftButton);
    QVERIFY(ShownKelvoDocks(*module).isEmpty());
    QAction *modify = module->GetAction(CKelvoModule::Action_Modify);
    QVERIFY(modify->isEnabled());
    modify->trigger();
    // The same dock object must come back: the module reuses its dock for the shape instead of
    // building another.
    QCOMPARE(ShownKelvoDocks(*module), (QList<QDockWidget *>{dock}));
    QCOMPARE(dock->GetPhantomId(), phantomId);
    QCOMPARE(entry->text(), ShownPoint(*phantom));

    dock->CloseDock();
    KelvoWindowFixture::CloseSimulations();
}

void TestKelvoModuleWindow::phantomDockOutlivesItsViewerAndSimulation_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("pickButton");
    QTest::addColumn<bool>("closeViewer");

    // Five shapes, each with the viewer closed and with the simulation closed, give ten rows. Each
    // button named here starts the pick of index 0, which is why the region uses its start button
    // and not the end button of the other test.
    const char *const shapes[][2] = {{"Region", "m_pStartB"},
                                     {"Ellipse", "m_pA1B"},
                                     {"Ellipsoid", "m_pA1B"},
                                     {"Cylinder", "m_pCenter1B"},
                                     {"Fan", "m_pXYZB"}};
    for (const auto &shape : shapes) {
        QTest::addRow("%s, viewer closed", shape[0]) << shape[0] << shape[1] << true;
        QTest::addRow("%s, simulation closed", shape[0]) << shape[0] << shape[1] << false;
    }
}

// Leaves a dock open and waiting for a pick, removes either the viewer it was opened from or the
// whole simulation, then sends it the events that could still reach it. Both branches then meet
// again to show that the dock can be reused.
void TestKelvoModuleWindow::phantomDockOutlivesItsViewerAndSimulation()
{
    QFETCH(QString, shape);
    QFETCH(QString, pickButton);
    QFETCH(bool, closeViewer);
    CKelvoModule *module = Module();
    CKelvoSimulation *simulation = NewActiveSimulation();
    QVERIFY(simulation);
    const qint64 simulationId = simulation->GetSimulationId();
    CPhantom *phantom = CreatePhantom(*simulation, shape);
    QVERIFY(phantom);
    const qint64 phantomId = phantom->GetItemId();

    // A second pane showing the simulation; the dock opens from its panel
    // and waits for a pick there.
    const qint64 firstPane = m_window->GetActivePaneId();
    m_window->SlotViewerSplit(firstPane, Qt::Horizontal, ViewSplit_Copy, 0);
    // The new pane is taken to be the last viewer in the list, and the next check confirms that it
    // is not the pane that was split.
    const qint64 secondPane = m_window->GetOglViewers().last()->GetPaneId();
    QVERIFY(secondPane != firstPane);
    // The second pane must be active first, because GetActiveViewerId() answers for the active
    // pane.
    m_window->SlotViewerActivated(secondPane);
    const qint64 secondViewer = m_window->GetActiveViewerId();
    QVERIFY(DoubleClickPanelRow(secondViewer, *simulation, *phantom));
    const QList<QDockWidget *> shown = ShownKelvoDocks(*module);
    QCOMPARE(shown.size(), 1);
    auto *dock = qobject_cast<CPhantomDataDock *>(shown.first());
    QVERIFY(dock);
    QCOMPARE(dock->GetPhantomId(), phantomId);
    QTest::mouseClick(dock->findChild<QPushButton *>(pickButton), Qt::LeftButton);
    QCOMPARE(dock->GetPickIndex(), qint64(0));

    if (closeViewer) {
        // Yes to closing the unsaved simulation in that view.
        m_prompt.QueueButton(PromptButton_Yes);
        m_window->SlotViewerClose(secondPane);
        QCOMPARE(m_window->GetOglViewers().size(), 1);
    } else {
        // After this the simulation and phantom pointers no longer refer to live objects. The rest
        // of this branch uses ids and the dock alone.
        KelvoWindowFixture::CloseSimulations();
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(simulationId));
    }
    // Carries out pending deletions first, so that the calls below meet a viewer or simulation
    // that is really gone and not one about to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Whatever the dock still holds reaches nothing that is gone: a pick, a
    // refresh and every entry of the form.
    m_window->SlotPointSelected(DVector3D(1.0, 2.0, 3.0), IVector3D(0, 0, 0));
    emit m_window->SignalRefreshDockWidgets();
    // Entries that are still enabled get a full point. Had one reached the phantom, its x would be
    // 4, which is what the check in the viewer branch rules out.
    for (QLineEdit *edit : dock->findChildren<QLineEdit *>()) {
        if (edit->isEnabled())
            TypeInto(edit, QStringLiteral("4 5 6"));
    }
    dock->CloseDock();
    if (closeViewer) {
        // The phantom stays as it was in the simulation's other view.
        phantom = dynamic_cast<CPhantom *>(simulation->GetItem(phantomId, -1));
        QVERIFY(phantom);
        QVERIFY(EditedPoint(*phantom).x != 4.0);
    }

    // The dock opens again on a phantom of the next simulation.
    KelvoWindowFixture::CloseSimulations();
    if (!closeViewer)
        m_window->SlotViewerClose(secondPane);
    QCOMPARE(m_window->GetOglViewers().size(), 1);
    m_window->SlotViewerActivated(firstPane);
    CKelvoSimulation *next = NewActiveSimulation();
    QVERIFY(next);
    CPhantom *again = CreatePhantom(*next, shape);
    QVERIFY(again);
    QVERIFY(DoubleClickPanelRow(m_window->GetActiveViewerId(), *next, *again));
    QCOMPARE(ShownKelvoDocks(*module), (QList<QDockWidget *>{dock}));
    QCOMPARE(dock->GetPhantomId(), again->GetItemId());
    dock->CloseDock();
    KelvoWindowFixture::CloseSimulations();
}

// Runs last, since no test after it could use the window. The module pointer is fetched before the
// window goes and stays valid, because the registry holds the module.
void TestKelvoModuleWindow::windowGoneLeavesNoDeletedParts()
{
    CKelvoModule *module = Module();
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The window's destruction deletes its child toolbars and docks, so the module must have
    // dropped its pointers to them by now.
    QVERIFY(module->GetToolBars().isEmpty());
    QVERIFY(module->GetToolBarAreas().isEmpty());
    QVERIFY(module->GetDocks().isEmpty());
    QVERIFY(!module->GetBCButton());
    QVERIFY(!module->GetSolverDock());
    // Nothing left to reach a deleted toolbar or dock.
    module->HideUi();
    auto *simulation = new CTestKelvoSimulation;
    simulation->SetModuleId(CKelvoModule::kModuleId);
    // No window is left to supply a viewer, so the id is a bare number. It only has to be the same
    // in the calls that add, update and remove.
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, 991);
    module->ShowUi(id);
    module->UpdateActions(991, id);
    CSimulationManager::Instance()->RemoveViewer(991);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestKelvoModuleWindow)
#include "tst_kelvomodulewindow.moc"
