// The PLOT3D file dialog run offscreen through the scripted dialog runner:
// its fixed rows, the rows of file sets and function files with their codes
// and summaries, the records it hands out, the transient box and the checks
// OK makes before anything is loaded.

#include "plot3ddialogfixture.h"

#include "modules/plot3d/plot3dfilerecords.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDir>
#include <QHeaderView>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Plot3DDialogTest;

namespace
{
// These sizes serve grid.x as well as flow.q, one.f and two.f, so those files match block for
// block. Changing a size here keeps them in step, but changing the number of blocks breaks the
// expected "3 grids" texts and the picked block indices.
const QVector<IVector3D> kDims{IVector3D(3, 4, 5), IVector3D(4, 3, 2), IVector3D(2, 2, 2)};
// Differs from kDims in its last block only.
const QVector<IVector3D> kOtherDims{IVector3D(3, 4, 5), IVector3D(4, 3, 2), IVector3D(2, 2, 3)};

// Puts three numbers per block in x, y, z order, the layout the GridDimList of a record is
// compared with: kDims becomes 3,4,5,4,3,2,2,2,2.
QVector<qint64> Flat(const QVector<IVector3D> &dims)
{
    QVector<qint64> flat;
    for (const IVector3D &d : dims)
        flat << d.x << d.y << d.z;
    return flat;
}

// A record as the dialog's records are tested: its file, picked blocks,
// validity and variable names.
QString Describe(const CDataPack &record)
{
    // Block indices are zero-based and stay in the record's order, so "[0,2]" means the first and
    // third blocks, and a record with no picked blocks gives "[]".
    QStringList blocks;
    for (qint64 b : record.GetInt64List(QStringLiteral("FileIndexList"), QVector<qint64>()))
        blocks.append(QString::number(b));
    // IsValid is read with a default of true, so a record that never stored the key counts as
    // valid. Trimming removes the blank left by an empty name list: a grid gives "grid.x [0,2]
    // valid", a function file "one.f [] valid a|b". The folder is dropped, so files of the same
    // name in different folders look alike here.
    return QStringLiteral("%1 [%2] %3 %4")
        .arg(QFileInfo(record.GetString(QStringLiteral("FileName"), QString())).fileName(), blocks.join(','),
             record.GetBool(QStringLiteral("IsValid"), true) ? QStringLiteral("valid") : QStringLiteral("invalid"),
             record.GetStringList(QStringLiteral("VariableNameList"), QStringList()).join('|'))
        .trimmed();
}

// One line per record, in order, so a single list comparison checks the number of records, their
// order and their contents together.
QStringList DescribeAll(const QList<CDataPack> &records)
{
    QStringList lines;
    for (const CDataPack &record : records)
        lines.append(Describe(record));
    return lines;
}
} // namespace

// Qt Test runs the private slots: initTestCase writes the data files once, then init and cleanup
// surround each test function and each row of its _data table. The files are shared and only read,
// while prompt, runner and factory are set up anew each time. Most tests fill a dialog through
// PrepareDataFiles or SetSingleFiles, act on it inside a step passed to Run, and then compare its
// records, row codes and the messages the prompt noted.
class TestPlot3DDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void summaries_data();
    void summaries();
    void seriesTimeCodes_data();
    void seriesTimeCodes();
    void rowsOfTwoSets();
    void functionRowsUnderEverySet();
    void setsRenumberedOnRebuild();
    void records();
    void functionFilesOnSet_data();
    void functionFilesOnSet();
    void transientBox_data();
    void transientBox();
    void okChecks_data();
    void okChecks();
    void secondGridAsksForBlocks();
    void replacedGridKeepsItsQFile();
    void previousFiles();
    void cancelKeepsChanges();

private:
    // An empty name would give the folder itself rather than an empty path, so callers that mean
    // "no file" test for that and pass a null QString instead.
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // Runs the dialog through the runner with a step that acts on it and
    // then, unless the step finished it, rejects it; the dialog's result.
    int Run(CPlot3DDialog &dialog, const std::function<void(QDialog &)> &act);

    QTemporaryDir m_dir;
    // Kept apart from m_dir so that settings written during the run stay out of both the user's
    // own settings and the folder with the data files.
    QTemporaryDir m_settings;
    CRecordingPrompt m_prompt;
    CScriptedDialogRunner m_runner;
    // Declared after m_runner and therefore destroyed before it, so the scope never outlives the
    // runner it points to.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

// Writes every data file the tests open. They differ on purpose in a single respect each, so a
// test that fails points at one rule of the dialog.
void TestPlot3DDialog::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_dir.isValid());
    QVERIFY(m_settings.isValid());
    // Must come before the first dialog is built, because a QSettings object that already exists
    // keeps the path it was created with.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());

    QVERIFY(WriteGrid(Path("grid.x"), kDims));
    // Same block count as grid.x, but the last block is 2 x 2 x 3 instead of 2 x 2 x 2; only a
    // check that goes through all blocks can tell the two apart.
    QVERIFY(WriteGrid(Path("other.x"), kOtherDims, 5));
    QVERIFY(WriteGrid(Path("second.x"), {IVector3D(2, 3, 4)}, 9));
    QVERIFY(WriteSolution(Path("flow.q"), kQCode, kDims));
    QVERIFY(WriteSolution(Path("other.q"), kQCode, kOtherDims));
    // Holds the first two blocks of kDims with the right sizes, so it differs from grid.x by its
    // block count alone.
    QVERIFY(WriteSolution(Path("short.q"), kQCode, {kDims.at(0), kDims.at(1)}));
    // The last argument is the number of function values: one.f has two variables and two.f three.
    // Name lists of those lengths are taken without a question; a shorter list makes the dialog
    // ask.
    QVERIFY(WriteSolution(Path("one.f"), kFunctionCode, kDims, 2));
    QVERIFY(WriteSolution(Path("two.f"), kFunctionCode, kDims, 3));
    QVERIFY(WriteBytes(Path("notes.txt"), "not a data file\n"));
    // Numbered series, each in its own folder.
    QDir().mkpath(Path("series"));
    // The grids carry the codes 10, 20, 30 and the Q files 20, 30, 40. Each series has three
    // files, but together they hold four distinct codes, which the transient box test relies on.
    for (int code : {10, 20, 30})
        QVERIFY(WriteGrid(Path(QStringLiteral("series/g%1.x").arg(code)), kDims));
    for (int code : {20, 30, 40})
        QVERIFY(WriteSolution(Path(QStringLiteral("series/q%1.q").arg(code)), kQCode, kDims));
}

// Hands the registry a default-constructed factory for the list dialog, in place of the one init
// registered.
void TestPlot3DDialog::cleanupTestCase()
{
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
}

// Assigning fresh objects drops the transcript, the queued answers and the queued steps of the
// previous test, while the addresses of m_prompt and m_runner stay the same. Both are renewed
// before they are installed, so nothing left over can answer a question of the new test.
void TestPlot3DDialog::init()
{
    m_prompt = CRecordingPrompt();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [](QWidget *) { return std::unique_ptr<QDialog>(new CPickingListDialog); });
}

// The runner and the prompt are withdrawn before pending deletions are carried out. No event loop
// runs between tests, so objects released with deleteLater are deleted here by delivering their
// events by hand.
void TestPlot3DDialog::cleanup()
{
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The step is queued first and then taken by the dialog this call runs. When act has pressed an OK
// that succeeds, the result stays Accepted although the step returns Rejected; otherwise the
// Rejected closes the dialog. A QVERIFY that fails inside act leaves only act, so the code after
// Run still executes.
int TestPlot3DDialog::Run(CPlot3DDialog &dialog, const std::function<void(QDialog &)> &act)
{
    m_runner.QueueDialog([act](QDialog &shown) {
        act(shown);
        return int(QDialog::Rejected);
    });
    return DialogRunner::Run(dialog);
}

// Checks a dialog that was given no files and is never shown, so that later tests can rely on its
// starting state.
void TestPlot3DDialog::form()
{
    CPlot3DDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("CPlot3DDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Simulation Files"));
    QCOMPARE(dialog.size(), QSize(566, 471));
    QVERIFY(!dialog.windowIcon().isNull());
    QTreeWidget *tree = Tree(dialog);
    QVERIFY(tree);
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!tree->uniformRowHeights());
    QVERIFY(tree->header()->isHidden());
    // The fourth top-level item carries the "No Data Read" check box, which is not a row widget.
    // That is why four top-level items go with the codes of just three headings below.
    QCOMPARE(tree->topLevelItemCount(), 4);
    // No file set yet: the headings and the rows of the applied files.
    QCOMPARE(Codes(dialog), (QStringList{"0,-1", "3,-1", "3,0", "4,-1", "4,0"}));
    // Headings have one button each, while the rows of applied files have none, as they only
    // display a name.
    QCOMPARE(Buttons(Row(dialog, 0, -1)).size(), 1);
    QCOMPARE(Buttons(Row(dialog, 3, -1)).size(), 1);
    QCOMPARE(Buttons(Row(dialog, 4, -1)).size(), 1);
    QCOMPARE(Buttons(Row(dialog, 3, 0)).size(), 0);
    for (QPushButton *button : Buttons(Row(dialog, 0, -1)) + Buttons(Row(dialog, 3, -1))) {
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
    }
    const QLineEdit *applied = Row(dialog, 4, 0)->findChild<QLineEdit *>();
    QVERIFY(applied->isReadOnly());
    QVERIFY(!applied->isClearButtonEnabled());
    QCheckBox *noDataRead = NoDataRead(dialog);
    QVERIFY(noDataRead);
    QCOMPARE(noDataRead->text(), QStringLiteral("No Data Read"));
    QCOMPARE(noDataRead->toolTip(), QStringLiteral("Apply the FieldView Restart or Display File on top of the "
                                                   "simulation's existing data, without re-reading grid/Q files"));
    QVERIFY(!noDataRead->isChecked());
    QVERIFY(!dialog.IsNoDataRead());
    // isHidden is used because the dialog is not on screen: isVisible would be false for the box
    // whether or not it had been hidden explicitly.
    QVERIFY(TransientBox(dialog)->isHidden());
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->isDefault());
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->text(), QStringLiteral("Cancel"));

    QVERIFY(dialog.GetGridRecords().isEmpty());
    // With no file set GetGridRecord still returns a record, one with an empty file name, so
    // callers can read it without first asking for the list.
    QVERIFY(dialog.GetGridRecord().GetString(QStringLiteral("FileName"), QString()).isEmpty());
    QVERIFY(!dialog.IsFieldViewChosen());
    QVERIFY(dialog.GetFieldViewRestartPath().isEmpty());
    QVERIFY(dialog.GetDisplayFilePath().isEmpty());
    QVERIFY(!dialog.IsReadTransient());
}

// In the expected texts "@" stands for the temporary folder and its trailing slash, which
// summaries puts in. An empty text means that the row shows nothing.
void TestPlot3DDialog::summaries_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QVector<qint64>>("blocks");
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("gridText");
    QTest::addColumn<QString>("qText");

    QTest::newRow("every block picked") << "grid.x" << QVector<qint64>{0, 1, 2} << "flow.q"
                                        << "@grid.x\t(3 / 3 grids)" << "@flow.q\t(3 grids)";
    QTest::newRow("two of three picked") << "grid.x" << QVector<qint64>{0, 2} << "" << "@grid.x\t(2 / 3 grids)"
                                         << "";
    // Picked and total blocks come first, then the length of the file's own series: g20 belongs to
    // 10, 20, 30 and q40 to 20, 30, 40, so each reports three files.
    QTest::newRow("series inside the parentheses")
        << "series/g20.x" << QVector<qint64>{1} << "series/q40.q"
        << "@series/g20.x\t(1 / 3 grids, 3 transient files)" << "@series/q40.q\t(3 grids, 3 transient files)";
    // grid.x is a readable file but not a Q file, so its row stays as empty as that of the text
    // file.
    QTest::newRow("invalid grid, Q not a Q file") << "notes.txt" << QVector<qint64>{0} << "grid.x" << ""
                                                   << "";
}

void TestPlot3DDialog::summaries()
{
    QFETCH(QString, grid);
    QFETCH(QVector<qint64>, blocks);
    QFETCH(QString, q);
    QFETCH(QString, gridText);
    QFETCH(QString, qText);
    const QString root = m_dir.path() + QLatin1Char('/');
    CPlot3DDialog dialog;
    // The two names cover both variables of one.f, so no naming dialog opens here, before Run has
    // queued a step.
    dialog.SetSingleFiles(Path(grid), blocks, q.isEmpty() ? QString() : Path(q), {Path("one.f")}, {{"a", "b"}},
                          false);
    QString shownGrid, shownQ, shownFunction;
    // In a row code the first number is the kind: 0 for a grid, 1 for its Q file, 2 for a function
    // file. Sets are counted from 1 and function files from 0.
    Run(dialog, [&](QDialog &shown) {
        shownGrid = RowText(shown, 0, 1);
        shownQ = RowText(shown, 1, 1);
        shownFunction = RowText(shown, 2, 0);
    });
    QCOMPARE(shownGrid, gridText.replace('@', root));
    QCOMPARE(shownQ, qText.replace('@', root));
    // Expected for all data rows, including the one with an invalid grid: a function file's
    // summary does not depend on the grid it stands under.
    QCOMPARE(shownFunction, Path("one.f") + QStringLiteral("\t(3 grids)"));
}

void TestPlot3DDialog::seriesTimeCodes_data()
{
    QTest::addColumn<QList<QVector<qint64>>>("series");
    QTest::addColumn<QList<bool>>("valid");
    QTest::addColumn<QVector<qint64>>("expected");

    QTest::newRow("no series") << QList<QVector<qint64>>{{}} << QList<bool>{true} << QVector<qint64>();
    QTest::newRow("a single time code counts no series")
        << QList<QVector<qint64>>{{7}} << QList<bool>{true} << QVector<qint64>();
    // Six codes in two series, of which 20 and 30 occur twice, leave four, in ascending order.
    QTest::newRow("overlapping codes count once") << QList<QVector<qint64>>{{10, 20, 30}, {20, 30, 40}}
                                                  << QList<bool>{true, true} << QVector<qint64>{10, 20, 30, 40};
    QTest::newRow("an invalid record does not count") << QList<QVector<qint64>>{{1, 2}, {3, 4}}
                                                      << QList<bool>{false, true} << QVector<qint64>{3, 4};
}

// Works on hand-made records without a dialog or files; the named files need not exist. Each data
// row must give as many validity flags as series, since both lists are read with the same index.
void TestPlot3DDialog::seriesTimeCodes()
{
    QFETCH(QList<QVector<qint64>>, series);
    QFETCH(QList<bool>, valid);
    QFETCH(QVector<qint64>, expected);
    QList<CDataPack> records;
    for (int n = 0; n < series.size(); ++n) {
        CDataPack record;
        record.SetString(QStringLiteral("FileName"), QStringLiteral("file%1").arg(n), QString());
        record.SetBool(QStringLiteral("IsValid"), valid.at(n), true);
        record.SetInt64List(QStringLiteral("TransientTimeCodeList"), series.at(n), QVector<qint64>());
        records.append(record);
    }
    // A record without a file never counts.
    CDataPack nameless;
    nameless.SetInt64List(QStringLiteral("TransientTimeCodeList"), {98, 99}, QVector<qint64>());
    records.append(nameless);
    // The codes 98 and 99 of the nameless record appear in no expected list, so counting it would
    // fail every data row.
    QCOMPARE(Plot3DFileRecords::SeriesTimeCodes(records), expected);
}

// Each set lists its grid, its Q file, a function heading and then all function files, so two sets
// with two functions give 2 x 5 rows. With the grid heading and the four rows below the sets that
// makes 15 entries in both lists.
void TestPlot3DDialog::rowsOfTwoSets()
{
    CPlot3DDialog dialog;
    dialog.PrepareDataFiles({Path("grid.x"), Path("second.x")}, {0, 1}, {Path("flow.q")},
                            {Path("one.f"), Path("two.f")}, {{"a", "b"}, {"c", "d", "e"}}, false);
    QStringList codes;
    QList<int> buttonCounts;
    Run(dialog, [&](QDialog &shown) {
        codes = Codes(shown);
        for (CCustomDataWidget *row : Rows(shown))
            buttonCounts.append(Buttons(row).size());
    });
    QCOMPARE(codes, (QStringList{"0,-1", "0,1", "1,1", "2,-1", "2,0", "2,1", "0,2", "1,2", "2,-1", "2,0", "2,1",
                                 "3,-1", "3,0", "4,-1", "4,0"}));
    QCOMPARE(buttonCounts, (QList<int>{1, 2, 2, 1, 2, 2, 2, 2, 1, 2, 2, 1, 0, 1, 0}));
    // Only one Q file was passed for two grids; the second set still gets a Q row, with no text.
    QCOMPARE(RowText(dialog, 1, 2), QString());
    // Both sets contain a row with the code 2,1, so the last argument 1 selects the one under the
    // second set.
    QCOMPARE(RowText(dialog, 2, 1, 1), Path("two.f") + QStringLiteral("\t(3 grids)"));
    // Every row of a set is expanded.
    QTreeWidget *tree = Tree(dialog);
    QTreeWidgetItem *secondSet = tree->topLevelItem(0)->child(1);
    QVERIFY(secondSet->isExpanded());
    QVERIFY(secondSet->child(1)->isExpanded());
}

// Function files belong to the dialog and not to one set. Deleting two.f under the second set must
// therefore remove the single record and the row under both sets.
void TestPlot3DDialog::functionRowsUnderEverySet()
{
    CPlot3DDialog dialog;
    dialog.PrepareDataFiles({Path("grid.x"), Path("grid.x")}, {0, 1, 2}, {}, {Path("one.f"), Path("two.f")},
                            {{"a", "b"}, {"c", "d", "e"}}, false);
    QStringList codes;
    Run(dialog, [&](QDialog &shown) {
        // The second function file, deleted from under the second set.
        QVERIFY(Click(shown, 2, 1, 0, 1));
        codes = Codes(shown);
    });
    QCOMPARE(DescribeAll(dialog.GetFunctionRecords()), (QStringList{"one.f [] valid a|b"}));
    QCOMPARE(codes, (QStringList{"0,-1", "0,1", "1,1", "2,-1", "2,0", "0,2", "1,2", "2,-1", "2,0", "3,-1", "3,0",
                                 "4,-1", "4,0"}));
    QCOMPARE(RowText(dialog, 2, 0, 0), Path("one.f") + QStringLiteral("\t(3 grids)"));
    QCOMPARE(RowText(dialog, 2, 0, 1), Path("one.f") + QStringLiteral("\t(3 grids)"));
}

// Set ids in the codes are not stable. Deleting a set leaves the others numbered as they were, and
// a later rebuild counts again from 1, so a code noted earlier may then point to nothing or to
// another set.
void TestPlot3DDialog::setsRenumberedOnRebuild()
{
    CPlot3DDialog dialog;
    dialog.PrepareDataFiles({Path("grid.x"), Path("second.x")}, {0}, {Path("flow.q")}, {Path("one.f")}, {{"a", "b"}},
                            false);
    QStringList afterDelete;
    Run(dialog, [&](QDialog &shown) {
        QVERIFY(Click(shown, 0, 1, 0)); // delete the first set
        afterDelete = Codes(shown);
        QVERIFY(Click(shown, 2, 0, 0)); // delete the function file: the rows are rebuilt
    });
    // The remaining set keeps its id until the rows are rebuilt.
    QCOMPARE(afterDelete.mid(0, 3), (QStringList{"0,-1", "0,2", "1,2"}));
    QCOMPARE(Codes(dialog).mid(0, 4), (QStringList{"0,-1", "0,1", "1,1", "2,-1"}));
    QCOMPARE(DescribeAll(dialog.GetGridRecords()), (QStringList{"second.x [] valid"}));
    // Its Q record went with the first set.
    QCOMPARE(dialog.GetQRecords().size(), 1);
    // The one record left is the empty one of the second set, which shows that Q records are
    // removed by position together with their grid.
    QVERIFY(dialog.GetQRecords().first().GetString(QStringLiteral("FileName"), QString()).isEmpty());
    // The block indices passed in went to the deleted first grid, so none of the one block in
    // second.x is picked.
    QCOMPARE(RowText(dialog, 0, 1), Path("second.x") + QStringLiteral("\t(0 / 1 grids)"));
}

// No dialog is run here: the records can be read as soon as the files have been set.
void TestPlot3DDialog::records()
{
    CPlot3DDialog dialog;
    dialog.SetSingleFiles(Path("grid.x"), {0, 2}, Path("flow.q"), {}, {}, true);
    const CDataPack grid = dialog.GetGridRecord();
    QCOMPARE(Describe(grid), QStringLiteral("grid.x [0,2] valid"));
    // GridDimList describes the whole file, all three blocks, although only blocks 0 and 2 were
    // picked.
    QCOMPARE(grid.GetInt64List(QStringLiteral("GridDimList"), {}), Flat(kDims));
    QVERIFY(grid.GetStringList(QStringLiteral("FileNameList"), QStringList()).isEmpty());
    QCOMPARE(Describe(dialog.GetQRecord()), QStringLiteral("flow.q [] valid"));
    // grid.x belongs to no series, yet the flag comes back as it was passed, because OK has not
    // been pressed.
    QVERIFY(dialog.IsReadTransient());

    // No grid path, no set; two sets name every file in order.
    dialog.SetSingleFiles(QString(), {0}, Path("flow.q"), {}, {}, false);
    // The Q file goes as well, since without a grid there is no set to hold it.
    QVERIFY(dialog.GetGridRecords().isEmpty());
    QVERIFY(dialog.GetQRecords().isEmpty());
    QVERIFY(!dialog.IsReadTransient());
    dialog.PrepareDataFiles({Path("grid.x"), Path("second.x")}, {1}, {QString(), Path("flow.q")}, {}, {}, false);
    QCOMPARE(DescribeAll(dialog.GetGridRecords()), (QStringList{"grid.x [1] valid", "second.x [] valid"}));
    // With more than one set the first record also names the files of all sets; with a single set
    // that list stays empty, as checked above.
    QCOMPARE(dialog.GetGridRecord().GetStringList(QStringLiteral("FileNameList"), {}),
             (QStringList{Path("grid.x"), Path("second.x")}));
    QVERIFY(dialog.GetQRecord().GetString(QStringLiteral("FileName"), QString()).isEmpty());
    // The missing Q file keeps its place as an empty entry, so that a position in this list means
    // the same set as in the list of grids.
    QCOMPARE(dialog.GetQRecord().GetStringList(QStringLiteral("FileNameList"), {}),
             (QStringList{QString(), Path("flow.q")}));
}

void TestPlot3DDialog::functionFilesOnSet_data()
{
    QTest::addColumn<bool>("withRunner");
    QTest::addColumn<bool>("acceptNames");
    QTest::addColumn<QStringList>("expected");

    // Names for every variable are taken as they are; the others are asked.
    QTest::newRow("batch: default names") << false << false
                                          << QStringList{"one.f [] valid x|y", "two.f [] valid two-F1|two-F2|two-F3"};
    // The step changes only the first name; the other two keep their defaults, which are built
    // from the file name without its extension.
    QTest::newRow("names edited") << true << true
                                  << QStringList{"one.f [] valid x|y", "two.f [] valid p|two-F2|two-F3"};
    QTest::newRow("naming rejected drops the file") << true << false << QStringList{"one.f [] valid x|y"};
}

// two.f has three variables but is given two names, so none of those is used: without a runner it
// gets default names, otherwise the naming dialog opens.
void TestPlot3DDialog::functionFilesOnSet()
{
    QFETCH(bool, withRunner);
    QFETCH(bool, acceptNames);
    QFETCH(QStringList, expected);
    if (!withRunner) {
        // The old scope gives its runner back first; the new one then installs none.
        m_runnerScope.reset();
        // Done in two resets because reset with a new object builds that object before destroying
        // the old one; the old scope's destructor would then run last and undo what the new one
        // installed.
        m_runnerScope.reset(new CDialogRunnerScope(nullptr));
    }
    QString title;
    // Queued before SetSingleFiles because the naming dialog opens within that call. The lambda
    // returns an int, so QVERIFY, which leaves by a plain return, cannot be used in it. In the
    // batch case the step is never taken, and init discards it with the old runner.
    m_runner.QueueDialog([&](QDialog &shown) {
        title = shown.windowTitle();
        if (!acceptNames)
            return int(QDialog::Rejected);
        auto *table = shown.findChild<QTableWidget *>(QStringLiteral("m_pTable"));
        if (table && table->item(0, 0))
            table->item(0, 0)->setText(QStringLiteral("p"));
        shown.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->click();
        return int(QDialog::Rejected);
    });
    CPlot3DDialog dialog;
    // A Q file among the function files is dropped without asking.
    dialog.SetSingleFiles(Path("grid.x"), {0}, QString(), {Path("one.f"), Path("flow.q"), Path("two.f")},
                          {{"x", "y"}, {"r"}, {"too", "few"}}, false);
    QCOMPARE(DescribeAll(dialog.GetFunctionRecords()), expected);
    // Only one step is queued, so had flow.q opened a naming dialog it would have taken the step
    // and the title would name another file. In the batch case no dialog runs and the title stays
    // empty.
    if (withRunner)
        QCOMPARE(title, QStringLiteral("Function two Variables"));
}

// The text column is compared only where the box is visible, so the row without a series leaves it
// empty.
void TestPlot3DDialog::transientBox_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("q");
    QTest::addColumn<bool>("readTransient");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("readAfterOK");

    QTest::newRow("no series") << "grid.x" << "flow.q" << true << "" << false << false;
    QTest::newRow("grid series") << "series/g10.x" << "" << true << "Read transient data (3 files)" << true << true;
    // Three grids and three Q files share the codes 20 and 30, so the box counts 10, 20, 30, 40
    // and not six.
    QTest::newRow("overlapping series count each code once")
        << "series/g10.x" << "series/q20.q" << false << "Read transient data (4 files)" << true << false;
}

void TestPlot3DDialog::transientBox()
{
    QFETCH(QString, grid);
    QFETCH(QString, q);
    QFETCH(bool, readTransient);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    QFETCH(bool, readAfterOK);
    CPlot3DDialog dialog;
    // The text the box has before any file is set; it is hidden then, and SetSingleFiles replaces
    // the number when there is a series.
    QCOMPARE(TransientBox(dialog)->text(), QStringLiteral("Read transient data (121 files)"));
    dialog.SetSingleFiles(Path(grid), {0}, q.isEmpty() ? QString() : Path(q), {}, {}, readTransient);
    if (visible)
        QCOMPARE(TransientBox(dialog)->text(), text);
    QCOMPARE(!TransientBox(dialog)->isHidden(), visible);
    // The check mark follows the passed flag even while the box is hidden, so it alone does not
    // tell whether a series will be read.
    QCOMPARE(TransientBox(dialog)->isChecked(), readTransient);
    bool shownVisible = false;
    const int result = Run(dialog, [&](QDialog &shown) {
        // Unlike isHidden above, this needs the dialog on screen, so it is read inside the step
        // and before OK closes it.
        shownVisible = TransientBox(shown)->isVisible();
        PressOK(shown);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(shownVisible, visible);
    // After OK the flag holds only if there is a series: the first data row passes true, has none
    // and ends with false.
    QCOMPARE(dialog.IsReadTransient(), readAfterOK);
}

// Each message is written as "title: text", with "@" for the temporary folder; an empty one means
// that OK accepts the files. PrepareDataFiles takes the block indices as they come, so even
// impossible ones are reported only by OK.
void TestPlot3DDialog::okChecks_data()
{
    QTest::addColumn<QStringList>("grids");
    QTest::addColumn<QVector<qint64>>("blocks");
    QTest::addColumn<QStringList>("qs");
    QTest::addColumn<QString>("message");

    const QStringList grid{"grid.x"};
    QTest::newRow("accepted") << grid << QVector<qint64>{0, 1, 2} << QStringList{"flow.q"} << "";
    QTest::newRow("no file set") << QStringList() << QVector<qint64>() << QStringList()
                                 << "Grid File: Please select a valid grid file";
    QTest::newRow("invalid first grid") << QStringList{"notes.txt"} << QVector<qint64>{0} << QStringList()
                                        << "Grid File: Please select a valid grid file";
    // An invalid first grid is answered like a missing one, while an invalid later grid is named
    // in a message of its own.
    QTest::newRow("invalid second grid") << QStringList{"grid.x", "notes.txt"} << QVector<qint64>{0}
                                         << QStringList() << "Invalid File: The file @notes.txt is not valid";
    // The second set has a Q file but no grid; neither is checked, and OK goes through.
    QTest::newRow("a set without a grid is skipped") << QStringList{"grid.x", ""} << QVector<qint64>{0}
                                                     << QStringList{"", "flow.q"} << "";
    QTest::newRow("no block picked") << grid << QVector<qint64>() << QStringList()
                                     << "Grid File: Please select the blocks for @grid.x";
    // grid.x has the blocks 0 to 2, so 3 is the smallest index that is too large.
    QTest::newRow("index one past the last block") << grid << QVector<qint64>{0, 3} << QStringList()
                                                    << "Grid File: Block index exceeds grid size in @grid.x";
    QTest::newRow("index below zero") << grid << QVector<qint64>{-1} << QStringList()
                                      << "Grid File: Block index exceeds grid size in @grid.x";
    QTest::newRow("Q file not valid") << grid << QVector<qint64>{0} << QStringList{"one.f"}
                                      << "Invalid File: The file @one.f is not valid";
    // Only block 0 is picked and it matches; the sizes differ in block 2. The Q file has to match
    // the whole grid file, not just the picked blocks.
    QTest::newRow("Q differs in a block not picked")
        << grid << QVector<qint64>{0} << QStringList{"other.q"}
        << "Dimensions Mismatch: Q file @other.q does not match its grid file";
    QTest::newRow("Q with fewer blocks") << grid << QVector<qint64>{0, 1} << QStringList{"short.q"}
                                         << "Dimensions Mismatch: Q file @short.q does not match its grid file";
    // The indices go to the first set alone, so the second has no picked block although it names
    // the same file.
    QTest::newRow("second set checked too") << QStringList{"grid.x", "grid.x"} << QVector<qint64>{0}
                                            << QStringList() << "Grid File: Please select the blocks for @grid.x";
}

void TestPlot3DDialog::okChecks()
{
    QFETCH(QStringList, grids);
    QFETCH(QVector<qint64>, blocks);
    QFETCH(QStringList, qs);
    QFETCH(QString, message);
    // Keeps empty names as empty entries instead of leaving them out, because grids and Q files
    // are matched by position.
    const auto paths = [this](const QStringList &names) {
        QStringList paths;
        for (const QString &name : names)
            paths.append(name.isEmpty() ? QString() : Path(name));
        return paths;
    };
    CPlot3DDialog dialog;
    dialog.PrepareDataFiles(paths(grids), blocks, paths(qs), {}, {}, false);
    bool stayedOpen = false;
    // Visibility is noted right after OK, inside the step: once Run returns the dialog is closed
    // whether OK accepted or refused.
    const int result = Run(dialog, [&](QDialog &shown) {
        PressOK(shown);
        stayedOpen = shown.isVisible();
    });
    const QStringList expected =
        message.isEmpty() ? QStringList() : QStringList{message.replace('@', m_dir.path() + QLatin1Char('/'))};
    // Comparing whole lists also proves that OK stops at the first problem, as no data row expects
    // more than one message.
    QCOMPARE(m_prompt.Messages(), expected);
    QCOMPARE(stayedOpen, !message.isEmpty());
    QCOMPARE(result, message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    for (const CScriptedPromptService::SAsked &asked : m_prompt.Transcript())
        QCOMPARE(asked.icon, PromptIcon_Critical);
}

// The block indices go to the first grid only: OK asks for the second's
// until they are picked through its Browse button.
void TestPlot3DDialog::secondGridAsksForBlocks()
{
    CPlot3DDialog dialog;
    dialog.PrepareDataFiles({Path("grid.x"), Path("second.x")}, {0, 2}, {}, {}, {}, false);
    m_prompt.QueueFiles({Path("second.x")});
    QStringList offered;
    // The first OK is refused and leaves the dialog open, so the same step can pick the blocks and
    // press OK again.
    const int result = Run(dialog, [&](QDialog &shown) {
        PressOK(shown);
        // Queued only now that the file dialog has taken its own step; queued before Run, it would
        // stand ahead of that step. Given no rows, it keeps the selection the dialog made in the
        // list.
        m_runner.QueueDialog(PickBlocks({}, &offered));
        QVERIFY(Click(shown, 0, 2, 1));
        PressOK(shown);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_prompt.Messages(),
             (QStringList{QStringLiteral("Grid File: Please select the blocks for %1").arg(Path("second.x"))}));
    // The list counts blocks from 1 for the user, whereas the record below holds the zero-based
    // index 0 for the same block.
    QCOMPARE(offered, (QStringList{"1.\t2 x 3 x 4"}));
    QCOMPARE(DescribeAll(dialog.GetGridRecords()), (QStringList{"grid.x [0,2] valid", "second.x [0] valid"}));
    QCOMPARE(RowText(dialog, 0, 2), Path("second.x") + QStringLiteral("\t(1 / 1 grids)"));
}

// Browsing for another grid replaces the first record only. The Q file stays even though it no
// longer fits, 2 x 2 x 2 against 2 x 2 x 3 in the last block, and the mismatch is found when OK is
// pressed.
void TestPlot3DDialog::replacedGridKeepsItsQFile()
{
    CPlot3DDialog dialog;
    dialog.SetSingleFiles(Path("grid.x"), {0, 1, 2}, Path("flow.q"), {}, {}, false);
    m_prompt.QueueFiles({Path("other.x")});
    const int result = Run(dialog, [&](QDialog &shown) {
        // No rows are given, so the blocks the dialog has selected beforehand are accepted, which
        // for other.x are all three.
        m_runner.QueueDialog(PickBlocks());
        QVERIFY(Click(shown, 0, 1, 1));
        PressOK(shown);
    });
    // OK was refused, so the dialog was closed by the Rejected that Run's step returns.
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(DescribeAll(dialog.GetGridRecords()), (QStringList{"other.x [0,1,2] valid"}));
    QCOMPARE(DescribeAll(dialog.GetQRecords()), (QStringList{"flow.q [] valid"}));
    QCOMPARE(RowText(dialog, 0, 1), Path("other.x") + QStringLiteral("\t(3 / 3 grids)"));
    QCOMPARE(RowText(dialog, 1, 1), Path("flow.q") + QStringLiteral("\t(3 grids)"));
    QCOMPARE(m_prompt.Messages(),
             (QStringList{QStringLiteral("Dimensions Mismatch: Q file %1 does not match its grid file")
                              .arg(Path("flow.q"))}));
}

// The display file comes first and the restart file second. A row shows the bare file name and
// keeps the full path in its tool tip.
void TestPlot3DDialog::previousFiles()
{
    CPlot3DDialog dialog;
    dialog.SetPreviousFiles(QStringLiteral("/d/views/last.disp"), QString());
    QCOMPARE(RowText(dialog, 4, 0), QStringLiteral("last.disp"));
    QCOMPARE(Row(dialog, 4, 0)->findChild<QLineEdit *>()->toolTip(), QStringLiteral("/d/views/last.disp"));
    QCOMPARE(RowText(dialog, 3, 0), QString());
    dialog.SetPreviousFiles(QString(), QStringLiteral("/d/case.dat"));
    // An empty path leaves its row untouched, so the second call sets the restart file without
    // clearing the display file.
    QCOMPARE(RowText(dialog, 4, 0), QStringLiteral("last.disp"));
    QCOMPARE(RowText(dialog, 3, 0), QStringLiteral("case.dat"));
    // Shown only: nothing counts as applied.
    QVERIFY(dialog.GetDisplayFilePath().isEmpty());
    QVERIFY(dialog.GetFieldViewRestartPath().isEmpty());
    QVERIFY(!dialog.IsFieldViewChosen());
}

// The records hold the user's changes after Cancel; callers read them only
// after OK.
void TestPlot3DDialog::cancelKeepsChanges()
{
    // The dialog edits its records directly, so deleting the second set takes effect at once and
    // Cancel does not bring it back.
    CPlot3DDialog dialog;
    dialog.PrepareDataFiles({Path("grid.x"), Path("second.x")}, {0}, {}, {}, {}, false);
    const int result = Run(dialog, [&](QDialog &shown) {
        QVERIFY(Click(shown, 0, 2, 0));
        shown.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(DescribeAll(dialog.GetGridRecords()), (QStringList{"grid.x [0] valid"}));
    // Neither the deletion nor Cancel asks for confirmation.
    QVERIFY(m_prompt.Transcript().isEmpty());
}

// Creates the application object, a QApplication because widgets are used, and runs the private
// slots. The class with Q_OBJECT is defined in this source file, so the moc output has to be
// included after it.
QTEST_MAIN(TestPlot3DDialog)
#include "tst_plot3ddialog.moc"
