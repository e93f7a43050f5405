#pragma once
// CHeldBlockGrids: the grids of the blocks one caller searches for points,
// at one time, held across the caller's run of searches.

#include "modules/plot3d/blockpointlocation.h"

#include <QVarLengthArray>

class CBlock;
class IGrid;
class IZoneGridSource;

// Each block's grid is fetched from the grid manager on its first search
// and handed back once, when the holder goes; grids the caller already
// holds (a trace's zones) are borrowed from it instead. One per caller and
// run of searches; not for sharing between threads. The blocks must outlive
// the holder.
class CHeldBlockGrids
{
public:
    // lender (not owned, may be null) must outlive the holder.
    explicit CHeldBlockGrids(double time, const IZoneGridSource *lender = nullptr);
    ~CHeldBlockGrids();
    CHeldBlockGrids(const CHeldBlockGrids &) = delete;
    CHeldBlockGrids &operator=(const CHeldBlockGrids &) = delete;

    // The arrays of the block's grid at the holder's time; false when the
    // block has no grid then or its grid has no usable arrays.
    bool CoordinatesOf(const CBlock &block, SBlockCoordinates &coordinates);

private:
    struct SHeld
    {
        const CBlock *block = nullptr;
        IGrid *grid = nullptr;
        bool fetched = false; // handed back by the holder
        bool usable = false;
        SBlockCoordinates coordinates;
    };

    double m_time;
    const IZoneGridSource *m_lender;
    // A run of searches mostly stays in one or two blocks.
    QVarLengthArray<SHeld, 2> m_held;
};
