// The choosers of the PLOT3D file dialog, answered through the prompt seam
// and, for the block pick and the variable names, through the scripted
// dialog runner: adding and replacing sets, Q files and function files,
// files refused in their role, duplicates, cancelled questions and picks,
// and the recent directory kept in the preferences.

#include "plot3ddialogfixture.h"

#include "core/filequestion.h"
#include "core/services/preferences.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Plot3DDialogTest;

namespace
{
// The file grid.x, the Q file and both function files are written with these three block sizes, so
// they match one another and their rows report 3 grids.
const QVector<IVector3D> kChooserDims{IVector3D(3, 4, 5), IVector3D(4, 3, 2), IVector3D(2, 2, 2)};
const QString kRecentKey = QStringLiteral("IO.RecentDirectory");

// What a dialog's records and rows look like, to see that nothing changed.
QString Snapshot(QDialog &dialog, const CPlot3DDialog &records)
{
    // The codes reveal rows added or removed, the edit texts reveal changed display, and the saved
    // records reveal changed data behind an unchanged row.
    QStringList parts = Codes(dialog);
    for (CCustomDataWidget *row : Rows(dialog)) {
        if (const QLineEdit *edit = row->findChild<QLineEdit *>())
            parts.append(edit->text());
    }
    // Saved records are binary, so they go in as hex to survive the conversion to text and the
    // joining by line breaks.
    for (const CDataPack &record : records.GetGridRecords() + records.GetQRecords() + records.GetFunctionRecords())
        parts.append(QString::fromLatin1(record.Save().toHex()));
    return parts.join('\n');
}

// The recent directory as saved in the settings store.
QString SavedRecentDirectory()
{
    // Reads the store through a QSettings object of its own instead of CPreferences, so a value
    // kept in memory but not written out shows up as missing. It depends on the path redirection
    // done in initTestCase.
    QSettings settings(QSettings::UserScope, QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    CDataPack saved;
    // The marker differs from an empty string, so a store that fails to load cannot pass for one
    // without a recent directory.
    if (!saved.Load(settings.value(QStringLiteral("data")).toByteArray(), -1.0))
        return QStringLiteral("<unreadable>");
    return saved.GetString(kRecentKey, QString());
}
} // namespace

// Each test scripts its answers before the click that needs them: files go into m_prompt, nested
// dialogs into m_runner, and Run then shows the dialog under test. The data files are written once
// and shared, while init renews the prompt, the runner and the recent directory, so tests may run
// in any order.
class TestPlot3DDialogChoosers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void addFileSet();
    void startDirectory_data();
    void startDirectory();
    void refusedInRole_data();
    void refusedInRole();
    void cancelledChangesNothing_data();
    void cancelledChangesNothing();
    void blockPickRefused_data();
    void blockPickRefused();
    void chooseAndRemoveQFile();
    void addFunctionFile();
    void functionExists();
    void replaceFunctionFile();
    void deleteFileSet();

private:
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    int Run(CPlot3DDialog &dialog, const std::function<void(QDialog &)> &act);

    QTemporaryDir m_dir;
    // Holds the redirected settings, which keeps the tests from reading or writing the user's own
    // preferences.
    QTemporaryDir m_settings;
    CRecordingPrompt m_prompt;
    CScriptedDialogRunner m_runner;
    // Refers to m_runner and is declared after it, so that it is destroyed first even when cleanup
    // did not reset it.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestPlot3DDialogChoosers::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_dir.isValid());
    QVERIFY(m_settings.isValid());
    // The paths must be redirected before the preferences are used, because setPath does not
    // affect QSettings objects that already exist. Both formats are set so that the choice of
    // format does not matter.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    // Grids and functions get separate folders, and notes.txt lies above both, so the recent
    // directory tells which file was chosen.
    QDir().mkpath(Path("grids"));
    QDir().mkpath(Path("functions"));
    QVERIFY(WriteGrid(Path("grids/grid.x"), kChooserDims));
    // The first block has a single layer in its second direction, 10 x 1 x 20, and so is
    // two-dimensional, while 5 x 5 x 5 is not. Picking both is what triggers the mismatch message
    // in blockPickRefused.
    QVERIFY(WriteGrid(Path("grids/mixed.x"), {IVector3D(10, 1, 20), IVector3D(5, 5, 5)}));
    QVERIFY(WriteSolution(Path("grids/flow.q"), kQCode, kChooserDims));
    // The last argument sets the number of variables: two here and three in the next file,
    // matching the lengths of the name lists used below.
    QVERIFY(WriteSolution(Path("functions/one.f"), kFunctionCode, kChooserDims, 2));
    QVERIFY(WriteSolution(Path("functions/two.f"), kFunctionCode, kChooserDims, 3));
    // Two names for a file of three variables: the third has to be made up by the dialog, which
    // addFunctionFile checks as "two-F3".
    QVERIFY(WriteBytes(Path("functions/two.nam"), "pressure\ntemperature\n"));
    QVERIFY(WriteBytes(Path("notes.txt"), "not a data file\n"));
}

void TestPlot3DDialogChoosers::cleanupTestCase()
{
    // Puts an empty factory in place of the one that init registers, since cleanup leaves that
    // registration standing between tests.
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
}

void TestPlot3DDialogChoosers::init()
{
    // Assigning a fresh object drops answers and transcripts left by the previous test, while the
    // address handed to Install stays the same.
    m_prompt = CRecordingPrompt();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    // The pointer is already empty here because cleanup reset it. Otherwise reset would build the
    // new scope first and destroy the old one after it.
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
    // The block pick is created through this factory, which is why the scripts can cast the dialog
    // they are given to CPickingListDialog and set its rows.
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [](QWidget *) { return std::unique_ptr<QDialog>(new CPickingListDialog); });
    CPreferences::Instance()->SetString(kRecentKey, QString(), QString());
    // By default a test's question does not count as the first one; startDirectory switches that
    // back on for the rows that need it.
    FileQuestion::ClearFirstQuestion();
}

void TestPlot3DDialogChoosers::cleanup()
{
    // The scope goes before the next init overwrites the runner it refers to.
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    // No event loop runs between tests, so objects handed to deleteLater would linger. Sending the
    // deferred deletes by hand destroys them before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shows the dialog and lets act play the user. Scripts that act queues are taken by the dialogs
// its clicks open, since the outer script has already left the queue by then. The Rejected
// returned at the end does not undo an OK pressed inside act: addFileSet still finds the result
// Accepted.
int TestPlot3DDialogChoosers::Run(CPlot3DDialog &dialog, const std::function<void(QDialog &)> &act)
{
    m_runner.QueueDialog([act](QDialog &shown) {
        act(shown);
        return int(QDialog::Rejected);
    });
    return DialogRunner::Run(dialog);
}

void TestPlot3DDialogChoosers::addFileSet()
{
    CPlot3DDialog dialog;
    m_prompt.QueueFiles({Path("grids/grid.x")});
    CPickingListDialog *list = nullptr;
    QVector<int> initiallySelected;
    Run(dialog, [&](QDialog &shown) {
        m_runner.QueueDialog([&](QDialog &pick) {
            list = dynamic_cast<CPickingListDialog *>(&pick);
            if (!list)
                return int(QDialog::Rejected);
            // Read before the selection is overwritten, to show that the pick opens with all three
            // blocks selected.
            initiallySelected = list->selected;
            // Given out of order on purpose of the check below: the record must hold 2, 0 as
            // picked and not a sorted 0, 2.
            list->selected = {2, 0};
            // Kept for the checks below, after the dialog is gone.
            list->setObjectName(QStringLiteral("%1|%2|%3|%4")
                                    .arg(pick.windowTitle(), list->header, list->rows.join(';'))
                                    .arg(list->selectionMode));
            return int(QDialog::Accepted);
        });
        // A failing check returns from this lambda alone. OK is then not pressed, and the test
        // goes on to the comparisons after Run.
        QVERIFY(Click(shown, 0, -1, 0));
        PressOK(shown);
    });
    QCOMPARE(m_prompt.FileQuestions(), (QStringList{"Select Grid File"}));
    QCOMPARE(m_prompt.Transcript().first().text, QStringLiteral("Grid Files (*.x *.xyz *.xyzb);; All Files (*)"));
    QCOMPARE(m_runner.Transcript(), (QStringList{"dialog: Simulation Files", "dialog: Import Grids"}));
    QCOMPARE(initiallySelected, (QVector<int>{0, 1, 2}));
    QCOMPARE(dialog.GetGridRecords().size(), 1);
    QCOMPARE(dialog.GetGridRecord().GetInt64List(QStringLiteral("FileIndexList"), {}), (QVector<qint64>{2, 0}));
    // A set without a Q file still has a Q record, with an empty file name.
    QCOMPARE(dialog.GetQRecords().size(), 1);
    QVERIFY(dialog.GetQRecord().GetString(QStringLiteral("FileName"), QString()).isEmpty());
    // A code is the row's kind and its index: 0 for grids, 1 for Q files, 2 for function files,
    // with -1 marking a heading. Set ids start at 1. The rows after the first four are left out
    // here.
    QCOMPARE(Codes(dialog).mid(0, 4), (QStringList{"0,-1", "0,1", "1,1", "2,-1"}));
    // Two blocks were picked of the three in the file, hence 2 / 3.
    QCOMPARE(RowText(dialog, 0, 1), Path("grids/grid.x") + QStringLiteral("\t(2 / 3 grids)"));
    // Accepted: the picked blocks are inside the file.
    QVERIFY(m_prompt.Messages().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The chosen file's folder is kept and saved at once.
    QCOMPARE(CPreferences::Instance()->GetString(kRecentKey, QString()), QDir(Path("grids")).absolutePath());
    QCOMPARE(SavedRecentDirectory(), QDir(Path("grids")).absolutePath());
}

void TestPlot3DDialogChoosers::startDirectory_data()
{
    // The column "recent" names a folder below m_dir. In "expected", "@" stands for m_dir and
    // "<cwd>" for the current directory, so "@grids" becomes the full path of the grids folder.
    QTest::addColumn<QString>("recent");
    QTest::addColumn<bool>("firstQuestion");
    QTest::addColumn<QString>("expected");

    QTest::newRow("recent directory") << "grids" << true << "@grids";
    // The folder "gone" is not created. The first question then falls back to the current
    // directory, and a later one passes an empty start directory.
    QTest::newRow("vanished recent directory, first question") << "gone" << true << "<cwd>";
    QTest::newRow("vanished recent directory, later question") << "gone" << false << "";
    QTest::newRow("no recent directory") << "" << false << "";
}

void TestPlot3DDialogChoosers::startDirectory()
{
    QFETCH(QString, recent);
    QFETCH(bool, firstQuestion);
    QFETCH(QString, expected);
    if (firstQuestion)
        FileQuestion::ResetFirstQuestion();
    CPreferences::Instance()->SetString(kRecentKey, recent.isEmpty() ? QString() : Path(recent), QString());
    CPlot3DDialog dialog;
    // No file is queued, so the question counts as cancelled. The click is needed merely to have
    // the start directory recorded.
    Run(dialog, [&](QDialog &shown) { QVERIFY(Click(shown, 0, -1, 0)); });
    expected.replace(QStringLiteral("<cwd>"), QDir::currentPath()).replace('@', m_dir.path() + QLatin1Char('/'));
    // Comparing the whole list also proves that exactly one question was asked.
    QCOMPARE(m_prompt.directories, QStringList{expected});
    // Nothing was chosen: the recent directory stays.
    QCOMPARE(CPreferences::Instance()->GetString(kRecentKey, QString()), recent.isEmpty() ? QString() : Path(recent));
}

void TestPlot3DDialogChoosers::refusedInRole_data()
{
    // The kind is the first number of a row's code, and the button is its position in the row. For
    // grids and function files, button 0 on the heading adds and button 1 on a file's row
    // replaces.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("question");

    QTest::newRow("add a set: not a grid") << 0 << 0 << "notes.txt" << "Select Grid File";
    // From here on the files are readable but of another type, so the refusal rests on the role
    // and not on damaged content.
    QTest::newRow("replace a grid: a Q file") << 0 << 1 << "grids/flow.q" << "Select Grid File";
    QTest::newRow("Q file: a grid file") << 1 << 1 << "grids/grid.x" << "Select Q File";
    QTest::newRow("function file: a Q file") << 2 << 0 << "grids/flow.q" << "Select file";
    QTest::newRow("replace a function file: a grid file") << 2 << 1 << "grids/grid.x" << "Select file";
}

void TestPlot3DDialogChoosers::refusedInRole()
{
    QFETCH(int, kind);
    QFETCH(int, button);
    QFETCH(QString, file);
    QFETCH(QString, question);
    CPlot3DDialog dialog;
    // One file of each kind is loaded first, so there is a row to replace and a record that a
    // wrong file could disturb.
    dialog.SetSingleFiles(Path("grids/grid.x"), {0}, Path("grids/flow.q"), {Path("functions/one.f")}, {{"a", "b"}},
                          false);
    m_prompt.QueueFiles({Path(file)});
    QString before, after;
    Run(dialog, [&](QDialog &shown) {
        // Taken while the dialog is shown, so both snapshots see the rows in the same state apart
        // from what the click does.
        before = Snapshot(shown, dialog);
        // Set rows by set id 1, function rows: the heading adds, a file's
        // row replaces.
        const int index = kind == 2 ? (button == 0 ? -1 : 0) : (kind == 0 && button == 0 ? -1 : 1);
        QVERIFY(Click(shown, kind, index, button));
        after = Snapshot(shown, dialog);
    });
    QCOMPARE(m_prompt.FileQuestions(), QStringList{question});
    QCOMPARE(m_prompt.Messages(), (QStringList{"Invalid file: The selected file could not be identified"}));
    QCOMPARE(m_prompt.Transcript().last().icon, PromptIcon_Critical);
    QCOMPARE(after, before);
    // The question was answered: its folder is kept all the same.
    QCOMPARE(CPreferences::Instance()->GetString(kRecentKey, QString()), QFileInfo(Path(file)).absolutePath());
}

void TestPlot3DDialogChoosers::cancelledChangesNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("button");
    QTest::newRow("add a set") << 0 << -1 << 0;
    QTest::newRow("replace a grid") << 0 << 1 << 1;
    QTest::newRow("choose a Q file") << 1 << 1 << 1;
    QTest::newRow("add a function file") << 2 << -1 << 0;
    QTest::newRow("replace a function file") << 2 << 0 << 1;
    QTest::newRow("display file") << 4 << -1 << 0;
    QTest::newRow("FieldView restart") << 3 << -1 << 0;
    // The dialog holds one set and one function file, so neither set id 7 nor function position 5
    // belongs to a row. The slot has to ignore such codes.
    QTest::newRow("a set id that names no set") << 0 << 7 << 0;
    QTest::newRow("a function position past the end") << 2 << 5 << 0;
}

void TestPlot3DDialogChoosers::cancelledChangesNothing()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(int, button);
    // A known value is stored beforehand, so that a cancelled question overwriting or clearing it
    // would be noticed.
    CPreferences::Instance()->SetString(kRecentKey, Path("grids"), QString());
    CPlot3DDialog dialog;
    dialog.SetSingleFiles(Path("grids/grid.x"), {0}, Path("grids/flow.q"), {Path("functions/one.f")}, {{"a", "b"}},
                          false);
    QString before, after;
    Run(dialog, [&](QDialog &shown) {
        before = Snapshot(shown, dialog);
        // Codes no row carries come straight to the slot.
        if (!Click(shown, kind, index, button))
            dialog.SlotPushButtonClicked(QPoint(kind, index), button);
        after = Snapshot(shown, dialog);
    });
    QCOMPARE(after, before);
    QVERIFY(m_prompt.Messages().isEmpty());
    // The dialog itself is the sole entry: a cancelled question must not lead on to the block pick
    // or the variable names.
    QCOMPARE(m_runner.Transcript(), QStringList{"dialog: Simulation Files"});
    QCOMPARE(CPreferences::Instance()->GetString(kRecentKey, QString()), Path("grids"));
    // These two choices are not among the records that Snapshot saves, so they are checked
    // separately.
    QVERIFY(dialog.GetDisplayFilePath().isEmpty());
    QVERIFY(!dialog.IsFieldViewChosen());
}

void TestPlot3DDialogChoosers::blockPickRefused_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QStringList>("messages");

    // A row is selected although the pick is cancelled, which shows that the selection is ignored
    // without an OK.
    QTest::newRow("pick cancelled") << "grids/grid.x" << false << QVector<int>{0} << QStringList();
    // Accepting an empty selection behaves like a cancel: nothing changes and no message appears.
    QTest::newRow("nothing picked") << "grids/grid.x" << true << QVector<int>{} << QStringList();
    QTest::newRow("mixed dimensionality")
        << "grids/mixed.x" << true << QVector<int>{0, 1}
        << QStringList{"Dimensionality Mismatch: The dimensionality of the grids in the selected file is "
                       "inconsistent."};
}

void TestPlot3DDialogChoosers::blockPickRefused()
{
    QFETCH(QString, grid);
    QFETCH(bool, accept);
    QFETCH(QVector<int>, rows);
    QFETCH(QStringList, messages);
    CPlot3DDialog dialog;
    dialog.SetSingleFiles(Path("grids/grid.x"), {1}, QString(), {}, {}, false);
    // The same file is queued twice, once for adding a set and once for replacing the grid of set
    // 1.
    m_prompt.QueueFiles({Path(grid)});
    m_prompt.QueueFiles({Path(grid)});
    QString before, afterAdd, afterReplace;
    Run(dialog, [&](QDialog &shown) {
        before = Snapshot(shown, dialog);
        for (int button : {0, 1}) {
            // A script serves one dialog, so a new one is queued on each pass. It runs during the
            // click below, while the captured locals are still alive.
            m_runner.QueueDialog([&](QDialog &pick) {
                auto *list = dynamic_cast<CPickingListDialog *>(&pick);
                if (list)
                    list->selected = rows;
                return int(accept ? QDialog::Accepted : QDialog::Rejected);
            });
            QVERIFY(Click(shown, 0, button == 0 ? -1 : 1, button));
            (button == 0 ? afterAdd : afterReplace) = Snapshot(shown, dialog);
        }
    });
    QCOMPARE(afterAdd, before);
    QCOMPARE(afterReplace, before);
    QStringList expected;
    // Adding and replacing must each report the problem, so the expected messages are doubled; for
    // the rows without a message the list stays empty.
    for (int n = 0; n < 2; ++n)
        expected += messages;
    QCOMPARE(m_prompt.Messages(), expected);
}

void TestPlot3DDialogChoosers::chooseAndRemoveQFile()
{
    CPlot3DDialog dialog;
    dialog.SetSingleFiles(Path("grids/grid.x"), {0}, QString(), {}, {}, false);
    m_prompt.QueueFiles({Path("grids/flow.q")});
    QString chosen, removed;
    Run(dialog, [&](QDialog &shown) {
        QVERIFY(Click(shown, 1, 1, 1));
        chosen = RowText(shown, 1, 1);
        // Checked inside the script because the next click removes the file again.
        QCOMPARE(dialog.GetQRecord().GetString(QStringLiteral("FileName"), QString()), Path("grids/flow.q"));
        QVERIFY(Click(shown, 1, 1, 0));
        removed = RowText(shown, 1, 1);
    });
    QCOMPARE(m_prompt.FileQuestions(), QStringList{"Select Q File"});
    QCOMPARE(m_prompt.Transcript().first().text, QStringLiteral("Q Files (*.q);; All Files(*)"));
    QCOMPARE(chosen, Path("grids/flow.q") + QStringLiteral("\t(3 grids)"));
    QCOMPARE(removed, QString());
    // Removing the file empties the record but keeps it, so the set still has its Q row and
    // record.
    QCOMPARE(dialog.GetQRecords().size(), 1);
    QVERIFY(dialog.GetQRecord().GetString(QStringLiteral("FileName"), QString()).isEmpty());
}

// Names come from the ".nam" file beside the function file and are offered
// in the renaming dialog; every set shows the new function row.
void TestPlot3DDialogChoosers::addFunctionFile()
{
    CPlot3DDialog dialog;
    // The same grid given twice makes two sets, which is enough to see the function row repeated
    // in both.
    dialog.PrepareDataFiles({Path("grids/grid.x"), Path("grids/grid.x")}, {0}, {}, {}, {}, false);
    m_prompt.QueueFiles({Path("functions/two.f")});
    QString title, headline;
    QStringList offered;
    QStringList codes;
    Run(dialog, [&](QDialog &shown) {
        m_runner.QueueDialog([&](QDialog &naming) {
            title = naming.windowTitle();
            headline = naming.findChild<QLabel *>(QStringLiteral("m_pHeadlineT"))->text();
            auto *table = naming.findChild<QTableWidget *>(QStringLiteral("m_pTable"));
            for (int row = 0; table && row < table->rowCount(); ++row)
                offered.append(table->item(row, 0)->text());
            // Renames just the generated third name, so the record must mix two names from the
            // file with one typed in.
            if (table)
                table->item(2, 0)->setText(QStringLiteral("density"));
            // Presses the dialog's own OK button, so that its own handling takes over the edited
            // names. Returning Rejected alone would amount to a cancel.
            naming.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->click();
            return int(QDialog::Rejected);
        });
        // The function heading appears once per set with the same code. The last argument, 1,
        // picks the second of them.
        QVERIFY(Click(shown, 2, -1, 0, 1));
        codes = Codes(shown);
    });
    QCOMPARE(m_prompt.FileQuestions(), QStringList{"Select file"});
    QCOMPARE(m_prompt.Transcript().first().text, QStringLiteral("Function Files (*.f);; All Files(*)"));
    QCOMPARE(title, QStringLiteral("Function two Variables"));
    QCOMPARE(headline, QStringLiteral("Set variable names"));
    QCOMPARE(offered, (QStringList{"pressure", "temperature", "two-F3"}));
    QCOMPARE(dialog.GetFunctionRecords().size(), 1);
    QCOMPARE(dialog.GetFunctionRecords().first().GetStringList(QStringLiteral("VariableNameList"), {}),
             (QStringList{"pressure", "temperature", "density"}));
    // One grid heading, then four rows for each of the two sets, then the first two rows that
    // follow: 1 + 8 + 2 = 11. The single function record appears as "2,0" under both sets.
    QCOMPARE(codes.mid(0, 11), (QStringList{"0,-1", "0,1", "1,1", "2,-1", "2,0", "0,2", "1,2", "2,-1", "2,0",
                                            "3,-1", "3,0"}));
    QCOMPARE(RowText(dialog, 2, 0, 1), Path("functions/two.f") + QStringLiteral("\t(3 grids)"));
}

void TestPlot3DDialogChoosers::functionExists()
{
    CPlot3DDialog dialog;
    dialog.SetSingleFiles(Path("grids/grid.x"), {0}, QString(), {Path("functions/one.f")}, {{"a", "b"}}, false);
    // This file is already loaded, and the duplicate has to be found before the naming dialog
    // opens.
    m_prompt.QueueFiles({Path("functions/one.f")});
    Run(dialog, [&](QDialog &shown) { QVERIFY(Click(shown, 2, -1, 0)); });
    QCOMPARE(m_prompt.Messages(),
             (QStringList{"Function Exists: The selected function file was already selected"}));
    QCOMPARE(dialog.GetFunctionRecords().size(), 1);
    // The names were not asked.
    QCOMPARE(m_runner.Transcript(), QStringList{"dialog: Simulation Files"});
}

void TestPlot3DDialogChoosers::replaceFunctionFile()
{
    CPlot3DDialog dialog;
    dialog.SetSingleFiles(Path("grids/grid.x"), {0}, QString(),
                          {Path("functions/one.f"), Path("functions/two.f")}, {{"a", "b"}, {"c", "d", "e"}}, false);
    // The answers are used in the order of the two clicks below: two.f for position 0, then one.f
    // for position 1.
    m_prompt.QueueFiles({Path("functions/two.f")});
    m_prompt.QueueFiles({Path("functions/one.f")});
    Run(dialog, [&](QDialog &shown) {
        const auto acceptNames = [](QDialog &naming) {
            naming.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->click();
            return int(QDialog::Rejected);
        };
        // The first file replaced by the second: no duplicate check.
        m_runner.QueueDialog(acceptNames);
        QVERIFY(Click(shown, 2, 0, 1));
        // And the second, asked again, by the first with a cancelled naming.
        m_runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
        QVERIFY(Click(shown, 2, 1, 1));
    });
    QCOMPARE(dialog.GetFunctionRecords().size(), 2);
    QCOMPARE(dialog.GetFunctionRecords().at(0).GetString(QStringLiteral("FileName"), QString()),
             Path("functions/two.f"));
    // The names are read anew for the new file, with "two-F3" filling the gap, and the old "a" and
    // "b" are gone.
    QCOMPARE(dialog.GetFunctionRecords().at(0).GetStringList(QStringLiteral("VariableNameList"), {}),
             (QStringList{"pressure", "temperature", "two-F3"}));
    // Cancelling the naming abandons the whole replacement, so position 1 keeps its earlier names.
    QCOMPARE(dialog.GetFunctionRecords().at(1).GetStringList(QStringLiteral("VariableNameList"), {}),
             (QStringList{"c", "d", "e"}));
    QCOMPARE(RowText(dialog, 2, 0), Path("functions/two.f") + QStringLiteral("\t(3 grids)"));
}

void TestPlot3DDialogChoosers::deleteFileSet()
{
    QDir().mkpath(Path("series"));
    // Two numbered files side by side form a series, so the set that uses s1.x gives the dialog
    // something transient to offer.
    for (int code : {1, 2})
        QVERIFY(WriteGrid(Path(QStringLiteral("series/s%1.x").arg(code)), kChooserDims));
    CPlot3DDialog dialog;
    dialog.PrepareDataFiles({Path("grids/grid.x"), Path("series/s1.x")}, {0}, {Path("grids/flow.q")}, {}, {},
                            false);
    // Both flags start with the value the checks reject, so the test fails if the script does not
    // run.
    bool visibleBefore = false, visibleAfter = true;
    QStringList codes;
    Run(dialog, [&](QDialog &shown) {
        visibleBefore = TransientBox(shown)->isVisible();
        // On a set's own grid row, button 0 deletes that set; here it is the one with the series.
        QVERIFY(Click(shown, 0, 2, 0));
        visibleAfter = TransientBox(shown)->isVisible();
        codes = Codes(shown);
    });
    QVERIFY(visibleBefore);
    QVERIFY(!visibleAfter);
    // The complete list this time: no row of set 2 is left, and set 1 keeps its id.
    QCOMPARE(codes, (QStringList{"0,-1", "0,1", "1,1", "2,-1", "3,-1", "3,0", "4,-1", "4,0"}));
    QCOMPARE(dialog.GetGridRecords().size(), 1);
    QCOMPARE(dialog.GetQRecords().size(), 1);
    QCOMPARE(dialog.GetQRecord().GetString(QStringLiteral("FileName"), QString()), Path("grids/flow.q"));
}

// The class is declared in a source file, so its generated moc code has to be included below it.
QTEST_MAIN(TestPlot3DDialogChoosers)
#include "tst_plot3ddialogchoosers.moc"
