#pragma once
// The per-file caches that grid detection and the grid readers fill: format
// code, block dimensions, PLOT3D layout descriptor and accepted text files,
// keyed by file name as given. The grid manager owns the clearing policy; the readers use them
// directly, possibly from several threads at once.

#include "grid/gridio/gridformat.h"

#include <QHash>
#include <QMutex>
#include <QSet>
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

    // Names of files the text PLOT3D probe accepted: a text file is scanned
    // whole only once, until the caches are cleared.
    bool IsAcceptedTextFile(const QString &fileName) const;
    void StoreAcceptedTextFile(const QString &fileName);

    // Empties all caches together, so a file rewritten in place is detected
    // afresh.
    void ClearCaches();

    CGridFileCaches(const CGridFileCaches &) = delete;
    CGridFileCaches &operator=(const CGridFileCaches &) = delete;

private:
    CGridFileCaches() = default;

    mutable QMutex m_mutex;
    QHash<QString, int> m_formatCodes;
    QHash<QString, QVector<SBlockSize>> m_blockDimensions;
    QHash<QString, SGridFileFormat> m_descriptors;
    QSet<QString> m_acceptedTextFiles;
};
