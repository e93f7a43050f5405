/*
 * Keeps the cells of a grid as records that point into node-number buffers, and answers questions
 * about cells, edges and faces. Two sources feed the answers: GetCellNodes and GetCellType read
 * the records, while the edge, face and neighbour queries read the section tables. Locate serves
 * those table queries by turning a running number into a section, an element group, an element and
 * a local position. Until a builder fills the section tables and list 1, Locate finds nothing and
 * the queries that rest on it return 0. Records hold bare pointers into the buffers, so ClearCells
 * releases both together.
 */
#include "grid/unstructuredgrid.h"

#include "core/largepages.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace {

// Makes room for n entries in a caller's query buffer.
qint64 *Reserve(qint64 **buffer, qint64 *capacity, qint64 n)
{
    // Old contents are not carried over on growth. A null buffer is allocated whatever capacity
    // claims, so callers may start from null.
    if (*capacity < n || !*buffer) {
        delete[] *buffer;
        *buffer = new qint64[size_t(n)];
        *capacity = n;
    }
    return *buffer;
}

// Cells and their node lists are read all over by every plane cut and
// search: large ones are asked for large pages before their first touch,
// which spares most address-translation misses of those scattered reads.
void AdviseCellStorage(void *data, size_t bytes)
{
    // The limit is 4 MiB, which is 524288 node numbers of eight bytes each.
    if (bytes >= (size_t(4) << 20))
        AdviseLargePages(data, bytes);
}

} // namespace

// One section is prepared with a slot for each element code in all three tables, so the same
// section and code index them alike.
CUnstructuredGrid::CUnstructuredGrid()
    : m_sectionTypes(1, QVector<qint64>(CGNS_ELEMENT_CODE_COUNT, 0))
    , m_sectionCounts(1, QVector<qint64>(CGNS_ELEMENT_CODE_COUNT, 0))
    , m_sectionConnectivity(1, QVector<qint64 *>(CGNS_ELEMENT_CODE_COUNT, nullptr))
{
}

CUnstructuredGrid::~CUnstructuredGrid()
{
    // Connectivity buffers are raw pointers and must be deleted by hand; pointers stored in
    // m_sectionConnectivity are not deleted by this class.
    ClearCells();
}

qint64 *CUnstructuredGrid::AllocateConnectivity(qint64 count)
{
    TouchGeometry();
    if (count <= 0)
        return nullptr;
    // The entries start uninitialised, and a failed allocation comes back as null instead of an
    // exception.
    qint64 *buffer = new (std::nothrow) qint64[size_t(count)];
    if (!buffer)
        return nullptr;
    AdviseCellStorage(buffer, size_t(count) * sizeof(qint64));
    // Earlier buffers stay alive beside the new one because records may already point into them;
    // only the latest is the current one.
    m_connectivityBuffers.append(buffer);
    m_currentConnectivity = buffer;
    return buffer;
}

SCellRecord *CUnstructuredGrid::AllocateCellRecords(qint64 count)
{
    static_assert(std::is_trivially_destructible<SCellRecord>::value, "records are freed without destructors");
    TouchGeometry();
    // The old records go first, so every failure below leaves no records and a cell count of 0.
    m_records.reset();
    m_recordCount = 0;
    m_cellCount = 0;
    if (count < 0)
        return nullptr;
    // Rejects counts whose byte size would wrap around and yield a block too small for the fill.
    if (quint64(count) > SIZE_MAX / sizeof(SCellRecord))
        return nullptr;
    // Made raw and advised before the zero fill touches it; never null, even for no cells.
    const size_t bytes = size_t(count) * sizeof(SCellRecord);
    auto *records = static_cast<SCellRecord *>(std::malloc(qMax(bytes, sizeof(SCellRecord))));
    if (!records)
        return nullptr;
    AdviseCellStorage(records, bytes);
    // Each record starts with null nodes and zero counts, so one the reader never fills reads as a
    // cell without nodes.
    std::uninitialized_value_construct_n(records, size_t(count));
    m_records.reset(records);
    // m_recordCount remembers the allocation, while SetCellCount may later change m_cellCount;
    // readers of the records stay below the smaller of the two.
    m_recordCount = count;
    m_cellCount = count;
    return m_records.get();
}

// Since the cell count survives, it is the zeroed m_recordCount that makes GetCellNodes and
// GetCellType reject every cell afterwards.
void CUnstructuredGrid::ClearCells()
{
    TouchGeometry();
    for (qint64 *buffer : qAsConst(m_connectivityBuffers))
        delete[] buffer;
    m_connectivityBuffers.clear();
    m_records.reset();
    m_recordCount = 0;
    m_currentConnectivity = nullptr;
}

int CUnstructuredGrid::GetBoundaryCount() const
{
    return m_sectionNames.size();
}

int CUnstructuredGrid::GetBoundaryIndex(QString name) const
{
    // Gives -1 for an unknown name and the first position for a repeated one.
    return m_sectionNames.indexOf(name);
}

// Hands out the live list: changing list 1 renumbers the cells, edges and faces that Locate finds.
QVector<qint64> *CUnstructuredGrid::GetSectionList(int which)
{
    if (which < 0 || which > 3)
        return nullptr;
    return &m_sectionLists[which];
}

QVector<QVector<qint64 *>> *CUnstructuredGrid::GetSectionConnectivity()
{
    return &m_sectionConnectivity;
}

qint64 CUnstructuredGrid::GetCellNodes(qint64 cell, qint64 **nodes, qint64 *count)
{
    // Outside the records there is no cell: report none rather than read past the array.
    if (cell < 0 || cell >= qMin(m_cellCount, m_recordCount) || !m_records) {
        *nodes = nullptr;
        *count = 0;
        return 0;
    }
    const SCellRecord &record = m_records[size_t(cell)];
    // A record without nodes still yields a one-entry array with count 0, so the caller has
    // something to delete[].
    const qint64 n = record.nodes ? record.nodeCount : 0;
    qint64 *out = new qint64[size_t(qMax<qint64>(n, 1))];
    for (qint64 i = 0; i < n; ++i)
        out[i] = record.nodes[i] + record.nodeOffset;
    *nodes = out;
    *count = n;
    return n;
}

qint64 CUnstructuredGrid::GetCellType(qint64 cell) const
{
    if (cell < 0 || cell >= qMin(m_cellCount, m_recordCount) || !m_records)
        return CELL_NODE;
    return CellTypeOfCgnsCode(m_records[size_t(cell)].elementType);
}

// Subtracts whole groups from the number until it falls inside one. Say three cells of 4 faces and
// 6 edges precede a group with 6 faces per cell: face 20 leaves 20 - 12 = 8, so element 8 / 6 = 1
// and local face 8 % 6 = 2, with cellBase 3, edgeBase 18 and faceBase 12.
bool CUnstructuredGrid::Locate(qint64 number, Walk_e walk, SLocation &where) const
{
    if (number < 0)
        return false;
    const QVector<qint64> &edgeCounts = GetCellEdgeCounts();
    const QVector<qint64> &faceCounts = GetCellFaceCounts();
    qint64 remaining = number;
    qint64 cellBase = 0, edgeBase = 0, faceBase = 0;
    for (qint64 section : m_sectionLists[1]) {
        if (section < 0 || section >= m_sectionCounts.size() || section >= m_sectionTypes.size())
            continue;
        const QVector<qint64> &counts = m_sectionCounts[int(section)];
        const QVector<qint64> &types = m_sectionTypes[int(section)];
        for (int code = 0; code < counts.size() && code < types.size(); ++code) {
            const qint64 c = counts[code];
            if (c <= 0)
                continue;
            // A type outside the table range is treated as type 0, which keeps the count lookups
            // in bounds.
            const qint64 t = (types[code] >= 0 && types[code] < CELL_TYPE_COUNT) ? types[code] : 0;
            const qint64 perCell = walk == WalkCells ? 1 : walk == WalkEdges ? edgeCounts[int(t)] : faceCounts[int(t)];
            const qint64 amount = perCell * c;
            // remaining is never negative, so a group whose cells have no edges or faces (amount
            // 0) fails this test and perCell is never a zero divisor.
            if (remaining < amount) {
                where.section = int(section);
                where.code = code;
                where.type = t;
                where.element = remaining / perCell;
                where.local = remaining % perCell;
                where.cellBase = cellBase;
                where.edgeBase = edgeBase;
                where.faceBase = faceBase;
                return true;
            }
            // All three bases advance whichever walk is made, because callers cross over:
            // CellNumbers goes from a cell to faces, GetFaceCells from a face to a cell.
            remaining -= amount;
            cellBase += c;
            edgeBase += edgeCounts[int(t)] * c;
            faceBase += faceCounts[int(t)] * c;
        }
    }
    return false;
}

const qint64 *CUnstructuredGrid::GroupConnectivity(const SLocation &where) const
{
    // Also catches an SLocation that was never filled, whose section is -1, before its code is
    // used as an index.
    if (where.section < 0 || where.section >= m_sectionConnectivity.size())
        return nullptr;
    const QVector<qint64 *> &groups = m_sectionConnectivity[where.section];
    return where.code < groups.size() ? groups[where.code] : nullptr;
}

qint64 CUnstructuredGrid::CellNumbers(qint64 cell, bool faces, qint64 **buffer, qint64 *capacity)
{
    SLocation where;
    if (!Locate(cell, WalkCells, where))
        return 0;
    const qint64 n = (faces ? GetCellFaceCounts() : GetCellEdgeCounts())[int(where.type)];
    if (n == 0)
        return 0;
    // Numbers within a cell are consecutive. With faceBase 12, 6 faces per cell and element 1, the
    // cell owns faces 18 to 23.
    const qint64 base = (faces ? where.faceBase : where.edgeBase) + n * where.element;
    qint64 *out = Reserve(buffer, capacity, n);
    for (qint64 k = 0; k < n; ++k)
        out[k] = base + k;
    return n;
}

qint64 CUnstructuredGrid::GetCellEdges(qint64 cell, qint64 **buffer, qint64 *capacity)
{
    return CellNumbers(cell, false, buffer, capacity);
}

qint64 CUnstructuredGrid::GetCellFaces(qint64 cell, qint64 **buffer, qint64 *capacity)
{
    return CellNumbers(cell, true, buffer, capacity);
}

// Entry k belongs to local face k, with -1 where no neighbour is known, so the count is the number
// of faces and not of neighbours.
qint64 CUnstructuredGrid::GetCellNeighbours(qint64 cell, qint64 **buffer, qint64 *capacity)
{
    const qint64 n = CellNumbers(cell, true, buffer, capacity);
    // Fetched after CellNumbers, which may have replaced the array; the face numbers are then
    // overwritten in place.
    qint64 *out = *buffer;
    for (qint64 k = 0; k < n; ++k) {
        const qint64 face = out[k];
        const qint64 match = face < m_matchingFaces.size() ? m_matchingFaces[int(face)] : -1;
        out[k] = (match >= 0 && match < m_faceCells.size()) ? m_faceCells[int(match)] : -1;
    }
    return n;
}

qint64 CUnstructuredGrid::GetFaceNodes(qint64 face, qint64 **buffer, qint64 *capacity)
{
    SLocation where;
    if (!Locate(face, WalkFaces, where))
        return 0;
    const QVector<qint64> &sizes = GetCellTopologyTable2()[int(where.type)];
    const qint64 n = where.local < sizes.size() ? sizes[int(where.local)] : 0;
    const qint64 *connectivity = GroupConnectivity(where);
    // Must precede the offset lookup, since a local face beyond the size table has no offset to
    // read.
    if (n == 0 || !connectivity)
        return 0;
    const qint64 offset = GetCellTopologyTable4()[int(where.type)][int(where.local)];
    const QVector<qint64> &loops = GetCellTopologyTable3()[int(where.type)];
    const qint64 stride = GetCellNodeCounts()[int(where.type)];
    qint64 *out = Reserve(buffer, capacity, n);
    // Each element occupies stride entries: with stride 8, corner 3 of element 1 is
    // connectivity[11]. The stored numbers are returned as they are, with no nodeOffset added.
    for (qint64 i = 0; i < n; ++i)
        out[i] = connectivity[loops[int(offset + i)] + where.element * stride];
    return n;
}

// Uses the node loop's sizes and offsets, as a closed face has as many edges as corners. With
// edgeBase 18, 12 edges per cell and element 1, local edge 5 becomes 5 + 18 + 12 = 35.
qint64 CUnstructuredGrid::GetFaceEdges(qint64 face, qint64 **buffer, qint64 *capacity)
{
    SLocation where;
    if (!Locate(face, WalkFaces, where))
        return 0;
    const QVector<qint64> &sizes = GetCellTopologyTable2()[int(where.type)];
    const qint64 n = where.local < sizes.size() ? sizes[int(where.local)] : 0;
    if (n == 0)
        return 0;
    const qint64 offset = GetCellTopologyTable4()[int(where.type)][int(where.local)];
    const QVector<qint64> &faceEdges = GetCellFaceTable()[int(where.type)];
    const qint64 perCell = GetCellEdgeCounts()[int(where.type)];
    qint64 *out = Reserve(buffer, capacity, n);
    for (qint64 i = 0; i < n; ++i)
        out[i] = faceEdges[int(offset + i)] + where.edgeBase + where.element * perCell;
    return n;
}

qint64 CUnstructuredGrid::GetMatchingFace(qint64 face, qint64 **buffer, qint64 *capacity)
{
    if (face < 0 || face >= m_matchingFaces.size())
        return 0;
    const qint64 match = m_matchingFaces[int(face)];
    if (match == -1)
        return 0;
    Reserve(buffer, capacity, 1)[0] = match;
    return 1;
}

// Lists the face's own cell first, then the cell across it; an unmatched face gives one entry.
// Cells come from Locate here, whereas GetCellNeighbours reads m_faceCells.
qint64 CUnstructuredGrid::GetFaceCells(qint64 face, qint64 **buffer, qint64 *capacity)
{
    qint64 cells[2];
    qint64 n = 0;
    const qint64 match = (face >= 0 && face < m_matchingFaces.size()) ? m_matchingFaces[int(face)] : -1;
    for (qint64 f : {face, match}) {
        SLocation where;
        if (f == -1 || !Locate(f, WalkFaces, where))
            continue;
        cells[n++] = where.cellBase + where.element;
    }
    if (n == 0)
        return 0;
    qint64 *out = Reserve(buffer, capacity, 2);
    for (qint64 i = 0; i < n; ++i)
        out[i] = cells[i];
    return n;
}

qint64 CUnstructuredGrid::GetEdgeNodes(qint64 edge, qint64 **buffer, qint64 *capacity)
{
    SLocation where;
    if (!Locate(edge, WalkEdges, where))
        return 0;
    const qint64 *connectivity = GroupConnectivity(where);
    if (!connectivity)
        return 0;
    const QVector<qint64> &edges = GetCellEdgeTable()[int(where.type)];
    const qint64 stride = GetCellNodeCounts()[int(where.type)];
    qint64 *out = Reserve(buffer, capacity, 2);
    // The table stores edge ends in pairs, so local edge 3 uses entries 6 and 7.
    out[0] = connectivity[edges[int(2 * where.local)] + where.element * stride];
    out[1] = connectivity[edges[int(2 * where.local + 1)] + where.element * stride];
    return 2;
}

int CUnstructuredGrid::IntersectPolygons(const double *, QVector<DVector3D> *, QVector<IVector3D> *,
                                         QVector<IVector3D> *, QVector<double> *, QVector<IVector3D> *,
                                         CPolygonList *, QVector<qint64> *, QVector<QVector<qint64>> *,
                                         qint64 *, qint64 *, qint64 *, qint64 *, DVector3D **, IVector3D **,
                                         IVector3D **, double **, qint64 **, IGrid *)
{
    return 0;
}
