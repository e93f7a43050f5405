// The PLOT3D simulation file: module name, two versions, the simulation
// bytes, the display bytes of one viewer and that viewer's camera.

#include "modules/plot3d/plot3dmodule.h"

#include "core/boundedread.h"
#include "core/prompt.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/plot3d/plot3dmodulewindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/mainwindow/waitcursor.h"
#include "view/viewstate.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{
constexpr double kDataVersion = 1.0;
constexpr double kDisplayVersion = 1.0;

// Everything the file holds after the module name.
struct SSimulationFile
{
    double dataVersion = 0.0;
    double displayVersion = 0.0;
    QByteArray simulationBytes;
    QByteArray displayBytes;
    QByteArray viewBytes;
    DVector3D rotationPoint;
};

void Refuse(const QString &title, const QString &text)
{
    Prompt::Critical(nullptr, title, text);
}

QString OpenTitle()
{
    return CPlot3DModule::tr("Open Simulation");
}

QString SaveTitle()
{
    return CPlot3DModule::tr("Save Simulation");
}

QByteArray ViewBytesOf(const SViewState &state)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << state;
    return bytes;
}

// The kept camera: the view bytes as one byte array, then the point.
QByteArray KeptCamera(const QByteArray &viewBytes, const DVector3D &rotationPoint)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << viewBytes << rotationPoint;
    return bytes;
}

// The camera a save writes: the active 3-D pane's, else the one kept at the
// last open, else the default.
void CameraToSave(const ISimulation &simulation, QByteArray &viewBytes, DVector3D &rotationPoint)
{
    if (IOglPane *pane = Plot3DModuleWindow::ActivePane()) {
        viewBytes = ViewBytesOf(pane->GetViewState());
        rotationPoint = Plot3DModuleWindow::RotationPoint(pane);
        return;
    }
    const QByteArray kept = simulation.GetViewStateBytes();
    if (!kept.isEmpty()) {
        QDataStream in(kept);
        QByteArray bytes;
        DVector3D point;
        if (BoundedRead::Bytes(in, bytes)) {
            in >> point;
            if (in.status() == QDataStream::Ok) {
                viewBytes = bytes;
                rotationPoint = point;
                return;
            }
        }
    }
    viewBytes = ViewBytesOf(SViewState());
    rotationPoint = DVector3D();
}

// False for a file cut short or with a field that is not what it claims.
bool ReadFields(QDataStream &in, SSimulationFile &file)
{
    in >> file.dataVersion >> file.displayVersion;
    if (in.status() != QDataStream::Ok)
        return false;
    if (!BoundedRead::Bytes(in, file.simulationBytes) || !BoundedRead::Bytes(in, file.displayBytes) ||
        !BoundedRead::Bytes(in, file.viewBytes))
        return false;
    in >> file.rotationPoint;
    return in.status() == QDataStream::Ok;
}
} // namespace

bool CPlot3DModule::SaveSimulation(const QString &path, qint64 simulationId)
{
    CPlot3DSimulation *simulation = OwnSimulation(simulationId);
    if (!simulation)
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Refuse(SaveTitle(), tr("Failed to open the selected file"));
        return false;
    }
    // The blocks store their grid files relative to the simulation file, so
    // the path is set before the bytes are made; a failed save puts back
    // what was there.
    const QString oldPath = simulation->GetFilePath();
    simulation->SetFilePath(path);

    const QByteArray simulationBytes = simulation->Save();
    const QByteArray displayBytes = simulation->WriteDisplayState(GetActiveViewerId());
    QByteArray viewBytes;
    DVector3D rotationPoint;
    CameraToSave(*simulation, viewBytes, rotationPoint);

    QDataStream out(&file);
    out << GetName() << kDataVersion << kDisplayVersion << simulationBytes << displayBytes << viewBytes
        << rotationPoint;
    // The explicit flush: a short write found only while committing still
    // lets the commit succeed.
    if (out.status() != QDataStream::Ok || !file.flush() || !file.commit()) {
        simulation->SetFilePath(oldPath);
        Refuse(SaveTitle(), tr("Failed to write the selected file"));
        return false;
    }
    simulation->SetSavedBytes(simulationBytes);
    simulation->SetSavedDisplayBytes(displayBytes);
    simulation->SetGroupOwnership(path, simulation->GetOSGroup());
    return true;
}

qint64 CPlot3DModule::OpenSimulation(const QString &path, qint64 viewerId)
{
    // Only a regular file is read: a pipe or device would block or never end.
    QFile device(path);
    if (!QFileInfo(path).isFile() || !device.open(QIODevice::ReadOnly)) {
        Refuse(OpenTitle(), tr("Failed to open the selected file"));
        return -1;
    }
    QDataStream in(&device);
    QString moduleName;
    if (!BoundedRead::String(in, moduleName)) {
        Refuse(OpenTitle(), tr("Failed to open the selected file"));
        return -1;
    }
    if (moduleName != GetName()) {
        Refuse(OpenTitle(), tr("The selected file is not a valid Kelvo simulation"));
        return -1;
    }
    SSimulationFile file;
    if (!ReadFields(in, file)) {
        Refuse(OpenTitle(), tr("Failed to open the selected file"));
        return -1;
    }
    device.close();

    CPlot3DSimulation *simulation = NewPlot3DSimulation();
    simulation->SetFilePath(path);
    const qint64 viewer = viewerId == -1 ? GetActiveViewerId() : viewerId;
    CSimulationManager *manager = CSimulationManager::Instance();
    const qint64 id = manager->AddSimulation(simulation, viewer);
    CWaitCursor waitCursor;
    CWidgetManager *widgets = CWidgetManager::Instance();
    widgets->SuspendSimulationViewerUpdates(id, true);

    const bool loaded = simulation->Load(file.simulationBytes, file.dataVersion) &&
                        (viewerId != -1 || simulation->ReadDisplayState(file.displayBytes, viewer, file.displayVersion));
    if (!loaded) {
        widgets->SuspendSimulationViewerUpdates(id, false);
        manager->CloseSimulationInViewer(id, viewer);
        Refuse(OpenTitle(), tr("Failed to open the selected file"));
        return -1;
    }
    simulation->SetSavedBytes(simulation->Save());
    simulation->SetSavedDisplayBytes(simulation->WriteDisplayState(viewer));

    IOglPane *pane = viewerId == -1 ? Plot3DModuleWindow::ActivePane() : nullptr;
    SViewState state;
    {
        QDataStream view(file.viewBytes);
        view >> state;
    }
    widgets->SuspendSimulationViewerUpdates(id, false);
    if (pane) {
        pane->SetViewState(state, -1);
        Plot3DModuleWindow::SetRotationPoint(pane, file.rotationPoint);
        simulation->RefreshItems();
    }
    simulation->SetViewStateBytes(KeptCamera(file.viewBytes, file.rotationPoint));
    return id;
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
