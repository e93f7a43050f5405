// File jobs and their result records: path information, listings, making,
// removing and renaming, and bytes written as they are.

#include "remotetestsupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// Checks each job from two sides over one connection that initTestCase opens and the tests share.
// Fixtures are put in place through m_sshd, without the connection; a test then runs a job and
// compares its record or return value with what the local file system shows under the server's
// home. Tests keep to folders or names of their own there, so what one leaves behind does not
// disturb the next. Where the question is which jobs ran, not how they ended, the debug log is
// captured and counted.
class TestFileJobs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pathInfo_data();
    void pathInfo();
    void listingKeepsDotNotDotDot();
    void existingDirectoryMadeWithoutJob();
    void recursiveThroughFileFails();
    void relativePathStaysRelative();
    void makeRemoveRename();
    void writeRemoteFileKeepsBytes_data();
    void writeRemoteFileKeepsBytes();

private:
    // The same string serves as the path sent to the server and as a local path for QFileInfo and
    // ReadAll, because the server runs on this machine. The argument goes without a leading slash.
    QString Remote(const QString &relative) const { return m_sshd.Home() + '/' + relative; }

    CLoopbackSshd m_sshd;
    QTemporaryDir m_folder;
    std::unique_ptr<CBotanConnection> m_connection;
};

void TestFileJobs::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    // A skip here skips the test functions too, so none of them has to check for a missing server.
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
    // The host key has to be known before the connect below, or the connection would ask about it.
    QVERIFY(RemoteTest::Trust(m_sshd, m_folder.filePath("known_hosts")));
    m_connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    QVERIFY(m_connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
    QVERIFY(m_sshd.PutFile("info/file.txt", "text"));
}

void TestFileJobs::cleanupTestCase()
{
    // Dropped while the server still runs. After a skip the pointer is still null, and reset()
    // then does nothing.
    m_connection.reset();
    m_sshd.Stop();
}

void TestFileJobs::pathInfo_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<bool>("isFile");
    QTest::newRow("directory") << "info" << true << true << false;
    // A trailing slash must not change the answer for a directory.
    QTest::newRow("directory with slash") << "info/" << true << true << false;
    QTest::newRow("file") << "info/file.txt" << true << false << true;
    QTest::newRow("missing") << "info/missing" << false << false << false;
    // A path that leads through a plain file fails like a missing one; it is not taken for the
    // file itself.
    QTest::newRow("below a file") << "info/file.txt/x" << false << false << false;
}

void TestFileJobs::pathInfo()
{
    QFETCH(QString, relative);
    QFETCH(bool, success);
    QFETCH(bool, isDirectory);
    QFETCH(bool, isFile);
    const CDataPack info = m_connection->GetPathInfo(Remote(relative));
    QCOMPARE(info.GetString("JobInfo", QString()), QString("pathInfo"));
    // The default is the opposite of failure, so in the two failing rows a record that lacks
    // "Success" does not pass for one that reports false.
    QCOMPARE(info.GetBool("Success", true), success);
    // An error text goes with failure and only with it: empty for "file", filled for "missing".
    QCOMPARE(info.GetString("Error", QString()).isEmpty(), success);
    QCOMPARE(info.GetBool("IsDirectory", false), isDirectory);
    QCOMPARE(info.GetBool("IsFile", false), isFile);
    QCOMPARE(info.GetBool("IsExist", false), isDirectory || isFile);
    // The three short questions must agree with the full record. For "file" that is false, true
    // and, from false || true, true.
    QCOMPARE(m_connection->IsDirectory(Remote(relative)), isDirectory);
    QCOMPARE(m_connection->IsFile(Remote(relative)), isFile);
    QCOMPARE(m_connection->IsExist(Remote(relative)), isDirectory || isFile);

    // An empty path starts no job and gives an empty record.
    QVERIFY(m_connection->GetPathInfo(QString()).IsEmpty());
    QVERIFY(!m_connection->IsExist(QString()));
}

void TestFileJobs::listingKeepsDotNotDotDot()
{
    QVERIFY(m_sshd.PutFile("listing/a", "1"));
    // The space shows that a name is taken whole and not split into "b" and "c".
    QVERIFY(m_sshd.PutFile("listing/b c", "2"));
    QVERIFY(m_sshd.MakeDirectory("listing/sub"));
    const CDataPack listing = m_connection->ListDirectory(Remote("listing"));
    QCOMPARE(listing.GetString("JobInfo", QString()), QString("listDirectory"));
    QVERIFY(listing.GetBool("Success", true));
    QStringList directories = listing.GetStringList("DirectoryList", QStringList());
    QStringList files = listing.GetStringList("FileList", QStringList());
    // The order in which a server lists entries is not fixed, so both lists are sorted before they
    // are compared.
    directories.sort();
    files.sort();
    // The folder's own "." stays among the directories and ".." is left out, so a caller that
    // walks the list has to expect ".".
    QCOMPARE(directories, (QStringList{".", "sub"}));
    QCOMPARE(files, (QStringList{"a", "b c"}));

    const CDataPack missing = m_connection->ListDirectory(Remote("listing/none"));
    // Asked with true as default, so that an absent "Success" would show up here as an error.
    QVERIFY(!missing.GetBool("Success", true));
    QVERIFY(missing.GetStringList("DirectoryList", QStringList()).isEmpty());
    QVERIFY(!missing.GetBool("IsExist", false));
}

void TestFileJobs::existingDirectoryMadeWithoutJob()
{
    QVERIFY(m_sshd.MakeDirectory("made/there"));
    // The return value is true whether or not a directory had to be made; only the log tells the
    // two cases apart.
    RemoteTest::CLogCapture log;
    QVERIFY(m_connection->CreateDirectory(Remote("made/there"), false));
    // One look at the path is enough: the directory is found, and no job to make it follows.
    QCOMPARE(log.Matching({"pathInfo", Remote("made/there")}).size(), 1);
    QVERIFY(log.Matching({"createDirectory"}).isEmpty());

    // The same log shows a real make-directory job.
    QVERIFY(m_connection->CreateDirectory(Remote("made/new"), false));
    QVERIFY(QFileInfo(Remote("made/new")).isDir());
    QCOMPARE(log.Matching({"createDirectory", Remote("made/new")}).size(), 1);
    // And a file of that name is no directory.
    QVERIFY(m_sshd.PutFile("made/plain", "x"));
    QVERIFY(!m_connection->CreateDirectory(Remote("made/plain"), false));
    // The capture counts from its start: none after "there", one after "new", and still one now,
    // so the call on the plain file started no such job.
    QCOMPARE(log.Matching({"createDirectory"}).size(), 1);
}

// With the recursive flag each parent is looked at before anything is made. A parent that is a
// plain file ends the walk with false, and the file is left as it was.
void TestFileJobs::recursiveThroughFileFails()
{
    QVERIFY(m_sshd.PutFile("x", "a file"));
    RemoteTest::CLogCapture log;
    QVERIFY(!m_connection->CreateDirectory(Remote("x/y"), true));
    // The walk stopped at x: nothing was asked about x/y.
    QCOMPARE(log.Matching({"pathInfo", Remote("x")}).size(), 1);
    QVERIFY(log.Matching({"x/y"}).isEmpty());
    QVERIFY(log.Matching({"createDirectory"}).isEmpty());
    QVERIFY(QFileInfo(Remote("x")).isFile());
}

void TestFileJobs::relativePathStaysRelative()
{
    // Relative to the login directory, as the server takes it, not to "/".
    QVERIFY(m_connection->CreateDirectory("rel/a/b", true));
    QVERIFY(QFileInfo(Remote("rel/a/b")).isDir());
    QVERIFY(m_connection->IsDirectory("rel/a"));
    // Repeating the call on a path that is already there succeeds, so callers need not test for it
    // first.
    QVERIFY(m_connection->CreateDirectory("rel/a/b", true));
    // An empty path leaves nothing to make and counts as success, unlike IsExist, which answers
    // false for it.
    QVERIFY(m_connection->CreateDirectory(QString(), true));
}

void TestFileJobs::makeRemoveRename()
{
    // Makes "work" itself along with "deep" and "er"; the calls below rely on it.
    QVERIFY(m_connection->CreateDirectory(Remote("work/deep/er"), true));
    QVERIFY(m_connection->CreateFile(Remote("work/empty")));
    QVERIFY(QFileInfo(Remote("work/empty")).isFile());
    QCOMPARE(QFileInfo(Remote("work/empty")).size(), qint64(0));
    QVERIFY(m_sshd.PutFile("work/full", "content"));
    QVERIFY(m_connection->CreateFile(Remote("work/full"))); // overwrites
    // The seven bytes of "content" are gone: creating a file over an existing one empties it.
    QCOMPARE(QFileInfo(Remote("work/full")).size(), qint64(0));

    QVERIFY(m_connection->Rename(Remote("work/empty"), Remote("work/renamed")));
    QVERIFY(!QFile::exists(Remote("work/empty")));
    QVERIFY(QFile::exists(Remote("work/renamed")));
    QVERIFY(m_connection->Rename(Remote("work/deep"), Remote("work/moved")));
    // A renamed directory takes its content along, so "er" is now found under "moved".
    QVERIFY(QFileInfo(Remote("work/moved/er")).isDir());

    QVERIFY(m_connection->RemoveFile(Remote("work/renamed")));
    QVERIFY(!QFile::exists(Remote("work/renamed")));
    // The second removal fails because the file is already gone; a missing file is not counted as
    // removed.
    QVERIFY(!m_connection->RemoveFile(Remote("work/renamed")));
    QVERIFY(!m_connection->RemoveDirectory(Remote("work/moved"))); // not empty
    // Removal is not recursive: the inner directory has to go first, and then the call that failed
    // above succeeds.
    QVERIFY(m_connection->RemoveDirectory(Remote("work/moved/er")));
    QVERIFY(m_connection->RemoveDirectory(Remote("work/moved")));
    QVERIFY(!QFile::exists(Remote("work/moved")));
    QVERIFY(!m_connection->Rename(Remote("work/none"), Remote("work/other")));
}

void TestFileJobs::writeRemoteFileKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text with CR LF") << QByteArray("-sim detect.tolerance 1e-6\r\nstop\n");
    // The length is given because the constructor would otherwise stop at the NUL and keep two
    // bytes of the eight.
    QTest::newRow("not UTF-8, NUL inside") << QByteArray("\xff\xfe\x00\x80 ok\xc3", 8);
    QByteArray random(300000, '\0');
    // New values from 0 to 255 on each run, so no byte value is left out by design.
    for (char &byte : random)
        byte = char(QRandomGenerator::global()->bounded(256));
    QTest::newRow("300 kB of random bytes") << random;
}

void TestFileJobs::writeRemoteFileKeepsBytes()
{
    QFETCH(QByteArray, content);
    // The row's name becomes the file name, with underscores for spaces: "text with CR LF" is
    // written to "text_with_CR_LF".
    const QString path = Remote("written/" + QString(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(m_connection->CreateDirectory(Remote("written"), false));
    // These 21 bytes are longer than the empty row and the 8-byte row, so a write that did not cut
    // the old file would leave a tail there.
    QVERIFY(m_sshd.PutFile("written/" + QString(QTest::currentDataTag()).replace(' ', '_'), "an older, longer file"));
    QCOMPARE(m_connection->WriteRemoteFile(content, path), qint64(1));
    QCOMPARE(RemoteTest::ReadAll(path), content);
    // The parent folder does not exist: the job runs, fails and gives 0, where a successful write
    // gives 1.
    QCOMPARE(m_connection->WriteRemoteFile(content, Remote("written/no/such/folder")), qint64(0));
}

QTEST_GUILESS_MAIN(TestFileJobs)
#include "tst_filejobs.moc"
