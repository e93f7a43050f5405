#pragma once
// Collects what the readers log through Qt's message handler, so a test can
// check that a failure was reported with the message it expects.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace TestLog {

inline QStringList &Messages()
{
    static QStringList messages;
    return messages;
}

inline void Collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    Messages().append(text);
}

// Starts collecting afresh (a test's init); Stop gives the handler back.
inline void Start()
{
    Messages().clear();
    qInstallMessageHandler(Collect);
}

inline void Stop()
{
    qInstallMessageHandler(nullptr);
}

inline bool Logged(const QString &part)
{
    for (const QString &message : Messages())
        if (message.contains(part))
            return true;
    return false;
}

// Everything collected, one message a line (for failure output).
inline QByteArray All()
{
    return Messages().join(QLatin1Char('\n')).toLocal8Bit();
}

} // namespace TestLog
