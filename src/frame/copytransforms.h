#pragma once
// Copies of a simulation in a viewer: the mirror, periodic and display
// extension settings and the transform lists built from them.

#include "core/geometry.h"

#include <QJsonObject>
#include <QMatrix4x4>
#include <QVector>

using TransformList = QVector<QMatrix4x4>;

// Mirror planes normal to the coordinate axes; the field names are also the
// keys under which display files store them.
struct SMirrorSettings
{
    bool mirrorX = false;
    bool mirrorY = false;
    bool mirrorZ = false;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double offsetZ = 0.0;

    // All six keys; reading, a missing flag is false and a missing offset 0.0.
    QJsonObject ToJson() const;
    static SMirrorSettings FromJson(const QJsonObject &json);

    bool operator==(const SMirrorSettings &o) const
    {
        return mirrorX == o.mirrorX && mirrorY == o.mirrorY && mirrorZ == o.mirrorZ
            && offsetX == o.offsetX && offsetY == o.offsetY && offsetZ == o.offsetZ;
    }
    bool operator!=(const SMirrorSettings &o) const { return !(*this == o); }
};

// Rotated sectors about the coordinate axes; a sector count is the number of
// sectors in a full turn.
struct SPeriodicSettings
{
    bool periodicX = false;
    bool periodicY = false;
    bool periodicZ = false;
    qint64 sectorX = 4;
    qint64 sectorY = 4;
    qint64 sectorZ = 4;

    // All six keys; reading, a missing flag is false and a missing sector
    // count 4, a fraction truncated toward zero.
    QJsonObject ToJson() const;
    static SPeriodicSettings FromJson(const QJsonObject &json);

    bool operator==(const SPeriodicSettings &o) const
    {
        return periodicX == o.periodicX && periodicY == o.periodicY && periodicZ == o.periodicZ
            && sectorX == o.sectorX && sectorY == o.sectorY && sectorZ == o.sectorZ;
    }
    bool operator!=(const SPeriodicSettings &o) const { return !(*this == o); }
};

// Settings come from display files, so a list never grows beyond this many
// copies: a sector count that would pass it adds no copies at all rather
// than copies at a wrong angle.
constexpr int kMaxCopyTransforms = 4096;

// Reflection about the plane where coordinate axis (0 x, 1 y, 2 z) equals
// offset, built in double precision.
QMatrix4x4 CopyMirrorMatrix(int axis, double offset);
// Right-handed rotation by angle (radians) about coordinate axis through the
// origin, built in double precision.
QMatrix4x4 CopyRotationMatrix(int axis, double angle);

// [I], then for x, y, z in turn when mirrored: every entry so far times that
// axis's reflection.
TransformList BuildMirrorTransformList(const SMirrorSettings &mirror);
// The mirror list, then for x, y, z in turn when periodic with at least two
// sectors: the list so far repeated for each further sector step.
TransformList BuildPeriodicTransformList(const SMirrorSettings &mirror, const SPeriodicSettings &periodic);
// The list of the older single-choice triple (mode, axis, parameter): mode 1
// one reflection, mode 2 rotated copies, anything else the identity alone.
TransformList BuildDisplayExtensionTransformList(const DVector3D &extension);
