#pragma once
// Per-zone steps of unstructured CGNS reading that the grid loader and the
// file queries share. Every function works on a file the caller opened and
// holds GetCgnsMutex for.

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <memory>
#include <vector>

#include "grid/cgns/cgnslib.h"

class IUnstructuredGridSink;

namespace UnsCgns {

// Counts of one unstructured zone.
struct SZoneCounts
{
    qint64 vertices = 0;
    qint64 cells = 0;
    int coordinates = -1; // -1 when fewer than 3 coordinate arrays or unreadable
};

// Boundary faces while reading, by name (sorted, case-sensitive); a face is
// a list of grid-wide point indices.
using BoundaryMap = QMap<QString, QVector<QVector<qint64>>>;

// The vertex and cell counts of an unstructured zone as the zone declares
// them. False with *error set when the zone cannot be read or is not
// unstructured (a structured zone's arrays have three index directions).
bool ReadUnstructuredZoneSize(int fileIndex, int base, int zone, qint64 *vertices, qint64 *cells, QString *error);
// Cell counts: the volume sections in the typed-element layout, the zone's
// own cell count in the mixed layout. Every count is checked against the
// stored arrays (coordinates, connectivity) before it is reported, so the
// callers may allocate from it. False with *error set otherwise.
bool ReadCgnsZoneCounts(int fileIndex, int base, int zone, SZoneCounts *counts, QString *error);
// The first of CoordinateX, CoordinateY and CoordinateZ the zone does not
// store; empty when it stores all three. The load reads all three, whatever
// the base's physical dimension.
QString MissingCoordinate(int fileIndex, int base, int zone);
// The first coordinate array of the zone not stored in double precision, the
// only precision the load reads, and its *type; empty when there is none.
QString CoordinateNotInDouble(int fileIndex, int base, int zone, Cgns::DataType_e *type);
// True unless some section is MIXED.
bool IsTypedElementFormat(int fileIndex, int base, int zone);
// Reads the requested components (x, y, z) of the zone's nv vertices into
// the arrays at offset. 0, or 3 when a coordinate is not stored in double
// precision or cannot be read.
int ReadCgnsZoneCoordinates(int fileIndex, int coordinateCount, int base, int zone, qint64 nv, qint64 offset,
                            double *const xyz[3], const bool components[3]);
// Boundary names of one zone: its boundary conditions (typed layout) or its
// sections but the last (mixed layout). False when a library call fails.
bool CollectZoneBoundaryNames(int fileIndex, int base, int zone, QSet<QString> *names);

// Cells and boundaries of one partition's zone whose nv vertices start at
// offset in the grid. cellCounter runs over all partitions. False with
// *error set when the zone cannot be read or is inconsistent.
bool ReadBCAndCellsTypedFormat(BoundaryMap &boundaries, IUnstructuredGridSink &grid, int fileIndex, int base,
                               int zone, qint64 offset, qint64 nv, qint64 *cellCounter, QString *error);
bool ReadBCAndCellsMixedFormat(BoundaryMap &boundaries, IUnstructuredGridSink &grid, int fileIndex, int base,
                               int zone, qint64 offset, qint64 nv, qint64 *cellCounter, QString *error);

// Logs a message of the partition readers (level as given).
void LogCgnsFileMessage(const QString &message, int level);

// Closes the file when the scope ends, logging a failing close.
class CPartitionFile
{
public:
    explicit CPartitionFile(const QString &fileName) : m_fileName(fileName)
    {
        m_open = Cgns::Open(fileName, &m_index) == Cgns::CG_OK;
        if (!m_open)
            LogCgnsFileMessage(QStringLiteral("Failed to open for reading file: %1").arg(fileName), 0);
    }
    ~CPartitionFile() { Close(); }
    CPartitionFile(const CPartitionFile &) = delete;
    CPartitionFile &operator=(const CPartitionFile &) = delete;

    bool IsOpen() const { return m_open; }
    int Index() const { return m_index; }
    // False when the close fails, logged unless quiet.
    bool Close(bool quiet = false)
    {
        if (!m_open)
            return true;
        m_open = false;
        if (Cgns::Close(m_index) == Cgns::CG_OK)
            return true;
        if (!quiet)
            LogCgnsFileMessage(QStringLiteral("failed to close CGNS file: %1").arg(Cgns::GetError()), 2);
        return false;
    }

private:
    QString m_fileName;
    int m_index = -1;
    bool m_open = false;
};

// The partitions of one read, each opened when first asked for and kept
// open until the read ends, so a read that passes over them more than once
// (count, allocate, read) opens each once. Each open file holds a handle and
// its node tree: past kKeptOpen partitions, a file is kept only until the
// next one is asked for. Made and destroyed under GetCgnsMutex.
class CPartitionFiles
{
public:
    explicit CPartitionFiles(const QStringList &fileNames);
    ~CPartitionFiles();
    CPartitionFiles(const CPartitionFiles &) = delete;
    CPartitionFiles &operator=(const CPartitionFiles &) = delete;

    static constexpr int kKeptOpen = 64;

    int Count() const { return m_fileNames.size(); }
    const QString &Name(int p) const { return m_fileNames[p]; }
    // The open file index of partition p; false when it cannot be opened
    // (logged).
    bool Open(int p, int *fileIndex);

private:
    QStringList m_fileNames;
    std::vector<std::unique_ptr<CPartitionFile>> m_files;
    int m_passing = -1; // the partition past kKeptOpen that is open now
};

// The line printed when a section holds polyhedra.
void ReportUnsupportedPolyhedra();

} // namespace UnsCgns
