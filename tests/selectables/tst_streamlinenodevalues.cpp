// The zone node values the structured tracer reads in place of the
// solutions: the same values and hole flags as the solutions give, run
// boundaries included, and formula-derived velocity (whose solutions cannot
// be read from two threads) traced on many threads as on one.
#include "tst_streamlinefixture.h"

#include "selectables/streamline/zonenodevalues.h"
#include "solution/derivedsolutions.h"
#include "solution/variables/expressionvariable.h"

#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

namespace
{
// Solid-body rotation about the z axis with a drift along it.
DVector3D StreamlineNodeValuesSwirl(const DVector3D &p)
{
    return DVector3D(-p.y, p.x, 0.2);
}

// Node values no two nodes share, so that a value read from the wrong node shows.
DVector3D NodeField(const DVector3D &p)
{
    return DVector3D(p.x + 10.0 * p.y + 100.0 * p.z, -p.x, p.z * p.z);
}

SZoneSetup StreamlineNodeValuesBox(qint64 itemId, const IVector3D &dims, const DVector3D &origin, double h)
{
    SZoneSetup setup;
    setup.itemId = itemId;
    setup.dims = dims;
    setup.point = Lattice(origin, h);
    return setup;
}

// "<name> * 1" over the fixture's variable: the same values, computed by a formula.
qint64 FormulaOf(CStreamlineFixture &fixture, int field, const QString &name)
{
    auto *variable = new CExpressionVariable(fixture.SimulationId(), true);
    variable->SetName(name + QStringLiteral("F"));
    variable->SetLocation(VariableLocation_Vertex);
    variable->SetOfferedVariableIds(VariableIdList{fixture.VariableId(field)});
    variable->Compile(QStringLiteral("<%1> * 1").arg(name), false, false);
    return variable->IsValid() ? variable->GetId() : -1;
}
} // namespace

class TestStreamlineNodeValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InstallDocumentHost();
        CSolutionManager::Instance()->SetDerivedSolutionFactory(MakeDerivedSolution);
    }
    void cleanupTestCase() { CSolutionManager::Instance()->SetDerivedSolutionFactory(nullptr); }
    void valuesMatchSolutions();
    void formulaVelocityOnManyThreads();
};

void TestStreamlineNodeValues::valuesMatchSolutions()
{
    // 9 x 8 x 3 = 216 nodes: runs of 64 end inside rows and the last run is short.
    const IVector3D dims(9, 8, 3);
    const auto hole = [](int, qint64 i, qint64 j, qint64 k) { return (i + 2 * j + 3 * k) % 5 == 0 ? 0.5 : 1.0; };
    CStreamlineFixture fixture({StreamlineNodeValuesBox(1, dims, DVector3D(0.1, 0.2, 0.3), 0.25)}, NodeField, hole);
    QVERIFY(fixture.IsValid());
    SStreamlineZone *entry = CStreamlineTracer::GetZoneEntry(fixture.Context(), fixture.Zone(0));
    QVERIFY(entry && entry->values && entry->hole);
    // Read from the end backwards, so that no run is filled by reading the one before it.
    for (qint64 flat = dims.x * dims.y * dims.z - 1; flat >= 0; --flat) {
        const qint64 i = flat % dims.x, j = (flat / dims.x) % dims.y, k = flat / (dims.x * dims.y);
        const DVector3D expected = NodeField(DVector3D(0.1 + 0.25 * i, 0.2 + 0.25 * j, 0.3 + 0.25 * k));
        const double *velocity = entry->values->Velocity(flat);
        QCOMPARE(velocity[0], entry->u->GetValueAt(i + 1, j + 1, k + 1));
        QVERIFY2(std::fabs(velocity[0] - expected.x) < 1e-12, qPrintable(QString::number(flat)));
        QCOMPARE(velocity[1], entry->v->GetValueAt(i + 1, j + 1, k + 1));
        QCOMPARE(velocity[2], entry->w->GetValueAt(i + 1, j + 1, k + 1));
        QCOMPARE(entry->values->IsActive(flat), hole(0, i, j, k) == 1.0);
    }

    // Without a hole field every node is active; a missing component reads 0.
    CZoneNodeValues partial(entry->u, nullptr, nullptr, nullptr, dims);
    QVERIFY(partial.IsValid());
    QVERIFY(partial.IsActive(5 + 9 * 2));
    QCOMPARE(partial.Velocity(100)[0], entry->u->GetValueAt(2, 4, 2));
    QCOMPARE(partial.Velocity(100)[1], 0.0);
    QCOMPARE(partial.Velocity(100)[2], 0.0);
}

void TestStreamlineNodeValues::formulaVelocityOnManyThreads()
{
    // Two overlapping zones with a hole: the lines of a formula velocity
    // traced at once on the pool are those of the stored velocity it copies.
    CStreamlineFixture fixture({StreamlineNodeValuesBox(1, IVector3D(19, 21, 11), DVector3D(-1, -1, 0), 0.1),
                                StreamlineNodeValuesBox(2, IVector3D(13, 13, 13), DVector3D(0.7, -0.3, 0.05), 0.08)},
                               StreamlineNodeValuesSwirl, [](int zone, qint64 i, qint64 j, qint64) {
                                   return zone == 0 && i == 15 && j == 12 ? 0.0 : 1.0;
                               });
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 400, 20000);
    const qint64 u = FormulaOf(fixture, 0, QStringLiteral("U")), v = FormulaOf(fixture, 1, QStringLiteral("V")),
                 w = FormulaOf(fixture, 2, QStringLiteral("W"));
    QVERIFY(u >= 0 && v >= 0 && w >= 0);
    SStructuredTraceContext formula;
    formula.simulation = fixture.Simulation();
    formula.simulationId = fixture.SimulationId();
    formula.variableIds = IVector4D(u, v, w, fixture.VariableId(3));
    for (CItem *zone : fixture.Simulation()->GetItemsOfKind(0))
        QVERIFY(CStreamlineTracer::GetZoneEntry(formula, zone));
    formula.frozen = true;

    const CStreamlineTracer tracer(fixture.record);
    QVector<DVector3D> seeds;
    for (int n = 0; n < 64; ++n)
        seeds.append(DVector3D(0.45 + 0.008 * n, -0.1 + 0.002 * n, 0.1 + 0.003 * n));
    QVector<StreamlineTrace> expected;
    for (const DVector3D &seed : seeds)
        expected.append(tracer.TraceSeed(1, seed, 0, fixture.Contexts()));
    SStreamlineTraceContexts contexts;
    contexts.structured = &formula;
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    QVector<QFuture<StreamlineTrace>> jobs;
    for (const DVector3D &seed : seeds)
        jobs.append(QtConcurrent::run(&pool, [&, seed] { return tracer.TraceSeed(1, seed, 0, contexts); }));
    int crossed = 0;
    for (int n = 0; n < seeds.size(); ++n) {
        QVERIFY(expected[n].size() > 100);
        QCOMPARE(jobs[n].result(), expected[n]);
        crossed += std::any_of(expected[n].cbegin(), expected[n].cend(),
                               [](const auto &p) { return p.second.first == 2; });
    }
    QVERIFY(crossed > 5);
    formula.zones.clear();
    for (qint64 id : {u, v, w})
        CVariableManager::Instance()->RemoveVariable(id);
}

QTEST_MAIN(TestStreamlineNodeValues)
#include "tst_streamlinenodevalues.moc"
