// Star-CD text grids: the boundary file's faces and the coordinates of the
// vertices they use, each read once by direct seek to its fixed-width line.

#include "grid/gridio/gridio.h"

#include "core/debuglog.h"
#include "grid/gridio/unscgnsgridsink.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

// Zero-based starts of x, y and z. Each field ends where the next begins, the last one just before
// column 63, where a 64-byte line has its line end.
constexpr int kCoordinateColumn[3] = {15, 31, 47};
constexpr int kCoordinateWidth = 16;
// Buffers take one byte more, for the zero that QFile::readLine appends.
constexpr qint64 kMaxVertexLine = 99;

// A decimal number the way the C library's atof reads one (blanks skipped,
// reading stops at the first character that cannot continue it), without
// depending on the process locale.
double ParseFixedField(const char *text, int length)
{
    int p = 0;
    while (p < length && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    bool negative = false;
    if (p < length && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    // from_chars takes no leading plus, so the sign was read above; it would accept a minus here
    // as a second sign, so "+-5" has to be stopped and gives 0.
    if (p < length && text[p] == '-')
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(text + p, text + length, value, std::chars_format::general);
    // A blank or unreadable field, or a value outside the range of double, gives 0.
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// Boundary lines: "face v1 v2 v3 v4 ... name"; faces of 0-based indices.
void ParseBoundaryFile(const QByteArray &content, qint64 vertexCount, QStringList *names,
                       QVector<QVector<QVector<qint64>>> *faces, std::vector<qint64> *used)
{
    QHash<QString, int> indexOfName;
    for (const QByteArray &rawLine : content.split('\n')) {
        const QList<QByteArray> parts = rawLine.simplified().split(' ');
        // The face number, four vertices and a name make six parts; shorter lines, blank ones
        // included, are skipped.
        if (parts.size() < 6)
            continue;
        const QString name = QString::fromLocal8Bit(parts.last());
        int boundary = indexOfName.value(name, -1);
        // The two lists grow together, so one index serves both. A name is entered before its
        // vertices are checked, so a boundary can end up with no faces.
        if (boundary < 0) {
            boundary = names->size();
            indexOfName.insert(name, boundary);
            names->append(name);
            faces->append(QVector<QVector<qint64>>());
        }
        QVector<qint64> face;
        bool converted = true;
        for (int p = 1; p <= 4; ++p) {
            const qint64 number = parts[p].toLongLong(&converted);
            if (!converted)
                break;
            const qint64 index = number - 1;
            // A number outside the vertex file is left out and the rest kept: with 10 vertices, "1
            // 2 3 0" becomes the triangle 0, 1, 2, whereas "1 2 3 3" keeps four entries, 0, 1, 2,
            // 2.
            if (index < 0 || index >= vertexCount)
                continue;
            face.append(index);
            // Entered even if the face is dropped later, which costs only an extra coordinate
            // read.
            used->push_back(index);
        }
        if (converted && face.size() >= 3)
            (*faces)[boundary].append(face);
    }
}

} // namespace

QString CGridIO::StarCDBoundaryFileName(const QString &vertexFileName)
{
    // Only the last suffix is replaced: a.b.vrt gives a.b.bnd.
    const QFileInfo info(vertexFileName);
    return QStringLiteral("%1/%2").arg(info.absolutePath(), info.completeBaseName()) + QStringLiteral(".bnd");
}

int CGridIO::ReadStarCDGrid(IUnstructuredGridSink &grid)
{
    CDebugLog *log = CDebugLog::Instance();
    const QString name = grid.GetName();
    QFile vertexFile(name);
    if (!vertexFile.open(QIODevice::ReadOnly)) {
        log->Log(QStringLiteral("Failed to open grid file for reading"), 0);
        return LoadFailed;
    }
    const qint64 lineLength = StarCDVertexLineLength(vertexFile);
    if (lineLength == 0) {
        log->Log(QStringLiteral("Star-CD vertex file %1 is not made of 64-byte (LF) or 65-byte (CR LF) lines").arg(name),
                 0);
        return LoadFailed;
    }
    const qint64 vertexCount = vertexFile.size() / lineLength;
    if (!grid.AllocateCoordinates(vertexCount)) {
        log->Log(QStringLiteral("failed to assign memory of %1").arg(vertexCount), 2);
        return NoMemory;
    }
    grid.SetDimensions(vertexCount, 1, 1);
    double *xyz[3] = {grid.GetDoubleCoordinates(0), grid.GetDoubleCoordinates(1), grid.GetDoubleCoordinates(2)};

    QFile boundaryFile(StarCDBoundaryFileName(name));
    // A missing boundary file is no failure: the grid keeps its dimensions and allocated
    // coordinates, with none of them filled in here.
    if (!boundaryFile.exists() || !boundaryFile.open(QIODevice::ReadOnly))
        return Loaded;
    const QByteArray content = boundaryFile.readAll();
    boundaryFile.close();

    QStringList names;
    QVector<QVector<QVector<qint64>>> faces;
    std::vector<qint64> used;
    ParseBoundaryFile(content, vertexCount, &names, &faces, &used);
    grid.SetBoundaries(names, faces);

    // Faces share vertices; sorting brings duplicates together for unique and makes the seeks run
    // forward through the file.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    char line[kMaxVertexLine + 1];
    for (const qint64 v : used) {
        // Lines are taken to be of equal length: with 65-byte lines, index 2 starts at byte 130.
        if (!vertexFile.seek(v * lineLength))
            continue;
        const qint64 got = vertexFile.readLine(line, sizeof(line));
        if (got <= 0)
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            const int column = kCoordinateColumn[axis];
            // Later axes lie further right, so a line too short for this one has none of them
            // either.
            if (got <= column)
                break;
            xyz[axis][v] = ParseFixedField(line + column, int(std::min<qint64>(kCoordinateWidth, got - column)));
        }
    }
    return Loaded;
}
