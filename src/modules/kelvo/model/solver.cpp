/*
 * Gives typed access to the solver record: each getter names a key and the value an absent key
 * stands for, and the setters pass a default as well, so that storing it drops the key. Getter and
 * setter of one key therefore have to agree on that default. Many real-valued settings have no
 * natural default and read as 999999.0, which callers must test for before calculating with them.
 * Some choices take their default from the option tables at the time of the call. InitDefaults
 * fills a new record, appending each output or log entry before writing keys into it by position.
 */
#include "modules/kelvo/model/solver.h"

#include "modules/kelvo/model/chemistrytables.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/turbulencetables.h"
#include "modules/solverfiles/model/recordentries.h"

namespace
{

// 999999 (999999.0) is the record's "not set".
constexpr double kSolverNotSetDouble = 999999.0;

} // namespace

void CSolver::InitDefaults()
{
    // Goes through the preset setter instead of writing one key, because the active components and
    // the dominant one have to change together with the preset.
    SetMCGPreset(3);

    // The returned position addresses the new output in the calls below. The data entry made with
    // it gets no keys here, so its scope reads as -1, which names no item.
    const qint64 cells = AddOutput(true);
    SetOutputName(cells, QStringLiteral("global_c"));
    // The default passed here is true, so cell output must store false explicitly. The second
    // output, global_n, leaves the key absent and gets node values that way.
    SetBool(OutputKey(cells, QStringLiteral("WriteOnNodes")), false, true);
    SetOutputParameterList(cells, {QStringLiteral("VORNA.ERR")});

    const qint64 nodes = AddOutput(true);
    SetOutputName(nodes, QStringLiteral("global_n"));
    SetOutputParameterList(nodes, {QStringLiteral("xyzb")});

    // The group name must equal the one LogKey uses in solverentries.cpp. With another name the
    // position returned here would not lead LogKey to this entry, and the name and both lists
    // below would be lost.
    const qint64 log = AddEntry(*this, QStringLiteral("Log"));
    SetString(LogKey(log, QStringLiteral("Name")), QStringLiteral("global"), QString());
    // Parameters and scope ids are paired by index: column 0 is "default" with scope -1, column 1
    // "ITIME" with -1, and so on. Both lists need the same length, since RemoveScopeReferences
    // drops a column by removing the same index from each.
    SetLogParameterList(log, {QStringLiteral("default"), QStringLiteral("ITIME"), QStringLiteral("STIME")});
    SetLogScopeIdList(log, {-1, -1, -1});
}

bool CSolver::Load(const QByteArray &bytes, double version)
{
    return CDataPack::Load(bytes, version);
}

// Execution ------------------------------------------------------------------

double CSolver::GetDetectTolerance() const
{
    // An absent key yields a usable 1e-08 here, whereas the chimera tolerance below reads as
    // 999999.0 when it is not set.
    return GetDouble(QStringLiteral("Exec.DetectTolerance"), 1e-08);
}

double CSolver::GetChimeraTolerance() const
{
    return GetDouble(QStringLiteral("Exec.ChimeraTolerance"), kSolverNotSetDouble);
}

qint64 CSolver::GetThreadLimit() const
{
    return GetInt64(QStringLiteral("Exec.ThreadLimit"), 0);
}

qint64 CSolver::GetWallFunction() const
{
    return GetInt64(QStringLiteral("Exec.WallFunction"), 0);
}

// Flow -----------------------------------------------------------------------

double CSolver::GetVelocity() const
{
    return GetDouble(QStringLiteral("Flow.Velocity"), 0.0);
}

// The component number becomes part of the key, so component 1 reads "Flow.UVW1". The range is not
// checked: a number outside 0 to 2 just forms another key, which reads as 0.0 unless something is
// stored there.
double CSolver::GetFlowUVW(qint64 component) const
{
    return GetDouble(QStringLiteral("Flow.UVW%1").arg(component), 0.0);
}

qint64 CSolver::GetISA() const
{
    return GetInt64(QStringLiteral("Flow.ISA"), 0);
}

double CSolver::GetHeight() const
{
    return GetDouble(QStringLiteral("Flow.Height"), 0.0);
}

double CSolver::GetGamma() const
{
    return GetDouble(QStringLiteral("Flow.Gamma"), 1.4);
}

double CSolver::GetR() const
{
    return GetDouble(QStringLiteral("Flow.R"), 287.22);
}

double CSolver::GetGasFraction() const
{
    return GetDouble(QStringLiteral("Flow.GasFraction"), 0.0);
}

double CSolver::GetVaporFraction() const
{
    return GetDouble(QStringLiteral("Flow.VaporFraction"), 0.0);
}

// Numerical scheme -----------------------------------------------------------

bool CSolver::IsRunningPexal() const
{
    return GetBool(QStringLiteral("Numerical.IsRunningPexal"), false);
}

qint64 CSolver::GetEquationSet() const
{
    // The default is looked up by position, so appending an equation set to the order list changes
    // what an absent key means. A list of four entries gives position 3.
    const QVector<int> &order = GetEquationSetOrder();
    return GetInt64(QStringLiteral("Numerical.EquationSet"), OptionAt(order, order.size() - 1));
}

qint64 CSolver::GetMultigridLevel() const
{
    return GetInt64(QStringLiteral("Numerical.MultigridLevel"), 1);
}

qint64 CSolver::GetSweepOrder() const
{
    return GetInt64(QStringLiteral("Numerical.SweepOrder"), 123);
}

double CSolver::GetSpatialOrderEpsilon() const
{
    return GetDouble(QStringLiteral("Numerical.SpatialOrderEpsilon"), kSolverNotSetDouble);
}

// Passing 999999.0 clears the setting, because that is also the default given here and a value
// equal to its default is not kept.
void CSolver::SetSpatialOrderEpsilon(double epsilon)
{
    SetDouble(QStringLiteral("Numerical.SpatialOrderEpsilon"), epsilon, kSolverNotSetDouble);
}

// The preferred default is 1, but a table without it falls back to its first entry: an order of 0,
// 2 makes an absent key read as 0.
qint64 CSolver::GetMethod() const
{
    return GetInt64(QStringLiteral("Numerical.Method"), ListedOrFirst(GetMethodOrder(), 1));
}

// Uses the same default expression as GetMethod. If the two differed, choosing the setter's
// default would remove the key and the getter would then report another method. The value itself
// is not checked against the order list.
void CSolver::SetMethod(qint64 method)
{
    SetInt64(QStringLiteral("Numerical.Method"), method, ListedOrFirst(GetMethodOrder(), 1));
}

void CSolver::SetSubIterAmount(qint64 amount)
{
    SetInt64(QStringLiteral("Numerical.SubIterAmount"), amount, 1);
}

// The key lies in the "Turb" group, although the neighbouring setters write to "Numerical". The
// first listed scheme is the default, so choosing it removes the key.
void CSolver::SetTurbScheme(qint64 scheme)
{
    SetInt64(QStringLiteral("Turb.TurbScheme"), scheme, FirstListed(GetTurbSchemeOrder()));
}

double CSolver::GetLimiterParameter() const
{
    return GetDouble(QStringLiteral("Numerical.LimiterParameter"), kSolverNotSetDouble);
}

double CSolver::GetHybridSigma0() const
{
    return GetDouble(QStringLiteral("Numerical.HybridSigma0"), kSolverNotSetDouble);
}

double CSolver::GetDeltaQMass() const
{
    return GetDouble(QStringLiteral("Numerical.DeltaQMass"), 1.0);
}

double CSolver::GetDeltaQMom() const
{
    return GetDouble(QStringLiteral("Numerical.DeltaQMom"), 1.0);
}

double CSolver::GetDeltaQEnergy() const
{
    return GetDouble(QStringLiteral("Numerical.DeltaQEnergy"), 1.0);
}

double CSolver::GetDeltaQTurb() const
{
    return GetDouble(QStringLiteral("Numerical.DeltaQTurb"), 1.0);
}

double CSolver::GetDeltaQPhi() const
{
    return GetDouble(QStringLiteral("Numerical.DeltaQPhi"), 1.0);
}

// Turbulence -----------------------------------------------------------------

qint64 CSolver::GetTurbRHS() const
{
    return GetInt64(QStringLiteral("Turb.TurbRHS"), 1);
}

qint64 CSolver::GetTurbOrder() const
{
    return GetInt64(QStringLiteral("Turb.TurbOrder"), 0);
}

qint64 CSolver::GetTurbConvectionJacobian() const
{
    return GetInt64(QStringLiteral("Turb.ConvectionJacobian"), 1);
}

qint64 CSolver::GetRealizeRSM() const
{
    return GetInt64(QStringLiteral("Turb.RealizeRSM"), 0);
}

qint64 CSolver::GetFkMethod() const
{
    return GetInt64(QStringLiteral("Turb.FkMethod"), 1);
}

qint64 CSolver::GetGISShield() const
{
    return GetInt64(QStringLiteral("Turb.GISShield"), 0);
}

double CSolver::GetGISWallDistanceValue() const
{
    return GetDouble(QStringLiteral("Turb.GISWallDistanceValue"), kSolverNotSetDouble);
}

double CSolver::GetFkValue() const
{
    return GetDouble(QStringLiteral("Turb.FkValue"), kSolverNotSetDouble);
}

double CSolver::GetTurbIntensity() const
{
    return GetDouble(QStringLiteral("Turb.TurbIntensity"), kSolverNotSetDouble);
}

double CSolver::GetTurbViscousity() const
{
    return GetDouble(QStringLiteral("Turb.TurbViscousity"), kSolverNotSetDouble);
}

// Chemistry component --------------------------------------------------------

qint64 CSolver::GetDominantComponent() const
{
    // An absent key means component 0, not "none"; -1 comes back only when it is stored.
    return GetInt64(QStringLiteral("Zult.DominantComponent"), 0);
}

qint64 CSolver::GetChemicalKinetics() const
{
    return GetInt64(QStringLiteral("Zult.ChemicalKinetics"), FirstListed(GetChemicalKineticsOrder()));
}

double CSolver::GetComponentFraction(qint64 index) const
{
    // The default depends on which species stands at the index, so reordering the component list
    // changes what absent fractions read as. If "O2" is at index 1, an absent
    // "Zult.ComponentFraction.1.data" reads as 22.0 and index 2 as 1e-05; a stored value wins in
    // both cases.
    const bool isOxygen = OptionAt(GetZultComponents(), index) == QLatin1String("O2");
    return GetDouble(QStringLiteral("Zult.ComponentFraction.%1.data").arg(index), isOxygen ? 22.0 : 1e-05);
}

bool CSolver::GetCreateDravin() const
{
    return GetBool(QStringLiteral("Zult.CreateDravin"), false);
}

QString CSolver::GetDravinDBPath() const
{
    return GetString(QStringLiteral("Zult.DravinDBPath"), QString());
}

QString CSolver::GetCanteraDBFile() const
{
    return GetString(QStringLiteral("Zult.CanteraDBFile"), QString());
}

void CSolver::SetCanteraDBFile(const QString &file)
{
    SetString(QStringLiteral("Zult.CanteraDBFile"), file, QString());
}

// Choosing the first entry of the order list removes the key, so the stored record then follows
// that list if its first entry changes.
void CSolver::SetMassDiffusion(qint64 diffusion)
{
    SetInt64(QStringLiteral("Zult.MassDiffusion"), diffusion, FirstListed(GetMassDiffusionOrder()));
}

double CSolver::GetVibTemperature() const
{
    return GetDouble(QStringLiteral("Zult.VibTemperature"), kSolverNotSetDouble);
}

double CSolver::GetTurbSchmidtValue() const
{
    return GetDouble(QStringLiteral("Zult.TurbSchmidtValue"), kSolverNotSetDouble);
}

// Steps and CFL --------------------------------------------------------------

qint64 CSolver::GetIterations() const
{
    return GetInt64(QStringLiteral("Steps.Iterations"), 500);
}

qint64 CSolver::GetSteps() const
{
    return GetInt64(QStringLiteral("Steps.Steps"), 500);
}

double CSolver::GetTimeStep() const
{
    return GetDouble(QStringLiteral("Steps.TimeStep"), 0.001);
}

qint64 CSolver::GetSaveEvery() const
{
    return GetInt64(QStringLiteral("Steps.SaveEvery"), 100);
}

qint64 CSolver::GetBackupAmount() const
{
    return GetInt64(QStringLiteral("Steps.BackupAmount"), 1);
}

// An integer setting with its own key, not to be mixed up with the CFL numbers of the schedule
// segments, which are doubles.
qint64 CSolver::GetTurbCFL() const
{
    return GetInt64(QStringLiteral("CFL.TurbCFL"), 1);
}

qint64 CSolver::GetNeqCFL() const
{
    return GetInt64(QStringLiteral("CFL.NeqCFL"), 1);
}

// Reference values -----------------------------------------------------------

double CSolver::GetRefArea() const
{
    // An unset area comes back as 999999.0 and not as 0 or 1, so a caller has to test for it
    // before scaling with it.
    return GetDouble(QStringLiteral("Reference.RefArea"), kSolverNotSetDouble);
}

double CSolver::GetReynoldsLength() const
{
    return GetDouble(QStringLiteral("Reference.ReynoldsLength"), kSolverNotSetDouble);
}

double CSolver::GetTurbVelocity() const
{
    return GetDouble(QStringLiteral("Reference.TurbVelocity"), kSolverNotSetDouble);
}

double CSolver::GetForceSummationPressure() const
{
    return GetDouble(QStringLiteral("Reference.ForceSummationPressure"), kSolverNotSetDouble);
}

// Chimera --------------------------------------------------------------------

qint64 CSolver::GetLayers() const
{
    return GetInt64(QStringLiteral("Chimera.Layers"), 0);
}

qint64 CSolver::GetMinInterpPoints() const
{
    return GetInt64(QStringLiteral("Chimera.MinInterpPoints"), 0);
}

double CSolver::GetSurfaceAngleTolerance() const
{
    return GetDouble(QStringLiteral("Chimera.SurfaceAngleTolerance"), kSolverNotSetDouble);
}

double CSolver::GetSurfaceDistanceTolerance() const
{
    return GetDouble(QStringLiteral("Chimera.SurfaceDistanceTolerance"), kSolverNotSetDouble);
}

bool CSolver::GetAutoForce() const
{
    return GetBool(QStringLiteral("Chimera.AutoForce"), false);
}

bool CSolver::GetAutoLogi() const
{
    return GetBool(QStringLiteral("Chimera.AutoLogi"), false);
}

// An empty path means that no file is set; the other three load and save getters below follow the
// same rule.
QString CSolver::GetChimeraLoad() const
{
    return GetString(QStringLiteral("Chimera.ChimeraLoad"), QString());
}

QString CSolver::GetChimeraSave() const
{
    return GetString(QStringLiteral("Chimera.ChimeraSave"), QString());
}

QString CSolver::GetWallDistanceLoad() const
{
    return GetString(QStringLiteral("Chimera.WallDistanceLoad"), QString());
}

QString CSolver::GetWallDistanceSave() const
{
    return GetString(QStringLiteral("Chimera.WallDistanceSave"), QString());
}

// The default is 2, unlike the three choices that follow, whose absent keys read as 0. Algorithm 0
// therefore has to be stored to take effect.
qint64 CSolver::GetCuttingAlgorithm() const
{
    return GetInt64(QStringLiteral("Chimera.CuttingAlgorithm"), 2);
}

qint64 CSolver::GetInterpolation() const
{
    return GetInt64(QStringLiteral("Chimera.Interpolation"), 0);
}

qint64 CSolver::GetTrilinear() const
{
    return GetInt64(QStringLiteral("Chimera.Trilinear"), 0);
}

qint64 CSolver::GetSurfacePriority() const
{
    return GetInt64(QStringLiteral("Chimera.SurfacePriority"), 0);
}
