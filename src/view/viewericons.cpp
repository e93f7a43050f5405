/*
 * Paints small glyphs in code and puts them on headline buttons. ViewerIcon wraps the pixmap that
 * ViewerIconPixmap has DrawGlyph fill, and SetUpHeadlineButton passes its icon through
 * SetHeadlineIcon, so picture and stored name are set together. The name is not checked against
 * the icon; callers must pass a matching pair.
 */
#include "view/viewericons.h"

#include <QAbstractButton>
#include <QHash>
#include <QPainter>
#include <QPen>

namespace
{
void DrawGlyph(QPainter &p, const QString &name, int s)
{
    // All glyphs scale from the pixmap side: at 20 the frame is 15 x 15 pixels starting at 2.
    const QRect frame(2, 2, s - 5, s - 5);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("horizontal")) {
        p.drawRect(frame);
        p.drawLine(frame.center().x(), frame.top(), frame.center().x(), frame.bottom());
    } else if (name == QLatin1String("vertical")) {
        p.drawRect(frame);
        p.drawLine(frame.left(), frame.center().y(), frame.right(), frame.center().y());
    } else if (name == QLatin1String("link") || name == QLatin1String("unlink")) {
        // Two rings that overlap in the middle: at size 20 they span 2 to 12 and 8 to 18.
        p.drawEllipse(QRect(2, s / 3, s / 2, s / 3));
        p.drawEllipse(QRect(s / 2 - 2, s / 3, s / 2, s / 3));
        if (name == QLatin1String("unlink")) {
            p.setPen(QPen(Qt::red, 2.0));
            p.drawLine(2, s - 3, s - 3, 2);
        }
    } else if (name == QLatin1String("expandwindow")) {
        p.drawRect(frame);
        p.drawLine(frame.topLeft(), frame.bottomRight());
    } else if (name == QLatin1String("collapsewindow")) {
        // At size 20 each side moves in by 5, leaving a 5 x 5 square.
        p.drawRect(frame.adjusted(s / 4, s / 4, -s / 4, -s / 4));
    } else if (name == QLatin1String("close")) {
        p.drawLine(frame.topLeft(), frame.bottomRight());
        p.drawLine(frame.topRight(), frame.bottomLeft());
    } else if (name == QLatin1String("active")) {
        p.setBrush(QColor(60, 160, 60));
        p.drawEllipse(frame);
    }
}
} // namespace

QPixmap ViewerIconPixmap(const QString &name, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents, so it is cleared first. An unknown name draws nothing
    // and leaves it fully transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawGlyph(painter, name, size);
    return pixmap;
}

QIcon ViewerIcon(const QString &name)
{
    return QIcon(ViewerIconPixmap(name));
}

void SetHeadlineIcon(QAbstractButton *button, const QIcon &icon, const QString &name)
{
    button->setIcon(icon);
    button->setProperty("iconName", name);
}

void SetUpHeadlineButton(QAbstractButton *button, const char *objectName, const QIcon &icon, const QString &iconName,
                         const QString &toolTip, const QString &statusTip)
{
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(20, 20));
    SetHeadlineIcon(button, icon, iconName);
    button->setToolTip(toolTip);
    button->setStatusTip(statusTip);
}
