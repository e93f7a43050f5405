// The index sets of a surface lattice: triangles, the wireframe strip and
// the outline strip.

#include "drawables/surfacedrawable.h"

#include "core/parallelranges.h"

namespace
{
// Rows per task: each row writes its own slice of the sized index array.
constexpr qint64 kLatticeRowsPerTask = 32;
} // namespace

void BuildSurfaceTriangles(qint64 rows, qint64 columns, QVector<quint32> &out)
{
    const qint64 cells = rows > 1 && columns > 1 ? (rows - 1) * (columns - 1) : 0;
    out.resize(int(6 * cells));
    if (cells == 0)
        return;
    quint32 *data = out.data();
    ForEachRange(rows - 1, kLatticeRowsPerTask, [&](qint64 begin, qint64 end) {
        quint32 *w = data + 6 * begin * (columns - 1);
        for (qint64 r = begin; r < end; ++r) {
            for (qint64 c = 0; c + 1 < columns; ++c) {
                const quint32 a = quint32(r * columns + c);
                const quint32 b = quint32(a + columns);
                *w++ = a + 1;
                *w++ = b + 1;
                *w++ = a;
                *w++ = b;
                *w++ = b + 1;
                *w++ = a;
            }
        }
    });
}

void BuildSurfaceWireframe(qint64 rows, qint64 columns, QVector<quint32> &out)
{
    if (rows < 1 || columns < 1) {
        out.resize(0);
        return;
    }
    out.resize(int(2 * rows * columns - 1));
    quint32 *data = out.data();
    // Rows in a serpentine, each walked away from where the last one ended.
    ForEachRange(rows, kLatticeRowsPerTask, [&](qint64 begin, qint64 end) {
        quint32 *w = data + begin * columns;
        for (qint64 r = begin; r < end; ++r) {
            for (qint64 k = 0; k < columns; ++k) {
                const qint64 c = (r % 2 == 0) ? k : columns - 1 - k;
                *w++ = quint32(r * columns + c);
            }
        }
    });
    // Then the columns, starting where the rows ended: column 0 after an even
    // row count, the last column after an odd one. The first column is walked
    // down from the row before the last (the last row's vertex is already
    // there), the next ones alternately up and down.
    const bool fromFirst = rows % 2 == 0;
    quint32 *columnData = data + rows * columns;
    ForEachRange(columns, kLatticeRowsPerTask, [&](qint64 begin, qint64 end) {
        quint32 *w = columnData + (begin == 0 ? 0 : rows - 1 + (begin - 1) * rows);
        for (qint64 k = begin; k < end; ++k) {
            const qint64 c = fromFirst ? k : columns - 1 - k;
            if (k == 0) {
                for (qint64 r = rows - 2; r >= 0; --r)
                    *w++ = quint32(r * columns + c);
            } else if (k % 2 == 1) {
                for (qint64 r = 0; r < rows; ++r)
                    *w++ = quint32(r * columns + c);
            } else {
                for (qint64 r = rows - 1; r >= 0; --r)
                    *w++ = quint32(r * columns + c);
            }
        }
    });
}

void BuildSurfaceOutline(qint64 rows, qint64 columns, QVector<quint32> &out)
{
    if (rows < 1 || columns < 1) {
        out.resize(0);
        return;
    }
    out.resize(int(2 * (rows + columns) - 3));
    quint32 *w = out.data();
    for (qint64 c = 0; c < columns; ++c)
        *w++ = quint32(c);
    for (qint64 r = 1; r < rows; ++r)
        *w++ = quint32(r * columns + columns - 1);
    for (qint64 c = columns - 2; c >= 0; --c)
        *w++ = quint32((rows - 1) * columns + c);
    for (qint64 r = rows - 2; r >= 0; --r)
        *w++ = quint32(r * columns);
}
