// A Kelvo run's outputs end to end: a two-zone simulation exports its input
// file with outputs, logs and a force integrator, the stand-in solver runs
// (and continues) in the run directory and writes what those declare, and
// the run directory imported into a new simulation gives back the stand-in's
// log rows, result files at their steps, error cells and force surfaces.

#include "kelvofixture.h"

#include "../../grid/plot3dtestfile.h"

#include "core/selectableinterface.h"
#include "drawables/linedrawables.h"
#include "grid/gridio/gridfilecaches.h"
#include "modules/kelvo/echo/kelvoimport.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/kelvologitem.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/kelvo/model/solver.h"
#include "modules/solverfiles/model/recordentries.h"
#include "selectables/packselectables.h"
#include "solution/solution.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{
using namespace KelvoFixture;

const QString kFakeKelvoSolver = QStringLiteral(VORNA_BINARY_DIR "/tests/fakesolvers/fakesolver_kelvo");
constexpr int kFakeRunWaitMs = 60000;
// Separate viewers for the simulation that is set up and for the imported ones keep their
// selectables apart. Two import viewers let the tests check that each viewer gets its own packs.
const QList<qint64> kSetUpViewers{301};
const QList<qint64> kImportViewers{302, 303};
// The position in this list is the zone number used throughout: it selects the dimensions below,
// the block in the grid file, the entry of m_zoneIds and the block term in FakeResultValue.
const QStringList kZoneNames{QStringLiteral("Wing"), QStringLiteral("Flap")};
// The three sizes differ within each zone, so exchanged axes show up. In nodes Wing has 3 x 4 x 2
// = 24 and Flap 2 x 6 x 3 = 36; in cells they have 2 x 3 x 1 = 6 and 1 x 5 x 2 = 10.
const IVector3D kZoneDims[2] = {IVector3D(3, 4, 2), IVector3D(2, 6, 3)};

// A Cartesian block: point (i, j, k) lies at the spacings below, shifted
// per zone, so that every block face is a plane of rectangles.
DVector3D GridPoint(int zone, qint64 i, qint64 j, qint64 k)
{
    // Indices count from 1. Flap's last node (2, 6, 3) lies at (10 + 0.5, 0.25 * 5, 2 * 2) =
    // (10.5, 1.25, 4). These values are exact in binary, so they survive a file in single
    // precision unchanged.
    return DVector3D(10.0 * zone + 0.5 * double(i - 1), 0.25 * double(j - 1), 2.0 * double(k - 1));
}

// Fills the three coordinate arrays with i running fastest, then j, then k. The loops must keep
// this nesting, since the order of the pushes is the order of the points in the block.
SP3dBlock CartesianBlock(int zone)
{
    const IVector3D &dims = kZoneDims[zone];
    SP3dBlock block;
    block.i = dims.x;
    block.j = dims.y;
    block.k = dims.z;
    for (qint64 k = 1; k <= dims.z; ++k) {
        for (qint64 j = 1; j <= dims.y; ++j) {
            for (qint64 i = 1; i <= dims.x; ++i) {
                const DVector3D point = GridPoint(zone, i, j, k);
                block.xyz[0].push_back(point.x);
                block.xyz[1].push_back(point.y);
                block.xyz[2].push_back(point.z);
            }
        }
    }
    return block;
}

// What the stand-in writes for component c at point n (i fastest, 0-based)
// of block b of a result file at a step, and the value of a log column.
double FakeResultValue(double step, int block, int component, qint64 point)
{
    // Each term has its own decimal places, so a wrong value shows which index went astray. For
    // step 100, block 0, component 2 and point 5 it is 1000000 + 0 + 200 + 5 = 1000205. With at
    // most 10 cells and 5 components the terms do not overlap, and the numbers stay small enough
    // to be exact in single precision.
    return 10000.0 * step + 1000.0 * block + 100.0 * component + double(point);
}

// Entries count from 0 without the step column. Entry 1 at step 9 gives 9 * 2 / 8 = 2.25; eighths
// are exact in binary, so reading the value back loses nothing.
double FakeLogValue(int entry, qint64 step)
{
    return double(step) * double(entry + 1) / 8.0;
}

// Returns the first match or null. Item ids differ between the exported and the imported
// simulation, so zones are found by the name both share.
CZone *KelvoRunOutputsZoneNamed(ISimulation *simulation, const QString &name)
{
    for (CItem *item : simulation->GetItemsOfKind(CKelvoItem::kZoneKind)) {
        auto *zone = dynamic_cast<CZone *>(item);
        if (zone && zone->GetAnalyzeName() == name)
            return zone;
    }
    return nullptr;
}

// Looks at the stored log name, not the item's own name, and returns null when no log carries it.
CLogItem *LogNamed(ISimulation *simulation, const QString &name)
{
    for (CItem *item : simulation->GetItemsOfKind(CKelvoItem::kLogKind)) {
        auto *log = dynamic_cast<CLogItem *>(item);
        if (log && log->GetString(QStringLiteral("LogName"), QString()) == name)
            return log;
    }
    return nullptr;
}

QString KelvoRunOutputsScopeName(ISimulation *simulation, qint64 scope)
{
    // The set-up zones are named, the imported ones also analyze-named.
    const CItem *item = simulation->GetItem(scope, -1);
    // A scope id that belongs to no item is written as its number, so such scopes still compare
    // equal between two simulations.
    return item ? item->GetNamePart(0) : QString::number(scope);
}

// The solver's outputs and logs with zone names in place of item ids, as
// an input file would ask for them.
QStringList KelvoRunOutputsSettings(ISimulation *simulation, const CSolver &solver)
{
    // Outputs, their data entries and logs are addressed by position n, but their settings are
    // keyed by id. Each loop therefore first turns the position into an id to build its key
    // prefix, and leaves the id out of the text.
    QStringList described;
    for (qint64 n = 0; n < solver.GetOutputCount(); ++n) {
        const QString base = QStringLiteral("Output.%1.").arg(solver.GetOutputId(n));
        QStringList data;
        for (qint64 d = 0; d < solver.GetOutputDataCount(n); ++d) {
            const QString key = base + QStringLiteral("Data.%1.").arg(solver.GetOutputDataId(n, d));
            // The fallbacks matter for the comparison: a setting never stored and one stored with
            // the fallback value give the same text, so a round trip is not failed for that
            // difference.
            const IVector3D lo = solver.GetIVector3D(key + QStringLiteral("IJKMin"), IVector3D(1, 1, 1));
            const IVector3D hi = solver.GetIVector3D(key + QStringLiteral("IJKMax"), IVector3D(1, 1, 1));
            // One data entry reads as scope, type and node range: the range set on Flap in the
            // round trip test becomes "Flap 2 1,2,1-1,4,2".
            data.append(QStringLiteral("%1 %2 %3,%4,%5-%6,%7,%8")
                            .arg(KelvoRunOutputsScopeName(simulation, solver.GetInt64(key + QStringLiteral("ScopeId"), -1)))
                            .arg(solver.GetInt64(key + QStringLiteral("Type"), 0))
                            .arg(lo.x).arg(lo.y).arg(lo.z).arg(hi.x).arg(hi.y).arg(hi.z));
        }
        described.append(QStringLiteral("output %1 type %2 nodes %3 every %4/%5 overwrite %6 [%7] combined %8 {%9}")
                             .arg(solver.GetString(base + QStringLiteral("Name"), QString()))
                             .arg(solver.GetInt64(base + QStringLiteral("Type"), 0))
                             .arg(int(solver.GetBool(base + QStringLiteral("WriteOnNodes"), true)))
                             .arg(solver.GetInt64(base + QStringLiteral("WriteEvery"), 1))
                             .arg(solver.GetInt64(base + QStringLiteral("WriteEveryAmount"), 1))
                             .arg(solver.GetInt64(base + QStringLiteral("Overwrite"), 0))
                             .arg(solver.GetStringList(base + QStringLiteral("ParameterList"), {}).join(QLatin1Char(',')))
                             .arg(int(solver.GetBool(base + QStringLiteral("IsCombined"), true)))
                             .arg(data.join(QLatin1Char(';'))));
    }
    // Logs are appended after the outputs, in solver order, so comparing two such lists also
    // checks that the order was kept.
    for (qint64 n = 0; n < solver.GetLogCount(); ++n) {
        const QString base = QStringLiteral("Log.%1.").arg(solver.GetLogId(n));
        QStringList scopes;
        for (qint64 scope : solver.GetLogScopeIdList(n))
            scopes.append(KelvoRunOutputsScopeName(simulation, scope));
        described.append(QStringLiteral("log %1 every %2 [%3] [%4]")
                             .arg(solver.GetString(base + QStringLiteral("Name"), QString()))
                             .arg(solver.GetInt64(base + QStringLiteral("WriteEvery"), 0))
                             .arg(scopes.join(QLatin1Char(',')))
                             .arg(solver.GetLogParameterList(n).join(QLatin1Char(','))));
    }
    return described;
}

// Collects the selectables of one class that belong to one zone in one viewer. The mask matches
// when any of its bits is set, so passing several bits finds packs of several kinds at once.
template <typename T>
QList<T *> PacksOfZone(qint64 viewerId, qint64 simulationId, qint64 zoneId, qint64 mask)
{
    QList<T *> packs;
    for (ISelectable *selectable : DocumentHost::Get()->GetSelectables(viewerId, simulationId, -1, true)) {
        auto *pack = dynamic_cast<T *>(selectable);
        if (pack && pack->GetItemId() == zoneId && (pack->GetMask() & mask))
            packs.append(pack);
    }
    return packs;
}

// Half the length of the cross product of the two edges leaving a, so the order of the corners
// does not matter and three points on a line give zero.
double SpannedArea(const DVector3D &a, const DVector3D &b, const DVector3D &c)
{
    const DVector3D u(b.x - a.x, b.y - a.y, b.z - a.z);
    const DVector3D v(c.x - a.x, c.y - a.y, c.z - a.z);
    const DVector3D n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    return 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
}

// Turns a point into text that can be sorted and stored in a set, so that corners are compared
// without regard to their order.
QString PointKey(const DVector3D &point)
{
    return QStringLiteral("%1 %2 %3").arg(point.x).arg(point.y).arg(point.z);
}

// The corner sets of the cell faces of a block face window, each as its
// sorted point keys, and the area of one face.
QSet<QString> CellFaces(int zone, int face, const IVector3D &lo, const IVector3D &hi, double *area)
{
    const int normal = face / 2;
    const qint64 plane = face % 2 == 0 ? 1 : (normal == 0 ? kZoneDims[zone].x
                                                          : (normal == 1 ? kZoneDims[zone].y : kZoneDims[zone].z));
    const int u = normal == 0 ? 1 : 0;
    const int v = normal == 2 ? 1 : 2;
    const qint64 low[3] = {lo.x, lo.y, lo.z};
    const qint64 high[3] = {hi.x, hi.y, hi.z};
    QSet<QString> faces;
    // The window is given in nodes, so n nodes bound n - 1 cells and the upper end is excluded.
    // Wing's J-min window, I 1 to 3 and K 1 to 2, has 2 * 1 = 2 faces; Flap's, J 2 to 6 and K 1 to
    // 3, has 4 * 2 = 8.
    for (qint64 a = low[u]; a < high[u]; ++a) {
        for (qint64 b = low[v]; b < high[v]; ++b) {
            QStringList corners;
            QVector<DVector3D> points;
            for (const auto &corner : {qMakePair(a, b), qMakePair(a + 1, b), qMakePair(a, b + 1), qMakePair(a + 1, b + 1)}) {
                qint64 ijk[3];
                ijk[normal] = plane;
                ijk[u] = corner.first;
                ijk[v] = corner.second;
                points.append(GridPoint(zone, ijk[0], ijk[1], ijk[2]));
                corners.append(PointKey(points.last()));
            }
            // Sorting makes the key independent of the corner a polygon starts from and the
            // direction it runs in, which the reader of the force files is free to choose.
            corners.sort();
            faces.insert(corners.join(QLatin1Char('|')));
            *area = 2.0 * SpannedArea(points.at(0), points.at(1), points.at(2));
        }
    }
    return faces;
}
} // namespace

class TestKelvoRunOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void logsOfBothExecutions();
    void resultFilesAndErrorCells_data();
    void resultFilesAndErrorCells();
    void forceSurfacesOfBothForms();
    void outputAndLogSettingsRoundTrip();

private:
    // Runs the stand-in in the run directory to its end; continued adds
    // the restart words.
    bool RunFake(bool continued, int iterations);
    // A new simulation shown in the import viewers, with the run directory
    // imported; null when the import fails.
    CTestKelvoSimulation *Import(std::unique_ptr<CShown> &shown);

    std::unique_ptr<CEnvironment> m_environment;
    // Tied to m_shown, which was built with it; cleanup resets m_shown and then clears this
    // pointer without a delete.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_runDirectory;
    QString m_gridFile;
    // Ids in the simulation that is set up, indexed by zone number. They do not apply to an
    // imported simulation, whose zones are looked up by name.
    QVector<qint64> m_zoneIds;
    // The stand-in's precision of result files, "double" or "single".
    QString m_precision = QStringLiteral("double");
    // The process-wide name lists as they were before the test, kept for cleanup: log names for
    // solver types 1 and 2, output names for 1 and 2, and output descriptions for 2.
    QStringList m_previousNames[5];
};

void TestKelvoRunOutputs::initTestCase()
{
    QVERIFY2(QFile::exists(kFakeKelvoSolver), qPrintable(kFakeKelvoSolver));
}

void TestKelvoRunOutputs::init()
{
    // These caches are shared by the whole process, so they are emptied on both sides of a test to
    // keep data of an earlier run directory from being served again.
    CSolutionFileCaches::Instance()->ClearCaches();
    CGridFileCaches::Instance()->ClearCaches();
    // The vocabularies the input file and the echo readers check names
    // against, as the solver's help text would give them.
    m_previousNames[0] = GetLogParameterNames(1);
    // The old lists have to be read before SetHelpList replaces them, as cleanup puts them back.
    m_previousNames[1] = GetLogParameterNames(2);
    m_previousNames[2] = GetOutputParameterNames(1);
    const QStringList logNames{QStringLiteral("default"), QStringLiteral("ITIME"), QStringLiteral("FX"),
                               QStringLiteral("FY")};
    SetHelpList(HelpList_LogParameterNames, 1, logNames);
    SetHelpList(HelpList_LogParameterNames, 2, logNames);
    const QStringList outputNames{QStringLiteral("xyzb"), QStringLiteral("q"), QStringLiteral("p"),
                                  QStringLiteral("VORNA.ERR")};
    SetHelpList(HelpList_OutputParameterNames, 1, outputNames);
    // The echo names the output functions as the input file does.
    m_previousNames[3] = GetOutputParameterNames(2);
    m_previousNames[4] = GetOutputParameterDescriptions(2);
    SetHelpList(HelpList_OutputParameterNames, 2, outputNames);
    SetHelpList(HelpList_OutputParameterDescriptions, 2, outputNames);

    // Made before the simulation and, in cleanup, released after it, so that it is there for the
    // simulation's whole life.
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, kSetUpViewers);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_runDirectory = QDir::cleanPath(m_dir->filePath(QStringLiteral("run")));
    QVERIFY(QDir().mkdir(m_runDirectory));
    m_gridFile = QDir::cleanPath(m_dir->filePath(QStringLiteral("zones.x")));
    SP3dVariant variant;
    variant.marker = 4;
    // Both zones share one file, Wing as block 0 and Flap as block 1. The order must match the
    // index z given to AddGridZone below.
    QVERIFY(WriteBytes(m_gridFile, BuildPlot3D(variant, {CartesianBlock(0), CartesianBlock(1)})));
    m_zoneIds.clear();
    for (int z = 0; z < 2; ++z) {
        const CZone *zone = KelvoFixture::AddGridZone(*m_simulation, kZoneNames.at(z), kZoneDims[z], m_gridFile, z);
        QVERIFY(zone);
        m_zoneIds.append(zone->GetItemId());
    }
    // The case file is named inside the run directory, so PrepareRunDirectory exports to the very
    // place where RunFake starts the solver.
    m_simulation->SetFilePath(QDir(m_runDirectory).filePath(QStringLiteral("case.kvs")));
}

void TestKelvoRunOutputs::cleanup()
{
    // The test object lives on between test functions, so a "single" left by one data row would
    // otherwise carry over to the next test.
    m_precision = QStringLiteral("double");
    KelvoImportReaders::Install(EKelvoImportStep::SolverSettings, KelvoImportReader());
    // Released in the reverse order of init: the shown simulation first, then the environment,
    // then the files on disk.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    m_dir.reset();
    // The indices here must mirror those used in init, since the array itself does not say which
    // list an entry belongs to.
    SetHelpList(HelpList_LogParameterNames, 1, m_previousNames[0]);
    SetHelpList(HelpList_LogParameterNames, 2, m_previousNames[1]);
    SetHelpList(HelpList_OutputParameterNames, 1, m_previousNames[2]);
    SetHelpList(HelpList_OutputParameterNames, 2, m_previousNames[3]);
    SetHelpList(HelpList_OutputParameterDescriptions, 2, m_previousNames[4]);
    CSolutionFileCaches::Instance()->ClearCaches();
    CGridFileCaches::Instance()->ClearCaches();
}

bool TestKelvoRunOutputs::RunFake(bool continued, int iterations)
{
    // Relative names such as "input_file" and "./restart/" are resolved against the working
    // directory set below, so the run directory must have been prepared before this call.
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("input_file")};
    if (continued)
        arguments += QStringList{QStringLiteral("-sim"), QStringLiteral("load"), QStringLiteral("./restart/")};
    arguments += QStringList{QStringLiteral("-parallel"), QStringLiteral("1"), QStringLiteral("1")};
    // A copy of the system environment is changed rather than the test's own, so these settings
    // reach this one child and need no undoing.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FAKEKELVO_RECORD"));
    environment.insert(QStringLiteral("FAKEKELVO_ITERATIONS"), QString::number(iterations));
    environment.insert(QStringLiteral("FAKEKELVO_INTERVAL_MS"), QStringLiteral("0"));
    // Set for every run, but it matters to the test that asks for the error words: there it is the
    // one cell expected to be marked. Cell (2, 3, 1) is Wing's last.
    environment.insert(QStringLiteral("FAKEKELVO_ERROR_CELL"), QStringLiteral("Wing:2,3,1"));
    environment.insert(QStringLiteral("FAKEKELVO_PRECISION"), m_precision);
    QProcess fake;
    fake.setProcessEnvironment(environment);
    fake.setWorkingDirectory(m_runDirectory);
    fake.start(kFakeKelvoSolver, arguments);
    // Also false when the program could not be started. The second wait after the kill lets the
    // process end before the QProcess object is destroyed.
    if (!fake.waitForFinished(kFakeRunWaitMs)) {
        fake.kill();
        fake.waitForFinished();
        return false;
    }
    // The exit code means something only after a normal exit, so the status is checked first. The
    // solver's error output is printed because the caller sees nothing but false.
    if (fake.exitStatus() != QProcess::NormalExit || fake.exitCode() != 0) {
        qWarning("%s", fake.readAllStandardError().constData());
        return false;
    }
    return true;
}

CTestKelvoSimulation *TestKelvoRunOutputs::Import(std::unique_ptr<CShown> &shown)
{
    auto *imported = new CTestKelvoSimulation;
    // The mode is set before the simulation is shown and before the import, so the simulation is a
    // run directory from the start.
    imported->SetMode(CKelvoSimulation::kAnalysisMode);
    // Filled before the import is tried: when that fails and null is returned, the new simulation
    // is still held by the caller's pointer. The returned pointer is meant for use while that one
    // lives.
    shown = std::make_unique<CShown>(imported, kImportViewers);
    imported->SetString(QStringLiteral("Directory"), m_runDirectory, QString());
    if (!imported->ImportRunDirectory(true))
        return nullptr;
    return imported;
}

void TestKelvoRunOutputs::logsOfBothExecutions()
{
    // The new simulation's log renamed (a log named as the echo would be
    // the echo file itself), and a second log of forces per step.
    CSolver &solver = m_simulation->GetSolver();
    const qint64 wingId = m_zoneIds.at(0);
    // States the starting point the test builds on: a new simulation brings one log, which is
    // edited in place, while the second is added.
    QCOMPARE(solver.GetLogCount(), qint64(1));
    solver.SetString(QStringLiteral("Log.%1.Name").arg(solver.GetLogId(0)), QStringLiteral("residuals"), QString());
    // Parameters and scopes are parallel lists: entry n of one belongs to entry n of the other,
    // and -1 stands for the whole simulation. Both have to be changed together.
    solver.SetLogParameterList(0, {QStringLiteral("default"), QStringLiteral("ITIME")});
    solver.SetLogScopeIdList(0, {-1, -1});
    // AddEntry gives a position, not an id, so the keys below go through GetLogId.
    const qint64 forces = AddEntry(solver, QStringLiteral("Log"));
    solver.SetString(QStringLiteral("Log.%1.Name").arg(solver.GetLogId(forces)), QStringLiteral("forces"), QString());
    solver.SetInt64(QStringLiteral("Log.%1.WriteEvery").arg(solver.GetLogId(forces)), 1, 0);
    solver.SetLogParameterList(forces, {QStringLiteral("FX"), QStringLiteral("FY")});
    solver.SetLogScopeIdList(forces, {wingId, -1});

    QVERIFY(m_simulation->PrepareRunDirectory(true));
    QVERIFY(RunFake(false, 5));
    // Preparing the directory again before the continued run must leave the first run's logs and
    // restart data usable; the nine rows checked below depend on it.
    QVERIFY(m_simulation->PrepareRunDirectory(true));
    QVERIFY(RunFake(true, 4));

    std::unique_ptr<CShown> shown;
    CTestKelvoSimulation *imported = Import(shown);
    QVERIFY(imported);
    // A readable failure text comes from the first message. Using value(0) keeps the expression
    // valid when, as hoped, there is no message at all.
    QVERIFY2(m_environment->prompt.Transcript().isEmpty(),
             qPrintable(m_environment->prompt.Transcript().value(0).text));
    QCOMPARE(imported->GetItemsOfKind(CKelvoItem::kLogKind).size(), 2);

    struct SExpectedLog
    {
        QString name;
        qint64 every;
        QStringList columns;
    };
    // Expected columns start with the step, then one per parameter with its scope. "default"
    // carries no scope, and the scope -1 shows as "@global".
    const QList<SExpectedLog> logs{
        {QStringLiteral("residuals"), 0, {QStringLiteral("Step"), QStringLiteral("default"),
                                          QStringLiteral("ITIME @global")}},
        {QStringLiteral("forces"), 1, {QStringLiteral("Step"), QStringLiteral("FX @Wing"),
                                       QStringLiteral("FY @global")}}};
    for (const SExpectedLog &expected : logs) {
        CLogItem *log = LogNamed(imported, expected.name);
        QVERIFY2(log, qPrintable(expected.name));
        QCOMPARE(log->GetLogFileName(), QDir(m_runDirectory).filePath(expected.name + QStringLiteral(".log")));
        // The fallback 2 is neither of the expected values 0 and 1, so a setting the import failed
        // to store cannot pass unnoticed.
        QCOMPARE(log->GetInt64(QStringLiteral("LogEvery"), 2), expected.every);
        QCOMPARE(log->GetLogColumnNames(), expected.columns);
        // Five steps of the first execution, four of the continued one.
        QCOMPARE(log->GetLogRowCount(), 9);
        const QVector<QVector<double>> rows = log->GetLogColumnValues();
        QCOMPARE(rows.size(), 9);
        for (int row = 0; row < rows.size(); ++row) {
            // Steps go on counting across the restart. Row 5 is the first of the continued run:
            // step 6, with FX = 6 * 1 / 8 = 0.75 and FY = 6 * 2 / 8 = 1.5 in the forces log.
            const qint64 step = row + 1;
            QCOMPARE(rows.at(row).size(), expected.columns.size());
            QCOMPARE(rows.at(row).at(0), double(step));
            // Column 0 is the step, so entry n of the formula sits in column n + 1 and the loop
            // ends one short of the column count.
            for (int entry = 0; entry + 1 < expected.columns.size(); ++entry)
                QCOMPARE(rows.at(row).at(entry + 1), FakeLogValue(entry, step));
        }
        for (int column = 0; column < expected.columns.size(); ++column)
            QVERIFY(log->IsLogColumnNumeric(column));
    }
    const CLogItem *forcesLog = LogNamed(imported, QStringLiteral("forces"));
    // Asked for as subjects, the names come without their scope; the ids in the next check run
    // parallel to them, Wing's for FX and -1 for FY.
    QCOMPARE(forcesLog->GetSubjectParameters(), (QStringList{QStringLiteral("FX"), QStringLiteral("FY")}));
    QCOMPARE(forcesLog->GetSubjectIds(), (QVector<qint64>{KelvoRunOutputsZoneNamed(imported, kZoneNames.at(0))->GetItemId(), -1}));
}

void TestKelvoRunOutputs::resultFilesAndErrorCells_data()
{
    // Covers both precisions with both file layouts, since either choice changes what the reader
    // meets in the run directory while the expected values stay the same.
    QTest::addColumn<QString>("precision");
    QTest::addColumn<bool>("combined");

    QTest::newRow("double, combined") << QStringLiteral("double") << true;
    QTest::newRow("single, combined") << QStringLiteral("single") << true;
    QTest::newRow("double, a file per function") << QStringLiteral("double") << false;
    QTest::newRow("single, a file per function") << QStringLiteral("single") << false;
}

void TestKelvoRunOutputs::resultFilesAndErrorCells()
{
    QFETCH(QString, precision);
    QFETCH(bool, combined);
    m_precision = precision;
    // The new simulation's outputs: cell values of Q, "p" and the error
    // words, and the grid with blanking, every 100 steps.
    CSolver &solver = m_simulation->GetSolver();
    // A new simulation brings two outputs: position 0 is used for the cell values, position 1 for
    // the grid with blanking.
    QCOMPARE(solver.GetOutputCount(), qint64(2));
    solver.SetOutputParameterList(0, {QStringLiteral("q"), QStringLiteral("p"), QStringLiteral("VORNA.ERR")});
    solver.SetBool(QStringLiteral("Output.%1.IsCombined").arg(solver.GetOutputId(0)), combined, true);
    for (qint64 output = 0; output < 2; ++output) {
        const QString base = QStringLiteral("Output.%1.").arg(solver.GetOutputId(output));
        // Value 2 selects writing by a number of steps and the amount below it gives that number,
        // so the 200 iterations run later leave results at 100 and 200.
        solver.SetInt64(base + QStringLiteral("WriteEvery"), 2, 1);
        solver.SetInt64(base + QStringLiteral("WriteEveryAmount"), 100, 1);
    }
    QVERIFY(m_simulation->PrepareRunDirectory(true));
    QVERIFY(RunFake(false, 200));
    // The function "p" gets a name file of its own when the functions are written separately,
    // which proves that the row's setting reached the solver.
    QCOMPARE(QFile::exists(QDir(m_runDirectory).filePath(QStringLiteral("global_c-p_200.nam"))), !combined);

    std::unique_ptr<CShown> shown;
    CTestKelvoSimulation *imported = Import(shown);
    QVERIFY(imported);
    QVERIFY2(m_environment->prompt.Transcript().isEmpty(),
             qPrintable(m_environment->prompt.Transcript().value(0).text));
    const qint64 simulationId = shown->SimulationId();

    // Time steps are counted from 1 and translated to solver steps: position 1 is step 100,
    // position 2 is step 200. Both viewers are expected to start at the first.
    QCOMPARE(imported->GetTimeStepCount(), qint64(2));
    QCOMPARE(imported->GetTimeAtStep(1.0), 100.0);
    QCOMPARE(imported->GetTimeAtStep(2.0), 200.0);
    for (qint64 viewer : kImportViewers)
        QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(viewer, simulationId, true), 100.0);

    CVariableManager *variables = CVariableManager::Instance();
    CSolutionManager *solutions = CSolutionManager::Instance();
    // The one entry "q" in the parameter list comes back as five variables, in this component
    // order.
    const QStringList qNames{QStringLiteral("R"), QStringLiteral("RU"), QStringLiteral("RV"), QStringLiteral("RW"),
                             QStringLiteral("RE")};
    const QStringList xyz{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    for (int z = 0; z < 2; ++z) {
        const CZone *zone = KelvoRunOutputsZoneNamed(imported, kZoneNames.at(z));
        QVERIFY(zone);
        QCOMPARE(zone->GetDimensions(), kZoneDims[z]);
        const IVector3D nodes = kZoneDims[z];
        // One cell fewer than nodes in each direction, but never less than one. That gives (2, 3,
        // 1) for Wing and (1, 5, 2) for Flap.
        const IVector3D cells(qMax<qint64>(1, nodes.x - 1), qMax<qint64>(1, nodes.y - 1),
                              qMax<qint64>(1, nodes.z - 1));
        for (double step : {100.0, 200.0}) {
            // Node values: the zone's grid, as the test wrote it.
            for (int c = 0; c < xyz.size(); ++c) {
                // The last argument tells node values (1) from cell values (2); the cell loop
                // further down looks its variables up with 2.
                const qint64 variable = variables->FindVariable(simulationId, xyz.at(c), 1);
                QVERIFY2(variable >= 0, qPrintable(xyz.at(c)));
                // The upper corner lies far beyond either zone's size, so the whole zone is asked
                // for without naming its dimensions.
                ISolution *solution = solutions->GetSolution(variable, simulationId, zone->GetItemId(), step,
                                                             IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
                QVERIFY(solution);
                auto *values = dynamic_cast<IStructredSolution *>(solution);
                QVERIFY(values);
                for (qint64 k = 1; k <= nodes.z; ++k) {
                    for (qint64 j = 1; j <= nodes.y; ++j) {
                        for (qint64 i = 1; i <= nodes.x; ++i) {
                            const DVector3D point = GridPoint(z, i, j, k);
                            const double expected = c == 0 ? point.x : (c == 1 ? point.y : point.z);
                            QCOMPARE(values->GetValueAt(IVector3D(i, j, k)), expected);
                        }
                    }
                }
                // A solution obtained from the manager is given back with Dispose, not deleted;
                // this is done once per variable and step.
                solution->Dispose();
            }
            // Cell values: Q components and "p" (the function file's first).
            QStringList names = qNames;
            names.append(QStringLiteral("p"));
            for (int c = 0; c < names.size(); ++c) {
                const qint64 variable = variables->FindVariable(simulationId, names.at(c), 2);
                QVERIFY2(variable >= 0, qPrintable(names.at(c)));
                ISolution *solution = solutions->GetSolution(variable, simulationId, zone->GetItemId(), step,
                                                             IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
                QVERIFY2(solution, qPrintable(names.at(c)));
                auto *values = dynamic_cast<IStructredSolution *>(solution);
                QVERIFY(values);
                // "p" is the sixth name but the first function in its own file, so its component
                // is 0 and it has the same expected numbers as "R". The q components keep their
                // position.
                const int component = c < qNames.size() ? c : 0;
                // Counts the cells in file order, i fastest, and runs on across rows and planes,
                // so it must not be reset inside the loops. Flap's last cell (1, 5, 2) is point 9;
                // for "RE" at step 200 the value is 2000000 + 1000 + 400 + 9 = 2001409.
                qint64 point = 0;
                for (qint64 k = 1; k <= cells.z; ++k) {
                    for (qint64 j = 1; j <= cells.y; ++j) {
                        for (qint64 i = 1; i <= cells.x; ++i, ++point)
                            QCOMPARE(values->GetValueAt(IVector3D(i, j, k)),
                                     FakeResultValue(step, z, component, point));
                    }
                }
                solution->Dispose();
            }
        }
    }

    // The error word at Wing's cell (2, 3, 1): one red pack, shown, per viewer.
    QVERIFY(variables->FindVariable(simulationId, QStringLiteral("VORNA.ERR"), 2) >= 0);
    const qint64 wing = KelvoRunOutputsZoneNamed(imported, kZoneNames.at(0))->GetItemId();
    const qint64 flap = KelvoRunOutputsZoneNamed(imported, kZoneNames.at(1))->GetItemId();
    // Three mask bits are searched together. Finding one pack in total, with exactly the bit
    // 32768, therefore also shows that there is none carrying either of the other two.
    constexpr qint64 kErrorPackTypes = 16384 | 32768 | 65536;
    for (qint64 viewer : kImportViewers) {
        const QList<CCellPackSelectable *> packs =
            PacksOfZone<CCellPackSelectable>(viewer, simulationId, wing, kErrorPackTypes);
        QCOMPARE(packs.size(), 1);
        QCOMPARE(packs.first()->GetMask(), qint64(32768));
        QVERIFY(packs.first()->IsVisible(false));
        QCOMPARE(packs.first()->GetWireframeColor(), QColor(Qt::red));
        QCOMPARE(packs.first()->GetCellPackDrawable()->GetCells(), QVector<IVector3D>{IVector3D(2, 3, 1)});
        QVERIFY(PacksOfZone<CCellPackSelectable>(viewer, simulationId, flap, kErrorPackTypes).isEmpty());
    }
}

void TestKelvoRunOutputs::forceSurfacesOfBothForms()
{
    // A force integrator over Wing's whole J-min face and part of Flap's
    // I-max face.
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kIntegratorKind, -1, false, -1, -1, 0);
    auto *integrator = dynamic_cast<CIntegrator *>(m_simulation->GetItem(id, -1));
    QVERIFY(integrator);
    integrator->SetIntegratorType(0);
    // Starts at J = 2, so the window leaves out Flap's first row of cells and a reader that takes
    // the whole face would be noticed.
    const IVector3D flapLo(2, 2, 1);
    const IVector3D flapHi(2, 6, 3);
    integrator->SetSubject(integrator->AddSubject(), m_zoneIds.at(0), 2, IVector3D(1, 1, 1), IVector3D(3, 1, 2));
    integrator->SetSubject(integrator->AddSubject(), m_zoneIds.at(1), 1, flapLo, flapHi);

    QVERIFY(m_simulation->PrepareRunDirectory(true));
    QVERIFY(RunFake(false, 1));
    QDir run(m_runDirectory);
    for (const QString &name : kZoneNames) {
        QVERIFY(run.exists(name + QStringLiteral(".force")));
        QVERIFY(run.exists(name + QStringLiteral(".force.fmt")));
    }

    struct SWindow
    {
        // Zone number, face number and window feed CellFaces; the label is the text expected on
        // the polygons.
        int zone;
        int face;
        IVector3D lo;
        IVector3D hi;
        QString label;
    };
    // The label's N is the number of cell faces in the window: 2 * 1 = 2 for Wing and 4 * 2 = 8
    // for Flap.
    const QList<SWindow> windows{
        {0, 2, IVector3D(1, 1, 1), IVector3D(3, 1, 2), QStringLiteral("Jmin IJK: [1, 1, 1], N: 2, S: 0.5, Sq: 0.25")},
        {1, 1, flapLo, flapHi, QStringLiteral("Imax IJK: [2, 2, 1], N: 8, S: 2, Sq: 4")}};

    // Read from the unformatted files, then, with those gone, from the
    // formatted ones: the same polygons either way.
    for (bool formatted : {false, true}) {
        // The unformatted files are removed for good, so that round has to come first. From here
        // on the formatted ones are all the import can find.
        if (formatted) {
            for (const QString &name : kZoneNames)
                QVERIFY(run.remove(name + QStringLiteral(".force")));
        }
        // Declared inside the loop, so the first import is gone before the second one is made and
        // the pack counts per viewer start afresh.
        std::unique_ptr<CShown> shown;
        CTestKelvoSimulation *imported = Import(shown);
        QVERIFY(imported);
        QVERIFY2(m_environment->prompt.Transcript().isEmpty(),
                 qPrintable(m_environment->prompt.Transcript().value(0).text));
        for (const SWindow &window : windows) {
            const qint64 zoneId = KelvoRunOutputsZoneNamed(imported, kZoneNames.at(window.zone))->GetItemId();
            double faceArea = 0.0;
            // Also sets faceArea, which stays 0 if the window holds no face.
            const QSet<QString> expected = CellFaces(window.zone, window.face, window.lo, window.hi, &faceArea);
            for (qint64 viewer : kImportViewers) {
                const QList<CPolygonPackSelectable *> packs =
                    PacksOfZone<CPolygonPackSelectable>(viewer, shown->SimulationId(), zoneId, 131072);
                QCOMPARE(packs.size(), 1);
                const CPolygonPackSelectable *pack = packs.first();
                // Force surfaces come in hidden, unlike the error cells, which are shown at once.
                QVERIFY(!pack->IsVisible(false));
                // One text per polygon, all with the label of their window.
                QCOMPARE(pack->GetTexts(), QStringList(QVector<QString>(expected.size(), window.label).toList()));
                // Every polygon one of the window's cell faces, each once,
                // cut into two triangles that cover it.
                const QVector<QVector<DVector3D>> &polygons = pack->GetPolygonPoints();
                // Equal counts here and equal sets at the end together rule out duplicates: a face
                // read twice would leave the set smaller than the number of polygons.
                QCOMPARE(polygons.size(), expected.size());
                QCOMPARE(pack->GetPointValues().size(), polygons.size());
                QSet<QString> read;
                for (int p = 0; p < polygons.size(); ++p) {
                    const QVector<DVector3D> &polygon = polygons.at(p);
                    QStringList corners;
                    for (const DVector3D &point : polygon)
                        corners.append(PointKey(point));
                    corners.sort();
                    read.insert(corners.join(QLatin1Char('|')));
                    // The triangles are a flat list of corner positions stored as doubles, three
                    // per triangle. A polygon with n corners is cut into n - 2 triangles, so a
                    // rectangle has 3 * 2 = 6 entries.
                    const QVector<double> &triangles = pack->GetPointValues().at(p);
                    QCOMPARE(triangles.size(), 3 * (polygon.size() - 2));
                    double area = 0.0;
                    for (int t = 0; t + 2 < triangles.size(); t += 3) {
                        // The positions are checked first because the area below uses them as
                        // indices into the polygon.
                        for (int c = 0; c < 3; ++c)
                            QVERIFY(triangles.at(t + c) >= 0 && triangles.at(t + c) < polygon.size());
                        area += SpannedArea(polygon.at(int(triangles.at(t))), polygon.at(int(triangles.at(t + 1))),
                                             polygon.at(int(triangles.at(t + 2))));
                    }
                    // Triangles that overlapped or left a gap would usually miss this sum. A Flap
                    // face has 0.25 + 0.25 = 0.5, a Wing face 0.5 + 0.5 = 1.
                    QVERIFY2(qFuzzyCompare(area, faceArea), qPrintable(QString::number(area)));
                }
                QCOMPARE(read, expected);
            }
        }
    }
}

void TestKelvoRunOutputs::outputAndLogSettingsRoundTrip()
{
    // Separated functions every 100 steps on one output, a cell range of
    // Flap at the end on the other, and two logs.
    CSolver &solver = m_simulation->GetSolver();
    QCOMPARE(solver.GetOutputCount(), qint64(2));
    // Settings are keyed by output id, so the prefix is built once from the position and reused.
    const QString first = QStringLiteral("Output.%1.").arg(solver.GetOutputId(0));
    solver.SetOutputParameterList(0, {QStringLiteral("q"), QStringLiteral("p")});
    solver.SetBool(first + QStringLiteral("IsCombined"), false, true);
    solver.SetInt64(first + QStringLiteral("WriteEvery"), 2, 1);
    solver.SetInt64(first + QStringLiteral("WriteEveryAmount"), 100, 1);
    solver.SetInt64(first + QStringLiteral("Overwrite"), 1, 0);
    const QString second = QStringLiteral("Output.%1.").arg(solver.GetOutputId(1));
    // A data entry is keyed below its output: GetOutputDataId takes the output's position and then
    // the entry's, here the first entry of the second output.
    const QString range = second + QStringLiteral("Data.%1.").arg(solver.GetOutputDataId(1, 0));
    solver.SetInt64(range + QStringLiteral("ScopeId"), m_zoneIds.at(1), -1);
    solver.SetInt64(range + QStringLiteral("Type"), 2, 0);
    // Counted in cells, of which Flap has 1 x 5 x 2, so the range (1, 2, 1) to (1, 4, 2) fits and
    // is a true part of the zone.
    solver.SetIVector3D(range + QStringLiteral("IJKMin"), IVector3D(1, 2, 1), IVector3D(1, 1, 1));
    solver.SetIVector3D(range + QStringLiteral("IJKMax"), IVector3D(1, 4, 2), IVector3D(1, 1, 1));
    solver.SetString(QStringLiteral("Log.%1.Name").arg(solver.GetLogId(0)), QStringLiteral("residuals"), QString());
    // "default" names no scope in the echo, so it does not come back.
    solver.SetLogParameterList(0, {QStringLiteral("ITIME")});
    solver.SetLogScopeIdList(0, {-1});
    const qint64 forces = AddEntry(solver, QStringLiteral("Log"));
    solver.SetString(QStringLiteral("Log.%1.Name").arg(solver.GetLogId(forces)), QStringLiteral("forces"), QString());
    solver.SetInt64(QStringLiteral("Log.%1.WriteEvery").arg(solver.GetLogId(forces)), 1, 0);
    solver.SetLogParameterList(forces, {QStringLiteral("FX"), QStringLiteral("FY")});
    solver.SetLogScopeIdList(forces, {m_zoneIds.at(0), -1});
    // Taken before the run, as the yardstick for both imports. Two outputs and two logs make four
    // lines.
    const QStringList exported = KelvoRunOutputsSettings(m_simulation, solver);
    QCOMPARE(exported.size(), 4);

    QVERIFY(m_simulation->PrepareRunDirectory(true));
    QVERIFY(RunFake(false, 2));
    std::unique_ptr<CShown> shown;
    CTestKelvoSimulation *imported = Import(shown);
    QVERIFY(imported);
    QVERIFY2(m_environment->prompt.Transcript().isEmpty(),
             qPrintable(m_environment->prompt.Transcript().value(0).text));
    // Compared as text with zone names, because the imported simulation has ids of its own.
    QCOMPARE(KelvoRunOutputsSettings(imported, imported->GetSolver()), exported);
    QCOMPARE(imported->GetItemsOfKind(CKelvoItem::kLogKind).size(), 2);

    // The imported settings ask the next run for the same again.
    imported->SetFilePath(m_simulation->GetFilePath());
    // Exports into the same directory, this time from the imported settings, so the second run
    // overwrites what the first was asked for.
    QVERIFY(imported->PrepareRunDirectory(true));
    QVERIFY(RunFake(false, 2));
    std::unique_ptr<CShown> again;
    CTestKelvoSimulation *reimported = Import(again);
    QVERIFY(reimported);
    // Compared with the first description, not with that of the first import, so a setting that
    // drifts a little with each pass cannot slip through.
    QCOMPARE(KelvoRunOutputsSettings(reimported, reimported->GetSolver()), exported);
}

QTEST_MAIN(TestKelvoRunOutputs)
#include "tst_kelvorunoutputs.moc"
