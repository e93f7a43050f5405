/*
 * Selects in a tree just the rows a predicate picks, by walking it depth first, joining
 * neighbouring chosen siblings into ranges and handing them all to the selection model in one
 * call.
 */
#include "ui/itempanel/treerowselection.h"

#include <QItemSelection>
#include <QTreeWidget>

namespace
{
// Adds the runs of chosen rows among the children of parent (null: the top
// level) and below them to selection.
void CollectChosenRuns(QTreeWidget *tree, QTreeWidgetItem *parent, const QModelIndex &parentIndex,
                       const std::function<bool(const QTreeWidgetItem *)> &isChosen, QItemSelection &selection)
{
    const QAbstractItemModel *model = tree->model();
    const int lastColumn = tree->columnCount() - 1;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    int runStart = -1;
    const auto closeRun = [&](int end) {
        if (runStart >= 0)
            selection.select(model->index(runStart, 0, parentIndex), model->index(end, lastColumn, parentIndex));
        runStart = -1;
    };
    // With rows 1, 2 and 4 of six chosen, row 3 closes the range 1 to 2 and row 5 the range 4 to
    // 4; the call after the loop then finds none open.
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *row = parent ? parent->child(i) : tree->topLevelItem(i);
        if (isChosen(row)) {
            if (runStart < 0)
                runStart = i;
        } else {
            closeRun(i - 1);
        }
        if (row->childCount() > 0)
            CollectChosenRuns(tree, row, model->index(i, 0, parentIndex), isChosen, selection);
    }
    closeRun(count - 1);
}

} // namespace

void SelectRowsWhere(QTreeWidget *tree, const std::function<bool(const QTreeWidgetItem *)> &isChosen)
{
    QItemSelection selection;
    CollectChosenRuns(tree, nullptr, QModelIndex(), isChosen, selection);
    // Replaces the old selection in one step, after the predicate has seen the rows in their old
    // state.
    tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}
