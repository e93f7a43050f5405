// The Materials page of the Fenro solver dock in the program's main window,
// offscreen, on an ablation simulation with three grid blocks: the material
// count, the blocks table and its block dialog (driven through the scripted
// dialog runner), the decomposition kinetics table, the table paths asked
// through the scripted prompt service, the permeabilities, the table sizing,
// and what each change costs in undo steps. Materials and components are
// laid out with gaps in their ids, so that positions and ids differ.

#include "fenrosolverdockwindow.h"

#include "core/filequestion.h"
#include "core/item.h"
#include "core/prompt.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrosolverdatadock.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBox>
#include <QtTest>

#include <memory>

namespace
{
// Stands for "nothing there": passed as the default to GetString it tells an absent key from an
// empty stored text, and MaterialsRowTexts puts it where a cell has no item. It must stay a text
// that no test stores or shows.
const QString kMaterialsAbsent = QStringLiteral("\x01");

QStringList MaterialsComboItems(const QComboBox *combo)
{
    QStringList items;
    for (int n = 0; n < combo->count(); ++n)
        items.append(combo->itemText(n));
    return items;
}

// A cell without an item gives kMaterialsAbsent rather than an empty text, so an expected "" also
// demands that the table has put an item into that cell.
QStringList MaterialsRowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        texts.append(item ? item->text() : kMaterialsAbsent);
    }
    return texts;
}

// One text per column of the decomposition table, told apart by the prefix: "a" gives arv, arc,
// aA, aT, apsi, aTr, ag. The order is the column order, so index 3 is the T column; tests that
// replace one text by its index depend on it.
QStringList MaterialsSeven(const QString &prefix)
{
    QStringList texts;
    for (const char *column : {"rv", "rc", "A", "T", "psi", "Tr", "g"})
        texts.append(prefix + QLatin1String(column));
    return texts;
}
} // namespace

// Each test, and each data row of a test, runs between init and cleanup on a window of its own.
// The usual course is to write the record directly through Solver(), call Refresh() so that the
// dock shows it, work the widgets, and then compare the record, the widgets and the undo count.
class TestFenroSolverDockMaterials : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void materialCount_data();
    void materialCount();
    void countKeysFollowIds();
    void countFollowsBlocks_data();
    void countFollowsBlocks();
    void blocksTableShowsNames();
    void renamingStoresTheName();
    void blockDialog_data();
    void blockDialog();
    void blockDialogOnlyForAssignedColumn();
    void blockDialogWithoutRunner();
    void addComponent();
    void removeWithoutRowAsks();
    void removeTakesTheRowsComponent();
    void editStoresTheRow_data();
    void editStoresTheRow();
    void deleteEmptiesSelectedCells();
    void browsePath_data();
    void browsePath();
    void pathEdits_data();
    void pathEdits();
    void numbers_data();
    void numbers();
    void fitTableHeight_data();
    void fitTableHeight();
    void switchingMaterialShowsItsData();

private:
    // Widgets are found by object name at run time, so a renamed widget still compiles here; the
    // warning tells which name was not found.
    template <typename T>
    T *Find(const QString &name) const
    {
        T *widget = m_dock->findChild<T *>(name);
        if (!widget)
            qWarning("No widget %s", qPrintable(name));
        return widget;
    }
    CFenroSolver &Solver() const { return m_simulation->GetSolver(); }
    // Calls the slot by name, at once, since dock and test live in the same thread. It is needed
    // after the set-up because direct writes to the solver do not reach the widgets by themselves.
    void Refresh() { QMetaObject::invokeMethod(m_dock, "SlotRefreshAll"); }
    QComboBox *Combo() const { return Find<QComboBox>(QStringLiteral("m_pCurrentMaterialCB")); }
    QTableWidget *Blocks() const { return Find<QTableWidget>(QStringLiteral("m_pMaterialBlocksTable")); }
    CTableWidget *Components() const { return Find<CTableWidget>(QStringLiteral("m_pAblationFilesTable")); }
    // Appends materials named so; the new record's "Material 1" is renamed
    // to the first name.
    void SetMaterials(const QStringList &names);
    // Components of the material at position, one list of texts each.
    void SetComponents(qint64 material, const QList<QStringList> &rows);
    // Turns a position into an id when called: with the ids 0 and 2, position 1 and "Name" give
    // "Material.2.Name". A key built before a material is removed may therefore name another
    // material than one built afterwards.
    QString MaterialKey(qint64 position, const QString &name) const
    {
        return QStringLiteral("Material.%1.%2").arg(Solver().GetMaterialId(position)).arg(name);
    }
    // Both arguments are positions and both are turned into ids. For the second material with the
    // component ids 0 and 2, (1, 1) gives "Material.1.AblationComponent.2.ParameterList".
    QString ComponentKey(qint64 material, qint64 component) const
    {
        return QStringLiteral("Material.%1.AblationComponent.%2.ParameterList")
            .arg(Solver().GetMaterialId(material))
            .arg(Solver().GetMaterialAblationComponentId(material, component));
    }
    QStringList MaterialNames() const
    {
        QStringList names;
        for (qint64 n = 0; n < Solver().GetMaterialCount(); ++n)
            names.append(Solver().GetMaterialName(n));
        return names;
    }
    QStringList BlockNames(const QVector<qint64> &ids) const
    {
        QStringList names;
        for (const qint64 id : ids)
            names.append(m_simulation->GetItem(id, -1)->GetFullName());
        return names;
    }
    // setText does not emit editingFinished, the signal on which the dock takes the count over, so
    // it is emitted by hand.
    void EnterCount(const QString &text)
    {
        auto *edit = Find<QLineEdit>(QStringLiteral("m_pMaterialCountE"));
        edit->setText(text);
        emit edit->editingFinished();
    }
    // As the user does it: the first click, then the second as a double
    // click.
    void DoubleClickBlocks(int row, int column = 1)
    {
        // The point is in viewport coordinates, and an item view gets its mouse events through the
        // viewport, so the clicks go there and not to the table itself. The page has to be visible
        // for this, which init sees to.
        QTableWidget *table = Blocks();
        const QPoint at = table->visualRect(table->model()->index(row, column)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    }

    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    // Declared before m_runnerScope, which holds its address, so that on destruction the scope
    // goes first.
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    std::unique_ptr<CFenroSolverDockWindow> m_world;
    // Taken from m_world in init, like m_simulation, and cleared in cleanup before the window is
    // destroyed.
    CFenroSolverDataDock *m_dock = nullptr;
    CFenroSimulation *m_simulation = nullptr;
    // The ids of b1, b2 and b3, in this order.
    QVector<qint64> m_blocks;
};

void TestFenroSolverDockMaterials::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // Installed once for the whole run, so host and prompt service are members that outlast each
    // test's window; what the prompt has recorded is cleared between tests.
    CFenroSolverDockWindow::InstallServices(m_settingsDir, m_host, &m_prompt);
}

void TestFenroSolverDockMaterials::cleanupTestCase()
{
    // The installed service is a member of this object, so its pointer is withdrawn before the
    // object goes away.
    Prompt::Install(nullptr);
}

void TestFenroSolverDockMaterials::init()
{
    // A fresh runner drops the transcript and the steps that an earlier, perhaps failed, test left
    // queued. No scope refers to the old one now, as cleanup has ended it.
    m_runner = CScriptedDialogRunner();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
    // This state is shared by the whole process and outlives the window; browsePath expects the
    // first question to be still pending.
    FileQuestion::ResetFirstQuestion();
    m_world = std::make_unique<CFenroSolverDockWindow>();
    m_dock = m_world->Dock();
    m_simulation = m_world->Simulation();
    // A failed check leaves init, and Qt Test then skips the test function, so the tests may use
    // both pointers without checking them.
    QVERIFY(m_dock);
    QVERIFY(m_simulation);
    m_blocks.clear();
    for (const QString &name : {QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}) {
        const qint64 block = m_simulation->CreateItem(0, -1, false, -1, -1, 0);
        QVERIFY(block >= 0);
        m_simulation->GetItem(block, -1)->SetNamePart(name, 0);
        m_blocks.append(block);
    }
    // The simulation holds these three blocks and no others of this kind, listed as created. The
    // upper bound of three materials and the order of the boxes in the block dialog rest on this.
    QCOMPARE(m_simulation->GetItemIdsOfKind(0), m_blocks);
    m_world->OpenDock();
    QVERIFY(m_dock->isVisible());
    // The material widgets show for ablation runs only.
    Find<QComboBox>(QStringLiteral("m_pSimulationTypeCB"))->setCurrentIndex(1);
    auto *toolBox = Find<QToolBox>(QStringLiteral("m_pToolBox"));
    toolBox->setCurrentWidget(Find<QWidget>(QStringLiteral("m_pAblationPage")));
    QVERIFY(Blocks()->isVisible());
    // SetMaterials counts on this one material being there: it renames position 0 and adds the
    // others.
    QCOMPARE(Solver().GetMaterialCount(), qint64(1));
    // The tests compare the number of questions asked, so whatever was asked while opening must
    // not count.
    m_prompt.ClearTranscript();
}

void TestFenroSolverDockMaterials::cleanup()
{
    // The scope ends before the window is destroyed. blockDialogWithoutRunner has ended it
    // already, in which case the reset does nothing.
    m_runnerScope.reset();
    m_dock = nullptr;
    m_simulation = nullptr;
    m_world.reset();
    m_prompt.ClearTranscript();
}

void TestFenroSolverDockMaterials::SetMaterials(const QStringList &names)
{
    CFenroSolver &solver = Solver();
    // value(0) yields an empty name for an empty list, where at(0) would assert. The loop then
    // starts at 1: A, B, C rename the one existing material and add two.
    solver.SetMaterialName(0, names.value(0));
    for (int n = 1; n < names.size(); ++n)
        solver.SetMaterialName(solver.AddMaterial(), names.at(n));
}

// Writes past the dock, so a Refresh() has to follow. A row may be shorter than the seven columns;
// switchingMaterialShowsItsData stores one with two texts.
void TestFenroSolverDockMaterials::SetComponents(qint64 material, const QList<QStringList> &rows)
{
    CFenroSolver &solver = Solver();
    for (const QStringList &row : rows) {
        const qint64 component = solver.AddAblationComponent(material);
        solver.SetStringList(ComponentKey(material, component), row, QStringList());
    }
}

void TestFenroSolverDockMaterials::materialCount_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("steps");

    // With the three blocks of init the count is held between 1 and 3. Text that is no number ends
    // at 1 just as "0" and "-2" do, while blanks around a number are accepted.
    const QStringList one{"A"};
    const QStringList three{"A", "B", "C"};
    QTest::newRow("more than the blocks") << one << "5" << "3" << QStringList{"A", "Material 2", "Material 3"} << 1;
    QTest::newRow("one more") << one << "2" << "2" << QStringList{"A", "Material 2"} << 1;
    QTest::newRow("zero") << three << "0" << "1" << one << 1;
    QTest::newRow("no number") << three << "x" << "1" << one << 1;
    QTest::newRow("negative") << three << "-2" << "1" << one << 1;
    QTest::newRow("one fewer") << three << " 2 " << "2" << QStringList{"A", "B"} << 1;
    QTest::newRow("the same count") << one << "1" << "1" << one << 0;
    // 9 is cut to 3 before it is compared with the present count, so nothing changes and no undo
    // step may appear, though the field has to go from "9" to "3".
    QTest::newRow("the same after clamping") << three << "9" << "3" << three << 0;
}

void TestFenroSolverDockMaterials::materialCount()
{
    QFETCH(QStringList, before);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QStringList, after);
    QFETCH(int, steps);

    SetMaterials(before);
    Refresh();
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pMaterialCountE"))->text(), QString::number(before.size()));
    // A material other than the first is shown before the change.
    Combo()->setCurrentIndex(before.size() - 1);
    // Taken after the set-up, so that the difference below is the cost of the change alone.
    const int undo = m_simulation->GetUndoCount();

    EnterCount(text);
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pMaterialCountE"))->text(), shown);
    QCOMPARE(MaterialNames(), after);
    QCOMPARE(m_simulation->GetUndoCount() - undo, steps);
    // The rows without a step have nothing of their own to undo; an Undo() there would take back
    // something other than the change under test.
    if (steps > 0) {
        QCOMPARE(MaterialsComboItems(Combo()), after);
        // Going from three materials to one, the box stood at index 2, which no longer exists; the
        // first material has to be shown instead.
        QCOMPARE(Combo()->currentIndex(), 0);
        QCOMPARE(Blocks()->rowCount(), after.size());
        QCOMPARE(Blocks()->item(after.size() - 1, 0)->text(), after.last());
        // The whole change is one step back.
        m_simulation->Undo();
        QCOMPARE(MaterialNames(), before);
    }
}

void TestFenroSolverDockMaterials::countKeysFollowIds()
{
    SetMaterials({"A", "B", "C"});
    // Leaves the ids 0 and 2 at the positions 0 and 1. From here on, code that mixes up position
    // and id reads or writes the wrong record.
    Solver().RemoveSubPack(QStringLiteral("Material.1"));
    Refresh();
    QCOMPARE(MaterialsComboItems(Combo()), (QStringList{"A", "C"}));

    // One material is added at position 2. Its name counts positions, 2 + 1 giving "Material 3",
    // and its id follows the last one, 2 + 1 giving 3; the freed id 1 is not used again.
    EnterCount(QStringLiteral("3"));
    // Named by position, stored under the id after the last one.
    QCOMPARE(Solver().GetSubPackIds(QStringLiteral("Material")), (QVector<qint64>{0, 2, 3}));
    QCOMPARE(Solver().GetString(QStringLiteral("Material.3.Name"), QString()), QStringLiteral("Material 3"));

    // The material at position 1 has the id 2.
    Combo()->setCurrentIndex(1);
    auto *porosity = Find<QLineEdit>(QStringLiteral("m_pPorosityE"));
    porosity->setText(QStringLiteral("0.4"));
    // setText does not emit textEdited, the signal for typing by the user, so it is sent by hand.
    emit porosity->textEdited(porosity->text());
    QCOMPARE(Solver().GetDouble(QStringLiteral("Material.2.Porosity"), -1.0), 0.4);
    // The default of -1.0 coming back shows that nothing was written under id 1, where a key built
    // from the position would have put the value.
    QCOMPARE(Solver().GetDouble(QStringLiteral("Material.1.Porosity"), -1.0), -1.0);

    // Removed from the last position down.
    EnterCount(QStringLiteral("1"));
    QCOMPARE(Solver().GetSubPackIds(QStringLiteral("Material")), QVector<qint64>{0});
}

void TestFenroSolverDockMaterials::countFollowsBlocks_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("shown");
    // One material remains possible even without a block, as the lower bound of 1 holds against
    // the block count of 0. Below two blocks there is no choice to make, and the field is
    // disabled.
    QTest::newRow("no block") << 0 << false << "1";
    QTest::newRow("one block") << 1 << false << "1";
    QTest::newRow("two blocks") << 2 << true << "2";
    QTest::newRow("three blocks") << 3 << true << "3";
}

void TestFenroSolverDockMaterials::countFollowsBlocks()
{
    QFETCH(int, blocks);
    QFETCH(bool, enabled);
    QFETCH(QString, shown);
    // Removes blocks from the given count upwards: for 1, b2 and b3 go and b1 stays.
    for (int n = blocks; n < m_blocks.size(); ++n)
        m_simulation->RemoveItem(m_blocks.at(n), -1);
    Refresh();
    auto *count = Find<QLineEdit>(QStringLiteral("m_pMaterialCountE"));
    // A disabled field still emits the signal that EnterCount sends by hand, so the bound is
    // checked for the disabled cases as well.
    QCOMPARE(count->isEnabled(), enabled);
    // The upper bound is the block count of the last refresh.
    EnterCount(QStringLiteral("7"));
    QCOMPARE(count->text(), shown);
    QCOMPARE(Solver().GetMaterialCount(), shown.toLongLong());
}

void TestFenroSolverDockMaterials::blocksTableShowsNames()
{
    SetMaterials({"A", "B"});
    // The list is deliberately not in id order and ends with an id that no block has. The cell
    // must keep the stored order and show the unknown id as "Block 999" rather than leave it out.
    Solver().SetInt64List(MaterialKey(0, QStringLiteral("BlockList")), {m_blocks.at(2), m_blocks.at(0), 999},
                          QVector<qint64>());
    Solver().SetInt64List(MaterialKey(1, QStringLiteral("BlockList")), {m_blocks.at(1)}, QVector<qint64>());
    m_simulation->GetItem(m_blocks.at(2), -1)->SetNamePart(QStringLiteral("nose"), 1);
    // The name now has two parts, which the full name joins to "b3 @ nose".
    m_simulation->GetItem(m_blocks.at(2), -1)->SetNamePartCount(2);
    Refresh();

    QTableWidget *table = Blocks();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(MaterialsRowTexts(table, 0), (QStringList{"A", "b3 @ nose, b1, Block 999"}));
    QCOMPARE(MaterialsRowTexts(table, 1), (QStringList{"B", "b2"}));
    QVERIFY(table->item(0, 0)->flags() & Qt::ItemIsEditable);
    QVERIFY(!(table->item(0, 1)->flags() & Qt::ItemIsEditable));
    // Fitted to its two rows.
    QCOMPARE(table->minimumHeight(), table->maximumHeight());
    // Four pixels for the frame are added to the header and the two real row heights, the same sum
    // that fitTableHeight checks with fixed sizes.
    QCOMPARE(table->maximumHeight(),
             table->horizontalHeader()->height() + 4 + table->rowHeight(0) + table->rowHeight(1));
}

void TestFenroSolverDockMaterials::renamingStoresTheName()
{
    SetMaterials({"A", "B"});
    Solver().SetString(MaterialKey(0, QStringLiteral("VirginTable")), QStringLiteral("v.dat"), QString());
    Refresh();
    // Changed behind the dock's back: a refresh would show it.
    Solver().SetString(MaterialKey(0, QStringLiteral("VirginTable")), QStringLiteral("other.dat"), QString());
    const int undo = m_simulation->GetUndoCount();

    // Setting the item's text raises the table's change signal just as a finished edit does, so
    // the dock stores the name.
    Blocks()->item(1, 0)->setText(QStringLiteral("Carbon"));
    QCOMPARE(Solver().GetMaterialName(1), QStringLiteral("Carbon"));
    QCOMPARE(m_simulation->GetUndoCount(), undo + 1);
    QCOMPARE(MaterialsComboItems(Combo()), (QStringList{"A", "Carbon"}));
    // Still the old path: the rename brings the combo box up to date without a full refresh, which
    // would have shown "other.dat".
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pVirginTableE"))->text(), QStringLiteral("v.dat"));

    // The empty name removes the key.
    Blocks()->item(0, 0)->setText(QString());
    // The sentinel comes back, so the key is gone and not merely stored with an empty text.
    QCOMPARE(Solver().GetString(MaterialKey(0, QStringLiteral("Name")), kMaterialsAbsent), kMaterialsAbsent);
    QCOMPARE(Combo()->itemText(0), QString());
    QCOMPARE(m_simulation->GetUndoCount(), undo + 2);

    // The blocks column stores nothing.
    Blocks()->item(0, 1)->setText(QStringLiteral("b9"));
    // setText ignores the missing editable flag, so the change does reach the dock, which has to
    // tell the columns apart.
    QCOMPARE(m_simulation->GetUndoCount(), undo + 2);
}

void TestFenroSolverDockMaterials::blockDialog_data()
{
    // The block whose box is clicked (empty: none), the button pressed, the
    // blocks of material A afterwards (absent: no key) and the steps.
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("steps");
    QTest::newRow("another block") << "b3" << "OK" << QStringList{"b1", "b3"} << true << 1;
    // b1 is the only block of A, so the click unchecks it. The key is then removed and no empty
    // list is stored, which still costs one step.
    QTest::newRow("nothing checked") << "b1" << "OK" << QStringList{} << false << 1;
    QTest::newRow("unchanged") << "" << "OK" << QStringList{"b1"} << true << 0;
    QTest::newRow("cancelled") << "b3" << "Cancel" << QStringList{"b1"} << true << 0;
    // The box of b2 is disabled because material B has the block. The click has no effect, and OK
    // then finds the list unchanged.
    QTest::newRow("the other material's block") << "b2" << "OK" << QStringList{"b1"} << true << 0;
}

void TestFenroSolverDockMaterials::blockDialog()
{
    QFETCH(QString, click);
    QFETCH(QString, button);
    QFETCH(QStringList, after);
    QFETCH(bool, stored);
    QFETCH(int, steps);

    SetMaterials({"A", "B"});
    const QString listKey = MaterialKey(0, QStringLiteral("BlockList"));
    Solver().SetInt64List(listKey, {m_blocks.at(0)}, QVector<qint64>());
    Solver().SetInt64List(MaterialKey(1, QStringLiteral("BlockList")), {m_blocks.at(1)}, QVector<qint64>());
    Refresh();
    const int undo = m_simulation->GetUndoCount();

    QStringList texts;
    QVector<qint64> ids;
    QVector<bool> checked;
    QVector<bool> enabled;
    QStringList tips;
    QWidget *parent = nullptr;
    // Runs while the dock shows the dialog, inside DoubleClickBlocks below, so the captured locals
    // are still alive. It only records, because a failing QCOMPARE leaves with a bare return,
    // which a lambda returning int cannot have; the comparisons follow once the dialog has closed.
    m_runner.QueueDialog([&](QDialog &dialog) {
        parent = dialog.parentWidget();
        const QList<QCheckBox *> boxes = dialog.findChildren<QCheckBox *>();
        for (QCheckBox *box : boxes) {
            // The state of each box is recorded before its click, so the lists describe the dialog
            // as it opened.
            texts.append(box->text());
            ids.append(box->property("blockId").toLongLong());
            checked.append(box->isChecked());
            enabled.append(box->isEnabled());
            tips.append(box->toolTip());
            // A check box reacts to clicks on its indicator and label, not over its full width, so
            // the click goes close to the left edge. The empty text of the "unchanged" row matches
            // no box.
            if (box->text() == click)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        for (QPushButton *push : dialog.findChildren<QPushButton *>()) {
            if (push->text() == button)
                QTest::mouseClick(push, Qt::LeftButton);
        }
        // The rows that press OK expect a stored change all the same, so the button pressed
        // decides and not this value.
        return QDialog::Rejected;
    });
    DoubleClickBlocks(0);

    QCOMPARE(m_runner.Transcript(), QStringList{"dialog: Assign Blocks to A"});
    // An unused step would mean that the dialog never ran.
    QCOMPARE(m_runner.PendingSteps(), 0);
    QCOMPARE(parent, static_cast<QWidget *>(m_dock));
    QCOMPARE(texts, (QStringList{"b1", "b2", "b3"}));
    QCOMPARE(ids, m_blocks);
    QCOMPARE(checked, (QVector<bool>{true, false, false}));
    QCOMPARE(enabled, (QVector<bool>{true, false, true}));
    QCOMPARE(tips, (QStringList{"", "Already assigned to another material", ""}));

    // No block has the id -7, so this list comes back just when the key is absent. With a removed
    // key the two sides are equal, the comparison is false, and that matches stored == false. The
    // block list alone, checked next, could not tell a missing key from an empty list.
    QCOMPARE(Solver().GetInt64List(listKey, {-7}) != QVector<qint64>{-7}, stored);
    QCOMPARE(BlockNames(Solver().GetMaterialBlockList(0)), after);
    QCOMPARE(m_simulation->GetUndoCount() - undo, steps);
    QCOMPARE(Blocks()->item(0, 1)->text(), after.join(QStringLiteral(", ")));
    // The other material keeps its block.
    QCOMPARE(Solver().GetMaterialBlockList(1), QVector<qint64>{m_blocks.at(1)});
}

void TestFenroSolverDockMaterials::blockDialogOnlyForAssignedColumn()
{
    QTableWidget *table = Blocks();
    // The count of 1 proves that the double click arrived at the table; without it an empty
    // transcript could also mean a click that missed.
    QSignalSpy doubleClicks(table, &QTableWidget::cellDoubleClicked);
    DoubleClickBlocks(0, 0);
    QCOMPARE(doubleClicks.count(), 1);
    QVERIFY(m_runner.Transcript().isEmpty());
    // Past the last material: no dialog either.
    QMetaObject::invokeMethod(table, "cellDoubleClicked", Q_ARG(int, 1), Q_ARG(int, 1));
    QVERIFY(m_runner.Transcript().isEmpty());
}

void TestFenroSolverDockMaterials::blockDialogWithoutRunner()
{
    Solver().SetInt64List(MaterialKey(0, QStringLiteral("BlockList")), {m_blocks.at(0)}, QVector<qint64>());
    Refresh();
    // The whole record is compared before and after, so a write under any key would show.
    const QByteArray bytes = Solver().Save();
    const int undo = m_simulation->GetUndoCount();
    m_runnerScope.reset();
    // Ends at the close of the function, so the next init installs its runner with no leftover of
    // this one.
    const CDialogRunnerScope none(nullptr);
    QSignalSpy doubleClicks(Blocks(), &QTableWidget::cellDoubleClicked);
    // Rejected at once: a modal loop would wait here for a user.
    DoubleClickBlocks(0);
    QCOMPARE(doubleClicks.count(), 1);
    QVERIFY(m_runner.Transcript().isEmpty());
    QCOMPARE(Solver().Save(), bytes);
    QCOMPARE(m_simulation->GetUndoCount(), undo);
    // The dialog is a child of the dock, as blockDialog checks, so one left behind would be found
    // here.
    QVERIFY(m_dock->findChildren<QDialog *>().isEmpty());
}

void TestFenroSolverDockMaterials::addComponent()
{
    SetComponents(0, {MaterialsSeven(QStringLiteral("a"))});
    Refresh();
    CTableWidget *table = Components();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->currentRow(), 0);
    const int undo = m_simulation->GetUndoCount();

    QTest::mouseClick(Find<QPushButton>(QStringLiteral("m_pAddAblationFilesB")), Qt::LeftButton);
    QCOMPARE(Solver().GetMaterialAblationComponentCount(0), qint64(2));
    QCOMPARE(m_simulation->GetUndoCount(), undo + 1);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(MaterialsRowTexts(table, 0), MaterialsSeven(QStringLiteral("a")));
    // Empty texts and not the sentinel: the new row has an item in each of its cells, so they can
    // be selected and edited at once.
    QCOMPARE(MaterialsRowTexts(table, 1), (QStringList{"", "", "", "", "", "", ""}));
    // The new row becomes the current one, ready for input; before the click it was row 0.
    QCOMPARE(table->currentRow(), 1);
    QVERIFY(table->item(1, 0)->isSelected());
    QCOMPARE(table->minimumHeight(), table->maximumHeight());
}

void TestFenroSolverDockMaterials::removeWithoutRowAsks()
{
    SetComponents(0, {MaterialsSeven(QStringLiteral("a"))});
    Refresh();
    // A refresh makes the first row current, so the choice has to be taken back before the button
    // can find none.
    Components()->setCurrentCell(-1, -1);
    const QByteArray bytes = Solver().Save();
    const int undo = m_simulation->GetUndoCount();

    QTest::mouseClick(Find<QPushButton>(QStringLiteral("m_pRemoveAblationFilesB")), Qt::LeftButton);
    QCOMPARE(m_prompt.Transcript().size(), 1);
    const CScriptedPromptService::SAsked asked = m_prompt.Transcript().first();
    QCOMPARE(asked.kind, QStringLiteral("message"));
    QCOMPARE(asked.icon, PromptIcon_Information);
    QCOMPARE(asked.title, QStringLiteral("Remove Ablation File"));
    QCOMPARE(asked.text, QStringLiteral("No data row was chosen to be removed."));
    // Neither the record nor the undo count may move when the button only shows its message.
    QCOMPARE(Solver().Save(), bytes);
    QCOMPARE(m_simulation->GetUndoCount(), undo);
    QCOMPARE(Components()->rowCount(), 1);
}

void TestFenroSolverDockMaterials::removeTakesTheRowsComponent()
{
    SetComponents(0, {MaterialsSeven(QStringLiteral("a")), MaterialsSeven(QStringLiteral("b")),
                      MaterialsSeven(QStringLiteral("c"))});
    // Leaves the component ids 0 and 2, so row 1 now stands for id 2. Taking the row number for
    // the id would aim at component 1, which does not exist, and the check for {0} below would
    // fail.
    Solver().RemoveSubPack(QStringLiteral("Material.0.AblationComponent.1"));
    Refresh();
    // The column does not matter; the current row alone names the component to remove.
    Components()->setCurrentCell(1, 2);
    const int undo = m_simulation->GetUndoCount();

    QTest::mouseClick(Find<QPushButton>(QStringLiteral("m_pRemoveAblationFilesB")), Qt::LeftButton);
    QCOMPARE(Solver().GetSubPackIds(QStringLiteral("Material.0.AblationComponent")), QVector<qint64>{0});
    QCOMPARE(m_simulation->GetUndoCount(), undo + 1);
    QCOMPARE(Components()->rowCount(), 1);
    QCOMPARE(MaterialsRowTexts(Components(), 0), MaterialsSeven(QStringLiteral("a")));
    QVERIFY(m_prompt.Transcript().isEmpty());
}

void TestFenroSolverDockMaterials::editStoresTheRow_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // A cell of the row left without an item (-1: none).
    QTest::addColumn<int>("missing");
    QTest::addColumn<QStringList>("stored");
    const QStringList c = MaterialsSeven(QStringLiteral("c"));
    QStringList first = c;
    first[0] = QStringLiteral("1.5e3");
    QStringList typed = c;
    typed[4] = QStringLiteral(" not a number ");
    QStringList gap = c;
    gap[2] = QStringLiteral("7");
    // The cell without an item counts as an empty text, so the stored list keeps its seven entries
    // and each text stays at the index of its column.
    gap[6] = QString();
    QStringList emptied = c;
    emptied[3] = QString();
    QTest::newRow("first cell") << 0 << "1.5e3" << -1 << first;
    // The text is stored exactly as typed, without turning it into a number: "1.5e3" does not
    // become 1500, and the next row even keeps its blanks.
    QTest::newRow("text as typed") << 4 << " not a number " << -1 << typed;
    QTest::newRow("cell without item") << 2 << "7" << 6 << gap;
    QTest::newRow("emptied cell") << 3 << "" << -1 << emptied;
}

void TestFenroSolverDockMaterials::editStoresTheRow()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, missing);
    QFETCH(QStringList, stored);
    // The second material, whose second row has the component id 2.
    SetMaterials({"A", "B"});
    SetComponents(1, {MaterialsSeven(QStringLiteral("a")), MaterialsSeven(QStringLiteral("b")),
                      MaterialsSeven(QStringLiteral("c"))});
    Solver().RemoveSubPack(MaterialKey(1, QStringLiteral("AblationComponent.1")));
    Refresh();
    Combo()->setCurrentIndex(1);
    CTableWidget *table = Components();
    QCOMPARE(table->rowCount(), 2);
    // takeItem hands the item over to the caller, so it is deleted here. This comes before the
    // undo count is read, so that only the edit below is measured.
    if (missing >= 0)
        delete table->takeItem(1, missing);
    const int undo = m_simulation->GetUndoCount();

    table->item(1, column)->setText(text);
    QCOMPARE(Solver().GetStringList(ComponentKey(1, 1), QStringList()), stored);
    // The same list once more under the key written out, which ties row 1 to component id 2
    // without relying on ComponentKey.
    QCOMPARE(Solver().GetStringList(QStringLiteral("Material.1.AblationComponent.2.ParameterList"), QStringList()),
             stored);
    QCOMPARE(Solver().GetStringList(ComponentKey(1, 0), QStringList()), MaterialsSeven(QStringLiteral("a")));
    QCOMPARE(m_simulation->GetUndoCount(), undo + 1);
}

void TestFenroSolverDockMaterials::deleteEmptiesSelectedCells()
{
    SetComponents(0, {MaterialsSeven(QStringLiteral("a")), MaterialsSeven(QStringLiteral("b"))});
    Refresh();
    CTableWidget *table = Components();
    QCOMPARE(table->GetTableId(), qint64(6));
    table->setFocus();
    // Makes the cell current and selects it as well; the key acts on the selection.
    table->setCurrentCell(1, 3);
    QSignalSpy deleted(table, &CTableWidget::SignalDeleteItem);
    const int undo = m_simulation->GetUndoCount();

    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(deleted.count(), 1);
    // The second argument of the signal is the id of the table that sent it, the value checked
    // above.
    QCOMPARE(deleted.first().at(1).toLongLong(), qint64(6));
    QStringList expected = MaterialsSeven(QStringLiteral("b"));
    // One cell is emptied while the row and its other six texts stay: Delete clears contents and
    // does not remove the component.
    expected[3] = QString();
    QCOMPARE(MaterialsRowTexts(table, 1), expected);
    QCOMPARE(Solver().GetStringList(ComponentKey(0, 1), QStringList()), expected);
    QCOMPARE(Solver().GetStringList(ComponentKey(0, 0), QStringList()), MaterialsSeven(QStringLiteral("a")));
    QCOMPARE(m_simulation->GetUndoCount(), undo + 1);
}

void TestFenroSolverDockMaterials::browsePath_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    QTest::newRow("virgin") << "m_pVirginTableB" << "m_pVirginTableE" << "Select Virgin Table Path" << "VirginTable";
    QTest::newRow("char") << "m_pCharTableB" << "m_pCharTableE" << "Select Char Table Path" << "CharTable";
    QTest::newRow("gas") << "m_pGasTableB" << "m_pGasTableE" << "Select Gas Table Path" << "GasTable";
    QTest::newRow("B") << "m_pBTableB" << "m_pBTableE" << "Select BTable Path" << "BTable";
}

void TestFenroSolverDockMaterials::browsePath()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, title);
    QFETCH(QString, key);
    SetMaterials({"A", "B"});
    // B keeps the id 1 and moves to position 0; C, added next, gets the id 2 at position 1. The
    // chosen paths must therefore land under "Material.2".
    Solver().RemoveSubPack(QStringLiteral("Material.0"));
    Solver().SetMaterialName(Solver().AddMaterial(), QStringLiteral("C"));
    Refresh();
    Combo()->setCurrentIndex(1);
    auto *browse = Find<QPushButton>(button);
    auto *path = Find<QLineEdit>(edit);
    const int undo = m_simulation->GetUndoCount();

    // Cancelled: nothing.
    QVERIFY(FileQuestion::IsFirstQuestionPending());
    // No files are queued yet, so the scripted service answers as if the user had cancelled.
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(m_prompt.Transcript().size(), 1);
    QCOMPARE(m_prompt.Transcript().last().kind, QStringLiteral("files"));
    QCOMPARE(m_prompt.Transcript().last().title, title);
    QCOMPARE(m_prompt.Transcript().last().text, QString());
    // The question counts as asked even when it is cancelled.
    QVERIFY(!FileQuestion::IsFirstQuestionPending());
    QCOMPARE(path->text(), QString());
    QCOMPARE(m_simulation->GetUndoCount(), undo);

    // Chosen: shown and stored under the id of the second material.
    const QString chosen = QDir(m_settingsDir.path()).filePath(QStringLiteral("tables/%1.dat").arg(key));
    // The test makes no "tables" directory, so the path names no existing file; the dock has to
    // take it over without looking for the file.
    m_prompt.QueueFiles({chosen});
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(m_prompt.Transcript().size(), 2);
    QCOMPARE(path->text(), chosen);
    QCOMPARE(Solver().GetString(QStringLiteral("Material.2.%1").arg(key), QString()), chosen);
    QCOMPARE(Solver().GetString(QStringLiteral("Material.1.%1").arg(key), kMaterialsAbsent), kMaterialsAbsent);
    QCOMPARE(m_simulation->GetUndoCount(), undo + 1);
}

void TestFenroSolverDockMaterials::pathEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("steps");
    QTest::newRow("virgin typed") << "m_pVirginTableE" << "VirginTable" << "" << "v.tab" << 1;
    // Clearing the field removes the key, for which the test expects the sentinel and not an empty
    // text.
    QTest::newRow("char cleared") << "m_pCharTableE" << "CharTable" << "c.tab" << "" << 1;
    // Leaving a field without changing it is also an editingFinished, and it must not cost an undo
    // step.
    QTest::newRow("gas unchanged") << "m_pGasTableE" << "GasTable" << "g.tab" << "g.tab" << 0;
    QTest::newRow("B with blanks") << "m_pBTableE" << "BTable" << "" << "my b.tab" << 1;
}

void TestFenroSolverDockMaterials::pathEdits()
{
    QFETCH(QString, edit);
    QFETCH(QString, key);
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(int, steps);
    const QString fullKey = MaterialKey(0, key);
    Solver().SetString(fullKey, before, QString());
    Refresh();
    auto *path = Find<QLineEdit>(edit);
    QCOMPARE(path->text(), before);
    const int undo = m_simulation->GetUndoCount();
    // As with the count, setText does not emit editingFinished, so the signal follows by hand.
    path->setText(text);
    emit path->editingFinished();
    QCOMPARE(Solver().GetString(fullKey, kMaterialsAbsent), text.isEmpty() ? kMaterialsAbsent : text);
    QCOMPARE(m_simulation->GetUndoCount() - undo, steps);
}

void TestFenroSolverDockMaterials::numbers_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("key");
    // Absent in the record: -1.
    QTest::addColumn<double>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("after");
    QTest::addColumn<int>("steps");
    QTest::newRow("perm.v typed") << "m_pPermVE" << "PermV" << -1.0 << "2.5e-12" << 2.5e-12 << 1;
    // An empty field removes the key, so the default -1.0 is read back. Text that is no number, as
    // in the two rows after this, leaves the stored 3.0e-11 alone.
    QTest::newRow("perm.v cleared") << "m_pPermVE" << "PermV" << 3.0e-11 << "" << -1.0 << 1;
    QTest::newRow("perm.c no number") << "m_pPermCE" << "PermC" << 3.0e-11 << "abc" << 3.0e-11 << 0;
    QTest::newRow("perm.c half typed") << "m_pPermCE" << "PermC" << 3.0e-11 << "1e" << 3.0e-11 << 0;
    QTest::newRow("porosity typed") << "m_pPorosityE" << "Porosity" << 0.2 << "0.35" << 0.35 << 1;
    // Typing 999999 has the same effect as clearing the field: the key goes, and -1.0 is read
    // back.
    QTest::newRow("porosity not set value") << "m_pPorosityE" << "Porosity" << 0.2 << "999999" << -1.0 << 1;
}

void TestFenroSolverDockMaterials::numbers()
{
    QFETCH(QString, edit);
    QFETCH(QString, key);
    QFETCH(double, before);
    QFETCH(QString, text);
    QFETCH(double, after);
    QFETCH(int, steps);
    const QString fullKey = MaterialKey(0, key);
    // For -1.0 nothing is written at all, so the record really lacks the key, and the field has to
    // start empty.
    if (before != -1.0)
        Solver().SetDouble(fullKey, before, -1.0);
    Refresh();
    auto *number = Find<QLineEdit>(edit);
    // Fields show six significant digits without trailing zeros: 3.0e-11 appears as "3e-11".
    QCOMPARE(number->text(), before == -1.0 ? QString() : QString::number(before, 'g', 6));
    const int undo = m_simulation->GetUndoCount();
    number->setText(text);
    emit number->textEdited(text);
    QCOMPARE(Solver().GetDouble(fullKey, -1.0), after);
    QCOMPARE(m_simulation->GetUndoCount() - undo, steps);
    // The value is taken over at each keystroke, so the dock must not rewrite the field meanwhile:
    // "1e" has to stay for the user to complete it to "1e-11".
    QCOMPARE(number->text(), text);
}

void TestFenroSolverDockMaterials::fitTableHeight_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("minimum");
    // The height below the header and the four frame pixels: the rows are
    // 20 pixels high but the second, 35; a missing row counts 20.
    QTest::addColumn<int>("body");
    QTest::newRow("empty, no minimum") << 0 << 0 << 0;
    QTest::newRow("empty, two rows at least") << 0 << 2 << 40;
    // The row that is there counts with its own 20 pixels and the missing one with the default 20,
    // giving 40. With two real rows the second counts its 35, giving 55, and a third brings it to
    // 75.
    QTest::newRow("one row, two at least") << 1 << 2 << 40;
    QTest::newRow("one row, no minimum") << 1 << 0 << 20;
    QTest::newRow("two rows, two at least") << 2 << 2 << 55;
    QTest::newRow("three rows, two at least") << 3 << 2 << 75;
    QTest::newRow("three rows, no minimum") << 3 << 0 << 75;
}

void TestFenroSolverDockMaterials::fitTableHeight()
{
    QFETCH(int, rows);
    QFETCH(int, minimum);
    QFETCH(int, body);
    QTableWidget table(rows, 2);
    // A minimum larger than some of the results, such as 28 for the empty table, so that the
    // function has to replace it and cannot merely raise it.
    table.setMinimumHeight(100);
    // Lowered first, since a header does not make its sections smaller than its minimum, and the
    // style's own may lie above 20 pixels.
    table.verticalHeader()->setMinimumSectionSize(5);
    table.verticalHeader()->setDefaultSectionSize(20);
    table.horizontalHeader()->setFixedHeight(24);
    for (int row = 0; row < rows; ++row)
        table.setRowHeight(row, row == 1 ? 35 : 20);
    table.show();
    // The header gets its final height when the window is laid out, so the test waits, for up to a
    // minute, before it measures.
    QVERIFY(QTest::qWaitForWindowExposed(&table, 60000));
    QCOMPARE(table.horizontalHeader()->height(), 24);

    CFenroSolverDataDock::FitTableHeight(&table, minimum);
    // For two rows this is 24 + 4 + 55 = 83. Minimum and maximum are equal, so a layout can
    // neither stretch nor squeeze the table.
    QCOMPARE(table.minimumHeight(), 24 + 4 + body);
    QCOMPARE(table.maximumHeight(), 24 + 4 + body);
    // A null table has to be accepted; the check is simply that the call returns.
    CFenroSolverDataDock::FitTableHeight(nullptr, minimum);
}

void TestFenroSolverDockMaterials::switchingMaterialShowsItsData()
{
    SetMaterials({"A", "B"});
    CFenroSolver &solver = Solver();
    solver.SetString(MaterialKey(0, QStringLiteral("VirginTable")), QStringLiteral("a-virgin"), QString());
    solver.SetDouble(MaterialKey(0, QStringLiteral("PermV")), 1.0e-10, -1.0);
    SetComponents(0, {MaterialsSeven(QStringLiteral("a"))});
    solver.SetString(MaterialKey(1, QStringLiteral("VirginTable")), QStringLiteral("b-virgin"), QString());
    solver.SetString(MaterialKey(1, QStringLiteral("CharTable")), QStringLiteral("b-char"), QString());
    solver.SetString(MaterialKey(1, QStringLiteral("GasTable")), QStringLiteral("b-gas"), QString());
    solver.SetString(MaterialKey(1, QStringLiteral("BTable")), QStringLiteral("b-b"), QString());
    solver.SetDouble(MaterialKey(1, QStringLiteral("PermV")), 1.23456789e-12, -1.0);
    solver.SetDouble(MaterialKey(1, QStringLiteral("Porosity")), 0.25, -1.0);
    // The second component has two texts only; the table fills the other five cells with empty
    // items, as checked below.
    SetComponents(1, {MaterialsSeven(QStringLiteral("b")), QStringList{"1", "2"}});
    Refresh();
    QCOMPARE(MaterialsComboItems(Combo()), (QStringList{"A", "B"}));
    QCOMPARE(Combo()->currentIndex(), 0);
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pVirginTableE"))->text(), QStringLiteral("a-virgin"));
    QCOMPARE(Components()->rowCount(), 1);
    const int undo = m_simulation->GetUndoCount();
    // Taken once the dock has been filled, so that everything after this point is mere looking.
    const QByteArray bytes = solver.Save();

    Combo()->setCurrentIndex(1);
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pVirginTableE"))->text(), QStringLiteral("b-virgin"));
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pCharTableE"))->text(), QStringLiteral("b-char"));
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pGasTableE"))->text(), QStringLiteral("b-gas"));
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pBTableE"))->text(), QStringLiteral("b-b"));
    // Rounded to six digits for display; the nine digits in the record must survive this.
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pPermVE"))->text(), QStringLiteral("1.23457e-12"));
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pPermCE"))->text(), QString());
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pPorosityE"))->text(), QStringLiteral("0.25"));
    CTableWidget *table = Components();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(MaterialsRowTexts(table, 0), MaterialsSeven(QStringLiteral("b")));
    QCOMPARE(MaterialsRowTexts(table, 1), (QStringList{"1", "2", "", "", "", "", ""}));
    QCOMPARE(table->currentRow(), 0);

    // Back to the first: its values, the second's not-set ones emptied.
    Combo()->setCurrentIndex(0);
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pCharTableE"))->text(), QString());
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pPermVE"))->text(), QStringLiteral("1e-10"));
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pPorosityE"))->text(), QString());
    QCOMPARE(table->rowCount(), 1);

    // A refresh shows the first material again and writes nothing.
    Combo()->setCurrentIndex(1);
    Refresh();
    QCOMPARE(Combo()->currentIndex(), 0);
    QCOMPARE(Find<QLineEdit>(QStringLiteral("m_pVirginTableE"))->text(), QStringLiteral("a-virgin"));
    // The same bytes as before: filling the fields while switching is not taken for an edit, so
    // the rounded 1.23457e-12 was not written back over 1.23456789e-12.
    QCOMPARE(solver.Save(), bytes);
    QCOMPARE(m_simulation->GetUndoCount(), undo);
}

// Supplies a main() with a QApplication, which the widgets need. The moc output is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFenroSolverDockMaterials)
#include "tst_fenrosolverdockmaterials.moc"
