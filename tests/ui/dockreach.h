#pragma once
// What a user can read and reach in a dock or dialog: each button, field and
// combo box of a dock's form lies inside the dock's visible width, each line
// edit and combo box shows its whole text, and no column keeps Qt's
// numbered default header.

#include "ui/dock/dockwidget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace DockReach
{
// Whether the dock's form needs more than the share of the window a dock may
// take, and so scrolls sideways.
inline bool FormScrollsSideways(const CDockWidget &dock)
{
    const auto *scroll = qobject_cast<const QScrollArea *>(dock.widget());
    if (scroll && scroll->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        return true;
    for (const QScrollArea *inner : dock.findChildren<QScrollArea *>()) {
        if (inner->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return true;
    }
    return false;
}

// The controls of the dock's form that stick out of the part of the dock a
// user sees across (vertical scrolling reaches the rest).
inline QStringList ControlsOutOfReach(const CDockWidget &dock)
{
    QStringList out;
    const auto *scroll = qobject_cast<const QScrollArea *>(dock.widget());
    const QWidget *seen = scroll ? scroll->viewport() : dock.widget();
    if (scroll && scroll->horizontalScrollBar()->maximum() > 0)
        out << QStringLiteral("%1 scrolls sideways").arg(dock.objectName());
    const QWidget *form = dock.Form();
    if (!seen || !form)
        return out;
    for (const QScrollArea *inner : form->findChildren<QScrollArea *>()) {
        if (inner->isVisible() && inner->horizontalScrollBar()->maximum() > 0)
            out << QStringLiteral("%1 scrolls sideways").arg(inner->objectName());
    }
    for (const QWidget *control : form->findChildren<QWidget *>()) {
        const bool counted = qobject_cast<const QAbstractButton *>(control) || qobject_cast<const QComboBox *>(control) ||
                             qobject_cast<const QAbstractSpinBox *>(control) ||
                             (qobject_cast<const QLineEdit *>(control) &&
                              !qobject_cast<const QComboBox *>(control->parentWidget()) &&
                              !qobject_cast<const QAbstractSpinBox *>(control->parentWidget()));
        if (!counted || !control->isVisible() || control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const int left = control->mapTo(seen->window(), QPoint(0, 0)).x() - seen->mapTo(seen->window(), QPoint(0, 0)).x();
        if (left < 0 || left + control->width() > seen->width())
            out << QStringLiteral("%1 at %2..%3 of %4").arg(control->objectName()).arg(left).arg(left + control->width())
                       .arg(seen->width());
    }
    return out;
}

// The line edits and combo boxes of the dock's form whose text is cut.
inline QStringList CutTexts(const CDockWidget &dock)
{
    QStringList cut;
    const QWidget *form = dock.Form();
    if (!form)
        return cut;
    // What Qt keeps free beside a line edit's text.
    constexpr int kLineEditTextMargin = 2;
    for (const QLineEdit *edit : form->findChildren<QLineEdit *>()) {
        if (!edit->isVisible() || qobject_cast<const QComboBox *>(edit->parentWidget()) ||
            qobject_cast<const QAbstractSpinBox *>(edit->parentWidget()) || edit->text().isEmpty())
            continue;
        const QMargins margins = edit->textMargins();
        const int room = edit->contentsRect().width() - margins.left() - margins.right() - 2 * kLineEditTextMargin;
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
        if (needed > room)
            cut << QStringLiteral("%1 \"%2\" (%3 px in %4)").arg(edit->objectName(), edit->text()).arg(needed).arg(room);
    }
    for (const QComboBox *combo : form->findChildren<QComboBox *>()) {
        if (!combo->isVisible() || combo->isEditable() || combo->currentText().isEmpty())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = combo->currentText();
        const int room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        int needed = combo->fontMetrics().horizontalAdvance(combo->currentText());
        if (!combo->itemIcon(combo->currentIndex()).isNull())
            needed += combo->iconSize().width() + 4;
        if (needed > room)
            cut << QStringLiteral("%1 \"%2\" (%3 px in %4)").arg(combo->objectName(), combo->currentText()).arg(needed)
                       .arg(room);
    }
    return cut;
}
// The column headers of widget's tables and trees that still carry Qt's
// default text, the column's number counted from 1.
inline QStringList DefaultColumnHeaders(const QWidget &widget)
{
    QStringList defaults;
    for (const QAbstractItemView *view : widget.findChildren<QAbstractItemView *>()) {
        const QHeaderView *header = nullptr;
        if (const auto *table = qobject_cast<const QTableView *>(view))
            header = table->horizontalHeader();
        else if (const auto *tree = qobject_cast<const QTreeView *>(view))
            header = tree->header();
        if (!header || header->isHidden() || !view->model())
            continue;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text = view->model()->headerData(section, Qt::Horizontal).toString();
            if (text == QString::number(section + 1))
                defaults << QStringLiteral("%1 column %2").arg(view->objectName(), text);
        }
    }
    return defaults;
}
} // namespace DockReach
