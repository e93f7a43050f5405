/*
 * One task manager for the process, built on the first call.
 */
#include "frame/taskmanager.h"

CTaskManager *CTaskManager::Instance()
{
    static CTaskManager manager;
    return &manager;
}
