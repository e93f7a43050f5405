// A zone's boundary condition in a view: the partner surface of coupled
// types, the range setters on both surfaces, texts, order, display state
// and the copy for another view.

#include "../kelvofixture.h"

#include "drawables/surfacedrawable.h"
#include "frame/selectablemanager.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "selectables/selectabletexts.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Two views, so that a copy can be told from its source. init shows the simulation in both, and
// NewBC uses the first when a test names no viewer.
const qint64 kBCViewer = 91;
const qint64 kBCCopyViewer = 92;
// Type numbers as the constructor and SetBCType take them. Periodic and Omesh are the coupled
// ones, with a visible partner surface; the text tests also pass 42 and -3, for which the type
// name stays empty.
const int kWall = 0;
const int kFarfield = 1;
const int kPeriodic = 4;
const int kOmesh = 5;
const int kNone = 8;
} // namespace

// The tests put a condition on one face of a small zone and read back both of its surfaces. Faces
// 0 to 5 are Imin, Imax, Jmin, Jmax, Kmin and Kmax, so face / 2 gives the direction and an odd
// number means the plane at the zone's far end.
class TestKelvoBCSelectable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function and each data row, so every row
    // starts with a new simulation.
    void init();
    void cleanup();

    void partnerOfCoupledTypes_data();
    void partnerOfCoupledTypes();
    void typeChangeMovesPartnerAndKeepsLook();
    void planeIndexOfCoupledPartner();
    void rangeReachesBothSurfaces();
    void columnText_data();
    void columnText();
    void statusText_data();
    void statusText();
    void itemOrder();
    void displayStateNamesTheCondition();
    void copyForAnotherViewer();
    void missingZoneGivesNeutralGeometry();

private:
    CZone *NewZone(const IVector3D &dims);
    CKelvoBCSelectable *NewBC(const CZone &zone, int face, int type, qint64 bcId, qint64 viewer = kBCViewer);

    std::unique_ptr<CEnvironment> m_environment;
    // The test class does not delete this; cleanup just clears the pointer once m_shown is gone.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestKelvoBCSelectable::init()
{
    // CShown needs the simulation, so it is built last, and cleanup undoes the steps in reverse
    // order.
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kBCViewer, kBCCopyViewer});
}

void TestKelvoBCSelectable::cleanup()
{
    // The views go while the environment still stands. Swapping the two resets would tear down the
    // environment under them.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

CZone *TestKelvoBCSelectable::NewZone(const IVector3D &dims)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    // GetItem returns a general item, so the cast decides: anything but a zone gives null, and
    // then no dimensions are set.
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    if (zone)
        zone->SetDimensions(dims);
    return zone;
}

CKelvoBCSelectable *TestKelvoBCSelectable::NewBC(const CZone &zone, int face, int type, qint64 bcId, qint64 viewer)
{
    // The final true registers the selectable with the manager, which then owns it, so the tests
    // do not delete what they get from here.
    return new CKelvoBCSelectable(CZone::kBCType, zone.GetSimulationId(), viewer, zone.GetItemId(), face, type, bcId,
                                  true);
}

void TestKelvoBCSelectable::partnerOfCoupledTypes_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("mainPlane");
    QTest::addColumn<qint64>("partnerPlane");
    QTest::addColumn<bool>("partnerShown");

    // A 10 x 5 x 3 zone.
    QTest::newRow("periodic on Imax") << 1 << kPeriodic << qint64(10) << qint64(1) << true;
    // The partner of a coupled type lies on the opposite face: with 10 planes in I, a condition at
    // plane 1 has its partner at plane 10. On Kmin below, the same rule gives plane 3.
    QTest::newRow("periodic on Imin") << 0 << kPeriodic << qint64(1) << qint64(10) << true;
    QTest::newRow("omesh on Jmax") << 3 << kOmesh << qint64(5) << qint64(1) << true;
    QTest::newRow("omesh on Kmin") << 4 << kOmesh << qint64(1) << qint64(3) << true;
    // Without coupling the partner shares the condition's own plane and is hidden, so both plane
    // columns hold the same number.
    QTest::newRow("wall on Imax") << 1 << kWall << qint64(10) << qint64(10) << false;
    QTest::newRow("far field on Kmax") << 5 << kFarfield << qint64(3) << qint64(3) << false;
}

void TestKelvoBCSelectable::partnerOfCoupledTypes()
{
    QFETCH(int, face);
    QFETCH(int, type);
    QFETCH(qint64, mainPlane);
    QFETCH(qint64, partnerPlane);
    QFETCH(bool, partnerShown);

    const CZone *zone = NewZone({10, 5, 3});
    CKelvoBCSelectable *bc = NewBC(*zone, face, type, 1);
    const int d = face / 2;
    CSurfaceDrawable *partner = bc->GetPartnerDrawable();
    QVERIFY(partner);
    // The partner is the second drawable for uncoupled types too. It is hidden rather than left
    // out, so the count is 2 in each row.
    QCOMPARE(bc->GetDrawables(false).size(), 2);
    QCOMPARE(bc->GetDrawables(false).at(1), static_cast<IDrawable *>(partner));
    QCOMPARE(bc->GetDirection(), d);
    QCOMPARE(partner->GetNormalDirection(), d);
    QCOMPARE(bc->GetPosition(d), mainPlane);
    QCOMPARE(IndexComponent(partner->GetPlaneIndex(), d), partnerPlane);
    QCOMPARE(partner->IsForceInvisible(), !partnerShown);
    QCOMPARE(bc->GetUnifyType(), qint64(type));
    QCOMPARE(bc->GetBCId(), qint64(1));
}

void TestKelvoBCSelectable::typeChangeMovesPartnerAndKeepsLook()
{
    const CZone *zone = NewZone({10, 5, 3});
    CKelvoBCSelectable *bc = NewBC(*zone, 1, kPeriodic, 1);
    // Set before the spy exists, so the count below covers the type change alone. Wireframe
    // differs from the shaded look walls start with, so a look reset by SetBCType would show up.
    bc->SetDisplayType(DisplayType_Wireframe, false);
    QSignalSpy updates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);

    // The condition sits on Imax of a zone 10 planes long, so the partner has to come back from
    // plane 1 to plane 10 and disappear.
    bc->SetBCType(kWall);
    QCOMPARE(bc->GetPartnerDrawable()->GetPlaneIndex().x, qint64(10));
    QVERIFY(bc->GetPartnerDrawable()->IsForceInvisible());
    // The shaded look of walls is a start, not a rule.
    QCOMPARE(bc->GetDisplayType(), int(DisplayType_Wireframe));
    QCOMPARE(bc->GetPartnerDrawable()->GetDisplayType(), int(DisplayType_Wireframe));
    QCOMPARE(bc->GetUnifyType(), qint64(kWall));
    // The partner moves and is hidden in the same call, yet listeners are told once.
    QCOMPARE(updates.count(), 1);

    // Going back to a coupled type must also lift the invisibility set by the wall, not just move
    // the plane.
    bc->SetBCType(kOmesh);
    QCOMPARE(bc->GetPartnerDrawable()->GetPlaneIndex().x, qint64(1));
    QVERIFY(!bc->GetPartnerDrawable()->IsForceInvisible());
}

void TestKelvoBCSelectable::planeIndexOfCoupledPartner()
{
    const CZone *zone = NewZone({10, 5, 3});
    CKelvoBCSelectable *bc = NewBC(*zone, 0, kOmesh, 1);
    // A position inside the zone, on neither end plane: the partner is expected at plane 1, not at
    // the mirrored plane. From position 1 it goes to the other end, plane 10.
    bc->SetPosition(0, 4);
    QCOMPARE(bc->GetPosition(0), qint64(4));
    QCOMPARE(bc->GetPartnerDrawable()->GetPlaneIndex().x, qint64(1));
    bc->SetPosition(0, 1);
    QCOMPARE(bc->GetPartnerDrawable()->GetPlaneIndex().x, qint64(10));

    bc->SetPosition(0, 4);
    // The type is Omesh already, but setting it again must still place the partner anew, this time
    // by mirroring: 10 + 1 - 4 = 7. A setter that returned early for an unchanged type would leave
    // it at plane 1.
    bc->SetBCType(kOmesh);
    QCOMPARE(bc->GetPartnerDrawable()->GetPlaneIndex().x, qint64(7));

    // Moving to another face takes the partner along.
    bc->SetFaceNumber(3);
    QCOMPARE(bc->GetPartnerDrawable()->GetNormalDirection(), 1);
    QCOMPARE(bc->GetPosition(1), qint64(5));
    QCOMPARE(bc->GetPartnerDrawable()->GetPlaneIndex().y, qint64(1));
}

void TestKelvoBCSelectable::rangeReachesBothSurfaces()
{
    const CZone *zone = NewZone({10, 5, 3});
    CKelvoBCSelectable *bc = NewBC(*zone, 1, kPeriodic, 1);
    // Starts go in before ends here and in the other tests; each surface checks a new bound
    // against the one it already holds, so the order of calls can matter.
    bc->SetRangeStarts({1, 2, 2});
    bc->SetRangeEnds({10, 4, 3});
    QCOMPARE(bc->GetRangeStart(), IVector3D(1, 2, 2));
    QCOMPARE(bc->GetRangeEnd(), IVector3D(10, 4, 3));
    QCOMPARE(bc->GetPartnerDrawable()->GetStart(), IVector3D(1, 2, 2));
    QCOMPARE(bc->GetPartnerDrawable()->GetEnd(), IVector3D(10, 4, 3));

    // The first argument is the direction: this sets the J start to 3, the next line the K end to
    // 2. The other components must stay as they were.
    bc->SetRangeStart(1, 3);
    bc->SetRangeEnd(2, 2);
    QCOMPARE(bc->GetPartnerDrawable()->GetStart(), IVector3D(1, 3, 2));
    QCOMPARE(bc->GetPartnerDrawable()->GetEnd(), IVector3D(10, 4, 2));

    // Beyond the zone or past the start: both surfaces keep their range.
    bc->SetRangeEnd(1, 6);
    bc->SetRangeEnd(2, 1);
    // J = 6 lies beyond the zone's 5 planes and K = 1 lies before the start at 2. Both are
    // refused, not clamped: clamping would have made the J end 5 instead of leaving it at 4.
    QCOMPARE(bc->GetRangeEnd(), IVector3D(10, 4, 2));
    QCOMPARE(bc->GetPartnerDrawable()->GetEnd(), IVector3D(10, 4, 2));
}

void TestKelvoBCSelectable::columnText_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("type");
    QTest::addColumn<IVector3D>("start");
    QTest::addColumn<IVector3D>("end");
    QTest::addColumn<QString>("text");

    // A 10 x 5 x 3 zone.
    QTest::newRow("wall on the whole Kmin") << 4 << kWall << IVector3D(1, 1, 1) << IVector3D(10, 5, 1)
                                            << QStringLiteral("Wall @ Kmin  ");
    QTest::newRow("wall on part of Kmin") << 4 << kWall << IVector3D(2, 1, 1) << IVector3D(8, 5, 1)
                                          << QStringLiteral("Wall @ Kmin I = 2,8 ");
    // The direction normal to the face is left out, so a condition on Imax can name J and K but
    // not I.
    QTest::newRow("far field, both ranges") << 1 << kFarfield << IVector3D(10, 2, 1) << IVector3D(10, 5, 2)
                                            << QStringLiteral("Farfield @ Imax J = 2,5 K = 1,2");
    // Coupled types involve both ends of a direction, so the text says Jdim instead of Jmin or
    // Jmax.
    QTest::newRow("periodic names its direction") << 3 << kPeriodic << IVector3D(1, 5, 1) << IVector3D(10, 5, 3)
                                                  << QStringLiteral("Periodic @ Jdim  ");
    // A type without a name leaves an empty string before the separator, hence the leading space.
    QTest::newRow("unknown type") << 0 << 42 << IVector3D(1, 1, 1) << IVector3D(1, 5, 3)
                                  << QStringLiteral(" @ Imin  ");
}

void TestKelvoBCSelectable::columnText()
{
    QFETCH(int, face);
    QFETCH(int, type);
    QFETCH(IVector3D, start);
    QFETCH(IVector3D, end);
    QFETCH(QString, text);

    CZone *zone = NewZone({10, 5, 3});
    zone->SetNamePart(QStringLiteral("wing"), 0);
    CKelvoBCSelectable *bc = NewBC(*zone, face, type, 1);
    bc->SetRangeStarts(start);
    bc->SetRangeEnds(end);
    QCOMPARE(bc->GetColumnText(1), text);
    QCOMPARE(bc->GetColumnText(0), zone->GetFullName());
    // An index past the two filled columns gives a single space, not an empty string.
    QCOMPARE(bc->GetColumnText(2), QStringLiteral(" "));
}

void TestKelvoBCSelectable::statusText_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("pattern");

    // %1 stands for the zone's status text.
    QTest::newRow("wall") << 4 << kWall << QStringLiteral("Boundary Wall [Face Kmin [%1]]");
    // Coupled types name the direction alone, without the zone's text, so there is no %1 in these
    // patterns.
    QTest::newRow("omesh on I") << 1 << kOmesh << QStringLiteral("Boundary Omesh [Idim]");
    QTest::newRow("periodic on K") << 5 << kPeriodic << QStringLiteral("Boundary Periodic [Kdim]");
    QTest::newRow("unknown type") << 2 << -3 << QStringLiteral("Boundary  [Face Jmin [%1]]");
}

void TestKelvoBCSelectable::statusText()
{
    QFETCH(int, face);
    QFETCH(int, type);
    QFETCH(QString, pattern);

    CZone *zone = NewZone({10, 5, 3});
    zone->SetNamePart(QStringLiteral("tail"), 0);
    const QString zoneText = GetItemStatusText(zone->GetSimulationId(), zone->GetItemId());
    // The expected text is built with this same zoneText, so check first that it really carries
    // the name; an empty one could match without proving anything.
    QVERIFY(zoneText.contains(QStringLiteral("tail")));
    CKelvoBCSelectable *bc = NewBC(*zone, face, type, 1);
    // replace leaves a pattern without %1 as it is, whereas arg would print a warning for the
    // coupled rows.
    QCOMPARE(bc->GetStatusbarString(), pattern.replace(QStringLiteral("%1"), zoneText));
}

void TestKelvoBCSelectable::itemOrder()
{
    const CZone *zone = NewZone({10, 5, 3});
    CKelvoBCSelectable *none = NewBC(*zone, 0, kNone, 1);
    // Conditions of this type get an offset of 80000 on top of the zone's id; a wall gets the bare
    // id. For a zone with id 3 that is 80003 against 3. The condition's own id plays no part.
    QCOMPARE(none->GetItemOrder(), 80000 + zone->GetItemId());
    CKelvoBCSelectable *wall = NewBC(*zone, 0, kWall, 2);
    QCOMPARE(wall->GetItemOrder(), zone->GetItemId());
    // An order set by hand replaces the computed one, offset included.
    none->SetItemOrder(7);
    QCOMPARE(none->GetItemOrder(), qint64(7));
}

void TestKelvoBCSelectable::displayStateNamesTheCondition()
{
    const CZone *zone = NewZone({10, 5, 3});
    CKelvoBCSelectable *first = NewBC(*zone, 2, kWall, 2);
    CKelvoBCSelectable *sameFace = NewBC(*zone, 2, kWall, 3);
    // Same id as first, but another type and another view. Together with sameFace, which differs
    // from first in its id alone, this shows that a state is matched by the condition's id.
    CKelvoBCSelectable *sameId = NewBC(*zone, 2, kFarfield, 2, kBCCopyViewer);

    const QByteArray state = first->SaveDisplayState();
    QVERIFY(first->LoadDisplayState(state));
    QVERIFY(sameId->LoadDisplayState(state));
    QVERIFY(!sameFace->LoadDisplayState(state));
    // A state cut short by three bytes must be refused, even by the selectable that wrote it.
    QVERIFY(!first->LoadDisplayState(state.left(state.size() - 3)));
    QVERIFY(!first->LoadDisplayState(QByteArray()));
}

void TestKelvoBCSelectable::copyForAnotherViewer()
{
    const CZone *zone = NewZone({10, 5, 3});
    CKelvoBCSelectable *bc = NewBC(*zone, 1, kPeriodic, 4);
    // The range and the look are changed after construction, so a copy built from the
    // constructor's arguments alone would fail the comparisons below.
    bc->SetRangeStarts({10, 2, 1});
    bc->SetRangeEnds({10, 4, 2});
    bc->SetDisplayType(DisplayType_Wireframe, false);

    auto *copy = dynamic_cast<CKelvoBCSelectable *>(bc->CloneForViewer(kBCCopyViewer, zone->GetItemId()));
    QVERIFY(copy);
    // The list must hold the copy and nothing else: registered once, in the target view, under the
    // same item.
    QCOMPARE(CSelectableManager::Instance()->GetSelectablesOfSubItem(kBCCopyViewer, zone->GetSimulationId(),
                                                                     zone->GetItemId(), CZone::kBCType),
             SelectableList{copy});
    QCOMPARE(copy->GetViewerId(), kBCCopyViewer);
    QCOMPARE(copy->GetMask(), CZone::kBCType);
    QCOMPARE(copy->GetFaceNumber(), qint64(1));
    QCOMPARE(copy->GetBCType(), kPeriodic);
    QCOMPARE(copy->GetBCId(), qint64(4));
    QCOMPARE(copy->GetRangeStart(), IVector3D(10, 2, 1));
    QCOMPARE(copy->GetRangeEnd(), IVector3D(10, 4, 2));
    QCOMPARE(copy->GetPartnerDrawable()->GetEnd(), IVector3D(10, 4, 2));
    // The partner's plane has to be worked out for the copy too: the condition lies on Imax, so
    // its partner is at plane 1.
    QCOMPARE(copy->GetPartnerDrawable()->GetPlaneIndex().x, qint64(1));
    QCOMPARE(copy->GetPartnerDrawable()->GetDisplayType(), int(DisplayType_Wireframe));
    QCOMPARE(copy->GetDisplayType(), int(DisplayType_Wireframe));
}

void TestKelvoBCSelectable::missingZoneGivesNeutralGeometry()
{
    // Built on the stack and therefore with false as the last argument, unlike the registered ones
    // from NewBC. Item 9999 stands for a zone that cannot be found.
    CKelvoBCSelectable bc(CZone::kBCType, m_shown->SimulationId(), kBCViewer, 9999, 0, kPeriodic, 1, false);
    QCOMPARE(bc.GetPartnerDrawable()->GetEnd(), IVector3D(0, 0, 0));
    bc.SetBCType(kOmesh);
    // With no dimensions to mirror in, the partner falls back to plane 1. The texts below still
    // name type and direction, without any range, and the zone's name becomes a space.
    QCOMPARE(bc.GetPartnerDrawable()->GetPlaneIndex().x, qint64(1));
    QCOMPARE(bc.GetColumnText(1), QStringLiteral("Omesh @ Idim  "));
    QCOMPARE(bc.GetColumnText(0), QStringLiteral(" "));
}

// Creates the program's main. The moc file has to be included at the end because the Q_OBJECT
// class is declared in this source and not in a header.
QTEST_MAIN(TestKelvoBCSelectable)
#include "tst_kelvobcselectable.moc"
