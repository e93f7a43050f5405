#pragma once
// CDrawable: the common base of every drawable kind. It holds the display
// state, clears the preparation stages a change affects, writes and reads
// that state as a binary record and as a JSON object, keeps the picking tree
// and the legacy display lists, and registers itself with the drawable
// manager for its life.

#include "core/annotation.h"
#include "core/colormaps/colormap.h"
#include "core/geometry.h"
#include "core/transform.h"
#include "frame/drawable.h"
#include "view/picking/glpicknode.h"

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QMatrix4x4>
#include <QObject>
#include <QPair>
#include <QVector>

#include <array>
#include <memory>

class CContextGLFunctions;
class CSurfaceShaderProgram;
class IGLFunctions;
class IGrid;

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
QJsonArray VectorToJson(const DVector3D &point);
DVector3D VectorFromJson(const QJsonArray &array);


// Turns the uniform u_thresholdMatrix all zero, which stops threshold
// discarding; nothing is sent while the program's copy is zero already.
void ClearThresholdMatrix(CSurfaceShaderProgram *program);

// The faces of a boundary a drawable shows, as its kind finds them: the
// grid (handed back with Dispose after use), the polygons as node-index
// lists, and the counts over the polygons of at least three nodes.
struct SFaceContext
{
    IGrid *grid = nullptr;
    const QVector<QVector<qint64>> *polygons = nullptr;
    qint64 polygonCount = 0;
    qint64 vertexCount = 0;
    qint64 triangleCount = 0;
};

class CDrawable : public QObject, public IDrawable
{
public:
    // A legacy display list slot without a list.
    static constexpr quint32 kNoList = 0xFFFFFFFFu;
    enum DisplayListSlot_e
    {
        DisplayList_Nodes = 0,
        DisplayList_Outline = 1,
        DisplayList_Wireframe = 2,
        DisplayList_Shaded = 3,
        DisplayList_Contours = 4,
        DisplayList_Vectors = 5,
        DisplayList_Count = 6
    };

    // Takes the next id and registers the drawable under (viewer,
    // simulation) with the drawable manager.
    CDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, int programId);
    // Deletes the display lists that exist and unregisters the drawable.
    ~CDrawable() override;

    CDrawable(const CDrawable &) = delete;
    CDrawable &operator=(const CDrawable &) = delete;

    void Dispose() override;
    void ReleaseLists() override;

    // Display state as a record and as JSON. The readers apply nothing and
    // answer false when a record is cut short or malformed.
    QByteArray SaveState() const override;
    QJsonObject ToJson(QJsonObject &object) const override;
    bool FromJson(const QJsonObject &object, double version) override;
    bool LoadState(const QByteArray &state, double version) override;

    // Keys and owner.
    void SetId(qint64 id) override;
    qint64 GetId() const override { return m_id; }
    void SetViewerId(qint64 viewerId) override { m_viewerId = viewerId; }
    qint64 GetViewerId() const override { return m_viewerId; }
    qint64 GetSimulationId() const override { return m_simulationId; }
    // For a drawable without a selectable that moves between panes (the
    // section editor's point markers); re-register it under the new pair.
    void SetSimulationId(qint64 simulationId) { m_simulationId = simulationId; }
    qint64 GetItemId() const { return m_itemId; }
    void SetItemId(qint64 itemId) { m_itemId = itemId; }
    void SetSelectable(ISelectable *owner) override { m_selectable = owner; }
    ISelectable *GetSelectable() const override { return m_selectable; }
    QList<ISelectable *> GetSelectables(qint64 mask, bool flag) const override;
    qint64 GetStateVersion() const { return m_stateVersion; }

    // Visibility.
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible && !m_forceInvisible; }
    bool IsVisibleFlag() const { return m_visible; }
    void SetForceInvisible(bool value) override { m_forceInvisible = value; }
    bool IsForceInvisible() const override { return m_forceInvisible; }
    void SetNodeVisible(bool value) override { m_nodeVisible = value; }
    bool IsNodeVisible() const override { return m_nodeVisible; }
    void SetDisplayOnNodes(bool value) override;
    bool IsDisplayOnNodes() const override { return m_displayOnNodes; }

    // Display type (DisplayType_e).
    void SetDisplayType(int type) override;
    void ApplyDisplayType(int type) override;
    int GetDisplayType() const override { return m_displayType; }
    int GetLineDisplayType() const override;
    const QVector<int> &GetAllowedDisplayTypes() const { return m_displayTypes; }

    void SetDrawWireframe(bool value) override { m_drawWireframe = value; }
    bool IsDrawWireframe() const override { return m_drawWireframe; }
    void SetDrawShaded(bool value) override { m_drawShaded = value; }
    bool IsDrawShaded() const override { return m_drawShaded; }
    void SetDrawNodes(bool value) override { m_drawNodes = value; }
    bool IsDrawNodes() const override { return m_drawNodes; }
    void SetDrawOutlines(bool value) override { m_drawOutlines = value; }
    bool IsDrawOutlines() const override { return m_drawOutlines; }
    void SetShowHoles(bool value) override;
    bool IsShowHoles() const override { return m_showHoles; }
    void SetDrawContours(bool value) override { m_drawContours = value; }
    bool IsContoursShown() const override;
    bool IsDrawContours() const override { return m_drawContours; }
    void SetDrawVectors(bool value) override { m_drawVectors = value; }
    bool IsVectorsShown() const override;
    bool IsDrawVectors() const override { return m_drawVectors; }

    void SetContourCount(qint64 count) override;
    qint64 GetContourCount() const override { return m_contourCount; }
    void SetGeometricColor(bool value) override { m_geometricColor = value; }
    bool IsGeometricColor() const override { return m_geometricColor; }
    void SetThresholdEnable(bool value) override { m_thresholdEnable = value; }
    bool IsThresholdEnable() const override { return m_thresholdEnable; }
    void SetThresholdRange(const QPair<double, double> &range) override { m_thresholdRange = range; }
    QPair<double, double> GetThresholdRange() const override { return m_thresholdRange; }
    void SetShadeColor(const QColor &color) override { m_shadeColor = color; }
    QColor GetShadeColor() const override { return m_shadeColor; }
    void SetWireframeColor(const QColor &color) override { m_wireframeColor = color; }
    QColor GetWireframeColor() const override { return m_wireframeColor; }
    // A kind whose geometry depends on the width replaces it.
    void SetLineThickness(double thickness) override { m_lineThickness = thickness; }
    double GetLineThickness() const override { return m_lineThickness; }
    void SetAlphaValue(double value) override { m_alphaValue = value; }
    double GetAlphaValue() const override { return m_alphaValue; }
    void SetVectorPlane(qint64 value) override { m_vectorPlane = value; }
    qint64 GetVectorPlane() const override { return m_vectorPlane; }
    void SetVectorSkip(qint64 value) override { m_vectorSkip = value; }
    qint64 GetVectorSkip() const override { return m_vectorSkip; }
    void SetVectorHeadScale(double value) override { m_vectorHeadScale = value; }
    double GetVectorHeadScale() const override { return m_vectorHeadScale; }
    void SetVectorBodyScale(double value) override { m_vectorBodyScale = value; }
    double GetVectorBodyScale() const override { return m_vectorBodyScale; }
    // Never drawn as selected or highlighted while set.
    void SetIgnoreSelection(bool value) { m_selectionExempt = value; }
    bool IsIgnoreSelection() const { return m_selectionExempt; }

    void SetPreviewVisible(bool visible) override { m_showPreview = visible; }
    bool IsPreviewVisible() const { return m_showPreview; }
    void SetPreviewTransform(const STransform &transform) override;
    const STransform &GetPreviewTransform() const;

    // Colormap.
    bool IsScalarColored() const override;
    void SetColormap(const SColormap &colormap) override;
    SColormap GetColormap() const override { return m_colormap; }
    int GetColormapIndex() const override { return m_colormap.index; }
    void SetColormapRange(const QPair<double, double> &range) override;
    QPair<double, double> GetEffectiveColormapRange() const override;
    QPair<double, double> GetValueRange() override;
    void SaveColormap() override;
    void RestoreColormap() override;
    void SetColormapBindToLocal(bool bind) override;
    bool IsColormapBindToLocal() const override { return m_colormap.bindToLocal; }
    CAnnotationColormap *GetAnnotation() override { return &m_annotation; }

    // Variables (-1 for none).
    void SetScalarVariableId(qint64 variableId) override;
    qint64 GetScalarVariable() const override { return m_scalarVariableId; }
    qint64 GetColoringVariable() const override;
    void SetVectorVariableId(qint64 variableId) override;
    qint64 GetVectorVariable() const override { return m_vectorVariableId; }
    void SetThresholdVariableId(qint64 variableId) override;
    qint64 GetThresholdVariable() const override { return m_thresholdVariableId; }

    // Stages: each clears one up-to-date flag.
    void InvalidateGeometry() override { m_geometryUpToDate = false; }
    void InvalidateValues() override { m_valuesUpToDate = false; }
    void InvalidateThreshold() override { m_thresholdUpToDate = false; }
    void InvalidateVectors() override { m_vectorsUpToDate = false; }
    void InvalidateContours() override { m_colorsUpToDate = false; }
    void InvalidateAll() override;
    bool IsGeometryUpToDate() const { return m_geometryUpToDate; }
    bool IsValuesUpToDate() const { return m_valuesUpToDate; }
    bool IsThresholdUpToDate() const { return m_thresholdUpToDate; }
    bool IsVectorsUpToDate() const { return m_vectorsUpToDate; }
    bool IsContoursUpToDate() const { return m_colorsUpToDate; }

    int GetShaderProgramId() const override;
    QPair<double, double> GetCachedValueRange() const override { return qMakePair(m_minValue, m_maxValue); }
    DVector3D GetMinimum(double &value) const override;
    DVector3D GetMaximum(double &value) const override;
    DVector3D GetBoundsMin() const override { return m_boundsMin; }
    DVector3D GetBoundsMax() const override { return m_boundsMax; }
    double GetTimeCode() const { return m_timeCode; }
    bool IsSelected(bool checkSimulation) const override;
    bool IsHighlighted(bool checkSimulation) const override;
    SGLPickNode *GetPickTree() override { return &m_pickTree; }
    STransform GetItemTransform() const override { return STransform(); }
    void TransformBox(const STransform &transform, DVector3D &min, DVector3D &max) const override;

    // Grows the bounds to hold point.
    virtual void ExtendBounds(const DVector3D &point);
    // Sends point to the legacy immediate mode, in single precision.
    virtual void EmitVertex(const DVector3D &point);
    // Files the vertex stream of the drawing order into the picking tree:
    // mode is a GL primitive mode (0 points, 1 lines, 3 line strip, 4
    // triangles, 5 triangle strip; others add nothing). Points are stored
    // mapped by transform; a primitive is hidden when any vertex is.
    virtual void AddPickVertex(const DVector3D &point, const IVector3D &ijk, qint64 mode,
                               const STransform &transform, bool hidden);
    // One pick point carrying value, outside the vertex stream.
    virtual void AddPickPoint(const DVector3D &point, const IVector3D &ijk, const STransform &transform,
                              double value, bool hidden);
    // Starts the vertex stream afresh.
    virtual void ResetPickVertices();

    // The boundary faces at time (-DBL_MAX: the viewer's current time) as
    // triangles over a point list with the points' node indices; a node
    // index outside the grid gives the point (0, 0, 0). False without faces.
    bool ExtractTriangles(QVector<DVector3D> &points, QVector<qint64> &nodeIds, QVector<qint64> &triangles,
                          double time);

    // Where GL calls of this drawable go (not owned); without one set, the
    // functions of the context current at the first call.
    void SetGLFunctions(IGLFunctions *functions) { m_gl = functions; }
    quint32 GetDisplayList(int slot) const;

protected:
    // The contour and vector types, for the kinds that colour by value.
    void AllowValueDisplayTypes();
    // The range of the values shown, as the kinds' preparation finds it.
    void SetColormapLocalRange(double minimum, double maximum)
    {
        m_colormap.localMinimum = minimum;
        m_colormap.localMaximum = maximum;
    }
    // Moves the colormap's range to minimum..maximum, its span left as it is.
    void SetColormapBounds(double minimum, double maximum)
    {
        m_colormap.minimum = minimum;
        m_colormap.maximum = maximum;
    }
    // The GL functions; null while no context backs them.
    IGLFunctions *GLFunctions();
    // Records a list the kind compiled into slot; a list held there before
    // is deleted first.
    void SetDisplayList(int slot, quint32 list);
    // The faces ExtractTriangles works on: the boundary kind finds them;
    // the base has none.
    virtual bool BuildFaceContext(double time, SFaceContext &context);

    // Vertices written per node or glyph by the vector builders (0, 1 or 5).
    qint64 m_verticesPerNode = 0;
    // Set by the kinds' preparation and drawing once a stage is rebuilt.
    qint64 m_stateVersion = 1;
    bool m_usesCellGrid = false;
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
    bool IsFlagShown(bool checkSimulation, bool selected) const;

    qint64 m_simulationId;
    qint64 m_viewerId;
    qint64 m_itemId;
    qint64 m_id;
    ISelectable *m_selectable = nullptr;
    bool m_visible = true;
    bool m_forceInvisible = false;
    bool m_nodeVisible = false;
    bool m_displayOnNodes = true;
    int m_displayType = DisplayType_Shaded;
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
    // Made when first set: few drawables are ever previewed moved.
    std::unique_ptr<STransform> m_previewTransform;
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
    std::array<quint32, DisplayList_Count> m_displayLists;
    int m_programId;
    SGLPickNode m_pickTree;
    // The vertex stream: strip count, mode of the last vertex (-1: none),
    // the ring of the last three vertices and the slot of the next one.
    qint64 m_pickStripCount = 0;
    qint64 m_pickMode = -1;
    DVector3D m_pickPoints[3];
    IVector3D m_pickIJK[3];
    bool m_pickHidden[3] = {false, false, false};
    qint64 m_pickSlot = 0;
    IGLFunctions *m_gl = nullptr;
    std::unique_ptr<CContextGLFunctions> m_ownGL;
};
