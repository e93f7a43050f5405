// The tiles of an off-screen picture: every picture pixel written by exactly
// one tile, frames of one size grown by the margin, camera windows that meet
// edge to edge, the core chosen from the memory budget, and the row flip of
// a read-back.

#include "view/tiledrender.h"

#include <QtTest>

#include <vector>

class TestTiledRender : public QObject
{
    Q_OBJECT

private slots:
    void tilesCoverThePictureOnce_data();
    void tilesCoverThePictureOnce();
    void windowsMeetEdgeToEdge();
    void coreFollowsTheBudget_data();
    void coreFollowsTheBudget();
    void flipRowsInsideARectangle();
};

void TestTiledRender::tilesCoverThePictureOnce_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("core");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("tiles");
    QTest::newRow("one tile, core larger than the picture") << QSize(200, 100) << QSize(500, 500) << 5 << 1;
    QTest::newRow("exact multiple") << QSize(600, 400) << QSize(200, 200) << 3 << 6;
    QTest::newRow("short last row and column") << QSize(650, 410) << QSize(200, 200) << 8 << 12;
    QTest::newRow("one pixel") << QSize(1, 1) << QSize(64, 64) << 2 << 1;
    QTest::newRow("no margin") << QSize(129, 3) << QSize(64, 64) << 0 << 3;
    QTest::newRow("empty picture") << QSize(0, 10) << QSize(64, 64) << 2 << 0;
    QTest::newRow("empty core") << QSize(10, 10) << QSize(0, 64) << 2 << 0;
}

void TestTiledRender::tilesCoverThePictureOnce()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, core);
    QFETCH(int, margin);
    QFETCH(int, tiles);
    const CTileLayout layout(picture, core, margin);
    QCOMPARE(layout.Tiles().size(), tiles);
    std::vector<int> written(size_t(std::max(picture.width(), 0)) * size_t(std::max(picture.height(), 0)), 0);
    for (const SRenderTile &tile : layout.Tiles()) {
        QVERIFY(QRect(QPoint(0, 0), picture).contains(tile.core));
        QCOMPARE(tile.frame.size(), layout.FrameSize());
        QCOMPARE(tile.frame.topLeft(), tile.core.topLeft() - QPoint(margin, margin));
        QVERIFY(tile.frame.adjusted(margin, margin, -margin, -margin).contains(tile.core));
        for (int y = tile.core.top(); y <= tile.core.bottom(); ++y)
            for (int x = tile.core.left(); x <= tile.core.right(); ++x)
                ++written[size_t(y) * size_t(picture.width()) + size_t(x)];
    }
    for (const int count : written)
        QCOMPARE(count, tiles > 0 ? 1 : 0);
}

// Neighbouring cores share their edge in eye space too, so a scene drawn
// tile by tile lands where one whole render would put it.
void TestTiledRender::windowsMeetEdgeToEdge()
{
    SOrthoWindow whole;
    whole.left = -3.0;
    whole.right = 5.0;
    whole.bottom = -1.0;
    whole.top = 3.0;
    const QSize picture(800, 400);
    // Pixel (x, y) of the picture covers eye x from -3 + x / 100, eye y
    // down from 3 - y / 100.
    const SOrthoWindow left = CTileLayout::FrameWindow(whole, picture, QRect(-10, -10, 320, 220));
    QCOMPARE(left.left, -3.1);
    QCOMPARE(left.right, 0.1);
    QCOMPARE(left.top, 3.1);
    QCOMPARE(left.bottom, 0.9);
    QCOMPARE(left.nearPlane, whole.nearPlane);
    QCOMPARE(left.farPlane, whole.farPlane);
    const SOrthoWindow all = CTileLayout::FrameWindow(whole, picture, QRect(QPoint(0, 0), picture));
    QCOMPARE(all.left, whole.left);
    QCOMPARE(all.right, whole.right);
    QCOMPARE(all.top, whole.top);
    QCOMPARE(all.bottom, whole.bottom);
    // Eye units per pixel are the whole picture's in every tile.
    const CTileLayout layout(picture, QSize(300, 300), 7);
    for (const SRenderTile &tile : layout.Tiles()) {
        const SOrthoWindow window = CTileLayout::FrameWindow(whole, picture, tile.frame);
        QVERIFY(qFuzzyCompare(window.Width() / tile.frame.width(), 0.01));
        QVERIFY(qFuzzyCompare(window.Height() / tile.frame.height(), 0.01));
    }
}

void TestTiledRender::coreFollowsTheBudget_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<qint64>("bytesPerPixel");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QSize>("core");
    // 1000 x 1000 framebuffer pixels fit; the margins come off the side.
    QTest::newRow("square budget") << QSize(5000, 5000) << qint64(8000000) << qint64(8) << 10 << QSize(980, 980);
    QTest::newRow("multisampled") << QSize(5000, 5000) << qint64(68) * 400 * 400 << qint64(68) << 4
                                  << QSize(392, 392);
    QTest::newRow("never beyond the picture") << QSize(300, 90) << qint64(8000000) << qint64(8) << 10
                                              << QSize(300, 90);
    QTest::newRow("at least 64 a side") << QSize(5000, 5000) << qint64(100) << qint64(8) << 10 << QSize(64, 64);
    QTest::newRow("no budget") << QSize(5000, 5000) << qint64(-5) << qint64(0) << -3 << QSize(64, 64);
}

void TestTiledRender::coreFollowsTheBudget()
{
    QFETCH(QSize, picture);
    QFETCH(qint64, budget);
    QFETCH(qint64, bytesPerPixel);
    QFETCH(int, margin);
    QFETCH(QSize, core);
    QCOMPARE(CTileLayout::ChooseCore(picture, budget, bytesPerPixel, margin), core);
}

void TestTiledRender::flipRowsInsideARectangle()
{
    QImage image(5, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    QImage flipped = image;
    FlipRows(flipped, QRect(1, 0, 3, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const int from = x >= 1 && x <= 3 ? 3 - y : y;
            QCOMPARE(flipped.pixel(x, y), qRgb(x, from, 0));
        }
    }
    // A rectangle reaching outside flips only what lies inside.
    QImage partly = image;
    FlipRows(partly, QRect(-2, 1, 3, 10));
    QCOMPARE(partly.pixel(0, 1), qRgb(0, 3, 0));
    QCOMPARE(partly.pixel(0, 3), qRgb(0, 1, 0));
    QCOMPARE(partly.pixel(1, 1), qRgb(1, 1, 0));
    QCOMPARE(partly.pixel(0, 0), qRgb(0, 0, 0));
}

QTEST_APPLESS_MAIN(TestTiledRender)
#include "tst_tiledrender.moc"
