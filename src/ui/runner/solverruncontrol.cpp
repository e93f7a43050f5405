/*
 * Asks through the dialog runner how a running simulation should be stopped, and writes a solver's
 * instructions to a file in one replacing step. The two jobs share no state.
 */
#include "ui/runner/solverruncontrol.h"

#include "core/prompt.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "ui/runner/dialogrunner.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QSaveFile>

namespace SolverRunControl
{
StopChoice_e ChooseStop(qint64 simulationId, const QString &killText, const QString &stopText)
{
    QMenu menu;
    QAction *kill = menu.addAction(killText);
    QAction *stop = menu.addAction(stopText);
    QAction *chosen = DialogRunner::Popup(menu, QCursor::pos());
    // Looked up by id only after the menu has closed: events handled meanwhile may have ended the
    // simulation, so a pointer fetched earlier could be stale.
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!chosen || !simulation || !simulation->IsRunning())
        return StopChoice_None;
    if (chosen == kill)
        return StopChoice_Kill;
    return chosen == stop ? StopChoice_Stop : StopChoice_None;
}

QByteArray InstructionBytes(const QStringList &instructions)
{
    QByteArray bytes;
    for (const QString &instruction : instructions)
        bytes += instruction.toLocal8Bit() + '\n';
    return bytes;
}

bool WriteInstructionFile(const QString &path, const QStringList &instructions)
{
    QSaveFile file(path);
    const QByteArray bytes = InstructionBytes(instructions);
    // The checks run in order and stop at the first failure. The target is replaced only by
    // commit, so a failed open or a short write never reaches it. An empty list writes zero bytes
    // and still replaces the file with an empty one.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        Prompt::Critical(nullptr, QCoreApplication::translate("SolverRunControl", "Error"),
                         QCoreApplication::translate("SolverRunControl",
                                                     "Failed to open instruction file for writing (%1)")
                             .arg(path));
    }
    return written;
}
} // namespace SolverRunControl
