#pragma once
// CKelvoForcingSelectable: a forcing shown in a 3D view as two index boxes,
// one in each side's zone, standing on the side's face and reaching "Logi"
// index layers into the zone. Each box is six constant-index surfaces.

#include "core/geometry.h"
#include "selectables/itemselectable.h"

#include <QColor>

class CSurfaceDrawable;

class CKelvoForcingSelectable : public CItemSelectable
{
public:
    CKelvoForcingSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, qint64 zone0,
                            qint32 face0, const IVector3D &min0, const IVector3D &max0, qint64 zone1, qint32 face1,
                            const IVector3D &min1, const IVector3D &max1, qint64 logi, bool registerNow);

    // Each does nothing for the stored value. A new zone brings its whole
    // range and face kmin.
    void SetZoneId(int side, qint64 zoneId);
    void SetFace(int side, qint32 face);
    void SetIJKMin(int side, const IVector3D &minimum);
    void SetIJKMax(int side, const IVector3D &maximum);
    void SetLogi(qint64 logi);

    // The look of one side's six surfaces; no redraw is asked for.
    void SetSideColor(int side, const QColor &color);
    void SetSideDisplayType(int side, int type);

    // Recomputes a side's box from its zone's dimensions and moves its
    // surfaces there.
    void RefreshSide(int side);

    qint64 GetZoneId(int side) const { return m_sides[Side(side)].zoneId; }
    qint32 GetFace(int side) const { return m_sides[Side(side)].face; }
    IVector3D GetIJKMin(int side) const { return m_sides[Side(side)].minimum; }
    IVector3D GetIJKMax(int side) const { return m_sides[Side(side)].maximum; }
    qint64 GetLogi() const { return m_logi; }
    // Side s's surfaces in the order I low, I high, J low, J high, K low,
    // K high.
    CSurfaceDrawable *GetSideSurface(int side, int index) const;
    // The box a side's surfaces span.
    void GetSideBox(int side, IVector3D &low, IVector3D &high) const;

    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;

private:
    struct SSide
    {
        qint64 zoneId = -1;
        qint32 face = 4;
        IVector3D minimum;
        IVector3D maximum;
        CSurfaceDrawable *surfaces[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    };

    static int Side(int side) { return side == 1 ? 1 : 0; }
    IVector3D ZoneDimensions(qint64 zoneId) const;
    QString ZoneName(int side) const;

    SSide m_sides[2];
    qint64 m_logi = 0;
};
