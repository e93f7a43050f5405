// The switch button's picture at the size the docks give it: the track's
// colour by state, the knob's place and size, and nothing else drawn.

#include "ui/widgets/switchbutton.h"

#include <QImage>
#include <QtTest>

namespace
{
const QColor kOnTrack(30, 144, 255);
const QColor kOffTrack(200, 200, 200);

// Both the pixel checks and the whole-image comparisons go through here. The fixed RGB32 format
// drops alpha, so two grabs compare equal exactly when their size and visible colours agree.
QImage Grab(CSwitchButton &button)
{
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor Pixel(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// The first x at or after from in row y whose pixel is the outline colour.
int NextOutlineX(const QImage &image, int from, int y, const QColor &outline)
{
    for (int x = from; x < image.width(); ++x) {
        if (Pixel(image, x, y) == outline)
            return x;
    }
    // No match gives -1, which equals none of the positions the tests expect, so a missing edge
    // fails the comparison.
    return -1;
}

int NextOutlineY(const QImage &image, int x, int from, const QColor &outline)
{
    for (int y = from; y < image.height(); ++y) {
        if (Pixel(image, x, y) == outline)
            return y;
    }
    return -1;
}
} // namespace

class TestSwitchButton : public QObject
{
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
    void nothingElseIsDrawn_data();
    void nothingElseIsDrawn();
};

void TestSwitchButton::picture_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QColor>("track");
    QTest::addColumn<QPoint>("trackSample"); // where the knob does not lie
    QTest::addColumn<int>("knobX");

    // The sample point avoids the knob in each state: off, the knob covers x 2 to 29 and 45 is
    // free; on, it covers 27 to 54 and 12 is free.
    QTest::newRow("off") << false << kOffTrack << QPoint(45, 12) << 2;
    QTest::newRow("on") << true << kOnTrack << QPoint(12, 12) << 27;
}

void TestSwitchButton::picture()
{
    QFETCH(bool, checked);
    QFETCH(QColor, track);
    QFETCH(QPoint, trackSample);
    QFETCH(int, knobX);

    CSwitchButton button;
    // QAbstractButton ignores setChecked on a button that is not checkable, so this has to come
    // first.
    button.setCheckable(true);
    button.setFixedSize(60, 28);
    button.setChecked(checked);
    const QImage image = Grab(button);
    QCOMPARE(image.size(), QSize(60, 28));

    QCOMPARE(Pixel(image, trackSample.x(), trackSample.y()), track);
    // These two points lie diagonally just inside opposite corners of the outline, so rounded
    // corners or a short fill would show up here.
    QCOMPARE(Pixel(image, 1, 1), track);
    QCOMPARE(Pixel(image, 55, 23), track);

    // The track's outline: a 56 × 24 rectangle from the corner.
    const QColor outline = Pixel(image, 0, 12);
    // The scans below look for the outline colour and would stop at the first track pixel if the
    // two were equal.
    QVERIFY(outline != track);
    // Starting at 1 skips the track's left edge, so the first hit is the knob's left edge, drawn
    // in the same colour.
    QCOMPARE(NextOutlineX(image, 1, 12, outline), knobX);
    QCOMPARE(NextOutlineY(image, trackSample.x(), 1, outline), 24);
    QCOMPARE(Pixel(image, 56, 12), outline);
    QCOMPARE(Pixel(image, 30, 0), outline);

    // The knob: 27 × 20 at (knobX, 2), light grey inside.
    const int knobMiddle = knobX + 13;
    // The scan starts inside the knob and ends at its right edge: 29 when off, 54 when on.
    QCOMPARE(NextOutlineX(image, knobX + 1, 12, outline), knobX + 27);
    QCOMPARE(NextOutlineY(image, knobMiddle, 1, outline), 2);
    QCOMPARE(NextOutlineY(image, knobMiddle, 3, outline), 22);
    const QColor inside = Pixel(image, knobMiddle, 12);
    QCOMPARE(inside.red(), inside.green());
    QCOMPARE(inside.green(), inside.blue());
    QVERIFY2(inside.red() >= 220, qPrintable(inside.name()));
    QCOMPARE(Pixel(image, knobX - 1, 12), track);
    // Past the right edge the track shows again, at x 30 when off and 55 when on, one pixel short
    // of the outline at 56.
    QCOMPARE(Pixel(image, knobX + 28, 12), track);
    QCOMPARE(Pixel(image, knobMiddle, 23), track);
}

void TestSwitchButton::nothingElseIsDrawn_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestSwitchButton::nothingElseIsDrawn()
{
    QFETCH(bool, checked);

    QWidget window;
    auto *plain = new CSwitchButton(&window);
    auto *other = new CSwitchButton(&window);
    for (CSwitchButton *button : {plain, other}) {
        button->setCheckable(true);
        button->setFixedSize(60, 28);
        button->setChecked(checked);
    }
    // The buttons are 28 high, so a shift of 40 keeps them from overlapping.
    other->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
    const QImage reference = Grab(*plain);

    other->setText(QStringLiteral("On"));
    QCOMPARE(Grab(*other), reference);

    // A widget reports focus only while its window is active, hence the wait before hasFocus is
    // checked.
    window.activateWindow();
    other->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window, 60000));
    QVERIFY(other->hasFocus());
    QCOMPARE(Grab(*other), reference);

    other->setDown(true);
    QCOMPARE(Grab(*other), reference);
    // Released first, so that the last comparison shows the disabled state and not a pressed one.
    other->setDown(false);

    other->setEnabled(false);
    QCOMPARE(Grab(*other), reference);
}

QTEST_MAIN(TestSwitchButton)
#include "tst_switchbutton.moc"
