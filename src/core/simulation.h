#pragma once
// The simulation document every module's simulation derives from: its record,
// its items in ascending id, edits across many items at once, the selectables
// of its items in a viewer, the table of solution times and its run state.

#include "core/datapack.h"
#include "core/geometry.h"
#include "core/simulationservices.h"
#include "core/transform.h"
#include "core/undostack.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QVector>

class CAnnotationColormap;
class CItem;
class IForceDataFilter;
class ISelectable;
class ISolverProcess;

class ISimulation : public CDataPack
{
public:
    explicit ISimulation(qint64 moduleId);
    // Module simulations delete their items in their own destructors; what
    // is left in the list then is deleted here.
    ~ISimulation() override;

    ISimulation(const ISimulation &) = delete;
    ISimulation &operator=(const ISimulation &) = delete;

    // Stamps every item with the id as well.
    virtual void SetSimulationId(qint64 id);
    virtual qint64 GetSimulationId() const { return m_simulationId; }
    virtual void SetAuxiliaryId(qint64 id) { m_auxiliaryId = id; }
    virtual qint64 GetAuxiliaryId() const { return m_auxiliaryId; }
    virtual void SetModuleId(qint64 id) { m_moduleId = id; }
    virtual qint64 GetModuleId() const { return m_moduleId; }
    // Tells the simulation manager when the name changes.
    virtual void SetName(const QString &name);
    virtual QString GetName() const;
    virtual void SetToolTip(const QString &toolTip);
    virtual QString GetToolTip() const;
    virtual void SetFilePath(const QString &path) { m_filePath = path; }
    virtual QString GetFilePath() const { return m_filePath; }
    virtual void SetSavedBytes(const QByteArray &bytes) { m_savedBytes = bytes; }
    virtual QByteArray GetSavedBytes() const { return m_savedBytes; }
    virtual void SetSavedDisplayBytes(const QByteArray &bytes) { m_savedDisplayBytes = bytes; }
    virtual QByteArray GetSavedDisplayBytes() const { return m_savedDisplayBytes; }
    virtual void SetDisplayFilePath(const QString &path) { m_displayFilePath = path; }
    virtual QString GetDisplayFilePath() const { return m_displayFilePath; }
    virtual void SetViewStateBytes(const QByteArray &bytes) { m_viewStateBytes = bytes; }
    virtual QByteArray GetViewStateBytes() const { return m_viewStateBytes; }
    virtual QIcon GetIcon() const;
    virtual qint64 GetTotalPointCount() const;
    virtual qint64 GetTotalCellCount() const;
    virtual QByteArray WriteDataReference() const;
    virtual bool MatchesDataReference(const QByteArray &bytes) const;
    virtual void SetAuxiliaryFlag(bool flag) { m_auxiliaryFlag = flag; }
    virtual bool GetAuxiliaryFlag() const { return m_auxiliaryFlag; }
    virtual void SetOSGroup(const QString &group) { m_osGroup = group; }
    virtual QString GetOSGroup() const { return m_osGroup; }
    virtual QByteArray WriteDisplayState(qint64 viewerId) = 0;
    virtual bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) = 0;
    // How every item of the simulation is shown in the viewer, as a display file's "viewportDisp".
    virtual QJsonObject BuildDisplayJson(qint64 viewerId) = 0;
    // The display-file format version the kind writes.
    virtual double GetDisplayFileVersion() const { return 1.0; }
    virtual double GetModuleScale() const = 0;
    // Display files of one viewer: each answers whether it wrote, chose or
    // applied one.
    virtual bool WriteDisplayFile(qint64 viewerId) = 0;
    virtual bool ChooseDisplayFile(qint64 viewerId) = 0;
    virtual bool LoadDisplayFile(const QString &path, qint64 viewerId) = 0;
    // True when the kind answers the item panel's display-file button itself.
    virtual bool HandleDisplayFilesRequest(qint64 viewerId)
    {
        Q_UNUSED(viewerId)
        return false;
    }
    virtual bool LoadModuleData();
    // Redraws every viewer showing the simulation.
    virtual void RefreshItems();
    virtual bool GetDrawableOptionA() const;
    virtual bool GetDrawableOptionB() const;
    // The question to ask before the simulation closes; empty: none.
    virtual QString ConfirmClose() const;
    virtual void UpdateModuleSelectables();

    // One above every id the simulation holds or took away: deleted items
    // (kept in its record once the newest goes) and those an Undo or Redo
    // took out (kept for the session, so that a Redo finds its ids free).
    // 1 for the first item.
    virtual qint64 GetNextItemId() const;
    virtual void SetItemIdOffset(qint64 offset) { m_itemIdOffset = offset; }
    virtual qint64 GetItemIdOffset() const { return m_itemIdOffset; }
    virtual void SetMergeLoad(bool merge) { m_mergeLoad = merge; }
    virtual bool IsMergeLoad() const { return m_mergeLoad; }
    virtual int GetItemCount() const { return m_items.size(); }
    // Index of the item with the id and secondary key (-1 = any key), -1 when
    // there is none.
    virtual int IndexOfItem(qint64 itemId, qint64 secondaryKey) const;
    virtual CItem *GetItem(qint64 itemId, qint64 secondaryKey) const;
    // kind -1 = every item.
    virtual QList<CItem *> GetItemsOfKind(qint64 kind) const;
    virtual QVector<qint64> GetItemIdsOfKind(qint64 kind) const;
    // The items of the kind whose match key equals key byte for byte; an
    // empty key matches nothing.
    virtual QList<CItem *> FindItemsByKey(qint64 kind, const QByteArray &key) const;
    // (item id, secondary key) cut to 32 bits.
    virtual QList<QPoint> GetItemKeysOfKind(qint64 kind) const;
    // Kind -1 empties the simulation for a rebuild: numbering starts again,
    // so that the rebuilt items take back the ids of those they stand for.
    virtual void RemoveItemsOfKind(qint64 kind);
    virtual void RemoveItem(qint64 itemId, qint64 secondaryKey);
    // The first item that the reference names, allowing for the item id
    // offset; -1 when none.
    virtual qint64 FindItemByReference(const QByteArray &bytes) const;
    // The module's item factory: -1 for an unknown kind or sub-kind; otherwise
    // the new item, given the id (-1 = next), key and simulation id, is put at
    // listIndex (-1 = end) and its selectables made when asked.
    virtual qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                              qint64 secondaryKey) = 0;
    // A copy of the item and, recursively, its children; the new id or -1.
    virtual qint64 DuplicateItem(qint64 itemId, bool keepParent);

    virtual void SetItemsNamePart(const QVector<qint64> &itemIds, qint64 index, const QString &text);
    virtual void SetItemsBool(const QVector<qint64> &itemIds, const QString &key, bool value, bool defaultValue);
    virtual void SetItemsInt64(const QVector<qint64> &itemIds, const QString &key, qint64 value,
                               qint64 defaultValue);
    virtual void SetItemsDouble(const QVector<qint64> &itemIds, const QString &key, double value,
                                double defaultValue);
    virtual void SetItemsString(const QVector<qint64> &itemIds, const QString &key, const QString &value,
                                const QString &defaultValue);
    // The common value of the items, or "-Multiple-" / the given value when
    // they differ.
    virtual QString GetItemsText(const QVector<qint64> &itemIds, qint64 index) const;
    virtual QString GetItemsString(const QVector<qint64> &itemIds, const QString &key, const QString &defaultValue,
                                   const QString &multipleValue) const;
    virtual qint64 GetItemsInt64(const QVector<qint64> &itemIds, const QString &key, qint64 defaultValue,
                                 qint64 multipleValue) const;
    virtual double GetItemsDouble(const QVector<qint64> &itemIds, const QString &key, double defaultValue,
                                  double multipleValue) const;
    // A Qt::CheckState: 1 when the items differ.
    virtual int GetItemsCheckState(const QVector<qint64> &itemIds, const QString &key, bool defaultValue) const;
    virtual DVector3D GetItemsDVector3D(const QVector<qint64> &itemIds, const QString &key,
                                        const DVector3D &defaultValue, const DVector3D &multipleValue) const;

    // viewerId -1: every viewer showing the simulation. With a source viewer
    // the selectables there are cloned; otherwise every item makes its own.
    virtual void BuildSelectables(qint64 viewerId, qint64 sourceViewerId);
    virtual void SelectAdjacent(qint64 viewerId) = 0;
    virtual void ActivateSelection(qint64 viewerId) = 0;
    virtual void DeleteSelection(qint64 viewerId) = 0;
    virtual void DuplicateSelection(qint64 viewerId) = 0;
    // Passes transform to the distinct items behind the selectables that
    // have no ancestor among them (each hands it on to its children);
    // compose puts it after each item's own placement instead of in its
    // place. Then redraws the simulation's viewers.
    virtual void TransformSelection(const QList<ISelectable *> &selectables, const STransform &transform,
                                    bool compose);
    virtual bool CanActivateSelection(qint64 viewerId) = 0;
    virtual bool CanDeleteSelection(qint64 viewerId) = 0;
    virtual bool CanDuplicateSelection(qint64 viewerId) = 0;
    virtual bool CanTransformSelection(qint64 viewerId) = 0;
    virtual QVector<qint64> GetModuleSelectableIds(qint64 viewerId) const;
    // Whether the simulation's drawables show their selection and their
    // hover highlight in its views (the views draw selection on top and
    // thicker only then); the base always does.
    virtual bool IsSelectionShown() const { return true; }
    virtual bool IsHighlightShown() const { return true; }

    virtual qint64 GetTimeStepCount() const { return m_times.size(); }
    virtual void InsertTimeStep(double time, qint64 code, qint64 low, qint64 high);
    // A time of -1.0 is ignored; an existing time takes the new code.
    virtual void AddTimeStep(double time, qint64 code);
    // Steps count from 1 and may be fractional; -1.0 without times.
    virtual double GetTimeAtStep(double step) const;
    virtual double GetTimeCodeAtStep(double step) const;
    virtual double GetTimeCodeAtTime(double time) const;
    // Inverse of GetTimeAtStep: -1.0 without times, 1.0 for -1.0 and for
    // times up to the first, the last step for times beyond the last.
    virtual double GetStepAtTime(double time) const;
    virtual double GetTimeAtTimeCode(double code) const;
    virtual double GetStepAtTimeCode(double code) const;
    virtual double GetSolutionTime(double code) const;
    virtual bool GetModuleFlag() const;
    // Whether a result series is loaded; kinds without results answer false.
    virtual bool HasLoadedResults() const { return false; }
    // Whether results have been analysed for this simulation, so that a time
    // change can recompute what depends on them; false here.
    virtual bool HasAnalyzedResults() const { return false; }
    virtual QPair<double, double> GetTimeRange() const;
    // A new extreme point of the simulation in the viewer, made the selection
    // with select; its selectable id. Kinds without extreme points make none: -1.
    virtual qint64 CreateExtremePoints(qint64 viewerId, bool select);
    virtual void FillForceReferenceValues(CDataPack *target);
    // A new flux or force data filter of this simulation: a kind presets
    // its input variables and reference values. Nothing here.
    virtual void PrepareDataFilter(IForceDataFilter *filter);
    // The selectables a new plane intersection cuts when it is given none.
    // None here.
    virtual QVector<qint64> GetDefaultIntersectedItems(qint64 viewerId) const;
    virtual bool HasGradientVariables() const;
    virtual double GetGamma() const;
    virtual double GetGasConstant() const;
    virtual bool IsGasPropertySeeded() const;
    virtual double GetFreeStreamPressure() const;
    virtual double GetFreeStreamDensity() const;
    virtual double GetFreeStreamVelocity() const;
    virtual bool IsFreeStreamSeeded() const;

    // Derived flow variables (simulationderivedvariables.cpp), built by the
    // installed builder; nothing without one. Calling again refreshes the
    // formulas in place and creates no duplicates.
    // From the conservative variables prefix + "R", "RU", "RV", "RW", "RE".
    virtual void CreateConservativeDerivedVariables(const QString &prefix);
    // From the primitive variables of the source "meanflow".
    virtual void CreatePrimitiveDerivedVariables();
    // "gamma" and "Rgas"; "Pinf", "Rhoinf" and "Vinf": constants made when
    // absent, so that a value the user edited survives.
    void SeedGasConstants();
    void SeedFreeStreamConstants();
    static void AddConstantVariable(qint64 simulationId, const QString &name, double value,
                                    const QString &description);
    // The six vortex variables over the velocity ids (-1 for an absent
    // component), at the vertices of a simulation with gradient variables.
    void AddVortexVariables(const QString &prefix, int location, const IVector3D &velocityIds);
    void AddGradientScalarVariable(const QString &prefix, const QString &baseName, int kind, int location,
                                   const IVector3D &velocityIds);
    // Wireframe for items marked "Is2D", shaded otherwise.
    virtual void SetDefaultDisplayType(ISelectable *selectable);
    virtual bool IsRunning() const;
    virtual ISolverProcess *GetProcess() const;
    // Kills a running process; always true.
    virtual bool KillRun();
    // "Run.WorkingDirectory" when it exists, empty when it is set but
    // missing; without one, the simulation file's directory when that
    // exists, else empty.
    virtual QString GetWorkingDirectory() const;

    // Persistence and the edit history (simulationpersistence.cpp).
    // The record, then per item its id, key, kind, sub-kind and bytes.
    QByteArray Save() const override;
    // Loads into the present items: matching ones in place, missing ones
    // through the factory, the rest removed. False, with nothing changed, for
    // bytes that do not hold a whole simulation block or record, hold an id
    // out of range, or hold an item that refuses its bytes.
    bool Load(const QByteArray &bytes, double version) override;
    virtual bool IsDataInSnapshot() const { return true; }
    // The simulation and the display state of every viewer showing it.
    virtual QByteArray CreateSnapshot();
    virtual bool RestoreSnapshot(const QByteArray &snapshot);
    // What a snapshot does for the viewers: each of viewers still showing
    // the simulation gets its state back where it differs; false when one
    // refuses it.
    bool RestoreDisplayStates(const QVector<qint64> &viewers, const QVector<QByteArray> &states);
    virtual bool IsCurrentState(const QByteArray &snapshot);
    // Every edit made from the user interface sits inside one balanced pair;
    // pairs nest and only the outermost records.
    void BeginChange();
    void EndChange(bool discard);
    void Undo();
    void Redo();
    qint64 GetChangeDepth() const { return m_history.GetChangeDepth(); }
    int GetUndoCount() const { return m_history.GetUndoStack().size(); }
    int GetRedoCount() const { return m_history.GetRedoStack().size(); }

    // The scalar variable last applied in each viewer; -1 when none was.
    void SetViewerScalarVariable(qint64 viewerId, qint64 variableId) { m_viewerScalars.insert(viewerId, variableId); }
    qint64 GetViewerScalarVariable(qint64 viewerId) const { return m_viewerScalars.value(viewerId, -1); }

    // Services shared by the modules and the views (simulationservices.cpp).
    CAnnotationColormap *GetColormapAnnotation(qint64 viewerId, bool create);
    // Empty when no server runs processes or a server's name is refused.
    QByteArray WriteMachineFile() const;
    qint64 GetFirstRemoteServerId() const;
    qint64 GetRemoteProcessCount() const;
    // Inside the run directory (or the simulation file) only; false with the
    // reason logged when it fails.
    bool SetGroupOwnership(const QString &path, const QString &group) const;

    // Link groups: items of one kind with equal shape signatures
    // (linkeditems.cpp). Ids naming no item are skipped.
    virtual QList<CItem *> FindItemsWithSameGrid(qint64 itemId);
    virtual QList<CItem *> FindItemsWithGridSignature(qint64 kind, const QByteArray &signature);
    virtual QList<CItem *> FindItemsWithSameShape(qint64 itemId, bool linkedOnly);
    virtual QList<CItem *> FindItemsWithShapeSignature(qint64 kind, const QByteArray &signature, bool linkedOnly);
    // Linking items whose data differ asks how to unify them; false when
    // the user cancels.
    virtual bool LinkItems(const QVector<qint64> &itemIds, bool link);
    virtual bool LinkedDataAgree(const QVector<qint64> &itemIds);
    virtual void CheckAllLinkedGroups();
    virtual void VerifyLinkedItems(const QVector<qint64> &itemIds);
    virtual void UnifyLinkedItems(const QVector<qint64> &itemIds, bool itemsToGroup);
    virtual void PropagateLinkedData(qint64 itemId);

    // Item ids of this simulation's selectables in the viewer, in order,
    // repeats kept, missing ones skipped.
    QVector<qint64> GetItemIdsOfSelectables(const QVector<qint64> &selectableIds, qint64 viewerId) const;
    // Ids of the items' main selectables in the viewer.
    QVector<qint64> GetSelectableIds(const QVector<qint64> &itemIds, qint64 viewerId) const;
    QVector<qint64> GetTopItemIdsOfSelectables(const QList<ISelectable *> &selectables) const;
    // The ids, in the given order, that name an item, are not repeats and
    // have no ancestor among the given ids.
    QVector<qint64> RemoveDescendantItemIds(const QVector<qint64> &itemIds) const;

protected:
    // The close question of a simulation whose bytes (Save) differ from
    // those of its last open or save, length included, or whose run goes
    // on; empty when neither.
    QString UnsavedOrRunningQuestion() const;
    // The factory's insertion point: keeps the list in ascending id, so an
    // index that would break the order is replaced by the sorted position.
    // Returns the index used.
    int InsertItem(CItem *item, int listIndex);
    // Takes the item out of the list without deleting it.
    CItem *TakeItemAt(int index);
    // Deletes every item (module destructors call it first); numbering
    // starts again, as after RemoveItemsOfKind(-1).
    void DeleteAllItems();
    // Empties the time-step table, times and codes.
    void ClearTimeSteps()
    {
        m_times.clear();
        m_timeCodes.clear();
    }

private:
    // What a load puts back when an item refuses its bytes.
    struct SLoadRollback
    {
        QList<CItem *> items;
        // Items of the list loaded in place, with their bytes before.
        QHash<CItem *, QByteArray> itemBytes;
        // Items replaced by one of another kind, out of the list.
        QList<CItem *> takenOut;
        bool hasRecord = false;
        QByteArray record;
    };
    void RestoreAfterFailedLoad(const SLoadRollback &rollback);
    // A step over the given values (times or codes).
    static double StepOf(const QVector<double> &values, double value);
    bool HasAncestorIn(const CItem *item, const QVector<qint64> &ids) const;
    // The record's key of the largest id removed, once that is above every
    // id left.
    static QString LastItemIdKey() { return QStringLiteral("LastItemId"); }
    // Keeps a removed id from being given again.
    void KeepRemovedItemId(qint64 itemId);
    void RestartItemIds();

    bool m_auxiliaryFlag = false;
    QString m_osGroup;
    qint64 m_simulationId = -1;
    qint64 m_auxiliaryId = -1;
    qint64 m_moduleId = -1;
    qint64 m_itemIdOffset = 0;
    // The largest id removed in this session, 0 when none.
    qint64 m_largestRemovedId = 0;
    bool m_mergeLoad = false;
    QList<CItem *> m_items;
    QString m_filePath;
    QByteArray m_savedBytes;
    QByteArray m_savedDisplayBytes;
    QString m_displayFilePath;
    QByteArray m_viewStateBytes;
    QVector<double> m_times;
    QVector<qint64> m_timeCodes;
    CUndoHistory m_history;
    CColormapAnnotations m_colormapAnnotations;
    QHash<qint64, qint64> m_viewerScalars;
};
