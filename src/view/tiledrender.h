#pragma once
// The tiles of an off-screen picture of a view: one small framebuffer renders
// them in turn, each grown by a margin so that effects reaching a few pixels
// past an edge (the selection outline) join without seams.

#include "view/viewcamera.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QVector>

struct SRenderTile
{
    // The picture pixels the tile writes.
    QRect core;
    // The pixels its framebuffer covers: the core grown by the margin, so
    // partly outside the picture at its edges.
    QRect frame;
};

class CTileLayout
{
public:
    // Tiles of at most maxCore pixels, row by row from the top left, over a
    // picture of picture pixels. No tiles for an empty picture or core.
    CTileLayout(const QSize &picture, const QSize &maxCore, int margin);

    const QVector<SRenderTile> &Tiles() const { return m_tiles; }
    // The framebuffer size every tile renders into.
    QSize FrameSize() const { return m_frameSize; }
    int Margin() const { return m_margin; }

    // The largest square core whose framebuffer, at bytesPerPixel, stays
    // within budgetBytes (at least 64 pixels a side), not beyond the picture.
    static QSize ChooseCore(const QSize &picture, qint64 budgetBytes, qint64 bytesPerPixel, int margin);
    // The camera window that shows frame of a picture of picture pixels
    // whose whole window is whole.
    static SOrthoWindow FrameWindow(const SOrthoWindow &whole, const QSize &picture, const QRect &frame);

private:
    QVector<SRenderTile> m_tiles;
    QSize m_frameSize;
    int m_margin = 0;
};

// Reverses the order of the rows of rect inside image (a read-back from GL
// arrives bottom row first).
void FlipRows(QImage &image, const QRect &rect);
