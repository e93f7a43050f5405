#include "frame/selectablemanager.h"

CSelectableManager *CSelectableManager::Instance()
{
    static CSelectableManager manager;
    return &manager;
}
