#pragma once
// The solution readers' answers to the grid layer's file descriptor
// (DescribeDataFile) and the function-file variable names.

#include "grid/gridfiledescriptor.h"

class CSolutionFileProbe : public ISolutionFileProbe
{
public:
    int DetectSolutionFormat(const QString &fileName) const override;
    QVector<IVector3D> ReadSolutionDimensions(const QString &fileName) const override;
    qint64 GetSolutionVariableCount(const QString &fileName) const override;
};
