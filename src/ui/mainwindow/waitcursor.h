#pragma once
// The wait cursor for the length of a main-window command.

#include <QApplication>

// Sets the override cursor and lets pending events through once; restores
// the cursor on every road out.
class CWaitCursor
{
public:
    CWaitCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents();
    }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;
};
