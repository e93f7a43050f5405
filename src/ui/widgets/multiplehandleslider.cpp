#include "ui/widgets/multiplehandleslider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointF>

#include <cmath>

// The handle image lives in this library's own resource file; a static link
// drops its registration unless something refers to it.
static void InitSliderResources()
{
    Q_INIT_RESOURCE(sliders);
}

namespace
{

const char HandleImage[] = ":/Icons/handle.png";

// The handle images stand in for the native handle, which must take no room.
const char SliderStyleSheet[] =
    "QSlider::handle:horizontal {border: 0px solid #5c5c5c; width: 0px; margin: 0px 0;} "
    "QSlider::handle:vertical {border: 0px solid #5c5c5c; height: 0px; margin: 0px 0;}";

} // namespace

CEventFilter::CEventFilter(CMultipleHandleSlider *slider, QObject *parent) : QObject(parent), m_slider(slider)
{
}

bool CEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // A window sees each mouse event before the widget it goes to. Acting on
    // the widget's copy gives one step per move and lets the window keep its
    // record of the pressed widget, so later moves reach the widget under the
    // cursor again.
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        m_slider->DragTo(static_cast<QMouseEvent *>(event)->globalPos());
        return true;
    case QEvent::MouseButtonRelease:
        m_slider->EndDrag();
        return true;
    default:
        return false;
    }
}

CSliderHandle::CSliderHandle(CMultipleHandleSlider *slider, qint64 index)
    : QLabel(slider), m_slider(slider), m_index(index), m_filter(slider)
{
    const int size = CMultipleHandleSlider::HandleSize;
    setPixmap(QPixmap(QString::fromLatin1(HandleImage))
                  .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    setFixedSize(size, size);
}

void CSliderHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_slider->BeginDrag(this);
    event->accept();
}

void CSliderHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_active = false;
    event->accept();
}

void CSliderHandle::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    m_slider->ZoomToHandles();
    event->accept();
}

int CSliderProxy::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_SliderThickness || metric == PM_SliderLength)
        return CMultipleHandleSlider::HandleSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

CMultipleHandleSlider::CMultipleHandleSlider(int handleCount, QWidget *parent) : QSlider(parent)
{
    InitSliderResources();

    const int count = qMax(0, handleCount);
    for (int i = 0; i < count; ++i)
        m_handles.append(new CSliderHandle(this, i));
    for (CSliderHandle *handle : qAsConst(m_handles)) {
        const double fraction = count > 1 ? double(handle->m_index) / (count - 1) : 0.0;
        PlaceHandle(handle, m_minimum + fraction * (m_maximum - m_minimum));
    }

    // Created after the handles, so that as a child it is deleted after them:
    // they reach it through the style sheet's style.
    auto *proxy = new CSliderProxy;
    proxy->setParent(this);
    setStyle(proxy);
    setStyleSheet(QString::fromLatin1(SliderStyleSheet));
}

CMultipleHandleSlider::~CMultipleHandleSlider()
{
    RemoveDragFilter();
}

double CMultipleHandleSlider::GetHandleValue(qint64 index) const
{
    if (index < 0)
        return m_minimum;
    if (index >= m_handles.size())
        return m_maximum;
    return m_handles.at(int(index))->m_value;
}

void CMultipleHandleSlider::SetHandleValue(qint64 index, double value)
{
    if (index < 0 || index >= m_handles.size() || !std::isfinite(value))
        return;
    if (!m_fixedRange) {
        bool widened = false;
        if (index == 0 && value < m_minimum && value < m_maximum) {
            m_minimum = value;
            widened = true;
        }
        if (index == m_handles.size() - 1 && value > m_maximum && value > m_minimum) {
            m_maximum = value;
            widened = true;
        }
        if (widened)
            PlaceAllHandles();
    }
    if (PlaceHandle(m_handles.at(int(index)), value))
        emit HandleChanged(index, value);
}

void CMultipleHandleSlider::SetRange(const QPair<double, double> &range)
{
    if (!(range.first < range.second) || !std::isfinite(range.first) || !std::isfinite(range.second))
        return;
    m_minimum = range.first;
    m_maximum = range.second;
    PlaceAllHandles();
}

void CMultipleHandleSlider::SetInverted(bool inverted)
{
    m_inverted = inverted;
    PlaceAllHandles();
}

void CMultipleHandleSlider::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mouseDoubleClickEvent(event);
        return;
    }
    ZoomToHandles();
    event->accept();
}

void CMultipleHandleSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // The native slider ends its own press first, including any page-step
    // repeat a click on the groove started.
    QSlider::mouseReleaseEvent(event);

    QList<qint64> released;
    for (CSliderHandle *handle : qAsConst(m_handles)) {
        handle->show();
        if (handle->m_active)
            released.append(handle->m_index);
        handle->m_active = false;
    }
    event->accept();
    for (qint64 index : qAsConst(released))
        emit HandleReleased(index);
}

void CMultipleHandleSlider::resizeEvent(QResizeEvent *event)
{
    QSlider::resizeEvent(event);
    PlaceAllHandles();
}

void CMultipleHandleSlider::hideEvent(QHideEvent *event)
{
    // A hidden slider gets no release; the rest of the application must get
    // its mouse moves back.
    RemoveDragFilter();
    QSlider::hideEvent(event);
}

int CMultipleHandleSlider::Length() const
{
    return orientation() == Qt::Horizontal ? width() : height();
}

bool CMultipleHandleSlider::PlaceHandle(CSliderHandle *handle, double value)
{
    const double clamped = qBound(m_minimum, value, m_maximum);
    const int length = Length();
    // Halved, the differences cannot overflow even for a range wider than the
    // largest double; only a range of two neighbouring denormals gives NaN.
    double fraction = (0.5 * clamped - 0.5 * m_minimum) / (0.5 * m_maximum - 0.5 * m_minimum);
    if (!(fraction >= 0.0))
        fraction = 0.0;
    fraction = qMin(fraction, 1.0);

    const int room = length - HandleSize * m_handles.size();
    int position = int(std::trunc(room * fraction)) + HandleSize * int(handle->m_index);
    if (m_inverted)
        position = length - position - HandleSize;

    handle->move(orientation() == Qt::Horizontal ? QPoint(position, 0) : QPoint(0, position));
    handle->m_value = clamped;
    handle->setToolTip(QString::number(clamped, 'g', 6));
    return clamped != value;
}

void CMultipleHandleSlider::PlaceAllHandles()
{
    for (CSliderHandle *handle : qAsConst(m_handles))
        PlaceHandle(handle, handle->m_value);
}

void CMultipleHandleSlider::BeginDrag(CSliderHandle *pressed)
{
    for (CSliderHandle *handle : qAsConst(m_handles))
        handle->m_active = handle == pressed;
    RemoveDragFilter();
    m_dragFilter = &pressed->m_filter;
    qApp->installEventFilter(m_dragFilter);
    clearFocus();
    emit HandlePressed(pressed->m_index);
}

void CMultipleHandleSlider::DragTo(const QPoint &globalPos)
{
    CSliderHandle *handle = nullptr;
    for (CSliderHandle *candidate : qAsConst(m_handles)) {
        if (candidate->m_active) {
            handle = candidate;
            break;
        }
    }
    if (!handle)
        return;

    const int index = int(handle->m_index);
    const QPoint local = mapFromGlobal(globalPos);
    const double cursor = orientation() == Qt::Horizontal ? local.x() : local.y();
    const int length = Length();
    const int room = length - HandleSize * m_handles.size();
    // Measured to the handle's centre, so the centre follows the cursor.
    const double offset = m_inverted ? length - HandleSize * index - HandleSize / 2 - cursor
                                     : cursor - HandleSize / 2 - HandleSize * index;

    double value = room > 0 ? m_minimum + offset / room * (m_maximum - m_minimum) : 0.0;
    // With no pixels left for the range (or a range wider than the largest
    // double) the side of the cursor picks an end.
    if (room <= 0 || !std::isfinite(value))
        value = offset > 0 ? m_maximum : m_minimum;
    if (m_integerValues)
        value = std::trunc(value);

    const double lower = index > 0 ? m_handles.at(index - 1)->m_value : m_minimum;
    const double upper = index < m_handles.size() - 1 ? m_handles.at(index + 1)->m_value : m_maximum;
    value = qMax(lower, qMin(value, upper));

    PlaceHandle(handle, value);
    emit HandleChanged(index, value);
}

void CMultipleHandleSlider::EndDrag()
{
    RemoveDragFilter();
    emit HandleReleased(-1);
}

void CMultipleHandleSlider::RemoveDragFilter()
{
    if (m_dragFilter)
        qApp->removeEventFilter(m_dragFilter);
    m_dragFilter = nullptr;
}

void CMultipleHandleSlider::ZoomToHandles()
{
    if (m_fixedRange || m_handles.isEmpty())
        return;
    const double first = m_handles.first()->m_value;
    const double last = m_handles.last()->m_value;
    // QPointF compares fuzzily: a zoom onto (nearly) the same range is none.
    if (QPointF(first, last) == QPointF(m_minimum, m_maximum) || first >= last)
        return;
    m_minimum = first;
    m_maximum = last;
    PlaceAllHandles();
}
