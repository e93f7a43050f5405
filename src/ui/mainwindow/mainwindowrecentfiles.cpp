/*
 * Keeps the list of recently opened files in the preferences, newest first, and mirrors it in a
 * fixed set of menu actions. The list is read from the preferences each time, and action i stands
 * for entry i, which is how a click finds its path.
 */
#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/mainwindowactions.h"

#include <QAction>
#include <QMenu>

namespace
{
const QString kRecentFilesKey = QStringLiteral("IO.RecentFiles");
constexpr int kMaxRecentFiles = 10;

QStringList RecentFiles()
{
    return CPreferences::Instance()->GetStringList(kRecentFilesKey, QStringList());
}

// Every change reaches the settings store at once, so a crash loses none.
void SaveRecentFiles(const QStringList &files)
{
    CPreferences *preferences = CPreferences::Instance();
    CMainWindow::StoreRecentFiles(*preferences, files);
    preferences->Save(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
}
} // namespace

void CMainWindow::StoreRecentFiles(CPreferences &preferences, const QStringList &files)
{
    preferences.SetStringList(kRecentFilesKey, files, QStringList());
}

void CMainWindow::AddRecentFile(const QString &path)
{
    QStringList files = RecentFiles();
    // With a, b, c stored, opening b gives b, a, b, c. The search from index 1 passes over the new
    // entry, finds the old one at 2 and leaves b, a, c.
    files.prepend(path);
    // Only the first repeat goes: a list stored with several keeps the others.
    const int repeat = files.indexOf(path, 1);
    if (repeat > 0)
        files.removeAt(repeat);
    // One removal is enough for a list that was within the limit, as a call adds at most one
    // entry.
    if (files.size() > kMaxRecentFiles)
        files.removeLast();
    SaveRecentFiles(files);
    UpdateRecentFilesMenu();
}

void CMainWindow::UpdateRecentFilesMenu()
{
    const QStringList files = RecentFiles();
    for (int i = 0; i < m_recentFileActions.size(); ++i) {
        QAction *action = m_recentFileActions.at(i);
        action->setText(i < files.size() ? PlainActionText(files.at(i)) : tr("None"));
        action->setVisible(i < files.size());
    }
    if (m_menuRecentFiles) {
        m_menuRecentFiles->setEnabled(!files.isEmpty());
        m_menuRecentFiles->menuAction()->setEnabled(!files.isEmpty());
    }
}

void CMainWindow::SlotOpenRecentFiles()
{
    const int index = SenderIndex(m_recentFileActions);
    const QStringList files = RecentFiles();
    // value() gives an empty string past the end of the list, so an action without an entry opens
    // nothing.
    const QString path = index >= 0 ? files.value(index) : QString();
    if (!path.isEmpty())
        SlotOpenSimulation(path);
}

void CMainWindow::SlotClearRecentFiles()
{
    SaveRecentFiles(QStringList());
    UpdateRecentFilesMenu();
}
