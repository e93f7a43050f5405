// Labels as a new user meets them in the window at its default size: the
// item panel of a refreshable simulation shows "Refresh Simulation" and
// "Display Files" whole, with their buttons beside them.

#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "ui/dock/dockwidget.h"
#include "ui/itempanel/itempanel.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/uiresources.h"
#include "ui/widgets/tabwidget.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace
{
// Used by both the module and the simulation in the test, which is what ties the simulation to the
// refreshing module.
constexpr int kMainWindowLabelsModuleId = 1;

// A module whose simulations can be refreshed from their item panel.
class CRefreshingModule : public CPlainModule
{
public:
    CRefreshingModule() : CPlainModule(kMainWindowLabelsModuleId, QStringLiteral("PLOT3D")) {}
    bool HasSimulationActions(qint64) const override { return true; }
};

// The part of the widget that its ancestor up to top shows.
QRect ShownPart(const QWidget *widget, const QWidget *top)
{
    QRect shown(widget->mapTo(top, QPoint(0, 0)), widget->size());
    // Each ancestor cuts the rectangle down to its own area, all in the coordinates of top. A
    // label 120 wide at x = 10 inside a parent that spans 0 to 99 keeps 90 of its width, so
    // comparing the result with the full size reveals clipping. The bounds of top itself are not
    // applied.
    for (const QWidget *parent = widget->parentWidget(); parent && parent != top; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(top, QPoint(0, 0)), parent->size());
    return shown;
}
} // namespace

class TestMainWindowLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void itemPanelRowShowsWhole_data();
    void itemPanelRowShowsWhole();
    void emptyItemTreeScrollsNotSideways();

private:
    QTemporaryDir m_settingsDir;
    CScriptedPromptService m_prompts;
    // Keeps the modules for deletion at the end; the global registry only gets a copy of the
    // pointers.
    ModuleList m_registry;
};

void TestMainWindowLabels::initTestCase()
{
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    // The next steps replace the whole registry and cleanupTestCase() empties it, which is only
    // right if nothing was registered before.
    QVERIFY(GetModuleRegistry().Modules().isEmpty());
    m_registry.append(new CRefreshingModule);
    GetModuleRegistry().Modules() = m_registry;
}

void TestMainWindowLabels::cleanupTestCase()
{
    // The registry is emptied before the modules are deleted, so it never holds pointers to
    // deleted ones.
    GetModuleRegistry().Modules().clear();
    qDeleteAll(m_registry);
    // The prompt service is a member of this object and must not stay installed once the object is
    // destroyed.
    Prompt::Install(nullptr);
}

void TestMainWindowLabels::itemPanelRowShowsWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("awayAndBack");
    QTest::newRow("short name") << "wing" << false;
    // A long name widens the tab, not the panel.
    QTest::newRow("long name") << "a simulation with a name much longer than the panel is wide" << false;
    // At 800 x 600 the items dock joins the streamline dock's side and goes
    // back to its own once that closes.
    QTest::newRow("back from the other side") << "wing" << true;
}

void TestMainWindowLabels::itemPanelRowShowsWhole()
{
    QFETCH(QString, name);
    QFETCH(bool, awayAndBack);
    SMainWindowServices services = RecordingServices();
    // The panel under test has to be the real one, since its layout decides whether the labels
    // fit.
    services.makeItemPanel = CreateItemPanelFactory();
    // Drops what an earlier row's window may have stored, so ShowRestored() finds no geometry and
    // uses the default size.
    WindowSettings().clear();
    auto window = std::make_unique<CMainWindow>(nullptr, std::move(services));
    window->ShowRestored();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 60000));

    const qint64 viewer = window->GetActiveViewerId();
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 id = simulations->AddSimulation(new CFakeSimulation(name, kMainWindowLabelsModuleId), viewer);
    simulations->SetActiveSimulation(viewer, id);
    // The slot is called directly, and the events after it let the new panel be laid out before
    // anything is measured.
    window->SlotActiveSimulationChanged();
    QCoreApplication::processEvents();

    if (awayAndBack) {
        window->resize(800, 600);
        QCoreApplication::processEvents();
        CDockWidget *streamline = window->GetMainDock(CMainWindow::Dock_Streamline);
        streamline->show();
        // Several rounds, because handling one layout event can post the next and the dock's move
        // may not be finished after the first.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Confirms that the dock really went to the other side; otherwise the way back would not
        // be tested.
        QCOMPARE(window->dockWidgetArea(window->Form().m_pSimulationItemPanel), Qt::RightDockWidgetArea);
        streamline->close();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(window->dockWidgetArea(window->Form().m_pSimulationItemPanel), Qt::LeftDockWidgetArea);
    }

    // The manager returns the panel through its interface, so a dynamic cast is needed to reach
    // the widget. It gives null if the panel is not a widget.
    auto *panel = dynamic_cast<QWidget *>(simulations->GetItemPanel(viewer, id));
    QVERIFY(panel);
    QCOMPARE(window->Form().m_pSimulationTabList->currentWidget(), panel);
    const QWidget *dock = window->Form().m_pSimulationItemPanel;
    const QWidget *row = panel->findChild<QWidget *>(QStringLiteral("m_pSimulationActionsRow"));
    QVERIFY(row);
    for (const char *labelName : {"m_pRefreshSimulationT", "m_pDispFilesT"}) {
        const auto *label = row->findChild<QLabel *>(QLatin1String(labelName));
        QVERIFY(label);
        QVERIFY(label->isVisible());
        // The size hint is the width the text needs, so a narrower label would cut it off. The
        // message names the label and both widths.
        QVERIFY2(label->width() >= label->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 is %2 wide of %3").arg(label->text()).arg(label->width())
                                .arg(label->sizeHint().width())));
        // A label can be wide enough and still be cut by a parent, so the visible part is compared
        // as well.
        QCOMPARE(ShownPart(label, window.get()).size(), label->size());
    }
    QCOMPARE(row->findChild<QLabel *>(QStringLiteral("m_pRefreshSimulationT"))->text(),
             QStringLiteral("Refresh Simulation"));
    for (const char *buttonName : {"m_pRefreshSimulationB", "m_pDispFilesB"}) {
        const auto *button = row->findChild<QPushButton *>(QLatin1String(buttonName));
        QVERIFY(button && button->isVisible());
        QCOMPARE(ShownPart(button, window.get()).size(), button->size());
        // The dock's geometry is in the coordinates of its parent, the window, so the button is
        // mapped to the window before the two are compared.
        QVERIFY(dock->geometry().contains(QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size())));
    }

    // The viewer goes first, while the window that displays its panel still exists. The last call
    // then carries out the deletions both steps have postponed.
    simulations->RemoveViewer(viewer);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMainWindowLabels::emptyItemTreeScrollsNotSideways()
{
    SMainWindowServices services = RecordingServices();
    services.makeItemPanel = CreateItemPanelFactory();
    WindowSettings().clear();
    auto window = std::make_unique<CMainWindow>(nullptr, std::move(services));
    window->resize(1000, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 60000));
    const auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("m_pCategoryTreeList"));
    QVERIFY(tree && tree->isVisible());
    // With no simulation the columns end at the tree's edge: no scroll bar
    // for a width the panel had before it was laid out.
    QTRY_COMPARE(tree->header()->length(), tree->viewport()->width());
    // A maximum of 0 means there is nothing to scroll to, whether or not the bar itself is
    // visible.
    QTRY_COMPARE(tree->horizontalScrollBar()->maximum(), 0);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestMainWindowLabels)
#include "tst_mainwindowlabels.moc"
