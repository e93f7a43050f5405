// Bins over a list of boxes: every box a point lies in is listed in the
// point's bin, in list order, however the boxes spread and whatever the cap.
#include "grid/boxbins.h"

#include <QtTest>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

struct SBox
{
    double lo[3];
    double hi[3];
};

using BoxList = std::vector<SBox>;
using PointList = std::vector<std::array<double, 3>>;

SBox MakeBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return SBox{{x0, y0, z0}, {x1, y1, z1}};
}

bool Holds(const SBox &box, const std::array<double, 3> &p)
{
    for (int a = 0; a < 3; ++a)
        if (!(box.lo[a] <= p[a] && p[a] <= box.hi[a]))
            return false;
    return true;
}

// Random boxes of sides up to size in [0, span] per axis; flat axes have span 0.
BoxList RandomBoxes(int count, const double span[3], double size, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    BoxList boxes;
    for (int n = 0; n < count; ++n) {
        SBox box;
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = unit(random) * span[a];
            box.hi[a] = std::min(span[a], box.lo[a] + unit(random) * size);
        }
        boxes.push_back(box);
    }
    return boxes;
}

// Every box's corners and centre, and random points over and around the
// boxes' finite sides.
PointList ProbePoints(const BoxList &boxes, unsigned seed)
{
    PointList points;
    double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {1.0, 1.0, 1.0};
    for (const SBox &box : boxes) {
        for (int c = 0; c < 8; ++c)
            points.push_back({(c & 1) ? box.hi[0] : box.lo[0], (c & 2) ? box.hi[1] : box.lo[1],
                              (c & 4) ? box.hi[2] : box.lo[2]});
        points.push_back({0.5 * (box.lo[0] + box.hi[0]), 0.5 * (box.lo[1] + box.hi[1]), 0.5 * (box.lo[2] + box.hi[2])});
        for (int a = 0; a < 3; ++a) {
            if (std::isfinite(box.lo[a]))
                lo[a] = std::min(lo[a], box.lo[a]);
            if (std::isfinite(box.hi[a]))
                hi[a] = std::max(hi[a], box.hi[a]);
        }
    }
    std::mt19937 random(seed);
    for (int n = 0; n < 2000; ++n) {
        std::array<double, 3> p;
        for (int a = 0; a < 3; ++a)
            p[a] = std::uniform_real_distribution<double>(lo[a] - 0.25 * (hi[a] - lo[a]),
                                                          hi[a] + 0.25 * (hi[a] - lo[a]))(random);
        points.push_back(p);
    }
    const double inf = std::numeric_limits<double>::infinity();
    points.push_back({inf, -inf, 0.0});
    points.push_back({-1e300, 1e300, 1e-300});
    return points;
}

// The boxes holding each point, in order, are those its bin lists and
// holds; a bin lists its boxes in rising order. Returns false on a miss.
bool MatchesPlainSearch(const CBoxBins &bins, const BoxList &boxes, const PointList &points)
{
    for (const auto &p : points) {
        std::vector<qint32> expected, listed;
        for (size_t n = 0; n < boxes.size(); ++n)
            if (Holds(boxes[n], p))
                expected.push_back(qint32(n));
        quint32 begin = 0, end = 0;
        bins.EntriesAt(p[0], p[1], p[2], begin, end);
        qint32 previous = -1;
        for (quint32 e = begin; e < end; ++e) {
            const qint32 n = bins.Item(e);
            if (n <= previous || n >= qint32(boxes.size()))
                return false;
            previous = n;
            if (Holds(boxes[size_t(n)], p))
                listed.push_back(n);
        }
        if (listed != expected)
            return false;
    }
    return true;
}

CBoxBins Build(const BoxList &boxes, double perBox, qint64 maxEntries)
{
    CBoxBins bins;
    bins.Build(boxes.empty() ? nullptr : boxes.front().lo, sizeof(SBox), qint64(boxes.size()), perBox, maxEntries);
    return bins;
}

} // namespace

Q_DECLARE_METATYPE(BoxList)

class TestBoxBins : public QObject
{
    Q_OBJECT

private slots:
    void listsEveryHoldingBoxInOrder_data();
    void listsEveryHoldingBoxInOrder();
    void capMakesBinsCoarser();
};

void TestBoxBins::listsEveryHoldingBoxInOrder_data()
{
    QTest::addColumn<BoxList>("boxes");
    QTest::addColumn<int>("minBins"); // bins the layout should at least make

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double cube[3] = {10.0, 10.0, 10.0};
    const double flatZ[3] = {10.0, 10.0, 0.0};
    const double line[3] = {0.0, 100.0, 0.0};
    QTest::newRow("no boxes") << BoxList() << 1;
    QTest::newRow("one point box") << BoxList{MakeBox(1, 2, 3, 1, 2, 3)} << 1;
    QTest::newRow("scattered boxes") << RandomBoxes(500, cube, 1.5, 1) << 100;
    QTest::newRow("large overlapping boxes") << RandomBoxes(300, cube, 8.0, 2) << 1;
    QTest::newRow("flat along z") << RandomBoxes(400, flatZ, 1.0, 3) << 100;
    QTest::newRow("along a line") << RandomBoxes(200, line, 2.0, 4) << 50;
    // Identical boxes must all stay listed, in order.
    QTest::newRow("repeated box") << BoxList(5, MakeBox(0, 0, 0, 1, 1, 1)) << 1;
    BoxList mixed = RandomBoxes(200, cube, 1.0, 5);
    mixed[3] = MakeBox(2, 2, 2, 1, 3, 3);             // inverted: holds nothing
    mixed[7] = MakeBox(-inf, 4, 4, 0.5, 5, 5);        // unbounded below
    mixed[11] = MakeBox(1, 1, 1, 2, inf, 2);          // unbounded above
    mixed[13] = MakeBox(nan, 1, 1, 2, 2, 2);          // NaN side: holds nothing
    mixed[17] = MakeBox(-inf, -inf, -inf, inf, inf, inf);
    QTest::newRow("empty, infinite and NaN boxes") << mixed << 1; // infinite sides keep one bin an axis
    QTest::newRow("only unbounded boxes")
        << BoxList{MakeBox(-inf, 0, 0, inf, 1, 1), MakeBox(0, -inf, 0, 1, inf, 1), MakeBox(-inf, -inf, -inf, inf, inf, inf)}
        << 1;
    QTest::newRow("only empty boxes") << BoxList{MakeBox(1, 0, 0, 0, 1, 1), MakeBox(nan, nan, nan, nan, nan, nan)} << 1;
}

void TestBoxBins::listsEveryHoldingBoxInOrder()
{
    QFETCH(BoxList, boxes);
    QFETCH(int, minBins);
    const CBoxBins bins = Build(boxes, 16.0, std::numeric_limits<qint64>::max());
    QVERIFY(qint64(bins.BinCount(0)) * bins.BinCount(1) * bins.BinCount(2) >= minBins);
    QVERIFY(MatchesPlainSearch(bins, boxes, ProbePoints(boxes, 7)));
    // A NaN coordinate is filed in the first bin along its axis.
    QCOMPARE(bins.Bin(0, std::numeric_limits<double>::quiet_NaN()), 0);
}

void TestBoxBins::capMakesBinsCoarser()
{
    const double cube[3] = {10.0, 10.0, 10.0};
    const BoxList boxes = RandomBoxes(2000, cube, 3.0, 9);
    const PointList points = ProbePoints(boxes, 11);
    const CBoxBins fine = Build(boxes, 1e9, std::numeric_limits<qint64>::max());
    QVERIFY(MatchesPlainSearch(fine, boxes, points));
    QVERIFY(fine.EntryCount() > 4 * 2000);
    // Per box and in all: both caps hold, on coarser bins with the same answers.
    for (const auto &cap : {std::make_pair(4.0, std::numeric_limits<qint64>::max()), std::make_pair(1e9, qint64(6000))}) {
        const CBoxBins coarse = Build(boxes, cap.first, cap.second);
        QVERIFY(coarse.EntryCount() <= std::min(cap.first * 2000, double(cap.second)));
        QVERIFY(coarse.BinCount(0) < fine.BinCount(0));
        QVERIFY(MatchesPlainSearch(coarse, boxes, points));
    }
    // A cap below one entry a box leaves one bin listing every box once.
    const CBoxBins single = Build(boxes, 0.5, 10);
    QCOMPARE(single.BinCount(0) * single.BinCount(1) * single.BinCount(2), 1);
    QCOMPARE(single.EntryCount(), qint64(2000));
    QVERIFY(MatchesPlainSearch(single, boxes, points));
}

QTEST_GUILESS_MAIN(TestBoxBins)
#include "tst_boxbins.moc"
