#pragma once
// CFluxDataFilter: a scalar and its flux integrated over chosen surfaces of
// one simulation as one viewer shows it, one sample per (time, surface):
// the flux of the scalar through the surface with the velocity (U, V, W),
// the area and the integral of the scalar times the unit normal.
//
// The surfaces integrate themselves; the results are cached per surface
// and time, so changing the surfaces or the time range integrates only what
// is new, and reading values integrates nothing.

#include "analysis/filters/evaluateditems.h"
#include "analysis/filters/integratingdatafilter.h"
#include "core/integrationrecords.h"

class CFluxDataFilter : public CIntegratingDataFilter
{
    Q_OBJECT

public:
    // The filter always registers with the installed registry; the flag
    // asks for it once more (a listed filter is left as it is).
    CFluxDataFilter(qint64 simulationId, qint64 viewerId, bool registerWithManager);
    ~CFluxDataFilter() override;

    // The sheet of the filter; ends with an evaluation.
    void BuildInfoProperties() override;
    QVector<qint64> GetColumnIds() const override;
    // Ids outside the columns: an empty name and the flux icon.
    QString GetColumnName(qint64 column) const override;
    QIcon GetColumnIcon(qint64 column) const override;
    QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override;
    double GetValue(qint64 sample, qint64 column) const override;

    QByteArray Save() const override;
    // Restores the variables, the range columns and the surfaces that still
    // exist, then evaluates. False only when the bytes are cut off or
    // corrupted or the base refuses them.
    bool Load(const QByteArray &bytes, double version) override;
    void OnPropertyButtonClicked(const QString &name) override;
    void OnPropertyParameterChanged(const QString &name, const QString &parameter) override;

    // Evaluated surfaces (selectable ids). The callers evaluate after adding
    // or removing.
    void AddEvaluatedItem(qint64 selectableId);
    void RemoveEvaluatedItem(qint64 selectableId);
    // Nothing when the ids are the listed set; else the survivors keep their
    // places and caches, new ones follow, and the filter evaluates.
    void SetEvaluatedItems(const QVector<qint64> &selectableIds);
    const QVector<qint64> &GetEvaluatedItems() const { return m_items.GetIds(); }
    // Scalar, U, V and W; a shorter list lacks the last ones. A changed list
    // (the same ids in another order included) integrates every surface
    // again.
    void SetFluxVariables(const QVector<qint64> &variableIds) override;
    const QVector<qint64> &GetFluxVariables() const { return m_fluxVariables; }
    const QVector<double> &GetSampleTimes() const { return m_sampleTimes; }

    // Recomputes the table from the properties, integrating only what the
    // caches lack. Nothing when the simulation is not open.
    void Evaluate() override;

private:
    int IndexOfEvaluatedItem(qint64 selectableId) const override { return m_items.IndexOf(selectableId); }
    void RemoveEvaluatedItemAt(int index) override { m_items.Remove(m_items.GetIds().at(index)); }
    void InvalidateEvaluatedItem(int index) override { m_items.Invalidate(index); }
    SScalarIntegral IntegrateItem(ISelectable *selectable, double time) const;
    // The value of sample s (within the table) in a listed column; the
    // simulation is open.
    double SampleValue(const ISimulation &simulation, qint64 sample, qint64 column) const;
    void ShowFluxVariableNames();

    QVector<qint64> m_fluxVariables;
    CEvaluatedItems<SScalarIntegral> m_items;
    QVector<double> m_sampleTimes;
};
