#pragma once
// One output the echo of a Kelvo run declares: what it writes, where, on
// which zone boxes and when.

#include "core/geometry.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct SOutputEntry
{
    QString name;
    // 0 grid-and-solution output, 1 horizontal table, 2 vertical table.
    qint64 type = 0;
    // 1 values on nodes, 2 on cell centres.
    qint32 location = 1;
    QStringList zoneNames;
    QVector<IVector3D> start;
    QVector<IVector3D> end;
    bool hasParameterList = false;
    QStringList parameters;
    // False when each parameter goes to a file of its own.
    bool isCombined = true;
    // Index into the output-overwrite keywords.
    qint64 overwrite = 0;
    bool atEnd = false;
    bool atStart = false;
    qint64 firstStep = 0;
    qint64 interval = 0;
};
