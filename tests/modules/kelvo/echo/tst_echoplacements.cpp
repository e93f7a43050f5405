// The import's placement step (formations, bodies and zones placed from the
// echo's transformation blocks, zones' index conversions) and its vertex
// step (vertices of the chimera section under their parent items).

#include "../kelvofixture.h"

#include "../../../grid/plot3dtestfile.h"

#include "grid/flippedgrid.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/zone.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{
using namespace KelvoFixture;

// Opens the transformation section; the blocks under test stand between this line and
// kPlacementsEnd.
const QString kPlacementsBanner = QStringLiteral("########## Transformations for :  ##########");
const QString kPlacementsEnd = QStringLiteral("###################################");
// Heads the section from which vertices are read. The plainer "## Chimera" heading used in the
// tests below opens a different section, whose vertex lines must not count.
const QString kPlacementsChimera = QStringLiteral("### Chimera #####");
const QString kPlacementsSectionEnd = QStringLiteral("#############");

// Gives a new item the same text as its analyze name, which the echo's headings refer to, and as
// its first name part. Returns null if the simulation has no Kelvo item under the new id.
CKelvoItem *AddPlacedItem(CKelvoSimulation &simulation, qint64 kind, const QString &analyzeName)
{
    const qint64 id = simulation.CreateItem(kind, -1, false, -1, -1, 0);
    auto *item = dynamic_cast<CKelvoItem *>(simulation.GetItem(id, -1));
    if (item) {
        item->SetAnalyzeName(analyzeName);
        item->SetNamePart(analyzeName, 0);
    }
    return item;
}

// "# Transformations for <kind>: <name> " with an offset block.
QStringList OffsetBlock(const QString &kind, const QString &name, double dx)
{
    return {QStringLiteral("# Transformations for %1: %2 ").arg(kind, name),
            QStringLiteral("#   offset (%1, 0, 0)").arg(dx)};
}

// The x offset of a placement; 0 for the identity.
double OffsetOf(const CItem &item)
{
    // The matrix keeps its translation in the fourth column, row by row: element 3 is the x offset
    // and element 7 the y offset, which the test with "wing @ left" reads.
    return item.GetGridTransform().m[3];
}

// Returns the first item of the kind with that analyze name, or null. Names must therefore be
// unique within a kind for the result to be the item meant.
CKelvoItem *PlacedItemNamed(const CKelvoSimulation &simulation, qint64 kind, const QString &name)
{
    for (CItem *item : simulation.GetItemsOfKind(kind)) {
        auto *kelvoItem = dynamic_cast<CKelvoItem *>(item);
        if (kelvoItem && kelvoItem->GetAnalyzeName() == name)
            return kelvoItem;
    }
    return nullptr;
}

// Whether the zone's registered grid is reversed along axis.
bool PlacementMirrored(const CZone &zone, int axis)
{
    CGridManager *manager = CGridManager::Instance();
    IGrid *grid = manager->GetGrid(zone.GetSimulationId(), zone.GetItemId(), -1, -1.0);
    // A zone without a registered grid counts as not mirrored, so a test that expects a flip fails
    // here instead of crashing.
    if (!grid)
        return false;
    const qint64 id = grid->GetId();
    // Only the id is needed from here on, so the grid is let go at once. The flipped view is then
    // looked up by that id and may be null, which again means not mirrored.
    grid->Dispose();
    const CFlippedGrid *flip = manager->GetFlippedView(id);
    return flip && flip->IsMirrored(axis);
}
} // namespace

// Checks two import steps on small echoes: ReadItemTransforms, which places items and sets the
// zones' index conversions, and ReadVertices, which makes vertices and hangs them under their
// parents. Each test builds its own items, hands the lines to the simulation, runs one step and
// looks at the items afterwards. Items up to the import base id stand for those that were there
// before, and must stay untouched.
class TestEchoPlacements : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lastPlacementWins_data();
    void lastPlacementWins();
    void defaultFormation();
    void itemsBeforeTheImport();
    void conversions_data();
    void conversions();
    void sameBlocksAsEachRead();
    void vertices_data();
    void vertices();
    void vertexUnderItemBeforeTheImport();
    void phantomPoints_data();
    void phantomPoints();

private:
    std::unique_ptr<CEnvironment> m_environment;
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestEchoPlacements::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{74});
}

// The shown simulation goes before the environment it was set up in, and the plain pointer is
// cleared so that nothing uses it between tests.
void TestEchoPlacements::cleanup()
{
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

void TestEchoPlacements::lastPlacementWins_data()
{
    QTest::addColumn<bool>("formationBlock");
    QTest::addColumn<bool>("bodyBlock");
    QTest::addColumn<bool>("zoneBlock");
    QTest::addColumn<double>("offset");
    // The zone starts with an x offset of 7. The blocks use 1 for the formation, 2 for the body
    // and 3 for the zone, so the result tells which placement was the last to act.
    QTest::newRow("none: what the zone had") << false << false << false << 7.0;
    QTest::newRow("formation only") << true << false << false << 1.0;
    QTest::newRow("formation and body") << true << true << false << 2.0;
    QTest::newRow("body and zone") << false << true << true << 3.0;
    QTest::newRow("all three") << true << true << true << 3.0;
}

void TestEchoPlacements::lastPlacementWins()
{
    QFETCH(bool, formationBlock);
    QFETCH(bool, bodyBlock);
    QFETCH(bool, zoneBlock);
    QFETCH(double, offset);
    CKelvoItem *zone = AddPlacedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Z"));
    CKelvoItem *body = AddPlacedItem(*m_simulation, CKelvoItem::kBodyKind, QStringLiteral("B"));
    CKelvoItem *formation = AddPlacedItem(*m_simulation, CKelvoItem::kFormationKind, QStringLiteral("F"));
    QVERIFY(zone && body && formation);
    // Zone under body under formation: a placement of either parent has to travel down this chain
    // to reach the zone.
    body->AddChild(zone->GetItemId(), false);
    formation->AddChild(body->GetItemId(), false);
    DMatrix4x4 before;
    // A starting offset unlike any in the blocks. It must survive when there is no block, and be
    // replaced, not added to, when there is one: the formation alone gives 1, not 8.
    before.m[3] = 7.0;
    zone->SetGridTransform(before);

    // The echo lists the zone first: the order of the reader, not of the
    // blocks, decides.
    QStringList lines{kPlacementsBanner};
    if (zoneBlock)
        lines += OffsetBlock(QStringLiteral("zone"), QStringLiteral("Z"), 3.0);
    if (bodyBlock)
        lines += OffsetBlock(QStringLiteral("body"), QStringLiteral("B"), 2.0);
    if (formationBlock)
        lines += OffsetBlock(QStringLiteral("formation"), QStringLiteral("F"), 1.0);
    lines += kPlacementsEnd;
    m_simulation->SetEchoLines(lines);
    QVERIFY(m_simulation->ReadItemTransforms(true));
    // With all three blocks the result is 3, not the sum of 6, so each later placement takes the
    // place of the earlier one.
    QCOMPARE(OffsetOf(*zone), offset);
}

void TestEchoPlacements::defaultFormation()
{
    // Shown as "Default Formation", its block headed by the echo's name.
    CKelvoItem *zone = AddPlacedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Z"));
    CKelvoItem *body = AddPlacedItem(*m_simulation, CKelvoItem::kBodyKind, QStringLiteral("B"));
    CKelvoItem *formation =
        AddPlacedItem(*m_simulation, CKelvoItem::kFormationKind, QStringLiteral("Default Formation"));
    body->AddChild(zone->GetItemId(), false);
    formation->AddChild(body->GetItemId(), false);
    // The block's heading says "formation" while the item is called "Default Formation". The
    // offset of 4 reaches the zone through the body, which has no block of its own.
    m_simulation->SetEchoLines(QStringList{kPlacementsBanner} +
                               OffsetBlock(QStringLiteral("formation"), QStringLiteral("formation"), 4.0) +
                               QStringList{kPlacementsEnd});
    QVERIFY(m_simulation->ReadItemTransforms(true));
    QCOMPARE(OffsetOf(*zone), 4.0);
}

void TestEchoPlacements::itemsBeforeTheImport()
{
    CKelvoItem *oldZone = AddPlacedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Z"));
    CKelvoItem *oldBody = AddPlacedItem(*m_simulation, CKelvoItem::kBodyKind, QStringLiteral("B"));
    oldBody->AddChild(oldZone->GetItemId(), false);
    // The base is the id of the last old item, so the old zone, created before it, is covered as
    // well. The zone made next has the same name but counts as imported.
    m_simulation->SetImportBaseId(oldBody->GetItemId());
    CKelvoItem *newZone = AddPlacedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Z"));
    m_simulation->SetEchoLines(QStringList{kPlacementsBanner} +
                               OffsetBlock(QStringLiteral("body"), QStringLiteral("B"), 2.0) +
                               OffsetBlock(QStringLiteral("zone"), QStringLiteral("Z"), 3.0) +
                               QStringList{"#   convert K", kPlacementsEnd});
    QVERIFY(m_simulation->ReadItemTransforms(true));
    // Old and new zone share the name Z, so a match by name alone would move both. The old one
    // must keep its identity placement and zero conversion; the body block, which names an old
    // body, must not reach it either.
    QCOMPARE(OffsetOf(*oldZone), 0.0);
    QCOMPARE(oldZone->GetGridConvert(), IVector3D(0, 0, 0));
    QCOMPARE(OffsetOf(*newZone), 3.0);
    QCOMPARE(newZone->GetGridConvert(), IVector3D(0, 0, 1));
}

void TestEchoPlacements::conversions_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("applyFlips");
    QTest::addColumn<IVector3D>("flags");
    QTest::addColumn<bool>("mirroredInJ");
    QTest::newRow("convert J, flipped") << "#   convert J" << true << IVector3D(0, 1, 0) << true;
    // Without applyFlips the conversion is still stored with the zone, but its grid must not be
    // reversed.
    QTest::newRow("convert J, recorded only") << "#   convert J" << false << IVector3D(0, 1, 0) << false;
    QTest::newRow("no conversion") << "#   offset (0, 0, 0)" << true << IVector3D(0, 0, 0) << false;
}

void TestEchoPlacements::conversions()
{
    QFETCH(QString, line);
    QFETCH(bool, applyFlips);
    QFETCH(IVector3D, flags);
    QFETCH(bool, mirroredInJ);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString gridFile = dir.filePath(QStringLiteral("z.x"));
    SP3dVariant variant;
    variant.marker = 4;
    QVERIFY(WriteBytes(gridFile, BuildPlot3D(variant, {MakeP3dBlock(2, 3, 2, 9)})));
    // The sizes passed here match the block written to the file, 2 by 3 by 2. A real grid is
    // needed because mirroring is checked on the registered grid, not on the zone's own data.
    const qint64 id = m_simulation->AddZoneFromGrid(gridFile, 0, IVector3D(2, 3, 2));
    auto *zone = dynamic_cast<CZone *>(m_simulation->GetItem(id, -1));
    QVERIFY(zone);
    // The analyze name must be the one in the echo's heading, or the step won't find the zone's
    // block.
    zone->SetAnalyzeName(QStringLiteral("Z"));
    // Checked before the step as well, so that a mirrored J afterwards can only come from the
    // conversion.
    QVERIFY(!PlacementMirrored(*zone, 1));

    m_simulation->SetEchoLines({kPlacementsBanner, "# Transformations for zone: Z ", line, kPlacementsEnd});
    QVERIFY(m_simulation->ReadItemTransforms(applyFlips));
    QCOMPARE(zone->GetGridConvert(), flags);
    // No conversion stores nothing.
    const IVector3D absent(-1, -1, -1);
    // GetIVector3D returns the default when the key isn't there. For "convert J" the stored (0, 1,
    // 0) differs from (-1, -1, -1), so both sides are false; without a conversion both are true.
    QCOMPARE(zone->GetIVector3D(QStringLiteral("Grid.Convert"), absent) == absent, flags == IVector3D(0, 0, 0));
    QCOMPARE(PlacementMirrored(*zone, 1), mirroredInJ);
    QVERIFY(!PlacementMirrored(*zone, 0));
    QVERIFY(!PlacementMirrored(*zone, 2));
}

void TestEchoPlacements::sameBlocksAsEachRead()
{
    // Zones whose names are parts of one another, blanks inside names, a
    // block listed twice, a block cut short by the next heading and one
    // carried past a heading by a conversion line: the step must find the
    // block that reading each item's section finds.
    const QStringList names{"A", "A B", "A B C", "AB", "wing @ left", "tail", "nose"};
    QStringList lines{kPlacementsBanner};
    // This heading begins with the one for "A" and stands first, so zone A takes the 5 from here
    // and not the 1 from its own block below. "AB" isn't confused with "A", since a blank follows
    // the name in a heading.
    lines += OffsetBlock(QStringLiteral("zone"), QStringLiteral("A B"), 5.0);
    lines += OffsetBlock(QStringLiteral("zone"), QStringLiteral("A"), 1.0);
    lines += OffsetBlock(QStringLiteral("zone"), QStringLiteral("AB"), 2.0);
    // Belongs to the AB block, which so has an offset and a conversion.
    lines += QStringLiteral("#   convert I");
    lines += OffsetBlock(QStringLiteral("zone"), QStringLiteral("wing @ left"), 6.0);
    // The heading for "tail" sits in the middle of a conversion line, so it doesn't end the block
    // of "wing @ left". That zone gets the K conversion and also the y offset of 2 from the next
    // line.
    lines += QStringLiteral("#   convert K # Transformations for zone: tail ");
    lines += QStringLiteral("#   offset (0, 2, 0)");
    // A second block for AB. The first one listed counts, so the result stays 2 and not 9.
    lines += OffsetBlock(QStringLiteral("zone"), QStringLiteral("AB"), 9.0);
    // This block is empty because the section ends right after its heading. The offset after the
    // end line must not be taken for it, so nose stays at the identity.
    lines += QStringLiteral("# Transformations for zone: nose ");
    lines += kPlacementsEnd;
    lines += QStringLiteral("#   offset (0, 0, 8)");
    m_simulation->SetEchoLines(lines);
    for (const QString &name : names)
        QVERIFY(AddPlacedItem(*m_simulation, CKelvoItem::kZoneKind, name));
    QVERIFY(m_simulation->ReadItemTransforms(false));
    for (const QString &name : names) {
        const CKelvoItem *zone = PlacedItemNamed(*m_simulation, CKelvoItem::kZoneKind, name);
        QVERIFY(zone);
        // Reads the same item's section by itself. The step, which handles all zones in one go,
        // must agree with it on each matrix element and on the conversion; exact comparison is
        // right since both start from the same text.
        const STransform each = m_simulation->ReadItemTransform(QStringLiteral("zone"), name);
        const DMatrix4x4 placed = zone->GetGridTransform();
        for (int n = 0; n < 16; ++n)
            QVERIFY2(placed.m[n] == each.matrix.m[n], qPrintable(name));
        QCOMPARE(zone->GetGridConvert(), m_simulation->ReadGridConvert(QStringLiteral("zone"), name));
    }
    // The reads agree with what the lines say.
    QCOMPARE(OffsetOf(*PlacedItemNamed(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("A"))), 5.0);
    QCOMPARE(OffsetOf(*PlacedItemNamed(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("AB"))), 2.0);
    QCOMPARE(PlacedItemNamed(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("AB"))->GetGridConvert(),
             IVector3D(1, 0, 0));
    const CKelvoItem *wing = PlacedItemNamed(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("wing @ left"));
    QCOMPARE(wing->GetGridTransform().m[7], 2.0);
    QCOMPARE(wing->GetGridConvert(), IVector3D(0, 0, 1));
    QVERIFY(PlacedItemNamed(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("nose"))
                ->GetGridTransform()
                .IsIdentity());
}

void TestEchoPlacements::vertices_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<DVector3D>("xyz");
    QTest::addColumn<QString>("parent");
    // An empty name means that no vertex may be made, and an empty parent that the vertex stays at
    // the top.
    QTest::newRow("under a zone") << "# vertex: tip; Wing; [1, 2.5, -3]" << "tip" << DVector3D(1, 2.5, -3) << "Wing";
    // Blanks before the colon and inside the brackets do no harm, 1e3 reads as 1000, and the
    // parent can be a body as well as a zone.
    QTest::newRow("under a body") << "#   vertex : tip ; Main ; [ 0, 0, 1e3 ]" << "tip" << DVector3D(0, 0, 1000)
                                  << "Main";
    // All blanks go before the line is read, in the label as in the name: "ver tex" still counts
    // as vertex, and "my tip" becomes "mytip".
    QTest::newRow("blanks in the name and label") << "# ver tex: my tip; Wing; [1, 2, 3]" << "mytip"
                                                  << DVector3D(1, 2, 3) << "Wing";
    QTest::newRow("unknown parent: at the top") << "# vertex: tip; Nowhere; [1, 2, 3]" << "tip" << DVector3D(1, 2, 3)
                                                << "";
    // The solver's name drops the blank and turns "@" into "_".
    QTest::newRow("by solver name") << "# vertex: tip; Wing_left; [1, 2, 3]" << "tip" << DVector3D(1, 2, 3)
                                    << "Wing @ left";
    QTest::newRow("two coordinates") << "# vertex: tip; Wing; [1, 2]" << "" << DVector3D() << "";
    QTest::newRow("a word") << "# vertex: tip; Wing; [1, two, 3]" << "" << DVector3D() << "";
    // "inf" may parse as a number, but a coordinate has to be finite, so the line is refused.
    QTest::newRow("not finite") << "# vertex: tip; Wing; [1, inf, 3]" << "" << DVector3D() << "";
    QTest::newRow("two fields") << "# vertex: tip; [1, 2, 3]" << "" << DVector3D() << "";
    QTest::newRow("other label") << "# zone: tip; Wing; [1, 2, 3]" << "" << DVector3D() << "";
}

void TestEchoPlacements::vertices()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(DVector3D, xyz);
    QFETCH(QString, parent);
    AddPlacedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Wing"));
    AddPlacedItem(*m_simulation, CKelvoItem::kBodyKind, QStringLiteral("Main"));
    CKelvoItem *named = AddPlacedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Wing @ left"));
    // Replaces the whole text that AddPlacedItem put into part 0 and spreads the name over two
    // parts, from which the solver name Wing_left is made. The analyze name stays "Wing @ left".
    named->SetNamePart(QStringLiteral("Wing"), 0);
    named->SetNamePart(QStringLiteral("left"), 1);
    // "early" stands under the other chimera heading and "late" after the section's end, both well
    // formed. If either were read, the count below would be one too high. The "# body:" line
    // inside the section has to be passed over.
    m_simulation->SetEchoLines({"## Chimera", "# vertex: early; Wing; [1, 1, 1]", kPlacementsSectionEnd,
                                kPlacementsChimera, "# body: Main ;", line, kPlacementsSectionEnd,
                                "# vertex: late; Wing; [1, 1, 1]"});
    QVERIFY(m_simulation->ReadVertices());

    const QList<CItem *> vertices = m_simulation->GetItemsOfKind(CKelvoItem::kVertexKind);
    QCOMPARE(vertices.size(), name.isEmpty() ? 0 : 1);
    if (name.isEmpty())
        return;
    auto *vertex = dynamic_cast<CVertex *>(vertices.first());
    QVERIFY(vertex);
    QCOMPARE(vertex->GetNamePart(0), name);
    QCOMPARE(vertex->GetAnalyzeName(), name);
    QCOMPARE(vertex->GetXYZ(), xyz);
    // Asking for kind -1 lists items of other kinds too; the vertex must be the last of them.
    QCOMPARE(m_simulation->GetItemsOfKind(-1).last(), static_cast<CItem *>(vertex));
    if (parent.isEmpty()) {
        QCOMPARE(vertex->GetParentId(), qint64(-1));
        return;
    }
    // Main is the one body among the expected parents, the others are zones, so the name decides
    // the kind to search.
    const CKelvoItem *expected = PlacedItemNamed(*m_simulation, parent == QLatin1String("Main")
                                                                     ? CKelvoItem::kBodyKind
                                                                     : CKelvoItem::kZoneKind,
                                                 parent);
    QVERIFY(expected);
    QCOMPARE(vertex->GetParentId(), expected->GetItemId());
    // The link must hold from both ends: the vertex knows its parent, and the parent lists the
    // vertex among its children.
    QVERIFY(expected->GetChildIds(CKelvoItem::kVertexKind, false).contains(vertex->GetItemId()));
}

void TestEchoPlacements::vertexUnderItemBeforeTheImport()
{
    CKelvoItem *old = AddPlacedItem(*m_simulation, CKelvoItem::kZoneKind, QStringLiteral("Wing"));
    // Wing itself is the base and so counts as older than the import. The vertex is still made,
    // but at the top, and the old zone gets no child.
    m_simulation->SetImportBaseId(old->GetItemId());
    m_simulation->SetEchoLines({kPlacementsChimera, "# vertex: tip; Wing; [1, 2, 3]", kPlacementsSectionEnd});
    QVERIFY(m_simulation->ReadVertices());
    const QList<CItem *> vertices = m_simulation->GetItemsOfKind(CKelvoItem::kVertexKind);
    QCOMPARE(vertices.size(), 1);
    QCOMPARE(vertices.first()->GetParentId(), qint64(-1));
    QVERIFY(old->GetChildIds(-1, false).isEmpty());
}

void TestEchoPlacements::phantomPoints_data()
{
    QTest::addColumn<QString>("vertex");
    QTest::addColumn<bool>("made");
    // The points the blocks of the cylinder Pipe and the concave fan Fan
    // declare for their shape lines.
    QTest::newRow("cylinder end") << "Pipe.c1" << false;
    QTest::newRow("other cylinder end") << "Pipe.c2" << false;
    QTest::newRow("fan corner") << "Fan.p12" << false;
    // Pipe is a cylinder and has no point b, yet the vertex is left out: the ending only has to be
    // one that some shape line uses.
    QTest::newRow("ellipse points of a cylinder's name") << "Pipe.b" << false;
    QTest::newRow("not a point of a shape line") << "Pipe.tip" << true;
    QTest::newRow("no corner number") << "Fan.p" << true;
    QTest::newRow("no phantom of that name") << "Duct.c1" << true;
    // The phantom's name is taken without its role word, so the declared points are those of
    // "Pipe"; with "kill_" in front the vertex is an ordinary one.
    QTest::newRow("the role kept in the name") << "kill_Pipe.c1" << true;
    QTest::newRow("a vertex of its own") << "Probe" << true;
}

void TestEchoPlacements::phantomPoints()
{
    QFETCH(QString, vertex);
    QFETCH(bool, made);
    // The phantoms stand in the "## Chimera" section and the vertex in the later one, so the step
    // must gather the phantom names from elsewhere. They have to be cut down first: kill_Pipe to
    // Pipe, and revive_Fan_Triangle2 to Fan.
    m_simulation->SetEchoLines({"## Chimera", "# phantom: kill_Pipe ; parent: none", "#   cut.holes.in: Wing",
                                "#   cylinder kill inside", "# phantom: revive_Fan_Triangle2 ; parent: none",
                                "#   fan.cylinder revive inside", kPlacementsSectionEnd, kPlacementsChimera,
                                QStringLiteral("# vertex: %1 ; global ; [1, 2, 3]").arg(vertex),
                                kPlacementsSectionEnd});
    QVERIFY(m_simulation->ReadVertices());
    QStringList names;
    for (CItem *item : m_simulation->GetItemsOfKind(CKelvoItem::kVertexKind))
        names.append(item->GetNamePart(0));
    // A vertex that is made keeps its full name, including the dot and what follows it, as in
    // "Duct.c1".
    QCOMPARE(names, made ? QStringList{vertex} : QStringList());
}

// The class is declared in this source file, so its moc file has to be included after it.
QTEST_MAIN(TestEchoPlacements)
#include "tst_echoplacements.moc"
