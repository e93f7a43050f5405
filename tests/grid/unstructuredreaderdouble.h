#pragma once
// In-memory stand-in for the unstructured grid-file reader: fills a grid
// with given points and cells the way the file readers do, and can fail.

#include "grid/cgnsunsgrid.h"
#include "grid/unstructuredgridreader.h"

#include <QVector>

struct STestCell
{
    int code = 0;
    QVector<qint64> nodes; // 0-based within the cell's file
    qint64 offset = 0;     // the file's first point
};

struct STestGridData
{
    QVector<DVector3D> points;
    QVector<STestCell> cells;
    qint64 declaredPoints = -1; // -1: as many as given
    qint64 declaredCells = -1;
    int statusAfterAllocation = 0; // what the reader reports once the arrays are filled
    QStringList boundaryNames;
    QVector<QVector<QVector<qint64>>> boundaryFaces;
    int *reads = nullptr;          // counts the reads when set
};

class CTestUnstructuredReader : public IUnstructuredGridReader
{
public:
    explicit CTestUnstructuredReader(const STestGridData &data) : m_data(data) {}

    int ReadUnstructuredGrid(IGrid *grid) override
    {
        if (m_data.reads)
            ++*m_data.reads;
        auto *unstructured = dynamic_cast<CUnstructuredGrid *>(grid);
        const qint64 points = m_data.declaredPoints >= 0 ? m_data.declaredPoints : m_data.points.size();
        const qint64 cells = m_data.declaredCells >= 0 ? m_data.declaredCells : m_data.cells.size();
        if (!grid->AllocateCoordinates(points))
            return 2;
        grid->SetDimensions(IVector3D(points, 1, 1));
        for (int p = 0; p < m_data.points.size() && p < points; ++p)
            grid->SetPoint(p, m_data.points[p]);
        grid->GetBoundaryNameList(false)->clear();
        grid->GetBoundaryElementList(false)->clear();
        if (unstructured) {
            unstructured->ClearCells();
            SCellRecord *records = unstructured->AllocateCellRecords(cells);
            qint64 size = 0;
            for (const STestCell &cell : m_data.cells)
                size += cell.nodes.size();
            qint64 *buffer = unstructured->AllocateConnectivity(size);
            qint64 read = 0;
            for (const STestCell &cell : m_data.cells) {
                if (read >= cells)
                    break;
                records[read].nodes = buffer;
                records[read].nodeCount = cell.nodes.size();
                records[read].elementType = cell.code;
                records[read].nodeOffset = cell.offset;
                for (qint64 n : cell.nodes)
                    *buffer++ = n;
                ++read;
            }
            // Like the file reader: fewer cells read lowers the count, reported as loaded.
            if (read < cells)
                unstructured->SetCellCount(read);
        }
        *grid->GetBoundaryNameList(false) = m_data.boundaryNames;
        *grid->GetBoundaryElementList(false) = m_data.boundaryFaces;
        return m_data.statusAfterAllocation;
    }

private:
    STestGridData m_data;
};

inline UnstructuredGridReaderFactory TestReaderFactory(const STestGridData &data)
{
    return [data]() { return std::unique_ptr<IUnstructuredGridReader>(new CTestUnstructuredReader(data)); };
}

// One cell of the given CGNS element code over the corners, nodes in corner order.
inline STestGridData OneCell(int code, const QVector<DVector3D> &corners)
{
    STestGridData data;
    data.points = corners;
    STestCell cell;
    cell.code = code;
    for (int i = 0; i < corners.size(); ++i)
        cell.nodes.append(i);
    data.cells = {cell};
    return data;
}

// The unit cube as n^3 hexahedra, each split into six tetrahedra about its main diagonal.
inline STestGridData TetrahedralCube(int n)
{
    STestGridData data;
    const int m = n + 1;
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i)
                data.points.append(DVector3D(double(i) / n, double(j) / n, double(k) / n));
    static const int axes[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
    const qint64 step[3] = {1, m, qint64(m) * m};
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const qint64 base = (qint64(k) * m + j) * m + i;
                for (const auto &a : axes) {
                    const int c = 3 - a[0] - a[1];
                    const qint64 p1 = base + step[a[0]];
                    const qint64 p2 = p1 + step[a[1]];
                    data.cells.append({10, {base, p1, p2, p2 + step[c]}, 0});
                }
            }
    return data;
}
