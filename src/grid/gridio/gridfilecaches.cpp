/*
 * Holds per-file results in four name-keyed tables of one process-wide object. Table access is
 * serialised by a single mutex and lookups return copies, so no caller keeps a reference into a
 * table another thread may change. A lookup and a later store lock separately: two threads can
 * both miss, and the later insert wins.
 */
#include "grid/gridio/gridfilecaches.h"

#include <QMutexLocker>

CGridFileCaches *CGridFileCaches::Instance()
{
    static CGridFileCaches caches;
    return &caches;
}

int CGridFileCaches::FindFormatCode(const QString &fileName) const
{
    QMutexLocker lock(&m_mutex);
    return m_formatCodes.value(fileName, 0);
}

void CGridFileCaches::StoreFormatCode(const QString &fileName, int code)
{
    // A miss already reads as 0, so a failed detection adds nothing and leaves any earlier code in
    // place.
    if (code == 0)
        return;
    QMutexLocker lock(&m_mutex);
    m_formatCodes.insert(fileName, code);
}

SGridFileFormat CGridFileCaches::FindDescriptor(const QString &fileName) const
{
    QMutexLocker lock(&m_mutex);
    return m_descriptors.value(fileName, SGridFileFormat());
}

bool CGridFileCaches::HasDescriptor(const QString &fileName) const
{
    QMutexLocker lock(&m_mutex);
    return m_descriptors.contains(fileName);
}

void CGridFileCaches::StoreDescriptor(const QString &fileName, const SGridFileFormat &format)
{
    QMutexLocker lock(&m_mutex);
    m_descriptors.insert(fileName, format);
}

QVector<SBlockSize> CGridFileCaches::FindBlockDimensions(const QString &fileName) const
{
    QMutexLocker lock(&m_mutex);
    return m_blockDimensions.value(fileName);
}

void CGridFileCaches::StoreBlockDimensions(const QString &fileName, const QVector<SBlockSize> &dims)
{
    QMutexLocker lock(&m_mutex);
    m_blockDimensions.insert(fileName, dims);
}

void CGridFileCaches::ClearBlockDimensions()
{
    QMutexLocker lock(&m_mutex);
    m_blockDimensions.clear();
}

bool CGridFileCaches::IsAcceptedTextFile(const QString &fileName) const
{
    QMutexLocker lock(&m_mutex);
    return m_acceptedTextFiles.contains(fileName);
}

void CGridFileCaches::StoreAcceptedTextFile(const QString &fileName)
{
    QMutexLocker lock(&m_mutex);
    m_acceptedTextFiles.insert(fileName);
}

void CGridFileCaches::ClearCaches()
{
    // One lock spans the four clears, so no thread sees them half done. Calling
    // ClearBlockDimensions here would deadlock, as the mutex is not recursive.
    QMutexLocker lock(&m_mutex);
    m_formatCodes.clear();
    m_blockDimensions.clear();
    m_descriptors.clear();
    m_acceptedTextFiles.clear();
}
