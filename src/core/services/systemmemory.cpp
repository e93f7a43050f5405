/*
 * Reports total and available physical memory in bytes. Query calls the installed function, or the
 * operating system's query when there is none. On Linux that parses /proc/meminfo and falls back
 * to sysinfo when either figure is missing; elsewhere both stay 0.
 */
#include "core/services/systemmemory.h"

#include <QFile>
#include <QList>

#include <atomic>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/sysinfo.h>
#endif

namespace
{
// Null stands for the operating system's query; atomic, so one thread may replace it while another
// asks.
std::atomic<SystemMemory::QueryFunction> s_query{nullptr};

// A "<name>: <number> kB" line's value in bytes; -1 when it is malformed.
qint64 ParseKiloBytes(const QByteArray &value)
{
    // Collapsing the padding makes "   16384 kB" the two parts "16384" and "kB", which give
    // 16777216 bytes. A number without a unit is taken as bytes, and any other unit is malformed.
    const QList<QByteArray> parts = value.simplified().split(' ');
    if (parts.isEmpty())
        return -1;
    bool ok = false;
    const qint64 number = parts.first().toLongLong(&ok);
    if (!ok || number < 0)
        return -1;
    qint64 unit = 1;
    if (parts.size() > 1) {
        if (parts.at(1) == "kB")
            unit = 1024;
        else
            return -1;
    }
    // Checked by division before multiplying, because signed overflow would be undefined.
    if (number > std::numeric_limits<qint64>::max() / unit)
        return -1;
    return number * unit;
}
} // namespace

SSystemMemory SystemMemory::Query()
{
    // Loaded once, so the pointer tested is the pointer called.
    const QueryFunction query = s_query.load();
    return query ? query() : QueryOperatingSystem();
}

void SystemMemory::SetQueryFunction(QueryFunction function)
{
    s_query.store(function);
}

SSystemMemory SystemMemory::ParseMemInfo(const QByteArray &text)
{
    SSystemMemory memory;
    for (const QByteArray &line : text.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        if (name != "MemTotal" && name != "MemAvailable")
            continue;
        const qint64 bytes = ParseKiloBytes(line.mid(colon + 1));
        // A malformed value leaves the field as it was, so it does not spoil the other one.
        if (bytes < 0)
            continue;
        if (name == "MemTotal")
            memory.total = bytes;
        else
            memory.available = bytes;
    }
    return memory;
}

SSystemMemory SystemMemory::QueryOperatingSystem()
{
    SSystemMemory memory;
#ifdef Q_OS_LINUX
    QFile file(QStringLiteral("/proc/meminfo"));
    if (file.open(QIODevice::ReadOnly))
        memory = ParseMemInfo(file.read(64 * 1024));
    if (memory.total > 0 && memory.available > 0)
        return memory;
    // Kernels without MemAvailable: free RAM is the closest the kernel tells.
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        // A unit of 0 is read as single bytes. Both fields are then replaced, so the pair comes
        // from one source.
        const qint64 unit = info.mem_unit ? qint64(info.mem_unit) : 1;
        memory.total = qint64(info.totalram) * unit;
        memory.available = qint64(info.freeram) * unit;
    }
#endif
    return memory;
}
