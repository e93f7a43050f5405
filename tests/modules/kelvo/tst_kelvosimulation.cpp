// The Kelvo simulation as a document: construction, the item factory, the
// removal of items with the solver's references to them, the export's
// running numbers, the gas and Mach answers, whether selection is shown,
// the data reference, the run settings and the suggested forcings.

#include "kelvofixture.h"

#include "core/services/preferences.h"
#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/kelvologitem.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"
#include "ui/uiresources.h"

#include <QDataStream>
#include <QIcon>
#include <QImage>
#include <QtTest>

#include <algorithm>
#include <limits>

namespace
{
using namespace KelvoFixture;

// Must match between init(), which shows the simulation in this viewer, and factory(), which asks
// an item for its selectable there.
const qint64 kSimulationViewer = 71;
const QString kKelvoExec = QStringLiteral("Kelvo.DefaultKelvoExec");
const QString kSelectInAnalyze = QStringLiteral("Display.HighlightSelectInAnalyze");
const QString kSelectOutline = QStringLiteral("Display.HighlightSelectOutline");

// Lists the ids in the order the simulation keeps its items, without sorting, so a comparison with
// this list also checks the order. Kind -1 stands for every kind.
QVector<qint64> ItemIds(const ISimulation &simulation)
{
    QVector<qint64> ids;
    for (const CItem *item : simulation.GetItemsOfKind(-1))
        ids.append(item->GetItemId());
    return ids;
}

// The factory's class of an item, by name.
QString ClassOf(const CItem *item)
{
    // The first cast that succeeds gives the name. If one class in this chain derives from
    // another, the derived one has to be tested first, or it would be reported under the name of
    // its base.
    if (dynamic_cast<const CZone *>(item))
        return QStringLiteral("CZone");
    if (dynamic_cast<const CBody *>(item))
        return QStringLiteral("CBody");
    if (dynamic_cast<const CRegionPhantom *>(item))
        return QStringLiteral("CRegionPhantom");
    if (dynamic_cast<const CEllipsePhantom *>(item))
        return QStringLiteral("CEllipsePhantom");
    if (dynamic_cast<const CEllipsoidPhantom *>(item))
        return QStringLiteral("CEllipsoidPhantom");
    if (dynamic_cast<const CCylinderPhantom *>(item))
        return QStringLiteral("CCylinderPhantom");
    if (dynamic_cast<const CFanPhantom *>(item))
        return QStringLiteral("CFanPhantom");
    if (dynamic_cast<const CFormation *>(item))
        return QStringLiteral("CFormation");
    if (dynamic_cast<const CForcing *>(item))
        return QStringLiteral("CForcing");
    if (dynamic_cast<const CLogItem *>(item))
        return QStringLiteral("CLogItem");
    if (dynamic_cast<const CIntegrator *>(item))
        return QStringLiteral("CIntegrator");
    if (dynamic_cast<const CVertex *>(item))
        return QStringLiteral("CVertex");
    // A null item also ends here, because a dynamic_cast of a null pointer yields null in each
    // test above.
    return QStringLiteral("other");
}

// An output data entry and a log column on the scope.
void AddScopeReferences(CSolver &solver, qint64 scope)
{
    // AddOutput() answers with an index, while the key is built from ids, so the output and its
    // data entry 0 are both translated before the key is put together.
    const qint64 output = solver.AddOutput(true);
    const QString key = QStringLiteral("Output.%1.Data.%2.ScopeId")
                            .arg(solver.GetOutputId(output))
                            .arg(solver.GetOutputDataId(output, 0));
    // Writing a value equal to the default drops the key from the record. Scopes here are item ids
    // from 1 up, so with -1 as the default the reference is stored.
    solver.SetInt64(key, scope, -1);
    // The log keeps its columns in two parallel lists. Each gets one entry at its end, so scope 3
    // and its parameter "p3" share a position. Appending to only one of them would shift the
    // pairing of later columns.
    QVector<qint64> scopes = solver.GetLogScopeIdList(0);
    QStringList parameters = solver.GetLogParameterList(0);
    scopes.append(scope);
    parameters.append(QStringLiteral("p%1").arg(scope));
    solver.SetLogScopeIdList(0, scopes);
    solver.SetLogParameterList(0, parameters);
}

// Every scope the output data entries and the first log name, sorted.
QVector<qint64> ReferencedScopes(const CSolver &solver)
{
    // Both sources go into one list. Scopes of output data entries stay positive and those of the
    // log are negated, so items 2 and 4, each referenced once from both places, give {-4, -2, 2,
    // 4}. Duplicates are kept and would show up in a comparison.
    QVector<qint64> scopes;
    for (qint64 output = 0; output < solver.GetOutputCount(); ++output) {
        for (qint64 data = 0; data < solver.GetOutputDataCount(output); ++data) {
            const QString key = QStringLiteral("Output.%1.Data.%2.ScopeId")
                                    .arg(solver.GetOutputId(output))
                                    .arg(solver.GetOutputDataId(output, data));
            // An entry without the key reads as -1 and is skipped by the test below. Letting only
            // positive scopes in also keeps the minus sign free to mark the log.
            const qint64 scope = solver.GetInt64(key, -1);
            if (scope > 0)
                scopes.append(scope);
        }
    }
    for (qint64 scope : solver.GetLogScopeIdList(0)) {
        if (scope > 0)
            scopes.append(-scope);
    }
    // Sorting makes the result independent of the order of outputs and log columns, so the tests
    // can compare against fixed lists.
    std::sort(scopes.begin(), scopes.end());
    return scopes;
}

// QIcon has no equality operator, so icons are compared by the pixels they render at a fixed size.
// An icon whose file can't be loaded gives a null image, and two null images compare equal, which
// is why icon() rules them out first.
QImage IconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}
} // namespace

// Qt Test runs each private slot without arguments as a test, with init() before and cleanup()
// after it, once per data row where rows exist. Each row thus gets a new simulation, and the
// expected ids can start at 1.
class TestKelvoSimulation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // A slot whose name ends in _data fills the rows for the test of the same name without that
    // ending; QFETCH there reads the columns by name and type, so both must agree with the
    // addColumn() calls.
    void construction_data();
    void construction();
    void simulationIdInSolver();
    void factory_data();
    void factory();
    void factoryRefuses_data();
    void factoryRefuses();
    void factoryIds();
    void removeItemsOfKind_data();
    void removeItemsOfKind();
    void removeItem();
    void clearZoneCrops();
    void itemNumbers();
    void itemNumberKindsRefused_data();
    void itemNumberKindsRefused();
    void gasAndMach_data();
    void gasAndMach();
    void selectionShown_data();
    void selectionShown();
    void icon();
    void dataReference();
    void dataReferenceMismatch_data();
    void dataReferenceMismatch();
    void runSettings();
    void suggestedForcings();

private:
    void SetPreferences(bool selectInAnalyze, bool outline, const QString &kelvoExec);

    // Made first and released last, since the simulation and its showing live inside it. The
    // declaration order gives the same sequence if the members are destroyed without cleanup().
    std::unique_ptr<CEnvironment> m_environment;
    // A plain pointer that this class never deletes: init() passes the object to CShown, and
    // cleanup() only clears the pointer once the showing is gone.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

// The preferences are one shared instance that outlives a single test. All three values are
// therefore written on each call, so none is left over from an earlier row, and the display
// preferences are applied after both have been set.
void TestKelvoSimulation::SetPreferences(bool selectInAnalyze, bool outline, const QString &kelvoExec)
{
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetBool(kSelectInAnalyze, selectInAnalyze, false);
    preferences->SetBool(kSelectOutline, outline, false);
    preferences->SetString(kKelvoExec, kelvoExec, QString());
    preferences->ApplyDisplayPreferences();
}

void TestKelvoSimulation::init()
{
    // Comes before the simulation is made, because its constructor takes the solver path from the
    // preferences.
    SetPreferences(false, false, QString());
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kSimulationViewer});
}

void TestKelvoSimulation::cleanup()
{
    // Undoes init() in reverse: first the showing, then the environment it was made in. The
    // preferences are reset last so that nothing set by this test reaches the next one.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    SetPreferences(false, false, QString());
}

void TestKelvoSimulation::construction_data()
{
    QTest::addColumn<QString>("kelvoExec");
    QTest::newRow("no solver preference") << QString();
    QTest::newRow("solver preference") << QStringLiteral("/opt/kelvo/bin/kelvo");
}

void TestKelvoSimulation::construction()
{
    QFETCH(QString, kelvoExec);
    // Has to precede the construction below. The member simulation can't serve here, as init()
    // built it while the solver preference was empty.
    SetPreferences(false, false, kelvoExec);

    CTestKelvoSimulation simulation;
    QCOMPARE(simulation.GetName(), QStringLiteral("KELVO"));
    QCOMPARE(simulation.GetModuleId(), qint64(0));
    // The fallback "absent" tells a missing key from a stored empty string: with no preference,
    // the constructor must leave Run.SolverPath out altogether.
    QCOMPARE(simulation.GetString(QStringLiteral("Run.SolverPath"), QStringLiteral("absent")),
             kelvoExec.isEmpty() ? QStringLiteral("absent") : kelvoExec);
    QCOMPARE(simulation.GetMode(), qint64(0));
    QCOMPARE(simulation.GetBatchFlag(), qint64(0));
    QVERIFY(!simulation.IsContinueRun());
    QVERIFY(simulation.HasGradientVariables());
    QCOMPARE(simulation.GetItemCount(), 0);
    QCOMPARE(simulation.GetSuggestedForcingCount(), 0);
    QVERIFY(simulation.GetLegendTexts().isEmpty());
    QVERIFY(simulation.GetEchoLines().isEmpty());
    QCOMPARE(simulation.GetDragDirection(), DVector3D(1.0, 0.0, 0.0));
    QCOMPARE(simulation.GetSideDirection(), DVector3D(0.0, 1.0, 0.0));
    QCOMPARE(simulation.GetLiftDirection(), DVector3D(0.0, 0.0, 1.0));
    // The solver starts from the settings of a new simulation.
    CSolver initial;
    // Comparing the saved bytes covers every setting that the solver saves, without naming each of
    // them here.
    initial.InitDefaults();
    QCOMPARE(simulation.GetSolver().Save(), initial.Save());
    // Each kind's first number is 0, also for kind 2, which the factory refuses to build.
    for (qint64 kind = 0; kind < CKelvoItem::kKindCount; ++kind)
        QCOMPARE(simulation.TakeItemNumber(kind), qint64(0));
}

void TestKelvoSimulation::simulationIdInSolver()
{
    const QString key = QStringLiteral("#SimulationId");
    QCOMPARE(m_simulation->GetSolver().GetInt64(key, -1), m_shown->SimulationId());
    // The zone is made before the id changes, so the check below shows that SetSimulationId()
    // reaches items that already exist as well as the solver's record.
    const qint64 zone = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    m_simulation->SetSimulationId(42);
    QCOMPARE(m_simulation->GetSolver().GetInt64(key, -1), qint64(42));
    QCOMPARE(m_simulation->GetItem(zone, -1)->GetSimulationId(), qint64(42));
    // -1 is the key's default: the record drops it.
    m_simulation->SetSimulationId(-1);
    // Read with 7 as the fallback, because a fallback of -1 would give the same answer whether the
    // key was dropped or still held -1.
    QCOMPARE(m_simulation->GetSolver().GetInt64(key, 7), qint64(7));
    // Gives the simulation back the id that CShown reports before cleanup() takes the showing
    // down.
    m_simulation->SetSimulationId(m_shown->SimulationId());
}

void TestKelvoSimulation::factory_data()
{
    // Kinds and types are written as numbers rather than through the class constants, so a
    // renumbering of the constants makes these rows fail.
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<qint64>("subKind");
    // Qt Test turns a plain string literal streamed into a row into a QString, which is what the
    // column is declared as.
    QTest::addColumn<QString>("className");
    // The sub-kind the item reports, which can differ from the one requested. Phantoms keep theirs
    // as the shape, whereas a zone asked for with 3 and a forcing asked for with 7 both report -1.
    QTest::addColumn<qint64>("itemSubKind");
    // One bit per type. The five phantom shapes share 32, and the other kinds have a bit of their
    // own.
    QTest::addColumn<qint64>("selectableType");

    QTest::newRow("zone") << qint64(0) << qint64(-1) << "CZone" << qint64(-1) << qint64(128);
    QTest::newRow("zone ignores sub-kind") << qint64(0) << qint64(3) << "CZone" << qint64(-1) << qint64(128);
    QTest::newRow("body") << qint64(1) << qint64(-1) << "CBody" << qint64(-1) << qint64(256);
    QTest::newRow("region") << qint64(3) << qint64(0) << "CRegionPhantom" << qint64(0) << qint64(32);
    QTest::newRow("ellipse") << qint64(3) << qint64(1) << "CEllipsePhantom" << qint64(1) << qint64(32);
    QTest::newRow("ellipsoid") << qint64(3) << qint64(2) << "CEllipsoidPhantom" << qint64(2) << qint64(32);
    QTest::newRow("cylinder") << qint64(3) << qint64(3) << "CCylinderPhantom" << qint64(3) << qint64(32);
    QTest::newRow("fan") << qint64(3) << qint64(4) << "CFanPhantom" << qint64(4) << qint64(32);
    QTest::newRow("formation") << qint64(4) << qint64(-1) << "CFormation" << qint64(-1) << qint64(512);
    QTest::newRow("forcing with sub-kind 7") << qint64(5) << qint64(7) << "CForcing" << qint64(-1) << qint64(1024);
    QTest::newRow("log") << qint64(6) << qint64(-1) << "CLogItem" << qint64(-1) << qint64(262144);
    QTest::newRow("integrator") << qint64(7) << qint64(-1) << "CIntegrator" << qint64(-1) << qint64(2048);
    QTest::newRow("vertex") << qint64(8) << qint64(-1) << "CVertex" << qint64(-1) << qint64(4096);
}

void TestKelvoSimulation::factory()
{
    QFETCH(qint64, kind);
    QFETCH(qint64, subKind);
    QFETCH(QString, className);
    QFETCH(qint64, itemSubKind);
    QFETCH(qint64, selectableType);

    // After kind and sub-kind come whether to make selectables, the index, the id and the
    // secondary key. An index of -1 asks for no particular place and an id of -1 lets the
    // simulation choose, which gives 1 in an empty one.
    const qint64 id = m_simulation->CreateItem(kind, subKind, true, -1, -1, 6);
    QCOMPARE(id, qint64(1));
    // Looks for exactly the secondary key 6 that was passed in. Other tests pass -1 to find an
    // item whatever its secondary key is.
    const CItem *item = m_simulation->GetItem(id, 6);
    QVERIFY(item);
    QCOMPARE(ClassOf(item), className);
    QCOMPARE(item->GetKind(), kind);
    QCOMPARE(item->GetSubKind(), itemSubKind);
    QCOMPARE(item->GetSelectableType(), selectableType);
    QCOMPARE(item->GetSimulationId(), m_shown->SimulationId());
    QCOMPARE(item->GetSecondaryKey(), qint64(6));
    QCOMPARE(item->GetNamePartCount(), qint64(2));
    QCOMPARE(item->GetNamePart(0), QStringLiteral("NONAME"));
    // Made with selectables: the item shows in the viewer.
    QVERIFY(item->GetSelectable(kSimulationViewer));
}

void TestKelvoSimulation::factoryRefuses_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<qint64>("subKind");

    // The known kinds run from 0 to 8 with a gap at 2, so a range check alone isn't enough to
    // accept a kind.
    QTest::newRow("kind 2 has no class") << qint64(2) << qint64(-1);
    QTest::newRow("kind 9") << qint64(9) << qint64(-1);
    QTest::newRow("negative kind") << qint64(-1) << qint64(-1);
    // Shapes run from 0 to 4, which makes 5 the first one beyond the range. Unlike the other
    // kinds, a phantom can't be made with the sub-kind -1.
    QTest::newRow("phantom shape 5") << qint64(3) << qint64(5);
    QTest::newRow("phantom without shape") << qint64(3) << qint64(-1);
}

void TestKelvoSimulation::factoryRefuses()
{
    QFETCH(qint64, kind);
    QFETCH(qint64, subKind);

    // One item exists beforehand, so the comparisons below show that a refused request neither
    // adds to the list nor disturbs what is in it.
    m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    const QByteArray before = m_simulation->Save();
    QCOMPARE(m_simulation->CreateItem(kind, subKind, true, -1, -1, 0), qint64(-1));
    // The same refusal without selectables and with an explicit index and id: a free id of 5 must
    // not make an unknown kind acceptable.
    QCOMPARE(m_simulation->CreateItem(kind, subKind, false, 0, 5, 0), qint64(-1));
    QCOMPARE(ItemIds(*m_simulation), QVector<qint64>{1});
    QCOMPARE(m_simulation->Save(), before);
}

void TestKelvoSimulation::factoryIds()
{
    QCOMPARE(m_simulation->CreateItem(CKelvoItem::kBodyKind, -1, false, -1, -1, 0), qint64(1));
    QCOMPARE(m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0), qint64(2));
    // An explicit id may leave a gap. The next automatic id follows the highest one in use, so
    // after 10 comes 11 and not 3.
    QCOMPARE(m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, 10, 0), qint64(10));
    QCOMPARE(m_simulation->CreateItem(CKelvoItem::kVertexKind, -1, false, -1, -1, 0), qint64(11));
    // An explicit id with an index that would break the order still lands
    // in ascending order, where the bisecting lookup finds it.
    QCOMPARE(m_simulation->CreateItem(CKelvoItem::kForcingKind, -1, false, 0, 5, 0), qint64(5));
    QCOMPARE(ItemIds(*m_simulation), (QVector<qint64>{1, 2, 5, 10, 11}));
    // Looks up each id on its own, since a bisecting search over a list out of order could miss
    // some ids and still find others.
    for (qint64 id : {1, 2, 5, 10, 11})
        QVERIFY(m_simulation->GetItem(id, -1));
    QCOMPARE(ClassOf(m_simulation->GetItem(5, -1)), QStringLiteral("CForcing"));
}

void TestKelvoSimulation::removeItemsOfKind_data()
{
    // Zones 1 and 3, a body 2 and an integrator 4, each referenced by an
    // output data entry and a log column of the solver.
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QVector<qint64>>("remainingItems");
    // In the notation of ReferencedScopes(): negative numbers are log columns, positive ones
    // output data entries.
    QTest::addColumn<QVector<qint64>>("remainingScopes");

    // Removing zones 1 and 3 takes their references out of both places, leaving 2 and 4 once with
    // each sign.
    QTest::newRow("zones") << qint64(0) << QVector<qint64>{2, 4} << QVector<qint64>{-4, -2, 2, 4};
    QTest::newRow("integrators") << qint64(7) << QVector<qint64>{1, 2, 3}
                                 << QVector<qint64>{-3, -2, -1, 1, 2, 3};
    QTest::newRow("every item") << qint64(-1) << QVector<qint64>() << QVector<qint64>();
    // Kind 6 has no items here, so nothing may change, neither in the item list nor in the solver.
    QTest::newRow("kind without items") << qint64(6) << QVector<qint64>{1, 2, 3, 4}
                                        << QVector<qint64>{-4, -3, -2, -1, 1, 2, 3, 4};
}

void TestKelvoSimulation::removeItemsOfKind()
{
    QFETCH(qint64, kind);
    QFETCH(QVector<qint64>, remainingItems);
    QFETCH(QVector<qint64>, remainingScopes);

    // The order of the kinds fixes the ids 1 to 4 that the rows rely on: zone, body, zone,
    // integrator.
    for (qint64 itemKind : {CKelvoItem::kZoneKind, CKelvoItem::kBodyKind, CKelvoItem::kZoneKind,
                            CKelvoItem::kIntegratorKind}) {
        const qint64 id = m_simulation->CreateItem(itemKind, -1, false, -1, -1, 0);
        AddScopeReferences(m_simulation->GetSolver(), id);
    }
    // The body has id 2 and takes both zones as children, so its child list must be empty once the
    // zones are gone. The pointer is used after the removal only in the zones row, because the row
    // for every item removes the body too.
    auto *body = dynamic_cast<CKelvoItem *>(m_simulation->GetItem(2, -1));
    body->AddChild(1, true);
    body->AddChild(3, true);

    m_simulation->RemoveItemsOfKind(kind);
    QCOMPARE(ItemIds(*m_simulation), remainingItems);
    QCOMPARE(ReferencedScopes(m_simulation->GetSolver()), remainingScopes);
    // The remaining items forget the removed ones.
    if (kind == CKelvoItem::kZoneKind)
        QVERIFY(body->GetInt64List(QStringLiteral("#ChildIdList"), {}).isEmpty());
}

void TestKelvoSimulation::removeItem()
{
    for (int n = 0; n < 3; ++n) {
        const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
        AddScopeReferences(m_simulation->GetSolver(), id);
    }
    // A second item under id 2 keeps its references alive.
    m_simulation->CreateItem(CKelvoItem::kForcingKind, -1, false, -1, 2, 1);

    // Takes away only the zone with secondary key 0. The forcing still carries id 2, so the
    // solver's references to that scope have to stay.
    m_simulation->RemoveItem(2, 0);
    QCOMPARE(ReferencedScopes(m_simulation->GetSolver()), (QVector<qint64>{-3, -2, -1, 1, 2, 3}));
    // Now the last item under id 2 goes, and with it both the output entry and the log column.
    m_simulation->RemoveItem(2, 1);
    QCOMPARE(ReferencedScopes(m_simulation->GetSolver()), (QVector<qint64>{-3, -1, 1, 3}));
    // An id that no item has is ignored: items and references stay as they were.
    m_simulation->RemoveItem(77, -1);
    QCOMPARE(ItemIds(*m_simulation), (QVector<qint64>{1, 3}));
    QCOMPARE(ReferencedScopes(m_simulation->GetSolver()), (QVector<qint64>{-3, -1, 1, 3}));
}

void TestKelvoSimulation::clearZoneCrops()
{
    // The same list serves for both corners, so boxes whose corners coincide are accepted. Corners
    // and boards are parallel lists with one entry per box.
    const QVector<IVector3D> boxes(2, IVector3D(1, 1, 1));
    for (int n = 0; n < 2; ++n) {
        const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
        auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
        QVERIFY(zone->SetCrops(boxes, boxes, {-1, 3}));
        QVERIFY(zone->HasCrops());
    }
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(1, -1));
    // One board for two boxes is refused as a whole, and the crops set before, with boards -1 and
    // 3, stay in place.
    QVERIFY(!zone->SetCrops(boxes, boxes, {-1}));
    QCOMPARE(zone->GetCropBoards(), (QVector<qint64>{-1, 3}));

    m_simulation->ClearZoneCrops();
    for (CItem *item : m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind)) {
        const auto *cleared = dynamic_cast<const CZone *>(item);
        QCOMPARE(cleared->GetCropCount(), qint64(0));
        // The lists are checked besides the count, because all of them have to be emptied together
        // to stay parallel.
        QVERIFY(cleared->GetCropMinima().isEmpty() && cleared->GetCropMaxima().isEmpty());
        QVERIFY(cleared->GetCropBoards().isEmpty());
    }
}

void TestKelvoSimulation::itemNumbers()
{
    // Taking a number returns the current one and moves the counter on, so two calls in a row give
    // 0 and 1.
    QCOMPARE(m_simulation->TakeItemNumber(CKelvoItem::kZoneKind), qint64(0));
    QCOMPARE(m_simulation->TakeItemNumber(CKelvoItem::kZoneKind), qint64(1));
    // Sets the number to be handed out next, not the last one used: the following calls give 40
    // and then 41.
    QVERIFY(m_simulation->SetItemNumber(CKelvoItem::kVertexKind, 40));
    QCOMPARE(m_simulation->TakeItemNumber(CKelvoItem::kVertexKind), qint64(40));
    QCOMPARE(m_simulation->TakeItemNumber(CKelvoItem::kVertexKind), qint64(41));
    // Each kind counts on its own.
    QCOMPARE(m_simulation->TakeItemNumber(CKelvoItem::kBodyKind), qint64(0));
    // The third number for zones, unaffected by the vertex and body numbers taken in between.
    QCOMPARE(m_simulation->TakeItemNumber(CKelvoItem::kZoneKind), qint64(2));
}

void TestKelvoSimulation::itemNumberKindsRefused_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::newRow("below") << qint64(-1);
    // Kinds 0 to 8 have counters, so 9 is the first one past the end.
    QTest::newRow("above") << qint64(9);
    QTest::newRow("far above") << qint64(1000);
    // The lower 32 bits of this value are all zero, so narrowing the kind to a 32-bit integer
    // before the range check would turn it into kind 0 and let it pass.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min();
}

void TestKelvoSimulation::itemNumberKindsRefused()
{
    QFETCH(qint64, kind);
    // No counter hands out -1 here, so it can serve as the sign of a refusal.
    QCOMPARE(m_simulation->TakeItemNumber(kind), qint64(-1));
    QVERIFY(!m_simulation->SetItemNumber(kind, 5));
    // Every valid counter still starts at 0, which shows that neither refused call touched a
    // neighbouring one.
    for (qint64 known = 0; known < CKelvoItem::kKindCount; ++known)
        QCOMPARE(m_simulation->TakeItemNumber(known), qint64(0));
}

void TestKelvoSimulation::gasAndMach_data()
{
    // A value of -1 leaves the key out of the solver record.
    QTest::addColumn<double>("mach");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("expectedMach");
    // True where a stored value was out of range and replaced. A missing key also yields a fixed
    // value but doesn't count as assumed.
    QTest::addColumn<bool>("machAssumed");
    QTest::addColumn<double>("expectedGamma");
    QTest::addColumn<double>("expectedR");
    QTest::addColumn<bool>("gasAssumed");

    // Without keys the answers are 0.4 for Mach, 1.4 for gamma and 287.22 for R.
    QTest::newRow("keys absent") << -1.0 << -1.0 << -1.0 << 0.4 << false << 1.4 << 287.22 << false;
    QTest::newRow("values in range") << 0.85 << 1.3 << 296.8 << 0.85 << false << 1.3 << 296.8 << false;
    // Mach must lie strictly between 0 and 100. A stored value outside becomes 1.0, not the 0.4 of
    // a missing key, so the two cases can be told apart by the number as well as by the flag.
    QTest::newRow("Mach 0") << 0.0 << -1.0 << -1.0 << 1.0 << true << 1.4 << 287.22 << false;
    QTest::newRow("Mach 100") << 100.0 << -1.0 << -1.0 << 1.0 << true << 1.4 << 287.22 << false;
    QTest::newRow("Mach just below 100") << 99.5 << -1.0 << -1.0 << 99.5 << false << 1.4 << 287.22 << false;
    // Gamma must lie strictly between 1 and 100, so both limits are themselves replaced by 1.4.
    QTest::newRow("gamma 1") << -1.0 << 1.0 << -1.0 << 0.4 << false << 1.4 << 287.22 << true;
    QTest::newRow("gamma 100") << -1.0 << 100.0 << -1.0 << 0.4 << false << 1.4 << 287.22 << true;
    QTest::newRow("R 0") << -1.0 << -1.0 << 0.0 << 0.4 << false << 1.4 << 287.22 << true;
    // Gamma and R are judged separately but share one flag: 1.2 is kept, R at its excluded upper
    // limit falls back to 287.22, and the gas counts as assumed. The next row is the reverse case.
    QTest::newRow("R 100000") << -1.0 << 1.2 << 100000.0 << 0.4 << false << 1.2 << 287.22 << true;
    QTest::newRow("R in range, gamma out") << -1.0 << 0.5 << 300.0 << 0.4 << false << 1.4 << 300.0 << true;
}

void TestKelvoSimulation::gasAndMach()
{
    QFETCH(double, mach);
    QFETCH(double, gamma);
    QFETCH(double, r);
    QFETCH(double, expectedMach);
    QFETCH(bool, machAssumed);
    QFETCH(double, expectedGamma);
    QFETCH(double, expectedR);
    QFETCH(bool, gasAssumed);

    CSolver &solver = m_simulation->GetSolver();
    // A stored value is set apart from the reader's default so that it
    // stays in the record.
    const auto store = [&solver](const char *key, double value) {
        // An exact comparison is fine here, because the rows hold the literal -1.0 and nothing is
        // computed from it. Otherwise the stored value equals the default and the key is dropped.
        if (value != -1.0)
            solver.SetDouble(QLatin1String(key), value, -12345.0);
        else
            solver.SetDouble(QLatin1String(key), -12345.0, -12345.0);
    };
    store("Flow.Mach", mach);
    store("Flow.Gamma", gamma);
    store("Flow.R", r);

    // This answers with the number held under Flow.Mach or its replacement, so 0.85 in the record
    // comes back as 0.85.
    QCOMPARE(m_simulation->GetFreeStreamVelocity(), expectedMach);
    QCOMPARE(m_simulation->IsFreeStreamSeeded(), machAssumed);
    QCOMPARE(m_simulation->GetGamma(), expectedGamma);
    QCOMPARE(m_simulation->GetGasConstant(), expectedR);
    QCOMPARE(m_simulation->IsGasPropertySeeded(), gasAssumed);
}

void TestKelvoSimulation::selectionShown_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<bool>("selectInAnalyze");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<bool>("shown");

    // In mode 0 the selection is shown whatever the preferences say.
    QTest::newRow("set-up, preferences off") << qint64(0) << false << false << true;
    QTest::newRow("set-up, preferences on") << qint64(0) << true << true << true;
    QTest::newRow("analysis, preferences off") << qint64(2) << false << false << false;
    // In analysis either preference is enough on its own, as this row and the next show.
    QTest::newRow("analysis, select in analysis") << qint64(2) << true << false << true;
    QTest::newRow("analysis, outline") << qint64(2) << false << true << true;
    QTest::newRow("other non-zero mode is analysis") << qint64(1) << false << false << false;
}

void TestKelvoSimulation::selectionShown()
{
    QFETCH(qint64, mode);
    QFETCH(bool, selectInAnalyze);
    QFETCH(bool, outline);
    QFETCH(bool, shown);

    // The simulation already exists at this point, so its answer has to follow preferences that
    // change after its construction.
    SetPreferences(selectInAnalyze, outline, QString());
    m_simulation->SetMode(mode);
    QCOMPARE(m_simulation->IsSelectionShown(), shown);
    QCOMPARE(m_simulation->IsHighlightShown(), shown);
}

void TestKelvoSimulation::icon()
{
    // The resources have to be registered before the :/Icons paths below can be resolved.
    InitializeUiResources();
    const QImage edit = IconImage(QIcon(QStringLiteral(":/Icons/edit.png")));
    const QImage analyze = IconImage(QIcon(QStringLiteral(":/Icons/analyze.png")));
    // Without these two checks the test could pass with no icons at all, or with one picture for
    // both modes, as the comparisons below would then hold trivially.
    QVERIFY(!edit.isNull() && !analyze.isNull());
    QVERIFY(edit != analyze);
    QCOMPARE(IconImage(m_simulation->GetIcon()), edit);
    m_simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    QCOMPARE(IconImage(m_simulation->GetIcon()), analyze);
}

void TestKelvoSimulation::dataReference()
{
    m_simulation->SetFilePath(QStringLiteral("/cases/wing.vorna"));
    m_simulation->SetString(QStringLiteral("Directory"), QStringLiteral("/cases/run1"), QString());
    m_simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    const QByteArray reference = m_simulation->WriteDataReference();

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    // Order and width of the fields make up the format: module id, file path, directory, mode. The
    // casts to qint64 matter, since a plain int would be written with 4 bytes instead of 8.
    out << qint64(0) << QStringLiteral("/cases/wing.vorna") << QStringLiteral("/cases/run1") << qint64(2);
    QCOMPARE(reference, expected);
    QVERIFY(m_simulation->MatchesDataReference(reference));

    // Every cut of the reference fails, and so does a stray length.
    for (int length = 0; length < reference.size(); ++length)
        QVERIFY2(!m_simulation->MatchesDataReference(reference.left(length)), qPrintable(QString::number(length)));
    QByteArray huge = reference;
    // Byte 8 follows the 8-byte module id and is the highest byte of the path's length. The 17
    // characters take 34 bytes, so the length 0x00000022 becomes 0x7f000022, over two billion
    // bytes, far more than the array holds.
    huge[8] = char(0x7f);
    QVERIFY(!m_simulation->MatchesDataReference(huge));
}

void TestKelvoSimulation::dataReferenceMismatch_data()
{
    QTest::addColumn<qint64>("moduleId");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<qint64>("mode");

    // Each row differs in a single field from what the test sets up (module 0, /a.vorna, /runs,
    // mode 0), so leaving any one field out of the comparison makes a row fail.
    QTest::newRow("module") << qint64(1) << "/a.vorna" << "/runs" << qint64(0);
    QTest::newRow("path") << qint64(0) << "/b.vorna" << "/runs" << qint64(0);
    QTest::newRow("directory") << qint64(0) << "/a.vorna" << "/other" << qint64(0);
    QTest::newRow("mode") << qint64(0) << "/a.vorna" << "/runs" << qint64(2);
}

void TestKelvoSimulation::dataReferenceMismatch()
{
    QFETCH(qint64, moduleId);
    QFETCH(QString, path);
    QFETCH(QString, directory);
    QFETCH(qint64, mode);

    m_simulation->SetFilePath(QStringLiteral("/a.vorna"));
    m_simulation->SetString(QStringLiteral("Directory"), QStringLiteral("/runs"), QString());
    // Written by hand in the field order that dataReference() pins down, so the mismatch comes
    // from a value and not from a malformed record.
    QByteArray other;
    QDataStream out(&other, QIODevice::WriteOnly);
    out << moduleId << path << directory << mode;
    QVERIFY(!m_simulation->MatchesDataReference(other));
}

void TestKelvoSimulation::runSettings()
{
    CKelvoSimulation &simulation = *m_simulation;
    QCOMPARE(simulation.GetCorePerBoardCount(), qint64(1));
    QCOMPARE(simulation.GetBoardCount(), qint64(1));
    QCOMPARE(simulation.GetCropMethod(), qint64(0));
    QCOMPARE(simulation.GetCropMaximumPoints(), qint64(0));
    QCOMPARE(simulation.GetOSGroup(), QString());
    // Kept for the comparison after the settings have been changed and put back.
    const QByteArray defaults = simulation.Save();

    // Each value differs from its default, as a default would leave no key to read back.
    simulation.SetCorePerBoardCount(16);
    simulation.SetBoardCount(4);
    simulation.SetCropMethod(2);
    simulation.SetCropMaximumPoints(5000000);
    simulation.SetOSGroup(QStringLiteral("cfd"));
    QCOMPARE(simulation.GetInt64(QStringLiteral("Run.CorePerBoardCount"), 1), qint64(16));
    QCOMPARE(simulation.GetInt64(QStringLiteral("Run.BoardCount"), 1), qint64(4));
    QCOMPARE(simulation.GetInt64(QStringLiteral("Run.CropMethod"), 0), qint64(2));
    QCOMPARE(simulation.GetInt64(QStringLiteral("Run.CropMaximumPoints"), 0), qint64(5000000));
    // The group is stored under a key without the Run. prefix that the other four settings have.
    QCOMPARE(simulation.GetString(QStringLiteral("OSGroup"), QString()), QStringLiteral("cfd"));
    QCOMPARE(simulation.GetOSGroup(), QStringLiteral("cfd"));

    // The defaults remove the keys again.
    simulation.SetCorePerBoardCount(1);
    simulation.SetBoardCount(1);
    simulation.SetCropMethod(0);
    simulation.SetCropMaximumPoints(0);
    simulation.SetOSGroup(QString());
    QCOMPARE(simulation.Save(), defaults);

    // Follows the comparison of the saved bytes so that this flag can't influence it.
    simulation.SetContinueRun(true);
    QVERIFY(simulation.IsContinueRun());
}

void TestKelvoSimulation::suggestedForcings()
{
    auto first = std::make_unique<CForcing>();
    first->SetNamePart(QStringLiteral("first"), 0);
    // Ownership moves into the simulation on the next line, so the address is noted first to check
    // later that the same object comes back.
    CForcing *firstPointer = first.get();
    m_simulation->AddSuggestedForcing(std::move(first));
    auto second = std::make_unique<CForcing>();
    second->SetNamePart(QStringLiteral("second"), 0);
    m_simulation->AddSuggestedForcing(std::move(second));
    // A null forcing is dropped without adding an entry, so the count stays at 2.
    m_simulation->AddSuggestedForcing(nullptr);
    QCOMPARE(m_simulation->GetSuggestedForcingCount(), 2);
    QCOMPARE(m_simulation->GetSuggestedForcing(0), firstPointer);
    // With two entries, index 2 is just past the end. Both reading and taking answer a bad index
    // with null.
    QVERIFY(!m_simulation->GetSuggestedForcing(2));
    QVERIFY(!m_simulation->TakeSuggestedForcing(-1));

    // Taking hands ownership to the caller and closes the gap, so the second forcing moves from
    // index 1 to 0. The taken one is freed at the end of this function, before cleanup() runs.
    std::unique_ptr<CForcing> taken = m_simulation->TakeSuggestedForcing(0);
    QCOMPARE(taken.get(), firstPointer);
    QCOMPARE(m_simulation->GetSuggestedForcingCount(), 1);
    QCOMPARE(m_simulation->GetSuggestedForcing(0)->GetNamePart(0), QStringLiteral("second"));
    // What stays in the list goes with the simulation (LeakSanitizer checks
    // it), after its items.
    m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, true, -1, -1, 0);
}

// Supplies main() with an application object, which the pixmaps in icon() need. The include after
// it brings in the meta-object code, required because the Q_OBJECT class is declared in a source
// file.
QTEST_MAIN(TestKelvoSimulation)
#include "tst_kelvosimulation.moc"
