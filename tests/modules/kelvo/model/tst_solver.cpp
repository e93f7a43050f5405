// The Kelvo solver record: the settings of a new simulation, its bytes, and
// the keys and defaults its typed accessors read.

#include "modules/kelvo/model/solver.h"

#include "solverfixture.h"

#include <QtTest>

#include <functional>

using SolverRead = std::function<QVariant(const CSolver &)>;
// Lets a std::function travel through a QVariant, which addColumn and QFETCH need for the read
// column of accessorKeysAndDefaults(). It must stand at global scope, after the alias.
Q_DECLARE_METATYPE(SolverRead)

class TestSolver : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, and runs none of them if it fails.
    void initTestCase();

    void newRecordHoldsExactlyTheInitialSettings();
    void initialSettingsThroughTheEntryOperations();
    void saveThenLoadGivesTheSameBytes();
    void badBytesFailAndKeepTheRecord_data();
    void badBytesFailAndKeepTheRecord();
    void accessorKeysAndDefaults_data();
    void accessorKeysAndDefaults();
    void componentFraction_data();
    void componentFraction();
};

namespace
{

// Gives the variant the type LongLong. A plain literal such as QVariant(2) would be of type Int,
// for which StoreTyped() has no case.
QVariant Int(qint64 value)
{
    return QVariant::fromValue(value);
}

// Stores value under key with def as the default, in the value's own type.
void StoreTyped(CSolver &solver, const QString &key, const QVariant &value, const QVariant &def)
{
    // The type of the value picks the setter, and the default is converted to that same type. The
    // cast is there because QVariant::type() returns its own enum, whose numbers agree with those
    // of QMetaType.
    switch (static_cast<int>(value.type())) {
    case QMetaType::Double:
        solver.SetDouble(key, value.toDouble(), def.toDouble());
        break;
    case QMetaType::LongLong:
        solver.SetInt64(key, value.toLongLong(), def.toLongLong());
        break;
    case QMetaType::Bool:
        solver.SetBool(key, value.toBool(), def.toBool());
        break;
    case QMetaType::QString:
        solver.SetString(key, value.toString(), def.toString());
        break;
    default:
        // QFAIL records the failure and returns, which is only possible because this helper
        // returns void.
        QFAIL("no setter for the value's type");
    }
}

} // namespace

void TestSolver::initTestCase()
{
    // Loaded once for the whole run, because the componentFraction() rows expect particular
    // species at particular indices.
    QVERIFY(LoadSolverTestSpecies());
}

void TestSolver::newRecordHoldsExactlyTheInitialSettings()
{
    CSolver solver;
    // The constructor alone leaves a record without keys, as accessorKeysAndDefaults() relies on.
    // The settings of a new simulation come from this call.
    solver.InitDefaults();

    // One entry per stored key, written as key=type:value. The log's three scope ids pair up by
    // position with its three parameters, so the two lists must keep the same length.
    QStringList expected = {
        "Log.0.Junk=s:Junk",
        "Log.0.Name=s:global",
        "Log.0.ParameterList=sl:default,ITIME,STIME",
        "Log.0.ScopeIdList=il:-1,-1,-1",
        "Output.0.Data.0.Junk=s:Junk",
        "Output.0.Junk=s:Junk",
        "Output.0.Name=s:global_c",
        "Output.0.ParameterList=sl:VORNA.ERR",
        "Output.0.WriteOnNodes=b:false",
        "Output.1.Data.0.Junk=s:Junk",
        "Output.1.Junk=s:Junk",
        "Output.1.Name=s:global_n",
        "Output.1.ParameterList=sl:xyzb",
        "Zult.Active.0.data=b:true",
        "Zult.Active.1.data=b:true",
        "Zult.Active.2.data=b:true",
        "Zult.Active.3.data=b:true",
        "Zult.Active.4.data=b:true",
    };
    // Sorted like the dump, so the order in which the entries are typed above does not matter.
    expected.sort();
    // Comparing the entire list also catches a key that InitDefaults() stores in excess, which
    // single lookups would miss.
    QCOMPARE(SortedKeyDump(solver), expected);

    // The preset and the dominant component are at their defaults, so absent.
    QCOMPARE(solver.GetDominantComponent(), Q_INT64_C(0));
    // The 3 passed here is the fallback, and it comes back because the key is absent. Any other
    // stored preset would show up instead.
    QCOMPARE(solver.GetInt64("Zult.MCGPreset", 3), Q_INT64_C(3));
    // Components were activated in the preset's order.
    QCOMPARE(solver.GetSubPackIds("Zult.Active"), (QVector<qint64>{0, 1, 2, 3, 4}));
}

void TestSolver::initialSettingsThroughTheEntryOperations()
{
    // Looks at the same initial settings as the dump test, but through the counting and id
    // methods, so that an entry which is stored yet not reachable as an output or log is noticed.
    CSolver solver;
    solver.InitDefaults();
    QCOMPARE(solver.GetOutputCount(), Q_INT64_C(2));
    // Outputs are addressed in two steps: a position gives an id, and the id is what appears in
    // the key. In a new record the two are equal, 0 for 0 and 1 for 1.
    QCOMPARE(solver.GetOutputId(0), Q_INT64_C(0));
    QCOMPARE(solver.GetOutputId(1), Q_INT64_C(1));
    // Both outputs have exactly one data entry, with id 0.
    for (qint64 output = 0; output < 2; ++output) {
        QCOMPARE(solver.GetOutputDataCount(output), Q_INT64_C(1));
        QCOMPARE(solver.GetOutputDataId(output, 0), Q_INT64_C(0));
        // The data entries keep global scope and type 0.
        QCOMPARE(solver.GetInt64(QStringLiteral("Output.%1.Data.0.ScopeId").arg(output), -1), Q_INT64_C(-1));
        QCOMPARE(solver.GetInt64(QStringLiteral("Output.%1.Data.0.Type").arg(output), 0), Q_INT64_C(0));
    }
    // Passing true as the fallback tells a stored false from an absent key: output 0 holds false,
    // while output 1 has no such key and returns the fallback.
    QVERIFY(!solver.GetBool("Output.0.WriteOnNodes", true));
    QVERIFY(solver.GetBool("Output.1.WriteOnNodes", true));
    QCOMPARE(solver.GetLogCount(), Q_INT64_C(1));
    QCOMPARE(solver.GetLogId(0), Q_INT64_C(0));
    // The order of the parameters counts here too, as the scope ids in the next check belong to
    // them by position.
    QCOMPARE(solver.GetLogParameterList(0), QStringList({"default", "ITIME", "STIME"}));
    QCOMPARE(solver.GetLogScopeIdList(0), (QVector<qint64>{-1, -1, -1}));
}

void TestSolver::saveThenLoadGivesTheSameBytes()
{
    CSolver solver;
    solver.InitDefaults();
    // Adds a segment list, a double and an integer vector to the initial strings, lists and
    // booleans, so that the round trip covers more kinds of value than a new record holds.
    solver.SetCFLSegments(CSolver::CFLSchedule_Turbulence, {{2, 40, 5.0}, {1, 300, 20.0}});
    solver.SetDouble("Flow.Mach", 0.85, 0.4);
    // The value must differ from the default given after it. Storing a default removes the key,
    // and the vector would then be missing from the bytes.
    solver.SetIVector3D("Output.1.Data.0.IJKMax", IVector3D(4, 5, 6), IVector3D(1, 1, 1));
    const QByteArray bytes = solver.Save();

    // InitDefaults() is deliberately not called on this one, so whatever it contains after loading
    // came from the bytes.
    CSolver loaded;
    QVERIFY(loaded.Load(bytes, 1.0));
    // Saving again must reproduce the bytes exactly, which also requires a stable order of keys
    // and sub-records.
    QCOMPARE(loaded.Save(), bytes);
    // The readable dump helps to see which key differs.
    QCOMPARE(SortedKeyDump(loaded), SortedKeyDump(solver));
    QCOMPARE(loaded.GetCFLSegments(CSolver::CFLSchedule_Turbulence).size(), 2);

    // A record that held other keys is replaced, not merged.
    CSolver other;
    other.SetString("Zult.ReactionFile", "air.xml", QString());
    // The bytes hold no reaction file, so equal output afterwards proves that air.xml is gone.
    QVERIFY(other.Load(bytes, 1.0));
    QCOMPARE(other.Save(), bytes);
}

void TestSolver::badBytesFailAndKeepTheRecord_data()
{
    // The damaged inputs are derived from a valid save, so each row differs from loadable bytes in
    // one way only.
    CSolver source;
    source.InitDefaults();
    const QByteArray bytes = source.Save();

    QTest::addColumn<QByteArray>("bytes");
    // Three cuts of increasing length: within the very first field, somewhere in the middle, and
    // one byte short of complete. The last one catches a loader that has already applied the keys
    // before it notices the end.
    QTest::newRow("one byte") << bytes.left(1);
    QTest::newRow("cut in half") << bytes.left(bytes.size() / 2);
    QTest::newRow("last byte missing") << bytes.left(bytes.size() - 1);
    // A copy, so the edit below leaves the valid bytes intact for the next row. Raising the
    // leading byte of a four-byte big-endian count to 0x7f makes it at least 2130706432, still
    // positive as a signed number.
    QByteArray hugeCount = bytes;
    // The string keys' count leads the bytes; promise far more than follow.
    hugeCount[0] = char(0x7f);
    QTest::newRow("huge key count") << hugeCount;
    QByteArray hugeSubPack = bytes;
    // The last sub-record's byte array length sits right before its bytes.
    const CDataPack lastSub = source.GetSubPack(source.GetSubPackNames(QString()).last());
    // Steps back over the last sub-record and its four-byte length. With 1000 bytes in total and a
    // sub-record of 120, at is 876: the length fills 876 to 879 and the contents 880 to 999. This
    // depends on the last name listed also being the last one written.
    const int at = bytes.size() - lastSub.Save().size() - 4;
    // Only the top byte of that length changes, so the keys before it remain readable and the
    // error appears late in the load.
    hugeSubPack[at] = char(0x7f);
    QTest::newRow("sub-record longer than the bytes") << hugeSubPack;
}

void TestSolver::badBytesFailAndKeepTheRecord()
{
    QFETCH(QByteArray, bytes);
    CSolver solver;
    solver.InitDefaults();
    // An extra key that is not in the damaged bytes. Without it, a record that had been reset or
    // partly overwritten with initial settings could look unchanged.
    solver.SetString("Zult.ReactionFile", "air.xml", QString());
    const QByteArray before = solver.Save();

    // Load() has to report the damage through its return value.
    QVERIFY(!solver.Load(bytes, 1.0));
    // The record must come through a failed load untouched, so loading has to be complete before
    // it replaces anything.
    QCOMPARE(solver.Save(), before);
}

void TestSolver::accessorKeysAndDefaults_data()
{
    // A row carries the key, the default, another value and a function that calls the accessor, so
    // that a single test body serves accessors with different return types.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<SolverRead>("read");

// The accessor's name becomes the row name. QVariant takes its type from the literal, so a double
// needs its decimal point: 0.0 selects SetDouble() in StoreTyped(), whereas 0 would be an int and
// match no case. The stored value must differ from the default, or nothing would be kept.
#define VORNA_SOLVER_ROW(accessor, key, def, stored)                                                                   \
    QTest::newRow(#accessor) << QStringLiteral(key) << QVariant(def) << QVariant(stored)                              \
                             << SolverRead([](const CSolver &s) { return QVariant(s.accessor()); })
// The integer variant sends both values and the accessor's result through Int(), so the three have
// the same variant type when stored and compared.
#define VORNA_SOLVER_INT_ROW(accessor, key, def, stored)                                                               \
    QTest::newRow(#accessor) << QStringLiteral(key) << Int(def) << Int(stored)                                         \
                             << SolverRead([](const CSolver &s) { return Int(s.accessor()); })

    VORNA_SOLVER_ROW(GetDetectTolerance, "Exec.DetectTolerance", 1e-08, 1e-06);
    VORNA_SOLVER_ROW(GetChimeraTolerance, "Exec.ChimeraTolerance", 999999.0, 0.5);
    VORNA_SOLVER_INT_ROW(GetThreadLimit, "Exec.ThreadLimit", 0, 8);
    VORNA_SOLVER_INT_ROW(GetWallFunction, "Exec.WallFunction", 0, 2);
    VORNA_SOLVER_ROW(GetVelocity, "Flow.Velocity", 0.0, 120.0);
    // An integer row among the doubles of its group, with a negative value to show that the sign
    // survives.
    VORNA_SOLVER_INT_ROW(GetISA, "Flow.ISA", 0, -15);
    VORNA_SOLVER_ROW(GetHeight, "Flow.Height", 0.0, 11000.0);
    VORNA_SOLVER_ROW(GetGamma, "Flow.Gamma", 1.4, 1.3);
    VORNA_SOLVER_ROW(GetR, "Flow.R", 287.22, 296.8);
    VORNA_SOLVER_ROW(GetGasFraction, "Flow.GasFraction", 0.0, 0.25);
    VORNA_SOLVER_ROW(GetVaporFraction, "Flow.VaporFraction", 0.0, 0.75);
    VORNA_SOLVER_ROW(IsRunningPexal, "Numerical.IsRunningPexal", false, true);
    // The default is 2 and the stored value 0, so a stored zero must not be mistaken for an absent
    // key.
    VORNA_SOLVER_INT_ROW(GetEquationSet, "Numerical.EquationSet", 2, 0);
    VORNA_SOLVER_INT_ROW(GetMultigridLevel, "Numerical.MultigridLevel", 1, 3);
    VORNA_SOLVER_INT_ROW(GetSweepOrder, "Numerical.SweepOrder", 123, 321);
    // The scheme line tests store no epsilon in their default rows and expect no epsilon line, so
    // this default and the writer's condition have to change together.
    VORNA_SOLVER_ROW(GetSpatialOrderEpsilon, "Numerical.SpatialOrderEpsilon", 999999.0, 0.1);
    VORNA_SOLVER_ROW(GetLimiterParameter, "Numerical.LimiterParameter", 999999.0, 5.0);
    VORNA_SOLVER_ROW(GetHybridSigma0, "Numerical.HybridSigma0", 999999.0, 0.2);
    // The increment factors default to 1.0, the value for which the scheme lines write no factor.
    VORNA_SOLVER_ROW(GetDeltaQMass, "Numerical.DeltaQMass", 1.0, 0.5);
    VORNA_SOLVER_ROW(GetDeltaQMom, "Numerical.DeltaQMom", 1.0, 0.6);
    VORNA_SOLVER_ROW(GetDeltaQEnergy, "Numerical.DeltaQEnergy", 1.0, 0.7);
    VORNA_SOLVER_ROW(GetDeltaQTurb, "Numerical.DeltaQTurb", 1.0, 0.8);
    VORNA_SOLVER_ROW(GetDeltaQPhi, "Numerical.DeltaQPhi", 1.0, 0.9);
    VORNA_SOLVER_INT_ROW(GetTurbRHS, "Turb.TurbRHS", 1, 2);
    VORNA_SOLVER_INT_ROW(GetTurbOrder, "Turb.TurbOrder", 0, 1);
    // The key is Turb.ConvectionJacobian, without the accessor's Turb prefix in the second part.
    // The Numerical group has a key of the same last name, and the two must not be confused.
    VORNA_SOLVER_INT_ROW(GetTurbConvectionJacobian, "Turb.ConvectionJacobian", 1, 0);
    VORNA_SOLVER_INT_ROW(GetRealizeRSM, "Turb.RealizeRSM", 0, 1);
    VORNA_SOLVER_INT_ROW(GetFkMethod, "Turb.FkMethod", 1, 2);
    VORNA_SOLVER_INT_ROW(GetGISShield, "Turb.GISShield", 0, 3);
    VORNA_SOLVER_ROW(GetGISWallDistanceValue, "Turb.GISWallDistanceValue", 999999.0, 0.01);
    VORNA_SOLVER_ROW(GetFkValue, "Turb.FkValue", 999999.0, 0.4);
    VORNA_SOLVER_ROW(GetTurbIntensity, "Turb.TurbIntensity", 999999.0, 0.02);
    VORNA_SOLVER_ROW(GetTurbViscousity, "Turb.TurbViscousity", 999999.0, 10.0);
    VORNA_SOLVER_INT_ROW(GetDominantComponent, "Zult.DominantComponent", 0, 11);
    VORNA_SOLVER_INT_ROW(GetChemicalKinetics, "Zult.ChemicalKinetics", 0, 2);
    VORNA_SOLVER_ROW(GetCreateDravin, "Zult.CreateDravin", false, true);
    // An empty QString still gives the variant the String type, so StoreTyped() reaches
    // SetString() for both the value and the default.
    VORNA_SOLVER_ROW(GetDravinDBPath, "Zult.DravinDBPath", QString(), QStringLiteral("db/dravin"));
    VORNA_SOLVER_ROW(GetCanteraDBFile, "Zult.CanteraDBFile", QString(), QStringLiteral("air.yaml"));
    VORNA_SOLVER_ROW(GetVibTemperature, "Zult.VibTemperature", 999999.0, 3000.0);
    VORNA_SOLVER_ROW(GetTurbSchmidtValue, "Zult.TurbSchmidtValue", 999999.0, 0.9);
    VORNA_SOLVER_INT_ROW(GetIterations, "Steps.Iterations", 500, 2000);
    VORNA_SOLVER_INT_ROW(GetSteps, "Steps.Steps", 500, 10);
    VORNA_SOLVER_ROW(GetTimeStep, "Steps.TimeStep", 0.001, 1e-05);
    VORNA_SOLVER_INT_ROW(GetSaveEvery, "Steps.SaveEvery", 100, 250);
    VORNA_SOLVER_INT_ROW(GetBackupAmount, "Steps.BackupAmount", 1, 3);
    VORNA_SOLVER_INT_ROW(GetTurbCFL, "CFL.TurbCFL", 1, 0);
    VORNA_SOLVER_INT_ROW(GetNeqCFL, "CFL.NeqCFL", 1, 0);
    VORNA_SOLVER_ROW(GetRefArea, "Reference.RefArea", 999999.0, 2.5);
    VORNA_SOLVER_ROW(GetReynoldsLength, "Reference.ReynoldsLength", 999999.0, 0.3);
    VORNA_SOLVER_ROW(GetTurbVelocity, "Reference.TurbVelocity", 999999.0, 70.0);
    VORNA_SOLVER_ROW(GetForceSummationPressure, "Reference.ForceSummationPressure", 999999.0, 101325.0);
    VORNA_SOLVER_INT_ROW(GetLayers, "Chimera.Layers", 0, 2);
    VORNA_SOLVER_INT_ROW(GetMinInterpPoints, "Chimera.MinInterpPoints", 0, 4);
    VORNA_SOLVER_ROW(GetSurfaceAngleTolerance, "Chimera.SurfaceAngleTolerance", 999999.0, 15.0);
    VORNA_SOLVER_ROW(GetSurfaceDistanceTolerance, "Chimera.SurfaceDistanceTolerance", 999999.0, 0.001);
    VORNA_SOLVER_ROW(GetAutoForce, "Chimera.AutoForce", false, true);
    VORNA_SOLVER_ROW(GetAutoLogi, "Chimera.AutoLogi", false, true);
    VORNA_SOLVER_ROW(GetChimeraLoad, "Chimera.ChimeraLoad", QString(), QStringLiteral("holes.in"));
    VORNA_SOLVER_ROW(GetChimeraSave, "Chimera.ChimeraSave", QString(), QStringLiteral("holes.out"));
    VORNA_SOLVER_ROW(GetWallDistanceLoad, "Chimera.WallDistanceLoad", QString(), QStringLiteral("wd.in"));
    VORNA_SOLVER_ROW(GetWallDistanceSave, "Chimera.WallDistanceSave", QString(), QStringLiteral("wd.out"));
    VORNA_SOLVER_INT_ROW(GetCuttingAlgorithm, "Chimera.CuttingAlgorithm", 2, 0);
    VORNA_SOLVER_INT_ROW(GetInterpolation, "Chimera.Interpolation", 0, 1);
    VORNA_SOLVER_INT_ROW(GetTrilinear, "Chimera.Trilinear", 0, 1);
    VORNA_SOLVER_INT_ROW(GetSurfacePriority, "Chimera.SurfacePriority", 0, 2);
    // The accessor's name contains Flow, but the key is Flow.Alpha and not Flow.FlowAlpha. The
    // next row follows the same pattern.
    VORNA_SOLVER_ROW(GetFlowAlpha, "Flow.Alpha", 0.0, 4.5);
    VORNA_SOLVER_ROW(GetFlowBeta, "Flow.Beta", 0.0, -2.0);
    VORNA_SOLVER_INT_ROW(GetImplicitNumericalScheme, "Numerical.ImplicitNumericalScheme", 1, 3);
    VORNA_SOLVER_INT_ROW(GetLimiter, "Numerical.Limiter", 4, 7);
    VORNA_SOLVER_INT_ROW(GetMethod, "Numerical.Method", 1, 0);
    VORNA_SOLVER_INT_ROW(GetPhysicalModel, "Numerical.PhysicalModel", 0, 4);
    VORNA_SOLVER_INT_ROW(GetSpatialOrderSubType, "Numerical.SpatialOrderSubType", 2, 1);
    VORNA_SOLVER_INT_ROW(GetTimeMarching, "Numerical.TimeMarching", 0, 2);
    VORNA_SOLVER_INT_ROW(GetHybridModel, "Turb.HybridModel", 0, 3);
    VORNA_SOLVER_INT_ROW(GetSGSLength, "Turb.SGSLength", 1, 4);
    VORNA_SOLVER_INT_ROW(GetTurbModel, "Turb.TurbModel", 0, 2);
    VORNA_SOLVER_INT_ROW(GetTurbScheme, "Turb.TurbScheme", 0, 4);
    VORNA_SOLVER_ROW(GetGISWallDistanceShield, "Turb.GISWallDistanceShield", false, true);
    VORNA_SOLVER_INT_ROW(GetTurbSubIterAmount, "Turb.TurbSubIterAmount", 1, 5);
    // The default 3 is the preset a new record starts with, which is why
    // newRecordHoldsExactlyTheInitialSettings() finds no key for it.
    VORNA_SOLVER_INT_ROW(GetMCGPreset, "Zult.MCGPreset", 3, 6);
    VORNA_SOLVER_INT_ROW(GetMassDiffusion, "Zult.MassDiffusion", 3, 1);
    VORNA_SOLVER_INT_ROW(GetNeqLimiter, "Zult.NeqLimiter", 4, 5);
    VORNA_SOLVER_INT_ROW(GetNeqScheme, "Zult.NeqScheme", 2, 6);
    VORNA_SOLVER_INT_ROW(GetThermalRelaxation, "Zult.ThermalRelaxation", 0, 1);
    VORNA_SOLVER_INT_ROW(GetTransportModel, "Zult.TransportModel", 1, 0);
    VORNA_SOLVER_ROW(GetInitialMFCFL, "CFL.InitialMFCFL", 1.0, 5.0);
    VORNA_SOLVER_ROW(GetInitialTurbCFL, "CFL.InitialTurbCFL", 1.0, 2.5);
    VORNA_SOLVER_ROW(GetInitialNeqCFL, "CFL.InitialNeqCFL", 1.0, 0.5);
    VORNA_SOLVER_ROW(GetUseNSResDrop, "Steps.UseNSResDrop", false, true);
    VORNA_SOLVER_ROW(GetAutoOverlap, "Chimera.AutoOverlap", false, true);
    VORNA_SOLVER_INT_ROW(GetMinimizationPriority, "Chimera.MinimizationPriority", 2, 5);
    // Written out by hand because this accessor takes an argument, which the macros cannot pass.
    // The index becomes the end of the key: 0 reads Flow.UVW0 and 2 reads Flow.UVW2.
    QTest::newRow("GetFlowUVW 0") << QStringLiteral("Flow.UVW0") << QVariant(0.0) << QVariant(30.0)
                                  << SolverRead([](const CSolver &s) { return QVariant(s.GetFlowUVW(0)); });
    QTest::newRow("GetFlowUVW 2") << QStringLiteral("Flow.UVW2") << QVariant(0.0) << QVariant(-4.0)
                                  << SolverRead([](const CSolver &s) { return QVariant(s.GetFlowUVW(2)); });

#undef VORNA_SOLVER_ROW
#undef VORNA_SOLVER_INT_ROW
}

// Takes one accessor through four states: absent, stored, set back to the default, and stored
// under a foreign type. For GetSweepOrder that reads 123, then 321, then 123 with no key left, and
// 123 again while the text 7 sits under the key.
void TestSolver::accessorKeysAndDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, stored);
    QFETCH(SolverRead, read);

    CSolver solver;
    // Nothing has been stored yet, so this is the default built into the accessor.
    QCOMPARE(read(solver), defaultValue);
    // Written through the generic setter with the key spelled out, so an accessor that reads
    // another key would still return its default in the next check.
    StoreTyped(solver, key, stored, defaultValue);
    QCOMPARE(read(solver), stored);
    // The key is the one the accessor reads: storing the default removes it.
    StoreTyped(solver, key, defaultValue, defaultValue);
    // An empty dump confirms that the default was dropped and not stored as an ordinary value.
    QVERIFY(SortedKeyDump(solver).isEmpty());
    QCOMPARE(read(solver), defaultValue);

    // A value kept under another type is not seen.
    if (stored.type() != QVariant::String) {
        // Text that looks like a number must not be converted: an integer accessor keeps its
        // default instead of returning 7. String rows are left out because there this would be the
        // accessor's own type.
        solver.SetString(key, QStringLiteral("7"), QString());
        QCOMPARE(read(solver), defaultValue);
    }
}

void TestSolver::componentFraction_data()
{
    // The default depends on the component: index 1 has 22.0, the other indices listed here have
    // 1e-05.
    QTest::addColumn<qint64>("index");
    QTest::addColumn<double>("expected");
    QTest::newRow("O2") << Q_INT64_C(1) << 22.0;
    QTest::newRow("N2") << Q_INT64_C(0) << 1e-05;
    QTest::newRow("O2+") << Q_INT64_C(6) << 1e-05;
    QTest::newRow("Ar") << Q_INT64_C(11) << 1e-05;
    // Indices outside the species list are allowed and return the small default as well, at both
    // ends.
    QTest::newRow("negative index") << Q_INT64_C(-1) << 1e-05;
    QTest::newRow("beyond the species") << Q_INT64_C(100000) << 1e-05;
}

// Stores a fraction for one index and then reads its neighbour, which must still give its own
// default. In the N2 row index 0 holds 0.5 and index 1 must read 22.0; in the row for -1 the
// neighbour is index 0 with 1e-05.
void TestSolver::componentFraction()
{
    QFETCH(qint64, index);
    QFETCH(double, expected);
    // Each component has a key of its own, for example Zult.ComponentFraction.1.data. A negative
    // index simply puts its sign into the key.
    const QString key = QStringLiteral("Zult.ComponentFraction.%1.data").arg(index);

    CSolver solver;
    QCOMPARE(solver.GetComponentFraction(index), expected);
    // The component's own default is passed along. As 0.5 equals neither 22.0 nor 1e-05, the value
    // is kept in each row.
    solver.SetDouble(key, 0.5, expected);
    QCOMPARE(solver.GetComponentFraction(index), 0.5);
    // Another component's value is not this one's.
    QCOMPARE(solver.GetComponentFraction(index + 1), index + 1 == 1 ? 22.0 : 1e-05);
}

// A separate main() makes this file a test program of its own, without a GUI application.
QTEST_GUILESS_MAIN(TestSolver)
#include "tst_solver.moc"
