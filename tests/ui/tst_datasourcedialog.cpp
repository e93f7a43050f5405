// The data source dialog driven through the dialog runner: role labels and
// the title hint as rows are ticked, the pick range, single choices, Undo,
// the filter line, preselections, plain and numbered labels, the filter's
// columns and an item with two steps.

#include "datasourcedialogdoubles.h"

#include "analysis/filters/datafiltermanager.h"
#include "core/prompt.h"
#include "ui/dialogs/datasourcedialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

using namespace DialogDriving;

namespace
{
// These ids serve both as column ids in init() and as the values expected from GetSelection(). The
// tests use 77 and 78 as ids that no column has, so neither may be added here.
const qint64 kPressure = 5;
const qint64 kDensity = 9;
const qint64 kDataSourceDialogCoefficient = 12;
const qint64 kVelocity = 20;
const QString kTitle = QStringLiteral("Select data coordinates");

// Joins title and text as "title: text", so one comparison covers both. The icon is left out and
// has to be checked on the transcript itself.
QStringList DataSourceDialogPromptLines(const CScriptedPromptService &prompts)
{
    QStringList lines;
    for (const CScriptedPromptService::SAsked &asked : prompts.Transcript())
        lines.append(asked.title + QStringLiteral(": ") + asked.text);
    return lines;
}
} // namespace

// QtTest runs the private slots in declaration order, with init() and cleanup() around each test
// and again around each data row. The managers and the filter are therefore new for each row,
// while the runner and the prompt service last for the whole run.
class TestDataSourceDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void chartRolesInOrder();
    void tooFewKeepTheDialogOpen();
    void singleChoiceReplacesTheOld();
    // QtTest pairs a slot ending in _data with the test of the same name and runs that test once
    // per row, so the two names must change together.
    void undo_data();
    void undo();
    void filterLine_data();
    void filterLine();
    void preselection_data();
    void preselection();
    void labelledOffShowsPlainNames();
    void tableItemNumbersItsChoices();
    void filterColumns_data();
    void filterColumns();
    void unknownFilterKeepsTheColumns();
    void unknownItemChangesNothing();
    void dataSourceGivesItsFirstList();
    void stepsMoveOnAndBack();
    void cancelRejects();

private:
    // A dialog over the filter's columns, set to the item, titled kTitle.
    void Prepare(CDataSourceDialog &dialog, const QStringList &labels, const QPoint &range,
                 const QVector<qint64> &preselection = {}, qint64 steps = 1);
    // Plays drive against the dialog while it is shown and returns the dialog's result code. A
    // drive that ends without closing the dialog gives Rejected, as tooFewKeepTheDialogOpen()
    // expects.
    int Run(CDataSourceDialog &dialog, const std::function<void(QDialog &)> &drive);

    // Declared before the scope that is given its address. Members are destroyed in reverse order,
    // so the scope goes first even if cleanupTestCase() did not run.
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    CScriptedPromptService m_prompts;
    // Must outlive m_items, which is built with a pointer to it; the declaration order ensures
    // that on destruction as well.
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    // A plain pointer that is not deleted in this class; cleanup() nulls it once the filter
    // manager is gone.
    CIconColumnsFilter *m_filter = nullptr;
};

void TestDataSourceDialog::initTestCase()
{
    InitializeUiResources();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
    Prompt::Install(&m_prompts);
}

void TestDataSourceDialog::cleanupTestCase()
{
    // The filter line's clear button fades in and out; let it end.
    QTest::qWait(500);
    // The installed service is a member of this object, so the pointer is withdrawn before the
    // object is destroyed.
    Prompt::Install(nullptr);
    m_runnerScope.reset();
}

// Pressure, Density, pressure coefficient, Velocity and a text column.
void TestDataSourceDialog::init()
{
    // The filter manager comes first because the item manager takes its address. The filter is
    // built after both, and the dialogs are only ever given its id.
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_filter = new CIconColumnsFilter();
    m_filter->AddIconColumn(kPressure, QStringLiteral("Pressure"), Qt::red, {1.0, 2.0});
    m_filter->AddIconColumn(kDensity, QStringLiteral("Density"), Qt::green, {3.0, 4.0});
    // The lower-case name shares "pres" with "Pressure" but differs in case, which lets
    // filterLine() show that matching ignores case.
    m_filter->AddIconColumn(kDataSourceDialogCoefficient, QStringLiteral("pressure coefficient"), Qt::blue, {5.0, 6.0});
    m_filter->AddIconColumn(kVelocity, QStringLiteral("Velocity"), Qt::yellow, {7.0, 8.0});
    // The one column that the numeric-only setting leaves out. It is added last, so it also comes
    // last when filterColumns() asks for every column.
    m_filter->AddIconColumn(DataFilterColumn::Subject, QStringLiteral("Subject"), Qt::black, {});
    // Tests compare the whole transcript or expect it to be empty, so prompts from an earlier test
    // must not remain.
    m_prompts.ClearTranscript();
}

void TestDataSourceDialog::cleanup()
{
    // A step still queued here would belong to a dialog that was never run, and it could be played
    // into the next test's dialog.
    QCOMPARE(m_runner.PendingSteps(), 0);
    // Teardown runs in the reverse order of init(). Deferred deletions are flushed while the
    // filter manager still exists, and only then is that manager released.
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
    m_filter = nullptr;
}

void TestDataSourceDialog::Prepare(CDataSourceDialog &dialog, const QStringList &labels, const QPoint &range,
                                   const QVector<qint64> &preselection, qint64 steps)
{
    auto *item = new CRoleAnalyzeItem(labels, range, steps);
    // The columns have to be in place before the item is set, because the preselection is checked
    // against them: unknown ids at its end are dropped.
    dialog.SetDataFilter(m_filter->GetId(), true);
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but its body
    // carries on after the call.
    QVERIFY(dialog.SetAnalyzeItem(item->GetId(), preselection));
    dialog.SetTitle(kTitle);
    // SetTitle() gives the base text for the hints, while this call puts the bare title on the
    // window. A hint seen later was therefore written after this point.
    dialog.setWindowTitle(kTitle);
}

int TestDataSourceDialog::Run(CDataSourceDialog &dialog, const std::function<void(QDialog &)> &drive)
{
    // The step has to be queued before the dialog is run, because the call below returns only when
    // the dialog has finished.
    m_runner.QueueDialog(Driving(drive));
    return DialogRunner::Run(dialog);
}

void TestDataSourceDialog::chartRolesInOrder()
{
    CDataSourceDialog dialog;
    // The range holds the minimum in x and the maximum in y, so (2, 2) asks for exactly two rows.
    Prepare(dialog, {QStringLiteral("X"), QStringLiteral("Y")}, QPoint(2, 2));
    const int result = Run(dialog, [](QDialog &shown) {
        ClickRow(shown, QStringLiteral("Pressure"));
        // The hint names the role the next tick will get. With one row ticked that is Y, and with
        // both roles filled the hint disappears.
        QCOMPARE(shown.windowTitle(), kTitle + QStringLiteral(" - Y"));
        ClickRow(shown, QStringLiteral("Density"));
        QCOMPARE(shown.windowTitle(), kTitle);
        // The range is full: a third row stays unticked.
        ClickRow(shown, QStringLiteral("pressure coefficient"));
        QCOMPARE(TreeRows(shown), (QStringList{QStringLiteral("+Pressure (X)"), QStringLiteral("+Density (Y)"),
                                               QStringLiteral("pressure coefficient"), QStringLiteral("Velocity")}));
        ClickButton(shown, "m_pOKB");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The selection follows the order of ticking, which decides the roles; the tree keeps the
    // column order whatever is ticked.
    QCOMPARE(dialog.GetSelection(0), (QVector<qint64>{kPressure, kDensity}));
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestDataSourceDialog::tooFewKeepTheDialogOpen()
{
    CDataSourceDialog dialog;
    Prepare(dialog, {QStringLiteral("X"), QStringLiteral("Y")}, QPoint(2, 2));
    // Visibility is recorded inside the drive, because by the time Run() returns the dialog has
    // been closed in any case.
    bool stillShown = false;
    const int result = Run(dialog, [&stillShown](QDialog &shown) {
        ClickRow(shown, QStringLiteral("Density"));
        QVERIFY(shown.windowTitle().endsWith(QStringLiteral(" - Y")));
        ClickButton(shown, "m_pOKB");
        stillShown = shown.isVisible();
    });
    QVERIFY(stillShown);
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(DataSourceDialogPromptLines(m_prompts), QStringList{QStringLiteral("No Selection: Not enough data was selected")});
    QCOMPARE(m_prompts.Transcript().first().icon, PromptIcon_Critical);
    // The single choice can still be read after the dialog was rejected, so callers have to look
    // at the result code before using the selection.
    QCOMPARE(dialog.GetSelection(0), QVector<qint64>{kDensity});
}

void TestDataSourceDialog::singleChoiceReplacesTheOld()
{
    CDataSourceDialog dialog;
    // With a maximum of one, a tick on another row moves the choice instead of being refused,
    // unlike the full range of two in chartRolesInOrder().
    Prepare(dialog, {QStringLiteral("Scalar")}, QPoint(1, 1));
    Run(dialog, [](QDialog &shown) {
        ClickRow(shown, QStringLiteral("Pressure"));
        ClickRow(shown, QStringLiteral("Density"));
        QCOMPARE(TreeRows(shown), (QStringList{QStringLiteral("Pressure"), QStringLiteral("+Density (Scalar)"),
                                               QStringLiteral("pressure coefficient"), QStringLiteral("Velocity")}));
        // Ticking the chosen row again clears the choice.
        ClickRow(shown, QStringLiteral("Density"));
        QCOMPARE(TreeRows(shown).filter(QStringLiteral("+")), QStringList());
        ClickRow(shown, QStringLiteral("Velocity"));
    });
    QCOMPARE(dialog.GetSelection(0), QVector<qint64>{kVelocity});
}

void TestDataSourceDialog::undo_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("undos");
    QTest::addColumn<bool>("labelled");
    QTest::addColumn<QVector<qint64>>("expected");
    // Velocity is ticked first although Pressure stands higher in the tree. One undo leaves
    // Velocity, which shows that the latest tick is taken back and not the lowest row.
    QTest::newRow("two choices, one undo")
        << QStringList{QStringLiteral("Velocity"), QStringLiteral("Pressure")} << 1 << true
        << QVector<qint64>{kVelocity};
    QTest::newRow("two choices, two undos")
        << QStringList{QStringLiteral("Velocity"), QStringLiteral("Pressure")} << 2 << true << QVector<qint64>{};
    QTest::newRow("nothing chosen") << QStringList{} << 1 << true << QVector<qint64>{};
    // With labels off, pressing Undo leaves both choices standing, in the order they were ticked.
    QTest::newRow("unlabelled keeps the choice")
        << QStringList{QStringLiteral("Velocity"), QStringLiteral("Pressure")} << 1 << false
        << QVector<qint64>{kVelocity, kPressure};
}

void TestDataSourceDialog::undo()
{
    QFETCH(QStringList, ticked);
    QFETCH(int, undos);
    QFETCH(bool, labelled);
    QFETCH(QVector<qint64>, expected);
    CDataSourceDialog dialog;
    // A maximum of -1 sets no upper limit, so ticks are not refused here;
    // labelledOffShowsPlainNames() goes on to three choices with it.
    Prepare(dialog, {QStringLiteral("X"), QStringLiteral("Y")}, QPoint(1, -1));
    dialog.SetLabelled(labelled);
    Run(dialog, [&](QDialog &shown) {
        for (const QString &name : ticked)
            ClickRow(shown, name);
        for (int i = 0; i < undos; ++i)
            ClickButton(shown, "m_pUndoB");
        QCOMPARE(TreeRows(shown).filter(QStringLiteral("+")).size(), expected.size());
    });
    QCOMPARE(dialog.GetSelection(0), expected);
    // The hint depends on how many choices remain: none left gives " - X", one left gives " - Y".
    // With labels off the title stays bare.
    QCOMPARE(dialog.windowTitle(), labelled ? kTitle + QStringLiteral(" - ") + (expected.isEmpty() ? "X" : "Y") : kTitle);
}

void TestDataSourceDialog::filterLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("pres") << QStringLiteral("pres")
                          << QStringList{QStringLiteral("Pressure (X)"), QStringLiteral("pressure coefficient")};
    QTest::newRow("upper case") << QStringLiteral("DENS") << QStringList{QStringLiteral("Density")};
    // The displayed text counts, labels included.
    QTest::newRow("label") << QStringLiteral("(x)") << QStringList{QStringLiteral("Pressure (X)")};
    QTest::newRow("empty") << QString()
                           << QStringList{QStringLiteral("Pressure (X)"), QStringLiteral("Density"),
                                          QStringLiteral("pressure coefficient"), QStringLiteral("Velocity")};
    QTest::newRow("nothing") << QStringLiteral("zz") << QStringList{};
}

void TestDataSourceDialog::filterLine()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    CDataSourceDialog dialog;
    // Pressure is preselected so that its row reads "Pressure (X)", which gives the "label" row of
    // the data a text to match.
    Prepare(dialog, {QStringLiteral("X"), QStringLiteral("Y")}, QPoint(2, 2), {kPressure});
    Run(dialog, [&](QDialog &dialogShown) {
        auto *line = dialogShown.findChild<QLineEdit *>(QStringLiteral("m_pFilterE"));
        QVERIFY(line);
        // Hidden rows come back once the text no longer excludes them.
        QTest::keyClicks(line, QStringLiteral("q"));
        // No row text contains a "q", so the whole list is hidden at this point. For the "empty"
        // data row nothing more is typed, and clearing alone has to bring the rows back.
        line->clear();
        QTest::keyClicks(line, text);
        const auto *tree = dialogShown.findChild<QTreeWidget *>(QStringLiteral("m_pDataTree"));
        QStringList visible;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            // The dialog hides rows that do not match instead of removing them, so the item count
            // stays the same and the hidden flag must be read.
            if (!tree->topLevelItem(i)->isHidden())
                visible.append(tree->topLevelItem(i)->text(0));
        }
        QCOMPARE(visible, shown);
    });
}

void TestDataSourceDialog::preselection_data()
{
    QTest::addColumn<QVector<qint64>>("preselection");
    QTest::addColumn<QVector<qint64>>("selection");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("hint");
    // Ids without a column are cut from the end only: {5, 9, 77} becomes {5, 9}, which fills both
    // roles and leaves no hint.
    QTest::newRow("unknown last id dropped")
        << QVector<qint64>{kPressure, kDensity, 77} << QVector<qint64>{kPressure, kDensity}
        << QStringList{QStringLiteral("+Pressure (X)"), QStringLiteral("+Density (Y)")} << QString();
    // An unknown id before a known one keeps its position.
    QTest::newRow("unknown first id kept")
        << QVector<qint64>{77, kPressure} << QVector<qint64>{77, kPressure}
        << QStringList{QStringLiteral("+Pressure (Y)")} << QString();
    // The cut goes on until a known id is met. Here 78 and then 77 go, nothing is left, and the
    // hint asks for X again.
    QTest::newRow("only unknown ids") << QVector<qint64>{77, 78} << QVector<qint64>{} << QStringList{}
                                      << QStringLiteral(" - X");
    // A repeated id is not merged. It fills two roles, so the single Density row carries both
    // labels and the range counts as full.
    QTest::newRow("one id twice") << QVector<qint64>{kDensity, kDensity} << QVector<qint64>{kDensity, kDensity}
                                  << QStringList{QStringLiteral("+Density (X,Y)")} << QString();
    // The text column is not offered (numeric columns only).
    QTest::newRow("text column dropped")
        << QVector<qint64>{kVelocity, DataFilterColumn::Subject} << QVector<qint64>{kVelocity}
        << QStringList{QStringLiteral("+Velocity (X)")} << QStringLiteral(" - Y");
}

void TestDataSourceDialog::preselection()
{
    QFETCH(QVector<qint64>, preselection);
    QFETCH(QVector<qint64>, selection);
    QFETCH(QStringList, ticked);
    QFETCH(QString, hint);
    CDataSourceDialog dialog;
    auto *item = new CRoleAnalyzeItem({QStringLiteral("X"), QStringLiteral("Y")}, QPoint(2, 2));
    dialog.SetDataFilter(m_filter->GetId(), true);
    // The base title is set before the item, and the window title is not overwritten afterwards as
    // in Prepare(). The hint can thus be checked without running the dialog.
    dialog.SetTitle(kTitle);
    QVERIFY(dialog.SetAnalyzeItem(item->GetId(), preselection));
    QCOMPARE(dialog.GetSelection(0), selection);
    QCOMPARE(TreeRows(dialog).filter(QStringLiteral("+")), ticked);
    QCOMPARE(dialog.windowTitle(), kTitle + hint);
}

void TestDataSourceDialog::labelledOffShowsPlainNames()
{
    CDataSourceDialog dialog;
    dialog.setWindowTitle(kTitle);
    // Two labels, no upper limit and two preselected ids leave room for a third choice that has no
    // label of its own.
    dialog.SetDataList({kPressure, kDensity, kVelocity},
                       {QStringLiteral("Pressure"), QStringLiteral("Density"), QStringLiteral("Velocity")}, {},
                       {QStringLiteral("X"), QStringLiteral("Y")}, QPoint(0, -1), {kVelocity, kPressure});
    dialog.SetLabelled(false);
    // Set after the labels are switched off, so the later tick would reveal any rewriting of the
    // title by the dialog.
    dialog.setWindowTitle(QStringLiteral("Caller's own"));
    Run(dialog, [](QDialog &shown) {
        QCOMPARE(TreeRows(shown), (QStringList{QStringLiteral("+Pressure"), QStringLiteral("Density"),
                                               QStringLiteral("+Velocity")}));
        ClickRow(shown, QStringLiteral("Density"));
        QCOMPARE(TreeRows(shown).at(1), QStringLiteral("+Density"));
        QCOMPARE(shown.windowTitle(), QStringLiteral("Caller's own"));
        // A list of the caller's own has no Undo.
        QVERIFY(shown.findChild<QPushButton *>(QStringLiteral("m_pUndoB"))->isHidden());
        ClickButton(shown, "m_pOKB");
    });
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Preselected ids keep their given order and the new tick is appended: {20, 5} followed by 9.
    QCOMPARE(dialog.GetSelection(0), (QVector<qint64>{kVelocity, kPressure, kDensity}));
}

void TestDataSourceDialog::tableItemNumbersItsChoices()
{
    CDataSourceDialog dialog;
    // Without role labels the choices are numbered from 1. The hint shows the next number, so one
    // tick gives " - 2" and two give " - 3".
    Prepare(dialog, {}, QPoint(1, 3));
    Run(dialog, [](QDialog &shown) {
        QVERIFY(!shown.findChild<QPushButton *>(QStringLiteral("m_pUndoB"))->isHidden());
        ClickRow(shown, QStringLiteral("Pressure"));
        QCOMPARE(TreeRows(shown).first(), QStringLiteral("+Pressure (1)"));
        QCOMPARE(shown.windowTitle(), kTitle + QStringLiteral(" - 2"));
        ClickRow(shown, QStringLiteral("Velocity"));
        QCOMPARE(TreeRows(shown).last(), QStringLiteral("+Velocity (2)"));
        QCOMPARE(shown.windowTitle(), kTitle + QStringLiteral(" - 3"));
    });
}

void TestDataSourceDialog::filterColumns_data()
{
    QTest::addColumn<bool>("numericOnly");
    QTest::addColumn<QStringList>("rows");
    const QStringList numeric{QStringLiteral("Pressure"), QStringLiteral("Density"),
                              QStringLiteral("pressure coefficient"), QStringLiteral("Velocity")};
    QTest::newRow("numeric only") << true << numeric;
    QTest::newRow("every column") << false << numeric + QStringList{QStringLiteral("Subject")};
}

void TestDataSourceDialog::filterColumns()
{
    QFETCH(bool, numericOnly);
    QFETCH(QStringList, rows);
    CDataSourceDialog dialog;
    dialog.SetDataFilter(m_filter->GetId(), numericOnly);
    QCOMPARE(TreeRows(dialog), rows);
    for (const qint64 column : {kPressure, kVelocity}) {
        const QString name = m_filter->GetColumnName(column);
        QTreeWidgetItem *row = TreeRow(dialog, name);
        QVERIFY(row);
        // QIcon has no equality operator, so the icons are compared through their images.
        QCOMPARE(IconImage(row->icon(0)), IconImage(m_filter->GetColumnIcon(column)));
        // The flags are compared as a whole, so a row must be neither selectable nor editable; it
        // can only be checked.
        QCOMPARE(row->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    }
}

void TestDataSourceDialog::unknownFilterKeepsTheColumns()
{
    CDataSourceDialog dialog;
    auto *item = new CRoleAnalyzeItem({QStringLiteral("X")}, QPoint(1, 1));
    dialog.SetDataFilter(m_filter->GetId(), true);
    QVERIFY(dialog.SetAnalyzeItem(item->GetId(), {kDensity}));
    // No filter has this id. Had the false argument taken effect, the text column would appear as
    // a fifth row, so a count of four shows that the whole call was ignored.
    dialog.SetDataFilter(m_filter->GetId() + 100, false);
    QCOMPARE(TreeRows(dialog).size(), 4);
    QCOMPARE(dialog.GetSelection(0), QVector<qint64>{kDensity});
}

void TestDataSourceDialog::unknownItemChangesNothing()
{
    CDataSourceDialog dialog;
    dialog.SetDataList({kPressure, kDensity}, {QStringLiteral("Pressure"), QStringLiteral("Density")}, {},
                       {QStringLiteral("A")}, QPoint(1, 1), {kDensity});
    // A refused item must leave the list, its label "A" and the choice as they were. Undo stays
    // hidden too, whereas an accepted item would show it, as tableItemNumbersItsChoices() checks.
    QVERIFY(!dialog.SetAnalyzeItem(4242, {kPressure}));
    QCOMPARE(dialog.GetSelection(0), QVector<qint64>{kDensity});
    QCOMPARE(TreeRows(dialog), (QStringList{QStringLiteral("Pressure"), QStringLiteral("+Density (A)")}));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("m_pUndoB"))->isHidden());
}

void TestDataSourceDialog::dataSourceGivesItsFirstList()
{
    auto *item = new CRoleAnalyzeItem({QStringLiteral("X"), QStringLiteral("Y")}, QPoint(2, 2));
    CDataSource source(item->GetId(), m_filter->GetId());
    // Only the list at index 0 becomes the selection; the Pressure list at index 1 must not show
    // up in it.
    source.SetIdList({kVelocity, kDensity}, 0);
    source.SetIdList({kPressure}, 1);
    CDataSourceDialog dialog;
    dialog.SetDataFilter(m_filter->GetId(), true);
    QVERIFY(dialog.SetDataSource(source));
    QCOMPARE(dialog.GetSelection(0), (QVector<qint64>{kVelocity, kDensity}));

    // A source without id lists is still accepted, and it clears the selection taken from the
    // previous source instead of keeping it.
    CDataSource empty(item->GetId(), m_filter->GetId());
    QVERIFY(dialog.SetDataSource(empty));
    QVERIFY(dialog.GetSelection(0).isEmpty());
    QVERIFY(!dialog.SetDataSource(CDataSource(item->GetId() + 1, m_filter->GetId())));
}

// OK on a step that is not the last moves on; Undo on an empty step moves
// back to the previous step's choice.
void TestDataSourceDialog::stepsMoveOnAndBack()
{
    CDataSourceDialog dialog;
    // The last argument gives the item two steps, each of which needs exactly one choice.
    Prepare(dialog, {QStringLiteral("X")}, QPoint(1, 1), {}, 2);
    const int result = Run(dialog, [](QDialog &shown) {
        ClickRow(shown, QStringLiteral("Pressure"));
        ClickButton(shown, "m_pOKB");
        QVERIFY(shown.isVisible());
        QCOMPARE(TreeRows(shown).filter(QStringLiteral("+")), QStringList());
        ClickRow(shown, QStringLiteral("Velocity"));
        // The first Undo takes back Velocity on the second step. The second finds that step empty
        // and returns to the first, where Pressure is still ticked.
        ClickButton(shown, "m_pUndoB");
        ClickButton(shown, "m_pUndoB");
        QCOMPARE(TreeRows(shown).filter(QStringLiteral("+")), QStringList{QStringLiteral("+Pressure (X)")});
        // The restored choice is enough for OK to move on again without another tick.
        ClickButton(shown, "m_pOKB");
        ClickRow(shown, QStringLiteral("Density"));
        ClickButton(shown, "m_pOKB");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // There is one list per step, in step order. Velocity was undone and leaves no trace.
    QCOMPARE(dialog.GetSelections(), (QVector<QVector<qint64>>{{kPressure}, {kDensity}}));
}

void TestDataSourceDialog::cancelRejects()
{
    CDataSourceDialog dialog;
    // Both roles are filled beforehand, so OK would have been accepted and the rejection does not
    // come from a missing choice.
    Prepare(dialog, {QStringLiteral("X"), QStringLiteral("Y")}, QPoint(2, 2), {kPressure, kDensity});
    const int result = Run(dialog, [](QDialog &shown) { ClickButton(shown, "m_pCancelB"); });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestDataSourceDialog)
#include "tst_datasourcedialog.moc"
