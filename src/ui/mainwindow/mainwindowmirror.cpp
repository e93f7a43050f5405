/*
 * Carries the toolbar's mirror and periodic controls to the active simulation of the active viewer
 * and writes the stored settings back into those controls. Mirror toggles, offset edits and sector
 * changes all end in StoreToolbarPeriodicSettings, which counts the copies that would result and
 * may refuse them. The settings live in the simulation manager under viewer and simulation ids.
 * SyncMirrorToolbar reads them from there after an attempt, so a refused change vanishes from the
 * widgets too. The viewer is updated only when the store succeeded.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/prompt.h"
#include "frame/copytransforms.h"
#include "frame/simulationmanager.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <array>
#include <cmath>
#include <utility>

namespace
{
// Above this many copies the user is asked; above the second they are refused.
constexpr qint64 kAskCopyCount = 512;
constexpr qint64 kMaxCopyCount = 16384;

// Two per mirror axis, times each switched-on periodic axis's sectors; the
// spin boxes keep sectors at or below 1000, so the product fits.
qint64 CopyCount(const SMirrorSettings &mirror, const SPeriodicSettings &periodic)
{
    // Starts at 1 for the original itself. Mirroring X and Y with X periodic at 6 sectors gives 2
    // * 2 * 6 = 24. The count is 64-bit because three mirrors with 1000 sectors on each axis reach
    // 8,000,000,000.
    qint64 count = 1;
    for (const bool on : {mirror.mirrorX, mirror.mirrorY, mirror.mirrorZ}) {
        if (on)
            count *= 2;
    }
    const std::array<std::pair<bool, qint64>, 3> axes{
        {{periodic.periodicX, periodic.sectorX}, {periodic.periodicY, periodic.sectorY},
         {periodic.periodicZ, periodic.sectorZ}}};
    for (const auto &axis : axes) {
        // A switched-on axis with fewer than two sectors adds no copies. Skipping it also keeps a
        // stored 0 from turning the whole product into 0.
        if (axis.first && axis.second >= 2)
            count *= axis.second;
    }
    return count;
}

// Returns a reference, so callers can both read and change the flag. Any axis other than 0 or 1
// means Z, so a caller with an unchecked axis has to test the range first, as ApplyMirrorDisplay
// does.
bool &MirrorFlag(SMirrorSettings &settings, int axis)
{
    return axis == 0 ? settings.mirrorX : axis == 1 ? settings.mirrorY : settings.mirrorZ;
}

double &MirrorOffset(SMirrorSettings &settings, int axis)
{
    return axis == 0 ? settings.offsetX : axis == 1 ? settings.offsetY : settings.offsetZ;
}
} // namespace

void CMainWindow::SlotMirrorDisplayX()
{
    ApplyMirrorDisplay(0);
}

void CMainWindow::SlotMirrorDisplayY()
{
    ApplyMirrorDisplay(1);
}

void CMainWindow::SlotMirrorDisplayZ()
{
    ApplyMirrorDisplay(2);
}

void CMainWindow::ApplyMirrorDisplay(int axis)
{
    const qint64 viewerId = GetActiveViewerId();
    const qint64 simulationId = GetActiveSimulationId(viewerId);
    // Nothing is stored without a simulation to store it for, but the toolbar is still synced so
    // that its buttons show the settings rather than the click.
    if (viewerId < 0 || simulationId < 0 || axis < 0 || axis > 2) {
        SyncMirrorToolbar();
        return;
    }
    CSimulationManager *simulations = CSimulationManager::Instance();
    const SMirrorSettings previous = simulations->GetMirrorSettings(viewerId, simulationId);
    SMirrorSettings settings = previous;
    // The stored flag is flipped, not the button's checked state read. The button follows later in
    // SyncMirrorToolbar.
    MirrorFlag(settings, axis) = !MirrorFlag(settings, axis);
    // Has to be stored before the periodic settings, because StoreToolbarPeriodicSettings reads
    // the mirror flags back from the manager to count the copies.
    simulations->SetMirrorSettings(viewerId, simulationId, settings);
    // A refused or declined count takes the mirror change back as well: the
    // copies would otherwise grow past what the user turned down.
    const bool stored = StoreToolbarPeriodicSettings(viewerId, simulationId);
    // The old mirror settings go back first and the periodic ones after them, since storing mirror
    // settings drops the sectors from the copies.
    if (!stored) {
        simulations->SetMirrorSettings(viewerId, simulationId, previous);
        RestoreStoredCopies(viewerId, simulationId);
    }
    SyncMirrorToolbar();
    if (stored)
        UpdateViewer(viewerId, true, true);
}

void CMainWindow::SlotMirrorOffsetChanged()
{
    const qint64 viewerId = GetActiveViewerId();
    const qint64 simulationId = GetActiveSimulationId(viewerId);
    if (viewerId < 0 || simulationId < 0)
        return;
    CSimulationManager *simulations = CSimulationManager::Instance();
    SMirrorSettings settings = simulations->GetMirrorSettings(viewerId, simulationId);
    // All three fields are read on every edit, whichever one changed. A field that does not exist
    // keeps its stored offset.
    for (int axis = 0; axis < 3; ++axis) {
        const QLineEdit *field = m_toolBarWidgets.mirrorOffsets[axis];
        if (!field)
            continue;
        bool isNumber = false;
        const double offset = field->text().trimmed().toDouble(&isNumber);
        if (isNumber && std::isfinite(offset))
            MirrorOffset(settings, axis) = offset;
    }
    simulations->SetMirrorSettings(viewerId, simulationId, settings);
    ApplyPeriodicMirror();
}

void CMainWindow::ApplyPeriodicMirror()
{
    const qint64 viewerId = GetActiveViewerId();
    const qint64 simulationId = GetActiveSimulationId(viewerId);
    const bool valid = viewerId >= 0 && simulationId >= 0;
    // Without a valid simulation nothing is stored or restored, yet the toolbar is still synced.
    // With one, a refusal rebuilds the copies from the periodic settings that are still stored.
    const bool stored = valid && StoreToolbarPeriodicSettings(viewerId, simulationId);
    if (valid && !stored)
        RestoreStoredCopies(viewerId, simulationId);
    SyncMirrorToolbar();
    if (stored)
        UpdateViewer(viewerId, true, true);
}

bool CMainWindow::StoreToolbarPeriodicSettings(qint64 viewerId, qint64 simulationId)
{
    const std::array<QSpinBox *, 3> &sectors = m_toolBarWidgets.sectorCounts;
    // An axis without a spin box counts as 4 sectors.
    const auto sectorCount = [&sectors](int axis) { return sectors[axis] ? qint64(sectors[axis]->value()) : 4; };
    SPeriodicSettings periodic;
    periodic.periodicX = m_actions[Action_PeriodicX]->isChecked();
    periodic.periodicY = m_actions[Action_PeriodicY]->isChecked();
    periodic.periodicZ = m_actions[Action_PeriodicZ]->isChecked();
    periodic.sectorX = sectorCount(0);
    periodic.sectorY = sectorCount(1);
    periodic.sectorZ = sectorCount(2);

    CSimulationManager *simulations = CSimulationManager::Instance();
    // Mixes two sources: the mirror flags come from the store, the periodic values from the
    // toolbar, where they may still be refused.
    const qint64 count = CopyCount(simulations->GetMirrorSettings(viewerId, simulationId), periodic);
    // The limit itself passes. Three mirrors with 64 and 32 sectors give 8 * 64 * 32 = 16384,
    // which is only asked about, while 64 and 33 give 16896 and are refused.
    if (count > kMaxCopyCount) {
        SPromptMessage warning;
        warning.icon = PromptIcon_Warning;
        warning.title = tr("Periodic Mirror");
        warning.text = tr("The requested sector configuration would generate %1 transforms, which exceeds the safety "
                          "limit of %2. Reduce the sector count or disable one of the periodic axes.")
                           .arg(count)
                           .arg(kMaxCopyCount);
        Prompt::Message(nullptr, warning);
        return false;
    }
    if (count > kAskCopyCount) {
        SPromptMessage question;
        question.icon = PromptIcon_Question;
        question.title = tr("Periodic Mirror");
        question.text =
            tr("This configuration will generate %1 transforms, which may slow down rendering. Proceed anyway?")
                .arg(count);
        question.buttons = PromptButton_Yes | PromptButton_No;
        question.defaultButton = PromptButton_No;
        // Any answer but Yes declines, and the stored periodic settings stay as they were.
        if (Prompt::Message(nullptr, question) != PromptButton_Yes)
            return false;
    }
    simulations->SetPeriodicSettings(viewerId, simulationId, periodic);
    return true;
}

void CMainWindow::RestoreStoredCopies(qint64 viewerId, qint64 simulationId)
{
    // Storing mirror settings rebuilds the copies from the mirror flags
    // alone; the stored periodic settings put their sectors back.
    CSimulationManager *simulations = CSimulationManager::Instance();
    simulations->SetPeriodicSettings(viewerId, simulationId, simulations->GetPeriodicSettings(viewerId, simulationId));
}

void CMainWindow::SyncMirrorToolbar()
{
    SToolBarWidgets &widgets = m_toolBarWidgets;
    if (!widgets.offsetLabel || !widgets.sectorsLabel)
        return;
    const qint64 viewerId = GetActiveViewerId();
    const qint64 simulationId = GetActiveSimulationId(viewerId);
    // Without an active simulation these defaults are what the toolbar shows.
    SMirrorSettings mirror;
    SPeriodicSettings periodic;
    if (viewerId >= 0 && simulationId >= 0) {
        mirror = CSimulationManager::Instance()->GetMirrorSettings(viewerId, simulationId);
        periodic = CSimulationManager::Instance()->GetPeriodicSettings(viewerId, simulationId);
    }

    const std::array<QAction *, 3> mirrorActions{m_actions[Action_MirrorX], m_actions[Action_MirrorY],
                                                 m_actions[Action_MirrorZ]};
    for (int axis = 0; axis < 3; ++axis) {
        const bool on = MirrorFlag(mirror, axis);
        mirrorActions[axis]->setChecked(on);
        // Starts from the application font each time, so the bold weight goes away once the flag
        // is off.
        QFont font = QApplication::font();
        if (on)
            font.setWeight(QFont::Bold);
        mirrorActions[axis]->setFont(font);
        if (QLineEdit *field = widgets.mirrorOffsets[axis]) {
            const QSignalBlocker blocker(field);
            field->setEnabled(on);
            field->setText(QString::number(MirrorOffset(mirror, axis), 'g', 10));
        }
    }
    widgets.offsetLabel->setEnabled(mirror.mirrorX || mirror.mirrorY || mirror.mirrorZ);

    // Blocked while written: each of them would otherwise apply the settings again.
    const std::array<QAction *, 3> periodicActions{m_actions[Action_PeriodicX], m_actions[Action_PeriodicY],
                                                   m_actions[Action_PeriodicZ]};
    const std::array<bool, 3> periodicOn{periodic.periodicX, periodic.periodicY, periodic.periodicZ};
    const std::array<qint64, 3> sectorCounts{periodic.sectorX, periodic.sectorY, periodic.sectorZ};
    for (int axis = 0; axis < 3; ++axis) {
        const QSignalBlocker actionBlocker(periodicActions[axis]);
        periodicActions[axis]->setChecked(periodicOn[axis]);
        if (QSpinBox *spinBox = widgets.sectorCounts[axis]) {
            const QSignalBlocker spinBlocker(spinBox);
            // Clamped while still 64-bit, so a stored 5000000000 shows as the spin box's maximum
            // instead of wrapping in the cast to int. The stored value itself does not change
            // here.
            spinBox->setValue(int(qBound<qint64>(spinBox->minimum(), sectorCounts[axis], spinBox->maximum())));
            spinBox->setEnabled(periodicOn[axis]);
        }
    }
    widgets.sectorsLabel->setEnabled(periodicOn[0] || periodicOn[1] || periodicOn[2]);
}
