#pragma once
// CKelvoSimulation: the document of one Kelvo simulation. It owns the Kelvo
// items in ascending id, the solver record, the run settings kept as keys of
// its own record ("Run.*") and what the import of a run directory and the
// input-file export fill or read: legends, the mode, the batch flag, the
// export's running numbers per item kind, the forcings the overlap search
// suggests, the echo lines and the force directions.
//
// The display state and files, the selection commands and the run are
// concerns of their own; the operations they add are left to the classes
// that build them.

#include "core/geometry.h"
#include "core/simulation.h"
#include "modules/kelvo/model/outputentry.h"
#include "modules/kelvo/model/solver.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

#include <array>
#include <memory>
#include <vector>

class CForcing;
class CKelvoItem;
class CLogItem;
class QDateTime;

// "KELVO.IsSplitInputFile": whether "Save Input File" writes a solver file
// and a geometry file instead of one combined file.
bool IsSplitInputFile();
class CZone;

class CKelvoSimulation : public ISimulation
{
public:
    static constexpr qint64 kKelvoModuleId = 0;
    // A new simulation or one opened from a simulation file; any other
    // mode is an analysis simulation built from a run directory.
    static constexpr qint64 kSetUpMode = 0;
    static constexpr qint64 kAnalysisMode = 2;

    // Named "KELVO", the solver record at its defaults, the solver path
    // taken from the preference "Kelvo.DefaultKelvoExec".
    CKelvoSimulation();
    // The items first, then the solver record and the suggested forcings.
    ~CKelvoSimulation() override;

    CSolver &GetSolver() { return m_solver; }
    const CSolver &GetSolver() const { return m_solver; }

    // The simulation's bytes, then the solver record's.
    QByteArray Save() const override;
    // Reads both parts before it changes anything: false, with the
    // simulation as it was, for bytes that do not hold a whole simulation
    // and solver record. Then lets every item find its grid file, offers
    // the grid issues dialog, clamps the items' and the solver's index
    // ranges to their grids and makes the items' selectables in every
    // viewer.
    bool Load(const QByteArray &bytes, double version) override;
    // Also stored as the solver record's "#SimulationId" (-1 removes it).
    void SetSimulationId(qint64 id) override;
    QIcon GetIcon() const override;
    // Module id, file path, "Directory" and mode.
    QByteArray WriteDataReference() const override;
    // False at the first field that differs, and for cut or corrupt bytes.
    bool MatchesDataReference(const QByteArray &bytes) const override;
    // "OSGroup" of the record.
    void SetOSGroup(const QString &group) override;
    QString GetOSGroup() const override;
    // Always in set-up mode; in analysis mode when the display preferences
    // ask for the selection to be highlighted.
    bool IsSelectionShown() const override;
    bool IsHighlightShown() const override;

    // Kind 0 a zone, 1 a body, 3 a phantom of the sub-kind's shape (0 to 4),
    // 4 a formation, 5 a forcing, 6 a log, 7 an integrator, 8 a vertex; any
    // other kind or shape -1 and nothing made. Index -1 appends, id -1 takes
    // the next free id; the list stays in ascending id.
    qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override;
    // kind -1: every item. The solver record forgets each removed item's id
    // first.
    void RemoveItemsOfKind(qint64 kind) override;
    // The solver record forgets the id once no item has it.
    void RemoveItem(qint64 itemId, qint64 secondaryKey) override;
    // Empties the crop boxes of every zone.
    void ClearZoneCrops();
    // Crops every zone anew by "Run.CropMethod": 0 none, 1 each zone by
    // "Run.CropMaximumPoints", 2 pieces balanced over "Run.BoardCount".
    void UpdateZoneCrops();
    void BalanceCropsOverBoards();

    // Writes the input file: mode 0 combined (the path itself, or PATH_solver
    // and PATH_geometry when split), 1 geometry (PATH_geometry), 2 solver
    // (PATH_solver); another mode gets PATH_geometry with combined content.
    // A file is replaced only when written whole; false, with the "Write
    // File" box naming the cause, otherwise.
    bool ExportInputFile(const QString &path, int mode, const QVector<qint64> &excludedIds, bool noSplit,
                         bool showMessage);
    // Zones, phantoms, bodies, formations, forcings, integrators, vertices,
    // each kind in item order.
    QList<CKelvoItem *> GetInputFileItems() const;
    // Gives each item of the export a solver name no earlier one has.
    void MakeUniqueSolverNames(const QVector<qint64> &excludedIds);
    // The clock of the file header; null restores the system clock.
    using ExportClock = QDateTime (*)();
    void SetExportClock(ExportClock clock) { m_exportClock = clock; }

    // The export's running number of the kind (0 to 8), which then moves
    // on by one; -1 for any other kind.
    qint64 TakeItemNumber(qint64 kind);
    // The number TakeItemNumber hands out next; false for a kind outside 0
    // to 8.
    bool SetItemNumber(qint64 kind, qint64 number);

    // Gas properties and the free-stream Mach number from the solver record;
    // a value outside its range is replaced and reported as assumed.
    bool HasGradientVariables() const override { return true; }
    double GetGamma() const override;
    double GetGasConstant() const override;
    bool IsGasPropertySeeded() const override;
    // The Mach number ("Flow.Mach"), 1.0 when outside (0, 100).
    double GetFreeStreamVelocity() const override;
    bool IsFreeStreamSeeded() const override;

    // Run settings.
    void SetCorePerBoardCount(qint64 count);
    qint64 GetCorePerBoardCount() const;
    void SetBoardCount(qint64 count);
    qint64 GetBoardCount() const;
    void SetCropMethod(qint64 method);
    qint64 GetCropMethod() const;
    void SetCropMaximumPoints(qint64 points);
    qint64 GetCropMaximumPoints() const;
    // Whether the next run continues from its restart files; not saved.
    void SetContinueRun(bool continueRun) { m_continueRun = continueRun; }
    bool IsContinueRun() const { return m_continueRun; }

    // Set by the module right after construction (not saved).
    void SetMode(qint64 mode) { m_mode = mode; }
    qint64 GetMode() const { return m_mode; }
    bool IsAnalysisMode() const { return m_mode != kSetUpMode; }
    // 1 on the simulations of the batch road: no display file is written
    // and the zones keep their handedness while it is set.
    void SetBatchFlag(qint64 flag) { m_batchFlag = flag; }
    qint64 GetBatchFlag() const { return m_batchFlag; }

    // The solver's legends, texts and values, as the import read them.
    void SetLegends(const QStringList &texts, const QVector<double> &values);
    QStringList GetLegendTexts() const { return m_legendTexts; }
    QVector<double> GetLegendValues() const { return m_legendValues; }
    // The lines of the run's echo file kept by the import.
    void SetEchoLines(const QStringList &lines);
    const QStringList &GetEchoLines() const { return m_echoLines; }
    // Drag (1, 0, 0), side (0, 1, 0) and lift (0, 0, 1) until the import
    // reads the run's.
    void SetForceDirections(const DVector3D &drag, const DVector3D &side, const DVector3D &lift);
    DVector3D GetDragDirection() const { return m_dragDirection; }
    DVector3D GetSideDirection() const { return m_sideDirection; }
    DVector3D GetLiftDirection() const { return m_liftDirection; }

    // Forcings the overlap search proposes, owned here until taken into
    // the item list.
    void AddSuggestedForcing(std::unique_ptr<CForcing> forcing);
    int GetSuggestedForcingCount() const { return static_cast<int>(m_suggestedForcings.size()); }
    CForcing *GetSuggestedForcing(int index) const;
    // Null for an index outside the list.
    std::unique_ptr<CForcing> TakeSuggestedForcing(int index);

    // Reading a run back (globallog.cpp, bcline.cpp, zonereader.cpp,
    // kelvoimport.cpp). The echo's lines of its last execution: true when
    // one was kept. An empty path is "global.log" in "Directory".
    bool ReadGlobalLog(const QString &path);
    // The echo lines after the first that contains heading, up to the first
    // later one holding an end marker (and no exception text).
    QStringList ReadLogSection(const QString &heading, const QString &endMarker,
                               const QString &secondEndMarker) const;
    QStringList ReadLogSectionLines(const QString &heading, const QStringList &endMarkers,
                                    const QStringList &exceptions) const;
    // One line of a zone's block in the topology section; false only for a
    // boundary condition whose index range is malformed (nothing stored).
    // Strips "#", line feeds and tabs from line.
    bool ReadBoundaryConditionLine(CZone &zone, QString &line);
    IVector3D GetGridStep(const QString &name) const;
    // Zones, grid blocks, boundary conditions and tolerances from the echo;
    // relative grid paths are taken in directory.
    bool ReadZonesAndBoundaryConditions(bool skipTildeZones, const QString &directory);
    // The whole run in "Directory"; a failed import leaves the items as
    // they were.
    bool ImportRunDirectory(bool withDumpVariables);
    // A chosen echo file into the present items (above the import base id).
    bool LoadDataFiles(const QString &path);
    // Zones from blocks of grid files the user picks.
    bool ImportGridFiles();
    // A zone on the block of a grid file, its grid registered; its id, -1
    // when no zone could be made.
    qint64 AddZoneFromGrid(const QString &path, qint64 fileIndex, const IVector3D &dims);
    // Items with a greater id count as made by the running import.
    void SetImportBaseId(qint64 id) { m_importBaseId = id; }
    qint64 GetImportBaseId() const { return m_importBaseId; }
    // Empties the name tables the echo readers fill.
    void ClearImportTables();
    // Forcings for the overlaps the solver resolved between zones of the
    // import (echoforcings.cpp); always true.
    bool ReadOverlaps();
    // Phantoms and shapes of the echo with their hole lists, parents and
    // disturbances (echophantoms.cpp); always true.
    bool ReadPhantoms();
    // One geometry line "key = value": a point (x, y, z) or the name of a
    // vertex of the import, or a scalar v as (v, 0, 0); 999999 in every
    // component when the line does not hold one.
    DVector3D ReadShapeValue(const QString &key, const QString &line, bool isPoint, const QStringList &subjectNames,
                             const QVector<qint64> &subjectIds) const;
    // The "init" values of the shape's disturbance section as its
    // "Parameter.*" keys.
    void ReadDisturbances(qint64 phantomId);
    // The output declarations of the echo's output section, in order
    // (echooutputs.cpp).
    QVector<SOutputEntry> ReadOutputEntries() const;
    // Appends a log item for each log the section declares, its file in
    // directory (the run directory, never the working one); a log name that
    // would lead out of it makes no item.
    void ReadLogItems(const QString &directory, std::vector<std::unique_ptr<CLogItem>> &items) const;

private:
    // The item made for kind and sub-kind, null when the factory has none.
    static std::unique_ptr<CItem> MakeItem(qint64 kind, qint64 subKind);
    bool ShowsSelection() const;
    bool IsMachAssumed() const;

    QStringList m_legendTexts;
    QVector<double> m_legendValues;
    qint64 m_mode = kSetUpMode;
    qint64 m_batchFlag = 0;
    // One running number per item kind 0 to 8.
    std::array<qint64, 9> m_itemNumbers{};
    std::vector<std::unique_ptr<CForcing>> m_suggestedForcings;
    CSolver m_solver;
    QStringList m_echoLines;
    DVector3D m_dragDirection{1.0, 0.0, 0.0};
    DVector3D m_sideDirection{0.0, 1.0, 0.0};
    DVector3D m_liftDirection{0.0, 0.0, 1.0};
    bool m_continueRun = false;
    ExportClock m_exportClock = nullptr;
    qint64 m_importBaseId = 0;
    // Point steps of grid files, by name.
    QHash<QString, IVector3D> m_gridSteps;
    // Sections already cut from the echo lines: the readers ask for the
    // same section once per item.
    mutable QHash<QString, QStringList> m_sectionCache;
};
