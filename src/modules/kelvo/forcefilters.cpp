// What a Kelvo simulation presets on a new flux or force data filter: its
// input variables from the simulation's own and its reference values from
// the solver record and the force directions the run reported.

#include "modules/kelvo/kelvosimulation.h"

#include "core/forcedatafilter.h"
#include "solution/variables/variablemanager.h"

namespace
{
constexpr int kFluxFilter = 3;
constexpr double kUnsetSolverValue = 999999.0;
constexpr int kNodes = 1;
constexpr int kCellCentres = 2;
const QString kValueParameter = QStringLiteral("Value");

// The first name of the entry that gives a variable, at the first location
// of the order that has it.
qint64 FirstVariable(qint64 simulationId, const QString &entry, const QVector<int> &locations)
{
    const CVariableManager *variables = CVariableManager::Instance();
    for (const QString &name : entry.split(QLatin1Char(','))) {
        for (int location : locations) {
            const qint64 id = variables->FindVariable(simulationId, name, location);
            if (id != -1)
                return id;
        }
    }
    return -1;
}
} // namespace

void CKelvoSimulation::PrepareDataFilter(IForceDataFilter *filter)
{
    if (!filter)
        return;
    const int type = filter->GetDataFilterType();
    const qint64 simulationId = GetSimulationId();
    if (type == kFluxFilter) {
        QVector<qint64> ids;
        for (const char *entry : {"R", "U", "V", "W"})
            ids.append(FirstVariable(simulationId, QLatin1String(entry), {kNodes, kCellCentres}));
        filter->SetFluxVariables(ids);
        return;
    }
    if (type != IForceDataFilter::ForceFilter_Distribution && type != IForceDataFilter::ForceFilter_Integration)
        return;

    QVector<qint64> ids;
    for (const char *entry : {"P,P[Q]", "U", "V", "W", "T,T[Q]"})
        ids.append(FirstVariable(simulationId, QLatin1String(entry), {kCellCentres, kNodes}));
    // The factor counts at cell centres only.
    ids.append(FirstVariable(simulationId, QStringLiteral("nf"), {kCellCentres}));

    const CSolver &solver = GetSolver();
    const double staticPressure = solver.GetDouble(QStringLiteral("Reference.ForceSummationPressure"), kUnsetSolverValue);
    if (staticPressure != kUnsetSolverValue)
        filter->SetPropertyDouble(QStringLiteral("StaticPressure"), staticPressure);

    if (type == IForceDataFilter::ForceFilter_Distribution) {
        filter->SetInputVariables(ids);
        filter->SetPropertyDVector3D(QStringLiteral("ProjectDirection"), GetLiftDirection());
        return;
    }

    filter->SetInputVariables(ids);
    const DVector3D directions[3] = {GetDragDirection(), GetSideDirection(), GetLiftDirection()};
    for (int n = 0; n < 3; ++n) {
        const QString name = QStringLiteral("ProjectDirection%1").arg(n);
        CDataProperty &property = filter->GetProperty(name);
        property.SetDVector3D(kValueParameter, directions[n], DVector3D(0.0, 0.0, 0.0));
        if (property.IsChanged())
            filter->OnPropertyParameterChanged(name, kValueParameter);
    }
    const double dynamicPressure = solver.GetDouble(QStringLiteral("Flow.DynamicPressure"), kUnsetSolverValue);
    if (dynamicPressure != kUnsetSolverValue)
        filter->SetPropertyDouble(QStringLiteral("DynamicPressure"), dynamicPressure);
    const double area = solver.GetDouble(QStringLiteral("Reference.RefArea"), kUnsetSolverValue);
    if (area != kUnsetSolverValue)
        filter->SetPropertyDouble(QStringLiteral("RefArea"), area);
}
