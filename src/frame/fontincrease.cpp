#include "frame/fontincrease.h"

#include "core/services/preferences.h"

#include <QListWidget>
#include <QTableWidgetItem>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>

namespace
{
QFont Increased(QFont font, qint64 increase)
{
    // Fonts sized in pixels have no point size to raise.
    if (font.pointSize() <= 0)
        return font;
    font.setPointSize(int(std::max<qint64>(1, font.pointSize() + increase)));
    return font;
}
} // namespace

void ApplyFontIncrease(const CPreferences &preferences, QWidget *widget, bool apply)
{
    const qint64 increase = preferences.FontIncrease(apply);
    if (!widget)
        return;
    // Without an increase the fonts are still set, each at its own size: a
    // widget then keeps its size whatever its parent's font does later.
    // Children inherit their parent's font, so every font is read before any
    // is changed; otherwise a child would be raised twice.
    QList<QWidget *> widgets = widget->findChildren<QWidget *>();
    widgets.prepend(widget);
    QVector<QFont> fonts;
    fonts.reserve(widgets.size());
    for (QWidget *w : qAsConst(widgets))
        fonts.append(w->font());
    for (int i = 0; i < widgets.size(); ++i)
        widgets.at(i)->setFont(Increased(fonts.at(i), increase));
}

void ApplyFontIncreaseToList(const CPreferences &preferences, QListWidget *list, bool apply)
{
    const qint64 increase = preferences.FontIncrease(apply);
    if (!list || increase == 0)
        return;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        item->setFont(Increased(item->font(), increase));
    }
}

void ApplyFontIncreaseToTableItem(const CPreferences &preferences, QTableWidgetItem *item, bool apply)
{
    const qint64 increase = preferences.FontIncrease(apply);
    if (!item || increase == 0)
        return;
    item->setFont(Increased(item->font(), increase));
}

void ApplyFontIncreaseToTree(const CPreferences &preferences, QTreeWidget *tree, bool apply)
{
    if (!tree || preferences.FontIncrease(apply) == 0)
        return;
    ApplyFontIncreaseToTreeItem(preferences, tree->headerItem(), apply);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        ApplyFontIncreaseToTreeItem(preferences, tree->topLevelItem(i), apply);
}

void ApplyFontIncreaseToTreeItem(const CPreferences &preferences, QTreeWidgetItem *item, bool apply)
{
    const qint64 increase = preferences.FontIncrease(apply);
    if (!item || increase == 0)
        return;
    const int columns = item->treeWidget() ? item->treeWidget()->columnCount() : 1;
    for (int column = 0; column < columns; ++column)
        item->setFont(column, Increased(item->font(column), increase));
}
