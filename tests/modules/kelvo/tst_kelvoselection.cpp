// The Kelvo simulation's commands on a viewer's selection: the checks that
// enable Enter, Delete, Duplicate and the transforms, Enter itself, Delete
// with its questions and removal order, and Duplicate.

#include "kelvofixture.h"

#include "frame/selectablemanager.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/surfaceselectable.h"

#include <QGuiApplication>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

// init() shows the simulation in this one viewer, and the picks, selections and commands below
// name it too. A selectable made for another viewer id would not be found by these lookups.
const qint64 kPickViewer = 61;

// The selection commands under test are the simulation's own; only what
// other concerns add is stubbed, and removals are recorded.
class CSelectionKelvoSimulation : public CKelvoSimulation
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
    // The kind is read before the base class runs, because afterwards the id no longer leads to
    // the item. An id without an item is recorded as -1, so a stray removal shows up in the list
    // instead of passing unseen.
    void RemoveItem(qint64 itemId, qint64 secondaryKey) override
    {
        const CItem *item = GetItem(itemId, -1);
        removedKinds.append(item ? item->GetKind() : -1);
        CKelvoSimulation::RemoveItem(itemId, secondaryKey);
    }

    // Holds one entry per RemoveItem call, in call order. Nothing clears it: each test gets a new
    // simulation from init() and so starts with an empty list.
    QVector<qint64> removedKinds;
};

// A selectable of a type no Kelvo class makes here (a streamline).
class CLoosePickSelectable : public CSelectable
{
public:
    CLoosePickSelectable(qint64 mask, qint64 simulationId, qint64 viewerId)
        : CSelectable(mask, simulationId, viewerId, -1, true)
    {
    }
    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QByteArray SaveDisplayState() const override { return QByteArray(); }
    bool LoadDisplayState(const QByteArray &) const override { return false; }
};

CSelectableManager *Picks()
{
    return CSelectableManager::Instance();
}
} // namespace

// QtTest runs the private slots as tests, with init() before and cleanup() after each test or data
// row. A slot ending in _data fills the table for the slot of the same name, so a renamed test
// needs its table renamed with it.
class TestKelvoSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checks_data();
    void checks();
    void enterOpensSeveralZonesWithOneSignal();
    void enterOpensNothingForMixedItems();
    void deleteAsksWithTheItemCount();
    void deleteFormation_data();
    void deleteFormation();
    void deleteRemovesKindsInOrder();
    void batchRunDeletesNothing();
    void subItemsGoWithoutQuestion();
    void deleteEveryViewer();
    void duplicateBodyWithItsZonesOnce();
    void duplicateConditionsWithinTheirZone();
    void duplicateOneSurfaceSelectsTheCopy_data();
    void duplicateOneSurfaceSelectsTheCopy();

private:
    CItem *NewItem(qint64 kind, qint64 subKind = -1);
    CZone *NewZone();
    ISelectable *FaceOf(const CZone &zone, int face) const;
    void Select(const QList<ISelectable *> &selectables);
    // Counts throughout the simulation, whether or not an item sits inside another. Zones within a
    // body are therefore part of the zone count.
    int CountOfKind(qint64 kind) const { return m_simulation->GetItemsOfKind(kind).size(); }

    std::unique_ptr<CEnvironment> m_environment;
    // The test holds this pointer without deleting it; cleanup() only clears it, so no test may
    // use it after that.
    CSelectionKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

// A new environment and simulation for every row keep queued answers, the prompt transcript and
// items from leaking into the next one. The simulation must exist before CShown, which takes it
// together with the viewers to show it in.
void TestKelvoSelection::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CSelectionKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kPickViewer});
}

// Undoes init() backwards: the showing ends first, since it was set up with the simulation, and
// the environment goes last.
void TestKelvoSelection::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Makes an item and its selectables, and returns null if the item could not be made. The -1 given
// to CreateSelectables names no single viewer; callers then fetch the selectable of kPickViewer.
CItem *TestKelvoSelection::NewItem(qint64 kind, qint64 subKind)
{
    const qint64 id = m_simulation->CreateItem(kind, subKind, false, -1, -1, 0);
    CItem *item = m_simulation->GetItem(id, -1);
    // The size has to be set before the selectables are created. Ranges used later, such as (2, 4,
    // 1) to (4, 4, 3), are chosen to fit in these 5 x 4 x 3 points.
    if (item && kind == CKelvoItem::kZoneKind)
        item->SetDimensions(IVector3D(5, 4, 3));
    if (item)
        item->CreateSelectables(-1);
    return item;
}

CZone *TestKelvoSelection::NewZone()
{
    return dynamic_cast<CZone *>(NewItem(CKelvoItem::kZoneKind));
}

// Searches the selectables filed under the zone's item id for a surface with the wanted face
// number. The result is null when there is none, so callers have to check before they select it.
ISelectable *TestKelvoSelection::FaceOf(const CZone &zone, int face) const
{
    for (ISelectable *s :
         Picks()->GetSelectablesOfSubItem(kPickViewer, m_simulation->GetSimulationId(), zone.GetItemId(), 64)) {
        const auto *surface = dynamic_cast<const CSurfaceSelectable *>(s);
        if (surface && surface->GetFaceNumber() == face)
            return s;
    }
    return nullptr;
}

// The manager keeps the selection per viewer and simulation. The commands under test are given
// only the viewer id, so a test has to set its picks here before it calls one.
void TestKelvoSelection::Select(const QList<ISelectable *> &selectables)
{
    Picks()->SetSelected(kPickViewer, m_simulation->GetSimulationId(), selectables);
}

// A row names what to pick, then the mode, then the four expected answers in the order open,
// delete, duplicate, transform. The names are turned into selectables by checks(), so a new name
// also needs a branch there.
void TestKelvoSelection::checks_data()
{
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<bool>("analysis");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("transform");

    const QStringList none;
    QTest::newRow("nothing") << none << false << false << false << false << false;
    QTest::newRow("one zone") << QStringList{"zone"} << false << true << true << true << true;
    // A face does not stand for its zone: picking it enables none of the four, although picking
    // the zone itself enables them all.
    QTest::newRow("one face") << QStringList{"face"} << false << false << false << false << false;
    QTest::newRow("two zones") << QStringList{"zone", "zone"} << false << true << true << true << true;
    // Mixed kinds can be duplicated and moved together, but not opened or deleted. The refusal
    // belongs to the check: DeleteSelection itself does handle mixed kinds, as
    // deleteRemovesKindsInOrder shows.
    QTest::newRow("zone and body") << QStringList{"zone", "body"} << false << false << false << true << true;
    // Being of one kind is not enough to open several items: two zones open together, two phantoms
    // do not.
    QTest::newRow("two phantoms") << QStringList{"phantom", "phantom"} << false << false << true << true << true;
    QTest::newRow("zone and surface") << QStringList{"zone", "surface"} << false << false << false << true << true;
    QTest::newRow("a forcing") << QStringList{"forcing"} << false << true << true << false << false;
    QTest::newRow("only a vertex") << QStringList{"vertex"} << false << true << true << true << true;
    // The extreme point differs from the vertex above in one answer only: it cannot be
    // transformed.
    QTest::newRow("only an extreme point")
        << QStringList{"extreme"} << false << true << true << true << false;
    // Analysis mode leaves a zone nothing but opening. The streamline and the vertex below keep
    // delete and duplicate as well and lose just the transform, which the vertex still has in
    // set-up mode.
    QTest::newRow("analysis: a zone") << QStringList{"zone"} << true << true << false << false << false;
    QTest::newRow("analysis: a streamline")
        << QStringList{"streamline"} << true << true << true << true << false;
    QTest::newRow("analysis: a vertex") << QStringList{"vertex"} << true << true << true << true << false;
}

void TestKelvoSelection::checks()
{
    QFETCH(QStringList, picks);
    QFETCH(bool, analysis);
    QFETCH(bool, open);
    QFETCH(bool, remove);
    QFETCH(bool, duplicate);
    QFETCH(bool, transform);

    const qint64 simulationId = m_simulation->GetSimulationId();
    // Made in every row and never selected itself. It lends its item id to the face and surface
    // picks, and in the row without picks it shows that an unselected zone enables nothing.
    CZone *host = NewZone();
    QList<ISelectable *> selection;
    for (const QString &pick : qAsConst(picks)) {
        if (pick == QLatin1String("zone"))
            selection.append(NewZone()->GetSelectable(kPickViewer));
        else if (pick == QLatin1String("body"))
            selection.append(NewItem(CKelvoItem::kBodyKind)->GetSelectable(kPickViewer));
        else if (pick == QLatin1String("phantom"))
            selection.append(NewItem(CKelvoItem::kPhantomKind, 0)->GetSelectable(kPickViewer));
        else if (pick == QLatin1String("forcing"))
            selection.append(NewItem(CKelvoItem::kForcingKind)->GetSelectable(kPickViewer));
        else if (pick == QLatin1String("vertex"))
            selection.append(NewItem(CKelvoItem::kVertexKind)->GetSelectable(kPickViewer));
        else if (pick == QLatin1String("face"))
            selection.append(FaceOf(*host, 4));
        else if (pick == QLatin1String("surface"))
            selection.append(new CSurfaceSelectable(1, simulationId, kPickViewer, host->GetItemId(), 4, true));
        else if (pick == QLatin1String("extreme"))
            selection.append(new CExtremePointSelectable(8192, simulationId, kPickViewer, -1, true));
        else if (pick == QLatin1String("streamline"))
            selection.append(new CLoosePickSelectable(524288, simulationId, kPickViewer));
    }
    // FaceOf returns null for a face it cannot find. Without this check such a row would go on to
    // test a different selection from the one it names.
    QVERIFY(!selection.contains(nullptr));
    Select(selection);
    // The mode changes after the items and picks are in place, so both modes are tried on a
    // selection built in the same way.
    m_simulation->SetMode(analysis ? CKelvoSimulation::kAnalysisMode : CKelvoSimulation::kSetUpMode);

    QCOMPARE(m_simulation->CanActivateSelection(kPickViewer), open);
    QCOMPARE(m_simulation->CanDeleteSelection(kPickViewer), remove);
    QCOMPARE(m_simulation->CanDuplicateSelection(kPickViewer), duplicate);
    QCOMPARE(m_simulation->CanTransformSelection(kPickViewer), transform);
}

// Opening two zones must give one signal that carries both, not one signal per zone. The order
// within the list is left open; only membership is checked.
void TestKelvoSelection::enterOpensSeveralZonesWithOneSignal()
{
    const QList<ISelectable *> zones{NewZone()->GetSelectable(kPickViewer), NewZone()->GetSelectable(kPickViewer)};
    Select(zones);
    QList<QList<ISelectable *>> opened;
    // The signal has a second form for a single selectable, so the overload must be spelled out.
    // The lambda writes to a local list, which is why the connection is cut before the test ends.
    const QMetaObject::Connection connection = QObject::connect(
        Picks(), QOverload<const QList<ISelectable *> &>::of(&CSelectableManager::SignalSelectableDoubleClicked),
        [&opened](const QList<ISelectable *> &list) { opened.append(list); });

    m_simulation->ActivateSelection(kPickViewer);
    QObject::disconnect(connection);

    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().size(), 2);
    QVERIFY(opened.first().contains(zones.at(0)));
    QVERIFY(opened.first().contains(zones.at(1)));
}

// The pair that CanActivateSelection turns down in the table above. The command is called directly
// here, so it has to refuse by itself and not rely on a disabled action.
void TestKelvoSelection::enterOpensNothingForMixedItems()
{
    Select({NewZone()->GetSelectable(kPickViewer), NewItem(CKelvoItem::kBodyKind)->GetSelectable(kPickViewer)});
    int opened = 0;
    const QMetaObject::Connection connection = QObject::connect(
        Picks(), QOverload<const QList<ISelectable *> &>::of(&CSelectableManager::SignalSelectableDoubleClicked),
        [&opened](const QList<ISelectable *> &) { ++opened; });

    m_simulation->ActivateSelection(kPickViewer);
    QObject::disconnect(connection);
    QCOMPARE(opened, 0);
}

void TestKelvoSelection::deleteAsksWithTheItemCount()
{
    Select({NewZone()->GetSelectable(kPickViewer), NewZone()->GetSelectable(kPickViewer)});
    // The answer must be queued before the command, because the question is asked and answered
    // while DeleteSelection runs. The transcript is complete when the call returns.
    m_environment->prompt.QueueButton(PromptButton_No);

    m_simulation->DeleteSelection(kPickViewer);

    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Delete Items"));
    QCOMPARE(asked.first().text,
             QStringLiteral("Would you like to delete the selected items from the simulation? [2 items selected]"));
    QCOMPARE(CountOfKind(CKelvoItem::kZoneKind), 2);
    // A No must stop the command before its first removal. The zone count alone would not show a
    // removal attempted with a wrong id; the empty list does.
    QVERIFY(m_simulation->removedKinds.isEmpty());
}

void TestKelvoSelection::deleteFormation_data()
{
    QTest::addColumn<bool>("withChildren");
    QTest::newRow("yes to both follow-ups") << true;
    QTest::newRow("no to the first follow-up") << false;
}

// Builds a formation holding a body and a phantom, a zone inside the body, and a second zone
// outside. Only the formation is selected, so what happens to the rest depends on the answers to
// the follow-up questions.
void TestKelvoSelection::deleteFormation()
{
    QFETCH(bool, withChildren);

    CItem *formation = NewItem(CKelvoItem::kFormationKind);
    CItem *body = NewItem(CKelvoItem::kBodyKind);
    CItem *phantom = NewItem(CKelvoItem::kPhantomKind, 0);
    CItem *zone = NewZone();
    CItem *outsider = NewZone();
    // The ids are kept because the item pointers must not be used once the deletion has run.
    // Looking an id up again tells whether the item is still there.
    const qint64 formationId = formation->GetItemId();
    const qint64 bodyId = body->GetItemId();
    const qint64 phantomId = phantom->GetItemId();
    const qint64 zoneId = zone->GetItemId();
    formation->AddChild(bodyId, false);
    formation->AddChild(phantomId, false);
    body->AddChild(zoneId, false);
    // AddChild was called on the body; this confirms that the zone knows its parent too, which the
    // later parent checks build on.
    QCOMPARE(zone->GetParentId(), bodyId);
    Select({formation->GetSelectable(kPickViewer)});
    m_environment->prompt.QueueButton(PromptButton_Yes);
    m_environment->prompt.QueueButton(withChildren ? PromptButton_Yes : PromptButton_No);
    // Queued in both rows but used in one. If the bodies are kept, their zones are not asked
    // about, so the row that says no ends after two questions and the row that says yes takes all
    // three.
    m_environment->prompt.QueueButton(PromptButton_Yes);

    m_simulation->DeleteSelection(kPickViewer);

    const auto &asked = m_environment->prompt.Transcript();
    QCOMPARE(asked.size(), withChildren ? 3 : 2);
    QCOMPARE(asked.at(1).text,
             QStringLiteral("Would you like to also delete the bodies and phantoms inside the formations?"));
    if (withChildren)
        QCOMPARE(asked.at(2).text, QStringLiteral("Would you like to also delete the zones inside the bodies?"));

    // Any wait cursor set during the deletion must be restored by now, or the application would
    // keep showing it.
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!m_simulation->GetItem(formationId, -1));
    QCOMPARE(m_simulation->GetItem(bodyId, -1) == nullptr, withChildren);
    QCOMPARE(m_simulation->GetItem(phantomId, -1) == nullptr, withChildren);
    QCOMPARE(m_simulation->GetItem(zoneId, -1) == nullptr, withChildren);
    QVERIFY(m_simulation->GetItem(outsider->GetItemId(), -1));
    // Kept children lose the deleted formation and move to the top level, with parent -1. The zone
    // is untouched by this, since its own parent, the body, still exists.
    if (!withChildren) {
        QCOMPARE(m_simulation->GetItem(bodyId, -1)->GetParentId(), qint64(-1));
        QCOMPARE(m_simulation->GetItem(phantomId, -1)->GetParentId(), qint64(-1));
        QCOMPARE(m_simulation->GetItem(zoneId, -1)->GetParentId(), bodyId);
    }
}

void TestKelvoSelection::deleteRemovesKindsInOrder()
{
    // Selected in an order that differs from the removal order.
    const QList<qint64> kinds{CKelvoItem::kZoneKind,       CKelvoItem::kPhantomKind, CKelvoItem::kBodyKind,
                              CKelvoItem::kFormationKind,  CKelvoItem::kVertexKind,  CKelvoItem::kIntegratorKind,
                              CKelvoItem::kForcingKind};
    QList<ISelectable *> selection;
    for (qint64 kind : kinds) {
        // A phantom is created with sub-kind 0, the other kinds with -1, the same as in the rest
        // of this file.
        CItem *item = NewItem(kind, kind == CKelvoItem::kPhantomKind ? 0 : -1);
        QVERIFY(item && item->GetSelectable(kPickViewer));
        selection.append(item->GetSelectable(kPickViewer));
    }
    Select(selection);
    // Yes agrees to the deletion itself. The two No answers stand ready for follow-ups about
    // contents, so that an item goes because it was selected and not as part of another.
    m_environment->prompt.QueueButton(PromptButton_Yes);
    m_environment->prompt.QueueButton(PromptButton_No);
    m_environment->prompt.QueueButton(PromptButton_No);

    m_simulation->DeleteSelection(kPickViewer);

    // This is the selection order turned round: the forcing was picked last and goes first, the
    // zone was picked first and goes last. Removal in picking order would fail at the first entry.
    const QVector<qint64> expected{CKelvoItem::kForcingKind, CKelvoItem::kIntegratorKind, CKelvoItem::kVertexKind,
                                   CKelvoItem::kFormationKind, CKelvoItem::kBodyKind, CKelvoItem::kPhantomKind,
                                   CKelvoItem::kZoneKind};
    QCOMPARE(m_simulation->removedKinds, expected);
    QCOMPARE(m_simulation->GetItemCount(), 0);
}

// With no one to ask, a batch run must take the cautious course and keep the zone, not treat the
// missing answer as a Yes.
void TestKelvoSelection::batchRunDeletesNothing()
{
    CItem *zone = NewZone();
    ISelectable *bc = nullptr;
    {
        auto *own = dynamic_cast<CZone *>(zone);
        const qint64 bcId = own->AddBC(4, 0, true);
        bc = own->GetBCSelectables(kPickViewer, bcId).value(0);
    }
    QVERIFY(bc);
    Select({zone->GetSelectable(kPickViewer)});
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), true, false);
    // A scripted Yes must not be taken: a batch run asks nobody.
    m_environment->prompt.QueueButton(PromptButton_Yes);

    m_simulation->DeleteSelection(kPickViewer);

    QVERIFY(m_environment->prompt.Transcript().isEmpty());
    QCOMPARE(CountOfKind(CKelvoItem::kZoneKind), 1);
}

// Conditions, envelopes and surfaces are deleted without a prompt, unlike items. The zone holds
// one condition and one envelope more than are selected, which shows that the deletion takes the
// picked ones and not all of that sort.
void TestKelvoSelection::subItemsGoWithoutQuestion()
{
    CZone *zone = NewZone();
    const qint64 keptBC = zone->AddBC(5, 0, true);
    const qint64 goneBC = zone->AddBC(4, 0, true);
    const qint64 keptEnvelope = zone->AddEnvelope(IVector3D(1, 1, 1), IVector3D(2, 2, 2), true);
    const qint64 goneEnvelope = zone->AddEnvelope(IVector3D(1, 1, 1), IVector3D(5, 4, 3), true);
    const qint64 simulationId = m_simulation->GetSimulationId();
    auto *surface = new CSurfaceSelectable(1, simulationId, kPickViewer, zone->GetItemId(), 2, true);
    // Read now because the surface is expected to be gone after the command; the lookup below then
    // needs the id and not the pointer.
    const qint64 surfaceId = surface->GetSelectableId();
    Select({zone->GetBCSelectables(kPickViewer, goneBC).value(0),
            zone->GetEnvelopeSelectables(kPickViewer, goneEnvelope).value(0), surface});

    m_simulation->DeleteSelection(kPickViewer);

    QVERIFY(m_environment->prompt.Transcript().isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(zone->GetBCIds(), QVector<qint64>{keptBC});
    QCOMPARE(zone->GetEnvelopeIds(), QVector<qint64>{keptEnvelope});
    // The condition has to disappear twice: from the zone's own list and, with its selectable,
    // from the viewer. A selectable left behind could still be picked for a condition that no
    // longer exists.
    QVERIFY(zone->GetBCSelectables(kPickViewer, goneBC).isEmpty());
    QVERIFY(!Picks()->GetSelectable(kPickViewer, simulationId, surfaceId));
    // The three picks belong to this zone, yet deleting them must not take the zone along.
    QCOMPARE(CountOfKind(CKelvoItem::kZoneKind), 1);
}

void TestKelvoSelection::deleteEveryViewer()
{
    // Viewer -1 walks the viewers showing the simulation; with nothing
    // selected in them, nothing is asked and nothing goes.
    NewZone();
    m_simulation->DeleteSelection(-1);
    QVERIFY(m_environment->prompt.Transcript().isEmpty());
    QCOMPARE(CountOfKind(CKelvoItem::kZoneKind), 1);

    // The second half repeats the call with one zone selected. A single question in the transcript
    // shows that the first call added none.
    CItem *zone = NewZone();
    const qint64 zoneId = zone->GetItemId();
    Select({zone->GetSelectable(kPickViewer)});
    m_environment->prompt.QueueButton(PromptButton_Yes);
    m_simulation->DeleteSelection(-1);
    QCOMPARE(m_environment->prompt.Transcript().size(), 1);
    QVERIFY(!m_simulation->GetItem(zoneId, -1));
}

// The body holds two zones, one of them also selected. Copying the body brings copies of both, so
// 2 zones become 4; a fifth would mean that the selected zone was copied a second time on its own.
void TestKelvoSelection::duplicateBodyWithItsZonesOnce()
{
    CItem *body = NewItem(CKelvoItem::kBodyKind);
    CItem *first = NewZone();
    CItem *second = NewZone();
    body->AddChild(first->GetItemId(), false);
    body->AddChild(second->GetItemId(), false);
    Select({body->GetSelectable(kPickViewer), first->GetSelectable(kPickViewer)});

    m_simulation->DuplicateSelection(kPickViewer);

    QCOMPARE(CountOfKind(CKelvoItem::kBodyKind), 2);
    QCOMPARE(CountOfKind(CKelvoItem::kZoneKind), 4);
    const CItem *copy = m_simulation->GetItemsOfKind(CKelvoItem::kBodyKind).last();
    QVERIFY(copy != body);
    // The new zones must be children of the new body. The total of 4 would also come out if they
    // had been left at the top level or added to the original.
    QCOMPARE(copy->GetChildIds(CKelvoItem::kZoneKind, false).size(), 2);
}

// Copies of a condition and an envelope stay in the zone they came from. The second zone has the
// same size and must remain empty, and the number of zones must not change.
void TestKelvoSelection::duplicateConditionsWithinTheirZone()
{
    CZone *zone = NewZone();
    CZone *other = NewZone();
    const qint64 bcId = zone->AddBC(3, 1, true);
    // In a 5 x 4 x 3 zone the plane j = 4 is the upper j end, the face given as 3 to AddBC. A
    // range smaller than the face shows that the copy takes over the range and is not made anew
    // for the whole face.
    zone->SetBCRange(bcId, IVector3D(2, 4, 1), IVector3D(4, 4, 3));
    const qint64 envelopeId = zone->AddEnvelope(IVector3D(1, 2, 1), IVector3D(3, 4, 2), true);
    Select({zone->GetBCSelectables(kPickViewer, bcId).value(0),
            zone->GetEnvelopeSelectables(kPickViewer, envelopeId).value(0)});

    m_simulation->DuplicateSelection(kPickViewer);

    QCOMPARE(CountOfKind(CKelvoItem::kZoneKind), 2);
    QCOMPARE(zone->GetBCCount(), 2);
    // A copy is expected at the end of the id list, so last() finds it while the original stays in
    // front.
    const qint64 bcCopy = zone->GetBCIds().last();
    QCOMPARE(zone->GetBCFaceIndex(bcCopy), qint64(3));
    QCOMPARE(zone->GetBCType(bcCopy), qint64(1));
    QCOMPARE(zone->GetBCStart(bcCopy), IVector3D(2, 4, 1));
    // The copy also needs its own selectable in the viewer; without one it would exist in the zone
    // but could not be picked.
    QCOMPARE(zone->GetBCSelectables(kPickViewer, bcCopy).size(), 1);
    QCOMPARE(zone->GetEnvelopeCount(), 2);
    const qint64 envelopeCopy = zone->GetEnvelopeIds().last();
    QCOMPARE(zone->GetEnvelopeEnd(envelopeCopy), IVector3D(3, 4, 2));
    QCOMPARE(other->GetBCCount(), 0);
    QCOMPARE(other->GetEnvelopeCount(), 0);
}

void TestKelvoSelection::duplicateOneSurfaceSelectsTheCopy_data()
{
    QTest::addColumn<qint64>("type");
    QTest::newRow("surface") << qint64(1);
    QTest::newRow("coordinate surface") << qint64(2);
}

// After one surface is duplicated, the copy replaces the original as the selection and is
// announced, so that work goes on with the new one. The row's number serves as the mask for
// making, finding and checking the selectable.
void TestKelvoSelection::duplicateOneSurfaceSelectsTheCopy()
{
    QFETCH(qint64, type);
    CZone *zone = NewZone();
    const qint64 simulationId = m_simulation->GetSimulationId();
    ISelectable *original = nullptr;
    if (type == 1)
        original = new CSurfaceSelectable(1, simulationId, kPickViewer, zone->GetItemId(), 1, true);
    else
        original = new CCoordinateSurfaceSelectable(2, simulationId, kPickViewer, -1, true);
    Select({original});
    QList<ISelectable *> announced;
    const QMetaObject::Connection connection =
        QObject::connect(Picks(), QOverload<ISelectable *>::of(&CSelectableManager::SignalSelectableDoubleClicked),
                         [&announced](ISelectable *s) { announced.append(s); });

    m_simulation->DuplicateSelection(kPickViewer);
    QObject::disconnect(connection);

    QCOMPARE(Picks()->GetSelectables(kPickViewer, simulationId, type, false).size(), 2);
    const SelectableList selected = Picks()->GetSelectedSelectables(kPickViewer, simulationId, -1);
    QCOMPARE(selected.size(), 1);
    QVERIFY(selected.first() != original);
    QCOMPARE(selected.first()->GetMask(), type);
    QCOMPARE(selected.first()->GetItemId(), original->GetItemId());
    if (type == 1)
        QCOMPARE(dynamic_cast<CSurfaceSelectable *>(selected.first())->GetFaceNumber(), qint64(1));
    // Comparing whole lists checks two things at once: there was exactly one announcement, and it
    // named the copy.
    QCOMPARE(announced, QList<ISelectable *>{selected.first()});
    QCOMPARE(CountOfKind(CKelvoItem::kZoneKind), 1);
}

// Supplies main() and creates the application object that the cursor checks need. The moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestKelvoSelection)
#include "tst_kelvoselection.moc"
