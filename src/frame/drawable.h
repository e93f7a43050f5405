#pragma once
// A drawable as the frame and the 3D views see it: its keys and owner, how it
// is shown, its preparation (whole on the GUI thread, or split around a step
// on a worker thread), its drawing, bounds and picking, and the variables it
// displays.

#include "core/geometry.h"

#include <QColor>
#include <QList>
#include <QMatrix4x4>
#include <QString>
#include <QtGlobal>

class CAnnotationColormap;
class CGLItem;
class ISelectable;
struct SGLPickNode;

class IDrawable
{
public:
    virtual ~IDrawable() = default;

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

    // Keys and owner.
    // From a process-wide counter; never reused.
    virtual qint64 GetId() const = 0;
    virtual qint64 GetViewerId() const = 0;
    virtual void SetViewerId(qint64 viewerId) = 0;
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
    // 0 outlines, 1 wireframe, 2 shaded, 3 shaded and wireframe, 4 contours,
    // 5 nodes, 6 vectors. Sets the type and its draw flags without checking
    // the type and without invalidating anything.
    virtual void ApplyDisplayType(int type) = 0;
    virtual int GetDisplayType() const = 0;
    // While holes are shown, picking skips primitives marked hidden.
    virtual bool IsShowHoles() const = 0;
    // False for drawables a view must not draw as wireframe or box while the
    // camera moves.
    virtual bool CanDrawSimplified() const { return true; }
    // The colour of lines, points and curves.
    virtual void SetWireframeColor(const QColor &color) = 0;
    virtual QColor GetWireframeColor() const = 0;
    virtual void SetLineThickness(double thickness) = 0;
    virtual double GetLineThickness() const = 0;
    // Opacity, 0 to 1.
    virtual double GetAlphaValue() const = 0;
    // The colour-bar legend, or null.
    virtual CAnnotationColormap *GetAnnotation() = 0;

    // Drawing, on the GUI thread with the view's context current and the
    // program of GetShaderProgramId bound. overlay is true in the passes a
    // view draws without the depth test.
    virtual void Draw(bool overlay) = 0;
    // 1 (vectors) while it shows vectors, else its own program.
    virtual int GetShaderProgramId() const = 0;
    // Grows min..max by the drawable's points (under its own item
    // transform) mapped by view.
    virtual void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const = 0;
    // Its model-space box; minimum above maximum while it has no geometry.
    virtual DVector3D GetBoundsMin() const = 0;
    virtual DVector3D GetBoundsMax() const = 0;
    // Whether it is drawn as selected or highlighted; with checkSimulation
    // a simulation that hides selection or highlighting makes it false.
    virtual bool IsSelected(bool checkSimulation) const = 0;
    virtual bool IsHighlighted(bool checkSimulation) const = 0;

    // Picking.
    virtual SGLPickNode *GetPickTree() = 0;
    // Describes a picked primitive: the model point, its grid index, the
    // name of the variable shown, its value (DBL_MAX for none) and a text
    // that replaces the number when not empty.
    virtual void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                               double &value, QString &valueText) = 0;

    // The variables the drawable is coloured by, draws as arrows and
    // thresholds with (-1 for none).
    virtual qint64 GetScalarVariable() const = 0;
    virtual void SetScalarVariable(qint64 variableId) = 0;
    virtual qint64 GetVectorVariable() const = 0;
    virtual void SetVectorVariable(qint64 variableId) = 0;
    virtual qint64 GetThresholdVariable() const = 0;
    virtual void SetThresholdVariable(qint64 variableId) = 0;
    // Marks the geometry out of date.
    virtual void InvalidateGeometry() = 0;
    // Marks all prepared data out of date, so the next paint prepares again.
    virtual void InvalidateAll() = 0;
};

using DrawableList = QList<IDrawable *>;
