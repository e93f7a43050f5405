/*
 * Shows what the selected boundary conditions have in common and writes the user's changes back to
 * them. Refresh carries values from the blocks into the widgets under a refresh scope, which keeps
 * the slots from storing what they are shown. In the other direction the combo slots store a type
 * or sub-type and then settle which edits stay enabled, while the edit slots go through
 * EditParameter. Both directions rely on positions: a combo row stands for a code, and a place in
 * m_edits for the name at the same place in m_names.
 */
#include "modules/fenro/fenrobcdatadock.h"
#include "ui_fenrobcdatadock.h"

#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "modules/dorva/model/commonoptiontables.h"
#include "modules/fenro/fenromodule.h"
#include "modules/unstructured/unsblock.h"
#include "ui/widgets/lineedit.h"

namespace
{
// These strings are also the keys the parameters are stored under. The input-file writer of the
// block reads the same spellings, so a name changed only here would no longer reach the file.
const QString kFenroBCNode[3] = {QStringLiteral("NodeX"), QStringLiteral("NodeY"), QStringLiteral("NodeZ")};
const QString kFenroBCPressure = QStringLiteral("Pressure");
const QString kFenroBCRadEq = QStringLiteral("RadEq");
const QString kFenroBCTInf = QStringLiteral("TInf");

// The types whose boundaries carry parameters.
constexpr int kFenroBCWall = 0;
constexpr int kFenroBC2D = 3;
} // namespace

CFenroBCDataDock::CFenroBCDataDock(QWidget *parent)
    : CUnsBCDataDock({CFenroModule::kModuleId}, parent), m_form(std::make_unique<Ui::CFenroBCDataDock>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // The order has to match ParameterNames and the numbers in the editingFinished slots. For
    // example m_pQsE is at position 4, "Qs" is name 4, and on_m_pQsE_editingFinished passes 4. A
    // new edit in the middle shifts all three.
    m_edits = {m_form->m_pPressureE, m_form->m_pTemperatureE, m_form->m_pRobin_AE, m_form->m_pRobin_GE,
               m_form->m_pQsE,       m_form->m_pRadEqE,       m_form->m_pTInfE,    m_form->m_pConvE,
               m_form->m_pHrE,       m_form->m_pLambdaE,      m_form->m_pNodeXE,   m_form->m_pNodeYE,
               m_form->m_pNodeZE};
    m_names = ParameterNames();
    {
        // Filling an empty combo moves its current index to 0 and emits the change signal; the
        // scope marks that as a refresh, not a choice of the user.
        const CRefreshScope refreshing(*this);
        ConnectTransparency(m_form->m_pTransparencySlider, m_form->m_pTransparencySpinBox);
        m_form->m_pTypeCB->clear();
        const QStringList &names = GetFenroBCTypeNames();
        // Row n gets the name of the n-th code, not of code n. Refresh and the type slot translate
        // through the same list.
        for (const int code : MakeCodeList4())
            m_form->m_pTypeCB->addItem(names.value(code));
        for (CLineEdit *edit : qAsConst(m_edits))
            edit->clear();
    }
    // The form's title stays until the first refresh.
    m_form->m_pToolBox->setCurrentIndex(0);
}

// Defined here because the header only declares the Ui class, and unique_ptr needs the complete
// type to delete it.
CFenroBCDataDock::~CFenroBCDataDock() = default;

const QStringList &CFenroBCDataDock::ParameterNames()
{
    static const QStringList names{kFenroBCPressure,
                                   QStringLiteral("Temperature"),
                                   QStringLiteral("Robin_A"),
                                   QStringLiteral("Robin_G"),
                                   QStringLiteral("Qs"),
                                   kFenroBCRadEq,
                                   kFenroBCTInf,
                                   QStringLiteral("Conv"),
                                   QStringLiteral("Hr"),
                                   QStringLiteral("Lambda"),
                                   kFenroBCNode[0],
                                   kFenroBCNode[1],
                                   kFenroBCNode[2]};
    return names;
}

QStringList CFenroBCDataDock::ParametersOf2D()
{
    return {kFenroBCNode[0], kFenroBCNode[1], kFenroBCNode[2]};
}

// Whatever is missing from the returned list is cleared and removed by changeVisibilityOfFields.
// Heat flux, for example, returns Pressure, Qs and the three node names, so the other eight of the
// thirteen parameters go.
QStringList CFenroBCDataDock::ParametersOfSubType(int subType)
{
    // Every wall may move its boundary nodes.
    switch (subType) {
    case FenroBCSubType_Temperature:
        return QStringList{kFenroBCPressure, QStringLiteral("Temperature")} + ParametersOf2D();
    case FenroBCSubType_HeatFlux:
        return QStringList{kFenroBCPressure, QStringLiteral("Qs")} + ParametersOf2D();
    case FenroBCSubType_Convection:
        return QStringList{kFenroBCPressure,   kFenroBCRadEq,     kFenroBCTInf, QStringLiteral("Conv"),
                           QStringLiteral("Hr"), QStringLiteral("Lambda")} +
               ParametersOf2D();
    case FenroBCSubType_Robin:
        // The one sub-type without Pressure: switching a wall to it removes a stored pressure.
        return QStringList{QStringLiteral("Robin_A"), QStringLiteral("Robin_G")} + ParametersOf2D();
    case FenroBCSubType_Radiation:
        return QStringList{kFenroBCPressure, kFenroBCRadEq, kFenroBCTInf} + ParametersOf2D();
    // FenroBCSubType_None ends here too. Its empty list would disable every edit, which is why
    // Refresh tests for it before enabling fields.
    default:
        return QStringList();
    }
}

void CFenroBCDataDock::ClearParameterFields()
{
    // Only at the outermost level: a hold taken inside another refresh
    // would outlive it and put its flag back afterwards.
    if (!m_emptyHold && !IsRefreshing())
        m_emptyHold = std::make_unique<CRefreshScope>(*this);
    for (CLineEdit *edit : qAsConst(m_edits))
        edit->clear();
    update();
}

void CFenroBCDataDock::SetEditingEnabled(bool enabled)
{
    // The casts give the list a single element type; with the mixed widget pointers the loop could
    // not deduce one.
    for (QWidget *widget : {static_cast<QWidget *>(m_form->m_pTypeT), static_cast<QWidget *>(m_form->m_pTypeCB),
                            static_cast<QWidget *>(m_form->m_pSubTypeT), static_cast<QWidget *>(m_form->m_pSubTypeCB),
                            static_cast<QWidget *>(m_form->m_pFlowConditionPage)})
        widget->setEnabled(enabled);
}

void CFenroBCDataDock::Refresh()
{
    if (!HasEditableSelection()) {
        ClearParameterFields();
        SetEditingEnabled(false);
        UpdateTitleLabel();
        return;
    }
    // Released before the scope below is taken. The other way round, the hold would put the flag
    // back in the middle of the refresh, and the scope would set it again at the end.
    m_emptyHold.reset();
    SetEditingEnabled(true);
    const CRefreshScope refreshing(*this);

    const int type = GetSelectedBCType();
    // A type that is not in the list, as when the selection has no common one, gives -1 and leaves
    // the combo without a current entry.
    m_form->m_pTypeCB->setCurrentIndex(MakeCodeList4().indexOf(type));
    // The combo needs the sub-types of this type before a position in it can be set. Nothing is
    // applied, since the stored sub-type is to be shown, not replaced.
    RefreshSubTypeCombo(false);
    const int subType = GetCommonBCSubType();
    m_form->m_pSubTypeCB->setCurrentIndex(GetFenroThermalBCValues(type).indexOf(subType));
    // Narrows the general enabling done above: the page is usable only for the two types that
    // carry parameters.
    m_form->m_pFlowConditionPage->setEnabled(type == kFenroBCWall || type == kFenroBC2D);
    // All thirteen texts are set first; the enabling step below then empties the ones that the
    // type or sub-type does not offer.
    for (int n = 0; n < m_edits.size(); ++n)
        m_edits.at(n)->setText(ParameterText(GetCommonBCParameter(m_names.at(n))));
    // Walls of differing sub-types leave the edits as they were.
    if (type == kFenroBCWall && subType != FenroBCSubType_None)
        enableFieldsInParametersTab(FenroBCSubType_e(subType));
    else if (type == kFenroBC2D)
        enableFieldsOf2D();
    ShowSelectionLook(m_form->m_pColormapB);
    UpdateTitleLabel();
    update();
}

void CFenroBCDataDock::RefreshSubTypeCombo(bool apply)
{
    const bool refilled = RefillSubTypeCombo(m_form->m_pSubTypeT, m_form->m_pSubTypeCB,
                                             GetFenroThermalBCValues(GetSelectedBCType()), GetFenroThermalBCNames());
    // The slot is called directly with row 0, so the new type starts with its first sub-type. It
    // writes nothing if the selected BCs already share that sub-type.
    if (refilled && apply)
        on_m_pSubTypeCB_currentIndexChanged(0);
}

void CFenroBCDataDock::on_m_pTypeCB_currentIndexChanged(int index)
{
    const int type = MakeCodeList4().value(index, kNoCommonType);
    // Kept until the slot returns, so that the sub-type and the parameter removals below fall into
    // the same undo step as the type.
    const auto change = BeginTypeChange(type);
    if (!change)
        return;
    RefreshSubTypeCombo(true);
    Simulation()->RefreshItems();
    if (type == kFenroBCWall) {
        m_form->m_pFlowConditionPage->setEnabled(true);
        enableFieldsInParametersTab(FenroBCSubType_Temperature);
    } else if (type == kFenroBC2D) {
        m_form->m_pFlowConditionPage->setEnabled(true);
        enableFieldsOf2D();
    } else {
        // The remaining types carry no parameters, so all thirteen edits are emptied and their
        // values removed from the selected BCs.
        m_form->m_pFlowConditionPage->setEnabled(false);
        disableAll();
    }
}

void CFenroBCDataDock::on_m_pSubTypeCB_currentIndexChanged(int index)
{
    if (IsRefreshing())
        return;
    const int type = GetSelectedBCType();
    // A row outside the list, such as the -1 of an emptied combo, falls back to the temperature
    // sub-type.
    const int subType = GetFenroThermalBCValues(type).value(index, FenroBCSubType_Temperature);
    ISimulation *simulation = Simulation();
    // Picking the sub-type that the BCs already share stops here, before an undo step is opened or
    // a field cleared.
    if (!simulation || subType == GetCommonBCSubType())
        return;
    // The parameters the new sub-type drops go in the same undo step, so
    // that one undo brings them back with the sub-type.
    const CSimulationChange change(simulation);
    if (type == kFenroBCWall)
        enableFieldsInParametersTab(FenroBCSubType_e(subType));
    else if (type == kFenroBC2D)
        enableFieldsOf2D();
    WriteSelected([subType](CUnsBlock &block, qint64 bcId) {
        // Each BC has its own key within the block: for id 7 it is "BC.7.BCSubType".
        block.SetInt64(QStringLiteral("BC.%1.BCSubType").arg(bcId), subType, 1);
    });
}

// Finds each name's position in m_names and takes the edit at that position. A name without an
// edit is skipped, since at(-1) would be out of range.
QList<CLineEdit *> CFenroBCDataDock::EditsOf(const QStringList &names) const
{
    QList<CLineEdit *> edits;
    for (const QString &name : names) {
        const int index = m_names.indexOf(name);
        if (index >= 0)
            edits.append(m_edits.at(index));
    }
    return edits;
}

// One index runs through all and names, so the two have to be parallel; enabled may be in any
// order.
void CFenroBCDataDock::changeVisibilityOfFields(const QList<CLineEdit *> &enabled, const QList<CLineEdit *> &all,
                                                const QStringList &names)
{
    for (int n = 0; n < all.size(); ++n) {
        CLineEdit *edit = all.at(n);
        if (enabled.contains(edit)) {
            // An edit that stays enabled keeps its text and its stored value, so Pressure survives
            // a change from temperature to heat flux.
            edit->setEnabled(true);
            continue;
        }
        edit->clear();
        // The empty string is what removes the parameter.
        SetBCParameter(names.value(n), QString());
        edit->setEnabled(false);
    }
}

void CFenroBCDataDock::enableFieldsInParametersTab(FenroBCSubType_e subType)
{
    changeVisibilityOfFields(EditsOf(ParametersOfSubType(subType)), m_edits, m_names);
}

void CFenroBCDataDock::enableFieldsOf2D()
{
    changeVisibilityOfFields(EditsOf(ParametersOf2D()), m_edits, m_names);
}

void CFenroBCDataDock::disableAll()
{
    // No edit is found in an empty list, so each one takes the clearing branch.
    changeVisibilityOfFields(QList<CLineEdit *>(), m_edits, m_names);
}

// The text is passed on as typed, so an edit the user empties removes its parameter just as a
// disabled one does.
void CFenroBCDataDock::EditParameter(int index)
{
    SetBCParameter(m_names.at(index), m_edits.at(index)->text());
}

// The form's setup connects these slots by name, from the object name and the signal. Renaming a
// widget or a slot alone breaks the connection without a compile error.
void CFenroBCDataDock::on_m_pPressureE_editingFinished()
{
    EditParameter(0);
}

void CFenroBCDataDock::on_m_pTemperatureE_editingFinished()
{
    EditParameter(1);
}

void CFenroBCDataDock::on_m_pRobin_AE_editingFinished()
{
    EditParameter(2);
}

void CFenroBCDataDock::on_m_pRobin_GE_editingFinished()
{
    EditParameter(3);
}

void CFenroBCDataDock::on_m_pQsE_editingFinished()
{
    EditParameter(4);
}

void CFenroBCDataDock::on_m_pRadEqE_editingFinished()
{
    EditParameter(5);
}

void CFenroBCDataDock::on_m_pTInfE_editingFinished()
{
    EditParameter(6);
}

void CFenroBCDataDock::on_m_pConvE_editingFinished()
{
    EditParameter(7);
}

void CFenroBCDataDock::on_m_pHrE_editingFinished()
{
    EditParameter(8);
}

void CFenroBCDataDock::on_m_pLambdaE_editingFinished()
{
    EditParameter(9);
}

// Positions 10 to 12 are the node edits, which the wall sub-types and the 2D type share.
void CFenroBCDataDock::on_m_pNodeXE_editingFinished()
{
    EditParameter(10);
}

void CFenroBCDataDock::on_m_pNodeYE_editingFinished()
{
    EditParameter(11);
}

void CFenroBCDataDock::on_m_pNodeZE_editingFinished()
{
    EditParameter(12);
}

void CFenroBCDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CFenroBCDataDock::on_m_pColormapB_clicked()
{
    EditSelectionColormap();
}
