#include "grid/gridio/gridcgnslink.h"

#include "core/debuglog.h"
#include "grid/gridio/gridio.h"

// Without the CGNS access layer no file counts as CGNS: detection falls
// through to the PLOT3D probes and CGNS blocks cannot be read.

int DetectCgnsGridCode(const QString &)
{
    return 0;
}

bool IsCgnsFile(const QString &)
{
    return false;
}

QVector<SBlockSize> ReadCgnsBlockSizes(const QString &)
{
    return {};
}

int ReadCgnsBlockCoordinates(CStructuredBlock &grid)
{
    CDebugLog::Instance()->Log(QStringLiteral("Failed to open structured CGNS file: %1").arg(grid.GetName()), 0);
    return CGridIO::LoadFailed;
}
