// The Dorva solver record: its key table and named readers, the default
// entries, entry ids, and the table points written into the input file.
//
// The help lists only grow within a process: the test with empty lists
// comes first, the one that loads the fixture after it.

#include "dorvahelpfixture.h"
#include "modules/dorva/model/dorvasolver.h"
#include "modules/dorva/model/dorvasolverkeys.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <functional>

using DorvaSolverReader = std::function<QVariant(const CDorvaSolver &)>;
// QTest::addColumn() and QFETCH carry values as registered metatypes, so the std::function type
// has to be declared before namedReaders_data() can use it as a column.
Q_DECLARE_METATYPE(DorvaSolverReader)

namespace
{
// The "any" value of a scope's block and boundary places, shortened for the long scope tables
// below.
const qint64 kDorvaSolverRecordAny = CDorvaSolver::kAnyScope;

// Searches the table from the start by exact key text. The result points into the table itself, so
// it relies on GetDorvaSolverKeys() handing out a lasting table and not a temporary copy. An
// unknown key gives nullptr, which callers must check first.
const SDorvaSolverKey *FindSolverKey(const QString &key)
{
    for (const SDorvaSolverKey &entry : GetDorvaSolverKeys()) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

// Whether the record stores key, read through the key's type.
bool StoresSolverKey(const CDorvaSolver &solver, const SDorvaSolverKey &entry)
{
    // Getters hand back the caller's fallback when a key is absent, so presence shows as an answer
    // that differs from the fallback.
    switch (entry.type) {
    // Two fallbacks are needed because the stored number could equal one of them. A stored -7
    // passes the first test unnoticed, but the second asks with -8, gets -7 and reports the key as
    // stored. An absent key echoes both fallbacks and gives false.
    case SDorvaSolverKey::Type_Int:
        return solver.GetInt64(entry.key, -7) != -7 || solver.GetInt64(entry.key, -8) != -8;
    case SDorvaSolverKey::Type_Double:
        return solver.GetDouble(entry.key, -7.5) != -7.5 || solver.GetDouble(entry.key, -8.5) != -8.5;
    // A bool has no spare value to serve as a marker. An absent key echoes true and then false, so
    // the two reads differ; a stored value answers both reads alike.
    case SDorvaSolverKey::Type_Bool:
        return solver.GetBool(entry.key, true) == solver.GetBool(entry.key, false);
    // One marker is enough as long as no test stores "?"; such a value would be taken for an
    // absent key. The vector case below relies on (-7, -7, -7) in the same way.
    case SDorvaSolverKey::Type_String:
        return solver.GetString(entry.key, QStringLiteral("?")) != QStringLiteral("?");
    case SDorvaSolverKey::Type_DVector3D:
        return solver.GetDVector3D(entry.key, DVector3D(-7, -7, -7)) != DVector3D(-7, -7, -7);
    }
    // Reached for a type that the switch does not handle. Answering true makes
    // everyKeyIsAbsentAtItsDefault() fail on such a key, so a new type cannot slip through
    // untested.
    return true;
}

// Stores a value other than the default, then the default.
void SetOtherThenDefault(CDorvaSolver &solver, const SDorvaSolverKey &entry)
{
    // The setters take the default as their third argument and drop the key when the value equals
    // it. The first write must therefore differ from the default, or the second would have nothing
    // to remove.
    const QVariant &d = entry.defaultValue;
    switch (entry.type) {
    case SDorvaSolverKey::Type_Int:
        // Adding one gives a different value whatever the default is: for a default of 200 the key
        // first holds 201, then 200 takes it out again.
        solver.SetInt64(entry.key, d.toLongLong() + 1, d.toLongLong());
        solver.SetInt64(entry.key, d.toLongLong(), d.toLongLong());
        break;
    case SDorvaSolverKey::Type_Double:
        solver.SetDouble(entry.key, d.toDouble() + 1.0, d.toDouble());
        solver.SetDouble(entry.key, d.toDouble(), d.toDouble());
        break;
    case SDorvaSolverKey::Type_Bool:
        // The negated default is the one other value a bool can have.
        solver.SetBool(entry.key, !d.toBool(), d.toBool());
        solver.SetBool(entry.key, d.toBool(), d.toBool());
        break;
    // Relies on no string key having "other" as its default; the vector case relies likewise on no
    // default being (1, 2, 3).
    case SDorvaSolverKey::Type_String:
        solver.SetString(entry.key, QStringLiteral("other"), d.toString());
        solver.SetString(entry.key, d.toString(), d.toString());
        break;
    case SDorvaSolverKey::Type_DVector3D:
        solver.SetDVector3D(entry.key, DVector3D(1, 2, 3), d.value<DVector3D>());
        solver.SetDVector3D(entry.key, d.value<DVector3D>(), d.value<DVector3D>());
        break;
    }
}
} // namespace

// Each test works on a record of its own, and the _data slots supply the rows for the test of the
// same name. The help lists are shared by the whole process, so once the fixture is loaded the
// later tests run with filled lists.
class TestDorvaSolverRecord : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order they are declared, so this one has to stay ahead of
    // every test that loads the help fixture.
    void defaultEntriesWithEmptyHelpLists();
    void defaultEntriesFromTheHelpLists();
    void keyTable_data();
    void keyTable();
    void everyKeyIsAbsentAtItsDefault();
    void namedReaders_data();
    void namedReaders();
    void entryIds();
    void cflPresetGetters_data();
    void cflPresetGetters();
    void componentFractionsAndEntryAccessors();
    void writeTablePoints_data();
    void writeTablePoints();

private:
    // Holds the fixture's files. As a member it lasts as long as the test object, and
    // QTemporaryDir deletes the directory when it is destroyed.
    QTemporaryDir m_directory;
};

void TestDorvaSolverRecord::defaultEntriesWithEmptyHelpLists()
{
    // Checks the precondition for sections 0 to 4. If an earlier test had filled the lists, this
    // fails here and not in the confusing comparisons further down.
    for (int section = 0; section < 5; ++section)
        QVERIFY(GetDorvaPlotParameterNames(section).isEmpty() && GetDorvaLogParameterNames(section).isEmpty());
    CDorvaSolver solver;
    solver.InitDefaults();
    // The default entries are made even when the help lists offer no parameters; the lists decide
    // what goes into the entries, not whether they exist.
    QCOMPARE(solver.GetOutputCount(), 1);
    QCOMPARE(solver.GetLogCount(), 1);
    QCOMPARE(solver.GetTableCount(), 1);
    QCOMPARE(solver.GetString(QStringLiteral("Output.0.Name"), QString()), QStringLiteral("plot"));
    QCOMPARE(solver.GetString(QStringLiteral("Log.0.Name"), QString()), QStringLiteral("convergence"));
    QCOMPARE(solver.GetString(QStringLiteral("Table.0.Name"), QString()), QStringLiteral("table"));
    // Parameter and scope lists belong together by position, so with no parameters there must be
    // no scopes either.
    QVERIFY(solver.GetOutputParameterList(0).isEmpty());
    QVERIFY(solver.GetOutputScopeInfoList(0).isEmpty());
    QVERIFY(solver.GetLogParameterList(0).isEmpty());
    QVERIFY(solver.GetLogScopeInfoList(0).isEmpty());
}

void TestDorvaSolverRecord::defaultEntriesFromTheHelpLists()
{
    QVERIFY(m_directory.isValid());
    // Has to come before InitDefaults(), which builds the default parameter lists from whatever
    // the help lists hold at that moment.
    QVERIFY(LoadDorvaHelpFixture(m_directory.path()));
    CDorvaSolver solver;
    solver.InitDefaults();

    QCOMPARE(solver.GetOutputId(0), qint64(0));
    QCOMPARE(solver.GetLogId(0), qint64(0));
    QCOMPARE(solver.GetTableId(0), qint64(0));
    // The first three names come from the mean-flow section and "mt" from turbulence, as the
    // scopes at the same positions show.
    QCOMPARE(solver.GetOutputParameterList(0), (QStringList{"velocity", "p", "mach", "mt"}));
    // One scope for each parameter: the section index first, then block and boundary, both "any"
    // here. Section 3 is mean flow and 4 is turbulence, so {4, any, any} at position 3 belongs to
    // "mt".
    QCOMPARE(solver.GetOutputScopeInfoList(0),
             (QVector<IVector3D>{{3, kDorvaSolverRecordAny, kDorvaSolverRecordAny}, {3, kDorvaSolverRecordAny, kDorvaSolverRecordAny}, {3, kDorvaSolverRecordAny, kDorvaSolverRecordAny}, {4, kDorvaSolverRecordAny, kDorvaSolverRecordAny}}));
    // Names may repeat: "cfl", "residual" and "log.residual" appear once for mean flow and once
    // for turbulence. Only the scope at the same position tells them apart, so the order of both
    // lists matters.
    QCOMPARE(solver.GetLogParameterList(0), (QStringList{"cfl", "residual", "log.residual", "iter", "exec.time", "cfl",
                                                         "residual", "log.residual", "max(mt)"}));
    // Nine scopes for the nine names above: three for section 3, two for section 2 ("iter" and
    // "exec.time") and four for section 4.
    QCOMPARE(solver.GetLogScopeInfoList(0),
             (QVector<IVector3D>{{3, kDorvaSolverRecordAny, kDorvaSolverRecordAny}, {3, kDorvaSolverRecordAny, kDorvaSolverRecordAny}, {3, kDorvaSolverRecordAny, kDorvaSolverRecordAny}, {2, kDorvaSolverRecordAny, kDorvaSolverRecordAny}, {2, kDorvaSolverRecordAny, kDorvaSolverRecordAny},
                                 {4, kDorvaSolverRecordAny, kDorvaSolverRecordAny}, {4, kDorvaSolverRecordAny, kDorvaSolverRecordAny}, {4, kDorvaSolverRecordAny, kDorvaSolverRecordAny}, {4, kDorvaSolverRecordAny, kDorvaSolverRecordAny}}));
    QVERIFY(solver.GetBool(QStringLiteral("Log.0.WriteToScreen"), false));
    QCOMPARE(solver.GetString(QStringLiteral("Table.0.Junk"), QString()), QStringLiteral("Junk"));
    QVERIFY(solver.GetTableParameterList(0).isEmpty());
    // Set to their defaults: not stored.
    QCOMPARE(solver.GetString(QStringLiteral("Equillibrium.ReactionDatabase"), QStringLiteral("?")),
             QStringLiteral("?"));
    // An absent key gives back the fallback true; a stored false would fail here.
    QCOMPARE(solver.GetBool(QStringLiteral("Kinetics.TimeSplit"), true), true);

    // The lists round-trip through the record's bytes.
    CDorvaSolver loaded;
    // A second record reads the saved bytes, so the comparisons below cover writing and reading
    // together. Comparing the scopes as well as the names shows that the "any" values survive the
    // trip.
    QVERIFY(loaded.Load(solver.Save(), 1.0));
    QCOMPARE(loaded.GetLogScopeInfoList(0), solver.GetLogScopeInfoList(0));
    QCOMPARE(loaded.GetOutputParameterList(0), solver.GetOutputParameterList(0));
}

void TestDorvaSolverRecord::keyTable_data()
{
    QTest::addColumn<QString>("key");
    // The enum travels as a plain int; keyTable() casts the entry's type the same way before
    // comparing.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("defaultValue");
    // All three components carry the same 999999 that Flow.Gamma has as its default.
    const DVector3D notSet(999999.0, 999999.0, 999999.0);
    QTest::newRow("mach") << "Flow.Mach" << int(SDorvaSolverKey::Type_Double) << QVariant(0.4);
    QTest::newRow("pressure") << "Flow.Pressure" << int(SDorvaSolverKey::Type_Double) << QVariant(101325.0);
    QTest::newRow("gamma not set") << "Flow.Gamma" << int(SDorvaSolverKey::Type_Double) << QVariant(999999.0);
    QTest::newRow("simulation id") << "#SimulationId" << int(SDorvaSolverKey::Type_Int) << QVariant(qint64(-1));
    // The type decides which getter and setter reach a key, so changing an integer key to a double
    // in the table also changes how its value is stored and read.
    QTest::newRow("limiter parameter is an integer")
        << "Numerical.LimiterParameter" << int(SDorvaSolverKey::Type_Int) << QVariant(qint64(999999));
    QTest::newRow("turbulence intensity is an integer")
        << "Turb.Intensity" << int(SDorvaSolverKey::Type_Int) << QVariant(qint64(1));
    QTest::newRow("explicit multi-stage")
        << "Numerical.ExplicitMultiStage" << int(SDorvaSolverKey::Type_Int) << QVariant(qint64(-1));
    QTest::newRow("point count is a double")
        << "Equillibrium.NumberOfPointsTemperture" << int(SDorvaSolverKey::Type_Double) << QVariant(0.0);
    // Keys are matched by their exact text. The spelling here has to follow the table, or
    // FindSolverKey() returns nullptr and the row fails.
    QTest::newRow("temperature bound spelling")
        << "Equillibrium.MaxTemperture" << int(SDorvaSolverKey::Type_Double) << QVariant(0.0);
    QTest::newRow("residual convergence on")
        << "Steps.UseResConverge" << int(SDorvaSolverKey::Type_Bool) << QVariant(true);
    QTest::newRow("external acceleration")
        << "Physical.ExternalAccelerationY" << int(SDorvaSolverKey::Type_Double) << QVariant(-1.0);
    QTest::newRow("moment point not set")
        << "Ref.MomentPoint" << int(SDorvaSolverKey::Type_DVector3D) << QVariant::fromValue(notSet);
    QTest::newRow("database") << "Equillibrium.CanteraDatabase" << int(SDorvaSolverKey::Type_String)
                              << QVariant(QString());
    QTest::newRow("checkpoints") << "Steps.SaveCheckPointEvery" << int(SDorvaSolverKey::Type_Int)
                                 << QVariant(qint64(200));
}

void TestDorvaSolverRecord::keyTable()
{
    QFETCH(QString, key);
    QFETCH(int, type);
    QFETCH(QVariant, defaultValue);
    const SDorvaSolverKey *entry = FindSolverKey(key);
    // QVERIFY leaves the test on failure, so the pointer is not followed when the key is missing
    // from the table.
    QVERIFY(entry);
    QCOMPARE(int(entry->type), type);
    QCOMPARE(entry->defaultValue, defaultValue);
    // The default can be had from the table entry and from the lookup function; both must agree,
    // since the other tests use either one.
    QCOMPARE(GetDorvaSolverDefault(key), defaultValue);
    // An unknown key gives an invalid QVariant, which is different from a valid one holding zero
    // or an empty text.
    QVERIFY(!GetDorvaSolverDefault(QStringLiteral("Flow.Unknown")).isValid());
}

// A record with its default entries stores no scalar key, so every key
// reads its default; storing the default again removes a changed key.
void TestDorvaSolverRecord::everyKeyIsAbsentAtItsDefault()
{
    CDorvaSolver solver;
    solver.InitDefaults();
    for (const SDorvaSolverKey &entry : GetDorvaSolverKeys()) {
        // The first check shows that InitDefaults() left the key out, the second that writing the
        // default after another value removes it. The key is printed on failure because one loop
        // covers the whole table.
        QVERIFY2(!StoresSolverKey(solver, entry), qPrintable(entry.key));
        SetOtherThenDefault(solver, entry);
        QVERIFY2(!StoresSolverKey(solver, entry), qPrintable(entry.key));
    }
    // Traced for one key: 0.8 differs from the default 0.4 and is stored. Writing 0.4 then removes
    // the key, so the raw read gives its fallback -1.0, while GetMach() supplies 0.4 by itself.
    solver.SetDouble(QStringLiteral("Flow.Mach"), 0.8, 0.4);
    QCOMPARE(solver.GetMach(), 0.8);
    solver.SetDouble(QStringLiteral("Flow.Mach"), 0.4, 0.4);
    QCOMPARE(solver.GetDouble(QStringLiteral("Flow.Mach"), -1.0), -1.0);
    QCOMPARE(solver.GetMach(), 0.4);
}

void TestDorvaSolverRecord::namedReaders_data()
{
    QTest::addColumn<DorvaSolverReader>("reader");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");

    // Taking the reader as DorvaSolverReader turns each lambda into the column's type. The type of
    // the stored value matters too, because namedReaders() picks the setter by it.
    const auto row = [](const char *name, DorvaSolverReader reader, const char *key, const QVariant &stored) {
        QTest::newRow(name) << reader << QString::fromLatin1(key) << stored;
    };
    row("alpha", [](const CDorvaSolver &s) { return QVariant(s.GetAlpha()); }, "Flow.Alpha", 2.5);
    row("beta", [](const CDorvaSolver &s) { return QVariant(s.GetBeta()); }, "Flow.Beta", -1.0);
    // A stored value should differ from the key's default, here 0.85 against 0.4; otherwise a
    // reader that ignored the record would still pass the second comparison.
    row("mach", [](const CDorvaSolver &s) { return QVariant(s.GetMach()); }, "Flow.Mach", 0.85);
    row("cfl preset", [](const CDorvaSolver &s) { return QVariant(s.GetCFLPreset()); }, "CFL.Preset", qint64(3));
    row("eos", [](const CDorvaSolver &s) { return QVariant(s.GetEOS()); }, "Physical.EOS", qint64(2));
    row("explicit", [](const CDorvaSolver &s) { return QVariant(s.GetExplicitMultiStage()); },
        "Numerical.ExplicitMultiStage", qint64(1));
    row("limiter", [](const CDorvaSolver &s) { return QVariant(s.GetLimiter()); }, "Numerical.Limiter", qint64(2));
    row("limiter parameter", [](const CDorvaSolver &s) { return QVariant(s.GetLimiterParameter()); },
        "Numerical.LimiterParameter", qint64(5));
    row("time marching", [](const CDorvaSolver &s) { return QVariant(s.GetTimeMarching()); },
        "Numerical.TimeMarching", qint64(1));
    row("area", [](const CDorvaSolver &s) { return QVariant(s.GetRefArea()); }, "Ref.Area", 3.0);
    row("length", [](const CDorvaSolver &s) { return QVariant(s.GetRefLength()); }, "Ref.Length", 4.0);
    row("velocity", [](const CDorvaSolver &s) { return QVariant(s.GetRefVelocity()); }, "Ref.Velocity", 5.0);
    row("moment length", [](const CDorvaSolver &s) { return QVariant::fromValue(s.GetRefMomentLength()); },
        "Ref.MomentLength", QVariant::fromValue(DVector3D(1, 2, 3)));
    // The origin is a real moment point: the default has 999999 in each component, so (0, 0, 0) is
    // stored and must be read back as given.
    row("moment point", [](const CDorvaSolver &s) { return QVariant::fromValue(s.GetRefMomentPoint()); },
        "Ref.MomentPoint", QVariant::fromValue(DVector3D(0, 0, 0)));
    row("res converge", [](const CDorvaSolver &s) { return QVariant(s.GetResConverge()); }, "Steps.ResConverge",
        8.0);
    row("step count", [](const CDorvaSolver &s) { return QVariant(s.GetStepCount()); }, "Steps.StepCount",
        qint64(20));
    row("time step", [](const CDorvaSolver &s) { return QVariant(s.GetTimeStep()); }, "Steps.TimeStep", 0.01);
    row("schmidt", [](const CDorvaSolver &s) { return QVariant(s.GetSchmidtValue()); },
        "Equillibrium.SchmidtValue", 0.7);
    row("turb schmidt", [](const CDorvaSolver &s) { return QVariant(s.GetTurbSchmidtValue()); },
        "Equillibrium.TurbSchmidtValue", 0.9);
    row("thermodynamics", [](const CDorvaSolver &s) { return QVariant(s.GetThermodynamicsModel()); },
        "Equillibrium.ThermodynamicsModel", qint64(1));
    row("transport", [](const CDorvaSolver &s) { return QVariant(s.GetTransportModel()); },
        "Equillibrium.TransportModel", qint64(1));
    row("thermo database", [](const CDorvaSolver &s) { return QVariant(s.GetThermoDatabase()); },
        "Equillibrium.ThermoDatabase", QStringLiteral("a.inp"));
    row("transport database", [](const CDorvaSolver &s) { return QVariant(s.GetTransportDatabase()); },
        "Equillibrium.TransportDatabase", QStringLiteral("b.inp"));
    row("reaction database", [](const CDorvaSolver &s) { return QVariant(s.GetReactionDatabase()); },
        "Equillibrium.ReactionDatabase", QStringLiteral("c.inp"));
    row("cantera database", [](const CDorvaSolver &s) { return QVariant(s.GetCanteraDatabase()); },
        "Equillibrium.CanteraDatabase", QStringLiteral("d.cti"));
    row("table path", [](const CDorvaSolver &s) { return QVariant(s.GetTablePath()); }, "Equillibrium.TablePath",
        QStringLiteral("/tmp/t"));
}

// Each reader answers its own key: the default when absent, the stored
// value when set.
void TestDorvaSolverRecord::namedReaders()
{
    QFETCH(DorvaSolverReader, reader);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    CDorvaSolver solver;
    // The record is empty, without InitDefaults(), so the reader has to find the default by
    // itself. A reader tied to another key with a different default fails here.
    QCOMPARE(reader(solver), GetDorvaSolverDefault(key));
    // Picks the setter from the type of the row's value. Integers take the last branch, so a row
    // of any further type would be stored as an integer and needs its own branch first.
    if (stored.userType() == qMetaTypeId<DVector3D>())
        solver.SetDVector3D(key, stored.value<DVector3D>(), GetDorvaSolverDefault(key).value<DVector3D>());
    else if (stored.userType() == QMetaType::QString)
        solver.SetString(key, stored.toString(), QString());
    else if (stored.userType() == QMetaType::Double)
        solver.SetDouble(key, stored.toDouble(), GetDorvaSolverDefault(key).toDouble());
    else
        solver.SetInt64(key, stored.toLongLong(), GetDorvaSolverDefault(key).toLongLong());
    QCOMPARE(reader(solver), stored);
}

void TestDorvaSolverRecord::entryIds()
{
    CDorvaSolver solver;
    solver.InitDefaults();
    // Adding returns the index of the new entry in its group, not its id. Entry 0 comes from
    // InitDefaults(), so the two new outputs get indexes 1 and 2, and so far the ids are the same.
    QCOMPARE(solver.AddOutput(), 1);
    QCOMPARE(solver.AddOutput(), 2);
    QCOMPARE(solver.GetOutputId(2), qint64(2));
    QCOMPARE(solver.GetString(QStringLiteral("Output.2.Junk"), QString()), QStringLiteral("Junk"));

    // The last one deleted: its id comes back.
    solver.RemoveSubPack(QStringLiteral("Output.2"));
    // A new id is one more than the id of the last entry. With ids 0 and 1 left, the new entry
    // gets 2 again.
    QCOMPARE(solver.AddOutput(), 2);
    QCOMPARE(solver.GetOutputId(2), qint64(2));
    // A middle one deleted: the new id follows the last.
    solver.RemoveSubPack(QStringLiteral("Output.1"));
    // Here index and id part: ids 0 and 2 are left, so the new entry stands at index 2 but has id
    // 3. Keys such as "Output.3.Name" are built from the id, so an index must be turned into an id
    // first.
    QCOMPARE(solver.AddOutput(), 2);
    QCOMPARE(solver.GetOutputId(2), qint64(3));
    QCOMPARE(solver.GetOutputCount(), 3);

    // An index below zero or equal to the count is outside the group and gives -1, which cannot be
    // mistaken for an id, as ids start at 0.
    QCOMPARE(solver.GetLogId(-1), qint64(-1));
    QCOMPARE(solver.GetLogId(solver.GetLogCount()), qint64(-1));
    QCOMPARE(solver.GetTableId(1), qint64(-1));
    QVERIFY(solver.GetTableScopeInfoList(1).isEmpty());

    // Every entry deleted: ids start at 0 again.
    solver.RemoveSubPack(QStringLiteral("Table.0"));
    QCOMPARE(solver.GetTableCount(), 0);
    QCOMPARE(solver.AddTable(), 0);
    QCOMPARE(solver.GetTableId(0), qint64(0));
}

void TestDorvaSolverRecord::cflPresetGetters_data()
{
    QTest::addColumn<QVariantMap>("keys");
    // Mean-flow initial, final, method, steps; then the turbulence four.
    QTest::addColumn<QVariantList>("expected");
    // Every value differs from those of the three fixed presets at the same place, so one custom
    // key leaking into a preset would show. The map has no preset key; the rows below add it to
    // their copies.
    const QVariantMap custom{{"CFL.MFInitialCFL", 2.5},   {"CFL.MFFinalCFL", 80.0},  {"CFL.MFGrowthMethod", 2},
                             {"CFL.MFGrowthSteps", 120},  {"CFL.TurbInitialCFL", 0.5}, {"CFL.TurbFinalCFL", 30.0},
                             {"CFL.TurbGrowthMethod", 0}, {"CFL.TurbGrowthSteps", 75}};
    QTest::newRow("no preset: balanced") << QVariantMap{}
                                         << QVariantList{1.0, 50.0, 1, 50, 1.0, 50.0, 1, 50};
    // Preset 0 must win over the custom keys, though all eight are present in the record.
    QVariantMap stable = custom;
    stable.insert(QStringLiteral("CFL.Preset"), 0);
    QTest::newRow("stable, custom keys ignored") << stable << QVariantList{1.0, 20.0, 1, 50, 1.0, 20.0, 1, 50};
    QTest::newRow("balanced") << QVariantMap{{"CFL.Preset", 1}} << QVariantList{1.0, 50.0, 1, 50, 1.0, 50.0, 1, 50};
    // The one fixed preset whose halves differ, with final values of 100 and 500. A turbulence
    // getter that reads the mean-flow value would pass the other two and fail here.
    QTest::newRow("fast") << QVariantMap{{"CFL.Preset", 2}} << QVariantList{1.0, 100.0, 1, 50, 1.0, 500.0, 1, 50};
    QVariantMap customSet = custom;
    customSet.insert(QStringLiteral("CFL.Preset"), 3);
    QTest::newRow("custom keys") << customSet << QVariantList{2.5, 80.0, 2, 120, 0.5, 30.0, 0, 75};
    // Under the custom preset a missing key falls back to the balanced value, as with no preset at
    // all.
    QTest::newRow("custom without keys") << QVariantMap{{"CFL.Preset", 3}}
                                         << QVariantList{1.0, 50.0, 1, 50, 1.0, 50.0, 1, 50};
    QVariantMap outside = custom;
    // A preset beyond 3 counts as balanced, not as custom, so the custom keys have no effect.
    outside.insert(QStringLiteral("CFL.Preset"), 7);
    QTest::newRow("outside the presets: balanced") << outside << QVariantList{1.0, 50.0, 1, 50, 1.0, 50.0, 1, 50};
}

void TestDorvaSolverRecord::cflPresetGetters()
{
    QFETCH(QVariantMap, keys);
    QFETCH(QVariantList, expected);
    CDorvaSolver solver;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        // The literal's type selects the setter, so values for double keys must be written with a
        // decimal point, such as 80.0. The -1 passed as default differs from every value in the
        // rows; with 0 as default, preset 0 would not be stored and would read as balanced.
        if (it.value().type() == QVariant::Double)
            solver.SetDouble(it.key(), it.value().toDouble(), -1.0);
        else
            solver.SetInt64(it.key(), it.value().toLongLong(), -1);
    }
    // Same order as the "expected" column: four mean-flow values, then the four for turbulence.
    const QVariantList actual{solver.GetMFInitialCFL(),   solver.GetMFFinalCFL(),   solver.GetMFGrowthMethod(),
                              solver.GetMFGrowthSteps(),  solver.GetTurbInitialCFL(), solver.GetTurbFinalCFL(),
                              solver.GetTurbGrowthMethod(), solver.GetTurbGrowthSteps()};
    // Keeps the loop within both lists, since a failed QCOMPARE ends the test. The values are
    // compared as doubles because the lists mix doubles with integers.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        QCOMPARE(actual.at(i).toDouble(), expected.at(i).toDouble());
}

void TestDorvaSolverRecord::componentFractionsAndEntryAccessors()
{
    CDorvaSolver solver;
    // A component without a stored fraction counts as 0.0, so storing 0.0 is the same as removing
    // its key. After the last write the raw read gives the fallback -1.0.
    QCOMPARE(solver.GetComponentFraction(3), 0.0);
    solver.SetComponentFraction(3, 0.25);
    QCOMPARE(solver.GetDouble(QStringLiteral("Equillibrium.ComponentFraction.3.data"), -1.0), 0.25);
    QCOMPARE(solver.GetComponentFraction(3), 0.25);
    solver.SetComponentFraction(3, 0.0);
    QCOMPARE(solver.GetDouble(QStringLiteral("Equillibrium.ComponentFraction.3.data"), -1.0), -1.0);

    solver.SetExplicitMultiStage(1);
    QCOMPARE(solver.GetExplicitMultiStage(), qint64(1));
    // -1 is this key's default, so the setter removes the key and the raw read returns its
    // fallback -5.
    solver.SetExplicitMultiStage(-1);
    QCOMPARE(solver.GetInt64(QStringLiteral("Numerical.ExplicitMultiStage"), -5), qint64(-5));

    // "NONAME" covers both an index without an entry, as here, and an entry whose name is not
    // stored, as after AddLog() below.
    QCOMPARE(solver.GetLogName(0), QStringLiteral("NONAME"));
    // The first entry of an empty group gets index 0 and id 0, so the literal key "Log.0.Name"
    // reaches the entry that the index stands for.
    const int log = solver.AddLog();
    QCOMPARE(solver.GetLogName(log), QStringLiteral("NONAME"));
    solver.SetString(QStringLiteral("Log.0.Name"), QStringLiteral("forces"), QString());
    QCOMPARE(solver.GetLogName(log), QStringLiteral("forces"));
    const int output = solver.AddOutput();
    solver.SetString(QStringLiteral("Output.0.Name"), QStringLiteral("plot"), QString());
    QCOMPARE(solver.GetOutputName(output), QStringLiteral("plot"));
    QCOMPARE(solver.GetOutputName(output + 1), QStringLiteral("NONAME"));

    solver.AddTable();
    // Working on the second table shows that the setters go by index: table 0 must still be empty
    // at the end.
    const int table = solver.AddTable();
    const QStringList parameters{QStringLiteral("p"), QStringLiteral("T")};
    // Mixes "any" with real zeros, which have to stay distinct when the list is stored and read
    // back.
    const QVector<IVector3D> scopes{IVector3D(0, 4, kDorvaSolverRecordAny), IVector3D(3, 0, 0)};
    solver.SetTableParameterList(table, parameters);
    solver.SetTableScopeInfoList(table, scopes);
    QCOMPARE(solver.GetTableParameterList(table), parameters);
    QCOMPARE(solver.GetTableScopeInfoList(table), scopes);
    QVERIFY(solver.GetTableParameterList(0).isEmpty());
    QCOMPARE(solver.GetTableName(table), QStringLiteral("NONAME"));
}

void TestDorvaSolverRecord::writeTablePoints_data()
{
    QTest::addColumn<QVector<bool>>("startFlags");
    QTest::addColumn<QVector<bool>>("endFlags");
    QTest::addColumn<QString>("text");
    const QVector<bool> all{true, true, true};
    const QVector<bool> none{false, false, false};
    // Start point first, then end point, with a space after every number, the last one included.
    // Numbers have six significant digits: 1234567 becomes 1.23457e+06 and 0.000012345678 becomes
    // 1.23457e-05.
    QTest::newRow("both points") << all << all << "1.5 -2 1.23457e+06 1.23457e-05 0 100 ";
    QTest::newRow("start only") << all << none << "1.5 -2 1.23457e+06 ";
    QTest::newRow("end only") << none << all << "1.23457e-05 0 100 ";
    // A point is written whole or not at all. The start lacks its Y flag and the end its Z flag,
    // so neither appears.
    QTest::newRow("one flag missing on each side") << QVector<bool>{true, false, true}
                                                   << QVector<bool>{true, true, false} << "";
    QTest::newRow("no flags") << none << none << "";
}

void TestDorvaSolverRecord::writeTablePoints()
{
    QFETCH(QVector<bool>, startFlags);
    QFETCH(QVector<bool>, endFlags);
    QFETCH(QString, text);
    CDorvaSolver solver;
    solver.AddTable();
    const int index = solver.AddTable();
    // The keys below spell out "Table.1", which is right only while the second table has this
    // index and the same id.
    QCOMPARE(index, 1);
    const QStringList axes{"X", "Y", "Z"};
    const QVector<double> start{1.5, -2.0, 1234567.0};
    const QVector<double> end{0.000012345678, 0.0, 100.0};
    for (int i = 0; i < 3; ++i) {
        // A coordinate equal to the default 0.0 is not stored. The end point's Y is such a case,
        // yet its "0" must still appear in the text.
        solver.SetDouble(QStringLiteral("Table.1.StartingPoint") + axes.at(i), start.at(i), 0.0);
        solver.SetDouble(QStringLiteral("Table.1.EndPoint") + axes.at(i), end.at(i), 0.0);
        solver.SetBool(QStringLiteral("Table.1.ExistStartingPoint") + axes.at(i), startFlags.at(i), false);
        solver.SetBool(QStringLiteral("Table.1.ExistEndPoint") + axes.at(i), endFlags.at(i), false);
        // The other table's points are not this one's.
        solver.SetBool(QStringLiteral("Table.0.ExistStartingPoint") + axes.at(i), true, false);
    }
    QString written;
    QTextStream stream(&written);
    solver.WriteTablePoints(index, stream);
    stream.flush();
    QCOMPARE(written, text);
}

// The record needs no window system, so the test runs on a QCoreApplication. The .moc include
// below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDorvaSolverRecord)
#include "tst_dorvasolverrecord.moc"
