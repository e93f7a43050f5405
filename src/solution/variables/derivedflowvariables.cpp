/*
 * Derives further flow quantities from a simulation's variables by writing formula texts and
 * compiling them into variables. One path starts from density, momentum and energy under a name
 * prefix, the other from primitive file variables sorted into roles by name; both run for
 * vertices, then for cell centres. Variables are looked up by name before being made, so a
 * repeated run reuses them. Constants are seeded before their ids are looked up, and each formula
 * is compiled after those it builds on, which it reaches through their ids and reported names.
 */
#include "solution/variables/derivedflowvariables.h"

#include "core/debuglog.h"
#include "core/simulation.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/gradientscalarvariable.h"
#include "solution/variables/variablemanager.h"
#include "solution/variables/vectorvariable.h"

#include <initializer_list>

namespace
{
// The fixed texts the formulas put in for the gas constants.
const QString GammaText = QStringLiteral("<gamma>");
const QString RgasText = QStringLiteral("<Rgas>");
// Parenthesised because it is put in as a factor and as a divisor; without the brackets, p /
// <gamma> - 1 would divide by gamma alone.
const QString GammaMinusOneText = QStringLiteral("(<gamma> - 1)");
const QString HalfGammaMinusOneText = QStringLiteral("0.5 * (<gamma> - 1)");
// This and the density exponent carry no outer brackets of their own: the template that takes them
// writes ^(%4).
const QString PressureExponentText = QStringLiteral("<gamma> / (<gamma> - 1)");
const QString DensityExponentText = QStringLiteral("1 / (<gamma> - 1)");

// The formulas both generators share, with the roles they name as arguments.
const QString RatioTemplate = QStringLiteral("<%1> / (%2 * <%3>)");
const QString SoundSpeedTemplate = QStringLiteral("sqrt(%1 * %2 * <%3>)");
const QString QuotientTemplate = QStringLiteral("<%1> / <%2>");
const QString StagnationTemperatureTemplate = QStringLiteral("<%1> * (1 + %2 * <%3> * <%3>)");
// With gamma 1.4 and a Mach number of 2 the bracket is 1 + 0.2 * 4 = 1.8; the pressure exponent is
// 1.4 / 0.4 = 3.5 and the density exponent 1 / 0.4 = 2.5.
const QString StagnationTemplate = QStringLiteral("<%1> * (1 + %2 * <%3> * <%3>)^(%4)");
const QString DynamicPressureTemplate = QStringLiteral("0.5 * <%1> * <%2> * <%2>");
const QString EnthalpyTemplate = QStringLiteral("<%1> + <%2> / <%3>");
const QString StagnationEnthalpyTemplate = QStringLiteral("<%1> + 0.5 * <%2> * <%2>");
const QString PressureCoefficientTemplate = QStringLiteral("(<%1> - <Pinf>) / (0.5 * <Rhoinf> * <Vinf> * <Vinf>)");

// A variable in one of the roles a formula names: its id (-1 when the role
// is not filled) and its name as the variable reports it.
struct SRole
{
    qint64 id = -1;
    QString name;

    bool IsFilled() const { return id != -1; }
};

CVariableManager *Manager()
{
    return CVariableManager::Instance();
}

SRole RoleOf(const IVariable *variable)
{
    // A null variable gives an unfilled role, so callers can pass on a failed lookup or an absent
    // third component without a test of their own.
    return variable ? SRole{variable->GetId(), variable->GetName()} : SRole();
}

SRole FindRole(qint64 simulationId, const QString &name, int location)
{
    // Relies on GetVariable giving null for the -1 of a name that is not found, which then becomes
    // an unfilled role.
    return RoleOf(Manager()->GetVariable(Manager()->FindVariable(simulationId, name, location)));
}

// The simulation's variable of the name at the location, or a new formula
// variable; named and marked as built from the simulation's formulas.
IVariable *FindOrCreateFormula(qint64 simulationId, const QString &name, int location)
{
    // The location only steers the search. A new variable is not told it and takes it from the
    // variables its formula names, so it has to be compiled with sources of that same location.
    IVariable *variable = Manager()->GetVariable(Manager()->FindVariable(simulationId, name, location));
    if (!variable)
        variable = new CExpressionVariable(simulationId, true);
    variable->SetName(name);
    variable->SetFlagA(false);
    return variable;
}

// Offers the formula exactly the variables and constants it names and
// compiles it. A formula the engine rejects stays as the engine leaves it;
// a variable of another kind that bears the name is not recompiled.
void CompileFormula(IVariable *variable, const QString &formula, std::initializer_list<qint64> sourceIds)
{
    auto *expression = dynamic_cast<CExpressionVariable *>(variable);
    if (!expression)
        return;
    // An id of -1 or one already listed is left out, so callers can pass the ids of optional
    // constants unchecked. The formula text is not adapted: it still names a constant that was not
    // offered.
    VariableIdList offered;
    for (const qint64 id : sourceIds) {
        if (id != -1 && !offered.contains(id))
            offered.append(id);
    }
    expression->SetOfferedVariableIds(offered);
    expression->Compile(formula, false, false);
}

// Find or create, then compile: the step of every formula whose inputs are
// already compiled.
SRole MakeFormula(qint64 simulationId, const QString &name, int location, const QString &formula,
                  std::initializer_list<qint64> sourceIds)
{
    // The role is read back after compiling, so later formulas quote the name the variable itself
    // reports. If another kind of variable bears the name, its role is returned all the same and
    // later formulas build on it.
    IVariable *variable = FindOrCreateFormula(simulationId, name, location);
    CompileFormula(variable, formula, sourceIds);
    return RoleOf(variable);
}

// A vector variable of the components, made when the simulation has none of
// the name at the location; an existing one keeps its components.
void MakeVector(qint64 simulationId, const QString &name, int location, const IVector3D &componentIds)
{
    // Unlike a formula, which is compiled anew on each run, a vector that is found gets nothing
    // but its name set. A component id of -1 stands for a missing third component.
    IVariable *variable = Manager()->GetVariable(Manager()->FindVariable(simulationId, name, location));
    if (!variable)
        variable = new CVectorVariable(simulationId, componentIds.x, componentIds.y, componentIds.z, true);
    variable->SetName(name);
}

// Primitive variables come from the mean flow: the source "meanflow" or
// "mf", or a pattern "text*" whose text begins "meanflow".
bool IsMeanFlowSource(const QString &source)
{
    static const QString meanFlow = QStringLiteral("meanflow");
    if (source.compare(meanFlow, Qt::CaseInsensitive) == 0 ||
        source.compare(QLatin1String("mf"), Qt::CaseInsensitive) == 0)
        return true;
    if (!source.endsWith(QLatin1Char('*')))
        return false;
    // The text before the star must be a leading part of "meanflow": "mean*" and "meanflow*"
    // match, while "mf*" and "meanflow2*" do not. A lone "*" leaves an empty text, which every
    // string starts with, hence the separate test.
    const QString stem = source.left(source.size() - 1);
    return !stem.isEmpty() && meanFlow.startsWith(stem, Qt::CaseInsensitive);
}

// The base name, or one beginning with the base name and a dash.
bool IsBaseOrQualified(const QString &base, const QLatin1String &name)
{
    // The dash keeps longer names apart: for "p", both "P" and "p-static" match, but "pt" does
    // not.
    return base.compare(name, Qt::CaseInsensitive) == 0 ||
           base.startsWith(QString(name) + QLatin1Char('-'), Qt::CaseInsensitive);
}

// The primitive variables of one location, the last of each role winning.
struct SPrimitiveRoles
{
    SRole u, v, w, mach, pressure, temperature, density;

    // Velocity components and "mach" must match as a whole, while pressure, temperature and
    // density may carry a dash and a suffix. Case is ignored throughout, so "t" is a temperature
    // and "R" a density. A base that fits no role is dropped.
    void Classify(const QString &base, const SRole &role)
    {
        if (base.compare(QLatin1String("u"), Qt::CaseInsensitive) == 0)
            u = role;
        else if (base.compare(QLatin1String("v"), Qt::CaseInsensitive) == 0)
            v = role;
        else if (base.compare(QLatin1String("w"), Qt::CaseInsensitive) == 0)
            w = role;
        else if (base.compare(QLatin1String("mach"), Qt::CaseInsensitive) == 0)
            mach = role;
        else if (IsBaseOrQualified(base, QLatin1String("p")))
            pressure = role;
        else if (IsBaseOrQualified(base, QLatin1String("T")))
            temperature = role;
        else if (IsBaseOrQualified(base, QLatin1String("r")))
            density = role;
    }
};

// Whether the three free-stream constants exist, so that Cp can be made.
bool HasFreeStreamConstants(qint64 simulationId, qint64 &pinf, qint64 &rhoinf, qint64 &vinf)
{
    // All three ids are written whatever the result; a missing constant leaves -1 in its place.
    pinf = Manager()->FindVariable(simulationId, QStringLiteral("Pinf"), VariableLocation_Constant);
    rhoinf = Manager()->FindVariable(simulationId, QStringLiteral("Rhoinf"), VariableLocation_Constant);
    vinf = Manager()->FindVariable(simulationId, QStringLiteral("Vinf"), VariableLocation_Constant);
    return pinf != -1 && rhoinf != -1 && vinf != -1;
}
} // namespace

bool SplitVariableName(const QString &name, QString &base, QString &source)
{
    const int at = name.indexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    base = name.left(at).trimmed();
    // The source ends at the first semicolon after the at sign, or at the end of the name. For
    // "p@mf;2" the at sign is at 1 and the semicolon at 4, so 4 - 1 - 1 = 2 characters, "mf", are
    // taken.
    const int end = name.indexOf(QLatin1Char(';'), at + 1);
    source = name.mid(at + 1, end < 0 ? -1 : end - at - 1).trimmed();
    return !base.isEmpty() && !source.isEmpty();
}

CDerivedFlowVariables::~CDerivedFlowVariables()
{
    // Only its own registration is cleared; a builder installed in its place since then stays
    // installed.
    if (DerivedVariableBuilder::Get() == this)
        DerivedVariableBuilder::Install(nullptr);
}

void CDerivedFlowVariables::CreateConservativeDerivedVariables(ISimulation &simulation, const QString &prefix)
{
    // The locations are handled independently: one that lacks the needed variables is skipped
    // without affecting the other.
    CreateConservativeAt(simulation, prefix, VariableLocation_Vertex);
    CreateConservativeAt(simulation, prefix, VariableLocation_CellCentre);
}

void CDerivedFlowVariables::CreateConservativeAt(ISimulation &simulation, const QString &prefix, int location)
{
    const qint64 s = simulation.GetSimulationId();
    const SRole r = FindRole(s, prefix + QLatin1String("R"), location);
    const SRole ru = FindRole(s, prefix + QLatin1String("RU"), location);
    const SRole rv = FindRole(s, prefix + QLatin1String("RV"), location);
    const SRole rw = FindRole(s, prefix + QLatin1String("RW"), location);
    const SRole re = FindRole(s, prefix + QLatin1String("RE"), location);
    // Density, two momentum components and energy are the minimum. Leaving here, before anything
    // is seeded or created, means an incomplete set adds nothing to the simulation.
    if (!r.IsFilled() || !ru.IsFilled() || !rv.IsFilled() || !re.IsFilled())
        return;
    // The third momentum component alone decides between the two and three dimensional forms, here
    // and for the vectors at the end.
    const bool threeD = rw.IsFilled();

    // Seeding has to come before the two lookups, because an id that is still -1 would be dropped
    // from what the formulas are offered.
    simulation.SeedGasConstants();
    const qint64 gamma = Manager()->FindVariable(s, QStringLiteral("gamma"), VariableLocation_Constant);
    const qint64 rgas = Manager()->FindVariable(s, QStringLiteral("Rgas"), VariableLocation_Constant);

    // Every one is named before any is compiled; each is compiled after the
    // variables it names, whose location it takes.
    IVariable *uVariable = FindOrCreateFormula(s, prefix + QLatin1String("U[Q]"), location);
    IVariable *vVariable = FindOrCreateFormula(s, prefix + QLatin1String("V[Q]"), location);
    IVariable *wVariable = threeD ? FindOrCreateFormula(s, prefix + QLatin1String("W[Q]"), location) : nullptr;
    IVariable *vmagVariable = FindOrCreateFormula(s, prefix + QLatin1String("Vmag[Q]"), location);
    IVariable *tVariable = FindOrCreateFormula(s, prefix + QLatin1String("T[Q]"), location);
    IVariable *pVariable = FindOrCreateFormula(s, prefix + QLatin1String("P[Q]"), location);
    IVariable *cVariable = FindOrCreateFormula(s, prefix + QLatin1String("C[Q]"), location);
    IVariable *mVariable = FindOrCreateFormula(s, prefix + QLatin1String("M[Q]"), location);
    // Taken after the names are set, since the formulas quote these names in angle brackets.
    // Without a third component wVariable is null and w stays unfilled.
    const SRole u = RoleOf(uVariable), v = RoleOf(vVariable), w = RoleOf(wVariable);
    const SRole vmag = RoleOf(vmagVariable), t = RoleOf(tVariable), p = RoleOf(pVariable);
    const SRole c = RoleOf(cVariable), m = RoleOf(mVariable);

    const QString componentTemplate = QStringLiteral("<%1>/<%2>");
    // The arg() call with several arguments fills all places in one pass, so a percent sign with a
    // digit inside a variable's name is not mistaken for another place.
    CompileFormula(uVariable, componentTemplate.arg(ru.name, r.name), {ru.id, r.id});
    CompileFormula(vVariable, componentTemplate.arg(rv.name, r.name), {rv.id, r.id});
    if (threeD) {
        CompileFormula(wVariable, componentTemplate.arg(rw.name, r.name), {rw.id, r.id});
        // Speed comes straight from the momentum components, with one division by density outside
        // the root, so it does not depend on the velocity formulas.
        CompileFormula(vmagVariable,
                       QStringLiteral("sqrt(<%1> * <%1> + <%2> * <%2> + <%3> * <%3>) / <%4>")
                           .arg(ru.name, rv.name, rw.name, r.name),
                       {ru.id, rv.id, rw.id, r.id});
        // Pressure is (gamma - 1) times what is left of the energy per volume after the kinetic
        // part. With density 2, momentum (4, 0, 0), energy 9 and gamma 1.4: 0.4 * (9 - 0.5 * 16 /
        // 2) = 2.
        CompileFormula(pVariable,
                       QStringLiteral("%1 * (<%2> - 0.5 * (<%3> * <%3> + <%4> * <%4> + <%5> * <%5>) / <%6>)")
                           .arg(GammaMinusOneText, re.name, ru.name, rv.name, rw.name, r.name),
                       {gamma, re.id, ru.id, rv.id, rw.id, r.id});
    } else {
        CompileFormula(pVariable,
                       QStringLiteral("%1 * (<%2> - 0.5 * (<%3> * <%3> + <%4> * <%4>) / <%5>)")
                           .arg(GammaMinusOneText, re.name, ru.name, rv.name, r.name),
                       {gamma, re.id, ru.id, rv.id, r.id});
        CompileFormula(vmagVariable,
                       QStringLiteral("sqrt(<%1> * <%1> + <%2> * <%2>) / <%3>").arg(ru.name, rv.name, r.name),
                       {ru.id, rv.id, r.id});
    }
    // The order is a chain: temperature needs the pressure compiled above, speed of sound needs
    // temperature, and Mach number needs speed of sound.
    CompileFormula(tVariable, RatioTemplate.arg(p.name, RgasText, r.name), {p.id, rgas, r.id});
    CompileFormula(cVariable, SoundSpeedTemplate.arg(GammaText, RgasText, t.name), {gamma, rgas, t.id});
    CompileFormula(mVariable, QuotientTemplate.arg(vmag.name, c.name), {vmag.id, c.id});

    // Both build on the Mach number, so they are compiled after the chain above.
    IVariable *t0Variable = FindOrCreateFormula(s, prefix + QLatin1String("T0[Q]"), location);
    IVariable *p0Variable = FindOrCreateFormula(s, prefix + QLatin1String("P0[Q]"), location);
    CompileFormula(t0Variable, StagnationTemperatureTemplate.arg(t.name, HalfGammaMinusOneText, m.name),
                   {t.id, gamma, m.id});
    CompileFormula(p0Variable, StagnationTemplate.arg(p.name, HalfGammaMinusOneText, m.name, PressureExponentText),
                   {p.id, gamma, m.id});

    MakeFormula(s, prefix + QLatin1String("Rho0[Q]"), location,
                StagnationTemplate.arg(r.name, HalfGammaMinusOneText, m.name, DensityExponentText), {r.id, gamma, m.id});
    MakeFormula(s, prefix + QLatin1String("Qd[Q]"), location, DynamicPressureTemplate.arg(r.name, vmag.name),
                {r.id, vmag.id});
    // Energy per volume is divided by density here to give a value per mass. Density 2, energy 9
    // and speed 2 give 9 / 2 - 0.5 * 4 = 2.5; with pressure 2, H is 2.5 + 2 / 2 = 3.5 and H0 is
    // 3.5 + 0.5 * 4 = 5.5.
    const SRole inte = MakeFormula(s, prefix + QLatin1String("IntE[Q]"), location,
                                   QStringLiteral("<%1> / <%2> - 0.5 * <%3> * <%3>").arg(re.name, r.name, vmag.name),
                                   {re.id, r.id, vmag.id});
    const SRole h = MakeFormula(s, prefix + QLatin1String("H[Q]"), location,
                                EnthalpyTemplate.arg(inte.name, p.name, r.name), {inte.id, p.id, r.id});
    MakeFormula(s, prefix + QLatin1String("H0[Q]"), location, StagnationEnthalpyTemplate.arg(h.name, vmag.name),
                {h.id, vmag.id});

    // Cp is the one formula here that may be left out: it is made only if all three free-stream
    // constants are found after seeding.
    simulation.SeedFreeStreamConstants();
    qint64 pinf = -1, rhoinf = -1, vinf = -1;
    if (HasFreeStreamConstants(s, pinf, rhoinf, vinf))
        MakeFormula(s, prefix + QLatin1String("Cp[Q]"), location, PressureCoefficientTemplate.arg(p.name),
                    {p.id, pinf, rhoinf, vinf});

    // Velocity is assembled from the formula variables made above, whereas Momentum refers
    // directly to the solution's own variables. The vortex variables get the same component ids as
    // Velocity.
    const IVector3D velocityIds(u.id, v.id, threeD ? w.id : -1);
    MakeVector(s, prefix + QLatin1String("Velocity"), location, velocityIds);
    MakeVector(s, prefix + QLatin1String("Momentum"), location, IVector3D(ru.id, rv.id, threeD ? rw.id : -1));
    simulation.AddVortexVariables(prefix, location, velocityIds);
}

void CDerivedFlowVariables::CreatePrimitiveDerivedVariables(ISimulation &simulation)
{
    CreatePrimitiveAt(simulation, VariableLocation_Vertex);
    CreatePrimitiveAt(simulation, VariableLocation_CellCentre);
}

void CDerivedFlowVariables::CreatePrimitiveAt(ISimulation &simulation, int location)
{
    const qint64 s = simulation.GetSimulationId();
    SPrimitiveRoles roles;
    for (const qint64 id : Manager()->GetVariables(s, false)) {
        const IVariable *variable = Manager()->GetVariable(id);
        // Only variables read from files can fill a role, so results of an earlier run are never
        // taken as inputs.
        if (!variable || !variable->IsFileVariable() || variable->GetLocation() != location)
            continue;
        QString base;
        QString source;
        if (!SplitVariableName(variable->GetName(), base, source) || !IsMeanFlowSource(source))
            continue;
        roles.Classify(base, RoleOf(variable));
    }
    const SRole &u = roles.u;
    const SRole &v = roles.v;
    const SRole &w = roles.w;
    // Mach number, temperature and density are not const because a formula fills them below when
    // the files lack them. A value from the files takes precedence, and later steps do not care
    // which of the two they use.
    SRole &mach = roles.mach;
    const SRole &p = roles.pressure;
    SRole &t = roles.temperature;
    SRole &r = roles.density;

    simulation.SeedGasConstants();
    const qint64 gamma = Manager()->FindVariable(s, QStringLiteral("gamma"), VariableLocation_Constant);
    const qint64 rgas = Manager()->FindVariable(s, QStringLiteral("Rgas"), VariableLocation_Constant);

    // Stays unfilled without both u and v, and that switches off every later formula that needs a
    // speed.
    SRole vmag;
    if (u.IsFilled() && v.IsFilled()) {
        vmag = w.IsFilled()
                   ? MakeFormula(s, QStringLiteral("Vmag[Q]"), location,
                                 QStringLiteral("sqrt(<%1> * <%1> + <%2> * <%2> + <%3> * <%3>)")
                                     .arg(u.name, v.name, w.name),
                                 {u.id, v.id, w.id})
                   : MakeFormula(s, QStringLiteral("Vmag[Q]"), location,
                                 QStringLiteral("sqrt(<%1> * <%1> + <%2> * <%2>)").arg(u.name, v.name),
                                 {u.id, v.id});
    }
    // Needs density from the files, while the density formula further down runs only when density
    // is missing. So at most one of the two is made, and they can never refer to each other.
    if (!t.IsFilled() && p.IsFilled() && r.IsFilled())
        t = MakeFormula(s, QStringLiteral("T[Q]"), location, RatioTemplate.arg(p.name, RgasText, r.name),
                        {p.id, rgas, r.id});
    SRole c;
    if (t.IsFilled())
        c = MakeFormula(s, QStringLiteral("C[Q]"), location, SoundSpeedTemplate.arg(GammaText, RgasText, t.name),
                        {gamma, rgas, t.id});
    // Comes after the speed of sound, and before all the stagnation formulas, which accept either
    // this result or a Mach number from the files.
    if (!mach.IsFilled() && vmag.IsFilled() && c.IsFilled())
        mach = MakeFormula(s, QStringLiteral("M[Q]"), location, QuotientTemplate.arg(vmag.name, c.name),
                           {vmag.id, c.id});
    if (t.IsFilled() && mach.IsFilled())
        MakeFormula(s, QStringLiteral("T0[Q]"), location,
                    StagnationTemperatureTemplate.arg(t.name, HalfGammaMinusOneText, mach.name),
                    {t.id, gamma, mach.id});
    if (p.IsFilled() && mach.IsFilled())
        MakeFormula(s, QStringLiteral("P0[Q]"), location,
                    StagnationTemplate.arg(p.name, HalfGammaMinusOneText, mach.name, PressureExponentText),
                    {p.id, gamma, mach.id});
    // Placed before the energy, stagnation density, dynamic pressure and enthalpy formulas so that
    // they can also use a derived density.
    if (!r.IsFilled() && p.IsFilled() && t.IsFilled())
        r = MakeFormula(s, QStringLiteral("Rho[Q]"), location, RatioTemplate.arg(p.name, RgasText, t.name),
                        {p.id, rgas, t.id});
    // Energy per volume, matching the energy the conservative path starts from: pressure 2,
    // density 2, speed 2 and gamma 1.4 give 2 / 0.4 + 0.5 * 2 * 4 = 9.
    if (p.IsFilled() && r.IsFilled() && vmag.IsFilled())
        MakeFormula(s, QStringLiteral("E[Q]"), location,
                    QStringLiteral("<%1> / %2 + 0.5 * <%3> * <%4> * <%4>")
                        .arg(p.name, GammaMinusOneText, r.name, vmag.name),
                    {p.id, gamma, r.id, vmag.id});
    if (r.IsFilled() && mach.IsFilled())
        MakeFormula(s, QStringLiteral("Rho0[Q]"), location,
                    StagnationTemplate.arg(r.name, HalfGammaMinusOneText, mach.name, DensityExponentText),
                    {r.id, gamma, mach.id});
    if (r.IsFilled() && vmag.IsFilled())
        MakeFormula(s, QStringLiteral("Qd[Q]"), location, DynamicPressureTemplate.arg(r.name, vmag.name),
                    {r.id, vmag.id});
    // Internal energy here is p / ((gamma - 1) * density), which needs no velocity; pressure 2,
    // density 2 and gamma 1.4 give 2.5. Only the stagnation enthalpy also requires the speed.
    if (p.IsFilled() && r.IsFilled()) {
        const SRole inte = MakeFormula(s, QStringLiteral("IntE[Q]"), location,
                                       RatioTemplate.arg(p.name, GammaMinusOneText, r.name), {p.id, gamma, r.id});
        const SRole h = MakeFormula(s, QStringLiteral("H[Q]"), location, EnthalpyTemplate.arg(inte.name, p.name, r.name),
                                    {inte.id, p.id, r.id});
        if (vmag.IsFilled())
            MakeFormula(s, QStringLiteral("H0[Q]"), location, StagnationEnthalpyTemplate.arg(h.name, vmag.name),
                        {h.id, vmag.id});
    }
    // Pressure is the only solution variable Cp needs, so the free-stream constants are not seeded
    // from here without one.
    if (p.IsFilled()) {
        simulation.SeedFreeStreamConstants();
        qint64 pinf = -1, rhoinf = -1, vinf = -1;
        if (HasFreeStreamConstants(s, pinf, rhoinf, vinf))
            MakeFormula(s, QStringLiteral("Cp[Q]"), location, PressureCoefficientTemplate.arg(p.name),
                        {p.id, pinf, rhoinf, vinf});
    }

    // The components are the file variables themselves, and an absent w is passed on as -1. The
    // empty prefix fits the unprefixed names used throughout this path.
    if (u.IsFilled() && v.IsFilled()) {
        const IVector3D velocityIds(u.id, v.id, w.IsFilled() ? w.id : -1);
        MakeVector(s, QStringLiteral("Velocity"), location, velocityIds);
        simulation.AddVortexVariables(QString(), location, velocityIds);
    }
}

void CDerivedFlowVariables::AddConstantVariable(qint64 simulationId, const QString &name, double value,
                                                const QString &description)
{
    // A constant that already exists keeps its value; the new value and description are both
    // ignored.
    if (Manager()->FindVariable(simulationId, name, VariableLocation_Constant) != -1)
        return;
    auto *constant = new CExpressionVariable(simulationId, true);
    constant->SetName(name);
    // The value travels as formula text with up to 12 significant digits, so digits beyond that
    // are lost.
    constant->Compile(QString::number(value, 'g', 12), false, false);
    constant->SetWarning(description);
}

void CDerivedFlowVariables::AddGradientScalarVariable(qint64 simulationId, const QString &prefix,
                                                      const QString &baseName, int kind, int location,
                                                      const IVector3D &velocityIds)
{
    const QString name = prefix + baseName;
    IVariable *variable = Manager()->GetVariable(Manager()->FindVariable(simulationId, name, location));
    // Leaving before SetName keeps the clashing variable wholly unchanged.
    if (variable && !variable->IsGradientScalar()) {
        CDebugLog::Instance()->Log(QStringLiteral("ISimulation: '%1' already exists and is not a gradient scalar - "
                                                  "the derived %2 variable is not created for simulation %3")
                                       .arg(name, baseName, QString::number(simulationId)),
                                   0);
        return;
    }
    // An existing gradient scalar gets the new kind and velocity components, so a repeated call
    // updates it in place, whereas MakeVector leaves the components of a vector it finds as they
    // are.
    if (auto *existing = dynamic_cast<CGradientScalarVariable *>(variable))
        existing->SetInputs(kind, velocityIds.x, velocityIds.y, velocityIds.z);
    else if (!variable)
        variable = new CGradientScalarVariable(simulationId, kind, velocityIds.x, velocityIds.y, velocityIds.z, true);
    variable->SetName(name);
}
