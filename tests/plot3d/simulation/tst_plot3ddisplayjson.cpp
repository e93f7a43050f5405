// The display document of a PLOT3D simulation in one viewer: what is
// written, a round trip that keeps every object, blocks matched by name
// (copies too) and by reference, older key names, the plane keys beside a
// coordinate surface, kinds emptied by missing arrays, base64 streamlines
// and ISO elements without subjects.

#include "plot3dcommandsfixture.h"

#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QJsonArray>
#include <QtTest>

namespace
{
// The fixture is built with this viewer id alone, and the creations and registry lookups below
// pass it, so the counts cover a single viewer.
const qint64 kPlot3DDisplayJsonViewer = 61;

CSelectableManager *Plot3DDisplayJsonRegistry()
{
    return CSelectableManager::Instance();
}

// The list keeps the registry's order, which the tests line up with the order of the document's
// arrays. The cast is not checked, so a mask that does not fit Kind would leave nulls in the list.
// The masks used here are 2 for coordinate surfaces, 4 for ISO surfaces, 32 for extreme points and
// 64 for streamlines.
template <typename Kind>
QList<Kind *> Plot3DDisplayJsonOfKind(qint64 simulationId, qint64 mask)
{
    QList<Kind *> found;
    for (ISelectable *s : Plot3DDisplayJsonRegistry()->GetSelectables(kPlot3DDisplayJsonViewer, simulationId, mask, false))
        found.append(dynamic_cast<Kind *>(s));
    return found;
}

// Comparing two of these lists checks the order of the objects as well as their identity. A mask
// of -1 has all bits set, so it does not narrow the lookup by kind.
QVector<qint64> Ids(qint64 simulationId, qint64 mask)
{
    return CSelectableManager::GetSelectableIds(Plot3DDisplayJsonRegistry()->GetSelectables(kPlot3DDisplayJsonViewer, simulationId, mask, false));
}

// Base64 text is plain ASCII, so the Latin-1 conversion loses nothing.
QString Base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

// Each test starts from a document that BuildDisplayJson wrote for the scene made in init(). A
// test that edits it touches the block keys or one kind of object and leaves the rest as written,
// because a kind whose array is missing is emptied and would disturb the other checks.
class TestPlot3DDisplayJson : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writtenDocument();
    void roundTripKeepsEveryObject();
    void blockElement_data();
    void blockElement();
    void copiesKeepTheirOwnDisplay();
    void blocksKey_data();
    void blocksKey();
    void planeKeys_data();
    void planeKeys();
    void sectionWithoutSubjectsCutsEveryBlock();
    void missingArraysEmptyTheirKind_data();
    void missingArraysEmptyTheirKind();
    void base64Streamline();
    void isoElements();

private:
    qint64 SimulationId() const { return m_fixture->SimulationId(); }
    CPlot3DSimulation *Simulation() const { return m_fixture->Simulation(); }
    // The argument is an index into m_blocks, 0 or 1, not a block id.
    int Surfaces(int block) const { return m_fixture->OfBlock(kPlot3DDisplayJsonViewer, m_blocks[block], CBlock::kSurfaceMask).size(); }
    // A block element that removes the block's surfaces.
    QJsonObject Bare() const { return m_bare; }
    // Gives the first coordinate surface, or null when there is none, since value() returns a
    // default for an index out of range. Callers use the result unchecked and rely on init()
    // having made one.
    CCoordinateSurfaceSelectable *Section() const
    {
        return Plot3DDisplayJsonOfKind<CCoordinateSurfaceSelectable>(SimulationId(), 2).value(0);
    }

    // Declared before the fixture, so it is constructed first and outlives it.
    CCommandsEnvironment m_environment;
    std::unique_ptr<CCommandsFixture> m_fixture;
    qint64 m_blocks[2] = {-1, -1};
    QJsonObject m_bare;
    QByteArray m_bareBytes;
    // One test object serves all the tests, so these counts run on until init() or a test sets
    // them back to zero.
    int m_created = 0;
    int m_deleted = 0;
};

void TestPlot3DDisplayJson::initTestCase()
{
    // Qt Test runs initTestCase() once, so each signal gets one connection. Connecting in init()
    // would add another for each test, and one deletion would then be counted several times.
    connect(Plot3DDisplayJsonRegistry(), &CSelectableManager::SignalSelectableCreated, this, [this] { ++m_created; });
    connect(Plot3DDisplayJsonRegistry(), &CSelectableManager::SignalSelectableDeleted, this, [this] { ++m_deleted; });
}

void TestPlot3DDisplayJson::init()
{
    m_fixture.reset(new CCommandsFixture({kPlot3DDisplayJsonViewer}));
    QVERIFY(m_fixture->IsValid());
    m_blocks[0] = m_fixture->AddBlock(IVector3D(3, 4, 3));
    m_blocks[1] = m_fixture->AddBlock(IVector3D(2, 2, 5), DVector3D(2, 0, 0));
    // The block has no surface yet, so both saved forms describe a bare block. Saved after
    // CreateSurfaces below, they would bring a surface along instead of removing it.
    m_bare = m_fixture->Block(m_blocks[0])->ToJson(kPlot3DDisplayJsonViewer);
    m_bareBytes = m_fixture->Block(m_blocks[0])->SaveDisplayState(kPlot3DDisplayJsonViewer);
    Simulation()->CreateCoordinateSurface(kPlot3DDisplayJsonViewer, true);
    CPlaneIntersector *plane = Section()->GetIntersector();
    // The range goes first, so 0.7 already lies inside it when the plane is set. These values
    // differ from those in the planeKeys rows, so a plane left alone can be told from one that was
    // overwritten.
    plane->SetRange(QPointF(-1.0, 2.0));
    plane->SetPlane(DVector3D(0.1, 0.2, 0.3), 0.7);
    CreateISOSurfaceSelectable(Simulation(), kPlot3DDisplayJsonViewer, true);
    Simulation()->CreateExtremePoints(kPlot3DDisplayJsonViewer, true);
    Simulation()->CreateStreamline(kPlot3DDisplayJsonViewer, true);
    // Every block shows one surface.
    m_fixture->Select(kPlot3DDisplayJsonViewer, {m_fixture->Main(kPlot3DDisplayJsonViewer, m_blocks[0]), m_fixture->Main(kPlot3DDisplayJsonViewer, m_blocks[1])});
    // The call names no blocks, so both have to be selected before it.
    Simulation()->CreateSurfaces(kPlot3DDisplayJsonViewer);
    QCOMPARE(Surfaces(0), 1);
    QCOMPARE(Surfaces(1), 1);
    // Building the scene has itself raised signals. Clearing the counts last leaves each test with
    // only the objects it makes or deletes.
    m_created = m_deleted = 0;
}

void TestPlot3DDisplayJson::cleanup()
{
    // Destroys the old fixture before the next init(). Without this, reset() there would construct
    // the new fixture while the old one still existed.
    m_fixture.reset();
}

void TestPlot3DDisplayJson::writtenDocument()
{
    Plot3DDisplayJsonOfKind<CISOSurfaceSelectable>(SimulationId(), 4).first()->SetSubjectItems({m_blocks[1], 999});
    const QJsonObject document = Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer);

    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
    // whole list also fails on an extra key, not just on a missing one.
    QCOMPARE(document.keys(), (QStringList{"coordinateSurfaces", "extremePoints", "isoSurfaces", "meshBlocks",
                                           "streamlines"}));
    const QJsonArray blocks = document.value("meshBlocks").toArray();
    QCOMPARE(blocks.size(), 2);
    for (int n = 0; n < 2; ++n) {
        const CBlock *block = m_fixture->Block(m_blocks[n]);
        QCOMPARE(blocks.at(n).toObject().value("blockName").toString(), block->GetNamePart(0));
        QCOMPARE(blocks.at(n).toObject().value("disp").toObject(), block->ToJson(kPlot3DDisplayJsonViewer));
    }
    // A section is nested under "selectable", which leaves room beside it for the plane keys that
    // planeKeys() tries.
    const QJsonArray sections{QJsonObject{{"selectable", Section()->ToJson()}}};
    QCOMPARE(document.value("coordinateSurfaces").toArray(), sections);
    // A subject that no longer exists is left out.
    const CISOSurfaceSelectable *iso = Plot3DDisplayJsonOfKind<CISOSurfaceSelectable>(SimulationId(), 4).first();
    // An ISO element keeps its block names and its drawables side by side, with no "selectable"
    // level. Blocks are written by name, so the ids in the subject list do not reach the document.
    const QJsonArray isos{QJsonObject{{"itemNames", QJsonArray{m_fixture->Block(m_blocks[1])->GetNamePart(0)}},
                                      {"drawables", iso->DrawablesToJson()}}};
    QCOMPARE(document.value("isoSurfaces").toArray(), isos);
    // Streamlines and extreme points are written as bare objects, without a wrapper.
    QCOMPARE(document.value("streamlines").toArray(),
             QJsonArray{Plot3DDisplayJsonOfKind<CStreamlineSelectable>(SimulationId(), 64).first()->ToJson()});
    QCOMPARE(document.value("extremePoints").toArray(),
             QJsonArray{Plot3DDisplayJsonOfKind<CExtremePointSelectable>(SimulationId(), 32).first()->ToJson()});
}

// Equal ids and zero counts show that the objects were reused, not deleted and made again with the
// same content. The second document then shows that applying the first changed nothing that gets
// written.
void TestPlot3DDisplayJson::roundTripKeepsEveryObject()
{
    const QJsonObject document = Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer);
    const QVector<qint64> before = Ids(SimulationId(), -1);
    QVERIFY(Simulation()->ApplyViewportDisplay(document, kPlot3DDisplayJsonViewer, 1.0));
    QCOMPARE(m_created, 0);
    QCOMPARE(m_deleted, 0);
    QCOMPARE(Ids(SimulationId(), -1), before);
    QCOMPARE(Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer), document);
}

// The last two columns are the surfaces left on each block: 0 where the bare display arrived, 1
// where the block was not touched. In the row "name" the element names the second block, so the
// first keeps 1 and the second drops to 0.
void TestPlot3DDisplayJson::blockElement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("asBytes");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");

    // name / reference: "-" leaves the key out; "first", "second" stand for
    // the blocks, anything else matches nothing.
    QTest::newRow("name") << "second" << "-" << false << 1 << 0;
    QTest::newRow("name misses, reference hits") << "nobody" << "first" << false << 0 << 1;
    QTest::newRow("reference only") << "-" << "second" << false << 1 << 0;
    // Both keys find a block, but different ones. The name wins, so only the first block loses its
    // surface.
    QTest::newRow("name hits before reference") << "first" << "second" << false << 0 << 1;
    QTest::newRow("both miss") << "nobody" << "garbage" << false << 1 << 1;
    QTest::newRow("display bytes as base64") << "first" << "-" << true << 0 << 1;
}

void TestPlot3DDisplayJson::blockElement()
{
    QFETCH(QString, name);
    QFETCH(QString, reference);
    QFETCH(bool, asBytes);
    QFETCH(int, first);
    QFETCH(int, second);
    // Null marks a token that stands for no block. The element then gets the token itself as its
    // name, or the encoded word "garbage" as its reference.
    const auto block = [this](const QString &token) -> CBlock * {
        if (token == QLatin1String("first"))
            return m_fixture->Block(m_blocks[0]);
        if (token == QLatin1String("second"))
            return m_fixture->Block(m_blocks[1]);
        return nullptr;
    };
    // The same bare display is given either as a JSON object or as the saved bytes in base64 text,
    // and both forms have to work.
    QJsonObject element{{"disp", asBytes ? QJsonValue(Base64(m_bareBytes)) : QJsonValue(Bare())}};
    if (name != QLatin1String("-"))
        element.insert("blockName", block(name) ? block(name)->GetNamePart(0) : name);
    if (reference != QLatin1String("-"))
        element.insert("identification",
                       block(reference) ? Base64(block(reference)->GetReference()) : Base64("garbage"));
    QJsonObject document = Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer);
    // The array now holds one element, so one block at least has none and must keep its surface.
    // The other kinds stay in the document and are not emptied.
    document.insert("meshBlocks", QJsonArray{element});

    QVERIFY(Simulation()->ApplyViewportDisplay(document, kPlot3DDisplayJsonViewer, 1.0));
    QCOMPARE(Surfaces(0), first);
    QCOMPARE(Surfaces(1), second);
}

void TestPlot3DDisplayJson::copiesKeepTheirOwnDisplay()
{
    // A copy carries its original's name: each element of the name keeps
    // to its own block.
    for (qint64 id : m_blocks)
        m_fixture->Block(id)->SetNamePart(QStringLiteral("Twin"), 0);
    QJsonObject document = Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer);
    QJsonArray blocks = document.value("meshBlocks").toArray();
    // Only the second element is bare. If both elements went to the first block with that name,
    // the first would end with 0 surfaces and the second with 1, the reverse of what is expected.
    blocks[1] = QJsonObject{{"blockName", "Twin"}, {"disp", Bare()}};
    document.insert("meshBlocks", blocks);

    QVERIFY(Simulation()->ApplyViewportDisplay(document, kPlot3DDisplayJsonViewer, 1.0));
    QCOMPARE(Surfaces(0), 1);
    QCOMPARE(Surfaces(1), 0);
}

void TestPlot3DDisplayJson::blocksKey_data()
{
    QTest::addColumn<bool>("withMeshBlocks");
    QTest::addColumn<int>("surfaces");
    // The "blocks" key is read only when "meshBlocks" is absent. An empty "meshBlocks" array is
    // enough to have it ignored, so the surface stays and the count is 1.
    QTest::newRow("blocks alone") << false << 0;
    QTest::newRow("blocks beside meshBlocks") << true << 1;
}

void TestPlot3DDisplayJson::blocksKey()
{
    QFETCH(bool, withMeshBlocks);
    QFETCH(int, surfaces);
    QJsonObject document = Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer);
    // The written document already has this key, so it has to go before "blocks" can be tried
    // alone.
    document.remove("meshBlocks");
    if (withMeshBlocks)
        document.insert("meshBlocks", QJsonArray());
    document.insert("blocks",
                    QJsonArray{QJsonObject{{"blockName", m_fixture->Block(m_blocks[0])->GetNamePart(0)},
                                           {"disp", Bare()}}});
    QVERIFY(Simulation()->ApplyViewportDisplay(document, kPlot3DDisplayJsonViewer, 1.0));
    QCOMPARE(Surfaces(0), surfaces);
}

void TestPlot3DDisplayJson::planeKeys_data()
{
    QTest::addColumn<QJsonObject>("keys");
    QTest::addColumn<QJsonObject>("selectable");
    QTest::addColumn<double>("value");
    QTest::addColumn<QPointF>("range");

    const QJsonArray normal{0.0, 0.0, 1.0};
    const QJsonArray reversed{5.0, 1.0};
    // Without a normal the range is ignored as well, and the plane keeps the offset 0.7 and the
    // range -1 to 2 from init().
    QTest::newRow("range without normal") << QJsonObject{{"planeRange", reversed}} << QJsonObject() << 0.7
                                          << QPointF(-1.0, 2.0);
    // A reversed range is kept as given. With no value the offset is the range's first number,
    // here 5.
    QTest::newRow("reversed range with normal")
        << QJsonObject{{"planeNormal", normal}, {"planeRange", reversed}} << QJsonObject() << 5.0 << QPointF(5, 1);
    // A given value is not clamped: 7.5 lies outside 1 to 5 and still becomes the offset.
    QTest::newRow("value beside the range")
        << QJsonObject{{"planeNormal", normal}, {"planeRange", reversed}, {"planeValue", 7.5}} << QJsonObject()
        << 7.5 << QPointF(5, 1);
    // The value also counts when it stands inside the "selectable" object, so the offset is 8.5
    // and not the 5 that the range alone would give.
    QTest::newRow("value in the selectable")
        << QJsonObject{{"planeNormal", normal}, {"planeRange", reversed}}
        << QJsonObject{{"planeValue", 8.5}} << 8.5 << QPointF(5, 1);
    // A range of fewer than two numbers counts as 0 to 0, and the offset follows it to 0.
    QTest::newRow("short range") << QJsonObject{{"planeNormal", normal}, {"planeRange", QJsonArray{3.0}}}
                                 << QJsonObject() << 0.0 << QPointF(0, 0);
}

void TestPlot3DDisplayJson::planeKeys()
{
    QFETCH(QJsonObject, keys);
    QFETCH(QJsonObject, selectable);
    QFETCH(double, value);
    QFETCH(QPointF, range);
    keys.insert("selectable", selectable);
    QJsonObject document = Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer);
    document.insert("coordinateSurfaces", QJsonArray{keys});

    QVERIFY(Simulation()->ApplyViewportDisplay(document, kPlot3DDisplayJsonViewer, 1.0));
    // Looked up only after the document was applied, so the check does not depend on the section
    // having been reused.
    const CPlaneIntersector *plane = Section()->GetIntersector();
    QCOMPARE(plane->GetOffset(), value);
    QCOMPARE(plane->GetRange(), range);
    const DVector3D normal = keys.contains("planeNormal") ? DVector3D(0, 0, 1) : DVector3D(0.1, 0.2, 0.3);
    QCOMPARE(plane->GetNormal(), normal);
}

void TestPlot3DDisplayJson::sectionWithoutSubjectsCutsEveryBlock()
{
    QJsonObject document = Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer);
    // One section exists and two elements are given, so a second section has to be made. The first
    // element has an empty subject list and the second has no keys at all, and both must end up
    // cutting both blocks.
    document.insert("coordinateSurfaces",
                    QJsonArray{QJsonObject{{"selectable", QJsonObject{{"subjects", QJsonArray()}}}},
                               QJsonObject()});
    QVERIFY(Simulation()->ApplyViewportDisplay(document, kPlot3DDisplayJsonViewer, 1.0));

    // A section's subjects are the selectable ids of the blocks' main objects, which is why
    // m_blocks cannot be compared directly.
    const QVector<qint64> blocks{m_fixture->Main(kPlot3DDisplayJsonViewer, m_blocks[0])->GetSelectableId(),
                                 m_fixture->Main(kPlot3DDisplayJsonViewer, m_blocks[1])->GetSelectableId()};
    const auto sections = Plot3DDisplayJsonOfKind<CCoordinateSurfaceSelectable>(SimulationId(), 2);
    QCOMPARE(sections.size(), 2);
    for (const CCoordinateSurfaceSelectable *s : sections)
        QCOMPARE(s->GetIntersector()->GetSubjects(), blocks);
}

// The emptyArray column tells a key that is left out from one that holds an empty array. Both must
// empty the kind.
void TestPlot3DDisplayJson::missingArraysEmptyTheirKind_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("emptyArray");
    QTest::addColumn<qint64>("mask");
    QTest::newRow("no streamlines") << "streamlines" << false << qint64(64);
    QTest::newRow("empty coordinate surfaces") << "coordinateSurfaces" << true << qint64(2);
    QTest::newRow("no ISO surfaces") << "isoSurfaces" << false << qint64(4);
    QTest::newRow("empty extreme points") << "extremePoints" << true << qint64(32);
}

void TestPlot3DDisplayJson::missingArraysEmptyTheirKind()
{
    QFETCH(QString, key);
    QFETCH(bool, emptyArray);
    QFETCH(qint64, mask);
    QJsonObject document = Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer);
    document.remove(key);
    if (emptyArray)
        document.insert(key, QJsonArray());
    // The four kinds add up to 102. Taking out 64 for streamlines leaves 38, the mask of the three
    // kinds that must stay as they were.
    const QVector<qint64> others = Ids(SimulationId(), (2 | 4 | 32 | 64) & ~mask);

    QVERIFY(Simulation()->ApplyViewportDisplay(document, kPlot3DDisplayJsonViewer, 1.0));
    QVERIFY(Ids(SimulationId(), mask).isEmpty());
    // init() makes one object of each kind, so emptying one kind deletes exactly one object.
    QCOMPARE(m_deleted, 1);
    QCOMPARE(Ids(SimulationId(), (2 | 4 | 32 | 64) & ~mask), others);
}

void TestPlot3DDisplayJson::base64Streamline()
{
    CStreamlineSelectable *kept = Plot3DDisplayJsonOfKind<CStreamlineSelectable>(SimulationId(), 64).first();
    // Set before the state is saved, so both copies of the text below carry 3.5.
    kept->SetSeedSphereScale(3.5);
    QJsonObject document = Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer);
    // There are two entries for one streamline: the first is read into the existing object and the
    // second makes a new one.
    document.insert("streamlines", QJsonArray{Base64(kept->SaveState()), Base64(kept->SaveState())});

    QVERIFY(Simulation()->ApplyViewportDisplay(document, kPlot3DDisplayJsonViewer, 1.0));
    const auto streamlines = Plot3DDisplayJsonOfKind<CStreamlineSelectable>(SimulationId(), 64);
    QCOMPARE(streamlines.size(), 2);
    // Comparing pointers shows that the first streamline is the same object, not a replacement.
    QCOMPARE(streamlines.first(), kept);
    // The new streamline took the state from the text.
    QCOMPARE(streamlines.last()->GetSeedSphereScale(), 3.5);
}

void TestPlot3DDisplayJson::isoElements()
{
    // Two ISO surfaces; the first element's names all miss, so the second
    // element takes the first surface and the third, by reference, the
    // second.
    CreateISOSurfaceSelectable(Simulation(), kPlot3DDisplayJsonViewer, false);
    const QList<CISOSurfaceSelectable *> isos = Plot3DDisplayJsonOfKind<CISOSurfaceSelectable>(SimulationId(), 4);
    QCOMPARE(isos.size(), 2);
    const QString second = m_fixture->Block(m_blocks[1])->GetNamePart(0);
    const QString reference = Base64(m_fixture->Block(m_blocks[0])->GetReference());
    QJsonObject document = Simulation()->BuildDisplayJson(kPlot3DDisplayJsonViewer);
    // An element without a matching block is passed over and uses up no surface. Names or
    // references that miss inside an element are skipped too, so the second element yields just
    // the second block and the third just the first block.
    document.insert("isoSurfaces",
                    QJsonArray{QJsonObject{{"itemNames", QJsonArray{"nobody"}}},
                               QJsonObject{{"itemNames", QJsonArray{"nobody", second}}},
                               QJsonObject{{"itemIdentifications", QJsonArray{Base64("garbage"), reference}}}});
    // Making the second ISO surface above was counted, so the counts start again here.
    m_created = m_deleted = 0;

    QVERIFY(Simulation()->ApplyViewportDisplay(document, kPlot3DDisplayJsonViewer, 1.0));
    const QList<CISOSurfaceSelectable *> after = Plot3DDisplayJsonOfKind<CISOSurfaceSelectable>(SimulationId(), 4);
    QCOMPARE(after, isos);
    QCOMPARE(m_created, 0);
    QCOMPARE(after.at(0)->GetSubjectItems(), QVector<qint64>{m_blocks[1]});
    QCOMPARE(after.at(1)->GetSubjectItems(), QVector<qint64>{m_blocks[0]});
}

// The class is declared in this source file, so its moc output has to be included after it to
// supply the meta-object code.
QTEST_MAIN(TestPlot3DDisplayJson)
#include "tst_plot3ddisplayjson.moc"
