// What a Kelvo simulation presets on new flux and force data filters: the
// input variables by name and location, the reference values from the
// solver record and the force directions of the run.

#include "kelvofixture.h"

#include "core/forcedatafilter.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QtTest>

namespace
{
// A filter that keeps what it is told.
class CRecordingFilter : public IForceDataFilter
{
public:
    // The properties have to exist before PrepareDataFilter runs, because the tests read the
    // presets back from them. Clearing notified at the end drops whatever the setup itself
    // recorded, so the list holds only changes made afterwards.
    explicit CRecordingFilter(int type) : m_type(type)
    {
        for (const char *name : {"StaticPressure", "DynamicPressure", "RefArea", "ProjectDirection",
                                 "ProjectDirection0", "ProjectDirection1", "ProjectDirection2"})
            SetProperty(CDataProperty(QStringLiteral("Force"), QLatin1String(name), QLatin1String(name),
                                      DataPropertyLineEdit, QString()));
        // A start value unlike any the tests store in the solver record, so
        // integrationReferenceValues can tell a kept value from a written one.
        SetPropertyDouble(QStringLiteral("RefArea"), 2.5);
        notified.clear();
    }
    int GetDataFilterType() const override { return m_type; }
    void SetInputVariables(const QVector<qint64> &ids) override { inputs = ids; }
    void SetFluxVariables(const QVector<qint64> &ids) override { fluxInputs = ids; }
    void OnPropertyParameterChanged(const QString &key, const QString &parameter) override
    {
        // Joins key and parameter with a dot, as in "ProjectDirection1.Value", so one string list
        // keeps both and the order of the calls.
        notified.append(key + QLatin1Char('.') + parameter);
    }

    QVector<qint64> inputs;
    QVector<qint64> fluxInputs;
    QStringList notified;

private:
    // Decides which presets the filter gets; the tests also pass the bare numbers 3 for the flux
    // inputs and 0 for a filter that gets nothing.
    int m_type;
};

struct SFilterSimulation
{
    explicit SFilterSimulation(qint64 id) { simulation.SetSimulationId(id); }
    // The simulation id given to the constructor is the only link between the variable and the
    // run. The returned id is what a test expects to find in the filter's input list.
    qint64 Variable(const QString &name, int location)
    {
        auto *variable = new IVariable(simulation.GetSimulationId(), true);
        variable->SetName(name);
        variable->SetLocation(location);
        return variable->GetId();
    }
    CTestKelvoSimulation simulation;
};

// Counts up before returning, so the first run gets 88001 and no two runs in the process share an
// id. Variables left from one test therefore do not turn up in the next.
qint64 NextSimulationId()
{
    static qint64 id = 88000;
    return ++id;
}
} // namespace

class TestForceFilters : public QObject
{
    Q_OBJECT

private slots:
    void forceInputsByNameAndLocation();
    void factorAtCellCentresOnly();
    void fluxInputsPreferVertices();
    void integrationReferenceValues();
    void integrationDirections();
    void distributionTakesLift();
    void otherFiltersUntouched();
};

// Each slot of the input list stands for one quantity, and a slot without a variable holds -1 so
// that later ones keep their place. Here P and V exist at both locations and the one at 2 wins, U
// exists only at 1 and is taken from there, and the fourth slot stays empty.
void TestForceFilters::forceInputsByNameAndLocation()
{
    SFilterSimulation run(NextSimulationId());
    const qint64 cellP = run.Variable(QStringLiteral("P"), 2);
    // A second candidate for the first slot, under the bracketed spelling and at the other
    // location; it must lose to the plain P at location 2.
    run.Variable(QStringLiteral("P[Q]"), 1);
    const qint64 nodeU = run.Variable(QStringLiteral("U"), 1);
    const qint64 cellV = run.Variable(QStringLiteral("V"), 2);
    run.Variable(QStringLiteral("V"), 1);
    const qint64 qT = run.Variable(QStringLiteral("T[Q]"), 2);
    const qint64 factor = run.Variable(QStringLiteral("nf"), 2);
    CRecordingFilter filter(IForceDataFilter::ForceFilter_Integration);

    run.simulation.PrepareDataFilter(&filter);

    QCOMPARE(filter.inputs, (QVector<qint64>{cellP, nodeU, cellV, -1, qT, factor}));
    QVERIFY(filter.fluxInputs.isEmpty());
}

// The fallback to location 1 holds for P but not for nf: P at 1 fills the first slot, while nf at
// 1 leaves the last slot at -1.
void TestForceFilters::factorAtCellCentresOnly()
{
    SFilterSimulation run(NextSimulationId());
    run.Variable(QStringLiteral("nf"), 1);
    const qint64 nodeP = run.Variable(QStringLiteral("P"), 1);
    CRecordingFilter filter(IForceDataFilter::ForceFilter_Distribution);

    run.simulation.PrepareDataFilter(&filter);

    QCOMPARE(filter.inputs, (QVector<qint64>{nodeP, -1, -1, -1, -1, -1}));
}

// The preference is the reverse of the force inputs: R at location 1 wins over R at 2, though it
// was created later, and W is taken from 2 because it has no other. A flux filter gets no force
// inputs and no property change.
void TestForceFilters::fluxInputsPreferVertices()
{
    SFilterSimulation run(NextSimulationId());
    run.Variable(QStringLiteral("R"), 2);
    const qint64 nodeR = run.Variable(QStringLiteral("R"), 1);
    const qint64 cellW = run.Variable(QStringLiteral("W"), 2);
    CRecordingFilter filter(3);

    run.simulation.PrepareDataFilter(&filter);

    QCOMPARE(filter.fluxInputs, (QVector<qint64>{nodeR, -1, -1, cellW}));
    QVERIFY(filter.inputs.isEmpty());
    QVERIFY(filter.notified.isEmpty());
}

void TestForceFilters::integrationReferenceValues()
{
    SFilterSimulation run(NextSimulationId());
    run.simulation.GetSolver().SetDouble(QStringLiteral("Reference.ForceSummationPressure"), 101325.0, 999999.0);
    run.simulation.GetSolver().SetDouble(QStringLiteral("Flow.DynamicPressure"), 4500.0, 999999.0);
    CRecordingFilter integration(IForceDataFilter::ForceFilter_Integration);
    CRecordingFilter distribution(IForceDataFilter::ForceFilter_Distribution);

    run.simulation.PrepareDataFilter(&integration);
    run.simulation.PrepareDataFilter(&distribution);

    QCOMPARE(integration.GetPropertyDouble(QStringLiteral("StaticPressure"), 0.0), 101325.0);
    QCOMPARE(integration.GetPropertyDouble(QStringLiteral("DynamicPressure"), 0.0), 4500.0);
    // Unset in the solver record: the filter's own value stays.
    QCOMPARE(integration.GetPropertyDouble(QStringLiteral("RefArea"), 0.0), 2.5);
    QCOMPARE(distribution.GetPropertyDouble(QStringLiteral("StaticPressure"), 0.0), 101325.0);
    // The fallback of -1.0 comes back, so nothing was written: a distribution filter takes the
    // static pressure but not the dynamic one.
    QCOMPARE(distribution.GetPropertyDouble(QStringLiteral("DynamicPressure"), -1.0), -1.0);

    // Preparing the same filter again reads the solver record afresh, so the 2.5 kept above now
    // gives way to 12.0.
    run.simulation.GetSolver().SetDouble(QStringLiteral("Reference.RefArea"), 12.0, 999999.0);
    run.simulation.PrepareDataFilter(&integration);
    QCOMPARE(integration.GetPropertyDouble(QStringLiteral("RefArea"), 0.0), 12.0);
}

// Directions 0, 1 and 2 are drag, side and lift. A run that was told no directions uses the x, y
// and z axes, as the first half checks.
void TestForceFilters::integrationDirections()
{
    SFilterSimulation run(NextSimulationId());
    CRecordingFilter filter(IForceDataFilter::ForceFilter_Integration);
    // Drag already holds the run's value: only side and lift change.
    filter.GetProperty(QStringLiteral("ProjectDirection0"))
        .SetDVector3D(QStringLiteral("Value"), DVector3D(1.0, 0.0, 0.0), DVector3D(0.0, 0.0, 0.0));

    run.simulation.PrepareDataFilter(&filter);

    // The fallback (9, 9, 9) equals none of the expected directions, so a property that was never
    // written fails the comparison.
    const auto direction = [&](int n) {
        return filter.GetProperty(QStringLiteral("ProjectDirection%1").arg(n))
            .GetDVector3D(QStringLiteral("Value"), DVector3D(9.0, 9.0, 9.0));
    };
    QCOMPARE(direction(0), DVector3D(1.0, 0.0, 0.0));
    QCOMPARE(direction(1), DVector3D(0.0, 1.0, 0.0));
    QCOMPARE(direction(2), DVector3D(0.0, 0.0, 1.0));
    // Only properties whose value really changes are reported; drag was already (1, 0, 0) and is
    // missing from the list.
    QCOMPARE(filter.notified, (QStringList{"ProjectDirection1.Value", "ProjectDirection2.Value"}));

    // The run reported lift along y.
    run.simulation.SetForceDirections(DVector3D(1.0, 0.0, 0.0), DVector3D(0.0, 0.0, -1.0), DVector3D(0.0, 1.0, 0.0));
    // The list only grows, so without this the entries of the first call would still be in the
    // second comparison.
    filter.notified.clear();
    run.simulation.PrepareDataFilter(&filter);
    QCOMPARE(direction(2), DVector3D(0.0, 1.0, 0.0));
    QCOMPARE(direction(1), DVector3D(0.0, 0.0, -1.0));
    QCOMPARE(filter.notified, (QStringList{"ProjectDirection1.Value", "ProjectDirection2.Value"}));
}

// A distribution filter has a single direction, the unnumbered property, and it receives the lift,
// the third argument of SetForceDirections. The numbered property still answers with its fallback
// (7, 7, 7), so it was left alone.
void TestForceFilters::distributionTakesLift()
{
    SFilterSimulation run(NextSimulationId());
    run.simulation.SetForceDirections(DVector3D(0.0, 0.0, 1.0), DVector3D(0.0, 1.0, 0.0), DVector3D(-1.0, 0.0, 0.0));
    CRecordingFilter filter(IForceDataFilter::ForceFilter_Distribution);

    run.simulation.PrepareDataFilter(&filter);

    QCOMPARE(filter.GetPropertyDVector3D(QStringLiteral("ProjectDirection"), DVector3D()), DVector3D(-1.0, 0.0, 0.0));
    QCOMPARE(filter.GetPropertyDVector3D(QStringLiteral("ProjectDirection2"), DVector3D(7.0, 7.0, 7.0)),
             DVector3D(7.0, 7.0, 7.0));
}

// Variables and a reference pressure are all present, so an untouched filter can only be due to
// its type. Comparing the saved bytes also catches changes to properties that are not checked by
// name.
void TestForceFilters::otherFiltersUntouched()
{
    SFilterSimulation run(NextSimulationId());
    run.Variable(QStringLiteral("P"), 2);
    run.Variable(QStringLiteral("R"), 1);
    run.simulation.GetSolver().SetDouble(QStringLiteral("Reference.ForceSummationPressure"), 1.0, 999999.0);
    CRecordingFilter filter(0);
    const QByteArray before = filter.Save();

    run.simulation.PrepareDataFilter(&filter);

    QVERIFY(filter.inputs.isEmpty());
    QVERIFY(filter.fluxInputs.isEmpty());
    QVERIFY(filter.notified.isEmpty());
    QCOMPARE(filter.Save(), before);
    // Passes by returning: a null filter must be accepted without being dereferenced.
    run.simulation.PrepareDataFilter(nullptr);
}

QTEST_MAIN(TestForceFilters)
#include "tst_forcefilters.moc"
