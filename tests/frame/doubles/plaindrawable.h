#pragma once
// A drawable double that keeps what it is told: its keys and variables, its
// visibility, display type, colour, opacity, program and box, its selected
// and highlighted flags, and counts how often it is marked out of date. It
// has no selectables, draws nothing and is never dirty.

#include "frame/drawable.h"

#include <algorithm>

class CPlainDrawable : public IDrawable
{
public:
    CPlainDrawable(qint64 id, qint64 viewerId, qint64 simulationId, qint64 scalarId = -1, qint64 vectorId = -1,
                   qint64 thresholdId = -1)
        : m_id(id), m_viewerId(viewerId), m_simulationId(simulationId), m_scalarId(scalarId), m_vectorId(vectorId),
          m_thresholdId(thresholdId)
    {
    }

    qint64 GetId() const override { return m_id; }
    qint64 GetViewerId() const override { return m_viewerId; }
    void SetViewerId(qint64 viewerId) override { m_viewerId = viewerId; }
    qint64 GetSimulationId() const override { return m_simulationId; }
    void SetSelectable(ISelectable *owner) override { m_owner = owner; }
    ISelectable *GetSelectable() const override { return m_owner; }
    QList<ISelectable *> GetSelectables(qint64, bool) const override { return QList<ISelectable *>(); }

    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void ApplyDisplayType(int type) override { m_displayType = type; }
    int GetDisplayType() const override { return m_displayType; }
    bool IsShowHoles() const override { return true; }
    void SetWireframeColor(const QColor &color) override { m_color = color; }
    QColor GetWireframeColor() const override { return m_color; }
    void SetLineThickness(double thickness) override { m_lineThickness = thickness; }
    double GetLineThickness() const override { return m_lineThickness; }
    double GetAlphaValue() const override { return m_alpha; }
    CAnnotationColormap *GetAnnotation() override { return nullptr; }

    void Draw(bool) override {}
    int GetShaderProgramId() const override { return m_programId; }
    // The box mapped corner by corner.
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override
    {
        if (m_boundsMin.x > m_boundsMax.x)
            return;
        for (int corner = 0; corner < 8; ++corner) {
            const QVector3D p = view.map(QVector3D(float((corner & 1) ? m_boundsMax.x : m_boundsMin.x),
                                                   float((corner & 2) ? m_boundsMax.y : m_boundsMin.y),
                                                   float((corner & 4) ? m_boundsMax.z : m_boundsMin.z)));
            min = DVector3D(std::min(min.x, double(p.x())), std::min(min.y, double(p.y())),
                            std::min(min.z, double(p.z())));
            max = DVector3D(std::max(max.x, double(p.x())), std::max(max.y, double(p.y())),
                            std::max(max.z, double(p.z())));
        }
    }
    DVector3D GetBoundsMin() const override { return m_boundsMin; }
    DVector3D GetBoundsMax() const override { return m_boundsMax; }
    bool IsSelected(bool) const override { return m_selected; }
    bool IsHighlighted(bool) const override { return m_highlighted; }

    SGLPickNode *GetPickTree() override { return nullptr; }
    void GetLegendText(const CGLItem *, DVector3D &, IVector3D &, QString &, double &, QString &) override {}

    qint64 GetScalarVariable() const override { return m_scalarId; }
    void SetScalarVariable(qint64 variableId) override { m_scalarId = variableId; }
    qint64 GetVectorVariable() const override { return m_vectorId; }
    void SetVectorVariable(qint64 variableId) override { m_vectorId = variableId; }
    qint64 GetThresholdVariable() const override { return m_thresholdId; }
    void SetThresholdVariable(qint64 variableId) override { m_thresholdId = variableId; }
    void InvalidateGeometry() override { ++m_invalidations; }
    void InvalidateAll() override { ++m_invalidations; }

    void SetBounds(const DVector3D &min, const DVector3D &max)
    {
        m_boundsMin = min;
        m_boundsMax = max;
    }

    int m_invalidations = 0;
    bool m_visible = true;
    int m_displayType = 2;
    QColor m_color = Qt::green;
    double m_lineThickness = 2.0;
    double m_alpha = 1.0;
    int m_programId = 2;
    bool m_selected = false;
    bool m_highlighted = false;

private:
    qint64 m_id;
    qint64 m_viewerId;
    qint64 m_simulationId;
    qint64 m_scalarId;
    qint64 m_vectorId;
    qint64 m_thresholdId;
    ISelectable *m_owner = nullptr;
    // Empty until set.
    DVector3D m_boundsMin{1.0, 1.0, 1.0};
    DVector3D m_boundsMax{-1.0, -1.0, -1.0};
};
