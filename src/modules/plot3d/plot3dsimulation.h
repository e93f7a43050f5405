#pragma once
// CPlot3DSimulation: the simulation of PLOT3D grid, Q and function files.
// Its record names the files loaded and how; its items are the blocks of
// the grid, whose grids and values the grid and solution managers read on
// demand. The structured CGNS simulation derives from it and loads its own
// records through LoadData.

#include "core/simulation.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class IForceDataFilter;

// What a PLOT3D simulation's data reference holds: its file, if it was
// saved, and the data files it reads.
struct SPlot3DDataReference
{
    qint64 moduleId = -1;
    QString filePath;
    QString directory;
    QString gridFile;
    QVector<qint64> gridFileIndices;
    QString qFile;
    QStringList functionFiles;
    QList<QStringList> functionVariableNames;
    bool readTransient = false;

    // False for cut or corrupt bytes; counts are bounded by the bytes left.
    bool Read(const QByteArray &bytes);
    QByteArray Write() const;
    bool operator==(const SPlot3DDataReference &other) const;
};

class CPlot3DSimulation : public ISimulation
{
public:
    // Module id 1, named "Plot3D".
    CPlot3DSimulation();
    explicit CPlot3DSimulation(qint64 moduleId);
    ~CPlot3DSimulation() override;

    // The base bytes wrapped in one byte array.
    QByteArray Save() const override;
    // Loads the base bytes and the blocks' selectables; then the first viewer
    // whose display choice succeeds brings the data back, else the record's
    // files are reloaded without the function files.
    bool Load(const QByteArray &bytes, double version) override;
    QIcon GetIcon() const override;
    QByteArray WriteDataReference() const override;
    SPlot3DDataReference GetDataReference() const;
    // False when a field differs, and for cut or corrupt bytes.
    bool MatchesDataReference(const QByteArray &bytes) const override;
    // Takes the data files of the reference and reads them; false, with the
    // reason on the prompt seam, when a file is gone or does not read.
    bool LoadFromDataReference(const SPlot3DDataReference &reference);

    QJsonObject BuildDisplayJson(qint64 viewerId) override;
    double GetModuleScale() const override { return 1.0; }
    // A time-stamped "~analyze.disp" file in "Directory"; false without a
    // 3-D pane for the viewer or a directory, or when the write fails.
    bool WriteDisplayFile(qint64 viewerId) override;
    // Offers the display files under "Directory", the current one on top;
    // true when one was chosen and applied. While SkipNextDisplayChoice is
    // set it is cleared and the answer is false at once.
    bool ChooseDisplayFile(qint64 viewerId) override;
    // A JSON or older binary display file; true when applied, a warning
    // when it cannot be read or applied.
    bool LoadDisplayFile(const QString &path, qint64 viewerId) override;
    bool IsSelectionShown() const override { return ShowsSelectionHighlight(); }
    bool IsHighlightShown() const override { return ShowsSelectionHighlight(); }
    bool IsDataInSnapshot() const override { return false; }
    // The display states, and the blocks' placements: the data stays out of
    // the edit history, but a move of a block is an edit.
    QByteArray CreateSnapshot() override;
    bool RestoreSnapshot(const QByteArray &snapshot) override;
    bool IsCurrentState(const QByteArray &snapshot) override;
    qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override;
    void SelectAdjacent(qint64 viewerId) override;
    void ActivateSelection(qint64 viewerId) override;
    void DeleteSelection(qint64 viewerId) override;
    void DuplicateSelection(qint64 viewerId) override;
    bool CanActivateSelection(qint64 viewerId) override;
    bool CanDeleteSelection(qint64 viewerId) override;
    bool CanDuplicateSelection(qint64 viewerId) override;
    bool CanTransformSelection(qint64 viewerId) override;
    bool HasGradientVariables() const override { return true; }
    double GetFreeStreamVelocity() const override { return GetFreeStreamMach(); }
    bool IsFreeStreamSeeded() const override { return IsFreeStreamMachAssumed(); }

    // Selection commands, grid export and display state of one viewer
    // (plot3dsimulationcommands.cpp, plot3dsimulationexport.cpp,
    // plot3ddisplaystate.cpp). The masks of the post-processing objects;
    // those of surfaces (1), faces (8), blocks (16) and boundary surfaces
    // (128) are the block's.
    static constexpr qint64 kCoordinateSurfaceMask = 2;
    static constexpr qint64 kIsoSurfaceMask = 4;
    static constexpr qint64 kExtremePointMask = 32;
    static constexpr qint64 kStreamlineMask = 64;
    // A surface per selected block (on face "Data.DefaultFace") and per
    // selected face, wireframe, under the block; the new ones selected.
    virtual void CreateSurfaces(qint64 viewerId);
    // With select, cuts the selected plane subjects, else every block.
    virtual qint64 CreateCoordinateSurface(qint64 viewerId, bool select);
    qint64 CreateExtremePoints(qint64 viewerId, bool select) override;
    virtual qint64 CreateStreamline(qint64 viewerId, bool select);
    // The selected blocks (or every block) as a PLOT3D grid file; asks for
    // the path when it is empty. False without blocks, when the question is
    // cancelled or the write fails.
    virtual bool ExportPlot3D(qint64 viewerId, const QString &path, bool useSelection);
    QList<ISelectable *> GetSelectedBlocks(qint64 viewerId) const;
    // The display of the viewer: the blocks' display bytes, then the
    // coordinate surfaces, ISO surfaces, extreme points and streamlines.
    // Viewer -1 gives the copy kept at the last open or save.
    QByteArray WriteDisplayState(qint64 viewerId) override;
    // Reads the whole state first: cut or corrupt bytes give false with
    // nothing changed. Objects are matched by position within their kind,
    // made when missing and deleted when surplus.
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override;

    // The operations this class adds.
    // Whether the preferences ask for the selection to be highlighted.
    virtual bool ShowsSelectionHighlight() const;
    // Empties the item list, then deletes the items; no remaining item is
    // asked to drop references.
    virtual void DeleteAllItems();
    // "FreeStreamMach" when strictly between 0 and 100, else 1.0 (assumed).
    virtual double GetFreeStreamMach() const;
    virtual bool IsFreeStreamMachAssumed() const;
    // Sets the input variables of a force distribution (4) or integration
    // (5) filter and a distribution's projection from the angle of attack.
    virtual void SetUpForceDataFilter(IForceDataFilter *filter);
    // The force filters' inputs (SetUpForceDataFilter); a flux filter keeps
    // its own.
    void PrepareDataFilter(IForceDataFilter *filter) override;
    // Loads one grid record with one Q record and the function records;
    // always true. Without append the simulation is made to match them.
    virtual bool LoadData(CDataPack gridRecord, CDataPack qRecord, QList<CDataPack> functionRecords,
                          bool readTransient, bool append);
    // The block of the block number; -1 when none could be made.
    virtual qint64 AddBlock(qint64 blockNumber, const IVector3D &nodeCounts);
    // Loads the files the record names, through the records the installed
    // record source prepares; false without a record source.
    virtual bool ReloadData();

    // Record accessors.
    QString GetDirectory() const;
    QString GetGridFile() const;
    QStringList GetGridFileList() const;
    QVector<qint64> GetGridFileIndexList() const;
    QString GetQFile() const;
    QStringList GetQFileList() const;
    QStringList GetFunctionFileList() const;
    bool IsReadTransient() const;
    QList<QStringList> GetFunctionVariableNames() const;
    void SetGridFileList(const QStringList &files);
    void SetQFileList(const QStringList &files);
    void SetFunctionFileList(const QStringList &files);
    void SetFunctionVariableNames(const QList<QStringList> &names);

    // Reads each boundary file and appends its faces to the blocks of their
    // grid numbers (faces already listed are not added again), then builds
    // the changed blocks' boundary surfaces. Files that fail are skipped.
    // The number of faces added (plot3dsimulationboundary.cpp).
    qint64 ApplyBoundaryFiles(const QStringList &paths);

    // The first block whose "Grid.FileIndex" is the index; -1 when none.
    qint64 FindBlockIdByFileIndex(qint64 fileIndex) const;

    // Set by the import road once it applied a display to the viewers.
    void SetSkipNextDisplayChoice(bool skip) { m_skipNextDisplayChoice = skip; }
    bool GetSkipNextDisplayChoice() const { return m_skipNextDisplayChoice; }
    // The restart path last accepted in the PLOT3D dialog.
    void SetLastFieldViewRestartFile(const QString &path) { m_lastFieldViewRestartFile = path; }
    QString GetLastFieldViewRestartFile() const { return m_lastFieldViewRestartFile; }

    // Display documents and ".disp" display files of one viewer
    // (plot3ddisplayjson.cpp, plot3ddisplayfile.cpp).
    // Applies a display document: blocks by name (the n-th element of a name
    // to the n-th block of that name), then by reference; the other kinds by
    // position, made when missing and deleted when surplus. False when a
    // coordinate surface, streamline or ISO surface could not be had.
    virtual bool ApplyViewportDisplay(const QJsonObject &display, qint64 viewerId, double version);
    // Loads the data files the document names when the simulation has no
    // grids yet, looking beside the display file and in "Directory" for
    // files that moved.
    virtual void ReapplyDataFiles(const QJsonObject &document, const QString &displayFilePath);
    // Grids are registered for at least one block.
    bool HasBlockGrids() const;

protected:
    // The id of the simulation's vertex file variable of the name, made
    // when there is none.
    qint64 FileVariableId(const QString &name) const;

private:
    bool m_skipNextDisplayChoice = false;
    QString m_lastFieldViewRestartFile;

    // Import through the PLOT3D file chooser (plot3dfieldviewimport.cpp).
public:
    // Runs the chooser, then loads the chosen files and applies the chosen
    // FieldView restart and display file, or, with "No Data Read", applies
    // one of them on top of the data loaded. False when cancelled (also
    // without a dialog runner), when "No Data Read" finds no data, when the
    // restart's display file cannot be written on that road, or when no grid
    // file was chosen.
    virtual bool ImportWithDialog();
    // Applies boundary files to the blocks of one grid file: a face of grid
    // number g goes to the listed block whose "Grid.FileIndex" is
    // fileIndexOffset + g - 1. The number of faces added.
    qint64 ApplyBoundaryFiles(const QStringList &paths, const QVector<qint64> &blockIds, qint64 fileIndexOffset);

    // What the PLOT3D module asks of its simulations (plot3dmodulesimulation.cpp).
    // True for a PLOT3D or structured CGNS simulation with a block that lists
    // boundary faces.
    static bool HasBoundarySurfaces(const ISimulation *simulation);
    // Every other block with the item's grid signature whose settings differ
    // takes over the item's settings and rebuilds its selectables.
    void UnifyItemData(qint64 itemId);
};
