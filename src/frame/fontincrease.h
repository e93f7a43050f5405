#pragma once
// Raises the fonts of widgets and widget items by the preferences' font
// increase ("Data.FontInc"), keeping every point size at least 1.

class CPreferences;
class QListWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The widget and all its children; fonts inherited from a parent are raised
// once. Every font is set, also without an increase, so each widget keeps its
// size when a parent's font changes later. The item forms below leave items
// alone without an increase: an item without a font of its own follows its
// view's, which a set size would cut off.
void ApplyFontIncrease(const CPreferences &preferences, QWidget *widget, bool apply);
void ApplyFontIncreaseToList(const CPreferences &preferences, QListWidget *list, bool apply);
void ApplyFontIncreaseToTableItem(const CPreferences &preferences, QTableWidgetItem *item, bool apply);
// The header and the top-level items, every column.
void ApplyFontIncreaseToTree(const CPreferences &preferences, QTreeWidget *tree, bool apply);
// Every column of the item's tree, or the first column outside a tree.
void ApplyFontIncreaseToTreeItem(const CPreferences &preferences, QTreeWidgetItem *item, bool apply);
