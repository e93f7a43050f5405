// The bench of the Kelvo item docks: what it builds, that it leaves nothing
// behind, that it refuses a form with an unconnected slot, and that its drops
// and helpers reach a registered dock as the window's own would.

#include "kelvodocksfixture.h"

#include "ui/dock/mimedatainterfaces.h"
#include "ui/widgets/tablewidget.h"

#include <QPointer>
#include <QtTest>

namespace
{
// A registered dock that notes what reaches it: the active pairs, and the
// drops on its table.
class CKelvoBenchProbeDock : public CDockWidget, public IMimeDataHandler
{
    Q_OBJECT

public:
    explicit CKelvoBenchProbeDock(QWidget *parent) : CDockWidget(parent), m_table(new CTableWidget(this))
    {
        setObjectName(QStringLiteral("KelvoBenchProbeDock"));
        // dropsReachTheDock expects this id back in dropTables, so the two change together.
        m_table->SetTableId(7);
        // The dock is its own handler, which is what turns a drop on the table into a call of
        // DropMimeData below.
        m_table->SetMimeDataHandler(this);
        m_table->setDragDropMode(QAbstractItemView::DragDrop);
        setWidget(m_table);
    }

    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override
    {
        // Pairs are appended, not overwritten; the tests compare the last one, so activations made
        // while the bench is set up do no harm.
        activePairs.append(qMakePair(viewerId, simulationId));
    }
    void DropMimeData(qint64 tableId, const QMimeData *data) override
    {
        dropTables.append(tableId);
        // The bytes are copied out during the call, because the mime data belongs to the drop and
        // may be gone once it returns.
        dropBytes.append(data->data(QLatin1String(kItemPanelMimeType)));
    }

    CTableWidget *Table() const { return m_table; }

    QList<QPair<qint64, qint64>> activePairs;
    QVector<qint64> dropTables;
    QList<QByteArray> dropBytes;

private:
    CTableWidget *m_table;
};

// A form that names a button it does not have.
class CKelvoBenchBrokenDock : public CDockWidget
{
    Q_OBJECT

public:
    // connectSlotsByName looks for a child object called m_pMissingB. The form has none, so Qt
    // prints a warning instead of connecting, and that warning is what the bench has to catch.
    explicit CKelvoBenchBrokenDock(QWidget *parent) : CDockWidget(parent)
    {
        setObjectName(QStringLiteral("KelvoBenchBrokenDock"));
        QMetaObject::connectSlotsByName(this);
    }

private slots:
    // The name carries the test: it must stay a slot of the on_object_signal form, and
    // refusesUnconnectedSlots repeats it in the expected warning.
    void on_m_pMissingB_clicked() {}
};

// Takes the id, not the simulation, so it can still be asked after the simulation is gone, when
// the count has to be 0.
int KelvoBenchSelectablesOf(qint64 simulationId)
{
    return CSelectableManager::Instance()->GetSelectables(-1, simulationId, -1, true).size();
}
} // namespace

class TestKelvoDocksBench : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void buildsAndTearsDownTwice();
    void refusesUnconnectedSlots();
    void dropsReachTheDock();
    void activationReachesTheDock();
    void helpersSeeEdits();

private:
    // A member, not a local of initTestCase: QTemporaryDir deletes its directory when destroyed,
    // and the settings must last through the tests.
    QTemporaryDir m_settingsDir;
};

void TestKelvoDocksBench::initTestCase()
{
    // Qt Test runs this before the tests and skips them all when it fails, so no bench is built in
    // an unprepared process.
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestKelvoDocksBench::buildsAndTearsDownTwice()
{
    // Both baselines are taken before the first bench exists. Each round is compared with them, so
    // a leak in round one is not hidden in round two's starting count.
    const int selectablesBefore = CSelectableManager::Instance()->GetSelectables(-1, -1, -1, true).size();
    IDocumentHost *const hostBefore = DocumentHost::Get();
    for (int round = 0; round < 2; ++round) {
        // Declared outside the inner block so they outlive the bench: the QPointer turns null when
        // the dock is deleted, and the id is needed to ask for the dead simulation.
        QPointer<CDockWidget> probe;
        qint64 simulationId = -1;
        {
            // The end of this block destroys the bench, which is the teardown the checks after it
            // measure.
            CKelvoDocksBench bench;
            QVERIFY(bench.IsValid());
            simulationId = bench.SimulationId();
            probe = bench.AddDock<CKelvoBenchProbeDock>();
            QVERIFY(probe);
            QVERIFY(bench.Window().GetRegisteredDocks().contains(probe.data()));
            // Every item has its selectable in both viewers.
            const SKelvoBenchItems &items = bench.Items();
            for (qint64 id : {items.wing, items.flap, items.body, items.formation, items.vertex, items.phantoms[0],
                              items.phantoms[1], items.phantoms[2], items.phantoms[3], items.phantoms[4]}) {
                const CItem *item = bench.Item<CItem>(id);
                QVERIFY(item);
                QVERIFY(item->GetSelectable(CKelvoDocksBench::kFirstViewer));
                QVERIFY(item->GetSelectable(CKelvoDocksBench::kSecondViewer));
            }
            QCOMPARE(bench.Phantom(CPhantom::kCylinderShape)->GetSubKind(), CPhantom::kCylinderShape);
            QVERIFY(bench.Item<CZone>(items.wing)->GetBCIds().contains(items.bc));
            // Shows that the count is above 0 while the bench lives; without it, the 0 expected
            // after teardown would prove little.
            QVERIFY(KelvoBenchSelectablesOf(simulationId) > 0);
            // Building the items must leave no change open and no undo step, so tests can count
            // undo steps from 0.
            QCOMPARE(bench.Simulation()->GetChangeDepth(), qint64(0));
            QCOMPARE(bench.UndoCount(), 0);
        }
        QVERIFY(probe.isNull());
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(simulationId));
        QCOMPARE(KelvoBenchSelectablesOf(simulationId), 0);
        QCOMPARE(CSelectableManager::Instance()->GetSelectables(-1, -1, -1, true).size(), selectablesBefore);
        QCOMPARE(DocumentHost::Get(), hostBefore);
    }
}

void TestKelvoDocksBench::refusesUnconnectedSlots()
{
    CKelvoDocksBench bench;
    QVERIFY(bench.IsValid());
    // Must come before AddDock. It also makes the test fail if the warning does not appear, so the
    // text has to match Qt's exactly.
    QTest::ignoreMessage(QtWarningMsg,
                         "QMetaObject::connectSlotsByName: No matching signal for on_m_pMissingB_clicked()");
    QVERIFY(!bench.AddDock<CKelvoBenchBrokenDock>());
    QCOMPARE(bench.SlotWarnings().size(), 1);
    // The bench was valid above; one refused dock is enough to make it invalid from then on.
    QVERIFY(!bench.IsValid());
}

void TestKelvoDocksBench::dropsReachTheDock()
{
    CKelvoDocksBench bench;
    QVERIFY(bench.IsValid());
    auto *probe = bench.AddDock<CKelvoBenchProbeDock>();
    QVERIFY(probe);
    const SKelvoBenchItems &items = bench.Items();
    // Three items of three different types, so the ids and masks read back below also show that
    // the order is kept.
    const QByteArray bytes = bench.ItemPanelBytes({items.wing, items.body, items.phantoms[3]});
    QVERIFY(CKelvoDocksBench::Drop(*probe->Table(), bytes));
    QCOMPARE(probe->dropTables, QVector<qint64>{7});
    QCOMPARE(probe->dropBytes.value(0), bytes);

    SItemPanelPayload payload;
    QVERIFY(ReadItemPanelPayload(bytes, payload));
    QCOMPARE(payload.simulationId, bench.SimulationId());
    QCOMPARE(payload.itemIds, (QVector<qint64>{items.wing, items.body, items.phantoms[3]}));
    QCOMPARE(payload.masks, (QVector<qint64>{CKelvoItem::kZoneType, CKelvoItem::kBodyType, CKelvoItem::kPhantomType}));
    // No item went into the payload with -1 in place of a selectable id.
    QVERIFY(!payload.selectableIds.contains(-1));
}

void TestKelvoDocksBench::activationReachesTheDock()
{
    CKelvoDocksBench bench;
    QVERIFY(bench.IsValid());
    auto *probe = bench.AddDock<CKelvoBenchProbeDock>();
    QVERIFY(probe);
    SKelvoBenchItems second;
    // A second simulation, so that the two activations below differ in both viewer and simulation
    // id.
    const qint64 secondId = bench.AddKelvoSimulation(CKelvoDocksBench::kSecondViewer, &second);
    QVERIFY(bench.Phantom(CPhantom::kFanShape, secondId));
    QVERIFY(secondId != bench.SimulationId());

    // The first argument counts viewers from 0: 1 gives kSecondViewer, 0 gives kFirstViewer.
    bench.Activate(1, secondId);
    QCOMPARE(probe->activePairs.last(), qMakePair(CKelvoDocksBench::kSecondViewer, secondId));
    bench.Activate(0, bench.SimulationId());
    QCOMPARE(probe->activePairs.last(), qMakePair(CKelvoDocksBench::kFirstViewer, bench.SimulationId()));
}

void TestKelvoDocksBench::helpersSeeEdits()
{
    CKelvoDocksBench bench;
    QVERIFY(bench.IsValid());
    const QByteArray before = bench.SavedBytes();
    CKelvoSimulation *simulation = bench.Simulation();
    simulation->BeginChange();
    // One edit between BeginChange and EndChange has to give exactly one undo step and different
    // saved bytes.
    bench.Phantom(CPhantom::kRegionShape)->SetNamePart(QStringLiteral("Renamed"), 0);
    simulation->EndChange(false);
    QCOMPARE(bench.UndoCount(), 1);
    QVERIFY(bench.SavedBytes() != before);
    // A double-click reaches the selectable manager's signal.
    QSignalSpy clicks(CSelectableManager::Instance(), SIGNAL(SignalSelectableDoubleClicked(ISelectable *)));
    // The spy has to exist before this call, since it records only signals sent after it was made.
    QVERIFY(bench.DoubleClick(bench.Items().phantoms[0], CKelvoDocksBench::kSecondViewer));
    QCOMPARE(clicks.size(), 1);
    // An id no item has: the helper reports false instead of clicking anything.
    QVERIFY(!bench.DoubleClick(12345));
}

// The moc file is included below because the classes with Q_OBJECT are declared in this source
// file, not in a header.
QTEST_MAIN(TestKelvoDocksBench)
#include "tst_kelvodocksbench.moc"
