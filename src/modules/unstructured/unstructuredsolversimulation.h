#pragma once
// CUnstructuredSolverSimulation: what the documents of the unstructured
// solvers' simulations share, whatever their solver record holds. Its items
// are the unstructured blocks of its grids with their boundary conditions
// (kind 0) and the solver's log files (kind 1); it saves its solver record
// beside its own, keeps the record's requests in step with its blocks, makes
// the post-processing objects its module's commands ask for, deletes what a
// viewer has selected and answers the main window's selection questions and
// the free-stream values its derived variables are seeded with from the
// record's "Flow" keys. Each solver's simulation supplies its record, its
// items and its input file.
//
// The display files, the run, the imports and the result folders are
// separate concerns of the kind. It writes its display
// (unstructuredsolverdisplayfile.cpp) and reads it back
// (unstructuredsolverdisplayload.cpp), imports grids
// (unstructuredsolverimport.cpp), reads result folders
// (unstructuredsolveranalysis.cpp, unstructuredsolverresults.cpp) and
// prepares and starts its runs (unstructuredsolverrun.cpp).

#include "core/simulation.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class CUnsBlock;
class QTextStream;

class CUnstructuredSolverSimulation : public ISimulation
{
public:
    // Item kinds.
    static constexpr qint64 kBlockKind = 0;
    static constexpr qint64 kLogKind = 1;

    // Named kindName ("Dorva", "Fenro"), which also ends the names of the
    // simulations made by an import or a result analysis.
    CUnstructuredSolverSimulation(qint64 moduleId, const QString &kindName);
    // The items, not their requests: the record goes with the simulation.
    ~CUnstructuredSolverSimulation() override;

    // The record that holds every solver setting and the requested outputs.
    virtual CDataPack &GetSolverRecord() = 0;
    virtual const CDataPack &GetSolverRecord() const = 0;

    // Also stored as the solver record's "#SimulationId" (-1 removes it).
    void SetSimulationId(qint64 id) override;

    // The record first, then the solver record: two byte arrays.
    QByteArray Save() const override;
    // Nothing changes when either part is cut off or corrupt. The solver
    // record carries the simulation's present id afterwards.
    bool Load(const QByteArray &bytes, double version) override;
    // A question when the data are not saved or a run would end; empty when
    // neither.
    QString ConfirmClose() const override;
    QIcon GetIcon() const override;
    // The module id, the simulation file and the "Directory".
    QByteArray WriteDataReference() const override;
    bool MatchesDataReference(const QByteArray &bytes) const override;
    // Stores "Directory"; empty removes it.
    void SetDirectory(const QString &directory);
    // The time code times the solver's time step, or the table's time when
    // the step is not positive.
    double GetSolutionTime(double code) const override;

    // Kind 0 a block, kind 1 a log item (NewItem); any other kind -1 and
    // nothing made. Index -1 appends, id -1 takes the next free id.
    qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override;
    // kind -1: every item. Each item's requests leave the solver record
    // first.
    void RemoveItemsOfKind(qint64 kind) override;
    // The item's requests leave the solver record once no item holds its id.
    void RemoveItem(qint64 itemId, qint64 secondaryKey) override;
    // Takes every item out of the list first, then drops each one's requests
    // from the solver record and deletes it.
    void DeleteAllItems();
    // A log item named logName reading logFile, shown in every viewer; its
    // id, or -1 when it could not be made.
    qint64 AddLogItem(const QString &logName, const QString &logFile);
    // Blocks from grid files (the shared unstructured import): each the new
    // block's id, or -1 when it could not be made.
    qint64 AddBlockForGridFile(const QString &fileName);
    qint64 AddBlockForGridZone(const QString &fileName, qint64 zone, const QString &zoneName);
    qint64 AddStarCDBlock(const QString &fileName);
    // One block per zone of scanFile with its boundaries as typed boundary
    // conditions, only the walls shown; each new block id with its zone.
    QMap<qint64, qint64> ImportGridBoundaries(const QString &scanFile, const QString &gridFile,
                                              const QSet<QString> &names, const QMap<QString, bool> &wallFlags);

    // The import commands (unstructuredsolverimport.cpp). Each false when
    // the user cancels (always so in batch mode) or the import fails.
    // Asks for a CGNS file, starting in the recent directory.
    bool ImportCgnsFileDialog();
    // Names the simulation after the file (its folder is the "Directory",
    // the file the tool tip), checks every boundary name, then makes one
    // block per zone with its boundary conditions.
    bool ImportCgnsFile(const QString &path);
    // Asks for a Star-CD region file and makes one block of the grid beside
    // it with one untyped boundary condition per region.
    bool ImportStarCDBoundaries();

    // The union of distinct single-bit masks.
    static qint64 SumFlags(const QVector<qint64> &flags);

    // Who made the simulation (UnstructuredSelection::kOriginNew or
    // kOriginResults); not saved.
    void SetSimulationOrigin(qint64 origin) { m_origin = origin; }
    qint64 GetSimulationOrigin() const { return m_origin; }
    // Set once a result series is loaded into the simulation; not saved.
    void SetResultsLoaded(bool loaded) { m_resultsLoaded = loaded; }
    bool HasLoadedResults() const override { return m_resultsLoaded; }

    // Result steps (unstructuredsolverresults.cpp): the shared unstructured
    // result operations on this simulation.
    bool LoadResultSeries(const QStringList &files, const QString &stepName, qint64 timeCode);
    bool LoadNewTimeSteps();
    bool RescanResults();
    bool ReloadData(bool recreateDerived, bool full);
    // Reads "Directory" again with the items removed and puts back what each
    // view showed, the data filters and the analysis items. The solver
    // record keeps the requests of every item that comes back under its id.
    // False when the results could not be read again (the items are gone
    // then) or a view's display does not come back; the first view that
    // fails ends the restore.
    bool ReloadResultsKeepingDisplay();

    // A run's result folder as blocks, time steps and logs
    // (unstructuredsolveranalysis.cpp). Every path is resolved against the
    // folder or the plot directory; the working directory never changes.
    // What was made before a failure stays in the simulation.
    // Asks for the folder, starting in the recent directory; false when the
    // user cancels (always so in batch mode) or the analysis fails.
    bool AnalyzeResultFolderDialog(bool useEchoFile);
    // Names the simulation after the folder, then reads it through the run's
    // echo file (with useEchoFile, when there is one), its layout files or
    // its CGNS files holding a flow solution.
    bool AnalyzeResultFolder(const QString &folder, bool useEchoFile);
    // The plot directory the echo file names: walls typed from its boundary
    // records, its log files as log items.
    bool AnalyzeFromEchoFile(const QString &echoFile, const QString &folder);
    // The layout files of the folder, without wall flags or logs.
    bool AnalyzeFvlayoutFolder(const QString &folder);
    // The CGNS files of the folder holding a flow solution: one, or a
    // numbered series.
    bool AnalyzeCgnsFolder(const QString &folder);

    // The selection questions (UnstructuredSelection) and the main window's
    // enabling queries built on them: delete with something selected,
    // duplicate and transform with a block selected, activate with exactly
    // one selected.
    bool IsSingleSelection(qint64 viewerId) const;
    bool IsUniformSelection(qint64 viewerId) const;
    bool HasSelectedDerivedObjects(qint64 viewerId) const;
    bool HasSelectedBlocks(qint64 viewerId) const;
    bool CanActivateSelection(qint64 viewerId) override;
    bool CanDeleteSelection(qint64 viewerId) override;
    bool CanDuplicateSelection(qint64 viewerId) override;
    bool CanTransformSelection(qint64 viewerId) override;
    bool IsSelectionShown() const override;
    bool IsHighlightShown() const override;
    // viewerId -1 or -2: every viewer. Selected blocks go after a Yes to
    // "Delete Items"; other selectables go without a question.
    void DeleteSelection(qint64 viewerId) override;
    // Exactly one selectable selected (any kind): reported as double-clicked,
    // which opens its editor; otherwise nothing.
    void ActivateSelection(qint64 viewerId) override;
    // The selected blocks without a selected ancestor, each copied as a
    // top-level item with its display state.
    void DuplicateSelection(qint64 viewerId) override;
    // Unstructured blocks have no faces to chain: nothing happens.
    void SelectAdjacent(qint64 viewerId) override;
    double GetModuleScale() const override { return 1.0; }

    // Post-processing objects of the viewer (masks 4, 8, 16, 64); each
    // returns the new selectable's id. With select, the object is announced,
    // selected and the items redrawn.
    // Cuts the selected selectables that can be cut by a plane, else every
    // block; the plane is reset to the subjects. Without select it is only
    // made.
    qint64 CreateCoordinateSurfaceSelectable(qint64 viewerId, bool select);
    // Over every block when select is set.
    qint64 CreateISOSurfaceSelectable(qint64 viewerId, bool select);
    using ISimulation::CreateExtremePoints;
    qint64 CreateExtremePoints(qint64 viewerId, bool select);
    // Its search index starts building at once.
    qint64 CreateStreamlineSelectable(qint64 viewerId, bool select);

    // The display in one viewer. The file goes into the record's "Directory"
    // under a name no other display file has; nothing is written without a
    // main window, a pane for the viewer or a directory (false).
    bool WriteDisplayFile(qint64 viewerId) override;
    // "meshBlocks", "coordinateSurfaces", "streamlines", "isoSurfaces" and
    // "extremePoints", each in item or creation order; an ISO surface names
    // only the subject items the simulation still holds.
    QJsonObject BuildDisplayJson(qint64 viewerId) override;
    // The blocks' references and display states, the coordinate surfaces'
    // planes and states, the ISO surfaces' held subjects and states and the
    // extreme points' states; viewer -1: the saved display bytes unchanged.
    QByteArray WriteDisplayState(qint64 viewerId) override;

    // Reading the display back (unstructuredsolverdisplayload.cpp). A
    // display file into the viewer: the data with the user's overrides, the
    // camera and the copies; every failure shown in a "Display File" box.
    bool LoadDisplayFile(const QString &path, qint64 viewerId) override;
    // Offers the display files below the record's "Directory", the current
    // one on top; false when there is none, in batch mode, on "Skip" or when
    // loading fails.
    bool ChooseDisplayFile(qint64 viewerId) override;
    // A display file's "viewportDisp": blocks by name or reference, the
    // post-processing objects by position, made or deleted to match. False
    // when a coordinate surface, streamline or ISO surface cannot be had.
    virtual bool ApplyViewportDisplay(const QJsonObject &display, qint64 viewerId, double version);
    // The bytes WriteDisplayState made; streamlines stay as they are. False,
    // with nothing changed, for cut or corrupt bytes; empty bytes change
    // nothing.
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override;

    // Free-stream answers from the solver record's "Flow" keys; unset or
    // implausible values fall back to dry air at 288 K, 101325 Pa, Mach 0.4.
    bool HasGradientVariables() const override { return true; }
    double GetGamma() const override;
    double GetGasConstant() const override;
    double GetFreeStreamPressure() const override;
    double GetFreeStreamDensity() const override;
    double GetFreeStreamVelocity() const override;
    // True when the record gives no usable gas properties or free stream,
    // so that the derived constants say they were assumed.
    bool IsGasPropertySeeded() const override;
    bool IsFreeStreamSeeded() const override;

    // The run. A continued run starts from the run directory's "save"; the
    // flag is not saved.
    virtual void SetContinueRun(bool continueRun) { m_continueRun = continueRun; }
    virtual bool IsContinueRun() const { return m_continueRun; }
    // Prepares the run directory (through the kind's own preparation) and
    // starts the solver here or on the run's first server. True also when a
    // run is already going (nothing is done then); false when nothing was
    // started.
    virtual bool StartRun();
    // Makes "save", "plot" and "log" in "Run.WorkingDirectory", writes
    // "inputfile" and, for a remote run not of parallel method 1, the
    // "machinefile". Each failure is told to the user; false then.
    virtual bool PrepareRunDirectory();
    // The line the remote account's shell runs: into the directory, and only
    // there, the launcher with the count, "machinefile" and the solver's
    // arguments, every word quoted. Empty when a word cannot stand in one line.
    static QString RemoteRunCommandLine(const QString &directory, const QString &launcher, qint64 count,
                                        const QString &solverArguments);

    // The whole input file of the kind's solver. Nothing is written and false
    // returned when it is refused; *error (when given) says why.
    virtual bool WriteInputFile(QTextStream &stream, QString *error = nullptr) const = 0;
    // The boundary conditions WriteInputFile leaves out, their type being
    // none the solver knows, each as "block: boundary".
    QStringList LeftOutBoundaryConditions() const;
    // Those of one block, by name; none here.
    virtual QStringList LeftOutBCNames(const CUnsBlock &block) const;
    // The names more than one block holds, each once, in item order: the
    // input file names its blocks' sections and files by them, so the solver
    // cannot tell those blocks apart.
    QStringList DuplicateBlockNames() const;
    // The names of the solver record's tables of type ray that have no point
    // to write: their type line ends after the keyword. None here.
    virtual QStringList RayTablesWithoutPoints() const;
    // Writes the input file to path (empty: the kind's file in "Directory",
    // or asked for when there is none) through a save file, so a refused or
    // failed write keeps the old file and is told with its cause. What the
    // written file holds that the solver will not take as meant (left-out
    // boundary conditions, blocks of one name, ray tables without a point)
    // is told in a warning each. True once the file is written; showMessage
    // adds the success box.
    virtual bool ExportInputFile(const QString &path, bool showMessage);
    // The clock of the header's creation line; local time when null.
    void SetInputFileClock(std::function<QDateTime()> clock) { m_inputFileClock = std::move(clock); }

protected:
    // The sub-type of the untyped boundary conditions a Star-CD import makes.
    virtual qint64 StarCDBCSubType() const { return 0; }
    // A new, empty item of kind 0 or 1; null for any other kind.
    virtual CItem *NewItem(qint64 kind) const = 0;
    // The name of the input file an export writes into "Directory".
    virtual QString InputFileName() const = 0;
    // The creation time of an input file's header.
    QDateTime InputFileCreationTime() const;

private:
    // The Star-CD import of a chosen region file.
    bool ImportStarCDFile(const QString &path);
    // The free-stream temperature and Mach number with their fall-backs.
    double FreeStreamTemperature() const;
    double FreeStreamMach() const;

    QString m_kindName;
    bool m_resultsLoaded = false;
    // A reload takes the items away and brings them back: their requests stay.
    bool m_keepItemRequests = false;
    qint64 m_origin = 0;
    std::function<QDateTime()> m_inputFileClock;
    bool m_continueRun = false;
};
