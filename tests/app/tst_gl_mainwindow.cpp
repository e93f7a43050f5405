// The real program under an X server: its main window appears with its title
// and, asked to close through the window protocol, ends the process with 0.

#include "../view/gltestsupport.h"
#include "x11windows.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace
{
const QString kGlMainWindowVorna = QStringLiteral(VORNA_BINARY_DIR "/src/app/vorna");
const QByteArray kTitle = QByteArrayLiteral("VORNA 2026.2.0-0");
constexpr int kTimeoutMs = 90000;
} // namespace

class TestGlMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void windowAppearsAndClosesCleanly();
};

void TestGlMainWindow::windowAppearsAndClosesCleanly()
{
    using namespace X11Windows;
    QVERIFY2(QFileInfo(kGlMainWindowVorna).isExecutable(), qPrintable(kGlMainWindowVorna));
    Connection connection(xcb_connect(nullptr, nullptr));
    QVERIFY(connection && !xcb_connection_has_error(connection.get()));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;

    QTemporaryDir home;
    QProcessEnvironment env = GLChildEnvironment();
    // A settings store of its own, so that no stored geometry of the user's
    // counts.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(kGlMainWindowVorna, QStringList());
    QVERIFY(process.waitForStarted());

    xcb_window_t window = XCB_WINDOW_NONE;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     window = FindWindow(connection.get(), root, process.processId(), kTitle);
                     return window != XCB_WINDOW_NONE || process.state() != QProcess::Running;
                 },
                 kTimeoutMs),
             "no window");
    QVERIFY2(window != XCB_WINDOW_NONE, process.readAllStandardError().constData());
    QCOMPARE(process.state(), QProcess::Running);

    AskToClose(connection.get(), window);
    QVERIFY(process.waitForFinished(kTimeoutMs));
    const QByteArray errors = process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, errors.constData());
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("QUELTA/VORNA.conf"))));
}

QTEST_GUILESS_MAIN(TestGlMainWindow)
#include "tst_gl_mainwindow.moc"
