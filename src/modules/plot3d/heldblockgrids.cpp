/*
 * Finds a block's coordinate arrays for point searches and remembers the answer per block, keyed
 * by the block's address. A grid comes from the lender if it holds one, otherwise from the grid
 * manager, and only the latter kind is disposed of here, by the destructor or when room is needed.
 */
#include "modules/plot3d/heldblockgrids.h"

#include "grid/gridmanager.h"
#include "modules/plot3d/block.h"
#include "selectables/streamline/zonepointlocation.h"

CHeldBlockGrids::CHeldBlockGrids(double time, const IZoneGridSource *lender, int keep)
    : m_time(time), m_lender(lender), m_keep(keep)
{
}

CHeldBlockGrids::~CHeldBlockGrids()
{
    for (const SHeld &held : m_held) {
        if (held.fetched)
            held.grid->Dispose();
    }
}

bool CHeldBlockGrids::CoordinatesOf(const CBlock &block, SBlockCoordinates &coordinates)
{
    for (const SHeld &held : m_held) {
        if (held.block == &block) {
            coordinates = held.coordinates;
            return held.usable;
        }
    }
    SHeld held;
    held.block = &block;
    held.grid = m_lender ? m_lender->HeldGrid(&block, m_time) : nullptr;
    if (!held.grid) {
        // Comes before the fetch, so that the fetched grids do not exceed a positive keep even for
        // a moment; with a keep of 1 the old grid goes first.
        MakeRoomForFetch();
        // The grid as shown: a moved block is searched where it stands.
        held.grid = CGridManager::Instance()->GetItemGrid(block.GetSimulationId(), block.GetItemId(), m_time);
        held.fetched = held.grid != nullptr;
    }
    if (held.grid) {
        // Reading a point makes the grid's arrays current.
        held.grid->GetPoint(qint64(0));
        const IVector3D dims = held.grid->GetDimensions();
        SBlockCoordinates &c = held.coordinates;
        c.x = held.grid->GetDoubleCoordinates(0);
        c.y = held.grid->GetDoubleCoordinates(1);
        c.z = held.grid->GetDoubleCoordinates(2);
        c.ni = dims.x;
        c.nj = dims.y;
        c.nk = dims.z;
        held.usable = c.x && c.y && c.z && c.ni > 0 && c.nj > 0 && c.nk > 0;
    }
    // Kept even without a grid, so that a block is fetched once per holder.
    m_held.append(held);
    coordinates = held.coordinates;
    return held.usable;
}

void CHeldBlockGrids::MakeRoomForFetch()
{
    if (m_keep <= 0)
        return;
    int fetched = 0;
    for (const SHeld &held : m_held)
        fetched += held.fetched ? 1 : 0;
    // Entries stand in the order they were added, so the first fetched one is the oldest. After a
    // removal the next entry has moved to n, which therefore stays.
    for (int n = 0; n < m_held.size() && fetched >= m_keep;) {
        if (!m_held[n].fetched) {
            ++n;
            continue;
        }
        m_held[n].grid->Dispose();
        m_held.remove(n);
        --fetched;
    }
}
