#pragma once
// Option tables of the overset (chimera) settings, the execution settings,
// the zone-level overrides of both and the cut-off variables. The stored
// value of a setting indexes its lists (optiontable.h has the model); where
// a setting has no order list its values are offered in index order.

#include <QStringList>
#include <QVector>

// "Chimera.AutoEnclave": a pair of flags, 1 match and 2 differ, 3 both. The
// keywords of 0 and 3 are empty: 3 writes the keywords of 1 and 2.
const QStringList &GetAutoEnclaveNames();
const QStringList &GetAutoEnclaveKeywords();

// "Chimera.CuttingAlgorithm".
const QStringList &GetCuttingAlgorithmNames();
const QStringList &GetCuttingAlgorithmKeywords();

// "Chimera.Interpolation", written as the lower-cased text; the order list
// serves the echo reader.
const QStringList &GetInterpolationNames();
const QVector<int> &GetInterpolationOrder();

// "Chimera.Trilinear".
const QStringList &GetTrilinearNames();
const QStringList &GetTrilinearKeywords();

// "Chimera.SurfaceCut" and "1D.SurfaceCut"; value 4, empty text and keyword,
// leaves a zone to the solver's setting.
const QStringList &GetSurfaceCutNames();
const QStringList &GetSurfaceCutKeywords();
const QVector<int> &GetSurfaceCutOrder();

// "Chimera.SurfacePriority", written as "auto.force." and the lower-cased
// text.
const QStringList &GetSurfacePriorityNames();
const QVector<int> &GetSurfacePriorityOrder();

// "Chimera.MinimizationPriority" and "1D.MinimizationPriority": presets of
// the suitability weights, 5 "Custom" (the record's own weights) and 6
// "Default" (a zone follows the solver).
const QStringList &GetMinimizationPriorityNames();

// The six suitability functions of the automatic hole cutting, by index.
const QStringList &GetSuitabilityFunctionNames();
const QStringList &GetSuitabilityFunctionKeywords();

// The weight of a suitability function under a minimization-priority preset:
// only "Max Diagonal" (2) weighs, with 0.1, 0.5, 1.0, 1.5 and 1e10 for the
// priorities 0 to 4. Any other function or priority ("Custom" and "Default"
// included) gives 0.0.
double GetSuitabilityPresetValue(qint64 priority, qint64 function);

// "Exec.BCDetect" and "1D.BCDetect"; the writers have fixed lines.
const QStringList &GetBCDetectNames();
const QVector<int> &GetBCDetectOrder();

// "Exec.WallFunction" and "BC.%1.WallFunc". The keywords begin with a blank:
// writers append them to the wall option. These three hand out copies.
QStringList GetWallFunctionNames();
QStringList GetWallFunctionKeywords();
QVector<int> GetWallFunctionOrder();

// "1D.ChimeraMode" (zones only).
const QStringList &GetChimeraModeNames();
const QStringList &GetChimeraModeKeywords();
const QVector<int> &GetChimeraModeOrder();

// The cut-off variables ("Cutoff.%1", %1 the index): their keywords, and the
// indices in the order the dock shows and the writer writes them.
const QStringList &GetCutoffVariableKeywords();
const QVector<int> &GetCutoffVariableIds();
