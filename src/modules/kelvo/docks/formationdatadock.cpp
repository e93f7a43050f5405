/*
 * A dock that shows one or more formations of a simulation and writes edited fields straight back
 * to them. RefreshAll loads the widgets while m_refreshing is set, so that the handlers testing
 * the flag ignore signals raised by the loading. Texts shown through ShowText are remembered, and
 * the number handlers compare against them with IsUntouched before storing. Each store runs inside
 * a CSimulationChange. Stages are reached from the spin box's 1-based value through
 * FormationStageAt, and a picked point is stored through WriteTriple like a typed one.
 */
#include "modules/kelvo/docks/formationdatadock.h"
#include "ui_formationdatadock.h"

#include "core/inputfiletext.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/bodies.h"
#include "ui/docks/selectabledatadock.h"

#include <QScopedValueRollback>

#include <cmath>
#include <limits>

namespace
{
// Stands for a value not set. FormationNumber shows it as empty text, and emptying the area field
// stores it, so typing 999999 there means the same as leaving the field empty.
constexpr double kFormationUnset = 999999.0;

CContainerItemDock::SContainerKind FormationKind()
{
    CContainerItemDock::SContainerKind kind;
    kind.mask = CKelvoItem::kFormationType;
    kind.titleWord = QStringLiteral("Formation");
    kind.dropMasks = {CKelvoItem::kZoneType, CKelvoItem::kBodyType, CKelvoItem::kPhantomType,
                      CKelvoItem::kFormationType, CKelvoItem::kVertexType};
    kind.offeredKinds = {CKelvoItem::kZoneKind, CKelvoItem::kBodyKind, CKelvoItem::kPhantomKind};
    kind.offeredMasks = {CKelvoItem::kZoneType, CKelvoItem::kBodyType, CKelvoItem::kPhantomType};
    kind.dialogHeadline = QStringLiteral("Check Formation Items Inside");
    kind.rowIcons = true;
    kind.keepsUnofferedChildren = true;
    return kind;
}

// The digits are significant digits: 1234567 gives 1.23457e+06 with 6 and 1234567 with 10. The
// unset marker is found by exact comparison, so it has to arrive here unaltered.
QString FormationNumber(double value, int digits)
{
    return value == kFormationUnset ? QString() : QString::number(value, 'g', digits);
}

// Takes a 0-based index and gives the stage's id, or -1 when the index lies outside the list,
// since value() then returns its default. A spin box at 0 becomes index -1 and so ends as no
// stage.
qint64 FormationStageAt(const CFormation &formation, int index)
{
    return formation.GetStageIds().value(index, -1);
}
} // namespace

CFormationDataDock::CFormationDataDock(QWidget *parent)
    : CContainerItemDock(FormationKind(), parent), m_form(std::make_unique<Ui::CFormationDataDock>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    m_form->m_pToolBox->setCurrentIndex(0);
    SetInsideTable(m_form->m_pItemsInsideTable, m_form->actionSelect_Items, m_form->actionModify_Items_Inside);
    ClearForm();
    SetFormEnabled(false);
}

// Defined here because the header just forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
CFormationDataDock::~CFormationDataDock() = default;

QWidget *CFormationDataDock::NameField() const
{
    return m_form->m_pNameE;
}

CFormation *CFormationDataDock::SingleFormation() const
{
    return dynamic_cast<CFormation *>(SingleContainer());
}

// An id whose item is gone or is no formation drops out through the cast, so the result can be
// shorter than the id list; it is empty without a simulation.
QList<CFormation *> CFormationDataDock::CurrentFormations() const
{
    QList<CFormation *> formations;
    ISimulation *simulation = FindSimulation();
    for (const qint64 id : GetCurrentIds()) {
        if (auto *formation = simulation ? dynamic_cast<CFormation *>(simulation->GetItem(id, -1)) : nullptr)
            formations.append(formation);
    }
    return formations;
}

// ---------------------------------------------------------------- showing

void CFormationDataDock::ShowText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    m_shownTexts.insert(edit, text);
}

bool CFormationDataDock::IsUntouched(const QLineEdit *edit) const
{
    // A field that has not been shown yet has no entry and counts as touched. ClearForm therefore
    // enters empty texts for the three reference fields.
    const auto shown = m_shownTexts.constFind(edit);
    return shown != m_shownTexts.constEnd() && *shown == edit->text();
}

void CFormationDataDock::RefreshAll()
{
    ISimulation *simulation = FindSimulation();
    const QVector<qint64> &ids = GetCurrentIds();
    CFormation *formation = SingleFormation();
    // An empty list, or a single id that gives no formation, leaves nothing to show. With several
    // ids a null formation is accepted: the reference values are shown, while the fields for a
    // single formation stay empty and disabled.
    if (!simulation || (ids.size() <= 1 && !formation)) {
        ClearForm();
        SetFormEnabled(false);
        return;
    }
    int stageValue = 0;
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        // Enables the whole page first; the name, position and stage widgets are set again below
        // for the single-formation case, so the order matters.
        SetFormEnabled(true);
        m_form->m_pNameE->setText(formation ? formation->GetNamePart(0) : QString());
        m_form->m_pPositionE->setText(formation ? formation->GetPosition() : QString());
        for (QWidget *widget : {static_cast<QWidget *>(m_form->m_pNameT), static_cast<QWidget *>(m_form->m_pNameE),
                                static_cast<QWidget *>(m_form->m_pPositionT),
                                static_cast<QWidget *>(m_form->m_pPositionE)})
            widget->setEnabled(formation != nullptr);
        UpdateTitle();

        // The lowest double marks values that differ between the formations, as distinct from
        // 999999 for a value not set. The result is compared exactly with both.
        const double multiple = std::numeric_limits<double>::lowest();
        const double area = simulation->GetItemsDouble(ids, QStringLiteral("1D.RefArea"), kFormationUnset, multiple);
        ShowText(m_form->m_pRefAreaE, area == multiple ? QStringLiteral("-Multiple-") : FormationNumber(area, 10));
        ShowTriple(m_form->m_pRefLengthE, QStringLiteral("1D.RefLength"));
        ShowTriple(m_form->m_pRefPointE, QStringLiteral("1D.RefPoint"));
        RefreshInside();

        m_form->m_pStagesT->setEnabled(formation != nullptr);
        m_form->m_pStageAddB->setEnabled(formation != nullptr);
        const int count = formation ? int(formation->GetStageCount()) : 0;
        m_form->m_pStagesE->setEnabled(count > 0);
        m_form->m_pStageData->setEnabled(count > 0);
        m_form->m_pStageRemoveB->setEnabled(count > 0);
        // The range goes before the value, because setValue clamps to it: three stages give 1 to 3
        // with the last one shown, none gives 0 to 0.
        m_form->m_pStagesE->setRange(count > 0 ? 1 : 0, count);
        m_form->m_pStagesE->setValue(count);
        stageValue = m_form->m_pStagesE->value();
    }
    // The spin box's own signal was ignored while the flag was set, and it does not come at all
    // when the value stays the same, so the stage is shown by a direct call once the flag is back.
    on_m_pStagesE_valueChanged(stageValue);
    repaint();
}

// Needs a simulation, which RefreshAll has checked. Testing x is enough to recognise either
// marker, as both carry their number in all three components.
void CFormationDataDock::ShowTriple(QLineEdit *edit, const QString &key)
{
    const double lowest = std::numeric_limits<double>::lowest();
    const DVector3D unset(kFormationUnset, kFormationUnset, kFormationUnset);
    const DVector3D multiple(lowest, lowest, lowest);
    const DVector3D v = FindSimulation()->GetItemsDVector3D(GetCurrentIds(), key, unset, multiple);
    QString text;
    if (v.x == lowest)
        text = QStringLiteral("-Multiple-");
    else if (v.x != kFormationUnset)
        text = QStringLiteral("%1, %2, %3")
                   .arg(QString::number(v.x, 'g', 6), QString::number(v.y, 'g', 6), QString::number(v.z, 'g', 6));
    ShowText(edit, text);
}

void CFormationDataDock::ClearForm()
{
    {
        // The rollback restores the flag's earlier value instead of clearing it, so a nested use
        // does not end an outer refresh early.
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        m_form->m_pNameE->clear();
        m_form->m_pPositionE->clear();
        for (QLineEdit *edit : {static_cast<QLineEdit *>(m_form->m_pRefAreaE),
                                static_cast<QLineEdit *>(m_form->m_pRefLengthE),
                                static_cast<QLineEdit *>(m_form->m_pRefPointE)})
            ShowText(edit, QString());
        ClearInside();
        setWindowTitle(tr("Formation: Not Selected"));
    }
    repaint();
}

void CFormationDataDock::SetFormEnabled(bool enabled)
{
    // Direct children are enough, since Qt disables the children of a disabled widget along with
    // it. m_pRefValueT keeps its state.
    for (QWidget *widget : m_form->m_pDescriptionPage->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (widget != m_form->m_pRefValueT)
            widget->setEnabled(enabled);
    }
    m_form->m_pItemsInsideTable->setEnabled(enabled);
}

// ---------------------------------------------------------------- edits

void CFormationDataDock::on_m_pNameE_editingFinished()
{
    CFormation *formation = SingleFormation();
    const QString text = m_form->m_pNameE->text();
    // A line break or control character would reach the solver's input.
    if (m_refreshing || !formation || text.isEmpty() || text == formation->GetNamePart(0) ||
        !IsInputFileLineText(text))
        return;
    {
        const CSimulationChange change(FindSimulation());
        formation->SetNamePart(text, 0);
    }
    formation->UpdateSelectables(-1);
    // Refreshes this dock too, inside this handler.
    CWidgetManager::Instance()->RefreshDockWidgets();
    if (const CFormation *renamed = SingleFormation())
        setWindowTitle(tr("Formation: %1").arg(renamed->GetFullName()));
}

void CFormationDataDock::on_m_pPositionE_editingFinished()
{
    const QString text = m_form->m_pPositionE->text();
    if (m_refreshing || !FindSimulation() || !IsInputFileLineText(text))
        return;
    QList<CFormation *> moved;
    {
        const CSimulationChange change(FindSimulation());
        for (CFormation *formation : CurrentFormations()) {
            if (formation->GetPosition() == text)
                continue;
            formation->SetPosition(text);
            moved.append(formation);
        }
    }
    for (CFormation *formation : moved)
        formation->UpdateSelectables(-1);
    CWidgetManager::Instance()->RefreshDockWidgets();
    UpdateTitle();
}

void CFormationDataDock::on_m_pRefAreaE_editingFinished()
{
    const QString text = m_form->m_pRefAreaE->text();
    if (m_refreshing || IsUntouched(m_form->m_pRefAreaE))
        return;
    bool ok = true;
    const double area = text.isEmpty() ? kFormationUnset : text.toDouble(&ok);
    if (!ok || !std::isfinite(area))
        return;
    const CSimulationChange change(FindSimulation());
    for (CFormation *formation : CurrentFormations())
        formation->SetRefArea(area);
}

void CFormationDataDock::on_m_pRefLengthE_editingFinished()
{
    WriteTriple(m_form->m_pRefLengthE, Pick_RefLength);
}

void CFormationDataDock::on_m_pRefPointE_editingFinished()
{
    WriteTriple(m_form->m_pRefPointE, Pick_RefPoint);
}

void CFormationDataDock::WriteTriple(QLineEdit *edit, PickTarget_e target)
{
    // Not held back by the refreshing flag: a pick writes its text under it.
    const QLabel *label = target == Pick_RefLength ? m_form->m_pRefLengthT : m_form->m_pRefPointT;
    DVector3D triple;
    if (IsUntouched(edit) || !ReadVectorField(edit->text(), label->text(), triple, true))
        return;
    const CSimulationChange change(FindSimulation());
    for (CFormation *formation : CurrentFormations()) {
        if (target == Pick_RefLength)
            formation->SetRefLength(triple);
        else
            formation->SetRefPoint(triple);
    }
}

// ---------------------------------------------------------------- picks

void CFormationDataDock::on_m_pRefLengthB_clicked()
{
    m_pickTarget = Pick_RefLength;
    emit SignalMouseClickReceiver(this);
}

void CFormationDataDock::on_m_pRefPointB_clicked()
{
    m_pickTarget = Pick_RefPoint;
    emit SignalMouseClickReceiver(this);
}

void CFormationDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(indices)
    emit SignalMouseClickReceiver(nullptr);
    // The clicks are given back before this test, so a pick with nothing to receive it still ends
    // the picking.
    if (!FindSimulation() || GetCurrentIds().isEmpty())
        return;
    const QString text = QStringLiteral("%1 %2 %3")
                             .arg(QString::number(point.x, 'g', 6), QString::number(point.y, 'g', 6),
                                  QString::number(point.z, 'g', 6));
    QLineEdit *edit = m_pickTarget == Pick_RefLength ? static_cast<QLineEdit *>(m_form->m_pRefLengthE)
                                                     : static_cast<QLineEdit *>(m_form->m_pRefPointE);
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        // Plain setText and not ShowText: if the new text were remembered as the dock's own,
        // WriteTriple would take the field as untouched and store nothing. A shown 1, 2, 3 becomes
        // 1 2 3 when the same point is picked, so even that pick counts as an edit.
        edit->setText(text);
    }
    WriteTriple(edit, PickTarget_e(m_pickTarget));
}

// ---------------------------------------------------------------- stages

void CFormationDataDock::on_m_pStagesE_valueChanged(int value)
{
    const CFormation *formation = SingleFormation();
    if (m_refreshing || !formation)
        return;
    const qint64 stageId = FormationStageAt(*formation, value - 1);
    if (stageId == -1)
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    ShowText(m_form->m_pSpanStartE, FormationNumber(formation->GetStageSpanMin(stageId), 6));
    ShowText(m_form->m_pSpanEndE, FormationNumber(formation->GetStageSpanMax(stageId), 6));
}

void CFormationDataDock::ShowStages(int count, int value)
{
    m_form->m_pStagesE->setEnabled(count >= 1);
    m_form->m_pStageData->setEnabled(count >= 1);
    m_form->m_pStageRemoveB->setEnabled(count >= 1);
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        // setRange can change the value and raise valueChanged itself, so it runs under the flag
        // too; the call below then shows the stage once, even when the value did not change.
        m_form->m_pStagesE->setRange(count >= 1 ? 1 : 0, count);
        m_form->m_pStagesE->setValue(value);
    }
    on_m_pStagesE_valueChanged(m_form->m_pStagesE->value());
}

void CFormationDataDock::on_m_pStageAddB_clicked()
{
    CFormation *formation = SingleFormation();
    if (!formation)
        return;
    {
        const CSimulationChange change(FindSimulation());
        formation->AddStage();
    }
    const int count = int(formation->GetStageCount());
    ShowStages(count, count);
}

void CFormationDataDock::on_m_pStageRemoveB_clicked()
{
    CFormation *formation = SingleFormation();
    const int value = m_form->m_pStagesE->value();
    if (!formation || value == 0)
        return;
    {
        const CSimulationChange change(FindSimulation());
        formation->RemoveStage(FormationStageAt(*formation, value - 1));
    }
    const int count = int(formation->GetStageCount());
    // Keeps the position, or falls back to the new last stage: removing 2 of 3 shows the former
    // third as 2, removing 3 of 3 shows 2, and removing the sole stage gives 0, for which
    // ShowStages disables the stage widgets.
    ShowStages(count, qMin(value, count));
}

void CFormationDataDock::on_m_pSpanStartE_editingFinished()
{
    WriteSpan(false);
}

void CFormationDataDock::on_m_pSpanEndE_editingFinished()
{
    WriteSpan(true);
}

void CFormationDataDock::WriteSpan(bool end)
{
    CRealLineEdit *edit = end ? m_form->m_pSpanEndE : m_form->m_pSpanStartE;
    CFormation *formation = SingleFormation();
    if (m_refreshing || !formation || !edit->IsValid() || IsUntouched(edit))
        return;
    const qint64 stageId = FormationStageAt(*formation, m_form->m_pStagesE->value() - 1);
    if (stageId == -1)
        return;
    const double value = edit->GetValue();
    const CSimulationChange change(FindSimulation());
    // The other end comes from the formation and not from its field, whose 6 digits would round
    // it.
    if (end)
        formation->SetStageSpan(stageId, formation->GetStageSpanMin(stageId), value);
    else
        formation->SetStageSpan(stageId, value, formation->GetStageSpanMax(stageId));
}

// ---------------------------------------------------------------- items

void CFormationDataDock::on_actionSelect_Items_triggered()
{
    SelectInsideItems();
}

void CFormationDataDock::on_actionModify_Items_Inside_triggered()
{
    ModifyInside();
}

void CFormationDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}
