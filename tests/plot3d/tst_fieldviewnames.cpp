// FieldView colour-map codes and function names translated into the
// program's colormap and variable names.

#include "modules/plot3d/restart/fieldviewrestart.h"

#include <QtTest>

#include <atomic>
#include <thread>

// Checks the two static lookups of SFieldViewRestart, from a colour-map code and from a function
// name, against expected texts. Qt Test runs private slots in the order they are declared, so the
// two-thread test comes before the table tests and meets the lookups before anything else in the
// process has used them. Its threads only count differing answers, and the main thread judges the
// sum after both have ended. The table tests then go through the rows one by one, including
// unknown codes and names.
class TestFieldViewNames : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: it makes the process's first lookups.
    void firstLookupFromTwoThreads();
    void colormapName_data();
    void colormapName();
    void functionName_data();
    void functionName();
};

namespace
{

// Every row of both tables looked up; the number of answers that differ.
int LookupMismatches()
{
    // The table is a local of each call, so two threads running this function share nothing here
    // except the lookups under test.
    const struct
    {
        int code;
        const char *name;
    } colormaps[] = {{1, "RGB LINEAR"}, {2, "GRAY"},    {6, "ZEBRA"},   {8, "NASA1"},   {9, "NASA2"},
                     {35, "HOT"},       {51, "Inferno"}, {52, "Magma"}, {53, "Plasma"}, {54, "Viridis"}};
    int mismatches = 0;
    // Each comparison yields a bool that is added as 0 or 1, so the result is 0 when all lookups
    // agree and 13 when all ten codes and three names differ.
    for (const auto &row : colormaps)
        mismatches += SFieldViewRestart::ColormapName(row.code) != QLatin1String(row.name);
    mismatches += SFieldViewRestart::FunctionName("Density [PLOT3D]") != QLatin1String("R");
    mismatches += SFieldViewRestart::FunctionName("momentum-vectors [plot3d]") != QLatin1String("Momentum");
    mismatches += SFieldViewRestart::FunctionName("speed of sound [plot3d]") != QLatin1String("C[Q]");
    return mismatches;
}

} // namespace

void TestFieldViewNames::firstLookupFromTwoThreads()
{
    std::atomic<int> ready{0};
    std::atomic<int> mismatches{0};
    // Each thread reports itself and then spins until the count is 2, so neither begins its
    // lookups before the other is running and the first calls overlap as closely as possible.
    const auto run = [&] {
        ++ready;
        while (ready.load() < 2) {
        }
        mismatches += LookupMismatches();
    };
    std::thread first(run);
    // The second thread has to be started before the first is joined: the first one spins until
    // both have arrived, so joining it earlier would wait forever.
    std::thread second(run);
    first.join();
    second.join();
    // Compared on the main thread once both threads are done. Neither adds a negative number, so a
    // sum of 0 means that both saw only correct answers.
    QCOMPARE(mismatches.load(), 0);
}

void TestFieldViewNames::colormapName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1") << 1 << "RGB LINEAR";
    QTest::newRow("2") << 2 << "GRAY";
    QTest::newRow("6") << 6 << "ZEBRA";
    QTest::newRow("8") << 8 << "NASA1";
    QTest::newRow("9") << 9 << "NASA2";
    QTest::newRow("35") << 35 << "HOT";
    QTest::newRow("51") << 51 << "Inferno";
    QTest::newRow("52") << 52 << "Magma";
    QTest::newRow("53") << 53 << "Plasma";
    QTest::newRow("54") << 54 << "Viridis";
    // Codes outside the table give the same name as code 1. The rows try both sides of the range,
    // -1 and 55, and the gap at 3.
    QTest::newRow("0, unknown") << 0 << "RGB LINEAR";
    QTest::newRow("3, unknown") << 3 << "RGB LINEAR";
    QTest::newRow("-1, unknown") << -1 << "RGB LINEAR";
    QTest::newRow("55, unknown") << 55 << "RGB LINEAR";
}

void TestFieldViewNames::colormapName()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(SFieldViewRestart::ColormapName(code), expected);
}

void TestFieldViewNames::functionName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const char *const rows[][2] = {
        {"density [plot3d]", "R"},
        {"x momentum [plot3d]", "RU"},
        {"x-momentum [plot3d]", "RU"},
        {"y momentum [plot3d]", "RV"},
        {"y-momentum [plot3d]", "RV"},
        {"z momentum [plot3d]", "RW"},
        {"z-momentum [plot3d]", "RW"},
        {"stagnation energy [plot3d]", "RE"},
        {"stagnation-energy [plot3d]", "RE"},
        {"u velocity [plot3d]", "U"},
        {"u-velocity [plot3d]", "U"},
        {"v velocity [plot3d]", "V"},
        {"v-velocity [plot3d]", "V"},
        {"w velocity [plot3d]", "W"},
        {"w-velocity [plot3d]", "W"},
        {"velocity magnitude [plot3d]", "Vmag[Q]"},
        {"velocity-magnitude [plot3d]", "Vmag[Q]"},
        {"pressure [plot3d]", "P[Q]"},
        {"temperature [plot3d]", "T[Q]"},
        {"mach number [plot3d]", "M[Q]"},
        {"mach-number [plot3d]", "M[Q]"},
        {"speed of sound [plot3d]", "C[Q]"},
        {"speed-of-sound [plot3d]", "C[Q]"},
        {"velocity [plot3d]", "Velocity"},
        {"momentum [plot3d]", "Momentum"},
        {"momentum vectors [plot3d]", "Momentum"},
        {"momentum-vectors [plot3d]", "Momentum"},
        // The lookup ignores case.
        {"PRESSURE [Plot3D]", "P[Q]"},
        {"X-Momentum [plot3d]", "RU"},
        // Unknown names come back as they are, in their own case.
        {"pressure", "pressure"},
        {"Pressure", "Pressure"},
        {"pressure [plot3d] ", "pressure [plot3d] "},
        {"", ""},
    };
    // The name under test doubles as the row's tag. An empty name starts with its terminator, so
    // the condition is false and the tag becomes "empty".
    for (const auto &row : rows)
        QTest::newRow(row[0][0] ? row[0] : "empty") << QString(row[0]) << QString(row[1]);
}

void TestFieldViewNames::functionName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SFieldViewRestart::FunctionName(name), expected);
}

QTEST_GUILESS_MAIN(TestFieldViewNames)
#include "tst_fieldviewnames.moc"
