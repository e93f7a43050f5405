/*
 * Owns the main window and forwards the entry's calls to it, so both are destroyed together.
 */
#include "app/mainwindowentry.h"

CMainWindowEntry::CMainWindowEntry(SMainWindowServices services)
    : m_window(std::make_unique<CMainWindow>(nullptr, std::move(services)))
{
}

void CMainWindowEntry::ShowRestored()
{
    m_window->ShowRestored();
}

void CMainWindowEntry::SlotOpenSimulation(const QString &path)
{
    m_window->SlotOpenSimulation(path);
}
