// The look of a Kelvo simulation in a view as bytes: the layout the writer
// makes, the reader on hand-laid and cut bytes, selectables reused, made and
// deleted per kind, records of items that are gone, and undo and redo on
// real selectables.

#include "kelvofixture.h"
#include "model/solverfixture.h"

#include "drawables/surfacedrawable.h"
#include "frame/selectablemanager.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/streamline/streamlineselectable.h"
#include "selectables/surfaceselectable.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "selectables/drawableshell.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QVector3D>
#include <QtTest>

#include <algorithm>

namespace
{
using namespace KelvoFixture;

const qint64 kLookViewer = 93;
constexpr qint64 kCoordinateKind = 2;
constexpr qint64 kStreamlineKind = 524288;
constexpr qint64 kIsoKind = 4;
constexpr qint64 kExtremeKind = 8192;

// A Kelvo simulation whose own display-state operations are under test; the
// rest of what the module adds does nothing. Extreme points are made here,
// or refused when the module has none to offer.
class CLookKelvoSimulation : public CKelvoSimulation
{
public:
    double GetModuleScale() const override { return 1.0; }
    bool WriteDisplayFile(qint64) override { return false; }
    bool ChooseDisplayFile(qint64) override { return false; }
    bool LoadDisplayFile(const QString &, qint64) override { return false; }
    void SelectAdjacent(qint64) override {}
    void ActivateSelection(qint64) override {}
    void DeleteSelection(qint64) override {}
    void DuplicateSelection(qint64) override {}
    void TransformSelection(const QList<ISelectable *> &, const STransform &, bool) override {}
    bool CanActivateSelection(qint64) override { return false; }
    bool CanDeleteSelection(qint64) override { return false; }
    bool CanDuplicateSelection(qint64) override { return false; }
    bool CanTransformSelection(qint64) override { return false; }
    qint64 CreateExtremePoints(qint64 viewerId, bool) override
    {
        if (!makesExtremePoints)
            return -1;
        return (new CExtremePointSelectable(kExtremeKind, GetSimulationId(), viewerId, -1, true))->GetSelectableId();
    }

    bool makesExtremePoints = true;
};

template <typename Kind>
QList<Kind *> OfKind(qint64 simulationId, qint64 mask)
{
    QList<Kind *> found;
    for (ISelectable *s : CSelectableManager::Instance()->GetSelectables(kLookViewer, simulationId, mask, false)) {
        if (auto *typed = dynamic_cast<Kind *>(s))
            found.append(typed);
    }
    return found;
}

template <typename Kind>
QVector<qint64> KelvoDisplayStateIdsOf(const QList<Kind *> &selectables)
{
    QVector<qint64> ids;
    for (const Kind *s : selectables)
        ids.append(s->GetSelectableId());
    return ids;
}

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestKelvoDisplayState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goldenBytes();
    void emptyBytesChangeNothing();
    void streamlinesReusedAndDeleted();
    void recordOfADeletedItemIsSkipped();
    void keptLookOfADeletedItemIsDropped_data();
    void keptLookOfADeletedItemIsDropped();
    void newKeptBytesForgetNothing();
    void extremePointsThatCannotBeMadeAreSkipped();
    void coordinatePlaneRestoredInOrder();
    void everyCutOfTheBytesIsRefused();
    void corruptCountsAreRefused_data();
    void corruptCountsAreRefused();
    void noViewer();
    void undoAndRedoASurface_data();
    void undoAndRedoASurface();
    void displayJson();

private:
    // Two zones, a phantom, a forcing between the zones and a vertex, shown
    // in the viewer; a coordinate surface, a streamline, an ISO surface on
    // both zones and extreme points.
    void BuildScene();
    qint64 Sim() const { return m_simulation->GetSimulationId(); }
    qint64 AddStreamline();
    // The look and the ids of every selectable of the simulation.
    QByteArray Snapshot() const;

    std::unique_ptr<CEnvironment> m_environment;
    CLookKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    CZone *m_zoneA = nullptr;
    CZone *m_zoneB = nullptr;
    CItem *m_phantom = nullptr;
    CForcing *m_forcing = nullptr;
    CItem *m_vertex = nullptr;
};

void TestKelvoDisplayState::initTestCase()
{
    QVERIFY(LoadSolverTestSpecies());
}

void TestKelvoDisplayState::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CLookKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kLookViewer});
}

void TestKelvoDisplayState::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

qint64 TestKelvoDisplayState::AddStreamline()
{
    auto *streamline = new CStreamlineSelectable(kStreamlineKind, Sim(), kLookViewer, -1, true,
                                                 new TOwnableDrawable<CMultiLineDrawable>(Sim(), kLookViewer, -1),
                                                 new TOwnableDrawable<CPointCloudDrawable>(Sim(), kLookViewer, -1));
    return streamline->GetSelectableId();
}

void TestKelvoDisplayState::BuildScene()
{
    const auto make = [this](qint64 kind, qint64 sub) {
        return m_simulation->GetItem(m_simulation->CreateItem(kind, sub, false, -1, -1, 0), -1);
    };
    m_zoneA = dynamic_cast<CZone *>(make(CKelvoItem::kZoneKind, -1));
    m_zoneB = dynamic_cast<CZone *>(make(CKelvoItem::kZoneKind, -1));
    QVERIFY(m_zoneA && m_zoneB);
    m_zoneA->SetDimensions({5, 4, 3});
    m_zoneB->SetDimensions({4, 4, 4});
    m_zoneA->SetNamePart(QStringLiteral("wing"), 0);
    m_zoneB->SetNamePart(QStringLiteral("tail"), 0);
    m_phantom = make(CKelvoItem::kPhantomKind, CPhantom::kCylinderShape);
    m_forcing = dynamic_cast<CForcing *>(make(CKelvoItem::kForcingKind, -1));
    m_vertex = make(CKelvoItem::kVertexKind, -1);
    QVERIFY(m_phantom && m_forcing && m_vertex);
    m_forcing->SetZone(0, m_zoneA->GetItemId(), 1, IVector3D(5, 1, 1), IVector3D(5, 4, 3));
    m_forcing->SetZone(1, m_zoneB->GetItemId(), 0, IVector3D(1, 1, 1), IVector3D(1, 4, 4));
    for (CItem *item : {static_cast<CItem *>(m_zoneA), static_cast<CItem *>(m_zoneB), m_phantom,
                        static_cast<CItem *>(m_forcing), m_vertex})
        item->CreateSelectables(kLookViewer);
    m_zoneA->AddBC(0, 0, true);

    auto *coordinate = new CCoordinateSurfaceSelectable(kCoordinateKind, Sim(), kLookViewer, -1, true);
    coordinate->GetIntersector()->SetPlane(DVector3D(0.0, 0.0, 1.0), 0.25);
    coordinate->GetIntersector()->SetRange(QPointF(-1.0, 2.0));
    AddStreamline();
    const qint64 iso = CreateISOSurfaceSelectable(m_simulation, kLookViewer, false, kIsoKind);
    auto *isoSurface = dynamic_cast<CISOSurfaceSelectable *>(CSelectableManager::Instance()->GetSelectable(kLookViewer, -1, iso));
    QVERIFY(isoSurface);
    isoSurface->SetSubjectItems({m_zoneA->GetItemId(), m_zoneB->GetItemId()});
    m_simulation->CreateExtremePoints(kLookViewer, false);
}

QByteArray TestKelvoDisplayState::Snapshot() const
{
    QByteArray bytes = m_simulation->WriteDisplayState(kLookViewer);
    QDataStream out(&bytes, QIODevice::Append);
    out << KelvoDisplayStateIdsOf(CSelectableManager::Instance()->GetSelectables(kLookViewer, Sim(), -1, false));
    return bytes;
}

void TestKelvoDisplayState::goldenBytes()
{
    BuildScene();
    if (QTest::currentTestFailed())
        return;
    const auto coordinate = OfKind<CCoordinateSurfaceSelectable>(Sim(), kCoordinateKind);
    const auto streamlines = OfKind<CStreamlineSelectable>(Sim(), kStreamlineKind);
    const auto isos = OfKind<CISOSurfaceSelectable>(Sim(), kIsoKind);
    const auto extremes = OfKind<CExtremePointSelectable>(Sim(), kExtremeKind);
    QCOMPARE(coordinate.size(), 1);
    QCOMPARE(streamlines.size(), 1);
    QCOMPARE(isos.size(), 1);
    QCOMPARE(extremes.size(), 1);

    QByteArray golden;
    QDataStream out(&golden, QIODevice::WriteOnly);
    // Zones, the phantom, the forcing, the vertex: kind by kind.
    out << qint64(5);
    for (const CItem *item : {static_cast<const CItem *>(m_zoneA), static_cast<const CItem *>(m_zoneB),
                              static_cast<const CItem *>(m_phantom), static_cast<const CItem *>(m_forcing),
                              static_cast<const CItem *>(m_vertex)})
        out << item->GetReference() << item->SaveDisplayState(kLookViewer);
    // The normal as three doubles, the value, the range as two doubles.
    out << qint64(1) << 0.0 << 0.0 << 1.0 << 0.25 << -1.0 << 2.0 << coordinate.first()->SaveState();
    out << qint64(1) << streamlines.first()->SaveState();
    // The subject count alone is 32-bit.
    out << qint64(1) << qint32(2) << m_zoneA->GetReference() << m_zoneB->GetReference() << isos.first()->SaveState();
    out << qint64(1) << extremes.first()->SaveState();

    QCOMPARE(m_simulation->WriteDisplayState(kLookViewer), golden);
    // The zone's own bytes carry its condition.
    QVERIFY(m_zoneA->SaveDisplayState(kLookViewer).size() > m_zoneB->SaveDisplayState(kLookViewer).size());

    const QByteArray before = Snapshot();
    QVERIFY(m_simulation->ReadDisplayState(golden, kLookViewer, 1.0));
    FlushDeletes();
    QCOMPARE(Snapshot(), before);
}

void TestKelvoDisplayState::emptyBytesChangeNothing()
{
    BuildScene();
    const QByteArray before = Snapshot();
    QVERIFY(m_simulation->ReadDisplayState(QByteArray(), kLookViewer, 1.0));
    QVERIFY(m_simulation->ReadDisplayState(QByteArray(), -1, 1.0));
    FlushDeletes();
    QCOMPARE(Snapshot(), before);
}

void TestKelvoDisplayState::streamlinesReusedAndDeleted()
{
    BuildScene();
    AddStreamline();
    AddStreamline();
    auto saved = OfKind<CStreamlineSelectable>(Sim(), kStreamlineKind);
    QCOMPARE(saved.size(), 3);
    saved.at(1)->SetVisible(false, false);
    const QByteArray bytes = m_simulation->WriteDisplayState(kLookViewer);
    saved.at(1)->SetVisible(true, false);
    AddStreamline();
    AddStreamline();
    const QVector<qint64> five = KelvoDisplayStateIdsOf(OfKind<CStreamlineSelectable>(Sim(), kStreamlineKind));
    QCOMPARE(five.size(), 5);

    QVERIFY(m_simulation->ReadDisplayState(bytes, kLookViewer, 1.0));
    FlushDeletes();
    const auto after = OfKind<CStreamlineSelectable>(Sim(), kStreamlineKind);
    QCOMPARE(KelvoDisplayStateIdsOf(after), five.mid(0, 3));
    QVERIFY(after.at(0)->IsVisible(false));
    QVERIFY(!after.at(1)->IsVisible(false));
    QVERIFY(after.at(2)->IsVisible(false));
}

void TestKelvoDisplayState::recordOfADeletedItemIsSkipped()
{
    BuildScene();
    auto *coordinate = OfKind<CCoordinateSurfaceSelectable>(Sim(), kCoordinateKind).first();
    coordinate->SetVisible(false, false);
    const QByteArray bytes = m_simulation->WriteDisplayState(kLookViewer);
    const QByteArray zoneBLook = m_zoneB->SaveDisplayState(kLookViewer);
    coordinate->SetVisible(true, false);
    // The second zone changes its look, then the first zone goes.
    m_zoneB->GetSelectable(kLookViewer)->SetVisible(false, true);
    QVERIFY(m_zoneB->SaveDisplayState(kLookViewer) != zoneBLook);
    m_simulation->RemoveItem(m_zoneA->GetItemId(), 0);
    m_zoneA = nullptr;
    FlushDeletes();

    QVERIFY(m_simulation->ReadDisplayState(bytes, kLookViewer, 1.0));
    FlushDeletes();
    QCOMPARE(m_zoneB->SaveDisplayState(kLookViewer), zoneBLook);
    QVERIFY(!OfKind<CCoordinateSurfaceSelectable>(Sim(), kCoordinateKind).first()->IsVisible(false));
    // The ISO surface keeps the subject that is still there.
    const auto isos = OfKind<CISOSurfaceSelectable>(Sim(), kIsoKind);
    QCOMPARE(isos.size(), 1);
    QCOMPARE(isos.first()->GetSubjectItems(), QVector<qint64>{m_zoneB->GetItemId()});
}

// The bytes kept from the last open or save (viewer -1): a zone, boundary
// condition or envelope deleted since gives its look to nothing that takes
// its id later.
void TestKelvoDisplayState::keptLookOfADeletedItemIsDropped_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("zone") << 0;
    QTest::newRow("boundary condition") << 1;
    QTest::newRow("envelope") << 2;
}

void TestKelvoDisplayState::keptLookOfADeletedItemIsDropped()
{
    QFETCH(int, what);
    BuildScene();
    if (QTest::currentTestFailed())
        return;
    const qint64 zoneId = m_zoneB->GetItemId();
    const qint64 condition = m_zoneA->AddBC(2, 0, true);
    const qint64 envelope = m_zoneA->AddEnvelope({1, 1, 1}, {2, 2, 2}, true);
    const auto hiddenOnes = [&]() {
        QList<ISelectable *> found;
        if (what == 0) {
            for (CItem *item : m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind)) {
                if (item->GetItemId() == zoneId)
                    found.append(item->GetSelectable(kLookViewer));
            }
        } else if (what == 1) {
            for (ISelectable *s : m_zoneA->GetBCSelectables(kLookViewer, condition))
                found.append(s);
        } else {
            for (ISelectable *s : m_zoneA->GetEnvelopeSelectables(kLookViewer, envelope))
                found.append(s);
        }
        found.removeAll(nullptr);
        found.erase(std::remove_if(found.begin(), found.end(), [](ISelectable *s) { return s->IsVisible(false); }),
                    found.end());
        return found;
    };
    if (what == 0)
        m_zoneB->GetSelectable(kLookViewer)->SetVisible(false, false);
    else if (what == 1)
        m_zoneA->GetBCSelectables(kLookViewer, condition).first()->SetVisible(false, false);
    else
        m_zoneA->GetEnvelopeSelectables(kLookViewer, envelope).first()->SetVisible(false, false);
    QCOMPARE(hiddenOnes().size(), 1);
    m_simulation->SetSavedDisplayBytes(m_simulation->WriteDisplayState(kLookViewer));

    // Deleted, and something new in its place: under the same id for a zone;
    // a condition or envelope takes a new id, as ids in their group are
    // never handed out twice.
    if (what == 0) {
        m_simulation->RemoveItem(zoneId, 0);
        m_zoneB = nullptr;
        FlushDeletes();
        QCOMPARE(m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, zoneId, 0), zoneId);
        CItem *newcomer = m_simulation->GetItem(zoneId, -1);
        QVERIFY(newcomer);
        newcomer->SetNamePart(QStringLiteral("tail"), 0);
        newcomer->SetDimensions({4, 4, 4});
        newcomer->CreateSelectables(kLookViewer);
    } else if (what == 1) {
        m_zoneA->RemoveBC(condition);
        FlushDeletes();
        QVERIFY(m_zoneA->AddBC(4, 0, true) != condition);
    } else {
        m_zoneA->RemoveEnvelope(envelope);
        FlushDeletes();
        QVERIFY(m_zoneA->AddEnvelope({2, 2, 2}, {3, 3, 3}, true) != envelope);
    }
    QVERIFY(hiddenOnes().isEmpty());

    QVERIFY(m_simulation->ReadDisplayState(m_simulation->WriteDisplayState(-1), kLookViewer, 1.0));
    FlushDeletes();
    QVERIFY(hiddenOnes().isEmpty());
    // The zone's first condition keeps its selectable; the ISO surface does
    // not take the new zone for the old one.
    QCOMPARE(m_zoneA->GetBCSelectables(kLookViewer, 1).size(), 1);
    const auto isos = OfKind<CISOSurfaceSelectable>(Sim(), kIsoKind);
    QCOMPARE(isos.size(), 1);
    const QVector<qint64> subjects =
        what == 0 ? QVector<qint64>{m_zoneA->GetItemId()} : QVector<qint64>{m_zoneA->GetItemId(), zoneId};
    QCOMPARE(isos.first()->GetSubjectItems(), subjects);
}

void TestKelvoDisplayState::newKeptBytesForgetNothing()
{
    BuildScene();
    if (QTest::currentTestFailed())
        return;
    const QByteArray look = m_simulation->WriteDisplayState(kLookViewer);
    m_simulation->SetSavedDisplayBytes(look);
    m_simulation->RemoveItem(m_zoneB->GetItemId(), 0);
    m_zoneB = nullptr;
    FlushDeletes();
    QVERIFY(m_simulation->WriteDisplayState(-1) != look);
    // A save keeps what it was given.
    m_simulation->SetSavedDisplayBytes(look);
    QCOMPARE(m_simulation->WriteDisplayState(-1), look);
}

void TestKelvoDisplayState::extremePointsThatCannotBeMadeAreSkipped()
{
    BuildScene();
    m_simulation->CreateExtremePoints(kLookViewer, false);
    AddStreamline();
    const QByteArray bytes = m_simulation->WriteDisplayState(kLookViewer);
    const QByteArray before = Snapshot();
    // None left to reuse, and none can be made.
    for (CExtremePointSelectable *s : OfKind<CExtremePointSelectable>(Sim(), kExtremeKind))
        CSelectableManager::Instance()->DeleteSelectable(s, true);
    for (CStreamlineSelectable *s : OfKind<CStreamlineSelectable>(Sim(), kStreamlineKind))
        CSelectableManager::Instance()->DeleteSelectable(s, true);
    FlushDeletes();
    m_simulation->makesExtremePoints = false;

    QVERIFY(m_simulation->ReadDisplayState(bytes, kLookViewer, 1.0));
    FlushDeletes();
    QVERIFY(OfKind<CExtremePointSelectable>(Sim(), kExtremeKind).isEmpty());
    // The kinds before them were made.
    QCOMPARE(OfKind<CStreamlineSelectable>(Sim(), kStreamlineKind).size(), 2);
    QVERIFY(Snapshot() != before);
}

void TestKelvoDisplayState::coordinatePlaneRestoredInOrder()
{
    BuildScene();
    auto *coordinate = OfKind<CCoordinateSurfaceSelectable>(Sim(), kCoordinateKind).first();
    // A value outside the saved range is brought into it.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(0) << qint64(1) << QVector3D(1.0f, 0.0f, 0.0f) << 7.5 << QPointF(0.5, 3.0)
        << coordinate->SaveState() << qint64(0) << qint64(0) << qint64(0);
    QVERIFY(m_simulation->ReadDisplayState(bytes, kLookViewer, 1.0));
    FlushDeletes();
    const auto after = OfKind<CCoordinateSurfaceSelectable>(Sim(), kCoordinateKind);
    QCOMPARE(after.size(), 1);
    const CPlaneIntersector *plane = after.first()->GetIntersector();
    QCOMPARE(plane->GetNormal(), DVector3D(1.0, 0.0, 0.0));
    QCOMPARE(plane->GetRange(), QPointF(0.5, 3.0));
    QCOMPARE(plane->GetOffset(), 3.0);
    // The lists that were empty took their selectables away.
    QVERIFY(OfKind<CStreamlineSelectable>(Sim(), kStreamlineKind).isEmpty());
    QVERIFY(OfKind<CISOSurfaceSelectable>(Sim(), kIsoKind).isEmpty());
    QVERIFY(OfKind<CExtremePointSelectable>(Sim(), kExtremeKind).isEmpty());
}

void TestKelvoDisplayState::everyCutOfTheBytesIsRefused()
{
    BuildScene();
    const QByteArray bytes = m_simulation->WriteDisplayState(kLookViewer);
    // A whole state would delete these and restore the zone's look.
    AddStreamline();
    m_simulation->CreateExtremePoints(kLookViewer, false);
    m_zoneA->GetSelectable(kLookViewer)->SetVisible(false, true);
    const QByteArray before = Snapshot();
    for (int length = 1; length < bytes.size(); ++length) {
        QVERIFY2(!m_simulation->ReadDisplayState(bytes.left(length), kLookViewer, 1.0),
                 qPrintable(QString::number(length)));
        FlushDeletes();
        QCOMPARE(Snapshot(), before);
    }
    QVERIFY(m_simulation->ReadDisplayState(bytes, kLookViewer, 1.0));
    FlushDeletes();
    QCOMPARE(m_simulation->WriteDisplayState(kLookViewer), bytes);
}

void TestKelvoDisplayState::corruptCountsAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const auto laid = [](const std::function<void(QDataStream &)> &write) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        write(out);
        return bytes;
    };
    QTest::newRow("negative item count") << laid([](QDataStream &out) { out << qint64(-1); });
    QTest::newRow("huge item count") << laid([](QDataStream &out) { out << (qint64(1) << 62) << QByteArray(); });
    QTest::newRow("huge coordinate count")
        << laid([](QDataStream &out) { out << qint64(0) << (qint64(1) << 40) << QByteArray(64, 'x'); });
    QTest::newRow("huge reference length")
        << laid([](QDataStream &out) { out << qint64(1) << quint32(0x7ffffff0) << QByteArray(16, 'x'); });
    QTest::newRow("huge ISO subject count") << laid([](QDataStream &out) {
        out << qint64(0) << qint64(0) << qint64(0) << qint64(1) << qint32(0x7fffffff) << QByteArray();
    });
    QTest::newRow("negative ISO subject count") << laid([](QDataStream &out) {
        out << qint64(0) << qint64(0) << qint64(0) << qint64(1) << qint32(-3) << QByteArray() << qint64(0);
    });
    QTest::newRow("huge extreme count")
        << laid([](QDataStream &out) { out << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(1000); });
}

void TestKelvoDisplayState::corruptCountsAreRefused()
{
    QFETCH(QByteArray, bytes);
    BuildScene();
    const QByteArray before = Snapshot();
    QVERIFY(!m_simulation->ReadDisplayState(bytes, kLookViewer, 1.0));
    FlushDeletes();
    QCOMPARE(Snapshot(), before);
}

void TestKelvoDisplayState::noViewer()
{
    BuildScene();
    m_simulation->SetSavedDisplayBytes(QByteArrayLiteral("kept"));
    QCOMPARE(m_simulation->WriteDisplayState(-1), QByteArrayLiteral("kept"));
    const QByteArray before = Snapshot();
    QVERIFY(!m_simulation->ReadDisplayState(m_simulation->WriteDisplayState(kLookViewer), -1, 1.0));
    QCOMPARE(Snapshot(), before);
}

void TestKelvoDisplayState::undoAndRedoASurface_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::newRow("set-up") << CKelvoSimulation::kSetUpMode;
    // Its snapshots hold no data: the views alone come back.
    QTest::newRow("run directory") << CKelvoSimulation::kAnalysisMode;
}

void TestKelvoDisplayState::undoAndRedoASurface()
{
    QFETCH(qint64, mode);
    m_simulation->SetMode(mode);
    BuildScene();
    // Undo may load the record afresh: the zone is found by its id.
    const qint64 zoneId = m_zoneA->GetItemId();
    m_zoneA = m_zoneB = nullptr;
    const QByteArray record = m_simulation->Save();
    const auto surfacesOf = [this, zoneId] {
        QList<CSurfaceSelectable *> found;
        for (ISelectable *s :
             DocumentHost::Get()->GetSelectablesOfSubItem(kLookViewer, Sim(), zoneId, CZone::kSurfaceType)) {
            auto *surface = dynamic_cast<CSurfaceSelectable *>(s);
            if (surface && surface->GetMask() == CZone::kSurfaceType)
                found.append(surface);
        }
        return found;
    };

    m_simulation->BeginChange();
    auto *surface = new CSurfaceSelectable(CZone::kSurfaceType, Sim(), kLookViewer, zoneId, 1, 3, IVector3D(1, 3, 1),
                                           IVector3D(5, 3, 3), true);
    m_simulation->GetItem(zoneId, -1)->GetSelectable(kLookViewer)->AddChild(surface, false);
    surface->SetVisible(false, false);
    m_simulation->EndChange(false);
    QCOMPARE(m_simulation->GetUndoCount(), 1);

    m_simulation->Undo();
    FlushDeletes();
    QVERIFY(surfacesOf().isEmpty());
    QCOMPARE(m_simulation->Save(), record);

    m_simulation->Redo();
    FlushDeletes();
    const QList<CSurfaceSelectable *> back = surfacesOf();
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first()->GetDirection(), 1);
    QCOMPARE(back.first()->GetPosition(1), qint64(3));
    QCOMPARE(back.first()->GetRangeEnd(), IVector3D(5, 3, 3));
    QVERIFY(!back.first()->IsVisible(false));
    QCOMPARE(m_simulation->Save(), record);
}

void TestKelvoDisplayState::displayJson()
{
    BuildScene();
    const QJsonObject json = m_simulation->BuildDisplayJson(kLookViewer);
    QCOMPARE(json.keys(),
             (QStringList{"coordinateSurfaces", "extremePoints", "isoSurfaces", "meshBlocks", "streamlines"}));
    const QJsonArray blocks = json.value("meshBlocks").toArray();
    QCOMPARE(blocks.size(), 5);
    QCOMPARE(blocks.at(0).toObject().value("blockName").toString(), QStringLiteral("wing"));
    QCOMPARE(blocks.at(0).toObject().value("disp").toObject(), m_zoneA->ToJson(kLookViewer));
    QCOMPARE(blocks.at(1).toObject().value("blockName").toString(), QStringLiteral("tail"));
    QCOMPARE(json.value("coordinateSurfaces").toArray().at(0).toObject().keys(), QStringList{"selectable"});
    QCOMPARE(json.value("streamlines").toArray().size(), 1);
    QCOMPARE(json.value("extremePoints").toArray().size(), 1);
    const QJsonObject iso = json.value("isoSurfaces").toArray().at(0).toObject();
    QCOMPARE(iso.value("itemNames").toArray(), QJsonArray({"wing", "tail"}));
    QVERIFY(iso.value("drawables").isArray());
}

QTEST_MAIN(TestKelvoDisplayState)
#include "tst_kelvodisplaystate.moc"
