// The crops the export cuts the zones into: cleared, cut by a maximum size,
// or balanced over the boards of a parallel run, worked by hand.

#include "../kelvofixture.h"

#include "modules/kelvo/items/zone.h"

#include <QtTest>

#include <limits>

// addColumn and QFETCH look a column's type up in Qt's meta-type system. The macro has to stand
// outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(QVector<IVector3D>)

namespace
{
using namespace KelvoFixture;

const qint64 kZoneCropsViewer = 97;

// A zone whose cell count stands in for its grid's.
class CCountedZone : public CZone
{
public:
    qint64 GetCellCount() const override
    {
        const IVector3D n = GetDimensions();
        // A direction with a single node counts as one layer, so a flat zone does not come out as
        // 0. A 101 x 51 x 2 zone gives 100 * 50 * 1 = 5000 cells, the figure the balancing rows
        // are worked from.
        const auto cells = [](qint64 nodes) { return nodes > 1 ? nodes - 1 : qint64(1); };
        return cells(n.x) * cells(n.y) * cells(n.z);
    }
};

// "min-max@board" per crop, indices joined by commas.
QStringList CropTexts(const CZone &zone)
{
    QStringList texts;
    const QVector<IVector3D> minima = zone.GetCropMinima();
    const QVector<IVector3D> maxima = zone.GetCropMaxima();
    const QVector<qint64> boards = zone.GetCropBoards();
    // The minima set the number of texts. value() covers lists that are shorter: a missing maximum
    // becomes a default triple, and a missing board prints -2, which cannot be taken for the -1
    // expected of crops cut by size.
    for (int n = 0; n < minima.size(); ++n) {
        const IVector3D a = minima.at(n);
        const IVector3D b = maxima.value(n);
        texts.append(QStringLiteral("%1,%2,%3-%4,%5,%6@%7")
                         .arg(a.x)
                         .arg(a.y)
                         .arg(a.z)
                         .arg(b.x)
                         .arg(b.y)
                         .arg(b.z)
                         .arg(boards.value(n, -2)));
    }
    return texts;
}
} // namespace

class TestZoneCrops : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cropMethods_data();
    void cropMethods();
    void balanceOverBoards_data();
    void balanceOverBoards();

private:
    CZone *AddZone(const IVector3D &dimensions);

    std::unique_ptr<CEnvironment> m_environment;
    // Not deleted by this class: init passes the pointer on to CShown and cleanup just forgets it.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    qint64 m_nextId = 1;
};

void TestZoneCrops::init()
{
    // QtTest calls init before each data row, so a row never sees the zones, settings or item ids
    // of the one before.
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kZoneCropsViewer});
    m_nextId = 1;
}

void TestZoneCrops::cleanup()
{
    // Taken down in the reverse order of init, so the environment outlives m_shown.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

CZone *TestZoneCrops::AddZone(const IVector3D &dimensions)
{
    auto zone = std::make_unique<CCountedZone>();
    // Has to be read before the move below, which leaves the unique_ptr null.
    CZone *raw = zone.get();
    raw->SetDimensions(dimensions);
    m_simulation->AddTestItem(std::move(zone), m_nextId++);
    return raw;
}

void TestZoneCrops::cropMethods_data()
{
    QTest::addColumn<qint64>("method");
    QTest::addColumn<qint64>("maximumPoints");
    QTest::addColumn<QStringList>("crops");

    QTest::newRow("none") << qint64(0) << qint64(100) << QStringList();
    QTest::newRow("unknown method") << qint64(7) << qint64(100) << QStringList();
    QTest::newRow("by size without a maximum") << qint64(1) << qint64(0) << QStringList();
    // 21 x 5 x 3 nodes over 200 points: i is cut in halves that share a plane.
    QTest::newRow("by size") << qint64(1) << qint64(200)
                             << QStringList{QStringLiteral("1,1,1-11,5,3@-1"), QStringLiteral("11,1,1-21,5,3@-1")};
}

void TestZoneCrops::cropMethods()
{
    QFETCH(qint64, method);
    QFETCH(qint64, maximumPoints);
    QFETCH(QStringList, crops);

    // 21 x 5 x 3 is 315 nodes, above the 200 of the last row, while 11 x 5 x 3 is 165: one cut
    // along i is enough.
    CZone *zone = AddZone(IVector3D(21, 5, 3));
    // The zone starts with two crops on boards 0 and 1. Rows that expect an empty list thus prove
    // that the update clears, and the by-size row that it replaces.
    QVERIFY(zone->SetCrops({IVector3D(1, 1, 1), IVector3D(5, 1, 1)}, {IVector3D(5, 5, 3), IVector3D(21, 5, 3)},
                           {0, 1}));
    m_simulation->SetCropMethod(method);
    m_simulation->SetCropMaximumPoints(maximumPoints);
    // Two boards are set, yet the crops cut by size expect board -1: that method assigns none.
    m_simulation->SetBoardCount(2);
    m_simulation->UpdateZoneCrops();
    QCOMPARE(CropTexts(*zone), crops);
}

void TestZoneCrops::balanceOverBoards_data()
{
    QTest::addColumn<QVector<IVector3D>>("zones");
    QTest::addColumn<qint64>("boards");
    QTest::addColumn<bool>("cutI");
    QTest::addColumn<qint64>("limitI");
    QTest::addColumn<qint64>("limitJ");
    QTest::addColumn<QStringList>("firstCrops");
    QTest::addColumn<QStringList>("secondCrops");

    // 10 * 10 * 10 = 1000 cells each, 2000 together, so with two boards the target is 1000 and
    // each zone fills one board.
    const QVector<IVector3D> equal{IVector3D(11, 11, 11), IVector3D(11, 11, 11)};
    const QVector<IVector3D> plate{IVector3D(101, 51, 2)};
    // Equal pieces: the later one queues before the earlier and so takes
    // board 0; the excess is 0, nothing is cut.
    QTest::newRow("two equal zones") << equal << qint64(2) << true << qint64(2) << qint64(2)
                                     << QStringList{QStringLiteral("1,1,1-11,11,11@1")}
                                     << QStringList{QStringLiteral("1,1,1-11,11,11@0")};
    // 5000 cells, target 2500: board 0 cuts 50 planes of 50 cells off along
    // i (j would allow 25, k none) and keeps the high part; board 1 takes
    // the low part back from the queue.
    QTest::newRow("one zone cut along i")
        << plate << qint64(2) << true << qint64(2) << qint64(2)
        << QStringList{QStringLiteral("51,1,1-101,51,2@0"), QStringLiteral("1,1,1-51,51,2@1")} << QStringList();
    // With i barred the 2500 cells of excess come off along j: 2500 / 100 cells per plane is 25
    // planes, which leaves nodes 26 to 51 to board 0.
    QTest::newRow("i may not be cut")
        << plate << qint64(2) << false << qint64(2) << qint64(2)
        << QStringList{QStringLiteral("1,26,1-101,51,2@0"), QStringLiteral("1,1,1-101,26,2@1")} << QStringList();
    // The cut leaves 50 cells along i on both sides; a limit of 50 still allows it.
    QTest::newRow("limit met exactly")
        << plate << qint64(2) << true << qint64(50) << qint64(2)
        << QStringList{QStringLiteral("51,1,1-101,51,2@0"), QStringLiteral("1,1,1-51,51,2@1")} << QStringList();
    // Half of i is 50 cells and half of j is 25, each one short of its limit. No cut is possible,
    // so board 0 takes the whole zone.
    QTest::newRow("limits beyond half") << plate << qint64(2) << true << qint64(51) << qint64(26)
                                        << QStringList{QStringLiteral("1,1,1-101,51,2@0")} << QStringList();
    // A single cell over four boards ends with no crop at all, not with one crop on board 0.
    QTest::newRow("more boards than cells") << QVector<IVector3D>{IVector3D(2, 2, 2)} << qint64(4) << true
                                            << qint64(2) << qint64(2) << QStringList() << QStringList();
    // With one board or fewer there is nothing to balance, but the crop set beforehand still has
    // to go.
    QTest::newRow("one board") << plate << qint64(1) << true << qint64(2) << qint64(2) << QStringList()
                               << QStringList();
    QTest::newRow("no board") << plate << qint64(0) << true << qint64(2) << qint64(2) << QStringList()
                              << QStringList();
    QTest::newRow("negative boards") << plate << qint64(-3) << true << qint64(2) << qint64(2) << QStringList()
                                     << QStringList();
    // Boards beyond the pieces take nothing, however many they are.
    QTest::newRow("huge board count") << plate << std::numeric_limits<qint64>::max() << true << qint64(2)
                                      << qint64(2) << QStringList() << QStringList();
}

void TestZoneCrops::balanceOverBoards()
{
    QFETCH(QVector<IVector3D>, zones);
    QFETCH(qint64, boards);
    QFETCH(bool, cutI);
    QFETCH(qint64, limitI);
    QFETCH(qint64, limitJ);
    QFETCH(QStringList, firstCrops);
    QFETCH(QStringList, secondCrops);

    QList<CZone *> made;
    for (const IVector3D &dimensions : qAsConst(zones)) {
        CZone *zone = AddZone(dimensions);
        // The options belong to the zone, not the simulation, and must be in place before the
        // update reads them.
        zone->SetBoolOption(QStringLiteral("1D"), QStringLiteral("EnableCropDirection0"), cutI, true);
        zone->SetIntOption(QStringLiteral("1D"), QStringLiteral("CropLimit0"), limitI, 2);
        zone->SetIntOption(QStringLiteral("1D"), QStringLiteral("CropLimit1"), limitJ, 2);
        // Crops of an earlier export never survive.
        QVERIFY(zone->SetCrops({IVector3D(1, 1, 1)}, {IVector3D(2, 2, 2)}, {5}));
        made.append(zone);
    }
    m_simulation->SetCropMethod(2);
    m_simulation->SetBoardCount(boards);
    // Runs once, after the last zone is in, because the target is worked out over the cells of all
    // zones together.
    m_simulation->UpdateZoneCrops();

    QCOMPARE(CropTexts(*made.at(0)), firstCrops);
    // Rows with one zone leave secondCrops empty as a filler; at(1) would be out of range there.
    if (made.size() > 1)
        QCOMPARE(CropTexts(*made.at(1)), secondCrops);
}

QTEST_MAIN(TestZoneCrops)
#include "tst_zonecrops.moc"
