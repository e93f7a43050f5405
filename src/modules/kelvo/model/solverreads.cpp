// The solver record's reads shared by the dock, the input-file writer and
// the zone writers, so that every reader applies one default per setting.
// Defaults that come from an option table are taken from it at each call.

#include "modules/kelvo/model/solver.h"

#include "modules/kelvo/model/chemistrytables.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/turbulencetables.h"

namespace
{
// Marks a value that was not entered; 0.0 cannot do this because it is a legitimate coordinate. It
// doubles as the default handed to the record, so a reader has to compare with this same number
// before using the value.
constexpr double kSolverReadNotSet = 999999.0;

// Fills the single %1 of the pattern with the index, so "Flow.UVW%1" and 2 give "Flow.UVW2". The
// index is not range-checked: a wrong one simply names another key. A pattern without %1 would
// give every index the same key.
QString IndexedKey(const char *format, qint64 index)
{
    return QString::fromLatin1(format).arg(index);
}
} // namespace

// Flow -----------------------------------------------------------------------

void CSolver::SetFlowUVW(qint64 component, double value)
{
    // A value equal to the default keeps no key, so a zero component leaves nothing in the record.
    // Readers of these keys must therefore default to 0.0 as well.
    SetDouble(IndexedKey("Flow.UVW%1", component), value, 0.0);
}

double CSolver::GetFlowAlpha() const
{
    return GetDouble(QStringLiteral("Flow.Alpha"), 0.0);
}

double CSolver::GetFlowBeta() const
{
    return GetDouble(QStringLiteral("Flow.Beta"), 0.0);
}

// Numerical scheme -----------------------------------------------------------

qint64 CSolver::GetImplicitNumericalScheme() const
{
    // The option table supplies only the default. A stored number is not compared with the table
    // here, so a caller that uses the result to pick a table entry has to check it first.
    return GetInt64(QStringLiteral("Numerical.ImplicitNumericalScheme"), FirstListed(GetImplicitSchemeOrder()));
}

qint64 CSolver::GetLimiter() const
{
    // 4 is the wanted default, but it counts only while the limiter table lists it; otherwise the
    // first listed entry takes its place.
    return GetInt64(QStringLiteral("Numerical.Limiter"), ListedOrFirst(GetLimiterOrder(), 4));
}

qint64 CSolver::GetPhysicalModel() const
{
    return GetInt64(QStringLiteral("Numerical.PhysicalModel"), FirstListed(GetPhysicalModelOrder()));
}

qint64 CSolver::GetSpatialOrderSubType() const
{
    return GetInt64(QStringLiteral("Numerical.SpatialOrderSubType"), FirstListed(GetSpatialOrderSubTypeOrder()));
}

qint64 CSolver::GetTimeMarching() const
{
    return GetInt64(QStringLiteral("Numerical.TimeMarching"), FirstListed(GetTimeMarchingOrder()));
}

// Turbulence -----------------------------------------------------------------

qint64 CSolver::GetHybridModel() const
{
    // 0 is "None", the one hybrid model that GetHybridModelOrder offers for every turbulence
    // model, so the default fits whichever model is stored.
    return GetInt64(QStringLiteral("Turb.HybridModel"), 0);
}

qint64 CSolver::GetSGSLength() const
{
    // 1 is "Volume" in the SGS length table. The default is deliberately a fixed number and not
    // the first listed entry, which is 4.
    return GetInt64(QStringLiteral("Turb.SGSLength"), 1);
}

qint64 CSolver::GetTurbModel() const
{
    // The order starts with 0, so a record without this key reads as TNT. Reordering the table so
    // that another model comes first would change what such records mean.
    return GetInt64(QStringLiteral("Turb.TurbModel"), FirstListed(GetTurbModelOrder()));
}

qint64 CSolver::GetTurbScheme() const
{
    // The first listed scheme is 0, "Mean Flow", for which WriteTurbulenceSchemeLines writes no
    // scheme line.
    return GetInt64(QStringLiteral("Turb.TurbScheme"), FirstListed(GetTurbSchemeOrder()));
}

bool CSolver::GetGISWallDistanceShield() const
{
    return GetBool(QStringLiteral("Turb.GISWallDistanceShield"), false);
}

qint64 CSolver::GetTurbSubIterAmount() const
{
    return GetInt64(QStringLiteral("Turb.TurbSubIterAmount"), 1);
}

// Chemistry ------------------------------------------------------------------

qint64 CSolver::GetMCGPreset() const
{
    // Must stay equal to the default in SetMCGPreset: choosing preset 3 there stores no key, so a
    // different number here would turn that choice into another preset.
    return GetInt64(QStringLiteral("Zult.MCGPreset"), 3);
}

qint64 CSolver::GetMassDiffusion() const
{
    return GetInt64(QStringLiteral("Zult.MassDiffusion"), FirstListed(GetMassDiffusionOrder()));
}

qint64 CSolver::GetNeqLimiter() const
{
    return GetInt64(QStringLiteral("Zult.NeqLimiter"), ListedOrFirst(GetNeqLimiterOrder(), 4));
}

qint64 CSolver::GetNeqScheme() const
{
    return GetInt64(QStringLiteral("Zult.NeqScheme"), ListedOrFirst(GetNeqSchemeOrder(), 2));
}

qint64 CSolver::GetThermalRelaxation() const
{
    // 0 is asked for by number and not taken as the first entry, so reordering the table leaves
    // the default alone as long as 0 stays listed.
    return GetInt64(QStringLiteral("Zult.ThermalRelaxation"), ListedOrFirst(GetThermalRelaxationOrder(), 0));
}

qint64 CSolver::GetTransportModel() const
{
    return GetInt64(QStringLiteral("Zult.TransportModel"), FirstListed(GetTransportModelOrder()));
}

// Steps, CFL and cut-offs ----------------------------------------------------

double CSolver::GetInitialMFCFL() const
{
    return GetDouble(QStringLiteral("CFL.InitialMFCFL"), 1.0);
}

double CSolver::GetInitialTurbCFL() const
{
    return GetDouble(QStringLiteral("CFL.InitialTurbCFL"), 1.0);
}

double CSolver::GetInitialNeqCFL() const
{
    return GetDouble(QStringLiteral("CFL.InitialNeqCFL"), 1.0);
}

bool CSolver::GetUseNSResDrop() const
{
    return GetBool(QStringLiteral("Steps.UseNSResDrop"), false);
}

QPointF CSolver::GetCutoff(qint64 variable) const
{
    // Both coordinates fall back together: a missing key gives (999999, 999999), not a point with
    // one usable half.
    return GetPointF(IndexedKey("Cutoff.%1", variable), QPointF(kSolverReadNotSet, kSolverReadNotSet));
}

// Reference values -----------------------------------------------------------

void CSolver::SetRefPoint(const DVector3D &point)
{
    // With the marker as default, the origin (0, 0, 0) is stored like any other entered point,
    // while a point of three markers keeps no key and so clears the setting.
    SetDVector3D(QStringLiteral("Reference.RefPoint"), point,
                 DVector3D(kSolverReadNotSet, kSolverReadNotSet, kSolverReadNotSet));
}

// Chimera --------------------------------------------------------------------

bool CSolver::GetAutoOverlap() const
{
    return GetBool(QStringLiteral("Chimera.AutoOverlap"), false);
}

qint64 CSolver::GetMinimizationPriority() const
{
    return GetInt64(QStringLiteral("Chimera.MinimizationPriority"), 2);
}

// Outputs and logs -----------------------------------------------------------

qint64 CSolver::GetOutputWriteEvery(qint64 position) const
{
    // An empty key means the position gives no output setting to read, so the default is returned
    // without asking the record. The default stands twice in the return line, and both must change
    // together.
    const QString key = OutputKey(position, QStringLiteral("WriteEvery"));
    return key.isEmpty() ? 1 : GetInt64(key, 1);
}

qint64 CSolver::GetOutputWriteEveryAmount(qint64 position) const
{
    const QString key = OutputKey(position, QStringLiteral("WriteEveryAmount"));
    return key.isEmpty() ? 1 : GetInt64(key, 1);
}

bool CSolver::GetOutputWriteOnNodes(qint64 position) const
{
    // Nodes are the default in both cases, for an empty key and for an output that has no stored
    // choice.
    const QString key = OutputKey(position, QStringLiteral("WriteOnNodes"));
    return key.isEmpty() ? true : GetBool(key, true);
}

QString CSolver::GetLogName(qint64 position) const
{
    // An empty result can mean either a position without a key or a log without a stored name;
    // callers cannot tell the two apart.
    const QString key = LogKey(position, QStringLiteral("Name"));
    return key.isEmpty() ? QString() : GetString(key, QString());
}
