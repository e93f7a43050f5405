// The start-up order installs the road every solver process takes to a
// server: the remote connection's own.

#include "app/processobjects.h"
#include "core/services/process.h"
#include "remote/remotesolverrun.h"

#include <QtTest>

class TestProcessObjects : public QObject
{
    Q_OBJECT

private slots:
    void remoteRunsGoThroughTheConnection();
};

void TestProcessObjects::remoteRunsGoThroughTheConnection()
{
    CProcess::InstallRemoteRunFactory(nullptr);
    ConstructProcessObjects();
    const CProcess::RemoteRunFactory installed = CProcess::InstallRemoteRunFactory(nullptr);
    QVERIFY(installed);
    CProcess process;
    const std::unique_ptr<IRemoteSolverRun> run = installed(&process);
    QVERIFY(dynamic_cast<CRemoteSolverRun *>(run.get()));
    CProcess::InstallRemoteRunFactory(installed);
}

QTEST_MAIN(TestProcessObjects)
#include "tst_processobjects.moc"
