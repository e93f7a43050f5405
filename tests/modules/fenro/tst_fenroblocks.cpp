// The blocks of a Fenro simulation from grid files: their boundary
// conditions, typed as walls or left untyped, the selectables of those
// boundary conditions with the Fenro type texts, their copies for another
// viewer, and a boundary condition that leaves the record.

#include "../unstructured/unsfixture.h"

#include "modules/fenro/fenrobcselectable.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// The fixture shows one simulation in both viewers, so a test can tell what happens to a block in
// each of them and what happens in one viewer alone.
const qint64 kFenroBlocksViewer = 151;
const qint64 kOtherFenroBlocksViewer = 152;

// The box with one quadrilateral face per boundary name.
SZone FenroBoxZone(const QByteArray &name, const QVector<QByteArray> &boundaries)
{
    SZone zone;
    zone.name = name;
    zone.points = BoxPoints();
    // Each face is four zero-based indices into BoxPoints(). Boundaries take the faces in turn, n
    // % 4, so a fifth name would get face 0 again and share it with the first name.
    const QVector<QVector<qint64>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    for (int n = 0; n < boundaries.size(); ++n)
        zone.boundaries.append({boundaries.at(n), {faces.at(n % faces.size())}});
    return zone;
}

// "name:type" of each boundary condition of the block, in group order.
QStringList FenroBCs(const CUnsBlock *block)
{
    QStringList bcs;
    // The order is that of the block's ids, not of the names given to FenroBoxZone(): the zone
    // written as inlet, b_wall reads back as "b_wall:0", "inlet:4".
    for (const qint64 id : block->GetBCIds())
        bcs.append(QStringLiteral("%1:%2").arg(block->GetBCName(id)).arg(block->GetBCType(id)));
    return bcs;
}
} // namespace

class TestFenroBlocks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function and around each of its data
    // rows. A slot ending in _data supplies the rows of the slot with the same name before the
    // suffix.
    void init();
    void cleanup();

    void oneZone_data();
    void oneZone();
    void threeZones();
    void unnamedZone();
    void unreadableFile();
    void bcIdsAndSubType();
    void texts_data();
    void texts();
    void textsWithoutBlock();
    void cloneForAnotherViewer();
    void removedBCLosesItsSelectable();

private:
    // Null when the id names no item or an item of another class, so a test checks the pointer
    // before it reads the block.
    CFenroUnsBlock *Block(qint64 id) const
    {
        return dynamic_cast<CFenroUnsBlock *>(m_simulation->GetItem(id, -1));
    }
    // A block of the box with the boundary conditions named, all walls.
    CFenroUnsBlock *NewBlock(const QVector<QByteArray> &names);
    // Null when the boundary condition has no selectable in that viewer, since value(0) of an
    // empty list is a null pointer. removedBCLosesItsSelectable() depends on this to see a
    // selectable gone.
    CUnstructuredBCSelectable *BC(const CUnsBlock *block, qint64 bcId, qint64 viewer = kFenroBlocksViewer) const
    {
        return block->GetBCSelectables(viewer, bcId).value(0);
    }

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not an owner: init() hands the new simulation to m_shown, and cleanup() resets m_shown and
    // only clears this pointer.
    CFenroSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestFenroBlocks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CFenroSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroBlocksViewer, kOtherFenroBlocksViewer});
}

void TestFenroBlocks::cleanup()
{
    // The shown simulation goes before the folder, so the grid files its blocks were made from are
    // still there while it is being taken down.
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

// The empty wall map passed to the import leaves the types to the names: "wall" becomes type 0 and
// "inlet" type 4. The ids follow the names in sorted order, so {"wall", "inlet"} gives inlet id 1
// and wall id 2. Null when the file can't be written or the import doesn't make exactly one block.
CFenroUnsBlock *TestFenroBlocks::NewBlock(const QVector<QByteArray> &names)
{
    const QString path = m_dir->filePath(QStringLiteral("box.cgns"));
    if (!WriteCgns(path, {FenroBoxZone("Box", names)}))
        return nullptr;
    const QMap<qint64, qint64> made = m_simulation->ImportGridBoundaries(path, path, {}, {});
    return made.size() == 1 ? Block(made.firstKey()) : nullptr;
}

void TestFenroBlocks::oneZone_data()
{
    QTest::addColumn<QVariantMap>("wallFlags");
    QTest::addColumn<QStringList>("bcs");
    // Type 0 is a wall and 4 is untyped. With no flags, "Wall_1" is a wall because of its name,
    // capital letter or not, while the other two stay untyped.
    QTest::newRow("no wall map: the name decides")
        << QVariantMap() << QStringList{"Wall_1:0", "inlet:4", "outlet:4"};
    // A name missing from the map still falls back to the rule by name: Wall_1 stays 0 and outlet
    // stays 4 while inlet is forced to 0.
    QTest::newRow("a map naming the inlet only")
        << QVariantMap{{"inlet", true}} << QStringList{"Wall_1:0", "inlet:0", "outlet:4"};
    // A flag wins in both directions: false takes Wall_1 from 0 to 4, and true takes outlet from 4
    // to 0.
    QTest::newRow("a map that overrules the name")
        << QVariantMap{{"Wall_1", false}, {"outlet", true}} << QStringList{"Wall_1:4", "inlet:4", "outlet:0"};
}

void TestFenroBlocks::oneZone()
{
    QFETCH(QVariantMap, wallFlags);
    QFETCH(QStringList, bcs);
    const QString path = m_dir->filePath(QStringLiteral("one.cgns"));
    // Written as inlet, Wall_1, outlet, but expected back with Wall_1 first: the boundaries come
    // sorted by name, and a capital W sorts before small letters.
    QVERIFY(WriteCgns(path, {FenroBoxZone("Box", {"inlet", "Wall_1", "outlet"})}));
    QMap<QString, bool> flags;
    for (auto it = wallFlags.cbegin(); it != wallFlags.cend(); ++it)
        flags.insert(it.key(), it.value().toBool());

    const QMap<qint64, qint64> made = m_simulation->ImportGridBoundaries(path, path, {}, flags);
    QCOMPARE(made.size(), 1);
    // A file with a single zone maps its block to 0, where threeZones() gets the zone numbers 1, 2
    // and 3. The block is then named after the file, "one", and not after the zone "Box".
    QCOMPARE(made.first(), qint64(0));
    const CFenroUnsBlock *block = Block(made.firstKey());
    QVERIFY(block);
    QCOMPARE(block->GetNamePart(0), QStringLiteral("one"));
    QCOMPARE(FenroBCs(block), bcs);
    // Every boundary condition shows with the Fenro texts in each viewer;
    // only the walls are visible.
    for (const qint64 id : block->GetBCIds()) {
        for (const qint64 viewer : {kFenroBlocksViewer, kOtherFenroBlocksViewer}) {
            auto *s = dynamic_cast<CFenroBCSelectable *>(BC(block, id, viewer));
            QVERIFY(s);
            QCOMPARE(s->IsVisible(false), block->GetBCType(id) == 0);
        }
    }
}

void TestFenroBlocks::threeZones()
{
    const QString path = m_dir->filePath(QStringLiteral("three.cgns"));
    QVERIFY(WriteCgns(path, {FenroBoxZone("A", {"wall"}), FenroBoxZone("B", {"inlet", "b_wall"}),
                             FenroBoxZone("C", {})}));
    const QMap<qint64, qint64> made = m_simulation->ImportGridBoundaries(path, path, {}, {});
    // A QMap runs in key order, here the block ids, so the values 1, 2, 3 also prove that the
    // blocks were made in zone order.
    QCOMPARE(made.values(), (QList<qint64>{1, 2, 3}));
    QStringList names;
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        QCOMPARE(Block(it.key())->GetSecondaryKey(), it.value());
        names.append(Block(it.key())->GetNamePart(0));
    }
    QCOMPARE(names, (QStringList{"A", "B", "C"}));
    // "b_wall" is a wall although the word is not at the start of the name, and it comes before
    // inlet although it was written after it.
    QCOMPARE(FenroBCs(Block(made.keys().at(1))), (QStringList{"b_wall:0", "inlet:4"}));
    // A zone without boundaries still gives a block, one with an empty list of boundary
    // conditions.
    QVERIFY(Block(made.keys().at(2))->GetBCIds().isEmpty());
}

void TestFenroBlocks::unnamedZone()
{
    const QString path = m_dir->filePath(QStringLiteral("grid.cgns"));
    QVERIFY(WriteCgns(path, {FenroBoxZone("A", {}), FenroBoxZone("B", {"wall"})}));
    // With an empty name the block is called after the file and the zone number, "grid_Zone2". The
    // zone's own name "B" is not used.
    const CFenroUnsBlock *block = Block(m_simulation->AddBlockForGridZone(path, 2, QString()));
    QVERIFY(block);
    QCOMPARE(block->GetNamePart(0), QStringLiteral("grid_Zone2"));
    QCOMPARE(block->GetSecondaryKey(), qint64(2));
}

void TestFenroBlocks::unreadableFile()
{
    const QString path = m_dir->filePath(QStringLiteral("garbage.cgns"));
    QVERIFY(WriteBytes(path, "not a grid at all"));
    const QMap<qint64, qint64> made = m_simulation->ImportGridBoundaries(path, path, {}, {});
    // A file that can't be read as a grid doesn't stop the import: it leaves one block with no
    // boundary conditions and no registered grid.
    QCOMPARE(made.size(), 1);
    const CFenroUnsBlock *block = Block(made.firstKey());
    QVERIFY(block);
    QVERIFY(block->GetBCIds().isEmpty());
    QVERIFY(RegisteredGrid(block).isEmpty());
    QCOMPARE(m_simulation->GetItemCount(), 1);
}

void TestFenroBlocks::bcIdsAndSubType()
{
    CFenroUnsBlock *block = NewBlock({});
    QVERIFY(block);
    // The zone was written without boundaries, so the ids handed out by AddBC() start at 1.
    QCOMPARE(block->AddBC(QStringLiteral("inlet"), 0, true), qint64(1));
    QCOMPARE(block->AddBC(QStringLiteral("outlet"), 4, true), qint64(2));
    for (const qint64 id : {1, 2}) {
        // Read twice with different defaults: a stored value could match only one of -7 and 1, so
        // getting both back shows that AddBC() stores no sub-type.
        QCOMPARE(block->GetInt64(QStringLiteral("BC.%1.BCSubType").arg(id), -7), qint64(-7));
        QCOMPARE(block->GetInt64(QStringLiteral("BC.%1.BCSubType").arg(id), 1), qint64(1));
        QVERIFY(dynamic_cast<CFenroBCSelectable *>(BC(block, id)));
    }
}

void TestFenroBlocks::texts_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("typeText");
    QTest::newRow("wall") << qint64(0) << QStringLiteral("Wall");
    QTest::newRow("axis") << qint64(1) << QStringLiteral("Axis");
    QTest::newRow("symmetry") << qint64(2) << QStringLiteral("Symmetry");
    QTest::newRow("2D") << qint64(3) << QStringLiteral("2D");
    // Type 4 and a type past the list both give an empty text and not an error.
    QTest::newRow("no type") << qint64(4) << QString();
    QTest::newRow("outside the list") << qint64(9) << QString();
}

void TestFenroBlocks::texts()
{
    QFETCH(qint64, type);
    QFETCH(QString, typeText);
    CFenroUnsBlock *block = NewBlock({"inlet"});
    QVERIFY(block);
    // Id 1 is the imported inlet, which came in as type 4; the row's type replaces it before the
    // texts are read.
    block->SetBCType(1, type);
    const CUnstructuredBCSelectable *s = BC(block, 1);
    QVERIFY(s);
    // The brackets stay when there is no type text: types 4 and 9 give "Face inlet []".
    QCOMPARE(s->GetStatusbarString(), QStringLiteral("Face inlet [%1]").arg(typeText));
    QCOMPARE(s->GetColumnText(0), QStringLiteral("inlet"));
    QCOMPARE(s->GetColumnText(1), typeText);
    // Column 2 and the negative column lie outside the two text columns and give an empty string.
    QCOMPARE(s->GetColumnText(2), QString());
    QCOMPARE(s->GetColumnText(-1), QString());
}

void TestFenroBlocks::textsWithoutBlock()
{
    CFenroUnsBlock *block = NewBlock({"inlet"});
    QVERIFY(block);
    // The selectables differ only in what they point at: lost names an item that doesn't exist,
    // orphan a simulation that isn't open, and named has both right. That named finds "inlet"
    // shows that the empty texts of the others come from the failed lookup.
    const CFenroBCSelectable lost(2, m_simulation->GetSimulationId(), kFenroBlocksViewer, 4242, 1, false);
    const CFenroBCSelectable orphan(2, 9999, kFenroBlocksViewer, block->GetItemId(), 1, false);
    const CFenroBCSelectable named(2, m_simulation->GetSimulationId(), kFenroBlocksViewer, block->GetItemId(), 1,
                                   false);
    QCOMPARE(named.GetDisplayName(), QStringLiteral("inlet"));
    for (const CFenroBCSelectable *s : {&lost, &orphan}) {
        QCOMPARE(s->GetDisplayName(), QString());
        QCOMPARE(s->GetStatusbarString(), QString());
        QCOMPARE(s->GetColumnText(0), QString());
        QCOMPARE(s->GetColumnText(1), QString());
    }
}

void TestFenroBlocks::cloneForAnotherViewer()
{
    CFenroUnsBlock *block = NewBlock({"wall", "inlet"});
    QVERIFY(block);
    // Id 2 is "wall", because the sorted names put inlet at id 1. The column text checked at the
    // end confirms it.
    CUnstructuredBCSelectable *source = BC(block, 2);
    source->SetDisplayType(2, false);
    source->SetShadeColor(QColor(10, 20, 30), false);
    // A viewer outside the two the fixture shows, so the only selectable it can hold for this
    // block is the copy.
    const qint64 copyViewer = 153;
    ISelectable *copy = source->CloneForViewer(copyViewer, block->GetItemId());
    auto *bc = dynamic_cast<CFenroBCSelectable *>(copy);
    QVERIFY(bc);
    QCOMPARE(Registry()->GetSelectable(copyViewer, m_simulation->GetSimulationId(), copy->GetSelectableId()), copy);
    QCOMPARE(bc->GetBCIndex(), qint64(2));
    QCOMPARE(bc->GetViewerId(), copyViewer);
    QCOMPARE(bc->GetMask(), source->GetMask());
    QCOMPARE(bc->GetDisplayType(), 2);
    QCOMPARE(bc->GetShadeColor(), QColor(10, 20, 30));
    QCOMPARE(bc->GetColumnText(0), QStringLiteral("wall"));
    // The copy was registered for a viewer the fixture doesn't know, so the test takes it out of
    // the registry itself.
    Registry()->DeleteSelectable(copy, true);
}

void TestFenroBlocks::removedBCLosesItsSelectable()
{
    CFenroUnsBlock *block = NewBlock({"wall", "inlet"});
    QVERIFY(block);
    QVERIFY(BC(block, 2));
    // This removes the record of the boundary condition only. Its selectable goes when
    // CreateSelectables() next runs for a viewer, and here that is done for one viewer of the two.
    block->RemoveSubPack(QStringLiteral("BC.2"));
    block->CreateSelectables(kFenroBlocksViewer);
    QVERIFY(!BC(block, 2));
    QVERIFY(BC(block, 1));
    // The other viewer is brought in line at its own next pass.
    QVERIFY(BC(block, 2, kOtherFenroBlocksViewer));
}

// The moc output has to be included in this source because the class with Q_OBJECT is defined here
// and not in a header.
QTEST_MAIN(TestFenroBlocks)
#include "tst_fenroblocks.moc"
