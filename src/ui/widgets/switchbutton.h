#pragma once
// A checkable push button drawn as an on/off switch: a blue track when on, a
// grey one when off, and a knob on the matching side.

#include <QPushButton>

class CSwitchButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CSwitchButton(QWidget *parent = nullptr) : QPushButton(parent) {}

protected:
    // Only the track and the knob: no text, focus or hover marks, and the
    // same look when disabled.
    void paintEvent(QPaintEvent *event) override;
};
