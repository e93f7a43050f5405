// The streamline dock's animation: the fast timer that moves every animated
// streamline, the type and Animate choices, the transport buttons and the
// recording of a movie.
#include "ui/docks/streamlinedatadock.h"
#include "ui_streamlinedatadock.h"

#include "core/simulation.h"
#include "drawables/linedrawables.h"
#include "drawables/streamlineanimation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/streamline/streamlineselectable.h"
#include "selectables/sweep/streamlinesweeptarget.h"
#include "ui/movie/sweepmovierecording.h"

#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace
{
// Interval in milliseconds, used for the dock's own timer and passed to the movie recorder as its
// timer interval, so both run at one rate.
constexpr int kStreamlineTickMs = 2;
// Index of the scope combo at which pause, play, step and record act on the whole animated list
// instead of the current streamline.
constexpr int kScopeAllAnimating = 1;

// Each view of the animated drawables once, in the list's order.
QList<qint64> AnimatedViewerIds()
{
    QList<qint64> viewers;
    for (const CMultiLineDrawable *lines : CMultiLineDrawable::AnimatedDrawables()) {
        if (!viewers.contains(lines->GetViewerId()))
            viewers.append(lines->GetViewerId());
    }
    return viewers;
}
} // namespace

// A timer that is already running is left alone, because QTimer::start on an active timer would
// begin its interval again.
void CStreamlineDataDock::StartAnimationTimer()
{
    if (!m_animationTimer->isActive())
        m_animationTimer->start(kStreamlineTickMs);
}

// One timer serves all animated drawables, so it may stop only once the list is empty. Callers
// take their own drawable out with SetAnimated(false) before they call this.
void CStreamlineDataDock::StopTimerWhenIdle()
{
    if (CMultiLineDrawable::AnimatedDrawables().isEmpty())
        m_animationTimer->stop();
}

void CStreamlineDataDock::UpdateAnimatedViewers()
{
    CWidgetManager *widgets = CWidgetManager::Instance();
    for (const qint64 viewerId : AnimatedViewerIds())
        widgets->UpdateViewer(viewerId, false, true);
}

void CStreamlineDataDock::SlotAnimTimerUpdate()
{
    // Held by value, so the loop below keeps a stable list whatever happens to the shared one
    // while the drawables advance.
    const QList<CMultiLineDrawable *> animated = CMultiLineDrawable::AnimatedDrawables();
    if (animated.isEmpty()) {
        m_animationTimer->stop();
        return;
    }
    // Every drawable advances before any view is redrawn, so a view with several streamlines is
    // drawn once per tick and shows them all at the same tick.
    for (CMultiLineDrawable *lines : animated)
        lines->AdvanceAnimation();
    UpdateAnimatedViewers();
}

// Shows Animate as off while remembering what it was, for Play to restore. An index of 0 is not
// stored, so pausing twice keeps the first choice.
void CStreamlineDataDock::StashAnimateChoice()
{
    QComboBox *animate = m_form->m_pAnimateCB;
    if (animate->currentIndex() != 0)
        m_storedAnimateChoice = animate->currentIndex();
    // Without the blocker, Animate's own slot would run with index 0, take the drawable out of the
    // animated list and perhaps set its display type back to None.
    const QSignalBlocker blocker(animate);
    animate->setCurrentIndex(0);
}

// Puts the current streamline in the animated list with a visible style and returns its drawable,
// or null if there is none. The step is left as it is, unlike choosing a direction in Animate,
// which goes back to step 0.
CMultiLineDrawable *CStreamlineDataDock::EnsureAnimated()
{
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr;
    if (!lines)
        return nullptr;
    lines->SetAnimated(true);
    if (lines->GetAnimationStyle() == CMultiLineDrawable::AnimationStyle_None) {
        m_form->m_pAnimDisplayTypeCB->setCurrentIndex(CMultiLineDrawable::AnimationStyle_Streaks);
        // Set after the combo changes, because the display type slot that the change runs clears
        // this flag.
        m_displayTypeSetByAnimate = true;
    }
    return lines;
}

void CStreamlineDataDock::on_m_pAnimDisplayTypeCB_currentIndexChanged(int type)
{
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr;
    if (!lines || type < 0)
        return;
    lines->SetAnimationStyle(type);
    lines->RebuildDrawing();
    // A type chosen by hand clears the flag, so turning Animate off later leaves that type in
    // place. Code that picks Streaks on the user's behalf sets the flag again after this slot has
    // run.
    m_displayTypeSetByAnimate = false;
    if (type == CMultiLineDrawable::AnimationStyle_None) {
        lines->SetAnimated(false);
        StopTimerWhenIdle();
        // Runs Animate's slot unless it already shows 0. That slot finds the flag cleared above
        // and does not come back to the display type, so the two slots cannot call each other
        // endlessly.
        m_form->m_pAnimateCB->setCurrentIndex(0);
    }
    UpdateCurrentViewer();
}

void CStreamlineDataDock::on_m_pAnimDivSB_valueChanged(int value)
{
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr) {
        lines->SetStreakCount(std::max(1, value));
        UpdateCurrentViewer();
    }
}

void CStreamlineDataDock::on_m_pAnimGapSB_valueChanged(int value)
{
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr) {
        // Kept within 0 to 90, so a value of 95 is stored as 90.
        lines->SetStreakGapPercent(qBound(0, value, 90));
        UpdateCurrentViewer();
    }
}

void CStreamlineDataDock::on_m_pAnimSpeedSB_valueChanged(int value)
{
    // The running animation shows the speed at its next tick.
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr)
        lines->SetAnimationSpeed(qBound(1, value, 25));
}

void CStreamlineDataDock::on_m_pAnimSphereSizeSB_valueChanged(double value)
{
    EditStreamline([value](CStreamlineSelectable &s) { s.SetAnimSphereScale(value); });
}

// Index 1 runs downstream and index 2 the other way, both from step 0. Any other index from 0 up
// takes the streamline out of the list, while the timer goes on for the others.
void CStreamlineDataDock::on_m_pAnimateCB_currentIndexChanged(int index)
{
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr;
    if (!lines || index < 0)
        return;
    if (index == 1 || index == 2) {
        lines->SetAnimated(true);
        lines->SetDownstream(index == 1);
        if (lines->GetAnimationStyle() == CMultiLineDrawable::AnimationStyle_None) {
            m_form->m_pAnimDisplayTypeCB->setCurrentIndex(CMultiLineDrawable::AnimationStyle_Streaks);
            // The combo sends no signal if it already shows Streaks, so the style is also set
            // directly on the drawable.
            lines->SetAnimationStyle(CMultiLineDrawable::AnimationStyle_Streaks);
            lines->RebuildDrawing();
            m_displayTypeSetByAnimate = true;
        }
        lines->SetAnimationStep(0);
        lines->RebuildDrawing();
        m_animationTimer->start(kStreamlineTickMs);
        return;
    }
    lines->SetAnimated(false);
    StopTimerWhenIdle();
    // The display type returns to None only if Animate had chosen it. The flag is cleared first,
    // and the display type slot that then runs finds Animate already at 0, which ends the chain.
    if (m_displayTypeSetByAnimate) {
        m_displayTypeSetByAnimate = false;
        m_form->m_pAnimDisplayTypeCB->setCurrentIndex(CMultiLineDrawable::AnimationStyle_None);
        lines->SetAnimationStyle(CMultiLineDrawable::AnimationStyle_None);
        lines->RebuildDrawing();
    }
}

// With the scope on all, only the timer stops and the drawables stay marked as animated, which is
// how Play knows to resume them. Otherwise the current one leaves the list, so a later Play starts
// it again from step 0.
void CStreamlineDataDock::on_m_pAnimPauseB_clicked()
{
    StashAnimateChoice();
    if (m_form->m_pAnimRecScopeCB->currentIndex() == kScopeAllAnimating) {
        // Every animation freezes where it stands and stays in the list.
        m_animationTimer->stop();
        return;
    }
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr)
        lines->SetAnimated(false);
    StopTimerWhenIdle();
}

void CStreamlineDataDock::on_m_pAnimPlayB_clicked()
{
    QComboBox *animate = m_form->m_pAnimateCB;
    // With nothing in the list this scope has nothing to resume, so Play falls through to the
    // current streamline.
    if (m_form->m_pAnimRecScopeCB->currentIndex() == kScopeAllAnimating &&
        !CMultiLineDrawable::AnimatedDrawables().isEmpty()) {
        StartAnimationTimer();
        if (animate->currentIndex() == 0 && m_storedAnimateChoice != 0) {
            // Blocked because Animate's slot would send the current streamline back to step 0 and
            // put it out of phase with the others.
            const QSignalBlocker blocker(animate);
            animate->setCurrentIndex(int(m_storedAnimateChoice));
        }
        return;
    }
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr;
    if (!lines)
        return;
    // Animate still shows a direction after a single streamline was stepped, since that stops the
    // timer without stashing the choice. Playing then goes on from the stepped position.
    if (animate->currentIndex() != 0) {
        EnsureAnimated();
        StartAnimationTimer();
    } else if (lines->IsAnimated()) {
        // Frozen by a pause of every animation: it goes on from where it stood.
        {
            const QSignalBlocker blocker(animate);
            animate->setCurrentIndex(int(m_storedAnimateChoice));
        }
        // Animate's slot was blocked above, so the direction and a missing style have to be
        // applied here by hand.
        lines->SetDownstream(m_storedAnimateChoice == 1);
        if (lines->GetAnimationStyle() == CMultiLineDrawable::AnimationStyle_None) {
            lines->SetAnimationStyle(CMultiLineDrawable::AnimationStyle_Streaks);
            lines->RebuildDrawing();
        }
        StartAnimationTimer();
    } else {
        // Animate starts it from frame 0.
        animate->setCurrentIndex(int(m_storedAnimateChoice));
    }
}

// Moves by a signed number of steps and leaves the timer stopped, so the frame stays on screen.
// With a skip of 5 at step 12, Back gives 7 and Forward gives 17.
void CStreamlineDataDock::StepAnimation(qint64 steps)
{
    if (m_form->m_pAnimRecScopeCB->currentIndex() == kScopeAllAnimating) {
        m_animationTimer->stop();
        StashAnimateChoice();
        for (CMultiLineDrawable *lines : CMultiLineDrawable::AnimatedDrawables())
            lines->SetAnimationStep(lines->GetAnimationStep() + steps);
        UpdateAnimatedViewers();
        return;
    }
    // A streamline that was not animated is switched on first, so stepping also works before Play
    // was ever pressed.
    CMultiLineDrawable *lines = EnsureAnimated();
    if (!lines)
        return;
    // The timer is shared, so stepping one streamline also halts any others that were running.
    m_animationTimer->stop();
    lines->SetAnimationStep(lines->GetAnimationStep() + steps);
    UpdateCurrentViewer();
}

void CStreamlineDataDock::on_m_pAnimBackB_clicked()
{
    StepAnimation(-qint64(m_form->m_pAnimRecSkipSB->value()));
}

void CStreamlineDataDock::on_m_pAnimForwardB_clicked()
{
    StepAnimation(qint64(m_form->m_pAnimRecSkipSB->value()));
}

void CStreamlineDataDock::on_m_pAnimRecLoopCB_toggled(bool on)
{
    m_form->m_pAnimRecFramesSB->setEnabled(!on);
    m_form->m_pAnimRecFramesT->setEnabled(!on);
}

// Turns each speed into its period, in the same order and with duplicates kept, and leaves finding
// a frame count that suits them all to WholeCycleFrameCount.
qint64 CStreamlineDataDock::SeamlessFrameCount(const QVector<qint64> &speeds, qint64 frameSkip)
{
    QVector<qint64> periods;
    for (const qint64 speed : speeds)
        periods.append(StreamlineAnimation::Period(speed));
    return WholeCycleFrameCount(periods, frameSkip);
}

// An empty result means there is nothing to record: the user answered No, or there is no current
// streamline.
SweepTargetList CStreamlineDataDock::CollectRecordTargets(qint64 viewerId, bool allInView)
{
    SweepTargetList targets;
    if (allInView) {
        // In the animated list's order; the owning streamline found among the view's.
        const SelectableList &inView = CSelectableManager::Instance()->GetSelectablesOfViewer(viewerId);
        for (const CMultiLineDrawable *lines : CMultiLineDrawable::AnimatedDrawables()) {
            if (lines->GetViewerId() != viewerId)
                continue;
            for (ISelectable *selectable : inView) {
                const auto *streamline = dynamic_cast<const CStreamlineSelectable *>(selectable);
                // The animated list holds drawables but a target is built from the owning
                // streamline, so the owner is found by comparing pointers.
                if (streamline && streamline->GetStreamlineDrawable() == lines) {
                    targets.push_back(std::make_unique<CStreamlineSweepTarget>(*streamline));
                    break;
                }
            }
        }
        if (targets.empty()) {
            SPromptMessage question;
            question.icon = PromptIcon_Question;
            question.title = tr("Record Scope");
            question.text = tr("No streamlines are currently animating in this view.\n\nRecord this streamline only?");
            question.buttons = PromptButton_Yes | PromptButton_No;
            question.defaultButton = PromptButton_Yes;
            if (Prompt::Message(CurrentSimulation(), question) != PromptButton_Yes)
                return targets;
        }
    }
    // Reached both for the single scope and after a Yes to the question above.
    if (targets.empty()) {
        if (const CStreamlineSelectable *streamline = GetCurrentStreamline())
            targets.push_back(std::make_unique<CStreamlineSweepTarget>(*streamline));
    }
    return targets;
}

void CStreamlineDataDock::on_m_pAnimRecordB_clicked()
{
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline || !streamline->GetStreamlineDrawable())
        return;
    SSweepRecordContext context;
    context.parent = this;
    context.animationTimer = m_animationTimer;
    context.recordControl = m_form->m_pAnimRecordB;
    context.viewerId = GetCurrent().viewerId;
    context.stepCount = m_form->m_pAnimRecSkipSB->value();
    context.frameCount = m_form->m_pAnimRecFramesSB->value();
    context.wholeCycle = m_form->m_pAnimRecLoopCB->isChecked();
    context.allInView = m_form->m_pAnimRecScopeCB->currentIndex() == kScopeAllAnimating;
    context.timerInterval = kStreamlineTickMs;
    context.progressLabel = tr("Recording streamline animation frames");
    context.maxFrames = m_form->m_pAnimRecFramesSB->maximum();
    const qint64 viewerId = context.viewerId;
    const bool allInView = context.allInView;
    // The view and scope are captured by value, so the collector does not depend on the context
    // struct. It does use this dock, which must outlive it. Passing a function leaves it to the
    // recorder when to collect, and so when the question may appear.
    const SweepTargetCollector collector = [this, viewerId, allInView] {
        return CollectRecordTargets(viewerId, allInView);
    };
    if (m_recordServices.frames)
        RecordSweepMovie(context, collector, m_recordServices);
    else
        RecordSweepMovie(context, collector);
}
