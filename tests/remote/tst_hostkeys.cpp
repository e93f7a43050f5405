// Host keys are checked before anything of the user goes to the server: an
// unknown key is shown with its SHA-256 fingerprint and trusted only on Yes,
// and then remembered; a changed key is refused before any login attempt.

#include "remotetestsupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
// What the server logged after offset, once it has logged the end of the
// connection there.
QByteArray LogOfFinishedConnection(const CLoopbackSshd &sshd, qint64 offset)
{
    QByteArray part;
    // The result of the wait is not used. If no end shows up in time, the caller gets what was
    // logged so far and its own checks fail with that text.
    RemoteTest::WaitFor([&]() {
        // Read afresh on each try and cut at the offset, so that the end of an earlier connection
        // does not stop the wait.
        part = sshd.Log().mid(int(offset));
        return part.contains("Connection closed") || part.contains("Received disconnect")
               || part.contains("Disconnected from") || part.contains("Connection reset");
    });
    return part;
}
} // namespace

// One server, and so one host key, serves the whole class, while init gives each test and each
// data row a known-hosts path in a new folder. No test can therefore profit from a key that
// another one trusted.
class TestHostKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void unknownKeyTrustedIsRemembered();
    void unknownKeyNotTrustedIsRefused_data();
    void unknownKeyNotTrustedIsRefused();
    void changedKeyRefusedBeforeLogin();

private:
    CLoopbackSshd m_sshd;
    // Held by pointer so that init can replace it; the old folder is deleted with its content at
    // that moment.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_knownHosts;
};

void TestHostKeys::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
}

void TestHostKeys::cleanupTestCase()
{
    m_sshd.Stop();
}

void TestHostKeys::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Only the path is set. Neither the file nor its "ssh" folder is made here, so a test that
    // wants a file there has to make the folder first.
    m_knownHosts = m_folder->filePath("ssh/known_hosts");
}

void TestHostKeys::unknownKeyTrustedIsRemembered()
{
    RemoteTest::CPromptScope prompts;
    // Queued before the connect, because the question comes up inside that call and is answered
    // from the queue.
    prompts.Service().QueueButton(PromptButton_Yes);
    {
        // Lives only in this block, so the second connection further down is a new object.
        const auto connection = RemoteTest::MakeConnection(m_knownHosts);
        QVERIFY(connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
        QVERIFY(connection->IsConnected());
        QVERIFY(connection->IsDirectory(m_sshd.Home()));
    }
    QCOMPARE(prompts.Service().Transcript().size(), 1);
    const CScriptedPromptService::SAsked question = prompts.Service().Transcript().at(0);
    QCOMPARE(question.title, QString("Unknown Host Key"));
    const QString fingerprint = m_sshd.HostKeyFingerprint();
    QVERIFY(fingerprint.startsWith("SHA256:"));
    QVERIFY2(question.text.contains(fingerprint), qPrintable(question.text));
    QVERIFY(question.text.contains(QString("[127.0.0.1]:%1").arg(m_sshd.Port())));

    // Remembered in the given file, under "[host]:port", the server's own key.
    const QList<QByteArray> lines = RemoteTest::ReadAll(m_knownHosts).trimmed().split('\n');
    // Without trimmed() the line break at the end would give a second, empty element and a count
    // of 2.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(QString::fromLatin1(lines.at(0)), m_sshd.KnownHostsLine());

    // A later connection asks nothing.
    const auto again = RemoteTest::MakeConnection(m_knownHosts);
    QVERIFY(again->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
    // Still the one question from the first connect.
    QCOMPARE(prompts.Service().Transcript().size(), 1);
}

void TestHostKeys::unknownKeyNotTrustedIsRefused_data()
{
    QTest::addColumn<bool>("asked");
    QTest::newRow("the user says No") << true;
    // Nobody to ask (the batch road): the default answer, No.
    QTest::newRow("no prompt service") << false;
}

void TestHostKeys::unknownKeyNotTrustedIsRefused()
{
    QFETCH(bool, asked);
    RemoteTest::CPromptScope prompts;
    // Queued in both rows, but in the second the scripted service is taken away again, so this
    // answer is not used there.
    prompts.Service().QueueButton(PromptButton_No);
    if (!asked)
        Prompt::Install(nullptr);
    // Marks where the log ends now, so that only what this connection causes is searched.
    const qint64 logOffset = m_sshd.LogSize();
    const auto connection = RemoteTest::MakeConnection(m_knownHosts);
    QVERIFY(!connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
    QVERIFY(!connection->IsConnected());
    if (asked) {
        QCOMPARE(prompts.Count("Unknown Host Key"), 1);
        QCOMPARE(prompts.Count("Connection Failed"), 1);
        // The refusal is reported with its reason, in a second prompt after the question.
        QVERIFY(prompts.TextOf("Connection Failed").contains("not trusted"));
    } else {
        QVERIFY(prompts.Service().Transcript().isEmpty());
    }
    // Either state will do, no file or an empty one, as long as no key was stored.
    QVERIFY(RemoteTest::ReadAll(m_knownHosts).isEmpty() || !QFile::exists(m_knownHosts));
    // Waiting for the end matters: a login attempt missing from a log still being written would
    // prove nothing.
    const QByteArray log = LogOfFinishedConnection(m_sshd, logOffset);
    // Shows that the connection did reach the server, which gives the check below its meaning.
    QVERIFY2(log.contains("Connection from 127.0.0.1"), log.constData());
    // This is the SSH message with which a client begins to log in, so without it neither user
    // name nor password was offered.
    QVERIFY2(!log.contains("userauth-request"), log.constData());
}

void TestHostKeys::changedKeyRefusedBeforeLogin()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_knownHosts).path()));
    QFile file(m_knownHosts);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Puts a different key on record for this server, so the one it presents counts as changed,
    // not as unknown.
    file.write((m_sshd.ForgedKnownHostsLine() + '\n').toLatin1());
    file.close();
    const QByteArray before = RemoteTest::ReadAll(m_knownHosts);

    RemoteTest::CPromptScope prompts;
    prompts.Service().QueueButton(PromptButton_Yes); // would trust, were it asked
    const qint64 logOffset = m_sshd.LogSize();
    const auto connection = RemoteTest::MakeConnection(m_knownHosts);
    QVERIFY(!connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
    // A changed key is not put to the user as a question; the queued Yes stays unused.
    QCOMPARE(prompts.Count("Unknown Host Key"), 0);
    QCOMPARE(prompts.Count("Connection Failed"), 1);
    const QString text = prompts.TextOf("Connection Failed");
    QVERIFY2(text.contains(QString("[127.0.0.1]:%1").arg(m_sshd.Port())), qPrintable(text));
    QVERIFY2(text.contains("changed"), qPrintable(text));
    // The message gives the fingerprint of the key the server presented now, for the user to
    // compare.
    QVERIFY(text.contains(m_sshd.HostKeyFingerprint()));
    QVERIFY(!text.contains(m_sshd.Password()));
    // The stored key is neither replaced nor added to, so the next connect is refused just the
    // same.
    QCOMPARE(RemoteTest::ReadAll(m_knownHosts), before);

    const QByteArray log = LogOfFinishedConnection(m_sshd, logOffset);
    QVERIFY2(log.contains("Connection from 127.0.0.1"), log.constData());
    QVERIFY2(!log.contains("userauth-request"), log.constData());
}

QTEST_GUILESS_MAIN(TestHostKeys)
#include "tst_hostkeys.moc"
