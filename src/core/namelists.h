#pragma once
// The process-wide constant name lists and small lookups that many areas
// share. An entry's index is the value users store in records and files, so
// the order of every list is part of the data model and never changes.
//
// The colormap names live with the colormaps (core/colormaps/colormapnames.h)
// and the cell-type tables and CGNS element map with the grid's cell types
// (grid/celltypes.h); they complete this family.

#include "core/colormaps/colormapnames.h"

#include <QIcon>
#include <QStringList>
#include <QVector>

// The 3-D view's thirty interactions, in interaction id order.
const QStringList &GetInteractionNames();
// Analysis item types 0 to 7; types 3 and 5 share a name (table and plot form).
QStringList GetAnalyzeItemTypeNames();
// Analysis view kinds: 0 "Table", 1 "Plot", 2 empty.
QStringList GetAnalyzeViewKindNames();
// Data-filter types 0 to 8; type 7 has an empty name.
QStringList GetDataFilterTypeNames();
// Faces of a structured block: "Imin" (0) to "Kmax" (5).
const QStringList &GetBlockFaceNames();
// Phantom shapes: "Region" (0) to "Fan" (4).
const QStringList &GetPhantomShapeNames();
// Chart themes, index = the value of QChart::ChartTheme.
QStringList GetChartThemeNames();
// Chart theme of each time-history "Theme" value 0 to 3.
const QVector<int> &GetTimeHistoryIntList();
// Style sheet of each "GUI.Theme" value; 0 is empty (the window's own).
const QStringList &GetStyleSheetPaths();

// 0 (table) for types 0 to 3 and 7, 1 (plot) for types 4 to 6, 2 for any other value.
qint64 GetAnalyzeItemViewKind(qint64 type);
// The icon of an analysis item type; empty for an unknown type.
QIcon GetAnalyzeItemTypeIcon(qint64 type);
// The icon of a view kind (0 table, 1 plot); empty for any other value.
QIcon GetAnalyzeViewKindIcon(qint64 kind);
// The icon of a data location: 0 constant, 1 at nodes, 2 at cell centres;
// empty for any other value.
QIcon GetDataLocationIcon(int location);
