// The colour-bar legend's defaults, state bytes and copy rules. The bytes are
// checked against data/annotation/legend.hex, laid out by hand.

#include "annotationdoubles.h"
#include "hexfixture.h"

#include "core/annotation.h"

#include <QDataStream>
#include <QtTest>

#include <climits>

namespace
{
// Offsets into legend.hex (see its comments).
const int kBaseVisibleAt = 4;
// One byte for the style, with the brush's colour following directly at 9.
const int kBaseBrushStyleAt = 8;
const int kBaseBrushColorAt = 9;
// The base state fills bytes 4 to 108, which is 105 bytes behind its four-byte length. An offset
// that moves here also changes the length used by the "base cut short" row.
const int kDrawableIdAt = 109;
// The eight-byte id ends at 117, and the 64 bytes up to here are the size of four rectangles of 16
// bytes each.
const int kLabelRectCountAt = 181;
// The count's four bytes and three rectangles of 16 bytes end at 233, and one more byte precedes
// the text.
const int kTitleTextAt = 234;
// "Mach" takes a four-byte length and four UTF-16 units of two bytes, 12 in all, which leads from
// 234 to 246.
const int kTitleFontAt = 246;
const int kTitleFamiliesAt = 307;
const int kTitleColorAt = 337;
const int kLabelCountAt = 440;
// Stored in eight bytes although the getter returns an int, which is why a value above 32 bits has
// a test row of its own.
const int kExponentialAt = 570;
const int kDecimalsAt = 578;
// The last field: two four-byte numbers, ending at the fixture's 594 bytes.
const int kBarSizeAt = 586;

QByteArray Fixture()
{
    return ReadHexFile(QStringLiteral(VORNA_TEST_DATA_DIR "/annotation/legend.hex"));
}

// QDataStream writes big-endian unless told otherwise. The temporary stream is gone at the end of
// its statement, so the bytes are complete when they are returned.
QByteArray BigEndian32(quint32 value)
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << value;
    return bytes;
}

QByteArray BigEndian64(qint64 value)
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << value;
    return bytes;
}

// Works on its own copy and overwrites as many bytes as it puts in, so the size and the offsets of
// all other fields stay as they were.
QByteArray Patched(QByteArray bytes, int at, const QByteArray &with)
{
    return bytes.replace(at, with.size(), with);
}

// A legend laid out once over a drawable, so that its layout is clean and
// its shown subtitle set.
void LayOut(CAnnotationContextDouble &context, CAnnotationColormap &legend, const QString &subtitle)
{
    // Files the drawable under 7, the id that the fixture also holds, so a legend loaded from the
    // fixture refers to it as well. Inserting again for a second legend replaces the entry.
    context.m_drawables.insert(7, ColouredDrawable());
    legend.SetDrawableId(7);
    legend.SetSubtitleText(subtitle);
    // No Layout() call is needed: the setters above are expected to leave the layout clean. A
    // check that fails here returns from this helper alone, and the calling test runs on although
    // it is marked as failed.
    QVERIFY(!legend.IsLayoutDirty());
    QCOMPARE(legend.GetShownSubtitle(), subtitle);
}
} // namespace

class TestAnnotationState : public QObject
{
    Q_OBJECT

private slots:
    void newLegend();
    void fixtureLoadsAndSavesBack();
    void saveAndLoadKeepEveryStoredField();
    void copiesLeaveLayoutStateBehind();
    void badBytesLeaveLegendUnchanged_data();
    void badBytesLeaveLegendUnchanged();
    void outOfRangeValuesAreHeldOnLoad_data();
    void outOfRangeValuesAreHeldOnLoad();
    void baseStateRoundTrip();
};

void TestAnnotationState::newLegend()
{
    const CAnnotationColormap legend;
    QVERIFY(!legend.IsVisible());
    QVERIFY(!legend.IsHighlighted());
    QVERIFY(!legend.HasBackground());
    QVERIFY(!legend.HasBorder());
    QCOMPARE(legend.GetBackgroundBrush(), QBrush(Qt::white, Qt::SolidPattern));
    QCOMPARE(legend.GetPosition(), QPoint(50, 50));
    QCOMPARE(legend.GetSize(), QSize(0, 0));
    QVERIFY(legend.IsEnabled());
    QCOMPARE(legend.GetDrawableId(), qint64(-1));
    // Nothing has been laid out yet, so the legend is dirty and has neither a frame nor label
    // rectangles.
    QVERIFY(legend.IsLayoutDirty());
    QVERIFY(legend.GetRect().isNull());
    QVERIFY(legend.GetLabelRects().isEmpty());
    QVERIFY(legend.IsTitleShown() && legend.IsSubtitleShown() && legend.AreLabelsShown());
    QVERIFY(legend.GetTitleText().isEmpty() && legend.GetSubtitleText().isEmpty());
    QCOMPARE(legend.GetTitleFont(), QFont());
    QCOMPARE(legend.GetLabelColor(), QColor(Qt::black));
    QCOMPARE(legend.GetLabelCount(), qint64(2));
    QCOMPARE(legend.GetExponential(), 0);
    QCOMPARE(legend.GetDecimals(), qint64(3));
    QCOMPARE(legend.GetBarSize(), QSize(40, 200));
}

void TestAnnotationState::fixtureLoadsAndSavesBack()
{
    const QByteArray bytes = Fixture();
    QCOMPARE(bytes.size(), 594);
    CAnnotationColormap legend;
    QVERIFY(legend.Load(bytes));

    QVERIFY(legend.IsVisible());
    QVERIFY(legend.IsHighlighted());
    QVERIFY(!legend.HasBackground());
    QVERIFY(legend.HasBorder());
    QCOMPARE(legend.GetBackgroundBrush(), QBrush(QColor(0x11, 0x22, 0x33), Qt::SolidPattern));
    QCOMPARE(legend.GetPosition(), QPoint(60, 70));
    QCOMPARE(legend.GetSize(), QSize(120, 260));
    QVERIFY(!legend.IsEnabled());

    QCOMPARE(legend.GetDrawableId(), qint64(7));
    // Corners are inclusive, so this is 130 by 270 pixels: the 120 by 260 at (60, 70) with five
    // pixels added on each side.
    QCOMPARE(legend.GetRect(), QRect(QPoint(55, 65), QPoint(184, 334)));
    QCOMPARE(legend.GetBarRect(), QRect(QPoint(60, 100), QPoint(89, 349)));
    QCOMPARE(legend.GetTitleRect(), QRect(QPoint(60, 70), QPoint(179, 83)));
    QCOMPARE(legend.GetSubtitleRect(), QRect(QPoint(60, 90), QPoint(179, 99)));
    const QVector<QRect> labels{QRect(QPoint(95, 90), QPoint(128, 103)), QRect(QPoint(95, 245), QPoint(128, 258)),
                                QRect(QPoint(95, 340), QPoint(128, 353))};
    // Three stored rectangles go with a label count of five further down. Loading must take both
    // as they are and not make one fit the other.
    QCOMPARE(legend.GetLabelRects(), labels);

    QVERIFY(legend.IsTitleShown());
    QCOMPARE(legend.GetTitleText(), QStringLiteral("Mach"));
    QCOMPARE(legend.GetTitleFont().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(legend.GetTitleFont().pointSizeF(), 12.0);
    QCOMPARE(legend.GetTitleFont().weight(), int(QFont::Bold));
    QCOMPARE(legend.GetTitleColor(), QColor(200, 0, 0));
    QVERIFY(!legend.IsSubtitleShown());
    QCOMPARE(legend.GetSubtitleText(), QStringLiteral("Wall"));
    QCOMPARE(legend.GetSubtitleFont().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(legend.GetSubtitleFont().pointSizeF(), 9.5);
    QVERIFY(legend.GetSubtitleFont().italic());
    QCOMPARE(legend.GetSubtitleColor(), QColor(0, 0, 255, 128));
    QVERIFY(legend.AreLabelsShown());
    QCOMPARE(legend.GetLabelCount(), qint64(5));
    QCOMPARE(legend.GetLabelFont().family(), QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(legend.GetLabelColor(), QColor(0, 128, 0));
    QCOMPARE(legend.GetExponential(), 1);
    QCOMPARE(legend.GetDecimals(), qint64(2));
    QCOMPARE(legend.GetBarSize(), QSize(30, 250));

    // Loading lays nothing out.
    QVERIFY(legend.IsLayoutDirty());
    QVERIFY(legend.GetShownSubtitle().isEmpty());
    // Byte for byte the same, which also covers the stored values that have no check of their own
    // above.
    QCOMPARE(legend.Save(), bytes);
}

void TestAnnotationState::saveAndLoadKeepEveryStoredField()
{
    CAnnotationContextDouble context;
    CAnnotationColormap source;
    QVERIFY(source.Load(Fixture()));
    source.SetTitleText(QStringLiteral("Temperature"));
    // Together with the layout that follows, this turns the fixture's three rectangles into seven,
    // so the target's count below shows that the new layout was saved and not the old one.
    source.SetLabelCount(7);
    LayOut(context, source, QStringLiteral("Inlet"));

    CAnnotationColormap target;
    QVERIFY(target.Load(source.Save()));
    QCOMPARE(target.Save(), source.Save());
    QCOMPARE(target.GetTitleText(), QStringLiteral("Temperature"));
    QCOMPARE(target.GetLabelRects().size(), 7);
    // Neither the dirty flag nor the shown subtitle travels.
    QVERIFY(target.IsLayoutDirty());
    QVERIFY(target.GetShownSubtitle().isEmpty());

    // Nor does loading disturb the target's own.
    CAnnotationColormap laidOut;
    LayOut(context, laidOut, QStringLiteral("Outlet"));
    QVERIFY(laidOut.Load(Fixture()));
    // Loading replaces the stored fields and leaves the flag alone, so the legend still counts as
    // clean although its rectangles now come from the fixture.
    QVERIFY(!laidOut.IsLayoutDirty());
    QCOMPARE(laidOut.GetShownSubtitle(), QStringLiteral("Outlet"));
    QCOMPARE(laidOut.Save(), Fixture());
}

void TestAnnotationState::copiesLeaveLayoutStateBehind()
{
    CAnnotationContextDouble context;
    CAnnotationColormap source;
    QVERIFY(source.Load(Fixture()));
    LayOut(context, source, QStringLiteral("Inlet"));

    // A copy is a new legend: it takes over the stored fields but starts dirty and without a shown
    // subtitle, although its source is clean.
    const CAnnotationColormap copy(source);
    QCOMPARE(copy.Save(), source.Save());
    QVERIFY(copy.IsLayoutDirty());
    QVERIFY(copy.GetShownSubtitle().isEmpty());

    CAnnotationColormap assigned;
    LayOut(context, assigned, QStringLiteral("Outlet"));
    // Assignment leaves the target's own layout state in place. The different subtitles tell
    // whether it was kept or taken from the source; the flag cannot, as both legends are clean.
    // The dirty target below covers the flag.
    assigned = source;
    QCOMPARE(assigned.Save(), source.Save());
    QVERIFY(!assigned.IsLayoutDirty());
    QCOMPARE(assigned.GetShownSubtitle(), QStringLiteral("Outlet"));

    CAnnotationColormap dirty;
    dirty = source;
    QVERIFY(dirty.IsLayoutDirty());
    QVERIFY(dirty.GetShownSubtitle().isEmpty());
}

void TestAnnotationState::badBytesLeaveLegendUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray fixture = Fixture();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("base only") << fixture.left(kDrawableIdAt);
    // Leaves the count of three and one whole rectangle, so reading starts well and fails in the
    // middle of the list.
    QTest::newRow("cut in the label rectangles") << fixture.left(kLabelRectCountAt + 20);
    QTest::newRow("cut in the title font") << fixture.left(kTitleFontAt + 40);
    QTest::newRow("cut in the bar size") << fixture.left(fixture.size() - 2);
    QTest::newRow("base longer than the bytes") << Patched(fixture, 0, BigEndian32(0x7FFFFFFF));
    // One less than the true 105, so the base state lacks its last byte.
    QTest::newRow("base cut short") << Patched(fixture, 0, BigEndian32(104));
    // QDataStream writes this length for a null byte array, as distinct from an empty one.
    QTest::newRow("null base") << Patched(fixture, 0, BigEndian32(0xFFFFFFFF));
    // This many rectangles of 16 bytes come to 2^32 bytes, a product that wraps to 0 in 32 bits.
    // The count has to be refused without relying on such a product.
    QTest::newRow("label rectangles beyond the bytes") << Patched(fixture, kLabelRectCountAt, BigEndian32(0x10000000));
    QTest::newRow("negative label rectangle count") << Patched(fixture, kLabelRectCountAt, BigEndian32(0xFFFFFFF0));
    // An even length, so that it is refused for its size and not for being odd as in the next row.
    QTest::newRow("title text beyond the bytes") << Patched(fixture, kTitleTextAt, BigEndian32(0x7FFFFFF0));
    QTest::newRow("title text of odd length") << Patched(fixture, kTitleTextAt, BigEndian32(7));
    QTest::newRow("font family beyond the bytes") << Patched(fixture, kTitleFontAt, BigEndian32(0x7FFFFFF0));
    QTest::newRow("font families beyond the bytes") << Patched(fixture, kTitleFamiliesAt, BigEndian32(0x40000000));
    QTest::newRow("unknown colour model") << Patched(fixture, kTitleColorAt, QByteArray(1, '\x09'));
    QTest::newRow("unknown brush colour model") << Patched(fixture, kBaseBrushColorAt, QByteArray(1, '\x20'));
    // In Qt's format a gradient or texture style is followed by further data, which the plain
    // colour here does not supply.
    QTest::newRow("gradient brush") << Patched(fixture, kBaseBrushStyleAt, QByteArray(1, char(Qt::LinearGradientPattern)));
    QTest::newRow("texture brush") << Patched(fixture, kBaseBrushStyleAt, QByteArray(1, char(Qt::TexturePattern)));
    QTest::newRow("brush style beyond the patterns") << Patched(fixture, kBaseBrushStyleAt, QByteArray(1, '\xc8'));
}

void TestAnnotationState::badBytesLeaveLegendUnchanged()
{
    QFETCH(QByteArray, bytes);
    CAnnotationContextDouble context;
    CAnnotationColormap legend;
    legend.SetTitleText(QStringLiteral("Kept"));
    // Gives the legend a clean layout and a shown subtitle, so that a failed load which disturbs
    // either one is noticed.
    LayOut(context, legend, QStringLiteral("Kept too"));
    const QByteArray before = legend.Save();

    QVERIFY(!legend.Load(bytes));
    // Loading is all or nothing. In the "cut in the bar size" row nearly every field can be read
    // before the failure, and none of them may have reached the legend.
    QCOMPARE(legend.Save(), before);
    QVERIFY(!legend.IsLayoutDirty());
    QCOMPARE(legend.GetShownSubtitle(), QStringLiteral("Kept too"));
}

void TestAnnotationState::outOfRangeValuesAreHeldOnLoad_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("held");

    // The label count is held between 1 and 100. The rows at exactly 100 labels, 99 decimals and a
    // bar of 5000 show that the limits themselves are allowed.
    QTest::newRow("no labels") << kLabelCountAt << BigEndian64(0) << BigEndian64(1);
    QTest::newRow("negative label count") << kLabelCountAt << BigEndian64(-5) << BigEndian64(1);
    QTest::newRow("a billion labels") << kLabelCountAt << BigEndian64(1000000000) << BigEndian64(100);
    QTest::newRow("100 labels") << kLabelCountAt << BigEndian64(100) << BigEndian64(100);
    QTest::newRow("negative decimals") << kDecimalsAt << BigEndian64(-1) << BigEndian64(0);
    QTest::newRow("huge decimals") << kDecimalsAt << BigEndian64(LLONG_MAX) << BigEndian64(99);
    QTest::newRow("99 decimals") << kDecimalsAt << BigEndian64(99) << BigEndian64(99);
    QTest::newRow("empty bar") << kBarSizeAt << BigEndian32(0) + BigEndian32(0) << BigEndian32(1) + BigEndian32(1);
    // As signed numbers these are -1 and the smallest 32-bit value; both sides are raised to 1.
    QTest::newRow("negative bar") << kBarSizeAt << BigEndian32(0xFFFFFFFF) + BigEndian32(0x80000000)
                                  << BigEndian32(1) + BigEndian32(1);
    // Each side is limited by itself: 5001 is just over the limit, the other the largest 32-bit
    // value.
    QTest::newRow("huge bar") << kBarSizeAt << BigEndian32(5001) + BigEndian32(0x7FFFFFFF)
                              << BigEndian32(5000) + BigEndian32(5000);
    QTest::newRow("largest bar") << kBarSizeAt << BigEndian32(5000) + BigEndian32(5000)
                                 << BigEndian32(5000) + BigEndian32(5000);
    // Beyond 32 bits the notation must not fall back to fixed point.
    QTest::newRow("exponential above 32 bits") << kExponentialAt << BigEndian64(qint64(1) << 32)
                                               << BigEndian64(INT_MAX);
    // A negative value that fits into 32 bits is kept, not raised to 0.
    QTest::newRow("negative exponential") << kExponentialAt << BigEndian64(-2) << BigEndian64(-2);
}

void TestAnnotationState::outOfRangeValuesAreHeldOnLoad()
{
    QFETCH(int, at);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, held);
    CAnnotationColormap legend;
    QVERIFY(legend.Load(Patched(Fixture(), at, value)));
    // Compares the whole state, so holding one value must not change any other byte.
    QCOMPARE(legend.Save(), Patched(Fixture(), at, held));
}

void TestAnnotationState::baseStateRoundTrip()
{
    const QByteArray fixture = Fixture();
    // The base state without its length prefix: 109 - 4 = 105 bytes from offset 4.
    const QByteArray base = fixture.mid(kBaseVisibleAt, kDrawableIdAt - kBaseVisibleAt);
    CAnnotation annotation;
    QVERIFY(annotation.Load(base));
    QVERIFY(annotation.IsVisible() && annotation.IsHighlighted() && annotation.HasBorder());
    // The base class's frame is just its position and size, without the margin that the legend's
    // own rectangle has.
    QCOMPARE(annotation.GetRect(), QRect(60, 70, 120, 260));
    QCOMPARE(annotation.Save(), base);
    QVERIFY(!annotation.Edit());

    // One byte short is refused, and the state loaded before must survive.
    QVERIFY(!annotation.Load(base.left(base.size() - 1)));
    QCOMPARE(annotation.Save(), base);
}

QTEST_MAIN(TestAnnotationState)
#include "tst_annotation_state.moc"
