/*
 * Ties a sub-window to an analysis item by its id, which is looked up afresh for each use, so that
 * a deleted item reads as null. A close is refused and turned into a confirmed deletion of the
 * item. State changes are remembered, and a mouse press announces the item as selected.
 */
#include "ui/analysis/mdisubwindow.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemtype.h"
#include "core/prompt.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPointer>

CMdiSubWindow::CMdiSubWindow(QWidget *parent)
    : QMdiSubWindow(parent)
{
}

CMdiSubWindow::~CMdiSubWindow()
{
    // The item owns its widget.
    m_itemId = -1;
    // The base destructor would otherwise delete the widget as its child.
    setWidget(nullptr);
}

CAnalyzeItem *CMdiSubWindow::Item() const
{
    const CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed();
    return manager ? manager->GetAnalyzeItem(m_itemId) : nullptr;
}

bool CMdiSubWindow::AskDeleteItem(const CAnalyzeItem &item)
{
    SPromptMessage question;
    question.icon = PromptIcon_Warning;
    question.title = QStringLiteral("Delete Analyze Item");
    question.text = QStringLiteral("Would you like to delete the analyze item");
    question.buttons = PromptButton_Yes | PromptButton_No;
    question.defaultButton = PromptButton_No;
    return Prompt::Message(&item, question) == PromptButton_Yes;
}

void CMdiSubWindow::DeleteItemOrChart(const CAnalyzeItem &item)
{
    // A work table goes through its chart, which takes it along.
    const qint64 linked = item.GetType() == AnalyzeItem_WorkTable ? item.GetLinkedItemId() : -1;
    // A work table linked to item 7 gives 7; one without a link (-1) gives its own id.
    const qint64 doomed = linked != -1 ? linked : item.GetId();
    if (CAnalyzeItemManager *manager = CAnalyzeItemManager::Installed())
        manager->DeleteAnalyzeItem(doomed);
}

void CMdiSubWindow::changeEvent(QEvent *event)
{
    // Minimising leaves the remembered state as it was.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized)) {
        if (windowState() & Qt::WindowMaximized)
            m_lastShownState = Shown_Maximized;
        else if (windowState() & Qt::WindowFullScreen)
            m_lastShownState = Shown_FullScreen;
        else
            m_lastShownState = Shown_Normal;
    }
    QMdiSubWindow::changeEvent(event);
}

void CMdiSubWindow::closeEvent(QCloseEvent *event)
{
    // Ignored first, so that each return below leaves the window open.
    event->ignore();
    const CAnalyzeItem *item = Item();
    if (!item)
        return;
    const qint64 shownId = m_itemId;
    const QPointer<CMdiSubWindow> self(this);
    const bool yes = AskDeleteItem(*item);
    // The question let the event loop run: the item or this window may have gone.
    if (!yes || !self || m_itemId != shownId)
        return;
    item = Item();
    if (!item)
        return;
    // Let go before the deletion, so that the window holds no widget the item may destroy.
    setWidget(nullptr);
    DeleteItemOrChart(*item);
}

void CMdiSubWindow::mousePressEvent(QMouseEvent *event)
{
    if (CAnalyzeItem *item = Item())
        emit item->SignalItemSelected(item->GetId());
    QMdiSubWindow::mousePressEvent(event);
}
