// The Fenro solver record: its key table and named readers, the entries of
// a new record, and entries addressed by position, including positions
// that name no entry.

#include "modules/fenro/model/fenrosolver.h"
#include "modules/fenro/model/fenrosolverkeys.h"

#include <QtTest>

#include <functional>

using FenroSolverReader = std::function<QVariant(const CFenroSolver &)>;
// Lets the reader type be held in a QVariant, which the data column and QFETCH of namedReaders
// need.
Q_DECLARE_METATYPE(FenroSolverReader)

namespace
{
// A local copy of the wildcard scope number. In a scope vector it leaves that component open.
const qint64 kFenroRecordAny = CFenroSolver::kAnyScope;

// Searches the scalar keys first and then the keys of numbered entries. The latter are matched
// with their %1 still in place, as in "Log.%1.Name", not with an id filled in. Returns null for an
// unknown key; otherwise the pointer refers into the table itself and is not owned by the caller.
const SSolverKey *FindFenroSolverKey(const QString &key)
{
    for (const QVector<SSolverKey> *table : {&GetFenroSolverKeys(), &GetFenroEntryKeys()}) {
        for (const SSolverKey &entry : *table) {
            if (entry.key == key)
                return &entry;
        }
    }
    return nullptr;
}

// Stores a value other than the default under key, then the default.
void SetFenroKeyOtherThenDefault(CFenroSolver &solver, const SSolverKey &entry, const QString &key)
{
    const QVariant &d = entry.defaultValue;
    // The last argument of each setter is the default: a value equal to it is not stored, and one
    // already stored is removed. So the first call of each pair creates the key and the second
    // takes it away. For Steps.IterationCount, 1001 is stored and 1000 then removes it.
    switch (entry.type) {
    case SSolverKey::Type_Int:
        solver.SetInt64(key, d.toLongLong() + 1, d.toLongLong());
        solver.SetInt64(key, d.toLongLong(), d.toLongLong());
        break;
    case SSolverKey::Type_Double:
        solver.SetDouble(key, d.toDouble() + 1.0, d.toDouble());
        solver.SetDouble(key, d.toDouble(), d.toDouble());
        break;
    case SSolverKey::Type_Bool:
        solver.SetBool(key, !d.toBool(), d.toBool());
        solver.SetBool(key, d.toBool(), d.toBool());
        break;
    case SSolverKey::Type_String:
        // The text must differ from every string default in the tables, or the first call would
        // store nothing and the check would prove little.
        solver.SetString(key, QStringLiteral("other"), d.toString());
        solver.SetString(key, d.toString(), d.toString());
        break;
    case SSolverKey::Type_DVector3D:
        solver.SetDVector3D(key, DVector3D(1, 2, 3), d.value<DVector3D>());
        solver.SetDVector3D(key, d.value<DVector3D>(), d.value<DVector3D>());
        break;
    }
}

QVector<IVector3D> FenroRecordSectionScopes()
{
    QVector<IVector3D> scopes;
    // The order 2, 4, 5, 3, 6 is part of the expectation, since the scope lists are compared
    // position by position. Sections 0 and 1 are not among the scopes of a new log or output.
    for (const qint64 section : {2, 4, 5, 3, 6})
        scopes.append(IVector3D(section, kFenroRecordAny, kFenroRecordAny));
    return scopes;
}

// A record with entries of the given ids in each group, made as a loaded
// file may hold them.
void AddFenroRecordEntries(CFenroSolver &solver, const QString &group, std::initializer_list<qint64> ids)
{
    // An entry exists as soon as its sub-record holds some key. The text differs from the empty
    // default passed with it, so it is really stored and the id counts as an entry.
    for (const qint64 id : ids)
        solver.SetString(QStringLiteral("%1.%2.Junk").arg(group).arg(id), QStringLiteral("Junk"), QString());
}
} // namespace

// Each test builds its own record, so the tests share no state and may run in any order. Entries
// are addressed in two ways that must not be mixed: methods take a position within the group,
// while key strings such as "Log.2.Name" carry the stored id.
class TestFenroSolverRecord : public QObject
{
    Q_OBJECT

private slots:
    void keyTable_data();
    void keyTable();
    void everyKeyIsAbsentAtItsDefault();
    void namedReaders_data();
    void namedReaders();
    void initDefaults();
    void emptyGroups_data();
    void emptyGroups();
    void idsByPosition();
    void materialsAndComponents();
    void positionsOutsideTheGroupWriteNothing();
    void setTimeMarching();
};

// A sample of keys with the type and default they must have. Types are written out because a
// stored value is read back by type, so a key that looks like a count but is kept as a double has
// to stay one.
void TestFenroSolverRecord::keyTable_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("defaultValue");
    // The default of the vector keys that are not set, with the same number in all three
    // components.
    const DVector3D notSet(999999.0, 999999.0, 999999.0);
    QTest::newRow("pressure") << "Flow.Pressure" << int(SSolverKey::Type_Double) << QVariant(101325.0);
    QTest::newRow("temperature") << "Flow.Temperature" << int(SSolverKey::Type_Double) << QVariant(288.0);
    QTest::newRow("time step") << "Steps.TimeStep" << int(SSolverKey::Type_Double) << QVariant(0.1);
    QTest::newRow("residual drop") << "Steps.ResConverge" << int(SSolverKey::Type_Double) << QVariant(6.0);
    QTest::newRow("residual flag off") << "Steps.UseResConverge" << int(SSolverKey::Type_Bool) << QVariant(false);
    QTest::newRow("surface recession on")
        << "Physical.SurfaceRecession" << int(SSolverKey::Type_Bool) << QVariant(true);
    // The key is spelled KspTyp and the group Ablation_gas_typeI. Stored records are looked up by
    // these exact strings, so neither may be tidied up.
    QTest::newRow("Krylov type spelling") << "Numerical.Ablation_gas_typeI.KspTyp" << int(SSolverKey::Type_String)
                                          << QVariant(QString());
    QTest::newRow("Krylov iterations are a double")
        << "Numerical.Ablation_energy_eq.MaxIter" << int(SSolverKey::Type_Double) << QVariant(999999.0);
    QTest::newRow("Krylov tolerance") << "Numerical.Ablation_grid_movement.Rtol" << int(SSolverKey::Type_Double)
                                      << QVariant(999999.0);
    // Kept as an integer although its neighbours of a physical kind are doubles; the default
    // therefore has to be a qint64 here.
    QTest::newRow("conductivity is an integer")
        << "HeatTransfer.Kappa" << int(SSolverKey::Type_Int) << QVariant(qint64(999999));
    QTest::newRow("heat source is an integer")
        << "HeatTransfer.VolSource" << int(SSolverKey::Type_Int) << QVariant(qint64(999999));
    QTest::newRow("iterations") << "Steps.IterationCount" << int(SSolverKey::Type_Int) << QVariant(qint64(1000));
    QTest::newRow("standard atmosphere offset") << "Flow.ISA" << int(SSolverKey::Type_Int) << QVariant(qint64(0));
    QTest::newRow("mach") << "Flow.Mach" << int(SSolverKey::Type_Double) << QVariant(0.4);
    QTest::newRow("moment point not set")
        << "Ref.MomentPoint" << int(SSolverKey::Type_DVector3D) << QVariant::fromValue(notSet);
    QTest::newRow("simulation id") << "#SimulationId" << int(SSolverKey::Type_Int) << QVariant(qint64(-1));
    // The %1 is part of the table's key and marks the place of the entry id, so the row looks it
    // up unfilled.
    QTest::newRow("output stamp overwrites") << "Output.%1.PositionStamp" << int(SSolverKey::Type_Int)
                                             << QVariant(qint64(1));
    QTest::newRow("log per iteration") << "Log.%1.WriteInterval" << int(SSolverKey::Type_Int)
                                       << QVariant(qint64(0));
    QTest::newRow("table interval") << "Table.%1.WriteInterval" << int(SSolverKey::Type_Int)
                                    << QVariant(qint64(200));
    QTest::newRow("material porosity not set") << "Material.%1.Porosity" << int(SSolverKey::Type_Double)
                                               << QVariant(999999.0);
    QTest::newRow("entry name") << "Log.%1.Name" << int(SSolverKey::Type_String) << QVariant(QStringLiteral("NONAME"));
}

void TestFenroSolverRecord::keyTable()
{
    QFETCH(QString, key);
    QFETCH(int, type);
    QFETCH(QVariant, defaultValue);
    const SSolverKey *entry = FindFenroSolverKey(key);
    // Stops the row on an unknown key before the pointer is used below.
    QVERIFY(entry);
    QCOMPARE(int(entry->type), type);
    QCOMPARE(entry->defaultValue, defaultValue);
    // The default can be read through the table entry or by key, and both ways must agree.
    QCOMPARE(GetFenroSolverDefault(key), defaultValue);
    // An unknown key gives an invalid QVariant, which a caller can tell apart from a real default
    // such as 0 or an empty text.
    QVERIFY(!GetFenroSolverDefault(QStringLiteral("Flow.Unknown")).isValid());
}

// A fresh record stores no scalar key; storing a changed value and then the
// default removes the key, and the sub-record it leaves empty goes too.
void TestFenroSolverRecord::everyKeyIsAbsentAtItsDefault()
{
    CFenroSolver solver;
    solver.InitDefaults();
    // The reference bytes are taken after InitDefaults, so the material, output, log and table it
    // creates are part of them and only extra keys would make a difference.
    const QByteArray fresh = solver.Save();
    for (const SSolverKey &entry : GetFenroSolverKeys()) {
        SetFenroKeyOtherThenDefault(solver, entry, entry.key);
        // Checked after each key, not once at the end, so that a failure names the key that was
        // left behind.
        QVERIFY2(solver.Save() == fresh, qPrintable(entry.key));
    }
    for (const SSolverKey &entry : GetFenroEntryKeys()) {
        // InitDefaults creates entries with id 0 only. Id 7, as in "Log.7.Name", therefore starts
        // a new entry that must vanish completely when its one key returns to the default.
        const QString key = entry.key.arg(7);
        SetFenroKeyOtherThenDefault(solver, entry, key);
        QVERIFY2(solver.Save() == fresh, qPrintable(key));
    }
    // The groups of scalar keys must not even exist as empty sub-records in a record that holds
    // nothing but defaults.
    for (const QString &group : {QStringLiteral("Flow"), QStringLiteral("Numerical"), QStringLiteral("Steps"),
                                 QStringLiteral("HeatTransfer"), QStringLiteral("Ref"), QStringLiteral("Physical")})
        QVERIFY2(!solver.GetSubPackNames(QString()).contains(group), qPrintable(group));
}

// Each row ties one named reader to the key it must read, with a value to store and the value
// expected from an empty record. A reader wired to a neighbour's key fails, since it would still
// return the unset value.
void TestFenroSolverRecord::namedReaders_data()
{
    QTest::addColumn<FenroSolverReader>("reader");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("unset");

    // Builds a row from a lambda. The parameter type turns the lambda into the declared reader
    // type, without which it would not fit the data column.
    const auto row = [](const char *name, FenroSolverReader reader, const char *key, QVariant stored,
                        QVariant unset) {
        QTest::newRow(name) << reader << QString::fromLatin1(key) << stored << unset;
    };
    row("decomposition type", [](const CFenroSolver &s) { return QVariant(s.GetDecompositionKspType()); },
        "Numerical.Ablation_decomposition.KspTyp", QVariant(QStringLiteral("gmres")), QVariant(QString()));
    row("decomposition preconditioner", [](const CFenroSolver &s) { return QVariant(s.GetDecompositionPcType()); },
        "Numerical.Ablation_decomposition.PcType", QVariant(QStringLiteral("ilu")), QVariant(QString()));
    row("decomposition tolerance", [](const CFenroSolver &s) { return QVariant(s.GetDecompositionRtol()); },
        "Numerical.Ablation_decomposition.Rtol", QVariant(1e-6), QVariant(999999.0));
    row("decomposition iterations", [](const CFenroSolver &s) { return QVariant(s.GetDecompositionMaxIter()); },
        "Numerical.Ablation_decomposition.MaxIter", QVariant(50.0), QVariant(999999.0));
    row("energy type", [](const CFenroSolver &s) { return QVariant(s.GetEnergyEqKspType()); },
        "Numerical.Ablation_energy_eq.KspTyp", QVariant(QStringLiteral("cg")), QVariant(QString()));
    row("energy preconditioner", [](const CFenroSolver &s) { return QVariant(s.GetEnergyEqPcType()); },
        "Numerical.Ablation_energy_eq.PcType", QVariant(QStringLiteral("jacobi")), QVariant(QString()));
    row("energy tolerance", [](const CFenroSolver &s) { return QVariant(s.GetEnergyEqRtol()); },
        "Numerical.Ablation_energy_eq.Rtol", QVariant(1e-8), QVariant(999999.0));
    row("energy iterations", [](const CFenroSolver &s) { return QVariant(s.GetEnergyEqMaxIter()); },
        "Numerical.Ablation_energy_eq.MaxIter", QVariant(200.0), QVariant(999999.0));
    row("gas type", [](const CFenroSolver &s) { return QVariant(s.GetGasKspType()); },
        "Numerical.Ablation_gas_typeI.KspTyp", QVariant(QStringLiteral("bcgs")), QVariant(QString()));
    row("gas preconditioner", [](const CFenroSolver &s) { return QVariant(s.GetGasPcType()); },
        "Numerical.Ablation_gas_typeI.PcType", QVariant(QStringLiteral("asm")), QVariant(QString()));
    row("gas tolerance", [](const CFenroSolver &s) { return QVariant(s.GetGasRtol()); },
        "Numerical.Ablation_gas_typeI.Rtol", QVariant(1e-5), QVariant(999999.0));
    row("gas iterations", [](const CFenroSolver &s) { return QVariant(s.GetGasMaxIter()); },
        "Numerical.Ablation_gas_typeI.MaxIter", QVariant(30.0), QVariant(999999.0));
    row("grid movement type", [](const CFenroSolver &s) { return QVariant(s.GetGridMovementKspType()); },
        "Numerical.Ablation_grid_movement.KspTyp", QVariant(QStringLiteral("minres")), QVariant(QString()));
    row("grid movement preconditioner", [](const CFenroSolver &s) { return QVariant(s.GetGridMovementPcType()); },
        "Numerical.Ablation_grid_movement.PcType", QVariant(QStringLiteral("none")), QVariant(QString()));
    row("grid movement tolerance", [](const CFenroSolver &s) { return QVariant(s.GetGridMovementRtol()); },
        "Numerical.Ablation_grid_movement.Rtol", QVariant(1e-3), QVariant(999999.0));
    row("grid movement iterations", [](const CFenroSolver &s) { return QVariant(s.GetGridMovementMaxIter()); },
        "Numerical.Ablation_grid_movement.MaxIter", QVariant(10.0), QVariant(999999.0));
    // The default is true, so the value stored for the test has to be false to be told apart from
    // an unset key.
    row("surface recession", [](const CFenroSolver &s) { return QVariant(s.GetSurfaceRecession()); },
        "Physical.SurfaceRecession", QVariant(false), QVariant(true));
    // The stored value is a qint64 on purpose: its type selects the integer setter in
    // namedReaders.
    row("time marching", [](const CFenroSolver &s) { return QVariant(s.GetTimeMarching()); },
        "Numerical.TimeMarching", QVariant(qint64(1)), QVariant(qint64(0)));
    row("mach", [](const CFenroSolver &s) { return QVariant(s.GetMach()); }, "Flow.Mach", QVariant(2.5),
        QVariant(0.4));
    row("reference velocity", [](const CFenroSolver &s) { return QVariant(s.GetRefVelocity()); }, "Ref.Velocity",
        QVariant(340.0), QVariant(999999.0));
    row("reference length", [](const CFenroSolver &s) { return QVariant(s.GetRefLength()); }, "Ref.Length",
        QVariant(2.0), QVariant(999999.0));
    row("reference area", [](const CFenroSolver &s) { return QVariant(s.GetRefArea()); }, "Ref.Area",
        QVariant(0.5), QVariant(999999.0));
    row("moment lengths", [](const CFenroSolver &s) { return QVariant::fromValue(s.GetRefMomentLength()); },
        "Ref.MomentLength", QVariant::fromValue(DVector3D(1, 2, 3)),
        QVariant::fromValue(DVector3D(999999.0, 999999.0, 999999.0)));
    // One component equals the number used for "not set". The vector is compared as a whole, so
    // (0, 999999, 0) counts as a set value and must come back unchanged.
    row("moment point", [](const CFenroSolver &s) { return QVariant::fromValue(s.GetRefMomentPoint()); },
        "Ref.MomentPoint", QVariant::fromValue(DVector3D(0, 999999, 0)),
        QVariant::fromValue(DVector3D(999999.0, 999999.0, 999999.0)));
}

void TestFenroSolverRecord::namedReaders()
{
    QFETCH(FenroSolverReader, reader);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, unset);

    CFenroSolver solver;
    // An empty record, without InitDefaults, must already give the default from the reader alone.
    QCOMPARE(reader(solver), unset);
    // The type of the stored value selects the setter. Each call passes a default that differs
    // from the value, because a value equal to the default passed in would not be stored. Storing
    // false for the surface recession, for example, passes true.
    switch (stored.userType()) {
    case QMetaType::QString:
        solver.SetString(key, stored.toString(), QString());
        break;
    case QMetaType::Double:
        solver.SetDouble(key, stored.toDouble(), -1.0);
        break;
    case QMetaType::Bool:
        solver.SetBool(key, stored.toBool(), !stored.toBool());
        break;
    case QMetaType::LongLong:
        solver.SetInt64(key, stored.toLongLong(), -1);
        break;
    // Reached by the vector rows, whose type is registered at run time and so has no constant to
    // switch on.
    default:
        solver.SetDVector3D(key, stored.value<DVector3D>(), DVector3D(-1, -1, -1));
        break;
    }
    QCOMPARE(reader(solver), stored);
}

// Pins down the entries of a new record: one material, one output, one log and one table, each
// with id 0. Whoever changes InitDefaults changes what every new record starts with.
void TestFenroSolverRecord::initDefaults()
{
    CFenroSolver solver;
    solver.InitDefaults();

    QCOMPARE(solver.GetMaterialCount(), Q_INT64_C(1));
    QCOMPARE(solver.GetMaterialId(0), Q_INT64_C(0));
    // A material is marked by a lower-case junk key, the other groups by Junk. Keys are
    // case-sensitive, and the next check makes sure that the capital form is not written for a
    // material.
    QCOMPARE(solver.GetString(QStringLiteral("Material.0.junk"), QString()), QStringLiteral("Junk"));
    QCOMPARE(solver.GetString(QStringLiteral("Material.0.Junk"), QStringLiteral("absent")), QStringLiteral("absent"));
    // The displayed number counts from 1 while the id counts from 0.
    QCOMPARE(solver.GetMaterialName(0), QStringLiteral("Material 1"));

    QCOMPARE(solver.GetOutputCount(), Q_INT64_C(1));
    QCOMPARE(solver.GetOutputId(0), Q_INT64_C(0));
    QCOMPARE(solver.GetString(QStringLiteral("Output.0.Junk"), QString()), QStringLiteral("Junk"));
    QCOMPARE(solver.GetOutputName(0), QStringLiteral("plot"));
    QVERIFY(solver.GetOutputParameterList(0).isEmpty());
    // The first output and the first log start with the same five whole-section scopes and no
    // parameters, while the table starts without any scope.
    QCOMPARE(solver.GetOutputScopeInfoList(0), FenroRecordSectionScopes());

    QCOMPARE(solver.GetLogCount(), Q_INT64_C(1));
    QCOMPARE(solver.GetLogId(0), Q_INT64_C(0));
    QCOMPARE(solver.GetLogName(0), QStringLiteral("convergence"));
    // Asked with false as the fallback, so a true result proves that the key is stored.
    QVERIFY(solver.GetBool(QStringLiteral("Log.0.WriteToScreen"), false));
    QVERIFY(solver.GetLogParameterList(0).isEmpty());
    QCOMPARE(solver.GetLogScopeInfoList(0), FenroRecordSectionScopes());

    QCOMPARE(solver.GetTableCount(), Q_INT64_C(1));
    QCOMPARE(solver.GetTableId(0), Q_INT64_C(0));
    QCOMPARE(solver.GetTableName(0), QStringLiteral("table"));
    QVERIFY(solver.GetTableScopeInfoList(0).isEmpty());

    // The record's bytes carry it all.
    CFenroSolver loaded;
    // Loading the saved bytes into a second record shows that the scopes and names live in the
    // saved form and not only in the object that made them.
    QVERIFY(loaded.Load(solver.Save(), 1.0));
    QCOMPARE(loaded.GetLogScopeInfoList(0), FenroRecordSectionScopes());
    QCOMPARE(loaded.GetMaterialName(0), QStringLiteral("Material 1"));
}

// With no entries even position 0 is outside the group, so the three rows must all behave alike.
void TestFenroSolverRecord::emptyGroups_data()
{
    QTest::addColumn<qint64>("position");
    QTest::newRow("first") << Q_INT64_C(0);
    QTest::newRow("negative") << Q_INT64_C(-1);
    QTest::newRow("far") << Q_INT64_C(12);
}

void TestFenroSolverRecord::emptyGroups()
{
    QFETCH(qint64, position);
    // Const, so the test can call readers only, and no reader may create an entry while answering.
    const CFenroSolver solver;
    QCOMPARE(solver.GetLogCount(), Q_INT64_C(0));
    QCOMPARE(solver.GetOutputCount(), Q_INT64_C(0));
    QCOMPARE(solver.GetTableCount(), Q_INT64_C(0));
    QCOMPARE(solver.GetMaterialCount(), Q_INT64_C(0));
    // The id -1 says that no entry is at the position. It must not be used to build a key, as
    // positionsOutsideTheGroupWriteNothing shows for the writers.
    QCOMPARE(solver.GetLogId(position), Q_INT64_C(-1));
    QCOMPARE(solver.GetOutputId(position), Q_INT64_C(-1));
    QCOMPARE(solver.GetTableId(position), Q_INT64_C(-1));
    QCOMPARE(solver.GetMaterialId(position), Q_INT64_C(-1));
    QCOMPARE(solver.GetMaterialAblationComponentCount(position), Q_INT64_C(0));
    QCOMPARE(solver.GetMaterialAblationComponentId(position, 0), Q_INT64_C(-1));
    QCOMPARE(solver.GetLogName(position), QStringLiteral("NONAME"));
    QCOMPARE(solver.GetOutputName(position), QStringLiteral("NONAME"));
    QCOMPARE(solver.GetTableName(position), QStringLiteral("NONAME"));
    // Materials differ from the other groups here: a missing name is an empty text, not NONAME.
    QCOMPARE(solver.GetMaterialName(position), QString());
    QVERIFY(solver.GetMaterialBlockList(position).isEmpty());
    QVERIFY(solver.GetLogParameterList(position).isEmpty());
    QVERIFY(solver.GetOutputScopeInfoList(position).isEmpty());
    QVERIFY(solver.GetTableParameterList(position).isEmpty());
    // The scope of the whole solve section, used to ask for parameters in an output that does not
    // exist.
    const IVector3D solve(2, kFenroRecordAny, kFenroRecordAny);
    QVERIFY(solver.GetOutputParametersInScope(position, solve).isEmpty());
}

void TestFenroSolverRecord::idsByPosition()
{
    CFenroSolver solver;
    // The add methods return the position of the new entry, not its id. The two agree only as long
    // as no entry has been removed and the ids have no gap.
    QCOMPARE(solver.AddLog(), Q_INT64_C(0));
    QCOMPARE(solver.AddLog(), Q_INT64_C(1));
    QCOMPARE(solver.AddLog(), Q_INT64_C(2));
    QCOMPARE(solver.GetString(QStringLiteral("Log.1.Junk"), QString()), QStringLiteral("Junk"));
    // Leaves the ids 0 and 2, so position 1 now holds id 2.
    solver.RemoveSubPack(QStringLiteral("Log.1"));
    QCOMPARE(solver.GetLogCount(), Q_INT64_C(2));
    QCOMPARE(solver.GetLogId(1), Q_INT64_C(2));
    // The new log goes to position 2 with id 3, one above the last id. The gap at 1 is not filled,
    // so keys of a removed entry in the middle are not taken over by a new one.
    QCOMPARE(solver.AddLog(), Q_INT64_C(2));
    QCOMPARE(solver.GetLogId(2), Q_INT64_C(3));
    // The last entry's id comes back once it is gone.
    solver.RemoveSubPack(QStringLiteral("Log.3"));
    QCOMPARE(solver.AddLog(), Q_INT64_C(2));
    QCOMPARE(solver.GetLogId(2), Q_INT64_C(3));

    QCOMPARE(solver.AddOutput(), Q_INT64_C(0));
    QCOMPARE(solver.AddTable(), Q_INT64_C(0));
    QCOMPARE(solver.GetString(QStringLiteral("Output.0.Junk"), QString()), QStringLiteral("Junk"));
    QCOMPARE(solver.GetString(QStringLiteral("Table.0.Junk"), QString()), QStringLiteral("Junk"));
    // Adds an entry with id 5 next to id 0, as a loaded file may have it. Position 1 then maps to
    // id 5, and the next table gets id 6 at position 2.
    AddFenroRecordEntries(solver, QStringLiteral("Table"), {5});
    QCOMPARE(solver.GetTableId(1), Q_INT64_C(5));
    QCOMPARE(solver.AddTable(), Q_INT64_C(2));
    QCOMPARE(solver.GetTableId(2), Q_INT64_C(6));
}

void TestFenroSolverRecord::materialsAndComponents()
{
    CFenroSolver solver;
    QCOMPARE(solver.AddMaterial(), Q_INT64_C(0));
    // Gives the material group the ids 0 and 4, so that position 1 and id 4 differ. Everything
    // below uses position 1 in the calls and id 4 in the keys to catch a mix-up of the two.
    AddFenroRecordEntries(solver, QStringLiteral("Material"), {4});
    solver.SetString(QStringLiteral("Material.4.junk"), QStringLiteral("Junk"), QString());
    QCOMPARE(solver.AddMaterial(), Q_INT64_C(2));
    // One above the highest id, 4, and not the entry count, 2.
    QCOMPARE(solver.GetMaterialId(2), Q_INT64_C(5));
    QCOMPARE(solver.GetString(QStringLiteral("Material.5.junk"), QString()), QStringLiteral("Junk"));
    QCOMPARE(solver.GetString(QStringLiteral("Material.5.Junk"), QStringLiteral("absent")), QStringLiteral("absent"));

    // A component goes under its material's id, not its position.
    QCOMPARE(solver.AddAblationComponent(1), Q_INT64_C(0));
    // Component ids count from 0 within their own material, so the second one is stored as
    // Material.4.AblationComponent.1.
    QCOMPARE(solver.AddAblationComponent(1), Q_INT64_C(1));
    QCOMPARE(solver.GetString(QStringLiteral("Material.4.AblationComponent.1.junk"), QString()),
             QStringLiteral("Junk"));
    QCOMPARE(solver.GetMaterialAblationComponentCount(1), Q_INT64_C(2));
    // The material at position 0 must not gain the components added to its neighbour.
    QCOMPARE(solver.GetMaterialAblationComponentCount(0), Q_INT64_C(0));
    QCOMPARE(solver.GetMaterialAblationComponentId(1, 1), Q_INT64_C(1));
    // Valid component positions are 0 and 1 here; the one just past the end and a negative one
    // both give -1.
    QCOMPARE(solver.GetMaterialAblationComponentId(1, 2), Q_INT64_C(-1));
    QCOMPARE(solver.GetMaterialAblationComponentId(1, -1), Q_INT64_C(-1));

    solver.SetMaterialName(1, QStringLiteral("carbon"));
    QCOMPARE(solver.GetString(QStringLiteral("Material.4.Name"), QString()), QStringLiteral("carbon"));
    // An empty name equals the default for a material, so the key is removed and not stored as an
    // empty text.
    solver.SetMaterialName(1, QString());
    QCOMPARE(solver.GetString(QStringLiteral("Material.4.Name"), QStringLiteral("absent")), QStringLiteral("absent"));
    // Written by id and read by position, to show that GetMaterialBlockList goes through the same
    // translation.
    solver.SetInt64List(QStringLiteral("Material.4.BlockList"), {3, 9}, {});
    QCOMPARE(solver.GetMaterialBlockList(1), (QVector<qint64>{3, 9}));
}

// A position that names no entry would otherwise write under the id -1,
// which the group would then list as an entry.
void TestFenroSolverRecord::positionsOutsideTheGroupWriteNothing()
{
    CFenroSolver solver;
    solver.InitDefaults();
    // The bytes before the calls are the reference. Comparing them afterwards catches a write
    // anywhere in the record, not only in the groups counted below.
    const QByteArray before = solver.Save();
    // After InitDefaults only position 0 names an entry. The three values cover a negative
    // position, the first one past the end and one far beyond it.
    for (const qint64 position : {Q_INT64_C(-1), Q_INT64_C(1), Q_INT64_C(40)}) {
        solver.SetLogParameterList(position, {QStringLiteral("iter")});
        solver.SetOutputParameterList(position, {QStringLiteral("Ts")});
        solver.SetTableParameterList(position, {QStringLiteral("Ts")});
        solver.SetLogScopeInfoList(position, {IVector3D(2, kFenroRecordAny, kFenroRecordAny)});
        solver.SetOutputScopeInfoList(position, {IVector3D(3, kFenroRecordAny, kFenroRecordAny)});
        solver.SetTableScopeInfoList(position, {IVector3D(3, kFenroRecordAny, kFenroRecordAny)});
        solver.SetMaterialName(position, QStringLiteral("ghost"));
        // The only call in the loop with a result: -1 tells the caller that no component was made.
        QCOMPARE(solver.AddAblationComponent(position), Q_INT64_C(-1));
        // All three components are wildcards, the widest scope that can be asked for, and still
        // nothing may change because the position itself is invalid.
        solver.RemoveLogScope(position, IVector3D(kFenroRecordAny, kFenroRecordAny, kFenroRecordAny));
        solver.RemoveOutputScope(position, IVector3D(kFenroRecordAny, kFenroRecordAny, kFenroRecordAny));
    }
    QCOMPARE(solver.Save(), before);
    QCOMPARE(solver.GetLogCount(), Q_INT64_C(1));
    QCOMPARE(solver.GetMaterialCount(), Q_INT64_C(1));
}

void TestFenroSolverRecord::setTimeMarching()
{
    CFenroSolver solver;
    solver.SetTimeMarching(1);
    // The fallback -1 is neither of the two time marching values, so it shows whether the key is
    // stored at all.
    QCOMPARE(solver.GetInt64(QStringLiteral("Numerical.TimeMarching"), -1), Q_INT64_C(1));
    QCOMPARE(solver.GetTimeMarching(), Q_INT64_C(1));
    solver.SetTimeMarching(0);
    // Setting 0, the default, removes the key and the raw read falls back to -1. GetTimeMarching
    // would return 0 either way and so could not show the difference.
    QCOMPARE(solver.GetInt64(QStringLiteral("Numerical.TimeMarching"), -1), Q_INT64_C(-1));
    // TimeMarching was the only key under Numerical, so the emptied group has to go as well and
    // leave the record without sub-records.
    QVERIFY(solver.GetSubPackNames(QString()).isEmpty());
}

QTEST_MAIN(TestFenroSolverRecord)
#include "tst_fenrosolverrecord.moc"
