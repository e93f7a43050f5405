/*
 * Puts a data filter's questions to the user through modal dialogs and hands back the answers.
 * Each method follows the same path: give up if no dialog runner is installed, fill a dialog from
 * the question, run it, and copy the result out once it was accepted. A false return leaves the
 * caller's output arguments as they were, whether the user cancelled or the dialog was not shown
 * at all.
 */
#include "ui/dialogs/widgetdatafilterdialogs.h"

#include "frame/selectablemanager.h"
#include "ui/dialogs/checklist.h"
#include "ui/dialogs/datasourcedialog.h"
#include "ui/dialogs/rangefilterdialog.h"
#include "ui/runner/dialogrunner.h"

#include <QIcon>

namespace
{
// Nobody can answer without a runner: no dialog is even made.
bool CanAskFilterQuestions()
{
    return DialogRunner::Installed() != nullptr;
}

bool RunFilterDialog(QDialog &dialog)
{
    return DialogRunner::Run(dialog) == QDialog::Accepted;
}
} // namespace

bool CWidgetDataFilterDialogs::AskSelectables(const SSelectableQuestion &question, QVector<qint64> &tickedIds)
{
    if (!CanAskFilterQuestions())
        return false;
    CCheckList dialog;
    // An empty title keeps the one the dialog gave itself.
    if (!question.title.isEmpty())
        dialog.setWindowTitle(question.title);
    // The choices come either from masks, which are passed on to the check list, or from explicit
    // ids, which are resolved here.
    if (question.byMasks) {
        dialog.SetItems(true, question.simulationId, question.viewerId, question.headline, question.masks,
                        question.checkedIds, question.disabledIds);
    } else {
        SelectableList selectables;
        const CSelectableManager *manager = CSelectableManager::Instance();
        for (const qint64 id : question.selectableIds) {
            // An id that no longer resolves is left out of the list; the others keep their order.
            if (ISelectable *selectable = manager->GetSelectable(question.viewerId, question.simulationId, id))
                selectables.append(selectable);
        }
        dialog.SetSelectables(true, question.simulationId, question.viewerId, question.headline, selectables,
                              question.checkedIds, question.disabledIds);
    }
    if (!RunFilterDialog(dialog))
        return false;
    tickedIds = dialog.GetTickedIds();
    return true;
}

bool CWidgetDataFilterDialogs::AskColumns(const SColumnQuestion &question, QVector<qint64> &pickedIds)
{
    if (!CanAskFilterQuestions())
        return false;
    CDataSourceDialog dialog;
    // The limits travel as one point, the minimum in x and the maximum in y: one to three picks is
    // QPoint(1, 3).
    dialog.SetDataList(question.ids, question.names, question.icons, question.coordinateNames,
                       QPoint(question.minimumPicks, question.maximumPicks), question.preselection);
    dialog.SetTitle(question.title);
    if (!question.title.isEmpty())
        dialog.setWindowTitle(question.title);
    if (!RunFilterDialog(dialog))
        return false;
    pickedIds = dialog.GetSelection(0);
    return true;
}

bool CWidgetDataFilterDialogs::AskRangeFilters(qint64 dataFilterId, QVector<qint64> &columnIds,
                                               QVector<QPointF> &ranges)
{
    if (!CanAskFilterQuestions())
        return false;
    CRangeFilterDialog dialog;
    // If the filter is refused, the second test is skipped and the dialog does not run.
    if (!dialog.SetDataFilter(dataFilterId) || !RunFilterDialog(dialog))
        return false;
    columnIds = dialog.GetColumnIds();
    ranges = dialog.GetRanges();
    return true;
}

bool CWidgetDataFilterDialogs::AskDataSourceColumns(const SDataSourceQuestion &question, QVector<qint64> &columns)
{
    if (!CanAskFilterQuestions())
        return false;
    CDataSourceDialog dialog;
    dialog.SetDataFilter(question.dataFilterId, question.numericOnly);
    // An item the dialog refuses ends the question before anything is shown; the caller cannot
    // tell this from a cancel.
    if (!dialog.SetAnalyzeItem(question.itemId, question.preselection))
        return false;
    dialog.SetTitle(question.title);
    if (!question.title.isEmpty())
        dialog.setWindowTitle(question.title);
    if (!RunFilterDialog(dialog))
        return false;
    columns = dialog.GetSelection(0);
    return true;
}

bool CWidgetDataFilterDialogs::AskCheckList(const SCheckListQuestion &question, QVector<bool> &checked)
{
    if (!CanAskFilterQuestions())
        return false;
    CCheckList dialog;
    if (!question.title.isEmpty())
        dialog.setWindowTitle(question.title);
    if (!question.iconPath.isEmpty())
        dialog.setWindowIcon(QIcon(question.iconPath));
    dialog.SetTexts(true, question.rows, question.checked, question.headline);
    if (!RunFilterDialog(dialog))
        return false;
    const QVector<qint64> ticked = dialog.GetTickedIds();
    // The ticked ids are row numbers here and become one flag per row: with four rows and 0 and 2
    // ticked, the result is true, false, true, false.
    checked = QVector<bool>(question.rows.size(), false);
    for (const qint64 row : ticked) {
        // Keeps an id outside the rows from writing past the flags.
        if (row >= 0 && row < checked.size())
            checked[int(row)] = true;
    }
    return true;
}
