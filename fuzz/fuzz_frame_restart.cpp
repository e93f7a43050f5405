// libFuzzer target for restart files: the input read as a complete restart
// file, a simulation restart file, a pane layout blob and a viewer record.
// What reads back must write out and read again to the same bytes.

#include "fuzz_core_checks.h"

#include "frame/restartfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzCore::Input(data, size);
    QString reason;

    SCompleteRestart complete;
    if (RestartFile::ReadComplete(input, complete, reason) == RestartRead_Ok) {
        const QByteArray written = RestartFile::WriteComplete(complete);
        SCompleteRestart again;
        FuzzCore::Require(RestartFile::ReadComplete(written, again, reason) == RestartRead_Ok);
        FuzzCore::Require(RestartFile::WriteComplete(again) == written);
    }

    SSimulationRestart simulation;
    if (RestartFile::ReadSimulation(input, simulation, reason) == RestartRead_Ok) {
        const QByteArray written = RestartFile::WriteSimulation(simulation);
        SSimulationRestart again;
        FuzzCore::Require(RestartFile::ReadSimulation(written, again, reason) == RestartRead_Ok);
        FuzzCore::Require(RestartFile::WriteSimulation(again) == written);
    }

    SPaneLayout layout;
    if (RestartFile::ReadPaneLayout(input, layout, reason) == RestartRead_Ok) {
        const QByteArray written = RestartFile::WritePaneLayout(layout);
        SPaneLayout again;
        FuzzCore::Require(RestartFile::ReadPaneLayout(written, again, reason) == RestartRead_Ok);
        FuzzCore::Require(RestartFile::WritePaneLayout(again) == written);
    }

    QVector<SRestartSimulation> viewer;
    if (RestartFile::ReadViewerRecord(input, viewer, reason) == RestartRead_Ok)
        FuzzCore::Require(RestartFile::ReadViewerRecord(RestartFile::WriteViewerRecord(viewer), viewer, reason) ==
                          RestartRead_Ok);
    return 0;
}
