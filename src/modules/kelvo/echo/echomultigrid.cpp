// The multigrid the solver ran with, read back from the echo: the global
// cycle counts and, zone by zone, the levels, the damping and the
// directions each level may not coarsen in.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/solver.h"

#include <array>
#include <utility>

namespace
{
const QString &MultigridGroup()
{
    static const QString group = QStringLiteral("1D");
    return group;
}

// Takes the second non-empty piece between colons, so "Levels: 3" gives " 3" with its blank, which
// is why callers strip or trim it. A line without a colon gives an empty text.
QString MultigridValue(const QString &line)
{
    return line.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(1);
}

QString MultigridWithoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// "Main Cycles: 2, 6, 3": all three or none.
void ReadMultigridCycles(CSolver &solver, const QString &value)
{
    // The keys stand in the order of the numbers in the line. The number beside each key is the
    // default handed to SetInt64 with the value.
    static const std::array<std::pair<const char *, qint64>, 3> keys = {{
        {"Numerical.MultigridFineToCoarseIterations", 2},
        {"Numerical.MultigridCoarsestIterations", 6},
        {"Numerical.MultigridCoarseToFineIterations", 3},
    }};
    const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != int(keys.size()))
        return;
    // All three numbers are parsed before the first is stored, so an unreadable third one leaves
    // the solver's counts as they were.
    std::array<qint32, 3> counts = {};
    for (int n = 0; n < parts.size(); ++n) {
        if (!EchoSettings::ReadInt32(parts.at(n), &counts[n]))
            return;
    }
    for (size_t n = 0; n < keys.size(); ++n)
        solver.SetInt64(QLatin1String(keys[n].first), counts[n], keys[n].second);
}

// Lines must come in the order of the echo, because a "zone" line sets m_zone and m_level and the
// damping and coarsening lines after it apply to that zone and level. The global lines go to the
// solver whatever the current zone is.
class CMultigridReader
{
public:
    CMultigridReader(const CKelvoSimulation &simulation, CSolver &solver) : m_zones(simulation), m_solver(solver) {}
    void ReadLine(const QString &stored);

private:
    void ReadZoneLine(const QString &word);
    void ReadCoarsening(const QString &value);

    const EchoSettings::CImportedZones m_zones;
    CSolver &m_solver;
    // Null until a "zone" line is accepted and again after one is refused; damping and coarsening
    // lines are passed over meanwhile.
    CZone *m_zone = nullptr;
    // Read as 32 bits; the level plus one is formed in 64.
    qint64 m_level = 0;
};

void CMultigridReader::ReadLine(const QString &stored)
{
    const QString line = EchoSettings::StripHashes(stored).trimmed();
    const QString value = MultigridValue(line);
    if (line.startsWith(QLatin1String("Levels:"))) {
        EchoSettings::StoreInt32(m_solver, QStringLiteral("Numerical.MultigridLevel"), MultigridWithoutBlanks(value), 1);
    } else if (line.startsWith(QLatin1String("Init Cycle"))) {
        EchoSettings::StoreInt32(m_solver, QStringLiteral("Numerical.MultigridInitIterations"),
                                 EchoSettings::Tokens(value).value(0), 0);
    } else if (line.startsWith(QLatin1String("Main Cycles"))) {
        ReadMultigridCycles(m_solver, value);
    } else if (line.startsWith(QLatin1String("Defect correction:"))) {
        EchoSettings::StoreInt32(m_solver, QStringLiteral("Numerical.MultigridDefectIterations"),
                                 MultigridWithoutBlanks(value), 0);
    } else if (const QStringList words = EchoSettings::Tokens(line); words.value(0) == QLatin1String("zone")) {
        ReadZoneLine(words.value(1));
    } else if (m_zone && m_level == 0 && line.startsWith(QLatin1String("Damp:"))) {
        // The damping option has no level in its name, so only the line of level 0 sets it. A
        // value containing "No", in that spelling, stores 0 and other text stores 1.
        m_zone->SetIntOption(MultigridGroup(), QStringLiteral("MultigridDamp"),
                             value.trimmed().contains(QLatin1String("No")) ? 0 : 1, 2);
    } else if (m_zone && line.startsWith(QLatin1String("Coarsening:"))) {
        ReadCoarsening(value.trimmed());
    }
}

// "zone W~2": a zone of the import and its level; anything else ends the
// current zone.
void CMultigridReader::ReadZoneLine(const QString &word)
{
    const QStringList parts = word.split(QLatin1Char('~'), Qt::SkipEmptyParts);
    CZone *zone = m_zones.Find(parts.value(0));
    qint32 level = 0;
    // Cleared before the checks, so that after a refused line the settings that follow are not
    // written to the previous zone.
    m_zone = nullptr;
    m_level = 0;
    // A word without "~" counts as level 0, so "W" and "W~0" read the same.
    if (!zone || !EchoSettings::ReadInt32(parts.value(1, QStringLiteral("0")), &level) || level < 0)
        return;
    m_zone = zone;
    m_level = level;
    const QString name = QStringLiteral("MultigridLevel");
    // The option holds a number of levels, one more than the highest level index. "W~0", "W~1" and
    // "W~2" raise it from 0 to 1, 2 and 3; a lower level read later, or a larger value already
    // there, leaves it alone.
    if (zone->GetIntOption(MultigridGroup(), name, 0) <= m_level)
        zone->SetIntOption(MultigridGroup(), name, m_level + 1, 0);
}

// Needs a current zone, which ReadLine checks before the call.
void CMultigridReader::ReadCoarsening(const QString &value)
{
    static const std::array<const char *, 3> letters = {"i", "j", "k"};
    for (int d = 0; d < int(letters.size()); ++d) {
        // A direction coarsens unless its letter is named. On level 1, "do.no.coarse.in.j" stores
        // false under "MultigridCoarse1_2" and true under "MultigridCoarse0_2" and
        // "MultigridCoarse2_2": directions count from 0, levels in the key from 1.
        const bool coarsens =
            !value.contains(QStringLiteral("do.no.coarse.in.%1").arg(QLatin1String(letters[d])));
        m_zone->SetBoolOption(MultigridGroup(), QStringLiteral("MultigridCoarse%1_%2").arg(d).arg(m_level + 1),
                              coarsens, true);
    }
}
} // namespace

bool CKelvoSimulation::ReadMultigridSection()
{
    // One reader serves the whole section, since the current zone has to last from line to line.
    CMultigridReader reader(*this, GetSolver());
    for (const QString &line : EchoSettings::Section(*this, QStringLiteral("## Multigrid")))
        reader.ReadLine(line);
    return true;
}
