// The zone: its grid block found in PLOT3D files, handedness, transforms,
// signatures, crops, id upkeep, settings copy, bytes and face selectables.

#include "../kelvofixture.h"

#include "../../../grid/plot3dtestfile.h"

#include "grid/gridmanager.h"
#include "modules/kelvo/items/zone.h"
#include "selectables/faceselectable.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

const qint64 kZoneViewer = 71;
const qint64 kSecondZoneViewer = 72;

// A Cartesian block with unit spacing, x = xSign * i, moved by offset.
SP3dBlock ZoneTestBlock(const IVector3D &dims, const DVector3D &offset, double xSign = 1.0)
{
    // The coordinates are filled with i fastest, then j, then k, the point order of a PLOT3D
    // block; another nesting would pair points with the wrong indices. For dims (4, 3, 2) each of
    // the three arrays gets 24 values, and point (2, 1, 1) is the second.
    SP3dBlock block;
    block.i = dims.x;
    block.j = dims.y;
    block.k = dims.z;
    for (qint64 k = 1; k <= dims.z; ++k) {
        for (qint64 j = 1; j <= dims.y; ++j) {
            for (qint64 i = 1; i <= dims.x; ++i) {
                // The sign scales i before the offset is added, so the offset moves a mirrored
                // block the same way as a plain one. With xSign = -1 and no offset x runs -1, -2,
                // -3; with xSign = 2 the block is stretched to 2, 4, 6.
                block.xyz[0].push_back(xSign * double(i) + offset.x);
                block.xyz[1].push_back(double(j) + offset.y);
                block.xyz[2].push_back(double(k) + offset.z);
            }
        }
    }
    return block;
}

QString WriteZoneGrid(const QString &path, const QVector<SP3dBlock> &blocks)
{
    // Returns the path it was given, so that a caller can write the file and name it in one
    // expression. A failed write ends the whole run through qFatal, because a test without its
    // grid file would fail later for a misleading reason.
    SP3dVariant variant;
    variant.marker = 4;
    if (!WriteBytes(path, BuildPlot3D(variant, blocks)))
        qFatal("cannot write the grid file");
    return path;
}

bool HasGrid(const CZone &zone)
{
    // Asks the grid manager rather than the zone, so the answer shows what was registered under
    // the zone's ids. The grid handed out is disposed of at once; afterwards only the pointer is
    // compared with null and the grid is not touched.
    IGrid *grid = CGridManager::Instance()->GetGrid(zone.GetSimulationId(), zone.GetItemId(), -1, -1.0);
    if (grid)
        grid->Dispose();
    return grid != nullptr;
}
} // namespace

// QtTest runs init() and cleanup() around each test function and around each row of its data
// table, so no test sees zones, files or viewers left by another. A slot ending in _data supplies
// the rows for the slot of the same name.
class TestZone : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resolveGrid_data();
    void resolveGrid();
    void resolveGridAfterMove();
    void resolveGridInAnalysisMode();
    void handedness_data();
    void handedness();
    void composedTransform();
    void signatures();
    void signatureWithoutGrid();
    void cropsOfCube();
    void crops_data();
    void crops();
    void oneStoredCropIsNoCut();
    void offsetItemIds();
    void removeReferences();
    void settingsCopy();
    void saveAndLoad();
    void undoGivesTheSavedBytes_data();
    void undoGivesTheSavedBytes();
    void loadRefusesCutBytes();
    void destructionDropsGrids();
    void faceSelectables();
    void bcPriority();

private:
    // Makes a zone inside m_simulation and gives back a borrowed pointer; the tests must not
    // delete it.
    CZone *NewZone(const IVector3D &dims);

    std::unique_ptr<CEnvironment> m_environment;
    // A borrowed pointer: the simulation is handed to m_shown in init(), and cleanup() only clears
    // this copy.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestZone::init()
{
    // The environment is set up before the simulation is made and shown, and cleanup() takes the
    // two down in the opposite order.
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kZoneViewer});
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check here makes QtTest skip the test function, so the tests can rely on the
    // folder.
    QVERIFY(m_dir->isValid());
}

void TestZone::cleanup()
{
    // The shown simulation must go while the environment still stands. The temporary folder goes
    // last, so the grid files stay on disk until nothing is left that was loaded from them.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
    m_dir.reset();
}

void TestZone::bcPriority()
{
    CZone *zone = NewZone({4, 3, 2});
    QVERIFY(zone);
    const qint64 id = zone->AddBC(4, 0, false);
    const QString key = QStringLiteral("BC.%1.Priority").arg(id);
    // Without keys, and for an id that names no condition.
    QCOMPARE(zone->GetBCPriority(id), qint64(0));
    QCOMPARE(zone->GetBCPriority(id + 100), qint64(0));
    // The fallback -7 differs from every priority used here, so the next read tells a stored key
    // from an absent one. GetBCPriority() alone can't, as it gives 0 in both cases.
    zone->SetBCPriority(id, 3);
    QCOMPARE(zone->GetInt64(key, -7), qint64(3));
    QCOMPARE(zone->GetBCPriority(id), qint64(3));
    QCOMPARE(zone->GetBCPriority(id + 100), qint64(0));
    // Priority 0 is kept as the absence of the key: setting it removes the entry, which the
    // fallback -7 then shows.
    zone->SetBCPriority(id, 0);
    QCOMPARE(zone->GetInt64(key, -7), qint64(-7));
    QCOMPARE(zone->GetBCPriority(id), qint64(0));
}

CZone *TestZone::NewZone(const IVector3D &dims)
{
    // The item is created by kind and then looked up by its new id. The cast yields null if the
    // simulation gave something other than a zone, and dimensions are set only on a real zone.
    const qint64 id = m_simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    if (zone)
        zone->SetDimensions(dims);
    return zone;
}

void TestZone::resolveGrid_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<qint64>("fileIndex");
    QTest::addColumn<IVector3D>("dims");
    QTest::addColumn<qint64>("issue");

    // Issue -1 means none, 0 that the file or the chosen block can't be found, and 1 that no block
    // is chosen or its size differs from the zone's. File indices count from zero: the file holds
    // a 3x3x3 block at 0 and a 4x3x2 block at 1, so index 2 is already past the end.
    QTest::newRow("matching block") << true << qint64(1) << IVector3D(4, 3, 2) << qint64(-1);
    QTest::newRow("missing file") << false << qint64(1) << IVector3D(4, 3, 2) << qint64(0);
    QTest::newRow("index past the blocks") << true << qint64(2) << IVector3D(4, 3, 2) << qint64(0);
    QTest::newRow("changed dimensions") << true << qint64(1) << IVector3D(5, 3, 2) << qint64(1);
    QTest::newRow("no block chosen") << true << qint64(-1) << IVector3D(4, 3, 2) << qint64(1);
}

void TestZone::resolveGrid()
{
    QFETCH(bool, fileThere);
    QFETCH(qint64, fileIndex);
    QFETCH(IVector3D, dims);
    QFETCH(qint64, issue);

    const QString path = m_dir->filePath(QStringLiteral("two.xyz"));
    // In the row without a file the zone still gets the path, so the name is set but leads
    // nowhere.
    if (fileThere)
        WriteZoneGrid(path, {ZoneTestBlock({3, 3, 3}, {}), ZoneTestBlock({4, 3, 2}, {})});
    CZone *zone = NewZone(dims);
    zone->SetGridAbsoluteFileName(path);
    zone->SetGridFileIndex(fileIndex);
    zone->ResolveGrid();

    QCOMPARE(zone->GetGridIssue(), issue);
    // A grid may be registered only when there is no issue; a block of the wrong size must not be
    // kept beside its warning.
    QCOMPARE(HasGrid(*zone), issue == -1);
}

void TestZone::resolveGridAfterMove()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("moved/grids")));
    const QString grid = m_dir->filePath(QStringLiteral("moved/grids/block.xyz"));
    WriteZoneGrid(grid, {ZoneTestBlock({4, 3, 2}, {})});
    // The simulation's own path is the base for the relative grid name, so it has to be set before
    // the grid is resolved.
    m_simulation->SetFilePath(m_dir->filePath(QStringLiteral("moved/case.sim")));
    CZone *zone = NewZone({4, 3, 2});
    // The absolute name leads nowhere on purpose, so the block can be found only through the
    // relative name.
    zone->SetGridAbsoluteFileName(QStringLiteral("/no/such/place/block.xyz"));
    zone->SetGridRelativeFileName(QStringLiteral("grids/block.xyz"));
    zone->SetGridFileIndex(0);

    zone->ResolveGrid();

    QCOMPARE(zone->GetGridIssue(), qint64(-1));
    QVERIFY(HasGrid(*zone));
    // Resolving also repairs the absolute name, which now holds the place where the file was
    // found.
    QCOMPARE(zone->GetGridAbsoluteFileName(), grid);
}

void TestZone::resolveGridInAnalysisMode()
{
    // In analysis mode an absent file raises no issue, whereas resolveGrid() expects 0 for one.
    // Issue -1 is therefore no proof that a grid is there, and the grid is checked separately.
    m_simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    CZone *zone = NewZone({4, 3, 2});
    zone->SetGridAbsoluteFileName(m_dir->filePath(QStringLiteral("absent.xyz")));
    zone->ResolveGrid();
    QCOMPARE(zone->GetGridIssue(), qint64(-1));
    QVERIFY(!HasGrid(*zone));
}

void TestZone::handedness_data()
{
    QTest::addColumn<double>("xSign");
    QTest::addColumn<qint64>("batchFlag");
    QTest::addColumn<bool>("rightHanded");

    // With x = -i the steps along i, j and k form a left-handed triple: (-1, 0, 0) x (0, 1, 0) =
    // (0, 0, -1), which points against k. With the batch flag at 1 the same mirrored block is
    // expected to be reported as right-handed.
    QTest::newRow("right-handed") << 1.0 << qint64(0) << true;
    QTest::newRow("mirrored") << -1.0 << qint64(0) << false;
    QTest::newRow("mirrored on the batch road") << -1.0 << qint64(1) << true;
}

void TestZone::handedness()
{
    QFETCH(double, xSign);
    QFETCH(qint64, batchFlag);
    QFETCH(bool, rightHanded);

    // The flag is set before the zone resolves its grid, so that it is in force when the block is
    // taken in.
    m_simulation->SetBatchFlag(batchFlag);
    const QString path = WriteZoneGrid(m_dir->filePath(QStringLiteral("hand.xyz")),
                                       {ZoneTestBlock({4, 4, 4}, {}, xSign)});
    CZone *zone = NewZone({4, 4, 4});
    zone->SetGridAbsoluteFileName(path);
    zone->SetGridFileIndex(0);
    zone->ResolveGrid();

    QVERIFY(HasGrid(*zone));
    QCOMPARE(zone->IsGridRightHanded(), rightHanded);
}

void TestZone::composedTransform()
{
    const QString path = WriteZoneGrid(m_dir->filePath(QStringLiteral("t.xyz")), {ZoneTestBlock({3, 3, 3}, {})});
    CZone *zone = NewZone({3, 3, 3});
    zone->SetGridAbsoluteFileName(path);
    zone->SetGridFileIndex(0);
    DMatrix4x4 g;
    g.Translate(DVector3D(1.0, 2.0, 3.0));
    // The zone has its own transform before the grid is resolved, so the later change must be
    // combined with it and not replace it.
    zone->SetGridTransform(g);
    zone->ResolveGrid();
    QVERIFY(HasGrid(*zone));

    DMatrix4x4 t;
    t.Scale(2.0);
    zone->ApplyToTree(STransform(t), true);

    // The new transform goes on the left and so acts last. The order matters: doubling first and
    // then moving would take (1, 1, 1) to (3, 4, 5).
    const DMatrix4x4 expected = t.Multiply(g);
    QCOMPARE(zone->GetGridTransform(), expected);
    // The grid manager holds its own placement of the item, which must follow the zone's;
    // otherwise the zone and its grid would lie in different places.
    const STransform placed =
        CGridManager::Instance()->GetItemTransform(zone->GetSimulationId(), zone->GetItemId(), -1.0);
    QCOMPARE(placed.matrix, expected);
    // (1, 1, 1) moved by g, then doubled.
    QCOMPARE(placed.matrix.Map(DVector3D(1.0, 1.0, 1.0)), DVector3D(4.0, 6.0, 8.0));
}

void TestZone::signatures()
{
    // Three blocks with equal dimensions: b is a moved, and c is a stretched to twice its length
    // in x. Only the coordinates can tell them apart.
    const QString a = WriteZoneGrid(m_dir->filePath(QStringLiteral("a.xyz")), {ZoneTestBlock({5, 4, 3}, {})});
    const QString b =
        WriteZoneGrid(m_dir->filePath(QStringLiteral("b.xyz")), {ZoneTestBlock({5, 4, 3}, {10.0, -3.0, 0.5})});
    const QString c = WriteZoneGrid(m_dir->filePath(QStringLiteral("c.xyz")),
                                    {ZoneTestBlock({5, 4, 3}, {}, 2.0)});
    QList<CZone *> zones;
    for (const QString &path : {a, b, c}) {
        CZone *zone = NewZone({5, 4, 3});
        zone->SetGridAbsoluteFileName(path);
        zone->SetGridFileIndex(0);
        zone->ResolveGrid();
        QVERIFY(HasGrid(*zone));
        zones.append(zone);
    }

    QVERIFY(!zones[0]->GetShapeSignature().isEmpty());
    // The shape signature ignores where a block lies but not its proportions, while the grid
    // signature also changes with the position.
    QCOMPARE(zones[0]->GetShapeSignature(), zones[1]->GetShapeSignature());
    QVERIFY(zones[0]->GetShapeSignature() != zones[2]->GetShapeSignature());
    QVERIFY(zones[0]->GetGridSignature() != zones[1]->GetGridSignature());

    QList<qint64> linked;
    for (CItem *item : m_simulation->FindItemsWithSameShape(zones[0]->GetItemId(), false))
        linked.append(item->GetItemId());
    // Only membership is checked, so the test leaves open whether the search also returns the zone
    // it started from.
    QVERIFY(linked.contains(zones[1]->GetItemId()));
    QVERIFY(!linked.contains(zones[2]->GetItemId()));
}

void TestZone::signatureWithoutGrid()
{
    CZone *zone = NewZone({5, 4, 3});
    zone->SetGridAbsoluteFileName(m_dir->filePath(QStringLiteral("none.xyz")));
    zone->ResolveGrid();
    // Without a grid both signatures are empty strings, not values derived from the dimensions
    // alone.
    QVERIFY(zone->GetShapeSignature().isEmpty());
    QVERIFY(zone->GetGridSignature().isEmpty());
}

void TestZone::cropsOfCube()
{
    CZone *zone = NewZone({10, 10, 10});
    // The bound is strict. The cube has 1000 points; the cut at I = 6 gives 6 * 10 * 10 = 600 and
    // 5 * 10 * 10 = 500, and even the box of exactly 500 is cut again. The four boxes end with
    // 360, 300, 300 and 250 points.
    zone->ComputeCrops(500);

    const QVector<IVector3D> minima = zone->GetCropMinima();
    const QVector<IVector3D> maxima = zone->GetCropMaxima();
    // I is halved at 6, then each half across J at 6; the boxes share
    // their cut planes.
    const QVector<IVector3D> expectedMinima = {{1, 1, 1}, {1, 6, 1}, {6, 1, 1}, {6, 6, 1}};
    const QVector<IVector3D> expectedMaxima = {{6, 6, 10}, {6, 10, 10}, {10, 6, 10}, {10, 10, 10}};
    QCOMPARE(minima, expectedMinima);
    QCOMPARE(maxima, expectedMaxima);
    QCOMPARE(zone->GetCropBoards(), QVector<qint64>(4, -1));
    QVERIFY(zone->HasCrops());
    for (int n = 0; n < minima.size(); ++n) {
        // Both corners belong to the box, hence the added one: from 6 to 10 are five points.
        const IVector3D size = maxima.at(n) - minima.at(n) + IVector3D(1, 1, 1);
        QVERIFY(size.x * size.y * size.z < 500);
    }
}

void TestZone::crops_data()
{
    QTest::addColumn<IVector3D>("dims");
    QTest::addColumn<qint64>("maxPoints");
    QTest::addColumn<IVector3D>("enabled");
    QTest::addColumn<IVector3D>("limits");
    QTest::addColumn<int>("count");

    // The first row has 400 points and needs no cut. In the second, K gives 600 and 500 points,
    // both below 601. A direction may be cut if half its points plus one reaches its limit: 10 / 2
    // + 1 = 6, so a limit of 7 forbids it.
    QTest::newRow("small enough") << IVector3D(10, 10, 4) << qint64(500) << IVector3D(1, 1, 1)
                                  << IVector3D(2, 2, 2) << 0;
    QTest::newRow("only K, once") << IVector3D(10, 10, 10) << qint64(601) << IVector3D(0, 0, 1)
                                  << IVector3D(2, 2, 2) << 2;
    QTest::newRow("limits forbid every direction")
        << IVector3D(10, 10, 10) << qint64(500) << IVector3D(1, 1, 1) << IVector3D(7, 7, 7) << 0;
    QTest::newRow("limit at half plus one allows") << IVector3D(10, 10, 10) << qint64(600) << IVector3D(1, 1, 1)
                                                   << IVector3D(6, 7, 7) << 2;
    // Halving two points gives the same two points: the box is kept whole.
    QTest::newRow("only a direction of two points")
        << IVector3D(2, 1000, 1000) << qint64(1000000) << IVector3D(1, 0, 0) << IVector3D(2, 2, 2) << 0;
}

void TestZone::crops()
{
    QFETCH(IVector3D, dims);
    QFETCH(qint64, maxPoints);
    QFETCH(IVector3D, enabled);
    QFETCH(IVector3D, limits);
    QFETCH(int, count);

    CZone *zone = NewZone(dims);
    // Copied into arrays so that the loop can pair each direction number with its option name.
    const qint64 on[3] = {enabled.x, enabled.y, enabled.z};
    const qint64 limit[3] = {limits.x, limits.y, limits.z};
    for (int d = 0; d < 3; ++d) {
        zone->SetBoolOption(QStringLiteral("1D"), QStringLiteral("EnableCropDirection%1").arg(d), on[d] != 0, true);
        zone->SetIntOption(QStringLiteral("1D"), QStringLiteral("CropLimit%1").arg(d), limit[d], 2);
    }
    // An old crop with a board is stored first. The rows that expect 0 would count 1 if
    // ComputeCrops() left earlier crops in place when it finds nothing to cut.
    zone->SetCrops({IVector3D(1, 1, 1)}, {dims}, {3});
    zone->ComputeCrops(maxPoints);

    QCOMPARE(int(zone->GetCropCount()), count);
    QCOMPARE(zone->GetCropMaxima().size(), count);
    QCOMPARE(zone->GetCropBoards().size(), count);
    QCOMPARE(zone->HasCrops(), count > 1);
}

void TestZone::oneStoredCropIsNoCut()
{
    CZone *zone = NewZone({4, 4, 4});
    // One box over the whole zone is valid to store and is counted, but HasCrops() asks for at
    // least two, since one box divides nothing.
    QVERIFY(zone->SetCrops({IVector3D(1, 1, 1)}, {IVector3D(4, 4, 4)}, {-1}));
    QCOMPARE(zone->GetCropCount(), qint64(1));
    QVERIFY(!zone->HasCrops());
}

void TestZone::offsetItemIds()
{
    CZone *zone = NewZone({4, 4, 4});
    // These entries carry the id of another item inside their key, so shifting ids means renaming
    // keys: 7 must become 107 and 9 become 109.
    zone->SetInt64(QStringLiteral("2D.ExclusiveBodies.7.Data"), 1, 0);
    zone->SetInt64(QStringLiteral("2D.SurfaceCut.9.Data"), 2, 999999);
    const qint64 bc = zone->AddBC(0, 0, false);
    const qint64 envelope = zone->AddEnvelope({1, 1, 1}, {2, 2, 2}, false);
    zone->SetInt64(QStringLiteral("Envelope.%1.SubjectIdList.12.Data").arg(envelope), 1, 0);
    const qint64 before = zone->GetItemId();

    QVERIFY(zone->OffsetItemIds(100));

    // The zone's own id moves with the references, by the same offset.
    QCOMPARE(zone->GetItemId(), before + 100);
    QCOMPARE(zone->GetSubPackIds(QStringLiteral("2D.ExclusiveBodies")), QVector<qint64>{107});
    // The stored value has to travel to the renamed key; the fallback 0 would show a key without
    // it.
    QCOMPARE(zone->GetInt64(QStringLiteral("2D.ExclusiveBodies.107.Data"), 0), qint64(1));
    QCOMPARE(zone->GetSubPackIds(QStringLiteral("2D.SurfaceCut")), QVector<qint64>{109});
    QCOMPARE(zone->GetSubPackIds(QStringLiteral("Envelope.%1.SubjectIdList").arg(envelope)),
             QVector<qint64>{112});
    // Condition and envelope ids are numbers within the zone, not item ids, so they stay as they
    // were.
    QCOMPARE(zone->GetBCIds(), QVector<qint64>{bc});
    QCOMPARE(zone->GetEnvelopeIds(), QVector<qint64>{envelope});
}

void TestZone::removeReferences()
{
    CZone *zone = NewZone({4, 4, 4});
    CZone *other = NewZone({4, 4, 4});
    const qint64 gone = other->GetItemId();
    zone->SetInt64(QStringLiteral("2D.ExclusiveBodies.%1.Data").arg(gone), 1, 0);
    zone->SetInt64(QStringLiteral("2D.InterpolationPriority.%1.Data").arg(gone), 1, 999999);
    // Entry 40 names an item that is not being removed and must survive the cleaning of its
    // neighbour.
    zone->SetInt64(QStringLiteral("2D.InterpolationPriority.40.Data"), 1, 999999);
    const qint64 envelope = zone->AddEnvelope({1, 1, 1}, {2, 2, 2}, false);
    zone->SetInt64(QStringLiteral("Envelope.%1.SubjectIdList.%2.Data").arg(envelope).arg(gone), 1, 0);
    // The same id is made both parent and child, so that one call has to clear both links.
    zone->SetParent(gone, true);
    zone->AddChild(gone, true);

    // The other zone still exists at this point; the call only removes this zone's mentions of it.
    zone->RemoveReferencesTo(gone);

    QVERIFY(zone->GetSubPackIds(QStringLiteral("2D.ExclusiveBodies")).isEmpty());
    QCOMPARE(zone->GetSubPackIds(QStringLiteral("2D.InterpolationPriority")), QVector<qint64>{40});
    QVERIFY(zone->GetSubPackIds(QStringLiteral("Envelope.%1.SubjectIdList").arg(envelope)).isEmpty());
    QCOMPARE(zone->GetParentId(), qint64(-1));
    QVERIFY(!zone->GetChildIds(-1, false).contains(gone));
}

void TestZone::settingsCopy()
{
    CZone *source = NewZone({10, 10, 10});
    source->SetNamePart(QStringLiteral("wing"), 0);
    source->SetIntOption(QStringLiteral("1D"), QStringLiteral("CropLimit1"), 5, 2);
    const qint64 bc = source->AddBC(2, 1, false);
    // The range fits the source, but its end at I = 8 and K = 10 lies outside the 6x6x6 target.
    // Each coordinate is limited on its own, so J = 1 keeps the range flat.
    source->SetBCRange(bc, {2, 1, 1}, {8, 1, 10});
    source->SetInt64(QStringLiteral("2D.ExclusiveBodies.3.Data"), 1, 0);

    CZone *target = NewZone({6, 6, 6});
    target->SetNamePart(QStringLiteral("tail"), 0);
    QVERIFY(target->LoadExtraData(source));

    QCOMPARE(target->GetNamePart(0), QStringLiteral("wing"));
    QCOMPARE(target->GetIntOption(QStringLiteral("1D"), QStringLiteral("CropLimit1"), 2), qint64(5));
    // Conditions keep their ids in the copy.
    QCOMPARE(target->GetBCIds(), QVector<qint64>{bc});
    // The copied range is brought into the smaller zone.
    QCOMPARE(target->GetBCStart(bc), IVector3D(2, 1, 1));
    QCOMPARE(target->GetBCEnd(bc), IVector3D(6, 1, 6));
    // Entries that refer to other items by id are left out of the copy.
    QVERIFY(target->GetSubPackIds(QStringLiteral("2D.ExclusiveBodies")).isEmpty());

    // The stream order is a contract with whatever reads it: the options, the conditions, then the
    // name. Reading the three back without an error and ending exactly at the end shows that
    // nothing is lacking and nothing follows.
    QDataStream in(target->SaveExtraData());
    QByteArray options;
    QByteArray conditions;
    QString name;
    in >> options >> conditions >> name;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(options, target->GetSubPack(QStringLiteral("1D")).Save());
    QCOMPARE(conditions, target->GetSubPack(QStringLiteral("BC")).Save());
    QCOMPARE(name, QStringLiteral("wing"));
}

void TestZone::saveAndLoad()
{
    // Without a path for the simulation there would be no folder against which to express the grid
    // name.
    m_simulation->SetFilePath(m_dir->filePath(QStringLiteral("case.sim")));
    CZone *zone = NewZone({4, 3, 2});
    zone->SetGridAbsoluteFileName(m_dir->filePath(QStringLiteral("grids/block.xyz")));
    zone->AddBC(1, 0, false);
    const QByteArray bytes = zone->Save();

    // The item's own bytes, then the grid file relative to the simulation;
    // the record written holds that name already, as the load stores it.
    zone->SetGridRelativeFileName(QStringLiteral("grids/block.xyz"));
    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    // The qualified call runs the base class's save and bypasses the zone's own, which would
    // append the grid name a second time.
    out << zone->CItem::Save() << QStringLiteral("grids/block.xyz");
    QCOMPARE(bytes, expected);
    // Saving again, with the relative name now stored, must not change a byte.
    QCOMPARE(zone->Save(), bytes);

    // The copy belongs to no simulation, so loading has to work from the bytes alone.
    CZone copy;
    QVERIFY(copy.Load(bytes, 1.0));
    QCOMPARE(copy.GetString(QStringLiteral("Grid.RelativeFileName"), QString()), QStringLiteral("grids/block.xyz"));
    QCOMPARE(copy.GetBCIds(), zone->GetBCIds());
    QCOMPARE(copy.GetDimensions(), IVector3D(4, 3, 2));
}

// A simulation back at its saved state by Undo or a restored snapshot
// saves the bytes it was saved with: the zones' grid names come back as
// they were.
void TestZone::undoGivesTheSavedBytes_data()
{
    // The rows vary what the zone's grid name can be written against: no simulation path at all, a
    // path known before the zone is made, and a zone that arrives after a first save.
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("zoneAfterSave");
    QTest::newRow("never saved") << false << false;
    QTest::newRow("saved beside its grid") << true << false;
    QTest::newRow("zone added after the save") << true << true;
}

void TestZone::undoGivesTheSavedBytes()
{
    QFETCH(bool, withFile);
    QFETCH(bool, zoneAfterSave);
    if (withFile)
        m_simulation->SetFilePath(m_dir->filePath(QStringLiteral("case.sim")));
    const QString grid = m_dir->filePath(QStringLiteral("grids/block.xyz"));
    if (!zoneAfterSave)
        NewZone({4, 3, 2})->SetGridAbsoluteFileName(grid);
    // In the last row this first save holds no zone; the save is repeated after the zone is added,
    // and only the second result is compared.
    m_simulation->SetSavedBytes(m_simulation->Save());
    if (zoneAfterSave) {
        NewZone({4, 3, 2})->SetGridAbsoluteFileName(grid);
        m_simulation->SetSavedBytes(m_simulation->Save());
    }
    const QByteArray saved = m_simulation->GetSavedBytes();

    // A snapshot taken and restored at once must change nothing, including the grid names inside
    // the zones.
    m_simulation->RestoreSnapshot(m_simulation->CreateSnapshot());
    QCOMPARE(m_simulation->Save(), saved);

    // The zone is looked up again after the restore instead of keeping a pointer from before it.
    CZone *zone = dynamic_cast<CZone *>(m_simulation->GetItemsOfKind(CKelvoItem::kZoneKind).value(0));
    QVERIFY(zone);
    // The begin and end calls bracket the rename as one change, which the single Undo() below
    // takes back.
    m_simulation->BeginChange();
    zone->SetNamePart(QStringLiteral("renamed"), 0);
    m_simulation->EndChange(false);
    // Guards the last comparison: if the rename left the bytes alone, it would pass without Undo()
    // doing anything.
    QVERIFY(m_simulation->Save() != saved);
    m_simulation->Undo();
    QCOMPARE(m_simulation->Save(), saved);
}

void TestZone::loadRefusesCutBytes()
{
    CZone *zone = NewZone({4, 3, 2});
    zone->AddBC(1, 0, false);
    const QByteArray bytes = zone->Save();

    CZone target;
    target.SetNamePart(QStringLiteral("kept"), 0);
    // The target has content of its own, so a load that fails halfway and leaves a mixture behind
    // would show in these bytes.
    const QByteArray before = target.CItem::Save();
    // The cuts fall at nothing, within the first bytes, in the middle and just before the last
    // byte. The last one matters most: nearly everything reads well, yet the load must still
    // refuse and leave the target untouched.
    for (int length : {0, 3, bytes.size() / 2, bytes.size() - 1}) {
        QVERIFY2(!target.Load(bytes.left(length), 1.0), qPrintable(QString::number(length)));
        QCOMPARE(target.CItem::Save(), before);
    }
}

void TestZone::destructionDropsGrids()
{
    const QString path = WriteZoneGrid(m_dir->filePath(QStringLiteral("d.xyz")), {ZoneTestBlock({3, 3, 3}, {})});
    CZone *zone = NewZone({3, 3, 3});
    zone->SetGridAbsoluteFileName(path);
    zone->SetGridFileIndex(0);
    zone->ResolveGrid();
    // The ids are copied now because the zone can't be asked for them once it has been removed.
    const qint64 simulationId = zone->GetSimulationId();
    const qint64 itemId = zone->GetItemId();
    QVERIFY(HasGrid(*zone));

    m_simulation->RemoveItem(itemId, 0);

    // HasGrid() would read the removed zone, so the manager is asked directly with the saved ids.
    IGrid *grid = CGridManager::Instance()->GetGrid(simulationId, itemId, -1, -1.0);
    QVERIFY(!grid);
}

void TestZone::faceSelectables()
{
    CSimulationManager::Instance()->AddSimulationToViewer(m_shown->SimulationId(), kSecondZoneViewer, -1);
    CZone *zone = NewZone({5, 4, 3});
    // Queries the host anew on each call, so the lists reflect the latest CreateSelectables() and
    // hold no pointers from before it.
    auto facesIn = [zone](qint64 viewer) {
        QList<CFaceSelectable *> faces;
        for (ISelectable *s : DocumentHost::Get()->GetSelectablesOfSubItem(viewer, zone->GetSimulationId(),
                                                                           zone->GetItemId(), CZone::kFaceType)) {
            if (auto *face = dynamic_cast<CFaceSelectable *>(s))
                faces.append(face);
        }
        return faces;
    };

    // Here -1 serves both viewers, as the loop below confirms. The second call must replace the
    // faces or leave them, not add to them: the count stays 6 and does not become 12.
    zone->CreateSelectables(-1);
    zone->CreateSelectables(-1);
    for (qint64 viewer : {kZoneViewer, kSecondZoneViewer}) {
        const QList<CFaceSelectable *> faces = facesIn(viewer);
        QCOMPARE(faces.size(), 6);
        QList<qint64> numbers;
        for (CFaceSelectable *face : faces) {
            numbers.append(face->GetFaceNumber());
            // Each face hangs under the zone's selectable of the same viewer, so the viewers'
            // trees don't mix.
            QCOMPARE(face->GetParent(), zone->GetSelectable(viewer));
        }
        // The host promises no order here, so the numbers are sorted before they are compared.
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, (QList<qint64>{0, 1, 2, 3, 4, 5}));
    }

    zone->SetDimensions({9, 4, 3});
    zone->CreateSelectables(kZoneViewer);
    const QList<CFaceSelectable *> faces = facesIn(kZoneViewer);
    QCOMPARE(faces.size(), 6);
    for (CFaceSelectable *face : faces) {
        if (face->GetFaceNumber() == 1)
            QCOMPARE(face->GetPositions().x, qint64(9));
    }
    // Takes back the viewer that this test added itself; init() only set up the first one.
    CSimulationManager::Instance()->RemoveViewer(kSecondZoneViewer);
}

// The Q_OBJECT class is defined in this source file, so its moc code has to be included here,
// after the class.
QTEST_MAIN(TestZone)
#include "tst_zone.moc"
