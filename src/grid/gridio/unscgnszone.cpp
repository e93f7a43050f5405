/*
 * Reads one zone of an open CGNS file: its counts, coordinates, cells and boundary faces. The load
 * counts with ReadCgnsZoneCounts, allocates, then reads coordinates and cells at the offset of the
 * partition's first point. A zone with a MIXED section takes its boundaries from the sections
 * without cells; in other zones the boundary conditions name the face sections. Both ways end in
 * ReadCellSections. Face and cell streams alike pass through WalkElements, which checks each
 * element before a visitor stores it.
 */
#include "grid/gridio/unscgnszone.h"

#include "core/debuglog.h"
#include "grid/cgns/cgnslib.h"
#include "grid/gridio/unscgnsgridsink.h"

#include <QStringList>
#include <QVector>

#include <cstdio>
#include <new>
#include <vector>

namespace UnsCgns {

namespace {

// The coordinate arrays the load reads, in the order x, y, z.
const char *const kCoordinateNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};

// ReadCgnsZoneCounts and the typed reader both choose cell sections with this test. They must
// agree, or the number of records allocated would differ from the number of cells read.
bool IsVolumeType(int type)
{
    return type == Cgns::TETRA_4 || type == Cgns::PYRA_5 || type == Cgns::PENTA_6 || type == Cgns::HEXA_8;
}

// The types whose sections can become boundary faces in a typed zone. Points and edges are let in
// too, as faces of one and two nodes.
bool IsFaceType(int type)
{
    return type == Cgns::NODE || type == Cgns::BAR_2 || type == Cgns::TRI_3 || type == Cgns::QUAD_4;
}

bool IsPolyhedral(int type)
{
    return type == Cgns::NGON_n || type == Cgns::NFACE_n;
}

// One element section as the file describes it. Both ends of the range belong to it: start 101 and
// end 160 make 60 elements.
struct SSection
{
    QString name;
    int type = 0;
    qint64 start = 0;
    qint64 end = 0;
    // In a zone of MIXED format: the section holds the zone's cells, found
    // by its elements' type, not by its place among the sections.
    bool cells = false;
    // The layer refuses ranges whose element count overflows.
    qint64 Count() const { return end - start + 1; }
};

// Leaves the cells mark alone, so the caller has to set it. The two values read into locals are
// only there because the call delivers them.
bool ReadSection(int fileIndex, int base, int zone, int s, SSection *section)
{
    int nbndry = 0;
    int parentFlag = 0;
    return Cgns::SectionRead(fileIndex, base, zone, s, &section->name, &section->type, &section->start,
                             &section->end, &nbndry, &parentFlag)
           == Cgns::CG_OK;
}

// Every section of a zone of MIXED format, each told whether it holds
// cells: a volume type, or a MIXED section whose first element is one.
bool ReadMixedFormatSections(int fileIndex, int base, int zone, QVector<SSection> *sections, QString *error)
{
    int nsections = 0;
    if (Cgns::NSections(fileIndex, base, zone, &nsections) != Cgns::CG_OK || nsections < 1) {
        *error = QStringLiteral("Failed to read the sections of zone %1: %2").arg(zone).arg(Cgns::GetError());
        return false;
    }
    sections->resize(nsections);
    for (int s = 1; s <= nsections; ++s) {
        // The library numbers sections from 1, the vector from 0. A section must stay at position
        // s - 1, because later reads work out its number from that position.
        SSection &section = (*sections)[s - 1];
        int first = 0;
        if (!ReadSection(fileIndex, base, zone, s, &section)
            || Cgns::FirstElementType(fileIndex, base, zone, s, &first) != Cgns::CG_OK) {
            *error = QStringLiteral("Failed to read section %1 of zone %2: %3").arg(s).arg(zone).arg(Cgns::GetError());
            return false;
        }
        // The first element decides for the whole section; a section is never split between cells
        // and boundary faces.
        section.cells = IsVolumeType(first);
    }
    return true;
}

QString Where(int base, int zone, const SSection &section)
{
    return QStringLiteral("section \"%1\" of zone %2 in base %3").arg(section.name).arg(zone).arg(base);
}

// Builds the message, logs it and returns false, so a caller can leave in one statement. The text
// includes the library's last error, so call it directly after the failing call, before another
// library call can change that error.
bool FailPolygons(QString *error, const QString &where)
{
    *error = QStringLiteral("Failure on reading polygons (%1): %2").arg(where, Cgns::GetError());
    CDebugLog::Instance()->Log(*error, 2);
    return false;
}

// The section's connectivity in the 4.x form, into a vector of its own.
bool ReadSectionData(int fileIndex, int base, int zone, int s, std::vector<qint64> *data)
{
    qint64 size = 0;
    if (Cgns::ElementDataSize(fileIndex, base, zone, s, &size) != Cgns::CG_OK || size < 0)
        return false;
    try {
        data->assign(size_t(size), 0);
    } catch (const std::bad_alloc &) {
        // The size comes from the file, so running out of memory is reported like a failed read
        // instead of ending the load with an exception.
        return false;
    }
    // An empty section succeeds without a read, since there is nothing to fetch and data() of an
    // empty vector may be null.
    return size == 0 || Cgns::PolyElementsRead(fileIndex, base, zone, s, data->data(), nullptr) == Cgns::CG_OK;
}

// Walks a section's stream element by element. Fixed-type sections hold
// `count` elements of the section's node count, MIXED streams (type, nodes)
// per element until the stream ends. Visit gets each element's type, its
// position in the stream and its node count; it returns false to stop.
// Node numbers must lie in 1..nv. False with *error set on a malformed stream.
template<typename Visit>
bool WalkElements(const qint64 *data, qint64 size, const SSection &section, qint64 nv, const QString &where,
                  const Visit &visit, QString *error)
{
    const bool mixed = section.type == Cgns::MIXED;
    int fixedNpe = 0;
    if (!mixed && (Cgns::Npe(section.type, &fixedNpe) != Cgns::CG_OK || fixedNpe < 1)) {
        *error = QStringLiteral("Unsupported element type %1 in %2").arg(section.type).arg(where);
        return false;
    }
    qint64 fixedSize = 0;
    // Ten HEXA_8 elements must come with exactly 80 values. The checked product also refuses a
    // count whose number of nodes does not fit in qint64.
    if (!mixed && (__builtin_mul_overflow(section.Count(), qint64(fixedNpe), &fixedSize) || size != fixedSize)) {
        *error = QStringLiteral("Connectivity of %1 holds %2 values, not %3 elements of %4 nodes")
                     .arg(where)
                     .arg(size)
                     .arg(section.Count())
                     .arg(fixedNpe);
        return false;
    }
    qint64 q = 0;
    qint64 element = 0;
    // For the MIXED stream TETRA_4, 1, 2, 3, 4, TRI_3, 1, 2, 3 the size is 9. Visit is called with
    // position 1 and 4 nodes, then with position 6 and 3 nodes, and q ends at 9.
    while (q < size) {
        int type = section.type;
        int npe = fixedNpe;
        if (mixed) {
            const qint64 code = data[q];
            // The range is tested on the 64-bit value, before the cast to int, because a large
            // value could otherwise wrap round to a valid type.
            if (code < 0 || code > Cgns::HEXA_125 || Cgns::Npe(int(code), &npe) != Cgns::CG_OK) {
                *error = QStringLiteral("Element %1 of %2 has the invalid element type %3")
                             .arg(element + 1)
                             .arg(where)
                             .arg(code);
                return false;
            }
            type = int(code);
            if (type == Cgns::MIXED || type == Cgns::ElementTypeNull || type == Cgns::ElementTypeUserDefined) {
                *error = QStringLiteral("Element %1 of %2 has the element type %3, which cannot be part of a mixed section")
                             .arg(element + 1)
                             .arg(where)
                             .arg(type);
                return false;
            }
            ++q;
        }
        // Must come before the loop over the nodes, which would otherwise read past the end of a
        // truncated stream.
        if (q + npe > size) {
            *error = QStringLiteral("Connectivity of %1 ends inside element %2").arg(where).arg(element + 1);
            return false;
        }
        // All nodes of the element are checked before visit sees it, so visitors can use the
        // numbers as indices without tests of their own.
        for (int n = 0; n < npe; ++n) {
            const qint64 node = data[q + n];
            if (node < 1 || node > nv) {
                *error = QStringLiteral("Element %1 of %2 refers to node %3, outside the zone's %4 vertices")
                             .arg(element + 1)
                             .arg(where)
                             .arg(node)
                             .arg(nv);
                return false;
            }
        }
        // Nothing is written to *error here: a visitor that stops the walk has to set it itself.
        if (!visit(type, q, npe))
            return false;
        // The walk always moves on: fixed types have at least one node, and a MIXED element has
        // already used up its type value, even if it has no nodes.
        q += npe;
        ++element;
    }
    return true;
}

// Appends the elements of one section as faces of the boundary called name. Calls with the same
// name add to the same list, which is how a boundary spread over several sections or partitions
// comes together.
bool AddFaces(BoundaryMap &boundaries, const QString &name, int fileIndex, int base, int zone, int s,
              const SSection &section, qint64 offset, qint64 nv, QString *error)
{
    const QString where = Where(base, zone, section);
    std::vector<qint64> data;
    if (!ReadSectionData(fileIndex, base, zone, s, &data))
        return FailPolygons(error, where);
    // Looking the name up also creates it, so a section without elements still yields a named,
    // empty boundary.
    QVector<QVector<qint64>> &faces = boundaries[name];
    return WalkElements(
        data.data(), qint64(data.size()), section, nv, where,
        [&](int type, qint64 q, int npe) {
            if (IsPolyhedral(type) || npe < 1) {
                ReportUnsupportedPolyhedra();
                // Returning true skips this element and lets the walk continue; false would fail
                // the whole section.
                return true;
            }
            QVector<qint64> face(npe);
            // File nodes count from 1 within the zone, faces hold grid-wide indices from 0. With
            // offset 100, node 1 becomes 100 and node 8 becomes 107.
            for (int n = 0; n < npe; ++n)
                face[n] = offset - 1 + data[size_t(q + n)];
            faces.append(face);
            return true;
        },
        error);
}

// Reads a cell section's stream into block and records its cells.
bool ReadCells(IUnstructuredGridSink &grid, qint64 *block, qint64 size, const SSection &section, const QString &where,
               qint64 offset, qint64 nv, qint64 *cellCounter, QString *error)
{
    // block is the grid's own connectivity memory, already filled from the file. Cells are not
    // copied out of it: each record points at its nodes inside the block, so the block has to
    // outlive the records.
    return WalkElements(
        block, size, section, nv, where,
        [&](int type, qint64 q, int npe) {
            // Keeps the counter within the allocated records. The counter runs across partitions,
            // so this also catches cached counts that are too low, which ReadCgnsGrid answers by
            // counting again.
            if (*cellCounter >= grid.GetCellCount()) {
                *error = QStringLiteral("CGNS cell overflow: cell %1 exceeds the %2 cells allocated")
                             .arg(*cellCounter)
                             .arg(grid.GetCellCount());
                CDebugLog::Instance()->Log(*error, 2);
                return false;
            }
            if (IsPolyhedral(type))
                ReportUnsupportedPolyhedra();
            // The walk has already checked these values and does not come back to them, so they
            // can be changed in place. A stored 1 becomes 0, still local to the partition; the
            // grid-wide index follows from the offset kept in the record. In a MIXED stream the
            // type values stay between the cells, unchanged.
            for (int n = 0; n < npe; ++n)
                block[q + n] -= 1;
            grid.SetCell((*cellCounter)++, block + q, npe, type, offset);
            return true;
        },
        error);
}

// The sections marked as cells, read into one connectivity block in section
// order.
bool ReadCellSections(IUnstructuredGridSink &grid, int fileIndex, int base, int zone,
                      const QVector<SSection> &sections, qint64 offset, qint64 nv, qint64 *cellCounter,
                      QString *error)
{
    // Works in two passes: the first adds up the stored sizes of the cell sections, the second
    // reads them one after another into a single block. Sizes of 80 and 40 give a block of 120,
    // with the second section starting at 80.
    const int nsections = sections.size();
    qint64 blockSize = 0;
    QVector<qint64> dataSizes(nsections, 0);
    for (int s = 1; s <= nsections; ++s) {
        if (!sections.at(s - 1).cells)
            continue;
        if (Cgns::ElementDataSize(fileIndex, base, zone, s, &dataSizes[s - 1]) != Cgns::CG_OK || dataSizes[s - 1] < 0)
            return FailPolygons(error, Where(base, zone, sections.at(s - 1)));
        if (__builtin_add_overflow(blockSize, dataSizes[s - 1], &blockSize)) {
            *error = QStringLiteral("The connectivity size of zone %1 of base %2 overflows").arg(zone).arg(base);
            return false;
        }
    }
    // A zone without cell data is valid. It has to leave here, because AllocateConnectivity
    // returns null for a count below 1 and that would be reported as lack of memory.
    if (blockSize == 0)
        return true;
    qint64 *block = grid.AllocateConnectivity(blockSize);
    if (!block) {
        *error = QStringLiteral("failed to assign memory of %1").arg(blockSize);
        return false;
    }
    qint64 p = 0;
    for (int s = 1; s <= nsections; ++s) {
        const SSection &section = sections.at(s - 1);
        if (!section.cells)
            continue;
        const QString where = Where(base, zone, section);
        const qint64 size = dataSizes[s - 1];
        // block + p has room for exactly the size asked for in the first pass, so the sizes must
        // not be asked for again or the sections reordered in between.
        if (size > 0 && Cgns::PolyElementsRead(fileIndex, base, zone, s, block + p, nullptr) != Cgns::CG_OK)
            return FailPolygons(error, where);
        if (!ReadCells(grid, block + p, size, section, where, offset, nv, cellCounter, error))
            return false;
        p += size;
    }
    return true;
}

} // namespace

void LogCgnsFileMessage(const QString &message, int level)
{
    CDebugLog::Instance()->Log(message, level);
}

CPartitionFiles::CPartitionFiles(const QStringList &fileNames)
    : m_fileNames(fileNames), m_files(size_t(fileNames.size()))
{
}

CPartitionFiles::~CPartitionFiles() = default;

// Opens partition p on first use and hands out its file index. The first kKeptOpen files stay open
// for later passes; the rest share one place, so an index from that group holds only until another
// partition of the group is opened.
bool CPartitionFiles::Open(int p, int *fileIndex)
{
    std::unique_ptr<CPartitionFile> &file = m_files[size_t(p)];
    if (!file) {
        if (p >= kKeptOpen) {
            // Closes the previous file of the sharing group before the next one is opened, which
            // bounds the number of files open at once however many partitions there are.
            if (m_passing >= 0)
                m_files[size_t(m_passing)].reset();
            m_passing = p;
        }
        file = std::make_unique<CPartitionFile>(m_fileNames[p]);
    }
    if (!file->IsOpen()) {
        // Dropping the failed object lets a later call try again, where a kept one would fail for
        // good.
        file.reset();
        return false;
    }
    *fileIndex = file->Index();
    return true;
}

// Writes to standard output, not to the log, and flushes so the line appears at once. It only
// reports; each caller decides whether to skip the element or go on.
void ReportUnsupportedPolyhedra()
{
    std::fputs("Polyhedral elements (NGON/NFACE) are unsupported CGNS elements types\n", stdout);
    std::fflush(stdout);
}

// A single MIXED section makes the whole zone a mixed-format one. A zone without sections, or one
// whose sections cannot be read, counts as typed. Counting, reading and name collection all ask
// this function, so they agree on where boundaries come from.
bool IsTypedElementFormat(int fileIndex, int base, int zone)
{
    int nsections = 0;
    if (Cgns::NSections(fileIndex, base, zone, &nsections) != Cgns::CG_OK || nsections < 1)
        return true;
    for (int s = 1; s <= nsections; ++s) {
        SSection section;
        if (!ReadSection(fileIndex, base, zone, s, &section)) {
            qWarning("Could not read the last section to determine grid format. Defaulting to Typed-Element format.");
            return true;
        }
        if (section.type == Cgns::MIXED)
            return false;
    }
    return true;
}

bool ReadUnstructuredZoneSize(int fileIndex, int base, int zone, qint64 *vertices, qint64 *cells, QString *error)
{
    QString name;
    // Nine values because the size is read before the zone type is known, and a three-dimensional
    // structured zone fills three per direction.
    qint64 size[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (Cgns::ZoneRead(fileIndex, base, zone, &name, size) != Cgns::CG_OK) {
        *error = QStringLiteral("failed to read zones: ") + Cgns::GetError();
        return false;
    }
    Cgns::ZoneType_e type = Cgns::ZoneTypeNull;
    if (Cgns::ZoneType(fileIndex, base, zone, &type) != Cgns::CG_OK) {
        *error = QStringLiteral("Zone %1 of base %2 (%3): %4").arg(zone).arg(base).arg(name, Cgns::GetError());
        return false;
    }
    // Must come before size is used: in a structured zone the second value is a vertex count of
    // another direction, not the number of cells.
    if (type != Cgns::Unstructured) {
        *error = QStringLiteral("Zone %1 of base %2 (%3) is a %4 zone, not an unstructured one")
                     .arg(zone)
                     .arg(base)
                     .arg(name, type == Cgns::Structured ? QStringLiteral("structured") : QStringLiteral("typeless"));
        return false;
    }
    *vertices = size[0];
    *cells = size[1];
    return true;
}

namespace {

// Reading each coordinate's last vertex makes the layer check that the
// stored array holds the zone's vertex count in real bytes, before anything
// (coordinates or nodal values) is allocated for them. A zone that declares
// vertices must store at least one coordinate array.
bool CoordinatesHoldVertices(int fileIndex, int base, int zone, qint64 nv, int ncoords, QString *error)
{
    if (nv > 0 && ncoords < 1) {
        *error = QStringLiteral("Zone %1 of base %2 declares %3 vertices, but stores no coordinates")
                     .arg(zone)
                     .arg(base)
                     .arg(nv);
        return false;
    }
    // Used as both the first and the last index, so that exactly one value is read and a single
    // double can receive it.
    const qint64 last[3] = {nv, 1, 1};
    for (int c = 1; c <= ncoords && nv > 0; ++c) {
        Cgns::DataType_e type = Cgns::DataTypeNull;
        QString name;
        double value = 0.0;
        if (Cgns::CoordInfo(fileIndex, base, zone, c, &type, &name) != Cgns::CG_OK
            || Cgns::CoordRead(fileIndex, base, zone, name, Cgns::RealDouble, last, last, &value) != Cgns::CG_OK) {
            *error = QStringLiteral("Zone %1 of base %2 declares %3 vertices, but its coordinate %4 does not hold "
                                    "them: %5")
                         .arg(zone)
                         .arg(base)
                         .arg(nv)
                         .arg(name.isEmpty() ? QString::number(c) : name, Cgns::GetError());
            return false;
        }
    }
    return true;
}

} // namespace

// Finds how much the load must allocate for this zone. Vertices come from the zone's declared size
// after a check against the stored coordinates. Cells come from the declared size in mixed format
// and from the section ranges in typed format. counts is written only when everything succeeded.
bool ReadCgnsZoneCounts(int fileIndex, int base, int zone, SZoneCounts *counts, QString *error)
{
    qint64 vertices = 0;
    qint64 zoneCells = 0;
    if (!ReadUnstructuredZoneSize(fileIndex, base, zone, &vertices, &zoneCells, error))
        return false;
    int ncoords = 0;
    // A failed query counts as no coordinates, which the next check refuses if the zone declares
    // vertices.
    if (Cgns::NCoords(fileIndex, base, zone, &ncoords) != Cgns::CG_OK)
        ncoords = 0;
    if (!CoordinatesHoldVertices(fileIndex, base, zone, vertices, ncoords, error))
        return false;

    int nsections = 0;
    if (Cgns::NSections(fileIndex, base, zone, &nsections) != Cgns::CG_OK)
        nsections = 0;
    qint64 cells = 0;
    if (!IsTypedElementFormat(fileIndex, base, zone)) {
        // The zone may not declare more cells than its cell sections store.
        QVector<SSection> sections;
        if (!ReadMixedFormatSections(fileIndex, base, zone, &sections, error))
            return false;
        qint64 stored = 0;
        QStringList names;
        for (const SSection &section : qAsConst(sections)) {
            if (!section.cells)
                continue;
            names.append(section.name);
            if (__builtin_add_overflow(stored, section.Count(), &stored)) {
                *error = QStringLiteral("The cell count of zone %1 of base %2 overflows").arg(zone).arg(base);
                return false;
            }
        }
        // A zone that declares 100 cells while its cell sections hold 90 is refused here, before
        // 100 records are allocated.
        if (zoneCells > stored) {
            *error = QStringLiteral("Zone %1 of base %2 declares %3 cells, but its cell section '%4' holds %5 "
                                    "elements")
                         .arg(zone)
                         .arg(base)
                         .arg(zoneCells)
                         .arg(names.join(QStringLiteral("', '")))
                         .arg(stored);
            return false;
        }
        cells = zoneCells;
    } else {
        // The layer checks every section's range against its stored
        // connectivity, so these counts are backed by data.
        for (int s = 1; s <= nsections; ++s) {
            SSection section;
            if (!ReadSection(fileIndex, base, zone, s, &section)) {
                *error =
                    QStringLiteral("Failed to read section %1 of zone %2: %3").arg(s).arg(zone).arg(Cgns::GetError());
                return false;
            }
            // With HEXA_8 elements 1 to 100 and QUAD_4 elements 101 to 160 the zone has 100 cells;
            // the 60 quads are left to the boundaries.
            if (!IsVolumeType(section.type) || section.Count() <= 0)
                continue;
            if (__builtin_add_overflow(cells, section.Count(), &cells)) {
                *error = QStringLiteral("The cell count of zone %1 of base %2 overflows").arg(zone).arg(base);
                return false;
            }
        }
    }
    counts->vertices = vertices;
    counts->cells = cells;
    // Fewer than three arrays is not an error here. The -1 passes the decision to the caller,
    // which gives the first partition a status of its own.
    counts->coordinates = ncoords >= 3 ? ncoords : -1;
    return true;
}

// Returns the first of the x, y and z names that the zone does not store, or an empty string when
// all three are there. An array whose description cannot be read counts as not stored.
QString MissingCoordinate(int fileIndex, int base, int zone)
{
    int ncoords = 0;
    if (Cgns::NCoords(fileIndex, base, zone, &ncoords) != Cgns::CG_OK)
        ncoords = 0;
    QSet<QString> stored;
    for (int c = 1; c <= ncoords; ++c) {
        Cgns::DataType_e type = Cgns::DataTypeNull;
        QString name;
        if (Cgns::CoordInfo(fileIndex, base, zone, c, &type, &name) == Cgns::CG_OK)
            stored.insert(name);
    }
    for (const char *name : kCoordinateNames) {
        if (!stored.contains(QLatin1String(name)))
            return QLatin1String(name);
    }
    return QString();
}

// Returns the first coordinate array that is not in double precision, with its type in *type, or
// an empty string if none is found. *type is overwritten on the way, so it means something only
// together with a returned name.
QString CoordinateNotInDouble(int fileIndex, int base, int zone, Cgns::DataType_e *type)
{
    int ncoords = 0;
    if (Cgns::NCoords(fileIndex, base, zone, &ncoords) != Cgns::CG_OK)
        ncoords = 0;
    for (int c = 1; c <= ncoords; ++c) {
        QString name;
        if (Cgns::CoordInfo(fileIndex, base, zone, c, type, &name) == Cgns::CG_OK && *type != Cgns::RealDouble)
            return name;
    }
    return QString();
}

// Fills the zone's part of the grid's coordinate arrays, starting at offset. Each chosen array
// needs room for offset + nv values; an axis whose components entry is false is not touched, so
// its pointer is not used. Returns 0 or 3.
int ReadCgnsZoneCoordinates(int fileIndex, int coordinateCount, int base, int zone, qint64 nv, qint64 offset,
                            double *const xyz[3], const bool components[3])
{
    for (int c = 1; c <= coordinateCount; ++c) {
        Cgns::DataType_e type = Cgns::DataTypeNull;
        QString name;
        // All arrays are checked before the first one is read, so a wrong type in the third does
        // not leave x and y half replaced.
        if (Cgns::CoordInfo(fileIndex, base, zone, c, &type, &name) != Cgns::CG_OK || type != Cgns::RealDouble) {
            CDebugLog::Instance()->Log(
                QStringLiteral("Coordinate %1 of zone %2 is not stored in double precision").arg(c).arg(zone), 0);
            return 3;
        }
    }
    // One value per index direction, as the layer reads them (an
    // unstructured zone has one).
    const qint64 rmin[3] = {1, 1, 1};
    const qint64 rmax[3] = {nv, 1, 1};
    for (int axis = 0; axis < 3; ++axis) {
        // A zone without vertices is skipped, since its range would run from 1 to 0.
        if (!components[axis] || nv == 0)
            continue;
        if (Cgns::CoordRead(fileIndex, base, zone, QLatin1String(kCoordinateNames[axis]), Cgns::RealDouble, rmin,
                            rmax, xyz[axis] + offset)
            != Cgns::CG_OK) {
            CDebugLog::Instance()->Log(
                QStringLiteral("failed to read coordinates of vertices from CGNS file: %1").arg(Cgns::GetError()), 2);
            return 3;
        }
    }
    return 0;
}

// Collects the names a zone gives its boundaries without reading any faces: boundary condition
// names in typed format, section names in mixed format. Names are added to the set, so a caller
// can gather several zones in one. On failure the names found so far remain in it.
bool CollectZoneBoundaryNames(int fileIndex, int base, int zone, QSet<QString> *names)
{
    if (IsTypedElementFormat(fileIndex, base, zone)) {
        int nbocos = 0;
        if (Cgns::NBocos(fileIndex, base, zone, &nbocos) != Cgns::CG_OK)
            return false;
        for (int bc = 1; bc <= nbocos; ++bc) {
            QString name;
            int bocoType = 0;
            Cgns::PointSetType_e ptset = Cgns::PointSetTypeNull;
            qint64 npnts = 0;
            int ndataset = 0;
            if (Cgns::BocoInfo(fileIndex, base, zone, bc, &name, &bocoType, &ptset, &npnts, &ndataset) != Cgns::CG_OK)
                return false;
            names->insert(name);
        }
        return true;
    }
    QVector<SSection> sections;
    QString error;
    if (!ReadMixedFormatSections(fileIndex, base, zone, &sections, &error))
        return false;
    for (const SSection &section : qAsConst(sections)) {
        if (!section.cells)
            names->insert(section.name);
    }
    return true;
}

// Reads a zone whose sections each hold one element type. Each boundary condition gives a range of
// element numbers, and the face sections that meet this range supply its faces. Cells come after
// all boundaries, from the volume sections.
bool ReadBCAndCellsTypedFormat(BoundaryMap &boundaries, IUnstructuredGridSink &grid, int fileIndex, int base,
                               int zone, qint64 offset, qint64 nv, qint64 *cellCounter, QString *error)
{
    CDebugLog *log = CDebugLog::Instance();
    int nsections = 0;
    if (Cgns::NSections(fileIndex, base, zone, &nsections) != Cgns::CG_OK)
        nsections = 0;
    QVector<SSection> sections(nsections);
    for (int s = 1; s <= nsections; ++s) {
        if (!ReadSection(fileIndex, base, zone, s, &sections[s - 1])) {
            *error = QStringLiteral("Failed to read section %1 of zone %2: %3").arg(s).arg(zone).arg(Cgns::GetError());
            return false;
        }
    }

    int nbocos = 0;
    // If the number of boundary conditions cannot be read, the zone loads without boundaries; a
    // condition that is counted but unreadable fails the load.
    if (Cgns::NBocos(fileIndex, base, zone, &nbocos) != Cgns::CG_OK)
        nbocos = 0;
    for (int bc = 1; bc <= nbocos; ++bc) {
        QString name;
        int bocoType = 0;
        Cgns::PointSetType_e ptset = Cgns::PointSetTypeNull;
        qint64 npnts = 0;
        int ndataset = 0;
        Cgns::GridLocation_e location = Cgns::GridLocationNull;
        if (Cgns::BocoInfo(fileIndex, base, zone, bc, &name, &bocoType, &ptset, &npnts, &ndataset) != Cgns::CG_OK
            || Cgns::BocoGridLocationRead(fileIndex, base, zone, bc, &location) != Cgns::CG_OK) {
            *error = QStringLiteral("Failed to read boundary condition %1 of zone %2: %3")
                         .arg(bc)
                         .arg(zone)
                         .arg(Cgns::GetError());
            return false;
        }
        if (location != Cgns::FaceCenter) {
            *error = QStringLiteral("Check failed: FaceCenter != location. location=%1 for BC %2 in zone %3")
                         .arg(int(location))
                         .arg(name)
                         .arg(zone);
            log->Log(*error, 2);
            return false;
        }
        // Has to precede BocoRead: range below has room for two values only, the first and last
        // element, while a list of points could deliver more.
        if (ptset != Cgns::PointRange || npnts != 2) {
            *error = QStringLiteral("Check failed: PointRange check. ptset_type=%1 npnts=%2 for BC %3 in zone %4")
                         .arg(int(ptset))
                         .arg(npnts)
                         .arg(name)
                         .arg(zone);
            log->Log(*error, 2);
            return false;
        }
        qint64 range[2] = {0, 0};
        if (Cgns::BocoRead(fileIndex, base, zone, bc, range) != Cgns::CG_OK) {
            *error = QStringLiteral("Failed to read boundary condition %1 of zone %2: %3")
                         .arg(name)
                         .arg(zone)
                         .arg(Cgns::GetError());
            return false;
        }
        for (int s = 1; s <= nsections; ++s) {
            const SSection &section = sections[s - 1];
            // Passes over sections that lie wholly outside the range. For the range 101 to 160, a
            // section of 1 to 100 ends too early and one of 161 to 200 starts too late.
            if (section.end < range[0] || section.start > range[1])
                continue;
            if (IsPolyhedral(section.type)) {
                ReportUnsupportedPolyhedra();
                continue;
            }
            // Volume sections that meet the range fall through here without adding anything.
            if (IsFaceType(section.type)
                && !AddFaces(boundaries, name, fileIndex, base, zone, s, section, offset, nv, error))
                return false;
        }
    }

    // ReadSection does not set the mark, so it is set now for ReadCellSections. Polyhedral
    // sections stay unmarked and are only reported.
    for (SSection &section : sections) {
        if (IsPolyhedral(section.type))
            ReportUnsupportedPolyhedra();
        section.cells = IsVolumeType(section.type) || section.type == Cgns::MIXED;
    }
    return ReadCellSections(grid, fileIndex, base, zone, sections, offset, nv, cellCounter, error);
}

// Reads a zone that has a MIXED section. Boundary conditions are not consulted: each section
// without cells becomes a boundary under its own name, and the marks set by
// ReadMixedFormatSections tell the two kinds apart.
bool ReadBCAndCellsMixedFormat(BoundaryMap &boundaries, IUnstructuredGridSink &grid, int fileIndex, int base,
                               int zone, qint64 offset, qint64 nv, qint64 *cellCounter, QString *error)
{
    QVector<SSection> sections;
    if (!ReadMixedFormatSections(fileIndex, base, zone, &sections, error))
        return false;
    const int nsections = sections.size();
    for (int s = 1; s <= nsections; ++s) {
        const SSection &section = sections.at(s - 1);
        // Polyhedral sections are skipped before AddFaces, so one of them does not stop the
        // remaining boundaries from loading.
        if (IsPolyhedral(section.type)) {
            ReportUnsupportedPolyhedra();
            continue;
        }
        if (section.cells)
            continue;
        if (!AddFaces(boundaries, section.name, fileIndex, base, zone, s, section, offset, nv, error))
            return false;
    }
    // Uses the same section list and marks as the loop above, so no section is read both as a
    // boundary and as cells.
    return ReadCellSections(grid, fileIndex, base, zone, sections, offset, nv, cellCounter, error);
}

} // namespace UnsCgns
