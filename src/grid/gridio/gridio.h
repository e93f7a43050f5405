#pragma once
// The grid reader object: block dimensions of grid files and reading one
// structured block's coordinates (and, on request, its IBLANK values)
// straight from the file by direct seek.

#include "grid/gridio/coordinatebuffer.h"
#include "grid/gridio/gridformat.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <array>

// One structured block as the reader fills it: the file-backed grid's name,
// block index, precision and dimensions, and its three coordinate arrays
// (doubles for precision 1, floats for precision 0).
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
    // pointCount values; false when an allocation fails.
    bool AllocateCoordinates(qint64 pointCount);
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
    std::array<CCoordinateBuffer, 3> m_coords;
};

class CGridIO : public QObject
{
    Q_OBJECT

public:
    // Load status of a block read.
    enum LoadStatus_e
    {
        Loaded = 0,      // coordinates read
        NoMemory = 2,    // the arrays could not be allocated; free memory and retry
        LoadFailed = 3   // the file or its layout is unusable
    };

    CGridIO() = default;
    ~CGridIO() override = default;

    // Fills the grid with the coordinates of its block.
    int ReadStructuredGrid(CStructuredBlock &grid);
    // Reads the IBLANK values of a block of a binary PLOT3D IBLANK file,
    // widened to 64 bits; count receives the number of values. Status as
    // ReadStructuredGrid.
    int ReadStructuredIblank(const QString &fileName, qint64 blockIndex, CCoordinateBuffer &values, qint64 *count);

    // Faces per unstructured cell type (node, bar, triangle, quadrilateral,
    // tetrahedron, pyramid, prism, hexahedron).
    static const std::array<qint64, 8> &GetCellFaceCountTable();
};

// Every block's dimensions of a grid file, in file order (cached).
QVector<SBlockSize> ReadGridDimensions(const QString &fileName);
// One block's dimensions; (0, 0, 0) for an index outside the blocks.
SBlockSize GetBlockDimensions(const QString &fileName, qint64 blockIndex);
// Byte offset of block b's x array in a binary PLOT3D file, -1 when b is
// outside dims or the dimensions are implausible.
qint64 Plot3DBlockOffset(int code, const SGridFileFormat &format, const QVector<SBlockSize> &dims, qint64 b);
// The descriptor readers use: the cached one, or the code's own.
SGridFileFormat EffectiveGridFileFormat(const QString &fileName, int code);
