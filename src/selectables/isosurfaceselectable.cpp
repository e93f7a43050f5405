/*
 * Keeps what the surface is cut on (variable, value and the time shown) and recuts only when the
 * drawing needs it. A change of any of these just clears the subjects' computed flags; the
 * drawable later asks CountPendingSubjects and has ComputePendingSubjects run ComputeSubject on
 * the flagged ones. ComputeSubject lends the subject's lists to Extract, which fetches grid and
 * solution and passes them to the shared extractor. Variable and value are held twice, here and in
 * the drawable, so each path that changes them has to leave both copies equal.
 */
#include "selectables/isosurfaceselectable.h"

#include "core/item.h"
#include "drawables/isosurfacedrawable.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <memory>

namespace
{
// The whole block of a subject's solution.
const IVector3D kFirstIndex(1, 1, 1);
const IVector3D kLastIndex(32000, 32000, 32000);

// Hands a grid or solution back to its manager when the computation ends.
struct SDisposer
{
    void operator()(IDisposable *object) const
    {
        if (object)
            object->Dispose();
    }
};
// Grids and solutions both convert to IDisposable, so one deleter serves either; unique_ptr does
// not call it for a null pointer.
template <typename T>
using Held = std::unique_ptr<T, SDisposer>;
} // namespace

CISOSurfaceSelectable::CISOSurfaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                             bool registerNow)
    : CSelectable(mask, simulationId, viewerId, itemId, false), m_subjects(simulationId)
{
    SetColumnCount(2);
    SetCanCalculatePlaneIntersection(true);
    SetCanCalculateScalarExtreme(true);
    SetBaseMask(3);
    SetBaseDataDockMask(3);
    SetSupportAnnotationColormap(true);

    m_drawable = new CISOSurface(simulationId, viewerId, itemId);
    m_drawable->SetSubjects(this);
    AddOwnDrawable(m_drawable);

    // Whatever changes the subjects makes the drawn surface out of date.
    m_subjects.SetInvalidator([this]() { InvalidateDrawables(); });

    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged, this,
            &CISOSurfaceSelectable::SlotSimulationTimeChanged);
    // Comes last, so that the manager receives an object whose drawable, invalidator and time
    // connection are already in place.
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

CISOSurfaceSelectable::~CISOSurfaceSelectable()
{
    // The drawable outlives this part of the object until the base disposes of it.
    m_drawable->SetSubjects(nullptr);
}

// The subjects are marked before the drawables are invalidated, so that a drawable preparing again
// finds them pending. The id is not checked here: an unknown one, or -1, gives empty surfaces when
// Extract runs.
void CISOSurfaceSelectable::SetIsoVariable(qint64 variableId)
{
    if (variableId == m_isoVariableId)
        return;
    MarkAllPending();
    m_isoVariableId = variableId;
    m_drawable->SetIsoVariableId(variableId);
    NotifyIsoChanged();
}

void CISOSurfaceSelectable::SetIsoValue(double value)
{
    // Exact on purpose: any other value may move the surface.
    if (value == m_isoValue)
        return;
    MarkAllPending();
    m_isoValue = value;
    // Reached only when the value differs: on a new surface SetIsoValue(0.5) sets the flag, while
    // SetIsoValue(0.0) equals the initial value and has already returned.
    m_isoValueSet = true;
    m_drawable->SetIsoValue(value);
    NotifyIsoChanged();
}

// The reverse direction of the setters: the drawable is the source here, so nothing is passed back
// to it and NotifyIsoChanged is not called. The flag is set ahead of the comparison so that a
// restored 0.0 counts as given too.
void CISOSurfaceSelectable::IsoStateRestored(qint64 variableId, double value)
{
    // The drawable has these already; it invalidates itself and announces
    // the change.
    m_isoValueSet = true;
    if (variableId == m_isoVariableId && value == m_isoValue)
        return;
    m_isoVariableId = variableId;
    m_isoValue = value;
    MarkAllPending();
}

// The pointers lead into the subject itself and stay owned by it. Fetch them again after the
// subject list has changed, since entries may then have been moved or removed. An index out of
// range returns the lists unfilled.
SDrawableSubjectLists CISOSurfaceSelectable::GetSubjectLists(int s) const
{
    SDrawableSubjectLists lists;
    const QVector<SISOSurfaceSubject> &subjects = m_subjects.GetSubjects();
    if (s < 0 || s >= subjects.size())
        return lists;
    const SISOSurfaceSubject &subject = subjects.at(s);
    lists.positions = &subject.positions;
    lists.firstNodes = &subject.fromNodes;
    lists.secondNodes = &subject.toNodes;
    lists.weights = &subject.weights;
    return lists;
}

void CISOSurfaceSelectable::SlotSimulationTimeChanged(qint64 viewerId, qint64 simulationId)
{
    if (viewerId == GetViewerId() && simulationId == GetSimulationId())
        MarkAllPending();
}

// Clears only the flags. The old triangles stay readable, for FindExtremes among others, until
// ComputeSubject replaces them.
void CISOSurfaceSelectable::MarkAllPending()
{
    for (SISOSurfaceSubject &subject : m_subjects.Subjects())
        subject.computed = 0;
}

void CISOSurfaceSelectable::NotifyIsoChanged()
{
    InvalidateDrawables();
    CSelectableManager::Instance()->UpdateSelectable(this);
}

qint64 CISOSurfaceSelectable::CountPendingSubjects() const
{
    qint64 pending = 0;
    for (const SISOSurfaceSubject &subject : m_subjects.GetSubjects()) {
        if (subject.computed == 0)
            ++pending;
    }
    return pending;
}

void CISOSurfaceSelectable::ComputePendingSubjects()
{
    // Subjects are cut one after another because they share m_extractor, which takes one call at a
    // time; the parallel work happens inside a single extraction.
    for (int index = 0; index < m_subjects.GetSubjects().size(); ++index) {
        if (m_subjects.GetSubjects().at(index).computed == 0)
            ComputeSubject(index);
    }
}

void CISOSurfaceSelectable::ComputeSubject(int index)
{
    QVector<SISOSurfaceSubject> &subjects = m_subjects.Subjects();
    if (index < 0 || index >= subjects.size() || subjects.at(index).itemId == -1)
        return;
    // This reference points into the list, so nothing called before the end of the method may add
    // or remove subjects.
    SISOSurfaceSubject &subject = subjects[index];
    subject.computed = 1;
    // The subject's own lists are the extraction's output, so that their
    // memory is reused by the next extraction of the same subject.
    SIsoSurfaceOutput out;
    out.positions = std::move(subject.positions);
    out.fromNodes = std::move(subject.fromNodes);
    out.toNodes = std::move(subject.toNodes);
    out.weights = std::move(subject.weights);
    // The moved lists still hold the previous triangles. Extract can return before it reaches the
    // extractor, and without this the old surface would then be put back as the new result.
    out.Clear();
    Extract(subject.itemId, out);
    subject.positions = std::move(out.positions);
    subject.fromNodes = std::move(out.fromNodes);
    subject.toNodes = std::move(out.toNodes);
    subject.weights = std::move(out.weights);
}

void CISOSurfaceSelectable::Extract(qint64 itemId, SIsoSurfaceOutput &out)
{
    const qint64 variableId = m_isoVariableId;
    const CVariableManager *variables = CVariableManager::Instance();
    // Both returns in this method leave out as the caller emptied it, which is how a subject ends
    // up with an empty surface.
    if (variableId == -1 || variables->IndexOfVariable(variableId) < 0)
        return;
    const IVariable *variable = variables->GetVariable(variableId);

    CSimulationManager *simulations = CSimulationManager::Instance();
    const ISimulation *simulation = simulations->GetSimulation(GetSimulationId());
    const CItem *item = simulation ? simulation->GetItem(itemId, -1) : nullptr;
    const double time = simulations->GetSimulationTime(GetViewerId(), GetSimulationId(), false);

    // Held before either is tested: if only one of the two can be had, the return below still
    // hands that one back. Both are asked for at the same time value, so that values and node
    // positions belong together.
    Held<ISolution> solution(CSolutionManager::Instance()->GetSolution(variableId, GetSimulationId(), itemId, time,
                                                                       kFirstIndex, kLastIndex));
    Held<IGrid> grid(CGridManager::Instance()->GetGrid(GetSimulationId(), itemId, -1, time));
    if (!solution || !grid)
        return;

    // The input only borrows the raw pointers; grid and solution are released when this method
    // ends, after the extractor has finished with them.
    SIsoSubjectInput input;
    input.grid = grid.get();
    input.solution = solution.get();
    // Without an item the type is 0, which is not 2 and so takes the structured path, with a
    // tolerance of 0.0.
    input.itemGridType = item ? int(item->GetGridType()) : 0;
    input.isoValue = m_isoValue;
    input.cellCentred = variable && variable->GetLocation() == VariableLocation_CellCentre;
    input.cellPointTolerance = item ? item->GetCellPointTolerance() : 0.0;
    m_extractor.Extract(input, out);
}
