#pragma once
// The force and moment columns that the force filters compute from force
// records. Ids come in groups of four: 3-6 total force, 7-10 pressure force,
// 11-14 viscous force, 23-26 total moment, 27-30 pressure moment, 31-34
// viscous moment; the position within a group picks what the filter reads
// of the group's vector.

#include "core/geometry.h"
#include "core/integrationrecords.h"

#include <QIcon>
#include <QString>
#include <QtGlobal>

namespace ForceColumn
{
constexpr qint64 Area = -12;
constexpr qint64 TotalForce = 3;
constexpr qint64 PressureForce = 7;
constexpr qint64 ViscousForce = 11;
constexpr qint64 TotalMoment = 23;
constexpr qint64 PressureMoment = 27;
constexpr qint64 ViscousMoment = 31;
} // namespace ForceColumn

// Whether the id lies in one of the six groups; its group's first id and
// its position (0 to 3) within the group.
bool SplitForceColumn(qint64 column, qint64 &group, qint64 &position);

// The group's vector of a record at static pressure ps: the static pressure
// acts on the area sums, so the pressure parts are those of p - ps. Zero
// for an id outside the groups.
DVector3D ForceGroupVector(const SForceRecord &record, qint64 group, double ps);

// ":/Icons/Filter.png" for the header, ":/Icons/time.png" for the time
// columns, the vertex-location icon for every other id.
QIcon ForceFilterColumnIcon(qint64 column);

// Tells the user, through the prompt service, why a plane cut's forces are
// left empty: it has no pressure variable. Said once when it starts; shown
// keeps the state between evaluations.
void NoticeCutsWithoutPressure(qint64 simulationId, bool lacking, bool &shown);
