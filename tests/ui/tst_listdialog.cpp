// The list dialog run offscreen through the scripted dialog runner: its form,
// the no-display row, rows picked through several columns, the current path
// put first, the filter, the selection set by callers, the check box and the
// dialog the program registers under the list dialog's name.

#include "listdialogdriver.h"

#include "core/services/preferences.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using namespace ListDialogDriver;

namespace
{
// The line edit's clear button fades in and out with an animation that
// deletes itself once it has run; let it run, or it outlives the test.
void LetClearButtonFade()
{
    // qWait() keeps the event loop running, which the animation needs to advance and delete
    // itself; a plain sleep would not do. Call it while the dialog still exists.
    QTest::qWait(400);
}
} // namespace

// Tests that run the dialog queue a lambda that plays the user, then call DialogRunner::Run(). The
// lambdas only store what they see and the checks follow after the run: QCOMPARE and QVERIFY leave
// with a plain return, which a lambda returning int can't contain.
class TestListDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void fontIncreaseLeavesTheDialog();
    void noDisplayRow_data();
    void noDisplayRow();
    void rowPickedThroughTwoColumnsOnce();
    void descriptionsShowWhole();
    void rowsWithCurrent_data();
    void rowsWithCurrent();
    void filter_data();
    void filter();
    void filterKeepsHiddenSelection();
    void selectRows_data();
    void selectRows();
    void checkBox();
    void cancel();
    void registeredForCommands();

private:
    // The scope is given a pointer to the runner, so the runner is declared first and destroyed
    // last.
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

// Qt Test calls this before each test function and each data row. The new runner drops scripts
// left over from a failed test, and it is in place before the scope is given its address.
void TestListDialog::init()
{
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
}

// Runs after a failed test too, which is why shared state is put back here and not at the end of
// the tests: a failing check returns early. The empty factory takes the dialog's registration
// away, which registeredForCommands() relies on.
void TestListDialog::cleanup()
{
    m_runnerScope.reset();
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.FontInc"), 0, 0);
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
}

void TestListDialog::form()
{
    CListDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Rows"));
    QCOMPARE(dialog.size(), QSize(334, 337));
    auto *filter = dialog.findChild<QLineEdit *>(QStringLiteral("m_pFilterE"));
    QVERIFY(filter);
    // isHidden() tells an explicitly hidden widget from one whose window isn't shown yet.
    // isVisible() would be false for both, since this dialog is never shown.
    QVERIFY(filter->isHidden());
    QCOMPARE(filter->placeholderText(), QStringLiteral("Filter"));
    QVERIFY(filter->isClearButtonEnabled());
    QTableWidget *table = Table(dialog);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(table->verticalHeader()->isHidden());
    QVERIFY(!table->horizontalHeader()->isHidden());
    QVERIFY(table->horizontalHeader()->stretchLastSection());
    for (const char *name : {"m_pOKB", "m_pCancelB"}) {
        auto *button = dialog.findChild<QPushButton *>(QLatin1String(name));
        QCOMPARE(button->minimumWidth(), 93);
        QCOMPARE(button->maximumWidth(), 93);
    }
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->text(), QStringLiteral("Cancel"));
    QVERIFY(!CheckBox(dialog));
    QVERIFY(!dialog.IsCheckBoxChecked());
    QVERIFY(dialog.GetSelectedRows().isEmpty());
}

// The preference is set before the dialog is built, so a constructor that applied it would be
// caught. The row and the check box are created afterwards, so their fonts are compared as well.
void TestListDialog::fontIncreaseLeavesTheDialog()
{
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.FontInc"), 4, 0);
    CListDialog dialog;
    dialog.SetRows({"a"}, 0, false);
    dialog.SetCheckBox(QStringLiteral("option"), false);
    const int size = QApplication::font().pointSize();
    QCOMPARE(Table(dialog)->font().pointSize(), size);
    QCOMPARE(Table(dialog)->item(0, 0)->font().pointSize(), size);
    QCOMPARE(CheckBox(dialog)->font().pointSize(), size);
}

// Picked rows are numbers in the table as shown, and they are reported unchanged: with the extra
// row in front, 2 stands for "b" and 0 for "No Display". A caller has to subtract one to index its
// own texts.
void TestListDialog::noDisplayRow_data()
{
    QTest::addColumn<bool>("noDisplayRow");
    QTest::addColumn<QVector<int>>("picked");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("without") << false << QVector<int>{1} << QStringList{"a", "b", "c"};
    QTest::newRow("with, a text") << true << QVector<int>{2} << QStringList{"No Display", "a", "b", "c"};
    QTest::newRow("with, no display") << true << QVector<int>{0} << QStringList{"No Display", "a", "b", "c"};
}

void TestListDialog::noDisplayRow()
{
    QFETCH(bool, noDisplayRow);
    QFETCH(QVector<int>, picked);
    QFETCH(QStringList, shown);
    CListDialog dialog;
    dialog.SetRows({"a", "b", "c"}, 0, noDisplayRow);
    QStringList column;
    m_runner.QueueDialog([&](QDialog &d) {
        column = Column(d);
        Pick(d, picked);
        PressOK(d);
        // The script returns the opposite of what the button means, so the Accepted checked below
        // must come from the OK press and not from this value.
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QCOMPARE(column, shown);
    QCOMPARE(dialog.GetSelectedRows(), picked);
}

// Each selected row has an item in both columns: the row is reported once.
void TestListDialog::rowPickedThroughTwoColumnsOnce()
{
    CListDialog dialog;
    dialog.SetColumnCount(2);
    dialog.SetHeaderLabels({"Description", "Parameter"});
    dialog.SetRows({"Pressure", "Mach number", "Density"}, 0, false);
    dialog.SetRows({"p", "mach", "rho"}, 1, false);
    dialog.SetSelectionMode(3);
    int selectedItems = 0;
    QStringList headers;
    m_runner.QueueDialog([&](QDialog &d) {
        headers = QStringList{Header(d, 0), Header(d, 1)};
        Pick(d, {2, 0});
        selectedItems = Table(d)->selectedItems().size();
        PressOK(d);
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QCOMPARE(headers, (QStringList{"Description", "Parameter"}));
    // selectedItems() counts cells: 2 rows of 2 columns make 4, while the dialog must report 2
    // rows.
    QCOMPARE(selectedItems, 4);
    QVector<int> rows = dialog.GetSelectedRows();
    QCOMPARE(rows.size(), 2);
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (QVector<int>{0, 2}));
}

void TestListDialog::descriptionsShowWhole()
{
    CListDialog dialog;
    dialog.SetColumnCount(2);
    dialog.SetHeaderLabels({"Parameter", "Description"});
    const QStringList descriptions{QStringLiteral("Static pressure over the free-stream dynamic pressure, at nodes"),
                                   QStringLiteral("Mach number")};
    dialog.SetRows({"cp", "mach"}, 0, false);
    dialog.SetRows(descriptions, 1, false);
    // Column widths and wrapping depend on the size of the viewport, which is settled only once
    // the window is shown. The wait ends when the window is exposed; 60 seconds is only the limit.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 60000));
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("m_pTable"));
    QVERIFY(table);
    // The last column reaches no further than the table shows, and is wide
    // enough for the longest description on one line or, where the screen
    // leaves no room for that, its row is tall enough for it wrapped.
    QVERIFY(table->columnViewportPosition(1) + table->columnWidth(1) <= table->viewport()->width());
    const int needed = table->fontMetrics().horizontalAdvance(descriptions.first());
    // Strictly wider than the text, because a cell also needs room for its margins.
    const bool oneLine = table->columnWidth(1) > needed;
    const bool wrapped = table->wordWrap() && table->rowHeight(0) >= 2 * table->fontMetrics().lineSpacing();
    QVERIFY2(oneLine || wrapped, qPrintable(QStringLiteral("%1 <= %2, row %3")
                                                .arg(table->columnWidth(1))
                                                .arg(needed)
                                                .arg(table->rowHeight(0))));
    QVERIFY(table->columnWidth(0) >= table->fontMetrics().horizontalAdvance(QStringLiteral("mach")));
}

// The lists are those expected after the call. The current path ends up in row 0, bold and listed
// once: from index 2 of a, b, c it gives c, a, b. A path not in the list is added in front under
// its file name, "now.disp". An empty path changes nothing and makes no row bold.
void TestListDialog::rowsWithCurrent_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<int>>("bold");

    const QStringList paths{"/d/a.disp", "/d/b.disp", "/d/sub/c.disp"};
    QTest::newRow("not in the list") << "/elsewhere/now.disp"
                                     << QStringList{"/elsewhere/now.disp", "/d/a.disp", "/d/b.disp", "/d/sub/c.disp"}
                                     << QStringList{"now.disp", "a", "b", "c"} << QVector<int>{0};
    QTest::newRow("at index 2") << "/d/sub/c.disp" << QStringList{"/d/sub/c.disp", "/d/a.disp", "/d/b.disp"}
                                << QStringList{"c", "a", "b"} << QVector<int>{0};
    QTest::newRow("first already") << "/d/a.disp" << paths << QStringList{"a", "b", "c"} << QVector<int>{0};
    QTest::newRow("none") << "" << paths << QStringList{"a", "b", "c"} << QVector<int>();
}

void TestListDialog::rowsWithCurrent()
{
    QFETCH(QString, current);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, names);
    QFETCH(QVector<int>, bold);
    CListDialog dialog;
    QStringList givenPaths{"/d/a.disp", "/d/b.disp", "/d/sub/c.disp"};
    QStringList givenNames{"a", "b", "c"};
    // Both lists are changed in place, so a row number read from the table still indexes the
    // caller's paths.
    dialog.SetRowsWithCurrent(givenPaths, givenNames, current);
    QCOMPARE(givenPaths, paths);
    QCOMPARE(givenNames, names);
    QCOMPARE(Column(dialog), names);
    QCOMPARE(ToolTips(dialog), paths);
    QCOMPARE(BoldRows(dialog), bold);
    // 75 is QFont::Bold on the 0 to 99 scale of weights. With an empty current path there is no
    // bold row to look at.
    if (!bold.isEmpty())
        QCOMPARE(Table(dialog)->item(0, 0)->font().weight(), 75);
}

// A row stays when the text occurs anywhere in at least one of its cells: "wall" without case
// keeps rows 0 and 3 and hides 1 and 2, but with case it matches only "wall2", so row 0 goes too.
// "WALL" with case keeps row 3 through its second column alone.
void TestListDialog::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QVector<int>>("hidden");
    // Rows: "Wall" / "w", "Inlet" / "in", "Outlet" / (no item), "wall2" / "WALL".
    QTest::newRow("empty shows all") << "" << false << QVector<int>();
    QTest::newRow("any cell, any case") << "wall" << false << QVector<int>{1, 2};
    QTest::newRow("case-sensitive") << "wall" << true << QVector<int>{0, 1, 2};
    QTest::newRow("second column only") << "WALL" << true << QVector<int>{0, 1, 2};
    QTest::newRow("shared part") << "let" << false << QVector<int>{0, 3};
    QTest::newRow("nothing") << "xyz" << false << QVector<int>{0, 1, 2, 3};
}

void TestListDialog::filter()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(QVector<int>, hidden);
    CListDialog dialog;
    dialog.SetColumnCount(2);
    dialog.SetRows({"Wall", "Inlet", "Outlet", "wall2"}, 0, false);
    dialog.SetRows({"w", "in", "", "WALL"}, 1, false);
    // takeItem() hands the item over to the caller, hence the delete. Cell (2, 1) then has a null
    // item, not an empty one, and the filter has to cope with it.
    delete Table(dialog)->takeItem(2, 1);
    dialog.SetFilterEnabled(true, caseSensitive);
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("m_pFilterE"));
    QVERIFY(!edit->isHidden());
    // A text first, so that clearing it shows every row again.
    edit->setText(QStringLiteral("xyz"));
    edit->setText(text);
    QCOMPARE(HiddenRows(dialog), hidden);
    dialog.SetFilterEnabled(false, caseSensitive);
    QVERIFY(edit->isHidden());
    LetClearButtonFade();
}

// Hiding a row must not deselect it. Rows 0 and 1 are selected, "ga" matches only "gamma" and
// hides both, and once the filter is cleared OK must still report them.
void TestListDialog::filterKeepsHiddenSelection()
{
    CListDialog dialog;
    dialog.SetRows({"alpha", "beta", "gamma"}, 0, false);
    dialog.SetSelectionMode(3);
    dialog.SetFilterEnabled(true, false);
    dialog.SelectRows({0, 1});
    QVector<int> hidden;
    m_runner.QueueDialog([&](QDialog &d) {
        auto *edit = d.findChild<QLineEdit *>(QStringLiteral("m_pFilterE"));
        edit->setText(QStringLiteral("ga"));
        hidden = HiddenRows(d);
        edit->clear();
        PressOK(d);
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QCOMPARE(hidden, (QVector<int>{0, 1}));
    QVERIFY(HiddenRows(dialog).isEmpty());
    LetClearButtonFade();
    QVector<int> rows = dialog.GetSelectedRows();
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (QVector<int>{0, 1}));
}

// The expected rows are in ascending order, whatever order they were given in: 3, 1 becomes 1, 3.
// The table has rows 0 to 3, so in the last case -1 and 4 are dropped and 0 is still selected.
void TestListDialog::selectRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QVector<int>>("selected");
    QTest::newRow("two rows") << 3 << QVector<int>{3, 1} << QVector<int>{1, 3};
    QTest::newRow("one row, single selection") << 1 << QVector<int>{2} << QVector<int>{2};
    QTest::newRow("nothing") << 3 << QVector<int>() << QVector<int>();
    QTest::newRow("rows the table lacks") << 3 << QVector<int>{-1, 4, 0} << QVector<int>{0};
}

void TestListDialog::selectRows()
{
    QFETCH(int, mode);
    QFETCH(QVector<int>, rows);
    QFETCH(QVector<int>, selected);
    CListDialog dialog;
    dialog.SetColumnCount(2);
    dialog.SetRows({"a", "b", "c", "d"}, 0, false);
    dialog.SetRows({"1", "2", "3", "4"}, 1, false);
    dialog.SetSelectionMode(mode);
    QCOMPARE(int(Table(dialog)->selectionMode()), mode);
    // What was selected before goes.
    Pick(dialog, {0, 1, 2, 3});
    dialog.SelectRows(rows);
    QCOMPARE(SelectedRows(dialog), selected);
    // Whole rows: both columns of each.
    QCOMPARE(Table(dialog)->selectedItems().size(), 2 * selected.size());
    // The script only presses OK: a selection made by the program must be reported like one made
    // by hand.
    m_runner.QueueDialog([](QDialog &d) {
        PressOK(d);
        return int(QDialog::Rejected);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Accepted));
    QVector<int> reported = dialog.GetSelectedRows();
    std::sort(reported.begin(), reported.end());
    QCOMPARE(reported, selected);
}

void TestListDialog::checkBox()
{
    CListDialog dialog;
    auto *layout = dialog.findChild<QGridLayout *>();
    // Cell (2, 0) of the grid holds a spacer until a check box replaces it.
    QVERIFY(layout->itemAtPosition(2, 0)->spacerItem());
    dialog.SetCheckBox(QStringLiteral("Read Data (Refresh)"), true);
    QCheckBox *box = CheckBox(dialog);
    QVERIFY(box);
    QCOMPARE(layout->itemAtPosition(2, 0)->widget(), box);
    QCOMPARE(box->text(), QStringLiteral("Read Data (Refresh)"));
    QVERIFY(dialog.IsCheckBoxChecked());
    box->click();
    QVERIFY(!dialog.IsCheckBoxChecked());
    // A second one takes the first one's place.
    dialog.SetCheckBox(QStringLiteral("Other"), true);
    // The first box must be gone by the time SetCheckBox() returns; one merely waiting for
    // deleteLater() would still be found, since no event loop runs in between.
    QCOMPARE(dialog.findChildren<QCheckBox *>().size(), 1);
    QCOMPARE(CheckBox(dialog)->text(), QStringLiteral("Other"));
    QCOMPARE(layout->itemAtPosition(2, 0)->widget(), CheckBox(dialog));
    QVERIFY(dialog.IsCheckBoxChecked());
}

// Row 1 is selected when Cancel is pressed, yet no row may be reported, so a caller that reads the
// rows after a cancel gets an empty list.
void TestListDialog::cancel()
{
    CListDialog dialog;
    dialog.SetRows({"a", "b"}, 0, false);
    dialog.SetCancelText(QStringLiteral("Skip"));
    dialog.SelectRows({1});
    QString cancelText;
    m_runner.QueueDialog([&](QDialog &d) {
        cancelText = d.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->text();
        PressCancel(d);
        return int(QDialog::Accepted);
    });
    QCOMPARE(DialogRunner::Run(dialog), int(QDialog::Rejected));
    QCOMPARE(cancelText, QStringLiteral("Skip"));
    QVERIFY(dialog.GetSelectedRows().isEmpty());
}

void TestListDialog::registeredForCommands()
{
    // When other tests ran before, cleanup() has registered an empty factory, so this also checks
    // that an empty factory counts as not registered.
    QVERIFY(!DialogFactories::IsRegistered(QLatin1String(kListDialogName)));
    UiDialogRegistration::RegisterDialogs();
    // Declared before the dialog, so the dialog is destroyed first and the parent has no child
    // left to delete.
    QWidget parent;
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kListDialogName), &parent);
    QVERIFY(dynamic_cast<CListDialog *>(dialog.get()));
    QCOMPARE(dialog->parentWidget(), &parent);
}

QTEST_MAIN(TestListDialog)
#include "tst_listdialog.moc"
