#pragma once
// What the simulation items and the simulation document use of a selectable:
// its identity and the few operations that tie it into the item hierarchy.

#include <QtGlobal>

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
};
