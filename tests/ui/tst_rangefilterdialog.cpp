// The range filter dialog driven through the dialog runner: the rows it
// shows, the bounds OK takes or refuses, adding columns through the data
// source dialog, removing rows, and a filter that has gone.

#include "datasourcedialogdoubles.h"

#include "analysis/filters/datafiltermanager.h"
#include "core/prompt.h"
#include "ui/dialogs/rangefilterdialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace DialogDriving;

namespace
{
// Keys under which init() registers the columns and by which GetColumnIds() reports them. They
// must stay distinct, since the tests tell the columns apart by id.
const qint64 kRangeFilterDialogPressure = 5;
const qint64 kRangeFilterDialogDensity = 9;
const qint64 kCoefficient = 12;
const qint64 kRangeFilterDialogVelocity = 20;

QTableWidget *RangeTable(const QDialog &dialog)
{
    // Looks the table up by object name among all descendants and gives null if there is none.
    // TableRows and SetCell check for that; SelectRows and the tests that use the result directly
    // do not.
    return dialog.findChild<QTableWidget *>(QStringLiteral("m_pRangeTable"));
}

// Each row as "name|min|max".
QStringList TableRows(const QDialog &dialog)
{
    QStringList rows;
    const QTableWidget *table = RangeTable(dialog);
    // A missing table ends the loop at once and yields an empty list. A missing cell becomes "?",
    // so it shows up as a difference in the comparison.
    for (int r = 0; table && r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 3; ++c)
            cells.append(table->item(r, c) ? table->item(r, c)->text() : QStringLiteral("?"));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

void SetCell(QDialog &dialog, int row, int column, const QString &text)
{
    QTableWidget *table = RangeTable(dialog);
    // QVERIFY returns from this helper only. The test is marked as failed, but the driving code
    // that called SetCell carries on with its next step.
    QVERIFY(table && table->item(row, column));
    table->item(row, column)->setText(text);
}

// Clicks with Ctrl held on a cell of each row, as a user picks rows apart.
void SelectRows(QDialog &dialog, const QVector<int> &rows)
{
    QTableWidget *table = RangeTable(dialog);
    // A Ctrl click toggles a row, so one left selected from before would be switched off instead
    // of on.
    table->clearSelection();
    for (const int row : rows) {
        // visualItemRect is in viewport coordinates, which is why the click goes to the viewport
        // and not to the table itself.
        const QRect cell = table->visualItemRect(table->item(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
}

QStringList PromptLines(const CScriptedPromptService &prompts)
{
    QStringList lines;
    for (const CScriptedPromptService::SAsked &asked : prompts.Transcript())
        lines.append(asked.title + QStringLiteral(": ") + asked.text);
    return lines;
}
} // namespace

class TestRangeFilterDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs init() and cleanup() around every data row, not just around every test
    // function, so each row starts with new filters and a new runner.
    void init();
    void cleanup();

    void rowsShowTheFiltersRanges();
    void unknownFilterLeavesTheListsEmpty();
    void okTakesOrRefusesBounds_data();
    void okTakesOrRefusesBounds();
    void addOffersTheNumericColumns();
    void addAfterTheFilterWentDoesNothing();
    void filterGoneWhileAdding();
    void removeSelectedRows_data();
    void removeSelectedRows();

private:
    CRangeFilterDialog *MakeDialog();
    int Run(QDialog &dialog, const std::function<void(QDialog &)> &drive);

    // The scope is built on the raw runner pointer, so it has to be reset before the owner
    // releases the runner.
    std::unique_ptr<CScriptedDialogRunner> m_runnerOwner;
    CScriptedDialogRunner *m_runner = nullptr;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CRangeFilterDialog> m_dialog;
    // Not deleted through this pointer. A test that deletes the filter through m_filters must also
    // set this to null, because MakeDialog and the checks dereference it.
    CIconColumnsFilter *m_filter = nullptr;
};

void TestRangeFilterDialog::initTestCase()
{
    InitializeUiResources();
    Prompt::Install(&m_prompts);
}

void TestRangeFilterDialog::cleanupTestCase()
{
    // Runs the event loop for half a second, so events still waiting are handled while the prompt
    // service is installed.
    QTest::qWait(500);
    // m_prompts is a member of the test object, so it is uninstalled before that object goes away.
    Prompt::Install(nullptr);
    m_runnerScope.reset();
}

// Pressure 0, 2, 3 filtered to [1, 3]; Density -2, 4, 0.5 filtered to
// [-1e-07, 3e+10]; pressure coefficient and Velocity unfiltered; a text
// column.
void TestRangeFilterDialog::init()
{
    // A fresh runner per test: its transcript tells what this test showed.
    m_runnerOwner = std::make_unique<CScriptedDialogRunner>();
    m_runner = m_runnerOwner.get();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner);
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    // Created after the manager and not handed to it here, yet tests delete it through m_filters
    // by id. Keep this order.
    m_filter = new CIconColumnsFilter();
    m_filter->AddIconColumn(kRangeFilterDialogPressure, QStringLiteral("Pressure"), Qt::red, {0.0, 2.0, 3.0});
    m_filter->AddIconColumn(kRangeFilterDialogDensity, QStringLiteral("Density"), Qt::green, {-2.0, 4.0, 0.5});
    m_filter->AddIconColumn(kCoefficient, QStringLiteral("pressure coefficient"), Qt::blue, {});
    m_filter->AddIconColumn(kRangeFilterDialogVelocity, QStringLiteral("Velocity"), Qt::yellow, {7.0, 8.0, 9.0});
    m_filter->AddIconColumn(DataFilterColumn::Subject, QStringLiteral("Subject"), Qt::black, {});
    // A range travels as a QPointF with x as the minimum and y as the maximum. Only columns given
    // a range here appear as rows when the dialog opens.
    m_filter->SetColumnRange(kRangeFilterDialogPressure, QPointF(1.0, 3.0));
    m_filter->SetColumnRange(kRangeFilterDialogDensity, QPointF(-1e-7, 3e10));
    // The prompt service is shared by all tests, so its transcript is emptied last, which also
    // drops anything asked during setup.
    m_prompts.ClearTranscript();
}

void TestRangeFilterDialog::cleanup()
{
    // Read before the runner is destroyed, but compared only at the end: a failing QCOMPARE
    // returns at once and would skip the rest of the teardown.
    const int pending = m_runner->PendingSteps();
    m_runnerScope.reset();
    m_runnerOwner.reset();
    m_runner = nullptr;
    m_dialog.reset();
    m_items.reset();
    // Objects waiting for deleteLater go now, while the filter manager still exists.
    FlushDeferredDeletes();
    m_filters.reset();
    m_filter = nullptr;
    // Anything but zero means a queued dialog was never shown, so its driver and the checks inside
    // it did not run.
    QCOMPARE(pending, 0);
}

// The dialog belongs to m_dialog, so the pointer is good until the next MakeDialog() or cleanup().
// m_filter must not be null here; tests that delete the filter do so after this call.
CRangeFilterDialog *TestRangeFilterDialog::MakeDialog()
{
    m_dialog = std::make_unique<CRangeFilterDialog>();
    m_dialog->SetDataFilter(m_filter->GetId());
    return m_dialog.get();
}

int TestRangeFilterDialog::Run(QDialog &dialog, const std::function<void(QDialog &)> &drive)
{
    // The driver has to be queued before the dialog runs. This queues one driver only, so tests
    // that open a second dialog from the first queue both themselves.
    m_runner->QueueDialog(Driving(drive));
    return DialogRunner::Run(dialog);
}

void TestRangeFilterDialog::rowsShowTheFiltersRanges()
{
    CRangeFilterDialog *dialog = MakeDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Set Range Filter"));
    QCOMPARE(TableRows(*dialog),
             (QStringList{QStringLiteral("Pressure|1|3"), QStringLiteral("Density|-1e-07|3e+10")}));
    const QTableWidget *table = RangeTable(*dialog);
    // QIcon has no equality operator, so the icons are compared as images.
    QCOMPARE(IconImage(table->item(1, 0)->icon()), IconImage(m_filter->GetColumnIcon(kRangeFilterDialogDensity)));
    // The name cell can be selected but not edited; the bound cells can be edited.
    QCOMPARE(table->item(0, 0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(table->item(0, 2)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    // Ids and ranges are parallel lists in row order: entry 1 of each belongs to Density.
    QCOMPARE(dialog->GetColumnIds(), (QVector<qint64>{kRangeFilterDialogPressure, kRangeFilterDialogDensity}));
    QCOMPARE(dialog->GetRanges(), (QVector<QPointF>{QPointF(1.0, 3.0), QPointF(-1e-7, 3e10)}));
}

void TestRangeFilterDialog::unknownFilterLeavesTheListsEmpty()
{
    CRangeFilterDialog dialog;
    // An id that the fixture's filter does not have. The call reports failure and the table exists
    // with no rows.
    QVERIFY(!dialog.SetDataFilter(m_filter->GetId() + 50));
    QVERIFY(dialog.GetColumnIds().isEmpty());
    QVERIFY(dialog.GetRanges().isEmpty());
    QCOMPARE(RangeTable(dialog)->rowCount(), 0);
}

// Pressure's row is set to [0.5, 0.75] first; Density's row gets the texts
// of the row. A refused row leaves the dialog open with the rows before it
// taken over.
void TestRangeFilterDialog::okTakesOrRefusesBounds_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QPointF>("density");
    // The bounds are inclusive, so a minimum equal to the maximum is accepted.
    QTest::newRow("equal bounds") << "2" << "2" << true << QPointF(2.0, 2.0);
    QTest::newRow("exponents") << "-1e3" << "2.5E+3" << true << QPointF(-1000.0, 2500.0);
    QTest::newRow("empty max") << "1" << "" << false << QPointF(-1e-7, 3e10);
    QTest::newRow("empty min") << "" << "1" << false << QPointF(-1e-7, 3e10);
    QTest::newRow("max below min") << "2" << "1.5" << false << QPointF(-1e-7, 3e10);
    QTest::newRow("not a number") << "1" << "abc" << false << QPointF(-1e-7, 3e10);
    QTest::newRow("nan") << "nan" << "1" << false << QPointF(-1e-7, 3e10);
}

void TestRangeFilterDialog::okTakesOrRefusesBounds()
{
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(bool, accepted);
    QFETCH(QPointF, density);
    CRangeFilterDialog *dialog = MakeDialog();
    bool stillShown = false;
    const int result = Run(*dialog, [&](QDialog &shown) {
        SetCell(shown, 0, 1, QStringLiteral("0.5"));
        SetCell(shown, 0, 2, QStringLiteral("0.75"));
        SetCell(shown, 1, 1, minimum);
        SetCell(shown, 1, 2, maximum);
        ClickButton(shown, "m_pOKB");
        // Must be read inside the driver, right after the click: once Run() returns the dialog is
        // closed in either case.
        stillShown = shown.isVisible();
    });
    QCOMPARE(result, int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(stillShown, !accepted);
    // Pressure's new range is expected even when Density is refused, because the rows are taken
    // over one by one from the top.
    QCOMPARE(dialog->GetRanges(), (QVector<QPointF>{QPointF(0.5, 0.75), density}));
    const QStringList refused{QStringLiteral("Invalid Range: Density: The entered range is not valid")};
    QCOMPARE(PromptLines(m_prompts), accepted ? QStringList() : refused);
    // The filter itself is the caller's to change.
    QCOMPARE(m_filter->GetRangeFilterRanges().first(), QPointF(1.0, 3.0));
}

// Add offers the numeric columns with the present ones ticked; new columns
// take their range over the remaining samples, the present rows keep the
// lists' values even when unticked, and values typed since the last refill
// are replaced.
void TestRangeFilterDialog::addOffersTheNumericColumns()
{
    CRangeFilterDialog *dialog = MakeDialog();
    // Drivers are used in the order dialogs appear. The second one runs inside the click on
    // m_pAddB, so the rows checked after that click are already the refilled ones, with the typed
    // 7 back to 1.
    m_runner->QueueDialog(Driving([](QDialog &shown) {
        SetCell(shown, 0, 1, QStringLiteral("7"));
        ClickButton(shown, "m_pAddB");
        // Sample 0 fails the ranges (Pressure 0 is below 1), leaving samples 1 and 2, hence
        // Velocity 8 to 9. "pressure coefficient" has no samples and gets 0 to 1. The new rows
        // stand in the order they were ticked, not in the order the picker lists them.
        QCOMPARE(TableRows(shown),
                 (QStringList{QStringLiteral("Pressure|1|3"), QStringLiteral("Density|-1e-07|3e+10"),
                              QStringLiteral("Velocity|8|9"), QStringLiteral("pressure coefficient|0|1")}));
        ClickButton(shown, "m_pOKB");
    }));
    m_runner->QueueDialog(Driving([](QDialog &shown) {
        // A leading "+" marks a ticked row. Subject is missing because it is a text column.
        QCOMPARE(TreeRows(shown), (QStringList{QStringLiteral("+Pressure"), QStringLiteral("+Density"),
                                               QStringLiteral("pressure coefficient"), QStringLiteral("Velocity")}));
        QVERIFY(!shown.windowIcon().isNull());
        QVERIFY(shown.findChild<QPushButton *>(QStringLiteral("m_pUndoB"))->isHidden());
        ClickRow(shown, QStringLiteral("Velocity"));
        ClickRow(shown, QStringLiteral("pressure coefficient"));
        // Unticks Pressure, which must not remove its row.
        ClickRow(shown, QStringLiteral("Pressure"));
        QCOMPARE(shown.windowTitle(), QStringLiteral("Add Range-Filter Parameter(s)"));
        ClickButton(shown, "m_pOKB");
    }));
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Accepted));
    QCOMPARE(m_runner->Transcript(), (QStringList{QStringLiteral("dialog: Set Range Filter"),
                                                 QStringLiteral("dialog: Add Range-Filter Parameter(s)")}));
    QCOMPARE(dialog->GetColumnIds(), (QVector<qint64>{kRangeFilterDialogPressure, kRangeFilterDialogDensity, kRangeFilterDialogVelocity, kCoefficient}));
    QCOMPARE(dialog->GetRanges(), (QVector<QPointF>{QPointF(1.0, 3.0), QPointF(-1e-7, 3e10), QPointF(8.0, 9.0),
                                                    QPointF(0.0, 1.0)}));
}

void TestRangeFilterDialog::addAfterTheFilterWentDoesNothing()
{
    CRangeFilterDialog *dialog = MakeDialog();
    // Deleted after the dialog has read its rows, so the dialog still has two rows but an id that
    // no longer leads to a filter.
    m_filters->DeleteDataFilter(m_filter->GetId());
    m_filter = nullptr;
    Run(*dialog, [](QDialog &shown) {
        ClickButton(shown, "m_pAddB");
        QCOMPARE(TableRows(shown).size(), 2);
        ClickButton(shown, "m_pOKB");
    });
    // A single entry proves that the click on Add opened no picker. OK still accepts the rows
    // already held.
    QCOMPARE(m_runner->Transcript(), QStringList{QStringLiteral("dialog: Set Range Filter")});
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

// The filter goes while the user picks columns: nothing is added.
void TestRangeFilterDialog::filterGoneWhileAdding()
{
    CRangeFilterDialog *dialog = MakeDialog();
    m_runner->QueueDialog(Driving([](QDialog &shown) {
        ClickButton(shown, "m_pAddB");
        QCOMPARE(TableRows(shown).size(), 2);
        ClickButton(shown, "m_pOKB");
    }));
    m_runner->QueueDialog(Driving([this](QDialog &shown) {
        ClickRow(shown, QStringLiteral("Velocity"));
        // The filter goes while the outer dialog is still inside its Add click, so a filter
        // pointer fetched before the picker opened would dangle by the time the picker closes.
        m_filters->DeleteDataFilter(m_filter->GetId());
        m_filter = nullptr;
        ClickButton(shown, "m_pOKB");
    }));
    QCOMPARE(DialogRunner::Run(*dialog), int(QDialog::Accepted));
    QCOMPARE(dialog->GetColumnIds(), (QVector<qint64>{kRangeFilterDialogPressure, kRangeFilterDialogDensity}));
}

void TestRangeFilterDialog::removeSelectedRows_data()
{
    QTest::addColumn<QVector<int>>("selected");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("none") << QVector<int>{}
                          << QStringList{QStringLiteral("Pressure|1|3"), QStringLiteral("Density|-1e-07|3e+10"),
                                         QStringLiteral("Velocity|7|9")};
    // Rows picked apart and from the bottom up. Removing row 0 shifts the later ones, so deleting
    // by stale indexes would leave the wrong row instead of Density.
    QTest::newRow("first and last") << QVector<int>{2, 0} << QStringList{QStringLiteral("Density|-1e-07|3e+10")};
    QTest::newRow("every row") << QVector<int>{0, 1, 2} << QStringList{};
}

void TestRangeFilterDialog::removeSelectedRows()
{
    QFETCH(QVector<int>, selected);
    QFETCH(QStringList, rows);
    // Set before MakeDialog(), since the dialog reads the ranges when it is given the filter. This
    // supplies the third row, Velocity 7 to 9.
    m_filter->SetColumnRange(kRangeFilterDialogVelocity, QPointF(7.0, 9.0));
    CRangeFilterDialog *dialog = MakeDialog();
    Run(*dialog, [&](QDialog &shown) {
        SelectRows(shown, selected);
        ClickButton(shown, "m_pRemoveB");
        QCOMPARE(TableRows(shown), rows);
        ClickButton(shown, "m_pOKB");
    });
    // Both lists must shrink along with the table, or ids and ranges would no longer match by
    // position.
    QCOMPARE(dialog->GetColumnIds().size(), rows.size());
    QCOMPARE(dialog->GetRanges().size(), rows.size());
}

// The test class is declared in a source file, so its generated moc code has to be included after
// it, as the next line does.
QTEST_MAIN(TestRangeFilterDialog)
#include "tst_rangefilterdialog.moc"
