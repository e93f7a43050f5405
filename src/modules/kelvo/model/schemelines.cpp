/*
 * Turns a solver's stored numerical settings into the "-solve ..." lines of its input text.
 * ReadSolverSectionChoices picks the choices that several groups of lines depend on, and the
 * caller hands them to WriteNumericalSchemeLines, which reads the remaining scheme settings
 * itself. Stored values are checked against the order lists of the scheme tables before they index
 * a keyword list. The helpers then append to one stream in a fixed order, and many leave a line
 * out when its value is unset, out of range or has no effect.
 */
#include "modules/kelvo/model/solversectionlines.h"

#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/solver.h"

#include <QTextStream>

#include <cmath>

namespace
{

// These are stored values, and so positions in the lists of schemetables.cpp; they must change if
// entries there move. MAPS needs two constants because it is entry 3 of the fluxes but entry 4 of
// the Jacobians.
constexpr qint64 kExplicitMethod = 0;
constexpr qint64 kImplicitWithB2Method = 2;
constexpr qint64 kSubIteratedImplicitScheme = 4;
constexpr qint64 kMP4SpatialOrder = 4;
constexpr qint64 kMP5SpatialOrder = 5;
constexpr qint64 kWENO5SpatialOrder = 6;
constexpr qint64 kMapsConvectionFlux = 3;
constexpr qint64 kMapsConvectionJacobian = 4;
constexpr qint64 kChemistryPhysicalModel = 4;
constexpr qint64 kTurbulentEquationSet = 2;

// What the scheme lines read besides the section's choices.
struct SSchemeSettings
{
    // ReadSchemeSettings assigns every field, so these initial values do not reach the written
    // lines.
    qint64 method = 1;
    qint64 explicitScheme = 0;
    qint64 implicitScheme = 1;
    qint64 subType = 2;
    qint64 limiter = 4;
    qint64 flux = 0;
    qint64 jacobian = 0;
    qint64 blendFunction = 0;
};

SSchemeSettings ReadSchemeSettings(const CSolver &solver)
{
    SSchemeSettings s;
    const QVector<int> &methods = GetMethodOrder();
    // A stored value outside the list becomes the list's first entry. A method of 7 therefore
    // reads as 0, which selects the explicit scheme.
    s.method = ListedOrFirst(methods, solver.GetMethod());
    const QVector<int> &explicitSchemes = GetExplicitSchemeOrder();
    s.explicitScheme = ReadListedOption(solver, QStringLiteral("Numerical.ExplicitNumericalScheme"),
                                        FirstListed(explicitSchemes), explicitSchemes);
    const QVector<int> &implicitSchemes = GetImplicitSchemeOrder();
    s.implicitScheme = ListedOrFirst(implicitSchemes, solver.GetImplicitNumericalScheme());
    // Takes "Default" (3) off the end, since at solver level there is nothing further up to
    // follow. A stored 3 then falls back to the first entry, 2, written as "char".
    const QVector<int> subTypes = OrderWithoutLastEntry(GetSpatialOrderSubTypeOrder());
    s.subType = ListedOrFirst(subTypes, solver.GetSpatialOrderSubType());
    const QVector<int> &limiters = GetLimiterOrder();
    s.limiter = ListedOrFirst(limiters, solver.GetLimiter());
    const QVector<int> &fluxes = GetConvectionFluxOrder();
    s.flux = ReadListedOption(solver, QStringLiteral("Numerical.ConvectionFlux"), FirstListed(fluxes), fluxes);
    const QVector<int> &jacobians = GetConvectionJacobianOrder();
    s.jacobian =
        ReadListedOption(solver, QStringLiteral("Numerical.ConvectionJacobian"), FirstListed(jacobians), jacobians);
    // "Default" (6) is likewise removed from the accepted values, and a missing key reads as 0,
    // which writes no hybrid line.
    s.blendFunction = ReadListedOption(solver, QStringLiteral("Numerical.HybridBlendFunction"), 0,
                                       OrderWithoutLastEntry(GetHybridBlendFunctionOrder()));
    return s;
}

// Used for lists without keywords of their own: "RK3.TVD" is written as "rk3.tvd". Rewording such
// a display text therefore changes the solver's input as well.
QString LowerCasedText(const QStringList &texts, qint64 value)
{
    return OptionAt(texts, value).toLower();
}

void WriteEquationSetLine(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out)
{
    // Model 0 gets its prefix only when Pexal runs. Turbulent flow with model 0 gives
    // "spg.turbulent" there and plain "turbulent" otherwise, while model 4 gives "mcg.turbulent"
    // in both cases.
    const QString prefix = solver.IsRunningPexal() || choices.physicalModel != 0
                               ? OptionAt(GetPhysicalModelKeywords(), choices.physicalModel)
                               : QString();
    static const QStringList words = {QStringLiteral("inviscid"), QStringLiteral("laminar"),
                                      QStringLiteral("turbulent")};
    // An equation set outside the three words writes no line at all, rather than a prefix with
    // nothing after it.
    bool known = false;
    const QString word = OptionAt(words, choices.equationSet, &known);
    if (known)
        out << FillInputLine(QStringLiteral("-solve equationset %1%2\n"), {prefix, word});
}

void WriteSchemeAndOrderLines(const CSolver &solver, const SSolverSectionChoices &choices, const SSchemeSettings &s,
                              QTextStream &out)
{
    // Methods 1 and 2 both take the implicit scheme; 2 only adds the b2 line further down. The
    // explicit scheme is read in every case but written only for method 0.
    if (s.method != kExplicitMethod) {
        const QString word = LowerCasedText(GetImplicitSchemeNames(), s.implicitScheme);
        // Only DDADII carries a count, so a missing sub-iteration key gives "-solve scheme ddadii
        // 1".
        if (s.implicitScheme == kSubIteratedImplicitScheme)
            out << FillInputLine(
                QStringLiteral("-solve scheme %1 %2\n"),
                {word, FormatInputInteger(solver.GetInt64(QStringLiteral("Numerical.SubIterAmount"), 1))});
        else
            out << FillInputLine(QStringLiteral("-solve scheme %1\n"), {word});
    } else {
        out << FillInputLine(QStringLiteral("-solve scheme %1\n"),
                             {LowerCasedText(GetExplicitSchemeNames(), s.explicitScheme)});
    }
    if (s.method == kImplicitWithB2Method)
        out << QStringLiteral("-solve b2\n");

    // The high orders are joined to a sub-type, as in "weno5.char". The others stand alone, as in
    // "uw2", and their stored sub-type is ignored.
    const qint64 order = choices.spatialOrder;
    const bool highOrder = order == kMP4SpatialOrder || order == kMP5SpatialOrder || order == kWENO5SpatialOrder;
    const QString orderKeyword = OptionAt(GetSpatialOrderKeywords(), order);
    const QString orderText =
        highOrder ? FillInputLine(QStringLiteral("%1.%2"),
                                  {orderKeyword, OptionAt(GetSpatialOrderSubTypeKeywords(), s.subType)})
                  : orderKeyword;
    out << FillInputLine(QStringLiteral("-solve order %1\n"), {orderText});

    const double epsilon = solver.GetSpatialOrderEpsilon();
    // MP5 is left out on purpose of the condition: it is a high order, yet no epsilon line is
    // written for it even when a value is set.
    if ((order == kMP4SpatialOrder || order == kWENO5SpatialOrder) && IsInputValueSet(epsilon))
        out << FillInputLine(QStringLiteral("-solve %1.epsilon %2\n"),
                             {order == kMP4SpatialOrder ? QStringLiteral("mp4") : QStringLiteral("weno5"),
                              FormatInputDouble15(epsilon)});

    // First order (0) writes no limiter line, whatever limiter is stored.
    if (order != 0) {
        const QString limiter = LowerCasedText(GetLimiterNames(), s.limiter);
        const double parameter = solver.GetLimiterParameter();
        // Entries 0 ("None") and 1 ("1st") are written without a parameter even if one is set.
        // From 2 on, a set parameter follows the name.
        if (s.limiter > 1 && IsInputValueSet(parameter))
            out << FillInputLine(QStringLiteral("-solve limiter %1 %2\n"), {limiter, FormatInputDouble(parameter)});
        else
            out << FillInputLine(QStringLiteral("-solve limiter %1\n"), {limiter});
    }
}

// " delta=%1" for the maps entry with a set, positive delta.
QString DeltaSuffix(bool isMaps, double delta)
{
    // Written as !(delta > 0.0) rather than delta <= 0.0, so that a NaN is turned away too. The
    // returned text brings its own leading space, which keeps the line free of a trailing one when
    // there is no delta.
    if (!isMaps || !IsInputValueSet(delta) || !(delta > 0.0))
        return QString();
    return FillInputLine(QStringLiteral(" delta=%1"), {FormatInputDouble(delta)});
}

void WriteConvectionLines(const CSolver &solver, const SSchemeSettings &s, QTextStream &out)
{
    // Both convection lines are written for every solver, also when the settings hold their
    // defaults. The unset marker as fallback makes a missing delta key give no suffix.
    out << FillInputLine(
        QStringLiteral("-solve convrhs %1%2\n"),
        {OptionAt(GetConvectionFluxKeywords(), s.flux).toLower(),
         DeltaSuffix(s.flux == kMapsConvectionFlux,
                     solver.GetDouble(QStringLiteral("Numerical.ConvectionFluxDelta"), kInputValueUnset))});
    out << FillInputLine(
        QStringLiteral("-solve convjacs %1%2\n"),
        {OptionAt(GetConvectionJacobianKeywords(), s.jacobian).toLower(),
         DeltaSuffix(s.jacobian == kMapsConvectionJacobian,
                     solver.GetDouble(QStringLiteral("Numerical.ConvectionJacobianDelta"), kInputValueUnset))});
}

void WriteRelaxationLine(const CSolver &solver, const QString &key, const QString &pattern, QTextStream &out)
{
    // A factor outside 0 to 2 is dropped, not clamped: 2.5 writes no line, while 0 and 2
    // themselves are written. A missing key reads as unset and writes nothing either.
    const double factor = solver.GetDouble(key, kInputValueUnset);
    if (IsInputValueSet(factor) && factor >= 0.0 && factor <= 2.0)
        out << FillInputLine(pattern, {FormatInputDouble(factor)});
}

void WriteRelaxationLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out)
{
    WriteRelaxationLine(solver, QStringLiteral("Numerical.MFSOR"), QStringLiteral("-solve sor.mf %1\n"), out);
    // The turbulence and chemistry factors are written only when the chosen equations include
    // them, so values left in the settings from an earlier choice do not reach the solver.
    if (choices.equationSet == kTurbulentEquationSet)
        WriteRelaxationLine(solver, QStringLiteral("Numerical.TurbSOR"), QStringLiteral("-solve sor.tu %1\n"), out);
    if (choices.physicalModel == kChemistryPhysicalModel)
        WriteRelaxationLine(solver, QStringLiteral("Numerical.NEQSOR"), QStringLiteral("-solve sor.neq %1\n"), out);
}

void WriteHybridAndModeLines(const CSolver &solver, const SSolverSectionChoices &choices, const SSchemeSettings &s,
                             QTextStream &out)
{
    // With blend function 0 the central order and sigma are not written, even if they are stored.
    if (s.blendFunction != 0) {
        const QString centralOrder =
            StoredOptionText(GetHybridCentralOrderKeywords(),
                             solver.GetInt64(QStringLiteral("Numerical.HybridCentralOrder"), 0),
                             QStringLiteral("Numerical.HybridCentralOrder"));
        // A central order outside its table leaves no dangling point.
        const QString blendKeyword = OptionAt(GetHybridBlendFunctionKeywords(), s.blendFunction);
        // "ducros" with a central order of "4th" gives "ducros.4th".
        const QString blend = centralOrder.isEmpty()
                                  ? blendKeyword
                                  : FillInputLine(QStringLiteral("%1.%2"), {blendKeyword, centralOrder});
        const double sigma = solver.GetHybridSigma0();
        const QString sigmaText =
            IsInputValueSet(sigma) ? FillInputLine(QStringLiteral(" %1"), {FormatInputDouble10(sigma)}) : QString();
        out << FillInputLine(QStringLiteral("-solve hybrid.central.upwind %1%2\n"), {blend, sigmaText});
    }

    // The mode is off when its key is missing, but uniform.dt is on when its own key is missing.
    // Switching the mode on alone therefore writes "-solve axisymmetric uniform.dt".
    if (solver.GetBool(QStringLiteral("Numerical.AxisymmetricMode"), false)) {
        const double angle = solver.GetDouble(QStringLiteral("Numerical.AxisymmetricAngleDeg"), kInputValueUnset);
        const QString angleText =
            IsInputValueSet(angle) ? FillInputLine(QStringLiteral(" angle.deg %1"), {FormatInputDouble(angle)})
                                   : QString();
        if (solver.GetBool(QStringLiteral("Numerical.UniformDT"), true))
            out << FillInputLine(QStringLiteral("-solve axisymmetric uniform.dt%1\n"), {angleText});
        else
            out << FillInputLine(QStringLiteral("-solve axisymmetric%1\n"), {angleText});
    }

    // With the MCG model the line is held back even when the setting is on.
    if (solver.GetBool(QStringLiteral("Numerical.LowMachPreconditioning"), false)
        && choices.physicalModel != kChemistryPhysicalModel)
        out << QStringLiteral("-solve precondition\n");
}

void WriteIncrementFactorLine(double factor, const QString &pattern, QTextStream &out)
{
    // The exact comparison suits the value 1.0, which a double holds exactly. Any other factor,
    // however close, is written.
    if (factor != 1.0)
        out << FillInputLine(pattern, {FormatInputDouble(factor)});
}

// The letters of a sweep order, least significant digit first: 1 i, 2 j,
// any other digit k; a dot in front for a negative order.
QString SweepOrderText(qint64 stored)
{
    // The magnitude as an unsigned value: that of the lowest 64-bit integer
    // fits, where a signed one would overflow.
    auto n = static_cast<quint64>(std::fabs(static_cast<double>(stored)));
    // Taking digits from the right reverses them: 321 gives "ijk", 123 gives "kji" and -321 gives
    // ".ijk". A stored 0 skips the loop and gives an empty text, which the caller tests for.
    QString letters;
    while (n != 0) {
        const quint64 digit = n % 10;
        letters += digit == 1 ? QLatin1Char('i') : digit == 2 ? QLatin1Char('j') : QLatin1Char('k');
        n /= 10;
    }
    return stored < 0 ? FillInputLine(QStringLiteral(".%1"), {letters}) : letters;
}

void WriteIterationLines(const CSolver &solver, QTextStream &out)
{
    WriteIncrementFactorLine(solver.GetDeltaQMass(), QStringLiteral("-solve dq.mss.factor %1\n"), out);
    WriteIncrementFactorLine(solver.GetDeltaQMom(), QStringLiteral("-solve dq.mom.factor %1\n"), out);
    WriteIncrementFactorLine(solver.GetDeltaQEnergy(), QStringLiteral("-solve dq.nrg.factor %1\n"), out);
    WriteIncrementFactorLine(solver.GetDeltaQTurb(), QStringLiteral("-solve dq.trb.factor %1\n"), out);
    // The phi factor is written for Pexal alone; for other solvers a stored value is ignored.
    if (solver.IsRunningPexal())
        WriteIncrementFactorLine(solver.GetDeltaQPhi(), QStringLiteral("-solve dq.phi.factor %1\n"), out);

    // A sweep order of 0 names no direction: the keyword alone would leave
    // the solver without its value.
    const qint64 sweep = solver.GetSweepOrder();
    const QString sweepLetters = SweepOrderText(sweep);
    // Only a stored 123 is left out as needing no line. Its negative, -123, differs from it and is
    // written as ".kji".
    if (sweep != 123 && !sweepLetters.isEmpty())
        out << FillInputLine(QStringLiteral("-solve sweep %1\n"), {sweepLetters});

    const qint64 levels = solver.GetMultigridLevel();
    if (levels > 1) {
        // An optional count in the middle of the line: 0 drops it. Three levels with the other
        // defaults begin "multigrid 3 2 6 3", and a defect count of 1 makes that "multigrid 3 2 1
        // 6 3", which is why the number brings its own leading space.
        const qint64 defect = solver.GetInt64(QStringLiteral("Numerical.MultigridDefectIterations"), 0);
        out << FillInputLine(
            QStringLiteral("-solve multigrid %1 %2%3 %4 %5 %6\n"),
            {FormatInputInteger(levels),
             FormatInputInteger(solver.GetInt64(QStringLiteral("Numerical.MultigridFineToCoarseIterations"), 2)),
             defect != 0 ? FillInputLine(QStringLiteral(" %1"), {FormatInputInteger(defect)}) : QString(),
             FormatInputInteger(solver.GetInt64(QStringLiteral("Numerical.MultigridCoarsestIterations"), 6)),
             FormatInputInteger(solver.GetInt64(QStringLiteral("Numerical.MultigridCoarseToFineIterations"), 3)),
             solver.GetBool(QStringLiteral("Numerical.MultigridDamp"), false) ? QStringLiteral(" damp")
                                                                              : QString()});
        // Read inside the multigrid branch, so a single-level run writes no init line. The line
        // repeats the number of levels before its iterations.
        const qint64 init = solver.GetInt64(QStringLiteral("Numerical.MultigridInitIterations"), 0);
        if (init > 0)
            out << FillInputLine(QStringLiteral("-solve multigrid.init %1 %2\n"),
                                 {FormatInputInteger(levels), FormatInputInteger(init)});
    }

    static const QStringList directions = {QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("k")};
    for (int direction = 0; direction < directions.size(); ++direction) {
        // The key ends in the index, not the letter: "Numerical.ExcludedTimeStepCalculation0"
        // stands for "i". Each flag that is set writes its own line, so up to three can appear.
        if (solver.GetBool(QStringLiteral("Numerical.ExcludedTimeStepCalculation%1").arg(direction), false))
            out << FillInputLine(QStringLiteral("-solve no.dt.sweep %1\n"), {directions.at(direction)});
    }
}

} // namespace

// Call this before WriteNumericalSchemeLines, which takes the result as given and uses its values
// as list positions without checking them again.
SSolverSectionChoices ReadSolverSectionChoices(const CSolver &solver)
{
    SSolverSectionChoices choices;
    // A missing key reads as turbulent, an unlisted value as the first entry.
    choices.equationSet = ListedOrFirst(GetEquationSetOrder(), solver.GetEquationSet());
    const QVector<int> &models = GetPhysicalModelOrder();
    choices.physicalModel = ListedOrFirst(models, solver.GetPhysicalModel());
    // "Default" (3) lets a zone follow the solver; at solver level it falls
    // back like any value the solver level does not offer.
    const QVector<int> orders = OrderWithoutLastEntry(GetSpatialOrderOrder());
    // A missing key reads as 2, written as "uw3", but a stored 3 is not in the shortened list and
    // becomes the first entry, 0, written as "1st".
    choices.spatialOrder = ListedOrFirst(orders, solver.GetInt64(QStringLiteral("Numerical.SpatialOrder"), 2));
    const QVector<int> &marchings = GetTimeMarchingOrder();
    choices.timeMarching = ListedOrFirst(marchings, solver.GetTimeMarching());
    return choices;
}

void WriteNumericalSchemeLines(const CSolver &solver, const SSolverSectionChoices &choices, QTextStream &out)
{
    // Read once up front, so that all the groups below work from the same checked values.
    const SSchemeSettings settings = ReadSchemeSettings(solver);
    WriteEquationSetLine(solver, choices, out);
    WriteSchemeAndOrderLines(solver, choices, settings, out);
    WriteConvectionLines(solver, settings, out);
    // Relaxation factors are written for the implicit methods only; an explicit run leaves them
    // out even if they are set.
    if (settings.method != kExplicitMethod)
        WriteRelaxationLines(solver, choices, out);
    WriteHybridAndModeLines(solver, choices, settings, out);
    WriteIterationLines(solver, out);
}
