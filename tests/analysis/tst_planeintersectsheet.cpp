// The plane-intersect filter's sheet over real blocks: its properties, the
// reactions to the plane, slider and time edits, the plane-value range, the
// item dialog and the point cloud of the remaining samples.

#include "analysis/filters/datafiltermanager.h"
#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "planeintersectfixture.h"
#include "selectables/pointcloudselectable.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{
// One viewer id shared by the blocks, the filters and the expected values, so the dialog and cloud
// tests can tell that the filter passes its own viewer on.
const qint64 kPlaneSheetViewer = 94;

// The x of the result is the low end of the slider and y the high end. The fallback lies far
// outside the blocks, so a missing "Range" fails the comparison instead of looking like an empty
// range at zero.
QPointF SliderRange(CPlaneIntersectDataFilter &filter)
{
    return filter.GetProperty(QStringLiteral("PlaneValueSlider"))
        .GetPointF(QStringLiteral("Range"), QPointF(999999.0, 999999.0));
}

// A missing flag reads as shown, so a test that expects a hidden property also fails when the flag
// was never set.
bool PlaneIntersectSheetIsShown(CPlaneIntersectDataFilter &filter, const QString &name)
{
    return filter.GetProperty(name).GetBool(QStringLiteral("IsVisible"), true);
}
} // namespace

// Each test builds its blocks first, then a filter over their selectable ids, and edits the
// filter's properties the way the sheet would. Results are read back from three places that have
// to agree: the property texts and parameters, the intersectors behind the filter, and the signals
// caught by the spies. Spies are created or cleared just before the edit under test, because
// earlier setup edits can emit the same signals.
class TestPlaneIntersectSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sheetOfNewFilter_data();
    void sheetOfNewFilter();
    void axisChoice_data();
    void axisChoice();
    void customNormal();
    void normalEditUnderAxisPlane();
    void sliderMovesPlaneValue();
    void timeBoundsNarrowEachOther_data();
    void timeBoundsNarrowEachOther();
    void rangeFromFirstValidSlot();
    void itemDialog();
    void itemDialogAcceptsSameItems();
    void itemDialogCancelled();
    void sampleCloud();
    void sampleCloudGoesWithFilter();

private:
    CPlaneIntersectDataFilter *MakeFilter(const QVector<qint64> &items);

    // Declared before the manager and the blocks, so it is destroyed after them; the installed
    // pointer refers to this member.
    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<CPlaneBlocks> m_blocks;
};

void TestPlaneIntersectSheet::initTestCase()
{
    // Installed by address once for the whole run, while the manager and the blocks are rebuilt
    // for each test.
    DocumentHost::Install(&m_host);
}

void TestPlaneIntersectSheet::init()
{
    // Qt Test calls init before each data row too, so no row sees the filters or blocks of the one
    // before it.
    m_manager = std::make_unique<CDataFilterManager>();
    m_blocks = std::make_unique<CPlaneBlocks>(kPlaneSheetViewer);
    // A failed check here keeps the test function from running on an unusable fixture.
    QVERIFY(m_blocks->IsValid());
}

void TestPlaneIntersectSheet::cleanup()
{
    // The manager goes first, the blocks last, so the selectables that the filters cut are still
    // there while the manager is taken down.
    m_manager.reset();
    m_blocks.reset();
}

// Returns a plain pointer that the tests don't delete. The manager knows the filter by its id
// without a further call, as the last test shows when it deletes one through DeleteDataFilter.
CPlaneIntersectDataFilter *TestPlaneIntersectSheet::MakeFilter(const QVector<qint64> &items)
{
    return new CPlaneIntersectDataFilter(m_blocks->SimulationId(), kPlaneSheetViewer, items, true);
}

// ---- Sheet ---------------------------------------------------------------------------

void TestPlaneIntersectSheet::sheetOfNewFilter_data()
{
    QTest::addColumn<int>("steps");
    QTest::newRow("steady") << 1;
    QTest::newRow("transient") << 4;
}

// Checks the sheet before any edit. With one step the time properties must be marked as hidden
// data, with four they must not; the other expectations hold for both rows.
void TestPlaneIntersectSheet::sheetOfNewFilter()
{
    QFETCH(int, steps);
    // Step t gets the time t, so four steps give 0, 1, 2 and 3.
    QVector<double> times;
    for (int t = 0; t < steps; ++t)
        times << double(t);
    m_blocks->AddBlocks(2, times, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1), m_blocks->SelectableId(2)});
    // The two blocks reach furthest along z: the plane starts across z, in
    // the middle of the items' range.
    const CPlaneIntersector *first = filter->GetIntersector(0);
    QCOMPARE(first->GetNormal(), DVector3D(0.0, 0.0, 1.0));
    // The expected range comes from the intersector itself, so the test checks that the sheet
    // agrees with the cutter and needs no block sizes of its own.
    const QPair<double, double> range = first->GetPlaneRange(DVector3D(0.0, 0.0, 1.0));
    // The choices count 0 for x, 1 for y, 2 for z and 3 for a custom normal. The expected number
    // is a qint64 because QCOMPARE wants the same type on both sides.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("PlaneNormalCB"), -1), qint64(2));
    QCOMPARE(SliderRange(*filter), QPointF(range.first, range.second));
    QVERIFY(PlaneNear(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0),
                      0.5 * (range.first + range.second)));
    // Read as a number, this property is the count of items, not an id.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("IntersectedItems"), -1), qint64(2));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("NormalZ"), QString()), QStringLiteral("1"));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("NormalX"), QString()), QStringLiteral("0"));
    // The normal fields show only under the custom choice and the time bounds only when the filter
    // is not bound to the current time; a new filter has neither.
    for (const char *name : {"NormalX", "NormalY", "NormalZ", "TimeIndexMin", "TimeIndexMax"})
        QVERIFY(!PlaneIntersectSheetIsShown(*filter, QLatin1String(name)));
    // Hidden data is separate from visibility: the bounds above are invisible in both rows, but
    // only the steady one, where 1 < 2, marks them as hidden data.
    for (const char *name : {"BindToCurrentTime", "TimeIndexMin", "TimeIndexMax"})
        QCOMPARE(filter->GetProperty(QLatin1String(name)).GetBool(QStringLiteral("IsHiddenData"), false), steps < 2);
    // Time indices count from 1, so the upper bound starts at the number of steps, the last one.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TimeIndexMax"), -1), m_blocks->Simulation()->GetTimeStepCount());
    QVERIFY(filter->GetPropertyBool(QStringLiteral("IgnoreHoles"), false));
    QCOMPARE(filter->GetProperty(QStringLiteral("PlaneNormalCB")).GetString(QStringLiteral("Category"), QString()),
             QStringLiteral("Sample Source"));
    // The cloud is made on demand; -1 stands for none.
    QCOMPARE(filter->GetSampleCloudId(), qint64(-1));
}

// The z choice has no row here, as the test of the new filter already covers it.
void TestPlaneIntersectSheet::axisChoice_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<DVector3D>("normal");
    QTest::newRow("X Plane") << 0 << DVector3D(1, 0, 0);
    QTest::newRow("Y Plane") << 1 << DVector3D(0, 1, 0);
}

// Picks an axis and follows it through the normal fields, the slider range, the plane value, the
// intersector and finally the samples, each against a range worked out from the block's nodes.
void TestPlaneIntersectSheet::axisChoice()
{
    QFETCH(int, choice);
    QFETCH(DVector3D, normal);
    m_blocks->AddBlocks(1, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    // Going through the custom choice first makes the next edit a real change for both rows,
    // whichever axis the filter started with. It also shows the normal fields, so the check that
    // they are hidden again means something.
    EditPlaneProperty(*filter, QStringLiteral("PlaneNormalCB"), QStringLiteral("3"));
    // Created after the detour, so only the axis choice is counted.
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    EditPlaneProperty(*filter, QStringLiteral("PlaneNormalCB"), QString::number(choice));
    QCOMPARE(filter->GetPropertyDouble(QStringLiteral("NormalX"), -1.0), normal.x);
    QCOMPARE(filter->GetPropertyDouble(QStringLiteral("NormalY"), -1.0), normal.y);
    QCOMPARE(filter->GetPropertyDouble(QStringLiteral("NormalZ"), -1.0), normal.z);
    for (const char *name : {"NormalX", "NormalY", "NormalZ"})
        QVERIFY(!PlaneIntersectSheetIsShown(*filter, QLatin1String(name)));
    // At least one signal is enough here; the test leaves open how many samplings a change of axis
    // takes.
    QVERIFY(data.count() >= 1);
    // The middle of the block's nodes along the axis.
    double lo = 1e300, hi = -1e300;
    // Walks all 5 x 4 x 3 nodes of block 1 at the first time; node indices start at 1.
    for (qint64 k = 1; k <= 3; ++k)
        for (qint64 j = 1; j <= 4; ++j)
            for (qint64 i = 1; i <= 5; ++i) {
                // The normal is a unit axis, so the dot product is simply the node's x or y
                // coordinate.
                const double along = DotProduct(CPlaneBlocks::PointOf(1, 0, i, j, k), normal);
                lo = std::min(lo, along), hi = std::max(hi, along);
            }
    QVERIFY(PlaneNear(SliderRange(*filter).x(), lo) && PlaneNear(SliderRange(*filter).y(), hi));
    QVERIFY(PlaneNear(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0), 0.5 * (lo + hi)));
    QVERIFY(PlaneNear(filter->GetPropertyDouble(QStringLiteral("PlaneValueSlider"), -1.0), 0.5 * (lo + hi)));
    const CPlaneIntersector *intersector = filter->GetIntersector(0);
    QCOMPARE(intersector->GetNormal(), normal);
    // The offset is the plane's distance from the origin along its normal, which for an axis plane
    // is the plane value itself.
    QVERIFY(PlaneNear(intersector->GetOffset(), 0.5 * (lo + hi)));
    // Without this check the loop below would pass on a filter that has no samples.
    QVERIFY(filter->GetTotalSamples() > 0);
    // Column -5 holds the x and -6 the y coordinate of the samples. All of them lie on the plane,
    // so the coordinate along the normal is the plane value throughout.
    for (const double along : filter->GetColumnValues(choice == 0 ? -5 : -6, false))
        QVERIFY(PlaneNear(along, 0.5 * (lo + hi)));
}

// Choosing the custom plane only opens the three normal fields; the cut changes when a field is
// edited.
void TestPlaneIntersectSheet::customNormal()
{
    m_blocks->AddBlocks(1, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    // Taken before the switch, since the switch itself must leave the normal as it was.
    const DVector3D before = filter->GetIntersector(0)->GetNormal();
    EditPlaneProperty(*filter, QStringLiteral("PlaneNormalCB"), QStringLiteral("3"));
    QCOMPARE(data.count(), 0);
    QCOMPARE(filter->GetIntersector(0)->GetNormal(), before);
    for (const char *name : {"NormalX", "NormalY", "NormalZ"})
        QVERIFY(PlaneIntersectSheetIsShown(*filter, QLatin1String(name)));

    EditPlaneProperty(*filter, QStringLiteral("NormalX"), QStringLiteral("2"));
    EditPlaneProperty(*filter, QStringLiteral("NormalY"), QStringLiteral("0"));
    // Drops the signals of the x and y edits, so the count below belongs to the z edit alone.
    data.clear();
    EditPlaneProperty(*filter, QStringLiteral("NormalZ"), QStringLiteral("1"));
    QVERIFY(data.count() >= 1);
    // The fields may hold a vector of any length, but the cutter works with a unit one: (2, 0, 1)
    // has the length 2.236 and becomes about (0.894, 0, 0.447).
    const DVector3D unit = DVector3D(2.0, 0.0, 1.0).Normalized();
    const DVector3D normal = filter->GetIntersector(0)->GetNormal();
    QVERIFY(PlaneNear(normal.x, unit.x) && PlaneNear(normal.y, 0.0) && PlaneNear(normal.z, unit.z));
    // The range follows the new normal.
    const QPair<double, double> range = filter->GetIntersector(0)->GetPlaneRange(unit);
    QVERIFY(PlaneNear(SliderRange(*filter).x(), range.first));
    QVERIFY(PlaneNear(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0),
                      0.5 * (range.first + range.second)));
}

// Under an axis plane the normal fields are hidden, and an edit that reaches one anyway must not
// tilt the plane or cost a new cut.
void TestPlaneIntersectSheet::normalEditUnderAxisPlane()
{
    m_blocks->AddBlocks(1, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    EditPlaneProperty(*filter, QStringLiteral("PlaneNormalCB"), QStringLiteral("0"));
    // The fixture counts the cuts made on its blocks. Comparing the count as well as the signal
    // also catches a cut that is made but not announced.
    const int cuts = m_blocks->Cuts();
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    EditPlaneProperty(*filter, QStringLiteral("NormalY"), QStringLiteral("0.7"));
    QCOMPARE(data.count(), 0);
    QCOMPARE(m_blocks->Cuts(), cuts);
    QCOMPARE(filter->GetIntersector(0)->GetNormal(), DVector3D(1, 0, 0));
}

// The plane value and its slider set each other. The tests ask for exactly one sampling per edit,
// which fails if the value written to the partner starts a second one.
void TestPlaneIntersectSheet::sliderMovesPlaneValue()
{
    m_blocks->AddBlocks(1, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    // 0.25 and 0.75 are exact in binary, so the value comes back unchanged and needs no tolerance.
    filter->SetPropertyDouble(QStringLiteral("PlaneValueSlider"), 0.25);
    QCOMPARE(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0), 0.25);
    QCOMPARE(data.count(), 1);
    // The edit has to reach the cutter too, not just the other property.
    QCOMPARE(filter->GetIntersector(0)->GetOffset(), 0.25);

    // And back: the value moves the slider, again with one sampling.
    data.clear();
    // The same path the other way round; here the slider is the partner that must follow without
    // sampling again.
    filter->SetPropertyDouble(QStringLiteral("PlaneValue"), 0.75);
    QCOMPARE(filter->GetPropertyDouble(QStringLiteral("PlaneValueSlider"), -1.0), 0.75);
    QCOMPARE(data.count(), 1);
}

void TestPlaneIntersectSheet::timeBoundsNarrowEachOther_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QPoint>("partnerRange");
    // Indices run from 1 to 6. A start of 3 leaves the end the range 3 to 6, and an end of 5
    // leaves the start 1 to 5, so the two bounds can meet but not cross.
    QTest::newRow("start") << QStringLiteral("TimeIndexMin") << 3 << QStringLiteral("TimeIndexMax") << QPoint(3, 6);
    QTest::newRow("end") << QStringLiteral("TimeIndexMax") << 5 << QStringLiteral("TimeIndexMin") << QPoint(1, 5);
}

// Editing one time bound must limit the range of the other, announce that limit, and change the
// sampled times to match.
void TestPlaneIntersectSheet::timeBoundsNarrowEachOther()
{
    QFETCH(QString, edited);
    QFETCH(int, value);
    QFETCH(QString, partner);
    QFETCH(QPoint, partnerRange);
    m_blocks->AddBlocks(1, {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    // The bounds appear only once the filter is released from the current time, so this edit has
    // to come before the ones below.
    EditPlaneProperty(*filter, QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    QVERIFY(PlaneIntersectSheetIsShown(*filter, QStringLiteral("TimeIndexMin")));
    // Created after the release, so a range change announced by that edit can't satisfy the check.
    QSignalSpy changes(filter, &CDataFilter::SignalPropertyParameterChanged);
    EditPlaneProperty(*filter, edited, QString::number(value));
    QCOMPARE(filter->GetProperty(partner).GetPoint(QStringLiteral("Range"), QPoint()), partnerRange);
    bool told = false;
    // Argument 1 of the signal is the property and argument 2 the parameter. An edit may announce
    // several changes, so it is enough that one of them is the partner's range.
    for (const QList<QVariant> &change : qAsConst(changes))
        told |= change.at(1).toString() == partner && change.at(2).toString() == QStringLiteral("Range");
    QVERIFY(told);
    // The bound that was not edited keeps its end of the full span. The start row samples indices
    // 3 to 6, four times, the end row 1 to 5, five times.
    const int first = edited == QStringLiteral("TimeIndexMin") ? value : 1;
    const int last = edited == QStringLiteral("TimeIndexMax") ? value : 6;
    QCOMPARE(filter->GetSampleTimes().size(), last - first + 1);
    // Index 1 is time 0.0, so the first sampled time is one less than the first index: 2.0 for the
    // start row, 0.0 for the end row.
    QCOMPARE(filter->GetSampleTimes().first(), double(first - 1));
}

// The slots of the filter are its sampled times in order. The plane range comes from the first
// slot that has an extent, and if there is none, range and value stay as they are.
void TestPlaneIntersectSheet::rangeFromFirstValidSlot()
{
    m_blocks->AddBlocks(1, {0.0, 1.0, 2.0}, false);
    // No extent at the first sampled time.
    m_blocks->selectables.front()->blindTimes = {1.0};
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    // The plane is set across x because the block moves along x with time, which makes the range
    // of one slot differ from that of another.
    EditPlaneProperty(*filter, QStringLiteral("PlaneNormalCB"), QStringLiteral("0"));
    EditPlaneProperty(*filter, QStringLiteral("BindToCurrentTime"), QStringLiteral("0"));
    // Starting at index 2 drops time 0.0, leaving slot 0 at the blind time 1.0 and slot 1 at 2.0.
    EditPlaneProperty(*filter, QStringLiteral("TimeIndexMin"), QStringLiteral("2"));
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{1.0, 2.0}));
    filter->UpdatePlaneValueRange();
    // At time 2.0 the block is moved 2 along x.
    const QPair<double, double> second = filter->GetIntersector(1)->GetPlaneRange(DVector3D(1, 0, 0));
    // An ordered pair shows that slot 1 really has a range, so the comparison with the slider
    // doesn't match two empty ones.
    QVERIFY(second.first < second.second);
    QVERIFY(PlaneNear(second.first, 2.0));
    QCOMPARE(SliderRange(*filter), QPointF(second.first, second.second));
    QVERIFY(PlaneNear(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0),
                      0.5 * (second.first + second.second)));

    // No slot with a range: nothing moves.
    m_blocks->selectables.front()->blindTimes = {1.0, 2.0};
    // A value set by hand after the recentring, so a further recentring would be seen.
    filter->SetPropertyDouble(QStringLiteral("PlaneValue"), 3.0);
    // Read after the edit, so the comparison covers the update alone.
    const QPointF kept = SliderRange(*filter);
    filter->UpdatePlaneValueRange();
    QCOMPARE(SliderRange(*filter), kept);
    QCOMPARE(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0), 3.0);
}

// ---- Item dialog ---------------------------------------------------------------------

void TestPlaneIntersectSheet::itemDialog()
{
    m_blocks->AddBlocks(2, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    // Takes the place of the real dialog: it records each question and answers from the queue. It
    // has to exist before the button is clicked.
    CScriptedItemDialogs dialogs;
    dialogs.answers.enqueue({m_blocks->SelectableId(2)});
    QSignalSpy clicks(filter, &CDataFilter::SignalPropertyParameterChanged);
    // The click runs the whole exchange before it returns, so the question and the new items can
    // be checked right after it.
    filter->OnPropertyButtonClicked(QStringLiteral("IntersectedItems"));
    QCOMPARE(dialogs.questions.size(), 1);
    const SSelectableQuestion &question = dialogs.questions.first();
    QCOMPARE(question.title, QStringLiteral("Intersecting Items"));
    QCOMPARE(question.headline, QStringLiteral("Select Items To Intersect"));
    QVERIFY(question.byMasks);
    QCOMPARE(question.masks, QVector<qint64>{1});
    // The dialog opens with the current items checked, here block 1, although the answer then
    // replaces it with block 2.
    QCOMPARE(question.checkedIds, QVector<qint64>{m_blocks->SelectableId(1)});
    QCOMPARE(question.simulationId, m_blocks->SimulationId());
    QCOMPARE(question.viewerId, kPlaneSheetViewer);
    QCOMPARE(filter->GetIntersectedItems(), QVector<qint64>{m_blocks->SelectableId(2)});
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("IntersectedItems"), -1), qint64(1));
    // Recentred on block 2, which lies 10 further along z.
    const QPair<double, double> range = filter->GetIntersector(0)->GetPlaneRange(DVector3D(0, 1, 0));
    QVERIFY(PlaneNear(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0),
                      0.5 * (range.first + range.second)));
    // Guards the loop below against passing without samples.
    QVERIFY(filter->GetTotalSamples() > 0);
    // Column -7 is the z coordinate. With block 2 lying 10 further along z, values from 10 upwards
    // show that the samples come from the new item and none are left from block 1.
    for (const double z : filter->GetColumnValues(-7, false))
        QVERIFY(z >= 10.0);
}

// An accepted dialog samples and recentres even when the chosen items are the ones already there;
// the filter must not skip it as no change.
void TestPlaneIntersectSheet::itemDialogAcceptsSameItems()
{
    m_blocks->AddBlocks(1, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    // Moves the plane by hand, so there is a position for the accepted dialog to override.
    filter->SetPropertyDouble(QStringLiteral("PlaneValue"), 0.5);
    CScriptedItemDialogs dialogs;
    dialogs.answers.enqueue({m_blocks->SelectableId(1)});
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    filter->OnPropertyButtonClicked(QStringLiteral("IntersectedItems"));
    QVERIFY(data.count() >= 1);
    const QPointF range = SliderRange(*filter);
    // The value is back in the middle of the range, and the 0.5 set by hand is gone.
    QVERIFY(PlaneNear(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0), 0.5 * (range.x() + range.y())));
}

void TestPlaneIntersectSheet::itemDialogCancelled()
{
    m_blocks->AddBlocks(2, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    filter->SetPropertyDouble(QStringLiteral("PlaneValue"), 0.5);
    // No answer is queued, which the scripted dialog treats as cancelled.
    CScriptedItemDialogs dialogs;
    QSignalSpy data(filter, &CDataFilter::SignalSampleDataChanged);
    QSignalSpy changes(filter, &CDataFilter::SignalPropertyParameterChanged);
    filter->OnPropertyButtonClicked(QStringLiteral("IntersectedItems"));
    // The question was put, so the silence of the spies below comes from the cancel and not from a
    // dialog that never opened.
    QCOMPARE(dialogs.questions.size(), 1);
    QCOMPARE(data.count(), 0);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(filter->GetIntersectedItems(), QVector<qint64>{m_blocks->SelectableId(1)});
    // Unlike an accepted dialog with the same items, a cancelled one keeps the plane where the
    // user put it.
    QCOMPARE(filter->GetPropertyDouble(QStringLiteral("PlaneValue"), -1.0), 0.5);
}

// ---- Sample cloud --------------------------------------------------------------------

void TestPlaneIntersectSheet::sampleCloud()
{
    m_blocks->AddBlocks(1, {0.0}, true);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    EditPlaneProperty(*filter, QStringLiteral("PlaneNormalCB"), QStringLiteral("0"));
    filter->SetPropertyDouble(QStringLiteral("PlaneValue"), 3.6);
    // Sampling alone doesn't create the cloud.
    QCOMPARE(filter->GetSampleCloudId(), qint64(-1));
    // Off while there is none: nothing.
    EditPlaneProperty(*filter, QStringLiteral("IsVisible"), QStringLiteral("0"));
    QCOMPARE(filter->GetSampleCloudId(), qint64(-1));

    EditPlaneProperty(*filter, QStringLiteral("IsVisible"), QStringLiteral("1"));
    // The cast gives null both when no selectable has the id and when it is of another kind. The
    // pointer is used up to the end of the test, so the later edits have to keep this same object.
    auto *cloud = dynamic_cast<CPointCloudSelectable *>(
        CSelectableManager::Instance()->GetSelectable(-1, -1, filter->GetSampleCloudId()));
    QVERIFY(cloud);
    QCOMPARE(cloud->GetViewerId(), kPlaneSheetViewer);
    QVERIFY(cloud->IsVisible(false));
    const QVector<DVector3D> positions = filter->GetSamplePositions();
    // Not every sample has a position to draw: the cloud shows the samples that remain, and there
    // must be fewer of them than in the total for this to be tested.
    QVERIFY(positions.size() < int(filter->GetTotalSamples()));
    QCOMPARE(cloud->GetPointCloudDrawable()->GetPoints(), positions);

    // Hidden, it keeps its points through a recount.
    EditPlaneProperty(*filter, QStringLiteral("IsVisible"), QStringLiteral("0"));
    QVERIFY(!cloud->IsVisible(false));
    // Keeps only sample 0. The filter's own positions may change, but the hidden cloud is compared
    // with the copy taken before.
    filter->KeepSamples({0}, false);
    QCOMPARE(cloud->GetPointCloudDrawable()->GetPoints(), positions);
    // Shown again, the next recount moves them.
    EditPlaneProperty(*filter, QStringLiteral("IsVisible"), QStringLiteral("1"));
    QVERIFY(cloud->IsVisible(false));
    // The same call as before, now with the cloud visible, so the points are brought up to date.
    filter->KeepSamples({0}, false);
    QCOMPARE(cloud->GetPointCloudDrawable()->GetPoints(), filter->GetSamplePositions());
    // With one sample kept there can be one position at most, so the cloud has really shrunk.
    QVERIFY(filter->GetSamplePositions().size() <= 1);
}

void TestPlaneIntersectSheet::sampleCloudGoesWithFilter()
{
    m_blocks->AddBlocks(1, {0.0}, false);
    CPlaneIntersectDataFilter *filter = MakeFilter({m_blocks->SelectableId(1)});
    EditPlaneProperty(*filter, QStringLiteral("IsVisible"), QStringLiteral("1"));
    // Copied out now, because the filter can't be asked once it is deleted.
    const qint64 cloudId = filter->GetSampleCloudId();
    // The cloud has to be there first, or its absence at the end would prove nothing.
    QVERIFY(CSelectableManager::Instance()->GetSelectable(-1, -1, cloudId));
    // From here on the filter pointer is dangling; only the saved id may be used.
    m_manager->DeleteDataFilter(filter->GetId());
    QVERIFY(!CSelectableManager::Instance()->GetSelectable(-1, -1, cloudId));
}

// The test class is declared in this source file, so the moc output has to be included after it
// for the Q_OBJECT code to be built.
QTEST_MAIN(TestPlaneIntersectSheet)
#include "tst_planeintersectsheet.moc"
