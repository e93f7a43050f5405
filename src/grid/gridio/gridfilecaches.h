#pragma once
// The per-file caches that grid detection and the grid readers fill: format
// code, block dimensions and PLOT3D layout descriptor, keyed by file name as
// given. The grid manager owns the clearing policy; the readers use them
// directly, possibly from several threads at once.

#include "grid/gridio/gridformat.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVector>

class CGridFileCaches
{
public:
    static CGridFileCaches *Instance();

    // 0 when the file has no cached code.
    int FindFormatCode(const QString &fileName) const;
    // Code 0 is never stored.
    void StoreFormatCode(const QString &fileName, int code);

    // A default descriptor (valid 0) when the file has none.
    SGridFileFormat FindDescriptor(const QString &fileName) const;
    bool HasDescriptor(const QString &fileName) const;
    void StoreDescriptor(const QString &fileName, const SGridFileFormat &format);

    // Empty when the file has no entry.
    QVector<SBlockSize> FindBlockDimensions(const QString &fileName) const;
    void StoreBlockDimensions(const QString &fileName, const QVector<SBlockSize> &dims);
    // Registering a grid forgets every file's block dimensions.
    void ClearBlockDimensions();

    // Empties all caches together.
    void ClearCaches();

    CGridFileCaches(const CGridFileCaches &) = delete;
    CGridFileCaches &operator=(const CGridFileCaches &) = delete;

private:
    CGridFileCaches() = default;

    mutable QMutex m_mutex;
    QHash<QString, int> m_formatCodes;
    QHash<QString, QVector<SBlockSize>> m_blockDimensions;
    QHash<QString, SGridFileFormat> m_descriptors;
};
