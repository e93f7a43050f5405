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

