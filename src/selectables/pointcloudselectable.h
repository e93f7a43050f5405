#pragma once
// CPointCloudSelectable: a list of points, such as the sample points of a
// data filter, shown by one point-cloud drawable; it has no item-panel
// columns.

#include "selectables/selectable.h"

class CPointCloudDrawable;

// Gives a drawable the look of point clouds and polygon packs: Qt's gray as
// its wireframe (and, with shade, its shade) colour, and the preferred line
// thickness as single precision holds it.
void ApplyPlainGrayLook(IDrawable *drawable, bool shade);

class CPointCloudSelectable : public CSelectable
{
public:
    CPointCloudSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                          const QVector<DVector3D> &points, bool registerNow);

    CPointCloudDrawable *GetPointCloudDrawable() const { return m_drawable; }
    // Replaces the cloud's points; the drawable prepares them again.
    void SetPoints(const QVector<DVector3D> &points);

    // Hover and item-panel texts (selectabletexts.cpp) and the copy for
    // another view (selectableclones.cpp).
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;

private:
    CPointCloudDrawable *m_drawable = nullptr;
};
