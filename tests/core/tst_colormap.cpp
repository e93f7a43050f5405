// The predefined colormaps: their control points, their 1024-entry tables,
// the value-to-colour mapping and the colour bar.
//
// The tables of every map whose points follow from a formula, a fixed list or
// a published table are compared entry by entry with data/colormaps/golden.txt,
// written by data/colormaps/make_golden.py apart from the program's code.

#include "core/colormaps/colormap.h"
#include "core/colormaps/colormapnames.h"
#include "core/colormaps/colormappoints.h"

#include <QImage>
#include <QtTest>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// One block of the golden file. The index is a position in GetColormapNames(), which
// goldenTables() checks against the name read from the same line. Both colour lists hold opaque
// QRgb values, so they compare directly with what PointsOf() and TableOf() return.
struct SGoldenMap
{
    int index = -1;
    QString name;
    QVector<QRgb> points;
    QVector<QRgb> table;
};

// qRgb() keeps the low eight bits of each channel, so a control point of 256 would turn into 0
// here. A check of the raw range has to read the qint64 values themselves, as fixedTableShapes()
// does.
QRgb Rgb(qint64 r, qint64 g, qint64 b)
{
    return qRgb(int(r), int(g), int(b));
}

// Leaves the alpha byte out, so two colours compared through this text may differ in alpha and
// still match. In return a failed QCOMPARE prints readable channel values.
QString Text(QRgb rgb)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

// Indexes all three channels up to Count(), so they must be equally long; pointCounts() checks the
// length of each one separately.
QVector<QRgb> PointsOf(int index)
{
    const SColormapPoints points = GetColormapControlPoints(index);
    QVector<QRgb> rgb;
    for (int k = 0; k < points.Count(); ++k)
        rgb.append(Rgb(points.red[k], points.green[k], points.blue[k]));
    return rgb;
}

// Copies a map's table into QRgb values. The table is packed as red, green, blue with no padding,
// so entry k starts at byte 3 * k; entry 512, for example, starts at byte 1536.
QVector<QRgb> TableOf(int index)
{
    SColormap colormap;
    colormap.index = index;
    const unsigned char *bytes = colormap.GetTable();
    QVector<QRgb> rgb;
    for (int k = 0; k < SColormap::TableEntries; ++k)
        rgb.append(Rgb(bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]));
    return rgb;
}

// The flag accumulates: once false it stays false through later calls, so ReadGolden() can read a
// whole block and test it once. The stream status catches a missing or non-numeric value, the sign
// checks a negative one.
QRgb ReadRgb(QTextStream &in, bool &ok)
{
    int r = -1, g = -1, b = -1;
    in >> r >> g >> b;
    ok = ok && in.status() == QTextStream::Ok && r >= 0 && g >= 0 && b >= 0;
    return qRgb(r, g, b);
}

// Reads "map <index> <count> <name>" blocks; false on any malformed line.
bool ReadGolden(const QString &path, QVector<SGoldenMap> &maps)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList head = in.readLine().split(QLatin1Char(' '));
        // An empty last line ends the file normally. An empty line with more text after it falls
        // through to the header check and is an error.
        if (head.value(0).isEmpty() && in.atEnd())
            break;
        // A name may contain spaces, so four parts are the minimum, not the exact number. "map 17
        // 101 RGB LINEAR" splits into five, and joining from part 3 on restores "RGB LINEAR".
        if (head.size() < 4 || head[0] != QLatin1String("map"))
            return false;
        SGoldenMap map;
        bool ok = true, okCount = true;
        map.index = head[1].toInt(&ok);
        const int count = head[2].toInt(&okCount);
        map.name = head.mid(3).join(QLatin1Char(' '));
        // Two points are the least that give a map both ends. The upper bound stops a damaged
        // count from driving a very long read loop.
        if (!ok || !okCount || count < 2 || count > 1000)
            return false;
        for (int k = 0; k < count; ++k)
            map.points.append(ReadRgb(in, ok));
        for (int k = 0; k < SColormap::TableEntries; ++k)
            map.table.append(ReadRgb(in, ok));
        // The number reads stop right behind the last digit, so the rest of that line is still
        // unread. Without this call the next header read would return an empty string and the
        // block after it would be rejected.
        in.readLine();
        // Tested before the append, so a broken block is not added. Blocks read earlier stay in
        // the list even though the result is false.
        if (!ok)
            return false;
        maps.append(map);
    }
    return true;
}

// Names the first differing entry, so a failure says where the tables part.
QString FirstDifference(const QVector<QRgb> &actual, const QVector<QRgb> &expected)
{
    // Must come first: the loop below indexes both lists with the length of the actual one.
    if (actual.size() != expected.size())
        return QStringLiteral("%1 entries, expected %2").arg(actual.size()).arg(expected.size());
    for (int k = 0; k < actual.size(); ++k) {
        if (actual[k] != expected[k])
            return QStringLiteral("entry %1 is %2, expected %3").arg(k).arg(Text(actual[k]), Text(expected[k]));
    }
    return QString();
}

// Sets the alpha byte to 255, as qRgb() does, whatever the format of the image taken from the
// pixmap.
QRgb PixelOf(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000u;
}

} // namespace

// QtTest runs initTestCase() first and then the slots in the order declared, calling a slot once
// for each row of its _data partner. The golden data is the one piece of state they share; the
// other tests build their own SColormap objects.
class TestColormap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void names();
    void goldenTables_data();
    void goldenTables();
    void pointCounts_data();
    void pointCounts();
    void points_data();
    void points();
    void fixedTableShapes();
    void tableEntries_data();
    void tableEntries();
    void tableEndsArePoints();

    void defaults();
    void setRangeAndCopy();
    void tablesBuiltOnce();

    void getColor_data();
    void getColor();
    void getColorEmptyRange();

    void barPixmap_data();
    void barPixmap();
    void barPixmapRunsFromFirstPointUp();

    void indexOutOfRange_data();
    void indexOutOfRange();

private:
    // Filled once by initTestCase() and not changed afterwards. The rows of goldenTables() hold
    // positions in this list, not colormap indexes.
    QVector<SGoldenMap> m_golden;
};

// A failure here makes QtTest skip the other tests. The count of 15 notices a file that was cut
// between two blocks, which ReadGolden() alone would accept. With 18 maps in all, some have no
// golden block; pointCounts() and tableEndsArePoints() still cover those.
void TestColormap::initTestCase()
{
    QVERIFY(ReadGolden(QStringLiteral(VORNA_TEST_DATA_DIR "/colormaps/golden.txt"), m_golden));
    QCOMPARE(m_golden.size(), 15);
}

// A map is selected by its position in this list, so inserting or reordering names would change
// which map an index means. The lookups at 16 and -1 show that the spelling is case-sensitive.
void TestColormap::names()
{
    const QStringList &names = GetColormapNames();
    QCOMPARE(names.size(), 18);
    QCOMPARE(names[0], QStringLiteral("NASA1"));
    QCOMPARE(names.mid(5, 3), (QStringList{"RAINBOW", "BTY", "BTC"}));
    QCOMPARE(names[SColormap::DefaultIndex], QStringLiteral("RGB LINEAR"));
    QCOMPARE(names.indexOf(QStringLiteral("Viridis")), 16);
    QCOMPARE(names.indexOf(QStringLiteral("viridis")), -1);
    // Compares addresses: each call must hand out the same list object, so a reference kept from
    // one call refers to the list later calls use.
    QCOMPARE(&GetColormapNames(), &names);
}

void TestColormap::goldenTables_data()
{
    QTest::addColumn<int>("golden");
    for (int g = 0; g < m_golden.size(); ++g)
        QTest::newRow(qPrintable(m_golden[g].name)) << g;
}

// Checks name, control points and table in that order. A wrong point usually shifts table entries
// too, so testing the points first reports the cause before its effect. An index outside the name
// list gives an empty string from value() and fails at the first comparison.
void TestColormap::goldenTables()
{
    QFETCH(int, golden);
    const SGoldenMap &expected = m_golden[golden];
    QCOMPARE(GetColormapNames().value(expected.index), expected.name);

    const QString points = FirstDifference(PointsOf(expected.index), expected.points);
    QVERIFY2(points.isEmpty(), qPrintable(QStringLiteral("control points: ") + points));
    const QString table = FirstDifference(TableOf(expected.index), expected.table);
    QVERIFY2(table.isEmpty(), qPrintable(QStringLiteral("table: ") + table));
}

void TestColormap::pointCounts_data()
{
    QTest::addColumn<int>("map");
    QTest::addColumn<int>("count");
    // Ordered by colormap index, so a new map needs its count at the matching place. The last
    // value, 101, belongs to map 17, RGB LINEAR.
    const int counts[18] = {67, 81, 64, 64, 64, 255, 256, 255, 20, 3, 3, 3, 3, 255, 255, 255, 255, 101};
    for (int m = 0; m < 18; ++m)
        QTest::newRow(qPrintable(GetColormapNames()[m])) << m << counts[m];
}

void TestColormap::pointCounts()
{
    QFETCH(int, map);
    QFETCH(int, count);
    const SColormapPoints points = GetColormapControlPoints(map);
    QCOMPARE(points.red.size(), count);
    QCOMPARE(points.green.size(), count);
    QCOMPARE(points.blue.size(), count);
}

// Each row is map, point, red, green, blue. Ends and corners are listed with close neighbours
// where the steps are uneven: in RGB LINEAR green rises by 15 from point 24 to 25, but falls by 10
// from point 99 to 100.
void TestColormap::points_data()
{
    QTest::addColumn<int>("map");
    QTest::addColumn<int>("point");
    QTest::addColumn<QColor>("colour");
    struct SRow
    {
        int map, point, r, g, b;
    };
    const SRow rows[] = {
        {1, 0, 0, 0, 25}, {1, 9, 0, 1, 255}, {1, 80, 255, 255, 255},
        {2, 0, 255, 0, 0}, {2, 63, 255, 0, 23},
        {3, 0, 0, 0, 135}, {3, 63, 135, 0, 0},
        {4, 0, 10, 0, 0}, {4, 63, 255, 255, 255},
        {5, 0, 45, 0, 36}, {5, 16, 58, 10, 109}, {5, 32, 23, 69, 143}, {5, 64, 27, 115, 135},
        {5, 96, 40, 152, 113}, {5, 128, 72, 183, 77}, {5, 160, 177, 200, 80}, {5, 192, 254, 180, 134},
        {5, 224, 255, 201, 201}, {5, 254, 255, 255, 255},
        {6, 0, 7, 7, 254}, {6, 1, 23, 23, 252}, {6, 32, 88, 88, 217}, {6, 64, 116, 116, 201},
        {6, 96, 140, 140, 190}, {6, 128, 163, 163, 179}, {6, 160, 186, 186, 164}, {6, 192, 209, 209, 144},
        {6, 224, 232, 232, 112}, {6, 254, 253, 253, 28}, {6, 255, 254, 254, 13},
        {7, 0, 0, 0, 40}, {7, 32, 0, 66, 122}, {7, 64, 0, 114, 173}, {7, 96, 0, 160, 222},
        {7, 112, 2, 184, 248}, {7, 128, 20, 197, 255}, {7, 160, 85, 242, 255}, {7, 169, 104, 255, 255},
        {7, 192, 143, 255, 255}, {7, 224, 197, 255, 255}, {7, 254, 255, 255, 255},
        {8, 0, 0, 0, 0}, {8, 19, 255, 255, 255},
        {9, 1, 125, 0, 0}, {10, 1, 0, 125, 0}, {11, 1, 0, 0, 125}, {12, 1, 128, 128, 128},
        {13, 0, 0, 0, 3}, {13, 1, 0, 0, 4}, {13, 2, 0, 0, 6}, {13, 64, 80, 18, 123},
        {13, 128, 182, 54, 121}, {13, 192, 251, 136, 97}, {13, 254, 251, 250, 189},
        {14, 0, 0, 0, 3}, {14, 1, 0, 0, 4}, {14, 2, 0, 0, 6}, {14, 64, 87, 15, 109},
        {14, 128, 187, 55, 84}, {14, 192, 249, 142, 8}, {14, 254, 250, 253, 160},
        {15, 0, 12, 7, 134}, {15, 1, 16, 7, 135}, {15, 2, 19, 6, 137}, {15, 64, 126, 3, 167},
        {15, 128, 203, 71, 119}, {15, 192, 248, 149, 64}, {15, 254, 240, 246, 35},
        {16, 0, 68, 1, 84}, {16, 1, 68, 2, 85}, {16, 2, 68, 3, 87}, {16, 64, 58, 82, 139},
        {16, 128, 32, 144, 140}, {16, 192, 94, 201, 97}, {16, 254, 250, 230, 34},
        {17, 0, 0, 0, 255}, {17, 24, 0, 240, 255}, {17, 25, 0, 255, 255}, {17, 50, 0, 255, 0},
        {17, 75, 255, 255, 0}, {17, 99, 255, 10, 0}, {17, 100, 255, 0, 0},
    };
    for (const SRow &row : rows) {
        QTest::addRow("%s point %d", qPrintable(GetColormapNames()[row.map]), row.point)
            << row.map << row.point << QColor(row.r, row.g, row.b);
    }
}

void TestColormap::points()
{
    QFETCH(int, map);
    QFETCH(int, point);
    QFETCH(QColor, colour);
    const QVector<QRgb> points = PointsOf(map);
    // Ends the row with a failure instead of indexing past the list when a map has too few points.
    QVERIFY(point < points.size());
    QCOMPARE(Text(points[point]), Text(colour.rgb()));
}

// What the implementer's points of BTY and BTC must keep besides their rows.
void TestColormap::fixedTableShapes()
{
    const SColormapPoints bty = GetColormapControlPoints(6);
    QCOMPARE(bty.red, bty.green);

    const SColormapPoints btc = GetColormapControlPoints(7);
    // Points 0 to 111 have no red at all. The row {7, 112, 2, 184, 248} in points_data() is where
    // red begins, which the check after this loop repeats as a condition.
    for (int k = 0; k <= 111; ++k)
        QVERIFY2(btc.red[k] == 0, qPrintable(QStringLiteral("BTC point %1").arg(k)));
    QVERIFY(btc.red[112] > 0);

    for (int map : {5, 6, 7}) {
        const SColormapPoints points = GetColormapControlPoints(map);
        for (const QVector<qint64> *channel : {&points.red, &points.green, &points.blue}) {
            // Reads the raw qint64 values, because Rgb() would already have cut them to eight bits
            // and hidden a value outside 0 to 255.
            for (qint64 v : *channel)
                QVERIFY(v >= 0 && v <= 255);
        }
    }
}

// The expected entries show linear interpolation with the fraction cut off. Entry e of a map with
// n points lies at e * (n - 1) / 1023. GRAY entry 255 is at 0.4985 between 0 and 128, which gives
// 63.8 and is stored as 63. RGB LINEAR entry 255 is at 24.93, so green is 240 + 0.93 * 15 = 253.9,
// stored as 253.
void TestColormap::tableEntries_data()
{
    QTest::addColumn<int>("map");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QColor>("colour");
    const int gray = 12;
    const int grayEntries[][2] = {{0, 0}, {1, 0}, {255, 63}, {511, 127}, {512, 128}, {513, 128}, {1022, 254}, {1023, 255}};
    for (const auto &e : grayEntries)
        QTest::addRow("GRAY %d", e[0]) << gray << e[0] << QColor(e[1], e[1], e[1]);
    QTest::newRow("RED 512") << 9 << 512 << QColor(125, 0, 0);
    QTest::newRow("RGB LINEAR 255") << 17 << 255 << QColor(0, 253, 255);
    QTest::newRow("RGB LINEAR 513") << 17 << 513 << QColor(1, 255, 0);
}

void TestColormap::tableEntries()
{
    QFETCH(int, map);
    QFETCH(int, entry);
    QFETCH(QColor, colour);
    QCOMPARE(Text(TableOf(map)[entry]), Text(colour.rgb()));
}

// Entries 0 and 1023 must equal the first and last control point exactly. Because interpolation
// cuts fractions off, a last position just short of the final point would show up here as a
// channel one too low.
void TestColormap::tableEndsArePoints()
{
    for (int m = 0; m < GetColormapNames().size(); ++m) {
        const QVector<QRgb> points = PointsOf(m);
        const QVector<QRgb> table = TableOf(m);
        QVERIFY2(table.first() == points.first(), qPrintable(GetColormapNames()[m]));
        QVERIFY2(table.last() == points.last(), qPrintable(GetColormapNames()[m]));
    }
}

// The span starts as exactly 1.0, without the epsilon that SetRange() adds. The local range starts
// inverted, DBL_MAX to -DBL_MAX, so an ordinary value compared with both limits would replace
// both.
void TestColormap::defaults()
{
    const SColormap colormap;
    QCOMPARE(colormap.index, 17);
    QVERIFY(colormap.minimum == 0.0);
    QVERIFY(colormap.maximum == 1.0);
    QVERIFY(colormap.span == 1.0);
    QVERIFY(colormap.localMinimum == DBL_MAX);
    QVERIFY(colormap.localMaximum == -DBL_MAX);
    QVERIFY(!colormap.bindToLocal);
}

void TestColormap::setRangeAndCopy()
{
    SColormap colormap;
    colormap.SetRange({0.0, 1.0});
    // The span is maximum minus minimum plus DBL_EPSILON. That keeps it above zero for an empty
    // range such as 3.0 to 3.0, so dividing by it stays defined.
    QVERIFY(colormap.span == 1.0 + DBL_EPSILON);
    QVERIFY(colormap.span != 1.0);
    colormap.SetRange({-2.5, 7.5});
    QVERIFY(colormap.minimum == -2.5);
    QVERIFY(colormap.maximum == 7.5);
    // Doubles near 10 are eight epsilons apart, so this sum rounds back to 10.0. The added epsilon
    // can be seen only in the small spans tested before and after.
    QVERIFY(colormap.span == 10.0 + DBL_EPSILON);
    colormap.SetRange({3.0, 3.0});
    QVERIFY(colormap.span == DBL_EPSILON);
    QVERIFY(colormap.localMinimum == DBL_MAX);

    colormap.index = 4;
    colormap.localMinimum = -1.0;
    colormap.localMaximum = 2.0;
    colormap.bindToLocal = true;
    // Constructed first and assigned afterwards, so assignment is what must carry every member,
    // including the local range and the binding.
    SColormap copy;
    copy = colormap;
    QCOMPARE(copy.index, 4);
    QVERIFY(copy.minimum == 3.0 && copy.maximum == 3.0 && copy.span == DBL_EPSILON);
    QVERIFY(copy.localMinimum == -1.0 && copy.localMaximum == 2.0 && copy.bindToLocal);
}

// Tables are available without calling BuildTables() first. A later explicit call must neither
// move nor alter them, since pointers from GetTable() may still be held.
void TestColormap::tablesBuiltOnce()
{
    QVector<const unsigned char *> pointers;
    QVector<QByteArray> bytes;
    for (int m = 0; m < 18; ++m) {
        SColormap colormap;
        colormap.index = m;
        pointers.append(colormap.GetTable());
        // QByteArray copies the bytes here. A snapshot is needed because comparing the table with
        // itself after the rebuild would always succeed.
        bytes.append(QByteArray(reinterpret_cast<const char *>(colormap.GetTable()), SColormap::TableBytes));
    }
    SColormap again;
    SColormap::BuildTables();
    for (int m = 0; m < 18; ++m) {
        again.index = m;
        QCOMPARE(again.GetTable(), pointers[m]);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(again.GetTable()), SColormap::TableBytes), bytes[m]);
    }
}

void TestColormap::getColor_data()
{
    QTest::addColumn<int>("map");
    QTest::addColumn<double>("value");
    QTest::addColumn<QColor>("colour");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("RGB LINEAR 0") << 17 << 0.0 << QColor(255, 10, 0);
    QTest::newRow("RGB LINEAR 0.25") << 17 << 0.25 << QColor(243, 255, 0);
    QTest::newRow("RGB LINEAR 0.5") << 17 << 0.5 << QColor(0, 255, 5);
    QTest::newRow("RGB LINEAR 1") << 17 << 1.0 << QColor(0, 0, 255);
    QTest::newRow("RGB LINEAR -3 as 0") << 17 << -3.0 << QColor(255, 10, 0);
    QTest::newRow("RGB LINEAR -inf as 0") << 17 << -inf << QColor(255, 10, 0);
    QTest::newRow("RGB LINEAR 7 as 1") << 17 << 7.0 << QColor(0, 0, 255);
    QTest::newRow("RGB LINEAR inf as 1") << 17 << inf << QColor(0, 0, 255);
    QTest::newRow("RGB LINEAR NaN as 1") << 17 << nan << QColor(0, 0, 255);
    QTest::newRow("GRAY 0") << 12 << 0.0 << QColor(128, 128, 128);
    QTest::newRow("GRAY 0.5") << 12 << 0.5 << QColor(64, 64, 64);
    QTest::newRow("GRAY 1") << 12 << 1.0 << QColor(0, 0, 0);
    QTest::newRow("ZEBRA 0.5") << 8 << 0.5 << QColor(255, 255, 255);
}

void TestColormap::getColor()
{
    QFETCH(int, map);
    QFETCH(double, value);
    QFETCH(QColor, colour);
    SColormap colormap;
    colormap.index = map;
    // The local range and the binding do not take part.
    colormap.localMinimum = 100.0;
    // If the local range of 100 to 200 were used, every value from 0 to 1 would fall below it and
    // get the same colour.
    colormap.localMaximum = 200.0;
    colormap.bindToLocal = true;
    const QColor actual = colormap.GetColor(value);
    QCOMPARE(actual.alpha(), 255);
    QCOMPARE(Text(actual.rgb()), Text(colour.rgb()));
}

// With minimum and maximum both 0 the span is DBL_EPSILON. Value 0.0 then still maps to the low
// end, the last point but one, while 1.0 lies far above the range and is clamped to point 0.
void TestColormap::getColorEmptyRange()
{
    for (int m = 0; m < 18; ++m) {
        const QVector<QRgb> points = PointsOf(m);
        SColormap colormap;
        colormap.index = m;
        colormap.SetRange({0.0, 0.0});
        const QString name = GetColormapNames()[m];
        QVERIFY2(colormap.GetColor(0.0).rgb() == points[points.size() - 2], qPrintable(name));
        QVERIFY2(colormap.GetColor(1.0).rgb() == points[0], qPrintable(name));
    }
}

void TestColormap::barPixmap_data()
{
    QTest::addColumn<int>("height");
    for (int height : {2, 3, 10, 64, 257, 1000})
        QTest::addRow("height %d", height) << height;
}

// The top row must be exactly the last control point and the bottom row exactly the first, in both
// columns. Height 2 is the tightest case, since it has no rows in between.
void TestColormap::barPixmap()
{
    QFETCH(int, height);
    SColormap colormap;
    colormap.index = 12;
    const QPixmap pixmap = colormap.CreateBarPixmap(height);
    QCOMPARE(pixmap.size(), QSize(2, height));
    const QImage image = pixmap.toImage();
    for (int x = 0; x < 2; ++x) {
        QCOMPARE(Text(PixelOf(image, x, 0)), Text(qRgb(255, 255, 255)));
        QCOMPARE(Text(PixelOf(image, x, height - 1)), Text(qRgb(0, 0, 0)));
    }
}

// The bar climbs through the points in order: brightness falls from top to
// bottom for GRAY, and a multi-point map shows its inner points on the way.
void TestColormap::barPixmapRunsFromFirstPointUp()
{
    SColormap colormap;
    colormap.index = 12;
    const QImage gray = colormap.CreateBarPixmap(101).toImage();
    for (int y = 1; y < gray.height(); ++y)
        QVERIFY(qRed(gray.pixel(0, y)) <= qRed(gray.pixel(0, y - 1)));
    // Row 50 of 101 is the middle of the bar, where GRAY has its inner point of 128. The tolerance
    // of 2 allows for rounding while drawing.
    QVERIFY(qAbs(qRed(gray.pixel(0, 50)) - 128) <= 2);

    colormap.index = 17;
    const QImage linear = colormap.CreateBarPixmap(201).toImage();
    const QRgb top = linear.pixel(1, 0);
    const QRgb middle = linear.pixel(1, 100);
    const QRgb bottom = linear.pixel(1, 200);
    QCOMPARE(Text(top | 0xff000000u), Text(qRgb(255, 0, 0)));
    // Row 100 of 201 falls on point 50, pure green. A bar blended only from its two ends would
    // show a mix of red and blue here.
    QVERIFY(qGreen(middle) >= 250 && qRed(middle) <= 5 && qBlue(middle) <= 5);
    QCOMPARE(Text(bottom | 0xff000000u), Text(qRgb(0, 0, 255)));

    // A height of zero or less yields a null pixmap, so callers have to expect one.
    QVERIFY(colormap.CreateBarPixmap(0).isNull());
    QVERIFY(colormap.CreateBarPixmap(-5).isNull());
}

// Display files carry the index; a damaged one must not make any read leave
// the tables. Such an index colours as the default map.
void TestColormap::indexOutOfRange_data()
{
    // The valid indexes are 0 to 17, so -1 and 18 lie directly outside them. INT_MIN and INT_MAX
    // would expose a range check that calculates with the index and overflows.
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("18") << 18;
    QTest::newRow("1000") << 1000;
    QTest::newRow("INT_MIN") << INT_MIN;
    QTest::newRow("INT_MAX") << INT_MAX;
}

void TestColormap::indexOutOfRange()
{
    QFETCH(int, index);
    SColormap fallback;
    SColormap damaged;
    damaged.index = index;
    // Compares pointers: the default map's own table is returned, not a copy of it.
    QCOMPARE(damaged.GetTable(), fallback.GetTable());
    for (double value : {0.0, 0.3, 1.0})
        QCOMPARE(damaged.GetColor(value), fallback.GetColor(value));
    QCOMPARE(damaged.CreateBarPixmap(16).toImage(), fallback.CreateBarPixmap(16).toImage());
    // The fallback applies on reading only. The stored index stays as it was and is not corrected
    // in place.
    QCOMPARE(damaged.index, index);
}

// QPixmap needs a GUI application object, which this macro creates and the guiless variant does
// not.
QTEST_MAIN(TestColormap)
#include "tst_colormap.moc"
