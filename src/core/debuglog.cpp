#include "core/debuglog.h"

#include <QDateTime>
#include <QDebug>

CDebugLog *CDebugLog::Instance()
{
    static CDebugLog log;
    return &log;
}

void CDebugLog::Log(const QString &message, int level, bool withTime, bool withDelta)
{
    // The level comes from the preferences record once it exists; until then
    // only level 0 and below pass.
    const qint64 threshold = 0;
    if (threshold < level)
        return;

    QString text = message;
    if (withTime)
        text += QStringLiteral(" T: %1").arg(QDateTime::currentMSecsSinceEpoch());
    if (withDelta) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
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
