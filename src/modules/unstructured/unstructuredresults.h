#pragma once
// Result steps of unstructured runs as time steps of a simulation: a run
// leaves one CGNS file per saved step, either listed by layout files or
// numbered in its name ("-t<step>.cgns" or ".t<step>.cgns"). The step
// number is the time code and the time. Every unstructured simulation kind
// loads and reloads its results through these operations; result files are
// outside input, so every path is resolved against the result folder and
// the working directory is never changed.

#include <QFileInfoList>
#include <QMap>
#include <QString>
#include <QStringList>

class CDataPack;
class ISimulation;

namespace UnstructuredResults
{
// The numbered CGNS files of a folder, step number to absolute path. Only
// the file name is matched, case-sensitively; a number that does not fit
// 64 bits leaves the file out. Of two files with one number the later
// listed wins. Empty for a folder that does not exist.
QMap<qint64, QString> FindCgnsTimeSeriesFiles(const QString &directory);

// The step number of a CGNS series name; false when the name is not part
// of a series.
bool CgnsSeriesTimeCode(const QString &fileName, qint64 *code);
// The step number of a layout file name; 0 when it carries none.
qint64 LayoutTimeCode(const QString &fileName);

// The folder results are read from: the simulation's "Directory", or the
// folder of the file it names. Empty when that is not an existing folder.
QString ResultDirectory(const ISimulation &simulation);

// Registers the vertex variables "X", "Y", "Z" and the nodal scalars of the
// first file as file-backed solutions of the step: field i of the files,
// item key 1, zone key 0, time code as the time. Variables are made once per
// simulation. Adds no time step and no grid. files must not be empty.
bool LoadResultSeries(ISimulation &simulation, const QStringList &files, const QString &stepName, qint64 timeCode);

// Whether the grid moves with the simulation's steps, each step reading its
// own: the answer given when the results were first analysed, kept with the
// simulation so that a rescan and newly arrived steps follow it. Simulations
// saved before it was kept answer false.
bool IsMovingGrid(const ISimulation &simulation);
void SetMovingGrid(ISimulation &simulation, bool moving);

// Whether the layouts' names carry more than one time code: only then does
// a moving grid give its steps grids of their own.
bool LayoutsHaveSeveralTimes(const QFileInfoList &layouts);

// Registers each block's grid of a moving grid's step at the step's time
// code: the block's zone of the file, or the whole file for a block of no
// zone (zone 0). blocks maps a block's item id to its zone.
void RegisterStepGrids(qint64 simulationId, const QMap<qint64, qint64> &blocks, const QString &file,
                       qint64 timeCode);
// The same for the first step of a grid that moves: each block's own
// registration, which has no time, gives way and the block keeps its
// transform. The lookups pass over a grid without a time once grids with
// one exist, so the first step would otherwise stand on the second's grid.
void RegisterFirstStepGrids(qint64 simulationId, const QMap<qint64, qint64> &blocks, const QString &file,
                            qint64 timeCode);

// A time step per file of the series with the file's solutions; a moving
// grid of more than one step also gives each step the blocks' grids of its
// file (the blocks as ImportGridBoundaries made them).
void LoadSeriesSteps(ISimulation &simulation, const QMap<qint64, QString> &series,
                     const QMap<qint64, qint64> &blocks, bool movingGrid);

// Every view showing the simulation without a current time shows its first.
void ShowFirstTime(ISimulation &simulation);

// The steps of "Directory" newer than the simulation's last time: from the
// layout files when there are any, else from the numbered series. A moving
// grid's new steps get the blocks' grids of their files, registered as the
// first analysis registers them (the grid manager reads them when a view
// asks). No view's time changes. False when the folder is missing or
// nothing new was loaded.
bool LoadNewTimeSteps(ISimulation &simulation);

// Reads the results of "Directory" into a simulation whose items were
// removed: the blocks from the first layout with files, or from the
// smallest step of the numbered series, or from the newest CGNS file
// holding a flow solution; a moving grid's steps get their own grids as in
// the first analysis. False when the folder is missing or holds none of
// these.
bool RescanResults(ISimulation &simulation);

// Derived variables again (with recreateDerived), the selectables of every
// item in every view, and their display reset: walls shown, other
// boundaries and the blocks hidden; coordinate surfaces, ISO surfaces and
// extreme points keep their visibility unless full. Streamlines are touched
// only with full, which also offers each view the display files of
// "Directory". Logs are left as they are.
bool ReloadData(ISimulation &simulation, bool recreateDerived, bool full);

// The boundary-condition names of every zone of a grid file (of the whole
// file when it has no zone) against the length limit; false after
// "Invalid BC Names" when one is too long.
bool CheckGridFileBCNames(const QString &fileName, const CDataPack *record);
} // namespace UnstructuredResults
