#pragma once
// Structured CGNS grid files: block numbering across bases, block sizes,
// flow-solution field names and the reading of one block's coordinates.

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <vector>

// One structured zone taken as a block: where it is and its vertex counts
// (i, j, k; directions a zone does not have count 1).
struct SCgnsZoneRange
{
    int base = 0;
    int zone = 0;
    std::array<qint64, 3> size{{1, 1, 1}};
};

// What InspectStructuredCgnsFile learns about a file.
struct SStructuredCgnsSummary
{
    bool opened = false;
    int cellDim = 0;
    int physDim = 0;
    QVector<std::array<qint64, 3>> sizes;
    QStringList fieldNames;
};

// Receives one block's coordinates: Allocate gets the point count and
// returns the x, y and z arrays to fill, false when memory cannot be had.
class ICgnsCoordinateSink
{
public:
    virtual ~ICgnsCoordinateSink() = default;
    virtual bool Allocate(qint64 pointCount, double *xyz[3]) = 0;
};

// A sink holding the coordinates in its own vectors.
class CCgnsCoordinateBuffers : public ICgnsCoordinateSink
{
public:
    bool Allocate(qint64 pointCount, double *xyz[3]) override;
    std::vector<double> x, y, z;
};

// Opens a CGNS file for reading; the caller holds GetCgnsMutex.
bool OpenCgnsFile(const QString &fileName, int *fileIndex);
void CloseCgnsFile(int fileIndex);

QVector<SCgnsZoneRange> ReadCgnsZoneRanges(int fileIndex);
QVector<std::array<qint64, 3>> ReadCgnsGridDimensions(const QString &fileName);
SStructuredCgnsSummary InspectStructuredCgnsFile(const QString &fileName);
QStringList ReadCgnsFieldNames(int fileIndex);
QStringList ReadCgnsFileFieldNames(const QString &fileName);
QStringList ReadCgnsZoneFieldNames(int fileIndex, qint64 blockIndex);

// Reads the coordinates of block blockIndex (0-based) of a structured CGNS
// file into the sink. Returns the load status: 0 loaded, 2 no memory,
// 3 failure (logged); dims receives the block's vertex counts.
int ReadStructuredCgnsBlock(const QString &fileName, qint64 blockIndex, ICgnsCoordinateSink &sink,
                            std::array<qint64, 3> *dims = nullptr);
