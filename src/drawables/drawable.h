#pragma once
// CDrawable: the common base of every drawable kind. It holds the display
// state, clears the preparation stages a change affects, and writes and reads
// that state as a binary record and as a JSON object.

#include "core/annotation.h"
#include "core/colormaps/colormap.h"
#include "core/geometry.h"
#include "core/transform.h"
#include "frame/drawable.h"

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QMatrix4x4>
#include <QObject>
#include <QPair>
#include <QRunnable>
#include <QVector>

enum DisplayType_e
{
    DisplayType_Outline = 0,
    DisplayType_Wireframe = 1,
    DisplayType_Shaded = 2,
    DisplayType_ShadedWireframe = 3,
    DisplayType_Contour = 4,
    DisplayType_Node = 5,
    DisplayType_Vector = 6
};

// A colour as [red, green, blue, alpha] fractions; fewer than four elements
// read back as an invalid colour, a non-number element as 0.
QJsonArray ColorToJson(const QColor &color);
QColor ColorFromJson(const QJsonArray &array);
// [first, second]; fewer than two elements read back as (0, 0).
QJsonArray PairToJson(const QPair<double, double> &pair);
QPair<double, double> PairFromJson(const QJsonArray &array);
// [x, y, z]; fewer than three elements read back as (0, 0, 0).
QJsonArray PointToJson(const DVector3D &point);
DVector3D PointFromJson(const QJsonArray &array);

class CDrawable : public QObject, public IDrawable, public QRunnable
{
public:
    CDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, int programId);
    ~CDrawable() override;

    CDrawable(const CDrawable &) = delete;
    CDrawable &operator=(const CDrawable &) = delete;

    // The pool entry: prepares the drawable.
    void run() override { Prepare(); }

    // Display state as a record and as JSON. The readers apply nothing and
    // answer false when a record is cut short or malformed.
    virtual QByteArray SaveState() const;
    virtual bool LoadState(const QByteArray &state, double version);
    virtual QJsonObject ToJson(QJsonObject &object) const;
    virtual bool FromJson(const QJsonObject &object, double version);

    // Keys and owner.
    void SetId(qint64 id);
    qint64 GetId() const override { return m_id; }
    void SetViewerId(qint64 viewerId) override { m_viewerId = viewerId; }
    qint64 GetViewerId() const override { return m_viewerId; }
    qint64 GetSimulationId() const override { return m_simulationId; }
    qint64 GetItemId() const { return m_itemId; }
    void SetSelectable(ISelectable *owner) override { m_selectable = owner; }
    ISelectable *GetSelectable() const override { return m_selectable; }
    qint64 GetStateVersion() const { return m_stateVersion; }

    // Visibility.
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible && !m_forceInvisible; }
    bool IsVisibleFlag() const { return m_visible; }
    void SetForceInvisible(bool value) { m_forceInvisible = value; }
    bool IsForceInvisible() const { return m_forceInvisible; }
    void SetNodeVisible(bool value) { m_nodeVisible = value; }
    bool IsNodeVisible() const { return m_nodeVisible; }
    void SetDisplayOnNodes(bool value);
    bool IsDisplayOnNodes() const { return m_displayOnNodes; }

    // Display type (DisplayType_e). SetDisplayType refuses a type the kind
    // does not list and the contour and vector types without their variable.
    void SetDisplayType(int type);
    void ApplyDisplayType(int type) override;
    int GetDisplayType() const override { return m_displayType; }
    // 1 for the shaded types, else the display type.
    int GetLineDisplayType() const;
    const QVector<int> &GetAllowedDisplayTypes() const { return m_displayTypes; }

    void SetDrawWireframe(bool value) { m_drawWireframe = value; }
    bool IsDrawWireframe() const { return m_drawWireframe; }
    void SetDrawShaded(bool value) { m_drawShaded = value; }
    bool IsDrawShaded() const { return m_drawShaded; }
    void SetDrawNodes(bool value) { m_drawNodes = value; }
    bool IsDrawNodes() const { return m_drawNodes; }
    void SetDrawOutlines(bool value) { m_drawOutlines = value; }
    bool IsDrawOutlines() const { return m_drawOutlines; }
    void SetShowHoles(bool value);
    bool IsShowHoles() const override { return m_showHoles; }
    void SetDrawContours(bool value) { m_drawContours = value; }
    bool IsContoursShown() const;
    bool IsDrawContours() const { return m_drawContours; }
    void SetDrawVectors(bool value) { m_drawVectors = value; }
    bool IsVectorsShown() const;
    bool IsDrawVectors() const { return m_drawVectors; }

    void SetContourCount(qint64 count);
    qint64 GetContourCount() const { return m_contourCount; }
    void SetGeometricColor(bool value) { m_geometricColor = value; }
    bool IsGeometricColor() const { return m_geometricColor; }
    void SetThresholdEnable(bool value) { m_thresholdEnable = value; }
    bool IsThresholdEnable() const { return m_thresholdEnable; }
    void SetThresholdRange(const QPair<double, double> &range) { m_thresholdRange = range; }
    QPair<double, double> GetThresholdRange() const { return m_thresholdRange; }
    void SetShadeColor(const QColor &color) { m_shadeColor = color; }
    QColor GetShadeColor() const { return m_shadeColor; }
    void SetWireframeColor(const QColor &color) override { m_wireframeColor = color; }
    QColor GetWireframeColor() const override { return m_wireframeColor; }
    // A kind whose geometry depends on the width replaces it.
    void SetLineThickness(double thickness) override { m_lineThickness = thickness; }
    double GetLineThickness() const override { return m_lineThickness; }
    void SetAlphaValue(double value) { m_alphaValue = value; }
    double GetAlphaValue() const override { return m_alphaValue; }
    void SetVectorPlane(qint64 value) { m_vectorPlane = value; }
    qint64 GetVectorPlane() const { return m_vectorPlane; }
    void SetVectorSkip(qint64 value) { m_vectorSkip = value; }
    qint64 GetVectorSkip() const { return m_vectorSkip; }
    void SetVectorHeadScale(double value) { m_vectorHeadScale = value; }
    double GetVectorHeadScale() const { return m_vectorHeadScale; }
    void SetVectorBodyScale(double value) { m_vectorBodyScale = value; }
    double GetVectorBodyScale() const { return m_vectorBodyScale; }
    void SetIgnoreSelection(bool value) { m_selectionExempt = value; }
    bool IsIgnoreSelection() const { return m_selectionExempt; }

    void SetPreviewVisible(bool visible) { m_showPreview = visible; }
    bool IsPreviewVisible() const { return m_showPreview; }
    void SetPreviewTransform(const STransform &transform);
    const STransform &GetPreviewTransform() const { return m_previewTransform; }

    // Colormap.
    bool IsScalarColored() const;
    // Takes the map index and the given map's effective range only.
    void SetColormap(const SColormap &colormap);
    SColormap GetColormap() const { return m_colormap; }
    int GetColormapIndex() const { return m_colormap.index; }
    void SetColormapRange(const QPair<double, double> &range);
    // The local range while bound to a computed one, else the range.
    QPair<double, double> GetEffectiveColormapRange() const;
    void SaveColormap();
    void RestoreColormap();
    void SetColormapBindToLocal(bool bind);
    bool IsColormapBindToLocal() const { return m_colormap.bindToLocal; }
    CAnnotationColormap *GetAnnotation() override { return &m_annotation; }

    // Variables (-1 for none).
    void SetScalarVariableId(qint64 variableId) override;
    qint64 GetScalarVariable() const override { return m_scalarVariableId; }
    // The scalar variable while it colours or contours, else -1.
    qint64 GetColoringVariable() const;
    void SetVectorVariableId(qint64 variableId) override;
    qint64 GetVectorVariable() const override { return m_vectorVariableId; }
    void SetThresholdVariableId(qint64 variableId) override;
    qint64 GetThresholdVariable() const override { return m_thresholdVariableId; }

    // Stages: each clears one up-to-date flag.
    void InvalidateGeometry() override { m_geometryUpToDate = false; }
    void InvalidateValues() { m_valuesUpToDate = false; }
    void InvalidateThreshold() { m_thresholdUpToDate = false; }
    void InvalidateVectors() { m_vectorsUpToDate = false; }
    void InvalidateContours() { m_colorsUpToDate = false; }
    void InvalidateAll() override;
    bool IsGeometryUpToDate() const { return m_geometryUpToDate; }
    bool IsValuesUpToDate() const { return m_valuesUpToDate; }
    bool IsThresholdUpToDate() const { return m_thresholdUpToDate; }
    bool IsVectorsUpToDate() const { return m_vectorsUpToDate; }
    bool IsContoursUpToDate() const { return m_colorsUpToDate; }

    // 1 (vectors) while vectors are shown, else its own program.
    int GetShaderProgramId() const override;
    double GetTimeCode() const { return m_timeCode; }
    double GetMinValue() const { return m_minValue; }
    double GetMaxValue() const { return m_maxValue; }
    DVector3D GetMinPoint() const { return m_minPoint; }
    DVector3D GetMaxPoint() const { return m_maxPoint; }
    DVector3D GetBoundsMin() const override { return m_boundsMin; }
    DVector3D GetBoundsMax() const override { return m_boundsMax; }

protected:
    // The contour and vector types, for the kinds that colour by value.
    void AllowValueDisplayTypes();
    // The range of the values shown, as the kinds' preparation finds it.
    void SetColormapLocalRange(double minimum, double maximum)
    {
        m_colormap.localMinimum = minimum;
        m_colormap.localMaximum = maximum;
    }

    // Set by the kinds' preparation and drawing once a stage is rebuilt.
    qint64 m_stateVersion = 1;
    bool m_geometryUpToDate = false;
    bool m_valuesUpToDate = false;
    bool m_thresholdUpToDate = false;
    bool m_vectorsUpToDate = false;
    bool m_colorsUpToDate = false;
    double m_timeCode = -1.0;
    double m_minValue;
    DVector3D m_minPoint;
    double m_maxValue;
    DVector3D m_maxPoint;
    DVector3D m_boundsMin;
    DVector3D m_boundsMax;
    QMatrix4x4 m_itemMatrix;

private:
    qint64 m_simulationId;
    qint64 m_viewerId;
    qint64 m_itemId;
    qint64 m_id;
    ISelectable *m_selectable = nullptr;
    bool m_visible = true;
    bool m_forceInvisible = false;
    bool m_nodeVisible = false;
    bool m_displayOnNodes = true;
    int m_displayType = DisplayType_Outline;
    QVector<int> m_displayTypes;
    bool m_drawWireframe = false;
    bool m_drawShaded = false;
    bool m_drawNodes = false;
    bool m_drawOutlines = true;
    bool m_showHoles = true;
    bool m_drawContours = false;
    bool m_drawVectors = false;
    qint64 m_contourCount = 16;
    bool m_geometricColor = true;
    bool m_thresholdEnable = false;
    QPair<double, double> m_thresholdRange = qMakePair(1.0, 0.0);
    QColor m_shadeColor;
    QColor m_wireframeColor;
    double m_lineThickness;
    double m_alphaValue = 1.0;
    bool m_selectionExempt = false;
    bool m_showPreview = false;
    STransform m_previewTransform;
    qint64 m_vectorPlane = 0;
    qint64 m_vectorSkip = 0;
    double m_vectorHeadScale = 1.0;
    double m_vectorBodyScale = 1.0;
    SColormap m_colormap;
    SColormap m_savedColormap;
    qint64 m_savedContourCount;
    CAnnotationColormap m_annotation;
    qint64 m_scalarVariableId = -1;
    qint64 m_vectorVariableId = -1;
    qint64 m_thresholdVariableId = -1;
    int m_programId;
};
