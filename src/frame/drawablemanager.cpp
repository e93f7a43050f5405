#include "frame/drawablemanager.h"

CDrawableManager *CDrawableManager::Instance()
{
    static CDrawableManager manager;
    return &manager;
}
