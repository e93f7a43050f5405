// How long and how fast the solver marched, read back from the echo: steps,
// iterations, the residual-drop stop, the three CFL schedules and the
// zones' CFL factors.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/solver.h"

#include <array>

namespace
{
// The blocks' header labels, blanks removed, in schedule order.
const std::array<const char *, 3> kStepsBlockLabels = {"CFL(MF)", "CFL(TRB)", "CFL(NEQ)"};
const std::array<const char *, 3> kStepsInitialCFLKeys = {"CFL.InitialMFCFL", "CFL.InitialTurbCFL",
                                                         "CFL.InitialNeqCFL"};
// Blocks 1 and 2: infinite, following the mean flow, or their own schedule.
constexpr qint64 kStepsInfiniteCFL = 0;
constexpr qint64 kStepsFollowsMeanFlowCFL = 1;
constexpr qint64 kStepsOwnCFL = 2;

int StepsBlockOfLabel(const QString &label)
{
    for (int block = 0; block < int(kStepsBlockLabels.size()); ++block) {
        if (label == QLatin1String(kStepsBlockLabels[block]))
            return block;
    }
    return -1;
}

// The index of a growth law in the CFL growth table; -1 for "const" or any
// other word.
qint32 StepsGrowthIndex(const QString &word)
{
    static const QStringList growths = {QStringLiteral("linear"), QStringLiteral("exponential"),
                                        QStringLiteral("tangential")};
    return growths.indexOf(word);
}

QString StepsWithoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// The text between the first "[" and the following "]" of a piece, each
// split with empty parts dropped.
QString StepsBracketed(const QString &text)
{
    const QString beforeClose = text.split(QLatin1Char(']'), Qt::SkipEmptyParts).value(0);
    return beforeClose.split(QLatin1Char('['), Qt::SkipEmptyParts).value(1);
}

class CStepsReader
{
public:
    explicit CStepsReader(CSolver &solver) : m_solver(solver) {}

    void ReadLine(const QString &stored);
    void StoreSchedules();

private:
    void ReadSegmentLine(const QString &line);

    CSolver &m_solver;
    int m_block = -1;
    // End steps are 32-bit; their differences are taken in 64 bits. A
    // segment starts on its predecessor's end step, so it runs for the
    // difference of the two end steps; the first starts before step 1.
    qint64 m_previousEnd = 0;
    std::array<QList<SCFLSegment>, 3> m_segments;
    std::array<qint64, 3> m_modes = {kStepsOwnCFL, kStepsOwnCFL, kStepsOwnCFL};
};

void CStepsReader::ReadLine(const QString &stored)
{
    const QString line = EchoSettings::StripHashes(stored);
    const QStringList parts = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString label = StepsWithoutBlanks(parts.value(0));
    if (line.contains(QLatin1String("Convergence criteria for virtual time:"))
        && line.contains(QLatin1String("LOG(NS)@global"))) {
        double drop = 0.0;
        const QStringList words = EchoSettings::Tokens(line);
        if (EchoSettings::ReadDouble(words.value(words.size() - 1), &drop)) {
            m_solver.SetBool(QStringLiteral("Steps.UseNSResDrop"), true, false);
            m_solver.SetDouble(QStringLiteral("Steps.NSResDrop"), qAbs(drop), 6.0);
        }
        return;
    }
    if (label == QLatin1String("Iterations") || label == QLatin1String("Steps")) {
        qint64 count = 0;
        if (EchoSettings::ReadInt64(StepsWithoutBlanks(parts.value(1)), &count) && count > 0)
            m_solver.SetInt64(QStringLiteral("Steps.") + label, count, 500);
        return;
    }
    const int block = StepsBlockOfLabel(label);
    if (block >= 0) {
        m_block = block;
        m_previousEnd = 0;
        return;
    }
    if (m_block < 0)
        return;
    if (m_block > 0 && line.contains(QLatin1String("= CFL(MF)"))) {
        m_modes[m_block] = kStepsFollowsMeanFlowCFL;
        return;
    }
    if (m_block > 0 && line.contains(QLatin1String("Infinite"))) {
        m_modes[m_block] = kStepsInfiniteCFL;
        return;
    }
    if (line.contains(QLatin1String("->")))
        ReadSegmentLine(line);
}

// start [cfl] -> end [cfl] growth
void CStepsReader::ReadSegmentLine(const QString &line)
{
    QList<SCFLSegment> &segments = m_segments[m_block];
    if (segments.isEmpty()) {
        const QString first = line.split(QLatin1Char(']'), Qt::SkipEmptyParts).value(0);
        EchoSettings::StoreDouble(m_solver, QLatin1String(kStepsInitialCFLKeys[m_block]),
                                  StepsWithoutBlanks(first.split(QLatin1Char('['), Qt::SkipEmptyParts).value(1)), 1.0);
    }
    const QStringList words = EchoSettings::Tokens(line);
    const qint32 growth = StepsGrowthIndex(StepsWithoutBlanks(words.value(words.size() - 1)));
    if (growth < 0)
        return;
    const QString afterArrow = EchoSettings::TextAfterMarker(line, QStringLiteral("->"));
    qint32 end = 0;
    const bool endRead = EchoSettings::ReadInt32(EchoSettings::Tokens(afterArrow).value(0), &end);
    const qint64 iterations = qint64(end) - m_previousEnd;
    m_previousEnd = end;
    if (!endRead)
        return;
    double cfl = 0.0;
    if (EchoSettings::ReadDouble(StepsBracketed(afterArrow), &cfl))
        segments.append(SCFLSegment{growth, iterations, cfl});
}

// Every call rewrites the schedules and both modes, also without the
// section.
void CStepsReader::StoreSchedules()
{
    m_solver.SetCFLSegments(CSolver::CFLSchedule_MeanFlow, m_segments[0]);
    m_solver.SetInt64(QStringLiteral("CFL.TurbCFL"), m_modes[1], kStepsFollowsMeanFlowCFL);
    m_solver.SetCFLSegments(CSolver::CFLSchedule_Turbulence, m_segments[1]);
    m_solver.SetInt64(QStringLiteral("CFL.NeqCFL"), m_modes[2], kStepsFollowsMeanFlowCFL);
    m_solver.SetCFLSegments(CSolver::CFLSchedule_NonEquilibrium, m_segments[2]);
}

// "W: cfl factor: 0.5"; a negative factor is no factor.
void ReadZoneCFLFactor(const EchoSettings::CImportedZones &zones, const QString &stored)
{
    const QString line = EchoSettings::StripHashes(stored);
    CZone *zone = zones.Find(line.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0).trimmed());
    if (!zone)
        return;
    QString value = EchoSettings::TextAfterMarker(line, QStringLiteral("cfl factor"));
    value.remove(QLatin1Char(':'));
    double factor = 0.0;
    if (EchoSettings::ReadDouble(EchoSettings::Tokens(value).value(0), &factor) && factor >= 0.0)
        zone->SetDoubleOption(QStringLiteral("1D"), QStringLiteral("CFLFactor"), factor, 1.0);
}
} // namespace

bool CKelvoSimulation::ReadStepIterationSection()
{
    const EchoSettings::CImportedZones zones(*this);
    const QStringList section = EchoSettings::Section(*this, QStringLiteral("## Step / Iteration"));
    CStepsReader reader(GetSolver());
    for (const QString &line : section)
        reader.ReadLine(line);
    reader.StoreSchedules();
    for (const QString &line : section)
        ReadZoneCFLFactor(zones, line);
    return true;
}
