// Choosing a Kelvo display file: what the list dialog offers and in which
// order, what each answer loads, when nothing is offered, the search that
// follows no directory link and can be cancelled, and the chosen file's
// load in both forms.

#include "kelvofixture.h"

#include "../../ui/listdialogdriver.h"

#include "core/displayfile.h"
#include "core/services/progress.h"
#include "frame/copytransforms.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// The one viewer id in this test: init hands it to CShown, and the choosing, the stream writing
// and the mirror settings all have to use the same id.
constexpr qint64 kChooseViewer = 81;

// A Kelvo simulation that notes the display files it is asked to load.
class CChooseKelvoSimulation : public CKelvoSimulation
{
public:
    // Notes the path before passing the call on, so a file that the base class refuses is in loads
    // too. chosenFileLoads relies on that for its broken and cut files.
    bool LoadDisplayFile(const QString &path, qint64 viewerId) override
    {
        loads.append(path);
        return CKelvoSimulation::LoadDisplayFile(path, viewerId);
    }
    QStringList loads;
};

// Makes missing parent directories first, so names such as "runs/late/view.disp" work directly.
// Returns true only if each byte was written; empty content counts as success, because write then
// returns 0. The file closes on return, so the search that follows sees it complete.
bool WriteChooseFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file without a stamp in its name, written on that day of March 2026.
bool WriteChooseFileOn(const QString &path, int day)
{
    // A second handle is needed because setFileTime works only on an open file. WriteChooseFile
    // has closed its own by then, so no later write moves the time again. ReadWrite keeps the
    // content, where WriteOnly alone would truncate it.
    QFile file(path);
    return WriteChooseFile(path, QByteArrayLiteral(R"({"version": 1.0, "viewportDisp": {"meshBlocks": []}})"))
           && file.open(QIODevice::ReadWrite)
           && file.setFileTime(QDateTime(QDate(2026, 3, day), QTime(9, 30)), QFileDevice::FileModificationTime);
}

// What the list dialog showed when the step ran.
struct SChooseShown
{
    QString title;
    QString header;
    QString cancel;
    QStringList names;
    QStringList times;
    QStringList paths;
    QVector<int> selected;
    QVector<int> bold;
};

// Valid JSON with no mesh blocks. Tests also write it into .txt files, so that only the name can
// keep those out of the list.
const QByteArray kChooseEmptyDisplay = R"({"version": 1.0, "viewportDisp": {"meshBlocks": []}})";
} // namespace

class TestKelvoChooseDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void offersNewestFirst();
    void fileLoadedBeforeIsMarked_data();
    void fileLoadedBeforeIsMarked();
    void answers_data();
    void answers();
    void nothingOffered_data();
    void nothingOffered();
    void linksAreNotFollowed();
    void searchShowsProgress();
    void cancelledSearchOffersNothing();
    void chosenFileLoads_data();
    void chosenFileLoads();

private:
    QString Path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    // Queues a step that notes what the dialog shows, selects rows and
    // ends it with result.
    void QueueAnswer(int result, const QVector<int> &rows);

    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    // Made anew by init and given to m_shown. cleanup does not delete it but only clears the
    // pointer once m_shown is gone, so no test may use it after that.
    CChooseKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    SChooseShown m_shownList;
    // The factory that was installed before init. A test may install its own factory and drop the
    // returned one, since cleanup puts this one back.
    ProgressFactory m_previousProgress;
};

void TestKelvoChooseDisplay::initTestCase()
{
    InitializeUiResources();
}

void TestKelvoChooseDisplay::init()
{
    m_environment = std::make_unique<KelvoFixture::CEnvironment>();
    // Repeated for each test, because cleanup leaves an empty factory under the list dialog's
    // name.
    UiDialogRegistration::RegisterDialogs();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CChooseKelvoSimulation;
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{kChooseViewer});
    m_simulation->SetString(QStringLiteral("Directory"), m_dir->path(), QString());
    // Without this, a test whose dialog never appears would compare against what the previous test
    // saw.
    m_shownList = SChooseShown();
    m_previousProgress = Progress::InstallFactory(ProgressFactory());
}

void TestKelvoChooseDisplay::cleanup()
{
    // Comes first because a test's factory may hold references to locals of a test function that
    // has already returned.
    Progress::InstallFactory(m_previousProgress);
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
    m_shown.reset();
    m_simulation = nullptr;
    // The scope was built on the runner's plain pointer, so it goes before the runner. The
    // environment was made first and goes last.
    m_runnerScope.reset();
    m_runner.reset();
    m_dir.reset();
    m_environment.reset();
}

void TestKelvoChooseDisplay::QueueAnswer(int result, const QVector<int> &rows)
{
    // The step runs later, inside ChooseDisplayFile, when QueueAnswer has long returned. Hence
    // result and rows are captured by value.
    m_runner->QueueDialog([this, result, rows](QDialog &dialog) {
        m_shownList.title = dialog.windowTitle();
        m_shownList.header = ListDialogDriver::Header(dialog);
        m_shownList.cancel = dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->text();
        m_shownList.names = ListDialogDriver::Column(dialog);
        m_shownList.times = ListDialogDriver::Column(dialog, 1);
        m_shownList.paths = ListDialogDriver::ToolTips(dialog);
        m_shownList.selected = ListDialogDriver::SelectedRows(dialog);
        m_shownList.bold = ListDialogDriver::BoldRows(dialog);
        // Has to follow the reads above: selected must hold the rows the dialog preselected, not
        // those picked here.
        ListDialogDriver::Pick(dialog, rows);
        if (result == QDialog::Accepted)
            ListDialogDriver::PressOK(dialog);
        else
            ListDialogDriver::PressCancel(dialog);
        return result;
    });
}

void TestKelvoChooseDisplay::offersNewestFirst()
{
    // Listed oldest first, the reverse of the expected rows. All are written within moments of
    // each other, so neither the order nor the exact 10:00:00 times below can come from the files'
    // modification times; they follow the stamps in the names.
    const QStringList names{"2026-01-01~10-00-00~analyze.disp", "2026-02-01~10-00-00~analyze.disp",
                            "sub/2026-03-01~10-00-00~analyze.disp"};
    for (const QString &name : names)
        QVERIFY(WriteChooseFile(Path(name), kChooseEmptyDisplay));
    // Same content as the display files, so its absence from the rows shows that the name decides.
    QVERIFY(WriteChooseFile(Path(QStringLiteral("notes.txt")), kChooseEmptyDisplay));
    QueueAnswer(QDialog::Rejected, {0});

    QVERIFY(!m_simulation->ChooseDisplayFile(kChooseViewer));

    QCOMPARE(m_runner->Transcript(), QStringList{"dialog: Select Display File"});
    QCOMPARE(m_shownList.title, QStringLiteral("Select Display File"));
    QCOMPARE(m_shownList.header, QStringLiteral("Available Display Files"));
    QCOMPARE(m_shownList.cancel, QStringLiteral("Skip"));
    // Newest first, each with its time; another case's file by its folder
    // too.
    QCOMPARE(m_shownList.names, (QStringList{"sub/2026-03-01~10-00-00~analyze.disp",
                                             "2026-02-01~10-00-00~analyze.disp", "2026-01-01~10-00-00~analyze.disp"}));
    QCOMPARE(m_shownList.times,
             (QStringList{"2026-03-01 10:00:00", "2026-02-01 10:00:00", "2026-01-01 10:00:00"}));
    QCOMPARE(m_shownList.paths, (QStringList{Path(names[2]), Path(names[1]), Path(names[0])}));
    // This case's newest, not the newer one of the case in the sub-folder.
    QCOMPARE(m_shownList.selected, QVector<int>{1});
    // No display file path has been set in this test, so there is no earlier file to mark.
    QVERIFY(m_shownList.bold.isEmpty());
    QVERIFY(m_simulation->loads.isEmpty());
}

void TestKelvoChooseDisplay::fileLoadedBeforeIsMarked_data()
{
    // Whether the file loaded before lies in the searched directory or in a separate one that the
    // search cannot reach.
    QTest::addColumn<bool>("found");
    QTest::newRow("among those found") << true;
    QTest::newRow("elsewhere: added") << false;
}

void TestKelvoChooseDisplay::fileLoadedBeforeIsMarked()
{
    QFETCH(bool, found);
    // These names carry no stamp, so the modification times give the order: b of 2 March stands
    // above a of 1 March.
    QVERIFY(WriteChooseFileOn(Path(QStringLiteral("a.disp")), 1));
    QVERIFY(WriteChooseFileOn(Path(QStringLiteral("b.disp")), 2));
    QTemporaryDir elsewhere;
    const QString current = QDir(elsewhere.path()).filePath("c.disp");
    if (!found)
        QVERIFY(WriteChooseFileOn(current, 3));
    m_simulation->SetDisplayFilePath(found ? Path(QStringLiteral("a.disp")) : current);
    QueueAnswer(QDialog::Rejected, {0});

    QVERIFY(!m_simulation->ChooseDisplayFile(kChooseViewer));

    // In its place by time, bold; this case's newest stays preselected.
    const QStringList expected = found ? QStringList{Path("b.disp"), Path("a.disp")}
                                       : QStringList{current, Path("b.disp"), Path("a.disp")};
    QCOMPARE(m_shownList.paths, expected);
    QCOMPARE(m_shownList.names.first(), found ? QStringLiteral("b.disp") : QStringLiteral("c.disp"));
    // With found, the rows are b, a: a is bold in row 1 and b is selected in row 0. Otherwise the
    // rows are c, b, a: c of 3 March is bold in row 0, yet the selection stays on b in row 1,
    // since c is from outside the directory.
    QCOMPARE(m_shownList.bold, QVector<int>{found ? 1 : 0});
    QCOMPARE(m_shownList.selected, QVector<int>{found ? 0 : 1});
    // Skipping keeps the earlier path, whichever row was selected.
    QCOMPARE(m_simulation->GetDisplayFilePath(), found ? Path(QStringLiteral("a.disp")) : current);
}

void TestKelvoChooseDisplay::answers_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QVector<int>>("rows");
    // The row whose file loads, -1 for none.
    QTest::addColumn<int>("loaded");
    QTest::newRow("Skip") << int(QDialog::Rejected) << QVector<int>{0} << -1;
    QTest::newRow("the newest") << int(QDialog::Accepted) << QVector<int>{0} << 0;
    QTest::newRow("an older one") << int(QDialog::Accepted) << QVector<int>{1} << 1;
    // Picking an empty set clears the preselection, so OK without a row has to behave like Skip.
    QTest::newRow("no row") << int(QDialog::Accepted) << QVector<int>{} << -1;
}

void TestKelvoChooseDisplay::answers()
{
    QFETCH(int, result);
    QFETCH(QVector<int>, rows);
    QFETCH(int, loaded);
    // Newest first, so that an index here is also the dialog's row number and loaded can look up
    // the expected path.
    const QStringList rowPaths{Path("2026-02-01~10-00-00~analyze.disp"), Path("2026-01-01~10-00-00~analyze.disp")};
    for (const QString &path : rowPaths)
        QVERIFY(WriteChooseFile(path, kChooseEmptyDisplay));
    QueueAnswer(result, rows);

    QCOMPARE(m_simulation->ChooseDisplayFile(kChooseViewer), loaded >= 0);
    QCOMPARE(m_simulation->loads, loaded >= 0 ? QStringList{rowPaths.at(loaded)} : QStringList());
    QCOMPARE(m_simulation->GetDisplayFilePath(), loaded >= 0 ? rowPaths.at(loaded) : QString());
}

void TestKelvoChooseDisplay::nothingOffered_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no display file") << "none";
    QTest::newRow("empty directory setting") << "no directory";
    QTest::newRow("batch simulation") << "batch flag";
    QTest::newRow("batch mode") << "batch mode";
    QTest::newRow("no dialog runner") << "no runner";
}

void TestKelvoChooseDisplay::nothingOffered()
{
    QFETCH(QString, situation);
    // Every other situation has a file that could be offered, so an empty result there comes from
    // the situation itself and not from an empty directory.
    if (situation != QLatin1String("none"))
        QVERIFY(WriteChooseFile(Path(QStringLiteral("a.disp")), kChooseEmptyDisplay));
    QVERIFY(WriteChooseFile(Path(QStringLiteral("a.txt")), kChooseEmptyDisplay));
    const QString working = QDir::currentPath();
    if (situation == QLatin1String("no directory")) {
        // The working directory holds a display file, and is not the run's.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_simulation->SetString(QStringLiteral("Directory"), QString(), QString());
    }
    if (situation == QLatin1String("batch flag"))
        m_simulation->SetBatchFlag(1);
    if (situation == QLatin1String("batch mode"))
        m_simulation->SetBool(QStringLiteral("IsBatchMode"), true, false);
    // Declared at function level so that the null runner stays in force through the call below. It
    // ends with the test, before cleanup takes down the outer scope.
    std::unique_ptr<CDialogRunnerScope> noRunner;
    if (situation == QLatin1String("no runner"))
        noRunner = std::make_unique<CDialogRunnerScope>(nullptr);
    // Nothing searches where nothing could be shown.
    int searches = 0;
    Progress::InstallFactory([&searches](const QString &, const QString &, qint64) {
        ++searches;
        return std::unique_ptr<IProgress>(new CSilentProgress);
    });
    // Accepts row 0 on purpose: if a dialog did appear, it would show in the transcript and a file
    // would load.
    QueueAnswer(QDialog::Accepted, {0});

    const bool chosen = m_simulation->ChooseDisplayFile(kChooseViewer);
    // The working directory belongs to the whole process, and m_dir is deleted in cleanup. It is
    // put back before the checks because a failing QVERIFY returns at once.
    QDir::setCurrent(working);
    QVERIFY(!chosen);
    QVERIFY(m_runner->Transcript().isEmpty());
    QVERIFY(m_simulation->loads.isEmpty());
    // Without a display file the search itself has to find that out, so no count is demanded
    // there, nor for the empty directory setting.
    if (situation != QLatin1String("none") && situation != QLatin1String("no directory"))
        QCOMPARE(searches, 0);
}

void TestKelvoChooseDisplay::linksAreNotFollowed()
{
    QVERIFY(WriteChooseFile(Path(QStringLiteral("own.disp")), kChooseEmptyDisplay));
    QTemporaryDir outside;
    QVERIFY(WriteChooseFile(QDir(outside.path()).filePath("linked.disp"), kChooseEmptyDisplay));
    QVERIFY(QFile::link(outside.path(), Path(QStringLiteral("outside"))));
    // A link to its own parent would walk forever if followed.
    QVERIFY(QDir().mkpath(Path(QStringLiteral("sub"))));
    // If followed, own.disp would turn up again as sub/loop/own.disp, then as
    // sub/loop/sub/loop/own.disp, and so on.
    QVERIFY(QFile::link(m_dir->path(), Path(QStringLiteral("sub/loop"))));
    QueueAnswer(QDialog::Rejected, {0});

    QVERIFY(!m_simulation->ChooseDisplayFile(kChooseViewer));
    QCOMPARE(m_shownList.paths, QStringList{Path(QStringLiteral("own.disp"))});
}

void TestKelvoChooseDisplay::searchShowsProgress()
{
    // More entries than one step holds, few of them display files.
    const int entries = int(DisplayFile::kEntriesPerStep) * 2 + 10;
    // n % 4 spreads the files over d0 to d3, so the count has to carry on across directories
    // instead of starting again in each.
    for (int n = 0; n < entries; ++n)
        QVERIFY(WriteChooseFile(Path(QStringLiteral("d%1/f%2.txt").arg(n % 4).arg(n)), QByteArray()));
    QVERIFY(WriteChooseFile(Path(QStringLiteral("d1/view.disp")), kChooseEmptyDisplay));
    CScriptedProgress *made = nullptr;
    QString title;
    Progress::InstallFactory([&made, &title](const QString &caption, const QString &, qint64) {
        auto progress = std::make_unique<CScriptedProgress>();
        made = progress.get();
        title = caption;
        return std::unique_ptr<IProgress>(progress.release());
    });
    int steps = 0;
    m_runner->QueueDialog([&made, &steps](QDialog &) {
        // Read while the dialog is up, so it covers the search and not a later load. The -1 tells
        // a missing progress from one without steps.
        steps = made ? made->StepCount() : -1;
        return int(QDialog::Rejected);
    });

    QVERIFY(!m_simulation->ChooseDisplayFile(kChooseViewer));
    QCOMPARE(title, QStringLiteral("Select Display File"));
    // Files and their four directories, a step per kEntriesPerStep.
    QCOMPARE(steps, int((entries + 1 + 4 + DisplayFile::kEntriesPerStep - 1) / DisplayFile::kEntriesPerStep));
    QCOMPARE(m_runner->Transcript(), QStringList{"dialog: Select Display File"});
}

void TestKelvoChooseDisplay::cancelledSearchOffersNothing()
{
    // One file more than a step holds, so the search cannot be over within its first step.
    for (int n = 0; n < int(DisplayFile::kEntriesPerStep) + 1; ++n)
        QVERIFY(WriteChooseFile(Path(QStringLiteral("f%1.disp").arg(n)), kChooseEmptyDisplay));
    Progress::InstallFactory([](const QString &, const QString &, qint64) {
        return std::unique_ptr<IProgress>(new CScriptedProgress(1));
    });
    QueueAnswer(QDialog::Accepted, {0});

    QVERIFY(!m_simulation->ChooseDisplayFile(kChooseViewer));
    QVERIFY(m_runner->Transcript().isEmpty());
    QVERIFY(m_simulation->loads.isEmpty());
}

void TestKelvoChooseDisplay::chosenFileLoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("loads");
    QTest::newRow("JSON") << "view.disp" << "json" << true;
    QTest::newRow("JSON after blanks") << "view.disp" << "json after blanks" << true;
    QTest::newRow("older stream form") << "view.disp" << "stream" << true;
    QTest::newRow("in a sub-directory") << "runs/late/view.disp" << "json" << true;
    QTest::newRow("not JSON") << "view.disp" << "broken" << false;
    QTest::newRow("cut stream") << "view.disp" << "cut stream" << false;
}

void TestKelvoChooseDisplay::chosenFileLoads()
{
    QFETCH(QString, name);
    QFETCH(QString, form);
    QFETCH(bool, loads);
    QByteArray bytes;
    if (form == QLatin1String("json"))
        bytes = kChooseEmptyDisplay;
    else if (form == QLatin1String("json after blanks"))
        bytes = " \n\t" + kChooseEmptyDisplay;
    else if (form == QLatin1String("broken"))
        bytes = "{ \"version\": ";
    else {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The older form is a double, the display state and a byte array, in that order. An empty
        // QByteArray is written as its 4-byte length alone, so chopping 6 bytes removes that and
        // the last 2 bytes of what stands before it.
        out << 1.0 << m_simulation->WriteDisplayState(kChooseViewer) << QByteArray();
        if (form == QLatin1String("cut stream"))
            bytes.chop(6);
    }
    QVERIFY(WriteChooseFile(Path(name), bytes));
    // Only the path is set and no such file is written, so a refused load can be seen to leave the
    // old path in place.
    const QString before = Path(QStringLiteral("earlier.disp"));
    m_simulation->SetDisplayFilePath(before);
    SMirrorSettings mirror;
    // Switched on before the load, so the check at the end can tell a file that resets the mirror
    // from one that leaves it.
    mirror.mirrorX = true;
    CSimulationManager::Instance()->SetMirrorSettings(kChooseViewer, m_simulation->GetSimulationId(), mirror);
    // The file is the first row; the earlier one, gone, has no time and
    // comes after it.
    QueueAnswer(QDialog::Accepted, {0});

    QCOMPARE(m_simulation->ChooseDisplayFile(kChooseViewer), loads);

    // Holds for refused files too, since the path is noted before the base class reads the file.
    QCOMPARE(m_simulation->loads, QStringList{Path(name)});
    QCOMPARE(m_simulation->GetDisplayFilePath(), loads ? Path(name) : before);
    const SMirrorSettings after =
        CSimulationManager::Instance()->GetMirrorSettings(kChooseViewer, m_simulation->GetSimulationId());
    // A file without overrides puts the mirror copies off; a refused one
    // leaves them.
    QCOMPARE(after.mirrorX, !loads || form == QLatin1String("stream"));
    // A refusal is told to the user exactly once.
    if (!loads) {
        QCOMPARE(m_environment->prompt.Transcript().size(), 1);
        QCOMPARE(m_environment->prompt.Transcript().first().title, QStringLiteral("Display File"));
    }
}

// The moc include after this is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestKelvoChooseDisplay)
#include "tst_kelvochoosedisplay.moc"
