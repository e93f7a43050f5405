// The colormap dialog's "Legend" tab: which colour-bar legends it edits, how
// it shows the first of them, and how each control changes all of them.

#include "ui/dialogs/colormapdialog.h"

#include "core/annotation.h"
#include "core/simulation.h"
#include "core/simulationchange.h"
#include "frame/drawablemanager.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "solution/variables/variablemanager.h"
#include "ui/dialogs/colormapdialogform.h"
#include "ui/runner/dialogrunner.h"
#include "view/viewoverlays.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

namespace
{
// Both written and recognised as an automatic title, so a legend that got it at one filling can
// take a variable's name at a later one.
const QString kVariousVariables = QStringLiteral("various variables");

void ShowVisibility(QPushButton *button, bool shown)
{
    // The icon shows the present state, not what a click would do.
    button->setIcon(QIcon(shown ? QStringLiteral(":/Icons/visible.png") : QStringLiteral(":/Icons/novisible.ico")));
}

// The drawable of the selectable whose legend this is; -1 when none owns it.
qint64 OwningDrawableId(const ISelectable &selectable, const CAnnotationColormap *legend)
{
    // Compares addresses, not contents. The caller rules out a null legend first, since null would
    // match a drawable that has no annotation.
    for (IDrawable *d : selectable.GetDrawables(true)) {
        if (d && d->GetAnnotation() == legend)
            return d->GetId();
    }
    return -1;
}

// What the view's legend should describe and be titled by.
struct SShownVariables
{
    // An id of -1 means none was found. sharedVariableId is the first variable met and speaks for
    // the whole view only while differing is false.
    qint64 firstDrawableId = -1;
    qint64 firstScalarDrawableId = -1;
    qint64 sharedVariableId = -1;
    bool differing = false;
};

// Goes once through the drawables of the view's selectables. If their variables are -1, 7, 7 and
// 9, firstDrawableId is the first drawable, firstScalarDrawableId the second, sharedVariableId 7,
// and the 9 sets differing. If all are -1, the scalar ids stay -1 and differing stays false.
SShownVariables ShownVariables(qint64 viewerId, qint64 simulationId)
{
    SShownVariables shown;
    for (const ISelectable *s : CSelectableManager::Instance()->GetSelectableList(viewerId, simulationId)) {
        for (const IDrawable *d : s->GetDrawables(false)) {
            if (!d)
                continue;
            if (shown.firstDrawableId == -1)
                shown.firstDrawableId = d->GetId();
            const qint64 variableId = d->GetScalarVariable();
            // A drawable without a scalar variable can still be the first drawable, but it does
            // not count as differing from the others.
            if (variableId == -1)
                continue;
            if (shown.firstScalarDrawableId == -1) {
                shown.firstScalarDrawableId = d->GetId();
                shown.sharedVariableId = variableId;
            } else if (variableId != shown.sharedVariableId) {
                shown.differing = true;
            }
        }
    }
    return shown;
}

// An empty title, the shared placeholder or a variable's name follows what
// is shown; anything else the user typed stays.
bool IsAutomaticTitle(const QString &title, qint64 simulationId)
{
    if (title.isEmpty() || title == kVariousVariables)
        return true;
    const CVariableManager *variables = CVariableManager::Instance();
    // The comparison is by exact name within this simulation, so a title the user typed that
    // equals a variable's name also counts as automatic.
    for (const qint64 id : variables->GetVariables(simulationId, false)) {
        const IVariable *variable = variables->GetVariable(id);
        if (variable && variable->GetName() == title)
            return true;
    }
    return false;
}
} // namespace

void CColormapDialog::ShowLegendTab()
{
    m_ui->m_pTabWidget->setCurrentIndex(1);
}

CAnnotationColormap *CColormapDialog::FindLegend(const SLegendRef &ref)
{
    // The legend is looked up anew at each use and the pointer is not stored, because the drawable
    // or the simulation may go away while the dialog is open.
    if (ref.drawableId == -1) {
        ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(ref.simulationId);
        return simulation ? simulation->GetColormapAnnotation(ref.viewerId, false) : nullptr;
    }
    IDrawable *d = CDrawableManager::Instance()->FindDrawable(ref.drawableId);
    return d ? d->GetAnnotation() : nullptr;
}

CAnnotationColormap *CColormapDialog::CurrentLegend() const
{
    // Only the first entry is tried, and null means there is nothing to show or to start a picker
    // from, which the callers take as a reason to do nothing.
    return m_Annotations.isEmpty() ? nullptr : FindLegend(m_Annotations.first());
}

void CColormapDialog::CollectLegends(qint64 viewerId, qint64 simulationId, bool allSelected,
                                     const QList<ISelectable *> &selected)
{
    // The two lists run in parallel: copy i belongs to reference i. They are cleared together and
    // grow together, and RestoreLegends depends on that.
    m_Annotations.clear();
    m_SavedAnnotations.clear();
    if (allSelected) {
        ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
        CAnnotationColormap *legend = simulation ? simulation->GetColormapAnnotation(viewerId, true) : nullptr;
        if (legend) {
            const SShownVariables shown = ShownVariables(viewerId, simulationId);
            // A drawable that shows a variable is preferred, then any first drawable; with
            // neither, the legend keeps the drawable it had.
            if (shown.firstScalarDrawableId != -1)
                legend->SetDrawableId(shown.firstScalarDrawableId);
            else if (shown.firstDrawableId != -1)
                legend->SetDrawableId(shown.firstDrawableId);
            // One variable on all coloured drawables gives its name, say variables 7 and 7 the
            // name of 7. Variables 7 and 9, or an id the manager does not find, give the
            // placeholder.
            if (IsAutomaticTitle(legend->GetTitleText(), simulationId)) {
                const IVariable *variable = shown.differing
                                                ? nullptr
                                                : CVariableManager::Instance()->GetVariable(shown.sharedVariableId);
                legend->SetTitleText(variable ? variable->GetName() : kVariousVariables);
            }
            legend->SetSubtitleShown(false);
            m_Annotations.append({viewerId, simulationId, -1});
            // Copied after the drawable, title and subtitle were set, so the copy includes those
            // adjustments.
            m_SavedAnnotations.push_back(*legend);
        }
    } else {
        for (const ISelectable *s : selected) {
            if (!s->IsSupportAnnotationColormap())
                continue;
            const CAnnotationColormap *legend = s->GetAnnotationColormap();
            // A legend no drawable owns could not be found again later.
            const qint64 drawableId = legend ? OwningDrawableId(*s, legend) : -1;
            if (drawableId == -1)
                continue;
            // Reached only when a drawable owns the legend, so each reference added here carries a
            // real drawable id and cannot be mistaken for the simulation's own legend, which uses
            // -1.
            m_Annotations.append({viewerId, simulationId, drawableId});
            m_SavedAnnotations.push_back(*legend);
        }
    }
    // With no legend to edit the whole page is disabled, which also keeps its buttons from being
    // clicked.
    m_ui->m_pLegendTab->setEnabled(!m_Annotations.isEmpty());
}

// The setters below emit the same change signals as a user's edit. The caller must have
// m_bRefreshing set, or the slots would write the first legend's settings into all the edited
// ones. With no current legend the controls keep what they show.
void CColormapDialog::RefreshLegendTab()
{
    const CAnnotationColormap *legend = CurrentLegend();
    if (!legend)
        return;
    const SColormapDialogForm &ui = *m_ui;
    ui.m_pTitleE->setText(legend->GetTitleText());
    ShowVisibility(ui.m_pTitleVisibleB, legend->IsTitleShown());
    ui.m_pSubTitleE->setText(legend->GetSubtitleText());
    ShowVisibility(ui.m_pSubTitleVisibleB, legend->IsSubtitleShown());
    ui.m_pLabelE->setValue(int(legend->GetLabelCount()));
    ShowVisibility(ui.m_pLabelVisibleB, legend->AreLabelsShown());
    // Any value other than 0 is shown as "Exponential".
    ui.m_pNumericalFormatCB->setCurrentIndex(legend->GetExponential() == 0 ? 0 : 1);
    ui.m_pFloatingPointE->setValue(int(legend->GetDecimals()));
    ui.m_pColorbarWidthE->setValue(legend->GetBarSize().width());
    ui.m_pColorbarHeightE->setValue(legend->GetBarSize().height());
    // The background is tested first, so a legend with both a background and a border shows as
    // "Solid".
    ui.m_pBackgroundCB->setCurrentIndex(legend->HasBackground() ? 1 : legend->HasBorder() ? 2 : 0);
    // Needs no guard in its slot: QGroupBox emits clicked for a user's action, not for setChecked.
    ui.m_pShowLegendCB->setChecked(legend->IsVisible());
}

void CColormapDialog::ApplyToAnnotations(const std::function<void(CAnnotationColormap &)> &operation)
{
    // A copy: an operation may end up refilling the dialog.
    const QVector<SLegendRef> legends = m_Annotations;
    for (const SLegendRef &ref : legends) {
        if (CAnnotationColormap *legend = FindLegend(ref))
            operation(*legend);
    }
}

void CColormapDialog::ChangeLegends(const std::function<void(CAnnotationColormap &)> &operation)
{
    {
        // One change spans all the legends, so editing three of them is a single undo step. The
        // inner block ends it before the view is redrawn.
        const CSimulationChange change(Simulation());
        ApplyToAnnotations(operation);
    }
    UpdateViewer();
}

void CColormapDialog::RestoreLegends()
{
    // The shorter length bounds the index into both lists.
    const int count = std::min(m_Annotations.size(), int(m_SavedAnnotations.size()));
    for (int i = 0; i < count; ++i) {
        // Assigns into the existing legend instead of replacing the object, so whoever holds a
        // pointer to it keeps a valid one.
        if (CAnnotationColormap *legend = FindLegend(m_Annotations.at(i)))
            *legend = m_SavedAnnotations.at(size_t(i));
    }
}

void CColormapDialog::PickColor(const std::function<QColor(const CAnnotationColormap &)> &get,
                                const std::function<void(CAnnotationColormap &, const QColor &)> &set)
{
    // Used only to give the picker its starting colour. The legend could be deleted while the
    // picker runs, so nothing reads this pointer afterwards and ChangeLegends looks each legend up
    // again.
    const CAnnotationColormap *current = CurrentLegend();
    if (!current)
        return;
    QColorDialog picker(get(*current), this);
    picker.setOption(QColorDialog::DontUseNativeDialog);
    if (DialogRunner::Run(picker) != QDialog::Accepted)
        return;
    const QColor chosen = picker.selectedColor();
    // Capturing by reference is enough, because ChangeLegends runs the operation before it
    // returns.
    ChangeLegends([&](CAnnotationColormap &legend) { set(legend, chosen); });
}

void CColormapDialog::PickFont(const std::function<QFont(const CAnnotationColormap &)> &get,
                               const std::function<void(CAnnotationColormap &, const QFont &)> &set)
{
    const CAnnotationColormap *current = CurrentLegend();
    if (!current)
        return;
    // As in PickColor, the current legend only supplies the starting value and is not used once
    // the picker has run.
    QFontDialog picker(get(*current), this);
    picker.setOption(QFontDialog::DontUseNativeDialog);
    if (DialogRunner::Run(picker) != QDialog::Accepted)
        return;
    const QFont chosen = picker.selectedFont();
    ChangeLegends([&](CAnnotationColormap &legend) { set(legend, chosen); });
}

void CColormapDialog::ToggleShown(QPushButton *button, const std::function<bool(const CAnnotationColormap &)> &get,
                                  const std::function<void(CAnnotationColormap &, bool)> &set)
{
    const CAnnotationColormap *current = CurrentLegend();
    if (!current)
        return;
    // Worked out once, from the current legend, and then given to all. If three legends are shown,
    // hidden and shown, all three become hidden; flipping each by itself would leave them mixed.
    const bool shown = !get(*current);
    ChangeLegends([&](CAnnotationColormap &legend) { set(legend, shown); });
    ShowVisibility(button, shown);
}

void CColormapDialog::on_m_pShowLegendCB_clicked(bool checked)
{
    {
        const CSimulationChange change(Simulation());
        const QVector<SLegendRef> legends = m_Annotations;
        for (const SLegendRef &ref : legends) {
            CAnnotationColormap *legend = FindLegend(ref);
            // Legends already in the wanted state are passed over, so PlaceApart below moves only
            // those that have just become visible and the others keep their place.
            if (!legend || legend->IsVisible() == checked)
                continue;
            legend->SetVisible(checked);
            if (checked)
                CAnnotationOverlay::PlaceApart(*legend, ref.viewerId);
        }
    }
    UpdateViewer();
}

void CColormapDialog::on_m_pTitleE_textChanged(const QString &text)
{
    // textChanged also fires when RefreshLegendTab sets the text, hence the guard. A user's typing
    // goes through here at every keystroke, each with its own change.
    if (!m_bRefreshing)
        ChangeLegends([&text](CAnnotationColormap &legend) { legend.SetTitleText(text); });
}

void CColormapDialog::on_m_pTitleColorB_clicked()
{
    // std::function calls a member function pointer on its first argument, so the getter and
    // setter can be passed without lambdas.
    PickColor(&CAnnotationColormap::GetTitleColor, &CAnnotationColormap::SetTitleColor);
}

void CColormapDialog::on_m_pTitleFontB_clicked()
{
    PickFont(&CAnnotationColormap::GetTitleFont, &CAnnotationColormap::SetTitleFont);
}

void CColormapDialog::on_m_pTitleVisibleB_clicked()
{
    ToggleShown(m_ui->m_pTitleVisibleB, &CAnnotationColormap::IsTitleShown, &CAnnotationColormap::SetTitleShown);
}

void CColormapDialog::on_m_pSubTitleE_textChanged(const QString &text)
{
    if (!m_bRefreshing)
        ChangeLegends([&text](CAnnotationColormap &legend) { legend.SetSubtitleText(text); });
}

void CColormapDialog::on_m_pSubTitleColorB_clicked()
{
    PickColor(&CAnnotationColormap::GetSubtitleColor, &CAnnotationColormap::SetSubtitleColor);
}

void CColormapDialog::on_m_pSubTitleFontB_clicked()
{
    PickFont(&CAnnotationColormap::GetSubtitleFont, &CAnnotationColormap::SetSubtitleFont);
}

void CColormapDialog::on_m_pSubTitleVisibleB_clicked()
{
    ToggleShown(m_ui->m_pSubTitleVisibleB, &CAnnotationColormap::IsSubtitleShown,
                &CAnnotationColormap::SetSubtitleShown);
}

void CColormapDialog::on_m_pLabelE_valueChanged(int count)
{
    // The spin box has already limited the count to 1..100.
    if (!m_bRefreshing)
        ChangeLegends([count](CAnnotationColormap &legend) { legend.SetLabelCount(count); });
}

void CColormapDialog::on_m_pLabelColorB_clicked()
{
    PickColor(&CAnnotationColormap::GetLabelColor, &CAnnotationColormap::SetLabelColor);
}

void CColormapDialog::on_m_pLabelFontB_clicked()
{
    PickFont(&CAnnotationColormap::GetLabelFont, &CAnnotationColormap::SetLabelFont);
}

void CColormapDialog::on_m_pLabelVisibleB_clicked()
{
    ToggleShown(m_ui->m_pLabelVisibleB, &CAnnotationColormap::AreLabelsShown, &CAnnotationColormap::SetLabelsShown);
}

void CColormapDialog::on_m_pNumericalFormatCB_currentIndexChanged(int index)
{
    // Works because the list has "Floating Point" at 0 and "Exponential" at 1; reordering the
    // items would reverse the setting.
    if (!m_bRefreshing)
        ChangeLegends([index](CAnnotationColormap &legend) { legend.SetExponential(index); });
}

void CColormapDialog::on_m_pFloatingPointE_valueChanged(int decimals)
{
    if (!m_bRefreshing)
        ChangeLegends([decimals](CAnnotationColormap &legend) { legend.SetDecimals(decimals); });
}

void CColormapDialog::on_m_pColorbarWidthE_valueChanged(int width)
{
    // Sets only the width, so legends of different heights keep them.
    if (!m_bRefreshing)
        ChangeLegends([width](CAnnotationColormap &legend) { legend.SetBarWidth(width); });
}

void CColormapDialog::on_m_pColorbarHeightE_valueChanged(int height)
{
    if (!m_bRefreshing)
        ChangeLegends([height](CAnnotationColormap &legend) { legend.SetBarHeight(height); });
}

void CColormapDialog::on_m_pBackgroundCB_currentIndexChanged(int index)
{
    if (m_bRefreshing)
        return;
    ChangeLegends([index](CAnnotationColormap &legend) {
        // Both flags are written each time, so the choices exclude each other: 1 gives a
        // background without a border, 2 a border without a background, and 0 clears both.
        legend.SetBackground(index == 1);
        legend.SetBorder(index == 2);
    });
}

void CColormapDialog::on_m_pBackgroundColorB_clicked()
{
    const CAnnotationColormap *current = CurrentLegend();
    if (!current)
        return;
    // A copy of the current legend's brush, which PickColor's two functions share by reference. It
    // outlives them, as PickColor returns only after the last legend is set.
    QBrush brush = current->GetBackgroundBrush();
    PickColor([&brush](const CAnnotationColormap &) { return brush.color(); },
              [&brush](CAnnotationColormap &legend, const QColor &color) {
                  // Only the colour changes in the copy, but the whole brush is handed over, so
                  // the other legends also take the current legend's brush style.
                  brush.setColor(color);
                  legend.SetBackgroundBrush(brush);
              });
}
