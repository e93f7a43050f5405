/*
 * Reads CGNS files stored as HDF5 into a tree of nodes that holds names, labels and shapes, and
 * fetches values later on request. Load opens the main file through OpenSlot and has BuildNode
 * recurse over the groups, following links into further files, which stay open as slots for the
 * life of the tree. A node remembers its slot and path, and the read methods reopen its dataset
 * from these through OpenData. Numeric reads of a node that is not empty pass through ReadRange,
 * where shape, number class and stored size are checked before values are copied. A failed load or
 * read returns false with a message in error.
 */
#include "grid/cgns/cgnstree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hdf5.h>

#include <algorithm>
#include <limits>

// The header keeps HDF5 ids as qint64 and does not include hdf5.h. The casts between the two types
// lose nothing only while both have the same size.
static_assert(sizeof(hid_t) == sizeof(qint64), "hid_t is kept as qint64");

namespace {

// Bounds that keep a hostile file from making the walk deep, wide or cyclic.
constexpr int kMaxDepth = 48;
// Counts the links followed on the way to a node, not the links in a file. The count carries on
// into the children of a target, so a link that leads back to one of its own ancestors comes to an
// end.
constexpr int kMaxLinkDepth = 16;
// Limits the groups visited by one Load, linked files included, and also the names collected from
// a single group.
constexpr qint64 kMaxNodes = 4000000;
// Sizes the fixed dims array in BuildNode, so the rank has to be tested against it before the
// extents are fetched.
constexpr int kMaxRank = 12;
// 1 << 20 is 1048576 bytes; ReadCharacters tests a node against it before it allocates.
constexpr qint64 kMaxTextBytes = 1 << 20;
// A stored array whose declared size exceeds its stored bytes this many
// times over cannot be real data (even zero fill does not compress so far)
// and would only make the reader allocate for nothing.
constexpr qint64 kMaxExpansion = 1024;

// Owns one HDF5 id and hands it to the matching close function at the end of the scope, so early
// returns leak nothing. A negative id, which is how HDF5 reports failure, is held but not closed;
// ReadRange also uses -1 for an object it does not need. Copying is barred because two owners
// would close the same id twice.
class CHid
{
public:
    using Closer = herr_t (*)(hid_t);
    CHid(hid_t id, Closer closer) : m_id(id), m_closer(closer) {}
    ~CHid() { if (m_id >= 0) m_closer(m_id); }
    CHid(const CHid &) = delete;
    CHid &operator=(const CHid &) = delete;
    hid_t get() const { return m_id; }
    bool valid() const { return m_id >= 0; }

private:
    hid_t m_id;
    Closer m_closer;
};

// Accepts only a fixed-length string attribute with one element of 1 to 4096 bytes. Anything else
// returns empty text with found false, which lets the caller tell an unusable attribute from one
// that is stored empty.
QByteArray ReadStringAttribute(hid_t object, const char *name, bool *found)
{
    *found = false;
    if (H5Aexists(object, name) <= 0)
        return {};
    CHid attr(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    if (!attr.valid())
        return {};
    CHid fileType(H5Aget_type(attr.get()), H5Tclose);
    if (!fileType.valid() || H5Tget_class(fileType.get()) != H5T_STRING
        || H5Tis_variable_str(fileType.get()) > 0)
        return {};
    const size_t size = H5Tget_size(fileType.get());
    if (size == 0 || size > 4096)
        return {};
    CHid space(H5Aget_space(attr.get()), H5Sclose);
    if (!space.valid() || H5Sget_simple_extent_npoints(space.get()) != 1)
        return {};
    // Null padded, not null terminated: writers that store a name of exactly
    // the attribute's length ("R4" in two bytes) leave no room for a
    // terminator, and a terminated copy of that size would lose the last
    // character. The text ends at its first NUL or at the full length.
    CHid memType(H5Tcopy(H5T_C_S1), H5Tclose);
    if (!memType.valid() || H5Tset_size(memType.get(), size) < 0
        || H5Tset_strpad(memType.get(), H5T_STR_NULLPAD) < 0)
        return {};
    QByteArray buffer(int(size) + 1, '\0');
    if (H5Aread(attr.get(), memType.get(), buffer.data()) < 0)
        return {};
    buffer.truncate(int(qstrnlen(buffer.constData(), uint(size))));
    *found = true;
    return buffer;
}

// Takes NULs and blanks off the end in any mix; leading and inner ones stay, so "Zone 1  " becomes
// "Zone 1".
QByteArray Trimmed(QByteArray text)
{
    while (!text.isEmpty() && (text.endsWith('\0') || text.endsWith(' ')))
        text.chop(1);
    return text;
}

bool IsNumericClass(H5T_class_t cls)
{
    return cls == H5T_INTEGER || cls == H5T_FLOAT;
}

// False when the dataset's stored bytes are far too few for the values its
// node declares (a declared size to allocate from must not be hollow).
bool StorageHolds(hid_t ds, hid_t fileType, const SCgnsNode &node, QString *error)
{
    qint64 logicalBytes = 0;
    // The node's ValueCount() must not be negative here; CheckStored and ReadRange refuse such a
    // node before they call.
    const bool overflow =
        __builtin_mul_overflow(node.ValueCount(), qint64(H5Tget_size(fileType)), &logicalBytes);
    const qint64 storedBytes = qint64(H5Dget_storage_size(ds));
    // Up to 4096 declared bytes pass whatever is stored, as they cost little to allocate. Above
    // that the ratio decides: 1000000 doubles are 8000000 bytes, and 8000000 / 1024 gives 7812, so
    // 7811 stored bytes are refused and 7812 pass.
    if (overflow || (logicalBytes > 4096 && storedBytes < logicalBytes / kMaxExpansion)) {
        *error = QStringLiteral("CGNS node '%1' declares %2 values but stores only %3 bytes")
                     .arg(node.name).arg(node.ValueCount()).arg(storedBytes);
        return false;
    }
    return true;
}

// The link kind is kept next to the name because BuildNode follows hard links only.
struct SLinkName
{
    QByteArray name;
    bool hard = false;
};

// Callback for H5Literate. Returning 0 asks for the next link; returning 1 ends the iteration
// early without making it a failure. The name is copied, since HDF5 owns the text it passes in.
herr_t CollectName(hid_t, const char *name, const H5L_info_t *info, void *data)
{
    auto *names = static_cast<std::vector<SLinkName> *>(data);
    if (names->size() >= size_t(kMaxNodes))
        return 1;
    names->push_back({QByteArray(name), info->type == H5L_TYPE_HARD});
    return 0;
}

} // namespace

// Exact, case-sensitive search among the direct children; the first match wins if a name occurs
// twice. The pointer stays owned by the tree and dies with it.
const SCgnsNode *SCgnsNode::Child(const QString &childName) const
{
    for (const auto &child : children)
        if (child->name == childName)
            return child.get();
    return nullptr;
}

// Siblings may share a label. This gives the first in child order, while ChildrenWithLabel gives
// them all in that same order.
const SCgnsNode *SCgnsNode::ChildWithLabel(const QString &childLabel) const
{
    for (const auto &child : children)
        if (child->label == childLabel)
            return child.get();
    return nullptr;
}

std::vector<const SCgnsNode *> SCgnsNode::ChildrenWithLabel(const QString &childLabel) const
{
    std::vector<const SCgnsNode *> found;
    for (const auto &child : children)
        if (child->label == childLabel)
            found.push_back(child.get());
    return found;
}

// A node of 3 x 4 gives 12 and a dimension of 0 gives 0. A dimension that BuildNode had to record
// as -1 makes the whole count -1.
qint64 SCgnsNode::ValueCount() const
{
    if (!hasData)
        return -1;
    qint64 count = 1;
    for (qint64 d : dims) {
        // The limit is tested by division before the product is formed, because signed overflow is
        // undefined; d > 0 keeps the division from dividing by zero.
        if (d < 0 || (d > 0 && count > std::numeric_limits<qint64>::max() / d))
            return -1;
        count *= d;
    }
    return count;
}

// State shared by the whole recursion of one Load, across linked files too. Each Load starts with
// a fresh one.
struct CCgnsTree::SBuild
{
    qint64 nodes = 0;
};

// Files opened for links are closed here along with the main one. No slot is closed earlier, since
// nodes refer to their file by slot index.
CCgnsTree::~CCgnsTree()
{
    m_root.reset();
    for (qint64 id : m_files)
        if (id >= 0)
            H5Fclose(id);
}

// Returns the index of the file in m_files, opening it if it has no slot yet, or -1 with error
// set.
int CCgnsTree::OpenSlot(const QString &fileName, QString *error)
{
    // The canonical path resolves symbolic links and "..", so two spellings of one file share a
    // slot and a link back to the main file does not open it again. It is empty for a file that
    // does not exist, and an empty path must not match anything.
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    for (size_t i = 0; i < m_fileNames.size(); ++i)
        if (!canonical.isEmpty() && m_fileNames[i] == canonical)
            return int(i);

    // The error says what is wrong with the file; the caller names it.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot be opened: %1").arg(file.errorString());
        return -1;
    }
    const QByteArray head = file.read(64);
    file.close();
    // Tested ahead of the HDF5 signature, which would turn the same file away with a message that
    // gives no hint of the conversion.
    if (head.contains("ADF Database Version")) {
        *error = QStringLiteral("is a CGNS file in the old ADF storage, which is not supported; "
                                "convert it to HDF5 storage (adf2hdf)");
        return -1;
    }
    const QByteArray encoded = QFile::encodeName(fileName);
    if (H5Fis_hdf5(encoded.constData()) <= 0) {
        *error = QStringLiteral("is not a CGNS file (no HDF5 signature)");
        return -1;
    }
    // Every object id is closed by its scope, so the default close degree
    // suffices (and lets another reader have the same file open).
    const hid_t id = H5Fopen(encoded.constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (id < 0) {
        *error = QStringLiteral("cannot be read as HDF5 (truncated or damaged)");
        return -1;
    }
    // Both vectors grow together, as one slot index serves for the id and the name.
    m_files.push_back(id);
    m_fileNames.push_back(canonical.isEmpty() ? fileName : canonical);
    return int(m_files.size()) - 1;
}

// The tree is built first and then judged: a CGNSLibraryVersion_t node directly under the root is
// what tells a CGNS file from other HDF5 files. If the build or this test fails, Root() is null
// afterwards.
bool CCgnsTree::Load(const QString &fileName, QString *error)
{
    // Every refusal names the file first, then what is wrong with it.
    QString cause;
    const int slot = OpenSlot(fileName, &cause);
    if (slot < 0) {
        *error = QStringLiteral("'%1' %2").arg(fileName, cause);
        return false;
    }
    SBuild build;
    m_root = BuildNode(build, slot, -1, QByteArrayLiteral("/"), QByteArrayLiteral("/"), QString(), 0, 0, &cause);
    if (!m_root) {
        *error = QStringLiteral("'%1': %2").arg(fileName, cause);
        return false;
    }
    if (!m_root->ChildWithLabel(QStringLiteral("CGNSLibraryVersion_t"))) {
        *error = QStringLiteral("'%1' is not a CGNS file (no CGNSLibraryVersion node)").arg(fileName);
        m_root.reset();
        return false;
    }
    return true;
}

// Builds the node of one group and, by recursion, all that lies below it. A null result from any
// child is passed straight up, so one bad node gives up the whole tree. For a link the target's
// node is returned under the link's name, with the target's slot, path and children.
std::unique_ptr<SCgnsNode> CCgnsTree::BuildNode(SBuild &build, int slot, qint64 parent, const QByteArray &name,
                                                const QByteArray &path,
                                                const QString &linkName, int depth, int linkDepth,
                                                QString *error)
{
    if (depth > kMaxDepth) {
        *error = QStringLiteral("CGNS node tree nested too deep at '%1'").arg(QString::fromUtf8(path));
        return nullptr;
    }
    // A link counts once for itself and again for its target. Several links to one group each
    // build their own copy of it, and this shared count bounds the total.
    if (++build.nodes > kMaxNodes) {
        *error = QStringLiteral("CGNS file holds too many nodes");
        return nullptr;
    }
    // A child is opened from its open parent: a path from the file's root
    // would be looked up again one level at a time.
    const hid_t from = parent >= 0 ? hid_t(parent) : hid_t(m_files[size_t(slot)]);
    CHid group(H5Gopen2(from, name.constData(), H5P_DEFAULT), H5Gclose);
    if (!group.valid()) {
        *error = QStringLiteral("CGNS node '%1' cannot be opened").arg(QString::fromUtf8(path));
        return nullptr;
    }

    auto node = std::make_unique<SCgnsNode>();
    bool found = false;
    node->name = QString::fromUtf8(Trimmed(ReadStringAttribute(group.get(), "name", &found)));
    // Without a usable name attribute the last part of the path serves: "/Base/Zone 1" gives "Zone
    // 1".
    if (!found)
        node->name = QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
    node->label = QString::fromUtf8(Trimmed(ReadStringAttribute(group.get(), "label", &found)));
    node->type = Trimmed(ReadStringAttribute(group.get(), "type", &found));
    // "MT" is the CGNS type of a node without data. Whether the node has data is still decided
    // further down by its " data" dataset, not by this type.
    if (!found)
        node->type = QByteArrayLiteral("MT");

    if (node->type == "LK") {
        // A link: " file" names the target file (empty: this file), " path"
        // the node inside it. The node keeps its own name.
        if (linkDepth >= kMaxLinkDepth) {
            *error = QStringLiteral("CGNS links nested too deep at '%1'").arg(QString::fromUtf8(path));
            return nullptr;
        }
        // Reads up to 4096 characters from a dataset in the link's own group. After the trailing
        // padding is removed the text is also cut at its first NUL, so bytes left behind a
        // terminator do not get into a path.
        auto readChars = [&](const char *name, QByteArray *out) -> bool {
            if (H5Lexists(group.get(), name, H5P_DEFAULT) <= 0)
                return false;
            CHid ds(H5Dopen2(group.get(), name, H5P_DEFAULT), H5Dclose);
            if (!ds.valid())
                return false;
            CHid space(H5Dget_space(ds.get()), H5Sclose);
            const hssize_t n = space.valid() ? H5Sget_simple_extent_npoints(space.get()) : -1;
            if (n < 0 || n > 4096)
                return false;
            out->fill('\0', int(n));
            if (n > 0 && H5Dread(ds.get(), H5T_NATIVE_CHAR, H5S_ALL, H5S_ALL, H5P_DEFAULT, out->data()) < 0)
                return false;
            *out = Trimmed(*out);
            out->truncate(int(qstrnlen(out->constData(), uint(out->size()))));
            return true;
        };
        QByteArray targetFile;
        QByteArray targetPath;
        // The target path has to be absolute because it is opened from the root of the target
        // file.
        if (!readChars(" path", &targetPath) || !targetPath.startsWith('/')) {
            *error = QStringLiteral("CGNS link '%1' has no valid target path").arg(QString::fromUtf8(path));
            return nullptr;
        }
        readChars(" file", &targetFile);
        int targetSlot = slot;
        if (!targetFile.isEmpty()) {
            // A relative file name is resolved against the folder of the file holding the link,
            // not the working directory: "mesh/b.cgns" in /data/a.cgns leads to /data/mesh/b.cgns.
            // QDir::filePath returns an absolute name unchanged.
            const QString here = QFileInfo(m_fileNames[size_t(slot)]).absolutePath();
            const QString target = QDir(here).filePath(QFile::decodeName(targetFile));
            QString linkError;
            targetSlot = OpenSlot(target, &linkError);
            if (targetSlot < 0) {
                *error = QStringLiteral("CGNS link '%1' cannot be followed: '%2' %3")
                             .arg(QString::fromUtf8(path), target, linkError);
                return nullptr;
            }
        }
        const QString ownName = node->name;
        // The target takes the link's place in the tree, so depth stays the same and only
        // linkDepth grows. A target that is itself a link is followed in turn.
        auto target = BuildNode(build, targetSlot, -1, targetPath, targetPath, QString(), depth, linkDepth + 1, error);
        if (!target)
            return nullptr;
        target->name = linkName.isEmpty() ? ownName : linkName;
        return target;
    }

    // Links have returned by now, so slot and path lead to the group that really holds the data,
    // as OpenData needs.
    node->fileSlot = slot;
    node->path = path;
    if (H5Lexists(group.get(), " data", H5P_DEFAULT) > 0) {
        CHid ds(H5Dopen2(group.get(), " data", H5P_DEFAULT), H5Dclose);
        if (ds.valid()) {
            CHid space(H5Dget_space(ds.get()), H5Sclose);
            const int rank = space.valid() ? H5Sget_simple_extent_ndims(space.get()) : -1;
            // A dataset with an unusable rank leaves hasData false and the load goes on; only a
            // later attempt to read this node is refused.
            if (rank >= 0 && rank <= kMaxRank) {
                hsize_t dims[kMaxRank] = {};
                H5Sget_simple_extent_dims(space.get(), dims, nullptr);
                // An HDF5 extent of 5 x 3 becomes dims {3, 5}. A length too large for qint64 is
                // recorded as -1, so that ValueCount() turns negative and reads refuse the node
                // instead of working with a wrapped size.
                node->hasData = true;
                // HDF5 keeps the slowest index first; CGNS lists the fastest first.
                for (int i = rank - 1; i >= 0; --i)
                    node->dims.push_back(dims[i] > hsize_t(std::numeric_limits<qint64>::max())
                                             ? -1 : qint64(dims[i]));
                // A scalar dataspace has rank 0 yet holds one value. One dimension of 1 makes
                // ValueCount() return 1 and lets ReadRange, which refuses an empty dims, accept
                // the range 1..1.
                if (rank == 0)
                    node->dims.push_back(1);
            }
        }
    }

    std::vector<SLinkName> names;
    // Iterating by creation order fails on a group that does not track it, and the links are then
    // listed by name. The list is cleared first so that nothing gathered by the failed pass
    // appears twice.
    if (H5Literate(group.get(), H5_INDEX_CRT_ORDER, H5_ITER_INC, nullptr, CollectName, &names) < 0) {
        names.clear();
        H5Literate(group.get(), H5_INDEX_NAME, H5_ITER_INC, nullptr, CollectName, &names);
    }
    // The root path "/" already ends in a slash, so its child becomes "/Base" and not "//Base".
    const QByteArray prefix = path.endsWith('/') ? path : path + '/';
    for (const SLinkName &link : names) {
        const QByteArray &childName = link.name;
        // A leading blank marks the storage's own entries, such as " data" and " path", which are
        // not nodes. Soft and external HDF5 links are passed over too; following happens only
        // through "LK" nodes, where the link depth is counted.
        if (childName.startsWith(' ') || !link.hard)
            continue;
        // Asking for the object's type reads its header without opening it.
        H5O_info_t info;
        if (H5Oget_info_by_name2(group.get(), childName.constData(), &info, H5O_INFO_BASIC, H5P_DEFAULT) < 0
            || info.type != H5O_TYPE_GROUP)
            continue;
        // The group stays open while its children are built, because each child is opened relative
        // to it.
        auto child = BuildNode(build, slot, group.get(), childName, prefix + childName, QString(), depth + 1,
                               linkDepth, error);
        if (!child)
            return nullptr;
        node->children.push_back(std::move(child));
    }
    return node;
}

// The caller owns the returned dataset id and must close it; the methods here wrap it in CHid at
// once. A negative result comes with error set.
qint64 CCgnsTree::OpenData(const SCgnsNode &node, QString *error) const
{
    if (!node.hasData || node.fileSlot < 0) {
        *error = QStringLiteral("CGNS node '%1' holds no data").arg(node.name);
        return -1;
    }
    const QByteArray dataPath = (node.path.endsWith('/') ? node.path : node.path + '/') + " data";
    const hid_t ds = H5Dopen2(hid_t(m_files[size_t(node.fileSlot)]), dataPath.constData(), H5P_DEFAULT);
    if (ds < 0)
        *error = QStringLiteral("CGNS node '%1': its data cannot be opened").arg(node.name);
    return ds;
}

// Looks only at the dataset's type and storage size and reads no values, so it can run before the
// caller allocates.
bool CCgnsTree::CheckStored(const SCgnsNode &node, QString *error) const
{
    if (node.ValueCount() < 0) {
        *error = QStringLiteral("CGNS node '%1' holds no data").arg(node.name);
        return false;
    }
    CHid ds(OpenData(node, error), H5Dclose);
    if (!ds.valid())
        return false;
    CHid fileType(H5Dget_type(ds.get()), H5Tclose);
    if (!fileType.valid()) {
        *error = QStringLiteral("CGNS node '%1': its data type cannot be read").arg(node.name);
        return false;
    }
    return StorageHolds(ds.get(), fileType.get(), node, error);
}

// Asks ReadRange for 1..dims in each direction, which it recognises as the whole node. The buffer
// needs room for ValueCount() values of memType.
bool CCgnsTree::ReadNumeric(const SCgnsNode &node, qint64 memType, void *buffer, QString *error) const
{
    const qint64 full = node.ValueCount();
    std::vector<qint64> rmin(node.dims.size(), 1);
    // An empty node succeeds with the buffer untouched. It must not reach ReadRange, where a
    // dimension of 0 would make the range 1..0 and be refused. A count of -1 does go on, and is
    // refused there.
    if (full == 0)
        return true;
    return ReadRange(node, memType, rmin.data(), node.dims.data(), buffer, error);
}

// The count is compared with maxCount before the vector is sized, so a huge count in the file
// cannot cause a huge allocation.
bool CCgnsTree::ReadIntegers(const SCgnsNode &node, qint64 maxCount, std::vector<qint64> *values,
                             QString *error) const
{
    const qint64 count = node.ValueCount();
    if (count < 0 || count > maxCount) {
        *error = QStringLiteral("CGNS node '%1' holds %2 values where at most %3 are expected")
                     .arg(node.name).arg(count).arg(maxCount);
        return false;
    }
    values->assign(size_t(count), 0);
    return ReadNumeric(node, H5T_NATIVE_INT64, values->data(), error);
}

// Sets no upper limit: the caller must have made room for ValueCount() integers.
bool CCgnsTree::ReadIntegersInto(const SCgnsNode &node, qint64 *values, QString *error) const
{
    return ReadNumeric(node, H5T_NATIVE_INT64, values, error);
}

// The target has room for a single double, hence exactly one value; dims of {1, 1} qualify as
// well.
bool CCgnsTree::ReadReal(const SCgnsNode &node, double *value, QString *error) const
{
    if (node.ValueCount() != 1) {
        *error = QStringLiteral("CGNS node '%1' does not hold one value").arg(node.name);
        return false;
    }
    return ReadNumeric(node, H5T_NATIVE_DOUBLE, value, error);
}

// On success bytes holds exactly ValueCount() characters; on failure it is left as it was.
bool CCgnsTree::ReadCharacters(const SCgnsNode &node, QByteArray *bytes, QString *error) const
{
    const qint64 count = node.ValueCount();
    if (count < 0 || count > kMaxTextBytes) {
        *error = QStringLiteral("CGNS node '%1' holds no readable text").arg(node.name);
        return false;
    }
    CHid ds(OpenData(node, error), H5Dclose);
    if (!ds.valid())
        return false;
    CHid fileType(H5Dget_type(ds.get()), H5Tclose);
    const H5T_class_t cls = fileType.valid() ? H5Tget_class(fileType.get()) : H5T_NO_CLASS;
    // Characters may be stored as one-byte integers or one-byte strings. The size test matters for
    // the buffer, which has one byte per value; a 32-character string type would need 32.
    if ((cls != H5T_INTEGER && cls != H5T_STRING) || H5Tget_size(fileType.get()) != 1) {
        *error = QStringLiteral("CGNS node '%1' does not hold characters").arg(node.name);
        return false;
    }
    QByteArray read(int(count), '\0');
    // Strings are read with the file's own type because HDF5 does not convert between its string
    // and integer classes.
    if (count > 0 && H5Dread(ds.get(), cls == H5T_STRING ? fileType.get() : H5T_NATIVE_CHAR,
                             H5S_ALL, H5S_ALL, H5P_DEFAULT, read.data()) < 0) {
        *error = QStringLiteral("CGNS node '%1': reading its text failed").arg(node.name);
        return false;
    }
    *bytes = read;
    return true;
}

bool CCgnsTree::ReadText(const SCgnsNode &node, QString *text, QString *error) const
{
    QByteArray bytes;
    if (!ReadCharacters(node, &bytes, error))
        return false;
    // The cut at the first NUL comes before the trim, so that blanks standing just ahead of a
    // terminator are removed as well.
    bytes.truncate(int(qstrnlen(bytes.constData(), uint(bytes.size()))));
    *text = QString::fromUtf8(Trimmed(bytes));
    return true;
}

// Both rmin and rmax need one entry per dimension and are inclusive. The buffer receives the range
// packed, fastest CGNS index first, and needs room for the product of rmax - rmin + 1 values of
// memType.
bool CCgnsTree::ReadRange(const SCgnsNode &node, qint64 memType, const qint64 *rmin,
                          const qint64 *rmax, void *buffer, QString *error) const
{
    const int rank = int(node.dims.size());
    if (node.ValueCount() < 0 || rank == 0) {
        *error = QStringLiteral("CGNS node '%1' holds no data").arg(node.name);
        return false;
    }
    bool whole = true;
    for (int i = 0; i < rank; ++i) {
        if (rmin[i] < 1 || rmax[i] < rmin[i] || rmax[i] > node.dims[size_t(i)]) {
            *error = QStringLiteral("Invalid range %1..%2 in direction %3 of '%4' (size %5)")
                         .arg(rmin[i]).arg(rmax[i]).arg(i + 1).arg(node.name).arg(node.dims[size_t(i)]);
            return false;
        }
        whole = whole && rmin[i] == 1 && rmax[i] == node.dims[size_t(i)];
    }
    CHid ds(OpenData(node, error), H5Dclose);
    if (!ds.valid())
        return false;
    CHid fileType(H5Dget_type(ds.get()), H5Tclose);
    if (!fileType.valid() || !IsNumericClass(H5Tget_class(fileType.get()))) {
        *error = QStringLiteral("CGNS node '%1' does not hold numbers").arg(node.name);
        return false;
    }
    CHid space(H5Dget_space(ds.get()), H5Sclose);
    // The dims date from the load, while the dataset is opened now. If it held more values than
    // then, reading all of it would run past the buffer the caller sized from the node.
    if (!space.valid() || H5Sget_simple_extent_npoints(space.get()) != node.ValueCount()) {
        *error = QStringLiteral("CGNS node '%1' changed shape").arg(node.name);
        return false;
    }
    if (!StorageHolds(ds.get(), fileType.get(), node, error))
        return false;
    std::vector<hsize_t> start(static_cast<size_t>(rank));
    std::vector<hsize_t> count(static_cast<size_t>(rank));
    // Turns the range into HDF5's 0-based, slowest-first form. With dims {3, 5} and the range 2..3
    // by 1..4, start becomes {0, 1} and count {4, 2}.
    for (int i = 0; i < rank; ++i) {
        start[size_t(rank - 1 - i)] = hsize_t(rmin[i] - 1);
        count[size_t(rank - 1 - i)] = hsize_t(rmax[i] - rmin[i] + 1);
    }
    // A hyperslab cannot be selected in a scalar dataspace; its single value is read whole.
    const bool scalar = H5Sget_simple_extent_ndims(space.get()) == 0;
    const bool selectAll = whole || scalar;
    CHid memSpaceHolder(selectAll ? -1 : H5Screate_simple(rank, count.data(), nullptr), H5Sclose);
    if (!selectAll
        && (!memSpaceHolder.valid()
            || H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, start.data(), nullptr,
                                   count.data(), nullptr) < 0)) {
        *error = QStringLiteral("CGNS node '%1': range selection failed").arg(node.name);
        return false;
    }
    const hid_t fileSpace = selectAll ? H5S_ALL : space.get();
    const hid_t memSpace = selectAll ? H5S_ALL : memSpaceHolder.get();
    // A read that converts types zeroes a conversion buffer of 1 MiB by
    // default, whatever its size; small reads (zone sizes, ranges, one
    // zone's fields) would spend most of their time clearing it.
    hsize_t values = 1;
    for (hsize_t c : count)
        values *= c;
    // Conversion happens in one buffer, so each value needs the larger of its two sizes: 100
    // four-byte reals read as doubles take 100 * 8 = 800 bytes.
    const size_t valueBytes = qMax(H5Tget_size(fileType.get()), H5Tget_size(hid_t(memType)));
    constexpr hsize_t kDefaultConversionBytes = 1024 * 1024;
    const bool smallRead = valueBytes > 0 && values * valueBytes < kDefaultConversionBytes;
    const CHid transfer(smallRead ? H5Pcreate(H5P_DATASET_XFER) : -1, H5Pclose);
    // Failing to set up the smaller buffer is no error; the read then uses the default transfer
    // properties.
    const bool sized = transfer.valid()
                       && H5Pset_buffer(transfer.get(), size_t(values * valueBytes), nullptr, nullptr) >= 0;
    if (H5Dread(ds.get(), hid_t(memType), memSpace, fileSpace, sized ? transfer.get() : H5P_DEFAULT,
                buffer) < 0) {
        *error = QStringLiteral("Reading the data of CGNS node '%1' failed").arg(node.name);
        return false;
    }
    return true;
}
