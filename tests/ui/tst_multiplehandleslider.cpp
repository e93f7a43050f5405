/*
 * Drives a slider with several handles from outside and checks what its getters, handle widgets
 * and signals then report. Table-driven tests read their rows with QFETCH, and mouse tests go
 * through CScene, which owns the window and remembers where the pointer is. Most expected numbers
 * rest on one pixel rule: a handle is 16 pixels long, the travel is the slider's length minus 16
 * per handle, and a handle starts at its value's share of the travel plus 16 for each handle
 * placed before it. A drag applies the rule backwards from the cursor, which stands for the
 * handle's centre and so counts 8 pixels in. Configure the slider before creating signal spies,
 * since their counts start at zero from that moment.
 */
#include "ui/widgets/multiplehandleslider.h"
#include "ui/widgets/rangesliders.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{

// Returns the handle widgets in index order, so that at(i) matches GetHandleValue(i). The pointers
// belong to the slider and dangle once it is deleted.
QList<CSliderHandle *> HandlesOf(const CMultipleHandleSlider &slider)
{
    // The search stays at direct children, so a widget nested deeper cannot slip into the list.
    auto handles = slider.findChildren<CSliderHandle *>(QString(), Qt::FindDirectChildrenOnly);
    // findChildren follows the child list, which Qt reorders when a widget is raised or lowered,
    // so the handles' own indices decide the order here.
    std::sort(handles.begin(), handles.end(),
              [](const CSliderHandle *a, const CSliderHandle *b) { return a->GetIndex() < b->GetIndex(); });
    return handles;
}

// Reads the values through the public getter, not from the handle widgets, so a test can compare
// what the slider reports with where its handles sit.
QList<double> ValuesOf(const CMultipleHandleSlider &slider)
{
    QList<double> values;
    for (int i = 0; i < slider.GetHandleCount(); ++i)
        values.append(slider.GetHandleValue(i));
    return values;
}

// Gives the leading edge of a widget within its parent along the slider's axis. Add 8 to get the
// centre of a handle.
int AlongOf(const QWidget *widget, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? widget->x() : widget->y();
}

// Counts the mouse moves that reach it, with or without a button held.
class CMoveCounter : public QWidget
{
public:
    // Without mouse tracking Qt delivers moves to a widget only while a button is down, and the
    // moves made before and after a drag would go uncounted.
    explicit CMoveCounter(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
};

// A shown window with the slider and a bystander beside it. Mouse events go
// through the window as the platform sends them, so that the application's
// event filters see them first and the window tracks the pressed widget.
class CScene
{
public:
    // Takes over the slider: it becomes a child of the window, which deletes it. Callers therefore
    // create it with new and keep only a plain pointer.
    CScene(CMultipleHandleSlider *slider, Qt::Orientation orientation, int length) : m_slider(slider)
    {
        // Reparenting has to come before show(): showing the window also shows the children it has
        // by then, while a child added to a visible window stays hidden.
        slider->setParent(&m_window);
        slider->setOrientation(orientation);
        // The slider is one handle thick, so a point 8 pixels across it runs through the middle of
        // the handles.
        slider->setGeometry(orientation == Qt::Horizontal ? QRect(10, 10, length, 16) : QRect(10, 10, 16, length));
        m_bystander = new CMoveCounter(&m_window);
        // The bystander starts at x 330, clear of the longest horizontal slider used here, which
        // covers x 10 to 309. A move over it is therefore not a move over the slider.
        m_bystander->setGeometry(330, 10, 80, 100);
        m_window.setGeometry(50, 50, 420, 280);
        m_window.show();
    }

    // Must succeed before any mouse event is sent. The wait gives up after 60 seconds, which
    // leaves slow machines room without hanging the run.
    bool Exposed() { return QTest::qWaitForWindowExposed(&m_window, 60000); }
    bool Active()
    {
        // Keyboard focus is granted only in the active window, so a test that checks hasFocus()
        // has to wait for this first.
        m_window.activateWindow();
        return QTest::qWaitForWindowActive(&m_window, 60000);
    }
    // The native window exists once the widget has been shown, which the constructor has done.
    QWindow *Window() { return m_window.windowHandle(); }
    CMultipleHandleSlider *Slider() { return m_slider; }
    int BystanderMoves() const { return m_bystander->moves; }

    // A point of the slider at the given distance along it, half a handle in.
    QPoint Along(int distance) const
    {
        // The second coordinate, 8, is the middle of the 16 pixel thickness. The distance may be
        // negative or beyond the length, which is how drags past either end are made.
        const QPoint local = m_slider->orientation() == Qt::Horizontal ? QPoint(distance, 8) : QPoint(8, distance);
        return m_slider->mapTo(&m_window, local);
    }

    // Presses at the centre of the handle. The drag numbers count from the centre too, so a press
    // by itself asks for no shift.
    void PressHandle(int index)
    {
        const QWidget *handle = HandlesOf(*m_slider).at(index);
        m_lastPos = handle->mapTo(&m_window, QPoint(8, 8));
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, m_lastPos);
    }
    void MoveAlong(int distance) { MoveTo(Along(distance)); }
    // The step shifts the point by a pixel or more, so that successive calls are real movements
    // and not repeats of the same position.
    void MoveOverBystander(int step) { MoveTo(m_bystander->mapTo(&m_window, QPoint(20 + step, 50))); }
    void MoveTo(const QPoint &pos)
    {
        // Remembered so that a later release happens where the pointer already is and brings no
        // movement of its own.
        m_lastPos = pos;
        QTest::mouseMove(Window(), pos);
    }
    void Release(Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(Window(), button, Qt::NoModifier, m_lastPos);
    }

private:
    // Deleting the window deletes the slider and the bystander with it, so neither is freed by
    // hand.
    QWidget m_window;
    // A test may delete the slider in the middle of a drag, and this pointer then turns null.
    // Along() needs a living slider, so any point on it has to be computed before the deletion.
    QPointer<CMultipleHandleSlider> m_slider;
    CMoveCounter *m_bystander;
    QPoint m_lastPos;
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name without the ending, which then runs once per row,
// so the two names must be kept in step.
class TestMultipleHandleSlider : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void placement_data();
    void placement();
    void resizeReplacesHandles();
    void toolTip_data();
    void toolTip();
    void styleAndImage();
    void setters_data();
    void setters();
    void valueOutsideHandles();
    void drag_data();
    void drag();
    void centreFollowsCursor_data();
    void centreFollowsCursor();
    void filterComesOff_data();
    void filterComesOff();
    void releaseOnSlider();
    void doubleClick_data();
    void doubleClick();
    void subclassSignals_data();
    void subclassSignals();
    void subclassDrag();
};

void TestMultipleHandleSlider::initialState()
{
    CMultipleHandleSlider three(3);
    QCOMPARE(three.GetHandleCount(), 3);
    // Handles start evenly spread over the default range of 0 to 100, which puts the middle one of
    // three at 50. The extra parentheses keep the macro from splitting the braced list at its
    // commas.
    QCOMPARE(ValuesOf(three), (QList<double>{0.0, 50.0, 100.0}));
    QVERIFY(three.IsInverted());
    QVERIFY(!three.IsFixedRange());
    QVERIFY(!three.HasIntegerValues());

    CSingleSlider single;
    // A lone handle starts at the minimum, not in the middle.
    QCOMPARE(ValuesOf(single), QList<double>{0.0});
    CRangeSlider range;
    QCOMPARE(ValuesOf(range), (QList<double>{0.0, 100.0}));
    CRangeCurrentSlider current;
    QCOMPARE(ValuesOf(current), (QList<double>{0.0, 50.0, 100.0}));

    // No handles at all is a slider that does nothing, not a crash.
    CMultipleHandleSlider none(0);
    QCOMPARE(none.GetHandleCount(), 0);
    // With no handles, index 0 is already past the last one, so the getter answers with the
    // maximum of the range.
    QCOMPARE(none.GetHandleValue(0), 100.0);
}

// Positions are the leading edges of the handles in index order, in pixels from the start of the
// slider.
void TestMultipleHandleSlider::placement_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("handles");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<int>>("positions");

    // 216 pixels for two handles leave 184 for the range.
    QTest::newRow("horizontal") << int(Qt::Horizontal) << 2 << 216 << false << QList<double>{25, 75}
                                << QList<int>{46, 154};
    // Inversion mirrors both the value and the order of the handles. Value 25 now lies at 75
    // percent of the travel, 138 of 184, and handle 0 has handle 1 before it, so it starts at 138
    // + 16 = 154.
    QTest::newRow("horizontal inverted") << int(Qt::Horizontal) << 2 << 216 << true << QList<double>{25, 75}
                                         << QList<int>{154, 46};
    // One handle in 100 pixels leaves 84 of travel, and 33.3 percent of that is 27.97, which is
    // cut to 27 and not rounded to 28.
    QTest::newRow("pixel truncated") << int(Qt::Horizontal) << 1 << 100 << false << QList<double>{33.3}
                                     << QList<int>{27};
    // The 16 pixels reserved per preceding handle keep equal values from covering one another: 50
    // percent of 200 is 100, then 116 and 132.
    QTest::newRow("equal values side by side") << int(Qt::Horizontal) << 3 << 248 << false
                                               << QList<double>{50, 50, 50} << QList<int>{100, 116, 132};
    // Value 25 of the middle handle gives 75 percent of 200 plus 16 for the handle before it,
    // which is 166.
    QTest::newRow("vertical inverted") << int(Qt::Vertical) << 3 << 248 << true << QList<double>{0, 25, 100}
                                       << QList<int>{232, 166, 0};
    QTest::newRow("vertical") << int(Qt::Vertical) << 3 << 248 << false << QList<double>{0, 25, 100}
                              << QList<int>{0, 66, 232};
    // Two handles need 32 pixels but have 20, so the travel is -12. The share is cut toward zero
    // before the offset is added: 30 percent gives -3.6 and so -3, and 70 percent gives -8.4 and
    // so 16 - 8 = 8.
    QTest::newRow("no room") << int(Qt::Horizontal) << 2 << 20 << false << QList<double>{30, 70}
                             << QList<int>{-3, 8};
}

void TestMultipleHandleSlider::placement()
{
    QFETCH(int, orientation);
    QFETCH(int, handles);
    QFETCH(int, length);
    QFETCH(bool, inverted);
    QFETCH(QList<double>, values);
    QFETCH(QList<int>, positions);

    // Declared before the slider, so the slider is destroyed first and leaves its parent. In the
    // opposite order the parent would delete an object that lives on the stack.
    QWidget parent;
    CMultipleHandleSlider slider(handles, &parent);
    const auto o = Qt::Orientation(orientation);
    slider.setOrientation(o);
    slider.setGeometry(o == Qt::Horizontal ? QRect(0, 0, length, 16) : QRect(0, 0, 16, length));
    slider.SetInverted(inverted);
    QSignalSpy changed(&slider, &CMultipleHandleSlider::HandleChanged);
    for (int i = 0; i < values.size(); ++i)
        slider.SetHandleValue(i, values.at(i));
    // Values inside the range are taken over silently. The signal is for drags and for values that
    // had to be clamped.
    QCOMPARE(changed.count(), 0);

    const auto handleWidgets = HandlesOf(slider);
    QCOMPARE(handleWidgets.size(), positions.size());
    for (int i = 0; i < positions.size(); ++i) {
        QCOMPARE(AlongOf(handleWidgets.at(i), o), positions.at(i));
        // The handles run along the slider's edge.
        QCOMPARE(o == Qt::Horizontal ? handleWidgets.at(i)->y() : handleWidgets.at(i)->x(), 0);
    }
}

// Checks that handles move when the geometry or the direction changes although no value does. The
// window is shown because Qt holds back resize events for hidden widgets.
void TestMultipleHandleSlider::resizeReplacesHandles()
{
    QWidget window;
    auto *slider = new CMultipleHandleSlider(2, &window);
    slider->setOrientation(Qt::Horizontal);
    slider->SetInverted(false);
    slider->setGeometry(0, 0, 216, 16);
    window.resize(500, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
    slider->SetHandleValue(0, 25);
    slider->SetHandleValue(1, 75);
    const auto handles = HandlesOf(*slider);
    QCOMPARE(handles.at(0)->x(), 46);
    QCOMPARE(handles.at(1)->x(), 154);

    slider->resize(416, 16);
    // The travel grows to 416 - 32 = 384 pixels, so 25 percent is 96 and 75 percent is 288 plus 16
    // for the handle before, 304.
    QCOMPARE(handles.at(0)->x(), 96);
    QCOMPARE(handles.at(1)->x(), 304);

    slider->SetInverted(true);
    // Inverting swaps the two places, and the values checked below stay as they were.
    QCOMPARE(handles.at(0)->x(), 304);
    QCOMPARE(handles.at(1)->x(), 96);
    QCOMPARE(ValuesOf(*slider), (QList<double>{25, 75}));
}

// The tip shows up to six significant digits and switches to an exponent for very large or very
// small values.
void TestMultipleHandleSlider::toolTip_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("tip");

    QTest::newRow("short") << 33.3 << "33.3";
    QTest::newRow("six digits") << 100.0 / 3.0 << "33.3333";
    QTest::newRow("large") << 1234567.0 << "1.23457e+06";
    QTest::newRow("small negative") << -0.000012345678 << "-1.23457e-05";
    QTest::newRow("clamped") << 2e7 << "1e+07";
}

void TestMultipleHandleSlider::toolTip()
{
    QFETCH(double, value);
    QFETCH(QString, tip);

    CMultipleHandleSlider slider(1);
    // The range has to be fixed for the clamped row: a single handle would otherwise widen the
    // range to 2e7 and the tip would read 2e+07. SetRange still works on a fixed range.
    slider.SetFixedRange(true);
    slider.SetRange({-1e7, 1e7});
    slider.SetHandleValue(0, value);
    QCOMPARE(HandlesOf(slider).at(0)->toolTip(), tip);
}

// The proxy style sets thickness and length to 16 and passes other metrics on, checked with the
// button margin. The style sheet shrinks the native handle to nothing, so that just the handle
// widgets are seen.
void TestMultipleHandleSlider::styleAndImage()
{
    CSliderProxy proxy;
    QCOMPARE(proxy.pixelMetric(QStyle::PM_SliderThickness), 16);
    QCOMPARE(proxy.pixelMetric(QStyle::PM_SliderLength), 16);
    QCOMPARE(proxy.pixelMetric(QStyle::PM_ButtonMargin), QApplication::style()->pixelMetric(QStyle::PM_ButtonMargin));

    CRangeSlider slider;
    QVERIFY(slider.styleSheet().contains(QLatin1String("QSlider::handle:horizontal {border: 0px solid #5c5c5c; "
                                                       "width: 0px; margin: 0px 0;}")));
    QVERIFY(slider.styleSheet().contains(QLatin1String("QSlider::handle:vertical {border: 0px solid #5c5c5c; "
                                                       "height: 0px; margin: 0px 0;}")));
    // The native slider is as thick as one handle.
    slider.setOrientation(Qt::Horizontal);
    QCOMPARE(slider.sizeHint().height(), 16);

    for (const CSliderHandle *handle : HandlesOf(slider)) {
        QCOMPARE(handle->size(), QSize(16, 16));
        // The pixmap is asked for by value, which yields a null image when none is set, hence the
        // check before the size.
        const QPixmap image = handle->pixmap(Qt::ReturnByValue);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(16, 16));
    }
}

void TestMultipleHandleSlider::setters_data()
{
    // Each step is "range <minimum> <maximum>" or "value <index> <value>".
    QTest::addColumn<int>("handles");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QList<double>>("values");
    // HandleChanged as (index, value).
    QTest::addColumn<QList<QPointF>>("emitted");

    // An empty list means that the steps must not emit anything.
    const QList<QPointF> none;
    QTest::newRow("equal range ignored") << 2 << false << QStringList{"range 5 5"} << 0.0 << 100.0
                                         << QList<double>{0, 100} << none;
    QTest::newRow("reversed range ignored") << 2 << false << QStringList{"range 6 2"} << 0.0 << 100.0
                                            << QList<double>{0, 100} << none;
    // All three steps are refused as a whole: a finite bound beside an infinite one or a NaN is
    // not taken over either.
    QTest::newRow("infinite range ignored") << 2 << false << QStringList{"range 0 inf", "range -inf 5", "range nan 5"}
                                            << 0.0 << 100.0 << QList<double>{0, 100} << none;
    // The handles at 0 and 100 are pulled to 20 and 60, while 50 already fits. Clamping through a
    // range change is not reported.
    QTest::newRow("range clamps silently") << 3 << false << QStringList{"range 20 60"} << 20.0 << 60.0
                                           << QList<double>{20, 50, 60} << none;
    // The outer handles may push their own end of an unfixed range outward. The value is then
    // stored as asked, so there is nothing to report.
    QTest::newRow("first handle widens") << 2 << false << QStringList{"value 0 -20"} << -20.0 << 100.0
                                         << QList<double>{-20, 100} << none;
    QTest::newRow("last handle widens") << 2 << false << QStringList{"value 1 150"} << 0.0 << 150.0
                                        << QList<double>{0, 150} << none;
    // The signal carries the requested -20, while the getter afterwards returns the clamped 0.
    QTest::newRow("fixed range clamps the first handle")
        << 2 << true << QStringList{"value 0 -20"} << 0.0 << 100.0 << QList<double>{0, 100}
        << QList<QPointF>{{0, -20}};
    QTest::newRow("fixed range clamps the last handle")
        << 2 << true << QStringList{"value 1 150"} << 0.0 << 100.0 << QList<double>{0, 100}
        << QList<QPointF>{{1, 150}};
    // The new range has already pulled the middle handle from 50 to 10. Asking for 50 again clamps
    // it to the same 10 and still reports the request.
    QTest::newRow("middle handle never widens")
        << 3 << false << QStringList{"range 0 10", "value 1 50"} << 0.0 << 10.0 << QList<double>{0, 10, 10}
        << QList<QPointF>{{1, 50}};
    // The last handle stretches only the maximum. Below the minimum it is clamped like any other
    // value and the request is reported.
    QTest::newRow("last handle does not widen downwards")
        << 2 << false << QStringList{"value 1 -20"} << 0.0 << 100.0 << QList<double>{0, 0}
        << QList<QPointF>{{1, -20}};
    QTest::newRow("first handle does not widen upwards")
        << 2 << false << QStringList{"value 0 130"} << 0.0 << 100.0 << QList<double>{100, 100}
        << QList<QPointF>{{0, 130}};
    // A lone handle is both the first and the last, so it can widen either end.
    QTest::newRow("single handle widens down") << 1 << false << QStringList{"value 0 -5"} << -5.0 << 100.0
                                               << QList<double>{-5} << none;
    QTest::newRow("single handle widens up") << 1 << false << QStringList{"value 0 200"} << 0.0 << 200.0
                                             << QList<double>{200} << none;
    // The setter does not look at the neighbours, so handle 0 may end up at 80 above handle 1 at
    // 30. A drag differs: it stops at the neighbour's value.
    QTest::newRow("handles may cross") << 2 << false << QStringList{"value 1 30", "value 0 80"} << 0.0 << 100.0
                                       << QList<double>{80, 30} << none;
    QTest::newRow("index out of range ignored")
        << 2 << true << QStringList{"value -1 500", "value 2 500"} << 0.0 << 100.0 << QList<double>{0, 100}
        << none;
    QTest::newRow("non-finite value ignored")
        << 2 << false << QStringList{"value 0 nan", "value 1 inf", "value 0 -inf"} << 0.0 << 100.0
        << QList<double>{0, 100} << none;
    // The width of this range, 2e308, is more than a double can hold. A plain maximum minus
    // minimum would give infinity and spoil the positions, which the test checks at the end.
    QTest::newRow("huge range stays usable")
        << 2 << false << QStringList{"value 0 -1e308", "value 1 1e308", "value 0 0"} << -1e308 << 1e308
        << QList<double>{0, 1e308} << none;
}

// Replays the steps of a row on a 216 pixel slider, then compares the range, the values, the
// emitted signals and the handle widgets.
void TestMultipleHandleSlider::setters()
{
    QFETCH(int, handles);
    QFETCH(bool, fixed);
    QFETCH(QStringList, steps);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QList<double>, values);
    QFETCH(QList<QPointF>, emitted);

    QWidget parent;
    CMultipleHandleSlider slider(handles, &parent);
    slider.setOrientation(Qt::Horizontal);
    slider.setGeometry(0, 0, 216, 16);
    slider.SetFixedRange(fixed);
    QSignalSpy changed(&slider, &CMultipleHandleSlider::HandleChanged);
    QSignalSpy released(&slider, &CMultipleHandleSlider::HandleReleased);

    for (const QString &step : qAsConst(steps)) {
        const QStringList words = step.split(QLatin1Char(' '));
        QCOMPARE(words.size(), 3);
        if (words.at(0) == QLatin1String("range"))
            slider.SetRange({words.at(1).toDouble(), words.at(2).toDouble()});
        else
            slider.SetHandleValue(words.at(1).toLongLong(), words.at(2).toDouble());
    }

    // Indices just outside the handles read the bounds of the range, which is how the tests see
    // the range at all.
    QCOMPARE(slider.GetHandleValue(-1), minimum);
    QCOMPARE(slider.GetHandleValue(handles), maximum);
    QCOMPARE(ValuesOf(slider), values);
    QCOMPARE(changed.count(), emitted.size());
    for (int i = 0; i < emitted.size(); ++i) {
        QCOMPARE(changed.at(i).at(0).toLongLong(), qlonglong(emitted.at(i).x()));
        QCOMPARE(changed.at(i).at(1).toDouble(), emitted.at(i).y());
    }
    // HandleReleased belongs to the mouse and must stay silent for setters.
    QCOMPARE(released.count(), 0);

    // Whatever happened, every handle sits on the slider.
    for (const CSliderHandle *handle : HandlesOf(slider)) {
        // The limit of 200 is the length of 216 minus one handle. A position computed from an
        // overflowed range would show up here.
        QVERIFY2(handle->x() >= 0 && handle->x() <= 200, qPrintable(QString::number(handle->x())));
        QCOMPARE(handle->toolTip(), QString::number(handle->GetValue(), 'g', 6));
    }
}

void TestMultipleHandleSlider::valueOutsideHandles()
{
    CMultipleHandleSlider slider(2);
    slider.SetRange({-3.5, 7.25});
    QCOMPARE(slider.GetHandleValue(-1), -3.5);
    QCOMPARE(slider.GetHandleValue(-100), -3.5);
    QCOMPARE(slider.GetHandleValue(2), 7.25);
    QCOMPARE(slider.GetHandleValue(100), 7.25);
}

// Cursor lists positions along the slider, visited in turn within one drag, and expected holds the
// handle's value after each of them.
void TestMultipleHandleSlider::drag_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("handles");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QList<double>>("start");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QList<int>>("cursor");
    QTest::addColumn<QList<double>>("expected");

    const int h = Qt::Horizontal;
    const int v = Qt::Vertical;
    // 216 pixels for two handles leave 184 for the range.
    QTest::newRow("first handle") << h << 2 << 216 << false << false << 0.0 << 100.0 << QList<double>{0, 100} << 0
                                  << QList<int>{100, 54, 8, -50} << QList<double>{50, 25, 0, 0};
    QTest::newRow("second handle") << h << 2 << 216 << false << false << 0.0 << 100.0 << QList<double>{0, 100}
                                   << 1 << QList<int>{70, 208, 400} << QList<double>{25, 100, 100};
    // Handle 0 now has the other handle before it, so 162 - 16 - 8 = 138 pixels, 75 percent, which
    // inverted reads as 25.
    QTest::newRow("inverted") << h << 2 << 216 << true << false << 0.0 << 100.0 << QList<double>{0, 100} << 0
                              << QList<int>{162, 208} << QList<double>{25, 0};
    // Position 100 alone would mean 50, but the next handle's 40 caps it. The neighbour itself is
    // not pushed along.
    QTest::newRow("stops at the next handle") << h << 2 << 216 << false << false << 0.0 << 100.0
                                              << QList<double>{10, 40} << 0 << QList<int>{100, 200}
                                              << QList<double>{40, 40};
    QTest::newRow("stops at the previous handle") << h << 2 << 216 << false << false << 0.0 << 100.0
                                                  << QList<double>{30, 60} << 1 << QList<int>{24, 10}
                                                  << QList<double>{30, 30};
    // 248 pixels for three handles leave 200.
    QTest::newRow("middle between neighbours") << h << 3 << 248 << false << false << 0.0 << 100.0
                                               << QList<double>{20, 50, 80} << 1 << QList<int>{144, 204, 30}
                                               << QList<double>{60, 80, 20};
    // Travel is 200 pixels over -10 to 10. Position 145 gives 137 / 200 * 20 - 10 = 3.7 and 71
    // gives -3.7; both are cut toward zero, so the results are 3 and -3, not 3 and -4.
    QTest::newRow("integer truncates toward zero") << h << 1 << 216 << false << true << -10.0 << 10.0
                                                   << QList<double>{0} << 0 << QList<int>{145, 71}
                                                   << QList<double>{3, -3};
    QTest::newRow("fractions without the integer flag") << h << 1 << 216 << false << false << -10.0 << 10.0
                                                        << QList<double>{0} << 0 << QList<int>{145, 71}
                                                        << QList<double>{3.7, -3.7};
    QTest::newRow("vertical inverted") << v << 1 << 216 << true << false << 0.0 << 100.0 << QList<double>{0}
                                       << 0 << QList<int>{108, 8} << QList<double>{50, 100};
    QTest::newRow("vertical") << v << 1 << 216 << false << false << 0.0 << 100.0 << QList<double>{0} << 0
                              << QList<int>{58, 208} << QList<double>{25, 100};
    // At most 16 pixels per handle: no room for the range, only its bounds.
    QTest::newRow("no room left") << h << 2 << 32 << false << false << 0.0 << 100.0 << QList<double>{30, 70}
                                  << 0 << QList<int>{40, 0, 9} << QList<double>{70, 0, 70};
    QTest::newRow("less than no room") << h << 2 << 20 << false << false << 0.0 << 100.0
                                       << QList<double>{30, 70} << 0 << QList<int>{40, 0}
                                       << QList<double>{70, 0};
    QTest::newRow("no room, inverted") << h << 1 << 16 << true << false << 0.0 << 100.0 << QList<double>{50}
                                       << 0 << QList<int>{0, 30} << QList<double>{100, 0};
}

// Runs one whole drag in a shown window: press, a series of moves, release, and one more move that
// must no longer count.
void TestMultipleHandleSlider::drag()
{
    QFETCH(int, orientation);
    QFETCH(int, handles);
    QFETCH(int, length);
    QFETCH(bool, inverted);
    QFETCH(bool, integer);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QList<double>, start);
    QFETCH(int, handle);
    QFETCH(QList<int>, cursor);
    QFETCH(QList<double>, expected);

    auto *slider = new CMultipleHandleSlider(handles);
    CScene scene(slider, Qt::Orientation(orientation), length);
    QVERIFY(scene.Exposed());
    slider->SetInverted(inverted);
    slider->SetIntegerValues(integer);
    slider->SetRange({minimum, maximum});
    for (int i = 0; i < start.size(); ++i)
        slider->SetHandleValue(i, start.at(i));
    QVERIFY(scene.Active());
    // The slider gets the focus first, so that the check after the press shows that grabbing a
    // handle takes it away.
    slider->setFocus();
    QVERIFY(slider->hasFocus());

    QSignalSpy changed(slider, &CMultipleHandleSlider::HandleChanged);
    QSignalSpy released(slider, &CMultipleHandleSlider::HandleReleased);
    scene.PressHandle(handle);
    QVERIFY(HandlesOf(*slider).at(handle)->IsActive());
    QVERIFY(!slider->hasFocus());

    for (int step = 0; step < cursor.size(); ++step) {
        scene.MoveAlong(cursor.at(step));
        // Every move through the window arrives as exactly one drag step.
        QCOMPARE(changed.count(), step + 1);
        const double value = changed.last().at(1).toDouble();
        QVERIFY(std::isfinite(value));
        QCOMPARE(changed.last().at(0).toLongLong(), qlonglong(handle));
        QCOMPARE(value, expected.at(step));
        QCOMPARE(slider->GetHandleValue(handle), expected.at(step));
    }
    // A drag must leave the other handles alone, also when the dragged one runs up against them.
    for (int i = 0; i < handles; ++i) {
        if (i != handle)
            QCOMPARE(slider->GetHandleValue(i), start.at(i));
    }
    QCOMPARE(released.count(), 0);

    scene.Release();
    QCOMPARE(released.count(), 1);
    // A release that ends a drag reports -1 instead of the index of the dragged handle.
    QCOMPARE(released.at(0).at(0).toLongLong(), -1LL);
    const int steps = changed.count();
    // One pixel aside from the first cursor position, to make it a real movement. A filter still
    // in place would turn it into another drag step.
    scene.MoveAlong(cursor.first() + 1);
    QCOMPARE(changed.count(), steps);
}

// Covers both orientations, both directions and a first, middle and last handle, because the
// offset of the slot depends on each of these.
void TestMultipleHandleSlider::centreFollowsCursor_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("handle");

    QTest::newRow("horizontal, first") << int(Qt::Horizontal) << false << 0;
    QTest::newRow("horizontal, last") << int(Qt::Horizontal) << false << 2;
    QTest::newRow("horizontal inverted, middle") << int(Qt::Horizontal) << true << 1;
    QTest::newRow("vertical inverted, first") << int(Qt::Vertical) << true << 0;
    QTest::newRow("vertical, last") << int(Qt::Vertical) << false << 2;
}

void TestMultipleHandleSlider::centreFollowsCursor()
{
    QFETCH(int, orientation);
    QFETCH(bool, inverted);
    QFETCH(int, handle);

    const auto o = Qt::Orientation(orientation);
    auto *slider = new CMultipleHandleSlider(3);
    // A length of 251 leaves 251 - 48 = 203 pixels of travel, which is 7 times the step of 29, so
    // the loop reaches both ends exactly.
    CScene scene(slider, o, 251);
    QVERIFY(scene.Exposed());
    slider->SetInverted(inverted);
    // The neighbours step aside so the handle can travel the whole slider.
    for (int i = 0; i < 3; ++i)
        slider->SetHandleValue(i, i < handle ? 0 : i > handle ? 100 : 50);

    const CSliderHandle *dragged = HandlesOf(*slider).at(handle);
    scene.PressHandle(handle);
    // The handle's slot: 16 pixels per handle before it (after it when
    // inverted), the range's 203 pixels and half a handle either side.
    const int before = inverted ? 16 * (2 - handle) : 16 * handle;
    for (int centre = before + 8; centre <= before + 8 + 203; centre += 29) {
        scene.MoveAlong(centre);
        const int along = AlongOf(dragged, o) + 8;
        // One pixel of slack is needed because the cursor becomes a value and the value becomes a
        // pixel again. A share of 28.999 would be cut to 28.
        QVERIFY2(std::abs(along - centre) <= 1,
                 qPrintable(QStringLiteral("centre %1 for cursor %2").arg(along).arg(centre)));
    }
    scene.Release();
}

void TestMultipleHandleSlider::filterComesOff_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("release") << "release";
    QTest::newRow("hidden mid-drag") << "hide";
    QTest::newRow("destroyed mid-drag") << "destroy";
}

// While a handle is dragged, the mouse moves are consumed application-wide. The test counts the
// moves a neighbouring widget hears to prove that this stops however the drag ends.
void TestMultipleHandleSlider::filterComesOff()
{
    QFETCH(QString, ending);

    auto *slider = new CRangeSlider;
    CScene scene(slider, Qt::Horizontal, 216);
    QVERIFY(scene.Exposed());
    slider->SetInverted(false);
    QSignalSpy changed(slider, &CMultipleHandleSlider::HandleChanged);
    QSignalSpy released(slider, &CMultipleHandleSlider::HandleReleased);

    // Before any drag the bystander hears the mouse.
    scene.MoveOverBystander(0);
    QCOMPARE(scene.BystanderMoves(), 1);

    scene.PressHandle(1);
    scene.MoveAlong(100);
    // The move is over the bystander, yet it counts as the second drag step and the bystander's
    // count stays at 1.
    scene.MoveOverBystander(1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(scene.BystanderMoves(), 1);

    if (ending == QLatin1String("release")) {
        scene.Release();
        QCOMPARE(released.count(), 1);
    } else {
        // Taken before the slider goes away, because mapping the point needs the slider.
        const QPoint along = scene.Along(60);
        if (ending == QLatin1String("hide"))
            slider->hide();
        else
            delete slider;
        // With the button still down the moves go to the pressed handle, but
        // no longer drag it.
        scene.MoveTo(along);
        QCOMPARE(changed.count(), 2);
        scene.Release();
        // A drag cut short by hiding or deleting the slider ends without HandleReleased, even
        // though the button comes up later.
        QCOMPARE(released.count(), 0);
    }

    for (int step = 2; step < 5; ++step)
        scene.MoveOverBystander(step);
    // One move before the drag and three after it. The ones made during the drag are missing from
    // the sum.
    QCOMPARE(scene.BystanderMoves(), 4);
    QCOMPARE(changed.count(), 2);
}

// Separates two kinds of release: one that ends a drag and one that arrives at the slider itself,
// which clears the active handle and shows hidden handles again.
void TestMultipleHandleSlider::releaseOnSlider()
{
    auto *slider = new CRangeCurrentSlider;
    CScene scene(slider, Qt::Horizontal, 248);
    QVERIFY(scene.Exposed());
    slider->SetInverted(false);
    QSignalSpy released(slider, &CMultipleHandleSlider::HandleReleased);

    scene.PressHandle(1);
    scene.MoveAlong(60);
    scene.Release();
    QCOMPARE(released.count(), 1);
    // The filter took the release: the handle stays active until a release
    // reaches the slider itself.
    const auto handles = HandlesOf(*slider);
    QVERIFY(handles.at(1)->IsActive());
    QVERIFY(!handles.at(0)->IsActive());

    // Hidden on purpose, to see the release on the slider bring it back.
    handles.at(2)->hide();
    // A right click on the slider's free end, away from every handle.
    scene.MoveAlong(200);
    QTest::mouseClick(scene.Window(), Qt::RightButton, Qt::NoModifier, scene.Along(200));
    QCOMPARE(released.count(), 2);
    // This release names the handle that was still active, unlike the -1 sent when the drag ended.
    QCOMPARE(released.last().at(0).toLongLong(), 1LL);
    QVERIFY(!handles.at(1)->IsActive());
    QVERIFY(handles.at(2)->isVisible());

    // No handle is active any more, so a further click has nothing to release and emits nothing.
    QTest::mouseClick(scene.Window(), Qt::LeftButton, Qt::NoModifier, scene.Along(200));
    QCOMPARE(released.count(), 2);
}

// A double click narrows the range to the span from the first to the last handle. Rows that keep 0
// to 100 are cases where this must not happen: a fixed range, a single handle, or a span that is
// empty or reversed.
void TestMultipleHandleSlider::doubleClick_data()
{
    QTest::addColumn<int>("handles");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("onHandle");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");

    QTest::newRow("zooms to the handles") << 2 << false << QList<double>{20, 40} << false << 20.0 << 40.0;
    QTest::newRow("on a handle") << 2 << false << QList<double>{20, 40} << true << 20.0 << 40.0;
    // Just the outer handles set the new range. The middle one at 90 lies beyond 50 and does not
    // stretch it.
    QTest::newRow("three handles") << 3 << false << QList<double>{10, 90, 50} << false << 10.0 << 50.0;
    QTest::newRow("fixed range") << 2 << true << QList<double>{20, 40} << false << 0.0 << 100.0;
    QTest::newRow("equal handles") << 2 << false << QList<double>{30, 30} << false << 0.0 << 100.0;
    QTest::newRow("crossed handles") << 2 << false << QList<double>{60, 40} << false << 0.0 << 100.0;
    QTest::newRow("single handle") << 1 << false << QList<double>{40} << false << 0.0 << 100.0;
    // The span differs from the range by less than rounding noise and is ignored. Fuzzy comparison
    // would not hide a change here, since 1e-13 does not compare equal to 0.
    QTest::newRow("fuzzily the range already") << 2 << false << QList<double>{1e-13, 100} << false << 0.0
                                               << 100.0;
}

void TestMultipleHandleSlider::doubleClick()
{
    QFETCH(int, handles);
    QFETCH(bool, fixed);
    QFETCH(QList<double>, values);
    QFETCH(bool, onHandle);
    QFETCH(double, minimum);
    QFETCH(double, maximum);

    auto *slider = new CMultipleHandleSlider(handles);
    CScene scene(slider, Qt::Horizontal, 300);
    QVERIFY(scene.Exposed());
    slider->SetInverted(false);
    slider->SetFixedRange(fixed);
    for (int i = 0; i < values.size(); ++i)
        slider->SetHandleValue(i, values.at(i));
    QSignalSpy changed(slider, &CMultipleHandleSlider::HandleChanged);

    const auto handleWidgets = HandlesOf(*slider);
    // The far target is bare slider in the first round of the zoom rows. After the zoom the last
    // handle covers it, so the second round also tries a double click there.
    const QPoint target = onHandle ? handleWidgets.at(0)->mapTo(slider->window(), QPoint(8, 8))
                                   : scene.Along(slider->width() - 2);
    // The second round shows that repeating the double click on an already narrowed range changes
    // nothing.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseDClick(scene.Window(), Qt::LeftButton, Qt::NoModifier, target);
        QCOMPARE(slider->GetHandleValue(-1), minimum);
        QCOMPARE(slider->GetHandleValue(handles), maximum);
    }
    // The presses and releases inside a double click must not count as a drag step.
    QCOMPARE(changed.count(), 0);

    if (minimum != 0.0 || maximum != 100.0) {
        // The first and the last handle land at the two ends.
        QCOMPARE(handleWidgets.first()->x(), 0);
        QCOMPARE(handleWidgets.last()->x(), slider->width() - 16);
    }
}

// Maps each handle index of the subclasses to the one signal it should raise.
void TestMultipleHandleSlider::subclassSignals_data()
{
    QTest::addColumn<int>("handles");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("signal");

    QTest::newRow("single") << 1 << 0 << QByteArray(SIGNAL(Changed(double)));
    QTest::newRow("range minimum") << 2 << 0 << QByteArray(SIGNAL(MinValueChanged(double)));
    QTest::newRow("range maximum") << 2 << 1 << QByteArray(SIGNAL(MaxValueChanged(double)));
    QTest::newRow("current minimum") << 3 << 0 << QByteArray(SIGNAL(MinValueChanged(double)));
    QTest::newRow("current value") << 3 << 1 << QByteArray(SIGNAL(CurValueChanged(double)));
    QTest::newRow("current maximum") << 3 << 2 << QByteArray(SIGNAL(MaxValueChanged(double)));
}

void TestMultipleHandleSlider::subclassSignals()
{
    QFETCH(int, handles);
    QFETCH(int, index);
    QFETCH(QByteArray, signal);

    std::unique_ptr<CMultipleHandleSlider> slider;
    // Holds the signals in handle order, so position i belongs to handle i.
    QList<QByteArray> named;
    if (handles == 1) {
        slider = std::make_unique<CSingleSlider>();
        named = {SIGNAL(Changed(double))};
    } else if (handles == 2) {
        slider = std::make_unique<CRangeSlider>();
        named = {SIGNAL(MinValueChanged(double)), SIGNAL(MaxValueChanged(double))};
    } else {
        slider = std::make_unique<CRangeCurrentSlider>();
        named = {SIGNAL(MinValueChanged(double)), SIGNAL(CurValueChanged(double)), SIGNAL(MaxValueChanged(double))};
    }
    QCOMPARE(slider->GetHandleCount(), handles);

    // A spy is a QObject and cannot be copied, so the vector holds pointers. Looking signals up by
    // name lets a base class pointer reach signals declared in the subclasses.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QByteArray &name : qAsConst(named))
        spies.push_back(std::make_unique<QSignalSpy>(slider.get(), name.constData()));

    // A clamped refresh is one way a handle change is reported.
    slider->SetFixedRange(true);
    // The range is fixed at 0 to 100, so 250 is clamped and reported, and the named signal passes
    // on the requested 250.
    slider->SetHandleValue(index, 250.0);

    // Checks the silent signals as well, so a change sent to the wrong handle's signal fails the
    // test.
    for (int i = 0; i < named.size(); ++i) {
        const bool expected = named.at(i) == signal;
        QCOMPARE(spies.at(i)->count(), expected ? 1 : 0);
        if (expected)
            QCOMPARE(spies.at(i)->at(0).at(0).toDouble(), 250.0);
    }
}

// Repeats the mapping for a real drag, where the value comes from the cursor: 70 - 16 - 8 = 46 of
// 184 pixels, so 25.
void TestMultipleHandleSlider::subclassDrag()
{
    auto *slider = new CRangeSlider;
    CScene scene(slider, Qt::Horizontal, 216);
    QVERIFY(scene.Exposed());
    slider->SetInverted(false);
    QSignalSpy minimum(slider, &CRangeSlider::MinValueChanged);
    QSignalSpy maximum(slider, &CRangeSlider::MaxValueChanged);

    scene.PressHandle(1);
    scene.MoveAlong(70);
    scene.Release();
    QCOMPARE(minimum.count(), 0);
    QCOMPARE(maximum.count(), 1);
    QCOMPARE(maximum.at(0).at(0).toDouble(), 25.0);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestMultipleHandleSlider)
#include "tst_multiplehandleslider.moc"
