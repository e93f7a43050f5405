#pragma once
// What the core fuzz targets share: the log's lines are dropped, and a broken
// promise of the code under test stops the run as a crash.

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace FuzzCore
{
inline void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// The input as bytes (no copy), with the log silenced once.
inline QByteArray Input(const uint8_t *data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(Quiet), true);
    Q_UNUSED(quiet);
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
}

inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace FuzzCore
