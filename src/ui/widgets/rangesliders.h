#pragma once
// Multi-handle sliders with a fixed number of handles that name what each
// handle edits: one value, a range, or a range with a current value inside.

#include "ui/widgets/multiplehandleslider.h"

// One handle: a single value such as a plane position or an ISO value.
class CSingleSlider : public CMultipleHandleSlider
{
    Q_OBJECT

public:
    explicit CSingleSlider(QWidget *parent = nullptr);

signals:
    void Changed(double value);

private slots:
    void HandleChangedIn(qlonglong index, double value);
};

// Two handles: the minimum (0) and the maximum (1) of a range.
class CRangeSlider : public CMultipleHandleSlider
{
    Q_OBJECT

public:
    explicit CRangeSlider(QWidget *parent = nullptr);

signals:
    void MinValueChanged(double value);
    void MaxValueChanged(double value);

private slots:
    void HandleChangedIn(qlonglong index, double value);
};

// Three handles: the minimum (0), the current value (1) and the maximum (2).
class CRangeCurrentSlider : public CMultipleHandleSlider
{
    Q_OBJECT

public:
    explicit CRangeCurrentSlider(QWidget *parent = nullptr);

signals:
    void MinValueChanged(double value);
    void CurValueChanged(double value);
    void MaxValueChanged(double value);

private slots:
    void HandleChangedIn(qlonglong index, double value);
};
