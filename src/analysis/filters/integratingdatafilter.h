#pragma once
// CIntegratingDataFilter: what the filters that integrate over surfaces
// share (flux, force integration, force distribution): the plain recount,
// column ids stored as they are, input variables stored by description so
// that they survive a renumbering of the variables, and the saved tail of
// variables, range columns and evaluated surfaces. The choice of sample
// times is the base's.

#include "analysis/filters/datafilter.h"

#include <functional>

class ISelectable;
class ISimulation;

class CIntegratingDataFilter : public CDataFilter
{
    Q_OBJECT

public:
    // The plain filtering step over the table the latest evaluation left.
    void RecountSamples(qint64 limit, bool notify) override;
    // The column ids are fixed numbers: one qint64, and back (-1 for bytes
    // that are cut off).
    QByteArray EncodeColumnId(qint64 column) const override;
    qint64 DecodeColumnId(const QByteArray &encoded) const override;
    // The id and the variable's description; back to the id of the variable
    // with that description now (-1 when none; a negative id as it was).
    virtual QByteArray EncodeVariableId(qint64 variableId) const;
    virtual qint64 DecodeVariableId(const QByteArray &encoded) const;

    // Recomputes the table, integrating only what the caches lack.
    virtual void Evaluate() = 0;

public slots:
    // The upkeep of the evaluated surfaces every integrating filter shares:
    // a deleted one leaves the list, an updated one is integrated again, and
    // a filter bound to the viewer's time follows it.
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotSelectableUpdated(ISelectable *selectable);
    void SlotSimulationTimeChanged(qlonglong viewerId, qlonglong simulationId);

protected:
    CIntegratingDataFilter(DataFilterType_e type, qint64 simulationId, qint64 viewerId);

    // "SimulationName" and "EvaluatedItems" (the number of surfaces) under
    // "Sample Source".
    void BuildSampleSourceProperties(int itemCount);
    // Whether the selectable belongs to the filter's simulation and viewer.
    bool IsOfSampleSource(const ISelectable *selectable) const;
    // The concrete filter's evaluated surfaces, seen without their record
    // type: the index of an id (-1 when not listed), and removing or
    // invalidating the cache at an index.
    virtual int IndexOfEvaluatedItem(qint64 selectableId) const = 0;
    virtual void RemoveEvaluatedItemAt(int index) = 0;
    virtual void InvalidateEvaluatedItem(int index) = 0;
    // Asks which surfaces to evaluate: the rows are the selectables of the
    // filter's viewer and simulation that offers accepts, the current ones
    // ticked. False when the user cancels.
    bool AskEvaluatedItems(const QVector<qint64> &currentIds, const std::function<bool(const ISelectable &)> &offers,
                           QVector<qint64> &tickedIds);
    // Makes the table hold total samples of itemCount surfaces: the flags
    // sized (the selection cleared), every sample kept, the counts shown,
    // then the recount and the announcement of new data.
    void PublishSamples(qint64 total, int itemCount);

    // Base bytes, the input variables by description, the range columns and
    // the evaluated surfaces as the selectable manager refers to them.
    QByteArray SaveIntegrationTail(const QVector<qint64> &variableIds, const QVector<qint64> &selectableIds) const;
    // Reads what SaveIntegrationTail wrote; the surfaces that still exist in
    // the filter's viewer and simulation, in order. False, with nothing
    // changed, when the bytes are cut off or corrupted or the base refuses.
    bool LoadIntegrationTail(const QByteArray &bytes, double version, QVector<qint64> &variableIds,
                             QVector<qint64> &selectableIds);
};
