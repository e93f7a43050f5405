/*
 * Checks that a slider shows its value in a tool tip whenever the value changes, whether by code,
 * by a narrower range or by dragging. The tests read the tip through QToolTip, whose text and
 * visibility are shared by the whole application, so each test begins by hiding it. Where the
 * position or the mouse matters, a subclass asks the style for the handle's rectangle, and the
 * window must be exposed first.
 */
#include "ui/widgets/sliderwithvalue.h"

#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

class TestSliderWithValue : public QObject
{
    Q_OBJECT

private slots:
    void init() { QToolTip::hideText(); }
    void valueShownOnChange();
    void otherChangesShowNothing();
    void dragShowsEveryValue();
};

namespace
{

// Reaches the slider's own style options, as the tip does.
class CInspectableSlider : public CSliderWithValue
{
public:
    using CSliderWithValue::CSliderWithValue;

    // In the slider's own coordinates. initStyleOption() is protected, which is why a subclass is
    // needed.
    QRect HandleRect() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
};

} // namespace

void TestSliderWithValue::valueShownOnChange()
{
    QWidget window;
    auto *slider = new CInspectableSlider(&window);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(-50, 50);
    slider->setGeometry(10, 10, 300, 30);
    window.setGeometry(100, 100, 400, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));

    slider->setValue(-42);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("-42"));

    slider->setValue(17);
    QCOMPARE(QToolTip::text(), QStringLiteral("17"));

    // The tip hangs below the handle: its top-left is near the handle's
    // bottom-left corner, on the screen.
    const QPoint anchor = slider->mapToGlobal(slider->HandleRect().bottomLeft());
    QWidget *tip = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Qt's tip window is a private class, so it can only be found by its class name among the
        // top-level widgets.
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    }
    QVERIFY(tip);
    // Qt places a tip a little away from the point it is given. The limit is on the sum of both
    // distances: 2 across and 16 down count as 18.
    QVERIFY2((tip->pos() - anchor).manhattanLength() <= 32,
             qPrintable(QStringLiteral("tip at %1,%2, handle corner at %3,%4")
                            .arg(tip->x()).arg(tip->y()).arg(anchor.x()).arg(anchor.y())));
}

void TestSliderWithValue::otherChangesShowNothing()
{
    CSliderWithValue slider;
    slider.setRange(0, 100);
    slider.setValue(30);
    QToolTip::hideText();
    // The tip may stay up for a moment after hideText(), so wait until it is gone before checking
    // that none appears.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 60000);

    // A wider range keeps the value: no value change, no tip.
    slider.setRange(0, 200);
    slider.setPageStep(20);
    QVERIFY(!QToolTip::isVisible());

    // A narrower range moves the value, which is shown.
    slider.setRange(0, 10);
    // 30 does not fit into 0 to 10 and becomes 10.
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("10"));
}

void TestSliderWithValue::dragShowsEveryValue()
{
    QWidget window;
    auto *slider = new CInspectableSlider(&window);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, 1000);
    slider->setGeometry(10, 10, 300, 30);
    window.setGeometry(100, 100, 400, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));

    // The mouse events go to the native window, so the point must be in window coordinates.
    const QPoint start = slider->mapTo(&window, slider->HandleRect().center());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(window.windowHandle(), start + QPoint(120, 0));
    // The exact value depends on the style's handle size, so the tip is compared with the slider's
    // own value.
    QVERIFY(slider->value() > 0);
    QCOMPARE(QToolTip::text(), QString::number(slider->value()));
    // Moving back lowers the value while the button is still down, and the tip must follow.
    QTest::mouseMove(window.windowHandle(), start + QPoint(60, 0));
    QCOMPARE(QToolTip::text(), QString::number(slider->value()));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 0));
}

QTEST_MAIN(TestSliderWithValue)
#include "tst_sliderwithvalue.moc"
