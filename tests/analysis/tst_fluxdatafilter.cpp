// The flux filter over surfaces that answer a canned integral: the sample
// layout and what each change integrates again, surfaces that are missing
// or deleted, the choice of sample times, the columns and the property
// sheet, the two dialogs, a closed simulation, the saved bytes, and values
// of a large table read from the cache alone.

#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/fluxdatafilter.h"
#include "core/namelists.h"
#include "datafilterdoubles.h"
#include "fluxdoubles.h"
#include "forceintegrationdoubles.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "logitemdoubles.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// Surfaces made with kFluxViewer + 1 stand for another viewer, so the filter under test must not
// offer them or react to them.
const qint64 kFluxViewer = 81;
const qint64 kFluxItem = 4;

// Every field differs, so that a column reading the wrong one shows.
SScalarIntegral CannedIntegral(double scale)
{
    // Scale 1 gives area 2.5, integral (0.5, -0.25, 2.0) and flux -7. Scale 2 gives 5.0, (1.0,
    // -0.5, 4.0) and -14, the numbers the value tests expect from the second surface.
    SScalarIntegral record;
    record.area = 2.5 * scale;
    record.integral = DVector3D(0.5, -0.25, 2.0) * scale;
    record.flux = -7.0 * scale;
    return record;
}

QString Sample(qint64 id, double time)
{
    return QStringLiteral("%1@%2").arg(id).arg(time);
}
} // namespace

// Each test gets a fresh manager, simulation and log from init(). It then adds steps, surfaces and
// variables with the helpers and drives one filter through its public calls. Two things are
// checked side by side: what the table reads, and how many integrations the surfaces logged to get
// there. The second shows whether records were reused from the cache.
class TestFluxDataFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnIds_data();
    void columnIds();
    void columnNamesAndIcons_data();
    void columnNamesAndIcons();
    void valuesOfOneSample_data();
    void valuesOfOneSample();
    void samplesRunTimeByTime();
    void surfaceChanges_data();
    void surfaceChanges();
    void fluxVariables();
    void stepBoundsNarrowEachOther();
    void storedStepBoundsBeyondTheSteps();
    void boundToTheViewersTime();
    void missingSurfaceKeepsItsZeroRecords_data();
    void missingSurfaceKeepsItsZeroRecords();
    void noEvaluatedItem();
    void closedSimulation();
    void sheet_data();
    void sheet();
    void followsTheSimulationsName();
    void timePropertiesOfSteadyAndTransient_data();
    void timePropertiesOfSteadyAndTransient();
    void evaluatedItemsDialog();
    void selectDataDialog();
    void columnIdBytes_data();
    void columnIdBytes();
    void saveThenLoad();
    void restoredThroughTheManager();
    void largeTableReadsTheCacheOnly();

private:
    // n time steps 0.5, 1.5, ... with codes 10, 20, ...
    void AddSteps(int n);
    // With registerNow false the surface has an id but is not in CSelectableManager, so a filter
    // can list it before it can be found.
    CCannedFluxSurface *AddSurface(qint64 viewerId = kFluxViewer, bool registerNow = true);
    // The tests do not delete the returned filter. It is known to the current manager, as the save
    // in restoredThroughTheManager() shows.
    CFluxDataFilter *MakeFilter();
    // Clears the binding and samples steps first to last.
    void SampleSteps(CFluxDataFilter *filter, int first, int last);
    // Valid between init() and cleanup(), while m_run exists.
    qint64 Simulation() const { return m_run->id; }
    qint64 AddVariable(const QString &name, int location = VariableLocation_Vertex);

    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<COpenLogSimulation> m_run;
    // Owns the surfaces. Erasing an entry destroys the surface, which is how the tests delete one
    // under a filter that lists it.
    std::vector<std::unique_ptr<CCannedFluxSurface>> m_surfaces;
    // The ids cleanup() has to remove. A test that removes a variable itself must take its id out
    // of this list as well.
    QVector<qint64> m_variables;
    // One entry per integration, in the form Sample() builds. The surfaces get a pointer to this
    // list, so they have to go before it does.
    QStringList m_log;
};

void TestFluxDataFilter::initTestCase()
{
    // Runs once before the first init(), so the host is in place before any manager or simulation
    // is made. The pointer stays good because m_host is a member of the test object.
    DocumentHost::Install(&m_host);
}

void TestFluxDataFilter::init()
{
    // The manager has to exist before a test makes a filter, since filters are saved and listed
    // through it.
    m_manager = std::make_unique<CDataFilterManager>();
    // A data reference: variables and surfaces are found again by it.
    m_run = std::make_unique<COpenLogSimulation>(QStringLiteral("duct"), "duct run", kFluxViewer);
    // AddSurface() names this item by kFluxItem, so the simulation must hold it before the first
    // surface is made.
    m_run->simulation->AddItem(new CTestLogItem(kFluxItem, QStringLiteral("inlet")));
    // The same test object serves all tests, so entries left from the previous one would spoil the
    // integration counts.
    m_log.clear();
}

void TestFluxDataFilter::cleanup()
{
    // The manager goes before the surfaces. A live filter answers the deletion of a listed surface
    // by rebuilding its table, which would be needless work during teardown.
    m_manager.reset();
    m_surfaces.clear();
    // The variable manager is a singleton that outlives the test. A variable left behind would
    // show up in later tests, for example in the exact id list that selectDataDialog() expects.
    for (qint64 id : m_variables)
        CVariableManager::Instance()->RemoveVariable(id);
    m_variables.clear();
    m_run.reset();
}

void TestFluxDataFilter::AddSteps(int n)
{
    // The filter counts steps from 1, the loop from 0. Step 3 is i = 2, with time 2.5 and code 30,
    // so index, code and time differ and a mixed-up column shows.
    for (int i = 0; i < n; ++i)
        m_run->simulation->AddTimeStep(0.5 + i, 10 * (i + 1));
}

CCannedFluxSurface *TestFluxDataFilter::AddSurface(qint64 viewerId, bool registerNow)
{
    m_surfaces.push_back(
        std::make_unique<CCannedFluxSurface>(Simulation(), viewerId, kFluxItem, &m_log, registerNow));
    // The size is read after the push, so the first surface gets scale 1, the second 2 and the
    // third 3. Their areas are 2.5, 5.0 and 7.5, which tells from a value which surface it came
    // from.
    m_surfaces.back()->record = CannedIntegral(double(m_surfaces.size()));
    return m_surfaces.back().get();
}

CFluxDataFilter *TestFluxDataFilter::MakeFilter()
{
    return new CFluxDataFilter(Simulation(), kFluxViewer, true);
}

// Both bounds are step numbers from 1 and both are included: 3 and 5 with the steps of AddSteps()
// give the times 2.5, 3.5 and 4.5.
void TestFluxDataFilter::SampleSteps(CFluxDataFilter *filter, int first, int last)
{
    // A new filter is bound to the viewer's time and samples that one time. The index bounds take
    // effect once the binding is cleared.
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    // The start is set while the end still stands at the last step, so the range does not turn
    // empty halfway.
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), first);
    filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), last);
}

qint64 TestFluxDataFilter::AddVariable(const QString &name, int location)
{
    // Not deleted here: the id is noted in m_variables, and cleanup() removes the variable through
    // the manager.
    auto *variable = new IVariable(Simulation(), true);
    variable->SetName(name);
    variable->SetLocation(location);
    m_variables.append(variable->GetId());
    return variable->GetId();
}

// ---- Columns ------------------------------------------------------------------------

void TestFluxDataFilter::columnIds_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("timeColumns");
    // A simulation with no step is treated like a steady one: there is still one sample per
    // surface, and the three time columns are left out.
    QTest::newRow("no step") << 0 << false;
    QTest::newRow("steady") << 1 << false;
    // Two steps are enough for the time columns to appear, although the filter is still bound to
    // one time and so has one sample.
    QTest::newRow("transient") << 2 << true;
}

void TestFluxDataFilter::columnIds()
{
    QFETCH(int, steps);
    QFETCH(bool, timeColumns);
    AddSteps(steps);
    CCannedFluxSurface *a = AddSurface();
    CFluxDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    // A column the table does not list reads no values.
    QCOMPARE(filter->GetColumnValues(-10, false).size(), timeColumns ? 1 : 0);
    // The flux column is listed in all three cases, so it gives the one sample's value whatever
    // the number of steps.
    QCOMPARE(filter->GetColumnValues(-11, false).size(), 1);
    // The vectors are compared in order, so this also fixes the column order: subject first, then
    // the results, with the time columns at the end.
    QVector<qint64> expected{-16, -11, -12, -13, -14, -15};
    if (timeColumns)
        expected << -8 << -9 << -10;
    QCOMPARE(filter->GetColumnIds(), expected);
    // The subject counts as a text column even though its stored value is the surface id as a
    // double.
    QCOMPARE(filter->GetTextColumnIds(), (QVector<qint64>{-16}));
    expected.removeOne(-16);
    QCOMPARE(filter->GetNumericColumnIds(), expected);
}

void TestFluxDataFilter::columnNamesAndIcons_data()
{
    QTest::addColumn<qint64>("column");
    QTest::addColumn<QString>("name");
    // The icon's resource; empty for no icon.
    QTest::addColumn<QString>("icon");
    const QString flux = QStringLiteral(":/Icons/flux.png");
    const QString time = QStringLiteral(":/Icons/time.png");
    // 999999 is not a column of values. It is the id under which the filter gives its own type
    // heading and icon.
    QTest::newRow("header") << qint64(999999) << "Filter Type" << ":/Icons/Filter.png";
    QTest::newRow("subject") << qint64(-16) << "Subject" << QString();
    QTest::newRow("flux") << qint64(-11) << "Flux" << flux;
    QTest::newRow("area") << qint64(-12) << "Area" << ":/Icons/nodes.png";
    QTest::newRow("x") << qint64(-13) << "Int(S * Nx)" << flux;
    QTest::newRow("y") << qint64(-14) << "Int(S * Ny)" << flux;
    QTest::newRow("z") << qint64(-15) << "Int(S * Nz)" << flux;
    QTest::newRow("time index") << qint64(-8) << "Time Index" << time;
    QTest::newRow("time step") << qint64(-9) << "Time Step" << time;
    QTest::newRow("physical time") << qint64(-10) << "Physical Time" << time;
    // Ids the table does not know get an empty name but still the flux icon. The same holds just
    // below the lowest column, -17, and for -1.
    QTest::newRow("force column") << qint64(3) << QString() << flux;
    QTest::newRow("below the table") << qint64(-17) << QString() << flux;
    QTest::newRow("none") << qint64(-1) << QString() << flux;
}

// An icon is compared by what it draws, which tells the icons apart only
// where the icon resources are linked in; without them the subject column
// is still the one without an icon.
void TestFluxDataFilter::columnNamesAndIcons()
{
    QFETCH(qint64, column);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    CFluxDataFilter *filter = MakeFilter();
    QCOMPARE(filter->GetColumnName(column), name);
    const QIcon got = filter->GetColumnIcon(column);
    QCOMPARE(got.isNull(), icon.isEmpty());
    if (icon.isEmpty())
        return;
    const QIcon expected(icon);
    // QIcon has no comparison operator, so both icons are rendered at the same size and the images
    // are compared.
    QCOMPARE(got.pixmap(16).toImage(), expected.pixmap(16).toImage());
    // Another icon draws differently where the resources exist.
    const QIcon other(icon == QLatin1String(":/Icons/time.png") ? QStringLiteral(":/Icons/flux.png")
                                                                 : QStringLiteral(":/Icons/time.png"));
    // Without the linked resources the pixmaps are null and would be equal for every icon, so the
    // difference is checked only when there is something to draw.
    if (!other.pixmap(16).isNull())
        QVERIFY(got.pixmap(16).toImage() != other.pixmap(16).toImage());
}

void TestFluxDataFilter::valuesOfOneSample_data()
{
    QTest::addColumn<qint64>("column");
    QTest::addColumn<double>("value");
    // The second surface at step 2 (time 1.5, code 20): its record doubled.
    QTest::newRow("flux") << qint64(-11) << -14.0;
    QTest::newRow("area") << qint64(-12) << 5.0;
    QTest::newRow("x") << qint64(-13) << 1.0;
    QTest::newRow("y") << qint64(-14) << -0.5;
    QTest::newRow("z") << qint64(-15) << 4.0;
    // Index, code and time of the same step: the index counts from 1, the code is the number given
    // to AddTimeStep(), and the time is in the simulation's own units.
    QTest::newRow("time index") << qint64(-8) << 2.0;
    QTest::newRow("time step") << qint64(-9) << 20.0;
    QTest::newRow("physical time") << qint64(-10) << 1.5;
    // A single read of an unknown column gives kDataFilterNoValue, while a range read of it gives
    // an empty vector. The test tells the two cases apart by this value.
    QTest::newRow("not a column") << qint64(3) << kDataFilterNoValue;
    QTest::newRow("none") << qint64(-1) << kDataFilterNoValue;
}

void TestFluxDataFilter::valuesOfOneSample()
{
    QFETCH(qint64, column);
    QFETCH(double, value);
    AddSteps(2);
    CCannedFluxSurface *a = AddSurface();
    CCannedFluxSurface *b = AddSurface();
    CFluxDataFilter *filter = MakeFilter();
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});
    SampleSteps(filter, 1, 2);
    // Two surfaces at two steps make four samples: 0 is the first surface at 0.5, 1 the second at
    // 0.5, 2 the first at 1.5 and 3 the second at 1.5. Sample 3 is therefore the last surface at
    // the last step.
    QCOMPARE(filter->GetTotalSamples(), qint64(4));
    QCOMPARE(filter->GetValue(3, column), value);
    // The point holds the first and last sample and includes both, so (3, 3) asks for one sample.
    const QVector<double> values = filter->GetColumnValuesInRange(column, QPoint(3, 3), false);
    if (value == kDataFilterNoValue)
        QVERIFY(values.isEmpty());
    else
        QCOMPARE(values, QVector<double>{value});
}

// ---- Evaluation -------------------------------------------------------------------

void TestFluxDataFilter::samplesRunTimeByTime()
{
    // With n surfaces, sample s is surface s mod n at the sampled time number s div n. All
    // surfaces come at one time before the next time starts. Six steps leave room on both sides of
    // the range 3 to 5.
    AddSteps(6);
    CCannedFluxSurface *a = AddSurface();
    CCannedFluxSurface *b = AddSurface();
    CFluxDataFilter *filter = MakeFilter();
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});
    SampleSteps(filter, 3, 5);

    const double ida = double(a->GetSelectableId());
    const double idb = double(b->GetSelectableId());
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{2.5, 3.5, 4.5}));
    QCOMPARE(filter->GetTotalSamples(), qint64(6));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), -1), qint64(6));
    // The property shows how many surfaces are listed, not their ids.
    QCOMPARE(filter->GetPropertyString(QStringLiteral("EvaluatedItems"), QString()), QStringLiteral("2"));
    QCOMPARE(filter->GetColumnValues(-16, false), (QVector<double>{ida, idb, ida, idb, ida, idb}));
    // The time index is the step's number in the simulation, not its place in the sampled range,
    // so it starts at 3 here.
    QCOMPARE(filter->GetColumnValues(-8, false), (QVector<double>{3, 3, 4, 4, 5, 5}));
    QCOMPARE(filter->GetColumnValues(-10, false), (QVector<double>{2.5, 2.5, 3.5, 3.5, 4.5, 4.5}));
    QCOMPARE(filter->GetColumnValues(-12, false), (QVector<double>{2.5, 5.0, 2.5, 5.0, 2.5, 5.0}));
    QCOMPARE(filter->GetValue(5, -16), idb);
    QCOMPARE(filter->GetValue(5, -8), 5.0);
    // The valid samples are 0 to 5. One past the end and one before the start both give the
    // no-value mark.
    QCOMPARE(filter->GetValue(6, -16), kDataFilterNoValue);
    QCOMPARE(filter->GetValue(-1, -16), kDataFilterNoValue);
    // A range that sticks out of the table is cut to it: (-2, 1) becomes samples 0 and 1, and (4,
    // 9) becomes 4 and 5. A range whose end lies before its start is empty.
    QCOMPARE(filter->GetColumnValuesInRange(-10, QPoint(-2, 1), false), (QVector<double>{2.5, 2.5}));
    QCOMPARE(filter->GetColumnValuesInRange(-10, QPoint(4, 9), false), (QVector<double>{4.5, 4.5}));
    QCOMPARE(filter->GetColumnValuesInRange(-10, QPoint(3, 2), false), QVector<double>());
    // Each pair integrated once across the three edits of the range.
    for (double time : {2.5, 3.5, 4.5}) {
        QCOMPARE(m_log.count(Sample(a->GetSelectableId(), time)), 1);
        QCOMPARE(m_log.count(Sample(b->GetSelectableId(), time)), 1);
    }
    // With no flux variables set, the surface is still integrated and receives -1 for each of the
    // four inputs.
    QCOMPARE(a->lastInputs, (QVector<qint64>{-1, -1, -1, -1}));

    // Only the samples that remain.
    filter->KeepSamples({1, 4}, false);
    // Passing true reads just the samples still kept. Sample 1 is the second surface at 2.5;
    // sample 4 is the first (4 mod 2 = 0) at the third time (4 div 2 = 2), which is 4.5.
    QCOMPARE(filter->GetColumnValues(-10, true), (QVector<double>{2.5, 4.5}));
    QCOMPARE(filter->GetColumnValues(-16, true), (QVector<double>{idb, ida}));
}

void TestFluxDataFilter::surfaceChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("integrations");
    QTest::addColumn<bool>("evaluates");
    QTest::addColumn<int>("total");
    // Totals are surfaces times the three steps: 3 x 3 = 9 here, and 2 x 3 = 6 for the unchanged
    // pair. The integrations count just what had to be computed for the change.
    QTest::newRow("add a third") << QStringLiteral("add") << 3 << true << 9;
    // The filter compares the lists as sets, so a new order alone neither evaluates nor sends a
    // signal.
    QTest::newRow("same set, other order") << QStringLiteral("reorder") << 0 << false << 6;
    QTest::newRow("untick the first") << QStringLiteral("untick") << 0 << true << 3;
    QTest::newRow("first deleted") << QStringLiteral("delete") << 0 << true << 3;
    // An update makes all records of that one surface stale, so its three times are integrated
    // again while the total stays at 6.
    QTest::newRow("first updated") << QStringLiteral("update") << 3 << true << 6;
    // The filter lists the ids of two surfaces of another viewer and of
    // another simulation (they read as zeros): only the viewer and the
    // simulation tell those apart from its own.
    QTest::newRow("other viewer's surface deleted") << QStringLiteral("foreign viewer") << 0 << false << 12;
    QTest::newRow("other simulation's surface deleted") << QStringLiteral("foreign simulation") << 0 << false << 12;
    QTest::newRow("other viewer's surface updated") << QStringLiteral("foreign update") << 0 << false << 12;
}

// Only what is new for a surface is integrated; the others keep their
// records and the samples are numbered afresh.
void TestFluxDataFilter::surfaceChanges()
{
    QFETCH(QString, change);
    QFETCH(int, integrations);
    QFETCH(bool, evaluates);
    QFETCH(int, total);
    AddSteps(3);
    CCannedFluxSurface *a = AddSurface();
    CCannedFluxSurface *b = AddSurface();
    CCannedFluxSurface *c = AddSurface();
    // The ids are copied now because the "delete" case destroys the first surface, after which a
    // must not be used.
    const qint64 ida = a->GetSelectableId();
    const qint64 idb = b->GetSelectableId();
    const qint64 idc = c->GetSelectableId();
    // Held outside m_surfaces so that each can be destroyed on its own. They share the log, so
    // integrating one by mistake would be counted.
    auto otherViewer = std::make_unique<CCannedFluxSurface>(Simulation(), kFluxViewer + 1, kFluxItem, &m_log);
    auto otherSimulation = std::make_unique<CCannedFluxSurface>(Simulation() + 1000, kFluxViewer, kFluxItem, &m_log);
    CFluxDataFilter *filter = MakeFilter();
    if (change.startsWith(QLatin1String("foreign")))
        filter->SetEvaluatedItems({ida, idb, otherViewer->GetSelectableId(), otherSimulation->GetSelectableId()});
    else
        filter->SetEvaluatedItems({ida, idb});
    SampleSteps(filter, 1, 3);
    // Taken after the set-up, so that the integrations of the first evaluation do not count as
    // part of the change.
    const int before = m_log.size();
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);

    if (change == QLatin1String("add")) {
        filter->SetEvaluatedItems({ida, idb, idc});
        // Just the new surface is integrated, in the order of the times.
        QCOMPARE(m_log.mid(before), (QStringList{Sample(idc, 0.5), Sample(idc, 1.5), Sample(idc, 2.5)}));
        // The third surface takes the third place at each time, so sample 3 is now the first
        // surface at the second step. This is the fresh numbering.
        QCOMPARE(filter->GetColumnValues(-16, false).mid(0, 4),
                 (QVector<double>{double(ida), double(idb), double(idc), double(ida)}));
    } else if (change == QLatin1String("reorder")) {
        filter->SetEvaluatedItems({idb, ida});
        // The former order stays, not the one just passed in.
        QCOMPARE(filter->GetEvaluatedItems(), (QVector<qint64>{ida, idb}));
    } else if (change == QLatin1String("untick")) {
        filter->SetEvaluatedItems({idb});
    } else if (change == QLatin1String("delete")) {
        m_surfaces.erase(m_surfaces.begin());
    } else if (change == QLatin1String("update")) {
        // The signal is sent without any change to the surface. The filter has to take the signal
        // as reason enough to integrate again.
        emit CSelectableManager::Instance()->SignalUpdateSelectable(a);
        QCOMPARE(m_log.mid(before), (QStringList{Sample(ida, 0.5), Sample(ida, 1.5), Sample(ida, 2.5)}));
    } else if (change == QLatin1String("foreign viewer")) {
        otherViewer.reset();
    } else if (change == QLatin1String("foreign simulation")) {
        otherSimulation.reset();
    } else {
        emit CSelectableManager::Instance()->SignalUpdateSelectable(otherViewer.get());
    }
    QCOMPARE(m_log.size() - before, integrations);
    QCOMPARE(filter->GetTotalSamples(), qint64(total));
    QCOMPARE(data.count(), evaluates ? 1 : 0);
    // A total of 3 occurs for "untick" and "delete" alone, and both must end in the same state:
    // the second surface by itself, read from its cached records with area 5.0.
    if (total == 3) {
        QCOMPARE(filter->GetEvaluatedItems(), (QVector<qint64>{idb}));
        QCOMPARE(filter->GetColumnValues(-16, false), (QVector<double>{double(idb), double(idb), double(idb)}));
        QCOMPARE(filter->GetColumnValues(-12, false), (QVector<double>{5.0, 5.0, 5.0}));
        QCOMPARE(filter->GetPropertyString(QStringLiteral("EvaluatedItems"), QString()), QStringLiteral("1"));
    }
}

void TestFluxDataFilter::fluxVariables()
{
    CCannedFluxSurface *a = AddSurface();
    CCannedFluxSurface *b = AddSurface();
    const qint64 s = AddVariable(QStringLiteral("rho"));
    const qint64 u = AddVariable(QStringLiteral("u"));
    CFluxDataFilter *filter = MakeFilter();
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});
    // No step was added, so there is one sample per surface. Setting the list evaluates at once,
    // without a call to Evaluate().
    QCOMPARE(m_log.size(), 2);

    filter->SetFluxVariables({s, u});
    QCOMPARE(m_log.size(), 4);
    // The list is filled up with -1 to four inputs in the order scalar, U, V, W.
    QCOMPARE(a->lastInputs, (QVector<qint64>{s, u, -1, -1}));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Scalar"), QString()), QStringLiteral("rho"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("U"), QString()), QStringLiteral("u"));
    // Reading with a default that no variable bears tells a property without a value from one that
    // holds an empty text.
    QCOMPARE(filter->GetPropertyString(QStringLiteral("V"), QStringLiteral("unset")), QStringLiteral("unset"));

    // The same list integrates nothing; the same ids in another order
    // integrate every surface again.
    filter->SetFluxVariables({s, u});
    QCOMPARE(m_log.size(), 4);
    filter->SetFluxVariables({u, s});
    QCOMPARE(m_log.size(), 6);
    QCOMPARE(b->lastInputs, (QVector<qint64>{u, s, -1, -1}));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Scalar"), QString()), QStringLiteral("u"));

    // An id that names no variable reaches the surface as it is.
    filter->SetFluxVariables({s, u, 987654, u});
    // A gap in the middle does not shift the inputs: the fourth stays W, and the same variable may
    // serve twice. Since the third id has no name to show, V stays unset.
    QCOMPARE(a->lastInputs, (QVector<qint64>{s, u, 987654, u}));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("V"), QStringLiteral("unset")), QStringLiteral("unset"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("W"), QString()), QStringLiteral("u"));
    // An empty list goes back to four times -1 and also clears the names shown before.
    filter->SetFluxVariables({});
    QCOMPARE(a->lastInputs, (QVector<qint64>{-1, -1, -1, -1}));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Scalar"), QStringLiteral("unset")), QStringLiteral("unset"));
}

void TestFluxDataFilter::stepBoundsNarrowEachOther()
{
    AddSteps(8);
    CCannedFluxSurface *a = AddSurface();
    CFluxDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    QCOMPARE(filter->GetTotalSamples(), qint64(8));
    // The range is stored as a point: x is the lowest allowed index, y the highest.
    const auto range = [filter](const char *name) {
        return filter->GetPropertyConst(QLatin1String(name)).GetPoint(QStringLiteral("Range"), QPoint());
    };

    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 4);
    // Setting one bound moves the limit of the other: with the start at 4 the end may run from 4
    // to 8. The start's own range stays as it was until the end is moved.
    QCOMPARE(range("TimeIndexMax"), QPoint(4, 8));
    QCOMPARE(range("TimeIndexMin"), QPoint(1, 8));
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{3.5, 4.5, 5.5, 6.5, 7.5}));
    filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), 7);
    QCOMPARE(range("TimeIndexMin"), QPoint(1, 7));
    QCOMPARE(range("TimeIndexMax"), QPoint(4, 8));
    // Steps 4 to 7, both included, for one surface.
    QCOMPARE(filter->GetTotalSamples(), qint64(4));
    // Every step was integrated once, however often the range moved.
    QCOMPARE(m_log.count(Sample(a->GetSelectableId(), 4.5)), 1);

    // A start past the end samples nothing.
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 8);
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    QVERIFY(filter->GetSampleTimes().isEmpty());
    QCOMPARE(filter->GetColumnValues(-11, false), QVector<double>());
    QCOMPARE(filter->GetValue(0, -11), kDataFilterNoValue);
}

void TestFluxDataFilter::storedStepBoundsBeyondTheSteps()
{
    // Bounds read from a file may name steps that do not exist; sampling
    // keeps to the simulation's steps instead of looping to the stored end.
    AddSteps(3);
    CCannedFluxSurface *a = AddSurface();
    CFluxDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    // Set as plain text, the way a stored value would come. The start of -5 is treated as step 1
    // and the huge end as step 3, which leaves the three real steps.
    filter->SetPropertyValue(QStringLiteral("TimeIndexMin"), QStringLiteral("-5"));
    filter->SetPropertyValue(QStringLiteral("TimeIndexMax"), QStringLiteral("4000000000000000000"));
    filter->Evaluate();
    QCOMPARE(filter->GetTotalSamples(), qint64(3));
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{0.5, 1.5, 2.5}));
}

void TestFluxDataFilter::boundToTheViewersTime()
{
    AddSteps(3);
    // The viewer's time is set before the filter is made, so that the first evaluation has a known
    // time to sample.
    CSimulationManager::Instance()->SetSimulationTime(kFluxViewer, Simulation(), 0.5);
    CCannedFluxSurface *a = AddSurface();
    CFluxDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{0.5}));

    // No call to Evaluate() follows: the filter listens for the time change of its own viewer and
    // evaluates by itself.
    CSimulationManager::Instance()->SetSimulationTime(kFluxViewer, Simulation(), 1.5);
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{1.5}));
    QCOMPARE(m_log.last(), Sample(a->GetSelectableId(), 1.5));
    QCOMPARE(filter->GetValue(0, -10), 1.5);
    // Another viewer's time leaves the filter alone.
    const int before = m_log.size();
    CSimulationManager::Instance()->SetSimulationTime(kFluxViewer + 1, Simulation(), 2.5);
    QCOMPARE(m_log.size(), before);

    // Not bound: the viewer's time leaves the steps alone.
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    // Counted after the binding is cleared, because opening the range to all steps integrates
    // those not cached yet, such as 2.5.
    const int unbound = m_log.size();
    CSimulationManager::Instance()->SetSimulationTime(kFluxViewer, Simulation(), 2.5);
    QCOMPARE(m_log.size(), unbound);
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{0.5, 1.5, 2.5}));

    // Bound again: the viewer's current time only, already cached.
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("1"));
    // The time moved to 2.5 while the filter was not bound. Binding it again picks up that time,
    // not the 1.5 it last followed, and takes the record from the cache.
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{2.5}));
    QCOMPARE(m_log.size(), unbound);
}

void TestFluxDataFilter::missingSurfaceKeepsItsZeroRecords_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("integrations");
    // Another evaluation finds both zero records in the cache and does not ask the surface, even
    // though it could be found by now.
    QTest::newRow("evaluated again") << QStringLiteral("evaluate") << 0;
    QTest::newRow("updated") << QStringLiteral("update") << 2;
    QTest::newRow("variables changed") << QStringLiteral("variables") << 2;
    // Moving the end to step 3 adds a time with no record yet. That one is integrated, while the
    // zeros at the first two times stay.
    QTest::newRow("a new time") << QStringLiteral("times") << 1;
}

// A surface not registered at the evaluation contributes the zero record
// of each sample time, which stays cached after the surface appears until
// something makes it stale.
void TestFluxDataFilter::missingSurfaceKeepsItsZeroRecords()
{
    QFETCH(QString, then);
    QFETCH(int, integrations);
    AddSteps(3);
    CCannedFluxSurface *late = AddSurface(kFluxViewer, false);
    CFluxDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(late->GetSelectableId());
    SampleSteps(filter, 1, 2);
    QCOMPARE(filter->GetTotalSamples(), qint64(2));
    QCOMPARE(filter->GetColumnValues(-10, false), (QVector<double>{0.5, 1.5}));
    QCOMPARE(filter->GetColumnValues(-11, false), (QVector<double>{0.0, 0.0}));
    QCOMPARE(filter->GetValue(1, -16), double(late->GetSelectableId()));
    // The zeros come from the filter itself: the surface was not asked at all.
    QVERIFY(m_log.isEmpty());

    // Registering the surface does not change the table. What follows decides which records are
    // stale.
    CSelectableManager::Instance()->AddSelectable(late);
    if (then == QLatin1String("evaluate"))
        filter->Evaluate();
    else if (then == QLatin1String("update"))
        emit CSelectableManager::Instance()->SignalUpdateSelectable(late);
    else if (then == QLatin1String("variables"))
        filter->SetFluxVariables({AddVariable(QStringLiteral("rho"))});
    else
        filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), 3);
    QCOMPARE(m_log.size(), integrations);
    const QVector<double> flux = filter->GetColumnValues(-11, false);
    QCOMPARE(flux.size(), then == QLatin1String("times") ? 3 : 2);
    // Two integrations mean both records were renewed, so the first sample has the real flux of
    // -7. In the case of the new time the first stays zero and just the last is real.
    QCOMPARE(flux.first(), integrations == 2 ? late->record.flux : 0.0);
    QCOMPARE(flux.last(), integrations > 0 ? late->record.flux : 0.0);
}

void TestFluxDataFilter::noEvaluatedItem()
{
    AddSteps(2);
    CFluxDataFilter *filter = MakeFilter();
    // A mark that shows whether the evaluation touches this property.
    filter->SetPropertyInt(QStringLiteral("RemainingSamples"), 5);
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    filter->Evaluate();
    // An evaluation with nothing to sample still sends the signal once, so that views can drop
    // their old rows.
    QCOMPARE(data.count(), 1);
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    // The recount of an empty table leaves the counts as they were.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), qint64(5));
    QCOMPARE(filter->GetValue(0, -16), kDataFilterNoValue);
    QCOMPARE(filter->GetValue(0, -11), kDataFilterNoValue);
    QVERIFY(filter->GetColumnValues(-11, false).isEmpty());
}

void TestFluxDataFilter::closedSimulation()
{
    AddSteps(2);
    CCannedFluxSurface *a = AddSurface();
    CFluxDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    // Copied before the surface is destroyed in the next line; the id is needed again afterwards.
    const qint64 id = a->GetSelectableId();
    m_surfaces.clear();
    // The surface went first, so the table is rebuilt without it; listed
    // again, it reads as zeros.
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    // An id that belongs to no surface is accepted and gives a sample of zeros.
    filter->AddEvaluatedItem(id);
    filter->Evaluate();
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    m_run->Close();

    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    const int before = m_log.size();
    // With the simulation closed, Evaluate() does nothing: no integration, no signal, and the old
    // sample count stays.
    filter->Evaluate();
    QCOMPARE(m_log.size(), before);
    QCOMPARE(data.count(), 0);
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    // A single read still finds the subject, which comes from the list of ids. Results and times
    // give no value, and reading whole columns gives nothing, not even for the subject.
    QCOMPARE(filter->GetValue(0, -16), double(id));
    QCOMPARE(filter->GetValue(0, -11), kDataFilterNoValue);
    QCOMPARE(filter->GetValue(0, -10), kDataFilterNoValue);
    QCOMPARE(filter->GetColumnValues(-16, false), QVector<double>());
    QCOMPARE(filter->GetColumnValues(-12, false), QVector<double>());
    // Built while the simulation is closed: no name, one step.
    filter->BuildInfoProperties();
    QCOMPARE(filter->GetPropertyString(QStringLiteral("SimulationName"), QStringLiteral("unset")),
             QStringLiteral("unset"));
    // With a single step there is no range to choose, so the end index is also marked as hidden
    // data.
    QCOMPARE(filter->GetPropertyString(QStringLiteral("TimeIndexMax"), QString()), QStringLiteral("1"));
    QVERIFY(filter->GetPropertyConst(QStringLiteral("TimeIndexMax")).GetBool(QStringLiteral("IsHiddenData"), false));
}

// ---- The property sheet ---------------------------------------------------------------

void TestFluxDataFilter::sheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<qint64>("validator");
    QTest::addColumn<QString>("value");

    const QString source = QStringLiteral("Sample Source");
    const QString data = QStringLiteral("Sample Data");
    const QString time = QStringLiteral("Sample Time");
    const QString notSet = QStringLiteral("Not Set");
    // The value sheet() reads when a property stores no validator. Rows with this number therefore
    // say that there is none.
    const qint64 none = 999999;
    QTest::newRow("SimulationName") << "SimulationName" << source << "Simulation" << 0 << true << notSet << qint64(0)
                                    << "duct";
    QTest::newRow("EvaluatedItems") << "EvaluatedItems" << source << "Evaluated Items" << 5 << true << notSet
                                    << qint64(0) << "1";
    QTest::newRow("SelectData") << "SelectData" << data << "Select Data" << 6 << true << QString() << none
                                << QString();
    QTest::newRow("Scalar") << "Scalar" << data << "Scalar Coordinate" << 0 << true << notSet << qint64(0) << "rho";
    QTest::newRow("U") << "U" << data << "U Coordinate" << 0 << true << notSet << qint64(0) << "u";
    // sheet() sets two variables, so V and W stay empty and their placeholder shows instead.
    QTest::newRow("V") << "V" << data << "V Coordinate" << 0 << true << notSet << qint64(0) << QString();
    QTest::newRow("W") << "W" << data << "W Coordinate" << 0 << true << notSet << qint64(0) << QString();
    QTest::newRow("BindToCurrentTime") << "BindToCurrentTime" << time << "Current Time Step" << 7 << true << QString()
                                       << none << "1";
    // The untouched bounds cover all steps: 1 to 4, as sheet() adds four.
    QTest::newRow("TimeIndexMin") << "TimeIndexMin" << time << "Start Index" << 8 << true << QString() << none
                                  << "1";
    QTest::newRow("TimeIndexMax") << "TimeIndexMax" << time << "End Index" << 8 << true << QString() << none << "4";
}

// Built again after the variables were set: the names show, and building
// replaces the properties in place.
void TestFluxDataFilter::sheet()
{
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(bool, readOnly);
    QFETCH(QString, placeholder);
    QFETCH(qint64, validator);
    QFETCH(QString, value);
    AddSteps(4);
    CCannedFluxSurface *a = AddSurface();
    CFluxDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->SetFluxVariables({AddVariable(QStringLiteral("rho")), AddVariable(QStringLiteral("u"))});
    // An equal count before and after shows that building again replaces the properties and does
    // not append a second set.
    const int count = filter->GetProperties().size();
    filter->BuildInfoProperties();
    QCOMPARE(filter->GetProperties().size(), count);

    const CDataProperty &property = filter->GetPropertyConst(name);
    QCOMPARE(property.GetString(QStringLiteral("Name"), QString()), name);
    QCOMPARE(property.GetString(QStringLiteral("Category"), QString()), category);
    QCOMPARE(property.GetString(QStringLiteral("Text"), QString()), text);
    // The default of 12 is a kind that no row expects, so a missing entry fails instead of passing
    // by chance.
    QCOMPARE(property.GetInt64(QStringLiteral("Property"), 12), qint64(kind));
    QCOMPARE(property.GetBool(QStringLiteral("IsReadOnly"), true), readOnly);
    QCOMPARE(property.GetString(QStringLiteral("PlaceHolder"), QString()), placeholder);
    QCOMPARE(property.GetInt64(QStringLiteral("Validator"), 999999), validator);
    QCOMPARE(property.GetString(QStringLiteral("Icon"), QString()), QString());
    QCOMPARE(property.GetString(QStringLiteral("Value"), QString()), value);
    if (name == QLatin1String("TimeIndexMin") || name == QLatin1String("TimeIndexMax")) {
        QCOMPARE(property.GetPoint(QStringLiteral("Range"), QPoint()), QPoint(1, 4));
        // Reading back the default shows that no such text is stored at all. The next check works
        // the other way: its default is true, so false must really be stored.
        QCOMPARE(property.GetString(QStringLiteral("SpecialValueText"), QStringLiteral("none")),
                 QStringLiteral("none"));
        QCOMPARE(property.GetBool(QStringLiteral("IncludeSlider"), true), false);
    }
}

void TestFluxDataFilter::followsTheSimulationsName()
{
    CFluxDataFilter *filter = MakeFilter();
    QCOMPARE(filter->GetPropertyString(QStringLiteral("SimulationName"), QString()), QStringLiteral("duct"));
    // Renaming the simulation is enough; the filter updates the property without being evaluated
    // or built again.
    m_run->simulation->SetName(QStringLiteral("nozzle"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("SimulationName"), QString()), QStringLiteral("nozzle"));
}

void TestFluxDataFilter::timePropertiesOfSteadyAndTransient_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("steady") << 1 << true;
    QTest::newRow("two steps") << 2 << false;
}

void TestFluxDataFilter::timePropertiesOfSteadyAndTransient()
{
    QFETCH(int, steps);
    QFETCH(bool, hidden);
    AddSteps(steps);
    CFluxDataFilter *filter = MakeFilter();
    for (const char *name : {"BindToCurrentTime", "TimeIndexMin", "TimeIndexMax"})
        QCOMPARE(filter->GetPropertyConst(QLatin1String(name)).GetBool(QStringLiteral("IsHiddenData"), false), hidden);
    // Two separate flags: IsHiddenData depends on the number of steps, IsVisible on the binding.
    // The checks below run for the steady case too and expect the same result there.
    const auto visible = [filter](const char *name) {
        return filter->GetPropertyConst(QLatin1String(name)).GetBool(QStringLiteral("IsVisible"), true);
    };
    QVERIFY(visible("BindToCurrentTime"));
    // While the filter is bound, the index bounds have no effect and are not shown. They appear
    // and vanish again with each change of the binding.
    QVERIFY(!visible("TimeIndexMin"));
    QVERIFY(!visible("TimeIndexMax"));
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    QVERIFY(visible("TimeIndexMin"));
    QVERIFY(visible("TimeIndexMax"));
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("1"));
    QVERIFY(!visible("TimeIndexMin"));

    // Icons for the source and time groups; the data group is not listed.
    const QStringList names = filter->GetCategoryNames();
    const QStringList icons = filter->GetCategoryIcons();
    QVERIFY(!names.contains(QStringLiteral("Sample Data")));
    // The icons run parallel to the names. If the group were missing, indexOf() would give -1 and
    // value() would return "none", so an empty text means the group is listed without an icon.
    QCOMPARE(icons.value(names.indexOf(QStringLiteral("Sample Source")), QStringLiteral("none")), QString());
    QCOMPARE(icons.value(names.indexOf(QStringLiteral("Sample Time"))), QStringLiteral(":/Icons/time.png"));
}

// ---- Dialogs ---------------------------------------------------------------------------

void TestFluxDataFilter::evaluatedItemsDialog()
{
    // Records each question the filter asks and answers it from a queue. With the queue empty, the
    // question counts as cancelled.
    CScriptedForceDialogs dialogs;
    CCannedFluxSurface *a = AddSurface();
    CCannedFluxSurface *b = AddSurface();
    CCannedFluxSurface *solid = AddSurface();
    // In the right viewer but unable to integrate a scalar, so it must not be offered. The surface
    // added next can integrate but belongs to another viewer.
    solid->SetCanIntegrateScalar(false);
    AddSurface(kFluxViewer + 1);
    CFluxDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    const int before = m_log.size();

    // Cancelled: nothing changes.
    filter->OnPropertyButtonClicked(QStringLiteral("EvaluatedItems"));
    QCOMPARE(dialogs.selectableQuestions.size(), 1);
    // A reference into the list of questions. It is used up before the second click, which adds
    // another question and may move the list's contents.
    const SSelectableQuestion &question = dialogs.selectableQuestions.first();
    QCOMPARE(question.title, QStringLiteral("Evaluated Items"));
    QCOMPARE(question.headline, QStringLiteral("Selected examined items"));
    QCOMPARE(question.simulationId, Simulation());
    QCOMPARE(question.viewerId, kFluxViewer);
    QVERIFY(!question.byMasks);
    QCOMPARE(question.selectableIds, (QVector<qint64>{a->GetSelectableId(), b->GetSelectableId()}));
    QCOMPARE(question.checkedIds, (QVector<qint64>{a->GetSelectableId()}));
    QVERIFY(question.disabledIds.isEmpty());
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    QCOMPARE(m_log.size(), before);

    // The answer replaces the whole selection: the first surface is dropped and the second is
    // integrated once.
    dialogs.selectableAnswers.enqueue({b->GetSelectableId()});
    filter->OnPropertyButtonClicked(QStringLiteral("EvaluatedItems"));
    QCOMPARE(filter->GetEvaluatedItems(), (QVector<qint64>{b->GetSelectableId()}));
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    QCOMPARE(m_log.size() - before, 1);
    // Just the surface is checked: no step was added, so the test does not rely on a particular
    // time.
    QVERIFY(m_log.last().startsWith(QStringLiteral("%1@").arg(b->GetSelectableId())));
}

void TestFluxDataFilter::selectDataDialog()
{
    CScriptedForceDialogs dialogs;
    // One variable for each of three locations, made in the order in which the dialog is expected
    // to list them.
    const qint64 rho = AddVariable(QStringLiteral("rho"), VariableLocation_CellCentre);
    const qint64 u = AddVariable(QStringLiteral("u"));
    const qint64 k = AddVariable(QStringLiteral("k"), VariableLocation_Constant);
    CCannedFluxSurface *a = AddSurface();
    CFluxDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->SetFluxVariables({u});
    const int before = m_log.size();

    filter->OnPropertyButtonClicked(QStringLiteral("SelectData"));
    QCOMPARE(dialogs.columnQuestions.size(), 1);
    const SColumnQuestion &question = dialogs.columnQuestions.first();
    QCOMPARE(question.title, QStringLiteral("Select flux coordinates"));
    QCOMPARE(question.ids, (QVector<qint64>{rho, u, k}));
    QCOMPARE(question.names, (QStringList{QStringLiteral("rho"), QStringLiteral("u"), QStringLiteral("k")}));
    QCOMPARE(question.icons.size(), 3);
    // Each the icon of its variable's location (told apart where the icon
    // resources are linked in).
    QCOMPARE(question.icons.at(0).pixmap(16).toImage(), GetDataLocationIcon(2).pixmap(16).toImage());
    // The expected icons are numbered 2 for cell centre, 1 for vertex and 0 for constant.
    QCOMPARE(question.icons.at(1).pixmap(16).toImage(), GetDataLocationIcon(1).pixmap(16).toImage());
    QCOMPARE(question.icons.at(2).pixmap(16).toImage(), GetDataLocationIcon(0).pixmap(16).toImage());
    QCOMPARE(question.coordinateNames,
             (QStringList{QStringLiteral("Scalar"), QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("W")}));
    QCOMPARE(question.minimumPicks, 1);
    QCOMPARE(question.maximumPicks, 4);
    // The preselection is the list as it was set, with one entry, not filled up to four with -1.
    QCOMPARE(question.preselection, (QVector<qint64>{u}));
    QCOMPARE(m_log.size(), before);
    QCOMPARE(filter->GetFluxVariables(), (QVector<qint64>{u}));

    // The same variable may be picked for several coordinates. The four picks arrive as one
    // change, so the surface is integrated once.
    dialogs.columnAnswers.enqueue({rho, u, u, u});
    filter->OnPropertyButtonClicked(QStringLiteral("SelectData"));
    QCOMPARE(filter->GetFluxVariables(), (QVector<qint64>{rho, u, u, u}));
    QCOMPARE(a->lastInputs, (QVector<qint64>{rho, u, u, u}));
    QCOMPARE(m_log.size() - before, 1);
}

// ---- Saved bytes -----------------------------------------------------------------------

void TestFluxDataFilter::columnIdBytes_data()
{
    QTest::addColumn<qint64>("column");
    QTest::addColumn<QByteArray>("bytes");
    // Eight bytes, highest first, negative ids in two's complement: -11 ends in F5, -16 in F0, and
    // 999999 is F423F in hexadecimal.
    QTest::newRow("flux") << qint64(-11) << QByteArray::fromHex("FFFFFFFFFFFFFFF5");
    QTest::newRow("subject") << qint64(-16) << QByteArray::fromHex("FFFFFFFFFFFFFFF0");
    QTest::newRow("header") << qint64(999999) << QByteArray::fromHex("00000000000F423F");
}

void TestFluxDataFilter::columnIdBytes()
{
    QFETCH(qint64, column);
    QFETCH(QByteArray, bytes);
    CFluxDataFilter *filter = MakeFilter();
    QCOMPARE(filter->EncodeColumnId(column), bytes);
    QCOMPARE(filter->DecodeColumnId(bytes), column);
    // One byte short is refused with -1, the id that stands for no column, instead of being read
    // as another number.
    QCOMPARE(filter->DecodeColumnId(bytes.left(7)), qint64(-1));
}

// The surfaces come back in list order, the variables by description (a
// variable made again under a new id is found, a gone one is -1), the range
// columns as they were, and the new filter evaluates once.
void TestFluxDataFilter::saveThenLoad()
{
    AddSteps(2);
    CCannedFluxSurface *a = AddSurface();
    CCannedFluxSurface *b = AddSurface();
    const qint64 rho = AddVariable(QStringLiteral("rho"));
    const qint64 gone = AddVariable(QStringLiteral("w"));
    const qint64 u = AddVariable(QStringLiteral("u"));
    CFluxDataFilter *filter = MakeFilter();
    // Listed against the order in which they were made, so that a load which sorts the surfaces
    // would be noticed.
    filter->SetEvaluatedItems({b->GetSelectableId(), a->GetSelectableId()});
    // Covers each way an entry can come back: found under the same id, found under a new one,
    // never set, and set to a variable that is gone.
    filter->SetFluxVariables({u, rho, -1, gone});
    SampleSteps(filter, 1, 2);
    // Wide enough to keep every sample: the fluxes are -7 and -14, the areas 2.5 and 5.0. The
    // ranges are there to be saved, not to filter.
    filter->SetColumnRange(-11, QPointF(-100.0, 100.0));
    filter->SetColumnRange(-12, QPointF(1.0, 6.0));
    const QByteArray bytes = filter->Save();

    CVariableManager::Instance()->RemoveVariable(rho);
    // Taken out of the list too, so that cleanup() does not remove an id that is already free or
    // has gone to another variable.
    m_variables.removeAll(rho);
    CVariableManager::Instance()->RemoveVariable(gone);
    m_variables.removeAll(gone);
    // Another variable takes a freed id: rho comes back under a new one.
    AddVariable(QStringLiteral("filler"));
    const qint64 again = AddVariable(QStringLiteral("rho"));
    // If the variable came back under its old id, the load could pass by comparing ids and the
    // lookup by description would go untested.
    QVERIFY(again != rho);

    CFluxDataFilter *restored = MakeFilter();
    QSignalSpy data(restored, &CDataFilter::SignalSampleDataChanged);
    const int before = m_log.size();
    QVERIFY(restored->Load(bytes, 1.0));
    QCOMPARE(restored->GetEvaluatedItems(), (QVector<qint64>{b->GetSelectableId(), a->GetSelectableId()}));
    QCOMPARE(restored->GetFluxVariables(), (QVector<qint64>{u, again, -1, -1}));
    QCOMPARE(restored->GetPropertyString(QStringLiteral("U"), QString()), QStringLiteral("rho"));
    QCOMPARE(restored->GetRangeFilterColumnIds(), (QVector<qint64>{-11, -12}));
    QCOMPARE(restored->GetRangeFilterRanges(), filter->GetRangeFilterRanges());
    QCOMPARE(data.count(), 1);
    // Two surfaces at two steps. The restored filter has its own cache and integrates all four
    // pairs, even though the first filter already has them.
    QCOMPARE(m_log.size() - before, 4);
    QCOMPARE(a->lastInputs, (QVector<qint64>{u, again, -1, -1}));
    QCOMPARE(restored->GetColumnValues(-12, false), filter->GetColumnValues(-12, false));
    QCOMPARE(restored->GetColumnValues(-10, false), (QVector<double>{0.5, 0.5, 1.5, 1.5}));

    // Bytes cut anywhere refuse the load and leave the filter as it was.
    const QString state = FilterState(*restored);
    for (int cut : CutPoints(bytes.size(), 8, 200, 97)) {
        // The state is compared after each refusal, not once at the end, so the first cut that
        // changes anything fails the test. The message gives the length at which a load was
        // accepted by mistake.
        QVERIFY2(!restored->Load(bytes.left(cut), 1.0), QByteArray::number(cut).constData());
        QCOMPARE(FilterState(*restored), state);
    }
}

void TestFluxDataFilter::restoredThroughTheManager()
{
    CCannedFluxSurface *a = AddSurface();
    CFluxDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->SetFluxVariables({AddVariable(QStringLiteral("rho"))});
    const QByteArray saved = m_manager->SaveDataFilters();
    const int before = m_log.size();

    // The old manager is gone before the new one is made. Surface and variable stay alive, so the
    // saved filter can find them again.
    m_manager.reset();
    m_manager = std::make_unique<CDataFilterManager>();
    QVERIFY(m_manager->LoadDataFilters(saved, {kFluxViewer}, {kFluxViewer}, 1.0));
    const QVector<CDataFilter *> filters = m_manager->GetDataFilters();
    QCOMPARE(filters.size(), 1);
    // The manager hands out base class pointers; the cast shows that it made a filter of the right
    // kind from the saved bytes.
    auto *restored = qobject_cast<CFluxDataFilter *>(filters.first());
    QVERIFY(restored);
    QCOMPARE(restored->GetEvaluatedItems(), (QVector<qint64>{a->GetSelectableId()}));
    QCOMPARE(restored->GetViewerId(), kFluxViewer);
    // Loading evaluates the filter once, for one surface and one sample.
    QCOMPARE(m_log.size() - before, 1);
}

// ---- A large table ---------------------------------------------------------------------

// 100 surfaces at 1000 steps: the evaluation integrates each pair once,
// reading every column of every sample integrates nothing.
void TestFluxDataFilter::largeTableReadsTheCacheOnly()
{
    const int steps = 1000;
    const int surfaces = 100;
    for (int i = 0; i < steps; ++i)
        m_run->simulation->AddTimeStep(0.25 * i, i);
    QVector<qint64> ids;
    QVector<CCannedFluxSurface *> counted;
    for (int i = 0; i < surfaces; ++i) {
        // No log is passed, as 100000 text entries would only slow the test down. Each surface's
        // own counter is used instead.
        m_surfaces.push_back(std::make_unique<CCannedFluxSurface>(Simulation(), kFluxViewer, kFluxItem, nullptr));
        m_surfaces.back()->record = CannedIntegral(double(i + 1));
        counted << m_surfaces.back().get();
        ids << m_surfaces.back()->GetSelectableId();
    }
    CFluxDataFilter *filter = MakeFilter();
    // Cleared before the surfaces are listed, so the evaluation started by SetEvaluatedItems()
    // already covers all 1000 steps.
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    filter->SetEvaluatedItems(ids);
    const qint64 total = qint64(steps) * surfaces;
    QCOMPARE(filter->GetTotalSamples(), total);
    const auto integrations = [&counted]() {
        int sum = 0;
        for (const CCannedFluxSurface *surface : counted)
            sum += surface->integrations;
        return sum;
    };
    QCOMPARE(integrations(), int(total));

    for (qint64 column : filter->GetColumnIds()) {
        const QVector<double> values = filter->GetColumnValues(column, false);
        // With many steps the time columns are listed too, so each of the nine columns is read in
        // full.
        QCOMPARE(values.size(), int(total));
        if (column == -12) {
            // Sample s: surface s mod 100 at step s div 100.
            QCOMPARE(values.at(0), 2.5);
            // The last sample belongs to surface 100 with scale 100, so its area is 250.
            QCOMPARE(values.at(int(total) - 1), 2.5 * surfaces);
            // 12345 mod 100 is 45, so this is the 46th surface, with area 2.5 x 46 = 115.
            QCOMPARE(values.at(12345), 2.5 * (12345 % surfaces + 1));
        } else if (column == -10) {
            // Whole-number division on purpose: 12345 / 100 is 123, so the time is 0.25 x 123 =
            // 30.75.
            QCOMPARE(values.at(12345), 0.25 * (12345 / surfaces));
        }
    }
    // The fluxes are -7, -14 and so on down to -700. The limit -70 is included, so the first ten
    // surfaces remain at all 1000 steps, 10000 samples in all.
    filter->SetColumnRange(-11, QPointF(-70.0, 0.0));
    QCOMPARE(filter->GetColumnValues(-11, true).size(), 10 * steps);
    // A single read ignores the range filter: this sample, with flux -700, lies outside the range
    // and still has its value.
    QCOMPARE(filter->GetValue(total - 1, -11), -7.0 * surfaces);
    // Neither reading the columns nor filtering by range has added an integration.
    QCOMPARE(integrations(), int(total));
}

// Supplies main() and runs the private slots as tests. The include after it is needed because the
// Q_OBJECT class is defined in a .cpp file, so its generated code has to be compiled here.
QTEST_MAIN(TestFluxDataFilter)
#include "tst_fluxdatafilter.moc"
