#pragma once
// CFaceSelectable: the surface selectable of one whole block face, known by
// its face number (0 I-min, 1 I-max, 2 J-min, 3 J-max, 4 K-min, 5 K-max).

#include "selectables/surfaceselectable.h"

class CFaceSelectable : public CSurfaceSelectable
{
public:
    CFaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, int faceNumber,
                    bool registerNow);

    // Hover and item-panel texts (selectabletexts.cpp) and the copy for
    // another view (selectableclones.cpp).
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    // Identity: the selectable base's (not the surface's) and the face
    // number (surfacestate.cpp).
    QByteArray SaveDisplayState() const override;
    bool LoadDisplayState(const QByteArray &bytes) const override;
};
