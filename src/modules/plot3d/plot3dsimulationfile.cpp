// The PLOT3D simulation file: module name, two versions, the simulation
// bytes, the display bytes of one viewer and that viewer's camera.

#include "modules/plot3d/plot3dmodule.h"

#include "core/datareferencehead.h"
#include "core/prompt.h"
#include "frame/simulationmanager.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "ui/mainwindow/simulationfile.h"
#include "ui/mainwindow/waitcursor.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

namespace
{
// Saves and reopens a PLOT3D simulation, either through its own file or from the bytes of a data
// reference. Saving and opening use one format description, so module name and versions agree in
// both directions. A reference holding a simulation path is opened through that file; without one,
// the data files it names are checked and loaded into a newly registered simulation, and failures
// on that route return -1. The two reference methods list or rewrite those data files, and leave
// references with a saved path to the base class.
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
    SDataReferenceHead head;
    // The head is enough to tell whose reference this is, so another module's bytes are turned
    // down without a message, before the rest is read.
    if (!ReadDataReferenceHead(in, head) || head.moduleId != GetId())
        return -1;
    // A path read from a file: resolved, never used to change directory.
    if (!head.filePath.isEmpty())
        return OpenSimulation(QDir::cleanPath(QDir::current().absoluteFilePath(head.filePath)), viewerId);

    // Never saved: the data files the reference names bring it back.
    SPlot3DDataReference reference;
    if (!reference.Read(bytes)) {
        Prompt::Critical(nullptr, QStringLiteral("Open Simulation"),
                         QStringLiteral("The reference to the simulation is cut short or corrupt"));
        return -1;
    }
    if (reference.gridFile.isEmpty()) {
        Prompt::Critical(nullptr, QStringLiteral("Open Simulation"),
                         QStringLiteral("The simulation was never saved and names no grid file"));
        return -1;
    }
    QStringList files{reference.gridFile};
    if (!reference.qFile.isEmpty())
        files.append(reference.qFile);
    files.append(reference.functionFiles);
    // Every named file is checked before the caches are cleared or a simulation is made, so a
    // missing file leaves the session as it was.
    for (const QString &file : qAsConst(files)) {
        if (!QFileInfo(file).isFile()) {
            Prompt::Critical(nullptr, QStringLiteral("Open Simulation"),
                             Prompt::AboutFile(QStringLiteral("Failed to open the data file"), file,
                                               QStringLiteral("it does not exist")));
            return -1;
        }
    }

    ClearDataCaches();
    CPlot3DSimulation *simulation = NewPlot3DSimulation();
    const qint64 id = Register(simulation, viewerId);
    CWaitCursor waitCursor;
    // The simulation is already registered here, so a failed load has to close it again by id. A
    // viewerId of -1 is replaced by the active viewer for that call. A load that reports success
    // but leaves no item of kind 0 counts as failed too.
    if (!simulation->LoadFromDataReference(reference) || simulation->GetItemIdsOfKind(0).isEmpty()) {
        CSimulationManager::Instance()->CloseSimulationInViewer(id, viewerId == -1 ? GetActiveViewerId() : viewerId);
        Prompt::Critical(nullptr, QStringLiteral("Open Simulation"),
                         Prompt::AboutFile(QStringLiteral("Failed to open the data file"), reference.gridFile,
                                           QStringLiteral("no block could be read from it")));
        return -1;
    }
    simulation->RefreshItems();
    return id;
}

QStringList CPlot3DModule::GetReferencedFiles(const QByteArray &reference) const
{
    SPlot3DDataReference read;
    if (!read.Read(reference) || !read.filePath.isEmpty())
        return CModuleInterface::GetReferencedFiles(reference);
    QStringList files;
    // Paths are made absolute, the same form RelocateReference uses to look up its map.
    for (const QString &file : QStringList{read.gridFile, read.qFile} + read.functionFiles) {
        if (!file.isEmpty())
            files.append(QFileInfo(file).absoluteFilePath());
    }
    return files;
}

QByteArray CPlot3DModule::RelocateReference(const QByteArray &reference, const QHash<QString, QString> &moved) const
{
    SPlot3DDataReference read;
    if (!read.Read(reference) || !read.filePath.isEmpty())
        return CModuleInterface::RelocateReference(reference, moved);
    // The lookup key is the absolute path. With "/a/g.x" mapped to "/b/g.x", a stored "/a/g.x"
    // becomes "/b/g.x"; a file that is not in the map keeps its stored spelling, relative or not.
    const auto relocated = [&moved](const QString &file) {
        return file.isEmpty() ? file : moved.value(QFileInfo(file).absoluteFilePath(), file);
    };
    read.gridFile = relocated(read.gridFile);
    read.qFile = relocated(read.qFile);
    for (QString &file : read.functionFiles)
        file = relocated(file);
    return read.Write();
}
