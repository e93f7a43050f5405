#pragma once
// A selectable as every other part of the system handles it: its identity,
// its settings record, its place in the per-view tree, its drawables and
// the computations it offers. The selectables layer gives the base of every
// kind; the layers below know selectables only through this interface.

#include "core/colormaps/colormap.h"
#include "core/extremeinfo.h"
#include "core/geometry.h"
#include "core/polygonlist.h"
#include "core/integrationrecords.h"
#include "core/transform.h"

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <QtGlobal>

class CAnnotationColormap;
class IDrawable;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

class ISelectable
{
public:
    virtual ~ISelectable() = default;

    // Clearing it keeps the destructor from unregistering a selectable the
    // registry has already dropped.
    virtual void SetFlag(bool unregisterOnDestruction) = 0;
    // Destroys the selectable once control returns to the event loop.
    virtual void DeleteLater() = 0;
    // Bytes that identify the selectable within its item: its mask and the
    // item's reference; the reader answers whether they name this one.
    virtual QByteArray SaveDisplayState() const = 0;
    virtual bool LoadDisplayState(const QByteArray &bytes) const = 0;
    // State records: what the selectable shows (its drawables' states and
    // its kind's settings). The load answers true when the record was
    // applied or already matched; version is the enclosing record's.
    virtual QByteArray SaveState() const { return QByteArray(); }
    virtual bool LoadState(const QByteArray &bytes, double version)
    {
        Q_UNUSED(bytes)
        Q_UNUSED(version)
        return false;
    }
    // The main flag, status-bar text, colour-bar support and mask of source.
    virtual void CopySettingsFrom(const ISelectable *source) = 0;

    // The per-view tree. Every link is held on both sides; the parent does
    // not own its children.
    virtual ISelectable *GetParent() const = 0;
    // Null detaches; subItem files this one among the parent's sub-items.
    virtual void SetParent(ISelectable *parent, bool subItem) = 0;
    virtual bool IsSubItem() const = 0;
    virtual void SetSubItem(bool subItem) = 0;
    virtual QList<ISelectable *> GetAttachedTo() const = 0;
    virtual void AttachTo(ISelectable *host) = 0;
    virtual void DetachFrom(ISelectable *host) = 0;
    // The ordinary children only.
    virtual QList<ISelectable *> GetChildren() const = 0;
    virtual void AddChild(ISelectable *child, bool subItem) = 0;
    virtual void RemoveChild(ISelectable *child) = 0;
    // This one (when its mask fits) and its ancestors that fit; mask -1 also
    // brings the attached-to entries.
    virtual QList<ISelectable *> GetLineage(qint64 mask, bool throughSubItem) const = 0;
    // The selectable's drawables in drawing order, then its children's, then,
    // when asked, its sub-items'.
    virtual QList<IDrawable *> GetDrawables(bool includeSubItems) const = 0;

    // The selectable that represents its item in a viewer.
    virtual bool IsMainSelectable() const = 0;
    virtual void SetMainSelectable(bool main) = 0;
    virtual bool IsSelected() const = 0;
    virtual void SetSelected(bool selected) = 0;
    // The hover highlight of the selectable under a view's cursor.
    virtual bool IsHovered() const = 0;
    virtual void SetHovered(bool hovered) = 0;
    // A double click on it in a view (the selectable manager announces it).
    virtual void NotifyDoubleClicked() = 0;
    // Sort key among sibling rows of the item panel.
    virtual qint64 GetItemOrder() const = 0;
    virtual void SetItemOrder(qint64 order) = 0;
    // What the status bar shows for the selectable under the cursor.
    virtual QString GetStatusbarString() const = 0;
    virtual void SetStatusbarString(const QString &text) = 0;
    virtual void SetColumnCount(qint64 count) = 0;
    virtual qint64 GetColumnCount() const = 0;
    virtual QString GetColumnText(qint64 column) const = 0;
    virtual void SetColumnText(qint64 column, const QString &text) = 0;
    // Type bits chosen by the module that made the selectable.
    virtual qint64 GetMask() const = 0;
    virtual void SetMask(qint64 mask) = 0;
    // The post-processing kind: 1 surface, 2 coordinate surface, 3 ISO
    // surface, 4 extreme point, 5 streamline; 0 for none.
    virtual qint64 GetBaseMask() const = 0;
    virtual void SetBaseMask(qint64 mask) = 0;
    virtual void SetUnifyType(qint64 type) = 0;
    virtual qint64 GetUnifyType() const = 0;
    // The post-processing dock that takes the selectable on a double click.
    virtual qint64 GetBaseDataDockMask() const = 0;
    virtual void SetBaseDataDockMask(qint64 mask) = 0;
    virtual qint64 GetSimulationId() const = 0;
    virtual void SetSimulationId(qint64 simulationId) = 0;
    virtual qint64 GetViewerId() const = 0;
    // Moves the drawables of the selectable and its ordinary children along.
    virtual void SetViewerId(qint64 viewerId) = 0;
    virtual qint64 GetItemId() const = 0;
    virtual void SetItemId(qint64 itemId) = 0;
    virtual qint64 GetSelectableId() const = 0;
    virtual void SetSelectableId(qint64 selectableId) = 0;
    // A registered copy for another viewer with this one's settings and state.
    virtual ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) = 0;
    virtual QIcon GetIcon() const = 0;

    // Display, forwarded to the drawables.
    // Marks every drawable of the selectable and its children out of date.
    virtual void InvalidateDrawables() = 0;
    // 0 outline, 1 wireframe, 2 shaded, 3 shaded wireframe, 4 contour, 5 node, 6 vector.
    virtual void SetDisplayType(int displayType, bool includeSubItems) = 0;
    virtual void GetBoundingBoxMin(DVector3D &lower) const = 0;
    virtual void GetBoundingBoxMax(DVector3D &upper) const = 0;
    virtual void GetValueRange(QPair<double, double> &range, bool flag) const = 0;
    // May hold -1 entries.
    virtual void GetVariableIds(QVector<qint64> &ids) const = 0;
    virtual bool IsSupportAnnotationColormap() const = 0;

    // Display settings forwarded to the drawables, and their copying.
    // Setters reach the own and the children's drawables, with includeSubItems
    // the sub-items' too. Getters read the first drawable (the first of
    // GetDrawables(false)) or, where they combine all, answer a check state
    // (0 none or off, 1 mixed, 2 on), a common id (-1 none, -2 mixed) or a
    // common count (0 none, -1 mixed).
    virtual bool IsVisible(bool includeSubItems) const = 0;
    virtual void SetVisible(bool visible, bool includeSubItems) = 0;
    virtual void SetNodeVisible(bool visible, bool includeSubItems) = 0;
    virtual void SetDisplayOnNodes(bool onNodes, bool includeSubItems) = 0;
    virtual bool IsDisplayOnNodes() const = 0;
    virtual int GetDisplayType() const = 0;
    // Opacity in percent: 100 opaque, 0 transparent.
    virtual void SetAlphaPercent(qint64 percent, bool includeSubItems) = 0;
    virtual void SetDrawContours(bool draw, bool includeSubItems) = 0;
    virtual int GetDrawContours() const = 0;
    virtual void SetContourCount(qint64 count, bool includeSubItems) = 0;
    virtual qint64 GetContourCount() const = 0;
    virtual void SetScalarVariableId(qint64 variableId, bool includeSubItems) = 0;
    virtual qint64 GetScalarVariableId() const = 0;
    virtual void SetVectorVariableId(qint64 variableId, bool includeSubItems) = 0;
    virtual qint64 GetVectorVariableId() const = 0;
    virtual void SetVectorPlane(qint64 plane, bool includeSubItems) = 0;
    virtual qint64 GetVectorPlane() const = 0;
    virtual void SetVectorSkip(qint64 skip, bool includeSubItems) = 0;
    virtual qint64 GetVectorSkip() const = 0;
    virtual void SetVectorHeadScale(double scale, bool includeSubItems) = 0;
    virtual double GetVectorHeadScale() const = 0;
    virtual void SetVectorBodyScale(double scale, bool includeSubItems) = 0;
    virtual double GetVectorBodyScale() const = 0;
    virtual void SetThresholdEnable(bool enable, bool includeSubItems) = 0;
    virtual int GetThresholdEnable() const = 0;
    virtual void SetThresholdVariableId(qint64 variableId, bool includeSubItems) = 0;
    virtual qint64 GetThresholdVariableId() const = 0;
    virtual void SetThresholdRange(double low, double high, bool includeSubItems) = 0;
    // (1.0, 0.0) without drawables, (2.0, 0.0) when they differ.
    virtual QPair<double, double> GetThresholdRange() const = 0;
    virtual void SetGeometricColor(bool geometric, bool includeSubItems) = 0;
    virtual bool IsGeometricColor() const = 0;
    // The values as last prepared; false when no drawable holds any.
    virtual bool GetStoredValueRange(QPair<double, double> &range) const = 0;
    // The smallest (largest) value of every drawable, hidden ones too, into
    // value; where it lies.
    virtual DVector3D GetMinimumPoint(double &value) const = 0;
    virtual DVector3D GetMaximumPoint(double &value) const = 0;
    virtual void SetShowHoles(bool show, bool includeSubItems) = 0;
    virtual void SetShadeColor(const QColor &color, bool includeSubItems) = 0;
    virtual QColor GetShadeColor() const = 0;
    virtual void SetWireframeColor(const QColor &color, bool includeSubItems) = 0;
    virtual QColor GetWireframeColor() const = 0;
    virtual void SetLineThickness(double thickness, bool includeSubItems) = 0;
    virtual double GetLineThickness() const = 0;
    virtual void SetColormap(const SColormap &colormap, bool includeSubItems) = 0;
    virtual SColormap GetColormap() const = 0;
    virtual int GetColormapIndex() const = 0;
    virtual void SetColormapRange(double minimum, double maximum, bool includeSubItems) = 0;
    virtual void SetColormapBindToLocal(bool bind, bool includeSubItems) = 0;
    virtual int GetColormapBindToLocal() const = 0;
    virtual void SaveColormap() = 0;
    virtual void RestoreColormap() = 0;
    virtual void SetPreviewVisible(bool visible, bool includeSubItems) = 0;
    virtual void SetPreviewTransform(const STransform &transform) = 0;
    // The first drawable's colour legend, or null.
    virtual CAnnotationColormap *GetAnnotationColormap() const = 0;
    // Copies this one's display settings onto target, its own drawables and
    // its children's.
    virtual void CopyDisplayTo(ISelectable *target) = 0;
    // Copies them onto every selectable of this one's kind in its viewer and
    // simulation.
    virtual void CopyDisplayToAllOfKind() = 0;

    // Computations offered on the selectable. The Supports queries also ask
    // the selectables of the item's children when this is the main one.
    virtual QVector<qint64> GetAnalyzeDataFilterList() const = 0;
    virtual void SetAnalyzeDataFilterList(const QVector<qint64> &filters) = 0;
    virtual bool SupportsPlaneIntersection() const = 0;
    virtual bool CanCalculatePlaneIntersection() const = 0;
    virtual void SetCanCalculatePlaneIntersection(bool can) = 0;
    virtual bool SupportsISOSurface() const = 0;
    virtual bool CanCalculateISOSurface() const = 0;
    virtual void SetCanCalculateISOSurface(bool can) = 0;
    virtual bool SupportsScalarExtreme() const = 0;
    virtual bool CanCalculateScalarExtreme() const = 0;
    virtual void SetCanCalculateScalarExtreme(bool can) = 0;
    // Integrations at a time: a scalar and its flux over the selectable, and pressure and viscous forces per slab.
    virtual SScalarIntegral IntegrateScalar(qint64 scalarId, qint64 uId, qint64 vId, qint64 wId, double time) = 0;
    virtual QVector<SForceRecord> IntegrateForce(const DVector3D &direction, const QPair<double, double> &range,
                                                 int count, const DVector3D &referencePoint, qint64 pressureId,
                                                 qint64 uId, qint64 vId, qint64 wId, qint64 temperatureId,
                                                 qint64 factorId, double time) = 0;
    virtual bool CanIntegrateScalar() const = 0;
    virtual void SetCanIntegrateScalar(bool can) = 0;
    virtual bool CanIntegrateForce() const = 0;
    virtual void SetCanIntegrateForce(bool can) = 0;
    // Extremes: the smallest and largest value of a variable over the
    // selectable at its viewer's time; the initial record for -1 or an
    // unknown variable.
    virtual SExtremeInfo FindExtremes(qint64 variableId) const = 0;
    // Plane cuts of the selectable's part of its item's grid; the range (1.0, 0.0) meets nothing.
    virtual void CutWithPlane(double time, const DVector4D &plane, QVector<DVector3D> &points,
                              QVector<IVector3D> &nodesA, QVector<IVector3D> &nodesB, QVector<double> &weights,
                              QVector<IVector3D> &triangles, CPolygonList &polylines,
                              QVector<qint64> &nodePoints) const = 0;
    virtual QPair<double, double> GetRangeAlongNormal(const DVector3D &normal, double time) const = 0;

    // What the 3D views use besides. The selectable this one stands in for
    // elsewhere, or null; a pick counts it as selected when that one is.
    virtual ISelectable *GetLinked() const { return nullptr; }

    // A selectable that accepts view input sees a view's events before the
    // view while it is the hover candidate; each hook returns true when it
    // consumed the event.
    virtual bool AcceptsViewInput() const { return false; }
    virtual bool OnViewKeyPress(QKeyEvent *event) { Q_UNUSED(event) return false; }
    virtual bool OnViewKeyRelease(QKeyEvent *event) { Q_UNUSED(event) return false; }
    virtual bool OnViewMousePress(QMouseEvent *event) { Q_UNUSED(event) return false; }
    virtual bool OnViewMouseMove(QMouseEvent *event) { Q_UNUSED(event) return false; }
    virtual bool OnViewMouseRelease(QMouseEvent *event) { Q_UNUSED(event) return false; }
    virtual bool OnViewDoubleClick(QMouseEvent *event) { Q_UNUSED(event) return false; }
    virtual bool OnViewWheel(QWheelEvent *event) { Q_UNUSED(event) return false; }

    // A coordinate surface: the ids of the selectables it cuts now; empty
    // for every other kind.
    virtual QVector<qint64> GetIntersectedItems() const { return QVector<qint64>(); }
};
