// The streamline dock's integration and display settings.
#include "ui/docks/streamlinedatadock.h"
#include "ui_streamlinedatadock.h"

#include "core/services/progress.h"
#include "core/simulation.h"
#include "core/simulationchange.h"
#include "drawables/linedrawables.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/streamline/streamlineselectable.h"
#include "ui/runner/dialogrunner.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>

namespace
{
// Above this many seeds the user is asked first.
constexpr int kStreamlineQuietSeedLimit = 1000;
} // namespace

void CStreamlineDataDock::UpdateCurrentViewer() const
{
    CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
}

// Looks the streamline up anew on each call, so a slot whose selection has gone edits nothing. The
// change object is built before the edit runs and lives until it has returned. While the dock
// fills its own fields, it gets null in place of the simulation, but the edit itself still runs.
void CStreamlineDataDock::EditStreamline(const std::function<void(CStreamlineSelectable &)> &edit)
{
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline)
        return;
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(streamline->GetSimulationId());
    const CSimulationChange change(m_fillingFields ? nullptr : simulation);
    edit(*streamline);
}

// Runs in stages: count the seeds, ask about large runs, compute the traces, then store them. The
// new lines reach the streamline only in the last call, so each earlier return leaves the old ones
// as they were.
void CStreamlineDataDock::on_m_pIntegrateB_clicked()
{
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline)
        return;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(streamline->GetSimulationId());
    const int seeds = streamline->GetSeedCount();
    if (seeds == 0) {
        Tell(simulation, PromptIcon_Information, tr("Integrate"),
             tr("There are no seed points to integrate.\n\nAdd at least one seed (by XYZ, by (I,J,K), or from a "
                "surface) and press Integrate again."));
        return;
    }
    // The limit itself passes quietly: 1000 seeds start at once, 1001 bring up the question. No is
    // the default button, and any answer but Yes ends the run.
    if (seeds > kStreamlineQuietSeedLimit) {
        SPromptMessage question;
        question.icon = PromptIcon_Question;
        question.title = tr("Many streamlines");
        question.text = tr("You are about to integrate %1 streamlines. This may take a while and freeze the "
                           "application. Continue?")
                            .arg(seeds);
        question.buttons = PromptButton_Yes | PromptButton_No;
        question.defaultButton = PromptButton_No;
        if (Prompt::Message(simulation, question) != PromptButton_Yes)
            return;
    }

    // The progress display runs events: the streamline is looked up again by
    // its ids after every step, since it may be gone.
    const SDockBinding binding = GetCurrent();
    // Only compares the old pointer, without reading through it, so the test holds even after the
    // object has been deleted. The ids are copied in, which keeps it on this streamline when the
    // dock's selection moves on.
    const auto stillThere = [binding, streamline] {
        return CSelectableManager::Instance()->GetSelectable(binding.viewerId, binding.simulationId,
                                                             binding.selectableId) == streamline;
    };
    std::unique_ptr<IProgress> progress =
        Progress::Create(tr("Integrate"), tr("Integrating streamlines"), qint64(seeds));
    bool cancelled = false;
    // The callback's result carries both the progress display's answer and the lookup. SetStep has
    // to come first in the condition, because the lookup must see what the events run by that step
    // have done.
    const QVector<StreamlineTrace> traces = streamline->ComputeStreamlines(
        streamline->GetIntegratorDirection(),
        [&progress, &stillThere](qint64 done, qint64 total) {
            progress->SetLabelText(tr("Integrating streamlines: %1 / %2").arg(done).arg(total));
            return progress->SetStep(done) && stillThere();
        },
        cancelled);
    progress.reset();
    // Cancelled (or gone): the old lines stay.
    if (cancelled || !stillThere())
        return;

    // The test for an empty list is needed because all_of is true for an empty range and would
    // report 0 seed points. One trace with points is enough to skip the warning. After the warning
    // the run goes on and stores the empty traces.
    if (!traces.isEmpty() &&
        std::all_of(traces.cbegin(), traces.cend(), [](const StreamlineTrace &trace) { return trace.isEmpty(); })) {
        Tell(simulation, PromptIcon_Warning, tr("Integrate"),
             tr("None of the %1 seed point(s) produced a streamline.").arg(traces.size()) +
                 tr("\n\nThe usual causes are:\n  - the seed points don't lie inside the grid\n  - the velocity "
                    "(U, V, W) is zero or missing at the seeds\n  - the seeds sit on a wall/body surface rather "
                    "than in the flow\n\nCheck the (I,J,K) column of the seed table: seeds that show \u2014 could "
                    "not be located in any zone."));
        if (!stillThere())
            return;
    }
    // Empty lines are stored too: lines and seeds stay paired.
    streamline->ApplyStreamlines(traces);
}

// The combo box index is used directly as the integrator direction, so the items must keep the
// order of those values. An index of -1, which Qt sends when nothing is selected, is dropped, as
// is the direction already set.
void CStreamlineDataDock::on_m_pIntegrationDirectionCB_currentIndexChanged(int index)
{
    if (IsRefreshing())
        return;
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline || index < 0 || index == streamline->GetIntegratorDirection())
        return;
    EditStreamline([index](CStreamlineSelectable &s) { s.SetIntegratorDirection(index); });
}

void CStreamlineDataDock::on_m_pMaxStepsSB_valueChanged(int value)
{
    EditStreamline([value](CStreamlineSelectable &s) { s.SetMaxSteps(value); });
}

void CStreamlineDataDock::on_m_pStepsPerCellSB_valueChanged(int value)
{
    EditStreamline([value](CStreamlineSelectable &s) { s.SetStepsPerCell(value); });
}

void CStreamlineDataDock::on_m_pColorVariableCB_currentIndexChanged(int index)
{
    if (IsRefreshing())
        return;
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline || index < 0)
        return;
    const QVariant data = m_form->m_pColorVariableCB->itemData(index);
    // Each item carries its variable's id as item data. An item without data gives -1, which is
    // passed on as the id.
    const qint64 variableId = data.isValid() ? data.toLongLong() : -1;
    EditStreamline([variableId](CStreamlineSelectable &s) { s.SetScalarVariableId(variableId, false); });
    UpdateCurrentViewer();
}

void CStreamlineDataDock::on_m_pColormapB_clicked()
{
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline)
        return;
    // The ids are copied before the dialog opens, so the call does not depend on what the dock
    // shows later.
    const SDockBinding current = GetCurrent();
    EditColormapOf(streamline, current.viewerId, current.simulationId);
    // The dialog applied its own changes; the streamline may be gone since.
    Refresh();
    UpdateCurrentViewer();
}

// Index 1 means tubes, any other index plain lines. The style is set on the drawable itself, not
// through EditStreamline, and the geometry is rebuilt only when the style really changes; the view
// is updated in both cases.
void CStreamlineDataDock::on_m_pLineStyleStreamLinesCB_currentIndexChanged(int index)
{
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr;
    if (!lines)
        return;
    const bool tubes = index == 1;
    if (lines->IsDrawTubes() != tubes) {
        lines->SetDrawTubes(tubes);
        lines->RebuildDrawing();
    }
    UpdateCurrentViewer();
}

// Also reached from RefreshLineThickness, when setting the field there emits the signal. Without a
// bound or current streamline it returns before the viewer update.
void CStreamlineDataDock::on_m_pLineThicknessStreamLinesE_valueChanged(double width)
{
    if (!m_boundStreamline)
        return;
    if (!GetCurrentStreamline())
        return;
    EditStreamline([width](CStreamlineSelectable &s) { s.SetLineThickness(width, false); });
    UpdateCurrentViewer();
}

void CStreamlineDataDock::RefreshLineThickness()
{
    if (!m_boundStreamline)
        return;
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline)
        return;
    // Not blocked: the width goes back to the drawables and the view.
    const QScopedValueRollback<bool> filling(m_fillingFields, true);
    // If this changes the value, the thickness slot runs inside the call and writes the width back
    // through EditStreamline. The filling flag is still set then, so that edit is made with a null
    // simulation.
    m_form->m_pLineThicknessStreamLinesE->setValue(streamline->GetLineThickness());
    if (const CMultiLineDrawable *lines = streamline->GetStreamlineDrawable()) {
        // The combo box is blocked, unlike the width: its slot would only find the style it was
        // just given and update the viewer once more.
        const QSignalBlocker blocker(m_form->m_pLineStyleStreamLinesCB);
        m_form->m_pLineStyleStreamLinesCB->setCurrentIndex(lines->IsDrawTubes() ? 1 : 0);
    }
}

void CStreamlineDataDock::on_m_pPickStreamlineB_stateChanged(int state)
{
    if (state != Qt::Unchecked) {
        // At most one of the two pick modes is on.
        if (m_form->m_pChoosePointsB->isChecked())
            m_form->m_pChoosePointsB->setChecked(false);
        // Asked for only after the other mode has been unchecked, so slots connected directly to
        // that button have finished before the new request starts.
        AskForPicks();
    } else {
        EndPicking();
    }
}
