/*
 * Classifies CGNS files, lists the sizes of their structured zones and loads single structured
 * blocks into a grid's own double arrays. Detection walks the bases and zones of an open file up
 * to the first one whose type decides the format, with the CGNS mutex held from before the open
 * until after the close. Block reading passes the block's name and index to the CGNS layer
 * together with a sink, through which that layer gets the arrays to fill.
 */
#include "grid/gridio/gridcgnslink.h"

#include "core/debuglog.h"
#include "grid/cgns/cgnslib.h"
#include "grid/cgns/cgnsmutex.h"
#include "grid/gridio/cgnsgrid.h"
#include "grid/gridio/gridio.h"
#include "grid/igrid.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

namespace {

// Fills a structured block's own double arrays.
template<typename Block>
class CBlockSink : public ICgnsCoordinateSink
{
public:
    explicit CBlockSink(Block &grid) : m_grid(grid) {}
    bool Allocate(qint64 pointCount, double *xyz[3]) override
    {
        // The axis pointers are fetched only after this has succeeded; on failure xyz stays as the
        // caller set it.
        if (!m_grid.AllocateCoordinates(pointCount))
            return false;
        for (int axis = 0; axis < 3; ++axis)
            xyz[axis] = m_grid.GetDoubleCoordinates(axis);
        return true;
    }

private:
    // Not owned: the sink lives on the stack of ReadCgnsBlock, so the grid outlives it.
    Block &m_grid;
};

template<typename Block>
int ReadCgnsBlock(Block &grid)
{
    // Structured CGNS blocks are always read as doubles.
    if (grid.GetPrecision() != 1) {
        CDebugLog::Instance()->Log(QStringLiteral("Invalid grid precision"), 0);
        return CGridIO::LoadFailed;
    }
    CBlockSink<Block> sink(grid);
    return ReadStructuredCgnsBlock(grid.GetName().trimmed(), grid.GetBlockIndex(), sink);
}

} // namespace

int DetectCgnsGridCode(const QString &fileName)
{
    // Held across open, walk and close. CgnsGridCodeOfOpenFile locks the same mutex again on this
    // thread, so the mutex has to be recursive.
    QMutexLocker lock(&GetCgnsMutex());
    int fileIndex = 0;
    if (Cgns::Open(fileName, &fileIndex) != Cgns::CG_OK)
        return 0;
    const int code = CgnsGridCodeOfOpenFile(fileIndex);
    Cgns::Close(fileIndex);
    return code;
}

int CgnsGridCodeOfOpenFile(int fileIndex)
{
    QMutexLocker lock(&GetCgnsMutex());
    int code = 0;
    int nbases = 0;
    if (Cgns::NBases(fileIndex, &nbases) == Cgns::CG_OK) {
        // CGNS counts bases and zones from 1. Both loops end once code is set, so a structured
        // zone 1 followed by an unstructured zone 2 gives the structured code.
        for (int b = 1; b <= nbases && code == 0; ++b) {
            int nzones = 0;
            // A base or zone that cannot be queried is passed over, and a later one may still
            // decide.
            if (Cgns::NZones(fileIndex, b, &nzones) != Cgns::CG_OK)
                continue;
            for (int z = 1; z <= nzones && code == 0; ++z) {
                Cgns::ZoneType_e type = Cgns::ZoneTypeNull;
                if (Cgns::ZoneType(fileIndex, b, z, &type) != Cgns::CG_OK)
                    continue;
                if (type == Cgns::Structured)
                    code = GridFormat_StructuredCgns;
                else if (type == Cgns::Unstructured)
                    code = GridFormat_UnstructuredCgns;
            }
        }
    }
    return code;
}

bool IsCgnsFile(const QString &fileName, QString *error)
{
    QMutexLocker lock(&GetCgnsMutex());
    int fileIndex = 0;
    if (Cgns::Open(fileName, &fileIndex) != Cgns::CG_OK) {
        // Fetched while the mutex is still held, so that another thread's CGNS call cannot replace
        // the message first.
        if (error)
            *error = Cgns::GetError();
        return false;
    }
    Cgns::Close(fileIndex);
    return true;
}

QVector<SBlockSize> ReadCgnsBlockSizes(const QString &fileName)
{
    QVector<SBlockSize> sizes;
    for (const std::array<qint64, 3> &s : ReadCgnsGridDimensions(fileName))
        sizes.append({s[0], s[1], s[2]});
    return sizes;
}

int ReadCgnsBlockCoordinates(CStructuredBlock &grid)
{
    return ReadCgnsBlock(grid);
}

int ReadCgnsBlockCoordinates(IGrid &grid)
{
    return ReadCgnsBlock(grid);
}
