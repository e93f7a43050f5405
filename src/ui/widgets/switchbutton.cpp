/*
 * Paints the switch by hand from isChecked() and never calls the push button's own painting.
 */
#include "ui/widgets/switchbutton.h"

#include <QPainter>
#include <QRadialGradient>

void CSwitchButton::paintEvent(QPaintEvent *)
{
    const QRect track(rect().topLeft(), QSize(width() - 4, height() - 4));

    QPainter painter(this);
    // The painter's pen follows the widget's colour group; the enabled one
    // keeps a disabled switch looking the same.
    painter.setPen(palette().color(QPalette::Active, foregroundRole()));
    QBrush trackBrush = painter.brush();
    trackBrush.setStyle(Qt::SolidPattern);
    trackBrush.setColor(isChecked() ? QColor(30, 144, 255) : QColor(200, 200, 200));
    painter.setBrush(trackBrush);
    painter.drawRect(track);

    // In object bounding mode 0.5 is the middle of the knob, whatever its size.
    QRadialGradient knobGradient(QPointF(0.5, 0.5), 0.5, QPointF(0.5, 0.5));
    knobGradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    knobGradient.setColorAt(0.0, QColor(250, 250, 250));
    knobGradient.setColorAt(0.4, QColor(230, 230, 230));
    knobGradient.setColorAt(0.8, QColor(220, 220, 220));
    painter.setBrush(knobGradient);
    // A button 64 wide has a track 60 wide: the knob is 29 wide and starts at x 2 when off, at 29
    // when on.
    const int knobX = isChecked() ? track.center().x() : track.left() + 2;
    painter.drawRect(QRect(knobX, track.top() + 2, track.width() / 2 - 1, track.height() - 4));
}
