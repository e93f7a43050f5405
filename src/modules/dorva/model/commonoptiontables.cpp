/*
 * Builds small lists in which the position carries the meaning: reordering or inserting an entry
 * changes what existing records write.
 */
#include "modules/dorva/model/commonoptiontables.h"

#include "modules/kelvo/model/optiontable.h"

QVector<int> MakeCodeList2()
{
    return IndexOrder(2);
}

QVector<int> MakeCodeList3()
{
    return IndexOrder(3);
}

QVector<int> MakeCodeList4()
{
    return IndexOrder(4);
}

// The plot and table writers pass 1, overwrite, as the default.
QStringList GetOutputPositionStampKeywords()
{
    return {QStringLiteral("sequential"), QStringLiteral("overwrite")};
}

QStringList GetLogWriteIntervalKeywords()
{
    return {QStringLiteral("iter"), QStringLiteral("step"), QStringLiteral("pos")};
}

QStringList GetTableTypeKeywords()
{
    return {QStringLiteral("ray"), QStringLiteral("plane.bc"), QStringLiteral("bc")};
}

QStringList GetTableShapeKeywords()
{
    return {QStringLiteral("vertical"), QStringLiteral("horizontal")};
}
