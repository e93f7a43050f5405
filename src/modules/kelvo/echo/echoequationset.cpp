// The physics the solver ran with, read back from the echo's equation-set
// section: gas constants, low-Mach preconditioning, time marching and its
// step, equation set and gas model, the turbulence model with its hybrid
// variant and options, the hybrid shield and blend, globally and per zone
// of the running import.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/turbulencetables.h"

namespace
{
// Passed as the fallback wherever a double option is read or written here.
// ClearZoneValuesOfTheSolver also writes it as the value itself, to take a zone's own setting
// away, so reads and writes must use the same constant.
constexpr double kEquationSetUnset = 999999.0;
// Group of the zone options; StoreZoneFkValue builds its key from it as well, giving "1D.FkValue".
const QString kEquationSetZoneGroup = QStringLiteral("1D");

// A zone's own blend, shield and turbulence options use "Default" as the
// value that follows the solver.
constexpr qint64 kZoneBlendDefault = 6;
// ClearZoneValuesOfTheSolver reads a zone without a shield of its own as this value, while a
// solver without one reads as 0, so the two unset states are not taken for equal.
constexpr qint64 kZoneShieldDefault = 4;
constexpr qint64 kZoneFkMethodDefault = 3;
constexpr qint64 kZoneSGSLengthDefault = 5;
constexpr qint64 kZoneGridLengthDefault = 2;

qint64 EquationSetLastListed(const QVector<int> &order)
{
    // The equation set takes the last entry of its order list as its default, where the other
    // options take the first; an empty list gives -1.
    return order.isEmpty() ? -1 : order.last();
}

// The blend keyword and the central-order keyword joined by a point, over
// both order lists; false when none equals the text.
bool FindEquationSetBlend(const QString &text, qint64 *blend, qint64 *central)
{
    // The joined candidates are compared with the whole text, which is never split at the point,
    // so a keyword may contain points itself. With a blend keyword "x.y" and a central keyword
    // "z", only "x.y.z" matches. Both outputs stay untouched when false is returned.
    const QStringList &blends = GetHybridBlendFunctionKeywords();
    const QStringList &centrals = GetHybridCentralOrderKeywords();
    for (const int b : GetHybridBlendFunctionOrder()) {
        for (const int c : GetHybridCentralOrderOrder()) {
            if (QStringLiteral("%1.%2").arg(OptionAt(blends, b), OptionAt(centrals, c)) == text) {
                *blend = b;
                *central = c;
                return true;
            }
        }
    }
    return false;
}

// The number after "sigma_0:" in the line; false when there is none.
bool ReadEquationSetSigma(const QString &strippedLine, double *sigma)
{
    // Only the first token after the marker is parsed, so further text on the line does no harm to
    // the number.
    const QString text = EchoSettings::TextAfterMarker(strippedLine, QStringLiteral("sigma_0:"));
    return EchoSettings::ReadDouble(EchoSettings::Tokens(text).value(0), sigma);
}

// The Fk value after the Fk method's keyword: the text after it without
// blanks; false when the keyword is empty or nothing whole is there.
bool ReadEquationSetFkValue(const QString &text, const QString &keyword, QString *token, double *value)
{
    // An empty keyword gives no marker to search after, so it is refused before the search.
    if (keyword.isEmpty())
        return false;
    QString number = EchoSettings::TextAfterMarker(text, keyword);
    // Everything after the keyword is parsed, not just its first token: " 0.4 " reads as 0.4. The
    // text is handed out beside the number because a zone stores the text while the solver stores
    // the number.
    number.remove(QLatin1Char(' '));
    if (!EchoSettings::ReadDouble(number, value))
        return false;
    *token = number.trimmed();
    return true;
}

// Goes through the section once, line by line, writing to the solver and the zones as it goes.
// Zone lines are compared with what the solver holds at that moment, so the result depends on the
// order of the lines. The reader keeps a reference to the simulation's solver and must not outlive
// it.
class CEquationSetReader
{
public:
    explicit CEquationSetReader(CKelvoSimulation &simulation)
        : m_solver(simulation.GetSolver()), m_zones(simulation),
          m_section(EchoSettings::Section(simulation, QStringLiteral("## Equation Set")))
    {
    }

    void Read()
    {
        // Walks by index because ReadTimeMarching also looks at the line after the current one.
        // That line is still visited on its own afterwards.
        for (int p = 0; p < m_section.size(); ++p)
            ReadLine(p);
        // Has to wait for the whole section: a solver shield line may come after a zone's, and
        // only now are the solver's final distance and shield known.
        ClearZoneValuesOfTheSolver();
        // Stored once after the loop, so a section that never says "No Low-Mach preconditioning"
        // stores true, an empty section included.
        m_solver.SetBool(QStringLiteral("Numerical.LowMachPreconditioning"), m_lowMach, false);
    }

private:
    void ReadLine(int p)
    {
        const QString &stored = m_section.at(p);
        if (stored.contains(QLatin1String("No Low-Mach preconditioning"))) {
            m_lowMach = false;
            return;
        }
        const QString line = EchoSettings::StripHashes(stored);
        const QStringList tokens = EchoSettings::Tokens(line);
        // The number is the last token of the line: "Gas Gamma : 1.4" gives "1.4". It must
        // therefore stay the last thing on the line, without a unit after it.
        if (line.contains(QLatin1String("Gas Gamma")) || line.contains(QLatin1String("Gas Constant"))) {
            if (line.contains(QLatin1String("Gas Gamma")))
                EchoSettings::StoreDouble(m_solver, QStringLiteral("Flow.Gamma"), tokens.value(tokens.size() - 1),
                                          1.4);
            else
                EchoSettings::StoreDouble(m_solver, QStringLiteral("Flow.R"), tokens.value(tokens.size() - 1),
                                          287.22);
            return;
        }
        if (line.contains(QLatin1String("Steady state"))) {
            // Time marching is stored as 0 for steady, 1 for dual time and 2 for unsteady;
            // ReadTimeMarching writes the other two.
            m_solver.SetInt64(QStringLiteral("Numerical.TimeMarching"), 0, FirstListed(GetTimeMarchingOrder()));
            return;
        }
        if (ReadTimeMarching(line, p))
            return;
        // Equation set and gas model are both searched in the single token after "Set:". There is
        // no return here; the line goes on to the label test below.
        if (tokens.value(0) == QLatin1String("Set:"))
            ReadEquationSet(tokens.value(1));

        // The label decides between solver and zone: a line labelled "Zone" may hold "Turbulence
        // Model:" further on, and it goes to ReadZoneLine without touching the solver's model.
        const EchoSettings::SLabelValue split = EchoSettings::SplitLabelValue(line);
        if (split.label == QLatin1String("Turbulence Model"))
            ReadTurbulence(line, split.value);
        else if (split.label == QLatin1String("Hybrid Shield"))
            ReadShield(line, split.value);
        else if (split.label == QLatin1String("Hybrid Blend"))
            ReadBlend(line, split.value);
        else if (split.label == QLatin1String("Zone"))
            ReadZoneLine(line, split.value);
    }

    // Dual time (its order the first keyword that fits) or unsteady, with
    // the physical step in brackets on the next line; false for neither.
    bool ReadTimeMarching(const QString &line, int p)
    {
        const QVector<int> &marchings = GetTimeMarchingOrder();
        const QStringList &orders = GetTemporalOrderKeywords();
        bool matched = false;
        for (int order = 0; order < orders.size() && !matched; ++order) {
            // The index of the keyword is the stored order. If the keyword at index 1 is "X", then
            // "dualtimeX stepping" stores time marching 1 and temporal order 1, and the loop ends.
            if (line.contains(QStringLiteral("dualtime%1 stepping").arg(orders.at(order)))) {
                m_solver.SetInt64(QStringLiteral("Numerical.TimeMarching"), 1, FirstListed(marchings));
                m_solver.SetInt64(QStringLiteral("Numerical.TemporalOrder"), order, 0);
                matched = true;
            }
        }
        if (!matched && line.contains(QLatin1String("Unsteady physical delta time is"))) {
            m_solver.SetInt64(QStringLiteral("Numerical.TimeMarching"), 2, FirstListed(marchings));
            matched = true;
        }
        // False sends the line back to ReadLine for the remaining tests.
        if (!matched)
            return false;
        // Past the end of the section value() gives an empty string, so a match on the last line
        // needs no bounds check. From "step [0.002] s" the first split keeps "step [0.002" and the
        // second gives "0.002". Empty parts are dropped, so index 1 is the number only when
        // something, a "#" or a blank included, stands before the "[".
        const QString next = m_section.value(p + 1);
        const QString bracketed = next.split(QLatin1Char(']'), Qt::SkipEmptyParts)
                                      .value(0)
                                      .split(QLatin1Char('['), Qt::SkipEmptyParts)
                                      .value(1);
        EchoSettings::StoreDouble(m_solver, QStringLiteral("Steps.TimeStep"), bracketed, 0.001);
        return true;
    }

    void ReadEquationSet(const QString &setText)
    {
        static const QLatin1String words[] = {QLatin1String("inviscid"), QLatin1String("laminar"),
                                              QLatin1String("turbulent")};
        // The position of the word is the stored value: "laminar" stores 1. The loop doesn't stop
        // at a match, so the last of several words wins; with none of them the equation set stays
        // as it was.
        for (int position = 0; position < 3; ++position) {
            if (setText.contains(words[position]))
                m_solver.SetInt64(QStringLiteral("Numerical.EquationSet"), position,
                                  EquationSetLastListed(GetEquationSetOrder()));
        }
        const QVector<int> &models = GetPhysicalModelOrder();
        bool found = false;
        const qint64 model = EchoSettings::OptionValue(models, GetPhysicalModelKeywords(), setText,
                                                       EchoSettings::EOptionMatch::ContainsKeyword, &found);
        // Unlike the equation set, the model is written in either case: text without a known
        // keyword puts it back to 0.
        m_solver.SetInt64(QStringLiteral("Numerical.PhysicalModel"), found ? model : 0, FirstListed(models));
    }

    void ReadTurbulence(const QString &line, const QString &value)
    {
        // Written for true and false alike, so a line without the words turns an earlier setting
        // off. The words are looked up in the whole line, while "mlc" below must be a token of its
        // own in the value.
        m_solver.SetBool(QStringLiteral("Turb.CompressCorrection"),
                         line.contains(QLatin1String("compressibility.correction")), false);
        const QStringList words = EchoSettings::Tokens(value);
        StoreTurbulenceModel(words.value(0));
        m_solver.SetBool(QStringLiteral("Turb.MixLayerCorrection"), words.contains(QStringLiteral("mlc")), false);
        // The 1 here and for the Fk method is also the fallback ReadZoneTurbulence reads the
        // solver with; change them together, or zones are compared with a different default.
        EchoSettings::StoreOption(m_solver, QStringLiteral("Turb.SGSLength"), GetSGSLengthOrder(),
                                  GetSGSLengthKeywords(), value, EchoSettings::EOptionMatch::ContainsKeyword, 1);

        bool found = false;
        const qint64 fk = EchoSettings::OptionValue(GetFkMethodOrder(), GetFkMethodKeywords(), value,
                                                    EchoSettings::EOptionMatch::ContainsKeyword, &found);
        // Without a method there is no keyword to find the number after, so the method and its
        // value both keep what they had.
        if (!found)
            return;
        m_solver.SetInt64(QStringLiteral("Turb.FkMethod"), fk, 1);
        QString token;
        double fkValue = 0.0;
        if (ReadEquationSetFkValue(value, OptionAt(GetFkMethodKeywords(), fk), &token, &fkValue))
            m_solver.SetDouble(QStringLiteral("Turb.FkValue"), fkValue, kEquationSetUnset);
    }

    // The model, its hybrid variant and its order glued as the solver
    // names them; the first equal candidate of the full order lists wins.
    void StoreTurbulenceModel(const QString &token)
    {
        // Builds each possible name and compares it with the whole token instead of taking the
        // token apart. With model "A", hybrid "B" and order "C" the candidate is "A.BC"; with an
        // empty hybrid keyword it is "AC", without the point. If nothing equals the token, all
        // three settings stay as they were.
        const QStringList &models = GetTurbModelKeywords();
        const QStringList &hybrids = GetHybridModelKeywords();
        const QStringList &orders = GetTurbOrderKeywords();
        for (const int m : GetTurbModelOrder()) {
            // The hybrids depend on the model, and a model whose hybrid list is empty can never
            // match. A model that also runs without a hybrid needs an entry with an empty keyword
            // in its list.
            for (const int h : GetHybridModelOrder(m)) {
                const QString hybrid = OptionAt(hybrids, h);
                const QString stem =
                    hybrid.isEmpty() ? OptionAt(models, m) : QStringLiteral("%1.%2").arg(OptionAt(models, m), hybrid);
                for (const int o : GetTurbOrderOrder()) {
                    if (stem + OptionAt(orders, o) != token)
                        continue;
                    m_solver.SetInt64(QStringLiteral("Turb.TurbModel"), m, FirstListed(GetTurbModelOrder()));
                    m_solver.SetInt64(QStringLiteral("Turb.HybridModel"), h, 0);
                    m_solver.SetInt64(QStringLiteral("Turb.TurbOrder"), o, 0);
                    // Leaves all three loops at once, so a later candidate with the same name
                    // can't overwrite the three values, which belong together.
                    return;
                }
            }
        }
    }

    void ReadShield(const QString &line, const QString &value)
    {
        double distance = 0.0;
        // The distance decides whether the line counts: without a number the switch, the distance
        // and the shield kind are all left alone.
        if (!EchoSettings::ReadDouble(EchoSettings::FirstListPart(value), &distance))
            return;
        m_solver.SetBool(QStringLiteral("Turb.GISWallDistanceShield"), true, false);
        m_solver.SetDouble(QStringLiteral("Turb.GISWallDistanceValue"), distance, kEquationSetUnset);
        // An empty keyword is contained in every text, so this search asks for non-empty ones;
        // otherwise a shield without a keyword could win on any line.
        EchoSettings::StoreOption(m_solver, QStringLiteral("Turb.GISShield"), GetGISShieldOrder(),
                                  GetGISShieldKeywords(), line, EchoSettings::EOptionMatch::ContainsNonEmptyKeyword,
                                  0);
    }

    void ReadBlend(const QString &line, const QString &value)
    {
        qint64 blend = 0;
        qint64 central = 0;
        // Blend and sigma are read independently: an unknown blend name doesn't keep the sigma on
        // the same line from being stored.
        if (FindEquationSetBlend(EchoSettings::FirstListPart(value), &blend, &central)) {
            m_solver.SetInt64(QStringLiteral("Numerical.HybridBlendFunction"), blend, 0);
            m_solver.SetInt64(QStringLiteral("Numerical.HybridCentralOrder"), central, 0);
        }
        double sigma = 0.0;
        if (ReadEquationSetSigma(line, &sigma))
            m_solver.SetDouble(QStringLiteral("Numerical.HybridSigma0"), sigma, kEquationSetUnset);
    }

    void ReadZoneLine(const QString &line, const QString &value)
    {
        // Lines that name no zone known to m_zones are dropped whole.
        CZone *zone = m_zones.Find(EchoSettings::FirstListPart(value));
        if (!zone)
            return;
        // One zone line sets one kind of option. The tests run in this order, so a line with both
        // a blend and a turbulence marker is read as a blend only.
        if (line.contains(QLatin1String("Hybrid Blend:")))
            ReadZoneBlend(*zone, line);
        else if (line.contains(QLatin1String("Hybrid Shield")))
            ReadZoneShield(*zone, line);
        else if (line.contains(QLatin1String("Turbulence Model:")))
            ReadZoneTurbulence(*zone, line);
    }

    void ReadZoneBlend(CZone &zone, const QString &line)
    {
        const QString text =
            EchoSettings::FirstListPart(EchoSettings::TextAfterMarker(line, QStringLiteral("Hybrid Blend:")));
        qint64 blend = 0;
        qint64 central = 0;
        // Blend and central order are stored as a pair or not at all. The values are the same
        // option numbers the solver uses; only the default differs, as a zone has an extra value
        // for following the solver.
        if (FindEquationSetBlend(text, &blend, &central)) {
            zone.SetIntOption(kEquationSetZoneGroup, QStringLiteral("HybridBlendFunction"), blend, kZoneBlendDefault);
            zone.SetIntOption(kEquationSetZoneGroup, QStringLiteral("HybridCentralOrder"), central, 0);
        }
        double sigma = 0.0;
        if (ReadEquationSetSigma(line, &sigma))
            zone.SetDoubleOption(kEquationSetZoneGroup, QStringLiteral("HybridSigma0"), sigma, kEquationSetUnset);
    }

    void ReadZoneShield(CZone &zone, const QString &line)
    {
        // The switch is set before the distance is parsed, in contrast to ReadShield, so a zone
        // line without a readable number still turns it on and then keeps its distance and kind.
        zone.SetBoolOption(kEquationSetZoneGroup, QStringLiteral("GISWallDistanceShield"), true, true);
        const QString text =
            EchoSettings::FirstListPart(EchoSettings::TextAfterMarker(line, QStringLiteral("Hybrid Shield:")));
        double distance = 0.0;
        if (!EchoSettings::ReadDouble(text, &distance))
            return;
        zone.SetDoubleOption(kEquationSetZoneGroup, QStringLiteral("GISWallDistanceValue"), distance,
                             kEquationSetUnset);
        bool found = false;
        const qint64 shield = EchoSettings::OptionValue(GetGISShieldOrder(), GetGISShieldKeywords(), line,
                                                        EchoSettings::EOptionMatch::ContainsNonEmptyKeyword, &found);
        // Without a known keyword the zone's shield is not written and goes on as it was.
        if (found)
            zone.SetIntOption(kEquationSetZoneGroup, QStringLiteral("GISShield"), shield, kZoneShieldDefault);
    }

    // A zone keeps a method or length of its own only where it differs from
    // the solver's as read so far.
    void ReadZoneTurbulence(CZone &zone, const QString &line)
    {
        // The solver's own "Turbulence Model" line must come before the zone lines for the
        // comparisons below to see it; until then the solver answers with what it already held, or
        // with the fallback.
        const QString text = EchoSettings::TextAfterMarker(line, QStringLiteral("Turbulence Model:"));
        bool found = false;
        const qint64 fk = EchoSettings::OptionValue(GetFkMethodOrder(), GetFkMethodKeywords(), text,
                                                    EchoSettings::EOptionMatch::ContainsKeyword, &found);
        if (found) {
            if (fk != m_solver.GetInt64(QStringLiteral("Turb.FkMethod"), 1))
                zone.SetIntOption(kEquationSetZoneGroup, QStringLiteral("FkMethod"), fk, kZoneFkMethodDefault);
            // Called even when the method equals the solver's, because the value alone may differ.
            // With the solver at method 1 and value 0.4, a zone with method 1 and 0.3 stores no
            // method but gets the value "0.3".
            StoreZoneFkValue(zone, text, OptionAt(GetFkMethodKeywords(), fk));
        }

        const qint64 length = EchoSettings::OptionValue(GetSGSLengthOrder(), GetSGSLengthKeywords(), text,
                                                        EchoSettings::EOptionMatch::ContainsKeyword, &found);
        if (found && length != m_solver.GetInt64(QStringLiteral("Turb.SGSLength"), 1))
            zone.SetIntOption(kEquationSetZoneGroup, QStringLiteral("SGSLength"), length, kZoneSGSLengthDefault);

        // Searched in the whole line and stored without a comparison, since this reader sets no
        // grid length scale on the solver.
        const qint64 scale = EchoSettings::OptionValue(GetGridLengthScaleOrder(), GetGridLengthScaleKeywords(), line,
                                                       EchoSettings::EOptionMatch::ContainsNonEmptyKeyword, &found);
        if (found)
            zone.SetIntOption(kEquationSetZoneGroup, QStringLiteral("GridLengthScale"), scale,
                              kZoneGridLengthDefault);
    }

    // The zone's Fk value is kept as the text its input line writes, and
    // only where it differs from the solver's.
    void StoreZoneFkValue(CZone &zone, const QString &text, const QString &keyword)
    {
        QString token;
        double value = 0.0;
        if (!ReadEquationSetFkValue(text, keyword, &token, &value))
            return;
        // The comparison is by number and the storage by text: with the solver at 0.4 a zone's
        // "0.40" is dropped, while "0.50" is stored with its last zero.
        if (value != m_solver.GetDouble(QStringLiteral("Turb.FkValue"), kEquationSetUnset))
            zone.SetString(QStringLiteral("%1.FkValue").arg(kEquationSetZoneGroup), token, QString());
    }

    // After the last line: a zone's wall distance or shield equal to the
    // solver's is no setting of its own.
    void ClearZoneValuesOfTheSolver()
    {
        // With a solver distance of 0.01, a zone at 0.01 goes back to unset while one at 0.02
        // keeps its value. If the solver has no distance, only zones without one match, and
        // writing unset over unset changes nothing.
        const double distance = m_solver.GetDouble(QStringLiteral("Turb.GISWallDistanceValue"), kEquationSetUnset);
        const qint64 shield = m_solver.GetInt64(QStringLiteral("Turb.GISShield"), 0);
        for (CZone *zone : m_zones.Zones()) {
            if (zone->GetDoubleOption(kEquationSetZoneGroup, QStringLiteral("GISWallDistanceValue"), kEquationSetUnset)
                == distance)
                zone->SetDoubleOption(kEquationSetZoneGroup, QStringLiteral("GISWallDistanceValue"), kEquationSetUnset,
                                      kEquationSetUnset);
            // Checked apart from the distance, so a zone may lose one and keep the other. The
            // zone's GISWallDistanceShield switch is not part of the clearing and stays on.
            if (zone->GetIntOption(kEquationSetZoneGroup, QStringLiteral("GISShield"), kZoneShieldDefault) == shield)
                zone->SetIntOption(kEquationSetZoneGroup, QStringLiteral("GISShield"), kZoneShieldDefault,
                                   kZoneShieldDefault);
        }
    }

    CSolver &m_solver;
    EchoSettings::CImportedZones m_zones;
    QStringList m_section;
    // Starts as true because the section is only searched for the line that denies it.
    bool m_lowMach = true;
};
} // namespace

bool CKelvoSimulation::ReadEquationSetSection()
{
    // The reader lives for this one statement; its results are already in the solver and the zones
    // when it goes. Lines that can't be read are skipped and not reported, so the result is true
    // in every case.
    CEquationSetReader(*this).Read();
    return true;
}
