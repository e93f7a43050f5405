/*
 * Divides a large picture into tiles that can be rendered one by one and put together. ChooseCore
 * picks a tile size from a memory budget, the constructor lays out tiles with a margin around
 * each, and FrameWindow gives the part of the orthographic window a frame covers. FlipRows mirrors
 * image rows in place.
 */
#include "view/tiledrender.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

CTileLayout::CTileLayout(const QSize &picture, const QSize &maxCore, int margin) : m_margin(std::max(margin, 0))
{
    // Also keeps the loops below from stepping by zero.
    if (picture.isEmpty() || maxCore.isEmpty())
        return;
    // Picture 100x50, core 64x64, margin 8: the core becomes 64x50, each frame 80x66, and the
    // tiles start at x 0 and 64, the second 36 wide.
    const QSize core = maxCore.boundedTo(picture);
    m_frameSize = core + QSize(2 * m_margin, 2 * m_margin);
    for (int y = 0; y < picture.height(); y += core.height()) {
        for (int x = 0; x < picture.width(); x += core.width()) {
            const QRect tile(x, y, std::min(core.width(), picture.width() - x),
                             std::min(core.height(), picture.height() - y));
            m_tiles.append({tile, QRect(QPoint(x - m_margin, y - m_margin), m_frameSize)});
        }
    }
}

QSize CTileLayout::ChooseCore(const QSize &picture, qint64 budgetBytes, qint64 bytesPerPixel, int margin)
{
    constexpr int kSmallestSide = 64;
    const double pixels = double(std::max<qint64>(budgetBytes, 0)) / double(std::max<qint64>(bytesPerPixel, 1));
    // 4,000,000 bytes at 4 per pixel give side 1000, less 16 for margin 8: 984. The minimum of 64
    // wins even over the budget.
    const int side = std::max(int(std::floor(std::sqrt(pixels))) - 2 * std::max(margin, 0), kSmallestSide);
    return QSize(side, side).boundedTo(picture.expandedTo(QSize(1, 1)));
}

SOrthoWindow CTileLayout::FrameWindow(const SOrthoWindow &whole, const QSize &picture, const QRect &frame)
{
    SOrthoWindow window = whole;
    if (picture.isEmpty())
        return window;
    const double perX = whole.Width() / picture.width();
    const double perY = whole.Height() / picture.height();
    window.left = whole.left + frame.x() * perX;
    window.right = whole.left + (frame.x() + frame.width()) * perX;
    // Picture rows grow downwards, window y upwards, hence the subtraction.
    window.top = whole.top - frame.y() * perY;
    window.bottom = whole.top - (frame.y() + frame.height()) * perY;
    return window;
}

void FlipRows(QImage &image, const QRect &rect)
{
    const QRect inside = rect.intersected(image.rect());
    if (inside.height() < 2)
        return;
    const int depth = image.depth() / 8;
    const size_t bytes = size_t(inside.width()) * size_t(depth);
    std::vector<uchar> row(bytes);
    // An odd middle row stays put.
    for (int top = inside.top(), bottom = inside.bottom(); top < bottom; ++top, --bottom) {
        uchar *a = image.scanLine(top) + inside.x() * depth;
        uchar *b = image.scanLine(bottom) + inside.x() * depth;
        std::memcpy(row.data(), a, bytes);
        std::memcpy(a, b, bytes);
        std::memcpy(b, row.data(), bytes);
    }
}
