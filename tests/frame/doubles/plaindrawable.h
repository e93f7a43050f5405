/*
 * Gives tests a drawable whose answers are plain stored values or constants. Keys and variables
 * enter through the constructor and change through setters, while the look, the flags and the
 * invalidation counter are public fields. The setters are independent of each other: none of them
 * triggers an invalidation or alters a second setting. The one real computation is the projected
 * box, which has an effect only after SetBounds has replaced the initial empty box.
 */
#pragma once
// A drawable double that keeps what it is told: its keys and variables, its
// visibility, display type, colour, opacity, program and box, its selected
// and highlighted flags, and counts how often it is marked out of date. It
// has no selectables, draws nothing and is never dirty; the display settings
// it does not keep read back as a new drawable's.

#include "core/annotation.h"
#include "frame/drawable.h"

#include <algorithm>
#include <cfloat>

// The shader program, the selected flag and the highlighted flag have no setter in this class, so
// a test writes m_programId, m_selected and m_highlighted directly.
class CPlainDrawable : public IDrawable
{
public:
    // The three variable ids default to -1, the same value GetColoringVariable gives for no
    // variable.
    CPlainDrawable(qint64 id, qint64 viewerId, qint64 simulationId, qint64 scalarId = -1, qint64 vectorId = -1,
                   qint64 thresholdId = -1)
        : m_id(id), m_viewerId(viewerId), m_simulationId(simulationId), m_scalarId(scalarId), m_vectorId(vectorId),
          m_thresholdId(thresholdId)
    {
        // With QRunnable's auto-delete on, a thread pool would delete the drawable after running
        // it. Turning it off leaves deletion to whoever created it.
        setAutoDelete(false);
    }

    void Dispose() override {}
    void ReleaseLists() override {}
    QByteArray SaveState() const override { return QByteArray(); }
    // Hands back the object as it came, with nothing added.
    QJsonObject ToJson(QJsonObject &object) const override { return object; }
    // Reports success without reading its input, as LoadState does, so a restore step goes on but
    // the fields keep their earlier values.
    bool FromJson(const QJsonObject &, double) override { return true; }
    bool LoadState(const QByteArray &, double) override { return true; }
    void SetId(qint64 id) override { m_id = id; }

    qint64 GetId() const override { return m_id; }
    qint64 GetViewerId() const override { return m_viewerId; }
    void SetViewerId(qint64 viewerId) override { m_viewerId = viewerId; }
    qint64 GetSimulationId() const override { return m_simulationId; }
    // Only the pointer is stored. The drawable never deletes its owner, and the owner must outlive
    // later uses of GetSelectable.
    void SetSelectable(ISelectable *owner) override { m_owner = owner; }
    ISelectable *GetSelectable() const override { return m_owner; }
    // Stays empty even when SetSelectable has set an owner; the two are not linked.
    QList<ISelectable *> GetSelectables(qint64, bool) const override { return QList<ISelectable *>(); }

    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void SetForceInvisible(bool) override {}
    bool IsForceInvisible() const override { return false; }
    void SetNodeVisible(bool) override {}
    bool IsNodeVisible() const override { return false; }
    void SetDisplayOnNodes(bool) override {}
    bool IsDisplayOnNodes() const override { return true; }
    void SetDisplayType(int type) override { m_displayType = type; }
    // Writes the same field as SetDisplayType, so the later of the two calls wins, and
    // GetLineDisplayType reads that field as well.
    void ApplyDisplayType(int type) override { m_displayType = type; }
    int GetDisplayType() const override { return m_displayType; }
    int GetLineDisplayType() const override { return m_displayType; }
    void SetDrawWireframe(bool) override {}
    bool IsDrawWireframe() const override { return false; }
    void SetDrawShaded(bool) override {}
    bool IsDrawShaded() const override { return false; }
    void SetDrawNodes(bool) override {}
    bool IsDrawNodes() const override { return false; }
    void SetDrawOutlines(bool) override {}
    bool IsDrawOutlines() const override { return true; }
    void SetShowHoles(bool) override {}
    bool IsShowHoles() const override { return true; }
    void SetDrawContours(bool) override {}
    bool IsContoursShown() const override { return false; }
    bool IsDrawContours() const override { return false; }
    void SetDrawVectors(bool) override {}
    bool IsVectorsShown() const override { return false; }
    bool IsDrawVectors() const override { return false; }
    void SetContourCount(qint64) override {}
    qint64 GetContourCount() const override { return 16; }
    void SetGeometricColor(bool) override {}
    bool IsGeometricColor() const override { return true; }
    void SetThresholdEnable(bool) override {}
    bool IsThresholdEnable() const override { return false; }
    void SetThresholdRange(const QPair<double, double> &) override {}
    // The first value lies above the second, so no number v satisfies 1.0 <= v <= 0.0.
    QPair<double, double> GetThresholdRange() const override { return qMakePair(1.0, 0.0); }
    void SetShadeColor(const QColor &) override {}
    QColor GetShadeColor() const override { return Qt::gray; }
    // This is the one colour that is kept; the shade colour reads back as gray whatever was set.
    void SetWireframeColor(const QColor &color) override { m_color = color; }
    QColor GetWireframeColor() const override { return m_color; }
    void SetLineThickness(double thickness) override { m_lineThickness = thickness; }
    double GetLineThickness() const override { return m_lineThickness; }
    void SetAlphaValue(double value) override { m_alpha = value; }
    double GetAlphaValue() const override { return m_alpha; }
    void SetVectorPlane(qint64) override {}
    qint64 GetVectorPlane() const override { return 0; }
    void SetVectorSkip(qint64) override {}
    qint64 GetVectorSkip() const override { return 0; }
    void SetVectorHeadScale(double) override {}
    double GetVectorHeadScale() const override { return 1.0; }
    void SetVectorBodyScale(double) override {}
    double GetVectorBodyScale() const override { return 1.0; }
    void SetPreviewVisible(bool) override {}
    void SetPreviewTransform(const STransform &) override {}
    bool IsScalarColored() const override { return false; }
    void SetColormap(const SColormap &) override {}
    SColormap GetColormap() const override { return SColormap(); }
    int GetColormapIndex() const override { return SColormap().index; }
    void SetColormapRange(const QPair<double, double> &) override {}
    // A usable range of 0 to 1, in contrast to GetValueRange, which reports an empty one.
    QPair<double, double> GetEffectiveColormapRange() const override { return qMakePair(0.0, 1.0); }
    // Passes on the cached range, so both calls agree on (DBL_MAX, -DBL_MAX).
    QPair<double, double> GetValueRange() override { return GetCachedValueRange(); }
    void SaveColormap() override {}
    void RestoreColormap() override {}
    void SetColormapBindToLocal(bool) override {}
    bool IsColormapBindToLocal() const override { return false; }
    // Code under test has to cope with null here, and likewise from GetPickTree.
    CAnnotationColormap *GetAnnotation() override { return nullptr; }

    void Draw(bool) override {}
    int GetShaderProgramId() const override { return m_programId; }
    // The box mapped corner by corner.
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override
    {
        // Only x is compared to detect an empty box; the initial one has 1 > -1. Returning early
        // leaves the caller's min and max untouched, where the loop would have merged the corners
        // of a box that does not exist.
        if (m_boundsMin.x > m_boundsMax.x)
            return;
        // Each bit of the number picks the low or high side of one axis: bit 0 for x, bit 1 for y,
        // bit 2 for z. Corner 5 is binary 101 and takes the high x, low y and high z. All eight
        // are needed, since a rotating view can make a different corner the outermost one.
        for (int corner = 0; corner < 8; ++corner) {
            // QVector3D holds floats, so results carry float precision: 0.1 becomes about
            // 0.1000000015. Tests should compare with a tolerance. For a perspective matrix, map
            // also divides by w.
            const QVector3D p = view.map(QVector3D(float((corner & 1) ? m_boundsMax.x : m_boundsMin.x),
                                                   float((corner & 2) ? m_boundsMax.y : m_boundsMin.y),
                                                   float((corner & 4) ? m_boundsMax.z : m_boundsMin.z)));
            // The bounds only grow, so the caller must seed them. With a box from -1 to 1 in x and
            // a view that shifts x by 2, the corners land on 1 and 3; starting from min.x = 0 and
            // max.x = 0, the result is 0 and 3.
            min = DVector3D(std::min(min.x, double(p.x())), std::min(min.y, double(p.y())),
                            std::min(min.z, double(p.z())));
            max = DVector3D(std::max(max.x, double(p.x())), std::max(max.y, double(p.y())),
                            std::max(max.z, double(p.z())));
        }
    }
    DVector3D GetBoundsMin() const override { return m_boundsMin; }
    DVector3D GetBoundsMax() const override { return m_boundsMax; }
    // The argument is ignored, so both variants of the question get the same answer; IsHighlighted
    // does likewise.
    bool IsSelected(bool) const override { return m_selected; }
    bool IsHighlighted(bool) const override { return m_highlighted; }

    SGLPickNode *GetPickTree() override { return nullptr; }
    void GetLegendText(const CGLItem *, DVector3D &, IVector3D &, QString &, double &, QString &) override {}

    qint64 GetScalarVariable() const override { return m_scalarId; }
    // Independent of m_scalarId: setting a scalar variable does not make the drawable coloured, in
    // line with IsScalarColored being false.
    qint64 GetColoringVariable() const override { return -1; }
    void SetScalarVariableId(qint64 variableId) override { m_scalarId = variableId; }
    qint64 GetVectorVariable() const override { return m_vectorId; }
    void SetVectorVariableId(qint64 variableId) override { m_vectorId = variableId; }
    qint64 GetThresholdVariable() const override { return m_thresholdId; }
    void SetThresholdVariableId(qint64 variableId) override { m_thresholdId = variableId; }
    // Shares its counter with InvalidateAll. The narrower calls for values, threshold, vectors and
    // contours leave the count alone, so a test cannot observe them through it.
    void InvalidateGeometry() override { ++m_invalidations; }
    void InvalidateValues() override {}
    void InvalidateThreshold() override {}
    void InvalidateVectors() override {}
    void InvalidateContours() override {}
    void InvalidateAll() override { ++m_invalidations; }
    // An inverted range is neutral when ranges are merged: the smaller of DBL_MAX and 5 is 5, and
    // so is the larger of -DBL_MAX and 5.
    QPair<double, double> GetCachedValueRange() const override { return qMakePair(DBL_MAX, -DBL_MAX); }
    DVector3D GetMinimum(double &value) const override
    {
        // Loses to a smaller value from another drawable in a search for the lowest one;
        // GetMaximum mirrors this with -DBL_MAX.
        value = DBL_MAX;
        return DVector3D();
    }
    DVector3D GetMaximum(double &value) const override
    {
        value = -DBL_MAX;
        return DVector3D();
    }
    STransform GetItemTransform() const override { return STransform(); }
    // Leaves the box as passed in, which fits the default transform from GetItemTransform.
    void TransformBox(const STransform &, DVector3D &, DVector3D &) const override {}

    // Stores the corners unsorted. Passing a min.x above max.x makes the box empty again for
    // ExtendProjectedBounds, and m_invalidations does not change.
    void SetBounds(const DVector3D &min, const DVector3D &max)
    {
        m_boundsMin = min;
        m_boundsMax = max;
    }

    // Nothing in the class sets this back to 0, so a test that looks at a single step should zero
    // it or compare with the earlier count.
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
