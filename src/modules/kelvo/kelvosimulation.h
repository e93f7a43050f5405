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
#include "core/transform.h"
#include "modules/kelvo/model/outputentry.h"
#include "modules/kelvo/model/solver.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <array>
#include <memory>
#include <vector>

class CForcing;
class CKelvoItem;
struct SKelvoRunOutput;
class CLogItem;
class QDateTime;

class CZone;
class ISelectable;

// The display states of the viewers showing a simulation, as taken at one
// moment.
struct SKelvoViewStates
{
    QVector<qint64> viewers;
    QVector<QByteArray> states;
};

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

    // The simulation's bytes, then the solver record's (SaveItemsAndSolver);
    // a run-directory simulation saves nothing: an empty array.
    QByteArray Save() const override;
    // What Save gives a set-up simulation, whatever the mode.
    QByteArray SaveItemsAndSolver() const;
    // Loads such bytes back as an undo step would: the simulation's own
    // ids, no merging. False, with the simulation as it was, when refused.
    bool RestoreItemsAndSolver(const QByteArray &bytes);
    // Only a set-up simulation's snapshots hold its data; a run directory's
    // hold its views.
    bool IsDataInSnapshot() const override { return m_mode == kSetUpMode; }
    // Nothing for a run-directory simulation; otherwise the question for
    // unsaved data or a run that goes on.
    QString ConfirmClose() const override;
    double GetModuleScale() const override { return 1.0; }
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
    // The run directory (rundirectory.cpp): the working directory made
    // absolute, empty when there is none.
    QString GetRunDirectory() const;
    // Makes "restart" and "backup" in the run directory when missing (one
    // level: the run directory itself must exist) and writes the combined
    // "input_file" there, split preference or not. With setProcessDirectory
    // the simulation's process (when it has one) is told to start there.
    // False, with nothing written and the process untouched, without a run
    // directory or when a sub-directory cannot be made; false too when the
    // input file cannot be written.
    virtual bool PrepareRunDirectory(bool setProcessDirectory);
    // The same preparation in the directory given, whatever the simulation's
    // working directory; the process is left alone.
    bool PrepareRunDirectoryAt(const QString &directory);
    // Writes one PLOT3D grid file (double, multi-block, 4-byte markers) with
    // the grids at time 0.0 of the zones selected in the viewer
    // (selectedOnly), else of every zone, in item order. An empty path is
    // asked for; a name without suffix gets ".x". False without a zone,
    // for a cancelled question, a zone without a grid and a failed write.
    bool ExportZoneGrids(qint64 viewerId, const QString &path, bool selectedOnly);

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

    // Commands on a viewer's selection (kelvoselection.cpp): the checks
    // that enable the main window's actions, Enter, Delete and Duplicate.
    // They open no undo step; their callers bracket them.
    bool CanActivateSelection(qint64 viewerId) override;
    void ActivateSelection(qint64 viewerId) override;
    bool CanDeleteSelection(qint64 viewerId) override;
    // viewerId -1: every viewer showing the simulation, in ascending id.
    // Selected items go after a Yes to "Delete Items" (a batch run answers
    // No); selected sub-items and post-processing selectables go unasked.
    void DeleteSelection(qint64 viewerId) override;
    bool CanDuplicateSelection(qint64 viewerId) override;
    void DuplicateSelection(qint64 viewerId) override;
    bool CanTransformSelection(qint64 viewerId) override;
    // Grows the selected faces of the viewer to every visible face that
    // continues them across common edges, and through those to further
    // ones; nothing without a selected face.
    void SelectAdjacent(qint64 viewerId) override;
    // The selected zones, bodies, formations, phantoms, forcings,
    // integrators and vertices.
    QList<ISelectable *> GetSelectedItemSelectables(qint64 viewerId) const;
    // Selected boundary conditions go from their zone and every zone
    // linked to it; selected envelopes from their zone only.
    void DeleteSelectedBoundaryConditions(qint64 viewerId);
    void DeleteSelectedEnvelopes(qint64 viewerId);
    // Copies within the same zone (linked zones are not visited).
    void DuplicateSelectedBoundaryConditions(qint64 viewerId);
    void DuplicateSelectedEnvelopes(qint64 viewerId);
    void DuplicateSelectedSurfaces(qint64 viewerId);
    void DuplicateSelectedCoordinateSurfaces(qint64 viewerId);

    // Things made from a viewer's selection (kelvoselectioncreate.cpp).
    // A boundary condition of bcType on each selected face, and on the
    // default face ("Data.DefaultFace", k-min) of each selected zone, in
    // every zone linked to it; each (zone, face) once.
    void AddBoundaryConditions(qint64 viewerId, int bcType);
    // A whole-zone envelope, drawn as wireframe, in each selected zone.
    void AddEnvelopes(qint64 viewerId);
    // A wireframe surface per selected zone (default face), face and
    // boundary condition (over its range), hung under the zone's selectable.
    void AddSurfaces(qint64 viewerId);
    // A coordinate surface through what a plane can cut of the selection,
    // or through every body; made the selection with select. Its id.
    qint64 AddCoordinateSurface(qint64 viewerId, bool select);
    // Extreme points over the selected formations, bodies, zones, boundary
    // conditions, surfaces and coordinate surfaces; with none of those and
    // select, over every body in the viewer. Its selectable id.
    qint64 CreateExtremePoints(qint64 viewerId, bool select) override;
    // A forcing between the two selected zones, boundary conditions, faces
    // or boundary surfaces; anything else does nothing.
    void AddForcing(qint64 viewerId);
    // Takes the suggested forcings at the positions (positions in the list
    // as it is now, taken in the given order) into the item list under new
    // ids, up to the first position outside the list. orderFlag 0 puts the
    // side with more points first, 1 the side with fewer.
    void AcceptSuggestedForcings(const QVector<qint64> &positions, int orderFlag, qint64 overlapMethod);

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
    // Stores the text as "Run.WorkingDirectory"; empty removes the key.
    void SetWorkingDirectory(const QString &directory);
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
    // The solver's arguments: "-f input_file", "-sim load ./restart/" when
    // continuing, "-parallel" with the board and core counts.
    QStringList GetRunArguments() const;
    // Starts the solver "Run.SolverPath" in the prepared run directory, as a
    // local process, emptying the simulation's output unless continuing.
    // True when started or already running; false, with the process as it
    // was, for an unsaved simulation, a missing solver (an existing one that
    // is no executable file, or whose path has a blank, is told to the user)
    // and a run directory that cannot be prepared.
    virtual bool StartRun();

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
    // The folder of the echo file last read, else "Directory": where the
    // run's log files are.
    QString GetEchoDirectory() const;
    // Drag (1, 0, 0), side (0, 1, 0) and lift (0, 0, 1) until the import
    // reads the run's.
    void SetForceDirections(const DVector3D &drag, const DVector3D &side, const DVector3D &lift);
    DVector3D GetDragDirection() const { return m_dragDirection; }
    DVector3D GetSideDirection() const { return m_sideDirection; }
    DVector3D GetLiftDirection() const { return m_liftDirection; }

    // The look of one viewer as bytes: the zones', phantoms', forcings' and
    // vertices' states, then the coordinate surfaces, streamlines, ISO
    // surfaces and extreme points. Viewer -1 gives the bytes kept from the
    // last open or save.
    QByteArray WriteDisplayState(qint64 viewerId) override;
    // New kept bytes (an open or a save) forget nothing.
    void SetSavedDisplayBytes(const QByteArray &bytes) override;
    // The kept bytes leave out the look of an item, or of one boundary
    // condition or envelope of a zone, once it is deleted: an item or
    // condition that takes its id later starts from its defaults.
    void ForgetKeptItemLook(const QByteArray &itemReference);
    void ForgetKeptConditionLook(const QByteArray &zoneReference, qint64 bcId, qint64 envelopeId);
    // The bytes kept from the last open or save without the looks forgotten
    // since: what viewer -1 gives.
    QByteArray KeptDisplayBytes() const;
    // Reads and checks the whole state before anything changes: false, with
    // the view as it was, for cut or corrupt bytes; empty bytes change
    // nothing. Records of items that are gone, and extreme points that
    // cannot be had, are skipped.
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override;
    // The same look as the display file's record of the simulation.
    QJsonObject BuildDisplayJson(qint64 viewerId) override;

    // Display files of one viewer (kelvodisplayfile.cpp). Writes the
    // viewer's look and camera as "<Directory>/<stamp>~analyze.disp", never
    // over another file; false, with nothing written, for a batch
    // simulation, without a main window or a pane of the viewer, without a
    // directory, and when the write fails (logged).
    bool WriteDisplayFile(qint64 viewerId) override;
    // A JSON display file, with the user's overrides, or the older binary
    // form; false, with the "Display File" box, when it cannot be read or
    // is refused. The path is kept only on success.
    bool LoadDisplayFile(const QString &path, qint64 viewerId) override;
    // Offers the display files below "Directory", newest first and the one
    // loaded before marked, and loads the one chosen into the viewer; false
    // when none is found, the search or the choice is cancelled, the file
    // is refused, and at once for a batch simulation.
    bool ChooseDisplayFile(qint64 viewerId) override;
    // A display file's "viewportDisp" into the viewer: the items' looks,
    // matched by name (the n-th entry of a name to the n-th item of that
    // name) or reference, then the coordinate surfaces, streamlines, ISO
    // surfaces and extreme points by position. False when a selectable of
    // the first three kinds cannot be had; nothing is rolled back.
    virtual bool ApplyViewportDisplay(const QJsonObject &display, qint64 viewerId, double version);
    // The clock that stamps display file names; null restores the system
    // clock.
    void SetDisplayFileClock(ExportClock clock) { m_displayFileClock = clock; }

    // Forcings the overlap search proposes, owned here until taken into
    // the item list.
    void AddSuggestedForcing(std::unique_ptr<CForcing> forcing);
    int GetSuggestedForcingCount() const { return static_cast<int>(m_suggestedForcings.size()); }
    CForcing *GetSuggestedForcing(int index) const;
    // Null for an index outside the list.
    std::unique_ptr<CForcing> TakeSuggestedForcing(int index);
    // Deletes the suggested forcings whose two zones are not both items of
    // the simulation any more; the others keep their order.
    void PrunePossibleForceOverlaps();
    // The search for candidates between the zones (every zone when the list
    // is empty) within the tolerances: it examines nothing yet and leaves
    // the list as it is.
    void SearchPossibleForceOverlaps(double angleTolerance, double distanceTolerance, const QVector<qint64> &zoneIds);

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
    // they were. The display files are for the caller to offer, once the
    // viewers show the result (OfferDisplayFiles).
    bool ImportRunDirectory(bool withDumpVariables);
    // The display-file choice for every viewer that shows the simulation;
    // the items are brought up to date after a load.
    void OfferDisplayFiles();
    // The run read again (rundirectory.cpp), keeping what the user built on
    // it: the display state of each viewer showing the simulation, the data
    // filters and the analysis items. The import's result, or false when a
    // viewer refuses its state back. A failed import leaves the items and
    // time steps as they were, with the import's message.
    bool ReloadRunData();
    // The echo read again and the result files of the steps from the last
    // time held on registered; false, with nothing changed, when the echo
    // cannot be read.
    bool LoadAdditionalRunData();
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
    // Bodies from the echo's chimera section, each with the zones of the
    // running import listed under it; always true.
    bool ReadChimeraBodies();
    // Formations from the transformation blocks, with the bodies of the
    // import under them and their reference values from the forces
    // section; always true.
    bool ReadFormations();
    // The placement the echo's block of the item (kind "formation", "body"
    // or "zone", the item's analyze name) gives; the identity without one.
    STransform ReadItemTransform(const QString &kind, const QString &name) const;
    // The i, j and k conversion flags (0 or 1) of the same block.
    IVector3D ReadGridConvert(const QString &kind, const QString &name) const;
    // The placements of the echo's blocks on the formations, bodies and
    // zones of the import, in that order, and each zone's conversion flags
    // ("Grid.Convert"); applyFlips also reverses its grid where flagged.
    // Items from before the import are left alone. Always true.
    bool ReadItemTransforms(bool applyFlips);
    // A vertex for each "vertex" line of the chimera section, under the
    // item of the import whose solver name the line gives, else at the top;
    // malformed lines make none. Always true.
    bool ReadVertices();
    // The solver settings of the echo's Execution section: its section
    // readers in their order (echoexecution.h), stopping at the first that
    // refuses, then the thread-load line into "Exec.ThreadLimit" (0, which
    // removes it, when missing or unreadable). False when a reader refused.
    bool ReadExecutionSection();
    // The overset settings of the chimera section: global ones into the
    // solver record, a zone's own into the zone of the import its "zone"
    // line names, with its kill and revive boxes, surface-cut modes and
    // interpolation exclusions; always true.
    bool ReadChimeraSettings();
    // The hole-cutting rules of the chimera section into the zones of the
    // import (echocutrules.cpp); the first zone whose two rules contradict
    // each other is reported in the terminal output when there is a main
    // window. Always true.
    bool ReadChimeraCutRuleSection();
    // Gas constants, low-Mach preconditioning, time marching with its step,
    // equation set and gas model, turbulence and hybrid models, shield and
    // blend of the equation-set section, globally and for the zones of the
    // import (echoequationset.cpp); always true.
    bool ReadEquationSetSection();
    // The free-stream state of the far-field section with its chemistry
    // mixture, after resetting the way the flow is entered; nothing without
    // the section (echofreestream.cpp). Always true.
    bool ReadFarFieldSection();
    // The numerical scheme of the scheme section and the spatial orders of
    // the import's zones; the b2 rule and the axisymmetric and time-step
    // stores run also without the section (echoscheme.cpp). Always true.
    bool ReadSchemeSection();
    // Update factors, over-relaxation factors and cut-off bounds of the
    // tricks section (echotricks.cpp); always true.
    bool ReadTricksSection();
    // The reference lengths, area, moment point and velocities of the global
    // reference values (echofreestream.cpp); always true.
    bool ReadReferenceValuesSection();
    // The multi-component gas model's chemistry, its preset made custom
    // first; nothing without the section (echomulticomponentgas.cpp). Always
    // true.
    bool ReadMultiComponentGasSection();
    // Global multigrid counts and the levels, damping and coarsening of the
    // import's zones (echomultigrid.cpp); always true.
    bool ReadMultigridSection();
    // Steps, iterations, the residual-drop stop, the CFL schedules (rewritten
    // also without the section) and the zones' CFL factors (echosteps.cpp);
    // always true.
    bool ReadStepIterationSection();
    // Save interval, backups and the chimera and wall-distance paths
    // (echofiles.cpp); always true.
    bool ReadFilesAndFoldersSection();
    // The output entries of the echo's output section, replacing every
    // earlier one; a definition covering each zone of the import whole gets
    // one data entry scoped to no zone (echooutputsettings.cpp). Always true.
    bool ReadOutputSection();
    // The log entries of the echo's output section, replacing every earlier
    // one, and a new log item per log output; log items the simulation held
    // stay (echooutputsettings.cpp). Always true.
    bool ReadLogOutputSection();
    // Drag, side and lift directions of the forces section, the unit axes
    // where it gives none; always true.
    bool ReadForceDirections();
    // The envelopes the legends list for zones of the import, with their
    // subject items; always true.
    bool ReadEnvelopes();
    // Replaces the legend texts and values with the solver's.
    void ReadLegends();
    // Registers the grid, Q and function files of the outputs found in the
    // run directory (that of logPath, else "Directory") at their steps from
    // minStep on (runresults.cpp). Always true.
    bool RegisterRunFiles(const QString &logPath, qint64 minStep, const QVector<SKelvoRunOutput> &outputs);
    // The same over the outputs the echo's output section declares.
    bool RegisterRunFiles(const QString &logPath, qint64 minStep);
    // Reads every zone's force surfaces ("A.force", else "A.force.fmt" in
    // the directory of logPath) into a hidden polygon pack per viewer
    // (forcesurfaces.cpp). Always true.
    bool LoadForceFiles(const QString &logPath);
    // Sets the input variables and reference values of a new flux or force
    // data filter (forcefilters.cpp).
    void PrepareDataFilter(IForceDataFilter *filter) override;
    // Shows the cells whose error word carries a shown code as cell packs in
    // every viewer of the simulation (errorcells.cpp).
    void ReadErrorFile();
    // Forcings for the overlaps the solver resolved between zones of the
    // import (echoforcings.cpp); always true.
    bool ReadOverlaps();
    // Phantoms and shapes of the echo with their hole lists, parents and
    // disturbances (echophantoms.cpp); always true.
    bool ReadPhantoms();
    // One geometry line "key = value": a point (x, y, z), the name of a
    // vertex of the import or of a point a phantom's block declares, or a
    // scalar v as (v, 0, 0); 999999 in every component when the line does
    // not hold one.
    DVector3D ReadShapeValue(const QString &key, const QString &line, bool isPoint, const QStringList &subjectNames,
                             const QVector<qint64> &subjectIds,
                             const QHash<QString, DVector3D> *phantomPoints = nullptr) const;
    // The "init" values of the shape's disturbance section as its
    // "Parameter.*" keys: the section of the name the echo gives the shape,
    // by default the phantom's analyze name.
    void ReadDisturbances(qint64 phantomId, const QString &echoName = QString());
    // The output declarations of the echo's output section, in order
    // (echooutputs.cpp).
    QVector<SOutputEntry> ReadOutputEntries() const;
    // Appends a log item for each log the section declares, its file in
    // directory (the run directory, never the working one); a log name that
    // would lead out of it makes no item.
    void ReadLogItems(const QString &directory, std::vector<std::unique_ptr<CLogItem>> &items) const;

private:
    // The import, with the viewers' states taken by the caller just before
    // (or null): a failed import gives those back instead of copies of its
    // own.
    bool ImportRunDirectory(bool withDumpVariables, const SKelvoViewStates *taken);
    // The item made for kind and sub-kind, null when the factory has none.
    static std::unique_ptr<CItem> MakeItem(qint64 kind, qint64 subKind);
    bool ShowsSelection() const;
    // Per item of the kind, in item order: its analyze name when the running
    // import made it, else empty.
    QStringList ImportedNameTable(qint64 kind) const;
    static void SetNamePartsFromAnalyzeName(CKelvoItem &item, const QString &name);
    QStringList ReadItemBlock(const QString &kind, const QString &name) const;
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
    QString m_echoDirectory;
    DVector3D m_dragDirection{1.0, 0.0, 0.0};
    DVector3D m_sideDirection{0.0, 1.0, 0.0};
    DVector3D m_liftDirection{0.0, 0.0, 1.0};
    bool m_continueRun = false;
    ExportClock m_exportClock = nullptr;
    ExportClock m_displayFileClock = nullptr;
    qint64 m_importBaseId = 0;
    // Point steps of grid files, by name.
    QHash<QString, IVector3D> m_gridSteps;
    // Sections already cut from the echo lines: the readers ask for the
    // same section once per item.
    mutable QHash<QString, QStringList> m_sectionCache;
    // Looks of deleted items, boundary conditions and envelopes (by the
    // zone's reference) that the kept display bytes no longer give.
    QSet<QByteArray> m_forgottenItemLooks;
    QHash<QByteArray, QSet<qint64>> m_forgottenBCLooks;
    QHash<QByteArray, QSet<qint64>> m_forgottenEnvelopeLooks;
};
