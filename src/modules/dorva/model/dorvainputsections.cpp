// The solver sections of the Dorva input file, written from the solver
// record. Every line is collected first and handed to the stream only when
// nothing was refused, so a refused write leaves the stream as it was.

#include "modules/dorva/model/dorvainputtext.h"
#include "modules/dorva/model/dorvaoptiontables.h"
#include "modules/dorva/model/dorvasolver.h"
#include "modules/dorva/model/dorvasolverkeys.h"

#include "core/documenthost.h"
#include "core/flowconditions.h"
#include "core/geometry.h"
#include "core/simulation.h"
#include "modules/dorva/model/commonoptiontables.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/solverfiles/model/recordentries.h"

#include <QTextStream>

namespace
{
// "Not set" of integer and double settings.
constexpr qint64 kDorvaUnsetInt = 999999;
// Compared exactly, which works because 999999 has an exact double form and is stored as it is,
// never computed.
constexpr double kDorvaUnsetDouble = 999999.0;
// In pascals, which fixes the unit of the free-stream pressure that the airspeed conversion sets
// against it.
constexpr double kDorvaSeaLevelPressure = 101325.0;

bool IsDorvaDoubleSet(double value)
{
    return value != kDorvaUnsetDouble;
}

// Gives plain digits without group separators, whatever the user's locale.
QString DorvaWholeNumber(qint64 value)
{
    return QString::number(value);
}

// The free-stream numbers the sections share.
struct SDorvaFlowState
{
    // T and p hold the free stream and T0 and p0 the sea-level reference. Apart from the defaults
    // below, the numbers mean nothing until ComputeFlowState has run.
    double T = 0.0;
    double p = 0.0;
    double T0 = 0.0;
    double p0 = kDorvaSeaLevelPressure;
    // Dry air in J/(kg K), used when the record sets no gas constant. The densities need a value
    // in any case, while the -R line is written only for one the record sets; gamma works the same
    // way.
    double R = 287.04;
    double gamma = 1.4;
    // The two densities serve only the airspeed conversion in WriteSolve; no line prints them.
    double rho = 0.0;
    double rho0 = 0.0;
};

// A system's CFL schedule.
class CDorvaSectionWriter
{
public:
    // Keeps references to both arguments, so they must outlive the writer. The flow state is not
    // computed here: WriteSections does that, and WriteScope needs none of it.
    CDorvaSectionWriter(const CDorvaSolver &solver, CDorvaInputCheck &check) : m_solver(solver), m_check(check) {}

    // Appends the solver sections; balance is the simulation's performance
    // balance.
    void WriteSections(qint64 balance, QString &out);
    // Appends the request lines of scope.
    void WriteScope(const IVector3D &scope, QString &out);

private:
    // These four readers take an absent setting's value from GetDorvaSolverDefault, so a default
    // is kept in one table and not repeated at each use. Settings of single outputs, logs and
    // tables do not go through them; their defaults stand at the call.
    qint64 Int(const char *key) const;
    double Double(const char *key) const;
    bool Bool(const char *key) const;
    QString String(const char *key) const;
    QString EntryName(const QString &group, qint64 id);
    QString Keyword(const QStringList &keywords, const char *key);
    QString EntryKeyword(const QStringList &keywords, const QString &group, qint64 id, const char *field,
                         qint64 defaultValue);
    // Passes free text through the check and gives an empty string when it is refused.
    QString Text(const QString &text, const QString &key);

    void ComputeFlowState();
    void WriteEquationOfState(QString &out);
    void WriteGasModel(qint64 eos, QString &out);
    QString CompositionLine();
    void WriteTabulation(QString &out);
    void WritePlots(QString &out);
    void WriteLogs(QString &out);
    void WriteTables(QString &out);
    void WriteMeanFlowSystem(QString &out);
    void WriteTurbulenceSystem(QString &out);
    void WriteSolve(QString &out);
    void WriteKrylov(qint64 balance, QString &out);
    QString ScheduleLine(bool turbulence);
    QString LimiterParameterLine(qint64 limiter, double unsetValue) const;
    QString EOSName();
    QString ModelWord() const;
    // 0 is inviscid, 1 viscous, and 2 adds the turbulence system, its requests, its free-stream
    // values and its Krylov options.
    qint64 Regime() const { return Int("Physical.FlowRegime"); }
    // 0 brings the Krylov section, 1 the sweeps line, and 2 takes the explicit branch of the time
    // march.
    qint64 Method() const { return Int("Numerical.Method"); }
    // The setting stores a position, not the order itself: 1 stands for second order, and the
    // limiter lines depend on it.
    bool IsSecondOrder() const { return Int("Numerical.SpatialOrder") == 1; }
    QString ResConvergeLine() const;

    const CDorvaSolver &m_solver;
    // Gathers refusals from all the writing methods. They carry on after one, so the text is
    // usable only if the check is still fine at the end.
    CDorvaInputCheck &m_check;
    SDorvaFlowState m_state;
};

const QString kDorvaOutputGroup = QStringLiteral("Output");
const QString kDorvaLogGroup = QStringLiteral("Log");
const QString kDorvaTableGroup = QStringLiteral("Table");

// Key and default are looked up under the same name, so a misspelled key yields that name's
// default and not an error here.
qint64 CDorvaSectionWriter::Int(const char *key) const
{
    const QString name = QLatin1String(key);
    return m_solver.GetInt64(name, GetDorvaSolverDefault(name).toLongLong());
}

double CDorvaSectionWriter::Double(const char *key) const
{
    const QString name = QLatin1String(key);
    return m_solver.GetDouble(name, GetDorvaSolverDefault(name).toDouble());
}

bool CDorvaSectionWriter::Bool(const char *key) const
{
    const QString name = QLatin1String(key);
    return m_solver.GetBool(name, GetDorvaSolverDefault(name).toBool());
}

QString CDorvaSectionWriter::String(const char *key) const
{
    const QString name = QLatin1String(key);
    return m_solver.GetString(name, GetDorvaSolverDefault(name).toString());
}

// A missing name becomes NONAME. The definition blocks and the request lines of WriteScope both
// take the name from here, which keeps a request matching the block it refers to.
QString CDorvaSectionWriter::EntryName(const QString &group, qint64 id)
{
    const QString key = EntryKey(group, id, QStringLiteral("Name"));
    return Text(m_solver.GetString(key, QStringLiteral("NONAME")), key);
}

// The key is handed on with the value so that a refusal can say which setting was at fault.
QString CDorvaSectionWriter::Keyword(const QStringList &keywords, const char *key)
{
    return m_check.Keyword(keywords, Int(key), QLatin1String(key));
}

// Does the same for a setting of one output, log or table. Its key contains the entry's id, so the
// default comes from the caller and not from the solver's default table.
QString CDorvaSectionWriter::EntryKeyword(const QStringList &keywords, const QString &group, qint64 id,
                                          const char *field, qint64 defaultValue)
{
    const QString key = EntryKey(group, id, QLatin1String(field));
    return m_check.Keyword(keywords, m_solver.GetInt64(key, defaultValue), key);
}

QString CDorvaSectionWriter::Text(const QString &text, const QString &key)
{
    // A refused text leaves a gap in the line being built; that does no harm, as the callers drop
    // the whole text once the check has failed.
    return m_check.AcceptText(text, key) ? text : QString();
}

// Fills m_state from the record. With UseISA the temperature and pressure follow from the height
// and the ISA offset; otherwise they are the typed ones. T0 is taken at height 0 in both cases,
// while p0 keeps its sea-level constant.
void CDorvaSectionWriter::ComputeFlowState()
{
    const bool useISA = Bool("Flow.UseISA");
    // Without UseISA the offset is forced to 0, so a value left in Flow.ISA cannot shift T0.
    const qint64 offset = useISA ? Int("Flow.ISA") : 0;
    const double height = Double("Flow.Height");
    m_state.T = useISA ? StandardAtmosphereTemperature(offset, height) : Double("Flow.Temperature");
    m_state.p = useISA ? StandardAtmospherePressure(offset, height) : Double("Flow.Pressure");
    m_state.T0 = StandardAtmosphereTemperature(offset, 0.0);
    const double R = Double("Flow.R");
    if (IsDorvaDoubleSet(R))
        m_state.R = R;
    const double gamma = Double("Flow.Gamma");
    if (IsDorvaDoubleSet(gamma))
        m_state.gamma = gamma;
    // The densities come last because they use the R chosen just above. For example, 101325 Pa,
    // 288.15 K and 287.04 J/(kg K) give about 1.225 kg/m3 by the ideal gas law.
    m_state.rho = IdealGasDensity(m_state.p, m_state.T, m_state.R);
    m_state.rho0 = IdealGasDensity(m_state.p0, m_state.T0, m_state.R);
}

void CDorvaSectionWriter::WriteSections(qint64 balance, QString &out)
{
    // Has to run first: the equation-of-state block and the solve block both print values from
    // m_state.
    ComputeFlowState();
    WriteEquationOfState(out);
    out += DorvaInputBanner(QStringLiteral("Molecular"));
    const qint64 eos = Int("Physical.EOS");
    // Equation of state 1 gets the gas model and the table, 2 gets the gas model alone, and any
    // other value gets neither.
    if (eos == 1 || eos == 2)
        WriteGasModel(eos, out);
    if (eos == 1)
        WriteTabulation(out);
    WritePlots(out);
    WriteLogs(out);
    WriteTables(out);

    WriteMeanFlowSystem(out);
    // The first part of the scope selects the section and the other two stay at the not-set value.
    // The requests follow directly after the system's own lines because they belong to the block
    // that was just opened.
    WriteScope(IVector3D(CDorvaSolver::Section_MeanFlow, kDorvaUnsetInt, kDorvaUnsetInt), out);
    // Outside regime 2 there is no trb system, so requests stored for the turbulence section are
    // not written either.
    if (Regime() == 2) {
        WriteTurbulenceSystem(out);
        WriteScope(IVector3D(CDorvaSolver::Section_Turbulence, kDorvaUnsetInt, kDorvaUnsetInt), out);
    }
    WriteSolve(out);
    WriteScope(IVector3D(CDorvaSolver::Section_Solve, kDorvaUnsetInt, kDorvaUnsetInt), out);
    // Only method 0 uses the Krylov options; the balance has no effect on the file with any other
    // method.
    if (Method() == 0)
        WriteKrylov(balance, out);
}

// Takes the display name without its spaces, because it is written as a single word. The
// equation-of-state block defines this name and the solve block refers to it, so both must get it
// from here.
QString CDorvaSectionWriter::EOSName()
{
    QString name = Keyword(GetDorvaEOSNames(), "Physical.EOS");
    name.remove(QLatin1Char(' '));
    return name;
}

void CDorvaSectionWriter::WriteEquationOfState(QString &out)
{
    const qint64 eos = Int("Physical.EOS");
    out += DorvaInputBanner(QStringLiteral("Equation Of State"));
    out += QStringLiteral("--equation.of.state\n");
    out += QStringLiteral("\t-name ") + EOSName() + QLatin1Char('\n');
    // Values 2 and 1 have fixed type words that go with the mcg and table blocks written later;
    // the keyword table is consulted only for the remaining values.
    QString type;
    if (eos == 2)
        type = QStringLiteral("eos.mcg");
    else if (eos == 1)
        type = QStringLiteral("eos.table");
    else
        type = Keyword(GetDorvaEOSKeywords(), "Physical.EOS");
    out += QStringLiteral("\t-type ") + type + QLatin1Char('\n');
    // The test looks at the record and not at m_state, which always holds some R. The default
    // 287.04 is thus used in the densities but never written as though the user had set it.
    if (IsDorvaDoubleSet(Double("Flow.R")))
        out += QStringLiteral("\t-R ") + DorvaInputReal(m_state.R) + QLatin1Char('\n');
    if (IsDorvaDoubleSet(Double("Flow.Gamma")))
        out += QStringLiteral("\t-gamma ") + DorvaInputReal(m_state.gamma) + QLatin1Char('\n');
    // The same length appears again in the solve block as reference.longitudinal, under the same
    // not-set test.
    const double refLength = Double("Ref.Length");
    if (IsDorvaDoubleSet(refLength))
        out += QStringLiteral("\t-ref.length ") + DorvaInputReal(refLength) + QLatin1Char('\n');
    // Written unconditionally, and after ComputeFlowState, so with UseISA these are the atmosphere
    // values and not the typed ones.
    out += QStringLiteral("\t-ref.p ") + DorvaInputReal(m_state.p) + QLatin1Char('\n');
    out += QStringLiteral("\t-ref.T ") + DorvaInputReal(m_state.T) + QLatin1Char('\n');
}

// Joins the active species as name=fraction pairs, separated by commas. Ids are positions in the
// shared species list, and the pairs keep the order in which the record returns the ids. Two
// active species named N2 and O2, with the molar flag set, give a line of the form: -composition
// molar N2=..., O2=... composition.end.
QString CDorvaSectionWriter::CompositionLine()
{
    const QString activeGroup = QStringLiteral("Equillibrium.Active");
    const QVector<qint64> ids = m_solver.GetSubPackIds(activeGroup);
    if (ids.isEmpty())
        return QStringLiteral(" composition.end\n");
    const QStringList &species = GetZultComponents();
    QStringList items;
    for (const qint64 id : ids) {
        // An id can outlive the list it was chosen from, so the range is checked before the
        // lookup. A bad id refuses the whole file; skipping it would silently change the gas
        // mixture.
        if (id < 0 || id >= species.size()) {
            m_check.Refuse(activeGroup, QStringLiteral("holds species %1, which the species list lacks").arg(id));
            return QString();
        }
        const QString name = Text(species.at(int(id)), activeGroup);
        // The fraction has its own key per species, apart from the active set, so an active
        // species without a stored fraction is written with 0.
        const double fraction =
            m_solver.GetDouble(QStringLiteral("Equillibrium.ComponentFraction.%1.data").arg(id), 0.0);
        items.append(name + QLatin1Char('=') + DorvaInputReal(fraction));
    }
    const QString molar = Bool("Equillibrium.Molar") ? QStringLiteral("molar") : QString();
    return QStringLiteral("\t-composition ") + molar + QLatin1Char(' ') + items.join(QStringLiteral(", ")) +
           QStringLiteral(" composition.end\n");
}

// Writes the mcg block for equations of state 1 and 2. The kinetics, equilibrium constant,
// reaction database and coupling lines are for 2 alone; settings left over from an earlier choice
// stay in the record but do not reach the file.
void CDorvaSectionWriter::WriteGasModel(qint64 eos, QString &out)
{
    const bool nonequilibrium = eos == 2;
    out += DorvaInputBanner(QStringLiteral("Multi Component Gas"));
    out += QStringLiteral("--multi.component.gas\n\t-name mcg\n");
    out += CompositionLine();
    out += QStringLiteral("\t-thrm ") +
           Keyword(GetDorvaThermodynamicsModelKeywords(), "Equillibrium.ThermodynamicsModel") + QLatin1Char('\n');
    out += QStringLiteral("\t-trns ") + Keyword(GetDorvaTransportModelKeywords(), "Equillibrium.TransportModel") +
           QLatin1Char('\n');
    if (nonequilibrium) {
        out += QStringLiteral("\t-kinetics ") +
               Keyword(GetDorvaKineticsModelKeywords(), "Equillibrium.KineticsModel") + QLatin1Char('\n');
        // Tests for 1 directly, without the keyword check, so any other stored value means
        // arrhenius and none is refused.
        out += Int("Equillibrium.ReverseReactions") == 1 ? QStringLiteral("\t-eqconst gibbs\n")
                                                          : QStringLiteral("\t-eqconst arrhenius\n");
    }
    // Writes a database option only when its path is set, because an option without a value would
    // be left on the line otherwise. The path goes through the text check under its own key.
    const auto databaseLine = [this, &out](const char *option, const char *key) {
        const QString path = String(key);
        if (!path.isEmpty())
            out += QLatin1String(option) + Text(path, QLatin1String(key)) + QLatin1Char('\n');
    };
    databaseLine("\t-cantera.db ", "Equillibrium.CanteraDatabase");
    // 999999 means not set and drops the line, whereas a typed 0 is a value and is written.
    const double schmidt = Double("Equillibrium.SchmidtValue");
    if (IsDorvaDoubleSet(schmidt))
        out += QStringLiteral("\t-Sc ") + DorvaInputReal(schmidt) + QLatin1Char('\n');
    const double turbSchmidt = Double("Equillibrium.TurbSchmidtValue");
    if (IsDorvaDoubleSet(turbSchmidt))
        out += QStringLiteral("\t-Sc.trb ") + DorvaInputReal(turbSchmidt) + QLatin1Char('\n');
    databaseLine("\t-trns.db ", "Equillibrium.TransportDatabase");
    databaseLine("\t-thrm.db ", "Equillibrium.ThermoDatabase");
    if (nonequilibrium) {
        databaseLine("\t-react.db ", "Equillibrium.ReactionDatabase");
        // The flag defaults through the solver's table like the others, and leaving it off writes
        // no coupling line at all.
        if (Bool("Kinetics.TimeSplit"))
            out += QStringLiteral("\t-coupling time.split\n");
    }
}

// Writes the table block for equation of state 1. The CreateTable flag decides between building a
// table from the ranges below and reading an existing one; the path and the distribution are
// written in both cases.
void CDorvaSectionWriter::WriteTabulation(QString &out)
{
    const bool create = Bool("Equillibrium.CreateTable");
    out += DorvaInputBanner(QStringLiteral("Tabulate"));
    out += QStringLiteral("--tabulate\n\t-name table\n");
    out += create ? QStringLiteral("\t-type create\n") : QStringLiteral("\t-type read.dorva\n");
    const QString tablePath = String("Equillibrium.TablePath");
    if (!tablePath.isEmpty())
        out += QStringLiteral("\t-key ") + Text(tablePath, QStringLiteral("Equillibrium.TablePath")) +
               QLatin1Char('\n');
    out += QStringLiteral("\t-distribution ") +
           Keyword(GetDorvaDistributionTypeKeywords(), "Equillibrium.DistributionType") + QLatin1Char('\n');
    // A table that is read brings its own points, so the ranges in the record are left out of the
    // file.
    if (!create)
        return;
    out += QStringLiteral("\t-pT.chemistry\n");
    // Builds one axis line from three settings. A count of 50 with limits 100 and 200 on the p
    // axis gives -name p, -n 50, -min 100, -max 200 between the angle brackets. The stated return
    // type makes the joined parts a real QString even when Qt's string builder is switched on.
    const auto rangeLine = [this](const char *name, const char *count, const char *minimum,
                                 const char *maximum) -> QString {
        return QStringLiteral("\t< -name ") + QLatin1String(name) + QStringLiteral(" -n ") +
               DorvaInputReal(Double(count)) + QStringLiteral(" -min ") + DorvaInputReal(Double(minimum)) +
               QStringLiteral(" -max ") + DorvaInputReal(Double(maximum)) + QStringLiteral(" > \n");
    };
    out += rangeLine("p", "Equillibrium.NumberOfPointsPressure", "Equillibrium.MinPressure",
                     "Equillibrium.MaxPressure");
    out += rangeLine("T", "Equillibrium.NumberOfPointsTemperture", "Equillibrium.MinTemperture",
                     "Equillibrium.MaxTemperture");
}

// Writes one block per output, in record order. The loop counts positions, while the settings are
// keyed by the id found at that position, so the two must not be swapped.
void CDorvaSectionWriter::WritePlots(QString &out)
{
    out += DorvaInputBanner(QStringLiteral("Plot"));
    for (int i = 0, count = m_solver.GetOutputCount(); i < count; ++i) {
        const qint64 id = m_solver.GetOutputId(i);
        // Separates the blocks by an empty line without putting one before the first.
        if (i > 0)
            out += QLatin1Char('\n');
        out += QStringLiteral("--plot\n\t-name ") + EntryName(kDorvaOutputGroup, id) + QLatin1Char('\n');
        // The dollar name is written as it stands; nothing here replaces it.
        out += QStringLiteral("\t-prefix $PATHPLOT/ \n");
        out += QStringLiteral("\t-interval ") +
               DorvaWholeNumber(m_solver.GetInt64(EntryKey(kDorvaOutputGroup, id, QStringLiteral("WriteInterval")),
                                                  200)) +
               QLatin1Char('\n');
        // The default 1 is overwrite in the shared keyword list; value 0 would write sequential.
        out += QStringLiteral("\t-") +
               EntryKeyword(GetOutputPositionStampKeywords(), kDorvaOutputGroup, id, "PositionStamp", 1) +
               QLatin1Char('\n');
        out += QStringLiteral("\t-") + EntryKeyword(GetDorvaOutputTypeKeywords(), kDorvaOutputGroup, id, "Type", 0) +
               QLatin1Char('\n');
    }
}

// Writes one block per log. The entry's name serves twice, as the log's name and as the end of its
// file prefix, so two logs with the same name would share a prefix.
void CDorvaSectionWriter::WriteLogs(QString &out)
{
    out += DorvaInputBanner(QStringLiteral("Logs"));
    for (int i = 0, count = m_solver.GetLogCount(); i < count; ++i) {
        const qint64 id = m_solver.GetLogId(i);
        if (i > 0)
            out += QLatin1Char('\n');
        const QString name = EntryName(kDorvaLogGroup, id);
        out += QStringLiteral("--log\n\t-name ") + name + QStringLiteral("\n\t-prefix $PATHLOG/") + name +
               QLatin1Char('\n');
        // Unlike plots and tables, whose interval is a number, a log stores a keyword position
        // here: 0 is iter, 1 step and 2 pos.
        out += QStringLiteral("\t-per ") +
               EntryKeyword(GetLogWriteIntervalKeywords(), kDorvaLogGroup, id, "WriteInterval", 0) +
               QLatin1Char('\n');
        if (m_solver.GetBool(EntryKey(kDorvaLogGroup, id, QStringLiteral("WriteToScreen")), false))
            out += QStringLiteral("\t-screen\n");
    }
}

// Writes one block per table, ending in a line that holds the type keyword and the geometry
// belonging to it.
void CDorvaSectionWriter::WriteTables(QString &out)
{
    out += DorvaInputBanner(QStringLiteral("Table"));
    for (int i = 0, count = m_solver.GetTableCount(); i < count; ++i) {
        const qint64 id = m_solver.GetTableId(i);
        if (i > 0)
            out += QLatin1Char('\n');
        const QString name = EntryName(kDorvaTableGroup, id);
        out += QStringLiteral("--table\n\t-name ") + name + QStringLiteral("\n\t-prefix $PATHTABLE/") + name +
               QLatin1Char('\n');
        out += QStringLiteral("\t-interval ") +
               DorvaWholeNumber(
                   m_solver.GetInt64(EntryKey(kDorvaTableGroup, id, QStringLiteral("WriteInterval")), 200)) +
               QLatin1Char('\n');
        out += QStringLiteral("\t-") +
               EntryKeyword(GetOutputPositionStampKeywords(), kDorvaTableGroup, id, "PositionStamp", 1) +
               QLatin1Char('\n');
        out += QStringLiteral("\t-") + EntryKeyword(GetTableShapeKeywords(), kDorvaTableGroup, id, "Shape", 0) +
               QLatin1Char('\n');

        const QString typeKey = EntryKey(kDorvaTableGroup, id, QStringLiteral("Type"));
        // The number is kept because it also decides what follows the keyword: 0, ray, takes
        // points; 1, plane.bc, takes points and then a boundary name; 2, bc, takes the boundary
        // name alone.
        const qint64 type = m_solver.GetInt64(typeKey, 0);
        out += QStringLiteral("\t-") + m_check.Keyword(GetTableTypeKeywords(), type, typeKey) + QLatin1Char(' ');
        if (type == 0 || type == 1) {
            QString points;
            QTextStream pointStream(&points);
            // Takes the position i and not the id, unlike the keyed settings around it.
            m_solver.WriteTablePoints(i, pointStream);
            pointStream.flush();
            out += points;
        }
        if (type == 1 || type == 2) {
            const QString bcKey = EntryKey(kDorvaTableGroup, id, QStringLiteral("BCName"));
            // A missing boundary name is written as an empty text; no default name is made up.
            out += Text(m_solver.GetString(bcKey, QString()), bcKey) + QLatin1Char(' ');
        }
        out += QLatin1Char('\n');
    }
}

QString CDorvaSectionWriter::ModelWord() const
{
    switch (Regime()) {
    case 0:
        return QStringLiteral("inviscid");
    case 1:
        return QStringLiteral("viscous");
    default:
        break;
    }
    // Any model value other than 1 and 2 ends up as tnt, without a refusal.
    switch (Int("Turb.Model")) {
    case 2:
        return QStringLiteral("sst.sas");
    case 1:
        return QStringLiteral("sst");
    default:
        return QStringLiteral("tnt");
    }
}

// Writes initial CFL, growth steps, growth keyword and final CFL in this fixed order. An initial
// value of 1 that grows over 100 steps to 50 gives 1, 100, the keyword and 50. The flag selects
// the turbulence or the mean-flow schedule.
QString CDorvaSectionWriter::ScheduleLine(bool turbulence)
{
    // The schedule in force is the record's, so the dock shows what is written.
    const char *growthKey = turbulence ? "CFL.TurbGrowthMethod" : "CFL.MFGrowthMethod";
    const double initial = turbulence ? m_solver.GetTurbInitialCFL() : m_solver.GetMFInitialCFL();
    const qint64 growthSteps = turbulence ? m_solver.GetTurbGrowthSteps() : m_solver.GetMFGrowthSteps();
    // The method comes from the record's getter and not from a direct read of growthKey, which
    // only names the setting if the keyword is refused.
    const qint64 growthMethod = turbulence ? m_solver.GetTurbGrowthMethod() : m_solver.GetMFGrowthMethod();
    const double final = turbulence ? m_solver.GetTurbFinalCFL() : m_solver.GetMFFinalCFL();
    return QStringLiteral("\t-time.step ") + DorvaInputReal(initial) + QLatin1Char(' ') +
           DorvaWholeNumber(growthSteps) + QLatin1Char(' ') +
           m_check.Keyword(GetDorvaCFLGrowthMethodKeywords(), growthMethod, QLatin1String(growthKey)) +
           QLatin1Char(' ') + DorvaInputReal(final) + QLatin1Char('\n');
}

// Limiters 0 and 2 take their parameter as mlp.k, the others as venka.k. The setting is a whole
// number with its own not-set value, and the caller supplies the replacement: 5 for the mean flow,
// 0.5 for turbulence. A stored 3 is written as 3 for both.
QString CDorvaSectionWriter::LimiterParameterLine(qint64 limiter, double unsetValue) const
{
    const qint64 parameter = Int("Numerical.LimiterParameter");
    const double value = parameter == kDorvaUnsetInt ? unsetValue : double(parameter);
    const QString option = (limiter == 0 || limiter == 2) ? QStringLiteral("mlp.k") : QStringLiteral("venka.k");
    return QStringLiteral("\t-") + option + QLatin1Char(' ') + DorvaInputReal(value) + QLatin1Char('\n');
}

// The minus sign belongs to the fixed text, so the record holds the positive number: a stored 4 is
// written as minus 4. Without a value the line is missing.
QString CDorvaSectionWriter::ResConvergeLine() const
{
    const double converge = Double("Steps.ResConverge");
    if (!IsDorvaDoubleSet(converge))
        return QString();
    return QStringLiteral("\t-iteration.convergence -") + DorvaInputReal(converge) + QLatin1Char('\n');
}

// Writes the meanflow system. Its type joins the gas word, which must fit the equation-of-state
// block, with the model word, for example mcg.viscous for equation of state 2 in regime 1.
void CDorvaSectionWriter::WriteMeanFlowSystem(QString &out)
{
    const qint64 eos = Int("Physical.EOS");
    const QString gasWord = eos == 2 ? QStringLiteral("mcg") : eos == 1 ? QStringLiteral("eqb")
                                                                        : QStringLiteral("ideal.gas.mf");
    out += DorvaInputBanner(QStringLiteral("MF System"));
    out += QStringLiteral("--system\n\t-name meanflow\n");
    out += QStringLiteral("\t-type ") + gasWord + QLatin1Char('.') + ModelWord() + QLatin1Char('\n');
    out += ScheduleLine(false);
    out += QStringLiteral("\t-cell.gradient ") +
           Keyword(GetDorvaCellGradientEstimationKeywords(), "Numerical.CellGradientEstimation") + QLatin1Char('\n');
    out += QStringLiteral("\t-face.gradient ") +
           Keyword(GetDorvaFaceGradientEstimationKeywords(), "Numerical.FaceGradientEstimation") + QLatin1Char('\n');
    // At first order neither the limiter nor its parameter is written, although the record may
    // still hold both.
    if (IsSecondOrder()) {
        const qint64 limiter = Int("Numerical.Limiter");
        out += QStringLiteral("\t-limiter ") + Keyword(GetDorvaLimiterKeywords(), "Numerical.Limiter") +
               QLatin1Char('\n');
        out += LimiterParameterLine(limiter, 5.0);
    }
    out += QStringLiteral("\t-relax ") + DorvaInputReal(Double("Numerical.Relaxation")) + QLatin1Char('\n');
    out += ResConvergeLine();
}

void CDorvaSectionWriter::WriteTurbulenceSystem(QString &out)
{
    // The turbulence system follows the mean-flow limiter only at first
    // order of its own; otherwise it uses the first-order limiter.
    const qint64 firstOrderLimiter = 4;
    // The gradient and relaxation settings below are the mean flow's own, read from the same keys;
    // only the CFL schedule and the limiter can differ between the two systems.
    out += DorvaInputBanner(QStringLiteral("Turbulence System"));
    out += QStringLiteral("--system\n\t-name trb\n");
    out += QStringLiteral("\t-type turbulent.kw.") + ModelWord() + QLatin1Char('\n');
    out += ScheduleLine(true);
    out += QStringLiteral("\t-cell.gradient ") +
           Keyword(GetDorvaCellGradientEstimationKeywords(), "Numerical.CellGradientEstimation") + QLatin1Char('\n');
    out += QStringLiteral("\t-face.gradient ") +
           Keyword(GetDorvaFaceGradientEstimationKeywords(), "Numerical.FaceGradientEstimation") + QLatin1Char('\n');
    if (IsSecondOrder()) {
        const qint64 limiter = Int("Turb.Order") == 1 ? Int("Numerical.Limiter") : firstOrderLimiter;
        // Calls the check directly because the limiter to write may not be the stored one, which
        // is what Keyword would read.
        out += QStringLiteral("\t-limiter ") +
               m_check.Keyword(GetDorvaLimiterKeywords(), limiter, QStringLiteral("Numerical.Limiter")) +
               QLatin1Char('\n');
        // Limiter 4 is written without a parameter line here, also when it is the mean flow's own
        // choice.
        if (limiter != firstOrderLimiter)
            out += LimiterParameterLine(limiter, 0.5);
    }
    out += QStringLiteral("\t-relax ") + DorvaInputReal(Double("Numerical.Relaxation")) + QLatin1Char('\n');
    out += ResConvergeLine();
}

// Writes the solve block: free stream, references, time march, fluxes, step counts and save path.
// Several lines depend on the regime, the method or the time marching, so changing one of these
// settings changes which lines appear and not only their values.
void CDorvaSectionWriter::WriteSolve(QString &out)
{
    const qint64 regime = Regime();
    const qint64 method = Method();
    const qint64 marching = Int("Numerical.TimeMarching");
    const qint64 preset = Int("CFL.Preset");
    const auto line = [&out](const char *option, const QString &value) {
        out += QStringLiteral("\t-") + QLatin1String(option) + QLatin1Char(' ') + value + QLatin1Char('\n');
    };

    out += DorvaInputBanner(QStringLiteral("Solve"));
    out += QStringLiteral("--solve\n");
    // Must be the name that the equation-of-state block was given, hence the shared EOSName.
    line("eos", EOSName());
    out += QStringLiteral("\t-line.search iters 1\n");
    line("T", DorvaInputReal(m_state.T));
    line("p", DorvaInputReal(m_state.p));
    // Selects which stored numbers describe the speed: 0 the Mach number, 1 a velocity used as it
    // is, 2 a velocity to be converted first, 3 the three components. Any other value writes no
    // speed line at all.
    const qint64 entry = Int("Flow.Entry");
    if (entry == 0) {
        line("Mach", DorvaInputReal(Double("Flow.Mach")));
    } else if (entry == 1) {
        line("velocity.magnitude", DorvaInputReal(Double("Flow.Velocity")));
    } else if (entry == 2) {
        // Entry 2 reads the same Flow.Velocity key as entry 1 but converts it with both the
        // free-stream and the sea-level state. This is why ComputeFlowState prepares the densities
        // and T0.
        const double trueAirspeed =
            SolveSpeedCubic(Double("Flow.Velocity"), m_state.gamma, m_state.R, m_state.p, m_state.p0, m_state.T,
                            m_state.T0, m_state.rho, m_state.rho0);
        line("velocity.magnitude", DorvaInputReal(trueAirspeed));
    } else if (entry == 3) {
        line("u", DorvaInputReal(Double("Flow.U")));
        line("v", DorvaInputReal(Double("Flow.V")));
        line("w", DorvaInputReal(Double("Flow.W")));
    }
    // The components of entry 3 already fix the direction, so the angles are written only for
    // entries 0 to 2.
    if (entry >= 0 && entry <= 2) {
        line("alpha", DorvaInputReal(Double("Flow.Alpha")));
        line("beta", DorvaInputReal(Double("Flow.Beta")));
    }
    if (regime == 2) {
        // The intensity is stored as a whole number of thousandths: 50 is written as 0.05.
        line("trb.intensity", DorvaInputReal(double(Int("Turb.Intensity")) * 0.001));
        // Without a stored ratio the line is still written, with 0.01; most optional settings in
        // this block drop their line instead.
        const double ratio = Double("Turb.ViscosityRatio");
        line("trb.mt", DorvaInputReal(IsDorvaDoubleSet(ratio) ? ratio : 0.01));
    }
    const double refVelocity = Double("Ref.Velocity");
    // One stored velocity feeds both lines, so the mean flow and the turbulence system cannot be
    // given different reference speeds.
    if (IsDorvaDoubleSet(refVelocity)) {
        line("reference.velocity", DorvaInputReal(refVelocity));
        if (regime == 2)
            line("reference.velocity.trb", DorvaInputReal(refVelocity));
    }
    const double refLength = Double("Ref.Length");
    if (IsDorvaDoubleSet(refLength))
        line("reference.longitudinal", DorvaInputReal(refLength));
    const double refArea = Double("Ref.Area");
    if (IsDorvaDoubleSet(refArea))
        line("reference.area", DorvaInputReal(refArea));
    // Compared as a whole vector: the line is dropped when the stored vector equals the one with
    // 999999 in all three components.
    const DVector3D unsetVector(kDorvaUnsetDouble, kDorvaUnsetDouble, kDorvaUnsetDouble);
    const DVector3D momentLength = m_solver.GetRefMomentLength();
    if (!(momentLength == unsetVector))
        line("reference.len", FormatDVector3D(momentLength, QStringLiteral(" ")));
    const DVector3D momentPoint = m_solver.GetRefMomentPoint();
    if (!(momentPoint == unsetVector))
        line("reference.point", FormatDVector3D(momentPoint, QStringLiteral(" ")));

    // The implicit word is joined from three pieces without separators, so any dot between them
    // has to come from the keyword tables. The explicit branch adds its own dot instead.
    if (method != 2) {
        const QString stages = Keyword(GetDorvaImplicitMultiStageKeywords(), "Numerical.ImplicitMultiStage");
        line("time.march", QStringLiteral("implicit") + stages + Keyword(GetDorvaMethodKeywords(), "Numerical.Method"));
    } else if (Int("Numerical.ExplicitMultiStage") != -1) {
        line("time.march",
             QStringLiteral("explicit.") +
                 Keyword(GetDorvaExplicitMultiStageKeywords(), "Numerical.ExplicitMultiStage"));
    }
    // The flux and Jacobian keyword lists depend on whether the gas is ideal, so a stored position
    // has to be read against the list for the current equation of state.
    const bool idealGas = Int("Physical.EOS") == 0;
    line("convection.flux", Keyword(GetDorvaConvectionFluxKeywords(idealGas), "Numerical.ConvectionFlux"));
    line("convection.jacobian",
         Keyword(GetDorvaConvectionJacobianKeywords(idealGas), "Numerical.ConvectionJacobian"));
    // Turns the stored position into the order itself: 0 becomes 1, anything else becomes 2.
    line("spatial.order", Int("Numerical.SpatialOrder") == 0 ? QStringLiteral("1") : QStringLiteral("2"));
    if (marching == 0 || marching == 1)
        line("iterations", DorvaWholeNumber(Int("Steps.IterationCount")));
    const QString steps = DorvaWholeNumber(m_solver.GetStepCount());
    const QString timeStep = DorvaInputReal(m_solver.GetTimeStep());
    // Dual time needs both counts: the iterations line above and, here, the number of time steps
    // with their size, such as 500 steps of 0.001.
    if (marching == 1)
        line("dual.time", steps + QLatin1Char(' ') + timeStep);
    if (marching == 2) {
        line("time.accurate.explicit", steps + QLatin1Char(' ') + timeStep);
        line("time.march", steps + QLatin1Char(' '));
    }
    line("save", DorvaWholeNumber(Int("Steps.SaveCheckPointEvery")));
    // Sweeps belong to method 1 only; the stored number is ignored with the other methods.
    if (method == 1)
        line("sweeps", DorvaWholeNumber(Int("Numerical.Sweeps")));
    // Only preset 3 uses the typed reduction. Preset 0 always gives 6 and every other preset 4, so
    // with preset 1 a stored reduction of 10 is ignored and 4 is written.
    const qint64 reduction = preset == 3 ? Int("CFL.TimeStepReduction") : preset == 0 ? 6 : 4;
    line("time.step", DorvaInputReal(double(reduction)));
    line("wall.distance",
         Keyword(GetDorvaWallDistanceEstimationKeywords(), "Numerical.WallDistanceEstimation"));
    // An empty directory falls back to the path variable, so the save.path line is always present.
    const QString saveDirectory = String("Steps.SaveDirectory");
    line("save.path", saveDirectory.isEmpty() ? QStringLiteral("$PATHSAVE/")
                                              : Text(saveDirectory, QStringLiteral("Steps.SaveDirectory")));
}

// Writes the PETSc options, first for the default solver and, in regime 2, once more under the
// sys_trb_ prefix for the turbulence system. Only the restart length and the ILU numbers depend on
// the balance; the rest is fixed text, with the notes after the exclamation marks meant for
// whoever edits the file.
void CDorvaSectionWriter::WriteKrylov(qint64 balance, QString &out)
{
    // Balance 0 gives restart 20 with ILU level 0, balance 1 gives 30 with level 1, and any other
    // value gives 100 with level 2. Higher values store more vectors and fill, trading memory for
    // convergence.
    const qint64 restart = balance == 0 ? 20 : balance == 1 ? 30 : 100;
    const qint64 ilu = balance == 0 ? 0 : balance == 1 ? 1 : 2;
    const QString kspChoices = QStringLiteral(
        "\t! available options: cg groppcg pipecg pipecgrr pipelcg pipeprcg pipecg2 cgne nash stcg gltr richardson "
        "chebyshev gmres tcqmr fcg pipefcg bcgs ibcgs fbcgs pipebcgs fbcgsr bcgsl cgs tfqmr cr pipecr lsqr preonly "
        "qcg bicg fgmres pipefgmres minres symmlq lgmres lcd gcr pipegcr pgmres dgmres tsirm cgls fetidp\n");
    const QString pcChoices = QStringLiteral(
        "\t! available options: none jacobi pbjacobi vpbjacobi bjacobi sor lu shell mg eisenstat ilu icc cholesky "
        "asm gasm ksp composite redundant nn mat fieldsplit galerkin exotic cp lsc redistribute svd gamg kaczmarz "
        "telescope patch hmg hypre pfmg syspfmg tfs bddc lmvm deflation\n");
    const QString kspTypePage = QStringLiteral("(https://petsc.org/release/manualpages/KSP/KSPType/)\n");
    const QString pcTypePage = QStringLiteral("(https://petsc.org/release/manualpages/PC/PCType/)\n");
    const QString restartText = DorvaWholeNumber(restart);
    const QString iluText = DorvaWholeNumber(ilu);

    out += DorvaInputBanner(QStringLiteral("Krylov"));
    out += QStringLiteral("--petsc\n");
    // Options behind an exclamation mark are switched off; the user activates one by editing the
    // file.
    out += QStringLiteral("\t!ksp_view                       ! activate to view internal krylov solver iterations\n");
    out += QStringLiteral(
        "\t!ksp_monitor_true_residual      ! activate to monitor true (unpreconditioned) residual\n");
    out += QStringLiteral("\t-ksp_norm_type unpreconditioned ! select type of norm used to determine convergence of "
                          "krylov solver <none,preconditioned,unpreconditioned,natural>\n");
    out += QStringLiteral("\t-ksp_max_it 100\t\t\t! maximum number of krylov solver iterations\n");
    // 2e-2 asks for a fiftyfold drop of the residual before a linear solve counts as converged,
    // with at most 100 iterations.
    out += QStringLiteral(
        "\t-ksp_rtol 2e-2\t\t\t! relative tolerance threshold for convergence (reduction in orders of magnitude)\n");
    out += QStringLiteral("\t-ksp_atol 1e-30\t\t\t! absolute tolerance threshold for convergence (absolute size of "
                          "residual, use when residuals approach machine accuracy)\n");
    out += QStringLiteral("\t-ksp_type fgmres\t\t! select krylov solver ") + kspTypePage;
    out += kspChoices;
    out += QStringLiteral("\t-ksp_gmres_restart ") + restartText +
           QStringLiteral("\t\t! select gmres restart length (increase to improve convergence on account of memory "
                          "and cpu time, default: 30)\n");
    out += QStringLiteral("\t-pc_type asm \t\t\t! select preconditioner ") + pcTypePage;
    out += pcChoices;
    out += QStringLiteral("\t-sub_pc_type ilu\t\t! select method used to invert the sub-domains created by the "
                          "additive schwartz preconditioner\n");
    out += QStringLiteral("\t-sub_pc_factor_levels ") + iluText + QStringLiteral(" \t! ILU (1)\n");
    out += QStringLiteral("\t-sub_pc_factor_fill ") + iluText + QLatin1Char('\n');
    out += QStringLiteral(
        "\t-sub_ksp_type preonly\t\t! disable krylov solver in computing inverse of asm sub-domains\n");
    // Without a turbulence system there is nothing for the prefixed options to act on, so the
    // section ends here.
    if (Regime() != 2)
        return;
    out += QStringLiteral(
        "\t!sys_trb_ksp_view                       ! activate to view internal krylov solver iterations\n");
    out += QStringLiteral(
        "\t!sys_trb_ksp_monitor_true_residual      ! activate to monitor true (unpreconditioned) residual\n");
    out += QStringLiteral("\t-sys_trb_ksp_norm_type unpreconditioned ! select type of norm used to determine "
                          "convergence of krylov solver <none,preconditioned,unpreconditioned,natural>\n");
    out += QStringLiteral(
        "\t-sys_trb_ksp_max_it 100                  ! maximum number of krylov solver iterations\n");
    // Stricter than the first set: a thousandfold drop instead of a fiftyfold one, under the same
    // limit of 100 iterations.
    out += QStringLiteral("\t-sys_trb_ksp_rtol 1e-3                  ! relative tolerance threshold for convergence "
                          "(reduction in orders of magnitude)\n");
    out += QStringLiteral("\t-sys_trb_ksp_atol 1e-30                 ! absolute tolerance threshold for convergence "
                          "(absolute size of residual, use when residuals approach machine accuracy)\n");
    out += QStringLiteral("\t-sys_trb_ksp_type fgmres") + QString(16, QLatin1Char(' ')) +
           QStringLiteral("! select krylov solver ") + kspTypePage;
    out += kspChoices;
    // Uses the restart length worked out above, so the balance moves both solvers together.
    out += QStringLiteral("\t-sys_trb_ksp_gmres_restart ") + restartText +
           QStringLiteral("           ! select gmres restart length (increase to improve convergence on account of "
                          "memory and cpu time, default: 30)\n");
    out += QStringLiteral("\t-sys_trb_pc_type asm") + QString(20, QLatin1Char(' ')) +
           QStringLiteral("! select preconditioner ") + pcTypePage;
    out += pcChoices;
    out += QStringLiteral("\t-sys_trb_sub_pc_type ilu                ! select method used to invert the sub-domains "
                          "created by the additive schwartz preconditioner\n");
    out += QStringLiteral("\t-sys_trb_sub_pc_factor_levels ") + iluText + QStringLiteral("         ! ILU (2)\n");
    out += QStringLiteral("\t-sys_trb_sub_pc_factor_fill ") + iluText + QLatin1Char('\n');
    out += QStringLiteral(
        "\t-sys_trb_sub_ksp_type preonly           ! disable krylov solver in computing inverse of asm sub-domains\n");
}

// Writes which parameters each plot, table and log asks for within one scope. WriteSections calls
// it after each system and after the solve block, and WriteScopeOutputs calls it for a scope of
// the caller's choice.
void CDorvaSectionWriter::WriteScope(const IVector3D &scope, QString &out)
{
    const auto requestLine = [this, &out](const char *option, const QString &group, qint64 id,
                                          const QStringList &parameters) {
        // An entry without parameters in this scope gets no line; the result tells the caller
        // whether one was written.
        if (parameters.isEmpty())
            return false;
        out += QStringLiteral("\t-") + QLatin1String(option) + QLatin1Char(' ') + EntryName(group, id);
        // Refused parameters are reported under the list's key, since single parameters have no
        // key of their own.
        const QString listKey = EntryKey(group, id, QStringLiteral("ParameterList"));
        for (const QString &parameter : parameters)
            out += QLatin1Char(' ') + Text(parameter, listKey);
        out += QLatin1Char('\n');
        return true;
    };
    // The result is not used here: plot lines are not followed by an empty line, unlike tables and
    // logs.
    for (int i = 0, count = m_solver.GetOutputCount(); i < count; ++i)
        requestLine("plot", kDorvaOutputGroup, m_solver.GetOutputId(i), m_solver.GetOutputParametersInScope(i, scope));
    bool anyTable = false;
    // The compound assignment calls requestLine for every table. A short-circuiting "anyTable ||
    // requestLine(...)" would stop writing after the first line.
    for (int i = 0, count = m_solver.GetTableCount(); i < count; ++i)
        anyTable |= requestLine("table", kDorvaTableGroup, m_solver.GetTableId(i),
                                m_solver.GetTableParametersInScope(i, scope));
    // One empty line closes the group, and only if the group has lines, so an empty scope adds
    // nothing to the file.
    if (anyTable)
        out += QLatin1Char('\n');
    bool anyLog = false;
    for (int i = 0, count = m_solver.GetLogCount(); i < count; ++i)
        anyLog |= requestLine("log", kDorvaLogGroup, m_solver.GetLogId(i), m_solver.GetLogParametersInScope(i, scope));
    if (anyLog)
        out += QLatin1Char('\n');
}
} // namespace

// Needs the owning simulation open, because the performance balance is stored there and not in the
// solver record. Returns false with the reason in error, which may be null, and writes to the
// stream only after everything was accepted.
bool CDorvaSolver::WriteInputSections(QTextStream &stream, QString *error) const
{
    const qint64 simulationId = GetInt64(QStringLiteral("#SimulationId"), -1);
    IDocumentHost *host = DocumentHost::Get();
    // A missing host is treated like a closed simulation, and so is the id -1 used when the record
    // holds none.
    const ISimulation *simulation = host ? host->GetSimulation(simulationId) : nullptr;
    if (!simulation) {
        if (error)
            *error = QStringLiteral("Dorva input file: simulation %1 is not open; the file is not written")
                         .arg(simulationId);
        return false;
    }
    CDorvaInputCheck check;
    // The writer keeps a reference to the check, so the check has to be declared first and is read
    // again after writing.
    CDorvaSectionWriter writer(*this, check);
    QString text;
    // A simulation without a stored balance counts as 1, which gives restart 30 and ILU level 1 in
    // the Krylov section.
    writer.WriteSections(simulation->GetInt64(QStringLiteral("Run.PerformanceBalance"), 1), text);
    if (!check.IsOk()) {
        if (error)
            *error = check.Error();
        return false;
    }
    stream << text;
    return true;
}

// Writes the request lines of a single scope with the same all-or-nothing rule as
// WriteInputSections. It needs neither the simulation nor the flow state, so it also works while
// the simulation is not open.
bool CDorvaSolver::WriteScopeOutputs(const IVector3D &scope, QTextStream &stream, QString *error) const
{
    CDorvaInputCheck check;
    CDorvaSectionWriter writer(*this, check);
    QString text;
    writer.WriteScope(scope, text);
    // The text is complete by now but is dropped if any name or parameter in it was refused.
    if (!check.IsOk()) {
        if (error)
            *error = check.Error();
        return false;
    }
    stream << text;
    return true;
}
