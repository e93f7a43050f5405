#pragma once
// The rows of the variable trees: a variable's category, which orders the
// tree into groups (file variables, reference constants, other variables,
// gradient scalars, user formulas), the separator rows between the groups
// and the warning mark drawn over a row's icon.

#include <QIcon>
#include <QSet>
#include <QTreeWidgetItem>

class IVariable;
class QTreeWidget;

// 0 file variable, 1 reference constant, 2 other or program-made formula,
// 3 gradient scalar, 4 user formula; 2 for no variable.
int GetVariableCategory(const IVariable *variable);

// The icon at 16 x 16 with the warning mark in its lower right corner.
QIcon MakeWarningOverlayIcon(const QIcon &icon);

// Category under Qt::UserRole, separator flag under Qt::UserRole + 1.
class CVariableTreeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    int GetCategory() const;
    bool IsSeparator() const;

    // Lower categories first; in a category the separator first, then the
    // sort column's texts case-insensitively.
    bool operator<(const QTreeWidgetItem &other) const override;
};

// Adds the separators one level of a tree needs before a row of the given
// category: a separator of category k goes in once, when a lower category
// already has rows at that level. The level keeps the categories seen.
class CVariableSeparatorLevel
{
public:
    // parent null: the tree's top level. Returns the separator added, or null.
    CVariableTreeItem *Prepare(QTreeWidget *tree, QTreeWidgetItem *parent, int category);

private:
    QSet<int> m_categoriesWithRows;
    QSet<int> m_separators;
};

// The grey "------" row of a category.
CVariableTreeItem *AddVariableSeparator(QTreeWidget *tree, QTreeWidgetItem *parent, int category);
