// The connection before any server answers: refusals without a connection,
// servers that do not exist, ports out of range, a server that never speaks,
// and the factory every user gets its connection from.

#include "core/services/preferences.h"
#include "core/services/secretstore.h"
#include "core/services/taskbusyindicator.h"
#include "remotetestsupport.h"
#include "remote/remoteconnectionfactory.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// The busy indicator as the user meets it: once shown it runs until closed,
// and the user presses its Cancel from its loop.
class CCancellingBusyIndicator : public ITaskBusyIndicator
{
public:
    // The indicator keeps the label pointer and writes through it, so the caller's string must
    // outlive it.
    CCancellingBusyIndicator(std::function<void()> pressCancel, QString *label)
        : m_pressCancel(std::move(pressCancel)), m_label(label)
    {
    }
    void SetCancelButtonText(const QString &) override {}
    void SetLabelText(const QString &text) override { *m_label = text; }
    // The zero timer is queued before the loop starts, so the press arrives only while loop.exec()
    // is handling events, as a user's click would. The loop is also the timer's context: if it
    // goes without having run, the press is dropped with it.
    void Exec() override
    {
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(0, &loop, m_pressCancel);
        // A Close that came before Exec found no loop to quit; entering one now would wait for a
        // second Close.
        if (!m_closed)
            loop.exec();
        // The loop lives on this stack frame, so the pointer is cleared before a later Close could
        // reach a dead object.
        m_loop = nullptr;
    }
    // Works before, during and after Exec: the flag covers an Exec still to come, the quit ends
    // one that is running.
    void Close() override
    {
        m_closed = true;
        if (m_loop)
            m_loop->quit();
    }

private:
    std::function<void()> m_pressCancel;
    QString *m_label;
    QEventLoop *m_loop = nullptr;
    // Not reset once set, so after Close a further Exec returns at once and presses nothing.
    bool m_closed = false;
};
} // namespace

class TestBasics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void notConnectedRefusesEverything();
    void unknownServerIdGivesFalseSilently();
    void unknownAuthenticationTypeGivesFalse();
    void portOutsideRangeRefused_data();
    void portOutsideRangeRefused();
    void missingHostRefused();
    void silentServerEndsAtTimeout();
    void cancelledWaitOnSilentServer();
    void factoryIsReplaceable();

private:
    QTemporaryDir m_folder;
};

// Qt Test runs this once before the first test, and a failure here keeps the tests from running.
void TestBasics::initTestCase()
{
    QVERIFY(m_folder.isValid());
    CPreferences::Instance()->SetSecretStore(std::make_shared<CMemorySecretStore>());
}

// Each kind of call has its own sign of refusal, all checked on one fresh connection: an empty
// result, false, or -1 for what otherwise gives a count or an id.
void TestBasics::notConnectedRefusesEverything()
{
    RemoteTest::CPromptScope prompts;
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    // The spy is attached before the first call, so a closed signal from any of them is counted,
    // including from StopRunner(1), whose runner was never started.
    QSignalSpy closed(connection.get(), &IRemoteConnection::SignalRunnerProcessClosed);
    QVERIFY(!connection->IsConnected());
    QVERIFY(connection->GetPathInfo("/tmp").IsEmpty());
    QVERIFY(!connection->IsExist("/tmp"));
    QVERIFY(connection->ListDirectory("/tmp").IsEmpty());
    QVERIFY(!connection->CreateDirectory("/tmp/x", true));
    QVERIFY(!connection->RemoveFile("/tmp/x"));
    QVERIFY(!connection->Rename("/tmp/x", "/tmp/y"));
    QCOMPARE(connection->UploadFile(m_folder.filePath("known_hosts"), "/tmp/x", true), qint64(-1));
    QCOMPARE(connection->DownloadFile("/tmp/x", m_folder.filePath("x"), false), qint64(-1));
    QCOMPARE(connection->UploadDirectory(m_folder.path(), "/tmp", true), qint64(-1));
    QCOMPARE(connection->DownloadDirectory("/tmp", m_folder.path(), true), qint64(-1));
    QCOMPARE(connection->WriteRemoteFile("x", "/tmp/x"), qint64(-1));
    QCOMPARE(connection->RunCommand("true", false), qint64(-1));
    QVERIFY(connection->ReadStandardOutput(1).isEmpty());
    QVERIFY(connection->ReadStandardError(1).isEmpty());
    connection->StopRunner(1);
    QCOMPARE(closed.count(), 0);
    QVERIFY(prompts.Service().Transcript().isEmpty());
}

void TestBasics::unknownServerIdGivesFalseSilently()
{
    RemoteTest::CPromptScope prompts;
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    // No test here adds a server under this id; the empty transcript below is what makes the
    // refusal silent.
    QVERIFY(!connection->Connect(987654));
    QVERIFY(prompts.Service().Transcript().isEmpty());
}

void TestBasics::unknownAuthenticationTypeGivesFalse()
{
    RemoteTest::CPromptScope prompts;
    CPreferences *preferences = CPreferences::Instance();
    // The 2 is the authentication type under test. The entry goes into the preferences instance
    // the tests share, hence its removal at the end.
    const qint64 id = preferences->AddRemoteServer("odd", "127.0.0.1", 22, "nobody", 2, QString(), QString());
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    QVERIFY(!connection->Connect(id));
    QVERIFY(!connection->IsConnected());
    preferences->RemoveRemoteServer(id);
}

void TestBasics::portOutsideRangeRefused_data()
{
    // port = base, plus the listener's port where the row says so.
    QTest::addColumn<qint64>("base");
    QTest::addColumn<bool>("plusListener");
    QTest::newRow("zero") << qint64(0) << false;
    QTest::newRow("negative") << qint64(-22) << false;
    QTest::newRow("one past the end") << qint64(65536) << false;
    // With the listener on port 40000, say, this row asks for 105536, whose low 16 bits are 40000
    // again; a cast to quint16 without a range check would reach the listener.
    QTest::newRow("the listener when cut to 16 bits") << qint64(65536) << true;
    // The same for a cast to 32 bits: 4294967296 + 40000 comes back as 40000. The 1 is widened
    // first because an int cannot be shifted by 32.
    QTest::newRow("the listener when cut to 32 bits") << (qint64(1) << 32) << true;
}

void TestBasics::portOutsideRangeRefused()
{
    QFETCH(qint64, base);
    QFETCH(bool, plusListener);
    // A listener on the port a cut-down number would reach shows no one came.
    QTcpServer listener;
    // Port 0 lets the system pick a free port, so the rows with the listener differ from run to
    // run.
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    const qint64 port = base + (plusListener ? listener.serverPort() : 0);
    RemoteTest::CPromptScope prompts;
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"), 5);
    QVERIFY(!connection->ConnectWithPassword("127.0.0.1", port, "nobody", "secret"));
    QCOMPARE(prompts.Count("Connection Failed"), 1);
    // The message has to name the number as asked for, 105536 in the example and not the cut-down
    // 40000.
    QVERIFY(prompts.TextOf("Connection Failed").contains(QString::number(port)));
    // QTcpServer notices a connection only when events are handled, so the loop runs for a while
    // before the check that none came.
    QTest::qWait(200);
    QVERIFY(!listener.hasPendingConnections());
}

void TestBasics::missingHostRefused()
{
    RemoteTest::CPromptScope prompts;
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"));
    // A host of blanks only counts as missing. The port is within range, so it is not what gets
    // refused.
    QVERIFY(!connection->ConnectWithPassword("  ", 22, "nobody", "secret"));
    QCOMPARE(prompts.Count("Connection Failed"), 1);
}

void TestBasics::silentServerEndsAtTimeout()
{
    // Accepts and never speaks: the connect ends at its time-out, not never.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    RemoteTest::CPromptScope prompts;
    // The last argument is the time-out in seconds; the message checked below must name the same
    // number.
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"), 2);
    QVERIFY(!connection->ConnectWithPassword("127.0.0.1", silent.serverPort(), "nobody", "secret"));
    QVERIFY(!connection->IsConnected());
    QCOMPARE(prompts.Count("Connection Failed"), 1);
    QVERIFY2(prompts.TextOf("Connection Failed").contains("no answer within 2 seconds"),
             qPrintable(prompts.TextOf("Connection Failed")));
    // The client did reach the listener, so the failure came from the silence and not from a
    // refused connection.
    QVERIFY(silent.hasPendingConnections());
}

// A server that takes the connection and never speaks: after half a second
// the busy indicator shows, and its Cancel ends the wait at once, with no
// failure told then or later.
void TestBasics::cancelledWaitOnSilentServer()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    RemoteTest::CPromptScope prompts;
    int shown = 0;
    QString label;
    // A default-made QDeadlineTimer has already expired, so inTime is false if Cancel was never
    // pressed.
    QDeadlineTimer afterCancel;
    const TaskBusyIndicatorFactory previous =
        TaskBusyIndicator::InstallFactory([&](std::function<void()> onCancel) -> std::unique_ptr<ITaskBusyIndicator> {
            // onCancel is copied because the factory's parameter is gone by the time of the press;
            // the rest is captured by reference and lives until this test returns.
            return std::make_unique<CCancellingBusyIndicator>(
                [&, onCancel]() {
                    ++shown;
                    // The second starts before onCancel runs, so it covers the whole way from the
                    // press to the return of the connect.
                    afterCancel.setRemainingTime(1000);
                    onCancel();
                },
                &label);
        });
    // A time-out of 100 seconds lies far beyond the one second allowed after the press, so it
    // cannot be what ended the wait in time.
    const auto connection = RemoteTest::MakeConnection(m_folder.filePath("known_hosts"), 100);
    const bool connected = connection->ConnectWithPassword("127.0.0.1", silent.serverPort(), "nobody", "secret");
    // Read straight after the connect returns, so that nothing below eats into the second.
    const bool inTime = !afterCancel.hasExpired();
    // Put back before the first check: a failing QVERIFY leaves the function at once, and the
    // installed factory refers to its locals.
    TaskBusyIndicator::InstallFactory(previous);
    QVERIFY(!connected);
    QCOMPARE(shown, 1);
    QVERIFY(inTime);
    QVERIFY2(label.contains(QString::number(silent.serverPort())), qPrintable(label));
    QVERIFY(connection->WasCancelled());
    QVERIFY(!connection->IsConnected());
    // Whatever the abandoned attempt still reports comes to nothing.
    QTest::qWait(300);
    QVERIFY(prompts.Service().Transcript().isEmpty());
    // A new attempt is no cancelled one.
    QVERIFY(!connection->ConnectWithPassword("  ", 22, "nobody", "secret"));
    // The blank host makes this attempt fail by itself, which shows that the flag tells of the
    // latest attempt and is not kept from the one before.
    QVERIFY(!connection->WasCancelled());
}

void TestBasics::factoryIsReplaceable()
{
    const auto made = RemoteConnections::Create();
    // The cast shows which class the built-in factory makes and gives access to Options(), which
    // is read below through the concrete type.
    const auto *real = dynamic_cast<const CBotanConnection *>(made.get());
    QVERIFY(real);
    QCOMPARE(real->Options().knownHostsFile, QDir::homePath() + "/.ssh/known_hosts");
    QCOMPARE(real->Options().timeoutSeconds, 100);

    int calls = 0;
    const QString knownHosts = m_folder.filePath("factory_known_hosts");
    const RemoteConnections::Factory previous = RemoteConnections::Install([&]() {
        ++calls;
        // The lambda's return type is deduced, so the pointer is handed over by release() into the
        // interface type that the factory returns.
        return std::unique_ptr<IRemoteConnection>(RemoteTest::MakeConnection(knownHosts, 7).release());
    });
    // Install gives back the factory it replaces; an empty one means that the built-in was in use.
    QVERIFY(!previous);
    const auto replaced = RemoteConnections::Create();
    QCOMPARE(calls, 1);
    QCOMPARE(dynamic_cast<const CBotanConnection *>(replaced.get())->Options().timeoutSeconds, 7);
    // An empty factory brings the built-in back, and the one returned is this test's own. It must
    // not stay installed, as it holds references to calls and knownHosts.
    QVERIFY(RemoteConnections::Install(RemoteConnections::Factory()));
    const auto restored = RemoteConnections::Create();
    // Still 1: the restored Create no longer passes through the test's factory.
    QCOMPARE(calls, 1);
    QCOMPARE(dynamic_cast<const CBotanConnection *>(restored.get())->Options().timeoutSeconds, 100);
}

// Gives the tests a QCoreApplication, so event loops and sockets work without a display.
QTEST_GUILESS_MAIN(TestBasics)
#include "tst_basics.moc"
