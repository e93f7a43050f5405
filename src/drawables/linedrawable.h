#pragma once
// CLineDrawable: one segment between two points (the view's measuring line,
// the sampling lines of data filters), always drawn from vertex buffers.

#include "drawables/drawable.h"
#include "view/rawmodel.h"

#include <QVector>

#include <memory>

class CLineDrawable : public CDrawable
{
public:
    // The segment (0, 0, 0)-(0, 1, 0), values 0.
    CLineDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);
    ~CLineDrawable() override;

    // Uniforms of the program, shared with the curve: selection as the owner
    // says, the own opacity, no colormap, no thresholds, no model transform.
    void ApplyUniforms();

    // Replaces end index (others are ignored) and marks the geometry stale.
    void SetPoint(qint64 index, const DVector3D &point) override;
    const QVector<DVector3D> &GetPoints() const { return m_points; }
    // One per end, sent as "a_isOutline".
    const QVector<float> &GetValues() const { return m_values; }

    // Dirty while the geometry is stale or the model has no vertex array.
    bool IsDirty() const override;
    // Bounds and one pick line through the two ends.
    void Prepare() override;
    // In the wireframe colour, uploading the ends when they changed.
    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    // The first point of the picked primitive; no grid index, name or value.
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;

    // Null until the first draw.
    const CSurfaceRawModel *GetModel() const { return m_model.get(); }

private:
    bool IsModelMissing() const { return !m_model || m_model->NeedsCreate(); }

    QVector<DVector3D> m_points;
    QVector<float> m_values;
    std::unique_ptr<CSurfaceRawModel> m_model;
};
