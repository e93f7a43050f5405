// The start-up order installs the road every solver process takes to a
// server: the remote connection's own; and it makes the process objects so
// that a simulation still open at exit is closed while every manager its
// items reach still exists.

#include "app/processobjects.h"
#include "core/services/process.h"
#include "remote/remotesolverrun.h"

#include <QProcess>
#include <QtTest>

class TestProcessObjects : public QObject
{
    Q_OBJECT

private slots:
    void remoteRunsGoThroughTheConnection();
    void simulationLeftOpenClosesAtExit();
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

void TestProcessObjects::simulationLeftOpenClosesAtExit()
{
    // The probe returns from main with a Kelvo zone open in a viewer; closing
    // it at exit reaches the grid manager and the window manager. The
    // sanitizers report a manager reached after it was destroyed, and leaks.
    QProcess probe;
    probe.start(QStringLiteral(VORNA_BINARY_DIR "/tests/app/vorna_entry_probe"), {QStringLiteral("--leave-open")});
    QVERIFY(probe.waitForFinished(60000));
    const QString err = QString::fromUtf8(probe.readAllStandardError());
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()), QStringLiteral("left open\n"));
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, qPrintable(err));
    QVERIFY2(!err.contains(QLatin1String("runtime error")) && !err.contains(QLatin1String("Sanitizer")),
             qPrintable(err));
}

QTEST_MAIN(TestProcessObjects)
#include "tst_processobjects.moc"
