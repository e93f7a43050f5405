// Preparing a Kelvo run directory: its two sub-directories made or kept with
// their contents, one combined input file whatever the split preference
// says, the run process told where to start, and a directory that cannot
// hold a sub-directory refused before anything is written.

#include "kelvofixture.h"

#include "core/services/preferences.h"
#include "core/services/process.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/kelvopreferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

const qint64 kRunDirectoryViewer = 83;

// A file that cannot be opened gives the same empty bytes as an empty file, so a check that some
// text is absent means something only next to one that other text is present.
QByteArray RunFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates or truncates the file but not its parent directory, so callers make that first. A short
// write counts as failure.
bool WriteRunFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sets the split preference for one test and puts the old value back.
class CRunSplitPreference
{
public:
    // The old value is read in the initializer list, before the body overwrites it; a preference
    // that was not set is remembered as true.
    explicit CRunSplitPreference(bool split)
        : m_old(CPreferences::Instance()->GetBool(QStringLiteral("KELVO.IsSplitInputFile"), true))
    {
        CPreferences::Instance()->SetBool(QStringLiteral("KELVO.IsSplitInputFile"), split, true);
    }
    // Runs on an early return from a failed QVERIFY or QCOMPARE too, so a failing row does not
    // leave its split value to the next one.
    ~CRunSplitPreference()
    {
        CPreferences::Instance()->SetBool(QStringLiteral("KELVO.IsSplitInputFile"), m_old, true);
    }
    CRunSplitPreference(const CRunSplitPreference &) = delete;
    CRunSplitPreference &operator=(const CRunSplitPreference &) = delete;

private:
    bool m_old;
};
} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so no row sees
// the files or the process directory another one left.
class TestRunDirectory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void makesOrKeepsSubdirectories_data();
    void makesOrKeepsSubdirectories();
    void combinedInputWhateverTheSplit_data();
    void combinedInputWhateverTheSplit();
    void subdirectoryRefused_data();
    void subdirectoryRefused();
    void processToldWhereToStart_data();
    void processToldWhereToStart();
    void savedSimulationRunsBesideItsFile();

private:
    CProcess *Process() const;

    std::unique_ptr<CEnvironment> m_environment;
    // Not deleted in this class: cleanup() only clears the pointer, after m_shown is gone.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_runDirectory;
};

void TestRunDirectory::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kRunDirectoryViewer});
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Cleaned because the tests compare this string as it is with the process's working directory.
    m_runDirectory = QDir::cleanPath(m_dir->filePath(QStringLiteral("run")));
    QVERIFY(QDir().mkdir(m_runDirectory));
    m_simulation->SetString(QStringLiteral("Run.WorkingDirectory"), m_runDirectory, QString());
    QVERIFY(KelvoFixture::AddGridZone(*m_simulation, QStringLiteral("Wing"), IVector3D(11, 5, 3),
                                      QStringLiteral("/data/Wing.x"), 0));
    // The tests use Process() without a null check, so a missing process has to stop the row here.
    QVERIFY(Process());
}

void TestRunDirectory::cleanup()
{
    // Taken down before the environment it was made in. The temporary directory goes last, so it
    // still exists while the objects holding its path are released.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    m_dir.reset();
}

// Looks the process up anew by the id of the shown simulation, and so works only between init()
// and cleanup().
CProcess *TestRunDirectory::Process() const
{
    return CSimulationManager::Instance()->GetProcess(m_shown->SimulationId());
}

void TestRunDirectory::makesOrKeepsSubdirectories_data()
{
    QTest::addColumn<bool>("present");

    QTest::newRow("missing") << false;
    QTest::newRow("present with contents") << true;
}

void TestRunDirectory::makesOrKeepsSubdirectories()
{
    QFETCH(bool, present);
    const QDir run(m_runDirectory);
    if (present) {
        // QDir::mkdir fails on an existing directory, so these two lines also show that init()
        // made neither.
        QVERIFY(run.mkdir(QStringLiteral("restart")));
        QVERIFY(run.mkdir(QStringLiteral("backup")));
        QVERIFY(WriteRunFile(run.filePath(QStringLiteral("restart/step.load")), "restart data"));
        QVERIFY(WriteRunFile(run.filePath(QStringLiteral("backup/step.bak")), "backup data"));
        QVERIFY(WriteRunFile(run.filePath(QStringLiteral("input_file")), "an older input file\n"));
    }
    QVERIFY(m_simulation->PrepareRunDirectory(false));
    QVERIFY(QFileInfo(run.filePath(QStringLiteral("restart"))).isDir());
    QVERIFY(QFileInfo(run.filePath(QStringLiteral("backup"))).isDir());
    const QByteArray input = RunFileBytes(run.filePath(QStringLiteral("input_file")));
    // The path and the name are those of the zone added in init(). Finding them also proves the
    // file was read, without which the next check would pass on empty bytes.
    QVERIFY(input.contains("-zone newp3d /data/Wing.x 1 Wing\n"));
    QVERIFY(!input.contains("an older input file"));
    if (present) {
        QCOMPARE(RunFileBytes(run.filePath(QStringLiteral("restart/step.load"))), QByteArray("restart data"));
        QCOMPARE(RunFileBytes(run.filePath(QStringLiteral("backup/step.bak"))), QByteArray("backup data"));
    }
    // Nothing was asked, not even before replacing the older input file.
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

void TestRunDirectory::combinedInputWhateverTheSplit_data()
{
    QTest::addColumn<bool>("split");

    QTest::newRow("split preference on") << true;
    QTest::newRow("split preference off") << false;
}

void TestRunDirectory::combinedInputWhateverTheSplit()
{
    QFETCH(bool, split);
    const CRunSplitPreference preference(split);
    // Makes sure the preference took effect; otherwise both rows could run with the same setting.
    QCOMPARE(IsSplitInputFile(), split);
    QVERIFY(m_simulation->PrepareRunDirectory(false));
    // QDir::Files leaves the two sub-directories out, so the list must hold the one input file and
    // nothing beside it.
    QCOMPARE(QDir(m_runDirectory).entryList(QDir::Files), QStringList{QStringLiteral("input_file")});
    const QByteArray input = RunFileBytes(QDir(m_runDirectory).filePath(QStringLiteral("input_file")));
    QVERIFY(input.indexOf("Solver Section") >= 0);
    // A missing zone line gives -1 on the right and fails here as well, since the position on the
    // left is known to be 0 or more.
    QVERIFY(input.indexOf("Solver Section") < input.indexOf("-zone newp3d"));
}

void TestRunDirectory::subdirectoryRefused_data()
{
    QTest::addColumn<QString>("blocked");

    QTest::newRow("restart is a file") << "restart";
    QTest::newRow("backup is a file") << "backup";
}

void TestRunDirectory::subdirectoryRefused()
{
    QFETCH(QString, blocked);
    QVERIFY(WriteRunFile(QDir(m_runDirectory).filePath(blocked), "not a directory"));
    // A marker value: with true passed below, finding it unchanged shows that the refusal came
    // before the process was told anything.
    Process()->SetWorkingDirectory(QStringLiteral("/somewhere/else"));
    QVERIFY(!m_simulation->PrepareRunDirectory(true));
    QVERIFY(!QFile::exists(QDir(m_runDirectory).filePath(QStringLiteral("input_file"))));
    QCOMPARE(Process()->GetWorkingDirectory(), QStringLiteral("/somewhere/else"));
    // The file in the way is neither removed nor overwritten to make room for the directory.
    QCOMPARE(RunFileBytes(QDir(m_runDirectory).filePath(blocked)), QByteArray("not a directory"));
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

void TestRunDirectory::processToldWhereToStart_data()
{
    QTest::addColumn<bool>("setProcessDirectory");

    QTest::newRow("told") << true;
    QTest::newRow("left alone") << false;
}

void TestRunDirectory::processToldWhereToStart()
{
    QFETCH(bool, setProcessDirectory);
    Process()->SetWorkingDirectory(QStringLiteral("/somewhere/else"));
    QVERIFY(m_simulation->PrepareRunDirectory(setProcessDirectory));
    QCOMPARE(Process()->GetWorkingDirectory(),
             setProcessDirectory ? m_runDirectory : QStringLiteral("/somewhere/else"));
}

void TestRunDirectory::savedSimulationRunsBesideItsFile()
{
    // Without a working directory of its own a saved simulation runs where
    // its file is.
    m_simulation->RemoveSubPack(QStringLiteral("Run"));
    // Confirms that the directory set in init() went with the sub-pack; with it still there the
    // file's folder would not be put to the test.
    QVERIFY(m_simulation->GetString(QStringLiteral("Run.WorkingDirectory"), QString()).isEmpty());
    const QString saved = QDir(m_runDirectory).filePath(QStringLiteral("case.kvs"));
    // Only the path is set and no such file is written; its folder is the run directory that
    // init() made.
    m_simulation->SetFilePath(saved);
    QVERIFY(m_simulation->PrepareRunDirectory(true));
    QCOMPARE(Process()->GetWorkingDirectory(), m_runDirectory);
    QVERIFY(QFile::exists(QDir(m_runDirectory).filePath(QStringLiteral("input_file"))));
}

QTEST_MAIN(TestRunDirectory)
#include "tst_rundirectory.moc"
