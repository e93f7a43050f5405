// The remote browser on a real server: the tests' own OpenSSH server on
// loopback, a folder chosen by activation and Select.

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/services/secretstore.h"
#include "loopbacksshd.h"
#include "remote/botanconnection.h"
#include "remote/remoteconnectionfactory.h"
#include "ui/dialogs/remotebrowser.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Drives the folder chooser against a live SSH server that the test starts on 127.0.0.1. Setup
// records the server's host key, adds a matching entry to the preferences and installs a
// connection factory that reads that key. The test then hands CRemoteBrowser only the entry's id
// and a start path, and a queued step works the list by key and mouse. The setup order matters,
// because the port and the host key are read from the started server.
class TestRemoteBrowserLoopback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chooseFolder();

private:
    CLoopbackSshd m_sshd;
    QTemporaryDir m_folder;
    // Stays -1 until AddRemoteServer succeeds, so cleanup can tell whether there is an entry to
    // remove.
    qint64 m_serverId = -1;
    RemoteConnections::Factory m_previousConnections;
    bool m_installed = false;
};

void TestRemoteBrowserLoopback::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    InitializeUiResources();
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
    // The factory lambda captures this path by value, because it is called long after this
    // function has returned.
    const QString knownHosts = m_folder.filePath("known_hosts");
    QFile file(knownHosts);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((m_sshd.KnownHostsLine() + '\n').toLatin1());
    file.close();

    CPreferences::Instance()->SetSecretStore(std::make_shared<CMemorySecretStore>());
    m_serverId = CPreferences::Instance()->AddRemoteServer("loopback", "127.0.0.1", m_sshd.Port(), m_sshd.User(), 0,
                                                           m_sshd.Password(), QString());
    QVERIFY(m_serverId > 0);
    m_previousConnections = RemoteConnections::Install([knownHosts]() -> std::unique_ptr<IRemoteConnection> {
        SRemoteConnectionOptions options;
        options.knownHostsFile = knownHosts;
        // Points the global list into the temporary folder too, so the machine's own known hosts
        // cannot affect the result.
        options.globalKnownHostsFile = knownHosts + ".global";
        options.timeoutSeconds = 60;
        return std::make_unique<CBotanConnection>(options);
    });
    m_installed = true;
}

void TestRemoteBrowserLoopback::cleanupTestCase()
{
    // After a skip or an early failure nothing was installed, and m_previousConnections is still
    // an empty factory that must not replace the current one.
    if (m_installed)
        RemoteConnections::Install(m_previousConnections);
    if (m_serverId > 0)
        CPreferences::Instance()->RemoveRemoteServer(m_serverId);
    m_sshd.Stop();
}

void TestRemoteBrowserLoopback::chooseFolder()
{
    QVERIFY(m_sshd.MakeDirectory("cases/wing"));
    QVERIFY(m_sshd.PutFile("cases/notes.txt", "n"));
    CScriptedDialogRunner runner;
    CDialogRunnerScope runnerScope(&runner);
    CScriptedPromptService prompts;
    IPromptService *previousPrompts = Prompt::Install(&prompts);

    QStringList listed;
    runner.QueueDialog([&](QDialog &dialog) {
        auto *list = dialog.findChild<QListWidget *>("m_pList");
        // A missing name returns quietly, so the failure shows up in the comparison of the listed
        // rows instead of as a null item.
        const auto activate = [&](const QString &name) {
            const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
            if (found.isEmpty())
                return;
            list->setCurrentItem(found.constFirst());
            QTest::keyClick(list, Qt::Key_Return);
        };
        activate("cases");
        for (int row = 0; row < list->count(); ++row)
            listed.append(list->item(row)->text());
        const QList<QListWidgetItem *> wing = list->findItems("wing", Qt::MatchExactly);
        if (!wing.isEmpty())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(wing.constFirst()).center());
        QTest::mouseClick(dialog.findChild<QPushButton *>("m_pSelectB"), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    const QString chosen = CRemoteBrowser::GetExistingDirectory(m_serverId, nullptr, "Run Directory", m_sshd.Home());
    // Put back before the checks, since a failing QCOMPARE returns at once and would leave a
    // pointer to the local prompts installed.
    Prompt::Install(previousPrompts);

    QCOMPARE(listed, (QStringList{"wing", "notes.txt"}));
    QCOMPARE(chosen, m_sshd.Home() + "/cases/wing");
    QVERIFY(prompts.Transcript().isEmpty());
}

QTEST_MAIN(TestRemoteBrowserLoopback)
#include "tst_remotebrowserloopback.moc"
