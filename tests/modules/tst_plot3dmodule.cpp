// The PLOT3D module's actions, menus and toolbar, its mask actions and
// item-panel groups, its action states and its place in the registry.

#include "plot3dmodulefixture.h"

#include "frame/moduleregistry.h"
#include "modules/plot3d/boundary/boundaryface.h"
#include "modules/plot3d/plot3ddialog.h"
#include "modules/plot3d/plot3dmoduleregistration.h"
#include "modules/plot3d/plot3drecordsource.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

namespace
{
// Checks a module built anew for every case, comparing its actions, masks, menu entries and
// visibility with literal tables. The helpers turn action lists into texts, role names into
// actions and slot names into member pointers, so the data functions can hold plain strings. Cases
// that need a simulation make a CCommandsFixture on this viewer inside the test, change it, and
// then ask the module by simulation id. The registry case works with its own registry and swaps
// process-wide makers, so it must put them back in order before it ends.
constexpr qint64 kPlot3DModuleViewer = 601;

using ModuleSlot = void (CPlot3DModule::*)();

// A separator becomes "|", so a single list comparison checks the wording, the order and the
// grouping of a menu at once.
QStringList Texts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// Hands a QList copy to the overload above, so both container types share the separator rule. Only
// the pointers are copied. The two overloads can coexist only while QVector and QList are distinct
// types, as in Qt 5.
QStringList Texts(const QVector<QAction *> &actions)
{
    return Texts(actions.toList());
}

// The keys must match the role column of actions_data. An unknown role gives a null pointer, which
// actions() checks before it uses the action. A role is needed because a text does not identify an
// action: the import and the export are both called "Plot3D...".
QAction *ActionOfRole(const CPlot3DModule &module, const QString &role)
{
    const QMap<QString, QAction *> actions{
        {"create surface", module.CreateSurfaceAction()},
        {"create coordinate surface", module.CreateCoordinateSurfaceAction()},
        {"create ISO surface", module.CreateIsoSurfaceAction()},
        {"create extreme point", module.CreateExtremePointAction()},
        {"create streamline", module.CreateStreamlineAction()},
        {"modify", module.ModifyAction()},
        {"unify", module.UnifyAction()},
        {"import PLOT3D", module.ImportPlot3DAction()},
        {"import display", module.ImportDisplayAction()},
        {"import FieldView restart", module.ImportFieldViewAction()},
        {"export PLOT3D", module.ExportPlot3DAction()},
    };
    return actions.value(role);
}

// Lets a data row name a slot by string. actions() also walks the whole table to look for stray
// connections, so a slot that is not listed here is not looked for.
const QMap<QString, ModuleSlot> &Slots()
{
    // Built once and returned by reference. The loop in actions() takes cbegin() and cend() from
    // two separate calls, and these must point into the same map; a map returned by value would
    // give iterators of two different objects.
    static const QMap<QString, ModuleSlot> table{
        {"SlotCreateSurface", &CPlot3DModule::SlotCreateSurface},
        {"SlotCreateCoordinateSurface", &CPlot3DModule::SlotCreateCoordinateSurface},
        {"SlotCreateISOSurface", &CPlot3DModule::SlotCreateISOSurface},
        {"SlotCreateExtremePoint", &CPlot3DModule::SlotCreateExtremePoint},
        {"SlotCreateStreamline", &CPlot3DModule::SlotCreateStreamline},
        {"SlotModify", &CPlot3DModule::SlotModify},
        {"SlotUnifyData", &CPlot3DModule::SlotUnifyData},
        {"SlotImportPlot3D", &CPlot3DModule::SlotImportPlot3D},
        {"SlotImportAnalyzeDisp", &CPlot3DModule::SlotImportAnalyzeDisp},
        {"SlotImportFieldViewRestart", &CPlot3DModule::SlotImportFieldViewRestart},
        {"SlotExportPlot3D", &CPlot3DModule::SlotExportPlot3D},
    };
    return table;
}

// A flat patch: kmin equals kmax, while i and j run from 1 to 3. That spans one whole side of the
// 3 x 3 x 3 blocks the tests add.
SBoundaryFace BoundaryFace()
{
    SBoundaryFace face;
    face.gridNumber = 1;
    face.name = QStringLiteral("wall");
    face.imin = 1, face.imax = 3, face.jmin = 1, face.jmax = 3, face.kmin = 1, face.kmax = 1;
    return face;
}
} // namespace

// Qt Test calls init() and cleanup() around every data row, not just around every function. A row
// may therefore disconnect slots, uncheck masks or flip enabled states without affecting the next
// one.
class TestPlot3DModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registryHoldsModuleAtOne();
    void actions_data();
    void actions();
    void menusAndToolBar();
    void groupsByMask_data();
    void groupsByMask();
    void itemTypeText_data();
    void itemTypeText();
    void masksOfSimulation_data();
    void masksOfSimulation();
    void defaultMaskFollowsCheckedActions();
    void actionStates_data();
    void actionStates();
    void contextMenuOrder_data();
    void contextMenuOrder();
    void hideAndShow();

private:
    // Declared before the module, so even plain member destruction, which runs in reverse order,
    // would remove the module first.
    std::unique_ptr<CModuleEnvironment> m_environment;
    std::unique_ptr<CTestPlot3DModule> m_module;
};

void TestPlot3DModule::initTestCase()
{
    // Done once ahead of the rows, because the icon checks load their expected pictures from
    // ":/Icons" paths.
    InitializeUiResources();
}

void TestPlot3DModule::init()
{
    // The environment has to stand before the module is made and initialised in it.
    m_environment = std::make_unique<CModuleEnvironment>();
    m_module = std::make_unique<CTestPlot3DModule>();
    m_module->Initialize();
}

void TestPlot3DModule::cleanup()
{
    // The reverse of init(): the module goes while its environment still exists. Qt Test also
    // calls this after a failed row, so the next init() starts from empty members.
    DeleteModule(m_module);
    m_environment.reset();
}

// Creates the modules through the PLOT3D registration's maker and checks what lands in each place,
// then what the creation left behind in the process-wide hooks.
void TestPlot3DModule::registryHoldsModuleAtOne()
{
    // The call returns the maker that was installed until now; it is kept so that the last line
    // can put it back.
    const ModuleMaker previous = InstallModuleMaker(&Plot3DModuleRegistration::MakeModule);
    // Installing null empties the place and returns the test's maker. A maker found there after
    // CreateModules() must then have been put there in the meantime.
    IBlockSelectableMaker *testMaker = CBlock::InstallSelectableMaker(nullptr);
    {
        // The inner block ends the registry's life before the earlier module maker is reinstalled.
        CModuleRegistry registry;
        CreateModules(registry);
        QCOMPARE(registry.Modules().size(), 7);
        // The cast gives null for any other type, so the check below covers both the position and
        // the class.
        auto *module = dynamic_cast<CPlot3DModule *>(registry.Modules().at(1));
        QVERIFY(module);
        QCOMPARE(module->GetId(), 1);
        QCOMPARE(module->GetName(), QStringLiteral("PLOT3D"));
        QCOMPARE(FindModuleByName(registry, QStringLiteral("PLOT3D")), module);
        // Only the PLOT3D registration's maker is installed, so the other six places hold plain
        // modules. With index 1 checked above, all seven are covered.
        for (int at : {0, 2, 3, 4, 5, 6})
            QVERIFY(dynamic_cast<CPlainModule *>(registry.Modules().at(at)));
        // The program's blocks get real face and surface selectables.
        IBlockSelectableMaker *installed = CBlock::InstallSelectableMaker(testMaker);
        // The call above put the test's maker back and returned what stood in its place. Null here
        // would mean that creating the modules had installed nothing.
        QVERIFY(installed);
        QVERIFY(installed != testMaker);
        // A reload checks the stored files through the file dialog, unshown.
        const std::unique_ptr<IPlot3DRecordSource> source = CreatePlot3DRecordSource();
        QVERIFY(dynamic_cast<CPlot3DDialog *>(source.get()));
        QVERIFY(!dynamic_cast<CPlot3DDialog *>(source.get())->isVisible());
        // An empty factory replaces the one that made the dialog, so later cases do not get their
        // record source from it.
        InstallPlot3DRecordSourceFactory(Plot3DRecordSourceFactory());
    }
    InstallModuleMaker(previous);
}

void TestPlot3DModule::actions_data()
{
    // The role selects the action through ActionOfRole(), and the slot column is a key of Slots().
    // An empty icon means that the action must have none.
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("icon");
    // "import" and "export" name the module list that has to hold the action; "command" means
    // neither list may hold it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("slot");
    QTest::newRow("create surface") << "create surface" << "Surface" << "Create surface"
                                    << ":/Icons/surface_new.png" << "command" << "SlotCreateSurface";
    QTest::newRow("create coordinate surface")
        << "create coordinate surface" << "Coordinate Surface" << "Create coordinate surface"
        << ":/Icons/coordinatesurface_new.png" << "command" << "SlotCreateCoordinateSurface";
    QTest::newRow("create ISO surface") << "create ISO surface" << "ISO Surface" << "Create ISO surface"
                                        << ":/Icons/multiphase_new.png" << "command" << "SlotCreateISOSurface";
    QTest::newRow("create extreme point") << "create extreme point" << "Extreme Point" << "Create extreme point"
                                          << ":/Icons/extreme_new.png" << "command" << "SlotCreateExtremePoint";
    QTest::newRow("create streamline") << "create streamline" << "Streamline" << "Create streamline"
                                       << ":/Icons/Streamlines_new.png" << "command" << "SlotCreateStreamline";
    QTest::newRow("modify") << "modify" << "Modify" << "Modify" << ":/Icons/edit.png" << "command" << "SlotModify";
    QTest::newRow("unify") << "unify" << "Unify item data" << "Unify item data" << ":/Icons/unify.png" << "command"
                           << "SlotUnifyData";
    // Text-only actions: Qt's own tool tip, the text without its ellipsis.
    QTest::newRow("import PLOT3D") << "import PLOT3D" << "Plot3D..." << "Plot3D" << "" << "import"
                                   << "SlotImportPlot3D";
    QTest::newRow("import display") << "import display" << "Analyze Display..." << "Analyze Display" << ""
                                    << "import" << "SlotImportAnalyzeDisp";
    QTest::newRow("import FieldView restart") << "import FieldView restart" << "FieldView Restart..."
                                              << "FieldView Restart" << "" << "import"
                                              << "SlotImportFieldViewRestart";
    QTest::newRow("export PLOT3D") << "export PLOT3D" << "Plot3D..." << "Plot3D" << "" << "export"
                                   << "SlotExportPlot3D";
}

// Compares the look of one action, then its membership in the import and export lists, and finally
// which slot its trigger reaches.
void TestPlot3DModule::actions()
{
    QFETCH(QString, role);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, icon);
    QFETCH(QString, kind);
    QFETCH(QString, slot);
    QAction *action = ActionOfRole(*m_module, role);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->toolTip(), toolTip);
    // Separates the commands from the mask actions, which groupsByMask() expects to be checkable.
    QVERIFY(!action->isCheckable());
    // Two icons loaded separately from one file are different objects with different cache keys,
    // so the rendered 16 pixel images are compared instead.
    if (icon.isEmpty())
        QVERIFY(action->icon().isNull());
    else
        QCOMPARE(action->icon().pixmap(16).toImage(), QIcon(icon).pixmap(16).toImage());
    // Comparing the two booleans also catches an action in the wrong list: for a "command" row
    // both contains() calls have to be false.
    QCOMPARE(m_module->GetImportActions().contains(action), kind == QLatin1String("import"));
    QCOMPARE(m_module->GetExportActions().contains(action), kind == QLatin1String("export"));
    // Disconnecting succeeds only for the connection that exists.
    for (auto it = Slots().cbegin(); it != Slots().cend(); ++it) {
        // For the "unify" row, for example, the ten other slots must all refuse to disconnect, and
        // SlotUnifyData is left for the last check.
        if (it.key() != slot)
            QVERIFY2(!disconnect(action, &QAction::triggered, m_module.get(), it.value()), qPrintable(it.key()));
    }
    // This really removes the connection, so the action no longer works afterwards. It comes last,
    // and the next row gets a new module.
    QVERIFY(disconnect(action, &QAction::triggered, m_module.get(), Slots().value(slot)));
}

void TestPlot3DModule::menusAndToolBar()
{
    // The menu and the toolbar are held to the same list. It has no "|", so a separator in either
    // of them would fail the comparison.
    const QStringList create{"Surface", "Coordinate Surface", "ISO Surface", "Extreme Point", "Streamline"};
    const QVector<QMenu *> menus = m_module->GetMenus();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus.at(0)->title(), QStringLiteral("Create"));
    QCOMPARE(Texts(menus.at(0)->actions()), create);
    QCOMPARE(menus.at(1)->title(), QStringLiteral("Tools"));
    // Compares pointers rather than texts: the menu must hold the very action that UnifyAction()
    // returns, and nothing else.
    QCOMPARE(menus.at(1)->actions(), QList<QAction *>{m_module->UnifyAction()});

    QCOMPARE(m_module->GetToolBars().size(), 1);
    QCOMPARE(m_module->GetToolBars().first()->windowTitle(), QStringLiteral("Create Toolbar"));
    QCOMPARE(Texts(m_module->GetToolBars().first()->actions()), create);
    // The areas run parallel to the toolbars, so one toolbar needs exactly one area.
    QCOMPARE(m_module->GetToolBarAreas(), QVector<int>{int(Qt::TopToolBarArea)});
    QCOMPARE(Texts(m_module->GetToolBarToggleActions()), QStringList{"Create"});
    QCOMPARE(Texts(m_module->GetImportActions()),
             (QStringList{"Plot3D...", "Analyze Display...", "FieldView Restart..."}));
    QCOMPARE(Texts(m_module->GetExportActions()), QStringList{"Plot3D..."});
}

void TestPlot3DModule::groupsByMask_data()
{
    // Each category is a single bit. The action's text and the group's name are separate columns
    // because they differ for mask 32: "Extreme Point" on the action, "Extreme Points" on the
    // group.
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("byName");
    QTest::newRow("1") << qint64(1) << "Surfaces" << "Surfaces" << ":/Icons/surface.ico" << false;
    QTest::newRow("2") << qint64(2) << "Coordinate Surfaces" << "Coordinate Surfaces"
                       << ":/Icons/coordinatesurface.png" << false;
    QTest::newRow("4") << qint64(4) << "ISO Surfaces" << "ISO Surfaces" << ":/Icons/multiphase.png" << false;
    QTest::newRow("8") << qint64(8) << "Faces" << "Faces" << ":/Icons/Face.ico" << false;
    QTest::newRow("16") << qint64(16) << "Blocks" << "Blocks" << ":/Icons/zone.ico" << false;
    QTest::newRow("32") << qint64(32) << "Extreme Point" << "Extreme Points" << ":/Icons/extreme.png" << false;
    QTest::newRow("64") << qint64(64) << "Streamlines" << "Streamlines" << ":/Icons/Streamlines.png" << false;
    QTest::newRow("128") << qint64(128) << "Boundary Surfaces" << "Boundary Surfaces" << ":/Icons/boundary.ico"
                         << true;
    // The last three masks name no single category: 256 is bit 8, past the eight listed; 3 sets
    // bits 0 and 1; -1 sets every bit. An empty action text marks such rows.
    QTest::newRow("past the list") << qint64(256) << "" << "" << "" << false;
    QTest::newRow("two bits") << qint64(3) << "" << "" << "" << false;
    QTest::newRow("all") << qint64(-1) << "" << "" << "" << false;
}

void TestPlot3DModule::groupsByMask()
{
    QFETCH(qint64, mask);
    QFETCH(QString, action);
    QFETCH(QString, group);
    QFETCH(QString, icon);
    QFETCH(bool, byName);
    QCOMPARE(m_module->GetCategoryName(mask), group);
    QCOMPARE(m_module->IsGroupedCategory(mask), byName);
    // The bit index is also the position in GetMaskActions(). Mask 8 gives bit 3, for example, and
    // the action at 3 is "Faces".
    const int bit = m_module->GetBitIndex(mask);
    // A mask without a category must have a null icon. The return keeps its bit index away from
    // at(), which requires an index inside the list.
    if (action.isEmpty()) {
        QVERIFY(m_module->GetCategoryIcon(mask).isNull());
        return;
    }
    const QAction *maskAction = m_module->GetMaskActions().at(bit);
    QCOMPARE(maskAction->text(), action);
    QVERIFY(maskAction->isCheckable());
    QVERIFY(maskAction->isChecked());
    if (QFile::exists(icon))
        QCOMPARE(m_module->GetCategoryIcon(mask).pixmap(16).toImage(), QIcon(icon).pixmap(16).toImage());
    // Copies of one QIcon share a cache key, so this shows that the group uses the mask action's
    // own icon and not a second one loaded from the same file.
    QCOMPARE(m_module->GetCategoryIcon(mask).cacheKey(), maskAction->icon().cacheKey());
}

void TestPlot3DModule::itemTypeText_data()
{
    // The kind is a plain number, not a mask. Only 0 has a name; higher and negative kinds must
    // give "Unknown".
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("block") << 0 << "Block";
    QTest::newRow("1") << 1 << "Unknown";
    QTest::newRow("7") << 7 << "Unknown";
    QTest::newRow("-1") << -1 << "Unknown";
}

void TestPlot3DModule::itemTypeText()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(m_module->GetItemTypeText(kind), text);
}

void TestPlot3DModule::masksOfSimulation_data()
{
    // The two expected lists differ on purpose. Faces have a mask action but no category mask, so
    // 8 is absent from the second list, and the categories start with blocks (16) and not in bit
    // order.
    QTest::addColumn<QString>("simulation");
    QTest::addColumn<QStringList>("maskActions");
    QTest::addColumn<QVector<qint64>>("categories");
    const QStringList plain{"Surfaces", "Faces", "Blocks", "Coordinate Surfaces", "ISO Surfaces", "Extreme Point",
                            "Streamlines"};
    QTest::newRow("without boundary faces") << "plain" << plain << QVector<qint64>{16, 1, 2, 4, 32, 64};
    // One boundary face adds an action at the end of the first list, but its category 128 goes
    // second, directly after the blocks.
    QTest::newRow("with boundary faces") << "boundary" << (plain + QStringList{"Boundary Surfaces"})
                                         << QVector<qint64>{16, 128, 1, 2, 4, 32, 64};
    QTest::newRow("of another module") << "foreign" << QStringList() << QVector<qint64>();
    QTest::newRow("missing") << "missing" << QStringList() << QVector<qint64>();
}

void TestPlot3DModule::masksOfSimulation()
{
    QFETCH(QString, simulation);
    QFETCH(QStringList, maskActions);
    QFETCH(QVector<qint64>, categories);
    CCommandsFixture fixture({kPlot3DModuleViewer});
    QVERIFY(fixture.IsValid());
    const qint64 block = fixture.AddBlock(IVector3D(3, 3, 3));
    // Stays the fixture's real id except in the "missing" row, where 999 belongs to no simulation.
    // The "foreign" row keeps the id and changes the owner to module 7, while this module's id is
    // 1.
    qint64 id = fixture.SimulationId();
    if (simulation == QLatin1String("boundary"))
        QVERIFY(fixture.Block(block)->AppendBoundaryFace(BoundaryFace()));
    else if (simulation == QLatin1String("foreign"))
        fixture.Simulation()->SetModuleId(7);
    else if (simulation == QLatin1String("missing"))
        id = 999;
    QCOMPARE(Texts(m_module->GetSimulationMaskActions(id)), maskActions);
    QCOMPARE(m_module->GetCategoryMasks(id), categories);
    // A coordinate surface of the module's own simulation cuts its blocks.
    QCOMPARE(m_module->GetIntersectionKinds(id),
             categories.isEmpty() ? QVector<qint64>() : QVector<qint64>{CBlock::kBlockMask});
    // Asks the simulation object itself, so the result depends on the added face alone. In the
    // "foreign" and "missing" rows the object still exists and has none.
    QCOMPARE(CPlot3DSimulation::HasBoundarySurfaces(fixture.Simulation()),
             simulation == QLatin1String("boundary"));
}

void TestPlot3DModule::defaultMaskFollowsCheckedActions()
{
    CCommandsFixture fixture({kPlot3DModuleViewer});
    fixture.AddBlock(IVector3D(3, 3, 3));
    // Every offered mask but boundary surfaces (bit 7).
    QCOMPARE(m_module->GetDefaultMask(fixture.SimulationId()), qint64(127));
    // Index 3 is the "Faces" action with mask 8, so the default drops from 127 to 119.
    m_module->GetMaskActions().at(3)->setChecked(false);
    QCOMPARE(m_module->GetDefaultMask(fixture.SimulationId()), qint64(127 - 8));
    // An unknown simulation gives 0, although most mask actions are still checked.
    QCOMPARE(m_module->GetDefaultMask(999), qint64(0));
}

void TestPlot3DModule::actionStates_data()
{
    // Each letter selects one item, B a block and F a face, in the order written.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("createSurface");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("unify");
    // The rows pin three rules: a surface can be created from items of one kind, Modify needs
    // blocks only, and Unify needs exactly one block. A mixed selection such as "BF" turns all
    // three off.
    QTest::newRow("nothing") << "" << false << false << false;
    QTest::newRow("one block") << "B" << true << true << true;
    QTest::newRow("two blocks") << "BB" << true << true << false;
    QTest::newRow("one face") << "F" << true << false << false;
    QTest::newRow("two faces") << "FF" << true << false << false;
    QTest::newRow("block and face") << "BF" << false << false << false;
}

void TestPlot3DModule::actionStates()
{
    QFETCH(QString, selection);
    QFETCH(bool, createSurface);
    QFETCH(bool, modify);
    QFETCH(bool, unify);
    CCommandsFixture fixture({kPlot3DModuleViewer});
    const qint64 first = fixture.AddBlock(IVector3D(3, 3, 3));
    const qint64 second = fixture.AddBlock(IVector3D(3, 3, 3), DVector3D(5, 0, 0));
    SelectableList selected;
    // The counters pick a different item for each repeated letter. "BB" takes the first block and
    // then the second; "FF" takes faces 0 and 1 of the first block.
    int blocks = 0;
    int faces = 0;
    for (const QChar c : selection) {
        if (c == QLatin1Char('B'))
            selected.append(fixture.Main(kPlot3DModuleViewer, blocks++ ? second : first));
        else
            selected.append(fixture.Face(kPlot3DModuleViewer, first, faces++));
    }
    // A null entry would mean that an item was not found in the viewer, and the states would then
    // be measured on another selection than the row names.
    QVERIFY(!selected.contains(nullptr));
    fixture.Select(kPlot3DModuleViewer, selected);
    // Every state starts the other way, so each must be set.
    for (QAction *action : {m_module->CreateSurfaceAction(), m_module->ModifyAction(), m_module->UnifyAction()})
        action->setEnabled(!action->isEnabled());
    // These five are expected to end enabled whatever is selected, so starting them disabled shows
    // that UpdateActions() sets them.
    for (QAction *action : {m_module->CreateCoordinateSurfaceAction(), m_module->CreateIsoSurfaceAction(),
                            m_module->CreateExtremePointAction(), m_module->CreateStreamlineAction(),
                            m_module->ImportPlot3DAction()})
        action->setEnabled(false);
    m_module->UpdateActions(kPlot3DModuleViewer, fixture.SimulationId());
    QCOMPARE(m_module->CreateSurfaceAction()->isEnabled(), createSurface);
    QCOMPARE(m_module->ModifyAction()->isEnabled(), modify);
    QCOMPARE(m_module->UnifyAction()->isEnabled(), unify);
    for (QAction *action : {m_module->CreateCoordinateSurfaceAction(), m_module->CreateIsoSurfaceAction(),
                            m_module->CreateExtremePointAction(), m_module->CreateStreamlineAction(),
                            m_module->ImportPlot3DAction()})
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
}

void TestPlot3DModule::contextMenuOrder_data()
{
    QTest::addColumn<bool>("unifyEnabled");
    QTest::addColumn<QStringList>("entries");
    // The closing "|" belongs to the expectation: the module ends its part of the menu with a
    // separator.
    const QStringList create{"Surface", "Coordinate Surface", "ISO Surface", "Extreme Point", "Streamline", "|"};
    QTest::newRow("unify enabled") << true << QStringList{"Modify", "|", "Unify item data", "|"} + create;
    // A disabled Unify is left out together with its separator, so no two separators follow each
    // other.
    QTest::newRow("unify disabled") << false << QStringList{"Modify", "|"} + create;
}

void TestPlot3DModule::contextMenuOrder()
{
    QFETCH(bool, unifyEnabled);
    QFETCH(QStringList, entries);
    CCommandsFixture fixture({kPlot3DModuleViewer});
    // Set by hand, because FillContextMenu() is expected to follow the action's current state and
    // no selection is made here.
    m_module->UnifyAction()->setEnabled(unifyEnabled);
    QMenu menu;
    m_module->FillContextMenu(&menu, fixture.SimulationId());
    QCOMPARE(Texts(menu.actions()), entries);
    // A second menu, because the first still holds its entries. An unknown simulation must add
    // nothing, not even a separator.
    QMenu none;
    m_module->FillContextMenu(&none, 999);
    QVERIFY(none.actions().isEmpty());
}

void TestPlot3DModule::hideAndShow()
{
    CCommandsFixture fixture({kPlot3DModuleViewer});
    const qint64 block = fixture.AddBlock(IVector3D(3, 3, 3));
    // Lists what is visible in a fixed order: imports, exports, masks, then "create" and "menu".
    // The first create action and the first menu's own action answer for their groups.
    const auto visible = [this] {
        QStringList shown;
        for (QAction *action : m_module->GetImportActions() + m_module->GetExportActions())
            if (action->isVisible())
                shown.append(action->text());
        for (QAction *action : m_module->GetMaskActions())
            if (action->isVisible())
                shown.append(action->text());
        if (m_module->CreateSurfaceAction()->isVisible())
            shown.append(QStringLiteral("create"));
        if (m_module->GetMenus().first()->menuAction()->isVisible())
            shown.append(QStringLiteral("menu"));
        return shown;
    };
    // Without an active simulation only the FieldView import stays, to
    // start a new simulation.
    m_module->HideUi();
    QCOMPARE(visible(), QStringList{"FieldView Restart..."});
    // The same HideUi() call now has to hide the FieldView import too, because the window has an
    // active simulation.
    CModuleEnvironment::Window().activeSimulation = fixture.SimulationId();
    m_module->HideUi();
    QCOMPARE(visible(), QStringList());

    m_module->ShowUi(fixture.SimulationId());
    // The fourth text is the export, which has the same name as the first import.
    const QStringList imports{"Plot3D...", "Analyze Display...", "FieldView Restart...", "Plot3D..."};
    const QStringList masks{"Surfaces", "Coordinate Surfaces", "ISO Surfaces", "Faces", "Blocks", "Extreme Point",
                            "Streamlines"};
    // "Boundary Surfaces" is missing because the simulation has no boundary face yet.
    QCOMPARE(visible(), imports + masks + QStringList({"create", "menu"}));
    fixture.Block(block)->AppendBoundaryFace(BoundaryFace());
    // The face was added after the last ShowUi(), so the call is repeated before its mask action
    // is expected to appear.
    m_module->ShowUi(fixture.SimulationId());
    QCOMPARE(visible(), imports + masks + QStringList({"Boundary Surfaces", "create", "menu"}));

    // Once the simulation belongs to another module, ShowUi() must hide everything the previous
    // call had shown, the FieldView import included.
    fixture.Simulation()->SetModuleId(7);
    m_module->ShowUi(fixture.SimulationId());
    QCOMPARE(visible(), QStringList());
}

// Makes the QApplication that menus, toolbars and icons need before the tests run. The include
// below brings in the moc output, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_MAIN(TestPlot3DModule)
#include "tst_plot3dmodule.moc"
