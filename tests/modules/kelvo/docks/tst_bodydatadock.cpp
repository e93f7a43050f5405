// The body dock in the real main window on the Kelvo docks bench: the form,
// one body or two at once, the three switches written into every body shown
// (and removed at their defaults), name and position edits, zones dropped
// from the item panel, deleted and chosen in the check list, a run's results
// that keep their switches and zones, and refreshes that write nothing.

#include "containerdockfixture.h"

#include "modules/kelvo/docks/bodydatadock.h"
#include "modules/kelvo/docks/formationdatadock.h"
#include "modules/kelvo/docks/kelvodocks.h"
#include "modules/kelvo/docks/vertexdatadock.h"
#include "ui/widgets/tablewidget.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBox>
#include <QTreeWidget>
#include <QtTest>

namespace
{
// The flag that the mixed-switch test looks up after both bodies return to the default, when the
// key must be gone from their records.
const QString kBodyDockExternal = QStringLiteral("1D.External");

// Whether the record holds the key at all.
bool BodyDockHolds(const CItem &item, const QString &key)
{
    // A stored flag comes back whatever default is passed, so both calls agree. With the key
    // missing, each call returns its own default, false and then true, and the comparison fails.
    return item.GetBool(key, false) == item.GetBool(key, true);
}
} // namespace

// Qt Test runs the private slots in the order declared, and each slot ending in _data fills the
// table for the test of the same name. The dock, the bench and helpers such as Open, Find, Type
// and Rows come from the fixture base. QObject has to stay the first base, because moc demands it.
class TestBodyDataDock : public QObject, private CContainerDockFixture<CBodyDataDock>
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and again before each data row, with cleanup() after it, so
    // no row sees the bodies, children or undo steps of another.
    void init();
    void cleanup();

    void formAtStart();
    void moduleMakesTheDocks();
    void oneBodyShowsItsZones();
    void twoBodiesShareTheSwitches();
    void switchesWriteEveryBodyShown_data();
    void switchesWriteEveryBodyShown();
    void switchesReachLinkedBodies();
    void positionsOfTwoBodies_data();
    void positionsOfTwoBodies();
    void renameShowsTheNameUntilRefresh();
    void emptyAndUnsafeTexts_data();
    void emptyAndUnsafeTexts();

    void drops_data();
    void drops();
    void deleteRemovesTheRowsChild();
    void modifyZonesInside_data();
    void modifyZonesInside();
    void selectItemsSelectsInTheView();
    void withoutRunnerNothingBlocks();
    void resultsOnlySimulation();

    void doubleClicksAndDeletions();
    void refreshWritesNothing_data();
    void refreshWritesNothing();

private:
    // Hands back the new item's id, not a pointer. The tests pass ids to Open and look the record
    // up through Body() when they need it.
    qint64 AddBody(const QString &name) const { return AddItem(CKelvoItem::kBodyKind, name); }
    CBody *Body(qint64 id) const { return m_bench->Item<CBody>(id); }

    // Lives as long as the test object, so the settings folder outlasts every bench and is removed
    // at the end of the run.
    QTemporaryDir m_settingsDir;
};

void TestBodyDataDock::initTestCase()
{
    // A failure here stops the whole run: Qt Test skips the test functions when initTestCase()
    // fails.
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestBodyDataDock::init()
{
    // If the bench can't be made, Qt Test skips the test function, so the tests use m_dock and
    // m_bench without checking them.
    QVERIFY(MakeBench());
}

void TestBodyDataDock::cleanup()
{
    // Qt Test calls cleanup() after a failed check too, so a bench left halfway by one test
    // doesn't reach the next.
    DropBench();
}

void TestBodyDataDock::formAtStart()
{
    QCOMPARE(m_dock->objectName(), QStringLiteral("CBodyDataDock"));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Body: Not Selected"));
    QCOMPARE(m_dock->GetDockArea(), int(Qt::RightDockWidgetArea));
    QVERIFY(m_dock->HandlesSelectables());
    QVERIFY(!m_dock->isVisible());
    // DockWidgetClosable is left out on purpose of the check: the title bar offers no close
    // button, and the form has its own Close button, checked at the end.
    QCOMPARE(m_dock->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    QCOMPARE(m_dock->minimumHeight(), 263);
    // The window hands the width on to the contents when it docks the dock.
    QVERIFY(Find<QWidget>("dockWidgetContents")->minimumWidth() >= 265);
    QCOMPARE(Find<QToolBox>("m_pToolBox")->count(), 1);
    QCOMPARE(Find<QToolBox>("m_pToolBox")->itemText(0), QStringLiteral("Description"));
    for (const char *name : {"m_pMultiblockCB", "m_pExternalCB", "m_pCutZonesCB"}) {
        const auto *combo = Find<QComboBox>(name);
        // The order matters to the other tests, which choose by index: 0 is "No" and 1 is "Yes".
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("No"));
        QCOMPARE(combo->itemText(1), QStringLiteral("Yes"));
        QVERIFY2(!combo->isEnabled(), name);
    }
    QCOMPARE(Find<QLineEdit>("m_pPositionE")->placeholderText(), QStringLiteral("None"));
    QVERIFY(Find<QLineEdit>("m_pPositionE")->isClearButtonEnabled());
    CTableWidget *table = Table();
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Zones Inside"));
    QVERIFY(table->isSortingEnabled());
    QVERIFY(!table->verticalHeader()->isVisible());
    QVERIFY(table->horizontalHeader()->stretchLastSection());
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    // Zones can be dropped into the table, but its rows can't be dragged out.
    QCOMPARE(table->dragDropMode(), QAbstractItemView::DropOnly);
    QVERIFY(!table->isEnabled());
    QCOMPARE(Find<QAction>("actionSelect_Zones_Items")->text(), QStringLiteral("Select Items"));
    QCOMPARE(Find<QAction>("actionModify_Zones_Inside")->text(), QStringLiteral("Modify Zones Inside"));
    QCOMPARE(Find<QPushButton>("m_pCloseB")->text(), QStringLiteral("Close"));
}

void TestBodyDataDock::moduleMakesTheDocks()
{
    const std::unique_ptr<CDockWidget> body = MakeKelvoDock(KelvoDock_Body);
    // The factory returns the base type, so the cast proves which dock was really built. The
    // object name must also agree with the class name the module reports for the same kind.
    QVERIFY(dynamic_cast<CBodyDataDock *>(body.get()));
    QCOMPARE(body->objectName(), QLatin1String(KelvoDockClassName(KelvoDock_Body)));
    const std::unique_ptr<CDockWidget> formation = MakeKelvoDock(KelvoDock_Formation);
    QVERIFY(dynamic_cast<CFormationDataDock *>(formation.get()));
    QCOMPARE(formation->objectName(), QLatin1String(KelvoDockClassName(KelvoDock_Formation)));
}

void TestBodyDataDock::oneBodyShowsItsZones()
{
    const SKelvoBenchItems &items = m_bench->Items();
    CBody *body = Body(items.body);
    body->SetPosition(QStringLiteral("Nose"));
    // Multiblock and cut zones are set against their defaults, while external is left alone, so
    // the "Yes" expected for it below comes from the default and not from a stored key.
    body->SetMultiblock(true);
    body->SetCutsZones(false);
    body->AddChild(items.wing, false);
    body->AddChild(items.flap, false);
    QVERIFY(Open({items.body}));

    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Body: Fuselage @ Nose"));
    QCOMPARE(Find<QLineEdit>("m_pNameE")->text(), QStringLiteral("Fuselage"));
    QCOMPARE(Find<QLineEdit>("m_pPositionE")->text(), QStringLiteral("Nose"));
    QCOMPARE(Find<QComboBox>("m_pMultiblockCB")->currentText(), QStringLiteral("Yes"));
    QCOMPARE(Find<QComboBox>("m_pExternalCB")->currentText(), QStringLiteral("Yes"));
    QCOMPARE(Find<QComboBox>("m_pCutZonesCB")->currentText(), QStringLiteral("No"));
    QVERIFY(Table()->isEnabled());
    // The wing was added first, yet the flap is listed first, because the table sorts by name.
    QCOMPARE(Rows(), (QStringList{"Flap", "Wing"}));
    // Rows lead to their children through the cells, whatever the order.
    for (int n = 0; n < m_dock->GetInsideCells().size(); ++n)
        QCOMPARE(m_dock->GetInsideCells().at(n)->text(),
                 m_bench->Simulation()->GetItem(m_dock->GetInsideIds().at(n), -1)->GetFullName());
    // The ids stay in the body's child order, wing then flap, while the rows read Flap, Wing. An
    // index into these lists is therefore not a row number.
    QCOMPARE(m_dock->GetInsideIds(), (QVector<qint64>{items.wing, items.flap}));
    // Focus needs an active window, which a test platform may not give. When the application has
    // no focus widget at all, the check passes.
    QVERIFY(Find<QWidget>("m_pNameE")->hasFocus() || !QApplication::focusWidget());
    // Neither the direct edits to the records above nor filling the form may leave an undo step.
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestBodyDataDock::twoBodiesShareTheSwitches()
{
    const SKelvoBenchItems &items = m_bench->Items();
    const qint64 hull = AddBody(QStringLiteral("Hull"));
    // Only the external flag differs between the two bodies: the fuselage keeps the default true.
    // The other two switches agree, so they must still show a value.
    Body(hull)->SetExternal(false);
    Body(items.body)->AddChild(items.wing, false);
    QVERIFY(Open({items.body, hull}));

    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Body: Multiple Selection"));
    // Index -1 shows neither entry, which is how the form marks a value the bodies don't share.
    QCOMPARE(Find<QComboBox>("m_pExternalCB")->currentIndex(), -1);
    QCOMPARE(Find<QComboBox>("m_pMultiblockCB")->currentText(), QStringLiteral("No"));
    QCOMPARE(Find<QComboBox>("m_pCutZonesCB")->currentText(), QStringLiteral("Yes"));
    QCOMPARE(Find<QLineEdit>("m_pNameE")->text(), QStringLiteral("-Multiple-"));
    // The fuselage does hold the wing, but zones are listed for a single body only, so the table
    // is empty and disabled here.
    QCOMPARE(Table()->rowCount(), 0);
    QVERIFY(!Table()->isEnabled());
    QCOMPARE(m_bench->UndoCount(), 0);

    // Going from -1 to 1 is a real index change, so the combo box emits its signal. The choice is
    // written to both bodies as one undo step.
    Find<QComboBox>("m_pExternalCB")->setCurrentIndex(1);
    QCOMPARE(m_bench->UndoCount(), 1);
    for (qint64 id : {items.body, hull}) {
        QVERIFY(Body(id)->IsExternal());
        // True is the default: the key goes.
        QVERIFY(!BodyDockHolds(*Body(id), kBodyDockExternal));
    }
}

void TestBodyDataDock::switchesWriteEveryBodyShown_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("held");

    // Each row picks the entry that is not the default, so the index really changes and the key
    // must be stored. Defaults are "No" for multiblock and "Yes" for the other two.
    QTest::newRow("multiblock yes") << "m_pMultiblockCB" << "1D.Multiblock" << 1 << true << true;
    QTest::newRow("external no") << "m_pExternalCB" << "1D.External" << 0 << false << true;
    QTest::newRow("cut zones no") << "m_pCutZonesCB" << "1D.CutZones" << 0 << false << true;
}

void TestBodyDataDock::switchesWriteEveryBodyShown()
{
    QFETCH(QString, combo);
    QFETCH(QString, key);
    QFETCH(int, index);
    QFETCH(bool, value);
    QFETCH(bool, held);

    const qint64 hull = AddBody(QStringLiteral("Hull"));
    const qint64 fin = AddBody(QStringLiteral("Fin"));
    QVERIFY(Open({m_bench->Items().body, hull}));
    Find<QComboBox>(combo.toLatin1().constData())->setCurrentIndex(index);
    QCOMPARE(m_bench->UndoCount(), 1);
    for (qint64 id : {m_bench->Items().body, hull}) {
        // The opposite value is passed as the default, so a key that was never written can't pass.
        // For "external no" the call is GetBool("1D.External", true) and must still give false.
        QCOMPARE(Body(id)->GetBool(key, !value), value);
        QCOMPARE(BodyDockHolds(*Body(id), key), held);
    }
    // A body not shown keeps its default.
    QVERIFY(!BodyDockHolds(*Body(fin), key));
    // Choosing the shown entry again writes nothing new.
    Find<QComboBox>(combo.toLatin1().constData())->setCurrentIndex(1 - index);
    Find<QComboBox>(combo.toLatin1().constData())->setCurrentIndex(index);
    // The combo box was moved to the other entry and back. Both moves are real changes with a step
    // of their own, so the count goes from 1 to 3.
    QCOMPARE(m_bench->UndoCount(), 3);
}

void TestBodyDataDock::switchesReachLinkedBodies()
{
    const SKelvoBenchItems &items = m_bench->Items();
    // The hull holds a zone on the wing's block: the two bodies share a shape.
    CZone *copy = KelvoFixture::AddGridZone(*m_bench->Simulation(), QStringLiteral("Wing copy"), IVector3D(3, 4, 2),
                                            m_bench->Item<CZone>(items.wing)->GetGridAbsoluteFileName(), 0);
    QVERIFY(copy);
    for (CZone *zone : {m_bench->Item<CZone>(items.wing), copy}) {
        // Both zones need a resolved grid with no issue, reported as -1, before the bodies' shape
        // signatures are compared below.
        zone->ResolveGrid();
        QCOMPARE(zone->GetGridIssue(), qint64(-1));
    }
    const qint64 hull = AddBody(QStringLiteral("Hull"));
    const qint64 fin = AddBody(QStringLiteral("Fin"));
    Body(items.body)->AddChild(items.wing, false);
    Body(hull)->AddChild(copy->GetItemId(), false);
    Body(fin)->AddChild(items.flap, false);
    // The fin is linked like the others, so the only thing that can keep the switch from reaching
    // it is that it holds the flap and not the wing's block.
    for (qint64 id : {items.body, hull, fin})
        Body(id)->SetLinked(true);
    // Two empty signatures would also be equal, so this check comes first to give the comparison a
    // meaning.
    QVERIFY(!Body(items.body)->GetShapeSignature().isEmpty());
    QCOMPARE(Body(items.body)->GetShapeSignature(), Body(hull)->GetShapeSignature());
    QVERIFY(Open({items.body}));

    Find<QComboBox>("m_pMultiblockCB")->setCurrentIndex(1);
    // The linked hull is written together with the body shown, and undo takes both back in one
    // step.
    QCOMPARE(m_bench->UndoCount(), 1);
    QVERIFY(Body(items.body)->IsMultiblock());
    QVERIFY(Body(hull)->IsMultiblock());
    QVERIFY(!Body(fin)->IsMultiblock());
    // The name stays with the body shown.
    Type(Find<QLineEdit>("m_pNameE"), QStringLiteral("Nose"));
    QCOMPARE(Body(hull)->GetNamePart(0), QStringLiteral("Hull"));
    // The rename is the second step. Unlike the switch, it must not travel to the linked hull.
    QCOMPARE(m_bench->UndoCount(), 2);
}

void TestBodyDataDock::positionsOfTwoBodies_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("undo");

    // The text shown for differing values also means "no change". Leaving the field with it must
    // keep Nose and Tail and add no undo step, not store "-Multiple-" as a position.
    QTest::newRow("left as shown") << "-Multiple-" << "Nose" << "Tail" << 0;
    QTest::newRow("new text") << "Mid" << "Mid" << "Mid" << 1;
    // An empty position is a valid value, unlike an empty name, so clearing the field clears both
    // bodies in one step.
    QTest::newRow("emptied") << "" << "" << "" << 1;
}

void TestBodyDataDock::positionsOfTwoBodies()
{
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, undo);

    const qint64 hull = AddBody(QStringLiteral("Hull"));
    Body(m_bench->Items().body)->SetPosition(QStringLiteral("Nose"));
    Body(hull)->SetPosition(QStringLiteral("Tail"));
    QVERIFY(Open({m_bench->Items().body, hull}));
    QCOMPARE(Find<QLineEdit>("m_pPositionE")->text(), QStringLiteral("-Multiple-"));

    Type(Find<QLineEdit>("m_pPositionE"), typed);
    QCOMPARE(Body(m_bench->Items().body)->GetPosition(), first);
    QCOMPARE(Body(hull)->GetPosition(), second);
    QCOMPARE(m_bench->UndoCount(), undo);
    // Even when both bodies now share the position, the title still speaks of several bodies.
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Body: Multiple Selection"));
    // Names go only to the bodies shown.
    QCOMPARE(Body(m_bench->Items().body)->GetNamePart(0), QStringLiteral("Fuselage"));
}

void TestBodyDataDock::renameShowsTheNameUntilRefresh()
{
    CBody *body = Body(m_bench->Items().body);
    body->SetPosition(QStringLiteral("Nose"));
    QVERIFY(Open({m_bench->Items().body}));
    Type(Find<QLineEdit>("m_pNameE"), QStringLiteral("Hull"));
    QCOMPARE(body->GetNamePart(0), QStringLiteral("Hull"));
    QCOMPARE(m_bench->UndoCount(), 1);
    // Right after a rename the title holds the new name alone. The position comes back only with
    // the refresh below, which turns "Body: Hull" into "Body: Hull @ Nose".
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Body: Hull"));
    m_dock->SlotRefreshAll();
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Body: Hull @ Nose"));

    // Emptying the position leaves the name alone in the title.
    Type(Find<QLineEdit>("m_pPositionE"), QString());
    QVERIFY(body->GetPosition().isEmpty());
    // This time no refresh is needed, since with an empty position the title has no "@" part.
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Body: Hull"));
    QCOMPARE(m_bench->UndoCount(), 2);
}

void TestBodyDataDock::emptyAndUnsafeTexts_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty name") << "m_pNameE" << "";
    QTest::newRow("name with line feed") << "m_pNameE" << "Hull\nbody";
    // The first part has to be a QString, because a plain literal plus a QChar would not join the
    // two texts.
    QTest::newRow("name with control character") << "m_pNameE" << QString("Hull") + QChar(7);
    QTest::newRow("position with carriage return") << "m_pPositionE" << "Mid\rdle";
}

void TestBodyDataDock::emptyAndUnsafeTexts()
{
    QFETCH(QString, field);
    QFETCH(QString, text);

    QVERIFY(Open({m_bench->Items().body}));
    // The saved form of the whole bench is compared, so a change anywhere in it shows up, not just
    // one in the edited field.
    const QByteArray before = m_bench->SavedBytes();
    auto *edit = Find<QLineEdit>(field.toLatin1().constData());
    edit->setText(text);
    // setText() doesn't emit editingFinished, so the signal is sent by hand to make the dock look
    // at the text.
    emit edit->editingFinished();
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
    QCOMPARE(Body(m_bench->Items().body)->GetFullName(), QStringLiteral("Fuselage"));
}

void TestBodyDataDock::drops_data()
{
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("undo");

    // The first three rows are refused drops: the table keeps the one wing and no undo step
    // appears. Only the last row changes the body.
    QTest::newRow("zone already inside") << "wing" << QStringList{"Wing"} << 0;
    QTest::newRow("a body") << "body" << QStringList{"Wing"} << 0;
    QTest::newRow("another simulation's zone") << "foreign" << QStringList{"Wing"} << 0;
    QTest::newRow("two new zones") << "two" << QStringList{"Flap", "Wing"} << 1;
}

void TestBodyDataDock::drops()
{
    QFETCH(QString, dropped);
    QFETCH(QStringList, rows);
    QFETCH(int, undo);

    const SKelvoBenchItems &items = m_bench->Items();
    const qint64 hull = AddBody(QStringLiteral("Hull"));
    CBody *body = Body(items.body);
    body->AddChild(items.wing, false);
    QVERIFY(Open({items.body}));

    QByteArray bytes;
    if (dropped == QLatin1String("wing")) {
        bytes = m_bench->ItemPanelBytes({items.wing});
    } else if (dropped == QLatin1String("body")) {
        // The hull is used and not the body shown, so the drop is refused for its kind and not for
        // being dropped on itself.
        bytes = m_bench->ItemPanelBytes({hull});
    } else if (dropped == QLatin1String("foreign")) {
        // The flap comes from a second simulation in another viewer, so its drag data names a
        // different simulation than the one the dock shows.
        SKelvoBenchItems other;
        const qint64 otherId = m_bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer, &other);
        bytes = m_bench->ItemPanelBytes({other.flap}, CKelvoDocksBench::kSecondViewer, otherId);
    } else {
        // The wing moves out first, so that two zones come in.
        body->RemoveChild(items.wing);
        // The child was removed behind the dock's back. The refresh brings the table in line
        // before the drop, so the wing isn't still listed as inside.
        m_dock->SlotRefreshAll();
        bytes = m_bench->ItemPanelBytes({items.flap, items.wing});
    }
    CKelvoDocksBench::Drop(*Table(), bytes);
    QCOMPARE(Rows(), rows);
    QCOMPARE(m_bench->UndoCount(), undo);
    QCOMPARE(body->GetChildIds(-1, false).size(), rows.size());
    if (dropped == QLatin1String("two")) {
        // Children are kept in the order they were dragged, flap then wing. The rows alone
        // couldn't show this, because they are sorted.
        QCOMPARE(body->GetChildIds(-1, false), (QVector<qint64>{items.flap, items.wing}));
        QCOMPARE(m_bench->Item<CZone>(items.flap)->GetParentId(), items.body);
    }
}

void TestBodyDataDock::deleteRemovesTheRowsChild()
{
    const SKelvoBenchItems &items = m_bench->Items();
    CBody *body = Body(items.body);
    // Added in the order that sorting turns round.
    body->AddChild(items.wing, false);
    body->AddChild(items.flap, false);
    QVERIFY(Open({items.body}));
    QVERIFY(SelectRow(QStringLiteral("Wing")));
    // The wing sits in row 1 but is child 0. Taking the row number for a child index would remove
    // the flap, so the row has to lead to its id first.
    QTest::keyClick(Table(), Qt::Key_Delete);
    QCOMPARE(body->GetChildIds(-1, false), QVector<qint64>{items.flap});
    QCOMPARE(Rows(), QStringList{"Flap"});
    QCOMPARE(m_bench->UndoCount(), 1);
    QVERIFY(Table()->selectedItems().isEmpty());
}

void TestBodyDataDock::modifyZonesInside_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("tickFlap");

    QTest::newRow("OK as ticked") << true << false;
    QTest::newRow("OK with the flap ticked") << true << true;
    // The flap is ticked here too, so the test shows that Cancel throws a changed tick away.
    QTest::newRow("cancelled") << false << true;
}

void TestBodyDataDock::modifyZonesInside()
{
    QFETCH(bool, accept);
    QFETCH(bool, tickFlap);

    const SKelvoBenchItems &items = m_bench->Items();
    CBody *body = Body(items.body);
    body->AddChild(items.wing, false);
    // A child the dialog does not offer.
    body->AddChild(items.vertex, false);
    QVERIFY(Open({items.body}));

    CScriptedDialogRunner &runner = m_bench->Runner();
    // The menu and the dialog are answered inside the right click, so both answers must be queued
    // before it, in the order they will be asked for.
    runner.QueueMenuEntry(QStringLiteral("Modify Zones Inside"));
    QStringList listed;
    QStringList ticked;
    bool headline = false;
    // The lambda fills these locals by reference. That works because it runs during
    // RightClickTable(), while they are still in scope and before they are read.
    runner.QueueDialog([&](QDialog &dialog) {
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            headline = headline || label->text() == QStringLiteral("Check Body Zones Inside");
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            // Entries with children only group others, so just the leaves are taken as zones on
            // offer.
            if ((*it)->childCount() != 0)
                continue;
            listed.append((*it)->text(0));
            if (tickFlap && (*it)->text(0) == QStringLiteral("Flap"))
                (*it)->setCheckState(0, Qt::Checked);
            // Read after the optional tick, so the list holds the state at the moment the button
            // is pressed. The wing is expected in it without a click, since it was already inside.
            if ((*it)->checkState(0) == Qt::Checked)
                ticked.append((*it)->text(0));
        }
        const char *button = accept ? "m_pOKB" : "m_pCancelB";
        QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    RightClickTable();
    // Nothing left in the queue means that both the menu and the dialog really came up.
    QCOMPARE(runner.PendingSteps(), 0);
    QCOMPARE(runner.Transcript(),
             (QStringList{"menu: Select Items|Modify Zones Inside", "dialog: Body: Fuselage"}));
    QVERIFY(headline);
    listed.sort();
    QCOMPARE(listed, (QStringList{"Flap", "Wing"}));
    ticked.sort();
    QCOMPARE(ticked, (tickFlap ? QStringList{"Flap", "Wing"} : QStringList{"Wing"}));

    if (!accept) {
        QCOMPARE(body->GetChildIds(-1, false), (QVector<qint64>{items.wing, items.vertex}));
        QCOMPARE(m_bench->UndoCount(), 0);
        return;
    }
    // The vertex was never offered, and OK takes it out all the same.
    const QVector<qint64> expected = tickFlap ? QVector<qint64>{items.wing, items.flap} : QVector<qint64>{items.wing};
    // OK replaces the child list with the ticked zones. From wing and vertex it becomes wing
    // alone, or wing and flap when the flap was ticked, as one undo step.
    QCOMPARE(body->GetChildIds(-1, false), expected);
    QCOMPARE(m_dock->GetInsideIds(), expected);
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestBodyDataDock::selectItemsSelectsInTheView()
{
    const SKelvoBenchItems &items = m_bench->Items();
    Body(items.body)->AddChild(items.wing, false);
    Body(items.body)->AddChild(items.flap, false);
    QVERIFY(Open({items.body}));

    // Without a chosen row "Select Items" is offered but disabled.
    CScriptedDialogRunner &runner = m_bench->Runner();
    // Starts as true so that the check below fails if the menu never opens.
    bool enabled = true;
    runner.QueueMenu([&enabled](QMenu &menu) {
        // value(0) gives null for an empty menu, so first() is only reached when there is an
        // action. Returning null afterwards closes the menu with nothing chosen.
        enabled = menu.actions().value(0) && menu.actions().first()->isEnabled();
        return nullptr;
    });
    RightClickTable();
    QVERIFY(!enabled);

    QVERIFY(SelectRow(QStringLiteral("Flap")));
    runner.QueueMenuEntry(QStringLiteral("Select Items"));
    RightClickTable();
    QCOMPARE(runner.PendingSteps(), 0);
    const ISelectable *flap = SelectableOf(items.flap);
    const ISelectable *wing = SelectableOf(items.wing);
    // Only the chosen row counts: the wing is inside the same body and must stay unselected in the
    // view.
    QVERIFY(flap->IsSelected());
    QVERIFY(!wing->IsSelected());
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestBodyDataDock::withoutRunnerNothingBlocks()
{
    const SKelvoBenchItems &items = m_bench->Items();
    Body(items.body)->AddChild(items.wing, false);
    QVERIFY(Open({items.body}));
    const QByteArray before = m_bench->SavedBytes();
    {
        // The batch road: no runner, so the menu chooses nothing at once.
        const CDialogRunnerScope none(nullptr);
        RightClickTable();
        // Without a runner the menu chooses nothing, so the slot is also called by name to prove
        // that the dialog behind it returns at once as well.
        QMetaObject::invokeMethod(m_dock, "on_actionModify_Zones_Inside_triggered");
    }
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
    // The bench's own runner was set aside in the block above, so it must have recorded neither a
    // menu nor a dialog.
    QVERIFY(m_bench->Runner().Transcript().isEmpty());
}

void TestBodyDataDock::resultsOnlySimulation()
{
    const SKelvoBenchItems &items = m_bench->Items();
    Body(items.body)->AddChild(items.wing, false);
    // Set before the dock opens, so the form is filled for results from the start.
    m_bench->Simulation()->SetMode(CKelvoSimulation::kAnalysisMode);
    QVERIFY(Open({items.body}));
    for (const char *name : {"m_pMultiblockT", "m_pMultiblockCB", "m_pExternalT", "m_pExternalCB", "m_pCutZonesT",
                             "m_pCutZonesCB"})
        QVERIFY2(!Find<QWidget>(name)->isEnabled(), name);
    // The table stays enabled, so its rows can still be chosen. Changes to the zones have to be
    // refused elsewhere, as the Delete key and the right click below show.
    for (const char *name : {"m_pNameE", "m_pPositionE", "m_pItemsInsideTable"})
        QVERIFY2(Find<QWidget>(name)->isEnabled(), name);

    QVERIFY(SelectRow(QStringLiteral("Wing")));
    QTest::keyClick(Table(), Qt::Key_Delete);
    QCOMPARE(Body(items.body)->GetChildIds(-1, false), QVector<qint64>{items.wing});
    RightClickTable();
    // An empty transcript means the context menu didn't even open, not that it opened with
    // disabled entries.
    QVERIFY(m_bench->Runner().Transcript().isEmpty());

    Type(Find<QLineEdit>("m_pNameE"), QStringLiteral("Hull"));
    QCOMPARE(Body(items.body)->GetNamePart(0), QStringLiteral("Hull"));
}

void TestBodyDataDock::doubleClicksAndDeletions()
{
    const SKelvoBenchItems &items = m_bench->Items();
    const qint64 hull = AddBody(QStringLiteral("Hull"));
    // A body with a zone: nothing at all.
    m_dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{SelectableOf(items.body), SelectableOf(items.wing)});
    QVERIFY(!m_dock->isVisible());
    // An id of -1 means the dock shows no simulation. The mixed selection must leave it hidden and
    // empty.
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));

    // Through the window: the body dock takes a body, and gives way to the
    // formation dock when a formation is double-clicked.
    auto *formations = m_bench->AddDock<CFormationDataDock>();
    QVERIFY(formations);
    QVERIFY(m_bench->DoubleClick(items.body));
    QVERIFY(m_dock->isVisible());
    QCOMPARE(m_dock->GetCurrentIds(), QVector<qint64>{items.body});
    QVERIFY(m_bench->DoubleClick(items.formation));
    QVERIFY(formations->isVisible());
    QVERIFY(!m_dock->isVisible());
    // Giving way to the formation dock also clears the body dock, so it holds no ids while hidden.
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));

    QVERIFY(Open({items.body, hull}));
    // Deleting one of two leaves the other shown.
    m_bench->Simulation()->RemoveItem(hull, -1);
    // The body is removed straight from the simulation, so the dock must notice by itself and drop
    // the id. With one left, the title goes back to the single-body form.
    QCOMPARE(m_dock->GetCurrentIds(), QVector<qint64>{items.body});
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Body: Fuselage"));
    // Deleting the last clears the dock.
    m_bench->Simulation()->RemoveItem(items.body, -1);
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Body: Not Selected"));
    QVERIFY(!Find<QWidget>("m_pNameE")->isEnabled());
}

void TestBodyDataDock::refreshWritesNothing_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("resultsOnly");

    QTest::newRow("one body") << 1 << false;
    QTest::newRow("two bodies") << 2 << false;
    QTest::newRow("one body of a run's results") << 1 << true;
}

void TestBodyDataDock::refreshWritesNothing()
{
    QFETCH(int, shown);
    QFETCH(bool, resultsOnly);

    const SKelvoBenchItems &items = m_bench->Items();
    const qint64 hull = AddBody(QStringLiteral("Hull"));
    CBody *body = Body(items.body);
    body->SetMultiblock(true);
    body->SetExternal(false);
    body->SetPosition(QStringLiteral("Nose"));
    body->AddChild(items.wing, false);
    // With the values set above, the two bodies differ in all three switches and in position. The
    // form then shows mixed values, and filling it must not write any of them back.
    Body(hull)->SetCutsZones(false);
    if (resultsOnly)
        m_bench->Simulation()->SetMode(CKelvoSimulation::kAnalysisMode);
    // Taken after the mode is set, so only what the dock does can make the bytes differ.
    const QByteArray before = m_bench->SavedBytes();
    QVERIFY(Open(shown == 1 ? QVector<qint64>{items.body} : QVector<qint64>{items.body, hull}));
    m_dock->SlotRefreshAll();
    // The form has now been filled by opening, by its own refresh and by the window's change of
    // simulation. A combo box or line edit that wrote back during any of these would show in the
    // bytes or the undo count.
    m_bench->Window().SlotActiveSimulationChanged();
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
}

// Creates the application object and runs the slots. The include after it is needed because the
// Q_OBJECT class is declared in a source file, so its moc output must be compiled here.
QTEST_MAIN(TestBodyDataDock)
#include "tst_bodydatadock.moc"
