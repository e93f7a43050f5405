#pragma once
// The length limit the unstructured solvers set on boundary-condition
// names; the grid imports and result analyses refuse names beyond it.

#include <QSet>
#include <QString>

class CDataPack;

// True when no name is longer than 32 UTF-16 code units; otherwise shows
// "Invalid BC Names" listing the long names with their lengths (logged
// instead when record is in batch mode) and returns false.
bool CheckBCNameLengths(const QSet<QString> &names, const CDataPack *record = nullptr);
