/*
 * Lets the user set the start, current and end time of one viewer and simulation pair, each as
 * step index, time code or physical time. Text edits and slider feed ApplyStart, ApplyCurrent and
 * ApplyEnd, which check limits, work out all three units and update edits and slider together;
 * dragging the current handle only previews until release. The simulation manager holds the
 * current time, while the other settings live in m_pairs and are copied into members by
 * SetActiveSimulation. The flag m_refreshing is set while the dock writes its own widgets, so
 * their change signals are not taken for user input.
 */
#include "ui/docks/timedock.h"
#include "ui/docks/timedockform.h"

#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/rangesliders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpacerItem>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kRealValues = 2;
// These columns index both edits and m_written, and they match the slider's handle numbers: 0
// start, 1 current, 2 end.
constexpr int kStartColumn = 0;
constexpr int kCurrentColumn = 1;
constexpr int kEndColumn = 2;

// A position carries the same moment three times: x is the step index, y the time code, z the
// physical time. WriteColumn passes a row number as unit, so the unit values must stay in row
// order.
double TimePart(const DVector3D &position, qint64 unit)
{
    switch (unit) {
    case CTimeDock::Unit_Index:
        return position.x;
    case CTimeDock::Unit_TimeStep:
        return position.y;
    default:
        return position.z;
    }
}

// Parses in the C locale, so "2.5" is read and "2,5" is refused. The target is overwritten even
// when the result is false.
bool ReadNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

// Keeps the low 32 bits as a signed number: 4294967301 becomes 5 and -1 stays -1. Pairs are stored
// and looked up through this, so both sides of a comparison must use it.
qint32 Low32(qint64 id)
{
    return qint32(quint32(quint64(id) & 0xFFFFFFFFu));
}
} // namespace

CTimeDock::CTimeDock(QWidget *parent) : CDockWidget(parent), m_form(std::make_unique<SForm>())
{
    setObjectName(QStringLiteral("TimeDock"));
    BuildForm();
    m_form->slider->SetInverted(false);
    m_form->slider->SetIntegerValues(true);
    connect(m_form->slider, &CRangeCurrentSlider::CurValueChanged, this, &CTimeDock::SlotCurValueChanged);
    connect(m_form->slider, &CRangeCurrentSlider::MinValueChanged, this, &CTimeDock::SlotMinValueChanged);
    connect(m_form->slider, &CRangeCurrentSlider::MaxValueChanged, this, &CTimeDock::SlotMaxValueChanged);
    connect(m_form->slider, &CMultipleHandleSlider::HandleReleased, this, &CTimeDock::SlotHandleReleased);
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTransientChanged, this,
            &CTimeDock::SlotSimulationTransientChanged);
    m_pairs.clear();
    m_playbackTimer = new QTimer(this);
    connect(m_playbackTimer, &QTimer::timeout, this, &CTimeDock::SlotTimerUpdate);
}

// The timer is a child object and outlives m_form, which goes with the members, so it is stopped
// before they are destroyed.
CTimeDock::~CTimeDock()
{
    m_playbackTimer->stop();
}

void CTimeDock::BuildForm()
{
    setWindowTitle(tr("Time"));
    // DockWidgetClosable is left out, so the title bar has no close button; SetActiveSimulation
    // shows and hides the dock instead.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    resize(463, 363);
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *outer = new QGridLayout(contents);
    outer->setObjectName(QStringLiteral("gridLayout_4"));

    auto *table = new QGridLayout;
    table->setObjectName(QStringLiteral("gridLayout_2"));
    const char *headerNames[3] = {"m_pTimeMinT", "m_pTimeCurT", "m_pTimeMaxT"};
    const QString headers[3] = {tr("Start"), tr("Current"), tr("End")};
    for (int column = 0; column < 3; ++column) {
        auto *header = new QLabel(headers[column], contents);
        header->setObjectName(QLatin1String(headerNames[column]));
        header->setAlignment(Qt::AlignCenter);
        table->addWidget(header, 0, column + 1);
    }
    const char *rowLabels[3] = {"label", "label_2", "label_3"};
    const QString rowTexts[3] = {tr("Index"), tr("Time Step"), tr("Physical Time")};
    // Each name must match its on_<name>_editingFinished slot, as the connection is made by name.
    // Renaming one without the other silently leaves that edit dead.
    const char *editNames[3][3] = {{"m_pIndexMinE", "m_pIndexCurE", "m_pIndexMaxE"},
                                   {"m_pStepMinE", "m_pStepCurE", "m_pStepMaxE"},
                                   {"m_pTimeMinE", "m_pTimeCurE", "m_pTimeMaxE"}};
    for (int row = 0; row < 3; ++row) {
        auto *label = new QLabel(rowTexts[row], contents);
        label->setObjectName(QLatin1String(rowLabels[row]));
        table->addWidget(label, row + 2, 0);
        for (int column = 0; column < 3; ++column) {
            auto *edit = new CLineEdit(contents, kRealValues);
            edit->setObjectName(QLatin1String(editNames[row][column]));
            // Time codes cannot be typed; they follow from the other rows, or from the slider when
            // its unit is the time step.
            edit->setReadOnly(row == Unit_TimeStep);
            table->addWidget(edit, row + 2, column + 1);
            m_form->edits[row][column] = edit;
        }
    }
    outer->addLayout(table, 0, 0);

    m_form->slider = new CRangeCurrentSlider(contents);
    m_form->slider->setObjectName(QStringLiteral("m_pTimeSlider"));
    m_form->slider->setOrientation(Qt::Horizontal);
    outer->addWidget(m_form->slider, 1, 0);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    // Buttons take columns 1 to 5 between expanding spacers in columns 0 and 6, which keep the
    // group centred.
    const auto makeButton = [contents, buttons](const char *name, const char *icon, const QString &tip, int column) {
        auto *button = new QPushButton(contents);
        button->setObjectName(QLatin1String(name));
        button->setFlat(true);
        button->setFixedSize(30, 30);
        button->setIcon(QIcon(QLatin1String(icon)));
        button->setIconSize(QSize(30, 30));
        button->setToolTip(tip);
        buttons->addWidget(button, 0, column);
        return button;
    };
    m_form->back = makeButton("m_pBackB", ":/Icons/media_previous.png", tr("Last Frame"), 1);
    m_form->pause = makeButton("m_pPauseB", ":/Icons/media_pause.png", tr("Pause"), 2);
    m_form->play = makeButton("m_pPlayB", ":/Icons/media_play.png", tr("Play"), 3);
    m_form->forward = makeButton("m_pForwardB", ":/Icons/media_forward.png", tr("Next Frame"), 4);
    m_form->record = makeButton("m_pRecordB", ":/Icons/record.png", tr("Record"), 5);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 6);
    outer->addLayout(buttons, 2, 0);

    m_form->options = new QGroupBox(tr("Options"), contents);
    m_form->options->setObjectName(QStringLiteral("m_pOptionGB"));
    auto *options = new QGridLayout(m_form->options);
    options->setObjectName(QStringLiteral("gridLayout_3"));
    auto *skipLabel = new QLabel(tr("Frame Skip"), m_form->options);
    skipLabel->setObjectName(QStringLiteral("m_pSkipT"));
    options->addWidget(skipLabel, 0, 0);
    m_form->skip = new CLineEdit(m_form->options, kRealValues);
    m_form->skip->setObjectName(QStringLiteral("m_pSkipE"));
    m_form->skip->setClearButtonEnabled(false);
    m_form->skip->setPlaceholderText(QString());
    options->addWidget(m_form->skip, 0, 1);
    m_form->unit = new QComboBox(m_form->options);
    m_form->unit->setObjectName(QStringLiteral("m_pSkipCB"));
    // The entry's position is used directly as the unit, so the order must match the unit values
    // and the table rows.
    m_form->unit->addItems({tr("Index"), tr("Time Step"), tr("Physical Time")});
    options->addWidget(m_form->unit, 0, 2);
    m_form->interpolate = new QCheckBox(tr("Enable solution interpolation"), m_form->options);
    m_form->interpolate->setObjectName(QStringLiteral("m_pInterpCB"));
    m_form->interpolate->setIcon(QIcon(QStringLiteral(":/Icons/interpolation.png")));
    options->addWidget(m_form->interpolate, 1, 0, 1, 3);
    m_form->transient = new QCheckBox(tr("Disable transient data"), m_form->options);
    m_form->transient->setObjectName(QStringLiteral("m_pTransientCB"));
    m_form->transient->setIcon(QIcon(QStringLiteral(":/Icons/time.png")));
    options->addWidget(m_form->transient, 2, 0, 1, 3);
    outer->addWidget(m_form->options, 3, 0);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    setWidget(contents);
    // Needs the finished widget tree with its object names. Coming last, it also keeps signals
    // raised during construction, such as the combo box selecting its first entry, away from the
    // slots.
    QMetaObject::connectSlotsByName(this);
}

void CTimeDock::PointPicked(DVector3D, IVector3D)
{
}

QString CTimeDock::DisplayText(double value)
{
    return QString::number(value, 'g', 6);
}

// Seventeen significant digits bring back the same double when parsed, so values can pass through
// the text-based Apply methods without loss. One third is 0.333333 in DisplayText and
// 0.33333333333333331 here.
QString CTimeDock::ExactText(double value)
{
    return QString::number(value, 'g', 17);
}

bool CTimeDock::IsPlaying() const
{
    return m_playbackTimer->isActive();
}

ISimulation *CTimeDock::Simulation() const
{
    return m_simulationId < 0 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_simulationId);
}

// Returns null when the pair has no entry yet. The pointer leads into m_pairs, so use it at once
// and do not keep it across an append.
CTimeDock::SPairSettings *CTimeDock::CurrentPair()
{
    for (SPairSettings &pair : m_pairs) {
        if (pair.viewer == Low32(m_viewerId) && pair.simulation == Low32(m_simulationId))
            return &pair;
    }
    return nullptr;
}

// Step indices count from 1, so any smaller stored start means the first step.
double CTimeDock::EffectiveStart() const
{
    return std::max(m_start, 1.0);
}

// Limits the stored end to the steps the simulation has now: a stored 80 with 50 steps gives 50.
// The stored value itself is not changed.
double CTimeDock::EffectiveEnd(const ISimulation &simulation) const
{
    return std::min(m_end, double(simulation.GetTimeStepCount()));
}

// Asks the manager on every call instead of keeping a copy, so changes made elsewhere to the
// pair's time are seen here.
double CTimeDock::PairTime() const
{
    return CSimulationManager::Instance()->GetSimulationTime(m_viewerId, m_simulationId, true);
}

// Takes the index as given, fraction included, whatever the interpolation box says.
// ResolvePosition is the variant that snaps to whole steps.
DVector3D CTimeDock::ExactPosition(const ISimulation &simulation, double index) const
{
    return DVector3D(index, simulation.GetTimeCodeAtStep(index), simulation.GetTimeAtStep(index));
}

// Turns the value into a step index first and derives all three units from that, so they agree
// after snapping. Without interpolation, index 3.7 becomes 3 and the time is that of step 3.
// Snapping goes down, not to the nearest step. Without a simulation the result is a default
// vector.
DVector3D CTimeDock::ResolvePosition(double value, qint64 unit) const
{
    const ISimulation *simulation = Simulation();
    if (!simulation)
        return DVector3D();
    double index = value;
    if (unit == Unit_TimeStep)
        index = simulation->GetStepAtTimeCode(value);
    else if (unit == Unit_PhysicalTime)
        index = simulation->GetStepAtTime(value);
    if (!m_form->interpolate->isChecked())
        index = std::floor(index);
    return ExactPosition(*simulation, index);
}

// Remembers the full value beside the six digits shown, which EditValueText needs to tell an
// untouched edit from a typed one. Callers set m_refreshing first.
void CTimeDock::WriteColumn(int column, const DVector3D &position)
{
    for (int row = 0; row < 3; ++row) {
        const double value = TimePart(position, row);
        m_written[row][column] = value;
        m_form->edits[row][column]->setText(DisplayText(value));
    }
}

// If 0.123456789 was written, the edit shows 0.123457; leaving it returns the full value, while
// typing 0.1234 returns just that.
QString CTimeDock::EditValueText(int row, int column) const
{
    const QString text = m_form->edits[row][column]->text();
    // An edit left as the dock wrote it stands for the value behind its six
    // digits, so leaving it does not move anything.
    if (text == DisplayText(m_written[row][column]))
        return ExactText(m_written[row][column]);
    return text;
}

// Accepts a value only between the effective start and end, both included. With start 2, end 8 and
// no interpolation, 5.6 sets step 5 and 9 is ignored.
void CTimeDock::ApplyCurrent(const QString &text, qint64 unit)
{
    double value = 0.0;
    const ISimulation *simulation = Simulation();
    if (m_refreshing || !ReadNumber(text, &value) || !simulation)
        return;
    const DVector3D lo = ResolvePosition(EffectiveStart(), Unit_Index);
    const DVector3D hi = ResolvePosition(EffectiveEnd(*simulation), Unit_Index);
    if (value < TimePart(lo, unit) || value > TimePart(hi, unit))
        return;
    const DVector3D position = ResolvePosition(value, unit);
    // Checked again because resolving may move the value, by snapping or by converting between
    // units.
    if (TimePart(position, unit) < TimePart(lo, unit) || TimePart(position, unit) > TimePart(hi, unit))
        return;
    m_refreshing = true;
    WriteColumn(kCurrentColumn, position);
    // The input came in unit, but the slider runs in m_unit, so the handle takes its own component
    // of the position.
    m_form->slider->SetHandleValue(1, TimePart(position, m_unit));
    // Stays set: the manager runs events while the items catch up.
    CSimulationManager::Instance()->SetSimulationTime(m_viewerId, m_simulationId, position.z);
    m_refreshing = false;
}

// The start may lie anywhere from the first step to the effective end; the present start is no
// limit, so it can move back down.
void CTimeDock::ApplyStart(const QString &text, qint64 unit)
{
    double value = 0.0;
    const ISimulation *simulation = Simulation();
    if (m_refreshing || !ReadNumber(text, &value) || !simulation)
        return;
    const DVector3D bottom = ExactPosition(*simulation, 1.0);
    const DVector3D hi = ResolvePosition(EffectiveEnd(*simulation), Unit_Index);
    if (value < TimePart(bottom, unit) || value > TimePart(hi, unit))
        return;
    const DVector3D position = ResolvePosition(value, unit);
    if (TimePart(position, unit) < TimePart(bottom, unit) || TimePart(position, unit) > TimePart(hi, unit))
        return;
    // A start beyond the current time pulls that time along. With start 2 and current 4, a new
    // start of 6 first moves the current time to 6. This must come before m_refreshing is set, as
    // ApplyCurrent returns at once while it is, and the old start still serves as its lower limit.
    const DVector3D current = ResolvePosition(PairTime(), Unit_PhysicalTime);
    if (TimePart(position, unit) > TimePart(current, unit))
        ApplyCurrent(ExactText(TimePart(position, unit)), unit);
    m_refreshing = true;
    WriteColumn(kStartColumn, position);
    m_form->slider->SetHandleValue(0, TimePart(position, m_unit));
    m_start = position.x;
    if (SPairSettings *pair = CurrentPair())
        pair->start = m_start;
    m_refreshing = false;
}

// Mirror of ApplyStart: the end may lie anywhere from the effective start to the last step,
// whatever the present end is.
void CTimeDock::ApplyEnd(const QString &text, qint64 unit)
{
    double value = 0.0;
    const ISimulation *simulation = Simulation();
    if (m_refreshing || !ReadNumber(text, &value) || !simulation)
        return;
    const double count = double(simulation->GetTimeStepCount());
    const DVector3D lo = ResolvePosition(EffectiveStart(), Unit_Index);
    const DVector3D top = ExactPosition(*simulation, count);
    if (value < TimePart(lo, unit) || value > TimePart(top, unit))
        return;
    const DVector3D position = ResolvePosition(value, unit);
    if (TimePart(position, unit) < TimePart(lo, unit) || TimePart(position, unit) > TimePart(top, unit))
        return;
    // An end before the current time pulls it back while the old end still applies. With current 7
    // and end 10, a new end of 5 moves the current time to 5 first.
    const DVector3D current = ResolvePosition(PairTime(), Unit_PhysicalTime);
    if (TimePart(current, unit) > TimePart(position, unit))
        ApplyCurrent(ExactText(TimePart(position, unit)), unit);
    m_refreshing = true;
    WriteColumn(kEndColumn, position);
    m_form->slider->SetHandleValue(2, TimePart(position, m_unit));
    // An end on the last step is stored as kUnsetEnd, not as a number: of 50 steps, 50 is stored
    // as unset and 49 as 49.
    m_end = position.x == count ? kUnsetEnd : position.x;
    if (SPairSettings *pair = CurrentPair())
        pair->end = m_end;
    m_refreshing = false;
}

void CTimeDock::on_m_pIndexMinE_editingFinished()
{
    ApplyStart(EditValueText(Unit_Index, kStartColumn), Unit_Index);
}

void CTimeDock::on_m_pIndexCurE_editingFinished()
{
    ApplyCurrent(EditValueText(Unit_Index, kCurrentColumn), Unit_Index);
}

void CTimeDock::on_m_pIndexMaxE_editingFinished()
{
    ApplyEnd(EditValueText(Unit_Index, kEndColumn), Unit_Index);
}

void CTimeDock::on_m_pStepMinE_editingFinished()
{
    ApplyStart(EditValueText(Unit_TimeStep, kStartColumn), Unit_TimeStep);
}

void CTimeDock::on_m_pStepCurE_editingFinished()
{
    ApplyCurrent(EditValueText(Unit_TimeStep, kCurrentColumn), Unit_TimeStep);
}

void CTimeDock::on_m_pStepMaxE_editingFinished()
{
    ApplyEnd(EditValueText(Unit_TimeStep, kEndColumn), Unit_TimeStep);
}

void CTimeDock::on_m_pTimeMinE_editingFinished()
{
    ApplyStart(EditValueText(Unit_PhysicalTime, kStartColumn), Unit_PhysicalTime);
}

void CTimeDock::on_m_pTimeCurE_editingFinished()
{
    ApplyCurrent(EditValueText(Unit_PhysicalTime, kCurrentColumn), Unit_PhysicalTime);
}

void CTimeDock::on_m_pTimeMaxE_editingFinished()
{
    ApplyEnd(EditValueText(Unit_PhysicalTime, kEndColumn), Unit_PhysicalTime);
}

// Going through exact text gives the slider the same checks and snapping as a typed value.
void CTimeDock::SlotMinValueChanged(double value)
{
    ApplyStart(ExactText(value), m_unit);
}

void CTimeDock::SlotMaxValueChanged(double value)
{
    ApplyEnd(ExactText(value), m_unit);
}

// Runs while the handle moves: it updates the edits and notes the time in m_pendingTime, but
// leaves the manager alone until SlotHandleReleased, so the views are not recomputed for each
// position on the way.
void CTimeDock::SlotCurValueChanged(double value)
{
    if (m_refreshing)
        return;
    const DVector3D position = ResolvePosition(value, m_unit);
    m_refreshing = true;
    WriteColumn(kCurrentColumn, position);
    m_pendingTime = position.z;
    m_refreshing = false;
    // Lets the edits repaint during the drag. The flag is cleared before this, so slider changes
    // delivered in here are still handled.
    QCoreApplication::processEvents();
}

void CTimeDock::SlotHandleReleased(qint64)
{
    // -1.0 means that no current time is waiting, for instance after a release of the start or end
    // handle alone.
    if (m_pendingTime == -1.0)
        return;
    const double time = m_pendingTime;
    // Cleared before the call because the manager runs events in it; a release arriving meanwhile
    // then finds nothing to apply twice.
    m_pendingTime = -1.0;
    CSimulationManager::Instance()->SetSimulationTime(m_viewerId, m_simulationId, time);
}

// Callers must hold m_refreshing, or the slider's signals would come back as user changes. The
// range always covers all steps, not just start to end: in the index unit, 10 steps with start 2
// and end 8 give a range of 1 to 10 with handles at 2 and 8.
void CTimeDock::PlaceSlider(const ISimulation &simulation)
{
    const double start = EffectiveStart();
    const double end = EffectiveEnd(simulation);
    const double time = PairTime();
    const DVector3D bottom = ExactPosition(simulation, 1.0);
    const DVector3D top = ExactPosition(simulation, double(simulation.GetTimeStepCount()));
    // Built from the time itself without snapping, so a time between two steps is shown where it
    // is even with interpolation off.
    const DVector3D current(simulation.GetStepAtTime(time), simulation.GetTimeCodeAtTime(time), time);
    m_form->slider->SetRange(qMakePair(TimePart(bottom, m_unit), TimePart(top, m_unit)));
    m_form->slider->SetHandleValue(0, TimePart(ExactPosition(simulation, start), m_unit));
    m_form->slider->SetHandleValue(2, TimePart(ExactPosition(simulation, end), m_unit));
    m_form->slider->SetHandleValue(1, TimePart(current, m_unit));
}

void CTimeDock::SetEditsEnabled(bool enabled)
{
    for (auto &row : m_form->edits) {
        for (CLineEdit *edit : row)
            edit->setEnabled(enabled);
    }
    m_form->slider->setEnabled(enabled);
}

// Switches the dock to a pair, creating default settings the first time. It hides and disables
// itself when there is no simulation or at most one step, as there is then no time to choose.
void CTimeDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    SPairSettings *pair = nullptr;
    for (SPairSettings &known : m_pairs) {
        if (known.viewer == Low32(viewerId) && known.simulation == Low32(simulationId))
            pair = &known;
    }
    if (!pair) {
        SPairSettings fresh;
        fresh.viewer = Low32(viewerId);
        fresh.simulation = Low32(simulationId);
        m_pairs.append(fresh);
        pair = &m_pairs.last();
    }
    m_viewerId = viewerId;
    m_simulationId = simulationId;
    m_unit = pair->unit;
    m_skip = pair->skip;
    m_start = pair->start;
    m_end = pair->end;
    // Held in a local because the check box itself is the live state and is set only further down.
    // The writes before that use ExactPosition, which does not read the box, so the previous
    // pair's setting cannot affect them.
    const bool interpolate = pair->interpolate;

    const ISimulation *simulation = Simulation();
    if (!simulation) {
        setEnabled(false);
        hide();
        return;
    }
    const qint64 count = simulation->GetTimeStepCount();
    setEnabled(count > 1);
    if (count <= 1) {
        hide();
        return;
    }
    {
        // Marks the show as the dock's own doing; the previous value returns when the block ends.
        const QScopedValueRollback<bool> showing(m_showingItself, true);
        show();
    }
    m_refreshing = true;
    const double start = EffectiveStart();
    const double end = EffectiveEnd(*simulation);
    const double time = PairTime();
    WriteColumn(kStartColumn, ExactPosition(*simulation, start));
    WriteColumn(kCurrentColumn,
                DVector3D(simulation->GetStepAtTime(time), simulation->GetTimeCodeAtTime(time), time));
    WriteColumn(kEndColumn, ExactPosition(*simulation, end));
    PlaceSlider(*simulation);
    m_form->skip->setText(DisplayText(m_skip));
    m_form->unit->setCurrentIndex(int(m_unit));
    const bool follow = CSimulationManager::Instance()->IsTimeFollowed(m_viewerId, m_simulationId);
    // The box is worded as "disable", so it is the inverse of following the time.
    m_form->transient->setChecked(!follow);
    SetEditsEnabled(follow);
    m_form->interpolate->setChecked(interpolate);
    m_refreshing = false;
}

// The signal names no viewer, so the active one is used. The dock moves to that simulation even if
// it was showing another.
void CTimeDock::SlotSimulationTransientChanged(qint64 simulationId)
{
    SetActiveSimulation(CWidgetManager::Instance()->GetActiveViewerId(), simulationId);
}

// Only the slider needs placing again, as the edits show all three units anyway. A negative index
// means that nothing is selected.
void CTimeDock::on_m_pSkipCB_currentIndexChanged(int index)
{
    const ISimulation *simulation = Simulation();
    if (m_refreshing || !simulation || index < 0)
        return;
    m_refreshing = true;
    m_unit = index;
    if (SPairSettings *pair = CurrentPair())
        pair->unit = index;
    PlaceSlider(*simulation);
    m_refreshing = false;
}

// Runs on every keystroke, so unfinished text must do no harm: while 0.5 is typed, "0" and "0."
// are ignored and the last valid skip stays.
void CTimeDock::on_m_pSkipE_textChanged(const QString &text)
{
    double value = 0.0;
    if (!ReadNumber(text, &value) || value <= 0.0)
        return;
    m_skip = value;
    if (SPairSettings *pair = CurrentPair())
        pair->skip = value;
}

// The box has already changed when clicked arrives, so ResolvePosition works with the new state.
// Switching off with the current index at 3.7 moves it to 3, and start and end snap likewise.
// Calling setChecked does not raise clicked, so refreshing the dock never gets here.
void CTimeDock::on_m_pInterpCB_clicked()
{
    const ISimulation *simulation = Simulation();
    if (!simulation)
        return;
    const bool interpolate = m_form->interpolate->isChecked();
    double index = simulation->GetStepAtTime(PairTime());
    if (!interpolate)
        index = std::floor(index);
    const DVector3D current = ExactPosition(*simulation, index);
    const DVector3D start = ResolvePosition(EffectiveStart(), Unit_Index);
    const DVector3D end = ResolvePosition(EffectiveEnd(*simulation), Unit_Index);
    ApplyStart(ExactText(TimePart(start, m_unit)), m_unit);
    ApplyEnd(ExactText(TimePart(end, m_unit)), m_unit);
    ApplyCurrent(ExactText(TimePart(current, m_unit)), m_unit);
    // Looked up only now, since ApplyCurrent lets events run and an earlier pointer might no
    // longer hold.
    if (SPairSettings *pair = CurrentPair())
        pair->interpolate = interpolate;
}

// Only the time edits and the slider are disabled; the options stay usable, so the user can tick
// the box off again.
void CTimeDock::on_m_pTransientCB_clicked()
{
    const bool follow = !m_form->transient->isChecked();
    CSimulationManager::Instance()->SetTimeFollowed(m_viewerId, m_simulationId, follow);
    SetEditsEnabled(follow);
}
