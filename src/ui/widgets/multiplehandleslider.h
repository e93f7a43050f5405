#pragma once
// A slider over a range of doubles with one or more draggable handles that
// keep their order while dragged.

#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QProxyStyle>
#include <QSlider>

class CMultipleHandleSlider;

// Ends a handle drag: while installed on the application it turns every mouse
// move into a drag step and the first button release into the drag's end.
class CEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit CEventFilter(CMultipleHandleSlider *slider, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CMultipleHandleSlider *m_slider;
};

// One draggable handle of a CMultipleHandleSlider: a 16 x 16 image label that
// carries its value as tool tip.
class CSliderHandle : public QLabel
{
    Q_OBJECT

public:
    CSliderHandle(CMultipleHandleSlider *slider, qint64 index);

    qint64 GetIndex() const { return m_index; }
    double GetValue() const { return m_value; }
    bool IsActive() const { return m_active; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    friend class CMultipleHandleSlider;

    CMultipleHandleSlider *m_slider;
    qint64 m_index;
    double m_value = 0.0;
    bool m_active = false;
    CEventFilter m_filter;
};

// The sliders' style: a 16-pixel groove and handle, so the native slider
// leaves room for exactly one handle image across.
class CSliderProxy : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};

// A QSlider whose native handle is hidden and replaced by a fixed number of
// CSliderHandle labels over the range [minimum, maximum] of doubles. Owners
// refresh it with SetHandleValue, which stays silent unless it had to clamp;
// the user drags the handles, which then report every step.
class CMultipleHandleSlider : public QSlider
{
    Q_OBJECT

public:
    // Every handle takes this many pixels along the slider.
    static constexpr int HandleSize = 16;

    explicit CMultipleHandleSlider(int handleCount, QWidget *parent = nullptr);
    ~CMultipleHandleSlider() override;

    int GetHandleCount() const { return m_handles.size(); }

    // The value of handle i; the minimum for i < 0 and the maximum for i >= n.
    double GetHandleValue(qint64 index) const;

    // Places handle i at value, widening the range through the first or last
    // handle unless the range is fixed. Silent unless the value had to be
    // clamped, in which case HandleChanged carries the requested value.
    // Does not keep the handles in order; non-finite values are ignored.
    void SetHandleValue(qint64 index, double value);

    // Ignored unless minimum < maximum (both finite); clamps every handle into
    // the new range without a signal.
    void SetRange(const QPair<double, double> &range);

    // Mirrors the handles: the minimum at the right or bottom end. On by
    // default; horizontal owners switch it off.
    void SetInverted(bool inverted);
    bool IsInverted() const { return m_inverted; }

    // A fixed range is never widened by SetHandleValue nor zoomed by a
    // double-click.
    void SetFixedRange(bool fixed) { m_fixedRange = fixed; }
    bool IsFixedRange() const { return m_fixedRange; }

    // Dragging yields whole numbers (truncated toward zero).
    void SetIntegerValues(bool integerValues) { m_integerValues = integerValues; }
    bool HasIntegerValues() const { return m_integerValues; }

signals:
    // A handle's drag begins.
    void HandlePressed(qlonglong index);
    void HandleChanged(qlonglong index, double value);
    // -1 at the end of a drag; a handle's index when a release on the slider
    // itself finds that handle active.
    void HandleReleased(qlonglong index);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class CSliderHandle;
    friend class CEventFilter;

    int Length() const;
    // Moves handle i to value clamped into the range; true when it had to clamp.
    bool PlaceHandle(CSliderHandle *handle, double value);
    void PlaceAllHandles();

    void BeginDrag(CSliderHandle *handle);
    void DragTo(const QPoint &globalPos);
    void EndDrag();
    void RemoveDragFilter();
    void ZoomToHandles();

    QList<CSliderHandle *> m_handles;
    double m_minimum = 0.0;
    double m_maximum = 100.0;
    bool m_fixedRange = false;
    bool m_inverted = true;
    bool m_integerValues = false;
    // The filter installed on the application from a handle's press to the
    // first release.
    QPointer<CEventFilter> m_dragFilter;
};
