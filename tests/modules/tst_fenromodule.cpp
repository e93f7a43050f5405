// The Fenro module: its place in the program's registry, its actions, the
// help catalogue and the docks it sets up with, the actions a new and an
// analysed simulation offer, its run dialog, and the framework's commands
// reaching the Fenro simulation's own operations.

#include "plot3dmodulefixture.h"

#include "unstructured/unsfixture.h"

#include "app/applicationmodules.h"
#include "frame/moduleregistry.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/fenro/fenrobcdatadock.h"
#include "modules/fenro/fenromodule.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"
#include "modules/fenro/fenrosolverdatadock.h"
#include "modules/fenro/fenrounsblockdatadock.h"
#include "modules/fenro/model/fenrohelpcatalogue.h"
#include "modules/unstructured/unstructuredselection.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Triggers the module's actions and calls its methods against scripted prompts and dialogs, then
// checks the simulation, the written files and the docks and actions on offer. init builds a fresh
// environment, module, dialog runner and temporary folder for each test. AddActive puts a
// simulation into the active viewer and makes it the active one, which is the one the triggered
// actions work on. Two lookup functions turn the role and slot names of the action rows into
// action pointers and member functions. Tests that need CGNS data write their own grids and add
// fields through the CGNS library.
constexpr qint64 kFenroModuleViewer = 621;

using FenroModuleSlot = void (CUnstructuredModule::*)();

QAction *FenroActionOfRole(const CFenroModule &module, const QString &role)
{
    // Built anew on each call because the pointers belong to the module passed in. A role not
    // listed gives null, which the actions test catches before it uses the pointer.
    const QMap<QString, QAction *> actions{
        {"create coordinate surface", module.CreateCoordinateSurfaceAction()},
        {"create ISO surface", module.CreateISOSurfaceAction()},
        {"create extreme point", module.CreateExtremePointAction()},
        {"create streamline", module.CreateStreamlineAction()},
        {"coordinate surfaces", module.CoordinateSurfacesToggle()},
        {"ISO surfaces", module.ISOSurfacesToggle()},
        {"extreme point", module.ExtremePointToggle()},
        {"log files", module.LogFilesToggle()},
        {"solver", module.SolverAction()},
        {"start run", module.StartRunAction()},
        {"stop run", module.StopRunAction()},
        {"import CGNS", module.ImportCgnsAction()},
        {"import STAR CD", module.ImportStarCDAction()},
        {"export input file", module.ExportInputFileAction()},
    };
    return actions.value(role);
}

const QMap<QString, FenroModuleSlot> &FenroModuleSlots()
{
    // The last five slots are named through a derived class. A pointer to a derived member does
    // not turn into a pointer to a base member by itself, so the casts bring them to one type;
    // calling through them needs an object of that derived class. The keys are the names used in
    // the slot column of the action rows.
    static const QMap<QString, FenroModuleSlot> table{
        {"SlotCreateCoordinateSurface", &CUnstructuredModule::SlotCreateCoordinateSurface},
        {"SlotCreateISOSurface", &CUnstructuredModule::SlotCreateISOSurface},
        {"SlotCreateExtremePoint", &CUnstructuredModule::SlotCreateExtremePoint},
        {"SlotCreateStreamline", &CUnstructuredModule::SlotCreateStreamline},
        {"SlotImportCgns", &CUnstructuredModule::SlotImportCgns},
        {"SlotSolver", static_cast<FenroModuleSlot>(&CUnstructuredSolverModule::SlotSolver)},
        {"SlotStartRun", static_cast<FenroModuleSlot>(&CUnstructuredSolverModule::SlotStartRun)},
        {"SlotStopRun", static_cast<FenroModuleSlot>(&CUnstructuredSolverModule::SlotStopRun)},
        {"SlotImportStarCD", static_cast<FenroModuleSlot>(&CUnstructuredSolverModule::SlotImportStarCD)},
        {"SlotExportInputFile", static_cast<FenroModuleSlot>(&CUnstructuredSolverModule::SlotExportInputFile)},
    };
    return table;
}

// The six post-processing actions whose visibility the module decides.
QList<QAction *> FenroPostProcessingActions(const CFenroModule &module)
{
    // The order matters: postProcessingActions treats the first entry as the one that depends on
    // the origin and the other five as always visible.
    return {module.CreateCoordinateSurfaceAction(), module.CreateISOSurfaceAction(),
            module.CreateExtremePointAction(),      module.CoordinateSurfacesToggle(),
            module.ISOSurfacesToggle(),             module.ExtremePointToggle()};
}

QByteArray FenroModuleRead(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a search in its text fails the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestFenroModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registryHoldsFenroAtThree();
    void helpCatalogueLoaded();
    void actions_data();
    void actions();
    void docks();
    void postProcessingActions_data();
    void postProcessingActions();
    void runDialogRejected_data();
    void runDialogRejected();
    void importsAndExportReachTheSimulation();
    void analysedFolderIsAFenroSimulation();
    void refreshKeepsTheRecordsRequests();

private:
    // A Fenro simulation of the origin in the viewer, made active.
    CFenroSimulation *AddActive(qint64 origin);

    std::unique_ptr<CModuleEnvironment> m_environment;
    std::unique_ptr<CFenroModule> m_module;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    // Holds the raw pointer of m_runner and must be released before it.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Taken once before the first module exists. By the time a test reads it, init has made a
    // module, so the state before can be compared with the state after.
    QStringList m_helpBefore;
};

void TestFenroModule::initTestCase()
{
    InitializeUiResources();
    // Nothing has filled the catalogue yet: the module does.
    m_helpBefore = GetFenroLogKeywords(FenroHelpSection_Blocks);
}

void TestFenroModule::init()
{
    m_environment = std::make_unique<CModuleEnvironment>();
    m_module = std::make_unique<CFenroModule>();
    m_module->Initialize();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
    m_dir = std::make_unique<QTemporaryDir>();
    // When a check in init fails, QtTest records the failure and does not run the test itself.
    QVERIFY(m_dir->isValid());
    CModuleEnvironment::Window().activeViewer = kFenroModuleViewer;
}

void TestFenroModule::cleanup()
{
    m_runnerScope.reset();
    m_runner.reset();
    // The docks test has already passed this pointer to DeleteModule, so the call then meets it a
    // second time. The environment has to outlive the module and is released after it.
    DeleteModule(m_module);
    m_environment.reset();
    m_dir.reset();
}

CFenroSimulation *TestFenroModule::AddActive(qint64 origin)
{
    auto *simulation = new CFenroSimulation;
    // The origin is set before the manager gets the simulation, so it is in place by the time the
    // module first looks at it.
    simulation->SetSimulationOrigin(origin);
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, kFenroModuleViewer);
    // The actions take no simulation as an argument; this id tells them which one to work on.
    CModuleEnvironment::Window().activeSimulation = id;
    return simulation;
}

void TestFenroModule::registryHoldsFenroAtThree()
{
    // Both install calls return what was installed before. The inner block destroys the registry
    // and its modules first, and then the two makers are put back in reverse order.
    const ModuleMaker previous = InstallModuleMaker(&ApplicationModules::MakeModule);
    IBlockSelectableMaker *testMaker = CBlock::InstallSelectableMaker(nullptr);
    {
        CModuleRegistry registry;
        CreateModules(registry);
        // The 3 here is the module's id, while the 3 checked below is its place in the list. The
        // searches by id and by name must reach the same object.
        auto *fenro = dynamic_cast<CFenroModule *>(FindModuleById(registry, 3));
        QVERIFY(fenro);
        QCOMPARE(fenro->GetName(), QStringLiteral("Fenro"));
        QCOMPARE(FindModuleByName(registry, QStringLiteral("Fenro")), fenro);
        // Fourth, after Kelvo, PLOT3D and Dorva.
        QCOMPARE(registry.Modules().indexOf(fenro), 3);
    }
    CBlock::InstallSelectableMaker(testMaker);
    InstallModuleMaker(previous);
}

void TestFenroModule::helpCatalogueLoaded()
{
    // Without this check the two below would prove little, since a catalogue filled by something
    // else would pass them too.
    QVERIFY(m_helpBefore.isEmpty());
    QVERIFY(!GetFenroLogKeywords(FenroHelpSection_Blocks).isEmpty());
    QVERIFY(!GetFenroPlotKeywords(FenroHelpSection_Gas).isEmpty());
}

void TestFenroModule::actions_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("checkable");
    // An empty slot means that the action is connected to none of the slots in the table, as with
    // the four toggles. An empty icon means that the action must have no icon, as with the imports
    // and the export.
    QTest::addColumn<QString>("slot");
    QTest::newRow("create coordinate surface") << "create coordinate surface" << "Coordinate Surface"
                                               << ":/Icons/coordinatesurface_new.png" << false
                                               << "SlotCreateCoordinateSurface";
    QTest::newRow("create ISO surface") << "create ISO surface" << "ISO Surface" << ":/Icons/multiphase_new.png"
                                        << false << "SlotCreateISOSurface";
    QTest::newRow("create extreme point") << "create extreme point" << "Extreme Point" << ":/Icons/extreme_new.png"
                                          << false << "SlotCreateExtremePoint";
    QTest::newRow("create streamline") << "create streamline" << "Streamlines" << ":/Icons/Streamlines_new.png"
                                       << false << "SlotCreateStreamline";
    QTest::newRow("coordinate surfaces") << "coordinate surfaces" << "Coordinate Surfaces"
                                         << ":/Icons/coordinatesurface.png" << true << "";
    QTest::newRow("ISO surfaces") << "ISO surfaces" << "ISO Surfaces" << ":/Icons/multiphase.png" << true << "";
    QTest::newRow("extreme point") << "extreme point" << "Extreme Point" << ":/Icons/extreme.png" << true << "";
    QTest::newRow("log files") << "log files" << "Log Files" << ":/Icons/log.png" << true << "";
    QTest::newRow("solver") << "solver" << "Solver..." << ":/Icons/solver.png" << false << "SlotSolver";
    QTest::newRow("start run") << "start run" << "Start Run..." << ":/Icons/start.ico" << false << "SlotStartRun";
    QTest::newRow("stop run") << "stop run" << "Stop Run" << ":/Icons/stop.ico" << false << "SlotStopRun";
    QTest::newRow("import CGNS") << "import CGNS" << "CGNS..." << "" << false << "SlotImportCgns";
    QTest::newRow("import STAR CD") << "import STAR CD" << "STAR CD..." << "" << false << "SlotImportStarCD";
    QTest::newRow("export input file") << "export input file" << "Input File..." << "" << false
                                       << "SlotExportInputFile";
}

void TestFenroModule::actions()
{
    QFETCH(QString, role);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(bool, checkable);
    QFETCH(QString, slot);
    QAction *action = FenroActionOfRole(*m_module, role);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->isCheckable(), checkable);
    // An empty path demands a null icon. Otherwise the action's icon is compared as pixels with
    // one loaded from the path, because two QIcon objects cannot be compared directly.
    if (icon.isEmpty())
        QVERIFY(action->icon().isNull());
    else
        QCOMPARE(action->icon().pixmap(16).toImage(), QIcon(icon).pixmap(16).toImage());
    // Disconnecting succeeds only for the connection that exists.
    for (auto it = FenroModuleSlots().cbegin(); it != FenroModuleSlots().cend(); ++it) {
        // The wrong slots are tried first and each attempt must fail. For a row without a slot the
        // name matches no key, so all ten are tried.
        if (it.key() != slot)
            QVERIFY2(!disconnect(action, &QAction::triggered, m_module.get(), it.value()), qPrintable(it.key()));
    }
    // Success removes the connection, but this does not carry over: init builds a new module for
    // each row.
    if (!slot.isEmpty())
        QVERIFY(disconnect(action, &QAction::triggered, m_module.get(), FenroModuleSlots().value(slot)));
}

void TestFenroModule::docks()
{
    // The order of the docks is part of what is checked. So are their object names, by which
    // QMainWindow tells docks apart when it saves and restores its layout.
    const QVector<QDockWidget *> docks = m_module->GetDocks();
    QCOMPARE(docks.size(), 3);
    QVERIFY(qobject_cast<CFenroUnsBlockDataDock *>(docks.first()));
    QCOMPARE(docks.first()->objectName(), QStringLiteral("CFenroUnsBlockDataDock"));
    QVERIFY(qobject_cast<CFenroBCDataDock *>(docks.at(1)));
    QCOMPARE(docks.at(1)->objectName(), QStringLiteral("CFenroBCDataDock"));
    QVERIFY(qobject_cast<CFenroSolverDataDock *>(docks.at(2)));
    QCOMPARE(docks.at(2)->objectName(), QStringLiteral("CFenroSolverDataDock"));

    // A dock no main window took goes with the module; one that was taken
    // stays with its owner.
    QPointer<QDockWidget> loose = docks.first();
    DeleteModule(m_module);
    QVERIFY(loose.isNull());

    // The plain widget plays the part of a main window. It is declared before the module and so
    // outlives it, and it deletes the adopted dock at the end of the test.
    QWidget owner;
    auto taken = std::make_unique<CFenroModule>();
    taken->Initialize();
    QPointer<QDockWidget> adopted = taken->GetDocks().first();
    adopted->setParent(&owner);
    DeleteModule(taken);
    QVERIFY(!adopted.isNull());
}

void TestFenroModule::postProcessingActions_data()
{
    QTest::addColumn<qint64>("origin");
    QTest::addColumn<bool>("coordinateSurfaces");
    // The flag is the expected visibility of the action that creates coordinate surfaces: hidden
    // for a new simulation, shown for analysed results.
    QTest::newRow("new simulation") << UnstructuredSelection::kOriginNew << false;
    QTest::newRow("analysed results") << UnstructuredSelection::kOriginResults << true;
}

void TestFenroModule::postProcessingActions()
{
    QFETCH(qint64, origin);
    QFETCH(bool, coordinateSurfaces);
    // Set up: all six are offered.
    for (QAction *action : FenroPostProcessingActions(*m_module))
        QVERIFY2(action->isVisible(), qPrintable(action->text()));
    const qint64 id = AddActive(origin)->GetSimulationId();
    // Visibility is settled when the user interface is shown for a simulation, so the module is
    // hidden and shown once before the actions are read.
    m_module->HideUi();
    m_module->ShowUi(id);
    const QList<QAction *> six = FenroPostProcessingActions(*m_module);
    QCOMPARE(six.first()->isVisible(), coordinateSurfaces);
    // Starts at 1 because the first action was compared with the row's flag above; the other five
    // stay visible for both origins.
    for (int n = 1; n < six.size(); ++n)
        QVERIFY2(six.at(n)->isVisible(), qPrintable(six.at(n)->text()));
}

void TestFenroModule::runDialogRejected_data()
{
    QTest::addColumn<bool>("fenroSimulation");
    QTest::newRow("rejected by the user") << true;
    QTest::newRow("a simulation of another kind") << false;
}

void TestFenroModule::runDialogRejected()
{
    QFETCH(bool, fenroSimulation);
    ISimulation *simulation = nullptr;
    if (fenroSimulation) {
        simulation = AddActive(UnstructuredSelection::kOriginNew);
    } else {
        // A Dorva simulation is made active in the Fenro module, so Start Run has a target, though
        // not one of its own kind.
        simulation = new CDorvaSimulation;
        CModuleEnvironment::Window().activeSimulation =
            CSimulationManager::Instance()->AddSimulation(simulation, kFenroModuleViewer);
    }
    // A folder of its own that starts empty, so that any file a run leaves behind shows up in the
    // last check.
    const QString run = m_dir->filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(run));
    simulation->SetString(QStringLiteral("Run.WorkingDirectory"), run, QString());
    QString dialogName;
    // The step notes which dialog was shown and rejects it. If no dialog appears the name stays
    // empty and the step stays queued, which is what the row with the other kind expects.
    m_runner->QueueDialog([&dialogName](QDialog &dialog) {
        dialogName = dialog.objectName();
        return int(QDialog::Rejected);
    });

    m_module->StartRunAction()->trigger();

    QCOMPARE(dialogName, fenroSimulation ? QStringLiteral("CFenroRunDialog") : QString());
    // One step left over proves that the wrong kind of simulation was turned away before any
    // dialog was run.
    QCOMPARE(m_runner->PendingSteps(), fenroSimulation ? 0 : 1);
    QVERIFY(!simulation->IsRunning());
    QVERIFY(QDir(run).isEmpty());
}

void TestFenroModule::importsAndExportReachTheSimulation()
{
    CFenroSimulation *simulation = AddActive(UnstructuredSelection::kOriginNew);
    const QString grid = m_dir->filePath(QStringLiteral("nose.cgns"));
    // The zone is called Nose and the file nose, so the exported text can show which of the two
    // names the block.
    QVERIFY(UnsFixture::WriteCgns(grid, {UnsFixture::BoxZone("Nose")}));
    const QString deck = m_dir->filePath(QStringLiteral("cap.inp"));
    QVERIFY(UnsFixture::WriteBytes(deck, "RDEF,1,outer\n"));
    const QString exported = m_dir->filePath(QStringLiteral("exported.inp"));
    CScriptedPromptService &prompt = m_environment->prompt;
    prompt.ClearTranscript();
    // The answers are used up in the order they are queued, so these lines must follow the order
    // of the three triggers below.
    prompt.QueueFiles({grid});
    prompt.QueueFiles({deck});
    prompt.QueueFiles({exported});

    m_module->ImportCgnsAction()->trigger();
    m_module->ImportStarCDAction()->trigger();
    m_module->ExportInputFileAction()->trigger();

    QStringList titles;
    for (const CScriptedPromptService::SAsked &asked : prompt.Transcript())
        titles.append(asked.title);
    // Just the first three titles are compared; prompts that come later are left open. The extra
    // brackets keep the commas of the list from being read as separate macro arguments.
    QCOMPARE(titles.mid(0, 3), (QStringList{"Select CGNS File", "Select Star CD file", "Save Input File"}));
    // The name comes from the first file imported, and the second import, of cap.inp, leaves it
    // alone.
    QCOMPARE(simulation->GetName(), QStringLiteral("nose-Fenro"));
    const QList<CItem *> blocks = simulation->GetItemsOfKind(CFenroSimulation::kBlockKind);
    QCOMPARE(blocks.size(), 2);
    // Blocks keep the order of import: the CGNS grid is at 0 and the STAR CD one at 1.
    QVERIFY(dynamic_cast<CFenroUnsBlock *>(blocks.at(1)));
    QCOMPARE(blocks.at(1)->GetNamePart(0), QStringLiteral("cap"));
    // Each import is one undo step.
    QCOMPARE(simulation->GetChangeDepth(), qint64(0));
    const QByteArray input = FenroModuleRead(exported);
    // A file of one zone names its block after the file.
    QVERIFY(input.contains("--uns\n\t-name nose\n"));
    QVERIFY(input.contains("--uns\n\t-name cap\n"));
}

void TestFenroModule::analysedFolderIsAFenroSimulation()
{
    // The folder name is also the source of the simulation's name, and its space must survive in
    // it.
    const QString folder = m_dir->filePath(QStringLiteral("ablation run"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(UnsFixture::WriteCgns(folder + QStringLiteral("/heat.cgns"), {UnsFixture::BoxZone()}));
    int fn = 0;
    // Opened to modify, because the grid is already in the file and a solution is to be added to
    // it. The CGNS calls return 0 on success and count bases and zones from 1.
    QVERIFY(cg_open(QFile::encodeName(folder + QStringLiteral("/heat.cgns")).constData(), CG_MODE_MODIFY, &fn) == 0);
    int solution = 0;
    int field = 0;
    // cg_field_write takes the number of values from the zone and not from the array, so there
    // must be one for each vertex of the box, eight here.
    const double values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    QVERIFY(cg_sol_write(fn, 1, 1, "FlowSolution", CGNS_ENUMV(Vertex), &solution) == 0);
    QVERIFY(cg_field_write(fn, 1, 1, solution, CGNS_ENUMV(RealDouble), "Temperature", values, &field) == 0);
    // The file has to be closed before the module opens it, so that the new field is surely on
    // disk.
    QVERIFY(cg_close(fn) == 0);
    // This answers the folder prompt the open raises, as no directory is passed to it.
    m_environment->prompt.QueueFiles({folder});

    const qint64 id = m_module->OpenSolutionDirectory(QString(), -1);

    auto *simulation = dynamic_cast<CFenroSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    QVERIFY(simulation);
    QCOMPARE(simulation->GetName(), QStringLiteral("ablation run-Fenro"));
    QCOMPARE(simulation->GetSimulationOrigin(), UnstructuredSelection::kOriginResults);
    QCOMPARE(simulation->GetItemsOfKind(CFenroSimulation::kBlockKind).size(), 1);
    QVERIFY(m_module->HasSimulationActions(id));
    QCOMPARE(m_environment->prompt.Transcript().first().title, QStringLiteral("Select Fvlayout root files folder"));
}

void TestFenroModule::refreshKeepsTheRecordsRequests()
{
    const QString folder = m_dir->path();
    QVERIFY(UnsFixture::WriteCgns(folder + QStringLiteral("/grid.cgns"),
                                  {UnsFixture::BoxZone("Skin"), UnsFixture::BoxZone("Core")}));
    CFenroSimulation *simulation = AddActive(UnstructuredSelection::kOriginResults);
    QVERIFY(simulation->ImportCgnsFile(folder + QStringLiteral("/grid.cgns")));
    // The refresh reads the newest result of the folder: the same grid.
    QVERIFY(QFile::copy(folder + QStringLiteral("/grid.cgns"), folder + QStringLiteral("/result.cgns")));
    int fn = 0;
    // Adding the fields also changes result.cgns after grid.cgns was written, which fits its part
    // as the newer of the two.
    QVERIFY(cg_open(QFile::encodeName(folder + QStringLiteral("/result.cgns")).constData(), CG_MODE_MODIFY, &fn) == 0);
    const double values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Both zones get a solution, so the refresh finds a field for each of the two blocks.
    for (int zone = 1; zone <= 2; ++zone) {
        int solution = 0;
        int field = 0;
        QVERIFY(cg_sol_write(fn, 1, zone, "FlowSolution", CGNS_ENUMV(Vertex), &solution) == 0);
        QVERIFY(cg_field_write(fn, 1, zone, solution, CGNS_ENUMV(RealDouble), "Temperature", values, &field) == 0);
    }
    QVERIFY(cg_close(fn) == 0);
    CFenroSolver &solver = simulation->GetSolver();
    // The requests are set after the import and before the refresh. A refresh that built the
    // solver's records anew from the file would lose them.
    solver.SetLogParameterList(0, {QStringLiteral("heat")});
    solver.SetLogScopeInfoList(0, {IVector3D(0, 2, CFenroSolver::kAnyScope)});

    QVERIFY(m_module->CreateTransientDataMenu(simulation->GetSimulationId()));

    // Still two blocks: had the refresh added the zones of the result to the existing ones, there
    // would be four.
    QCOMPARE(simulation->GetItemsOfKind(CFenroSimulation::kBlockKind).size(), 2);
    QCOMPARE(solver.GetLogParameterList(0), QStringList{QStringLiteral("heat")});
}

QTEST_MAIN(TestFenroModule)
#include "tst_fenromodule.moc"
