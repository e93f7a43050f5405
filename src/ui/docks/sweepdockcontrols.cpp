/*
 * Builds the sweep and movie recording panels of a dock and turns their buttons and boxes into
 * calls on the host that owns the surfaces. One timer drives the motion: each tick advances the
 * host's sweep list by one, redraws the views and shows the new position, until the list is empty.
 * The Animate box starts and stops the current surface through its signal, so code that only
 * displays a state blocks that signal first. Pause and Play carry the direction across in
 * m_lastChoice, while the Scope box decides whether the transport buttons act on the current
 * surface or on the whole list.
 */
#include "ui/docks/sweepdockcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
// The new label belongs to parent, as do the widgets of the helpers below, so callers may drop the
// pointer once the widget is in a layout.
QLabel *SweepBoldLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

QLabel *SweepLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

QSpinBox *SweepSpinBox(const QString &objectName, int minimum, int maximum, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(objectName);
    // The range has to come before the value, because QSpinBox clamps setValue to the range in
    // force. With the default range of 0 to 99, the Frames start value of 200 would end up as 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// icon is a Qt resource path in Latin-1; the caller translates the tool tip.
QPushButton *SweepTransportButton(const QString &objectName, const char *icon, const QString &toolTip,
                                  QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFixedSize(30, 30);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(30, 30));
    button->setToolTip(toolTip);
    return button;
}
} // namespace

// The controls object is owned by dock, but its widgets are owned through m_panel by panelParent,
// so the widget pointers hold only as long as that panel lives. The kind changes nothing but two
// tool tips. The edit signals are connected at the very end, so filling the boxes here cannot
// reach the host.
CSweepDockControls::CSweepDockControls(IHost &host, Kind_e kind, QWidget *dock, QWidget *panelParent)
    : QObject(dock), m_host(host), m_dock(dock)
{
    m_panel = new QWidget(panelParent);
    m_panel->setObjectName(QStringLiteral("m_pSweepPanels"));
    auto *outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *sectionBox = new QWidget(m_panel);
    sectionBox->setObjectName(QStringLiteral("m_pAnimSectionGB"));
    m_sectionGrid = new QGridLayout(sectionBox);
    m_sectionGrid->setObjectName(QStringLiteral("m_pAnimSectionGL"));
    m_sectionGrid->setContentsMargins(0, 0, 0, 0);
    m_sectionGrid->addWidget(SweepBoldLabel(QStringLiteral("m_pAnimSectionT"), tr("Animate Section"), sectionBox), 0,
                             0, 1, 4);
    m_pAnimateCB = new QComboBox(sectionBox);
    m_pAnimateCB->setObjectName(QStringLiteral("m_pAnimateCB"));
    // The item order must match the Animate_ values, since the handlers compare the box index
    // directly with Animate_Off, Animate_Forward and Animate_Backward.
    m_pAnimateCB->addItems({tr("Off"), tr("Forward"), tr("Backward")});
    m_sectionGrid->addWidget(SweepLabel(QStringLiteral("m_pAnimateT"), tr("Animate"), sectionBox), 3, 0);
    m_sectionGrid->addWidget(m_pAnimateCB, 3, 1);
    // The limits 1 and 25 are repeated in ShowSweepState and in the speed handler; change all
    // three together.
    m_pAnimSpeedSB = SweepSpinBox(QStringLiteral("m_pAnimSpeedSB"), 1, 25, 8, sectionBox);
    m_sectionGrid->addWidget(SweepLabel(QStringLiteral("m_pAnimSpeedT"), tr("Speed"), sectionBox), 3, 2);
    m_sectionGrid->addWidget(m_pAnimSpeedSB, 3, 3);
    m_pAnimSweepModeCB = new QComboBox(sectionBox);
    m_pAnimSweepModeCB->setObjectName(QStringLiteral("m_pAnimSweepModeCB"));
    // The index is handed to the host as the sweep mode, so Loop is 0 and Ping-Pong is 1.
    m_pAnimSweepModeCB->addItems({tr("Loop"), tr("Ping-Pong")});
    const bool section = kind == Kind_Section;
    m_pAnimSweepModeCB->setToolTip(
        section ? tr("Loop: when the surface hits Anim Max it jumps back to Anim Min and keeps sweeping the same "
                     "direction.\nPing-Pong: the surface reverses direction at the boundary (sweeps back and "
                     "forth).")
                : tr("Loop: when the surface hits Anim Max it jumps back to Anim Min and keeps sweeping the same "
                     "direction.\nPing-Pong: the surface reverses direction at the boundary."));
    m_sectionGrid->addWidget(SweepLabel(QStringLiteral("m_pAnimSweepModeT"), tr("Sweep"), sectionBox), 4, 0);
    m_sectionGrid->addWidget(m_pAnimSweepModeCB, 4, 1, 1, 3);
    m_pKeepAnimOnCloseCB = new QCheckBox(tr("Keep animation when closing dock"), sectionBox);
    m_pKeepAnimOnCloseCB->setObjectName(QStringLiteral("m_pKeepAnimOnCloseCB"));
    m_pKeepAnimOnCloseCB->setToolTip(
        tr("When checked, closing this dock keeps the section animation running in the view."));
    m_sectionGrid->addWidget(m_pKeepAnimOnCloseCB, 5, 0, 1, 4);
    outer->addWidget(sectionBox);

    auto *movieBox = new QWidget(m_panel);
    movieBox->setObjectName(QStringLiteral("m_pMovieRecordingGB"));
    auto *movieGrid = new QGridLayout(movieBox);
    movieGrid->setObjectName(QStringLiteral("m_pMovieRecordingGL"));
    movieGrid->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; addLayout below hands the row over to movieGrid.
    auto *transport = new QHBoxLayout;
    transport->setObjectName(QStringLiteral("m_pAnimTransportHL"));
    transport->addWidget(SweepBoldLabel(QStringLiteral("m_pMovieRecordingT"), tr("Movie Recording"), movieBox));
    m_pAnimBackB = SweepTransportButton(QStringLiteral("m_pAnimBackB"), ":/Icons/media_previous.png",
                                        tr("Step section backward by Frame Skip ticks."), movieBox);
    m_pAnimPauseB = SweepTransportButton(QStringLiteral("m_pAnimPauseB"), ":/Icons/media_pause.png",
                                         tr("Pause the live section animation."), movieBox);
    m_pAnimRecordB = SweepTransportButton(QStringLiteral("m_pAnimRecordB"), ":/Icons/record.png",
                                          tr("Record animated section to a movie file."), movieBox);
    m_pAnimPlayB = SweepTransportButton(QStringLiteral("m_pAnimPlayB"), ":/Icons/media_play.png",
                                        tr("Play the live section animation preview."), movieBox);
    m_pAnimForwardB = SweepTransportButton(QStringLiteral("m_pAnimForwardB"), ":/Icons/media_forward.png",
                                           tr("Step section forward by Frame Skip ticks."), movieBox);
    // The list order is the order on screen, from left to right.
    for (QPushButton *button : {m_pAnimBackB, m_pAnimPauseB, m_pAnimRecordB, m_pAnimPlayB, m_pAnimForwardB})
        transport->addWidget(button);
    transport->addStretch(1);
    movieGrid->addLayout(transport, 0, 0, 1, 4);

    const QString skipTip = tr("Number of animation ticks advanced between captured video frames. Larger = "
                               "faster motion in the recording.");
    QLabel *skipLabel = SweepLabel(QStringLiteral("m_pAnimRecSkipT"), tr("Frame Skip"), movieBox);
    skipLabel->setToolTip(skipTip);
    m_pAnimRecSkipSB = SweepSpinBox(QStringLiteral("m_pAnimRecSkipSB"), 1, 10000, 1, movieBox);
    m_pAnimRecSkipSB->setToolTip(skipTip);
    movieGrid->addWidget(skipLabel, 1, 0);
    movieGrid->addWidget(m_pAnimRecSkipSB, 1, 1);
    const QString framesTip = tr("Total number of video frames to record.");
    m_pAnimRecFramesT = SweepLabel(QStringLiteral("m_pAnimRecFramesT"), tr("Frames"), movieBox);
    m_pAnimRecFramesT->setToolTip(framesTip);
    m_pAnimRecFramesSB = SweepSpinBox(QStringLiteral("m_pAnimRecFramesSB"), 2, 100000, 200, movieBox);
    m_pAnimRecFramesSB->setToolTip(framesTip);
    movieGrid->addWidget(m_pAnimRecFramesT, 1, 2);
    movieGrid->addWidget(m_pAnimRecFramesSB, 1, 3);
    QLabel *scopeLabel = SweepLabel(QStringLiteral("m_pAnimRecScopeT"), tr("Scope"), movieBox);
    scopeLabel->setToolTip(tr("Which surfaces the transport buttons and recording act on."));
    m_pAnimRecScopeCB = new QComboBox(movieBox);
    m_pAnimRecScopeCB->setObjectName(QStringLiteral("m_pAnimRecScopeCB"));
    // IsScopeAll tests for index 1, so the second item must stay the one for all surfaces.
    m_pAnimRecScopeCB->addItems({tr("This surface only"), tr("All animating surfaces")});
    m_pAnimRecScopeCB->setToolTip(
        section ? tr("This surface only: Play / Pause / Back / Forward / Record act on just the dock's bound "
                     "surface.\nAll animating: same controls act on every currently-animating coordinate surface "
                     "together.")
                : tr("This surface only: Play / Pause / Back / Forward / Record act on just the dock's bound "
                     "surface.\nAll animating: same controls act on every currently-animating computational "
                     "surface together."));
    movieGrid->addWidget(scopeLabel, 2, 0);
    movieGrid->addWidget(m_pAnimRecScopeCB, 2, 1, 1, 3);
    m_pAnimRecLoopCB = new QCheckBox(tr("Seamless Loop (one full sweep)"), movieBox);
    m_pAnimRecLoopCB->setObjectName(QStringLiteral("m_pAnimRecLoopCB"));
    m_pAnimRecLoopCB->setToolTip(
        section ? tr("When checked, the recording length is set to exactly one full ping-pong sweep so the "
                     "resulting movie loops seamlessly. Number of Frames is computed from Speed and Frame Skip "
                     "and overrides the value above.")
                : tr("When checked, the recording length is set to exactly one full sweep so the resulting movie "
                     "loops seamlessly. Number of Frames is computed from Speed and Frame Skip and overrides the "
                     "value above."));
    movieGrid->addWidget(m_pAnimRecLoopCB, 3, 0, 1, 4);
    outer->addWidget(movieBox);

    m_timer.setInterval(kTimerInterval);
    connect(&m_timer, &QTimer::timeout, this, &CSweepDockControls::SlotAnimTimerUpdate);
    connect(m_pAnimateCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CSweepDockControls::on_m_pAnimateCB_currentIndexChanged);
    connect(m_pAnimSpeedSB, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CSweepDockControls::on_m_pAnimSpeedSB_valueChanged);
    connect(m_pAnimSweepModeCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CSweepDockControls::on_m_pAnimSweepModeCB_currentIndexChanged);
    connect(m_pAnimBackB, &QPushButton::clicked, this, &CSweepDockControls::on_m_pAnimBackB_clicked);
    connect(m_pAnimPauseB, &QPushButton::clicked, this, &CSweepDockControls::on_m_pAnimPauseB_clicked);
    connect(m_pAnimPlayB, &QPushButton::clicked, this, &CSweepDockControls::on_m_pAnimPlayB_clicked);
    connect(m_pAnimForwardB, &QPushButton::clicked, this, &CSweepDockControls::on_m_pAnimForwardB_clicked);
    connect(m_pAnimRecordB, &QPushButton::clicked, this, &CSweepDockControls::on_m_pAnimRecordB_clicked);
    connect(m_pAnimRecLoopCB, &QCheckBox::toggled, this, &CSweepDockControls::on_m_pAnimRecLoopCB_toggled);
}

bool CSweepDockControls::KeepOnClose() const
{
    return m_pKeepAnimOnCloseCB->isChecked();
}

// Read at each click rather than stored, so a change of scope takes effect with the next button
// press and does nothing by itself.
bool CSweepDockControls::IsScopeAll() const
{
    return m_pAnimRecScopeCB->currentIndex() == 1;
}

void CSweepDockControls::StartTimer()
{
    // Starting a running QTimer begins its interval anew. Without this test, calls arriving faster
    // than the interval would keep pushing the next tick back and the motion would stall.
    if (!m_timer.isActive())
        m_timer.start(kTimerInterval);
}

// The timer serves the whole sweep list, so stopping one surface may end it only when no other
// surface is left in the list.
void CSweepDockControls::StopTimerWhenIdle()
{
    if (m_host.IsSweepListEmpty())
        m_timer.stop();
}

// Changes the box for display only. With the signal let through, the Animate handler would start
// or stop the current surface.
void CSweepDockControls::ShowAnimateChoice(int index)
{
    const QSignalBlocker blocker(m_pAnimateCB);
    m_pAnimateCB->setCurrentIndex(index);
}

// Brings the controls in line with the surface's stored state without writing anything back to it.
void CSweepDockControls::ShowSweepState(bool animating, bool forward, qint64 speed, int mode)
{
    {
        const QSignalBlocker speedBlocker(m_pAnimSpeedSB);
        const QSignalBlocker modeBlocker(m_pAnimSweepModeCB);
        // The bounds are applied as qint64 before the narrowing to int, so a huge speed cannot
        // wrap around: 40 shows as 25 and 0 as 1. The surface keeps its own value, as the signal
        // is blocked.
        m_pAnimSpeedSB->setValue(int(qBound<qint64>(1, speed, 25)));
        // Any mode other than 1 is shown as Loop.
        m_pAnimSweepModeCB->setCurrentIndex(mode == 1 ? 1 : 0);
    }
    ShowAnimateChoice(!animating ? Animate_Off : (forward ? Animate_Forward : Animate_Backward));
    // Surfaces may already be sweeping when the dock shows one, so the timer is started here as
    // well. While m_recording is set it stays as it is, because the recording was given this same
    // timer.
    if (!m_recording && !m_host.IsSweepListEmpty())
        StartTimer();
}

// Remembers the direction for a later Play and puts the box on Off. If the box is already on Off,
// as on a second Pause, the earlier direction is kept. The surface itself goes on until the caller
// stops it, since the box changes without its signal.
void CSweepDockControls::StoreAnimateChoice()
{
    const int shown = m_pAnimateCB->currentIndex();
    if (shown == Animate_Forward || shown == Animate_Backward)
        m_lastChoice = shown;
    ShowAnimateChoice(Animate_Off);
}

void CSweepDockControls::SlotAnimTimerUpdate()
{
    // The list can run empty without any button of this panel being used, so the timer also ends
    // itself.
    if (m_host.IsSweepListEmpty()) {
        m_timer.stop();
        return;
    }
    // The order matters: the surfaces move first, then the views and the position shown in the
    // dock follow.
    m_host.AdvanceSweepList(1);
    m_host.RedrawAnimatingViewers();
    m_host.ShowAnimatingPosition();
}

void CSweepDockControls::on_m_pAnimateCB_currentIndexChanged(int index)
{
    // Index changes made while the dock refreshes are display, not user edits.
    if (m_host.IsSweepRefreshing() || !m_host.HasCurrentSweep())
        return;
    if (index == Animate_Forward || index == Animate_Backward) {
        // The direction is set before the start, so the first tick already moves the right way.
        m_host.SetCurrentForward(index == Animate_Forward);
        m_host.StartCurrentAnimation();
        StartTimer();
        return;
    }
    if (index == Animate_Off) {
        m_host.StopCurrentAnimation();
        StopTimerWhenIdle();
    }
}

void CSweepDockControls::on_m_pAnimSpeedSB_valueChanged(int speed)
{
    if (m_host.HasCurrentSweep())
        m_host.SetCurrentSpeed(qBound(1, speed, 25));
}

void CSweepDockControls::on_m_pAnimSweepModeCB_currentIndexChanged(int mode)
{
    // A combo box reports -1 when it has no current item; that is no mode.
    if (!m_host.IsSweepRefreshing() && m_host.HasCurrentSweep() && mode >= 0)
        m_host.SetCurrentSweepMode(mode);
}

void CSweepDockControls::on_m_pAnimPlayB_clicked()
{
    // Pause for all surfaces leaves them in the list, so restarting the timer is enough to resume,
    // even without a current surface. With an empty list, Play falls through to the current
    // surface.
    if (IsScopeAll() && !m_host.IsSweepListEmpty()) {
        StartTimer();
        if (m_pAnimateCB->currentIndex() == Animate_Off && m_lastChoice != Animate_Off)
            ShowAnimateChoice(m_lastChoice);
        return;
    }
    if (!m_host.HasCurrentSweep())
        return;
    // The box still shows a direction after a single-surface step, which stops only the timer.
    // Setting the same index again would emit no signal, so the animation is started directly.
    if (m_pAnimateCB->currentIndex() != Animate_Off) {
        m_host.StartCurrentAnimation();
        StartTimer();
        return;
    }
    // The box can be on Off while the surface still sweeps, for example after a Pause for all
    // followed by a switch to the single scope. The box is then corrected silently and the
    // remembered direction is applied.
    if (m_host.IsCurrentAnimating()) {
        ShowAnimateChoice(m_lastChoice);
        m_host.SetCurrentForward(m_lastChoice == Animate_Forward);
        StartTimer();
        return;
    }
    // With its signal: the Animate edit starts the animation.
    m_pAnimateCB->setCurrentIndex(m_lastChoice);
}

void CSweepDockControls::on_m_pAnimPauseB_clicked()
{
    // Comes first, while the box still shows the direction that Play needs later.
    StoreAnimateChoice();
    // Only the timer stops; the surfaces stay in the sweep list for the next Play.
    if (IsScopeAll()) {
        m_timer.stop();
        return;
    }
    if (!m_host.HasCurrentSweep())
        return;
    m_host.StopCurrentAnimation();
    StopTimerWhenIdle();
}

// Moves by ticks, negative for backward: with Frame Skip at 5, Back passes -5 and Forward 5. Both
// scopes stop the shared timer, so that no automatic tick adds to the step. Only the scope for all
// surfaces also puts the Animate box on Off.
void CSweepDockControls::Step(qint64 ticks)
{
    if (IsScopeAll()) {
        m_timer.stop();
        StoreAnimateChoice();
        m_host.AdvanceSweepList(ticks);
        m_host.RedrawAnimatingViewers();
        return;
    }
    if (!m_host.HasCurrentSweep())
        return;
    m_timer.stop();
    m_host.StepCurrent(ticks);
}

void CSweepDockControls::on_m_pAnimBackB_clicked()
{
    Step(-qint64(m_pAnimRecSkipSB->value()));
}

void CSweepDockControls::on_m_pAnimForwardB_clicked()
{
    Step(qint64(m_pAnimRecSkipSB->value()));
}

// The frame count is only greyed out: its value is kept and still passed to the recording,
// together with the flag for a whole cycle.
void CSweepDockControls::on_m_pAnimRecLoopCB_toggled(bool on)
{
    m_pAnimRecFramesSB->setEnabled(!on);
    m_pAnimRecFramesT->setEnabled(!on);
}

void CSweepDockControls::on_m_pAnimRecordB_clicked()
{
    // Recording needs a current surface even when the scope covers all of them.
    if (!m_host.HasCurrentSweep())
        return;
    SSweepRecordContext context;
    context.parent = m_dock;
    // The context carries pointers to this object's own timer, flag and button, so this object
    // must outlive any use of them. ShowSweepState reads the same flag.
    context.animationTimer = &m_timer;
    context.recordingFlag = &m_recording;
    context.recordControl = m_pAnimRecordB;
    context.stepCount = m_pAnimRecSkipSB->value();
    context.frameCount = m_pAnimRecFramesSB->value();
    context.wholeCycle = m_pAnimRecLoopCB->isChecked();
    context.allInView = IsScopeAll();
    m_host.RecordCurrent(context);
}
