// The busy dialog over a long transfer names the file, the bytes done of its
// size and the percentage. Its Cancel stops an upload, which removes what it
// wrote before the caller goes on, while the old copy stays as it was.

#include "frame/taskbusydialog.h"
#include "remotetestsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// The busy dialog the user sees, or null.
QProgressDialog *VisibleBusyDialog()
{
    auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

QString BusyLabel(const QProgressDialog &dialog)
{
    const QLabel *label = dialog.findChild<QLabel *>();
    return label ? label->text() : QString();
}

// The percentage at the end of a label ("... (12 %)"), -1 without one.
int LabelPercent(const QString &label)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\((\\d+) %\\)$")).match(label);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QByteArray ProgressPattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((qint64(i) * 7919) >> 4);
    return bytes;
}

// Installs the interactive program's busy dialog for its lifetime.
class CBusyDialogScope
{
public:
    CBusyDialogScope() : m_previous(TaskBusyIndicator::InstallFactory(CTaskBusyDialog::Factory())) {}
    ~CBusyDialogScope() { TaskBusyIndicator::InstallFactory(m_previous); }
    CBusyDialogScope(const CBusyDialogScope &) = delete;
    CBusyDialogScope &operator=(const CBusyDialogScope &) = delete;

private:
    TaskBusyIndicatorFactory m_previous;
};
} // namespace

class TestTransferProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void busyDialogNamesBytesAndPercent_data();
    void busyDialogNamesBytesAndPercent();
    void cancelInBusyDialogKeepsOldCopy();

private:
    QString Remote(const QString &relative) const { return m_sshd.Home() + '/' + relative; }

    CLoopbackSshd m_sshd;
    QTemporaryDir m_folder;
};

void TestTransferProgress::initTestCase()
{
    const QString unavailable = CLoopbackSshd::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY(m_folder.isValid());
    QVERIFY2(m_sshd.Start(), qPrintable(m_sshd.ErrorText()));
}

void TestTransferProgress::cleanupTestCase()
{
    m_sshd.Stop();
}

void TestTransferProgress::busyDialogNamesBytesAndPercent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("stalledAt"); // about the percentage where the relay holds the transfer
    QTest::newRow("upload of a file") << "file" << 20;
    QTest::newRow("upload of bytes") << "bytes" << 20;
    QTest::newRow("download") << "download" << 15;
}

// The transfer stalls part way (the relay holds what the client sends) with
// the busy dialog up: it reads what a user needs to judge the wait.
void TestTransferProgress::busyDialogNamesBytesAndPercent()
{
    QFETCH(QString, kind);
    QFETCH(int, stalledAt);
    const bool download = kind == "download";
    const QByteArray content = ProgressPattern(8000000);
    const QString local = m_folder.filePath(kind + "/wing.grd");
    QVERIFY(QDir().mkpath(m_folder.filePath(kind)));
    if (download) {
        QVERIFY(m_sshd.PutFile("progress/wing.grd", content));
    } else {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    QVERIFY(m_sshd.MakeDirectory("progress"));
    const QString remote = Remote("progress/wing.grd");

    CTcpRelay relay;
    QVERIFY(relay.Listen(m_sshd.Port()));
    const QString knownHosts = m_folder.filePath("known_hosts");
    QVERIFY(RemoteTest::Trust(m_sshd, knownHosts, relay.Port()));
    const auto connection = RemoteTest::MakeConnection(knownHosts);
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", relay.Port(), m_sshd.User(), m_sshd.Password()));
    const CBusyDialogScope busyDialog;

    QString seen;
    QElapsedTimer shownFor;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, this, [&]() {
        const QProgressDialog *busy = VisibleBusyDialog();
        if (!busy)
            return;
        if (!shownFor.isValid())
            shownFor.start();
        // The label follows the transfer up to where it stalls, with the
        // last bytes the server took before it did.
        const QString label = BusyLabel(*busy);
        if (LabelPercent(label) >= stalledAt || shownFor.hasExpired(10000)) {
            seen = label;
            user.stop();
            relay.Resume();
        }
    });
    user.start();
    // Two megabytes of writes reach the server; for a download a part of
    // the read requests do.
    relay.PassThenPause(download ? 8192 : (2 << 20));
    qint64 result = 0;
    if (kind == "file")
        result = connection->UploadFile(local, remote, true);
    else if (kind == "bytes")
        result = connection->WriteRemoteFile(content, remote);
    else
        result = connection->DownloadFile(remote, local, true);
    user.stop();
    QCOMPARE(result, qint64(1));
    QCOMPARE(RemoteTest::ReadAll(download ? local : remote), content);

    const QString expected = QStringLiteral("^%1 wing\\.grd %2 127\\.0\\.0\\.1 port %3\\n[0-9.]+ (bytes|kB|MB) of "
                                            "8\\.0 MB \\(\\d+ %\\)$")
                                 .arg(download ? "Downloading" : "Uploading", download ? "from" : "to")
                                 .arg(relay.Port());
    QVERIFY2(QRegularExpression(expected).match(seen).hasMatch(), qPrintable(seen));
    QVERIFY2(LabelPercent(seen) >= stalledAt && LabelPercent(seen) < 100, qPrintable(seen));
}

// The user presses Cancel in the busy dialog of an upload over an old copy
// and the server is slow to take the rest: the dialog tells that the upload
// is being cancelled, the call returns once the part written is removed, and
// the caller drops the connection at once.
void TestTransferProgress::cancelInBusyDialogKeepsOldCopy()
{
    const QByteArray content = ProgressPattern(8000000);
    const QByteArray old = ProgressPattern(5000);
    const QString local = m_folder.filePath("cancelled.grd");
    {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    QVERIFY(m_sshd.PutFile("cancel/wing.grd", old));
    const QString folder = Remote("cancel");

    CTcpRelay relay;
    QVERIFY(relay.Listen(m_sshd.Port()));
    const QString knownHosts = m_folder.filePath("known_hosts");
    QVERIFY(RemoteTest::Trust(m_sshd, knownHosts, relay.Port()));
    auto connection = RemoteTest::MakeConnection(knownHosts);
    QVERIFY(connection->ConnectWithPassword("127.0.0.1", relay.Port(), m_sshd.User(), m_sshd.Password()));
    RemoteTest::CPromptScope prompts;
    const CBusyDialogScope busyDialog;

    QStringList labels;
    QElapsedTimer sinceCancel;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, this, [&]() {
        // The server gets the rest once the dialog says the upload is being
        // cancelled (or a while after the Cancel, when it never does).
        if (sinceCancel.isValid() && sinceCancel.hasExpired(10000)) {
            user.stop();
            relay.Resume();
        }
        QProgressDialog *busy = VisibleBusyDialog();
        if (!busy)
            return;
        const QString label = BusyLabel(*busy);
        if (labels.isEmpty() || labels.last() != label)
            labels.append(label);
        if (!sinceCancel.isValid()) {
            auto *cancel = busy->findChild<QPushButton *>();
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
            sinceCancel.start();
            cancel->click();
        } else if (label.startsWith("Cancelling")) {
            user.stop();
            relay.Resume();
        }
    });
    user.start();
    relay.PassThenPause(1 << 20);
    const qint64 result = connection->UploadFile(local, Remote("cancel/wing.grd"), true);
    user.stop();
    const bool cancelled = connection->WasCancelled();
    connection.reset();

    QCOMPARE(result, qint64(0));
    QVERIFY(cancelled);
    QVERIFY2(!labels.filter(QRegularExpression("^Uploading wing\\.grd ")).isEmpty(), qPrintable(labels.join('|')));
    QCOMPARE(labels.last(), QStringLiteral("Cancelling the upload to 127.0.0.1 port %1...").arg(relay.Port()));
    QCOMPARE(RemoteTest::ReadAll(folder + "/wing.grd"), old);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"wing.grd"});
    QVERIFY(prompts.Service().Transcript().isEmpty());
}

QTEST_MAIN(TestTransferProgress)
#include "tst_transferprogress.moc"
