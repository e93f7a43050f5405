#pragma once
// The process-wide diagnostic logger: level-filtered messages with optional
// clock and delta stamps, written to the log file when one is set, else to
// Qt's warning channel under the category "vorna.debuglog". The program keeps
// that category off the terminal (InstallTerminalRules): the log is read
// there only when asked for, by a raised "Data.DebugLevel" or by
// QT_LOGGING_RULES.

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

    // The category of the log's messages on Qt's warning channel.
    static const char *CategoryName();
    // The program's logging rules: standard error carries what a user of the
    // command line must read, not traces. The debug log and Qt's debug
    // output stay off it unless QT_LOGGING_RULES turns them on, or, for the
    // log, "Data.DebugLevel" is above 0.
    static void InstallTerminalRules();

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
