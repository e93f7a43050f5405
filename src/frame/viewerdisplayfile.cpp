/*
 * Saves a viewer's state to a display file and loads one back, with the simulation's display file
 * path set only after the write or load has succeeded. Saving first compares the new document with
 * the file the path names. Loading reads the content once, tells binary from JSON by that content,
 * and hands the parts to the simulation or to the caller's callbacks. In the JSON form the order
 * is overrides, size check, display, camera, then mirror and periodic settings, so a refused file
 * leaves those last settings as they were.
 */
#include "frame/viewerdisplayfile.h"

#include "core/debuglog.h"
#include "core/displayfile.h"
#include "core/prompt.h"
#include "core/simulation.h"
#include "frame/displaysettingsseam.h"
#include "frame/simulationmanager.h"

#include <QStringList>

namespace
{
const QString kViewerDisplayFileTitle = QStringLiteral("Display File");

void WarnViewerDisplayFile(const CDataPack *record, const QString &title, const QString &text)
{
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = title;
    message.text = text;
    Prompt::Message(record, message);
}
// Whether the display file at path is the JSON form of document.
bool HoldsDocument(const QString &path, const QJsonObject &document)
{
    // An empty path, a file that cannot be read or is too large, and a binary file all count as
    // different, so the caller goes on to write a new file.
    QByteArray content;
    if (path.isEmpty() || DisplayFile::ReadContent(path, content) != DisplayFile::ReadResult_e::Read ||
        DisplayFile::IsBinary(content))
        return false;
    DisplayFile::SJsonDisplayFile file;
    return DisplayFile::ReadJson(content, file) && file.document == document;
}
} // namespace

namespace DisplayFile
{
// The copies are not part of display: they are looked up for this pair of viewer and simulation,
// turned into JSON by the seam and merged by its builder.
QJsonObject ViewerUserCustomSettings(const QJsonObject &display, qint64 viewerId, qint64 simulationId)
{
    const SDisplaySettingsSeam seam = DisplaySettingsSeam::Current();
    const CSimulationManager *simulations = CSimulationManager::Instance();
    return seam.buildUserCustomSettings(
        display, seam.mirrorToJson(simulations->GetMirrorSettings(viewerId, simulationId)),
        seam.periodicToJson(simulations->GetPeriodicSettings(viewerId, simulationId)));
}

bool WriteViewer(ISimulation &simulation, const QString &directory, const QDateTime &when,
                 const QJsonObject &settings, const QJsonObject &viewer, const QJsonObject &display,
                 const QString &logPrefix)
{
    const QJsonObject document = Document(settings, viewer, display);
    // The document is built without the time, so two saves of the same state compare equal
    // whatever their stamps. The second returns true and the path stays on the first file.
    if (HoldsDocument(simulation.GetDisplayFilePath(), document))
        return true;
    const QString written = WriteAnalyze(directory, when, document, logPrefix);
    // After a failed write the simulation keeps its earlier path.
    if (written.isEmpty())
        return false;
    simulation.SetDisplayFilePath(written);
    return true;
}

bool LoadViewer(ISimulation &simulation, const QString &path, qint64 viewerId, const SViewerLoad &load)
{
    QByteArray content;
    const ReadResult_e read = ReadContent(path, content);
    if (read == ReadResult_e::CannotOpen) {
        WarnViewerDisplayFile(&simulation, kViewerDisplayFileTitle,
                              QStringLiteral("Could not open display file:\n%1").arg(path));
        return false;
    }
    // Too large a file gets the same text as a malformed one; only a file that cannot be opened is
    // told apart.
    if (read == ReadResult_e::TooLarge) {
        WarnViewerDisplayFile(&simulation, kViewerDisplayFileTitle,
                              QStringLiteral("Invalid display file format:\n%1").arg(path));
        return false;
    }

    if (IsBinary(content)) {
        SBinaryDisplayFile binary;
        if (!ReadBinary(content, binary)) {
            WarnViewerDisplayFile(&simulation, kViewerDisplayFileTitle,
                                  QStringLiteral("Invalid display file format:\n%1").arg(path));
            return false;
        }
        // The display state goes in before the camera, so a file whose state is refused does not
        // move the view.
        if (!simulation.ReadDisplayState(binary.displayState, viewerId, binary.version)) {
            WarnViewerDisplayFile(&simulation, kViewerDisplayFileTitle,
                                  QStringLiteral("Failed to load display data from:\n%1").arg(path));
            return false;
        }
        // Calling an empty std::function throws, hence the test for a viewer without a pane.
        if (load.loadViewState)
            load.loadViewState(binary.viewState);
        simulation.SetDisplayFilePath(path);
        return true;
    }

    SJsonDisplayFile file;
    if (!ReadJson(content, file)) {
        WarnViewerDisplayFile(&simulation, kViewerDisplayFileTitle,
                              QStringLiteral("Invalid display file format:\n%1").arg(path));
        return false;
    }
    // The overrides work on this copy; file.document stays as it was read and is what
    // beforeDisplay receives.
    QJsonObject display = file.viewportDisp;
    const SDisplaySettingsSeam seam = DisplaySettingsSeam::Current();
    // Without settings both stay empty: the copies go off.
    QJsonObject mirror;
    QJsonObject periodic;
    if (file.hasUserCustomSettings) {
        const QStringList errors = seam.applyDisplayOverrides(file.userCustomSettings, display, mirror, periodic);
        // Override errors are shown but do not end the load: it goes on with the display as the
        // overrides left it.
        if (!errors.isEmpty())
            WarnViewerDisplayFile(&simulation, QStringLiteral("Display Override Errors"),
                                  errors.join(QLatin1Char('\n')));
    }
    // A list longer than the simulation can hold is no display of it.
    QString tooLong;
    // Measured after the overrides, so that whatever they put into the display is checked too. The
    // log gets the exact reason, the user only the general text.
    if (!ListsFit(display, simulation.GetItemCount(), &tooLong)) {
        CDebugLog::Instance()->Log(QStringLiteral("Display file %1 refused: %2").arg(path, tooLong), 0);
        WarnViewerDisplayFile(&simulation, kViewerDisplayFileTitle,
                              QStringLiteral("Invalid display file format:\n%1").arg(path));
        return false;
    }
    if (load.beforeDisplay)
        load.beforeDisplay(file.document);
    // Unlike the other three callbacks this one is called without a test, so the caller must set
    // it for any JSON file.
    if (!load.applyDisplay(display, file.version)) {
        WarnViewerDisplayFile(&simulation, kViewerDisplayFileTitle,
                              QStringLiteral("Failed to load display data from:\n%1").arg(path));
        return false;
    }
    if (load.loadViewJson)
        load.loadViewJson(file.viewer);
    const qint64 simulationId = simulation.GetSimulationId();
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Stored even when both objects are empty, so a file without user settings replaces the copies
    // this viewer had before.
    simulations->SetMirrorSettings(viewerId, simulationId, seam.mirrorFromJson(mirror));
    simulations->SetPeriodicSettings(viewerId, simulationId, seam.periodicFromJson(periodic));
    simulation.SetDisplayFilePath(path);
    return true;
}
} // namespace DisplayFile
