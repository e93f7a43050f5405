// The about dialog over a real 3-D pane: the information label carries the
// OpenGL strings of the active view's context, which it makes current.

#include "core/services/preferences.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
constexpr int kAboutTimeoutMs = 30000;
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
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    CPreferences::Instance()->ApplyDisplayPreferences();
}

void TestGlAboutDialog::activeViewInformation()
{
    auto window = std::make_unique<CMainWindow>();
    window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *pane = dynamic_cast<COglViewerPane *>(window->GetOglViewer(window->GetActivePaneId()));
    QVERIFY(pane);
    COpenGLDrawer *view = pane->GetView();
    QVERIFY(QTest::qWaitFor([view] { return view->isValid(); }, kAboutTimeoutMs));
    view->doneCurrent();
    QVERIFY(QOpenGLContext::currentContext() != view->context());

    CAboutDialog dialog(window.get());
    QCOMPARE(QOpenGLContext::currentContext(), view->context());
    QOpenGLFunctions *gl = view->context()->functions();
    const auto glText = [gl](GLenum name) {
        return QString::fromLatin1(reinterpret_cast<const char *>(gl->glGetString(name)));
    };
    const QStringList lines = dialog.SystemInfoLabel()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(0), QStringLiteral("System Info:"));
    QCOMPARE(lines.at(1), QStringLiteral("OpenGL Vendor: ") + glText(GL_VENDOR));
    QCOMPARE(lines.at(2), QStringLiteral("OpenGL Renderer: ") + glText(GL_RENDERER));
    QCOMPARE(lines.at(3), QStringLiteral("OpenGL Version: ") + glText(GL_VERSION));
    QCOMPARE(lines.at(4), QStringLiteral("OpenGL Shader Version: ") + glText(GL_SHADING_LANGUAGE_VERSION));
    QVERIFY(lines.at(1).size() > QStringLiteral("OpenGL Vendor: ").size());
    QVERIFY(lines.at(5).startsWith(QStringLiteral("Extensions: GL_")));
    QCOMPARE(dialog.VersionLabel()->text(), QStringLiteral("VORNA version 2026.2.0-0-dired163 (IO 2.9)"));
}

QTEST_MAIN(TestGlAboutDialog)
#include "tst_gl_aboutdialog.moc"
