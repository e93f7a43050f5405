#pragma once
// Post-processing selectables that the simulation kinds make and copy in the
// same way: a new ISO surface, streamline, coordinate surface or set of extreme points of
// a simulation in a viewer, and copies of the viewer's selected surfaces.

#include <QVector>
#include <QtGlobal>

#include <functional>

class CExtremePointSelectable;
class ISimulation;

// A registered ISO surface of the simulation in the viewer, with no item, of
// the simulation kind's ISO surface mask (4 unless given); its selectable
// id. With select, every item of kind 0 becomes its subject, the docks are
// told as for a double click on it, it becomes the viewer's selection and
// the simulation redraws its items.
qint64 CreateISOSurfaceSelectable(ISimulation *simulation, qint64 viewerId, bool select, qint64 mask = 4);

// A registered streamline of the simulation in the viewer, with no item and
// no subjects, of the simulation kind's streamline mask (524288 unless
// given); its selectable id. With select, the docks are told as for a double
// click on it and it becomes the viewer's selection. The simulation redraws
// its items either way.
qint64 CreateStreamlineSelectable(ISimulation *simulation, qint64 viewerId, bool select, qint64 mask = 524288);

// Each selected selectable of the simulation in the viewer that passes mask
// (surfaces, 1, unless given) gets a copy on its own item in the same
// viewer. A single copy is announced as double-clicked and selected. The
// viewer is redrawn.
void DuplicateSelectedSurfaces(qint64 simulationId, qint64 viewerId, qint64 mask = 1);

// A registered coordinate surface of the simulation in the viewer, of type;
// its selectable id. With select, it cuts the selected selectables that can
// be cut, or else the first selectable (itemType) of every item of itemKind;
// it is announced as double-clicked and selected, and the items redrawn.
qint64 CreateCoordinateSurfaceSelectable(ISimulation *simulation, qint64 type, qint64 viewerId, bool select,
                                         qint64 itemKind, qint64 itemType);

// The first selectable of type itemType of every item of itemKind of the
// simulation in the viewer, in item order: what a plane that names nothing
// to cut cuts.
QVector<qint64> FirstSelectableOfEachItem(const ISimulation &simulation, qint64 viewerId, qint64 itemKind,
                                          qint64 itemType);

// Registered extreme points of the simulation in the viewer, of type, over
// the selected selectables of subjectMask, or, with select and none
// selected, every selectable of fallbackMask; their selectable id. With
// select they are announced and selected. The items are redrawn.
qint64 CreateExtremePointSelectable(ISimulation *simulation, qint64 type, qint64 viewerId, bool select,
                                    qint64 subjectMask, qint64 fallbackMask);

// Brings the viewer's extreme points of the simulation that pass mask to
// count, by position: read gives the n-th its stored entry, then its points
// are found and drawn. Ones the simulation cannot make are skipped, surplus
// ones deleted.
void RestoreExtremePoints(ISimulation &simulation, qint64 viewerId, qint64 mask, int count,
                          const std::function<void(CExtremePointSelectable &, int)> &read);
