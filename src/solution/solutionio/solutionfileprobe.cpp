/*
 * Forwards each call to the free function of the same name. The leading :: is essential: without
 * it the member would find itself and recurse endlessly.
 */
#include "solution/solutionio/solutionfileprobe.h"

#include "solution/solutionio/solutiondetect.h"
#include "solution/solutionio/solutionheaders.h"

int CSolutionFileProbe::DetectSolutionFormat(const QString &fileName) const
{
    return ::DetectSolutionFormat(fileName);
}

QVector<IVector3D> CSolutionFileProbe::ReadSolutionDimensions(const QString &fileName) const
{
    return ::ReadSolutionDimensions(fileName);
}

qint64 CSolutionFileProbe::GetSolutionVariableCount(const QString &fileName) const
{
    return ::GetSolutionVariableCount(fileName);
}
