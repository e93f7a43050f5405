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
    static CDebugLog *Instance();

    // Writes message when the preference "Data.DebugLevel" is at least level.
    // withTime appends " T: <ms since epoch>", withDelta " DT: <ms since the
    // previous delta-stamped message>".
    void Log(const QString &message, int level, bool withTime = false, bool withDelta = false);

    CDebugLog(const CDebugLog &) = delete;
    CDebugLog &operator=(const CDebugLog &) = delete;

private:
    CDebugLog() = default;

    QString m_fileName;
    QFile m_file;
    QTextStream m_stream;
    std::atomic<qint64> m_lastStamp{0};
};
