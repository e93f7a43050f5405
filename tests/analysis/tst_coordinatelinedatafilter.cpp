// The coordinate-line filter over a structured zone: the line a block
// surface gives it, the samples for each way of sampling (bounds, skips,
// clamping, times, order), the selection that survives a re-sampling, the
// sheet's visibility and mirrored range pairs, the time properties, its
// slots and its saved bytes.

#include "analysis/filters/coordinatelinedatafilter.h"
#include "analysis/filters/datafiltermanager.h"
#include "datafilterdoubles.h"
#include "fluxdoubles.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "logitemdoubles.h"
#include "selectables/itemselectable.h"
#include "selectables/surfaceselectable.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
const qint64 kLineViewer = 91;
// init gives the zone this id and the filters are made with it, which is how they come to sample
// that zone.
const qint64 kLineZone = 3;

using LineSettings = QList<QPair<QString, QVariant>>;

// "i,j,k" per sample, joined by blanks.
QString LineIndexText(const CCoordinateLineDataFilter &filter)
{
    // The text keeps the order of the samples, so comparing it checks the order as well as the
    // content. A filter without samples gives an empty text.
    QStringList parts;
    for (const IVector3D &index : filter.GetSampleIndices())
        parts << QStringLiteral("%1,%2,%3").arg(index.x).arg(index.y).arg(index.z);
    return parts.join(QLatin1Char(' '));
}

// Settings go in one after another in list order, as if edited in turn. The type of the variant
// picks the setter: a QPointF is a range, anything else is passed as an integer.
void ApplyLineSettings(CCoordinateLineDataFilter &filter, const LineSettings &settings)
{
    for (const auto &setting : settings) {
        if (setting.second.type() == QVariant::PointF)
            filter.SetPropertyPointF(setting.first, setting.second.toPointF());
        else
            filter.SetPropertyInt(setting.first, setting.second.toLongLong());
    }
}

bool IsShown(const CCoordinateLineDataFilter &filter, const QString &name)
{
    // A property without the parameter counts as shown.
    return filter.GetPropertyConst(name).GetBool(QStringLiteral("IsVisible"), true);
}

QStringList PerDirectionNames()
{
    // Twelve names, four for each direction, from IValue to KSkipValue.
    QStringList names;
    for (const char *letter : {"I", "J", "K"}) {
        for (const char *suffix : {"Value", "RangeSpin", "RangeSlider", "SkipValue"})
            names << QLatin1String(letter) + QLatin1String(suffix);
    }
    return names;
}
} // namespace

// Qt Test carries row data in QVariants, so the type must be declared before the first addColumn
// or QFETCH that uses it, and outside any namespace.
Q_DECLARE_METATYPE(LineSettings)

class TestCoordinateLineDataFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultsFromBlockSurface_data();
    void defaultsFromBlockSurface();
    void otherSelectableKeepsSheetDefaults();
    void sampling_data();
    void sampling();
    void timesRunSlowest();
    void startAboveEndSamplesNothing();
    void selectionSurvivesSameSamples();
    void stepsPastTheLastAreNotSampled();
    void scatteredSelectionSurvives();
    void visibility_data();
    void visibility();
    void rangePairsMirrorOnce_data();
    void rangePairsMirrorOnce();
    void stepBoundsNarrowEachOther();
    void timePropertiesOfSteadyAndTransient_data();
    void timePropertiesOfSteadyAndTransient();
    void deletedMainSelectableDeletesFilter();
    void followsTheViewersTimeWhileBound();
    void saveThenLoad();
    void corruptedBytesChangeNothing();
    void restoredThroughTheManager();

private:
    // n steps at times 0.5, 1.5, ... with codes 10, 20, ...
    void AddSteps(int n);
    // A filter restored for the zone, sampling a line along I at J = K = 1.
    CCoordinateLineDataFilter *MakeFilter();
    // Valid between init and cleanup only, since m_run is null otherwise.
    qint64 Simulation() const { return m_run->id; }

    // Installed once by address and shared by all tests, so it must live as long as the test
    // object.
    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<COpenLogSimulation> m_run;
    // Handed to the simulation in init; cleanup just clears the pointer and does not delete the
    // item.
    CItem *m_zone = nullptr;
};

void TestCoordinateLineDataFilter::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestCoordinateLineDataFilter::init()
{
    m_manager = std::make_unique<CDataFilterManager>();
    m_run = std::make_unique<COpenLogSimulation>(QStringLiteral("wing"), "wing run", kLineViewer);
    m_zone = new CItem;
    m_zone->SetItemId(kLineZone);
    m_zone->SetNamePart(QStringLiteral("Block 1"), 0);
    m_zone->SetDimensions(IVector3D(33, 17, 9));
    m_run->simulation->AddItem(m_zone);
}

void TestCoordinateLineDataFilter::cleanup()
{
    // The manager goes before the simulation whose zone its filters sample.
    m_manager.reset();
    m_run.reset();
    m_zone = nullptr;
}

void TestCoordinateLineDataFilter::AddSteps(int n)
{
    // The step properties count from 1: TimeIndexMin = 2 means the step at time 1.5. With n = 0 no
    // step is added, which the "no steps" row needs.
    for (int i = 0; i < n; ++i)
        m_run->simulation->AddTimeStep(0.5 + i, 10 * (i + 1));
}

CCoordinateLineDataFilter *TestCoordinateLineDataFilter::MakeFilter()
{
    // The tests keep the raw pointer but do not delete it; the filter can be found in m_manager by
    // its id.
    return new CCoordinateLineDataFilter(kLineViewer, Simulation(), kLineZone, true);
}

// ---- Defaults ----------------------------------------------------------------------

void TestCoordinateLineDataFilter::defaultsFromBlockSurface_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<IVector3D>("lo");
    QTest::addColumn<IVector3D>("hi");
    QTest::addColumn<int>("line");
    QTest::addColumn<IVector3D>("values");
    QTest::addColumn<QString>("firstAndLast");

    QTest::newRow("K constant, I longer") << 2 << qint64(5) << IVector3D(1, 1, 5) << IVector3D(33, 17, 5) << 0
                                          << IVector3D(1, 9, 5) << QStringLiteral("1,9,5 33,9,5");
    // J and K span 8 each: the later one, (d + 2) mod 3, takes the line.
    QTest::newRow("I constant, equal extents") << 0 << qint64(3) << IVector3D(3, 2, 1) << IVector3D(3, 10, 9) << 2
                                               << IVector3D(3, 6, 1) << QStringLiteral("3,6,1 3,6,9");
    QTest::newRow("J constant, I longer than K")
        << 1 << qint64(4) << IVector3D(2, 4, 2) << IVector3D(20, 4, 7) << 0 << IVector3D(2, 4, 4)
        << QStringLiteral("2,4,4 20,4,4");
}

void TestCoordinateLineDataFilter::defaultsFromBlockSurface()
{
    QFETCH(int, direction);
    QFETCH(qint64, position);
    QFETCH(IVector3D, lo);
    QFETCH(IVector3D, hi);
    QFETCH(int, line);
    QFETCH(IVector3D, values);
    QFETCH(QString, firstAndLast);

    CSurfaceSelectable surface(1, Simulation(), kLineViewer, kLineZone, direction, position, lo, hi, true);
    // The base mask tells this surface from the selectable in otherSelectableKeepsSheetDefaults,
    // which has another mask and leaves the defaults alone.
    QCOMPARE(surface.GetBaseMask(), qint64(1));
    // The spy has to exist before the filter, because the signals it counts are emitted during
    // construction.
    QSignalSpy sampled(m_manager.get(), &CDataFilterManager::SignalSampleDataChanged);
    auto *filter = new CCoordinateLineDataFilter(surface.GetSelectableId(), true);

    QCOMPARE(filter->GetViewerId(), kLineViewer);
    QCOMPARE(filter->GetSimulationId(), Simulation());
    QCOMPARE(filter->GetItemId(), kLineZone);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("LineDirection"), -1), qint64(line));
    // The direction the surface holds constant becomes the range direction, so a switch to patch
    // sampling would cover the surface itself.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RangeDirection"), -1), qint64(direction));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("IValue"), -1), values.x);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("JValue"), -1), values.y);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("KValue"), -1), values.z);
    // Both varying directions get the surface's bounds, not just the one the line follows. The
    // constant direction is left out of the check.
    for (int c = 0; c < 3; ++c) {
        if (c == direction)
            continue;
        const QString letter = QString(QLatin1Char("IJK"[c]));
        // Picks component c of each corner: for "J constant" and c = 0 the pair is (2, 20).
        const QPointF pair(double(c == 0 ? lo.x : c == 1 ? lo.y : lo.z), double(c == 0 ? hi.x : c == 1 ? hi.y : hi.z));
        QCOMPARE(filter->GetPropertyPointF(letter + QStringLiteral("RangeSpin"), QPointF()), pair);
        QCOMPARE(filter->GetPropertyPointF(letter + QStringLiteral("RangeSlider"), QPointF()), pair);
    }
    // The rows state just the two ends of the line; the number of samples is checked against the
    // property below.
    const QStringList samples = LineIndexText(*filter).split(QLatin1Char(' '));
    QCOMPARE(samples.first() + QLatin1Char(' ') + samples.last(), firstAndLast);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), -1), qint64(samples.size()));
    // Once for the sheet's own defaults, once for the surface's: none while
    // the defaults are written one by one.
    QCOMPARE(sampled.count(), 2);
}

void TestCoordinateLineDataFilter::otherSelectableKeepsSheetDefaults()
{
    CCannedFluxSurface other(Simulation(), kLineViewer, kLineZone, nullptr);
    // Guards the premise of the test: with mask 1 the selectable could seed the defaults as a
    // block surface does.
    QVERIFY(other.GetBaseMask() != 1);
    auto *filter = new CCoordinateLineDataFilter(other.GetSelectableId(), true);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("LineDirection"), -1), qint64(0));
    QCOMPARE(filter->GetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF()), QPointF(1, 33));
    QCOMPARE(filter->GetTotalSamples(), qint64(33));
    QCOMPARE(LineIndexText(*filter).section(QLatin1Char(' '), -1), QStringLiteral("33,1,1"));
}

// ---- Sampling -----------------------------------------------------------------------

void TestCoordinateLineDataFilter::sampling_data()
{
    QTest::addColumn<LineSettings>("settings");
    QTest::addColumn<QString>("indices");

    // 1, 5 and 9 are sampled; the next would be 13, past 10. The upper bound itself is sampled
    // only when a step lands on it.
    QTest::newRow("skip 4 over I 1..10")
        << LineSettings{{QStringLiteral("IRangeSlider"), QPointF(1, 10)}, {QStringLiteral("ISkipValue"), 4}}
        << QStringLiteral("1,1,1 5,1,1 9,1,1");
    // 2.9 becomes 2 and 4.7 becomes 4. Rounding would give 3..5 instead.
    QTest::newRow("range truncated toward zero")
        << LineSettings{{QStringLiteral("IRangeSlider"), QPointF(2.9, 4.7)}} << QStringLiteral("2,1,1 3,1,1 4,1,1");
    // 500 becomes 33, the extent of I, so three samples are left.
    QTest::newRow("upper bound clamped to the zone")
        << LineSettings{{QStringLiteral("IRangeSlider"), QPointF(31, 500)}} << QStringLiteral("31,1,1 32,1,1 33,1,1");
    // The upper bound drops from 50 to 33 and the lower one follows it down from 40, which leaves
    // one sample rather than none.
    QTest::newRow("lower above upper is lowered")
        << LineSettings{{QStringLiteral("IRangeSlider"), QPointF(40, 50)}} << QStringLiteral("33,1,1");
    // The fixed indexes are clamped too: JValue 20 becomes 17. Along K the range gives the samples
    // 7 to 9.
    QTest::newRow("line along K at I, J")
        << LineSettings{{QStringLiteral("LineDirection"), 2},
                        {QStringLiteral("IValue"), 4},
                        {QStringLiteral("JValue"), 20},
                        {QStringLiteral("KRangeSlider"), QPointF(7, 9)}}
        << QStringLiteral("4,17,7 4,17,8 4,17,9");
    // With SampleOn 0 the three values alone name the sample and the ranges play no part.
    QTest::newRow("point") << LineSettings{{QStringLiteral("IValue"), 2},
                                           {QStringLiteral("JValue"), 3},
                                           {QStringLiteral("KValue"), 4},
                                           {QStringLiteral("SampleOn"), 0}}
                           << QStringLiteral("2,3,4");
    // K is held at 6, so J is the fastest index that moves: J takes 4 and 6 (step 2) for I = 1,
    // then again for I = 2.
    QTest::newRow("patch at constant K, K fastest then J")
        << LineSettings{{QStringLiteral("RangeDirection"), 2},
                        {QStringLiteral("KValue"), 6},
                        {QStringLiteral("IRangeSlider"), QPointF(1, 2)},
                        {QStringLiteral("JRangeSlider"), QPointF(4, 6)},
                        {QStringLiteral("JSkipValue"), 2},
                        {QStringLiteral("SampleOn"), 2}}
        << QStringLiteral("1,4,6 1,6,6 2,4,6 2,6,6");
    // Values no editor offers, as a file may hold them.
    QTest::newRow("step 0 taken as 1")
        << LineSettings{{QStringLiteral("IRangeSlider"), QPointF(1, 3)}, {QStringLiteral("ISkipValue"), 0}}
        << QStringLiteral("1,1,1 2,1,1 3,1,1");
    // Stepping by -3 from 1 would move away from the upper bound and never pass it.
    QTest::newRow("negative step taken as 1")
        << LineSettings{{QStringLiteral("IRangeSlider"), QPointF(1, 2)}, {QStringLiteral("ISkipValue"), -3}}
        << QStringLiteral("1,1,1 2,1,1");
    QTest::newRow("indexes below 1 raised to 1")
        << LineSettings{{QStringLiteral("IRangeSlider"), QPointF(-5, 2)}, {QStringLiteral("JValue"), 0},
                        {QStringLiteral("KValue"), -7}}
        << QStringLiteral("1,1,1 2,1,1");
    // Both ends are raised to 1, so one sample remains rather than an empty range.
    QTest::newRow("whole range below 1")
        << LineSettings{{QStringLiteral("IRangeSlider"), QPointF(-5, -2)}} << QStringLiteral("1,1,1");
    // Doubles this large do not fit into a qint64, and converting them directly is undefined in
    // C++. The bounds must end up as 1 and 33, and a step of 16 then gives 1, 17 and 33.
    QTest::newRow("huge bounds") << LineSettings{{QStringLiteral("IRangeSlider"), QPointF(-1e300, 1e300)},
                                                 {QStringLiteral("ISkipValue"), 16}}
                                 << QStringLiteral("1,1,1 17,1,1 33,1,1");
}

void TestCoordinateLineDataFilter::sampling()
{
    QFETCH(LineSettings, settings);
    QFETCH(QString, indices);
    CCoordinateLineDataFilter *filter = MakeFilter();
    ApplyLineSettings(*filter, settings);
    QCOMPARE(LineIndexText(*filter), indices);
    // Blanks separate the samples, so two blanks mean three samples. This holds because no row
    // expects an empty text.
    const qint64 n = indices.count(QLatin1Char(' ')) + 1;
    QCOMPARE(filter->GetTotalSamples(), n);
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), -1), n);
    // No column range is set, so nothing is filtered out and the remaining count equals the total.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), n);
    // Every sample has a time entry, even though this simulation has no steps.
    QCOMPARE(filter->GetSampleTimeOfEach().size(), int(n));
}

void TestCoordinateLineDataFilter::timesRunSlowest()
{
    AddSteps(4);
    CCoordinateLineDataFilter *filter = MakeFilter();
    filter->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(2, 6));
    // While bound to the current time the filter samples a single time, so the step bounds count
    // only after this.
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 2);
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{1.5, 2.5, 3.5}));
    // Three times, steps 2 to 4, by five points, I = 2 to 6.
    QCOMPARE(filter->GetTotalSamples(), qint64(15));
    const QVector<double> &times = filter->GetSampleTimeOfEach();
    for (int s = 0; s < 15; ++s) {
        // The integer division gives the time and the remainder the point: sample 7 has 7 / 5 = 1,
        // so time 2.5, and 7 % 5 = 2, so I = 4.
        QCOMPARE(times.at(s), 1.5 + s / 5);
        QCOMPARE(filter->GetSampleIndices().at(s), IVector3D(2 + s % 5, 1, 1));
    }
    QCOMPARE(filter->GetValue(7, DataFilterColumn::PhysicalTime), 2.5);
    QCOMPARE(filter->GetValue(7, -2), 4.0);
}

void TestCoordinateLineDataFilter::startAboveEndSamplesNothing()
{
    AddSteps(4);
    CCoordinateLineDataFilter *filter = MakeFilter();
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    // All four steps by the 33 points along I, 132 samples.
    QCOMPARE(filter->GetTotalSamples(), qint64(4 * 33));
    filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), 2);
    // 3 lies above the maximum of 2 just set. The value still takes effect, and the crossed bounds
    // give no samples instead of being swapped or clamped.
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 3);
    QVERIFY(filter->GetSampleTimes().isEmpty());
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("TotalSamples"), -1), qint64(0));
    QVERIFY(filter->GetSampleIndices().isEmpty());
}

void TestCoordinateLineDataFilter::selectionSurvivesSameSamples()
{
    AddSteps(2);
    CCoordinateLineDataFilter *filter = MakeFilter();
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    // Five points at each of two times: samples 0 to 4 belong to time 0.5 and samples 5 to 9 to
    // time 1.5.
    filter->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(1, 5));
    // (3, 1, 1) at the first time and (5, 1, 1) at the second.
    filter->SelectSamples({2, 9}, -1);

    // This leaves the sampled points and times as they were, so the same sample numbers must stay
    // selected.
    filter->SetPropertyInt(QStringLiteral("DataPosition"), 1);
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{2, 9}));

    // The same triples at the same times, at other places of the table.
    filter->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(2, 5));
    // There are now four points per time, starting at I = 2. I = 3 at the first time is sample 1,
    // and I = 5 at the second is 4 + 3 = 7.
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{1, 7}));
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 2);
    // The first time is gone and its selected sample with it. I = 5 at the second time moves up to
    // sample 3.
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{3}));

    // Another line: nothing sampled before, nothing selected.
    filter->SetPropertyInt(QStringLiteral("JValue"), 2);
    QVERIFY(filter->GetSelectedSamples().isEmpty());
    // Going back to the old line does not bring the selection back: it is carried from one
    // sampling to the next and not remembered beyond that.
    filter->SetPropertyInt(QStringLiteral("JValue"), 1);
    QVERIFY(filter->GetSelectedSamples().isEmpty());
}

void TestCoordinateLineDataFilter::stepsPastTheLastAreNotSampled()
{
    // A file may ask for steps the simulation does not have; they would all
    // repeat the last time, and a huge end would stall sampling them.
    AddSteps(2);
    CCoordinateLineDataFilter *filter = MakeFilter();
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    // 4e18 still fits into a qint64, so the limit has to come from the number of steps and not
    // from a failed conversion.
    filter->SetPropertyValue(QStringLiteral("TimeIndexMax"), QStringLiteral("4000000000000000000"));
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 2);
    filter->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(1, 3));
    // Only step 2 is left between the start and the last real step, which gives 3 samples for I =
    // 1 to 3.
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{1.5}));
    QCOMPARE(filter->GetTotalSamples(), qint64(3));
    // A start past the last step samples nothing; it is not pulled back to step 2.
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 3);
    QVERIFY(filter->GetSampleTimes().isEmpty());
    QCOMPARE(filter->GetTotalSamples(), qint64(0));
}

void TestCoordinateLineDataFilter::scatteredSelectionSurvives()
{
    // Far corners of a coarse patch: few samples over a large box.
    CCoordinateLineDataFilter *filter = MakeFilter();
    ApplyLineSettings(*filter, {{QStringLiteral("RangeDirection"), 2},
                                {QStringLiteral("IRangeSlider"), QPointF(1, 33)},
                                {QStringLiteral("JRangeSlider"), QPointF(1, 17)},
                                {QStringLiteral("ISkipValue"), 8},
                                {QStringLiteral("JSkipValue"), 8},
                                {QStringLiteral("SampleOn"), 2}});
    QCOMPARE(filter->GetTotalSamples(), qint64(15));
    filter->SelectSamples({0, 14}, -1);
    // J now takes just 1 and 17, so the patch shrinks to 5 * 2 = 10 samples while both selected
    // corners stay in it.
    filter->SetPropertyInt(QStringLiteral("JSkipValue"), 16);
    QCOMPARE(LineIndexText(*filter).section(QLatin1Char(' '), 8, 9), QStringLiteral("33,1,1 33,17,1"));
    // The far corner (33, 17, 1) moves from sample 14 to 9, the last one; the near corner stays at
    // 0.
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{0, 9}));
}

// ---- Sheet ---------------------------------------------------------------------------

void TestCoordinateLineDataFilter::visibility_data()
{
    QTest::addColumn<int>("sampleOn");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("constant");
    QTest::addColumn<QStringList>("shown");

    // In point mode the three values show and nothing else. All nine pairs of directions are
    // tried, as a direction that is not in use must not change what is shown.
    const QStringList values{QStringLiteral("IValue"), QStringLiteral("JValue"), QStringLiteral("KValue")};
    for (int line = 0; line < 3; ++line) {
        for (int constant = 0; constant < 3; ++constant) {
            QTest::addRow("point, line %d, constant %d", line, constant) << 0 << line << constant << values;
        }
    }
    // The direction of the line shows its range and step in place of its value; the other two show
    // their values. The constant direction, 2 here, has no say in line mode.
    QTest::newRow("line along I") << 1 << 0 << 2
                                  << QStringList{QStringLiteral("LineDirection"), QStringLiteral("JValue"),
                                                 QStringLiteral("KValue"), QStringLiteral("IRangeSpin"),
                                                 QStringLiteral("IRangeSlider"), QStringLiteral("ISkipValue")};
    QTest::newRow("line along K") << 1 << 2 << 0
                                  << QStringList{QStringLiteral("LineDirection"), QStringLiteral("IValue"),
                                                 QStringLiteral("JValue"), QStringLiteral("KRangeSpin"),
                                                 QStringLiteral("KRangeSlider"), QStringLiteral("KSkipValue")};
    // The constant direction keeps its value, and the other two show ranges and steps. The line
    // direction, 2 here, has no say in patch mode.
    QTest::newRow("patch at constant J")
        << 2 << 2 << 1
        << QStringList{QStringLiteral("RangeDirection"), QStringLiteral("JValue"),      QStringLiteral("IRangeSpin"),
                       QStringLiteral("IRangeSlider"),   QStringLiteral("ISkipValue"),  QStringLiteral("KRangeSpin"),
                       QStringLiteral("KRangeSlider"),   QStringLiteral("KSkipValue")};
    QTest::newRow("patch at constant I")
        << 2 << 0 << 0
        << QStringList{QStringLiteral("RangeDirection"), QStringLiteral("IValue"),      QStringLiteral("JRangeSpin"),
                       QStringLiteral("JRangeSlider"),   QStringLiteral("JSkipValue"),  QStringLiteral("KRangeSpin"),
                       QStringLiteral("KRangeSlider"),   QStringLiteral("KSkipValue")};
}

void TestCoordinateLineDataFilter::visibility()
{
    QFETCH(int, sampleOn);
    QFETCH(int, line);
    QFETCH(int, constant);
    QFETCH(QStringList, shown);
    CCoordinateLineDataFilter *filter = MakeFilter();
    // Away from the row first, so that every setting is a change.
    filter->SetPropertyInt(QStringLiteral("SampleOn"), sampleOn == 1 ? 2 : 1);
    // Both directions are set while another mode is on, so the last change, to SampleOn, must
    // bring the sheet into line with them.
    filter->SetPropertyInt(QStringLiteral("LineDirection"), line);
    filter->SetPropertyInt(QStringLiteral("RangeDirection"), constant);
    filter->SetPropertyInt(QStringLiteral("SampleOn"), sampleOn);

    QStringList names = PerDirectionNames();
    names << QStringLiteral("LineDirection") << QStringLiteral("RangeDirection");
    // Comparing with contains() checks both ways: listed names must show and the others must be
    // hidden. The failing name is printed.
    for (const QString &name : qAsConst(names))
        QVERIFY2(IsShown(*filter, name) == shown.contains(name), qPrintable(name));
    // The mode property itself stays off the sheet, and the data position shows, in every row.
    QVERIFY(!IsShown(*filter, QStringLiteral("SampleOn")));
    QVERIFY(IsShown(*filter, QStringLiteral("DataPosition")));
}

void TestCoordinateLineDataFilter::rangePairsMirrorOnce_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("partner");

    const char *letters[] = {"I", "J", "K"};
    // Six rows: each pair is tested from the slider and from the spin, since either side may be
    // the one edited.
    for (int c = 0; c < 3; ++c) {
        const QString spin = QLatin1String(letters[c]) + QStringLiteral("RangeSpin");
        const QString slider = QLatin1String(letters[c]) + QStringLiteral("RangeSlider");
        QTest::addRow("%s slider", letters[c]) << c << slider << spin;
        QTest::addRow("%s spin", letters[c]) << c << spin << slider;
    }
}

void TestCoordinateLineDataFilter::rangePairsMirrorOnce()
{
    QFETCH(int, direction);
    QFETCH(QString, changed);
    QFETCH(QString, partner);
    CCoordinateLineDataFilter *filter = MakeFilter();
    // The line follows the direction under test, so its range decides the samples checked at the
    // end. The spy comes after this and does not count its changes.
    filter->SetPropertyInt(QStringLiteral("LineDirection"), direction);
    QSignalSpy changes(filter, &CDataFilter::SignalPropertyParameterChanged);

    filter->SetPropertyPointF(changed, QPointF(3, 9));
    QCOMPARE(filter->GetPropertyPointF(partner, QPointF()), QPointF(3, 9));
    int changedCount = 0;
    int partnerCount = 0;
    // Argument 1 is the property and argument 2 the parameter. Changes to parameters other than
    // the value are passed over.
    for (const QList<QVariant> &args : qAsConst(changes)) {
        if (args.at(2).toString() != QLatin1String("Value"))
            continue;
        // Each comparison adds 0 or 1, so the two counters tell the edited property from its
        // partner.
        changedCount += args.at(1).toString() == changed;
        partnerCount += args.at(1).toString() == partner;
    }
    // A partner that wrote the value back and signalled again would make this 2.
    QCOMPARE(changedCount, 1);
    QCOMPARE(partnerCount, 1);

    // 3 to 9 with step 1 is seven samples, whichever of the two properties was edited.
    QCOMPARE(filter->GetTotalSamples(), qint64(7));
    const IVector3D first = filter->GetSampleIndices().first();
    const IVector3D last = filter->GetSampleIndices().last();
    QCOMPARE(direction == 0 ? first.x : direction == 1 ? first.y : first.z, qint64(3));
    QCOMPARE(direction == 0 ? last.x : direction == 1 ? last.y : last.z, qint64(9));
}

void TestCoordinateLineDataFilter::stepBoundsNarrowEachOther()
{
    AddSteps(8);
    CCoordinateLineDataFilter *filter = MakeFilter();
    // A property without a range would give the point (0, 0), which none of the checks below
    // accepts.
    const auto range = [filter](const char *name) {
        return filter->GetPropertyConst(QLatin1String(name)).GetPoint(QStringLiteral("Range"), QPoint());
    };
    QVERIFY(!IsShown(*filter, QStringLiteral("TimeIndexMin")));
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    QVERIFY(IsShown(*filter, QStringLiteral("TimeIndexMin")));
    QVERIFY(IsShown(*filter, QStringLiteral("TimeIndexMax")));
    // After unbinding, the bounds cover all the steps.
    QCOMPARE(filter->GetSampleTimes().size(), 8);

    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 4);
    // The lower bound of 4 becomes the least value the upper one may take; the last step, 8, stays
    // its greatest.
    QCOMPARE(range("TimeIndexMax"), QPoint(4, 8));
    filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), 6);
    // In the same way the upper bound of 6 limits the lower one, which may still go down to 1.
    QCOMPARE(range("TimeIndexMin"), QPoint(1, 6));
    // Steps 4 to 6 are at 3.5, 4.5 and 5.5.
    QCOMPARE(filter->GetSampleTimes(), (QVector<double>{3.5, 4.5, 5.5}));
    QCOMPARE(filter->GetTotalSamples(), qint64(3 * 33));

    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 1);
    QVERIFY(!IsShown(*filter, QStringLiteral("TimeIndexMax")));
    // Bound again, the filter samples one time, so 33 points are left whatever the step bounds
    // say.
    QCOMPARE(filter->GetTotalSamples(), qint64(33));
}

void TestCoordinateLineDataFilter::timePropertiesOfSteadyAndTransient_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("hidden");
    // One step counts as steady, just like none: there is no choice of time to offer.
    QTest::newRow("steady") << 1 << true;
    QTest::newRow("no steps") << 0 << true;
    QTest::newRow("transient") << 2 << false;
}

void TestCoordinateLineDataFilter::timePropertiesOfSteadyAndTransient()
{
    QFETCH(int, steps);
    QFETCH(bool, hidden);
    AddSteps(steps);
    CCoordinateLineDataFilter *filter = MakeFilter();
    // This parameter is separate from IsVisible, which follows the binding to the current time;
    // here the number of steps decides.
    for (const char *name : {"BindToCurrentTime", "TimeIndexMin", "TimeIndexMax"})
        QCOMPARE(filter->GetPropertyConst(QLatin1String(name)).GetBool(QStringLiteral("IsHiddenData"), false), hidden);
    // The time column is offered exactly when the time properties are not hidden.
    QCOMPARE(filter->GetColumnIds().contains(DataFilterColumn::PhysicalTime), !hidden);
}

// ---- Slots ---------------------------------------------------------------------------

void TestCoordinateLineDataFilter::deletedMainSelectableDeletesFilter()
{
    // Both selectables are built from the same arguments, so the main flag is the one difference
    // that can decide the filter's fate.
    auto *main = new CItemSelectable(16, Simulation(), kLineViewer, kLineZone, true);
    main->SetMainSelectable(true);
    auto *other = new CItemSelectable(16, Simulation(), kLineViewer, kLineZone, true);
    CCoordinateLineDataFilter *filter = MakeFilter();
    // Taken now because the filter pointer is dangling once the main selectable is deleted; from
    // then on the filter can be asked for by id only.
    const qint64 id = filter->GetId();

    CSelectableManager::Instance()->DeleteSelectable(other, true);
    QCOMPARE(m_manager->GetDataFilter(id), filter);
    CSelectableManager::Instance()->DeleteSelectable(main, true);
    // The filter is gone from the manager at once, without a turn of the event loop.
    QVERIFY(!m_manager->GetDataFilter(id));
}

void TestCoordinateLineDataFilter::followsTheViewersTimeWhileBound()
{
    AddSteps(3);
    CCoordinateLineDataFilter *filter = MakeFilter();
    CSimulationManager *simulations = CSimulationManager::Instance();
    // The filter is bound by default and must re-sample on this change alone, without a call from
    // the test.
    simulations->SetSimulationTime(kLineViewer, Simulation(), 1.5);
    QCOMPARE(filter->GetSampleTimes(), QVector<double>{1.5});
    // The time of each sample has to follow along with the list of times.
    QCOMPARE(filter->GetSampleTimeOfEach().last(), 1.5);

    // Another simulation's or viewer's time is not this filter's.
    emit simulations->SignalSimulationTimeChanged(kLineViewer + 1, Simulation());
    emit simulations->SignalSimulationTimeChanged(kLineViewer, Simulation() + 100);
    QCOMPARE(filter->GetSampleTimes(), QVector<double>{1.5});

    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    // Only the first step, at 0.5, is left. The viewer's move to 2.5 below must not reach a filter
    // that is no longer bound.
    filter->SetPropertyInt(QStringLiteral("TimeIndexMax"), 1);
    simulations->SetSimulationTime(kLineViewer, Simulation(), 2.5);
    QCOMPARE(filter->GetSampleTimes(), QVector<double>{0.5});
}

// ---- Saved bytes -------------------------------------------------------------------

void TestCoordinateLineDataFilter::saveThenLoad()
{
    AddSteps(3);
    CCoordinateLineDataFilter *filter = MakeFilter();
    filter->SetPropertyInt(QStringLiteral("LineDirection"), 1);
    // With the step of 4 set below, J takes 4, 8 and 12; steps 2 and 3 then make it 3 * 2 = 6
    // samples.
    filter->SetPropertyPointF(QStringLiteral("JRangeSlider"), QPointF(4, 12));
    filter->SetPropertyInt(QStringLiteral("JSkipValue"), 4);
    filter->SetPropertyInt(QStringLiteral("IValue"), 7);
    filter->SetPropertyInt(QStringLiteral("BindToCurrentTime"), 0);
    filter->SetPropertyInt(QStringLiteral("TimeIndexMin"), 2);
    // Limits column -3 to 4..9. Of the J values 4, 8 and 12 the last falls out, so 2 * 2 = 4
    // samples remain, the count checked after loading.
    filter->SetColumnRange(-3, QPointF(4, 9));
    const QByteArray bytes = filter->Save();

    // A new filter with default settings, so whatever matches below must have come from the bytes.
    auto *restored = new CCoordinateLineDataFilter(kLineViewer, Simulation(), kLineZone, true);
    QVERIFY(restored->Load(bytes, 1.0));
    QCOMPARE(LineIndexText(*restored), LineIndexText(*filter));
    QCOMPARE(restored->GetSampleTimeOfEach(), filter->GetSampleTimeOfEach());
    QCOMPARE(restored->GetRangeFilterColumnIds(), QVector<qint64>{-3});
    QCOMPARE(restored->GetPropertyInt(QStringLiteral("RemainingSamples"), -1), qint64(4));
    // Loading must also update the sheet: the step bounds show because the saved filter was not
    // bound to the current time.
    QVERIFY(IsShown(*restored, QStringLiteral("TimeIndexMin")));
}

void TestCoordinateLineDataFilter::corruptedBytesChangeNothing()
{
    CCoordinateLineDataFilter *source = MakeFilter();
    // I = 5 to 6 differs from the default range of the second filter, so a partly applied load
    // would show in its samples.
    source->SetPropertyPointF(QStringLiteral("IRangeSlider"), QPointF(5, 6));
    const QByteArray bytes = source->Save();
    CCoordinateLineDataFilter *filter = MakeFilter();
    const QString before = LineIndexText(*filter);
    // The same filter takes each shortened copy in turn, so it has to be unchanged after every
    // refused load and not just after the last.
    for (int cut : CutPoints(bytes.size(), 64, 64, 97)) {
        QVERIFY(!filter->Load(bytes.left(cut), 1.0));
        QCOMPARE(LineIndexText(*filter), before);
    }
}

void TestCoordinateLineDataFilter::restoredThroughTheManager()
{
    CCoordinateLineDataFilter *filter = MakeFilter();
    filter->SetPropertyInt(QStringLiteral("LineDirection"), 2);
    filter->SetPropertyInt(QStringLiteral("IValue"), 5);
    // Kept as text, because the filter is not used again once its manager is gone.
    const QString samples = LineIndexText(*filter);
    const QByteArray saved = m_manager->SaveDataFilters();

    // A plain assignment would build the new manager while the old one still existed; the reset
    // makes sure the two never overlap.
    m_manager.reset();
    m_manager = std::make_unique<CDataFilterManager>();
    QVERIFY(m_manager->LoadDataFilters(saved, {kLineViewer}, {kLineViewer}, 1.0));
    const QVector<CDataFilter *> filters = m_manager->GetDataFilters();
    QCOMPARE(filters.size(), 1);
    // The cast gives null for a filter of another class, so this also checks that the manager
    // restored the right type.
    auto *restored = qobject_cast<CCoordinateLineDataFilter *>(filters.first());
    QVERIFY(restored);
    QCOMPARE(restored->GetItemId(), kLineZone);
    QCOMPARE(LineIndexText(*restored), samples);
}

QTEST_MAIN(TestCoordinateLineDataFilter)
#include "tst_coordinatelinedatafilter.moc"
