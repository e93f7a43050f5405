// The dock base: its defaults, how it reacts to the active simulation and to
// its siblings, that connections made the main window's way reach the
// derived dock's slots, how a vector field's text is read and that keys
// pressed in a dock stay there.

#include "core/prompt.h"
#include "frame/selectablemanager.h"
#include "ui/dock/dockwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QMainWindow>
#include <QShortcut>
#include <QVBoxLayout>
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

    // Counts and then closes for real, so tests can check the number of calls and the visibility
    // together. It sees the base class's own calls as well, since CloseDock is virtual.
    void CloseDock() override
    {
        ++closeCount;
        CDockWidget::CloseDock();
    }

    int closeCount = 0;
    // The pointers are stored and compared but not followed, which is what allows the tests to
    // pass made-up addresses.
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
    // In plain C++ this overload hides the inherited one for a single item, but the meta-object
    // still lists both. A dock of this class can thus be reached either way, and the tests expect
    // a list to go here alone.
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables) { openedLists.append(selectables); }
};

// Takes double-clicks one by one only, or whole selections.
class COneAtATimeDock : public CDockWidget
{
    Q_OBJECT

public:
    QList<ISelectable *> opened;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable) { opened.append(selectable); }
};

// Has no slot for a single item, so a selection of one must also arrive here as a list of one.
class CSelectionDock : public CDockWidget
{
    Q_OBJECT

public:
    QList<QVector<ISelectable *>> opened;

public slots:
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables) { opened.append(selectables); }
};

// Inherits the recording slots and refuses selectables. An empty record therefore means that the
// connection was left out, not that there was no slot to connect.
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
    // Null entries are kept too, so the list shows each announcement in order.
    QList<IMouseClickReceiver *> receivers;

signals:
    // The window contains no code that passes this on. When a dock's request reaches its siblings,
    // the signals and slots joined by ConnectDock have carried it.
    void SignalCloseExcept(QWidget *keep);
    void SignalRefreshDockWidgets();

public slots:
    void SlotMouseClickReceiver(IMouseClickReceiver *receiver) { receivers.append(receiver); }
};

// Turns a number into a pointer that is good for comparing identity and nothing else. There is no
// object behind it, so a slot that receives it must not dereference it.
ISelectable *FakeSelectable(quintptr address)
{
    return reinterpret_cast<ISelectable *>(address);
}
} // namespace

// The selectable manager is a singleton shared by the tests, while the docks belong to one test
// each. Destroying a dock ends its connections, so signals from a later test do not reach it.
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
    void selectionsReachTheDocks();
    void readVectorField_data();
    void readVectorField();
    void keysPressedInADockStayThere();
};

void TestDockWidget::defaults()
{
    CDockWidget dock;
    // Checked as a number and as the Qt name, since the area is handed around as an int: 2 is the
    // right side.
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
    // Qt::BottomDockWidgetArea has the value 8.
    QCOMPARE(dock.GetDockArea(), 8);
    dock.SetFlagA(true);
    QVERIFY(dock.GetFlagA());
    dock.SetSimulationAvailable(false);
    QVERIFY(!dock.IsSimulationAvailable());

    // The kept int has to be cast back to Qt's type, and the window then places the dock where it
    // says.
    window.addDockWidget(Qt::DockWidgetArea(dock.GetDockArea()), &dock);
    QCOMPARE(window.dockWidgetArea(&dock), Qt::BottomDockWidgetArea);
}

void TestDockWidget::activeSimulation_data()
{
    QTest::addColumn<qint64>("viewerId");
    QTest::addColumn<qint64>("simulationId");
    QTest::addColumn<int>("closes");
    // -1 stands for no id. One missing id is enough to close the dock, and when both are missing
    // it still closes just once.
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
    // Shown first, because a dock that was not on screen would look closed in every row.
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
    // The argument is the widget to keep. Given itself the dock stays; given another widget it
    // closes.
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
        // The null manager leaves out the selectable connections, so only the window's side is
        // tested here.
        QVERIFY(ConnectDock(dock, &window, nullptr));
        dock->show();
    }
    // The second dock asks to be kept. Its signal goes through the window to all three docks, and
    // the sender gets it back with itself as the argument, which is why its own count stays 0.
    emit second.SignalCloseExcept(&second);
    QCOMPARE(first.closeCount, 1);
    QCOMPARE(second.closeCount, 0);
    QCOMPARE(third.closeCount, 1);
    QVERIFY(second.isVisible());
    QVERIFY(!first.isVisible());

    emit window.SignalRefreshDockWidgets();
    // Two docks are closed by now, yet all three refresh: closing hides a dock but does not
    // disconnect it.
    QCOMPARE(first.refreshCount + second.refreshCount + third.refreshCount, 3);
}

void TestDockWidget::derivedSlotsReceiveConnectedSignals()
{
    CSelectableManager *manager = CSelectableManager::Instance();
    CDockWidgetCountingDock dock;
    QVERIFY(ConnectDock(&dock, nullptr, manager));
    // Within one thread the slots have run by the time emit returns, so the lists can be checked
    // right away.
    emit manager->SignalUpdateSelectable(FakeSelectable(0x10));
    emit manager->SignalSelectableDeleted(FakeSelectable(0x20));
    QCOMPARE(dock.changed, QList<ISelectable *>{FakeSelectable(0x10)});
    QCOMPARE(dock.deleted, QList<ISelectable *>{FakeSelectable(0x20)});
}

void TestDockWidget::docksThatIgnoreSelectablesAreNotConnected()
{
    CSelectableManager *manager = CSelectableManager::Instance();
    CTransformDock dock;
    // Leaving the selectables out on the dock's own wish is not a failure, so ConnectDock still
    // returns true.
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
    // Without a list slot, a list of one is opened as a single item and a list of two is dropped.
    // With a list slot the list arrives whole, even with one item, and the slot for a single item
    // is not called as well.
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
    // Held by the base type, so both kinds of dock take the same path through the test.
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
    // The cast gives null for the dock without a list slot, so the list checks run only in the
    // rows that have one.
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
    // Null has to pass through like a real receiver, and after it, as the comparison of the whole
    // list shows.
    emit dock.SignalMouseClickReceiver(nullptr);
    QCOMPARE(window.receivers, (QList<IMouseClickReceiver *>{&dock, nullptr}));
}

void TestDockWidget::selectionsReachTheDocks()
{
    CSelectableManager *manager = CSelectableManager::Instance();
    COneAtATimeDock one;
    CSelectionDock whole;
    // Both docks listen to the same manager, so one signal shows how each of them takes the same
    // selection.
    QVERIFY(ConnectDock(&one, nullptr, manager));
    QVERIFY(ConnectDock(&whole, nullptr, manager));
    ISelectable *a = FakeSelectable(0x10);
    ISelectable *b = FakeSelectable(0x20);

    emit manager->SignalSelectableDoubleClicked(QList<ISelectable *>{a, b});
    QCOMPARE(whole.opened, (QList<QVector<ISelectable *>>{{a, b}}));
    // Several at once mean nothing to a dock that edits one.
    QVERIFY(one.opened.isEmpty());

    emit manager->SignalSelectableDoubleClicked(QList<ISelectable *>{b});
    QCOMPARE(one.opened, QList<ISelectable *>{b});
    // The list of one reaches both docks: unwrapped in the first, and as a second whole list in
    // the other.
    QCOMPARE(whole.opened.size(), 2);
}

void TestDockWidget::readVectorField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emptyIsUnset");
    QTest::addColumn<bool>("read");
    QTest::addColumn<DVector3D>("expected");
    QTest::addColumn<QString>("told");

    // The same values the test puts into its vector, so a row that expects them checks that a
    // refused or empty text leaves the vector alone.
    const DVector3D untouched(7, 8, 9);
    QTest::newRow("commas") << "0, 0.5, 0" << false << true << DVector3D(0, 0.5, 0) << QString();
    QTest::newRow("blanks") << "0 0.5 0" << false << true << DVector3D(0, 0.5, 0) << QString();
    QTest::newRow("semicolons") << "0;0.5;0" << false << false << untouched
                                << "Reference Point: \"0;0.5;0\" is not a vector: \"0;0.5;0\" is not a number.";
    // emptyIsUnset is true here without effect, as it matters only for empty text.
    QTest::newRow("four numbers") << "1 2 3 4" << true << false << untouched
                                  << "Reference Point: \"1 2 3 4\" is not a vector: it holds more than three numbers.";
    // With emptyIsUnset, empty text counts as read and puts 999999 into all three components as
    // the mark for unset.
    QTest::newRow("empty is unset") << "" << true << true << DVector3D(999999, 999999, 999999) << QString();
    // A lone blank counts as empty. Without emptyIsUnset it is not read, but no message is given
    // either.
    QTest::newRow("empty is nothing") << " " << false << false << untouched << QString();
}

void TestDockWidget::readVectorField()
{
    QFETCH(QString, text);
    QFETCH(bool, emptyIsUnset);
    QFETCH(bool, read);
    QFETCH(DVector3D, expected);
    QFETCH(QString, told);

    CScriptedPromptService prompts;
    // Install returns the service that was there before, which is put back after the last read,
    // since the scripted one is a local that ends with this test.
    IPromptService *previous = Prompt::Install(&prompts);
    CDockWidget dock;
    DVector3D vector(7, 8, 9);
    // The label's line break is no part of the name the box gives.
    QCOMPARE(dock.ReadVectorField(text, QStringLiteral("Reference\nPoint"), vector, emptyIsUnset), read);
    QCOMPARE(vector, expected);
    // The same refused text, as the next focus change brings it, is told once.
    QCOMPARE(dock.ReadVectorField(text, QStringLiteral("Reference\nPoint"), vector, emptyIsUnset), read);
    Prompt::Install(previous);

    // Rows without a message must leave the transcript empty, so accepted text and quietly ignored
    // text are both checked here.
    if (told.isEmpty()) {
        QVERIFY(prompts.Transcript().isEmpty());
        return;
    }
    // The field was read twice with the same text, so one entry shows that the second refusal was
    // not told again.
    QCOMPARE(prompts.Transcript().size(), 1);
    const CScriptedPromptService::SAsked &asked = prompts.Transcript().first();
    QCOMPARE(asked.title, QStringLiteral("Input Error"));
    QCOMPARE(asked.icon, PromptIcon_Warning);
    QCOMPARE(asked.text, told);
}

void TestDockWidget::keysPressedInADockStayThere()
{
    QMainWindow window;
    auto *selectAll = new QAction(QStringLiteral("Select All"), &window);
    selectAll->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_A));
    auto *save = new QAction(QStringLiteral("Save"), &window);
    save->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_S));
    // A shortcut works only once its action belongs to a widget; creating the action with the
    // window as parent does not do that.
    window.addActions({selectAll, save});
    QSignalSpy selectedAll(selectAll, &QAction::triggered);
    QSignalSpy saved(save, &QAction::triggered);

    auto *dock = new CDockWidget(&window);
    auto *contents = new QWidget;
    auto *box = new QCheckBox(QStringLiteral("NS Residual Drop Of"), contents);
    // A QShortcut reacts in the whole window by default, so it is not the limited reach of this
    // shortcut that lets it work below.
    auto *ownShortcut = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_D), contents);
    QSignalSpy ownPressed(ownShortcut, &QShortcut::activated);
    (new QVBoxLayout(contents))->addWidget(box);
    dock->setWidget(contents);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.setCentralWidget(new QWidget);
    window.show();
    // Focus and shortcuts depend on the active window, so the key presses would prove nothing
    // before this.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // A click on the check box gives it the focus; Ctrl+A then is the dock's.
    QTest::mouseClick(box, Qt::LeftButton);
    // The focus decides whether a key counts as pressed in the dock, so it is checked before any
    // key is sent.
    QVERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectedAll.count(), 0);
    // The program-wide keys and the dock's own shortcuts still work.
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S is also a shortcut of the window but gets through, so the dock does not hold back
    // every key.
    QCOMPARE(saved.count(), 1);
    QTest::keyClick(box, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(ownPressed.count(), 1);

    // Outside the dock the window's shortcut works as before.
    window.centralWidget()->setFocusPolicy(Qt::StrongFocus);
    window.centralWidget()->setFocus();
    QTest::keyClick(window.centralWidget(), Qt::Key_A, Qt::ControlModifier);
    // One in total: the press outside the dock counted, and the earlier one inside did not arrive
    // late.
    QCOMPARE(selectedAll.count(), 1);
}

QTEST_MAIN(TestDockWidget)
#include "tst_dockwidget.moc"
