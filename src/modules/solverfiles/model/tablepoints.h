#pragma once
// The points of a probe table entry of a solver record ("Table.%1" and the
// like), as the unstructured solvers' input files write them after the
// table's type.

#include <QString>
#include <QStringList>

class CDataPack;

// The start point, then the end point, each "x y z " with six significant
// digits and only when all three of its flags ("ExistStartingPointX" ...,
// "ExistEndPointX" ...) are set; empty when neither is.
QString TablePointsText(const CDataPack &record, const QString &group, qint64 id);

// What a dock shows of one table point (point "StartingPoint" or
// "EndPoint"): its x, y and z as the file writes them, or three empty texts
// while the file leaves the point out (a coordinate was never given).
QStringList TablePointTexts(const CDataPack &record, const QString &group, qint64 id, const QString &point);

// The names ("Name", "NONAME" when unset) of the group's entries of type ray
// ("Type" 0, its default) for which TablePointsText is empty: their type line
// ends after the keyword, so the solver has no ray for them.
QStringList RayTablesWithoutPoints(const CDataPack &record, const QString &group);
