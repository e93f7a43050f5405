// The simple selectable kinds: item selectables made for every view through
// the document host, the record values and drawables each kind starts with,
// a vertex's position and the views it redraws, the cells a cell pack keeps
// and a polygon pack's count.
#include "core/services/preferences.h"
#include "drawables/flatgeometrydrawable.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "frame/drawablemanager.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectabledoubles.h"
#include "selectables/packselectables.h"
#include "selectables/pointcloudselectable.h"
#include "selectables/vertexselectable.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// The viewer, item and mask ids all differ from one another, so a constructor or getter that mixed
// two of them up would fail the comparisons below.
const qint64 kItemSelectablesViewer = 31;
const qint64 kItemSelectablesOtherViewer = 32;
const qint64 kItemSelectablesItem = 4;
const qint64 kItemSelectablesMask = 16;
// The same red, green and blue as Qt::gray. Only grayLook() compares against it.
const QColor kGray(0xa0, 0xa0, 0xa4);

CSelectableManager *ItemSelectablesRegistry()
{
    return CSelectableManager::Instance();
}

// Counts the redraws of its views.
class CRefreshCountingSimulation : public CTreeSimulation
{
public:
    // Replaces the base refresh instead of calling it, so no view is redrawn and a test sees just
    // how often a redraw was asked for.
    void RefreshItems() override { ++refreshes; }
    int refreshes = 0;
};

using SelectableMaker = std::function<CSelectable *(qint64 simulationId, bool registerNow)>;

// The three cells differ and their order counts: cellCount() compares a pack with the leading part
// of this list, so a count of 2 must give (1, 1, 1) and (2, 1, 1).
QVector<IVector3D> ThreeCells()
{
    return {IVector3D(1, 1, 1), IVector3D(2, 1, 1), IVector3D(2, 3, 4)};
}

// One maker per kind, each building the kind with mask kMask in kViewer
// for item kItem.
QHash<QString, SelectableMaker> Makers()
{
    // The keys are the kind names used in the data rows. A name missing here makes value() return
    // an empty std::function, and calling that throws. Each maker returns a bare pointer that the
    // caller owns; the tests put it straight into a unique_ptr.
    return {
        {QStringLiteral("item"),
         [](qint64 sim, bool reg) { return new CItemSelectable(kItemSelectablesMask, sim, kItemSelectablesViewer, kItemSelectablesItem, reg); }},
        {QStringLiteral("vertex"),
         [](qint64 sim, bool reg) { return new CVertexSelectable(kItemSelectablesMask, sim, kItemSelectablesViewer, kItemSelectablesItem, reg); }},
        {QStringLiteral("point cloud"),
         [](qint64 sim, bool reg) {
             return new CPointCloudSelectable(kItemSelectablesMask, sim, kItemSelectablesViewer, kItemSelectablesItem, {DVector3D(1, 2, 3)}, reg);
         }},
        {QStringLiteral("cell pack"),
         [](qint64 sim, bool) {
             // The flag is left unnamed because this constructor takes none. The count of -1 keeps
             // all three cells.
             return new CCellPackSelectable(kItemSelectablesMask, sim, kItemSelectablesViewer, kItemSelectablesItem, ThreeCells(), -1, QString());
         }},
        {QStringLiteral("polygon pack"), [](qint64 sim, bool) {
             // One polygon of two points, with one value per point and one text. The registration
             // flag goes unused here as well.
             return new CPolygonPackSelectable(kItemSelectablesMask, sim, kItemSelectablesViewer, kItemSelectablesItem, {{DVector3D(), DVector3D(1, 0, 0)}},
                                               {{1.0, 2.0}}, {QStringLiteral("p")});
         }}};
}
} // namespace

// The tests work on process-wide managers, so what one leaves behind would be seen by the next. Qt
// Test calls cleanup() after each test function and after each data row, which is where that
// shared state is emptied.
class TestItemSelectables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void itemsGetOneMainSelectablePerView();
    void recordHoldsTheColumnCountOnly_data();
    void recordHoldsTheColumnCountOnly();
    void registration_data();
    void registration();
    void oneOwnedDrawable_data();
    void oneOwnedDrawable();
    void grayLook_data();
    void grayLook();
    void vertexPosition();
    void vertexWithoutOpenSimulation();
    void cellCount_data();
    void cellCount();
    void statusbarDetail();
    void polygonCount();

private:
    CRefreshCountingSimulation *Open(qint64 viewerId);

    // Installed by address in initTestCase(). As a member it lives as long as the test object, so
    // it is there for every test.
    CFrameDocumentHost m_host;
};

void TestItemSelectables::initTestCase()
{
    DocumentHost::Install(&m_host);
    // CreateSelectables() gets its selectables from this factory, which is why
    // itemsGetOneMainSelectablePerView() can expect objects of type CItemSelectable.
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
}

void TestItemSelectables::cleanup()
{
    // The ids are held in a list of their own, so removing viewers in the loop does not disturb
    // the iteration.
    const QList<qint64> viewers = CSimulationManager::Instance()->GetViewerIds();
    for (const qint64 viewerId : viewers)
        CSimulationManager::Instance()->RemoveViewer(viewerId);
    CSimulationManager::Instance()->SetItemPanelFactory(nullptr);
    // deleteLater() only posts an event, so pending deletions are delivered by hand here, before
    // the registry is checked. The second call picks up any deletion still waiting after the
    // first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leak check for the test that just ran: a selectable still registered at this point outlived
    // its test.
    QVERIFY(ItemSelectablesRegistry()->GetSelectables(-1, -1, -1, false).isEmpty());
    // Preferences are shared by all tests, so the 1.1 set in grayLook() must not reach the next
    // one.
    CPreferences::Instance()->SetDouble(QStringLiteral("Display.LineThickness"), 2.0, 2.0);
}

// Opens a new simulation in the given view. The panel factory is set before the simulation is
// added. The returned pointer is for use within the test only: no test deletes it, and cleanup()
// removes the viewer it was added to.
CRefreshCountingSimulation *TestItemSelectables::Open(qint64 viewerId)
{
    CSimulationManager::Instance()->SetItemPanelFactory([]() { return new CCountingPanel; });
    auto *simulation = new CRefreshCountingSimulation;
    CSimulationManager::Instance()->AddSimulation(simulation, viewerId);
    return simulation;
}

void TestItemSelectables::itemsGetOneMainSelectablePerView()
{
    CRefreshCountingSimulation *simulation = Open(kItemSelectablesViewer);
    const qint64 simulationId = simulation->GetSimulationId();
    // The same simulation is now shown in two views, 31 and 32, so the item needs one selectable
    // for each.
    CSimulationManager::Instance()->AddSimulationToViewer(simulationId, kItemSelectablesOtherViewer, -1);
    CItem *item = simulation->Add(kItemSelectablesItem, -1);
    item->SetSelectableType(kItemSelectablesMask);

    // A viewer of -1 stands for every view of the simulation, as the loop below confirms.
    item->CreateSelectables(-1);
    for (const qint64 viewer : {kItemSelectablesViewer, kItemSelectablesOtherViewer}) {
        const SelectableList made = ItemSelectablesRegistry()->GetSelectablesOfSubItem(viewer, simulationId, kItemSelectablesItem, -1);
        QCOMPARE(made.size(), 1);
        auto *selectable = dynamic_cast<CItemSelectable *>(made.first());
        QVERIFY(selectable);
        QCOMPARE(selectable->GetMask(), kItemSelectablesMask);
        QCOMPARE(selectable->GetViewerId(), viewer);
        // The item's own lookup must lead to the very object the registry holds. The cast is there
        // because QCOMPARE wants both sides to have the same type.
        QCOMPARE(item->GetSelectable(viewer), static_cast<ISelectable *>(selectable));
    }

    // A view that has one gets no second.
    item->CreateSelectables(kItemSelectablesViewer);
    // Here -1 matches any viewer, so the 2 is one selectable for each view; a second one for view
    // 31 would make it 3.
    QCOMPARE(ItemSelectablesRegistry()->GetSelectablesOfSubItem(-1, simulationId, kItemSelectablesItem, -1).size(), 2);
}

void TestItemSelectables::recordHoldsTheColumnCountOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("columns");
    QTest::newRow("item") << QStringLiteral("item") << qint64(2);
    QTest::newRow("vertex") << QStringLiteral("vertex") << qint64(2);
    // The point cloud is the odd one out, with no columns where the other kinds have two.
    QTest::newRow("point cloud") << QStringLiteral("point cloud") << qint64(0);
    QTest::newRow("cell pack") << QStringLiteral("cell pack") << qint64(2);
    QTest::newRow("polygon pack") << QStringLiteral("polygon pack") << qint64(2);
}

void TestItemSelectables::recordHoldsTheColumnCountOnly()
{
    QFETCH(QString, kind);
    QFETCH(qint64, columns);
    // The unique_ptr matters even with the flag clear: the packs register anyway and have to be
    // gone before cleanup() checks the registry.
    std::unique_ptr<CSelectable> s(Makers().value(kind)(1, false));
    QCOMPARE(s->GetColumnCount(), columns);
    CDataPack expected;
    expected.SetInt64(QStringLiteral("ColumnCount"), columns, 1);
    // Comparing the whole saved record, not one value, also fails on any additional key a kind
    // might write.
    QCOMPARE(s->Record().Save(), expected.Save());
}

void TestItemSelectables::registration_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("registerNow");
    QTest::addColumn<bool>("registered");
    // Two rows for each of these kinds, where the expected result simply follows the flag.
    for (const char *kind : {"item", "vertex", "point cloud"}) {
        QTest::addRow("%s, flag set", kind) << QString::fromLatin1(kind) << true << true;
        QTest::addRow("%s, flag clear", kind) << QString::fromLatin1(kind) << false << false;
    }
    // The packs always register.
    QTest::newRow("cell pack") << QStringLiteral("cell pack") << false << true;
    QTest::newRow("polygon pack") << QStringLiteral("polygon pack") << false << true;
}

void TestItemSelectables::registration()
{
    QFETCH(QString, kind);
    QFETCH(bool, registerNow);
    QFETCH(bool, registered);
    const qint64 simulationId = Open(kItemSelectablesViewer)->GetSimulationId();
    std::unique_ptr<CSelectable> s(Makers().value(kind)(simulationId, registerNow));
    QCOMPARE(ItemSelectablesRegistry()->ContainsSelectable(s.get()), registered);
    // Looking up by viewer, simulation and selectable id must agree with ContainsSelectable(): the
    // same object if registered, null if not.
    QCOMPARE(ItemSelectablesRegistry()->GetSelectable(kItemSelectablesViewer, simulationId, s->GetSelectableId()),
             registered ? static_cast<ISelectable *>(s.get()) : nullptr);
    // Destroying the selectable must also take it out of the registry, so it is deleted here and
    // not at the end of the scope.
    s.reset();
    QVERIFY(ItemSelectablesRegistry()->GetSelectables(-1, -1, -1, false).isEmpty());
}

void TestItemSelectables::oneOwnedDrawable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("drawableClass");
    QTest::newRow("vertex") << QStringLiteral("vertex") << QStringLiteral("point");
    QTest::newRow("point cloud") << QStringLiteral("point cloud") << QStringLiteral("point cloud");
    QTest::newRow("cell pack") << QStringLiteral("cell pack") << QStringLiteral("cell pack");
    QTest::newRow("polygon pack") << QStringLiteral("polygon pack") << QStringLiteral("polygon pack");
}

void TestItemSelectables::oneOwnedDrawable()
{
    QFETCH(QString, kind);
    QFETCH(QString, drawableClass);
    const qint64 simulationId = Open(kItemSelectablesViewer)->GetSimulationId();
    std::unique_ptr<CSelectable> s(Makers().value(kind)(simulationId, true));
    const QList<IDrawable *> drawables = s->GetDrawables(true);
    QCOMPARE(drawables.size(), 1);
    IDrawable *drawable = drawables.first();
    // All four casts are made and the row picks the one that must succeed. A class name not listed
    // here yields false from value(), so a misspelt row fails instead of passing.
    const QHash<QString, bool> isKind{
        {QStringLiteral("point"), dynamic_cast<CPointDrawable *>(drawable) != nullptr},
        {QStringLiteral("point cloud"), dynamic_cast<CPointCloudDrawable *>(drawable) != nullptr},
        {QStringLiteral("cell pack"), dynamic_cast<CCellPackDrawable *>(drawable) != nullptr},
        {QStringLiteral("polygon pack"), dynamic_cast<CPolygonPackDrawable *>(drawable) != nullptr}};
    QVERIFY(isKind.value(drawableClass));
    QCOMPARE(drawable->GetSelectable(), static_cast<ISelectable *>(s.get()));
    QCOMPARE(drawable->GetViewerId(), kItemSelectablesViewer);
    QCOMPARE(drawable->GetSimulationId(), simulationId);
    QCOMPARE(static_cast<CDrawable *>(drawable)->GetItemId(), kItemSelectablesItem);
    QCOMPARE(CDrawableManager::Instance()->FindDrawable(drawable->GetId()), drawable);

    // The selectable disposes of its drawable.
    const qint64 drawableId = drawable->GetId();
    // The drawable pointer is dead after this line, so the check that follows uses the id saved
    // beforehand.
    s.reset();
    QVERIFY(!CDrawableManager::Instance()->FindDrawable(drawableId));
}

void TestItemSelectables::grayLook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("point cloud") << QStringLiteral("point cloud");
    QTest::newRow("polygon pack") << QStringLiteral("polygon pack");
}

void TestItemSelectables::grayLook()
{
    QFETCH(QString, kind);
    // 1.1 is not a single-precision number, and the drawable's own default
    // comes from the cached preferences, which still hold the old value.
    CPreferences::Instance()->SetDouble(QStringLiteral("Display.LineThickness"), 1.1, 2.0);
    // Made after the preference is changed, so that 1.1 is already in place when the drawable gets
    // its thickness.
    std::unique_ptr<CSelectable> s(Makers().value(kind)(1, false));
    const IDrawable *drawable = s->GetDrawables(false).first();
    QCOMPARE(drawable->GetWireframeColor(), kGray);
    // The float nearest to 1.1 is about 1.100000024. It differs from the double 1.1 by roughly
    // 2e-8, far more than QCOMPARE's tolerance for doubles, so this proves that the value passed
    // through single precision.
    QCOMPARE(drawable->GetLineThickness(), double(1.1f));
}

void TestItemSelectables::vertexPosition()
{
    CRefreshCountingSimulation *simulation = Open(kItemSelectablesViewer);
    CVertexSelectable vertex(kItemSelectablesMask, simulation->GetSimulationId(), kItemSelectablesViewer, kItemSelectablesItem, true);
    CPointDrawable *point = vertex.GetPointDrawable();
    QCOMPARE(point->GetPoint(), DVector3D());
    QCOMPARE(vertex.GetPosition(), DVector3D());
    // Getting the fallback (7, 7, 7) back shows that a new vertex stores no XYZ at all, although
    // GetPosition() reports the origin.
    QVERIFY(vertex.Record().GetDVector3D(QStringLiteral("XYZ"), DVector3D(7, 7, 7)) == DVector3D(7, 7, 7));

    vertex.SetPosition(DVector3D(1.5, -2, 3));
    QCOMPARE(vertex.GetPosition(), DVector3D(1.5, -2, 3));
    QCOMPARE(point->GetPoint(), DVector3D(1.5, -2, 3));
    // The count runs from Open(), so 1 also means that creating the vertex asked for no redraw.
    QCOMPARE(simulation->refreshes, 1);

    // The unset position drops the key: the record reads (0, 0, 0) while
    // the point stays where it was put.
    const DVector3D unset(999999, 999999, 999999);
    vertex.SetPosition(unset);
    QCOMPARE(vertex.GetPosition(), DVector3D());
    QVERIFY(vertex.Record().GetDVector3D(QStringLiteral("XYZ"), DVector3D(7, 7, 7)) == DVector3D(7, 7, 7));
    QCOMPARE(point->GetPoint(), unset);
    // Clearing the position redraws the views just as setting one does.
    QCOMPARE(simulation->refreshes, 2);
}

void TestItemSelectables::vertexWithoutOpenSimulation()
{
    // No simulation has been opened under 12345, so SetPosition() finds no views to redraw and
    // must still update both the record and the point.
    CVertexSelectable vertex(kItemSelectablesMask, 12345, kItemSelectablesViewer, kItemSelectablesItem, false);
    vertex.SetPosition(DVector3D(4, 5, 6));
    QCOMPARE(vertex.GetPosition(), DVector3D(4, 5, 6));
    QCOMPARE(vertex.GetPointDrawable()->GetPoint(), DVector3D(4, 5, 6));
}

void TestItemSelectables::cellCount_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<int>("shown");
    QTest::newRow("all") << qint64(-1) << 3;
    QTest::newRow("more than the list") << qint64(5) << 3;
    QTest::newRow("as many as the list") << qint64(3) << 3;
    QTest::newRow("the first two") << qint64(2) << 2;
    QTest::newRow("none") << qint64(0) << 0;
    // Only -1 means all cells; any other negative count is expected to keep none, while 5 is cut
    // down to the 3 available.
    QTest::newRow("other negative") << qint64(-4) << 0;
}

void TestItemSelectables::cellCount()
{
    QFETCH(qint64, count);
    QFETCH(int, shown);
    CCellPackSelectable pack(kItemSelectablesMask, 1, kItemSelectablesViewer, kItemSelectablesItem, ThreeCells(), count, QString());
    QCOMPARE(pack.GetCellCount(), qint64(shown));
    // The kept cells must be the leading ones in their given order. For a count of 0, mid(0, 0) is
    // an empty list.
    QCOMPARE(pack.GetCellPackDrawable()->GetCells(), ThreeCells().mid(0, shown));
}

void TestItemSelectables::statusbarDetail()
{
    CCellPackSelectable pack(kItemSelectablesMask, 1, kItemSelectablesViewer, kItemSelectablesItem, ThreeCells(), -1, QStringLiteral("negative volume"));
    QCOMPARE(pack.GetStatusbarDetail(), QStringLiteral("negative volume"));
    QCOMPARE(pack.Record().GetString(QStringLiteral("StatusbarDetail"), QString()), QStringLiteral("negative volume"));
    QCOMPARE(pack.GetColumnCount(), qint64(2));
    // Setting a null string removes the key, so the read below falls back to its default.
    pack.SetStatusbarDetail(QString());
    QCOMPARE(pack.Record().GetString(QStringLiteral("StatusbarDetail"), QStringLiteral("gone")),
             QStringLiteral("gone"));

    CPolygonPackSelectable polygons(kItemSelectablesMask, 1, kItemSelectablesViewer, kItemSelectablesItem, {}, {}, {});
    polygons.SetStatusbarDetail(QStringLiteral("wall"));
    QCOMPARE(polygons.GetStatusbarDetail(), QStringLiteral("wall"));
}

void TestItemSelectables::polygonCount()
{
    // A triangle and a quadrilateral, so the inner lists differ in length; the values have the
    // same shape, three and four.
    const QVector<QVector<DVector3D>> points{{DVector3D(), DVector3D(1, 0, 0), DVector3D(0, 1, 0)},
                                             {DVector3D(), DVector3D(0, 0, 1), DVector3D(0, 1, 1), DVector3D(0, 1, 0)}};
    const QVector<QVector<double>> values{{1, 2, 3}, {4, 5, 6, 7}};
    // One text for two polygons: the count must come from the polygons, and the shorter list is
    // handed back as given.
    const QStringList texts{QStringLiteral("a")};
    CPolygonPackSelectable pack(kItemSelectablesMask, 1, kItemSelectablesViewer, kItemSelectablesItem, points, values, texts);
    QCOMPARE(pack.GetPolygonCount(), qint64(2));
    QCOMPARE(pack.GetPolygonPoints(), points);
    QCOMPARE(pack.GetPointValues(), values);
    QCOMPARE(pack.GetTexts(), texts);

    CPolygonPackSelectable empty(kItemSelectablesMask, 1, kItemSelectablesViewer, kItemSelectablesItem, {}, {}, {});
    QCOMPARE(empty.GetPolygonCount(), qint64(0));
}

// Supplies main(). The .moc include below is needed because the Q_OBJECT class is defined in a
// source file, not a header.
QTEST_MAIN(TestItemSelectables)
#include "tst_itemselectables.moc"
