#pragma once
// The wait cursor of the main window's long commands: set as the
// application's override cursor, pending events processed once, restored on
// every road out.

#include <QApplication>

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
