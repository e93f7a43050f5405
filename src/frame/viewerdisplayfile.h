#pragma once
// Writing and loading one viewer's display file of a simulation: the steps
// every simulation kind shares (the checks, the warnings, the older binary
// form, the user's overrides and the mirror and periodic copies). What a
// kind does differently, its camera and how it applies the display, it
// passes in.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>

class ISimulation;

namespace DisplayFile
{
// The flat "userCustomSettings" for the display: its keys and the viewer's
// mirror and periodic copies of the simulation.
QJsonObject ViewerUserCustomSettings(const QJsonObject &display, qint64 viewerId, qint64 simulationId);

// Writes settings, the viewer's camera and the display as a new display file
// in directory and makes it the simulation's display file; false when none
// was written (the reason is logged under logPrefix). When the simulation's
// display file already holds that very document nothing is written: an
// unchanged state leaves no second file with a new stamp.
bool WriteViewer(ISimulation &simulation, const QString &directory, const QDateTime &when,
                 const QJsonObject &settings, const QJsonObject &viewer, const QJsonObject &display,
                 const QString &logPrefix);

// What differs between the kinds when a display file is loaded.
struct SViewerLoad
{
    // The camera of the older binary form and of the JSON form; left empty
    // when the viewer has no pane.
    std::function<void(const QByteArray &viewState)> loadViewState;
    std::function<void(const QJsonObject &viewer)> loadViewJson;
    // Runs after the overrides, before the display is applied; may be empty.
    std::function<void(const QJsonObject &document)> beforeDisplay;
    // Applies the JSON form's display (overrides in); false when it fails.
    std::function<bool(const QJsonObject &display, double version)> applyDisplay;
};

// Loads the display file at path into the viewer: the binary form through
// the simulation's ReadDisplayState, the JSON form through load. Every
// failure is a warning to the user and false; on success the simulation
// remembers the path. A JSON display whose lists ask for more than the
// simulation holds (DisplayFile::ListsFit) is refused before anything of it
// is applied.
bool LoadViewer(ISimulation &simulation, const QString &path, qint64 viewerId, const SViewerLoad &load);
} // namespace DisplayFile
