#pragma once
// CCgnsStructSimulation: a structured CGNS result file, or a numbered series
// of them, opened on the PLOT3D road: the PLOT3D loader makes the blocks,
// then the file's boundary conditions become the blocks' boundary lists and
// its FlowSolution fields file variables, the conservative ones named R, RU,
// RV, RW and RE so that the derived variables work.

#include "core/datapack.h"
#include "modules/cgns/cgnssimulation.h"
#include "modules/plot3d/plot3dsimulation.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// What reading a structured CGNS file yields.
struct SStructuredCgnsData
{
    QString path;
    // The file's descriptor with "FileIndexList" added.
    CDataPack gridRecord;
    QVector<IVector3D> blockDims;
    // Of equal length; the chosen file alone with code -1 when not a series.
    QStringList timeStepFiles;
    QVector<qint64> timeCodes;
    // At least two files of the series were accepted.
    bool isTimeSeries = false;
    // Not a series: the one step of the file, at the time code of its
    // numbered name, else 0.
    qint64 singleTimeCode = 0;
    QString warning;
    QString error;
};

// Reads and checks the file and, for a numbered series, the files of the
// series: those with other block sizes are dropped silently, those with
// other FlowSolution fields dropped with a warning (also logged). The first
// error ends the reading and leaves the data as far as it got.
SStructuredCgnsData ReadStructuredCgnsFile(const QString &path);

class CCgnsStructSimulation : public TCgnsSimulation<CPlot3DSimulation>
{
public:
    static constexpr qint64 kModuleId = 7;
    static constexpr qint64 kConvergenceItemKind = 1000;
    static constexpr qint64 kConvergenceSelectableType = 256;

    CCgnsStructSimulation();

    // Builds the simulation from the data: grids through the PLOT3D loader
    // (a grid per step with a moving grid), then times, variables, boundary
    // conditions, convergence items. False for data with an error.
    bool LoadCgnsData(const SStructuredCgnsData &data, bool movingGrid);
    void LoadConvergenceHistories(const SStructuredCgnsData &data);
    // Hides the face and block selectables this load made.
    void RefreshNewSelectables(const QSet<qint64> &oldSelectableIds);
    // Loads "GridFile" again, asking for the file when it is gone; errors
    // and warnings are shown in "CGNS (Structured)" boxes.
    bool LoadDataFiles();
    // The module's reload.
    bool ReloadData() override { return LoadDataFiles(); }
    // The PLOT3D file and FieldView restart import does not apply to a CGNS
    // file: nothing is imported.
    bool ImportWithDialog() override { return false; }

    // The boundary conditions of every zone become the boundary list of its
    // block, where that list is still empty.
    void ReadBoundaryConditions(const SStructuredCgnsData &data);
    // The FlowSolution fields as file variables, one solution per block and
    // time step; then the derived variables.
    void RegisterFlowVariables(const QStringList &files, const QVector<qint64> &timeCodes,
                               const QVector<IVector3D> &blockDims);

    bool IsMovingGrid() const { return m_movingGrid; }

    SCgnsReferenceState GetCgnsReferenceState(const QString &path) const override;
    QVector<SCgnsConvergenceHistory> GetCgnsConvergenceHistories(const QString &path) const override;

    // The variable a FlowSolution field is read as.
    static QString VariableNameOfField(const QString &fieldName);
    // A BC type's name in words: "BCWallViscous" gives "Wall Viscous".
    static QString BoundaryTypeText(const QString &typeName);

private:
    bool m_movingGrid = false;
};
