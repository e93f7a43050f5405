#include "ui/mainwindow/analyzeitemviewer.h"

#include <QGridLayout>
#include <QLabel>

CAnalyzeItemViewer::CAnalyzeItemViewer(qint64 viewerId, qint64 paneId, QWidget *parent)
    : QWidget(parent), m_viewerId(viewerId), m_paneId(paneId)
{
    setObjectName(QStringLiteral("CAnalyzeItemViewer"));
    auto *layout = new QGridLayout(this);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label, 0, 0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    UpdateText();
}

CAnalyzeItemViewer::CAnalyzeItemViewer(qint64 viewerId, qint64 paneId, qint64 itemType, QWidget *parent)
    : CAnalyzeItemViewer(viewerId, paneId, parent)
{
    m_itemType = itemType;
}

void CAnalyzeItemViewer::SetAnalyzeItem(qint64 itemId, bool detachWidget, bool rebuild)
{
    Q_UNUSED(detachWidget)
    Q_UNUSED(rebuild)
    if (itemId == m_itemId)
        return;
    m_itemId = itemId;
    UpdateText();
}

void CAnalyzeItemViewer::SlotExpandClicked()
{
    m_expanded = !m_expanded;
    emit SignalExpand(m_paneId, m_expanded);
}

void CAnalyzeItemViewer::SlotCloseClicked()
{
    emit SignalClose(m_paneId);
}

void CAnalyzeItemViewer::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    emit SignalActivated(m_paneId);
}

void CAnalyzeItemViewer::UpdateText()
{
    m_label->setText(m_itemId < 0 ? tr("No analysis item") : tr("Analysis item %1").arg(m_itemId));
}
