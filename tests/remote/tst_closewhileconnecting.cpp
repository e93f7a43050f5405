// A simulation closed while its remote start still waits for the server:
// the loopback server sits behind a relay that holds what the client sends,
// so the connect waits (with the event loop running) until the close comes.
// The close cancels the connect at once; the simulation and its process go
// only after the start has returned, with no failure shown to the user.

#include "../core/plaindoubles.h"
#include "core/services/process.h"
#include "core/services/secretstore.h"
#include "frame/simulationmanager.h"
#include "remote/remoteconnectionfactory.h"
#include "remote/remotesolverrun.h"
#include "remotetestsupport.h"

#include <QMetaObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
const qint64 kClosingViewer = 71;

// Starts its solver from its own code, as a module's run command does, and
// goes on using itself once the start has returned.
class CClosingRunSimulation : public CPlainSimulation
{
public:
    explicit CClosingRunSimulation(bool *deleted) : m_deleted(deleted) {}
    ~CClosingRunSimulation() override { *m_deleted = true; }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }

    bool StartSolver(CProcess &process)
    {
        const bool started = process.Start(QStringLiteral("/bin/true"), {});
        m_startReturned = true;
        m_startResult = started;
        return started;
    }

    bool m_startReturned = false;
    bool m_startResult = true;

private:
    bool *m_deleted;
};
} // namespace

class TestCloseWhileConnecting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void closeCancelsTheConnect();

private:
    CLoopbackSshd m_sshd;
    CTcpRelay m_relay;
    QTemporaryDir m_folder;
    qint64 m_serverId = -1;
    RemoteConnections::Factory m_previousConnections;
    CProcess::RemoteRunFactory m_previousRuns;
};

void TestCloseWhileConnecting::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
    QVERIFY(m_relay.Listen(m_sshd.Port()));
    const QString knownHosts = m_folder.filePath("known_hosts");
    QVERIFY(RemoteTest::Trust(m_sshd, knownHosts, m_relay.Port()));
    CPreferences::Instance()->SetSecretStore(std::make_shared<CMemorySecretStore>());
    m_serverId = CPreferences::Instance()->AddRemoteServer("slow", "127.0.0.1", m_relay.Port(), m_sshd.User(), 0,
                                                           m_sshd.Password(), QString());
    QVERIFY(m_serverId > 0);
    m_previousConnections = RemoteConnections::Install(
        [knownHosts]() -> std::unique_ptr<IRemoteConnection> { return RemoteTest::MakeConnection(knownHosts); });
    m_previousRuns = CProcess::InstallRemoteRunFactory(nullptr);
    CRemoteSolverRun::Install();
}

void TestCloseWhileConnecting::cleanupTestCase()
{
    CProcess::InstallRemoteRunFactory(m_previousRuns);
    RemoteConnections::Install(m_previousConnections);
    if (m_serverId > 0)
        CPreferences::Instance()->RemoveRemoteServer(m_serverId);
    m_sshd.Stop();
}

void TestCloseWhileConnecting::closeCancelsTheConnect()
{
    RemoteTest::CPromptScope prompts;
    CSimulationManager *simulations = CSimulationManager::Instance();
    bool deleted = false;
    auto *simulation = new CClosingRunSimulation(&deleted);
    const qint64 id = simulations->AddSimulation(simulation, kClosingViewer);
    QPointer<CProcess> process = simulations->GetProcess(id);
    process->SetServerId(m_serverId);
    // The server never hears the client: the connect waits.
    m_relay.Pause();
    // The close comes from the event loop the connect waits in.
    bool closed = false;
    QObject context;
    connect(process.data(), &CProcess::SignalStateChanged, &context, [&](qint64, QProcess::ProcessState state) {
        if (state != QProcess::Starting)
            return;
        QMetaObject::invokeMethod(
            &context,
            [&]() {
                simulations->CloseSimulationInViewer(id, kClosingViewer);
                closed = true;
            },
            Qt::QueuedConnection);
    });

    QVERIFY(!simulation->StartSolver(*process));
    m_relay.Resume();
    QVERIFY(closed);
    QVERIFY(simulation->m_startReturned);
    QVERIFY(!simulation->m_startResult);
    QCOMPARE(simulations->GetSimulation(id), nullptr);
    // Nothing went while the start ran; both go from the event loop.
    QVERIFY(!deleted);
    QVERIFY(process);
    QTRY_VERIFY_WITH_TIMEOUT(!process && deleted, RemoteTest::kWaitMs);
    // A cancelled start is no failure to tell.
    QCOMPARE(prompts.Service().Transcript().size(), 0);
}

QTEST_GUILESS_MAIN(TestCloseWhileConnecting)
#include "tst_closewhileconnecting.moc"
