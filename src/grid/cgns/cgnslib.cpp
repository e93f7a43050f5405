/*
 * Answers queries on CGNS files held as node trees, in the style of the CGNS mid-level library.
 * Open loads a tree and hands out a file index; later calls resolve file, base, zone and child by
 * numbers counted from 1, check the stored shapes against the declared sizes, and copy the values
 * out through the tree. Goto instead sets one process-wide position, which the rind, array, units
 * and family name calls then read. Failures return a code and leave their text for GetError. Calls
 * that touch the open files, the position or the error text hold one lock throughout.
 */
#include "grid/cgns/cgnslib.h"

#include "grid/cgns/cgnsmutex.h"
#include "grid/cgns/cgnstree.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <hdf5.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>

namespace Cgns {
namespace {

// Also the last index of kNpe, whose size follows from it, so a new element type needs both
// changed together.
constexpr int kMaxElementType = 56;

// Nodes per element by element type (0 for the polytopal kinds).
const int kNpe[kMaxElementType + 1] = {
    0, 0,                                   // Null, UserDefined
    1, 2, 3, 3, 6, 4, 8, 9,                 // NODE .. QUAD_9
    4, 10, 5, 14, 6, 15, 18, 8, 20, 27,     // TETRA_4 .. HEXA_27
    0, 13, 0, 0,                            // MIXED, PYRA_13, NGON_n, NFACE_n
    4, 9, 10, 12, 16, 16, 20, 21, 29, 30,   // BAR_4 .. PYRA_30
    24, 38, 40, 32, 56, 64,                 // PENTA_24 .. HEXA_64
    5, 12, 15, 16, 25, 22, 34, 35, 29, 50,  // BAR_5 .. PYRA_50
    55, 33, 66, 75, 44, 98, 125             // PYRA_55 .. HEXA_125
};

// A name's position is its type number, which BCTypeNumber and BCTypeName both rely on: "BCWall"
// is 20. Inserting a name in the middle would renumber those after it.
const char *const kBCTypeNames[] = {
    "Null", "UserDefined", "BCAxisymmetricWedge", "BCDegenerateLine", "BCDegeneratePoint",
    "BCDirichlet", "BCExtrapolate", "BCFarfield", "BCGeneral", "BCInflow", "BCInflowSubsonic",
    "BCInflowSupersonic", "BCNeumann", "BCOutflow", "BCOutflowSubsonic", "BCOutflowSupersonic",
    "BCSymmetryPlane", "BCSymmetryPolar", "BCTunnelInflow", "BCTunnelOutflow", "BCWall",
    "BCWallInviscid", "BCWallViscous", "BCWallViscousHeatFlux", "BCWallViscousIsothermal",
    "FamilySpecified"};

// Indexed by the point set type's number in PointSetTypeName, so the order is fixed: "PointRange"
// is 4.
const char *const kPointSetTypeNames[] = {
    "Null", "UserDefined", "PointList", "PointListDonor", "PointRange", "PointRangeDonor",
    "ElementRange", "ElementList", "CellListDonor"};

// LocationFromName casts the position found here straight to GridLocation_e, so the order must
// match that enum.
const char *const kGridLocationNames[] = {
    "Null", "UserDefined", "Vertex", "CellCenter", "FaceCenter", "IFaceCenter",
    "JFaceCenter", "KFaceCenter", "EdgeCenter"};

// A zone resolved for the length of one call. The sizes come in groups of indexDim values, vertex
// counts first and cell counts next, so a 3-D zone has its cells at size[3] to size[5] and a 1-D
// zone at size[1]. Entries the zone does not declare stay 0.
struct SZone
{
    const SCgnsNode *node = nullptr;
    int indexDim = 0;
    qint64 size[9] = {};
};

// Owns the tree; bases and zones only point into it and end with it. The two lists run in
// parallel, so a base number that is valid for one is valid for the other.
struct SOpenFile
{
    QString fileName;
    CCgnsTree tree;
    float version = 0.0f;
    std::vector<const SCgnsNode *> bases;
    std::vector<std::vector<const SCgnsNode *>> zones;  // per base, by name
};

// State shared by the whole process. Touch it only while a CCallGuard is held, since the members
// have no protection of their own.
struct SState
{
    std::map<int, std::unique_ptr<SOpenFile>> files;
    // Grows with each successful Open and is not lowered by Close, so an index kept after Close
    // finds no file rather than a different one.
    int nextIndex = 1;
    QString error = QStringLiteral("no CGNS error reported");
    // File indices start at 1, so 0 stands for no file. A null position is what the readers test
    // for.
    int positionFile = 0;
    // Points into the tree of positionFile, so it must be cleared before that file is erased.
    const SCgnsNode *position = nullptr;
    int positionIndexDim = 0;
};

// Atomic, so OpenCount can read it without waiting for a long call that holds the lock.
std::atomic<qint64> &OpenCounter()
{
    static std::atomic<qint64> counter{0};
    return counter;
}

// Allocated once and not deleted, so it can still be used while static objects are being destroyed
// at exit.
SState &State()
{
    static SState *state = new SState;
    return *state;
}

// Held by every entry point: the process-wide lock, and HDF5's own error
// printing silenced (it is per thread in a thread-safe HDF5).
class CCallGuard
{
public:
    // The member initialiser takes the lock before the body calls HDF5. The destructor restores
    // nothing, so the printing stays off after the call.
    CCallGuard() : m_locker(&GetCgnsMutex()) { H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); }

private:
    QMutexLocker m_locker;
};

// Records the text and returns the code, so a caller can fail in one return statement. The text
// stays until the next failure replaces it; a success does not clear it. The caller must hold the
// guard.
int Fail(const QString &text, int code = CG_ERROR)
{
    State().error = text;
    return code;
}

// The index-th (from 1) of nodes; null with the error set when out of range.
const SCgnsNode *NthNode(const std::vector<const SCgnsNode *> &nodes, int index, const char *what)
{
    // Testing for less than 1 first keeps a negative number out of the unsigned comparison, where
    // it would turn into a huge value.
    if (index < 1 || size_t(index) > nodes.size()) {
        Fail(QStringLiteral("%1 %2 invalid").arg(QLatin1String(what)).arg(index));
        return nullptr;
    }
    return nodes[size_t(index - 1)];
}

// The pointer is good until Close erases the file, so use it only under the guard that was held
// when it was looked up.
SOpenFile *FindFile(int fileIndex)
{
    auto &files = State().files;
    const auto it = files.find(fileIndex);
    if (it == files.end()) {
        Fail(QStringLiteral("File index %1 is not an open CGNS file").arg(fileIndex));
        return nullptr;
    }
    return it->second.get();
}

const SCgnsNode *FindBase(SOpenFile *file, int B)
{
    // Takes the null of a failed FindFile, so callers can chain the two and test only the base.
    // The error text then remains the one FindFile set.
    return file ? NthNode(file->bases, B, "Base number") : nullptr;
}

// Reads the zone node and its declared sizes, checking their shape.
bool FindZone(int fileIndex, int B, int Z, SZone *zone, SOpenFile **fileOut = nullptr)
{
    SOpenFile *file = FindFile(fileIndex);
    if (!FindBase(file, B))
        return false;
    // FindBase has just accepted B, and there is one zone list per base, so this index is in
    // range.
    zone->node = NthNode(file->zones[size_t(B - 1)], Z, "Zone number");
    if (!zone->node)
        return false;
    const SCgnsNode &node = *zone->node;
    // The size array is indexDim by 3, with one to three index dimensions: a 2-D zone has dims {2,
    // 3} and six values. The index dimension of the whole zone is taken from here.
    if (node.dims.size() != 2 || node.dims[1] != 3 || node.dims[0] < 1 || node.dims[0] > 3) {
        Fail(QStringLiteral("Zone '%1' has a malformed size array").arg(node.name));
        return false;
    }
    zone->indexDim = int(node.dims[0]);
    std::vector<qint64> values;
    QString error;
    // Nine is 3 * 3, the largest count the shape test lets through and the length of zone->size.
    if (!file->tree.ReadIntegers(node, 9, &values, &error))
        return Fail(error), false;
    for (size_t i = 0; i < values.size(); ++i)
        zone->size[i] = values[i];
    // Covers the vertex and cell counts, the two groups from which the readers work out expected
    // array extents.
    for (int i = 0; i < 2 * zone->indexDim; ++i) {
        if (zone->size[i] < 0) {
            Fail(QStringLiteral("Zone '%1' declares a negative size").arg(node.name));
            return false;
        }
    }
    // Callers that go on to read values need the file for its tree; the others leave this null.
    if (fileOut)
        *fileOut = file;
    return true;
}

// Exact match only. Unlike an unknown boundary condition type, an unknown location is an error,
// because the expected size of an array depends on it.
int LocationFromName(const QString &name, GridLocation_e *location)
{
    for (int i = 0; i < int(sizeof(kGridLocationNames) / sizeof(kGridLocationNames[0])); ++i) {
        if (name == QLatin1String(kGridLocationNames[i])) {
            *location = GridLocation_e(i);
            return CG_OK;
        }
    }
    return Fail(QStringLiteral("Unknown grid location '%1'").arg(name));
}

int ReadLocation(SOpenFile *file, const SCgnsNode &parent, GridLocation_e *location)
{
    *location = Vertex;
    // A missing node is not an error: by the CGNS standard the location is then Vertex, which has
    // been set already.
    const SCgnsNode *node = parent.ChildWithLabel(QStringLiteral("GridLocation_t"));
    if (!node)
        return CG_OK;
    QString text;
    QString error;
    if (!file->tree.ReadText(*node, &text, &error))
        return Fail(error);
    return LocationFromName(text, location);
}

// Maps the stored type code. A code outside these five gives DataTypeNull without an error, so
// listing a file's arrays does not fail on an unusual one.
DataType_e DataTypeOf(const SCgnsNode &node)
{
    if (node.type == "R8") return RealDouble;
    if (node.type == "R4") return RealSingle;
    if (node.type == "I4") return Integer;
    if (node.type == "I8") return LongInteger;
    if (node.type == "C1") return Character;
    return DataTypeNull;
}

// Chooses the HDF5 type of the caller's buffer, not that of the stored data. Only the four numeric
// types are accepted; Character and the rest set the error.
bool MemoryType(DataType_e type, hid_t *memType)
{
    switch (type) {
    case RealDouble: *memType = H5T_NATIVE_DOUBLE; return true;
    case RealSingle: *memType = H5T_NATIVE_FLOAT; return true;
    case Integer: *memType = H5T_NATIVE_INT32; return true;
    case LongInteger: *memType = H5T_NATIVE_INT64; return true;
    default:
        Fail(QStringLiteral("Invalid data type %1 for reading").arg(int(type)));
        return false;
    }
}

// Rind planes stored under a node (zeros without a Rind node).
bool ReadRind(SOpenFile *file, const SCgnsNode &parent, int indexDim, qint64 rind[6])
{
    // Clearing all six first means that directions beyond indexDim, and parents without a Rind
    // node, read as no rind.
    std::fill(rind, rind + 6, 0);
    const SCgnsNode *node = parent.ChildWithLabel(QStringLiteral("Rind_t"));
    if (!node)
        return true;
    std::vector<qint64> values;
    QString error;
    if (!file->tree.ReadIntegers(*node, 6, &values, &error))
        return Fail(error), false;
    // Two values per direction, the planes below and then above: a 2-D zone needs four.
    if (int(values.size()) != 2 * indexDim) {
        Fail(QStringLiteral("Rind of '%1' holds %2 values, expected %3")
                 .arg(parent.name).arg(values.size()).arg(2 * indexDim));
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // The cap of 1048576 planes keeps the later sums with the zone sizes small and lets
        // RindRead narrow the values to int without loss.
        if (values[i] < 0 || values[i] > (1 << 20)) {
            Fail(QStringLiteral("Rind of '%1' is out of range").arg(parent.name));
            return false;
        }
        rind[i] = values[i];
    }
    return true;
}

// A zone can hold several GridCoordinates_t nodes; only the one with this exact name is used, and
// the others are passed over.
const SCgnsNode *GridCoordinates(const SCgnsNode &zone)
{
    for (const SCgnsNode *node : zone.ChildrenWithLabel(QStringLiteral("GridCoordinates_t")))
        if (node->name == QLatin1String("GridCoordinates"))
            return node;
    return nullptr;
}

// The coordinate arrays of a zone (none without grid coordinates).
std::vector<const SCgnsNode *> CoordinateArrays(const SCgnsNode &zone)
{
    // The order of this list defines the coordinate numbers, so NCoords and CoordInfo must both
    // take it from here.
    const SCgnsNode *grid = GridCoordinates(zone);
    return grid ? grid->ChildrenWithLabel(QStringLiteral("DataArray_t")) : std::vector<const SCgnsNode *>();
}

// Reads a data array of a zone after checking its stored shape against the
// zone's declared sizes (expected, rind included; null: any shape of the
// zone's index dimension).
int ReadArray(SOpenFile *file, const SCgnsNode &array, int indexDim, const qint64 *expected,
              DataType_e memType, const qint64 *rmin, const qint64 *rmax, void *data)
{
    hid_t type;
    if (!MemoryType(memType, &type))
        return CG_ERROR;
    // The number of dimensions is tested before the loop and the read, which both index by
    // direction up to indexDim.
    if (int(array.dims.size()) != indexDim || array.ValueCount() < 0) {
        return Fail(QStringLiteral("Array '%1' has %2 dimensions, the zone %3")
                        .arg(array.name).arg(array.dims.size()).arg(indexDim));
    }
    // A null expected skips the loop, leaving only the test on the number of dimensions.
    for (int i = 0; expected && i < indexDim; ++i) {
        if (array.dims[size_t(i)] != expected[i]) {
            return Fail(QStringLiteral("Array '%1' holds %2 values in direction %3, the zone declares %4")
                            .arg(array.name).arg(array.dims[size_t(i)]).arg(i + 1).arg(expected[i]));
        }
    }
    QString error;
    // The bounds count from 1 and include both ends, one per dimension, in the stored array's own
    // numbering. Rind planes are therefore part of the count, and no shift is made here.
    if (!file->tree.ReadRange(array, type, rmin, rmax, data, &error))
        return Fail(error);
    return CG_OK;
}

// An element section whose header, range and counts have been checked against each other. The node
// pointers belong to the open file's tree.
struct SSection
{
    const SCgnsNode *node = nullptr;
    const SCgnsNode *connectivity = nullptr;
    // Null for element types with a fixed node count, even when the file stores the node.
    const SCgnsNode *offsets = nullptr;
    int type = 0;
    int nbndry = 0;
    qint64 start = 0;
    qint64 end = 0;
    qint64 count = 0;   // elements
    qint64 stored = 0;  // stored connectivity values
};

// Runs its checks in order: header, element range, connectivity, counts, offsets, and last the
// stored bytes. Each step uses values the earlier ones accepted, and callers size buffers and
// loops from the result without testing it again.
bool FindSection(int fileIndex, int B, int Z, int S, SSection *section, SOpenFile **fileOut)
{
    SZone zone;
    SOpenFile *file = nullptr;
    if (!FindZone(fileIndex, B, Z, &zone, &file))
        return false;
    const SCgnsNode *found =
        NthNode(zone.node->ChildrenWithLabel(QStringLiteral("Elements_t")), S, "Section number");
    if (!found)
        return false;
    const SCgnsNode &node = *found;
    section->node = &node;
    QString error;
    std::vector<qint64> header;
    if (!file->tree.ReadIntegers(node, 2, &header, &error) || header.size() != 2) {
        Fail(error.isEmpty() ? QStringLiteral("Section '%1' has a malformed header").arg(node.name) : error);
        return false;
    }
    section->type = int(header[0]);
    // Clamped to 0..2^30 so that the conversion to int cannot overflow; an odd value here does not
    // reject the section.
    section->nbndry = int(qBound<qint64>(0, header[1], 1 << 30));
    // Types 0 and 1, Null and UserDefined, are refused as well, since they say nothing about the
    // nodes of an element. What passes is a valid index into kNpe.
    if (section->type < 2 || section->type > kMaxElementType) {
        Fail(QStringLiteral("Section '%1' has invalid element type %2").arg(node.name).arg(header[0]));
        return false;
    }
    const SCgnsNode *range = node.Child(QStringLiteral("ElementRange"));
    std::vector<qint64> bounds;
    if (!range || !file->tree.ReadIntegers(*range, 2, &bounds, &error) || bounds.size() != 2) {
        Fail(QStringLiteral("Section '%1' has no valid ElementRange").arg(node.name));
        return false;
    }
    section->start = bounds[0];
    section->end = bounds[1];
    section->connectivity = node.Child(QStringLiteral("ElementConnectivity"));
    section->offsets = node.Child(QStringLiteral("ElementStartOffset"));
    // The -1 for a missing node makes the next test stop at its first half, before it would follow
    // the null pointer.
    section->stored = section->connectivity ? section->connectivity->ValueCount() : -1;
    if (section->stored < 0 || section->connectivity->dims.size() != 1) {
        Fail(QStringLiteral("Section '%1' has no valid ElementConnectivity").arg(node.name));
        return false;
    }
    // Ranges and counts come from the file: every step is checked, so a
    // range near the 64-bit limit is refused instead of wrapping.
    const int npe = kNpe[section->type];
    // The element range includes both ends, so the count is end - start + 1: elements 1 to 100 are
    // 100, and a HEXA_8 section must then store exactly 800 values. An end one below start gives
    // span -1 and count 0, an empty section. Types without a fixed node count get only a coarse
    // limit here; PolyElementsRead checks their exact fit.
    qint64 span = 0;
    qint64 values = 0;
    const bool countOk = section->start >= 0
        && !__builtin_sub_overflow(section->end, section->start, &span)
        && !__builtin_add_overflow(span, qint64(1), &section->count) && section->count >= 0
        && (npe > 0 ? !__builtin_mul_overflow(section->count, qint64(npe), &values) && values == section->stored
                    : section->count - 1 <= section->stored);
    if (!countOk) {
        Fail(QStringLiteral("Section '%1' declares elements %2..%3 but stores %4 connectivity values")
                 .arg(node.name).arg(section->start).arg(section->end).arg(section->stored));
        return false;
    }
    // Fixed-size elements need no offsets, and dropping them here lets the later code take a
    // non-null pointer to mean a polytopal or mixed section.
    if (npe > 0)
        section->offsets = nullptr;
    // One offset per element plus the end: 3 elements need 4 offsets.
    if (section->offsets
        && (section->offsets->dims.size() != 1 || section->offsets->ValueCount() - 1 != section->count)) {
        Fail(QStringLiteral("Section '%1' has %2 start offsets for %3 elements")
                 .arg(node.name).arg(section->offsets->ValueCount()).arg(section->count));
        return false;
    }
    // Callers allocate from these counts: the stored bytes must back them.
    if (!file->tree.CheckStored(*section->connectivity, &error)
        || (section->offsets && !file->tree.CheckStored(*section->offsets, &error))) {
        Fail(error);
        return false;
    }
    // Callers that only want the header pass null.
    if (fileOut)
        *fileOut = file;
    return true;
}

// Polygon and polyhedron sections without start offsets store each element's
// count in front of its nodes.
bool CountsInline(const SSection &section)
{
    return (section.type == NGON_n || section.type == NFACE_n) && !section.offsets;
}

// The boundary conditions of a zone (none without a ZoneBC node).
std::vector<const SCgnsNode *> Bocos(const SCgnsNode &zone)
{
    // The order of this list defines the boundary condition numbers, and NBocos and FindBoco both
    // use it.
    const SCgnsNode *zoneBC = zone.ChildWithLabel(QStringLiteral("ZoneBC_t"));
    return zoneBC ? zoneBC->ChildrenWithLabel(QStringLiteral("BC_t")) : std::vector<const SCgnsNode *>();
}

// Also fills in the zone and the file, which the callers need for the index dimension and for
// reading values.
const SCgnsNode *FindBoco(int fileIndex, int B, int Z, int BC, SZone *zone, SOpenFile **file)
{
    if (!FindZone(fileIndex, B, Z, zone, file))
        return nullptr;
    return NthNode(Bocos(*zone->node), BC, "BC number");
}

// The point set of a boundary condition and its kind as stored.
const SCgnsNode *PointSet(const SCgnsNode &boco, PointSetType_e *stored)
{
    // The order is the precedence when a condition has more than one of these children: PointRange
    // wins over PointList, and both win over the element forms.
    static const struct { const char *name; PointSetType_e type; } kinds[] = {
        {"PointRange", PointRange}, {"PointList", PointList},
        {"ElementRange", ElementRange}, {"ElementList", ElementList}};
    for (const auto &kind : kinds) {
        if (const SCgnsNode *node = boco.Child(QLatin1String(kind.name))) {
            *stored = kind.type;
            return node;
        }
    }
    *stored = PointSetTypeNull;
    return nullptr;
}

// A BC type's number from its stored name; user defined for a name not in the list.
int BCTypeNumber(const QString &typeName)
{
    // An unknown name is not an error, so a file with a type outside the list can still be read.
    for (int i = 0; i < int(sizeof(kBCTypeNames) / sizeof(kBCTypeNames[0])); ++i)
        if (typeName == QLatin1String(kBCTypeNames[i]))
            return i;
    return BCTypeUserDefined;
}

} // namespace

// Needs no guard, since it reads nothing but the atomic counter.
qint64 OpenCount()
{
    return OpenCounter().load();
}

// Everything is built in a local object first. On a failure that object is dropped, no index is
// used up and *fileIndex keeps its old value.
int Open(const QString &fileName, int *fileIndex)
{
    CCallGuard guard;
    // Counted before loading, so attempts that fail are included.
    ++OpenCounter();
    auto file = std::make_unique<SOpenFile>();
    file->fileName = fileName;
    QString error;
    if (!file->tree.Load(fileName, &error))
        return Fail(error);
    const SCgnsNode *root = file->tree.Root();
    double version = 0.0;
    if (!file->tree.ReadReal(*root->ChildWithLabel(QStringLiteral("CGNSLibraryVersion_t")), &version, &error))
        return Fail(QStringLiteral("'%1': unreadable CGNSLibraryVersion: %2").arg(fileName, error));
    file->version = float(version);
    file->bases = root->ChildrenWithLabel(QStringLiteral("CGNSBase_t"));
    for (const SCgnsNode *base : file->bases) {
        auto zones = base->ChildrenWithLabel(QStringLiteral("Zone_t"));
        // Zones are numbered by the bytes of their names, not by their place in the file, so
        // "Zone10" comes before "Zone2". Goto and the zone calls share this numbering. The stable
        // sort keeps equal names in their stored order.
        std::stable_sort(zones.begin(), zones.end(), [](const SCgnsNode *a, const SCgnsNode *b) {
            return a->name.toUtf8() < b->name.toUtf8();
        });
        // A base without zones still adds its empty list, which keeps zones in step with bases.
        file->zones.push_back(std::move(zones));
    }
    SState &state = State();
    const int index = state.nextIndex++;
    // Only the owning pointer moves; the file object stays where it is, so the node pointers
    // collected above remain valid.
    state.files.emplace(index, std::move(file));
    *fileIndex = index;
    return CG_OK;
}

// Ends the life of every node pointer into this file's tree. Results already copied out to callers
// are not affected.
int Close(int fileIndex)
{
    CCallGuard guard;
    SState &state = State();
    const auto it = state.files.find(fileIndex);
    if (it == state.files.end())
        return Fail(QStringLiteral("File index %1 is not an open CGNS file").arg(fileIndex));
    // The position points into the tree about to be destroyed, so it goes first. A position in
    // another file is kept.
    if (state.positionFile == fileIndex) {
        state.position = nullptr;
        state.positionFile = 0;
    }
    state.files.erase(it);
    return CG_OK;
}

// Open read and stored the number, so the file itself is not touched here.
int Version(int fileIndex, float *version)
{
    CCallGuard guard;
    const SOpenFile *file = FindFile(fileIndex);
    if (!file)
        return CG_ERROR;
    *version = file->version;
    return CG_OK;
}

// Gives the latest failure of the whole process, whichever thread had it, so ask straight after
// the call that failed.
QString GetError()
{
    CCallGuard guard;
    return State().error;
}

int NBases(int fileIndex, int *nbases)
{
    CCallGuard guard;
    const SOpenFile *file = FindFile(fileIndex);
    if (!file)
        return CG_ERROR;
    *nbases = int(file->bases.size());
    return CG_OK;
}

int BaseRead(int fileIndex, int B, QString *name, int *cellDim, int *physDim)
{
    CCallGuard guard;
    SOpenFile *file = FindFile(fileIndex);
    // A null file gives a null base, so once the base test has passed the file can be used as
    // well.
    const SCgnsNode *base = FindBase(file, B);
    if (!base)
        return CG_ERROR;
    std::vector<qint64> dims;
    QString error;
    // A failed read and a wrong number of values end in the same message, which replaces the text
    // in error.
    if (!file->tree.ReadIntegers(*base, 2, &dims, &error) || dims.size() != 2)
        return Fail(QStringLiteral("Base '%1' has no valid dimensions").arg(base->name));
    // Both the cell and the physical dimension must be 1 to 3; this also makes the conversions to
    // int below exact.
    if (dims[0] < 1 || dims[0] > 3 || dims[1] < 1 || dims[1] > 3)
        return Fail(QStringLiteral("Base '%1' has invalid dimensions %2, %3").arg(base->name).arg(dims[0]).arg(dims[1]));
    if (name)
        *name = base->name;
    *cellDim = int(dims[0]);
    *physDim = int(dims[1]);
    return CG_OK;
}

int NZones(int fileIndex, int B, int *nzones)
{
    CCallGuard guard;
    SOpenFile *file = FindFile(fileIndex);
    // Besides reporting a bad base number, this test is what makes the index into the zone lists
    // valid.
    if (!FindBase(file, B))
        return CG_ERROR;
    *nzones = int(file->zones[size_t(B - 1)].size());
    return CG_OK;
}

int ZoneType(int fileIndex, int B, int Z, ZoneType_e *type)
{
    CCallGuard guard;
    SZone zone;
    SOpenFile *file = nullptr;
    if (!FindZone(fileIndex, B, Z, &zone, &file))
        return CG_ERROR;
    // The zone type is required: a missing node and one that cannot be read both fail, with no
    // default assumed.
    const SCgnsNode *node = zone.node->ChildWithLabel(QStringLiteral("ZoneType_t"));
    QString text;
    QString error;
    if (!node || !file->tree.ReadText(*node, &text, &error))
        return Fail(QStringLiteral("Zone '%1' has no readable ZoneType").arg(zone.node->name));
    if (text == QLatin1String("Structured"))
        *type = Structured;
    else if (text == QLatin1String("Unstructured"))
        *type = Unstructured;
    else if (text == QLatin1String("UserDefined"))
        *type = ZoneTypeUserDefined;
    else if (text == QLatin1String("Null"))
        *type = ZoneTypeNull;
    else
        return Fail(QStringLiteral("Zone '%1' has unknown zone type '%2'").arg(zone.node->name, text));
    // Unstructured zones number their nodes with a single index, so the size array must be {1, 3}.
    // By now *type has been written, even though the call fails.
    if (*type == Unstructured && zone.indexDim != 1)
        return Fail(QStringLiteral("Unstructured zone '%1' has index dimension %2").arg(zone.node->name).arg(zone.indexDim));
    return CG_OK;
}

// Writes nine values whatever the index dimension, so the caller's array must have room for nine.
// Their grouping depends on the dimension: a 2-D zone has vertices in 0 and 1 and cells in 2 and
// 3.
int ZoneRead(int fileIndex, int B, int Z, QString *name, qint64 size[9])
{
    CCallGuard guard;
    SZone zone;
    if (!FindZone(fileIndex, B, Z, &zone))
        return CG_ERROR;
    if (name)
        *name = zone.node->name;
    std::copy(zone.size, zone.size + 9, size);
    return CG_OK;
}

// Taken from the shape of the zone's size array, not from the base's cell dimension: an
// unstructured zone gives 1 even in a 3-D base.
int IndexDim(int fileIndex, int B, int Z, int *indexDim)
{
    CCallGuard guard;
    SZone zone;
    if (!FindZone(fileIndex, B, Z, &zone))
        return CG_ERROR;
    *indexDim = zone.indexDim;
    return CG_OK;
}

// A zone without grid coordinates gives 0 and CG_OK.
int NCoords(int fileIndex, int B, int Z, int *ncoords)
{
    CCallGuard guard;
    SZone zone;
    if (!FindZone(fileIndex, B, Z, &zone))
        return CG_ERROR;
    *ncoords = int(CoordinateArrays(*zone.node).size());
    return CG_OK;
}

// Reports the type as stored; CoordRead can be asked for a different one in memory.
int CoordInfo(int fileIndex, int B, int Z, int C, DataType_e *type, QString *name)
{
    CCallGuard guard;
    SZone zone;
    if (!FindZone(fileIndex, B, Z, &zone))
        return CG_ERROR;
    const SCgnsNode *array = NthNode(CoordinateArrays(*zone.node), C, "coord number");
    if (!array)
        return CG_ERROR;
    *type = DataTypeOf(*array);
    if (name)
        *name = array->name;
    return CG_OK;
}

int CoordRead(int fileIndex, int B, int Z, const QString &name, DataType_e memType,
              const qint64 *rmin, const qint64 *rmax, void *data)
{
    CCallGuard guard;
    SZone zone;
    SOpenFile *file = nullptr;
    if (!FindZone(fileIndex, B, Z, &zone, &file))
        return CG_ERROR;
    const SCgnsNode *grid = GridCoordinates(*zone.node);
    const SCgnsNode *array = grid ? grid->Child(name) : nullptr;
    // The label is tested too, because the grid node also has children that are not arrays, such
    // as its Rind_t node. A missing coordinate has its own return code, so callers can tell it
    // from a damaged file.
    if (!array || array->label != QLatin1String("DataArray_t"))
        return Fail(QStringLiteral("Coordinate %1 not found in zone '%2'").arg(name, zone.node->name), CG_NODE_NOT_FOUND);
    qint64 rind[6];
    if (!ReadRind(file, *grid, zone.indexDim, rind))
        return CG_ERROR;
    // Coordinates sit at the vertices, so the vertex counts plus the rind on both sides must match
    // the stored extents: 11 vertices with one plane at each end need 13. Only the first indexDim
    // entries are set, and ReadArray reads no further.
    qint64 expected[3];
    for (int i = 0; i < zone.indexDim; ++i)
        expected[i] = zone.size[i] + rind[2 * i] + rind[2 * i + 1];
    return ReadArray(file, *array, zone.indexDim, expected, memType, rmin, rmax, data);
}

// Counts the same list from which FindSolution picks, so solution numbers run from 1 to this
// count.
int NSols(int fileIndex, int B, int Z, int *nsols)
{
    CCallGuard guard;
    SZone zone;
    if (!FindZone(fileIndex, B, Z, &zone))
        return CG_ERROR;
    *nsols = int(zone.node->ChildrenWithLabel(QStringLiteral("FlowSolution_t")).size());
    return CG_OK;
}

namespace {
// Fills in the zone and the file along the way; both are needed to check and read the solution's
// arrays.
const SCgnsNode *FindSolution(int fileIndex, int B, int Z, int S, SZone *zone, SOpenFile **file)
{
    if (!FindZone(fileIndex, B, Z, zone, file))
        return nullptr;
    return NthNode(zone->node->ChildrenWithLabel(QStringLiteral("FlowSolution_t")), S,
                   "FlowSolution index number");
}
} // namespace

int SolInfo(int fileIndex, int B, int Z, int S, QString *name, GridLocation_e *location)
{
    CCallGuard guard;
    SZone zone;
    SOpenFile *file = nullptr;
    const SCgnsNode *sol = FindSolution(fileIndex, B, Z, S, &zone, &file);
    if (!sol)
        return CG_ERROR;
    // The name is stored before the location is read, so it can be set even when the call then
    // fails on the location.
    if (name)
        *name = sol->name;
    return ReadLocation(file, *sol, location);
}

int NFields(int fileIndex, int B, int Z, int S, int *nfields)
{
    CCallGuard guard;
    SZone zone;
    SOpenFile *file = nullptr;
    // Resolves the solution from the file index again; no solution pointer is kept between calls.
    const SCgnsNode *sol = FindSolution(fileIndex, B, Z, S, &zone, &file);
    if (!sol)
        return CG_ERROR;
    *nfields = int(sol->ChildrenWithLabel(QStringLiteral("DataArray_t")).size());
    return CG_OK;
}

int FieldInfo(int fileIndex, int B, int Z, int S, int F, DataType_e *type, QString *name)
{
    CCallGuard guard;
    SZone zone;
    SOpenFile *file = nullptr;
    const SCgnsNode *sol = FindSolution(fileIndex, B, Z, S, &zone, &file);
    if (!sol)
        return CG_ERROR;
    // Field numbers follow the order of the DataArray_t children, and other children such as the
    // location are not counted.
    const SCgnsNode *field =
        NthNode(sol->ChildrenWithLabel(QStringLiteral("DataArray_t")), F, "Solution array number");
    if (!field)
        return CG_ERROR;
    *type = DataTypeOf(*field);
    if (name)
        *name = field->name;
    return CG_OK;
}

int FieldRead(int fileIndex, int B, int Z, int S, const QString &name, DataType_e memType,
              const qint64 *rmin, const qint64 *rmax, void *data)
{
    CCallGuard guard;
    SZone zone;
    SOpenFile *file = nullptr;
    const SCgnsNode *sol = FindSolution(fileIndex, B, Z, S, &zone, &file);
    if (!sol)
        return CG_ERROR;
    // Looks the array up by name, then requires the array label, since a solution's children
    // include nodes that hold no field.
    const SCgnsNode *array = sol->Child(name);
    if (!array || array->label != QLatin1String("DataArray_t"))
        return Fail(QStringLiteral("Flow solution array %1 not found").arg(name), CG_NODE_NOT_FOUND);
    GridLocation_e location;
    // The location decides which zone sizes the array must match, so it has to be known before the
    // extents are worked out.
    if (ReadLocation(file, *sol, &location) != CG_OK)
        return CG_ERROR;
    qint64 rind[6];
    if (!ReadRind(file, *sol, zone.indexDim, rind))
        return CG_ERROR;
    qint64 expected[3];
    // For any other location, such as face centres, the extents are not worked out and ReadArray
    // gets null, which leaves the test on the number of dimensions.
    const bool known = location == Vertex || location == CellCenter;
    for (int i = 0; known && i < zone.indexDim; ++i) {
        // The cell counts follow the indexDim vertex counts. With 11 vertices, 10 cells and one
        // rind plane at each end, a vertex field must hold 13 values in that direction and a cell
        // field 12.
        const qint64 core = location == Vertex ? zone.size[i] : zone.size[zone.indexDim + i];
        expected[i] = core + rind[2 * i] + rind[2 * i + 1];
    }
    return ReadArray(file, *array, zone.indexDim, known ? expected : nullptr, memType, rmin, rmax, data);
}

// Counts the sections without checking them; a malformed one fails only when it is asked for by
// number.
int NSections(int fileIndex, int B, int Z, int *nsections)
{
    CCallGuard guard;
    SZone zone;
    if (!FindZone(fileIndex, B, Z, &zone))
        return CG_ERROR;
    *nsections = int(zone.node->ChildrenWithLabel(QStringLiteral("Elements_t")).size());
    return CG_OK;
}

int SectionRead(int fileIndex, int B, int Z, int S, QString *name, int *type,
                qint64 *start, qint64 *end, int *nbndry, int *parentFlag)
{
    CCallGuard guard;
    SSection section;
    // The whole section is checked even for this short answer, so a start and end that come back
    // agree with the stored connectivity.
    if (!FindSection(fileIndex, B, Z, S, &section, nullptr))
        return CG_ERROR;
    if (name)
        *name = section.node->name;
    *type = section.type;
    *start = section.start;
    *end = section.end;
    if (nbndry)
        *nbndry = section.nbndry;
    // Either of the two child names counts as parent data; nothing is read from them.
    if (parentFlag)
        *parentFlag = (section.node->Child(QStringLiteral("ParentElements"))
                       || section.node->Child(QStringLiteral("ParentData"))) ? 1 : 0;
    return CG_OK;
}

// Gives false for fixed-size element types in any case, because FindSection drops their offsets.
int SectionHasStartOffsets(int fileIndex, int B, int Z, int S, bool *stored)
{
    CCallGuard guard;
    SSection section;
    if (!FindSection(fileIndex, B, Z, S, &section, nullptr))
        return CG_ERROR;
    *stored = section.offsets != nullptr;
    return CG_OK;
}

int FirstElementType(int fileIndex, int B, int Z, int S, int *type)
{
    CCallGuard guard;
    SSection section;
    SOpenFile *file = nullptr;
    if (!FindSection(fileIndex, B, Z, S, &section, &file))
        return CG_ERROR;
    *type = section.type;
    // Only a MIXED section has a per-element type to look up; other types, and an empty section,
    // answer with the section's own type.
    if (section.type != MIXED || section.count < 1 || section.stored < 1)
        return CG_OK;
    // A MIXED stream starts with its first element's type code.
    const qint64 first = 1;
    qint64 code = 0;
    QString error;
    // Reads just the first value rather than the whole connectivity, which can be large.
    if (!file->tree.ReadRange(*section.connectivity, H5T_NATIVE_INT64, &first, &first, &code, &error))
        return Fail(error);
    // MIXED cannot be the type of a single element, and a code past the table's end is refused
    // too.
    if (code < 0 || code > kMaxElementType || code == MIXED)
        return Fail(QStringLiteral("Section '%1' starts with the invalid element type %2")
                        .arg(section.node->name).arg(code));
    *type = int(code);
    return CG_OK;
}

int ElementDataSize(int fileIndex, int B, int Z, int S, qint64 *size)
{
    CCallGuard guard;
    SSection section;
    if (!FindSection(fileIndex, B, Z, S, &section, nullptr))
        return CG_ERROR;
    // Inline counts are left out of the delivered data. A triangle and a quadrilateral stored as 3
    // a b c 4 d e f g are nine values for two elements, so the size is 7. The size matches what
    // PolyElementsRead writes.
    const bool countsInline = CountsInline(section);
    *size = countsInline ? section.stored - section.count : section.stored;
    // Fewer stored values than elements cannot hold even the counts, so the difference goes below
    // zero.
    if (*size < 0)
        return Fail(QStringLiteral("Section '%1' stores too few connectivity values").arg(section.node->name));
    return CG_OK;
}

// The elements buffer must hold the number of values that ElementDataSize reports; the
// connectivity is copied as stored.
int ElementsRead(int fileIndex, int B, int Z, int S, qint64 *elements)
{
    CCallGuard guard;
    SSection section;
    SOpenFile *file = nullptr;
    if (!FindSection(fileIndex, B, Z, S, &section, &file))
        return CG_ERROR;
    // A table entry of 0 marks the types whose elements vary in length; they go through
    // PolyElementsRead.
    if (kNpe[section.type] == 0)
        return Fail(QStringLiteral("Section '%1': element must be a fixed size").arg(section.node->name));
    QString error;
    // An empty section skips the read and succeeds, leaving the buffer untouched.
    if (section.stored > 0 && !file->tree.ReadIntegersInto(*section.connectivity, elements, &error))
        return Fail(error);
    return CG_OK;
}

// Delivers the connectivity and, when offsets is not null, where each element starts plus the end,
// count + 1 values in all. The walk over the elements also proves that they use up the stored
// values exactly. After a failure both buffers may be partly written.
int PolyElementsRead(int fileIndex, int B, int Z, int S, qint64 *elements, qint64 *offsets)
{
    CCallGuard guard;
    SSection section;
    SOpenFile *file = nullptr;
    if (!FindSection(fileIndex, B, Z, S, &section, &file))
        return CG_ERROR;
    const QString &name = section.node->name;
    const int fixedNpe = kNpe[section.type];
    const bool countsInline = CountsInline(section);
    QString error;
    std::vector<qint64> raw;
    // Normally the data is read straight into the caller's buffer. With inline counts the stored
    // stream is longer than that buffer, so it goes to a scratch vector first and is packed from
    // there.
    qint64 *stream = elements;
    if (countsInline) {
        raw.resize(size_t(section.stored));
        stream = raw.data();
    }
    if (section.stored > 0 && !file->tree.ReadIntegersInto(*section.connectivity, stream, &error))
        return Fail(error);
    // Takes the zero-based position and reports the element's number in the file, counted from the
    // section's start.
    auto bad = [&](qint64 e) {
        return Fail(QStringLiteral("Section '%1': element %2 does not fit its connectivity data")
                        .arg(name).arg(section.start + e));
    };
    // Every element has the same length, so no walk is needed: HEXA_8 offsets are 0, 8, 16 and so
    // on. The loop runs to count itself in order to write the end as well.
    if (fixedNpe > 0) {
        for (qint64 e = 0; offsets && e <= section.count; ++e)
            offsets[e] = e * fixedNpe;
        return CG_OK;
    }
    std::vector<qint64> storedOffsets;
    if (section.offsets) {
        storedOffsets.resize(size_t(section.count + 1));
        if (!file->tree.ReadIntegersInto(*section.offsets, storedOffsets.data(), &error))
            return Fail(error);
        // The offsets must span the stored stream, from 0 to its length. What lies between is
        // checked element by element below.
        if (storedOffsets[0] != 0 || storedOffsets[size_t(section.count)] != section.stored)
            return bad(0);
    }
    // The two positions drift apart only with inline counts, where each count is read but not
    // delivered.
    qint64 pos = 0;      // in the stored stream
    qint64 outPos = 0;   // in the delivered stream
    for (qint64 e = 0; e < section.count; ++e) {
        if (offsets)
            offsets[e] = outPos;
        qint64 length;
        if (section.type == MIXED) {
            if (pos >= section.stored)
                return bad(e);
            // A type code precedes each element. It must name a fixed-size type, otherwise the
            // walk could not find where the next element begins.
            const qint64 t = stream[pos];
            if (t < 2 || t > kMaxElementType || kNpe[t] == 0)
                return Fail(QStringLiteral("Section '%1': element %2 has invalid type %3")
                                .arg(name).arg(section.start + e).arg(t));
            // The type code stays in the delivered stream and is counted: a TETRA_4 takes 5
            // values, a HEXA_8 takes 9.
            length = 1 + kNpe[t];
        } else if (countsInline) {
            // Compares the count with the space left instead of adding it to pos, so a huge count
            // cannot overflow the sum.
            if (pos >= section.stored || stream[pos] < 0 || stream[pos] > section.stored - pos - 1)
                return bad(e);
            const qint64 n = stream[pos];
            // Packs the nodes without their count: 3 a b c 4 d e f g becomes a b c d e f g, with
            // offsets 0, 3 and 7.
            std::memmove(elements + outPos, stream + pos + 1, size_t(n) * sizeof(qint64));
            pos += n + 1;
            outPos += n;
            continue;
        } else {
            // Fixed sizes, MIXED and inline counts have been dealt with, so the section has
            // offsets here and storedOffsets is filled.
            length = storedOffsets[size_t(e + 1)] - storedOffsets[size_t(e)];
        }
        // Matters for MIXED sections, where the stored offsets have to agree with the lengths the
        // type codes give.
        if (section.offsets && storedOffsets[size_t(e + 1)] - storedOffsets[size_t(e)] != length)
            return bad(e);
        // Catches offsets that decrease and elements that run past the end of the stream.
        if (length < 0 || length > section.stored - pos)
            return bad(e);
        pos += length;
        outPos += length;
    }
    // Values left over after the last element mean the range and the data disagree.
    if (pos != section.stored)
        return Fail(QStringLiteral("Section '%1' stores %2 connectivity values, its elements use %3")
                        .arg(name).arg(section.stored).arg(pos));
    // Closes the list, so that element e always spans offsets[e] to offsets[e + 1], the last one
    // included.
    if (offsets)
        offsets[section.count] = outPos;
    return CG_OK;
}

// The table never changes, so a valid type is answered without the lock; the guard is taken only
// to record an error. Kinds without a fixed node count give 0 and CG_OK.
int Npe(int type, int *npe)
{
    if (type < 0 || type > kMaxElementType) {
        CCallGuard guard;
        return Fail(QStringLiteral("Invalid element type %1").arg(type));
    }
    *npe = kNpe[type];
    return CG_OK;
}

// Gives 0 for a zone without a ZoneBC_t node.
int NBocos(int fileIndex, int B, int Z, int *nbocos)
{
    CCallGuard guard;
    SZone zone;
    if (!FindZone(fileIndex, B, Z, &zone))
        return CG_ERROR;
    *nbocos = int(Bocos(*zone.node).size());
    return CG_OK;
}

int BocoInfo(int fileIndex, int B, int Z, int BC, QString *name, int *bocoType,
             PointSetType_e *ptsetType, qint64 *npnts, int *ndataset)
{
    CCallGuard guard;
    SZone zone;
    SOpenFile *file = nullptr;
    const SCgnsNode *boco = FindBoco(fileIndex, B, Z, BC, &zone, &file);
    if (!boco)
        return CG_ERROR;
    QString typeName;
    QString error;
    if (!file->tree.ReadText(*boco, &typeName, &error))
        return Fail(error);
    *bocoType = BCTypeNumber(typeName);
    PointSetType_e stored;
    const SCgnsNode *set = PointSet(*boco, &stored);
    if (!set)
        return Fail(QStringLiteral("BC '%1' has no point set").arg(boco->name));
    const qint64 count = set->ValueCount();
    // A point set is stored as indexDim by number of points. A one-dimensional array passes only
    // when its length is indexDim, which is a single point.
    if (count < 0 || set->dims.empty() || set->dims[0] != zone.indexDim
        || (set->dims.size() == 2 ? set->dims[0] * set->dims[1] != count : set->dims.size() != 1))
        return Fail(QStringLiteral("BC '%1' has a malformed point set").arg(boco->name));
    // Element ranges and lists are reported as PointRange and PointList; BocoGridLocationRead
    // makes up for the lost distinction by answering FaceCenter for them.
    const bool range = stored == PointRange || stored == ElementRange;
    // A range is two corner points: six values in a 3-D zone, reported as two points.
    if (range && count != 2 * zone.indexDim)
        return Fail(QStringLiteral("BC '%1' has a malformed point range").arg(boco->name));
    if (name)
        *name = boco->name;
    *ptsetType = range ? PointRange : PointList;
    *npnts = count / zone.indexDim;
    if (ndataset)
        *ndataset = int(boco->ChildrenWithLabel(QStringLiteral("BCDataSet_t")).size());
    return CG_OK;
}

int BocoGridLocationRead(int fileIndex, int B, int Z, int BC, GridLocation_e *location)
{
    CCallGuard guard;
    SZone zone;
    SOpenFile *file = nullptr;
    const SCgnsNode *boco = FindBoco(fileIndex, B, Z, BC, &zone, &file);
    if (!boco)
        return CG_ERROR;
    PointSetType_e stored;
    PointSet(*boco, &stored);
    // Element sets name faces by element number, so the answer is fixed and a GridLocation_t node
    // is not consulted.
    if (stored == ElementRange || stored == ElementList) {
        *location = FaceCenter;
        return CG_OK;
    }
    return ReadLocation(file, *boco, location);
}

// The buffer must hold the point count from BocoInfo times the zone's index dimension, with the
// indices of one point next to each other.
int BocoRead(int fileIndex, int B, int Z, int BC, qint64 *points)
{
    CCallGuard guard;
    SZone zone;
    SOpenFile *file = nullptr;
    const SCgnsNode *boco = FindBoco(fileIndex, B, Z, BC, &zone, &file);
    if (!boco)
        return CG_ERROR;
    PointSetType_e stored;
    const SCgnsNode *set = PointSet(*boco, &stored);
    // Repeats the basic shape test, because this call can be made without BocoInfo before it.
    if (!set || set->ValueCount() < 0 || set->dims.empty() || set->dims[0] != zone.indexDim)
        return Fail(QStringLiteral("BC '%1' has a malformed point set").arg(boco->name));
    QString error;
    if (set->ValueCount() > 0 && !file->tree.ReadIntegersInto(*set, points, &error))
        return Fail(error);
    return CG_OK;
}

namespace {

// Families belong to the base, so no zone is involved. The file is handed back only once the base
// has been found.
const SCgnsNode *FindFamily(int fileIndex, int B, int F, SOpenFile **fileOut)
{
    SOpenFile *file = FindFile(fileIndex);
    const SCgnsNode *base = FindBase(file, B);
    if (!base)
        return nullptr;
    *fileOut = file;
    return NthNode(base->ChildrenWithLabel(QStringLiteral("Family_t")), F, "Family number");
}

} // namespace

int NFamilies(int fileIndex, int B, int *nfamilies)
{
    CCallGuard guard;
    SOpenFile *file = FindFile(fileIndex);
    const SCgnsNode *base = FindBase(file, B);
    if (!base)
        return CG_ERROR;
    *nfamilies = int(base->ChildrenWithLabel(QStringLiteral("Family_t")).size());
    return CG_OK;
}

// Both counts are mere numbers of children; FamBCRead opens the boundary conditions one by one.
int FamilyRead(int fileIndex, int B, int F, QString *name, int *nboco, int *ngeos)
{
    CCallGuard guard;
    SOpenFile *file = nullptr;
    const SCgnsNode *family = FindFamily(fileIndex, B, F, &file);
    if (!family)
        return CG_ERROR;
    if (name)
        *name = family->name;
    *nboco = int(family->ChildrenWithLabel(QStringLiteral("FamilyBC_t")).size());
    *ngeos = int(family->ChildrenWithLabel(QStringLiteral("GeometryReference_t")).size());
    return CG_OK;
}

int FamBCRead(int fileIndex, int B, int F, int BC, QString *name, int *bocoType)
{
    CCallGuard guard;
    SOpenFile *file = nullptr;
    const SCgnsNode *family = FindFamily(fileIndex, B, F, &file);
    if (!family)
        return CG_ERROR;
    // Numbered from 1 within the family, up to the nboco that FamilyRead gives.
    const SCgnsNode *familyBC = NthNode(family->ChildrenWithLabel(QStringLiteral("FamilyBC_t")), BC, "FamilyBC number");
    if (!familyBC)
        return CG_ERROR;
    QString typeName;
    QString error;
    if (!file->tree.ReadText(*familyBC, &typeName, &error))
        return Fail(error);
    if (name)
        *name = familyBC->name;
    *bocoType = BCTypeNumber(typeName);
    return CG_OK;
}

// The inverse of BCTypeNumber for listed names. It reads only a constant table, so it takes no
// lock, and a number outside the table gives a marker text instead of an error.
QString BCTypeName(int type)
{
    const int count = int(sizeof(kBCTypeNames) / sizeof(kBCTypeNames[0]));
    return type >= 0 && type < count ? QString::fromLatin1(kBCTypeNames[type]) : QStringLiteral("<invalid>");
}

QString PointSetTypeName(int type)
{
    const int count = int(sizeof(kPointSetTypeNames) / sizeof(kPointSetTypeNames[0]));
    return type >= 0 && type < count ? QString::fromLatin1(kPointSetTypeNames[type]) : QStringLiteral("<invalid>");
}

// Walks from the base down the given steps and remembers the node it ends on. With no steps the
// position is the base itself.
int Goto(int fileIndex, int B, const SPathStep *steps, int nsteps)
{
    CCallGuard guard;
    SState &state = State();
    // Cleared before anything can fail, so after a failed Goto the readers report no position
    // instead of using the old one.
    state.position = nullptr;
    SOpenFile *file = FindFile(fileIndex);
    const SCgnsNode *node = FindBase(file, B);
    if (!node)
        return CG_ERROR;
    std::vector<qint64> baseDims;
    QString error;
    // The index dimension starts as the base's cell dimension, or 1 when that cannot be read.
    // RindRead needs it to know how many values to expect.
    int indexDim = file->tree.ReadIntegers(*node, 2, &baseDims, &error) && baseDims.size() == 2
        ? int(qBound<qint64>(1, baseDims[0], 3)) : 1;
    for (int s = 0; s < nsteps; ++s) {
        const SPathStep &step = steps[s];
        const SCgnsNode *next = nullptr;
        // Index 0 means the step is a node name; a positive index picks the n-th child with that
        // label. A negative index matches no branch and ends as not found.
        if (step.index == 0) {
            next = node->Child(step.labelOrName);
        } else if (step.labelOrName == QLatin1String("Zone_t") && node->label == QLatin1String("CGNSBase_t")) {
            // Zones keep the numbering of the zone calls.
            const auto &zones = file->zones[size_t(B - 1)];
            if (step.index >= 1 && size_t(step.index) <= zones.size())
                next = zones[size_t(step.index - 1)];
        } else if (step.index > 0) {
            const auto found = node->ChildrenWithLabel(step.labelOrName);
            if (size_t(step.index) <= found.size())
                next = found[size_t(step.index - 1)];
        }
        if (!next)
            return Fail(QStringLiteral("Node %1 %2 not found under '%3'")
                            .arg(step.labelOrName).arg(step.index).arg(node->name), CG_NODE_NOT_FOUND);
        node = next;
        // From a zone downward its own index dimension applies: in a 3-D base, stepping into an
        // unstructured zone changes 3 to 1.
        if (node->label == QLatin1String("Zone_t") && node->dims.size() == 2)
            indexDim = int(qBound<qint64>(1, node->dims[0], 3));
    }
    // Stored together, and only after the whole path has been found, so the three always describe
    // the same node.
    state.positionFile = fileIndex;
    state.position = node;
    state.positionIndexDim = indexDim;
    return CG_OK;
}

// Fills six values; those beyond twice the index dimension are 0, as are all six when there is no
// Rind_t child.
int RindRead(int rind[6])
{
    CCallGuard guard;
    SState &state = State();
    if (!state.position)
        return Fail(QStringLiteral("No current position set by Goto"));
    SOpenFile *file = FindFile(state.positionFile);
    if (!file)
        return CG_ERROR;
    static const char *const holders[] = {"GridCoordinates_t", "FlowSolution_t", "DiscreteData_t",
                                          "ArbitraryGridMotion_t", "ZoneSubRegion_t", "DataArray_t"};
    // Only these node types may carry rind. Elsewhere the call fails with its own code rather than
    // answering zeros.
    const bool allowed = std::any_of(std::begin(holders), std::end(holders), [&](const char *label) {
        return state.position->label == QLatin1String(label);
    });
    if (!allowed)
        return Fail(QStringLiteral("Rind_t node not supported under '%1' type node").arg(state.position->label),
                    CG_INCORRECT_PATH);
    qint64 values[6];
    if (!ReadRind(file, *state.position, state.positionIndexDim, values))
        return CG_ERROR;
    for (int i = 0; i < 6; ++i)
        rind[i] = int(values[i]);
    return CG_OK;
}

namespace {

// The data arrays at the current position; null with the error set when no
// position is set.
const SCgnsNode *PositionNode(SOpenFile **file)
{
    SState &state = State();
    // The comma records the error and then yields null, since Fail itself returns an int.
    if (!state.position)
        return Fail(QStringLiteral("No current position set by Goto")), nullptr;
    *file = FindFile(state.positionFile);
    return *file ? state.position : nullptr;
}

// Array numbers follow the order of the DataArray_t children under the position, the list NArrays
// counts.
const SCgnsNode *PositionArray(int A, SOpenFile **file)
{
    const SCgnsNode *node = PositionNode(file);
    return node ? NthNode(node->ChildrenWithLabel(QStringLiteral("DataArray_t")), A, "Array number") : nullptr;
}

// A unit name of a DimensionalUnits_t field (blank or NUL padded) by its
// standard number; 1 (user defined) for a name not in the list.
int UnitNumber(const QByteArray &field, const std::initializer_list<const char *> &names)
{
    QByteArray name = field;
    // Cuts at the first NUL before trimming, so bytes after the NUL cannot become part of the
    // name. "Meter" followed by 27 blanks also ends up as "Meter".
    name.truncate(int(qstrnlen(name.constData(), uint(name.size()))));
    name = name.trimmed();
    int number = 0;
    // The position in the list is the unit's number, so each caller must keep its list in the
    // order of its enum: "Meter" is third and gives 2.
    for (const char *candidate : names) {
        if (name == candidate)
            return number;
        ++number;
    }
    return 1;
}

} // namespace

// Answers for the node chosen by the last successful Goto, so it needs that call first.
int NArrays(int *narrays)
{
    CCallGuard guard;
    SOpenFile *file = nullptr;
    const SCgnsNode *node = PositionNode(&file);
    if (!node)
        return CG_ERROR;
    *narrays = int(node->ChildrenWithLabel(QStringLiteral("DataArray_t")).size());
    return CG_OK;
}

int ArrayInfo(int A, QString *name, DataType_e *type, int *ndims, qint64 dims[12])
{
    CCallGuard guard;
    SOpenFile *file = nullptr;
    const SCgnsNode *array = PositionArray(A, &file);
    if (!array)
        return CG_ERROR;
    // The caller's dims holds 12 entries; more would be written past its end.
    if (array->dims.size() > 12)
        return Fail(QStringLiteral("Array '%1' has %2 dimensions").arg(array->name).arg(array->dims.size()));
    // Callers allocate from these sizes: refuse sizes the file does not store.
    QString error;
    if (array->hasData && !file->tree.CheckStored(*array, &error))
        return Fail(error);
    *name = array->name;
    *type = DataTypeOf(*array);
    *ndims = int(array->dims.size());
    // Writes only as many entries as *ndims says; the rest of the caller's array keeps its values.
    std::copy(array->dims.begin(), array->dims.end(), dims);
    return CG_OK;
}

// The buffer must hold the product of the sizes ArrayInfo reports.
int ArrayReadAsDouble(int A, double *data)
{
    CCallGuard guard;
    SOpenFile *file = nullptr;
    const SCgnsNode *array = PositionArray(A, &file);
    if (!array)
        return CG_ERROR;
    if (array->dims.empty() || array->ValueCount() < 1)
        return Fail(QStringLiteral("Array '%1' holds no values").arg(array->name));
    // A range from 1 to the full extent in each dimension selects the whole array.
    const std::vector<qint64> rmin(array->dims.size(), 1);
    QString error;
    if (!file->tree.ReadRange(*array, H5T_NATIVE_DOUBLE, rmin.data(), array->dims.data(), data, &error))
        return Fail(error);
    return CG_OK;
}

int UnitsRead(MassUnits_e *mass, LengthUnits_e *length, TimeUnits_e *time,
              TemperatureUnits_e *temperature, AngleUnits_e *angle)
{
    CCallGuard guard;
    SOpenFile *file = nullptr;
    const SCgnsNode *node = PositionNode(&file);
    if (!node)
        return CG_ERROR;
    // Looks only at direct children of the position; units given higher up in the tree are not
    // inherited here.
    const SCgnsNode *units = node->ChildWithLabel(QStringLiteral("DimensionalUnits_t"));
    if (!units)
        return Fail(QStringLiteral("No units under '%1'").arg(node->name), CG_NODE_NOT_FOUND);
    QByteArray bytes;
    QString error;
    if (!file->tree.ReadCharacters(*units, &bytes, &error))
        return Fail(error);
    // Five names of 32 characters make 160 bytes, in the order mass, length, time, temperature,
    // angle. The exact size is what lets the fields be cut at fixed places below.
    if (units->dims.size() != 2 || units->dims[0] != 32 || units->dims[1] != 5 || bytes.size() != 160)
        return Fail(QStringLiteral("Units of '%1' are not five names of 32 characters").arg(node->name));
    // Field i starts at byte 32 * i, so the length unit takes bytes 32 to 63.
    const auto field = [&bytes](int i) { return bytes.mid(i * 32, 32); };
    *mass = MassUnits_e(UnitNumber(field(0), {"Null", "UserDefined", "Kilogram", "Gram", "Slug", "PoundMass"}));
    *length = LengthUnits_e(UnitNumber(field(1), {"Null", "UserDefined", "Meter", "Centimeter", "Millimeter",
                                                  "Foot", "Inch"}));
    *time = TimeUnits_e(UnitNumber(field(2), {"Null", "UserDefined", "Second"}));
    *temperature = TemperatureUnits_e(UnitNumber(field(3), {"Null", "UserDefined", "Kelvin", "Celsius",
                                                            "Rankine", "Fahrenheit"}));
    *angle = AngleUnits_e(UnitNumber(field(4), {"Null", "UserDefined", "Degree", "Radian"}));
    return CG_OK;
}

int FamNameRead(QString *name)
{
    CCallGuard guard;
    SOpenFile *file = nullptr;
    const SCgnsNode *node = PositionNode(&file);
    if (!node)
        return CG_ERROR;
    const SCgnsNode *familyName = node->ChildWithLabel(QStringLiteral("FamilyName_t"));
    // A missing family name has its own return code, so callers can treat it as simply not given.
    if (!familyName)
        return Fail(QStringLiteral("No family name under '%1'").arg(node->name), CG_NODE_NOT_FOUND);
    QString error;
    if (!file->tree.ReadText(*familyName, name, &error))
        return Fail(error);
    return CG_OK;
}

} // namespace Cgns
