// The rows of the PLOT3D file dialog that bring in earlier work: a display
// file whose settings name the data files (found again beside it when their
// folder is gone), refused when it is not a JSON object of a sane size or
// names no accessible grid; a FieldView restart that fills an empty dialog
// with its file sets; and "No Data Read", which keeps the sets and lets OK
// accept at once.

#include "plot3ddialogfixture.h"

#include "core/filequestion.h"
#include "core/services/preferences.h"
#include "modules/plot3d/plot3ddisplayfilekeys.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDataStream>
#include <QDir>
#include <QPushButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Plot3DDialogTest;

namespace
{
// Three blocks shared by grid.x, flow.q and one.f, so the solution files match the grid. Valid
// block indices are therefore 0 to 2: a record with every block reads "0,1,2", and 3 is the first
// index out of range in displayFileIndexList_data.
const QVector<IVector3D> kPreviousDims{IVector3D(3, 4, 5), IVector3D(4, 3, 2), IVector3D(2, 2, 2)};

// Joins the block indices with commas in the order the record holds them, so an unsorted choice
// such as 2,0 stays visible. A missing list and an empty one both give an empty string, which Sets
// shows as "[]".
QString Blocks(const CDataPack &record)
{
    QStringList blocks;
    for (qint64 b : record.GetInt64List(QStringLiteral("FileIndexList"), QVector<qint64>()))
        blocks.append(QString::number(b));
    return blocks.join(',');
}

// "name [blocks]" per record; "-" for a record without a file, a trailing
// "!" for an invalid one.
QStringList Sets(const QList<CDataPack> &records)
{
    // The result has one entry per record, in record order, so grid and Q lists can be compared
    // position by position. The folder is dropped here; tests that care where a file was found
    // compare FileName itself.
    QStringList sets;
    for (const CDataPack &record : records) {
        const QString file = record.GetString(QStringLiteral("FileName"), QString());
        if (file.isEmpty()) {
            sets.append(QStringLiteral("-"));
            continue;
        }
        QString text = QStringLiteral("%1 [%2]").arg(QFileInfo(file).fileName(), Blocks(record));
        // A record that carries no IsValid flag counts as valid, so the "!" appears just for
        // records explicitly marked false.
        if (!record.GetBool(QStringLiteral("IsValid"), true))
            text += QLatin1Char('!');
        sets.append(text);
    }
    return sets;
}

// Wraps the settings in the outer object of a display file, under userCustomSettings. Any "@" in a
// path survives as a plain character, which lets the tests put the temporary folder in after
// serialising.
QByteArray Json(const QJsonObject &settings)
{
    QJsonObject document;
    document.insert(QStringLiteral("version"), 1.0);
    document.insert(QStringLiteral("userCustomSettings"), settings);
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}
} // namespace

// Each test queues answers in m_prompt and m_runner, runs a real dialog through ApplyAndOK, then
// checks the records, the row text and the recorded messages. The data files are written once and
// shared, so tests must not change them; display and restart files are written by the test that
// needs them.
class TestPlot3DDialogPrevious : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void displayFileFillsSets_data();
    void displayFileFillsSets();
    void displayFileFindsMovedData();
    void displayFileIndexList_data();
    void displayFileIndexList();
    void displayFileRefused_data();
    void displayFileRefused();
    void displayFileTooLarge();
    void displayFileNoDataRead();
    void fieldViewNotARestart();
    void fieldViewFillsEmptyDialog_data();
    void fieldViewFillsEmptyDialog();
    void fieldViewKeepsSets();
    void fieldViewNoDataRead();

private:
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    QString WriteDisplay(const QString &name, const QByteArray &bytes);
    QString WriteRestart(const QString &name, const QStringList &grids, const QStringList &qs);
    // Chooses the file in the row of kind 3 or 4 and presses OK; whether the
    // dialog was accepted.
    // An inner step answers a dialog the row opens.
    bool ApplyAndOK(CPlot3DDialog &dialog, int kind, const QString &path, bool noDataRead = false,
                    const CScriptedDialogRunner::DialogStep &inner = {});

    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
    CRecordingPrompt m_prompt;
    CScriptedDialogRunner m_runner;
    // Declared after m_runner, so that it is destroyed first and does not outlive the runner it
    // was given a pointer to.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestPlot3DDialogPrevious::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_dir.isValid());
    QVERIFY(m_settings.isValid());
    // The tests make the dialog store a recent directory, so user settings are pointed at a
    // temporary folder. QSettings::setPath does not affect QSettings objects that already exist,
    // so this has to come before the settings are first used.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    QDir().mkpath(Path("data"));
    QVERIFY(WriteGrid(Path("data/grid.x"), kPreviousDims));
    // A grid with a single block. Alone in a dialog it reads "second.x [0]"; as the second grid of
    // a display file it reads "second.x []", because its blocks are still to be chosen.
    QVERIFY(WriteGrid(Path("data/second.x"), {IVector3D(2, 3, 4)}, 7));
    QVERIFY(WriteSolution(Path("data/flow.q"), kQCode, kPreviousDims));
    // The last argument gives the file two functions per node, which displayFileFindsMovedData
    // expects back under the names one-F1 and one-F2.
    QVERIFY(WriteSolution(Path("data/one.f"), kFunctionCode, kPreviousDims, 2));
    FileQuestion::ClearFirstQuestion();
}

void TestPlot3DDialogPrevious::cleanupTestCase()
{
    // Puts an empty factory in place of the lambda that init registered, so the picking dialog is
    // not left behind after the tests.
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
}

void TestPlot3DDialogPrevious::init()
{
    // A fresh prompt and runner for each test: leftover queued answers or transcript entries would
    // shift the positions that later checks such as Transcript().at(1) depend on.
    m_prompt = CRecordingPrompt();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
    // List dialogs opened by the code under test are replaced by one that picks by itself, so no
    // test waits for a user.
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [](QWidget *) { return std::unique_ptr<QDialog>(new CPickingListDialog); });
}

void TestPlot3DDialogPrevious::cleanup()
{
    m_runnerScope.reset();
    Prompt::Install(nullptr);
    // Objects released with deleteLater are destroyed only when their deferred delete event is
    // handled. Sending those events here removes them before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TestPlot3DDialogPrevious::WriteDisplay(const QString &name, const QByteArray &bytes)
{
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QVERIFY cannot be used here because it expands to a plain return, which does not compile in
    // a function returning a QString. A failed write therefore ends the run.
    if (!WriteBytes(path, bytes))
        qFatal("cannot write the display file");
    return path;
}

QString TestPlot3DDialogPrevious::WriteRestart(const QString &name, const QStringList &grids, const QStringList &qs)
{
    // The version line comes first; fieldViewNotARestart writes a file without it and expects a
    // refusal. Grid names follow data_type 1 and Q names data_type 2. An empty name still writes a
    // "filename: " line, so it keeps its position: flow.q, empty, flow.q gives Q files for sets 0
    // and 2.
    QByteArray text("data_file_restart_version: 1\n");
    text += "data_type: 1\n";
    for (const QString &grid : grids)
        text += "filename: " + grid.toUtf8() + "\n";
    text += "data_type: 2\n";
    for (const QString &q : qs)
        text += "filename: " + q.toUtf8() + "\n";
    return WriteDisplay(name, text);
}

bool TestPlot3DDialogPrevious::ApplyAndOK(CPlot3DDialog &dialog, int kind, const QString &path, bool noDataRead,
                                          const CScriptedDialogRunner::DialogStep &inner)
{
    // The file answer and the dialog step are both queued before the dialog runs, since Run does
    // not return until the dialog is done. The step captures by reference, which works because it
    // is used up before this function ends.
    m_prompt.QueueFiles({path});
    m_runner.QueueDialog([&](QDialog &shown) {
        // The inner step is queued while the main dialog is already showing, so it goes to the
        // next dialog opened, the one the row brings up during the click.
        if (inner)
            m_runner.QueueDialog(inner);
        // Set before the click, because the row's handling of the chosen file depends on it: with
        // the box ticked no file sets are made.
        NoDataRead(shown)->setChecked(noDataRead);
        Click(shown, kind, -1, 0);
        PressOK(shown);
        // The result for a dialog that OK did not accept. When PressOK succeeds the dialog is
        // already accepted, and that outcome is the one the tests see from Run.
        return int(QDialog::Rejected);
    });
    return DialogRunner::Run(dialog) == QDialog::Accepted;
}

void TestPlot3DDialogPrevious::displayFileFillsSets_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QStringList>("grids");
    QTest::addColumn<QStringList>("qs");

    const QJsonArray bothGrids{"@data/grid.x", "@data/second.x"};
    // In these rows "@" stands for the temporary folder and is replaced in the test body. Without
    // an index list the first grid gets every block, 0,1,2; a Q record has no block list and so
    // reads "[]".
    QTest::newRow("single grid and Q")
        << QJsonObject{{"dataFiles.gridFile", "@data/grid.x"}, {"dataFiles.qFile", "@data/flow.q"}}
        << QStringList{"grid.x [0,1,2]"} << QStringList{"flow.q []"};
    // The first grid gets all its blocks while the second gets none. The Q list still has one
    // entry per grid, so two grids without Q files give two "-".
    QTest::newRow("the list beats the single path")
        << QJsonObject{{"dataFiles.gridFiles", bothGrids}, {"dataFiles.gridFile", "@data/second.x"}}
        << QStringList{"grid.x [0,1,2]", "second.x []"} << QStringList{"-", "-"};
    QTest::newRow("an empty list gives way to the single path")
        << QJsonObject{{"dataFiles.gridFiles", QJsonArray()}, {"dataFiles.gridFile", "@data/second.x"},
                       {"dataFiles.qFiles", QJsonArray()}, {"dataFiles.qFile", "@data/flow.q"}}
        << QStringList{"second.x [0]"} << QStringList{"flow.q []"};
    // The blank entry holds the first position, so flow.q belongs to second.x and not to grid.x.
    QTest::newRow("Q files by position")
        << QJsonObject{{"dataFiles.gridFiles", bothGrids}, {"dataFiles.qFiles", QJsonArray{"", "@data/flow.q"}}}
        << QStringList{"grid.x [0,1,2]", "second.x []"} << QStringList{"-", "flow.q []"};
    // A missing Q file does not make the display file unusable, whereas a missing first grid does,
    // as displayFileRefused_data shows.
    QTest::newRow("a missing Q file stays as an invalid record")
        << QJsonObject{{"dataFiles.gridFile", "@data/grid.x"}, {"dataFiles.qFile", "@gone/flow.q"}}
        << QStringList{"grid.x [0,1,2]"} << QStringList{"flow.q []!"};
}

void TestPlot3DDialogPrevious::displayFileFillsSets()
{
    QFETCH(QJsonObject, settings);
    QFETCH(QStringList, grids);
    QFETCH(QStringList, qs);
    QByteArray bytes = Json(settings);
    bytes.replace('@', (m_dir.path() + QLatin1Char('/')).toUtf8());
    const QString display = WriteDisplay(QStringLiteral("views/case.disp"), bytes);
    CPlot3DDialog dialog;
    // The display file replaces what the dialog held.
    dialog.SetSingleFiles(Path("data/second.x"), {0}, QString(), {}, {}, false);
    // The result is ignored on purpose: rows with two grids leave second.x without chosen blocks,
    // and OK refuses such a dialog. The records are what this test is about.
    ApplyAndOK(dialog, 4, display);
    QCOMPARE(Sets(dialog.GetGridRecords()), grids);
    QCOMPARE(Sets(dialog.GetQRecords()), qs);
    QCOMPARE(dialog.GetDisplayFilePath(), display);
    QCOMPARE(RowText(dialog, 4, 0), QStringLiteral("case.disp"));
    QCOMPARE(m_prompt.FileQuestions(), QStringList{"Select Display File"});
    // The first transcript entry is the file question itself; its text is the filter list offered
    // to the user.
    QCOMPARE(m_prompt.Transcript().first().text, QStringLiteral("Display Files (*.disp);;All Files (*)"));
    QCOMPARE(CPreferences::Instance()->GetString(QStringLiteral("IO.RecentDirectory"), QString()),
             QFileInfo(display).absolutePath());
    QVERIFY(!dialog.IsReadTransient());
}

// Data files whose folder is gone are found beside the display file; the
// function files come along with their default names.
void TestPlot3DDialogPrevious::displayFileFindsMovedData()
{
    QDir().mkpath(Path("moved"));
    QVERIFY(QFile::copy(Path("data/grid.x"), Path("moved/grid.x")));
    QVERIFY(QFile::copy(Path("data/flow.q"), Path("moved/flow.q")));
    QVERIFY(QFile::copy(Path("data/one.f"), Path("moved/one.f")));
    // The folder /vanished/case is not expected to exist, so each name can be found only by
    // looking for the same file name beside moved/case.disp. The index list picks block 1 alone,
    // showing that it is applied to the relocated grid as well.
    const QJsonObject settings{{"dataFiles.gridFile", "/vanished/case/grid.x"},
                               {"dataFiles.qFile", "/vanished/case/flow.q"},
                               {"dataFiles.functionFiles", QJsonArray{"/vanished/case/one.f"}},
                               {"dataFiles.gridFileIndexList", QJsonArray{1}}};
    const QString display = WriteDisplay(QStringLiteral("moved/case.disp"), Json(settings));
    CPlot3DDialog dialog;
    QString naming;
    // Loading the function file opens a dialog for its variable names. The inner step records the
    // title and presses OK without editing, so the defaults, built from the base name "one", are
    // taken.
    QVERIFY(ApplyAndOK(dialog, 4, display, false, [&naming](QDialog &names) {
        naming = names.windowTitle();
        names.findChild<QPushButton *>(QStringLiteral("m_pOKB"))->click();
        return int(QDialog::Rejected);
    }));
    QCOMPARE(naming, QStringLiteral("Function one Variables"));
    QCOMPARE(dialog.GetGridRecord().GetString(QStringLiteral("FileName"), QString()), Path("moved/grid.x"));
    QCOMPARE(Blocks(dialog.GetGridRecord()), QStringLiteral("1"));
    QCOMPARE(dialog.GetQRecord().GetString(QStringLiteral("FileName"), QString()), Path("moved/flow.q"));
    QCOMPARE(dialog.GetFunctionRecords().size(), 1);
    QCOMPARE(dialog.GetFunctionRecords().first().GetString(QStringLiteral("FileName"), QString()),
             Path("moved/one.f"));
    QCOMPARE(dialog.GetFunctionRecords().first().GetStringList(QStringLiteral("VariableNameList"), QStringList()),
             (QStringList{"one-F1", "one-F2"}));
}

void TestPlot3DDialogPrevious::displayFileIndexList_data()
{
    QTest::addColumn<QJsonValue>("indices");
    QTest::addColumn<bool>("secondGrid");
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<QString>("message");

    // A null QJsonValue is the signal to the test body to leave the key out altogether, which is a
    // different case from the empty array in the next row.
    QTest::newRow("no list: every block of the first grid") << QJsonValue() << false << "0,1,2" << "";
    QTest::newRow("an empty list: every block") << QJsonValue(QJsonArray()) << false << "0,1,2" << "";
    // 2.7 is cut to 2, not rounded to 3, and the order of the list is kept, giving "2,0".
    QTest::newRow("numbers truncated") << QJsonValue(QJsonArray{2.7, 0}) << false << "2,0" << "";
    // grid.x has blocks 0 to 2, so 3 is out of range. Loading still stores the list as written;
    // the range is checked when OK is pressed.
    QTest::newRow("an index beyond the blocks") << QJsonValue(QJsonArray{0, 3}) << false << "0,3"
                                                << "Grid File: Block index exceeds grid size in @data/grid.x";
    // A non-number reads as -1: refused like an index beyond the blocks.
    QTest::newRow("a non-number") << QJsonValue(QJsonArray{"first"}) << false << "-1"
                                  << "Grid File: Block index exceeds grid size in @data/grid.x";
    QTest::newRow("a negative number") << QJsonValue(QJsonArray{-2}) << false << "-2"
                                       << "Grid File: Block index exceeds grid size in @data/grid.x";
    // Index 1 goes to grid.x and is valid there. second.x receives no list, so OK stops and asks
    // for its blocks.
    QTest::newRow("the list is the first grid's only") << QJsonValue(QJsonArray{1}) << true << "1"
                                                       << "Grid File: Please select the blocks for @data/second.x";
}

void TestPlot3DDialogPrevious::displayFileIndexList()
{
    QFETCH(QJsonValue, indices);
    QFETCH(bool, secondGrid);
    QFETCH(QString, blocks);
    QFETCH(QString, message);
    QJsonObject settings;
    if (secondGrid)
        settings.insert(QStringLiteral("dataFiles.gridFiles"),
                        QJsonArray{Path("data/grid.x"), Path("data/second.x")});
    else
        settings.insert(QStringLiteral("dataFiles.gridFile"), Path("data/grid.x"));
    if (!indices.isNull())
        settings.insert(QLatin1String(kDisplayGridIndexListKey), indices);
    const QString display = WriteDisplay(QStringLiteral("index.disp"), Json(settings));
    CPlot3DDialog dialog;
    const bool accepted = ApplyAndOK(dialog, 4, display);
    QCOMPARE(Blocks(dialog.GetGridRecord()), blocks);
    // The replacement changes message in place, but a message that was not empty stays so, and the
    // later check against accepted still holds.
    const QStringList expected =
        message.isEmpty() ? QStringList() : QStringList{message.replace('@', m_dir.path() + QLatin1Char('/'))};
    QCOMPARE(m_prompt.Messages(), expected);
    QCOMPARE(accepted, message.isEmpty());
}

void TestPlot3DDialogPrevious::displayFileRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // Built as a stream of a double and two length-prefixed byte arrays. The first byte is the
    // high byte of the double, 0x3F, so the content does not begin with the "{" of a JSON object.
    QByteArray legacy;
    {
        QDataStream out(&legacy, QIODevice::WriteOnly);
        out << 1.7 << QByteArray("display") << QByteArray("view");
    }
    QTest::newRow("binary display file") << legacy << "Display File: Only JSON .disp files are supported here.";
    QTest::newRow("JSON that is not an object") << QByteArray("  [1, 2]") << "Display File: Only JSON .disp files "
                                                                             "are supported here.";
    // Text that starts as an object but does not parse gets a different message from content that
    // is not an object at all.
    QTest::newRow("broken JSON") << QByteArray("{ \"userCustomSettings\": ") << "Display File: Invalid display file "
                                                                                 "format.";
    QTest::newRow("no grid file") << Json(QJsonObject{{"dataFiles.qFile", "@data/flow.q"}})
                                  << "Display File: Display file does not reference an accessible grid file.";
    QTest::newRow("grid file nowhere") << Json(QJsonObject{{"dataFiles.gridFile", "@nowhere/absent.x"}})
                                       << "Display File: Display file does not reference an accessible grid file.";
    // The second grid exists, yet the file is refused: the first grid has to be accessible, and a
    // later one does not take its place.
    QTest::newRow("first grid missing") << Json(QJsonObject{{"dataFiles.gridFiles",
                                                             QJsonArray{"@nowhere/absent.x", "@data/grid.x"}}})
                                        << "Display File: Display file does not reference an accessible grid file.";
    QTest::newRow("a non-string grid path") << Json(QJsonObject{{"dataFiles.gridFiles", QJsonArray{7}}})
                                            << "Display File: Display file does not reference an accessible grid "
                                               "file.";
}

void TestPlot3DDialogPrevious::displayFileRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    bytes.replace('@', (m_dir.path() + QLatin1Char('/')).toUtf8());
    const QString display = WriteDisplay(QStringLiteral("refused/bad.disp"), bytes);
    CPlot3DDialog dialog;
    // The dialog starts with a usable set and an earlier display name, so the checks below can
    // tell an untouched dialog from one that was cleared.
    dialog.SetSingleFiles(Path("data/second.x"), {0}, QString(), {}, {}, false);
    dialog.SetPreviousFiles(QStringLiteral("/earlier/shown.disp"), QString());
    const bool accepted = ApplyAndOK(dialog, 4, display);
    QCOMPARE(m_prompt.Messages(), QStringList{message});
    // Entry 0 is the file question, so the refusal is entry 1.
    QCOMPARE(m_prompt.Transcript().at(1).icon, PromptIcon_Warning);
    // Nothing but the recent directory changed; OK then goes by the sets.
    QVERIFY(accepted);
    QCOMPARE(Sets(dialog.GetGridRecords()), QStringList{"second.x [0]"});
    // SetPreviousFiles supplies just the name shown in the row. The path of a chosen display file
    // stays empty until one has been taken over, so the row can show shown.disp while this is
    // empty.
    QVERIFY(dialog.GetDisplayFilePath().isEmpty());
    QCOMPARE(RowText(dialog, 4, 0), QStringLiteral("shown.disp"));
    QCOMPARE(CPreferences::Instance()->GetString(QStringLiteral("IO.RecentDirectory"), QString()),
             QFileInfo(display).absolutePath());
}

// Larger than any display file: refused as not one, without being read.
void TestPlot3DDialogPrevious::displayFileTooLarge()
{
    const QString display = WriteDisplay(QStringLiteral("large/huge.disp"),
                                         Json(QJsonObject{{"dataFiles.gridFile", Path("data/grid.x")}}));
    {
        // Grows an otherwise valid display file to one byte past the limit, the smallest size that
        // must be refused.
        QFile file(display);
        QVERIFY(file.resize(kMaxDisplayFileBytes + 1));
    }
    CPlot3DDialog dialog;
    const bool accepted = ApplyAndOK(dialog, 4, display);
    QVERIFY(!accepted);
    // Two messages: the refusal leaves the dialog without sets, and OK then complains about the
    // missing grid.
    QCOMPARE(m_prompt.Messages(), (QStringList{"Display File: Invalid display file format.",
                                               "Grid File: Please select a valid grid file"}));
    QVERIFY(dialog.GetDisplayFilePath().isEmpty());
    QVERIFY(dialog.GetGridRecords().isEmpty());

    // A file that cannot be opened.
    m_prompt.ClearTranscript();
    ApplyAndOK(dialog, 4, Path("large/absent.disp"));
    // OK adds its own grid message afterwards, so just the first one is compared. value(0) yields
    // an empty string when there is none, which fails the comparison instead of reading out of
    // range.
    QCOMPARE(m_prompt.Messages().value(0),
             QStringLiteral("Display File: Could not open:\n%1").arg(Path("large/absent.disp")));
}

void TestPlot3DDialogPrevious::displayFileNoDataRead()
{
    // The index list is one that would make OK refuse the grid, as the non-number row of
    // displayFileIndexList_data shows. Here it has no effect, because no set is built from it.
    const QString display =
        WriteDisplay(QStringLiteral("nodata/view.disp"), Json(QJsonObject{{"dataFiles.gridFile", Path("data/grid.x")},
                                                                          {"dataFiles.gridFileIndexList",
                                                                           QJsonArray{"not a number"}}}));
    CPlot3DDialog dialog;
    // No set at all: OK would refuse it, but it is not asked.
    QVERIFY(ApplyAndOK(dialog, 4, display, true));
    QVERIFY(m_prompt.Messages().isEmpty());
    QVERIFY(dialog.GetGridRecords().isEmpty());
    QCOMPARE(dialog.GetDisplayFilePath(), display);
    QVERIFY(dialog.IsNoDataRead());

    // An accessible grid is needed all the same.
    const QString noGrid = WriteDisplay(QStringLiteral("nodata/nogrid.disp"), Json(QJsonObject()));
    CPlot3DDialog other;
    // The box is ticked, but the display file was refused and so none is held. OK falls back to
    // checking the sets, finds none and refuses.
    QVERIFY(!ApplyAndOK(other, 4, noGrid, true));
    QCOMPARE(m_prompt.Messages(), (QStringList{"Display File: Display file does not reference an accessible grid "
                                               "file.",
                                               "Grid File: Please select a valid grid file"}));
    QVERIFY(other.GetDisplayFilePath().isEmpty());
}

void TestPlot3DDialogPrevious::fieldViewNotARestart()
{
    // Has the data_type and filename lines of a restart but not the version line.
    const QString path = WriteDisplay(QStringLiteral("restart/plain.dat"), "data_type: 1\nfilename: grid.x\n");
    CPlot3DDialog dialog;
    dialog.SetPreviousFiles(QString(), QStringLiteral("/earlier/case.dat"));
    QVERIFY(!ApplyAndOK(dialog, 3, path));
    QCOMPARE(m_prompt.FileQuestions(), QStringList{"Select FieldView Restart File"});
    QCOMPARE(m_prompt.Transcript().first().text, QStringLiteral("FieldView Restart (*.dat);;All Files (*)"));
    // The grid complaint from OK follows in the transcript, because the dialog is still empty, so
    // just the first message is checked.
    QCOMPARE(m_prompt.Messages().value(0),
             QStringLiteral("FieldView Import: This file is not a valid FieldView restart .dat file:\n%1").arg(path));
    QVERIFY(!dialog.IsFieldViewChosen());
    QVERIFY(dialog.GetFieldViewRestartPath().isEmpty());
    QVERIFY(dialog.GetGridRecords().isEmpty());
    QCOMPARE(RowText(dialog, 3, 0), QStringLiteral("case.dat"));
}

void TestPlot3DDialogPrevious::fieldViewFillsEmptyDialog_data()
{
    QTest::addColumn<QStringList>("grids");
    QTest::addColumn<QStringList>("qs");
    QTest::addColumn<QStringList>("gridSets");
    QTest::addColumn<QStringList>("qSets");
    QTest::addColumn<QString>("message");

    // Restart names relative to its folder are found there.
    QTest::newRow("grid and Q") << QStringList{"@data/grid.x"} << QStringList{"@data/flow.q"}
                                << QStringList{"grid.x [0,1,2]"} << QStringList{"flow.q []"} << "";
    // Two grids and three Q files make three sets. The absent grid and the empty Q name both leave
    // "-" in their places, and OK still accepts because the first set has its grid.
    QTest::newRow("a set per position of the longer list, missing grids skipped")
        << QStringList{"@data/grid.x", "@data/absent.x"} << QStringList{"@data/flow.q", "", "@data/flow.q"}
        << QStringList{"grid.x [0,1,2]", "-", "-"} << QStringList{"flow.q []", "-", "flow.q []"} << "";
    // The grid that exists stays in the second set instead of moving up, so the first set has no
    // grid and OK refuses.
    QTest::newRow("a missing first grid stops OK")
        << QStringList{"@data/absent.x", "@data/grid.x"} << QStringList() << QStringList{"-", "grid.x [0,1,2]"}
        << QStringList{"-", "-"} << "Grid File: Please select a valid grid file";
    // The grid and Q files are swapped. Both exist but are of the wrong kind, so they are kept as
    // invalid records rather than dropped like missing files.
    QTest::newRow("a grid that is not one") << QStringList{"@data/flow.q"} << QStringList{"@data/grid.x"}
                                            << QStringList{"flow.q []!"} << QStringList{"grid.x []!"}
                                            << "Grid File: Please select a valid grid file";
}

void TestPlot3DDialogPrevious::fieldViewFillsEmptyDialog()
{
    QFETCH(QStringList, grids);
    QFETCH(QStringList, qs);
    QFETCH(QStringList, gridSets);
    QFETCH(QStringList, qSets);
    QFETCH(QString, message);
    const QString root = m_dir.path() + QLatin1Char('/');
    // Both lists are changed in place, so the comparison with gridFiles below uses the full paths
    // that were written to the restart file.
    grids.replaceInStrings(QStringLiteral("@"), root);
    qs.replaceInStrings(QStringLiteral("@"), root);
    const QString path = WriteRestart(QStringLiteral("restart/case.dat"), grids, qs);
    CPlot3DDialog dialog;
    const bool accepted = ApplyAndOK(dialog, 3, path);
    QCOMPARE(Sets(dialog.GetGridRecords()), gridSets);
    QCOMPARE(Sets(dialog.GetQRecords()), qSets);
    QCOMPARE(m_prompt.Messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(accepted, message.isEmpty());
    QVERIFY(dialog.IsFieldViewChosen());
    QCOMPARE(dialog.GetFieldViewRestartPath(), path);
    // The restart data keeps the names as written, including absent.x, even where the matching set
    // shows "-".
    QCOMPARE(dialog.GetFieldViewRestart().gridFiles, grids);
    QCOMPARE(RowText(dialog, 3, 0), QStringLiteral("case.dat"));
    // The entry 2,-1 has to occur once per set, so the three-set row expects it three times, also
    // for sets without a grid.
    QCOMPARE(Codes(dialog).count(QStringLiteral("2,-1")), gridSets.size());
}

void TestPlot3DDialogPrevious::fieldViewKeepsSets()
{
    const QString path = WriteRestart(QStringLiteral("restart/keep.dat"), {Path("data/grid.x")}, {});
    CPlot3DDialog dialog;
    dialog.SetSingleFiles(Path("data/second.x"), {0}, QString(), {}, {}, false);
    // OK accepts on the strength of second.x, the set already present. The restart is remembered
    // but its grid.x does not enter the sets, unlike in fieldViewFillsEmptyDialog.
    QVERIFY(ApplyAndOK(dialog, 3, path));
    QCOMPARE(Sets(dialog.GetGridRecords()), QStringList{"second.x [0]"});
    QVERIFY(dialog.IsFieldViewChosen());

    // A second restart replaces the first one's data and path.
    const QString second = WriteRestart(QStringLiteral("restart/again.dat"), {Path("data/second.x")}, {});
    QVERIFY(ApplyAndOK(dialog, 3, second));
    QCOMPARE(dialog.GetFieldViewRestartPath(), second);
    QCOMPARE(dialog.GetFieldViewRestart().gridFiles, QStringList{Path("data/second.x")});
}

void TestPlot3DDialogPrevious::fieldViewNoDataRead()
{
    const QString path = WriteRestart(QStringLiteral("restart/nodata.dat"), {Path("data/grid.x")}, {});
    CPlot3DDialog dialog;
    // An empty dialog would normally be filled from the restart; with the box ticked it stays
    // empty and OK accepts it without a message.
    QVERIFY(ApplyAndOK(dialog, 3, path, true));
    QVERIFY(dialog.GetGridRecords().isEmpty());
    QVERIFY(dialog.IsFieldViewChosen());
    QVERIFY(m_prompt.Messages().isEmpty());
}

// Supplies main with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPlot3DDialogPrevious)
#include "tst_plot3ddialogprevious.moc"
