#pragma once
// The resident memory of a benchmark's own process, and its peak.

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace
{
// One kilobyte field of /proc/self/status ("VmRSS:", "VmHWM:"); 0 when
// unreadable.
qint64 StatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Starts a new peak resident size at the current one.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
} // namespace
