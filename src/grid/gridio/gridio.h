#pragma once
// The grid reader object: block dimensions of grid files and reading one
// structured block's coordinates (and, on request, its IBLANK values), or
// those of many blocks into one allocation, straight from the file by direct
// seek.

#include "core/geometry.h"
#include "core/services/task.h"
#include "grid/gridio/coordinatebuffer.h"
#include "grid/gridio/gridformat.h"
#include "grid/gridreader.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QVector>
#include <array>
#include <vector>

// A standalone structured block for tools that read a block without the
// grid classes: name, block index, precision, dimensions and its three
// coordinate arrays (doubles for precision 1, floats for precision 0).
class CStructuredBlock
{
public:
    CStructuredBlock() = default;
    CStructuredBlock(const QString &fileName, qint64 blockIndex, int precision, const SBlockSize &dims);

    const QString &GetName() const { return m_fileName; }
    qint64 GetBlockIndex() const { return m_blockIndex; }
    int GetPrecision() const { return m_precision; }
    const SBlockSize &GetDimensions() const { return m_dims; }
    void SetDimensions(const SBlockSize &dims) { m_dims = dims; }
    qint64 GetPointCount() const { return m_pointCount; }

    // Frees the old arrays and allocates three zero-filled arrays of
    // pointCount values, one after another in a single buffer so that only
    // its end can fall short of a whole huge page; false when the allocation
    // fails.
    bool AllocateCoordinates(qint64 pointCount);
    // The same, with alongsideBytes more from the same allocation held by
    // alongside (see CCoordinateBuffer::AllocateWith).
    bool AllocateCoordinates(qint64 pointCount, CCoordinateBuffer &alongside, qint64 alongsideBytes);
    // Frees the old arrays and takes slice (see CCoordinateBuffer::AllocateSlices)
    // as the three arrays of pointCount values; false, taking nothing, when
    // its size is not theirs.
    bool TakeCoordinates(qint64 pointCount, CCoordinateBuffer &slice);
    void FreeCoordinates();
    double *GetDoubleCoordinates(int axis);
    float *GetFloatCoordinates(int axis);
    const double *GetDoubleCoordinates(int axis) const;
    const float *GetFloatCoordinates(int axis) const;

private:
    QString m_fileName;
    qint64 m_blockIndex = 0;
    int m_precision = 1;
    SBlockSize m_dims;
    qint64 m_pointCount = 0;
    CCoordinateBuffer m_coords;
};

// The IBLANK values of one block, held at the width the file stores them.
struct SIblankValues
{
    CCoordinateBuffer buffer;
    int width = 4; // bytes per value: 4 or 8
    qint64 count = 0;

    qint64 At(qint64 n) const { return width == 8 ? buffer.As<qint64>()[n] : buffer.As<qint32>()[n]; }
};

class IUnstructuredGridSink;
class IGrid;

// A zone of a CGNS file: zones are numbered within their base, so a zone
// number alone names a zone only together with its base.
struct SCgnsZoneKey
{
    int base = 1;
    int zone = 1;
    bool operator<(const SCgnsZoneKey &other) const
    {
        return base != other.base ? base < other.base : zone < other.zone;
    }
};

// A zone of a CGNS file the unstructured grid load would refuse, and why.
struct SCgnsZoneFault
{
    int zone = 0;  // 0 when the file or its base cannot be read
    QString name;  // the zone's name; empty when its node cannot be read
    QString cause; // what the zone declares that its arrays do not hold, or lacks
};

// Reads the coordinates of structured blocks (the reader of the concrete
// grids) and writes grids into PLOT3D files through a save task.
class CGridIO : public CTaskCreator, public IGridReader
{
    Q_OBJECT

public:
    // Load status of a block read.
    enum LoadStatus_e
    {
        Loaded = 0,      // coordinates read
        NoMemory = 2,    // the arrays could not be allocated; free memory and retry
        LoadFailed = 3,  // the file or its layout is unusable
        Unsupported = 5  // nothing usable to read
    };

    CGridIO() = default;
    ~CGridIO() override = default;

    // Fills the grid with the coordinates of its block.
    int ReadStructuredGrid(CStructuredBlock &grid);
    // The same for a concrete grid: name, block index, precision and
    // dimensions come from the grid, the values go into its own arrays.
    int ReadStructuredBlock(IGrid *grid) override;

    // Writes the blocks into a binary PLOT3D file on the calling thread;
    // true when the file was written. The result is kept as the status.
    bool SaveGrids(const QString &fileName, int formatCode, const QVector<IGrid *> &grids,
                   const QVector<IVector3D> &firstIndices, const QVector<IVector3D> &lastIndices);
    // The result of the last task run (6 while a save runs).
    int GetStatus() const { return m_status; }
    // Reads the IBLANK values of a block of a binary PLOT3D IBLANK file in
    // the file's integer width (byte order corrected). Status as
    // ReadStructuredGrid.
    int ReadStructuredIblank(const QString &fileName, qint64 blockIndex, SIblankValues &values);
    // Reads a block's coordinates and its IBLANK values as the two calls
    // above would, into one allocation: apart, the end of each array takes
    // small pages, which cost a fault each on first use. Both are left empty
    // unless the status is Loaded.
    int ReadStructuredGrid(CStructuredBlock &grid, SIblankValues &iblank);
    // Reads every given block of binary PLOT3D files (and, when iblank is
    // given, their IBLANK values into (*iblank)[n], resized to the blocks)
    // into one allocation, so that only its end can take small pages: apart,
    // every block's end would. All blocks are checked against their files
    // before anything is allocated. Status as the calls per block would give
    // (LoadFailed for other formats); every block and IBLANK set is left
    // empty unless it is Loaded.
    int ReadStructuredGrids(const std::vector<CStructuredBlock *> &blocks, std::vector<SIblankValues> *iblank);

    // Unstructured grids (unscgnsio.cpp, starcdgridio.cpp): the load by
    // format, one CGNS zone over all partitions, a Star-CD text grid.
    int ReadUnstructuredGrid(IUnstructuredGridSink &grid);
    int ReadCgnsGrid(IUnstructuredGridSink &grid);
    int ReadStarCDGrid(IUnstructuredGridSink &grid);
    // The boundary file beside a Star-CD vertex file.
    static QString StarCDBoundaryFileName(const QString &vertexFileName);

    // Questions to CGNS files and nodal values over partitions (cgnsqueries.cpp).
    void ScanUnstructuredGridFile(const QString &fileName, QSet<QString> &names);
    // The boundary names of one zone of one base.
    void GetBoundaryNames(const QString &fileName, int base, int zone, QSet<QString> &names);
    int ReadBoundaryNames(const QString &fileName, QSet<QString> &names);
    int CollectBoundaryNames(int fileIndex, QSet<QString> &names);
    void FillZoneCountCache(int fileIndex, const QString &fileName);
    // The vertex and cell counts of one zone (block index 0 is zone 1) of an
    // unstructured CGNS file or layout, summed over its partitions, without
    // reading coordinates: from the zone-count cache while it is valid, else
    // counted from the files and cached. False when they cannot be counted.
    bool CountUnstructuredCgnsZone(const QString &fileName, qint64 blockIndex, qint64 *vertices, qint64 *cells);
    // The name of every zone whose size can be read, by base and zone.
    QMap<SCgnsZoneKey, QString> GetZoneNames(const QString &fileName);
    // Checks every zone of the base as the unstructured grid load does before
    // it allocates: an unstructured zone whose coordinate and cell arrays hold
    // the vertices and cells it declares. False with the first zone that is
    // not in *fault; true for a base without zones or a file without the base.
    bool CheckUnstructuredCgnsZones(const QString &fileName, int base, SCgnsZoneFault *fault);
    // Whether each zone is structured (true) or unstructured (false), by
    // base and zone; a zone of another type or whose type cannot be read is
    // left out.
    QMap<SCgnsZoneKey, bool> GetStructuredZoneFlags(const QString &fileName);
    bool HasFlowSolution(const QString &fileName);
    QStringList GetScalarNames(const QString &fileName);
    QStringList ReadNodeScalarNames(const QString &fileName);
    bool ReadNodeScalar(const QStringList &partitions, const QString &fieldName, std::vector<double> &values,
                        qint64 *count);
    bool ReadNodeScalarWithGrid(const QStringList &partitions, const QString &fieldName, std::vector<double> &values,
                                qint64 *count, IUnstructuredGridSink &grid);
    int LoadPartitionGrid(IUnstructuredGridSink &grid, qint64 vertexCount, const QStringList &partitions, int base,
                          int zone, QHash<QString, qint64> &offsets);
    int ReadCgnsPartitionCoordinates(const QStringList &partitions, int base, int zone, int coordinateCount,
                                     QHash<QString, qint64> &offsets, double *x, double *y, double *z,
                                     const bool components[3], qint64 capacity);
    int ReadCgnsCoordinateCount(const QString &fileName, int *count, int base, int zone);
    // firstCoordinates, when given, takes the first partition's number of
    // coordinate arrays (-1 for fewer than three), read in the same open.
    int SumCgnsPartitionCounts(qint64 *vertices, qint64 *cells, const QStringList &partitions, int base, int zone,
                               int *firstCoordinates = nullptr);

    // Faces per unstructured cell type (node, bar, triangle, quadrilateral,
    // tetrahedron, pyramid, prism, hexahedron).
    static const std::array<qint64, 8> &GetCellFaceCountTable();

public slots:
    void TaskFinished(qlonglong taskId, TaskStatus_e status) override;

private:
    // allocate(pointCount) makes the block's coordinate arrays.
    template<typename Block, typename Allocate>
    int ReadBlock(Block &grid, const Allocate &allocate);

    int m_status = 0;
};

// A reader factory for the concrete grids: a fresh CGridIO per load.
GridReaderFactory MakeGridFileReaderFactory();

// Every block's dimensions of a grid file, in file order (cached).
QVector<SBlockSize> ReadGridDimensions(const QString &fileName);
// One block's dimensions; (0, 0, 0) for an index outside the blocks.
SBlockSize GetBlockDimensions(const QString &fileName, qint64 blockIndex);
// Byte offset of block b's x array in a binary PLOT3D file, -1 when b is
// outside dims or the dimensions are implausible.
qint64 Plot3DBlockOffset(int code, const SGridFileFormat &format, const QVector<SBlockSize> &dims, qint64 b);
// The descriptor readers use: the cached one, or the code's own.
SGridFileFormat EffectiveGridFileFormat(const QString &fileName, int code);
// Reads count words of wordSize (4 or 8) bytes at offset of an open file
// descriptor into dest, reversing each word's bytes when swap is set; false
// on a short read. On failure, error (when given) gets the failing read's
// errno, 0 for the end of the file: EFAULT means dest could not be written,
// as when the kernel has no memory to back a page of it.
bool ReadWords(int fd, qint64 offset, void *dest, qint64 count, int wordSize, bool swap, int *error = nullptr);
