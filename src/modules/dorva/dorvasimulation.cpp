#include "modules/dorva/dorvasimulation.h"

#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"
#include "modules/dorva/dorvalogitem.h"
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
    simulation.RefreshItems();
}
} // namespace

CDorvaSimulation::CDorvaSimulation(qint64 moduleId) : ISimulation(moduleId)
{
    SetName(QStringLiteral("Dorva"));
    m_solver.InitDefaults();
}

CDorvaSimulation::~CDorvaSimulation()
{
    DeleteAllItems();
}

void CDorvaSimulation::SetSimulationId(qint64 id)
{
    ISimulation::SetSimulationId(id);
    m_solver.SetInt64(kSolverSimulationId, id, -1);
}

// ------------------------------------------------------------ items

qint64 CDorvaSimulation::CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex,
                                    qint64 itemId, qint64 secondaryKey)
{
    Q_UNUSED(subKind)
    CItem *item = nullptr;
    if (kind == kBlockKind)
        item = new CUnsBlock;
    else if (kind == kLogKind)
        item = new CDorvaLogItem;
    else
        return -1;
    const qint64 id = itemId == -1 ? GetNextItemId() : itemId;
    item->SetItemId(id);
    item->SetSecondaryKey(secondaryKey);
    item->SetSimulationId(GetSimulationId());
    InsertItem(item, listIndex == -1 ? GetItemCount() : listIndex);
    if (createSelectables)
        item->CreateSelectables(-1);
    return id;
}

void CDorvaSimulation::RemoveItemsOfKind(qint64 kind)
{
    for (const CItem *item : GetItemsOfKind(kind))
        m_solver.RemoveItemFromScopes(item->GetItemId());
    ISimulation::RemoveItemsOfKind(kind);
}

qint64 CDorvaSimulation::AddLogItem(const QString &logName, const QString &logFile)
{
    const qint64 id = CreateItem(kLogKind, -1, false, -1, -1, 0);
    auto *item = dynamic_cast<CDorvaLogItem *>(GetItem(id, -1));
    if (id == -1 || !item)
        return -1;
    item->SetNamePart(logName, 0);
    item->SetString(QStringLiteral("LogName"), logName, QString());
    item->SetString(QStringLiteral("FileName"), logFile, QString());
    item->ReadLogFile();
    item->CreateSelectables(-1);
    return id;
}

qint64 CDorvaSimulation::SumFlags(const QVector<qint64> &flags)
{
    qint64 sum = 0;
    for (qint64 flag : flags)
        sum += flag;
    return sum;
}

// ------------------------------------------------------------ selection

bool CDorvaSimulation::IsSingleSelection(qint64 viewerId) const
{
    return UnstructuredSelection::IsSingleSelection(*this, viewerId);
}

bool CDorvaSimulation::IsUniformSelection(qint64 viewerId) const
{
    return UnstructuredSelection::IsUniformSelection(*this, viewerId);
}

bool CDorvaSimulation::HasSelectedDerivedObjects(qint64 viewerId) const
{
    return UnstructuredSelection::HasSelectedDerivedObjects(*this, viewerId);
}

bool CDorvaSimulation::HasSelectedBlocks(qint64 viewerId) const
{
    return UnstructuredSelection::HasSelectedBlocks(*this, viewerId);
}

bool CDorvaSimulation::CanActivateSelection(qint64 viewerId)
{
    return IsSingleSelection(viewerId);
}

bool CDorvaSimulation::CanDeleteSelection(qint64 viewerId)
{
    return !Selectables()->GetSelectedSelectables(viewerId, GetSimulationId(), -1).isEmpty();
}

bool CDorvaSimulation::CanDuplicateSelection(qint64 viewerId)
{
    return HasSelectedBlocks(viewerId);
}

bool CDorvaSimulation::CanTransformSelection(qint64 viewerId)
{
    return HasSelectedBlocks(viewerId);
}

bool CDorvaSimulation::IsSelectionShown() const
{
    return UnstructuredSelection::IsSelectionHighlightAllowed(m_origin);
}

bool CDorvaSimulation::IsHighlightShown() const
{
    return UnstructuredSelection::IsSelectionHighlightAllowed(m_origin);
}

void CDorvaSimulation::DeleteSelection(qint64 viewerId)
{
    UnstructuredSelection::DeleteSelected(*this, viewerId);
}

void CDorvaSimulation::SelectAdjacent(qint64 viewerId)
{
    Q_UNUSED(viewerId)
}

// ------------------------------------------------------------ post-processing

qint64 CDorvaSimulation::CreateCoordinateSurfaceSelectable(qint64 viewerId, bool select)
{
    const qint64 simulationId = GetSimulationId();
    auto *surface = new CCoordinateSurfaceSelectable(UnstructuredSelection::kCoordinateSurfaceMask, simulationId,
                                                     viewerId, -1, true);
    const qint64 selectableId = surface->GetSelectableId();
    if (!select)
        return selectableId;
    QVector<qint64> subjects;
    for (const ISelectable *s : Selectables()->GetSelectedSelectables(viewerId, simulationId, -1)) {
        if (s->CanCalculatePlaneIntersection())
            subjects.append(s->GetSelectableId());
    }
    if (subjects.isEmpty()) {
        for (qint64 itemId : GetItemIdsOfKind(kBlockKind)) {
            for (const ISelectable *s : Selectables()->GetSelectablesOfSubItem(viewerId, simulationId, itemId,
                                                                               CUnsBlock::kBlockMask)) {
                subjects.append(s->GetSelectableId());
                break;
            }
        }
    }
    CPlaneIntersector *intersector = surface->GetIntersector();
    intersector->SetSubjects(subjects);
    intersector->ResetPlane();
    SelectNew(*this, viewerId, surface);
    return selectableId;
}

qint64 CDorvaSimulation::CreateISOSurfaceSelectable(qint64 viewerId, bool select)
{
    return ::CreateISOSurfaceSelectable(this, viewerId, select, UnstructuredSelection::kIsoSurfaceMask);
}

qint64 CDorvaSimulation::CreateExtremePoints(qint64 viewerId, bool select)
{
    return UnstructuredSelection::CreateExtremePoints(*this, viewerId, select);
}

qint64 CDorvaSimulation::CreateStreamlineSelectable(qint64 viewerId, bool select)
{
    const qint64 simulationId = GetSimulationId();
    auto *streamline = new CStreamlineSelectable(
        UnstructuredSelection::kStreamlineMask, simulationId, viewerId, -1, true,
        new TOwnableDrawable<CMultiLineDrawable>(simulationId, viewerId, -1),
        new TOwnableDrawable<CPointCloudDrawable>(simulationId, viewerId, -1));
    streamline->StartSpatialIndexBuild();
    if (select) {
        SelectNew(*this, viewerId, streamline);
        return streamline->GetSelectableId();
    }
    RefreshItems();
    return streamline->GetSelectableId();
}

// ------------------------------------------------------------ free stream

double CDorvaSimulation::GetGamma() const
{
    const double gamma = m_solver.GetDouble(kFlowGamma, kNotSet);
    return gamma > 1.0 && gamma < 100.0 ? gamma : kAirGamma;
}

double CDorvaSimulation::GetGasConstant() const
{
    const double r = m_solver.GetDouble(kFlowR, kNotSet);
    return r > 0.0 && r < 100000.0 ? r : kAirGasConstant;
}

double CDorvaSimulation::GetFreeStreamPressure() const
{
    const double pressure = m_solver.GetDouble(kFlowPressure, kDefaultPressure);
    return pressure > 0.0 ? pressure : kDefaultPressure;
}

double CDorvaSimulation::GetFreeStreamDensity() const
{
    return GetFreeStreamPressure() / (GetGasConstant() * FreeStreamTemperature());
}

double CDorvaSimulation::GetFreeStreamVelocity() const
{
    const double velocity = m_solver.GetDouble(kFlowVelocity, 0.0);
    if (velocity > 0.0)
        return velocity;
    return std::sqrt(GetGasConstant() * GetGamma() * FreeStreamTemperature()) * FreeStreamMach();
}

bool CDorvaSimulation::IsGasPropertySeeded() const
{
    const double gamma = m_solver.GetDouble(kFlowGamma, kNotSet);
    const double r = m_solver.GetDouble(kFlowR, kNotSet);
    return !(gamma > 1.0 && gamma < 100.0 && r > 0.0 && r < 100000.0);
}

bool CDorvaSimulation::IsFreeStreamSeeded() const
{
    if (!(m_solver.GetDouble(kFlowPressure, kDefaultPressure) > 0.0))
        return true;
    if (!(m_solver.GetDouble(kFlowTemperature, kDefaultTemperature) > 0.0))
        return true;
    const double mach = m_solver.GetDouble(QStringLiteral("Flow.Mach"), kAssumedMach);
    return !(m_solver.GetDouble(kFlowVelocity, 0.0) > 0.0 || mach > 0.0);
}

double CDorvaSimulation::FreeStreamTemperature() const
{
    const double temperature = m_solver.GetDouble(kFlowTemperature, kDefaultTemperature);
    return temperature > 0.0 ? temperature : kDefaultTemperature;
}

double CDorvaSimulation::FreeStreamMach() const
{
    const double mach = m_solver.GetMach();
    return mach > 0.0 ? mach : kAssumedMach;
}
