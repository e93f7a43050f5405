// The boundary-condition dock's edit slots: each writes into every selected
// BC and its linked copies as one undo step, and does nothing while the dock
// fills its own widgets.

#include "modules/kelvo/docks/bcdatadock.h"
#include "ui_bcdatadock.h"

#include "core/prompt.h"
#include "frame/selectablemanager.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/advancebutton.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/shownnumber.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogrunner.h"

#include <QIcon>
#include <QScopedValueRollback>

namespace
{
// The type slot passes the combo index straight to SetBCType and compares it with these numbers,
// so an index is itself the stored type. Moving an entry in the combo would change what the stored
// numbers mean.
constexpr int kEditWallType = 0;
constexpr int kEditSymmetryType = 2;
constexpr int kEditEmeshType = 6;
// Used twice by the wall function slot: as the value for a combo row that has no entry in the
// order list, and as the last argument of SetInt64.
constexpr int kEditDefaultWallFunction = 2;
} // namespace

// ---------------------------------------------------------------- type, face

void CBCDataDock::on_m_pTypeCB_currentIndexChanged(int index)
{
    CKelvoSimulation *simulation = Simulation();
    // Besides a running fill, this stops index -1, which stands for no entry, and a choice that
    // all selected BCs already share, so neither opens an undo step.
    if (m_refreshing || !simulation || index < 0 || index == GetCommonBCType())
        return;
    // Lives until the slot returns and has to be opened before WriteSelected, so that the type and
    // everything written after it end up in one step.
    const CSimulationChange change(simulation);
    WriteSelected([index](CZone &zone, qint64 bcId) { zone.SetBCType(bcId, index); });
    // The sub-type of the new type joins the same step.
    FillSubTypeCombo(true);
    simulation->RefreshItems();
    ShowWallRows(index == kEditWallType);
    // The rule depends on both the advanced button and the type, so a new type needs it applied
    // again even though the button has not moved.
    ApplyAdvancedRule(IsAdvanceButtonOn(*simulation, AdvanceButton_BoundaryCondition), index);
    // Type 2 switches the flow condition page off; a change to another type switches it on again.
    m_form->m_pFlowConditionPage->setEnabled(index != kEditSymmetryType);
}

void CBCDataDock::on_m_pSubTypeCB_currentIndexChanged(int index)
{
    if (m_refreshing || !Simulation() || index == GetCommonSubType())
        return;
    WriteSelected([index](CZone &zone, qint64 bcId) {
        zone.SetInt64(BCKey(bcId, QStringLiteral("BCSubType")), index, -1);
    });
}

void CBCDataDock::on_m_pFaceCB_currentIndexChanged(int index)
{
    CKelvoSimulation *simulation = Simulation();
    // A face can be changed with exactly one BC selected. With several, the slot returns without
    // writing.
    if (m_refreshing || !simulation || m_selection.size() != 1 || index < 0)
        return;
    const CZone *zone = FirstZone();
    if (!zone)
        return;
    const qint64 bcId = m_selection.first().bcId;
    // Read before the write: zone points at a zone that WriteSelected changes, so a later read
    // would give the new face and the comparison below would find no difference.
    const qint64 oldFace = zone->GetBCFaceIndex(bcId);
    if (index == oldFace)
        return;
    // Covers the face, a sub-type filled in below and the range update, so one undo takes back all
    // of them.
    const CSimulationChange change(simulation);
    WriteSelected([index](CZone &target, qint64 id) { target.SetBCFaceIndex(id, index); });
    // Halving groups the faces in pairs: 0 and 1, 2 and 3, 4 and 5. From face 2 to 3 both sides
    // give 1 and the range widgets stay; from 3 to 4 it is 1 against 2, so they are updated.
    if (oldFace / 2 != index / 2) {
        // This type alone has its sub-type list refilled on such a move; for other types the combo
        // stays as it is.
        if (zone->GetBCType(bcId) == kEditEmeshType)
            FillSubTypeCombo(true);
        UpdateRangeWidgets(nullptr);
    }
    simulation->RefreshItems();
}

void CBCDataDock::on_m_pPriorityE_valueChanged(int value)
{
    if (m_refreshing || !Simulation() || m_selection.size() != 1)
        return;
    const CZone *zone = FirstZone();
    // An unchanged priority returns here, so it makes no undo step.
    if (!zone || zone->GetBCPriority(m_selection.first().bcId) == value)
        return;
    WriteSelected([value](CZone &target, qint64 id) { target.SetBCPriority(id, value); });
}

// ---------------------------------------------------------------- range

void CBCDataDock::SlotMMinChanged(double value)
{
    // Goes through the spin box instead of writing the range here: a changed value fires its
    // valueChanged slot, which calls SetBCRangeValue. An equal value fires nothing, which also
    // ends any echo between the two widgets. int() drops the fraction, so 7.9 becomes 7.
    m_form->m_pMDirectionStartE->setValue(int(value));
}

void CBCDataDock::SlotMMaxChanged(double value)
{
    m_form->m_pMDirectionEndE->setValue(int(value));
}

void CBCDataDock::SlotNMinChanged(double value)
{
    m_form->m_pNDirectionStartE->setValue(int(value));
}

void CBCDataDock::SlotNMaxChanged(double value)
{
    m_form->m_pNDirectionEndE->setValue(int(value));
}

void CBCDataDock::on_m_pMDirectionStartE_valueChanged(int value)
{
    // The first flag picks the direction, true for M and false for N; the second picks the end,
    // true for start and false for end. The four slots below differ in these flags alone.
    SetBCRangeValue(true, true, value);
}

void CBCDataDock::on_m_pMDirectionEndE_valueChanged(int value)
{
    SetBCRangeValue(true, false, value);
}

void CBCDataDock::on_m_pNDirectionStartE_valueChanged(int value)
{
    SetBCRangeValue(false, true, value);
}

void CBCDataDock::on_m_pNDirectionEndE_valueChanged(int value)
{
    SetBCRangeValue(false, false, value);
}

// ---------------------------------------------------------------- wall rows

void CBCDataDock::on_m_pIsForceCB_currentIndexChanged(int index)
{
    if (m_refreshing || !Simulation())
        return;
    WriteSelected([index](CZone &zone, qint64 bcId) {
        // Index 1 stores true; index 0 and the empty index -1 both store false.
        zone.SetBool(BCKey(bcId, QStringLiteral("IsForce")), index == 1, true);
    });
}

void CBCDataDock::on_m_pIsEntityCB_currentIndexChanged(int index)
{
    if (m_refreshing || !Simulation())
        return;
    WriteSelected([index](CZone &zone, qint64 bcId) {
        zone.SetBool(BCKey(bcId, QStringLiteral("IsEntity")), index == 1, true);
    });
}

void CBCDataDock::on_m_pIsDistanceCB_currentIndexChanged(int index)
{
    if (m_refreshing || !Simulation())
        return;
    WriteSelected([index](CZone &zone, qint64 bcId) {
        // Stores the index itself as a number, unlike the two yes/no rows above, so the order of
        // the combo's entries is part of the stored data.
        zone.SetInt64(BCKey(bcId, QStringLiteral("IsDistance")), index, 2);
    });
}

void CBCDataDock::on_m_pWallFunctionCB_currentIndexChanged(int index)
{
    if (m_refreshing || !Simulation())
        return;
    // The rows are not in the order of the stored numbers, so the row is looked up in the order
    // list. A row outside the list, -1 included, gives 2.
    const int value = GetWallFunctionOrder().value(index, kEditDefaultWallFunction);
    WriteSelected([value](CZone &zone, qint64 bcId) {
        zone.SetInt64(BCKey(bcId, QStringLiteral("WallFunc")), value, kEditDefaultWallFunction);
    });
}

// ---------------------------------------------------------------- parameters

void CBCDataDock::on_m_pUE_editingFinished()
{
    // The parameter slots hand over the text as typed, with no parsing or guard of their own; what
    // happens to it is up to SetBCParameter. The key is the name the value is stored under, so
    // changing one cuts the field off from values already stored.
    SetBCParameter(QStringLiteral("Vx"), m_form->m_pUE->text());
}

void CBCDataDock::on_m_pVE_editingFinished()
{
    SetBCParameter(QStringLiteral("Vy"), m_form->m_pVE->text());
}

void CBCDataDock::on_m_pWE_editingFinished()
{
    SetBCParameter(QStringLiteral("Vz"), m_form->m_pWE->text());
}

void CBCDataDock::on_m_pPE_editingFinished()
{
    SetBCParameter(QStringLiteral("Pressure"), m_form->m_pPE->text());
}

void CBCDataDock::on_m_pTE_editingFinished()
{
    SetBCParameter(QStringLiteral("Temperature"), m_form->m_pTE->text());
}

void CBCDataDock::on_m_pTurbIntensityE_editingFinished()
{
    SetBCParameter(QStringLiteral("TurbIntensity"), m_form->m_pTurbIntensityE->text());
}

void CBCDataDock::on_m_pRQE_editingFinished()
{
    SetBCParameter(QStringLiteral("RhoQ"), m_form->m_pRQE->text());
}

void CBCDataDock::on_m_pMuTE_editingFinished()
{
    SetBCParameter(QStringLiteral("MuT"), m_form->m_pMuTE->text());
}

void CBCDataDock::on_m_pFE_editingFinished()
{
    SetBCParameter(QStringLiteral("Flux"), m_form->m_pFE->text());
}

void CBCDataDock::on_m_pEE_editingFinished()
{
    SetBCParameter(QStringLiteral("Emissivity"), m_form->m_pEE->text());
}

void CBCDataDock::on_m_pVTE_editingFinished()
{
    SetBCParameter(QStringLiteral("VibTemperature"), m_form->m_pVTE->text());
}

void CBCDataDock::on_m_pVFE_editingFinished()
{
    SetBCParameter(QStringLiteral("VibFlux"), m_form->m_pVFE->text());
}

void CBCDataDock::on_m_pGasFractionE_editingFinished()
{
    SetBCParameter(QStringLiteral("GasFraction"), m_form->m_pGasFractionE->text());
}

void CBCDataDock::on_m_pVaporFractionE_editingFinished()
{
    SetBCParameter(QStringLiteral("VaporFraction"), m_form->m_pVaporFractionE->text());
}

void CBCDataDock::on_m_pSurfaceAngleTolE_editingFinished()
{
    SetBCParameter(QStringLiteral("SurfaceAngleTolerance"), m_form->m_pSurfaceAngleTolE->text());
}

void CBCDataDock::on_m_pSurfaceDistanceTolE_editingFinished()
{
    SetBCParameter(QStringLiteral("SurfaceDistanceTolerance"), m_form->m_pSurfaceDistanceTolE->text());
}

void CBCDataDock::on_m_pSurfacePriorityCB_currentIndexChanged(int index)
{
    // Index -1 means the combo shows no entry, which is no priority to store. Other indexes are
    // stored as text, for instance "2" for the third entry.
    if (index != -1)
        SetBCParameter(QStringLiteral("SurfacePriority"), QString::number(index));
}

// ---------------------------------------------------------------- thermal choices

void CBCDataDock::on_m_pTRB_clicked()
{
    // The three thermal buttons share this one key: 0 for temperature, 1 for flux, 2 for
    // emissivity. Qt does not emit clicked for setChecked, so filling the dock does not come
    // through here.
    SetBCParameter(QStringLiteral("UseFlux"), QStringLiteral("0"));
    ShowThermalChoice(Thermal_Temperature);
}

void CBCDataDock::on_m_pFRB_clicked()
{
    SetBCParameter(QStringLiteral("UseFlux"), QStringLiteral("1"));
    ShowThermalChoice(Thermal_Flux);
}

void CBCDataDock::on_m_pERB_clicked()
{
    SetBCParameter(QStringLiteral("UseFlux"), QStringLiteral("2"));
    ShowThermalChoice(Thermal_Emissivity);
}

void CBCDataDock::on_m_pVTRB_clicked(bool checked)
{
    // Both vibrational buttons write the same key with opposite meanings of checked. This one
    // gives 0 when checked, the flux button below gives 1, so the two agree on the stored value.
    SetBCParameter(QStringLiteral("UseVibFlux"), checked ? QStringLiteral("0") : QStringLiteral("1"));
    ShowVibrationalChoice(checked ? 0 : 1);
}

void CBCDataDock::on_m_pVFRB_clicked(bool checked)
{
    SetBCParameter(QStringLiteral("UseVibFlux"), checked ? QStringLiteral("1") : QStringLiteral("0"));
    ShowVibrationalChoice(checked ? 1 : 0);
}

// ---------------------------------------------------------------- components

void CBCDataDock::on_m_pUseComponentsCB_clicked(bool checked)
{
    if (m_refreshing || !Simulation())
        return;
    WriteSelected([checked](CZone &zone, qint64 bcId) {
        zone.SetBool(BCKey(bcId, QStringLiteral("UseComponents")), checked, false);
    });
    // Held until the slot returns, so signals sent by the widgets set below are not taken for
    // edits.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    m_form->m_pUseComponentsCB->setChecked(checked);
    m_form->m_pComponentsTable->setEnabled(checked);
    m_form->m_pResetComponentsB->setEnabled(checked);
}

void CBCDataDock::on_m_pResetComponentsB_clicked()
{
    CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = tr("Reset Fractions");
    message.text = tr("Would you like to reset the components' fraction to be as free-stream?");
    message.buttons = PromptButton_Yes | PromptButton_No;
    // Unasked (batch), nothing is overwritten.
    message.defaultButton = PromptButton_No;
    // Anything other than a plain Yes leaves the fractions alone.
    if (Prompt::Message(simulation, message) != PromptButton_Yes)
        return;
    WriteSelected([](CZone &zone, qint64 bcId) { zone.ResetBCComposition(bcId); });
    // The table still shows the fractions from before the reset, so it is filled again from the
    // stored ones.
    RefreshComponentsTable();
}

void CBCDataDock::on_m_pComponentsTable_itemChanged(QTableWidgetItem *item)
{
    const CKelvoSimulation *simulation = Simulation();
    // itemChanged also fires when the program sets a cell, hence the test for a running fill.
    // Column 1 holds the fractions; changes in other columns are ignored.
    if (m_refreshing || !simulation || !item || item->column() != 1)
        return;
    // A table row is matched to a component by position in this list, so the table must be filled
    // in the same order. The range check below covers a list that has become shorter than the
    // table.
    const QVector<qint64> active = simulation->GetSolver().GetSubPackIds(QStringLiteral("Zult.Active"));
    if (item->row() < 0 || item->row() >= active.size())
        return;
    const qint64 componentId = active.at(item->row());
    double value = 0.0;
    // Fractions are percent of the mixture.
    if (CShownNumber::Parse(item->text(), value) && value > 0.0 && value <= 100.0) {
        // Zero is refused and 100 accepted: "0", "100.5" or text that is no number falls through
        // and the cell is put back.
        SetComponentFraction(componentId, value);
        return;
    }
    // setText fires itemChanged again; without this the restored text would come back into this
    // slot as an edit.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const double common = GetCommonComponentFraction(componentId);
    // A fraction the selected BCs do not share shows as an empty cell. Otherwise six significant
    // digits are shown, so 33.333333 reads 33.3333.
    item->setText(common == kDiffers ? QString() : QString::number(common, 'g', 6));
}

// ---------------------------------------------------------------- advanced, logi zone

void CBCDataDock::on_m_pAdvanceBCCB_clicked(bool checked)
{
    // A view setting: never an undo step.
    if (CKelvoSimulation *simulation = Simulation())
        SetAdvanceButtonOn(*simulation, AdvanceButton_BoundaryCondition, checked);
    // Runs without a simulation too, so the widgets follow the check box in either case.
    ApplyAdvancedRule(checked, GetCommonBCType());
}

void CBCDataDock::on_m_pLogiZoneB_clicked()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const QVector<qint64> zoneIds = simulation->GetItemIdsOfKind(CKelvoItem::kZoneKind);
    QStringList names;
    for (qint64 id : zoneIds) {
        // A zone that can't be found still adds an empty name, which keeps the names in step with
        // zoneIds; the chosen row is turned back into an id by position.
        const CItem *zone = simulation->GetItem(id, -1);
        names.append(zone ? zone->GetFullName() : QString());
    }
    CListDialog dialog(nullptr);
    dialog.SetColumnCount(1);
    dialog.SetRows(names, 0, true);
    dialog.SetSelectionMode(1);
    dialog.SetHeaderLabel(tr("Zone Names"));
    dialog.setWindowTitle(tr("Choose preffered logi zone"));
    dialog.setWindowIcon(QIcon(QStringLiteral(":/Icons/zone.ico")));
    dialog.SetFilterEnabled(true, false);
    // Cancelling, or accepting with no row or several, leaves the current zone as it was.
    if (DialogRunner::Run(dialog) != QDialog::Accepted || dialog.GetSelectedRows().size() != 1)
        return;
    const int row = dialog.GetSelectedRows().first();
    // Row 0 stands for no zone, so the zones start at row 1. With ids 4, 9 and 12, row 2 gives 9
    // and row 0 gives -1.
    const qint64 chosen = row >= 1 && row <= zoneIds.size() ? zoneIds.at(row - 1) : -1;
    // The dialog ran modally: the simulation may have changed meanwhile.
    const CKelvoSimulation *now = Simulation();
    const CItem *zone = now && chosen != -1 ? now->GetItem(chosen, -1) : nullptr;
    if (zone) {
        ShowLogiZoneName(zone->GetFullName());
        m_logiZoneId = chosen;
    } else {
        ShowLogiZoneName(tr("None"));
        m_logiZoneId = -1;
    }
    // Uses the result of the second lookup, so a zone that vanished during the dialog is stored as
    // -1, just like the choice of none.
    SetBCParameter(QStringLiteral("LogiInterpZone"), QString::number(zone ? chosen : -1));
}

// ---------------------------------------------------------------- colormap, names

void CBCDataDock::on_m_pColormapB_clicked()
{
    if (m_viewerId == -1 || m_selection.isEmpty())
        return;
    // With several BCs selected, the colormap edited is that of the first one's first selectable.
    const QList<ISelectable *> selectables = SelectablesOf(m_selection.first());
    if (selectables.isEmpty())
        return;
    EditColormapAndRefresh(selectables.first(), m_viewerId, m_simulationId);
}

void CBCDataDock::ShowSelectedItems()
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    QStringList names;
    // Adds one line per selected BC, holding the full name of its zone, so a zone with two
    // selected BCs appears twice. A reference whose zone is gone is skipped.
    for (const SBCReference &reference : qAsConst(m_selection)) {
        if (const CItem *zone = simulation->GetItem(reference.zoneId, -1))
            names.append(zone->GetFullName());
    }
    SPromptMessage message;
    message.icon = PromptIcon_Information;
    message.title = tr("Selected Items");
    message.text = tr("Selected Boundary Conditions:") + QLatin1Char('\n') + names.join(QLatin1Char('\n'));
    Prompt::Message(simulation, message);
}
