// The streamline selectable over structured zones: its record, drawables and
// seed edits, the velocity names, the per-seed jobs and their order, one
// seed traced again, time changes, the deferred computation and its retries,
// the display settings, the slots and the error message in batch runs.
#include "../frame/doubles/mainwindowdoubles.h"
#include "tst_streamlinefixture.h"

#include "core/colormaps/colormap.h"
#include "core/debuglog.h"
#include "core/prompt.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"
#include "frame/widgetmanager.h"
#include "tst_streamlineselectabledoubles.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

namespace
{
// The fixtures, signals and expected redraw text share this one viewer number. timeChanges sends
// number + 1 to stand for a viewer the selectable does not belong to.
constexpr qint64 kStreamlineSelectableViewer = 41;
constexpr qint64 kStreamlineSelectableMask = 64;
// Compared word for word with the prompt's text and used to filter the log, so it has to change
// together with the message the selectable gives.
const QString kMissingVelocity = QStringLiteral("Streamline integration requires velocity values (U, V, W) at grid nodes.");

// Counts its redraws and the item-list requests that the readiness test
// makes; a hook may act on the n-th request.
class CCountingSimulation : public CTreeSimulation
{
public:
    // The clock must run before the first request, because elapsed() has no defined value on a
    // timer that was not started.
    CCountingSimulation() { clock.start(); }
    void RefreshItems() override { ++redraws; }
    QList<CItem *> GetItemsOfKind(qint64 kind) const override
    {
        // Requests for other kinds pass through uncounted, so the list's size is the number of
        // readiness looks.
        if (kind == -1) {
            // The time is stored before the hook runs, so the hook gets 1 for the first request,
            // and what it changes is in place before this same request is answered.
            itemRequests.append(clock.elapsed());
            if (onRequest)
                onRequest(itemRequests.size());
        }
        return CTreeSimulation::GetItemsOfKind(kind);
    }

    int redraws = 0;
    // Times in milliseconds since construction: the size gives the number of tries, the
    // differences their spacing. Mutable because the overridden method is const.
    mutable QVector<qint64> itemRequests;
    std::function<void(int)> onRequest;
    QElapsedTimer clock;
};

// A registered counting simulation with one zone item and U, V, W at the nodes.
class CSimulationScope
{
public:
    // Without velocity the zone still exists, which lets errorMessageInBatchMode reach the
    // missing-variable error.
    explicit CSimulationScope(bool withVelocity = true)
    {
        // The manager is given the simulation and the scope has no delete for it; the destructor
        // works through the viewer instead. The pointer is for use while the scope lives.
        simulation = new CCountingSimulation;
        simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kStreamlineSelectableViewer);
        // AddGrid and the destructor address this zone by the same item id 1.
        CItem *zone = simulation->Add(1, -1);
        zone->SetKind(0);
        zone->SetDimensions(IVector3D(2, 2, 2));
        if (withVelocity)
            for (const char *name : {"U", "V", "W"}) {
                // Just the id is kept, and the destructor removes the variable through the manager
                // by that id.
                auto *variable = new IVariable(simulationId, true);
                variable->SetName(QString::fromLatin1(name));
                variable->SetLocation(VariableLocation_Vertex);
                variableIds.append(variable->GetId());
            }
    }
    ~CSimulationScope()
    {
        // The managers are singletons that outlive a test, so whatever was registered here has to
        // be taken out again or the next test would find it. The simulation's variables and grids
        // go before its viewer.
        for (qint64 id : variableIds)
            CVariableManager::Instance()->RemoveVariable(id);
        // Runs whether or not AddGrid was called; many tests never add a grid.
        CGridManager::Instance()->RemoveItemGrids(simulationId, 1, 0);
        CSimulationManager::Instance()->RemoveViewer(kStreamlineSelectableViewer);
    }
    // A 2 x 2 x 2 grid for the zone.
    bool AddGrid(const QString &path)
    {
        SP3dBlock block;
        block.i = block.j = block.k = 2;
        // The bits of n are the node's coordinates, with x changing fastest: n = 5 is binary 101
        // and gives x = 1, y = 0, z = 1.
        for (int n = 0; n < 8; ++n) {
            block.xyz[0].push_back(n & 1), block.xyz[1].push_back((n >> 1) & 1);
            block.xyz[2].push_back((n >> 2) & 1);
        }
        SP3dVariant variant;
        variant.marker = 4;
        // The grid is registered only if the file was written, and a result above 0 counts as
        // success. The 2 x 2 x 2 size must agree with the block above and with the zone's
        // dimensions.
        return WriteBytes(path, BuildPlot3D(variant, {block}))
               && CGridManager::Instance()->AddStructuredGridFile(simulationId, 1, 0, path, 0, 0.0, IVector3D(2, 2, 2),
                                                                  IVector3D(1, 1, 1))
                      > 0;
    }

    CCountingSimulation *simulation = nullptr;
    qint64 simulationId = -1;
    QVector<qint64> variableIds;
};

// With registerNow false the selectable is built but not entered in the selectable manager, which
// construction checks.
std::unique_ptr<CStreamlineSelectable> MakeSelectable(qint64 simulationId, bool registerNow = true)
{
    return MakeStreamlineSelectable(kStreamlineSelectableMask, simulationId, kStreamlineSelectableViewer, registerNow);
}

// Counts the selectable manager's update announcements for one selectable.
class CUpdateCounter
{
public:
    explicit CUpdateCounter(const ISelectable *selectable)
    {
        // The signal is the manager's and fires for whichever selectable changed, hence the
        // comparison with the one watched. The lambda holds this and has no context object, so
        // nothing would end the connection by itself.
        m_connection = QObject::connect(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable,
                                        [this, selectable](ISelectable *s) {
                                            if (s == selectable)
                                                ++count;
                                        });
    }
    // Without this, an update after the counter's end would write to a dead object.
    ~CUpdateCounter() { QObject::disconnect(m_connection); }
    int count = 0;

private:
    QMetaObject::Connection m_connection;
};

// A one-point line at p, to tell lines apart.
StreamlineTrace Marker(double p)
{
    // Lines made from different p compare unequal, so a list such as {Marker(1), Marker(3)} shows
    // which line went and that the others kept their order.
    return StreamlineTrace{qMakePair(DVector3D(p, p, p), qMakePair(qint64(-1), qint64(-1)))};
}

QVector<StreamlineTrace> LinesOf(const CStreamlineSelectable &selectable)
{
    // A copy, so a list taken earlier stays as it was when the drawable gets new lines.
    QVector<StreamlineTrace> lines;
    for (const auto &line : selectable.GetStreamlineDrawable()->GetLines())
        lines.append(line);
    return lines;
}

VelocityField StreamlineSelectableUniform(const DVector3D &v)
{
    // The vector is captured by value, as the field outlives the argument it was made from.
    return [v](const DVector3D &) { return v; };
}

// A unit box of 10 cells a side from the origin, zone item 1.
SZoneSetup UnitBox()
{
    SZoneSetup setup;
    setup.itemId = 1;
    // Dimensions count nodes: 11 nodes make 10 cells, and 10 x 0.1 gives the unit length.
    setup.dims = IVector3D(11, 11, 11);
    setup.point = Lattice(DVector3D(), 0.1);
    return setup;
}

// Collects the warnings the debug log writes while it lives.
class CWarningCapture
{
public:
    CWarningCapture()
    {
        // The list is static and would still hold the lines of an earlier capture.
        s_lines.clear();
        // While the capture lives, messages reach Handle instead of the previous handler, and the
        // destructor puts that one back.
        m_previous = qInstallMessageHandler(&CWarningCapture::Handle);
    }
    ~CWarningCapture() { qInstallMessageHandler(m_previous); }
    const QStringList &Lines() const { return s_lines; }

private:
    // Qt takes a plain function pointer without user data, so the handler is static and its lines
    // are too. Messages of other types are dropped.
    static void Handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            s_lines.append(message);
    }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList CWarningCapture::s_lines;
} // namespace

class TestStreamlineSelectable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these two once around the whole run, and init and cleanup around every test
    // and every data row. A slot ending in _data supplies the rows of the test it is named after.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void construction();
    void recordDefaults();
    void seedIds();
    void seedEditsEndAlike_data();
    void seedEditsEndAlike();
    void nonSeedIdsChangeNothing_data();
    void nonSeedIdsChangeNothing();
    void moveSeedLocation();
    void removeSeedRemovesItsLine();
    void velocityNames_data();
    void velocityNames();
    void errorMessageInBatchMode_data();
    void errorMessageInBatchMode();
    void unregisteredSimulation();
    void tracesInSeedOrder();
    void recomputeSeed();
    void recomputeSeedOnThisThread();
    void timeChanges();
    void scheduleWithoutSeeds();
    void retriesWhileNotReady();
    void stopsAtFirstReadyTry();
    void deletionEndsRetries();
    void sphereScales_data();
    void sphereScales();
    void visibility();
    void rangeInUseIsTheLines();
    void slotsRedrawTheView();

private:
    // The prompt service, the window and the folder are shared by all tests; init empties the
    // first two, while files in the folder stay, so tests use different file names.
    CScriptedPromptService m_prompts;
    // Put back at the end, because m_prompts dies with this object and must not stay installed.
    IPromptService *m_previousPrompts = nullptr;
    CUpdateLogWindow m_window;
    QTemporaryDir m_dir;
};

void TestStreamlineSelectable::initTestCase()
{
    InstallDocumentHost();
    m_previousPrompts = Prompt::Install(&m_prompts);
    // Registered as the main window, so that the view updates asked for by the slots end up in
    // m_window.updates, where slotsRedrawTheView reads them.
    CWidgetManager::Instance()->RegisterWidget(&m_window, CWidgetManager::Widget_MainWindow);
    QVERIFY(m_dir.isValid());
}

void TestStreamlineSelectable::cleanupTestCase()
{
    Prompt::Install(m_previousPrompts);
}

void TestStreamlineSelectable::init()
{
    // Tests check for exact transcripts, often empty ones, so what an earlier test or row left
    // would make them fail.
    m_prompts.ClearTranscript();
    m_window.updates.clear();
}

// Deferred deletions wait for an event loop, which most tests never enter. Naming the event type
// with a null receiver carries them out for every object now, before the next test starts.
void TestStreamlineSelectable::cleanup()
{
    // The drawables go when control would return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestStreamlineSelectable::construction()
{
    // Declared before the selectable, so it is destroyed after it and the simulation is still
    // registered while the selectable goes. unregisteredSimulation turns this order round on
    // purpose.
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    QVERIFY(CSelectableManager::Instance()->ContainsSelectable(selectable.get()));
    QCOMPARE(selectable->GetColumnCount(), qint64(2));
    QCOMPARE(selectable->GetBaseMask(), qint64(5));
    QCOMPARE(selectable->GetBaseDataDockMask(), qint64(5));
    QVERIFY(selectable->IsSupportAnnotationColormap());
    QCOMPARE(selectable->GetMask(), kStreamlineSelectableMask);

    CMultiLineDrawable *lines = selectable->GetStreamlineDrawable();
    CPointCloudDrawable *seeds = selectable->GetSeedDrawable();
    // The comparison covers the order too: lines first, then seeds.
    QCOMPARE(selectable->GetDrawables(false), (QList<IDrawable *>{lines, seeds}));
    QCOMPARE(lines->GetSelectable(), selectable.get());
    QCOMPARE(seeds->GetSelectable(), selectable.get());
    QVERIFY(lines->IsIgnoreSelection());
    QVERIFY(seeds->IsIgnoreSelection());
    QCOMPARE(lines->GetWireframeColor(), QColor(Qt::gray));
    QCOMPARE(seeds->GetWireframeColor(), QColor(255, 50, 0, 255));
    QCOMPARE(seeds->GetPointSize(), 8.0);
    QVERIFY(seeds->IsDrawSpheres());
    QCOMPARE(seeds->GetSphereScale(), 1.0);
    QCOMPARE(lines->GetSphereScale(), 1.0);
    QVERIFY(selectable->IsShowSeeds());
    QVERIFY(lines->GetLines().isEmpty());
    QVERIFY(seeds->GetPoints().isEmpty());

    // The lines' drawable answers for the selectable's visibility.
    lines->SetVisible(false);
    QVERIFY(!selectable->IsVisible(false));

    auto unregistered = MakeSelectable(scope.simulationId, false);
    QVERIFY(!CSelectableManager::Instance()->ContainsSelectable(unregistered.get()));
}

void TestStreamlineSelectable::recordDefaults()
{
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    QCOMPARE(selectable->GetIntegratorDirection(), 0);
    QCOMPARE(selectable->GetMaxSteps(), qint64(20000));
    QCOMPARE(selectable->GetStepsPerCell(), qint64(5));
    // No seed exists yet, so the getters answer with their defaults instead of failing: 999999 in
    // each coordinate, -1 for the zone and for I, J and K.
    QCOMPARE(selectable->GetSeedPoint(1), DVector3D(999999, 999999, 999999));
    QCOMPARE(selectable->GetSeedZoneId(1), qint64(-1));
    QCOMPARE(selectable->GetSeedIJK(1), IVector3D(-1, -1, -1));
    QCOMPARE(selectable->GetSeedCount(), 0);
    // This getter takes an index from 0, unlike the ones above, which take a seed id from 1.
    QCOMPARE(selectable->GetSeedId(0), qint64(-1));

    // The junk value makes the seed's sub-pack; defaults are not stored.
    selectable->AddSeed(DVector3D(0.5, 0.25, 0.75));
    // The reference sees the later edits, so the record need not be fetched again.
    const CDataPack &record = selectable->Record();
    QCOMPARE(record.GetSubPackIds(QStringLiteral("Seed")), QVector<qint64>{1});
    // The default passed in differs from the stored 1.0, so a missing key would show.
    QCOMPARE(record.GetDouble(QStringLiteral("Seed.1.Junk"), 999999.0), 1.0);
    QCOMPARE(record.GetDVector3D(QStringLiteral("Seed.1"), DVector3D()), DVector3D(0.5, 0.25, 0.75));
    QCOMPARE(record.GetDoubleKeys(QStringLiteral("Seed.1")), QStringList{QStringLiteral("Junk")});
    selectable->SetSeedLocation(1, 7, IVector3D(2, 3, 4));
    QCOMPARE(record.GetInt64(QStringLiteral("Seed.1.ZoneId"), -1), qint64(7));
    QCOMPARE(record.GetIVector3D(QStringLiteral("Seed.1.IJK"), IVector3D()), IVector3D(2, 3, 4));
    // Writing the defaults takes the values out of the record again. The reads below pass defaults
    // of their own, 12345 and (9, 9, 9), and get them back, which they would not if -1 were
    // stored.
    selectable->SetSeedLocation(1, -1, IVector3D(-1, -1, -1));
    QCOMPARE(record.GetInt64(QStringLiteral("Seed.1.ZoneId"), 12345), qint64(12345));
    QCOMPARE(record.GetIVector3D(QStringLiteral("Seed.1.IJK"), IVector3D(9, 9, 9)), IVector3D(9, 9, 9));
}

void TestStreamlineSelectable::seedIds()
{
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeeds({DVector3D(1, 0, 0), DVector3D(2, 0, 0), DVector3D(3, 0, 0)});
    QCOMPARE(selectable->Record().GetSubPackIds(QStringLiteral("Seed")), (QVector<qint64>{1, 2, 3}));
    // Removing the last seed frees its id: the last is then 2, so the next seed becomes 3 again. A
    // caller must not hold on to the id of a removed seed.
    selectable->RemoveSeed(3);
    selectable->AddSeed(DVector3D(4, 0, 0));
    // Index 2 is the third seed; ids and indices differ by one only while there are no gaps.
    QCOMPARE(selectable->GetSeedId(2), qint64(3));
    QCOMPARE(selectable->GetSeedPoint(3), DVector3D(4, 0, 0));
    selectable->AddSeed(DVector3D(5, 0, 0));
    QCOMPARE(selectable->GetSeedId(3), qint64(4));
    // A removed seed in the middle leaves a gap; new ids follow the last.
    selectable->RemoveSeed(2);
    // With {1, 3, 4} left, the new id is 4 + 1 = 5; the gap at 2 is not filled.
    selectable->AddSeedInZone(DVector3D(6, 0, 0), 8, IVector3D(1, 2, 3));
    QCOMPARE(selectable->Record().GetSubPackIds(QStringLiteral("Seed")), (QVector<qint64>{1, 3, 4, 5}));
    // Id 5 sits at index 3 because of the gap, and the removed id 2 has no index, which is
    // reported as -1.
    QCOMPARE(selectable->GetSeedIndex(5), 3);
    QCOMPARE(selectable->GetSeedIndex(2), -1);
    QCOMPARE(selectable->GetSeedZoneId(5), qint64(8));
    QCOMPARE(selectable->GetSeedIJK(5), IVector3D(1, 2, 3));
    QCOMPARE(selectable->GetSeeds(),
             (QVector<DVector3D>{DVector3D(1, 0, 0), DVector3D(4, 0, 0), DVector3D(5, 0, 0), DVector3D(6, 0, 0)}));
}

void TestStreamlineSelectable::seedEditsEndAlike_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QVector<DVector3D>>("seeds");

    // Must match the points in the test itself: a and b are the seeds with ids 1 and 2, p is the
    // point that the edit brings in.
    const DVector3D a(0.1, 0.2, 0.3), b(0.4, 0.5, 0.6), p(0.7, 0.8, 0.9);
    QTest::newRow("add") << "add" << QVector<DVector3D>{a, b, p};
    QTest::newRow("add in zone") << "add in zone" << QVector<DVector3D>{a, b, p};
    // The same point twice makes two seeds; duplicates are not merged.
    QTest::newRow("add two") << "add two" << QVector<DVector3D>{a, b, p, p};
    QTest::newRow("move") << "move" << QVector<DVector3D>{a, p};
    QTest::newRow("move in zone") << "move in zone" << QVector<DVector3D>{a, p};
    QTest::newRow("remove") << "remove" << QVector<DVector3D>{a};
}

// Every way to edit seeds has to leave the same state behind: record and seed drawable agree, one
// update is announced, the view is redrawn and the lines are not computed afresh.
void TestStreamlineSelectable::seedEditsEndAlike()
{
    QFETCH(QString, edit);
    QFETCH(QVector<DVector3D>, seeds);
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeeds({DVector3D(0.1, 0.2, 0.3), DVector3D(0.4, 0.5, 0.6)});
    // Four lines for two seeds, as many as the largest edit ends with. Markers cannot come from a
    // trace, so a fresh computation would be noticed.
    const QVector<StreamlineTrace> lines{Marker(1), Marker(2), Marker(3), Marker(4)};
    selectable->ApplyStreamlines(lines);
    // Setting up has already redrawn and announced, so the redraw count is reset and the update
    // counter is made only now.
    scope.simulation->redraws = 0;
    CUpdateCounter updates(selectable.get());

    const DVector3D p(0.7, 0.8, 0.9);
    if (edit == "add")
        selectable->AddSeed(p);
    else if (edit == "add in zone")
        selectable->AddSeedInZone(p, 1, IVector3D(1, 1, 1));
    else if (edit == "add two")
        selectable->AddSeeds({p, p});
    else if (edit == "move")
        selectable->MoveSeed(2, p);
    else if (edit == "move in zone")
        selectable->MoveSeedInZone(2, p, 1, IVector3D(1, 1, 1));
    else
        selectable->RemoveSeed(2);

    QCOMPARE(selectable->GetSeeds(), seeds);
    QCOMPARE(selectable->GetSeedDrawable()->GetPoints(), seeds);
    // Adding two seeds in one call is announced once, not once per seed.
    QCOMPARE(updates.count, 1);
    // The number of redraws is left open, as one edit may ask for more than one.
    QVERIFY(scope.simulation->redraws >= 1);
    // No line is traced again; removing seed index 1 takes line 1 with it.
    QCOMPARE(LinesOf(*selectable),
             edit == "remove" ? (QVector<StreamlineTrace>{Marker(1), Marker(3), Marker(4)}) : lines);
}

void TestStreamlineSelectable::nonSeedIdsChangeNothing_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("move") << "move";
    QTest::newRow("move in zone") << "move in zone";
    QTest::newRow("remove") << "remove";
    QTest::newRow("recompute") << "recompute";
}

void TestStreamlineSelectable::nonSeedIdsChangeNothing()
{
    QFETCH(QString, edit);
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeeds({DVector3D(0.1, 0.2, 0.3), DVector3D(0.4, 0.5, 0.6)});
    selectable->ApplyStreamlines({Marker(1), Marker(2)});
    // The saved bytes cover the whole record, so a stray key written for an unknown id would show
    // as well.
    const QByteArray before = selectable->Record().Save();
    scope.simulation->redraws = 0;
    CUpdateCounter updates(selectable.get());
    // With two seeds the ids are 1 and 2. 0 would be valid as an index but not as an id, 3 is the
    // id the next seed would get, and -1 is the answer for no seed.
    for (const qint64 id : {qint64(0), qint64(3), qint64(-1)}) {
        if (edit == "move")
            selectable->MoveSeed(id, DVector3D(7, 7, 7));
        else if (edit == "move in zone")
            selectable->MoveSeedInZone(id, DVector3D(7, 7, 7), 1, IVector3D(1, 1, 1));
        else if (edit == "remove")
            selectable->RemoveSeed(id);
        else
            QVERIFY(!selectable->RecomputeSeed(id));
    }
    QCOMPARE(selectable->Record().Save(), before);
    QCOMPARE(updates.count, 0);
    QCOMPARE(scope.simulation->redraws, 0);
    QCOMPARE(LinesOf(*selectable), (QVector<StreamlineTrace>{Marker(1), Marker(2)}));
}

void TestStreamlineSelectable::moveSeedLocation()
{
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeedInZone(DVector3D(0.5, 0.5, 0.5), 1, IVector3D(3, 4, 5));
    // Point, zone and I, J, K change together; the old zone's indices would mean nothing in zone
    // 2.
    selectable->MoveSeedInZone(1, DVector3D(0.25, 0.5, 0.5), 2, IVector3D(6, 7, 8));
    QCOMPARE(selectable->GetSeedZoneId(1), qint64(2));
    QCOMPARE(selectable->GetSeedIJK(1), IVector3D(6, 7, 8));
    // A plain move forgets where the seed was.
    selectable->MoveSeed(1, DVector3D(0.75, 0.5, 0.5));
    QCOMPARE(selectable->GetSeedPoint(1), DVector3D(0.75, 0.5, 0.5));
    QCOMPARE(selectable->GetSeedZoneId(1), qint64(-1));
    QCOMPARE(selectable->GetSeedIJK(1), IVector3D(-1, -1, -1));
}

void TestStreamlineSelectable::removeSeedRemovesItsLine()
{
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeeds({DVector3D(1, 0, 0), DVector3D(2, 0, 0), DVector3D(3, 0, 0), DVector3D(4, 0, 0)});
    // Four seeds but two lines: seeds added after the last computation have no line yet, so the
    // two lists may differ in length.
    selectable->ApplyStreamlines({Marker(1), Marker(2)});
    // The drawable must really be of this type, which depends on how MakeStreamlineSelectable
    // builds it; a static_cast does not check.
    auto *drawable = static_cast<CUndrawn<CMultiLineDrawable> *>(selectable->GetStreamlineDrawable());
    // Seed index 3 has no line: the lines stay.
    selectable->RemoveSeed(4);
    QCOMPARE(LinesOf(*selectable), (QVector<StreamlineTrace>{Marker(1), Marker(2)}));
    // The removed line must not stay drawn.
    drawable->MarkGeometryUpToDate();
    selectable->RemoveSeed(1);
    QCOMPARE(LinesOf(*selectable), QVector<StreamlineTrace>{Marker(2)});
    // The mark was set just before the removal, so the out-of-date state must come from RemoveSeed
    // and not from the earlier ApplyStreamlines.
    QVERIFY(!drawable->IsGeometryUpToDate());
    QCOMPARE(selectable->GetSeeds(), (QVector<DVector3D>{DVector3D(2, 0, 0), DVector3D(3, 0, 0)}));
}

void TestStreamlineSelectable::velocityNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("found");

    QTest::newRow("U, V, W") << QStringList{"U", "V", "W"} << true;
    QTest::newRow("U[Q], V[Q], W[Q]") << QStringList{"U[Q]", "V[Q]", "W[Q]"} << true;
    QTest::newRow("meanflow") << QStringList{"u@meanflow; velocity", "v@meanflow", "w@meanflow"} << true;
    // Each component is looked up by itself, so the three may come from different naming styles.
    QTest::newRow("mixed") << QStringList{"U[Q]", "v@meanflow", "W"} << true;
    // The first component counts only with its "; velocity" ending, while v and w have none.
    QTest::newRow("u@meanflow without the suffix") << QStringList{"u@meanflow", "v@meanflow", "w@meanflow"} << false;
    QTest::newRow("lower-case u") << QStringList{"u", "V", "W"} << false;
    // Names are matched whole: "Wx" does not pass for "W", and one missing component is enough to
    // fail.
    QTest::newRow("W missing") << QStringList{"U", "V", "Wx"} << false;
}

void TestStreamlineSelectable::velocityNames()
{
    QFETCH(QStringList, names);
    QFETCH(bool, found);
    CStreamlineFixture fixture({UnitBox()}, StreamlineSelectableUniform(DVector3D(1, 0, 0)), HoleField(), kStreamlineSelectableViewer);
    QVERIFY(fixture.IsValid());
    // Renames the fixture's own variables, so their data stay the same and only the lookup by name
    // differs between rows.
    for (int c = 0; c < 3; ++c)
        CVariableManager::Instance()->GetVariable(fixture.VariableId(c))->SetName(names[c]);
    auto selectable = MakeSelectable(fixture.SimulationId());
    selectable->AddSeeds({DVector3D(0.25, 0.5, 0.5), DVector3D(0.5, 0.35, 0.45)});

    // Direction 1 follows the flow. In a flow of (1, 0, 0) the trace must therefore end at a
    // larger x with y unchanged.
    const QVector<StreamlineTrace> traces = selectable->ComputeStreamlines(1);
    // A missing name gives an empty list, not a list of two empty traces.
    QCOMPARE(traces.size(), found ? 2 : 0);
    for (const StreamlineTrace &trace : traces) {
        // The seed at x = 0.5 has 5 cells of 0.1 ahead of it, about 25 steps at the default 5 per
        // cell, so more than 10 points leaves room to spare.
        QVERIFY(trace.size() > 10);
        QCOMPARE(trace.last().first.y, trace.first().first.y);
        QVERIFY(trace.last().first.x > trace.first().first.x);
    }
    if (found) {
        QVERIFY(m_prompts.Transcript().isEmpty());
        return;
    }
    // One message for two seeds: the names are checked once per computation, not once per seed.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    const CScriptedPromptService::SAsked asked = m_prompts.Transcript().first();
    QCOMPARE(asked.icon, PromptIcon_Critical);
    QCOMPARE(asked.title, QStringLiteral("Error"));
    QCOMPARE(asked.text, kMissingVelocity);
    // The deferred computation waits for the variables instead, silently.
    m_prompts.ClearTranscript();
    selectable->ComputeWhenReady(0);
    QVERIFY(m_prompts.Transcript().isEmpty());
    QVERIFY(LinesOf(*selectable).isEmpty());
}

void TestStreamlineSelectable::errorMessageInBatchMode_data()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("interactive: asked") << false;
    QTest::newRow("batch: logged") << true;
}

void TestStreamlineSelectable::errorMessageInBatchMode()
{
    QFETCH(bool, batch);
    // No velocity variables, so every computation here fails and has something to report.
    CSimulationScope scope(false);
    scope.simulation->SetBool(QStringLiteral("IsBatchMode"), batch, false);
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeed(DVector3D(0.5, 0.5, 0.5));
    // Has to exist before the computation, since it sees only what is logged during its life.
    CWarningCapture warnings;
    QVERIFY(selectable->ComputeStreamlines(0).isEmpty());
    // A batch run has nobody to answer a prompt, so there the failure must not ask.
    QCOMPARE(m_prompts.Transcript().size(), batch ? 0 : 1);
    // A script's user reads the failure as one line: <title>: <text>.
    const QStringList logged = warnings.Lines().filter(kMissingVelocity).filter(QStringLiteral("Error: "));
    // Both filters must match the same line, so title and text have to be logged together. An
    // interactive run logs no such line.
    QCOMPARE(logged.size(), batch ? 1 : 0);
}

void TestStreamlineSelectable::unregisteredSimulation()
{
    // Declared outside the scope so that it outlives its simulation, as may happen when a viewer
    // closes first.
    std::unique_ptr<CStreamlineSelectable> selectable;
    {
        CSimulationScope scope;
        selectable = MakeSelectable(scope.simulationId);
        selectable->AddSeed(DVector3D(0.5, 0.5, 0.5));
        selectable->ApplyStreamlines({Marker(1)});
    }
    QVERIFY(selectable->ComputeStreamlines(0).isEmpty());
    // Seed 1 and its line both exist, so the missing simulation alone makes this fail.
    QVERIFY(!selectable->RecomputeSeed(1));
    selectable->ComputeWhenReady(0);
    // The old line stays; a computation that cannot run must not clear what is shown. Unlike
    // missing velocity, this case gives no message.
    QCOMPARE(LinesOf(*selectable), QVector<StreamlineTrace>{Marker(1)});
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestStreamlineSelectable::tracesInSeedOrder()
{
    // 20 cells a side: traces of up to 100 points, their lengths set by where
    // the seeds lie, so the jobs end in an order of their own.
    SZoneSetup box = UnitBox();
    // 21 nodes make 20 cells of 0.05, again a unit box. A full crossing at the default 5 steps per
    // cell takes 20 x 5 = 100 steps.
    box.dims = IVector3D(21, 21, 21);
    box.point = Lattice(DVector3D(), 0.05);
    CStreamlineFixture fixture({box}, StreamlineSelectableUniform(DVector3D(1, 0, 0)), HoleField(), kStreamlineSelectableViewer);
    QVERIFY(fixture.IsValid());
    auto selectable = MakeSelectable(fixture.SimulationId());
    QVERIFY(selectable->ComputeStreamlines(0).isEmpty());
    // A fixed seed gives the same points in every run, so a failure can be repeated.
    QRandomGenerator random(20261214);
    QVector<DVector3D> seeds;
    for (int n = 0; n < 64; ++n) {
        // Every fifth seed lies outside the zone and gets an empty trace.
        const double x = n % 5 == 4 ? 3.0 : 0.02 + 0.95 * random.generateDouble();
        seeds.append(DVector3D(x, 0.1 + 0.8 * random.generateDouble(), 0.1 + 0.8 * random.generateDouble()));
    }
    selectable->AddSeeds(seeds);

    // The global pool is shared with the tests that follow, so its size is kept and put back at
    // the end.
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    // Eight threads let jobs overlap even on a machine with few cores; with one thread they would
    // end in seed order anyway.
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    const CStreamlineTracer tracer(selectable->Record());
    for (const int direction : {0, 1, 2}) {
        const QVector<StreamlineTrace> traces = selectable->ComputeStreamlines(direction);
        QCOMPARE(traces.size(), seeds.size());
        for (int n = 0; n < seeds.size(); ++n) {
            // The same trace made one seed at a time on this thread, with the same record, id and
            // direction, shows what each position must hold.
            const StreamlineTrace expected =
                tracer.TraceSeed(selectable->GetSeedId(n), seeds[n], direction, fixture.Contexts());
            // Compared by position: a result stored in the order of completion would land at
            // another seed's index.
            QCOMPARE(traces[n], expected);
            // An outside seed keeps its place with an empty trace; dropping it would shift every
            // later line to the wrong seed.
            QCOMPARE(traces[n].isEmpty(), n % 5 == 4);
        }
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
}

void TestStreamlineSelectable::recomputeSeed()
{
    CStreamlineFixture fixture({UnitBox()}, StreamlineSelectableUniform(DVector3D(0, 1, 0)), HoleField(), kStreamlineSelectableViewer);
    QVERIFY(fixture.IsValid());
    auto selectable = MakeSelectable(fixture.SimulationId());
    selectable->AddSeeds({DVector3D(0.5, 0.2, 0.5), DVector3D(0.3, 0.4, 0.5), DVector3D(0.6, 0.6, 0.6)});
    // A line must exist for the seed's index.
    QVERIFY(!selectable->RecomputeSeed(2));
    selectable->ApplyStreamlines({Marker(1), Marker(2)});
    // Seed 3 has index 2, but there are just two lines, at indices 0 and 1.
    QVERIFY(!selectable->RecomputeSeed(3));
    // RecomputeSeed takes no direction and reads it from the record, where 2 means against the
    // flow; the default is 0.
    selectable->Record().SetInt64(QStringLiteral("IntegratorDirection"), 2, 0);
    CUpdateCounter updates(selectable.get());
    QVERIFY(selectable->RecomputeSeed(2));
    QCOMPARE(updates.count, 1);
    const QVector<StreamlineTrace> lines = LinesOf(*selectable);
    QCOMPARE(lines.size(), 2);
    // The neighbouring marker is still there, so one seed was traced and not the whole set.
    QCOMPARE(lines[0], Marker(1));
    const StreamlineTrace expected =
        CStreamlineTracer(selectable->Record()).TraceSeed(2, DVector3D(0.3, 0.4, 0.5), 2, fixture.Contexts());
    // Guards the comparison below, which two empty traces would also pass. From y = 0.4 back to 0
    // there are 4 cells, about 20 steps.
    QVERIFY(expected.size() > 10);
    QCOMPARE(lines[1], expected);
    // Backwards: towards smaller y.
    QVERIFY(lines[1].last().first.y < 0.4);

    // Without V the seed is still traced, silently, through a field without its flow.
    CVariableManager::Instance()->GetVariable(fixture.VariableId(1))->SetName(QStringLiteral("Vx"));
    // Unlike ComputeStreamlines, which reports missing names and returns nothing, this still
    // succeeds and replaces the line.
    QVERIFY(selectable->RecomputeSeed(2));
    QVERIFY(m_prompts.Transcript().isEmpty());
    // At most the seed's own point is left, as there is no flow to follow.
    QVERIFY(LinesOf(*selectable)[1].size() <= 1);
}

void TestStreamlineSelectable::recomputeSeedOnThisThread()
{
    CStreamlineFixture fixture({UnitBox()}, StreamlineSelectableUniform(DVector3D(1, 0, 0)), HoleField(), kStreamlineSelectableViewer);
    QVERIFY(fixture.IsValid());
    auto selectable = MakeSelectable(fixture.SimulationId());
    selectable->AddSeed(DVector3D(0.2, 0.5, 0.5));
    selectable->ApplyStreamlines({Marker(1)});

    // Every thread of the global pool waits until the seed has been traced.
    QThreadPool *pool = QThreadPool::globalInstance();
    // One blocker for each thread the pool may have; with fewer, a free thread could run the trace
    // and the test would prove nothing.
    const int threads = pool->maxThreadCount();
    QSemaphore started, release;
    QAtomicInt released;
    QVector<QFuture<void>> blockers;
    for (int n = 0; n < threads; ++n)
        blockers.append(QtConcurrent::run(pool, [&] {
            started.release();
            // The time limit turns a deadlock into a failure: if the trace waited for the pool,
            // the blockers would give up after 60 seconds and not be counted.
            if (release.tryAcquire(1, 60000))
                released.fetchAndAddRelaxed(1);
        }));
    // Waits until each blocker really runs, as a queued one does not yet hold a thread.
    QVERIFY(started.tryAcquire(threads, 60000));
    const bool recomputed = selectable->RecomputeSeed(1);
    release.release(threads);
    // The blockers use this function's locals by reference, so they must have ended before a
    // failing check below can leave it.
    for (QFuture<void> &blocker : blockers)
        blocker.waitForFinished();
    QVERIFY(recomputed);
    // Equal counts mean no blocker timed out, so the whole pool was still busy while the seed was
    // traced.
    QCOMPARE(released.loadRelaxed(), threads);
    QVERIFY(LinesOf(*selectable).first().size() > 10);
}

void TestStreamlineSelectable::timeChanges()
{
    CStreamlineFixture fixture({UnitBox()}, StreamlineSelectableUniform(DVector3D(0, 0, 1)), HoleField(), kStreamlineSelectableViewer);
    QVERIFY(fixture.IsValid());
    auto selectable = MakeSelectable(fixture.SimulationId());
    selectable->AddSeeds({DVector3D(0.5, 0.5, 0.1), DVector3D(0.2, 0.3, 0.4)});
    CSimulationManager *simulations = CSimulationManager::Instance();
    // There are seeds but no lines, and a time change must not compute lines nobody has asked for.
    emit simulations->SignalSimulationTimeChanged(kStreamlineSelectableViewer, fixture.SimulationId());
    QVERIFY(LinesOf(*selectable).isEmpty());

    // Direction 0 is the record's default, so this is also what a time change must produce.
    const QVector<StreamlineTrace> computed = selectable->ComputeStreamlines(0);
    QCOMPARE(computed.size(), 2);
    QVERIFY(!computed[0].isEmpty());
    // The second round shows that the selectable goes on listening after its first update.
    for (int round = 0; round < 2; ++round) {
        // One marker for two seeds: the full computation has to replace it with two lines.
        selectable->ApplyStreamlines({Marker(1)});
        // Viewer and simulation must both match, so each signal has one of them wrong and must
        // leave the marker alone.
        emit simulations->SignalSimulationTimeChanged(kStreamlineSelectableViewer + 1, fixture.SimulationId());
        emit simulations->SignalSimulationTimeChanged(kStreamlineSelectableViewer, fixture.SimulationId() + 1);
        QCOMPARE(LinesOf(*selectable), QVector<StreamlineTrace>{Marker(1)});
        emit simulations->SignalSimulationTimeChanged(kStreamlineSelectableViewer, fixture.SimulationId());
        // Compared straight after the signal: this computation is done within the signal and does
        // not go through the delayed tries.
        QCOMPARE(LinesOf(*selectable), computed);
    }
}

void TestStreamlineSelectable::scheduleWithoutSeeds()
{
    CSimulationScope scope;
    // The grid is there, so the missing seeds are the one thing that keeps the computation from
    // starting.
    QVERIFY(scope.AddGrid(m_dir.filePath(QStringLiteral("none.x"))));
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->ScheduleCompute();
    // Tries are about 50 ms apart, so this is long enough for a wrongly started one to make its
    // request.
    QTest::qWait(150);
    QVERIFY(scope.simulation->itemRequests.isEmpty());
    QVERIFY(LinesOf(*selectable).isEmpty());
}

void TestStreamlineSelectable::retriesWhileNotReady()
{
    // The variables exist but no grid is added, so no try ever finds the zone ready.
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeed(DVector3D(0.5, 0.5, 0.5));
    selectable->ScheduleCompute();
    // The first look and 20 more, then it gives up. The long limit is there for slow machines and
    // is not waited out when the count is reached.
    QTRY_COMPARE_WITH_TIMEOUT(scope.simulation->itemRequests.size(), 21, 60000);
    // Time enough for a 22nd look to show itself if the tries did not end.
    QTest::qWait(300);
    const QVector<qint64> times = scope.simulation->itemRequests;
    QCOMPARE(times.size(), 21);
    // Only a lower limit is checked, slightly loose for timer tolerance; a busy machine may
    // stretch the gaps.
    for (int n = 1; n < times.size(); ++n)
        QVERIFY2(times[n] - times[n - 1] >= 45, qPrintable(QString::number(times[n] - times[n - 1])));
    QVERIFY(LinesOf(*selectable).isEmpty());
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestStreamlineSelectable::stopsAtFirstReadyTry()
{
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeeds({DVector3D(0.5, 0.5, 0.5), DVector3D(0.25, 0.5, 0.5)});
    const QString path = m_dir.filePath(QStringLiteral("late.x"));
    bool added = false;
    // The grid arrives while the third try looks.
    scope.simulation->onRequest = [&](int request) {
        // The hook runs inside the third request, so the grid is in place before that request
        // returns. The test does not fix which try succeeds; it notes the count when the lines are
        // applied.
        if (request == 3)
            added = scope.AddGrid(path);
    };
    // -1 means no update yet. The connection is made after the seeds are added, so their own
    // announcement is not taken for the result.
    int requestsAtApply = -1;
    QObject::connect(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable, selectable.get(),
                     [&](ISelectable *s) {
                         if (s == selectable.get())
                             requestsAtApply = scope.simulation->itemRequests.size();
                     });
    selectable->ScheduleCompute();
    QTRY_VERIFY_WITH_TIMEOUT(requestsAtApply > 0, 60000);
    QTest::qWait(300);
    QVERIFY(added);
    // No request came after the lines were applied, so success ends the tries as well.
    QCOMPARE(scope.simulation->itemRequests.size(), requestsAtApply);
    // The zone has no velocity solutions: one empty line per seed.
    QCOMPARE(LinesOf(*selectable), QVector<StreamlineTrace>(2));
}

void TestStreamlineSelectable::deletionEndsRetries()
{
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeed(DVector3D(0.5, 0.5, 0.5));
    selectable->ScheduleCompute();
    // After two looks the series is under way and a further try is pending when the selectable is
    // deleted.
    QTRY_VERIFY_WITH_TIMEOUT(scope.simulation->itemRequests.size() >= 2, 60000);
    selectable.reset();
    const int requests = scope.simulation->itemRequests.size();
    QTest::qWait(300);
    // A try that still fired would add a request here, and would be working on a deleted
    // selectable.
    QCOMPARE(scope.simulation->itemRequests.size(), requests);
}

void TestStreamlineSelectable::sphereScales_data()
{
    QTest::addColumn<bool>("seed");
    QTest::newRow("seed spheres") << true;
    QTest::newRow("animation spheres") << false;
}

void TestStreamlineSelectable::sphereScales()
{
    QFETCH(bool, seed);
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    // The two settings follow the same rules, so the rows run one body and differ in the setter
    // and the drawable that is read.
    const auto set = [&](double scale) {
        seed ? selectable->SetSeedSphereScale(scale) : selectable->SetAnimSphereScale(scale);
    };
    const auto drawn = [&] {
        return seed ? selectable->GetSeedDrawable()->GetSphereScale()
                    : selectable->GetStreamlineDrawable()->GetSphereScale();
    };
    set(1.0);
    // 1.0 is the default, so nothing changes and no redraw is due.
    QCOMPARE(scope.simulation->redraws, 0);
    set(2.5);
    QCOMPARE(scope.simulation->redraws, 1);
    QCOMPARE(drawn(), 2.5);
    set(2.5);
    // Setting the same value again must not redraw the view.
    QCOMPARE(scope.simulation->redraws, 1);
    // The other drawable keeps its scale; re-applying the settings keeps both.
    QCOMPARE(seed ? selectable->GetStreamlineDrawable()->GetSphereScale()
                  : selectable->GetSeedDrawable()->GetSphereScale(),
             1.0);
    // Put straight on the drawables, past the selectable, so that ApplyDrawableSettings has wrong
    // scales to overwrite from the record.
    selectable->GetSeedDrawable()->SetSphereScale(9.0);
    selectable->GetStreamlineDrawable()->SetSphereScale(9.0);
    selectable->ApplyDrawableSettings();
    QCOMPARE(drawn(), 2.5);
    QCOMPARE(selectable->GetSeedSphereScale(), seed ? 2.5 : 1.0);
    QCOMPARE(selectable->GetAnimSphereScale(), seed ? 1.0 : 2.5);
}

void TestStreamlineSelectable::visibility()
{
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeed(DVector3D(0.5, 0.5, 0.5));
    CPointCloudDrawable *seeds = selectable->GetSeedDrawable();
    // The seeds are drawn only if the selectable is visible and seeds are to be shown; the steps
    // below switch one condition at a time.
    QVERIFY(seeds->IsVisible());
    selectable->SetVisible(false, false);
    QVERIFY(!selectable->IsVisible(false));
    QVERIFY(!seeds->IsVisible());
    // Refreshing the seeds keeps them hidden with the selectable.
    selectable->RefreshSeedDrawable();
    QVERIFY(!seeds->IsVisible());
    selectable->SetVisible(true, false);
    QVERIFY(selectable->IsVisible(false));
    QVERIFY(seeds->IsVisible());

    // The setting is followed by a refresh, which brings it to the drawable.
    selectable->SetShowSeeds(false);
    selectable->RefreshSeedDrawable();
    QVERIFY(!seeds->IsVisible());
    selectable->SetVisible(true, false);
    // Showing the selectable again must not bring back seeds that were switched off.
    QVERIFY(!seeds->IsVisible());
    QVERIFY(selectable->IsVisible(false));
    selectable->SetShowSeeds(true);
    selectable->RefreshSeedDrawable();
    QVERIFY(seeds->IsVisible());
}

void TestStreamlineSelectable::rangeInUseIsTheLines()
{
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    selectable->AddSeed(DVector3D(0.5, 0.5, 0.5));
    // The seeds have to be visible here, or leaving them out of the range would prove nothing.
    QVERIFY(selectable->GetSeedDrawable()->IsVisible());
    // Both drawables take the variable, as a colouring command gives it.
    selectable->SetScalarVariableId(scope.variableIds.first(), false);
    // Bound to local, the colormap uses its localMinimum and localMaximum, the two values set
    // below.
    selectable->SetColormapBindToLocal(true, false);
    // The lines' values run from 0.3 to 0.9; the seeds have none, so their
    // colormap keeps its untouched range.
    SColormap lines = selectable->GetStreamlineDrawable()->GetColormap();
    lines.localMinimum = 0.3;
    lines.localMaximum = 0.9;
    selectable->GetStreamlineDrawable()->SetColormap(lines);

    QPair<double, double> range;
    selectable->GetValueRange(range, false);
    // Exactly the lines' limits: merging in the seeds' untouched range would alter them or make
    // the result depend on its defaults.
    QCOMPARE(range, qMakePair(0.3, 0.9));
    // Hidden lines show no range, shown seeds or not.
    selectable->GetStreamlineDrawable()->SetVisible(false);
    selectable->GetValueRange(range, false);
    // A minimum above the maximum is how an empty range is told; callers have to test for it
    // before they use the numbers.
    QVERIFY(range.first > range.second);
}

void TestStreamlineSelectable::slotsRedrawTheView()
{
    CSimulationScope scope;
    auto selectable = MakeSelectable(scope.simulationId);
    // The text the window double logs for one update, here "41 0 1".
    const QString redraw = QStringLiteral("%1 0 1").arg(kStreamlineSelectableViewer);

    // Another selectable's deletion redraws the view; its own does not reach it.
    auto other = MakeSelectable(scope.simulationId);
    // Building the second selectable may itself have logged updates, so the log is emptied right
    // before the deletion.
    m_window.updates.clear();
    other.reset();
    // One entry, from the selectable that is still alive.
    QCOMPARE(m_window.updates, QStringList{redraw});
    m_window.updates.clear();
    // Called directly with the selectable itself, because it must not ask for a redraw on account
    // of its own end.
    selectable->SlotSelectableDeleted(selectable.get());
    QVERIFY(m_window.updates.isEmpty());

    // Any change redraws it, once per streamline selectable.
    CSelectableManager::Instance()->UpdateSelectable(selectable.get());
    // One streamline selectable is left, hence one entry; with the other still alive there would
    // be two.
    QCOMPARE(m_window.updates, QStringList{redraw});
}

// Supplies main() with an application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStreamlineSelectable)
#include "tst_streamlineselectable.moc"
