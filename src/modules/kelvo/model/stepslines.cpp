/*
 * Turns the marching, saving and CFL settings of the solver record into input-file lines.
 * WriteStepsLines first checks the user's directory texts, then writes the marching lines,
 * backups, restart saving, the convergence stop and the directories. WriteCFLLines writes the
 * mean-flow schedule and, depending on the equation set and physical model in the shared choices,
 * the turbulence and chemistry lines through one common helper. The record is only read; the
 * stream is the one thing that changes.
 */
#include "modules/kelvo/model/solversectionlines.h"

#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/solver.h"

#include <QTextStream>

namespace
{

constexpr qint64 kSteadyMarching = 0;
constexpr qint64 kDualTimeMarching = 1;
constexpr qint64 kUnsteadyMarching = 2;
constexpr qint64 kStepsTurbulentEquationSet = 2;
constexpr qint64 kStepsChemistryPhysicalModel = 4;
constexpr qint64 kInfiniteCFL = 0;
constexpr qint64 kFiniteCFL = 1;

// Pairs a line pattern with the record key of its directory, so that the checking pass and the
// writing pass of WriteStepsLines run over the same four settings.
struct SSavedDataLine
{
    const char *pattern;
    const char *key;
};

// The solver reads a directory up to the first blank, so blanks become
// "?"; the trailing "/" marks it as a directory.
QString SavedDataDirectory(const QString &text)
{
    QString directory = text;
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    // Blanks are replaced one for one, so "my run" becomes "my?run/" and the length of the name is
    // kept.
    directory.replace(QLatin1Char(' '), QLatin1Char('?'));
    return directory;
}

// Any number other than 0 and 1 ends up as "tangential", so an unexpected stored growth still
// yields a complete segment.
QString CFLGrowthWord(qint32 growth)
{
    if (growth == 0)
        return QStringLiteral("linear");
    if (growth == 1)
        return QStringLiteral("exponential");
    return QStringLiteral("tangential");
}

// The initial CFL number followed by iteration, growth and CFL of every
// segment of the schedule, closed by the line feed.
QString CFLScheduleLine(const CSolver &solver, const QString &start, double initial, qint64 schedule)
{
    // The line grows from left to right: the text so far goes back in as the first argument of the
    // next segment. A schedule without segments leaves just the start text and the initial number.
    QString line = FillInputLine(start, {FormatInputDouble(initial)});
    for (const SCFLSegment &segment : solver.GetCFLSegments(schedule))
        line = FillInputLine(QStringLiteral("%1 %2 %3 %4"),
                             {line, FormatInputInteger(segment.iterations), CFLGrowthWord(segment.growth),
                              FormatInputDouble(segment.cfl)});
    return FillInputLine(QStringLiteral("%1\n"), {line});
}

// The turbulence and chemistry CFL: infinite, finite, or an explicit
// schedule for any other value.
void WriteSecondaryCFLLine(const CSolver &solver, qint64 kind, const QString &keyword, double initialCFL,
                           qint64 schedule, QTextStream &out)
{
    // The initial CFL and the schedule matter only in the last branch; the infinite and finite
    // forms ignore them.
    if (kind == kInfiniteCFL) {
        out << FillInputLine(QStringLiteral("-solve %1 infinite\n"), {keyword});
    } else if (kind == kFiniteCFL) {
        out << FillInputLine(QStringLiteral("-solve %1 finite\n"), {keyword});
    } else {
        // The second argument is the text "%1" itself. For cfl.tu this leaves "-solve cfl.tu %1",
        // whose remaining placeholder CFLScheduleLine then fills with the initial number.
        const QString start = FillInputLine(QStringLiteral("-solve %1 %2"), {keyword, QStringLiteral("%1")});
        out << CFLScheduleLine(solver, start, initialCFL, schedule);
    }
}

} // namespace

bool WriteStepsLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out,
                     QString *error)
{
    static const SSavedDataLine savedData[] = {
        {"-sim wall.distance save %1\n", "Chimera.WallDistanceSave"},
        {"-sim wall.distance load %1\n", "Chimera.WallDistanceLoad"},
        {"-sim chimera save %1\n", "Chimera.ChimeraSave"},
        {"-sim chimera load %1\n", "Chimera.ChimeraLoad"},
    };
    // All four directories are checked before the first line goes out, so a refused text leaves
    // none of this sub-section's lines in the stream.
    for (const SSavedDataLine &line : savedData) {
        if (!AcceptInputLineText(solver.GetString(QLatin1String(line.key), QString()), QLatin1String(line.key),
                                 error))
            return false;
    }

    // Built ahead of the branches because steady and dual-time runs both write it, the latter
    // after its dualtime line. An unsteady run has no iterations line.
    const QString iterationsLine =
        FillInputLine(QStringLiteral("-solve iters %1\n"), {FormatInputInteger(solver.GetIterations())});
    if (choices.timeMarching == kSteadyMarching) {
        out << iterationsLine;
    } else if (choices.timeMarching == kDualTimeMarching) {
        const QVector<int> &orders = GetTemporalOrderOrder();
        // An order missing from the table falls back to the first listed one, so OptionAt is asked
        // for a listed entry. Its keyword is glued to "dualtime" without a blank.
        const qint64 order =
            ListedOrFirst(orders, solver.GetInt64(QStringLiteral("Numerical.TemporalOrder"), 0));
        out << FillInputLine(QStringLiteral("-sim dualtime%1 %2 %3\n"),
                             {OptionAt(GetTemporalOrderKeywords(), order), FormatInputDouble(solver.GetTimeStep()),
                              FormatInputInteger(solver.GetSteps())});
        out << iterationsLine;
    } else if (choices.timeMarching == kUnsteadyMarching) {
        out << FillInputLine(QStringLiteral("-sim unsteady %1 %2\n"),
                             {FormatInputDouble(solver.GetTimeStep()), FormatInputInteger(solver.GetSteps())});
    }

    const qint64 backups = solver.GetBackupAmount();
    // Zero backups means no backup line at all, not a line with the number 0.
    if (backups > 0)
        out << FillInputLine(QStringLiteral("-sim backup %1 ./backup/\n"), {FormatInputInteger(backups)});

    const QString saveEvery = FormatInputInteger(solver.GetSaveEvery());
    if (solver.GetBool(QStringLiteral("Steps.SaveOverwrite"), true))
        out << FillInputLine(QStringLiteral("-sim save.overwrite %1 ./restart/\n"), {saveEvery});
    else
        out << FillInputLine(QStringLiteral("-sim save %1 ./restart/\n"), {saveEvery});

    // The drop is stored as a positive number and the pattern supplies the minus sign: the default
    // 6.0 asks for a logarithm below -6.
    if (solver.GetUseNSResDrop())
        out << FillInputLine(QStringLiteral("-solve convstop LOG(NS) < -%1\n"),
                             {FormatInputDouble(solver.GetDouble(QStringLiteral("Steps.NSResDrop"), 6.0))});

    for (const SSavedDataLine &line : savedData) {
        const QString directory = solver.GetString(QLatin1String(line.key), QString());
        // The test has to come before SavedDataDirectory, which would turn an empty text into "/",
        // the root directory.
        if (!directory.isEmpty())
            out << FillInputLine(QLatin1String(line.pattern), {SavedDataDirectory(directory)});
    }
    return true;
}

void WriteCFLLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out)
{
    if (choices.timeMarching == kUnsteadyMarching)
        return;
    // The mean flow has no infinite or finite form; its line is a schedule in every run that gets
    // this far.
    out << CFLScheduleLine(solver, QStringLiteral("-solve cfl %1"),
                           solver.GetInitialMFCFL(), CSolver::CFLSchedule_MeanFlow);
    if (choices.equationSet == kStepsTurbulentEquationSet)
        WriteSecondaryCFLLine(solver, solver.GetTurbCFL(), QStringLiteral("cfl.tu"),
                              solver.GetInitialTurbCFL(), CSolver::CFLSchedule_Turbulence, out);
    // This test is independent of the turbulence one above, so a turbulent run with the chemistry
    // component gets both extra lines.
    if (choices.physicalModel == kStepsChemistryPhysicalModel)
        WriteSecondaryCFLLine(solver, solver.GetNeqCFL(), QStringLiteral("cfl.neq"),
                              solver.GetInitialNeqCFL(), CSolver::CFLSchedule_NonEquilibrium, out);
}
