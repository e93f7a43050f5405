#pragma once
// IViewerSimulationDialog: a dialog that works on one simulation as one view
// shows it, told which before it runs.

#include <QtGlobal>

class IViewerSimulationDialog
{
public:
    virtual ~IViewerSimulationDialog() = default;
    virtual void SetViewerAndSimulation(qint64 viewerId, qint64 simulationId) = 0;
};
