/*
 * Builds the name list on the first call and returns that same list by reference afterwards. A
 * name's position must match the case number in GetColormapControlPoints, so names cannot be
 * reordered alone.
 */
#include "core/colormaps/colormapnames.h"

const QStringList &GetColormapNames()
{
    static const QStringList names = {
        QStringLiteral("NASA1"),   QStringLiteral("NASA2"),   QStringLiteral("HSV"),
        QStringLiteral("JET"),     QStringLiteral("HOT"),     QStringLiteral("RAINBOW"),
        QStringLiteral("BTY"),     QStringLiteral("BTC"),     QStringLiteral("ZEBRA"),
        QStringLiteral("RED"),     QStringLiteral("GREEN"),   QStringLiteral("BLUE"),
        QStringLiteral("GRAY"),    QStringLiteral("Magma"),   QStringLiteral("Inferno"),
        QStringLiteral("Plasma"),  QStringLiteral("Viridis"), QStringLiteral("RGB LINEAR"),
    };
    return names;
}
