// The zone's boundary conditions and envelopes: ids, stored keys, ranges,
// copies, compositions, the reversal of index directions and the
// selectables that show them in the views.

#include "../kelvofixture.h"
#include "../model/solverfixture.h"

#include "drawables/surfacedrawable.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"

#include <QtTest>

#include <algorithm>

namespace
{
using namespace KelvoFixture;

// The viewer that init shows the simulation in. The second one below is added and removed by
// selectablesPerViewer alone.
const qint64 kConditionsViewer = 81;
const qint64 kSecondConditionsViewer = 82;

// Builds the path of one stored value of a condition: BCKey(2, "IEnd") gives "BC.2.IEnd". The
// tests use it to look at the stored keys themselves, past the getters that fill in defaults.
QString BCKey(qint64 id, const char *name)
{
    return QStringLiteral("BC.%1.%2").arg(id).arg(QLatin1String(name));
}

// Whether the int64 key is stored (999999 never is a value under test).
bool IsStored(const CZone &zone, const QString &key)
{
    // A missing key gives back the default passed in, so reading 999998 means that nothing is
    // stored. A key that really held 999998 would count as absent.
    return zone.GetInt64(key, 999998) != 999998;
}
} // namespace

// QTest runs initTestCase once and then init and cleanup around each test function and each of its
// data rows, so tests share no zones and ids start at 1 again in each. Most checks come in two
// kinds: what the getters return, and which keys or selectables exist behind them.
class TestZoneConditions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void idsAreNeverRenumbered();
    void newIdsAreNeverReused_data();
    void newIdsAreNeverReused();
    void removedBCTakesItsComposition();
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
    void selectablesPerViewer();
    void selectablesFollowTheSetters();
    void rangeMovedPastTheOldEnd();
    void staleSelectablesAreDeleted();

private:
    // Null when the created item is not a CZone; the tests use the result unchecked.
    CZone *NewZone(const IVector3D &dims);

    std::unique_ptr<CEnvironment> m_environment;
    // Not owned here: it is handed to m_shown in init, and cleanup only forgets the pointer.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

namespace
{
// Every condition or envelope selectable of the zone in a viewer, as
// (id, parent is the zone's selectable).
template <typename Selectable>
QList<QPair<qint64, bool>> ConditionSelectablesIn(const CZone &zone, qint64 viewer, qint64 type)
{
    // Selectable and type have to name the same kind, since the id is read through a class picked
    // by type alone; the two wrappers below keep the pair together. An id with two selectables
    // appears twice in the result, which is how the callers notice duplicates.
    QList<QPair<qint64, bool>> found;
    for (ISelectable *s :
         DocumentHost::Get()->GetSelectablesOfSubItem(viewer, zone.GetSimulationId(), zone.GetItemId(), type)) {
        const auto *own = dynamic_cast<Selectable *>(s);
        if (!own)
            continue;
        const qint64 id = type == CZone::kBCType ? dynamic_cast<const CKelvoBCSelectable *>(s)->GetBCId()
                                                 : dynamic_cast<const CKelvoEnvelopeSelectable *>(s)->GetEnvelopeId();
        found.append({id, s->GetParent() == zone.GetSelectable(viewer)});
    }
    // Sorted by id, so that the expected lists do not depend on the order in which the document
    // host returns its selectables.
    std::sort(found.begin(), found.end());
    return found;
}

QList<QPair<qint64, bool>> BCSelectablesIn(const CZone &zone, qint64 viewer)
{
    return ConditionSelectablesIn<CKelvoBCSelectable>(zone, viewer, CZone::kBCType);
}

QList<QPair<qint64, bool>> EnvelopeSelectablesIn(const CZone &zone, qint64 viewer)
{
    return ConditionSelectablesIn<CKelvoEnvelopeSelectable>(zone, viewer, CZone::kEnvelopeType);
}

using ConditionList = QList<QPair<qint64, bool>>;
} // namespace

void TestZoneConditions::initTestCase()
{
    // A failure here makes QTest skip all the tests of the class.
    QVERIFY(LoadSolverTestSpecies());
}

void TestZoneConditions::init()
{
    // The environment has to exist before the simulation and the viewer are made, and cleanup
    // takes them down the other way round.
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

CZone *TestZoneConditions::NewZone(const IVector3D &dims)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    // The dimensions serve as the default end of the index ranges, so the tests on stored range
    // keys depend on them being set before a condition is added.
    if (zone)
        zone->SetDimensions(dims);
    return zone;
}

// An id is a lasting name while an index is a position. With 1 to 5 made and 3 and 4 removed, id 5
// sits at index 2. The next id follows the largest one ever handed out, not the largest left:
// after 6 is added and removed the next is 7, leaving 1, 2, 5 and 7.
void TestZoneConditions::idsAreNeverRenumbered()
{
    CZone *zone = NewZone({10, 10, 10});
    QCOMPARE(zone->AddBC(0, 0, false), qint64(1));
    for (int n = 0; n < 4; ++n)
        zone->AddBC(0, 0, false);
    zone->RemoveBC(3);
    zone->RemoveBC(4);
    QCOMPARE(zone->GetBCIds(), (QVector<qint64>{1, 2, 5}));
    QCOMPARE(zone->FindBCIndex(5), qint64(2));
    QCOMPARE(zone->FindBCIndex(3), qint64(-1));

    QCOMPARE(zone->AddBC(1, 0, false), qint64(6));
    zone->RemoveBC(6);
    QCOMPARE(zone->AddBC(1, 0, false), qint64(7));
    QCOMPARE(zone->GetBCCount(), 4);
}

// Steps on one group of the zone: "+" adds, "-N" removes N, "*N" duplicates
// N, "save" loads the zone's own bytes back, "old" forgets the largest id
// handed out, as a file written before it was kept. The ids the additions
// and copies got, in order.
void TestZoneConditions::newIdsAreNeverReused_data()
{
    // The same step lists run for conditions and for envelopes, so both groups must follow one
    // numbering rule. In the first row 1, 2 and 3 are made, 3 is removed, and the next addition
    // must get 4 instead of 3 again.
    QTest::addColumn<bool>("envelopes");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QVector<qint64>>("made");
    for (const bool envelopes : {false, true}) {
        const char *group = envelopes ? "envelope" : "condition";
        QTest::addRow("%s: the newest removed, then one added", group)
            << envelopes << QStringList{"+", "+", "+", "-3", "+"} << QVector<qint64>{1, 2, 3, 4};
        QTest::addRow("%s: every one removed", group)
            << envelopes << QStringList{"+", "+", "-1", "-2", "+"} << QVector<qint64>{1, 2, 3};
        QTest::addRow("%s: a copy of the newest removed", group)
            << envelopes << QStringList{"+", "*1", "-2", "*1"} << QVector<qint64>{1, 2, 3};
        QTest::addRow("%s: saved and loaded after the removal", group)
            << envelopes << QStringList{"+", "+", "-2", "save", "+"} << QVector<qint64>{1, 2, 3};
        // With the mark gone only the ids still present can tell where to go on. The removed one
        // is a middle id, so the largest left is 3 and the next must be 4.
        QTest::addRow("%s: a file without the mark starts above its ids", group)
            << envelopes << QStringList{"+", "+", "+", "-2", "old", "+"} << QVector<qint64>{1, 2, 3, 4};
    }
}

void TestZoneConditions::newIdsAreNeverReused()
{
    QFETCH(bool, envelopes);
    QFETCH(QStringList, steps);
    QFETCH(QVector<qint64>, made);
    CZone *zone = NewZone({10, 10, 10});
    QVector<qint64> ids;
    for (const QString &step : steps) {
        // The number after the sign: "-3" and "*3" give 3. For "+", "save" and "old" the
        // conversion fails and gives 0, which those branches don't use.
        const qint64 id = step.mid(1).toLongLong();
        if (step == QLatin1String("+"))
            ids.append(envelopes ? zone->AddEnvelope({1, 1, 1}, {2, 2, 2}, false) : zone->AddBC(0, 0, false));
        else if (step.startsWith(QLatin1Char('*')))
            ids.append(envelopes ? zone->DuplicateEnvelope(id) : zone->DuplicateBC(id));
        else if (step.startsWith(QLatin1Char('-')) && envelopes)
            zone->RemoveEnvelope(id);
        else if (step.startsWith(QLatin1Char('-')))
            zone->RemoveBC(id);
        else if (step == QLatin1String("save"))
            QVERIFY(zone->Load(zone->Save(), 1.0));
        else if (step == QLatin1String("old"))
            zone->RemoveSubPack(QStringLiteral("LastId"));
    }
    QCOMPARE(ids, made);
}

// Compositions are stored under BCComp.<id>, apart from the condition's own BC.<id>, so removing a
// condition has to clear two places. Both conditions get a composition here, to show that only the
// one of the removed id goes.
void TestZoneConditions::removedBCTakesItsComposition()
{
    CZone *zone = NewZone({10, 10, 10});
    const qint64 kept = zone->AddBC(0, 0, false);
    const qint64 removed = zone->AddBC(1, 0, false);
    for (qint64 id : {kept, removed})
        zone->SetDouble(QStringLiteral("BCComp.%1.0.Data").arg(id), 0.5, 999999.0);
    zone->RemoveBC(removed);
    QCOMPARE(zone->GetSubPackIds(QStringLiteral("BCComp")), QVector<qint64>{kept});
    // An id that names no condition leaves the compositions alone.
    zone->RemoveBC(kept + 100);
    QCOMPARE(zone->GetSubPackIds(QStringLiteral("BCComp")), QVector<qint64>{kept});
}

void TestZoneConditions::subTypeOfNewBC_data()
{
    // The rows give the type first and then the face, whereas AddBC takes the face first.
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
    // A sub type of -1 must come from a missing key, not from a stored -1; any other value must be
    // stored.
    QCOMPARE(IsStored(*zone, BCKey(id, "BCSubType")), subType != -1);
    QCOMPARE(zone->GetBCType(id), qint64(type));
    QCOMPARE(zone->GetBCFaceIndex(id), qint64(face));
}

// Face 0 and type 0 have to keep their keys, unlike range values, which lose theirs at the
// default. The type goes to 3 and back to 0 because a setter that dropped the key for a zero would
// only show on the way back.
void TestZoneConditions::faceAndTypeStayStored()
{
    CZone *zone = NewZone({10, 10, 10});
    const qint64 id = zone->AddBC(0, 0, false);
    QVERIFY(IsStored(*zone, BCKey(id, "FaceIndex")));
    QVERIFY(IsStored(*zone, BCKey(id, "BCType")));
    zone->SetBCType(id, 3);
    zone->SetBCType(id, 0);
    zone->SetBCFaceIndex(id, 0);
    QVERIFY(IsStored(*zone, BCKey(id, "FaceIndex")));
    QVERIFY(IsStored(*zone, BCKey(id, "BCType")));
}

void TestZoneConditions::wholeFaceRangeStoresNoKeys()
{
    CZone *zone = NewZone({30, 20, 10});
    const qint64 id = zone->AddBC(2, 0, false);
    // A partial range comes first so that keys such as IStart = 5 and IEnd = 25 exist; otherwise
    // the check below that none is stored would say nothing about their removal.
    zone->SetBCRange(id, {5, 1, 2}, {25, 1, 9});
    QCOMPARE(zone->GetBCStart(id), IVector3D(5, 1, 2));
    QCOMPARE(zone->GetBCEnd(id), IVector3D(25, 1, 9));

    // A start of 1 and an end equal to the dimension are the defaults, so all six keys must go,
    // while GetBCEnd still answers (30, 20, 10) from the dimensions.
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
    // Comparing the saved bytes also catches a stray key, such as an entry created for id 7, that
    // no getter would reveal.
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
    zone->ClampIndexRanges();
    QCOMPARE(zone->GetInt64(BCKey(bc, "IStart"), 0), qint64(30));
}

// The copy takes over the whole BC.<id> branch, including keys such as Priority that are only
// compared through the saved bytes. The composition is kept in a branch of its own and is not
// copied, so reading it for the new id has to give back the default 999999.
void TestZoneConditions::duplicateBC()
{
    CZone *zone = NewZone({10, 10, 10});
    const qint64 id = zone->AddBC(3, 1, false);
    zone->SetInt64(BCKey(id, "Priority"), 4, 0);
    zone->SetDouble(QStringLiteral("BC.%1.Parameter.Pressure").arg(id), 101325.0, 999999.0);
    zone->SetBCRange(id, {2, 10, 3}, {9, 10, 8});
    zone->SetDouble(QStringLiteral("BCComp.%1.0.Data").arg(id), 0.5, 999999.0);

    const qint64 copy = zone->DuplicateBC(id);

    QCOMPARE(copy, id + 1);
    QCOMPARE(zone->GetSubPack(QStringLiteral("BC.%1").arg(copy)).Save(),
             zone->GetSubPack(QStringLiteral("BC.%1").arg(id)).Save());
    QCOMPARE(zone->GetBCParameter(copy, QStringLiteral("Pressure")), 101325.0);
    QCOMPARE(zone->GetBCEnd(copy), IVector3D(9, 10, 8));
    QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.0.Data").arg(copy), 999999.0), 999999.0);
}

void TestZoneConditions::envelopes()
{
    CZone *zone = NewZone({10, 10, 10});
    const qint64 whole = zone->AddEnvelope({1, 1, 1}, {10, 10, 10}, false);
    QCOMPARE(whole, qint64(1));
    // Read by its key as well as by its getter, because a new envelope must store its usage of 0
    // and not merely report it as a default.
    QCOMPARE(zone->GetInt64(QStringLiteral("Envelope.1.Usage"), 999998), qint64(0));
    QCOMPARE(zone->GetEnvelopeUsage(whole), qint64(0));
    zone->SetEnvelopeUsage(whole, 2);

    const qint64 part = zone->AddEnvelope({2, 3, 4}, {5, 6, 7}, false);
    QCOMPARE(zone->GetEnvelopeStart(part), IVector3D(2, 3, 4));
    QCOMPARE(zone->GetEnvelopeEnd(part), IVector3D(5, 6, 7));
    // A zero-based position, as for conditions: the second envelope has id 2 and index 1. A
    // removed id gives -1.
    QCOMPARE(zone->IndexOfEnvelope(part), 1);

    const qint64 copy = zone->DuplicateEnvelope(whole);
    QCOMPARE(copy, qint64(3));
    QCOMPARE(zone->GetEnvelopeUsage(copy), qint64(2));
    zone->RemoveEnvelope(copy);
    QCOMPARE(zone->GetEnvelopeCount(), 2);
    QCOMPARE(zone->IndexOfEnvelope(copy), -1);
}

// Both corners must match exactly, so an end of (5, 5, 6) finds nothing although only K differs.
// Envelopes 2 and 3 have the same range, and the one with the lower id, made first, must win.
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
    // Any component but oxygen will do, so this takes index 0, or 1 when oxygen itself is 0.
    const qint64 other = oxygen == 0 ? 1 : 0;
    CSolver &solver = m_simulation->GetSolver();
    // Clears the active list first, so that the components active below come from this test and
    // not from what the solver started with.
    solver.RemoveSubPack(QStringLiteral("Zult.Active"));
    solver.SetComponentActive(oxygen, true);
    solver.SetComponentActive(other, true);
    const QVector<qint64> active = solver.GetSubPackIds(QStringLiteral("Zult.Active"));
    QVERIFY(active.contains(oxygen) && active.contains(other));
    // Only this component gets an explicit fraction. Oxygen is left alone, so the checks below
    // cover both a stored value, 0.25, and one the solver supplies without a fraction having been
    // set here, 22.0. The solver's key ends in "data", the zone's in "Data".
    solver.SetDouble(QStringLiteral("Zult.ComponentFraction.%1.data").arg(other), 0.25, 999999.0);

    zone->ResetBCComposition(id);

    for (qint64 component : active) {
        QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(id).arg(component), 999999.0),
                 solver.GetComponentFraction(component));
    }
    QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(id).arg(other), 0.0), 0.25);
    QCOMPARE(zone->GetDouble(QStringLiteral("BCComp.%1.%2.Data").arg(id).arg(oxygen), 0.0), 22.0);

    // An unknown id must not leave a composition behind that belongs to no condition.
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
    const qint64 output = solver.AddOutput(true);
    // AddOutput returns a position, while the keys are built from ids, so both the output and its
    // data entry are translated first.
    const QString data = QStringLiteral("Output.%1.Data.%2")
                             .arg(solver.GetOutputId(output))
                             .arg(solver.GetOutputDataId(output, 0));
    // ScopeId ties the output range to this zone; without it the range would not have to follow
    // the reversal.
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
    QCOMPARE(zone->GetBCEnd(onJ), IVector3D(37, 1, 10));
    QCOMPARE(zone->GetEnvelopeStart(envelope), IVector3D(32, 2, 2));
    QCOMPARE(zone->GetEnvelopeEnd(envelope), IVector3D(40, 5, 5));
    QCOMPARE(solver.GetIVector3D(data + QStringLiteral(".IJKMin"), IVector3D()), IVector3D(37, 1, 1));
    QCOMPARE(solver.GetIVector3D(data + QStringLiteral(".IJKMax"), IVector3D()), IVector3D(40, 20, 10));
    QCOMPARE(solver.GetIVector3D(otherData + QStringLiteral(".IJKMin"), IVector3D()), IVector3D(2, 1, 1));
}

// The last argument of AddBC and AddEnvelope decides whether selectables are made at once; those
// added with false appear only after CreateSelectables. A viewer of -1 stands for all viewers,
// both when creating and when looking up.
void TestZoneConditions::selectablesPerViewer()
{
    CSimulationManager::Instance()->AddSimulationToViewer(m_shown->SimulationId(), kSecondConditionsViewer, -1);
    CZone *zone = NewZone({10, 8, 6});
    zone->CreateSelectables(-1);
    const qint64 chosen = zone->AddBC(4, 0, true);
    const qint64 quiet = zone->AddBC(1, 4, false);
    const qint64 box = zone->AddEnvelope({1, 1, 1}, {5, 5, 5}, true);
    const qint64 quietBox = zone->AddEnvelope({2, 2, 2}, {4, 4, 4}, false);
    for (qint64 viewer : {kConditionsViewer, kSecondConditionsViewer}) {
        QCOMPARE(BCSelectablesIn(*zone, viewer), (ConditionList{{chosen, true}}));
        QCOMPARE(EnvelopeSelectablesIn(*zone, viewer), (ConditionList{{box, true}}));
    }

    // Called twice to show that the missing selectables are added once and that the existing ones
    // are not doubled.
    zone->CreateSelectables(-1);
    zone->CreateSelectables(-1);
    for (qint64 viewer : {kConditionsViewer, kSecondConditionsViewer}) {
        QCOMPARE(BCSelectablesIn(*zone, viewer), (ConditionList{{chosen, true}, {quiet, true}}));
        QCOMPARE(EnvelopeSelectablesIn(*zone, viewer), (ConditionList{{box, true}, {quietBox, true}}));
        CKelvoBCSelectable *periodic = zone->GetBCSelectables(viewer, quiet).value(0);
        QVERIFY(periodic);
        QCOMPARE(periodic->GetFaceNumber(), qint64(1));
        QCOMPARE(periodic->GetBCType(), 4);
        QCOMPARE(periodic->GetPartnerDrawable()->GetPlaneIndex().x, qint64(1));
        CKelvoEnvelopeSelectable *envelope = zone->GetEnvelopeSelectables(viewer, quietBox).value(0);
        QVERIFY(envelope);
        QCOMPARE(envelope->GetIJKMin(), IVector3D(2, 2, 2));
        QCOMPARE(envelope->GetIJKMax(), IVector3D(4, 4, 4));
    }
    // One selectable in each of the two viewers.
    QCOMPARE(zone->GetBCSelectables(-1, chosen).size(), 2);
    CSimulationManager::Instance()->RemoveViewer(kSecondConditionsViewer);
}

// The selectable is fetched once and its pointer kept across the setters, so they have to update
// the existing object; making a new one would not pass these checks.
void TestZoneConditions::selectablesFollowTheSetters()
{
    CZone *zone = NewZone({10, 8, 6});
    zone->CreateSelectables(-1);
    const qint64 id = zone->AddBC(0, 0, true);
    CKelvoBCSelectable *bc = zone->GetBCSelectables(kConditionsViewer, id).value(0);
    QVERIFY(bc);

    zone->SetBCType(id, 5);
    QCOMPARE(bc->GetBCType(), 5);
    // The condition is on face 0, so the partner plane is the far end of I, 10.
    QCOMPARE(bc->GetPartnerDrawable()->GetPlaneIndex().x, qint64(10));
    zone->SetBCFaceIndex(id, 3);
    QCOMPARE(bc->GetFaceNumber(), qint64(3));
    // Face 3 is the J maximum: direction 1, plane J = 8, with the partner on J = 1.
    QCOMPARE(bc->GetDirection(), 1);
    QCOMPARE(bc->GetPosition(1), qint64(8));
    QCOMPARE(bc->GetPartnerDrawable()->GetPlaneIndex().y, qint64(1));
    zone->SetBCRange(id, {2, 8, 3}, {9, 8, 5});
    QCOMPARE(bc->GetRangeStart(), IVector3D(2, 8, 3));
    QCOMPARE(bc->GetRangeEnd(), IVector3D(9, 8, 5));
    zone->SetBCStart(id, {4, 8, 3});
    zone->SetBCEnd(id, {6, 8, 5});
    QCOMPARE(bc->GetRangeStart(), IVector3D(4, 8, 3));
    QCOMPARE(bc->GetPartnerDrawable()->GetEnd(), IVector3D(6, 8, 5));

    // The copy must have selectables of its own without another CreateSelectables, already showing
    // the face, type and range set so far.
    const qint64 copy = zone->DuplicateBC(id);
    CKelvoBCSelectable *copied = zone->GetBCSelectables(kConditionsViewer, copy).value(0);
    QVERIFY(copied);
    QCOMPARE(copied->GetFaceNumber(), qint64(3));
    QCOMPARE(copied->GetBCType(), 5);
    QCOMPARE(copied->GetRangeStart(), IVector3D(4, 8, 3));
    QCOMPARE(copied->GetRangeEnd(), IVector3D(6, 8, 5));

    // bc is not used after this point: the condition's selectables go with it, while those of the
    // copy stay.
    zone->RemoveBC(id);
    QVERIFY(zone->GetBCSelectables(-1, id).isEmpty());
    QCOMPARE(zone->GetBCSelectables(-1, copy).size(), 1);

    const qint64 box = zone->AddEnvelope({1, 1, 1}, {4, 4, 4}, true);
    // Copied before the range of the original changes, so the copy must still end at (4, 4, 4)
    // afterwards.
    const qint64 boxCopy = zone->DuplicateEnvelope(box);
    zone->SetEnvelopeRange(box, {2, 1, 1}, {4, 6, 4});
    CKelvoEnvelopeSelectable *envelope = zone->GetEnvelopeSelectables(kConditionsViewer, box).value(0);
    QVERIFY(envelope);
    QCOMPARE(envelope->GetIJKMin(), IVector3D(2, 1, 1));
    QCOMPARE(envelope->GetSurface(4)->GetEnd(), IVector3D(4, 6, 4));
    QCOMPARE(zone->GetEnvelopeSelectables(kConditionsViewer, boxCopy).value(0)->GetIJKMax(), IVector3D(4, 4, 4));
    zone->RemoveEnvelope(box);
    QVERIFY(zone->GetEnvelopeSelectables(-1, box).isEmpty());
    QCOMPARE(zone->GetEnvelopeSelectables(-1, boxCopy).size(), 1);
}

void TestZoneConditions::rangeMovedPastTheOldEnd()
{
    // The surfaces refuse a start beyond their end: the new range must
    // still reach them whole.
    CZone *zone = NewZone({20, 20, 20});
    zone->CreateSelectables(-1);
    const qint64 box = zone->AddEnvelope({1, 1, 1}, {3, 3, 3}, true);
    const qint64 bc = zone->AddBC(4, 1, true);
    zone->SetBCRange(bc, {1, 1, 1}, {3, 3, 1});

    // Start 5 lies beyond the old end 3, so passing the start on while the surfaces still end at 3
    // would be refused and leave them with the old start. The range has to reach them in an order
    // that avoids this.
    zone->SetEnvelopeRange(box, {5, 2, 6}, {8, 3, 9});
    CKelvoEnvelopeSelectable *envelope = zone->GetEnvelopeSelectables(kConditionsViewer, box).value(0);
    QVERIFY(envelope);
    for (int n = 0; n < 6; ++n) {
        QCOMPARE(envelope->GetSurface(n)->GetStart(), IVector3D(5, 2, 6));
        QCOMPARE(envelope->GetSurface(n)->GetEnd(), IVector3D(8, 3, 9));
    }
    QCOMPARE(envelope->GetSurface(0)->GetPlaneIndex().x, qint64(5));
    QCOMPARE(envelope->GetSurface(5)->GetPlaneIndex().z, qint64(9));

    zone->SetBCRange(bc, {10, 12, 1}, {15, 20, 1});
    CKelvoBCSelectable *condition = zone->GetBCSelectables(kConditionsViewer, bc).value(0);
    QVERIFY(condition);
    QCOMPARE(condition->GetRangeStart(), IVector3D(10, 12, 1));
    QCOMPARE(condition->GetRangeEnd(), IVector3D(15, 20, 1));
    // The partner drawable has a range of its own and meets the same refusal, so it is checked as
    // well as the condition itself.
    QCOMPARE(condition->GetPartnerDrawable()->GetStart(), IVector3D(10, 12, 1));
}

void TestZoneConditions::staleSelectablesAreDeleted()
{
    CZone *zone = NewZone({10, 8, 6});
    zone->CreateSelectables(-1);
    const qint64 kept = zone->AddBC(0, 0, true);
    const qint64 dropped = zone->AddBC(1, 0, true);
    const qint64 keptBox = zone->AddEnvelope({1, 1, 1}, {2, 2, 2}, true);
    const qint64 droppedBox = zone->AddEnvelope({1, 1, 1}, {3, 3, 3}, true);
    // As when an undo step puts back the record without them.
    zone->RemoveSubPack(QStringLiteral("BC.%1").arg(dropped));
    zone->RemoveSubPack(QStringLiteral("Envelope.%1").arg(droppedBox));
    QCOMPARE(zone->GetBCSelectables(kConditionsViewer, dropped).size(), 1);

    // Besides adding what is missing, CreateSelectables has to delete selectables whose record is
    // gone, and it must leave the remaining condition and envelope with exactly one each.
    zone->CreateSelectables(kConditionsViewer);
    QCOMPARE(BCSelectablesIn(*zone, kConditionsViewer), (ConditionList{{kept, true}}));
    QCOMPARE(EnvelopeSelectablesIn(*zone, kConditionsViewer), (ConditionList{{keptBox, true}}));
}

QTEST_MAIN(TestZoneConditions)
#include "tst_zoneconditions.moc"
