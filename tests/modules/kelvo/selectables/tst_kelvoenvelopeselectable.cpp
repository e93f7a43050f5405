// A zone's envelope in a view: its six surfaces, how corner changes reach
// them, texts, order and the copy for another view.

#include "../kelvofixture.h"

#include "drawables/surfacedrawable.h"
#include "frame/selectablemanager.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "selectables/selectabletexts.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

// The second view receives the copy made by CloneForViewer; init shows the simulation in both.
const qint64 kEnvelopeViewer = 93;
const qint64 kEnvelopeCopyViewer = 94;

// Checks the box surface by surface. A failed check returns from this helper alone: the test is
// marked as failed, but the calling function carries on with its next line.
void CompareEnvelopeFaces(const CKelvoEnvelopeSelectable &envelope, const IVector3D &start, const IVector3D &end)
{
    for (int n = 0; n < 6; ++n) {
        const CSurfaceDrawable *surface = envelope.GetSurface(n);
        QVERIFY(surface);
        // Surfaces 0 to 2 lie at the start corner and 3 to 5 at the end corner, each group in the
        // order I, J, K. For a box from (2,3,4) to (8,9,10), surface 4 is normal to J and lies at
        // plane 9. This differs from a condition's face numbers, which pair both ends of a
        // direction.
        QCOMPARE(surface->GetNormalDirection(), n % 3);
        const IVector3D corner = n < 3 ? start : end;
        QCOMPARE(IndexComponent(surface->GetPlaneIndex(), n % 3), IndexComponent(corner, n % 3));
        // Each surface holds the range of the whole box, also along its own normal. A changed
        // corner therefore has to reach all six, not just the surface whose plane moves.
        QCOMPARE(surface->GetStart(), start);
        QCOMPARE(surface->GetEnd(), end);
    }
}
} // namespace

class TestKelvoEnvelopeSelectable : public QObject
{
    Q_OBJECT

private slots:
    // Run by Qt Test around each test function and each data row, so envelopes and signals of one
    // row do not count in the next.
    void init();
    void cleanup();

    void boxOfSixSurfaces();
    void cornerChanges_data();
    void cornerChanges();
    void startPastTheOldEndIsRefused();
    void texts();
    void itemOrder();
    void copyForAnotherViewer();

private:
    CZone *NewZone(const IVector3D &dims);

    // Declared and built in the order environment, simulation, views; cleanup resets them the
    // other way round.
    std::unique_ptr<CEnvironment> m_environment;
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestKelvoEnvelopeSelectable::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kEnvelopeViewer, kEnvelopeCopyViewer});
}

void TestKelvoEnvelopeSelectable::cleanup()
{
    // Taken down before the environment, since the views were set up while it existed.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

CZone *TestKelvoEnvelopeSelectable::NewZone(const IVector3D &dims)
{
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    // A created item that is not a zone gives null here, and the dimensions are skipped.
    if (zone)
        zone->SetDimensions(dims);
    return zone;
}

void TestKelvoEnvelopeSelectable::boxOfSixSurfaces()
{
    const CZone *zone = NewZone({20, 20, 20});
    // The box lies well inside the zone and has six different corner values, so a mixed-up
    // direction or corner cannot pass by chance.
    auto *envelope = new CKelvoEnvelopeSelectable(CZone::kEnvelopeType, zone->GetSimulationId(), kEnvelopeViewer,
                                                  zone->GetItemId(), {2, 3, 4}, {8, 9, 10}, 5, true);
    CompareEnvelopeFaces(*envelope, {2, 3, 4}, {8, 9, 10});
    QCOMPARE(envelope->GetDrawables(false).size(), 6);
    // The list of drawables follows the surface numbers, so index 4 is surface 4.
    QCOMPARE(envelope->GetDrawables(false).at(4), static_cast<IDrawable *>(envelope->GetSurface(4)));
    QCOMPARE(envelope->GetEnvelopeId(), qint64(5));
    QCOMPARE(envelope->GetUnifyType(), qint64(0));
    QCOMPARE(envelope->GetColumnCount(), qint64(2));
    // The last constructor argument, true, is enough to register the envelope; the test makes no
    // call of its own for it.
    QCOMPARE(CSelectableManager::Instance()->GetSelectablesOfSubItem(kEnvelopeViewer, zone->GetSimulationId(),
                                                                     zone->GetItemId(), CZone::kEnvelopeType),
             SelectableList{envelope});
}

void TestKelvoEnvelopeSelectable::cornerChanges_data()
{
    QTest::addColumn<IVector3D>("start");
    QTest::addColumn<IVector3D>("end");
    QTest::addColumn<int>("updates");

    // From (2, 3, 4) - (8, 9, 10) in a 20^3 zone.
    QTest::newRow("nothing changes") << IVector3D(2, 3, 4) << IVector3D(8, 9, 10) << 0;
    // One update is expected per corner component that changes, not per call or per surface: here
    // K goes from 4 to 1.
    QTest::newRow("only K of the start") << IVector3D(2, 3, 1) << IVector3D(8, 9, 10) << 1;
    QTest::newRow("the whole start") << IVector3D(1, 1, 1) << IVector3D(8, 9, 10) << 3;
    QTest::newRow("I of the end") << IVector3D(2, 3, 4) << IVector3D(20, 9, 10) << 1;
    QTest::newRow("both corners") << IVector3D(5, 3, 2) << IVector3D(6, 12, 10) << 4;
}

void TestKelvoEnvelopeSelectable::cornerChanges()
{
    QFETCH(IVector3D, start);
    QFETCH(IVector3D, end);
    QFETCH(int, updates);

    const CZone *zone = NewZone({20, 20, 20});
    auto *envelope = new CKelvoEnvelopeSelectable(CZone::kEnvelopeType, zone->GetSimulationId(), kEnvelopeViewer,
                                                  zone->GetItemId(), {2, 3, 4}, {8, 9, 10}, 1, true);
    // Created after the envelope, so signals sent during construction are not counted.
    QSignalSpy spy(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
    envelope->SetIJKMin(start);
    envelope->SetIJKMax(end);
    QCOMPARE(spy.count(), updates);
    QCOMPARE(envelope->GetIJKMin(), start);
    QCOMPARE(envelope->GetIJKMax(), end);
    CompareEnvelopeFaces(*envelope, start, end);
}

void TestKelvoEnvelopeSelectable::startPastTheOldEndIsRefused()
{
    // The surfaces keep a start no larger than their end; the zone orders
    // its calls around this (see the zone's own tests).
    const CZone *zone = NewZone({20, 20, 20});
    auto *envelope = new CKelvoEnvelopeSelectable(CZone::kEnvelopeType, zone->GetSimulationId(), kEnvelopeViewer,
                                                  zone->GetItemId(), {1, 1, 1}, {3, 3, 3}, 1, true);
    // The start I = 5 is past the end at 3, so the surfaces refuse it. The next call raises the
    // end to 8 but does not bring the refused start back, which leaves 1 to 8. With the end set
    // first, 5 would have been within bounds.
    envelope->SetIJKMin({5, 1, 1});
    envelope->SetIJKMax({8, 3, 3});
    QCOMPARE(envelope->GetSurface(1)->GetStart().x, qint64(1));
    QCOMPARE(envelope->GetSurface(1)->GetEnd().x, qint64(8));
}

void TestKelvoEnvelopeSelectable::texts()
{
    CZone *zone = NewZone({20, 20, 20});
    zone->SetNamePart(QStringLiteral("nacelle"), 0);
    auto *envelope = new CKelvoEnvelopeSelectable(CZone::kEnvelopeType, zone->GetSimulationId(), kEnvelopeViewer,
                                                  zone->GetItemId(), {1, 1, 1}, {5, 6, 7}, 1, true);
    QCOMPARE(envelope->GetColumnText(0), zone->GetFullName());
    // The column writes the corners without spaces, the status text below with spaces around
    // commas; the two formats are separate.
    QCOMPARE(envelope->GetColumnText(1), QStringLiteral("(1,1,1)-(5,6,7)"));
    QCOMPARE(envelope->GetColumnText(2), QStringLiteral(" "));
    const QString zoneText = GetItemStatusText(zone->GetSimulationId(), zone->GetItemId());
    // Makes sure the zone's text carries the name before it is used to build the expected string.
    QVERIFY(zoneText.contains(QStringLiteral("nacelle")));
    QCOMPARE(envelope->GetStatusbarString(),
             QStringLiteral("Envelope (1 , 1 , 1) - (5 , 6 , 7) [%1]").arg(zoneText));
}

void TestKelvoEnvelopeSelectable::itemOrder()
{
    const CZone *zone = NewZone({20, 20, 20});
    auto *envelope = new CKelvoEnvelopeSelectable(CZone::kEnvelopeType, zone->GetSimulationId(), kEnvelopeViewer,
                                                  zone->GetItemId(), {1, 1, 1}, {5, 6, 7}, 3, true);
    // Envelopes add 30000 to the zone's id, so a zone with id 3 gives 30003. The envelope's own
    // id, 3 in this test, is not part of it.
    QCOMPARE(envelope->GetItemOrder(), 30000 + zone->GetItemId());
    // A value set by hand takes the place of the computed order.
    envelope->SetItemOrder(12);
    QCOMPARE(envelope->GetItemOrder(), qint64(12));
}

void TestKelvoEnvelopeSelectable::copyForAnotherViewer()
{
    const CZone *zone = NewZone({20, 20, 20});
    auto *envelope = new CKelvoEnvelopeSelectable(CZone::kEnvelopeType, zone->GetSimulationId(), kEnvelopeViewer,
                                                  zone->GetItemId(), {1, 1, 1}, {5, 6, 7}, 2, true);
    // Moves the end from (5,6,7) after construction, so the copy has to take the current corners
    // and not the first ones.
    envelope->SetIJKMax({9, 6, 7});
    envelope->SetDisplayType(DisplayType_Wireframe, false);
    auto *copy = dynamic_cast<CKelvoEnvelopeSelectable *>(
        envelope->CloneForViewer(kEnvelopeCopyViewer, zone->GetItemId()));
    QVERIFY(copy);
    QCOMPARE(copy->GetViewerId(), kEnvelopeCopyViewer);
    QCOMPARE(copy->GetMask(), CZone::kEnvelopeType);
    QCOMPARE(copy->GetEnvelopeId(), qint64(2));
    CompareEnvelopeFaces(*copy, {1, 1, 1}, {9, 6, 7});
    // Wireframe was set on the envelope as a whole; reading it from the last surface shows that
    // the look reaches the copy's single surfaces.
    QCOMPARE(copy->GetSurface(5)->GetDisplayType(), int(DisplayType_Wireframe));
    QCOMPARE(CSelectableManager::Instance()->GetSelectablesOfSubItem(kEnvelopeCopyViewer, zone->GetSimulationId(),
                                                                     zone->GetItemId(), CZone::kEnvelopeType),
             SelectableList{copy});
}

// Supplies main for this test program; the moc include that follows is needed because the test
// class is declared in a source file.
QTEST_MAIN(TestKelvoEnvelopeSelectable)
#include "tst_kelvoenvelopeselectable.moc"
