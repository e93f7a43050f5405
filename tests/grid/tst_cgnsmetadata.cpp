// Reference states, gas constants and convergence histories of CGNS files
// written by the CGNS library and laid out by hand as 4.x files, and the
// cache in front of them: opens are counted to see what is read again.

#include "cgnsfixtures.h"
#include "core/debuglog.h"
#include "grid/cgns/cgnslib.h"
#include "grid/cgns/cgnsmutex.h"
#include "grid/gridio/cgnsmetadata.h"
#include "grid/gridio/gridio.h"
#include "logcollector.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <cgnslib.h>

// Writes small CGNS files into temporary folders, reads them back by path and compares what comes
// out with values worked out by hand. The helpers drive the library through an open file number
// and a current position that cg_goto sets, so each step depends on the one before it; the readers
// run once the file is closed. The cache is shared state that lasts beyond a single test, so it is
// emptied before every test function and data row. Cache behaviour is judged by how far an open
// counter moves during a call, not by looking at stored entries.
constexpr int kCgnsMetadataLibOk = CG_OK;
#undef CG_OK
#undef CG_ERROR
#undef CG_NODE_NOT_FOUND
#undef CG_INCORRECT_PATH

#include <cmath>
#include <functional>

namespace {

// Radians in one degree, so a stored angle of 5 degrees is expected back as about 0.0873.
constexpr double kDegree = 3.141592653589793 / 180.0;

// One scalar of a reference state with its units as the library writes them.
struct SScalar
{
    // Not owned: the text must stay alive until the scalar has been written.
    const char *name;
    double value;
    TemperatureUnits_t temperature;
    AngleUnits_t angle;
    // False writes no units node at all; the two unit fields above are then ignored.
    bool withUnits;
};

// The null units only fill the fields, as withUnits is false and they never reach the file.
SScalar Plain(const char *name, double value)
{
    return {name, value, CGNS_ENUMV(TemperatureUnitsNull), CGNS_ENUMV(AngleUnitsNull), false};
}

// Opens a new file with one base and, when zones > 0, that many structured
// zones named "Zone <n>"; closes it when the caller's body has run.
void WriteLibraryFile(const QString &path, int zones, const std::function<void(int fn, int B)> &body)
{
    // QCOMPARE leaves the function it stands in with a plain return, so this helper and the bodies
    // passed to it return void, and a failure inside a body ends only that body.
    int fn = 0, B = 0;
    // Write mode starts an empty file even when an earlier data row left one under the same name.
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), kCgnsMetadataLibOk);
    QCOMPARE(cg_base_write(fn, "Base", 3, 3, &B), kCgnsMetadataLibOk);
    for (int z = 1; z <= zones; ++z) {
        // Vertices, cells and boundary vertices for each direction: 2 x 2 x 2 points around a
        // single cell.
        cgsize_t size[9] = {2, 2, 2, 1, 1, 1, 0, 0, 0};
        int Z = 0;
        // Counting from 1 matches the library's zone numbers, so the zone addressed as 2 is also
        // the one named "Zone 2".
        const QByteArray name = QByteArray("Zone ") + QByteArray::number(z);
        QCOMPARE(cg_zone_write(fn, B, name.constData(), size, CGNS_ENUMV(Structured), &Z), kCgnsMetadataLibOk);
    }
    body(fn, B);
    // Closing has to come before any reader opens the path, since it finishes the file on disk.
    QCOMPARE(cg_close(fn), kCgnsMetadataLibOk);
}

// A reference state at base B (zone 0) or under zone Z with the scalars.
void WriteState(int fn, int B, int Z, const QVector<SScalar> &scalars)
{
    // cg_state_write creates its node at the library's current position, so the position is set to
    // the zone or the base first.
    if (Z > 0)
        QCOMPARE(cg_goto(fn, B, "Zone_t", Z, "end"), kCgnsMetadataLibOk);
    else
        QCOMPARE(cg_goto(fn, B, "end"), kCgnsMetadataLibOk);
    QCOMPARE(cg_state_write(""), kCgnsMetadataLibOk);
    // The reference state itself (array 0) or its array number a.
    const auto toState = [&](int a) {
        if (a == 0)
            return Z > 0 ? cg_goto(fn, B, "Zone_t", Z, "ReferenceState_t", 1, "end")
                         : cg_goto(fn, B, "ReferenceState_t", 1, "end");
        // Arrays are numbered from 1 in the order they are written, which leaves 0 free to mean
        // the state itself.
        return Z > 0 ? cg_goto(fn, B, "Zone_t", Z, "ReferenceState_t", 1, "DataArray_t", a, "end")
                     : cg_goto(fn, B, "ReferenceState_t", 1, "DataArray_t", a, "end");
    };
    int a = 0;
    for (const SScalar &scalar : scalars) {
        // Raised before the write, so the first scalar gets a = 1, the number its array has in the
        // file.
        ++a;
        // Goes back to the state for each scalar, because writing the units of the one before has
        // moved the position down into that scalar's array. Without this the next array would not
        // land in the state.
        QCOMPARE(toState(0), kCgnsMetadataLibOk);
        const cgsize_t one = 1;
        QCOMPARE(cg_array_write(scalar.name, CGNS_ENUMV(RealDouble), 1, &one, &scalar.value), kCgnsMetadataLibOk);
        if (scalar.withUnits) {
            QCOMPARE(toState(a), kCgnsMetadataLibOk);
            // Units attach to the array the position is in. Mass, length and time are the same for
            // every scalar; only temperature and angle vary between the tests.
            QCOMPARE(cg_units_write(CGNS_ENUMV(Kilogram), CGNS_ENUMV(Meter), CGNS_ENUMV(Second),
                                    scalar.temperature, scalar.angle), kCgnsMetadataLibOk);
        }
    }
}

// A non-scalar array in the reference state of base B.
void WriteVectorInState(int fn, int B)
{
    QCOMPARE(cg_goto(fn, B, "end"), kCgnsMetadataLibOk);
    QCOMPARE(cg_state_write(""), kCgnsMetadataLibOk);
    QCOMPARE(cg_goto(fn, B, "ReferenceState_t", 1, "end"), kCgnsMetadataLibOk);
    const cgsize_t three = 3;
    const double values[3] = {1, 2, 3};
    // The name is one the reader looks for, but with three values it is no scalar, so it must not
    // count as a Mach number.
    QCOMPARE(cg_array_write("Mach", CGNS_ENUMV(RealDouble), 1, &three, values), kCgnsMetadataLibOk);
}

// Builds the nodes from the top down: each one is created in its parent and then entered before
// the next is written. Z = 0 means the base, as in WriteState.
void WriteGasModel(int fn, int B, int Z, const QVector<QPair<const char *, double>> &constants)
{
    // depth 0: the place, 1: its FlowEquationSet_t, 2: the GasModel_t below.
    const auto to = [&](int depth) {
        if (depth == 0)
            return Z > 0 ? cg_goto(fn, B, "Zone_t", Z, "end") : cg_goto(fn, B, "end");
        if (depth == 1)
            return Z > 0 ? cg_goto(fn, B, "Zone_t", Z, "FlowEquationSet_t", 1, "end")
                         : cg_goto(fn, B, "FlowEquationSet_t", 1, "end");
        return Z > 0 ? cg_goto(fn, B, "Zone_t", Z, "FlowEquationSet_t", 1, "GasModel_t", 1, "end")
                     : cg_goto(fn, B, "FlowEquationSet_t", 1, "GasModel_t", 1, "end");
    };
    QCOMPARE(to(0), kCgnsMetadataLibOk);
    QCOMPARE(cg_equationset_write(3), kCgnsMetadataLibOk);
    QCOMPARE(to(1), kCgnsMetadataLibOk);
    QCOMPARE(cg_model_write("GasModel_t", CGNS_ENUMV(Ideal)), kCgnsMetadataLibOk);
    QCOMPARE(to(2), kCgnsMetadataLibOk);
    const cgsize_t one = 1;
    // The position stays in the gas model between arrays, as no units are written below them, so
    // one step down serves all constants.
    for (const auto &constant : constants)
        QCOMPARE(cg_array_write(constant.first, CGNS_ENUMV(RealDouble), 1, &one, &constant.second), kCgnsMetadataLibOk);
}

// A convergence history at base B (zone 0) or zone Z with arrays of the
// given lengths, values name-index + row / 10.
void WriteHistory(int fn, int B, int Z, const QVector<QPair<const char *, int>> &arrays)
{
    if (Z > 0)
        QCOMPARE(cg_goto(fn, B, "Zone_t", Z, "end"), kCgnsMetadataLibOk);
    else
        QCOMPARE(cg_goto(fn, B, "end"), kCgnsMetadataLibOk);
    // The history is declared with the length of its longest array: lengths 3 and 5 give 5, and
    // the shorter array keeps its own 3 values.
    int longest = 0;
    for (const auto &array : arrays)
        longest = qMax(longest, array.second);
    QCOMPARE(cg_convergence_write(longest, ""), kCgnsMetadataLibOk);
    // Creating the history does not enter it, so a second step is needed before its arrays can be
    // written.
    if (Z > 0)
        QCOMPARE(cg_goto(fn, B, "Zone_t", Z, "ConvergenceHistory_t", 1, "end"), kCgnsMetadataLibOk);
    else
        QCOMPARE(cg_goto(fn, B, "ConvergenceHistory_t", 1, "end"), kCgnsMetadataLibOk);
    int index = 0;
    for (const auto &array : arrays) {
        ++index;
        // In the second array the value at i = 3 is 2.3, so a value read into the wrong column or
        // row can be told from the right one.
        std::vector<double> values;
        for (int i = 0; i < array.second; ++i)
            values.push_back(index + i / 10.0);
        const cgsize_t n = array.second;
        QCOMPARE(cg_array_write(array.first, CGNS_ENUMV(RealDouble), 1, &n, values.data()), kCgnsMetadataLibOk);
    }
}

// Five unit names of 32 characters, blank padded, as a DimensionalUnits_t holds them.
QByteArray UnitNames(std::initializer_list<const char *> names)
{
    QByteArray bytes;
    // Names follow each other without separators, in the order mass, length, time, temperature,
    // angle. Five of them make 160 bytes, which is what the {32, 5} dimensions given with them
    // call for.
    for (const char *name : names)
        bytes += QByteArray(name).leftJustified(32, ' ');
    return bytes;
}

// Runs the call and returns by how much the open counter rose. Only the difference is meaningful,
// as the counter runs on from test to test, and an open that fails counts too.
qint64 OpensDuring(const std::function<void()> &call)
{
    const qint64 before = Cgns::OpenCount();
    call();
    return Cgns::OpenCount() - before;
}

} // namespace

// Lets QVector<SScalar> travel through test data columns and QFETCH. The macro has to stand
// outside any namespace, hence its place here.
Q_DECLARE_METATYPE(SScalar)

class TestCgnsMetadata : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test runs init() before each data row as well. Rows reuse file names, so an entry
        // left from the row before must not answer for the new file.
        ClearCgnsMetadataCache();
        QVERIFY(m_dir.isValid());
    }

    void referenceUnits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("temperatureUnit");
        QTest::addColumn<int>("angleUnit");
        QTest::addColumn<bool>("withUnits");
        QTest::addColumn<double>("expected");
        // The enums go through the table as int and are cast back when the file is written.
        const int noT = CGNS_ENUMV(TemperatureUnitsNull);
        const int noA = CGNS_ENUMV(AngleUnitsNull);
        // Results are expected in radians and kelvin. An angle without units counts as degrees, so
        // 5 becomes 5 * kDegree.
        QTest::newRow("angle without units is degrees") << "AngleofAttack" << 5.0 << noT << noA << false << 5 * kDegree;
        QTest::newRow("angle in radians") << "AngleofAttack" << 5.0 << noT << int(CGNS_ENUMV(Radian)) << true << 5.0;
        QTest::newRow("angle in degrees") << "AngleofAttack" << 5.0 << noT << int(CGNS_ENUMV(Degree)) << true << 5 * kDegree;
        QTest::newRow("yaw in radians") << "AngleofYaw" << 0.25 << noT << int(CGNS_ENUMV(Radian)) << true << 0.25;
        // 20 + 273.15 = 293.15.
        QTest::newRow("celsius") << "Temperature" << 20.0 << int(CGNS_ENUMV(Celsius)) << noA << true << 293.15;
        // 491.67 * 5 / 9 = 273.15, the freezing point of water, which the Fahrenheit row reaches
        // from 32.
        QTest::newRow("rankine") << "Temperature" << 491.67 << int(CGNS_ENUMV(Rankine)) << noA << true << 273.15;
        QTest::newRow("fahrenheit") << "Temperature" << 32.0 << int(CGNS_ENUMV(Fahrenheit)) << noA << true << 273.15;
        QTest::newRow("kelvin") << "Temperature" << 300.0 << int(CGNS_ENUMV(Kelvin)) << noA << true << 300.0;
        // Without units a temperature is taken as kelvin already and stays 250.
        QTest::newRow("temperature without units") << "Temperature" << 250.0 << noT << noA << false << 250.0;
    }
    void referenceUnits()
    {
        QFETCH(QString, name);
        QFETCH(double, stored);
        QFETCH(int, temperatureUnit);
        QFETCH(int, angleUnit);
        QFETCH(bool, withUnits);
        QFETCH(double, expected);
        const QString path = m_dir.filePath(QStringLiteral("units.cgns"));
        // Kept in a variable because SScalar holds only a pointer; the bytes must outlive the
        // write below.
        const QByteArray key = name.toLatin1();
        WriteLibraryFile(path, 0, [&](int fn, int B) {
            WriteState(fn, B, 0, {{key.constData(), stored, TemperatureUnits_t(temperatureUnit),
                                   AngleUnits_t(angleUnit), withUnits}});
        });
        const SCgnsReferenceState state = GetCgnsReferenceState(path);
        // Each row fills one field; a name that is neither temperature nor yaw is looked up as the
        // angle of attack.
        const SCgnsOptionalValue &value = name == QLatin1String("Temperature") ? state.temperature
            : name == QLatin1String("AngleofYaw") ? state.angleOfYaw : state.angleOfAttack;
        QVERIFY(value.isSet);
        // Conversions may round in the last digits, so a small tolerance is allowed. On failure 17
        // digits are printed, enough to tell any two doubles apart.
        QVERIFY2(std::abs(value.value - expected) < 1e-9, qPrintable(QString::number(value.value, 'g', 17)));
    }

    // The same units laid out by hand in a file stamped 4.x.
    void referenceUnitsInVersion4File()
    {
        const QString path = m_dir.filePath(QStringLiteral("units4.cgns"));
        {
            // The writer lives in its own block so that it is destroyed before the file is read.
            CgnsFixture::CHdfCgnsWriter writer(path, 4.2f);
            const QByteArray base = writer.Base("Base", 3, 3);
            const QByteArray state = writer.Empty(base, "ReferenceState", "ReferenceState_t");
            // Stored in single precision, where 5.0 is exact, so the widened value can be compared
            // with 5.0.
            const QByteArray angle = writer.Real4(state, "AngleofAttack", "DataArray_t", {1}, {5.0});
            // Radian is the fifth name, so the angle must come back as 5.0 and not be scaled as
            // degrees.
            writer.Characters(angle, "DimensionalUnits", "DimensionalUnits_t", {32, 5},
                              UnitNames({"Kilogram", "Meter", "Second", "Kelvin", "Radian"}));
            const QByteArray temperature = writer.Real8(state, "Temperature", "DataArray_t", {1}, {20.0});
            // Only the temperature slot is named; the "Null" entries around it must not stop the
            // conversion of 20 to 293.15.
            writer.Characters(temperature, "DimensionalUnits", "DimensionalUnits_t", {32, 5},
                              UnitNames({"Null", "Null", "Null", "Celsius", "Null"}));
            // An integer array: the reader has to turn the 2 into 2.0.
            writer.Int4(state, "Mach", "DataArray_t", {1}, {2});
        }
        const SCgnsReferenceState state = GetCgnsReferenceState(path);
        QVERIFY(state.angleOfAttack.isSet);
        QCOMPARE(state.angleOfAttack.value, 5.0);
        QVERIFY(std::abs(state.temperature.value - 293.15) < 1e-9);
        QVERIFY(state.mach.isSet);
        QCOMPARE(state.mach.value, 2.0);
    }

    void velocityMagnitude_data()
    {
        QTest::addColumn<QVector<SScalar>>("scalars");
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<double>("expected");
        // sqrt(4 + 9 + 36) = 7.
        QTest::newRow("x, y and z") << QVector<SScalar>{Plain("VelocityX", 2), Plain("VelocityY", 3),
                                                       Plain("VelocityZ", 6)} << true << 7.0;
        // With x alone the magnitude is its absolute value, so -4 gives 4.
        QTest::newRow("x alone") << QVector<SScalar>{Plain("VelocityX", -4)} << true << 4.0;
        // Without x nothing is set, although 3 and 4 alone would give 5.
        QTest::newRow("y and z without x") << QVector<SScalar>{Plain("VelocityY", 3), Plain("VelocityZ", 4)}
                                           << false << 0.0;
    }
    void velocityMagnitude()
    {
        QFETCH(QVector<SScalar>, scalars);
        QFETCH(bool, isSet);
        QFETCH(double, expected);
        const QString path = m_dir.filePath(QStringLiteral("velocity.cgns"));
        WriteLibraryFile(path, 0, [&](int fn, int B) { WriteState(fn, B, 0, scalars); });
        const SCgnsReferenceState state = GetCgnsReferenceState(path);
        QCOMPARE(state.velocityMagnitude.isSet, isSet);
        // A magnitude that is not set still reads as 0.
        QCOMPARE(state.velocityMagnitude.value, expected);
        // Components that give no magnitude do not count as a value either, so a state with only y
        // and z is empty.
        QCOMPARE(state.HasAnyValue(), isSet);
    }

    void searchStopsAtFirstPlaceWithScalars()
    {
        const QString path = m_dir.filePath(QStringLiteral("places.cgns"));
        WriteLibraryFile(path, 2, [&](int fn, int B) {
            WriteState(fn, B, 0, {Plain("Mach", 0.5)});
            // Mach differs from the base and Reynolds exists only here, so either one would show
            // if the zone were merged into the base's state.
            WriteState(fn, B, 1, {Plain("Mach", 0.8), Plain("Reynolds", 1e6)});
        });
        const SCgnsReferenceState state = GetCgnsReferenceState(path);
        QCOMPARE(state.mach.value, 0.5);
        QVERIFY(!state.reynolds.isSet);
    }

    void nonScalarBaseStateLetsZonesDecide()
    {
        const QString path = m_dir.filePath(QStringLiteral("vectorbase.cgns"));
        WriteLibraryFile(path, 2, [&](int fn, int B) {
            WriteVectorInState(fn, B);
            // Zone 1 has no state at all, so the search must pass over both the base and an empty
            // zone before it finds these values.
            WriteState(fn, B, 2, {Plain("Mach", 0.8), Plain("Pressure", 101325)});
        });
        const SCgnsReferenceState state = GetCgnsReferenceState(path);
        QCOMPARE(state.mach.value, 0.8);
        QCOMPARE(state.pressure.value, 101325.0);
    }

    void gasModelSearchGoesOnUntilBothConstants()
    {
        const QString path = m_dir.filePath(QStringLiteral("gas.cgns"));
        WriteLibraryFile(path, 2, [&](int fn, int B) {
            // Each constant comes from the first place that has it. The base gives 1.4 and zone 1
            // adds the missing 287, but its 1.3 does not replace the 1.4, and the 200 in zone 2
            // comes too late. A reference state, in contrast, is taken from one place only.
            WriteGasModel(fn, B, 0, {{"SpecificHeatRatio", 1.4}});
            WriteGasModel(fn, B, 1, {{"SpecificHeatRatio", 1.3}, {"IdealGasConstant", 287.0}});
            WriteGasModel(fn, B, 2, {{"IdealGasConstant", 200.0}});
        });
        const SCgnsReferenceState state = GetCgnsReferenceState(path);
        QCOMPARE(state.specificHeatRatio.value, 1.4);
        QCOMPARE(state.idealGasConstant.value, 287.0);
        // Gas constants alone leave the fields of the reference state unset.
        QVERIFY(!state.mach.isSet);
    }

    void historiesBaseThenZones()
    {
        const QString path = m_dir.filePath(QStringLiteral("histories.cgns"));
        WriteLibraryFile(path, 2, [&](int fn, int B) {
            // The zone's history is written before the base's, so the order checked below cannot
            // come from the order of writing.
            WriteHistory(fn, B, 2, {{"RSD", 2}});
            // The blanks around "Short" must be gone from the column name.
            WriteHistory(fn, B, 0, {{" Short ", 3}, {"Long", 5}});
        });
        const QVector<SCgnsConvergenceHistory> histories = GetCgnsConvergenceHistories(path);
        QCOMPARE(histories.size(), 2);
        const SCgnsConvergenceHistory &global = histories[0];
        QCOMPARE(global.kind, QStringLiteral("GlobalConvergenceHistory"));
        QCOMPARE(global.baseName, QStringLiteral("Base"));
        QCOMPARE(global.filePath, path);
        QVERIFY(global.zoneName.isEmpty());
        QCOMPARE(GetConvergenceHistoryName(global), QStringLiteral("GlobalConvergenceHistory"));
        QCOMPARE(global.columnNames, (QStringList{"Iteration", "Short", "Long"}));
        QCOMPARE(global.columnShown, QVector<bool>(3, true));
        QCOMPARE(global.rows.size(), 5);
        for (int i = 0; i < 5; ++i) {
            // The Iteration column is not in the file; it is counted from 1, so row 0 holds 1.
            QCOMPARE(global.rows[i][0], double(i + 1));
            QCOMPARE(global.rows[i][2], 2 + i / 10.0);
            // "Short" has 3 values but "Long" makes 5 rows, so rows 3 and 4 have nothing to show
            // and hold NaN. NaN is tested with isnan because it does not equal itself.
            if (i < 3)
                QCOMPARE(global.rows[i][1], 1 + i / 10.0);
            else
                QVERIFY(std::isnan(global.rows[i][1]));
        }
        const SCgnsConvergenceHistory &zone = histories[1];
        QCOMPARE(zone.kind, QStringLiteral("ZoneConvergenceHistory"));
        QCOMPARE(zone.zoneName, QStringLiteral("Zone 2"));
        // The zone name is added in brackets; a history of the base has no zone and keeps its bare
        // kind.
        QCOMPARE(GetConvergenceHistoryName(zone), QStringLiteral("ZoneConvergenceHistory [Zone 2]"));
        QCOMPARE(zone.rows.size(), 2);
    }

    // Only 1-D arrays become columns; a history of none is left out.
    void historyArraysOfOtherShapesSkipped()
    {
        const QString path = m_dir.filePath(QStringLiteral("shapes.cgns"));
        {
            CgnsFixture::CHdfCgnsWriter writer(path, 4.0f);
            const QByteArray base = writer.Base("Base", 3, 3);
            const QByteArray global = writer.Empty(base, "GlobalConvergenceHistory", "ConvergenceHistory_t");
            // Two dimensions, so it must give no column, although it holds numbers of a usable
            // type.
            writer.Real8(global, "Matrix", "DataArray_t", {2, 2}, {1, 2, 3, 4});
            // Integers are fine as long as the array has one dimension; its length of 2 also sets
            // the number of rows.
            writer.Int4(global, "Count", "DataArray_t", {2}, {7, 8});
            const QByteArray zone = writer.Zone(base, " Zone 1 ", "Structured", 3, {2, 2, 2, 1, 1, 1, 0, 0, 0});
            const QByteArray zoneHistory = writer.Empty(zone, "ZoneConvergenceHistory", "ConvergenceHistory_t");
            writer.Real8(zoneHistory, "Matrix", "DataArray_t", {2, 2}, {1, 2, 3, 4});
        }
        const QVector<SCgnsConvergenceHistory> histories = GetCgnsConvergenceHistories(path);
        // Only the base's history is left, since the zone's holds nothing but a matrix.
        QCOMPARE(histories.size(), 1);
        QCOMPARE(histories[0].columnNames, (QStringList{"Iteration", "Count"}));
        // Each row is the iteration followed by the count.
        QCOMPARE(histories[0].rows, (QVector<QVector<double>>{{1, 7}, {2, 8}}));
        // The zone's history exists though none of it can be shown.
        ClearCgnsMetadataCache();
        // The cache was just cleared, so this reads the file again, this time without asking for
        // the histories themselves.
        QVERIFY(GetCgnsMetadata(path, false).hasHistory);
    }

    void cacheReadsOncePerVersion()
    {
        const QString path = m_dir.filePath(QStringLiteral("cached.cgns"));
        WriteLibraryFile(path, 1, [&](int fn, int B) {
            WriteState(fn, B, 0, {Plain("Mach", 0.3)});
            WriteHistory(fn, B, 1, {{"RSD", 4}});
        });
        // The first request opens the file and learns that a history exists, but does not load it.
        QCOMPARE(OpensDuring([&] { QVERIFY(GetCgnsMetadata(path, false).hasHistory); }), 1);
        // The entry has no histories yet, so asking for them costs one more open.
        QCOMPARE(OpensDuring([&] { QCOMPARE(GetCgnsMetadata(path, true).histories.size(), 1); }), 1);
        // The fuller entry now serves both kinds of request.
        QCOMPARE(OpensDuring([&] {
                     QCOMPARE(GetCgnsMetadata(path, true).histories.size(), 1);
                     QCOMPARE(GetCgnsMetadata(path, false).referenceState.mach.value, 0.3);
                 }), 0);

        // A new modification time, then a new size with the old time.
        QFile file(path);
        // Qt can set a file's time only while the file is open.
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
        // A single millisecond must be enough to make the entry stale.
        QVERIFY(file.setFileTime(modified.addMSecs(1), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(OpensDuring([&] { GetCgnsMetadata(path, false); }), 1);
        // The reread has replaced the old entry, so the new time is served without another open.
        QCOMPARE(OpensDuring([&] { GetCgnsMetadata(path, false); }), 0);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(16, '\0'));
        QVERIFY(file.setFileTime(modified.addMSecs(1), QFileDevice::FileModificationTime));
        file.close();
        // The bytes added at the end do not disturb the stored data, so the reread still finds
        // 0.3.
        QCOMPARE(OpensDuring([&] { QCOMPARE(GetCgnsMetadata(path, false).referenceState.mach.value, 0.3); }), 1);
    }

    // Once the file is known to hold no history, asking for histories reads
    // nothing more, whichever request came first.
    void fileWithoutHistoriesReadOnce_data()
    {
        QTest::addColumn<bool>("firstWithHistories");
        QTest::newRow("first without histories") << false;
        QTest::newRow("first with histories") << true;
    }
    void fileWithoutHistoriesReadOnce()
    {
        QFETCH(bool, firstWithHistories);
        const QString path = m_dir.filePath(QStringLiteral("nohistory.cgns"));
        WriteLibraryFile(path, 1, [&](int fn, int B) { WriteState(fn, B, 0, {Plain("Mach", 0.3)}); });
        // Either way of asking takes one open, which also settles that there is no history.
        QCOMPARE(OpensDuring([&] { QVERIFY(!GetCgnsMetadata(path, firstWithHistories).hasHistory); }), 1);
        // Known absence counts as an answer, so even an entry made without histories is not read
        // again.
        QCOMPARE(OpensDuring([&] {
                     QVERIFY(GetCgnsConvergenceHistories(path).isEmpty());
                     QCOMPARE(GetCgnsMetadata(path, false).referenceState.mach.value, 0.3);
                 }), 0);
    }

    void unopenableFileLoggedNeverCached_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Empty content stands for no file at all: the test then creates none.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not HDF5") << QByteArray("CGNS? no, plain text\n");
    }
    void unopenableFileLoggedNeverCached()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QStringLiteral("broken.cgns"));
        // Removes what another data row left, or the "missing" row could find a file.
        QFile::remove(path);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        CDebugLog::Instance()->SetLevelFunction([]() -> qint64 { return 2; });
        TestLog::Start();
        // A check that fails in this lambda returns from the lambda only, so the log collector and
        // the level function below are still put back.
        qint64 opens = OpensDuring([&] {
            const SCgnsMetadata metadata = GetCgnsMetadata(path, true);
            QVERIFY(!metadata.referenceState.HasAnyValue());
            QVERIFY(metadata.histories.isEmpty());
            // historiesLoaded stays false although histories were asked for, so a failed read
            // cannot pass for a file without any.
            QVERIFY(!metadata.hasHistory && !metadata.historiesLoaded);
        });
        TestLog::Stop();
        CDebugLog::Instance()->SetLevelFunction(nullptr);
        // Compared only after the log state is restored, because a failing check leaves the test
        // at once.
        QCOMPARE(opens, 1);
        QVERIFY2(TestLog::Logged(QStringLiteral("CGNS: could not open %1 for metadata - ").arg(path)),
                 TestLog::All().constData());
        // A second open shows that the failure was not stored, so a file that becomes readable
        // later can be picked up.
        QCOMPARE(OpensDuring([&] { GetCgnsMetadata(path, false); }), 1);
    }

    void fullCacheReadsNewPathsAndRefreshesOldOnes()
    {
        const QString stored = m_dir.filePath(QStringLiteral("stored.cgns"));
        const QString late = m_dir.filePath(QStringLiteral("late.cgns"));
        for (const QString &path : {stored, late})
            WriteLibraryFile(path, 0, [&](int fn, int B) { WriteState(fn, B, 0, {Plain("Mach", 0.7)}); });
        // Takes the first place in the table, which the loop below counts on.
        GetCgnsMetadata(stored, false);
        {
            // Fill the rest of the table through one open file under other keys.
            QMutexLocker lock(&GetCgnsMutex());
            int fileIndex = -1;
            QCOMPARE(Cgns::Open(stored, &fileIndex), int(Cgns::CG_OK));
            // Starts at 1 because the stored file already has an entry: limit - 1 fillers make the
            // table exactly full. The filler paths are keys only; no such files are created.
            for (int i = 1; i < kCgnsMetadataCacheLimit; ++i)
                PrimeCgnsMetadata(fileIndex, m_dir.filePath(QStringLiteral("filler-%1.cgns").arg(i)));
            Cgns::Close(fileIndex);
        }
        QCOMPARE(OpensDuring([&] { QCOMPARE(GetCgnsMetadata(late, false).referenceState.mach.value, 0.7); }), 1);
        // Opened again, since a full table takes in no new path; the answer is right but not kept.
        QCOMPARE(OpensDuring([&] { GetCgnsMetadata(late, false); }), 1);
        // The older entry was not pushed out to make room for the late file.
        QCOMPARE(OpensDuring([&] { GetCgnsMetadata(stored, false); }), 0);

        QFile file(stored);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(5),
                                 QFileDevice::FileModificationTime));
        file.close();
        // A path that already has an entry may replace it even when the table is full: one open
        // for the changed file, then none.
        QCOMPARE(OpensDuring([&] { GetCgnsMetadata(stored, true); }), 1);
        QCOMPARE(OpensDuring([&] { GetCgnsMetadata(stored, true); }), 0);
    }

    void listCgnsFiles()
    {
        QTemporaryDir dir;
        // The files stay empty, as listing goes by name and does not need valid content. Each is
        // closed when its QFile goes out of scope.
        const auto touch = [&](const QString &name) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
        // b is created before a, so the sorted order expected below cannot come from the order of
        // creation.
        touch(QStringLiteral("b.cgns"));
        touch(QStringLiteral("a.cgns"));
        touch(QStringLiteral("notes.txt"));
        touch(QStringLiteral("sub/c.cgns"));
        touch(QStringLiteral("elsewhere/d.cgns"));
        // A linked folder must not be entered, or d.cgns would be listed twice, the second time
        // under "linked".
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("linked"))));
        // Makes sure the link really leads to the folder; a broken one would be left out of the
        // list for another reason.
        QVERIFY(QDir(dir.filePath(QStringLiteral("linked"))).exists());
        const QStringList expected{dir.filePath(QStringLiteral("a.cgns")), dir.filePath(QStringLiteral("b.cgns")),
                                   dir.filePath(QStringLiteral("elsewhere/d.cgns")),
                                   dir.filePath(QStringLiteral("sub/c.cgns"))};
        QCOMPARE(ListCgnsFiles(dir.path()), expected);
        QCOMPARE(FindFirstCgnsFile(dir.path()), expected.first());
        // A folder that does not exist gives empty results, not an error.
        QVERIFY(ListCgnsFiles(dir.filePath(QStringLiteral("missing"))).isEmpty());
        QVERIFY(FindFirstCgnsFile(dir.filePath(QStringLiteral("missing"))).isEmpty());
    }

    void folderFunctionsTakeFirstFileWithData()
    {
        QTemporaryDir dir;
        WriteLibraryFile(dir.filePath(QStringLiteral("a.cgns")), 1, [](int, int) {});
        WriteLibraryFile(dir.filePath(QStringLiteral("b.cgns")), 1, [](int fn, int B) {
            WriteState(fn, B, 0, {Plain("Mach", 0.9)});
        });
        WriteLibraryFile(dir.filePath(QStringLiteral("c.cgns")), 1, [](int fn, int B) {
            WriteState(fn, B, 0, {Plain("Mach", 0.1)});
            WriteHistory(fn, B, 0, {{"RSD", 3}});
        });
        // The empty a.cgns is passed over and b.cgns wins with 0.9, though c.cgns has a Mach
        // number too.
        QCOMPARE(GetFolderReferenceState(dir.path()).mach.value, 0.9);
        // Each kind of data is searched for on its own: b.cgns gave the state but has no history,
        // so this one comes from c.cgns.
        const QVector<SCgnsConvergenceHistory> histories = GetFolderConvergenceHistories(dir.path());
        QCOMPARE(histories.size(), 1);
        QCOMPARE(histories[0].filePath, dir.filePath(QStringLiteral("c.cgns")));
        QVERIFY(!GetFolderReferenceState(m_dir.filePath(QStringLiteral("nothing"))).HasAnyValue());
    }

    void structuredFile_data()
    {
        QTest::addColumn<int>("zoneType");
        QTest::addColumn<bool>("structured");
        QTest::addColumn<bool>("found");
        QTest::newRow("structured") << int(CGNS_ENUMV(Structured)) << true << true;
        QTest::newRow("unstructured") << int(CGNS_ENUMV(Unstructured)) << false << true;
        // Zero is used here as the mark for a base without zones; the result is then not
        // structured and not found.
        QTest::newRow("no zone") << 0 << false << false;
    }
    void structuredFile()
    {
        QFETCH(int, zoneType);
        QFETCH(bool, structured);
        QFETCH(bool, found);
        const QString path = m_dir.filePath(QStringLiteral("zonetype.cgns"));
        WriteLibraryFile(path, 0, [&](int fn, int B) {
            if (zoneType == 0)
                return;
            const bool isStructured = zoneType == CGNS_ENUMV(Structured);
            // A structured zone uses all nine numbers, 2 x 2 x 2 points and one cell. An
            // unstructured one uses the first three: 8 vertices, 1 cell, 0 boundary vertices.
            cgsize_t size[9] = {isStructured ? 2 : 8, isStructured ? 2 : 1, isStructured ? 2 : 0, 1, 1, 1, 0, 0, 0};
            int Z = 0;
            QCOMPARE(cg_zone_write(fn, B, "Zone", size, ZoneType_t(zoneType), &Z), kCgnsMetadataLibOk);
        });
        // Starts as the opposite of the expected answer, so a flag the function never sets fails
        // the test.
        bool isFound = !found;
        QCOMPARE(IsStructuredCgnsFile(path, &isFound), structured);
        QCOMPARE(isFound, found);
        // In the rows with a zone the flag is true from the call before, so a missing file has to
        // set it back to false.
        QCOMPARE(IsStructuredCgnsFile(m_dir.filePath(QStringLiteral("missing.cgns")), &isFound), false);
        QVERIFY(!isFound);
    }

    void referenceVelocity_data()
    {
        QTest::addColumn<QVector<SScalar>>("scalars");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        // The magnitude goes first: 30, not 2 * 340 = 680.
        QTest::newRow("magnitude") << QVector<SScalar>{Plain("VelocityX", 30), Plain("Mach", 2),
                                                       Plain("VelocitySound", 340)} << true << 30.0;
        QTest::newRow("mach times sound speed") << QVector<SScalar>{Plain("Mach", 2), Plain("VelocitySound", 340)}
                                                << true << 680.0;
        // A magnitude of 0 is set but not usable. With no sound speed to multiply by, the Mach
        // number itself is returned.
        QTest::newRow("zero magnitude falls to mach") << QVector<SScalar>{Plain("VelocityX", 0), Plain("Mach", 0.5)}
                                                      << true << 0.5;
        QTest::newRow("mach alone") << QVector<SScalar>{Plain("Mach", 0.5)} << true << 0.5;
        // A sound speed alone is not enough, and a Mach number of 0 counts as none.
        QTest::newRow("nothing usable") << QVector<SScalar>{Plain("VelocitySound", 340), Plain("Mach", 0)}
                                        << false << 0.0;
    }
    void referenceVelocity()
    {
        QFETCH(QVector<SScalar>, scalars);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        const QString path = m_dir.filePath(QStringLiteral("refvelocity.cgns"));
        WriteLibraryFile(path, 0, [&](int fn, int B) { WriteState(fn, B, 0, scalars); });
        bool isOk = !ok;
        QCOMPARE(GetReferenceVelocity(GetCgnsReferenceState(path), &isOk), expected);
        QCOMPARE(isOk, ok);
        // The flag is optional; a null pointer must give the same value.
        QCOMPARE(GetReferenceVelocity(GetCgnsReferenceState(path), nullptr), expected);
    }

    // The grid scan leaves the reference state in the cache; readers on
    // several threads meanwhile agree with it.
    void gridScanPrimesAndThreadsAgree()
    {
        const QString path = m_dir.filePath(QStringLiteral("unstructured.cgns"));
        WriteLibraryFile(path, 0, [&](int fn, int B) {
            // An unstructured zone with 4 vertices, 1 cell and no boundary vertices.
            cgsize_t size[3] = {4, 1, 0};
            int Z = 0, C = 0, S = 0;
            QCOMPARE(cg_zone_write(fn, B, "Tet", size, CGNS_ENUMV(Unstructured), &Z), kCgnsMetadataLibOk);
            const double x[4] = {0, 1, 0, 0}, y[4] = {0, 0, 1, 0}, z[4] = {0, 0, 0, 1};
            cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", x, &C);
            cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateY", y, &C);
            cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateZ", z, &C);
            // Vertices are numbered from 1 in CGNS.
            const cgsize_t tet[4] = {1, 2, 3, 4};
            QCOMPARE(cg_section_write(fn, B, Z, "Cells", CGNS_ENUMV(TETRA_4), 1, 1, 0, tet, &S), kCgnsMetadataLibOk);
            WriteState(fn, B, 0, {Plain("Mach", 0.6), Plain("VelocityX", 200)});
            // The helper was told to write no zones, so the tetrahedron's zone is number 1.
            WriteHistory(fn, B, 1, {{"RSD", 1000}});
        });
        QSet<QString> names;
        CGridIO().ScanUnstructuredGridFile(path, names);
        // No open at all after the scan means the scan itself filled the cache. It noted that a
        // history exists but left its 1000 rows unread.
        QCOMPARE(OpensDuring([&] {
                     const SCgnsMetadata metadata = GetCgnsMetadata(path, false);
                     QCOMPARE(metadata.referenceState.mach.value, 0.6);
                     QVERIFY(metadata.hasHistory);
                     QVERIFY(!metadata.historiesLoaded);
                 }), 0);

        // The threads start with an empty cache, so several of them may have to fill it at the
        // same time.
        ClearCgnsMetadataCache();
        QThreadPool pool;
        pool.setMaxThreadCount(6);
        QVector<QFuture<QPair<double, int>>> answers;
        for (int round = 0; round < 24; ++round) {
            // The path and round are copied, as the task runs later on another thread. Tasks only
            // return values; the comparing is done on the test's own thread.
            answers.append(QtConcurrent::run(&pool, [path, round]() {
                // Rounds 0, 4, 8, 12, 16 and 20 scan the grid, and rounds 0, 6, 12 and 18 clear
                // the cache, so both happen while other tasks read.
                if (round % 4 == 0) {
                    QSet<QString> found;
                    CGridIO().ScanUnstructuredGridFile(path, found);
                }
                if (round % 6 == 0)
                    ClearCgnsMetadataCache();
                const SCgnsMetadata metadata = GetCgnsMetadata(path, round % 2 == 0);
                // -1 marks histories that did not arrive and can never match the 1000 expected.
                const int rows = metadata.histories.isEmpty() ? -1 : metadata.histories[0].rows.size();
                // Odd rounds did not ask for histories and report 1000 themselves, so one check
                // fits every answer.
                return qMakePair(metadata.referenceState.velocityMagnitude.value, round % 2 == 0 ? rows : 1000);
            }));
        }
        for (QFuture<QPair<double, int>> &answer : answers) {
            // result() waits for its task. VelocityX is the only component, so the magnitude is
            // 200.
            QCOMPARE(answer.result().first, 200.0);
            QCOMPARE(answer.result().second, 1000);
        }
    }

private:
    // One folder for the whole test object, deleted with it; tests that list a folder make their
    // own so that files left here do not show up.
    QTemporaryDir m_dir;
};

// Runs the tests without a GUI application. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCgnsMetadata)
#include "tst_cgnsmetadata.moc"
