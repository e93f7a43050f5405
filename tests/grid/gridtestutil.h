#pragma once
// Blocks made in memory for the grid tests, and a grid reader double that
// serves coordinates from memory and can fail the ways a file read fails.

#include "grid/structuredblock.h"

#include <QAtomicInt>
#include <QThread>
#include <QtGlobal>

#include <functional>
#include <memory>

using PointFunction = std::function<DVector3D(qint64 i, qint64 j, qint64 k)>;

// A block of dims points (minimum index (1,1,1)) whose points are
// f(i, j, k), filled without a reader; double precision unless Block says.
template <typename Block = CGridDoublePrecision>
std::unique_ptr<Block> MakeBlock(const IVector3D &dims, const PointFunction &f)
{
    auto grid = std::make_unique<Block>();
    grid->Init(QStringLiteral("memory"), 1, dims, IVector3D(1, 1, 1), true);
    grid->AllocateCoordinates(dims.x * dims.y * dims.z);
    for (qint64 k = 1; k <= dims.z; ++k)
        for (qint64 j = 1; j <= dims.y; ++j)
            for (qint64 i = 1; i <= dims.x; ++i)
                grid->SetPoint(((k - 1) * dims.y + (j - 1)) * dims.x + (i - 1), f(i, j, k));
    return grid;
}

inline PointFunction Lattice(double h = 1.0)
{
    return [h](qint64 i, qint64 j, qint64 k) { return DVector3D((i - 1) * h, (j - 1) * h, (k - 1) * h); };
}

// Serves the point n as (n + 1, 2 (n + 1), 3 (n + 1)): never zero.
class CMemoryGridReader
{
public:
    enum Mode_e {
        Complete,    // allocates and fills every point, status 0
        OutOfMemory, // status 2 before allocating
        Failed,      // allocates, fills half, status 3 (a short read)
        ShortCount   // allocates one point too few, fills it, status 0
    };

    static DVector3D Expected(qint64 n) { return DVector3D(n + 1, 2.0 * (n + 1), 3.0 * (n + 1)); }

    int Read(IGrid *grid)
    {
        calls.fetchAndAddOrdered(1);
        if (mode == OutOfMemory)
            return 2;
        const qint64 count = grid->GetPointCount() - (mode == ShortCount ? 1 : 0);
        if (!grid->AllocateCoordinates(count))
            return 2;
        // Give readers on other threads time to look at the block mid-load.
        if (delayMs > 0)
            QThread::msleep(delayMs);
        const qint64 filled = mode == Failed ? count / 2 : count;
        for (int a = 0; a < 3; ++a) {
            if (grid->GetPrecision() == 1) {
                double *v = grid->GetDoubleCoordinates(a);
                if (!v)
                    return 3;
                for (qint64 n = 0; n < filled; ++n)
                    v[n] = (a + 1) * double(n + 1);
            } else {
                float *v = grid->GetFloatCoordinates(a);
                if (!v)
                    return 3;
                for (qint64 n = 0; n < filled; ++n)
                    v[n] = float((a + 1) * double(n + 1));
            }
        }
        return mode == Failed ? 3 : 0;
    }

    GridReaderFactory Factory()
    {
        return [this]() -> std::unique_ptr<IGridReader> { return std::make_unique<CProxy>(this); };
    }

    Mode_e mode = Complete;
    unsigned long delayMs = 0;
    QAtomicInt calls;

private:
    class CProxy : public IGridReader
    {
    public:
        explicit CProxy(CMemoryGridReader *owner) : m_owner(owner) {}
        int ReadStructuredBlock(IGrid *grid) override { return m_owner->Read(grid); }

    private:
        CMemoryGridReader *m_owner;
    };
};
