/*
 * Gives typed access to the solver settings kept in the underlying data pack. Scalar getters go
 * through the Read helpers, which take their fallback from the key table, while the CFL getters
 * first let the preset decide whether a stored key counts at all. Log, output and table requests
 * share one set of helpers that differ only in the group name, with the list work passed on to
 * RecordScopes. Parameters and scopes are two lists paired by position, so code that changes one
 * must keep the other in step.
 */
#include "modules/dorva/model/dorvasolver.h"

#include "modules/dorva/model/dorvahelplists.h"
#include "modules/dorva/model/dorvasolverkeys.h"
#include "modules/solverfiles/model/recordentries.h"
#include "modules/solverfiles/model/tablepoints.h"

#include <QTextStream>

#include <functional>

namespace
{
// The group name selects the entries in EntryKey, AddEntry, GetEntryId and the RecordScopes calls,
// so the readers and writers of one kind of entry must use the same constant.
const QString kSolverLogGroup = QStringLiteral("Log");
const QString kSolverOutputGroup = QStringLiteral("Output");
const QString kSolverTableGroup = QStringLiteral("Table");

// A parameter a default entry asks for, in the section that lists it.
struct SDefaultRequest
{
    const char *name;
    int section;
};

// The requests whose section's list (of the help text) holds them, as two
// parallel lists.
void KeepListedRequests(const QVector<SDefaultRequest> &candidates,
                        const std::function<const QStringList &(int)> &listOfSection, QStringList &names,
                        QVector<IVector3D> &scopes)
{
    // A name and its scope are appended together or not at all, which keeps names[i] paired with
    // scopes[i]. The output lists are not cleared here, so a caller that reuses them must empty
    // them first.
    for (const SDefaultRequest &candidate : candidates) {
        const QString name = QLatin1String(candidate.name);
        // The match is exact and case-sensitive. A parameter that the help text does not list
        // under this section is dropped silently, so the default entries may end up with fewer
        // parameters than the candidates below.
        if (!listOfSection(candidate.section).contains(name))
            continue;
        names.append(name);
        // The request covers the whole section: "mach" gets (3, kAnyScope, kAnyScope), tied to no
        // block or boundary.
        scopes.append(IVector3D(candidate.section, CDorvaSolver::kAnyScope, CDorvaSolver::kAnyScope));
    }
}
} // namespace

CDorvaSolver::CDorvaSolver() = default;

CDorvaSolver::~CDorvaSolver() = default;

bool CDorvaSolver::ScopeMatches(const IVector3D &scope, const IVector3D &pattern)
{
    // For example, (3, 7, kAnyScope) matches the pattern (3, kAnyScope, kAnyScope), but not (4,
    // kAnyScope, kAnyScope), because the sections differ.
    return RecordScopes::Matches(scope, pattern);
}

// Adds to what is already there: a second call appends another output, log and table. The help
// lists decide which parameters survive, so they must be available before this runs.
void CDorvaSolver::InitDefaults()
{
    // AddOutput returns an index. The list setters take that index, but EntryKey needs the id,
    // hence the GetOutputId call for the name.
    const int output = AddOutput();
    SetString(EntryKey(kSolverOutputGroup, GetOutputId(output), QStringLiteral("Name")), QStringLiteral("plot"),
              QString());
    QStringList names;
    QVector<IVector3D> scopes;
    KeepListedRequests({{"velocity", Section_MeanFlow},
                        {"p", Section_MeanFlow},
                        {"mach", Section_MeanFlow},
                        {"mt", Section_Turbulence}},
                       GetDorvaPlotParameterNames, names, scopes);
    SetOutputParameterList(output, names);
    SetOutputScopeInfoList(output, scopes);

    const int log = AddLog();
    const qint64 logId = GetLogId(log);
    SetString(EntryKey(kSolverLogGroup, logId, QStringLiteral("Name")), QStringLiteral("convergence"), QString());
    SetBool(EntryKey(kSolverLogGroup, logId, QStringLiteral("WriteToScreen")), true, false);
    // KeepListedRequests only appends, so without these two calls the log would also receive the
    // plot parameters collected above.
    names.clear();
    scopes.clear();
    // The same name may occur twice in one log: "cfl", "residual" and "log.residual" are requested
    // for both the mean-flow and the turbulence section, and only the scope at the same position
    // tells them apart.
    KeepListedRequests({{"cfl", Section_MeanFlow},
                        {"residual", Section_MeanFlow},
                        {"log.residual", Section_MeanFlow},
                        {"iter", Section_Solve},
                        {"exec.time", Section_Solve},
                        {"cfl", Section_Turbulence},
                        {"residual", Section_Turbulence},
                        {"log.residual", Section_Turbulence},
                        {"max(mt)", Section_Turbulence}},
                       GetDorvaLogParameterNames, names, scopes);
    SetLogParameterList(log, names);
    SetLogScopeInfoList(log, scopes);

    // The table gets a name but no parameters or scopes, so it requests nothing until the user
    // fills it.
    const int table = AddTable();
    SetString(EntryKey(kSolverTableGroup, GetTableId(table), QStringLiteral("Name")), QStringLiteral("table"),
              QString());

    // In both calls the value equals the fallback passed with it. False is also the listed default
    // of Kinetics.TimeSplit, so a reader that uses the key table gets the same answer either way.
    SetString(QStringLiteral("Equillibrium.ReactionDatabase"), QString(), QString());
    SetBool(QStringLiteral("Kinetics.TimeSplit"), false, false);
}

// ------------------------------------------------------------ named keys

double CDorvaSolver::GetAlpha() const { return ReadDouble("Flow.Alpha"); }
double CDorvaSolver::GetBeta() const { return ReadDouble("Flow.Beta"); }
double CDorvaSolver::GetMach() const { return ReadDouble("Flow.Mach"); }
qint64 CDorvaSolver::GetCFLPreset() const { return ReadInt("CFL.Preset"); }
qint64 CDorvaSolver::GetEOS() const { return ReadInt("Physical.EOS"); }
qint64 CDorvaSolver::GetExplicitMultiStage() const { return ReadInt("Numerical.ExplicitMultiStage"); }
qint64 CDorvaSolver::GetLimiter() const { return ReadInt("Numerical.Limiter"); }
// The listed default is the marker kNotSetInt, so a caller must test for it before using the
// result as a number.
qint64 CDorvaSolver::GetLimiterParameter() const { return ReadInt("Numerical.LimiterParameter"); }
qint64 CDorvaSolver::GetTimeMarching() const { return ReadInt("Numerical.TimeMarching"); }
// The three scalar reference values default to kNotSetDouble, which callers must tell apart from a
// value the user entered.
double CDorvaSolver::GetRefArea() const { return ReadDouble("Ref.Area"); }
double CDorvaSolver::GetRefLength() const { return ReadDouble("Ref.Length"); }
double CDorvaSolver::GetRefVelocity() const { return ReadDouble("Ref.Velocity"); }
DVector3D CDorvaSolver::GetRefMomentLength() const { return ReadVector("Ref.MomentLength"); }
DVector3D CDorvaSolver::GetRefMomentPoint() const { return ReadVector("Ref.MomentPoint"); }
double CDorvaSolver::GetResConverge() const { return ReadDouble("Steps.ResConverge"); }
qint64 CDorvaSolver::GetStepCount() const { return ReadInt("Steps.StepCount"); }
double CDorvaSolver::GetTimeStep() const { return ReadDouble("Steps.TimeStep"); }
double CDorvaSolver::GetSchmidtValue() const { return ReadDouble("Equillibrium.SchmidtValue"); }
double CDorvaSolver::GetTurbSchmidtValue() const { return ReadDouble("Equillibrium.TurbSchmidtValue"); }
qint64 CDorvaSolver::GetThermodynamicsModel() const { return ReadInt("Equillibrium.ThermodynamicsModel"); }
qint64 CDorvaSolver::GetTransportModel() const { return ReadInt("Equillibrium.TransportModel"); }
QString CDorvaSolver::GetThermoDatabase() const { return ReadString("Equillibrium.ThermoDatabase"); }
QString CDorvaSolver::GetTransportDatabase() const { return ReadString("Equillibrium.TransportDatabase"); }
QString CDorvaSolver::GetReactionDatabase() const { return ReadString("Equillibrium.ReactionDatabase"); }
QString CDorvaSolver::GetCanteraDatabase() const { return ReadString("Equillibrium.CanteraDatabase"); }
QString CDorvaSolver::GetTablePath() const { return ReadString("Equillibrium.TablePath"); }

// All three fixed presets start at 1.0, so only the custom preset can change the initial CFL.
double CDorvaSolver::GetMFInitialCFL() const { return PresetDouble(1.0, 1.0, 1.0, "CFL.MFInitialCFL"); }
// Preset 0 gives 20, preset 1 gives 50 and preset 2 gives 100. Preset 3 reads the key, whose
// listed default is 50, so a custom schedule with nothing stored begins as the balanced one.
double CDorvaSolver::GetMFFinalCFL() const { return PresetDouble(20.0, 50.0, 100.0, "CFL.MFFinalCFL"); }
qint64 CDorvaSolver::GetMFGrowthMethod() const { return PresetInt(1, "CFL.MFGrowthMethod"); }
qint64 CDorvaSolver::GetMFGrowthSteps() const { return PresetInt(50, "CFL.MFGrowthSteps"); }
double CDorvaSolver::GetTurbInitialCFL() const { return PresetDouble(1.0, 1.0, 1.0, "CFL.TurbInitialCFL"); }
// Differs from the mean-flow schedule only for the fast preset, which ends at 500 instead of 100.
double CDorvaSolver::GetTurbFinalCFL() const { return PresetDouble(20.0, 50.0, 500.0, "CFL.TurbFinalCFL"); }
qint64 CDorvaSolver::GetTurbGrowthMethod() const { return PresetInt(1, "CFL.TurbGrowthMethod"); }
qint64 CDorvaSolver::GetTurbGrowthSteps() const { return PresetInt(50, "CFL.TurbGrowthSteps"); }

// The order of the three numbers carries their meaning: they answer to presets 0, 1 and 2, and
// swapping two of them compiles without complaint.
double CDorvaSolver::PresetDouble(double stable, double balanced, double fast, const char *customKey) const
{
    switch (GetCFLPreset()) {
    case 0:
        return stable;
    case 2:
        return fast;
    // The stored key counts only here. Under another preset it is ignored but not erased, so
    // returning to preset 3 brings the user's numbers back.
    case 3:
        return ReadDouble(customKey);
    // Takes preset 1 as well as numbers outside 0 to 3, so a bad stored preset still yields a
    // usable CFL.
    default:
        return balanced;
    }
}

qint64 CDorvaSolver::PresetInt(qint64 preset, const char *customKey) const
{
    // Takes a single number because presets 0, 1 and 2 share the same growth method and step
    // count.
    return GetCFLPreset() == 3 ? ReadInt(customKey) : preset;
}

namespace
{
QString DorvaComponentFractionKey(qint64 speciesId)
{
    // Species 12 is kept under "Equillibrium.ComponentFraction.12.data". The spelling is part of
    // the stored key, so changing it would cut off fractions saved earlier.
    return QStringLiteral("Equillibrium.ComponentFraction.%1.data").arg(speciesId);
}
} // namespace

double CDorvaSolver::GetComponentFraction(qint64 speciesId) const
{
    // These per-species keys are not in the key table, so the fallback is given here. It must
    // equal the one in SetComponentFraction, since a fraction of zero is not stored and has to
    // read back as zero.
    return GetDouble(DorvaComponentFractionKey(speciesId), 0.0);
}

void CDorvaSolver::SetComponentFraction(qint64 speciesId, double fraction)
{
    SetDouble(DorvaComponentFractionKey(speciesId), fraction, 0.0);
}

void CDorvaSolver::SetExplicitMultiStage(qint64 value)
{
    // The -1 that removes the key is also its listed default, so GetExplicitMultiStage still
    // returns -1 afterwards.
    SetInt64(QStringLiteral("Numerical.ExplicitMultiStage"), value, -1);
}

QString CDorvaSolver::GetLogName(int index) const { return EntryName(kSolverLogGroup, index); }
QString CDorvaSolver::GetOutputName(int index) const { return EntryName(kSolverOutputGroup, index); }
QString CDorvaSolver::GetTableName(int index) const { return EntryName(kSolverTableGroup, index); }

QString CDorvaSolver::EntryName(const QString &group, int index) const
{
    // An index outside the group becomes id -1. No entry has that id, so the lookup finds nothing
    // and falls back to "NONAME".
    return GetString(EntryKey(group, EntryId(group, index), QStringLiteral("Name")), QStringLiteral("NONAME"));
}

// The four Read helpers look up the fallback under the same key they read. With no stored
// "Flow.Mach", ReadDouble returns the listed 0.4. A key missing from the table has an invalid
// default that converts to 0.0, so a misspelt name shows up as a zero and not as an error.
double CDorvaSolver::ReadDouble(const char *key) const
{
    const QString name = QLatin1String(key);
    return GetDouble(name, GetDorvaSolverDefault(name).toDouble());
}

qint64 CDorvaSolver::ReadInt(const char *key) const
{
    const QString name = QLatin1String(key);
    return GetInt64(name, GetDorvaSolverDefault(name).toLongLong());
}

QString CDorvaSolver::ReadString(const char *key) const
{
    const QString name = QLatin1String(key);
    return GetString(name, GetDorvaSolverDefault(name).toString());
}

DVector3D CDorvaSolver::ReadVector(const char *key) const
{
    const QString name = QLatin1String(key);
    // value() returns a default-constructed DVector3D when the table holds no vector for the key.
    return GetDVector3D(name, GetDorvaSolverDefault(name).value<DVector3D>());
}

// ------------------------------------------------------------ entries

int CDorvaSolver::GetLogCount() const { return Count(kSolverLogGroup); }
int CDorvaSolver::GetOutputCount() const { return Count(kSolverOutputGroup); }
int CDorvaSolver::GetTableCount() const { return Count(kSolverTableGroup); }
// An index is a position and an id is the name of the sub-record, and the two need not agree: in a
// group holding ids 0 and 2, index 1 has id 2.
qint64 CDorvaSolver::GetLogId(int index) const { return EntryId(kSolverLogGroup, index); }
qint64 CDorvaSolver::GetOutputId(int index) const { return EntryId(kSolverOutputGroup, index); }
qint64 CDorvaSolver::GetTableId(int index) const { return EntryId(kSolverTableGroup, index); }
int CDorvaSolver::AddLog() { return static_cast<int>(AddEntry(*this, kSolverLogGroup)); }
int CDorvaSolver::AddOutput() { return static_cast<int>(AddEntry(*this, kSolverOutputGroup)); }
int CDorvaSolver::AddTable() { return static_cast<int>(AddEntry(*this, kSolverTableGroup)); }

QStringList CDorvaSolver::GetLogParameterList(int index) const
{
    return RecordScopes::ParameterList(*this, kSolverLogGroup, index);
}

QStringList CDorvaSolver::GetOutputParameterList(int index) const
{
    return RecordScopes::ParameterList(*this, kSolverOutputGroup, index);
}

QStringList CDorvaSolver::GetTableParameterList(int index) const
{
    return RecordScopes::ParameterList(*this, kSolverTableGroup, index);
}

QVector<IVector3D> CDorvaSolver::GetLogScopeInfoList(int index) const
{
    return RecordScopes::ScopeInfoList(*this, kSolverLogGroup, index);
}

QVector<IVector3D> CDorvaSolver::GetOutputScopeInfoList(int index) const
{
    return RecordScopes::ScopeInfoList(*this, kSolverOutputGroup, index);
}

QVector<IVector3D> CDorvaSolver::GetTableScopeInfoList(int index) const
{
    return RecordScopes::ScopeInfoList(*this, kSolverTableGroup, index);
}

// Replaces the names only. The scopes stay as they were, so a caller that adds, drops or reorders
// parameters must set the matching scope list too.
void CDorvaSolver::SetLogParameterList(int index, const QStringList &parameters)
{
    RecordScopes::SetParameterList(*this, kSolverLogGroup, index, parameters);
}

void CDorvaSolver::SetOutputParameterList(int index, const QStringList &parameters)
{
    RecordScopes::SetParameterList(*this, kSolverOutputGroup, index, parameters);
}

void CDorvaSolver::SetTableParameterList(int index, const QStringList &parameters)
{
    RecordScopes::SetParameterList(*this, kSolverTableGroup, index, parameters);
}

// Scopes belong to parameters by position. With three parameters and two scopes, the third
// parameter is never found in scope.
void CDorvaSolver::SetLogScopeInfoList(int index, const QVector<IVector3D> &scopes)
{
    RecordScopes::SetScopeInfoList(*this, kSolverLogGroup, index, scopes);
}

void CDorvaSolver::SetOutputScopeInfoList(int index, const QVector<IVector3D> &scopes)
{
    RecordScopes::SetScopeInfoList(*this, kSolverOutputGroup, index, scopes);
}

void CDorvaSolver::SetTableScopeInfoList(int index, const QVector<IVector3D> &scopes)
{
    RecordScopes::SetScopeInfoList(*this, kSolverTableGroup, index, scopes);
}

QStringList CDorvaSolver::GetLogParametersInScope(int index, const IVector3D &scope) const
{
    return RecordScopes::ParametersInScope(*this, kSolverLogGroup, index, scope);
}

QStringList CDorvaSolver::GetOutputParametersInScope(int index, const IVector3D &scope) const
{
    return RecordScopes::ParametersInScope(*this, kSolverOutputGroup, index, scope);
}

QStringList CDorvaSolver::GetTableParametersInScope(int index, const IVector3D &scope) const
{
    return RecordScopes::ParametersInScope(*this, kSolverTableGroup, index, scope);
}

// kAnyScope matches from either side, so the pattern (3, 7, kAnyScope) also removes a request
// stored as (3, kAnyScope, kAnyScope), which covers the whole section. Pass a specific pattern
// only where that is wanted.
void CDorvaSolver::RemoveLogScopeEntries(int index, const IVector3D &pattern)
{
    RecordScopes::RemoveMatching(*this, kSolverLogGroup, index, pattern);
}

void CDorvaSolver::RemoveOutputScopeEntries(int index, const IVector3D &pattern)
{
    RecordScopes::RemoveMatching(*this, kSolverOutputGroup, index, pattern);
}

void CDorvaSolver::RemoveItemFromScopes(qint64 itemId)
{
    // Works on the item's exact id instead of a pattern, because a pattern would also take away
    // section-wide requests that hold kAnyScope in the block or boundary place.
    RecordScopes::RemoveItemRequests(*this, itemId);
}

void CDorvaSolver::WriteTablePoints(int index, QTextStream &stream) const
{
    const qint64 id = GetTableId(index);
    // An index outside the group has the id -1. Leaving here keeps the stream untouched for it.
    if (id < 0)
        return;
    stream << TablePointsText(*this, kSolverTableGroup, id);
}

int CDorvaSolver::Count(const QString &group) const
{
    return static_cast<int>(GetEntryCount(*this, group));
}

// Entry names and the public id getters turn an index into an id here, so they agree that an index
// outside the group gives -1.
qint64 CDorvaSolver::EntryId(const QString &group, int index) const
{
    return GetEntryId(*this, group, index);
}
