// The state and identity records of the kinds with records of their own:
// coordinate surfaces, extreme points, streamlines, surfaces and faces. Each
// record against hand-laid bytes; every cut point of the state records
// (apply nothing and answer false, but for the older, shorter forms);
// loading a kind's own record changes nothing; a streamline's seeds are
// replaced by a record, not doubled.
#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectabledoubles.h"
#include "selectablestatebytes.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/faceselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/planeintersector.h"
#include "tst_streamlineselectabledoubles.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
// Builds a small scene for each test, saves a selectable in it and compares the bytes with a
// record put together by hand from the Bytes helpers. The record then goes into a selectable
// through LoadState, or an identity record through LoadDisplayState, and the getters or a second
// save show what changed. The scene is declared before the selectables made in it, so it is
// destroyed after them. Refused loads are judged by comparing a save from before with one from
// after, which is why the targets of the cut tests first get settings of their own.
const qint64 kSelectableStateKindsViewer = 73;
// Opens the nested base records as a 64-bit value. The identity tests send 17 or 32 in its place
// to get a refusal.
const qint64 kMask = 16;

// One shared registry serves both ends of the tests: it writes the expected subject lists and it
// is the sender whose update signals are spied on.
CSelectableManager *SelectableStateKindsRegistry()
{
    return CSelectableManager::Instance();
}

// An item selectable whose extreme search gives a set answer.
class CSubject : public CItemSelectable
{
public:
    // The minimum fixes the whole answer, since the maximum is always 10 above it: a subject made
    // with -3.0 reports -3 to 7.
    CSubject(qint64 simulationId, qint64 itemId, double minimum)
        : CItemSelectable(kMask, simulationId, kSelectableStateKindsViewer, itemId, true), m_minimum(minimum)
    {
    }
    // Stands in for a real search over an item's data, so an extreme point that asks this subject
    // gets known values, and the counter shows whether it asked at all.
    SExtremeInfo FindExtremes(qint64 variableId) const override
    {
        // Counted before the early return, so a search without a variable shows up in the count
        // too.
        ++searches;
        SExtremeInfo info(-1);
        // The id -1 means no variable; the answer then stays as SExtremeInfo(-1) built it, with no
        // values filled in.
        if (variableId == -1)
            return info;
        info.minimum = m_minimum;
        info.maximum = m_minimum + 10.0;
        // Both extremes name this subject as the place where they were found.
        info.minimumSelectable = info.maximumSelectable = GetSelectableId();
        return info;
    }
    // Mutable because FindExtremes is const in the base class and still has to count its calls.
    mutable int searches = 0;

private:
    double m_minimum;
};

// A simulation that its variables' descriptions can name.
class CNamedSimulation : public CTreeSimulation
{
public:
    // The bytes written here and the bytes accepted by MatchesDataReference must stay the same, or
    // a reference saved in the scene would not be recognised as this simulation's.
    QByteArray WriteDataReference() const override { return QByteArrayLiteral("scene"); }
    bool MatchesDataReference(const QByteArray &bytes) const override { return bytes == "scene"; }
};

// Items 1 and 2 ("Zone 1", "Zone 2", 5 x 6 x 7 nodes) open in the viewer,
// a variable of the simulation and one subject selectable per item.
struct SScene
{
    // The order matters: the tree is filled first, AddSimulation then yields the id, and the
    // variable and the subjects are built with that id.
    SScene()
    {
        auto *tree = new CNamedSimulation;
        for (qint64 id : {1, 2}) {
            CItem *item = tree->Add(id, -1);
            item->SetKind(0);
            // ItemReference repeats this name pattern for the expected bytes, so the two have to
            // change together.
            item->SetNamePart(QStringLiteral("Zone %1").arg(id), 0);
            item->SetDimensions(IVector3D(5, 6, 7));
        }
        simulationId = CSimulationManager::Instance()->AddSimulation(tree, kSelectableStateKindsViewer);
        variable = new IVariable(simulationId, true);
        variable->SetName(QStringLiteral("Pressure"));
        // The minimums differ, 2 and -3, so a test can tell from the value found which subject was
        // searched.
        first = new CSubject(simulationId, 1, 2.0);
        second = new CSubject(simulationId, 2, -3.0);
    }
    // Takes down what the constructor put into the shared managers, so that the next test starts
    // without this scene's variable and simulation.
    ~SScene()
    {
        CVariableManager::Instance()->RemoveVariable(variable->GetId());
        CSimulationManager::Instance()->CloseSimulationInViewer(simulationId, kSelectableStateKindsViewer);
        // Objects released with deleteLater wait for the event loop, which does not run between
        // tests. Sending the deferred deletes here destroys them before the next scene is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The expected bytes for item 1 or 2 as they stand in the nested record of an identity; the
    // display name is rebuilt from the id, for example "Zone 2" for 2.
    QByteArray ItemReference(qint64 id) const
    {
        return Bytes::ItemReference(id, 0, QStringLiteral("Zone %1").arg(id));
    }

    qint64 simulationId = -1;
    IVariable *variable = nullptr;
    // The subjects are held as plain pointers and not deleted by this struct; tests use them for
    // their ids and their search counts.
    CSubject *first = nullptr;
    CSubject *second = nullptr;
};

// The expected part that the state records have in common: a 64-bit count, then each drawable's
// own record wrapped as an array. It reads the drawables at the time of the call, so it has to run
// after the last setter that touches them.
QByteArray GenericState(const QList<IDrawable *> &drawables)
{
    QByteArray bytes = Bytes::I64(drawables.size());
    for (const IDrawable *drawable : drawables)
        bytes += Bytes::Array(drawable->SaveState());
    return bytes;
}

// The item id -1 ties the point to no single item; what it searches comes from SetSubjects
// instead. The caller owns the result.
std::unique_ptr<CExtremePointSelectable> SelectableStateKindsMakeExtremePoint(const SScene &scene)
{
    return std::make_unique<CExtremePointSelectable>(kMask, scene.simulationId, kSelectableStateKindsViewer, -1, false);
}

// Like the extreme point, a section has no item of its own, which is why its identity record holds
// a null where an item reference would be.
std::unique_ptr<CCoordinateSurfaceSelectable> MakeSection(const SScene &scene)
{
    return std::make_unique<CCoordinateSurfaceSelectable>(kMask, scene.simulationId, kSelectableStateKindsViewer, -1, false);
}

// Returns a copy, so a seed list taken before a later load does not change with it.
QVector<DVector3D> Seeds(const CStreamlineSelectable &streamline)
{
    return streamline.GetSeeds();
}
} // namespace

class TestSelectableStateKinds : public QObject
{
    Q_OBJECT

private slots:
    // Installed once for the whole run. The host is a member of the test object, so it outlives
    // the scenes of the single tests.
    void initTestCase() { DocumentHost::Install(&m_host); }
    // Runs after the test's locals are gone and delivers deferred deletes that their destructors
    // may have posted.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void sectionRecords();
    void sectionCutRecords();
    void sectionIdentity_data();
    void sectionIdentity();
    void extremeRecord();
    void extremeOwnRecord();
    void extremeTails_data();
    void extremeTails();
    void extremeCutRecords();
    void streamlineRecord();
    void streamlineIntegrationTail_data();
    void streamlineIntegrationTail();
    void streamlineCutRecords();
    void streamlineSeedsReplaced();
    void surfaceIdentity_data();
    void surfaceIdentity();
    void faceIdentity();
    void streamlineIdentity();

private:
    CFrameDocumentHost m_host;
};

// ---------------------------------------------------------------- coordinate surfaces

void TestSelectableStateKinds::sectionRecords()
{
    SScene scene;
    auto source = MakeSection(scene);
    // The second subject is chosen so that its id has to come from the record; the target below
    // starts without subjects.
    source->GetIntersector()->SetSubjects({scene.second->GetSelectableId()});
    const QByteArray subjects = SelectableStateKindsRegistry()->WriteSelectableList({scene.second->GetSelectableId()});
    const QByteArray record = source->SaveState();
    QCOMPARE(record, Bytes::Array(GenericState(source->GetDrawables(false))) + Bytes::Array(subjects));

    auto target = MakeSection(scene);
    // Set to a value the source does not have, so the thickness check below passes only if the
    // load really overwrote it.
    target->GetDrawables(false).first()->SetLineThickness(7.5);
    QVERIFY(target->LoadState(record, 1.7));
    QCOMPARE(target->GetIntersector()->GetSubjects(), QVector<qint64>{scene.second->GetSelectableId()});
    QCOMPARE(target->GetDrawables(false).first()->GetLineThickness(), source->GetLineThickness());
    // The plane is not part of the record.
    target->GetIntersector()->SetPlane(DVector3D(0, 0, 1), 4.0);
    // The same record is loaded again after the plane was moved; the offset 4.0 must still be
    // there, which shows that loading does not reset it.
    QVERIFY(target->LoadState(record, 1.7));
    QCOMPARE(target->GetIntersector()->GetOffset(), 4.0);
}

// Feeds each proper prefix of a good record, from zero bytes up to one byte short. A refused load
// must leave the target exactly as it was, not half filled.
void TestSelectableStateKinds::sectionCutRecords()
{
    SScene scene;
    auto source = MakeSection(scene);
    source->GetIntersector()->SetSubjects({scene.first->GetSelectableId()});
    const QByteArray record = source->SaveState();
    auto target = MakeSection(scene);
    target->GetDrawables(false).first()->SetLineThickness(7.5);
    // Taken after the thickness was changed to 7.5, so a load that had applied the source's
    // drawables before failing would show up as a difference.
    const QByteArray before = target->SaveState();
    for (int length = 0; length < record.size(); ++length) {
        // The message is the prefix length, so a failure tells at once at which byte the record
        // was cut.
        QVERIFY2(!target->LoadState(record.left(length), 1.0), qPrintable(QString::number(length)));
        QCOMPARE(target->SaveState(), before);
    }
    // A subject list whose count claims more entries than it holds.
    const QByteArray lying = Bytes::Array(GenericState(source->GetDrawables(false)))
                             + Bytes::Array(Bytes::I64(1000) + QByteArray(40, '\0'));
    QVERIFY(!target->LoadState(lying, 1.0));
    QCOMPARE(target->SaveState(), before);
}

// The rows show two kinds of comparison: the plane's normal and offset must match to the last step
// of a double, while the range may differ by rounding.
void TestSelectableStateKinds::sectionIdentity_data()
{
    QTest::addColumn<DVector3D>("normal");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QPointF>("range");
    QTest::addColumn<bool>("accepted");

    const DVector3D normal(0.0, 0.6, 0.8);
    const double offset = 1.25;
    const QPointF range(-2.0, 3.0);
    QTest::newRow("the same plane") << normal << offset << range << true;
    // For 1.25 the next double is about 2.2e-16 higher. Even that makes it another plane, so the
    // offset is not compared with a tolerance.
    QTest::newRow("offset one step off") << normal << std::nextafter(offset, 2.0) << range << false;
    QTest::newRow("normal one step off") << DVector3D(0.0, std::nextafter(0.6, 1.0), 0.8) << offset << range
                                         << false;
    // The ends are off by about 2e-14 and 3e-14 and still count as equal, while the next row, off
    // by 0.001, does not. The tolerance lies somewhere between these.
    QTest::newRow("range rounded") << normal << offset << QPointF(-2.0 * (1 + 1e-14), 3.0 * (1 - 1e-14)) << true;
    QTest::newRow("range moved") << normal << offset << QPointF(-2.0, 3.001) << false;
}

// Checks the written identity once against fixed bytes, then offers a candidate built from the
// row's plane and range to the same section.
void TestSelectableStateKinds::sectionIdentity()
{
    QFETCH(DVector3D, normal);
    QFETCH(double, offset);
    QFETCH(QPointF, range);
    SScene scene;
    auto section = MakeSection(scene);
    section->GetIntersector()->SetPlane(DVector3D(0.0, 0.6, 0.8), 1.25);
    section->GetIntersector()->SetRange(QPointF(-2.0, 3.0));
    const QByteArray base = Bytes::I64(kMask) + Bytes::Null();
    // Six doubles in a fixed order: the normal's x, y and z, the offset, then the two ends of the
    // range.
    const QByteArray key = Bytes::F64(0.0) + Bytes::F64(0.6) + Bytes::F64(0.8) + Bytes::F64(1.25) + Bytes::F64(-2.0)
                           + Bytes::F64(3.0);
    QCOMPARE(section->SaveDisplayState(), QByteArray(Bytes::Array(base) + Bytes::Array(key)));

    const QByteArray candidate = Bytes::Array(base)
                                 + Bytes::Array(Bytes::F64(normal.x) + Bytes::F64(normal.y) + Bytes::F64(normal.z)
                                                + Bytes::F64(offset) + Bytes::F64(range.x())
                                                + Bytes::F64(range.y()));
    // QTEST compares the answer with the row's "accepted" column.
    QTEST(section->LoadDisplayState(candidate), "accepted");
    // Another mask in the nested record is never this one.
    QVERIFY(!section->LoadDisplayState(Bytes::Array(Bytes::I64(kMask + 1) + Bytes::Null()) + Bytes::Array(key)));
    // One byte short is refused in each row, also in those whose full record is accepted.
    QVERIFY(!section->LoadDisplayState(candidate.chopped(1)));
}

// ---------------------------------------------------------------- extreme points

void TestSelectableStateKinds::extremeRecord()
{
    SScene scene;
    auto point = SelectableStateKindsMakeExtremePoint(scene);
    // The defaults in the order they are written: an empty subject list, a null for the missing
    // variable, operator 0, point size -1, red for the minimum, blue for the maximum, and three
    // flags that are on.
    QCOMPARE(point->SaveState(), QByteArray(Bytes::Array(GenericState(point->GetDrawables(false))) + Bytes::Array(Bytes::I64(0)) + Bytes::Null()
                 + Bytes::I64(0) + Bytes::F64(-1.0) + Bytes::Rgb(255, 0, 0) + Bytes::Rgb(0, 0, 255)
                 + Bytes::Bool(true) + Bytes::Bool(true) + Bytes::Bool(true)));

    point->SetSubjects({scene.first->GetSelectableId()});
    point->SetExtremeVariable(scene.variable->GetId());
    // A negative value is needed to see the widening. Sign-extended, -5 stays -5 in 64 bits;
    // zero-extended it would read as 4294967291.
    point->SetExtremeOperator(-5);
    point->SetPointSize(6.5);
    point->SetMinPointColor(QColor(1, 2, 3));
    // Only the last flag is turned off, so the expected bytes end in true, true, false and show
    // that showMax is written last.
    point->SetShowMax(false);
    // The operator, a 32-bit value, goes out sign-extended to 64 bits.
    QCOMPARE(point->SaveState(), QByteArray(Bytes::Array(GenericState(point->GetDrawables(false)))
                 + Bytes::Array(SelectableStateKindsRegistry()->WriteSelectableList({scene.first->GetSelectableId()}))
                 + Bytes::Array(scene.variable->Serialize()) + Bytes::I64(-5) + Bytes::F64(6.5) + Bytes::Rgb(1, 2, 3)
                 + Bytes::Rgb(0, 0, 255) + Bytes::Bool(true) + Bytes::Bool(true) + Bytes::Bool(false)));
}

// Loading a point's own record must be recognised as no change: no update signal, no new search,
// and the same bytes when saved again.
void TestSelectableStateKinds::extremeOwnRecord()
{
    SScene scene;
    auto point = SelectableStateKindsMakeExtremePoint(scene);
    point->SetSubjects({scene.first->GetSelectableId(), scene.second->GetSelectableId()});
    point->SetExtremeVariable(scene.variable->GetId());
    const QByteArray record = point->SaveState();
    // Read after the setup, because setting the subjects and the variable may search already; only
    // searches made by the loads count.
    const int searches = scene.first->searches + scene.second->searches;
    QSignalSpy updates(SelectableStateKindsRegistry(), &CSelectableManager::SignalUpdateSelectable);
    for (int n = 0; n < 3; ++n)
        QVERIFY(point->LoadState(record, 1.7));
    QCOMPARE(updates.count(), 0);
    QCOMPARE(scene.first->searches + scene.second->searches, searches);
    QCOMPARE(point->SaveState(), record);
}

// One row for each place where a record may end. Fields past the end keep what the target had, so
// each row lists the mix of recorded and kept values.
void TestSelectableStateKinds::extremeTails_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QColor>("minColor");
    QTest::addColumn<bool>("showLabel");
    QTest::addColumn<bool>("showMin");
    QTest::addColumn<bool>("showMax");

    // The target starts at size 2, green and yellow, every flag on.
    QTest::newRow("after the operator") << "operator" << 2.0 << QColor(Qt::green) << true << true << true;
    QTest::newRow("after showLabel") << "label" << 9.0 << QColor(10, 20, 30) << false << true << true;
    // The record holds the label and minimum flags, both off, but not the maximum flag, which
    // stays on as in the target.
    QTest::newRow("after showMin") << "min" << 9.0 << QColor(10, 20, 30) << false << false << true;
    QTest::newRow("whole") << "max" << 9.0 << QColor(10, 20, 30) << false << false << false;
}

// Makes one full record, chops it to the row's length and loads it into a target whose size and
// colours differ from the source's.
void TestSelectableStateKinds::extremeTails()
{
    QFETCH(QString, end);
    SScene scene;
    auto source = SelectableStateKindsMakeExtremePoint(scene);
    source->SetSubjects({scene.second->GetSelectableId()});
    source->SetExtremeVariable(scene.variable->GetId());
    source->SetExtremeOperator(3);
    source->SetPointSize(9.0);
    source->SetMinPointColor(QColor(10, 20, 30));
    source->SetShowLabel(false);
    source->SetShowMin(false);
    source->SetShowMax(false);
    QByteArray record = source->SaveState();
    // The tail: size 8, two colours of 11, three flags of 1.
    const QMap<QString, int> chop{{"operator", 33}, {"label", 2}, {"min", 1}, {"max", 0}};
    record.chop(chop.value(end));

    auto target = SelectableStateKindsMakeExtremePoint(scene);
    target->SetPointSize(2.0);
    target->SetMinPointColor(Qt::green);
    target->SetMaxPointColor(Qt::yellow);
    QVERIFY(target->LoadState(record, 1.7));
    QCOMPARE(target->GetSubjects(), QVector<qint64>{scene.second->GetSelectableId()});
    QCOMPARE(target->GetExtremeVariable(), scene.variable->GetId());
    QCOMPARE(target->GetExtremeOperator(), 3);
    // Searched with the record's variable.
    QCOMPARE(target->GetComputedFlags(), QVector<bool>{true});
    // The second subject's minimum, so the search ran over the recorded subject and not over the
    // first one.
    QCOMPARE(target->GetExtremeValue(0), -3.0);
    QTEST(target->GetPointSize(), "pointSize");
    QTEST(target->GetMinPointColor(), "minColor");
    QTEST(target->IsShowLabel(), "showLabel");
    QTEST(target->IsShowMin(), "showMin");
    QTEST(target->IsShowMax(), "showMax");
    // The colour comes with the drawables' own records too; the point size
    // only with the tail.
    QCOMPARE(target->GetMinPointDrawable()->GetWireframeColor(), QColor(10, 20, 30));
    QCOMPARE(target->GetMinPointDrawable()->GetPointSize(), target->GetPointSize());
    // A record that ends at the operator carries no flags, so the tie between the flags and the
    // drawables' visibility is checked for the longer forms only.
    if (end != QLatin1String("operator")) {
        QCOMPARE(target->GetMinPointDrawable()->IsForceInvisible(), !target->IsShowMin());
        QCOMPARE(target->GetMaxPointDrawable()->IsForceInvisible(), !target->IsShowMax());
    }
}

// Tries each cut of the record. Ends inside the tail other than the listed ones are refused as
// well: after the point size (25 bytes short), after the first colour (14) and after the second
// (3).
void TestSelectableStateKinds::extremeCutRecords()
{
    SScene scene;
    auto source = SelectableStateKindsMakeExtremePoint(scene);
    source->SetSubjects({scene.first->GetSelectableId()});
    source->SetExtremeVariable(scene.variable->GetId());
    source->SetPointSize(4.0);
    const QByteArray record = source->SaveState();
    // Point size, two colours and three flags, 33 bytes in all; it has to grow with the record if
    // a field is added.
    const int tail = 8 + 11 + 11 + 3;
    // Accepted: the older forms that end after the operator or after one of
    // the first two flags.
    const QList<int> accepted{record.size() - tail, record.size() - 2, record.size() - 1};

    auto target = SelectableStateKindsMakeExtremePoint(scene);
    // Makes the target differ from a fresh point, so that a reset to defaults would be noticed as
    // well as a partly applied record.
    target->SetMaxPointColor(Qt::yellow);
    const QByteArray before = target->SaveState();
    for (int length = 0; length < record.size(); ++length) {
        if (accepted.contains(length))
            continue;
        QVERIFY2(!target->LoadState(record.left(length), 1.0), qPrintable(QString::number(length)));
        QCOMPARE(target->SaveState(), before);
        QVERIFY(target->GetSubjects().isEmpty());
    }
    for (int length : accepted) {
        // A fresh point for each length, so one accepted load cannot help the next.
        auto older = SelectableStateKindsMakeExtremePoint(scene);
        QVERIFY2(older->LoadState(record.left(length), 1.0), qPrintable(QString::number(length)));
    }
}

// ---------------------------------------------------------------- streamlines

void TestSelectableStateKinds::streamlineRecord()
{
    SScene scene;
    auto streamline = MakeStreamlineSelectable(kMask, scene.simulationId, kSelectableStateKindsViewer, false);
    streamline->AddSeeds({DVector3D(1, 2, 3), DVector3D(4, 5, 6)});
    streamline->SetSeedSphereScale(2.5);
    streamline->SetShowSeeds(false);
    // The list holds pointers, so GenericState below still sees each drawable as it is at the time
    // of the save.
    const QList<IDrawable *> drawables = streamline->GetDrawables(false);
    QCOMPARE(drawables.size(), 2);
    streamline->SetIntegratorDirection(2);
    streamline->SetMaxSteps(300);
    // After the drawables come showSeeds, the seed scale, the animation scale, the layout number
    // 1, and then direction, maximum steps and steps per cell. The 1.0 and the 5 were not set
    // above; they are the defaults.
    QCOMPARE(streamline->SaveState(), QByteArray(GenericState(drawables) + Bytes::Bool(false) + Bytes::F64(2.5)
                                          + Bytes::F64(1.0) + Bytes::U32(1) + Bytes::I64(2) + Bytes::I64(300)
                                          + Bytes::I64(5)));
    // The seed drawable's record carries the seeds.
    auto copy = MakeStreamlineSelectable(kMask, scene.simulationId, kSelectableStateKindsViewer, false);
    QVERIFY(copy->LoadState(streamline->SaveState(), 1.7));
    QCOMPARE(Seeds(*copy), Seeds(*streamline));
    QCOMPARE(copy->IsShowSeeds(), false);
    QCOMPARE(copy->GetSeedSphereScale(), 2.5);
    // The scale must reach the seed drawable too, not just the streamline's own field.
    QCOMPARE(copy->GetSeedDrawable()->GetSphereScale(), 2.5);
    QCOMPARE(copy->GetIntegratorDirection(), 2);
    QCOMPARE(copy->GetMaxSteps(), qint64(300));
    QCOMPARE(copy->GetStepsPerCell(), qint64(5));
}

// The target starts with direction 1, 77 steps and 3 steps per cell. The refused rows expect just
// these values back, the accepted ones the record's or the defaults.
void TestSelectableStateKinds::streamlineIntegrationTail_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("direction");
    QTest::addColumn<qint64>("maxSteps");
    QTest::addColumn<qint64>("stepsPerCell");
    // Written before the settings were kept: today's defaults, whatever the
    // streamline held.
    QTest::newRow("none") << QByteArray() << true << 0 << qint64(20000) << qint64(5);
    QTest::newRow("backwards") << QByteArray(Bytes::U32(1) + Bytes::I64(2) + Bytes::I64(40) + Bytes::I64(9)) << true
                               << 2 << qint64(40) << qint64(9);
    QTest::newRow("unknown layout") << QByteArray(Bytes::U32(2) + Bytes::I64(2) + Bytes::I64(40) + Bytes::I64(9))
                                    << false << 1 << qint64(77) << qint64(3);
    QTest::newRow("direction 3") << QByteArray(Bytes::U32(1) + Bytes::I64(3) + Bytes::I64(40) + Bytes::I64(9)) << false
                                 << 1 << qint64(77) << qint64(3);
    // Zero maximum steps is out of range, although the record is complete and its direction is
    // valid.
    QTest::newRow("no steps") << QByteArray(Bytes::U32(1) + Bytes::I64(2) + Bytes::I64(0) + Bytes::I64(9)) << false
                              << 1 << qint64(77) << qint64(3);
    // Ends after the maximum steps, so the steps per cell are missing; the tail is taken whole or
    // not at all.
    QTest::newRow("cut") << QByteArray(Bytes::U32(1) + Bytes::I64(2) + Bytes::I64(40)) << false << 1 << qint64(77)
                         << qint64(3);
}

// Puts the row's tail behind a valid older record, so that the answer depends on the tail alone.
void TestSelectableStateKinds::streamlineIntegrationTail()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, loads);
    QFETCH(int, direction);
    QFETCH(qint64, maxSteps);
    QFETCH(qint64, stepsPerCell);

    SScene scene;
    auto source = MakeStreamlineSelectable(kMask, scene.simulationId, kSelectableStateKindsViewer, false);
    source->AddSeeds({DVector3D(1, 2, 3)});
    // The record as laid out before the integration settings, by hand.
    const QByteArray record = GenericState(source->GetDrawables(false)) + Bytes::Bool(true) + Bytes::F64(1.0)
                              + Bytes::F64(1.0) + tail;

    auto target = MakeStreamlineSelectable(kMask, scene.simulationId, kSelectableStateKindsViewer, false);
    target->SetIntegratorDirection(1);
    target->SetMaxSteps(77);
    target->SetStepsPerCell(3);
    QCOMPARE(target->LoadState(record, 1.7), loads);
    QCOMPARE(target->GetIntegratorDirection(), direction);
    QCOMPARE(target->GetMaxSteps(), maxSteps);
    QCOMPARE(target->GetStepsPerCell(), stepsPerCell);
    // A refused tail must also keep the seeds out, although they stand earlier in the record and
    // are valid there.
    QCOMPARE(target->GetSeedCount(), loads ? 1 : 0);
}

// Three inner ends are valid older forms and are left out of the loop. Two of them are loaded
// afterwards; the third, without integration settings, is the "none" row of
// streamlineIntegrationTail.
void TestSelectableStateKinds::streamlineCutRecords()
{
    SScene scene;
    auto source = MakeStreamlineSelectable(kMask, scene.simulationId, kSelectableStateKindsViewer, false);
    source->AddSeeds({DVector3D(1, 2, 3)});
    source->SetSeedSphereScale(2.5);
    source->SetAnimSphereScale(3.5);
    source->SetIntegratorDirection(1);
    const QByteArray record = source->SaveState();
    // The integration tail: a layout number and three 64-bit values.
    const int afterAnimScale = record.size() - 28;
    const int afterShowSeeds = afterAnimScale - 16;
    const int afterSeedScale = afterAnimScale - 8;

    auto target = MakeStreamlineSelectable(kMask, scene.simulationId, kSelectableStateKindsViewer, false);
    // Two seeds against the source's one, so both a replaced and an extended list would change the
    // count.
    target->AddSeeds({DVector3D(7, 7, 7), DVector3D(8, 8, 8)});
    target->SetSeedSphereScale(0.5);
    target->SetAnimSphereScale(0.25);
    const QByteArray before = target->SaveState();
    for (int length = 0; length < record.size(); ++length) {
        if (length == afterShowSeeds || length == afterSeedScale || length == afterAnimScale)
            continue;
        QVERIFY2(!target->LoadState(record.left(length), 1.0), qPrintable(QString::number(length)));
        QCOMPARE(target->SaveState(), before);
        QCOMPARE(target->GetSeedCount(), 2);
    }
    // Older records: the sphere scales they lack keep their values.
    QVERIFY(target->LoadState(record.left(afterShowSeeds), 1.0));
    QCOMPARE(Seeds(*target), Seeds(*source));
    QCOMPARE(target->GetSeedSphereScale(), 0.5);
    QCOMPARE(target->GetAnimSphereScale(), 0.25);
    // One scale further: the seed scale is now read as 2.5, while the animation scale, 3.5 in the
    // source, is not in this record and stays 0.25.
    QVERIFY(target->LoadState(record.left(afterSeedScale), 1.0));
    QCOMPARE(target->GetSeedSphereScale(), 2.5);
    QCOMPARE(target->GetAnimSphereScale(), 0.25);
    QCOMPARE(target->GetStreamlineDrawable()->GetSphereScale(), 0.25);
}

// A load has to set the seed list, not add to it. It is checked on the streamline that wrote the
// record and on one with other seeds.
void TestSelectableStateKinds::streamlineSeedsReplaced()
{
    SScene scene;
    auto streamline = MakeStreamlineSelectable(kMask, scene.simulationId, kSelectableStateKindsViewer, false);
    const QVector<DVector3D> recorded{DVector3D(1, 0, 0), DVector3D(2, 0, 0)};
    streamline->AddSeeds(recorded);
    const QByteArray record = streamline->SaveState();
    // An undo step back to two seeds after a third was added.
    streamline->AddSeed(DVector3D(3, 0, 0));
    QVERIFY(streamline->LoadState(record, 1.7));
    QCOMPARE(Seeds(*streamline), recorded);
    // Loading the record into a streamline with other seeds, twice.
    auto other = MakeStreamlineSelectable(kMask, scene.simulationId, kSelectableStateKindsViewer, false);
    other->AddSeed(DVector3D(9, 9, 9));
    other->SetSeedSphereScale(4.0);
    // Twice, because a load that appended would give four seeds on the second pass instead of two.
    for (int n = 0; n < 2; ++n) {
        QVERIFY(other->LoadState(record, 1.7));
        QCOMPARE(Seeds(*other), recorded);
        QCOMPARE(other->GetSeedDrawable()->GetPoints(), recorded);
    }
    // Its own record again changes nothing, the lines included.
    other->GetStreamlineDrawable()->SetLines({QVector<SLinePoint>{}, QVector<SLinePoint>{}});
    QSignalSpy updates(SelectableStateKindsRegistry(), &CSelectableManager::SignalUpdateSelectable);
    QVERIFY(other->LoadState(other->SaveState(), 1.7));
    QCOMPARE(updates.count(), 0);
    QCOMPARE(other->GetStreamlineDrawable()->GetLines().size(), 2);
}

// A streamline adds no key of its own: its identity is the base record in an array, so the bare
// base is refused, as is one with the mask 32.
void TestSelectableStateKinds::streamlineIdentity()
{
    SScene scene;
    auto streamline = MakeStreamlineSelectable(kMask, scene.simulationId, kSelectableStateKindsViewer, false);
    const QByteArray base = Bytes::I64(kMask) + Bytes::Null();
    QCOMPARE(streamline->SaveDisplayState(), Bytes::Array(base));
    QVERIFY(streamline->LoadDisplayState(Bytes::Array(base)));
    QVERIFY(!streamline->LoadDisplayState(base));
    QVERIFY(!streamline->LoadDisplayState(Bytes::Array(Bytes::I64(kMask * 2) + Bytes::Null())));
}

// ---------------------------------------------------------------- surfaces and faces

void TestSelectableStateKinds::surfaceIdentity_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("accepted");

    using Bytes::I64;
    // The position is a triple with the index 4 in the place of direction 1 and a 1 in the other
    // two. The full tail is ten 64-bit values: direction, position, start and end.
    const QByteArray positions = I64(1) + I64(4) + I64(1);
    const QByteArray start = I64(1) + I64(1) + I64(2);
    const QByteArray end = I64(5) + I64(6) + I64(6);
    QTest::newRow("the same surface") << QByteArray(I64(1) + positions + start + end) << true;
    QTest::newRow("other direction") << QByteArray(I64(2) + positions + start + end) << false;
    QTest::newRow("other position") << QByteArray(I64(1) + I64(1) + I64(3) + I64(1) + start + end) << false;
    QTest::newRow("other start") << QByteArray(I64(1) + positions + I64(1) + I64(2) + I64(2) + end) << false;
    QTest::newRow("other end") << QByteArray(I64(1) + positions + start + I64(5) + I64(6) + I64(7)) << false;
    QTest::newRow("cut short") << QByteArray(I64(1) + positions + start + end).chopped(1) << false;
}

// The surface is fixed at item 2, direction 1, index 4; the rows vary only the tail behind a
// matching base record.
void TestSelectableStateKinds::surfaceIdentity()
{
    QFETCH(QByteArray, tail);
    SScene scene;
    CSurfaceSelectable surface(kMask, scene.simulationId, kSelectableStateKindsViewer, 2, 1, 4, IVector3D(1, 1, 2), IVector3D(5, 6, 6),
                               false);
    const QByteArray base = Bytes::Array(Bytes::I64(kMask) + Bytes::Array(scene.ItemReference(2)));
    // The direction, an int, goes out as 64 bits.
    using Bytes::I64;
    QCOMPARE(surface.SaveDisplayState(), QByteArray(base + I64(1) + I64(1) + I64(4) + I64(1) + I64(1) + I64(1) + I64(2) + I64(5) + I64(6) + I64(6)));
    QTEST(surface.LoadDisplayState(base + tail), "accepted");
    // The item of the nested record must be the surface's.
    const QByteArray otherItem = Bytes::Array(Bytes::I64(kMask) + Bytes::Array(scene.ItemReference(1)));
    // Runs for each row, so even the tail accepted above is refused once the base record names
    // item 1.
    QVERIFY(!surface.LoadDisplayState(otherItem + tail));
}

// A face is identified by its base record and one 64-bit face number, here 3 on item 1; a change
// in either makes it another face.
void TestSelectableStateKinds::faceIdentity()
{
    SScene scene;
    CFaceSelectable face(kMask, scene.simulationId, kSelectableStateKindsViewer, 1, 3, false);
    // The nested record is the selectable base's, not the surface's.
    const QByteArray base = Bytes::Array(Bytes::I64(kMask) + Bytes::Array(scene.ItemReference(1)));
    QCOMPARE(face.SaveDisplayState(), QByteArray(base + Bytes::I64(3)));
    QVERIFY(face.LoadDisplayState(base + Bytes::I64(3)));
    QVERIFY(!face.LoadDisplayState(base + Bytes::I64(2)));
    QVERIFY(!face.LoadDisplayState(QByteArray(base + Bytes::I64(3)).chopped(1)));
    // A face of the same block face on another item is another face.
    CFaceSelectable onOther(kMask, scene.simulationId, kSelectableStateKindsViewer, 2, 3, false);
    QVERIFY(!onOther.LoadDisplayState(face.SaveDisplayState()));
}

// The test class with Q_OBJECT lives in this .cpp, so its moc output has to be included after it
// for the program to link.
QTEST_MAIN(TestSelectableStateKinds)
#include "tst_selectablestatekinds.moc"
