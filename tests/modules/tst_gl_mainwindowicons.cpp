// What a new user sees first: the program's window with its modules shows an
// icon on every toolbar button, on every entry of the modules' Create menu
// and mask menu, on every category of the item panel and on the buttons and
// submenus that name one - none of them blank; and every picture or file a
// form or the code names by its ":/" path is in the program's bundle.

#include "../view/gltestsupport.h"

#include "app/processobjects.h"
#include "frame/moduleregistry.h"
#include "modules/dorva/model/dorvaresources.h"
#include "modules/fenro/model/fenroresources.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dmoduleregistration.h"
#include "ui/itempanel/itempanel.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QScreen>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <memory>

namespace
{
// What the X server shows of the window, as a user sees it (a widget grab
// would leave out what the views paint over their GL pictures).
QImage ScreenPicture(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage();
}

// An icon shows when it gives a pixmap at a toolbar's size.
bool Shows(const QIcon &icon)
{
    return !icon.isNull() && !icon.pixmap(24, 24).isNull();
}

QString Name(const QAction *action)
{
    return action->text().isEmpty() ? action->toolTip() : action->text();
}

// Every entry of the menu, its submenus' entries included.
QList<QAction *> Entries(const QMenu *menu)
{
    QList<QAction *> all;
    for (QAction *action : menu->actions()) {
        all.append(action);
        if (action->menu())
            all += Entries(action->menu());
    }
    return all;
}
} // namespace

class TestGlMainWindowIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void toolBarsShowIcons();
    void moduleMenusShowIcons();
    void categoriesShowIcons();
    void namedMenusAndButtonsShowIcons();
    void namedResourcesAreInTheBundle_data();
    void namedResourcesAreInTheBundle();

private:
    QTemporaryDir m_settingsDir;
    std::unique_ptr<CMainWindow> m_window;
    ModuleMaker m_previousMaker;
    CPlot3DModule *m_module = nullptr;
};

void TestGlMainWindowIcons::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the GL tests need an X display");
    ConstructProcessObjects();
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    m_previousMaker = InstallModuleMaker(&Plot3DModuleRegistration::MakeModule);
    // The services the program's entry gives its window.
    SMainWindowServices services;
    services.makeItemPanel = CreateItemPanelFactory();
    m_window = std::make_unique<CMainWindow>(nullptr, std::move(services));
    m_window->resize(1200, 800);
    m_window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 60000));
    m_module = dynamic_cast<CPlot3DModule *>(FindModuleById(GetModuleRegistry(), 1));
    QVERIFY(m_module);

    // An optional picture of the start window for a human look (set
    // VORNA_TEST_SCREENSHOTS to a folder); it takes no part in the checks.
    const QString shots = qEnvironmentVariable("VORNA_TEST_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QTest::qWait(500);
        ScreenPicture(*m_window).save(QDir(shots).filePath(QStringLiteral("start.png")));
    }
}

void TestGlMainWindowIcons::cleanupTestCase()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallModuleMaker(m_previousMaker);
}

void TestGlMainWindowIcons::toolBarsShowIcons()
{
    const QList<QToolBar *> toolBars = m_window->findChildren<QToolBar *>();
    QVERIFY(!toolBars.isEmpty());
    // The module's toolbars (masks, Create) are among them.
    for (QToolBar *own : m_module->GetToolBars())
        QVERIFY2(toolBars.contains(own), qPrintable(own->windowTitle()));
    int buttons = 0;
    QStringList blank;
    for (const QToolBar *toolBar : toolBars) {
        for (QAction *action : toolBar->actions()) {
            if (action->isSeparator())
                continue;
            const QString where = toolBar->windowTitle() + QStringLiteral(": ");
            if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
                QWidget *widget = widgetAction->defaultWidget();
                if (auto *button = qobject_cast<QToolButton *>(widget)) {
                    ++buttons;
                    if (!Shows(button->icon()))
                        blank << where + button->toolTip();
                } else if (auto *label = qobject_cast<QLabel *>(widget)) {
                    // A label without text stands for its picture.
                    if (label->text().isEmpty() && label->pixmap(Qt::ReturnByValue).isNull())
                        blank << where + QStringLiteral("picture label");
                }
                continue;
            }
            ++buttons;
            if (!Shows(action->icon()))
                blank << where + Name(action);
        }
    }
    QVERIFY(buttons > 50);
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("blank: ") + blank.join(QStringLiteral(", "))));
}

void TestGlMainWindowIcons::moduleMenusShowIcons()
{
    // The Create menu and the mask menu: every entry names its icon.
    QList<QAction *> entries;
    for (const QMenu *menu : m_module->GetMenus())
        entries += Entries(menu);
    const QList<QAction *> masks = m_module->GetMaskActions();
    QCOMPARE(masks.size(), 8);
    entries += masks;
    QStringList blank;
    for (const QAction *action : qAsConst(entries)) {
        if (!action->isSeparator() && !action->menu() && !Shows(action->icon()))
            blank << Name(action);
    }
    QVERIFY(entries.size() >= 14);
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("blank: ") + blank.join(QStringLiteral(", "))));
}

void TestGlMainWindowIcons::categoriesShowIcons()
{
    // The item panel's category rows take these.
    for (int bit = 0; bit < 8; ++bit)
        QVERIFY2(Shows(m_module->GetCategoryIcon(qint64(1) << bit)), qPrintable(m_module->GetCategoryName(1 << bit)));
}

void TestGlMainWindowIcons::namedMenusAndButtonsShowIcons()
{
    for (const QToolButton *button : {m_window->GetNewSimulationButton(), m_window->GetAnalyzeButton()})
        QVERIFY2(Shows(button->icon()), qPrintable(button->text()));
    // The submenus with an icon of their own.
    QStringList withIcons;
    for (QAction *top : m_window->Form().menubar->actions()) {
        if (!top->menu())
            continue;
        for (QAction *entry : Entries(top->menu())) {
            if (entry->menu() && Shows(entry->icon()))
                withIcons << entry->menu()->title();
        }
    }
    for (const char *title : {"New Simulation...", "Analyze...", "Import", "Export", "Mask", "Mirror"})
        QVERIFY2(withIcons.contains(QLatin1String(title)), title);
    // The window's own pointer.
    QCOMPARE(m_window->cursor().shape(), Qt::BitmapCursor);
    QVERIFY(!m_window->cursor().pixmap().isNull());
}

void TestGlMainWindowIcons::namedResourcesAreInTheBundle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("namedIn");

    // A resource path is named as a string literal in the code (":/x/y" or
    // ":x/y") or as the text of a form's element; a name built at run time
    // (holding "%") or a bare prefix (ending in "/") is no file.
    static const QRegularExpression named(QStringLiteral(R"((?:"|>):/?([^"<>\s%]+)(?="|<))"));
    const QString sources = QStringLiteral(VORNA_SOURCE_DIR);
    QMap<QString, QString> firstNamedIn;
    QDirIterator files(sources, {QStringLiteral("*.ui"), QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString text = QString::fromUtf8(file.readAll());
        QRegularExpressionMatchIterator matches = named.globalMatch(text);
        while (matches.hasNext()) {
            const QString path = QStringLiteral(":/") + matches.next().captured(1);
            if (!path.endsWith(QLatin1Char('/')) && !firstNamedIn.contains(path))
                firstNamedIn.insert(path, QDir(sources).relativeFilePath(file.fileName()));
        }
    }
    // The scan reads the sources: a form's picture and the code's file are among them.
    QVERIFY(firstNamedIn.contains(QStringLiteral(":/Icons/chimera.png")));
    QVERIFY(firstNamedIn.contains(QStringLiteral(":/modules/kelvo/files/thermo.inp")));
    for (auto it = firstNamedIn.cbegin(); it != firstNamedIn.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

void TestGlMainWindowIcons::namedResourcesAreInTheBundle()
{
    QFETCH(QString, path);
    QFETCH(QString, namedIn);
    // The model libraries' bundles, as their modules register them.
    InitializeDorvaModelResources();
    InitializeFenroModelResources();
    QFile resource(path);
    QVERIFY2(resource.open(QIODevice::ReadOnly) && resource.size() > 0,
             qPrintable(QStringLiteral("%1 names %2, which the bundle lacks").arg(namedIn, path)));
}

VORNA_GL_TEST_MAIN(TestGlMainWindowIcons)
#include "tst_gl_mainwindowicons.moc"
