#pragma once
// Collect the messages that reach Qt's message handler while they live:
// those of the warning channel (where the debug log writes), and what the
// program would print on standard error under its own logging rules.

#include "core/debuglog.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QtGlobal>

class CWarningScope
{
public:
    CWarningScope()
    {
        Warnings().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { Warnings().append(text); });
    }
    ~CWarningScope() { qInstallMessageHandler(m_previous); }
    CWarningScope(const CWarningScope &) = delete;
    CWarningScope &operator=(const CWarningScope &) = delete;

    static QStringList &Warnings()
    {
        static QStringList warnings;
        return warnings;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

// What the program prints through Qt on standard error while it lives: the
// program's own logging rules installed, as at its start, and every message
// that passes them collected, as the default handler would print it.
class CTerminalScope
{
public:
    CTerminalScope()
    {
        Lines().clear();
        CDebugLog::InstallTerminalRules();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { Lines().append(text); });
    }
    ~CTerminalScope()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    CTerminalScope(const CTerminalScope &) = delete;
    CTerminalScope &operator=(const CTerminalScope &) = delete;

    static QStringList &Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    QtMessageHandler m_previous = nullptr;
};
