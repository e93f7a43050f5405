// The dock base: its defaults, how it reacts to the active simulation and to
// its siblings, and that connections made the main window's way reach the
// derived dock's slots.

#include "frame/selectablemanager.h"
#include "ui/dock/dockwidget.h"

#include <QMainWindow>
#include <QtTest>

namespace
{
// Counts CloseDock calls; declares its own selectable slot.
class CDockWidgetCountingDock : public CDockWidget
{
    Q_OBJECT

public:
    using CDockWidget::CDockWidget;

    void CloseDock() override
    {
        ++closeCount;
        CDockWidget::CloseDock();
    }

    int closeCount = 0;
    QList<ISelectable *> changed;
    QList<ISelectable *> deleted;
    int refreshCount = 0;

public slots:
    void SlotSelectableChanged(ISelectable *selectable) { changed.append(selectable); }
    void SlotSelectableDeleted(ISelectable *selectable) { deleted.append(selectable); }
    void SlotRefreshAll() { ++refreshCount; }
};

class CTransformDock : public CDockWidgetCountingDock
{
    Q_OBJECT

public:
    using CDockWidgetCountingDock::CDockWidgetCountingDock;
    bool HandlesSelectables() override { return false; }
};

// The main window's side of the dock connections.
class CFakeWindow : public QObject
{
    Q_OBJECT

public:
    QList<IMouseClickReceiver *> receivers;

signals:
    void SignalCloseExcept(QWidget *keep);
    void SignalRefreshDockWidgets();

public slots:
    void SlotMouseClickReceiver(IMouseClickReceiver *receiver) { receivers.append(receiver); }
};

ISelectable *FakeSelectable(quintptr address)
{
    return reinterpret_cast<ISelectable *>(address);
}
} // namespace

class TestDockWidget : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void dockAreaIsKept();
    void activeSimulation_data();
    void activeSimulation();
    void closeExcept();
    void siblingsCloseThroughTheWindow();
    void derivedSlotsReceiveConnectedSignals();
    void docksThatIgnoreSelectablesAreNotConnected();
    void clickReceiverIsAnnounced();
};

void TestDockWidget::defaults()
{
    CDockWidget dock;
    QCOMPARE(dock.GetDockArea(), 2);
    QCOMPARE(dock.GetDockArea(), int(Qt::RightDockWidgetArea));
    QVERIFY(!dock.GetFlagA());
    QVERIFY(dock.IsSimulationAvailable());
    QVERIFY(dock.HandlesSelectables());
    QVERIFY(dock.widget() == nullptr);
    QVERIFY(dock.windowFlags() == QDockWidget().windowFlags());
}

void TestDockWidget::dockAreaIsKept()
{
    QMainWindow window;
    CDockWidget dock;
    dock.SetDockArea(Qt::BottomDockWidgetArea);
    QCOMPARE(dock.GetDockArea(), 8);
    dock.SetFlagA(true);
    QVERIFY(dock.GetFlagA());
    dock.SetSimulationAvailable(false);
    QVERIFY(!dock.IsSimulationAvailable());

    window.addDockWidget(Qt::DockWidgetArea(dock.GetDockArea()), &dock);
    QCOMPARE(window.dockWidgetArea(&dock), Qt::BottomDockWidgetArea);
}

void TestDockWidget::activeSimulation_data()
{
    QTest::addColumn<qint64>("viewerId");
    QTest::addColumn<qint64>("simulationId");
    QTest::addColumn<int>("closes");
    QTest::newRow("no viewer") << qint64(-1) << qint64(5) << 1;
    QTest::newRow("no simulation") << qint64(2) << qint64(-1) << 1;
    QTest::newRow("neither") << qint64(-1) << qint64(-1) << 1;
    QTest::newRow("both") << qint64(2) << qint64(5) << 0;
}

void TestDockWidget::activeSimulation()
{
    QFETCH(qint64, viewerId);
    QFETCH(qint64, simulationId);
    QFETCH(int, closes);
    CDockWidgetCountingDock dock;
    dock.show();
    dock.SetActiveSimulation(viewerId, simulationId);
    QCOMPARE(dock.closeCount, closes);
    QCOMPARE(dock.isVisible(), closes == 0);
}

void TestDockWidget::closeExcept()
{
    CDockWidgetCountingDock dock;
    QWidget other;
    dock.show();
    dock.SlotCloseExcept(&dock);
    QCOMPARE(dock.closeCount, 0);
    QVERIFY(dock.isVisible());
    dock.SlotCloseExcept(&other);
    QCOMPARE(dock.closeCount, 1);
    QVERIFY(!dock.isVisible());
}

void TestDockWidget::siblingsCloseThroughTheWindow()
{
    CFakeWindow window;
    CDockWidgetCountingDock first;
    CDockWidgetCountingDock second;
    CDockWidgetCountingDock third;
    for (CDockWidgetCountingDock *dock : {&first, &second, &third}) {
        QVERIFY(ConnectDock(dock, &window, nullptr));
        dock->show();
    }
    emit second.SignalCloseExcept(&second);
    QCOMPARE(first.closeCount, 1);
    QCOMPARE(second.closeCount, 0);
    QCOMPARE(third.closeCount, 1);
    QVERIFY(second.isVisible());
    QVERIFY(!first.isVisible());

    emit window.SignalRefreshDockWidgets();
    QCOMPARE(first.refreshCount + second.refreshCount + third.refreshCount, 3);
}

void TestDockWidget::derivedSlotsReceiveConnectedSignals()
{
    CSelectableManager *manager = CSelectableManager::Instance();
    CDockWidgetCountingDock dock;
    QVERIFY(ConnectDock(&dock, nullptr, manager));
    emit manager->SignalUpdateSelectable(FakeSelectable(0x10));
    emit manager->SignalSelectableDeleted(FakeSelectable(0x20));
    QCOMPARE(dock.changed, QList<ISelectable *>{FakeSelectable(0x10)});
    QCOMPARE(dock.deleted, QList<ISelectable *>{FakeSelectable(0x20)});
}

void TestDockWidget::docksThatIgnoreSelectablesAreNotConnected()
{
    CSelectableManager *manager = CSelectableManager::Instance();
    CTransformDock dock;
    QVERIFY(ConnectDock(&dock, nullptr, manager));
    emit manager->SignalUpdateSelectable(FakeSelectable(0x10));
    QVERIFY(dock.changed.isEmpty());
}

void TestDockWidget::clickReceiverIsAnnounced()
{
    CFakeWindow window;
    CDockWidget dock;
    QVERIFY(ConnectDock(&dock, &window, nullptr));
    emit dock.SignalMouseClickReceiver(&dock);
    emit dock.SignalMouseClickReceiver(nullptr);
    QCOMPARE(window.receivers, (QList<IMouseClickReceiver *>{&dock, nullptr}));
}

QTEST_MAIN(TestDockWidget)
#include "tst_dockwidget.moc"
