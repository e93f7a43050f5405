// The force-integration filter over surfaces that answer a canned record:
// the projected and normalised columns, their names and the listed ids, the
// sample layout and what each edit integrates again, the surfaces that
// answer nothing or are gone, the sample times, the property sheet and its
// buttons, a closed simulation, and the saved bytes.

#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/forceintegrationdatafilter.h"
#include "datafilterdoubles.h"
#include "forceintegrationdoubles.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "logitemdoubles.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
const qint64 kForceViewer = 71;
const qint64 kForceItem = 3;

// A record whose every sum differs, so that a column reading the wrong one
// shows.
SForceRecord CannedRecord()
{
    // Pressure and viscous parts add up to the force (-2.75, 4.5, 4.25) and the moment (6.5, 1,
    // 2), which return in the total columns. A number changed here has to be changed in
    // cannedColumns_data() too.
    SForceRecord record;
    record.areaVector = DVector3D(0.5, -0.25, 2.0);
    record.areaMoment = DVector3D(1.0, 3.0, -2.0);
    record.pressureForce = DVector3D(-3.0, 4.0, 5.0);
    record.pressureMoment = DVector3D(7.0, -1.0, 0.5);
    record.viscousForce = DVector3D(0.25, 0.5, -0.75);
    record.viscousMoment = DVector3D(-0.5, 2.0, 1.5);
    record.centroid = DVector3D(0.1, 0.2, 0.3);
    record.area = 2.5;
    return record;
}

// The tolerance is relative for values above one in size and 1e-12 below that, so an expected zero
// can still be met. For 6.5 it is 6.5e-12.
bool SameValue(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// "name=value" pairs.
using PropertyEdits = QStringList;
} // namespace

// The surfaces answer a fixed record and write "id@time" to m_log when they are integrated. The
// tests therefore measure work as the growth of the log, and read from an entry which surface was
// asked and for which time.
class TestForceIntegrationDataFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cannedColumns_data();
    void cannedColumns();
    void columnNames_data();
    void columnNames();
    void columnIds_data();
    void columnIds();
    void samplesRunTimeByTime();
    void editsAndIntegrations_data();
    void editsAndIntegrations();
    void surfaceChanges_data();
    void surfaceChanges();
    void inputVariables();
    void emptyAnswerReadsAsZeroRecord();
    void missingSurfaceReadsAsZero();
    void boundToTheViewersTime();
    void stepBoundsNarrowEachOther();
    void closedSimulation();
    void sheet_data();
    void sheet();
    void timePropertiesOfSteadyAndTransient_data();
    void timePropertiesOfSteadyAndTransient();
    void pivotButtonPicksAPoint();
    void evaluatedItemsDialog();
    void selectDataDialog();
    void saveThenLoad();
    void cutBytesChangeNothing();

private:
    // n time steps 0.5, 1.5, ... with codes 10, 20, ...
    void AddSteps(int n);
    CCannedForceSurface *AddSurface();
    CForceIntegrationDataFilter *MakeFilter();
    // Evaluates at every step (the binding cleared).
    void SampleAllSteps(CForceIntegrationDataFilter *filter);
    qint64 Simulation() const { return m_wing->id; }
    qint64 AddVariable(const QString &name);

    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<COpenLogSimulation> m_wing;
    std::vector<std::unique_ptr<CCannedForceSurface>> m_surfaces;
    // These ids are still to be removed by cleanup(). A test that removes a variable itself has to
    // take its id out of this list.
    QVector<qint64> m_variables;
    // The surfaces write here through a pointer. The log is destroyed before m_surfaces, which is
    // harmless only because cleanup() has emptied that vector by then.
    QStringList m_log;
};

void TestForceIntegrationDataFilter::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestForceIntegrationDataFilter::init()
{
    m_manager = std::make_unique<CDataFilterManager>();
    // A data reference: variables and surfaces are found again by it.
    m_wing = std::make_unique<COpenLogSimulation>(QStringLiteral("wing"), "wing run", kForceViewer);
    m_wing->simulation->AddItem(new CTestLogItem(kForceItem, QStringLiteral("wall")));
    // Some tests look at the whole log or its last entry and not at its growth, so no entries of
    // an earlier run may remain.
    m_log.clear();
}

void TestForceIntegrationDataFilter::cleanup()
{
    // The manager goes first and the simulation last, so the surfaces and variables made with its
    // id are removed while it still exists.
    m_manager.reset();
    m_surfaces.clear();
    for (qint64 id : m_variables)
        CVariableManager::Instance()->RemoveVariable(id);
    m_variables.clear();
    m_wing.reset();
}

void TestForceIntegrationDataFilter::AddSteps(int n)
{
    // Three steps get the times 0.5, 1.5, 2.5 and the codes 10, 20, 30, while the filter's time
    // index counts 1, 2, 3. As the three series differ, a column that reads the wrong one shows.
    // Without any step the filter still gives one sample per surface.
    for (int i = 0; i < n; ++i)
        m_wing->simulation->AddTimeStep(0.5 + i, 10 * (i + 1));
}

// All these surfaces lie on one item and answer the same record, so only the surface id tells
// their samples apart. The returned pointer survives later additions, but not the removal of its
// entry from m_surfaces.
CCannedForceSurface *TestForceIntegrationDataFilter::AddSurface()
{
    m_surfaces.push_back(std::make_unique<CCannedForceSurface>(Simulation(), kForceViewer, kForceItem, &m_log));
    m_surfaces.back()->record = CannedRecord();
    return m_surfaces.back().get();
}

// A new filter lists no surfaces and no inputs and is bound to the viewer's time, so it samples
// one time until SampleAllSteps() is called. The tests do not delete it themselves.
CForceIntegrationDataFilter *TestForceIntegrationDataFilter::MakeFilter()
{
    return new CForceIntegrationDataFilter(Simulation(), kForceViewer, true);
}

void TestForceIntegrationDataFilter::SampleAllSteps(CForceIntegrationDataFilter *filter)
{
    // The edit evaluates by itself, so no Evaluate() has to follow. List the surfaces first to
    // have them sampled at all steps by this one call.
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
}

qint64 TestForceIntegrationDataFilter::AddVariable(const QString &name)
{
    // The variable is not deleted through this pointer: cleanup() removes it from the variable
    // manager by the noted id.
    auto *variable = new IVariable(Simulation(), true);
    variable->SetName(name);
    variable->SetLocation(VariableLocation_Vertex);
    m_variables.append(variable->GetId());
    return variable->GetId();
}

// ---- Columns from one canned record ------------------------------------------------

void TestForceIntegrationDataFilter::cannedColumns_data()
{
    QTest::addColumn<PropertyEdits>("edits");
    // Qt Test wants each value in the exact type of its column, which is why the ids are written
    // as qint64(3) and not as plain integers.
    QTest::addColumn<qint64>("column");
    QTest::addColumn<double>("value");

    // With the defaults: pressure plus viscous parts, projected on the axes.
    QTest::newRow("drag total") << PropertyEdits() << qint64(3) << -2.75;
    // The force groups start at 3, 7 and 11 and the moment groups at 23, 27 and 31, for total,
    // pressure and viscous. The offset within a group selects the direction, so 4 is the total
    // along the second one: 4.0 + 0.5 = 4.5.
    QTest::newRow("side total") << PropertyEdits() << qint64(4) << 4.5;
    QTest::newRow("lift total") << PropertyEdits() << qint64(5) << 4.25;
    QTest::newRow("drag pressure") << PropertyEdits() << qint64(7) << -3.0;
    QTest::newRow("lift viscous") << PropertyEdits() << qint64(13) << -0.75;
    QTest::newRow("roll total") << PropertyEdits() << qint64(23) << 6.5;
    QTest::newRow("pitch total") << PropertyEdits() << qint64(24) << 1.0;
    QTest::newRow("roll pressure") << PropertyEdits() << qint64(27) << 7.0;
    QTest::newRow("yaw viscous") << PropertyEdits() << qint64(33) << 1.5;
    QTest::newRow("area") << PropertyEdits() << qint64(-12) << 2.5;

    // The static pressure acts on the area sums only.
    const PropertyEdits ps{QStringLiteral("StaticPressure=2")};
    // Pressure pushes against the normal, so taking Ps off p adds Ps times the area vector: -3 + 2
    // * 0.5 = -2. The moment gains Ps times the area moment in the same way: 7 + 2 * 1 = 9.
    QTest::newRow("Ps: drag pressure") << ps << qint64(7) << -3.0 + 2.0 * 0.5;
    QTest::newRow("Ps: roll pressure") << ps << qint64(27) << 7.0 + 2.0 * 1.0;
    QTest::newRow("Ps: drag viscous unchanged") << ps << qint64(11) << 0.25;
    QTest::newRow("Ps: roll viscous unchanged") << ps << qint64(31) << -0.5;
    QTest::newRow("Ps: drag total") << ps << qint64(3) << -2.75 + 1.0;
    // The total takes the static term once, beside both parts: 0.5 + 1.5 - 4 = -2.
    QTest::newRow("Ps: yaw total") << ps << qint64(25) << 0.5 + 1.5 + 2.0 * -2.0;
    QTest::newRow("Ps: area unchanged") << ps << qint64(-12) << 2.5;

    // Directions are normalised; a zero one gives zero.
    QTest::newRow("drag 2, 0, 0") << PropertyEdits{QStringLiteral("ProjectDirection0=2, 0, 0")} << qint64(3) << -2.75;
    // A zero vector has no unit vector, and dividing by its length would give NaN. The first
    // direction serves drag and roll alike, so both are checked.
    QTest::newRow("drag 0, 0, 0") << PropertyEdits{QStringLiteral("ProjectDirection0=0, 0, 0")} << qint64(3) << 0.0;
    QTest::newRow("roll on 0, 0, 0") << PropertyEdits{QStringLiteral("ProjectDirection0=0, 0, 0")} << qint64(23)
                                     << 0.0;
    // (0, 3, 4) has the length 5 and becomes (0, 0.6, 0.8). The force then gives 2.7 + 3.4 = 6.1
    // and the moment 0.6 + 1.6 = 2.2; without normalising both would be five times as large.
    QTest::newRow("drag 0, 3, 4") << PropertyEdits{QStringLiteral("ProjectDirection0=0, 3, 4")} << qint64(3)
                                  << 4.5 * 0.6 + 4.25 * 0.8;
    QTest::newRow("roll 0, 3, 4") << PropertyEdits{QStringLiteral("ProjectDirection0=0, 3, 4")} << qint64(23)
                                  << 1.0 * 0.6 + 2.0 * 0.8;
    QTest::newRow("lift along x") << PropertyEdits{QStringLiteral("ProjectDirection2=1, 0, 0")} << qint64(5) << -2.75;
    QTest::newRow("yaw along x") << PropertyEdits{QStringLiteral("ProjectDirection2=1, 0, 0")} << qint64(25) << 6.5;
    // The directions are not kept at right angles: with lift turned to x it equals the drag, and
    // the side force still reads 4.5.
    QTest::newRow("side unmoved by lift") << PropertyEdits{QStringLiteral("ProjectDirection2=1, 0, 0")} << qint64(4)
                                          << 4.5;

    // One divisor for forces and moments.
    const PropertyEdits qa{QStringLiteral("DynamicPressure=2"), QStringLiteral("RefArea=3")};
    // The divisor is 2 * 3 = 6, which makes the drag about -0.458 and the roll moment about 1.083.
    QTest::newRow("q A: drag total") << qa << qint64(3) << -2.75 / 6.0;
    QTest::newRow("q A: roll total") << qa << qint64(23) << 6.5 / 6.0;
    QTest::newRow("q A: area undivided") << qa << qint64(-12) << 2.5;
    QTest::newRow("q 0 as q 1") << PropertyEdits{QStringLiteral("DynamicPressure=0")} << qint64(3) << -2.75;
    // A zero q switches off the whole division, not just its own factor: the drag stays -2.75 and
    // does not become -2.75 / 5 = -0.55.
    QTest::newRow("q 0 with A 5") << PropertyEdits{QStringLiteral("DynamicPressure=0"), QStringLiteral("RefArea=5")}
                                  << qint64(3) << -2.75;

    // The fourth id of a group reads along the first direction.
    QTest::newRow("fourth id") << PropertyEdits() << qint64(6) << -2.75;
    QTest::newRow("outside the groups") << PropertyEdits() << qint64(15) << kDataFilterNoValue;
    QTest::newRow("between the groups") << PropertyEdits() << qint64(22) << kDataFilterNoValue;
}

void TestForceIntegrationDataFilter::cannedColumns()
{
    QFETCH(PropertyEdits, edits);
    QFETCH(qint64, column);
    QFETCH(double, value);
    CCannedForceSurface *surface = AddSurface();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(surface->GetSelectableId());
    // The sample exists before the edits are made, so they have to act on a record that is already
    // stored.
    filter->Evaluate();
    for (const QString &edit : edits) {
        // The text is split at the first equals sign, and the rest is the value with its commas
        // and blanks: "ProjectDirection0=0, 3, 4" sets that property to "0, 3, 4".
        const int at = edit.indexOf(QLatin1Char('='));
        filter->SetPropertyValue(edit.left(at), edit.mid(at + 1));
    }
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    const double got = filter->GetValue(0, column);
    QVERIFY2(SameValue(got, value), QByteArray::number(got, 'g', 17).constData());
    const QVector<double> values = filter->GetColumnValues(column, false);
    // For an id that is no column, GetColumnValues() has to give an empty list and not a list that
    // holds the sentinel.
    if (value == kDataFilterNoValue) {
        QVERIFY(values.isEmpty());
    } else {
        QCOMPARE(values.size(), 1);
        QVERIFY2(SameValue(values.at(0), value), QByteArray::number(values.at(0), 'g', 17).constData());
    }
}

void TestForceIntegrationDataFilter::columnNames_data()
{
    QTest::addColumn<qint64>("column");
    QTest::addColumn<QString>("name");
    QTest::newRow("header") << qint64(999999) << QStringLiteral("Filter Type");
    QTest::newRow("subject") << qint64(-16) << QStringLiteral("Subject");
    QTest::newRow("area") << qint64(-12) << QStringLiteral("Area");
    QTest::newRow("3") << qint64(3) << QStringLiteral("Drag Force [Total]");
    // 6 and 34 are the fourth ids of their groups, which GetColumnIds() does not list. Their names
    // repeat the group's last direction, whereas the value of 6 is read along the first.
    QTest::newRow("6") << qint64(6) << QStringLiteral("Lift Force [Total]");
    QTest::newRow("8") << qint64(8) << QStringLiteral("Side Force [Pressure]");
    QTest::newRow("13") << qint64(13) << QStringLiteral("Lift Force [Viscous]");
    QTest::newRow("23") << qint64(23) << QStringLiteral("Roll Moment [Total]");
    QTest::newRow("28") << qint64(28) << QStringLiteral("Pitch Moment [Pressure]");
    QTest::newRow("33") << qint64(33) << QStringLiteral("Yaw Moment [Viscous]");
    QTest::newRow("34") << qint64(34) << QStringLiteral("Yaw Moment [Viscous]");
    QTest::newRow("time index") << qint64(-8) << QStringLiteral("Time Index");
    QTest::newRow("time step") << qint64(-9) << QStringLiteral("Time Step");
    QTest::newRow("physical time") << qint64(-10) << QStringLiteral("Physical Time");
    // 2, 15, 22 and 35 are the nearest neighbours of the two runs 3 to 14 and 23 to 34, so a limit
    // that is off by one gives one of them a name.
    QTest::newRow("2") << qint64(2) << QString();
    QTest::newRow("15") << qint64(15) << QString();
    QTest::newRow("22") << qint64(22) << QString();
    QTest::newRow("35") << qint64(35) << QString();
    QTest::newRow("flux") << qint64(-11) << QString();
}

void TestForceIntegrationDataFilter::columnNames()
{
    QFETCH(qint64, column);
    QFETCH(QString, name);
    // The filter has no surface and the simulation no step, so a name depends on the id alone.
    // Even the time columns have names here, though they would not be listed.
    CForceIntegrationDataFilter *filter = MakeFilter();
    QCOMPARE(filter->GetColumnName(column), name);
}

void TestForceIntegrationDataFilter::columnIds_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("timeColumns");
    QTest::newRow("no step") << 0 << false;
    // A single step counts as steady; the time columns appear from the second step on.
    QTest::newRow("steady") << 1 << false;
    QTest::newRow("transient") << 2 << true;
}

void TestForceIntegrationDataFilter::columnIds()
{
    QFETCH(int, steps);
    QFETCH(bool, timeColumns);
    AddSteps(steps);
    CForceIntegrationDataFilter *filter = MakeFilter();
    // The order is compared too. The fourth id of each group is left out, and the time columns
    // come last.
    QVector<qint64> expected{-16, -12, 3, 4, 5, 7, 8, 9, 11, 12, 13, 23, 24, 25, 27, 28, 29, 31, 32, 33};
    if (timeColumns)
        expected << -8 << -9 << -10;
    QCOMPARE(filter->GetColumnIds(), expected);
    QCOMPARE(filter->GetTextColumnIds(), (QVector<qint64>{-16}));
}

// ---- Evaluation -------------------------------------------------------------------

void TestForceIntegrationDataFilter::samplesRunTimeByTime()
{
    AddSteps(3);
    CCannedForceSurface *a = AddSurface();
    CCannedForceSurface *b = AddSurface();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});
    SampleAllSteps(filter);

    const double ida = double(a->GetSelectableId());
    const double idb = double(b->GetSelectableId());
    // With n listed surfaces, sample s belongs to step s / n and surface s % n, both counted from
    // zero. For two surfaces sample 5 is step 2, at time 2.5, and surface 1, which is b.
    QCOMPARE(filter->GetTotalSamples(), qint64(6));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), -1), qint64(6));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("EvaluatedItems"), QString()), QStringLiteral("2"));
    QCOMPARE(filter->GetColumnValues(-16, false), (QVector<double>{ida, idb, ida, idb, ida, idb}));
    QCOMPARE(filter->GetColumnValues(-10, false), (QVector<double>{0.5, 0.5, 1.5, 1.5, 2.5, 2.5}));
    QCOMPARE(filter->GetColumnValues(-8, false), (QVector<double>{1, 1, 2, 2, 3, 3}));
    QCOMPARE(filter->GetColumnValues(-9, false), (QVector<double>{10, 10, 20, 20, 30, 30}));
    QCOMPARE(filter->GetValue(5, -16), idb);
    // 6 is one past the last sample. An index off either end has to give the sentinel.
    QCOMPARE(filter->GetValue(6, -16), kDataFilterNoValue);
    QCOMPARE(filter->GetValue(-1, 3), kDataFilterNoValue);
    // The range is cut to the samples that exist and includes its upper end: -2 to 1 leaves
    // samples 0 and 1, both at the first step.
    QCOMPARE(filter->GetColumnValuesInRange(-10, QPoint(-2, 1), false), (QVector<double>{0.5, 0.5}));
    // The first evaluation with the binding cleared integrated each pair once.
    QCOMPARE(m_log.count(QStringLiteral("%1@1.5").arg(a->GetSelectableId())), 1);
    QCOMPARE(m_log.count(QStringLiteral("%1@2.5").arg(b->GetSelectableId())), 1);
    // One segment over the whole surface.
    QCOMPARE(a->lastDirection, DVector3D());
    QCOMPARE(a->lastRange, qMakePair(0.0, 0.0));
    QCOMPARE(a->lastCount, 2);
    // The surface gets six input slots even when none is chosen; -1 marks an empty one.
    QCOMPARE(a->lastInputs, (QVector<qint64>{-1, -1, -1, -1, -1, -1}));

    // Only the samples that remain.
    filter->KeepSamples({1, 4}, false);
    // Sample 1 is b at 0.5 and sample 4 is a at 2.5. Passing true leaves out the samples that were
    // not kept.
    QCOMPARE(filter->GetColumnValues(-10, true), (QVector<double>{0.5, 2.5}));
}

void TestForceIntegrationDataFilter::editsAndIntegrations_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("integrates");
    QTest::addColumn<int>("announcements");
    // The pivot enters the moment sums during integration, so a new one needs new records. Static
    // pressure, directions and divisor are applied to the stored sums when a column is read, so
    // those edits only announce that the values changed.
    QTest::newRow("pivot") << QStringLiteral("PivotPoint") << QStringLiteral("1, 2, 3") << true << 1;
    QTest::newRow("static pressure") << QStringLiteral("StaticPressure") << QStringLiteral("2") << false << 1;
    QTest::newRow("drag direction") << QStringLiteral("ProjectDirection0") << QStringLiteral("0, 1, 0") << false
                                    << 1;
    QTest::newRow("lift direction") << QStringLiteral("ProjectDirection2") << QStringLiteral("1, 1, 0") << false
                                    << 1;
    QTest::newRow("dynamic pressure") << QStringLiteral("DynamicPressure") << QStringLiteral("4") << false << 1;
    QTest::newRow("reference area") << QStringLiteral("RefArea") << QStringLiteral("0.5") << false << 1;
    // A name alters no sample, so nothing is announced.
    QTest::newRow("name") << QStringLiteral("Name") << QStringLiteral("lift") << false << 0;
}

// Two surfaces at three steps; an edit either integrates all six pairs
// again or nothing, and announces new data.
void TestForceIntegrationDataFilter::editsAndIntegrations()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, integrates);
    QFETCH(int, announcements);
    AddSteps(3);
    CCannedForceSurface *a = AddSurface();
    CCannedForceSurface *b = AddSurface();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});
    SampleAllSteps(filter);
    // The count is taken after the filter has settled, which keeps the first evaluations out of
    // the difference.
    const int before = m_log.size();
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);

    filter->SetPropertyValue(name, value);
    QCOMPARE(m_log.size() - before, integrates ? 6 : 0);
    QCOMPARE(data.count(), announcements);
    QCOMPARE(filter->GetTotalSamples(), qint64(6));
    if (name == QLatin1String("PivotPoint"))
        QCOMPARE(b->lastPivot, DVector3D(1, 2, 3));
}

void TestForceIntegrationDataFilter::surfaceChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("integrations");
    QTest::addColumn<int>("total");
    // The numbers are integrations and samples. Three surfaces at three steps make 9 samples, but
    // only the three of the new surface cost an integration.
    QTest::newRow("add a third") << QStringLiteral("add") << 3 << 9;
    QTest::newRow("same set, other order") << QStringLiteral("reorder") << 0 << 6;
    QTest::newRow("untick the first") << QStringLiteral("untick") << 0 << 3;
    QTest::newRow("first deleted") << QStringLiteral("delete") << 0 << 3;
    QTest::newRow("first updated") << QStringLiteral("update") << 3 << 6;
    QTest::newRow("other viewer's surface deleted") << QStringLiteral("foreign") << 0 << 6;
}

// Only what is new for a surface is integrated; the others keep their
// records and the samples are numbered afresh.
void TestForceIntegrationDataFilter::surfaceChanges()
{
    QFETCH(QString, change);
    QFETCH(int, integrations);
    QFETCH(int, total);
    AddSteps(3);
    CCannedForceSurface *a = AddSurface();
    CCannedForceSurface *b = AddSurface();
    CCannedForceSurface *c = AddSurface();
    // This surface belongs to another viewer, is not listed in the filter and stays out of
    // m_surfaces. Only the last row destroys it early; otherwise it lives to the end of the test.
    auto foreign = std::make_unique<CCannedForceSurface>(Simulation(), kForceViewer + 1, kForceItem, &m_log);
    // The ids are copied now because the delete row destroys the first surface, after which its
    // pointer may not be followed.
    const qint64 ida = a->GetSelectableId();
    const qint64 idb = b->GetSelectableId();
    const qint64 idc = c->GetSelectableId();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->SetEvaluatedItems({ida, idb});
    SampleAllSteps(filter);
    const int before = m_log.size();
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);

    if (change == QLatin1String("add")) {
        filter->SetEvaluatedItems({ida, idb, idc});
        QCOMPARE(m_log.mid(before), (QStringList{QStringLiteral("%1@0.5").arg(idc), QStringLiteral("%1@1.5").arg(idc),
                                                 QStringLiteral("%1@2.5").arg(idc)}));
    } else if (change == QLatin1String("reorder")) {
        // The surface list is compared as a set: the same members in another order keep the old
        // order and raise no signal.
        filter->SetEvaluatedItems({idb, ida});
        QCOMPARE(data.count(), 0);
        QCOMPARE(filter->GetEvaluatedItems(), (QVector<qint64>{ida, idb}));
    } else if (change == QLatin1String("untick")) {
        filter->SetEvaluatedItems({idb});
    } else if (change == QLatin1String("delete")) {
        // This destroys the first surface. No call is made on the filter, which has to notice the
        // loss by itself.
        m_surfaces.erase(m_surfaces.begin());
    } else if (change == QLatin1String("update")) {
        // An update discards the records of that surface alone, so it is integrated at its three
        // steps while the log gains no entry of the other.
        emit CSelectableManager::Instance()->SignalUpdateSelectable(a);
        QVERIFY(m_log.mid(before).filter(QStringLiteral("%1@").arg(idb)).isEmpty());
    } else {
        foreign.reset();
    }
    QCOMPARE(m_log.size() - before, integrations);
    QCOMPARE(filter->GetTotalSamples(), qint64(total));
    // In these rows only b is left. Its samples move from 1, 3, 5 to 0, 1, 2, and the subject and
    // time columns have to move with them.
    if (total == 3) {
        QCOMPARE(filter->GetEvaluatedItems(), (QVector<qint64>{idb}));
        QCOMPARE(filter->GetColumnValues(-16, false), (QVector<double>{double(idb), double(idb), double(idb)}));
        QCOMPARE(filter->GetColumnValues(-10, false), (QVector<double>{0.5, 1.5, 2.5}));
        QCOMPARE(filter->GetPropertyString(QStringLiteral("EvaluatedItems"), QString()), QStringLiteral("1"));
    }
}

void TestForceIntegrationDataFilter::inputVariables()
{
    CCannedForceSurface *a = AddSurface();
    const qint64 p = AddVariable(QStringLiteral("p"));
    const qint64 t = AddVariable(QStringLiteral("T"));
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    const int before = m_log.size();

    // The inputs go by position: pressure, U, V, W, temperature, factor. The list may be shorter
    // than six, and the surface then sees -1 in the slots at the end.
    filter->SetInputVariables({p, -1, -1, -1, t});
    QCOMPARE(m_log.size() - before, 1);
    QCOMPARE(a->lastInputs, (QVector<qint64>{p, -1, -1, -1, t, -1}));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Pressure"), QString()), QStringLiteral("p"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Temperature"), QString()), QStringLiteral("T"));
    // No factor was given, so its property has no value and the caller's default comes back.
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Factor"), QStringLiteral("unset")), QStringLiteral("unset"));

    // The same list integrates nothing; the same ids in another order do.
    filter->SetInputVariables({p, -1, -1, -1, t});
    QCOMPARE(m_log.size() - before, 1);
    // Here the order carries meaning, unlike in the list of surfaces: swapping the two ids makes T
    // the pressure.
    filter->SetInputVariables({t, -1, -1, -1, p});
    QCOMPARE(m_log.size() - before, 2);
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Pressure"), QString()), QStringLiteral("T"));
}

// A surface that answers no record reads as the zero record of its time;
// the static pressure moves nothing there.
void TestForceIntegrationDataFilter::emptyAnswerReadsAsZeroRecord()
{
    AddSteps(2);
    CCannedForceSurface *a = AddSurface();
    CCannedForceSurface *silent = AddSurface();
    silent->answersNothing = true;
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->SetEvaluatedItems({a->GetSelectableId(), silent->GetSelectableId()});
    SampleAllSteps(filter);
    filter->SetPropertyValue(QStringLiteral("StaticPressure"), QStringLiteral("3"));
    QCOMPARE(filter->GetTotalSamples(), qint64(4));
    // With two surfaces per step, sample 3 is the silent one at 1.5 and sample 2 the answering one
    // at the same step. The silent one reads a real zero, not kDataFilterNoValue.
    for (qint64 column : {qint64(-12), qint64(3), qint64(7), qint64(23), qint64(27), qint64(33)})
        QCOMPARE(filter->GetValue(3, column), 0.0);
    QCOMPARE(filter->GetValue(3, -10), 1.5);
    QCOMPARE(filter->GetValue(3, -16), double(silent->GetSelectableId()));
    QCOMPARE(filter->GetValue(2, -12), 2.5);
}

// A listed surface that no longer exists contributes zeros; its subject
// still reads its id.
void TestForceIntegrationDataFilter::missingSurfaceReadsAsZero()
{
    AddSteps(2);
    CForceIntegrationDataFilter *filter = MakeFilter();
    // No surface has this id. It is accepted all the same and takes a sample at both steps.
    filter->AddEvaluatedItem(987654);
    SampleAllSteps(filter);
    QCOMPARE(filter->GetTotalSamples(), qint64(2));
    QCOMPARE(filter->GetValue(1, -16), 987654.0);
    QCOMPARE(filter->GetValue(1, 3), 0.0);
    QCOMPARE(filter->GetValue(1, -12), 0.0);
    // Even the time of the second step reads 0 here. A surface that exists but answers nothing
    // keeps its time, as the test above shows with 1.5.
    QCOMPARE(filter->GetValue(1, -10), 0.0);
    QVERIFY(m_log.isEmpty());
}

void TestForceIntegrationDataFilter::boundToTheViewersTime()
{
    AddSteps(3);
    CSimulationManager::Instance()->SetSimulationTime(kForceViewer, Simulation(), 0.5);
    CCannedForceSurface *a = AddSurface();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{0.5}));

    // A new viewer time evaluates a bound filter without any call on it, and the one sample is
    // replaced, not joined by a second.
    CSimulationManager::Instance()->SetSimulationTime(kForceViewer, Simulation(), 1.5);
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{1.5}));
    QCOMPARE(m_log.last(), QStringLiteral("%1@1.5").arg(a->GetSelectableId()));
    QCOMPARE(filter->GetValue(0, -10), 1.5);

    // Not bound: the viewer's time leaves the steps alone.
    SampleAllSteps(filter);
    const int before = m_log.size();
    CSimulationManager::Instance()->SetSimulationTime(kForceViewer, Simulation(), 2.5);
    QCOMPARE(m_log.size(), before);
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{0.5, 1.5, 2.5}));

    // Bound again: the viewer's current time only.
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("1"));
    // The viewer moved on to 2.5 while the filter was not bound. Binding takes up that time and
    // drops the samples of the other steps.
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{2.5}));
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
}

void TestForceIntegrationDataFilter::stepBoundsNarrowEachOther()
{
    AddSteps(6);
    CCannedForceSurface *a = AddSurface();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    SampleAllSteps(filter);
    QCOMPARE(filter->GetTotalSamples(), qint64(6));

    // Indices count from 1 and both ends are included, so 3 to 6 gives the times 2.5 to 5.5. The
    // new start also raises the lower limit of the end index to 3.
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 3);
    QCOMPARE(filter->GetProperty(QStringLiteral("TimeIndexMax")).GetPoint(QStringLiteral("Range"), QPoint()),
             QPoint(3, 6));
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{2.5, 3.5, 4.5, 5.5}));
    // Steps 3, 4 and 5 remain, and the start index may now run from 1 to 5.
    filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), 5);
    QCOMPARE(filter->GetProperty(QStringLiteral("TimeIndexMin")).GetPoint(QStringLiteral("Range"), QPoint()),
             QPoint(1, 5));
    QCOMPARE(filter->GetTotalSamples(), qint64(3));
    // A start past the end samples nothing.
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 6);
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    QCOMPARE(filter->GetColumnValues(3, false), QVector<double>());
    QCOMPARE(filter->GetValue(0, 3), kDataFilterNoValue);
}

void TestForceIntegrationDataFilter::closedSimulation()
{
    AddSteps(2);
    CCannedForceSurface *a = AddSurface();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    // The id is read before the surfaces are destroyed, as it is needed again below.
    const qint64 id = a->GetSelectableId();
    m_surfaces.clear();
    // The surface went first, so the table is rebuilt without it.
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    // The deleted surface is listed again by its old id, so that the table holds one sample when
    // the simulation closes.
    filter->AddEvaluatedItem(id);
    filter->Evaluate();
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    m_wing->Close();

    const int before = m_log.size();
    // On a closed simulation this neither integrates nor clears the table: the sample still
    // counts, and its subject can still be read.
    filter->Evaluate();
    QCOMPARE(m_log.size(), before);
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    QCOMPARE(filter->GetValue(0, -16), double(id));
    // The same sample would read 0 while the simulation is open, as missing surfaces do; once it
    // is closed there is no number at all.
    QCOMPARE(filter->GetValue(0, 3), kDataFilterNoValue);
    QCOMPARE(filter->GetValue(0, -12), kDataFilterNoValue);
    // Unlike GetValue(), the column lists are empty now, and that goes for the subject as well.
    QCOMPARE(filter->GetColumnValues(-16, false), QVector<double>());
    QCOMPARE(filter->GetColumnValues(3, false), QVector<double>());
    // Two steps were added, so an open simulation would list the time columns.
    QVERIFY(!filter->GetColumnIds().contains(-10));
    // Built while the simulation is closed: no name, one step.
    filter->BuildInfoProperties();
    QCOMPARE(filter->GetPropertyString(QStringLiteral("SimulationName"), QStringLiteral("unset")),
             QStringLiteral("unset"));
    // The two steps can no longer be counted, and the end index falls back to 1.
    QCOMPARE(filter->GetPropertyString(QStringLiteral("TimeIndexMax"), QString()), QStringLiteral("1"));
}

// ---- The property sheet ---------------------------------------------------------------

void TestForceIntegrationDataFilter::sheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<qint64>("validator");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("value");

    const QString source = QStringLiteral("Sample Source");
    const QString options = QStringLiteral("Sample Options");
    const QString reference = QStringLiteral("Reference Values");
    const QString data = QStringLiteral("Sample Data");
    const QString time = QStringLiteral("Sample Time");
    const QString notSet = QStringLiteral("Not Set");
    // sheet() passes this same number as its fallback, so a property without a validator reads as
    // this value.
    const qint64 none = 999999;
    QTest::newRow("SimulationName") << "SimulationName" << source << "Simulation" << 0 << true << notSet << qint64(0)
                                    << QString() << "wing";
    QTest::newRow("EvaluatedItems") << "EvaluatedItems" << source << "Evaluated Items" << 5 << true << notSet
                                    << qint64(0) << QString() << "1";
    // An editable property starts with an empty value, and its placeholder shows what applies
    // until it is set: the origin as pivot, a static pressure of 0, and 1 for q and the reference
    // area.
    QTest::newRow("PivotPoint") << "PivotPoint" << options << "Pivot Point" << 5 << false << "0, 0, 0" << qint64(3)
                                << ":/Icons/pick.png" << QString();
    QTest::newRow("ProjectDirection0") << "ProjectDirection0" << options << "Drag Direction" << 0 << false
                                       << "1, 0, 0" << qint64(3) << QString() << QString();
    QTest::newRow("ProjectDirection1") << "ProjectDirection1" << options << "Side Direction" << 0 << false
                                       << "0, 1, 0" << qint64(3) << QString() << QString();
    QTest::newRow("ProjectDirection2") << "ProjectDirection2" << options << "Lift Direction" << 0 << false
                                       << "0, 0, 1" << qint64(3) << QString() << QString();
    QTest::newRow("StaticPressure") << "StaticPressure" << options << "Static Pressure" << 0 << false << "0"
                                    << qint64(2) << QString() << QString();
    QTest::newRow("DynamicPressure") << "DynamicPressure" << reference << "Dynamic Pressure" << 0 << false << "1"
                                     << qint64(2) << QString() << QString();
    QTest::newRow("RefArea") << "RefArea" << reference << "Reference Area" << 0 << false << "1" << qint64(2)
                             << QString() << QString();
    QTest::newRow("SelectData") << "SelectData" << data << "Select Data" << 6 << true << QString() << none
                                << QString() << QString();
    QTest::newRow("Pressure") << "Pressure" << data << "Pressure Coordinate" << 0 << true << notSet << qint64(0)
                              << QString() << "p";
    QTest::newRow("U") << "U" << data << "U Coordinate" << 0 << true << notSet << qint64(0) << QString() << "u";
    QTest::newRow("V") << "V" << data << "V Coordinate" << 0 << true << notSet << qint64(0) << QString() << QString();
    QTest::newRow("W") << "W" << data << "W Coordinate" << 0 << true << notSet << qint64(0) << QString() << QString();
    QTest::newRow("Temperature") << "Temperature" << data << "Temperature Coordinate" << 0 << true << notSet
                                 << qint64(0) << QString() << QString();
    QTest::newRow("Factor") << "Factor" << data << "Factor Coordinate" << 0 << true << notSet << qint64(0)
                            << QString() << QString();
    QTest::newRow("BindToCurrentTime") << "BindToCurrentTime" << time << "Current Time Step" << 7 << true << QString()
                                       << none << QString() << "1";
    QTest::newRow("TimeIndexMin") << "TimeIndexMin" << time << "Start Index" << 8 << true << QString() << none
                                  << QString() << "1";
    // The end index starts at the last of the four steps that sheet() adds.
    QTest::newRow("TimeIndexMax") << "TimeIndexMax" << time << "End Index" << 8 << true << QString() << none
                                  << QString() << "4";
}

// Built again after the inputs were set: the names show, and building
// replaces the properties in place.
void TestForceIntegrationDataFilter::sheet()
{
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(bool, readOnly);
    QFETCH(QString, placeholder);
    QFETCH(qint64, validator);
    QFETCH(QString, icon);
    QFETCH(QString, value);
    AddSteps(4);
    CCannedForceSurface *a = AddSurface();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    // Two ids fill the first two slots, so p shows under Pressure and u under U while the other
    // four coordinates stay empty.
    filter->SetInputVariables({AddVariable(QStringLiteral("p")), AddVariable(QStringLiteral("u"))});
    const int count = filter->GetProperties().size();
    filter->BuildInfoProperties();
    QCOMPARE(filter->GetProperties().size(), count);

    const CDataProperty &property = filter->GetPropertyConst(name);
    QCOMPARE(property.GetString(QStringLiteral("Name"), QString()), name);
    QCOMPARE(property.GetString(QStringLiteral("Category"), QString()), category);
    QCOMPARE(property.GetString(QStringLiteral("Text"), QString()), text);
    // No row expects 12, so a missing kind fails. For IsReadOnly the fallback is true, so a
    // missing entry and a true one read alike.
    QCOMPARE(property.GetInt64(QStringLiteral("Property"), 12), qint64(kind));
    QCOMPARE(property.GetBool(QStringLiteral("IsReadOnly"), true), readOnly);
    QCOMPARE(property.GetString(QStringLiteral("PlaceHolder"), QString()), placeholder);
    QCOMPARE(property.GetInt64(QStringLiteral("Validator"), 999999), validator);
    QCOMPARE(property.GetString(QStringLiteral("Icon"), QString()), icon);
    QCOMPARE(property.GetString(QStringLiteral("Value"), QString()), value);
    if (name == QLatin1String("TimeIndexMin") || name == QLatin1String("TimeIndexMax")) {
        QCOMPARE(property.GetPoint(QStringLiteral("Range"), QPoint()), QPoint(1, 4));
        // Getting the fallback back shows that the entry is not set. The slider check works the
        // other way: its fallback is true, so the false has to come from the property.
        QCOMPARE(property.GetString(QStringLiteral("SpecialValueText"), QStringLiteral("none")),
                 QStringLiteral("none"));
        QCOMPARE(property.GetBool(QStringLiteral("IncludeSlider"), true), false);
    }
}

void TestForceIntegrationDataFilter::timePropertiesOfSteadyAndTransient_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("hidden");
    // One step leaves nothing to choose, so the time properties are marked as hidden; with two
    // steps they are not.
    QTest::newRow("steady") << 1 << true;
    QTest::newRow("two steps") << 2 << false;
}

void TestForceIntegrationDataFilter::timePropertiesOfSteadyAndTransient()
{
    QFETCH(int, steps);
    QFETCH(bool, hidden);
    AddSteps(steps);
    CForceIntegrationDataFilter *filter = MakeFilter();
    const QStringList timeNames{QStringLiteral("BindToCurrentTime"), QStringLiteral("TimeIndexMin"),
                                QStringLiteral("TimeIndexMax")};
    for (const QString &name : timeNames)
        QCOMPARE(filter->GetPropertyConst(name).GetBool(QStringLiteral("IsHiddenData"), false), hidden);
    // IsVisible follows the binding, whereas IsHiddenData follows the number of steps. The steady
    // row therefore also expects the index properties to turn visible once the binding is cleared.
    const auto visible = [filter](const char *name) {
        return filter->GetPropertyConst(QLatin1String(name)).GetBool(QStringLiteral("IsVisible"), true);
    };
    QVERIFY(visible("BindToCurrentTime"));
    QVERIFY(!visible("TimeIndexMin"));
    QVERIFY(!visible("TimeIndexMax"));
    SampleAllSteps(filter);
    QVERIFY(visible("TimeIndexMin"));
    QVERIFY(visible("TimeIndexMax"));
    filter->SetPropertyValue(QStringLiteral("BindToCurrentTime"), QStringLiteral("1"));
    QVERIFY(!visible("TimeIndexMax"));

    // The categories: icons for the source, data and time groups only.
    const QStringList names = filter->GetCategoryNames();
    const QStringList icons = filter->GetCategoryIcons();
    QVERIFY(!names.contains(QStringLiteral("Sample Options")));
    QVERIFY(!names.contains(QStringLiteral("Reference Values")));
    // For an absent category indexOf() gives -1 and value() returns "none", so the empty string
    // proves that the category is there without an icon.
    QCOMPARE(icons.value(names.indexOf(QStringLiteral("Sample Source")), QStringLiteral("none")), QString());
    QCOMPARE(icons.value(names.indexOf(QStringLiteral("Sample Data")), QStringLiteral("none")), QString());
    QCOMPARE(icons.value(names.indexOf(QStringLiteral("Sample Time"))), QStringLiteral(":/Icons/time.png"));
}

void TestForceIntegrationDataFilter::pivotButtonPicksAPoint()
{
    CCannedForceSurface *a = AddSurface();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();
    QSignalSpy receivers(filter, &CDataFilter::SignalMouseClickReceiver);
    // The button itself moves nothing. It offers the filter as the receiver of a mouse click, and
    // the pivot changes when PointPicked() is called.
    filter->OnPropertyButtonClicked(QStringLiteral("PivotPoint"));
    QCOMPARE(receivers.count(), 1);
    // The address of a base class part can differ from that of the whole object, so the filter is
    // cast to the receiver type before the pointers are compared.
    QCOMPARE(receivers.at(0).at(0).value<IMouseClickReceiver *>(), static_cast<IMouseClickReceiver *>(filter));

    const int before = m_log.size();
    // A picked point works like an edit of the property: it is stored as the pivot, and the one
    // surface is integrated again.
    filter->PointPicked(DVector3D(0.5, -1.0, 2.0), IVector3D());
    QCOMPARE(filter->GetPropertyDVector3D(QStringLiteral("PivotPoint"), DVector3D()), DVector3D(0.5, -1.0, 2.0));
    QCOMPARE(m_log.size() - before, 1);
    QCOMPARE(a->lastPivot, DVector3D(0.5, -1.0, 2.0));
}

void TestForceIntegrationDataFilter::evaluatedItemsDialog()
{
    // While no answer is queued, a question counts as cancelled. The object has to exist before
    // the first button is clicked.
    CScriptedForceDialogs dialogs;
    CCannedForceSurface *a = AddSurface();
    CCannedForceSurface *b = AddSurface();
    CCannedForceSurface *solid = AddSurface();
    // A surface that cannot integrate a force is left out of the question below, which offers a
    // and b only.
    solid->SetCanIntegrateForce(false);
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->Evaluate();

    // Cancelled: nothing changes.
    filter->OnPropertyButtonClicked(QStringLiteral("EvaluatedItems"));
    QCOMPARE(dialogs.selectableQuestions.size(), 1);
    // This is a reference into the list of questions, so it is read before the next click adds
    // another entry.
    const SSelectableQuestion &question = dialogs.selectableQuestions.first();
    QCOMPARE(question.title, QStringLiteral("Evaluated Items"));
    QCOMPARE(question.headline, QStringLiteral("Selected examined items"));
    QCOMPARE(question.simulationId, Simulation());
    QCOMPARE(question.viewerId, kForceViewer);
    QCOMPARE(question.selectableIds, (QVector<qint64>{a->GetSelectableId(), b->GetSelectableId()}));
    QCOMPARE(question.checkedIds, (QVector<qint64>{a->GetSelectableId()}));
    QVERIFY(question.disabledIds.isEmpty());
    QCOMPARE(filter->GetTotalSamples(), qint64(1));

    // The first surface is already listed and keeps its place, and the other joins behind it, so
    // the answer b, a ends up as a, b.
    dialogs.selectableAnswers.enqueue({b->GetSelectableId(), a->GetSelectableId()});
    filter->OnPropertyButtonClicked(QStringLiteral("EvaluatedItems"));
    QCOMPARE(filter->GetEvaluatedItems(), (QVector<qint64>{a->GetSelectableId(), b->GetSelectableId()}));
    QCOMPARE(filter->GetTotalSamples(), qint64(2));
}

void TestForceIntegrationDataFilter::selectDataDialog()
{
    CScriptedForceDialogs dialogs;
    const qint64 p = AddVariable(QStringLiteral("p"));
    const qint64 u = AddVariable(QStringLiteral("u"));
    CCannedForceSurface *a = AddSurface();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->AddEvaluatedItem(a->GetSelectableId());
    filter->SetInputVariables({u});
    // Setting the inputs has already integrated once, so the log is measured only now.
    const int before = m_log.size();

    filter->OnPropertyButtonClicked(QStringLiteral("SelectData"));
    QCOMPARE(dialogs.columnQuestions.size(), 1);
    const SColumnQuestion &question = dialogs.columnQuestions.first();
    QCOMPARE(question.title, QStringLiteral("Select force coordinates"));
    // Both variables of the simulation are offered, also p, which is not an input yet; the present
    // input only shows as the preselection.
    QCOMPARE(question.ids, (QVector<qint64>{p, u}));
    QCOMPARE(question.names, (QStringList{QStringLiteral("p"), QStringLiteral("u")}));
    QCOMPARE(question.icons.size(), 2);
    QCOMPARE(question.coordinateNames,
             (QStringList{QStringLiteral("Pressure"), QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("W"),
                          QStringLiteral("Temperature"), QStringLiteral("Factor")}));
    // One pick is enough and fills the pressure, the first coordinate; the upper limit is one
    // variable for each of the six.
    QCOMPARE(question.minimumPicks, 1);
    QCOMPARE(question.maximumPicks, 6);
    QCOMPARE(question.preselection, (QVector<qint64>{u}));
    QCOMPARE(m_log.size(), before);
    QCOMPARE(filter->GetInputVariables(), (QVector<qint64>{u}));

    dialogs.columnAnswers.enqueue({p, u});
    filter->OnPropertyButtonClicked(QStringLiteral("SelectData"));
    // The filter keeps the list as picked, two ids long, and only the surface gets it filled up to
    // six.
    QCOMPARE(filter->GetInputVariables(), (QVector<qint64>{p, u}));
    QCOMPARE(a->lastInputs, (QVector<qint64>{p, u, -1, -1, -1, -1}));
    QCOMPARE(m_log.size() - before, 1);
}

// ---- Saved bytes -----------------------------------------------------------------------

// The surfaces come back in list order, the variables by description (a
// variable made again under a new id is found), the range columns as they
// were, and the new filter evaluates once.
void TestForceIntegrationDataFilter::saveThenLoad()
{
    AddSteps(2);
    CCannedForceSurface *a = AddSurface();
    CCannedForceSurface *b = AddSurface();
    const qint64 p = AddVariable(QStringLiteral("p"));
    const qint64 gone = AddVariable(QStringLiteral("T"));
    CForceIntegrationDataFilter *filter = MakeFilter();
    // The order is the reverse of creation, so a load that listed the surfaces in the order they
    // were made would show.
    filter->SetEvaluatedItems({b->GetSelectableId(), a->GetSelectableId()});
    filter->SetInputVariables({p, -1, -1, -1, gone});
    filter->SetPropertyValue(QStringLiteral("StaticPressure"), QStringLiteral("2"));
    filter->SetColumnRange(7, QPointF(-10.0, 10.0));
    filter->SetColumnRange(-12, QPointF(1.0, 3.0));
    const QByteArray bytes = filter->Save();

    CVariableManager::Instance()->RemoveVariable(gone);
    // The id leaves the list before the next variable is made, because that one takes over the
    // freed id. Done later, this would drop the new entry, and cleanup() would miss that variable.
    m_variables.removeAll(gone);
    // Another variable takes the freed id: T comes back under a new one.
    AddVariable(QStringLiteral("filler"));
    const qint64 again = AddVariable(QStringLiteral("T"));
    // Were the id the same again, a load that kept plain ids would pass as well, and the test
    // would prove nothing.
    QVERIFY(again != gone);

    CForceIntegrationDataFilter *restored = MakeFilter();
    QSignalSpy data(restored, &CDataFilter::SignalSampleDataChanged);
    const int before = m_log.size();
    QVERIFY(restored->Load(bytes, 1.0));
    QCOMPARE(restored->GetEvaluatedItems(), (QVector<qint64>{b->GetSelectableId(), a->GetSelectableId()}));
    QCOMPARE(restored->GetInputVariables(), (QVector<qint64>{p, -1, -1, -1, again}));
    QCOMPARE(restored->GetRangeFilterColumnIds(), (QVector<qint64>{7, -12}));
    QCOMPARE(restored->GetPropertyDouble(QStringLiteral("StaticPressure"), 0.0), 2.0);
    QCOMPARE(data.count(), 1);
    // The restored filter is bound to the viewer's time, so two surfaces make two integrations and
    // not the four of both steps.
    QCOMPARE(m_log.size() - before, 2);
    QCOMPARE(a->lastInputs, (QVector<qint64>{p, -1, -1, -1, again, -1}));
    // Both filters read -3 + 2 * 0.5 = -2; had the static pressure not come back, the restored one
    // would read -3.
    QCOMPARE(restored->GetColumnValues(7, false), filter->GetColumnValues(7, false));
}

// Bytes cut anywhere in the tail refuse the load and leave the filter as
// it was.
void TestForceIntegrationDataFilter::cutBytesChangeNothing()
{
    CCannedForceSurface *a = AddSurface();
    CCannedForceSurface *b = AddSurface();
    CForceIntegrationDataFilter *filter = MakeFilter();
    filter->SetEvaluatedItems({a->GetSelectableId(), b->GetSelectableId()});
    filter->SetInputVariables({AddVariable(QStringLiteral("p"))});
    filter->SetColumnRange(3, QPointF(-10.0, 10.0));
    const QByteArray bytes = filter->Save();

    CForceIntegrationDataFilter *target = MakeFilter();
    // The target gets a state that differs from the saved one, a single surface and no inputs, so
    // a load applied halfway would show.
    target->AddEvaluatedItem(b->GetSelectableId());
    target->Evaluate();
    const QString state = FilterState(*target);
    for (int cut : CutPoints(bytes.size(), 8, 400, 97)) {
        QVERIFY2(!target->Load(bytes.left(cut), 1.0), QByteArray::number(cut).constData());
        // All cuts are tried on the same target, so this is checked after each one, before a
        // leftover could carry into the next.
        QCOMPARE(FilterState(*target), state);
        QCOMPARE(target->GetEvaluatedItems(), (QVector<qint64>{b->GetSelectableId()}));
        QVERIFY(target->GetInputVariables().isEmpty());
    }
    // The complete bytes load into the same target, which shows that the refusals came from the
    // cuts.
    QVERIFY(target->Load(bytes, 1.0));
    // The target already lists b, which keeps its place, and a is added behind it. The order
    // therefore differs from the saved a, b.
    QCOMPARE(target->GetEvaluatedItems(), (QVector<qint64>{b->GetSelectableId(), a->GetSelectableId()}));
}

QTEST_MAIN(TestForceIntegrationDataFilter)
#include "tst_forceintegrationdatafilter.moc"
