#pragma once
// An analysis pane of the main window's pane tree: a frame that shows one
// analysis item (none yet: the analysis items are not part of the program),
// with the identities and signals the pane tree needs.

#include "frame/viewerinterface.h"
#include "view/oglviewer.h"

#include <QWidget>

class QLabel;

class CAnalyzeItemViewer : public QWidget, public IViewer
{
    Q_OBJECT

public:
    // An empty pane (item id -1).
    CAnalyzeItemViewer(qint64 viewerId, qint64 paneId, QWidget *parent = nullptr);
    // A pane that would create an item of the type; with no analysis items
    // to make it stays empty and keeps the type it was asked for.
    CAnalyzeItemViewer(qint64 viewerId, qint64 paneId, qint64 itemType, QWidget *parent = nullptr);

    int GetViewerType() const override { return 1; }

    qint64 GetViewerId() const { return m_viewerId; }
    qint64 GetPaneId() const { return m_paneId; }
    void SetPaneId(qint64 paneId) { m_paneId = paneId; }
    qint64 GetAnalyzeItemId() const { return m_itemId; }
    qint64 GetRequestedItemType() const { return m_itemType; }
    bool IsExpanded() const { return m_expanded; }

    // Shows the item instead of the current one (-1 none) when it differs.
    void SetAnalyzeItem(qint64 itemId, bool detachWidget, bool rebuild);

signals:
    void SignalActivated(qint64 paneId);
    void SignalSplit(qint64 paneId, Qt::Orientation orientation, ViewSplit_e kind, qlonglong itemType = 0);
    void SignalClose(qint64 paneId);
    void SignalExpand(qint64 paneId, bool expanded);
    void SignalAnalyzeItemLoaded(qint64 paneId, qint64 itemId);

public slots:
    // The headline's expand button: flips the flag, then tells the window.
    void SlotExpandClicked();
    void SlotCloseClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void UpdateText();

    qint64 m_viewerId;
    qint64 m_paneId;
    qint64 m_itemId = -1;
    qint64 m_itemType = -1;
    bool m_expanded = false;
    QLabel *m_label = nullptr;
};
