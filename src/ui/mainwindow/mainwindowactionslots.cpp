#include "ui/mainwindow/mainwindow.h"

// The commands behind these slots come with their own work (restart files,
// exports, display, camera, selection and colour commands);
// until then a trigger reaches the slot and changes nothing.

void CMainWindow::SlotImportSimulationRestart()
{
}

void CMainWindow::SlotImportCompleteRestart()
{
}

void CMainWindow::SlotExportSimulationRestart()
{
}

void CMainWindow::SlotExportCompleteRestart()
{
}

void CMainWindow::SlotTranslate()
{
}

void CMainWindow::SlotRotate()
{
}

void CMainWindow::SlotScale()
{
}

void CMainWindow::SlotMirror()
{
}

void CMainWindow::SlotResetTransform()
{
}

void CMainWindow::SlotSelectAll()
{
}

void CMainWindow::SlotDeselectAll()
{
}

void CMainWindow::SlotToggleSelection()
{
}

void CMainWindow::SlotSelectAdjacent()
{
}

void CMainWindow::SlotMirrorDisplayX()
{
}

void CMainWindow::SlotMirrorDisplayY()
{
}

void CMainWindow::SlotMirrorDisplayZ()
{
}

void CMainWindow::SlotSelectionChangedForUnify(qlonglong viewerId, qlonglong simulationId)
{
    Q_UNUSED(viewerId)
    Q_UNUSED(simulationId)
}

void CMainWindow::SlotUnify()
{
}

void CMainWindow::SlotBrowseScalar()
{
}

void CMainWindow::SlotBrowseVector()
{
}

void CMainWindow::SlotBrowseThreshold()
{
}

void CMainWindow::SlotToggleMask()
{
}

void CMainWindow::SlotUpdateToggleMask()
{
}

void CMainWindow::SlotToggleColormapLegend()
{
}

void CMainWindow::SlotColormap()
{
}

void CMainWindow::SlotLocalRange()
{
}

void CMainWindow::SlotGlobalRange()
{
}

void CMainWindow::SlotColormapDialog()
{
}

void CMainWindow::SlotVectorDialog()
{
}

void CMainWindow::ApplyPeriodicMirror()
{
}

void CMainWindow::SlotMirrorOffsetChanged()
{
}

void CMainWindow::SlotOnScalarFunctionEntered()
{
}

void CMainWindow::SlotOnVectorFunctionEntered()
{
}

void CMainWindow::SlotThresholdEnable(bool on)
{
    Q_UNUSED(on)
}

void CMainWindow::SlotMinThresholdChanged(double value)
{
    Q_UNUSED(value)
}

void CMainWindow::SlotMaxThresholdChanged(double value)
{
    Q_UNUSED(value)
}

void CMainWindow::SlotMinThresholdEditingFinished()
{
}

void CMainWindow::SlotMaxThresholdEditingFinished()
{
}

void CMainWindow::SlotBindLocalRange(bool on)
{
    Q_UNUSED(on)
}
