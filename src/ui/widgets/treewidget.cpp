/*
 * Mouse events and drops pass through Qt or the owner's objects and are announced with the tree's
 * id. A drop first asks the drop check, then records its target, and then goes either to the
 * handler or to Qt's own move, which SignalItemsMoved follows. With a handler set, Qt's move is
 * not run and that signal is not sent.
 */
#include "ui/widgets/treewidget.h"

#include "ui/dock/mimedatainterfaces.h"
#include "ui/widgets/itemviewkeys.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

QSize CItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width still comes from the contents.
    if (m_rowHeight != -1)
        size.setHeight(m_rowHeight);
    return size;
}

CTreeWidget::CTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    // A view does not own its delegate, so a member can serve.
    setItemDelegate(&m_delegate);
}

QTreeWidgetItem *CTreeWidget::GetDropTarget() const
{
    // The persistent index turns invalid when its row is removed, which gives null here.
    return m_dropTarget.isValid() ? itemFromIndex(m_dropTarget) : nullptr;
}

namespace
{
// The row counts as its own ancestor, so one test keeps MoveItem from putting it under itself or
// under a descendant.
bool IsSameOrAncestor(const QTreeWidgetItem *candidate, const QTreeWidgetItem *row)
{
    for (const QTreeWidgetItem *walk = row; walk; walk = walk->parent()) {
        if (walk == candidate)
            return true;
    }
    return false;
}
} // namespace

void CTreeWidget::MoveItem(QTreeWidgetItem *row, QTreeWidgetItem *newParent)
{
    // A top level row has a null parent, so a null newParent leaves it where it is.
    if (!row || row->parent() == newParent)
        return;
    // A row under itself would close a loop and drop the row from the tree.
    if (newParent && IsSameOrAncestor(row, newParent))
        return;

    // The row must leave its old place first: Qt ignores an added item that still has a parent or
    // a tree. The old tree may be a different one.
    if (QTreeWidgetItem *parent = row->parent())
        parent->removeChild(row);
    else if (QTreeWidget *tree = row->treeWidget())
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(row));

    if (newParent)
        newParent->addChild(row);
    else
        addTopLevelItem(row);
}

void CTreeWidget::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    emit SignalMousePress(event->button(), m_treeId);
}

void CTreeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    emit SignalMouseRelease(event->button(), m_treeId);
}

void CTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    QTreeWidget::mouseMoveEvent(event);
    emit SignalItemHover(itemAt(event->pos()), m_treeId);
}

void CTreeWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (state() != QAbstractItemView::EditingState)
        EmitReleasedKeySignals(*this, event->key(), m_treeId);
}

QMimeData *CTreeWidget::mimeData(const QList<QTreeWidgetItem *> items) const
{
    if (m_supplier)
        return m_supplier->CreateMimeData(m_treeId, items);
    return QTreeWidget::mimeData(items);
}

void CTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    QTreeWidget::dragEnterEvent(event);
    // Qt judges first; this can only turn its refusal into a copy.
    AcceptForeignDrag(event);
}

void CTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidget::dragMoveEvent(event);
    AcceptForeignDrag(event);
}

void CTreeWidget::AcceptForeignDrag(QDragMoveEvent *event)
{
    if (!m_handler || event->isAccepted() || !(event->possibleActions() & Qt::CopyAction) || !event->mimeData())
        return;
    const QStringList own = mimeTypes();
    // One format shared with the tree's own rows is enough to let Qt's refusal stand.
    for (const QString &format : event->mimeData()->formats()) {
        if (own.contains(format))
            return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CTreeWidget::dropEvent(QDropEvent *event)
{
    // Read before Qt's drop handling, which can change the selection.
    const QList<QTreeWidgetItem *> rows = selectedItems();
    QTreeWidgetItem *target = itemAt(event->pos());
    if (m_dropCheck && !m_dropCheck->CanDrop(rows, target)) {
        event->ignore();
        EndDrop();
        return;
    }

    // Set before both paths, so that the handler and the signal's receivers can ask
    // GetDropTarget(). A refused drop keeps the earlier target.
    m_dropTarget = target ? QPersistentModelIndex(indexFromItem(target)) : QPersistentModelIndex();
    if (m_handler) {
        // Accepted as a copy: the drag source must not remove what it sent.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // The view leaves its dragging state before the handler may change the rows.
        EndDrop();
        m_handler->DropMimeData(m_treeId, event->mimeData());
        return;
    }

    QTreeWidget::dropEvent(event);
    emit SignalItemsMoved(rows, m_treeId);
}

void CTreeWidget::EndDrop()
{
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
}
