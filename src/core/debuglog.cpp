#include "core/debuglog.h"

#include <QDateTime>
#include <QDebug>

CDebugLog *CDebugLog::Instance()
{
    static CDebugLog log;
    return &log;
}

void CDebugLog::SetLevelFunction(LevelFunction function)
{
    m_level.store(function);
}

void CDebugLog::SetClockFunction(ClockFunction function)
{
    m_clock.store(function);
}

qint64 CDebugLog::Now() const
{
    const ClockFunction clock = m_clock.load();
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

void CDebugLog::Log(const QString &message, int level, bool withTime, bool withDelta)
{
    const LevelFunction levelFunction = m_level.load();
    const qint64 threshold = levelFunction ? levelFunction() : 0;
    if (threshold < level)
        return;

    QString text = message;
    if (withTime)
        text += QStringLiteral(" T: %1").arg(Now());
    if (withDelta) {
        const qint64 now = Now();
        const qint64 last = m_lastStamp.exchange(now);
        if (last > 0)
            text += QStringLiteral(" DT: %1").arg(now - last);
    }
    if (!m_fileName.isEmpty()) {
        m_stream << text << '\n';
        m_stream.flush();
    } else {
        qWarning() << text;
    }
}
