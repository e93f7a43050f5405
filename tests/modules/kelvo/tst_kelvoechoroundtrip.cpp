// A simulation with a body of two zones in a formation, two bodies of one
// zone each, overset settings of the solver and of a zone, hole-cutting
// rules, envelopes, phantoms of every shape, two forcings, a vertex, a
// chemistry model with its free-stream mixture, outputs and logs is
// exported, run by the stand-in solver, which echoes what it read, and
// imported into a new simulation: the echo readers must rebuild the same
// tree, placements, keys, envelopes, shapes, forcings and vertices, and the
// imported simulation must export the same input file again, cycle after
// cycle.

#include "echospecies.h"
#include "kelvofixture.h"

#include "../../grid/plot3dtestfile.h"

#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/resourceloaders.h"
#include "modules/kelvo/model/solver.h"
#include "modules/solverfiles/model/recordentries.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QPointF>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{
using namespace KelvoFixture;

// Base number for the viewers handed to CShown. The original takes 93, the import 94, and
// inputFileRoundTrip counts on from 103 (103 for the built case, 104 and 105 for its two cycles),
// so that simulations shown at the same time do not share a number. Leave that gap when adding
// another one.
const qint64 kRoundTripViewer = 93;
const QString kRoundTripFake = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_kelvo");
constexpr int kRoundTripWaitMs = 60000;
// The echo shows geometry with ten significant digits.
constexpr double kEchoDigits = 1e-9;

// Looks an item up by the name the solver knows it by, which may differ from name part 0: the
// phantom named "Pipe" is found as "kill_Pipe". The first match of the kind decides. The result is
// null both when no name matches and when the match is not a T, so callers verify the pointer
// before using it.
template <class T> T *RoundTripItem(ISimulation *simulation, qint64 kind, const QString &analyzeName)
{
    for (CItem *item : simulation->GetItemsOfKind(kind)) {
        // GetAnalyzeName belongs to CKelvoItem, not to CItem, so the cast comes first and an item
        // of another class is passed over.
        auto *kelvoItem = dynamic_cast<CKelvoItem *>(item);
        if (kelvoItem && kelvoItem->GetAnalyzeName() == analyzeName)
            return dynamic_cast<T *>(item);
    }
    return nullptr;
}

// Creates an item and fetches it again by the id CreateItem returned. The kind and sub-kind must
// fit T, since the cast gives null otherwise. Kinds without variants pass -1 as the sub-kind,
// phantoms pass their shape.
template <class T> T *NewRoundTripItem(CTestKelvoSimulation *simulation, qint64 kind, qint64 subKind)
{
    const qint64 id = simulation->CreateItem(kind, subKind, false, -1, -1, 0);
    return dynamic_cast<T *>(simulation->GetItem(id, -1));
}

// Compares component by component, with b as the expected point. The tolerance is 1e-9 * (1 +
// |b|), absolute near zero and relative for large numbers: an expected 0.0 allows 1e-9, an
// expected 2.5 allows 3.5e-9. A NaN in either point makes a comparison false, so it counts as
// different.
bool NearPoint(const DVector3D &a, const DVector3D &b)
{
    return std::fabs(a.x - b.x) <= kEchoDigits * (1.0 + std::fabs(b.x)) &&
           std::fabs(a.y - b.y) <= kEchoDigits * (1.0 + std::fabs(b.y)) &&
           std::fabs(a.z - b.z) <= kEchoDigits * (1.0 + std::fabs(b.z));
}

// The clock of every export here, so that two exports' bytes compare.
QDateTime RoundTripClock()
{
    // Passed as a function pointer to SetExportClock on the built and on the imported simulations.
    // A fixed value matters here, as the current time could change between two exports of one row.
    return QDateTime(QDate(2026, 3, 14), QTime(9, 26));
}

// An unreadable file and an empty one both give an empty array. inputFileRoundTrip therefore looks
// for a known command in the first export before it compares bytes. The file is opened without the
// text flag, so line ends are compared as they stand in the file.
QByteArray RoundTripBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first line where two texts part, with its number, for a failure.
QString FirstDifference(const QByteArray &expected, const QByteArray &actual)
{
    // Used for the failure message alone. The verdict comes from comparing the whole byte arrays,
    // and this finds the spot to show.
    const QList<QByteArray> want = expected.split('\n');
    const QList<QByteArray> got = actual.split('\n');
    // Runs to the end of the longer text. value() gives an empty line past the end of the shorter
    // list where at() would be out of range, so a file that stops early is reported at its first
    // missing line that is not blank.
    for (int n = 0; n < std::max(want.size(), got.size()); ++n) {
        if (want.value(n) != got.value(n))
            return QStringLiteral("line %1: expected \"%2\", got \"%3\"")
                .arg(n + 1)
                .arg(QString::fromUtf8(want.value(n)), QString::fromUtf8(got.value(n)));
    }
    return QString();
}

// Prints 17 significant digits, enough to tell any two doubles apart. The default of six would
// show a point that is off by 1e-8 as equal to the expected one.
QString PointText(const DVector3D &p)
{
    return QStringLiteral("(%1, %2, %3)").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17);
}

// Solver settings the original carries and the import's Execution-section
// readers must bring back: the key, the value set (its type chooses the
// setter) and the key's default. Each section reader adds its settings.
struct SRoundTripSetting
{
    // Key in the record of the solver or of a zone. It also serves as the name of the data row, so
    // a key should stand once in its list; if it stood there twice, the later value would
    // overwrite the earlier one in BuildOriginal and the earlier row would fail.
    QString key;
    // Write integers as qint64(2) and real numbers as 2.0. A real number written as 2 would be
    // stored through SetInt64, because StoreRoundTripSetting goes by the type held in here.
    QVariant value;
    // Handed to the setter and to the getter alike. A key the import did not bring back therefore
    // reads as this value, and the row fails because its expected value is a different one.
    QVariant defaultValue;
};

// One list serves three places: BuildOriginal stores the rows, executionSettings_data makes a test
// row of each, and executionSettings fetches a row again by its index. A new row is thus exported
// and checked without further code. The list is built anew on each call, so its contents must not
// depend on when it is called.
QList<SRoundTripSetting> RoundTripExecutionSettings()
{
    // Rows lean on one another. The component fractions add up to 100, 77.0 for index 0 and 23.0
    // for index 1, and DominantComponent 1 points at the second, the one that carries the rest;
    // another N2 fraction needs 100 minus it in the O2 row. A default of 999999.0 marks a real
    // number that is unset, as in the points named unset and noCutoff further down.
    return {
        {QStringLiteral("Exec.ThreadLimit"), qint64(6), qint64(0)},
        // A dual-time SST-DDES case with a shield and a blend.
        {QStringLiteral("Flow.Gamma"), 1.3, 1.4},
        {QStringLiteral("Flow.R"), 290.5, 287.22},
        {QStringLiteral("Numerical.TimeMarching"), qint64(1), qint64(0)},
        {QStringLiteral("Numerical.TemporalOrder"), qint64(2), qint64(0)},
        {QStringLiteral("Steps.TimeStep"), 0.002, 0.001},
        {QStringLiteral("Turb.TurbModel"), qint64(2), qint64(0)},
        {QStringLiteral("Turb.HybridModel"), qint64(2), qint64(0)},
        {QStringLiteral("Turb.TurbOrder"), qint64(1), qint64(0)},
        {QStringLiteral("Turb.SGSLength"), qint64(0), qint64(1)},
        {QStringLiteral("Turb.GISWallDistanceShield"), true, false},
        {QStringLiteral("Turb.GISWallDistanceValue"), 0.05, 999999.0},
        {QStringLiteral("Turb.GISShield"), qint64(1), qint64(0)},
        {QStringLiteral("Numerical.HybridBlendFunction"), qint64(2), qint64(0)},
        {QStringLiteral("Numerical.HybridCentralOrder"), qint64(1), qint64(0)},
        {QStringLiteral("Numerical.HybridSigma0"), 0.3, 999999.0},
        // The free stream and the reference values.
        {QStringLiteral("Flow.Mach"), 0.8, 0.4},
        {QStringLiteral("Flow.Pressure"), 90000.0, 101325.0},
        {QStringLiteral("Flow.Temperature"), 250.0, 288.0},
        // Non-equilibrium chemistry on a Cantera mechanism, with Cantera
        // transport, over a mixture of N2 and O2, O2 carrying the rest.
        {QStringLiteral("Numerical.PhysicalModel"), qint64(4), qint64(0)},
        {QStringLiteral("Zult.MCGPreset"), qint64(7), qint64(3)},
        {QStringLiteral("Zult.ChemicalKinetics"), qint64(1), qint64(0)},
        {QStringLiteral("Zult.ChemicalEquillibrium"), qint64(1), qint64(0)},
        {QStringLiteral("Zult.ThermalRelaxation"), qint64(1), qint64(0)},
        {QStringLiteral("Zult.TransportModel"), qint64(2), qint64(1)},
        {QStringLiteral("Zult.CanteraDBFile"), QStringLiteral("air-mech.yaml"), QString()},
        {QStringLiteral("Zult.MassDiffusion"), qint64(1), qint64(3)},
        {QStringLiteral("Zult.MassDiffusionValue"), 0.7, 999999.0},
        {QStringLiteral("Zult.DisableChemicalKinetics"), true, false},
        {QStringLiteral("Zult.VibTemperature"), 350.0, 999999.0},
        {QStringLiteral("Zult.Active.0.data"), true, false},
        {QStringLiteral("Zult.Active.1.data"), true, false},
        {QStringLiteral("Zult.ComponentFraction.0.data"), 77.0, 1e-05},
        {QStringLiteral("Zult.ComponentFraction.1.data"), 23.0, 22.0},
        {QStringLiteral("Zult.DominantComponent"), qint64(1), qint64(0)},
        {QStringLiteral("Reference.RefArea"), 2.5, 999999.0},
        {QStringLiteral("Reference.ReynoldsLength"), 1.5, 999999.0},
        // DDADII x 3 with b2, AUSM+up, a Jacobian with its delta, WENO5 with
        // its epsilon, a limiter, a sweep order and the tricks.
        {QStringLiteral("Numerical.Method"), qint64(2), qint64(1)},
        {QStringLiteral("Numerical.ImplicitNumericalScheme"), qint64(4), qint64(1)},
        {QStringLiteral("Numerical.SubIterAmount"), qint64(3), qint64(1)},
        {QStringLiteral("Numerical.ConvectionFlux"), qint64(2), qint64(0)},
        {QStringLiteral("Numerical.ConvectionJacobian"), qint64(4), qint64(0)},
        {QStringLiteral("Numerical.ConvectionJacobianDelta"), 0.3, 999999.0},
        {QStringLiteral("Numerical.SpatialOrder"), qint64(6), qint64(2)},
        {QStringLiteral("Numerical.SpatialOrderSubType"), qint64(0), qint64(2)},
        {QStringLiteral("Numerical.SpatialOrderEpsilon"), 0.01, 999999.0},
        {QStringLiteral("Numerical.Limiter"), qint64(2), qint64(4)},
        {QStringLiteral("Numerical.LimiterParameter"), 0.3, 999999.0},
        {QStringLiteral("Numerical.SweepOrder"), qint64(321), qint64(123)},
        {QStringLiteral("Numerical.MFSOR"), 1.2, 999999.0},
        {QStringLiteral("Numerical.DeltaQMass"), 0.5, 1.0},
        // Steps with a residual-drop stop, the CFL schedules, multigrid with
        // a defect correction, and the run's files.
        {QStringLiteral("Steps.Iterations"), qint64(200), qint64(500)},
        {QStringLiteral("Steps.Steps"), qint64(40), qint64(500)},
        {QStringLiteral("Steps.UseNSResDrop"), true, false},
        {QStringLiteral("Steps.NSResDrop"), 4.5, 6.0},
        {QStringLiteral("CFL.InitialMFCFL"), 2.0, 1.0},
        {QStringLiteral("CFL.TurbCFL"), qint64(2), qint64(1)},
        {QStringLiteral("CFL.InitialTurbCFL"), 0.5, 1.0},
        {QStringLiteral("Numerical.MultigridLevel"), qint64(3), qint64(1)},
        {QStringLiteral("Numerical.MultigridFineToCoarseIterations"), qint64(1), qint64(2)},
        {QStringLiteral("Numerical.MultigridCoarsestIterations"), qint64(4), qint64(6)},
        {QStringLiteral("Numerical.MultigridCoarseToFineIterations"), qint64(2), qint64(3)},
        {QStringLiteral("Numerical.MultigridDefectIterations"), qint64(2), qint64(0)},
        {QStringLiteral("Numerical.MultigridInitIterations"), qint64(5), qint64(0)},
        {QStringLiteral("Steps.SaveEvery"), qint64(50), qint64(100)},
        {QStringLiteral("Steps.SaveOverwrite"), false, true},
        {QStringLiteral("Steps.BackupAmount"), qint64(3), qint64(1)},
        // The writer ends a directory with "/".
        {QStringLiteral("Chimera.ChimeraSave"), QStringLiteral("runs/chimera/"), QString()},
        {QStringLiteral("Chimera.WallDistanceLoad"), QStringLiteral("runs/wall/"), QString()},
    };
}

// The CFL schedules of the original: mean flow in two segments, turbulence
// in one.
const QList<SCFLSegment> kRoundTripMeanFlowCFL = {{0, 100, 5.0}, {1, 100, 10.0}};
// The numbers are growth, iterations and CFL, so this segment prints as "0/50/3" and the pair
// above as "0/100/5;1/100/10". cflSchedules compares with these texts written out, so a change
// here needs the same change there.
const QList<SCFLSegment> kRoundTripTurbulenceCFL = {{0, 50, 3.0}};

// "growth/iterations/cfl" of each segment, ";"-joined.
QString RoundTripSchedule(const CSolver &solver, qint64 schedule)
{
    // Turns a schedule into text so that one comparison covers the number of segments, their order
    // and their values. A double printed without a format drops a trailing ".0", so 5.0 appears as
    // 5. A schedule without segments gives an empty text.
    QStringList segments;
    for (const SCFLSegment &segment : solver.GetCFLSegments(schedule))
        segments.append(QStringLiteral("%1/%2/%3").arg(segment.growth).arg(segment.iterations).arg(segment.cfl));
    return segments.join(QLatin1Char(';'));
}

// Two cut-offs: the pressure between bounds, the temperature below one.
const QPointF kRoundTripPressureCutoff(10.0, 200000.0);
// The x of a cut-off is its lower bound and the y its upper one. The 999999.0 in x leaves the
// lower bound unset, so this checks that a half-open cut-off comes back half open and does not
// gain a bound.
const QPointF kRoundTripTemperatureCutoff(999999.0, 5000.0);

// A vertex of its own, outside any formation.
const DVector3D kRoundTripProbe(0.25, -1.5, 3.5);

// The moment reference point of the solver, also brought back.
const DVector3D kRoundTripRefPoint(0.25, -1.5, 3.0);

// A zone's own settings the Execution-section readers must bring back.
struct SRoundTripZoneSetting
{
    // Must be "Wing" or "Flap". BuildOriginal stores a row that does not say "Wing" on Flap, while
    // zoneExecutionSettings looks the zone up by the name given here, so a row for a third zone
    // needs a change in BuildOriginal as well.
    QString zone;
    SRoundTripSetting setting;
};

// The zone counterpart of RoundTripExecutionSettings, with the name of the zone in front of each
// setting. A row here is likewise stored, exported and checked without further code.
QList<SRoundTripZoneSetting> RoundTripZoneExecutionSettings()
{
    // The defaults are the zone's own and may differ from those of the solver key with the same
    // ending: HybridBlendFunction starts at 6 for a zone and at 0 for the solver, SpatialOrder at
    // 3 against 2. Copying a solver row therefore means looking its default up again. The last row
    // also decides what exclusiveBodies expects of Flap.
    return {
        {QStringLiteral("Wing"), {QStringLiteral("1D.HybridBlendFunction"), qint64(3), qint64(6)}},
        {QStringLiteral("Wing"), {QStringLiteral("1D.HybridSigma0"), 0.2, 999999.0}},
        {QStringLiteral("Wing"), {QStringLiteral("1D.GridLengthScale"), qint64(1), qint64(2)}},
        {QStringLiteral("Wing"), {QStringLiteral("1D.SpatialOrder"), qint64(4), qint64(3)}},
        {QStringLiteral("Flap"), {QStringLiteral("1D.GISWallDistanceValue"), 0.08, 999999.0}},
        {QStringLiteral("Flap"), {QStringLiteral("1D.GISShield"), qint64(2), qint64(4)}},
        {QStringLiteral("Wing"), {QStringLiteral("1D.CFLFactor"), 0.5, 1.0}},
        {QStringLiteral("Wing"), {QStringLiteral("1D.MultigridLevel"), qint64(2), qint64(0)}},
        {QStringLiteral("Wing"), {QStringLiteral("1D.MultigridCoarse1_1"), false, true}},
        // Cut by no body.
        {QStringLiteral("Flap"), {QStringLiteral("1D.CutByBodies"), false, true}},
    };
}

// Picks the setter by the type of the value and converts the default to that same type. Taking a
// CDataPack lets one function fill the solver record as well as a zone.
void StoreRoundTripSetting(CDataPack &record, const SRoundTripSetting &setting)
{
    switch (setting.value.userType()) {
    case QMetaType::Bool:
        record.SetBool(setting.key, setting.value.toBool(), setting.defaultValue.toBool());
        break;
    case QMetaType::Double:
        record.SetDouble(setting.key, setting.value.toDouble(), setting.defaultValue.toDouble());
        break;
    case QMetaType::QString:
        record.SetString(setting.key, setting.value.toString(), setting.defaultValue.toString());
        break;
    // Takes the qint64 rows, and whatever else is not a bool, a double or a string. A new value
    // type needs its own case here and in RoundTripSettingValue, or it is squeezed into an
    // integer.
    default:
        record.SetInt64(setting.key, setting.value.toLongLong(), setting.defaultValue.toLongLong());
        break;
    }
}

// The mirror of StoreRoundTripSetting: it has to choose the getter by the same rule, or a key
// would be read as another type than it was stored as. The result carries the type of the row's
// value, so the tests can compare the two variants directly.
QVariant RoundTripSettingValue(const CDataPack &record, const SRoundTripSetting &setting)
{
    switch (setting.value.userType()) {
    case QMetaType::Bool:
        return record.GetBool(setting.key, setting.defaultValue.toBool());
    case QMetaType::Double:
        return record.GetDouble(setting.key, setting.defaultValue.toDouble());
    case QMetaType::QString:
        return record.GetString(setting.key, setting.defaultValue.toString());
    default:
        return record.GetInt64(setting.key, setting.defaultValue.toLongLong());
    }
}

// The name of what an output or log scope names: the item's name, or the
// scope's own number.
QString RoundTripScopeName(ISimulation *simulation, qint64 scopeId)
{
    // The same item has its own id in each of the two simulations, so descriptions use its name.
    // Numbers of zero and below, such as the -2 and -3 of the forces log, name no single item and
    // are kept as they are. A positive id without an item also prints as its number and so shows
    // up as a difference.
    const CItem *item = scopeId > 0 ? simulation->GetItem(scopeId, -1) : nullptr;
    return item ? item->GetNamePart(0) : QString::number(scopeId);
}

// Every output and log of the solver record as one text each.
QStringList RoundTripOutputsAndLogs(ISimulation *simulation, const CSolver &solver)
{
    // Outputs come first and logs after them, both in the order of the record. Entry ids stay out
    // of the texts because the import may number them differently, so two simulations can be
    // compared as two string lists. A property missing from the formats below is not compared at
    // all.
    QStringList described;
    for (qint64 n = 0; n < solver.GetOutputCount(); ++n) {
        // The methods of the solver take the position n, the keys of the record take the entry's
        // id. The two can differ, so a key must be built from GetOutputId(n) and not from n.
        const QString base = QStringLiteral("Output.%1.").arg(solver.GetOutputId(n));
        QStringList data;
        // Data ranges follow the same scheme one level down, with d as the position and
        // GetOutputDataId(n, d) as the number inside the key.
        for (qint64 d = 0; d < solver.GetOutputDataCount(n); ++d) {
            const QString key = base + QStringLiteral("Data.%1.").arg(solver.GetOutputDataId(n, d));
            const IVector3D lo = solver.GetIVector3D(key + QStringLiteral("IJKMin"), IVector3D(1, 1, 1));
            const IVector3D hi = solver.GetIVector3D(key + QStringLiteral("IJKMax"), IVector3D(1, 1, 1));
            // The range of Flap's cells set up in AddOutputsAndLogs becomes "Flap 2 1,2,1-3,4,2":
            // scope name, range type, lower and upper index. A range that never stored its indices
            // reads as 1,1,1-1,1,1 through the defaults above.
            data.append(QStringLiteral("%1 %2 %3,%4,%5-%6,%7,%8")
                            .arg(RoundTripScopeName(simulation, solver.GetInt64(key + QStringLiteral("ScopeId"), -1)))
                            .arg(solver.GetInt64(key + QStringLiteral("Type"), 0))
                            .arg(lo.x).arg(lo.y).arg(lo.z).arg(hi.x).arg(hi.y).arg(hi.z));
        }
        // The defaults given here match those AddOutputsAndLogs passes when it stores the same
        // keys, so a value left at its default and one that was not stored read alike. The
        // combined flag prints as "-" for types other than 0, so a difference in a flag that has
        // no meaning there cannot fail the test.
        described.append(QStringLiteral("output %1 type %2 nodes %3 every %4/%5 overwrite %6 [%7] combined %8 {%9}")
                             .arg(solver.GetString(base + QStringLiteral("Name"), QString()))
                             .arg(solver.GetInt64(base + QStringLiteral("Type"), 0))
                             .arg(int(solver.GetBool(base + QStringLiteral("WriteOnNodes"), true)))
                             .arg(solver.GetInt64(base + QStringLiteral("WriteEvery"), 1))
                             .arg(solver.GetInt64(base + QStringLiteral("WriteEveryAmount"), 1))
                             .arg(solver.GetInt64(base + QStringLiteral("Overwrite"), 0))
                             .arg(solver.GetStringList(base + QStringLiteral("ParameterList"), {}).join(QLatin1Char(',')))
                             // Only a PLOT3D output is combined or not.
                             .arg(solver.GetInt64(base + QStringLiteral("Type"), 0) == 0
                                      ? QString::number(int(solver.GetBool(base + QStringLiteral("IsCombined"), true)))
                                      : QStringLiteral("-"))
                             .arg(data.join(QLatin1Char(';'))));
    }
    for (qint64 n = 0; n < solver.GetLogCount(); ++n) {
        const QString base = QStringLiteral("Log.%1.").arg(solver.GetLogId(n));
        QStringList pairs;
        // Scopes and parameters are two lists that belong together by position: the entry at k in
        // one goes with the entry at k in the other.
        const QVector<qint64> scopes = solver.GetLogScopeIdList(n);
        const QStringList parameters = solver.GetLogParameterList(n);
        for (int k = 0; k < parameters.size(); ++k)
            pairs.append(parameters.at(k) + QLatin1Char('@') + RoundTripScopeName(simulation, scopes.value(k, -1)));
        // The log added by AddOutputsAndLogs reads "log forces every 1 [FX@Wing,FY@-3,MZ@-2]". If
        // the scope list were shorter than the parameter list, the parameters left over would show
        // "@-1".
        described.append(QStringLiteral("log %1 every %2 [%3]")
                             .arg(solver.GetString(base + QStringLiteral("Name"), QString()))
                             .arg(solver.GetInt64(base + QStringLiteral("WriteEvery"), 0))
                             .arg(pairs.join(QLatin1Char(','))));
    }
    return described;
}

// The names of the bodies a zone keeps from cutting it, sorted.
QStringList ExclusiveBodyNames(ISimulation *simulation, const CZone *zone)
{
    // A zone keeps one option group for each excluded body, keyed by that body's id. Asking for
    // every body of the simulation in turn saves taking the keys apart, and a body without a group
    // reads as false. Since the ids differ between the simulations, the names are what gets
    // compared.
    QStringList names;
    for (CItem *body : simulation->GetItemsOfKind(CKelvoItem::kBodyKind)) {
        if (zone->GetBoolOption(QStringLiteral("2D.ExclusiveBodies.%1").arg(body->GetItemId()), QStringLiteral("Data"),
                                false))
            names.append(body->GetNamePart(0));
    }
    // Sorting makes the result independent of the order in which the simulation lists its bodies,
    // so expected lists have to be written in alphabetical order.
    names.sort();
    return names;
}

// The analyze names of the items a phantom's subject list holds.
QStringList SubjectNames(ISimulation *simulation, const CPhantom *phantom, qint64 list)
{
    // Keeps the order of the subject list. An id that leads to no item becomes "?" instead of
    // being dropped, so a subject lost in the import makes the comparison fail.
    QStringList names;
    for (qint64 id : phantom->GetSubjectIds(list)) {
        auto *item = dynamic_cast<CKelvoItem *>(simulation->GetItem(id, -1));
        names.append(item ? item->GetAnalyzeName() : QStringLiteral("?"));
    }
    return names;
}
} // namespace

// The costly part, building, exporting, running and importing, happens once in initTestCase. The
// tests then read from the shared pair m_original and m_imported, and one that needs to change a
// case has to work on a copy, as inputFileRoundTrip does. Otherwise the tests declared after it,
// which Qt Test runs in this order, would see the change.
class TestKelvoEchoRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void bodiesAndFormation();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs the latter once
    // per row. The names have to be changed together, and both must stay private slots to be
    // found.
    void zonePlacement_data();
    void zonePlacement();
    void vertices_data();
    void vertices();
    void solverOverset_data();
    void solverOverset();
    void minimizationWeights();
    void zoneOverset_data();
    void zoneOverset();
    void envelopes_data();
    void envelopes();
    void phantomRoles_data();
    void phantomRoles();
    void phantomGeometry();
    void concaveFan();
    void phantomPointsNoVertices();
    void shapeDisturbances();
    void forcings_data();
    void forcings();
    void legends();
    void forceDirections();
    void executionSettings_data();
    void executionSettings();
    void zoneExecutionSettings_data();
    void zoneExecutionSettings();
    void referencePoint();
    void mixture();
    void exclusiveBodies_data();
    void exclusiveBodies();
    void cutRulesAgree();
    void cutoffs();
    void cflSchedules();
    void outputsAndLogs();
    void inputFileRoundTrip_data();
    void inputFileRoundTrip();

private:
    void BuildOriginal();
    void AddOutputsAndLogs();
    // Both run functions return false on failure and put the reason into *why, which they leave
    // untouched on success. The callers verify the result, because a QVERIFY inside a function
    // with a return value would not compile.
    bool RunStandIn(QString *why);
    bool RunStandInAt(const QString &directory, QString *why);
    CZone *OriginalZone(const QString &name) const;
    CZone *ImportedZone(const QString &name) const;

    // Made before the first simulation and released after both CShown objects. Its prompt records
    // the questions the application asks, which initTestCase and inputFileRoundTrip read to show
    // that an import ran without asking.
    std::unique_ptr<CEnvironment> m_environment;
    // Holds the grid file the zones name by absolute path, the species files and the run
    // directory. It is removed from disk on reset, so it has to outlast the tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not deleted by this class. The CShown made right after it is what the class keeps and
    // resets, and the same goes for the imported simulation and its CShown.
    CTestKelvoSimulation *m_original = nullptr;
    std::unique_ptr<CShown> m_originalShown;
    CTestKelvoSimulation *m_imported = nullptr;
    std::unique_ptr<CShown> m_importedShown;
    QString m_runDirectory;
    DMatrix4x4 m_wingPlacement;
    // The outline given to the fan in BuildOriginal, kept because concaveFan compares the imported
    // corners with it one by one.
    QVector<DVector3D> m_fanPoints;
};

// Runs the whole chain once: build, export, run, import. If a check fails in here, Qt Test skips
// the test functions and goes straight to cleanupTestCase, which is why the tests may use
// m_original and m_imported without checking them for null.
void TestKelvoEchoRoundTrip::initTestCase()
{
    QVERIFY2(QFile::exists(kRoundTripFake), qPrintable(kRoundTripFake));
    m_environment = std::make_unique<CEnvironment>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_runDirectory = QDir::cleanPath(m_dir->filePath(QStringLiteral("run")));
    QVERIFY(QDir().mkdir(m_runDirectory));
    QVERIFY(EchoSpecies::InstallAir(m_dir->path()));
    // The vocabularies of outputs and logs, from the solver's help text.
    LoadOutputParameterHelp();
    LoadLogParameterHelp();
    m_original = new CTestKelvoSimulation;
    m_originalShown = std::make_unique<CShown>(m_original, QList<qint64>{kRoundTripViewer});
    // A failing QVERIFY returns from BuildOriginal alone and not from here, so the state of the
    // test has to be asked for afterwards. Without that check a half-built case would be exported
    // and the failure reported a second time in a misleading place.
    BuildOriginal();
    if (QTest::currentTestFailed())
        return;
    m_original->SetFilePath(QDir(m_runDirectory).filePath(QStringLiteral("case.kvs")));
    // The texts of the first question asked serve as the failure message. value(0) yields an empty
    // entry when nothing was asked, so building the message is harmless on success too.
    QVERIFY2(m_original->PrepareRunDirectory(true), qPrintable(m_environment->prompt.Transcript().value(0).text + m_environment->prompt.Transcript().value(0).informativeText));
    QString why;
    QVERIFY2(RunStandIn(&why), qPrintable(why));

    m_imported = new CTestKelvoSimulation;
    m_imported->SetMode(CKelvoSimulation::kAnalysisMode);
    m_importedShown = std::make_unique<CShown>(m_imported, QList<qint64>{kRoundTripViewer + 1});
    // ImportRunDirectory takes no path, so the directory is put into the simulation before the
    // call. It is the one the original was exported to, and the two simulations share nothing else
    // but the files in it.
    m_imported->SetString(QStringLiteral("Directory"), m_runDirectory, QString());
    QVERIFY(m_imported->ImportRunDirectory(true));
    // An import that had to ask something was missing a piece it should have found by itself. It
    // counts as a failure even if the prompt answered and the import went on.
    QVERIFY2(m_environment->prompt.Transcript().isEmpty(),
             qPrintable(m_environment->prompt.Transcript().value(0).text));
}

// Runs after a failed initTestCase as well, when some of the members may still be empty; resetting
// an empty unique_ptr does nothing. The shown simulations go before the environment, the reverse
// of the order in which they were made.
void TestKelvoEchoRoundTrip::cleanupTestCase()
{
    // RunStandInAt sets these two variables for the whole process, so they are taken back here.
    qunsetenv("FAKEKELVO_ITERATIONS");
    qunsetenv("FAKEKELVO_INTERVAL_MS");
    m_importedShown.reset();
    m_originalShown.reset();
    m_environment.reset();
    m_dir.reset();
    // Puts a default set of resource paths in place once the temporary directory is gone.
    KelvoResourcePaths::Install(SKelvoResourcePaths());
}

// Builds from the bottom up, because links between items are stored as ids: zones come first, then
// the bodies and formations that hold them, then the options, envelopes, phantoms and forcings
// that point at zones and bodies. An item has to exist before a key can carry its id. Each failing
// check returns at once and leaves the rest unbuilt, which initTestCase notices.
void TestKelvoEchoRoundTrip::BuildOriginal()
{
    // One file holds the blocks of all four zones, told apart by SetGridFileIndex. The blank in
    // its name becomes part of the path the zones carry.
    const QString gridFile = m_dir->filePath(QStringLiteral("two zones.x"));
    SP3dVariant variant;
    variant.marker = 4;
    QVERIFY(WriteBytes(gridFile, BuildPlot3D(variant, {MakeP3dBlock(5, 4, 3, 5), MakeP3dBlock(4, 6, 3, 6),
                                                       MakeP3dBlock(5, 3, 3, 7), MakeP3dBlock(3, 5, 2, 8)})));
    const QStringList names{QStringLiteral("Wing"), QStringLiteral("Flap"), QStringLiteral("Nacelle"),
                            QStringLiteral("Pylon")};
    // Must repeat the sizes of the blocks written above, in the same order: the zone at position z
    // gets dims[z] and the block with index z. Envelopes, forcings and output ranges further down
    // are chosen to fit these sizes, for instance j = 6 as Flap's last layer.
    const IVector3D dims[4] = {IVector3D(5, 4, 3), IVector3D(4, 6, 3), IVector3D(5, 3, 3), IVector3D(3, 5, 2)};
    QVector<CZone *> zones;
    for (int z = 0; z < names.size(); ++z) {
        auto *zone = NewRoundTripItem<CZone>(m_original, CKelvoItem::kZoneKind, -1);
        QVERIFY(zone);
        zone->SetNamePart(names.at(z), 0);
        zone->SetDimensions(dims[z]);
        zone->SetGridAbsoluteFileName(gridFile);
        zone->SetGridFileIndex(z);
        zones.append(zone);
    }
    CZone *wing = zones.at(0);
    CZone *flap = zones.at(1);
    for (const SRoundTripZoneSetting &setting : RoundTripZoneExecutionSettings())
        StoreRoundTripSetting(setting.zone == QLatin1String("Wing") ? *wing : *flap, setting.setting);

    // Wing turned 30 degrees about z, then moved.
    const double angle = M_PI / 6.0;
    // The matrix is stored row by row, with the shift in elements 3, 7 and 11. The point (1, 0, 0)
    // goes to (0.866 + 1.5, 0.5 - 2.0, 0.25), about (2.366, -1.5, 0.25). Starting from identity
    // leaves the z row and the last row in place, so six of the sixteen entries make up the turn
    // and its shift in x and y.
    m_wingPlacement.SetIdentity();
    m_wingPlacement.m[0] = std::cos(angle);
    m_wingPlacement.m[1] = -std::sin(angle);
    m_wingPlacement.m[4] = std::sin(angle);
    m_wingPlacement.m[5] = std::cos(angle);
    m_wingPlacement.m[3] = 1.5;
    m_wingPlacement.m[7] = -2.0;
    m_wingPlacement.m[11] = 0.25;
    wing->SetGridTransform(m_wingPlacement);

    // The three flags are each set against the default that bodiesAndFormation passes when it
    // reads them (not multiblock, external, cutting zones), so a flag the import leaves out is
    // noticed.
    auto *body = NewRoundTripItem<CBody>(m_original, CKelvoItem::kBodyKind, -1);
    QVERIFY(body);
    body->SetNamePart(QStringLiteral("Main"), 0);
    body->SetMultiblock(true);
    body->SetExternal(false);
    body->SetCutsZones(false);
    // Wing goes in before Flap, and bodiesAndFormation expects the children back in that order.
    body->AddChild(wing->GetItemId(), false);
    body->AddChild(flap->GetItemId(), false);
    // The blank in "Wing Set" is on purpose: the solver knows the formation as "WingSet", and that
    // is the name the tests look it up by.
    auto *formation = NewRoundTripItem<CFormation>(m_original, CKelvoItem::kFormationKind, -1);
    QVERIFY(formation);
    formation->SetNamePart(QStringLiteral("Wing Set"), 0);
    formation->SetRefArea(2.5);
    formation->SetRefLength(DVector3D(1.0, 2.0, 3.0));
    formation->SetRefPoint(DVector3D(0.5, -1.0, 2.0));
    formation->AddChild(body->GetItemId(), false);
    // Its reference point goes to the solver as a vertex inside the
    // formation, which the echo names as the vertex's parent.
    formation->SetRefPointInside(true);
    // The solver's own name for a formation without a name of its own.
    auto *unnamed = NewRoundTripItem<CFormation>(m_original, CKelvoItem::kFormationKind, -1);
    QVERIFY(unnamed);
    unnamed->SetNamePart(QStringLiteral("formation"), 0);
    // An area other than the 2.5 of the first formation, so that reference values assigned to the
    // wrong formation are caught.
    unnamed->SetRefArea(0.75);

    // Two bodies of one zone each, which may not cut Wing.
    for (int z = 2; z < 4; ++z) {
        // Position 2 puts Nacelle into Pod and position 3 puts Pylon into Strut. The exclusion is
        // stored on Wing under the body's id, so it can be written only once the body exists.
        // Nacelle and Pylon exclude nothing themselves, and exclusiveBodies uses Nacelle as the
        // plain case.
        auto *other = NewRoundTripItem<CBody>(m_original, CKelvoItem::kBodyKind, -1);
        QVERIFY(other);
        other->SetNamePart(z == 2 ? QStringLiteral("Pod") : QStringLiteral("Strut"), 0);
        other->AddChild(zones.at(z)->GetItemId(), false);
        wing->SetBoolOption(QStringLiteral("2D.ExclusiveBodies.%1").arg(other->GetItemId()), QStringLiteral("Data"),
                            true, false);
    }

    auto *probe = NewRoundTripItem<CVertex>(m_original, CKelvoItem::kVertexKind, -1);
    QVERIFY(probe);
    probe->SetNamePart(QStringLiteral("Probe"), 0);
    probe->SetXYZ(kRoundTripProbe);

    // Overset settings of the solver.
    CSolver &solver = m_original->GetSolver();
    // The mixture is the rows' alone.
    solver.RemoveSubPack(QStringLiteral("Zult.Active"));
    // Has to follow the removal above. The rows add Zult.Active.0 and Zult.Active.1: removing the
    // pack afterwards would take them away again, and without the removal the species a new
    // simulation starts with could stay next to them and break the list of two ids that mixture
    // expects.
    for (const SRoundTripSetting &setting : RoundTripExecutionSettings())
        StoreRoundTripSetting(solver, setting);
    // The non-equilibrium schedule is left without segments, and cflSchedules checks that the
    // import does not invent some.
    solver.SetCFLSegments(CSolver::CFLSchedule_MeanFlow, kRoundTripMeanFlowCFL);
    solver.SetCFLSegments(CSolver::CFLSchedule_Turbulence, kRoundTripTurbulenceCFL);
    const DVector3D unset(999999.0, 999999.0, 999999.0);
    solver.SetDVector3D(QStringLiteral("Reference.RefPoint"), kRoundTripRefPoint, unset);
    const QPointF noCutoff(999999.0, 999999.0);
    // The pressure is cut-off 0 and the temperature cut-off 1. Number 2 stays unset here, so that
    // cutoffs can also look at one that must remain so.
    solver.SetPointF(QStringLiteral("Cutoff.0"), kRoundTripPressureCutoff, noCutoff);
    solver.SetPointF(QStringLiteral("Cutoff.1"), kRoundTripTemperatureCutoff, noCutoff);
    // Not among the rows of RoundTripExecutionSettings, because the angle itself does not come
    // back: forceDirections checks the drag and lift directions that follow from it, and
    // RoundTripVariant sets it to zero for the file cycles.
    solver.SetDouble(QStringLiteral("Flow.Alpha"), 4.0, 0.0);
    // Each of these calls passes a value other than the default next to it. solverOverset repeats
    // key and default in its table and fails on a setting that sits at its default, so a change to
    // a default belongs in both places.
    solver.SetInt64(QStringLiteral("Chimera.MinInterpPoints"), 4, 0);
    solver.SetInt64(QStringLiteral("Chimera.Layers"), 3, 0);
    solver.SetBool(QStringLiteral("Chimera.AllowSingleLayer"), true, false);
    solver.SetBool(QStringLiteral("Chimera.AllowInnerInterp"), true, false);
    solver.SetInt64(QStringLiteral("Chimera.Interpolation"), 1, 0);
    solver.SetInt64(QStringLiteral("Chimera.Trilinear"), 2, 0);
    solver.SetInt64(QStringLiteral("Chimera.SurfaceCut"), 2, 1);
    solver.SetBool(QStringLiteral("Chimera.ExactWallDistance"), true, false);
    solver.SetBool(QStringLiteral("Chimera.AutoOverlap"), true, false);
    solver.SetInt64(QStringLiteral("Chimera.CuttingAlgorithm"), 1, 2);
    solver.SetInt64(QStringLiteral("Chimera.AutoEnclave"), 3, 0);
    // Preset 3 does not come back as a number. The import holds priority 5 and the six weights of
    // the preset, which minimizationWeights compares one by one.
    solver.SetInt64(QStringLiteral("Chimera.MinimizationPriority"), 3, 2);
    solver.SetBool(QStringLiteral("Chimera.AutoLogi"), true, false);
    solver.SetBool(QStringLiteral("Chimera.AutoForce"), true, false);
    solver.SetDouble(QStringLiteral("Chimera.SurfaceDistanceTolerance"), 0.25, 999999.0);
    solver.SetDouble(QStringLiteral("Chimera.SurfaceAngleTolerance"), 12.5, 999999.0);
    solver.SetInt64(QStringLiteral("Chimera.SurfacePriority"), 2, 0);

    // Wing's own: more layers, a tighter cut, free-stream interpolation, no
    // cut towards Flap and no interpolation from it.
    wing->SetInt64(QStringLiteral("1D.Layers"), 4, 2);
    wing->SetInt64(QStringLiteral("1D.SurfaceCut"), 3, 4);
    wing->SetBool(QStringLiteral("1D.AllowFSInterp"), true, false);
    // The option lies on Wing under the id of Flap, so it holds in one direction; zoneOverset also
    // checks that Flap has none towards Wing. Here 0 is a real setting, and 999999 stands for no
    // entry.
    wing->SetIntOption(QStringLiteral("2D.SurfaceCut.%1").arg(flap->GetItemId()), QStringLiteral("Data"), 0, 999999);
    wing->SetIntOption(QStringLiteral("2D.InterpolationPriority.%1").arg(flap->GetItemId()), QStringLiteral("Data"), 0,
                       999999);

    // A kill box with a subject, a plain box with two subjects on Wing, a
    // revive box without subjects on Flap.
    const qint64 kill = wing->AddEnvelope(IVector3D(1, 1, 1), IVector3D(3, 2, 2), false);
    // Usage 1 kills, 2 revives, and a box left at 0 is a plain one. AddEnvelope returns the
    // envelope's id, which both the usage and the subject keys need.
    wing->SetEnvelopeUsage(kill, 1);
    wing->SetInt64(QStringLiteral("Envelope.%1.SubjectIdList.%2.Data").arg(kill).arg(flap->GetItemId()), 1, 0);
    const qint64 plain = wing->AddEnvelope(IVector3D(4, 1, 1), IVector3D(5, 4, 3), false);
    wing->SetInt64(QStringLiteral("Envelope.%1.SubjectIdList.%2.Data").arg(plain).arg(flap->GetItemId()), 1, 0);
    // A subject may be a body as well as a zone, since both are listed by item id. This box has
    // one of each, so that the import has to resolve both sorts of name.
    wing->SetInt64(QStringLiteral("Envelope.%1.SubjectIdList.%2.Data").arg(plain).arg(body->GetItemId()), 1, 0);
    // The test finds the imported envelopes by their exact range, so no two boxes of one zone may
    // share one. This box reaches Flap's upper corner (4, 6, 3), which checks the end of the index
    // range.
    const qint64 revive = flap->AddEnvelope(IVector3D(2, 2, 1), IVector3D(4, 6, 3), false);
    flap->SetEnvelopeUsage(revive, 2);

    // One phantom of each shape.
    auto subject = [](CPhantom *phantom, qint64 list, const CItem *zone) {
        // Marks a zone as subject of the phantom's kill or revive list with a flag under the
        // zone's id. The solver's names for the phantoms follow from these lists: "Pipe" kills and
        // is listed as "kill_Pipe", "Disc" revives and becomes "revive_Disc".
        phantom->SetBool(QStringLiteral("Subject.%1.%2.Data").arg(list).arg(zone->GetItemId()), true, false);
    };
    auto *cylinder = NewRoundTripItem<CCylinderPhantom>(m_original, CKelvoItem::kPhantomKind, CPhantom::kCylinderShape);
    QVERIFY(cylinder);
    cylinder->SetNamePart(QStringLiteral("Pipe"), 0);
    cylinder->SetP0(DVector3D(0.5, 0.0, 0.0));
    cylinder->SetP1(DVector3D(2.5, 1.0, 0.25));
    // SetR0 and SetR1 tell through their result whether the pair of radii was taken, so the result
    // is verified. Were a pair refused unnoticed, the fault would surface only in phantomGeometry,
    // as if the import were to blame.
    QVERIFY(cylinder->SetR0(QPointF(0.1, 0.4), false));
    QVERIFY(cylinder->SetR1(QPointF(0.0, 0.6), false));
    subject(cylinder, CPhantom::kKillList, wing);

    auto *ellipse = NewRoundTripItem<CEllipsePhantom>(m_original, CKelvoItem::kPhantomKind, CPhantom::kEllipseShape);
    QVERIFY(ellipse);
    ellipse->SetNamePart(QStringLiteral("Disc"), 0);
    ellipse->SetA1(DVector3D(0.0, 0.0, 1.0));
    ellipse->SetA2(DVector3D(2.0, 0.0, 1.0));
    ellipse->SetB(0.5);
    ellipse->SetSpan(0.3);
    ellipse->SetBool(QStringLiteral("External"), true, false);
    subject(ellipse, CPhantom::kReviveList, flap);

    auto *ellipsoid =
        NewRoundTripItem<CEllipsoidPhantom>(m_original, CKelvoItem::kPhantomKind, CPhantom::kEllipsoidShape);
    QVERIFY(ellipsoid);
    ellipsoid->SetNamePart(QStringLiteral("Blob"), 0);
    ellipsoid->SetA1(DVector3D(1.0, 1.0, 1.0));
    ellipsoid->SetA2(DVector3D(3.0, 1.0, 1.0));
    ellipsoid->SetB(0.75);
    // This phantom has no subjects but initial values, so it comes back as "shape_Blob" with
    // IsShape set. Two of its parameters are given and the others stay at 999999.0, which
    // shapeDisturbances checks with Vy.
    ellipsoid->SetDouble(QStringLiteral("Parameter.Vx"), 10.0, 999999.0);
    ellipsoid->SetDouble(QStringLiteral("Parameter.Pressure"), 101325.0, 999999.0);

    // A concave outline: the solver gets it as triangles.
    auto *fan = NewRoundTripItem<CFanPhantom>(m_original, CKelvoItem::kPhantomKind, CPhantom::kFanShape);
    QVERIFY(fan);
    fan->SetNamePart(QStringLiteral("Fan"), 0);
    // The fourth corner (2, 1, 0) lies inwards between (4, 3, 0) and (0, 3, 0). Cutting a simple
    // outline of five corners into triangles gives 5 - 2 = 3 of them. With a convex outline
    // concaveFan would no longer test what it is for.
    m_fanPoints = {DVector3D(0, 0, 0), DVector3D(4, 0, 0), DVector3D(4, 3, 0), DVector3D(2, 1, 0), DVector3D(0, 3, 0)};
    fan->SetPoints(m_fanPoints);
    fan->SetSpan(0.5);
    subject(fan, CPhantom::kKillList, wing);

    auto *region = NewRoundTripItem<CRegionPhantom>(m_original, CKelvoItem::kPhantomKind, CPhantom::kRegionShape);
    QVERIFY(region);
    region->SetNamePart(QStringLiteral("Box"), 0);
    // The y of both corners is left at the unset number, so the box is bounded in x and z alone.
    // phantomGeometry expects the 999999.0 back in the same place.
    region->SetStart(DVector3D(0.0, 999999.0, 1.0));
    region->SetEnd(DVector3D(2.0, 999999.0, 3.0));
    subject(region, CPhantom::kKillList, wing);
    // The one phantom on both lists. The solver then lists it under two names, and the import must
    // join them into a single item; it is found under the kill name, the first of the two.
    subject(region, CPhantom::kReviveList, flap);

    // Two forcings: part of Wing's top face kept against part of Flap's
    // bottom, and Flap's last j face against Wing's first.
    auto *seek = NewRoundTripItem<CForcing>(m_original, CKelvoItem::kForcingKind, -1);
    QVERIFY(seek);
    // The number after the id is the face, and the index range has to be one layer thick on it.
    // Wing has three k layers, so face 5 is k = 3, and Flap's face 4 is k = 1. In the second
    // forcing face 3 is Flap's last j layer, 6, and face 2 is Wing's first.
    seek->SetZone(0, wing->GetItemId(), 5, IVector3D(2, 1, 3), IVector3D(4, 4, 3));
    seek->SetZone(1, flap->GetItemId(), 4, IVector3D(1, 2, 1), IVector3D(4, 5, 1));
    seek->SetOverlapMethod(3);
    seek->SetLogi(2);
    seek->SetLmax(0.5);
    auto *overlap = NewRoundTripItem<CForcing>(m_original, CKelvoItem::kForcingKind, -1);
    QVERIFY(overlap);
    // Covers the full faces, 1 to 4 by 1 to 3 on Flap and 1 to 5 by 1 to 3 on Wing, where the
    // first forcing takes a part of each face. Layers and length stay at their defaults, so the
    // import must also cope with a forcing that names neither.
    overlap->SetZone(0, flap->GetItemId(), 3, IVector3D(1, 6, 1), IVector3D(4, 6, 3));
    overlap->SetZone(1, wing->GetItemId(), 2, IVector3D(1, 1, 1), IVector3D(5, 1, 3));
    overlap->SetOverlapMethod(1);
    AddOutputsAndLogs();
}

// The Output and Log pages: functions separated and combined (some of them
// described with blanks), a table of a range of Flap's cells, and besides
// the default log one of forces per step over a zone, every body and every
// zone.
void TestKelvoEchoRoundTrip::AddOutputsAndLogs()
{
    // Position 0 and 1 below are the outputs a new simulation starts with. The check on the count
    // makes a change of those defaults fail here, before the settings could land on the wrong
    // output.
    CSolver &solver = m_original->GetSolver();
    QCOMPARE(solver.GetOutputCount(), qint64(2));
    const QString cells = QStringLiteral("Output.%1.").arg(solver.GetOutputId(0));
    solver.SetOutputParameterList(0, {QStringLiteral("q"), QStringLiteral("mach"), QStringLiteral("p")});
    solver.SetBool(cells + QStringLiteral("IsCombined"), false, true);
    solver.SetInt64(cells + QStringLiteral("WriteEvery"), 2, 1);
    solver.SetInt64(cells + QStringLiteral("WriteEveryAmount"), 50, 1);
    solver.SetInt64(cells + QStringLiteral("Overwrite"), 1, 0);
    const QString nodes = QStringLiteral("Output.%1.").arg(solver.GetOutputId(1));
    solver.SetOutputParameterList(1, {QStringLiteral("xyzb"), QStringLiteral("rho")});
    solver.SetInt64(nodes + QStringLiteral("WriteEvery"), 0, 1);

    CZone *flap = OriginalZone(QStringLiteral("Flap"));
    QVERIFY(flap);
    // AddOutput gives the position of the new entry, as does AddOutputData, and the setters take
    // that position. The keys need the id, so it is asked for separately in each case.
    const qint64 table = solver.AddOutput(false);
    solver.SetOutputName(table, QStringLiteral("flap_t"));
    const QString tableKey = QStringLiteral("Output.%1.").arg(solver.GetOutputId(table));
    solver.SetInt64(tableKey + QStringLiteral("Type"), 1, 0);
    solver.SetBool(tableKey + QStringLiteral("WriteOnNodes"), false, true);
    solver.SetOutputParameterList(table, {QStringLiteral("T"), QStringLiteral("qw")});
    const QString range =
        tableKey + QStringLiteral("Data.%1.").arg(solver.GetOutputDataId(table, solver.AddOutputData(table)));
    solver.SetInt64(range + QStringLiteral("ScopeId"), flap->GetItemId(), -1);
    solver.SetInt64(range + QStringLiteral("Type"), 2, 0);
    // Flap has 4 x 6 x 3 nodes and thus 3 x 5 x 2 cells, so the cell range up to (3, 4, 2) fits.
    // It starts at j = 2 to differ from the default corner (1, 1, 1) in at least one index.
    solver.SetIVector3D(range + QStringLiteral("IJKMin"), IVector3D(1, 2, 1), IVector3D(1, 1, 1));
    solver.SetIVector3D(range + QStringLiteral("IJKMax"), IVector3D(3, 4, 2), IVector3D(1, 1, 1));

    QCOMPARE(solver.GetLogCount(), qint64(1));
    // The default log stays at position 0 untouched, and the new one goes behind it.
    // outputsAndLogs relies on this when it expects the forces log at the very end.
    const qint64 forces = AddEntry(solver, QStringLiteral("Log"));
    solver.SetString(QStringLiteral("Log.%1.Name").arg(solver.GetLogId(forces)), QStringLiteral("forces"), QString());
    solver.SetInt64(QStringLiteral("Log.%1.WriteEvery").arg(solver.GetLogId(forces)), 1, 0);
    solver.SetLogParameterList(forces, {QStringLiteral("FX"), QStringLiteral("FY"), QStringLiteral("MZ")});
    // One scope for each parameter, in the same order: FX of Wing, FY of every body (-3) and MZ of
    // every zone (-2).
    solver.SetLogScopeIdList(forces, {OriginalZone(QStringLiteral("Wing"))->GetItemId(), -3, -2});
}

bool TestKelvoEchoRoundTrip::RunStandIn(QString *why)
{
    return RunStandInAt(m_runDirectory, why);
}

// Expects a file named input_file in the directory and waits for the run to end, so that the echo
// files are complete when the caller imports them.
bool TestKelvoEchoRoundTrip::RunStandInAt(const QString &directory, QString *why)
{
    // Set in the environment of the test process, from which the child inherits them. One
    // iteration and no waiting between steps are enough, because the tests care about what the
    // solver echoes of its input.
    qputenv("FAKEKELVO_ITERATIONS", "1");
    qputenv("FAKEKELVO_INTERVAL_MS", "0");
    QProcess fake;
    fake.setWorkingDirectory(directory);
    fake.start(kRoundTripFake, {QStringLiteral("-f"), QStringLiteral("input_file"), QStringLiteral("-parallel"),
                                QStringLiteral("1"), QStringLiteral("1")});
    // The order matters. waitForFinished is false after a timeout and also when the program could
    // not be started; a crash is told by the exit status, and the exit code means something only
    // after a normal exit. After a timeout the process is killed when the local QProcess goes out
    // of scope.
    if (!fake.waitForFinished(kRoundTripWaitMs) || fake.exitStatus() != QProcess::NormalExit ||
        fake.exitCode() != 0) {
        *why = QStringLiteral("stand-in failed: %1").arg(QString::fromLocal8Bit(fake.readAllStandardError()));
        return false;
    }
    return true;
}

// Searches by name part 0, the name given in BuildOriginal, whereas ImportedZone searches by the
// solver's name. Both take the plain zone names, which are the same in the two schemes because
// they contain no blanks.
CZone *TestKelvoEchoRoundTrip::OriginalZone(const QString &name) const
{
    for (CItem *item : m_original->GetItemsOfKind(CKelvoItem::kZoneKind)) {
        if (item->GetNamePart(0) == name)
            return dynamic_cast<CZone *>(item);
    }
    return nullptr;
}

CZone *TestKelvoEchoRoundTrip::ImportedZone(const QString &name) const
{
    return RoundTripItem<CZone>(m_imported, CKelvoItem::kZoneKind, name);
}

void TestKelvoEchoRoundTrip::bodiesAndFormation()
{
    // Main, Pod and Strut. A body counted twice or one made up by the import would show here.
    QCOMPARE(m_imported->GetItemsOfKind(CKelvoItem::kBodyKind).size(), 3);
    auto *body = RoundTripItem<CBody>(m_imported, CKelvoItem::kBodyKind, QStringLiteral("Main"));
    QVERIFY(body);
    QCOMPARE(body->GetAnalyzeName(), QStringLiteral("Main"));
    QCOMPARE(body->GetNamePart(0), QStringLiteral("Main"));
    QCOMPARE(body->GetBool(QStringLiteral("1D.Multiblock"), false), true);
    QCOMPARE(body->GetBool(QStringLiteral("1D.External"), true), false);
    QCOMPARE(body->GetBool(QStringLiteral("1D.CutZones"), true), false);
    // Ids are new in the import, so the children are compared by name, and in order.
    QStringList zoneNames;
    for (qint64 id : body->GetChildIds(CKelvoItem::kZoneKind, false))
        zoneNames.append(m_imported->GetItem(id, -1)->GetNamePart(0));
    QCOMPARE(zoneNames, QStringList({QStringLiteral("Wing"), QStringLiteral("Flap")}));

    auto *formation = RoundTripItem<CFormation>(m_imported, CKelvoItem::kFormationKind, QStringLiteral("WingSet"));
    // The solver knows it by its name without blanks.
    QVERIFY(formation);
    QCOMPARE(m_imported->GetItemsOfKind(CKelvoItem::kFormationKind).size(), 2);
    // The whole list is compared, so the formation must hold Main and nothing else; Pod and Strut
    // were not put into it.
    QCOMPARE(formation->GetChildIds(CKelvoItem::kBodyKind, false), QVector<qint64>{body->GetItemId()});
    QCOMPARE(formation->GetRefArea(), 2.5);
    QCOMPARE(formation->GetRefLength(), DVector3D(1.0, 2.0, 3.0));
    QVERIFY2(NearPoint(formation->GetRefPoint(), DVector3D(0.5, -1.0, 2.0)),
             qPrintable(PointText(formation->GetRefPoint())));

    // Shown as "Default Formation", its reference values found under the
    // echo's name.
    auto *unnamed =
        RoundTripItem<CFormation>(m_imported, CKelvoItem::kFormationKind, QStringLiteral("Default Formation"));
    QVERIFY(unnamed);
    QCOMPARE(unnamed->GetNamePart(0), QStringLiteral("Default Formation"));
    QVERIFY(unnamed->GetChildIds(CKelvoItem::kBodyKind, false).isEmpty());
    QCOMPARE(unnamed->GetRefArea(), 0.75);
}

void TestKelvoEchoRoundTrip::zonePlacement_data()
{
    QTest::addColumn<QString>("zone");
    QTest::newRow("turned and moved") << QStringLiteral("Wing");
    QTest::newRow("in place") << QStringLiteral("Flap");
}

void TestKelvoEchoRoundTrip::zonePlacement()
{
    QFETCH(QString, zone);
    const DMatrix4x4 exported = OriginalZone(zone)->GetGridTransform();
    CZone *imported = ImportedZone(zone);
    QVERIFY(imported);
    const DMatrix4x4 read = imported->GetGridTransform();
    // Much tighter than kEchoDigits, so the matrix must not pass through ten-digit text. The
    // cosine of 30 degrees cut to 0.8660254038 is off by about 1.6e-11 and would fail at 1e-12.
    for (int n = 0; n < 16; ++n)
        QVERIFY2(std::fabs(read.m[n] - exported.m[n]) <= 1e-12, qPrintable(QString::number(n)));
    // Flap was not moved, so its matrix must be recognised as identity and not merely be close to
    // it. Wing's must not be.
    QCOMPARE(imported->GetGridTransform().IsIdentity(), zone == QLatin1String("Flap"));
}

void TestKelvoEchoRoundTrip::vertices_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<DVector3D>("xyz");
    QTest::addColumn<QString>("parent");
    QTest::newRow("own vertex at the top") << QStringLiteral("Probe") << kRoundTripProbe << QString();
    QTest::newRow("reference point under its formation")
        << QStringLiteral("WingSet.vertex") << DVector3D(0.5, -1.0, 2.0) << QStringLiteral("WingSet");
}

void TestKelvoEchoRoundTrip::vertices()
{
    QFETCH(QString, name);
    QFETCH(DVector3D, xyz);
    QFETCH(QString, parent);
    auto *vertex = RoundTripItem<CVertex>(m_imported, CKelvoItem::kVertexKind, name);
    QVERIFY(vertex);
    QCOMPARE(vertex->GetNamePart(0), name);
    QVERIFY2(NearPoint(vertex->GetXYZ(), xyz), qPrintable(PointText(vertex->GetXYZ())));
    // An empty parent stands for a vertex at the top of the tree, which has the parent id -1. The
    // other row goes on to compare with the id of the imported formation.
    if (parent.isEmpty()) {
        QCOMPARE(vertex->GetParentId(), qint64(-1));
        return;
    }
    auto *formation = RoundTripItem<CFormation>(m_imported, CKelvoItem::kFormationKind, parent);
    QVERIFY(formation);
    QCOMPARE(vertex->GetParentId(), formation->GetItemId());
}

void TestKelvoEchoRoundTrip::solverOverset_data()
{
    // The column of defaults doubles as the type of the key, explained at solverOverset. An
    // integer key whose default really were -1 or 999999 would be read as the wrong type and could
    // not go into this table.
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("defaultValue");
    for (const char *key : {"Chimera.MinInterpPoints", "Chimera.Layers", "Chimera.Interpolation", "Chimera.Trilinear",
                            "Chimera.AutoEnclave", "Chimera.SurfacePriority"})
        QTest::newRow(key) << QString::fromLatin1(key) << 0.0;
    QTest::newRow("Chimera.SurfaceCut") << QStringLiteral("Chimera.SurfaceCut") << 1.0;
    QTest::newRow("Chimera.CuttingAlgorithm") << QStringLiteral("Chimera.CuttingAlgorithm") << 2.0;
    for (const char *key : {"Chimera.AllowSingleLayer", "Chimera.AllowInnerInterp", "Chimera.ExactWallDistance",
                            "Chimera.AutoOverlap", "Chimera.AutoLogi", "Chimera.AutoForce"})
        QTest::newRow(key) << QString::fromLatin1(key) << -1.0;
    for (const char *key : {"Chimera.SurfaceDistanceTolerance", "Chimera.SurfaceAngleTolerance"})
        QTest::newRow(key) << QString::fromLatin1(key) << 999999.0;
}

// defaultValue -1 marks a switch; 999999 a real number; others integers.
void TestKelvoEchoRoundTrip::solverOverset()
{
    QFETCH(QString, key);
    QFETCH(double, defaultValue);
    const CSolver &before = m_original->GetSolver();
    const CSolver &after = m_imported->GetSolver();
    if (defaultValue < 0) {
        // Each branch first makes sure that the original holds something other than the default.
        // Otherwise an import that ignored the key would pass.
        QVERIFY(before.GetBool(key, false));
        QCOMPARE(after.GetBool(key, false), true);
    } else if (defaultValue == 999999.0) {
        QVERIFY(before.GetDouble(key, defaultValue) != defaultValue);
        QCOMPARE(after.GetDouble(key, defaultValue), before.GetDouble(key, defaultValue));
    } else {
        QVERIFY(before.GetInt64(key, qint64(defaultValue)) != qint64(defaultValue));
        QCOMPARE(after.GetInt64(key, qint64(defaultValue)), before.GetInt64(key, qint64(defaultValue)));
    }
}

void TestKelvoEchoRoundTrip::minimizationWeights()
{
    const CSolver &solver = m_imported->GetSolver();
    // Priority 5 goes with weights given one by one. The expected weights are taken from the
    // preset the original was exported with, so the test keeps up if the preset's numbers change.
    QCOMPARE(solver.GetInt64(QStringLiteral("Chimera.MinimizationPriority"), 2), qint64(5));
    const qint64 priority = m_original->GetSolver().GetInt64(QStringLiteral("Chimera.MinimizationPriority"), 2);
    // What a weight reads as when it is not stored. The third weight starts at 1.0 and the others
    // at 0.0, so a weight equal to its default may be missing from the import without failing.
    const double defaults[6] = {0.0, 0.0, 1.0, 0.0, 0.0, 0.0};
    for (int function = 0; function < 6; ++function) {
        QCOMPARE(solver.GetDouble(QStringLiteral("Chimera.SuitabilityValue%1").arg(function), defaults[function]),
                 GetSuitabilityPresetValue(priority, function));
    }
}

void TestKelvoEchoRoundTrip::zoneOverset_data()
{
    // For keys starting with "2D." the last part is the name of the other zone, which zoneOverset
    // replaces by its id. The ids are not known when the table is filled. An expected 999999 means
    // that no entry may exist.
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("own layers") << QStringLiteral("Wing") << QStringLiteral("1D.Layers") << qint64(4);
    // The solver's three differ from the zone's default two, so the
    // export names them for Flap.
    QTest::newRow("default layers") << QStringLiteral("Flap") << QStringLiteral("1D.Layers") << qint64(2);
    QTest::newRow("own cut") << QStringLiteral("Wing") << QStringLiteral("1D.SurfaceCut") << qint64(3);
    QTest::newRow("solver's cut") << QStringLiteral("Flap") << QStringLiteral("1D.SurfaceCut") << qint64(4);
    QTest::newRow("free stream") << QStringLiteral("Wing") << QStringLiteral("1D.AllowFSInterp") << qint64(1);
    QTest::newRow("solver's free stream") << QStringLiteral("Flap") << QStringLiteral("1D.AllowFSInterp") << qint64(0);
    QTest::newRow("no cut towards Flap") << QStringLiteral("Wing") << QStringLiteral("2D.SurfaceCut.Flap") << qint64(0);
    QTest::newRow("not from Flap") << QStringLiteral("Wing") << QStringLiteral("2D.InterpolationPriority.Flap")
                                   << qint64(0);
    QTest::newRow("nothing towards Wing") << QStringLiteral("Flap") << QStringLiteral("2D.SurfaceCut.Wing")
                                          << qint64(999999);
}

void TestKelvoEchoRoundTrip::zoneOverset()
{
    QFETCH(QString, zone);
    QFETCH(QString, key);
    QFETCH(qint64, expected);
    CZone *imported = ImportedZone(zone);
    QVERIFY(imported);
    if (key.startsWith(QLatin1String("2D."))) {
        // Named by the other zone's id in this simulation.
        const QString other = key.section(QLatin1Char('.'), 2);
        CZone *otherZone = ImportedZone(other);
        QVERIFY(otherZone);
        // "2D.SurfaceCut.Flap" is split into the group "2D.SurfaceCut" and the zone "Flap", and
        // then put together again with the imported Flap's id at the end.
        const QString group =
            QStringLiteral("%1.%2").arg(key.section(QLatin1Char('.'), 0, 1)).arg(otherZone->GetItemId());
        QCOMPARE(imported->GetIntOption(group, QStringLiteral("Data"), 999999), expected);
    } else if (key == QLatin1String("1D.AllowFSInterp")) {
        QCOMPARE(imported->GetBool(key, false), expected == 1);
    } else {
        // The fallback must be the zone's default, 2 for the layers and 4 for the surface cut. A
        // row for another integer key needs its own default added here.
        QCOMPARE(imported->GetInt64(key, key == QLatin1String("1D.Layers") ? 2 : 4), expected);
    }
}

void TestKelvoEchoRoundTrip::envelopes_data()
{
    // The subjects are written in alphabetical order, because the test sorts the names it reads
    // before it compares them.
    QTest::addColumn<QString>("zone");
    QTest::addColumn<IVector3D>("start");
    QTest::addColumn<IVector3D>("end");
    QTest::addColumn<qint64>("usage");
    QTest::addColumn<QStringList>("subjects");
    QTest::newRow("kill with a subject") << QStringLiteral("Wing") << IVector3D(1, 1, 1) << IVector3D(3, 2, 2)
                                         << qint64(1) << QStringList{QStringLiteral("Flap")};
    QTest::newRow("box with two subjects") << QStringLiteral("Wing") << IVector3D(4, 1, 1) << IVector3D(5, 4, 3)
                                           << qint64(0)
                                           << QStringList{QStringLiteral("Flap"), QStringLiteral("Main")};
    QTest::newRow("revive alone") << QStringLiteral("Flap") << IVector3D(2, 2, 1) << IVector3D(4, 6, 3) << qint64(2)
                                  << QStringList();
}

void TestKelvoEchoRoundTrip::envelopes()
{
    QFETCH(QString, zone);
    QFETCH(IVector3D, start);
    QFETCH(IVector3D, end);
    QFETCH(qint64, usage);
    QFETCH(QStringList, subjects);
    CZone *imported = ImportedZone(zone);
    QVERIFY(imported);
    // Together with the search by range this shows that no box is missing and none was added, for
    // instance one split in two on the way.
    QCOMPARE(imported->GetEnvelopeCount(), OriginalZone(zone)->GetEnvelopeCount());
    const qint64 id = imported->FindEnvelopeByRange(start, end);
    QVERIFY(id >= 0);
    QCOMPARE(imported->GetEnvelopeUsage(id), usage);
    QStringList read;
    // Asks for every zone and every body whether it is a subject, since either may be. An item not
    // on the list reads as 0 and is left out.
    const QList<CItem *> candidates =
        m_imported->GetItemsOfKind(CKelvoItem::kZoneKind) + m_imported->GetItemsOfKind(CKelvoItem::kBodyKind);
    for (CItem *item : candidates) {
        if (imported->GetInt64(QStringLiteral("Envelope.%1.SubjectIdList.%2.Data").arg(id).arg(item->GetItemId()), 0))
            read.append(dynamic_cast<CKelvoItem *>(item)->GetAnalyzeName());
    }
    read.sort();
    QCOMPARE(read, subjects);
}

void TestKelvoEchoRoundTrip::phantomRoles_data()
{
    // The first column is the name to search by, the second the name the item must bear
    // afterwards. For the fan the two are "kill_Fan_Triangle1" and "Fan": the import has to take
    // off both the role in front and the triangle number behind.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ownName");
    QTest::addColumn<qint64>("shape");
    QTest::addColumn<QStringList>("kill");
    QTest::addColumn<QStringList>("revive");
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("isShape");
    const QStringList wing{QStringLiteral("Wing")};
    const QStringList flap{QStringLiteral("Flap")};
    // Found by the name the solver lists each under first.
    QTest::newRow("cylinder") << QStringLiteral("kill_Pipe") << QStringLiteral("Pipe") << CPhantom::kCylinderShape
                              << wing << QStringList() << false << false;
    QTest::newRow("ellipse") << QStringLiteral("revive_Disc") << QStringLiteral("Disc") << CPhantom::kEllipseShape
                             << QStringList() << flap << true << false;
    QTest::newRow("ellipsoid") << QStringLiteral("shape_Blob") << QStringLiteral("Blob")
                               << CPhantom::kEllipsoidShape << QStringList() << QStringList() << false << true;
    QTest::newRow("concave fan") << QStringLiteral("kill_Fan_Triangle1") << QStringLiteral("Fan")
                                 << CPhantom::kFanShape << wing << QStringList() << false << false;
    QTest::newRow("region that kills and revives")
        << QStringLiteral("kill_Box") << QStringLiteral("Box") << CPhantom::kRegionShape << wing << flap << false
        << false;
}

void TestKelvoEchoRoundTrip::phantomRoles()
{
    QFETCH(QString, name);
    QFETCH(QString, ownName);
    QFETCH(qint64, shape);
    QFETCH(QStringList, kill);
    QFETCH(QStringList, revive);
    QFETCH(bool, external);
    QFETCH(bool, isShape);
    // The lookup through the base class accepts each shape, so a phantom that came back with the
    // wrong one is found here and fails at the shape comparison with both values shown.
    auto *phantom = RoundTripItem<CPhantom>(m_imported, CKelvoItem::kPhantomKind, name);
    QVERIFY(phantom);
    QCOMPARE(phantom->GetNamePart(0), ownName);
    QCOMPARE(phantom->GetShapeType(), shape);
    QCOMPARE(SubjectNames(m_imported, phantom, CPhantom::kKillList), kill);
    QCOMPARE(SubjectNames(m_imported, phantom, CPhantom::kReviveList), revive);
    QCOMPARE(phantom->GetBool(QStringLiteral("External"), false), external);
    QCOMPARE(phantom->GetBool(QStringLiteral("IsShape"), false), isShape);
}

void TestKelvoEchoRoundTrip::phantomGeometry()
{
    auto *cylinder = RoundTripItem<CCylinderPhantom>(m_imported, CKelvoItem::kPhantomKind, QStringLiteral("kill_Pipe"));
    QVERIFY(cylinder);
    QVERIFY2(NearPoint(cylinder->GetP0(), DVector3D(0.5, 0.0, 0.0)), qPrintable(PointText(cylinder->GetP0())));
    QVERIFY2(NearPoint(cylinder->GetP1(), DVector3D(2.5, 1.0, 0.25)), qPrintable(PointText(cylinder->GetP1())));
    QCOMPARE(cylinder->GetR0(), QPointF(0.1, 0.4));
    QCOMPARE(cylinder->GetR1(), QPointF(0.0, 0.6));

    auto *ellipse = RoundTripItem<CEllipsePhantom>(m_imported, CKelvoItem::kPhantomKind, QStringLiteral("revive_Disc"));
    QVERIFY(ellipse);
    QVERIFY2(NearPoint(ellipse->GetA1(), DVector3D(0.0, 0.0, 1.0)), qPrintable(PointText(ellipse->GetA1())));
    QVERIFY2(NearPoint(ellipse->GetA2(), DVector3D(2.0, 0.0, 1.0)), qPrintable(PointText(ellipse->GetA2())));
    // The semi-axis is held to the ten digits of the echo, as the points are. QCOMPARE on doubles
    // would ask for about twelve.
    QVERIFY(std::fabs(ellipse->GetSemiAxisB() - 0.5) <= kEchoDigits);
    QCOMPARE(ellipse->GetSpan(), 0.3);

    auto *ellipsoid =
        RoundTripItem<CEllipsoidPhantom>(m_imported, CKelvoItem::kPhantomKind, QStringLiteral("shape_Blob"));
    QVERIFY(ellipsoid);
    QVERIFY2(NearPoint(ellipsoid->GetA1(), DVector3D(1.0, 1.0, 1.0)), qPrintable(PointText(ellipsoid->GetA1())));
    QVERIFY2(NearPoint(ellipsoid->GetA2(), DVector3D(3.0, 1.0, 1.0)), qPrintable(PointText(ellipsoid->GetA2())));
    QVERIFY(std::fabs(ellipsoid->GetSemiAxisB() - 0.75) <= kEchoDigits);

    auto *region = RoundTripItem<CRegionPhantom>(m_imported, CKelvoItem::kPhantomKind, QStringLiteral("kill_Box"));
    QVERIFY(region);
    QCOMPARE(region->GetStart(), DVector3D(0.0, 999999.0, 1.0));
    QCOMPARE(region->GetEnd(), DVector3D(2.0, 999999.0, 3.0));
}

void TestKelvoEchoRoundTrip::concaveFan()
{
    // Five corners with one turned inwards: the solver takes three
    // triangles, which come back as the one fan of the corners its block
    // declares, in their order, with its span.
    QVector<CFanPhantom *> fans;
    for (CItem *item : m_imported->GetItemsOfKind(CKelvoItem::kPhantomKind)) {
        if (auto *fan = dynamic_cast<CFanPhantom *>(item))
            fans.append(fan);
    }
    // Three triangles left standing as three fans would fail here, before their corners are looked
    // at.
    QCOMPARE(fans.size(), 1);
    const QVector<DVector3D> points = fans.first()->GetPoints();
    // Also protects the loop below, which reads both lists by the same index.
    QCOMPARE(points.size(), m_fanPoints.size());
    for (int n = 0; n < points.size(); ++n)
        QVERIFY2(NearPoint(points.at(n), m_fanPoints.at(n)), qPrintable(PointText(points.at(n))));
    QCOMPARE(fans.first()->GetSpan(), 0.5);
}

// The points a phantom's block declares for its shape lines are the
// phantom's, no vertices: only the case's own come back as vertices.
void TestKelvoEchoRoundTrip::phantomPointsNoVertices()
{
    // The list is compared as a whole, so a corner of the fan or an end point of the cylinder that
    // slipped in as a vertex would lengthen it.
    QStringList names;
    for (CItem *item : m_imported->GetItemsOfKind(CKelvoItem::kVertexKind))
        names.append(item->GetNamePart(0));
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("Probe"), QStringLiteral("WingSet.vertex")}));
    QCOMPARE(m_imported->GetItemsOfKind(CKelvoItem::kPhantomKind).size(),
             m_original->GetItemsOfKind(CKelvoItem::kPhantomKind).size());
}

void TestKelvoEchoRoundTrip::shapeDisturbances()
{
    auto *shape = RoundTripItem<CPhantom>(m_imported, CKelvoItem::kPhantomKind, QStringLiteral("shape_Blob"));
    QVERIFY(shape);
    QCOMPARE(shape->GetDouble(QStringLiteral("Parameter.Vx"), 999999.0), 10.0);
    QCOMPARE(shape->GetDouble(QStringLiteral("Parameter.Pressure"), 999999.0), 101325.0);
    // A parameter the case did not give must stay unset. A 0.0 here would be a value of its own.
    QCOMPARE(shape->GetDouble(QStringLiteral("Parameter.Vy"), 999999.0), 999999.0);
    // Phantoms that only kill or revive carry no initial values.
    auto *cylinder = RoundTripItem<CPhantom>(m_imported, CKelvoItem::kPhantomKind, QStringLiteral("kill_Pipe"));
    QVERIFY(cylinder);
    QCOMPARE(cylinder->GetDouble(QStringLiteral("Parameter.Vx"), 999999.0), 999999.0);
}

void TestKelvoEchoRoundTrip::forcings_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("seek with layers and length") << 0;
    QTest::newRow("overlap across whole faces") << 1;
}

void TestKelvoEchoRoundTrip::forcings()
{
    QFETCH(int, index);
    // Relies on the original listing its forcings in the order they were created: index 0 is the
    // seek, index 1 the overlap.
    const QList<CItem *> before = m_original->GetItemsOfKind(CKelvoItem::kForcingKind);
    const QList<CItem *> after = m_imported->GetItemsOfKind(CKelvoItem::kForcingKind);
    QCOMPARE(after.size(), before.size());
    auto *original = dynamic_cast<CForcing *>(before.at(index));
    QVERIFY(original);
    // Found by the zone it keeps and that zone's face.
    const QString kept = original->GetZone(0)->GetNamePart(0);
    // The import may list the forcings in another order, so the counterpart is searched for. Wing
    // with face 5 and Flap with face 3 are different pairs, so the two cannot be mixed up; a
    // further forcing must not repeat a pair of kept zone and face.
    CForcing *read = nullptr;
    for (CItem *item : after) {
        auto *forcing = dynamic_cast<CForcing *>(item);
        if (forcing && forcing->GetZone(0) && forcing->GetZone(0)->GetNamePart(0) == kept &&
            forcing->GetZoneFace(0) == original->GetZoneFace(0))
            read = forcing;
    }
    QVERIFY(read);
    for (int side = 0; side < 2; ++side) {
        QVERIFY(read->GetZone(side));
        QCOMPARE(read->GetZone(side)->GetNamePart(0), original->GetZone(side)->GetNamePart(0));
        QCOMPARE(read->GetZoneFace(side), original->GetZoneFace(side));
        QCOMPARE(read->GetZoneIJKMin(side), original->GetZoneIJKMin(side));
        QCOMPARE(read->GetZoneIJKMax(side), original->GetZoneIJKMax(side));
    }
    QCOMPARE(read->GetOverlapMethod(), original->GetOverlapMethod());
    QCOMPARE(read->GetLogi(), original->GetLogi());
    QCOMPARE(read->GetLmax(), original->GetLmax());
}

void TestKelvoEchoRoundTrip::legends()
{
    // The solver lists the formation's reference area; the reader keeps
    // the text and turns the sign of the number.
    const QStringList texts = m_imported->GetLegendTexts();
    // Texts and values are two lists that go together by position, so the index of the text also
    // finds the number. The area of 2.5 is listed as -2.5.
    const int at = texts.indexOf(QStringLiteral("#WingSet.area m2"));
    QVERIFY2(at >= 0, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(m_imported->GetLegendValues().value(at), -2.5);
}

void TestKelvoEchoRoundTrip::forceDirections()
{
    // Four degrees of angle of attack: drag along the free stream, lift
    // across it, side unchanged.
    const double alpha = 4.0 * M_PI / 180.0;
    // For 4 degrees the cosine is about 0.99756 and the sine about 0.06976, so drag is near
    // (0.99756, 0, 0.06976) and lift near (-0.06976, 0, 0.99756). An angle that got lost would
    // leave drag at (1, 0, 0) and fail.
    const DVector3D drag = m_imported->GetDragDirection();
    const DVector3D lift = m_imported->GetLiftDirection();
    QVERIFY2(NearPoint(drag, DVector3D(std::cos(alpha), 0.0, std::sin(alpha))), qPrintable(PointText(drag)));
    QVERIFY2(NearPoint(lift, DVector3D(-std::sin(alpha), 0.0, std::cos(alpha))), qPrintable(PointText(lift)));
    QVERIFY2(NearPoint(m_imported->GetSideDirection(), DVector3D(0.0, 1.0, 0.0)),
             qPrintable(PointText(m_imported->GetSideDirection())));
}

void TestKelvoEchoRoundTrip::executionSettings_data()
{
    // The table carries the index of the row instead of its variants, and the test fetches the row
    // from the list by that index. The key names the row in the test's report.
    QTest::addColumn<int>("setting");
    const QList<SRoundTripSetting> settings = RoundTripExecutionSettings();
    for (int n = 0; n < settings.size(); ++n)
        QTest::newRow(qPrintable(settings.at(n).key)) << n;
}

void TestKelvoEchoRoundTrip::executionSettings()
{
    QFETCH(int, setting);
    const SRoundTripSetting row = RoundTripExecutionSettings().at(setting);
    // The original holds something other than the default, so that an
    // import that leaves the key alone fails.
    QVERIFY(row.value != row.defaultValue);
    // The original is checked before the import. A failure on this line means that the value was
    // not stored as the row says, one on the next line that it was lost between export and import.
    QCOMPARE(RoundTripSettingValue(m_original->GetSolver(), row), row.value);
    QCOMPARE(RoundTripSettingValue(m_imported->GetSolver(), row), row.value);
}

void TestKelvoEchoRoundTrip::zoneExecutionSettings_data()
{
    // The zone's name goes in front of the key, so the same key may be listed for Wing and for
    // Flap without two rows sharing a name.
    QTest::addColumn<int>("setting");
    const QList<SRoundTripZoneSetting> settings = RoundTripZoneExecutionSettings();
    for (int n = 0; n < settings.size(); ++n)
        QTest::newRow(qPrintable(settings.at(n).zone + QLatin1Char(' ') + settings.at(n).setting.key)) << n;
}

void TestKelvoEchoRoundTrip::zoneExecutionSettings()
{
    QFETCH(int, setting);
    const SRoundTripZoneSetting row = RoundTripZoneExecutionSettings().at(setting);
    QVERIFY(row.setting.value != row.setting.defaultValue);
    CZone *original = OriginalZone(row.zone);
    CZone *imported = ImportedZone(row.zone);
    QVERIFY(original);
    QVERIFY(imported);
    QCOMPARE(RoundTripSettingValue(*original, row.setting), row.setting.value);
    QCOMPARE(RoundTripSettingValue(*imported, row.setting), row.setting.value);
}

void TestKelvoEchoRoundTrip::referencePoint()
{
    const DVector3D unset(999999.0, 999999.0, 999999.0);
    const DVector3D point = m_imported->GetSolver().GetDVector3D(QStringLiteral("Reference.RefPoint"), unset);
    QVERIFY2(NearPoint(point, kRoundTripRefPoint), qPrintable(PointText(point)));
}

// Exactly N2 and O2 make up the mixture, whatever a new simulation starts
// with.
void TestKelvoEchoRoundTrip::mixture()
{
    const QVector<qint64> airOnly{0, 1};
    QCOMPARE(m_original->GetSolver().GetSubPackIds(QStringLiteral("Zult.Active")), airOnly);
    QCOMPARE(m_imported->GetSolver().GetSubPackIds(QStringLiteral("Zult.Active")), airOnly);
}

void TestKelvoEchoRoundTrip::exclusiveBodies_data()
{
    // The last column tells whether the original stores the same list. Flap has just the switch
    // CutByBodies turned off and no excluded bodies of its own, so its list of three appears in
    // the import alone and must not be asked of the original.
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QStringList>("bodies");
    QTest::addColumn<bool>("asExported");
    QTest::newRow("two bodies kept out") << QStringLiteral("Wing")
                                         << QStringList{QStringLiteral("Pod"), QStringLiteral("Strut")} << true;
    QTest::newRow("cut by every body") << QStringLiteral("Nacelle") << QStringList() << true;
    // Cut by no body: the solver lists none under "entity cut by", which
    // keeps every body out as well.
    QTest::newRow("cut by none")
        << QStringLiteral("Flap")
        << QStringList{QStringLiteral("Main"), QStringLiteral("Pod"), QStringLiteral("Strut")} << false;
}

void TestKelvoEchoRoundTrip::exclusiveBodies()
{
    QFETCH(QString, zone);
    QFETCH(QStringList, bodies);
    QFETCH(bool, asExported);
    CZone *imported = ImportedZone(zone);
    QVERIFY(imported);
    QCOMPARE(ExclusiveBodyNames(m_imported, imported), bodies);
    if (asExported)
        QCOMPARE(ExclusiveBodyNames(m_original, OriginalZone(zone)), bodies);
    QCOMPARE(imported->GetBool(QStringLiteral("1D.CutByBodies"), true),
             OriginalZone(zone)->GetBool(QStringLiteral("1D.CutByBodies"), true));
}

// The two rules the solver echoes for each zone agree: nothing reported.
void TestKelvoEchoRoundTrip::cutRulesAgree()
{
    // Reads the messages kept for the imported simulation and looks for the word "Conflict",
    // upper-case C included, since the filter minds the case. If the wording of the message
    // changed, this test would pass without checking anything, so the two have to be kept
    // together.
    const QStringList output = CSimulationManager::Instance()->GetProcessOutput(m_imported->GetSimulationId());
    QVERIFY2(output.filter(QStringLiteral("Conflict")).isEmpty(), qPrintable(output.join(QLatin1Char('\n'))));
}

void TestKelvoEchoRoundTrip::cutoffs()
{
    const QPointF noCutoff(999999.0, 999999.0);
    const CSolver &solver = m_imported->GetSolver();
    QCOMPARE(solver.GetPointF(QStringLiteral("Cutoff.0"), noCutoff), kRoundTripPressureCutoff);
    QCOMPARE(solver.GetPointF(QStringLiteral("Cutoff.1"), noCutoff), kRoundTripTemperatureCutoff);
    // A cut-off the case left unset must not come back as a pair of zeros or as a copy of its
    // neighbour.
    QCOMPARE(solver.GetPointF(QStringLiteral("Cutoff.2"), noCutoff), noCutoff);
}

// The echo gives end steps, each segment starting on the step the one
// before it ended on: every segment comes back as long as it was.
void TestKelvoEchoRoundTrip::cflSchedules()
{
    // The mean-flow segments of 100 steps each end on steps 100 and 200. The second must come back
    // as 200 - 100 = 100; taking its end step for its length would give "1/200/10".
    const CSolver &solver = m_imported->GetSolver();
    QCOMPARE(RoundTripSchedule(m_original->GetSolver(), CSolver::CFLSchedule_MeanFlow), QStringLiteral("0/100/5;1/100/10"));
    QCOMPARE(RoundTripSchedule(solver, CSolver::CFLSchedule_MeanFlow), QStringLiteral("0/100/5;1/100/10"));
    QCOMPARE(RoundTripSchedule(solver, CSolver::CFLSchedule_Turbulence), QStringLiteral("0/50/3"));
    QVERIFY(solver.GetCFLSegments(CSolver::CFLSchedule_NonEquilibrium).isEmpty());
}

// Every output and log comes back, functions described with blanks and the
// default log parameters among them.
void TestKelvoEchoRoundTrip::outputsAndLogs()
{
    const QStringList exported = RoundTripOutputsAndLogs(m_original, m_original->GetSolver());
    // Two outputs a new simulation has, the table of Flap, the default log and the forces log. The
    // two checks on the original guard the comparison that follows, which two equally incomplete
    // lists would pass.
    QCOMPARE(exported.size(), 5);
    QVERIFY2(exported.last().contains(QLatin1String("MZ@-2")), qPrintable(exported.last()));
    QCOMPARE(RoundTripOutputsAndLogs(m_imported, m_imported->GetSolver()), exported);
}

namespace
{
// The solver settings a cycle starts from, on top of the case built: none,
// or equilibrium chemistry from a database folder.
// The echo gives the free stream's direction only as force directions, not
// as the angles: the cycles run without them.
QList<SRoundTripSetting> RoundTripVariant(int variant)
{
    // Variant 0 stops at this row, variant 1 adds the two below. They are stored over the values
    // of RoundTripExecutionSettings, where kinetics was 1. An angle of 4 degrees would be missing
    // from the imported case, and its export would differ from the original file.
    QList<SRoundTripSetting> settings{{QStringLiteral("Flow.Alpha"), 0.0, 0.0}};
    if (variant == 1) {
        settings.append({QStringLiteral("Zult.ChemicalKinetics"), qint64(0), qint64(0)});
        settings.append({QStringLiteral("Zult.DravinDBPath"), QStringLiteral("tables/dravin"), QString()});
    }
    return settings;
}

// How many items of each kind a simulation holds: "kind x count", by kind.
// The log items an import adds stand for the run's log files, no part of
// the case.
QString RoundTripItemCounts(ISimulation *simulation)
{
    // The map keeps its keys sorted, so two simulations with the same items give the same text in
    // whatever order they list them.
    QMap<qint64, int> counts;
    for (CItem *item : simulation->GetItemsOfKind(-1)) {
        if (item->GetKind() != CKelvoItem::kLogKind)
            ++counts[item->GetKind()];
    }
    QStringList described;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        described.append(QStringLiteral("%1 x %2").arg(count.key()).arg(count.value()));
    return described.join(QStringLiteral(", "));
}

QString RoundTripAsked(const CScriptedPromptService &prompt)
{
    // Puts every question asked so far into the failure message, one to a line, because a refused
    // export or import gives its reason there.
    QStringList asked;
    for (const CScriptedPromptService::SAsked &question : prompt.Transcript())
        asked.append(question.title + QStringLiteral(": ") + question.text);
    return asked.join(QLatin1Char('\n'));
}
} // namespace

void TestKelvoEchoRoundTrip::inputFileRoundTrip_data()
{
    // The first four columns choose how the copied case is changed. asOriginal tells whether the
    // first cycle must already give the original file; where it is false the import names things
    // differently, and the comparison starts with the second cycle.
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("phantoms");
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<bool>("automaticBodies");
    QTest::addColumn<bool>("asOriginal");
    QTest::newRow("non-equilibrium chemistry") << 0 << false << false << false << true;
    QTest::newRow("equilibrium chemistry from a database folder") << 1 << false << false << false << true;
    // Each shape, killing, reviving, both and with initial values.
    QTest::newRow("phantoms") << 0 << true << false << false << true;
    // The file names them NONAME, NONAME_Id2 and so on, which the
    // imported phantoms keep as their names.
    QTest::newRow("phantoms without names") << 0 << true << true << false << false;
    // Every zone in a body of its own that the file writes with it, which
    // the solver lists as a body like any other.
    QTest::newRow("automatic bodies") << 0 << true << false << true << false;
}

// Export, run, import, export: from the first cycle on the input file comes
// back byte for byte under one clock, and the import of a case's own echo
// gives as many items of each kind as the case has.
void TestKelvoEchoRoundTrip::inputFileRoundTrip()
{
    QFETCH(int, variant);
    QFETCH(bool, phantoms);
    QFETCH(bool, unnamed);
    QFETCH(bool, automaticBodies);
    QFETCH(bool, asOriginal);
    // Keeps the built case and both imports shown until the row ends; they are let go together
    // when the vector goes out of scope.
    std::vector<std::unique_ptr<CShown>> shown;
    auto *built = new CTestKelvoSimulation;
    shown.push_back(std::make_unique<CShown>(built, QList<qint64>{kRoundTripViewer + 10}));
    // Works on a copy loaded from the saved original, because the lines below remove and rename
    // items and the next rows start from the original again.
    QVERIFY(built->Load(m_original->Save(), 1.0));
    // The case of every page of the solver's settings, with the zones (their
    // own settings and boxes), bodies and forcings they name. Formations
    // come back as the solver names them (a reference point as a vertex of
    // its own), which the tests above check one by one.
    built->RemoveItemsOfKind(CKelvoItem::kFormationKind);
    if (phantoms) {
        for (CItem *phantom : built->GetItemsOfKind(CKelvoItem::kPhantomKind)) {
            if (unnamed)
                phantom->SetNamePart(QStringLiteral("NONAME"), 0);
        }
    } else {
        // Vertices go together with the phantoms in these rows. In the rows that keep the
        // phantoms, the vertex Probe stays in the case and goes through the cycles too.
        for (qint64 kind : {CKelvoItem::kPhantomKind, CKelvoItem::kVertexKind})
            built->RemoveItemsOfKind(kind);
    }
    if (automaticBodies)
        built->RemoveItemsOfKind(CKelvoItem::kBodyKind);
    for (const SRoundTripSetting &setting : RoundTripVariant(variant))
        StoreRoundTripSetting(built->GetSolver(), setting);

    QTemporaryDir cycles;
    QVERIFY(cycles.isValid());
    // Name and clock are set alike on the built case and on each import, because the files are
    // compared byte for byte and neither can be recovered from the echo.
    built->SetName(m_original->GetName());
    built->SetExportClock(&RoundTripClock);
    QString input = cycles.filePath(QStringLiteral("original"));
    QVERIFY2(built->ExportInputFile(input, 0, {}, true, false), qPrintable(RoundTripAsked(m_environment->prompt)));
    const QByteArray original = RoundTripBytes(input);
    // Shows that the export was written and could be read, as an unreadable file would give an
    // empty array. The next line makes sure that the case really has automatic bodies in the row
    // meant for them and in no other.
    QVERIFY(original.contains("-solve cfl"));
    QCOMPARE(original.contains("# AutoBody: "), automaticBodies);
    // What the first cycle gave, its file and its item counts, is the measure for the second.
    QByteArray first;
    QString firstCounts;

    // A second cycle is needed because the first may settle names. With the original as input,
    // cycle 1 writes "cycle1", which cycle 2 takes as its input. Once file and counts stay the
    // same from one to the other, further cycles have the same starting point and add nothing.
    for (int cycle = 1; cycle <= 2; ++cycle) {
        const QString run = cycles.filePath(QStringLiteral("run%1").arg(cycle));
        // These runs do not go through PrepareRunDirectory, so the directories are made by hand.
        // mkpath also creates the run directory above them, which the copy on the next line needs.
        QVERIFY(QDir().mkpath(run + QStringLiteral("/restart")) && QDir().mkpath(run + QStringLiteral("/backup")));
        QVERIFY(QFile::copy(input, run + QStringLiteral("/input_file")));
        QString why;
        QVERIFY2(RunStandInAt(run, &why), qPrintable(why));

        // Read back as Import > Global Log reads it, into a new set-up.
        auto *imported = new CTestKelvoSimulation;
        shown.push_back(std::make_unique<CShown>(imported, QList<qint64>{kRoundTripViewer + 10 + cycle}));
        // Surrounds the load: the base is one below the next item id while the log is read and
        // goes back to 0 before anything is exported.
        imported->SetImportBaseId(imported->GetNextItemId() - 1);
        QVERIFY(imported->LoadDataFiles(run + QStringLiteral("/global.log")));
        imported->SetImportBaseId(0);
        // The name is the user's, no part of what the solver echoes.
        imported->SetName(built->GetName());
        imported->SetExportClock(&RoundTripClock);

        // Taken before the export, so the counts are those of the import itself. In the first
        // cycle they are compared with the built case only where asOriginal allows it, since
        // automatic bodies are real items after the import and were none before.
        const QString counts = RoundTripItemCounts(imported);
        if (cycle == 1 && asOriginal)
            QCOMPARE(counts, RoundTripItemCounts(built));
        if (cycle == 1)
            firstCounts = counts;
        else
            QCOMPARE(counts, firstCounts);

        // From here on the input is the file just exported, which the next cycle copies into its
        // own run directory.
        input = cycles.filePath(QStringLiteral("cycle%1").arg(cycle));
        QVERIFY2(imported->ExportInputFile(input, 0, {}, true, false), qPrintable(RoundTripAsked(m_environment->prompt)));
        const QByteArray again = RoundTripBytes(input);
        // The first cycle may change what the solver names otherwise, the
        // second nothing.
        const QByteArray expected = cycle == 1 ? (asOriginal ? original : again) : first;
        // In the first cycle of a row without asOriginal the file is compared with itself and
        // passes. Such a row is decided by the second cycle, by the item counts and by the checks
        // after the loop.
        QVERIFY2(again == expected,
                 qPrintable(QStringLiteral("cycle %1, %2").arg(cycle).arg(FirstDifference(expected, again))));
        if (cycle == 1)
            first = again;
    }
    // An automatic body comes back as a body of the file, no more of them.
    QVERIFY(!first.contains("# AutoBody: "));
    // Compares the number of body commands in the file from before the import and the one from
    // after it, so a body written both automatically and as an item would be noticed.
    QCOMPARE(first.count("-body new "), original.count("-body new "));
    QVERIFY2(m_environment->prompt.Transcript().isEmpty(), qPrintable(RoundTripAsked(m_environment->prompt)));
}

// Supplies main() with an application object and runs the private slots. The class is declared in
// this source file and not in a header, so the moc output has to be included below it; without
// that the meta-object of the class would be missing at link time.
QTEST_MAIN(TestKelvoEchoRoundTrip)
#include "tst_kelvoechoroundtrip.moc"
