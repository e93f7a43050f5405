// Solutions of derived variables: formula values gathered from the inputs at
// a point, the index box of the inputs, constant formulas, formulas that do
// not compile, the value count of unstructured inputs, gradient fields that
// do not fit the block, the factory's refusal of such solutions, and reads
// along runs of nodes, evaluated ahead, against reads node by node.
#include "core/services/memorymanager.h"
#include "grid/gridmanager.h"
#include "solution/derivedsolutions.h"
#include "solution/gradient/gradientfieldcache.h"
#include "solution/solutionranges.h"

#include "../grid/plot3dtestfile.h"
#include "expressiondoubles.h"
#include "solutiontestutil.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

namespace {

// The debug log's lines while a test runs.
QStringList &LoggedLines()
{
    // A function-local static is built on first use, so the message handler and CountLines share
    // one list without depending on the order in which statics are set up.
    static QStringList lines;
    return lines;
}

// Takes the place of the handler Qt had before, so a message logged during a test lands in the
// list instead of the usual output. The message type is dropped: a warning and a debug line count
// alike.
void DerivedSolutionsCollectMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    LoggedLines().append(message);
}

int CountLines(const QString &part)
{
    // Counts the lines that hold part, not its occurrences, so a test can check that a message was
    // logged exactly once. qAsConst keeps the loop from detaching the shared QStringList.
    int n = 0;
    for (const QString &line : qAsConst(LoggedLines()))
        n += line.contains(part) ? 1 : 0;
    return n;
}

// An unstructured solution of count values, value m being m.
class CCountedUnstructured : public CUnstructredSolution
{
public:
    explicit CCountedUnstructured(qint64 count) { SetValueCount(count); }
    // Left empty because the object belongs to the test's m_kept list; deleting it here would free
    // it twice.
    void Dispose() override {}
    DVector3D GetVector(const qint64 &index) override { return DVector3D(index, index, index); }
    void GetVector(const qint64 &index, DVector3D &out) override { out = GetVector(index); }
    double GetValue(const qint64 &index) override { return double(index); }
    double GetValueWith(const qint64 &index, IUnstructuredGridSink *) override { return double(index); }
};

// A block of dims points at integer coordinates, written as a PLOT3D file.
QString WriteBlock(const QTemporaryDir &dir, const IVector3D &dims)
{
    SP3dVariant v;
    v.marker = 4;
    SP3dBlock b;
    b.i = dims.x, b.j = dims.y, b.k = dims.z;
    // i runs fastest, then j, then k, so point m of a 5 x 4 x 3 block lies at x = m % 5, y = (m /
    // 5) % 4, z = m / 20. The gradient tests fill their values by the same order, and a change
    // here would turn their expected slopes wrong.
    for (qint64 k = 0; k < dims.z; ++k)
        for (qint64 j = 0; j < dims.y; ++j)
            for (qint64 i = 0; i < dims.x; ++i)
                b.xyz[0].push_back(double(i)), b.xyz[1].push_back(double(j)), b.xyz[2].push_back(double(k));
    // The name is the same for each call, so a test works with one block at a time. An empty
    // result stands for a failed write.
    const QString path = dir.filePath(QStringLiteral("block.x"));
    return WriteBytes(path, BuildPlot3D(v, {b})) ? path : QString();
}

} // namespace

// QtTest calls init and cleanup around each test, and around each data row, so variables, kept
// inputs and logged lines do not carry over. The grid manager is a singleton that outlives a test:
// the tests that add a grid use their own simulation ids (11, 12, 14) and remove it at the end.
class TestDerivedSolutions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sumAtPoint_data();
    void sumAtPoint();
    void vectorInputGathered();
    void indexBoxOfInputs();
    void constantFormulaHasNoIndexRange();
    void failedFormulaReadsUnsetValue();
    void unknownVariableReadsZero();
    void unstructuredValueCount();
    void unstructuredRanges();
    void gradientFormulaOverBlock();
    void gradientMismatchDisables();
    void factoryRefusesUnfitGradients();
    void objectsReadInParallel();
    void runsOfReadsMatchEachNode_data();
    void runsOfReadsMatchEachNode();
    void readAheadFollowsRecompiledFormula();

private:
    // The inputs a test hands to a derived solution, kept alive here (their
    // Dispose leaves them to their creator).
    template <typename Kind>
    Kind *Keep(std::unique_ptr<Kind> solution)
    {
        // The raw pointer has to be taken before the move, which leaves the unique_ptr null.
        Kind *raw = solution.get();
        m_kept.emplace_back(std::move(solution));
        return raw;
    }

    std::unique_ptr<CVariableHost> m_host;
    // Owns the inputs until cleanup. Derived solutions hold plain pointers to them and are locals
    // of the test function or disposed in it, so they are gone before this list is emptied.
    std::vector<std::unique_ptr<ISolution>> m_kept;
    QTemporaryDir m_dir;
    // Saved by init and put back by cleanup, so messages between tests go where they went before.
    QtMessageHandler m_previousHandler = nullptr;
    // Solutions the gradient cache's lookup finds, keyed by variable id. A test must fill its
    // entry before it builds a derived solution whose formula takes a gradient.
    std::map<qint64, std::unique_ptr<ISolution>> m_gradientInputs;
};

namespace {

// The gradient inputs have no reader: a use keeps the memory manager from
// unloading them for good.
std::unique_ptr<ISolution> Pinned(std::unique_ptr<ISolution> solution)
{
    // The static_cast is unchecked, so only solutions that really are CSolutionMemoryItem objects
    // may be passed, such as the CSolutionDoublePrecision ones the gradient tests make.
    CMemoryManager::Instance()->AcquireItem(static_cast<CSolutionMemoryItem &>(*solution).GetId());
    return solution;
}

} // namespace

void TestDerivedSolutions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Installed once for the whole run and reads m_gradientInputs at the time of the call, so each
    // test only has to fill the map. Simulation, item, time and index box are ignored: one
    // solution per variable answers every request, and an id without an entry gives nullptr.
    CGradientFieldCache::Instance()->SetSolutionLookup(
        [this](qint64 variableId, qint64, qint64, double, const IVector3D &, const IVector3D &) -> ISolution * {
            const auto found = m_gradientInputs.find(variableId);
            return found == m_gradientInputs.end() ? nullptr : found->second.get();
        });
}

void TestDerivedSolutions::init()
{
    // A new host for each test, made before any variable is added; cleanup destroys it after
    // RemoveAllVariables.
    m_host = std::make_unique<CVariableHost>();
    // Emptied before the handler goes in, so the counts of a test cover its own messages alone.
    LoggedLines().clear();
    m_previousHandler = qInstallMessageHandler(DerivedSolutionsCollectMessages);
}

void TestDerivedSolutions::cleanup()
{
    // The order matters. The gradient cache is cleared while the solutions its lookup handed out
    // as raw pointers still exist, and only then are those and the kept inputs destroyed.
    qInstallMessageHandler(m_previousHandler);
    CGradientFieldCache::Instance()->Clear();
    m_gradientInputs.clear();
    m_kept.clear();
    RemoveAllVariables();
    m_host.reset();
}

void TestDerivedSolutions::sumAtPoint_data()
{
    // The second start differs from 1 in i and j, which shows that linear indices count from the
    // block's own start rather than from point (1, 1, 1).
    QTest::addColumn<IVector3D>("start");
    QTest::newRow("block from 1") << IVector3D(1, 1, 1);
    QTest::newRow("block from 3") << IVector3D(3, 2, 1);
}

void TestDerivedSolutions::sumAtPoint()
{
    QFETCH(IVector3D, start);
    IVariable *a = AddFileVariable(1, QStringLiteral("A"));
    IVariable *b = AddFileVariable(1, QStringLiteral("B"));
    CExpressionVariable *sum = AddFormula(1, QStringLiteral("S"), QStringLiteral("<A>+<B>"));
    QVERIFY(sum->IsValid());
    const IVector3D dims(4, 3, 2);
    auto first = MakeStored<CSolutionSinglePrecision>(dims, QVector<double>(24, 0.0));
    auto second = MakeStored<CSolutionSinglePrecision>(dims, QVector<double>(24, 0.0));
    // Node m holds m in the first input and 100 m in the second, so the sum is 101 m and a result
    // tells which node it came from. The integers up to 2300 are exact in float, which lets the
    // checks compare without a tolerance.
    for (int m = 0; m < 24; ++m) {
        first->GetFloatData()[m] = float(m);
        second->GetFloatData()[m] = float(100 * m);
    }
    first->Init(QStringLiteral("a"), 0, 0, dims, start);
    second->Init(QStringLiteral("b"), 0, 0, dims, start);
    CSolutionVariable derived({Keep(std::move(first)), Keep(std::move(second))}, sum->GetId(), 1, 1, 0.0,
                              {{1, 1, 0.0}, {1, 1, 0.0}});
    QCOMPARE(derived.GetStartIndex(), start);
    QCOMPARE(derived.GetDimensions(), dims);
    // Two single precision inputs give 0; the inputs of indexBoxOfInputs give 1.
    QCOMPARE(derived.GetPrecision(), 0);
    // One step in i from the start is node 1, whatever the start is, and its value is 1 + 100 =
    // 101. The three ways of reading it must agree.
    const IVector3D p = start + IVector3D(1, 0, 0);
    const qint64 node = derived.GetLinearIndex(p.x, p.y, p.z);
    QCOMPARE(node, qint64(1));
    QCOMPARE(derived.GetValueAt(p.x, p.y, p.z), 101.0);
    QCOMPARE(derived.GetValueAt(p), 101.0);
    QCOMPARE(derived.GetValue(node), 101.0);
    // The last point of the 4 x 3 x 2 block: offset (3, 2, 1) is node 3 + 2 * 4 + 1 * 12 = 23,
    // with the value 2323. One step further in i leaves the box, which HasValueAt must report.
    const IVector3D q = start + IVector3D(3, 2, 1);
    QCOMPARE(derived.GetValueAt(q.x, q.y, q.z), 23.0 * 101.0);
    // A scalar formula read as a vector repeats its value in the components; y is checked here.
    QCOMPARE(derived.GetVectorAt(q).y, 23.0 * 101.0);
    QVERIFY(derived.HasValueAt(q.x, q.y, q.z));
    QVERIFY(!derived.HasValueAt(q.x + 1, q.y, q.z));
    QCOMPARE(derived.GetRange(0, true), QPointF(0.0, 23.0 * 101.0));
    Q_UNUSED(a);
    Q_UNUSED(b);
}

void TestDerivedSolutions::vectorInputGathered()
{
    CVectorVariable *velocity = AddVector(1, QStringLiteral("U"));
    AddFileVariable(1, QStringLiteral("S"));
    CExpressionVariable *formula = AddFormula(1, QStringLiteral("F"), QStringLiteral("dot(<U>, <U>) + <S>"));
    QVERIFY(formula->IsValid());
    // One entry for each distinct input: <U> appears twice in the formula but yields a single 1
    // for a vector, followed by 0 for the scalar <S>. When the count passed in does not match the
    // formula's two inputs, as with 3, all entries are 0.
    QCOMPARE(CDerivedInputs::BuildInputKinds(formula, 2), (std::vector<unsigned char>{1, 0}));
    QCOMPARE(CDerivedInputs::BuildInputKinds(formula, 3), (std::vector<unsigned char>{0, 0, 0}));
    const IVector3D dims(2, 2, 2);
    auto *u = Keep(std::make_unique<CFieldSolution>(dims, IVector3D(1, 1, 1), [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(i, 2.0 * j, 3.0 * k);
    }));
    // The scalar sits in x, while y and z hold -1, so a gather that picked up another component of
    // S would miss the expected 49.
    auto *s = Keep(std::make_unique<CFieldSolution>(dims, IVector3D(1, 1, 1), [](qint64 i, qint64, qint64) {
        return DVector3D(10.0 * i, -1.0, -1.0);
    }));
    CSolutionVariable derived({u, s}, formula->GetId(), 1, 1, 0.0, {});
    // (2, 2, 1): U = (2, 4, 3), S = 20.
    QCOMPARE(derived.GetValueAt(2, 2, 1), 4.0 + 16.0 + 9.0 + 20.0);
    QCOMPARE(derived.GetValue(derived.GetLinearIndex(2, 2, 1)), 49.0);
    Q_UNUSED(velocity);
}

void TestDerivedSolutions::indexBoxOfInputs()
{
    AddFileVariable(1, QStringLiteral("A"));
    AddFileVariable(1, QStringLiteral("B"));
    CExpressionVariable *sum = AddFormula(1, QStringLiteral("S"), QStringLiteral("<A>*<B>"));
    // A spans i = 1 to 10 and B spans i = 3 to 6, so the derived box is what they share: start 3,
    // four points, maximum 6.
    auto *a = Keep(std::make_unique<CFieldSolution>(IVector3D(10, 5, 5), IVector3D(1, 1, 1),
                                                    [](qint64 i, qint64, qint64) { return DVector3D(i, i, i); }));
    auto *b = Keep(std::make_unique<CFieldSolution>(IVector3D(4, 5, 5), IVector3D(3, 1, 1),
                                                    [](qint64, qint64 j, qint64) { return DVector3D(j, j, j); }));
    CSolutionVariable derived({a, b}, sum->GetId(), 1, 1, 0.0, {});
    QVERIFY(derived.HasIndexRange());
    QCOMPARE(derived.GetStartIndex(), IVector3D(3, 1, 1));
    QCOMPARE(derived.GetDimensions(), IVector3D(4, 5, 5));
    QCOMPARE(derived.GetIndexMax(), IVector3D(6, 5, 5));
    // A is i and B is j, hence 5 * 2 = 10. The same point has a different linear index in each
    // input, 4 + 1 * 10 = 14 in A and 2 + 1 * 4 = 6 in B, so the gather must go by (i, j, k) and
    // not reuse one index for both.
    QCOMPARE(derived.GetValueAt(5, 2, 1), 10.0);
    QCOMPARE(derived.GetPrecision(), 1);
    QCOMPARE(derived.GetSourceSolutions(), (QVector<ISolution *>{a, b}));
}

void TestDerivedSolutions::constantFormulaHasNoIndexRange()
{
    CExpressionVariable *constant = AddFormula(1, QStringLiteral("C"), QStringLiteral("1.5 * 2"));
    QVERIFY(constant->IsValid());
    // With no inputs there is no box to take over. The solution then reports a nominal 2 x 2 x 2
    // size, and its range collapses to the one value 3, with the minimum placed at the first
    // point.
    CSolutionVariable derived({}, constant->GetId(), 1, 1, 0.0, {});
    QVERIFY(!derived.HasIndexRange());
    QCOMPARE(derived.GetDimensions(), IVector3D(2, 2, 2));
    QCOMPARE(derived.GetValueAt(2, 2, 2), 3.0);
    QCOMPARE(derived.GetRange(0, true), QPointF(3.0, 3.0));
    QCOMPARE(derived.GetMinPosition(0), IVector3D(1, 1, 1));
}

void TestDerivedSolutions::failedFormulaReadsUnsetValue()
{
    AddFileVariable(1, QStringLiteral("A"));
    CExpressionVariable *broken = AddFormula(1, QStringLiteral("F"), QStringLiteral("<A> +"));
    QVERIFY(!broken->IsValid());
    auto *a = Keep(MakeListSolution(IVector3D(2, 1, 1), {1.0, 2.0}));
    CSolutionVariable derived({a}, broken->GetId(), 1, 1, 0.0, {});
    // Repeated on purpose: five scalar reads and one vector read follow, yet the warning must
    // appear once for the object and not once per read.
    for (int n = 0; n < 5; ++n)
        QCOMPARE(derived.GetValueAt(1, 1, 1), 999999.0);
    QCOMPARE(derived.GetVector(1), DVector3D(999999.0, 999999.0, 999999.0));
    const QString warning = QStringLiteral("CSolutionVariable: variable %1 has no usable compiled formula - it reads "
                                           "DEFAULT_VALUE at every node")
                                .arg(broken->GetId());
    QCOMPARE(CountLines(warning), 1);
}

void TestDerivedSolutions::unknownVariableReadsZero()
{
    auto *a = Keep(MakeListSolution(IVector3D(2, 1, 1), {1.0, 2.0}));
    // init made a new host and this test adds no variables, so id 77 resolves to nothing. That
    // case differs from a formula that failed to compile: it reads 0 rather than 999999, and it
    // logs nothing.
    CSolutionVariable derived({a}, 77, 1, 1, 0.0, {});
    QCOMPARE(derived.GetValueAt(2, 1, 1), 0.0);
    // Filled with 5 beforehand, so a read that left the output untouched would be caught.
    DVector3D out(5.0, 5.0, 5.0);
    derived.GetVectorAt(2, 1, 1, out);
    QCOMPARE(out, DVector3D(0.0, 0.0, 0.0));
    QVERIFY(LoggedLines().isEmpty());
}

void TestDerivedSolutions::unstructuredValueCount()
{
    AddFileVariable(1, QStringLiteral("A"));
    AddFileVariable(1, QStringLiteral("B"));
    CExpressionVariable *difference = AddFormula(1, QStringLiteral("D"), QStringLiteral("<A>-2*<B>"));
    auto *a = Keep(std::make_unique<CCountedUnstructured>(1000));
    auto *b = Keep(std::make_unique<CCountedUnstructured>(800));
    CUnstructredSolutionVariable derived({a, b}, difference->GetId(), 1, 1, 0.0, {});
    // The smaller input sets the count, because a node from 800 on would have no value in B.
    QCOMPARE(derived.GetValueCount(), qint64(800));
    // Value m of both inputs is m, so the formula gives m - 2m = -m: -7 at node 7 and -3 at node
    // 3.
    QCOMPARE(derived.GetValue(7), -7.0);
    QCOMPARE(derived.GetValueWith(7, nullptr), -7.0);
    QCOMPARE(derived.GetVector(3).z, -3.0);
}

void TestDerivedSolutions::unstructuredRanges()
{
    AddFileVariable(1, QStringLiteral("A"));
    CExpressionVariable *root = AddFormula(1, QStringLiteral("R"), QStringLiteral("sqrt(<A> - 2)"));
    auto *a = Keep(std::make_unique<CCountedUnstructured>(12));
    CUnstructredSolutionVariable derived({a}, root->GetId(), 1, 1, 0.0, {});
    // The second argument asks for the range to be computed. Without it a range not computed yet
    // comes back unset, so this check has to stand before the next one.
    QVERIFY(IsUnsetSolutionRange(derived.GetRange(0, false)));
    // Nodes 0 and 1 give NaN and are skipped.
    QCOMPARE(derived.GetRange(0, true), QPointF(0.0, 3.0));
    // The range computed above is now found without asking for it, for another component too. Its
    // ends are sqrt(2 - 2) = 0 at node 2 and sqrt(11 - 2) = 3 at node 11.
    QCOMPARE(derived.GetRange(2, false), QPointF(0.0, 3.0));
}

void TestDerivedSolutions::gradientFormulaOverBlock()
{
    const IVector3D dims(5, 4, 3);
    const QString block = WriteBlock(m_dir, dims);
    QVERIFY(!block.isEmpty());
    // Simulation 11 and item 1 must match the ids and the key given to the derived solution below,
    // since the gradient needs this grid's coordinates.
    QVERIFY(CGridManager::Instance()->AddStructuredGridFile(11, 1, 0, block, 0, 0.0, dims, IVector3D(1, 1, 1)) > 0);
    IVariable *a = AddFileVariable(11, QStringLiteral("A"));
    // A = 2x + 3y - z at the integer points.
    auto stored = MakeFilled<CSolutionDoublePrecision>(dims, 60, [](qint64 m) {
        return 2.0 * (m % 5) + 3.0 * ((m / 5) % 4) - double(m / 20);
    });
    // Same values as stored but a separate object: stored is what the gradient lookup finds, while
    // this one is the formula's ordinary input.
    auto *input = Keep(MakeFilled<CSolutionDoublePrecision>(dims, 60, [](qint64 m) {
        return 2.0 * (m % 5) + 3.0 * ((m / 5) % 4) - double(m / 20);
    }));
    m_gradientInputs[a->GetId()] = Pinned(std::move(stored));
    CExpressionVariable *slope = AddFormula(11, QStringLiteral("G"), QStringLiteral("grad(<A>) * 2"));
    QVERIFY(slope->IsValid());
    CSolutionVariable derived({input}, slope->GetId(), 11, 1, 0.0, {{11, 1, 0.0}});
    QVERIFY(derived.Core().IsGradientOk());
    QCOMPARE(derived.Core().GradientNodeCount(), qint64(60));
    DVector3D g;
    derived.GetVectorAt(3, 2, 2, g);
    // A is linear, so its gradient is (2, 3, -1) at every node, and doubled (4, 6, -2). The small
    // tolerance leaves room for rounding in the gradient computation.
    QVERIFY(std::fabs(g.x - 4.0) < 1e-9 && std::fabs(g.y - 6.0) < 1e-9 && std::fabs(g.z + 2.0) < 1e-9);
    CGridManager::Instance()->RemoveItemGrids(11, 1, 0);
}

void TestDerivedSolutions::gradientMismatchDisables()
{
    const IVector3D dims(10, 5, 5);
    const QString block = WriteBlock(m_dir, dims);
    QVERIFY(CGridManager::Instance()->AddStructuredGridFile(12, 4, 0, block, 0, 0.0, dims, IVector3D(1, 1, 1)) > 0);
    IVariable *a = AddFileVariable(12, QStringLiteral("A"));
    AddFileVariable(12, QStringLiteral("B"));
    m_gradientInputs[a->GetId()] =
        Pinned(MakeFilled<CSolutionDoublePrecision>(dims, 250, [](qint64 m) { return double(m % 10); }));
    CExpressionVariable *formula = AddFormula(12, QStringLiteral("G"), QStringLiteral("mag(grad(<A>)) + <B>"));
    QVERIFY(formula->IsValid());
    auto *whole = Keep(std::make_unique<CFieldSolution>(dims, IVector3D(1, 1, 1),
                                                        [](qint64 i, qint64, qint64) { return DVector3D(i, i, i); }));
    // Starts at i = 3 with four points, which cuts the derived box down to 4 * 5 * 5 = 100 nodes,
    // while the gradient of A is made for the full block of 250. Its values are 0, so the read at
    // the end shows the gradient term alone.
    auto *part = Keep(std::make_unique<CFieldSolution>(IVector3D(4, 5, 5), IVector3D(3, 1, 1),
                                                       [](qint64, qint64, qint64) { return DVector3D(0, 0, 0); }));
    CSolutionVariable derived({whole, part}, formula->GetId(), 12, 4, 0.0, {{12, 4, 0.0}, {12, 4, 0.0}});
    QVERIFY(!derived.Core().IsGradientOk());
    QCOMPARE(derived.Core().GradientNodeCount(), qint64(0));
    // The formula still asks for one gradient; it is the field behind it that was dropped, which
    // leaves a node count of 0.
    QCOMPARE(derived.Core().GradientAccessCount(), 1);
    QCOMPARE(CountLines(QStringLiteral("CSolutionVariable: gradient field has 250 nodes but the solution spans 100 - "
                                       "formula disabled for item 4")),
             1);
    // Every gradient now reads 0.
    QCOMPARE(derived.GetValueAt(4, 2, 2), 0.0);
    CGridManager::Instance()->RemoveItemGrids(12, 4, 0);
}

void TestDerivedSolutions::factoryRefusesUnfitGradients()
{
    // No grid: the field cannot be made, the request is logged and the
    // factory hands back nothing.
    IVariable *a = AddFileVariable(13, QStringLiteral("A"));
    CExpressionVariable *formula = AddFormula(13, QStringLiteral("G"), QStringLiteral("mag(grad(<A>))"));
    SDerivedSolutionRequest request;
    request.variable = formula;
    request.variableId = formula->GetId();
    request.simulationId = 13;
    request.itemId = 2;
    request.time = 0.5;
    request.inputs = {Keep(MakeListSolution(IVector3D(2, 1, 1), {1.0, 2.0}))};
    request.inputKeys = {{13, 2, 0.5}};
    QVERIFY(!MakeDerivedSolution(request));
    // On refusal the factory also empties the request's inputs, so they have to be set again
    // before the request is reused. The objects themselves stay alive in m_kept.
    QVERIFY(request.inputs.isEmpty());
    QCOMPARE(CountLines(QStringLiteral("CSolutionVariable: no gradient field for request 0 of item 2 at time 0.5 - "
                                       "formula unavailable")),
             1);

    // Without gradients the factory makes the structured or unstructured kind.
    CExpressionVariable *twice = AddFormula(13, QStringLiteral("T"), QStringLiteral("2*<A>"));
    // The request is reused: simulation, item, time and keys stay as set above, and only the
    // variable, its id and the inputs are replaced.
    request.variable = twice;
    request.variableId = twice->GetId();
    request.inputs = {Keep(MakeListSolution(IVector3D(2, 1, 1), {1.0, 2.0}))};
    ISolution *made = MakeDerivedSolution(request);
    QVERIFY(dynamic_cast<CSolutionVariable *>(made));
    QCOMPARE(made->GetValue(1), 4.0);
    // The factory hands back a plain pointer, so the test gives the object up through Dispose once
    // its reads are done.
    made->Dispose();
    request.inputs = {Keep(std::make_unique<CCountedUnstructured>(5))};
    // This flag picks the kind to make. Left at its default above, it led to the structured class.
    request.structured = false;
    made = MakeDerivedSolution(request);
    QVERIFY(dynamic_cast<CUnstructredSolutionVariable *>(made));
    QCOMPARE(made->GetValue(3), 6.0);
    made->Dispose();
    Q_UNUSED(a);
}

void TestDerivedSolutions::objectsReadInParallel()
{
    // One thread per derived object: objects of one formula run side by
    // side, each with its own scratch and instance.
    AddFileVariable(1, QStringLiteral("A"));
    AddFileVariable(1, QStringLiteral("B"));
    CExpressionVariable *formula = AddFormula(1, QStringLiteral("F"), QStringLiteral("<A>*<A> - <B>"));
    const IVector3D dims(20, 20, 20);
    const auto a = [](qint64 i, qint64 j, qint64 k) { return DVector3D(i + j, 0, 0); };
    const auto b = [](qint64 i, qint64 j, qint64 k) { return DVector3D(k, 0, 0); };
    std::vector<std::unique_ptr<CSolutionVariable>> objects;
    // Each object gets two inputs of its own as well; the four share just the variable id of the
    // formula.
    for (int n = 0; n < 4; ++n)
        objects.push_back(std::make_unique<CSolutionVariable>(
            QVector<IStructredSolution *>{Keep(std::make_unique<CFieldSolution>(dims, IVector3D(1, 1, 1), a)),
                                          Keep(std::make_unique<CFieldSolution>(dims, IVector3D(1, 1, 1), b))},
            formula->GetId(), 1, 1, 0.0, QVector<SSolutionInputKey>{}));
    // Workers count mismatches instead of using QCOMPARE, which on failure would merely return
    // from the lambda. The total is compared on the main thread.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Capturing the loop's reference by reference binds to the vector element itself, which
    // outlives the iteration. The vector must not grow while threads run, and joining comes before
    // it is destroyed.
    for (auto &object : objects)
        threads.emplace_back([&wrong, &object, dims] {
            for (qint64 k = 1; k <= dims.z; ++k)
                for (qint64 j = 1; j <= dims.y; ++j)
                    for (qint64 i = 1; i <= dims.x; ++i)
                        if (object->GetValueAt(i, j, k) != double((i + j) * (i + j) - k))
                            ++wrong;
        });
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

namespace {

// Equal bits, or both NaN.
bool DerivedSolutionsSameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // Comparing bytes tells 0.0 from -0.0, which == would treat as equal. NaN is handled before
    // this because two NaNs may differ in their bits.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

void TestDerivedSolutions::runsOfReadsMatchEachNode_data()
{
    QTest::addColumn<QString>("formula");
    QTest::newRow("sum") << QStringLiteral("<A>+<B>");
    QTest::newRow("division by zero") << QStringLiteral("<A>/<B>");
    QTest::newRow("root of negatives") << QStringLiteral("sqrt(<A>)");
    QTest::newRow("vector input") << QStringLiteral("dot(<U>, <U>) * <B> - <A>");
    QTest::newRow("vector read as its length") << QStringLiteral("cross(<U>, vec(<A>, 1, <B>))");
    // No inputs means no index box, yet nodes up to 804 are read and must all give the constant.
    QTest::newRow("constant") << QStringLiteral("2^0.5");
    QTest::newRow("gradient") << QStringLiteral("mag(grad(<A>)) + <B>");
}

void TestDerivedSolutions::runsOfReadsMatchEachNode()
{
    // Reads by index along runs are evaluated many nodes at a time; they
    // must give the bits that reads at (i, j, k), always node by node, give.
    QFETCH(QString, formula);
    const IVector3D dims(23, 7, 5);
    const qint64 count = 805;
    const QString grid = WriteBlock(m_dir, dims);
    QVERIFY(CGridManager::Instance()->AddStructuredGridFile(14, 1, 0, grid, 0, 0.0, dims, IVector3D(1, 1, 1)) > 0);
    const qint64 a = AddFileVariable(14, QStringLiteral("A"))->GetId();
    const qint64 b = AddFileVariable(14, QStringLiteral("B"))->GetId();
    const qint64 u = AddVector(14, QStringLiteral("U"))->GetId();
    // Zeros, a signed zero, NaN, infinity and negatives among the values.
    const auto valueA = [](qint64 m) {
        if (m == 100)
            return std::numeric_limits<double>::quiet_NaN();
        if (m == 200)
            return std::numeric_limits<double>::infinity();
        return m % 7 == 0 ? 0.0 : 3.0 * std::sin(0.1 * double(m));
    };
    // Multiples of 5 are tested first, so node 55 gives 0.0 and not -0.0.
    const auto valueB = [](qint64 m) { return m % 5 == 0 ? 0.0 : m % 11 == 0 ? -0.0 : std::cos(0.07 * double(m)); };
    m_gradientInputs[a] = Pinned(MakeFilled<CSolutionDoublePrecision>(dims, count, valueA));
    CExpressionVariable *variable = AddFormula(14, QStringLiteral("F"), formula);
    QVERIFY(variable->IsValid());
    // Builds a derived solution with new inputs at each call, appended in the order GetInputs
    // lists them and with one key apiece. The two objects compared below therefore share no input
    // object.
    const auto make = [&] {
        QVector<IStructredSolution *> inputs;
        QVector<SSolutionInputKey> keys;
        for (const SVariableInput &input : variable->GetInputs()) {
            const qint64 id = input.VariableId();
            if (id == a)
                inputs.append(Keep(MakeFilled<CSolutionDoublePrecision>(dims, count, valueA)));
            else if (id == b)
                inputs.append(Keep(MakeFilled<CSolutionDoublePrecision>(dims, count, valueB)));
            else if (id == u)
                inputs.append(Keep(std::make_unique<CFieldSolution>(dims, IVector3D(1, 1, 1),
                                                                    [](qint64 i, qint64 j, qint64 k) {
                                                                        return DVector3D(i - 12.0, 0.5 * j, k % 3);
                                                                    })));
            keys.append({14, 1, 0.0});
        }
        return std::make_unique<CSolutionVariable>(inputs, variable->GetId(), 14, 1, 0.0, keys);
    };
    const std::unique_ptr<CSolutionVariable> runs = make();
    const std::unique_ptr<CSolutionVariable> nodes = make();
    // Were the gradient disabled, both objects would read it as 0 and agree without testing
    // anything, so it must be usable wherever the formula has one. Formulas without gradients pass
    // by their access count of 0.
    QVERIFY(!runs->Core().GradientAccessCount() || runs->Core().IsGradientOk());
    const auto check = [&](qint64 first, qint64 length) {
        for (qint64 n = first; n < first + length; ++n) {
            const double read = runs->GetValue(n);
            // Turns the linear index back into a point counted from 1, with 161 = 23 * 7 nodes per
            // k layer. Node 300 gives i = 300 % 23 + 1 = 2, j = 13 % 7 + 1 = 7 and k = 1 + 1 = 2;
            // back again, 1 + 6 * 23 + 161 = 300.
            const double expected = nodes->GetValueAt(n % 23 + 1, n / 23 % 7 + 1, n / 161 + 1);
            if (!DerivedSolutionsSameValue(read, expected))
                return QStringLiteral("node %1: %2, node by node %3").arg(n).arg(read).arg(expected);
        }
        return QString();
    };
    // Every node in order, then runs that restart, overlap, go back and end
    // at the last node.
    const std::pair<qint64, qint64> passes[] = {{0, count}, {3, 40}, {300, 300}, {299, 30}, {0, 9}, {790, 15}};
    for (const auto &pass : passes) {
        const QString wrong = check(pass.first, pass.second);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    CGridManager::Instance()->RemoveItemGrids(14, 1, 0);
}

void TestDerivedSolutions::readAheadFollowsRecompiledFormula()
{
    AddFileVariable(1, QStringLiteral("A"));
    CExpressionVariable *twice = AddFormula(1, QStringLiteral("T"), QStringLiteral("2*<A>"));
    auto *a = Keep(MakeFilled<CSolutionDoublePrecision>(IVector3D(50, 1, 1), 50, [](qint64 m) { return double(m); }));
    CSolutionVariable derived({a}, twice->GetId(), 1, 1, 0.0, {{1, 1, 0.0}});
    // Ten reads in rising order make the solution evaluate ahead, and the 50 nodes leave plenty
    // beyond node 9 to hold such values.
    for (qint64 n = 0; n < 10; ++n)
        QCOMPARE(derived.GetValue(n), 2.0 * double(n));
    // The nodes after 9 have been evaluated ahead; once the bound formula is
    // compiled again they read the unusable value like every other read.
    derived.Core().Formula()->Compile(QStringLiteral("1"), nullptr);
    QCOMPARE(derived.GetValue(10), 999999.0);
    QCOMPARE(derived.GetValue(11), 999999.0);
    // Two reads fail, but the warning is logged once.
    QCOMPARE(CountLines(QStringLiteral("has no usable compiled formula")), 1);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDerivedSolutions)
#include "tst_derivedsolutions.moc"
