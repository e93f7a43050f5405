// The chemistry of the multi-component gas model read back from the echo:
// kinetics with their database, equilibrium constants, thermal relaxation,
// transport with its viscous model, mass diffusion, the Cantera preset and
// file, and whether kinetics were switched off.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/chemistrytables.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/solver.h"

namespace
{
// The equilibrium constants as the echo names them, by stored value.
const QStringList &EchoEquilibriumConstants()
{
    static const QStringList names = {QStringLiteral("Arrhenius"), QStringLiteral("Park 90'"),
                                      QStringLiteral("Gibbs (analytic)"), QStringLiteral("Gupta")};
    return names;
}

// The text after the value's first "(" up to the next one, without ")":
// "a (b)" gives "b", "(b (c)" gives "c".
QString McgBracketedText(const QString &value)
{
    QString text = value.split(QLatin1Char('('), Qt::SkipEmptyParts).value(1);
    text.remove(QLatin1Char(')'));
    return text;
}

// The first value of the order list whose keyword, put into pattern, equals
// word; -1 without one.
qint64 McgPatternedOption(const QVector<int> &order, const QStringList &keywords, const QString &pattern,
                          const QString &word)
{
    for (const int value : order) {
        bool inTable = false;
        const QString keyword = OptionAt(keywords, value, &inTable);
        if (inTable && pattern.arg(keyword) == word)
            return value;
    }
    return -1;
}

class CMcgReader
{
public:
    explicit CMcgReader(CSolver &solver) : m_solver(solver) {}

    void ReadLine(const QString &stored)
    {
        const EchoSettings::SLabelValue line = EchoSettings::SplitLabelValue(stored);
        const QStringList words = EchoSettings::Tokens(line.value);
        const QString bracketed = McgBracketedText(line.value);
        if (line.label == QLatin1String("Chem. mode (db)"))
            ReadKinetics(words);
        else if (line.label == QLatin1String("Eq. constants"))
            ReadConstants(line.value.trimmed());
        else if (line.label == QLatin1String("Thermal mode"))
            m_solver.SetInt64(QStringLiteral("Zult.ThermalRelaxation"),
                              words.value(0) == QLatin1String("equilibrium") ? 0 : 1,
                              FirstListed(GetThermalRelaxationOrder()));
        else if (line.label == QLatin1String("Transport (db)"))
            ReadTransport(words.value(0), bracketed);
        else if (line.label == QLatin1String("Mass diffusion"))
            ReadMassDiffusion(line.value, bracketed);
        else if (line.label == QLatin1String("Cantera (db)"))
            ReadCantera(line.value, bracketed);
        else if (EchoSettings::StripHashes(stored).trimmed() == QLatin1String("No chemical kinetics"))
            m_solver.SetBool(QStringLiteral("Zult.DisableChemicalKinetics"), true, false);
    }

private:
    // The mode is matched against the display names lower-cased, as the
    // echo prints them.
    void ReadKinetics(const QStringList &words)
    {
        const qint64 kinetics =
            EchoSettings::OptionValue(GetChemicalKineticsOrder(), GetChemicalKineticsNames(),
                                      words.value(0).trimmed().toLower(), EchoSettings::EOptionMatch::LowerCasedText);
        if (kinetics < 0)
            return;
        m_solver.SetInt64(QStringLiteral("Zult.ChemicalKinetics"), kinetics,
                          FirstListed(GetChemicalKineticsOrder()));
        QString path = words.value(1).trimmed();
        path.remove(QLatin1Char('('));
        path.remove(QLatin1Char(')'));
        if (kinetics == 0) {
            // The input file ends the database folder with a "/" of its own.
            if (path.endsWith(QLatin1Char('/')))
                path.chop(1);
            m_solver.SetString(QStringLiteral("Zult.DravinDBPath"), path, QString());
        }
        else if (kinetics == 1 && path != QLatin1String("cantera"))
            m_solver.SetString(QStringLiteral("Zult.ReactionFile"), path, QString());
    }

    void ReadConstants(const QString &value)
    {
        const int position = EchoEquilibriumConstants().indexOf(value);
        if (position >= 0)
            m_solver.SetInt64(QStringLiteral("Zult.ChemicalEquillibrium"), position,
                              FirstListed(GetChemicalEquillibriumOrder()));
    }

    void ReadTransport(const QString &word, const QString &bracketed)
    {
        const qint64 transport = McgPatternedOption(GetTransportModelOrder(), GetTransportModelKeywords(),
                                                    QStringLiteral("trns.%1"), word);
        if (transport < 0)
            return;
        m_solver.SetInt64(QStringLiteral("Zult.TransportModel"), transport, FirstListed(GetTransportModelOrder()));
        if (transport == 2 && !bracketed.isEmpty())
            m_solver.SetCanteraDBFile(bracketed);
        if (transport != 1)
            return;
        const qint64 viscous = McgPatternedOption(GetViscousModelOrder(), GetViscousModelKeywords(),
                                                  QStringLiteral("vis.%1"), bracketed);
        if (viscous >= 0)
            m_solver.SetInt64(QStringLiteral("Zult.ViscousModel"), viscous, FirstListed(GetViscousModelOrder()));
    }

    void ReadMassDiffusion(const QString &value, const QString &bracketed)
    {
        if (value.contains(QLatin1String("constant Schmidt")))
            m_solver.SetMassDiffusion(1);
        else if (value.contains(QLatin1String("constant Lewis")))
            m_solver.SetMassDiffusion(0);
        else if (value.contains(QLatin1String("multi-component")))
            m_solver.SetMassDiffusion(2);
        EchoSettings::StoreDouble(m_solver, QStringLiteral("Zult.MassDiffusionValue"), bracketed, 999999.0);
    }

    void ReadCantera(const QString &value, const QString &bracketed)
    {
        if (value.contains(QLatin1String("cantera.reac")))
            m_solver.SetMCGPreset(6);
        else if (value.contains(QLatin1String("cantera.split")))
            m_solver.SetMCGPreset(7);
        if (!bracketed.isEmpty())
            m_solver.SetCanteraDBFile(bracketed);
    }

    CSolver &m_solver;
};
} // namespace

bool CKelvoSimulation::ReadMultiComponentGasSection()
{
    const QStringList section = EchoSettings::Section(*this, QStringLiteral("### Multi-Component Gas (MCG)"));
    if (section.isEmpty())
        return true;
    CSolver &solver = GetSolver();
    // Whatever preset ran, the echo lists its parts: they come back as custom.
    solver.SetMCGPreset(0);
    CMcgReader reader(solver);
    for (const QString &line : section)
        reader.ReadLine(line);
    return true;
}
