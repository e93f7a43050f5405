// The solver modules' docks in the program's window open wide enough for
// what they show: at the window sizes users have, a dock full of values
// (a pressure of 101325 in every field, a long name in a name field) cuts
// none of them and keeps every button, the pick buttons among them, within
// its visible width.

#include "../ui/dockreach.h"
#include "../ui/tst_mainwindowdoubles.h"

#include "app/applicationmodules.h"
#include "core/prompt.h"
#include "frame/moduleregistry.h"
#include "ui/itempanel/itempanel.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/uiresources.h"

#include <QLayout>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
void ModuleDockWidthsSettle(QWidget &window)
{
    // Dock areas are laid out in posted layout requests, docks fitted in
    // zero timers.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    window.layout()->activate();
}

CDockWidget *ModuleDockOfClass(const CMainWindow &window, const QString &className)
{
    for (CDockWidget *dock : window.findChildren<CDockWidget *>()) {
        if (QLatin1String(dock->metaObject()->className()) == className)
            return dock;
    }
    return nullptr;
}
} // namespace

class TestModuleDockWidths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void docksOpenWideEnough_data();
    void docksOpenWideEnough();
    void docksNameTheirColumns();

private:
    QTemporaryDir m_settingsDir;
    CLoggingPromptService m_prompts;
    ModuleMaker m_previousMaker;
    std::unique_ptr<CMainWindow> m_window;
};

void TestModuleDockWidths::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    m_previousMaker = InstallModuleMaker(&ApplicationModules::MakeModule);
    SMainWindowServices services;
    // The docks need no OpenGL; a real view's context would load the GL
    // driver, whose own caches read as leaks once it unloads at exit.
    services.makePane = [](qint64 viewerId, qint64 paneId, qint64 number, bool active) -> IOglPane * {
        return new CRecordingPane(viewerId, paneId, number, active);
    };
    services.createShaderPrograms = [] {};
    services.applyShaderPreferences = [] {};
    services.makeItemPanel = CreateItemPanelFactory();
    m_window = std::make_unique<CMainWindow>(nullptr, std::move(services));
    m_window->show();
}

void TestModuleDockWidths::cleanupTestCase()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallModuleMaker(m_previousMaker);
    Prompt::Install(nullptr);
}

void TestModuleDockWidths::docksOpenWideEnough_data()
{
    QTest::addColumn<QString>("dockClass");
    QTest::addColumn<QSize>("size");
    const struct
    {
        const char *name;
        const char *dockClass;
    } docks[] = {
        {"Kelvo solver", "CSolverDataDock"},
        {"Kelvo formation", "CFormationDataDock"},
        {"Kelvo boundary", "CBCDataDock"},
        {"Dorva solver", "CDorvaSolverDataDock"},
        {"Dorva boundary", "CDorvaBCDataDock"},
        {"Fenro solver", "CFenroSolverDataDock"},
        {"Fenro boundary", "CFenroBCDataDock"},
    };
    for (const auto &dock : docks) {
        QTest::addRow("%s at 1000 x 800", dock.name) << QString::fromLatin1(dock.dockClass) << QSize(1000, 800);
        QTest::addRow("%s at 800 x 600", dock.name) << QString::fromLatin1(dock.dockClass) << QSize(800, 600);
    }
}

void TestModuleDockWidths::docksOpenWideEnough()
{
    QFETCH(QString, dockClass);
    QFETCH(QSize, size);
    m_window->resize(size);
    ModuleDockWidthsSettle(*m_window);
    CDockWidget *dock = ModuleDockOfClass(*m_window, dockClass);
    QVERIFY2(dock, qPrintable(dockClass));
    dock->hide();
    ModuleDockWidthsSettle(*m_window);
    // The values a user's case fills the fields with: a pressure, and a
    // name as long as users give them.
    for (QLineEdit *edit : dock->Form()->findChildren<QLineEdit *>()) {
        if (qobject_cast<QComboBox *>(edit->parentWidget()) || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            continue;
        edit->setText(edit->objectName().endsWith(QLatin1String("NameE")) ? QStringLiteral("Upper duct inlet 2")
                                                                         : QStringLiteral("101325"));
    }
    dock->show();
    ModuleDockWidthsSettle(*m_window);
    QVERIFY(dock->isVisible());
    QVERIFY2(dock->width() >= dock->NarrowestWidth(),
             qPrintable(QStringLiteral("%1 px, needs %2 px").arg(dock->width()).arg(dock->NarrowestWidth())));
    const QStringList cut = DockReach::CutTexts(*dock);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    const QStringList out = DockReach::ControlsOutOfReach(*dock);
    QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("; "))));
    // One dock open: the view keeps half the window.
    QVERIFY2(m_window->centralWidget()->width() >= size.width() / 2,
             qPrintable(QStringLiteral("view %1 px").arg(m_window->centralWidget()->width())));
    dock->hide();
}

void TestModuleDockWidths::docksNameTheirColumns()
{
    const QList<CDockWidget *> docks = m_window->findChildren<CDockWidget *>();
    QVERIFY(docks.size() > 20);
    QStringList defaults;
    for (const CDockWidget *dock : docks) {
        for (const QString &column : DockReach::DefaultColumnHeaders(*dock))
            defaults << QStringLiteral("%1: %2").arg(QLatin1String(dock->metaObject()->className()), column);
    }
    QVERIFY2(defaults.isEmpty(), qPrintable(defaults.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestModuleDockWidths)
#include "tst_moduledockwidths.moc"
