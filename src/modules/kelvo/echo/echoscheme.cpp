// The numerical scheme read back from the echo: time integration with its
// sub-iterations, sweep order, convective flux and Jacobian with their
// deltas, turbulence scheme and terms, spatial order and limiters, the
// axisymmetric mode, and the spatial order of the import's zones.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/chemistrytables.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/solver.h"
#include "modules/kelvo/model/turbulencetables.h"

namespace
{
// Feeds the lines of the scheme section one by one to CSchemeReader, which picks a reader by the
// line's label or by a phrase in it and stores what it finds in the solver or a zone. The b2
// remark, the axisymmetric and uniform time step flags and the angle are held in members until
// Finish. Finish has to come after the last line, because it settles the implicit method and
// compares the zones' orders with the solver's final ones.
constexpr double kSchemeUnset = 999999.0;
// The value a zone holds when it has no order of its own, for the spatial order and its sub-type
// alike.
constexpr qint64 kSchemeZoneDefault = 3;
// This and the next are values of the solver's method; the explicit schemes use 0.
constexpr qint64 kSchemeImplicit = 1;
constexpr qint64 kSchemeImplicitWithB2 = 2;
// The scheme whose third word is a sub-iteration count, in the mean flow table and the turbulence
// table alike.
constexpr qint64 kSchemeSubIterated = 4;

// The first word of the value, against the table's display names
// lower-cased; the word itself is compared as written.
qint64 SchemeNameValue(const QVector<int> &order, const QStringList &names, const QString &word)
{
    return EchoSettings::OptionValue(order, names, word, EchoSettings::EOptionMatch::LowerCasedText);
}

// The number after "epsilon = "; false when there is none.
bool ReadSchemeEpsilon(const QString &line, double *epsilon)
{
    // The marker counts with its blanks, so the line has to be passed as echoed, before any blanks
    // are taken out.
    QString text = EchoSettings::TextAfterMarker(line, QStringLiteral("epsilon = "));
    text = EchoSettings::Tokens(text).value(0);
    text.remove(QLatin1Char(' '));
    return EchoSettings::ReadDouble(text, epsilon);
}

// "k j i" or "k;j;i" as 321; -1 for anything but the three letters once each.
qint64 SchemeSweepOrder(QString text)
{
    // With i as 1, j as 2 and k as 3, "k;j;i" becomes "kji" and builds up 3, 32, 321.
    text.remove(QLatin1Char(';'));
    text.remove(QLatin1Char(' '));
    if (text.size() != 3)
        return -1;
    qint64 order = 0;
    for (int n = 0; n < 3; ++n) {
        const int digit = QStringLiteral("ijk").indexOf(text.at(n)) + 1;
        // Another letter is not found and gives digit 0. A repeated one is found at its earlier
        // place: in "iij" the second i is found at 0 instead of 1.
        if (digit == 0 || text.indexOf(text.at(n)) != n)
            return -1;
        order = order * 10 + digit;
    }
    return order;
}

// Used for one pass: ReadLine for each line in order, then Finish once. It keeps a reference to
// the simulation's solver, so the simulation must outlive it.
class CSchemeReader
{
public:
    explicit CSchemeReader(CKelvoSimulation &simulation) : m_solver(simulation.GetSolver()), m_zones(simulation) {}

    void ReadLine(const QString &stored)
    {
        const QString line = EchoSettings::StripHashes(stored);
        // Whole phrases are looked for before the label is used, since these lines are known by
        // their wording.
        if (line.contains(QLatin1String("Not using b2 scheme"))) {
            m_b2 = false;
            return;
        }
        const EchoSettings::SLabelValue split = EchoSettings::SplitLabelValue(line);
        if (line.contains(QLatin1String("No virtual time step calculation in:"))) {
            // "j" gives 1 and sets the key ending in "Calculation1"; a word other than i, j or k
            // stores nothing.
            const int direction = QStringList{QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("k")}.indexOf(
                EchoSettings::Tokens(split.value.trimmed()).value(0));
            if (direction >= 0)
                m_solver.SetBool(QStringLiteral("Numerical.ExcludedTimeStepCalculation%1").arg(direction), true,
                                 false);
            return;
        }
        const QStringList words = EchoSettings::Tokens(split.value);
        // Labels are compared whole, so "Limiter" and "Limiter for turbulence" can't be mistaken
        // for each other further down.
        if (split.label == QLatin1String("Dimensions"))
            ReadDimensions(line);
        else if (split.label == QLatin1String("Sweeps"))
            ReadSweeps(split.value);
        else if (split.label == QLatin1String("MF/NS Scheme"))
            ReadMeanFlowScheme(words);
        else if (split.label == QLatin1String("Realizability"))
            EchoSettings::StoreOption(m_solver, QStringLiteral("Turb.RealizeRSM"), GetRealizeRSMOrder(),
                                      GetRealizeRSMNames(), split.value.trimmed(),
                                      EchoSettings::EOptionMatch::LowerCasedText, 0);
        else if (split.label == QLatin1String("Turbulence Scheme"))
            ReadTurbulenceScheme(line, words);
        else if (split.label == QLatin1String("Convection RHS"))
            ReadConvection(line, GetConvectionFluxOrder(), GetConvectionFluxKeywords(),
                           QStringLiteral("Numerical.ConvectionFlux"), QStringLiteral("Numerical.ConvectionFluxDelta"));
        else if (split.label == QLatin1String("Convection Jacs"))
            ReadConvection(line, GetConvectionJacobianOrder(), GetConvectionJacobianKeywords(),
                           QStringLiteral("Numerical.ConvectionJacobian"),
                           QStringLiteral("Numerical.ConvectionJacobianDelta"));
        else
            ReadOtherLabel(line, split, words);
    }

    // The stores that follow the last line, also without a section.
    void Finish()
    {
        m_solver.SetBool(QStringLiteral("Numerical.AxisymmetricMode"), m_axisymmetric, false);
        m_solver.SetBool(QStringLiteral("Numerical.UniformDT"), m_uniformTimeStep, true);
        m_solver.SetDouble(QStringLiteral("Numerical.AxisymmetricAngleDeg"), m_angle, kSchemeUnset);
        // The method is raised from 1 to 2 only here. The remark that b2 is not used may follow
        // the scheme's line, and ReadMeanFlowScheme tests for 1 when it looks for the
        // sub-iterations.
        if (m_solver.GetMethod() == kSchemeImplicit && m_b2)
            m_solver.SetMethod(kSchemeImplicitWithB2);

        // A zone keeps an order of its own only where it differs.
        const qint64 order = m_solver.GetInt64(QStringLiteral("Numerical.SpatialOrder"), 2);
        const qint64 subType = m_solver.GetInt64(QStringLiteral("Numerical.SpatialOrderSubType"),
                                                 FirstListed(GetSpatialOrderSubTypeOrder()));
        for (CZone *zone : m_zones.Zones()) {
            // With a solver order of 2, a zone that read 2 goes back to 3 and follows the solver,
            // while a zone that read 1 keeps it. This waits for the end because the zone lines may
            // come before the solver's own order.
            if (zone->GetIntOption(QStringLiteral("1D"), QStringLiteral("SpatialOrder"), kSchemeZoneDefault) == order)
                zone->SetSpatialOrder(kSchemeZoneDefault);
            if (zone->GetIntOption(QStringLiteral("1D"), QStringLiteral("SpatialOrderSubType"), kSchemeZoneDefault)
                == subType)
                zone->SetSpatialOrderSubType(kSchemeZoneDefault);
        }
    }

private:
    void ReadDimensions(const QString &line)
    {
        // Both flags are set anew by each such line, so the last one counts.
        m_axisymmetric = line.contains(QLatin1String("axisymmetric"));
        m_uniformTimeStep = line.contains(QLatin1String("uniform.dt"));
        const QLatin1String marker("angle.deg");
        const int at = line.indexOf(marker);
        if (at < 0)
            return;
        QString text = line.mid(at + marker.size());
        // "angle.deg=5.0, ..." has its "=" and "," turned into blanks, which leaves "5.0" as the
        // first word. If that is no number, m_angle keeps what it had.
        text.replace(QLatin1Char('='), QLatin1Char(' '));
        text.replace(QLatin1Char(','), QLatin1Char(' '));
        double angle = 0.0;
        if (EchoSettings::ReadDouble(EchoSettings::Tokens(text.trimmed()).value(0), &angle))
            m_angle = angle;
    }

    void ReadSweeps(const QString &value)
    {
        const qint64 order = SchemeSweepOrder(value);
        // An order that can't be read is -1 and leaves the solver's value alone.
        if (order > 0)
            m_solver.SetInt64(QStringLiteral("Numerical.SweepOrder"), order, 123);
    }

    void ReadMeanFlowScheme(const QStringList &words)
    {
        const QString word = words.value(0);
        // The same word is tried in the implicit and then in the explicit table, and the match
        // also sets the method. If both held it, the explicit one would stand. A word in neither
        // leaves scheme and method as they were.
        const qint64 implicitScheme = SchemeNameValue(GetImplicitSchemeOrder(), GetImplicitSchemeNames(), word);
        if (implicitScheme >= 0) {
            m_solver.SetInt64(QStringLiteral("Numerical.ImplicitNumericalScheme"), implicitScheme,
                              FirstListed(GetImplicitSchemeOrder()));
            m_solver.SetMethod(kSchemeImplicit);
        }
        const qint64 explicitScheme = SchemeNameValue(GetExplicitSchemeOrder(), GetExplicitSchemeNames(), word);
        if (explicitScheme >= 0) {
            m_solver.SetInt64(QStringLiteral("Numerical.ExplicitNumericalScheme"), explicitScheme,
                              FirstListed(GetExplicitSchemeOrder()));
            m_solver.SetMethod(0);
        }
        // Read back from the solver and not taken from the match above, so the count is also
        // picked up when the word was unknown but the solver already holds the sub-iterated
        // scheme. The count is the third word of the value.
        const qint64 stored = m_solver.GetInt64(QStringLiteral("Numerical.ImplicitNumericalScheme"),
                                                FirstListed(GetImplicitSchemeOrder()));
        qint64 iterations = 0;
        if (m_solver.GetMethod() == kSchemeImplicit && stored == kSchemeSubIterated
            && EchoSettings::ReadInt64(words.value(2), &iterations))
            m_solver.SetSubIterAmount(iterations);
    }

    // The turbulence scheme's own sub-iterations are the record's turbulence
    // key, the one its input line is written from.
    void ReadTurbulenceScheme(const QString &line, const QStringList &words)
    {
        // 0 stands for a turbulence scheme that follows the mean flow; the line then has no scheme
        // name to look up.
        if (line.contains(QLatin1String("follows MF/NS scheme"))) {
            m_solver.SetTurbScheme(0);
            return;
        }
        const qint64 scheme = SchemeNameValue(GetTurbSchemeOrder(), GetTurbSchemeNames(), words.value(0));
        if (scheme < 0)
            return;
        m_solver.SetTurbScheme(scheme);
        if (scheme == kSchemeSubIterated)
            EchoSettings::StoreInt64(m_solver, QStringLiteral("Turb.TurbSubIterAmount"), words.value(2), 1);
    }

    // "ausm.up delta 0.25": the keyword first, then "delta" and its number at
    // an odd position.
    void ReadConvection(QString line, const QVector<int> &order, const QStringList &keywords, const QString &key,
                        const QString &deltaKey)
    {
        // "delta = 0.25" loses its "=" so that the number comes right after the keyword. The line
        // is then split again, because the value split by the caller still holds the sign.
        line.remove(QLatin1Char('='));
        const QStringList words = EchoSettings::Tokens(EchoSettings::SplitLabelValue(line).value.trimmed());
        EchoSettings::StoreOption(m_solver, key, order, keywords, words.value(0).toLower(),
                                  EchoSettings::EOptionMatch::LowerCasedText, FirstListed(order));
        // For "ausm.up delta 0.25" position 1 is "delta" and position 2 its number. The bound
        // keeps position + 1 inside the list, and a last word without a partner is ignored.
        for (int position = 1; position < words.size() - 1; position += 2) {
            if (words.at(position).toLower() == QLatin1String("delta"))
                EchoSettings::StoreDouble(m_solver, deltaKey, words.at(position + 1), kSchemeUnset);
        }
    }

    void ReadOtherLabel(const QString &line, const EchoSettings::SLabelValue &split, const QStringList &words)
    {
        // Matched against the whole line and not just the value. There is no return, so the line
        // still goes through the checks below.
        if (split.label == QLatin1String("Turbulent Jacs"))
            EchoSettings::StoreOption(m_solver, QStringLiteral("Turb.ConvectionJacobian"), {0, 1},
                                      GetTurbConvectionJacobianKeywords(), line,
                                      EchoSettings::EOptionMatch::ContainsNonEmptyKeyword, 1);
        if (line.contains(QLatin1String("Diffusion Central-Differencing"))) {
            // The last word of the line names the terms.
            ReadDiffusionTerms(EchoSettings::Tokens(line).value(EchoSettings::Tokens(line).size() - 1));
            return;
        }
        // Returns before the general epsilon check, as ReadOrder looks for the epsilon itself.
        if (split.label == QLatin1String("Order")) {
            ReadOrder(line, split.value);
            return;
        }
        double epsilon = 0.0;
        // Stands outside the label tests because lines with different labels can carry the
        // epsilon.
        if (line.contains(QLatin1String("epsilon = ")) && ReadSchemeEpsilon(line, &epsilon))
            m_solver.SetSpatialOrderEpsilon(epsilon);
        if (split.label == QLatin1String("Limiter"))
            ReadLimiter(line, words.value(0));
        else if (split.label == QLatin1String("Limiter for turbulence"))
            EchoSettings::StoreOption(m_solver, QStringLiteral("Turb.TurbLimiter"), GetTurbLimiterOrder(),
                                      GetTurbLimiterNames(), words.value(0),
                                      EchoSettings::EOptionMatch::LowerCasedText, FirstListed(GetTurbLimiterOrder()));
        else if (split.label == QLatin1String("Limiter for neq"))
            EchoSettings::StoreOption(m_solver, QStringLiteral("Zult.NeqLimiter"), GetNeqLimiterOrder(),
                                      GetNeqLimiterNames(), words.value(0),
                                      EchoSettings::EOptionMatch::LowerCasedText,
                                      ListedOrFirst(GetNeqLimiterOrder(), 4));
        else if (split.label == QLatin1String("Zone"))
            ReadZoneOrder(line, split.value);
    }

    // One word decides both sides: "metrics" gives 1 and 1, "thin.layer" 1 and 0, "thin.metrics" 0
    // and 1 for left and right. Any other word leaves both settings untouched.
    void ReadDiffusionTerms(const QString &word)
    {
        qint64 lhs = -1;
        qint64 rhs = -1;
        if (word == QLatin1String("metrics")) {
            lhs = 1;
            rhs = 1;
        } else if (word == QLatin1String("thin.layer")) {
            lhs = 1;
            rhs = 0;
        } else if (word == QLatin1String("thin.metrics")) {
            lhs = 0;
            rhs = 1;
        } else {
            return;
        }
        m_solver.SetInt64(QStringLiteral("Turb.TurbLHS"), lhs, 0);
        m_solver.SetInt64(QStringLiteral("Turb.TurbRHS"), rhs, 1);
    }

    void ReadOrder(const QString &line, QString text)
    {
        // Blanks go first so that they can't split a keyword in the text.
        text.remove(QLatin1Char(' '));
        EchoSettings::StoreOption(m_solver, QStringLiteral("Numerical.SpatialOrder"), GetSpatialOrderOrder(),
                                  GetSpatialOrderKeywords(), text, EchoSettings::EOptionMatch::ContainsNonEmptyKeyword,
                                  2);
        const QVector<int> &subTypes = GetSpatialOrderSubTypeOrder();
        for (const int value : subTypes) {
            const QString keyword = OptionAt(GetSpatialOrderSubTypeKeywords(), value);
            // The dot in front is required, so a sub-type counts only as the part after an order
            // and not as letters elsewhere in the text. The first match in the table's order wins.
            if (!keyword.isEmpty() && text.contains(QLatin1Char('.') + keyword)) {
                m_solver.SetInt64(QStringLiteral("Numerical.SpatialOrderSubType"), value, FirstListed(subTypes));
                break;
            }
        }
        double epsilon = 0.0;
        // Taken from the line and not from text, whose blanks are gone and with them the marker
        // "epsilon = ".
        if (ReadSchemeEpsilon(line, &epsilon))
            m_solver.SetSpatialOrderEpsilon(epsilon);
    }

    void ReadLimiter(const QString &line, const QString &word)
    {
        EchoSettings::StoreOption(m_solver, QStringLiteral("Numerical.Limiter"), GetLimiterOrder(), GetLimiterNames(),
                                  word, EchoSettings::EOptionMatch::LowerCasedText,
                                  ListedOrFirst(GetLimiterOrder(), 4));
        // The leading blank and the missing one before "=" tell this parameter from "epsilon = ":
        // " eps=0.3" stores 0.3 as the limiter's parameter.
        if (!line.contains(QLatin1String(" eps=")))
            return;
        QString text = EchoSettings::Tokens(EchoSettings::TextAfterMarker(line, QStringLiteral(" eps="))).value(0);
        text.remove(QLatin1Char(' '));
        EchoSettings::StoreDouble(m_solver, QStringLiteral("Numerical.LimiterParameter"), text, kSchemeUnset);
    }

    // Every display name the order text holds is stored, so the last one in
    // the visiting order wins.
    void ReadZoneOrder(const QString &line, const QString &value)
    {
        // In "wing; Order: ..." the zone's name is what stands before the first ";". A zone the
        // import doesn't have is passed over.
        CZone *zone = m_zones.Find(value.trimmed().section(QLatin1Char(';'), 0, 0).trimmed());
        if (!zone || !line.contains(QLatin1String("Order:")))
            return;
        QString text = EchoSettings::TextAfterMarker(line, QStringLiteral("Order:"));
        text.remove(QLatin1Char(' '));
        for (const int order : GetSpatialOrderOrder()) {
            bool inTable = false;
            const QString name = OptionAt(GetSpatialOrderNames(), order, &inTable);
            // Names are compared in the table's own spelling, and an order missing from the table
            // is never stored.
            if (inTable && text.contains(name))
                zone->SetSpatialOrder(order);
        }
        for (const int subType : GetSpatialOrderSubTypeOrder()) {
            bool inTable = false;
            const QString name = OptionAt(GetSpatialOrderSubTypeNames(), subType, &inTable);
            if (inTable && text.contains(QLatin1Char('.') + name))
                zone->SetSpatialOrderSubType(subType);
        }
    }

    CSolver &m_solver;
    EchoSettings::CImportedZones m_zones;
    // Holds until a line says b2 is not used, so an implicit scheme without that remark ends with
    // the b2 method.
    bool m_b2 = true;
    bool m_axisymmetric = false;
    bool m_uniformTimeStep = false;
    // Stays at the unset number when no angle was read, and Finish hands it on together with the
    // same number as default.
    double m_angle = kSchemeUnset;
};
} // namespace

bool CKelvoSimulation::ReadSchemeSection()
{
    CSchemeReader reader(*this);
    for (const QString &line : EchoSettings::Section(*this, QStringLiteral("## Scheme")))
        reader.ReadLine(line);
    // Runs even when the section gave no lines: the flags are then stored as false and the zones
    // are still compared with the solver's orders.
    reader.Finish();
    return true;
}
