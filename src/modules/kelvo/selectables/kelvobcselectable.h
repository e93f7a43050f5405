#pragma once
// CKelvoBCSelectable: a boundary condition of a zone in one view, a face
// selectable over the condition's index range. Conditions that couple a
// face with the opposite one (periodic, O-mesh) also show a partner surface
// on the opposite end plane of the same direction; for every other type the
// partner lies on the main surface and stays hidden.

#include "selectables/faceselectable.h"

class CKelvoBCSelectable : public CFaceSelectable
{
public:
    static constexpr int kPeriodic = 4;
    static constexpr int kOmesh = 5;

    // faceNumber: 2 * direction, plus 1 for the maximum face.
    CKelvoBCSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 zoneId, int faceNumber, int bcType,
                       qint64 bcId, bool registerNow);

    // Moves the partner to where the type wants it and refreshes the row.
    void SetBCType(int bcType);
    int GetBCType() const { return m_bcType; }
    // The id of the zone's "BC" entry this selectable shows.
    qint64 GetBCId() const { return m_bcId; }
    CSurfaceDrawable *GetPartnerDrawable() const { return m_partner; }
    // Periodic or O-mesh: the partner is shown on the opposite plane.
    static bool IsCoupledType(int bcType) { return bcType == kPeriodic || bcType == kOmesh; }

    // Both surfaces follow, and the row is refreshed after each. The range
    // setters pass every value on; the surfaces refuse what is out of range.
    void SetDirection(int direction) override;
    void SetPositions(const IVector3D &position) override;
    void SetPosition(int direction, qint64 index) override;
    void SetRangeStart(int direction, qint64 index) override;
    void SetRangeStarts(const IVector3D &start) override;
    void SetRangeEnd(int direction, qint64 index) override;
    void SetRangeEnds(const IVector3D &end) override;

    // Ordered by type, then by zone, unless an order was set.
    qint64 GetItemOrder() const override;
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    // The face's display state followed by the BC id; it loads only onto
    // the selectable of the same condition.
    QByteArray SaveDisplayState() const override;
    bool LoadDisplayState(const QByteArray &bytes) const override;

private:
    // The zone's dimension along direction; fallback without the zone.
    qint64 ZoneDimension(int direction, qint64 fallback) const;
    // "Idim", "Jdim" or "Kdim" of the main surface's direction.
    QString CoupledDirectionName() const;
    QString TypeName() const;

    int m_bcType = -1;
    qint64 m_bcId = -1;
    CSurfaceDrawable *m_partner = nullptr;
};
