#include "ui/widgets/sliderwithvalue.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

CSliderWithValue::CSliderWithValue(QWidget *parent) : QSlider(parent)
{
}

void CSliderWithValue::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    if (change != SliderValueChange)
        return;

    // Below the handle, so the tip does not cover what is being dragged.
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    QToolTip::showText(mapToGlobal(handle.bottomLeft()), QString::number(value(), 10), this);
}

void CSliderWithValue::hideEvent(QHideEvent *event)
{
    // A menu closed under a held handle sends no release: the drag ends here.
    if (isSliderDown())
        setSliderDown(false);
    QSlider::hideEvent(event);
}
