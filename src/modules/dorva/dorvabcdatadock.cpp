/*
 * Moves boundary-condition settings between the form and the selected conditions of the
 * unstructured blocks. Refresh fills the form with the values the selection has in common, inside
 * a CRefreshScope; the combo slots write back through WriteSelected and the line edits through
 * SetBCParameter. Combo entries carry no code of their own, so an index means something only
 * through the list that filled the combo. Edits cascade downward: a new type refills the sub-types
 * and stores the first one, and a new sub-type resets the mass flow rate.
 */
#include "modules/dorva/dorvabcdatadock.h"
#include "ui_dorvabcdatadock.h"

#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/model/commonoptiontables.h"
#include "modules/dorva/model/dorvaoptiontables.h"
#include "modules/unstructured/unsblock.h"

#include <QLabel>

namespace
{
const QString kDorvaBCNotSet = QStringLiteral("Not Set");
} // namespace

CDorvaBCDataDock::CDorvaBCDataDock(QWidget *parent)
    : CUnsBCDataDock({CDorvaSimulation::kDorvaModuleId, kCgnsUnstructModuleId}, parent),
      m_form(std::make_unique<Ui::CDorvaBCDataDock>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    {
        // setupUi has already connected the on_ slots by name, so adding the first entry to the
        // type combo calls the type slot. The scope marks these changes as a refresh and not as an
        // edit by the user.
        const CRefreshScope refreshing(*this);
        ConnectTransparency(m_form->m_pTransparencySlider, m_form->m_pTransparencySpinBox);
        m_form->m_pTypeCB->clear();
        const QStringList &names = GetDorvaBCTypeNames();
        for (const int code : MakeCodeList4())
            m_form->m_pTypeCB->addItem(names.value(code));
        ClearFields();
    }
    m_form->m_pToolBox->setCurrentIndex(0);
    Refresh();
}

CDorvaBCDataDock::~CDorvaBCDataDock() = default;

const QVector<int> &CDorvaBCDataDock::FlowEntryCodes()
{
    // Position 2 holds code 3, and code 2 has no entry. A stored 2 is therefore found at index -1,
    // which leaves the combo without a current entry and makes UpdateFlowEntryFields hide the rows
    // of all entries.
    static const QVector<int> codes{0, 1, 3};
    return codes;
}

void CDorvaBCDataDock::ClearFields()
{
    for (QLineEdit *field : {static_cast<QLineEdit *>(m_form->m_pMachE), static_cast<QLineEdit *>(m_form->m_pVelocityE),
                             static_cast<QLineEdit *>(m_form->m_pAlphaE), static_cast<QLineEdit *>(m_form->m_pBetaE),
                             static_cast<QLineEdit *>(m_form->m_pUE), static_cast<QLineEdit *>(m_form->m_pVE),
                             static_cast<QLineEdit *>(m_form->m_pWE), static_cast<QLineEdit *>(m_form->m_pPressureE),
                             static_cast<QLineEdit *>(m_form->m_pTemperatureE),
                             static_cast<QLineEdit *>(m_form->m_pTurbIntensityE)})
        field->clear();
    update();
}

void CDorvaBCDataDock::SetFieldsEnabled(bool enabled)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_form->m_pTypeT), static_cast<QWidget *>(m_form->m_pTypeCB),
                            static_cast<QWidget *>(m_form->m_pSubTypeT), static_cast<QWidget *>(m_form->m_pSubTypeCB),
                            static_cast<QWidget *>(m_form->m_pIsDistanceT),
                            static_cast<QWidget *>(m_form->m_pIsDistanceCB),
                            static_cast<QWidget *>(m_form->m_pFlowConditionPage)})
        widget->setEnabled(enabled);
}

void CDorvaBCDataDock::Refresh()
{
    const CRefreshScope refreshing(*this);
    if (!HasEditableSelection()) {
        ClearFields();
        SetFieldsEnabled(false);
        UpdateTitleLabel();
        return;
    }
    // Has to come before ShowTypeRows, which disables the flow condition page again for type 2.
    SetFieldsEnabled(true);

    const int type = GetSelectedBCType();
    // A type that is not in the list gives index -1, which shows no entry instead of a wrong one.
    m_form->m_pTypeCB->setCurrentIndex(MakeCodeList4().indexOf(type));
    // The sub-type list depends on the type, so the combo is refilled before the index of the
    // sub-type is set. Passing false keeps the refill from storing the first sub-type over the
    // blocks' own values.
    RefillSubTypes(false);
    const int subType = GetCommonBCSubType();
    m_form->m_pSubTypeCB->setCurrentIndex(GetDorvaBCSubTypeCodes(type).indexOf(subType));
    ShowTypeRows(type);
    m_form->m_pIsDistanceCB->setCurrentIndex(GetCommonIsDistance());

    const double entry = GetCommonBCParameter(QStringLiteral("FlowConditionEntry"));
    // Differing entries become -1, which selects nothing, while an entry that was never set shows
    // as code 0. A stored 3.0 becomes code 3 and so selects position 2.
    const int entryCode = entry == kDiffers ? -1 : entry == kNotSet ? 0 : int(entry);
    m_form->m_pFlowEntryCB->setCurrentIndex(FlowEntryCodes().indexOf(entryCode));

    const QList<QPair<QString, QLineEdit *>> fields{
        {QStringLiteral("Mach"), m_form->m_pMachE},
        {QStringLiteral("Velocity"), m_form->m_pVelocityE},
        {QStringLiteral("Alpha"), m_form->m_pAlphaE},
        {QStringLiteral("Beta"), m_form->m_pBetaE},
        {QStringLiteral("Vx"), m_form->m_pUE},
        {QStringLiteral("Vy"), m_form->m_pVE},
        {QStringLiteral("Vz"), m_form->m_pWE},
        {QStringLiteral("Pressure"), m_form->m_pPressureE},
        {QStringLiteral("Temperature"), m_form->m_pTemperatureE},
        {QStringLiteral("TurbIntensity"), m_form->m_pTurbIntensityE},
        {QStringLiteral("MassFlowRate"), m_form->m_pMassFlowRateE}};
    for (const auto &field : fields)
        field.second->setText(ParameterText(GetCommonBCParameter(field.first)));
    m_form->m_pMassFlowRateE->setPlaceholderText(kDorvaBCNotSet);
    ShowSubTypeRows(subType);
    // Called directly because the slot of the entry combo returns early during a refresh and would
    // leave the rows of the previous selection showing.
    UpdateFlowEntryFields();
    ShowSelectionLook(m_form->m_pColormapB);
    UpdateTitleLabel();
    update();
}

void CDorvaBCDataDock::ShowTypeRows(int type)
{
    m_form->m_pIsDistanceT->setVisible(type == 0);
    m_form->m_pIsDistanceCB->setVisible(type == 0);
    m_form->m_pFlowConditionPage->setEnabled(type != 2);
}

void CDorvaBCDataDock::ShowSubTypeRows(int subType)
{
    // Changes only the enabled state, because UpdateFlowEntryFields decides which rows are
    // visible. With sub-type 16 and flow entry 0 the Mach field stays in view but cannot be
    // edited.
    m_form->m_pMassFlowRateE->setEnabled(subType == kOutletSubType);
    const bool angles = subType != kStagnationInletSubType;
    m_form->m_pMachE->setEnabled(angles);
    m_form->m_pAlphaE->setEnabled(angles);
    m_form->m_pBetaE->setEnabled(angles);
}

void CDorvaBCDataDock::RefillSubTypes(bool apply)
{
    const bool refilled = RefillSubTypeCombo(m_form->m_pSubTypeT, m_form->m_pSubTypeCB,
                                             GetDorvaBCSubTypeCodes(GetSelectedBCType()), GetDorvaBCSubTypeNames());
    // Position 0 is the first sub-type of the new type. The slot's own checks still apply, so
    // nothing is written during a refresh or when the selection already has that sub-type.
    if (refilled && apply)
        on_m_pSubTypeCB_currentIndexChanged(0);
}

void CDorvaBCDataDock::UpdateFlowEntryFields()
{
    // No current entry gives -1, which matches none of the cases below, so all these rows are
    // hidden.
    const int entry = FlowEntryCodes().value(m_form->m_pFlowEntryCB->currentIndex(), -1);
    const bool mach = entry == 0;
    const bool velocity = entry == 1;
    const bool angles = entry == 0 || entry == 1;
    const bool components = entry == 3;
    m_form->m_pMachT->setVisible(mach);
    m_form->m_pMachE->setVisible(mach);
    m_form->m_pVelocityT->setVisible(velocity);
    m_form->m_pVelocityE->setVisible(velocity);
    for (QWidget *widget : {static_cast<QWidget *>(m_form->m_pAlphaT), static_cast<QWidget *>(m_form->m_pAlphaE),
                            static_cast<QWidget *>(m_form->m_pBetaT), static_cast<QWidget *>(m_form->m_pBetaE)})
        widget->setVisible(angles);
    for (QWidget *widget : {static_cast<QWidget *>(m_form->m_pUT), static_cast<QWidget *>(m_form->m_pUE),
                            static_cast<QWidget *>(m_form->m_pVT), static_cast<QWidget *>(m_form->m_pVE),
                            static_cast<QWidget *>(m_form->m_pWT), static_cast<QWidget *>(m_form->m_pWE)})
        widget->setVisible(components);
}

void CDorvaBCDataDock::on_m_pTypeCB_currentIndexChanged(int index)
{
    const int type = MakeCodeList4().value(index, kNoCommonType);
    // The returned object is held until the slot ends, so the sub-type stored by RefillSubTypes
    // falls within the same change. A null result means there is nothing to apply.
    const auto change = BeginTypeChange(type);
    if (!change)
        return;
    RefillSubTypes(true);
    Simulation()->RefreshItems();
    ShowTypeRows(type);
}

void CDorvaBCDataDock::on_m_pSubTypeCB_currentIndexChanged(int index)
{
    if (IsRefreshing())
        return;
    const QVector<int> codes = GetDorvaBCSubTypeCodes(GetSelectedBCType());
    const int subType = codes.value(index, 1);
    // Leaves before a change is opened when the choice equals the common sub-type, so the stored
    // mass flow rate is not reset for nothing.
    if (!Simulation() || subType == GetCommonBCSubType())
        return;
    const CSimulationChange change(Simulation());
    const bool written = WriteSelected([subType](CUnsBlock &block, qint64 bcId) {
        // The last argument is the same default, 1, with which CDorvaBlockInput reads this key;
        // the two have to stay equal.
        block.SetInt64(QStringLiteral("BC.%1.BCSubType").arg(bcId), subType, 1);
    });
    if (!written)
        return;
    m_form->m_pMassFlowRateE->clear();
    m_form->m_pMassFlowRateE->setPlaceholderText(kDorvaBCNotSet);
    // A rate belongs to the sub-type it was entered for, so it is dropped here. 999999 is the
    // number CDorvaBlockInput takes as unset, and no mass flow line is written until a new rate is
    // entered.
    SetBCParameter(QStringLiteral("MassFlowRate"), QStringLiteral("999999"));
    ShowSubTypeRows(subType);
}

void CDorvaBCDataDock::on_m_pIsDistanceCB_currentIndexChanged(int index)
{
    if (IsRefreshing() || !Simulation())
        return;
    WriteSelected([index](CUnsBlock &block, qint64 bcId) {
        // The combo position itself is the stored code. CDorvaBlockInput writes a "no." line for
        // 0, a plain wall distance line for 1 and nothing for 2.
        block.SetInt64(QStringLiteral("BC.%1.IsDistance").arg(bcId), index, 2);
    });
}

void CDorvaBCDataDock::on_m_pFlowEntryCB_currentIndexChanged(int index)
{
    if (IsRefreshing() || index < 0 || !Simulation())
        return;
    // Turns the position into its code, so index 2 stores 3. It is kept as a double like the other
    // flow parameters, and readers have to convert it back.
    const double code = FlowEntryCodes().value(index, 0);
    WriteSelected([code](CUnsBlock &block, qint64 bcId) {
        block.SetDouble(QStringLiteral("BC.%1.Parameter.FlowConditionEntry").arg(bcId), code, kNotSet);
    });
    UpdateFlowEntryFields();
}

void CDorvaBCDataDock::on_m_pMachE_editingFinished()
{
    // The line-edit slots need no refresh check: Qt emits editingFinished when the user ends an
    // edit, not when Refresh calls setText. Each key has to match the one Refresh reads for the
    // same field.
    SetBCParameter(QStringLiteral("Mach"), m_form->m_pMachE->text());
}

void CDorvaBCDataDock::on_m_pVelocityE_editingFinished()
{
    SetBCParameter(QStringLiteral("Velocity"), m_form->m_pVelocityE->text());
}

void CDorvaBCDataDock::on_m_pAlphaE_editingFinished()
{
    SetBCParameter(QStringLiteral("Alpha"), m_form->m_pAlphaE->text());
}

void CDorvaBCDataDock::on_m_pBetaE_editingFinished()
{
    SetBCParameter(QStringLiteral("Beta"), m_form->m_pBetaE->text());
}

void CDorvaBCDataDock::on_m_pUE_editingFinished()
{
    // The U, V and W fields are stored as Vx, Vy and Vz, the names CDorvaBlockInput reads for flow
    // entry 3.
    SetBCParameter(QStringLiteral("Vx"), m_form->m_pUE->text());
}

void CDorvaBCDataDock::on_m_pVE_editingFinished()
{
    SetBCParameter(QStringLiteral("Vy"), m_form->m_pVE->text());
}

void CDorvaBCDataDock::on_m_pWE_editingFinished()
{
    SetBCParameter(QStringLiteral("Vz"), m_form->m_pWE->text());
}

void CDorvaBCDataDock::on_m_pPressureE_editingFinished()
{
    SetBCParameter(QStringLiteral("Pressure"), m_form->m_pPressureE->text());
}

void CDorvaBCDataDock::on_m_pTemperatureE_editingFinished()
{
    SetBCParameter(QStringLiteral("Temperature"), m_form->m_pTemperatureE->text());
}

void CDorvaBCDataDock::on_m_pTurbIntensityE_editingFinished()
{
    SetBCParameter(QStringLiteral("TurbIntensity"), m_form->m_pTurbIntensityE->text());
}

void CDorvaBCDataDock::on_m_pMassFlowRateE_editingFinished()
{
    SetBCParameter(QStringLiteral("MassFlowRate"), m_form->m_pMassFlowRateE->text());
}

void CDorvaBCDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CDorvaBCDataDock::on_m_pColormapB_clicked()
{
    EditSelectionColormap();
}
