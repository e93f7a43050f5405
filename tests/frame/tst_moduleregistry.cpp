/*
 * Checks how the list of modules is filled, searched, initialized and destroyed, and what a module
 * builds for the main window. Most registry tests use a local registry, so that its whole life
 * falls within the test, and journal modules write down the order of their initialization and
 * deletion. The user interface tests build menus, toolbars and docks through a module and then
 * delete or hide them, which pins down who owns which part. The last test ties a module to the
 * simulation manager and to a main window that is registered once and then kept for the run.
 */
#include "doubles/mainwindowdoubles.h"
#include "doubles/managerdoubles.h"

#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace
{

// Records what happens to it in a journal shared with the test.
class CJournalModule : public CPlainModule
{
public:
    // The journal must outlive the module, because the destructor still writes to it. Without a
    // registry the size is left out of the deletion entry.
    CJournalModule(int id, const QString &name, QStringList *journal,
                   const CModuleRegistry *registry = nullptr)
        : CPlainModule(id, name)
        , m_journal(journal)
        , m_registry(registry)
    {
    }

    // Reads the size of the registry at the moment of deletion, which shows whether the list was
    // already empty when this module went.
    ~CJournalModule() override
    {
        QString entry = QStringLiteral("delete ") + GetName();
        if (m_registry)
            entry += QStringLiteral(" (registry size %1)").arg(m_registry->Modules().size());
        m_journal->append(entry);
    }

    void Initialize() override { m_journal->append(QStringLiteral("init ") + GetName()); }

private:
    QStringList *m_journal;
    // Borrowed and possibly null. When given, it must still be readable while the registry deletes
    // its modules.
    const CModuleRegistry *m_registry;
};

// Opens the building operations to the test, the way a concrete module uses them.
class CUiModule : public CPlainModule
{
public:
    CUiModule()
        : CPlainModule(0, QStringLiteral("Ui"))
    {
    }

    using CModuleInterface::CreateAction;
    using CModuleInterface::CreateMenu;
    using CModuleInterface::CreateToolBar;

    // Appends straight to the module's own list and takes no ownership; the caller still has to
    // delete the dock. The two methods below work the same way for actions.
    void AddDock(QDockWidget *dock) { m_docks.append(dock); }
    void AddImport(QAction *action) { m_importActions.append(action); }
    void AddExport(QAction *action) { m_exportActions.append(action); }
};

// A main window whose active pane shows the viewer the test chooses.
class CActiveMainWindow : public CUpdateLogWindow
{
public:
    qint64 GetActiveViewerId() const override { return activeViewer; }
    // Asks the real simulation manager, so the active simulation follows what the test opened and
    // closed, while the active viewer is simply set.
    qint64 GetActiveSimulationId(qint64 viewerId) const override
    {
        return CSimulationManager::Instance()->GetActiveSimulationId(viewerId);
    }

    // -1 stands for no active pane.
    qint64 activeViewer = -1;
};

} // namespace

// There is no cleanup slot here, so a test that opens simulations has to remove them itself.
class TestModuleRegistry : public QObject
{
    Q_OBJECT

private slots:
    void createModulesFillsOnce();
    void findByName_data();
    void findByName();
    void findById_data();
    void findById();
    void bitIndex_data();
    void bitIndex();
    void initializeRunsOnceInOrder();
    void initializeBeforeFillingDoesNotBlockLater();
    void destructionEmptiesThenDeletesInOrder();
    void plainModuleAnswersDefaults();
    void toolBarAndToggleFollowEachOther();
    void actionToolTip_data();
    void actionToolTip();
    void hideUiHidesEverything();
    void partsDeletedByTheirOwnerLeaveTheLists();
    void actionsAreDeletedWithModule();
    void activeSimulationComesFromTheManagers_data();
    void activeSimulationComesFromTheManagers();

private:
    // The widget manager keeps the first main window: one for the run.
    std::unique_ptr<CActiveMainWindow> m_window;
};

// Filling a registry a second time must change nothing: after two calls there are still seven
// modules and not fourteen.
void TestModuleRegistry::createModulesFillsOnce()
{
    CModuleRegistry registry;
    CreateModules(registry);
    CreateModules(registry);

    // The ids have a gap at 4 and 5, so an id is not a position in the list: id 6 sits at index 4.
    const QVector<int> expectedIds{0, 1, 2, 3, 6, 7, 8};
    const QStringList expectedNames{"Kelvo", "PLOT3D", "Dorva", "Fenro",
                                    "CGNS", "CGNS Structured", "CGNS Unstructured"};
    QVector<int> ids;
    QStringList names;
    for (IModuleInterface *module : registry.Modules()) {
        ids.append(module->GetId());
        names.append(module->GetName());
    }
    QCOMPARE(ids, expectedIds);
    QCOMPARE(names, expectedNames);

    // The process-wide registry fills the same way.
    CreateModules(GetModuleRegistry());
    CreateModules(GetModuleRegistry());
    QCOMPARE(GetModuleList().size(), 7);
    // Compares addresses, because the free function must hand out the process-wide list itself and
    // not a copy of it.
    QCOMPARE(&GetModuleList(), &CModuleRegistry::Instance()->Modules());
}

// The name has to match as a whole and in its case. An expected id of -1 stands for no module.
void TestModuleRegistry::findByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expectedId");

    QTest::newRow("exact") << "Kelvo" << 0;
    QTest::newRow("all capitals") << "PLOT3D" << 1;
    QTest::newRow("lower case") << "kelvo" << -1;
    QTest::newRow("upper case") << "KELVO" << -1;
    QTest::newRow("trailing blank") << "Kelvo " << -1;
    // Two other names begin with "CGNS", so a search by prefix could stop at the wrong module.
    QTest::newRow("prefix of two others") << "CGNS" << 6;
    QTest::newRow("with blank") << "CGNS Structured" << 7;
    QTest::newRow("last") << "CGNS Unstructured" << 8;
    QTest::newRow("empty") << "" << -1;
}

void TestModuleRegistry::findByName()
{
    QFETCH(QString, name);
    QFETCH(int, expectedId);

    CModuleRegistry registry;
    CreateModules(registry);
    IModuleInterface *module = FindModuleByName(registry, name);
    if (expectedId < 0) {
        QVERIFY(!module);
    } else {
        QVERIFY(module);
        QCOMPARE(module->GetId(), expectedId);
        QCOMPARE(module->GetName(), name);
    }
}

// An empty expected name means that no module may be found, as for the gap at 4 and 5.
void TestModuleRegistry::findById_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("0") << qint64(0) << "Kelvo";
    QTest::newRow("3") << qint64(3) << "Fenro";
    QTest::newRow("8") << qint64(8) << "CGNS Unstructured";
    QTest::newRow("4 unused") << qint64(4) << "";
    QTest::newRow("5 unused") << qint64(5) << "";
    QTest::newRow("9 no module") << qint64(9) << "";
    QTest::newRow("-1") << qint64(-1) << "";
    // Must not match id 0 through truncation to 32 bits.
    QTest::newRow("2^32") << (qint64(1) << 32) << "";
}

// The id is passed as 64 bits although the modules carry an int, so the comparison must not narrow
// it.
void TestModuleRegistry::findById()
{
    QFETCH(qint64, id);
    QFETCH(QString, expectedName);

    CModuleRegistry registry;
    CreateModules(registry);
    IModuleInterface *module = FindModuleById(registry, id);
    if (expectedName.isEmpty()) {
        QVERIFY(!module);
    } else {
        QVERIFY(module);
        QCOMPARE(module->GetName(), expectedName);
    }
}

// A mask with exactly one bit set gives the position of that bit, so 128, which is 2 to the 7th,
// gives 7. Zero, several bits and negative values give -1.
void TestModuleRegistry::bitIndex_data()
{
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<int>("expected");

    QTest::newRow("1") << qint64(1) << 0;
    QTest::newRow("2") << qint64(2) << 1;
    QTest::newRow("128") << qint64(128) << 7;
    QTest::newRow("4096") << qint64(4096) << 12;
    // Positions above 31 need 64-bit arithmetic; a 32-bit shift or cast would lose the bit.
    QTest::newRow("2^40") << (qint64(1) << 40) << 40;
    QTest::newRow("2^62") << (qint64(1) << 62) << 62;
    QTest::newRow("0") << qint64(0) << -1;
    QTest::newRow("3") << qint64(3) << -1;
    // 96 is 64 + 32, two bits, so there is no single position to return.
    QTest::newRow("96") << qint64(96) << -1;
    QTest::newRow("129") << qint64(129) << -1;
    QTest::newRow("-8") << qint64(-8) << -1;
    QTest::newRow("-1") << qint64(-1) << -1;
    // Too close to a power of two for floating point: as a double this value rounds to 2^62, and a
    // logarithm would wrongly give 62.
    QTest::newRow("2^62 + 1") << ((qint64(1) << 62) + 1) << -1;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << -1;
    // Just one bit is set here, the sign bit, and the answer is still -1. A test for a single bit
    // alone would return 63.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << -1;
}

void TestModuleRegistry::bitIndex()
{
    QFETCH(qint64, mask);
    QFETCH(int, expected);

    const CPlainModule module(0, QStringLiteral("Kelvo"));
    QCOMPARE(module.GetBitIndex(mask), expected);
}

void TestModuleRegistry::initializeRunsOnceInOrder()
{
    // Declared outside the block because the modules still write to it when the registry deletes
    // them.
    QStringList journal;
    {
        CModuleRegistry registry;
        // The registry takes over the raw pointers. The ids 2, 0, 8 are out of order on purpose,
        // so that list order and id order cannot be confused.
        registry.Modules() << new CJournalModule(2, "B", &journal)
                           << new CJournalModule(0, "A", &journal)
                           << new CJournalModule(8, "C", &journal);
        // A second fill must neither add modules nor undo the registration.
        CreateModules(registry);
        // A registry that already holds modules is taken as filled, so the standard ones are not
        // added.
        QCOMPARE(registry.Modules().size(), 3);

        InitializeModules(registry);
        InitializeModules(registry);
        // Three entries after two calls show that the second call initialized nothing, and that
        // the order is that of the list.
        QCOMPARE(journal, QStringList({"init B", "init A", "init C"}));
        journal.clear();
    }
}

// Initializing an empty registry must not mark it as done, or the modules added afterwards would
// never get their call.
void TestModuleRegistry::initializeBeforeFillingDoesNotBlockLater()
{
    QStringList journal;
    CModuleRegistry registry;
    InitializeModules(registry);
    registry.Modules() << new CJournalModule(0, "A", &journal);
    InitializeModules(registry);
    QCOMPARE(journal, QStringList({"init A"}));
    journal.clear();
}

void TestModuleRegistry::destructionEmptiesThenDeletesInOrder()
{
    QStringList journal;
    {
        auto registry = std::make_unique<CModuleRegistry>();
        // Each module gets the registry's address so that it can look at the list from its own
        // destructor.
        registry->Modules() << new CJournalModule(6, "X", &journal, registry.get())
                            << new CJournalModule(1, "Y", &journal, registry.get())
                            << new CJournalModule(3, "Z", &journal, registry.get());
        registry.reset();
    }
    // Already the first entry reports size 0, with three modules still to delete. The list is
    // emptied before the first deletion, so a dying module cannot reach one that is already gone.
    QCOMPARE(journal, QStringList({"delete X (registry size 0)", "delete Y (registry size 0)",
                                   "delete Z (registry size 0)"}));
}

// A plain module is one that overrides nothing, so each optional feature must answer with its
// neutral value: false, null, an empty list, or -1 where an id is expected.
void TestModuleRegistry::plainModuleAnswersDefaults()
{
    CModuleRegistry registry;
    CreateModules(registry);
    int argc = 1;
    char program[] = "vorna";
    // Ends with a null pointer, as the argument list of a real program does.
    char *argv[] = {program, nullptr};
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    QVERIFY(app);

    for (IModuleInterface *module : registry.Modules()) {
        // The bytes need a variable of their own, because the pointer taken from them is used in
        // the messages throughout the loop.
        const QByteArray nameBytes = module->GetName().toUtf8();
        const char *name = nameBytes.constData();
        QVERIFY2(!module->HasPreferencesPage(), name);
        QVERIFY2(!module->CreatePreferencesPage(nullptr), name);
        // Validation passes even though there is no page, so a module without preferences cannot
        // hold up the others.
        QVERIFY2(module->ValidatePreferencesPage(nullptr), name);
        QCOMPARE(module->RunCommandLine(*app, argc, argv), 1);
        QVERIFY2(!module->CanCreateSimulation(), name);
        QCOMPARE(module->NewSimulation(), qint64(-1));
        QVERIFY2(!module->CanSaveSimulation(5), name);
        QVERIFY2(!module->CanSaveSimulationAs(5), name);
        QVERIFY2(!module->SaveSimulation(QStringLiteral("/tmp/x.vorna"), 5), name);
        QVERIFY2(!module->HandlesSimulationFiles(), name);
        QCOMPARE(module->OpenSimulation(QStringLiteral("/tmp/x.vorna"), -1), qint64(-1));
        QVERIFY2(!module->CanAnalyze(), name);
        QCOMPARE(module->OpenSolutionDirectory(QString(), -1), qint64(-1));
        QCOMPARE(module->OpenSimulationFromBytes(QByteArray("abc"), -1), qint64(-1));
        QVERIFY2(!module->HasSimulationActions(5), name);
        QVERIFY2(!module->CreateTransientDataMenu(1), name);
        QVERIFY2(module->GetMenus().isEmpty() && module->GetToolBars().isEmpty()
                     && module->GetToolBarToggleActions().isEmpty()
                     && module->GetToolBarAreas().isEmpty() && module->GetDocks().isEmpty()
                     && module->GetImportActions().isEmpty()
                     && module->GetExportActions().isEmpty(),
                 name);
        QVERIFY2(!module->IsGroupedCategory(1), name);
        QCOMPARE(module->GetCategoryName(1), QString());
        QVERIFY2(module->GetCategoryIcon(1).isNull(), name);
        QCOMPARE(module->GetDefaultMask(5), qint64(0));
        QVERIFY2(module->GetCategoryMasks(5).isEmpty(), name);
    }
}

void TestModuleRegistry::toolBarAndToggleFollowEachOther()
{
    CUiModule module;
    // The caller owns the toolbar, which is why it goes straight into a unique_ptr. The module
    // keeps a plain pointer to it along with its area and its toggle action.
    std::unique_ptr<QToolBar> toolBar(
        module.CreateToolBar(QStringLiteral("Mask Toolbar"), Qt::TopToolBarArea, QStringLiteral("Mask")));
    // The object name is the title with its blank removed.
    QCOMPARE(toolBar->objectName(), QStringLiteral("MaskToolbar"));
    QCOMPARE(toolBar->windowTitle(), QStringLiteral("Mask Toolbar"));
    QCOMPARE(module.GetToolBars(), QVector<QToolBar *>{toolBar.get()});
    QCOMPARE(module.GetToolBarAreas(), QVector<int>{int(Qt::TopToolBarArea)});
    QCOMPARE(module.GetToolBarToggleActions().size(), 1);

    QAction *toggle = module.GetToolBarToggleActions().first();
    QCOMPARE(toggle->text(), QStringLiteral("Mask"));
    QVERIFY(toggle->isCheckable());
    // The toggle starts out checked although the toolbar has not been shown yet.
    QVERIFY(toggle->isChecked());

    toolBar->show();
    QVERIFY(toolBar->isVisible());
    toggle->setChecked(false);
    QVERIFY(!toolBar->isVisible());
    toggle->setChecked(true);
    QVERIFY(toolBar->isVisible());
    // Hiding the toolbar itself (its context menu does this) unchecks the action.
    toolBar->hide();
    // The link works both ways: the action drives the toolbar, and hiding the toolbar by other
    // means comes back to the action.
    QVERIFY(!toggle->isChecked());
}

void TestModuleRegistry::actionToolTip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("expected");

    // With no tool tip of its own, the action shows its text "Open Grid".
    QTest::newRow("empty tool tip shows the text") << "Open Grid" << "" << "Open Grid";
    QTest::newRow("own tool tip") << "Open" << "Open a grid file" << "Open a grid file";
}

void TestModuleRegistry::actionToolTip()
{
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, expected);

    CUiModule module;
    QAction *action = module.CreateAction(QString(), text, toolTip);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->toolTip(), expected);
}

// Collects one part of each sort the module can hold, since HideUi has to go through separate
// lists for them.
void TestModuleRegistry::hideUiHidesEverything()
{
    CUiModule module;
    std::unique_ptr<QMenu> menu(module.CreateMenu(QStringLiteral("Run")));
    QAction *inMenu = module.CreateAction(QString(), QStringLiteral("Start"), QString());
    menu->addAction(inMenu);
    std::unique_ptr<QToolBar> toolBar(
        module.CreateToolBar(QStringLiteral("Run Toolbar"), Qt::LeftToolBarArea, QStringLiteral("Run")));
    auto dock = std::make_unique<QDockWidget>(QStringLiteral("Zones"));
    module.AddDock(dock.get());
    auto importAction = std::make_unique<QAction>(QStringLiteral("Import"));
    auto exportAction = std::make_unique<QAction>(QStringLiteral("Export"));
    module.AddImport(importAction.get());
    module.AddExport(exportAction.get());

    // Widgets start out hidden, so they must be shown first or the checks after HideUi would hold
    // without it.
    toolBar->show();
    dock->show();
    QVERIFY(toolBar->isVisible() && dock->isVisible());

    module.HideUi();

    // A menu is taken out of its menu bar by hiding its menu action, so that is what gets checked
    // and not the menu widget.
    QVERIFY(!menu->menuAction()->isVisible());
    QVERIFY(!toolBar->isVisible());
    QVERIFY(!dock->isVisible());
    QVERIFY(!importAction->isVisible());
    QVERIFY(!exportAction->isVisible());
    QVERIFY(!inMenu->isVisible());
    // The toggles have to vanish as well; a visible one would let the user bring back a hidden
    // toolbar.
    for (QAction *toggle : module.GetToolBarToggleActions())
        QVERIFY(!toggle->isVisible());
}

void TestModuleRegistry::partsDeletedByTheirOwnerLeaveTheLists()
{
    // The main window adopts toolbars and docks and deletes them with itself.
    CUiModule module;
    // A raw pointer, because the test deletes this toolbar early in place of the main window. The
    // second one stays alive to show what remains in the lists.
    auto *first = module.CreateToolBar(QStringLiteral("Create Toolbar"), Qt::TopToolBarArea, QStringLiteral("Create"));
    std::unique_ptr<QToolBar> second(
        module.CreateToolBar(QStringLiteral("Run Toolbar"), Qt::LeftToolBarArea, QStringLiteral("Run")));
    auto *gone = new QDockWidget(QStringLiteral("Zones"));
    auto kept = std::make_unique<QDockWidget>(QStringLiteral("Bodies"));
    module.AddDock(gone);
    module.AddDock(kept.get());
    // The module is not told about these deletions; it has to notice the destruction of its parts
    // by itself.
    delete first;
    delete gone;

    QCOMPARE(module.GetToolBars(), QVector<QToolBar *>{second.get()});
    // The areas stay beside their toolbars.
    QCOMPARE(module.GetToolBarAreas(), QVector<int>{Qt::LeftToolBarArea});
    // The dock was appended directly and not built by the module, yet a deleted one has to leave
    // the list all the same.
    QCOMPARE(module.GetDocks(), QVector<QDockWidget *>{kept.get()});
    second->show();
    kept->show();
    // Goes through the lists again, so a leftover pointer to a deleted toolbar or dock would be
    // used here.
    module.HideUi();
    QVERIFY(!second->isVisible());
    QVERIFY(!kept->isVisible());
}

void TestModuleRegistry::actionsAreDeletedWithModule()
{
    // These pointers turn null when their object is destroyed, which makes the moment of deletion
    // visible.
    QPointer<QAction> action;
    QPointer<QAction> toggle;
    std::unique_ptr<QToolBar> toolBar;
    {
        CUiModule module;
        action = module.CreateAction(QString(), QStringLiteral("Start"), QString());
        // Owned outside the block, so the toolbar outlives the module and also its own toggle
        // action.
        toolBar.reset(module.CreateToolBar(QStringLiteral("T"), Qt::TopToolBarArea, QStringLiteral("T")));
        toggle = module.GetToolBarToggleActions().first();
    }
    // The module's destructor only schedules the deletion, so the action is still there right
    // after the block.
    QVERIFY(action);
    // No event loop runs inside a test function, so the scheduled deletions have to be carried out
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!action);
    QVERIFY(!toggle);
    // The toolbar is not the module's to delete.
    QVERIFY(toolBar);
}

void TestModuleRegistry::activeSimulationComesFromTheManagers_data()
{
    QTest::addColumn<qint64>("activeViewer");
    QTest::addColumn<bool>("closeFirst");
    QTest::addColumn<bool>("expectSimulation");

    QTest::newRow("pane showing the simulation") << qint64(4) << false << true;
    QTest::newRow("simulation closed") << qint64(4) << true << false;
    // No simulation is ever put into viewer 9, so the viewer is reported but has no simulation.
    QTest::newRow("pane of an empty viewer") << qint64(9) << false << false;
    QTest::newRow("no active pane") << qint64(-1) << false << false;
}

void TestModuleRegistry::activeSimulationComesFromTheManagers()
{
    QFETCH(qint64, activeViewer);
    QFETCH(bool, closeFirst);
    QFETCH(bool, expectSimulation);

    CUiModule module;
    // Only the first row can check this state, because the window registered here stays for the
    // remaining rows.
    if (!m_window) {
        // Before any main window exists nothing is active and redraws go nowhere.
        QCOMPARE(module.GetActiveViewerId(), qint64(-1));
        QCOMPARE(module.GetActiveSimulationId(), qint64(-1));
        QVERIFY(!module.GetActiveSimulation());
        // Nothing to compare here: the call just has to return when there is no window to pass it
        // to.
        module.UpdateViewer(4);
        m_window.reset(new CActiveMainWindow);
        CWidgetManager::Instance()->RegisterWidget(m_window.get(), CWidgetManager::Widget_MainWindow);
    }
    // The window is shared by the rows, so both its viewer and its log have to be set afresh.
    m_window->activeViewer = activeViewer;
    m_window->updates.clear();

    CSimulationManager *simulations = CSimulationManager::Instance();
    // A simulation in another viewer is not the active one.
    auto *other = new CFakeSimulation(QStringLiteral("other"));
    // Active in viewer 5, which no row chooses, so finding this simulation would mean that the
    // viewer had been ignored.
    simulations->SetActiveSimulation(5, simulations->AddSimulation(other, 5));
    auto *simulation = new CFakeSimulation(QStringLiteral("shown"));
    const qint64 id = simulations->AddSimulation(simulation, 4);
    simulations->SetActiveSimulation(4, id);
    if (closeFirst)
        simulations->CloseSimulationInViewer(id, 4);

    QCOMPARE(module.GetActiveViewerId(), activeViewer);
    // Closing the simulation or choosing an empty viewer gives -1 here, while the viewer id above
    // is still reported as chosen.
    QCOMPARE(module.GetActiveSimulationId(), expectSimulation ? id : qint64(-1));
    // In the closed row the local pointer is no longer valid, and the conditional then leaves it
    // alone and expects null.
    QCOMPARE(module.GetActiveSimulation(), expectSimulation ? static_cast<ISimulation *>(simulation) : nullptr);

    // The module's redraw keeps the viewer's controls up to date.
    module.UpdateViewer(activeViewer);
    // For viewer 4 the entry reads "4 0 1". Even -1 is passed on to the window as it is.
    QCOMPARE(m_window->updates, QStringList{QStringLiteral("%1 0 1").arg(activeViewer)});

    // The viewers are removed and pending deletions flushed here so that the next row starts with
    // an empty simulation manager.
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Creates a QApplication, which the widgets and the command line check need; a core application
// would not do.
QTEST_MAIN(TestModuleRegistry)
#include "tst_moduleregistry.moc"
