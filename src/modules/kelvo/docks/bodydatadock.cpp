/*
 * Fills the body form from the current ids and writes the user's edits back into the bodies.
 * RefreshAll is the reading side and works under m_refreshing; the edit slots or their helper test
 * that flag, so a value set by the program is not written back. Name and position go through
 * WriteNamePart, the switches through WriteSwitch, each under one CSimulationChange. The current
 * ids, the simulation and the table of zones inside belong to the base class, which calls
 * RefreshAll when the binding changes.
 */
#include "modules/kelvo/docks/bodydatadock.h"
#include "ui_bodydatadock.h"

#include "core/inputfiletext.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "modules/kelvo/items/bodies.h"
#include "ui/docks/selectabledatadock.h"

#include <QScopedValueRollback>

namespace
{
// The same keys serve ShowSwitch and WriteSwitch. A key changed here no longer finds the values
// already stored in bodies.
const QString kBodyMultiblockKey = QStringLiteral("1D.Multiblock");
const QString kBodyExternalKey = QStringLiteral("1D.External");
const QString kBodyCutZonesKey = QStringLiteral("1D.CutZones");
// Refused as a name or position while several bodies are shown, so leaving an untouched field does
// not write it into all of them. With a single body it counts as ordinary text.
const QString kBodyMultipleText = QStringLiteral("-Multiple-");

CContainerItemDock::SContainerKind BodyKind()
{
    // Tells the base class which items it handles: mask identifies a body, dropMasks what may be
    // dropped on the table, and the offered lists what the check dialog shows. Fields not set here
    // keep their defaults.
    CContainerItemDock::SContainerKind kind;
    kind.mask = CKelvoItem::kBodyType;
    kind.titleWord = QStringLiteral("Body");
    kind.dropMasks = {CKelvoItem::kZoneType};
    kind.offeredKinds = {CKelvoItem::kZoneKind};
    kind.offeredMasks = {CKelvoItem::kZoneType};
    kind.dialogHeadline = QStringLiteral("Check Body Zones Inside");
    return kind;
}
} // namespace

CBodyDataDock::CBodyDataDock(QWidget *parent)
    : CContainerItemDock(BodyKind(), parent), m_form(std::make_unique<Ui::CBodyDataDock>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    m_form->m_pToolBox->setCurrentIndex(0);
    // Must come after setupUi, which creates the table and actions, and before ClearForm, whose
    // ClearInside uses the table registered here.
    SetInsideTable(m_form->m_pItemsInsideTable, m_form->actionSelect_Zones_Items,
                   m_form->actionModify_Zones_Inside);
    m_form->m_pMultiblockT->show();
    m_form->m_pMultiblockCB->show();
    ClearForm();
    SetDescriptionEnabled(false);
}

// Defined here because unique_ptr needs the complete form class to delete it, and the header only
// declares that class.
CBodyDataDock::~CBodyDataDock() = default;

QWidget *CBodyDataDock::NameField() const
{
    return m_form->m_pNameE;
}

// ---------------------------------------------------------------- showing

void CBodyDataDock::RefreshAll()
{
    ISimulation *simulation = FindSimulation();
    const QVector<qint64> &bodies = GetCurrentIds();
    // With no id, or one whose body is gone or is now another kind of item, the form is emptied.
    // Several ids pass without a check of each body.
    if (!simulation || (bodies.size() <= 1 && !SingleContainer())) {
        ClearForm();
        SetDescriptionEnabled(false);
        return;
    }
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // Enables the whole page first; the switches get their own state afterwards. In the other
    // order this call could turn on the switches of a results simulation.
    SetDescriptionEnabled(true);
    // A run's results keep their switches; names stay the user's.
    const bool switchesEnabled = !IsResultsOnly();
    const QList<QWidget *> switches{m_form->m_pMultiblockT, m_form->m_pMultiblockCB, m_form->m_pExternalT,
                                    m_form->m_pExternalCB,  m_form->m_pCutZonesT,    m_form->m_pCutZonesCB};
    for (QWidget *widget : switches)
        widget->setEnabled(switchesEnabled);
    m_form->m_pNameE->setText(simulation->GetItemsText(bodies, 0));
    m_form->m_pPositionE->setText(simulation->GetItemsText(bodies, 1));
    // The default counts for bodies that have no stored value, so it must match the one given to
    // WriteSwitch for the same key: false for multiblock, true for the other two.
    ShowSwitch(m_form->m_pMultiblockCB, kBodyMultiblockKey, false);
    ShowSwitch(m_form->m_pExternalCB, kBodyExternalKey, true);
    ShowSwitch(m_form->m_pCutZonesCB, kBodyCutZonesKey, true);
    RefreshInside();
    repaint();
    UpdateTitle();
}

void CBodyDataDock::ShowSwitch(QComboBox *combo, const QString &key, bool defaultValue)
{
    // Uses the simulation without a test, so a caller must have made sure there is one, as
    // RefreshAll does.
    const int state = FindSimulation()->GetItemsCheckState(GetCurrentIds(), key, defaultValue);
    combo->setCurrentIndex(state == Qt::Checked ? 1 : (state == Qt::Unchecked ? 0 : -1));
}

void CBodyDataDock::ClearForm()
{
    // The rollback puts back the earlier value, not plain false, so a clear inside a running fill
    // would not end that fill's protection.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    m_form->m_pNameE->clear();
    m_form->m_pPositionE->clear();
    ClearInside();
    setWindowTitle(tr("Body: Not Selected"));
}

void CBodyDataDock::SetDescriptionEnabled(bool enabled)
{
    // Direct children are enough: Qt disables nested widgets along with their parent.
    for (QWidget *widget : m_form->page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        widget->setEnabled(enabled);
}

void CBodyDataDock::SlotRefreshRelativeLists()
{
}

// ---------------------------------------------------------------- edits

bool CBodyDataDock::WriteNamePart(qint64 part, const QString &text)
{
    // Needs a simulation; both callers test for one before they call.
    ISimulation *simulation = FindSimulation();
    QList<CItem *> renamed;
    {
        const CSimulationChange change(simulation);
        for (const qint64 id : GetCurrentIds()) {
            auto *body = dynamic_cast<CBody *>(simulation->GetItem(id, -1));
            // An id that no longer names a body is skipped, and so is an equal text.
            // editingFinished also fires when the field merely loses focus, and then no body is
            // touched.
            if (!body || body->GetNamePart(part) == text)
                continue;
            if (part == 0)
                body->SetNamePart(text, 0);
            else
                body->SetPosition(text);
            renamed.append(body);
        }
    }
    // Runs after the block has closed the change, and for the bodies really renamed, so their
    // selectables pick up the new text.
    for (CItem *body : renamed)
        body->UpdateSelectables(-1);
    return !renamed.isEmpty();
}

void CBodyDataDock::on_m_pNameE_editingFinished()
{
    const QString text = m_form->m_pNameE->text();
    const bool several = GetCurrentIds().size() > 1;
    // A line break or control character would reach the solver's input.
    if (m_refreshing || !FindSimulation() || text.isEmpty() || (several && text == kBodyMultipleText) ||
        !IsInputFileLineText(text))
        return;
    WriteNamePart(0, text);
    // The title is set from the typed text and does not wait for a refill of the form.
    if (several)
        setWindowTitle(tr("Multiple Selection"));
    else if (SingleContainer())
        setWindowTitle(tr("Body: %1").arg(text));
}

void CBodyDataDock::on_m_pPositionE_editingFinished()
{
    const QString text = m_form->m_pPositionE->text();
    // Unlike the name, an empty position is accepted, so a position can be removed.
    if (m_refreshing || !FindSimulation() || (GetCurrentIds().size() > 1 && text == kBodyMultipleText) ||
        !IsInputFileLineText(text))
        return;
    WriteNamePart(1, text);
    UpdateTitle();
}

void CBodyDataDock::WriteSwitch(const QString &key, int index, bool defaultValue)
{
    ISimulation *simulation = FindSimulation();
    if (m_refreshing || !simulation)
        return;
    const CSimulationChange change(simulation);
    for (const qint64 id : GetCurrentIds()) {
        // A body linked with two of the current ones is written twice, with the same value, so the
        // result does not depend on the order.
        for (CItem *body : simulation->FindItemsWithSameShape(id, true))
            body->SetBool(key, index == 1, defaultValue);
    }
}

void CBodyDataDock::on_m_pMultiblockCB_currentIndexChanged(int index)
{
    WriteSwitch(kBodyMultiblockKey, index, false);
}

void CBodyDataDock::on_m_pExternalCB_currentIndexChanged(int index)
{
    WriteSwitch(kBodyExternalKey, index, true);
}

void CBodyDataDock::on_m_pCutZonesCB_currentIndexChanged(int index)
{
    WriteSwitch(kBodyCutZonesKey, index, true);
}

void CBodyDataDock::on_actionSelect_Zones_Items_triggered()
{
    SelectInsideItems();
}

void CBodyDataDock::on_actionModify_Zones_Inside_triggered()
{
    ModifyInside();
}

void CBodyDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}
