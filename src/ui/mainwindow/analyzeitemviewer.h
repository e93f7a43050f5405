#pragma once
// An analysis pane of the main window's pane tree: the widget of one
// analysis item under a slim headline with the item's name and the pane's
// buttons (split, maximise, swap chart and work table, export, close). The
// pane only borrows the widget: the manager owns the items and each item its
// widgets, so the pane takes the widget out of its layout and clears its
// parent before it lets go of it.

#include "frame/viewerinterface.h"
#include "view/oglviewer.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class CAnalyzeItem;
class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// The widgets of the pane's form.
struct SAnalyzeItemViewerForm
{
    QAction *actionHEmpty = nullptr;
    QAction *actionVEmpty = nullptr;
    QGridLayout *m_pGridLayout = nullptr;
    QFrame *m_pFrame = nullptr;
    QGridLayout *m_pFrameGridLayout = nullptr;
    QFrame *m_pHeadlineFrame = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *m_pViewName = nullptr;
    QToolButton *m_pSplitVB = nullptr;
    QToolButton *m_pSplitHB = nullptr;
    QPushButton *m_pExpandViewB = nullptr;
    QPushButton *m_pSwapB = nullptr;
    QPushButton *m_pExportB = nullptr;
    QPushButton *m_pCloseViewB = nullptr;

    void SetupUi(QWidget *pane);
};

class CAnalyzeItemViewer : public QWidget, public IViewer
{
    Q_OBJECT

public:
    // An empty pane (item id -1); a layout restore binds its item later.
    CAnalyzeItemViewer(qint64 viewerId, qint64 paneId, QWidget *parent = nullptr);
    // A pane with a new item of that analysis item type, made by the manager;
    // a type the manager makes nothing of (the work table) leaves it empty.
    CAnalyzeItemViewer(qint64 viewerId, qint64 paneId, qint64 itemType, QWidget *parent = nullptr);
    // Gives the item's widget back unparented: it outlives the pane.
    ~CAnalyzeItemViewer() override;

    int GetViewerType() const override { return 1; }

    qint64 GetViewerId() const { return m_viewerId; }
    qint64 GetPaneId() const { return m_paneId; }
    void SetPaneId(qint64 paneId) { m_paneId = paneId; }
    qint64 GetAnalyzeItemId() const { return m_itemId; }
    // The type the typed constructor was asked for; -1 for an empty pane.
    qint64 GetRequestedItemType() const { return m_itemType; }
    bool IsExpanded() const { return m_expanded; }

    // Shows the item instead of the current one (-1 none) when it differs.
    // The current widget is taken out of the frame when it is still there
    // (detachWidget false: it has moved on to another pane already); reload
    // places the new item's widget.
    void SetAnalyzeItem(qint64 itemId, bool detachWidget, bool reload);

    const SAnalyzeItemViewerForm &Form() const { return m_form; }
    QMenu *GetHorizontalSplitMenu() const { return m_horizontalMenu.get(); }
    QMenu *GetVerticalSplitMenu() const { return m_verticalMenu.get(); }
    // One action per analysis item type, in type order.
    const QList<QAction *> &GetHorizontalTypeActions() const { return m_horizontalTypes; }
    const QList<QAction *> &GetVerticalTypeActions() const { return m_verticalTypes; }
    // The placed widget of the shown item; null when there is none.
    QWidget *GetItemWidget() const { return m_itemWidget.data(); }

signals:
    void SignalActivated(qint64 paneId);
    void SignalSplit(qint64 paneId, Qt::Orientation orientation, ViewSplit_e kind, qlonglong itemType = 0);
    void SignalClose(qint64 paneId);
    void SignalExpand(qint64 paneId, bool expanded);
    void SignalAnalyzeItemLoaded(qint64 paneId, qint64 itemId);

public slots:
    void SlotPlotterSplit();
    void SlotAnalyzeItemNameChanged(qint64 itemId);
    void SlotAnalyzeItemDeleted(qint64 itemId);
    void SlotUpdateTimeHistoryEnabled();
    // The split buttons run their menus through the dialog runner.
    void SlotShowHorizontalSplitMenu();
    void SlotShowVerticalSplitMenu();
    // The maximise and close buttons, under the names the window knows.
    void SlotExpandClicked() { on_m_pExpandViewB_clicked(); }
    void SlotCloseClicked() { on_m_pCloseViewB_clicked(); }

    void on_actionHEmpty_triggered();
    void on_actionVEmpty_triggered();
    void on_m_pCloseViewB_clicked();
    void on_m_pExpandViewB_clicked();
    void on_m_pSwapB_clicked();
    void on_m_pExportB_clicked();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The construction both constructors share, with the item, if any.
    void SetUp(CAnalyzeItem *item);
    // Headline, both split menus, the swap button's visibility and the widget.
    void BuildSplitMenus();
    std::unique_ptr<QMenu> BuildSplitMenu(QAction *emptyAction, QList<QAction *> &typeActions);
    void RunSplitMenu(QToolButton *button, QMenu *menu);
    // Places the shown item's widget 0 and names the pane after the item.
    void LoadItemWidget();
    // Takes the widget out of the frame and clears its parent, when it is
    // still the pane's, and forgets it.
    void ReleaseItemWidget();
    void ShowItem(qint64 itemId);
    void UpdateLabel();
    void UpdateSwapEnabled();
    CAnalyzeItem *Item() const;

    SAnalyzeItemViewerForm m_form;
    qint64 m_viewerId;
    qint64 m_paneId;
    qint64 m_itemId = -1;
    qint64 m_itemType = -1;
    bool m_expanded = false;
    QPointer<QWidget> m_itemWidget;
    std::unique_ptr<QMenu> m_horizontalMenu;
    std::unique_ptr<QMenu> m_verticalMenu;
    QList<QAction *> m_horizontalTypes;
    QList<QAction *> m_verticalTypes;
};
