/*
 * Sorts variables into five numbered groups and builds the tree rows that keep those groups apart
 * when the tree is sorted. GetVariableCategory yields the number. A row carries it under
 * Qt::UserRole with the separator flag one role higher, and operator< orders by these two before
 * it looks at any text. CVariableSeparatorLevel remembers which categories one level has seen, so
 * Prepare has to run before each row goes in.
 */
#include "ui/dialogs/variabletreeitem.h"

#include "solution/variables/variable.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTreeWidget>

int GetVariableCategory(const IVariable *variable)
{
    if (!variable)
        return 2;
    if (variable->IsFileVariable())
        return 0;
    if (variable->IsGradientScalar())
        return 3;
    // The names are matched case-sensitively, and only after the file and gradient tests: a file
    // variable called "gamma" stays in category 0.
    static const QStringList referenceConstants = {QStringLiteral("Vinf"), QStringLiteral("Rhoinf"),
                                                   QStringLiteral("Pinf"), QStringLiteral("Rgas"),
                                                   QStringLiteral("gamma")};
    if (referenceConstants.contains(variable->GetName()))
        return 1;
    if (!variable->IsExpression())
        return 2;
    // The modules clear the flag on the formulas they make themselves.
    return variable->IsFlagA() ? 4 : 2;
}

QIcon MakeWarningOverlayIcon(const QIcon &icon)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    icon.paint(&painter, QRect(0, 0, 16, 16));
    painter.drawPixmap(QRect(6, 6, 10, 10), QIcon(QStringLiteral(":/Icons/warning.png")).pixmap(10, 10));
    painter.end();
    return QIcon(pixmap);
}

int CVariableTreeItem::GetCategory() const
{
    return data(0, Qt::UserRole).toInt();
}

bool CVariableTreeItem::IsSeparator() const
{
    return data(0, Qt::UserRole + 1).toBool();
}

bool CVariableTreeItem::operator<(const QTreeWidgetItem &other) const
{
    // Category and flag come from column 0 whichever column is sorted, so sorting by another
    // column only reorders rows inside their group.
    const int category = data(0, Qt::UserRole).toInt();
    const int otherCategory = other.data(0, Qt::UserRole).toInt();
    if (category != otherCategory)
        return category < otherCategory;
    const bool separator = data(0, Qt::UserRole + 1).toBool();
    const bool otherSeparator = other.data(0, Qt::UserRole + 1).toBool();
    // Two separators of one category compare false both ways, which sorting needs for equal rows.
    if (separator || otherSeparator)
        return separator && !otherSeparator;
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
}

CVariableTreeItem *CVariableSeparatorLevel::Prepare(QTreeWidget *tree, QTreeWidgetItem *parent, int category)
{
    CVariableTreeItem *separator = nullptr;
    // Rows arriving as 0, 2, 2 get one separator, before the first 2. Arriving as 2, 0, 2 they get
    // it at the last row, and sorting then lifts it to the head of its group.
    if (category >= 1 && !m_separators.contains(category)) {
        bool lowerHasRows = false;
        for (const int seen : qAsConst(m_categoriesWithRows))
            lowerHasRows = lowerHasRows || seen < category;
        if (lowerHasRows) {
            separator = AddVariableSeparator(tree, parent, category);
            m_separators.insert(category);
        }
    }
    m_categoriesWithRows.insert(category);
    return separator;
}

CVariableTreeItem *AddVariableSeparator(QTreeWidget *tree, QTreeWidgetItem *parent, int category)
{
    CVariableTreeItem *row = parent ? new CVariableTreeItem(parent) : new CVariableTreeItem(tree);
    // Without the selectable flag the user cannot pick the row.
    row->setFlags(Qt::ItemIsEnabled);
    row->setData(0, Qt::UserRole, category);
    row->setData(0, Qt::UserRole + 1, true);
    row->setText(0, QStringLiteral("------"));
    row->setText(1, QString());
    row->setForeground(0, QBrush(Qt::gray));
    row->setForeground(1, QBrush(Qt::gray));
    return row;
}
