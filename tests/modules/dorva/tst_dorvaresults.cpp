// Result steps of a Dorva simulation: the variables and solutions of a
// step, a numbered CGNS series as blocks, times and (for a moving grid) grids
// per step, the steps a running solver added since, the results read again
// from the result folder, the display reset of a data reload and the full
// reload that puts back what every view showed.

#include "dorvasimulationfixture.h"
#include "../../core/analysisstoredoubles.h"
#include "../../grid/cgnsfixtures.h"
#include "../unstructured/unsfixture.h"

#include "core/analysisstate.h"
#include "drawables/unsbcdrawable.h"
#include "modules/dorva/dorvaresultseries.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredbcselectable.h"
#include "modules/unstructured/unstructuredresults.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/derivedflowvariables.h"
#include "solution/variables/variablemanager.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace
{
using namespace UnsFixture;

// Two viewers show each test's simulation, so that a test can tell what happens per view from what
// happens to the simulation as a whole.
const qint64 kResultViewer = 131;
const qint64 kOtherResultViewer = 132;
// The result folder the simulation searches for new steps and rescans. Tests point it at nothing,
// at a missing folder or at a file to try the edge cases.
const QString kDirectoryKey = QStringLiteral("Directory");
using SeriesMap = QMap<qint64, QString>;
using WallFlags = QMap<QString, bool>;

// Nodal values per point of the box, distinct per step.
QVector<double> PressureOf(qint64 code)
{
    // Code 100 gives 100.0, 100.5 and so on up to 103.5. The first value is the code itself, so
    // the values of two steps never match as a list. Halves are exact in a double, which allows
    // plain comparison.
    QVector<double> values;
    for (int n = 0; n < 8; ++n)
        values.append(double(code) + 0.5 * n);
    return values;
}

// Adds a vertex flow solution with "Pressure" and "Density" to every zone.
bool AddVertexFields(const QString &path, qint64 code)
{
    int fn = 0;
    // Modify mode needs a file that exists, so WriteCgns() has to come first. CGNS counts bases
    // and zones from 1, hence the fixed base 1 and the loop's start.
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_MODIFY, &fn) != 0)
        return false;
    int zones = 0;
    bool ok = cg_nzones(fn, 1, &zones) == 0;
    for (int z = 1; ok && z <= zones; ++z) {
        int s = 0;
        int f = 0;
        const QVector<double> pressure = PressureOf(code);
        // The same density at all nodes and steps: a mix-up with the pressure shows at once.
        QVector<double> density(8, 1.25);
        ok = cg_sol_write(fn, 1, z, "FlowSolution", CGNS_ENUMV(Vertex), &s) == 0
             && cg_field_write(fn, 1, z, s, CGNS_ENUMV(RealDouble), "Pressure", pressure.constData(), &f) == 0
             && cg_field_write(fn, 1, z, s, CGNS_ENUMV(RealDouble), "Density", density.constData(), &f) == 0;
    }
    // The close stands left of the && so that the file is closed after a failed write too; the
    // failure is still returned.
    return cg_close(fn) == 0 && ok;
}

// A result file of the box (or of the given zones) with its flow solution.
bool WriteResult(const QString &path, qint64 code, const QVector<SZone> &zones = {BoxZone()})
{
    return WriteCgns(path, zones) && AddVertexFields(path, code);
}

// The box laid out node by node in the 4.x layout, stamped 4.4, with one
// MIXED cell section, a wall boundary section and the same vertex fields.
bool WriteHdfResult(const QString &path, qint64 code, QByteArray *boundaryNode = nullptr)
{
    CgnsFixture::CHdfCgnsWriter w(path, 4.4f);
    const QByteArray base = w.Base("Base", 3, 3);
    // The sizes are 8 points, 1 volume cell and no boundary points. The wall's quad is not counted
    // as a cell.
    const QByteArray zone = w.Zone(base, "Box", "Unstructured", 1, {8, 1, 0});
    const QByteArray coordinates = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
    const QVector<DVector3D> points = BoxPoints();
    // The file keeps one array per axis, so the points are taken apart into x, y and z first.
    std::vector<double> xyz[3];
    for (const DVector3D &p : points) {
        xyz[0].push_back(p.x);
        xyz[1].push_back(p.y);
        xyz[2].push_back(p.z);
    }
    w.Real8(coordinates, "CoordinateX", "DataArray_t", {8}, xyz[0]);
    w.Real8(coordinates, "CoordinateY", "DataArray_t", {8}, xyz[1]);
    w.Real8(coordinates, "CoordinateZ", "DataArray_t", {8}, xyz[2]);
    // MIXED (20): the boundary's QUAD_4 (7), then one TETRA_4 (10).
    const QByteArray boundary = w.Section(zone, "wall", 20, 1, 1, {7, 1, 2, 3, 4}, {0, 5});
    // Each element row is its type code followed by four node numbers, five entries in all, so the
    // offsets run from 0 to 5. They start again at 0 in this section, while the element numbers go
    // on from 1 to 2.
    w.Section(zone, "cells", 20, 2, 2, {10, 1, 2, 4, 5}, {0, 5});
    // The caller needs the stored path of the wall section to give it another name later.
    if (boundaryNode)
        *boundaryNode = boundary;
    const QByteArray solution = w.Empty(zone, "FlowSolution", "FlowSolution_t");
    w.Text(solution, "GridLocation", "GridLocation_t", "Vertex");
    const QVector<double> pressure = PressureOf(code);
    w.Real8(solution, "Pressure", "DataArray_t", {8}, std::vector<double>(pressure.cbegin(), pressure.cend()));
    w.Real8(solution, "Density", "DataArray_t", {8}, std::vector<double>(8, 1.25));
    return true;
}

// Gives a node a stored name longer than a CGNS writer keeps.
bool RenameStoredNode(const QString &fileName, const QByteArray &path, const QByteArray &name)
{
    const hid_t file = H5Fopen(QFile::encodeName(fileName).constData(), H5F_ACC_RDWR, H5P_DEFAULT);
    if (file < 0)
        return false;
    const hid_t group = H5Gopen2(file, path.constData(), H5P_DEFAULT);
    // The name attribute has a fixed length chosen when it was made. It is deleted and made again
    // because a longer name would not fit into the old one.
    bool ok = group >= 0 && H5Adelete(group, "name") >= 0;
    if (ok) {
        const hid_t type = H5Tcopy(H5T_C_S1);
        // One byte more for the closing zero: a name of 33 letters is stored in 34 bytes.
        // QByteArray keeps a zero behind its data, so the write does not read past the end.
        H5Tset_size(type, size_t(name.size()) + 1);
        const hid_t space = H5Screate(H5S_SCALAR);
        const hid_t attribute = H5Acreate2(group, "name", type, space, H5P_DEFAULT, H5P_DEFAULT);
        ok = attribute >= 0 && H5Awrite(attribute, type, name.constData()) >= 0;
        if (attribute >= 0)
            H5Aclose(attribute);
        H5Sclose(space);
        H5Tclose(type);
    }
    // Everything opened inside the file is closed before the file itself, since HDF5 can keep a
    // file open as long as objects in it are.
    if (group >= 0)
        H5Gclose(group);
    return H5Fclose(file) >= 0 && ok;
}

bool WriteLayout(const QString &path, const QStringList &files)
{
    // One header line, then one file name per line. An empty list leaves the header alone, which
    // rescanLayouts() uses for a layout without files.
    QByteArray text = "FIELDVIEW LAYOUT 1\n";
    for (const QString &file : files)
        text += QFile::encodeName(file) + '\n';
    return WriteBytes(path, text);
}

// The values the solution of the variable holds at the time, first count.
QVector<double> ReadSolution(qint64 simulationId, qint64 variableId, double time, int count)
{
    QVector<double> values;
    ISolution *solution = CSolutionManager::Instance()->GetSolution(variableId, simulationId, 1, time,
                                                                    IVector3D(1, 1, 1), IVector3D(1, 1, 1));
    // Without a solution the list stays empty, so a comparison with eight values fails instead of
    // the test crashing.
    if (!solution)
        return values;
    for (int n = 0; n < count; ++n)
        values.append(solution->GetValue(n));
    // The solution is given back once its values are copied; nothing may use the pointer after
    // this.
    solution->Dispose();
    return values;
}

// "file#block" of the grid the manager gives for the block at the time.
QString GridAt(const CUnsBlock *block, double time)
{
    // The grid is held only for the length of this call. The text looks like "result-t100.cgns#1",
    // and it is empty when the manager has no grid for that time.
    HeldGrid grid(CGridManager::Instance()->GetGrid(block->GetSimulationId(), block->GetItemId(),
                                                    block->GetSecondaryKey(), time));
    return grid ? QStringLiteral("%1#%2").arg(QFileInfo(grid->GetName()).fileName()).arg(grid->GetBlockIndex())
                : QString();
}

// Records which viewers were offered display files and which display states
// were read back; a listed viewer's state fails.
class CDorvaResultsRecordingDorvaSimulation : public CTestDorvaSimulation
{
public:
    bool ChooseDisplayFile(qint64 viewerId) override
    {
        chosen.append(viewerId);
        // No display file is chosen, so the reload goes on with the defaults, and the list shows
        // which viewers were asked and in which order.
        return false;
    }
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override
    {
        // Noted before the failure is decided, so a viewer that fails is in the list too.
        // fullReloadStopsAtFirstFailure() depends on this.
        read.append(viewerId);
        if (failing.contains(viewerId))
            return false;
        return CTestDorvaSimulation::ReadDisplayState(bytes, viewerId, version);
    }
    QList<qint64> chosen;
    QList<qint64> read;
    // Viewers whose state is refused. Empty by default, in which case the states are read by the
    // base class.
    QList<qint64> failing;
};
// Data filters and analysis items as the reload keeps them: fixed bytes out,
// what comes back recorded.
class CRecordingAnalysisStores : public CRecordingAnalysisStoreDouble
{
public:
    CRecordingAnalysisStores()
        : CRecordingAnalysisStoreDouble(QByteArrayLiteral("filters"), QByteArrayLiteral("items"))
    {
    }
};
} // namespace

// Every test starts from a new folder and a new simulation shown in both viewers. The managers for
// variables, solutions and grids are shared by the whole program, so cleanup() has to take out
// what a test left in them.
class TestDorvaResults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepVariables_data();
    void stepVariables();
    void seriesTimesAndGrids_data();
    void seriesTimesAndGrids();
    void seriesKeepsShownTime();
    void seriesRefusesLongBCName();
    void seriesEmpty();
    void newSteps_data();
    void newSteps();
    void newStepsWithoutFolder_data();
    void newStepsWithoutFolder();
    void rescanLayouts();
    void rescanSeries();
    void rescanNewestUnnumbered();
    void rescanDirectoryNamingAFile();
    void rescanNothingReadable_data();
    void rescanNothingReadable();
    void reloadResetsDisplay_data();
    void reloadResetsDisplay();
    void fullReloadRestoresViews();
    void fullReloadStopsAtFirstFailure();
    void fullReloadFolderGone();
    void fullReloadKeepsVariableIds();
    void movingGridAfterNewSteps_data();
    void movingGridAfterNewSteps();
    void movingGridKeptWithSimulation();

private:
    qint64 SimulationId() const { return m_simulation->GetSimulationId(); }
    CUnsBlock *Block(int index) const
    {
        // An index past the end gives a null item, and the cast then gives null as well. Tests
        // check the block before they use it.
        return dynamic_cast<CUnsBlock *>(m_simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind).value(index));
    }
    QList<qint64> Times() const;
    qint64 Variable(const QString &name) const
    {
        // Looks for the name at location 1, where vertex values are kept. A name that is not there
        // gives -1.
        return CVariableManager::Instance()->FindVariable(SimulationId(), name, 1);
    }
    const QList<CScriptedPromptService::SAsked> &Asked() const { return m_environment.prompt.Transcript(); }
    // Writes numbered box results into the folder; their paths by number.
    // With moved set each step's zones stand moved by its number along x.
    SeriesMap WriteSeries(const QList<qint64> &codes, const QVector<SZone> &zones = {BoxZone()},
                          bool moved = false);
    // Lays out a layout file per code naming that code's numbered result.
    bool WriteLayouts(const QList<qint64> &codes) const;
    // The x range the wall of the first block is drawn over in the viewer
    // at the time.
    QPair<double, double> DrawnWallRange(double time) const;
    // The selectables of the simulation in the viewer with the mask.
    SelectableList Of(qint64 viewerId, qint64 mask) const
    {
        return Registry()->GetSelectables(viewerId, SimulationId(), mask, false);
    }

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not an owning pointer. It is passed to m_shown in init() and cleared in cleanup() after
    // m_shown is gone.
    CDorvaResultsRecordingDorvaSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

// The order matters: the folder must exist before its path is set, and the simulation before it is
// shown.
void TestDorvaResults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CDorvaResultsRecordingDorvaSimulation;
    m_simulation->SetString(kDirectoryKey, m_dir->path(), QString());
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kResultViewer, kOtherResultViewer});
    // Questions asked while setting up are dropped, so a test that counts prompts counts its own.
    m_environment.prompt.ClearTranscript();
}

void TestDorvaResults::cleanup()
{
    // Taken first, because the simulation must not be asked for anything once m_shown is reset,
    // and the two removals below need the id.
    const qint64 simulationId = m_simulation->GetSimulationId();
    m_shown.reset();
    CSolutionManager::Instance()->RemoveItemSolutions(simulationId, -1, -1);
    CVariableManager::Instance()->RemoveSimulationVariables(simulationId);
    m_simulation = nullptr;
    // The folder is deleted last, after the solutions and variables that were read from its files.
    m_dir.reset();
}

QList<qint64> TestDorvaResults::Times() const
{
    QList<qint64> times;
    // Steps are counted from 1, so the last one is the count itself. The tests use whole numbers
    // as times, and nothing is lost in the conversion.
    for (int step = 1; step <= m_simulation->GetTimeStepCount(); ++step)
        times.append(qint64(m_simulation->GetTimeAtStep(step)));
    return times;
}

SeriesMap TestDorvaResults::WriteSeries(const QList<qint64> &codes, const QVector<SZone> &zones, bool moved)
{
    // The map sorts by number: codes given as 300, 100, 200 come out as 100, 200, 300. A failed
    // write returns an empty map, never a part of the series.
    SeriesMap series;
    for (qint64 code : codes) {
        // The number behind "-t" is what the simulation later takes as the step's time.
        const QString path = m_dir->filePath(QStringLiteral("result-t%1.cgns").arg(code));
        QVector<SZone> placed = zones;
        for (SZone &zone : placed) {
            // Code 300 moves each point by 300 along x, so a grid's position tells which file it
            // was read from. The zones are a copy; the caller's stay where they are.
            for (DVector3D &point : zone.points)
                point.x += moved ? double(code) : 0.0;
        }
        if (!WriteResult(path, code, placed))
            return SeriesMap();
        series.insert(code, path);
    }
    return series;
}

bool TestDorvaResults::WriteLayouts(const QList<qint64> &codes) const
{
    for (qint64 code : codes) {
        // The result is named without its folder, so it has to be found relative to the layout
        // file.
        if (!WriteLayout(m_dir->filePath(QStringLiteral("flow-t%1.fvlayout").arg(code)),
                         {QStringLiteral("result-t%1.cgns").arg(code)}))
            return false;
    }
    return true;
}

QPair<double, double> TestDorvaResults::DrawnWallRange(double time) const
{
    // The time is set before the drawables are asked for, so that they belong to the grid of that
    // step.
    CSimulationManager::Instance()->SetSimulationTime(kResultViewer, SimulationId(), time);
    const CUnsBlock *block = Block(0);
    // "inlet" 1, "side" 2, "wall" 3.
    const QList<CUnstructuredBCSelectable *> walls = block ? block->GetBCSelectables(kResultViewer, 3)
                                                           : QList<CUnstructuredBCSelectable *>();
    const QList<IDrawable *> drawables =
        walls.isEmpty() ? QList<IDrawable *>() : walls.first()->GetDrawables(false);
    auto *wall = drawables.isEmpty() ? nullptr : dynamic_cast<CUnsBCDrawable *>(drawables.first());
    if (!wall)
        return {};
    // The bounds are read only after the drawable has been prepared.
    wall->Prepare();
    return {wall->GetBoundsMin().x, wall->GetBoundsMax().x};
}

void TestDorvaResults::stepVariables_data()
{
    QTest::addColumn<bool>("hdfLayout");
    QTest::newRow("written with the CGNS library") << false;
    QTest::newRow("4.x layout stamped 4.4") << true;
}

void TestDorvaResults::stepVariables()
{
    QFETCH(bool, hdfLayout);
    const QString path = m_dir->filePath(QStringLiteral("step-t100.cgns"));
    QVERIFY(hdfLayout ? WriteHdfResult(path, 100) : WriteResult(path, 100));
    // A variable of the name at another location is not taken.
    auto *cellPressure = new IVariable(SimulationId(), true);
    cellPressure->SetName(QStringLiteral("Pressure"));
    cellPressure->SetLocation(2);

    // The last argument is the time under which the values are stored; ReadSolution() asks for the
    // same 100.0 below.
    QVERIFY(m_simulation->LoadResultSeries({path}, path, 100));

    CVariableManager *variables = CVariableManager::Instance();
    // The coordinates become variables beside the two fields, although the flow solution holds
    // only "Pressure" and "Density".
    const QStringList names{"X", "Y", "Z", "Pressure", "Density"};
    for (int i = 0; i < names.size(); ++i) {
        const IVariable *variable = variables->GetVariable(Variable(names.at(i)));
        QVERIFY2(variable, qPrintable(names.at(i)));
        QVERIFY(variable->GetId() != cellPressure->GetId());
        QVERIFY(variable->IsFileVariable());
        QCOMPARE(variable->GetLocation(), 1);
    }
    QCOMPARE(ReadSolution(SimulationId(), Variable("Pressure"), 100.0, 8), PressureOf(100));
    QCOMPARE(ReadSolution(SimulationId(), Variable("Density"), 100.0, 8), QVector<double>(8, 1.25));
    QVector<double> ys;
    for (const DVector3D &p : BoxPoints())
        ys.append(p.y);
    QCOMPARE(ReadSolution(SimulationId(), Variable("Y"), 100.0, 8), ys);
    // Loading a file this way stores variables and solutions and nothing else. It adds no time
    // step and no grid.
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(0));
    QVERIFY(CGridManager::Instance()->GetItemGridNames(SimulationId(), 1).isEmpty());

    // A second step reuses the variables.
    const qint64 pressureId = Variable("Pressure");
    const QString later = m_dir->filePath(QStringLiteral("step-t200.cgns"));
    QVERIFY(hdfLayout ? WriteHdfResult(later, 200) : WriteResult(later, 200));
    QVERIFY(m_simulation->LoadResultSeries({later}, later, 200));
    QCOMPARE(Variable("Pressure"), pressureId);
    QCOMPARE(ReadSolution(SimulationId(), pressureId, 200.0, 8), PressureOf(200));
    // The first step is read once more after the second was loaded: both use one variable, and the
    // new values must not replace the old ones.
    QCOMPARE(ReadSolution(SimulationId(), pressureId, 100.0, 8), PressureOf(100));
}

void TestDorvaResults::seriesTimesAndGrids_data()
{
    QTest::addColumn<QList<qint64>>("codes");
    QTest::addColumn<bool>("moving");
    QTest::addColumn<int>("zones");
    // The grid each block reads at the last time, "file#block".
    QTest::addColumn<QString>("lastGrid");
    QTest::addColumn<int>("gridNames");
    const QList<qint64> one{7};
    // Out of order on purpose. The steps have to be sorted by number, so the first is 100 and the
    // last 300.
    const QList<qint64> three{300, 100, 200};
    // A "%1" in the expected grid stands for the block's number, 1 or 2. With one zone the index
    // is 0, which takes the whole file. A static grid has one grid name per block, a moving one
    // has a name per step.
    QTest::newRow("one file, static") << one << false << 1 << "result-t7.cgns#0" << 1;
    QTest::newRow("one file, moving") << one << true << 1 << "result-t7.cgns#0" << 1;
    QTest::newRow("three files, static") << three << false << 1 << "result-t100.cgns#0" << 1;
    QTest::newRow("three files, static, two zones") << three << false << 2 << "result-t100.cgns#%1" << 1;
    QTest::newRow("moving, one zone: whole files") << three << true << 1 << "result-t300.cgns#0" << 3;
    QTest::newRow("moving, two zones: per zone") << three << true << 2 << "result-t300.cgns#%1" << 3;
}

void TestDorvaResults::seriesTimesAndGrids()
{
    QFETCH(QList<qint64>, codes);
    QFETCH(bool, moving);
    QFETCH(int, zones);
    QFETCH(QString, lastGrid);
    QFETCH(int, gridNames);
    QVector<SZone> written{BoxZone("Left")};
    if (zones == 2)
        written.append(BoxZone("Right"));
    // The zones are moved in the static rows as well. Otherwise a step that wrongly stood on its
    // own file could not be told from one on the first file.
    const SeriesMap series = WriteSeries(codes, written, true);
    QVERIFY(!series.isEmpty());
    QVERIFY(!m_simulation->HasLoadedResults());

    QVERIFY(LoadCgnsResultSeries(*m_simulation, series, moving, WallFlags()));

    QVERIFY(m_simulation->HasLoadedResults());
    QCOMPARE(Times(), series.keys());
    QCOMPARE(m_simulation->GetItemCount(), zones);
    const qint64 lastCode = series.lastKey();
    for (int b = 0; b < zones; ++b) {
        const CUnsBlock *block = Block(b);
        QVERIFY(block);
        // With two zones the first block expects "#1" and the second "#2"; a row without "%1" is
        // taken as it stands.
        QCOMPARE(GridAt(block, double(lastCode)), lastGrid.contains("%1") ? lastGrid.arg(b + 1) : lastGrid);
        QCOMPARE(CGridManager::Instance()->GetItemGridNames(SimulationId(), block->GetItemId()).size(), gridNames);
        // A moving grid's every step, the first too, stands on its own file;
        // a static grid's steps all stand on the first.
        for (qint64 code : series.keys()) {
            HeldGrid grid(CGridManager::Instance()->GetGrid(SimulationId(), block->GetItemId(),
                                                            block->GetSecondaryKey(), double(code)));
            QVERIFY(grid);
            // For the codes 100, 200 and 300, a moving grid at 200 must be shifted by 200. A
            // static one is shifted by 100 at each of the three times.
            const double shift = double(moving ? code : series.firstKey());
            const QVector<DVector3D> box = BoxPoints();
            for (int p = 0; p < box.size(); ++p)
                QCOMPARE(grid->GetPoint(p).x, box[p].x + shift);
        }
    }
    // Every step has its own solution.
    for (auto step = series.cbegin(); step != series.cend(); ++step)
        QCOMPARE(ReadSolution(SimulationId(), Variable("Pressure"), double(step.key()), 8), PressureOf(step.key()));
    // Both views had no time: they show the first.
    for (qint64 viewer : {kResultViewer, kOtherResultViewer})
        QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(viewer, SimulationId(), true),
                 double(series.firstKey()));
}

void TestDorvaResults::seriesKeepsShownTime()
{
    const SeriesMap series = WriteSeries({100, 200});
    // One view is already at the second step before the load, the other has no time yet. Only the
    // one without a time may be set to the first step.
    CSimulationManager::Instance()->SetSimulationTime(kOtherResultViewer, SimulationId(), 200.0);
    QVERIFY(LoadCgnsResultSeries(*m_simulation, series, false, WallFlags()));
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(kResultViewer, SimulationId(), true), 100.0);
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(kOtherResultViewer, SimulationId(), true), 200.0);
}

void TestDorvaResults::seriesRefusesLongBCName()
{
    const QString first = m_dir->filePath(QStringLiteral("result-t1.cgns"));
    const QString second = m_dir->filePath(QStringLiteral("result-t2.cgns"));
    QByteArray boundary;
    QVERIFY(WriteHdfResult(first, 1, &boundary));
    // CGNS names end at 32 characters, so 33 is the shortest one that is too long. The library
    // would not write it, which is why the file is built node by node and renamed afterwards.
    QVERIFY(RenameStoredNode(first, boundary, QByteArray(33, 'b')));
    QVERIFY(WriteHdfResult(second, 2));

    // The second file is valid, but one bad name refuses the whole series. A single message is
    // shown, and no block, step or variable may be left behind.
    QVERIFY(!LoadCgnsResultSeries(*m_simulation, {{1, first}, {2, second}}, false, WallFlags()));
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().title, QStringLiteral("Invalid BC Names"));
    QCOMPARE(m_simulation->GetItemCount(), 0);
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(0));
    QCOMPARE(Variable("Pressure"), qint64(-1));
}

void TestDorvaResults::seriesEmpty()
{
    // An empty series is refused and does not count as loaded, even when the grid is said to move.
    QVERIFY(!LoadCgnsResultSeries(*m_simulation, SeriesMap(), true, WallFlags()));
    QVERIFY(!m_simulation->HasLoadedResults());
}

void TestDorvaResults::newSteps_data()
{
    QTest::addColumn<bool>("layouts");
    QTest::newRow("numbered series") << false;
    QTest::newRow("layout files") << true;
}

void TestDorvaResults::newSteps()
{
    QFETCH(bool, layouts);
    // The file for 150 lies between the two known steps. Only numbers above the newest known step
    // count as new, so it must be passed over and 300 alone be added.
    const SeriesMap series = WriteSeries({100, 150, 200, 300});
    if (layouts) {
        // Each layout names its file relative to the folder.
        for (auto step = series.cbegin(); step != series.cend(); ++step)
            QVERIFY(WriteLayout(m_dir->filePath(QStringLiteral("flow-t%1.fvlayout").arg(step.key())),
                                {QFileInfo(step.value()).fileName()}));
    }
    // The known steps are entered by hand and without values, as if they had been loaded earlier.
    // There are no blocks in this test.
    m_simulation->AddTimeStep(100.0, 100);
    m_simulation->AddTimeStep(200.0, 200);
    CSimulationManager::Instance()->SetSimulationTime(kResultViewer, SimulationId(), 100.0);

    QVERIFY(m_simulation->LoadNewTimeSteps());

    QCOMPARE(Times(), (QList<qint64>{100, 200, 300}));
    QCOMPARE(ReadSolution(SimulationId(), Variable("Pressure"), 300.0, 8), PressureOf(300));
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(kResultViewer, SimulationId(), true), 100.0);
    // The other view never had a time and still has none. New steps do not move a view to the
    // first step the way a full load does.
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(kOtherResultViewer, SimulationId(), true), -1.0);
    QVERIFY(CGridManager::Instance()->GetItemGridNames(SimulationId(), -1).isEmpty());

    // Nothing newer: nothing loaded.
    QVERIFY(!m_simulation->LoadNewTimeSteps());
    QCOMPARE(Times(), (QList<qint64>{100, 200, 300}));
}

void TestDorvaResults::newStepsWithoutFolder_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("empty") << "";
    QTest::newRow("missing") << "gone";
}

void TestDorvaResults::newStepsWithoutFolder()
{
    QFETCH(QString, directory);
    // A readable result lies in the temporary folder, so the load would find something if it fell
    // back on a folder other than the one set.
    WriteSeries({1});
    m_simulation->SetString(kDirectoryKey, directory.isEmpty() ? QString() : m_dir->filePath(directory),
                            QString());
    QVERIFY(!m_simulation->LoadNewTimeSteps());
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(0));
}

void TestDorvaResults::rescanLayouts()
{
    // The partition files sit in a sub-folder the layouts name.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("parts")));
    // The partition file has no number in its name, so the 40 can only come from the layout that
    // names it.
    const QString part = m_dir->filePath(QStringLiteral("parts/flow.cgns"));
    QVERIFY(WriteResult(part, 40));
    QVERIFY(WriteLayout(m_dir->filePath(QStringLiteral("flow-t40.fvlayout")), {QStringLiteral("parts/flow.cgns")}));
    // A layout naming no file adds its time and nothing else.
    QVERIFY(WriteLayout(m_dir->filePath(QStringLiteral("flow.fvlayout")), {}));

    QVERIFY(m_simulation->RescanResults());

    // A layout without a number stands at time 0 and sorts before 40. It names no file, so the
    // block has to be made from the layout of step 40.
    QCOMPARE(Times(), (QList<qint64>{0, 40}));
    QCOMPARE(m_simulation->GetItemCount(), 1);
    const CUnsBlock *block = Block(0);
    QCOMPARE(block->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()),
             m_dir->filePath(QStringLiteral("flow-t40.fvlayout")));
    QCOMPARE(block->GetBCIds().size(), 3);
    QCOMPARE(ReadSolution(SimulationId(), Variable("Pressure"), 40.0, 8), PressureOf(40));
    // The view is set to the first step even though that step has no values.
    QCOMPARE(CSimulationManager::Instance()->GetSimulationTime(kResultViewer, SimulationId(), true), 0.0);
}

void TestDorvaResults::rescanSeries()
{
    // The blocks come from the smallest number's file, whose zone differs.
    WriteSeries({300});
    // The file for 20 is written after the one for 300, so the order of writing does not help. Two
    // zones here against one there show which file the blocks were made from.
    QVERIFY(WriteResult(m_dir->filePath(QStringLiteral("result-t20.cgns")), 20, {BoxZone("Early"), BoxZone("Two")}));

    QVERIFY(m_simulation->RescanResults());

    QCOMPARE(Times(), (QList<qint64>{20, 300}));
    QCOMPARE(m_simulation->GetItemCount(), 2);
    QCOMPARE(Block(0)->GetNamePart(0), QStringLiteral("Early"));
    QCOMPARE(ReadSolution(SimulationId(), Variable("Pressure"), 300.0, 8), PressureOf(300));
}

void TestDorvaResults::rescanNewestUnnumbered()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The files are dated 300, 100 and 200 seconds back. The newest is neither first nor last, by
    // order of writing or by name, so that only its date can pick it out.
    const QList<QPair<QString, int>> files{{"old.cgns", -300}, {"newest.cgns", -100}, {"middle.cgns", -200}};
    for (const auto &file : files) {
        const QString path = m_dir->filePath(file.first);
        QVERIFY(WriteResult(path, 5));
        QFile handle(path);
        // The time of a file can only be changed while it is open; the handle closes it at the end
        // of each turn.
        QVERIFY(handle.open(QIODevice::ReadWrite));
        QVERIFY(handle.setFileTime(now.addSecs(file.second), QFileDevice::FileModificationTime));
    }
    // Newer still, but without a flow solution.
    const QString grid = m_dir->filePath(QStringLiteral("grid.cgns"));
    // Written last and not dated back, so this is the newest file in the folder. It must be passed
    // over because it holds no results.
    QVERIFY(WriteCgns(grid, {BoxZone()}));

    QVERIFY(m_simulation->RescanResults());

    QCOMPARE(m_simulation->GetItemCount(), 1);
    // The block takes the file's name without the ending, not the name of the zone.
    QCOMPARE(Block(0)->GetNamePart(0), QStringLiteral("newest"));
    // One result without a number: one step, at time 0.
    QCOMPARE(Times(), QList<qint64>{0});
    QCOMPARE(ReadSolution(SimulationId(), Variable("Pressure"), 0.0, 8), PressureOf(5));
}

void TestDorvaResults::rescanDirectoryNamingAFile()
{
    const SeriesMap series = WriteSeries({10, 20});
    // The value names a file inside the folder instead of the folder. The rescan must then search
    // the folder that file is in.
    m_simulation->SetString(kDirectoryKey, m_dir->filePath(QStringLiteral("setup.inp")), QString());
    QVERIFY(WriteBytes(m_dir->filePath(QStringLiteral("setup.inp")), "x"));
    QVERIFY(m_simulation->RescanResults());
    QCOMPARE(Times(), (QList<qint64>{10, 20}));
    QCOMPARE(m_simulation->GetItemCount(), 1);
}

void TestDorvaResults::rescanNothingReadable_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("empty") << "";
    QTest::newRow("missing") << "gone";
    QTest::newRow("grids only") << ".";
}

void TestDorvaResults::rescanNothingReadable()
{
    QFETCH(QString, directory);
    // Written for each row. In the row "." it is all there is in the folder searched, and a grid
    // without results must not become a block.
    QVERIFY(WriteCgns(m_dir->filePath(QStringLiteral("grid.cgns")), {BoxZone()}));
    m_simulation->SetString(kDirectoryKey, directory.isEmpty() ? QString() : m_dir->filePath(directory),
                            QString());
    QVERIFY(!m_simulation->RescanResults());
    QCOMPARE(m_simulation->GetItemCount(), 0);
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(0));
}

void TestDorvaResults::reloadResetsDisplay_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("data only") << false;
    QTest::newRow("full") << true;
}

void TestDorvaResults::reloadResetsDisplay()
{
    QFETCH(bool, full);
    QVERIFY(LoadCgnsResultSeries(*m_simulation, WriteSeries({1}), false, WallFlags()));
    CUnsBlock *block = Block(0);
    QVERIFY(block);
    // "inlet" 1, "side" 2, "wall" 3.
    block->GetBCSelectables(kResultViewer, 1).first()->SetVisible(true, false);
    block->GetSelectable(kResultViewer)->SetVisible(true, false);
    const qint64 shownCut = m_simulation->CreateCoordinateSurfaceSelectable(kResultViewer, false);
    const qint64 hiddenIso = m_simulation->CreateISOSurfaceSelectable(kResultViewer, false);
    const qint64 streamline = m_simulation->CreateStreamlineSelectable(kResultViewer, false);
    // Looks the object up by id each time, so that the checks after the reload do not use a
    // pointer from before it.
    const auto selectable = [](qint64 id) { return Registry()->GetSelectable(kResultViewer, -1, id); };
    selectable(shownCut)->SetVisible(true, false);
    selectable(shownCut)->SetDrawContours(true, false);
    selectable(hiddenIso)->SetVisible(false, false);
    selectable(streamline)->SetVisible(true, false);
    // Set to another type than the 2 expected after a full reload, so that a reset and a value
    // that was kept can be told apart.
    selectable(streamline)->SetDisplayType(1, false);

    QVERIFY(m_simulation->ReloadData(false, full));

    QVERIFY(!block->GetSelectable(kResultViewer)->IsVisible(false));
    QVERIFY(!block->GetBCSelectables(kResultViewer, 1).first()->IsVisible(false));
    QVERIFY(!block->GetBCSelectables(kResultViewer, 2).first()->IsVisible(false));
    QVERIFY(block->GetBCSelectables(kResultViewer, 3).first()->IsVisible(false));
    // A data reload leaves the cut and the streamline visible, a full one hides them. The cut's
    // contours go off in both cases.
    QCOMPARE(selectable(shownCut)->IsVisible(false), !full);
    QVERIFY(!selectable(shownCut)->GetDrawContours());
    QCOMPARE(selectable(shownCut)->GetDisplayType(), 2);
    QVERIFY(!selectable(hiddenIso)->IsVisible(false));
    QCOMPARE(selectable(streamline)->IsVisible(false), !full);
    QCOMPARE(selectable(streamline)->GetDisplayType(), full ? 2 : 1);
    // Only a full reload offers display files, once for each viewer in the order they were shown.
    QCOMPARE(m_simulation->chosen, full ? (QList<qint64>{kResultViewer, kOtherResultViewer}) : QList<qint64>());
}

void TestDorvaResults::fullReloadRestoresViews()
{
    QVERIFY(LoadCgnsResultSeries(*m_simulation, WriteSeries({1, 2}), false, WallFlags()));
    for (qint64 viewer : {kResultViewer, kOtherResultViewer}) {
        const qint64 cut = m_simulation->CreateCoordinateSurfaceSelectable(viewer, false);
        auto *surface = dynamic_cast<CCoordinateSurfaceSelectable *>(Registry()->GetSelectable(viewer, -1, cut));
        QVERIFY(surface);
        // Each view has its cut at another offset, so a state read back into the wrong viewer
        // would be noticed.
        surface->GetIntersector()->SetPlane(DVector3D(0.0, 0.0, 1.0), viewer == kResultViewer ? 0.25 : 0.75);
    }
    // The run wrote another step meanwhile.
    WriteSeries({3});
    // Made before the reload and kept until the checks, since it has to hand out the bytes and
    // record what is given back.
    CRecordingAnalysisStores stores;

    QVERIFY(m_simulation->ReloadResultsKeepingDisplay());

    QCOMPARE(stores.filters, QByteArrayLiteral("filters"));
    QCOMPARE(stores.items, QByteArrayLiteral("items"));
    QCOMPARE(stores.filterVersion, 1.7);
    QCOMPARE(stores.itemVersion, 1.7);
    QList<qint64> viewers = stores.newViewers;
    // The order of the viewers does not matter here, so a sorted copy is compared. The unsorted
    // lists are compared with each other next: each viewer must be matched with itself.
    std::sort(viewers.begin(), viewers.end());
    QCOMPARE(viewers, (QList<qint64>{kResultViewer, kOtherResultViewer}));
    QCOMPARE(stores.oldViewers, stores.newViewers);

    QCOMPARE(Times(), (QList<qint64>{1, 2, 3}));
    QCOMPARE(m_simulation->GetItemCount(), 1);
    QCOMPARE(m_simulation->read, (QList<qint64>{kResultViewer, kOtherResultViewer}));
    for (qint64 viewer : {kResultViewer, kOtherResultViewer}) {
        const SelectableList cuts = Of(viewer, 4);
        // Exactly one cut per view: the old one must be replaced by the one read back, not joined
        // by it.
        QCOMPARE(cuts.size(), 1);
        auto *surface = dynamic_cast<CCoordinateSurfaceSelectable *>(cuts.first());
        QVERIFY(surface);
        QCOMPARE(surface->GetIntersector()->GetOffset(), viewer == kResultViewer ? 0.25 : 0.75);
    }
}

void TestDorvaResults::fullReloadStopsAtFirstFailure()
{
    QVERIFY(LoadCgnsResultSeries(*m_simulation, WriteSeries({1}), false, WallFlags()));
    // The first viewer's state fails. The second one must not be read at all, which the list of
    // one entry shows, while the reloaded block stays.
    m_simulation->failing = {kResultViewer};
    QVERIFY(!m_simulation->ReloadResultsKeepingDisplay());
    QCOMPARE(m_simulation->read, QList<qint64>{kResultViewer});
    QCOMPARE(m_simulation->GetItemCount(), 1);
}

void TestDorvaResults::fullReloadFolderGone()
{
    QVERIFY(LoadCgnsResultSeries(*m_simulation, WriteSeries({1}), false, WallFlags()));
    m_simulation->CreateCoordinateSurfaceSelectable(kResultViewer, false);
    m_simulation->SetString(kDirectoryKey, m_dir->filePath(QStringLiteral("gone")), QString());

    // The caller must be able to tell the user that everything went.
    QVERIFY(!m_simulation->ReloadResultsKeepingDisplay());
    QCOMPARE(m_simulation->GetItemCount(), 0);
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(0));
    // The views' states were still read back.
    QCOMPARE(m_simulation->read, (QList<qint64>{kResultViewer, kOtherResultViewer}));
}

// Formulas and colourings name variables by id: a reload keeps the id of
// every variable that is still there.
void TestDorvaResults::fullReloadKeepsVariableIds()
{
    // The derived flow variables are made, as the program makes them.
    CDerivedFlowVariables builder;
    // The builder lives in this method, so the previous one must be back before the method is
    // left. The results are therefore kept in variables and checked after that: a failing QVERIFY
    // returns at once and would leave a pointer to a builder that is gone.
    IDerivedVariableBuilder *previousBuilder = DerivedVariableBuilder::Install(&builder);
    const bool loaded = LoadCgnsResultSeries(*m_simulation, WriteSeries({1, 2}), false, WallFlags())
                        && m_simulation->ReloadData(true, true);
    CVariableManager *variables = CVariableManager::Instance();
    QMap<QString, qint64> before;
    // Names are mapped to ids before and after. Equal maps mean that no variable was lost or added
    // and that none got a new id.
    for (const qint64 id : variables->GetVariables(SimulationId(), false))
        before.insert(variables->GetVariable(id)->GetName(), id);

    const bool reloaded = m_simulation->ReloadResultsKeepingDisplay();

    QMap<QString, qint64> after;
    for (const qint64 id : variables->GetVariables(SimulationId(), false))
        after.insert(variables->GetVariable(id)->GetName(), id);
    DerivedVariableBuilder::Install(previousBuilder);
    QVERIFY(loaded && reloaded);
    QVERIFY(before.contains(QStringLiteral("Pressure")));
    QCOMPARE(after, before);
    QCOMPARE(ReadSolution(SimulationId(), Variable("Pressure"), 2.0, 8), PressureOf(2));
}

void TestDorvaResults::movingGridAfterNewSteps_data()
{
    QTest::addColumn<bool>("layouts");
    QTest::addColumn<QList<qint64>>("analysed");
    QTest::addColumn<bool>("moving");
    // The steps come back with a full reload, else as new steps only.
    QTest::addColumn<bool>("rescan");
    const QList<qint64> three{100, 200, 300};
    // Each of the two ways to load is tried with a moving and a static grid, and with a full
    // reload and new steps only: eight rows, followed by two for a single layout.
    for (bool layouts : {false, true}) {
        const char *road = layouts ? "layouts" : "series";
        QTest::addRow("%s, moving, rescanned", road) << layouts << three << true << true;
        QTest::addRow("%s, moving, new steps", road) << layouts << three << true << false;
        QTest::addRow("%s, static, rescanned", road) << layouts << three << false << true;
        QTest::addRow("%s, static, new steps", road) << layouts << three << false << false;
    }
    // One layout is a moving grid without a question; its step keeps its
    // grid when the next ones arrive.
    QTest::addRow("one layout, new steps") << true << QList<qint64>{100} << true << false;
    QTest::addRow("one layout, rescanned") << true << QList<qint64>{100} << true << true;
}

// Every step of a moving grid is drawn on its own grid, also after steps
// arrived or the results were read again; a static grid's steps stay on
// the first step's grid.
void TestDorvaResults::movingGridAfterNewSteps()
{
    QFETCH(bool, layouts);
    QFETCH(QList<qint64>, analysed);
    QFETCH(bool, moving);
    QFETCH(bool, rescan);
    // The files are moved in the static rows too, so that a step drawn on the wrong file shows in
    // its x range.
    const SeriesMap series = WriteSeries(analysed, {BoxZone()}, true);
    QVERIFY(!series.isEmpty());
    if (layouts) {
        QVERIFY(WriteLayouts(analysed));
        // Whether the grid moves is asked only when there are several layouts. The answer is
        // queued before the call, and for one layout nothing is queued.
        if (analysed.size() > 1)
            m_environment.prompt.QueueButton(moving ? PromptButton_Yes : PromptButton_No);
        QVERIFY(m_simulation->AnalyzeFvlayoutFolder(m_dir->path()));
    } else {
        QVERIFY(LoadCgnsResultSeries(*m_simulation, series, moving, WallFlags()));
    }
    // The solver wrote the next step meanwhile (two of them after one).
    const QList<qint64> arrived = analysed.size() == 1 ? QList<qint64>{200, 300} : QList<qint64>{400};
    QVERIFY(!WriteSeries(arrived, {BoxZone()}, true).isEmpty());
    if (layouts)
        QVERIFY(WriteLayouts(arrived));

    // Both ways must remember the answer given at the first load, since no further button is
    // queued.
    QVERIFY(rescan ? m_simulation->ReloadResultsKeepingDisplay() : m_simulation->LoadNewTimeSteps());

    const QList<qint64> all = analysed + arrived;
    QCOMPARE(Times(), all);
    for (qint64 code : all) {
        // The box is 2.0 wide. At step 400 a moving grid's wall runs from 400 to 402, while a
        // static one stays at 100 to 102.
        const double shift = double(moving ? code : analysed.first());
        QCOMPARE(DrawnWallRange(double(code)), qMakePair(shift, shift + 2.0));
    }
}

// The answer is stored with the simulation; bytes saved before it was
// stored read as a static grid.
void TestDorvaResults::movingGridKeptWithSimulation()
{
    // Saved before anything is loaded, so these bytes stand for a simulation whose grid was never
    // said to move.
    const QByteArray before = m_simulation->Save();
    QVERIFY(LoadCgnsResultSeries(*m_simulation, WriteSeries({1, 2}, {BoxZone()}, true), true, WallFlags()));
    QVERIFY(UnstructuredResults::IsMovingGrid(*m_simulation));
    const QByteArray after = m_simulation->Save();
    for (const QByteArray &bytes : {after, before}) {
        CTestDorvaSimulation reopened;
        QVERIFY(reopened.Load(bytes, 1.0));
        // The expected answer comes from the bytes themselves: true for those saved after the
        // load, false for those saved before it. Each is read into a new simulation, so nothing is
        // carried over.
        QCOMPARE(UnstructuredResults::IsMovingGrid(reopened), bytes == after);
    }
}

QTEST_MAIN(TestDorvaResults)
#include "tst_dorvaresults.moc"
