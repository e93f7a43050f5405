/*
 * Drives the selection, Unify and transform commands of a main window against fake simulations and
 * selectables, with no real document. The fakes write each copy, transform and refresh they
 * receive to one shared log, and the tests compare that log as text, so call order and wording
 * matter. A test sets selection flags, triggers an action or slot, then checks the log, the undo
 * count and the redraw counters. Setup gives each test two simulations in view 1: an active one
 * with items 10 to 13, and a bystander with item 20.
 */
#include "tst_mainwindowdoubles.h"

#include "frame/drawablemanager.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "ui/docks/transformdatadock.h"
#include "ui/widgets/lineedit.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// Shared by the fakes and the tests through one function-local static, so entries survive from
// test to test unless cleared; init() clears it before and after building the fixture.
QStringList &Log()
{
    static QStringList log;
    return log;
}

// Its display is one number; copying it is written to the log as
// "copy <from item> <to item>" and "all <item>".
class CUnifySelectable : public CFakeSelectable
{
public:
    CUnifySelectable(qint64 simulationId, qint64 itemId, qint64 mask, int display)
        : CFakeSelectable(1, simulationId, itemId, mask), display(display)
    {
    }

    int GetDisplayType() const override { return display; }
    void SetDisplayType(int type, bool) override { display = type; }
    // Logs before changing the target, so the log shows the order of the copies even when source
    // and target already have the same display.
    void CopyDisplayTo(ISelectable *target) override
    {
        Log() << QStringLiteral("copy %1 %2").arg(GetItemId()).arg(target->GetItemId());
        target->SetDisplayType(display, false);
    }
    // Goes through CopyDisplayTo for each target, so picking item 12 gives "all 12", then "copy 12
    // 10" and "copy 12 11". The mask filter leaves out item 13, and the simulation id leaves out
    // item 20.
    void CopyDisplayToAllOfKind() override
    {
        Log() << QStringLiteral("all %1").arg(GetItemId());
        for (ISelectable *other : CSelectableManager::Instance()->GetSelectables(1, GetSimulationId(), GetMask(), false))
            if (other != this)
                CopyDisplayTo(other);
    }

    int display;
};

// A shown drawable standing for the selectables it lists: the bulk
// selection commands reach only what is drawn.
class CListDrawable : public CPlainDrawable
{
public:
    // Keeps raw pointers and does not own them, so the listed selectables must outlive the
    // drawable or at least not be used through it after they are deleted.
    CListDrawable(qint64 simulationId, QList<ISelectable *> list)
        : CPlainDrawable(5000 + simulationId, 1, simulationId), m_list(std::move(list))
    {
        // Registration lasts exactly as long as the object: the destructor removes it again, so
        // resetting the owning pointer is enough to take the items off the view.
        CDrawableManager::Instance()->AddDrawable(1, simulationId, this);
    }
    ~CListDrawable() override { CDrawableManager::Instance()->RemoveDrawable(this); }
    QList<ISelectable *> GetSelectables(qint64, bool) const override { return m_list; }

private:
    QList<ISelectable *> m_list;
};

// Its state is the display of each selectable in the view and the items
// whose transform was reset, so that each command's undo step shows.
class CSelectionSimulation : public CFakeSimulation
{
public:
    using CFakeSimulation::CFakeSimulation;

    // Layout is the transformed items first, then one (id, qint32 type) pair per selectable up to
    // the end of the bytes, with no count. ReadDisplayState must read the same order and widths.
    QByteArray WriteDisplayState(qint64 viewerId) override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << resetItems;
        for (ISelectable *selectable : CSelectableManager::Instance()->GetSelectableList(viewerId, GetSimulationId()))
            out << selectable->GetSelectableId() << qint32(selectable->GetDisplayType());
        return bytes;
    }
    // Replaces resetItems and applies the pairs one by one until the bytes run out. Ids that are
    // no longer registered are skipped; a truncated pair gives false, but the pairs before it have
    // already been applied.
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double) override
    {
        QDataStream in(bytes);
        in >> resetItems;
        while (!in.atEnd()) {
            qint64 id = -1;
            qint32 type = 0;
            in >> id >> type;
            if (ISelectable *s = CSelectableManager::Instance()->GetSelectable(viewerId, GetSimulationId(), id))
                s->SetDisplayType(type, false);
        }
        return in.status() == QDataStream::Ok;
    }
    void SelectAdjacent(qint64 viewerId) override
    {
        // Records the cursor shape in force during the call, or -1 when there is no override
        // cursor, so the test can tell that the wait cursor was set before the simulation was
        // entered.
        const QCursor *cursor = QApplication::overrideCursor();
        Log() << QStringLiteral("adjacent %1 %2").arg(viewerId).arg(cursor ? int(cursor->shape()) : -1);
    }
    // Moves nothing: it logs the arguments and remembers the items. The logged depth is 1 when the
    // caller has opened one change around the call and 0 when it has opened none.
    void TransformSelection(const QList<ISelectable *> &selectables, const STransform &transform,
                            bool compose) override
    {
        QStringList items;
        for (const ISelectable *selectable : selectables) {
            items << QString::number(selectable->GetItemId());
            resetItems.append(selectable->GetItemId());
        }
        Log() << QStringLiteral("transform %1 identity %2 compose %3 depth %4")
                     .arg(items.join(QLatin1Char(',')))
                     .arg(transform.isIdentity)
                     .arg(compose)
                     .arg(GetChangeDepth());
    }
    void RefreshItems() override { Log() << QStringLiteral("refresh depth %1").arg(GetChangeDepth()); }

    // Filled by any transform, not just a reset, and saved with the display state. An undo
    // therefore empties it again if the snapshot was taken before the transform.
    QVector<qint64> resetItems;
};

// Counts the control refreshes.
class CSelectionWindow : public CMainWindow
{
public:
    CSelectionWindow() : CMainWindow(nullptr, RecordingServices()) {}
    int controlRefreshes = 0;

protected:
    // Does not call the base version, so the count is the only effect of a refresh in these tests.
    void UpdateControls() override { ++controlRefreshes; }
};

} // namespace

using Command = std::function<void(CMainWindow &)>;
// Lets a std::function travel through QTest::addColumn and QFETCH, which store row values as
// QVariant.
Q_DECLARE_METATYPE(Command)

class TestMainWindowSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bulkSelection_data();
    void bulkSelection();
    void withoutSimulationNothingHappens();
    void selectAdjacent();
    void unifyFromSource();
    void unifyPendingPick();
    void unifyFocusesActivePane();
    void unifyAfterSourceIsGone_data();
    void unifyAfterSourceIsGone();
    void transformDocks_data();
    void transformDocks();
    void transformDockApplyIsOneStep_data();
    void transformDockApplyIsOneStep();
    void resetTransform();

private:
    // Selects exactly the items of the simulation, as a view pick does.
    void Pick(const QVector<qint64> &items, qint64 simulationId = -1);
    QString Selected(qint64 simulationId) const;
    // The first viewer of the window; its redraw counters are compared before and after a command.
    CRecordingPane *Pane() const { return AsRecording(m_window->GetOglViewers().first()); }
    QAction *Unify() const { return m_window->GetAction(CMainWindow::Action_Unify); }

    QTemporaryDir m_settingsDir;
    // Declared before m_window, so it is destroyed after it.
    CFrameDocumentHost m_host;
    std::unique_ptr<CSelectionWindow> m_window;
    // Not deleted by the test, and dangling once the simulation is closed; unifyAfterSourceIsGone
    // avoids it in that row.
    CSelectionSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    qint64 m_otherId = -1;
    // Closing a simulation deletes its selectables.
    QVector<QPointer<CUnifySelectable>> m_selectables;
    std::unique_ptr<CListDrawable> m_drawable;
};

void TestMainWindowSelection::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // QSettings::setPath affects only settings objects created afterwards, so this has to come
    // before the first window. Both formats are redirected to keep the user's own settings out of
    // the tests.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    // Undo steps are taken through the document host.
    DocumentHost::Install(&m_host);
}

void TestMainWindowSelection::init()
{
    Journal().clear();
    Log().clear();
    m_window = std::make_unique<CSelectionWindow>();
    CSimulationManager *simulations = CSimulationManager::Instance();
    // A second simulation in the same view, never touched by the commands.
    m_otherId = simulations->AddSimulation(new CSelectionSimulation(QStringLiteral("tail")), 1);
    m_simulation = new CSelectionSimulation(QStringLiteral("wing"));
    m_simulationId = simulations->AddSimulation(m_simulation, 1);
    // Made active explicitly, because the commands act on the active simulation and two were added
    // to the view.
    simulations->SetActiveSimulation(1, m_simulationId);
    // The simulations' own two selectables (items 1 and 2) come first. Items
    // 10 to 12 share mask 4; item 13 has mask 8.
    for (const qint64 item : {10, 11, 12, 13})
        m_selectables.append(new CUnifySelectable(m_simulationId, item, item == 13 ? 8 : 4, int(item)));
    // Shares mask 4 with items 10 to 12, so a Unify that matched on mask alone, ignoring the
    // simulation, would change its display from 20.
    m_selectables.append(new CUnifySelectable(m_otherId, 20, 4, 20));
    // Starts selected, so that a bulk command reaching the wrong simulation shows up as a missing
    // "20".
    m_selectables.last()->m_selected = true;
    // Items 1 and 2 are left out, which makes them selectable but not drawn.
    m_drawable = std::make_unique<CListDrawable>(
        m_simulationId, QList<ISelectable *>{m_selectables[0], m_selectables[1], m_selectables[2], m_selectables[3]});
    // Drops whatever adding the simulations and the drawable may have logged, so each test starts
    // from an empty log.
    Log().clear();
}

void TestMainWindowSelection::cleanup()
{
    // Goes first because it holds raw pointers to the selectables deleted next.
    m_drawable.reset();
    // A selectable the test has already destroyed has a null QPointer here, and deleting null does
    // nothing.
    for (const QPointer<CUnifySelectable> &selectable : qAsConst(m_selectables))
        delete selectable.data();
    m_selectables.clear();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    // Runs pending deleteLater() calls now, so objects of this test do not linger into the next
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Catches a command that set an override cursor and did not restore it, whichever test ran it.
    QVERIFY(!QApplication::overrideCursor());
}

// Sets all flags first and emits the signal once by hand, so listeners see only the final
// selection. Items not listed are deselected, and an empty list clears the simulation. A negative
// id means the active fixture simulation. Each selectable there must be a CFakeSelectable, since
// the cast result is used directly.
void TestMainWindowSelection::Pick(const QVector<qint64> &items, qint64 simulationId)
{
    if (simulationId < 0)
        simulationId = m_simulationId;
    for (ISelectable *s : CSelectableManager::Instance()->GetSelectableList(1, simulationId)) {
        auto *fake = dynamic_cast<CFakeSelectable *>(s);
        fake->m_selected = items.contains(s->GetItemId());
    }
    emit CSelectableManager::Instance()->SignalSelectionChanged(1, simulationId);
}

QString TestMainWindowSelection::Selected(qint64 simulationId) const
{
    QStringList items;
    // Mask -1 has all bits set, so items of mask 4 and mask 8 are both returned.
    for (ISelectable *s : CSelectableManager::Instance()->GetSelectedSelectables(1, simulationId, -1))
        items << QString::number(s->GetItemId());
    return items.join(QLatin1Char(' '));
}

void TestMainWindowSelection::bulkSelection_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("selected");

    // Item 1 is selected but not drawn: only Deselect All reaches it.
    QTest::newRow("Select All") << Command([](CMainWindow &w) { w.SlotSelectAll(); }) << "1 10 11 12 13";
    QTest::newRow("Deselect All") << Command([](CMainWindow &w) { w.SlotDeselectAll(); }) << "";
    // From the starting selection 1, 10, 12, the drawn items flip: 10 and 12 go off, 11 and 13
    // come on. Item 1 is not drawn and stays selected, giving "1 11 13".
    QTest::newRow("Toggle Selection") << Command([](CMainWindow &w) { w.SlotToggleSelection(); }) << "1 11 13";
    // The menu entries reach the same slots.
    QTest::newRow("Select All action")
        << Command([](CMainWindow &w) { w.GetAction(CMainWindow::Action_SelectAll)->trigger(); }) << "1 10 11 12 13";
    QTest::newRow("Toggle Selection action")
        << Command([](CMainWindow &w) { w.GetAction(CMainWindow::Action_ToggleSelection)->trigger(); })
        << "1 11 13";
}

void TestMainWindowSelection::bulkSelection()
{
    QFETCH(Command, command);
    QFETCH(QString, selected);
    Pick({1, 10, 12});
    // Read after Pick, whose signal may itself cause redraws or refreshes that must not be counted
    // for the command.
    const int redraws = Pane()->immediateRedraws;
    const int refreshes = m_window->controlRefreshes;

    command(*m_window);

    QCOMPARE(Selected(m_simulationId), selected);
    QCOMPARE(Selected(m_otherId), QStringLiteral("20"));
    // Exactly one redraw is required, while the control refreshes only have to grow.
    QCOMPARE(Pane()->immediateRedraws, redraws + 1);
    QVERIFY(m_window->controlRefreshes > refreshes);
}

void TestMainWindowSelection::withoutSimulationNothingHappens()
{
    CSimulationManager::Instance()->SetActiveSimulation(1, -1);
    QCOMPARE(m_window->GetActiveSimulationId(1), qint64(-1));
    // Set directly rather than with Pick, so no selection signal is sent. If the slots did reach
    // the drawn items, select, deselect and toggle in turn would end with 10 to 13 selected
    // instead of 10 alone.
    m_selectables[0]->m_selected = true;
    const int redraws = Pane()->immediateRedraws;

    m_window->SlotSelectAll();
    m_window->SlotDeselectAll();
    m_window->SlotToggleSelection();
    m_window->SlotSelectAdjacent();
    m_window->SlotResetTransform();

    QCOMPARE(Selected(m_simulationId), QStringLiteral("10"));
    QCOMPARE(Selected(m_otherId), QStringLiteral("20"));
    QCOMPARE(Pane()->immediateRedraws, redraws);
    QVERIFY(Log().isEmpty());
}

void TestMainWindowSelection::selectAdjacent()
{
    m_window->GetAction(CMainWindow::Action_SelectAdjacent)->trigger();
    QCOMPARE(Log(), QStringList{QStringLiteral("adjacent 1 %1").arg(int(Qt::WaitCursor))});
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindowSelection::unifyFromSource()
{
    // With exactly one item selected when Unify is checked, that item becomes the source at once;
    // checking it copies nothing yet.
    Pick({11});
    Unify()->trigger();
    QVERIFY(Unify()->isChecked());
    QVERIFY(Log().isEmpty());

    // Each later selection takes the source's display, one undo step each.
    Pick({10, 11, 13});
    // The source is skipped as its own target. Item 13 is changed although its mask is 8, because
    // here the explicit selection decides the targets, not the mask.
    QCOMPARE(Log(), QStringList({"copy 11 10", "copy 11 13"}));
    QCOMPARE(m_selectables[0]->display, 11);
    QCOMPARE(m_selectables[3]->display, 11);
    // Two copies but one undo step, and the depth back at 0 shows that the change was closed.
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(Unify()->isChecked());

    Log().clear();
    // The source, item 11, is no longer selected here, yet it is still the one copied from.
    Pick({12});
    QCOMPARE(Log(), QStringList{"copy 11 12"});
    QCOMPARE(m_simulation->GetUndoCount(), 2);
    // Restores the display through ReadDisplayState, from 11 back to item 12's own value of 12.
    m_simulation->Undo();
    QCOMPARE(m_selectables[2]->display, 12);

    // An empty selection changes nothing.
    Log().clear();
    Pick({});
    QVERIFY(Log().isEmpty());

    // Unchecked by the user: selections are plain selections again.
    Unify()->trigger();
    QVERIFY(!Unify()->isChecked());
    Pick({10, 12});
    QVERIFY(Log().isEmpty());
    // Checked again with two selected: nothing is the source any more.
    Unify()->trigger();
    // Had item 11 been remembered from the first round, this would log two copies from it.
    Pick({12, 13});
    QVERIFY(Log().isEmpty());
}

void TestMainWindowSelection::unifyPendingPick()
{
    // Checked with nothing selected in the active simulation, so Unify has no source and waits for
    // a pick.
    Unify()->trigger();
    QVERIFY(Unify()->isChecked());

    // Two picked: still waiting for a single one.
    Pick({10, 11});
    QVERIFY(Log().isEmpty());
    QVERIFY(Unify()->isChecked());

    // One picked: its display goes to every other selectable of its mask in
    // the view and simulation, in one undo step, and Unify ends.
    const int scheduled = Pane()->scheduledRedraws;
    Pick({12});
    QCOMPARE(Log(), QStringList({"all 12", "copy 12 10", "copy 12 11"}));
    QCOMPARE(m_selectables[0]->display, 12);
    // Mask 8 keeps item 13 out, unlike the source mode, where being selected is enough.
    QCOMPARE(m_selectables[3]->display, 13);
    QCOMPARE(m_selectables[4]->display, 20);
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QVERIFY(!Unify()->isChecked());
    QVERIFY(Pane()->scheduledRedraws > scheduled);

    Log().clear();
    // A single pick would log "all 13" if Unify were still waiting.
    Pick({13});
    QVERIFY(Log().isEmpty());
}

void TestMainWindowSelection::unifyFocusesActivePane()
{
    m_window->show();
    QWidget *pane = Pane();
    // Makes the last check meaningful: the pane must gain focus through the action.
    // QWidget::focusWidget() reports the child last given focus, so the window need not be the
    // active one.
    QVERIFY(m_window->focusWidget() != pane);
    Unify()->trigger();
    QCOMPARE(m_window->focusWidget(), pane);
}

void TestMainWindowSelection::unifyAfterSourceIsGone_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("selectable deleted") << 0;
    QTest::newRow("selectable deleted later") << 1;
    QTest::newRow("simulation closed") << 2;
}

void TestMainWindowSelection::unifyAfterSourceIsGone()
{
    QFETCH(int, how);
    Pick({11});
    Unify()->trigger();
    switch (how) {
    case 0:
        delete m_selectables[1].data();
        break;
    case 1:
        // The object goes away only once the deferred delete is delivered, so the events are
        // flushed before the test goes on.
        CSelectableManager::Instance()->DeleteSelectable(m_selectables[1], true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        break;
    default:
        CSimulationManager::Instance()->CloseSimulationInViewer(m_simulationId, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing removed the active simulation, so the remaining one is activated for the picks
        // that follow.
        CSimulationManager::Instance()->SetActiveSimulation(1, m_otherId);
        break;
    }
    // Confirms that the source is really destroyed; otherwise the later picks would prove nothing.
    QVERIFY(m_selectables[1].isNull());
    // A freed source would be read here (AddressSanitizer reports it).
    if (how == 2) {
        // After the close m_simulation no longer points to a live object, so this branch uses only
        // the other simulation.
        Pick({20}, m_otherId);
    } else {
        Pick({10, 12});
        QCOMPARE(m_simulation->GetUndoCount(), 0);
    }
    QVERIFY(Log().isEmpty());
    // A new selectable never takes the old source's place.
    CUnifySelectable late(m_otherId, 21, 4, 21);
    // A single pick of a fresh selectable. It would log "all 21" if losing the source had put
    // Unify back to waiting, or a copy if a source were still held. The object is local, so it is
    // gone before cleanup() removes the viewers.
    Pick({21}, m_otherId);
    QVERIFY(Log().isEmpty());
}

void TestMainWindowSelection::transformDocks_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("dock");
    QTest::addColumn<QString>("title");
    QTest::newRow("Translate") << int(CMainWindow::Action_Translate) << int(CMainWindow::Dock_Translate)
                               << "Translate Items";
    QTest::newRow("Rotate") << int(CMainWindow::Action_Rotate) << int(CMainWindow::Dock_Rotate) << "Rotate Items";
    QTest::newRow("Scale") << int(CMainWindow::Action_Scale) << int(CMainWindow::Dock_Scale) << "Scale Items";
    QTest::newRow("Mirror") << int(CMainWindow::Action_Mirror) << int(CMainWindow::Dock_Mirror) << "Mirror Items";
}

void TestMainWindowSelection::transformDocks()
{
    QFETCH(int, action);
    QFETCH(int, dock);
    QFETCH(QString, title);
    // The dock already exists, hidden, before its action is first triggered; the enum travels as
    // int in the row and is cast back here.
    auto *target = qobject_cast<CTransformDataDock *>(m_window->GetMainDock(CMainWindow::MainDock_e(dock)));
    QVERIFY(target);
    QCOMPARE(target->windowTitle(), title);
    QVERIFY(target->isHidden());

    // Flags are set without a signal, so the dock's list must come from the selection as it is
    // when the action is triggered.
    m_selectables[1]->m_selected = true;
    m_selectables[3]->m_selected = true;
    m_window->GetAction(CMainWindow::Action_e(action))->trigger();
    QVERIFY(!target->isHidden());
    QCOMPARE(target->GetSelectableIds(),
             QVector<qint64>({m_selectables[1]->GetSelectableId(), m_selectables[3]->GetSelectableId()}));

    // Nothing selected: the dock opens with an empty list.
    target->hide();
    Pick({});
    m_window->GetAction(CMainWindow::Action_e(action))->trigger();
    QVERIFY(!target->isHidden());
    QVERIFY(target->GetSelectableIds().isEmpty());
}

void TestMainWindowSelection::transformDockApplyIsOneStep_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("dock");
    QTest::newRow("Translate") << int(CMainWindow::Action_Translate) << int(CMainWindow::Dock_Translate);
    QTest::newRow("Rotate") << int(CMainWindow::Action_Rotate) << int(CMainWindow::Dock_Rotate);
    QTest::newRow("Scale") << int(CMainWindow::Action_Scale) << int(CMainWindow::Dock_Scale);
    QTest::newRow("Mirror") << int(CMainWindow::Action_Mirror) << int(CMainWindow::Dock_Mirror);
}

void TestMainWindowSelection::transformDockApplyIsOneStep()
{
    QFETCH(int, action);
    QFETCH(int, dock);
    auto *target = qobject_cast<CTransformDataDock *>(m_window->GetMainDock(CMainWindow::MainDock_e(dock)));
    QVERIFY(target);
    m_selectables[0]->m_selected = true;
    m_selectables[2]->m_selected = true;
    m_window->GetAction(CMainWindow::Action_e(action))->trigger();
    // One body serves all four docks: findChild returns null for an edit that a dock lacks, and
    // that block is skipped. The values entered make the transform differ from identity, which the
    // log line below checks.
    if (auto *offset = target->findChild<CDVectorLineEdit *>(QStringLiteral("m_pOffsetE"))) {
        offset->setText(QStringLiteral("1 2"));
        QTest::keyClick(offset, Qt::Key_Return);
    }
    // The rotate dock's angle follows each keystroke; the scale factor
    // applies when its edit is left.
    if (auto *angle = target->findChild<QLineEdit *>(QStringLiteral("m_pRotateAngleE"))) {
        // Selects the existing text so that the typed 90 replaces it instead of being added to it.
        angle->selectAll();
        QTest::keyClicks(angle, QStringLiteral("90"));
    }
    if (auto *factor = target->findChild<QLineEdit *>(QStringLiteral("m_pScaleFactorE"))) {
        QTest::keyClicks(factor, QStringLiteral("2"));
        QTest::keyClick(factor, Qt::Key_Return);
    }
    // Discards what the typing logged, so that only the effects of Apply are compared.
    Log().clear();
    QTest::mouseClick(target->findChild<QPushButton *>(QStringLiteral("m_pApplyB")), Qt::LeftButton);

    // Both items in one call inside one change, the preview's redraw outside it.
    QCOMPARE(Log().filter(QStringLiteral("transform")),
             QStringList({"transform 10,12 identity 0 compose 1 depth 1"}));
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QVERIFY(target->isHidden());
    QVERIFY(!QApplication::overrideCursor());
    // An empty list after undo shows that the snapshot was taken before the transform ran.
    m_simulation->Undo();
    QVERIFY(m_simulation->resetItems.isEmpty());
}

void TestMainWindowSelection::resetTransform()
{
    m_selectables[0]->m_selected = true;
    m_selectables[2]->m_selected = true;
    m_window->GetAction(CMainWindow::Action_ResetTransform)->trigger();

    // Reset sends the identity transform with compose off, where Apply in the docks sends a
    // non-identity one with compose on. The refresh at depth 0 has to come after the change is
    // closed, and the exact list comparison fixes that order.
    QCOMPARE(Log(), QStringList({"transform 10,12 identity 1 compose 0 depth 1", "refresh depth 0"}));
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QVERIFY(!QApplication::overrideCursor());
    m_simulation->Undo();
    QVERIFY(m_simulation->resetItems.isEmpty());
}

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestMainWindowSelection)
#include "tst_mainwindowselection.moc"
