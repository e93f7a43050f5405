// The zone's boundary conditions and envelopes: ids, stored keys, ranges,
// copies, compositions and the reversal of index directions.

#include "kelvofixture.h"
#include "model/solverfixture.h"

#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/zone.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Passed to CShown in init as the only viewer; the tests themselves never name it.
const qint64 kConditionsViewer = 81;

// Builds the stored key of a boundary condition's field: BCKey(2, "IEnd") gives "BC.2.IEnd". The
// name goes through QLatin1String, so it has to be plain Latin-1 text.
QString BCKey(qint64 id, const char *name)
{
    return QStringLiteral("BC.%1.%2").arg(id).arg(QLatin1String(name));
}

// Whether the int64 key is stored (999999 never is a value under test).
bool IsStored(const CZone &zone, const QString &key)
{
    // GetInt64 returns the passed default when the key is absent, so 999998 coming back is read as
    // "not stored". No value under test may therefore equal 999998.
    return zone.GetInt64(key, 999998) != 999998;
}
} // namespace

// Each test starts from the fresh environment and simulation that init makes, builds its zones
// with NewZone, and then checks them twice over: through the zone's getters, which fill in
// defaults, and through the raw keys, which show whether a value was really written.
class TestZoneConditions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void idsAreNeverRenumbered();
    void subTypeOfNewBC_data();
    void subTypeOfNewBC();
    void faceAndTypeStayStored();
    void wholeFaceRangeStoresNoKeys();
    void settersIgnoreUnknownIds();
    void clampIndexRanges();
    void duplicateBC();
    void envelopes();
    void findEnvelopeByRange();
    void resetComposition();
    void gridConvert();

private:
    CZone *NewZone(const IVector3D &dims);

    std::unique_ptr<CEnvironment> m_environment;
    // Never deleted by this class: cleanup resets m_shown, which was built around it, and then
    // only clears the pointer.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestZoneConditions::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions.
    QVERIFY(LoadSolverTestSpecies());
}

void TestZoneConditions::init()
{
    // The environment has to exist before the simulation is made and shown; cleanup takes things
    // down in the reverse order.
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kConditionsViewer});
}

void TestZoneConditions::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// CreateItem yields only an id, so the item is fetched again and cast. An item that is no CZone
// gives null and gets no dimensions; the tests use the result directly and so count on a real
// zone.
CZone *TestZoneConditions::NewZone(const IVector3D &dims)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    if (zone)
        zone->SetDimensions(dims);
    return zone;
}

void TestZoneConditions::idsAreNeverRenumbered()
{
    CZone *zone = NewZone({10, 10, 10});
    QCOMPARE(zone->AddBC(0, 0, false), qint64(1));
    // Together with the one above this makes ids 1 to 5. Removing 3 and 4 leaves 1, 2, 5, so id 5
    // is found at zero-based index 2 and a removed id at -1.
    for (int n = 0; n < 4; ++n)
        zone->AddBC(0, 0, false);
    zone->RemoveBC(3);
    zone->RemoveBC(4);
    QCOMPARE(zone->GetBCIds(), (QVector<qint64>{1, 2, 5}));
    QCOMPARE(zone->FindBCIndex(5), qint64(2));
    QCOMPARE(zone->FindBCIndex(3), qint64(-1));

    // A new id is the largest one present plus one, so the gap at 3 and 4 is not filled. It is no
    // lasting counter either: once 6 is removed, the next condition is 6 again.
    QCOMPARE(zone->AddBC(1, 0, false), qint64(6));
    zone->RemoveBC(6);
    QCOMPARE(zone->AddBC(1, 0, false), qint64(6));
    QCOMPARE(zone->GetBCCount(), 4);
}

// The subtype a new condition gets depends on its type, and -1 stands for a type without subtypes.
// The face varies as well, so that the face index and type can be checked for values other than 0.
void TestZoneConditions::subTypeOfNewBC_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("face");
    QTest::addColumn<qint64>("subType");

    QTest::newRow("wall: default") << 0 << 0 << qint64(2);
    QTest::newRow("far field: first") << 1 << 3 << qint64(0);
    QTest::newRow("symmetry: none") << 2 << 0 << qint64(-1);
    QTest::newRow("emesh: first of the face's") << 6 << 4 << qint64(0);
}

void TestZoneConditions::subTypeOfNewBC()
{
    QFETCH(int, type);
    QFETCH(int, face);
    QFETCH(qint64, subType);

    CZone *zone = NewZone({10, 10, 10});
    const qint64 id = zone->AddBC(face, type, false);
    QCOMPARE(zone->GetBCSubType(id), subType);
    // For the -1 row the key must be missing altogether; a stored -1 would satisfy the getter but
    // fail here.
    QCOMPARE(IsStored(*zone, BCKey(id, "BCSubType")), subType != -1);
    QCOMPARE(zone->GetBCType(id), qint64(type));
    QCOMPARE(zone->GetBCFaceIndex(id), qint64(face));
}

// Face index and type are kept even at 0, unlike range limits, whose keys vanish when they equal
// their defaults.
void TestZoneConditions::faceAndTypeStayStored()
{
    CZone *zone = NewZone({10, 10, 10});
    const qint64 id = zone->AddBC(0, 0, false);
    QVERIFY(IsStored(*zone, BCKey(id, "FaceIndex")));
    QVERIFY(IsStored(*zone, BCKey(id, "BCType")));
    // Going away from 0 and back would expose a setter that drops the key when the value returns
    // to 0.
    zone->SetBCType(id, 3);
    zone->SetBCType(id, 0);
    zone->SetBCFaceIndex(id, 0);
    QVERIFY(IsStored(*zone, BCKey(id, "FaceIndex")));
    QVERIFY(IsStored(*zone, BCKey(id, "BCType")));
}

// A start defaults to 1 and an end to the zone's dimension in that direction; only limits that
// differ from these are stored.
void TestZoneConditions::wholeFaceRangeStoresNoKeys()
{
    CZone *zone = NewZone({30, 20, 10});
    const qint64 id = zone->AddBC(2, 0, false);
    zone->SetBCRange(id, {5, 1, 2}, {25, 1, 9});
    QCOMPARE(zone->GetBCStart(id), IVector3D(5, 1, 2));
    QCOMPARE(zone->GetBCEnd(id), IVector3D(25, 1, 9));

    // The partial range set above left keys behind, so this call has to remove them, not merely
    // skip writing. The end then reads 30, 20, 10 from the dimensions.
    zone->SetBCRange(id, {1, 1, 1}, {30, 20, 10});
    for (const char *name : {"IStart", "JStart", "KStart", "IEnd", "JEnd", "KEnd"})
        QVERIFY2(!IsStored(*zone, BCKey(id, name)), name);
    QCOMPARE(zone->GetBCEnd(id), IVector3D(30, 20, 10));

    zone->SetBCStart(id, {3, 1, 1});
    zone->SetBCEnd(id, {30, 1, 10});
    QCOMPARE(zone->GetInt64(BCKey(id, "IStart"), 0), qint64(3));
    QCOMPARE(zone->GetInt64(BCKey(id, "JEnd"), 0), qint64(1));
    QVERIFY(!IsStored(*zone, BCKey(id, "IEnd")));
}

void TestZoneConditions::settersIgnoreUnknownIds()
{
    CZone *zone = NewZone({10, 10, 10});
    zone->AddBC(0, 0, false);
    // The zone holds condition 1 and no envelope, so 7 is unknown to both kinds. Comparing the
    // saved bytes shows that no call created a stray key such as BC.7.IStart.
    const QByteArray before = zone->Save();
    zone->SetBCRange(7, {2, 2, 2}, {3, 3, 3});
    zone->SetBCStart(7, {2, 2, 2});
    zone->SetBCType(7, 4);
    zone->RemoveBC(7);
    zone->SetEnvelopeRange(7, {2, 2, 2}, {3, 3, 3});
    zone->RemoveEnvelope(7);
    QCOMPARE(zone->Save(), before);
    QCOMPARE(zone->DuplicateBC(7), qint64(-1));
    QCOMPARE(zone->DuplicateEnvelope(7), qint64(-1));
}

void TestZoneConditions::clampIndexRanges()
{
    CZone *zone = NewZone({40, 20, 10});
    const qint64 bc = zone->AddBC(2, 0, false);
    zone->SetBCRange(bc, {35, 1, 1}, {40, 1, 10});
    const qint64 envelope = zone->AddEnvelope({1, 1, 1}, {40, 15, 10}, false);

    zone->SetDimensions({30, 20, 10});
    zone->ClampIndexRanges();

    QCOMPARE(zone->GetBCStart(bc), IVector3D(30, 1, 1));
    // Clamped to the dimension, the end equals its default: no key.
    QVERIFY(!IsStored(*zone, BCKey(bc, "IEnd")));
    QVERIFY(!IsStored(*zone, BCKey(bc, "KEnd")));
    QCOMPARE(zone->GetInt64(BCKey(bc, "JEnd"), 0), qint64(1));
    QVERIFY(!IsStored(*zone, QStringLiteral("Envelope.%1.IEnd").arg(envelope)));
    QCOMPARE(zone->GetEnvelopeEnd(envelope), IVector3D(30, 15, 10));

    // A zone whose grid is not known yet keeps what was stored.
    zone->SetDimensions({0, 0, 0});
    // Clamping to a dimension of 0 would destroy the ranges, so the IStart of 30 from the first
    // clamp must survive.
    zone->ClampIndexRanges();
    QCOMPARE(zone->GetInt64(BCKey(bc, "IStart"), 0), qint64(30));
}

void TestZoneConditions::duplicateBC()
{
    CZone *zone = NewZone({10, 10, 10});
    const qint64 id = zone->AddBC(3, 1, false);
    zone->SetInt64(BCKey(id, "Priority"), 4, 0);
    zone->SetDouble(QStringLiteral("BC.%1.Parameter.Pressure").arg(id), 101325.0, 999999.0);
    zone->SetBCRange(id, {2, 10, 3}, {9, 10, 8});
    // The composition lives under BCComp, beside the BC sub-record and not inside it.
    zone->SetDouble(QStringLiteral("BCComp.%1.0.Data").arg(id), 0.5, 999999.0);

    const qint64 copy = zone->DuplicateBC(id);

    QCOMPARE(copy, id + 1);
    // Comparing the saved bytes of both sub-records covers every key at once, including Priority
    // and the parameter, which were written without a dedicated setter.
    QCOMPARE(zone->GetSubPack(QStringLiteral("BC.%1").arg(copy)).Save(),
             zone->GetSubPack(QStringLiteral("BC.%1").arg(id)).Save());
    QCOMPARE(zone->GetBCParameter(copy, QStringLiteral("Pressure")), 101325.0);
    QCOMPARE(zone->GetBCEnd(copy), IVector3D(9, 10, 8));
    // Getting the default back shows that the composition is not copied along with the condition.
    QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.0.Data").arg(copy), 999999.0), 999999.0);
}

void TestZoneConditions::envelopes()
{
    CZone *zone = NewZone({10, 10, 10});
    const qint64 whole = zone->AddEnvelope({1, 1, 1}, {10, 10, 10}, false);
    QCOMPARE(whole, qint64(1));
    // Read from the raw key, so a usage of 0 must really be stored and not just be the getter's
    // default.
    QCOMPARE(zone->GetInt64(QStringLiteral("Envelope.1.Usage"), 999998), qint64(0));
    QCOMPARE(zone->GetEnvelopeUsage(whole), qint64(0));
    zone->SetEnvelopeUsage(whole, 2);

    const qint64 part = zone->AddEnvelope({2, 3, 4}, {5, 6, 7}, false);
    QCOMPARE(zone->GetEnvelopeStart(part), IVector3D(2, 3, 4));
    QCOMPARE(zone->GetEnvelopeEnd(part), IVector3D(5, 6, 7));
    QCOMPARE(zone->IndexOfEnvelope(part), 1);

    // Ids 1 and 2 are taken, so the copy gets 3; it carries over the usage of 2 set on the
    // original.
    const qint64 copy = zone->DuplicateEnvelope(whole);
    QCOMPARE(copy, qint64(3));
    QCOMPARE(zone->GetEnvelopeUsage(copy), qint64(2));
    zone->RemoveEnvelope(copy);
    QCOMPARE(zone->GetEnvelopeCount(), 2);
    QCOMPARE(zone->IndexOfEnvelope(copy), -1);
}

// Both corners must match exactly, so an end of 5, 5, 6 finds nothing. Envelopes 2 and 3 share the
// same range, and the earlier one is returned.
void TestZoneConditions::findEnvelopeByRange()
{
    CZone *zone = NewZone({10, 10, 10});
    zone->AddEnvelope({2, 2, 2}, {5, 5, 5}, false);
    const qint64 whole = zone->AddEnvelope({1, 1, 1}, {10, 10, 10}, false);
    zone->AddEnvelope({1, 1, 1}, {10, 10, 10}, false);

    QCOMPARE(zone->FindEnvelopeByRange({1, 1, 1}, {10, 10, 10}), whole);
    QCOMPARE(zone->FindEnvelopeByRange({2, 2, 2}, {5, 5, 5}), qint64(1));
    QCOMPARE(zone->FindEnvelopeByRange({2, 2, 2}, {5, 5, 6}), qint64(-1));
}

void TestZoneConditions::resetComposition()
{
    CZone *zone = NewZone({10, 10, 10});
    const qint64 id = zone->AddBC(0, 0, false);
    const qint64 oxygen = GetZultComponents().indexOf(QStringLiteral("O2"));
    QVERIFY(oxygen >= 0);
    // Any component other than oxygen will do; index 0 or 1 is taken, whichever is free.
    const qint64 other = oxygen == 0 ? 1 : 0;
    CSolver &solver = m_simulation->GetSolver();
    // Clears the active components first, so that earlier settings do not mix with the two
    // activated here.
    solver.RemoveSubPack(QStringLiteral("Zult.Active"));
    solver.SetComponentActive(oxygen, true);
    solver.SetComponentActive(other, true);
    const QVector<qint64> active = solver.GetSubPackIds(QStringLiteral("Zult.Active"));
    QVERIFY(active.contains(oxygen) && active.contains(other));
    solver.SetDouble(QStringLiteral("Zult.ComponentFraction.%1.data").arg(other), 0.25, 999999.0);

    zone->ResetBCComposition(id);

    for (qint64 component : active) {
        QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(id).arg(component), 999999.0),
                 solver.GetComponentFraction(component));
    }
    QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(id).arg(other), 0.0), 0.25);
    // This test sets no fraction for oxygen, so the reset must also copy the value the solver
    // reports by itself, not only explicitly stored ones.
    QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(id).arg(oxygen), 0.0), 22.0);

    // An unknown id must not create a composition: BCComp still holds just the one condition.
    zone->ResetBCComposition(id + 1);
    QVERIFY(zone->GetSubPackIds(QStringLiteral("BCComp")) == QVector<qint64>{id});
}

void TestZoneConditions::gridConvert()
{
    CZone *zone = NewZone({41, 20, 10});
    const qint64 onMin = zone->AddBC(0, 0, false);
    zone->SetBCRange(onMin, {1, 3, 2}, {1, 12, 9});
    const qint64 onJ = zone->AddBC(2, 1, false);
    zone->SetBCRange(onJ, {5, 1, 1}, {41, 1, 10});
    const qint64 envelope = zone->AddEnvelope({2, 2, 2}, {10, 5, 5}, false);
    CSolver &solver = m_simulation->GetSolver();
    // AddOutput returns a position, while the keys are built from ids, hence the lookups through
    // GetOutputId and GetOutputDataId.
    const qint64 output = solver.AddOutput(true);
    const QString data = QStringLiteral("Output.%1.Data.%2")
                             .arg(solver.GetOutputId(output))
                             .arg(solver.GetOutputDataId(output, 0));
    // ScopeId ties the output entry to this zone; the entry made below differs in carrying the
    // other zone's id.
    solver.SetInt64(data + QStringLiteral(".ScopeId"), zone->GetItemId(), -1);
    solver.SetIVector3D(data + QStringLiteral(".IJKMin"), IVector3D(2, 1, 1), IVector3D(1, 1, 1));
    solver.SetIVector3D(data + QStringLiteral(".IJKMax"), IVector3D(5, 20, 10), IVector3D(1, 1, 1));
    // An entry on another zone stays as it is.
    CZone *other = NewZone({41, 20, 10});
    const QString otherData = QStringLiteral("Output.%1.Data.%2")
                                  .arg(solver.GetOutputId(output))
                                  .arg(solver.GetOutputDataId(output, solver.AddOutputData(output)));
    solver.SetInt64(otherData + QStringLiteral(".ScopeId"), other->GetItemId(), -1);
    solver.SetIVector3D(otherData + QStringLiteral(".IJKMin"), IVector3D(2, 1, 1), IVector3D(1, 1, 1));

    zone->SetGridConvert(IVector3D(1, 0, 0), false);
    zone->ApplyGridConvert();

    QCOMPARE(zone->GetBCFaceIndex(onMin), qint64(1));
    // The face range stays where it was in J and K.
    QCOMPARE(zone->GetBCStart(onMin), IVector3D(1, 3, 2));
    QCOMPARE(zone->GetBCEnd(onMin), IVector3D(1, 12, 9));
    QCOMPARE(zone->GetBCFaceIndex(onJ), qint64(2));
    QCOMPARE(zone->GetBCStart(onJ), IVector3D(1, 1, 1));
    // The old range 5 to 41 becomes 42 - 41 = 1 to 42 - 5 = 37. The face index stays 2, since J is
    // not reversed.
    QCOMPARE(zone->GetBCEnd(onJ), IVector3D(37, 1, 10));
    QCOMPARE(zone->GetEnvelopeStart(envelope), IVector3D(32, 2, 2));
    QCOMPARE(zone->GetEnvelopeEnd(envelope), IVector3D(40, 5, 5));
    QCOMPARE(solver.GetIVector3D(data + QStringLiteral(".IJKMin"), IVector3D()), IVector3D(37, 1, 1));
    QCOMPARE(solver.GetIVector3D(data + QStringLiteral(".IJKMax"), IVector3D()), IVector3D(40, 20, 10));
    QCOMPARE(solver.GetIVector3D(otherData + QStringLiteral(".IJKMin"), IVector3D()), IVector3D(2, 1, 1));
}

QTEST_MAIN(TestZoneConditions)
#include "tst_zoneconditions.moc"
