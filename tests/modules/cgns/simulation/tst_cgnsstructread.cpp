// Reading and checking a structured CGNS file or numbered series before it
// is loaded, the names its fields and boundary types are shown under, and
// the free-stream answers taken from a reference state.

#include "cgnsstructfixture.h"

#include "core/debuglog.h"
#include "grid/gridio/gridfilecaches.h"
#include "modules/cgns/cgnsstructsimulation.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace CgnsStructFixture;

namespace
{
// The log level in force for the whole run; the series test expects the reader's warning to reach
// the Qt message handler under it.
qint64 ReadLevelTwo()
{
    return 2;
}

// A Qt message handler is a plain function without an object, so the texts it collects live in
// this static list.
QStringList &CgnsReadMessages()
{
    static QStringList messages;
    return messages;
}

// Keeps the text alone. While it is installed, messages are not printed, as it does not pass them
// on.
void CollectCgnsReadMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    CgnsReadMessages().append(text);
}

SZoneSetup ReadZone(int ni, int nj, int nk, const QStringList &fields)
{
    SZoneSetup zone;
    zone.ni = ni, zone.nj = nj, zone.nk = nk, zone.fields = fields;
    return zone;
}

// The same five names that variableNames_data maps to short variables.
const QStringList kConservative{"Density", "MomentumX", "MomentumY", "MomentumZ", "EnergyStagnationDensity"};

// Builds a reference state from the short keys of the free-stream rows, for example {"P", 2.0}
// sets the pressure. A key not listed here is skipped without notice, so a misspelt one leaves its
// value unset.
SCgnsReferenceState State(const QList<QPair<QString, double>> &values)
{
    SCgnsReferenceState state;
    for (const auto &value : values) {
        if (value.first == QLatin1String("gamma"))
            state.specificHeatRatio.Set(value.second);
        else if (value.first == QLatin1String("R"))
            state.idealGasConstant.Set(value.second);
        else if (value.first == QLatin1String("P"))
            state.pressure.Set(value.second);
        else if (value.first == QLatin1String("rho"))
            state.density.Set(value.second);
        else if (value.first == QLatin1String("T"))
            state.temperature.Set(value.second);
        else if (value.first == QLatin1String("V"))
            state.velocityMagnitude.Set(value.second);
        else if (value.first == QLatin1String("M"))
            state.mach.Set(value.second);
    }
    return state;
}
} // namespace

using ValueList = QList<QPair<QString, double>>;
// Needed to carry the list through a test data column. The alias is required because the comma in
// the template arguments would split the macro's argument.
Q_DECLARE_METATYPE(ValueList)

class TestCgnsStructRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CDebugLog::Instance()->SetLevelFunction(&ReadLevelTwo);
    }
    // Takes the level function out again, so the log does not keep a pointer to a function of this
    // test.
    void cleanupTestCase() { CDebugLog::Instance()->SetLevelFunction(nullptr); }

    // The zones column also chooses the kind of file: -1 writes bytes that are not CGNS, 0 writes
    // a base without zones. An empty name writes nothing, so the path does not exist.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("cellDim");
        QTest::addColumn<int>("zones");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << "" << 3 << 1 << "The selected CGNS file does not exist.";
        // Only the cell dimension is lowered; the physical dimension keeps the fixture's default,
        // hence the 3 in the text.
        QTest::newRow("2-D") << "flat.cgns" << 2 << 1
                             << "This CGNS file is 2-D (CellDimension 2, PhysicalDimension 3). "
                                "The structured CGNS reader supports 3-D grids only.";
        QTest::newRow("no zones") << "empty.cgns" << 3 << 0 << "The structured CGNS file has no zones.";
        QTest::newRow("not a CGNS file") << "junk.cgns" << 3 << -1 << "Failed to read the structured CGNS grid.";
    }
    // Follows a refusal through reading and loading: the reader reports the error, and the
    // simulation stays empty. Where a file exists, format code 42 is expected for the 3-D file
    // without zones, but not for the 2-D or junk file.
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(int, cellDim);
        QFETCH(int, zones);
        QFETCH(QString, error);
        QString path = m_dir.filePath(QStringLiteral("absent.cgns"));
        if (zones < 0) {
            path = m_dir.filePath(name);
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            // The fill byte is not the start of a CGNS container, and 4096 of them make the file
            // long enough that it is not refused merely for being empty.
            QVERIFY(junk.write(QByteArray(4096, '\x89')) == 4096);
        } else if (!name.isEmpty()) {
            path = m_dir.filePath(name);
            SFileSetup setup;
            SBaseSetup base;
            base.cellDim = cellDim;
            for (int z = 0; z < zones; ++z)
                base.zones.append(ReadZone(3, 3, 3, {"Pressure"}));
            setup.bases.append(base);
            QVERIFY(WriteStructuredCgns(path, setup));
        }
        const SStructuredCgnsData data = ReadStructuredCgnsFile(path);
        QCOMPARE(data.error, error);
        // The path is reported on failure too, while the list of time step files stays empty.
        QCOMPARE(data.path, path);
        QVERIFY(data.timeStepFiles.isEmpty());

        CCgnsStructSimulation simulation;
        // Loading refused data must return false and leave neither items nor a grid file name
        // behind.
        QVERIFY(!simulation.LoadCgnsData(data, false));
        QCOMPARE(simulation.GetItemCount(), 0);
        QVERIFY(simulation.GetString(QStringLiteral("GridFile"), QString()).isEmpty());
        // A refused file is not taken for a CGNS file by later readers.
        if (QFileInfo::exists(path))
            QCOMPARE(CGridFileCaches::Instance()->FindFormatCode(path) == 42, zones >= 0 && cellDim == 3);
    }

    // A file that is not part of a series is still given as a list of one step, with time code -1.
    // The second zone has no fields and other dimensions, which must not cause a refusal or a
    // warning.
    void singleFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("single.cgns"));
        QVERIFY(WriteStructuredCgns(path, OneBase({ReadZone(3, 2, 2, kConservative), ReadZone(2, 4, 3, {})})));
        const SStructuredCgnsData data = ReadStructuredCgnsFile(path);
        QVERIFY2(data.error.isEmpty(), qPrintable(data.error));
        // The dimensions are vertex counts in zone order, and the file index list counts the zones
        // from 0.
        QCOMPARE(data.blockDims, (QVector<IVector3D>{IVector3D(3, 2, 2), IVector3D(2, 4, 3)}));
        QCOMPARE(data.gridRecord.GetInt64List(QStringLiteral("FileIndexList"), {}), (QVector<qint64>{0, 1}));
        QCOMPARE(data.timeStepFiles, QStringList{path});
        QCOMPARE(data.timeCodes, QVector<qint64>{-1});
        QVERIFY(!data.isTimeSeries);
        QVERIFY(data.warning.isEmpty());
    }

    // A series of three: the middle file has another field list, or other
    // block sizes; whichever file is chosen is kept.
    void series_data()
    {
        // The chosen and codes columns hold file numbers counted from 1. Files 1 and 3 are alike
        // and file 2 is the odd one, so choosing 1 or 3 keeps {1, 3} and choosing 2 keeps {2}.
        // Only a differing field list is expected to produce a warning.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("otherFields");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QVector<qint64>>("codes");
        QTest::addColumn<bool>("warned");
        QTest::newRow("extra field, first chosen") << "fields" << true << 1 << QVector<qint64>{1, 3} << true;
        QTest::newRow("extra field, last chosen") << "fieldsb" << true << 3 << QVector<qint64>{1, 3} << true;
        QTest::newRow("extra field file chosen") << "fieldsc" << true << 2 << QVector<qint64>{2} << true;
        QTest::newRow("other sizes") << "sizes" << false << 1 << QVector<qint64>{1, 3} << false;
        QTest::newRow("other sizes chosen") << "sizesb" << false << 2 << QVector<qint64>{2} << false;
    }
    void series()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, otherFields);
        QFETCH(int, chosen);
        QFETCH(QVector<qint64>, codes);
        QFETCH(bool, warned);
        // A fresh directory for each row, so that the three files written here are the only
        // candidates for the series.
        QTemporaryDir dir;
        QStringList files;
        for (int n = 1; n <= 3; ++n) {
            const QString path = dir.filePath(QStringLiteral("%1%2.cgns").arg(prefix).arg(n));
            SZoneSetup zone = ReadZone(3, 2, 2, {"Density", "Pressure"});
            if (n == 2 && otherFields)
                zone.fields.append(QStringLiteral("Temperature"));
            // Makes file 2 a 3 x 2 x 3 block while its field list stays the same, so size is the
            // single difference.
            if (n == 2 && !otherFields)
                zone.nk = 3;
            QVERIFY(WriteStructuredCgns(path, OneBase({zone})));
            files.append(path);
        }
        // The list is static and would otherwise still hold the warnings of earlier rows.
        CgnsReadMessages().clear();
        const QtMessageHandler previous = qInstallMessageHandler(CollectCgnsReadMessage);
        const SStructuredCgnsData data = ReadStructuredCgnsFile(files[chosen - 1]);
        // The previous handler is put back before the first check. A failing check returns from
        // the function at once and would leave the collecting handler installed.
        qInstallMessageHandler(previous);
        QVERIFY2(data.error.isEmpty(), qPrintable(data.error));
        // One remaining file is not a series: with codes {2} the result must look like a single
        // file, with time code -1.
        QCOMPARE(data.isTimeSeries, codes.size() >= 2);
        if (codes.size() >= 2) {
            QCOMPARE(data.timeCodes, codes);
            QStringList expected;
            // File numbers start at 1 and the list at 0, so code 3 is files[2].
            for (qint64 code : codes)
                expected.append(files[int(code - 1)]);
            QCOMPARE(data.timeStepFiles, expected);
        } else {
            QCOMPARE(data.timeCodes, QVector<qint64>{-1});
            QCOMPARE(data.timeStepFiles, QStringList{files[chosen - 1]});
        }
        // Files left out because of their block sizes are dropped silently, so here the warning
        // must be empty and the rest does not apply.
        if (!warned) {
            QVERIFY2(data.warning.isEmpty(), qPrintable(data.warning));
            return;
        }
        // Against the middle file both others differ in their fields.
        const QStringList skipped = chosen == 2 ? QStringList{QFileInfo(files[0]).fileName(), QFileInfo(files[2]).fileName()}
                                                : QStringList{QFileInfo(files[1]).fileName()};
        // With file 1 of the prefix "fields" chosen, the text begins with "1 file(s)", names
        // 'fields1.cgns' as the one compared against and ends with "fields2.cgns.". The last two
        // strings go into one arg call, so a percent sign in a file name is not taken for a
        // placeholder.
        const QString expectedWarning =
            QStringLiteral("%1 file(s) in this time series were skipped because their FlowSolution field list "
                           "differs from '%2': %3.")
                .arg(skipped.size())
                .arg(QFileInfo(files[chosen - 1]).fileName(), skipped.join(QStringLiteral(", ")));
        QCOMPARE(data.warning, expectedWarning);
        // The filter looks for the text inside the collected messages, so other messages, or text
        // around it, do not disturb the check.
        QVERIFY(!CgnsReadMessages().filter(QStringLiteral("CGNS (Structured): ") + expectedWarning).isEmpty());
    }

    // Conservative names are translated and others pass through unchanged. The match is
    // case-sensitive: "density" stays as it is, although "Density" becomes "R".
    void variableNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("variable");
        QTest::newRow("Density") << "Density" << "R";
        QTest::newRow("MomentumX") << "MomentumX" << "RU";
        QTest::newRow("MomentumY") << "MomentumY" << "RV";
        QTest::newRow("MomentumZ") << "MomentumZ" << "RW";
        QTest::newRow("EnergyStagnationDensity") << "EnergyStagnationDensity" << "RE";
        QTest::newRow("Pressure") << "Pressure" << "Pressure";
        QTest::newRow("case kept") << "density" << "density";
    }
    void variableNames()
    {
        QFETCH(QString, field);
        QFETCH(QString, variable);
        QCOMPARE(CCgnsStructSimulation::VariableNameOfField(field), variable);
    }

    // A leading "BC" is dropped and a space goes in where a new capitalised word starts:
    // BCWallViscous becomes "Wall Viscous". Capitals in a row stay together, so WallBC becomes
    // "Wall BC" and not "Wall B C".
    void typeTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("BCWallViscous") << "BCWallViscous" << "Wall Viscous";
        QTest::newRow("BCSymmetryPlane") << "BCSymmetryPlane" << "Symmetry Plane";
        QTest::newRow("FamilySpecified") << "FamilySpecified" << "Family Specified";
        QTest::newRow("BCFarfield") << "BCFarfield" << "Farfield";
        QTest::newRow("UserDefined") << "UserDefined" << "User Defined";
        QTest::newRow("upper-case run") << "BCWallViscousHeatFlux" << "Wall Viscous Heat Flux";
        QTest::newRow("BC kept when not leading") << "WallBC" << "Wall BC";
    }
    void typeTexts()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QCOMPARE(CCgnsStructSimulation::BoundaryTypeText(type), text);
    }

    // The mach column is the simulation's own record, with 0 meaning not stored; a file's Mach
    // number is the key M in the values. Fallbacks are gamma 1.4, R 287.22, pressure 1 / gamma,
    // density 1 and velocity 1. In rows with file values, the gas flag is true whenever the file
    // has no usable gamma.
    void freeStream_data()
    {
        QTest::addColumn<ValueList>("values");
        QTest::addColumn<double>("mach");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<double>("gasConstant");
        QTest::addColumn<double>("pressure");
        QTest::addColumn<double>("density");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("gasAssumed");
        QTest::addColumn<bool>("freeStreamAssumed");
        // Without a reference state the answers are the PLOT3D simulation's:
        // its gas constants are not assumed, its free stream only without a
        // usable Mach number.
        QTest::newRow("none") << ValueList{} << 0.0 << 1.4 << 287.22 << 1.0 / 1.4 << 1.0 << 1.0 << false << true;
        // A usable recorded Mach number becomes the velocity, 0.8, and clears the free-stream
        // flag.
        QTest::newRow("none, record Mach") << ValueList{} << 0.8 << 1.4 << 287.22 << 1.0 / 1.4 << 1.0 << 0.8 << false
                                           << false;
        QTest::newRow("none, Mach unusable") << ValueList{} << 150.0 << 1.4 << 287.22 << 1.0 / 1.4 << 1.0 << 1.0
                                             << false << true;
        // The fallback pressure follows the file's gamma: 1 / 1.2, about 0.833. The gas flag stays
        // false although R is still the fallback.
        QTest::newRow("gamma only") << ValueList{{"gamma", 1.2}} << 0.0 << 1.2 << 287.22 << 1.0 / 1.2 << 1.0 << 1.0
                                    << false << true;
        // Density is derived from the file: 101325 / (287 * 300), about 1.177. With the velocity
        // also given, the free stream is not assumed, but gamma is, so the gas flag is true.
        QTest::newRow("P T R") << ValueList{{"P", 101325.0}, {"T", 300.0}, {"R", 287.0}, {"V", 250.0}} << 0.0 << 1.4
                               << 287.0 << 101325.0 << 101325.0 / (287.0 * 300.0) << 250.0 << true << false;
        // Pressure, temperature and R would give 2 / (4 * 3), about 0.167; the explicit 0.5 takes
        // precedence. No velocity or Mach number is given, so velocity falls back to 1 and the
        // flag is true.
        QTest::newRow("density wins") << ValueList{{"P", 2.0}, {"T", 3.0}, {"R", 4.0}, {"rho", 0.5}} << 0.0 << 1.4
                                      << 4.0 << 2.0 << 0.5 << 1.0 << true << true;
        // A refused gamma changes no answer, yet both flags become true, unlike the row without
        // any values.
        QTest::newRow("gamma 100 ignored") << ValueList{{"gamma", 100.0}} << 0.0 << 1.4 << 287.22 << 1.0 / 1.4
                                           << 1.0 << 1.0 << true << true;
        QTest::newRow("gamma 1 ignored") << ValueList{{"gamma", 1.0}} << 0.0 << 1.4 << 287.22 << 1.0 / 1.4 << 1.0
                                         << 1.0 << true << true;
        // With the file's R refused, density is not derived using 287.22 either but falls back to
        // 1, while the file's pressure is still used.
        QTest::newRow("R 100000 ignored") << ValueList{{"R", 100000.0}, {"P", 2.0}, {"T", 3.0}} << 0.0 << 1.4
                                          << 287.22 << 2.0 << 1.0 << 1.0 << true << true;
        // Values are judged one by one: the pressure is replaced by 1 / 1.4, while density 1.5 and
        // velocity 3 are kept. One replaced value is enough to set the free-stream flag.
        QTest::newRow("negative pressure") << ValueList{{"P", -1.0}, {"rho", 1.5}, {"V", 3.0}} << 0.0 << 1.4
                                           << 287.22 << 1.0 / 1.4 << 1.5 << 3.0 << true << true;
        // The file's Mach number goes before the recorded 0.9 and serves as the velocity. Unlike a
        // recorded one, it does not clear the free-stream flag.
        QTest::newRow("Mach only") << ValueList{{"M", 0.5}} << 0.9 << 1.4 << 287.22 << 1.0 / 1.4 << 1.0 << 0.5
                                   << true << true;
    }
    void freeStream()
    {
        QFETCH(ValueList, values);
        QFETCH(double, mach);
        QFETCH(double, gamma);
        QFETCH(double, gasConstant);
        QFETCH(double, pressure);
        QFETCH(double, density);
        QFETCH(double, velocity);
        QFETCH(bool, gasAssumed);
        QFETCH(bool, freeStreamAssumed);
        CCgnsStructSimulation simulation;
        // Zero stands for no record, so those rows test a simulation in which the Mach number was
        // not set.
        if (mach != 0.0)
            simulation.SetDouble(QStringLiteral("FreeStreamMach"), mach, 0.0);
        simulation.SetReferenceState(State(values));
        // QCOMPARE compares doubles with a small relative tolerance, so quotients such as 1 / 1.2
        // need not match to the last bit.
        QCOMPARE(simulation.GetGamma(), gamma);
        QCOMPARE(simulation.GetGasConstant(), gasConstant);
        QCOMPARE(simulation.GetFreeStreamPressure(), pressure);
        QCOMPARE(simulation.GetFreeStreamDensity(), density);
        QCOMPARE(simulation.GetFreeStreamVelocity(), velocity);
        QCOMPARE(simulation.IsGasPropertySeeded(), gasAssumed);
        QCOMPARE(simulation.IsFreeStreamSeeded(), freeStreamAssumed);
    }

    // Pins what a newly made simulation reports before any data is loaded. The module id and both
    // convergence numbers differ from those of the unstructured simulation, while the name "CGNS"
    // is the same for both.
    void construction()
    {
        const CCgnsStructSimulation simulation;
        QCOMPARE(simulation.GetName(), QStringLiteral("CGNS"));
        QCOMPARE(simulation.GetModuleId(), qint64(7));
        QCOMPARE(simulation.GetConvergenceItemKind(), qint64(1000));
        QCOMPARE(simulation.GetConvergenceSelectableType(), qint64(256));
        QVERIFY(!simulation.IsMovingGrid());
        QVERIFY(!simulation.HasConvergenceHistory());
        QVERIFY(!simulation.GetReferenceState().HasAnyValue());
    }

private:
    // Shared by the refusal and single-file tests, which therefore use distinct file names; the
    // series test has its own directories.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestCgnsStructRead)
#include "tst_cgnsstructread.moc"
