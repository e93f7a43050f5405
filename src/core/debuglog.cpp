#include "core/debuglog.h"

#include <QDateTime>
#include <QDebug>
#include <QLoggingCategory>

#include <mutex>

namespace
{
Q_LOGGING_CATEGORY(DebugLogCategory, "vorna.debuglog")

// Workers log too: one line at a time into the file's stream, and through
// Qt's message formatting, whose own lock the thread checker cannot see.
std::mutex &OutputMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

const char *CDebugLog::CategoryName()
{
    return DebugLogCategory().categoryName();
}

void CDebugLog::InstallTerminalRules()
{
    QLoggingCategory::setFilterRules(QStringLiteral("vorna.debuglog.warning=false\ndefault.debug=false"));
}

CDebugLog *CDebugLog::Instance()
{
    static CDebugLog log;
    return &log;
}

void CDebugLog::SetLevelFunction(LevelFunction function)
{
    m_level.store(function);
    m_levelOwner.store(std::this_thread::get_id());
    RefreshLevel();
}

void CDebugLog::RefreshLevel()
{
    if (std::this_thread::get_id() != m_levelOwner.load())
        return;
    const LevelFunction levelFunction = m_level.load();
    m_levelCopy.store(levelFunction ? levelFunction() : 0);
}

qint64 CDebugLog::Level()
{
    // The owner reads afresh (and hands the others the value).
    RefreshLevel();
    return m_levelCopy.load();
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
    const qint64 threshold = Level();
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
    const std::lock_guard<std::mutex> lock(OutputMutex());
    if (!m_fileName.isEmpty()) {
        m_stream << text << '\n';
        m_stream.flush();
    } else if (threshold > 0 || DebugLogCategory().isWarningEnabled()) {
        // A raised level asks for the log whatever the rules say.
        QMessageLogger(nullptr, 0, nullptr, CategoryName()).warning() << text;
    }
}
