#pragma once
// CKelvoEnvelopeSelectable: an envelope of a zone in one view, the index
// box start..end drawn as six constant-index surfaces of the zone.

#include "core/geometry.h"
#include "selectables/selectable.h"

class CSurfaceDrawable;

class CKelvoEnvelopeSelectable : public CSelectable
{
public:
    CKelvoEnvelopeSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 zoneId,
                             const IVector3D &start, const IVector3D &end, qint64 envelopeId, bool registerNow);

    // Each changed component moves the box's surfaces and refreshes the row
    // once; an unchanged corner does nothing. The surfaces refuse a start
    // beyond their end (and an end before their start or beyond the zone).
    void SetIJKMin(const IVector3D &start);
    void SetIJKMax(const IVector3D &end);
    IVector3D GetIJKMin() const { return m_start; }
    IVector3D GetIJKMax() const { return m_end; }
    // The id of the zone's "Envelope" entry this selectable shows.
    qint64 GetEnvelopeId() const { return m_envelopeId; }
    // In the order I start, J start, K start, I end, J end, K end.
    CSurfaceDrawable *GetSurface(int index) const;

    // Ordered by envelope, then by zone, unless an order was set.
    qint64 GetItemOrder() const override;
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;

private:
    IVector3D m_start;
    IVector3D m_end;
    qint64 m_envelopeId = -1;
    CSurfaceDrawable *m_surfaces[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};
