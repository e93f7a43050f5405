/*
 * Finds the lowest and highest value of a variable over a set of subjects and marks both with a
 * point. Three lists run in parallel by index: the subject ids, whether each has been searched,
 * and its result. A change of subjects, variable or time clears flags or adds entries, the pending
 * searches are run, and the points are then placed from the best results and the change is
 * announced. A guard flag keeps announcements made during a time or subject update from starting
 * another one.
 */
#include "selectables/extremepointselectable.h"

#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

#include <limits>

// Signals are connected last, so the announcement made by UpdatePointDrawables during construction
// does not reach this object's own slots.
CExtremePointSelectable::CExtremePointSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                                 bool registerNow)
    : CSelectable(mask, simulationId, viewerId, itemId, false)
{
    SetColumnCount(2);
    SetBaseMask(4);
    SetBaseDataDockMask(4);
    m_minPoint = new CPointDrawable(simulationId, viewerId, itemId);
    AddOwnDrawable(m_minPoint);
    m_maxPoint = new CPointDrawable(simulationId, viewerId, itemId);
    AddOwnDrawable(m_maxPoint);
    // The point size stays the drawables' own until one is set.
    m_minPoint->SetWireframeColor(m_minPointColor);
    m_maxPoint->SetWireframeColor(m_maxPointColor);
    ComputePendingExtremes();
    UpdatePointDrawables();
    CSelectableManager *manager = CSelectableManager::Instance();
    if (registerNow)
        manager->AddSelectable(this);
    connect(manager, &CSelectableManager::SignalSelectableDeleted, this,
            &CExtremePointSelectable::SlotSelectableDeleted, Qt::DirectConnection);
    connect(manager, &CSelectableManager::SignalUpdateSelectable, this,
            &CExtremePointSelectable::SlotSelectableChanged, Qt::DirectConnection);
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged, this,
            &CExtremePointSelectable::SlotSimulationTimeChanged, Qt::DirectConnection);
}

CExtremePointSelectable::~CExtremePointSelectable()
{
    // The subject lists are already destroyed when the base destructor runs, and a slot called at
    // that point would read them.
    disconnect(CSelectableManager::Instance(), nullptr, this, nullptr);
    disconnect(CSimulationManager::Instance(), nullptr, this, nullptr);
}

// ---------------------------------------------------------------- subjects

void CExtremePointSelectable::SetSubjects(const QVector<qint64> &selectableIds)
{
    m_subjects = selectableIds;
    // Sets the new length and clears each flag in one step: going from two subjects to three gives
    // three false entries, so each subject is searched below.
    m_computed.fill(false, m_subjects.size());
    // Results already there are kept until searched again.
    m_results.resize(m_subjects.size());
    ComputePendingExtremes();
    UpdatePointDrawables();
}

// Searches only the new subject and leaves the other results alone. An id already present is
// ignored, a check SetSubjects does not make.
void CExtremePointSelectable::AddSubject(qint64 selectableId)
{
    if (m_subjects.contains(selectableId))
        return;
    m_subjects.append(selectableId);
    m_computed.append(false);
    m_results.append(SExtremeInfo(-1));
    // All three lists must have grown before this call, because the search writes its flag and
    // result by index.
    ComputeSubjectAt(m_subjects.size() - 1);
    UpdatePointDrawables();
}

// The points are updated and announced once for the whole batch, not once per id.
void CExtremePointSelectable::RemoveSubjects(const QVector<qint64> &selectableIds)
{
    for (const qint64 id : selectableIds)
        RemoveSubjectEntries(id);
    UpdatePointDrawables();
}

void CExtremePointSelectable::RemoveSubjectEntries(qint64 selectableId)
{
    // Runs backwards so that a removal does not shift entries still to be visited, and goes on
    // after a hit because SetSubjects can store an id twice. Removing 5 from 5, 7, 5 drops index
    // 2, keeps 1, drops 0 and leaves 7.
    for (int i = m_subjects.size() - 1; i >= 0; --i) {
        if (m_subjects.at(i) != selectableId)
            continue;
        // The same index goes from all three lists. Missing one would pair later subjects with
        // another subject's result.
        m_subjects.removeAt(i);
        m_computed.removeAt(i);
        m_results.removeAt(i);
    }
}

void CExtremePointSelectable::SetExtremeVariable(qint64 variableId)
{
    if (variableId == GetExtremeVariable())
        return;
    m_extremeVariable = variableId;
    // Each stored result belongs to the old variable, so each subject has to be searched again.
    m_computed.fill(false);
    ComputePendingExtremes();
    UpdatePointDrawables();
}

void CExtremePointSelectable::SetExtremeOperator(qint32 op)
{
    if (op == GetExtremeOperator())
        return;
    m_extremeOperator = op;
    // No flag is cleared, because the searches depend on the variable and not on the operator.
    UpdatePointDrawables();
}

// ---------------------------------------------------------------- searches

void CExtremePointSelectable::ComputePendingExtremes()
{
    for (int i = 0; i < m_subjects.size(); ++i) {
        if (!m_computed.at(i))
            ComputeSubjectAt(i);
    }
}

// Searches again even if the subject is already marked as computed, which is what a changed
// subject needs. An unknown id is ignored.
void CExtremePointSelectable::ComputeSubjectExtreme(qint64 selectableId)
{
    const int index = m_subjects.indexOf(selectableId);
    if (index >= 0)
        ComputeSubjectAt(index);
}

void CExtremePointSelectable::ComputeSubjectAt(int index)
{
    const ISelectable *subject =
        CSelectableManager::Instance()->GetSelectable(GetViewerId(), GetSimulationId(), m_subjects.at(index));
    // Set even when the subject is not found, so the next pending pass does not repeat the lookup.
    // The old result is then replaced by SExtremeInfo(-1).
    m_computed[index] = true;
    m_results[index] = subject ? subject->FindExtremes(m_extremeVariable) : SExtremeInfo(-1);
}

// Returns an index into m_subjects, with 0 asking for the minimum and 1 for the maximum. It gives
// -1 for another argument or when no searched subject has a usable result.
int CExtremePointSelectable::FindExtremeSubject(int which) const
{
    if (which != 0 && which != 1)
        return -1;
    // Starts from the worst finite value so that an ordinary result beats it. An infinite minimum
    // of positive sign, or a negative infinite maximum, never does.
    double best = which == 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    int found = -1;
    for (int i = 0; i < m_subjects.size(); ++i) {
        const SExtremeInfo &result = m_results.at(i);
        // Also false for a NaN on either side.
        if (!m_computed.at(i) || !result.HasResult())
            continue;
        const double value = which == 0 ? result.minimum : result.maximum;
        // The comparison is strict, so the earlier subject keeps a tie: minima 3, 1, 1 give index
        // 1.
        if (which == 0 ? value < best : value > best) {
            best = value;
            found = i;
        }
    }
    return found;
}

// Without a winner the caller gets SExtremeInfo(-1), whose fields are no real extreme. Use
// FindExtremeSubject first to tell the cases apart, as ShowPoint does.
SExtremeInfo CExtremePointSelectable::OverallResult(int which) const
{
    const int index = FindExtremeSubject(which);
    return index < 0 ? SExtremeInfo(-1) : m_results.at(index);
}

DVector3D CExtremePointSelectable::GetExtremePoint(int which) const
{
    // The search over subjects is repeated on each call, so minimum and maximum can come from
    // different subjects.
    const SExtremeInfo result = OverallResult(which);
    return which == 0 ? result.minimumPosition : result.maximumPosition;
}

double CExtremePointSelectable::GetExtremeValue(int which) const
{
    const SExtremeInfo result = OverallResult(which);
    return which == 0 ? result.minimum : result.maximum;
}

qint64 CExtremePointSelectable::GetExtremeSubjectId(int which) const
{
    const SExtremeInfo result = OverallResult(which);
    // This id comes from the result that the subject's FindExtremes filled in, not from
    // m_subjects.
    return which == 0 ? result.minimumSelectable : result.maximumSelectable;
}

// ---------------------------------------------------------------- points

void CExtremePointSelectable::UpdatePointDrawables()
{
    // Both points are needed; if either is missing, nothing is moved and nothing is announced.
    if (!m_minPoint || !m_maxPoint)
        return;
    ShowPoint(m_minPoint, m_showMin, 0);
    ShowPoint(m_maxPoint, m_showMax, 1);
    Announce();
}

void CExtremePointSelectable::ShowPoint(CPointDrawable *point, bool show, int which)
{
    const bool exists = FindExtremeSubject(which) >= 0;
    // Hidden when switched off or when there is no extreme to show. In the second case the point
    // keeps its last position, since SetPoint is skipped.
    point->SetForceInvisible(!show || !exists);
    if (exists)
        point->SetPoint(GetExtremePoint(which));
}

void CExtremePointSelectable::Announce()
{
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CExtremePointSelectable::SetMinPointColor(const QColor &color)
{
    m_minPointColor = color;
    // A color affects neither results nor positions, so it goes straight to the drawable without a
    // search.
    m_minPoint->SetWireframeColor(color);
    Announce();
}

void CExtremePointSelectable::SetMaxPointColor(const QColor &color)
{
    m_maxPointColor = color;
    m_maxPoint->SetWireframeColor(color);
    Announce();
}

void CExtremePointSelectable::SetPointSize(double size)
{
    m_pointSize = size;
    m_minPoint->SetPointSize(size);
    m_maxPoint->SetPointSize(size);
    Announce();
}

void CExtremePointSelectable::SetShowLabel(bool show)
{
    m_showLabel = show;
    Announce();
}

// Follows the same rule as ShowPoint but leaves the position alone, because each change of results
// already places the point even while it is hidden.
void CExtremePointSelectable::SetShowMin(bool show)
{
    m_showMin = show;
    // A minimum that does not exist stays hidden when it is shown again.
    m_minPoint->SetForceInvisible(!show || FindExtremeSubject(0) < 0);
    Announce();
}

void CExtremePointSelectable::SetShowMax(bool show)
{
    m_showMax = show;
    m_maxPoint->SetForceInvisible(!show || FindExtremeSubject(1) < 0);
    Announce();
}

// Sets only the ordinary visibility. The forced hiding of a switched off or missing extreme is a
// separate setting that this call does not lift, and no announcement is made.
void CExtremePointSelectable::SetVisible(bool visible, bool includeSubItems)
{
    m_visible = visible;
    for (IDrawable *drawable : GetDrawables(includeSubItems))
        drawable->SetVisible(visible);
}

// ---------------------------------------------------------------- announcements

void CExtremePointSelectable::SlotSelectableDeleted(ISelectable *selectable)
{
    const qint64 id = selectable->GetSelectableId();
    if (!m_subjects.contains(id))
        return;
    // The remaining results stay valid, so no search is needed; only the overall extremes have to
    // be chosen again.
    RemoveSubjectEntries(id);
    UpdatePointDrawables();
}

void CExtremePointSelectable::SlotSimulationTimeChanged(qint64 viewerId, qint64 simulationId)
{
    if (viewerId != GetViewerId() || simulationId != GetSimulationId() || m_handlingChange)
        return;
    // UpdatePointDrawables announces this selectable, and reactions to that can come back to these
    // slots before it returns. The flag turns them away. It must be cleared on each way out, or
    // the section would ignore later time and subject changes.
    m_handlingChange = true;
    m_computed.fill(false);
    ComputePendingExtremes();
    UpdatePointDrawables();
    m_handlingChange = false;
}

void CExtremePointSelectable::SlotSelectableChanged(ISelectable *selectable)
{
    if (m_handlingChange)
        return;
    const qint64 id = selectable->GetSelectableId();
    if (!m_subjects.contains(id))
        return;
    m_handlingChange = true;
    // Only the changed subject is searched again, and the results of the others are reused.
    ComputeSubjectExtreme(id);
    UpdatePointDrawables();
    m_handlingChange = false;
}
