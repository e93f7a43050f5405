// The simulation tab list: renaming a simulation by a left double-click on its
// tab (answers scripted through the dialog runner), tab texts per simulation
// and the id list the main window installs.

#include "../core/plaindoubles.h"
#include "core/documenthost.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tabwidget.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

#include <optional>

namespace
{
// A simulation whose name is its record's, as the real ones keep it.
class CNamedSimulation : public CPlainSimulation
{
public:
    // Creates nothing and answers -1; the tests here work with names and ids alone.
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
};

// The manager is one shared instance, so simulations added for one test would still be there in
// the next one if cleanup() did not remove them.
CSimulationManager *Manager()
{
    return CSimulationManager::Instance();
}

// What the rename dialog showed when the scripted step ran.
struct SDialogSeen
{
    QString title;
    QString label;
    QString initial;
    QWidget *parent = nullptr;
};

// A step that types the answer into the dialog's field and presses OK, or
// cancels when there is no answer.
// A press and release, then the double-click, as a desktop delivers them.
void DoubleClickTab(CTabBar *bar, int index, Qt::MouseButton button)
{
    // tabRect is in the bar's own coordinates, so the events go to the bar. A left click before
    // the double-click also makes the tab current, which one test uses to show that the clicks
    // arrived.
    const QPoint at = bar->tabRect(index).center();
    QTest::mouseClick(bar, button, Qt::NoModifier, at);
    QTest::mouseDClick(bar, button, Qt::NoModifier, at);
}

// The answer is captured by value but seen by reference, so seen has to live until the step has
// run. No value means cancel, whereas an empty string means pressing OK with an empty field.
CScriptedDialogRunner::DialogStep Answer(std::optional<QString> answer, SDialogSeen &seen)
{
    return [answer, &seen](QDialog &dialog) {
        auto *input = qobject_cast<QInputDialog *>(&dialog);
        if (!input)
            return int(QDialog::Rejected);
        // Noted before anything is typed, so initial is the text the dialog came up with. For any
        // other kind of dialog seen stays empty and the title check fails.
        seen = {input->windowTitle(), input->labelText(), input->textValue(), input->parentWidget()};
        if (!answer)
            return int(QDialog::Rejected);
        QLineEdit *field = input->findChild<QLineEdit *>();
        if (!field)
            return int(QDialog::Rejected);
        // The proposed name is selected and deleted first. Otherwise the answer would be typed
        // into it, and an empty answer, which types nothing, would leave the old name standing.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, *answer);
        auto *buttons = input->findChild<QDialogButtonBox *>();
        if (!buttons || !buttons->button(QDialogButtonBox::Ok))
            return int(QDialog::Rejected);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The click on OK has already closed the dialog, so its own result is passed on instead of
        // an assumed acceptance.
        return input->result();
    };
}
} // namespace

class TestTabWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabBarIsInstalled();
    void rename_data();
    void rename();
    void tabTextFollowsTheNameSignal();
    void tabTextForEverySimulationTab();
    void indexBeyondTheIdListIsNoSimulation();
    void simulationClosedWhileAsking();
    void narrowListKeepsTabsInView_data();
    void narrowListKeepsTabsInView();

private:
    // Three tabs for the simulations first, second and first again.
    void BuildTabs(CTabWidget &tabs);

    CFrameDocumentHost m_host;
    // The host found at init(), put back by cleanup(); the previous runner below is treated alike.
    IDocumentHost *m_previousHost = nullptr;
    CScriptedDialogRunner m_runner;
    IDialogRunner *m_previousRunner = nullptr;
    qint64 m_first = -1;
    qint64 m_second = -1;
};

void TestTabWidget::init()
{
    m_previousHost = DocumentHost::Install(&m_host);
    // One test object serves all tests and rows, so a step left over, as after the right-click
    // row, would answer the next test's dialog. A fresh runner starts with an empty queue and
    // transcript.
    m_runner = CScriptedDialogRunner();
    m_previousRunner = DialogRunner::Install(&m_runner);

    auto *first = new CNamedSimulation;
    first->SetName(QStringLiteral("Wing"));
    auto *second = new CNamedSimulation;
    second->SetName(QStringLiteral("Nozzle"));
    // Both simulations belong to viewer 1, so removing that viewer closes them together. The tabs
    // and the checks refer to them by the ids returned here, not by pointer.
    m_first = Manager()->AddSimulation(first, 1);
    m_second = Manager()->AddSimulation(second, 1);
}

void TestTabWidget::cleanup()
{
    // The ids are fetched once before the loop, because RemoveViewer changes the viewers while it
    // runs.
    const QList<qint64> viewers = Manager()->GetViewerIds();
    for (const qint64 viewerId : viewers)
        Manager()->RemoveViewer(viewerId);
    // No event loop runs between tests, so objects waiting for deleteLater are deleted here, while
    // this test's host and runner are still installed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Manager()->GetSimulationIds().isEmpty());
    DialogRunner::Install(m_previousRunner);
    DocumentHost::Install(m_previousHost);
}

void TestTabWidget::BuildTabs(CTabWidget &tabs)
{
    tabs.addTab(new QWidget, QStringLiteral("Wing"));
    tabs.addTab(new QWidget, QStringLiteral("Nozzle"));
    tabs.addTab(new QWidget, QStringLiteral("Wing"));
    // The list runs parallel to the tabs: entry 1, m_second, belongs to tab 1. An id may occur
    // twice, as m_first does for tabs 0 and 2.
    tabs.SetTabIds({m_first, m_second, m_first});
    tabs.resize(400, 200);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs, 60000));
}

void TestTabWidget::tabBarIsInstalled()
{
    CTabWidget tabs;
    QVERIFY(tabs.GetTabBar());
    // Qt's own accessor must return the same bar, otherwise the custom one would exist without
    // being the bar on screen.
    QCOMPARE(static_cast<QTabBar *>(tabs.GetTabBar()), tabs.tabBar());
    QVERIFY(tabs.GetTabBar()->GetTabIds().isEmpty());
}

void TestTabWidget::rename_data()
{
    // The first four columns drive the clicks and the dialog; asked says whether the dialog must
    // appear, and the last two give both names afterwards.
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("secondName");

    const int left = int(Qt::LeftButton);
    QTest::newRow("left, accepted") << left << 0 << true << "Wing 2" << true << "Wing 2" << "Nozzle";
    QTest::newRow("left on the second tab") << left << 1 << true << "Jet" << true << "Wing" << "Jet";
    // This row and the next two open the dialog but must change nothing: the same name, a cancel
    // and an empty name.
    QTest::newRow("left, same name") << left << 0 << true << "Wing" << true << "Wing" << "Nozzle";
    QTest::newRow("left, cancelled") << left << 0 << false << "Other" << true << "Wing" << "Nozzle";
    QTest::newRow("left, empty answer") << left << 0 << true << "" << true << "Wing" << "Nozzle";
    QTest::newRow("right does not ask") << int(Qt::RightButton) << 0 << true << "Never" << false << "Wing"
                                        << "Nozzle";
}

void TestTabWidget::rename()
{
    QFETCH(int, button);
    QFETCH(int, tab);
    QFETCH(bool, accept);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(QString, firstName);
    QFETCH(QString, secondName);

    CTabWidget tabs;
    BuildTabs(tabs);
    SDialogSeen seen;
    // A step is queued even where no dialog is expected. It then stays in the queue, and one
    // pending step proves that nobody asked.
    m_runner.QueueDialog(Answer(accept ? std::optional<QString>(answer) : std::nullopt, seen));
    QList<qint64> named;
    // Passing tabs as the context ends the connection when tabs is destroyed. The manager lives on
    // and would otherwise call a lambda whose captured list is gone.
    connect(Manager(), &CSimulationManager::SignalSimulationNameChanged, &tabs,
            [&](qlonglong simulationId) { named.append(simulationId); });

    CTabBar *bar = tabs.GetTabBar();
    DoubleClickTab(bar, tab, Qt::MouseButton(button));

    QCOMPARE(m_runner.PendingSteps(), asked ? 0 : 1);
    if (asked) {
        QCOMPARE(m_runner.Transcript(), QStringList({QStringLiteral("dialog: Rename Simulation")}));
        QCOMPARE(seen.title, QStringLiteral("Rename Simulation"));
        QCOMPARE(seen.label, QStringLiteral("Name"));
        QCOMPARE(seen.initial, bar->tabText(tab));
        QCOMPARE(seen.parent, static_cast<QWidget *>(bar));
    }
    QCOMPARE(Manager()->GetSimulation(m_first)->GetName(), firstName);
    QCOMPARE(Manager()->GetSimulation(m_second)->GetName(), secondName);
    // One signal is expected only for a real change: "Wing 2" with "Nozzle" gives one, while
    // "Wing" with "Nozzle" gives none, even if OK was pressed.
    const bool renamed = firstName != QLatin1String("Wing") || secondName != QLatin1String("Nozzle");
    QCOMPARE(named.size(), renamed ? 1 : 0);
    // The tab itself waits for the window to pass the new name on.
    QCOMPARE(bar->tabText(0), QStringLiteral("Wing"));
    QCOMPARE(bar->tabText(1), QStringLiteral("Nozzle"));
}

void TestTabWidget::tabTextFollowsTheNameSignal()
{
    CTabWidget tabs;
    BuildTabs(tabs);
    // What the main window does when a simulation announces its name.
    connect(Manager(), &CSimulationManager::SignalSimulationNameChanged, &tabs, [&](qlonglong simulationId) {
        // The signal carries only an id, so the simulation is looked up and may be null.
        if (ISimulation *simulation = Manager()->GetSimulation(simulationId))
            tabs.GetTabBar()->SetSimulationTabText(simulationId, simulation->GetName());
    });
    SDialogSeen seen;
    m_runner.QueueDialog(Answer(QStringLiteral("Nozzle B"), seen));

    CTabBar *bar = tabs.GetTabBar();
    DoubleClickTab(bar, 1, Qt::LeftButton);

    // The new name has gone from the dialog to the simulation, through the manager's signal and
    // back to the bar. Only tab 1 carries that id, so the tabs on either side keep their text.
    QCOMPARE(bar->tabText(1), QStringLiteral("Nozzle B"));
    QCOMPARE(bar->tabText(0), QStringLiteral("Wing"));
    QCOMPARE(bar->tabText(2), QStringLiteral("Wing"));
}

void TestTabWidget::tabTextForEverySimulationTab()
{
    CTabWidget tabs;
    BuildTabs(tabs);
    // One call must reach every tab with this id, here 0 and 2, and not stop at the first match.
    tabs.GetTabBar()->SetSimulationTabText(m_first, QStringLiteral("Wing B"));
    QCOMPARE(tabs.tabText(0), QStringLiteral("Wing B"));
    QCOMPARE(tabs.tabText(1), QStringLiteral("Nozzle"));
    QCOMPARE(tabs.tabText(2), QStringLiteral("Wing B"));

    // A replaced id list is the one that counts.
    tabs.SetTabIds({m_second, m_second, m_second});
    tabs.GetTabBar()->SetSimulationTabText(m_second, QStringLiteral("Jet"));
    QCOMPARE(tabs.tabText(0), QStringLiteral("Jet"));
    QCOMPARE(tabs.tabText(1), QStringLiteral("Jet"));
    QCOMPARE(tabs.tabText(2), QStringLiteral("Jet"));

    // An unknown simulation renames nothing.
    tabs.GetTabBar()->SetSimulationTabText(99, QStringLiteral("Other"));
    QCOMPARE(tabs.tabText(0), QStringLiteral("Jet"));
}

void TestTabWidget::indexBeyondTheIdListIsNoSimulation()
{
    CTabWidget tabs;
    BuildTabs(tabs);
    tabs.SetTabIds({m_first, m_second}); // the third tab has no entry
    CTabBar *bar = tabs.GetTabBar();
    QCOMPARE(bar->GetTabSimulationId(1), m_second);
    // An index past the list or below zero yields -1 rather than a read outside the list.
    QCOMPARE(bar->GetTabSimulationId(2), qint64(-1));
    QCOMPARE(bar->GetTabSimulationId(-1), qint64(-1));

    SDialogSeen seen;
    m_runner.QueueDialog(Answer(QStringLiteral("Never"), seen));
    DoubleClickTab(bar, 2, Qt::LeftButton);
    // The tab became current, so the clicks did land on it and the missing dialog is not due to a
    // missed tab.
    QCOMPARE(bar->currentIndex(), 2);
    QCOMPARE(m_runner.PendingSteps(), 1);
    QVERIFY(m_runner.Transcript().isEmpty());
    QCOMPARE(tabs.tabText(2), QStringLiteral("Wing"));

    // A tab whose simulation is not open asks nothing either.
    tabs.SetTabIds({m_first, m_second, 99});
    DoubleClickTab(bar, 2, Qt::LeftButton);
    // Still the step queued above; neither double-click has used it up.
    QCOMPARE(m_runner.PendingSteps(), 1);
}

void TestTabWidget::simulationClosedWhileAsking()
{
    CTabWidget tabs;
    BuildTabs(tabs);
    SDialogSeen seen;
    const CScriptedDialogRunner::DialogStep answer = Answer(QStringLiteral("Late"), seen);
    // Closes the simulation while its rename dialog is open, then answers with OK. The code after
    // the dialog therefore gets a valid name for a simulation that no longer exists.
    m_runner.QueueDialog([&](QDialog &dialog) {
        Manager()->RemoveViewer(1);
        // Carries out deletions that were only posted, so the object is really gone before the
        // dialog returns and a pointer kept across it would dangle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return answer(dialog);
    });
    QList<qint64> named;
    connect(Manager(), &CSimulationManager::SignalSimulationNameChanged, &tabs,
            [&](qlonglong simulationId) { named.append(simulationId); });

    DoubleClickTab(tabs.GetTabBar(), 0, Qt::LeftButton);

    // Shows that the dialog was opened and the step ran; without it, the missing signal below
    // would prove little.
    QCOMPARE(m_runner.PendingSteps(), 0);
    QCOMPARE(Manager()->GetSimulation(m_first), nullptr);
    QVERIFY(named.isEmpty());
}

void TestTabWidget::narrowListKeepsTabsInView_data()
{
    QTest::addColumn<int>("current");
    QTest::newRow("last current") << 2;
    QTest::newRow("middle current") << 1;
    QTest::newRow("first current") << 0;
}

// Three simulations with long names in a list as wide as the window opens
// it: the first tab and the current one stay in view, whole, with their
// names shortened, rather than the first scrolled out but for its close
// button; only the current tab has a close button.
void TestTabWidget::narrowListKeepsTabsInView()
{
    QFETCH(int, current);
    QPixmap square(16, 16);
    square.fill(Qt::darkGreen);
    CTabWidget tabs;
    // Makes the bar create close buttons; the test then expects one on the current tab alone. No
    // ids are set, since only the layout matters here.
    tabs.setTabsClosable(true);
    const QStringList names{"Wing-Body Cruise Configuration", "Nozzle Plume Study", "Rotor Hover Case"};
    for (const QString &name : names)
        tabs.addTab(new QWidget, QIcon(square), name);
    // Too narrow for the three full names, so the bar has to shorten or scroll.
    tabs.resize(265, 200);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs, 60000));
    tabs.setCurrentIndex(current);
    const QTabBar *bar = tabs.tabBar();
    // The style decides whether close buttons sit on the left or the right, and tabButton has to
    // be asked for that side.
    const QTabBar::ButtonPosition side = QTabBar::ButtonPosition(
        bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
    for (int index = 0; index < bar->count(); ++index)
        QCOMPARE(bar->tabButton(index, side) != nullptr, index == current);
    // When the first tab is current, both entries are 0 and the same tab is checked twice, which
    // does no harm.
    for (int index : {0, current}) {
        const QRect tab = bar->tabRect(index);
        // contains() demands the whole tab within the bar, so one that is partly scrolled out
        // fails.
        QVERIFY2(bar->rect().contains(tab), qPrintable(QStringLiteral("tab %1 at %2..%3 of %4")
                                                         .arg(index)
                                                         .arg(tab.left())
                                                         .arg(tab.right())
                                                         .arg(bar->width())));
        // Its icon and a start of its name show, beside its close button.
        const QWidget *close = bar->tabButton(index, side);
        // The least useful width: the icon, two letters with dots ("Wi..." for tab 0) and the
        // close button where there is one. Measuring with the bar's own font keeps the limit valid
        // for any font.
        const int readable = bar->iconSize().width()
                             + bar->fontMetrics().horizontalAdvance(names.at(index).left(2) + QStringLiteral("..."))
                             + (close ? close->width() : 0);
        QVERIFY2(tab.width() >= readable, qPrintable(QStringLiteral("tab %1: %2 wide").arg(index).arg(tab.width())));
    }
    // The button closes the tab it is on.
    QSignalSpy closing(&tabs, &QTabWidget::tabCloseRequested);
    QTest::mouseClick(qobject_cast<QAbstractButton *>(bar->tabButton(current, side)), Qt::LeftButton);
    QCOMPARE(closing.size(), 1);
    // The signal's argument is the tab index, which shows that the button is tied to the current
    // tab and not to a fixed position.
    QCOMPARE(closing.first().first().toInt(), current);
}

QTEST_MAIN(TestTabWidget)
#include "tst_tabwidget.moc"
