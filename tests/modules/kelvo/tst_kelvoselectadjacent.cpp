// "Select Adjacent" on a Kelvo simulation's real block grids: a selected
// face grows to every visible face that continues it across common edges,
// and on random assemblies the grown list is the pairwise walk's.

#include "faceassemblyfixture.h"

#include "selectables/surfaceadjacency.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <random>

namespace
{
// Checks how a selected face grows over neighbouring blocks, both through the simulation's
// SelectAdjacent command and by calling GrowMatchingFaces directly. Each test fills m_zones from
// AddZones, sets a selection for one viewer, runs the command and reads the selection back from
// the CSelectableManager singleton. That read gives an unordered set, so the order of the walk is
// compared only on the list from GrowMatchingFaces. Block indices in the tables are positions in
// m_zones, which must therefore be filled before KMinOf is used.
constexpr qint64 kAdjacentViewer = 73;
constexpr int kAdjacentKMin = 4;

// Turning the list into a set drops its order, so comparisons made with it check only which items
// are selected.
QSet<ISelectable *> AdjacentSelection(qint64 simulationId)
{
    const QList<ISelectable *> selected =
        CSelectableManager::Instance()->GetSelectedSelectables(kAdjacentViewer, simulationId, -1);
    return QSet<ISelectable *>(selected.begin(), selected.end());
}

// "block:face" per face, the block by its place among the zones.
QStringList AdjacentNames(const QList<ISelectable *> &faces, const QVector<qint64> &zones)
{
    QStringList names;
    for (const ISelectable *face : faces) {
        // An item outside the zones, or a selectable that is not a surface, prints as -1. Face 4
        // of the third zone reads "2:4".
        const auto *surface = dynamic_cast<const CSurfaceSelectable *>(face);
        names.append(QStringLiteral("%1:%2").arg(zones.indexOf(face->GetItemId())).arg(surface ? surface->GetFaceNumber() : -1));
    }
    return names;
}

bool AdjacentIsVisible(const ISelectable &face)
{
    return face.IsVisible(false);
}
} // namespace

// Lets a test table column hold a block list. The macro has to stand at global scope, ahead of the
// first use of the type in addColumn.
Q_DECLARE_METATYPE(QVector<FaceAssembly::SBlock>)

class TestKelvoSelectAdjacent : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test pairs a slot with its _data slot by name and runs it once per row, so the two must
    // be renamed together.
    void grows_data();
    void grows();
    void nothingSelectedDoesNothing();
    void equalsThePairwiseWalk_data();
    void equalsThePairwiseWalk();

private:
    qint64 Simulation() const { return m_shown->SimulationId(); }
    // An index out of range looks up zone id -1 instead of asserting in the vector.
    CSurfaceSelectable *KMinOf(int block) const
    {
        return FaceAssembly::Face(kAdjacentViewer, Simulation(), m_zones.value(block, -1), kAdjacentKMin);
    }

    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Never deleted by this class: init hands it to m_shown, and cleanup only clears the pointer
    // once m_shown is gone.
    CCommandFreeKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    QVector<qint64> m_zones;
};

void TestKelvoSelectAdjacent::init()
{
    m_environment = std::make_unique<KelvoFixture::CEnvironment>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CCommandFreeKelvoSimulation;
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{kAdjacentViewer});
}

void TestKelvoSelectAdjacent::cleanup()
{
    // Teardown runs in the reverse of init's order, with the environment, made first, going last.
    m_shown.reset();
    m_simulation = nullptr;
    m_zones.clear();
    m_dir.reset();
    m_environment.reset();
}

void TestKelvoSelectAdjacent::grows_data()
{
    QTest::addColumn<QVector<FaceAssembly::SBlock>>("blocks");
    QTest::addColumn<int>("seed");
    // A block whose k-min face is hidden, -1 for none.
    QTest::addColumn<int>("hidden");
    // The blocks whose k-min faces the selection grows to, in walk order.
    QTest::addColumn<QVector<int>>("grown");
    using FaceAssembly::SBlock;
    QTest::newRow("a chain") << FaceAssembly::Lattice(5, 1, 1) << 0 << -1 << QVector<int>{0, 1, 2, 3, 4};
    // The walk is breadth first: neighbours 1 and 3 come before 0 and 4, which are two steps away.
    // Going depth first would give 2, 1, 0, 3, 4.
    QTest::newRow("from the middle") << FaceAssembly::Lattice(5, 1, 1) << 2 << -1 << QVector<int>{2, 1, 3, 0, 4};
    // Block 1's edge at x = 1 lies inside block 0's, twice as long; block 2
    // meets block 1 beside it.
    QTest::newRow("an edge inside a longer one")
        << QVector<SBlock>{{DVector3D(0, 0, 0), DVector3D(1, 2, 1)},
                           {DVector3D(1, 0, 0), DVector3D(2, 1, 1)},
                           {DVector3D(1, 1, 0), DVector3D(2, 2, 1), IVector3D(4, 2, 3)}}
        << 1 << -1 << QVector<int>{1, 0, 2};
    // Blocks 2 and 3 share a plane turned 45 degrees, beyond the 30 degree
    // limit both from block 1's k-min face and from block 2's i-max face:
    // the chain stops at the bend from either side.
    QVector<SBlock> bent = FaceAssembly::Lattice(4, 1, 1);
    // Tilt is a slope, so 1.0 is 45 degrees.
    for (int block : {2, 3})
        bent[block].tilt = 1.0;
    // Block 2 climbs 1.0 over its unit width, so block 3 starts that much higher for their edges
    // to meet. Without this the row seeded at block 3 could not reach block 2.
    bent[3].low.z = 1.0;
    bent[3].high.z = bent[3].low.z + 1.0;
    QTest::newRow("beyond the angle limit") << bent << 0 << -1 << QVector<int>{0, 1};
    QTest::newRow("beyond the angle limit, other side") << bent << 3 << -1 << QVector<int>{3, 2};
    // The same shape bent by 20 degrees, a slope of about 0.364, stays under the limit, so the
    // walk crosses from block 1 to block 2 and on to the end.
    QVector<SBlock> slight = FaceAssembly::Lattice(4, 1, 1);
    for (int block : {2, 3})
        slight[block].tilt = std::tan(20.0 * M_PI / 180.0);
    slight[3].low.z = slight[3].tilt;
    slight[3].high.z = slight[3].low.z + 1.0;
    QTest::newRow("within the angle limit") << slight << 0 << -1 << QVector<int>{0, 1, 2, 3};
    // Block 3 is visible but can be reached only through hidden block 2, so a hidden face stops
    // the walk and is not merely left out of the result.
    QTest::newRow("a hidden face") << FaceAssembly::Lattice(4, 1, 1) << 0 << 2 << QVector<int>{0, 1};
}

void TestKelvoSelectAdjacent::grows()
{
    QFETCH(QVector<FaceAssembly::SBlock>, blocks);
    QFETCH(int, seed);
    QFETCH(int, hidden);
    QFETCH(QVector<int>, grown);
    m_zones = FaceAssembly::AddZones(*m_simulation, m_dir->filePath(QStringLiteral("blocks.x")), blocks, kAdjacentViewer);
    QCOMPARE(m_zones.size(), blocks.size());
    if (hidden >= 0)
        KMinOf(hidden)->SetVisible(false, false);
    CSelectableManager::Instance()->SetSelected(kAdjacentViewer, Simulation(), {KMinOf(seed)});

    m_simulation->SelectAdjacent(kAdjacentViewer);

    QList<ISelectable *> expected;
    for (int block : grown)
        expected.append(KMinOf(block));
    // The order is the walk's.
    const QList<ISelectable *> faces =
        CSelectableManager::Instance()->GetSelectables(kAdjacentViewer, Simulation(), CZone::kFaceType, false);
    // Grows afresh from the seed, since the command has already changed the selection. Joined
    // names make a failure readable, as in "0:4 1:4".
    QCOMPARE(AdjacentNames(GrowMatchingFaces({KMinOf(seed)}, faces, &AdjacentIsVisible), m_zones).join(' '),
             AdjacentNames(expected, m_zones).join(' '));
    // The expected list includes the seed, so the command must keep it selected.
    QCOMPARE(AdjacentSelection(Simulation()), QSet<ISelectable *>(expected.begin(), expected.end()));
}

void TestKelvoSelectAdjacent::nothingSelectedDoesNothing()
{
    m_zones = FaceAssembly::AddZones(*m_simulation, m_dir->filePath(QStringLiteral("blocks.x")),
                                     FaceAssembly::Lattice(3, 1, 1), kAdjacentViewer);
    QCOMPARE(m_zones.size(), 3);
    m_simulation->SelectAdjacent(kAdjacentViewer);
    QVERIFY(AdjacentSelection(Simulation()).isEmpty());

    // A zone selected, but no face: left as it is.
    ISelectable *zone = m_simulation->GetItem(m_zones.first(), -1)->GetSelectable(kAdjacentViewer);
    CSelectableManager::Instance()->SetSelected(kAdjacentViewer, Simulation(), {zone});
    m_simulation->SelectAdjacent(kAdjacentViewer);
    // Fails if the command clears the selection as well as if it adds to it.
    QCOMPARE(AdjacentSelection(Simulation()), QSet<ISelectable *>{zone});
}

void TestKelvoSelectAdjacent::equalsThePairwiseWalk_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {11u, 12u, 13u, 14u})
        QTest::addRow("assembly %u", seed) << seed;
}

void TestKelvoSelectAdjacent::equalsThePairwiseWalk()
{
    QFETCH(unsigned, seed);
    const QVector<FaceAssembly::SBlock> blocks = FaceAssembly::RandomAssembly(seed, 4, 4, 3);
    m_zones = FaceAssembly::AddZones(*m_simulation, m_dir->filePath(QStringLiteral("blocks.x")), blocks, kAdjacentViewer);
    QCOMPARE(m_zones.size(), blocks.size());
    // Fetched before any face is hidden, so the list still holds the hidden ones and both walks
    // have to pass over them themselves.
    const QList<ISelectable *> faces =
        CSelectableManager::Instance()->GetSelectables(kAdjacentViewer, Simulation(), CZone::kFaceType, false);
    // A fixed seed gives the same sequence on each run, so a failing row can be repeated.
    std::mt19937 random(seed);
    for (ISelectable *face : faces) {
        // Hides about one face in ten. The seeds are picked later and are not exempt, so one of
        // them may be hidden.
        if (random() % 10 == 0)
            face->SetVisible(false, false);
    }
    // Two k-min faces of blocks in the middle layer, and one i-max face.
    const int middle = blocks.size() / 2;
    const QList<ISelectable *> seeds{KMinOf(middle), KMinOf(middle + 1),
                                     FaceAssembly::Face(kAdjacentViewer, Simulation(), m_zones.at(1), 1)};
    QVERIFY(!seeds.contains(nullptr));

    const QList<ISelectable *> pairwise = FaceAssembly::PairwiseWalk(seeds, faces);
    // Requires at least seven faces from three seeds, because two walks that hardly grow would
    // agree without proving much.
    QVERIFY2(pairwise.size() > seeds.size() + 3, qPrintable(QString::number(pairwise.size())));
    // Compares lists, so the order must match as well as the faces.
    QCOMPARE(GrowMatchingFaces(seeds, faces, &AdjacentIsVisible), pairwise);

    CSelectableManager::Instance()->SetSelected(kAdjacentViewer, Simulation(), seeds);
    m_simulation->SelectAdjacent(kAdjacentViewer);
    QCOMPARE(AdjacentSelection(Simulation()), QSet<ISelectable *>(pairwise.begin(), pairwise.end()));
}

QTEST_MAIN(TestKelvoSelectAdjacent)
#include "tst_kelvoselectadjacent.moc"
