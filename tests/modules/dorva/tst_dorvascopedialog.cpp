// The scope dialog of the Dorva solver record's output requests, run through
// the dialog runner on a registered Dorva simulation with fixture help
// lists: the tree it builds from blocks and boundary conditions, the pairs
// it starts with, clicks, Check and Uncheck, the filter, and what OK and
// Cancel hand back.

#include "dorvasimulationfixture.h"
#include "model/dorvahelpfixture.h"
#include "../unstructured/unsfixture.h"

#include "core/item.h"
#include "modules/dorva/dorvascopedialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace
{
using namespace UnsFixture;

const qint64 kScopeViewer = 93;
// Fills the unused slots of a scope triple. A triple reads section, block id, boundary number: in
// the tests below 0 is a block, 1 a boundary condition, 2 Solve, 3 Mean-Flow and 4 Turbulence. So
// {1, wing, 2} is wing's second condition and {3, kAny, kAny} is Mean-Flow as a whole.
const qint64 kAny = CDorvaSolver::kAnyScope;

// "name:state" per item, indented by depth; states u, p, c.
void DumpScopeTree(const QTreeWidgetItem *item, int depth, QStringList &lines)
{
    // Indexed by Qt::CheckState, whose values are 0 unchecked, 1 partially checked and 2 checked,
    // so the order of the letters matters.
    const char states[] = {'u', 'p', 'c'};
    lines.append(QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QLatin1Char(':') +
                 QLatin1Char(states[item->checkState(0)]));
    for (int i = 0; i < item->childCount(); ++i)
        DumpScopeTree(item->child(i), depth + 1, lines);
}

// Goes by object name, like the button and filter lookups below; a renamed widget gives null,
// which the callers do not check for.
QTreeWidget *ScopeTree(QDialog &dialog)
{
    return dialog.findChild<QTreeWidget *>(QStringLiteral("m_pDataTree"));
}

// Parents come before their children and hidden items are listed too, so the result shows the
// whole tree whatever the filter does.
QStringList DumpScopeTree(QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        DumpScopeTree(tree->topLevelItem(i), 0, lines);
    return lines;
}

// Follows the exact texts from the top level down and takes the first match among siblings. The
// full path is needed because a name can stand in several places, as wall.p does under each
// boundary. A missing step or an empty path gives null.
QTreeWidgetItem *FindScopeItem(QTreeWidget *tree, const QStringList &path)
{
    QTreeWidgetItem *item = nullptr;
    for (const QString &text : path) {
        QTreeWidgetItem *next = nullptr;
        // A null item stands for the root, whose children are the top-level items.
        const int count = item ? item->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *child = item ? item->child(i) : tree->topLevelItem(i);
            if (child->text(0) == text)
                next = child;
        }
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

// A mouse click on the item's check box, as the user gives it.
void ClickCheckBox(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    // The rectangle is in viewport coordinates, which is why the click below goes to the viewport
    // and not to the tree. An item under a collapsed parent or a hidden one has no rectangle, so
    // the item must be on show.
    option.rect = tree->visualItemRect(item);
    // The style reserves room for a check box only when this feature is set; without it the
    // rectangle asked for below would be empty.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

void ClickButton(QDialog &dialog, const char *name)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
}

// Types into the filter (or clears it) and lets the clear button's fade
// finish: a fade still running when the dialog goes is never freed.
void SetFilter(QDialog &dialog, const QString &text)
{
    auto *filter = dialog.findChild<QLineEdit *>(QStringLiteral("m_pFilterE"));
    // Typing adds to what is there, so the old filter has to go first. With an empty text no key
    // is sent and this call alone clears the filter.
    filter->clear();
    QTest::keyClicks(filter, text);
    // The opacity at which the fade ends: the clear button is fully shown while there is text and
    // gone when there is none.
    const double shown = text.isEmpty() ? 0.0 : 1.0;
    for (QToolButton *button : filter->findChildren<QToolButton *>())
        QTRY_COMPARE_WITH_TIMEOUT(button->property("opacity").toDouble(), shown, 60000);
}

// The two lists run in parallel: parameters[i] is requested at scopes[i].
struct SScopeResult
{
    // Neither Rejected (0) nor Accepted (1), so a result that was never filled in cannot pass for
    // either.
    int code = -1;
    QStringList parameters;
    QVector<IVector3D> scopes;
};

// Builds the tree, runs the dialog with the step and reads its result.
SScopeResult RunScopeDialog(qint64 simulationId, int kind, const CScriptedDialogRunner::DialogStep &step)
{
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    runner.QueueDialog(step);
    CDorvaScopeDialog dialog;
    dialog.BuildTree(simulationId, 0, kind);
    SScopeResult result;
    result.code = DialogRunner::Run(dialog);
    result.parameters = dialog.GetParameterList();
    result.scopes = dialog.GetScopeInfoList();
    return result;
}
} // namespace

// Each test fills the simulation, lets a step act on the dialog and notes what it sees there, then
// compares after the run. The comparisons stay out of the steps because a failing QCOMPARE does a
// plain return, which a lambda returning int cannot have.
class TestDorvaScopeDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeLayout_data();
    void treeLayout();
    void kinds_data();
    void kinds();
    void startsWithTheEntrysPairs();
    void clickingAPartialItemChecksItsSubtree();
    void checkAndUncheckActOnSelectedRows();
    void filterKeepsMatchesAndTheirParents();
    void cancelAndUnknownSimulationGiveNothing();

private:
    // A block named name with a boundary condition per given name (ids from
    // 1); an empty name leaves the condition without "Name".
    qint64 AddBlock(const QString &name, const QStringList &boundaries);

    CEnvironment m_environment;
    // Lives as long as the test object, so the help fixture's directory is there for all tests and
    // is removed at the end.
    QTemporaryDir m_directory;
    // Valid from init to cleanup. This class does not delete it; it hands it to CShown and clears
    // the pointer after m_shown is gone.
    CTestDorvaSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestDorvaScopeDialog::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_directory.isValid());
    // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without the help lists the trees are built from.
    QVERIFY(LoadDorvaHelpFixture(m_directory.path()));
}

// Qt Test calls this before each test function and again for each data row, so blocks and solver
// lists from one row do not reach the next.
void TestDorvaScopeDialog::init()
{
    m_simulation = new CTestDorvaSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kScopeViewer});
}

void TestDorvaScopeDialog::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
}

// Returns the new block's id, which the tests put in the second slot of a scope triple.
qint64 TestDorvaScopeDialog::AddBlock(const QString &name, const QStringList &boundaries)
{
    const qint64 id = m_simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
    CItem *block = m_simulation->GetItem(id, -1);
    block->SetNamePart(name, 0);
    for (int b = 0; b < boundaries.size(); ++b) {
        // Keys count from 1 while the list counts from 0: {"inlet", "outlet"} becomes BC.1 and
        // BC.2, so outlet is boundary 2 in a triple. Type is written for every condition, so one
        // with an empty name still exists and shows as an item without text.
        block->SetInt64(QStringLiteral("BC.%1.Type").arg(b + 1), 1, 0);
        block->SetString(QStringLiteral("BC.%1.Name").arg(b + 1), boundaries.at(b), QString());
    }
    return id;
}

void TestDorvaScopeDialog::treeLayout_data()
{
    QTest::addColumn<QStringList>("wingBoundaries");
    QTest::addColumn<bool>("withTail");
    QTest::addColumn<QStringList>("tailBoundaries");
    QTest::addColumn<QStringList>("tree");

    // The sections that do not depend on the blocks, and so end the expected tree of every row.
    const QStringList meanAndTurbulence{"Mean-Flow:u", "  velocity:u", "  p:u",  "  mach:u",
                                        "  density:u", "Turbulence:u", "  mt:u"};
    QTest::newRow("one block: its name heads the block section, unnamed condition empty")
        << QStringList{"inlet", ""} << false << QStringList()
        << (QStringList{"wing:u", "  cell.volume:u", "Boundary Condition:u", "  inlet:u", "    wall.p:u",
                        "    yplus:u", "  :u", "    wall.p:u", "    yplus:u"} +
            meanAndTurbulence);
    // Only tail has conditions, so outlet hangs directly under the section and no block level is
    // needed there. The block section lists both blocks all the same.
    QTest::newRow("two blocks, one with conditions")
        << QStringList() << true << QStringList{"outlet"}
        << (QStringList{"Blocks:u", "  wing:u", "    cell.volume:u", "  tail:u", "    cell.volume:u",
                        "Boundary Condition:u", "  outlet:u", "    wall.p:u", "    yplus:u"} +
            meanAndTurbulence);
    // With conditions on both blocks, the boundary section gains a level with the block names,
    // which moves the leaves one step deeper.
    QTest::newRow("two blocks with conditions")
        << QStringList{"inlet"} << true << QStringList{"outlet"}
        << (QStringList{"Blocks:u", "  wing:u", "    cell.volume:u", "  tail:u", "    cell.volume:u",
                        "Boundary Condition:u", "  wing:u", "    inlet:u", "      wall.p:u", "      yplus:u",
                        "  tail:u", "    outlet:u", "      wall.p:u", "      yplus:u"} +
            meanAndTurbulence);
}

void TestDorvaScopeDialog::treeLayout()
{
    QFETCH(QStringList, wingBoundaries);
    QFETCH(bool, withTail);
    QFETCH(QStringList, tailBoundaries);
    QFETCH(QStringList, tree);
    AddBlock(QStringLiteral("wing"), wingBoundaries);
    if (withTail)
        AddBlock(QStringLiteral("tail"), tailBoundaries);
    // The record's default plot entry asks for nothing there: nothing checked.
    m_simulation->GetSolver().SetOutputParameterList(0, {});
    m_simulation->GetSolver().SetOutputScopeInfoList(0, {});

    QStringList shown;
    const SScopeResult result =
        RunScopeDialog(m_shown->SimulationId(), CDorvaScopeDialog::EntryKind_Output, [&shown](QDialog &dialog) {
            // Noted inside the step, since the dialog is gone when RunScopeDialog returns.
            shown = DumpScopeTree(ScopeTree(dialog));
            return int(QDialog::Accepted);
        });
    QCOMPARE(shown, tree);
    QCOMPARE(result.code, int(QDialog::Accepted));
}

void TestDorvaScopeDialog::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("plot output") << int(CDorvaScopeDialog::EntryKind_Output) << ":/Icons/save.png"
                                 << QStringList{"wing:u",    "  cell.volume:u", "Mean-Flow:p", "  velocity:u",
                                                "  p:c",     "  mach:u",        "  density:u", "Turbulence:u",
                                                "  mt:u"};
    // "residual" stands under Mean-Flow and Turbulence, but its scope is 3, so only the Mean-Flow
    // leaf is checked. Solve has both its leaves checked and becomes c; Mean-Flow has one of three
    // and becomes p.
    QTest::newRow("log") << int(CDorvaScopeDialog::EntryKind_Log) << ":/Icons/log.png"
                         << QStringList{"wing:u",         "  force:u",      "Solve:c",         "  iter:c",
                                        "  exec.time:c",  "Mean-Flow:p",    "  cfl:u",         "  residual:c",
                                        "  log.residual:u", "Turbulence:u", "  cfl:u",         "  residual:u",
                                        "  log.residual:u", "  max(mt):u"};
    // Wing and Turbulence each have a single leaf, so checking it makes the parent fully checked,
    // never partial.
    QTest::newRow("table") << int(CDorvaScopeDialog::EntryKind_Table) << ":/Icons/log.png"
                           << QStringList{"wing:c",    "  cell.volume:c", "Mean-Flow:u", "  velocity:u",
                                          "  p:u",     "  mach:u",        "  density:u", "Turbulence:c",
                                          "  mt:c"};
}

// Each kind offers its own lists and starts from its own entry's pairs.
void TestDorvaScopeDialog::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, icon);
    QFETCH(QStringList, tree);
    const qint64 wing = AddBlock(QStringLiteral("wing"), {});
    CDorvaSolver &solver = m_simulation->GetSolver();
    // The three kinds get different pairs, so a dialog that read another kind's entry would show a
    // different tree.
    solver.SetOutputParameterList(0, {"p"});
    solver.SetOutputScopeInfoList(0, {{3, kAny, kAny}});
    solver.SetLogParameterList(0, {"iter", "exec.time", "residual"});
    // Matched by position with the list above: iter and exec.time at 2, residual at 3.
    solver.SetLogScopeInfoList(0, {{2, kAny, kAny}, {2, kAny, kAny}, {3, kAny, kAny}});
    solver.SetStringList(QStringLiteral("Table.0.ParameterList"), {"cell.volume", "mt"}, QStringList());
    solver.SetIVector3DList(QStringLiteral("Table.0.ScopeInfoList"), {{0, wing, kAny}, {4, kAny, kAny}}, {});

    QStringList shown;
    QImage shownIcon;
    RunScopeDialog(m_shown->SimulationId(), kind, [&](QDialog &dialog) {
        shown = DumpScopeTree(ScopeTree(dialog));
        shownIcon = dialog.windowIcon().pixmap(16, 16).toImage();
        return int(QDialog::Rejected);
    });
    QCOMPARE(shown, tree);
    // Two null images compare equal, so a missing icon would pass the next check without this one.
    QVERIFY(!shownIcon.isNull());
    QCOMPARE(shownIcon, QIcon(icon).pixmap(16, 16).toImage());
}

// Pairs at a block or boundary scope check that scope's leaf only.
void TestDorvaScopeDialog::startsWithTheEntrysPairs()
{
    const qint64 wing = AddBlock(QStringLiteral("wing"), {"inlet", "outlet"});
    const qint64 tail = AddBlock(QStringLiteral("tail"), {});
    CDorvaSolver &solver = m_simulation->GetSolver();
    solver.SetOutputParameterList(0, {"p", "wall.p", "cell.volume"});
    // Matched by position with the parameters: p in Mean-Flow, wall.p at wing's second condition
    // (outlet), cell.volume at tail. The same names under inlet and wing must stay unchecked.
    solver.SetOutputScopeInfoList(0, {{3, kAny, kAny}, {1, wing, 2}, {0, tail, kAny}});

    QStringList shown;
    SScopeResult result = RunScopeDialog(m_shown->SimulationId(), CDorvaScopeDialog::EntryKind_Output,
                                         [&shown](QDialog &dialog) {
                                             shown = DumpScopeTree(ScopeTree(dialog));
                                             ClickButton(dialog, "m_pOKB");
                                             // Differs from what OK gives on purpose: the accepted
                                             // code below then shows that the button decided and
                                             // not this value.
                                             return int(QDialog::Rejected);
                                         });
    QCOMPARE(shown, (QStringList{"Blocks:p", "  wing:u", "    cell.volume:u", "  tail:c", "    cell.volume:c",
                                 "Boundary Condition:p", "  inlet:u", "    wall.p:u", "    yplus:u", "  outlet:p",
                                 "    wall.p:c", "    yplus:u", "Mean-Flow:p", "  velocity:u", "  p:c",
                                 "  mach:u", "  density:u", "Turbulence:u", "  mt:u"}));
    // OK pressed in the step: accepted, the checked leaves last first.
    QCOMPARE(result.code, int(QDialog::Accepted));
    // The pairs were stored in the same last-first order, so pressing OK without a change gives
    // them back exactly.
    QCOMPARE(result.parameters, (QStringList{"p", "wall.p", "cell.volume"}));
    QCOMPARE(result.scopes, (QVector<IVector3D>{{3, kAny, kAny}, {1, wing, 2}, {0, tail, kAny}}));
}

void TestDorvaScopeDialog::clickingAPartialItemChecksItsSubtree()
{
    AddBlock(QStringLiteral("wing"), {"inlet"});
    CDorvaSolver &solver = m_simulation->GetSolver();
    solver.SetOutputParameterList(0, {"p"});
    solver.SetOutputScopeInfoList(0, {{3, kAny, kAny}});

    QStringList before;
    QStringList after;
    const SScopeResult result = RunScopeDialog(
        m_shown->SimulationId(), CDorvaScopeDialog::EntryKind_Output, [&](QDialog &dialog) {
            QTreeWidget *tree = ScopeTree(dialog);
            QTreeWidgetItem *meanFlow = FindScopeItem(tree, {"Mean-Flow"});
            before.append(QString::number(meanFlow->checkState(0)));
            // Only p is checked at first, so Mean-Flow is partial; the click must check all four
            // leaves rather than clear p.
            ClickCheckBox(tree, meanFlow);
            // A leaf click goes up: the boundary and its section follow.
            ClickCheckBox(tree, FindScopeItem(tree, {"Boundary Condition", "inlet", "yplus"}));
            after = DumpScopeTree(tree);
            ClickButton(dialog, "m_pOKB");
            return int(QDialog::Rejected);
        });
    QCOMPARE(before, QStringList{QString::number(Qt::PartiallyChecked)});
    QCOMPARE(after, (QStringList{"wing:u", "  cell.volume:u", "Boundary Condition:p", "  inlet:p",
                                 "    wall.p:u", "    yplus:c", "Mean-Flow:c", "  velocity:c", "  p:c", "  mach:c",
                                 "  density:c", "Turbulence:u", "  mt:u"}));
    // The reverse of the tree order: the four Mean-Flow leaves from density up to velocity, then
    // yplus, which stands above them in the tree.
    QCOMPARE(result.parameters, (QStringList{"density", "mach", "p", "velocity", "yplus"}));
    QCOMPARE(result.scopes.size(), 5);
    QCOMPARE(result.scopes.first(), IVector3D(3, kAny, kAny));
    // Wing is the only block here and inlet its first condition, hence the trailing 1.
    QCOMPARE(result.scopes.last(), IVector3D(1, m_simulation->GetItemsOfKind(0).first()->GetItemId(), 1));
}

void TestDorvaScopeDialog::checkAndUncheckActOnSelectedRows()
{
    const qint64 wing = AddBlock(QStringLiteral("wing"), {});
    m_simulation->GetSolver().SetOutputParameterList(0, {"velocity", "p", "mach", "density"});
    // One triple for each of the four parameters, so all of Mean-Flow starts checked.
    m_simulation->GetSolver().SetOutputScopeInfoList(0, QVector<IVector3D>(4, IVector3D(3, kAny, kAny)));

    QStringList shown;
    const SScopeResult result = RunScopeDialog(
        m_shown->SimulationId(), CDorvaScopeDialog::EntryKind_Output, [&](QDialog &dialog) {
            QTreeWidget *tree = ScopeTree(dialog);
            // A parent and a leaf are selected together: checking wing must reach down to
            // cell.volume, and checking mt must reach up to Turbulence.
            FindScopeItem(tree, {"wing"})->setSelected(true);
            FindScopeItem(tree, {"Turbulence", "mt"})->setSelected(true);
            ClickButton(dialog, "m_pCheckB");
            // Without this, wing and mt would still be selected and Uncheck would clear them
            // again.
            tree->clearSelection();
            FindScopeItem(tree, {"Mean-Flow", "p"})->setSelected(true);
            FindScopeItem(tree, {"Mean-Flow", "mach"})->setSelected(true);
            ClickButton(dialog, "m_pUncheckB");
            shown = DumpScopeTree(tree);
            ClickButton(dialog, "m_pOKB");
            return int(QDialog::Rejected);
        });
    QCOMPARE(shown, (QStringList{"wing:c", "  cell.volume:c", "Mean-Flow:p", "  velocity:c", "  p:u", "  mach:u",
                                 "  density:c", "Turbulence:c", "  mt:c"}));
    QCOMPARE(result.parameters, (QStringList{"mt", "density", "velocity", "cell.volume"}));
    QCOMPARE(result.scopes, (QVector<IVector3D>{{4, kAny, kAny}, {3, kAny, kAny}, {3, kAny, kAny}, {0, wing, kAny}}));
}

// Hidden leaves keep their states and still count on OK.
void TestDorvaScopeDialog::filterKeepsMatchesAndTheirParents()
{
    AddBlock(QStringLiteral("wing"), {});
    m_simulation->GetSolver().SetOutputParameterList(0, {"mt"});
    m_simulation->GetSolver().SetOutputScopeInfoList(0, {{4, kAny, kAny}});

    QStringList visible;
    QStringList visibleAfterClearing;
    const SScopeResult result = RunScopeDialog(
        m_shown->SimulationId(), CDorvaScopeDialog::EntryKind_Output, [&](QDialog &dialog) {
            QTreeWidget *tree = ScopeTree(dialog);
            // Matches the heading by name and density by its description. The other three
            // Mean-Flow leaves must go, so a matching heading does not keep its children.
            SetFilter(dialog, QStringLiteral("Mean"));
            for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::NotHidden); *it; ++it)
                visible.append((*it)->text(0));
            SetFilter(dialog, QString());
            for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::NotHidden); *it; ++it)
                visibleAfterClearing.append((*it)->text(0));
            // Left in place while OK is pressed: the checked mt, whose name lacks this text, must
            // still be handed back.
            SetFilter(dialog, QStringLiteral("VOLUME"));
            ClickButton(dialog, "m_pOKB");
            return int(QDialog::Rejected);
        });
    // "density" is described as "mean density".
    QCOMPARE(visible, (QStringList{"Mean-Flow", "density"}));
    QCOMPARE(visibleAfterClearing, (QStringList{"wing", "cell.volume", "Mean-Flow", "velocity", "p", "mach",
                                                "density", "Turbulence", "mt"}));
    QCOMPARE(result.parameters, QStringList{"mt"});
    QCOMPARE(result.scopes, (QVector<IVector3D>{{4, kAny, kAny}}));
}

void TestDorvaScopeDialog::cancelAndUnknownSimulationGiveNothing()
{
    AddBlock(QStringLiteral("wing"), {});
    m_simulation->GetSolver().SetOutputParameterList(0, {"p"});
    m_simulation->GetSolver().SetOutputScopeInfoList(0, {{3, kAny, kAny}});
    // Compared with a second Save after the run, to show that the cancelled dialog left the
    // solver's saved data as it was.
    const QByteArray before = m_simulation->GetSolver().Save();

    const SScopeResult cancelled =
        RunScopeDialog(m_shown->SimulationId(), CDorvaScopeDialog::EntryKind_Output, [](QDialog &dialog) {
            ClickButton(dialog, "m_pCancelB");
            return int(QDialog::Accepted);
        });
    QCOMPARE(cancelled.code, int(QDialog::Rejected));
    // p was checked from the start, so empty lists mean that the result is not filled from the
    // initial pairs unless OK is pressed.
    QVERIFY(cancelled.parameters.isEmpty());
    QVERIFY(cancelled.scopes.isEmpty());
    QCOMPARE(m_simulation->GetSolver().Save(), before);

    // A real count cannot be -1, so the 0 expected below also proves that the step ran.
    int rows = -1;
    const SScopeResult unknown =
        RunScopeDialog(m_shown->SimulationId() + 100, CDorvaScopeDialog::EntryKind_Output, [&rows](QDialog &dialog) {
            rows = ScopeTree(dialog)->topLevelItemCount();
            ClickButton(dialog, "m_pOKB");
            return int(QDialog::Rejected);
        });
    QCOMPARE(rows, 0);
    QCOMPARE(unknown.code, int(QDialog::Accepted));
    QVERIFY(unknown.parameters.isEmpty());
    QVERIFY(unknown.scopes.isEmpty());
}

// Creates the application object that the widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDorvaScopeDialog)
#include "tst_dorvascopedialog.moc"
