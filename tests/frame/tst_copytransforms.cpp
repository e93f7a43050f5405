/*
 * Checks the matrix lists that place mirrored and rotated copies, and the JSON form of the
 * settings behind them. Each list test is data-driven: a _data slot fills rows of settings and
 * expected matrices, and the slot of the same name builds the list and hands both to CompareLists.
 * The comparison goes entry by entry, so the order of the copies is part of what is tested. The
 * JSON tests compare whole objects or whole settings, and what the writers produce is also read
 * back.
 */
#include "frame/copytransforms.h"

#include <QJsonDocument>
#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(SMirrorSettings)
Q_DECLARE_METATYPE(SPeriodicSettings)

namespace
{

// Expected matrices are built with Qt's own matrix operations, independently
// of the double-precision path under test.
QMatrix4x4 Mirror(int axis, float offset)
{
    // Qt multiplies each further operation on the right, so the matrix is translation times scale
    // and a point is scaled first. The coordinate becomes -x and then gains 2 * offset: with
    // offset 2, 7.5 goes to -7.5 + 4 = -3.5.
    QMatrix4x4 m;
    QVector3D shift;
    shift[axis] = 2.0f * offset;
    m.translate(shift);
    QVector3D scale(1.0f, 1.0f, 1.0f);
    scale[axis] = -1.0f;
    m.scale(scale);
    return m;
}

// Takes degrees, as QMatrix4x4::rotate does, while CopyRotationMatrix is called with radians. The
// axis is 0, 1 or 2 and picks the unit vector to turn about.
QMatrix4x4 Rot(int axis, float degrees)
{
    QMatrix4x4 m;
    QVector3D a;
    a[axis] = 1.0f;
    m.rotate(degrees, a);
    return m;
}

const QMatrix4x4 I;

// A failed QCOMPARE or QFAIL returns from this helper, not from the slot that called it, so the
// slots call it as their last statement. The sizes are compared first because the loop indexes
// both lists.
void CompareLists(const TransformList &actual, const TransformList &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // The tolerance is absolute because many entries should be 0, where a relative one
                // leaves no room. It absorbs the rounding between float operations and values
                // computed in double.
                if (std::abs(actual.at(i)(r, c) - expected.at(i)(r, c)) > 2e-6f) {
                    QFAIL(qPrintable(QStringLiteral("entry %1 differs at (%2, %3): %4 instead of %5")
                                         .arg(i).arg(r).arg(c)
                                         .arg(double(actual.at(i)(r, c)))
                                         .arg(double(expected.at(i)(r, c)))));
                }
            }
        }
    }
}

SMirrorSettings MirrorOf(bool x, bool y, bool z, double ox = 0.0, double oy = 0.0, double oz = 0.0)
{
    SMirrorSettings m;
    m.mirrorX = x;
    m.mirrorY = y;
    m.mirrorZ = z;
    m.offsetX = ox;
    m.offsetY = oy;
    m.offsetZ = oz;
    return m;
}

SPeriodicSettings PeriodicOf(bool x, qint64 nx, bool y, qint64 ny, bool z, qint64 nz)
{
    SPeriodicSettings p;
    p.periodicX = x;
    p.sectorX = nx;
    p.periodicY = y;
    p.sectorY = ny;
    p.periodicZ = z;
    p.sectorZ = nz;
    return p;
}

} // namespace

class TestCopyTransforms : public QObject
{
    Q_OBJECT

private slots:
    void mirrorMapsPoints();
    void mirrorList_data();
    void mirrorList();
    void periodicList_data();
    void periodicList();
    void displayExtension_data();
    void displayExtension();
    void defaultsAreOffAndFour();
    void mirrorToJson_data();
    void mirrorToJson();
    void mirrorFromJson_data();
    void mirrorFromJson();
    void periodicToJson_data();
    void periodicToJson();
    void periodicFromJson_data();
    void periodicFromJson();
};

void TestCopyTransforms::mirrorMapsPoints()
{
    // A point's coordinate on the mirrored axis becomes 2o - x.
    const QMatrix4x4 m = CopyMirrorMatrix(1, 2.0);
    // With the plane at y = 2, 1 becomes 4 - 1 = 3 and 7.5 becomes 4 - 7.5 = -3.5, while x and z
    // stay.
    QCOMPARE(m.map(QVector3D(1.0f, 1.0f, 5.0f)), QVector3D(1.0f, 3.0f, 5.0f));
    QCOMPARE(m.map(QVector3D(-2.0f, 7.5f, 0.0f)), QVector3D(-2.0f, -3.5f, 0.0f));
    // About Z a positive angle turns x towards y.
    const QVector3D turned = CopyRotationMatrix(2, 3.141592653589793 / 2.0).map(QVector3D(1.0f, 0.0f, 0.0f));
    QVERIFY(qAbs(turned.x()) < 1e-6f);
    QVERIFY(qAbs(turned.y() - 1.0f) < 1e-6f);
}

void TestCopyTransforms::mirrorList_data()
{
    QTest::addColumn<SMirrorSettings>("mirror");
    QTest::addColumn<TransformList>("expected");

    QTest::newRow("none") << SMirrorSettings() << TransformList{I};
    QTest::newRow("y at 2") << MirrorOf(false, true, false, 0.0, 2.0) << TransformList{I, Mirror(1, 2.0f)};
    QTest::newRow("x and z at 0")
        << MirrorOf(true, false, true)
        << TransformList{I, Mirror(0, 0.0f), Mirror(2, 0.0f), Mirror(0, 0.0f) * Mirror(2, 0.0f)};
    QTest::newRow("x and y offset")
        << MirrorOf(true, true, false, 1.5, -3.0)
        << TransformList{I, Mirror(0, 1.5f), Mirror(1, -3.0f), Mirror(0, 1.5f) * Mirror(1, -3.0f)};
    // The expected list doubles with each axis that is on. Its index reads as bits with x = 1, y =
    // 2 and z = 4, so entry 5 is x * z and entry 7 is x * y * z.
    const QMatrix4x4 x = Mirror(0, 1.0f), y = Mirror(1, 2.0f), z = Mirror(2, 3.0f);
    QTest::newRow("all three")
        << MirrorOf(true, true, true, 1.0, 2.0, 3.0)
        << TransformList{I, x, y, x * y, z, x * z, y * z, x * y * z};
}

void TestCopyTransforms::mirrorList()
{
    QFETCH(SMirrorSettings, mirror);
    QFETCH(TransformList, expected);
    CompareLists(BuildMirrorTransformList(mirror), expected);
}

void TestCopyTransforms::periodicList_data()
{
    QTest::addColumn<SMirrorSettings>("mirror");
    QTest::addColumn<SPeriodicSettings>("periodic");
    QTest::addColumn<TransformList>("expected");

    QTest::newRow("z in four")
        << SMirrorSettings() << PeriodicOf(false, 4, false, 4, true, 4)
        << TransformList{I, Rot(2, 90.0f), Rot(2, 180.0f), Rot(2, 270.0f)};

    // The mirror list {I, mx} is the base, and all of it is repeated for one rotation step before
    // the next step starts, giving 2 * 3 = 6 entries. The rotation stands on the right, so a point
    // is turned first and mirrored second; r * mx is a different matrix and would fail the
    // comparison.
    const QMatrix4x4 mx = Mirror(0, 0.0f);
    const QMatrix4x4 r = Rot(2, 120.0f);
    QTest::newRow("mirror x, z in three")
        << MirrorOf(true, false, false) << PeriodicOf(false, 4, false, 4, true, 3)
        << TransformList{I, mx, I * r, mx * r, I * r * r, mx * r * r};

    // The three x rotations come first and are then repeated with the y rotation on the right, 3 *
    // 2 = 6 entries. Entry 4 is rx * ry, which turns a point about y before x.
    const QMatrix4x4 rx = Rot(0, 120.0f);
    const QMatrix4x4 ry = Rot(1, 180.0f);
    QTest::newRow("x in three then y in two")
        << SMirrorSettings() << PeriodicOf(true, 3, true, 2, false, 4)
        << TransformList{I, rx, rx * rx, ry, rx * ry, rx * rx * ry};

    QTest::newRow("flag off ignores count")
        << SMirrorSettings() << PeriodicOf(false, 6, false, 6, false, 6) << TransformList{I};
    // One copy is the original itself, and zero or fewer gives no usable step angle, so these rows
    // expect just the mirror list. The smallest qint64 is included because negating it would
    // overflow.
    for (const qint64 n : {qint64(1), qint64(0), qint64(-3), std::numeric_limits<qint64>::min()}) {
        QTest::newRow(qPrintable(QStringLiteral("count %1 adds nothing").arg(n)))
            << MirrorOf(true, false, false) << PeriodicOf(false, 4, false, 4, true, n)
            << TransformList{I, mx};
    }
    // Counts from a file that would give millions of copies add none, while
    // the other axes still apply.
    for (const qint64 n : {qint64(1) << 40, std::numeric_limits<qint64>::max(), qint64(kMaxCopyTransforms) + 1}) {
        // The x axis contributes no rotations at all here, rather than a list cut to
        // kMaxCopyTransforms. z still adds its half turn, 360 / 2 = 180 degrees, which leaves two
        // entries.
        QTest::newRow(qPrintable(QStringLiteral("count %1 is bounded").arg(n)))
            << SMirrorSettings() << PeriodicOf(true, n, false, 4, true, 2)
            << TransformList{I, Rot(2, 180.0f)};
    }
}

void TestCopyTransforms::periodicList()
{
    QFETCH(SMirrorSettings, mirror);
    QFETCH(SPeriodicSettings, periodic);
    QFETCH(TransformList, expected);
    CompareLists(BuildPeriodicTransformList(mirror, periodic), expected);
}

void TestCopyTransforms::displayExtension_data()
{
    QTest::addColumn<DVector3D>("extension");
    QTest::addColumn<TransformList>("expected");

    // The vector packs mode, axis and a value: mode 0 adds no copy, mode 1 mirrors with the value
    // as offset, and mode 2 rotates with the value as count.
    QTest::newRow("mode 0") << DVector3D(0.0, 1.0, 5.0) << TransformList{I};
    QTest::newRow("mirror y at 2") << DVector3D(1.0, 1.0, 2.0) << TransformList{I, Mirror(1, 2.0f)};
    // The axis is cut toward zero, so 2.9 means 2, which is z.
    QTest::newRow("mirror axis truncated") << DVector3D(1.0, 2.9, -1.0) << TransformList{I, Mirror(2, -1.0f)};
    QTest::newRow("rotate count 1") << DVector3D(2.0, 2.0, 1.0) << TransformList{I};
    TransformList six{I};
    for (int k = 1; k < 6; ++k)
        six.append(Rot(0, 60.0f * k));
    QTest::newRow("rotate x count 6") << DVector3D(2.0, 0.0, 6.0) << six;
    QTest::newRow("rotate count truncated") << DVector3D(2.0, 1.0, 3.7)
                                            << TransformList{I, Rot(1, 120.0f), Rot(1, 240.0f)};
    // Unlike the axis and the count, the mode is not truncated, so 1.5 is not taken for a mirror.
    QTest::newRow("mode 1.5") << DVector3D(1.5, 0.0, 2.0) << TransformList{I};
    // Converting NaN, infinity or a double beyond the integer range to an integer is undefined in
    // C++, so such values have to be turned away before a cast. The rows expect the identity
    // alone.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = std::numeric_limits<double>::max();
    QTest::newRow("mode NaN") << DVector3D(nan, 0.0, 2.0) << TransformList{I};
    QTest::newRow("axis NaN") << DVector3D(1.0, nan, 2.0) << TransformList{I};
    QTest::newRow("axis 3") << DVector3D(2.0, 3.0, 4.0) << TransformList{I};
    QTest::newRow("axis negative") << DVector3D(1.0, -1.0, 4.0) << TransformList{I};
    QTest::newRow("axis huge") << DVector3D(2.0, huge, 4.0) << TransformList{I};
    QTest::newRow("count huge") << DVector3D(2.0, 2.0, huge) << TransformList{I};
    QTest::newRow("count NaN") << DVector3D(2.0, 2.0, nan) << TransformList{I};
    QTest::newRow("count infinite")
        << DVector3D(2.0, 2.0, std::numeric_limits<double>::infinity()) << TransformList{I};
}

void TestCopyTransforms::displayExtension()
{
    QFETCH(DVector3D, extension);
    QFETCH(TransformList, expected);
    CompareLists(BuildDisplayExtensionTransformList(extension), expected);
}

void TestCopyTransforms::defaultsAreOffAndFour()
{
    const SPeriodicSettings p;
    QVERIFY(!p.periodicX && !p.periodicY && !p.periodicZ);
    QCOMPARE(p.sectorX, qint64(4));
    QCOMPARE(p.sectorY, qint64(4));
    QCOMPARE(p.sectorZ, qint64(4));
    const SMirrorSettings m;
    QVERIFY(!m.mirrorX && !m.mirrorY && !m.mirrorZ);
    QCOMPARE(m.offsetX + m.offsetY + m.offsetZ, 0.0);
}

namespace
{
// Text that does not parse, or whose top level is not an object, gives an empty object without an
// error, so the literals must be valid JSON.
QJsonObject JsonText(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}
} // namespace

void TestCopyTransforms::mirrorToJson_data()
{
    QTest::addColumn<SMirrorSettings>("mirror");
    QTest::addColumn<QJsonObject>("expected");
    QTest::newRow("defaults: every key, false and 0")
        << SMirrorSettings()
        << JsonText(R"({"mirrorX": false, "mirrorY": false, "mirrorZ": false,
                        "offsetX": 0, "offsetY": 0, "offsetZ": 0})");
    // 1e-300 would become 0 in a float, so this row holds the offsets to double precision. offsetY
    // is written although mirrorY is false.
    QTest::newRow("each axis its own")
        << MirrorOf(true, false, true, 1.5, -2.25, 1e-300)
        << JsonText(R"({"mirrorX": true, "mirrorY": false, "mirrorZ": true,
                        "offsetX": 1.5, "offsetY": -2.25, "offsetZ": 1e-300})");
}

void TestCopyTransforms::mirrorToJson()
{
    QFETCH(SMirrorSettings, mirror);
    QFETCH(QJsonObject, expected);
    QCOMPARE(mirror.ToJson(), expected);
    QCOMPARE(SMirrorSettings::FromJson(mirror.ToJson()), mirror);
}

void TestCopyTransforms::mirrorFromJson_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<SMirrorSettings>("expected");
    QTest::newRow("empty: defaults") << QJsonObject() << SMirrorSettings();
    QTest::newRow("flags only") << JsonText(R"({"mirrorY": true})") << MirrorOf(false, true, false);
    QTest::newRow("offsets only") << JsonText(R"({"offsetZ": -3.5, "offsetX": 2})")
                                  << MirrorOf(false, false, false, 2.0, 0.0, -3.5);
    QTest::newRow("wrong types read as missing")
        << JsonText(R"({"mirrorX": 1, "mirrorZ": "true", "offsetY": "4"})") << SMirrorSettings();
    QTest::newRow("other keys ignored") << JsonText(R"({"X": true, "mirror.X": true, "offset": 2})")
                                        << SMirrorSettings();
}

void TestCopyTransforms::mirrorFromJson()
{
    QFETCH(QJsonObject, json);
    QFETCH(SMirrorSettings, expected);
    QCOMPARE(SMirrorSettings::FromJson(json), expected);
}

void TestCopyTransforms::periodicToJson_data()
{
    QTest::addColumn<SPeriodicSettings>("periodic");
    QTest::addColumn<QJsonObject>("expected");
    QTest::newRow("defaults: every key, false and 4")
        << SPeriodicSettings()
        << JsonText(R"({"periodicX": false, "periodicY": false, "periodicZ": false,
                        "sectorX": 4, "sectorY": 4, "sectorZ": 4})");
    // The count 6 is written while periodicX is off, so switching an axis off does not lose its
    // count. A count of 1 is kept too.
    QTest::newRow("each axis its own")
        << PeriodicOf(false, 6, true, 12, true, 1)
        << JsonText(R"({"periodicX": false, "periodicY": true, "periodicZ": true,
                        "sectorX": 6, "sectorY": 12, "sectorZ": 1})");
}

void TestCopyTransforms::periodicToJson()
{
    QFETCH(SPeriodicSettings, periodic);
    QFETCH(QJsonObject, expected);
    QCOMPARE(periodic.ToJson(), expected);
    QCOMPARE(SPeriodicSettings::FromJson(periodic.ToJson()), periodic);
}

void TestCopyTransforms::periodicFromJson_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<SPeriodicSettings>("expected");
    QTest::newRow("empty: defaults") << QJsonObject() << SPeriodicSettings();
    QTest::newRow("flags only") << JsonText(R"({"periodicZ": true})") << PeriodicOf(false, 4, false, 4, true, 4);
    // 4.9 becomes 4, -2.7 becomes -2 and not -3, and 0.5 becomes 0. The reader keeps such small
    // counts; it is BuildPeriodicTransformList that lets them add nothing.
    QTest::newRow("fractions truncated toward zero")
        << JsonText(R"({"sectorX": 4.9, "sectorY": -2.7, "sectorZ": 0.5})")
        << PeriodicOf(false, 4, false, -2, false, 0);
    QTest::newRow("wrong types read as missing")
        << JsonText(R"({"periodicX": "yes", "sectorY": "8", "sectorZ": null})") << SPeriodicSettings();
    // Far outside the 64-bit range, still a count and no undefined cast.
    QTest::newRow("huge counts kept in range")
        << JsonText(R"({"sectorX": 1e300, "sectorY": -1e300})")
        << PeriodicOf(false, qint64(9.2e18), false, -qint64(9.2e18), false, 4);
    // 9007199254740992 is 2^53. Up to there a double represents every whole number exactly, so the
    // count arrives unchanged.
    QTest::newRow("largest exact count") << JsonText(R"({"sectorX": 9007199254740992})")
                                         << PeriodicOf(false, 9007199254740992LL, false, 4, false, 4);
}

void TestCopyTransforms::periodicFromJson()
{
    QFETCH(QJsonObject, json);
    QFETCH(SPeriodicSettings, expected);
    QCOMPARE(SPeriodicSettings::FromJson(json), expected);
}

QTEST_GUILESS_MAIN(TestCopyTransforms)
#include "tst_copytransforms.moc"
