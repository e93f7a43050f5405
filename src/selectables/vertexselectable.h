#pragma once
// CVertexSelectable: a vertex item shown as one point in the 3D view; the
// position lives in the record under "XYZ".

#include "selectables/itemselectable.h"

class CPointDrawable;

class CVertexSelectable : public CItemSelectable
{
public:
    CVertexSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerNow);

    // Stores the position (the unset value (999999, 999999, 999999) removes
    // the key), moves the point there and redraws the simulation's views.
    virtual void SetPosition(const DVector3D &position);
    // The stored position, (0, 0, 0) when none is stored.
    virtual DVector3D GetPosition() const;

    CPointDrawable *GetPointDrawable() const { return m_pointDrawable; }

    // The copy for another view takes the position too (selectableclones.cpp).
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;

private:
    CPointDrawable *m_pointDrawable = nullptr;
};
