/*
 * Puts a stored plane back onto a plane intersector, either from the JSON keys or from the values
 * of a binary entry. Both ways go through SetPlane and SetRange, and the half of the plane that is
 * not being changed is read back from the getters and passed along. The order of steps decides the
 * result: a JSON value is set after the range and may lie outside it, while an entry's value is
 * set before the range and then clamped.
 */
#include "selectables/storedplane.h"

#include "selectables/planeintersector.h"

#include <QJsonArray>
#include <QVector>

namespace
{
// The first numbers of an array, 0.0 for what is not a number; all zero
// when the array is shorter than count.
QVector<double> LeadingNumbers(const QJsonValue &value, int count)
{
    const QJsonArray array = value.toArray();
    QVector<double> numbers(count, 0.0);
    if (array.size() < count)
        return numbers;
    for (int n = 0; n < count; ++n)
        numbers[n] = array.at(n).toDouble(0.0);
    return numbers;
}

// Clamped to the maximum first: a reversed range gives its minimum.
double KeptInside(double value, const QPointF &range)
{
    // With range 2 to 5 a value of 7 gives 5; with the reversed range 5 to 2 a value of 3 becomes
    // 2, then 5.
    return qMax(qMin(value, range.y()), range.x());
}
} // namespace

namespace StoredPlane
{
void ApplyOlderKeys(const QJsonObject &element, CPlaneIntersector &plane)
{
    if (element.contains(QStringLiteral("planeNormal")))
        ApplyEachKey(element, plane);
}

void ApplyEachKey(const QJsonObject &element, CPlaneIntersector &plane)
{
    if (element.contains(QStringLiteral("planeNormal"))) {
        const QVector<double> n = LeadingNumbers(element.value(QStringLiteral("planeNormal")), 3);
        // The detour through float drops the digits beyond single precision, so 0.1 arrives as the
        // float nearest to it.
        plane.SetPlane(DVector3D(double(float(n[0])), double(float(n[1])), double(float(n[2]))), plane.GetOffset());
    }
    if (element.contains(QStringLiteral("planeRange"))) {
        const QVector<double> r = LeadingNumbers(element.value(QStringLiteral("planeRange")), 2);
        const QPointF range(r[0], r[1]);
        plane.SetRange(range);
        plane.SetPlane(plane.GetNormal(), KeptInside(plane.GetOffset(), range));
    }
    if (element.contains(QStringLiteral("planeValue")))
        plane.SetPlane(plane.GetNormal(), element.value(QStringLiteral("planeValue")).toDouble(0.0));
}

void ApplyEntry(CPlaneIntersector &plane, const DVector3D &normal, double value, const QPointF &range)
{
    plane.SetPlane(normal, plane.GetOffset());
    plane.SetPlane(plane.GetNormal(), value);
    plane.SetRange(range);
    plane.SetPlane(plane.GetNormal(), KeptInside(plane.GetOffset(), range));
}
} // namespace StoredPlane
