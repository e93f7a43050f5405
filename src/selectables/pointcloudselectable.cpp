/*
 * Shows a list of points through a single point-cloud drawable that the base class owns and
 * disposes of. The constructor makes, attaches and styles the drawable before any registration, so
 * the manager receives a finished selectable. Later changes of the points go straight to that
 * drawable.
 */
#include "selectables/pointcloudselectable.h"

#include "core/services/preferences.h"
#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"

void ApplyPlainGrayLook(IDrawable *drawable, bool shade)
{
    const QColor gray(Qt::gray);
    drawable->SetWireframeColor(gray);
    if (shade)
        drawable->SetShadeColor(gray);
    const double thickness = CPreferences::Instance()->GetDouble(QStringLiteral("Display.LineThickness"), 2.0);
    drawable->SetLineThickness(double(float(thickness)));
}

CPointCloudSelectable::CPointCloudSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                             const QVector<DVector3D> &points, bool registerNow)
    : CSelectable(mask, simulationId, viewerId, itemId, false)
{
    // Zero must be stored, since the base reports one column by default.
    SetColumnCount(0);
    m_drawable = new CPointCloudDrawable(points, simulationId, viewerId, itemId);
    AddOwnDrawable(m_drawable);
    ApplyPlainGrayLook(m_drawable, false);
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

void CPointCloudSelectable::SetPoints(const QVector<DVector3D> &points)
{
    GetPointCloudDrawable()->SetPoints(points);
}
