/*
 * Searches the registered main window's descendants, at any depth, and returns the first pane
 * whose viewer id matches, or null.
 */
#include "view/mainwindowpane.h"

#include "frame/widgetmanager.h"
#include "view/oglviewer.h"

COglViewer *FindMainWindowPane(qint64 viewerId)
{
    QWidget *window = CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow);
    if (!window)
        return nullptr;
    for (COglViewer *pane : window->findChildren<COglViewer *>()) {
        if (pane->GetViewerId() == viewerId)
            return pane;
    }
    return nullptr;
}
