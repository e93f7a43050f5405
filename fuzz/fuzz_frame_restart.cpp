// libFuzzer target for restart files: the input read as a complete restart
// file, a simulation restart file, a pane layout blob and a viewer record.
// What reads back must write out and read again to the same bytes.

#include "fuzz_core_checks.h"

#include "frame/restartfile.h"

#include <cstddef>
#include <cstdint>

namespace
{
template <typename Value>
void RoundTrip(const QByteArray &input, RestartRead_e (*read)(const QByteArray &, Value &, QString &),
               QByteArray (*write)(const Value &))
{
    Value value;
    QString reason;
    if (read(input, value, reason) != RestartRead_Ok)
        return;
    const QByteArray written = write(value);
    Value again;
    FuzzCore::Require(read(written, again, reason) == RestartRead_Ok);
    FuzzCore::Require(write(again) == written);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzCore::Input(data, size);
    RoundTrip(input, &RestartFile::ReadComplete, &RestartFile::WriteComplete);
    RoundTrip(input, &RestartFile::ReadSimulation, &RestartFile::WriteSimulation);
    RoundTrip(input, &RestartFile::ReadPaneLayout, &RestartFile::WritePaneLayout);
    RoundTrip(input, &RestartFile::ReadViewerRecord, &RestartFile::WriteViewerRecord);
    return 0;
}
