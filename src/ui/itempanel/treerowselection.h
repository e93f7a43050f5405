#pragma once
// Selecting many rows of a tree in one change.

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// Makes the chosen rows the tree's whole selection with one selection change
// (row by row, each change re-merges the selection and signals again).
void SelectRowsWhere(QTreeWidget *tree, const std::function<bool(const QTreeWidgetItem *)> &isChosen);
