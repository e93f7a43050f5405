// The PLOT3D simulation file: module name, two versions, the simulation
// bytes, the display bytes of one viewer and that viewer's camera.

#include "modules/plot3d/plot3dmodule.h"

#include "core/boundedread.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "ui/mainwindow/simulationfile.h"

#include <QDataStream>
#include <QDir>

namespace
{
SimulationFile::SFormat Plot3DFileFormat(const QString &moduleName)
{
    SimulationFile::SFormat format;
    format.moduleName = moduleName;
    format.dataVersion = 1.0;
    format.displayVersion = 1.0;
    return format;
}
} // namespace

bool CPlot3DModule::SaveSimulation(const QString &path, qint64 simulationId)
{
    CPlot3DSimulation *simulation = OwnSimulation(simulationId);
    if (!simulation)
        return false;
    return SimulationFile::Save(*simulation, path, Plot3DFileFormat(GetName()), GetActiveViewerId());
}

qint64 CPlot3DModule::OpenSimulation(const QString &path, qint64 viewerId)
{
    return SimulationFile::Open(path, viewerId, GetActiveViewerId(), Plot3DFileFormat(GetName()),
                                [this] { return NewPlot3DSimulation(); });
}

qint64 CPlot3DModule::OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId)
{
    if (bytes.isEmpty())
        return -1;
    QDataStream in(bytes);
    qint64 moduleId = -1;
    in >> moduleId;
    QString path;
    QString directory;
    if (in.status() != QDataStream::Ok || moduleId != GetId() || !BoundedRead::String(in, path) ||
        !BoundedRead::String(in, directory))
        return -1;
    // A path read from a file: resolved, never used to change directory.
    return OpenSimulation(QDir::cleanPath(QDir::current().absoluteFilePath(path)), viewerId);
}
