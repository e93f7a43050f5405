// The subject tables of the ISO-surface and extreme-point docks, and of a
// section editor on a real coordinate surface: rows dropped from the item
// panel (real drop events carrying item panel bytes), Delete and Backspace
// on chosen rows, sorting, and what the rows show.
#include "docksfixture.h"

#include "frame/itempanelpayload.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "ui/docks/sectiondatadock.h"
#include "ui/widgets/tablewidget.h"

#include <QDataStream>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

namespace
{
// Selects which list the shared helpers work on. Open records the value in SListBench, and
// Subjects later uses it to choose the cast for the owner, so the value and the owner's type must
// stay in step.
enum ListVariant_e
{
    List_Coordinate,
    List_ISO,
    List_Extreme
};

// One value per data row of the drop tests. RunDrop switches on it to build the bytes and send
// them, while the expected row and subject counts come from the same data row, so a new value
// needs both a case there and a row in AddDropRows.
enum DropCase_e
{
    Drop_Passing,
    Drop_Twice,
    Drop_Failing,
    Drop_Mixed,
    Drop_OtherPane,
    Drop_OtherSimulation,
    Drop_OtherMarker,
    Drop_NoRows,
    Drop_Truncated,
    Drop_CountBeyondBytes,
    Drop_OtherType,
    Drop_NothingCurrent
};

// Each case starts from two dropped rows. Delete_WhileEditing gets a data row for the ISO list
// alone, because its cells keep the default item flags, which include editing, while the other two
// lists' items are only selectable and enabled.
enum DeleteCase_e
{
    Delete_BothRows,
    Delete_OneRowBackspace,
    Delete_AfterHeaderSort,
    Delete_WhileEditing
};

constexpr qint64 kSectionMask = 2;

// A section editor on the shared list: the coordinate-surface form itself
// is not in this program yet. It notes the order of its refreshes.
class CSectionProbeDock : public CSectionDataDock
{
    Q_OBJECT

public:
    CSectionProbeDock() : CSectionDataDock(kSectionMask, CSubjectItemList::Variant_CoordinateSurface, nullptr)
    {
        setObjectName(QStringLiteral("SectionProbeDock"));
        auto *contents = new QWidget(this);
        auto *table = new CTableWidget(contents);
        // Open finds the table by this name, for the probe as for the two real docks. With another
        // name the lookup returns null and the tests stop at their check of list.table.
        table->setObjectName(QStringLiteral("m_pItemList"));
        table->setColumnCount(1);
        table->setDragDropMode(QAbstractItemView::DropOnly);
        auto *layout = new QVBoxLayout(contents);
        layout->addWidget(table);
        setWidget(contents);
        // The table is handed to the base class once it sits inside the dock's contents. From then
        // on drops and keys on it reach the shared list code, which is what these tests exercise.
        ConnectSubjectTable(table);
    }

    QStringList steps;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable) { OpenSelectable(selectable); }
    void SlotSelectableDeleted(ISelectable *selectable) { ForgetSelectable(selectable); }

protected:
    // A refresh goes straight to rebuilding the list, so refreshes that come from elsewhere also
    // leave a "list" entry in steps. That is why resultsBeforeList looks at the last two entries
    // and not at the whole record.
    void Refresh() override { SlotRefreshRelativeLists(); }
    void RefreshResults() override { steps.append(QStringLiteral("results")); }
    void SubjectListRefreshed() override { steps.append(QStringLiteral("list")); }
};

// Deletes a dock the window did not take with it.
struct SProbeGuard
{
    // The QPointer turns null when the window destroys the dock first, and deleting null does
    // nothing, so the dock is never deleted twice. The tests declare the guard before the bench:
    // locals are destroyed in reverse order, so the window goes first and the guard deals with
    // what is left. For the ISO and extreme-point lists the pointer is never set.
    ~SProbeGuard() { delete dock.data(); }
    QPointer<CDockWidget> dock;
};

// One variant's dock opened on a new selectable of the first viewer.
struct SListBench
{
    // Plain pointers that this struct does not delete. The owner or table can be null when a
    // lookup in Open finds nothing, so RunDrop and RunDelete check both before use.
    ListVariant_e variant = List_ISO;
    CSectionDataDock *dock = nullptr;
    CTableWidget *table = nullptr;
    ISelectable *owner = nullptr;
};

// Builds three parallel lists with one entry per row, so index i in each describes the same row.
// The viewer and simulation ids are taken as given and not from the rows, which lets a case pair
// real rows with a simulation that is not theirs. The rows must not be null.
QByteArray PayloadOf(qint64 viewerId, qint64 simulationId, const QList<ISelectable *> &rows)
{
    SItemPanelPayload payload;
    payload.viewerId = viewerId;
    payload.simulationId = simulationId;
    for (const ISelectable *row : rows) {
        payload.itemIds.append(row->GetItemId());
        payload.masks.append(row->GetMask());
        payload.selectableIds.append(row->GetSelectableId());
    }
    return WriteItemPanelPayload(payload);
}

// Bytes laid by hand: the three lists each claim count entries and hold the
// values given.
QByteArray LaidPayload(qint64 marker, qint64 viewerId, qint64 simulationId, qint32 count,
                       const QVector<qint64> &values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << marker << viewerId << simulationId;
    // The count is written as given, whatever the number of values. With count 1 and one value the
    // result is 24 bytes of header plus three times 4 + 8, 60 bytes in all. With count 1000000 and
    // the same value the size is still 60, so the first list claims 8000000 bytes where 32 remain.
    for (int list = 0; list < 3; ++list) {
        out << count;
        for (const qint64 value : values)
            out << value;
    }
    return bytes;
}

// Drags data of that type onto the table and drops it, as a user's drag does.
bool DropOn(CTableWidget &table, const QString &type, const QByteArray &bytes)
{
    // The events keep a pointer to this object and do not copy it. It can live on the stack
    // because sendEvent handles each event before it returns.
    QMimeData data;
    data.setData(type, bytes);
    const QPoint at = table.viewport()->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table.viewport(), &enter);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table.viewport(), &drop);
    // Drop events start out ignored, so true means the table accepted both the enter and the drop.
    // It does not mean that rows were added: the truncated and the foreign payloads are expected
    // to return true as well and leave the list empty.
    return enter.isAccepted() && drop.isAccepted();
}

bool DropRows(CTableWidget &table, const QByteArray &bytes)
{
    return DropOn(table, QString::fromLatin1(kItemPanelMimeType), bytes);
}

// A cell without an item gives an empty string and is not skipped, so the index in the result is
// still the row number.
QStringList RowTexts(const QTableWidget &table)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts.append(table.item(row, 0) ? table.item(row, 0)->text() : QString());
    return texts;
}

void ClickHeader(QTableWidget &table)
{
    // The press goes to the header's viewport, where Qt's header view handles the mouse. The point
    // is worked out from where section 0 is shown at the moment, 5 pixels in and at half the
    // height, so it holds if the header is scrolled.
    QHeaderView *header = table.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
}
} // namespace
// Qt Test stores the enum columns as QVariant, so addColumn and QFETCH need these declarations.
// They must stand at global scope, outside the unnamed namespace, and before the first use of the
// types.
Q_DECLARE_METATYPE(DropCase_e)
Q_DECLARE_METATYPE(DeleteCase_e)

class TestSubjectItemList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test calls the slot with the _data suffix first and then runs its namesake once for each
    // row it added. The pairing is by name alone, so the two must be renamed together.
    void isoDrops_data();
    void isoDrops();
    void extremeDrops_data();
    void extremeDrops();
    void coordinateDrops_data();
    void coordinateDrops();
    void resultsBeforeList();

    void isoDelete_data();
    void isoDelete();
    void extremeDelete_data();
    void extremeDelete();
    void coordinateDelete_data();
    void coordinateDelete();

    void rowLook_data();
    void rowLook();
    void editedIsoRowLeavesSubject();
    void extremeRowsInSubjectOrder_data();
    void extremeRowsInSubjectOrder();
    void rowsOfSubjectsThatAreGone();

private:
    SListBench Open(CDocksBench &bench, ListVariant_e variant, SProbeGuard &guard);
    // A selectable of the viewer that passes the variant's test; n picks
    // one of two (the ISO list's second needs a second block).
    ISelectable *Passing(CDocksBench &bench, ListVariant_e variant, qint64 viewerId, int n);
    // One that fails it.
    ISelectable *Failing(CDocksBench &bench, ListVariant_e variant, qint64 viewerId);
    // The ids are read from the owner itself and not from the dock, so the tests can compare what
    // is stored with what the table shows.
    static QVector<qint64> Subjects(const SListBench &list);
    static qint64 SubjectOf(ListVariant_e variant, const ISelectable &dropped);
    static QString RowTextOf(CDocksBench &bench, ListVariant_e variant, const ISelectable &dropped);

    void AddDropRows(ListVariant_e variant);
    void RunDrop(ListVariant_e variant);
    void AddDeleteRows(ListVariant_e variant);
    void RunDelete(ListVariant_e variant);

    // A member, so the folder lasts as long as the test object and covers all tests. QTemporaryDir
    // removes it on destruction.
    QTemporaryDir m_settingsDir;
};

void TestSubjectItemList::initTestCase()
{
    // Qt Test runs this before the other slots, so the process is prepared before a bench is
    // built. If the check fails, no test function runs.
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
}

// Picks or makes the dock and its owner, finds the table, and then notifies a double click on the
// owner, which is how a dock is opened on a selectable. The guard is filled for the coordinate
// surface only, whose dock is made here and not by the window.
SListBench TestSubjectItemList::Open(CDocksBench &bench, ListVariant_e variant, SProbeGuard &guard)
{
    SListBench list;
    list.variant = variant;
    const qint64 simulationId = bench.SimulationId();
    switch (variant) {
    case List_Coordinate: {
        auto *probe = new CSectionProbeDock;
        // The guard gets the dock before the window does, so the dock has someone to delete it
        // from the moment it exists.
        guard.dock = probe;
        bench.Window().RegisterDockWidget(probe);
        list.dock = probe;
        list.owner = new CCoordinateSurfaceSelectable(CCoordinateSurfaceSelectable::KIND_MASK, simulationId,
                                                      CDocksBench::kFirstViewer, -1, true);
        break;
    }
    case List_ISO:
        list.dock = &bench.IsoDock();
        list.owner = new CISOSurfaceSelectable(CISOSurfaceSelectable::KIND_MASK, simulationId,
                                               CDocksBench::kFirstViewer, -1, true);
        break;
    case List_Extreme:
        list.dock = &bench.ExtremeDock();
        list.owner = CSelectableManager::Instance()->GetSelectable(
            CDocksBench::kFirstViewer, simulationId,
            bench.Simulation().CreateExtremePoints(CDocksBench::kFirstViewer, false));
        break;
    }
    list.table = list.dock->findChild<CTableWidget *>(QStringLiteral("m_pItemList"));
    if (list.owner)
        list.owner->NotifyDoubleClicked();
    return list;
}

ISelectable *TestSubjectItemList::Passing(CDocksBench &bench, ListVariant_e variant, qint64 viewerId, int n)
{
    if (variant == List_ISO) {
        if (n == 0)
            return bench.Block().GetSelectable(viewerId);
        // Each call with n = 1 adds another block to the simulation. Callers should ask once and
        // keep the pointer, as RunDelete does.
        const qint64 second = bench.Fixture().AddBlock(IVector3D(3, 3, 3), DVector3D(20.0, 0.0, 0.0));
        return bench.Fixture().Main(viewerId, second);
    }
    // A J surface and a K surface: their rows read differently.
    return bench.MakeSurface(viewerId, n == 0 ? 1 : 2, 3);
}

ISelectable *TestSubjectItemList::Failing(CDocksBench &bench, ListVariant_e variant, qint64 viewerId)
{
    // A coordinate surface fails for the ISO list, although Passing hands the same kind of
    // selectable to the other two lists. What passes depends on the variant, not on the selectable
    // alone.
    if (variant == List_ISO)
        return bench.MakeSurface(viewerId, 1, 2);
    // An extreme point is neither cut nor searched.
    return CSelectableManager::Instance()->GetSelectable(viewerId, bench.SimulationId(),
                                                         bench.Simulation().CreateExtremePoints(viewerId, false));
}

QVector<qint64> TestSubjectItemList::Subjects(const SListBench &list)
{
    switch (list.variant) {
    case List_Coordinate:
        // The casts are unchecked: they rely on Open having made an owner of the variant's own
        // type, and on the owner not being null.
        return static_cast<CCoordinateSurfaceSelectable *>(list.owner)->GetIntersector()->GetSubjects();
    case List_ISO:
        return static_cast<CISOSurfaceSelectable *>(list.owner)->GetSubjectItems();
    case List_Extreme:
        return static_cast<CExtremePointSelectable *>(list.owner)->GetSubjects();
    }
    return {};
}

qint64 TestSubjectItemList::SubjectOf(ListVariant_e variant, const ISelectable &dropped)
{
    // The ISO list stores item ids, the other two store selectable ids. An item dropped from the
    // second pane is therefore the same subject for the ISO list, while for the others it is a
    // different id from that of the first pane's selectable.
    return variant == List_ISO ? dropped.GetItemId() : dropped.GetSelectableId();
}

QString TestSubjectItemList::RowTextOf(CDocksBench &bench, ListVariant_e variant, const ISelectable &dropped)
{
    if (variant == List_ISO)
        return bench.Simulation().GetItem(dropped.GetItemId(), -1)->GetFullName();
    // Passing both texts to one arg call fills the places in a single pass, so a percent sign
    // followed by a digit in the first text is not taken for a place.
    return QStringLiteral("%1 %2").arg(dropped.GetColumnText(0), dropped.GetColumnText(1));
}

void TestSubjectItemList::AddDropRows(ListVariant_e variant)
{
    // Rows and subjects are separate columns because a subject can be stored without being shown.
    // The extreme list's drop from the other pane expects 0 rows and 1 subject.
    QTest::addColumn<DropCase_e>("drop");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("subjects");

    QTest::newRow("passes the test") << Drop_Passing << 1 << 1;
    QTest::newRow("dropped again") << Drop_Twice << 1 << 1;
    QTest::newRow("fails the test") << Drop_Failing << 0 << 0;
    QTest::newRow("one failing, one passing") << Drop_Mixed << 1 << 1;
    // The payload's own pair resolves the rows; the extreme list takes them
    // from any pane but shows only those of its own.
    if (variant == List_ISO)
        QTest::newRow("rows of the other pane") << Drop_OtherPane << 1 << 1;
    else if (variant == List_Extreme)
        QTest::newRow("rows of the other pane") << Drop_OtherPane << 0 << 1;
    else
        QTest::newRow("rows of the other pane") << Drop_OtherPane << 0 << 0;
    QTest::newRow("another simulation") << Drop_OtherSimulation << 0 << 0;
    QTest::newRow("another drag source") << Drop_OtherMarker << 0 << 0;
    QTest::newRow("no rows") << Drop_NoRows << 0 << 0;
    QTest::newRow("truncated") << Drop_Truncated << 0 << 0;
    QTest::newRow("counts beyond the bytes") << Drop_CountBeyondBytes << 0 << 0;
    QTest::newRow("another data type") << Drop_OtherType << 0 << 0;
    QTest::newRow("nothing current") << Drop_NothingCurrent << 0 << 0;
}

// Opens the variant's dock, makes one drop chosen by the data row, and then compares the owner's
// subjects, the table, the dock's own row ids and the undo count. The cases differ only in the
// drop; the checks after the switch are shared.
void TestSubjectItemList::RunDrop(ListVariant_e variant)
{
    QFETCH(DropCase_e, drop);
    QFETCH(int, rows);
    QFETCH(int, subjects);

    SProbeGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    const SListBench list = Open(bench, variant, guard);
    QVERIFY(list.owner && list.table);
    QVERIFY(list.dock->isVisible());
    QCOMPARE(list.table->rowCount(), 0);
    const qint64 viewerId = CDocksBench::kFirstViewer;
    const qint64 simulationId = bench.SimulationId();
    ISelectable *passing = Passing(bench, variant, viewerId, 0);
    QVERIFY(passing);
    const QByteArray good = PayloadOf(viewerId, simulationId, {passing});
    const QString type = QString::fromLatin1(kItemPanelMimeType);
    // Counted once the dock is open and the first selectable made, so whatever those steps add to
    // the undo stack stays out of the comparison at the end.
    const int undo = bench.UndoCount();

    switch (drop) {
    case Drop_Passing:
        QVERIFY(DropRows(*list.table, good));
        break;
    case Drop_Twice:
        QVERIFY(DropRows(*list.table, good));
        // The second drop is accepted as an event but adds no duplicate. The result is the same as
        // for one drop: one row, one subject and one undo step, not two.
        QVERIFY(DropRows(*list.table, good));
        break;
    case Drop_Failing:
        QVERIFY(DropRows(*list.table, PayloadOf(viewerId, simulationId, {Failing(bench, variant, viewerId)})));
        break;
    case Drop_Mixed:
        // The failing row comes first, so a list that gave up at the first refusal would miss the
        // passing one.
        QVERIFY(DropRows(*list.table, PayloadOf(viewerId, simulationId, {Failing(bench, variant, viewerId), passing})));
        break;
    case Drop_OtherPane: {
        ISelectable *other = Passing(bench, variant, CDocksBench::kSecondViewer, 0);
        QVERIFY(other);
        QVERIFY(DropRows(*list.table, PayloadOf(CDocksBench::kSecondViewer, simulationId, {other})));
        break;
    }
    case Drop_OtherSimulation:
        QVERIFY(DropRows(*list.table, PayloadOf(viewerId, simulationId + 100, {passing})));
        break;
    case Drop_OtherMarker:
        // The counts agree with the values here, one each, so the bytes are complete and nothing
        // about their length gives a reason to refuse them.
        QVERIFY(DropRows(*list.table, LaidPayload(7, viewerId, simulationId, 1,
                                                  {passing->GetSelectableId()})));
        break;
    case Drop_NoRows:
        QVERIFY(DropRows(*list.table, PayloadOf(viewerId, simulationId, {})));
        break;
    case Drop_Truncated:
        QVERIFY(DropRows(*list.table, good.left(good.size() - 4)));
        break;
    case Drop_CountBeyondBytes:
        QVERIFY(DropRows(*list.table, LaidPayload(-1, viewerId, simulationId, 1000000,
                                                  {passing->GetSelectableId()})));
        break;
    case Drop_OtherType:
        // The same good bytes under the type that Qt's own item models use for dragged rows. The
        // event is still accepted, so the check that matters is that no row or subject appears,
        // not even one made by Qt's default drop handling.
        QVERIFY(DropOn(*list.table, QStringLiteral("application/x-qabstractitemmodeldatalist"), good));
        break;
    case Drop_NothingCurrent: {
        // The other pane has nothing bound: the dock stays, showing nothing.
        bench.ActivatePane(1);
        QVERIFY(list.dock->isVisible());
        QVERIFY(!list.dock->GetCurrent().IsSet());
        // A disabled table takes no drop; the handler ignores one anyway.
        DropRows(*list.table, good);
        QMimeData data;
        data.setData(type, good);
        // Calls the handler directly, since a disabled table would keep the drop from reaching it.
        // The first argument is the same -1 that rowLook expects from the table's GetTableId.
        list.dock->DropMimeData(-1, &data);
        break;
    }
    }

    QCOMPARE(Subjects(list).size(), subjects);
    QCOMPARE(list.table->rowCount(), rows);
    // The dock's row ids have to keep pace with the table's rows, one id per row. Delete depends
    // on that to turn a chosen row into a subject.
    QCOMPARE(list.dock->GetSubjectList().GetRowSubjectIds().size(), rows);
    if (rows == 1) {
        QCOMPARE(list.dock->GetSubjectList().GetRowSubjectIds().first(), Subjects(list).first());
        // The comparison with passing also holds for the ISO drop from the other pane: the text
        // comes from the item, and both panes show the same one.
        QCOMPARE(list.table->item(0, 0)->text(), RowTextOf(bench, variant, *passing));
        QCOMPARE(list.dock->GetSubjectList().GetRows().first(), list.table->item(0, 0));
    }
    // The drop from the other pane is left out because the extreme list then stores the id of the
    // other pane's selectable, not that of passing.
    if (drop == Drop_Passing || drop == Drop_Twice || drop == Drop_Mixed)
        QCOMPARE(Subjects(list).first(), SubjectOf(variant, *passing));
    // A drop that adds subjects is one undo step, as the Delete key that
    // takes them out; one that adds nothing is none.
    QCOMPARE(bench.UndoCount(), undo + (subjects > 0 ? 1 : 0));
    // Undo takes the drop back, and only the drop. (A PLOT3D display state
    // restores no ISO surface without subjects, the state before this drop.)
    if (subjects == 0 || variant == List_ISO)
        return;
    // The extreme list's drop from the other pane is undone here too. Its subject has no row, so
    // the check has to read the owner and not the table.
    bench.Window().SlotUndo();
    QVERIFY(Subjects(list).isEmpty());
    QCOMPARE(bench.UndoCount(), undo);
}

void TestSubjectItemList::isoDrops_data()
{
    AddDropRows(List_ISO);
}

void TestSubjectItemList::isoDrops()
{
    RunDrop(List_ISO);
}

void TestSubjectItemList::extremeDrops_data()
{
    AddDropRows(List_Extreme);
}

void TestSubjectItemList::extremeDrops()
{
    RunDrop(List_Extreme);
}

void TestSubjectItemList::coordinateDrops_data()
{
    AddDropRows(List_Coordinate);
}

void TestSubjectItemList::coordinateDrops()
{
    RunDrop(List_Coordinate);
}

void TestSubjectItemList::resultsBeforeList()
{
    SProbeGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    const SListBench list = Open(bench, List_Coordinate, guard);
    auto *probe = static_cast<CSectionProbeDock *>(list.dock);
    const int redraws = bench.Redraws(0);
    // Opening the dock may already have recorded refreshes, so the record starts empty just before
    // the drop.
    probe->steps.clear();
    QVERIFY(DropRows(*list.table, PayloadOf(CDocksBench::kFirstViewer, bench.SimulationId(),
                                            {Passing(bench, List_Coordinate, CDocksBench::kFirstViewer, 0)})));
    // The intersector announces the new subject, which refreshes the probe
    // (its list) first; the drop then runs the results and the list.
    QVERIFY(probe->steps.size() >= 2);
    // For steps of list, results, list the size is 3, so mid(1) leaves results and list. Earlier
    // refreshes drop out of the comparison however many there are.
    QCOMPARE(probe->steps.mid(probe->steps.size() - 2), QStringList({"results", "list"}));
    QVERIFY(bench.Redraws(0) > redraws);

    // A refused drop runs neither.
    probe->steps.clear();
    QVERIFY(DropRows(*list.table, PayloadOf(CDocksBench::kFirstViewer, bench.SimulationId() + 1, {})));
    QVERIFY(probe->steps.isEmpty());
}

void TestSubjectItemList::AddDeleteRows(ListVariant_e variant)
{
    QTest::addColumn<DeleteCase_e>("deleteCase");
    QTest::addColumn<int>("rowsLeft");

    QTest::newRow("both rows, Delete") << Delete_BothRows << 0;
    QTest::newRow("one row, Backspace") << Delete_OneRowBackspace << 1;
    QTest::newRow("after a header click sorts") << Delete_AfterHeaderSort << 1;
    if (variant == List_ISO)
        QTest::newRow("while a cell is edited") << Delete_WhileEditing << 2;
}

void TestSubjectItemList::RunDelete(ListVariant_e variant)
{
    QFETCH(DeleteCase_e, deleteCase);
    QFETCH(int, rowsLeft);

    SProbeGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    const SListBench list = Open(bench, variant, guard);
    QVERIFY(list.owner && list.table);
    ISelectable *first = Passing(bench, variant, CDocksBench::kFirstViewer, 0);
    ISelectable *second = Passing(bench, variant, CDocksBench::kFirstViewer, 1);
    QVERIFY(first && second);
    // Dropped against the order of their texts, so that a sort moves them.
    QVERIFY(DropRows(*list.table, PayloadOf(CDocksBench::kFirstViewer, bench.SimulationId(), {second, first})));
    QCOMPARE(list.table->rowCount(), 2);
    QCOMPARE(Subjects(list), QVector<qint64>({SubjectOf(variant, *second), SubjectOf(variant, *first)}));
    // Taken after the drop, so that the drop's own undo step is not counted as one from the
    // delete.
    const int undo = bench.UndoCount();
    list.table->setFocus();

    // Stays -1 where no single subject is meant to go, that is when both rows or none are deleted,
    // and the check for a missing id is then skipped.
    qint64 removed = -1;
    switch (deleteCase) {
    case Delete_BothRows:
        list.table->selectAll();
        QTest::keyClick(list.table, Qt::Key_Delete);
        break;
    case Delete_OneRowBackspace: {
        list.table->selectRow(1);
        // The text of the row tells which subject should go, so the expectation holds whatever
        // order the table shows.
        const QString text = list.table->item(1, 0)->text();
        removed = text == RowTextOf(bench, variant, *first) ? SubjectOf(variant, *first) : SubjectOf(variant, *second);
        QTest::keyClick(list.table, Qt::Key_Backspace);
        break;
    }
    case Delete_AfterHeaderSort: {
        const QStringList before = RowTexts(*list.table);
        ClickHeader(*list.table);
        // The coordinate and ISO lists sort on the click; the extreme list
        // keeps its order.
        const QStringList after = RowTexts(*list.table);
        QCOMPARE(before, QStringList({RowTextOf(bench, variant, *second), RowTextOf(bench, variant, *first)}));
        if (variant == List_Extreme) {
            QCOMPARE(after, before);
        } else {
            QStringList sorted = before;
            std::sort(sorted.begin(), sorted.end());
            // The direction is read from the header and not assumed. The first selectable's text
            // sorts before the second's, so ascending gives first, second, and descending gives
            // second, first.
            if (list.table->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder)
                std::reverse(sorted.begin(), sorted.end());
            QCOMPARE(after, sorted);
        }
        // Read again after the click, since row 0 may now be another subject than before. A list
        // that still used the positions from before the sort would remove the wrong one, and the
        // check on removed would catch it.
        const QString text = list.table->item(0, 0)->text();
        removed = text == RowTextOf(bench, variant, *first) ? SubjectOf(variant, *first) : SubjectOf(variant, *second);
        list.table->selectRow(0);
        QTest::keyClick(list.table, Qt::Key_Delete);
        break;
    }
    case Delete_WhileEditing:
        list.table->selectAll();
        list.table->editItem(list.table->item(0, 0));
        // Makes sure an editor is really open. The key then goes to the table and not to the
        // editor, with both rows selected, and must delete neither.
        QVERIFY(list.table->viewport()->findChild<QLineEdit *>());
        QTest::keyClick(list.table, Qt::Key_Delete);
        break;
    }

    QCOMPARE(list.table->rowCount(), rowsLeft);
    QCOMPARE(Subjects(list).size(), rowsLeft);
    // Compares the order as well as the ids. That holds after a header sort too, because that case
    // leaves a single row.
    QCOMPARE(list.dock->GetSubjectList().GetRowSubjectIds(), Subjects(list));
    if (removed != -1)
        QVERIFY(!Subjects(list).contains(removed));
    // One undo step for the whole delete, none when nothing went.
    QCOMPARE(bench.UndoCount(), undo + (rowsLeft < 2 ? 1 : 0));
    // No selection remains after a delete, so pressing the key again does not take the next row.
    if (rowsLeft < 2)
        QVERIFY(list.table->selectedItems().isEmpty());
}

void TestSubjectItemList::isoDelete_data()
{
    AddDeleteRows(List_ISO);
}

void TestSubjectItemList::isoDelete()
{
    RunDelete(List_ISO);
}

void TestSubjectItemList::extremeDelete_data()
{
    AddDeleteRows(List_Extreme);
}

void TestSubjectItemList::extremeDelete()
{
    RunDelete(List_Extreme);
}

void TestSubjectItemList::coordinateDelete_data()
{
    AddDeleteRows(List_Coordinate);
}

void TestSubjectItemList::coordinateDelete()
{
    RunDelete(List_Coordinate);
}

void TestSubjectItemList::rowLook_data()
{
    // The variant travels as an int because ListVariant_e, unlike the other two enums, has no
    // metatype declaration. rowLook casts it back.
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("sorting");

    QTest::newRow("coordinate surface") << int(List_Coordinate) << int(Qt::ItemIsSelectable | Qt::ItemIsEnabled)
                                        << true;
    QTest::newRow("ISO surface") << int(List_ISO) << int(QTableWidgetItem().flags()) << true;
    QTest::newRow("extreme point") << int(List_Extreme) << int(Qt::ItemIsSelectable | Qt::ItemIsEnabled) << false;
}

void TestSubjectItemList::rowLook()
{
    QFETCH(int, variant);
    QFETCH(int, flags);
    QFETCH(bool, sorting);

    SProbeGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    const SListBench list = Open(bench, ListVariant_e(variant), guard);
    ISelectable *passing = Passing(bench, ListVariant_e(variant), CDocksBench::kFirstViewer, 0);
    QVERIFY(DropRows(*list.table, PayloadOf(CDocksBench::kFirstViewer, bench.SimulationId(), {passing})));
    QCOMPARE(list.table->rowCount(), 1);
    QCOMPARE(int(list.table->item(0, 0)->flags()), flags);
    QCOMPARE(list.table->isSortingEnabled(), sorting);
    QCOMPARE(list.table->dragDropMode(), QAbstractItemView::DropOnly);
    QCOMPARE(list.table->GetTableId(), qint64(-1));
}

void TestSubjectItemList::editedIsoRowLeavesSubject()
{
    SProbeGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    const SListBench list = Open(bench, List_ISO, guard);
    ISelectable *block = Passing(bench, List_ISO, CDocksBench::kFirstViewer, 0);
    QVERIFY(DropRows(*list.table, PayloadOf(CDocksBench::kFirstViewer, bench.SimulationId(), {block})));
    QTableWidgetItem *row = list.table->item(0, 0);
    QVERIFY(row);

    list.table->editItem(row);
    auto *editor = list.table->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // Selecting the old text first makes the typed name replace it instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Renamed"));
    QTest::keyClick(editor, Qt::Key_Return);

    // The delegate commits on its next turn of the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(list.table->item(0, 0)->text(), QStringLiteral("Renamed"), 60000);
    // The subject is held by item id and not by the text of its row, so typing a new name into the
    // cell leaves it unchanged.
    QCOMPARE(Subjects(list), QVector<qint64>({block->GetItemId()}));
    QCOMPARE(bench.Block().GetFullName(), RowTextOf(bench, List_ISO, *block));
    // The next rebuild shows the item's own name again.
    list.dock->SlotRefreshRelativeLists();
    QCOMPARE(list.table->item(0, 0)->text(), bench.Block().GetFullName());
}

void TestSubjectItemList::extremeRowsInSubjectOrder_data()
{
    QTest::addColumn<bool>("kFirst");
    // Both orders are run because a sorted list would match one of them by chance. Only a list
    // that keeps the drop order passes both.
    QTest::newRow("J, then K") << false;
    QTest::newRow("K, then J") << true;
}

void TestSubjectItemList::extremeRowsInSubjectOrder()
{
    QFETCH(bool, kFirst);

    SProbeGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    const SListBench list = Open(bench, List_Extreme, guard);
    ISelectable *j = Passing(bench, List_Extreme, CDocksBench::kFirstViewer, 0);
    ISelectable *k = Passing(bench, List_Extreme, CDocksBench::kFirstViewer, 1);
    const QList<ISelectable *> order = kFirst ? QList<ISelectable *>{k, j} : QList<ISelectable *>{j, k};
    QVERIFY(DropRows(*list.table, PayloadOf(CDocksBench::kFirstViewer, bench.SimulationId(), order)));
    const QStringList expected{RowTextOf(bench, List_Extreme, *order.at(0)),
                               RowTextOf(bench, List_Extreme, *order.at(1))};
    QCOMPARE(RowTexts(*list.table), expected);
    // Sorting is off in this table, so the click must change nothing.
    ClickHeader(*list.table);
    QCOMPARE(RowTexts(*list.table), expected);
}

void TestSubjectItemList::rowsOfSubjectsThatAreGone()
{
    SProbeGuard guard;
    CDocksBench bench;
    QVERIFY(bench.IsValid());
    const SListBench list = Open(bench, List_ISO, guard);
    auto *surface = static_cast<CISOSurfaceSelectable *>(list.owner);
    ISelectable *block = Passing(bench, List_ISO, CDocksBench::kFirstViewer, 0);
    // An item the simulation does not have stays a subject without a row.
    surface->AddSubjectItem(9999);
    QVERIFY(DropRows(*list.table, PayloadOf(CDocksBench::kFirstViewer, bench.SimulationId(), {block})));
    // Subjects and rows no longer share positions: the block is subject 1 but stands in row 0.
    // Code that turns a row into a subject must therefore go through the row ids and not use the
    // row number as an index.
    QCOMPARE(Subjects(list), QVector<qint64>({9999, block->GetItemId()}));
    QCOMPARE(list.table->rowCount(), 1);
    QCOMPARE(list.dock->GetSubjectList().GetRowSubjectIds(), QVector<qint64>({block->GetItemId()}));
}

// Supplies main with an application object and runs the private slots. The moc file has to be
// included at the end because classes with Q_OBJECT are defined in this source file and not in a
// header.
QTEST_MAIN(TestSubjectItemList)
#include "tst_subjectitemlist.moc"
