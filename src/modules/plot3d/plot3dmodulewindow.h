#pragma once
// What the PLOT3D module asks of the main window and its 3-D panes: the
// active pane's camera and rotation point, fitting the viewers of a
// simulation and the refresh after the active simulation changed. Every
// call does nothing, or answers null, without a main window.

#include "core/geometry.h"

#include <QtGlobal>

class IOglPane;

namespace Plot3DModuleWindow
{
// The main window's active pane when it is a 3-D pane.
IOglPane *ActivePane();
// Zero for a pane without a view.
DVector3D RotationPoint(IOglPane *pane);
void SetRotationPoint(IOglPane *pane, const DVector3D &point);
// Fits every pane that shows the simulation to its selectables of the mask
// (-1: all visible selectables).
void FitViewersOfSimulation(qint64 simulationId, qint64 mask);
void NotifyActiveSimulationChanged();
} // namespace Plot3DModuleWindow
