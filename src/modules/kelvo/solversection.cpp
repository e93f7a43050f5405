/*
 * Writes the solver settings as text sub-sections, each made of a progress entry in the debug log,
 * a banner and the lines of its own writer. WriteInputSection first resolves the simulation, then
 * branches on the mode: the geometry mode goes straight to the output and log blocks, while the
 * others run through the whole sequence. The choices read near the top steer which sub-sections
 * appear and are handed to the writers that depend on them. A writer that returns false ends the
 * run at once, so nothing after it is written.
 */
#include "modules/kelvo/solversection.h"

#include "core/debuglog.h"
#include "core/documenthost.h"
#include "core/simulation.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/solver.h"
#include "modules/kelvo/model/solversectionlines.h"

#include <QTextStream>

namespace
{
void LogSolverSectionProgress(const char *step)
{
    CDebugLog::Instance()->Log(QStringLiteral("Start Exporting Solver Data - ") + QLatin1String(step), 2, true,
                               true);
}

// A sub-section's banner: its title between two rules of the same length.
void WriteSubSectionBanner(QTextStream &out, const char *title)
{
    const QString titleLine = QLatin1String(title);
    // The two hash signs take the place of the title's first and last character, so the title
    // needs at least two. "#   Execution   #" has 17 characters and gets 15 dashes between the
    // hash signs.
    const QString rule = QLatin1Char('#') + QString(titleLine.size() - 2, QLatin1Char('-')) + QLatin1Char('#');
    out << QStringLiteral("\n") << rule << QLatin1Char('\n') << titleLine << QLatin1Char('\n') << rule
        << QLatin1Char('\n') << QStringLiteral("\n");
}

// logSteps: the geometry file reports the two blocks as steps of their own.
bool WriteOutputAndLogBlocks(const CSolver &solver, QTextStream &out, const QVector<qint64> &partialItems,
                             bool logSteps, QString *error)
{
    if (logSteps)
        LogSolverSectionProgress("OUTPUT FILES");
    WriteSubSectionBanner(out, "#     Output Files     #");
    for (qint64 i = 0; i < solver.GetOutputCount(); ++i) {
        // The first output that fails ends the function, so neither the later outputs nor the log
        // blocks follow it.
        if (!WriteOutputSection(solver, i, out, partialItems, error))
            return false;
    }
    if (logSteps)
        LogSolverSectionProgress("LOG FILES");
    WriteSubSectionBanner(out, "#      Log Files       #");
    for (qint64 i = 0; i < solver.GetLogCount(); ++i) {
        if (!WriteLogSection(solver, i, out, partialItems, error))
            return false;
    }
    return true;
}
} // namespace

bool WriteInputSection(const CSolver &solver, QTextStream &out, QVector<qint64> partialItems, qint64 mode,
                       const QString &directory, QString *error)
{
    Q_UNUSED(directory)
    IDocumentHost *host = DocumentHost::Get();
    // A missing host, a record without an id and an id that is not open all end as a null
    // simulation, so the one test below covers them. Only the chemistry lines use the pointer
    // later, yet every mode requires it.
    const ISimulation *simulation =
        host ? host->GetSimulation(solver.GetInt64(QStringLiteral("#SimulationId"), -1)) : nullptr;
    if (!simulation) {
        if (error)
            *error = QStringLiteral("Kelvo input file: the solver settings belong to no open simulation");
        return false;
    }

    // Taken before the section box and the choices, neither of which the geometry mode needs.
    if (mode == InputSectionMode_Geometry)
        return WriteOutputAndLogBlocks(solver, out, partialItems, true, error);

    // Each rule line ends with its own line feed; two empty lines follow.
    const QString boxRule = QString(44, QLatin1Char('#'));
    // The rule is 44 characters wide to match the title line between its two copies; a changed
    // title needs a changed width.
    out << QStringLiteral("\n\n") << boxRule << QLatin1Char('\n')
        << QStringLiteral("#            Solver Section                #\n") << boxRule << QLatin1Char('\n')
        << QStringLiteral("\n\n");

    // Read once, so that every sub-section sees the same equation set.
    const SSolverSectionChoices choices = ReadSolverSectionChoices(solver);

    LogSolverSectionProgress("EXECUTION");
    WriteSubSectionBanner(out, "#   Execution   #");
    WriteExecutionLines(solver, choices, out);

    LogSolverSectionProgress("FLOW CONDITION");
    WriteSubSectionBanner(out, "#   Flow Condition   #");
    WriteFlowConditionLines(solver, out);

    LogSolverSectionProgress("Numerical Scheme");
    WriteSubSectionBanner(out, "#   Numerical Scheme   #");
    WriteNumericalSchemeLines(solver, choices, out);

    LogSolverSectionProgress("Turbulence");
    // The progress step is logged before this test, so the debug log names the sub-section even
    // when the equation set leaves it out of the stream.
    if (choices.equationSet == 2) {
        WriteSubSectionBanner(out, "#      Turbulence      #");
        WriteTurbulenceLines(solver, out);
    }

    LogSolverSectionProgress("MCG");
    if (choices.physicalModel == 4) {
        WriteSubSectionBanner(out, "#         MCG          #");
        if (!WriteChemistryLines(solver, choices, simulation, out, error))
            return false;
    }

    LogSolverSectionProgress("Steps & Iterations");
    WriteSubSectionBanner(out, "#  Steps & Iterations  #");
    if (!WriteStepsLines(solver, choices, out, error))
        return false;

    LogSolverSectionProgress("CFL");
    if (choices.timeMarching != 2) {
        WriteSubSectionBanner(out, "#         CFL          #");
        WriteCFLLines(solver, choices, out);
    }

    LogSolverSectionProgress("Cutoff");
    // Only the banner depends on the list; WriteCutoffLines runs in either case.
    if (!GetCutoffVariableIds().isEmpty())
        WriteSubSectionBanner(out, "#       Cutoff         #");
    WriteCutoffLines(solver, choices, out);

    LogSolverSectionProgress("Output Files");
    // The combined mode places the blocks here, between the cutoff and the reference values, with
    // their own progress steps switched off because this step already reports them. In solver mode
    // the left side is false and the blocks are not written.
    if (mode == InputSectionMode_Combined && !WriteOutputAndLogBlocks(solver, out, partialItems, false, error))
        return false;

    LogSolverSectionProgress("Reference Values");
    WriteSubSectionBanner(out, "#   Reference Values   #");
    WriteReferenceValueLines(solver, choices, out);

    LogSolverSectionProgress("Chimera");
    WriteSubSectionBanner(out, "#        Chimera       #");
    WriteChimeraLines(solver, out);

    LogSolverSectionProgress("Finished");
    return true;
}
