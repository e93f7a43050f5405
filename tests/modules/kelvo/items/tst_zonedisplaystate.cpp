// How a zone looks in a view, kept as bytes and JSON: the byte layout, the
// surfaces following a block that changed size, conditions and envelopes
// that came or went since the save, and cut or corrupt states.

#include "../kelvofixture.h"
#include "../model/solverfixture.h"

#include "drawables/surfacedrawable.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "selectables/faceselectable.h"
#include "selectables/surfaceselectable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

const qint64 kZoneLookViewer = 91;

// Keeps the order in which the host lists the selectables; the tests index into the result by that
// order. With Kind set to ISelectable the cast filters nothing out but null.
template <typename Kind>
QList<Kind *> SubSelectables(const CZone &zone, qint64 mask)
{
    QList<Kind *> found;
    for (ISelectable *s :
         DocumentHost::Get()->GetSelectablesOfSubItem(kZoneLookViewer, zone.GetSimulationId(), zone.GetItemId(), mask)) {
        if (auto *typed = dynamic_cast<Kind *>(s))
            found.append(typed);
    }
    return found;
}

QList<CSurfaceSelectable *> IndexSurfaces(const CZone &zone)
{
    QList<CSurfaceSelectable *> found;
    for (CSurfaceSelectable *s : SubSelectables<CSurfaceSelectable>(zone, CZone::kSurfaceType)) {
        // Compared for equality, so a surface selectable that answers the query but carries a
        // different mask is left out.
        if (s->GetMask() == CZone::kSurfaceType)
            found.append(s);
    }
    return found;
}

// Makes an index surface by hand. The constant index is the component of the position along the
// direction: direction 2 with position (1, 1, 3) gives 3.
CSurfaceSelectable *AddSurface(const CZone &zone, int direction, const IVector3D &position, const IVector3D &lowest,
                               const IVector3D &highest)
{
    auto *s = new CSurfaceSelectable(CZone::kSurfaceType, zone.GetSimulationId(), kZoneLookViewer, zone.GetItemId(),
                                     direction, IndexComponent(position, direction), lowest, highest, true);
    // The constructor got one component of the position; this sets all three, which the saved
    // state holds as a triple.
    s->SetPositions(position);
    // Hangs the surface under the zone's own selectable, the same parent surfaceCounts expects of
    // surfaces a load has made.
    if (ISelectable *main = zone.GetSelectable(kZoneLookViewer))
        main->AddChild(s, false);
    return s;
}

// Ids tell whether a selectable is still the same object, where equal looks would not.
template <typename Kind>
QVector<qint64> IdsOf(const QList<Kind *> &selectables)
{
    QVector<qint64> ids;
    for (const Kind *s : selectables)
        ids.append(s->GetSelectableId());
    return ids;
}

// The zone's look and the ids of every sub-selectable: what a refused load
// must leave as it was.
QByteArray Snapshot(const CZone &zone)
{
    QByteArray bytes = zone.SaveDisplayState(kZoneLookViewer);
    // Append continues after the bytes of the look instead of writing over them.
    QDataStream out(&bytes, QIODevice::Append);
    // The ids catch a load that deletes a selectable and makes a look-alike, which the saved bytes
    // alone could miss.
    for (qint64 mask : {CZone::kFaceType, CZone::kBCType, CZone::kEnvelopeType, CZone::kSurfaceType})
        out << IdsOf(SubSelectables<ISelectable>(zone, mask));
    return bytes;
}

// Lets one test body serve both forms: the form not chosen is ignored, and the result is whether
// the load was accepted.
bool LoadLook(CZone &zone, bool json, const QByteArray &bytes, const QJsonObject &object)
{
    return json ? zone.FromJson(object, kZoneLookViewer, 1.0) : zone.LoadDisplayState(bytes, kZoneLookViewer, 1.0);
}

void ZoneDisplayStateFlushDeletes()
{
    // deleteLater posts a DeferredDelete event, and no event loop runs between the steps of a
    // test. Without this call, selectables already given up would still exist when the lists are
    // read again. The null receiver means all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Passed through the data table as int, which spares the enum a meta-type declaration.
enum ZoneLookFault_e
{
    Face7,
    Direction3,
    DirectionMinus1,
    HugeCount,
    HugeSurfaceCount
};
} // namespace

class TestZoneDisplayState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goldenBytes();
    void looksComeBack_data();
    void looksComeBack();
    void surfacesFollowTheBlockSize_data();
    void surfacesFollowTheBlockSize();
    void conditionsAddedOrRemovedSinceTheSave_data();
    void conditionsAddedOrRemovedSinceTheSave();
    void surfaceCounts_data();
    void surfaceCounts();
    void jsonKeysRoundTrip();
    void refusedStatesChangeNothing_data();
    void refusedStatesChangeNothing();
    void everyCutOfTheBytesIsRefused();
    void shortIndexTriplesStayInsideTheBlock();
    void noViewer();

private:
    // Returns null when the item could not be made or is not a zone, so callers check it before
    // use.
    CZone *NewZone(const IVector3D &dims);

    std::unique_ptr<CEnvironment> m_environment;
    // Not deleted here: it is passed on to CShown in init and set to null in cleanup.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestZoneDisplayState::initTestCase()
{
    // Loaded once for the whole run. A failure in initTestCase makes QtTest skip the test
    // functions, so none of them runs without the species.
    QVERIFY(LoadSolverTestSpecies());
}

void TestZoneDisplayState::init()
{
    // Made anew for each data row, the environment first.
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kZoneLookViewer});
}

void TestZoneDisplayState::cleanup()
{
    // Released before the environment, the reverse of init.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

CZone *TestZoneDisplayState::NewZone(const IVector3D &dims)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    if (zone) {
        // The size is set first so that the selectables are made for a block that already has it.
        zone->SetDimensions(dims);
        zone->CreateSelectables(kZoneLookViewer);
    }
    return zone;
}

void TestZoneDisplayState::goldenBytes()
{
    CZone *zone = NewZone({10, 8, 6});
    QVERIFY(zone);
    const qint64 bcA = zone->AddBC(0, 0, true);
    const qint64 bcB = zone->AddBC(5, 0, true);
    const qint64 envelope = zone->AddEnvelope({2, 2, 2}, {5, 5, 5}, true);
    // The two surfaces differ in direction, position and range, so that fields swapped or written
    // in the wrong order change the bytes.
    AddSurface(*zone, 0, {4, 1, 1}, {1, 1, 1}, {10, 8, 6});
    AddSurface(*zone, 2, {1, 1, 3}, {2, 3, 3}, {9, 7, 3});

    const QList<CFaceSelectable *> faces = SubSelectables<CFaceSelectable>(*zone, CZone::kFaceType);
    const QList<CKelvoBCSelectable *> bcs = SubSelectables<CKelvoBCSelectable>(*zone, CZone::kBCType);
    const QList<CKelvoEnvelopeSelectable *> envelopes =
        SubSelectables<CKelvoEnvelopeSelectable>(*zone, CZone::kEnvelopeType);
    const QList<CSurfaceSelectable *> surfaces = IndexSurfaces(*zone);
    // The counts are checked before the lists are indexed below; at() on a missing entry would end
    // the run.
    QCOMPARE(faces.size(), 6);
    QCOMPARE(bcs.size(), 2);
    QCOMPARE(envelopes.size(), 1);
    QCOMPARE(surfaces.size(), 2);

    QByteArray golden;
    QDataStream out(&golden, QIODevice::WriteOnly);
    // The layout starts with the block's size, then come four groups, each led by its count as a
    // qint64: faces, conditions, envelopes and surfaces.
    out << qint64(10) << qint64(8) << qint64(6);
    out << qint64(6);
    // An entry is its number followed by its look. The look is a QByteArray, which QDataStream
    // writes with its length in front, so entries of differing size can be read back.
    for (const CFaceSelectable *face : faces)
        out << face->GetFaceNumber() << face->SaveState();
    // Conditions are written by id and in the order they were added, bcA before bcB.
    out << qint64(2) << bcA << bcs.at(0)->SaveState() << bcB << bcs.at(1)->SaveState();
    out << qint64(1) << envelope << envelopes.at(0)->SaveState();
    out << qint64(2);
    // Ten integers before the look: direction 0, position (4, 1, 1), lowest (1, 1, 1), highest
    // (10, 8, 6).
    out << qint64(0) << qint64(4) << qint64(1) << qint64(1) << qint64(1) << qint64(1) << qint64(1) << qint64(10)
        << qint64(8) << qint64(6) << surfaces.at(0)->SaveState();
    // Direction 2, position (1, 1, 3), lowest (2, 3, 3), highest (9, 7, 3).
    out << qint64(2) << qint64(1) << qint64(1) << qint64(3) << qint64(2) << qint64(3) << qint64(3) << qint64(9)
        << qint64(7) << qint64(3) << surfaces.at(1)->SaveState();

    QCOMPARE(zone->SaveDisplayState(kZoneLookViewer), golden);
    // Loading the state just saved must be accepted and must lead to the same bytes when saved
    // again.
    QVERIFY(zone->LoadDisplayState(golden, kZoneLookViewer, 1.0));
    QCOMPARE(zone->SaveDisplayState(kZoneLookViewer), golden);
    // Faces are listed 0 to 5, as made.
    QVector<qint64> numbers;
    for (const CFaceSelectable *face : faces)
        numbers.append(face->GetFaceNumber());
    QCOMPARE(numbers, (QVector<qint64>{0, 1, 2, 3, 4, 5}));
}

void TestZoneDisplayState::looksComeBack_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("bytes") << false;
    QTest::newRow("json") << true;
}

// Each group's look is restored on the selectable it was saved from.
void TestZoneDisplayState::looksComeBack()
{
    QFETCH(bool, json);
    CZone *zone = NewZone({6, 6, 6});
    QVERIFY(zone);
    zone->AddBC(1, 0, true);
    zone->AddEnvelope({1, 1, 1}, {3, 3, 3}, true);
    AddSurface(*zone, 1, {1, 4, 1}, {1, 1, 1}, {6, 6, 6});
    // Face 3 and not the first, so that a look restored by mere luck on the first entry would
    // show.
    CFaceSelectable *face = SubSelectables<CFaceSelectable>(*zone, CZone::kFaceType).at(3);
    CKelvoBCSelectable *bc = SubSelectables<CKelvoBCSelectable>(*zone, CZone::kBCType).first();
    CKelvoEnvelopeSelectable *envelope =
        SubSelectables<CKelvoEnvelopeSelectable>(*zone, CZone::kEnvelopeType).first();
    CSurfaceSelectable *surface = IndexSurfaces(*zone).first();
    const QList<CSelectable *> looks{face, bc, envelope, surface};
    // Hidden while saving and shown again before the load, so only a load that really applies the
    // state can hide them.
    for (CSelectable *s : looks)
        s->SetVisible(false, false);
    const QByteArray bytes = zone->SaveDisplayState(kZoneLookViewer);
    const QJsonObject object = zone->ToJson(kZoneLookViewer);
    for (CSelectable *s : looks)
        s->SetVisible(true, false);

    QVERIFY(LoadLook(*zone, json, bytes, object));
    for (const CSelectable *s : looks)
        QVERIFY(!s->IsVisible(false));
    // Face 2 was visible when saved; hiding face 3 must not spread to its neighbour.
    QVERIFY(SubSelectables<CFaceSelectable>(*zone, CZone::kFaceType).at(2)->IsVisible(false));
}

void TestZoneDisplayState::surfacesFollowTheBlockSize_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<qint64>("savedK");
    QTest::addColumn<qint64>("loadedK");
    for (bool json : {false, true}) {
        const char *form = json ? "json" : "bytes";
        // The block is saved with 9 nodes along k and loaded with 12. An index on the last node
        // follows the last node; one inside the block keeps its number.
        QTest::addRow("%s: last index 9 moves to 12", form) << json << false << qint64(9) << qint64(12);
        QTest::addRow("%s: index 5 stays", form) << json << false << qint64(5) << qint64(5);
        QTest::addRow("%s: made anew on the last index", form) << json << true << qint64(9) << qint64(12);
    }
}

void TestZoneDisplayState::surfacesFollowTheBlockSize()
{
    QFETCH(bool, json);
    QFETCH(bool, fresh);
    QFETCH(qint64, savedK);
    QFETCH(qint64, loadedK);
    // The size when saving. It is stored with the look, since without it a load could not tell
    // that index 9 was the last one.
    const IVector3D saved(33, 17, 9);
    CZone *zone = NewZone(saved);
    QVERIFY(zone);
    AddSurface(*zone, 2, {1, 1, savedK}, {1, 1, savedK}, {33, 17, savedK});
    const QByteArray bytes = zone->SaveDisplayState(kZoneLookViewer);
    const QJsonObject object = zone->ToJson(kZoneLookViewer);
    QCOMPARE(object.value(QStringLiteral("dimensions")).toArray(), QJsonArray({33, 17, 9}));
    // Without a surface to reuse, the load has to make one, and the same mapping of indices must
    // hold for it.
    if (fresh) {
        DocumentHost::Get()->DeleteSelectable(IndexSurfaces(*zone).first(), true);
        ZoneDisplayStateFlushDeletes();
    }

    // i grows from 33 to 41 and k from 9 to 12, while j stays at 17.
    zone->SetDimensions({41, 17, 12});
    QVERIFY(LoadLook(*zone, json, bytes, object));
    const QList<CSurfaceSelectable *> surfaces = IndexSurfaces(*zone);
    QCOMPARE(surfaces.size(), 1);
    QCOMPARE(surfaces.first()->GetDirection(), 2);
    QCOMPARE(surfaces.first()->GetPosition(2), loadedK);
    // The lowest i and j are 1 and stay there; k lies on the surface and moves along with it.
    QCOMPARE(surfaces.first()->GetRangeStart(), IVector3D(1, 1, loadedK));
    // The highest i was the last node, 33, and so becomes 41. In the row with index 5, k stays 5
    // while i still follows.
    QCOMPARE(surfaces.first()->GetRangeEnd(), IVector3D(41, 17, loadedK));
}

void TestZoneDisplayState::conditionsAddedOrRemovedSinceTheSave_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("bytes") << false;
    QTest::newRow("json") << true;
}

void TestZoneDisplayState::conditionsAddedOrRemovedSinceTheSave()
{
    QFETCH(bool, json);
    CZone *zone = NewZone({8, 8, 8});
    QVERIFY(zone);
    // New ids follow the last: the removed ones come first so that no new
    // condition takes a saved id.
    const qint64 removed = zone->AddBC(2, 0, true);
    const qint64 kept = zone->AddBC(0, 0, true);
    const qint64 removedEnvelope = zone->AddEnvelope({2, 2, 2}, {4, 4, 4}, true);
    const qint64 keptEnvelope = zone->AddEnvelope({1, 1, 1}, {4, 4, 4}, true);
    // Hidden before the save and not shown again, so that the final check also covers the look of
    // the condition that stayed.
    zone->GetBCSelectables(kZoneLookViewer, kept).first()->SetVisible(false, false);
    const QByteArray bytes = zone->SaveDisplayState(kZoneLookViewer);
    const QJsonObject object = zone->ToJson(kZoneLookViewer);

    zone->RemoveBC(removed);
    zone->RemoveEnvelope(removedEnvelope);
    const qint64 added = zone->AddBC(4, 0, true);
    const qint64 addedEnvelope = zone->AddEnvelope({3, 3, 3}, {8, 8, 8}, true);
    // Gives the added condition and envelope their selectables in this view, which the load is
    // then expected to take away.
    zone->CreateSelectables(kZoneLookViewer);
    ZoneDisplayStateFlushDeletes();
    // Shows that the added condition does have a selectable now; otherwise its absence after the
    // load would prove nothing.
    QCOMPARE(zone->GetBCSelectables(kZoneLookViewer, added).size(), 1);

    QVERIFY(LoadLook(*zone, json, bytes, object));
    ZoneDisplayStateFlushDeletes();
    const QList<CKelvoBCSelectable *> bcs = SubSelectables<CKelvoBCSelectable>(*zone, CZone::kBCType);
    // The state holds removed and kept, the zone has kept and added: what is left is what both
    // have. The entry of the removed condition is skipped and does not make the load fail.
    QCOMPARE(bcs.size(), 1);
    QCOMPARE(bcs.first()->GetBCId(), kept);
    QVERIFY(!bcs.first()->IsVisible(false));
    const QList<CKelvoEnvelopeSelectable *> envelopes =
        SubSelectables<CKelvoEnvelopeSelectable>(*zone, CZone::kEnvelopeType);
    QCOMPARE(envelopes.size(), 1);
    QCOMPARE(envelopes.first()->GetEnvelopeId(), keptEnvelope);
    QVERIFY(zone->GetEnvelopeSelectables(kZoneLookViewer, addedEnvelope).isEmpty());
    // The condition itself stays; only its selectable in this view goes.
    QVERIFY(zone->GetBCIds().contains(added));
}

void TestZoneDisplayState::surfaceCounts_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("present");
    for (bool json : {false, true}) {
        const char *form = json ? "json" : "bytes";
        // The first number is how many surfaces the state holds, the second how many the view has
        // when it is loaded.
        QTest::addRow("%s: three over one make two", form) << json << 3 << 1;
        QTest::addRow("%s: one over three delete two", form) << json << 1 << 3;
        QTest::addRow("%s: none delete all", form) << json << 0 << 2;
    }
}

void TestZoneDisplayState::surfaceCounts()
{
    QFETCH(bool, json);
    QFETCH(int, saved);
    QFETCH(int, present);
    const IVector3D dims(8, 8, 8);
    CZone *zone = NewZone(dims);
    QVERIFY(zone);
    // Saved surfaces lie along direction 0 at i = 2, 3, 4, a different index for each so that
    // their order can be checked.
    for (int n = 0; n < saved; ++n)
        AddSurface(*zone, 0, {n + 2, 1, 1}, {1, 1, 1}, dims);
    const QByteArray bytes = zone->SaveDisplayState(kZoneLookViewer);
    const QJsonObject object = zone->ToJson(kZoneLookViewer);
    // Clears the view after saving, so that the number present at load time is set by the loop
    // below alone.
    for (CSurfaceSelectable *s : IndexSurfaces(*zone))
        DocumentHost::Get()->DeleteSelectable(s, true);
    ZoneDisplayStateFlushDeletes();
    // These lie along direction 1 at j = 7, 6, so a reused surface has to take over direction and
    // position from the state.
    for (int n = 0; n < present; ++n)
        AddSurface(*zone, 1, {1, 7 - n, 1}, {1, 1, 1}, dims);
    const QVector<qint64> before = IdsOf(IndexSurfaces(*zone));

    QVERIFY(LoadLook(*zone, json, bytes, object));
    ZoneDisplayStateFlushDeletes();
    const QList<CSurfaceSelectable *> after = IndexSurfaces(*zone);
    QCOMPARE(after.size(), saved);
    for (int n = 0; n < saved; ++n) {
        QCOMPARE(after.at(n)->GetDirection(), 0);
        QCOMPARE(after.at(n)->GetPosition(0), qint64(n + 2));
        // Surfaces already present are reused in order and keep their ids. With three over one,
        // index 0 keeps its id and 1 and 2 are new; with one over three, the first stays and two
        // go.
        if (n < present)
            QCOMPARE(after.at(n)->GetSelectableId(), before.at(n));
        // Made ones hang under the zone like the faces.
        QCOMPARE(after.at(n)->GetParent(), zone->GetSelectable(kZoneLookViewer));
    }
}

void TestZoneDisplayState::jsonKeysRoundTrip()
{
    CZone *zone = NewZone({5, 6, 7});
    QVERIFY(zone);
    const qint64 bc = zone->AddBC(3, 0, true);
    const qint64 envelope = zone->AddEnvelope({1, 2, 3}, {4, 5, 6}, true);
    AddSurface(*zone, 1, {1, 2, 1}, {2, 2, 3}, {4, 2, 7});
    const QJsonObject object = zone->ToJson(kZoneLookViewer);
    // QJsonObject returns its keys sorted, so the expected list is in alphabetical order, not in
    // the order of writing.
    QCOMPARE(object.keys(), (QStringList{"bcs", "dimensions", "envelopes", "faces", "surfaces"}));
    QCOMPARE(object.value("dimensions").toArray(), QJsonArray({5, 6, 7}));
    const QJsonArray faces = object.value("faces").toArray();
    QCOMPARE(faces.size(), 6);
    QCOMPARE(faces.at(5).toObject().value("face").toDouble(), 5.0);
    QVERIFY(faces.at(5).toObject().value("drawables").isArray());
    // Conditions and envelopes are stored under their ids, not under their place in the list; JSON
    // numbers are doubles, hence the casts.
    QCOMPARE(object.value("bcs").toArray().at(0).toObject().value("bcIndex").toDouble(), double(bc));
    QCOMPARE(object.value("envelopes").toArray().at(0).toObject().value("envelopeIndex").toDouble(), double(envelope));
    const QJsonObject surface = object.value("surfaces").toArray().at(0).toObject();
    // Direction 1 with all three components of the position, as in the byte form, though only j =
    // 2 is the constant one.
    QCOMPARE(surface.value("constantDirection").toDouble(), 1.0);
    QCOMPARE(surface.value("constantValue").toArray(), QJsonArray({1, 2, 1}));
    QCOMPARE(surface.value("ijkMin").toArray(), QJsonArray({2, 2, 3}));
    QCOMPARE(surface.value("ijkMax").toArray(), QJsonArray({4, 2, 7}));

    QVERIFY(zone->FromJson(object, kZoneLookViewer, 1.0));
    // Loading the zone's own JSON must not alter anything that JSON holds.
    QCOMPARE(zone->ToJson(kZoneLookViewer), object);
}

void TestZoneDisplayState::refusedStatesChangeNothing_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("fault");
    QTest::newRow("bytes: face 7") << false << int(Face7);
    QTest::newRow("json: face 7") << true << int(Face7);
    QTest::newRow("bytes: direction 3") << false << int(Direction3);
    QTest::newRow("json: direction 3") << true << int(Direction3);
    // Direction -1 is tried as JSON only. The count faults exist for bytes only, as a JSON array
    // carries its own size.
    QTest::newRow("json: direction -1") << true << int(DirectionMinus1);
    QTest::newRow("bytes: a face count beyond the bytes") << false << int(HugeCount);
    QTest::newRow("bytes: a surface count beyond the bytes") << false << int(HugeSurfaceCount);
}

void TestZoneDisplayState::refusedStatesChangeNothing()
{
    QFETCH(bool, json);
    QFETCH(int, fault);
    const IVector3D dims(8, 8, 8);
    CZone *zone = NewZone(dims);
    QVERIFY(zone);
    zone->AddBC(0, 0, true);
    AddSurface(*zone, 0, {3, 1, 1}, {1, 1, 1}, dims);
    AddSurface(*zone, 0, {4, 1, 1}, {1, 1, 1}, dims);
    // What a good load would change: the BC's and a face's looks.
    SubSelectables<CKelvoBCSelectable>(*zone, CZone::kBCType).first()->SetVisible(false, false);
    // Taken while the face is visible, so that the hand-made bytes below would show it again if
    // they were applied.
    const QByteArray faceState = SubSelectables<CFaceSelectable>(*zone, CZone::kFaceType).first()->SaveState();
    const QByteArray surfaceState = IndexSurfaces(*zone).first()->SaveState();
    // Holds the condition hidden and the face visible. The next lines turn both round, so that a
    // load that applies even a part before refusing changes the snapshot.
    QJsonObject object = zone->ToJson(kZoneLookViewer);
    SubSelectables<CKelvoBCSelectable>(*zone, CZone::kBCType).first()->SetVisible(true, false);
    SubSelectables<CFaceSelectable>(*zone, CZone::kFaceType).first()->SetVisible(false, false);
    const QByteArray before = Snapshot(*zone);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The true size of the block, so the size gives no reason to refuse the state.
    out << qint64(8) << qint64(8) << qint64(8);
    switch (fault) {
    case Face7: {
        QJsonArray faces = object.value(QStringLiteral("faces")).toArray();
        // The bad entry is the second one. A loader that applies entries while reading would
        // already have changed face 0 when it meets face 7.
        QJsonObject face = faces.at(1).toObject();
        face.insert(QStringLiteral("face"), 7);
        faces.replace(1, face);
        object.insert(QStringLiteral("faces"), faces);
        // Two faces, 0 and 7, then empty groups of conditions, envelopes and surfaces: well formed
        // except for the face number.
        out << qint64(2) << qint64(0) << faceState << qint64(7) << faceState << qint64(0) << qint64(0) << qint64(0);
        break;
    }
    case Direction3:
    case DirectionMinus1: {
        const qint64 direction = fault == Direction3 ? 3 : -1;
        QJsonArray surfaces = object.value(QStringLiteral("surfaces")).toArray();
        QJsonObject surface = surfaces.at(1).toObject();
        surface.insert(QStringLiteral("constantDirection"), double(direction));
        surfaces.replace(1, surface);
        object.insert(QStringLiteral("surfaces"), surfaces);
        // One good face, no condition, no envelope and two surfaces, of which the second has the
        // bad direction.
        out << qint64(1) << qint64(0) << faceState << qint64(0) << qint64(0) << qint64(2);
        // After the direction come position (2, 1, 1), lowest (1, 1, 1) and highest (8, 8, 8). The
        // first surface is valid and would move from i = 3 to i = 2 if it were applied.
        for (qint64 d : {qint64(0), direction})
            out << d << qint64(2) << qint64(1) << qint64(1) << qint64(1) << qint64(1) << qint64(1) << qint64(8)
                << qint64(8) << qint64(8) << surfaceState;
        break;
    }
    case HugeCount:
        // 2^60 faces with no bytes to follow: the count has to be refused before memory is set
        // aside or a loop is run for it.
        out << (qint64(1) << 60);
        break;
    default:
        // HugeSurfaceCount: the groups before it are valid, so the fault shows up only in the last
        // one, with 2^40 surfaces announced.
        out << qint64(1) << qint64(0) << faceState << qint64(0) << qint64(0) << (qint64(1) << 40);
        break;
    }
    QVERIFY(!LoadLook(*zone, json, bytes, object));
    // A deletion the load had merely posted would otherwise take effect after the snapshot and go
    // unnoticed.
    ZoneDisplayStateFlushDeletes();
    QCOMPARE(Snapshot(*zone), before);
}

void TestZoneDisplayState::everyCutOfTheBytesIsRefused()
{
    const IVector3D dims(6, 6, 6);
    CZone *zone = NewZone(dims);
    QVERIFY(zone);
    zone->AddBC(0, 0, true);
    zone->AddEnvelope({1, 1, 1}, {3, 3, 3}, true);
    AddSurface(*zone, 2, {1, 1, 6}, {1, 1, 6}, {6, 6, 6});
    const QByteArray bytes = zone->SaveDisplayState(kZoneLookViewer);
    // A whole state that would delete the surface if it were applied.
    const qint64 extra = AddSurface(*zone, 0, {2, 1, 1}, {1, 1, 1}, dims)->GetSelectableId();
    const QByteArray before = Snapshot(*zone);
    // Runs over each proper prefix, from no bytes at all to all but the last one.
    for (int length = 0; length < bytes.size(); ++length) {
        QVERIFY2(!zone->LoadDisplayState(bytes.left(length), kZoneLookViewer, 1.0), qPrintable(QString::number(length)));
        ZoneDisplayStateFlushDeletes();
        // Compared after each length, so a failure names the cut that caused it and changes cannot
        // add up or cancel out.
        QCOMPARE(Snapshot(*zone), before);
    }
    // The uncut bytes are accepted, so the refusals above come from the missing end and not from
    // the content.
    QVERIFY(zone->LoadDisplayState(bytes, kZoneLookViewer, 1.0));
    ZoneDisplayStateFlushDeletes();
    // One surface was saved and two are present: the first is reused and the extra one is deleted.
    QCOMPARE(IndexSurfaces(*zone).size(), 1);
    QVERIFY(!IdsOf(IndexSurfaces(*zone)).contains(extra));
}

// A triple of fewer than three numbers reads (0, 0, 0): held at the first
// node instead of before it.
void TestZoneDisplayState::shortIndexTriplesStayInsideTheBlock()
{
    CZone *zone = NewZone({8, 8, 8});
    QVERIFY(zone);
    AddSurface(*zone, 0, {4, 1, 1}, {4, 2, 2}, {4, 8, 8});
    QJsonObject object = zone->ToJson(kZoneLookViewer);
    QJsonObject surface = object.value("surfaces").toArray().at(0).toObject();
    // One number only: the 3 is not kept as i, the whole triple reads as (0, 0, 0) and is then
    // raised to (1, 1, 1).
    surface.insert("constantValue", QJsonArray({3}));
    surface.insert("ijkMin", QJsonArray());
    object.insert("surfaces", QJsonArray({surface}));
    QVERIFY(zone->FromJson(object, kZoneLookViewer, 1.0));
    const QList<CSurfaceSelectable *> surfaces = IndexSurfaces(*zone);
    QCOMPARE(surfaces.size(), 1);
    QCOMPARE(surfaces.first()->GetPositions(), IVector3D(1, 1, 1));
    QCOMPARE(surfaces.first()->GetRangeStart(), IVector3D(1, 1, 1));
    // The highest triple was left complete and comes back as saved, so each triple is judged by
    // itself.
    QCOMPARE(surfaces.first()->GetRangeEnd(), IVector3D(4, 8, 8));
}

void TestZoneDisplayState::noViewer()
{
    CZone *zone = NewZone({4, 4, 4});
    QVERIFY(zone);
    // Viewer -1 stands for no view: saving gives an empty result in both forms.
    QVERIFY(zone->SaveDisplayState(-1).isEmpty());
    QVERIFY(zone->ToJson(-1).isEmpty());
    const QByteArray before = Snapshot(*zone);
    // The state itself is good, saved from the real view, so the refusal is due to the viewer
    // alone.
    QVERIFY(!zone->LoadDisplayState(zone->SaveDisplayState(kZoneLookViewer), -1, 1.0));
    QVERIFY(!zone->FromJson(zone->ToJson(kZoneLookViewer), -1, 1.0));
    QCOMPARE(Snapshot(*zone), before);
}

// Supplies main for this test program. The class with Q_OBJECT lives in a .cpp, so moc's output
// has to be included after it for its meta-object to be built.
QTEST_MAIN(TestZoneDisplayState)
#include "tst_zonedisplaystate.moc"
