// The simulation file of the unstructured modules: the shared layout with
// the module's own format numbers.

#include "modules/unstructured/unstructuredmodule.h"

#include "core/simulation.h"
#include "ui/mainwindow/simulationfile.h"

namespace
{
// Takes the versions as plain arguments because the functions that supply them are protected
// members, out of reach for a free function.
SimulationFile::SFormat UnstructuredFileFormat(const QString &name, double dataVersion, double displayVersion)
{
    SimulationFile::SFormat format;
    format.moduleName = name;
    format.dataVersion = dataVersion;
    format.displayVersion = displayVersion;
    return format;
}
} // namespace

bool CUnstructuredModule::SaveSimulation(const QString &path, qint64 simulationId)
{
    ISimulation *simulation = OwnSimulation(simulationId);
    // Another module's simulation is refused, since it would be written under this module's name
    // and format numbers.
    if (!simulation)
        return false;
    return SimulationFile::Save(
        *simulation, path,
        UnstructuredFileFormat(GetName(), GetSimulationFormatVersion(), GetDisplayFormatVersion()),
        GetActiveViewerId());
}

qint64 CUnstructuredModule::OpenSimulation(const QString &path, qint64 viewerId)
{
    // viewerId is handed on as it came, next to the active viewer, so a -1 is not resolved here.
    // The lambda makes the simulation to be filled: CreateSimulation gives the derived module's
    // kind, and the setup origin is set before Open receives it.
    return SimulationFile::Open(path, viewerId, GetActiveViewerId(),
                                UnstructuredFileFormat(GetName(), GetSimulationFormatVersion(),
                                                       GetDisplayFormatVersion()),
                                [this] {
                                    ISimulation *simulation = CreateSimulation();
                                    SetSimulationOrigin(simulation, GetSetupOrigin());
                                    return simulation;
                                });
}
