#pragma once
// CForceIntegrationDataFilter: pressure and wall-shear forces and their
// moments about a pivot point, integrated over chosen surfaces of one
// simulation as one viewer shows it, one sample per (time, surface). The
// columns project the forces on the drag, side and lift directions (the
// moments on the same directions as roll, pitch and yaw) and divide them by
// dynamic pressure times reference area after taking off a static pressure.
//
// The surfaces integrate themselves into force records, cached per surface
// and time; the reference values are applied when a value is read, so
// editing them integrates nothing.

#include "analysis/filters/evaluateditems.h"
#include "analysis/filters/integratingdatafilter.h"
#include "core/integrationrecords.h"

class CForceIntegrationDataFilter : public CIntegratingDataFilter
{
    Q_OBJECT

public:
    // The filter always registers with the installed registry; the flag
    // asks for it once more (a listed filter is left as it is).
    CForceIntegrationDataFilter(qint64 simulationId, qint64 viewerId, bool registerWithManager);
    ~CForceIntegrationDataFilter() override;

    // The sheet of the filter; ends with an evaluation.
    void BuildInfoProperties() override;
    QVector<qint64> GetColumnIds() const override;
    // Names of ids outside the columns: empty.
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
    // Pressure, U, V, W, temperature and factor; a shorter list lacks the
    // last ones. A changed list integrates every surface again.
    void SetInputVariables(const QVector<qint64> &variableIds) override;
    const QVector<qint64> &GetInputVariables() const { return m_inputVariables; }
    // "ProjectDirection<j>" normalised (a zero vector stays zero); the axis
    // j when the property is empty.
    DVector3D GetProjectDirection(qint64 j) const;
    const QVector<double> &GetSampleTimes() const { return m_sampleTimes; }

    // Recomputes the table from the properties, integrating only what the
    // caches lack. Nothing when the simulation is not open.
    void Evaluate() override;

private:
    int IndexOfEvaluatedItem(qint64 selectableId) const override { return m_items.IndexOf(selectableId); }
    void RemoveEvaluatedItemAt(int index) override { m_items.Remove(m_items.GetIds().at(index)); }
    void InvalidateEvaluatedItem(int index) override { m_items.Invalidate(index); }
    // The static pressure and the divisor read once per value request.
    struct SReference
    {
        double staticPressure = 0.0;
        double divisor = 1.0;
    };
    SReference ReadReference() const;
    SForceRecord IntegrateItem(ISelectable *selectable, const DVector3D &pivot, double time) const;
    // The value of a sample in a listed column; direction: the projection
    // of a force or moment column.
    double SampleValue(qint64 sample, qint64 column, const SReference &reference, const DVector3D &direction) const;
    void ShowInputVariableNames();

    QVector<qint64> m_inputVariables;
    CEvaluatedItems<SForceRecord> m_items;
    // The user has been told that a plane cut lacks a pressure variable.
    bool m_cutsWithoutPressureShown = false;
    QVector<double> m_sampleTimes;
};
