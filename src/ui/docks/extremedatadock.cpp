/*
 * Shows and edits one extreme-point selectable: where a scalar variable has its minimum and
 * maximum, in which item and with what value, and how the two points are drawn. Refresh fills the
 * whole form from the selectable, while RefreshResults rewrites only the variable name and the two
 * result groups. The edit handlers go the other way, writing to the selectable and then updating
 * the viewer. Check boxes and the size box also signal when Refresh fills them, so their handlers
 * go through EditedPoints, which gives null during a refresh. The selectable is asked for anew in
 * each handler and again after a dialog, since it may be gone by then.
 */
#include "ui/docks/extremedatadock.h"
#include "ui_extremedatadock.h"

#include "core/item.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/fontincrease.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/extremepointselectable.h"
#include "ui/runner/standarddialogs.h"

#include <QColor>
#include <QScopedValueRollback>

namespace
{
constexpr qint64 kExtremeDataDockMask = 4;
// Shown when the selectable holds no positive size. It is not written back, because the size box
// is filled inside a refresh scope.
constexpr double kExtremeDefaultPointSize = 10.0;

// The edits of one result group.
struct SExtremeResultWidgets
{
    QLineEdit *item;
    QLineEdit *x;
    QLineEdit *y;
    QLineEdit *z;
    QLabel *ijkLabel;
    QLineEdit *i;
    QLineEdit *j;
    QLineEdit *k;
    QLineEdit *value;
};

// Here and in the methods below, 0 stands for the minimum and any other value for the maximum. The
// braces fill the struct by position, so their order must follow its fields; two swapped edits
// would still compile.
SExtremeResultWidgets ExtremeResultWidgets(const Ui::CExtremeDataDock &form, int which)
{
    if (which == 0)
        return {form.m_pMinItemE, form.m_pMinXE, form.m_pMinYE, form.m_pMinZE, form.m_pMinIJKLabel,
                form.m_pMinIE,    form.m_pMinJE, form.m_pMinKE, form.m_pMinValueE};
    return {form.m_pMaxItemE, form.m_pMaxXE, form.m_pMaxYE, form.m_pMaxZE, form.m_pMaxIJKLabel,
            form.m_pMaxIE,    form.m_pMaxJE, form.m_pMaxKE, form.m_pMaxValueE};
}

// Six significant digits, with an exponent where that is shorter: 0.5 stays 0.5, while 1234567
// becomes 1.23457e+06.
QString ExtremeNumberText(double value)
{
    return QString::number(value, 'g', 6);
}

// Whether some item of the simulation has a structured grid.
bool ExtremeHasStructuredItem(qint64 simulationId)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation)
        return false;
    // One match is enough, so a mixed simulation shows the index fields for both results, even
    // when an extreme lies in an item without such a grid.
    for (const CItem *item : simulation->GetItemsOfKind(-1)) {
        if (item && item->GetGridType() == 1)
            return true;
    }
    return false;
}
} // namespace

CExtremeDataDock::CExtremeDataDock(QWidget *parent)
    : CSectionDataDock(kExtremeDataDockMask, CSubjectItemList::Variant_ExtremePoint, parent),
      m_form(std::make_unique<Ui::CExtremeDataDock>())
{
    // The form's widgets exist only after setupUi, so the calls below have to follow it. The table
    // is connected before ShowNotSelected, which clears the subject list.
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    ConnectSubjectTable(m_form->m_pItemList);
    ShowNotSelected();
}

// Defined here because destroying the form needs its complete class, which the ui header included
// above provides.
CExtremeDataDock::~CExtremeDataDock() = default;

// Null when nothing is current and also when the current selectable is of another kind, so callers
// test the result.
CExtremePointSelectable *CExtremeDataDock::GetCurrentPoints() const
{
    return dynamic_cast<CExtremePointSelectable *>(ResolveCurrent());
}

// For handlers of signals that a fill raises too: null during a refresh keeps values just read
// from the selectable from being written back to it. Button clicks come from the user, so their
// handlers use GetCurrentPoints instead.
CExtremePointSelectable *CExtremeDataDock::EditedPoints() const
{
    return IsRefreshing() ? nullptr : GetCurrentPoints();
}

// The color is written as #rrggbb, so transparency does not show on the button: a half-transparent
// red still gives #ff0000.
QString CExtremeDataDock::ColorButtonStyle(const QColor &color)
{
    return QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name());
}

// The close button is not in the list, so the dock can be closed with nothing selected.
void CExtremeDataDock::SetEditorsEnabled(bool enabled)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_form->m_pVariableT, m_form->m_pVariableE, m_form->m_pVariableB, m_form->m_pMinGroupBox,
             m_form->m_pMaxGroupBox, m_form->m_pItemList, m_form->m_pSizeSB, m_form->m_pMinColorB,
             m_form->m_pMaxColorB, m_form->m_pShowLabelCB, m_form->m_pAddPointB})
        widget->setEnabled(enabled);
}

// Empties the variable, both result groups and the subject list. Size, colors and check boxes keep
// what they last showed. The index fields stay hidden until ShowResult finds a structured grid in
// the simulation.
void CExtremeDataDock::ShowNotSelected()
{
    const CRefreshScope refreshing(*this);
    m_form->m_pVariableE->clear();
    for (int which = 0; which < 2; ++which) {
        const SExtremeResultWidgets shown = ExtremeResultWidgets(*m_form, which);
        for (QLineEdit *edit : {shown.item, shown.x, shown.y, shown.z, shown.i, shown.j, shown.k, shown.value})
            edit->clear();
        for (QWidget *widget : std::initializer_list<QWidget *>{shown.ijkLabel, shown.i, shown.j, shown.k})
            widget->setVisible(false);
    }
    ClearSubjectList();
    setWindowTitle(tr("Extreme Point: Not Selected"));
    update();
}

void CExtremeDataDock::Refresh()
{
    const CExtremePointSelectable *points = GetCurrentPoints();
    if (!points) {
        ShowNotSelected();
        SetEditorsEnabled(false);
        return;
    }
    setWindowTitle(tr("Modify Extreme Point"));
    SetEditorsEnabled(true);
    // Held to the end of the method, so that the setValue and setChecked calls below do not reach
    // the selectable through their handlers.
    const CRefreshScope refreshing(*this);
    RefreshResults();
    SlotRefreshRelativeLists();
    const double size = points->GetPointSize();
    // A stored size of 0 or less shows as 10.
    m_form->m_pSizeSB->setValue(size > 0.0 ? size : kExtremeDefaultPointSize);
    m_form->m_pMinColorB->setStyleSheet(ColorButtonStyle(points->GetMinPointColor()));
    m_form->m_pMaxColorB->setStyleSheet(ColorButtonStyle(points->GetMaxPointColor()));
    m_form->m_pShowLabelCB->setChecked(points->IsShowLabel());
    m_form->m_pShowMinCB->setChecked(points->IsShowMin());
    m_form->m_pShowMaxCB->setChecked(points->IsShowMax());
    update();
}

// Without a current point the form is left as it is; emptying it is the task of Refresh.
void CExtremeDataDock::RefreshResults()
{
    const CExtremePointSelectable *points = GetCurrentPoints();
    if (!points)
        return;
    m_form->m_pVariableE->setText(ShownVariableName(points->GetExtremeVariable()));
    const bool structured = ExtremeHasStructuredItem(GetCurrent().simulationId);
    ShowResult(*points, 0, structured);
    ShowResult(*points, 1, structured);
}

void CExtremeDataDock::ShowResult(const CExtremePointSelectable &points, int which, bool structured)
{
    const SExtremeResultWidgets shown = ExtremeResultWidgets(*m_form, which);
    const qint64 subjectId = points.GetExtremeSubjectId(which);
    // An id of -1 means there is no such extreme, and each text of the group is then emptied.
    const bool found = subjectId != -1;
    // The subject may be null although an id is given, when the manager does not find it. Only the
    // item name is then empty; the numbers still show.
    const ISelectable *subject =
        found ? CSelectableManager::Instance()->GetSelectable(GetCurrent().viewerId, GetCurrent().simulationId,
                                                                subjectId)
              : nullptr;
    shown.item->setText(subject ? subject->GetStatusbarString() : QString());

    const int index = points.FindExtremeSubject(which);
    // Without a matching result, a placeholder record keeps the reads below valid.
    const SExtremeInfo record = index >= 0 ? points.GetResults().at(index) : SExtremeInfo(-1);
    const DVector3D position = which == 0 ? record.minimumPosition : record.maximumPosition;
    const IVector3D cell = which == 0 ? record.minimumNode : record.maximumNode;
    shown.x->setText(found ? ExtremeNumberText(position.x) : QString());
    shown.y->setText(found ? ExtremeNumberText(position.y) : QString());
    shown.z->setText(found ? ExtremeNumberText(position.z) : QString());
    for (QWidget *widget : std::initializer_list<QWidget *>{shown.ijkLabel, shown.i, shown.j, shown.k})
        widget->setVisible(structured);
    // Without a structured grid the index texts are not rewritten, as their fields have just been
    // hidden.
    if (structured) {
        shown.i->setText(found ? QString::number(cell.x) : QString());
        shown.j->setText(found ? QString::number(cell.y) : QString());
        shown.k->setText(found ? QString::number(cell.z) : QString());
    }
    shown.value->setText(found ? ExtremeNumberText(points.GetExtremeValue(which)) : QString());
}

void CExtremeDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    // A selectable of another kind carrying the mask has nothing this form edits.
    if (m_addingPoint || !dynamic_cast<CExtremePointSelectable *>(selectable))
        return;
    OpenSelectable(selectable);
}

void CExtremeDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    // A listed subject is gone: the dock keeps its current point and shows the results and lists
    // again. The object is still read here, so the signal has to arrive while it exists.
    if (GetSubjectList().GetRowSubjectIds().contains(selectable->GetSelectableId())) {
        RefreshResults();
        SlotRefreshRelativeLists();
        return;
    }
    // The dock stays open, not selected, when it loses the point it shows.
    if (HasDataDockMask(selectable))
        ForgetSelectable(selectable);
}

void CExtremeDataDock::SlotSelectableChanged(ISelectable *selectable)
{
    // Only ids are compared. The test against -1 keeps a dock with nothing selected from matching
    // a selectable whose own id is -1.
    if (selectable && GetCurrent().selectableId != -1 && selectable->GetSelectableId() == GetCurrent().selectableId)
        Refresh();
}

void CExtremeDataDock::on_m_pVariableB_clicked()
{
    if (!GetCurrentPoints())
        return;
    qint64 variableId = -1;
    if (!AskScalarVariable(GetCurrent().simulationId, variableId))
        return;
    // The dialog ran the event loop: the point is looked up again.
    CExtremePointSelectable *points = GetCurrentPoints();
    if (!points)
        return;
    // The variable is set before RefreshResults, which reads the name and both results back from
    // the selectable.
    points->SetExtremeVariable(variableId);
    m_form->m_pVariableE->setText(ShownVariableName(variableId));
    RefreshResults();
    CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
}

void CExtremeDataDock::on_m_pAddPointB_clicked()
{
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetCurrent().simulationId);
    if (!simulation)
        return;
    // While this is set, SlotSelectableDoubleClicked returns at once, so a double-click signal
    // raised during creation does not move the dock to another point. The old value comes back on
    // every way out. Declared before the simulation change, it outlives it, so the flag is still
    // set while the change ends.
    const QScopedValueRollback<bool> adding(m_addingPoint, true);
    const CSimulationChange change(simulation);
    simulation->CreateExtremePoints(GetCurrent().viewerId, true);
}

// Asks for the color of one point, starting from its present one, and shows the answer on the
// matching button at once, without a full Refresh.
void CExtremeDataDock::AskPointColor(int which)
{
    const CExtremePointSelectable *points = GetCurrentPoints();
    if (!points)
        return;
    const QColor color =
        StandardDialogs::AskColor(which == 0 ? points->GetMinPointColor() : points->GetMaxPointColor(), this,
                                  which == 0 ? tr("Min Point Color") : tr("Max Point Color"));
    // An invalid color means none was chosen, and the old one stays.
    if (!color.isValid())
        return;
    // The dialog ran the event loop: the point is looked up again.
    CExtremePointSelectable *edited = GetCurrentPoints();
    if (!edited)
        return;
    if (which == 0) {
        edited->SetMinPointColor(color);
        m_form->m_pMinColorB->setStyleSheet(ColorButtonStyle(color));
    } else {
        edited->SetMaxPointColor(color);
        m_form->m_pMaxColorB->setStyleSheet(ColorButtonStyle(color));
    }
    CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
}

void CExtremeDataDock::on_m_pMinColorB_clicked()
{
    AskPointColor(0);
}

void CExtremeDataDock::on_m_pMaxColorB_clicked()
{
    AskPointColor(1);
}

void CExtremeDataDock::on_m_pSizeSB_valueChanged(double size)
{
    // Refresh sets this box too; EditedPoints is null then, so nothing is written and no viewer is
    // updated.
    if (CExtremePointSelectable *points = EditedPoints()) {
        points->SetPointSize(size);
        CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
    }
}

void CExtremeDataDock::on_m_pShowLabelCB_toggled(bool show)
{
    if (CExtremePointSelectable *points = EditedPoints()) {
        points->SetShowLabel(show);
        CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
    }
}

void CExtremeDataDock::on_m_pShowMinCB_toggled(bool show)
{
    // Only the drawing changes: the minimum's result group stays filled when its point is hidden.
    if (CExtremePointSelectable *points = EditedPoints()) {
        points->SetShowMin(show);
        CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
    }
}

void CExtremeDataDock::on_m_pShowMaxCB_toggled(bool show)
{
    if (CExtremePointSelectable *points = EditedPoints()) {
        points->SetShowMax(show);
        CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
    }
}

void CExtremeDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}
