/*
 * Each constructor fixes the handle count in the base class and connects the base's HandleChanged
 * to the class's own slot. The slot turns the handle index into the signal for that handle's role,
 * and an index without a role emits nothing.
 */
#include "ui/widgets/rangesliders.h"

CSingleSlider::CSingleSlider(QWidget *parent) : CMultipleHandleSlider(1, parent)
{
    connect(this, &CMultipleHandleSlider::HandleChanged, this, &CSingleSlider::HandleChangedIn);
}

void CSingleSlider::HandleChangedIn(qlonglong index, double value)
{
    if (index == 0)
        emit Changed(value);
}

CRangeSlider::CRangeSlider(QWidget *parent) : CMultipleHandleSlider(2, parent)
{
    connect(this, &CMultipleHandleSlider::HandleChanged, this, &CRangeSlider::HandleChangedIn);
}

void CRangeSlider::HandleChangedIn(qlonglong index, double value)
{
    if (index == 0)
        emit MinValueChanged(value);
    else if (index == 1)
        emit MaxValueChanged(value);
}

CRangeCurrentSlider::CRangeCurrentSlider(QWidget *parent) : CMultipleHandleSlider(3, parent)
{
    connect(this, &CMultipleHandleSlider::HandleChanged, this, &CRangeCurrentSlider::HandleChangedIn);
}

void CRangeCurrentSlider::HandleChangedIn(qlonglong index, double value)
{
    // Index 1 is the current value here, so the maximum sits at index 2 and not at 1.
    if (index == 0)
        emit MinValueChanged(value);
    else if (index == 1)
        emit CurValueChanged(value);
    else if (index == 2)
        emit MaxValueChanged(value);
}
