#pragma once
// The simulation file of the modules that store one simulation with the
// display state and camera of the view it was saved from: the module name,
// two format numbers, the simulation bytes, the display bytes, the view
// bytes and the rotation point. Every module that writes this layout shares
// this code; the active 3-D pane helpers are here for the same reason.

#include "core/geometry.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class IOglPane;
class ISimulation;

namespace SimulationFile
{
// Whether an open applies the file's look or takes its data only (the
// batch road: no display state is read).
enum OpenPart_e
{
    OpenPart_Whole,
    OpenPart_DataOnly
};

// What a module puts at the head of its files.
struct SFormat
{
    QString moduleName;
    double dataVersion = 1.0;
    double displayVersion = 1.0;
};

// The fields of a file after the module name.
struct SFields
{
    double dataVersion = 0.0;
    double displayVersion = 0.0;
    QByteArray simulationBytes;
    QByteArray displayBytes;
    QByteArray viewBytes;
    DVector3D rotationPoint;
};

enum ReadResult_e
{
    Read_Ok,
    // Not a regular file, not readable, cut short or corrupt.
    Read_Unreadable,
    // A file of another module.
    Read_OtherModule
};

// How far a read goes: the whole file, or up to the display bytes (the
// camera is not read, so a file cut after them still reads).
enum ReadExtent_e
{
    ReadExtent_Whole,
    ReadExtent_ThroughDisplay
};

// Reads the head and fields of the file; shows nothing.
ReadResult_e Read(const QString &path, const QString &moduleName, ReadExtent_e extent, SFields &fields);

// Writes the simulation through a save file with the display state of the
// viewer and the active pane's camera (else the kept one, else the
// default). A failed write shows "Save Simulation", returns false and keeps
// the old file and the simulation's old file path.
bool Save(ISimulation &simulation, const QString &path, const SFormat &format, qint64 displayViewerId);
// Writes the same file as a copy: the simulation keeps its file path, saved
// bytes and saved display bytes, so it still refers to its own file and
// keeps its unsaved-changes state. A failed write shows "Save Simulation"
// and returns false.
bool SaveCopy(ISimulation &simulation, const QString &path, const SFormat &format, qint64 displayViewerId);

// Reads the file into a simulation from make (registered in the viewer, -1:
// activeViewerId) and returns its id. A file that cannot be read, is cut,
// corrupt, names another module or fails to load is refused in an "Open
// Simulation" box with nothing left registered. With an explicit viewer the
// file's display and camera are not applied; the camera is kept for a later
// save. Data only reads no display state, whatever the viewer, and keeps
// the file's display bytes as they are for a save without a view. A simulation
// closed while the open lets the event loop run is not read into: -1.
qint64 Open(const QString &path, qint64 viewerId, qint64 activeViewerId, const SFormat &format,
            const std::function<ISimulation *()> &make, OpenPart_e part = OpenPart_Whole);

// The main window's active pane when it is a 3-D pane; null without one.
IOglPane *ActivePane();
// Zero for a pane without a view.
DVector3D RotationPoint(IOglPane *pane);
void SetRotationPoint(IOglPane *pane, const DVector3D &point);
} // namespace SimulationFile
