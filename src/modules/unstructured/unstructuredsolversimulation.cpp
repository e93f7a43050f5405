/*
 * Keeps the items, selection answers, post-processing objects and free-stream values that
 * simulations of unstructured solvers have in common. The concrete solver supplies the record
 * through GetSolverRecord and the items through NewItem, and CreateItem numbers and inserts them.
 * Requests in that record are filed by item id, so the removal methods read the ids before the
 * items go. Selection queries mostly pass to UnstructuredSelection, while new surfaces and
 * streamlines are finished through SelectNew. The flow getters read the record afresh at each call
 * and replace implausible values, so density and velocity can be computed from any record.
 */
#include "modules/unstructured/unstructuredsolversimulation.h"

#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"
#include "modules/solverfiles/model/recordscopes.h"
#include "modules/unstructured/unslogitem.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredselection.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/drawableshell.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/streamline/streamlineselectable.h"

#include <cmath>

namespace
{
const QString kSolverSimulationId = QStringLiteral("#SimulationId");
const QString kFlowGamma = QStringLiteral("Flow.Gamma");
const QString kFlowR = QStringLiteral("Flow.R");
const QString kFlowPressure = QStringLiteral("Flow.Pressure");
const QString kFlowTemperature = QStringLiteral("Flow.Temperature");
const QString kFlowVelocity = QStringLiteral("Flow.Velocity");
// The solver record's "not set" and its defaults of these keys.
constexpr double kNotSet = 999999.0;
constexpr double kDefaultPressure = 101325.0;
constexpr double kDefaultTemperature = 288.0;
// Dry air, and the free stream assumed where the record gives none.
constexpr double kAirGamma = 1.4;
constexpr double kAirGasConstant = 287.22;
constexpr double kAssumedMach = 0.4;

CSelectableManager *Selectables()
{
    return CSelectableManager::Instance();
}

// The announcement, selection and redraw of a new post-processing object.
void SelectNew(ISimulation &simulation, qint64 viewerId, ISelectable *made)
{
    made->NotifyDoubleClicked();
    Selectables()->Select(viewerId, simulation.GetSimulationId(), made);
    // Comes last so that the redraw already finds the new object selected.
    simulation.RefreshItems();
}
} // namespace

CUnstructuredSolverSimulation::CUnstructuredSolverSimulation(qint64 moduleId, const QString &kindName)
    : ISimulation(moduleId), m_kindName(kindName)
{
    SetName(kindName);
}

CUnstructuredSolverSimulation::~CUnstructuredSolverSimulation()
{
    // The derived part is already destroyed here and GetSolverRecord is pure virtual in this
    // class, so the class's own DeleteAllItems, which calls it, must not be used. The qualified
    // base version leaves the record alone.
    ISimulation::DeleteAllItems();
}

void CUnstructuredSolverSimulation::SetSimulationId(qint64 id)
{
    ISimulation::SetSimulationId(id);
    // Needs the derived object's record, so this method must not be called from this class's
    // constructor.
    GetSolverRecord().SetInt64(kSolverSimulationId, id, -1);
}

// ------------------------------------------------------------ items

qint64 CUnstructuredSolverSimulation::CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex,
                                                 qint64 itemId, qint64 secondaryKey)
{
    Q_UNUSED(subKind)
    CItem *item = NewItem(kind);
    // An unknown kind ends here, before an id is asked for or the list is touched.
    if (!item)
        return -1;
    // A given id is kept, which lets an item come back under the id its requests in the solver
    // record are filed under.
    const qint64 id = itemId == -1 ? GetNextItemId() : itemId;
    item->SetItemId(id);
    item->SetSecondaryKey(secondaryKey);
    item->SetSimulationId(GetSimulationId());
    // With three items in the list, -1 becomes index 3, just past the last one.
    InsertItem(item, listIndex == -1 ? GetItemCount() : listIndex);
    if (createSelectables)
        item->CreateSelectables(-1);
    return id;
}

void CUnstructuredSolverSimulation::RemoveItemsOfKind(qint64 kind)
{
    // During a reload the flag is set and the requests stay, ready for the items that return under
    // the same ids.
    if (!m_keepItemRequests) {
        // Must run before the base call below, since the ids can only be read while the items
        // exist.
        for (const CItem *item : GetItemsOfKind(kind))
            RecordScopes::RemoveItemRequests(GetSolverRecord(), item->GetItemId());
    }
    ISimulation::RemoveItemsOfKind(kind);
}

void CUnstructuredSolverSimulation::DeleteAllItems()
{
    QList<CItem *> items;
    // TakeItemAt has to shorten the list or this loop would not end. The local list then holds the
    // only pointers this method uses to delete the items.
    while (GetItemCount() > 0)
        items.append(TakeItemAt(0));
    for (CItem *item : qAsConst(items)) {
        // The id is read from the item, so this has to precede the delete.
        RecordScopes::RemoveItemRequests(GetSolverRecord(), item->GetItemId());
        delete item;
    }
}

qint64 CUnstructuredSolverSimulation::AddLogItem(const QString &logName, const QString &logFile)
{
    // Selectables are held back here because the log has not been read yet; they are made at the
    // end, once the item has its content.
    const qint64 id = CreateItem(kLogKind, -1, false, -1, -1, 0);
    auto *item = dynamic_cast<CUnsLogItem *>(GetItem(id, -1));
    if (id == -1 || !item)
        return -1;
    item->SetNamePart(logName, 0);
    item->SetString(QStringLiteral("LogName"), logName, QString());
    // ReadLogFile is given no path, so the name has to be stored before it is called.
    item->SetString(QStringLiteral("FileName"), logFile, QString());
    item->ReadLogFile();
    item->CreateSelectables(-1);
    return id;
}

qint64 CUnstructuredSolverSimulation::SumFlags(const QVector<qint64> &flags)
{
    // Adding equals a bitwise union only while no bit repeats: 4 and 8 give 12, but 4 twice gives
    // 8, which is another mask. An empty list gives 0.
    qint64 sum = 0;
    for (qint64 flag : flags)
        sum += flag;
    return sum;
}

// ------------------------------------------------------------ selection

bool CUnstructuredSolverSimulation::IsSingleSelection(qint64 viewerId) const
{
    return UnstructuredSelection::IsSingleSelection(*this, viewerId);
}

bool CUnstructuredSolverSimulation::IsUniformSelection(qint64 viewerId) const
{
    return UnstructuredSelection::IsUniformSelection(*this, viewerId);
}

bool CUnstructuredSolverSimulation::HasSelectedDerivedObjects(qint64 viewerId) const
{
    return UnstructuredSelection::HasSelectedDerivedObjects(*this, viewerId);
}

bool CUnstructuredSolverSimulation::HasSelectedBlocks(qint64 viewerId) const
{
    return UnstructuredSelection::HasSelectedBlocks(*this, viewerId);
}

bool CUnstructuredSolverSimulation::CanActivateSelection(qint64 viewerId)
{
    return IsSingleSelection(viewerId);
}

bool CUnstructuredSolverSimulation::CanDeleteSelection(qint64 viewerId)
{
    return !Selectables()->GetSelectedSelectables(viewerId, GetSimulationId(), -1).isEmpty();
}

bool CUnstructuredSolverSimulation::CanDuplicateSelection(qint64 viewerId)
{
    return HasSelectedBlocks(viewerId);
}

bool CUnstructuredSolverSimulation::CanTransformSelection(qint64 viewerId)
{
    return HasSelectedBlocks(viewerId);
}

bool CUnstructuredSolverSimulation::IsSelectionShown() const
{
    // Only the origin is passed on, so the answer is the same for every viewer and does not depend
    // on what is selected.
    return UnstructuredSelection::IsSelectionHighlightAllowed(m_origin);
}

bool CUnstructuredSolverSimulation::IsHighlightShown() const
{
    return UnstructuredSelection::IsSelectionHighlightAllowed(m_origin);
}

void CUnstructuredSolverSimulation::DeleteSelection(qint64 viewerId)
{
    UnstructuredSelection::DeleteSelected(*this, viewerId);
}

void CUnstructuredSolverSimulation::SelectAdjacent(qint64 viewerId)
{
    Q_UNUSED(viewerId)
}

// ------------------------------------------------------------ post-processing

qint64 CUnstructuredSolverSimulation::CreateCoordinateSurfaceSelectable(qint64 viewerId, bool select)
{
    const qint64 simulationId = GetSimulationId();
    auto *surface = new CCoordinateSurfaceSelectable(UnstructuredSelection::kCoordinateSurfaceMask, simulationId,
                                                     viewerId, -1, true);
    const qint64 selectableId = surface->GetSelectableId();
    // A caller passing false gets a surface with no subjects set, no plane reset and no refresh of
    // the items.
    if (!select)
        return selectableId;
    // The subjects are gathered before SelectNew runs, because that call changes the selection
    // they are read from.
    QVector<qint64> subjects;
    for (const ISelectable *s : Selectables()->GetSelectedSelectables(viewerId, simulationId, -1)) {
        if (s->CanCalculatePlaneIntersection())
            subjects.append(s->GetSelectableId());
    }
    // Reached also when something is selected but none of it can be cut by a plane.
    if (subjects.isEmpty()) {
        for (qint64 itemId : GetItemIdsOfKind(kBlockKind)) {
            for (const ISelectable *s : Selectables()->GetSelectablesOfSubItem(viewerId, simulationId, itemId,
                                                                               CUnsBlock::kBlockMask)) {
                subjects.append(s->GetSelectableId());
                // One selectable stands for each block, so a block is not cut twice. With three
                // blocks, one of them without a block selectable in this viewer, two subjects
                // result.
                break;
            }
        }
    }
    CPlaneIntersector *intersector = surface->GetIntersector();
    intersector->SetSubjects(subjects);
    // Follows SetSubjects because the plane is reset to fit the subjects just given.
    intersector->ResetPlane();
    SelectNew(*this, viewerId, surface);
    return selectableId;
}

qint64 CUnstructuredSolverSimulation::CreateISOSurfaceSelectable(qint64 viewerId, bool select)
{
    // The leading :: is needed: inside the class the plain name finds this two-argument member
    // instead of the free function.
    return ::CreateISOSurfaceSelectable(this, viewerId, select, UnstructuredSelection::kIsoSurfaceMask);
}

qint64 CUnstructuredSolverSimulation::CreateExtremePoints(qint64 viewerId, bool select)
{
    return UnstructuredSelection::CreateExtremePoints(*this, viewerId, select);
}

qint64 CUnstructuredSolverSimulation::CreateStreamlineSelectable(qint64 viewerId, bool select)
{
    const qint64 simulationId = GetSimulationId();
    auto *streamline = new CStreamlineSelectable(
        UnstructuredSelection::kStreamlineMask, simulationId, viewerId, -1, true,
        new TOwnableDrawable<CMultiLineDrawable>(simulationId, viewerId, -1),
        new TOwnableDrawable<CPointCloudDrawable>(simulationId, viewerId, -1));
    // Started before the branch, so the index is built whether or not the streamline gets
    // selected.
    streamline->StartSpatialIndexBuild();
    if (select) {
        SelectNew(*this, viewerId, streamline);
        return streamline->GetSelectableId();
    }
    // SelectNew refreshes by itself, so only the unselected path needs this call.
    RefreshItems();
    return streamline->GetSelectableId();
}

// ------------------------------------------------------------ free stream

double CUnstructuredSolverSimulation::GetGamma() const
{
    const double gamma = GetSolverRecord().GetDouble(kFlowGamma, kNotSet);
    // The limits are exclusive. A missing key reads as 999999, which lies above 100 and so gives
    // 1.4; a stored 1.0 is replaced as well.
    return gamma > 1.0 && gamma < 100.0 ? gamma : kAirGamma;
}

double CUnstructuredSolverSimulation::GetGasConstant() const
{
    const double r = GetSolverRecord().GetDouble(kFlowR, kNotSet);
    // The upper limit must stay below kNotSet, or a missing key would be returned as a gas
    // constant of 999999.
    return r > 0.0 && r < 100000.0 ? r : kAirGasConstant;
}

double CUnstructuredSolverSimulation::GetFreeStreamPressure() const
{
    const double pressure = GetSolverRecord().GetDouble(kFlowPressure, kDefaultPressure);
    return pressure > 0.0 ? pressure : kDefaultPressure;
}

double CUnstructuredSolverSimulation::GetFreeStreamDensity() const
{
    // Both factors of the divisor come from getters that return positive values only, so it cannot
    // be zero. With all defaults, 101325 / (287.22 * 288) gives about 1.225.
    return GetFreeStreamPressure() / (GetGasConstant() * FreeStreamTemperature());
}

double CUnstructuredSolverSimulation::GetFreeStreamVelocity() const
{
    const double velocity = GetSolverRecord().GetDouble(kFlowVelocity, 0.0);
    if (velocity > 0.0)
        return velocity;
    // Speed of sound times Mach number, used when no positive velocity is stored. The defaults
    // give about 340.3 * 0.4, or 136.1.
    return std::sqrt(GetGasConstant() * GetGamma() * FreeStreamTemperature()) * FreeStreamMach();
}

bool CUnstructuredSolverSimulation::IsGasPropertySeeded() const
{
    const double gamma = GetSolverRecord().GetDouble(kFlowGamma, kNotSet);
    const double r = GetSolverRecord().GetDouble(kFlowR, kNotSet);
    // Repeats the ranges of GetGamma and GetGasConstant and must change with them. One value
    // falling back is enough: a gamma of 1.3 without a gas constant gives true.
    return !(gamma > 1.0 && gamma < 100.0 && r > 0.0 && r < 100000.0);
}

bool CUnstructuredSolverSimulation::IsFreeStreamSeeded() const
{
    if (!(GetSolverRecord().GetDouble(kFlowPressure, kDefaultPressure) > 0.0))
        return true;
    if (!(GetSolverRecord().GetDouble(kFlowTemperature, kDefaultTemperature) > 0.0))
        return true;
    const double mach = GetSolverRecord().GetDouble(QStringLiteral("Flow.Mach"), kAssumedMach);
    // Either value will do, as GetFreeStreamVelocity can work from the Mach number. Velocity 0
    // with Mach 0.6 gives false, both at 0 give true.
    return !(GetSolverRecord().GetDouble(kFlowVelocity, 0.0) > 0.0 || mach > 0.0);
}

double CUnstructuredSolverSimulation::FreeStreamTemperature() const
{
    const double temperature = GetSolverRecord().GetDouble(kFlowTemperature, kDefaultTemperature);
    return temperature > 0.0 ? temperature : kDefaultTemperature;
}

double CUnstructuredSolverSimulation::FreeStreamMach() const
{
    const double mach = GetSolverRecord().GetDouble(QStringLiteral("Flow.Mach"), kAssumedMach);
    // A stored Mach number of 0 is replaced too, which keeps the velocity derived from it above
    // zero.
    return mach > 0.0 ? mach : kAssumedMach;
}
