/*
 * Tracks which item the properties dock shows: activating a different item opens the dock, and
 * closing it forgets the item.
 */
#include "ui/mainwindow/maindocks.h"

namespace
{
void SetUpDock(CDockWidget *dock, const QString &objectName, const QString &title)
{
    dock->setObjectName(objectName);
    dock->setWindowTitle(title);
    dock->setWidget(new QWidget(dock));
}
} // namespace

CAnalyzeItemPropertyDock::CAnalyzeItemPropertyDock(QWidget *parent)
    : CDockWidget(parent)
{
    SetUpDock(this, QStringLiteral("AnalyzeItemPropertyDock"), tr("Properties"));
}

void CAnalyzeItemPropertyDock::CloseDock()
{
    // Without this reset, activating the same item again would match m_itemId and leave the dock
    // hidden.
    m_itemId = -1;
    hide();
}

void CAnalyzeItemPropertyDock::SlotAnalyzeItemActivated(qint64 itemId)
{
    // Item ids are never negative; -1 stands for none.
    if (itemId == m_itemId || itemId < 0)
        return;
    m_itemId = itemId;
    show();
}
