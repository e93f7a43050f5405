/*
 * Keeps what was learned about each solution file in three hash tables behind one mutex. Finds
 * copy results out and stores drop empty answers, so a failed attempt is never remembered.
 */
#include "solution/solutionio/solutionfilecaches.h"

#include <QMutexLocker>

CSolutionFileCaches *CSolutionFileCaches::Instance()
{
    // C++ initialises a local static once even when threads race here.
    static CSolutionFileCaches caches;
    return &caches;
}

int CSolutionFileCaches::FindFormatCode(const QString &fileName) const
{
    QMutexLocker lock(&m_mutex);
    return m_formatCodes.value(fileName, 0);
}

void CSolutionFileCaches::StoreFormatCode(const QString &fileName, int code)
{
    if (code == 0)
        return;
    QMutexLocker lock(&m_mutex);
    m_formatCodes.insert(fileName, code);
}

bool CSolutionFileCaches::FindHeader(const QString &fileName, SSolutionFileHeader *header) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_headers.constFind(fileName);
    // On a miss the caller's header is left untouched.
    if (it == m_headers.constEnd())
        return false;
    *header = it.value();
    return true;
}

void CSolutionFileCaches::StoreHeader(const QString &fileName, const SSolutionFileHeader &header)
{
    if (header.dims.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_headers.insert(fileName, header);
}

qint64 CSolutionFileCaches::FindVariableCount(const QString &fileName) const
{
    QMutexLocker lock(&m_mutex);
    return m_variableCounts.value(fileName, 0);
}

void CSolutionFileCaches::StoreVariableCount(const QString &fileName, qint64 count)
{
    if (count == 0)
        return;
    QMutexLocker lock(&m_mutex);
    m_variableCounts.insert(fileName, count);
}

// One lock covers all three tables, so no lookup runs between the clears. Copies already handed
// out stay valid.
void CSolutionFileCaches::ClearCaches()
{
    QMutexLocker lock(&m_mutex);
    m_formatCodes.clear();
    m_headers.clear();
    m_variableCounts.clear();
}
