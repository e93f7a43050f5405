// The input variables and projection direction a structured simulation
// presets on a new force data filter.

#include "modules/plot3d/plot3dsimulation.h"

#include "core/forcedatafilter.h"
#include "solution/variables/variablemanager.h"

#include <cmath>

namespace
{
// Gives a force data filter its starting inputs from the simulation's variables. Distribution and
// integration filters both receive a list of six variable ids in fixed slots; other filter types
// and null are left alone. A distribution filter additionally gets a projection direction computed
// from the stored angle of attack, which the loading code keeps in radians.
const QString kProjectDirection = QStringLiteral("ProjectDirection");
const QString kValue = QStringLiteral("Value");
} // namespace

void CPlot3DSimulation::PrepareDataFilter(IForceDataFilter *filter)
{
    SetUpForceDataFilter(filter);
}

void CPlot3DSimulation::SetUpForceDataFilter(IForceDataFilter *filter)
{
    if (!filter)
        return;
    const int type = filter->GetDataFilterType();
    if (type != IForceDataFilter::ForceFilter_Distribution && type != IForceDataFilter::ForceFilter_Integration)
        return;

    // Pressure, u, v, w, temperature and factor; the first candidate found
    // wins. A Q file's own variables carry the suffix "[Q]".
    static const QStringList candidateLists{QStringLiteral("P,P[Q]"), QStringLiteral("U,U[Q]"),
                                            QStringLiteral("V,V[Q]"), QStringLiteral("W,W[Q]"),
                                            QStringLiteral("T,T[Q]"), QStringLiteral("nf")};
    const CVariableManager *variables = CVariableManager::Instance();
    const qint64 simulationId = GetSimulationId();
    QVector<qint64> ids;
    for (int slot = 0; slot < candidateLists.size(); ++slot) {
        const bool cellOnly = slot == candidateLists.size() - 1;
        qint64 id = -1;
        for (const QString &name : candidateLists[slot].split(QLatin1Char(','))) {
            const qint64 cell = variables->FindVariable(simulationId, name, 2);
            // Location 2 is tried before location 1 for each name, so "P" at location 1 still
            // beats "P[Q]" at location 2. The last slot accepts location 2 only.
            id = cell != -1 || cellOnly ? cell : variables->FindVariable(simulationId, name, 1);
            if (id != -1)
                break;
        }
        // A variable that was not found is stored as -1, which keeps later ids in their slots.
        ids.append(id);
    }
    filter->SetInputVariables(ids);
    if (type != IForceDataFilter::ForceFilter_Distribution)
        return;

    const double alpha = GetDouble(QStringLiteral("AngleOfAttack"), 0.0);
    CDataPack &property = filter->GetProperty(kProjectDirection);
    // At angle 0 this is (0, 0, 1); at 0.1 rad about (-0.0998, 0, 0.995), a unit vector at right
    // angles to (cos, 0, sin).
    property.SetDVector3D(kValue, DVector3D(-std::sin(alpha), 0.0, std::cos(alpha)), DVector3D(999999.0, 0.0, 0.0));
    if (property.IsChanged())
        filter->OnPropertyParameterChanged(kProjectDirection, kValue);
}
