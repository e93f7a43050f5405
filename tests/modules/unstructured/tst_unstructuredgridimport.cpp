// Grid files into unstructured blocks: the wall rule, the name order, one
// block per zone (or per file, or per Star-CD grid) with its boundaries as
// boundary conditions, only the walls shown in every viewer, and the region
// lines of a Star-CD region file.

#include "unsfixture.h"
#include "unstestsimulation.h"

#include "grid/gridio/gridio.h"
#include "modules/unstructured/unstructuredbcselectable.h"
#include "modules/unstructured/unstructuredgridimport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace
{
using namespace UnsFixture;

// The tests write small CGNS or Star-CD grids into a temporary directory, import them into a new
// simulation and inspect the blocks that result. An import returns a map from block id to zone
// number; the tests look up each block by its id and check its name, registered grid, boundary
// conditions and visibility in two viewers. The type rule, the name order and the region reader
// are also tested directly, without any block. Both viewers are set up before a test runs, because
// the import decides what is visible in each of them.
const qint64 kImportViewer = 81;
const qint64 kOtherImportViewer = 82;

using WallFlags = QMap<QString, bool>;

// The boundary conditions of a block as "name:type", in id order.
QStringList BCsOf(const CUnsBlock *block)
{
    // Name and type are joined so that one list comparison checks ids, names and types together: a
    // wall named "wall" gives "wall:0", an inlet "inlet:4".
    QStringList bcs;
    for (qint64 id : block->GetBCIds())
        bcs << QStringLiteral("%1:%2").arg(block->GetBCName(id)).arg(block->GetInt64(
                   QStringLiteral("BC.%1.BCType").arg(id), 0));
    return bcs;
}

// A second base holding one more zone, added to a written file.
bool AddSecondBase(const QString &path, const char *zoneName)
{
    int fn = 0;
    int base = 0;
    int zone = 0;
    // Modify mode keeps the first base and its zones; write mode would start the file anew.
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_MODIFY, &fn) != 0)
        return false;
    // For an unstructured zone these are the vertex count, the cell count and the count of sorted
    // boundary vertices: 4, 1 and 0. No coordinates or cells are written, as the tests need only
    // the zone's entry.
    cgsize_t size[3] = {4, 1, 0};
    const bool ok = cg_base_write(fn, "Other", 3, 3, &base) == 0
                    && cg_zone_write(fn, base, zoneName, size, CGNS_ENUMV(Unstructured), &zone) == 0;
    // The close stands first in the condition so that it runs even when a write failed; otherwise
    // the file would stay open.
    return cg_close(fn) == 0 && ok;
}

// A zone on the box points with one quad per given boundary; an empty list gives a zone without
// boundaries.
SZone NamedBoxZone(const QByteArray &name, const QVector<QByteArray> &boundaries)
{
    SZone zone;
    zone.name = name;
    zone.points = BoxPoints();
    // Corner indices into the box points, counted from 0. The boundaries take the faces in turn,
    // and the modulo lets a fifth boundary use the first face again.
    const QVector<QVector<qint64>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    for (int n = 0; n < boundaries.size(); ++n)
        zone.boundaries.append({boundaries.at(n), {faces.at(n % faces.size())}});
    return zone;
}
} // namespace

class TestUnstructuredGridImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boundaryType_data();
    void boundaryType();
    void namesSortByCodeUnit();
    void singleZoneFile();
    void givenNamesAndWallFlags();
    void zonesInAscendingOrder();
    void zoneWithoutBoundaries_data();
    void zoneWithoutBoundaries();
    void zonesOfOtherBasesSkipped();
    void sameFileTwice();
    void unnamedZone();
    void missingGridFile();
    void starCDBlock_data();
    void starCDBlock();
    void refreshShowsOnlyWalls_data();
    void refreshShowsOnlyWalls();
    void regionNames_data();
    void regionNames();

private:
    CUnsBlock *Block(qint64 id) const { return m_simulation->Block(id); }
    // Whether the boundary condition's selectable is visible in the viewer.
    bool Shown(const CUnsBlock *block, qint64 bcId, qint64 viewerId) const;

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Cleared but not deleted in cleanup, once m_shown has been reset.
    CUnsTestSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestUnstructuredGridImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CUnsTestSimulation;
    // The viewers must be there before a test imports anything, or there would be none for the
    // walls to be shown in.
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kImportViewer, kOtherImportViewer});
}

void TestUnstructuredGridImport::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

bool TestUnstructuredGridImport::Shown(const CUnsBlock *block, qint64 bcId, qint64 viewerId) const
{
    const QList<CUnstructuredBCSelectable *> selectables = block->GetBCSelectables(viewerId, bcId);
    // Exactly one selectable is required, so a missing or doubled one counts as not shown. A
    // negative check therefore also passes when the condition has no selectable at all.
    return selectables.size() == 1 && selectables.first()->IsVisible(false);
}

void TestUnstructuredGridImport::boundaryType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<WallFlags>("flags");
    QTest::addColumn<qint64>("type");
    // Without flags the name decides: "wall" anywhere in it, in upper or lower case, gives type 0,
    // and any other name gives type 4.
    QTest::newRow("wall") << "wall" << WallFlags() << qint64(0);
    QTest::newRow("Wall") << "Wall" << WallFlags() << qint64(0);
    QTest::newRow("WING_WALL") << "WING_WALL" << WallFlags() << qint64(0);
    QTest::newRow("farfield") << "farfield" << WallFlags() << qint64(4);
    QTest::newRow("walls inside a word") << "sidewalls" << WallFlags() << qint64(0);
    QTest::newRow("empty name") << "" << WallFlags() << qint64(4);
    // The flags go against the names on purpose, so the two rows that follow can pass only if the
    // map is asked before the name.
    const WallFlags flags{{QStringLiteral("farfield"), true}, {QStringLiteral("tunnel_wall"), false}};
    QTest::newRow("flag makes a wall") << "farfield" << flags << qint64(0);
    QTest::newRow("flag overrules the name") << "tunnel_wall" << flags << qint64(4);
    QTest::newRow("missing from the map: wall rule") << "Wall" << flags << qint64(0);
    QTest::newRow("missing from the map: not a wall") << "inlet" << flags << qint64(4);
}

void TestUnstructuredGridImport::boundaryType()
{
    QFETCH(QString, name);
    QFETCH(WallFlags, flags);
    QFETCH(qint64, type);
    QCOMPARE(UnstructuredGridImport::BoundaryType(name, flags), type);
}

void TestUnstructuredGridImport::namesSortByCodeUnit()
{
    // Upper case before lower case, U+00C4 after both, a name before its
    // longer variants.
    const QSet<QString> names{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B"),
                              QString::fromUtf8("\xC3\x84"), QStringLiteral("ab"), QStringLiteral("Z")};
    // By code unit B is 0x42, Z 0x5A, a 0x61, b 0x62 and U+00C4 0xC4. A comparison by locale could
    // put "a" before "B" and so change the condition ids, which follow this order. The set itself
    // has no order to rely on.
    QCOMPARE(UnstructuredGridImport::SortedBoundaryNames(names),
             (QStringList{"B", "Z", "a", "ab", "b", QString::fromUtf8("\xC3\x84")}));
}

void TestUnstructuredGridImport::singleZoneFile()
{
    // Stored "wall", "inlet", "side": the ids follow the sorted names.
    const QString path = m_dir->filePath(QStringLiteral("box.grid.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone()}));
    // The empty set of names makes the import read the boundaries from the file.
    const QMap<qint64, qint64> made =
        UnstructuredGridImport::ImportGridBoundaries(*m_simulation, path, path, {}, WallFlags());

    QCOMPARE(made.size(), 1);
    const CUnsBlock *block = Block(made.firstKey());
    QVERIFY(block);
    // The value is the zone number, and 0 stands for a file with a single zone. The same number is
    // the block's secondary key and the part after "#" in the registered grid.
    QCOMPARE(made.first(), qint64(0));
    QCOMPARE(block->GetSecondaryKey(), qint64(0));
    // The name ends at the first dot, so "box.grid.cgns" gives "box" and not "box.grid".
    QCOMPARE(block->GetNamePart(0), QStringLiteral("box"));
    QCOMPARE(block->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), path);
    QCOMPARE(RegisteredGrid(block), path + QStringLiteral("#0"));
    QCOMPARE(block->GetBCIds(), (QVector<qint64>{1, 2, 3}));
    // Sorted, the names give inlet id 1, side id 2 and wall id 3; the visibility checks below use
    // these ids.
    QCOMPARE(BCsOf(block), (QStringList{"inlet:4", "side:4", "wall:0"}));
    QCOMPARE(block->GetPointCount(), qint64(8));
    for (qint64 viewer : {kImportViewer, kOtherImportViewer}) {
        // The block has its own selectable in each viewer, beside those of its conditions.
        QVERIFY(block->GetSelectable(viewer));
        QVERIFY(!Shown(block, 1, viewer));
        QVERIFY(!Shown(block, 2, viewer));
        QVERIFY(Shown(block, 3, viewer));
    }
}

void TestUnstructuredGridImport::givenNamesAndWallFlags()
{
    // Known names are not scanned for: the file's own boundaries stay out.
    const QString path = m_dir->filePath(QStringLiteral("box.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone()}));
    // None of these names occurs in the file. Sorted they become body 1, duct_wall 2 and farfield
    // 3: body is no wall, duct_wall is one by its name and farfield by its flag.
    const QSet<QString> names{QStringLiteral("farfield"), QStringLiteral("body"), QStringLiteral("duct_wall")};
    const QMap<qint64, qint64> made = UnstructuredGridImport::ImportGridBoundaries(
        *m_simulation, path, path, names, WallFlags{{QStringLiteral("farfield"), true}});
    QCOMPARE(made.size(), 1);
    const CUnsBlock *block = Block(made.firstKey());
    QCOMPARE(BCsOf(block), (QStringList{"body:4", "duct_wall:0", "farfield:0"}));
    QVERIFY(Shown(block, 3, kOtherImportViewer));
    QVERIFY(!Shown(block, 1, kOtherImportViewer));
}

void TestUnstructuredGridImport::zonesInAscendingOrder()
{
    const QString path = m_dir->filePath(QStringLiteral("two.cgns"));
    // The zones carry different numbers of boundaries, so a mix-up of the two blocks shows in the
    // list of conditions.
    QVERIFY(WriteCgns(path, {NamedBoxZone("Second", {"farfield", "Body_Wall"}),
                             NamedBoxZone("First", {"wall", "inlet", "outlet"})}));
    // Reads back which number each zone name received instead of assuming the order of writing;
    // the checks below look the names up here.
    const QMap<SCgnsZoneKey, QString> zones = CGridIO().GetZoneNames(path);
    QCOMPARE(zones.size(), 2);

    const QMap<qint64, qint64> made =
        UnstructuredGridImport::ImportGridBoundaries(*m_simulation, path, path, {}, WallFlags());
    QCOMPARE(made.size(), 2);
    // QMap runs by ascending key, so the values 1, 2 mean that the block ids rise with the zone
    // numbers.
    QCOMPARE(made.values(), (QList<qint64>{1, 2}));
    // Made in zone order: the lower id holds zone 1.
    const CUnsBlock *first = Block(made.firstKey());
    const CUnsBlock *second = Block(made.lastKey());
    QCOMPARE(first->GetSecondaryKey(), qint64(1));
    QCOMPARE(second->GetSecondaryKey(), qint64(2));
    QCOMPARE(m_simulation->GetItemCount(), 2);
    for (const CUnsBlock *block : {first, second}) {
        // The key is the base and the zone within it; the zones written here are all in base 1.
        const QString zoneName = zones.value({1, int(block->GetSecondaryKey())});
        QCOMPARE(block->GetNamePart(0), zoneName);
        // Upper case sorts first, which puts Body_Wall before farfield.
        const QStringList expected = zoneName == QLatin1String("First")
                                         ? QStringList{"inlet:4", "outlet:4", "wall:0"}
                                         : QStringList{"Body_Wall:0", "farfield:4"};
        QCOMPARE(BCsOf(block), expected);
        QCOMPARE(RegisteredGrid(block), path + QStringLiteral("#%1").arg(block->GetSecondaryKey()));
    }
}

void TestUnstructuredGridImport::zoneWithoutBoundaries_data()
{
    QTest::addColumn<bool>("twoZones");
    QTest::newRow("single zone") << false;
    QTest::newRow("one of two zones") << true;
}

void TestUnstructuredGridImport::zoneWithoutBoundaries()
{
    QFETCH(bool, twoZones);
    const QString path = m_dir->filePath(QStringLiteral("bare.cgns"));
    QVector<SZone> zones{NamedBoxZone("Bare", {})};
    if (twoZones)
        zones.append(NamedBoxZone("Walled", {"wall"}));
    QVERIFY(WriteCgns(path, zones));
    const QMap<qint64, qint64> made =
        UnstructuredGridImport::ImportGridBoundaries(*m_simulation, path, path, {}, WallFlags());
    // A zone without boundaries still gets its block, so there are as many blocks as zones.
    QCOMPARE(made.size(), zones.size());
    int withoutBCs = 0;
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        const CUnsBlock *block = Block(it.key());
        QVERIFY(block);
        if (block->GetBCIds().isEmpty()) {
            ++withoutBCs;
            // With several zones the block is named after its zone, "Bare"; a single zone takes
            // the file's name, "bare". The difference in case tells the two apart.
            QCOMPARE(block->GetNamePart(0), twoZones ? QStringLiteral("Bare") : QStringLiteral("bare"));
        }
    }
    // Guards the loop above: without this count the test would pass even if no block lacked
    // conditions.
    QCOMPARE(withoutBCs, 1);
}

void TestUnstructuredGridImport::zonesOfOtherBasesSkipped()
{
    // Only the first base is read, so a zone of another base makes no block
    // that would show the first base's zone of that number.
    const QString path = m_dir->filePath(QStringLiteral("bases.cgns"));
    QVERIFY(WriteCgns(path, {NamedBoxZone("A", {"wall"}), NamedBoxZone("B", {"inlet"})}));
    QVERIFY(AddSecondBase(path, "Elsewhere"));
    // The zone list covers both bases, so the third zone is there to be found and the import has
    // to leave it out itself.
    QCOMPARE(CGridIO().GetZoneNames(path).size(), 3);

    const QMap<qint64, qint64> made =
        UnstructuredGridImport::ImportGridBoundaries(*m_simulation, path, path, {}, WallFlags());
    QCOMPARE(made.values(), (QList<qint64>{1, 2}));
    QCOMPARE(m_simulation->GetItemCount(), 2);
    // BlockZones applies the same limit to the first base and gives its zones by number.
    QCOMPARE(UnstructuredGridImport::BlockZones(path), (QMap<qint64, QString>{{1, "A"}, {2, "B"}}));
}

void TestUnstructuredGridImport::sameFileTwice()
{
    const QString path = m_dir->filePath(QStringLiteral("two.cgns"));
    QVERIFY(WriteCgns(path, {NamedBoxZone("A", {"wall"}), NamedBoxZone("B", {"inlet"})}));
    // Importing a file again makes new blocks and does not reuse or change those of the first
    // import.
    const QMap<qint64, qint64> first =
        UnstructuredGridImport::ImportGridBoundaries(*m_simulation, path, path, {}, WallFlags());
    const QMap<qint64, qint64> second =
        UnstructuredGridImport::ImportGridBoundaries(*m_simulation, path, path, {}, WallFlags());
    QCOMPARE(first.size(), 2);
    QCOMPARE(second.size(), 2);
    // No block id may appear in both results, while the zone numbers below have to be the same.
    for (qint64 id : second.keys())
        QVERIFY(!first.contains(id));
    QCOMPARE(first.values(), second.values());
    QCOMPARE(m_simulation->GetItemCount(), 4);
    // One condition per block shows that the second import added none to the first import's
    // blocks.
    for (qint64 id : first.keys() + second.keys())
        QCOMPARE(Block(id)->GetBCIds(), (QVector<qint64>{1}));
}

void TestUnstructuredGridImport::unnamedZone()
{
    const QString path = m_dir->filePath(QStringLiteral("grid.cgns"));
    QVERIFY(WriteCgns(path, {NamedBoxZone("A", {}), NamedBoxZone("B", {}), NamedBoxZone("C", {"wall"})}));
    // An empty zone name makes the block's name from the file and the zone number: "grid" and 3
    // give "grid_Zone3".
    const qint64 id = UnstructuredGridImport::AddBlockForGridZone(*m_simulation, path, 3, QString());
    const CUnsBlock *block = Block(id);
    QVERIFY(block);
    QCOMPARE(block->GetNamePart(0), QStringLiteral("grid_Zone3"));
    QCOMPARE(block->GetSecondaryKey(), qint64(3));
    // Zone C has a boundary, yet this call makes only the block; adding conditions is left to the
    // caller.
    QVERIFY(block->GetBCIds().isEmpty());
    // Zone 3 is registered, not the first zone.
    QCOMPARE(RegisteredGrid(block), path + QStringLiteral("#3"));
    const qint64 named = UnstructuredGridImport::AddBlockForGridZone(*m_simulation, path, 2, QStringLiteral("B"));
    QCOMPARE(Block(named)->GetNamePart(0), QStringLiteral("B"));
}

void TestUnstructuredGridImport::missingGridFile()
{
    // No file: the block is still made, without a registered grid.
    const QString path = m_dir->filePath(QStringLiteral("gone/later.cgns"));
    const qint64 id = UnstructuredGridImport::AddBlockForGridFile(*m_simulation, path);
    const CUnsBlock *block = Block(id);
    QVERIFY(block);
    QCOMPARE(block->GetNamePart(0), QStringLiteral("later"));
    QCOMPARE(block->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), path);
    QCOMPARE(block->GetPointCount(), qint64(0));
    QVERIFY(RegisteredGrid(block).isEmpty());
}

void TestUnstructuredGridImport::starCDBlock_data()
{
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<QString>("blockName");
    QTest::newRow("plain") << "cube.inp" << "cube.vrt" << "cube";
    // Two different cuts: the grid name replaces only the last extension, giving "wing.v2.vrt",
    // while the block name stops at the first dot, giving "wing".
    QTest::newRow("dots in the name") << "wing.v2.inp" << "wing.v2.vrt" << "wing";
    // With no extension to replace, ".vrt" is appended.
    QTest::newRow("no extension") << "duct" << "duct.vrt" << "duct";
}

void TestUnstructuredGridImport::starCDBlock()
{
    QFETCH(QString, inputName);
    QFETCH(QString, gridName);
    QFETCH(QString, blockName);
    const QString grid = m_dir->filePath(gridName);
    QVERIFY(WriteStarCD(grid));
    // A relative path still stores the grid's absolute path.
    const QString previous = QDir::currentPath();
    // The input name is relative, so it is resolved against the temporary directory.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const qint64 id = UnstructuredGridImport::AddStarCDBlock(*m_simulation, inputName);
    // Restored before any check on the block, because a failing QVERIFY returns at once and would
    // leave the later tests in a directory that is about to be removed.
    QDir::setCurrent(previous);
    const CUnsBlock *block = Block(id);
    QVERIFY(block);
    QCOMPARE(block->GetNamePart(0), blockName);
    QCOMPARE(block->GetSecondaryKey(), qint64(0));
    QCOMPARE(block->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()), QFileInfo(grid).absoluteFilePath());
    QCOMPARE(RegisteredGrid(block), QFileInfo(grid).absoluteFilePath() + QStringLiteral("#0"));
}

void TestUnstructuredGridImport::refreshShowsOnlyWalls_data()
{
    QTest::addColumn<bool>("is2D");
    QTest::addColumn<int>("displayType");
    // The expected display type applies to the wall only; the other conditions are checked just
    // for being hidden.
    QTest::newRow("3-D block: surfaces") << false << 2;
    QTest::newRow("2-D block: wireframe") << true << 1;
}

void TestUnstructuredGridImport::refreshShowsOnlyWalls()
{
    QFETCH(bool, is2D);
    QFETCH(int, displayType);
    const QString path = m_dir->filePath(QStringLiteral("box.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone()}));
    // Built by hand instead of imported, so that the test alone decides the condition types and
    // the refresh is the only step that sets the visibility.
    CUnsBlock *block = Block(m_simulation->CreateItem(0, -1, false, -1, -1, 0));
    block->SetGridAbsoluteFileName(path);
    block->RegisterGrid();
    block->SetBool(QStringLiteral("Is2D"), is2D, false);
    const qint64 wall = block->AddBC(QStringLiteral("wall"), 0, false);
    const qint64 inlet = block->AddBC(QStringLiteral("inlet"), 4, false);
    // Type 1 is neither the wall's 0 nor the 4 of the other names, and it must be hidden as well:
    // only type 0 is shown.
    const qint64 side = block->AddBC(QStringLiteral("side"), 1, false);
    block->CreateSelectables(-1);
    // Type 3 is expected in neither row, so the 2 or 1 found afterwards can only come from the
    // refresh.
    for (qint64 viewer : {kImportViewer, kOtherImportViewer})
        block->GetBCSelectables(viewer, wall).first()->SetDisplayType(3, false);

    UnstructuredGridImport::RefreshBCSelectables(*m_simulation, block->GetItemId(), {wall, inlet, side});
    for (qint64 viewer : {kImportViewer, kOtherImportViewer}) {
        QVERIFY(Shown(block, wall, viewer));
        QCOMPARE(block->GetBCSelectables(viewer, wall).first()->GetDisplayType(), displayType);
        QVERIFY(!Shown(block, inlet, viewer));
        QVERIFY(!Shown(block, side, viewer));
    }
    // An unknown block changes nothing.
    UnstructuredGridImport::RefreshBCSelectables(*m_simulation, 4242, {wall});
}

void TestUnstructuredGridImport::regionNames_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("regions");
    QTest::newRow("two lines, one region") << QByteArray("RDEF,1,inlet\nRDEF,2,inlet\n") << QStringList{"inlet"};
    // Each name is listed once, at its first place: outlet comes before inlet although its number
    // is higher, and its second line adds nothing. Lines of other kinds are passed over.
    QTest::newRow("order of first appearance")
        << QByteArray("VRTX,1\nRDEF,3,outlet\nRDEF,1,inlet\nRDEF,4,outlet\n") << QStringList{"outlet", "inlet"};
    // The keyword counts only in upper case and at the very start of the line, as this row and the
    // next show.
    QTest::newRow("lower case") << QByteArray("rdef,1,inlet\n") << QStringList();
    QTest::newRow("blank before") << QByteArray(" RDEF,1,inlet\n") << QStringList();
    // An empty name is still a region, so the result is a list with one empty string and not an
    // empty list.
    QTest::newRow("ends with a comma") << QByteArray("RDEF,1,\n") << QStringList{""};
    // Everything after the second comma belongs to the name, blanks at both ends included.
    QTest::newRow("not trimmed") << QByteArray("RDEF,1, far field \n") << QStringList{" far field "};
    QTest::newRow("CR LF") << QByteArray("RDEF,1,inlet\r\nRDEF,2,outlet\r\n") << QStringList{"inlet", "outlet"};
    QTest::newRow("no final line break") << QByteArray("RDEF,7,wall") << QStringList{"wall"};
    QTest::newRow("no region lines") << QByteArray("VRTX,1\nCELL,2\n") << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestUnstructuredGridImport::regionNames()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, regions);
    // The buffer reads from the fetched array without copying it, so the array has to outlive it.
    QBuffer buffer(&text);
    // Text mode turns CR LF into LF while reading; without it the names in the CR LF row could end
    // in a carriage return.
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(UnstructuredGridImport::ReadStarCDRegionNames(buffer), regions);
}

QTEST_MAIN(TestUnstructuredGridImport)
#include "tst_unstructuredgridimport.moc"
