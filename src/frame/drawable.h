#pragma once
// IDrawable: a scene object of one item in one 3D view as the frame, the
// views, the selectables and the display files see it: its keys and owner,
// its display state, its preparation in stages, its drawing, bounds and
// picking. The drawables library holds its one implementation base.

#include "core/colormaps/colormap.h"
#include "core/geometry.h"
#include "core/transform.h"

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMatrix4x4>
#include <QPair>
#include <QRunnable>
#include <QString>
#include <QtGlobal>

#include <cfloat>

class CAnnotationColormap;
class CGLItem;
class ISelectable;
struct SGLPickNode;

class IDrawable : public QRunnable
{
public:
    ~IDrawable() override = default;

    // A pool entry that prepares the drawable; no view starts it as one.
    void run() override { Prepare(); }
    // Unregisters the drawable and deletes it from the event loop.
    virtual void Dispose() = 0;
    // Deletes the legacy display lists that exist, with their view's
    // context current.
    virtual void ReleaseLists() = 0;

    // Preparation. A view prepares a drawable before it draws it when the
    // preparation is forced, or when the drawable is visible and dirty.
    virtual bool IsPrepareForced() const { return false; }
    virtual bool IsDirty() const { return false; }
    // The whole preparation, on the GUI thread.
    virtual void Prepare() {}
    // True when the preparation splits into a GUI-thread step, a worker step
    // and a GUI-thread step after it.
    virtual bool CanPrepareInParallel() const { return false; }
    virtual void BeginParallelPrepare() {}
    // On a worker thread; may throw.
    virtual void PrepareInParallel() {}
    // After a worker step that succeeded (uploads belong here).
    virtual void EndParallelPrepare() {}
    // After a worker step that threw: drops the partial result and leaves
    // the drawable dirty.
    virtual void ResetFailedPrepare() {}

    // The display state as a record and as JSON; the readers answer false
    // and apply nothing when the input is cut short or malformed.
    virtual QByteArray SaveState() const = 0;
    virtual QJsonObject ToJson(QJsonObject &object) const = 0;
    virtual bool FromJson(const QJsonObject &object, double version) = 0;
    virtual bool LoadState(const QByteArray &state, double version) = 0;

    // Keys and owner. Ids come from a process-wide counter, never reused.
    virtual void SetId(qint64 id) = 0;
    virtual qint64 GetId() const = 0;
    virtual void SetViewerId(qint64 viewerId) = 0;
    virtual qint64 GetViewerId() const = 0;
    virtual qint64 GetSimulationId() const = 0;
    virtual void SetSelectable(ISelectable *owner) = 0;
    // The owning selectable, or null.
    virtual ISelectable *GetSelectable() const = 0;
    // The owner's related selectables that pass mask; empty without an owner.
    virtual QList<ISelectable *> GetSelectables(qint64 mask, bool flag) const = 0;

    // How it is shown.
    virtual void SetVisible(bool visible) = 0;
    // Visible and not forced invisible.
    virtual bool IsVisible() const = 0;
    virtual void SetForceInvisible(bool value) = 0;
    virtual bool IsForceInvisible() const = 0;
    virtual void SetNodeVisible(bool value) = 0;
    virtual bool IsNodeVisible() const = 0;
    virtual void SetDisplayOnNodes(bool value) = 0;
    virtual bool IsDisplayOnNodes() const = 0;
    // 0 outlines, 1 wireframe, 2 shaded, 3 shaded and wireframe, 4 contours,
    // 5 nodes, 6 vectors. SetDisplayType refuses a type the kind does not
    // list, and the contour and vector types without their variable.
    virtual void SetDisplayType(int type) = 0;
    // Sets the type and its draw flags without checking the type and without
    // invalidating anything.
    virtual void ApplyDisplayType(int type) = 0;
    virtual int GetDisplayType() const = 0;
    // 1 for the shaded types, else the display type.
    virtual int GetLineDisplayType() const = 0;
    virtual void SetDrawWireframe(bool value) = 0;
    virtual bool IsDrawWireframe() const = 0;
    virtual void SetDrawShaded(bool value) = 0;
    virtual bool IsDrawShaded() const = 0;
    virtual void SetDrawNodes(bool value) = 0;
    virtual bool IsDrawNodes() const = 0;
    virtual void SetDrawOutlines(bool value) = 0;
    virtual bool IsDrawOutlines() const = 0;
    // While holes are shown, picking skips primitives marked hidden.
    virtual void SetShowHoles(bool value) = 0;
    virtual bool IsShowHoles() const = 0;
    virtual void SetDrawContours(bool value) = 0;
    // A scalar variable is set and contours are drawn.
    virtual bool IsContoursShown() const = 0;
    virtual bool IsDrawContours() const = 0;
    virtual void SetDrawVectors(bool value) = 0;
    // A vector variable is set and vectors are drawn.
    virtual bool IsVectorsShown() const = 0;
    virtual bool IsDrawVectors() const = 0;
    // False for drawables a view must not draw as wireframe while the camera
    // moves.
    virtual bool CanDrawSimplified() const { return true; }

    virtual void SetContourCount(qint64 count) = 0;
    virtual qint64 GetContourCount() const = 0;
    virtual void SetGeometricColor(bool value) = 0;
    virtual bool IsGeometricColor() const = 0;
    virtual void SetThresholdEnable(bool value) = 0;
    virtual bool IsThresholdEnable() const = 0;
    virtual void SetThresholdRange(const QPair<double, double> &range) = 0;
    virtual QPair<double, double> GetThresholdRange() const = 0;
    virtual void SetShadeColor(const QColor &color) = 0;
    virtual QColor GetShadeColor() const = 0;
    // The colour of lines, points and curves.
    virtual void SetWireframeColor(const QColor &color) = 0;
    virtual QColor GetWireframeColor() const = 0;
    virtual void SetLineThickness(double thickness) = 0;
    virtual double GetLineThickness() const = 0;
    // Opacity, 0 to 1.
    virtual void SetAlphaValue(double value) = 0;
    virtual double GetAlphaValue() const = 0;
    virtual void SetVectorPlane(qint64 value) = 0;
    virtual qint64 GetVectorPlane() const = 0;
    virtual void SetVectorSkip(qint64 value) = 0;
    virtual qint64 GetVectorSkip() const = 0;
    virtual void SetVectorHeadScale(double value) = 0;
    virtual double GetVectorHeadScale() const = 0;
    virtual void SetVectorBodyScale(double value) = 0;
    virtual double GetVectorBodyScale() const = 0;
    virtual void SetPreviewVisible(bool visible) = 0;
    virtual void SetPreviewTransform(const STransform &transform) = 0;

    // Colormap.
    // A scalar variable is set and the geometric colour is off.
    virtual bool IsScalarColored() const = 0;
    // Takes the map index and the given map's effective range only.
    virtual void SetColormap(const SColormap &colormap) = 0;
    virtual SColormap GetColormap() const = 0;
    virtual int GetColormapIndex() const = 0;
    virtual void SetColormapRange(const QPair<double, double> &range) = 0;
    // The local range while bound to a set one, else the range.
    virtual QPair<double, double> GetEffectiveColormapRange() const = 0;
    // Prepares first while the values are stale.
    virtual QPair<double, double> GetValueRange() = 0;
    virtual void SaveColormap() = 0;
    virtual void RestoreColormap() = 0;
    virtual void SetColormapBindToLocal(bool bind) = 0;
    virtual bool IsColormapBindToLocal() const = 0;
    // The colour-bar legend, or null.
    virtual CAnnotationColormap *GetAnnotation() = 0;

    // The variables the drawable is coloured by, draws as arrows and
    // thresholds with (-1 for none).
    virtual void SetScalarVariableId(qint64 variableId) = 0;
    virtual qint64 GetScalarVariable() const = 0;
    // The scalar variable while it colours or contours, else -1.
    virtual qint64 GetColoringVariable() const = 0;
    virtual void SetVectorVariableId(qint64 variableId) = 0;
    virtual qint64 GetVectorVariable() const = 0;
    virtual void SetThresholdVariableId(qint64 variableId) = 0;
    virtual qint64 GetThresholdVariable() const = 0;

    // Drawing, on the GUI thread with the view's context current and the
    // program of GetShaderProgramId bound. overlay is true in the passes a
    // view draws without the depth test.
    virtual void Draw(bool overlay) = 0;
    // Grows min..max by the drawable's points (under its own item
    // transform) mapped by view.
    virtual void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const = 0;

    // Each clears one stage's up-to-date flag; InvalidateAll clears all five.
    virtual void InvalidateGeometry() = 0;
    virtual void InvalidateValues() = 0;
    virtual void InvalidateThreshold() = 0;
    virtual void InvalidateVectors() = 0;
    virtual void InvalidateContours() = 0;
    virtual void InvalidateAll() = 0;

    // 1 (vectors) while it shows vectors, else its own program.
    virtual int GetShaderProgramId() const = 0;
    // The value range as last prepared, without preparing.
    virtual QPair<double, double> GetCachedValueRange() const = 0;
    // The smallest (largest) value into value; where it lies.
    virtual DVector3D GetMinimum(double &value) const = 0;
    virtual DVector3D GetMaximum(double &value) const = 0;
    // Its box; minimum above maximum while it has no geometry.
    virtual DVector3D GetBoundsMin() const = 0;
    virtual DVector3D GetBoundsMax() const = 0;
    // Describes a picked primitive: the point, its grid index, the name of
    // the variable shown, its value (DBL_MAX for none) and a text that
    // replaces the number when not empty.
    virtual void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                               double &value, QString &valueText) = 0;
    // The value shown at point, which lies on the picked triangle item,
    // interpolated with the weights of the grid cell the triangle is drawn
    // for; DBL_MAX where the triangle is itself the cell, and the picker
    // interpolates between its corners.
    virtual double GetValueInCell(const CGLItem *item, const DVector3D &point)
    {
        Q_UNUSED(item)
        Q_UNUSED(point)
        return DBL_MAX;
    }
    // Whether it is drawn as selected or highlighted; with checkSimulation
    // a simulation that hides selection or highlighting makes it false.
    virtual bool IsSelected(bool checkSimulation) const = 0;
    virtual bool IsHighlighted(bool checkSimulation) const = 0;
    virtual SGLPickNode *GetPickTree() = 0;
    // The placement of the drawable's item; the identity unless a kind
    // places its item.
    virtual STransform GetItemTransform() const = 0;
    // min..max becomes the box of its eight corners under transform; left
    // alone while the drawable has no geometry or the transform is the
    // identity.
    virtual void TransformBox(const STransform &transform, DVector3D &min, DVector3D &max) const = 0;

    // For drawables made of a list of points (the measuring line): replaces
    // an existing point (others are ignored) and marks the geometry out of
    // date. Other drawables ignore it.
    virtual void SetPoint(qint64 index, const DVector3D &point)
    {
        Q_UNUSED(index)
        Q_UNUSED(point)
    }
};

using DrawableList = QList<IDrawable *>;
