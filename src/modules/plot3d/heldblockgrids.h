#pragma once
// CHeldBlockGrids: the grids of the blocks one caller searches for points,
// at one time, held across the caller's run of searches.

#include "modules/plot3d/blockpointlocation.h"

#include <QVarLengthArray>

class CBlock;
class IGrid;
class IZoneGridSource;

// Each block's grid is fetched from the grid manager on its first search
// and handed back once, when the holder goes or, beyond the holder's keep,
// when a newer fetch pushes it out (oldest first); grids the caller already
// holds (a trace's zones) are borrowed from it instead. One per caller and
// run of searches; not for sharing between threads. The blocks must outlive
// the holder.
class CHeldBlockGrids
{
public:
    // Every fetched grid is kept to the end.
    static constexpr int kKeepAll = 0;

    // lender (not owned, may be null) must outlive the holder. keep bounds
    // the fetched grids held at once: a single search over many blocks
    // keeps one, so that the memory manager may unload those it has left.
    explicit CHeldBlockGrids(double time, const IZoneGridSource *lender = nullptr, int keep = kKeepAll);
    ~CHeldBlockGrids();
    CHeldBlockGrids(const CHeldBlockGrids &) = delete;
    CHeldBlockGrids &operator=(const CHeldBlockGrids &) = delete;

    // The arrays of the block's grid at the holder's time; false when the
    // block has no grid then or its grid has no usable arrays. The arrays
    // of a block fetched earlier stay valid only within the keep.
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

    // Hands back the oldest fetched grid while keep or more are held.
    void MakeRoomForFetch();

    double m_time;
    const IZoneGridSource *m_lender;
    int m_keep;
    // A run of searches mostly stays in one or two blocks.
    QVarLengthArray<SHeld, 2> m_held;
};
