/*
 * Mouse events go to QTableWidget first and are then announced with the table's id, so receivers
 * find the selection already updated. Copy is handled on key press, other keys on release. Drags
 * follow Qt's own rules until a drop handler is set; from then on copies alone are accepted and
 * dropEvent passes the data to the handler.
 */
#include "ui/widgets/tablewidget.h"

#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "ui/dock/mimedatainterfaces.h"
#include "ui/widgets/itemviewkeys.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>

CTableWidget::CTableWidget(QWidget *parent) : QTableWidget(parent)
{
    // Without tracking, move events come only while a button is held, and SignalItemHover would
    // miss a free cursor.
    setAttribute(Qt::WA_MouseTracking);
}

// A negative count is taken as zero. With a frame of 1 and sections of 30, three rows give 2 + 90
// = 92 before the header and scroll bar.
void CTableWidget::SetMinimumVisibleRows(int rows)
{
    // The header's and scroll bar's hints: they are sized only when shown.
    int height = 2 * frameWidth() + qMax(0, rows) * verticalHeader()->defaultSectionSize();
    // isVisibleTo() also counts the header while the table itself is not shown yet.
    if (horizontalHeader()->isVisibleTo(this))
        height += horizontalHeader()->sizeHint().height();
    // A bar shown as needed counts too, since it would take its room from the rows.
    if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        height += horizontalScrollBar()->sizeHint().height();
    setMinimumHeight(height);
}

void CTableWidget::SetRowBackgroundColor(int row, const QColor &color)
{
    if (row < 0 || row >= rowCount())
        return;
    for (int column = 0; column < columnCount(); ++column) {
        QTableWidgetItem *cell = item(row, column);
        if (!cell) {
            cell = new QTableWidgetItem;
            ApplyFontIncreaseToTableItem(*CPreferences::Instance(), cell, false);
            // The table owns the new cell from here on.
            setItem(row, column, cell);
        }
        cell->setBackground(color);
    }
}

void CTableWidget::CopySelectionToClipboard()
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.size() != 1)
        return;
    const QTableWidgetSelectionRange &range = ranges.first();

    QStringList rows;
    for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
        QStringList cells;
        for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
            const QTableWidgetItem *cell = item(row, column);
            // A line break would start a new row in the copied text, so it becomes a space. text()
            // returns a copy; the cell keeps its break.
            if (cell && cell->isSelected())
                cells.append(cell->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
            else
                cells.append(QStringLiteral(" "));
        }
        rows.append(cells.join(QLatin1Char('\t')));
    }
    QApplication::clipboard()->setText(rows.join(QLatin1Char('\n')), QClipboard::Clipboard);
}

void CTableWidget::mousePressEvent(QMouseEvent *event)
{
    QTableWidget::mousePressEvent(event);
    emit SignalMousePress(event->button(), m_tableId);
    emit SignalClicked();
}

void CTableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QTableWidget::mouseReleaseEvent(event);
    emit SignalMouseRelease(event->button(), m_tableId);
}

void CTableWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    emit SignalDoubleClicked();
}

void CTableWidget::mouseMoveEvent(QMouseEvent *event)
{
    QTableWidget::mouseMoveEvent(event);
    // Null where the cursor is over no item.
    emit SignalItemHover(itemAt(event->pos()), m_tableId);
}

void CTableWidget::keyPressEvent(QKeyEvent *event)
{
    // The base is skipped because its own copy takes just the current cell and would overwrite the
    // clipboard.
    if (event->matches(QKeySequence::Copy)) {
        CopySelectionToClipboard();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CTableWidget::keyReleaseEvent(QKeyEvent *event)
{
    // While a cell is edited, released keys belong to the editor.
    if (state() != QAbstractItemView::EditingState)
        EmitReleasedKeySignals(*this, event->key(), m_tableId);
}

QMimeData *CTableWidget::mimeData(const QList<QTableWidgetItem *> items) const
{
    if (m_supplier)
        return m_supplier->CreateMimeData(m_tableId, items);
    return QTableWidget::mimeData(items);
}

void CTableWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_handler) {
        QTableWidget::dragEnterEvent(event);
        return;
    }
    // Entering gives the same answer as moving.
    dragMoveEvent(event);
}

void CTableWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_handler) {
        QTableWidget::dragMoveEvent(event);
        return;
    }
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CTableWidget::dropEvent(QDropEvent *event)
{
    if (!m_handler) {
        QTableWidget::dropEvent(event);
        return;
    }
    // Accepted as a copy: the drag source must not remove what it sent.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The base's drop handling is skipped, so its clean-up is done here, before the handler runs
    // and may change the table.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    m_handler->DropMimeData(m_tableId, event->mimeData());
}
