/*
 * Picks the reader for an unstructured grid file by its detected format and lets that reader fill
 * the grid object through a sink. The sink forwards to the grid, so the readers work against an
 * interface and not the grid class. The result is the chosen reader's own code, or Unsupported
 * when the grid object is of the wrong type.
 */
#include "grid/gridio/unscgnsgridadapter.h"

#include "core/debuglog.h"
#include "grid/cgnsunsgrid.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridio.h"
#include "grid/gridio/unscgnsgridsink.h"
#include "grid/unstructuredgrid.h"

#include <memory>

namespace {

// The readers' view of an unstructured grid object.
class CUnstructuredGridSinkAdapter : public IUnstructuredGridSink
{
public:
    // Holds only a reference, so the grid must outlive the adapter.
    explicit CUnstructuredGridSinkAdapter(CUnstructuredGrid &grid) : m_grid(grid) {}

    QString GetName() const override { return m_grid.GetName(); }
    qint64 GetBlockIndex() const override { return m_grid.GetBlockIndex(); }
    bool AllocateCoordinates(qint64 count) override { return m_grid.AllocateCoordinates(count); }
    double *GetDoubleCoordinates(int axis) override { return m_grid.GetDoubleCoordinates(axis); }
    void SetDimensions(qint64 i, qint64 j, qint64 k) override { m_grid.SetDimensions(IVector3D(i, j, k)); }
    void ResetCells() override { m_grid.ClearCells(); }
    // A null result is accepted for a count of 0, where there is nothing to store.
    bool AllocateCells(qint64 count) override { return m_grid.AllocateCellRecords(count) != nullptr || count == 0; }
    qint64 GetCellCount() const override { return m_grid.GetCellCount(); }
    void SetCellCount(qint64 count) override { m_grid.SetCellCount(count); }
    qint64 *AllocateConnectivity(qint64 count) override { return m_grid.AllocateConnectivity(count); }
    void SetCell(qint64 cell, const qint64 *nodes, qint32 nodeCount, qint32 elementType, qint64 nodeOffset) override
    {
        // The limit is the number of allocated records, not the cell count, so AllocateCells() has
        // to come first but SetCellCount() need not. A cell outside the limit is ignored.
        SCellRecord *records = m_grid.GetCellRecords();
        if (!records || cell < 0 || cell >= m_grid.GetAllocatedCellCount())
            return;
        records[cell] = SCellRecord{nodes, nodeCount, elementType, nodeOffset};
    }
    void SetBoundaries(const QStringList &names, const QVector<QVector<QVector<qint64>>> &faces) override
    {
        *m_grid.GetBoundaryNameList(false) = names;
        *m_grid.GetBoundaryElementList(false) = faces;
    }

private:
    CUnstructuredGrid &m_grid;
};

} // namespace

int CUnstructuredGridFileReader::ReadUnstructuredGrid(IGrid *grid)
{
    // The cast gives null for a null grid as well, so that case also returns Unsupported.
    auto *unstructured = dynamic_cast<CUnstructuredGrid *>(grid);
    if (!unstructured)
        return CGridIO::Unsupported;
    const QString name = unstructured->GetName();
    const int code = DetectGridFormat(name, false, true);
    CGridIO io;
    CUnstructuredGridSinkAdapter sink(*unstructured);
    if (code == GridFormat_StarCDText) {
        CDebugLog::Instance()->Log(QStringLiteral("Trying to load grid from %1").arg(name), 2);
        return io.ReadStarCDGrid(sink);
    }
    if (code == GridFormat_UnstructuredCgns) {
        CDebugLog::Instance()->Log(QStringLiteral("Trying to load grid from %1").arg(name), 2);
        // This format needs the narrower grid class; any other unstructured grid is refused before
        // the CGNS reader starts.
        return dynamic_cast<CGridCGNS *>(grid) ? io.ReadCgnsGrid(sink) : int(CGridIO::Unsupported);
    }
    // Every other detected code is left to the general reader.
    return io.ReadUnstructuredGrid(sink);
}

UnstructuredGridReaderFactory MakeUnstructuredGridFileReaderFactory()
{
    // Each call of the factory makes a new reader, owned by the caller.
    return [] { return std::unique_ptr<IUnstructuredGridReader>(std::make_unique<CUnstructuredGridFileReader>()); };
}
