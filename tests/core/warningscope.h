#pragma once
// Collects the messages of Qt's warning channel (where the debug log writes)
// while it lives.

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
