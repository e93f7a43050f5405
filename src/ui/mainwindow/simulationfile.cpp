#include "ui/mainwindow/simulationfile.h"

#include "core/boundedread.h"
#include "core/prompt.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"
#include "ui/mainwindow/waitcursor.h"
#include "view/opengldrawer.h"
#include "view/viewstate.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{
QString FileText(const char *text)
{
    return QCoreApplication::translate("SimulationFile", text);
}

void RefuseFile(const char *title, const char *text, const QString &path)
{
    Prompt::CriticalAboutFile(nullptr, FileText(title), FileText(text), path);
}

CMainWindow *FileMainWindow()
{
    return qobject_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
}

// The real pane's view; panes of tests have none.
COpenGLDrawer *PaneView(IOglPane *pane)
{
    const auto *viewer = dynamic_cast<COglViewer *>(pane);
    return viewer ? viewer->GetView() : nullptr;
}

QByteArray ViewStateBytes(const SViewState &state)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << state;
    return bytes;
}

// The kept camera: the view bytes as one byte array, then the point.
QByteArray KeptCameraBytes(const QByteArray &viewBytes, const DVector3D &rotationPoint)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << viewBytes << rotationPoint;
    return bytes;
}

// The camera a save writes: the active 3-D pane's, else the one kept at the
// last open or save, else the default.
void CameraToWrite(const ISimulation &simulation, QByteArray &viewBytes, DVector3D &rotationPoint)
{
    if (IOglPane *pane = SimulationFile::ActivePane()) {
        viewBytes = ViewStateBytes(pane->GetViewState());
        rotationPoint = SimulationFile::RotationPoint(pane);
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
    viewBytes = ViewStateBytes(SViewState());
    rotationPoint = DVector3D();
}

// False for a file cut short or with a field that is not what it claims.
bool ReadFileFields(QDataStream &in, SimulationFile::ReadExtent_e extent, SimulationFile::SFields &file)
{
    in >> file.dataVersion >> file.displayVersion;
    if (in.status() != QDataStream::Ok)
        return false;
    if (!BoundedRead::Bytes(in, file.simulationBytes) || !BoundedRead::Bytes(in, file.displayBytes))
        return false;
    if (extent == SimulationFile::ReadExtent_ThroughDisplay)
        return true;
    if (!BoundedRead::Bytes(in, file.viewBytes))
        return false;
    in >> file.rotationPoint;
    return in.status() == QDataStream::Ok;
}

// Whether the simulation takes the written file as its own.
enum FileRole_e
{
    FileRole_Adopted,
    FileRole_Copy
};

bool WriteSimulationFile(ISimulation &simulation, const QString &path, const SimulationFile::SFormat &format,
                         qint64 displayViewerId, FileRole_e role)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        RefuseFile("Save Simulation", "Failed to open the selected file", path);
        return false;
    }
    // Items store their grid files relative to the simulation file, so the
    // path is set before the bytes are made; a failed save, and a copy, put
    // back what was there.
    const QString oldPath = simulation.GetFilePath();
    simulation.SetFilePath(path);

    const QByteArray simulationBytes = simulation.Save();
    const QByteArray displayBytes = simulation.WriteDisplayState(displayViewerId);
    QByteArray viewBytes;
    DVector3D rotationPoint;
    CameraToWrite(simulation, viewBytes, rotationPoint);

    QDataStream out(&file);
    out << format.moduleName << format.dataVersion << format.displayVersion << simulationBytes << displayBytes
        << viewBytes << rotationPoint;
    // The explicit flush: a short write found only while committing still
    // lets the commit succeed.
    if (out.status() != QDataStream::Ok || !file.flush() || !file.commit()) {
        simulation.SetFilePath(oldPath);
        RefuseFile("Save Simulation", "Failed to write the selected file", path);
        return false;
    }
    // The group goes on the written file while the simulation names it.
    simulation.SetGroupOwnership(path, simulation.GetOSGroup());
    if (role == FileRole_Copy) {
        simulation.SetFilePath(oldPath);
        return true;
    }
    simulation.SetSavedBytes(simulationBytes);
    simulation.SetSavedDisplayBytes(displayBytes);
    return true;
}
} // namespace

namespace SimulationFile
{
IOglPane *ActivePane()
{
    const CMainWindow *window = FileMainWindow();
    return window ? window->GetOglViewer(window->GetActivePaneId()) : nullptr;
}

DVector3D RotationPoint(IOglPane *pane)
{
    const COpenGLDrawer *view = PaneView(pane);
    return view ? view->GetRotationPoint() : DVector3D();
}

void SetRotationPoint(IOglPane *pane, const DVector3D &point)
{
    if (COpenGLDrawer *view = PaneView(pane))
        view->RestoreRotationPoint(point);
}

ReadResult_e Read(const QString &path, const QString &moduleName, ReadExtent_e extent, SFields &fields)
{
    // Only a regular file is read: a pipe or device would block or never end.
    QFile device(path);
    if (!QFileInfo(path).isFile() || !device.open(QIODevice::ReadOnly))
        return Read_Unreadable;
    QDataStream in(&device);
    QString name;
    if (!BoundedRead::String(in, name))
        return Read_Unreadable;
    if (name != moduleName)
        return Read_OtherModule;
    return ReadFileFields(in, extent, fields) ? Read_Ok : Read_Unreadable;
}

bool Save(ISimulation &simulation, const QString &path, const SFormat &format, qint64 displayViewerId)
{
    return WriteSimulationFile(simulation, path, format, displayViewerId, FileRole_Adopted);
}

bool SaveCopy(ISimulation &simulation, const QString &path, const SFormat &format, qint64 displayViewerId)
{
    return WriteSimulationFile(simulation, path, format, displayViewerId, FileRole_Copy);
}

qint64 Open(const QString &path, qint64 viewerId, qint64 activeViewerId, const SFormat &format,
            const std::function<ISimulation *()> &make, OpenPart_e part)
{
    SFields file;
    switch (Read(path, format.moduleName, ReadExtent_Whole, file)) {
    case Read_Ok:
        break;
    case Read_OtherModule:
        RefuseFile("Open Simulation", "The selected file is not a valid Kelvo simulation", path);
        return -1;
    case Read_Unreadable:
        RefuseFile("Open Simulation", "Failed to open the selected file", path);
        return -1;
    }

    ISimulation *simulation = make ? make() : nullptr;
    if (!simulation)
        return -1;
    simulation->SetFilePath(path);
    const qint64 viewer = viewerId == -1 ? activeViewerId : viewerId;
    CSimulationManager *manager = CSimulationManager::Instance();
    const qint64 id = manager->AddSimulation(simulation, viewer);
    CWaitCursor waitCursor;
    // The wait cursor lets the event loop run: the new tab may have been
    // closed, and the simulation deleted with it.
    if (manager->GetSimulation(id) != simulation)
        return -1;
    CWidgetManager *widgets = CWidgetManager::Instance();
    widgets->SuspendSimulationViewerUpdates(id, true);

    const bool readDisplay = viewerId == -1 && part == OpenPart_Whole;
    const bool loaded = simulation->Load(file.simulationBytes, file.dataVersion) &&
                        (!readDisplay || simulation->ReadDisplayState(file.displayBytes, viewer, file.displayVersion));
    if (!loaded) {
        widgets->SuspendSimulationViewerUpdates(id, false);
        manager->DiscardSimulationInViewer(id, viewer);
        RefuseFile("Open Simulation", "Failed to open the selected file", path);
        return -1;
    }
    simulation->SetSavedBytes(simulation->Save());
    // A data-only open keeps the look it did not read, as it keeps the
    // camera: a save without a view of its own writes both back unchanged.
    simulation->SetSavedDisplayBytes(part == OpenPart_DataOnly ? file.displayBytes
                                                               : simulation->WriteDisplayState(viewer));

    IOglPane *pane = viewerId == -1 ? ActivePane() : nullptr;
    SViewState state;
    {
        QDataStream view(file.viewBytes);
        view >> state;
    }
    widgets->SuspendSimulationViewerUpdates(id, false);
    if (pane) {
        pane->SetViewState(state, -1);
        SetRotationPoint(pane, file.rotationPoint);
        simulation->RefreshItems();
    }
    simulation->SetViewStateBytes(KeptCameraBytes(file.viewBytes, file.rotationPoint));
    return id;
}
} // namespace SimulationFile
