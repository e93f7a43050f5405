#pragma once
// Blocks and a disposal counter for the tests of the grid views.

#include "grid/grid.h"
#include "gridtestutil.h"

#include <QMutex>
#include <QVector>

// A double block of dims points from minIndex whose points are f(i, j, k).
inline std::unique_ptr<CGridDoublePrecision> MakeBlockAt(const IVector3D &minIndex, const IVector3D &dims,
                                                         const PointFunction &f)
{
    auto grid = std::make_unique<CGridDoublePrecision>();
    grid->Init(QStringLiteral("memory"), 1, dims, minIndex, true);
    grid->AllocateCoordinates(dims.x * dims.y * dims.z);
    for (qint64 k = 0; k < dims.z; ++k)
        for (qint64 j = 0; j < dims.y; ++j)
            for (qint64 i = 0; i < dims.x; ++i)
                grid->SetPoint((k * dims.y + j) * dims.x + i, f(minIndex.x + i, minIndex.y + j, minIndex.z + k));
    return grid;
}

// A point that tells its indices apart: (i, 10 j, 100 k).
inline DVector3D Tagged(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i), 10.0 * double(j), 100.0 * double(k));
}

// Notes every grid given back through IGrid::Dispose while installed.
class CDisposalLog : public IGridReleaser
{
public:
    CDisposalLog() { CGrid::SetGridReleaser(this); }
    ~CDisposalLog() override { CGrid::SetGridReleaser(nullptr); }
    void ReleaseGrid(IGrid *grid) override
    {
        QMutexLocker lock(&m_mutex);
        released.append(grid);
    }
    int Count(IGrid *grid) const
    {
        QMutexLocker lock(&m_mutex);
        return released.count(grid);
    }
    QVector<IGrid *> released;

private:
    mutable QMutex m_mutex;
};
