#pragma once
// The process-wide diagnostic logger: level-filtered messages with optional
// clock and delta stamps, written to Qt's warning channel.

#include <QFile>
#include <QString>
#include <QTextStream>
#include <atomic>

class CDebugLog
{
public:
    using LevelFunction = qint64 (*)();
    using ClockFunction = qint64 (*)();

    static CDebugLog *Instance();

    // Writes message when the debug level is at least level. withTime appends
    // " T: <ms since epoch>", withDelta " DT: <ms since the previous
    // delta-stamped message that was written>".
    void Log(const QString &message, int level, bool withTime = false, bool withDelta = false);

    // Where the debug level comes from (the preferences install theirs);
    // without one the level is 0.
    void SetLevelFunction(LevelFunction function);
    // Milliseconds since the epoch; nullptr restores the system clock.
    void SetClockFunction(ClockFunction function);

    CDebugLog(const CDebugLog &) = delete;
    CDebugLog &operator=(const CDebugLog &) = delete;

private:
    CDebugLog() = default;
    qint64 Now() const;

    QString m_fileName;
    QFile m_file;
    QTextStream m_stream;
    // Shared by all threads; exchanged atomically so that each delta measures
    // from exactly one earlier message.
    std::atomic<qint64> m_lastStamp{0};
    std::atomic<LevelFunction> m_level{nullptr};
    std::atomic<ClockFunction> m_clock{nullptr};
};
