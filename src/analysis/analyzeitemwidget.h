#pragma once
// CAnalyzeItemWidget: the base of the widgets that show an analysis item. A
// widget keeps its item's id, never a pointer, and is told by the item what
// changed in its data sources, each source by its index in the item.
// Every notification does nothing here; a kind's widget takes what it shows.

#include <QVector>
#include <QWidget>

#include <functional>

class CAnalyzeItem;
class CDataFilter;

class CAnalyzeItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAnalyzeItemWidget(qint64 itemId, QWidget *parent = nullptr);
    ~CAnalyzeItemWidget() override;

    qint64 GetItemId() const { return m_itemId; }
    void SetItemId(qint64 itemId) { m_itemId = itemId; }

    // The filter of the item's source at that index; null when the item, the
    // source or the filter is gone.
    CDataFilter *GetDataFilterOfSource(qint64 index) const;

    // Rebuilds the whole view from the item.
    virtual void Refresh();
    virtual void OnDataSourceAdded(qint64 index);
    // Sent while the source still exists.
    virtual void OnDataSourceRemoved(qint64 index);
    virtual void OnDataSourceChanged(qint64 index);
    // The item's columns or their headers changed.
    virtual void RefreshHeaders();
    virtual void OnSampleCountChanged(qint64 index, qint64 count);
    virtual void OnSampleDataChanged(qint64 index);
    // sender: the analysis item whose view made the change, or -1.
    virtual void OnSampleSelected(qint64 index, const QVector<qint64> &samples, qint64 sender);
    virtual void OnSampleSelectionChanged(qint64 index, qint64 sample, qint64 sender);
    virtual void OnSampleVisibleChanged(qint64 index, qint64 sample);
    virtual void OnSampleVisibleChanged(qint64 index, const QVector<qint64> &samples);

protected:
    // Drops go to the item; a widget whose item is gone takes none.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Activates the item.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Null once the item is deleted.
    CAnalyzeItem *GetItem() const;

private:
    qint64 m_itemId;
};

// Makes the widget of an item of one type for a view (0 the analysis pane,
// 1 the analysis window); the widgets live above this layer, so the UI
// registers a maker per type at start-up.
using AnalyzeItemWidgetMaker = std::function<CAnalyzeItemWidget *(CAnalyzeItem *item, int index)>;
// An empty maker removes the type's.
void SetAnalyzeItemWidgetMaker(int type, const AnalyzeItemWidgetMaker &maker);
// Null when no maker is registered for the type.
AnalyzeItemWidgetMaker GetAnalyzeItemWidgetMaker(int type);
