#pragma once
// Option tables that the unstructured solvers' input files share: the plain
// code lists most settings are offered in, and the keywords of the output,
// log and table settings that the Dorva and the Fenro input files write
// alike. The keyword of stored value v is element v (dorvaoptiontables.h has
// the model); every list is built afresh on each call.

#include <QStringList>
#include <QVector>

// The values 0 to N - 1 in this order.
QVector<int> MakeCodeList2();
QVector<int> MakeCodeList3();
QVector<int> MakeCodeList4();

// "Output.%1.PositionStamp" and "Table.%1.PositionStamp": "sequential",
// "overwrite".
QStringList GetOutputPositionStampKeywords();
// "Log.%1.WriteInterval": "iter", "step", "pos".
QStringList GetLogWriteIntervalKeywords();
// "Table.%1.Type": "ray", "plane.bc", "bc".
QStringList GetTableTypeKeywords();
// "Table.%1.Shape": "vertical", "horizontal".
QStringList GetTableShapeKeywords();
