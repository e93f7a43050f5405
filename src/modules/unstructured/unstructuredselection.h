#pragma once
// What the unstructured simulations (Dorva, Fenro, unstructured CGNS) do
// alike with a viewer's selection: the predicates that enable the main
// window's actions, the highlight rule, deleting what is selected and making
// extreme points from it. Each looks only at the simulation's own
// selectables in the viewer.

#include <QtGlobal>

class ISimulation;

namespace UnstructuredSelection
{
// Selectable masks of the unstructured simulations.
constexpr qint64 kBlockMask = 1;
constexpr qint64 kBCMask = 2;
constexpr qint64 kCoordinateSurfaceMask = 4;
constexpr qint64 kIsoSurfaceMask = 8;
constexpr qint64 kExtremePointMask = 16;
constexpr qint64 kLogMask = 32;
constexpr qint64 kStreamlineMask = 64;
// Origins a module gives its simulations: made new or read from a file, or
// made from a result folder.
constexpr qint64 kOriginNew = 0;
constexpr qint64 kOriginResults = 2;

// Exactly one selectable is selected.
bool IsSingleSelection(const ISimulation &simulation, qint64 viewerId);
// At least one is selected and all selected have the same mask.
bool IsUniformSelection(const ISimulation &simulation, qint64 viewerId);
// A coordinate surface, ISO surface or extreme points is selected.
bool HasSelectedDerivedObjects(const ISimulation &simulation, qint64 viewerId);
// A block is selected.
bool HasSelectedBlocks(const ISimulation &simulation, qint64 viewerId);
// Whether the views highlight the selection: always for a simulation made
// new or read from a file, for a result simulation only when the
// preferences ask for it.
bool IsSelectionHighlightAllowed(qint64 origin);

// viewerId -1 or -2: every viewer of the simulation. Selected blocks are
// removed from the simulation after a Yes to "Delete Items" (No, and batch
// mode, keep them); with no block selected, the selected selectables go
// without a question.
void DeleteSelected(ISimulation &simulation, qint64 viewerId);
// Registered extreme points (mask 16) over the selected blocks, boundary
// conditions and coordinate surfaces; with nothing of those selected and
// select set, over every block of the viewer. With select it is announced
// and selected. Its selectable id.
qint64 CreateExtremePoints(ISimulation &simulation, qint64 viewerId, bool select);
} // namespace UnstructuredSelection
