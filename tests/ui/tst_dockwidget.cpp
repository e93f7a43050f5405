// The dock base: its defaults, how it reacts to the active simulation and to
// its siblings, and that connections made the main window's way reach the
// derived dock's slots.

#include "frame/selectablemanager.h"
#include "ui/dock/dockwidget.h"

#include <QMainWindow>
#include <QtTest>

#include <memory>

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

// Opens on one selectable only, as most item docks do.
class COneSelectableDock : public CDockWidgetCountingDock
{
    Q_OBJECT

public:
    using CDockWidgetCountingDock::CDockWidgetCountingDock;
    QList<ISelectable *> opened;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable) { opened.append(selectable); }
};

// Opens on a list of selectables too.
class CListDock : public COneSelectableDock
{
    Q_OBJECT

public:
    using COneSelectableDock::COneSelectableDock;
    QList<QVector<ISelectable *>> openedLists;

public slots:
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables) { openedLists.append(selectables); }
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
    void listToOpenReachesTheDocksOwnSlot_data();
    void listToOpenReachesTheDocksOwnSlot();
    void clickReceiverIsAnnounced();
    void toDVector3D_data();
    void toDVector3D();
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

void TestDockWidget::listToOpenReachesTheDocksOwnSlot_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("listSlot");
    QTest::addColumn<int>("openedOnOne");
    QTest::addColumn<int>("openedOnList");
    QTest::newRow("one, no list slot") << 1 << false << 1 << 0;
    QTest::newRow("two, no list slot") << 2 << false << 0 << 0;
    QTest::newRow("one, list slot") << 1 << true << 0 << 1;
    QTest::newRow("two, list slot") << 2 << true << 0 << 1;
}

void TestDockWidget::listToOpenReachesTheDocksOwnSlot()
{
    QFETCH(int, count);
    QFETCH(bool, listSlot);
    QFETCH(int, openedOnOne);
    QFETCH(int, openedOnList);
    CSelectableManager *manager = CSelectableManager::Instance();
    std::unique_ptr<COneSelectableDock> dock =
        listSlot ? std::make_unique<CListDock>() : std::make_unique<COneSelectableDock>();
    QVERIFY(ConnectDock(dock.get(), nullptr, manager));
    QList<ISelectable *> list;
    for (int n = 0; n < count; ++n)
        list.append(FakeSelectable(0x40 + 0x10 * quintptr(n)));

    // Modify and Return hand the selection over as a list.
    emit manager->SignalSelectableDoubleClicked(list);

    QCOMPARE(dock->opened.size(), openedOnOne);
    if (openedOnOne == 1)
        QCOMPARE(dock->opened.first(), list.first());
    if (auto *listDock = dynamic_cast<CListDock *>(dock.get())) {
        QCOMPARE(listDock->openedLists.size(), openedOnList);
        QCOMPARE(listDock->openedLists.first(), QVector<ISelectable *>::fromList(list));
    }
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

void TestDockWidget::toDVector3D_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<DVector3D>("expected");

    const QString comma = QStringLiteral(",");
    QTest::newRow("empty is the unset vector") << QString() << comma << true << DVector3D(999999, 999999, 999999);
    QTest::newRow("two numbers") << QStringLiteral("1,2") << comma << true << DVector3D(1, 2, 0);
    QTest::newRow("one number in blanks") << QStringLiteral(" 5 ") << comma << true << DVector3D(5, 0, 0);
    QTest::newRow("blanks around each number")
        << QStringLiteral(" 1 , 2 ,3 ") << comma << true << DVector3D(1, 2, 3);
    QTest::newRow("exponents and signs") << QStringLiteral("1e3,-2.5,+.5") << comma << true
                                         << DVector3D(1000, -2.5, 0.5);
    QTest::newRow("blank separator") << QStringLiteral("1 2 3") << QStringLiteral(" ") << true << DVector3D(1, 2, 3);
    QTest::newRow("empty part") << QStringLiteral("1,,2") << comma << false << DVector3D(1, 0, 0);
    QTest::newRow("trailing separator") << QStringLiteral("1,2,") << comma << false << DVector3D(1, 2, 0);
    QTest::newRow("four parts") << QStringLiteral("1,2,3,4") << comma << false << DVector3D(0, 0, 0);
    QTest::newRow("first part no number") << QStringLiteral("a,1") << comma << false << DVector3D(0, 0, 0);
    QTest::newRow("read so far is kept") << QStringLiteral("1,a") << comma << false << DVector3D(1, 0, 0);
    QTest::newRow("only blanks") << QStringLiteral("   ") << comma << false << DVector3D(0, 0, 0);
    // The C locale: a decimal comma is no number.
    QTest::newRow("decimal comma") << QStringLiteral("1,5") << QStringLiteral(" ") << false << DVector3D(0, 0, 0);
}

void TestDockWidget::toDVector3D()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, ok);
    QFETCH(DVector3D, expected);
    bool parsed = !ok;
    const DVector3D point = CDockWidget::ToDVector3D(text, separator, &parsed);
    QCOMPARE(parsed, ok);
    QCOMPARE(point.x, expected.x);
    QCOMPARE(point.y, expected.y);
    QCOMPARE(point.z, expected.z);
    // The flag is optional.
    const DVector3D again = CDockWidget::ToDVector3D(text, separator, nullptr);
    QCOMPARE(again.x, expected.x);
}

QTEST_MAIN(TestDockWidget)
#include "tst_dockwidget.moc"
