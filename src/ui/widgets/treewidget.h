#pragma once
// The program's tree: an id in every signal, key and hover signals, drag data
// from its owner and drops handed to its owner.

#include <QItemDelegate>
#include <QList>
#include <QPersistentModelIndex>
#include <QTreeWidget>

class IMimeDataHandler;
class IMimeDataSupplier;

// Sizes every row of a tree to one height, or to Qt's own with -1.
class CItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit CItemDelegate(QObject *parent = nullptr) : QItemDelegate(parent) {}

    void SetRowHeight(int height) { m_rowHeight = height; }
    int GetRowHeight() const { return m_rowHeight; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_rowHeight = -1;
};

// Decides whether dragged rows may be dropped on a target row (null: the
// empty space of the tree).
class ITreeDropCheck
{
public:
    virtual ~ITreeDropCheck() = default;

    virtual bool CanDrop(const QList<QTreeWidgetItem *> &rows, QTreeWidgetItem *target) = 0;
};

class CTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CTreeWidget(QWidget *parent = nullptr);

    // The width a column's shown rows need, as the view measures them
    // (indentation, icons and the style's margins included).
    int ColumnContentsWidth(int column) const { return sizeHintForColumn(column); }

    // None of these is owned.
    void SetDropCheck(ITreeDropCheck *check) { m_dropCheck = check; }
    void SetMimeDataSupplier(IMimeDataSupplier *supplier) { m_supplier = supplier; }
    void SetMimeDataHandler(IMimeDataHandler *handler) { m_handler = handler; }

    void SetTreeId(qint64 id) { m_treeId = id; }
    qint64 GetTreeId() const { return m_treeId; }
    void SetRowHeight(int height) { m_delegate.SetRowHeight(height); }
    // The row under the cursor at the last accepted drop; null before one,
    // for a drop on empty space and once that row is gone.
    QTreeWidgetItem *GetDropTarget() const;

    // Appends the row to newParent's children (null: the top level), unless
    // newParent already is its parent.
    void MoveItem(QTreeWidgetItem *row, QTreeWidgetItem *newParent);

signals:
    void SignalMousePress(Qt::MouseButton button, qlonglong treeId);
    void SignalMouseRelease(Qt::MouseButton button, qlonglong treeId);
    void SignalItemsMoved(QList<QTreeWidgetItem *> rows, qlonglong treeId);
    void SignalDeleteItem(QList<QTreeWidgetItem *> rows, qlonglong treeId);
    void SignalItemHover(QTreeWidgetItem *row, qlonglong treeId);
    void SignalEnterPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> items) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // With a drop handler, data in a format the tree's own rows do not use
    // (rows of the item panel, say) is taken as a copy for the handler to
    // judge; Qt's own test would turn it away before it is dropped.
    void AcceptForeignDrag(QDragMoveEvent *event);
    // Leaves the dragging state a drop that skips Qt's own handling would
    // leave behind.
    void EndDrop();

    ITreeDropCheck *m_dropCheck = nullptr;
    IMimeDataSupplier *m_supplier = nullptr;
    IMimeDataHandler *m_handler = nullptr;
    // Persistent, so that a row deleted after the drop is never handed out.
    QPersistentModelIndex m_dropTarget;
    CItemDelegate m_delegate;
    qint64 m_treeId = -1;
};
