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

void CMainWindow::ApplyPeriodicMirror()
{
}

void CMainWindow::SlotMirrorOffsetChanged()
{
}

