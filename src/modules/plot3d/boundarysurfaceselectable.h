#pragma once
// CBoundarySurfaceSelectable: the surface of one named boundary face of a
// structured block; its name leads its hover text and item-panel row.

#include "selectables/surfaceselectable.h"

class CBoundarySurfaceSelectable : public CSurfaceSelectable
{
public:
    CBoundarySurfaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, int direction,
                               qint64 constantIndex, const IVector3D &lowest, const IVector3D &highest,
                               bool registerNow);
    ~CBoundarySurfaceSelectable() override;

    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;

    void SetName(const QString &name) { m_name = name; }
    QString GetName() const { return m_name; }

private:
    QString m_name;
};
