#pragma once
// CCommandWaitCursor: the wait cursor for the length of a command that
// changes a simulation, with the pending events handled first so that the
// window repaints before the work; without a GUI application it only lets
// the events run.

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

class CCommandWaitCursor
{
public:
    CCommandWaitCursor() : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    ~CCommandWaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    CCommandWaitCursor(const CCommandWaitCursor &) = delete;
    CCommandWaitCursor &operator=(const CCommandWaitCursor &) = delete;

private:
    bool m_shown;
};
