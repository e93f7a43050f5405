#pragma once
// The per-file caches of the solution readers: format code, block headers
// (dimensions and, for function files, values per point) and the values
// per point, keyed by file name as given. Detection and the readers fill
// them, possibly from several threads at once; the solution manager owns
// the clearing policy.

#include "core/geometry.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVector>

// The header of a PLOT3D-style solution file as its readers keep it.
struct SSolutionFileHeader
{
    QVector<IVector3D> dims;
    QVector<qint64> functionValues;
};

class CSolutionFileCaches
{
public:
    static CSolutionFileCaches *Instance();

    // 0 when the file has no cached code; code 0 is never stored.
    int FindFormatCode(const QString &fileName) const;
    void StoreFormatCode(const QString &fileName, int code);

    // False when the file has no header stored; an empty header is never stored.
    bool FindHeader(const QString &fileName, SSolutionFileHeader *header) const;
    void StoreHeader(const QString &fileName, const SSolutionFileHeader &header);

    // 0 when the file has no count stored; 0 is never stored.
    qint64 FindVariableCount(const QString &fileName) const;
    void StoreVariableCount(const QString &fileName, qint64 count);

    // Empties all three, so a file rewritten in place is read afresh.
    void ClearCaches();

    CSolutionFileCaches(const CSolutionFileCaches &) = delete;
    CSolutionFileCaches &operator=(const CSolutionFileCaches &) = delete;

private:
    CSolutionFileCaches() = default;

    mutable QMutex m_mutex;
    QHash<QString, int> m_formatCodes;
    QHash<QString, SSolutionFileHeader> m_headers;
    QHash<QString, qint64> m_variableCounts;
};
