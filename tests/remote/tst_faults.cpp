// Faults while a job is waited on: a connection lost under it fails the job
// and frees the connection for the next one; a second waited transfer is
// refused while one waits, a transfer not waited for starts at once; a
// cancelled upload leaves the server as it was.

#include "remotetestsupport.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace
{
// Calls action once, from the running event loop, as soon as ready() holds.
void WhenReady(QObject *owner, std::function<bool()> ready, std::function<void()> action)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, action]() {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

QByteArray FaultPattern(int size, int shift)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((qint64(i) * 7919) >> shift);
    return bytes;
}

// The bytes of a file, or of the files right in a folder (hidden ones too).
qint64 FolderBytes(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return info.exists() ? info.size() : 0;
    qint64 bytes = 0;
    for (const QFileInfo &entry : QDir(path).entryInfoList(QDir::Files | QDir::Hidden))
        bytes += entry.size();
    return bytes;
}
} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lostConnectionFailsWaitedJob();
    void busyConnectionRefusesSecondWait();
    void disconnectEndsWaitedJob();
    void downloadAppearsOnlyWhenComplete();
    void cancelledUploadKeepsOldCopy_data();
    void cancelledUploadKeepsOldCopy();

private:
    QString Remote(const QString &relative) const { return m_sshd.Home() + '/' + relative; }

    CLoopbackSshd m_sshd;
    QTemporaryDir m_folder;
};

void TestFaults::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
    QVERIFY(RemoteTest::Trust(m_sshd, m_folder.filePath("known_hosts")));
    QVERIFY(m_sshd.PutFile("data/present", "here"));
}

void TestFaults::cleanupTestCase()
{
    m_sshd.Stop();
}

void TestFaults::lostConnectionFailsWaitedJob()
{
    CTcpRelay relay;
    QVERIFY(relay.Listen(m_sshd.Port()));
    QVERIFY(RemoteTest::Trust(m_sshd, m_folder.filePath("known_hosts"), relay.Port()));
    RemoteTest::CPromptScope prompts;
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", relay.Port(), m_sshd.User(), m_sshd.Password()));
    // A successful job first, so a stale "Success" would show.
    QVERIFY(connection->IsFile(Remote("data/present")));

    // The request is held at the relay, and the relay cut while the job waits.
    relay.Pause();
    WhenReady(this, [&]() { return relay.HeldBytes() > 0; }, [&]() { relay.Cut(); });
    const CDataPack info = connection->GetPathInfo(Remote("data/present"));
    QCOMPARE(info.GetString("JobInfo", QString()), QString("pathInfo"));
    QVERIFY(!info.GetBool("Success", true));
    QVERIFY(!info.GetString("Error", QString()).isEmpty());
    QVERIFY(!info.GetBool("IsExist", false));
    QVERIFY(!info.GetBool("IsFile", false));
    QCOMPARE(prompts.Count("Connection Failed"), 1);
    QVERIFY(!connection->IsConnected());

    // No stale job blocks the connection: connected again, jobs run.
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
    QVERIFY(connection->IsFile(Remote("data/present")));
    QCOMPARE(connection->WriteRemoteFile("again", Remote("data/again")), qint64(1));
}

void TestFaults::busyConnectionRefusesSecondWait()
{
    CTcpRelay relay;
    QVERIFY(relay.Listen(m_sshd.Port()));
    QVERIFY(RemoteTest::Trust(m_sshd, m_folder.filePath("known_hosts"), relay.Port()));
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", relay.Port(), m_sshd.User(), m_sshd.Password()));
    const QString local = m_folder.filePath("upload.txt");
    {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("uploaded while another job waited");
    }

    qint64 waitedTransfer = -2;
    qint64 written = -2;
    qint64 notWaited = -2;
    bool recordEmpty = false;
    bool madeDirectory = true;
    bool connectedMeanwhile = true;
    relay.Pause();
    WhenReady(this, [&]() { return relay.HeldBytes() > 0; },
              [&]() {
                  // Inside the first job's wait: these arrive as other GUI events would.
                  waitedTransfer = connection->UploadFile(local, Remote("data/refused"), true);
                  written = connection->WriteRemoteFile("x", Remote("data/refused2"));
                  recordEmpty = connection->GetPathInfo(Remote("data")).IsEmpty();
                  madeDirectory = connection->CreateDirectory(Remote("data/refused3"), false);
                  connectedMeanwhile = connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(),
                                                                       m_sshd.Password());
                  notWaited = connection->UploadFile(local, Remote("data/started"), false);
                  relay.Resume();
              });
    QVERIFY(connection->IsDirectory(Remote("data")));
    QCOMPARE(waitedTransfer, qint64(0));
    QCOMPARE(written, qint64(-1));
    QVERIFY(recordEmpty);
    QVERIFY(!madeDirectory);
    QVERIFY(!connectedMeanwhile);
    QVERIFY(notWaited > 0);
    QVERIFY(RemoteTest::WaitFor(
        [&]() { return RemoteTest::ReadAll(Remote("data/started")) == RemoteTest::ReadAll(local); }));
    QVERIFY(!QFile::exists(Remote("data/refused")));
    QVERIFY(!QFile::exists(Remote("data/refused2")));
    QVERIFY(!QFile::exists(Remote("data/refused3")));
    QVERIFY(connection->IsConnected());
}

void TestFaults::disconnectEndsWaitedJob()
{
    // Disconnecting from inside the wait ends the job instead of leaving it.
    CTcpRelay relay;
    QVERIFY(relay.Listen(m_sshd.Port()));
    QVERIFY(RemoteTest::Trust(m_sshd, m_folder.filePath("known_hosts"), relay.Port()));
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", relay.Port(), m_sshd.User(), m_sshd.Password()));
    relay.Pause();
    WhenReady(this, [&]() { return relay.HeldBytes() > 0; }, [&]() { connection->Disconnect(); });
    RemoteTest::CPromptScope prompts;
    QVERIFY(!connection->IsDirectory(Remote("data")));
    QVERIFY(!connection->IsConnected());
    QVERIFY(prompts.Service().Transcript().isEmpty());
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
    QVERIFY(connection->IsDirectory(Remote("data")));
}

void TestFaults::downloadAppearsOnlyWhenComplete()
{
    QByteArray content(16 << 20, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char((qint64(i) * 7919) >> 5);
    QVERIFY(m_sshd.PutFile("data/large", content));
    CTcpRelay relay;
    QVERIFY(relay.Listen(m_sshd.Port()));
    QVERIFY(RemoteTest::Trust(m_sshd, m_folder.filePath("known_hosts"), relay.Port()));
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", relay.Port(), m_sshd.User(), m_sshd.Password()));
    const QString folder = m_folder.filePath("landing");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + "/large";
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Halfway (a few MB in, the rest of the requests held at the relay) the
    // old file is untouched, and nothing else has a name in the folder.
    bool checked = false;
    QStringList duringEntries;
    QByteArray duringContent;
    const qint64 start = relay.BytesToClient();
    WhenReady(this, [&]() { return relay.BytesToClient() - start > (1 << 20); },
              [&]() {
                  relay.Pause();
                  checked = true;
                  duringEntries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
                  duringContent = RemoteTest::ReadAll(target);
                  relay.Resume();
              });
    QCOMPARE(connection->DownloadFile(m_sshd.Home() + "/data/large", target, true), qint64(1));
    QVERIFY(checked);
    QCOMPARE(duringEntries, QStringList{"large"});
    QCOMPARE(duringContent, QByteArray("old"));
    QCOMPARE(RemoteTest::ReadAll(target), content);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"large"});
}

void TestFaults::cancelledUploadKeepsOldCopy_data()
{
    QTest::addColumn<bool>("inMemory");
    QTest::addColumn<bool>("oldCopy");
    QTest::newRow("file, none there") << false << false;
    QTest::newRow("file over an old copy") << false << true;
    QTest::newRow("bytes, none there") << true << false;
    QTest::newRow("bytes over an old copy") << true << true;
}

// The user cancels an upload halfway and the caller drops the connection as
// soon as the call returns, as the run dialog does: the part written is gone
// by then, and an old copy is as it was, though the server is slow to take
// the upload. While it ran, the part had a name of its own.
void TestFaults::cancelledUploadKeepsOldCopy()
{
    QFETCH(bool, inMemory);
    QFETCH(bool, oldCopy);
    const QByteArray content = FaultPattern(8 << 20, 3);
    const QByteArray old = FaultPattern(3 << 20, 5);
    const QString local = m_folder.filePath("upload.big");
    {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    const QString relative = QStringLiteral("cancel/%1").arg(QTest::currentDataTag());
    QVERIFY(m_sshd.MakeDirectory(relative));
    if (oldCopy)
        QVERIFY(m_sshd.PutFile(relative + "/grid.cgns", old));
    const QString folder = Remote(relative);
    const QString target = folder + "/grid.cgns";
    const qint64 before = FolderBytes(folder);

    CTcpRelay relay;
    QVERIFY(relay.Listen(m_sshd.Port()));
    QVERIFY(RemoteTest::Trust(m_sshd, m_folder.filePath("known_hosts"), relay.Port()));
    auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", relay.Port(), m_sshd.User(), m_sshd.Password()));
    RemoteTest::CPromptScope prompts;
    // A megabyte reaches the server, the rest is held: the cancel comes with
    // part of the file written.
    relay.PassThenPause(1 << 20);
    bool cancelled = false;
    qint64 partSize = 0;
    QByteArray targetAtCancel;
    WhenReady(this, [&]() { return FolderBytes(folder) != before && relay.HeldBytes() > 0; },
              [&]() {
                  cancelled = true;
                  partSize = FolderBytes(folder) - FolderBytes(target);
                  targetAtCancel = QFileInfo::exists(target) ? RemoteTest::ReadAll(target) : QByteArray("<none>");
                  connection->CancelWait();
                  relay.Resume();
              });
    const qint64 result = inMemory ? connection->WriteRemoteFile(content, target)
                                   : connection->UploadFile(local, target, true);
    const bool wasCancelled = connection->WasCancelled();
    const bool stillConnected = connection->IsConnected();
    connection.reset();

    QVERIFY(cancelled);
    QCOMPARE(result, qint64(0));
    QVERIFY(wasCancelled);
    QVERIFY(!stillConnected);
    QVERIFY(partSize > 0);
    QVERIFY(partSize < content.size());
    QCOMPARE(targetAtCancel, oldCopy ? old : QByteArray("<none>"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             oldCopy ? QStringList{"grid.cgns"} : QStringList());
    if (oldCopy)
        QCOMPARE(RemoteTest::ReadAll(target), old);
    QVERIFY(prompts.Service().Transcript().isEmpty());

    // A new connect is not a cancelled one, and uploads whole.
    connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
    QVERIFY(!connection->WasCancelled());
    QCOMPARE(connection->UploadFile(local, target, true), qint64(1));
    QCOMPARE(RemoteTest::ReadAll(target), content);
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
