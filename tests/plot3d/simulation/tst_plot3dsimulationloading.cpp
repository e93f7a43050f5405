// The PLOT3D data loading on hand-laid grid, Q and function files: blocks,
// registrations, time steps, free-stream values, record keys, and the force
// filter set-up that reads them.

#include "plot3dsimulationfixture.h"

#include "../../analysis/analyzeitemdoubles.h"
#include "../../analysis/datafilterdoubles.h"
#include "analysis/filters/datafiltermanager.h"

#include "grid/gridio/gridfilecaches.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "solution/solutionmanager.h"

#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <cmath>
#include <limits>

// The files common to several tests are written once in initTestCase and only read afterwards. The
// simulation is new for each test function and each data row, through init and cleanup, so blocks,
// registrations and keys do not carry over. Tests that need special headers write extra files,
// named after their data row.
class TestPlot3DSimulationLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void selectedBlocksWithoutQ();
    void sameLoadKeepsBlocks();
    void unlistedBlockGoes();
    void newDimensionsDeleteEveryBlock();
    void qSeries_data();
    void qSeries();
    void qSeriesHeaderTimes_data();
    void qSeriesHeaderTimes();
    void seriesStepsReadTheirOwnFiles_data();
    void seriesStepsReadTheirOwnFiles();
    void qValuesReadBack();
    void functionVariables();
    void structuredCgnsHasNoHole();
    void appendContinues();
    void headerValues_data();
    void headerValues();
    void outsideBlockIndexMakesNoBlock();
    void reloadUsesRecordSource();
    void reloadKeepsAnalysisItems();
    void forceFilter_data();
    void forceFilter();
    void forceDirection();

private:
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // The module id changes what a load registers: structuredCgnsHasNoHole passes 7 and expects no
    // Hole variable, while the default gives one.
    CPlot3DSimulation *Register(qint64 moduleId = 1);
    QString BlockName(qint64 fileIndex) const;
    // The count covers the whole manager and not one simulation, so the exact numbers in the tests
    // hold only if cleanup has removed what the previous test registered.
    int SolutionCount() const { return CSolutionManager::Instance()->GetSolutionCount(); }

    CBlockTestHost m_host;
    QTemporaryDir m_dir;
    const qint64 m_viewer = 31;
    // Valid between init and cleanup. The tests never delete it; removing the viewer in cleanup
    // ends its use.
    CPlot3DSimulation *m_simulation = nullptr;
    // The three blocks have 12 points each but different shapes, so a mix-up cannot be seen from
    // the point count, only from the dimensions or the values.
    const QVector<IVector3D> m_dims{IVector3D(3, 2, 2), IVector3D(2, 3, 2), IVector3D(2, 2, 3)};
    // What flow.q holds, kept so that qValuesReadBack can compare against it.
    QVector<SSolBlock> m_qBlocks;
};

void TestPlot3DSimulationLoading::initTestCase()
{
    QVERIFY(m_dir.isValid());
    DocumentHost::Install(&m_host);
    CBlock::InstallSelectableMaker(&m_host);
    // The last argument picks the contents. selectedBlocksWithoutQ calls GridBlocks again with the
    // same arguments to get its expected values, so both calls must change together.
    QVERIFY(WriteGridFile(Path("grid.x"), GridBlocks(m_dims, 1)));
    QVERIFY(WriteGridFile(Path("other.x"), GridBlocks({IVector3D(4, 2, 2), IVector3D(2, 2, 2)}, 9)));
    m_qBlocks = SolutionBlocks(49, m_dims, 20);
    for (SSolBlock &block : m_qBlocks) {
        // The first two header values are the Mach number and the angle of attack in degrees, as
        // headerValues shows. forceDirection depends on these 90 degrees.
        block.conditions[0] = 0.8;
        block.conditions[1] = 90.0;
    }
    QVERIFY(WriteSolutionFile(Path("flow.q"), 49, m_qBlocks));
    // A series whose headers carry no rising times: the steps keep the codes.
    for (const int code : {100, 200}) {
        // The integer division gives 30 for code 100 and 40 for code 200, so the two files are
        // built from different numbers.
        QVector<SSolBlock> blocks = SolutionBlocks(49, m_dims, unsigned(code / 100 * 10 + 20));
        for (SSolBlock &block : blocks)
            block.conditions[3] = 0.0;
        QVERIFY(WriteSolutionFile(Path(QStringLiteral("flow%1.q").arg(code)), 49, blocks));
    }
    // Three values for each point; functionVariables names only the first of them.
    QVERIFY(WriteSolutionFile(Path("values.f"), 53, SolutionBlocks(53, m_dims, 50, 3)));
}

void TestPlot3DSimulationLoading::cleanupTestCase()
{
    CBlock::InstallSelectableMaker(nullptr);
}

void TestPlot3DSimulationLoading::init()
{
    // Qt Test calls this before each test function and before each data row, so every row starts
    // with a simulation that has loaded nothing.
    m_simulation = Register();
}

void TestPlot3DSimulationLoading::cleanup()
{
    CSimulationManager::Instance()->RemoveViewer(m_viewer);
    // No event loop runs between tests, so deletions queued with deleteLater have to be carried
    // out here, before the next init registers a simulation.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_simulation = nullptr;
    // The reload tests install a record source of their own. Putting back a default-constructed
    // factory keeps a later test from reloading with their records.
    InstallPlot3DRecordSourceFactory(Plot3DRecordSourceFactory());
}

// Does not touch m_simulation; the caller stores the result. The object is handed to the manager
// under m_viewer, which is the id that cleanup removes.
CPlot3DSimulation *TestPlot3DSimulationLoading::Register(qint64 moduleId)
{
    auto *simulation = new CPlot3DSimulation(moduleId);
    CSimulationManager::Instance()->AddSimulation(simulation, m_viewer);
    return simulation;
}

// An index with no block gives the id -1 and then no item. The empty string returned for that
// makes a name comparison fail with a message where a null pointer would crash the test.
QString TestPlot3DSimulationLoading::BlockName(qint64 fileIndex) const
{
    const CItem *block = m_simulation->GetItem(m_simulation->FindBlockIdByFileIndex(fileIndex), -1);
    return block ? block->GetNamePart(0) : QString();
}

void TestPlot3DSimulationLoading::selectedBlocksWithoutQ()
{
    // Leaving out index 1 separates the place in the file from the place in the selection: index 2
    // has to become Block 3, not Block 2.
    QVERIFY(m_simulation->LoadData(GridRecord(Path("grid.x"), {0, 2}, m_dims), CDataPack(), {}, false, false));
    QCOMPARE(m_simulation->GetItemCount(), 2);
    QCOMPARE(BlockName(0), QStringLiteral("Block 1"));
    QCOMPARE(BlockName(2), QStringLiteral("Block 3"));
    const qint64 third = m_simulation->FindBlockIdByFileIndex(2);
    QCOMPARE(m_simulation->GetItem(third, -1)->GetDescription(), QStringLiteral("(2 x 2 x 3)"));
    QCOMPARE(m_simulation->GetItem(third, -1)->GetDimensions(), IVector3D(2, 2, 3));
    const qint64 id = m_simulation->GetSimulationId();
    for (const char *name : {"X", "Y", "Z", "Hole"})
        QVERIFY2(VertexVariable(id, QLatin1String(name)) != -1, name);
    // The flow variables come with a Q file only; without one the lookup answers -1.
    QCOMPARE(VertexVariable(id, QStringLiteral("R")), qint64(-1));
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(0));
    QCOMPARE(m_simulation->GetGridFileIndexList(), (QVector<qint64>{0, 2}));
    QVERIFY(!m_simulation->IsReadTransient());
    QCOMPARE(m_simulation->GetGridFile(), Path("grid.x"));
    QCOMPARE(m_simulation->GetGridFileList(), QStringList{Path("grid.x")});
    QCOMPARE(m_simulation->GetDirectory(), QFileInfo(Path("grid.x")).absolutePath());
    // Four grid variables per block, filed at no time, read from the block's
    // place in the file.
    QCOMPARE(SolutionCount(), 8);
    ISolution *z = CSolutionManager::Instance()->GetSolution(VertexVariable(id, QStringLiteral("Z")), id, third, -1.0,
                                                            IVector3D(1, 1, 1), IVector3D(2, 2, 3));
    QVERIFY(z);
    // The expected values are built again with the arguments used for grid.x. A loader that went
    // by the position in the selection would read the file's second block here and fail.
    const SP3dBlock written = GridBlocks(m_dims, 1)[2];
    for (qint64 n = 0; n < written.Points(); ++n)
        QCOMPARE(z->GetValue(n), written.xyz[2][size_t(n)]);
    z->Dispose();
    QVERIFY(m_simulation->GetItem(third, -1)->GetSelectable(m_viewer));
}

// Loading the same records again without append has to find the existing blocks and registrations
// and not add to them.
void TestPlot3DSimulationLoading::sameLoadKeepsBlocks()
{
    const CDataPack grid = GridRecord(Path("grid.x"), {0, 2}, m_dims);
    const CDataPack q = SolutionRecord({Path("flow.q")});
    m_simulation->LoadData(grid, q, {}, false, false);
    const QVector<qint64> ids = m_simulation->GetItemIdsOfKind(0);
    const int registered = SolutionCount();
    // Two blocks, each with X, Y, Z and Hole from the grid and five variables from the Q file: 18
    // registrations.
    QCOMPARE(registered, 2 * (4 + 5));
    m_simulation->LoadData(grid, q, {}, false, false);
    QCOMPARE(m_simulation->GetItemIdsOfKind(0), ids);
    QCOMPARE(SolutionCount(), registered);
    // The grid file is filed once for the block; a second entry would mean that the repeated load
    // had registered it again.
    QCOMPARE(CGridManager::Instance()->GetItemGridNames(m_simulation->GetSimulationId(), ids.first()),
             QStringList{Path("grid.x")});
}

// With the same file and dimensions, a shorter index list removes only the block that is no longer
// listed. The other one keeps its id, so references to it stay valid.
void TestPlot3DSimulationLoading::unlistedBlockGoes()
{
    m_simulation->LoadData(GridRecord(Path("grid.x"), {0, 2}, m_dims), CDataPack(), {}, false, false);
    const qint64 first = m_simulation->FindBlockIdByFileIndex(0);
    m_simulation->LoadData(GridRecord(Path("grid.x"), {0}, m_dims), CDataPack(), {}, false, false);
    QCOMPARE(m_simulation->GetItemIdsOfKind(0), QVector<qint64>{first});
    QCOMPARE(BlockName(0), QStringLiteral("Block 1"));
    QCOMPARE(m_simulation->FindBlockIdByFileIndex(2), qint64(-1));
    // The four registrations of the removed block go with it, from 8 down to 4.
    QCOMPARE(SolutionCount(), 4);
}

void TestPlot3DSimulationLoading::newDimensionsDeleteEveryBlock()
{
    m_simulation->LoadData(GridRecord(Path("grid.x"), {0, 1}, m_dims), CDataPack(), {}, false, false);
    // A mark on the old block shows whether it survived.
    m_simulation->GetItem(m_simulation->FindBlockIdByFileIndex(0), -1)->SetBool(QStringLiteral("Mark"), true, false);
    // The selected indices stay 0 and 1, and only the shapes change, from (3, 2, 2) to (4, 2, 2)
    // and from (2, 3, 2) to (2, 2, 2). A match by index alone would wrongly keep the old blocks.
    const QVector<IVector3D> otherDims{IVector3D(4, 2, 2), IVector3D(2, 2, 2)};
    m_simulation->LoadData(GridRecord(Path("other.x"), {0, 1}, otherDims), CDataPack(), {}, false, false);
    QCOMPARE(m_simulation->GetItemCount(), 2);
    const CItem *block = m_simulation->GetItem(m_simulation->FindBlockIdByFileIndex(0), -1);
    QVERIFY(!block->GetBool(QStringLiteral("Mark"), false));
    QCOMPARE(block->GetDimensions(), IVector3D(4, 2, 2));
    // Two new blocks with four grid variables each; anything left from the old blocks would raise
    // the number above 8.
    QCOMPARE(SolutionCount(), 8);
}

void TestPlot3DSimulationLoading::qSeries_data()
{
    QTest::addColumn<bool>("readTransient");
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<double>("viewerTime");
    QTest::newRow("read transient") << true << QVector<double>{100.0, 200.0} << 100.0;
    // With transient reading off there are no steps, and the viewer's time is -1.
    QTest::newRow("transient off") << false << QVector<double>{} << -1.0;
}

// The headers of both files carry the time 0, which does not rise, so the steps fall back on the
// time codes 100 and 200. Without transient reading only the first file of the series is used.
void TestPlot3DSimulationLoading::qSeries()
{
    QFETCH(bool, readTransient);
    QFETCH(QVector<double>, times);
    QFETCH(double, viewerTime);
    const QStringList series{Path("flow100.q"), Path("flow200.q")};
    m_simulation->LoadData(GridRecord(Path("grid.x"), {0}, m_dims), SolutionRecord(series, {100, 200}), {},
                           readTransient, false);
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(times.size()));
    for (int n = 0; n < times.size(); ++n) {
        // Steps count from 1, hence n + 1.
        QCOMPARE(m_simulation->GetTimeAtStep(n + 1), times[n]);
        QCOMPARE(m_simulation->GetTimeCodeAtStep(n + 1), times[n]);
    }
    const qint64 id = m_simulation->GetSimulationId();
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(m_viewer, id, true), viewerTime);
    QCOMPARE(m_simulation->GetQFileList(), readTransient ? series : QStringList{series.first()});
    QCOMPARE(m_simulation->GetQFile(), series.first());
    // One block has four grid variables, registered once, and five Q variables for each step: 14
    // with both files, 9 with the first alone.
    QCOMPARE(SolutionCount(), 4 + 5 * (readTransient ? 2 : 1));
}

void TestPlot3DSimulationLoading::qSeriesHeaderTimes_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<QVector<double>>("times");
    QTest::newRow("rising") << 1.0 << 2.0 << QVector<double>{1.0, 2.0};
    QTest::newRow("falling") << 2.0 << 1.0 << QVector<double>{100.0, 200.0};
    QTest::newRow("equal") << 1.0 << 1.0 << QVector<double>{100.0, 200.0};
    QTest::newRow("not a number") << nan << 2.0 << QVector<double>{100.0, 200.0};
}

void TestPlot3DSimulationLoading::qSeriesHeaderTimes()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(QVector<double>, times);
    QStringList series;
    const double headerTimes[2] = {first, second};
    for (int n = 0; n < 2; ++n) {
        // These files hold one block only, matching the selection of index 0 below.
        QVector<SSolBlock> blocks = SolutionBlocks(49, {m_dims.first()}, unsigned(70 + n));
        for (SSolBlock &block : blocks)
            block.conditions[3] = headerTimes[n];
        // The tag keeps the rows' files apart, as in timed-not-a-number-100.q.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        series.append(Path(QStringLiteral("timed-%1-%2.q").arg(tag).arg((n + 1) * 100)));
        QVERIFY(WriteSolutionFile(series.last(), 49, blocks));
    }
    m_simulation->LoadData(GridRecord(Path("grid.x"), {0}, m_dims), SolutionRecord(series, {100, 200}), {}, true,
                           false);
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(2));
    for (int n = 0; n < 2; ++n) {
        QCOMPARE(m_simulation->GetTimeAtStep(n + 1), times[n]);
        // The code stays what the record says even where the time comes from the header: the first
        // step of the rising row has time 1 and code 100.
        QCOMPARE(m_simulation->GetTimeCodeAtStep(n + 1), double((n + 1) * 100));
    }
    // The values are found at the step's time.
    const qint64 id = m_simulation->GetSimulationId();
    const qint64 block = m_simulation->FindBlockIdByFileIndex(0);
    // Asks with the time of the second step, which is 2 in the rising row and 200 in the others;
    // values filed under the code while the step carries a header time would not be found.
    ISolution *values = CSolutionManager::Instance()->GetSolution(VertexVariable(id, QStringLiteral("R")), id, block,
                                                                  times[1], IVector3D(1, 1, 1), m_dims.first());
    QVERIFY(values);
    values->Dispose();
}

void TestPlot3DSimulationLoading::seriesStepsReadTheirOwnFiles_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<QVector<double>>("times");
    // Counts the first load as well: 1 means LoadData alone, and 3 means LoadData followed by two
    // reloads.
    QTest::addColumn<int>("loads");
    QTest::newRow("header times, loaded") << 0.5 << 1.25 << QVector<double>{0.5, 1.25} << 1;
    QTest::newRow("header times, reloaded") << 0.5 << 1.25 << QVector<double>{0.5, 1.25} << 2;
    QTest::newRow("header times, reloaded twice") << 0.5 << 1.25 << QVector<double>{0.5, 1.25} << 3;
    QTest::newRow("codes, loaded") << 0.0 << 0.0 << QVector<double>{100.0, 200.0} << 1;
    QTest::newRow("codes, reloaded") << 0.0 << 0.0 << QVector<double>{100.0, 200.0} << 2;
}

// A series of grid and Q files: after the load and after every reload each
// step reads the grid and the values of its own files.
void TestPlot3DSimulationLoading::seriesStepsReadTheirOwnFiles()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(QVector<double>, times);
    QFETCH(int, loads);
    const QVector<IVector3D> dims{m_dims.first()};
    const QVector<qint64> codes{100, 200};
    const double headerTimes[2] = {first, second};
    // A run of blanks and commas becomes a single hyphen, so "header times, reloaded twice" gives
    // header-times-reloaded-twice.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[ ,]+"), "-");
    QStringList gridFiles;
    QStringList qFiles;
    QVector<SP3dBlock> gridBlocks;
    QVector<SSolBlock> qBlocks;
    for (int n = 0; n < 2; ++n) {
        // Each step's grid and Q file is built from its own number, 80 and 81, 90 and 91, so a
        // step that reads the other step's file gets different values.
        gridBlocks.append(GridBlocks(dims, unsigned(80 + n)));
        gridFiles.append(Path(QStringLiteral("moving-%1-%2.x").arg(tag).arg(codes[n])));
        QVERIFY(WriteGridFile(gridFiles.last(), {gridBlocks.last()}));
        qBlocks.append(SolutionBlocks(49, dims, unsigned(90 + n)));
        qBlocks.last().conditions[3] = headerTimes[n];
        qFiles.append(Path(QStringLiteral("moving-%1-%2.q").arg(tag).arg(codes[n])));
        QVERIFY(WriteSolutionFile(qFiles.last(), 49, {qBlocks.last()}));
    }
    // The record describes the first file; the three keys set next turn it into a series. The file
    // list and the code list belong together entry by entry.
    CDataPack gridRecord = GridRecord(gridFiles.first(), {0}, dims);
    gridRecord.SetBool(QStringLiteral("IsTransient"), true, true);
    gridRecord.SetStringList(QStringLiteral("TransientFileList"), gridFiles, QStringList());
    gridRecord.SetInt64List(QStringLiteral("TransientTimeCodeList"), codes, QVector<qint64>());
    const CDataPack qRecord = SolutionRecord(qFiles, codes);

    QVERIFY(m_simulation->LoadData(gridRecord, qRecord, {}, true, false));
    // ReloadData gets its records from the installed source and not from its caller. The double
    // hands back the two records used for the first load, so a reload should end in the same
    // state.
    InstallRecordSourceDouble(gridRecord, qRecord);
    for (int load = 1; load < loads; ++load)
        QVERIFY(m_simulation->ReloadData());

    const qint64 id = m_simulation->GetSimulationId();
    const qint64 block = m_simulation->FindBlockIdByFileIndex(0);
    QCOMPARE(m_simulation->GetItemCount(), 1);
    // Still two steps after the reloads; a reload that appended its steps to the old ones would
    // give more.
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(2));
    for (int n = 0; n < 2; ++n) {
        QCOMPARE(m_simulation->GetTimeAtStep(n + 1), times[n]);
        const double time = times[n];
        IGrid *grid = CGridManager::Instance()->GetGrid(id, block, -1, time);
        QVERIFY(grid);
        ISolution *x = CSolutionManager::Instance()->GetSolution(VertexVariable(id, QStringLiteral("X")), id, block,
                                                                 time, IVector3D(1, 1, 1), dims.first());
        ISolution *r = CSolutionManager::Instance()->GetSolution(VertexVariable(id, QStringLiteral("R")), id, block,
                                                                 time, IVector3D(1, 1, 1), dims.first());
        const SP3dBlock &gridBlock = gridBlocks[n];
        const SSolBlock &qBlock = qBlocks[n];
        // Starts false when one of the two solutions is missing. The loop then never runs, so
        // neither null pointer is used, and the check at the end still fails.
        bool same = x && r;
        // Holds the text for the first mismatch. Inside this loop the name hides the header time
        // fetched above.
        QString first;
        for (qint64 p = 0; same && p < gridBlock.Points(); ++p) {
            const DVector3D point = grid->GetPoint(p);
            const double expected[3] = {gridBlock.xyz[0][size_t(p)], gridBlock.xyz[1][size_t(p)],
                                        gridBlock.xyz[2][size_t(p)]};
            // The grid and the X variable are read through different managers, so both are
            // compared with the file. The comparison is exact, with no tolerance.
            same = point.x == expected[0] && point.y == expected[1] && point.z == expected[2] &&
                   x->GetValue(p) == expected[0] && r->GetValue(p) == qBlock.arrays[0][size_t(p)];
            if (!same)
                first = QStringLiteral("step %1 point %2: grid x %3, X %4, R %5; file x %6, R %7")
                            .arg(n + 1)
                            .arg(p)
                            .arg(point.x)
                            .arg(x->GetValue(p))
                            .arg(r->GetValue(p))
                            .arg(expected[0])
                            .arg(qBlock.arrays[0][size_t(p)]);
        }
        // QVERIFY2 leaves the function when it fails, so the grid and the solutions are released
        // before the result is checked.
        grid->Dispose();
        if (x)
            x->Dispose();
        if (r)
            r->Dispose();
        QVERIFY2(same, qPrintable(first));
    }
}

void TestPlot3DSimulationLoading::qValuesReadBack()
{
    m_simulation->LoadData(GridRecord(Path("grid.x"), {0, 1, 2}, m_dims), SolutionRecord({Path("flow.q")}), {},
                           false, false);
    const qint64 id = m_simulation->GetSimulationId();
    // The order is that of the arrays in a Q block: names[v] is compared with arrays[v].
    const QStringList names{"R", "RU", "RV", "RW", "RE"};
    for (int b = 0; b < m_dims.size(); ++b) {
        // Looked up by file index, because the ids of the blocks are not known to run in file
        // order.
        const qint64 block = m_simulation->FindBlockIdByFileIndex(b);
        for (int v = 0; v < names.size(); ++v) {
            ISolution *values = CSolutionManager::Instance()->GetSolution(
                VertexVariable(id, names[v]), id, block, -1.0, IVector3D(1, 1, 1), m_dims[b]);
            QVERIFY(values);
            for (qint64 n = 0; n < m_qBlocks[b].Points(); ++n)
                QCOMPARE(values->GetValue(n), m_qBlocks[b].arrays[size_t(v)][size_t(n)]);
            values->Dispose();
        }
    }
}

void TestPlot3DSimulationLoading::functionVariables()
{
    CDataPack function = SolutionRecord({Path("values.f")});
    // One name for three variables: the first becomes p, and the other two get the default names
    // F1.2 and F1.3. The default numbering counts the named variable too, so it does not start
    // again at F1.1.
    function.SetStringList(QStringLiteral("VariableNameList"), {QStringLiteral("p")}, QStringList());
    m_simulation->LoadData(GridRecord(Path("grid.x"), {1}, m_dims), CDataPack(), {function}, false, false);
    const qint64 id = m_simulation->GetSimulationId();
    for (const char *name : {"p", "F1.2", "F1.3"})
        QVERIFY2(VertexVariable(id, QLatin1String(name)) != -1, name);
    QCOMPARE(VertexVariable(id, QStringLiteral("F1.1")), qint64(-1));
    QCOMPARE(m_simulation->GetFunctionFileList(), QStringList{Path("values.f")});
    QCOMPARE(m_simulation->GetFunctionVariableNames(), QList<QStringList>{QStringList{QStringLiteral("p")}});
    // The block has four grid variables and the three from the function file. No Q file was given,
    // so nothing else is registered.
    QCOMPARE(SolutionCount(), 4 + 3);
}

void TestPlot3DSimulationLoading::structuredCgnsHasNoHole()
{
    // The simulation made by init has the default module id, so it is taken out and replaced by
    // one with id 7. The new one uses the same viewer, and cleanup removes it in the usual way.
    CSimulationManager::Instance()->RemoveViewer(m_viewer);
    m_simulation = Register(7);
    m_simulation->LoadData(GridRecord(Path("grid.x"), {0}, m_dims), CDataPack(), {}, false, false);
    const qint64 id = m_simulation->GetSimulationId();
    QVERIFY(VertexVariable(id, QStringLiteral("Z")) != -1);
    QCOMPARE(VertexVariable(id, QStringLiteral("Hole")), qint64(-1));
    // X, Y and Z only, where the default module has a fourth registration for Hole.
    QCOMPARE(SolutionCount(), 3);
}

void TestPlot3DSimulationLoading::appendContinues()
{
    m_simulation->LoadData(GridRecord(Path("grid.x"), {0, 1}, m_dims), SolutionRecord({Path("flow.q")}), {}, false,
                           false);
    // Taken before the append, to show at the end that a reference saved earlier still matches the
    // simulation after more files have been added.
    const QByteArray before = m_simulation->WriteDataReference();
    // The last argument asks for an append. Index 1 counts within other.x; with two blocks already
    // present the new block gets file index 2 + 1 = 3.
    m_simulation->LoadData(GridRecord(Path("other.x"), {1}, {IVector3D(4, 2, 2), IVector3D(2, 2, 2)}),
                           SolutionRecord({Path("flow100.q")}), {}, false, true);
    QCOMPARE(m_simulation->GetItemCount(), 3);
    // Block numbers continue after the two blocks there were.
    QCOMPARE(BlockName(3), QStringLiteral("Block 4"));
    // These are the dimensions of the second block of other.x, so the block is still read from its
    // own place in that file and not from the shifted index.
    QCOMPARE(m_simulation->GetItem(m_simulation->FindBlockIdByFileIndex(3), -1)->GetDimensions(), IVector3D(2, 2, 2));
    QCOMPARE(m_simulation->GetGridFileList(), (QStringList{Path("grid.x"), Path("other.x")}));
    QCOMPARE(m_simulation->GetQFileList(), (QStringList{Path("flow.q"), Path("flow100.q")}));
    // The single-file keys keep naming the first load; only the lists grow.
    QCOMPARE(m_simulation->GetGridFile(), Path("grid.x"));
    QCOMPARE(m_simulation->GetQFile(), Path("flow.q"));
    QVERIFY(m_simulation->MatchesDataReference(before));
}

void TestPlot3DSimulationLoading::headerValues_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("mach");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("expectedMach");
    QTest::addColumn<double>("expectedAlpha");
    // The keys start at Mach 0.5 and 0.1 rad.
    QTest::newRow("taken") << 0.8 << 90.0 << 0.8 << M_PI / 2.0;
    // The two values are judged separately: a Mach number that is zero, negative or infinite
    // leaves 0.5 in place, while the angle from the same header is still taken, here 45 degrees as
    // pi/4. Likewise a NaN angle does not stop the Mach number.
    QTest::newRow("mach zero keeps") << 0.0 << 45.0 << 0.5 << M_PI / 4.0;
    QTest::newRow("negative mach keeps") << -1.0 << 0.0 << 0.5 << 0.0;
    QTest::newRow("alpha NaN keeps") << 2.0 << nan << 2.0 << 0.1;
    QTest::newRow("mach infinite keeps") << std::numeric_limits<double>::infinity() << 0.0 << 0.5 << 0.0;
}

void TestPlot3DSimulationLoading::headerValues()
{
    QFETCH(double, mach);
    QFETCH(double, alpha);
    QFETCH(double, expectedMach);
    QFETCH(double, expectedAlpha);
    QVector<SSolBlock> blocks = SolutionBlocks(49, m_dims, 60);
    // Only the first block's header is changed, and that is the block loaded below.
    blocks[0].conditions[0] = mach;
    blocks[0].conditions[1] = alpha;
    const QString file = Path(QStringLiteral("header-%1.q").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(WriteSolutionFile(file, 49, blocks));
    // Known starting values make a kept key distinguishable from one that was overwritten or never
    // set.
    m_simulation->SetDouble(QStringLiteral("FreeStreamMach"), 0.5, 999999.0);
    m_simulation->SetDouble(QStringLiteral("AngleOfAttack"), 0.1, 999999.0);
    m_simulation->LoadData(GridRecord(Path("grid.x"), {0}, m_dims), SolutionRecord({file}), {}, false, false);
    QCOMPARE(m_simulation->GetDouble(QStringLiteral("FreeStreamMach"), -1.0), expectedMach);
    // The conversion from degrees may round, and a relative comparison is of no use where zero is
    // expected, so an absolute tolerance is used.
    QVERIFY(qAbs(m_simulation->GetDouble(QStringLiteral("AngleOfAttack"), -1.0) - expectedAlpha) < 1e-12);
}

void TestPlot3DSimulationLoading::outsideBlockIndexMakesNoBlock()
{
    // Indices from a saved record: negative or beyond the dimensions listed.
    m_simulation->LoadData(GridRecord(Path("grid.x"), {-1, 1, 3, 1000000}, m_dims), CDataPack(), {}, false, false);
    QCOMPARE(m_simulation->GetItemCount(), 1);
    QCOMPARE(BlockName(1), QStringLiteral("Block 2"));
    QCOMPARE(SolutionCount(), 4);
}

void TestPlot3DSimulationLoading::reloadUsesRecordSource()
{
    const std::shared_ptr<SRecordRequest> request =
        InstallRecordSourceDouble(GridRecord(Path("grid.x"), {2}, m_dims), SolutionRecord({Path("flow.q")}));
    // Nothing has been loaded before; the three keys alone tell the reload which files and which
    // block to ask for, as after opening a saved document.
    m_simulation->SetString(QStringLiteral("GridFile"), Path("grid.x"), QString());
    m_simulation->SetInt64List(QStringLiteral("GridFileIndexList"), {2}, {});
    m_simulation->SetString(QStringLiteral("QFile"), Path("flow.q"), QString());
    QVERIFY(m_simulation->ReloadData());
    QCOMPARE(request->gridFile, Path("grid.x"));
    QCOMPARE(request->indices, QVector<qint64>{2});
    QCOMPARE(request->qFile, Path("flow.q"));
    // The reload asks for transient reading, although the Q record here names a single file.
    QVERIFY(request->readTransient);
    QCOMPARE(m_simulation->GetItemCount(), 1);
    QCOMPARE(BlockName(2), QStringLiteral("Block 3"));
    QCOMPARE(SolutionCount(), 4 + 5);
}

void TestPlot3DSimulationLoading::reloadKeepsAnalysisItems()
{
    CCountingKeySource keys;
    CDataFilterManager filterManager;
    // Declared after the filter manager it points to, so it is destroyed first and never outlives
    // it.
    CAnalyzeItemManager itemManager(&filterManager);
    RegisterTestKinds(itemManager);
    // The filter carries the id of the simulation that is reloaded, which is what makes it subject
    // to the reload.
    auto *filter = new CTableDataFilter(m_simulation->GetSimulationId(), DataFilter_Flux, true);
    filter->AddColumn(0, QStringLiteral("x"), {1.0, 2.0});
    filter->AddColumn(1, QStringLiteral("p"), {3.0, 4.0});
    filter->SetTable(2);
    CAnalyzeItem *table = itemManager.CreateAnalyzeItem(AnalyzeItem_CustomTable);
    CDataSource source(table->GetId(), filter->GetId());
    // Listed in descending order on purpose for the check below: a restore that sorted the ids, or
    // filled in a default order, would not give {1, 0} back.
    source.SetIdList({1, 0}, 0);
    table->AddDataSource(source);
    // The saved form serves as the reference; after the reload the items have to write exactly the
    // same bytes.
    const QByteArray before = itemManager.SaveAnalyzeItems();

    InstallRecordSourceDouble(GridRecord(Path("grid.x"), {2}, m_dims), SolutionRecord({Path("flow.q")}));
    m_simulation->SetString(QStringLiteral("GridFile"), Path("grid.x"), QString());
    m_simulation->SetInt64List(QStringLiteral("GridFileIndexList"), {2}, {});
    m_simulation->SetString(QStringLiteral("QFile"), Path("flow.q"), QString());
    QVERIFY(m_simulation->ReloadData());
    // Carries out the deletions the reload may have queued, so the checks below look at what
    // really remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The same item, restored in place with its source; the filters' restore
    // started the uses afresh and the item's restore took its one again.
    QCOMPARE(itemManager.GetAnalyzeItems(), QVector<CAnalyzeItem *>{table});
    QCOMPARE(filterManager.GetDataFilters(), QVector<CDataFilter *>{filter});
    QCOMPARE(table->GetDataSourceCount(), qint64(1));
    QCOMPARE(table->GetDataSource(0).GetIdLists().value(0), QVector<qint64>({1, 0}));
    QCOMPARE(filter->GetUseCount(), qint64(1));
    QCOMPARE(itemManager.SaveAnalyzeItems(), before);
}

// Each row lists the variables present at the vertices (location 1) and at the cells (location 2),
// and the one expected in a slot. The name decides first: the plain name goes before the one with
// [Q], wherever each is found. Location decides only within one name, where the cell wins: V at
// the vertices beats V[Q] at the cells, but U at both gives the cell. Slot 5, nf, accepts cells
// only.
void TestPlot3DSimulationLoading::forceFilter_data()
{
    QTest::addColumn<QStringList>("vertex");
    QTest::addColumn<QStringList>("cell");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<int>("expectedLocation");
    QTest::newRow("first candidate at the vertices") << QStringList{"T"} << QStringList{"T[Q]"} << 4 << "T" << 1;
    QTest::newRow("second candidate") << QStringList{"P[Q]"} << QStringList{} << 0 << "P[Q]" << 1;
    QTest::newRow("both locations give the cell") << QStringList{"U"} << QStringList{"U"} << 1 << "U" << 2;
    // The velocity of a Q file is named U[Q], V[Q], W[Q].
    QTest::newRow("Q velocity at the vertices") << QStringList{"U[Q]"} << QStringList{} << 1 << "U[Q]" << 1;
    QTest::newRow("Q velocity at the cells") << QStringList{} << QStringList{"V[Q]"} << 2 << "V[Q]" << 2;
    QTest::newRow("Q velocity at both locations gives the cell")
        << QStringList{"W[Q]"} << QStringList{"W[Q]"} << 3 << "W[Q]" << 2;
    QTest::newRow("vertex V before cell V[Q]") << QStringList{"V"} << QStringList{"V[Q]"} << 2 << "V" << 1;
    QTest::newRow("cell W before vertex W[Q]") << QStringList{"W[Q]"} << QStringList{"W"} << 3 << "W" << 2;
    QTest::newRow("vertex-only nf") << QStringList{"nf"} << QStringList{} << 5 << "" << 0;
    QTest::newRow("cell nf") << QStringList{} << QStringList{"nf"} << 5 << "nf" << 2;
    // No candidate at either location leaves the slot at -1, which the empty expected name stands
    // for.
    QTest::newRow("missing") << QStringList{} << QStringList{} << 3 << "" << 0;
}

void TestPlot3DSimulationLoading::forceFilter()
{
    QFETCH(QStringList, vertex);
    QFETCH(QStringList, cell);
    QFETCH(int, slot);
    QFETCH(QString, expectedName);
    QFETCH(int, expectedLocation);
    // No files are loaded here, so the candidates are just the variables that the row adds.
    const qint64 id = m_simulation->GetSimulationId();
    // Nothing hands the variable to the manager explicitly; the lookup of the expected id below
    // depends on the new variable being found there by simulation, name and location.
    auto add = [id](const QString &name, int location) {
        auto *variable = new IVariable(id, true);
        variable->SetName(name);
        variable->SetLocation(location);
        return variable->GetId();
    };
    for (const QString &name : vertex)
        add(name, 1);
    for (const QString &name : cell)
        add(name, 2);
    const qint64 expected =
        expectedName.isEmpty() ? -1 : CVariableManager::Instance()->FindVariable(id, expectedName, expectedLocation);

    // Types 4 and 5 are the two that get inputs: six of them, set in a single call, so the filter
    // never sees a half-filled list.
    for (int type : {4, 5}) {
        CForceFilterDouble filter(type);
        m_simulation->SetUpForceDataFilter(&filter);
        QCOMPARE(filter.inputCalls, 1);
        QCOMPARE(filter.inputs.size(), 6);
        QCOMPARE(filter.inputs[slot], expected);
    }
    // 3 and 6 lie directly on either side of the accepted types. Such a filter must stay
    // untouched, so its direction is still the value the double starts with.
    for (int type : {0, 3, 6}) {
        CForceFilterDouble filter(type);
        m_simulation->SetUpForceDataFilter(&filter);
        QCOMPARE(filter.inputCalls, 0);
        QCOMPARE(filter.Direction(), DVector3D(999999.0, 0.0, 0.0));
    }
    // A null filter has to be accepted without effect; the check is that the call returns.
    m_simulation->SetUpForceDataFilter(nullptr);
}

void TestPlot3DSimulationLoading::forceDirection()
{
    CForceFilterDouble distribution(4);
    m_simulation->SetUpForceDataFilter(&distribution);
    // The direction follows the angle of attack a as (-sin a, 0, cos a). With no header read the
    // angle is zero, which gives (0, 0, 1).
    QCOMPARE(distribution.Direction(), DVector3D(0.0, 0.0, 1.0));
    QCOMPARE(distribution.notifications, QStringList{QStringLiteral("ProjectDirection.Value")});
    // Set again to the value it holds: no second notification.
    m_simulation->SetUpForceDataFilter(&distribution);
    QCOMPARE(distribution.notifications.size(), 1);

    // Type 5 gets the six inputs like type 4, but no direction and so no notification.
    CForceFilterDouble integration(5);
    m_simulation->SetUpForceDataFilter(&integration);
    QCOMPARE(integration.Direction(), DVector3D(999999.0, 0.0, 0.0));
    QVERIFY(integration.notifications.isEmpty());

    // A header angle of 90 degrees projects along -x.
    m_simulation->LoadData(GridRecord(Path("grid.x"), {0}, m_dims), SolutionRecord({Path("flow.q")}), {}, false,
                           false);
    // A new filter, so the direction can only come from the angle that the load has just taken
    // from flow.q: -sin 90 = -1 and cos 90 = 0.
    CForceFilterDouble fromHeader(4);
    m_simulation->SetUpForceDataFilter(&fromHeader);
    const DVector3D direction = fromHeader.Direction();
    QVERIFY(qAbs(direction.x + 1.0) < 1e-12);
    QCOMPARE(direction.y, 0.0);
    // In double arithmetic the cosine of pi/2 is about 6e-17 and not zero, so x and z get a
    // tolerance, while y is not computed from the angle and is compared with 0 directly.
    QVERIFY(qAbs(direction.z) < 1e-12);
}

QTEST_MAIN(TestPlot3DSimulationLoading)
#include "tst_plot3dsimulationloading.moc"
