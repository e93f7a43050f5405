// The zone dock's lists on the Kelvo docks bench: bodies excluded from
// cutting and their filter, interpolation priorities filled by drops, the
// surface-cut groups filled by dragging leaves between groups, deletions,
// and the exclusive-items dialog reached from the table's menu. Each action
// is one undo step, none when it changes nothing.

#include "zonedockfixture.h"

#include "frame/itempanelpayload.h"
#include "ui/widgets/tablewidget.h"
#include "ui/widgets/treewidget.h"

#include <QDialog>
#include <QMimeData>
#include <QPushButton>
#include <QToolBox>
#include <QTreeWidgetItemIterator>

namespace
{
// Builds the record key of one item's entry in a zone's list: list "SurfaceCut" and id 7 give
// "2D.SurfaceCut.7.Data". The id is a level of its own, which is why the tests can read the listed
// ids back with GetSubPackIds on the "2D.<list>" prefix.
QString ZoneListKeyOf(const char *list, qint64 itemId)
{
    return QStringLiteral("2D.%1.%2.Data").arg(QLatin1String(list)).arg(itemId);
}

} // namespace

// The usual order in a test is to write entries straight into the zones' records, open the zones
// in the dock, act on a widget, then compare the record, the widget and the undo count. The undo
// count is compared as an absolute number, so it relies on init() giving each test a new bench,
// and on the direct writes adding no step.
class TestZoneDataDockLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void excludedBodyOverTwoZones();
    void bodyDroppedOnTheTable();
    void filter_data();
    void filter();
    void interpolationDropsAndEdits();
    void surfaceCutDrags_data();
    void surfaceCutDrags();
    void deletedLeafLeavesTheGroups();
    void deletedItemLeavesTheLists();
    void exclusiveItemsDialog_data();
    void exclusiveItemsDialog();
    void exclusiveItemsDialogNeedsOneZone();

private:
    // The widgets are looked up by object name at each call, so renaming one in the dock breaks
    // these lookups at run time, not at compile time.
    CTableWidget *Bodies() const { return m_bench->Find<CTableWidget>("m_pCutByBodiesTable"); }
    CTableWidget *Interpolation() const { return m_bench->Find<CTableWidget>("m_pInterpolationPriorityTable"); }
    CTreeWidget *Tree() const { return m_bench->Find<CTreeWidget>("m_pSurfaceCutTree"); }
    // Shows the dock at the page, so that its rows have places.
    void ShowPage(int page) const
    {
        // A floating dock is a window of its own, so the size asked for is not overruled by the
        // main window's dock layout.
        m_bench->dock->setFloating(true);
        m_bench->dock->resize(387, 996);
        m_bench->dock->show();
        m_bench->Find<QToolBox>("m_pToolBox")->setCurrentIndex(page);
        // Lets the pending show and layout events run before a test asks for row rectangles or
        // sends drops and clicks.
        QCoreApplication::processEvents();
    }
    int Undo() const { return m_bench->bench->UndoCount(); }

    // Declared before the bench so that it is destroyed after it: the directory outlives whatever
    // still uses it.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<CZoneDockBench> m_bench;
};

void TestZoneDataDockLists::initTestCase()
{
    // Has to come before the first bench is built. A failure here makes Qt Test skip all the test
    // functions.
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestZoneDataDockLists::init()
{
    m_bench = std::make_unique<CZoneDockBench>();
    // IsValid also covers the dock pointer, and a failed init() keeps the test function from
    // running, so the tests use the dock without checking it.
    QVERIFY(m_bench->IsValid());
}

void TestZoneDataDockLists::cleanup()
{
    // Runs after each data row as well, so no row sees the records or undo steps of the one
    // before.
    m_bench.reset();
}

void TestZoneDataDockLists::excludedBodyOverTwoZones()
{
    const qint64 body = m_bench->bench->Items().body;
    const QString key = ZoneListKeyOf("ExclusiveBodies", body);
    // Only Wing gets the flag. The last argument is the default, and Flap, without the key, reads
    // as that false, so the two zones disagree.
    m_bench->Zone(m_bench->Wing())->SetBool(key, true, false);
    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    QCOMPARE(m_bench->dock->GetBodyIds(), (QVector<qint64>{body}));
    QTableWidgetItem *row = Bodies()->item(0, 0);
    QCOMPARE(row->text(), QStringLiteral("Fuselage"));
    QCOMPARE(row->checkState(), Qt::PartiallyChecked);

    // Setting the state emits the table's change signal at once, so the records can be checked on
    // the next line. The same row pointer is used again for unticking, so the item has to survive
    // the change.
    row->setCheckState(Qt::Checked);
    for (const qint64 id : {m_bench->Wing(), m_bench->Flap()})
        QVERIFY(m_bench->Zone(id)->GetBool(key, false));
    QCOMPARE(Undo(), 1);
    row->setCheckState(Qt::Unchecked);
    // The ids are checked instead of the flag: GetBool with a false default would also give false
    // for an entry left behind with the value false.
    for (const qint64 id : {m_bench->Wing(), m_bench->Flap()})
        QVERIFY(m_bench->Zone(id)->GetSubPackIds(QStringLiteral("2D.ExclusiveBodies")).isEmpty());
    QCOMPARE(Undo(), 2);
}

void TestZoneDataDockLists::bodyDroppedOnTheTable()
{
    const qint64 body = m_bench->bench->Items().body;
    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    ShowPage(3);
    // A zone dropped there is ignored; the body becomes excluded in both.
    CKelvoDocksBench::Drop(*Bodies(), m_bench->bench->ItemPanelBytes({m_bench->Flap(), body}));
    // The exact list is compared, so an entry for Flap's own id would fail here too.
    for (const qint64 id : {m_bench->Wing(), m_bench->Flap()}) {
        QCOMPARE(m_bench->Zone(id)->GetSubPackIds(QStringLiteral("2D.ExclusiveBodies")), (QVector<qint64>{body}));
    }
    QCOMPARE(Bodies()->item(0, 0)->checkState(), Qt::Checked);
    // Two zones changed, but one drop counts as one step.
    QCOMPARE(Undo(), 1);
    // Again: nothing changes, no step.
    CKelvoDocksBench::Drop(*Bodies(), m_bench->bench->ItemPanelBytes({body}));
    QCOMPARE(Undo(), 1);
}

void TestZoneDataDockLists::filter_data()
{
    QTest::addColumn<QString>("text");
    // The names left visible, in row order.
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("capitals") << "WING" << QStringList{"wing 1"};
    QTest::newRow("small letters") << "fus" << QStringList{"Fuselage"};
    // An empty text hides nothing, so all three bodies come back in the order they were created.
    QTest::newRow("empty") << "" << QStringList{"Fuselage", "wing 1", "Tail"};
    QTest::newRow("nothing") << "xyz" << QStringList{};
}

void TestZoneDataDockLists::filter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);

    m_bench->AddBody(QStringLiteral("wing 1"));
    m_bench->AddBody(QStringLiteral("Tail"));
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    // Starts from a filter that already hides Fuselage and "wing 1", so the "empty" row proves
    // that hidden rows return, and the others that a new text replaces the old one.
    CZoneDockBench::Type(m_bench->Find<QLineEdit>("m_pFilterE"), QStringLiteral("Tai"));
    CZoneDockBench::Type(m_bench->Find<QLineEdit>("m_pFilterE"), text);
    QStringList visible;
    for (int row = 0; row < Bodies()->rowCount(); ++row) {
        if (!Bodies()->isRowHidden(row))
            visible.append(Bodies()->item(row, 0)->text());
    }
    QCOMPARE(visible, shown);
    // A refill keeps the filter.
    m_bench->dock->SlotRefreshAll();
    m_bench->dock->show();
    m_bench->dock->SlotRefreshAll();
    int hidden = 0;
    for (int row = 0; row < Bodies()->rowCount(); ++row)
        hidden += Bodies()->isRowHidden(row) ? 1 : 0;
    // There are three bodies: "WING" leaves one visible and two hidden, "xyz" hides all three.
    QCOMPARE(hidden, 3 - shown.size());
    QCOMPARE(Undo(), 0);
}

void TestZoneDataDockLists::interpolationDropsAndEdits()
{
    const qint64 body = m_bench->bench->Items().body;
    const qint64 tail = m_bench->AddBody(QStringLiteral("Tail"));
    CZone *wing = m_bench->Zone(m_bench->Wing());
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    ShowPage(4);

    // Two bodies: two rows at priority 1, one step.
    CKelvoDocksBench::Drop(*Interpolation(), m_bench->bench->ItemPanelBytes({body, tail}));
    QCOMPARE(Interpolation()->rowCount(), 2);
    QCOMPARE(Interpolation()->item(1, 0)->text(), QStringLiteral("Tail"));
    QCOMPARE(Interpolation()->item(0, 1)->text(), QStringLiteral("1"));
    // The default 999999 stands apart from the priorities used here, so a missing key cannot pass
    // for a stored 1.
    QCOMPARE(wing->GetInt64(ZoneListKeyOf("InterpolationPriority", tail), 999999), qint64(1));
    QCOMPARE(Undo(), 1);

    // The zone itself: never listed, no step.
    CKelvoDocksBench::Drop(*Interpolation(), m_bench->bench->ItemPanelBytes({m_bench->Wing()}));
    QCOMPARE(Interpolation()->rowCount(), 2);
    QCOMPARE(Undo(), 1);

    // Rows dragged out of the surface-cut tree are not taken here.
    SItemPanelPayload payload;
    payload.viewerId = CKelvoDocksBench::kFirstViewer;
    payload.simulationId = m_bench->bench->SimulationId();
    // Flap, not the opened Wing, so the rule about the zone itself cannot be what refuses this
    // drop.
    payload.itemIds = {m_bench->Flap()};
    payload.masks = {CKelvoItem::kZoneType};
    payload.selectableIds = {-1};
    CKelvoDocksBench::Drop(*Interpolation(), WriteSelectablesPayload(payload, 0));
    QCOMPARE(Interpolation()->rowCount(), 2);

    // Column 0 holds the name and column 1 the priority. Changing the text stands in for a
    // finished cell edit.
    Interpolation()->item(0, 1)->setText(QStringLiteral("3"));
    QCOMPARE(wing->GetInt64(ZoneListKeyOf("InterpolationPriority", body), 999999), qint64(3));
    QCOMPARE(Undo(), 2);
    // Text that is no number leaves the stored 3 alone; reading it as 0 would show up here.
    Interpolation()->item(0, 1)->setText(QStringLiteral("x"));
    QCOMPARE(wing->GetInt64(ZoneListKeyOf("InterpolationPriority", body), 999999), qint64(3));
    QCOMPARE(Undo(), 2);

    // Delete takes the row's item out of the list.
    Interpolation()->setFocus();
    Interpolation()->clearSelection();
    // Both cells of row 0 are selected, after clearing what the edits may have left, so that
    // Delete acts on exactly this row.
    Interpolation()->item(0, 0)->setSelected(true);
    Interpolation()->item(0, 1)->setSelected(true);
    QTest::keyClick(Interpolation(), Qt::Key_Delete);
    QCOMPARE(wing->GetSubPackIds(QStringLiteral("2D.InterpolationPriority")), (QVector<qint64>{tail}));
    QCOMPARE(Interpolation()->rowCount(), 1);
    QCOMPARE(Undo(), 3);
}

void TestZoneDataDockLists::surfaceCutDrags_data()
{
    QTest::addColumn<QString>("target");
    // The group's number serves twice: as the value expected under the SurfaceCut key and as the
    // index into the dock's group rows.
    QTest::addColumn<qint64>("group");
    QTest::addColumn<int>("undoSteps");

    QTest::newRow("on Far") << "Far" << qint64(1) << 1;
    // A drop on a leaf counts for the group that holds the leaf, here group 3, where the formation
    // starts.
    QTest::newRow("on a leaf of Tight") << "leaf" << qint64(3) << 1;
    QTest::newRow("on empty space") << "space" << qint64(0) << 0;
}

void TestZoneDataDockLists::surfaceCutDrags()
{
    QFETCH(QString, target);
    QFETCH(qint64, group);
    QFETCH(int, undoSteps);

    const qint64 body = m_bench->bench->Items().body;
    const qint64 formation = m_bench->bench->Items().formation;
    CZone *wing = m_bench->Zone(m_bench->Wing());
    // Group 0 is a real value, so the default has to be something else for the entry to be told
    // from a missing one.
    wing->SetInt64(ZoneListKeyOf("SurfaceCut", body), 0, 999999);
    wing->SetInt64(ZoneListKeyOf("SurfaceCut", formation), 3, 999999);
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    ShowPage(5);
    CZoneDataDock *dock = m_bench->dock;
    // Fixes the leaf order that the indexes below rely on: 0 is the dragged body, 1 the formation.
    QCOMPARE(dock->GetLeafIds(), (QVector<qint64>{body, formation}));

    // The caller owns the mime data. Its bytes are copied out, and the drop is made from them
    // alone.
    const std::unique_ptr<QMimeData> dragged(
        dock->CreateMimeData(CZoneDataDock::kSurfaceCutTreeId, {dock->GetLeafRows().at(0)}));
    const QByteArray bytes = dragged->data(QLatin1String(kItemPanelMimeType));
    QPoint at;
    if (target == QLatin1String("Far"))
        at = Tree()->visualItemRect(dock->GetGroupRows().at(1)).center();
    else if (target == QLatin1String("leaf"))
        at = Tree()->visualItemRect(dock->GetLeafRows().at(1)).center();
    else
        at = QPoint(5, Tree()->viewport()->height() - 5);
    // A row scrolled out of sight would give a point outside the viewport, and the drop would not
    // test the intended target.
    QVERIFY(Tree()->viewport()->rect().contains(at));
    CKelvoDocksBench::DropAt(*Tree(), bytes, at);

    QCOMPARE(wing->GetInt64(ZoneListKeyOf("SurfaceCut", body), 999999), group);
    QCOMPARE(Undo(), undoSteps);
    // On Far, group 1 holds just the body; on the leaf, group 3 holds formation and body; on empty
    // space, group 0 still holds the body.
    QCOMPARE(dock->GetGroupRows().at(int(group))->childCount(), group == 3 ? 2 : 1);
}

void TestZoneDataDockLists::deletedLeafLeavesTheGroups()
{
    const qint64 body = m_bench->bench->Items().body;
    CZone *wing = m_bench->Zone(m_bench->Wing());
    wing->SetInt64(ZoneListKeyOf("SurfaceCut", body), 2, 999999);
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    ShowPage(5);
    Tree()->setFocus();
    Tree()->clearSelection();
    m_bench->dock->GetLeafRows().at(0)->setSelected(true);
    QTest::keyClick(Tree(), Qt::Key_Delete);
    // Deleting does not remove the key, which would read as 999999. It stores 4, one past the last
    // of the groups 0 to 3, and the tree shows no leaf for it.
    QCOMPARE(wing->GetInt64(ZoneListKeyOf("SurfaceCut", body), 999999), qint64(4));
    QVERIFY(m_bench->dock->GetLeafIds().isEmpty());
    QCOMPARE(Tree()->topLevelItemCount(), 4);
    QCOMPARE(Undo(), 1);
}

void TestZoneDataDockLists::deletedItemLeavesTheLists()
{
    const qint64 body = m_bench->bench->Items().body;
    CZone *wing = m_bench->Zone(m_bench->Wing());
    wing->SetInt64(ZoneListKeyOf("InterpolationPriority", body), 2, 999999);
    wing->SetInt64(ZoneListKeyOf("SurfaceCut", body), 1, 999999);
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    // Makes sure the row was there, so that the count of 0 after the removal means something.
    QCOMPARE(Interpolation()->rowCount(), 1);
    CKelvoSimulation *simulation = m_bench->Simulation();
    // The body is removed through the simulation, not the dock. The pair of calls brackets the
    // removal as one change, and the lists are checked right after it with no events processed in
    // between.
    simulation->BeginChange();
    simulation->RemoveItem(body, -1);
    simulation->EndChange(false);
    QCOMPARE(Interpolation()->rowCount(), 0);
    QVERIFY(m_bench->dock->GetLeafIds().isEmpty());
    QCOMPARE(Bodies()->rowCount(), 0);
    QCOMPARE(Undo(), 1);
}

void TestZoneDataDockLists::exclusiveItemsDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("tailExcluded");
    QTest::addColumn<bool>("fuselageExcluded");
    QTest::addColumn<int>("undoSteps");

    // Fuselage starts excluded and the script swaps the two ticks: accepting stores both changes
    // in one step, cancelling leaves the record as it was.
    QTest::newRow("accepted") << true << true << false << 1;
    QTest::newRow("cancelled") << false << false << true << 0;
}

void TestZoneDataDockLists::exclusiveItemsDialog()
{
    QFETCH(bool, accept);
    QFETCH(bool, tailExcluded);
    QFETCH(bool, fuselageExcluded);
    QFETCH(int, undoSteps);

    const qint64 body = m_bench->bench->Items().body;
    const qint64 tail = m_bench->AddBody(QStringLiteral("Tail"));
    CZone *wing = m_bench->Zone(m_bench->Wing());
    wing->SetBool(ZoneListKeyOf("ExclusiveBodies", body), true, false);
    QVERIFY(m_bench->Open({m_bench->Wing()}));
    ShowPage(3);

    CScriptedDialogRunner &runner = m_bench->bench->Runner();
    // The menu choice and the dialog script are queued before the click, because both are consumed
    // while the click is being handled.
    runner.QueueMenuEntry(QStringLiteral("Modify Exclusive Items"));
    QString title;
    QStringList ticked;
    // The title and ticks are captured by reference and compared after the click, once the script
    // has filled them.
    runner.QueueDialog([&title, &ticked, accept](QDialog &dialog) {
        title = dialog.windowTitle();
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            // The iterator visits parent rows too; only leaves stand for items.
            if ((*it)->childCount() != 0)
                continue;
            // Read before the state is overwritten below, so the list holds what the dialog showed
            // on opening.
            if ((*it)->checkState(0) == Qt::Checked)
                ticked.append((*it)->text(0));
            // Fuselage off, Tail on.
            (*it)->setCheckState(0, (*it)->text(0).contains(QLatin1String("Tail")) ? Qt::Checked : Qt::Unchecked);
        }
        const char *button = accept ? "m_pOKB" : "m_pCancelB";
        QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        // The result has to agree with the button clicked above.
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    QWidget *viewport = Bodies()->viewport();
    // A right-button release alone brings up the menu. It goes to the viewport, which is where an
    // item view receives its mouse events.
    QTest::mouseRelease(viewport, Qt::RightButton, {}, viewport->rect().center());
    QCOMPARE(runner.Transcript().value(0), QStringLiteral("menu: Select Items|Modify Exclusive Items"));
    QCOMPARE(title, QStringLiteral("Zone: Wing"));
    // Stops the test before first() is called on an empty list.
    QCOMPARE(ticked.size(), 1);
    QVERIFY(ticked.first().contains(QLatin1String("Fuselage")));
    QCOMPARE(wing->GetBool(ZoneListKeyOf("ExclusiveBodies", tail), false), tailExcluded);
    QCOMPARE(wing->GetBool(ZoneListKeyOf("ExclusiveBodies", body), false), fuselageExcluded);
    QCOMPARE(Undo(), undoSteps);
    // Tail was created after Fuselage, so it is row 1.
    QCOMPARE(Bodies()->item(1, 0)->checkState(), tailExcluded ? Qt::Checked : Qt::Unchecked);
}

void TestZoneDataDockLists::exclusiveItemsDialogNeedsOneZone()
{
    QVERIFY(m_bench->Open({m_bench->Wing(), m_bench->Flap()}));
    ShowPage(3);
    CScriptedDialogRunner &runner = m_bench->bench->Runner();
    QWidget *viewport = Bodies()->viewport();
    // The same click that opens the menu for one zone leaves no trace in the runner with two.
    QTest::mouseRelease(viewport, Qt::RightButton, {}, viewport->rect().center());
    QVERIFY(runner.Transcript().isEmpty());
    // Called directly: no dialog, nothing blocks.
    QMetaObject::invokeMethod(m_bench->dock, "on_actionModify_Exclusive_Items_triggered");
    QVERIFY(runner.Transcript().isEmpty());
    QCOMPARE(Undo(), 0);
}

// Supplies a main() with an application object, which the widgets need.
QTEST_MAIN(TestZoneDataDockLists)
#include "tst_zonedatadocklists.moc"
