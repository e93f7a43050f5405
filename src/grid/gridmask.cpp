/*
 * Stands in for one block or zone of a grid file until its data is wanted. MakeReady detects the
 * format, creates and initialises a matching concrete grid and publishes it through an atomic
 * pointer; the other calls load that pointer and forward to it. None of the forwarding calls
 * creates the grid, so before MakeReady, or after it found no fitting type, they give neutral
 * answers such as false, 0 or null. The mask owns the concrete grid and deletes it in its
 * destructor.
 */
#include "grid/gridmask.h"

#include "core/services/memorymanager.h"
#include "grid/cgnsunsgrid.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridformat.h"
#include "grid/gridio/gridio.h"
#include "grid/gridio/unscgnsgridadapter.h"
#include "grid/starcdgrid.h"
#include "grid/structuredblock.h"

CGridMask::CGridMask(UnstructuredGridReaderFactory unstructuredReaders)
    : m_unstructuredReaders(std::move(unstructuredReaders))
{
}

CGridMask::~CGridMask()
{
    // The exchange empties the pointer before the delete runs, so GetConcreteGrid already gives
    // null while the grid is being destroyed.
    delete m_concrete.exchange(nullptr);
}

// Passes the hand-back on without deleting anything: m_concrete stays set, and the mask can go on
// forwarding.
void CGridMask::Dispose()
{
    if (IGrid *grid = GetConcreteGrid())
        grid->Dispose();
}

void CGridMask::MakeReady()
{
    // Creation is tried once. A grid that exists is kept, and a failed attempt is final for this
    // mask, so the file is not examined again.
    if (GetConcreteGrid() || !m_creationAllowed)
        return;

    // A structured block may only become a structured grid and an
    // unstructured zone only an unstructured one.
    const int code = DetectGridFormat(m_fileName, m_structured, !m_structured);
    m_precision = IsDoublePrecisionFormat(code) ? 1 : 0;

    // Only the unstructured branch can leave this null, since a structured block gets a grid
    // whatever the detected code.
    IGrid *grid = nullptr;
    if (m_structured) {
        // Also when nothing was detected: the load decides then.
        if (m_precision == 1)
            grid = new CGridDoublePrecision(MakeGridFileReaderFactory());
        else
            grid = new CGridSinglePrecision(MakeGridFileReaderFactory());
    } else {
        // Without a factory of its own the zone reads its file.
        const UnstructuredGridReaderFactory readers =
            m_unstructuredReaders ? m_unstructuredReaders : MakeUnstructuredGridFileReaderFactory();
        CUnstructuredPointGrid *zone = nullptr;
        if (code == GridFormat_StarCDText)
            zone = new CGridStarCDASCII(readers);
        else if (code == GridFormat_UnstructuredCgns)
            zone = new CGridCGNS(readers);
        // Zones get precision 1 whatever m_precision was derived from the code above.
        if (zone)
            zone->SetPrecision(1);
        grid = zone;
    }
    // With an unstructured zone whose code is neither of the two above, this turns false: IsReady
    // then reports true while GetPointCount stays 0.
    m_creationAllowed = grid != nullptr;
    if (!grid)
        return;

    CMemoryManager::Instance()->RegisterItem(grid);
    grid->Init(m_fileName, m_blockIndex, m_dims, m_minIndex, m_structured);
    grid->SetId(m_gridId);
    // Stored last, after Init and SetId: the release store pairs with the acquire load in
    // GetConcreteGrid, so a thread that sees the pointer also sees the finished set-up.
    m_concrete.store(grid, std::memory_order_release);
}

// True means that MakeReady has nothing left to do, not that a grid exists; callers still have to
// allow for a null concrete grid.
bool CGridMask::IsReady() const
{
    return GetConcreteGrid() || !m_creationAllowed;
}

bool CGridMask::AllocateCoordinates(qint64 count)
{
    IGrid *grid = GetConcreteGrid();
    return grid && grid->AllocateCoordinates(count);
}

// Falls back to the mask itself, so the result is not null merely because no concrete grid exists.
IGrid *CGridMask::GetBaseGrid()
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetBaseGrid() : this;
}

bool CGridMask::IsFlat() const
{
    IGrid *grid = GetConcreteGrid();
    return grid && grid->IsFlat();
}

qint64 CGridMask::GetPointCount() const
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetPointCount() : 0;
}

qint64 CGridMask::GetCellCount() const
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetCellCount() : 0;
}

QStringList *CGridMask::GetBoundaryNameList(bool load)
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetBoundaryNameList(load) : CGrid::GetBoundaryNameList(load);
}

QVector<QVector<QVector<qint64>>> *CGridMask::GetBoundaryElementList(bool load)
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetBoundaryElementList(load) : CGrid::GetBoundaryElementList(load);
}

bool CGridMask::Contains(qint64 i, qint64 j, qint64 k) const
{
    IGrid *grid = GetConcreteGrid();
    return grid && grid->Contains(i, j, k);
}

bool CGridMask::IsInside(qint64 i, qint64 j, qint64 k) const
{
    IGrid *grid = GetConcreteGrid();
    return grid && grid->IsInside(i, j, k);
}

DVector3D CGridMask::GetPoint(const qint64 &index)
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetPoint(index) : DVector3D();
}

DVector3D CGridMask::GetPoint(const IVector3D &ijk)
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetPoint(ijk) : DVector3D();
}

DVector3D CGridMask::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k)
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetPoint(i, j, k) : DVector3D();
}

// Without a concrete grid the overloads with an out parameter leave it untouched, unlike those
// above, which return a default DVector3D.
void CGridMask::GetPoint(const qint64 &index, DVector3D &out)
{
    if (IGrid *grid = GetConcreteGrid())
        grid->GetPoint(index, out);
}

void CGridMask::GetPoint(const IVector3D &ijk, DVector3D &out)
{
    if (IGrid *grid = GetConcreteGrid())
        grid->GetPoint(ijk, out);
}

void CGridMask::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    if (IGrid *grid = GetConcreteGrid())
        grid->GetPoint(i, j, k, out);
}

void CGridMask::GetCoordinates(const qint64 &index, DVector3D &out)
{
    if (IGrid *grid = GetConcreteGrid())
        grid->GetCoordinates(index, out);
}

void CGridMask::GetCoordinates(const IVector3D &ijk, DVector3D &out)
{
    if (IGrid *grid = GetConcreteGrid())
        grid->GetCoordinates(ijk, out);
}

void CGridMask::GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    if (IGrid *grid = GetConcreteGrid())
        grid->GetCoordinates(i, j, k, out);
}

// Without a concrete grid the point is dropped silently; nothing is kept for a later MakeReady.
void CGridMask::SetPoint(qint64 index, const DVector3D &point)
{
    if (IGrid *grid = GetConcreteGrid())
        grid->SetPoint(index, point);
}

// Lists the concrete grid rather than the mask, and is empty while there is none.
QVector<IGrid *> CGridMask::GetBlocks()
{
    IGrid *grid = GetConcreteGrid();
    return grid ? QVector<IGrid *>{grid} : QVector<IGrid *>();
}

float *CGridMask::GetFloatCoordinates(int axis)
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetFloatCoordinates(axis) : nullptr;
}

double *CGridMask::GetDoubleCoordinates(int axis)
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetDoubleCoordinates(axis) : nullptr;
}

void CGridMask::ReleaseDerivedArrays()
{
    if (IGrid *grid = GetConcreteGrid())
        grid->ReleaseDerivedArrays();
}

qint64 CGridMask::GetMemoryItemId() const
{
    IGrid *grid = GetConcreteGrid();
    return grid ? grid->GetMemoryItemId() : -1;
}
