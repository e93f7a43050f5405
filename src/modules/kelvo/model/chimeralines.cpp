/*
 * Turns the chimera settings of a solver into input lines on a text stream. WriteChimeraLines is
 * the entry point: it reads each setting from the CSolver, looks up its word in the option tables
 * and writes a filled template, leaving the line out where a value needs none. Two small helpers
 * cover plain switches and bare keywords, and a third writes the overlap-minimization block when
 * that feature is on. Nothing is kept between calls, and the order of the statements is the order
 * of the lines in the output.
 */
#include "modules/kelvo/model/solversectionlines.h"

#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/solver.h"

#include <QTextStream>

namespace
{

// These constants are positions in the lists of chimeratables.cpp; 2 is "auto.alg.front.tree".
// Reordering a list there means changing the number here.
constexpr qint64 kFrontTreeCutting = 2;
constexpr qint64 kEnclaveMatch = 1;
constexpr qint64 kEnclaveDiffer = 2;
// "All" has no keyword of its own; it is written as the differ line followed by the match line.
constexpr qint64 kEnclaveBoth = 3;
// Index of "Custom" in the minimization priorities, the one choice whose weights come from the
// settings instead of the presets.
constexpr qint64 kCustomPriority = 5;
// Equals the length of GetSuitabilityFunctionKeywords, which the weight loop indexes with it.
constexpr int kSuitabilityFunctions = 6;
// Must agree with MaxDiagonalFunction in chimeratables.cpp, which holds the same index separately.
constexpr qint64 kMaxDiagonalFunction = 2;

// The line is written exactly as passed, so it has to bring its own newline. The key is a Latin-1
// literal, and false is passed as the fallback for it.
void WriteChimeraSwitchLine(const CSolver &solver, const char *key, const char *line, QTextStream &out)
{
    if (solver.GetBool(QLatin1String(key), false))
        out << QLatin1String(line);
}

// These settings have no fallback: a value whose keyword is empty (outside
// its table, or the entry that leaves the choice to the solver) writes no
// line rather than a line without its keyword.
void WriteChimeraKeywordLine(const QString &keyword, QTextStream &out)
{
    if (!keyword.isEmpty())
        out << FillInputLine(QStringLiteral("-sim chimera %1\n"), {keyword});
}

// Expects the caller to have checked GetAutoOverlap, because the enabling line is written
// unconditionally. The cutting algorithm, enclave choice and six weights follow it.
void WriteOverlapMinimizationLines(const CSolver &solver, QTextStream &out)
{
    out << QStringLiteral("-sim chimera auto.overlap.minimization\n");
    const qint64 cutting = solver.GetCuttingAlgorithm();
    WriteChimeraKeywordLine(
        StoredOptionText(GetCuttingAlgorithmKeywords(), cutting, QStringLiteral("Chimera.CuttingAlgorithm")), out);
    // The leaf size goes only with the front tree algorithm; the other two leave it out even if a
    // value is stored.
    if (cutting == kFrontTreeCutting)
        out << FillInputLine(QStringLiteral("-sim chimera auto.leaf.size %1\n"),
                             {FormatInputInteger(solver.GetInt64(QStringLiteral("Chimera.LeafSize"), 3))});

    // Value 3 satisfies both tests below and gives two lines, 2 gives only differ, 1 only match,
    // and 0 none.
    const qint64 enclave = solver.GetInt64(QStringLiteral("Chimera.AutoEnclave"), 0);
    if (enclave == kEnclaveDiffer || enclave == kEnclaveBoth)
        WriteChimeraKeywordLine(OptionAt(GetAutoEnclaveKeywords(), kEnclaveDiffer), out);
    if (enclave == kEnclaveMatch || enclave == kEnclaveBoth)
        WriteChimeraKeywordLine(OptionAt(GetAutoEnclaveKeywords(), kEnclaveMatch), out);

    const qint64 priority = solver.GetMinimizationPriority();
    // One line per function, zero weights included. With priority 1, "High", max.diag gets 0.5 and
    // the other five get 0.
    for (int function = 0; function < kSuitabilityFunctions; ++function) {
        // Custom weights are stored by function index, as in "Chimera.SuitabilityValue2". The
        // fallbacks, 1.0 for that one and 0.0 for the rest, equal the "Normal" preset.
        const double weight =
            priority == kCustomPriority
                ? solver.GetDouble(QStringLiteral("Chimera.SuitabilityValue%1").arg(function),
                                   function == kMaxDiagonalFunction ? 1.0 : 0.0)
                : GetSuitabilityPresetValue(priority, function);
        out << FillInputLine(QStringLiteral("-sim chimera %1 %2\n"),
                             {OptionAt(GetSuitabilityFunctionKeywords(), function), FormatInputDouble(weight)});
    }
}

} // namespace

void WriteChimeraLines(const CSolver &solver, QTextStream &out)
{
    // Zero stands for "not specified" here and for the layers below: no line is written.
    const qint64 minimum = solver.GetMinInterpPoints();
    if (minimum != 0)
        out << FillInputLine(QStringLiteral("-sim chimera minimum %1\n"), {FormatInputInteger(minimum)});
    const qint64 layers = solver.GetLayers();
    if (layers != 0)
        out << FillInputLine(QStringLiteral("-sim chimera layers %1\n"), {FormatInputInteger(layers)});
    // A single layer needs no permission for it.
    if (layers != 1)
        WriteChimeraSwitchLine(solver, "Chimera.AllowSingleLayer", "-sim chimera allow.1st\n", out);
    WriteChimeraSwitchLine(solver, "Chimera.AllowInnerInterp", "-sim chimera allow.inner.interpolation\n", out);
    WriteChimeraSwitchLine(solver, "Chimera.AllowFSInterp", "-sim chimera allow.freestream.interpolation\n", out);
    WriteChimeraSwitchLine(solver, "Chimera.AllowUnhandledInterpolation",
                           "-sim chimera allow.unhandled.interpolation\n", out);
    WriteChimeraSwitchLine(solver, "Chimera.DisableInterpolation", "-sim chimera disable.interpolation\n", out);

    // Index 0, "Shepard1", writes nothing. The others use the lower-cased name as keyword, so 1
    // gives "-sim chimera shepard2".
    const qint64 interpolation = solver.GetInterpolation();
    if (interpolation != 0)
        WriteChimeraKeywordLine(
            StoredOptionText(GetInterpolationNames(), interpolation, QStringLiteral("Chimera.Interpolation")).toLower(),
            out);
    const qint64 trilinear = solver.GetTrilinear();
    if (trilinear != 0)
        WriteChimeraKeywordLine(
            StoredOptionText(GetTrilinearKeywords(), trilinear, QStringLiteral("Chimera.Trilinear")), out);

    // Falls back to 1, "far". Value 0 is not silent: it writes "surface.cut no", whereas 4 has an
    // empty word and writes no line.
    const qint64 surfaceCut = solver.GetInt64(QStringLiteral("Chimera.SurfaceCut"), 1);
    const QString surfaceCutWord =
        StoredOptionText(GetSurfaceCutKeywords(), surfaceCut, QStringLiteral("Chimera.SurfaceCut"));
    if (!surfaceCutWord.isEmpty())
        out << FillInputLine(QStringLiteral("-sim chimera surface.cut %1\n"), {surfaceCutWord});

    WriteChimeraSwitchLine(solver, "Chimera.ExactWallDistance", "-solve exact.wall.distance\n", out);
    if (solver.GetAutoOverlap())
        WriteOverlapMinimizationLines(solver, out);

    // Both flags are kept because the surface priority at the end applies if either is on, while
    // the tolerances depend on autoForce alone.
    const bool autoLogical = solver.GetAutoLogi();
    const bool autoForce = solver.GetAutoForce();
    if (autoLogical)
        out << QStringLiteral("-sim chimera auto.logical.interpolation\n");
    if (autoForce) {
        out << QStringLiteral("-sim chimera auto.force.overlapping formatted\n");
        const double lengthTolerance = solver.GetSurfaceDistanceTolerance();
        if (IsInputValueSet(lengthTolerance))
            out << FillInputLine(QStringLiteral("-sim chimera auto.length.tolerance %1\n"),
                                 {FormatInputDouble20(lengthTolerance)});
        const double angleTolerance = solver.GetSurfaceAngleTolerance();
        if (IsInputValueSet(angleTolerance))
            out << FillInputLine(QStringLiteral("-sim chimera auto.angle.tolerance.deg %1\n"),
                                 {FormatInputDouble(angleTolerance)});
    }
    // Written only when one of the automatic modes is on, and index 0, "Distance", is left out.
    // For example, 2 becomes "auto.force.index".
    const qint64 priority = solver.GetSurfacePriority();
    if ((autoLogical || autoForce) && priority != 0) {
        const QString priorityWord =
            StoredOptionText(GetSurfacePriorityNames(), priority, QStringLiteral("Chimera.SurfacePriority")).toLower();
        if (!priorityWord.isEmpty())
            out << FillInputLine(QStringLiteral("-sim chimera auto.force.%1\n"), {priorityWord});
    }
}
