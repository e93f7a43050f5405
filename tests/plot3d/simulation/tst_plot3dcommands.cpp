// The PLOT3D simulation's commands on one viewer's selection: surfaces,
// sections, extreme points and streamlines made from it, the enabling
// queries, the adjacent faces, delete, duplicate and undo of a command.

#include "plot3dcommandsfixture.h"
#include "../../core/itemidsteps.h"

#include "core/services/preferences.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QtTest>

namespace
{
// These are arbitrary ids. The fixture normally opens viewer 41 alone, and deleteInEveryViewer
// rebuilds it with both.
const qint64 kViewer = 41;
const qint64 kOtherViewer = 42;

// One shared registry serves all tests, so the connections made once in initTestCase stay valid
// while init swaps fixtures.
CSelectableManager *Registry()
{
    return CSelectableManager::Instance();
}

QVector<qint64> Plot3DCommandsIds(const SelectableList &list)
{
    return CSelectableManager::GetSelectableIds(list);
}

// Used where a test cares which selectables are in a list but not about their order, since the
// manager returns a selection in its own order rather than the order of the codes.
QVector<qint64> SortedIds(const SelectableList &list)
{
    QVector<qint64> ids = Plot3DCommandsIds(list);
    std::sort(ids.begin(), ids.end());
    return ids;
}
} // namespace

// QTest::addColumn needs a known metatype for PromptButton_e. The macro has to stand outside the
// anonymous namespace and before the _data functions that use the type.
Q_DECLARE_METATYPE(PromptButton_e)

class TestPlot3DCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createSurfaces_data();
    void createSurfaces();
    void createCoordinateSurface_data();
    void createCoordinateSurface();
    void coordinateSurfaceWithoutSelect();
    void createExtremePoints_data();
    void createExtremePoints();
    void createStreamline();
    void queries_data();
    void queries();
    void adjacentFaces_data();
    void adjacentFaces();
    void deleteBlocks_data();
    void deleteBlocks();
    void deleteSurfaces_data();
    void deleteSurfaces();
    void deleteInEveryViewer();
    void duplicateBlocks();
    void duplicateSurfaces_data();
    void duplicateSurfaces();
    void undoSurface();
    void newBlocksTakeUnusedIds_data();
    void newBlocksTakeUnusedIds();

private:
    ISelectable *Surface(qint64 viewerId, qint64 itemId, int face);
    // Selectables named by codes: "b1" block 1, "f1.4" face 4 of block 1,
    // "s1" a new surface on block 1, "c" a coordinate surface, "i" an ISO
    // surface, "e" extreme points, "bs1" a boundary surface on block 1.
    SelectableList Make(const QStringList &codes);

    // Shared by all tests in the class, unlike the fixture, so init has to clear its recorded
    // updates and prompt transcript. Being declared before m_fixture, it is also destroyed after
    // it.
    CCommandsEnvironment m_environment;
    std::unique_ptr<CCommandsFixture> m_fixture;
    // Selectables announced one at a time through SignalSelectableDoubleClicked, oldest first.
    // Tests compare the whole list, so a second announcement fails as surely as a missing one.
    QList<ISelectable *> m_clicked;
    // Filled by the list overload of the same signal, one entry per emission. Ids are kept instead
    // of pointers.
    QList<QVector<qint64>> m_listsClicked;
    // Item ids of the fixture's blocks, refilled by init for each test. Codes and test rows count
    // blocks from 1, so block n is m_blocks[n - 1].
    qint64 m_blocks[3] = {-1, -1, -1};
};

void TestPlot3DCommands::initTestCase()
{
    // Connected once here and not in init, which Qt Test runs before each data row: connecting
    // there would add another connection per row and count each announcement several times. The
    // signal is overloaded, so qOverload has to pick the version.
    connect(Registry(), qOverload<ISelectable *>(&CSelectableManager::SignalSelectableDoubleClicked), this,
            [this](ISelectable *s) { m_clicked.append(s); });
    connect(Registry(), qOverload<const QList<ISelectable *> &>(&CSelectableManager::SignalSelectableDoubleClicked),
            this, [this](const QList<ISelectable *> &list) { m_listsClicked.append(Plot3DCommandsIds(list)); });
}

// Builds a fresh simulation before each test function and each data row. Block n starts at x = 2n
// and is 2 long, so the blocks cover x from 0 to 2, 2 to 4 and 4 to 6, and touching faces let the
// adjacency tests walk from one to the next.
void TestPlot3DCommands::init()
{
    m_fixture.reset(new CCommandsFixture({kViewer}));
    QVERIFY(m_fixture->IsValid());
    // Three blocks in a row along x, each 2 x 3 x 2 cells of spacing 1.
    for (int n = 0; n < 3; ++n)
        m_blocks[n] = m_fixture->AddBlock(IVector3D(3, 4, 3), DVector3D(2.0 * n, 0, 0));
    // Cleared after the blocks are added, so that whatever the setup reported does not count as an
    // effect of the command under test.
    m_clicked.clear();
    m_listsClicked.clear();
    m_environment.window.updates.clear();
    m_environment.prompt.ClearTranscript();
}

// Runs even when a test returned early on a failed check. The preference outlives the fixture, so
// the face number set by createSurfaces has to be put back to 4 or later tests would start from
// it.
void TestPlot3DCommands::cleanup()
{
    m_fixture.reset();
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.DefaultFace"), 4, 4);
}

// The new surface is not stored or registered by the caller: tests find it afterwards in the
// registry by its id, or through OfBlock, and do not delete it themselves.
ISelectable *TestPlot3DCommands::Surface(qint64 viewerId, qint64 itemId, int face)
{
    return new CSurfaceSelectable(CBlock::kSurfaceMask, m_fixture->SimulationId(), viewerId, itemId, face, true);
}

// Block and face codes look up what the fixture already has, so repeating them yields the same
// selectables. The other codes create a new selectable on each call, so two calls with "s1" leave
// two surfaces on block 1. For "f3.5" the character after the f gives block 3, thus m_blocks[2],
// and the text from position 3 gives face 5; block numbers must therefore be a single digit.
SelectableList TestPlot3DCommands::Make(const QStringList &codes)
{
    const qint64 simulationId = m_fixture->SimulationId();
    SelectableList list;
    for (const QString &code : codes) {
        ISelectable *s = nullptr;
        // Has to be tested before the plain "b" prefix. Otherwise "bs2" would be read as a block
        // with the number "s2", which toInt turns into 0, giving index -1.
        if (code.startsWith(QLatin1String("bs")))
            s = new CSurfaceSelectable(CBlock::kBoundaryMask, simulationId, kViewer,
                                       m_blocks[code.mid(2).toInt() - 1], 0, true);
        else if (code.startsWith(QLatin1Char('b')))
            s = m_fixture->Main(kViewer, m_blocks[code.mid(1).toInt() - 1]);
        else if (code.startsWith(QLatin1Char('f')))
            s = m_fixture->Face(kViewer, m_blocks[code.mid(1, 1).toInt() - 1], code.mid(3).toInt());
        else if (code.startsWith(QLatin1Char('s')))
            s = Surface(kViewer, m_blocks[code.mid(1).toInt() - 1], 3);
        else if (code == QLatin1String("c"))
            s = new CCoordinateSurfaceSelectable(2, simulationId, kViewer, -1, true);
        else if (code == QLatin1String("i"))
            s = Registry()->GetSelectable(kViewer, -1,
                                          CreateISOSurfaceSelectable(m_fixture->Simulation(), kViewer, false));
        else if (code == QLatin1String("e"))
            s = new CExtremePointSelectable(32, simulationId, kViewer, -1, true);
        // A code that yields nothing is dropped silently. The positions in the list then no longer
        // match the codes, which matters to tests that use chosen.at with an index.
        if (s)
            list.append(s);
    }
    return list;
}

// A selected block asks for the preferred face and a selected face for itself. With preference 4,
// "b1" and "f1.2" give faces 4 and 2 of block 1, while "f1.4" and "b1" name the same face and give
// one surface. "f3.5" before "f2.0" still comes out with block 2 first. The third number of each
// vector is unused.
void TestPlot3DCommands::createSurfaces_data()
{
    QTest::addColumn<qint64>("defaultFace");
    QTest::addColumn<QStringList>("selection");
    // (block number, face) per surface, in order.
    QTest::addColumn<QVector<IVector3D>>("expected");

    QTest::newRow("block and another face")
        << qint64(4) << QStringList{"b1", "f1.2"} << QVector<IVector3D>{{1, 4, 0}, {1, 2, 0}};
    QTest::newRow("block and its default face") << qint64(4) << QStringList{"f1.4", "b1"}
                                                << QVector<IVector3D>{{1, 4, 0}};
    QTest::newRow("preferred face") << qint64(1) << QStringList{"b2", "b3"}
                                    << QVector<IVector3D>{{2, 1, 0}, {3, 1, 0}};
    QTest::newRow("faces of two blocks") << qint64(4) << QStringList{"f3.5", "f2.0"}
                                         << QVector<IVector3D>{{2, 0, 0}, {3, 5, 0}};
    QTest::newRow("nothing to work on") << qint64(4) << QStringList{"c"} << QVector<IVector3D>();
}

void TestPlot3DCommands::createSurfaces()
{
    QFETCH(qint64, defaultFace);
    QFETCH(QStringList, selection);
    QFETCH(QVector<IVector3D>, expected);
    CPreferences::Instance()->SetInt64(QStringLiteral("Data.DefaultFace"), defaultFace, 4);
    const SelectableList before = Make(selection);
    m_fixture->Select(kViewer, before);
    // Making and selecting the selectables may already have requested redraws. Clearing here
    // leaves the update check at the end to the command alone.
    m_environment.window.updates.clear();

    m_fixture->Simulation()->CreateSurfaces(kViewer);

    // The selection follows the manager's order (block items, then faces).
    SelectableList made;
    // Surfaces are gathered from all three blocks, not just the expected ones, so a surface made
    // on a wrong block shows up as a wrong count.
    for (int n = 0; n < 3; ++n)
        made += m_fixture->OfBlock(kViewer, m_blocks[n], CBlock::kSurfaceMask);
    QCOMPARE(made.size(), expected.size());
    // With nothing to work on, the command must leave the previous selection as it was and
    // announce nothing. Otherwise the new surfaces replace the selection.
    if (expected.isEmpty()) {
        QCOMPARE(m_fixture->Selected(kViewer), before);
        QVERIFY(m_clicked.isEmpty());
    } else {
        QCOMPARE(m_fixture->Selected(kViewer).size(), expected.size());
    }
    ISelectable *last = nullptr;
    for (const IVector3D &entry : expected) {
        const qint64 itemId = m_blocks[entry.x - 1];
        const SelectableList surfaces = m_fixture->OfBlock(kViewer, itemId, CBlock::kSurfaceMask);
        ISelectable *found = nullptr;
        for (ISelectable *s : surfaces) {
            if (dynamic_cast<CSurfaceSelectable *>(s)->GetFaceNumber() == entry.y)
                found = s;
        }
        QVERIFY2(found, qPrintable(QStringLiteral("block %1 face %2").arg(entry.x).arg(entry.y)));
        QVERIFY(found->IsSelected());
        QCOMPARE(found->GetParent(), m_fixture->Main(kViewer, itemId));
        QVERIFY(found->IsSubItem());
        QCOMPARE(found->GetDisplayType(), 1);
        // Keeps the surface with the highest id among those found. However many surfaces are made,
        // just this one may be announced: for blocks 2 and 3 that is a single entry in m_clicked,
        // not two.
        last = last && last->GetSelectableId() > found->GetSelectableId() ? last : found;
    }
    if (last)
        QCOMPARE(m_clicked, QList<ISelectable *>{last});
    // Checked for all rows, so a redraw of the viewer is expected even when no surface was made.
    QVERIFY(m_environment.window.updates.contains(QStringLiteral("%1 0 1").arg(kViewer)));
}

// Selectables that a plane cannot cut are passed over: from "f2.1", "b3", "e" the first two become
// subjects. If none is left, as with "e" alone, the section falls back to all blocks, just as with
// an empty selection.
void TestPlot3DCommands::createCoordinateSurface_data()
{
    QTest::addColumn<QStringList>("selection");
    // Indices into the selection of the expected subjects; empty: every block.
    QTest::addColumn<QVector<int>>("subjects");

    QTest::newRow("nothing selected") << QStringList() << QVector<int>();
    QTest::newRow("no plane subject") << QStringList{"e"} << QVector<int>();
    QTest::newRow("a face and a block") << QStringList{"f2.1", "b3", "e"} << QVector<int>{0, 1};
    QTest::newRow("an ISO surface") << QStringList{"e", "i"} << QVector<int>{1};
}

void TestPlot3DCommands::createCoordinateSurface()
{
    QFETCH(QStringList, selection);
    QFETCH(QVector<int>, subjects);
    const SelectableList chosen = Make(selection);
    m_fixture->Select(kViewer, chosen);
    QVector<qint64> expected;
    // An empty index list stands for the fallback, so the expected subjects are the main
    // selectables of the three blocks in the order they were added.
    if (subjects.isEmpty()) {
        for (qint64 block : m_blocks)
            expected.append(m_fixture->Main(kViewer, block)->GetSelectableId());
    } else {
        // In the manager's order: block items are filed before their faces.
        for (int at : subjects)
            expected.append(chosen.at(at)->GetSelectableId());
    }

    const qint64 id = m_fixture->Simulation()->CreateCoordinateSurface(kViewer, true);
    auto *section = dynamic_cast<CCoordinateSurfaceSelectable *>(Registry()->GetSelectable(kViewer, -1, id));
    QVERIFY(section);
    QCOMPARE(section->GetMask(), qint64(2));
    QCOMPARE(section->GetItemId(), qint64(-1));
    QCOMPARE(section->GetIntersector()->GetSubjects(), expected);
    // The expected normal follows the longest of these extents, here x. It is checked for the
    // fallback rows alone, because other subjects have other extents.
    if (subjects.isEmpty()) {
        // The three blocks span 6 along x, 3 along y and 2 along z.
        QCOMPARE(section->GetIntersector()->GetNormal(), DVector3D(1, 0, 0));
    }
    QCOMPARE(m_fixture->Selected(kViewer), SelectableList{section});
    QCOMPARE(m_clicked, QList<ISelectable *>{section});
}

// Without select the command ignores the selection altogether: block 1 is selected, yet the
// section gets no subjects, is not selected itself and is not announced.
void TestPlot3DCommands::coordinateSurfaceWithoutSelect()
{
    m_fixture->Select(kViewer, Make({"b1"}));
    const qint64 id = m_fixture->Simulation()->CreateCoordinateSurface(kViewer, false);
    auto *section = dynamic_cast<CCoordinateSurfaceSelectable *>(Registry()->GetSelectable(kViewer, -1, id));
    QVERIFY(section);
    QVERIFY(section->GetIntersector()->GetSubjects().isEmpty());
    QVERIFY(!section->IsSelected());
    QVERIFY(m_clicked.isEmpty());
}

// Surfaces and sections can be subjects here but ISO surfaces cannot, so "i" alone falls back to
// all blocks. The fallback belongs to the select case: without select an empty selection gives no
// subjects, while a selected block is still taken.
void TestPlot3DCommands::createExtremePoints_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<bool>("select");
    // Indices into the selection; {-1}: every block; empty: none.
    QTest::addColumn<QVector<int>>("subjects");

    QTest::newRow("nothing selected") << QStringList() << true << QVector<int>{-1};
    QTest::newRow("only an ISO surface") << QStringList{"i"} << true << QVector<int>{-1};
    QTest::newRow("surface and section") << QStringList{"s2", "c", "i"} << true << QVector<int>{0, 1};
    QTest::newRow("without select, nothing selected") << QStringList() << false << QVector<int>();
    QTest::newRow("without select, a block") << QStringList{"i", "b2"} << false << QVector<int>{1};
}

void TestPlot3DCommands::createExtremePoints()
{
    QFETCH(QStringList, selection);
    QFETCH(bool, select);
    QFETCH(QVector<int>, subjects);
    const SelectableList chosen = Make(selection);
    m_fixture->Select(kViewer, chosen);
    QVector<qint64> expected;
    // The marker has to be recognised before the loop below, which would otherwise use -1 as an
    // index into the selection.
    if (subjects == QVector<int>{-1}) {
        for (qint64 block : m_blocks)
            expected.append(m_fixture->Main(kViewer, block)->GetSelectableId());
    } else {
        for (int at : subjects)
            expected.append(chosen.at(at)->GetSelectableId());
    }

    const qint64 id = m_fixture->Simulation()->CreateExtremePoints(kViewer, select);
    auto *points = dynamic_cast<CExtremePointSelectable *>(Registry()->GetSelectable(kViewer, -1, id));
    QVERIFY(points);
    QCOMPARE(points->GetMask(), qint64(32));
    QCOMPARE(points->GetSubjects(), expected);
    if (select) {
        QCOMPARE(m_fixture->Selected(kViewer), SelectableList{points});
        QCOMPARE(m_clicked, QList<ISelectable *>{points});
    } else {
        // Without select the earlier selection must survive. It is compared by sorted ids because
        // the manager may return it in another order than the codes.
        QCOMPARE(SortedIds(m_fixture->Selected(kViewer)), SortedIds(chosen));
        QVERIFY(m_clicked.isEmpty());
    }
}

// Nothing is selected beforehand and the new streamline starts without seeds. The clicks are
// cleared in each pass so that the second one counts its own announcement.
void TestPlot3DCommands::createStreamline()
{
    for (bool select : {false, true}) {
        m_clicked.clear();
        const qint64 id = m_fixture->Simulation()->CreateStreamline(kViewer, select);
        auto *line = dynamic_cast<CStreamlineSelectable *>(Registry()->GetSelectable(kViewer, -1, id));
        QVERIFY(line);
        QCOMPARE(line->GetMask(), qint64(64));
        QCOMPARE(line->GetSeedCount(), 0);
        QCOMPARE(line->IsSelected(), select);
        QCOMPARE(m_clicked.size(), select ? 1 : 0);
    }
}

// Each row gives the four answers for one selection. Several blocks can be modified together but
// two surfaces cannot; bare faces can neither be modified, deleted nor duplicated; a boundary
// surface can be deleted but not duplicated; and a section cannot be transformed, unlike the
// surfaces and faces that belong to a block.
void TestPlot3DCommands::queries_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("transform");

    // What stands on a block moves with it.
    QTest::newRow("several blocks") << QStringList{"b1", "b3"} << true << true << false << true;
    QTest::newRow("one surface") << QStringList{"s1"} << true << true << true << true;
    QTest::newRow("two surfaces") << QStringList{"s1", "s2"} << false << true << true << true;
    QTest::newRow("one section") << QStringList{"c"} << true << true << true << false;
    QTest::newRow("faces") << QStringList{"f1.0", "f2.1"} << false << false << false << true;
    QTest::newRow("one face") << QStringList{"f1.0"} << false << false << false << true;
    QTest::newRow("block and surface") << QStringList{"b1", "s2"} << false << false << true << true;
    QTest::newRow("boundary surface") << QStringList{"bs1"} << true << true << false << true;
    QTest::newRow("empty") << QStringList() << false << false << false << false;
}

void TestPlot3DCommands::queries()
{
    QFETCH(QStringList, selection);
    QFETCH(bool, modify);
    const SelectableList chosen = Make(selection);
    m_fixture->Select(kViewer, chosen);
    CPlot3DSimulation *simulation = m_fixture->Simulation();
    QCOMPARE(simulation->CanActivateSelection(kViewer), modify);
    // QTEST compares with the named column of the current row, which is why these three columns
    // are not fetched above.
    QTEST(simulation->CanDeleteSelection(kViewer), "remove");
    QTEST(simulation->CanDuplicateSelection(kViewer), "duplicate");
    QTEST(simulation->CanTransformSelection(kViewer), "transform");

    // The docks get the selection only when it may be modified.
    simulation->ActivateSelection(kViewer);
    QCOMPARE(m_listsClicked.size(), modify ? 1 : 0);
    if (modify) {
        // A copy is sorted, since the order in which the selection is handed over is not part of
        // the check.
        QVector<qint64> ids = m_listsClicked.first();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, SortedIds(chosen));
    }
}

// The chain is followed from block to block through visible faces. With "f2.4" hidden, "f3.4" is
// visible but out of reach from block 1, so "f1.4" stays alone. With "f3.2" hidden, the walk from
// "f1.2" still takes "f2.2". A selection without faces is left unchanged.
void TestPlot3DCommands::adjacentFaces_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("expected");

    // The K-min faces of the blocks in a row continue one another.
    QTest::newRow("a chain of three") << QStringList{"f1.4"} << QStringList() << QStringList{"f1.4", "f2.4", "f3.4"};
    QTest::newRow("from the middle") << QStringList{"f2.4"} << QStringList() << QStringList{"f1.4", "f2.4", "f3.4"};
    QTest::newRow("hidden neighbour ends the chain") << QStringList{"f1.4"} << QStringList{"f2.4"}
                                                     << QStringList{"f1.4"};
    QTest::newRow("hidden far end") << QStringList{"f1.2"} << QStringList{"f3.2"} << QStringList{"f1.2", "f2.2"};
    QTest::newRow("no face selected") << QStringList{"b1"} << QStringList() << QStringList{"b1"};
}

void TestPlot3DCommands::adjacentFaces()
{
    QFETCH(QStringList, selection);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, expected);
    for (ISelectable *s : Make(hidden))
        s->SetVisible(false, false);
    m_fixture->Select(kViewer, Make(selection));

    m_fixture->Simulation()->SelectAdjacent(kViewer);

    // Calling Make again is harmless here because these rows use block and face codes alone, which
    // return the existing selectables.
    QCOMPARE(SortedIds(m_fixture->Selected(kViewer)), SortedIds(Make(expected)));
}

// The batch row queues Yes and still expects the blocks to stay. If the command did ask, the
// answer would delete them, so the row shows that batch mode decides on No without a prompt.
void TestPlot3DCommands::deleteBlocks_data()
{
    QTest::addColumn<PromptButton_e>("answer");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("removed");

    QTest::newRow("yes") << PromptButton_Yes << false << true;
    QTest::newRow("no") << PromptButton_No << false << false;
    QTest::newRow("batch takes no") << PromptButton_Yes << true << false;
}

void TestPlot3DCommands::deleteBlocks()
{
    QFETCH(PromptButton_e, answer);
    QFETCH(bool, batch);
    QFETCH(bool, removed);
    CPlot3DSimulation *simulation = m_fixture->Simulation();
    simulation->SetBool(QStringLiteral("IsBatchMode"), batch, false);
    const SelectableList chosen = Make({"b1", "s3", "b2", "c"});
    // Ids are noted before the command runs, because a pointer could not be checked safely if the
    // selectable had been deleted. The surface stands on block 3, which is not selected, so
    // deleting blocks 1 and 2 gives no reason for it to go.
    const qint64 surfaceId = chosen.at(1)->GetSelectableId();
    const qint64 sectionId = chosen.at(3)->GetSelectableId();
    m_fixture->Select(kViewer, chosen);
    m_environment.prompt.QueueButton(answer);

    simulation->DeleteSelection(kViewer);

    if (batch) {
        QVERIFY(m_environment.prompt.Transcript().isEmpty());
    } else {
        QCOMPARE(m_environment.prompt.Transcript().size(), 1);
        const CScriptedPromptService::SAsked &asked = m_environment.prompt.Transcript().first();
        QCOMPARE(asked.title, QStringLiteral("Delete Items"));
        QCOMPARE(asked.icon, PromptIcon_Warning);
        // The count covers the two blocks, not all four selected selectables.
        QCOMPARE(asked.text, QStringLiteral("Would you like to delete the selected items from the simulation? "
                                            "[2 items selected]"));
    }
    const QVector<qint64> remaining =
        removed ? QVector<qint64>{m_blocks[2]} : QVector<qint64>{m_blocks[0], m_blocks[1], m_blocks[2]};
    QCOMPARE(simulation->GetItemIdsOfKind(0), remaining);
    // Only items go: the other selected selectables stay.
    QVERIFY(Registry()->GetSelectable(kViewer, -1, surfaceId));
    QVERIFY(Registry()->GetSelectable(kViewer, -1, sectionId));
}

// The first row queues No and still expects deletion, which proves that no question was asked. In
// the others the number counts boundary surfaces alone: "s1", "bs2", "bs3" gives 2. One No keeps
// the whole selection, including the ordinary surface "s2".
void TestPlot3DCommands::deleteSurfaces_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<PromptButton_e>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("surfaces go unasked") << QStringList{"s1", "s2", "c", "i", "e"} << PromptButton_No << QString()
                                         << true;
    QTest::newRow("boundary surfaces asked, yes")
        << QStringList{"s1", "bs2", "bs3"} << PromptButton_Yes
        << "Would you like to delete the selected boundary surfaces? [2 items selected]" << true;
    QTest::newRow("boundary surfaces asked, no")
        << QStringList{"bs1", "s2"} << PromptButton_No
        << "Would you like to delete the selected boundary surfaces? [1 items selected]" << false;
}

void TestPlot3DCommands::deleteSurfaces()
{
    QFETCH(QStringList, selection);
    QFETCH(PromptButton_e, answer);
    QFETCH(QString, question);
    QFETCH(bool, deleted);
    const SelectableList chosen = Make(selection);
    const QVector<qint64> ids = Plot3DCommandsIds(chosen);
    m_fixture->Select(kViewer, chosen);
    m_environment.prompt.QueueButton(answer);
    m_environment.window.updates.clear();

    m_fixture->Simulation()->DeleteSelection(kViewer);
    // Objects released with deleteLater wait for an event loop, which is not running inside the
    // test. Sending the deferred deletes by hand makes them disappear before the registry is
    // asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (question.isEmpty()) {
        QVERIFY(m_environment.prompt.Transcript().isEmpty());
    } else {
        QCOMPARE(m_environment.prompt.Transcript().size(), 1);
        QCOMPARE(m_environment.prompt.Transcript().first().title, QStringLiteral("Delete Boundary Surfaces"));
        QCOMPARE(m_environment.prompt.Transcript().first().text, question);
    }
    for (qint64 id : ids)
        QCOMPARE(Registry()->GetSelectable(kViewer, -1, id) == nullptr, deleted);
    // Deleting surfaces must not touch what they stand on: the three blocks remain, each with its
    // six faces.
    QCOMPARE(m_fixture->Simulation()->GetItemCount(), 3);
    for (qint64 block : m_blocks)
        QCOMPARE(m_fixture->OfBlock(kViewer, block, CBlock::kFaceMask).size(), 6);
    // The selectables gone redraw their view on their own afterwards.
    if (deleted)
        QVERIFY(m_environment.window.updates.contains(QStringLiteral("%1 0 1").arg(kViewer)));
}

// Viewer id -1 applies the command to the selection of each viewer. Per viewer one surface is
// selected and one is not, so the test also shows that unselected surfaces stay.
void TestPlot3DCommands::deleteInEveryViewer()
{
    // The old fixture has to be gone before the new one is built. With the second reset alone, the
    // new fixture would be constructed while the old one still existed.
    m_fixture.reset();
    m_fixture.reset(new CCommandsFixture({kViewer, kOtherViewer}));
    const qint64 block = m_fixture->AddBlock(IVector3D(2, 2, 2));
    const qint64 simulationId = m_fixture->SimulationId();
    QVector<qint64> ids;
    for (qint64 viewer : {kViewer, kOtherViewer}) {
        ISelectable *kept = Surface(viewer, block, 1);
        ISelectable *gone = Surface(viewer, block, 0);
        Registry()->SetSelected(viewer, simulationId, {gone});
        // The ids end up as kept and gone for the first viewer at 0 and 1, then kept and gone for
        // the second at 2 and 3.
        ids << kept->GetSelectableId() << gone->GetSelectableId();
    }
    m_fixture->Simulation()->DeleteSelection(-1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Registry()->GetSelectable(kViewer, -1, ids[0]));
    QVERIFY(!Registry()->GetSelectable(kViewer, -1, ids[1]));
    QVERIFY(Registry()->GetSelectable(kOtherViewer, -1, ids[2]));
    QVERIFY(!Registry()->GetSelectable(kOtherViewer, -1, ids[3]));
    QVERIFY(m_environment.prompt.Transcript().isEmpty());
}

// The selected face adds nothing when blocks are copied, so three blocks and two copies make 5.
// The copies follow the originals in the id list, at 3 and 4, and the first name part of each
// still carries the id of its source.
void TestPlot3DCommands::duplicateBlocks()
{
    CPlot3DSimulation *simulation = m_fixture->Simulation();
    m_fixture->Select(kViewer, Make({"b1", "b3", "f2.0"}));
    simulation->DuplicateSelection(kViewer);
    const QVector<qint64> ids = simulation->GetItemIdsOfKind(0);
    QCOMPARE(ids.size(), 5);
    for (int n : {3, 4})
        QCOMPARE(simulation->GetItem(ids.at(n), -1)->GetDimensions(), IVector3D(3, 4, 3));
    QCOMPARE(simulation->GetItem(ids.at(3), -1)->GetNamePart(0), QStringLiteral("Block %1").arg(m_blocks[0]));
    QCOMPARE(simulation->GetItem(ids.at(4), -1)->GetNamePart(0), QStringLiteral("Block %1").arg(m_blocks[2]));
}

void TestPlot3DCommands::duplicateSurfaces_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<bool>("single");

    QTest::newRow("one surface") << QStringList{"s2"} << true;
    QTest::newRow("two surfaces and a section") << QStringList{"s1", "s3", "c"} << false;
}

void TestPlot3DCommands::duplicateSurfaces()
{
    QFETCH(QStringList, selection);
    QFETCH(bool, single);
    const SelectableList chosen = Make(selection);
    auto *source = dynamic_cast<CSurfaceSelectable *>(chosen.first());
    // Changes the source after it was constructed, so that the comparison of the range ends below
    // covers a setting and not just constructor values.
    source->SetRangeEnd(0, 2);
    m_fixture->Select(kViewer, chosen);
    const qint64 item = source->GetItemId();

    m_fixture->Simulation()->DuplicateSelection(kViewer);

    QCOMPARE(m_fixture->Simulation()->GetItemCount(), 3);
    for (const ISelectable *s : chosen) {
        // The section in the selection has no block to count on and is skipped. Each selected
        // surface must now share its block with exactly one copy.
        if (s->GetMask() == CBlock::kSurfaceMask)
            QCOMPARE(m_fixture->OfBlock(kViewer, s->GetItemId(), CBlock::kSurfaceMask).size(), 2);
    }
    const SelectableList surfaces = m_fixture->OfBlock(kViewer, item, CBlock::kSurfaceMask);
    // The copy is taken as the last surface on the block, and the check below guards against
    // getting the source back.
    auto *copy = dynamic_cast<CSurfaceSelectable *>(surfaces.last());
    QVERIFY(copy && copy != source);
    QCOMPARE(copy->GetPositions(), source->GetPositions());
    QCOMPARE(copy->GetRangeEnd(), source->GetRangeEnd());
    QCOMPARE(copy->GetDirection(), source->GetDirection());
    // A single copy takes over the selection and is announced. With several sources the selection
    // stays on them and nothing is announced.
    if (single) {
        QCOMPARE(m_fixture->Selected(kViewer), SelectableList{copy});
        QCOMPARE(m_clicked, QList<ISelectable *>{copy});
    } else {
        QCOMPARE(SortedIds(m_fixture->Selected(kViewer)), SortedIds(chosen));
        QVERIFY(m_clicked.isEmpty());
    }
    // Sections are not copied by this command.
    QCOMPARE(Registry()->GetSelectables(kViewer, m_fixture->SimulationId(), 2, false).size(), single ? 0 : 1);
}

void TestPlot3DCommands::undoSurface()
{
    CPlot3DSimulation *simulation = m_fixture->Simulation();
    // Taken before the surface exists and compared again after the redo, when the surface is back.
    // The two being equal means that the saved record does not include such surfaces.
    const QByteArray record = simulation->Save();
    m_fixture->Select(kViewer, Make({"b2"}));
    // BeginChange and EndChange bracket the command so that it becomes a single undo step, which
    // the count of 1 confirms.
    simulation->BeginChange();
    simulation->CreateSurfaces(kViewer);
    simulation->EndChange(false);
    QCOMPARE(simulation->GetUndoCount(), 1);
    QCOMPARE(m_fixture->OfBlock(kViewer, m_blocks[1], CBlock::kSurfaceMask).size(), 1);

    simulation->Undo();
    // The surface removed by the undo may still await deferred deletion, so this has to run before
    // the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_fixture->OfBlock(kViewer, m_blocks[1], CBlock::kSurfaceMask).size(), 0);
    QCOMPARE(simulation->GetItemIdsOfKind(0), QVector<qint64>({m_blocks[0], m_blocks[1], m_blocks[2]}));

    simulation->Redo();
    // Looked up afresh, because the surface made before the undo is gone. Its face 4 and display
    // type 1 show that the redo restores the surface's settings as well as its existence.
    const SelectableList again = m_fixture->OfBlock(kViewer, m_blocks[1], CBlock::kSurfaceMask);
    QCOMPARE(again.size(), 1);
    QCOMPARE(dynamic_cast<CSurfaceSelectable *>(again.first())->GetFaceNumber(), qint64(4));
    QCOMPARE(again.first()->GetDisplayType(), 1);
    QCOMPARE(simulation->Save(), record);
}

void TestPlot3DCommands::newBlocksTakeUnusedIds_data()
{
    // Blocks are not in the undo steps, and the fixture's blocks come from
    // no file a reopened simulation could read again.
    ItemIdSteps::AddRows({QStringLiteral("block copy")}, {QStringLiteral("undo"), QStringLiteral("reopen")});
}

// Duplicate and Delete each in one undo step, as the window runs them.
void TestPlot3DCommands::newBlocksTakeUnusedIds()
{
    CPlot3DSimulation *simulation = m_fixture->Simulation();
    ItemIdSteps::SCommands commands;
    commands.simulation = [simulation] { return simulation; };
    // Copies block 3 and returns the id of the copy, or -1 unless exactly one block was added at
    // the end of the list. With ids a, b, c before and a, b, c, d after, the result is d. The
    // source is the same on each call, so block 3 must still be there.
    commands.add = [this, simulation] {
        const QVector<qint64> before = simulation->GetItemIdsOfKind(0);
        m_fixture->Select(kViewer, {m_fixture->Main(kViewer, m_blocks[2])});
        simulation->BeginChange();
        simulation->DuplicateSelection(kViewer);
        simulation->EndChange(false);
        const QVector<qint64> after = simulation->GetItemIdsOfKind(0);
        return after.size() == before.size() + 1 && after.last() != before.last() ? after.last() : qint64(-1);
    };
    // Selecting the one block replaces any earlier selection, so nothing else is deleted. Deleting
    // blocks asks for confirmation, so the Yes has to be queued before DeleteSelection.
    commands.remove = [this, simulation](qint64 itemId) {
        m_fixture->Select(kViewer, {m_fixture->Main(kViewer, itemId)});
        m_environment.prompt.QueueButton(PromptButton_Yes);
        simulation->BeginChange();
        simulation->DeleteSelection(kViewer);
        simulation->EndChange(false);
    };
    ItemIdSteps::Run(commands);
}

// The test class is declared in this source file, so its moc output has to be included here, after
// the class, for the signals and slots to link.
QTEST_MAIN(TestPlot3DCommands)
#include "tst_plot3dcommands.moc"
