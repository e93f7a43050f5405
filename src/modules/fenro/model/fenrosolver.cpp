/*
 * Gives the solver record typed access by two routes. Scalar settings go through the Read helpers,
 * which fetch a key together with its listed default. Entries are addressed by position, which is
 * turned into an id and then into a key, while the request lists of logs, outputs and tables are
 * handed to RecordScopes with the group's name. The class adds no fields of its own, so changes
 * are writes to the record, and an entry must be added before anything can be set on it.
 */
#include "modules/fenro/model/fenrosolver.h"

#include "modules/fenro/model/fenrohelpcatalogue.h"
#include "modules/fenro/model/fenrosolverkeys.h"
#include "modules/solverfiles/model/recordentries.h"

namespace
{
// These names begin the stored keys and the patterns in GetFenroEntryKeys. Changing one here alone
// would lose both the entries stored under the old name and their listed defaults.
const QString kFenroLogGroup = QStringLiteral("Log");
const QString kFenroOutputGroup = QStringLiteral("Output");
const QString kFenroTableGroup = QStringLiteral("Table");
const QString kFenroMaterialGroup = QStringLiteral("Material");
// Materials and their components spell their placeholder in lower case.
const QString kFenroMaterialPlaceholder = QStringLiteral("junk");

// One scope per solver section, in the order a new record's default
// output and log list them.
QVector<IVector3D> FenroSolverSectionScopes()
{
    QVector<IVector3D> scopes;
    // Only the section is fixed; block and boundary stay wildcards, so each triple matches
    // requests for that section in whatever block or boundary is asked for.
    for (const int section : {FenroHelpSection_Solve, FenroHelpSection_Gas, FenroHelpSection_Decomposition,
                              FenroHelpSection_EnergyEq, FenroHelpSection_GridMovement})
        scopes.append(IVector3D(section, CFenroSolver::kAnyScope, CFenroSolver::kAnyScope));
    return scopes;
}
} // namespace

// Adds entries without clearing old ones, so a second call gives a second set. The adders return
// positions, which the list setters take as they are; a key needs the id, and the two can differ:
// in a group with ids 0 and 2, the new entry has position 2 and id 3.
void CFenroSolver::InitDefaults()
{
    const qint64 material = AddMaterial();
    SetMaterialName(material, QStringLiteral("Material 1"));

    const qint64 output = AddOutput();
    // The default passed is the empty text, not the listed "NONAME", so only an empty name would
    // leave the key out.
    SetString(EntryKey(kFenroOutputGroup, GetOutputId(output), QStringLiteral("Name")), QStringLiteral("plot"),
              QString());
    SetOutputParameterList(output, QStringList());
    SetOutputScopeInfoList(output, FenroSolverSectionScopes());

    const qint64 log = AddLog();
    const qint64 logId = GetLogId(log);
    SetString(EntryKey(kFenroLogGroup, logId, QStringLiteral("Name")), QStringLiteral("convergence"), QString());
    // The last argument is the listed default; true differs from it and is therefore stored.
    SetBool(EntryKey(kFenroLogGroup, logId, QStringLiteral("WriteToScreen")), true, false);
    SetLogParameterList(log, QStringList());
    SetLogScopeInfoList(log, FenroSolverSectionScopes());

    // The table gets no request lists here, so it asks for nothing until they are set.
    const qint64 table = AddTable();
    SetString(EntryKey(kFenroTableGroup, GetTableId(table), QStringLiteral("Name")), QStringLiteral("table"),
              QString());
}

// ------------------------------------------------------------ named keys

QString CFenroSolver::GetDecompositionKspType() const { return ReadString("Numerical.Ablation_decomposition.KspTyp"); }
QString CFenroSolver::GetDecompositionPcType() const { return ReadString("Numerical.Ablation_decomposition.PcType"); }
double CFenroSolver::GetDecompositionRtol() const { return ReadDouble("Numerical.Ablation_decomposition.Rtol"); }
// An unset limit comes back as kNotSetDouble, like the other Krylov numbers, so a caller must test
// for that marker before using the value.
double CFenroSolver::GetDecompositionMaxIter() const { return ReadDouble("Numerical.Ablation_decomposition.MaxIter"); }
// The stored key ends in "KspTyp", unlike the method's name. The key list spells it the same way,
// and a change on one side alone would read an unlisted key.
QString CFenroSolver::GetEnergyEqKspType() const { return ReadString("Numerical.Ablation_energy_eq.KspTyp"); }
QString CFenroSolver::GetEnergyEqPcType() const { return ReadString("Numerical.Ablation_energy_eq.PcType"); }
double CFenroSolver::GetEnergyEqRtol() const { return ReadDouble("Numerical.Ablation_energy_eq.Rtol"); }
double CFenroSolver::GetEnergyEqMaxIter() const { return ReadDouble("Numerical.Ablation_energy_eq.MaxIter"); }
QString CFenroSolver::GetGasKspType() const { return ReadString("Numerical.Ablation_gas_typeI.KspTyp"); }
QString CFenroSolver::GetGasPcType() const { return ReadString("Numerical.Ablation_gas_typeI.PcType"); }
double CFenroSolver::GetGasRtol() const { return ReadDouble("Numerical.Ablation_gas_typeI.Rtol"); }
double CFenroSolver::GetGasMaxIter() const { return ReadDouble("Numerical.Ablation_gas_typeI.MaxIter"); }
QString CFenroSolver::GetGridMovementKspType() const { return ReadString("Numerical.Ablation_grid_movement.KspTyp"); }
QString CFenroSolver::GetGridMovementPcType() const { return ReadString("Numerical.Ablation_grid_movement.PcType"); }
double CFenroSolver::GetGridMovementRtol() const { return ReadDouble("Numerical.Ablation_grid_movement.Rtol"); }
double CFenroSolver::GetGridMovementMaxIter() const { return ReadDouble("Numerical.Ablation_grid_movement.MaxIter"); }
bool CFenroSolver::GetSurfaceRecession() const { return ReadBool("Physical.SurfaceRecession"); }
qint64 CFenroSolver::GetTimeMarching() const { return ReadInt("Numerical.TimeMarching"); }
double CFenroSolver::GetMach() const { return ReadDouble("Flow.Mach"); }
double CFenroSolver::GetRefVelocity() const { return ReadDouble("Ref.Velocity"); }
double CFenroSolver::GetRefLength() const { return ReadDouble("Ref.Length"); }
double CFenroSolver::GetRefArea() const { return ReadDouble("Ref.Area"); }
DVector3D CFenroSolver::GetRefMomentLength() const { return ReadVector("Ref.MomentLength"); }
DVector3D CFenroSolver::GetRefMomentPoint() const { return ReadVector("Ref.MomentPoint"); }

// The default comes from the key list instead of a literal 0, so the setter and GetTimeMarching
// agree on which code means an absent key.
void CFenroSolver::SetTimeMarching(qint64 code)
{
    const QString key = QStringLiteral("Numerical.TimeMarching");
    SetInt64(key, code, GetFenroSolverDefault(key).toLongLong());
}

// Uses the same text for the record and for the key list, which suits scalar keys. Entry keys are
// listed with "%1", so a key with a real id finds no default: "Output.0.WriteInterval" would fall
// back to 0 through ReadInt, not to the listed 200.
double CFenroSolver::ReadDouble(const char *key) const
{
    const QString name = QLatin1String(key);
    return GetDouble(name, GetFenroSolverDefault(name).toDouble());
}

qint64 CFenroSolver::ReadInt(const char *key) const
{
    const QString name = QLatin1String(key);
    return GetInt64(name, GetFenroSolverDefault(name).toLongLong());
}

bool CFenroSolver::ReadBool(const char *key) const
{
    const QString name = QLatin1String(key);
    return GetBool(name, GetFenroSolverDefault(name).toBool());
}

QString CFenroSolver::ReadString(const char *key) const
{
    const QString name = QLatin1String(key);
    return GetString(name, GetFenroSolverDefault(name).toString());
}

DVector3D CFenroSolver::ReadVector(const char *key) const
{
    const QString name = QLatin1String(key);
    // A key that is not listed gives an invalid variant, from which value() makes a
    // default-constructed vector.
    return GetDVector3D(name, GetFenroSolverDefault(name).value<DVector3D>());
}

// ------------------------------------------------------------ entries

qint64 CFenroSolver::GetLogCount() const { return GetEntryCount(*this, kFenroLogGroup); }
qint64 CFenroSolver::GetOutputCount() const { return GetEntryCount(*this, kFenroOutputGroup); }
qint64 CFenroSolver::GetTableCount() const { return GetEntryCount(*this, kFenroTableGroup); }
qint64 CFenroSolver::GetMaterialCount() const { return GetEntryCount(*this, kFenroMaterialGroup); }
qint64 CFenroSolver::GetLogId(qint64 position) const { return GetEntryId(*this, kFenroLogGroup, position); }
qint64 CFenroSolver::GetOutputId(qint64 position) const { return GetEntryId(*this, kFenroOutputGroup, position); }
qint64 CFenroSolver::GetTableId(qint64 position) const { return GetEntryId(*this, kFenroTableGroup, position); }
qint64 CFenroSolver::GetMaterialId(qint64 position) const { return GetEntryId(*this, kFenroMaterialGroup, position); }
qint64 CFenroSolver::AddLog() { return AddEntry(*this, kFenroLogGroup); }
qint64 CFenroSolver::AddOutput() { return AddEntry(*this, kFenroOutputGroup); }
qint64 CFenroSolver::AddTable() { return AddEntry(*this, kFenroTableGroup); }
qint64 CFenroSolver::AddMaterial() { return AddEntry(*this, kFenroMaterialGroup, kFenroMaterialPlaceholder); }

// Builds the name of the group nested in one material: for a material with id 2 it is
// "Material.2.AblationComponent". The empty string means there is no such material, and callers
// must test for it before using the group.
QString CFenroSolver::AblationComponentGroup(qint64 materialPosition) const
{
    const qint64 material = GetMaterialId(materialPosition);
    return material < 0 ? QString() : EntryKey(kFenroMaterialGroup, material, QStringLiteral("AblationComponent"));
}

qint64 CFenroSolver::GetMaterialAblationComponentCount(qint64 materialPosition) const
{
    const QString group = AblationComponentGroup(materialPosition);
    return group.isEmpty() ? 0 : GetEntryCount(*this, group);
}

qint64 CFenroSolver::GetMaterialAblationComponentId(qint64 materialPosition, qint64 componentPosition) const
{
    const QString group = AblationComponentGroup(materialPosition);
    // A result of -1 can mean a missing material or a missing component; it does not tell which.
    return group.isEmpty() ? -1 : GetEntryId(*this, group, componentPosition);
}

qint64 CFenroSolver::AddAblationComponent(qint64 materialPosition)
{
    // A material position that names none would make "Material.-1".
    const QString group = AblationComponentGroup(materialPosition);
    return group.isEmpty() ? -1 : AddEntry(*this, group, kFenroMaterialPlaceholder);
}

QString CFenroSolver::EntryName(const QString &group, qint64 position) const
{
    // The "%1" stays unfilled because the key list holds the pattern. For a log with id 4, the
    // default is looked up as "Log.%1.Name" and gives "NONAME", while the value is read from
    // "Log.4.Name".
    const QString key = group + QStringLiteral(".%1.Name");
    const QString fallback = GetFenroSolverDefault(key).toString();
    const qint64 id = GetEntryId(*this, group, position);
    return id < 0 ? fallback : GetString(EntryKey(group, id, QStringLiteral("Name")), fallback);
}

QString CFenroSolver::GetLogName(qint64 position) const { return EntryName(kFenroLogGroup, position); }
QString CFenroSolver::GetOutputName(qint64 position) const { return EntryName(kFenroOutputGroup, position); }
QString CFenroSolver::GetTableName(qint64 position) const { return EntryName(kFenroTableGroup, position); }
QString CFenroSolver::GetMaterialName(qint64 position) const { return EntryName(kFenroMaterialGroup, position); }

void CFenroSolver::SetMaterialName(qint64 position, const QString &name)
{
    const qint64 id = GetMaterialId(position);
    // Without this test a bad position would write a key under the id -1, which belongs to no
    // entry.
    if (id >= 0)
        SetString(EntryKey(kFenroMaterialGroup, id, QStringLiteral("Name")), name, QString());
}

QVector<qint64> CFenroSolver::GetMaterialBlockList(qint64 position) const
{
    const qint64 id = GetMaterialId(position);
    // "BlockList" has no line in the key list, so its empty default is given here.
    return id < 0 ? QVector<qint64>()
                  : GetInt64List(EntryKey(kFenroMaterialGroup, id, QStringLiteral("BlockList")), QVector<qint64>());
}

// ------------------------------------------------------------ requests and scopes

QStringList CFenroSolver::GetLogParameterList(qint64 position) const
{
    // The parameter list and the scope list are parallel: the scope at an index belongs to the
    // parameter at the same index. Both must keep the same order.
    return RecordScopes::ParameterList(*this, kFenroLogGroup, position);
}

QStringList CFenroSolver::GetOutputParameterList(qint64 position) const
{
    return RecordScopes::ParameterList(*this, kFenroOutputGroup, position);
}

QStringList CFenroSolver::GetTableParameterList(qint64 position) const
{
    return RecordScopes::ParameterList(*this, kFenroTableGroup, position);
}

QVector<IVector3D> CFenroSolver::GetLogScopeInfoList(qint64 position) const
{
    return RecordScopes::ScopeInfoList(*this, kFenroLogGroup, position);
}

QVector<IVector3D> CFenroSolver::GetOutputScopeInfoList(qint64 position) const
{
    return RecordScopes::ScopeInfoList(*this, kFenroOutputGroup, position);
}

QVector<IVector3D> CFenroSolver::GetTableScopeInfoList(qint64 position) const
{
    return RecordScopes::ScopeInfoList(*this, kFenroTableGroup, position);
}

// Stores this list alone and leaves the scopes as they are, so a caller that changes the number of
// parameters must set the scopes too. With three parameters and two scopes, the third parameter is
// never in scope.
void CFenroSolver::SetLogParameterList(qint64 position, const QStringList &parameters)
{
    RecordScopes::SetParameterList(*this, kFenroLogGroup, position, parameters);
}

void CFenroSolver::SetOutputParameterList(qint64 position, const QStringList &parameters)
{
    RecordScopes::SetParameterList(*this, kFenroOutputGroup, position, parameters);
}

void CFenroSolver::SetTableParameterList(qint64 position, const QStringList &parameters)
{
    RecordScopes::SetParameterList(*this, kFenroTableGroup, position, parameters);
}

void CFenroSolver::SetLogScopeInfoList(qint64 position, const QVector<IVector3D> &scopes)
{
    RecordScopes::SetScopeInfoList(*this, kFenroLogGroup, position, scopes);
}

void CFenroSolver::SetOutputScopeInfoList(qint64 position, const QVector<IVector3D> &scopes)
{
    RecordScopes::SetScopeInfoList(*this, kFenroOutputGroup, position, scopes);
}

void CFenroSolver::SetTableScopeInfoList(qint64 position, const QVector<IVector3D> &scopes)
{
    RecordScopes::SetScopeInfoList(*this, kFenroTableGroup, position, scopes);
}

// A wildcard counts on either side. A parameter stored for (Gas, any, any) is found by a query for
// (Gas, 7, any), but one stored for (Gas, 8, any) is not, since 8 and 7 differ.
QStringList CFenroSolver::GetLogParametersInScope(qint64 position, const IVector3D &scope) const
{
    return RecordScopes::ParametersInScope(*this, kFenroLogGroup, position, scope);
}

QStringList CFenroSolver::GetOutputParametersInScope(qint64 position, const IVector3D &scope) const
{
    return RecordScopes::ParametersInScope(*this, kFenroOutputGroup, position, scope);
}

QStringList CFenroSolver::GetTableParametersInScope(qint64 position, const IVector3D &scope) const
{
    return RecordScopes::ParametersInScope(*this, kFenroTableGroup, position, scope);
}

// Because wildcards match from both sides, a narrow pattern can remove a broad request: (Gas, 7,
// any) also takes out one stored for (Gas, any, any), and with it the request for the other
// blocks.
void CFenroSolver::RemoveLogScope(qint64 position, const IVector3D &pattern)
{
    RecordScopes::RemoveMatching(*this, kFenroLogGroup, position, pattern);
}

void CFenroSolver::RemoveOutputScope(qint64 position, const IVector3D &pattern)
{
    RecordScopes::RemoveMatching(*this, kFenroOutputGroup, position, pattern);
}

// Goes through the whole record instead of one position, and compares the id exactly, so broad
// requests survive, unlike in RemoveLogScope. GetMaterialBlockList may still return the id
// afterwards.
void CFenroSolver::RemoveItemReferences(qint64 itemId)
{
    RecordScopes::RemoveItemRequests(*this, itemId);
}
