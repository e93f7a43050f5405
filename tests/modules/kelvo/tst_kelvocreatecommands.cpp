// The "Create" commands and "Unify item data" in the program's main window,
// triggered through their actions: what each command makes of the active
// viewer's selection, what ends up selected, one undo entry per command
// that made something and none otherwise, and the copy of one zone's
// settings to the zones on the same grid block after the question.

#include "kelvowindowfixture.h"
#include "kelvoactionmetatype.h"
#include "../../core/itemidsteps.h"

#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/selectablemanager.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "ui/dock/dockwidget.h"
#include "ui/uiresources.h"

#include <QDockWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
using KelvoWindowFixture::Module;
using M = CKelvoModule;

const QString kCreateDefaultFaceKey = QStringLiteral("Data.DefaultFace");
// Zones 0 to 2 stand on one grid block, zone 3 on a block of its own.
constexpr int kCreateZoneCount = 4;
constexpr int kCreateUniqueZone = 3;
const IVector3D kCreateSharedDims(5, 4, 3);
constexpr qint64 kCreateEnvelopeMask = 8;
constexpr qint64 kCreateBCMask = 16;

QVector<qint64> CreateItemIds(const ISimulation &simulation)
{
    return simulation.GetItemIdsOfKind(-1);
}

// The item ids that are in after but not in before.
QVector<qint64> CreateNewIds(const QVector<qint64> &before, const QVector<qint64> &after)
{
    QVector<qint64> added;
    for (qint64 id : after) {
        if (!before.contains(id))
            added.append(id);
    }
    return added;
}

// Every selectable of the simulation in the viewer, by pointer.
QSet<ISelectable *> CreateSelectableSet(qint64 viewerId, qint64 simulationId, qint64 mask)
{
    QSet<ISelectable *> set;
    for (ISelectable *s : CSelectableManager::Instance()->GetSelectables(viewerId, simulationId, mask, false))
        set.insert(s);
    return set;
}

// Shown, even while the window itself is not.
bool CreateAnyDockVisible()
{
    for (const QDockWidget *dock : Module()->GetDocks()) {
        if (!dock->isHidden())
            return true;
    }
    return false;
}
} // namespace


class TestKelvoCreateCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void withoutSimulationNothingHappens();
    void itemCommands_data();
    void itemCommands();
    void bodyTakesTheSelectedZones();
    void senderOutsideTheFamilyMakesNothing();
    void envelopes_data();
    void envelopes();
    void forceOverlap_data();
    void forceOverlap();
    void boundaryConditionTypes_data();
    void boundaryConditionTypes();
    void conditionOnTheDefaultFace_data();
    void conditionOnTheDefaultFace();
    void selectedConditionGetsNoCondition();
    void postProcessing_data();
    void postProcessing();
    void streamlineIsAnnounced();
    void unifyCopiesToTheOccurrences();
    void unifyDoesNothing_data();
    void unifyDoesNothing();
    void unifyBodiesOfOccurringZones();
    void newItemsTakeUnusedIds_data();
    void newItemsTakeUnusedIds();

private:
    CKelvoSimulation *Simulation() const
    {
        return dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(m_simulationId));
    }
    qint64 Viewer() const { return m_window->GetActiveViewerId(); }
    CZone *Zone(int position) const;
    void SelectZones(const QVector<int> &positions);
    SelectableList Selected() const;
    // Triggers the action whether or not the menus offer it now: the
    // command's own checks are under test.
    void Fire(M::Action_e action);

    std::unique_ptr<KelvoWindowFixture::CWindow> m_fixture;
    CMainWindow *m_window = nullptr;
    std::unique_ptr<CScriptedPromptService> m_prompt;
    std::unique_ptr<QTemporaryDir> m_dir;
    qint64 m_simulationId = -1;
    QVector<qint64> m_zoneIds;
};

void TestKelvoCreateCommands::initTestCase()
{
    InitializeUiResources();
    m_fixture = std::make_unique<KelvoWindowFixture::CWindow>();
    QVERIFY(m_fixture->IsValid());
    m_window = m_fixture->window.get();
}

void TestKelvoCreateCommands::cleanupTestCase()
{
    m_window = nullptr;
    m_fixture.reset();
}

void TestKelvoCreateCommands::init()
{
    CPreferences::Instance()->SetInt64(kCreateDefaultFaceKey, 4, 4);
    m_prompt = std::make_unique<CScriptedPromptService>();
    Prompt::Install(m_prompt.get());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const SP3dBlock shared = MakeP3dBlock(kCreateSharedDims.x, kCreateSharedDims.y, kCreateSharedDims.z, 31);
    const QVector<SP3dBlock> blocks{shared, shared, shared, MakeP3dBlock(4, 3, 3, 32)};
    const QString grid = m_dir->filePath(QStringLiteral("blocks.xyz"));
    SP3dVariant variant;
    variant.marker = 4;
    QVERIFY(WriteBytes(grid, BuildPlot3D(variant, blocks)));
    m_simulationId = KelvoWindowFixture::ActiveSimulationWithZones(Viewer(), blocks, kCreateZoneCount, grid, true);
    QVERIFY(Simulation());
    m_zoneIds = CreateItemIds(*Simulation());
    QCOMPARE(m_zoneIds.size(), kCreateZoneCount);
    QCOMPARE(Module()->GetActiveSimulationId(), m_simulationId);
    QCOMPARE(Simulation()->GetUndoCount(), 0);
    // The docks follow the simulation, as the window has them do, so that
    // any of them could open.
    for (QDockWidget *dock : Module()->GetDocks()) {
        dock->hide();
        if (auto *kelvoDock = qobject_cast<CDockWidget *>(dock))
            kelvoDock->SetActiveSimulation(Viewer(), m_simulationId);
    }
}

void TestKelvoCreateCommands::cleanup()
{
    KelvoWindowFixture::CloseSimulations();
    CGridManager::Instance()->ClearCaches();
    CPreferences::Instance()->SetInt64(kCreateDefaultFaceKey, 4, 4);
    Prompt::Install(nullptr);
    m_prompt.reset();
    m_dir.reset();
    m_zoneIds.clear();
    m_simulationId = -1;
}

CZone *TestKelvoCreateCommands::Zone(int position) const
{
    return dynamic_cast<CZone *>(Simulation()->GetItem(m_zoneIds.at(position), -1));
}

void TestKelvoCreateCommands::SelectZones(const QVector<int> &positions)
{
    SelectableList list;
    for (int position : positions)
        list.append(Zone(position)->GetSelectable(Viewer()));
    CSelectableManager::Instance()->SetSelected(Viewer(), m_simulationId, list);
}

SelectableList TestKelvoCreateCommands::Selected() const
{
    return CSelectableManager::Instance()->GetSelectedSelectables(Viewer(), m_simulationId, -1);
}

void TestKelvoCreateCommands::Fire(M::Action_e action)
{
    QAction *trigger = Module()->GetAction(action);
    QVERIFY(trigger);
    trigger->setEnabled(true);
    trigger->trigger();
}

// ------------------------------------------------------------ items

void TestKelvoCreateCommands::withoutSimulationNothingHappens()
{
    KelvoWindowFixture::CloseSimulations();
    QVERIFY(!Module()->GetActiveSimulation());
    for (int action = M::Action_Surface; action <= M::Action_Unify; ++action) {
        if (action == M::Action_Modify || action == M::Action_PossibleForceOverlap)
            continue;
        Fire(static_cast<M::Action_e>(action));
    }
    QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
    QVERIFY(m_prompt->Transcript().isEmpty());
    QVERIFY(!CreateAnyDockVisible());
}

void TestKelvoCreateCommands::itemCommands_data()
{
    QTest::addColumn<M::Action_e>("action");
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<qint64>("subKind");
    QTest::addColumn<bool>("selected");
    QTest::newRow("Body") << M::Action_Body << CKelvoItem::kBodyKind << qint64(-1) << true;
    QTest::newRow("Formation") << M::Action_Formation << CKelvoItem::kFormationKind << qint64(-1) << true;
    QTest::newRow("Integrator") << M::Action_Integrator << CKelvoItem::kIntegratorKind << qint64(-1) << true;
    QTest::newRow("Vertex") << M::Action_Vertex << CKelvoItem::kVertexKind << qint64(-1) << false;
    QTest::newRow("Region") << M::Action_Region << CKelvoItem::kPhantomKind << qint64(0) << true;
    QTest::newRow("Ellipse") << M::Action_Ellipse << CKelvoItem::kPhantomKind << qint64(1) << true;
    QTest::newRow("Ellipsoid") << M::Action_Ellipsoid << CKelvoItem::kPhantomKind << qint64(2) << true;
    QTest::newRow("Cylinder") << M::Action_Cylinder << CKelvoItem::kPhantomKind << qint64(3) << true;
    QTest::newRow("Fan") << M::Action_Fan << CKelvoItem::kPhantomKind << qint64(4) << true;
}

void TestKelvoCreateCommands::itemCommands()
{
    QFETCH(M::Action_e, action);
    QFETCH(qint64, kind);
    QFETCH(qint64, subKind);
    QFETCH(bool, selected);
    CKelvoSimulation *simulation = Simulation();
    // What a new item of the kind is called when nobody names it.
    const qint64 probeId = simulation->CreateItem(kind, subKind, false, -1, -1, 0);
    const QString defaultName = simulation->GetItem(probeId, -1)->GetFullName();
    simulation->RemoveItem(probeId, 0);
    // Not a zone: a body takes no face as a child.
    ISelectable *face = CSelectableManager::Instance()
                            ->GetSelectablesOfSubItem(Viewer(), m_simulationId, m_zoneIds.at(1), 64)
                            .value(0);
    QVERIFY(face);
    CSelectableManager::Instance()->SetSelected(Viewer(), m_simulationId, {face});
    const QVector<qint64> before = CreateItemIds(*simulation);

    Fire(action);

    const QVector<qint64> added = CreateNewIds(before, CreateItemIds(*simulation));
    QCOMPARE(added.size(), 1);
    const CItem *item = simulation->GetItem(added.first(), -1);
    QCOMPARE(item->GetKind(), kind);
    QCOMPARE(item->GetSubKind(), subKind);
    QCOMPARE(item->GetFullName(), defaultName);
    QVERIFY(item->GetChildIds(-1, false).isEmpty());
    ISelectable *own = item->GetSelectable(Viewer());
    QVERIFY(own);
    if (selected)
        QCOMPARE(Selected(), SelectableList{own});
    else
        QCOMPARE(Selected(), SelectableList{face});
    QVERIFY(!CreateAnyDockVisible());
    QVERIFY(m_prompt->Transcript().isEmpty());
    QCOMPARE(simulation->GetUndoCount(), 1);

    simulation->Undo();
    QCOMPARE(CreateItemIds(*Simulation()), before);
    QCOMPARE(Simulation()->GetUndoCount(), 0);
}

void TestKelvoCreateCommands::bodyTakesTheSelectedZones()
{
    CKelvoSimulation *simulation = Simulation();
    SelectZones({2, 0, 3});
    // In the order the selectable manager gives them.
    QVector<qint64> zoneIds;
    for (const ISelectable *s : Selected())
        zoneIds.append(s->GetItemId());
    QCOMPARE(zoneIds.size(), 3);
    const QVector<qint64> before = CreateItemIds(*simulation);

    Fire(M::Action_Body);

    const QVector<qint64> added = CreateNewIds(before, CreateItemIds(*simulation));
    QCOMPARE(added.size(), 1);
    CItem *body = simulation->GetItem(added.first(), -1);
    QCOMPARE(body->GetKind(), CKelvoItem::kBodyKind);
    QCOMPARE(body->GetInt64List(QStringLiteral("#ChildIdList"), QVector<qint64>()), zoneIds);
    for (int position : {0, 2, 3})
        QCOMPARE(Zone(position)->GetParentId(), body->GetItemId());
    QCOMPARE(Zone(1)->GetParentId(), qint64(-1));
    QCOMPARE(Selected(), SelectableList{body->GetSelectable(Viewer())});
    QCOMPARE(simulation->GetUndoCount(), 1);

    simulation->Undo();
    QCOMPARE(CreateItemIds(*Simulation()), before);
    QCOMPARE(Zone(0)->GetParentId(), qint64(-1));
}

void TestKelvoCreateCommands::senderOutsideTheFamilyMakesNothing()
{
    CKelvoSimulation *simulation = Simulation();
    SelectZones({0});
    const QByteArray before = simulation->Save();
    // Called directly: no action sent it.
    Module()->SlotCreatePhantom();
    Module()->SlotCreateBC();
    // Sent by an action of neither family.
    QAction stray(QStringLiteral("Wall"), nullptr);
    QObject::connect(&stray, &QAction::triggered, Module(), &CKelvoModule::SlotCreatePhantom);
    QObject::connect(&stray, &QAction::triggered, Module(), &CKelvoModule::SlotCreateBC);
    stray.trigger();

    QCOMPARE(simulation->Save(), before);
    QCOMPARE(simulation->GetUndoCount(), 0);
    QCOMPARE(simulation->GetChangeDepth(), qint64(0));
}

// ------------------------------------------------------------ from the selection

void TestKelvoCreateCommands::envelopes_data()
{
    QTest::addColumn<QVector<int>>("zones");
    QTest::newRow("one zone") << QVector<int>{1};
    QTest::newRow("two zones") << QVector<int>{0, 3};
    QTest::newRow("no zone") << QVector<int>{};
}

void TestKelvoCreateCommands::envelopes()
{
    QFETCH(QVector<int>, zones);
    CKelvoSimulation *simulation = Simulation();
    SelectZones(zones);
    const QByteArray before = simulation->Save();

    Fire(M::Action_Envelope);

    for (int position = 0; position < kCreateZoneCount; ++position) {
        const CZone *zone = Zone(position);
        const bool chosen = zones.contains(position);
        QCOMPARE(zone->GetEnvelopeCount(), chosen ? 1 : 0);
        if (!chosen)
            continue;
        const qint64 id = zone->GetEnvelopeIds().first();
        QCOMPARE(zone->GetEnvelopeStart(id), IVector3D(1, 1, 1));
        QCOMPARE(zone->GetEnvelopeEnd(id), zone->GetDimensions());
    }
    const SelectableList envelopesSelected = CSelectableManager::FilterByMask(Selected(), kCreateEnvelopeMask);
    if (zones.size() == 1) {
        const CZone *zone = Zone(zones.first());
        const QList<CKelvoEnvelopeSelectable *> made =
            zone->GetEnvelopeSelectables(Viewer(), zone->GetEnvelopeIds().first());
        QCOMPARE(made.size(), 1);
        QCOMPARE(Selected(), SelectableList{made.first()});
    } else {
        QVERIFY(envelopesSelected.isEmpty());
    }
    QVERIFY(!CreateAnyDockVisible());
    QCOMPARE(simulation->GetUndoCount(), zones.isEmpty() ? 0 : 1);
    if (zones.isEmpty()) {
        QCOMPARE(simulation->Save(), before);
        return;
    }

    simulation->Undo();
    for (int position = 0; position < kCreateZoneCount; ++position)
        QCOMPARE(Zone(position)->GetEnvelopeCount(), 0);
    QVERIFY(CSelectableManager::Instance()
                ->GetSelectables(Viewer(), m_simulationId, kCreateEnvelopeMask, false)
                .isEmpty());
}

void TestKelvoCreateCommands::forceOverlap_data()
{
    QTest::addColumn<QVector<int>>("zones");
    QTest::newRow("two zones") << QVector<int>{0, 3};
    QTest::newRow("one zone") << QVector<int>{0};
    QTest::newRow("three zones") << QVector<int>{0, 1, 3};
}

void TestKelvoCreateCommands::forceOverlap()
{
    QFETCH(QVector<int>, zones);
    CKelvoSimulation *simulation = Simulation();
    SelectZones(zones);
    const QVector<qint64> before = CreateItemIds(*simulation);

    Fire(M::Action_ForceOverlap);

    const QVector<qint64> added = CreateNewIds(before, CreateItemIds(*simulation));
    if (zones.size() != 2) {
        QVERIFY(added.isEmpty());
        QCOMPARE(simulation->GetUndoCount(), 0);
        return;
    }
    QCOMPARE(added.size(), 1);
    const auto *forcing = dynamic_cast<const CForcing *>(simulation->GetItem(added.first(), -1));
    QVERIFY(forcing);
    for (int side = 0; side < 2; ++side) {
        const CZone *zone = Zone(zones.at(side));
        QCOMPARE(forcing->GetZoneId(side), zone->GetItemId());
        QCOMPARE(forcing->GetZoneFace(side), qint64(4));
        QCOMPARE(forcing->GetZoneIJKMin(side), IVector3D(1, 1, 1));
        QCOMPARE(forcing->GetZoneIJKMax(side), zone->GetDimensions());
    }
    QCOMPARE(Selected(), SelectableList{forcing->GetSelectable(Viewer())});
    QVERIFY(!CreateAnyDockVisible());
    QCOMPARE(simulation->GetUndoCount(), 1);

    simulation->Undo();
    QCOMPARE(CreateItemIds(*Simulation()), before);
}

void TestKelvoCreateCommands::boundaryConditionTypes_data()
{
    QTest::addColumn<M::Action_e>("action");
    QTest::addColumn<qint64>("type");
    QTest::newRow("Wall") << M::Action_Wall << qint64(0);
    QTest::newRow("Farfield") << M::Action_Farfield << qint64(1);
    QTest::newRow("Symmetry") << M::Action_Symmetry << qint64(2);
    QTest::newRow("Axis") << M::Action_Axis << qint64(3);
    QTest::newRow("Intake") << M::Action_Intake << qint64(7);
    QTest::newRow("Periodic") << M::Action_Periodic << qint64(4);
    QTest::newRow("Emesh") << M::Action_Emesh << qint64(6);
    QTest::newRow("Omesh") << M::Action_Omesh << qint64(5);
    QTest::newRow("None") << M::Action_NoCondition << qint64(8);
    // The model has no such type: nothing is made.
    QTest::newRow("Pressure Inlet") << M::Action_PressureInlet << qint64(-1);
}

void TestKelvoCreateCommands::boundaryConditionTypes()
{
    QFETCH(M::Action_e, action);
    QFETCH(qint64, type);
    CKelvoSimulation *simulation = Simulation();
    // Zone 0 is linked with zone 1 on the same block; zone 2 is on it too
    // but not linked.
    Zone(0)->SetLinked(true);
    Zone(1)->SetLinked(true);
    SelectZones({0});
    const QByteArray before = simulation->Save();

    Fire(action);

    if (type == -1) {
        QCOMPARE(simulation->Save(), before);
        QCOMPARE(simulation->GetUndoCount(), 0);
        return;
    }
    for (int position = 0; position < kCreateZoneCount; ++position) {
        const CZone *zone = Zone(position);
        const bool gets = position < 2;
        QCOMPARE(zone->GetBCCount(), gets ? 1 : 0);
        if (!gets)
            continue;
        const qint64 id = zone->GetBCIds().first();
        QCOMPARE(zone->GetInt64(QStringLiteral("BC.%1.BCType").arg(id), -9), type);
        QCOMPARE(zone->GetBCFaceIndex(id), qint64(4));
    }
    const CZone *own = Zone(0);
    const QList<CKelvoBCSelectable *> made = own->GetBCSelectables(Viewer(), own->GetBCIds().first());
    QCOMPARE(made.size(), 1);
    QCOMPARE(Selected(), SelectableList{made.first()});
    QVERIFY(!CreateAnyDockVisible());
    QCOMPARE(simulation->GetUndoCount(), 1);

    simulation->Undo();
    for (int position = 0; position < kCreateZoneCount; ++position)
        QCOMPARE(Zone(position)->GetBCCount(), 0);
    QVERIFY(CSelectableManager::Instance()->GetSelectables(Viewer(), m_simulationId, kCreateBCMask, false).isEmpty());
}

void TestKelvoCreateCommands::conditionOnTheDefaultFace_data()
{
    QTest::addColumn<qint64>("preference");
    QTest::newRow("k-min") << qint64(4);
    QTest::newRow("i-max") << qint64(1);
}

void TestKelvoCreateCommands::conditionOnTheDefaultFace()
{
    QFETCH(qint64, preference);
    CPreferences::Instance()->SetInt64(kCreateDefaultFaceKey, preference, 4);
    SelectZones({3});
    Fire(M::Action_Wall);
    const CZone *zone = Zone(kCreateUniqueZone);
    QCOMPARE(zone->GetBCCount(), 1);
    QCOMPARE(zone->GetBCFaceIndex(zone->GetBCIds().first()), preference);
    QCOMPARE(Simulation()->GetUndoCount(), 1);
}

void TestKelvoCreateCommands::selectedConditionGetsNoCondition()
{
    CKelvoSimulation *simulation = Simulation();
    CZone *zone = Zone(kCreateUniqueZone);
    const qint64 id = zone->AddBC(2, 1, true);
    const QList<CKelvoBCSelectable *> condition = zone->GetBCSelectables(Viewer(), id);
    QCOMPARE(condition.size(), 1);
    CSelectableManager::Instance()->SetSelected(Viewer(), m_simulationId, {condition.first()});
    const QByteArray before = simulation->Save();

    Fire(M::Action_Wall);

    QCOMPARE(simulation->Save(), before);
    QCOMPARE(Zone(kCreateUniqueZone)->GetBCCount(), 1);
    QCOMPARE(simulation->GetUndoCount(), 0);
}

// ------------------------------------------------------------ post-processing

void TestKelvoCreateCommands::postProcessing_data()
{
    QTest::addColumn<M::Action_e>("action");
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<QVector<int>>("zones");
    QTest::newRow("Surface") << M::Action_Surface << qint64(1) << QVector<int>{3};
    QTest::newRow("Coordinate Surface") << M::Action_CoordinateSurface << qint64(2) << QVector<int>{3};
    QTest::newRow("ISO Surface") << M::Action_ISOSurface << qint64(4) << QVector<int>{};
    QTest::newRow("Extreme Point") << M::Action_ExtremePoint << qint64(8192) << QVector<int>{3};
}

void TestKelvoCreateCommands::postProcessing()
{
    QFETCH(M::Action_e, action);
    QFETCH(qint64, mask);
    QFETCH(QVector<int>, zones);
    CKelvoSimulation *simulation = Simulation();
    SelectZones(zones);
    const QSet<ISelectable *> before = CreateSelectableSet(Viewer(), m_simulationId, mask);

    Fire(action);

    QSet<ISelectable *> made = CreateSelectableSet(Viewer(), m_simulationId, mask);
    made.subtract(before);
    QCOMPARE(made.size(), 1);
    QCOMPARE(Selected(), SelectableList{*made.begin()});
    QVERIFY(!CreateAnyDockVisible());
    QCOMPARE(simulation->GetUndoCount(), 1);

    simulation->Undo();
    QCOMPARE(CreateSelectableSet(Viewer(), m_simulationId, mask).size(), before.size());
}

void TestKelvoCreateCommands::streamlineIsAnnounced()
{
    constexpr qint64 streamlineMask = 524288;
    const QSet<ISelectable *> before = CreateSelectableSet(Viewer(), m_simulationId, streamlineMask);
    QTest::ignoreMessage(QtDebugMsg, "Streamlines created");

    Fire(M::Action_Streamlines);

    QSet<ISelectable *> made = CreateSelectableSet(Viewer(), m_simulationId, streamlineMask);
    made.subtract(before);
    QCOMPARE(made.size(), 1);
    QCOMPARE(Selected(), SelectableList{*made.begin()});
}

// ------------------------------------------------------------ unify

void TestKelvoCreateCommands::unifyCopiesToTheOccurrences()
{
    CKelvoSimulation *simulation = Simulation();
    CZone *source = Zone(1);
    source->SetNamePart(QStringLiteral("wing"), 0);
    source->SetInt64(QStringLiteral("1D.SpatialOrder"), 3, 0);
    source->AddBC(5, 1, false);
    const QByteArray settings = source->SaveExtraData();
    const QByteArray uniqueBefore = Zone(kCreateUniqueZone)->SaveExtraData();
    SelectZones({1});
    QSignalSpy refreshed(m_window, &CMainWindow::SignalRefreshDockWidgets);
    m_prompt->QueueButton(PromptButton_Yes);

    Fire(M::Action_Unify);

    QCOMPARE(m_prompt->Transcript().size(), 1);
    const CScriptedPromptService::SAsked &asked = m_prompt->Transcript().first();
    QCOMPARE(asked.icon, PromptIcon_Warning);
    QCOMPARE(asked.title, QStringLiteral("Unify Data"));
    QCOMPARE(asked.text, QStringLiteral("Would you like to unify the data of 'wing' with its 2 occurrence(s)?"));
    for (int position : {0, 2}) {
        const CZone *zone = Zone(position);
        QCOMPARE(zone->SaveExtraData(), settings);
        QCOMPARE(zone->GetNamePart(0), QStringLiteral("wing"));
        QCOMPARE(zone->GetInt64(QStringLiteral("1D.SpatialOrder"), 0), qint64(3));
        QCOMPARE(zone->GetBCCount(), 1);
        // The new condition has its selectable in the viewer.
        QCOMPARE(zone->GetBCSelectables(Viewer(), zone->GetBCIds().first()).size(), 1);
    }
    QCOMPARE(Zone(kCreateUniqueZone)->SaveExtraData(), uniqueBefore);
    QCOMPARE(simulation->GetUndoCount(), 1);
    QCOMPARE(refreshed.size(), 1);

    // A second unify finds nothing to copy.
    const QByteArray unified = simulation->Save();
    m_prompt->QueueButton(PromptButton_Yes);
    Fire(M::Action_Unify);
    QCOMPARE(m_prompt->Transcript().size(), 2);
    QCOMPARE(simulation->Save(), unified);
    QCOMPARE(simulation->GetUndoCount(), 1);

    // One undo puts back every occurrence.
    simulation->Undo();
    for (int position : {0, 2}) {
        QCOMPARE(Zone(position)->GetNamePart(0), QStringLiteral("zone%1").arg(position));
        QCOMPARE(Zone(position)->GetBCCount(), 0);
    }
    QCOMPARE(Zone(1)->SaveExtraData(), settings);
}

void TestKelvoCreateCommands::unifyDoesNothing_data()
{
    QTest::addColumn<QVector<int>>("zones");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("asked");
    QTest::newRow("answer No") << QVector<int>{0} << QString() << true;
    QTest::newRow("zone of its own") << QVector<int>{kCreateUniqueZone} << QString() << false;
    QTest::newRow("two occurrences selected") << QVector<int>{0, 1} << QString() << false;
    QTest::newRow("nothing selected") << QVector<int>{} << QString() << false;
    QTest::newRow("run directory") << QVector<int>{0} << QStringLiteral("run directory") << false;
    QTest::newRow("batch simulation") << QVector<int>{0} << QStringLiteral("batch") << false;
    QTest::newRow("batch record") << QVector<int>{0} << QStringLiteral("batch record") << false;
}

void TestKelvoCreateCommands::unifyDoesNothing()
{
    QFETCH(QVector<int>, zones);
    QFETCH(QString, setting);
    QFETCH(bool, asked);
    CKelvoSimulation *simulation = Simulation();
    Zone(0)->SetNamePart(QStringLiteral("wing"), 0);
    Zone(0)->AddBC(5, 1, false);
    if (setting == QLatin1String("run directory"))
        simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    else if (setting == QLatin1String("batch"))
        simulation->SetBatchFlag(1);
    else if (setting == QLatin1String("batch record"))
        simulation->SetBool(QStringLiteral("IsBatchMode"), true, false);
    SelectZones(zones);
    const QByteArray before = simulation->Save();
    QVector<QByteArray> settings;
    for (int position = 0; position < kCreateZoneCount; ++position)
        settings.append(Zone(position)->SaveExtraData());
    // Were anybody asked, the answer would be No only where the row says.
    m_prompt->QueueButton(asked ? PromptButton_No : PromptButton_Yes);

    Fire(M::Action_Unify);

    QCOMPARE(m_prompt->Transcript().size(), asked ? 1 : 0);
    QCOMPARE(simulation->Save(), before);
    for (int position = 0; position < kCreateZoneCount; ++position)
        QCOMPARE(Zone(position)->SaveExtraData(), settings.at(position));
    QCOMPARE(simulation->GetUndoCount(), 0);
}

void TestKelvoCreateCommands::unifyBodiesOfOccurringZones()
{
    CKelvoSimulation *simulation = Simulation();
    // Bodies of zones on one block are occurrences; a body of the zone of
    // its own is not.
    QVector<CBody *> bodies;
    for (int position : {0, 1, kCreateUniqueZone}) {
        const qint64 id = simulation->CreateItem(CKelvoItem::kBodyKind, -1, true, -1, -1, 0);
        auto *body = dynamic_cast<CBody *>(simulation->GetItem(id, -1));
        QVERIFY(body);
        body->AddChild(m_zoneIds.at(position), false);
        bodies.append(body);
    }
    bodies.at(0)->SetNamePart(QStringLiteral("fuselage"), 0);
    bodies.at(0)->SetMultiblock(true);
    bodies.at(0)->SetExternal(true);
    const QByteArray settings = bodies.at(0)->SaveExtraData();
    const QByteArray ownBefore = bodies.at(2)->SaveExtraData();
    const QVector<qint64> bodyIds{bodies.at(0)->GetItemId(), bodies.at(1)->GetItemId(), bodies.at(2)->GetItemId()};
    CSelectableManager::Instance()->SetSelected(Viewer(), m_simulationId, {bodies.at(0)->GetSelectable(Viewer())});
    m_prompt->QueueButton(PromptButton_Yes);

    Fire(M::Action_Unify);

    QCOMPARE(m_prompt->Transcript().size(), 1);
    QCOMPARE(m_prompt->Transcript().first().text,
             QStringLiteral("Would you like to unify the data of 'fuselage' with its 1 occurrence(s)?"));
    const auto *other = dynamic_cast<const CBody *>(simulation->GetItem(bodyIds.at(1), -1));
    QCOMPARE(other->SaveExtraData(), settings);
    QCOMPARE(other->GetNamePart(0), QStringLiteral("fuselage"));
    QVERIFY(other->IsMultiblock());
    QVERIFY(other->IsExternal());
    QCOMPARE(simulation->GetItem(bodyIds.at(2), -1)->SaveExtraData(), ownBefore);
    // The zones themselves keep their own settings.
    QCOMPARE(Zone(1)->GetNamePart(0), QStringLiteral("zone1"));
    QCOMPARE(simulation->GetUndoCount(), 1);
}

QTEST_MAIN(TestKelvoCreateCommands)
// ------------------------------------------------------------ ids

void TestKelvoCreateCommands::newItemsTakeUnusedIds_data()
{
    ItemIdSteps::AddRows({QStringLiteral("zone copy"), QStringLiteral("body"), QStringLiteral("forcing")});
}

void TestKelvoCreateCommands::newItemsTakeUnusedIds()
{
    QFETCH(QString, command);
    ItemIdSteps::SCommands commands;
    commands.simulation = [this] { return Simulation(); };
    commands.add = [this, command] {
        const QVector<qint64> before = CreateItemIds(*Simulation());
        if (command == QLatin1String("zone copy")) {
            SelectZones({kCreateUniqueZone});
            m_window->GetAction(CMainWindow::Action_Duplicate)->trigger();
        } else if (command == QLatin1String("body")) {
            ISelectable *face = CSelectableManager::Instance()
                                    ->GetSelectablesOfSubItem(Viewer(), m_simulationId, m_zoneIds.at(1), 64)
                                    .value(0);
            CSelectableManager::Instance()->SetSelected(Viewer(), m_simulationId, {face});
            Fire(M::Action_Body);
        } else {
            SelectZones({0, kCreateUniqueZone});
            Fire(M::Action_ForceOverlap);
        }
        const QVector<qint64> added = CreateNewIds(before, CreateItemIds(*Simulation()));
        return added.size() == 1 ? added.first() : qint64(-1);
    };
    commands.remove = [this](qint64 itemId) {
        CSelectableManager::Instance()->SetSelected(Viewer(), m_simulationId,
                                                    {Simulation()->GetItem(itemId, -1)->GetSelectable(Viewer())});
        m_prompt->QueueButton(PromptButton_Yes);
        m_window->GetAction(CMainWindow::Action_Delete)->trigger();
    };
    commands.reopen = [this] {
        const QString path = m_dir->filePath(QStringLiteral("case.vorna"));
        if (!Module()->SaveSimulation(path, m_simulationId))
            return false;
        KelvoWindowFixture::CloseSimulations();
        m_simulationId = Module()->OpenSimulation(path, -1);
        if (!Simulation())
            return false;
        CSimulationManager::Instance()->SetActiveSimulation(Viewer(), m_simulationId);
        return true;
    };
    ItemIdSteps::Run(commands);
}

#include "tst_kelvocreatecommands.moc"
