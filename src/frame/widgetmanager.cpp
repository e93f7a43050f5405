#include "frame/widgetmanager.h"

CWidgetManager *CWidgetManager::Instance()
{
    static CWidgetManager manager;
    return &manager;
}
