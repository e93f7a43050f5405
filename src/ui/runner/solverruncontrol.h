#pragma once
// What the solver modules' run commands share: the stop menu of a running
// simulation and the instruction file a local solver reads. Each module
// keeps its own texts and file name.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace SolverRunControl
{
enum StopChoice_e
{
    StopChoice_None = 0,
    StopChoice_Kill = 1,
    StopChoice_Stop = 2
};

// Pops up the menu killText, stopText at the cursor through the dialog
// runner. The choice counts only while the simulation still runs when the
// menu closes (events ran meanwhile); otherwise, and when dismissed, none.
StopChoice_e ChooseStop(qint64 simulationId, const QString &killText, const QString &stopText);

// The instructions one a line, each ended by a line feed, 8-bit text.
QByteArray InstructionBytes(const QStringList &instructions);

// Replaces the file at path whole with the instructions (a solver reading
// it meanwhile never sees it half written, and a failed write leaves the
// old file as it was). False, with the "Error" box naming the path, when it
// could not be written.
bool WriteInstructionFile(const QString &path, const QStringList &instructions);
} // namespace SolverRunControl
