#pragma once
// The machine's physical memory, behind one function that tests can replace.

#include <QByteArray>
#include <QtGlobal>

struct SSystemMemory
{
    qint64 total = 0;     // bytes of physical memory
    qint64 available = 0; // bytes available to new allocations
};

namespace SystemMemory
{
using QueryFunction = SSystemMemory (*)();

// The machine's memory from the installed query; both 0 when unknown.
SSystemMemory Query();

// Replaces the query (nullptr restores the operating system's one).
void SetQueryFunction(QueryFunction function);

// The operating system's answer.
SSystemMemory QueryOperatingSystem();

// Reads "MemTotal" and "MemAvailable" of a /proc/meminfo text; fields that are
// missing or malformed give 0.
SSystemMemory ParseMemInfo(const QByteArray &text);
} // namespace SystemMemory
