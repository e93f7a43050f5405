// The about dialog: the fixed version line, and the OpenGL information of
// the main window's active pane only when that pane is a 3-D one.

#include "tst_mainwindowdoubles.h"

#include "frame/widgetmanager.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// A recording pane whose view answers with a fixed text and counts the asks.
class CInfoPane : public CRecordingPane
{
public:
    using CRecordingPane::CRecordingPane;
    // The pane id in the text shows which pane answered, and the counter shows whether a pane was
    // asked at all.
    QString GetSystemInfo() override
    {
        ++asks;
        return QStringLiteral("System Info:\nOpenGL Vendor: pane %1").arg(GetPaneId());
    }
    int asks = 0;
};

// Replaces just the pane factory of the recording services. Every pane the window makes through it
// is then a CInfoPane, which the cast in activeViewPane relies on.
SMainWindowServices InfoServices()
{
    SMainWindowServices services = RecordingServices();
    services.makePane = [](qint64 viewerId, qint64 paneId, qint64 number, bool active) -> IOglPane * {
        return new CInfoPane(viewerId, paneId, number, active);
    };
    return services;
}

// Compared as a whole, so any change to the dialog's version text has to be made here too.
const QString kVersionLine = QStringLiteral("VORNA version 2026.2.0-0-dired163 (IO 2.9)");
} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void withoutMainWindow();
    void activeViewPane();
    void closeAccepts();
    void command();

private:
    QTemporaryDir m_settingsDir;
    CScriptedDialogRunner m_runner;
};

void TestAboutDialog::initTestCase()
{
    // Resources must be in place before a dialog loads its logos. Both settings formats are
    // pointed at the temporary directory, so the run neither reads nor alters the user's own
    // settings.
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    UiDialogRegistration::RegisterDialogs();
}

void TestAboutDialog::cleanup()
{
    // Runs after a failed test too, so a runner installed by command() cannot leak into the next
    // one.
    DialogRunner::Install(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestAboutDialog::withoutMainWindow()
{
    // A main window left registered by another test would supply system information and spoil the
    // empty-label check below.
    QVERIFY(!CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    CAboutDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    QCOMPARE(dialog.VersionLabel()->text(), kVersionLine);
    QVERIFY(dialog.SystemInfoLabel()->text().isEmpty());
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    // Both logos are drawn from the resources.
    for (const char *logo : {"m_pLogo", "m_pQUELTA"}) {
        const QLabel *label = dialog.findChild<QLabel *>(QLatin1String(logo));
        QVERIFY2(label && !label->pixmap(Qt::ReturnByValue).isNull(), logo);
    }
}

void TestAboutDialog::activeViewPane()
{
    const auto window = std::make_unique<CMainWindow>(nullptr, InfoServices());
    // The split yields a second pane, which is then activated explicitly, so the dialog cannot
    // pass by simply taking the first pane.
    window->SlotViewerSplit(window->GetActivePaneId(), Qt::Horizontal, ViewSplit_Empty, 0);
    IOglPane *second = window->GetOglViewers().last();
    window->SlotViewerActivated(second->GetPaneId(), true);
    QCOMPARE(window->GetActivePaneId(), second->GetPaneId());

    CAboutDialog dialog(window.get());
    QCOMPARE(dialog.VersionLabel()->text(), kVersionLine);
    QCOMPARE(dialog.SystemInfoLabel()->text(),
             QStringLiteral("System Info:\nOpenGL Vendor: pane %1").arg(second->GetPaneId()));
    // Only the active pane is asked.
    QCOMPARE(static_cast<CInfoPane *>(window->GetOglViewers().first()->Widget())->asks, 0);
}

void TestAboutDialog::closeAccepts()
{
    CAboutDialog dialog;
    dialog.findChild<QPushButton *>(QStringLiteral("m_pCloseB"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestAboutDialog::command()
{
    const auto window = std::make_unique<CMainWindow>(nullptr, InfoServices());
    DialogRunner::Install(&m_runner);
    QString shown;
    QWidget *parent = nullptr;
    // The step runs while SlotAbout shows the dialog, so the captured locals are still in scope.
    // The cast to a reference throws if some other dialog appears.
    m_runner.QueueDialog([&](QDialog &dialog) {
        shown = dynamic_cast<CAboutDialog &>(dialog).VersionLabel()->text();
        parent = dialog.parentWidget();
        return int(QDialog::Accepted);
    });
    window->SlotAbout();
    QCOMPARE(shown, kVersionLine);
    QCOMPARE(parent, static_cast<QWidget *>(window.get()));

    // In batch mode (no runner) it ends at once.
    DialogRunner::Install(nullptr);
    // The transcript already holds one entry from the first call; still one afterwards means that
    // this call never reached the runner.
    window->SlotAbout();
    QCOMPARE(m_runner.Transcript().size(), 1);
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
