#include "ui/mainwindow/mainwindow.h"

// The commands behind these slots come with their own work (open and save,
// restart files, exports, display, camera, selection and colour commands);
// until then a trigger reaches the slot and changes nothing.

void CMainWindow::SlotNewSimulation()
{
}

void CMainWindow::SlotAnalyzeSimulation()
{
}

void CMainWindow::SlotSaveSimulation()
{
}

void CMainWindow::SlotSaveAsSimulation()
{
}

void CMainWindow::SlotOpenSimulation()
{
}

void CMainWindow::SlotOpenRecentFiles()
{
}

void CMainWindow::SlotClearRecentFiles()
{
}

void CMainWindow::SlotImport()
{
}

void CMainWindow::SlotExport()
{
}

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

void CMainWindow::SlotUndo()
{
}

void CMainWindow::SlotRedo()
{
}

void CMainWindow::SlotDuplicate()
{
}

void CMainWindow::SlotDelete()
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
