/*
 * Turns a planar cut into a selectable: it builds a plane intersector for one simulation in one
 * viewer, lends it to a drawable and answers integrals, extremes and item lists by forwarding to
 * it. Signals from the managers keep the cut current: a deleted subject is removed, a changed item
 * is marked pending and a new time is passed on. The intersector must exist before the drawable
 * borrows it and must last until the drawable lets go, which fixes the order of steps in
 * constructor and destructor.
 */
#include "selectables/coordinatesurfaceselectable.h"

#include "core/simulation.h"
#include "drawables/coordinatesurfacedrawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/drawableshell.h"
#include "selectables/planeintersector.h"

namespace
{
// The solution data filter, offered in the modules that have one.
const QVector<qint64> kSolutionFilter{7};

// The answer depends on the simulation's module at construction time. An id that finds no
// simulation counts as not offering the filter.
bool OffersSolutionFilter(qint64 simulationId)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation)
        return false;
    const qint64 module = simulation->GetModuleId();
    return module == 2 || module == 3 || module == 8;
}
} // namespace

// The base gets false for registration, because registering here waits until the intersector and
// the drawable are in place. Signals are connected last.
CCoordinateSurfaceSelectable::CCoordinateSurfaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId,
                                                           qint64 itemId, bool registerNow)
    : CSelectable(mask, simulationId, viewerId, itemId, false)
{
    SetColumnCount(3);
    SetCanCalculatePlaneIntersection(true);
    SetCanCalculateScalarExtreme(true);
    SetCanIntegrateForce(true);
    SetCanIntegrateScalar(true);
    SetBaseMask(2);
    SetBaseDataDockMask(2);
    SetSupportAnnotationColormap(true);
    if (OffersSolutionFilter(simulationId))
        SetAnalyzeDataFilterList(kSolutionFilter);

    // The intersector takes the viewer's time for the simulation itself.
    m_intersector = std::make_unique<CPlaneIntersector>(simulationId, viewerId, GetSelectableId());
    m_drawable = new CCoordinateSurfaceDrawable(simulationId, viewerId, itemId);
    // The drawable gets a plain pointer and the section keeps ownership, so the destructor has to
    // take the pointer back before it frees the intersector.
    m_drawable->SetPlaneCut(m_intersector.get());
    AddOwnDrawable(m_drawable);

    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);

    const CSelectableManager *selectables = CSelectableManager::Instance();
    // A direct connection runs the slot inside the emission, while the selectable being deleted
    // can still be asked for its id. A queued call could arrive after the object is gone.
    connect(selectables, &CSelectableManager::SignalSelectableDeleted, this,
            &CCoordinateSurfaceSelectable::SlotSelectableDeleted, Qt::DirectConnection);
    connect(selectables, &CSelectableManager::SignalUpdateSelectable, this,
            &CCoordinateSurfaceSelectable::SlotSelectableChanged, Qt::DirectConnection);
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged, this,
            &CCoordinateSurfaceSelectable::SlotSimulationTimeChanged, Qt::DirectConnection);
}

CCoordinateSurfaceSelectable::~CCoordinateSurfaceSelectable()
{
    // The shared list holds plain pointers, so a section left in it would dangle after this.
    AnimatingSurfaces().removeAll(this);
    // The base destructor announces this one's deletion; the slots of a
    // half-destroyed object must not hear it.
    disconnect(CSelectableManager::Instance(), nullptr, this, nullptr);
    disconnect(CSimulationManager::Instance(), nullptr, this, nullptr);
    // The drawable outlives this part of the object until the base disposes of it.
    m_drawable->SetPlaneCut(nullptr);
    // Freed only now that no signal can reach the slots and the drawable no longer points at it.
    m_intersector.reset();
}

QList<CCoordinateSurfaceSelectable *> &CCoordinateSurfaceSelectable::AnimatingSurfaces()
{
    // One list for all sections, created on the first call. It is handed out by reference, so
    // callers change the list itself.
    static QList<CCoordinateSurfaceSelectable *> surfaces;
    return surfaces;
}

DVector3D CCoordinateSurfaceSelectable::GetXYZ() const
{
    return Record().GetDVector3D(QStringLiteral("XYZ"), DVector3D());
}

void CCoordinateSurfaceSelectable::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable || !m_intersector)
        return;
    // The simulation is leaving the viewer with all its selectables: cutting
    // again after each of thousands of zones made closing quadratic.
    if (!CSimulationManager::Instance()->GetSimulationsInViewer(GetViewerId()).contains(GetSimulationId()))
        return;
    const qint64 id = selectable->GetSelectableId();
    // Most deletions concern selectables this section does not cut, and they must not cost a
    // viewer update.
    if (!m_intersector->GetSubjects().contains(id))
        return;
    m_intersector->RemoveSubject(id);
    CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
}

void CCoordinateSurfaceSelectable::SlotSelectableChanged(ISelectable *selectable)
{
    if (!selectable || !m_intersector)
        return;
    // Asks for the index among the intersector's items, not its subjects. A negative index means
    // the selectable takes no part in the cut, so nothing is marked or redrawn.
    const int index = m_intersector->IndexOfItem(selectable->GetSelectableId());
    if (index < 0)
        return;
    m_intersector->SetItemPending(index);
    CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
}

void CCoordinateSurfaceSelectable::SlotSimulationTimeChanged(qint64 viewerId, qint64 simulationId)
{
    // Both ids must match, since the same simulation can have a different time in another viewer.
    // Unlike the other two slots, this one asks for no viewer update itself.
    if (viewerId != GetViewerId() || simulationId != GetSimulationId() || !m_intersector)
        return;
    m_intersector->SetTime(CSimulationManager::Instance()->GetSimulationTime(viewerId, simulationId, false));
}

SScalarIntegral CCoordinateSurfaceSelectable::IntegrateScalar(qint64 scalarId, qint64 uId, qint64 vId, qint64 wId,
                                                              double time)
{
    // No null check is needed in these forwarding methods: the intersector is created in the
    // constructor and lives until the destructor.
    return m_intersector->IntegrateScalar(scalarId, uId, vId, wId, time);
}

QVector<SForceRecord> CCoordinateSurfaceSelectable::IntegrateForce(const DVector3D &direction,
                                                                   const QPair<double, double> &range, int count,
                                                                   const DVector3D &referencePoint,
                                                                   qint64 pressureId, qint64 uId, qint64 vId,
                                                                   qint64 wId, qint64 temperatureId,
                                                                   qint64 factorId, double time)
{
    return m_intersector->IntegrateForce(direction, range, count, referencePoint, pressureId, uId, vId, wId,
                                         temperatureId, factorId, time);
}

SExtremeInfo CCoordinateSurfaceSelectable::FindExtremes(qint64 variableId) const
{
    return m_intersector->FindExtremes(variableId);
}

QVector<qint64> CCoordinateSurfaceSelectable::GetIntersectedItems() const
{
    return m_intersector->GetItems();
}

void CCoordinateSurfaceSelectable::CutWithPlane(double time, const DVector4D &plane, QVector<DVector3D> &points,
                                                QVector<IVector3D> &nodesA, QVector<IVector3D> &nodesB,
                                                QVector<double> &weights, QVector<IVector3D> &triangles,
                                                CPolygonList &polylines,
                                                QVector<qint64> &nodePoints) const
{
    // The output containers are left exactly as passed in. A caller that reuses its buffers still
    // finds the earlier contents there.
    Q_UNUSED(time)
    Q_UNUSED(plane)
    Q_UNUSED(points)
    Q_UNUSED(nodesA)
    Q_UNUSED(nodesB)
    Q_UNUSED(weights)
    Q_UNUSED(triangles)
    Q_UNUSED(polylines)
    Q_UNUSED(nodePoints)
}

QPair<double, double> CCoordinateSurfaceSelectable::GetRangeAlongNormal(const DVector3D &normal, double time) const
{
    // The lower bound 1 lies above the upper bound 0, which no real range does, so the pair stands
    // for an empty range. Merging it by minimum and maximum without that test would turn 3 to 5
    // into 1 to 5.
    Q_UNUSED(normal)
    Q_UNUSED(time)
    return qMakePair(1.0, 0.0);
}
