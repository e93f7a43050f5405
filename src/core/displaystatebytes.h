#pragma once
// The binary display state of one viewer, as the simulation file, undo and
// older display files carry it: the blocks' references and looks, the
// coordinate surfaces' planes, the ISO surfaces' subjects and the states of
// extreme points (and, in some kinds, streamlines). The bytes come from
// files, so they are read whole, every count bounded by the bytes left,
// before anything is applied.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QVector3D>

namespace DisplayStateBytes
{
struct SCoordinateEntry
{
    QVector3D normal;
    double value = 0.0;
    QPointF range;
    QByteArray state;
};

struct SIsoEntry
{
    QList<QByteArray> references;
    QByteArray state;
};

struct SDisplayState
{
    // (reference, display state) per block.
    QList<QPair<QByteArray, QByteArray>> blocks;
    QList<SCoordinateEntry> coordinates;
    QList<SIsoEntry> isos;
    QList<QByteArray> extremes;
    // States that end after the extreme points have none.
    bool hasStreamlines = false;
    QList<QByteArray> streamlines;
};

// False for cut or corrupt bytes, or a count the bytes cannot hold.
bool Parse(const QByteArray &bytes, SDisplayState &state);
} // namespace DisplayStateBytes
