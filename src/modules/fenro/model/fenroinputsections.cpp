// The solver section of the Fenro input file, written from the solver
// record: the equation of state, the plot, log and table files, the
// ablation systems, the materials, the solve settings and the Krylov
// options. Every line is collected first and handed to the stream only when
// nothing was refused, so a refused write leaves the stream as it was.

#include "modules/fenro/model/fenrosolver.h"

#include "core/documenthost.h"
#include "core/flowconditions.h"
#include "core/geometry.h"
#include "core/item.h"
#include "core/simulation.h"
#include "modules/dorva/model/commonoptiontables.h"
#include "modules/dorva/model/dorvainputtext.h"
#include "modules/fenro/model/fenrohelpcatalogue.h"
#include "modules/fenro/model/fenrooptiontables.h"
#include "modules/fenro/model/fenrosolverkeys.h"
#include "modules/solverfiles/model/recordentries.h"
#include "modules/solverfiles/model/tablepoints.h"

#include <QTextStream>

#include <functional>
#include <utility>

namespace
{
// Marks a whole number that was never set. The same number fills the second and third component of
// the scopes built here, next to the section number.
constexpr qint64 kFenroInputUnsetInt = 999999;
// Compared with == and != below. That works because 999999 has an exact double representation; a
// marker with a rounded fraction would be a poorer choice.
constexpr double kFenroInputUnsetDouble = 999999.0;
const QString kFenroInputOutputGroup = QStringLiteral("Output");
const QString kFenroInputLogGroup = QStringLiteral("Log");
const QString kFenroInputTableGroup = QStringLiteral("Table");
const QString kFenroInputMaterialGroup = QStringLiteral("Material");
// The file the refusals name.
const QString kFenroInputFile = QStringLiteral("Fenro input file");

// "\t-word\n": an option without values.
QString OptionLine(const QString &word)
{
    return QStringLiteral("\t-") + word + QLatin1Char('\n');
}

// The banner of an ablation system: its frame is not as wide as its title.
QString FenroSystemBanner(int percents)
{
    // The count excludes the two exclamation marks: 11 gives a frame of 13 characters and 19 gives
    // one of 21, around a title line of 19.
    const QString frame = QLatin1Char('!') + QString(percents, QLatin1Char('%')) + QStringLiteral("!\n");
    return QStringLiteral("\n\n") + frame + QStringLiteral("! Ablation System !\n") + frame +
           QStringLiteral("--system\n");
}

// One system's Krylov keys and the option stem its lines begin with.
struct SFenroKrylovSystem
{
    // The record keys are this stem, a dot and a field, as in
    // "Numerical.Ablation_gas_typeI.PcType".
    const char *keyStem;
    // The file's options are this stem, an underscore and the option, as in
    // "-sys_ablation_gas_typeI_pc_type".
    const char *optionStem;
    // The absolute tolerance goes to every simulation, not to ablation ones
    // only.
    bool alwaysAbsoluteTolerance;
};

// Builds the text of one write from the solver record. A refused text or keyword does not stop the
// writing: the check keeps the refusal and the lines go on being appended, so the caller must ask
// the check before it uses the result. The writer holds references to the solver and the check,
// which must both outlive it.
class CFenroSectionWriter
{
public:
    // simulation: the one that holds the blocks the materials name.
    CFenroSectionWriter(const CFenroSolver &solver, const ISimulation *simulation, CDorvaInputCheck &check)
        : m_solver(solver), m_simulation(simulation), m_check(check)
    {
    }

    void WriteSections(QString &out);
    void WriteScope(const IVector3D &scope, QString &out);

private:
    qint64 Int(const char *key) const { return m_solver.ReadInt(key); }
    double Double(const char *key) const { return m_solver.ReadDouble(key); }
    bool Bool(const char *key) const { return m_solver.ReadBool(key); }
    QString String(const char *key) const { return m_solver.ReadString(key); }
    QString Text(const QString &text, const QString &key);
    QString Keyword(const QStringList &keywords, const char *key);
    QString EntryName(const QString &group, qint64 id);
    QString EntryKeyword(const QStringList &keywords, const QString &group, qint64 id, const char *field);
    qint64 EntryInt(const QString &group, qint64 id, const char *field) const;
    QString EosName();
    // Type 1 adds the composition and gas systems, makes the grid movement system possible and
    // extends the absolute tolerance to the four Krylov systems.
    bool IsAblation() const { return Int("Physical.SimulationType") == 1; }

    void WriteEquationOfState(QString &out);
    // The banner of title, then per entry of group its section line
    // ("--section"), its name and its prefix in the folder of the section's
    // name, and what body adds; one empty line between two entries.
    void WriteEntries(const QString &title, const char *section, const QString &group,
                      const std::function<void(qint64, QString &)> &body, QString &out);
    void WritePlots(QString &out);
    void WriteLogs(QString &out);
    void WriteTables(QString &out);
    void WriteSystems(QString &out);
    void WriteSystemTail(bool withRelax, QString &out);
    void WriteMaterials(QString &out);
    void WriteComponents(qint64 material, qint64 materialId, QString &out);
    void WriteSolve(QString &out);
    void WriteKrylov(QString &out);

    const CFenroSolver &m_solver;
    const ISimulation *m_simulation;
    CDorvaInputCheck &m_check;
};

// A refused text becomes an empty one, so callers can append the result without a branch of their
// own. The key tells the check which item to name in its message.
QString CFenroSectionWriter::Text(const QString &text, const QString &key)
{
    return m_check.AcceptText(text, key) ? text : QString();
}

// The stored value is the position in the keyword list, so the order of that list is part of the
// record's format. The key serves both to read the value and to name it in a refusal.
QString CFenroSectionWriter::Keyword(const QStringList &keywords, const char *key)
{
    return m_check.Keyword(keywords, Int(key), QLatin1String(key));
}

// Both the entry's own section and the request lines of WriteScope take the name from here, so an
// entry without a stored name appears as NONAME in both places and the two still match.
QString CFenroSectionWriter::EntryName(const QString &group, qint64 id)
{
    const QString key = EntryKey(group, id, QStringLiteral("Name"));
    return Text(m_solver.GetString(key, QStringLiteral("NONAME")), key);
}

// The fallback is looked up under the key with a literal "%1" in place of the id: for field Type
// of group Output that is "Output.%1.Type". A default text that is no whole number converts to 0.
qint64 CFenroSectionWriter::EntryInt(const QString &group, qint64 id, const char *field) const
{
    const QString key = EntryKey(group, id, QLatin1String(field));
    const QString listed = group + QStringLiteral(".%1.") + QLatin1String(field);
    return m_solver.GetInt64(key, GetFenroSolverDefault(listed).toLongLong());
}

// Goes through EntryInt, so an entry without the field gets the keyword of its listed default. The
// key with the real id is passed on, so that a refusal points to the one entry at fault.
QString CFenroSectionWriter::EntryKeyword(const QStringList &keywords, const QString &group, qint64 id,
                                          const char *field)
{
    return m_check.Keyword(keywords, EntryInt(group, id, field), EntryKey(group, id, QLatin1String(field)));
}

// The name follows an option as a single word, hence the removal of spaces. The section
// "--equation.of.state" defines this name and "--solve" refers to it with "-eos", so both have to
// take it from here.
QString CFenroSectionWriter::EosName()
{
    QString name = Keyword(GetFenroEosNames(), "Physical.EOS");
    name.remove(QLatin1Char(' '));
    return name;
}

// Method 0 is the implicit one, and its time march word ends in ".petsc"; only then does the file
// carry the Krylov options. They come last, after the solve section that selects the method.
void CFenroSectionWriter::WriteSections(QString &out)
{
    WriteEquationOfState(out);
    WritePlots(out);
    WriteLogs(out);
    WriteTables(out);
    WriteSystems(out);
    WriteMaterials(out);
    WriteSolve(out);
    if (Int("Numerical.Method") == 0)
        WriteKrylov(out);
}

void CFenroSectionWriter::WriteEquationOfState(QString &out)
{
    out += DorvaInputBanner(QStringLiteral("Equation Of State"));
    out += QStringLiteral("--equation.of.state\n");
    out += QStringLiteral("\t-name ") + EosName() + QLatin1Char('\n');
    out += QStringLiteral("\t-type ") + Keyword(GetFenroEosKeywords(), "Physical.EOS") + QLatin1Char('\n');
}

void CFenroSectionWriter::WriteEntries(const QString &title, const char *section, const QString &group,
                                       const std::function<void(qint64, QString &)> &body, QString &out)
{
    // Written before the entries are counted, so a group without entries still leaves its banner
    // in the file.
    out += DorvaInputBanner(title);
    const QVector<qint64> ids = m_solver.GetSubPackIds(group);
    for (int i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('\n');
        const QString name = EntryName(group, ids.at(i));
        // Both values go in through one arg call, which substitutes them in a single pass. With
        // two chained calls, a "%2" inside the first value would be taken for a placeholder. A log
        // named "res" gives "-name res" and "-prefix ./log/res".
        out += QStringLiteral("--%1\n\t-name %2\n\t-prefix ./%1/%2\n").arg(QLatin1String(section), name);
        body(ids.at(i), out);
    }
}

void CFenroSectionWriter::WritePlots(QString &out)
{
    const QString &group = kFenroInputOutputGroup;
    // The body runs only inside WriteEntries and is not kept, so capturing the local reference is
    // enough.
    WriteEntries(QStringLiteral("Plot"), "plot", group, [this, &group](qint64 id, QString &lines) {
        lines += QStringLiteral("\t-interval %1\n").arg(EntryInt(group, id, "WriteInterval"));
        lines += OptionLine(EntryKeyword(GetOutputPositionStampKeywords(), group, id, "PositionStamp"));
        lines += OptionLine(EntryKeyword(GetFenroOutputTypeKeywords(), group, id, "Type"));
    }, out);
}

void CFenroSectionWriter::WriteLogs(QString &out)
{
    const QString &group = kFenroInputLogGroup;
    WriteEntries(QStringLiteral("Logs"), "log", group, [this, &group](qint64 id, QString &lines) {
        // For a log, the stored WriteInterval is a position in a keyword list and not a number of
        // steps, unlike the field of the same name in plots and tables, which is written as a
        // number.
        lines += QStringLiteral("\t-per ") + EntryKeyword(GetLogWriteIntervalKeywords(), group, id, "WriteInterval") +
                 QLatin1Char('\n');
        if (m_solver.GetBool(EntryKey(group, id, QStringLiteral("WriteToScreen")), false))
            lines += QStringLiteral("\t-screen\n");
    }, out);
}

void CFenroSectionWriter::WriteTables(QString &out)
{
    const QString &group = kFenroInputTableGroup;
    WriteEntries(QStringLiteral("Table"), "table", group, [this, &group](qint64 id, QString &lines) {
        lines += QStringLiteral("\t-interval %1\n").arg(EntryInt(group, id, "WriteInterval"));
        lines += OptionLine(EntryKeyword(GetOutputPositionStampKeywords(), group, id, "PositionStamp"));
        lines += OptionLine(EntryKeyword(GetTableShapeKeywords(), group, id, "Shape"));
        // The type is needed twice, as a keyword and to choose what follows it: type 0 takes
        // points, type 1 points and a boundary condition name, type 2 the name only. For any other
        // type the keyword stands alone.
        const qint64 type = EntryInt(group, id, "Type");
        lines += QStringLiteral("\t-") + EntryKeyword(GetTableTypeKeywords(), group, id, "Type") + QLatin1Char(' ');
        if (type == 0 || type == 1)
            lines += TablePointsText(m_solver, group, id);
        if (type == 1 || type == 2) {
            const QString bcKey = EntryKey(group, id, QStringLiteral("BCName"));
            lines += Text(m_solver.GetString(bcKey, QString()), bcKey) + QLatin1Char(' ');
        }
        lines += QLatin1Char('\n');
    }, out);
}

// Closes a system section with the settings shared by the systems. Both values are single solver
// settings, so each system that writes them gets the same numbers; an unset one leaves its line
// out.
void CFenroSectionWriter::WriteSystemTail(bool withRelax, QString &out)
{
    const double relax = Double("Numerical.Relaxation");
    if (withRelax && relax != kFenroInputUnsetDouble)
        out += QStringLiteral("\t-relax ") + DorvaInputReal(relax) + QLatin1Char('\n');
    // The minus sign is written as text before the number, so a positive stored value reaches the
    // file as a negative one. Storing it already negated would put two signs in the line.
    const double converge = Double("Steps.ResConverge");
    if (converge != kFenroInputUnsetDouble)
        out += QStringLiteral("\t-iteration.convergence -") + DorvaInputReal(converge) + QLatin1Char('\n');
}

// The energy equation is written for every simulation type. Type 1 adds composition and gas, and
// with surface recession on also grid movement, so the file holds one, three or four systems. The
// early returns depend on this order: a system placed after one of them inherits its condition.
void CFenroSectionWriter::WriteSystems(QString &out)
{
    out += FenroSystemBanner(11);
    out += QStringLiteral("\t-name energy.eq\n\t-type ablation.energy.eq\n");
    // The scope's first component picks the section whose requests are wanted, and the other two
    // carry the unset marker. The request lines have to stand here, between this system's header
    // and the next, to belong to it.
    WriteScope(IVector3D(FenroHelpSection_EnergyEq, kFenroInputUnsetInt, kFenroInputUnsetInt), out);
    // These settings are read and printed as whole numbers, so the unset test uses the integer
    // marker and not the double one.
    const auto wholeLine = [this, &out](const char *option, const char *key) {
        const qint64 value = Int(key);
        if (value != kFenroInputUnsetInt)
            out += QStringLiteral("\t-") + QLatin1String(option) + QLatin1Char(' ') + QString::number(value) +
                   QLatin1Char('\n');
    };
    wholeLine("kappa", "HeatTransfer.Kappa");
    wholeLine("rcp", "HeatTransfer.Rcp");
    wholeLine("vol.source", "HeatTransfer.VolSource");
    WriteSystemTail(true, out);
    if (!IsAblation())
        return;

    out += FenroSystemBanner(19);
    out += QStringLiteral("\t-name composition\n\t-type ablation.decomposition\n");
    WriteScope(IVector3D(FenroHelpSection_Decomposition, kFenroInputUnsetInt, kFenroInputUnsetInt), out);
    WriteSystemTail(true, out);

    out += FenroSystemBanner(19);
    out += QStringLiteral("\t-name gas.eq\n\t-type ablation.gas\n");
    WriteScope(IVector3D(FenroHelpSection_Gas, kFenroInputUnsetInt, kFenroInputUnsetInt), out);
    WriteSystemTail(true, out);

    if (!Bool("Physical.SurfaceRecession"))
        return;
    out += FenroSystemBanner(19);
    out += QStringLiteral("\t-name grid.movement\n\t-type ablation.grid.movement\n");
    WriteScope(IVector3D(FenroHelpSection_GridMovement, kFenroInputUnsetInt, kFenroInputUnsetInt), out);
    // Grid movement gets no relaxation line even when a relaxation is set; the convergence line
    // still applies.
    WriteSystemTail(false, out);
}

// The two numbers are different things: material is the position in the solver's list, which the
// component queries take, and materialId is the stored id that goes into the record key. They may
// differ, so they must not be swapped.
void CFenroSectionWriter::WriteComponents(qint64 material, qint64 materialId, QString &out)
{
    // The words stand in the order of the stored parameter list: text n belongs to word n.
    // Reordering them would attach values to the wrong words.
    static const char *const kComponentWords[] = {"rv", "rc", "A", "T", "psi", "T.react", "gamma"};
    for (qint64 c = 0, count = m_solver.GetMaterialAblationComponentCount(material); c < count; ++c) {
        const QString key = QStringLiteral("Material.%1.AblationComponent.%2.ParameterList")
                                .arg(materialId)
                                .arg(m_solver.GetMaterialAblationComponentId(material, c));
        // The loop below reads seven texts by position, so a component with a shorter or missing
        // list is passed over as a whole. Texts beyond the seventh are ignored.
        const QStringList texts = m_solver.GetStringList(key, QStringList());
        if (texts.size() < 7)
            continue;
        out += QStringLiteral("\t-component ");
        for (int n = 0; n < 7; ++n) {
            // An empty text drops its word along with the value, which is why each value needs its
            // word. Texts starting "10", "", "3" begin the line with "rv 10 A 3".
            if (!texts.at(n).isEmpty())
                out += QLatin1String(kComponentWords[n]) + QLatin1Char(' ') + Text(texts.at(n), key) +
                       QLatin1Char(' ');
        }
        // Ends the line that "-component" began; the whole component stays on one line.
        out += QStringLiteral("component.end\n");
    }
}

void CFenroSectionWriter::WriteMaterials(QString &out)
{
    for (qint64 m = 0, count = m_solver.GetMaterialCount(); m < count; ++m) {
        const qint64 id = m_solver.GetMaterialId(m);
        // The key is built from the id and not from the loop position m, which is used only for
        // the solver's own material queries.
        const auto key = [id](const char *field) {
            return EntryKey(kFenroInputMaterialGroup, id, QLatin1String(field));
        };
        // An empty path means no table was chosen, and the option is then left out instead of
        // being written without a value.
        const auto tableLine = [this, &out, &key](const char *option, const char *field) {
            const QString path = m_solver.GetString(key(field), QString());
            if (!path.isEmpty())
                out += QStringLiteral("\t-") + QLatin1String(option) + QLatin1Char(' ') + Text(path, key(field)) +
                       QLatin1Char('\n');
        };
        // An unset number writes no line. A stored zero is not the marker and is written.
        const auto numberLine = [this, &out, &key](const char *option, const char *field) {
            const double value = m_solver.GetDouble(key(field), kFenroInputUnsetDouble);
            if (value != kFenroInputUnsetDouble)
                out += QStringLiteral("\t-") + QLatin1String(option) + QLatin1Char(' ') + DorvaInputReal(value) +
                       QLatin1Char('\n');
        };

        // Each material gets its own banner, unlike plots, logs and tables, where one banner
        // stands over the whole group.
        out += DorvaInputBanner(QStringLiteral("Material"));
        out += QStringLiteral("--material\n\t-name ") + Text(m_solver.GetMaterialName(m), key("Name")) +
               QLatin1Char('\n');
        // The record lists blocks by id while the file refers to them by name, so each id is
        // looked up in the simulation. Without a simulation no block could be named;
        // WriteInputSection refuses that case before it gets here.
        for (const qint64 blockId : m_solver.GetMaterialBlockList(m)) {
            // A block no longer in the simulation is left out.
            if (const CItem *block = m_simulation ? m_simulation->GetItem(blockId, -1) : nullptr)
                out += QStringLiteral("\t-uns ") +
                       Text(block->GetNamePart(0), QStringLiteral("the name of block %1").arg(blockId)) +
                       QLatin1Char('\n');
        }
        tableLine("Btable", "BTable");
        WriteComponents(m, id, out);
        tableLine("virgin", "VirginTable");
        tableLine("char", "CharTable");
        tableLine("gas", "GasTable");
        numberLine("perm.v", "PermV");
        numberLine("perm.c", "PermC");
        numberLine("porosity", "Porosity");
    }
}

// Writes how the run is carried out: flow state, reference values, time march and save points. The
// first lambda writes a line unconditionally, the second only for a value that is set.
void CFenroSectionWriter::WriteSolve(QString &out)
{
    const auto line = [&out](const char *option, const QString &value) {
        out += QStringLiteral("\t-") + QLatin1String(option) + QLatin1Char(' ') + value + QLatin1Char('\n');
    };
    const auto optionalLine = [&line](const char *option, double value) {
        if (value != kFenroInputUnsetDouble)
            line(option, DorvaInputReal(value));
    };
    out += DorvaInputBanner(QStringLiteral("Solve"));
    out += QStringLiteral("--solve\n");
    line("eos", EosName());
    // With the switch on, temperature and pressure both come from the standard atmosphere at the
    // stored height, and the stored temperature and pressure are not used. Both lines follow the
    // same switch, so the pair stays consistent.
    const bool useISA = Bool("Flow.UseISA");
    const double height = Double("Flow.Height");
    line("Ts", DorvaInputReal(useISA ? StandardAtmosphereTemperature(Int("Flow.ISA"), height)
                                     : Double("Flow.Temperature")));
    line("Pg", DorvaInputReal(useISA ? StandardAtmospherePressure(Int("Flow.ISA"), height) : Double("Flow.Pressure")));
    optionalLine("reference.velocity", Double("Ref.Velocity"));
    optionalLine("reference.longitudinal", Double("Ref.Length"));
    optionalLine("reference.area", Double("Ref.Area"));
    // The vector counts as unset only when it equals the marker in all three components. The same
    // comparison serves the moment lengths and the moment point.
    const DVector3D unsetVector(kFenroInputUnsetDouble, kFenroInputUnsetDouble, kFenroInputUnsetDouble);
    const DVector3D momentLength = m_solver.GetRefMomentLength();
    if (!(momentLength == unsetVector))
        line("reference.len", FormatDVector3D(momentLength, QStringLiteral(" ")));
    const DVector3D momentPoint = m_solver.GetRefMomentPoint();
    if (!(momentPoint == unsetVector))
        line("reference.point", FormatDVector3D(momentPoint, QStringLiteral(" ")));
    // The word and its suffix are joined without a space: method 0 gives "implicit.petsc" and
    // method 1 "explicit.euler". The word is chosen here and the suffix by the table, so a new
    // method needs both.
    const QString marchWord = Int("Numerical.Method") == 1 ? QStringLiteral("explicit") : QStringLiteral("implicit");
    line("time.march", marchWord + Keyword(GetFenroMethodSuffixes(), "Numerical.Method"));
    // Marching 0 writes the iteration count only; marching 1 writes it too and adds "-unsteady"
    // with the time step followed by the number of steps. Other values write neither line.
    const qint64 marching = Int("Numerical.TimeMarching");
    if (marching == 0 || marching == 1)
        line("iterations", QString::number(Int("Steps.IterationCount")));
    if (marching == 1)
        line("unsteady", DorvaInputReal(Double("Steps.TimeStep")) + QLatin1Char(' ') +
                             QString::number(Int("Steps.StepCount")));
    line("save", QString::number(Int("Steps.SaveCheckPointEvery")));
    // An empty directory falls back to "./save/", so the option always has a value. The fallback
    // is a fixed text and skips the check.
    const QString saveDirectory = String("Steps.SaveDirectory");
    line("save.path", saveDirectory.isEmpty() ? QStringLiteral("./save/")
                                              : Text(saveDirectory, QStringLiteral("Steps.SaveDirectory")));
    // Only a simulation of type 0 always says so; the others follow the
    // recession switch.
    if (Int("Physical.SimulationType") == 0 || !Bool("Physical.SurfaceRecession"))
        out += QStringLiteral("\t-no.recession\n");
    // The requests of the solve section go in last but still under its "--solve" header; the
    // Krylov section may follow at once.
    WriteScope(IVector3D(FenroHelpSection_Solve, kFenroInputUnsetInt, kFenroInputUnsetInt), out);
}

// The four systems are gone through whatever the simulation type, so options stored for a system
// the run does not contain are still written. Only the absolute tolerance depends on the type.
void CFenroSectionWriter::WriteKrylov(QString &out)
{
    static const SFenroKrylovSystem kSystems[] = {
        {"Numerical.Ablation_decomposition", "sys_ablation_decomposition", false},
        {"Numerical.Ablation_energy_eq", "sys_ablation_energy_eq", true},
        {"Numerical.Ablation_gas_typeI", "sys_ablation_gas_typeI", false},
        {"Numerical.Ablation_grid_movement", "sys_ablation_grid_movement", false},
    };
    out += DorvaInputBanner(QStringLiteral("Krylov"));
    out += QStringLiteral("--petsc\n");
    for (const SFenroKrylovSystem &system : kSystems) {
        const QString stem = QLatin1String(system.keyStem);
        const auto line = [&out, &system](const char *option, const QString &value) {
            out += QStringLiteral("\t-") + QLatin1String(system.optionStem) + QLatin1Char('_') +
                   QLatin1String(option) + QLatin1Char(' ') + value + QLatin1Char('\n');
        };
        // No stored text means no line, which leaves the choice to the solver's own default.
        const auto textLine = [this, &line, &stem](const char *option, const char *field) {
            const QString key = stem + QLatin1Char('.') + QLatin1String(field);
            const QString value = m_solver.GetString(key, QString());
            if (!value.isEmpty())
                line(option, Text(value, key));
        };
        const auto numberLine = [this, &line, &stem](const char *option, const char *field) {
            const double value = m_solver.GetDouble(stem + QLatin1Char('.') + QLatin1String(field),
                                                    kFenroInputUnsetDouble);
            if (value != kFenroInputUnsetDouble)
                line(option, DorvaInputReal(value));
        };
        // The record field is spelled "KspTyp", without a final e, and the setting is looked up
        // under exactly that spelling.
        textLine("ksp_type", "KspTyp");
        textLine("pc_type", "PcType");
        numberLine("ksp_rtol", "Rtol");
        numberLine("ksp_max_it", "MaxIter");
        // The value is fixed, not read from the record. In PETSc an absolute tolerance this small
        // practically never ends the iteration, so the relative tolerance or the iteration limit
        // does. A simulation that is not of type 1 gets this line for the energy equation only.
        if (system.alwaysAbsoluteTolerance || IsAblation())
            line("ksp_atol", DorvaInputReal(1e-100));
    }
}

// Writes one line per plot, table and log that requests something in the scope: a plot "p1" with
// parameters a and b gives "-plot p1 a b". An entry without parameters there gets no line, and a
// kind that wrote at least one line ends with an empty line.
void CFenroSectionWriter::WriteScope(const IVector3D &scope, QString &out)
{
    // The pairs refer to the file's group constants instead of copying them.
    const std::pair<const char *, const QString &> kinds[] = {
        {"plot", kFenroInputOutputGroup}, {"table", kFenroInputTableGroup}, {"log", kFenroInputLogGroup}};
    for (const auto &kind : kinds) {
        const QString &group = kind.second;
        bool any = false;
        for (qint64 i = 0, count = GetEntryCount(m_solver, group); i < count; ++i) {
            // The scope query takes the entry's position i, while the name and the keys need its
            // id, fetched below. Mixing them up would pair one entry's name with another's
            // parameters.
            const QStringList parameters = RecordScopes::ParametersInScope(m_solver, group, i, scope);
            if (parameters.isEmpty())
                continue;
            const qint64 id = GetEntryId(m_solver, group, i);
            out += QStringLiteral("\t-") + QLatin1String(kind.first) + QLatin1Char(' ') + EntryName(group, id);
            // Used only to name the item if a parameter is refused; the parameters themselves were
            // already read above.
            const QString listKey = EntryKey(group, id, QStringLiteral("ParameterList"));
            for (const QString &parameter : parameters)
                out += QLatin1Char(' ') + Text(parameter, listKey);
            out += QLatin1Char('\n');
            any = true;
        }
        if (any)
            out += QLatin1Char('\n');
    }
}

// The solver knows its simulation only by the id in its record, -1 when none is stored. The result
// is null when there is no document host, so callers have to be ready for that.
const ISimulation *FenroSolverSimulation(const CFenroSolver &solver)
{
    const IDocumentHost *host = DocumentHost::Get();
    return host ? host->GetSimulation(solver.GetInt64(QStringLiteral("#SimulationId"), -1)) : nullptr;
}

// The caller's error text is touched only on a refusal, and the pointer may be null.
bool FenroSectionsDone(const CDorvaInputCheck &check, QString *error)
{
    if (!check.IsOk() && error)
        *error = check.Error();
    return check.IsOk();
}
} // namespace

bool CFenroSolver::WriteInputSection(QTextStream &stream, QString *error) const
{
    // Looked up before anything is collected, because the materials need the simulation to turn
    // block ids into names.
    const ISimulation *simulation = FenroSolverSimulation(*this);
    if (!simulation) {
        if (error)
            *error = QStringLiteral("%1: simulation %2 is not open; the file is not written")
                         .arg(kFenroInputFile)
                         .arg(GetInt64(QStringLiteral("#SimulationId"), -1));
        return false;
    }
    CDorvaInputCheck check(kFenroInputFile);
    QString text;
    // The writer is a temporary that ends with this statement; the check outlives it and is then
    // asked whether anything was refused.
    CFenroSectionWriter(*this, simulation, check).WriteSections(text);
    if (!FenroSectionsDone(check, error))
        return false;
    stream << text;
    return true;
}

// Unlike WriteInputSection this does not insist on an open simulation: WriteScope never uses it,
// so a null pointer may be passed on. A refusal leaves the stream untouched here as well.
bool CFenroSolver::WriteScopeParameters(const IVector3D &scope, QTextStream &stream, QString *error) const
{
    CDorvaInputCheck check(kFenroInputFile);
    QString text;
    CFenroSectionWriter(*this, FenroSolverSimulation(*this), check).WriteScope(scope, text);
    if (!FenroSectionsDone(check, error))
        return false;
    stream << text;
    return true;
}

// The argument is the table's position, and the points are stored under its id. A negative id
// means there is no such table, and nothing is written.
void CFenroSolver::WriteTablePoints(qint64 table, QTextStream &stream) const
{
    const qint64 id = GetTableId(table);
    if (id >= 0)
        stream << TablePointsText(*this, kFenroInputTableGroup, id);
}
