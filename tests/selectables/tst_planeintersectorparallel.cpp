// The plane intersector cuts its pending items side by side: every item's
// lists must equal those of the same item cut alone, whatever the number of
// threads, with uncuttable items among them.
#include "../grid/plot3dtestfile.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "selectabledoubles.h"
#include "selectables/planeintersector.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
const qint64 kPlaneIntersectorParallelViewer = 5;
// Large enough for each block's own section to run in parallel too.
const IVector3D kPlaneIntersectorParallelDims(40, 36, 30);
// The side selectable joins these at index 2, so the test cuts six items: blocks 0 and 1, the side
// one, then blocks 2, 3 and 4. The fixed indices 2 and 4 in the checks depend on this count and
// order.
constexpr int kBlocks = 5;

// Curved blocks, each turned and shifted a little so that no two cut alike.
QString WriteBlocks(const QTemporaryDir &dir)
{
    SP3dVariant variant;
    variant.marker = 4;
    QVector<SP3dBlock> blocks;
    for (int b = 0; b < kBlocks; ++b) {
        SP3dBlock block;
        block.i = kPlaneIntersectorParallelDims.x, block.j = kPlaneIntersectorParallelDims.y, block.k = kPlaneIntersectorParallelDims.z;
        // Nodes are appended with i running fastest, then j, then k, so node (i, j, k) lands at i
        // + 40 * (j + 36 * k) in each coordinate list.
        for (qint64 k = 0; k < kPlaneIntersectorParallelDims.z; ++k)
            for (qint64 j = 0; j < kPlaneIntersectorParallelDims.y; ++j)
                for (qint64 i = 0; i < kPlaneIntersectorParallelDims.x; ++i) {
                    const double r = 1.0 + 0.1 * double(i);
                    // Block b starts at 0.3 * b radians and spans 0.02 * 35 = 0.7, so neighbours
                    // overlap in angle but none coincide.
                    const double theta = 0.02 * double(j) + 0.3 * double(b);
                    // The ripple shifts its phase with b. For b = 0 and i = 0 the sine is 0, so
                    // that layer has z = 0.1 * k, which gives 0.5 at k = 5; the "through nodes"
                    // row needs this.
                    const double z = 0.1 * double(k) + 0.05 * std::sin(0.3 * double(i + b));
                    block.xyz[0].push_back(r * std::cos(theta));
                    block.xyz[1].push_back(r * std::sin(theta));
                    block.xyz[2].push_back(z);
                }
        blocks.append(block);
    }
    const QString path = dir.filePath(QStringLiteral("blocks.x"));
    // An empty path reports a failed write, which initTestCase turns into a failure before any
    // grid is added.
    return WriteBytes(path, BuildPlot3D(variant, blocks)) ? path : QString();
}

// Item numbers index the outer lists of both intersectors, so the comparison has meaning only when
// both hold the same items in the same order. The caller compares GetItems first for that reason.
void CompareItem(const CPlaneIntersector &together, const CPlaneIntersector &alone, int item)
{
    QCOMPARE(together.GetPoints().at(item), alone.GetPoints().at(item));
    QCOMPARE(together.GetNodesA().at(item), alone.GetNodesA().at(item));
    QCOMPARE(together.GetNodesB().at(item), alone.GetNodesB().at(item));
    QCOMPARE(together.GetWeights().at(item), alone.GetWeights().at(item));
    QCOMPARE(together.GetTriangles().at(item), alone.GetTriangles().at(item));
    QCOMPARE(together.GetPolylines().at(item), alone.GetPolylines().at(item));
    QCOMPARE(together.GetNodePoints().at(item), alone.GetNodePoints().at(item));
}
} // namespace

class TestPlaneIntersectorParallel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void itemsCutTogetherEqualItemsCutAlone_data();
    void itemsCutTogetherEqualItemsCutAlone();

private:
    CFrameDocumentHost m_host;
    QTemporaryDir m_dir;
    CTreeSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    std::vector<std::unique_ptr<CTestSelectable>> m_selectables;
    QVector<qint64> m_ids;
    int m_threads = 0;
};

void TestPlaneIntersectorParallel::initTestCase()
{
    DocumentHost::Install(&m_host);
    // The tests change the limit of the process-wide pool, so the value found here is kept for
    // cleanupTestCase to put back.
    m_threads = QThreadPool::globalInstance()->maxThreadCount();
    const QString file = WriteBlocks(m_dir);
    QVERIFY(!file.isEmpty());
    m_simulation = new CTreeSimulation;
    m_simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, kPlaneIntersectorParallelViewer);
    // Item ids start at 1 while b starts at 0: item b + 1 gets the grid added with b, in the order
    // WriteBlocks appended the blocks. cleanupTestCase removes the grids under the same item ids.
    for (qint64 b = 0; b < kBlocks; ++b) {
        m_simulation->Add(b + 1, -1)->SetGridType(1);
        QVERIFY(CGridManager::Instance()->AddStructuredGridFile(m_simulationId, b + 1, 0, file, b, 0.0, kPlaneIntersectorParallelDims,
                                                                IVector3D(1, 1, 1))
                > 0);
        auto selectable = std::make_unique<CTestSelectable>(1, m_simulationId, kPlaneIntersectorParallelViewer, b + 1, true);
        selectable->SetMainSelectable(true);
        selectable->SetCanCalculatePlaneIntersection(true);
        // The id must be read before the move below, which leaves the local pointer null.
        m_ids.append(selectable->GetSelectableId());
        m_selectables.push_back(std::move(selectable));
    }
    // A cuttable selectable that is not its item's main one: its cut runs
    // and gives nothing, between blocks that do give something.
    auto side = std::make_unique<CTestSelectable>(1, m_simulationId, kPlaneIntersectorParallelViewer, 2, true);
    side->SetCanCalculatePlaneIntersection(true);
    m_ids.insert(2, side->GetSelectableId());
    m_selectables.push_back(std::move(side));
}

void TestPlaneIntersectorParallel::cleanupTestCase()
{
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    // The selectables are destroyed while the grids and the viewer they refer to still exist.
    m_selectables.clear();
    for (qint64 b = 0; b < kBlocks; ++b)
        CGridManager::Instance()->RemoveItemGrids(m_simulationId, b + 1, 0);
    CSimulationManager::Instance()->RemoveViewer(kPlaneIntersectorParallelViewer);
}

void TestPlaneIntersectorParallel::itemsCutTogetherEqualItemsCutAlone_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<DVector3D>("normal");
    QTest::addColumn<double>("offset");
    // The same plane is cut with 1, 3 and 8 threads, so a difference that shows in only some of
    // these rows comes from the threading and not from the plane.
    QTest::newRow("slanted, 1 thread") << 1 << DVector3D(0.1, 0.2, 1.0) << 1.5;
    QTest::newRow("slanted, 3 threads") << 3 << DVector3D(0.1, 0.2, 1.0) << 1.5;
    QTest::newRow("slanted, 8 threads") << 8 << DVector3D(0.1, 0.2, 1.0) << 1.5;
    // Through the nodes of the first block's first i layer at k = 5 exactly.
    QTest::newRow("through nodes, 8 threads") << 8 << DVector3D(0.0, 0.0, 1.0) << 0.5;
    // With the normal along z the offset is a height. The nodes reach at most 0.1 * 29 + 0.05 =
    // 2.95, so a plane at 50 passes above all of them and the lists are compared for a cut that
    // finds nothing.
    QTest::newRow("misses all, 8 threads") << 8 << DVector3D(0.0, 0.0, 1.0) << 50.0;
}

void TestPlaneIntersectorParallel::itemsCutTogetherEqualItemsCutAlone()
{
    QFETCH(int, threads);
    QFETCH(DVector3D, normal);
    QFETCH(double, offset);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);

    CPlaneIntersector alone(m_simulationId, kPlaneIntersectorParallelViewer, -1);
    alone.SetSubjects(m_ids);
    alone.SetPlane(normal, offset);
    // The reference is cut one item after another through IntersectItem, while the other
    // intersector takes the same items in one call of IntersectPendingItems.
    for (int item = 0; item < alone.GetItems().size(); ++item)
        alone.IntersectItem(item);

    CPlaneIntersector together(m_simulationId, kPlaneIntersectorParallelViewer, -1);
    together.SetSubjects(m_ids);
    // A cut before, on other memory, so that the kept lists are reused.
    together.SetPlane(DVector3D(0.0, 0.0, 1.0), 0.7);
    together.IntersectPendingItems();
    together.SetPlane(normal, offset);
    // A new plane must make every item pending again, the side selectable's included: 5 blocks + 1
    // = 6. An item left out would keep the lists of the plane at 0.7.
    QCOMPARE(together.CountPendingItems(), qint64(m_ids.size()));
    together.IntersectPendingItems();

    QCOMPARE(together.CountPendingItems(), qint64(0));
    QCOMPARE(together.GetItems(), alone.GetItems());
    for (int item = 0; item < together.GetItems().size(); ++item)
        CompareItem(together, alone, item);
    // The side selectable's cut gives nothing; the blocks' give their share.
    QCOMPARE(together.GetPoints().at(2).size(), 0);
    QCOMPARE(together.GetNodePoints().at(2).size(), 0);
    // The limit of 10 separates the rows that cut something (0.5 and 1.5) from the one that misses
    // (50). Without this check, empty lists on both sides would pass as equal. Item 4 is block 3,
    // since the side selectable sits at index 2.
    if (offset < 10.0)
        QVERIFY(together.GetTriangles().at(0).size() > 0 && together.GetTriangles().at(4).size() > 0);
}

QTEST_GUILESS_MAIN(TestPlaneIntersectorParallel)
#include "tst_planeintersectorparallel.moc"
