#pragma once
// What the simulation items and the simulation document use of a selectable:
// its identity and the few operations that tie it into the item hierarchy.

#include "core/geometry.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <QtGlobal>

class IDrawable;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

class ISelectable
{
public:
    virtual ~ISelectable() = default;

    virtual qint64 GetSelectableId() const = 0;
    virtual qint64 GetSimulationId() const = 0;
    virtual qint64 GetViewerId() const = 0;
    virtual qint64 GetItemId() const = 0;
    virtual qint64 GetMask() const = 0;

    // The selectable that represents its item in a viewer.
    virtual bool IsMainSelectable() const = 0;
    virtual void SetMainSelectable(bool main) = 0;
    virtual void SetSelected(bool selected) = 0;

    virtual ISelectable *GetParentSelectable() const = 0;
    virtual void SetParentSelectable(ISelectable *parent, bool flag) = 0;
    virtual void AddChildSelectable(ISelectable *child, bool flag) = 0;

    // Asks each drawable to rebuild.
    virtual void RefreshDrawables() = 0;
    // A registered copy for another viewer with this one's settings and state.
    virtual ISelectable *CloneToViewer(qint64 viewerId, qint64 itemId) = 0;
    // 0 outline, 1 wireframe, 2 shaded, 3 shaded wireframe, 4 contour, 5 node, 6 vector.
    virtual void SetDrawablesDisplayType(int displayType, int flag) = 0;

    // What the selectable registry uses besides.
    virtual qint64 GetBaseMask() const = 0;
    virtual bool IsSelected() const = 0;
    // Clearing it keeps the destructor from unregistering a selectable the
    // registry has already dropped.
    virtual void SetFlag(bool unregisterOnDestruction) = 0;
    // Destroys the selectable once control returns to the event loop.
    virtual void DeleteLater() = 0;
    // Bytes that identify the selectable within its item: its mask and the
    // item's reference.
    virtual QByteArray WriteReference() const = 0;
    virtual bool MatchesReference(const QByteArray &bytes) const = 0;
    virtual void GetBoundingBoxMin(DVector3D &lower) const = 0;
    virtual void GetBoundingBoxMax(DVector3D &upper) const = 0;
    virtual void GetValueRange(QPair<double, double> &range, bool flag) const = 0;
    // May hold -1 entries.
    virtual void GetVariableIds(QVector<qint64> &ids) const = 0;
    virtual QVector<qint64> GetAnalyzeDataFilterList() const = 0;

    // What the 3D views use besides. The selectable's drawables in drawing
    // order, with those of its sub-item children when asked.
    virtual QList<IDrawable *> GetDrawables(bool includeSubItems) const
    {
        Q_UNUSED(includeSubItems)
        return QList<IDrawable *>();
    }
    // The hover highlight of the selectable under a view's cursor.
    virtual bool IsHovered() const { return false; }
    virtual void SetHovered(bool hovered) { Q_UNUSED(hovered) }
    // What the status bar shows for the selectable under the cursor.
    virtual QString GetStatusbarString() const { return QString(); }
    // The selectable this one stands in for elsewhere, or null; a pick
    // counts it as selected when that one is.
    virtual ISelectable *GetLinked() const { return nullptr; }
    // A double click on it in a view (the selectable manager announces it).
    virtual void NotifyDoubleClicked() {}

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

    // What lists of selectables show: the sort key among sibling rows and
    // the texts of the selectable's columns.
    virtual qint64 GetItemOrder() const { return GetItemId(); }
    virtual qint64 GetColumnCount() const { return 1; }
    virtual QString GetColumnText(qint64 column) const { Q_UNUSED(column) return QString(); }
    // Whether a coordinate surface's plane can cut this selectable.
    virtual bool SupportsPlaneIntersection() const { return false; }
    // A coordinate surface: the ids of the selectables it cuts now; empty
    // for every other kind.
    virtual QVector<qint64> GetIntersectedItems() const { return QVector<qint64>(); }
};
