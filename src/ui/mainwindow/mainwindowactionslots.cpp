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

void CMainWindow::SlotExportScreenshot()
{
}

void CMainWindow::SlotExportDisplayState()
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

void CMainWindow::SlotZoomIn()
{
}

void CMainWindow::SlotZoomOut()
{
}

void CMainWindow::SlotZoomToFit()
{
}

void CMainWindow::SlotZoomToSelection()
{
}

void CMainWindow::SlotZoomBox(bool checked)
{
    Q_UNUSED(checked)
}

void CMainWindow::SlotResetView()
{
}

void CMainWindow::SlotAlignXPositive()
{
}

void CMainWindow::SlotAlignXNegative()
{
}

void CMainWindow::SlotAlignYPositive()
{
}

void CMainWindow::SlotAlignYNegative()
{
}

void CMainWindow::SlotAlignZPositive()
{
}

void CMainWindow::SlotAlignZNegative()
{
}

void CMainWindow::SlotRotatePlus90Deg()
{
}

void CMainWindow::SlotRotateMinus90Deg()
{
}

void CMainWindow::SlotSaveCamera()
{
}

void CMainWindow::SlotLoadCamera()
{
}

void CMainWindow::SlotDefaultView()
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

void CMainWindow::SlotAngleLimit()
{
}

void CMainWindow::SlotShow()
{
}

void CMainWindow::SlotHide()
{
}

void CMainWindow::SlotRotationAxisHide()
{
}

void CMainWindow::SlotRotationAxisAlways()
{
}

void CMainWindow::SlotRotationAxisOnRotation()
{
}

void CMainWindow::SlotOutlineDisplay()
{
}

void CMainWindow::SlotWireframeDisplay()
{
}

void CMainWindow::SlotShadedDisplay()
{
}

void CMainWindow::SlotShadedWireframeDisplay()
{
}

void CMainWindow::SlotContourDisplay()
{
}

void CMainWindow::SlotNodeDisplay()
{
}

void CMainWindow::SlotVectorDisplay()
{
}

void CMainWindow::SlotGridOnNode()
{
}

void CMainWindow::SlotGridOnCellCenter()
{
}

void CMainWindow::SlotShowNodes()
{
}

void CMainWindow::SlotHideNodes()
{
}

void CMainWindow::SlotWireframeColor()
{
}

void CMainWindow::SlotLineThickness()
{
}

void CMainWindow::SlotShadedColor()
{
}

void CMainWindow::SlotRainbowColor()
{
}

void CMainWindow::SlotShowHoles()
{
}

void CMainWindow::SlotHideHoles()
{
}

void CMainWindow::SlotGeometryColor()
{
}

void CMainWindow::SlotScalarColor()
{
}

void CMainWindow::SlotTransparency()
{
}

void CMainWindow::SlotDisplayExtension()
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

void CMainWindow::SlotDemotionNone()
{
}

void CMainWindow::SlotDemotionWireframe()
{
}

void CMainWindow::SlotDemotionBoundingBox()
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

void CMainWindow::SlotGlobalTransparency()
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

void CMainWindow::SlotAlphaChanged()
{
}

void CMainWindow::SlotBindLocalRange(bool on)
{
    Q_UNUSED(on)
}
