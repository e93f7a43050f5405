// The selectable base: ids, record defaults, the setters that act only on a
// change, settings copies, the capability queries, destruction, the tree of
// one view and the drawables and lineage it reports.
#include "frame/drawablemanager.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectabledoubles.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
const qint64 kViewer = 7;
const qint64 kSelectableOtherViewer = 8;

CSelectableManager *SelectableRegistry()
{
    return CSelectableManager::Instance();
}

// Counts on through the whole run and is not reset between tests, so no two drawables made by
// AddDrawable share an id.
qint64 s_selectableNextDrawableId = 1000;

// Files the drawable with the manager under the owner's present viewer and simulation, then hands
// it to the owner. The owner disposes of it when it is destroyed, so callers must not delete what
// they get back; a test that looks at it after the owner has gone needs a QPointer.
CTrackedDrawable *AddDrawable(CTestSelectable &owner)
{
    auto *drawable = new CTrackedDrawable(s_selectableNextDrawableId++, owner.GetViewerId(), owner.GetSimulationId());
    CDrawableManager::Instance()->AddDrawable(owner.GetViewerId(), owner.GetSimulationId(), drawable);
    owner.AddOwnDrawable(drawable);
    return drawable;
}

// Gives the expected list the same element type as GetDrawables returns, since QCOMPARE needs both
// sides to be of one type. The order given matters in the comparison.
QList<IDrawable *> Drawables(std::initializer_list<IDrawable *> list)
{
    return QList<IDrawable *>(list);
}
} // namespace

// QtTest runs cleanup after each test function and after each data row, so a row starts with no
// viewers and no item panel factory. Ids of selectables and drawables do carry on, and apart from
// the first test none relies on their values.
class TestSelectable : public QObject
{
    Q_OBJECT

private slots:
    // Must stay first: no selectable may be made before it.
    void idsInOrderOfConstruction();
    // QtTest calls this before the first test function wherever it is declared, so it must not
    // make a selectable either, or the ids checked in idsInOrderOfConstruction would not start at
    // 0.
    void initTestCase();
    void cleanup();

    void recordDefaults_data();
    void recordDefaults();
    void columnKeysArePlainDecimal();
    void unchangedValuesDoNothing();
    void changedValuesAct();
    void viewerIdMovesOwnAndChildDrawables();
    void copySettings_data();
    void copySettings();
    void supports_data();
    void supports();
    void unregisteredStillLeavesManagerOnce();
    void managerDeletionIsNotRepeated();
    void newItemIdFindsSelectable();
    void destroyingParentReleasesChildren();
    void deletedLaterTakesItsDrawablesInTheSamePass();
    void destroyingChildLeavesParentAndHost();
    void destroyingHostEndsAttachment();
    void setParent_data();
    void setParent();
    void addChild_data();
    void addChild();
    void attachAndDetach();
    void drawablesOfTree_data();
    void drawablesOfTree();
    void lineage_data();
    void lineage();

private:
    // A simulation open in the viewer, with a counting item panel.
    CTreeSimulation *Open(qint64 viewerId);
    CCountingPanel *Panel(qint64 viewerId, qint64 simulationId) const;

    CFrameDocumentHost m_host;
};

// The ids come from one count for all viewers: the third selectable gets 2 although it is the
// first in its viewer, and the two that show the same item still get different ids.
void TestSelectable::idsInOrderOfConstruction()
{
    CTestSelectable a(1, 1, kViewer, 1, false);
    CTestSelectable b(1, 1, kViewer, 1, false);
    CTestSelectable c(1, 1, kSelectableOtherViewer, 2, false);
    QCOMPARE(a.GetSelectableId(), qint64(0));
    QCOMPARE(b.GetSelectableId(), qint64(1));
    QCOMPARE(c.GetSelectableId(), qint64(2));
}

void TestSelectable::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestSelectable::cleanup()
{
    // The ids are held in a list of their own, because RemoveViewer changes the set of viewers
    // while the loop runs.
    const QList<qint64> viewers = CSimulationManager::Instance()->GetViewerIds();
    for (const qint64 viewerId : viewers)
        CSimulationManager::Instance()->RemoveViewer(viewerId);
    // Tests that call Open set the factory again; the others must not inherit it from the test
    // before.
    CSimulationManager::Instance()->SetItemPanelFactory(nullptr);
    // Twice: selectables deleted in the first round dispose of drawables.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checked after the deferred deletions have run, so that a selectable still registered is
    // charged to the test that left it behind and not to the next one.
    QVERIFY(SelectableRegistry()->GetSelectables(-1, -1, -1, false).isEmpty());
}

// The factory has to be in place before the simulation is added, so that the panel belonging to it
// is a CCountingPanel. The simulation is not deleted by the tests; cleanup removes the viewer it
// was opened in.
CTreeSimulation *TestSelectable::Open(qint64 viewerId)
{
    CSimulationManager::Instance()->SetItemPanelFactory([]() { return new CCountingPanel; });
    auto *simulation = new CTreeSimulation;
    CSimulationManager::Instance()->AddSimulation(simulation, viewerId);
    return simulation;
}

CCountingPanel *TestSelectable::Panel(qint64 viewerId, qint64 simulationId) const
{
    // The cast is unchecked. It holds only for a simulation opened through Open, whose factory
    // makes nothing but CCountingPanel.
    return static_cast<CCountingPanel *>(CSimulationManager::Instance()->GetItemPanel(viewerId, simulationId));
}

// ---------------------------------------------------------------- record

void TestSelectable::recordDefaults_data()
{
    // The key chooses the setter and getter in recordDefaults and is also the name looked up in
    // the record. Each value must differ from its default, or the stored state could not be told
    // from the unset one.
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("defaultValue");

    // The selectable shows item 42.
    QTest::newRow("column count") << QStringLiteral("ColumnCount") << qint64(3) << qint64(1);
    QTest::newRow("unify type") << QStringLiteral("UnifyType") << qint64(5) << qint64(-1);
    QTest::newRow("base mask") << QStringLiteral("BaseMask") << qint64(3) << qint64(0);
    // The default order is the item's own id, so the 42 here must match the item id that
    // recordDefaults passes to the constructor.
    QTest::newRow("item order") << QStringLiteral("ItemOrder") << qint64(2) << qint64(42);
    QTest::newRow("base data dock mask") << QStringLiteral("BaseDataDockMask") << qint64(2) << qint64(0);
}

void TestSelectable::recordDefaults()
{
    QFETCH(QString, key);
    QFETCH(qint64, value);
    QFETCH(qint64, defaultValue);

    CTestSelectable s(1, 1, kViewer, 42, false);
    // The lambdas hold a reference to s, so both tables must not outlive it; as later locals of
    // the same function they are destroyed first.
    const QHash<QString, std::function<void(qint64)>> setters{
        {QStringLiteral("ColumnCount"), [&s](qint64 v) { s.SetColumnCount(v); }},
        {QStringLiteral("UnifyType"), [&s](qint64 v) { s.SetUnifyType(v); }},
        {QStringLiteral("BaseMask"), [&s](qint64 v) { s.SetBaseMask(v); }},
        {QStringLiteral("ItemOrder"), [&s](qint64 v) { s.SetItemOrder(v); }},
        {QStringLiteral("BaseDataDockMask"), [&s](qint64 v) { s.SetBaseDataDockMask(v); }}};
    const QHash<QString, std::function<qint64()>> getters{
        {QStringLiteral("ColumnCount"), [&s]() { return s.GetColumnCount(); }},
        {QStringLiteral("UnifyType"), [&s]() { return s.GetUnifyType(); }},
        {QStringLiteral("BaseMask"), [&s]() { return s.GetBaseMask(); }},
        {QStringLiteral("ItemOrder"), [&s]() { return s.GetItemOrder(); }},
        {QStringLiteral("BaseDataDockMask"), [&s]() { return s.GetBaseDataDockMask(); }}};

    // Reading a default must not write it: the record is still empty after the getter has run.
    QCOMPARE(getters[key](), defaultValue);
    QVERIFY(s.Record().IsEmpty());

    setters[key](value);
    QCOMPARE(getters[key](), value);
    // The fallback is one the setter never stored. For the column count a missing key would read
    // as 1 + 1000 = 1001 and not as 3, so the check cannot pass on the fallback alone.
    QCOMPARE(s.Record().GetInt64(key, defaultValue + 1000), value);

    // Setting a value back to its default has to take the key out of the record, not store the
    // default, so the record ends up empty again.
    setters[key](defaultValue);
    QCOMPARE(getters[key](), defaultValue);
    QVERIFY(s.Record().IsEmpty());
}

void TestSelectable::columnKeysArePlainDecimal()
{
    CTestSelectable s(1, 1, kViewer, 1, false);
    s.SetColumnText(0, QStringLiteral("zero"));
    s.SetColumnText(12, QStringLiteral("twelve"));
    QCOMPARE(s.Record().GetString(QStringLiteral("Column0"), QString()), QStringLiteral("zero"));
    QCOMPARE(s.Record().GetString(QStringLiteral("Column12"), QString()), QStringLiteral("twelve"));
    QCOMPARE(s.GetColumnText(12), QStringLiteral("twelve"));
    // A column that was never set reads as an empty string, although a higher column is set: the
    // numbers need not be contiguous.
    QCOMPARE(s.GetColumnText(1), QString());
    s.SetColumnText(12, QString());
    // The fallback tells a removed key from a stored empty text: had the setter kept an empty
    // string under Column12, this would read as empty and not as "gone".
    QCOMPARE(s.Record().GetString(QStringLiteral("Column12"), QStringLiteral("gone")), QStringLiteral("gone"));
}

// ---------------------------------------------------------------- setters on a change only

void TestSelectable::unchangedValuesDoNothing()
{
    CTreeSimulation *simulation = Open(kViewer);
    const qint64 simulationId = simulation->GetSimulationId();
    auto *s = new CTestSelectable(4, simulationId, kViewer, 1, true);
    CTrackedDrawable *drawable = AddDrawable(*s);
    CCountingPanel *panel = Panel(kViewer, simulationId);
    QVERIFY(panel);
    // Opening the simulation and adding the selectable may already have updated rows, so the count
    // is taken here and only compared for a change later.
    const int rowUpdates = panel->rowUpdates;
    // The spies are made after the setup, so they see only the three setter calls below.
    QSignalSpy masks(SelectableRegistry(), &CSelectableManager::SignalSelectableMaskChanged);
    QSignalSpy updates(SelectableRegistry(), &CSelectableManager::SignalUpdateSelectable);

    // All three repeat the present state: a new selectable is not hovered, and mask 4 and kViewer
    // were given to the constructor.
    s->SetHovered(false);
    s->SetMask(4);
    s->SetViewerId(kViewer);

    QCOMPARE(masks.count(), 0);
    QCOMPARE(updates.count(), 0);
    QCOMPARE(panel->fontUpdates, 0);
    QCOMPARE(panel->rowUpdates, rowUpdates);
    QCOMPARE(drawable->GetViewerId(), kViewer);
    // Moving re-files a drawable at the end; it is still first.
    QCOMPARE(CDrawableManager::Instance()->GetDrawables(kViewer, simulationId), Drawables({drawable}));
}

void TestSelectable::changedValuesAct()
{
    CTreeSimulation *simulation = Open(kViewer);
    const qint64 simulationId = simulation->GetSimulationId();
    auto *s = new CTestSelectable(4, simulationId, kViewer, 1, true);
    CCountingPanel *panel = Panel(kViewer, simulationId);
    QSignalSpy masks(SelectableRegistry(), &CSelectableManager::SignalSelectableMaskChanged);

    // Entering and leaving the hovered state each count as a change, so the panel's font is
    // updated once for each, two in all.
    s->SetHovered(true);
    QVERIFY(s->IsHovered());
    QCOMPARE(panel->fontUpdates, 1);
    s->SetHovered(false);
    QCOMPARE(panel->fontUpdates, 2);

    s->SetMask(6);
    QCOMPARE(s->GetMask(), qint64(6));
    QCOMPARE(masks.count(), 1);
    // The signal carries the selectable itself as its first argument, so a receiver can ask it for
    // the new mask.
    QCOMPARE(masks.at(0).at(0).value<ISelectable *>(), static_cast<ISelectable *>(s));
}

// A change of viewer takes along the selectable's own drawables and those of its ordinary
// children, but not those of sub-items. Here own and ofChild go from viewer 7 to 8, while
// ofBoundary, added with the sub-item flag, stays in 7.
void TestSelectable::viewerIdMovesOwnAndChildDrawables()
{
    // No simulation with this id is opened; filing and moving drawables works on the ids alone. A
    // number of its own keeps the lists apart from those of other tests.
    const qint64 simulationId = 31;
    CTestSelectable zone(1, simulationId, kViewer, 1, false);
    CTestSelectable child(1, simulationId, kViewer, 2, false);
    CTestSelectable boundary(1, simulationId, kViewer, 3, false);
    CTrackedDrawable *own = AddDrawable(zone);
    CTrackedDrawable *ofChild = AddDrawable(child);
    CTrackedDrawable *ofBoundary = AddDrawable(boundary);
    zone.AddChild(&child, false);
    zone.AddChild(&boundary, true);

    zone.SetViewerId(kSelectableOtherViewer);

    QCOMPARE(zone.GetViewerId(), kSelectableOtherViewer);
    QCOMPARE(own->GetViewerId(), kSelectableOtherViewer);
    QCOMPARE(ofChild->GetViewerId(), kSelectableOtherViewer);
    QCOMPARE(ofBoundary->GetViewerId(), kViewer);
    QCOMPARE(CDrawableManager::Instance()->GetDrawables(kSelectableOtherViewer, simulationId), Drawables({own, ofChild}));
    QCOMPARE(CDrawableManager::Instance()->GetDrawables(kViewer, simulationId), Drawables({ofBoundary}));
    // The child keeps its own viewer id; only the drawables moved.
    QCOMPARE(child.GetViewerId(), kViewer);
}

// ---------------------------------------------------------------- settings copy

void TestSelectable::copySettings_data()
{
    // The target starts with mask 2. Copying 8 changes it and must signal once; copying 2 changes
    // nothing and must stay silent, as with SetMask.
    QTest::addColumn<qint64>("sourceMask");
    QTest::addColumn<int>("maskSignals");

    QTest::newRow("other mask") << qint64(8) << 1;
    QTest::newRow("equal mask") << qint64(2) << 0;
}

// The copy takes over the mask, the main flag, the status bar text and the annotation colormap
// flag. Column count and texts, item order, base mask, the ISO surface flag and both ids stay the
// target's own.
void TestSelectable::copySettings()
{
    QFETCH(qint64, sourceMask);
    QFETCH(int, maskSignals);

    CTestSelectable source(sourceMask, 1, kViewer, 5, false);
    source.SetMainSelectable(true);
    source.SetStatusbarString(QStringLiteral("Zone 5"));
    source.SetSupportAnnotationColormap(true);
    source.SetColumnCount(3);
    source.SetColumnText(0, QStringLiteral("name"));
    source.SetItemOrder(9);
    source.SetBaseMask(2);
    source.SetCanCalculateISOSurface(true);
    CTestSelectable target(2, 1, kViewer, 6, false);
    QSignalSpy masks(SelectableRegistry(), &CSelectableManager::SignalSelectableMaskChanged);

    target.CopySettingsFrom(&source);

    QCOMPARE(masks.count(), maskSignals);
    QCOMPARE(target.GetMask(), sourceMask);
    QVERIFY(target.IsMainSelectable());
    QCOMPARE(target.GetStatusbarString(), QStringLiteral("Zone 5"));
    QVERIFY(target.IsSupportAnnotationColormap());
    QCOMPARE(target.GetColumnCount(), qint64(1));
    QCOMPARE(target.GetColumnText(0), QString());
    // This is the target's default, its item id 6, and not the 9 set on the source: the copy
    // leaves the record entry alone.
    QCOMPARE(target.GetItemOrder(), qint64(6));
    QCOMPARE(target.GetBaseMask(), qint64(0));
    QVERIFY(!target.CanCalculateISOSurface());
    QCOMPARE(target.GetItemId(), qint64(6));
    QVERIFY(target.GetSelectableId() != source.GetSelectableId());
}

// ---------------------------------------------------------------- capability queries

void TestSelectable::supports_data()
{
    // The selectable's own flag is enough by itself, main or not. The flag of a child counts only
    // when the asking selectable is the main one and the child is in the same viewer.
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("ownFlag");
    QTest::addColumn<bool>("childFlag");
    QTest::addColumn<bool>("childInOtherViewer");
    QTest::addColumn<bool>("expected");

    QTest::newRow("own flag") << false << true << false << false << true;
    QTest::newRow("main, through a child") << true << false << true << false << true;
    QTest::newRow("main, no child offers") << true << false << false << false << false;
    QTest::newRow("not main, child offers") << false << false << true << false << false;
    QTest::newRow("main, child offers in another view") << true << false << true << true << false;
}

void TestSelectable::supports()
{
    QFETCH(bool, main);
    QFETCH(bool, ownFlag);
    QFETCH(bool, childFlag);
    QFETCH(bool, childInOtherViewer);
    QFETCH(bool, expected);

    CTreeSimulation *simulation = Open(kViewer);
    // The same simulation is shown in both viewers, so the children can be placed in the other one
    // while keeping their simulation and item ids.
    CSimulationManager::Instance()->AddSimulationToViewer(simulation->GetSimulationId(), kSelectableOtherViewer, -1);
    const qint64 simulationId = simulation->GetSimulationId();
    // Items 2 and 3 hang under item 1 in the simulation's tree. AddChild and SetParent are not
    // called on the selectables, so the query has to find the children through the items.
    simulation->Add(1, -1);
    simulation->Add(2, 1);
    simulation->Add(3, 1);
    auto *zone = new CTestSelectable(1, simulationId, kViewer, 1, true);
    zone->SetMainSelectable(main);
    const qint64 childViewer = childInOtherViewer ? kSelectableOtherViewer : kViewer;
    // The first child never offers anything, so a query that stopped at the first child would miss
    // the one that does.
    auto *plain = new CTestSelectable(1, simulationId, childViewer, 2, true);
    plain->SetMainSelectable(true);
    auto *offering = new CTestSelectable(1, simulationId, childViewer, 3, true);
    offering->SetMainSelectable(true);

    // One flag at a time: each query reads its own.
    using Setter = void (ISelectable::*)(bool);
    using Query = bool (ISelectable::*)() const;
    const QList<QPair<Setter, Query>> pairs{
        {&ISelectable::SetCanCalculatePlaneIntersection, &ISelectable::SupportsPlaneIntersection},
        {&ISelectable::SetCanCalculateISOSurface, &ISelectable::SupportsISOSurface},
        {&ISelectable::SetCanCalculateScalarExtreme, &ISelectable::SupportsScalarExtreme}};
    // All three flags are cleared on both selectables before one is set, because the rounds reuse
    // the same objects. The last loop then requires the other two queries to be false, which fails
    // if a query reads a neighbour's flag.
    for (const auto &pair : pairs) {
        for (const auto &other : pairs) {
            (zone->*other.first)(false);
            (offering->*other.first)(false);
        }
        (zone->*pair.first)(ownFlag);
        (offering->*pair.first)(childFlag);
        QCOMPARE((zone->*pair.second)(), expected);
        for (const auto &other : pairs) {
            if (other.second != pair.second)
                QVERIFY(!(zone->*other.second)());
        }
    }
}

// ---------------------------------------------------------------- destruction

void TestSelectable::unregisteredStillLeavesManagerOnce()
{
    QSignalSpy deleted(SelectableRegistry(), &CSelectableManager::SignalSelectableDeleted);
    auto s = std::make_unique<CTestSelectable>(1, 1, kViewer, 1, false);
    // Kept for comparison only. After the reset it points to a destroyed object and must not be
    // followed.
    ISelectable *address = s.get();
    s.reset();
    // The last constructor argument was false, so the selectable was never registered, yet its
    // destruction is announced, and exactly once.
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(0).value<ISelectable *>(), address);
}

void TestSelectable::newItemIdFindsSelectable()
{
    const qint64 simulationId = 33;
    CTestSelectable moved(1, simulationId, kViewer, 4, true);
    // The manager finds selectables by item id, so the new id must reach its lookup too: nothing
    // may be left under item 4, and the selectable must appear under item 9.
    moved.SetItemId(9);
    QVERIFY(SelectableRegistry()->GetSelectablesOfSubItem(kViewer, simulationId, 4, -1).isEmpty());
    QCOMPARE(SelectableRegistry()->GetSelectablesOfSubItem(kViewer, simulationId, 9, -1),
             QList<ISelectable *>{&moved});
}

void TestSelectable::managerDeletionIsNotRepeated()
{
    QSignalSpy created(SelectableRegistry(), &CSelectableManager::SignalSelectableCreated);
    QSignalSpy deleted(SelectableRegistry(), &CSelectableManager::SignalSelectableDeleted);
    QPointer<CTestSelectable> s = new CTestSelectable(1, 1, kViewer, 1, true);
    QCOMPARE(created.count(), 1);
    QCOMPARE(SelectableRegistry()->GetSelectable(kViewer, 1, s->GetSelectableId()), static_cast<ISelectable *>(s.data()));

    // The manager announces the deletion at once, but the object lives on until the deferred
    // deletion is delivered. Its destructor then runs for a selectable that has already left the
    // manager and must not announce it again, so the count stays at 1.
    SelectableRegistry()->DeleteSelectable(s, true);
    QCOMPARE(deleted.count(), 1);
    QVERIFY(!s.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(s.isNull());
    QCOMPARE(deleted.count(), 1);
}

void TestSelectable::destroyingParentReleasesChildren()
{
    const qint64 simulationId = 32;
    auto parent = std::make_unique<CTestSelectable>(1, simulationId, kViewer, 1, false);
    CTestSelectable first(1, simulationId, kViewer, 2, false);
    CTestSelectable second(1, simulationId, kViewer, 3, false);
    CTestSelectable boundary(1, simulationId, kViewer, 4, false);
    parent->AddChild(&first, false);
    // Linked from the child's side, while the first child is linked from the parent's side; the
    // parent must know both kinds to release them.
    second.SetParent(parent.get(), false);
    parent->AddChild(&boundary, true);
    QPointer<CTrackedDrawable> own = AddDrawable(*parent);
    QPointer<CTrackedDrawable> ofChild = AddDrawable(first);
    QCOMPARE(CDrawableManager::Instance()->GetDrawables(kViewer, simulationId), Drawables({own, ofChild}));

    parent.reset();

    for (const CTestSelectable *child : {&first, &second})
        QVERIFY(!child->GetParent() && !child->IsSubItem());
    // A sub-item loses its parent like the others but keeps its flag, whereas the ordinary
    // children end with neither. RemoveChild differs: it clears the flag as well.
    QVERIFY(!boundary.GetParent());
    QVERIFY(boundary.IsSubItem());
    // Its own drawable left the manager and goes with the next deferred
    // deletion; the child's stays.
    QCOMPARE(CDrawableManager::Instance()->GetDrawables(kViewer, simulationId), Drawables({ofChild}));
    QVERIFY(!own.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(own.isNull());
    QVERIFY(!ofChild.isNull());
    QCOMPARE(first.GetDrawables(false), Drawables({ofChild}));
}

// A replaced run's selectables go through the event loop: their drawables go
// in the same pass, still drawn until then and never before their owner; a
// released child keeps its own.
void TestSelectable::deletedLaterTakesItsDrawablesInTheSamePass()
{
    const qint64 simulationId = 33;
    auto *parent = new CTestSelectable(1, simulationId, kViewer, 1, false);
    CTestSelectable child(1, simulationId, kViewer, 2, false);
    parent->AddChild(&child, false);
    QPointer<CTestSelectable> owner = parent;
    QPointer<CTrackedDrawable> own = AddDrawable(*parent);
    QPointer<CTrackedDrawable> ofChild = AddDrawable(child);
    bool ownAliveWhenOwnerWent = false;
    // QObject emits destroyed from its own destructor, after those of the derived classes have
    // run. A drawable deleted directly in the selectable's destructor would already read as null
    // here, so the flag proves that it outlived its owner.
    connect(parent, &QObject::destroyed, this, [&own, &ownAliveWhenOwnerWent]() { ownAliveWhenOwnerWent = own; });

    parent->DeleteLater();

    // DeleteLater only queues the deletion: until events are delivered, the owner and its drawable
    // exist and the drawable stays filed with the manager.
    QVERIFY(owner && own);
    QCOMPARE(CDrawableManager::Instance()->GetDrawables(kViewer, simulationId), Drawables({own, ofChild}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(owner.isNull());
    QVERIFY(ownAliveWhenOwnerWent);
    QVERIFY(own.isNull());
    QVERIFY(!ofChild.isNull());
    QVERIFY(!child.GetParent());
    QCOMPARE(CDrawableManager::Instance()->GetDrawables(kViewer, simulationId), Drawables({ofChild}));
}

// The two links differ: child is a sub-item through SetParent, attached is an ordinary child
// through AttachTo. Either must be taken out of the upper selectable when the lower one is
// destroyed, or the parent or host would keep a pointer to it.
void TestSelectable::destroyingChildLeavesParentAndHost()
{
    CTestSelectable parent(1, 1, kViewer, 1, false);
    CTestSelectable host(1, 1, kViewer, 2, false);
    auto child = std::make_unique<CTestSelectable>(1, 1, kViewer, 3, false);
    auto attached = std::make_unique<CTestSelectable>(1, 1, kViewer, 4, false);
    child->SetParent(&parent, true);
    attached->AttachTo(&host);
    QCOMPARE(host.GetChildren(), QList<ISelectable *>{attached.get()});

    child.reset();
    attached.reset();

    QCOMPARE(parent.GetLineage(-1, true), QList<ISelectable *>{&parent});
    QVERIFY(parent.GetChildren().isEmpty());
    QVERIFY(host.GetChildren().isEmpty());
}

void TestSelectable::destroyingHostEndsAttachment()
{
    auto host = std::make_unique<CTestSelectable>(1, 1, kViewer, 1, false);
    auto attached = std::make_unique<CTestSelectable>(1, 1, kViewer, 2, false);
    attached->AttachTo(host.get());

    host.reset();

    // AttachTo made the host both the parent and an entry in the attachment list, and both have to
    // go. The lineage walk below follows both, so a leftover of either kind would lead to the
    // destroyed host.
    QVERIFY(!attached->GetParent());
    QVERIFY(attached->GetAttachedTo().isEmpty());
    QCOMPARE(attached->GetLineage(-1, true), QList<ISelectable *>{attached.get()});
    // Destroying it now must not reach the destroyed host.
    attached.reset();
}

// ---------------------------------------------------------------- relations

void TestSelectable::setParent_data()
{
    // The columns inA and inB say where the child ends up, and updates counts the signals sent by
    // the one action after the setup.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("inA");
    QTest::addColumn<bool>("inB");
    QTest::addColumn<bool>("subItem");
    QTest::addColumn<int>("updates");

    // The child starts under A as a sub-item.
    QTest::newRow("current parent again") << "A" << true << false << true << 0;
    // Naming the current parent is no change even when the flag differs: the child stays a
    // sub-item and nothing is signalled. Only a real move takes over the new flag, as the row for
    // B shows.
    QTest::newRow("current parent, other flag") << "A plain" << true << false << true << 0;
    QTest::newRow("itself") << "self" << true << false << true << 0;
    // Leaving A and joining B count as one change, so there is one signal and not two.
    QTest::newRow("move to B") << "B" << false << true << false << 1;
    QTest::newRow("detach") << "null" << false << false << false << 1;
}

void TestSelectable::setParent()
{
    QFETCH(QString, action);
    QFETCH(bool, inA);
    QFETCH(bool, inB);
    QFETCH(bool, subItem);
    QFETCH(int, updates);

    CTestSelectable a(1, 1, kViewer, 1, false);
    CTestSelectable b(1, 1, kViewer, 2, false);
    CTestSelectable child(1, 1, kViewer, 3, false);
    CTrackedDrawable *drawable = AddDrawable(child);
    child.SetParent(&a, true);
    // Made after the child was put under A, so that first update is not counted.
    QSignalSpy signalled(SelectableRegistry(), &CSelectableManager::SignalUpdateSelectable);

    if (action == QLatin1String("A"))
        child.SetParent(&a, true);
    else if (action == QLatin1String("A plain"))
        child.SetParent(&a, false);
    else if (action == QLatin1String("self"))
        child.SetParent(&child, false);
    else if (action == QLatin1String("B"))
        child.SetParent(&b, false);
    else
        child.SetParent(nullptr, false);

    QCOMPARE(signalled.count(), updates);
    QCOMPARE(child.IsSubItem(), subItem);
    ISelectable *expectedParent = inA ? &a : inB ? &b : nullptr;
    QCOMPARE(child.GetParent(), expectedParent);
    // Membership in A is read from the drawables because GetChildren leaves out sub-items, and the
    // child is one whenever it is under A. For the same reason the list of A's children is empty
    // in all rows.
    QCOMPARE(a.GetDrawables(true).contains(drawable), inA);
    QCOMPARE(b.GetChildren(), inB ? QList<ISelectable *>{&child} : QList<ISelectable *>());
    QVERIFY(a.GetChildren().isEmpty());
}

void TestSelectable::addChild_data()
{
    QTest::addColumn<bool>("subItem");
    QTest::newRow("ordinary") << false;
    QTest::newRow("sub-item") << true;
}

void TestSelectable::addChild()
{
    QFETCH(bool, subItem);

    CTestSelectable parent(1, 1, kViewer, 1, false);
    CTestSelectable child(1, 1, kViewer, 2, false);
    CTrackedDrawable *drawable = AddDrawable(child);
    QSignalSpy signalled(SelectableRegistry(), &CSelectableManager::SignalUpdateSelectable);

    parent.AddChild(&child, subItem);
    // Of the four calls only the first changes anything. This one repeats it, the next would make
    // the selectable its own parent, and the last names the present parent from the child's side;
    // hence a single signal.
    parent.AddChild(&child, subItem);
    parent.AddChild(&parent, subItem);
    child.SetParent(&parent, subItem);

    QCOMPARE(signalled.count(), 1);
    QCOMPARE(child.GetParent(), &parent);
    QCOMPARE(child.IsSubItem(), subItem);
    QVERIFY(!parent.GetParent());
    // An ordinary child is listed here and a sub-item is not, while GetDrawables(true) reaches the
    // drawable of either.
    QCOMPARE(parent.GetChildren(), subItem ? QList<ISelectable *>() : QList<ISelectable *>{&child});
    QCOMPARE(parent.GetDrawables(true), Drawables({drawable}));

    parent.RemoveChild(&child);
    QVERIFY(!child.GetParent());
    QVERIFY(!child.IsSubItem());
    QVERIFY(parent.GetDrawables(true).isEmpty());
    // A stranger is left alone.
    CTestSelectable other(1, 1, kViewer, 3, false);
    child.SetParent(&other, false);
    // The child now belongs to the other selectable, so this call must not cut it loose from
    // there.
    parent.RemoveChild(&child);
    QCOMPARE(child.GetParent(), &other);
}

// An attachment is kept apart from the parent link. AttachTo sets both, SetParent changes only the
// parent, and DetachFrom needs an attachment entry to act on.
void TestSelectable::attachAndDetach()
{
    CTestSelectable host(1, 1, kViewer, 1, false);
    CTestSelectable later(1, 1, kViewer, 2, false);
    CTestSelectable s(1, 1, kViewer, 3, false);

    s.AttachTo(&host);
    // Attaching twice to the same host must not make a second entry, or one DetachFrom would leave
    // the other behind.
    s.AttachTo(&host);
    QCOMPARE(s.GetAttachedTo(), QList<ISelectable *>{&host});
    QCOMPARE(s.GetParent(), &host);
    QCOMPARE(host.GetChildren(), QList<ISelectable *>{&s});

    // The entry outlives a move to another parent.
    s.SetParent(&later, false);
    QCOMPARE(s.GetAttachedTo(), QList<ISelectable *>{&host});
    QVERIFY(host.GetChildren().isEmpty());

    // The selectable is a child of this one but was never attached to it, so nothing is detached
    // and the parent stays.
    s.DetachFrom(&later);
    QCOMPARE(s.GetParent(), &later);
    // The entry for the host goes, but the parent is another selectable by now and must not be
    // cleared along with it.
    s.DetachFrom(&host);
    QVERIFY(s.GetAttachedTo().isEmpty());
    QCOMPARE(s.GetParent(), &later);
}

void TestSelectable::drawablesOfTree_data()
{
    QTest::addColumn<bool>("includeSubItems");
    QTest::newRow("own and children") << false;
    QTest::newRow("with sub-items") << true;
}

void TestSelectable::drawablesOfTree()
{
    QFETCH(bool, includeSubItems);

    // A zone with a child block (which has a boundary of its own) and two
    // boundary conditions as sub-items.
    CTestSelectable zone(1, 1, kViewer, 1, false);
    CTestSelectable block(1, 1, kViewer, 2, false);
    CTestSelectable blockBoundary(1, 1, kViewer, 3, false);
    CTestSelectable wall(1, 1, kViewer, 4, false);
    CTestSelectable inlet(1, 1, kViewer, 5, false);
    CTrackedDrawable *zoneFirst = AddDrawable(zone);
    CTrackedDrawable *zoneSecond = AddDrawable(zone);
    CTrackedDrawable *ofBlock = AddDrawable(block);
    CTrackedDrawable *ofBlockBoundary = AddDrawable(blockBoundary);
    CTrackedDrawable *ofWall = AddDrawable(wall);
    CTrackedDrawable *ofInlet = AddDrawable(inlet);
    // The wall is linked before the block, yet its drawable is expected after the block's:
    // ordinary children come before sub-items, whatever the order of linking. Among the sub-items,
    // wall and inlet keep the order in which they were added.
    wall.SetParent(&zone, true);
    zone.AddChild(&block, false);
    block.AddChild(&blockBoundary, true);
    zone.AddChild(&inlet, true);

    // The flag is handed down the tree. With it, the block's own boundary follows right behind the
    // block, before the zone's sub-items; without it, that boundary is missing although the block
    // itself is included.
    const QList<IDrawable *> expected =
        includeSubItems ? Drawables({zoneFirst, zoneSecond, ofBlock, ofBlockBoundary, ofWall, ofInlet})
                        : Drawables({zoneFirst, zoneSecond, ofBlock});
    QCOMPARE(zone.GetDrawables(includeSubItems), expected);
}

void TestSelectable::lineage_data()
{
    // A selectable fits when the bits of its own mask are in the mask asked for. The root, with
    // mask 0, therefore fits any mask: asking for 4 takes the boundary, passes over the zone (2)
    // and still takes the root.
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<bool>("through");
    QTest::addColumn<QStringList>("expected");

    // boundary (mask 4, sub-item) under zone (mask 2, attached to the host,
    // later moved) under root (mask 0); the boundary is attached to marker.
    QTest::newRow("-1, not through") << qint64(-1) << false << QStringList{"boundary"};
    QTest::newRow("-1, through") << qint64(-1) << true
                                 << QStringList{"boundary", "zone", "root", "host", "marker"};
    QTest::newRow("fits boundary only") << qint64(4) << true << QStringList{"boundary", "root"};
    QTest::newRow("misses boundary, walks up") << qint64(2) << true << QStringList{"zone", "root"};
    // The boundary's 4 is not in 2, and without leave to go through, the walk ends there with
    // nothing, although the zone above would fit.
    QTest::newRow("misses boundary, stops") << qint64(2) << false << QStringList();
    // 6 holds the bits 4 and 2, so boundary, zone and root fit. The host (1) and the marker (8) do
    // not and appear only for -1.
    QTest::newRow("both") << qint64(6) << true << QStringList{"boundary", "zone", "root"};
}

void TestSelectable::lineage()
{
    QFETCH(qint64, mask);
    QFETCH(bool, through);
    QFETCH(QStringList, expected);

    // Hosts outlive what is attached to them.
    CTestSelectable host(1, 1, kViewer, 2, false);
    CTestSelectable marker(8, 1, kViewer, 5, false);
    CTestSelectable root(0, 1, kViewer, 1, false);
    CTestSelectable zone(2, 1, kViewer, 3, false);
    CTestSelectable boundary(4, 1, kViewer, 4, false);
    // Attaching makes the host the zone's parent; the move to the root below changes that but
    // leaves the attachment entry. The zone thus leads to two others, and the walk lists the root
    // before the host. The marker comes last, as it is reached from the boundary only after the
    // zone's side is done.
    zone.AttachTo(&host);
    zone.SetParent(&root, false);
    boundary.SetParent(&zone, true);
    boundary.AttachTo(&marker);
    // Attaching made it an ordinary child of the marker; back under the zone.
    boundary.SetParent(&zone, true);
    // Looking up names by address makes a failed comparison show which selectables were found, and
    // in what order.
    const QHash<const ISelectable *, QString> names{
        {&root, "root"}, {&host, "host"}, {&zone, "zone"}, {&boundary, "boundary"}, {&marker, "marker"}};

    QStringList found;
    for (const ISelectable *s : boundary.GetLineage(mask, through))
        found.append(names.value(s));
    QCOMPARE(found, expected);
}

QTEST_MAIN(TestSelectable)
#include "tst_selectable.moc"
