// The about dialog over a real 3-D pane: the information label carries the
// OpenGL strings of the active view's context, which it makes current.

#include "../view/gltestsupport.h"
#include "core/services/preferences.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QLabel>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so only a failing
// run waits the whole minute.
constexpr int kAboutTimeoutMs = 60000;
}

class TestGlAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void activeViewInformation();

private:
    QTemporaryDir m_settingsDir;
};

void TestGlAboutDialog::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    InitializeUiResources();
    // QSettings objects made before this call keep their old path, so it comes ahead of the first
    // use of the preferences.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();
}

void TestGlAboutDialog::activeViewInformation()
{
    auto window = std::make_unique<CMainWindow>();
    window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 60000));
    auto *pane = dynamic_cast<COglViewerPane *>(window->GetOglViewer(window->GetActivePaneId()));
    QVERIFY(pane);
    COpenGLDrawer *view = pane->GetView();
    QVERIFY(QTest::qWaitFor([view] { return view->isValid(); }, kAboutTimeoutMs));
    // With the context released first, finding it current after the constructor below proves that
    // the dialog made it so.
    view->doneCurrent();
    QVERIFY(QOpenGLContext::currentContext() != view->context());

    {
        // The block ends the dialog, which lives on the stack, before the window it was given is
        // destroyed.
        CAboutDialog dialog(window.get());
        QCOMPARE(QOpenGLContext::currentContext(), view->context());
        const QStringList lines = dialog.SystemInfoLabel()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(0), QStringLiteral("System Info:"));
        const QStringList heads{QStringLiteral("OpenGL Vendor: "), QStringLiteral("OpenGL Renderer: "),
                                QStringLiteral("OpenGL Version: "), QStringLiteral("OpenGL Shader Version: ")};
        for (int k = 0; k < heads.size(); ++k) {
            QVERIFY2(lines.at(k + 1).startsWith(heads.at(k)), qPrintable(lines.at(k + 1)));
            // Strictly longer than its head: a line holding the head alone, with no string from GL
            // after it, fails.
            QVERIFY2(lines.at(k + 1).size() > heads.at(k).size(), qPrintable(lines.at(k + 1)));
        }
        // The strings of that very view's context.
        QCOMPARE(dialog.SystemInfoLabel()->text(), view->GetSystemInfo());
        QVERIFY(lines.at(5).startsWith(QStringLiteral("Extensions: GL_")));
        QCOMPARE(dialog.VersionLabel()->text(), QStringLiteral("VORNA version 2026.2.0-0-dired163 (IO 2.9)"));
    }
    window.reset();
    // No event loop runs here, so objects left to deleteLater are deleted by sending their events
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

VORNA_GL_TEST_MAIN(TestGlAboutDialog)
#include "tst_gl_aboutdialog.moc"
