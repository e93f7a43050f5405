#pragma once
// The program's table: an id in every signal, key, click and hover signals,
// drag data from its owner, drops handed to its owner, whole-row colours and
// copying the selection as tab-separated text.

#include <QList>
#include <QTableWidget>

class IMimeDataHandler;
class IMimeDataSupplier;

class CTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit CTableWidget(QWidget *parent = nullptr);

    // Neither is owned.
    void SetMimeDataSupplier(IMimeDataSupplier *supplier) { m_supplier = supplier; }
    void SetMimeDataHandler(IMimeDataHandler *handler) { m_handler = handler; }

    void SetTableId(qint64 id) { m_tableId = id; }
    qint64 GetTableId() const { return m_tableId; }

    // Keeps room for the header and rows rows of the default height (and the
    // horizontal scroll bar when there is one), however tight the layout.
    void SetMinimumVisibleRows(int rows);

    // Colours every cell of the row, creating the missing ones; a row outside
    // the table changes nothing.
    void SetRowBackgroundColor(int row, const QColor &color);
    // Puts the one selected range on the clipboard: cells joined by tabs,
    // rows by line breaks, a missing or unselected cell as a blank. Nothing
    // with no range or several.
    void CopySelectionToClipboard();

signals:
    void SignalMousePress(Qt::MouseButton button, qlonglong tableId);
    void SignalMouseRelease(Qt::MouseButton button, qlonglong tableId);
    void SignalDeleteItem(QList<QTableWidgetItem *> cells, qlonglong tableId);
    void SignalItemHover(QTableWidgetItem *cell, qlonglong tableId);
    void SignalEnterPressed();
    void SignalClicked();
    void SignalDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    QMimeData *mimeData(const QList<QTableWidgetItem *> items) const override;
    // With a drop handler the table takes any drag that offers a copy: the
    // handler judges the data when it is dropped.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    IMimeDataSupplier *m_supplier = nullptr;
    IMimeDataHandler *m_handler = nullptr;
    qint64 m_tableId = -1;
};
