// The solutions a loop on the thread pool reads: which object each worker
// reads (a stored one shared, a formula one per worker, fetched again from
// the solution manager and handed back), the loop in one piece when a
// formula cannot be fetched again, and a worker whose copy cannot be made
// reading the loop's own under a lock. No object that keeps scratch is ever
// read by two threads at once.
#include "solution/derivedsolutions.h"
#include "solution/workersolutions.h"

#include "expressiondoubles.h"
#include "solutionmanagertestutil.h"

#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <map>
#include <set>

namespace
{
const qint64 kSimulation = 1;
const qint64 kItem = 1;
const IVector3D kBlock(50, 40, 1);
constexpr qint64 kWorkerSolutionsNodes = 50 * 40;
constexpr qint64 kChunk = 16;

double Stored(qint64 n)
{
    return 0.5 * double(n) + 1.0;
}

// Who read which formula object, and whether two threads ever read one at once.
struct SReadLog
{
    QMutex mutex;
    // By object serial, not address: a freed copy's address can come back
    // for the next worker's copy.
    std::map<int, std::set<Qt::HANDLE>> threads;
    std::atomic<int> serials{0};
    std::atomic<int> overlaps{0};
    // Formula objects made; past allowed the factory makes none.
    std::atomic<int> made{0};
    int allowed = 1 << 30;

    void Clear()
    {
        threads.clear();
        overlaps = 0;
        made = 0;
        allowed = 1 << 30;
    }
};

SReadLog &Log()
{
    static SReadLog log;
    return log;
}

// A formula solution that notes every read.
class CNotingFormula : public CSolutionVariable
{
public:
    using CSolutionVariable::CSolutionVariable;

    double GetValue(const qint64 &index) override
    {
        if (m_readers.fetch_add(1) != 0)
            ++Log().overlaps;
        {
            QMutexLocker lock(&Log().mutex);
            Log().threads[m_serial].insert(QThread::currentThreadId());
        }
        const double value = CSolutionVariable::GetValue(index);
        m_readers.fetch_sub(1);
        return value;
    }

private:
    const int m_serial = Log().serials.fetch_add(1);
    std::atomic<int> m_readers{0};
};

ISolution *MakeNotingFormula(SDerivedSolutionRequest &request)
{
    if (Log().made.fetch_add(1) >= Log().allowed) {
        for (ISolution *input : qAsConst(request.inputs))
            input->Dispose();
        return nullptr;
    }
    QVector<IStructredSolution *> inputs;
    for (ISolution *input : qAsConst(request.inputs))
        inputs.append(dynamic_cast<IStructredSolution *>(input));
    return new CNotingFormula(inputs, request.variableId, request.simulationId, request.itemId, request.time,
                              request.inputKeys);
}

enum Keep_e
{
    Keep_Fetched,
    Keep_Held
};
} // namespace

class TestWorkerSolutions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void workersReadTheirOwnWhereTheyMust_data();
    void workersReadTheirOwnWhereTheyMust();

private:
    SSolutionRequest Request(qint64 variableId) const
    {
        return SSolutionRequest{variableId, kSimulation, kItem, 0.0, kOne, kFar};
    }

    std::unique_ptr<CVariableHost> m_host;
    qint64 m_stored = -1;
    qint64 m_formula = -1;
    int m_threads = 1;
};

void TestWorkerSolutions::initTestCase()
{
    m_threads = QThreadPool::globalInstance()->maxThreadCount();
    m_host = std::make_unique<CVariableHost>(QList<qint64>{kSimulation});
    CSolutionManager *manager = CSolutionManager::Instance();
    manager->SetReaderFactory(FunctionReaderFactory([](const QString &, qint64 n) { return Stored(n); }));
    manager->SetDerivedSolutionFactory(MakeNotingFormula);
    m_stored = AddFileVariable(kSimulation, QStringLiteral("A"))->GetId();
    manager->AddSolutionFile(kSimulation, kItem, m_stored, QStringLiteral("a"), 0, 0, 0.0, kBlock, kOne, false);
    CExpressionVariable *formula = AddFormula(kSimulation, QStringLiteral("F"), QStringLiteral("<A> * 2 + 1"));
    QVERIFY(formula->IsValid());
    m_formula = formula->GetId();
}

void TestWorkerSolutions::cleanupTestCase()
{
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    CSolutionManager::Instance()->RemoveItemSolutions(kSimulation, -1, -1);
    CSolutionManager::Instance()->SetDerivedSolutionFactory(nullptr);
    RemoveAllVariables();
    m_host.reset();
}

void TestWorkerSolutions::init()
{
    Log().Clear();
}

void TestWorkerSolutions::workersReadTheirOwnWhereTheyMust_data()
{
    QTest::addColumn<bool>("formula");
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("threads");
    // Formula objects the factory may make after the loop's own.
    QTest::addColumn<int>("copiesAllowed");
    QTest::addColumn<bool>("readsItself");
    QTest::addColumn<bool>("onePiece");

    QTest::newRow("stored, fetched, 8 threads: shared") << false << int(Keep_Fetched) << 8 << 1000 << true << false;
    QTest::newRow("stored, held, 8 threads: shared") << false << int(Keep_Held) << 8 << 1000 << true << false;
    QTest::newRow("formula, 1 thread: read as it is") << true << int(Keep_Fetched) << 1 << 1000 << true << false;
    QTest::newRow("formula, 8 threads: a copy per worker") << true << int(Keep_Fetched) << 8 << 1000 << false << false;
    QTest::newRow("formula held without a request: one piece")
        << true << int(Keep_Held) << 8 << 1000 << true << true;
    QTest::newRow("formula, 8 threads, no copy to be had: read under a lock")
        << true << int(Keep_Fetched) << 8 << 0 << true << false;
}

void TestWorkerSolutions::workersReadTheirOwnWhereTheyMust()
{
    QFETCH(bool, formula);
    QFETCH(int, keep);
    QFETCH(int, threads);
    QFETCH(int, copiesAllowed);
    QFETCH(bool, readsItself);
    QFETCH(bool, onePiece);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const qint64 usesBefore = CSolutionManager::Instance()->GetOutstandingUses();
    std::vector<double> values(size_t(kWorkerSolutionsNodes), 0.0);
    QMutex seenMutex;
    std::set<const ISolution *> seen;
    std::set<Qt::HANDLE> loopThreads;
    std::vector<qint64> chunkOrder;
    std::atomic<bool> nullAnswered{true};
    {
        CWorkerSolutions solutions;
        const qint64 variable = formula ? m_formula : m_stored;
        ISolution *solution = nullptr;
        if (keep == Keep_Fetched) {
            solution = solutions.Fetch(Request(variable));
        } else {
            solution = Request(variable).Fetch();
            solutions.Hold(solution);
        }
        QVERIFY(solution);
        Log().allowed = Log().made + copiesAllowed;
        QCOMPARE(solutions.CanSpread(), !onePiece);

        ForEachRangeReading(solutions, kWorkerSolutionsNodes, kChunk,
                            [&](qint64 begin, qint64 end, CWorkerSolutions::CReader &reader) {
                                ISolution *own = reader.Own(solution);
                                if (reader.Own(static_cast<ISolution *>(nullptr)))
                                    nullAnswered = false;
                                for (qint64 n = begin; n < end; ++n)
                                    values[size_t(n)] = own->GetValue(n);
                                QMutexLocker lock(&seenMutex);
                                seen.insert(own);
                                loopThreads.insert(QThread::currentThreadId());
                                chunkOrder.push_back(begin);
                            });

        QVERIFY(nullAnswered);
        for (qint64 n = 0; n < kWorkerSolutionsNodes; ++n)
            QCOMPARE(values[size_t(n)], formula ? 2.0 * Stored(n) + 1.0 : Stored(n));
        if (readsItself)
            QCOMPARE(seen, std::set<const ISolution *>{solution});
        else
            QVERIFY(!seen.count(solution));
        if (onePiece) {
            QCOMPARE(loopThreads, std::set<Qt::HANDLE>{QThread::currentThreadId()});
            std::vector<qint64> inOrder;
            for (qint64 begin = 0; begin < kWorkerSolutionsNodes; begin += kChunk)
                inOrder.push_back(begin);
            QCOMPARE(chunkOrder, inOrder);
        }
        // The copies went back when their workers ended; the loop's own
        // solution goes with the solutions.
        QCOMPARE(CSolutionManager::Instance()->GetOutstandingUses(), usesBefore + 1);
    }
    QCOMPARE(CSolutionManager::Instance()->GetOutstandingUses(), usesBefore);

    QCOMPARE(Log().overlaps.load(), 0);
    // A formula object lent to a worker is read by no other thread; the
    // loop's own, without copies, by one thread at a time only.
    if (formula && copiesAllowed > 0) {
        for (const auto &object : Log().threads)
            QCOMPARE(int(object.second.size()), 1);
    }
}

QTEST_GUILESS_MAIN(TestWorkerSolutions)
#include "tst_workersolutions.moc"
