// Logging in: the password from the preferences' secret store, or asked for
// when no credential store kept it (then for the session only); a wrong one
// reported, a key file that logs in, one that is missing or refused
// reported; the password never in the debug log, a settings file or a
// message.

#include "core/debuglog.h"
#include "core/services/preferences.h"
#include "core/services/secretstore.h"
#include "nocredentialstore.h"
#include "remotetestsupport.h"

#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Tries each way of logging in against a loopback server whose host key is trusted beforehand, so
// that the only prompts left concern the login itself. Server records go into the shared
// CPreferences object through AddServer, and cleanup takes them out again after each test. A test
// then connects by record id, or directly with a password or key file, and reads the outcome from
// three places: the return value, the prompts shown, and the server's log from an offset noted
// before. Tests that look for leaked passwords save the preferences to a temporary folder and
// search what was written.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void passwordFromTheSecretStore();
    void wrongPasswordReported();
    void noStoredPasswordIsAsked_data();
    void noStoredPasswordIsAsked();
    void keyFileLogsIn();
    void badKeyFileReported_data();
    void badKeyFileReported();
    void passwordNeverShown();
    void longPortNeverCut();
    void serverWithoutSftpIsChannelError();

private:
    // The tests use type 0 for a password login and type 1 for a key file, and leave the argument
    // that does not apply empty.
    qint64 AddServer(qint64 type, const QString &password, const QString &keyFile);

    CLoopbackSshd m_sshd;
    QTemporaryDir m_folder;
    QString m_knownHosts;
    // Ids of the records the current test added, for cleanup to remove.
    QList<qint64> m_servers;
};

void TestLogin::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
    m_knownHosts = m_folder.filePath("known_hosts");
    QVERIFY(RemoteTest::Trust(m_sshd, m_knownHosts));
    // Has to be in place before the first AddServer, because a record's password goes to this
    // store and not into the record.
    CPreferences::Instance()->SetSecretStore(std::make_shared<CMemorySecretStore>());
}

void TestLogin::cleanupTestCase()
{
    m_sshd.Stop();
}

void TestLogin::init()
{
    m_servers.clear();
}

void TestLogin::cleanup()
{
    // Runs after each test and data row, failed ones too. CPreferences outlives the test object's
    // functions, so a record left behind would turn up in later tests and in the settings they
    // save.
    for (const qint64 id : m_servers)
        CPreferences::Instance()->RemoveRemoteServer(id);
}

qint64 TestLogin::AddServer(qint64 type, const QString &password, const QString &keyFile)
{
    const qint64 id = CPreferences::Instance()->AddRemoteServer("loopback", "127.0.0.1", m_sshd.Port(), m_sshd.User(),
                                                                type, password, keyFile);
    // Noted at once, so the record is removed even if the test stops at its next check.
    m_servers.append(id);
    return id;
}

void TestLogin::passwordFromTheSecretStore()
{
    RemoteTest::CPromptScope prompts;
    const qint64 id = AddServer(0, m_sshd.Password(), QString());
    // Kept out of the record: the connection can only have it from the store.
    QVERIFY(CPreferences::Instance()->GetString(QString("Remote.%1.Password").arg(id), QString()).isEmpty());
    const auto connection = RemoteTest::MakeConnection(m_knownHosts);
    QVERIFY(connection->Connect(id));
    QVERIFY(connection->IsConnected());
    QVERIFY(connection->IsDirectory(m_sshd.Home()));
    // Neither the host key nor the password was asked for.
    QVERIFY(prompts.Service().Transcript().isEmpty());
}

void TestLogin::wrongPasswordReported()
{
    RemoteTest::CPromptScope prompts;
    // The prefix makes the password wrong.
    const qint64 id = AddServer(0, "not-" + m_sshd.Password(), QString());
    const auto connection = RemoteTest::MakeConnection(m_knownHosts);
    QVERIFY(!connection->Connect(id));
    QVERIFY(!connection->IsConnected());
    QCOMPARE(prompts.Count("Connection Failed"), 1);
    QVERIFY2(prompts.TextOf("Connection Failed").contains("refused the password"),
             qPrintable(prompts.TextOf("Connection Failed")));
    // The message names the user, so that a wrong user name can be noticed as well.
    QVERIFY(prompts.TextOf("Connection Failed").contains(m_sshd.User()));
}

void TestLogin::noStoredPasswordIsAsked_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("right");

    // "right" is also the expected result of the connect, so it is false in the last row, where
    // nothing is typed.
    QTest::newRow("typed") << true << true;
    QTest::newRow("typed wrong") << true << false;
    QTest::newRow("none given") << false << false;
}

// A system without a credential store: the server, as a restart finds it,
// has no password. Connecting asks for it; the one typed lasts for the
// session and is written nowhere.
void TestLogin::noStoredPasswordIsAsked()
{
    QFETCH(bool, answered);
    QFETCH(bool, right);
    QTemporaryDir settingsFolder;
    // Set before anything is saved: the path applies to QSettings objects created afterwards, and
    // Save below is to write into this folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetSecretStore(std::make_shared<CNoCredentialStore>());
    RemoteTest::CPromptScope prompts;
    // With no password given and a store that keeps none, the connect has nothing to use and must
    // ask.
    const qint64 id = AddServer(0, QString(), QString());
    const QString typed = right ? m_sshd.Password() : "wrong-" + m_sshd.Password();
    SPromptTextAnswer answer;
    answer.accepted = answered;
    answer.text = answered ? typed : QString();
    prompts.Service().QueueText(answer);
    // Taken before the connect, so that the row without an answer can show that the server saw
    // nothing.
    const qint64 logOffset = m_sshd.LogSize();

    const auto connection = RemoteTest::MakeConnection(m_knownHosts);
    QCOMPARE(connection->Connect(id), right);
    QCOMPARE(prompts.Count("Server Password"), 1);
    QCOMPARE(prompts.Service().Transcript().first().kind, QStringLiteral("text"));
    QVERIFY(prompts.TextOf("Server Password").contains("loopback"));
    // One failure for "typed wrong", none for "typed", and none for "none given", where the user
    // backed out.
    QCOMPARE(prompts.Count("Connection Failed"), answered && !right ? 1 : 0);
    // No password given is the user's choice, nothing to report.
    QCOMPARE(connection->WasCancelled(), !answered);
    if (!answered) {
        QCOMPARE(prompts.Service().Transcript().size(), 1);
        // Gives the server time to log a connection, if there was one; checked at once, its
        // absence would mean little.
        QTest::qWait(200);
        // The password is asked for before the network is touched: without one, no connection is
        // opened.
        QVERIFY(!m_sshd.Log().mid(int(logOffset)).contains("Connection from"));
    }
    // Only a password that logged in is kept, and for this session only.
    const auto again = RemoteTest::MakeConnection(m_knownHosts);
    // A default answer waits in case the second connect asks again; it holds no password.
    prompts.Service().QueueText(SPromptTextAnswer());
    QCOMPARE(again->Connect(id), right);
    // After "typed" the kept password is used and the count stays at 1. In the other two rows
    // nothing was kept, so a second question makes it 2.
    QCOMPARE(prompts.Count("Server Password"), right ? 1 : 2);
    // The typed password can be read back while the session lasts, but a wrong one was not kept.
    QCOMPARE(preferences->GetRemotePassword(id), right ? typed : QString());

    // Forces the preferences to disk, so that the search below covers a real settings file.
    QVERIFY(preferences->Save("VORNA-test-remote", "asked"));
    // Puts back the store that initTestCase set, for the tests that follow.
    preferences->SetSecretStore(std::make_shared<CMemorySecretStore>());
    // Searches the settings folder and also m_folder, where the known-hosts file is written.
    for (const QString &folder : {settingsFolder.path(), m_folder.path()}) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QVERIFY2(!RemoteTest::ReadAll(path).contains(typed.toUtf8()), qPrintable(path));
        }
    }
    // Shows that the save did produce the file; without it the search could pass by finding
    // nothing to read.
    QVERIFY(QFileInfo::exists(QSettings("VORNA-test-remote", "asked").fileName()));
}

void TestLogin::keyFileLogsIn()
{
    RemoteTest::CPromptScope prompts;
    // No password goes into this record, so the key file is the only way in.
    const qint64 id = AddServer(1, QString(), m_sshd.ClientKeyFile());
    const auto connection = RemoteTest::MakeConnection(m_knownHosts);
    QVERIFY(connection->Connect(id));
    QVERIFY(connection->IsFile(m_sshd.Home() + "/.ssh/authorized_keys"));
    // A login by key asks nothing, not even for a password.
    QVERIFY(prompts.Service().Transcript().isEmpty());
}

void TestLogin::badKeyFileReported_data()
{
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << true << "Cannot read the private key file";
    QTest::newRow("key the server does not know") << false << "refused the key";
}

void TestLogin::badKeyFileReported()
{
    QFETCH(bool, missing);
    QFETCH(QString, reason);
    RemoteTest::CPromptScope prompts;
    // The first row names a file that does not exist; the second a readable key that the server
    // does not accept, so the failure comes at a later stage.
    const QString keyFile = missing ? m_folder.filePath("no_such_key") : m_sshd.StrangerKeyFile();
    const auto connection = RemoteTest::MakeConnection(m_knownHosts);
    QVERIFY(!connection->ConnectWithKeyFile("127.0.0.1", m_sshd.Port(), m_sshd.User(), keyFile));
    QCOMPARE(prompts.Count("Connection Failed"), 1);
    QVERIFY2(prompts.TextOf("Connection Failed").contains(reason), qPrintable(prompts.TextOf("Connection Failed")));
    // The message names the key file, which tells the user which setting to correct.
    QVERIFY(prompts.TextOf("Connection Failed").contains(keyFile));
}

void TestLogin::passwordNeverShown()
{
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    // Ends in the real password, so any text that holds this one is also caught by a search for
    // the real one.
    const QString wrong = "wrong-" + m_sshd.Password();
    RemoteTest::CPromptScope prompts;
    {
        // Ends with the block, after the saved preferences and the logins have had their chance to
        // write to it.
        RemoteTest::CLogCapture log;
        const qint64 good = AddServer(0, m_sshd.Password(), QString());
        const qint64 bad = AddServer(0, wrong, QString());
        const auto connection = RemoteTest::MakeConnection(m_knownHosts);
        QVERIFY(connection->Connect(good));
        QVERIFY(!connection->Connect(bad));
        // The same connection logs in once more after the refused attempt, this time without a
        // server record.
        QVERIFY(connection->ConnectWithPassword("127.0.0.1", m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
        QVERIFY(connection->IsDirectory(m_sshd.Home()));
        QVERIFY(CPreferences::Instance()->Save("VORNA-test-remote", "login"));

        // The debug log was on and wrote something, never a password.
        QVERIFY(!log.Matching({"Connecting to 127.0.0.1"}).isEmpty());
        for (const QString &message : qAsConst(log.Lines())) {
            QVERIFY2(!message.contains(m_sshd.Password()), qPrintable(message));
            QVERIFY2(!message.contains(wrong), qPrintable(message));
        }
    }
    // Only the connect with the wrong password was reported.
    QCOMPARE(prompts.Count("Connection Failed"), 1);
    for (const auto &asked : prompts.Service().Transcript())
        QVERIFY2(!asked.text.contains(m_sshd.Password()), qPrintable(asked.text));
    // The record is stored as bytes: look for the texts in every encoding a
    // string can take there, and make sure the server record itself is found.
    const auto holds = [](const QByteArray &bytes, const QString &text) {
        QByteArray big;
        QByteArray little;
        for (const QChar c : text) {
            // Builds the text as UTF-16 in both byte orders: "A", code 0x0041, becomes 00 41 in
            // one and 41 00 in the other. UTF-8 is tried in the return line.
            big.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
            little.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        }
        return bytes.contains(text.toUtf8()) || bytes.contains(big) || bytes.contains(little);
    };
    QSettings stored("VORNA-test-remote", "login");
    // Starts with the raw file and adds each value as QSettings reads it, because a settings file
    // may escape bytes and so hide a text from a plain search.
    QByteArray everything = RemoteTest::ReadAll(stored.fileName());
    for (const QString &key : stored.allKeys()) {
        const QVariant value = stored.value(key);
        everything += value.toByteArray() + value.toString().toUtf8();
    }
    QVERIFY(holds(everything, "127.0.0.1"));
    QVERIFY(holds(everything, m_sshd.User()));
    QVERIFY(!holds(everything, m_sshd.Password()));
    QVERIFY(!holds(everything, wrong));
}

void TestLogin::longPortNeverCut()
{
    // The server's own port beyond 16 bits: refused, not cut down to it.
    RemoteTest::CPromptScope prompts;
    const qint64 logOffset = m_sshd.LogSize();
    const auto connection = RemoteTest::MakeConnection(m_knownHosts);
    // With port 2222 the argument is 67758, whose low 16 bits are 2222 again. A port cut to 16
    // bits would reach the running server and log in.
    QVERIFY(!connection->ConnectWithPassword("127.0.0.1", 65536 + m_sshd.Port(), m_sshd.User(), m_sshd.Password()));
    QCOMPARE(prompts.Count("Connection Failed"), 1);
    // Leaves time for a connection to appear in the log before its absence is taken as proof.
    QTest::qWait(200);
    QVERIFY(!m_sshd.Log().mid(int(logOffset)).contains("Connection from"));
}

void TestLogin::serverWithoutSftpIsChannelError()
{
    // A second server of its own, so that m_sshd keeps SFTP for the other tests.
    CLoopbackSshd plain;
    SLoopbackSshdOptions options;
    options.sftp = false;
    QVERIFY2(plain.Start(options), qPrintable(plain.ErrorText()));
    // Its host key has to be trusted too, or the connect would stop at the key question and not
    // get as far as the channel.
    QVERIFY(RemoteTest::Trust(plain, m_knownHosts));
    RemoteTest::CPromptScope prompts;
    const auto connection = RemoteTest::MakeConnection(m_knownHosts);
    // User and password are right, so what fails is what comes after the login; the connect as a
    // whole still counts as failed.
    QVERIFY(!connection->ConnectWithPassword("127.0.0.1", plain.Port(), plain.User(), plain.Password()));
    QVERIFY(!connection->IsConnected());
    // Reported under a title of its own, apart from the "Connection Failed" of a refused login.
    QCOMPARE(prompts.Count("Channel Error"), 1);
    QCOMPARE(prompts.TextOf("Channel Error"), QString("Got Channel Error"));
    // Without a connection a command is not started, which gives -1.
    QCOMPARE(connection->RunCommand("true", false), qint64(-1));
}

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
