#pragma once
// The makers with which an analysis item's AddData creates data filters for
// selectables. The coordinate-line, tabular and plane-intersection kinds are
// built in; the kinds made above this layer register theirs.

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <functional>

class CDataFilter;

// A filter registered with the installed registry for the selectable, or
// null when none can be made.
using AddDataFilterMaker = std::function<CDataFilter *(qint64 selectableId)>;
// One filter over several plane-cuttable selectables of a simulation.
using PlaneIntersectionFilterMaker =
    std::function<CDataFilter *(qint64 simulationId, qint64 viewerId, const QVector<qint64> &selectableIds)>;

// An empty maker removes the type's; the built-in ones can be replaced.
void SetAddDataFilterMaker(int filterType, const AddDataFilterMaker &maker);
AddDataFilterMaker GetAddDataFilterMaker(int filterType);
// Without one, plane-cuttable selectables go one by one.
void SetPlaneIntersectionFilterMaker(const PlaneIntersectionFilterMaker &maker);
PlaneIntersectionFilterMaker GetPlaneIntersectionFilterMaker();

// The X column of a plane intersection over a box of that extent: the larger
// of the two axes besides the largest (-5 x, -6 y, -7 z); ties keep the
// earlier axis.
qint64 PlaneIntersectionXColumn(double extentX, double extentY, double extentZ);

// Exported tables: a cell that would break the tab-separated layout is put
// in double quotes with inner quotes doubled; any other cell as it is.
void AppendExportCell(QString &text, const QString &cell);
