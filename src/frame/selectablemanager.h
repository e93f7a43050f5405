#pragma once
// The process-wide registry of selectables, indexed by viewer and by
// (viewer, simulation): lookups by id and type mask, selection in bulk,
// deletion, persistent reference lists, and the hub of selectable signals.
// It owns no selectable.

#include "core/geometry.h"
#include "core/selectableinterface.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVector>

using SelectableList = QList<ISelectable *>;

Q_DECLARE_METATYPE(ISelectable *)

class CSelectableManager : public QObject
{
    Q_OBJECT

public:
    static CSelectableManager *Instance();

    CSelectableManager(const CSelectableManager &) = delete;
    CSelectableManager &operator=(const CSelectableManager &) = delete;

    // Registration.
    void AddSelectable(ISelectable *s);
    // destroy false: the selectable's own destructor is running.
    void DeleteSelectable(ISelectable *s, bool destroy);
    bool ContainsSelectable(ISelectable *s) const;
    // Files a registered selectable again under its current item id.
    void ItemIdChanged(ISelectable *s);
    void SetPickedSelectable(ISelectable *s) { m_picked = s; }
    ISelectable *GetPickedSelectable() const { return m_picked; }

    // Lookups; the references are to the registry's own lists.
    const SelectableList &GetSelectablesOfViewer(qint64 viewerId) const;
    const SelectableList &GetSelectableList(qint64 viewerId, qint64 simulationId) const;
    // Viewer -1: every viewer; simulation -1: every simulation of the viewer.
    ISelectable *GetSelectable(qint64 viewerId, qint64 simulationId, qint64 selectableId) const;
    SelectableList GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask, bool maskResolved) const;
    SelectableList GetSelectablesOfSubItem(qint64 viewerId, qint64 simulationId, qint64 itemId, qint64 mask) const;
    SelectableList GetSelectablesOfDataFilter(qint64 viewerId, qint64 simulationId, qint64 dataFilterId) const;
    SelectableList GetSelectedSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const;
    SelectableList CollectSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const;
    static SelectableList FilterByMask(const SelectableList &list, qint64 mask);
    // -2 becomes the default mask of the simulation's module (-1 without one).
    static qint64 ResolveMask(qint64 simulationId, qint64 mask);
    static QVector<qint64> GetSelectableIds(const SelectableList &list);
    static QVector<qint64> GetDistinctMasks(const SelectableList &list);
    // A mask of at least 1 with no bit outside filter.
    static bool PassesMask(qint64 selectableMask, qint64 filter);

    // Aggregates.
    DVector3D GetBoundingBoxMin(const QVector<qint64> &selectableIds) const;
    DVector3D GetBoundingBoxMax(const QVector<qint64> &selectableIds) const;
    static QPair<double, double> GetValueRange(const SelectableList &list, bool flag);
    static QVector<qint64> GetVariableIds(const SelectableList &list);
    // The smallest minimum and largest maximum of the full value ranges of
    // the variables the selectables show, for the viewer and simulation;
    // minimum above maximum when none is known.
    static QPair<double, double> GetVariableRange(qint64 viewerId, qint64 simulationId, const SelectableList &list);

    // Selection; each change redraws the viewer and updates the item panel.
    void SetSelected(qint64 viewerId, qint64 simulationId, const SelectableList &selected);
    void Select(qint64 viewerId, qint64 simulationId, ISelectable *s);
    void SetSelection(qint64 viewerId, qint64 simulationId, const QVector<qint64> &itemIds);
    void ClearSelection(qint64 viewerId, qint64 simulationId);
    void SelectAll(qint64 viewerId, qint64 simulationId);
    void InvertSelection(qint64 viewerId, qint64 simulationId);
    void UpdateSelectable(ISelectable *s);
    void UpdateSelectableStyle(ISelectable *s);

    // Persistent references that survive closing and reopening a simulation.
    QByteArray WriteSelectableList(const QVector<qint64> &selectableIds) const;
    QVector<qint64> ReadSelectableList(const QByteArray &bytes, qint64 viewerId, qint64 simulationId) const;

signals:
    void SignalSelectableCreated(ISelectable *s);
    void SignalSelectableMaskChanged(ISelectable *s);
    void SignalSelectableDeleted(ISelectable *s);
    void SignalSelectableDoubleClicked(ISelectable *s);
    void SignalSelectableDoubleClicked(const QList<ISelectable *> &list);
    void SignalUpdateSelectable(ISelectable *s);
    void SignalSelectableDisplayOnNodes(ISelectable *s);
    void SignalSelectionChanged(qlonglong viewerId, qlonglong simulationId);

private:
    CSelectableManager();
    ~CSelectableManager() override = default;

    // How a selectable is filed: its place in the order of registration and
    // the simulation and item it was filed under.
    struct SFiled
    {
        quint64 rank = 0;
        qint64 selectableId = -1;
        qint64 simulationId = -1;
        qint64 itemId = -1;
    };

    // Every list is in the order of registration; the hashes spare a walk
    // over thousands of selectables for each lookup.
    struct SViewerEntry
    {
        qint64 viewerId = -1;
        SelectableList selectables;
        QHash<ISelectable *, SFiled> filed;
        QHash<qint64, SelectableList> byId;
        QHash<qint64, SelectableList> byItem; // every simulation's
        QVector<qint64> simulationIds;
        QVector<SelectableList> pairs; // parallel to simulationIds
    };

    int IndexOfViewer(qint64 viewerId) const;
    static void InsertByRank(SelectableList &list, ISelectable *s, const SViewerEntry &viewer);
    static bool RemoveByRank(SelectableList &list, ISelectable *s, const SViewerEntry &viewer);
    static void RemoveFromKey(QHash<qint64, SelectableList> &lists, qint64 key, ISelectable *s);
    void RefreshSelection(qint64 viewerId, qint64 simulationId);
    // Draws the viewer again once the selectables deleted until then are
    // gone: one redraw per viewer for a batch, not a connection and a
    // redraw per selectable.
    void UpdateViewerOnceGone(qint64 viewerId, QObject *deleted);
    void GoneMarkerReached();
    void UpdateViewersOfDeleted();

    ISelectable *m_picked = nullptr;
    quint64 m_nextRank = 0;
    const SelectableList m_empty;
    QVector<SViewerEntry> m_viewers;
    // Deferred deletions run in the order they were asked for: the marker,
    // deleted after the first selectable of a batch, is reached before the
    // ones deleted after it, of which the last is awaited.
    QVector<qint64> m_viewersToUpdate;
    QObject *m_goneMarker = nullptr;
    QPointer<QObject> m_lastDeleted;
};
