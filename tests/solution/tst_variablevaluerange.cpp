// The value range of a variable over the items a viewer shows: the merge
// over items, blanked points, the cache per simulation, shown time and item,
// the empty range that is computed again, and recomputation after a
// recompilation.
#include "core/item.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"

#include "solutionmanagertestutil.h"

#include <QtTest>

#include <limits>

namespace {

// A simulation that can be filled with block items by hand. Each item copies the simulation's id
// when it is added, so the id must be set before the first AddBlockItem.
class CItemSimulation : public CTestSimulation
{
public:
    void AddBlockItem(qint64 itemId, const IVector3D &dims)
    {
        auto *item = new CItem;
        item->SetItemId(itemId);
        item->SetSimulationId(GetSimulationId());
        item->SetGridType(1);
        item->SetDimensions(dims);
        InsertItem(item, -1);
    }
};

class CRangeHost : public CVariableHost
{
public:
    // Passes an empty list so that the base opens no simulations of its own; id 1 then leads to
    // the member below, whose items the tests control.
    CRangeHost() : CVariableHost(QList<qint64>())
    {
        simulation.SetSimulationId(1);
        m_simulations.insert(1, &simulation);
    }
    CItemSimulation simulation;
};

// "blank" is 0 at node 7 and 1 elsewhere; other files read their name as a
// number plus the node index.
double ValueOf(const QString &fileName, qint64 index)
{
    if (fileName == QLatin1String("blank"))
        return index == 7 ? 0.0 : 1.0;
    // The smallest value is at node 0 and the largest at the last node, so the range of a file can
    // be read off its name.
    return fileName.toDouble() + double(index);
}

// Returned by the shown time query whatever its arguments, and set back to 0 by init.
double g_shownTime = 0.0;

// The bounds are inverted, so the first value merged by minimum and maximum replaces both. It is
// also the answer when nothing was found.
const ValueRange kEmpty(std::numeric_limits<double>::max(), -std::numeric_limits<double>::max());

} // namespace

// Values are made up by ValueOf through the reader factory, registered per item with Add and
// requested with GetValueRange. Changing or removing solutions between two requests shows whether
// the answer came from the cache.
class TestVariableValueRange : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyFormat();
    void mergesItems_data();
    void mergesItems();
    void secondRequestFromCache();
    void emptyRangeComputedAgain();
    void clearingRecomputes();
    void blankedPointsLeftOut();

private:
    // Leaving out variableId means the pressure variable, which init must have created already.
    void Add(qint64 item, const QString &file, double time = 0.0, qint64 variableId = -1)
    {
        CSolutionManager::Instance()->AddSolutionFile(1, item, variableId == -1 ? m_pressure->GetId() : variableId,
                                                      file, 0, 0, time, kDims, kOne, false);
    }

    // Eight nodes with indices 0 to 7, so file "10" spans 10 to 17.
    const IVector3D kDims{2, 2, 2};
    std::unique_ptr<CRangeHost> m_host;
    IVariable *m_pressure = nullptr;
    // Not reset by init, so a test compares the count before and after a request.
    QAtomicInt m_reads;
};

void TestVariableValueRange::init()
{
    m_host = std::make_unique<CRangeHost>();
    for (qint64 item = 1; item <= 3; ++item)
        m_host->simulation.AddBlockItem(item, kDims);
    CSolutionManager::Instance()->SetReaderFactory(FunctionReaderFactory(ValueOf, &m_reads));
    m_pressure = AddFileVariable(1, QStringLiteral("p"));
    g_shownTime = 0.0;
    Variables()->SetShownTimeQuery([](qint64, qint64) { return g_shownTime; });
}

// Solutions go before the variables whose ids they carry, and both before the host that holds
// their items.
void TestVariableValueRange::cleanup()
{
    CSolutionManager::Instance()->RemoveItemSolutions(1, -1, -1);
    RemoveAllVariables();
    m_host.reset();
}

void TestVariableValueRange::keyFormat()
{
    // The time keeps six significant digits, so times that agree that far share one cache entry.
    QCOMPARE(IVariable::ValueRangeKey(3, 0.123456789, -1), QStringLiteral("3@0.123457@-1"));
    QCOMPARE(IVariable::ValueRangeKey(1, 1500000.0, 2), QStringLiteral("1@1.5e+06@2"));
}

void TestVariableValueRange::mergesItems_data()
{
    QTest::addColumn<qint64>("item");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    // The items span 10 to 17, 20 to 27 and -5 to 2, which merge to -5 to 27.
    QTest::newRow("all items") << qint64(-1) << -5.0 << 27.0;
    QTest::newRow("item 2") << qint64(2) << 20.0 << 27.0;
    QTest::newRow("item without solution") << qint64(4) << kEmpty.first << kEmpty.second;
}

void TestVariableValueRange::mergesItems()
{
    QFETCH(qint64, item);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    Add(1, QStringLiteral("10"));
    Add(2, QStringLiteral("20"));
    Add(3, QStringLiteral("-5"));
    QCOMPARE(m_pressure->GetValueRange(7, 1, item), ValueRange(minimum, maximum));
}

void TestVariableValueRange::secondRequestFromCache()
{
    Add(2, QStringLiteral("20"));
    QCOMPARE(m_pressure->GetValueRange(7, 1, 2), ValueRange(20.0, 27.0));
    // Without solutions, only the cache can answer.
    CSolutionManager::Instance()->RemoveItemSolutions(1, -1, -1);
    const int reads = m_reads.loadRelaxed();
    // The first argument changes from 7 to 8 but the shown time does not, so the same entry
    // answers without a read.
    QCOMPARE(m_pressure->GetValueRange(8, 1, 2), ValueRange(20.0, 27.0));
    QCOMPARE(m_reads.loadRelaxed(), reads);
    // Another shown time is another entry.
    g_shownTime = 1.0;
    // This also confirms that the solutions are gone: under the new key there is nothing to
    // compute from.
    QCOMPARE(m_pressure->GetValueRange(7, 1, 2), kEmpty);
}

void TestVariableValueRange::emptyRangeComputedAgain()
{
    QCOMPARE(m_pressure->GetValueRange(7, 1, -1), kEmpty);
    Add(1, QStringLiteral("10"));
    // Had the empty range been cached, it would be returned here again. Items 2 and 3 have no
    // solution and add nothing.
    QCOMPARE(m_pressure->GetValueRange(7, 1, -1), ValueRange(10.0, 17.0));
}

void TestVariableValueRange::clearingRecomputes()
{
    Add(1, QStringLiteral("10"));
    QCOMPARE(m_pressure->GetValueRange(7, 1, 1), ValueRange(10.0, 17.0));
    CSolutionManager::Instance()->RemoveItemSolutions(1, -1, -1);
    Add(1, QStringLiteral("30"));
    // New solutions do not drop a cached range by themselves; the old one stays until
    // ClearValueRanges.
    QCOMPARE(m_pressure->GetValueRange(7, 1, 1), ValueRange(10.0, 17.0));
    m_pressure->ClearValueRanges();
    QCOMPARE(m_pressure->GetValueRange(7, 1, 1), ValueRange(30.0, 37.0));
}

void TestVariableValueRange::blankedPointsLeftOut()
{
    IVariable *blanking = AddFileVariable(1, QStringLiteral("iblank"));
    blanking->SetBlanking(true);
    Add(1, QStringLiteral("10"));
    // Both files must be in place before the first request, since a range that is not empty is
    // cached. Pressure is 17 at node 7, so the maximum falls to the 16 of node 6.
    Add(1, QStringLiteral("blank"), 0.0, blanking->GetId());
    // Node 7, the largest value, is blanked.
    QCOMPARE(m_pressure->GetValueRange(7, 1, 1), ValueRange(10.0, 16.0));
}

QTEST_GUILESS_MAIN(TestVariableValueRange)
#include "tst_variablevaluerange.moc"
