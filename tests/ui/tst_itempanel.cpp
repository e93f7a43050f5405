// The item panel's rows: reset, categories in the module's order, groups,
// item order, counts, the filter, removal, enabled flags, bold rows, the
// actions row and the panel's end.

#include "itempaneldoubles.h"

#include "core/services/preferences.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QScrollBar>
#include <QtTest>

// Runs an item panel against a fake module and fake selectables, and compares its category tree
// and hierarchy tree with expected strings. Qt Test calls the slots in turn, and a slot ending in
// _data feeds its rows to the slot named without that ending. A test usually adds selectables
// through CPanelFixture, changes them or the module directly, then calls the panel so that the
// trees catch up. In the strings Layout returns, top-level rows are split by spaces, children
// stand in parentheses split by commas, and a leading minus marks a hidden row.
class TestItemPanel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void resetBuildsTheCategoryRows();
    void resetWithoutSimulationOrModuleLeavesTreesEmpty_data();
    void resetWithoutSimulationOrModuleLeavesTreesEmpty();
    void offersOfOtherPairsOrTwiceChangeNothing_data();
    void offersOfOtherPairsOrTwiceChangeNothing();
    void categoriesFollowTheModulesOrder();
    void groupsSortByNameAndTakeBlanksAsUnnamed();
    void itemOrderPlacesRows_data();
    void itemOrderPlacesRows();
    void unlistedMaskGetsRowsOnceListed();
    void countsReadSelectedOverTotal();
    void groupRowsCountTheirDirectChildren();
    void selectablesTheManagerDroppedAreNotCounted();
    void filterHidesRows_data();
    void filterHidesRows();
    void filterMatchingAGroupNameShowsItsRows();
    void hierarchyFollowsParents();
    void removalHandsChildrenToTheParent_data();
    void removalHandsChildrenToTheParent();
    void removingTheLastRowOfAGroupDeletesIt();
    void groupWithOnlyHiddenRowsIsHidden();
    void updateSelectableRetextsAndRegroups();
    void descriptionsShowWhole_data();
    void descriptionsShowWhole();
    void applyDefaultMaskEnablesRowsWithinTheMask_data();
    void applyDefaultMaskEnablesRowsWithinTheMask();
    void updateRowFontFollowsTheHighlight();
    void actionsRowFollowsTheModule_data();
    void actionsRowFollowsTheModule();
    void fontIncreaseIsAppliedOnce();
    void destructionTellsTheManagers();
    void factoryMakesItemPanels();
};

// Qt Test calls this after each test function, and for a data-driven one after each data row, when
// the fixture local to the test is already destroyed. The manager is one shared instance, so a
// selectable left registered would still be there when the next test starts.
void TestItemPanel::cleanup()
{
    QVERIFY(CSelectableManager::Instance()->GetSelectables(-1, -1, -1, false).isEmpty());
}

void TestItemPanel::resetBuildsTheCategoryRows()
{
    CPanelFixture f;
    // The expected "Cuts Zones" follows this list, in its order. kMaskB is left out, so no
    // Surfaces row may appear.
    f.module.masks = {kMaskC, kMaskA};
    QPixmap red(4, 4);
    red.fill(Qt::red);
    f.module.icons.insert(kMaskC, QIcon(red));
    // Page 1, a filter text and a listed row put the panel in a state that Reset has to undo.
    // Starting from a fresh panel, the later checks on page, filter and rows would pass even if
    // Reset left them alone.
    f.panel->findChild<QStackedWidget *>(QStringLiteral("m_pTreeStack"))->setCurrentIndex(1);
    f.Filter()->setText(QStringLiteral("x"));
    f.Add(kMaskA, QStringLiteral("old"));
    f.panel->Reset();

    // The casts give the braced list a single element type, whatever each accessor returns.
    for (QTreeWidget *tree : {static_cast<QTreeWidget *>(f.CategoryTree()), static_cast<QTreeWidget *>(f.HierarchyTree())}) {
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Simulation Items"));
        QCOMPARE(tree->columnCount(), 2);
        QCOMPARE(tree->headerItem()->text(1), QString());
        QVERIFY(!tree->header()->isHidden());
    }
    QCOMPARE(f.CategoryTree()->GetTreeId(), qint64(1));
    QCOMPARE(f.HierarchyTree()->GetTreeId(), qint64(0));
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Cuts Zones"));
    QCOMPARE(Layout(f.HierarchyTree()), QString());
    // Row 0 is Cuts, the one mask that was given an icon above.
    QVERIFY(!f.CategoryTree()->topLevelItem(0)->icon(0).isNull());
    // The flags are compared exactly: a category row cannot be dragged, while the rows of
    // selectables carry ItemIsDragEnabled.
    QCOMPARE(f.CategoryTree()->topLevelItem(0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(f.Filter()->text(), QString());
    QCOMPARE(f.panel->findChild<QStackedWidget *>(QStringLiteral("m_pTreeStack"))->currentIndex(), 0);
    QVERIFY(f.panel->findChild<QRadioButton *>(QStringLiteral("m_pCategoryViewCB"))->isChecked());
    QVERIFY(!f.panel->findChild<QRadioButton *>(QStringLiteral("m_pHierarchyViewCB"))->isChecked());

    // The rows made before the reset are gone, and so is their listing.
    f.Add(kMaskA, QStringLiteral("new"));
    // The total is 1 because "old" no longer counts; had its listing outlived the reset, this
    // would read (0 / 2).
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Cuts Zones (0 / 1)(new)"));
}

void TestItemPanel::resetWithoutSimulationOrModuleLeavesTreesEmpty_data()
{
    QTest::addColumn<bool>("withModule");
    QTest::addColumn<bool>("withSimulation");
    QTest::newRow("no module") << false << true;
    QTest::newRow("no simulation") << true << false;
}

void TestItemPanel::resetWithoutSimulationOrModuleLeavesTreesEmpty()
{
    QFETCH(bool, withModule);
    QFETCH(bool, withSimulation);
    CPanelFixture f(withModule);
    // The offset gives the panel an id other than the fixture's own simulation, which stands for a
    // simulation that cannot be found.
    if (!withSimulation)
        f.panel->SetSimulationId(f.simulationId + 100);
    f.panel->Reset();
    QCOMPARE(f.CategoryTree()->topLevelItemCount(), 0);
    QCOMPARE(f.HierarchyTree()->topLevelItemCount(), 0);
    // The header is set even when Reset has nothing to build rows from.
    QCOMPARE(f.CategoryTree()->headerItem()->text(0), QStringLiteral("Simulation Items"));
    // A selectable that arrives later must stay out of the hierarchy too, although that tree has
    // no category rows to miss.
    f.Add(kMaskA, QStringLiteral("z"));
    QCOMPARE(f.CategoryTree()->topLevelItemCount(), 0);
    QCOMPARE(f.HierarchyTree()->topLevelItemCount(), 0);
}

void TestItemPanel::offersOfOtherPairsOrTwiceChangeNothing_data()
{
    // The offsets are added to the fixture's own viewer and simulation ids, so one of them at 1
    // makes a foreign pair. Both at 0 stand for offering the already listed selectable again.
    QTest::addColumn<qint64>("viewerOffset");
    QTest::addColumn<qint64>("simulationOffset");
    QTest::newRow("other viewer") << qint64(1) << qint64(0);
    QTest::newRow("other simulation") << qint64(0) << qint64(1);
    QTest::newRow("same pair, offered twice") << qint64(0) << qint64(0);
}

void TestItemPanel::offersOfOtherPairsOrTwiceChangeNothing()
{
    QFETCH(qint64, viewerOffset);
    QFETCH(qint64, simulationOffset);
    CPanelFixture f;
    f.Add(kMaskA, QStringLiteral("first"));
    const QString before = Layout(f.CategoryTree()) + QLatin1Char('|') + Layout(f.HierarchyTree());

    // With both offsets at 0 this picks the selectable that Add listed above, which tests the
    // guard against duplicates. Otherwise Make creates a new one without offering it to the panel,
    // so the slot call below is its first offer.
    CPanelSelectable *offered = viewerOffset == 0 && simulationOffset == 0
                                    ? f.selectables.front().get()
                                    : f.Make(kViewerId + viewerOffset, f.simulationId + simulationOffset, kMaskA,
                                             QStringLiteral("other"), 0);
    f.panel->SlotSelectableCreated(offered);
    QCOMPARE(Layout(f.CategoryTree()) + QLatin1Char('|') + Layout(f.HierarchyTree()), before);
}

void TestItemPanel::categoriesFollowTheModulesOrder()
{
    CPanelFixture f;
    // Resetting with an empty list leaves the tree without category rows, so the rows checked
    // below have to be created by the arrivals themselves.
    f.module.masks.clear();
    f.panel->Reset();
    f.module.masks = {kMaskA, kMaskB, kMaskC};
    // Cuts arrives first although it is last in the module's list. Zones must then be placed
    // before it, and Surfaces between the two, so appending by arrival would fail.
    f.Add(kMaskC, QStringLiteral("c"));
    f.Add(kMaskA, QStringLiteral("a"));
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Zones (0 / 1)(a) Cuts (0 / 1)(c)"));
    f.Add(kMaskB, QStringLiteral("b"));
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Zones (0 / 1)(a) Surfaces (0 / 1)(b) Cuts (0 / 1)(c)"));
}

void TestItemPanel::groupsSortByNameAndTakeBlanksAsUnnamed()
{
    CPanelFixture f;
    f.module.grouped = {kMaskA};
    for (const char *name : {"Beta", "b", "  ", "alpha", "B", "", "alpha"})
        f.Add(kMaskA, QLatin1String(name));
    QTreeWidgetItem *zones = f.CategoryTree()->topLevelItem(0);
    QStringList groups;
    // The name is read from its role because the text of a group row has the counts appended, as
    // in "alpha (0 / 2)".
    for (int i = 0; i < zones->childCount(); ++i)
        groups.append(zones->child(i)->data(0, CItemPanel::kGroupNameRole).toString());
    // Sorting ignores case first, so alpha precedes B. Names equal but for case fall back to the
    // exact characters, which puts B before b although b arrived first. The blank and the empty
    // name share one group, Unnamed, so seven rows make five groups.
    QCOMPARE(groups, (QStringList{"alpha", "B", "b", "Beta", "Unnamed"}));
    QCOMPARE(zones->child(0)->text(0), QStringLiteral("alpha (0 / 2)"));
    QCOMPARE(zones->child(4)->childCount(), 2);
    QCOMPARE(zones->child(4)->data(0, CItemPanel::kGroupMarkerRole).toInt(), 1);
    QCOMPARE(zones->text(0), QStringLiteral("Zones (0 / 7)"));
}

void TestItemPanel::itemOrderPlacesRows_data()
{
    QTest::addColumn<QVector<qint64>>("orders");
    QTest::addColumn<QString>("expected");
    // Rows are named by arrival: r0, r1, ...
    QTest::newRow("equal orders keep arrival") << QVector<qint64>{5, 5, 5} << QStringLiteral("r0,r1,r2");
    QTest::newRow("smaller goes before equals") << QVector<qint64>{5, 5, 3} << QStringLiteral("r2,r0,r1");
    // Traced: r0 has order 1 and r1 has 9. r2 with 4 goes before r1, and r3, also 4, goes behind
    // its equal r2 but still before r1, giving r0,r2,r3,r1.
    QTest::newRow("between") << QVector<qint64>{1, 9, 4, 4} << QStringLiteral("r0,r2,r3,r1");
    QTest::newRow("descending arrivals") << QVector<qint64>{3, 2, 1} << QStringLiteral("r2,r1,r0");
}

void TestItemPanel::itemOrderPlacesRows()
{
    QFETCH(QVector<qint64>, orders);
    QFETCH(QString, expected);
    CPanelFixture f;
    for (int i = 0; i < orders.size(); ++i)
        f.Add(kMaskB, QStringLiteral("r%1").arg(i), orders.at(i));
    // For three orders the category part reads "Surfaces (0 / 3)(r0,r1,r2)". The other two
    // categories stay empty and so show no counts.
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Zones Surfaces (0 / %1)(%2) Cuts").arg(orders.size()).arg(expected));
}

void TestItemPanel::unlistedMaskGetsRowsOnceListed()
{
    CPanelFixture f;
    // The module can name this mask but does not list it, and that alone keeps the selectable out
    // of both trees.
    constexpr qint64 kMaskD = 8;
    f.module.names.insert(kMaskD, QStringLiteral("Lines"));
    CPanelSelectable *line = f.Add(kMaskD, QStringLiteral("line"));
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Zones Surfaces Cuts"));
    QCOMPARE(Layout(f.HierarchyTree()), QString());

    // A mask change comes through the same slot.
    f.module.masks = {kMaskA, kMaskD, kMaskB, kMaskC};
    f.panel->SlotSelectableCreated(line);
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Zones Lines (0 / 1)(line) Surfaces Cuts"));
    QCOMPARE(Layout(f.HierarchyTree()), QStringLiteral("line"));

    // A listed selectable whose mask changes stays where it is.
    line->SetMask(kMaskC);
    f.panel->SlotSelectableCreated(line);
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Zones Lines (0 / 1)(line) Surfaces Cuts"));
}

void TestItemPanel::countsReadSelectedOverTotal()
{
    CPanelFixture f;
    for (int i = 0; i < 5; ++i)
        f.Add(kMaskA, QStringLiteral("z%1").arg(i));
    // Qt selects enabled rows only.
    f.panel->ApplyDefaultMask();
    // The flag is set on the fake directly and nothing tells the panel, so the trees follow once
    // UpdateSelection reads it. Rows 1 and 3 of five give (2 / 5).
    f.selectables.at(1)->m_selected = true;
    f.selectables.at(3)->m_selected = true;
    f.panel->UpdateSelection();
    QCOMPARE(f.CategoryTree()->topLevelItem(0)->text(0), QStringLiteral("Zones (2 / 5)"));
    QVERIFY(FindRow(f.HierarchyTree(), QStringLiteral("z1"))->isSelected());
    QVERIFY(!FindRow(f.HierarchyTree(), QStringLiteral("z2"))->isSelected());

    // Deselected rows leave the selected count; a removed one the total.
    f.selectables.at(1)->m_selected = false;
    f.panel->UpdateSelection();
    // z3 is still selected when it is removed, so it leaves both numbers: after z1 was deselected
    // the count stood at (1 / 5), and now it is (0 / 4).
    f.Remove(f.selectables.at(3).get());
    QCOMPARE(f.CategoryTree()->topLevelItem(0)->text(0), QStringLiteral("Zones (0 / 4)"));

    // Remove also takes the entry out of the fixture's list, which is what ends this loop. With no
    // rows left the category drops its counts and shows the bare name.
    while (!f.selectables.empty())
        f.Remove(f.selectables.front().get());
    QCOMPARE(f.CategoryTree()->topLevelItem(0)->text(0), QStringLiteral("Zones"));
}

void TestItemPanel::groupRowsCountTheirDirectChildren()
{
    CPanelFixture f;
    f.module.grouped = {kMaskA};
    for (const char *name : {"wall", "wall", "inlet"})
        f.Add(kMaskA, QLatin1String(name));
    f.panel->ApplyDefaultMask();
    f.selectables.at(0)->m_selected = true;
    f.panel->UpdateSelection();
    // The category counts selectables and not its groups: three here, though it has two group
    // rows. The selected wall raises both its group to (1 / 2) and the category to (1 / 3).
    QCOMPARE(Layout(f.CategoryTree()),
             QStringLiteral("Zones (1 / 3)(inlet (0 / 1)(inlet),wall (1 / 2)(wall,wall)) Surfaces Cuts"));
}

void TestItemPanel::selectablesTheManagerDroppedAreNotCounted()
{
    CPanelFixture f;
    f.Add(kMaskA, QStringLiteral("kept"));
    CPanelSelectable *dropped = f.Add(kMaskA, QStringLiteral("dropped"));
    // Dropped behind the panel's back: it must be skipped, not followed.
    CSelectableManager::Instance()->DeleteSelectable(dropped, false);
    dropped->m_unregister = false;
    f.panel->UpdateCategoryCounts(-1);
    // Two rows are still in the tree, but the total is 1 because the dropped selectable is left
    // out of the count.
    QCOMPARE(f.CategoryTree()->topLevelItem(0)->text(0), QStringLiteral("Zones (0 / 1)"));
    // The panel must not read texts from a selectable the manager no longer knows. The row is
    // therefore still found under its former name after the update.
    dropped->m_texts = QStringList{QStringLiteral("renamed")};
    f.panel->UpdateSelectable(dropped);
    QVERIFY(FindRow(f.CategoryTree(), QStringLiteral("dropped")));
    f.panel->UpdateSelection();
    QCOMPARE(f.CategoryTree()->topLevelItem(0)->text(0), QStringLiteral("Zones (0 / 1)"));
}

void TestItemPanel::filterHidesRows_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QString>("hierarchy");
    QTest::newRow("empty") << QString()
                           << QStringLiteral("Zones (0 / 3)(block,wing,fin) Surfaces (0 / 1)(gate (0 / 1)(gate)) Cuts")
                           << QStringLiteral("block wing(fin) gate");
    // Category rows stay visible when everything below them is hidden, and hidden rows still
    // count, so Zones keeps (0 / 3). A group row is hidden along with its rows.
    QTest::newRow("matches nothing")
        << QStringLiteral("zzz")
        << QStringLiteral("Zones (0 / 3)(-block,-wing,-fin) Surfaces (0 / 1)(-gate (0 / 1)(-gate)) Cuts")
        << QStringLiteral("-block -wing(-fin) -gate");
    // The two trees differ here: wing is the parent of fin in the hierarchy and stays visible for
    // it, while in the category tree they are siblings and wing is hidden.
    QTest::newRow("child keeps its parent")
        << QStringLiteral("fin")
        << QStringLiteral("Zones (0 / 3)(-block,-wing,fin) Surfaces (0 / 1)(-gate (0 / 1)(-gate)) Cuts")
        << QStringLiteral("-block wing(fin) -gate");
    QTest::newRow("ignores case")
        << QStringLiteral("BLO")
        << QStringLiteral("Zones (0 / 3)(block,-wing,-fin) Surfaces (0 / 1)(-gate (0 / 1)(-gate)) Cuts")
        << QStringLiteral("block -wing(-fin) -gate");
}

void TestItemPanel::filterHidesRows()
{
    QFETCH(QString, filter);
    QFETCH(QString, categories);
    QFETCH(QString, hierarchy);
    CPanelFixture f;
    f.module.grouped = {kMaskB};
    f.Add(kMaskA, QStringLiteral("block"));
    CPanelSelectable *wing = f.Add(kMaskA, QStringLiteral("wing"), 1);
    f.Add(kMaskA, QStringLiteral("fin"), 2, wing);
    f.Add(kMaskB, QStringLiteral("gate"));
    // QLineEdit signals a changed text only when it differs, so setting the empty filter on an
    // empty field would test nothing. Going through another text also shows that rows hidden by
    // the earlier filter come back.
    f.Filter()->setText(QStringLiteral("something"));
    f.Filter()->setText(filter);
    QCOMPARE(Layout(f.CategoryTree()), categories);
    QCOMPARE(Layout(f.HierarchyTree()), hierarchy);

    // Rows arriving under a filter are judged at once.
    f.Add(kMaskA, QStringLiteral("late"), 3);
    // "late" contains none of the non-empty filters, so it is expected hidden in those cases and
    // visible under the empty filter.
    QCOMPARE(FindRow(f.HierarchyTree(), QStringLiteral("late"))->isHidden(),
             !filter.isEmpty() && !QStringLiteral("late").contains(filter, Qt::CaseInsensitive));
}

void TestItemPanel::filterMatchingAGroupNameShowsItsRows()
{
    CPanelFixture f;
    f.module.grouped = {kMaskA};
    CPanelSelectable *a = f.Add(kMaskA, QStringLiteral("inlet"));
    CPanelSelectable *b = f.Add(kMaskA, QStringLiteral("inlet"));
    f.Add(kMaskA, QStringLiteral("outlet"));
    // Column 0 names the group; a second column the filter does not match.
    a->m_texts = QStringList{QStringLiteral("inlet"), QStringLiteral("north")};
    b->m_texts = QStringList{QStringLiteral("inlet"), QStringLiteral("south")};
    f.panel->UpdateSelectable(a);
    f.panel->UpdateSelectable(b);
    // "nle" occurs in inlet but not in outlet, north or south, so the match comes from the first
    // column, which is also the group's name.
    f.Filter()->setText(QStringLiteral("nle"));
    QCOMPARE(Layout(f.CategoryTree()),
             QStringLiteral("Zones (0 / 3)(inlet (0 / 2)(inlet,inlet),-outlet (0 / 1)(-outlet)) Surfaces Cuts"));
    // Now a single row matches, through its second column. The group stays visible for that row,
    // but its name does not match, so the other inlet row is hidden.
    f.Filter()->setText(QStringLiteral("south"));
    QCOMPARE(Layout(f.CategoryTree()),
             QStringLiteral("Zones (0 / 3)(inlet (0 / 2)(-inlet,inlet),-outlet (0 / 1)(-outlet)) Surfaces Cuts"));
}

void TestItemPanel::hierarchyFollowsParents()
{
    CPanelFixture f;
    // A child arriving before its parent moves under it when the parent comes.
    CPanelSelectable *parent = f.Make(kViewerId, f.simulationId, kMaskA, QStringLiteral("parent"), 0);
    CPanelSelectable *early = f.Add(kMaskB, QStringLiteral("early"), 0, nullptr);
    early->SetParentSelectable(parent);
    // The parent was made without being offered, so until this call "early" has a parent with no
    // row in the tree.
    f.panel->SlotSelectableCreated(parent);
    f.Add(kMaskC, QStringLiteral("late"), 0, parent);
    QCOMPARE(Layout(f.HierarchyTree()), QStringLiteral("parent(early,late)"));
    // Without an active simulation the selection mask is 0: rows come disabled.
    QCOMPARE(FindRow(f.HierarchyTree(), QStringLiteral("late"))->flags(),
             Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);

    // A changed parent moves the row on an update.
    early->SetParentSelectable(nullptr);
    f.panel->UpdateSelectable(early);
    // Both have item order 0, so the row that moved out goes behind the existing top-level row, as
    // equals do.
    QCOMPARE(Layout(f.HierarchyTree()), QStringLiteral("parent(late) early"));
}

void TestItemPanel::removalHandsChildrenToTheParent_data()
{
    QTest::addColumn<bool>("underRoot");
    QTest::addColumn<QString>("expected");
    // The children arrived as c1, c2, c3, and the hierarchy is expected to list them reversed
    // after the handover. The category tree does not depend on parents and keeps their arrival
    // order.
    QTest::newRow("to the parent") << true << QStringLiteral("root(c3,c2,c1)");
    QTest::newRow("to the top level") << false << QStringLiteral("root c3 c2 c1");
}

void TestItemPanel::removalHandsChildrenToTheParent()
{
    QFETCH(bool, underRoot);
    QFETCH(QString, expected);
    CPanelFixture f;
    CPanelSelectable *root = f.Add(kMaskA, QStringLiteral("root"));
    CPanelSelectable *middle = f.Add(kMaskA, QStringLiteral("middle"), 0, underRoot ? root : nullptr);
    for (int i = 1; i <= 3; ++i)
        f.Add(kMaskB, QStringLiteral("c%1").arg(i), 0, middle);
    f.Remove(middle);
    QCOMPARE(Layout(f.HierarchyTree()), expected);
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Zones (0 / 1)(root) Surfaces (0 / 3)(c1,c2,c3) Cuts"));

    // A parent shown only for a removed match is hidden with it.
    CPanelSelectable *wing = f.Add(kMaskA, QStringLiteral("wing"));
    CPanelSelectable *fin = f.Add(kMaskA, QStringLiteral("fin"), 0, wing);
    f.Filter()->setText(QStringLiteral("fin"));
    QVERIFY(!FindRow(f.HierarchyTree(), QStringLiteral("wing"))->isHidden());
    f.Remove(fin);
    QVERIFY(FindRow(f.HierarchyTree(), QStringLiteral("wing"))->isHidden());
}

void TestItemPanel::removingTheLastRowOfAGroupDeletesIt()
{
    CPanelFixture f;
    f.module.grouped = {kMaskA};
    CPanelSelectable *inlet = f.Add(kMaskA, QStringLiteral("inlet"));
    f.Add(kMaskA, QStringLiteral("wall"));
    f.Remove(inlet);
    // The removed row was the only one in its group, so no empty "inlet (0 / 0)" may stay behind.
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Zones (0 / 1)(wall (0 / 1)(wall)) Surfaces Cuts"));
}

void TestItemPanel::groupWithOnlyHiddenRowsIsHidden()
{
    CPanelFixture f;
    f.module.grouped = {kMaskA};
    CPanelSelectable *match = f.Add(kMaskA, QStringLiteral("wall"));
    f.Add(kMaskA, QStringLiteral("wall"));
    // Both rows belong to the group "wall" by their first column, and the second column lets the
    // filter "hot" tell them apart.
    match->m_texts = QStringList{QStringLiteral("wall"), QStringLiteral("hot")};
    f.panel->UpdateSelectable(match);
    f.Filter()->setText(QStringLiteral("hot"));
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Zones (0 / 2)(wall (0 / 2)(wall,-wall)) Surfaces Cuts"));
    // The group still holds the other wall, so it is kept and still counted, but it has to be
    // hidden because that row does not match.
    f.Remove(match);
    QCOMPARE(Layout(f.CategoryTree()), QStringLiteral("Zones (0 / 1)(-wall (0 / 1)(-wall)) Surfaces Cuts"));
}

void TestItemPanel::updateSelectableRetextsAndRegroups()
{
    CPanelFixture f;
    f.module.grouped = {kMaskA};
    CPanelSelectable *s = f.Add(kMaskA, QStringLiteral("inlet"));
    f.Add(kMaskA, QStringLiteral("wall"));
    s->m_texts = QStringList{QStringLiteral("outlet")};
    // In a grouped category the first text is also the group name, so a new text moves the row:
    // the group "outlet" is made and the emptied "inlet" goes. In the hierarchy the row changes
    // its text and keeps its place.
    f.panel->UpdateSelectable(s);
    QCOMPARE(Layout(f.CategoryTree()),
             QStringLiteral("Zones (0 / 2)(outlet (0 / 1)(outlet),wall (0 / 1)(wall)) Surfaces Cuts"));
    QCOMPARE(Layout(f.HierarchyTree()), QStringLiteral("outlet wall"));
}

void TestItemPanel::descriptionsShowWhole_data()
{
    // The width the panel is shown at, then the width it is given.
    QTest::addColumn<int>("shownWidth");
    QTest::addColumn<int>("panelWidth");
    // Whether name and description fit in the panel side by side.
    QTest::addColumn<bool>("fits");
    QTest::newRow("wide panel") << 420 << 420 << true;
    // Widths worked out for 900 pixels must be given back at 420; columns keeping them would reach
    // past the panel's edge.
    QTest::newRow("wide panel, narrowed to") << 900 << 420 << true;
    QTest::newRow("narrow panel") << 260 << 260 << false;
}

void TestItemPanel::descriptionsShowWhole()
{
    QFETCH(int, shownWidth);
    QFETCH(int, panelWidth);
    QFETCH(bool, fits);
    CPanelFixture f;
    CPanelSelectable *s = f.Add(kMaskA, QStringLiteral("wall"));
    const QString description = QStringLiteral("No Slip (Wall Function), 12 faces of block 3");
    s->m_texts = QStringList{QStringLiteral("wall"), description};
    f.panel->UpdateSelectable(s);
    f.panel->resize(shownWidth, 400);
    f.panel->show();
    // Column widths depend on the real viewport, so the window has to be on screen before it is
    // resized again. The long timeout, 60 seconds, leaves room for a slow display.
    QVERIFY(QTest::qWaitForWindowExposed(f.panel.get(), 60000));
    f.panel->resize(panelWidth, 400);
    CTreeWidget *tree = f.CategoryTree();
    // A row below a collapsed category is not laid out in the view, so Zones is opened before the
    // widths are measured.
    tree->expandAll();
    const QTreeWidgetItem *row = FindRow(tree, QStringLiteral("wall"));
    QVERIFY(row);
    QCOMPARE(row->text(1), description);
    // The column is as wide as its text; the name column gives way for it
    // within the panel, and a panel too narrow for both scrolls sideways to
    // it rather than cut it.
    const int needed = tree->fontMetrics().horizontalAdvance(description);
    // The widths may settle only after pending events are handled, so the check is repeated until
    // it holds or times out.
    QTRY_VERIFY2(tree->columnWidth(1) >= needed,
                 qPrintable(QStringLiteral("%1 px for %2 px").arg(tree->columnWidth(1)).arg(needed)));
    // Gives the x position where the description column ends, counted from the start of the
    // header: a name column of 100 pixels and a description of 300 end at 400. It is a lambda so
    // that each retry below measures afresh.
    const auto right = [tree] { return tree->header()->sectionPosition(1) + tree->columnWidth(1); };
    const int viewport = tree->viewport()->width();
    if (fits) {
        QTRY_VERIFY2(right() <= viewport, qPrintable(QStringLiteral("ends at %1 of %2 px").arg(right()).arg(viewport)));
        // Nothing past the panel's edge: no scroll bar for a stale width.
        QTRY_COMPARE(tree->header()->length(), viewport);
        QTRY_COMPARE(tree->horizontalScrollBar()->maximum(), 0);
    } else
        QTRY_VERIFY(tree->horizontalScrollBar()->maximum() >= right() - viewport);
    // However narrow the panel, the whole text shows on hover.
    QCOMPARE(row->toolTip(1), description);
}

void TestItemPanel::applyDefaultMaskEnablesRowsWithinTheMask_data()
{
    QTest::addColumn<qint64>("defaultMask");
    QTest::addColumn<QString>("enabled");
    // A row is enabled when its mask shares a bit with the default mask. In -1 every bit is set,
    // so each row passes, and in 0 none is.
    QTest::newRow("all") << qint64(-1) << QStringLiteral("a,b,c");
    QTest::newRow("a and c") << (kMaskA | kMaskC) << QStringLiteral("a,c");
    QTest::newRow("b") << kMaskB << QStringLiteral("b");
    QTest::newRow("none") << qint64(0) << QString();
}

void TestItemPanel::applyDefaultMaskEnablesRowsWithinTheMask()
{
    QFETCH(qint64, defaultMask);
    QFETCH(QString, enabled);
    CPanelFixture f;
    f.Add(kMaskA, QStringLiteral("a"));
    f.Add(kMaskB, QStringLiteral("b"));
    f.Add(kMaskC, QStringLiteral("c"));
    f.module.defaultMask = defaultMask;
    f.panel->ApplyDefaultMask();
    for (QTreeWidget *tree : {static_cast<QTreeWidget *>(f.CategoryTree()), static_cast<QTreeWidget *>(f.HierarchyTree())}) {
        QStringList names;
        for (const char *name : {"a", "b", "c"}) {
            const QTreeWidgetItem *row = FindRow(tree, QLatin1String(name));
            // Selectable and draggable hold for each row whatever the mask; the enabled flag is
            // the one that varies, and it is collected by name for the comparison.
            QVERIFY(row->flags() & Qt::ItemIsSelectable);
            QVERIFY(row->flags() & Qt::ItemIsDragEnabled);
            if (row->flags() & Qt::ItemIsEnabled)
                names.append(QLatin1String(name));
        }
        QCOMPARE(names.join(QLatin1Char(',')), enabled);
    }
}

void TestItemPanel::updateRowFontFollowsTheHighlight()
{
    CPanelFixture f;
    CPanelSelectable *s = f.Add(kMaskA, QStringLiteral("a"));
    // The order matters: the first pass makes the row bold, and the second shows that the weight
    // goes back when the highlight ends.
    for (const bool hovered : {true, false}) {
        s->m_hovered = hovered;
        f.panel->UpdateRowFont(s);
        // These are QFont's Bold at 75 and Normal at 50, on its weight scale from 0 to 99.
        const int weight = hovered ? 75 : 50;
        QCOMPARE(FindRow(f.CategoryTree(), QStringLiteral("a"))->font(0).weight(), weight);
        QCOMPARE(FindRow(f.HierarchyTree(), QStringLiteral("a"))->font(0).weight(), weight);
    }
}

void TestItemPanel::actionsRowFollowsTheModule_data()
{
    QTest::addColumn<bool>("withModule");
    QTest::addColumn<bool>("refreshable");
    QTest::addColumn<bool>("shown");
    QTest::newRow("refreshable") << true << true << true;
    QTest::newRow("not refreshable") << true << false << false;
    // The flag is set on the fixture's module here too, but the panel was not given that module,
    // so the row stays hidden.
    QTest::newRow("no module") << false << true << false;
}

void TestItemPanel::actionsRowFollowsTheModule()
{
    QFETCH(bool, withModule);
    QFETCH(bool, refreshable);
    QFETCH(bool, shown);
    CPanelFixture f(withModule);
    f.module.refreshable = refreshable;
    // The panel already has this id from the fixture. Setting it again makes the panel look at the
    // flag that was changed just above.
    f.panel->SetSimulationId(f.simulationId);
    for (const char *name : {"m_pRefreshSimulationT", "m_pRefreshSimulationB", "m_pDispFilesT", "m_pDispFilesB"}) {
        QWidget *widget = f.panel->findChild<QWidget *>(QLatin1String(name));
        QVERIFY(widget);
        // The panel is not shown in this test, so isVisible would be false for each widget.
        // isHidden tells whether the widget itself was hidden.
        QCOMPARE(!widget->isHidden(), shown);
    }
    // A simulation that is gone hides them again.
    f.panel->SetSimulationId(f.simulationId + 100);
    QVERIFY(f.panel->findChild<QWidget *>(QStringLiteral("m_pDispFilesB"))->isHidden());
}

void TestItemPanel::fontIncreaseIsAppliedOnce()
{
    CPreferences *preferences = CPreferences::Instance();
    const qint64 before = preferences->GetInt64(QStringLiteral("Data.FontInc"), 0);
    // The preference is shared by the whole process and has to be set before the fixture creates
    // its panel.
    preferences->SetInt64(QStringLiteral("Data.FontInc"), 3, 0);
    const int base = QFont().pointSize();
    {
        // The inner scope ends the fixture before the preference gets its earlier value back.
        CPanelFixture f;
        // Two resets show that the increase is taken from the base size each time. Adding it to
        // the current font instead would make 3 into 6.
        f.panel->Reset();
        f.panel->Reset();
        QCOMPARE(f.CategoryTree()->headerItem()->font(0).pointSize(), base + 3);
        QCOMPARE(f.CategoryTree()->topLevelItem(0)->font(0).pointSize(), base + 3);
        f.Add(kMaskA, QStringLiteral("a"));
        // Rows added after the resets get the larger font as well, here checked in the second
        // column.
        QCOMPARE(FindRow(f.HierarchyTree(), QStringLiteral("a"))->font(1).pointSize(), base + 3);
    }
    preferences->SetInt64(QStringLiteral("Data.FontInc"), before, 0);
}

void TestItemPanel::destructionTellsTheManagers()
{
    auto panel = std::make_unique<CItemPanel>();
    panel->SetViewerId(3);
    panel->SetSimulationId(8);
    // The spy stores copies of the signal's arguments, so they can be read after the panel is
    // gone. It is attached once both ids are set, because the signal must carry the pair the panel
    // had at its end.
    QSignalSpy deleted(panel.get(), &IItemPanel::SignalDeleted);
    panel.reset();
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(0).toLongLong(), qint64(3));
    QCOMPARE(deleted.at(0).at(1).toLongLong(), qint64(8));
}

void TestItemPanel::factoryMakesItemPanels()
{
    const ItemPanelFactory factory = CreateItemPanelFactory();
    // The factory returns a plain pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<IItemPanel> panel(factory());
    QVERIFY(qobject_cast<CItemPanel *>(panel.get()));
    // Both ids are -1 until they are set, so a new panel belongs to no viewer and no simulation.
    QCOMPARE(panel->GetViewerId(), qint64(-1));
    QCOMPARE(panel->GetSimulationId(), qint64(-1));
}

// Generates main with the application object that widgets need, then runs the slots. The moc
// include after it is required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestItemPanel)
#include "tst_itempanel.moc"
