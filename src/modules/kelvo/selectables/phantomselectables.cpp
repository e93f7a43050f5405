/*
 * Gives each of five phantom shapes a selectable that wraps one drawable and keeps no shape values
 * of its own. Each constructor creates the drawable, hands it to the base with AddOwnDrawable and
 * registers last, if asked to. SetValues writes straight into the drawable, and CloneForViewer
 * reads the values back from it, so a copy starts from the current shape and not from the one
 * first given. All copies are finished by one shared helper.
 */
#include "modules/kelvo/selectables/phantomselectables.h"

#include "drawables/flatgeometrydrawable.h"
#include "drawables/phantomdrawable.h"
#include "frame/selectablemanager.h"

namespace
{
// The version a copy reads its source's state record with.
constexpr double kPhantomCopyVersion = 1.7;

// The selectable takes radii as points and the drawable as pairs: x becomes first (inner) and y
// second (outer), so (0.5, 2) stays 0.5 inside and 2 outside.
QPair<double, double> PhantomRadiiPair(const QPointF &radii)
{
    return qMakePair(radii.x(), radii.y());
}

// The way back, needed for cloning; it must keep the same order, or a copy would swap its inner
// and outer radius.
QPointF PhantomRadiiPoint(const QPair<double, double> &radii)
{
    return QPointF(radii.first, radii.second);
}

// The copy, registered by its constructor, takes the source's settings and
// then its state record.
ISelectable *FinishPhantomCopy(CItemSelectable *copy, const CItemSelectable &source)
{
    // Taking the base class here lets all five shapes share these steps; the shape itself is
    // already in place from the copy's constructor.
    copy->CopySettingsFrom(&source);
    copy->LoadState(source.SaveState(), kPhantomCopyVersion);
    return copy;
}
} // namespace

CCylinderSelectable::CCylinderSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                         const QPointF &r0, const QPointF &r1, double span, bool registerNow)
    : CItemSelectable(mask, simulationId, viewerId, itemId, false)
{
    // The typed pointer is kept beside the one given to the base, because SetValues and
    // CloneForViewer need the cylinder's own methods.
    m_drawable = new CCylinderDrawable(simulationId, viewerId, itemId, PhantomRadiiPair(r0), PhantomRadiiPair(r1),
                                       span);
    AddOwnDrawable(m_drawable);
    // Comes after AddOwnDrawable, so the manager receives a selectable that already has its
    // drawable.
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

void CCylinderSelectable::SetValues(const QPointF &r0, const QPointF &r1, double span)
{
    // The first pair belongs to r0's end and the second to r1's, the same order as in the
    // constructor.
    m_drawable->SetValuePair(PhantomRadiiPair(r0));
    m_drawable->SetSecondValuePair(PhantomRadiiPair(r1));
    m_drawable->SetSpan(span);
}

ISelectable *CCylinderSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // The radii pass from pair to point here and back to pair in the copy's constructor, which
    // leaves the numbers unchanged.
    auto *copy = new CCylinderSelectable(GetMask(), GetSimulationId(), viewerId, itemId,
                                         PhantomRadiiPoint(m_drawable->GetValuePair()),
                                         PhantomRadiiPoint(m_drawable->GetSecondValuePair()), m_drawable->GetSpan(),
                                         true);
    return FinishPhantomCopy(copy, *this);
}

CEllipseSelectable::CEllipseSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, double a,
                                       double b, double span, bool registerNow)
    : CItemSelectable(mask, simulationId, viewerId, itemId, false)
{
    // The span is handed on with its sign, which decides the side the ellipse extends to.
    m_drawable = new CEllipseDrawable(simulationId, viewerId, itemId, a, b, span);
    AddOwnDrawable(m_drawable);
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

void CEllipseSelectable::SetValues(double a, double b, double span)
{
    m_drawable->SetA(a);
    m_drawable->SetB(b);
    // No absolute value is taken here either: changing a span from 2 to -2 has to reach the
    // drawable as -2.
    m_drawable->SetEllipseSpan(span);
}

ISelectable *CEllipseSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // The signed span is read back as it is, so a mirrored ellipse stays mirrored in the other
    // view.
    auto *copy = new CEllipseSelectable(GetMask(), GetSimulationId(), viewerId, itemId, m_drawable->GetA(),
                                        m_drawable->GetB(), m_drawable->GetEllipseSpan(), true);
    return FinishPhantomCopy(copy, *this);
}

CEllipsoidSelectable::CEllipsoidSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                           double a, double b, bool registerNow)
    : CItemSelectable(mask, simulationId, viewerId, itemId, false)
{
    // An ellipsoid is described by a and b alone; there is no span to set or to copy.
    m_drawable = new CEllipsoidDrawable(simulationId, viewerId, itemId, a, b);
    AddOwnDrawable(m_drawable);
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

void CEllipsoidSelectable::SetValues(double a, double b)
{
    m_drawable->SetA(a);
    m_drawable->SetB(b);
}

ISelectable *CEllipsoidSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // A value added to this shape has to be added here as well as in SetValues, or copies would
    // not get it.
    auto *copy = new CEllipsoidSelectable(GetMask(), GetSimulationId(), viewerId, itemId, m_drawable->GetA(),
                                          m_drawable->GetB(), true);
    return FinishPhantomCopy(copy, *this);
}

CFanSelectable::CFanSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                               const QVector<DVector3D> &points, double span, bool registerNow)
    : CItemSelectable(mask, simulationId, viewerId, itemId, false)
{
    m_drawable = new CFanDrawable(simulationId, viewerId, itemId, points, span);
    AddOwnDrawable(m_drawable);
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

void CFanSelectable::SetValues(const QVector<DVector3D> &points, double span)
{
    m_drawable->SetPoints(points);
    // The fan's drawable holds the extrusion length as its B value, so the span goes in through
    // SetB and CloneForViewer reads it with GetB.
    m_drawable->SetB(span);
}

ISelectable *CFanSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // The point list is taken from the drawable, so points set after construction are in the copy
    // too.
    auto *copy = new CFanSelectable(GetMask(), GetSimulationId(), viewerId, itemId, m_drawable->GetPoints(),
                                    m_drawable->GetB(), true);
    return FinishPhantomCopy(copy, *this);
}

CRegionSelectable::CRegionSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                     const DVector3D &start, const DVector3D &end, bool registerNow)
    : CItemSelectable(mask, simulationId, viewerId, itemId, false)
{
    m_drawable = new CRegionDrawable(simulationId, viewerId, itemId, start, end);
    AddOwnDrawable(m_drawable);
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

void CRegionSelectable::SetValues(const DVector3D &start, const DVector3D &end)
{
    // Both corners go over in one call, unlike the other shapes, whose values are set one after
    // another.
    m_drawable->SetCorners(start, end);
}

ISelectable *CRegionSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // Start and end are passed in the order the drawable returns them; nothing here sorts the
    // corners.
    auto *copy = new CRegionSelectable(GetMask(), GetSimulationId(), viewerId, itemId, m_drawable->GetStart(),
                                       m_drawable->GetEnd(), true);
    return FinishPhantomCopy(copy, *this);
}
