/*
 * Holds the makers of item widgets by item type and the common behaviour of such a widget. The
 * widget stores only its item's id and looks the item up through the installed manager on each
 * use, so a deleted item reads as null instead of a dangling pointer. Drops and double-clicks are
 * passed on to the item, while the refresh and notification methods do nothing here.
 */
#include "analysis/analyzeitemwidget.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMap>
#include <QMouseEvent>

namespace
{
QMap<int, AnalyzeItemWidgetMaker> &WidgetMakers()
{
    static QMap<int, AnalyzeItemWidgetMaker> makers;
    return makers;
}
} // namespace

void SetAnalyzeItemWidgetMaker(int type, const AnalyzeItemWidgetMaker &maker)
{
    if (maker)
        WidgetMakers().insert(type, maker);
    else
        WidgetMakers().remove(type);
}

AnalyzeItemWidgetMaker GetAnalyzeItemWidgetMaker(int type)
{
    // A type without a maker gives an empty function, to be tested before it is called, and adds
    // no entry to the map.
    return WidgetMakers().value(type);
}

CAnalyzeItemWidget::CAnalyzeItemWidget(qint64 itemId, QWidget *parent)
    : QWidget(parent)
    , m_itemId(itemId)
{
    // With this policy layouts disregard the size hint, so the widget takes whatever space it is
    // given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAcceptDrops(true);
    // Mouse moves arrive even with no button pressed.
    setMouseTracking(true);
}

CAnalyzeItem *CAnalyzeItemWidget::GetItem() const
{
    const CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    return manager ? manager->GetAnalyzeItem(m_itemId) : nullptr;
}

CDataFilter *CAnalyzeItemWidget::GetDataFilterOfSource(qint64 index) const
{
    const CAnalyzeItem *item = GetItem();
    // With three sources, indices 0 to 2 pass; -1 and 3 give null.
    if (!item || index < 0 || index >= item->GetDataSourceCount())
        return nullptr;
    return AnalysisFilterById(item->GetDataSourceFilterId(index));
}

void CAnalyzeItemWidget::dragEnterEvent(QDragEnterEvent *event)
{
    const CAnalyzeItem *item = GetItem();
    if (item && item->CanAcceptDrop(event->mimeData()))
        event->acceptProposedAction();
}

void CAnalyzeItemWidget::dropEvent(QDropEvent *event)
{
    // Looked up again, since the item may have been deleted after the drag entered.
    CAnalyzeItem *item = GetItem();
    if (!item) {
        event->ignore();
        return;
    }
    item->DropMimeData(event->mimeData());
}

void CAnalyzeItemWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    // Emitted as the item's own signal, which the manager relays as SignalAnalyzeItemActivated.
    if (CAnalyzeItem *item = GetItem())
        emit item->SignalItemActivated(item->GetId());
}

CAnalyzeItemWidget::~CAnalyzeItemWidget() = default;

void CAnalyzeItemWidget::Refresh()
{
}

void CAnalyzeItemWidget::OnDataSourceAdded(qint64)
{
}

void CAnalyzeItemWidget::OnDataSourceRemoved(qint64)
{
}

void CAnalyzeItemWidget::OnDataSourceChanged(qint64)
{
}

void CAnalyzeItemWidget::RefreshHeaders()
{
}

void CAnalyzeItemWidget::OnSampleCountChanged(qint64, qint64)
{
}

void CAnalyzeItemWidget::OnSampleDataChanged(qint64)
{
}

void CAnalyzeItemWidget::OnSampleSelected(qint64, const QVector<qint64> &, qint64)
{
}

void CAnalyzeItemWidget::OnSampleSelectionChanged(qint64, qint64, qint64)
{
}

void CAnalyzeItemWidget::OnSampleVisibleChanged(qint64, qint64)
{
}

void CAnalyzeItemWidget::OnSampleVisibleChanged(qint64, const QVector<qint64> &)
{
}
