#pragma once
// An integer slider that shows its value in a tool tip while it moves; hidden
// while held, it is let go (sliderReleased).

#include <QSlider>

class CSliderWithValue : public QSlider
{
    Q_OBJECT

public:
    explicit CSliderWithValue(QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void hideEvent(QHideEvent *event) override;
};
