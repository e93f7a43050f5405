/*
 * Runs the common half of the phantom docks: a double-clicked phantom is checked, remembered for
 * its simulation and read into the form, and each finished entry is written back inside a
 * CSimulationChange. The dock holds ids, not pointers; handlers look up simulation and phantom
 * again through FindSimulation and FindPhantomItem, and -1 means none. RefreshAll is the path from
 * phantom to form and sets the refresh flag, which handlers test so that filling the form isn't
 * taken for an edit. A derived dock must call Initialize from its own constructor before use.
 * Point picks run beside this, with m_pickIndex naming the waiting field.
 */
#include "modules/kelvo/docks/phantomdatadock.h"
#include "ui_phantomdatadock.h"

#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"

#include <QScopedValueRollback>
#include <QStyle>

#include <algorithm>

namespace
{
// The order is a contract: RefreshAll pairs these keys by index with its list of entries, and the
// editingFinished handlers use fixed indexes 0 to 6. A key moved here must move in both places.
const QString kPhantomParameterKeys[] = {QStringLiteral("Vx"),          QStringLiteral("Vy"),
                                         QStringLiteral("Vz"),          QStringLiteral("Pressure"),
                                         QStringLiteral("Temperature"), QStringLiteral("GasFraction"),
                                         QStringLiteral("VaporFraction")};
// Double-clicks and deletions from simulations of another module id are ignored, and activating
// such a simulation closes the dock.
constexpr qint64 kPhantomKelvoModuleId = 0;
} // namespace

// The name is set before setupUi, which fills in an object name only where none is set, and the
// sizes after it, since setupUi applies the form's own. A default QSize is invalid, so a style
// that leaves a size out keeps the form's.
CPhantomDataDock::CPhantomDataDock(qint64 shape, const QString &objectName, const SFormStyle &style, QWidget *parent)
    : CSelectableDataDock(CKelvoItem::kPhantomType, Binding_ById, parent), m_shape(shape), m_style(style),
      m_form(std::make_unique<Ui::CPhantomDataDock>())
{
    setObjectName(objectName);
    m_form->setupUi(this);
    if (m_style.frameSize.isValid())
        resize(m_style.frameSize);
    if (m_style.minimumSize.isValid())
        setMinimumSize(m_style.minimumSize);
    m_form->m_descriptionSpacer->changeSize(20, m_style.descriptionSpacer, QSizePolicy::Minimum,
                                            QSizePolicy::Expanding);
    m_form->m_parametersSpacer->changeSize(20, m_style.parametersSpacer, QSizePolicy::Minimum,
                                           QSizePolicy::Expanding);
    if (!m_style.dragRows) {
        m_form->m_pKillTable->setDragDropMode(QAbstractItemView::DropOnly);
        m_form->m_pReviveTable->setDragDropMode(QAbstractItemView::DropOnly);
    }
    if (m_style.fractionClearButtonsOnly) {
        // The casts give the braced list a single element type, which the range loop needs.
        for (QLineEdit *edit : {static_cast<QLineEdit *>(m_form->m_pUE), static_cast<QLineEdit *>(m_form->m_pVE),
                                static_cast<QLineEdit *>(m_form->m_pWE), static_cast<QLineEdit *>(m_form->m_pPE),
                                static_cast<QLineEdit *>(m_form->m_pTE)})
            edit->setClearButtonEnabled(false);
    }
}

// Defined here because deleting the form through unique_ptr needs the complete Ui class, which the
// header only declares.
CPhantomDataDock::~CPhantomDataDock() = default;

QWidget *CPhantomDataDock::GeometryPage() const
{
    return m_form->page_2;
}

// Kept out of the constructor because ClearForm calls ClearGeometry, which is pure virtual here:
// while the base constructor runs, the shape's override can't be reached yet. The derived
// constructor calls this after its geometry widgets exist.
void CPhantomDataDock::Initialize(const QList<QWidget *> &geometryTabOrder)
{
    QMetaObject::connectSlotsByName(this);
    QList<QWidget *> order{m_form->m_pNameE, m_form->m_pPosNameE};
    order += geometryTabOrder;
    order.append(m_form->m_pExternalCB);
    // Links neighbours pairwise: geometry widgets a and b give the chain name, position, a, b,
    // External in four calls.
    for (int n = 1; n < order.size(); ++n)
        setTabOrder(order.at(n - 1), order.at(n));
    // The font step comes before the fit, so the pages are measured with the font they will show.
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    FitToolBoxToWidestPage();

    m_shownSimulationIds.clear();
    m_shownPhantomIds.clear();
    m_form->m_pToolBox->setCurrentIndex(0);
    // Each table carries its list id as table id; the slots and drop handlers turn it back into a
    // list with PhantomListOf.
    for (qint64 list : {CPhantom::kKillList, CPhantom::kReviveList}) {
        CTableWidget *table = Table(list);
        table->SetTableId(list);
        connect(table, &CTableWidget::SignalDeleteItem, this, &CPhantomDataDock::SlotDeleteItem);
        connect(table, &CTableWidget::SignalMouseRelease, this, &CPhantomDataDock::SlotMouseRelease);
        table->SetMimeDataHandler(this);
        table->SetMimeDataSupplier(this);
    }
    m_simulationId = -1;
    m_phantomId = -1;
    m_pickIndex = -1;
    const CRefreshScope refreshing(*this);
    ClearForm();
}

void CPhantomDataDock::FitToolBoxToWidestPage()
{
    // The window opens a dock as wide as its form asks; a tool box asks for
    // its open page only, and the geometry page is wider than the first.
    QToolBox *toolBox = m_form->m_pToolBox;
    int widest = 0;
    for (int n = 0; n < toolBox->count(); ++n)
        widest = std::max(widest, toolBox->widget(n)->sizeHint().width());
    // Room for a vertical scroll bar is added to the widest page: hints of 180, 240 and 200 with a
    // 16 pixel bar give a minimum of 256.
    toolBox->setMinimumWidth(widest + toolBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// ---------------------------------------------------------------- binding

void CPhantomDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    // The tests down to the shape comparison run before anything changes, so a dock of another
    // shape leaves its own phantom and pairs as they were.
    if (!selectable || !IsSimulationAvailable() || selectable->GetMask() != CKelvoItem::kPhantomType)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    CSimulationManager *simulations = CSimulationManager::Instance();
    if (simulations->GetSimulationModuleId(simulationId) != kPhantomKelvoModuleId)
        return;
    ISimulation *simulation = simulations->GetSimulation(simulationId);
    const qint64 itemId = selectable->GetItemId();
    const CItem *item = simulation ? simulation->GetItem(itemId, -1) : nullptr;
    if (!item || item->GetSubKind() != m_shape)
        return;

    // The hook runs while m_simulationId and m_phantomId still name the previous phantom, so a
    // shape can finish work on that one here.
    PrepareOpen(*selectable);
    emit SignalCloseExcept(this);
    // A simulation has at most one pair: a second phantom of the same simulation replaces the
    // first.
    const int index = IndexOfShown(simulationId);
    if (index >= 0) {
        m_shownPhantomIds[index] = itemId;
    } else {
        m_shownSimulationIds.append(simulationId);
        m_shownPhantomIds.append(itemId);
    }
    // A double-click on the phantom already shown skips the refill. After CloseDock both ids are
    // -1, so reopening the same phantom does refresh.
    if (simulationId != m_simulationId || itemId != m_phantomId) {
        m_simulationId = simulationId;
        m_phantomId = itemId;
        RefreshAll();
    }
    show();
    m_form->m_pNameE->setFocus(Qt::OtherFocusReason);
}

// Handles two cases in turn: the deleted item may be a subject listed in a table, whatever its
// kind, and it may be the phantom remembered for its simulation. The table check therefore comes
// before the test for phantoms.
void CPhantomDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kPhantomKelvoModuleId)
        return;
    const qint64 itemId = selectable->GetItemId();
    // The tables list items of the dock's simulation only.
    if (simulationId == m_simulationId) {
        if (m_killIds.contains(itemId))
            RefreshKillList();
        else if (m_reviveIds.contains(itemId))
            RefreshReviveList();
    }
    if (selectable->GetMask() != CKelvoItem::kPhantomType)
        return;
    const int index = IndexOfShown(simulationId);
    if (index < 0 || m_shownPhantomIds.at(index) != itemId)
        return;
    // The pair goes even when its simulation isn't the current one, or a later switch there would
    // bring back the deleted id. Only the current phantom's loss empties the form, and the dock
    // stays open.
    ForgetShown(simulationId);
    if (simulationId == m_simulationId) {
        m_simulationId = -1;
        m_phantomId = -1;
        RefreshAll();
    }
}

// Looks up the pair of the new simulation. With simulations 3 and 5 remembered beside phantoms 12
// and 40, switching to 5 finds index 1 and shows phantom 40; switching to 8 finds -1 and leaves
// the form empty and disabled.
void CPhantomDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    const int index = IndexOfShown(simulationId);
    m_simulationId = index >= 0 ? simulationId : -1;
    m_phantomId = index >= 0 ? m_shownPhantomIds.at(index) : -1;
    RefreshAll();
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    SetSimulationAvailable(simulation && simulation->GetModuleId() == kPhantomKelvoModuleId);
    // If the simulation is gone but its pair was still remembered, m_simulationId holds that id
    // here, so CloseDock also drops the stale pair.
    if (!IsSimulationAvailable())
        CloseDock();
}

// The order matters: the pair must be forgotten while m_simulationId still names it, as
// ForgetShown does nothing for -1. Pairs of other simulations stay, so switching to one of them
// finds its phantom again.
void CPhantomDataDock::CloseDock()
{
    EndPickOf(-1);
    ForgetShown(m_simulationId);
    m_simulationId = -1;
    m_phantomId = -1;
    CSelectableDataDock::CloseDock();
}

void CPhantomDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

int CPhantomDataDock::IndexOfShown(qint64 simulationId) const
{
    // The index returned is good for both parallel lists; -1 as an id means no simulation and is
    // not searched for.
    return simulationId == -1 ? -1 : m_shownSimulationIds.indexOf(simulationId);
}

void CPhantomDataDock::ForgetShown(qint64 simulationId)
{
    const int index = IndexOfShown(simulationId);
    if (index < 0)
        return;
    // Both lists lose the same index, or later pairs would shift: forgetting 5 in 3, 5, 8 beside
    // 12, 40, 7 leaves 3, 8 beside 12, 7.
    m_shownSimulationIds.removeAt(index);
    m_shownPhantomIds.removeAt(index);
}

ISimulation *CPhantomDataDock::FindSimulation() const
{
    return m_simulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_simulationId);
}

CPhantom *CPhantomDataDock::FindPhantomItem() const
{
    ISimulation *simulation = FindSimulation();
    // The cast turns away items that aren't phantoms, and the shape test below turns away phantoms
    // that belong to another dock.
    auto *phantom =
        simulation && m_phantomId != -1 ? dynamic_cast<CPhantom *>(simulation->GetItem(m_phantomId, -1)) : nullptr;
    // A remembered id may name another item once its simulation's id is
    // taken again.
    return phantom && phantom->GetSubKind() == m_shape ? phantom : nullptr;
}

// ---------------------------------------------------------------- refresh

void CPhantomDataDock::SlotRefreshAll()
{
    if (isVisible())
        RefreshAll();
}

void CPhantomDataDock::RefreshAll()
{
    CPhantom *phantom = FindPhantomItem();
    if (!phantom) {
        ClearForm();
        SetFormEnabled(false);
        return;
    }
    // Must come before SetInitialParametersEnabled below: this call also enables the flow state
    // entries, so in the other order they would stay enabled with the box unchecked.
    SetFormEnabled(true);
    {
        const CRefreshScope refreshing(*this);
        m_form->m_pNameE->setText(phantom->GetNamePart(0));
        m_form->m_pPosNameE->setText(phantom->GetPosition());
        // Its handler takes no notice of the flag: the stored value written
        // back changes no byte and leaves no undo step.
        m_form->m_pExternalCB->setCurrentIndex(phantom->GetBool(QStringLiteral("External"), false) ? 1 : 0);
        RefreshGeometry(*phantom);
        RefreshKillList();
        RefreshReviveList();
        const bool initialize = phantom->GetBool(QStringLiteral("IsShape"), false);
        m_form->m_pInitialParameterCB->setChecked(initialize);
        // setChecked emits no clicked signal, so the entries are switched here rather than by the
        // box's handler.
        SetInitialParametersEnabled(initialize);
        // Same order as kPhantomParameterKeys, since the loop pairs them by index.
        const QList<QLineEdit *> edits{m_form->m_pUE, m_form->m_pVE,           m_form->m_pWE,
                                       m_form->m_pPE, m_form->m_pTE,           m_form->m_pGasFractionE,
                                       m_form->m_pVaporFractionE};
        for (int n = 0; n < edits.size(); ++n) {
            const double value = phantom->GetParameter(kPhantomParameterKeys[n]);
            // The kNotSet marker appears as an empty entry, and SetParameter turns an empty entry
            // back into kNotSet.
            edits.at(n)->setText(value == CPhantom::kNotSet ? QString() : QString::number(value, 'g', 8));
        }
    }
    ShowTitle(*phantom);
    update();
}

void CPhantomDataDock::ClearForm()
{
    // RefreshAll and SlotSelectableDeleted can get here with no scope open, so the flag is set
    // here as well.
    const CRefreshScope refreshing(*this);
    m_form->m_pNameE->clear();
    m_form->m_pPosNameE->clear();
    ClearGeometry();
    for (QLineEdit *edit : {static_cast<QLineEdit *>(m_form->m_pUE), static_cast<QLineEdit *>(m_form->m_pVE),
                            static_cast<QLineEdit *>(m_form->m_pWE), static_cast<QLineEdit *>(m_form->m_pPE),
                            static_cast<QLineEdit *>(m_form->m_pTE),
                            static_cast<QLineEdit *>(m_form->m_pGasFractionE),
                            static_cast<QLineEdit *>(m_form->m_pVaporFractionE)})
        edit->clear();
    // The cell pointers are dropped before setRowCount(0) deletes the cells they point to.
    m_killRows.clear();
    m_reviveRows.clear();
    m_killIds.clear();
    m_reviveIds.clear();
    m_form->m_pKillTable->setRowCount(0);
    m_form->m_pReviveTable->setRowCount(0);
    update();
}

void CPhantomDataDock::SetFormEnabled(bool enabled)
{
    const Ui::CPhantomDataDock &f = *m_form;
    QList<QWidget *> widgets{f.m_pNameT,       f.m_pNameE,        f.m_pPosNameT,          f.m_pPosNameE,
                             f.m_pExternalT,   f.m_pExternalCB,   f.m_pKillTable,         f.m_pReviveTable,
                             f.m_pInitialParameterCB, f.m_pUT,    f.m_pUE,                f.m_pVT,
                             f.m_pVE,          f.m_pWT,           f.m_pWE,                f.m_pPT,
                             f.m_pPE,          f.m_pTT,           f.m_pTE,                f.m_pGasFractionT,
                             f.m_pGasFractionE, f.m_pVaporFractionT, f.m_pVaporFractionE};
    widgets += GeometryWidgets();
    for (QWidget *widget : qAsConst(widgets))
        widget->setEnabled(enabled);
}

void CPhantomDataDock::SetInitialParametersEnabled(bool enabled)
{
    const Ui::CPhantomDataDock &f = *m_form;
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pUT), static_cast<QWidget *>(f.m_pUE),
                            static_cast<QWidget *>(f.m_pVT), static_cast<QWidget *>(f.m_pVE),
                            static_cast<QWidget *>(f.m_pWT), static_cast<QWidget *>(f.m_pWE),
                            static_cast<QWidget *>(f.m_pPT), static_cast<QWidget *>(f.m_pPE),
                            static_cast<QWidget *>(f.m_pTT), static_cast<QWidget *>(f.m_pTE),
                            static_cast<QWidget *>(f.m_pGasFractionT), static_cast<QWidget *>(f.m_pGasFractionE),
                            static_cast<QWidget *>(f.m_pVaporFractionT),
                            static_cast<QWidget *>(f.m_pVaporFractionE)})
        widget->setEnabled(enabled);
}

void CPhantomDataDock::ShowTitle(const CPhantom &phantom)
{
    setWindowTitle(tr("Phantom: %1").arg(phantom.GetFullName()));
}

// ------------------------------------------------------------------ edits

bool CPhantomDataDock::IsNameText(const QString &text)
{
    // Tab, carriage return and line feed are control characters. The Unicode line and paragraph
    // separators have categories of their own and need separate tests. Empty text passes, so a
    // caller that needs a name checks for that itself.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

void CPhantomDataDock::on_m_pNameE_editingFinished()
{
    if (IsRefreshing())
        return;
    // Testing the phantom alone is enough here and in the other handlers: FindPhantomItem goes
    // through FindSimulation, so a phantom found means the simulation was found too.
    ISimulation *simulation = FindSimulation();
    CPhantom *phantom = FindPhantomItem();
    const QString text = m_form->m_pNameE->text();
    // editingFinished also fires when the entry merely loses focus, so an unchanged name must not
    // open a change.
    if (!phantom || text.isEmpty() || !IsNameText(text) || text == phantom->GetNamePart(0))
        return;
    {
        const CSimulationChange change(simulation);
        phantom->SetNamePart(text, 0);
        phantom->UpdateSelectables(-1);
    }
    ShowTitle(*phantom);
}

void CPhantomDataDock::on_m_pPosNameE_editingFinished()
{
    if (IsRefreshing())
        return;
    ISimulation *simulation = FindSimulation();
    CPhantom *phantom = FindPhantomItem();
    const QString text = m_form->m_pPosNameE->text();
    // Unlike the name, the position may be emptied.
    if (!phantom || !IsNameText(text) || text == phantom->GetPosition())
        return;
    {
        const CSimulationChange change(simulation);
        phantom->SetPosition(text);
        phantom->UpdateSelectables(-1);
    }
    ShowTitle(*phantom);
}

void CPhantomDataDock::SetParameter(const QString &key, const QString &text)
{
    if (IsRefreshing())
        return;
    // Empty text stands for a parameter that isn't set. Otherwise the text must parse as a whole
    // in the C locale: "1e5" stores 100000, while "1,5" or "abc" returns before any change is
    // opened.
    double value = CPhantom::kNotSet;
    if (!text.isEmpty()) {
        bool ok = false;
        value = text.toDouble(&ok);
        if (!ok)
            return;
    }
    ISimulation *simulation = FindSimulation();
    CPhantom *phantom = FindPhantomItem();
    if (!phantom)
        return;
    // Not compared first: an unchanged value leaves equal bytes, no step.
    const CSimulationChange change(simulation);
    phantom->SetParameter(key, value);
}

void CPhantomDataDock::on_m_pUE_editingFinished()
{
    SetParameter(kPhantomParameterKeys[0], m_form->m_pUE->text());
}

void CPhantomDataDock::on_m_pVE_editingFinished()
{
    SetParameter(kPhantomParameterKeys[1], m_form->m_pVE->text());
}

void CPhantomDataDock::on_m_pWE_editingFinished()
{
    SetParameter(kPhantomParameterKeys[2], m_form->m_pWE->text());
}

void CPhantomDataDock::on_m_pPE_editingFinished()
{
    SetParameter(kPhantomParameterKeys[3], m_form->m_pPE->text());
}

void CPhantomDataDock::on_m_pTE_editingFinished()
{
    SetParameter(kPhantomParameterKeys[4], m_form->m_pTE->text());
}

void CPhantomDataDock::on_m_pGasFractionE_editingFinished()
{
    SetParameter(kPhantomParameterKeys[5], m_form->m_pGasFractionE->text());
}

void CPhantomDataDock::on_m_pVaporFractionE_editingFinished()
{
    SetParameter(kPhantomParameterKeys[6], m_form->m_pVaporFractionE->text());
}

void CPhantomDataDock::on_m_pInitialParameterCB_clicked(bool checked)
{
    // The entries follow the box before the early returns, so they match it even when nothing is
    // stored.
    SetInitialParametersEnabled(checked);
    if (IsRefreshing())
        return;
    ISimulation *simulation = FindSimulation();
    CPhantom *phantom = FindPhantomItem();
    if (!phantom)
        return;
    const CSimulationChange change(simulation);
    phantom->SetBool(QStringLiteral("IsShape"), checked, false);
}

void CPhantomDataDock::on_m_pExternalCB_currentIndexChanged(int index)
{
    // No refresh test: writing the stored value back changes no byte.
    ISimulation *simulation = FindSimulation();
    CPhantom *phantom = FindPhantomItem();
    if (!phantom)
        return;
    const CSimulationChange change(simulation);
    // Index 1 stores true; 0, or the -1 of a box with no choice, stores false.
    phantom->SetBool(QStringLiteral("External"), index == 1, false);
}

// ------------------------------------------------------------------ points

QString CPhantomDataDock::PointText(const DVector3D &point)
{
    // Six digits are for display: 1.5, 0 and 1234567 give "1.5 0 1.23457e+06".
    return QStringLiteral("%1 %2 %3")
        .arg(QString::number(point.x, 'g', 6), QString::number(point.y, 'g', 6), QString::number(point.z, 'g', 6));
}

void CPhantomDataDock::StartPick(qint64 field)
{
    // Noted before picks begin, because PointPicked hands the picks back when no field is waiting.
    m_pickIndex = field;
    BeginPicks();
}

void CPhantomDataDock::EndPickOf(qint64 field)
{
    // With field 1 waiting, a call for 0 does nothing, while 1 or -1 ends the pick.
    if (m_pickIndex == -1 || (field != -1 && m_pickIndex != field))
        return;
    // Reset before EndPicks, so a call coming back here would find nothing pending.
    m_pickIndex = -1;
    EndPicks();
}

void CPhantomDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(indices)
    if (m_pickIndex == -1) {
        EndPicks();
        return;
    }
    // Field 0 is itself and any other pending index counts as 1. The index isn't cleared here, so
    // the field goes on waiting unless the shape's routine ends the pick.
    const qint64 field = m_pickIndex == 0 ? 0 : 1;
    if (QLineEdit *edit = PointFieldEdit(field)) {
        const CRefreshScope refreshing(*this);
        edit->setText(PointText(point));
    }
    // Gets the point itself, not the entry's text, which keeps six digits: 0.123456789 shows as
    // 0.123457. The refresh scope has closed by now.
    ApplyPointOfField(field, point);
}

void CPhantomDataDock::RedrawViews() const
{
    if (ISimulation *simulation = FindSimulation())
        simulation->RefreshItems();
}
