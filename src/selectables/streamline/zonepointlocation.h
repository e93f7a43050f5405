#pragma once
// The zone search of structured (overset) simulations: finds the zone and
// the cell holding a point, first near a hinted cell, then over the hinted
// zone, then over every other zone.

#include <QtGlobal>

class CItem;
class IGrid;
class ISimulation;
class IStructredSolution;

// A cell value names a cell only below this; searches that find nothing give it.
constexpr qint64 kNoCell = 4294967295LL;

// Grids a caller of the zone search already holds for its whole run of
// searches (a trace's zones), lent so that a search need not fetch them.
class IZoneGridSource
{
public:
    // The zone's grid at time, or null when the caller holds none for it.
    virtual IGrid *HeldGrid(const CItem *zone, double time) const = 0;
    // Whether the caller holds the zone's hole field at time; hole is then
    // that field, or null when the zone has none. A search that is lent one
    // fetches none.
    virtual bool HeldHoles(const CItem *zone, double time, IStructredSolution *&hole) const
    {
        Q_UNUSED(zone)
        Q_UNUSED(time)
        hole = nullptr;
        return false;
    }

protected:
    ~IZoneGridSource() = default;
};

// Searches the zones (items of kind 0) of simulation for (x, y, z): with a
// hint zone, the hinted cell, the window of halfWidth cells around it (both
// only while hintCell names a cell) and the whole hint zone; then every other
// zone in item order. Writes each search's cell into hintCell and returns the
// zone whose search succeeded, or null. A module's own search may read the
// grids lent by held (may be null) instead of fetching them.
CItem *LocatePointNearHint(ISimulation *simulation, qint64 halfWidth, double x, double y, double z, CItem *hintZone,
                           qint64 &hintCell, double time, const IZoneGridSource *held = nullptr);

// Module zone searches: a module whose simulations search their zones in
// their own way registers that search once, before any trace starts;
// LocatePointNearHint hands its simulations (and the caller's grids) to it.
using ZoneSearchFunction = CItem *(*)(ISimulation *simulation, qint64 halfWidth, double x, double y, double z,
                                      CItem *hintZone, qint64 &hintCell, double time, const IZoneGridSource *held);
// Module ids 0..15; null removes the module's search.
void RegisterModuleZoneSearch(qint64 moduleId, ZoneSearchFunction search);

// An inclusive box of 0-based node indices.
struct SZoneIndexBox
{
    qint64 i0, i1, j0, j1, k0, k1;
};

// What the recursive search reads of one zone: the coordinates of the
// search's time (the boxes are bounded and the cells tested with them), the
// hole field (or none) and the node counts. Flat node index:
// i + ni * (j + nj * k).
struct SZoneSearchData
{
    const double *x = nullptr;
    const double *y = nullptr;
    const double *z = nullptr;
    IStructredSolution *hole = nullptr;
    qint64 ni = 0, nj = 0, nk = 0;
};

// The cell search inside one zone. Results are the flat index of the cell's
// lowest node, or kNoCell.
class CZoneCellSearch
{
public:
    // Searches the box of zone's grid at time, reading the grid and hole
    // field held lends (may be null) or else fetching them; a zone without
    // grid or coordinates, or a box outside the grid, finds nothing. Cells
    // whose corners are all holes ("Hole" other than 1.0) do not count.
    static qint64 FindCell(CItem *zone, double x, double y, double z, const SZoneIndexBox &box, double time,
                           const IZoneGridSource *held = nullptr);
    // Bisects the box, discarding halves whose nodes' bounds miss the point,
    // lower half first; the first active cell holding the point wins.
    static qint64 FindCellInBox(double x, double y, double z, const SZoneIndexBox &box, const SZoneSearchData &data);
    // Trilinear test of the cell of corners (i fastest) against
    // [-1 - t, 1 + t] per local direction; a singular cell holds nothing.
    static bool IsPointInCell(double x, double y, double z, const qint64 corners[8], const SZoneSearchData &data,
                              double ti, double tj, double tk);
    // Quad as triangles (0, 1, 2) and (0, 2, 3), boundaries inside.
    static bool IsPointInQuad(double u, double v, const qint64 corners[4], const double *us, const double *vs);
    static bool IsPointInTriangle(double u, double v, double au, double av, double bu, double bv, double cu,
                                  double cv);
};
