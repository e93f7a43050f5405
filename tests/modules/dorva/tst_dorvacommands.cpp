// The Dorva simulation's commands on one viewer's selection: deleting what
// is selected, the selection questions and the highlight rule, and the
// post-processing objects made from the selection.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"
#include "../../core/itemidsteps.h"

#include "core/services/preferences.h"
#include "grid/cgnsunsgrid.h"
#include "grid/gridmanager.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredbcselectable.h"
#include "modules/unstructured/unstructuredgridunder.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/planeintersectorgrid.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace
{
using namespace UnsFixture;

// Both ids are passed to CShown in init, so the simulation has two viewers and a test can check
// that a command on one leaves the other alone.
const qint64 kCommandViewer = 101;
const qint64 kOtherCommandViewer = 102;

// Takes the ids by value, so the caller's vector keeps its order. Tests compare subject ids
// through this where the order of the subjects doesn't matter.
QVector<qint64> Sorted(QVector<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}
} // namespace

// Lets PromptButton_e travel through QVariant, which addColumn and QFETCH need for the "answer"
// column of deleteBlocks. The macro specializes a Qt template, so it must stay outside the unnamed
// namespace.
Q_DECLARE_METATYPE(PromptButton_e)

class TestDorvaCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function, and around each data row of one.
    // The rows therefore start from a new simulation and don't see each other's deletions.
    void init();
    void cleanup();

    void deleteWithoutBlocks();
    void deleteBlocks_data();
    void deleteBlocks();
    void deleteInBatchMode();
    void deleteInEveryViewer_data();
    void deleteInEveryViewer();
    void predicates_data();
    void predicates();
    void highlight_data();
    void highlight();
    void coordinateSurface_data();
    void coordinateSurface();
    void coordinateSurfaceWithoutSelect();
    void isoSurface_data();
    void isoSurface();
    void extremePoints_data();
    void extremePoints();
    void streamline_data();
    void streamline();
    void newBlocksTakeUnusedIds_data();
    void newBlocksTakeUnusedIds();

private:
    // Selectables named by codes, made in the viewer: "b1" the block
    // selectable of block n, "w1" the "wall" boundary condition of block n,
    // "c" a coordinate surface, "i" an ISO surface, "e" extreme points,
    // "t" a streamline, "l" the log item's selectable.
    SelectableList Make(const QStringList &codes, qint64 viewerId = kCommandViewer);
    // Sets the selection directly in the registry, without going through a command, so a test's
    // starting point doesn't depend on the code it checks.
    void Select(const SelectableList &list, qint64 viewerId = kCommandViewer) const
    {
        Registry()->SetSelected(viewerId, m_simulation->GetSimulationId(), list);
    }
    // With -1 as the last argument the result isn't limited to one kind: the tests read back
    // surfaces of mask 4 and 8 and a streamline of mask 64 through the same call.
    SelectableList Selected(qint64 viewerId = kCommandViewer) const
    {
        return Registry()->GetSelectedSelectables(viewerId, m_simulation->GetSimulationId(), -1);
    }
    // Looks a selectable up afresh by its id. Tests that delete keep ids and ask here again,
    // because a pointer taken before the deletion may no longer be used.
    ISelectable *Resolve(qint64 selectableId, qint64 viewerId = kCommandViewer) const
    {
        return Registry()->GetSelectable(viewerId, m_simulation->GetSimulationId(), selectableId);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    // Tests read its scripted prompt and its window's list of updates.
    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not deleted by this class. It is handed to m_shown, and both cleanup and the reopen step
    // reset m_shown before they drop or replace this pointer.
    CTestDorvaSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    // Item ids in creation order. The codes of Make count from 1, so "b1" and "w1" stand for
    // m_blocks[0].
    qint64 m_blocks[3] = {-1, -1, -1};
    qint64 m_log = -1;
};

void TestDorvaCommands::init()
{
    // Comes first because the grid files and the log path below are placed in this directory.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CTestDorvaSimulation;
    // The simulation is put into both viewers before any block exists, so CreateSelectables(-1)
    // further down already finds the viewers whose selectables the tests ask for.
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kCommandViewer, kOtherCommandViewer});
    // Three blocks of the box, side by side along x, each with a wall and an inlet.
    for (int n = 0; n < 3; ++n) {
        // The shift along x is 3.0 * n, which places the three blocks at offsets 0, 3 and 6.
        SZone zone = BoxZone();
        for (DVector3D &p : zone.points)
            p.x += 3.0 * n;
        const QString path = m_dir->filePath(QStringLiteral("block%1.cgns").arg(n));
        QVERIFY(WriteCgns(path, {zone}));
        m_blocks[n] = m_simulation->CreateItem(0, -1, false, -1, -1, 0);
        auto *block = dynamic_cast<CUnsBlock *>(m_simulation->GetItem(m_blocks[n], -1));
        // The file is written and its name set before RegisterGrid, which takes no path of its own
        // and so depends on the name the block already has.
        block->SetGridAbsoluteFileName(path);
        block->RegisterGrid();
        // The wall is added before the inlet because Make asks GetBCSelectables for 1 and takes
        // the first result as the block's wall. Swapping the two would change what the "w" codes
        // mean.
        block->AddBC(QStringLiteral("wall"), 0, false);
        block->AddBC(QStringLiteral("inlet"), 4, false);
        // Follows both AddBC calls, so that the block's boundary conditions have selectables too,
        // which the "w" codes pick up.
        block->CreateSelectables(-1);
    }
    // The fourth item, after the three blocks. This is why the tests expect an item count of 4,
    // and id 4 as the one left once the blocks are deleted. The test itself writes no none.log.
    m_log = m_simulation->AddLogItem(QStringLiteral("convergence"), m_dir->filePath(QStringLiteral("none.log")));
    // Clearing comes last, so that the transcript and the updates a test examines come from its
    // own commands and not from this setup.
    m_environment.prompt.ClearTranscript();
    m_environment.window.updates.clear();
}

void TestDorvaCommands::cleanup()
{
    // The simulation's views go first, while the directory with its grid files still exists. The
    // directory is removed only after that.
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
    // The preferences are one instance for the whole process. Without this reset, the values set
    // by a row of highlight would carry over into the tests that follow.
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetBool(QStringLiteral("Display.HighlightSelectInAnalyze"), false, false);
    preferences->SetBool(QStringLiteral("Display.HighlightSelectOutline"), false, false);
    preferences->ApplyDisplayPreferences();
}

// Returns the selectables in the order of the codes, which extremePoints relies on to match a code
// with its object. Codes "b", "w" and "l" fetch what already exists, while "c", "i", "e" and "t"
// make a new object at each call.
SelectableList TestDorvaCommands::Make(const QStringList &codes, qint64 viewerId)
{
    SelectableList made;
    for (const QString &code : codes) {
        // For "b2", mid(1) is "2" and n becomes 1, the second block. One-letter codes get n = 0
        // and don't use the block. Codes "b" and "w" need a number from 1 to 3.
        const int n = code.size() > 1 ? code.mid(1).toInt() - 1 : 0;
        auto *block = n >= 0 && n < 3 ? dynamic_cast<CUnsBlock *>(m_simulation->GetItem(m_blocks[n], -1)) : nullptr;
        // Stays -1 for the codes that append an existing selectable directly. The creating codes
        // set it, and the object is then resolved and appended once, after the branches. They pass
        // false so that making an object leaves the selection to Select.
        qint64 id = -1;
        if (code.startsWith('b'))
            made.append(block->GetSelectable(viewerId));
        else if (code.startsWith('w'))
            made.append(block->GetBCSelectables(viewerId, 1).first());
        else if (code == QLatin1String("l"))
            made.append(m_simulation->GetItem(m_log, -1)->GetSelectable(viewerId));
        else if (code == QLatin1String("c"))
            id = m_simulation->CreateCoordinateSurfaceSelectable(viewerId, false);
        else if (code == QLatin1String("i"))
            id = m_simulation->CreateISOSurfaceSelectable(viewerId, false);
        else if (code == QLatin1String("e"))
            id = m_simulation->CreateExtremePoints(viewerId, false);
        else if (code == QLatin1String("t"))
            id = m_simulation->CreateStreamlineSelectable(viewerId, false);
        if (id != -1)
            made.append(Resolve(id, viewerId));
    }
    return made;
}

// Covers every kind of selectable that goes without a question: three derived objects, a
// streamline and a boundary condition, all in one selection.
void TestDorvaCommands::deleteWithoutBlocks()
{
    const SelectableList made = Make({"c", "i", "e", "t", "w2"});
    // The ids are read before the deletion, since the pointers in made can't be followed
    // afterwards.
    const QVector<qint64> ids = CSelectableManager::GetSelectableIds(made);
    Select(made);
    QVERIFY(m_simulation->CanDeleteSelection(kCommandViewer));
    m_simulation->DeleteSelection(kCommandViewer);
    // Only blocks call for a confirmation. A prompt here would mean that one of these five was
    // counted as an item.
    QVERIFY(m_environment.prompt.Transcript().isEmpty());
    for (qint64 id : ids)
        QVERIFY(!Resolve(id));
    QVERIFY(Selected().isEmpty());
    // Three blocks and the log item. None of the deleted objects was an item, so the count is the
    // same as after init.
    QCOMPARE(m_simulation->GetItemCount(), 4);
    // Expands to "101 0 1". The entry carries the viewer's id, so an update of the other viewer
    // alone wouldn't satisfy it.
    QVERIFY(m_environment.window.updates.contains(QStringLiteral("%1 0 1").arg(kCommandViewer)));
    // The other viewer keeps its own.
    QCOMPARE(dynamic_cast<CUnsBlock *>(m_simulation->GetItem(m_blocks[1], -1))
                 ->GetBCSelectables(kOtherCommandViewer, 1)
                 .size(),
             1);
}

void TestDorvaCommands::deleteBlocks_data()
{
    QTest::addColumn<PromptButton_e>("answer");
    QTest::addColumn<QVector<qint64>>("left");
    // Items are numbered in creation order, so 1 to 3 are the blocks and 4 is the log. After Yes
    // only the log is left, as it wasn't selected.
    QTest::newRow("No") << PromptButton_No << QVector<qint64>{1, 2, 3, 4};
    QTest::newRow("Yes") << PromptButton_Yes << QVector<qint64>{4};
}

void TestDorvaCommands::deleteBlocks()
{
    QFETCH(PromptButton_e, answer);
    QFETCH(QVector<qint64>, left);
    // Four selectables are selected, but the question below says 3 items, because the coordinate
    // surface belongs to no item.
    Select(Make({"b1", "b2", "b3", "c"}));
    // The answer has to be queued beforehand, since the question is asked and answered inside
    // DeleteSelection.
    m_environment.prompt.QueueButton(answer);
    m_simulation->DeleteSelection(kCommandViewer);
    const QList<CScriptedPromptService::SAsked> &asked = m_environment.prompt.Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Delete Items"));
    QCOMPARE(asked.first().text,
             QStringLiteral("Would you like to delete the selected items from the simulation? [3 items selected]"));
    QCOMPARE(asked.first().icon, PromptIcon_Warning);
    QCOMPARE(m_simulation->GetItemIdsOfKind(-1), left);
    // The coordinate surface is no block: it stays either way.
    QCOMPARE(Registry()->GetSelectables(kCommandViewer, m_simulation->GetSimulationId(), 4, false).size(), 1);
}

void TestDorvaCommands::deleteInBatchMode()
{
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), true, false);
    Select(Make({"b1"}));
    // Queued on purpose although it must not be used: if the prompt were shown, Yes would delete
    // the block and the count below would be 3.
    m_environment.prompt.QueueButton(PromptButton_Yes);
    m_simulation->DeleteSelection(kCommandViewer);
    // Nobody is asked; the default answer, No, keeps the block.
    QVERIFY(m_environment.prompt.Transcript().isEmpty());
    QCOMPARE(m_simulation->GetItemCount(), 4);
}

void TestDorvaCommands::deleteInEveryViewer_data()
{
    QTest::addColumn<qint64>("viewer");
    // Both negative values must reach every viewer of the simulation, so the two rows share one
    // set of expectations.
    QTest::newRow("-1") << qint64(-1);
    QTest::newRow("-2") << qint64(-2);
}

void TestDorvaCommands::deleteInEveryViewer()
{
    QFETCH(qint64, viewer);
    // Each viewer gets different objects, so a deletion that handled one viewer only would leave
    // something behind in the other.
    const SelectableList first = Make({"c"}, kCommandViewer);
    const SelectableList second = Make({"i", "w1"}, kOtherCommandViewer);
    Select(first, kCommandViewer);
    Select(second, kOtherCommandViewer);
    // Ids are taken while the objects still exist, to ask for them again after the deletion.
    const qint64 firstId = first.first()->GetSelectableId();
    const QVector<qint64> secondIds = CSelectableManager::GetSelectableIds(second);
    m_simulation->DeleteSelection(viewer);
    QVERIFY(!Resolve(firstId, kCommandViewer));
    for (qint64 id : secondIds)
        QVERIFY(!Resolve(id, kOtherCommandViewer));
    QVERIFY(m_environment.prompt.Transcript().isEmpty());
}

void TestDorvaCommands::predicates_data()
{
    // The columns answer separate questions: exactly one selected, all of one kind, at least one
    // derived object, at least one block. An empty selection is false for all four, uniform
    // included.
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("uniform");
    QTest::addColumn<bool>("derived");
    QTest::addColumn<bool>("blocks");
    QTest::newRow("none") << QStringList() << false << false << false << false;
    QTest::newRow("one block") << QStringList{"b1"} << true << true << false << true;
    QTest::newRow("two blocks") << QStringList{"b1", "b2"} << false << true << false << true;
    QTest::newRow("two boundary conditions") << QStringList{"w1", "w2"} << false << true << false << false;
    QTest::newRow("block and boundary condition") << QStringList{"b1", "w2"} << false << false << false << true;
    QTest::newRow("coordinate surface") << QStringList{"c"} << true << true << true << false;
    // Both are derived objects but of different kinds, so the selection is derived without being
    // uniform.
    QTest::newRow("ISO surface and extreme points") << QStringList{"i", "e"} << false << false << true << false;
    QTest::newRow("streamline is not derived") << QStringList{"t"} << true << true << false << false;
    QTest::newRow("log") << QStringList{"l"} << true << true << false << false;
    QTest::newRow("mixed with a block") << QStringList{"e", "b3"} << false << false << true << true;
}

void TestDorvaCommands::predicates()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, single);
    QFETCH(bool, uniform);
    QFETCH(bool, derived);
    QFETCH(bool, blocks);
    // The selection is made in the command viewer only. The one put into the other viewer next
    // would turn "blocks" true in rows such as "none" if viewers were mixed up.
    Select(Make(selected));
    // Another viewer's selection does not count.
    Select(Make({"b1", "b2"}, kOtherCommandViewer), kOtherCommandViewer);
    QCOMPARE(m_simulation->IsSingleSelection(kCommandViewer), single);
    QCOMPARE(m_simulation->IsUniformSelection(kCommandViewer), uniform);
    QCOMPARE(m_simulation->HasSelectedDerivedObjects(kCommandViewer), derived);
    QCOMPARE(m_simulation->HasSelectedBlocks(kCommandViewer), blocks);
    // The commands follow from the questions: activating needs a single selection, deleting needs
    // anything at all, duplicating and transforming need a block. Two boundary conditions, for
    // example, can be deleted but not duplicated.
    QCOMPARE(m_simulation->CanActivateSelection(kCommandViewer), single);
    QCOMPARE(m_simulation->CanDeleteSelection(kCommandViewer), !selected.isEmpty());
    QCOMPARE(m_simulation->CanDuplicateSelection(kCommandViewer), blocks);
    QCOMPARE(m_simulation->CanTransformSelection(kCommandViewer), blocks);
}

void TestDorvaCommands::highlight_data()
{
    QTest::addColumn<qint64>("origin");
    QTest::addColumn<bool>("inAnalyze");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<bool>("shown");
    // With origin 0 the highlight is shown though both preferences are off. With origin 2 one of
    // the two preferences is enough, and without either nothing is shown.
    QTest::newRow("new") << qint64(0) << false << false << true;
    QTest::newRow("results") << qint64(2) << false << false << false;
    QTest::newRow("results, highlight in analysis") << qint64(2) << true << false << true;
    QTest::newRow("results, outline") << qint64(2) << false << true << true;
}

void TestDorvaCommands::highlight()
{
    QFETCH(qint64, origin);
    QFETCH(bool, inAnalyze);
    QFETCH(bool, outline);
    QFETCH(bool, shown);
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetBool(QStringLiteral("Display.HighlightSelectInAnalyze"), inAnalyze, false);
    preferences->SetBool(QStringLiteral("Display.HighlightSelectOutline"), outline, false);
    // Needed after the SetBool calls, here as in cleanup, for the display to take up the changed
    // values.
    preferences->ApplyDisplayPreferences();
    m_simulation->SetSimulationOrigin(origin);
    // Nothing is selected in this test, so the answer comes from the origin and the preferences
    // alone.
    QCOMPARE(m_simulation->IsSelectionShown(), shown);
    QCOMPARE(m_simulation->IsHighlightShown(), shown);
}

// What is selected, and which of the codes the section cuts ("*" every
// block).
void TestDorvaCommands::coordinateSurface_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("subjects");
    QTest::newRow("nothing: every block") << QStringList() << QStringList{"b1", "b2", "b3"};
    QTest::newRow("a boundary condition") << QStringList{"w2"} << QStringList{"w2"};
    QTest::newRow("a block and a boundary condition") << QStringList{"b1", "w3"} << QStringList{"b1", "w3"};
    // Extreme points and a log are selected but can't be cut, so the result is the same as for an
    // empty selection, not a section without subjects.
    QTest::newRow("nothing that cuts: every block") << QStringList{"e", "l"} << QStringList{"b1", "b2", "b3"};
}

void TestDorvaCommands::coordinateSurface()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, subjects);
    Select(Make(selected));
    // The subjects are "b" and "w" codes only, for which Make returns the existing selectables.
    // Their ids are therefore the ones the command must have picked up.
    const QVector<qint64> expected = CSelectableManager::GetSelectableIds(Make(subjects));
    // The spy must exist before the command runs, since the signal comes during the call.
    // qOverload picks the variant of the signal that takes an ISelectable.
    QSignalSpy opened(Registry(), qOverload<ISelectable *>(&CSelectableManager::SignalSelectableDoubleClicked));
    const qint64 id = m_simulation->CreateCoordinateSurfaceSelectable(kCommandViewer, true);
    auto *surface = dynamic_cast<CCoordinateSurfaceSelectable *>(Resolve(id));
    QVERIFY(surface);
    QCOMPARE(surface->GetMask(), qint64(4));
    // No item owns the surface, which is why deleting it neither asks nor changes the item count.
    QCOMPARE(surface->GetItemId(), qint64(-1));
    QCOMPARE(Sorted(surface->GetIntersector()->GetSubjects()), Sorted(expected));
    // The new surface replaces the earlier selection: in the row with "w2", the boundary condition
    // is no longer selected afterwards.
    QCOMPARE(Selected(), SelectableList{surface});
    QCOMPARE(opened.size(), 1);
}

void TestDorvaCommands::coordinateSurfaceWithoutSelect()
{
    Select(Make({"w1"}));
    const qint64 id = m_simulation->CreateCoordinateSurfaceSelectable(kCommandViewer, false);
    auto *surface = dynamic_cast<CCoordinateSurfaceSelectable *>(Resolve(id));
    QVERIFY(surface);
    // Without select the selected wall isn't taken as a subject, and there is no fall-back to
    // every block either.
    QVERIFY(surface->GetIntersector()->GetSubjects().isEmpty());
    QCOMPARE(Selected().size(), 1);
    QVERIFY(Selected().first() != surface);
}

void TestDorvaCommands::isoSurface_data()
{
    QTest::addColumn<bool>("select");
    QTest::newRow("selected") << true;
    QTest::newRow("only made") << false;
}

void TestDorvaCommands::isoSurface()
{
    QFETCH(bool, select);
    const qint64 id = m_simulation->CreateISOSurfaceSelectable(kCommandViewer, select);
    auto *surface = dynamic_cast<CISOSurfaceSelectable *>(Resolve(id));
    QVERIFY(surface);
    QCOMPARE(surface->GetMask(), qint64(8));
    // ISO surfaces name their subjects by item id, where a section names selectables. The
    // comparison isn't sorted, so the blocks must come in item order.
    const QVector<qint64> blocks = {m_blocks[0], m_blocks[1], m_blocks[2]};
    QCOMPARE(surface->GetSubjectItems(), select ? blocks : QVector<qint64>());
    QCOMPARE(Selected(), select ? SelectableList{surface} : SelectableList());
}

void TestDorvaCommands::extremePoints_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QStringList>("subjects");
    QTest::newRow("nothing, select: every block") << QStringList() << true << QStringList{"b1", "b2", "b3"};
    // The fall-back to every block happens only with select. The row above has the same empty
    // selection and gets all three blocks.
    QTest::newRow("nothing, no select: none") << QStringList() << false << QStringList();
    // Selected subjects are taken even without select, unlike for a coordinate surface, which then
    // stays without subjects.
    QTest::newRow("blocks, boundary conditions and sections")
        << QStringList{"b2", "w1", "c"} << false << QStringList{"b2", "w1", "c"};
    // The wall remains after the ISO surface and the streamline are dropped, so every block isn't
    // used in their place.
    QTest::newRow("what cannot be searched is left out")
        << QStringList{"w3", "i", "t"} << true << QStringList{"w3"};
}

void TestDorvaCommands::extremePoints()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, select);
    QFETCH(QStringList, subjects);
    const SelectableList made = Make(selected);
    Select(made);
    QVector<qint64> expected;
    for (const QString &code : subjects) {
        // A selected code must reuse its object from made: a second Make({"c"}) would create
        // another section with another id. Codes that weren't selected are blocks here, and Make
        // fetches the existing ones.
        const int at = selected.indexOf(code);
        expected.append(at >= 0 ? made.at(at)->GetSelectableId() : Make({code}).first()->GetSelectableId());
    }
    const qint64 id = m_simulation->CreateExtremePoints(kCommandViewer, select);
    auto *points = dynamic_cast<CExtremePointSelectable *>(Resolve(id));
    QVERIFY(points);
    QCOMPARE(points->GetMask(), qint64(16));
    QCOMPARE(Sorted(points->GetSubjects()), Sorted(expected));
    QCOMPARE(Selected().contains(points), select);
}

void TestDorvaCommands::streamline_data()
{
    QTest::addColumn<bool>("select");
    QTest::newRow("selected") << true;
    QTest::newRow("only made") << false;
}

void TestDorvaCommands::streamline()
{
    QFETCH(bool, select);
    const qint64 id = m_simulation->CreateStreamlineSelectable(kCommandViewer, select);
    auto *streamline = dynamic_cast<CStreamlineSelectable *>(Resolve(id));
    QVERIFY(streamline);
    QCOMPARE(streamline->GetMask(), qint64(64));
    QCOMPARE(Selected().contains(streamline), select);
    // Expands to "101 1 1", where the deletion test expects a 0 in the middle.
    QVERIFY(m_environment.window.updates.contains(QStringLiteral("%1 1 1").arg(kCommandViewer)));
    // Its cell index started at once: the first block's grid is in memory.
    HeldGrid grid(CGridManager::Instance()->GetGrid(m_simulation->GetSimulationId(), m_blocks[0], -1, -1.0));
    auto *cgns = dynamic_cast<CGridCGNS *>(UnstructuredGridUnder(grid.get()));
    QVERIFY(cgns);
    // Checked before the test's own EnsureSpatialIndex call below, so the 8 points tell what
    // creating the streamline did, not what this test set off.
    QCOMPARE(cgns->LoadedPointCount(), qint64(8));
    QVERIFY(streamline->EnsureSpatialIndex());
}

void TestDorvaCommands::newBlocksTakeUnusedIds_data()
{
    ItemIdSteps::AddRows({QStringLiteral("block copy")});
}

// Duplicate and Delete each in one undo step, as the window runs them.
void TestDorvaCommands::newBlocksTakeUnusedIds()
{
    // The shared steps know nothing of Dorva: they work through these four callbacks, and each
    // callback sees the simulation that is current when it runs.
    ItemIdSteps::SCommands commands;
    // A callback and not a stored pointer, because reopen replaces m_simulation and an earlier
    // pointer would then be stale.
    commands.simulation = [this] { return m_simulation; };
    commands.add = [this] {
        const QVector<qint64> before = m_simulation->GetItemIdsOfKind(-1);
        Select(Make({"b3"}));
        m_simulation->BeginChange();
        m_simulation->DuplicateSelection(kCommandViewer);
        m_simulation->EndChange(false);
        const QVector<qint64> after = m_simulation->GetItemIdsOfKind(-1);
        // If the ids were 1, 2, 3, 4 and are now 1, 2, 3, 4, 5, the result is 5. It is -1 unless
        // exactly one item was added and it stands last in the list.
        return after.size() == before.size() + 1 && after.last() != before.last() ? after.last() : qint64(-1);
    };
    commands.remove = [this](qint64 itemId) {
        Select({m_simulation->GetItem(itemId, -1)->GetSelectable(kCommandViewer)});
        // Deleting a block asks first, so each removal needs its own queued Yes.
        m_environment.prompt.QueueButton(PromptButton_Yes);
        m_simulation->BeginChange();
        m_simulation->DeleteSelection(kCommandViewer);
        m_simulation->EndChange(false);
    };
    commands.reopen = [this] {
        // The bytes are taken before m_shown is reset, while the old simulation is still there.
        // m_blocks isn't refreshed, so later steps count on the loaded items having the same ids.
        const QByteArray bytes = m_simulation->Save();
        m_shown.reset();
        m_simulation = new CTestDorvaSimulation;
        m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kCommandViewer, kOtherCommandViewer});
        if (!m_simulation->Load(bytes, 1.0))
            return false;
        // The add and remove callbacks select through the command viewer's selectables, which have
        // to be built for the loaded items first.
        m_simulation->BuildSelectables(-1, -1);
        return true;
    };
    ItemIdSteps::Run(commands);
}

// The test class is declared in this .cpp, so its moc output has to be included here as well.
// Without it the slots couldn't be found and the program wouldn't link.
QTEST_MAIN(TestDorvaCommands)
#include "tst_dorvacommands.moc"
