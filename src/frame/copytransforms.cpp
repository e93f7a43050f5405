/*
 * Turns mirror, periodic and display extension settings into lists of matrices, one per displayed
 * copy. Each list starts with the identity, the original itself, and each axis then multiplies
 * what is already there, so copies of different axes combine. The settings also convert to and
 * from JSON, where numbers a user may have edited are brought into range.
 */
#include "frame/copytransforms.h"

#include "core/transform.h"

#include <cmath>

namespace
{

// Suffixes of the JSON keys, as in mirrorX or sectorZ. Writing and reading both build their keys
// from them, so a change would orphan stored settings.
const char *const kCopyAxisNames[] = {"X", "Y", "Z"};

// A sector count from a number a user may have edited: truncated toward
// zero, and kept inside the 64-bit range, where a plain cast would not be
// defined.
qint64 SectorCountOf(double value)
{
    constexpr double kLimit = 9.2e18;
    // NaN has no order for qBound to work with; it gets 4, the default of a missing entry.
    if (std::isnan(value))
        return 4;
    return qint64(std::trunc(qBound(-kLimit, value, kLimit)));
}

constexpr double kPi = 3.141592653589793;

// The caller passes the length before growth, so only the old entries are multiplied. From I, A
// and factor B the list becomes I, A, B, A * B.
void AppendProducts(TransformList &list, int count, const QMatrix4x4 &factor)
{
    for (int i = 0; i < count; ++i)
        list.append(list.at(i) * factor);
}

// Sector count of one axis when it contributes, else 0.
qint64 UsableSectors(bool periodic, qint64 sectors, int currentLength)
{
    if (!periodic || sectors < 2)
        return 0;
    // Dividing the limit avoids the overflow that sectors * currentLength could have. The list
    // holds at least the identity, so the divisor is not zero. An axis that would exceed the limit
    // is left out whole, not shortened.
    if (sectors > kMaxCopyTransforms / currentLength)
        return 0;
    return sectors;
}

} // namespace

QMatrix4x4 CopyMirrorMatrix(int axis, double offset)
{
    if (axis < 0 || axis > 2)
        return QMatrix4x4();
    DVector3D d;
    if (axis == 0)
        d.x = -offset;
    else if (axis == 1)
        d.y = -offset;
    else
        d.z = -offset;

    // Shift by the negative offset, flip, shift back: the mirror plane lies away from the origin
    // by the offset.
    STransform t;
    t.PreTranslate(d);
    DMatrix4x4 s;
    // Index 5 * axis walks the diagonal of a 4x4 matrix: 0, 5, 10.
    s.m[5 * axis] = -1.0;
    t.PreMultiplyMatrix(s);
    t.PreTranslate(d.Negate());
    return t.qMatrix;
}

QMatrix4x4 CopyRotationMatrix(int axis, double angle)
{
    if (axis < 0 || axis > 2)
        return QMatrix4x4();
    STransform t;
    t.PreMultiplyMatrix(AxisRotationMatrix(axis, angle));
    return t.qMatrix;
}

// Each active axis doubles the list, so two mirrors give four matrices and three give eight.
TransformList BuildMirrorTransformList(const SMirrorSettings &mirror)
{
    TransformList list{QMatrix4x4()};
    const bool flags[3] = {mirror.mirrorX, mirror.mirrorY, mirror.mirrorZ};
    const double offsets[3] = {mirror.offsetX, mirror.offsetY, mirror.offsetZ};
    for (int axis = 0; axis < 3; ++axis) {
        if (flags[axis])
            AppendProducts(list, list.size(), CopyMirrorMatrix(axis, offsets[axis]));
    }
    return list;
}

TransformList BuildPeriodicTransformList(const SMirrorSettings &mirror, const SPeriodicSettings &periodic)
{
    TransformList list = BuildMirrorTransformList(mirror);
    const bool flags[3] = {periodic.periodicX, periodic.periodicY, periodic.periodicZ};
    const qint64 sectors[3] = {periodic.sectorX, periodic.sectorY, periodic.sectorZ};
    for (int axis = 0; axis < 3; ++axis) {
        const qint64 n = UsableSectors(flags[axis], sectors[axis], list.size());
        if (n == 0)
            continue;
        const QMatrix4x4 step = CopyRotationMatrix(axis, 2.0 * kPi / static_cast<double>(n));
        // A copy, because list grows while the loop reads the entries. With one mirror and three
        // sectors, the 2 base entries are followed by 2 at 120 degrees and 2 at 240, six in all.
        const TransformList base = list;
        QMatrix4x4 power = step;
        for (qint64 k = 1; k < n; ++k) {
            for (const QMatrix4x4 &e : base)
                list.append(e * power);
            power = power * step;
        }
    }
    return list;
}

TransformList BuildDisplayExtensionTransformList(const DVector3D &extension)
{
    TransformList list{QMatrix4x4()};
    // The axis and count are doubles from a file: check the range before
    // truncating, so no value can index outside the three axes.
    if (!(extension.y >= 0.0 && extension.y < 3.0))
        return list;
    // Truncation maps 2.9 to axis 2; the range check above has already rejected NaN.
    const int axis = static_cast<int>(extension.y);

    if (extension.x == 1.0) {
        list.append(CopyMirrorMatrix(axis, extension.z));
    } else if (extension.x == 2.0) {
        // Written as a negated test so that NaN fails too. The upper bound is one above the limit
        // because the fraction is cut off next.
        if (!(extension.z >= 2.0 && extension.z < kMaxCopyTransforms + 1.0))
            return list;
        const qint64 n = static_cast<qint64>(extension.z);
        const DMatrix4x4 step = AxisRotationMatrix(axis, 2.0 * kPi / static_cast<double>(n));
        STransform t;
        for (qint64 k = 1; k < n; ++k) {
            // The rotation accumulates: four sectors give the identity, then 90, 180 and 270
            // degrees.
            t.PreMultiplyMatrix(step);
            list.append(t.qMatrix);
        }
    }
    return list;
}

QJsonObject SMirrorSettings::ToJson() const
{
    const bool flags[] = {mirrorX, mirrorY, mirrorZ};
    const double offsets[] = {offsetX, offsetY, offsetZ};
    QJsonObject json;
    for (int axis = 0; axis < 3; ++axis) {
        json.insert(QStringLiteral("mirror") + QLatin1String(kCopyAxisNames[axis]), flags[axis]);
        json.insert(QStringLiteral("offset") + QLatin1String(kCopyAxisNames[axis]), offsets[axis]);
    }
    return json;
}

SMirrorSettings SMirrorSettings::FromJson(const QJsonObject &json)
{
    SMirrorSettings settings;
    // The pointers follow the X, Y, Z order of kCopyAxisNames. A missing or mistyped entry reads
    // as false or 0.
    bool *flags[] = {&settings.mirrorX, &settings.mirrorY, &settings.mirrorZ};
    double *offsets[] = {&settings.offsetX, &settings.offsetY, &settings.offsetZ};
    for (int axis = 0; axis < 3; ++axis) {
        *flags[axis] = json.value(QStringLiteral("mirror") + QLatin1String(kCopyAxisNames[axis])).toBool(false);
        *offsets[axis] = json.value(QStringLiteral("offset") + QLatin1String(kCopyAxisNames[axis])).toDouble(0.0);
    }
    return settings;
}

QJsonObject SPeriodicSettings::ToJson() const
{
    const bool flags[] = {periodicX, periodicY, periodicZ};
    const qint64 sectors[] = {sectorX, sectorY, sectorZ};
    QJsonObject json;
    for (int axis = 0; axis < 3; ++axis) {
        json.insert(QStringLiteral("periodic") + QLatin1String(kCopyAxisNames[axis]), flags[axis]);
        // JSON numbers are doubles, so counts are exact up to 2^53.
        json.insert(QStringLiteral("sector") + QLatin1String(kCopyAxisNames[axis]), double(sectors[axis]));
    }
    return json;
}

SPeriodicSettings SPeriodicSettings::FromJson(const QJsonObject &json)
{
    SPeriodicSettings settings;
    bool *flags[] = {&settings.periodicX, &settings.periodicY, &settings.periodicZ};
    // Zero or negative counts are kept as read; UsableSectors later ignores such an axis.
    qint64 *sectors[] = {&settings.sectorX, &settings.sectorY, &settings.sectorZ};
    for (int axis = 0; axis < 3; ++axis) {
        *flags[axis] = json.value(QStringLiteral("periodic") + QLatin1String(kCopyAxisNames[axis])).toBool(false);
        *sectors[axis] =
            SectorCountOf(json.value(QStringLiteral("sector") + QLatin1String(kCopyAxisNames[axis])).toDouble(4.0));
    }
    return settings;
}
