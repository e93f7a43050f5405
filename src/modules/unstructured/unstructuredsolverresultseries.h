#pragma once
// A numbered series of CGNS result files into an unstructured simulation:
// blocks and boundary conditions from the first file, a time step per file,
// the solutions of every file and, for a moving grid, a grid of every block
// per later step. The Dorva, Fenro and unstructured CGNS simulations share it.

#include <QMap>
#include <QString>

class CUnstructuredSolverSimulation;

// timeToFile: step number to file path. wallFlags goes to the block import
// unchanged. False for an empty map, a boundary-condition name over the
// length limit (after "Invalid BC Names") or no block from the first file.
bool LoadCgnsResultSeries(CUnstructuredSolverSimulation &simulation, const QMap<qint64, QString> &timeToFile,
                          bool movingGrid, const QMap<QString, bool> &wallFlags);
