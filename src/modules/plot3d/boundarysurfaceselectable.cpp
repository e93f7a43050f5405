/*
 * Adds a boundary's name to the texts that CSurfaceSelectable makes for a surface. While no name
 * has been set, both overrides return the base class text unchanged.
 */
#include "modules/plot3d/boundarysurfaceselectable.h"

CBoundarySurfaceSelectable::CBoundarySurfaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId,
                                                       qint64 itemId, int direction, qint64 constantIndex,
                                                       const IVector3D &lowest, const IVector3D &highest,
                                                       bool registerNow)
    : CSurfaceSelectable(mask, simulationId, viewerId, itemId, direction, constantIndex, lowest, highest,
                         registerNow)
{
}

CBoundarySurfaceSelectable::~CBoundarySurfaceSelectable() = default;

QString CBoundarySurfaceSelectable::GetStatusbarString() const
{
    const QString surface = CSurfaceSelectable::GetStatusbarString();
    if (m_name.isEmpty())
        return surface;
    // Both texts go in with one arg call, so a "%2" within a name is not taken for a placeholder,
    // as it would be with two chained calls.
    return QStringLiteral("Boundary '%1' \u2014 %2").arg(m_name, surface);
}

QString CBoundarySurfaceSelectable::GetColumnText(qint64 column) const
{
    if (column == 0 && !m_name.isEmpty())
        return m_name;
    return CSurfaceSelectable::GetColumnText(column);
}
