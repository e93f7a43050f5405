#pragma once
// The process-wide diagnostic logger: level-filtered messages with optional
// clock and delta stamps, written to Qt's warning channel.

#include <QFile>
#include <QString>
#include <QTextStream>

#include <atomic>
#include <thread>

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
    // without one the level is 0. The function reads what its installing
    // thread owns, so only that thread calls it; every other thread filters
    // by the level it last gave.
    void SetLevelFunction(LevelFunction function);
    // Reads the level again on the installing thread (elsewhere nothing), so
    // that the other threads follow a change at once: the preferences call
    // it when they are loaded or applied.
    void RefreshLevel();
    // Milliseconds since the epoch; nullptr restores the system clock.
    void SetClockFunction(ClockFunction function);

    CDebugLog(const CDebugLog &) = delete;
    CDebugLog &operator=(const CDebugLog &) = delete;

private:
    CDebugLog() = default;
    qint64 Now() const;
    qint64 Level();

    QString m_fileName;
    QFile m_file;
    QTextStream m_stream;
    // Shared by all threads; exchanged atomically so that each delta measures
    // from exactly one earlier message.
    std::atomic<qint64> m_lastStamp{0};
    std::atomic<LevelFunction> m_level{nullptr};
    std::atomic<std::thread::id> m_levelOwner{std::thread::id()};
    // The level as the owner last read it, for the other threads.
    std::atomic<qint64> m_levelCopy{0};
    std::atomic<ClockFunction> m_clock{nullptr};
};
