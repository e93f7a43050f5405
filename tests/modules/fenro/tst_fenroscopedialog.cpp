// The scope dialog of the Fenro solver record's outputs, logs and tables,
// run through the dialog runner on a registered Fenro simulation with a
// help-text fixture: which sections, blocks and boundary conditions the
// tree offers for a scope list, the choices it starts with, the lists of
// each entry kind and what OK hands back. Clicks, Check, Uncheck and the
// filter belong to the shared base and are tested with the Dorva dialog.

#include "../unstructured/unsfixture.h"
#include "../unstructured/unstestsimulation.h"

#include "core/item.h"
#include "modules/fenro/fenroscopedialog.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/model/fenrohelpcatalogue.h"
#include "modules/fenro/model/fenroresources.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// Viewer ids handed to CShown. They differ because otherSimulationsLeaveTheTreeEmpty() keeps a
// second simulation shown while the fixture's own is still up.
const qint64 kFenroScopeViewer = 171;
const qint64 kFenroScopeOtherViewer = 172;
// Wildcard for a scope field. FenroScopes() turns "*" into it, and the expected scope lists
// compare against it.
const qint64 kFenroScopeAny = CFenroSolver::kAnyScope;

// Parameters of every section that has any; the ablation gas, decomposition
// and grid-movement systems offer none.
const char kFenroScopeHelp[] = "[--uns]\n"
                               "{-plot}\n"
                               "<temp>      Block temperature\n"
                               "{-log}\n"
                               "<cl>        Adds lift force coefficient\n"
                               "<cd>        Adds drag force coefficient\n"
                               "[--bc]\n"
                               "{-plot}\n"
                               "<qw>        Wall heat flux\n"
                               "{-log}\n"
                               "<hf>        Adds heat flux\n"
                               "[--solve]\n"
                               "{-log}\n"
                               "<iter>      Adds iteration #\n"
                               "[ablation.energy.eq]\n"
                               "{-plot}\n"
                               "<Ts>        Temperature\n"
                               "{-log}\n"
                               "<residual>  residual\n";

// "name:state" per item, indented by depth; states u, p, c.
void DumpFenroScopeItem(const QTreeWidgetItem *item, int depth, QStringList &lines)
{
    // Indexed by Qt::CheckState, so the order is fixed: Unchecked is 0, PartiallyChecked 1 and
    // Checked 2.
    const char states[] = {'u', 'p', 'c'};
    // Two blanks per level: an unchecked leaf two levels down reads "    cl:u".
    lines.append(QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QLatin1Char(':') +
                 QLatin1Char(states[item->checkState(0)]));
    // Parents come before their children and siblings keep their tree order, so an expected list
    // pins the order of the items as well as their states.
    for (int i = 0; i < item->childCount(); ++i)
        DumpFenroScopeItem(item->child(i), depth + 1, lines);
}

QStringList DumpFenroScopeTree(const QDialog &dialog)
{
    // Found by type and object name; a renamed tree widget in the dialog has to be renamed here
    // too.
    const auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pDataTree"));
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        DumpFenroScopeItem(tree->topLevelItem(i), 0, lines);
    return lines;
}

// "section,block,boundary" triples separated by ";"; "*" stands for any and
// "#n" for the id of the n-th block made.
QVector<IVector3D> FenroScopes(const QString &text, const QVector<qint64> &blocks)
{
    // With one block made, "3,*,*;0,#0,*" becomes {3, any, any} followed by {0, first id, any}.
    // The order is kept, because the tests rely on which scope comes first.
    QVector<IVector3D> scopes;
    // Empty text yields no triples and so an empty list, which is how the "no scope" rows are
    // written.
    for (const QString &triple : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Fields left out of a triple and fields given as "*" both keep this starting value.
        qint64 values[3] = {kFenroScopeAny, kFenroScopeAny, kFenroScopeAny};
        const QStringList parts = triple.split(QLatin1Char(','));
        for (int n = 0; n < 3 && n < parts.size(); ++n) {
            const QString part = parts.at(n).trimmed();
            // Block ids are known only once AddBlocks() has run, so the test data refers to blocks
            // by zero-based position. An index past the end gives -1 instead of an out-of-range
            // access.
            if (part.startsWith(QLatin1Char('#')))
                values[n] = blocks.value(part.mid(1).toInt(), -1);
            else if (part != QLatin1String("*"))
                values[n] = part.toLongLong();
        }
        scopes.append(IVector3D(values[0], values[1], values[2]));
    }
    return scopes;
}

// What one dialog run shows and returns. The tree, icon and object name are taken while the dialog
// is up; the code and the two lists are read after it has ended.
struct SFenroScopeRun
{
    QStringList tree;
    QImage icon;
    QString objectName;
    // Neither QDialog::Rejected (0) nor QDialog::Accepted (1), so a value that was never set can't
    // pass for a result.
    int code = -1;
    QStringList parameters;
    QVector<IVector3D> scopes;
};

// Sets the dialog up, runs it and presses OK when asked to.
SFenroScopeRun RunFenroScopeDialog(qint64 simulationId, int kind, const QVector<IVector3D> &scopes, bool pressOK)
{
    // Declared before the scope object that points to it, so it is destroyed after that object.
    CScriptedDialogRunner runner;
    CDialogRunnerScope runnerScope(&runner);
    SFenroScopeRun run;
    // Queued before Run(), which is what brings the callback into play. It writes to run by
    // reference, so run has to outlive the dialog run.
    runner.QueueDialog([&run, pressOK](QDialog &dialog) {
        // Taken before the click, so the dump shows the choices the dialog starts with.
        run.tree = DumpFenroScopeTree(dialog);
        run.icon = dialog.windowIcon().pixmap(16, 16).toImage();
        run.objectName = dialog.objectName();
        if (pressOK)
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB")), Qt::LeftButton);
        // Decides the result only when OK was not pressed: the tests that press it expect Accepted
        // in spite of this value.
        return int(QDialog::Rejected);
    });
    CFenroScopeDialog dialog;
    dialog.SetUp(simulationId, 0, kind, scopes);
    run.code = DialogRunner::Run(dialog);
    // Read after the run, since the lists depend on how it ended: kinds() expects no parameters
    // after a rejection even though a leaf was checked.
    run.parameters = dialog.GetParameterList();
    run.scopes = dialog.GetScopeInfoList();
    return run;
}
} // namespace

class TestFenroScopeDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the first two once for the whole class, but init() and cleanup() around every
    // test function and every data row. Blocks added for one row therefore never reach the next.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void treeForScopes_data();
    void treeForScopes();
    void kinds_data();
    void kinds();
    void startsWithTheChoicesAndOKHandsThemBack();
    void otherSimulationsLeaveTheTreeEmpty();

private:
    // Blocks "name" or "name:bc1,bc2" in order; their ids.
    QVector<qint64> AddBlocks(const QStringList &blocks);

    CEnvironment m_environment;
    // Holds help.txt and removes it on destruction, so it has to last as long as the tests do.
    QTemporaryDir m_directory;
    // Created in init() and passed to m_shown; nothing in this class deletes it directly.
    CFenroSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestFenroScopeDialog::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_directory.isValid());
    const QString help = m_directory.filePath(QStringLiteral("help.txt"));
    QVERIFY(UnsFixture::WriteBytes(help, QByteArray(kFenroScopeHelp)));
    // The path has to be in place before the catalogue is loaded from it.
    FenroResourcePaths::InstallHelpCatalogue(help);
    LoadFenroHelpCatalogue();
    // Proves that the fixture was read and that a keyword comes without its brackets and
    // description. A failure here stops Qt Test from running the test functions, which would
    // otherwise fail with less telling tree differences.
    QCOMPARE(GetFenroLogKeywords(FenroHelpSection_BoundaryCondition), QStringList{"hf"});
}

void TestFenroScopeDialog::cleanupTestCase()
{
    // Drops the path to the fixture, whose file goes away with m_directory.
    FenroResourcePaths::InstallHelpCatalogue(QString());
}

void TestFenroScopeDialog::init()
{
    m_simulation = new CFenroSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroScopeViewer});
    // The default entries request nothing: nothing starts checked.
    CFenroSolver &solver = m_simulation->GetSolver();
    // The table entry is left alone: only kinds() opens the dialog for tables, and it sets that
    // entry first.
    solver.SetLogParameterList(0, {});
    solver.SetLogScopeInfoList(0, {});
    solver.SetOutputParameterList(0, {});
    solver.SetOutputScopeInfoList(0, {});
}

void TestFenroScopeDialog::cleanup()
{
    // The registration ends first; the raw pointer is then cleared so that it can't outlast the
    // simulation's use.
    m_shown.reset();
    m_simulation = nullptr;
}

QVector<qint64> TestFenroScopeDialog::AddBlocks(const QStringList &blocks)
{
    // Ids are collected in the order of the layouts, which is what makes "#n" in a scope text mean
    // the n-th of them.
    QVector<qint64> ids;
    for (const QString &layout : blocks) {
        const qint64 id = m_simulation->CreateItem(0, -1, false, -1, -1, 0);
        CItem *block = m_simulation->GetItem(id, -1);
        block->SetNamePart(layout.section(QLatin1Char(':'), 0, 0), 0);
        // Everything after the first colon. For a plain "tail" that is empty, and skipping empty
        // parts leaves no boundaries.
        const QStringList boundaries = layout.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int b = 0; b < boundaries.size(); ++b) {
            // Boundary numbers start at 3: in "tail:outlet,side" the outlet is 3 and the side 4.
            // Scopes that name a boundary use these numbers, so changing the offset breaks them.
            block->SetInt64(QStringLiteral("BC.%1.Type").arg(b + 3), 1, 0);
            block->SetString(QStringLiteral("BC.%1.Name").arg(b + 3), boundaries.at(b), QString());
        }
        ids.append(id);
    }
    return ids;
}

void TestFenroScopeDialog::treeForScopes_data()
{
    // Names and types must match the QFETCH calls in treeForScopes(), and each row gives its
    // values in this order.
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<QString>("scopes");
    QTest::addColumn<QStringList>("tree");

    // The end of each tree without a scope; these two sections don't depend on the blocks.
    const QStringList solveAndEnergy{"Solve:u", "  iter:u", "Ablation Energy Eq:u", "  residual:u"};
    QTest::newRow("no scope, one block: its name heads the block section")
        << QStringList{"wing:inlet"} << QString()
        << (QStringList{"wing:u", "  cl:u", "  cd:u", "Boundary Condition:u", "  inlet:u", "    hf:u"} +
            solveAndEnergy);
    // Only one block has boundaries, so they sit right under the heading with no block level
    // between, unlike in the next row.
    QTest::newRow("no scope, two blocks, the tail without boundaries")
        << QStringList{"wing:inlet,outlet", "tail"} << QString()
        << (QStringList{"Blocks:u", "  wing:u", "    cl:u", "    cd:u", "  tail:u", "    cl:u", "    cd:u",
                        "Boundary Condition:u", "  inlet:u", "    hf:u", "  outlet:u", "    hf:u"} +
            solveAndEnergy);
    QTest::newRow("no scope, two blocks with boundaries")
        << QStringList{"wing:inlet", "tail:outlet"} << QString()
        << (QStringList{"Blocks:u", "  wing:u", "    cl:u", "    cd:u", "  tail:u", "    cl:u", "    cd:u",
                        "Boundary Condition:u", "  wing:u", "    inlet:u", "      hf:u", "  tail:u", "    outlet:u",
                        "      hf:u"} +
            solveAndEnergy);
    QTest::newRow("no blocks: neither block nor boundary section") << QStringList() << QString() << solveAndEnergy;
    // The first triple picks the section; the block scope after it adds nothing to the tree.
    QTest::newRow("section 3 first: its leaves at top level")
        << QStringList{"wing:inlet"} << "3,*,*;0,#0,*" << QStringList{"residual:u"};
    QTest::newRow("section 2 first") << QStringList{"wing"} << "2,*,*" << QStringList{"iter:u"};
    // Blocks move to the top level here, without the "Blocks" heading they have when no scope is
    // given.
    QTest::newRow("section 0, every block") << QStringList{"wing", "tail"} << "0,*,*"
                                            << QStringList{"wing:u", "  cl:u", "  cd:u", "tail:u", "  cl:u",
                                                           "  cd:u"};
    // Both blocks offer the same leaves, so what this row pins is that the block item itself is
    // gone.
    QTest::newRow("section 0 naming one block: its leaves at top level")
        << QStringList{"wing", "tail"} << "0,#1,*" << QStringList{"cl:u", "cd:u"};
    // A literal id, not a "#n" position; the row holds as long as the one block made isn't given
    // 99.
    QTest::newRow("section 0 naming a block that is gone: nothing")
        << QStringList{"wing"} << "0,99,*" << QStringList();
    QTest::newRow("section 1, two blocks with boundaries")
        << QStringList{"wing:inlet", "tail:outlet,side"} << "1,*,*"
        << QStringList{"wing:u", "  inlet:u", "    hf:u", "tail:u", "  outlet:u", "    hf:u", "  side:u", "    hf:u"};
    // Naming the block removes its item, but the boundary items stay above their leaves.
    QTest::newRow("section 1 naming one block")
        << QStringList{"wing:inlet", "tail:outlet"} << "1,#1,*" << QStringList{"outlet:u", "  hf:u"};
    QTest::newRow("section 1 without boundaries anywhere") << QStringList{"wing"} << "1,*,*" << QStringList();
    QTest::newRow("a section without parameters") << QStringList{"wing"} << "4,*,*" << QStringList();
}

void TestFenroScopeDialog::treeForScopes()
{
    QFETCH(QStringList, blocks);
    QFETCH(QString, scopes);
    QFETCH(QStringList, tree);
    // Blocks first: FenroScopes() needs their ids to resolve "#n".
    const QVector<qint64> ids = AddBlocks(blocks);
    const SFenroScopeRun run = RunFenroScopeDialog(m_shown->SimulationId(), CFenroScopeDialog::EntryKind_Log,
                                                   FenroScopes(scopes, ids), false);
    QCOMPARE(run.tree, tree);
    QCOMPARE(run.objectName, QStringLiteral("CFenroScopeDialog"));
}

void TestFenroScopeDialog::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("tree");
    // No "Solve" here, because the fixture gives that section no plot list. qw is the only leaf
    // below its heading, so checking it checks both parents fully.
    QTest::newRow("output: plot lists") << int(CFenroScopeDialog::EntryKind_Output) << ":/Icons/save.png"
                                        << QStringList{"wing:u", "  temp:u", "Boundary Condition:c", "  inlet:c",
                                                       "    qw:c", "Ablation Energy Eq:u", "  Ts:u"};
    // Only one of the two block leaves is chosen, hence the partial state of "wing".
    QTest::newRow("log: log lists") << int(CFenroScopeDialog::EntryKind_Log) << ":/Icons/log.png"
                                    << QStringList{"wing:p", "  cl:c", "  cd:u", "Boundary Condition:u",
                                                   "  inlet:u", "    hf:u", "Solve:u", "  iter:u",
                                                   "Ablation Energy Eq:u", "  residual:u"};
    // Same leaves as for an output but a different one checked, which tells the two entries apart.
    QTest::newRow("table: plot lists") << int(CFenroScopeDialog::EntryKind_Table) << ":/Icons/log.png"
                                       << QStringList{"wing:u", "  temp:u", "Boundary Condition:u", "  inlet:u",
                                                      "    qw:u", "Ablation Energy Eq:c", "  Ts:c"};
    // 7 stands for a kind outside the three above; the icon, the lists and the starting choice are
    // all those of a log.
    QTest::newRow("any other kind: as a log")
        << 7 << ":/Icons/log.png"
        << QStringList{"wing:p", "  cl:c", "  cd:u", "Boundary Condition:u", "  inlet:u", "    hf:u",
                       "Solve:u", "  iter:u", "Ablation Energy Eq:u", "  residual:u"};
}

// Each kind offers its catalogue lists and starts from its own entry.
void TestFenroScopeDialog::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, icon);
    QFETCH(QStringList, tree);
    const qint64 wing = AddBlocks({"wing:inlet"}).first();
    CFenroSolver &solver = m_simulation->GetSolver();
    // Each entry asks for a different parameter, so a dialog reading the wrong entry shows up in
    // the tree. Parameters and scopes are parallel lists: the n-th scope belongs to the n-th
    // parameter.
    solver.SetOutputParameterList(0, {"qw"});
    // 3 is the inlet, the first boundary AddBlocks() makes.
    solver.SetOutputScopeInfoList(0, {{1, wing, 3}});
    solver.SetLogParameterList(0, {"cl"});
    solver.SetLogScopeInfoList(0, {{0, wing, kFenroScopeAny}});
    solver.SetTableParameterList(0, {"Ts"});
    solver.SetTableScopeInfoList(0, {{3, kFenroScopeAny, kFenroScopeAny}});

    const SFenroScopeRun run = RunFenroScopeDialog(m_shown->SimulationId(), kind, {}, false);
    QCOMPARE(run.tree, tree);
    // Checked first because two null images compare equal: a missing icon on both sides would
    // otherwise pass.
    QVERIFY(!run.icon.isNull());
    QCOMPARE(run.icon, QIcon(icon).pixmap(16, 16).toImage());
    QCOMPARE(run.code, int(QDialog::Rejected));
    QVERIFY(run.parameters.isEmpty());
}

// A choice checks the leaf of its own scope only; OK hands the checked
// leaves back, last leaf first.
void TestFenroScopeDialog::startsWithTheChoicesAndOKHandsThemBack()
{
    const QVector<qint64> ids = AddBlocks({"wing:inlet", "tail:outlet,side"});
    CFenroSolver &solver = m_simulation->GetSolver();
    // Listed in tree order, so the reversal expected from OK is visible below.
    solver.SetLogParameterList(0, {"cl", "hf", "iter", "residual"});
    // All block scopes name "tail", and 4 is its second boundary, "side". The leaves of the same
    // name under "wing" and "outlet" must stay unchecked.
    solver.SetLogScopeInfoList(0, {{0, ids.at(1), kFenroScopeAny},
                                   {1, ids.at(1), 4},
                                   {2, kFenroScopeAny, kFenroScopeAny},
                                   {3, kFenroScopeAny, kFenroScopeAny}});

    const SFenroScopeRun run =
        RunFenroScopeDialog(m_shown->SimulationId(), CFenroScopeDialog::EntryKind_Log, {}, true);
    // "tail" is partial because cd stays unchecked, and that carries up to "Blocks". "Solve" has a
    // single leaf and is therefore fully checked.
    QCOMPARE(run.tree, (QStringList{"Blocks:p", "  wing:u", "    cl:u", "    cd:u", "  tail:p", "    cl:c",
                                    "    cd:u", "Boundary Condition:p", "  wing:u", "    inlet:u", "      hf:u",
                                    "  tail:p", "    outlet:u", "      hf:u", "    side:c", "      hf:c", "Solve:c",
                                    "  iter:c", "Ablation Energy Eq:c", "  residual:c"}));
    QCOMPARE(run.code, int(QDialog::Accepted));
    QCOMPARE(run.parameters, (QStringList{"residual", "iter", "hf", "cl"}));
    // Still parallel to the parameters after the reversal: "hf" is third in its list, and its
    // scope is third here.
    QCOMPARE(run.scopes, (QVector<IVector3D>{{3, kFenroScopeAny, kFenroScopeAny},
                                             {2, kFenroScopeAny, kFenroScopeAny},
                                             {1, ids.at(1), 4},
                                             {0, ids.at(1), kFenroScopeAny}}));
}

void TestFenroScopeDialog::otherSimulationsLeaveTheTreeEmpty()
{
    // Gives the Fenro simulation a block, so content taken from it by mistake would show.
    AddBlocks({"wing"});
    auto *other = new CUnsTestSimulation;
    const CShown otherShown(other, {kFenroScopeOtherViewer});
    // The first id belongs to a simulation of another type, the second is offset so as to match
    // neither of the two shown.
    for (const qint64 id : {otherShown.SimulationId(), m_shown->SimulationId() + 100}) {
        // OK is pressed to show that an empty dialog still accepts and hands back empty lists.
        const SFenroScopeRun run = RunFenroScopeDialog(id, CFenroScopeDialog::EntryKind_Log, {}, true);
        QVERIFY(run.tree.isEmpty());
        QCOMPARE(run.code, int(QDialog::Accepted));
        QVERIFY(run.parameters.isEmpty());
        QVERIFY(run.scopes.isEmpty());
    }
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFenroScopeDialog)
#include "tst_fenroscopedialog.moc"
