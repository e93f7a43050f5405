#pragma once
// SBoundaryFace: one named boundary of a structured block, an index range
// that is one plane of the block.

#include <QString>
#include <QtGlobal>

struct SBoundaryFace
{
    qint64 typeIndex = 0;
    qint64 gridNumber = 0;
    QString name;
    // 1-based node indices; a maximum written "$" is -1 until resolved.
    qint64 imin = 0;
    qint64 imax = 0;
    qint64 jmin = 0;
    qint64 jmax = 0;
    qint64 kmin = 0;
    qint64 kmax = 0;
    bool imaxIsLast = false;
    bool jmaxIsLast = false;
    bool kmaxIsLast = false;
    bool flipNormal = false;
    qint64 side = 1;
    // 0 I-min .. 5 K-max; -1 for a plane inside the block.
    qint32 face = 0;
    bool isFace = false;
    QString label;
    bool visible = true;
    QString detail;

    // The direction of the plane: the face's, or for an interior plane the
    // first direction whose range is one index.
    int GetConstantDirection() const;
    // The plane's index in that direction.
    qint64 GetConstantIndex() const;

    bool operator==(const SBoundaryFace &other) const;
    bool operator!=(const SBoundaryFace &other) const { return !(*this == other); }
};

// Lets a block find a face among many without comparing each.
uint qHash(const SBoundaryFace &face, uint seed = 0);
