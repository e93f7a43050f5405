#pragma once
// The main window's own docks: the analysis-item properties (the transform
// docks, the surface, coordinate-surface, ISO-surface, extreme-point and
// streamline editors, the time dock and the terminal live in ui/docks). Each
// is the least the window needs of it: its title, area, whether it follows
// the selectables, how it closes and what it edits.

#include "ui/dock/dockwidget.h"

#include <QVector>

class CAnalyzeItemPropertyDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CAnalyzeItemPropertyDock(QWidget *parent);

    void CloseDock() override;
    bool HandlesSelectables() override { return false; }
    // -1 when it shows no item.
    qint64 GetAnalyzeItemId() const { return m_itemId; }

public slots:
    // Shows the dock for the item when it is another, existing one.
    void SlotAnalyzeItemActivated(qint64 itemId);

private:
    qint64 m_itemId = -1;
};
