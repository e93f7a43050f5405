// Uploads and downloads of files and directories come out byte for byte;
// both land under a temporary name, so a failed one keeps the old file and a
// whole one replaces it (a link there too, never what it points to); a
// transfer that cannot start fails at once.

#include "remotetestsupport.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Sends files and folders through a CBotanConnection to an SSH server on the loopback address and
// checks the outcome on disk rather than through the connection. That works because the server's
// home lies on this machine, so a path from Remote() serves both the connection and a plain QFile.
// initTestCase starts the server and connects once; the tests share that connection, except
// refusedWritesKeepOldCopy, which brings up its own server. Files stay in place between tests, so
// each test keeps to its own names, and the declared order matters where a later test reads what
// an earlier one left.
QByteArray RandomBytes(int size)
{
    QByteArray bytes(size, '\0');
    // Random content makes a lost, repeated or swapped block show up in a comparison, which a
    // constant fill would hide.
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Creates the parent folders first, so tests can name nested paths freely. True means that the
// whole content was accepted; the file is closed, and its buffer written out, as the function
// returns.
bool WriteLocal(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Relative path -> content ("/" for a folder) of everything below root.
QMap<QString, QByteArray> Tree(const QString &root)
{
    QMap<QString, QByteArray> tree;
    // Hidden is needed for names such as ".hidden" and "..dots"; NoDotAndDotDot drops only the
    // entries "." and "..", not names that merely begin with dots.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys relative to the root let a local tree and its copy under another root compare
        // equal.
        const QString relative = QDir(root).relativeFilePath(path);
        tree.insert(relative, it.fileInfo().isDir() ? QByteArray("/") : RemoteTest::ReadAll(path));
    }
    return tree;
}
} // namespace

// Qt Test runs the slots in the order declared here. transferNotWaitedForRunsOn depends on that:
// it downloads file_1, which the "one byte" row of fileRoundTrip uploads.
class TestTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileRoundTrip_data();
    void fileRoundTrip();
    void directoryRoundTrip();
    void failedDownloadKeepsOldFile_data();
    void failedDownloadKeepsOldFile();
    void transferThatCannotStartFailsAtOnce();
    void uploadReplacesOldCopy_data();
    void uploadReplacesOldCopy();
    void uploadOntoFolderFails();
    void refusedWritesKeepOldCopy();
    void transferNotWaitedForRunsOn();

private:
    QString Remote(const QString &relative) const { return m_sshd.Home() + '/' + relative; }
    QString Local(const QString &relative) const { return m_folder.filePath(relative); }

    CLoopbackSshd m_sshd;
    QTemporaryDir m_folder;
    std::unique_ptr<CBotanConnection> m_connection;
};

// A skip or a failed check here keeps Qt Test from running the test functions at all, so they can
// rely on m_connection being connected.
void TestTransfers::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
    // The server is trusted before the first connect, in the same known_hosts file that the
    // connection is then given.
    QVERIFY(RemoteTest::Trust(m_sshd, Local("known_hosts")));
    m_connection = RemoteTest::MakeConnection(Local("known_hosts"));
    QVERIFY(m_connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
}

// Qt Test calls this even after initTestCase skipped or failed, so m_connection may still be null,
// which reset() accepts. The connection goes before the server it talks to.
void TestTransfers::cleanupTestCase()
{
    m_connection.reset();
    m_sshd.Stop();
}

// The sizes sit on and around the request sizes the row names give, 32768 bytes for a read and
// 65536 for a write, where an error of one byte or one block would show. The two large rows,
// 4206649 and 6292233 bytes, are twice and three times what may be in flight plus an uneven rest,
// so requests have to be refilled while answers come in.
void TestTransfers::fileRoundTrip_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("one read request less one") << 32767;
    QTest::newRow("one read request") << 32768;
    QTest::newRow("one read request and one") << 32769;
    QTest::newRow("more than the reads in flight") << 64 * 32768 * 2 + 12345;
    QTest::newRow("one write request") << 65536;
    QTest::newRow("one write request and one") << 65537;
    QTest::newRow("more than the writes in flight") << 32 * 65536 * 3 + 777;
}

// The upload is checked on the server's disk before the download starts; otherwise an error made
// the same way in both directions could cancel out. The size is part of each file name, so rows do
// not overwrite each other's files.
void TestTransfers::fileRoundTrip()
{
    QFETCH(int, size);
    const QByteArray content = RandomBytes(size);
    const QString tag = QString::number(size);
    QVERIFY(WriteLocal(Local("up/" + tag), content));
    // A call that waits returns 1 for success and 0 for failure; one that does not wait returns a
    // positive job number instead, as transferNotWaitedForRunsOn shows.
    QCOMPARE(m_connection->UploadFile(Local("up/" + tag), Remote("file_" + tag), true), qint64(1));
    QCOMPARE(RemoteTest::ReadAll(Remote("file_" + tag)), content);
    // The download does not get its folder for free: transferThatCannotStartFailsAtOnce expects 0
    // when the local folder is missing.
    QVERIFY(QDir().mkpath(Local("down")));
    QCOMPARE(m_connection->DownloadFile(Remote("file_" + tag), Local("down/" + tag), true), qint64(1));
    QCOMPARE(RemoteTest::ReadAll(Local("down/" + tag)), content);
    // Over an existing, longer file.
    QVERIFY(WriteLocal(Local("down/longer"), RandomBytes(size + 1000)));
    QCOMPARE(m_connection->DownloadFile(Remote("file_" + tag), Local("down/longer"), true), qint64(1));
    // For size 1 the old file has 1001 bytes; writing in place without cutting it would leave 1000
    // old bytes after the new one.
    QCOMPARE(RemoteTest::ReadAll(Local("down/longer")), content);
}

// The names hold a space, a quote, a leading dot and double dots inside a name, which must be
// neither mangled nor taken for a parent folder. The empty "backup" folder has no file to bring it
// along, so it must be created for its own sake.
void TestTransfers::directoryRoundTrip()
{
    const QString source = Local("tree/run 1");
    QVERIFY(WriteLocal(source + "/input_file", "-sim 1\n"));
    QVERIFY(WriteLocal(source + "/.hidden", RandomBytes(100)));
    QVERIFY(WriteLocal(source + "/restart/bob's data", RandomBytes(70000)));
    QVERIFY(WriteLocal(source + "/restart/deeper/..dots", "two dots first"));
    QVERIFY(WriteLocal(source + "/restart/deeper/a..b", RandomBytes(3)));
    QVERIFY(QDir().mkpath(source + "/backup"));
    const QMap<QString, QByteArray> tree = Tree(source);
    // Four folders or files at the top (input_file, .hidden, restart, backup) and four below
    // restart. The count proves that Tree() sees hidden and empty entries; if it missed them, it
    // would miss them on both sides and the comparisons below would still pass.
    QCOMPARE(tree.size(), 8);

    QVERIFY(m_connection->CreateDirectory(Remote("runs"), false));
    // The target is the parent: the source's last path part, "run 1", is created below "runs".
    QCOMPARE(m_connection->UploadDirectory(source, Remote("runs"), true), qint64(1));
    QCOMPARE(Tree(Remote("runs/run 1")), tree);
    // Again, over what is there now.
    QCOMPARE(m_connection->UploadDirectory(source, Remote("runs"), true), qint64(1));
    QCOMPARE(Tree(Remote("runs/run 1")), tree);

    QVERIFY(QDir().mkpath(Local("fetched")));
    QCOMPARE(m_connection->DownloadDirectory(Remote("runs/run 1"), Local("fetched"), true), qint64(1));
    QCOMPARE(Tree(Local("fetched/run 1")), tree);
    // Nothing landed beside it.
    QCOMPARE(QDir(Local("fetched")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"run 1"});
    // A path that ends in ".." names its parent, which is downloaded under its own name.
    QVERIFY(QDir().mkpath(Local("fetched2")));
    QCOMPARE(m_connection->DownloadDirectory(Remote("runs/run 1/restart/.."), Local("fetched2"), true), qint64(1));
    QCOMPARE(Tree(Local("fetched2/run 1")), tree);
}

// Each row names a remote path that cannot be downloaded as a file: one that does not exist, a
// folder, and a file without any permission.
void TestTransfers::failedDownloadKeepsOldFile_data()
{
    QTest::addColumn<QString>("remote");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("a directory") << "keep_dir";
    QTest::newRow("unreadable file") << "keep_dir/secret";
}

void TestTransfers::failedDownloadKeepsOldFile()
{
    QFETCH(QString, remote);
    QVERIFY(m_sshd.PutFile("keep_dir/secret", "no"));
    // An empty permission set takes away reading even from the owner.
    QFile::setPermissions(Remote("keep_dir/secret"), QFileDevice::Permissions());
    // The row's name is part of the folder, so the listing below sees only what this row left.
    const QString folder = Local("keep/" + QString(QTest::currentDataTag()));
    QVERIFY(WriteLocal(folder + "/result.dat", "old result"));
    QCOMPARE(m_connection->DownloadFile(Remote(remote), folder + "/result.dat", true), qint64(0));
    QCOMPARE(RemoteTest::ReadAll(folder + "/result.dat"), QByteArray("old result"));
    // No temporary file is left behind either.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"result.dat"});
    // The connection goes on.
    QVERIFY(m_connection->IsDirectory(m_sshd.Home()));
}

void TestTransfers::transferThatCannotStartFailsAtOnce()
{
    // A job that cannot start is not waited on for ever, and blocks nothing.
    QCOMPARE(m_connection->UploadFile(Local("no such file"), Remote("never"), true), qint64(0));
    // Without waiting, a job that cannot start also gives 0 and not a job number, so the caller
    // learns of it from the return value.
    QCOMPARE(m_connection->UploadFile(Local("no such file"), Remote("never"), false), qint64(0));
    QCOMPARE(m_connection->DownloadFile(Remote("x"), Local("no/such/folder/x"), true), qint64(0));
    // The remote side, the server's home, exists here, so the missing local folder is what makes
    // the call fail; the next call has the same missing folder as its target.
    QCOMPARE(m_connection->UploadDirectory(Local("no such folder"), Remote(""), true), qint64(0));
    QCOMPARE(m_connection->DownloadDirectory(Remote(""), Local("no such folder"), true), qint64(0));
    QVERIFY(!QFile::exists(Remote("never")));
    QVERIFY(m_connection->IsDirectory(m_sshd.Home()));
    // A following job completes, which it could not if one of the failed ones still held the
    // queue.
    QCOMPARE(m_connection->WriteRemoteFile("after", Remote("after")), qint64(1));
}

// "old" selects what lies at the target beforehand, and inMemory selects WriteRemoteFile over
// UploadFile, so both ways of uploading meet an old copy and a link.
void TestTransfers::uploadReplacesOldCopy_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<bool>("inMemory");
    QTest::newRow("longer old copy") << "longer" << false;
    QTest::newRow("shorter old copy") << "shorter" << false;
    QTest::newRow("bytes over an old copy") << "longer" << true;
    QTest::newRow("executable old copy") << "executable" << false;
    QTest::newRow("link to a file elsewhere") << "link" << false;
    QTest::newRow("link to nothing") << "dangling" << true;
}

// The whole upload takes the old copy's place, with the old copy's mode;
// a link there is replaced, and what it points to stays as it was. Nothing
// else is left in the folder.
void TestTransfers::uploadReplacesOldCopy()
{
    QFETCH(QString, old);
    QFETCH(bool, inMemory);
    const QByteArray content = RandomBytes(300000);
    const QByteArray elsewhere = RandomBytes(1000);
    const QString relative = QStringLiteral("replace/%1").arg(QTest::currentDataTag());
    // The folder is made explicitly because the link rows place their target with QFile::link,
    // which creates no folders.
    QVERIFY(m_sshd.MakeDirectory(relative));
    QVERIFY(m_sshd.PutFile("replace/elsewhere " + old, elsewhere));
    const QString folder = Remote(relative);
    const QString target = folder + "/wing.grd";
    const QString linked = Remote("replace/elsewhere " + old);
    // The "dangling" link points to replace/missing, which must not exist before or after the
    // upload.
    if (old == "link" || old == "dangling")
        QVERIFY(QFile::link(old == "link" ? linked : Remote("replace/missing"), target));
    else
        QVERIFY(m_sshd.PutFile(relative + "/wing.grd", RandomBytes(old == "shorter" ? 1000 : 500000)));
    // This is mode 0755, rwxr-xr-x.
    const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::ExeOther;
    if (old == "executable")
        QVERIFY(QFile::setPermissions(target, executable));
    QVERIFY(WriteLocal(Local("replacement"), content));

    const qint64 result = inMemory ? m_connection->WriteRemoteFile(content, target)
                                   : m_connection->UploadFile(Local("replacement"), target, true);
    QCOMPARE(result, qint64(1));
    // Asked first, because reading the target follows a link: an upload written through the link
    // would still show the right content below.
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(RemoteTest::ReadAll(target), content);
    QCOMPARE(RemoteTest::ReadAll(linked), elsewhere);
    // Writing through the dangling link would have created this file.
    QVERIFY(!QFileInfo::exists(Remote("replace/missing")));
    // permissions() also reports the current user's rights in separate bits, so only the bits set
    // above are compared.
    if (old == "executable")
        QCOMPARE(QFileInfo(target).permissions() & executable, executable);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"wing.grd"});
}

// Both spellings of the folder are tried, without and with a trailing slash. Both listings are
// needed, since a leftover could lie beside the folder or inside it.
void TestTransfers::uploadOntoFolderFails()
{
    QVERIFY(m_sshd.PutFile("onto/grids/kept", "kept"));
    QVERIFY(WriteLocal(Local("onto"), "never"));
    QCOMPARE(m_connection->UploadFile(Local("onto"), Remote("onto/grids"), true), qint64(0));
    QCOMPARE(m_connection->WriteRemoteFile("never", Remote("onto/grids/")), qint64(0));
    QCOMPARE(RemoteTest::ReadAll(Remote("onto/grids/kept")), QByteArray("kept"));
    QCOMPARE(QDir(Remote("onto")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"grids"});
    QCOMPARE(QDir(Remote("onto/grids")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"kept"});
    QVERIFY(m_connection->IsDirectory(Remote("onto/grids")));
}

// A server that refuses every write past a megabyte (as a full disk would)
// while more are in flight: the upload fails with the server's reason, every
// answer is collected, the old copy stays as it was with nothing beside it,
// and the connection serves the next job.
void TestTransfers::refusedWritesKeepOldCopy()
{
    // A server of its own keeps the size limit away from the other tests. It is declared before
    // the connection and so is destroyed after it.
    CLoopbackSshd limited;
    SLoopbackSshdOptions options;
    // The limit is 1048576 bytes and the content below has 3145728, so the upload starts well and
    // is refused on the way.
    options.sftpFileSizeLimit = 1 << 20;
    QVERIFY2(limited.Start(options), qPrintable(limited.ErrorText()));
    QVERIFY(RemoteTest::Trust(limited, Local("limited_known_hosts")));
    const auto connection = RemoteTest::MakeConnection(Local("limited_known_hosts"));
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", limited.Port(), limited.User(), limited.Password()));
    const QByteArray old = RandomBytes(5000);
    QVERIFY(limited.PutFile("grids/wing.grd", old));
    const QString folder = limited.Home() + "/grids";
    const QString target = folder + "/wing.grd";
    const QByteArray content = RandomBytes(3 << 20);
    QVERIFY(WriteLocal(Local("too_big"), content));

    RemoteTest::CLogCapture log;
    QCOMPARE(connection->UploadFile(Local("too_big"), target, true), qint64(0));
    QCOMPARE(RemoteTest::ReadAll(target), old);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"wing.grd"});
    QCOMPARE(connection->WriteRemoteFile(content, target), qint64(0));
    QCOMPARE(RemoteTest::ReadAll(target), old);
    // Not waited for, the job's reason reaches the log.
    const qint64 job = connection->UploadFile(Local("too_big"), target, false);
    // The job could start, so it gets a number although it is bound to fail; the refusal comes
    // later and is visible only in the log.
    QVERIFY(job > 0);
    const QStringList reason = {QStringLiteral("Transfer %1 failed: Cannot write %2").arg(job).arg(target),
                                QStringLiteral("the server reported a failure")};
    // The call has already returned, so the log is polled until a line holds both parts of the
    // reason. On a timeout the whole captured log is printed.
    QVERIFY2(RemoteTest::WaitFor([&]() { return !RemoteTest::CLogCapture::Matching(reason).isEmpty(); }),
             qPrintable(RemoteTest::CLogCapture::Lines().join('\n')));
    QCOMPARE(RemoteTest::ReadAll(target), old);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"wing.grd"});
    // What fits replaces it.
    const QByteArray fits = RandomBytes(100000);
    QVERIFY(WriteLocal(Local("fits"), fits));
    // 100000 bytes are below the limit, so this shows that the same connection and target still
    // work after three refused uploads.
    QCOMPARE(connection->UploadFile(Local("fits"), target, true), qint64(1));
    QCOMPARE(RemoteTest::ReadAll(target), fits);
    QVERIFY(connection->IsFile(target));
}

void TestTransfers::transferNotWaitedForRunsOn()
{
    const QByteArray content = RandomBytes(1 << 20);
    QVERIFY(WriteLocal(Local("nowait"), content));
    const qint64 first = m_connection->UploadFile(Local("nowait"), Remote("nowait"), false);
    // file_1 comes from the "one byte" row of fileRoundTrip, so this test cannot pass when it is
    // run alone.
    const qint64 second = m_connection->DownloadFile(Remote("file_1"), Local("nowait_down"), false);
    QVERIFY(first > 0);
    // Job numbers grow in the order the jobs are handed over.
    QVERIFY(second > first);
    QVERIFY(RemoteTest::WaitFor([&]() { return RemoteTest::ReadAll(Remote("nowait")) == content; }));
    // Existence is enough here, as a download takes its final name only once it is whole.
    QVERIFY(RemoteTest::WaitFor([&]() { return QFile::exists(Local("nowait_down")); }));
    // Waited jobs still work afterwards.
    QVERIFY(m_connection->IsFile(Remote("nowait")));
}

QTEST_GUILESS_MAIN(TestTransfers)
#include "tst_transfers.moc"
