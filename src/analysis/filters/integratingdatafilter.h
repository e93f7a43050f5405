#pragma once
// CIntegratingDataFilter: what the filters that integrate over surfaces
// share (flux, force integration, force distribution): the plain recount,
// column ids stored as they are, input variables stored by description so
// that they survive a renumbering of the variables, the choice of sample
// times ("BindToCurrentTime" or the step range "TimeIndexMin" to
// "TimeIndexMax"), and the saved tail of variables, range columns and
// evaluated surfaces.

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

protected:
    CIntegratingDataFilter(DataFilterType_e type, qint64 simulationId, qint64 viewerId);

    // "SimulationName" and "EvaluatedItems" (the number of surfaces) under
    // "Sample Source".
    void BuildSampleSourceProperties(int itemCount);
    // Whether the selectable belongs to the filter's simulation and viewer.
    bool IsOfSampleSource(const ISelectable *selectable) const;
    // Asks which surfaces to evaluate: the rows are the selectables of the
    // filter's viewer and simulation that offers accepts, the current ones
    // ticked. False when the user cancels.
    bool AskEvaluatedItems(const QVector<qint64> &currentIds, const std::function<bool(const ISelectable &)> &offers,
                           QVector<qint64> &tickedIds);
    // Whether a change of the viewer's time concerns the filter: its own
    // viewer and simulation while bound to the current time.
    bool FollowsTimeOf(qint64 viewerId, qint64 simulationId) const;
    // Makes the table hold total samples of itemCount surfaces: the flags
    // sized (the selection cleared), every sample kept, the counts shown,
    // then the recount and the announcement of new data.
    void PublishSamples(qint64 total, int itemCount);

    // The time steps of the filter's simulation; 1 when it is not open.
    qint64 TimeStepCountOrOne() const;
    // "BindToCurrentTime" and the step range, hidden for a steady
    // simulation (fewer than two steps); the range shows once the binding
    // is cleared.
    void BuildSampleTimeProperties(qint64 stepCount);
    // The viewer's current time of the simulation while bound to it, else
    // the time of every step from "TimeIndexMin" to "TimeIndexMax".
    QVector<double> ComputeSampleTimes(const ISimulation &simulation) const;
    // The reactions to a changed "Value" of the sample-time properties: the
    // range shows or hides with the binding, and a changed step bound
    // narrows its partner's "Range". True for those three names; the caller
    // evaluates.
    bool ApplySampleTimeChange(const QString &name);

    // Base bytes, the input variables by description, the range columns and
    // the evaluated surfaces as the selectable manager refers to them.
    QByteArray SaveIntegrationTail(const QVector<qint64> &variableIds, const QVector<qint64> &selectableIds) const;
    // Reads what SaveIntegrationTail wrote; the surfaces that still exist in
    // the filter's viewer and simulation, in order. False, with nothing
    // changed, when the bytes are cut off or corrupted or the base refuses.
    bool LoadIntegrationTail(const QByteArray &bytes, double version, QVector<qint64> &variableIds,
                             QVector<qint64> &selectableIds);
};
