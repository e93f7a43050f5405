// Vortex quantities from velocity-gradient fields: the arithmetic of every
// kind, the evaluator's reads, the chunking and merging of range
// computations (parallel chunks under the sanitizers), and the structured
// kind over a cached field of a curvilinear block, including a field that
// does not fit the block.
#include "core/services/memorymanager.h"
#include "grid/gridmanager.h"
#include "solution/derivedsolutions.h"
#include "solution/gradient/gradientfieldcache.h"
#include "solution/gradientscalarsolution.h"
#include "solution/solutionranges.h"
#include "solution/variables/gradientscalarvariable.h"

#include "../grid/plot3dtestfile.h"
#include "expressiondoubles.h"
#include "solutionmanagertestutil.h"
#include "solutiontestutil.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <map>

namespace {

// Function-local list shared by the message handler and Logged. It is built on first use and
// emptied by init before each test, so a line found in it was logged by the running test.
QStringList &GradientScalarSolutionLoggedLines()
{
    static QStringList lines;
    return lines;
}

// qInstallMessageHandler takes a plain function pointer, so the handler reaches the list through
// the accessor rather than through the test object. Messages are not passed on to the previous
// handler.
void CollectMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    GradientScalarSolutionLoggedLines().append(message);
}

// Matches a substring, so a caller may give just part of a message. The loop runs over a const
// view because iterating the non-const list could detach it.
bool Logged(const QString &part)
{
    for (const QString &line : qAsConst(GradientScalarSolutionLoggedLines()))
        if (line.contains(part))
            return true;
    return false;
}

// A gradient field over arrays the test owns.
class CArrayGradientField : public IGradientField
{
public:
    // The node count is all this field really carries. Derivatives reach the evaluator through
    // access.derivatives, which the tests fill themselves; GetGradient gives zeros and
    // GetDerivativeArray gives null, so a non-zero result can only have come from those pointers.
    explicit CArrayGradientField(qint64 nodes) : m_nodes(nodes) {}
    bool IsReady() const override { return true; }
    qint64 GetNodeCount() const override { return m_nodes; }
    qint32 GetComponentCount() const override { return 3; }
    void GetGradient(qint64, qint32, DVector3D &out) const override { out = DVector3D(0, 0, 0); }
    const double *GetDerivativeArray(qint32, int) const override { return nullptr; }
    qint64 GetMemorySize() const override { return 0; }

private:
    qint64 m_nodes;
};

// An evaluator over one node whose nine derivatives are g.
struct SOneNode
{
    // The evaluator points at this object's own field member and into its vector, so a copy would
    // still refer to the original's field. Keep the object in place while the evaluator is in use.
    explicit SOneNode(const QVector<double> &g, int kind) : field(1), values(g)
    {
        evaluator.kind = kind;
        // Kind 2, the vorticity, is the one kind set up here as a vector.
        evaluator.vector = kind == 2;
        evaluator.access.field = &field;
        evaluator.access.nodeCount = 1;
        // With a single node each derivative array has length one, so nine neighbouring doubles
        // serve as nine arrays.
        for (int m = 0; m < 9; ++m)
            evaluator.access.derivatives[m] = values.constData() + m;
    }
    CArrayGradientField field;
    QVector<double> values;
    SGradientScalarEvaluator evaluator;
};

// Index 3 * component + axis: entry 1 is du/dy and entry 3 is dv/dx. Entries not listed stay 0, so
// {{1, -1.0}, {3, 1.0}} is the gradient of u = (-y, x, 0).
QVector<double> Derivatives(std::initializer_list<std::pair<int, double>> entries)
{
    QVector<double> g(9, 0.0);
    for (const auto &e : entries)
        g[e.first] = e.second;
    return g;
}

// A warped block: x, y and z are smooth non-linear functions of (i, j, k).
DVector3D WarpedPoint(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(i + 0.1 * j * j + 0.05 * k, j + 0.08 * i * i, k + 0.1 * i * j);
}

// Returns the path of the written file, or an empty string when writing fails, so callers must
// test for empty before registering the grid.
QString GradientScalarSolutionWriteBlock(const QTemporaryDir &dir, const QString &name, const IVector3D &dims)
{
    SP3dVariant v;
    v.marker = 4;
    SP3dBlock b;
    b.i = dims.x, b.j = dims.y, b.k = dims.z;
    // i runs fastest, then j, then k. The lambdas that turn a flat node number back into (i, j, k)
    // rely on this order.
    for (qint64 k = 0; k < dims.z; ++k)
        for (qint64 j = 0; j < dims.y; ++j)
            for (qint64 i = 0; i < dims.x; ++i) {
                const DVector3D p = WarpedPoint(i, j, k);
                b.xyz[0].push_back(p.x), b.xyz[1].push_back(p.y), b.xyz[2].push_back(p.z);
            }
    const QString path = dir.filePath(name);
    return WriteBytes(path, BuildPlot3D(v, {b})) ? path : QString();
}

// Acquires the item in the memory manager while ownership stays with the returned pointer. The
// cast is unchecked, so the solution has to be a CSolutionMemoryItem.
std::unique_ptr<ISolution> GradientScalarSolutionPinned(std::unique_ptr<ISolution> solution)
{
    CMemoryManager::Instance()->AcquireItem(static_cast<CSolutionMemoryItem &>(*solution).GetId());
    return solution;
}

} // namespace

// The tests share process-wide singletons, so state is built in init and taken down in cleanup
// around every test function and data row. The gradient lookup is different: initTestCase installs
// it once, and a test that replaces it must put it back.
class TestGradientScalarSolution : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void kinds_data();
    void kinds();
    void evaluatorReads();
    void chunkCount_data();
    void chunkCount();
    void parallelRangesSkipNaN();
    void helicityRangesOnCallingThread();
    void qOfRotationOnCurvilinearBlock();
    void fieldMismatchDisables();
    void missingFieldGivesNoSolution();
    void qThroughSolutionManager();

private:
    // The velocity components u = (-y, x, 0) of the warped block, registered
    // as the gradient inputs of variables ux, uy, uz of the simulation.
    void AddRotation(qint64 simulationId, const IVector3D &dims, qint64 ids[3]);

    std::unique_ptr<CVariableHost> m_host;
    QTemporaryDir m_dir;
    QtMessageHandler m_previousHandler = nullptr;
    // Solutions by variable id. The lookup hands out raw pointers to them, so an entry has to
    // outlive its use by the gradient cache.
    std::map<qint64, std::unique_ptr<ISolution>> m_gradientInputs;
    // Owns the solutions whose raw pointers are given to requests and constructors, keeping them
    // alive until cleanup.
    std::vector<std::unique_ptr<ISolution>> m_kept;
};

void TestGradientScalarSolution::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Only the variable id selects a solution; simulation, item, time and index range are ignored.
    // An unknown id yields null, which missingFieldGivesNoSolution depends on.
    CGradientFieldCache::Instance()->SetSolutionLookup(
        [this](qint64 variableId, qint64, qint64, double, const IVector3D &, const IVector3D &) -> ISolution * {
            const auto found = m_gradientInputs.find(variableId);
            return found == m_gradientInputs.end() ? nullptr : found->second.get();
        });
}

// The log is cleared after the host is built and before the handler goes in, so each test starts
// with an empty list.
void TestGradientScalarSolution::init()
{
    m_host = std::make_unique<CVariableHost>();
    GradientScalarSolutionLoggedLines().clear();
    m_previousHandler = qInstallMessageHandler(CollectMessages);
}

// The order matters. The handler is restored first, then the cache is emptied before the solutions
// its lookup handed out are destroyed, and the variables are removed while the host still exists.
void TestGradientScalarSolution::cleanup()
{
    qInstallMessageHandler(m_previousHandler);
    CGradientFieldCache::Instance()->Clear();
    m_gradientInputs.clear();
    m_kept.clear();
    RemoveAllVariables();
    m_host.reset();
}

void TestGradientScalarSolution::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<double>>("g");
    QTest::addColumn<DVector3D>("velocity");
    QTest::addColumn<double>("expected");
    // For this gradient Q = -0.5 * 2 * (-1 * 1) = 1 and the vorticity is (0, 0, 1 - (-1)) = (0, 0,
    // 2). The symmetric part is zero and the squared antisymmetric part has eigenvalues -1, -1, 0,
    // so the middle one, lambda2, is -1.
    const QVector<double> rotation = Derivatives({{1, -1.0}, {3, 1.0}});
    // Pure strain: Q = -0.5 * (1 * 1 + (-1) * (-1)) = -1, and with no off-diagonal entries the
    // vorticity is zero.
    const QVector<double> strain = Derivatives({{0, 1.0}, {4, -1.0}});
    const DVector3D none(0, 0, 0);
    QTest::newRow("Q of rotation") << 0 << rotation << none << 1.0;
    QTest::newRow("lambda2 of rotation") << 1 << rotation << none << -1.0;
    QTest::newRow("vorticity of rotation") << 2 << rotation << none << 2.0;
    QTest::newRow("vorticity magnitude of rotation") << 3 << rotation << none << 2.0;
    QTest::newRow("Q of strain") << 0 << strain << none << -1.0;
    QTest::newRow("vorticity magnitude of strain") << 3 << strain << none << 0.0;
    // Velocity times vorticity: 3 * 2 = 6. Divided by the product of the lengths, 3 * 2, the
    // normalised form in the next row is 1.
    QTest::newRow("helicity") << 4 << rotation << DVector3D(0, 0, 3) << 6.0;
    QTest::newRow("normalised helicity") << 5 << rotation << DVector3D(0, 0, 3) << 1.0;
    // The product of the lengths is 0 here, so the result has to be a plain 0 and not the NaN of 0
    // / 0.
    QTest::newRow("normalised helicity at rest") << 5 << rotation << none << 0.0;
    QTest::newRow("unknown kind") << 7 << rotation << DVector3D(1, 1, 1) << 0.0;
}

void TestGradientScalarSolution::kinds()
{
    QFETCH(int, kind);
    QFETCH(QVector<double>, g);
    QFETCH(DVector3D, velocity);
    QFETCH(double, expected);
    // An absolute tolerance suits the rows that expect 0, where a relative one would be of little
    // use. A NaN result also fails, as its comparison is false.
    QVERIFY(std::fabs(GradientScalarOf(kind, g.constData(), velocity) - expected) < 1e-12);
}

void TestGradientScalarSolution::evaluatorReads()
{
    const QVector<double> rotation = Derivatives({{1, -1.0}, {3, 1.0}});
    SOneNode vorticity(rotation, 2);
    DVector3D w;
    vorticity.evaluator.GetVector(0, w);
    QCOMPARE(w, DVector3D(0.0, 0.0, 2.0));
    // For the vector kind the scalar read is the length of the vector: sqrt(0 + 0 + 2 * 2) = 2.
    QCOMPARE(vorticity.evaluator.GetScalar(0), 2.0);
    // Outside the field every derivative reads 0.
    QCOMPARE(vorticity.evaluator.GetScalar(1), 0.0);

    SOneNode q(rotation, 0);
    q.evaluator.GetVector(0, w);
    // A scalar kind read as a vector repeats its value in all three components, here Q = 1.
    QCOMPARE(w, DVector3D(1.0, 1.0, 1.0));

    // Helicity reads the velocity components at the node.
    SOneNode helicity(rotation, 4);
    // Three different values show up swapped components: the vorticity is (0, 0, 2), so only uz
    // counts and gives 3 * 2 = 6, whereas ux or uy in its place would give 10 or 14.
    auto ux = MakeListSolution(IVector3D(1, 1, 1), {5.0});
    auto uy = MakeListSolution(IVector3D(1, 1, 1), {7.0});
    auto uz = MakeListSolution(IVector3D(1, 1, 1), {3.0});
    helicity.evaluator.velocities = {ux.get(), uy.get(), uz.get()};
    QCOMPARE(helicity.evaluator.GetScalar(0), 6.0);

    // An evaluator without field, arrays or velocities has to read as zero rather than follow a
    // null pointer.
    SGradientScalarEvaluator empty;
    empty.kind = 2;
    empty.vector = true;
    empty.GetVector(0, w);
    QCOMPARE(w, DVector3D(0.0, 0.0, 0.0));
    QCOMPARE(empty.GetScalar(0), 0.0);
}

// The rows fit one chunk per full 200000 nodes, capped by the thread count: 399999 gives 1, 400000
// gives 2, and ten million would give 50 but is held to 8. A thread count of 0 must still give one
// chunk.
void TestGradientScalarSolution::chunkCount_data()
{
    QTest::addColumn<qint64>("nodes");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("chunks");
    QTest::newRow("small") << qint64(399999) << 8 << 1;
    QTest::newRow("two chunks") << qint64(400000) << 8 << 2;
    QTest::newRow("ten million") << qint64(10000000) << 8 << 8;
    QTest::newRow("one thread") << qint64(10000000) << 1 << 1;
    QTest::newRow("no thread count") << qint64(10000000) << 0 << 1;
}

void TestGradientScalarSolution::chunkCount()
{
    QFETCH(qint64, nodes);
    QFETCH(int, threads);
    QFETCH(int, chunks);
    QCOMPARE(GradientScalarChunkCount(nodes, threads), chunks);
}

void TestGradientScalarSolution::parallelRangesSkipNaN()
{
    // Above the 400000 nodes at which chunkCount expects a split, so two or more threads mean at
    // least two chunks.
    const qint64 n = 450000;
    std::vector<double> dudy(static_cast<size_t>(n)), dvdx(static_cast<size_t>(n));
    // The vorticity at node m is 0.5 * m + 0.5 * m = m. The minimum therefore sits at the first
    // node and the maximum at the last, and losing either end chunk in the merge would change the
    // range.
    for (qint64 m = 0; m < n; ++m) {
        dvdx[size_t(m)] = 0.5 * double(m);
        dudy[size_t(m)] = -0.5 * double(m);
    }
    // Node 7 would have had the value 7, which is no extreme, so skipping it leaves the expected
    // range untouched while letting the NaN through would spoil it.
    dvdx[7] = std::nan("");
    CArrayGradientField field(n);
    SGradientScalarEvaluator evaluator;
    evaluator.kind = 3;
    evaluator.access.field = &field;
    evaluator.access.nodeCount = n;
    // Only two of the nine arrays are set; the expected values hold only if the others count as
    // zero.
    evaluator.access.derivatives[1] = dudy.data();
    evaluator.access.derivatives[3] = dvdx.data();
    // On the main thread with several ideal threads the nodes are split.
    QVERIFY(QThread::currentThread() == QCoreApplication::instance()->thread());
    const QPointF unset = UnsetSolutionRange();
    // Three (minimum, maximum) pairs, each starting from the unset range so that the first value
    // merged defines it.
    double ranges[6] = {unset.x(), unset.y(), unset.x(), unset.y(), unset.x(), unset.y()};
    ComputeGradientScalarRanges(evaluator, n, ranges);
    // A scalar kind writes the same range into all three pairs.
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(ranges[2 * c], 0.0);
        QCOMPARE(ranges[2 * c + 1], double(n - 1));
    }
    // Fewer nodes asked than the field holds: only those count; existing
    // ranges are merged, not replaced.
    double merged[6] = {-5.0, 1.0, unset.x(), unset.y(), 0.5, 0.5};
    // Nodes 0 to 10 give the range [0, 10], NaN node included in the span but skipped. Merged,
    // [-5, 1] becomes [-5, 10], the unset pair starts at 0, and [0.5, 0.5] widens to [0, 10].
    ComputeGradientScalarRanges(evaluator, 11, merged);
    QCOMPARE(merged[0], -5.0);
    QCOMPARE(merged[1], 10.0);
    QCOMPARE(merged[2], 0.0);
    QCOMPARE(merged[4], 0.0);
    QCOMPARE(merged[5], 10.0);

    // The vector kind ranges each component of the vorticity.
    evaluator.kind = 2;
    // The kind and the vector flag are separate fields, so both have to be changed to get ranges
    // by component.
    evaluator.vector = true;
    double vector[6] = {unset.x(), unset.y(), unset.x(), unset.y(), unset.x(), unset.y()};
    ComputeGradientScalarRanges(evaluator, n, vector);
    // The x component is zero at every node, so its pair is [0, 0]; the z component carries the
    // value m and ends at n - 1.
    QCOMPARE(vector[0], 0.0);
    QCOMPARE(vector[1], 0.0);
    QCOMPARE(vector[5], double(n - 1));
}

// The vorticity is (0, 0, 2) at all four nodes, so the helicities are 2 * w = 2, -4, 6 and 1,
// which gives the range [-4, 6]. The negative w makes sure that the sign is kept.
void TestGradientScalarSolution::helicityRangesOnCallingThread()
{
    const qint64 n = 4;
    std::vector<double> dudy(size_t(n), -1.0), dvdx(size_t(n), 1.0);
    CArrayGradientField field(n);
    SGradientScalarEvaluator evaluator;
    evaluator.kind = 4;
    evaluator.access.field = &field;
    evaluator.access.nodeCount = n;
    evaluator.access.derivatives[1] = dudy.data();
    evaluator.access.derivatives[3] = dvdx.data();
    auto zero = MakeListSolution(IVector3D(4, 1, 1), {0, 0, 0, 0});
    auto w = MakeListSolution(IVector3D(4, 1, 1), {1, -2, 3, 0.5});
    evaluator.velocities = {zero.get(), zero.get(), w.get()};
    const QPointF unset = UnsetSolutionRange();
    double ranges[6] = {unset.x(), unset.y(), unset.x(), unset.y(), unset.x(), unset.y()};
    ComputeGradientScalarRanges(evaluator, n, ranges);
    QCOMPARE(ranges[0], -4.0);
    QCOMPARE(ranges[1], 6.0);
}

// Writes and registers the grid, then fills ids with the new variable ids. The grid is registered
// for item 1 at time 0.0, which the callers' requests must match, and callers remove it themselves
// because cleanup does not.
void TestGradientScalarSolution::AddRotation(qint64 simulationId, const IVector3D &dims, qint64 ids[3])
{
    const QString block = GradientScalarSolutionWriteBlock(m_dir, QStringLiteral("rot%1.x").arg(simulationId), dims);
    QVERIFY(!block.isEmpty());
    QVERIFY(CGridManager::Instance()->AddStructuredGridFile(simulationId, 1, 0, block, 0, 0.0, dims,
                                                            IVector3D(1, 1, 1)) > 0);
    const qint64 count = dims.x * dims.y * dims.z;
    // Undoes the i-fastest node order. With dims (6, 5, 4), node 37 gives i = 37 % 6 = 1, j = 6 %
    // 5 = 1 and k = 37 / 30 = 1.
    const auto pointOf = [dims](qint64 m) {
        return WarpedPoint(m % dims.x, (m / dims.x) % dims.y, m / (dims.x * dims.y));
    };
    const char *names[3] = {"ux", "uy", "uz"};
    for (int c = 0; c < 3; ++c) {
        ids[c] = AddFileVariable(simulationId, QString::fromLatin1(names[c]))->GetId();
        // The velocity is taken from the warped position, not from the indices, so it is linear in
        // x and y although the block is not linear in (i, j, k). Double precision is what allows
        // the 1e-9 tolerance of the caller.
        m_gradientInputs[ids[c]] = GradientScalarSolutionPinned(MakeFilled<CSolutionDoublePrecision>(dims, count, [c, pointOf](qint64 m) {
            const DVector3D p = pointOf(m);
            return c == 0 ? -p.y : (c == 1 ? p.x : 0.0);
        }));
    }
}

// The velocity gradient is constant in space, so Q has to be 1 at every node, block faces
// included. Differences taken along the indices without regard to the warp would not give that.
void TestGradientScalarSolution::qOfRotationOnCurvilinearBlock()
{
    const IVector3D dims(6, 5, 4);
    qint64 ids[3];
    AddRotation(21, dims, ids);
    auto *q = new CGradientScalarVariable(21, 0, ids[0], ids[1], ids[2], true);
    SDerivedSolutionRequest request;
    request.variable = q;
    request.variableId = q->GetId();
    request.simulationId = 21;
    request.itemId = 1;
    request.time = 0.0;
    for (int c = 0; c < 3; ++c) {
        // The velocity inputs are all zero on purpose: they give the solution its dimensions,
        // while a Q of 1 can only come from the cached gradient field found through the variable
        // ids.
        auto input = std::make_unique<CFieldSolution>(dims, IVector3D(1, 1, 1),
                                                      [](qint64, qint64, qint64) { return DVector3D(0, 0, 0); });
        request.inputs.append(input.get());
        // Moving the pointer leaves the object where it is, so the address already put in
        // request.inputs stays valid.
        m_kept.emplace_back(std::move(input));
    }
    ISolution *made = MakeDerivedSolution(request);
    auto *solution = dynamic_cast<CGradientScalarSolution *>(made);
    QVERIFY(solution);
    QCOMPARE(solution->GetDimensions(), dims);
    // Structured indices count from 1 and include the upper end.
    for (qint64 k = 1; k <= dims.z; ++k)
        for (qint64 j = 1; j <= dims.y; ++j)
            for (qint64 i = 1; i <= dims.x; ++i)
                QVERIFY2(std::fabs(solution->GetValueAt(i, j, k) - 1.0) < 1e-9,
                         qPrintable(QStringLiteral("Q at (%1, %2, %3) is %4")
                                        .arg(i).arg(j).arg(k).arg(solution->GetValueAt(i, j, k))));
    const QPointF range = solution->GetRange(0, true);
    QVERIFY(std::fabs(range.x() - 1.0) < 1e-9 && std::fabs(range.y() - 1.0) < 1e-9);
    made->Dispose();

    // The vorticity of the same field is (0, 0, 2) everywhere.
    auto *vorticity = new CGradientScalarVariable(21, 2, ids[0], ids[1], ids[2], true);
    request.variable = vorticity;
    request.variableId = vorticity->GetId();
    // cleanup empties m_kept after every test, so its first three entries are the inputs made
    // above.
    request.inputs = {m_kept[0].get(), m_kept[1].get(), m_kept[2].get()};
    made = MakeDerivedSolution(request);
    QVERIFY(made);
    // Node 17 is i = 5, j = 2, k = 0, which lies on the upper i face of the block.
    const DVector3D w = made->GetVector(17);
    QVERIFY(std::fabs(w.x) < 1e-9 && std::fabs(w.y) < 1e-9 && std::fabs(w.z - 2.0) < 1e-9);
    made->Dispose();
    CGridManager::Instance()->RemoveItemGrids(21, 1, 0);
}

void TestGradientScalarSolution::fieldMismatchDisables()
{
    // The field has 500 nodes, the inputs cover 1000 points.
    qint64 ids[3];
    AddRotation(22, IVector3D(10, 10, 5), ids);
    QVector<IStructredSolution *> inputs;
    for (int c = 0; c < 3; ++c) {
        auto input = std::make_unique<CFieldSolution>(IVector3D(10, 10, 10), IVector3D(1, 1, 1),
                                                      [](qint64, qint64, qint64) { return DVector3D(1, 1, 1); });
        inputs.append(input.get());
        m_kept.emplace_back(std::move(input));
    }
    // Built directly rather than through MakeDerivedSolution, so that the state of the evaluator
    // can be examined after the mismatch.
    CGradientScalarSolution solution(inputs, -1, 22, 1, 0.0, ids[0], ids[1], ids[2], 0);
    QVERIFY(!solution.Evaluator().HasField());
    QVERIFY(Logged(QStringLiteral("CGradientScalarSolution: tensor field has 500 nodes but the "
                                                  "solution spans 1000 - gradient scalars disabled for item 1")));
    // Without a field the values read 0 and the range is (0, 0), not the unset range.
    QCOMPARE(solution.GetValueAt(3, 3, 3), 0.0);
    QCOMPARE(solution.GetRange(0, true), QPointF(0.0, 0.0));
    CGridManager::Instance()->RemoveItemGrids(22, 1, 0);
}

void TestGradientScalarSolution::missingFieldGivesNoSolution()
{
    // This id has no entry in m_gradientInputs and simulation 23 has no grid, so no gradient field
    // can be made. One variable may stand for all three components since none is ever read.
    const qint64 u = AddFileVariable(23, QStringLiteral("u"))->GetId();
    auto *q = new CGradientScalarVariable(23, 0, u, u, u, true);
    SDerivedSolutionRequest request;
    request.variable = q;
    request.variableId = q->GetId();
    request.simulationId = 23;
    request.itemId = 3;
    request.time = 1.5;
    request.structured = false;
    QVERIFY(!MakeDerivedSolution(request));
    QVERIFY(Logged(QStringLiteral("CUnstructredGradientScalarSolution: no velocity-gradient field "
                                                  "for item 3 at time 1.5 - gradient scalars unavailable")));
}

void TestGradientScalarSolution::qThroughSolutionManager()
{
    // File variables registered with the manager, their gradient field made
    // through the manager's lookups, Q made by the installed factory.
    const IVector3D dims(5, 4, 3);
    const QString block = GradientScalarSolutionWriteBlock(m_dir, QStringLiteral("chain.x"), dims);
    m_host->Open(1);
    QVERIFY(CGridManager::Instance()->AddStructuredGridFile(1, 1, 0, block, 0, 0.0, dims, IVector3D(1, 1, 1)) > 0);
    CSolutionManager *manager = CSolutionManager::Instance();
    // The file name alone picks the component, and no solution file exists on disk: "ux" gives -y,
    // "uy" gives x and any other name gives 0. The names must equal those passed to
    // AddSolutionFile below.
    manager->SetReaderFactory(FunctionReaderFactory([dims](const QString &fileName, qint64 m) {
        const DVector3D p = WarpedPoint(m % dims.x, (m / dims.x) % dims.y, m / (dims.x * dims.y));
        return fileName == QLatin1String("ux") ? -p.y : (fileName == QLatin1String("uy") ? p.x : 0.0);
    }));
    manager->SetDerivedSolutionFactory(MakeDerivedSolution);
    // Replaces the map lookup of initTestCase, so the gradient inputs now come from the manager as
    // well.
    CGradientFieldCache::Instance()->SetSolutionLookup(
        [manager](qint64 variableId, qint64 simulationId, qint64 itemId, double time, const IVector3D &minIndex,
                  const IVector3D &maxIndex) {
            return manager->GetSolution(variableId, simulationId, itemId, time, minIndex, maxIndex);
        });
    qint64 ids[3];
    const char *names[3] = {"ux", "uy", "uz"};
    for (int c = 0; c < 3; ++c) {
        ids[c] = AddFileVariable(1, QString::fromLatin1(names[c]))->GetId();
        manager->AddSolutionFile(1, 1, ids[c], QString::fromLatin1(names[c]), 0, 0, 0.0, dims, IVector3D(1, 1, 1),
                                 false);
    }
    auto *q = new CGradientScalarVariable(1, 0, ids[0], ids[1], ids[2], true);
    // The upper index 32000 lies far beyond the 5 x 4 x 3 block, yet the solution has to cover all
    // 60 nodes, as the loop below reads each of them.
    ISolution *solution = manager->GetSolution(q->GetId(), 1, 1, 0.0, IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
    QVERIFY(solution);
    // The files hold single-precision values.
    for (qint64 m = 0; m < dims.x * dims.y * dims.z; ++m)
        QVERIFY2(std::fabs(solution->GetValue(m) - 1.0) < 1e-5, qPrintable(QString::number(solution->GetValue(m))));
    // Taken down from the user to the source: first the solution, then the cached gradient field,
    // then the manager's solutions it was made from, and last the factory and the grid.
    solution->Dispose();
    CGradientFieldCache::Instance()->Clear();
    manager->RemoveItemSolutions(1, -1, -1);
    manager->SetDerivedSolutionFactory(nullptr);
    CGridManager::Instance()->RemoveItemGrids(1, 1, 0);
    // Puts back the map lookup, which Qt Test would not do by itself because it runs initTestCase
    // only once.
    initTestCase();
}

// Creates a QCoreApplication without a GUI, which is what the main-thread check in
// parallelRangesSkipNaN asks for.
QTEST_GUILESS_MAIN(TestGradientScalarSolution)
#include "tst_gradientscalarsolution.moc"
