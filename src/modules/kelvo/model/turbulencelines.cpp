/*
 * Writes the turbulence settings of the solver record as input-file lines. WriteTurbulenceLines
 * first settles the model and a hybrid model that this model offers, and hands these checked
 * numbers to the helpers so that they agree on them. The model line is assembled from optional
 * pieces, followed by the shield, RSM, scheme, limiter, gradient and free-stream lines. Settings
 * at their default or not entered mostly produce no line, leaving the solver to its own choice.
 */
#include "modules/kelvo/model/solversectionlines.h"

#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/solver.h"
#include "modules/kelvo/model/turbulencetables.h"

#include <QTextStream>

namespace
{

constexpr qint64 kTntModel = 0;
constexpr qint64 kSstModel = 2;
constexpr qint64 kSaModel = 3;
constexpr qint64 kRsmModel = 4;
constexpr qint64 kPansHybridModel = 4;
constexpr qint64 kDefaultTurbulenceJacobian = 1;
constexpr qint64 kSecondTurbulenceOrder = 1;
constexpr qint64 kSubIteratedTurbulenceScheme = 4;
constexpr qint64 kConstFkMethod = 0;

// " %1" with text, or nothing for an empty text: a keyword that names
// nothing leaves no blank behind.
QString BlankJoined(const QString &text)
{
    // The blank belongs to the piece, so the caller can join pieces directly without producing
    // double or trailing blanks.
    return text.isEmpty() ? QString() : FillInputLine(QStringLiteral(" %1"), {text});
}

// The model line: the model keyword with its hybrid model, order and
// options glued on.
QString TurbulenceModelLine(const CSolver &solver, qint64 model, qint64 hybrid)
{
    // The hybrid keywords carry no dot, so it is added here, while the order keywords below bring
    // their own. SST with DDES and second order thus becomes "sst.ddes.2nd".
    const QString hybridKeyword = OptionAt(GetHybridModelKeywords(), hybrid);
    const QString hybridPiece =
        hybridKeyword.isEmpty() ? QString() : FillInputLine(QStringLiteral(".%1"), {hybridKeyword});
    const QString orderPiece =
        StoredOptionText(GetTurbOrderKeywords(), solver.GetTurbOrder(), QStringLiteral("Turb.TurbOrder"));

    // Both corrections are limited to runs without a hybrid model, and each to its own models:
    // mixing layer to SA, compressibility to TNT and SST.
    const bool mixingLayer = model == kSaModel && hybrid == 0
                             && solver.GetBool(QStringLiteral("Turb.MixLayerCorrection"), false);
    const bool compressibility = (model == kTntModel || model == kSstModel)
                                 && solver.GetBool(QStringLiteral("Turb.CompressCorrection"), false) && hybrid == 0;

    QString lengthPiece;
    if (hybrid != 0) {
        // The last entry of the order is 5, "Default", which has no keyword. With it removed, a
        // stored 5 falls back to the first entry, 4, and the line names "sg.delta.sla".
        const QVector<int> lengths = OrderWithoutLastEntry(GetSGSLengthOrder());
        const qint64 length = ListedOrFirst(lengths, solver.GetSGSLength());
        lengthPiece = BlankJoined(OptionAt(GetSGSLengthKeywords(), length));
    }

    QString fkMethodPiece;
    QString fkValuePiece;
    // PANS is offered for SST only, and the fk pieces have a meaning only with it; otherwise both
    // stay empty.
    if (model == kSstModel && hybrid == kPansHybridModel) {
        const qint64 fkMethod = solver.GetFkMethod();
        fkMethodPiece =
            BlankJoined(StoredOptionText(GetFkMethodKeywords(), fkMethod, QStringLiteral("Turb.FkMethod")));
        // A number follows only "fk.const". If the value was not entered, 0.0 is written so that
        // the keyword is not left without its number.
        if (!fkMethodPiece.isEmpty() && fkMethod == kConstFkMethod) {
            const double fkValue = solver.GetFkValue();
            fkValuePiece = IsInputValueSet(fkValue)
                               ? FillInputLine(QStringLiteral(" %1"), {FormatInputDouble10(fkValue)})
                               : QStringLiteral(" 0.0");
        }
    }

    // The eight placeholders stand side by side because each optional piece brings its own dot or
    // blank; a blank added here would split the model keyword.
    return FillInputLine(QStringLiteral("-solve model.tu %1%2%3%4%5%6%7%8\n"),
                         {OptionAt(GetTurbModelKeywords(), model), hybridPiece, orderPiece,
                          mixingLayer ? QStringLiteral(" mlc") : QString(),
                          compressibility ? QStringLiteral(" compression.correction") : QString(), lengthPiece,
                          fkMethodPiece, fkValuePiece});
}

void WriteHybridShieldLine(const CSolver &solver, qint64 hybrid, QTextStream &out)
{
    const qint64 shield = solver.GetGISShield();
    const double distance = solver.GetGISWallDistanceValue();
    // The line needs a hybrid model, a shield other than "None", the wall-distance switch and an
    // entered distance. A distance of exactly 0 is accepted; a negative one is not.
    if (hybrid == 0 || shield == 0 || !solver.GetGISWallDistanceShield()
        || !IsInputValueSet(distance) || distance < 0.0)
        return;
    const QString keyword = StoredOptionText(GetGISShieldKeywords(), shield, QStringLiteral("Turb.GISShield"));
    out << FillInputLine(QStringLiteral("-solve hybrid.shield %1 %2\n"), {FormatInputDouble10(distance), keyword});
}

void WriteTurbulenceSchemeLines(const CSolver &solver, QTextStream &out)
{
    const QVector<int> &schemes = GetTurbSchemeOrder();
    const qint64 scheme = ListedOrFirst(schemes, solver.GetTurbScheme());
    // 0 is "Mean Flow": the turbulence equations follow the mean-flow scheme, and the line is left
    // out.
    if (scheme != 0) {
        // Schemes have no keyword table, so the display name in lower case serves as the keyword:
        // "DDADII" becomes "ddadii". Only that scheme is followed by a sub-iteration count.
        const QString name = OptionAt(GetTurbSchemeNames(), scheme).toLower();
        if (scheme == kSubIteratedTurbulenceScheme)
            out << FillInputLine(
                QStringLiteral("-solve scheme.tu %1 %2\n"),
                {name, FormatInputInteger(solver.GetTurbSubIterAmount())});
        else
            out << FillInputLine(QStringLiteral("-solve scheme.tu %1\n"), {name});
    }

    const QVector<int> &limiters = GetTurbLimiterOrder();
    const qint64 limiter =
        ReadListedOption(solver, QStringLiteral("Turb.TurbLimiter"), FirstListed(limiters), limiters);
    // A limiter is written for the second order only, and 0, "Mean Flow", again means no line. The
    // keyword is the display name in lower case, such as "koren".
    if (solver.GetTurbOrder() == kSecondTurbulenceOrder && limiter != 0)
        out << FillInputLine(QStringLiteral("-solve limiter.tu %1\n"),
                             {OptionAt(GetTurbLimiterNames(), limiter).toLower()});
}

// Any TurbRHS other than 1 gives "thin.layer", whatever TurbLHS holds. With TurbRHS 1, TurbLHS
// decides: 1 gives "metrics", anything else "thin.metrics".
QString ViscousGradientWord(const CSolver &solver)
{
    if (solver.GetTurbRHS() != 1)
        return QStringLiteral("thin.layer");
    return solver.GetInt64(QStringLiteral("Turb.TurbLHS"), 0) == 1 ? QStringLiteral("metrics")
                                                                   : QStringLiteral("thin.metrics");
}

} // namespace

void WriteTurbulenceLines(const CSolver &solver, QTextStream &out)
{
    // The model has to be settled first, because the list of hybrid models depends on it. With a
    // stored SA and DDES, the list is {0} and the hybrid model becomes 0.
    const QVector<int> &models = GetTurbModelOrder();
    const qint64 model = ListedOrFirst(models, solver.GetTurbModel());
    // A hybrid model the turbulence model does not offer is written as none.
    const qint64 hybrid = ListedOrFirst(GetHybridModelOrder(model), solver.GetHybridModel());

    const qint64 jacobian = solver.GetTurbConvectionJacobian();
    // The default, 1, has an empty keyword and needs no line; a stored 0 is written as "2021".
    if (jacobian != kDefaultTurbulenceJacobian) {
        const QString keyword = StoredOptionText(GetTurbConvectionJacobianKeywords(), jacobian,
                                                 QStringLiteral("Turb.ConvectionJacobian"));
        if (!keyword.isEmpty())
            out << FillInputLine(QStringLiteral("-solve convjacs.tu %1\n"), {keyword});
    }

    out << TurbulenceModelLine(solver, model, hybrid);
    WriteHybridShieldLine(solver, hybrid, out);

    // The choice is looked at for RSM only, so one left in the record from an earlier model has no
    // effect on the file.
    if (model == kRsmModel) {
        const qint64 realize = solver.GetRealizeRSM();
        if (realize == 1)
            out << QStringLiteral("-solve realize.rsm.simple\n");
        else if (realize == 0)
            out << QStringLiteral("-solve realize.rsm.omin\n");
    }

    WriteTurbulenceSchemeLines(solver, out);
    out << FillInputLine(QStringLiteral("-solve visgrad %1\n"), {ViscousGradientWord(solver)});

    const double viscosity = solver.GetTurbViscousity();
    // The entered viscosity goes out under "dnu" for SA and "mt" for the other models. An unset
    // value is skipped, since its marker would otherwise reach the solver as a real number.
    if (IsInputValueSet(viscosity))
        out << FillInputLine(QStringLiteral("-solve %1 %2\n"),
                             {model == kSaModel ? QStringLiteral("dnu") : QStringLiteral("mt"),
                              FormatInputDouble(viscosity)});
    const double intensity = solver.GetTurbIntensity();
    if (IsInputValueSet(intensity))
        out << FillInputLine(QStringLiteral("-solve ti %1\n"), {FormatInputDouble(intensity)});
}
