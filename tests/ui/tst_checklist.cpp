// The check-list dialog driven through the dialog runner: its fills, kind
// rows, Check and Uncheck, the filter, OK and Cancel, the coordinate-surface
// fill, the text mode and the settings it keeps.

#include "checklistdoubles.h"

#include "frame/moduleregistry.h"
#include "ui/dialogs/checklist.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <vector>

namespace
{
// Two viewer ids, so that a selectable of the second viewer shows up as a wrong row if a fill
// fails to test the viewer.
const qint64 kCheckListViewer = 7;
const qint64 kOtherViewer = 8;
const int kCheckListModuleId = 42;

// Looks the tree up by its object name in the form. The result is null if no child has that name,
// and the callers use it without a test.
QTreeWidget *Tree(const QDialog &dialog)
{
    return dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
}

QPushButton *CheckListButton(const QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

QLineEdit *Filter(const QDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("m_pFilterE"));
}

// Every row, kind rows first with their children after them.
QList<QTreeWidgetItem *> AllRows(const QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        rows.append(top);
        for (int c = 0; c < top->childCount(); ++c)
            rows.append(top->child(c));
    }
    return rows;
}

// A selectable or text row by its exact text, a kind row by its name.
QTreeWidgetItem *Row(const QTreeWidget *tree, const QString &name)
{
    for (QTreeWidgetItem *row : AllRows(tree)) {
        // Having children is what marks a kind row here. "Zones" therefore finds "Zones (2 / 3)"
        // whatever the counts are, while a childless text row must match in full. The first match
        // in row order wins, and null means no row matched.
        const bool kind = row->childCount() > 0;
        if (row->text(0) == name || (kind && row->text(0).startsWith(name + QLatin1Char(' '))))
            return row;
    }
    return nullptr;
}

// Kind rows as they read, their children as "- text".
QStringList CheckListDump(const QTreeWidget *tree)
{
    QStringList lines;
    for (QTreeWidgetItem *row : AllRows(tree))
        lines.append(row->parent() ? QStringLiteral("- ") + row->text(0) : row->text(0));
    return lines;
}

QStringList CheckedRows(const QTreeWidget *tree)
{
    QStringList names;
    for (QTreeWidgetItem *row : AllRows(tree)) {
        // The test for a parent leaves out kind rows, which carry a check state of their own. It
        // also leaves out the rows of the text mode, as those are top-level.
        if (row->parent() && row->checkState(0) == Qt::Checked)
            names.append(row->text(0));
    }
    return names;
}

QStringList VisibleRows(const QTreeWidget *tree)
{
    QStringList names;
    for (QTreeWidgetItem *row : AllRows(tree)) {
        // isHidden is the row's own flag, not whether it is on screen, so this also works on a
        // dialog that was never shown and for rows scrolled out of view.
        if (!row->isHidden())
            names.append(row->text(0));
    }
    return names;
}

// A mouse click on the row's check box, where a user would click.
void ClickCheckBox(QTreeWidget *tree, QTreeWidgetItem *row)
{
    // The row is scrolled into view first, because visualItemRect is in viewport coordinates and a
    // row outside the viewport could not be clicked.
    tree->scrollToItem(row);
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(row);
    // The style lays out a check box only for an item that claims to have one; without this
    // feature flag there would be no rectangle to aim at. The click then goes to the viewport, the
    // widget that receives the tree's mouse events.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}
} // namespace

// The module and the scripted runner live for the whole test case, while init() and cleanup()
// rebuild the simulation and the selectables around each data row. Tests that only look at a fill
// read the dialog directly; tests that press its buttons or need laid-out rows go through Run().
class TestCheckList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fills_data();
    void fills();
    void columnTexts_data();
    void columnTexts();
    void blockFacesTellTheirFace();
    void kindRowNamesAndIcons();
    void kindRowFollowsItsChildren_data();
    void kindRowFollowsItsChildren();
    void withoutCheckBoxes();
    void disabledRowKeepsItsState_data();
    void disabledRowKeepsItsState();
    void checkAndUncheckSelectedRows_data();
    void checkAndUncheckSelectedRows();
    void filter_data();
    void filter();
    void okReturnsRowIds_data();
    void okReturnsRowIds();
    void cancelKeepsThePreviousResult();
    void noSelectablesGiveAnEmptyResult();
    void coordinateSurface_data();
    void coordinateSurface();
    void texts_data();
    void texts();
    void textRowsIgnoreCheckAndUncheck();
    void columnWidthFromTheStore_data();
    void columnWidthFromTheStore();
    void settingsWrittenAtDestructionAreReadBack();

private:
    // The returned pointer is not owned by the caller and is valid until cleanup(). It lets a test
    // change further fields of the selectable before the dialog is filled.
    CListedSelectable *Add(qint64 mask, const QString &name, qint64 itemId, qint64 viewerId = kCheckListViewer);
    QVector<qint64> Ids(const QStringList &names) const;
    QStringList Names(const QVector<qint64> &ids) const;
    // Runs the dialog; the step drives it and presses OK or Cancel itself.
    int Run(CCheckList &dialog, const std::function<void(QDialog &)> &step);

    QTemporaryDir m_settingsDir;
    // Created in initTestCase() and deleted in cleanupTestCase(), after it has been taken out of
    // the registry.
    CKindModule *m_module = nullptr;
    CScriptedDialogRunner m_runner;
    // Declared after m_runner, which it points to, so that it is destroyed first even if
    // cleanupTestCase() did not reset it.
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    qint64 m_simulationId = -1;
    std::vector<std::unique_ptr<CListedSelectable>> m_selectables;
    // Plain pointers into m_selectables. Names must be unique within a test, since a second insert
    // under the same name replaces the first.
    QHash<QString, CListedSelectable *> m_byName;
};

void TestCheckList::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    InitializeUiResources();
    // The position of a name decides its kind mask: Zones is 1, Bodies 2, Surfaces 4, Phantoms 8,
    // Streamlines 16. The sixth name is empty, and Coordinate Surfaces is 64.
    m_module = new CKindModule(kCheckListModuleId, {QStringLiteral("Zones"), QStringLiteral("Bodies"),
                                           QStringLiteral("Surfaces"), QStringLiteral("Phantoms"),
                                           QStringLiteral("Streamlines"), QString(),
                                           QStringLiteral("Coordinate Surfaces")});
    // Mask 2 is Bodies, so a fill with the mask -2 is expected to list "body A".
    m_module->m_defaultMask = 2;
    GetModuleRegistry().Modules().append(m_module);
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
}

void TestCheckList::cleanupTestCase()
{
    // The filter's clear button fades in and out; let those animations end.
    QTest::qWait(500);
    // The runner scope ends first. The module then leaves the registry before it is deleted, so
    // that the registry never holds a dangling pointer.
    m_runnerScope.reset();
    GetModuleRegistry().Modules().removeAll(m_module);
    delete m_module;
}

// Zones "zone 2", "zone 1" and "wall" (item orders 2, 1, 3), "body A",
// "surface S" (own mask 4, base mask 1), phantoms "phantom Q" and
// "phantom P" with one item order, a zone of another viewer and a selectable
// of no kind.
void TestCheckList::init()
{
    // The simulation comes first because Add() hands its id to each selectable.
    m_simulationId = CSimulationManager::Instance()->AddSimulation(
        new CBareSimulation(QStringLiteral("checked"), kCheckListModuleId), kCheckListViewer);
    // "zone 2" is added ahead of "zone 1" on purpose: the expected order "zone 1", "zone 2",
    // "wall" can then come only from sorting by item order, not from the order of creation.
    Add(1, QStringLiteral("zone 2"), 2);
    Add(1, QStringLiteral("zone 1"), 1);
    Add(1, QStringLiteral("wall"), 3);
    Add(2, QStringLiteral("body A"), 20);
    // The two masks differ, so the fills can be told apart: SetItems with mask 1 must leave this
    // selectable out, SetSelectablesOfKinds with mask 1 must take it.
    Add(4, QStringLiteral("surface S"), 30)->m_baseMask = 1;
    Add(8, QStringLiteral("phantom Q"), 41)->m_order = 7;
    Add(8, QStringLiteral("phantom P"), 40)->m_order = 7;
    Add(1, QStringLiteral("elsewhere"), 5, kOtherViewer);
    Add(0, QStringLiteral("no kind"), 6);
    // The module outlives the data row, so the kinds set by coordinateSurface() have to be dropped
    // here.
    m_module->m_intersectionKinds.clear();
}

void TestCheckList::cleanup()
{
    // The map goes before the objects it points to, and the selectables go before the simulation
    // whose id they carry.
    m_byName.clear();
    m_selectables.clear();
    CSimulationManager::Instance()->CloseSimulationInViewer(m_simulationId, kCheckListViewer);
    // A step still queued means that a test expected a dialog which was never run. It would
    // otherwise be played to the first dialog of the next test.
    QCOMPARE(m_runner.PendingSteps(), 0);
}

CListedSelectable *TestCheckList::Add(qint64 mask, const QString &name, qint64 itemId, qint64 viewerId)
{
    // Each selectable has its own allocation, so the pointers in the map stay valid when the
    // vector grows.
    m_selectables.push_back(std::make_unique<CListedSelectable>(viewerId, m_simulationId, itemId, mask, name));
    m_byName.insert(name, m_selectables.back().get());
    return m_selectables.back().get();
}

QVector<qint64> TestCheckList::Ids(const QStringList &names) const
{
    QVector<qint64> ids;
    // value() gives null for an unknown name and the result is dereferenced at once, so the names
    // passed in must have been given to Add() before.
    for (const QString &name : names)
        ids.append(m_byName.value(name)->GetSelectableId());
    return ids;
}

QStringList TestCheckList::Names(const QVector<qint64> &ids) const
{
    QStringList names;
    for (const qint64 id : ids) {
        // An id that belongs to no selectable stays in the list as "id 12" or the like, so a
        // failed comparison shows the stray id instead of a shorter list.
        QString name = QStringLiteral("id %1").arg(id);
        for (auto it = m_byName.cbegin(); it != m_byName.cend(); ++it) {
            if (it.value()->GetSelectableId() == id)
                name = it.key();
        }
        names.append(name);
    }
    return names;
}

int TestCheckList::Run(CCheckList &dialog, const std::function<void(QDialog &)> &step)
{
    // The step is queued before the dialog runs, and captured by value because the runner keeps
    // the lambda. Rejected is only the lambda's own answer: the tests that press OK still expect
    // Accepted from Run().
    m_runner.QueueDialog([step](QDialog &shown) {
        step(shown);
        return int(QDialog::Rejected);
    });
    return DialogRunner::Run(dialog);
}

// "masks" serves the fills by items and by kinds, "given" the fill from a list of selectables;
// each row leaves the other one empty. Expected lines are in the form CheckListDump() writes.
void TestCheckList::fills_data()
{
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QVector<qint64>>("masks");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");

    const QStringList zones{QStringLiteral("- zone 1"), QStringLiteral("- zone 2"), QStringLiteral("- wall")};
    QTest::newRow("items: masks in the given order")
        << "items" << QVector<qint64>{2, 1} << QStringList()
        << (QStringList{"Bodies (0 / 1)", "- body A", "Zones (0 / 3)"} + zones);
    QTest::newRow("items: the own mask is tested")
        << "items" << QVector<qint64>{1} << QStringList() << (QStringList{"Zones (0 / 3)"} + zones);
    // The special masks -2 and -1 have no name of their own, so the kind row starts with the blank
    // that precedes the counts.
    QTest::newRow("items: -2 is the module's default mask")
        << "items" << QVector<qint64>{-2} << QStringList() << QStringList{" (0 / 1)", "- body A"};
    // Of the nine selectables seven remain: "elsewhere" belongs to another viewer and "no kind"
    // has mask 0. They read in item order across kinds: 1, 2, 3 for the zones, 7 twice for the
    // phantoms, then 20 and 30.
    QTest::newRow("items: -1 takes every kind")
        << "items" << QVector<qint64>{-1} << QStringList()
        << (QStringList{" (0 / 7)"} + zones
            + QStringList{"- phantom Q", "- phantom P", "- body A", "- surface S"});
    // Mask 16, Streamlines, has no selectable. Both phantoms have order 7, so "phantom Q" stays
    // ahead of "phantom P" because it was added first, although its item id is the higher one.
    QTest::newRow("items: a kind without selectables gets no row, equal orders keep theirs")
        << "items" << QVector<qint64>{16, 8} << QStringList()
        << QStringList{"Phantoms (0 / 2)", "- phantom Q", "- phantom P"};
    QTest::newRow("items: no masks") << "items" << QVector<qint64>() << QStringList() << QStringList();
    // "surface S" is taken in through its base mask 1 but listed under its own mask 4, hence a
    // second kind row from a single requested mask.
    QTest::newRow("kinds: base masks, grouped by own masks")
        << "kinds" << QVector<qint64>{1} << QStringList()
        << (QStringList{"Zones (0 / 3)"} + zones + QStringList{"Surfaces (0 / 1)", "- surface S"});
    // 5 is 1 and 4 together, so the zones match both masks and must still be counted as 3, not 6.
    QTest::newRow("kinds: overlapping masks list a selectable once")
        << "kinds" << QVector<qint64>{1, 5} << QStringList()
        << (QStringList{"Zones (0 / 3)"} + zones + QStringList{"Surfaces (0 / 1)", "- surface S"});
    // The selectables are given with masks 4, 2, 1 and 0. The kind rows come out as 1, 2, 4, and
    // the one with mask 0 gets no row.
    QTest::newRow("selectables: kinds ascending")
        << "selectables" << QVector<qint64>() << QStringList{"surface S", "body A", "zone 2", "no kind"}
        << QStringList{"Zones (0 / 1)", "- zone 2", "Bodies (0 / 1)", "- body A", "Surfaces (0 / 1)",
                       "- surface S"};
    QTest::newRow("selectables: none") << "selectables" << QVector<qint64>() << QStringList() << QStringList();
}

void TestCheckList::fills()
{
    QFETCH(QString, fill);
    QFETCH(QVector<qint64>, masks);
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);

    // The dialog is not run here: the rows and the headline are complete as soon as the setter
    // returns.
    CCheckList dialog;
    const QString headline = QStringLiteral("Pick");
    if (fill == QLatin1String("items")) {
        dialog.SetItems(true, m_simulationId, kCheckListViewer, headline, masks, {}, {});
    } else if (fill == QLatin1String("kinds")) {
        dialog.SetSelectablesOfKinds(true, m_simulationId, kCheckListViewer, headline, masks, {}, {});
    } else {
        SelectableList selectables;
        for (const QString &name : given)
            selectables.append(m_byName.value(name));
        dialog.SetSelectables(true, m_simulationId, kCheckListViewer, headline, selectables, {}, {});
    }
    QCOMPARE(CheckListDump(Tree(dialog)), expected);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_pHeadlineT"))->text(), headline);
}

void TestCheckList::columnTexts_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("shown");

    // A selectable's texts past the first (a block face's name beside its
    // block's) read in its row, in the one column the header names.
    QTest::newRow("every text in the row") << QStringList{"a", "b", "c"} << QStringLiteral("a b c");
    // A text of blanks counts as empty, so no trailing space is left after "a".
    QTest::newRow("blank texts left out") << QStringList{"a", " ", ""} << QStringLiteral("a");
    QTest::newRow("one text") << QStringList{"a"} << QStringLiteral("a");
}

void TestCheckList::columnTexts()
{
    QFETCH(QStringList, columns);
    QFETCH(QString, shown);

    // Set before the fill, since the row's text is built from these columns when SetItems runs.
    m_byName.value(QStringLiteral("body A"))->m_columns = columns;
    CCheckList dialog;
    dialog.SetItems(true, m_simulationId, kCheckListViewer, QString(), {2}, {}, {});
    QCOMPARE(Tree(dialog)->columnCount(), 1);
    QCOMPARE(Tree(dialog)->headerItem()->text(0), QStringLiteral("Name"));
    QCOMPARE(Tree(dialog)->topLevelItem(0)->child(0)->text(0), shown);
}

void TestCheckList::blockFacesTellTheirFace()
{
    // Six faces of one block: the same first text, each its face's second.
    const QStringList faces{"I-min", "I-max", "J-min", "J-max", "K-min", "K-max"};
    SelectableList listed;
    for (int f = 0; f < faces.size(); ++f) {
        // The item ids 100 to 105 rise with the faces and keep them in the order of the list.
        // "face 0" and so on are only keys for the map; the rows show the two column texts
        // instead.
        CListedSelectable *face = Add(2, QStringLiteral("face %1").arg(f), 100 + f);
        face->m_columns = QStringList{QStringLiteral("Block 1"), faces.at(f)};
        listed.append(face);
    }
    CCheckList dialog;
    dialog.SetSelectables(true, m_simulationId, kCheckListViewer, QString(), listed, {}, {});
    // All six faces have mask 2, so they share the one kind row.
    const QTreeWidgetItem *kind = Tree(dialog)->topLevelItem(0);
    QCOMPARE(kind->childCount(), faces.size());
    QStringList shown;
    for (int c = 0; c < kind->childCount(); ++c)
        shown.append(kind->child(c)->text(0));
    QCOMPARE(shown, QStringList({"Block 1 I-min", "Block 1 I-max", "Block 1 J-min", "Block 1 J-max",
                                 "Block 1 K-min", "Block 1 K-max"}));
    // No column beyond the form's one, so nothing lies off-screen.
    QCOMPARE(Tree(dialog)->columnCount(), 1);
    // The filter finds a face by its name.
    dialog.findChild<QLineEdit *>(QStringLiteral("m_pFilterE"))->setText(QStringLiteral("k-max"));
    QStringList visible;
    for (int c = 0; c < kind->childCount(); ++c) {
        if (!kind->child(c)->isHidden())
            visible.append(kind->child(c)->text(0));
    }
    // The filter text is in lower case and matches the second part of the row's text, so the whole
    // joined text is searched, not just the block's name.
    QCOMPARE(visible, QStringList{QStringLiteral("Block 1 K-max")});
}

void TestCheckList::kindRowNamesAndIcons()
{
    CCheckList dialog;
    dialog.SetItems(true, m_simulationId, kCheckListViewer, QString(), {8, 1}, {}, {});
    QTreeWidget *tree = Tree(dialog);
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Phantoms (0 / 2)"));
    // QIcon has no comparison operator, so the cache keys stand in for the icons. The check that
    // the two kinds differ keeps the test from passing if both had the same icon.
    QCOMPARE(tree->topLevelItem(0)->icon(0).cacheKey(), m_module->GetCategoryIcon(8).cacheKey());
    QCOMPARE(tree->topLevelItem(1)->icon(0).cacheKey(), m_module->GetCategoryIcon(1).cacheKey());
    QVERIFY(tree->topLevelItem(0)->icon(0).cacheKey() != tree->topLevelItem(1)->icon(0).cacheKey());
    // Kind rows can be checked but not selected, so they never become part of the selection that
    // Check and Uncheck work on.
    QCOMPARE(tree->topLevelItem(1)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(tree->topLevelItem(1)->child(0)->flags(),
             Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
}

void TestCheckList::kindRowFollowsItsChildren_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<int>("kindState");
    QTest::addColumn<QStringList>("checked");

    const QStringList all{"zone 1", "zone 2", "wall"};
    // The filter "1" leaves only "zone 1" visible, yet one click on the kind row has to check
    // "zone 2" and "wall" as well.
    QTest::newRow("the kind row checks every child, hidden ones too")
        << "1" << QStringList{"Zones"} << "Zones (3 / 3)" << int(Qt::Checked) << all;
    QTest::newRow("one child unchecked")
        << "" << QStringList{"Zones", "zone 2"} << "Zones (2 / 3)" << int(Qt::PartiallyChecked)
        << QStringList{"zone 1", "wall"};
    QTest::newRow("one child checked")
        << "" << QStringList{"wall"} << "Zones (1 / 3)" << int(Qt::PartiallyChecked) << QStringList{"wall"};
    QTest::newRow("every child by hand")
        << "" << QStringList{"zone 1", "zone 2", "wall"} << "Zones (3 / 3)" << int(Qt::Checked) << all;
    // "wall" brings the kind row to 1 / 3, partly checked. The next click completes it to 3 / 3
    // rather than clearing it.
    QTest::newRow("a partly checked kind row checks every child")
        << "" << QStringList{"wall", "Zones"} << "Zones (3 / 3)" << int(Qt::Checked) << all;
    QTest::newRow("the kind row unchecks every child")
        << "" << QStringList{"Zones", "Zones"} << "Zones (0 / 3)" << int(Qt::Unchecked) << QStringList();
}

void TestCheckList::kindRowFollowsItsChildren()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, clicks);
    QFETCH(QString, kindText);
    QFETCH(int, kindState);
    QFETCH(QStringList, checked);

    CCheckList dialog;
    dialog.SetItems(true, m_simulationId, kCheckListViewer, QString(), {1, 2}, {}, {});
    const int result = Run(dialog, [&](QDialog &shown) {
        // The filter is typed before the clicks, so that the kind row is clicked while some of its
        // children are hidden.
        QTest::keyClicks(Filter(shown), filter);
        QTreeWidget *tree = Tree(shown);
        for (const QString &name : clicks)
            ClickCheckBox(tree, Row(tree, name));
        QTreeWidgetItem *kind = tree->topLevelItem(0);
        QCOMPARE(kind->text(0), kindText);
        QCOMPARE(int(kind->checkState(0)), kindState);
        // A failed QCOMPARE returns from this lambda only, not from the test. OK is then not
        // pressed, and the checks after Run() are still carried out.
        QCOMPARE(CheckedRows(tree), checked);
        // The other kind is left alone.
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Bodies (0 / 1)"));
        QTest::mouseClick(CheckListButton(shown, "m_pOKB"), Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(Names(dialog.GetTickedIds()), checked);
}

void TestCheckList::withoutCheckBoxes()
{
    CCheckList dialog;
    // The last two arguments are the ids checked at the start and the ids of disabled rows.
    // Without check boxes the first must leave no trace on "zone 1", while "wall" must still lose
    // its enabled flag.
    dialog.SetItems(false, m_simulationId, kCheckListViewer, QString(), {1}, Ids({"zone 1"}), Ids({"wall"}));
    QTreeWidget *tree = Tree(dialog);
    QTreeWidgetItem *kind = tree->topLevelItem(0);
    QCOMPARE(kind->text(0), QStringLiteral("Zones"));
    QVERIFY(!kind->data(0, Qt::CheckStateRole).isValid());
    QCOMPARE(kind->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
    QCOMPARE(Row(tree, "zone 1")->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(!Row(tree, "zone 1")->data(0, Qt::CheckStateRole).isValid());
    QCOMPARE(Row(tree, "wall")->flags(), Qt::ItemFlags(Qt::ItemIsSelectable));
    // isVisibleTo tells whether the button would appear once the dialog is shown. isVisible would
    // be false for all three buttons, because this dialog is never shown.
    QVERIFY(!CheckListButton(dialog, "m_pCheckB")->isVisibleTo(&dialog));
    QVERIFY(!CheckListButton(dialog, "m_pUncheckB")->isVisibleTo(&dialog));
    QVERIFY(CheckListButton(dialog, "m_pOKB")->isVisibleTo(&dialog));

    // The counterpart with check boxes, without which buttons that are hidden in both modes would
    // go unnoticed.
    CCheckList checkable;
    checkable.SetItems(true, m_simulationId, kCheckListViewer, QString(), {1}, {}, {});
    QVERIFY(CheckListButton(checkable, "m_pCheckB")->isVisibleTo(&checkable));
    QVERIFY(CheckListButton(checkable, "m_pUncheckB")->isVisibleTo(&checkable));
}

void TestCheckList::disabledRowKeepsItsState_data()
{
    QTest::addColumn<bool>("prechecked");
    QTest::addColumn<QString>("action");

    // Two starting states times five actions gives ten rows. Both states are needed: Check could
    // not be seen to change a checked row, nor Uncheck an unchecked one.
    for (const bool prechecked : {true, false}) {
        const char *state = prechecked ? "checked" : "unchecked";
        for (const char *action : {"its box", "space", "kind row", "Check", "Uncheck"})
            QTest::addRow("%s, %s", state, action) << prechecked << QString::fromLatin1(action);
    }
}

void TestCheckList::disabledRowKeepsItsState()
{
    QFETCH(bool, prechecked);
    QFETCH(QString, action);

    CCheckList dialog;
    // "wall" is in the list of disabled rows in either case; only its presence among the checked
    // ids varies.
    dialog.SetItems(true, m_simulationId, kCheckListViewer, QString(), {1}, prechecked ? Ids({"wall"}) : QVector<qint64>(),
                    Ids({"wall"}));
    const int result = Run(dialog, [&](QDialog &shown) {
        QTreeWidget *tree = Tree(shown);
        QTreeWidgetItem *wall = Row(tree, "wall");
        QCOMPARE(wall->flags(), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        if (action == QLatin1String("its box")) {
            ClickCheckBox(tree, wall);
        } else if (action == QLatin1String("space")) {
            // The space key acts on the current item, so "wall" is made current before the key is
            // sent to the tree.
            tree->setCurrentItem(wall);
            QTest::keyClick(tree, Qt::Key_Space);
        } else if (action == QLatin1String("kind row")) {
            ClickCheckBox(tree, tree->topLevelItem(0));
        } else {
            tree->selectAll();
            // The disabled row is selected directly instead of relying on selectAll, so that the
            // button is tested with "wall" in the selection.
            wall->setSelected(true);
            QTest::mouseClick(CheckListButton(shown, action == QLatin1String("Check") ? "m_pCheckB" : "m_pUncheckB"),
                              Qt::LeftButton);
        }
        QCOMPARE(wall->checkState(0), prechecked ? Qt::Checked : Qt::Unchecked);
        QTest::mouseClick(CheckListButton(shown, "m_pOKB"), Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The state must also reach the result: a disabled row that was checked is still returned by
    // OK, an unchecked one is not.
    QCOMPARE(dialog.GetTickedIds().contains(m_byName.value("wall")->GetSelectableId()), prechecked);
}

void TestCheckList::checkAndUncheckSelectedRows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("checkedBefore");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("checkedAfter");
    QTest::addColumn<QStringList>("kinds");

    const QStringList all{"zone 1", "zone 2", "wall", "body A"};
    // "body A" is checked but not selected, and must stay checked while the two selected zones are
    // added: 2 / 3 and 1 / 1.
    QTest::newRow("Check: selected rows only")
        << "m_pCheckB" << QStringList{"body A"} << QStringList{"zone 1", "wall"} << ""
        << QStringList{"zone 1", "wall", "body A"} << QStringList{"Zones (2 / 3)", "Bodies (1 / 1)"};
    // The filter "zone 1" hides both selected rows. They are still checked, while the visible but
    // unselected "zone 1" is not.
    QTest::newRow("Check: rows the filter hides")
        << "m_pCheckB" << QStringList() << QStringList{"zone 2", "body A"} << "zone 1"
        << QStringList{"zone 2", "body A"} << QStringList{"Zones (1 / 3)", "Bodies (1 / 1)"};
    QTest::newRow("Uncheck: selected rows only")
        << "m_pUncheckB" << all << QStringList{"zone 2"} << "" << QStringList{"zone 1", "wall", "body A"}
        << QStringList{"Zones (2 / 3)", "Bodies (1 / 1)"};
    // Without a selection the button does nothing; it does not fall back to all rows.
    QTest::newRow("Uncheck: nothing selected")
        << "m_pUncheckB" << all << QStringList() << "" << all << QStringList{"Zones (3 / 3)", "Bodies (1 / 1)"};
}

void TestCheckList::checkAndUncheckSelectedRows()
{
    QFETCH(QString, button);
    QFETCH(QStringList, checkedBefore);
    QFETCH(QStringList, selected);
    QFETCH(QString, filter);
    QFETCH(QStringList, checkedAfter);
    QFETCH(QStringList, kinds);

    CCheckList dialog;
    dialog.SetItems(true, m_simulationId, kCheckListViewer, QString(), {1, 2}, Ids(checkedBefore), {});
    Run(dialog, [&](QDialog &shown) {
        QTreeWidget *tree = Tree(shown);
        tree->clearSelection();
        for (const QString &name : selected)
            Row(tree, name)->setSelected(true);
        // The filter follows the selection, so the rows it hides are already selected when the
        // button is pressed.
        QTest::keyClicks(Filter(shown), filter);
        QTest::mouseClick(CheckListButton(shown, button.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(CheckedRows(tree), checkedAfter);
        // The counts in the kind rows have to follow a change made through the buttons, not just
        // one made by clicking a box.
        QCOMPARE((QStringList{tree->topLevelItem(0)->text(0), tree->topLevelItem(1)->text(0)}), kinds);
        QTest::mouseClick(CheckListButton(shown, "m_pCancelB"), Qt::LeftButton);
    });
}

void TestCheckList::filter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("erased");
    QTest::addColumn<QStringList>("visible");

    // "wall" is a zone but does not contain the typed text, so it is hidden. The counts still read
    // 0 / 3, as they are taken over all children and not over the visible ones.
    QTest::newRow("capitals match lower case")
        << "ZONE" << 0 << QStringList{"Zones (0 / 3)", "zone 1", "zone 2", "Bodies (0 / 1)"};
    QTest::newRow("inside a word") << "Ody" << 0 << QStringList{"Zones (0 / 3)", "Bodies (0 / 1)", "body A"};
    QTest::newRow("no match keeps the kind rows") << "xyz" << 0 << QStringList{"Zones (0 / 3)", "Bodies (0 / 1)"};
    // Four characters typed and four erased leave an empty filter, which must bring back the rows
    // hidden on the way.
    QTest::newRow("cleared shows every row")
        << "wall" << 4 << QStringList{"Zones (0 / 3)", "zone 1", "zone 2", "wall", "Bodies (0 / 1)", "body A"};
}

void TestCheckList::filter()
{
    QFETCH(QString, typed);
    QFETCH(int, erased);
    QFETCH(QStringList, visible);

    CCheckList dialog;
    dialog.SetItems(true, m_simulationId, kCheckListViewer, QString(), {1, 2}, {}, {});
    QLineEdit *filter = Filter(dialog);
    QCOMPARE(filter->placeholderText(), QStringLiteral("Filter"));
    QTest::keyClicks(filter, typed);
    for (int i = 0; i < erased; ++i)
        QTest::keyClick(filter, Qt::Key_Backspace);
    QCOMPARE(VisibleRows(Tree(dialog)), visible);
}

void TestCheckList::okReturnsRowIds_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("result");

    // The ids are given as "body A", "wall", "zone 1" but come back in row order. The selected
    // "zone 2" is not returned, since with check boxes the selection does not count.
    QTest::newRow("checked rows in row order, hidden ones too")
        << true << QStringList{"body A", "wall", "zone 1"} << QStringList{"zone 2"} << "body"
        << QStringList{"zone 1", "wall", "body A"};
    QTest::newRow("nothing checked") << true << QStringList() << QStringList{"zone 2"} << "" << QStringList();
    // Without check boxes the roles swap: the checked id of "body A" is ignored and the selection
    // is the result, including "zone 1", which the filter hides.
    QTest::newRow("selected rows when not checkable")
        << false << QStringList{"body A"} << QStringList{"wall", "zone 1"} << "wall"
        << QStringList{"zone 1", "wall"};
}

void TestCheckList::okReturnsRowIds()
{
    QFETCH(bool, checkable);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, selected);
    QFETCH(QString, filter);
    QFETCH(QStringList, result);

    CCheckList dialog;
    dialog.setWindowTitle(QStringLiteral("Evaluated Items"));
    dialog.SetItems(checkable, m_simulationId, kCheckListViewer, QString(), {1, 2}, Ids(checked), {});
    // Rows checked by the fill are not a result yet; the ids are there only after OK.
    QVERIFY(dialog.GetTickedIds().isEmpty());
    const int code = Run(dialog, [&](QDialog &shown) {
        QTreeWidget *tree = Tree(shown);
        for (const QString &name : selected)
            Row(tree, name)->setSelected(true);
        QTest::keyClicks(Filter(shown), filter);
        QTest::mouseClick(CheckListButton(shown, "m_pOKB"), Qt::LeftButton);
    });
    QCOMPARE(code, int(QDialog::Accepted));
    QCOMPARE(Names(dialog.GetTickedIds()), result);
    // The runner records a dialog by its window title, which is why this test sets one.
    QCOMPARE(m_runner.Transcript().last(), QStringLiteral("dialog: Evaluated Items"));
}

// Runs one dialog twice. OK in the first run fixes the result, and Cancel in the second must not
// replace it with the boxes as they are by then.
void TestCheckList::cancelKeepsThePreviousResult()
{
    CCheckList dialog;
    dialog.SetItems(true, m_simulationId, kCheckListViewer, QString(), {1}, Ids({"zone 1"}), {});
    QCOMPARE(Run(dialog, [](QDialog &shown) { QTest::mouseClick(CheckListButton(shown, "m_pOKB"), Qt::LeftButton); }),
             int(QDialog::Accepted));
    const QVector<qint64> first = dialog.GetTickedIds();
    QCOMPARE(Names(first), QStringList{"zone 1"});

    const int code = Run(dialog, [](QDialog &shown) {
        QTreeWidget *tree = Tree(shown);
        ClickCheckBox(tree, Row(tree, "zone 2"));
        // "zone 1" is still checked from the first run, so the box really has changed against the
        // result before Cancel is pressed.
        QCOMPARE(CheckedRows(tree), (QStringList{"zone 1", "zone 2"}));
        QTest::mouseClick(CheckListButton(shown, "m_pCancelB"), Qt::LeftButton);
    });
    QCOMPARE(code, int(QDialog::Rejected));
    QCOMPARE(dialog.GetTickedIds(), first);
}

void TestCheckList::noSelectablesGiveAnEmptyResult()
{
    CCheckList dialog;
    // No selectable belongs to viewer 99, so even the mask for every kind finds nothing. OK must
    // still accept the dialog with an empty result.
    dialog.SetItems(true, m_simulationId, 99, QString(), {-1}, {}, {});
    QCOMPARE(Tree(dialog)->topLevelItemCount(), 0);
    QCOMPARE(Run(dialog, [](QDialog &shown) { QTest::mouseClick(CheckListButton(shown, "m_pOKB"), Qt::LeftButton); }),
             int(QDialog::Accepted));
    QVERIFY(dialog.GetTickedIds().isEmpty());
}

void TestCheckList::coordinateSurface_data()
{
    QTest::addColumn<QVector<qint64>>("kinds");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("checked");

    // "wall" is not cuttable, so Zones counts 2 and not 3. The surface already cuts "zone 2" and
    // "body A", but Bodies is not offered here, so only "zone 2" is checked and returned.
    QTest::newRow("the offered kinds, cuttable selectables only")
        << QVector<qint64>{1, 4}
        << QStringList{"Zones (1 / 2)", "- zone 1", "- zone 2", "Surfaces (0 / 1)", "- surface S"}
        << QStringList{"zone 2"};
    QTest::newRow("in the module's order")
        << QVector<qint64>{2, 1} << QStringList{"Bodies (1 / 1)", "- body A", "Zones (1 / 2)", "- zone 1", "- zone 2"}
        << QStringList{"body A", "zone 2"};
    // The phantoms exist in this viewer, but none of them is cuttable, so the kind gets no row.
    QTest::newRow("no cuttable selectable of the kind") << QVector<qint64>{8} << QStringList() << QStringList();
    QTest::newRow("the module offers none") << QVector<qint64>() << QStringList() << QStringList();
}

void TestCheckList::coordinateSurface()
{
    QFETCH(QVector<qint64>, kinds);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, checked);

    m_module->m_intersectionKinds = kinds;
    // "elsewhere" is made cuttable too, so that only its viewer can keep it out of the rows.
    for (const char *name : {"zone 1", "zone 2", "body A", "surface S", "elsewhere"})
        m_byName.value(name)->m_cuttable = true;
    CListedSelectable *surface = Add(64, QStringLiteral("plane"), -1);
    // What the surface already intersects is what the dialog has to show as checked. OK is pressed
    // without touching a box, so the result must be these ids, less the ones that are not listed.
    surface->m_intersected = Ids({"zone 2", "body A"});

    CCheckList dialog;
    // This fill takes the simulation, the viewer and the kinds from the surface and its module,
    // and sets the window title and the headline itself.
    dialog.SetCoordinateSurfaceItems(*surface);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Modify Coordinate Surface"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_pHeadlineT"))->text(),
             QStringLiteral("Select items to intersect"));
    QVERIFY(CheckListButton(dialog, "m_pCheckB")->isVisibleTo(&dialog));
    QCOMPARE(CheckListDump(Tree(dialog)), rows);
    const int code = Run(dialog, [](QDialog &shown) { QTest::mouseClick(CheckListButton(shown, "m_pOKB"), Qt::LeftButton); });
    QCOMPARE(code, int(QDialog::Accepted));
    QCOMPARE(Names(dialog.GetTickedIds()), checked);
}

void TestCheckList::texts_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QVector<bool>>("states");
    QTest::addColumn<QVector<qint64>>("result");

    QTest::newRow("checked as flagged") << true << QVector<bool>{true, false, true} << QVector<qint64>{0, 2};
    // One state for three texts: the first is unchecked by its flag, the other two have none and
    // start checked, which gives the positions 1 and 2.
    QTest::newRow("a text without a state is checked") << true << QVector<bool>{false} << QVector<qint64>{1, 2};
    // Text rows cannot be selected, so without check boxes there is neither a check nor a
    // selection to return, whatever the states say.
    QTest::newRow("without check boxes nothing can be chosen") << false << QVector<bool>{true, true, true}
                                                               << QVector<qint64>();
}

void TestCheckList::texts()
{
    QFETCH(bool, checkable);
    QFETCH(QVector<bool>, states);
    // In the text mode the result holds positions in the list of texts, not selectable ids.
    QFETCH(QVector<qint64>, result);

    CCheckList dialog;
    dialog.SetTexts(checkable, {QStringLiteral("Pressure"), QStringLiteral("Mach"), QStringLiteral("Density")},
                    states, QStringLiteral("Select datasource to export"));
    QTreeWidget *tree = Tree(dialog);
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(1)->childCount(), 0);
    QCOMPARE(tree->topLevelItem(1)->flags(),
             checkable ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::ItemFlags(Qt::ItemIsEnabled));
    QCOMPARE(tree->topLevelItem(1)->data(0, Qt::CheckStateRole).isValid(), checkable);
    QCOMPARE(CheckListButton(dialog, "m_pCheckB")->isVisibleTo(&dialog), checkable);
    const int code = Run(dialog, [](QDialog &shown) {
        // Must have no effect, as text rows lack the selectable flag. The filter after it hides
        // "Pressure" and "Mach", but a checked "Pressure" is still part of the result.
        Tree(shown)->selectAll();
        QTest::keyClicks(Filter(shown), QStringLiteral("DENS"));
        QCOMPARE(VisibleRows(Tree(shown)), QStringList{"Density"});
        QTest::mouseClick(CheckListButton(shown, "m_pOKB"), Qt::LeftButton);
    });
    QCOMPARE(code, int(QDialog::Accepted));
    QCOMPARE(dialog.GetTickedIds(), result);
}

void TestCheckList::textRowsIgnoreCheckAndUncheck()
{
    CCheckList dialog;
    dialog.SetTexts(true, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {true, false, true},
                    QString());
    Run(dialog, [](QDialog &shown) {
        QTreeWidget *tree = Tree(shown);
        tree->selectAll();
        // The buttons work on selected rows, and an empty selection after selectAll is the reason
        // why the two clicks below change nothing.
        QVERIFY(tree->selectedItems().isEmpty());
        QTest::mouseClick(CheckListButton(shown, "m_pUncheckB"), Qt::LeftButton);
        QTest::mouseClick(CheckListButton(shown, "m_pCheckB"), Qt::LeftButton);
        QCOMPARE(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
        QCOMPARE(tree->topLevelItem(0)->checkState(0), Qt::Checked);
        // Their own boxes still toggle them.
        ClickCheckBox(tree, tree->topLevelItem(1));
        ClickCheckBox(tree, tree->topLevelItem(2));
        QTest::mouseClick(CheckListButton(shown, "m_pOKB"), Qt::LeftButton);
    });
    // The states began as checked, unchecked, checked. The two clicks on the boxes turned "b" on
    // and "c" off, which leaves positions 0 and 1.
    QCOMPARE(dialog.GetTickedIds(), (QVector<qint64>{0, 1}));
}

void TestCheckList::columnWidthFromTheStore_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("width");

    // An invalid variant stands for no key at all, and the dialog then uses its own width of 150.
    QTest::newRow("missing key") << QVariant() << 150;
    QTest::newRow("stored width") << QVariant(222) << 222;
}

void TestCheckList::columnWidthFromTheStore()
{
    QFETCH(QVariant, stored);
    QFETCH(int, width);

    {
        QSettings settings(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
        // Dialogs of earlier tests wrote their settings when they were destroyed, so the store is
        // emptied before each row. The braces end the settings object before the dialog is created
        // and reads the store.
        settings.clear();
        if (stored.isValid())
            settings.setValue(QStringLiteral("checklistcolumn0"), stored);
    }
    CCheckList dialog;
    QCOMPARE(Tree(dialog)->columnWidth(0), width);
    // With no stored geometry the dialog opens in its default size.
    QCOMPARE(dialog.size(), QSize(387, 410));
}

void TestCheckList::settingsWrittenAtDestructionAreReadBack()
{
    QSettings(QStringLiteral("QUELTA"), QStringLiteral("VORNA")).clear();
    {
        CCheckList dialog;
        dialog.resize(456, 321);
        QTreeWidget *tree = Tree(dialog);
        // A second column is added although the fills use one, to show that a width is written for
        // each column under its own number.
        tree->setColumnCount(2);
        tree->setColumnWidth(0, 222);
        tree->setColumnWidth(1, 99);
    }
    {
        // The block above has ended by now, so the dialog is destroyed and its settings are in the
        // store.
        QSettings settings(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
        QCOMPARE(settings.value(QStringLiteral("checklistcolumn0")).toInt(), 222);
        QCOMPARE(settings.value(QStringLiteral("checklistcolumn1")).toInt(), 99);
        QVERIFY(!settings.value(QStringLiteral("checklistwindowgeometry")).toByteArray().isEmpty());
    }
    CCheckList next;
    // Neither value is a default, which would be 387 by 410 and 150, so both must have come from
    // the store.
    QCOMPARE(next.size(), QSize(456, 321));
    QCOMPARE(Tree(next)->columnWidth(0), 222);
}

QTEST_MAIN(TestCheckList)
#include "tst_checklist.moc"
