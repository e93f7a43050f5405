/*
 * Exercises the process-wide registry of selectables: lookup by viewer, simulation and id, mask
 * filters, sub item lists, deletion, selection, combined ranges and the byte form of reference
 * lists. A case makes fakes that enter the registry as they are constructed, asks the registry,
 * and compares the answer with the fakes in their order of registration. Fakes held by a CSet go
 * when the case returns, while those passed to DeleteSelectable() with true go when the deferred
 * deletes are flushed. The managers behind the cases are shared instances, so anything left
 * registered would reach the next case; cleanup() therefore closes the viewers, flushes and checks
 * that no selectable remains.
 */
#include "doubles/mainwindowdoubles.h"
#include "doubles/managerdoubles.h"
#include "doubles/plaindrawable.h"

#include "frame/drawablemanager.h"
#include "frame/widgetmanager.h"
#include "solution/variables/variablemanager.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace
{

CSelectableManager *Registry()
{
    return CSelectableManager::Instance();
}

// A variable whose full range over simulation 10 at the shown time 0.5 is
// known in advance.
class CRangedVariable : public IVariable
{
public:
    explicit CRangedVariable(const ValueRange &range) : IVariable(10, false)
    {
        Register();
        // The range is stored under the key (10, 0.5, -1). It is found only by a request that
        // builds the same key, which is why variableRange() fixes the shown time at 0.5 before it
        // asks.
        ValueRangeCache().insert(ValueRangeKey(10, 0.5, -1), range);
    }
};

// Selectables of one test, unregistered and freed at its end.
class CSet
{
public:
    ~CSet()
    {
        // Resetting the slots one by one destroys the fakes in the order they were added; the
        // vector's own destructor promises no order.
        for (auto &s : m_owned)
            s.reset();
    }
    // Returns a borrowed pointer that stays valid while the set grows, because only the unique_ptr
    // moves and not the fake. A selectable made here must not be passed to DeleteSelectable() with
    // true, since both sides would then destroy it.
    CFakeSelectable *Add(qint64 viewerId, qint64 simulationId, qint64 itemId, qint64 mask = 1)
    {
        m_owned.push_back(std::make_unique<CFakeSelectable>(viewerId, simulationId, itemId, mask));
        return m_owned.back().get();
    }

private:
    std::vector<std::unique_ptr<CFakeSelectable>> m_owned;
};

// A drawable that stands for a fixed list of selectables.
class CListDrawable : public CPlainDrawable
{
public:
    // Registers itself with the drawable manager, which keeps a plain pointer until the destructor
    // takes it back. The listed selectables are borrowed, so the drawable has to be declared after
    // the CSet that owns them and thus dies before them.
    CListDrawable(qint64 id, qint64 viewerId, qint64 simulationId, QList<ISelectable *> list, bool shown)
        : CPlainDrawable(id, viewerId, simulationId), m_list(std::move(list)), m_shown(shown)
    {
        CDrawableManager::Instance()->AddDrawable(viewerId, simulationId, this);
    }
    ~CListDrawable() override { CDrawableManager::Instance()->RemoveDrawable(this); }
    bool IsVisible() const override { return m_shown; }
    // Returns the matching entries in the order of the list, which collectThroughShownDrawables()
    // relies on for its expected order. The unnamed flag has no effect here.
    QList<ISelectable *> GetSelectables(qint64 mask, bool) const override
    {
        QList<ISelectable *> found;
        for (ISelectable *s : m_list) {
            if (mask == -1 || CSelectableManager::PassesMask(s->GetMask(), mask))
                found.append(s);
        }
        return found;
    }

private:
    QList<ISelectable *> m_list;
    bool m_shown;
};

} // namespace

// Qt Test runs each private slot as a case, except for cleanup() and the slots ending in _data,
// which supply the rows for the slot of the same name. A new case has to be declared among the
// private slots to be run.
class TestSelectableManager : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void findById_data();
    void findById();
    void findAcrossViewers();
    void masks_data();
    void masks();
    void subItemsInOrderOfRegistration();
    void deletingLastOfPairKeepsViewer();
    void deleteUnregisteredStillSignalsAndDestroys();
    void deletedSelectableLeavesTheSelection();
    void deletionsRedrawEachViewerOnceAllAreGone_data();
    void deletionsRedrawEachViewerOnceAllAreGone();
    void unknownKeysAreEmpty();
    void selection();
    void collectThroughShownDrawables();
    void aggregates();
    void variableRange();
    void referenceListOfMissingIdReadsEmpty();
    void referenceListRoundTrip();
    void referenceListBadBytes_data();
    void referenceListBadBytes();
};

// Runs after each case and each data row. The viewer ids are taken as a list first, because
// RemoveViewer() changes the records they come from.
void TestSelectableManager::cleanup()
{
    const QList<qint64> viewers = CSimulationManager::Instance()->GetViewerIds();
    for (const qint64 viewerId : viewers)
        CSimulationManager::Instance()->RemoveViewer(viewerId);
    // No event loop runs between the cases, so objects waiting for their deferred delete would
    // still be registered at the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Registry()->GetSelectables(-1, -1, -1, false).isEmpty());
}

// Covers each position in lists of one to five entries, 1+2+3+4+5 = 15 rows, and adds a gap row
// for the four longer lists, 19 in all. Short lists of odd and even length reach the first, middle
// and last entry of a search.
void TestSelectableManager::findById_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index"); // -1: an id between two entries

    for (int count = 1; count <= 5; ++count) {
        for (int index = 0; index < count; ++index)
            QTest::newRow(qPrintable(QStringLiteral("%1 of %2").arg(index).arg(count))) << count << index;
        // One entry alone has no id between two entries, so the gap row starts at a count of two.
        if (count > 1)
            QTest::newRow(qPrintable(QStringLiteral("gap in %1").arg(count))) << count << -1;
    }
}

// Relies on ids that rise by one with each fake made. With a count of 3 and a first id n,
// simulation 10 gets n, n+2, n+4 and simulation 20 gets n+1, n+3, n+5.
void TestSelectableManager::findById()
{
    QFETCH(int, count);
    QFETCH(int, index);
    CSet set;
    QList<CFakeSelectable *> list;
    for (int i = 0; i < count; ++i) {
        list.append(set.Add(1, 10, i));
        set.Add(1, 20, i); // interleaved ids of another pair leave gaps
    }
    if (index >= 0) {
        const qint64 id = list.at(index)->GetSelectableId();
        QCOMPARE(Registry()->GetSelectable(1, 10, id), list.at(index));
        QCOMPARE(Registry()->GetSelectable(1, -1, id), list.at(index));
    } else {
        // This id, n+1, belongs to simulation 20. Asking for simulation 10 must give null instead
        // of a neighbour, while -1 as the simulation finds it.
        const qint64 between = list.at(0)->GetSelectableId() + 1;
        QCOMPARE(Registry()->GetSelectable(1, 10, between), nullptr);
        QVERIFY(Registry()->GetSelectable(1, -1, between));
    }
    // Looks just below the first id and beyond the last. Adding 2 to the last one steps over the
    // id of the other pair's final entry, so it lies past both lists.
    QCOMPARE(Registry()->GetSelectable(1, 10, list.first()->GetSelectableId() - 1), nullptr);
    QCOMPARE(Registry()->GetSelectable(1, 10, list.last()->GetSelectableId() + 2), nullptr);
}

void TestSelectableManager::findAcrossViewers()
{
    CSet set;
    set.Add(1, 10, 1);
    CFakeSelectable *far = set.Add(3, 30, 1);
    QCOMPARE(Registry()->GetSelectable(-1, -1, far->GetSelectableId()), far);
    QCOMPARE(Registry()->GetSelectable(-1, 30, far->GetSelectableId()), far);
    // An open viewer does not loosen the simulation: the id exists, but under simulation 30, so
    // asking for 10 gives null.
    QCOMPARE(Registry()->GetSelectable(-1, 10, far->GetSelectableId()), nullptr);
    QVERIFY(Registry()->ContainsSelectable(far));
}

// The rows describe one rule: a mask passes when it is not zero and has no bit outside the filter.
// Filter 3 lets 1, 2 and 3 through but not 4; filter 2 rejects 3 because bit 0 is not in the
// filter. Mask 0 comes through only with -1.
void TestSelectableManager::masks_data()
{
    QTest::addColumn<qint64>("filter");
    QTest::addColumn<QList<int>>("expected"); // indices into masks {0, 1, 2, 3, 4}

    QTest::newRow("all") << qint64(-1) << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("bit 0") << qint64(1) << QList<int>{1};
    QTest::newRow("bits 0 and 1") << qint64(3) << QList<int>{1, 2, 3};
    QTest::newRow("bit 1 alone excludes 3") << qint64(2) << QList<int>{2};
    QTest::newRow("zero") << qint64(0) << QList<int>{};
    // Simulation 10 is not open in this test, so there is no module to turn -2 into a mask and it
    // is resolved to -1.
    QTest::newRow("no module resolves to all") << qint64(-2) << QList<int>{0, 1, 2, 3, 4};
}

void TestSelectableManager::masks()
{
    QFETCH(qint64, filter);
    QFETCH(QList<int>, expected);
    CSet set;
    QList<ISelectable *> made;
    // All five share item 5, so the sub item query further down must return the same list as the
    // query for the whole pair.
    for (const qint64 mask : {0, 1, 2, 3, 4})
        made.append(set.Add(1, 10, 5, mask));
    QList<ISelectable *> want;
    for (const int i : expected)
        want.append(made.at(i));
    QCOMPARE(Registry()->GetSelectables(1, 10, filter, false), want);
    QCOMPARE(Registry()->GetSelectables(-1, 10, filter, false), want);
    // FilterByMask() is given no simulation and so cannot resolve -2; that row is left to the
    // queries that know the simulation.
    if (filter != -2)
        QCOMPARE(CSelectableManager::FilterByMask(made, filter), want);
    QCOMPARE(Registry()->GetSelectablesOfSubItem(1, 10, 5, filter), want);
    QVERIFY(Registry()->GetSelectablesOfSubItem(1, 10, 6, filter).isEmpty());
}

void TestSelectableManager::subItemsInOrderOfRegistration()
{
    CSet set;
    CFakeSelectable *first = set.Add(1, 10, 5);
    CFakeSelectable *moved = set.Add(1, 10, 6);
    CFakeSelectable *otherSimulation = set.Add(1, 20, 5);
    CFakeSelectable *last = set.Add(1, 10, 5);
    QCOMPARE(Registry()->GetSelectablesOfSubItem(1, 10, 5, -1), (SelectableList{first, last}));
    // With -1 as the simulation the pairs are merged by registration: the entry of simulation 20
    // stands between the two of simulation 10, not behind them.
    QCOMPARE(Registry()->GetSelectablesOfSubItem(1, -1, 5, -1), (SelectableList{first, otherSimulation, last}));

    // Filed again under its new item, in its place among the earlier ones.
    moved->m_itemId = 5;
    // The fake's field was written directly, so this call is what tells the registry to file it
    // again. It was registered second and therefore lands between first and last, not at the end.
    Registry()->ItemIdChanged(moved);
    QCOMPARE(Registry()->GetSelectablesOfSubItem(1, 10, 5, -1), (SelectableList{first, moved, last}));
    QVERIFY(Registry()->GetSelectablesOfSubItem(1, 10, 6, -1).isEmpty());

    // With false the object is only unregistered. The set still owns it, and its id is read again
    // below.
    Registry()->DeleteSelectable(moved, false);
    QCOMPARE(Registry()->GetSelectablesOfSubItem(1, 10, 5, -1), (SelectableList{first, last}));
    QCOMPARE(Registry()->GetSelectableList(1, 10), (SelectableList{first, last}));
    QCOMPARE(Registry()->GetSelectablesOfViewer(1), (SelectableList{first, otherSimulation, last}));
    QCOMPARE(Registry()->GetSelectable(1, -1, moved->GetSelectableId()), nullptr);
    QVERIFY(!Registry()->ContainsSelectable(moved));
}

void TestSelectableManager::deletingLastOfPairKeepsViewer()
{
    // Kept out of the CSet because DeleteSelectable() with true takes care of destroying it. It is
    // the only entry of its pair, so its removal empties that pair while viewer 1 still has b.
    auto *a = new CFakeSelectable(1, 10, 1);
    CSet set;
    CFakeSelectable *b = set.Add(1, 20, 1);
    QPointer<CFakeSelectable> watch = a;
    QSignalSpy deleted(Registry(), &CSelectableManager::SignalSelectableDeleted);
    // The picked selectable is a pointer held by the registry, so deletion has to clear it at once
    // or it would outlive the object.
    Registry()->SetPickedSelectable(a);
    Registry()->DeleteSelectable(a, true);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(Registry()->GetPickedSelectable(), nullptr);
    QVERIFY(Registry()->GetSelectableList(1, 10).isEmpty());
    QCOMPARE(Registry()->GetSelectablesOfViewer(1), (SelectableList{b}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
    QCOMPARE(deleted.size(), 1); // the deferred destruction found it unregistered
}

void TestSelectableManager::deleteUnregisteredStillSignalsAndDestroys()
{
    // The last argument keeps the fake out of the registry. Deleting it must still send the signal
    // and destroy it, although there is no entry to remove.
    auto *loose = new CFakeSelectable(1, 10, 1, 1, false);
    QPointer<CFakeSelectable> watch = loose;
    QSignalSpy deleted(Registry(), &CSelectableManager::SignalSelectableDeleted);
    Registry()->DeleteSelectable(loose, true);
    QCOMPARE(deleted.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
}

// A selected selectable whose item goes (an undone import): it leaves the
// selection at once, while it is still drawn, and the view is drawn again
// once it is gone.
void TestSelectableManager::deletedSelectableLeavesTheSelection()
{
    CUpdateLogWindow window;
    CWidgetManager::Instance()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
    CSet set;
    CFakeSelectable *kept = set.Add(3, 10, 2);
    auto *removed = new CFakeSelectable(3, 10, 1);
    QPointer<CFakeSelectable> watch = removed;
    Registry()->SetSelected(3, 10, {removed, kept});
    // Selecting may itself log updates; the log is emptied so that it shows only what the deletion
    // causes.
    window.updates.clear();

    Registry()->DeleteSelectable(removed, true);
    QVERIFY(watch);
    QVERIFY(!watch->IsSelected());
    QVERIFY(kept->IsSelected());
    QCOMPARE(Registry()->GetSelectedSelectables(3, 10, -1), (SelectableList{kept}));
    // A redraw at this moment would still show the object, so the update must wait for the
    // deferred delete.
    QVERIFY(window.updates.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
    QCOMPARE(window.updates, QStringList{QStringLiteral("3 0 0")});
}

// Selectables deleted together (a simulation leaving its viewers): each
// viewer is drawn again once, after the last of them is gone.
void TestSelectableManager::deletionsRedrawEachViewerOnceAllAreGone_data()
{
    QTest::addColumn<QVector<qint64>>("viewers");
    QTest::addColumn<QStringList>("updates");
    // Three deletions in viewer 3 must be gathered into one update. The next row mixes two viewers
    // and expects one update for each, in the order in which the viewers first appear.
    QTest::newRow("one viewer") << QVector<qint64>{3, 3, 3} << QStringList{QStringLiteral("3 0 0")};
    QTest::newRow("two viewers") << QVector<qint64>{3, 4, 3, 3, 4}
                                 << QStringList{QStringLiteral("3 0 0"), QStringLiteral("4 0 0")};
}

void TestSelectableManager::deletionsRedrawEachViewerOnceAllAreGone()
{
    QFETCH(QVector<qint64>, viewers);
    QFETCH(QStringList, updates);
    CUpdateLogWindow window;
    CWidgetManager::Instance()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
    QList<QPointer<CFakeSelectable>> deleted;
    for (const qint64 viewerId : viewers)
        deleted.append(new CFakeSelectable(viewerId, 10, 1));
    bool drawnBeforeLastGone = false;
    // Deferred deletes are handled in the order they were posted, so the last in the list is
    // destroyed last. Any update logged by then came too early, and the lambda keeps that for the
    // check after the flush.
    connect(deleted.last(), &QObject::destroyed, this,
            [&window, &drawnBeforeLastGone]() { drawnBeforeLastGone = !window.updates.isEmpty(); });

    for (CFakeSelectable *s : qAsConst(deleted))
        Registry()->DeleteSelectable(s, true);
    QVERIFY(window.updates.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<CFakeSelectable> &s : qAsConst(deleted))
        QVERIFY(s.isNull());
    QVERIFY(!drawnBeforeLastGone);
    QCOMPARE(window.updates, updates);
}

void TestSelectableManager::unknownKeysAreEmpty()
{
    QCOMPARE(Registry()->GetSelectable(9, 9, 9), nullptr);
    QCOMPARE(Registry()->GetSelectable(-1, -1, -1), nullptr);
    QVERIFY(Registry()->GetSelectableList(9, -1).isEmpty());
    QVERIFY(Registry()->GetSelectablesOfViewer(9).isEmpty());
    QVERIFY(Registry()->GetSelectedSelectables(9, 9, -1).isEmpty());
    QVERIFY(Registry()->CollectSelectables(9, 9, -1).isEmpty());
    QVERIFY(Registry()->GetSelectablesOfDataFilter(-1, 9, 1).isEmpty());
    // Only -2 is replaced, here by -1 as simulation 9 is not open; another filter such as 6 comes
    // back unchanged.
    QCOMPARE(CSelectableManager::ResolveMask(9, -2), qint64(-1));
    QCOMPARE(CSelectableManager::ResolveMask(9, 6), qint64(6));
    // These calls have no result to compare. They must simply return when the pair is unknown or
    // the pointer is null.
    Registry()->ClearSelection(9, 9);
    Registry()->SelectAll(9, 9);
    Registry()->UpdateSelectable(nullptr);
    Registry()->DeleteSelectable(nullptr, true);
}

void TestSelectableManager::selection()
{
    CSet set;
    CFakeSelectable *main1 = set.Add(1, 10, 1);
    CFakeSelectable *side1 = set.Add(1, 10, 1);
    CFakeSelectable *main2 = set.Add(1, 10, 2, 2);
    CFakeSelectable *other = set.Add(2, 10, 1);
    main1->m_main = true;
    main2->m_main = true;

    // SetSelection() takes item ids and selects the main selectables of the pair. side1 shares
    // item 1 but is not main, and other shares it but belongs to viewer 2, so both stay
    // unselected.
    Registry()->SetSelection(1, 10, {1, 2});
    QVERIFY(main1->IsSelected() && main2->IsSelected() && !side1->IsSelected() && !other->IsSelected());
    QCOMPARE(Registry()->GetSelectedSelectables(1, 10, 1), (SelectableList{main1}));
    QCOMPARE(Registry()->GetSelectedSelectables(-1, -1, -1), (SelectableList{main1, main2}));

    // Select() replaces the selection: main1 and main2 drop out, although side1 was not part of it
    // before.
    Registry()->Select(1, 10, side1);
    QCOMPARE(Registry()->GetSelectedSelectables(1, 10, -1), (SelectableList{side1}));
    Registry()->ClearSelection(1, 10);
    QVERIFY(Registry()->GetSelectedSelectables(1, 10, -1).isEmpty());

    main2->m_filters = {4, 7};
    QCOMPARE(Registry()->GetSelectablesOfDataFilter(-1, 10, 7), (SelectableList{main2}));
    QCOMPARE(CSelectableManager::GetDistinctMasks({main1, side1, main2}), (QVector<qint64>{1, 2}));
}

// Collecting walks the shown drawables in the order they were added and keeps the first appearance
// of a selectable. {b, a} followed by {a, c} becomes {b, a, c}; with filter 1, b drops out because
// its mask is 2.
void TestSelectableManager::collectThroughShownDrawables()
{
    CSet set;
    CFakeSelectable *a = set.Add(1, 10, 1, 1);
    CFakeSelectable *b = set.Add(1, 10, 2, 2);
    CFakeSelectable *c = set.Add(1, 10, 3, 1);
    CListDrawable first(1001, 1, 10, {b, a}, true);
    CListDrawable second(1002, 1, 10, {a, c}, true);
    CListDrawable hidden(1003, 1, 10, {c}, false);
    QCOMPARE(Registry()->CollectSelectables(1, 10, -1), (SelectableList{b, a, c}));
    QCOMPARE(Registry()->CollectSelectables(1, 10, 1), (SelectableList{a, c}));

    // Without a module -2 means every selectable.
    Registry()->InvertSelection(1, 10);
    QVERIFY(a->IsSelected() && b->IsSelected() && c->IsSelected());
    Registry()->InvertSelection(1, 10);
    QVERIFY(!a->IsSelected() && !b->IsSelected());
    Registry()->SelectAll(1, 10);
    QVERIFY(a->IsSelected() && b->IsSelected() && c->IsSelected());
}

void TestSelectableManager::variableRange()
{
    CVariableManager *variables = CVariableManager::Instance();
    // The query is shared by the whole process. It is set here to match the cached key and put
    // back to null at the end.
    variables->SetShownTimeQuery([](qint64, qint64) { return 0.5; });
    auto *low = new CRangedVariable(ValueRange(-4.0, 1.0));
    auto *high = new CRangedVariable(ValueRange(0.0, 9.0));
    CSet set;
    CFakeSelectable *a = set.Add(1, 10, 1);
    CFakeSelectable *b = set.Add(1, 10, 2);
    // No variable has the id 999, and it must be skipped without disturbing the range that comes
    // from the known one.
    a->m_variables = {low->GetId(), 999};
    b->m_variables = {high->GetId(), low->GetId()};
    // The result runs from the lowest minimum to the highest maximum: min(-4, 0) = -4 and max(1,
    // 9) = 9.
    QCOMPARE(CSelectableManager::GetVariableRange(1, 10, {a, b}), qMakePair(-4.0, 9.0));
    QCOMPARE(CSelectableManager::GetVariableRange(1, 10, {b}), qMakePair(-4.0, 9.0));
    const double big = std::numeric_limits<double>::max();
    // With nothing to combine, the start values come back, the largest double as minimum and the
    // lowest as maximum. A caller can tell an empty range by its minimum lying above its maximum.
    QCOMPARE(CSelectableManager::GetVariableRange(1, 10, {}), qMakePair(big, std::numeric_limits<double>::lowest()));
    variables->RemoveVariable(high->GetId());
    variables->RemoveVariable(low->GetId());
    variables->SetShownTimeQuery(nullptr);
}

void TestSelectableManager::aggregates()
{
    CSet set;
    CFakeSelectable *a = set.Add(1, 10, 1);
    CFakeSelectable *b = set.Add(2, 10, 1);
    a->m_lower = DVector3D(-1.0, 5.0, 0.0);
    a->m_upper = DVector3D(1.0, 6.0, 2.0);
    b->m_lower = DVector3D(0.0, -3.0, 1.0);
    b->m_upper = DVector3D(4.0, 0.0, 1.5);
    a->m_range = {2.0, 3.0};
    b->m_range = {-1.0, 2.5};
    a->m_variables = {4, -1, 2};
    b->m_variables = {2, 7};
    const QVector<qint64> ids{a->GetSelectableId(), 999999, b->GetSelectableId()};
    // The corners are combined axis by axis, so the result need not be the corner of either box: x
    // comes from a, y from b and z from a. The id 999999 is unknown and adds nothing.
    QCOMPARE(Registry()->GetBoundingBoxMin(ids), DVector3D(-1.0, -3.0, 0.0));
    QCOMPARE(Registry()->GetBoundingBoxMax(ids), DVector3D(4.0, 6.0, 2.0));
    const double big = std::numeric_limits<double>::max();
    QCOMPARE(Registry()->GetBoundingBoxMin({}), DVector3D(big, big, big));
    QCOMPARE(CSelectableManager::GetValueRange({a, b}, false), qMakePair(-1.0, 3.0));
    QCOMPARE(CSelectableManager::GetValueRange({}, false), qMakePair(big, std::numeric_limits<double>::lowest()));
    // The ids keep the order of their first appearance: 4, -1, 2 followed by 2, 7 gives 4, 2, 7,
    // without the -1 and the second 2.
    QCOMPARE(CSelectableManager::GetVariableIds({a, b}), (QVector<qint64>{4, 2, 7}));
}

void TestSelectableManager::referenceListOfMissingIdReadsEmpty()
{
    // An id that is not found still takes a place in the list. The bytes hold the count, then for
    // the entry its mask, its viewer and three byte arrays, so a reader has to consume the empty
    // entry too.
    const QByteArray bytes = Registry()->WriteSelectableList({-1});
    QDataStream in(bytes);
    // The values to be read start out different from the expected ones, so a field that was not
    // read cannot pass by chance.
    qint64 n = 0, mask = 7, viewer = 0;
    QByteArray sim("x"), item("x"), sel("x");
    in >> n >> mask >> viewer >> sim >> item >> sel;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(n, qint64(1));
    QCOMPARE(mask, qint64(0));
    QCOMPARE(viewer, qint64(-1));
    QVERIFY(sim.isEmpty() && item.isEmpty() && sel.isEmpty());
    QVERIFY(Registry()->ReadSelectableList(bytes, 1, 1).isEmpty());
}

void TestSelectableManager::referenceListRoundTrip()
{
    // The simulation has no items, so every item reference resolves to -1:
    // selectables with item id -1 and matching bytes are found again.
    const qint64 simulationId = CSimulationManager::Instance()->AddSimulation(new CFakeSimulation("r"), 1);
    CSet set;
    CFakeSelectable *a = set.Add(1, simulationId, -1, 2);
    CFakeSelectable *twin = set.Add(1, simulationId, -1, 2);
    CFakeSelectable *different = set.Add(1, simulationId, -1, 2);
    a->m_reference = "face 3";
    twin->m_reference = "face 3";
    different->m_reference = "face 4";
    // Only a is written, but the reader matches by content and not by id. twin has the same
    // reference bytes and is returned as well, while different is not.
    const QByteArray bytes = Registry()->WriteSelectableList({a->GetSelectableId()});
    QCOMPARE(Registry()->ReadSelectableList(bytes, 1, simulationId),
             (QVector<qint64>{a->GetSelectableId(), twin->GetSelectableId()}));
    // The stored viewer does not count: the caller's viewer applies.
    QVERIFY(Registry()->ReadSelectableList(bytes, 2, simulationId).isEmpty());
}

void TestSelectableManager::referenceListBadBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Writes just the eight-byte count, so each row can claim a number of entries that its bytes
    // do not hold.
    auto header = [](qint64 n) {
        QByteArray b;
        QDataStream(&b, QIODevice::WriteOnly) << n;
        return b;
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short count") << QByteArray("\0\0\0", 3);
    QTest::newRow("negative count") << header(-5);
    // A reader that reserved room for this count before reading would fail on memory, not on the
    // missing data.
    QTest::newRow("huge count") << header(qint64(1) << 60);
    QByteArray truncated = header(1);
    // Append mode continues behind the count. The entry holds mask, viewer and the first byte
    // array and ends before the other two.
    QDataStream(&truncated, QIODevice::Append) << qint64(1) << qint64(1) << QByteArray("sim");
    QTest::newRow("truncated entry") << truncated;
    QByteArray hugeArray = header(1);
    // The byte array announces 2147483632 bytes and only 8 follow, so its length has to be
    // measured against what is there.
    QDataStream(&hugeArray, QIODevice::Append) << qint64(1) << qint64(1) << quint32(0x7ffffff0);
    hugeArray.append(QByteArray(8, 'z'));
    QTest::newRow("huge byte array") << hugeArray;
}

void TestSelectableManager::referenceListBadBytes()
{
    // Damaged input gives an empty list, with no partial result and no error for the caller to
    // handle.
    QFETCH(QByteArray, bytes);
    QVERIFY(Registry()->ReadSelectableList(bytes, 1, 1).isEmpty());
}

QTEST_MAIN(TestSelectableManager)
#include "tst_selectablemanager.moc"
