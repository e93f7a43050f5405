// What the Kelvo simulation makes from a viewer's selection: boundary
// conditions (also across linked zones), envelopes, surfaces, forcings,
// accepted suggestions, cuts, extreme points and zones for grid blocks.

#include "kelvofixture.h"

#include "../../grid/plot3dtestfile.h"

#include "core/services/preferences.h"
#include "frame/selectablemanager.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/surfaceselectable.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

// The single viewer in which init() shows the simulation. Selectables, selections and commands in
// this test all go through it.
const qint64 kMakeViewer = 63;
// Names the preference that decides which face a condition gets when a whole zone is picked. It is
// stored outside the simulation, so a test that changes it would affect later ones if it were not
// set back.
const QString kDefaultFaceKey = QStringLiteral("Data.DefaultFace");

// Stubs what has to do with display state, scale and neighbours. The commands that create things,
// and the removal used by the linked-condition test, are the simulation's own.
class CCreateKelvoSimulation : public CKelvoSimulation
{
public:
    QByteArray WriteDisplayState(qint64) override { return QByteArray(); }
    bool ReadDisplayState(const QByteArray &, qint64, double) override { return false; }
    QJsonObject BuildDisplayJson(qint64) override { return QJsonObject(); }
    double GetModuleScale() const override { return 1.0; }
    bool WriteDisplayFile(qint64) override { return false; }
    bool ChooseDisplayFile(qint64) override { return false; }
    bool LoadDisplayFile(const QString &, qint64) override { return false; }
    void SelectAdjacent(qint64) override {}
};

CSelectableManager *Made()
{
    return CSelectableManager::Instance();
}

// Writes a grid file with a single block of the given size and hands the path back for direct use.
// A failed write aborts the whole run through qFatal, since tests on a missing grid would report
// misleading errors.
QString WriteBlockFile(const QString &path, const IVector3D &dims)
{
    SP3dVariant variant;
    variant.marker = 4;
    if (!WriteBytes(path, BuildPlot3D(variant, {MakeP3dBlock(dims.x, dims.y, dims.z, 7)})))
        qFatal("cannot write the grid file");
    return path;
}
} // namespace

// Each test picks selectables in one viewer, calls one command and then checks three things as
// needed: what was made, its ranges, and what is selected afterwards. init() and cleanup()
// surround every data row, so rows do not build on each other.
class TestKelvoSelectionCreate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void conditionOnTheDefaultFace_data();
    void conditionOnTheDefaultFace();
    void zoneAndItsFaceMakeOneCondition();
    void linkedZonesEachGetTheConditionOnce();
    void linkedConditionIsDeletedFromEveryLinkedZone();
    void twoZonesSelectTheOlderConditions();
    void envelopePerZone_data();
    void envelopePerZone();
    void conditionWithItsFaceMakesTwoSurfaces();
    void forcingFromTwoSelectables_data();
    void forcingFromTwoSelectables();
    void acceptSuggestionsAtPositions();
    void acceptedSidesOrder_data();
    void acceptedSidesOrder();
    void positionPastTheListEndsTheCommand();
    void cutSubjects_data();
    void cutSubjects();
    void extremePointSubjects_data();
    void extremePointSubjects();
    void zoneFromGridBlock();

private:
    CZone *NewZone(const IVector3D &dims = IVector3D(5, 4, 3));
    CItem *NewBody();
    ISelectable *FaceOf(const CZone &zone, int face) const;
    void Select(const QList<ISelectable *> &selectables);
    SelectableList Selected() const;
    // Linked zones on one grid block.
    QList<CZone *> LinkedZones(int count);
    // A suggested forcing between the zones with its selectable in the
    // viewer; priority tells the suggestions apart.
    void Suggest(const CZone &first, const IVector3D &firstMax, const CZone &second, const IVector3D &secondMax,
                 qint64 priority);

    std::unique_ptr<CEnvironment> m_environment;
    CCreateKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Suggestions take their ids from here, starting well above the few items a test creates, so
    // an old suggestion id is not mistaken for an item id. init() does not reset it, and the ids
    // keep rising from test to test.
    qint64 m_nextSuggestionId = 900;
};

// The preference is set first so that a row that changed it cannot influence this one. The
// directory is made before the environment and therefore outlasts it in cleanup().
void TestKelvoSelectionCreate::init()
{
    CPreferences::Instance()->SetInt64(kDefaultFaceKey, 4, 4);
    m_dir = std::make_unique<QTemporaryDir>();
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CCreateKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kMakeViewer});
}

// The directory goes after the simulation's surroundings because destroying a QTemporaryDir
// deletes the grid files that linked zones refer to. The preference is put back even though init()
// sets it too, so nothing is left changed after the last test.
void TestKelvoSelectionCreate::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    m_dir.reset();
    CPreferences::Instance()->SetInt64(kDefaultFaceKey, 4, 4);
}

// Returns null when no zone could be made. The dimensions come before CreateSelectables, so the
// zone's selectables and faces are created for a zone that already has its size.
CZone *TestKelvoSelectionCreate::NewZone(const IVector3D &dims)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    if (!zone)
        return nullptr;
    zone->SetDimensions(dims);
    zone->CreateSelectables(-1);
    return zone;
}

// Unlike NewZone, this passes true to CreateItem and does not call CreateSelectables. The tests
// fetch the body's selectable straight away, so it has to come from CreateItem itself.
CItem *TestKelvoSelectionCreate::NewBody()
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kBodyKind, -1, true, -1, -1, 0);
    return m_simulation->GetItem(id, -1);
}

// Goes through the selectables filed under the zone's id until a surface reports the wanted face
// number. Null means that the zone has no such face in this viewer.
ISelectable *TestKelvoSelectionCreate::FaceOf(const CZone &zone, int face) const
{
    for (ISelectable *s :
         Made()->GetSelectablesOfSubItem(kMakeViewer, m_simulation->GetSimulationId(), zone.GetItemId(), 64)) {
        const auto *surface = dynamic_cast<const CSurfaceSelectable *>(s);
        if (surface && surface->GetFaceNumber() == face)
            return s;
    }
    return nullptr;
}

// An empty list is allowed and stands for a viewer with nothing selected, as cutSubjects uses it.
void TestKelvoSelectionCreate::Select(const QList<ISelectable *> &selectables)
{
    Made()->SetSelected(kMakeViewer, m_simulation->GetSimulationId(), selectables);
}

// The tests compare this list as a whole, so the order the manager returns matters as well as the
// members.
SelectableList TestKelvoSelectionCreate::Selected() const
{
    return Made()->GetSelectedSelectables(kMakeViewer, m_simulation->GetSimulationId(), -1);
}

// Linking needs more than the flag: the zones also name the same file and the same block, and
// their dimensions match it. File name and block index must be set before ResolveGrid, which works
// from them.
QList<CZone *> TestKelvoSelectionCreate::LinkedZones(int count)
{
    const IVector3D dims(5, 4, 3);
    const QString path = WriteBlockFile(m_dir->filePath(QStringLiteral("linked.xyz")), dims);
    QList<CZone *> zones;
    for (int n = 0; n < count; ++n) {
        CZone *zone = NewZone(dims);
        zone->SetGridAbsoluteFileName(path);
        zone->SetGridFileIndex(0);
        zone->ResolveGrid();
        zone->SetLinked(true);
        zones.append(zone);
    }
    return zones;
}

// Side 0 always lies on face 4 and side 1 on face 5, so a test can tell from the face whether the
// sides were swapped. Both ranges start at (1, 1, 1); only their ends are chosen by the caller.
void TestKelvoSelectionCreate::Suggest(const CZone &first, const IVector3D &firstMax, const CZone &second,
                                       const IVector3D &secondMax, qint64 priority)
{
    auto forcing = std::make_unique<CForcing>();
    forcing->SetItemId(m_nextSuggestionId++);
    forcing->SetSimulationId(m_simulation->GetSimulationId());
    forcing->SetSuggest(true);
    forcing->SetZone(0, first.GetItemId(), 4, IVector3D(1, 1, 1), firstMax);
    forcing->SetZone(1, second.GetItemId(), 5, IVector3D(1, 1, 1), secondMax);
    forcing->SetPriority(priority);
    // The selectable is made while the forcing is complete and still held here. The move in the
    // next step hands over ownership, and the local pointer is empty from then on.
    forcing->CreateSelectables(kMakeViewer);
    m_simulation->AddSuggestedForcing(std::move(forcing));
}

// ------------------------------------------------------------ conditions

void TestKelvoSelectionCreate::conditionOnTheDefaultFace_data()
{
    QTest::addColumn<qint64>("preference");
    QTest::addColumn<qint64>("face");
    // The preference holds the face index itself, so both columns agree in each row. The second
    // row uses another face to show that the setting is read and 4 is not simply built in.
    QTest::newRow("unset: k-min") << qint64(4) << qint64(4);
    QTest::newRow("i-max") << qint64(1) << qint64(1);
}

// Picking a whole zone gives no face, so the command takes it from the preference. A single new
// condition then becomes the selection and is announced.
void TestKelvoSelectionCreate::conditionOnTheDefaultFace()
{
    QFETCH(qint64, preference);
    QFETCH(qint64, face);
    CPreferences::Instance()->SetInt64(kDefaultFaceKey, preference, 4);
    CZone *zone = NewZone();
    Select({zone->GetSelectable(kMakeViewer)});
    QList<ISelectable *> announced;
    const QMetaObject::Connection connection =
        QObject::connect(Made(), QOverload<ISelectable *>::of(&CSelectableManager::SignalSelectableDoubleClicked),
                         [&announced](ISelectable *s) { announced.append(s); });

    // The second argument is the condition's type, which is read back below as 3.
    m_simulation->AddBoundaryConditions(kMakeViewer, 3);
    QObject::disconnect(connection);

    QCOMPARE(zone->GetBCCount(), 1);
    const qint64 id = zone->GetBCIds().first();
    QCOMPARE(zone->GetBCFaceIndex(id), face);
    QCOMPARE(zone->GetBCType(id), qint64(3));
    const QList<CKelvoBCSelectable *> own = zone->GetBCSelectables(kMakeViewer, id);
    QCOMPARE(own.size(), 1);
    // Exactly one condition was made, so the selection moves from the zone to it. With two zones
    // the outcome differs; see twoZonesSelectTheOlderConditions.
    QCOMPARE(Selected(), SelectableList{own.first()});
    QCOMPARE(announced, QList<ISelectable *>{own.first()});
}

// With the default face at 4, the zone and its face 4 both ask for the same place. The command has
// to merge such requests, or the zone would end up with two conditions on one face.
void TestKelvoSelectionCreate::zoneAndItsFaceMakeOneCondition()
{
    CZone *zone = NewZone();
    Select({zone->GetSelectable(kMakeViewer), FaceOf(*zone, 4)});

    m_simulation->AddBoundaryConditions(kMakeViewer, 0);

    QCOMPARE(zone->GetBCCount(), 1);
    QCOMPARE(zone->GetBCFaceIndex(zone->GetBCIds().first()), qint64(4));
}

// The picks ask for face 4 on the first zone twice, and for faces 4 and 2 on the second. Linking
// passes each face on to the partner, so without merging there would be several conditions on face
// 4. Each zone must end with exactly one on face 2 and one on face 4.
void TestKelvoSelectionCreate::linkedZonesEachGetTheConditionOnce()
{
    const QList<CZone *> linked = LinkedZones(2);
    CZone *alone = NewZone();
    // Makes sure that the link is in place before it is tested. The third zone has the same size
    // but is not linked, and the count of 2 shows that it is left out.
    QCOMPARE(m_simulation->FindItemsWithSameShape(linked.first()->GetItemId(), true).size(), 2);
    // The zone and its default face name the same pair; its linked
    // partner is selected too.
    Select({linked.at(0)->GetSelectable(kMakeViewer), FaceOf(*linked.at(0), 4),
            linked.at(1)->GetSelectable(kMakeViewer), FaceOf(*linked.at(1), 2)});

    m_simulation->AddBoundaryConditions(kMakeViewer, 1);

    for (const CZone *zone : linked) {
        QCOMPARE(zone->GetBCCount(), 2);
        QList<qint64> faces;
        for (qint64 id : zone->GetBCIds())
            faces.append(zone->GetBCFaceIndex(id));
        // Sorted because the order in which the two conditions are made is left open; only the
        // pair of faces matters.
        std::sort(faces.begin(), faces.end());
        QCOMPARE(faces, (QList<qint64>{2, 4}));
    }
    QCOMPARE(alone->GetBCCount(), 0);
}

void TestKelvoSelectionCreate::linkedConditionIsDeletedFromEveryLinkedZone()
{
    const QList<CZone *> linked = LinkedZones(2);
    CZone *alone = NewZone();
    // Each zone numbers its conditions itself, so the same id 1 means face 4 in all three zones
    // and id 2 means face 5. That makes it visible which condition the command removes in a zone
    // that was not picked.
    for (CZone *zone : {linked.at(0), linked.at(1), alone}) {
        zone->AddBC(4, 0, true);
        zone->AddBC(5, 0, true);
    }
    // The pick is in the second linked zone, so the deletion has to reach back to the first as
    // well and not only to zones made later.
    Select({linked.at(1)->GetBCSelectables(kMakeViewer, 1).value(0)});

    m_simulation->DeleteSelection(kMakeViewer);

    QCOMPARE(linked.at(0)->GetBCIds(), QVector<qint64>{2});
    QCOMPARE(linked.at(1)->GetBCIds(), QVector<qint64>{2});
    // This zone has a condition with the same id, face and type, but no link, and therefore keeps
    // both.
    QCOMPARE(alone->GetBCIds(), (QVector<qint64>{1, 2}));
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
}

// Both zones already have a type 2 condition on the default face 4 when another of that type is
// added. The new ones are made, but the selection goes to the existing ones.
void TestKelvoSelectionCreate::twoZonesSelectTheOlderConditions()
{
    CZone *first = NewZone();
    CZone *second = NewZone();
    const qint64 olderFirst = first->AddBC(4, 2, true);
    // Same type but a different face, and added before the one on face 4. It must not be selected,
    // which shows that a match depends on the face and not on the type alone.
    second->AddBC(3, 2, true);
    const qint64 olderSecond = second->AddBC(4, 2, true);
    Select({first->GetSelectable(kMakeViewer), second->GetSelectable(kMakeViewer)});

    m_simulation->AddBoundaryConditions(kMakeViewer, 2);

    QCOMPARE(first->GetBCCount(), 2);
    QCOMPARE(second->GetBCCount(), 3);
    const SelectableList expected{first->GetBCSelectables(kMakeViewer, olderFirst).value(0),
                                  second->GetBCSelectables(kMakeViewer, olderSecond).value(0)};
    // value(0) gives null for an empty list, so a missing selectable is caught here and not hidden
    // in the comparison of the lists.
    QVERIFY(!expected.contains(nullptr));
    QCOMPARE(Selected(), expected);
}

void TestKelvoSelectionCreate::envelopePerZone_data()
{
    QTest::addColumn<int>("zoneCount");
    QTest::newRow("one zone") << 1;
    QTest::newRow("two zones") << 2;
}

// An envelope made from a zone covers it from (1, 1, 1) to its full dimensions. One new envelope
// becomes the selection; with two zones the zones stay selected.
void TestKelvoSelectionCreate::envelopePerZone()
{
    QFETCH(int, zoneCount);
    QList<CZone *> zones;
    QList<ISelectable *> picks;
    for (int n = 0; n < zoneCount; ++n) {
        // The sizes differ on purpose: 5 x 4 x 3 for the first zone and 6 x 4 x 3 for the second.
        // An envelope that took its range from the wrong zone would then end at the wrong i.
        zones.append(NewZone(IVector3D(5 + n, 4, 3)));
        picks.append(zones.last()->GetSelectable(kMakeViewer));
    }
    Select(picks);

    m_simulation->AddEnvelopes(kMakeViewer);

    for (int n = 0; n < zoneCount; ++n) {
        const CZone *zone = zones.at(n);
        QCOMPARE(zone->GetEnvelopeCount(), 1);
        const qint64 id = zone->GetEnvelopeIds().first();
        QCOMPARE(zone->GetEnvelopeStart(id), IVector3D(1, 1, 1));
        QCOMPARE(zone->GetEnvelopeEnd(id), IVector3D(5 + n, 4, 3));
        const QList<CKelvoEnvelopeSelectable *> own = zone->GetEnvelopeSelectables(kMakeViewer, id);
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first()->GetDisplayType(), 1);
        if (zoneCount == 1)
            QCOMPARE(Selected(), SelectableList{own.first()});
    }
    if (zoneCount > 1)
        QCOMPARE(Selected(), SelectableList(picks));
}

// ------------------------------------------------------------ surfaces

void TestKelvoSelectionCreate::conditionWithItsFaceMakesTwoSurfaces()
{
    CZone *zone = NewZone();
    const qint64 bcId = zone->AddBC(3, 0, true);
    zone->SetBCRange(bcId, IVector3D(2, 4, 1), IVector3D(4, 4, 2));
    Select({zone->GetBCSelectables(kMakeViewer, bcId).value(0), FaceOf(*zone, 3)});
    const qint64 simulationId = m_simulation->GetSimulationId();

    m_simulation->AddSurfaces(kMakeViewer);

    const SelectableList surfaces = Made()->GetSelectables(kMakeViewer, simulationId, 1, false);
    QCOMPARE(surfaces.size(), 2);
    // Both new surfaces are selected and the condition and face no longer are, in the order in
    // which the manager lists the surfaces.
    QCOMPARE(Selected(), surfaces);
    QList<QPair<IVector3D, IVector3D>> ranges;
    for (ISelectable *s : surfaces) {
        const auto *surface = dynamic_cast<const CSurfaceSelectable *>(s);
        QVERIFY(surface);
        QCOMPARE(surface->GetFaceNumber(), qint64(3));
        QCOMPARE(surface->GetItemId(), zone->GetItemId());
        // The surface hangs below the zone's selectable even when it was made from a condition.
        QCOMPARE(surface->GetParent(), zone->GetSelectable(kMakeViewer));
        QCOMPARE(surface->GetDisplayType(), 1);
        // The ranges are collected first and looked up afterwards, so the test does not depend on
        // which of the two surfaces was made first.
        ranges.append(qMakePair(surface->GetRangeStart(), surface->GetRangeEnd()));
    }
    QVERIFY(ranges.contains(qMakePair(IVector3D(2, 4, 1), IVector3D(4, 4, 2))));
    // The whole face: every in-plane index of the j-max plane.
    QVERIFY(ranges.contains(qMakePair(IVector3D(1, 1, 1), IVector3D(5, 4, 3))));
}

// ------------------------------------------------------------ forcings

void TestKelvoSelectionCreate::forcingFromTwoSelectables_data()
{
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<bool>("made");
    QTest::addColumn<qint64>("face0");
    QTest::addColumn<IVector3D>("min0");
    QTest::addColumn<IVector3D>("max0");
    QTest::addColumn<qint64>("face1");
    QTest::addColumn<IVector3D>("min1");
    QTest::addColumn<IVector3D>("max1");

    // Zone a is 5 x 4 x 3, zone b 9 x 6 x 4; a's condition lies on j-max.
    const IVector3D one(1, 1, 1);
    const IVector3D a(5, 4, 3);
    const IVector3D b(9, 6, 4);
    // A whole zone stands for the default face 4 together with its full range, here up to (5, 4,
    // 3) and (9, 6, 4).
    QTest::newRow("zone and zone") << QStringList{"zone a", "zone b"} << true << qint64(4) << one << a << qint64(4)
                                   << one << b;
    // Sides follow the order in which the selectables were made: b's face
    // before a's condition.
    QTest::newRow("face and condition") << QStringList{"face b", "condition a"} << true << qint64(1) << one << b
                                        << qint64(3) << IVector3D(2, 4, 1) << IVector3D(4, 4, 2);
    // Zone b has 9 points along i, so a surface at i = 9 lies on its upper end and gives face 1.
    // The next row has i = 1, the lower end, and gives face 0. Both keep the surface's own range.
    QTest::newRow("zone and surface on i-max")
        << QStringList{"zone a", "surface b i9"} << true << qint64(4) << one << a << qint64(1) << IVector3D(9, 2, 1)
        << IVector3D(9, 5, 3);
    QTest::newRow("zone and surface on i-min")
        << QStringList{"zone a", "surface b i1"} << true << qint64(4) << one << a << qint64(0) << IVector3D(1, 2, 1)
        << IVector3D(1, 5, 3);
    // A plane at i = 5 lies between 1 and 9 and so on no face of the zone, and no forcing can be
    // made. In the rows with false the faces and ranges are fillers that are never compared.
    QTest::newRow("surface inside the zone") << QStringList{"zone a", "surface b i5"} << false << qint64(0) << one
                                             << one << qint64(0) << one << one;
    QTest::newRow("one selectable") << QStringList{"zone a"} << false << qint64(0) << one << one << qint64(0) << one
                                    << one;
    // The command needs exactly two picks. It must make nothing for one or three, rather than use
    // the first two and ignore the rest.
    QTest::newRow("three selectables") << QStringList{"zone a", "zone b", "face b"} << false << qint64(0) << one
                                       << one << qint64(0) << one << one;
    QTest::newRow("an envelope") << QStringList{"zone a", "envelope b"} << false << qint64(0) << one << one
                                 << qint64(0) << one << one;
}

// Makes the same two zones, condition and envelope for every row, then picks by name. The creation
// order counts, because the sides follow it: the faces of b exist before the condition on a is
// added.
void TestKelvoSelectionCreate::forcingFromTwoSelectables()
{
    QFETCH(QStringList, picks);
    QFETCH(bool, made);
    QFETCH(qint64, face0);
    QFETCH(IVector3D, min0);
    QFETCH(IVector3D, max0);
    QFETCH(qint64, face1);
    QFETCH(IVector3D, min1);
    QFETCH(IVector3D, max1);

    CZone *a = NewZone(IVector3D(5, 4, 3));
    CZone *b = NewZone(IVector3D(9, 6, 4));
    const qint64 bcId = a->AddBC(3, 0, true);
    a->SetBCRange(bcId, IVector3D(2, 4, 1), IVector3D(4, 4, 2));
    const qint64 envelopeId = b->AddEnvelope(IVector3D(1, 1, 1), IVector3D(2, 2, 2), true);
    const qint64 simulationId = m_simulation->GetSimulationId();
    QList<ISelectable *> selection;
    for (const QString &pick : qAsConst(picks)) {
        if (pick == QLatin1String("zone a"))
            selection.append(a->GetSelectable(kMakeViewer));
        else if (pick == QLatin1String("zone b"))
            selection.append(b->GetSelectable(kMakeViewer));
        else if (pick == QLatin1String("condition a"))
            selection.append(a->GetBCSelectables(kMakeViewer, bcId).value(0));
        else if (pick == QLatin1String("face b"))
            selection.append(FaceOf(*b, 1));
        else if (pick == QLatin1String("envelope b"))
            selection.append(b->GetEnvelopeSelectables(kMakeViewer, envelopeId).value(0));
        else if (pick.startsWith(QLatin1String("surface b i"))) {
            // The prefix "surface b i" is 11 characters long, so mid(11) leaves the number:
            // "surface b i9" gives 9. That value fixes both ends of the range along i, which makes
            // the surface a flat plane.
            const qint64 i = pick.mid(11).toLongLong();
            selection.append(new CSurfaceSelectable(1, simulationId, kMakeViewer, b->GetItemId(), 0, i,
                                                    IVector3D(i, 2, 1), IVector3D(i, 5, 3), true));
        }
    }
    QVERIFY(!selection.contains(nullptr));
    Select(selection);

    m_simulation->AddForcing(kMakeViewer);

    const QList<CItem *> forcings = m_simulation->GetItemsOfKind(CKelvoItem::kForcingKind);
    // A refused pair must leave no forcing behind, not even an incomplete one. The rest of the
    // test applies only when one was made.
    QCOMPARE(forcings.size(), made ? 1 : 0);
    if (!made)
        return;
    const auto *forcing = dynamic_cast<const CForcing *>(forcings.first());
    QVERIFY(forcing);
    // "zone a" ends in " a" and puts zone a on side 0; "face b" does not, so in that row zone b
    // comes first.
    const bool zoneAFirst = picks.first().endsWith(QLatin1String(" a"));
    QCOMPARE(forcing->GetZoneId(0), zoneAFirst ? a->GetItemId() : b->GetItemId());
    QCOMPARE(forcing->GetZoneId(1), zoneAFirst ? b->GetItemId() : a->GetItemId());
    QCOMPARE(forcing->GetZoneFace(0), face0);
    QCOMPARE(forcing->GetZoneIJKMin(0), min0);
    QCOMPARE(forcing->GetZoneIJKMax(0), max0);
    QCOMPARE(forcing->GetZoneFace(1), face1);
    QCOMPARE(forcing->GetZoneIJKMin(1), min1);
    QCOMPARE(forcing->GetZoneIJKMax(1), max1);
    ISelectable *own = forcing->GetSelectable(kMakeViewer);
    QVERIFY(own);
    QCOMPARE(Selected(), SelectableList{own});
}

// Accepting turns suggestions into real items: they get regular ids, lose the suggestion mark,
// keep their selectable and leave the list. The four suggestions differ only in priority, 10 to
// 13, by which they are recognised.
void TestKelvoSelectionCreate::acceptSuggestionsAtPositions()
{
    CZone *a = NewZone();
    CZone *b = NewZone();
    for (qint64 priority = 10; priority < 14; ++priority)
        Suggest(*a, IVector3D(2, 2, 1), *b, IVector3D(2, 2, 1), priority);
    const qint64 simulationId = m_simulation->GetSimulationId();
    // The id is noted beforehand because acceptance replaces it. Selecting the suggestion first
    // makes it possible to see that the accepted forcing does not stay selected.
    const qint64 firstOldId = m_simulation->GetSuggestedForcing(0)->GetItemId();
    Select(Made()->GetSelectablesOfSubItem(kMakeViewer, simulationId, firstOldId, -1));
    QCOMPARE(Selected().size(), 1);
    const qint64 nextId = m_simulation->GetNextItemId();

    // Positions refer to the list as it was before the command: 0 and 2 mean priorities 10 and 12.
    // If the first were removed without allowing for the shift, position 2 would lead to priority
    // 13.
    m_simulation->AcceptSuggestedForcings({0, 2}, 1, 2);

    const QList<CItem *> accepted = m_simulation->GetItemsOfKind(CKelvoItem::kForcingKind);
    QCOMPARE(accepted.size(), 2);
    const auto *first = dynamic_cast<const CForcing *>(accepted.at(0));
    const auto *third = dynamic_cast<const CForcing *>(accepted.at(1));
    QVERIFY(first && third);
    QCOMPARE(first->GetPriority(), qint64(10));
    QCOMPARE(third->GetPriority(), qint64(12));
    // New ids are given in the order of the positions, continuing from the simulation's next id.
    QCOMPARE(first->GetItemId(), nextId);
    QCOMPARE(third->GetItemId(), nextId + 1);
    QVERIFY(!first->IsSuggest());
    QCOMPARE(first->GetSimulationId(), simulationId);
    // Method 2 is the default: nothing is stored for it.
    QCOMPARE(first->GetInt64(QStringLiteral("OverlapMethod"), -7), qint64(-7));

    // The selectable must now be found under the new id, without being selected. Nothing may
    // remain under the old one, or a pick would lead to a suggestion that is gone.
    const SelectableList followed = Made()->GetSelectablesOfSubItem(kMakeViewer, simulationId, nextId, -1);
    QCOMPARE(followed.size(), 1);
    QVERIFY(!followed.first()->IsSelected());
    QVERIFY(Made()->GetSelectablesOfSubItem(kMakeViewer, simulationId, firstOldId, -1).isEmpty());

    QCOMPARE(m_simulation->GetSuggestedForcingCount(), 2);
    // The suggestions that were not accepted close up and keep their order, so positions 0 and 1
    // now hold priorities 11 and 13.
    QCOMPARE(m_simulation->GetSuggestedForcing(0)->GetPriority(), qint64(11));
    QCOMPARE(m_simulation->GetSuggestedForcing(1)->GetPriority(), qint64(13));
}

// Flag 1 puts the smaller side first and flag 0 the larger. Size is the number of points: (3, 3,
// 1) has 9 and (2, 2, 1) has 4, so flag 1 swaps when side 0 is the one with 9.
void TestKelvoSelectionCreate::acceptedSidesOrder_data()
{
    QTest::addColumn<int>("orderFlag");
    QTest::addColumn<IVector3D>("max0");
    QTest::addColumn<IVector3D>("max1");
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<qint64>("method");

    QTest::newRow("flag 1, side 0 larger") << 1 << IVector3D(3, 3, 1) << IVector3D(2, 2, 1) << true << qint64(2);
    QTest::newRow("flag 1, side 0 smaller") << 1 << IVector3D(2, 2, 1) << IVector3D(3, 3, 1) << false << qint64(2);
    QTest::newRow("flag 0, side 0 smaller") << 0 << IVector3D(2, 2, 1) << IVector3D(3, 3, 1) << true << qint64(1);
    QTest::newRow("flag 0, side 0 larger") << 0 << IVector3D(3, 3, 1) << IVector3D(2, 2, 1) << false << qint64(0);
    // 4 x 1 and 2 x 2 both have 4 points. Equal sides stay as they are under either flag, even
    // when their shapes differ.
    QTest::newRow("flag 0, equal") << 0 << IVector3D(4, 1, 1) << IVector3D(2, 2, 1) << false << qint64(2);
    QTest::newRow("flag 1, equal") << 1 << IVector3D(4, 1, 1) << IVector3D(1, 4, 1) << false << qint64(2);
}

void TestKelvoSelectionCreate::acceptedSidesOrder()
{
    QFETCH(int, orderFlag);
    QFETCH(IVector3D, max0);
    QFETCH(IVector3D, max1);
    QFETCH(bool, swapped);
    QFETCH(qint64, method);

    CZone *a = NewZone();
    CZone *b = NewZone();
    Suggest(*a, max0, *b, max1, 1);

    m_simulation->AcceptSuggestedForcings({0}, orderFlag, method);

    const QList<CItem *> accepted = m_simulation->GetItemsOfKind(CKelvoItem::kForcingKind);
    QCOMPARE(accepted.size(), 1);
    const auto *forcing = dynamic_cast<const CForcing *>(accepted.first());
    QVERIFY(forcing);
    // Zone, range and face have to move together. If only some were swapped, a side would describe
    // a range on the wrong zone.
    QCOMPARE(forcing->GetZoneId(0), swapped ? b->GetItemId() : a->GetItemId());
    QCOMPARE(forcing->GetZoneIJKMax(0), swapped ? max1 : max0);
    QCOMPARE(forcing->GetZoneFace(0), swapped ? qint64(5) : qint64(4));
    // The method must read back as given, whether it is stored or, like 2, left to the default.
    QCOMPARE(forcing->GetOverlapMethod(), method);
}

// Three suggestions have positions 0 to 2. Position 1 is accepted, 3 is past the end and stops the
// command, and the valid 0 after it is no longer handled. What was accepted before the stop
// remains accepted.
void TestKelvoSelectionCreate::positionPastTheListEndsTheCommand()
{
    CZone *a = NewZone();
    CZone *b = NewZone();
    for (qint64 priority = 20; priority < 23; ++priority)
        Suggest(*a, IVector3D(2, 2, 1), *b, IVector3D(2, 2, 1), priority);

    m_simulation->AcceptSuggestedForcings({1, 3, 0}, 1, 2);

    const QList<CItem *> accepted = m_simulation->GetItemsOfKind(CKelvoItem::kForcingKind);
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(dynamic_cast<const CForcing *>(accepted.first())->GetPriority(), qint64(21));
    QCOMPARE(m_simulation->GetSuggestedForcingCount(), 2);
    QCOMPARE(m_simulation->GetSuggestedForcing(0)->GetPriority(), qint64(20));
    QCOMPARE(m_simulation->GetSuggestedForcing(1)->GetPriority(), qint64(22));
}

// ------------------------------------------------------------ cuts and extremes

void TestKelvoSelectionCreate::cutSubjects_data()
{
    QTest::addColumn<bool>("faceSelected");
    QTest::newRow("nothing selected: every body") << false;
    QTest::newRow("a face selected: the face") << true;
}

// A cut needs subjects to intersect. A selected face is used as it is; with no selection the cut
// falls back to the bodies, in the order they were made, while the zone is left out.
void TestKelvoSelectionCreate::cutSubjects()
{
    QFETCH(bool, faceSelected);
    const QVector<qint64> bodies{NewBody()->GetSelectable(kMakeViewer)->GetSelectableId(),
                                 NewBody()->GetSelectable(kMakeViewer)->GetSelectableId()};
    CZone *zone = NewZone();
    ISelectable *face = FaceOf(*zone, 0);
    Select(faceSelected ? QList<ISelectable *>{face} : QList<ISelectable *>());
    const qint64 simulationId = m_simulation->GetSimulationId();

    const qint64 id = m_simulation->AddCoordinateSurface(kMakeViewer, true);

    // The command returns the new selectable's id and not a pointer, so the result is looked up in
    // the same viewer and simulation.
    auto *cut = dynamic_cast<CCoordinateSurfaceSelectable *>(Made()->GetSelectable(kMakeViewer, simulationId, id));
    QVERIFY(cut);
    QCOMPARE(cut->GetMask(), qint64(2));
    QCOMPARE(cut->GetIntersector()->GetSubjects(),
             faceSelected ? QVector<qint64>{face->GetSelectableId()} : bodies);
    // The cut replaces the face as the selection, but the face stays its subject, since subjects
    // are held by id.
    QCOMPARE(Selected(), SelectableList{cut});
}

// A face is no subject here, unlike for a cut: an interactive call falls back to the bodies. A
// call that is not interactive gets no such fallback and makes points without subjects. A zone or
// a condition is used directly in either case.
void TestKelvoSelectionCreate::extremePointSubjects_data()
{
    QTest::addColumn<QString>("pick");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QString>("subjects");

    QTest::newRow("nothing, interactive") << QString() << true << QStringLiteral("bodies");
    QTest::newRow("a face, interactive") << QStringLiteral("face") << true << QStringLiteral("bodies");
    QTest::newRow("nothing, from a reader") << QString() << false << QStringLiteral("none");
    QTest::newRow("a zone") << QStringLiteral("zone") << true << QStringLiteral("zone");
    QTest::newRow("a condition") << QStringLiteral("condition") << false << QStringLiteral("condition");
}

void TestKelvoSelectionCreate::extremePointSubjects()
{
    QFETCH(QString, pick);
    QFETCH(bool, interactive);
    QFETCH(QString, subjects);

    // The ids are taken in creation order, because the list of subjects is compared in order.
    const QVector<qint64> bodies{NewBody()->GetSelectable(kMakeViewer)->GetSelectableId(),
                                 NewBody()->GetSelectable(kMakeViewer)->GetSelectableId()};
    CZone *zone = NewZone();
    const qint64 bcId = zone->AddBC(0, 0, true);
    ISelectable *picked = nullptr;
    if (pick == QLatin1String("face"))
        picked = FaceOf(*zone, 0);
    else if (pick == QLatin1String("zone"))
        picked = zone->GetSelectable(kMakeViewer);
    else if (pick == QLatin1String("condition"))
        picked = zone->GetBCSelectables(kMakeViewer, bcId).value(0);
    Select(picked ? QList<ISelectable *>{picked} : QList<ISelectable *>());
    // Kept for the calls that are not interactive, which must leave the user's selection as it
    // was. An interactive call selects the new points instead.
    const SelectableList before = Selected();
    const qint64 simulationId = m_simulation->GetSimulationId();

    const qint64 id = m_simulation->CreateExtremePoints(kMakeViewer, interactive);

    auto *points = dynamic_cast<CExtremePointSelectable *>(Made()->GetSelectable(kMakeViewer, simulationId, id));
    QVERIFY(points);
    QCOMPARE(points->GetMask(), qint64(8192));
    QVector<qint64> expected;
    if (subjects == QLatin1String("bodies"))
        expected = bodies;
    else if (subjects != QLatin1String("none"))
        expected = {picked->GetSelectableId()};
    QCOMPARE(points->GetSubjects(), expected);
    QCOMPARE(Selected(), interactive ? SelectableList{points} : before);
}

// ------------------------------------------------------------ zones

void TestKelvoSelectionCreate::zoneFromGridBlock()
{
    const IVector3D dims(33, 17, 9);
    const QString path = WriteBlockFile(m_dir->filePath(QStringLiteral("block.xyz")), dims);

    const qint64 id = m_simulation->AddZoneFromGrid(path, 0, dims);

    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    QVERIFY(zone);
    // The fallback -1 differs from the expected 0, so a file index that was never stored fails
    // here and is not taken for the first block.
    QCOMPARE(zone->GetInt64(QStringLiteral("Grid.FileIndex"), -1), qint64(0));
    QCOMPARE(zone->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), path);
    QCOMPARE(zone->GetDescription(), QStringLiteral("(33 x 17 x 9)"));
    QCOMPARE(zone->GetDimensions(), dims);
    IGrid *grid = CGridManager::Instance()->GetGrid(m_simulation->GetSimulationId(), id, -1, -1.0);
    QVERIFY(grid);
    // The dimensions are copied before Dispose, after which the grid must not be used. The
    // comparison waits until then because a failing QCOMPARE leaves the function at once and would
    // skip the release.
    const IVector3D gridDims = grid->GetDimensions();
    grid->Dispose();
    QCOMPARE(gridDims, dims);
}

// Creates the application object and runs the slots above. The generated moc file has to be
// included here, since the test class exists only in this source file.
QTEST_MAIN(TestKelvoSelectionCreate)
#include "tst_kelvoselectioncreate.moc"
