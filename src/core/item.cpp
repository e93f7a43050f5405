/*
 * Gives the items of a simulation their identity, saved form, tree links, dependents and on-screen
 * selectables. Links, flags and grid settings are keyed values in the inherited data pack, while
 * ids, kinds, name parts and dimensions are members; SaveBase writes both and LoadBase reads both.
 * Parents and children are held as ids and looked up through the simulation at each use, so tree
 * changes need the item to be in one. AddChild, RemoveChild and SetParent call one another: each
 * stores its own side first, so the call that comes back finds nothing left to do and returns.
 */
#include "core/item.h"

#include "core/boundedread.h"
#include "core/documenthost.h"
#include "core/itemplacement.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QPair>
#include <QSet>

#include <cmath>
#include <cstring>

namespace
{
// Keys of the values an item keeps in its data pack. A getter and its setter must use the same
// key.
const QString kParentId = QStringLiteral("#ParentId");
const QString kChildIdList = QStringLiteral("#ChildIdList");
const QString kDependedItemIdList = QStringLiteral("#DependedItemIdList");
const QString kIsContainer = QStringLiteral("#IsContainer");
const QString kDescription = QStringLiteral("#Description");
const QString kIsLinked = QStringLiteral("IsLinked");
const QString kIsSimulationClosing = QStringLiteral("IsSimulationClosing");
const QString kGridType = QStringLiteral("#GridType");
const QString kGridTransform = QStringLiteral("Grid.Transform");
const QString kGridConvert = QStringLiteral("Grid.Convert");
const QString kCellPointTolerance = QStringLiteral("#CellPointTolerance");
const QString kGridAbsoluteFileName = QStringLiteral("Grid.AbsoluteFileName");
const QString kGridRelativeFileName = QStringLiteral("Grid.RelativeFileName");

// A string list whose count is checked against the bytes left: every
// string takes at least its four length bytes.
bool ReadStringList(QDataStream &in, QStringList &list)
{
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return false;
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    // With 40 bytes left at most 10 strings fit. A larger count is refused before the loop starts
    // and before the list is cleared.
    if (static_cast<qint64>(count) > left / 4) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    list.clear();
    for (quint32 i = 0; i < count; ++i) {
        QString text;
        // A string that fails here leaves the list partly filled, so callers should read into a
        // local list as LoadBase does.
        if (!BoundedRead::String(in, text))
            return false;
        list.append(text);
    }
    return true;
}

// Adds delta to every id; false, with the list partly changed, when an id
// would leave the 64-bit range.
bool ShiftIds(QVector<qint64> &ids, qint64 delta)
{
    for (qint64 &id : ids) {
        if (__builtin_add_overflow(id, delta, &id))
            return false;
    }
    return true;
}
} // namespace

CItem::CItem() = default;

CItem::~CItem()
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    // Deleting one selectable may take others with it: look each up again.
    QList<QPair<qint64, qint64>> keys;
    // The viewer id is kept beside the selectable id because the lookup below needs both. Ids are
    // collected instead of pointers, which a deletion could leave dangling.
    for (ISelectable *s : host->GetSelectablesOfSubItem(-1, m_simulationId, m_itemId, -1))
        keys.append(qMakePair(s->GetViewerId(), s->GetSelectableId()));
    for (const auto &key : keys) {
        if (ISelectable *s = host->GetSelectable(key.first, m_simulationId, key.second))
            host->DeleteSelectable(s, true);
    }
}

void CItem::CopyFrom(const CDataPack &other)
{
    if (&other == this)
        return;
    // Another item is copied by a round trip through its saved bytes, which carries the identity
    // members along with the record: the copy takes over the source's item id and simulation id. A
    // source that is only a data pack has no such members, so the pack's own copy is used.
    if (const CItem *item = dynamic_cast<const CItem *>(&other))
        Load(item->Save(), -1.0);
    else
        CDataPack::CopyFrom(other);
}

void CItem::SaveBase(QDataStream &out) const
{
    SaveBaseWithRecord(out, *this);
}

// Writes this item's identity after the given record, which lets SaveWithGridFileName save an
// altered record without changing the item. The order and the integer widths must match what
// LoadBase reads.
void CItem::SaveBaseWithRecord(QDataStream &out, const CDataPack &record) const
{
    // The qualified call takes the pack's own bytes. A virtual Save on *this would lead through
    // SaveBase back to this method without end.
    out << record.CDataPack::Save();
    out << m_simulationId << m_itemId << m_secondaryKey << m_kind << m_subKind << m_selectableType;
    // QDataStream writes a string list as a 32-bit count followed by the strings, which is the
    // layout ReadStringList takes apart.
    out << m_nameParts;
    out << m_namePartCount;
    out << m_dimensions.x << m_dimensions.y << m_dimensions.z;
}

bool CItem::LoadBase(QDataStream &in, double version)
{
    QByteArray record;
    if (!BoundedRead::Bytes(in, record))
        return false;
    // Everything is read into locals first, so each early return below leaves the members
    // untouched.
    qint64 simulationId = 0, itemId = 0, secondaryKey = 0, kind = 0, subKind = 0, selectableType = 0;
    in >> simulationId >> itemId >> secondaryKey >> kind >> subKind >> selectableType;
    QStringList nameParts;
    if (in.status() != QDataStream::Ok || !ReadStringList(in, nameParts))
        return false;
    qint64 namePartCount = 0;
    IVector3D dimensions;
    in >> namePartCount >> dimensions.x >> dimensions.y >> dimensions.z;
    if (in.status() != QDataStream::Ok)
        return false;
    // No grid has a negative size or more points than 64 bits count: such
    // dimensions are corrupt bytes, and every point count made from them
    // would overflow.
    qint64 pointCount = 0;
    // Zero sizes are accepted. For (3000000, 3000000, 3000000) the first product, 9e12, fits, but
    // the second, 2.7e19, exceeds the limit of about 9.2e18 and the load is refused.
    if (dimensions.x < 0 || dimensions.y < 0 || dimensions.z < 0
        || __builtin_mul_overflow(dimensions.x, dimensions.y, &pointCount)
        || __builtin_mul_overflow(pointCount, dimensions.z, &pointCount))
        return false;
    // The record goes last so that a cut-off identity block leaves the item
    // as it was.
    if (!CDataPack::Load(record, version))
        return false;
    // Nothing from here on can fail, so the identity always changes together with the record just
    // loaded.
    m_simulationId = simulationId;
    m_itemId = itemId;
    m_secondaryKey = secondaryKey;
    m_kind = kind;
    m_subKind = subKind;
    m_selectableType = selectableType;
    m_nameParts = nameParts;
    m_namePartCount = namePartCount;
    m_dimensions = dimensions;
    return true;
}

QByteArray CItem::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    SaveBase(out);
    return bytes;
}

bool CItem::Load(const QByteArray &bytes, double version)
{
    QDataStream in(bytes);
    return LoadBase(in, version);
}

// The base has no extra data: SaveExtraData gives empty bytes and there is nothing to load,
// reported as false. The display state and JSON loaders below differ in that they accept any input
// and report true.
bool CItem::LoadExtraData(const CItem *)
{
    return false;
}

QByteArray CItem::SaveExtraData() const
{
    return QByteArray();
}

void CItem::ClampIndexRanges() {}

void CItem::SetSimulationClosing(bool closing)
{
    SetBool(kIsSimulationClosing, closing, false);
}

bool CItem::IsSimulationClosing() const
{
    return GetBool(kIsSimulationClosing, false);
}

QByteArray CItem::SaveDisplayState(qint64) const
{
    return QByteArray();
}

bool CItem::LoadDisplayState(const QByteArray &, qint64, double)
{
    return true;
}

QJsonObject CItem::ToJson(qint64) const
{
    return QJsonObject();
}

bool CItem::FromJson(const QJsonObject &, qint64, double)
{
    return true;
}

void CItem::SetNamePart(const QString &text, qint64 index)
{
    if (index < 0)
        return;
    // Gaps are filled with empty parts: index 2 on an empty list makes three parts, the first two
    // empty. m_namePartCount is not raised here, and GetFullName reads no further than that count.
    while (m_nameParts.size() <= index)
        m_nameParts.append(QString());
    m_nameParts[static_cast<int>(index)] = text;
}

QString CItem::GetNamePart(qint64 index) const
{
    if (index < 0 || index >= m_nameParts.size())
        return QString();
    return m_nameParts.at(static_cast<int>(index));
}

void CItem::SetLinked(bool linked)
{
    SetBool(kIsLinked, linked, false);
}

bool CItem::IsLinked() const
{
    return GetBool(kIsLinked, false);
}

QString CItem::GetFullName() const
{
    // Part 0 is used whatever the count says. The first empty part ends the name, so parts "Wing",
    // "Case", "", "x" with a count of 4 give "Wing @ Case". An index past the list also reads as
    // empty and stops the loop.
    QString name = GetNamePart(0);
    for (qint64 i = 1; i < m_namePartCount; ++i) {
        const QString part = GetNamePart(i);
        if (part.isEmpty())
            break;
        name += QStringLiteral(" @ %1").arg(part);
    }
    return name;
}

// An item without a log answers the log queries from here on with empty values and a row count of
// zero.
bool CItem::IsLogItem() const
{
    return false;
}

QString CItem::GetLogFileName() const
{
    return QString();
}

QStringList CItem::GetLogColumnNames() const
{
    return QStringList();
}

int CItem::GetLogRowCount() const
{
    return 0;
}

QList<QStringList> CItem::GetLogRows() const
{
    return QList<QStringList>();
}

QVector<QVector<double>> CItem::GetLogColumnValues() const
{
    return QVector<QVector<double>>();
}

bool CItem::IsLogColumnNumeric(int) const
{
    return true;
}

// The base counts no points or cells, whatever m_dimensions holds.
qint64 CItem::GetPointCount() const
{
    return 0;
}

qint64 CItem::GetCellCount() const
{
    return 0;
}

QByteArray CItem::GetGridSignature()
{
    return QByteArray();
}

// Returns the cached signature, or builds one from the children's signatures, recursing down the
// tree. An empty result is not kept, so it is worked out again at the next call. RemoveChild, a
// non-raw AddChild and ClearCachedBytes drop this item's cache.
QByteArray CItem::GetShapeSignature()
{
    if (!m_shapeSignature.isEmpty())
        return m_shapeSignature;
    const QVector<qint64> children = GetChildIds(-1, false);
    ISimulation *simulation = FindSimulation();
    if (children.isEmpty() || !simulation)
        return m_shapeSignature;
    // The signatures are kept sorted so that the order in which children were added does not
    // change the result.
    QList<QByteArray> signatures;
    for (qint64 id : children) {
        CItem *child = simulation->GetItem(id, -1);
        if (!child)
            continue;
        const QByteArray signature = child->GetShapeSignature();
        if (signature.isEmpty())
            continue;
        // Compared as zero-terminated strings; equal ones keep their order.
        int at = 0;
        while (at < signatures.size() && qstrcmp(signatures.at(at).constData(), signature.constData()) <= 0)
            ++at;
        signatures.insert(at, signature);
    }
    if (signatures.isEmpty())
        return QByteArray();
    QDataStream out(&m_shapeSignature, QIODevice::WriteOnly);
    // The count and the length stored with each byte array keep the boundaries: "ab", "c" and "a",
    // "bc" give different bytes.
    out << static_cast<qint32>(signatures.size());
    for (const QByteArray &signature : signatures)
        out << signature;
    return m_shapeSignature;
}

double FloorToSignatureStep(double value)
{
    // Values within one step of 1e-9 become the same number: 1.2345678912 becomes about
    // 1.234567891. Flooring goes downward for negatives too, so -0.4e-9 becomes -1e-9. Adding 0.0
    // turns -0.0 into 0.0, whose bytes differ although the two compare equal.
    return std::floor(value / 1e-9) * 1e-9 + 0.0;
}

void CItem::ClearCachedBytes()
{
    m_shapeSignature.clear();
    m_gridSignature.clear();
}

QByteArray CItem::GetReference() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // MatchesReference reads these three values in the same order. The full name is among them, so
    // renaming the item makes older references stop matching.
    out << m_itemId << m_kind << GetFullName();
    return bytes;
}

// The offset is for references saved before ids were shifted: a stored id of 7 with offset 100
// matches item 107. Kind and full name must agree as well, so a reused id alone is not a match.
bool CItem::MatchesReference(const QByteArray &bytes, qint64 idOffset) const
{
    QDataStream in(bytes);
    qint64 id = 0;
    qint64 kind = 0;
    QString name;
    in >> id >> kind;
    if (!BoundedRead::String(in, name))
        return false;
    // A stored id that leaves the 64-bit range with the offset names no item.
    qint64 shifted = 0;
    if (__builtin_add_overflow(id, idOffset, &shifted))
        return false;
    return shifted == m_itemId && kind == m_kind && name == GetFullName();
}

bool CItem::IsContainer() const
{
    return GetBool(kIsContainer, false);
}

void CItem::SetContainer(bool container)
{
    SetBool(kIsContainer, container, false);
}

QString CItem::GetDescription() const
{
    return GetString(kDescription, QString());
}

void CItem::SetDescription(const QString &description)
{
    SetString(kDescription, description, QString());
}

void CItem::CheckGrid() {}

qint64 CItem::GetGridType() const
{
    return GetInt64(kGridType, 0);
}

void CItem::SetGridType(qint64 type)
{
    SetInt64(kGridType, type, 0);
}

DMatrix4x4 CItem::GetGridTransform() const
{
    return GetMatrix(kGridTransform, DMatrix4x4());
}

void CItem::SetGridTransform(const DMatrix4x4 &transform)
{
    SetMatrix(kGridTransform, transform, DMatrix4x4());
}

void CItem::RegisterGrid() {}

void CItem::SetGridAbsoluteFileName(const QString &path)
{
    SetString(kGridAbsoluteFileName, path, QString());
}

void CItem::SetGridRelativeFileName(const QString &path)
{
    SetString(kGridRelativeFileName, path, QString());
}

QByteArray CItem::SaveWithGridFileName() const
{
    QString fileName = GetString(kGridAbsoluteFileName, QString());
    const ISimulation *simulation = FindSimulation();
    const QString simulationFile = simulation ? simulation->GetFilePath() : QString();
    const QString held = GetString(kGridRelativeFileName, QString());
    // With a simulation file the name is made relative to that file's folder: for /a/b/run and
    // /a/grids/wing it is ../grids/wing. Without an absolute name the held relative one stays.
    // When the simulation has no file yet there is no folder to relate to, and the absolute name
    // is written as it is.
    if (!simulationFile.isEmpty())
        fileName = fileName.isEmpty() ? held : QFileInfo(simulationFile).dir().relativeFilePath(fileName);
    // The load stores the name in the record: the record written holds it
    // already, so that loading these bytes gives back the same bytes (an
    // undo or a restored snapshot is no change).
    QByteArray itemBytes;
    QDataStream item(&itemBytes, QIODevice::WriteOnly);
    if (fileName == held) {
        SaveBaseWithRecord(item, *this);
    } else {
        // The new name goes into a copy of the pack part alone, since this method is const and
        // saving must not alter the item.
        CDataPack record(*this);
        record.SetString(kGridRelativeFileName, fileName, QString());
        SaveBaseWithRecord(item, record);
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The name follows the item bytes a second time; LoadWithGridFileName reads both in this
    // order.
    out << itemBytes << fileName;
    return bytes;
}

bool CItem::LoadWithGridFileName(const QByteArray &bytes, double version)
{
    QDataStream in(bytes);
    QByteArray itemBytes;
    QString fileName;
    // Both parts are read before the item is touched, so a cut-off tail changes nothing.
    if (!BoundedRead::Bytes(in, itemBytes) || !BoundedRead::String(in, fileName))
        return false;
    // The qualified call reads the base layout that SaveBaseWithRecord wrote. A derived Load built
    // on this method would otherwise be entered again.
    if (!CItem::Load(itemBytes, version))
        return false;
    SetGridRelativeFileName(fileName);
    return true;
}

QString CItem::GetBCName(qint64 bcId) const
{
    return GetString(QStringLiteral("BC.%1.Name").arg(bcId), QString());
}

qint64 CItem::GetBCType(qint64 bcId) const
{
    return GetInt64(QStringLiteral("BC.%1.BCType").arg(bcId), 0);
}

double CItem::GetBCParameter(qint64 bcId, const QString &name) const
{
    // The name is inserted last, so a percent sequence inside it is not taken for a placeholder.
    return GetDouble(QStringLiteral("BC.%1.Parameter.%2").arg(bcId).arg(name), 999999.0);
}

// Without apply only the flags are stored. With it, each component equal to 1 flips its axis: (1,
// 0, 1) flips axes 0 and 2. Earlier flags are not compared, so repeating the call flips again.
// FlipGridAxis does nothing in the base.
void CItem::SetGridConvert(const IVector3D &flags, bool apply)
{
    SetIVector3D(kGridConvert, flags, IVector3D());
    if (!apply)
        return;
    if (flags.x == 1)
        FlipGridAxis(0);
    if (flags.y == 1)
        FlipGridAxis(1);
    if (flags.z == 1)
        FlipGridAxis(2);
}

IVector3D CItem::GetGridConvert() const
{
    return GetIVector3D(kGridConvert, IVector3D());
}

void CItem::SetCellPointTolerance(double tolerance)
{
    SetDouble(kCellPointTolerance, tolerance, 999999.0);
}

double CItem::GetCellPointTolerance() const
{
    return GetDouble(kCellPointTolerance, 0.0);
}

void CItem::ApplyToTree(const STransform &transform, bool compose)
{
    // This version moves nothing of its own and passes the transform down. The children come
    // first, so the announcement below goes out after the whole subtree has been handled.
    if (ISimulation *simulation = FindSimulation()) {
        for (qint64 id : GetChildIds(-1, false)) {
            if (CItem *child = simulation->GetItem(id, -1))
                child->ApplyToTree(transform, compose);
        }
    }
    AnnouncePlacementChange(*this);
}

void CItem::FlipGridAxis(int) {}

// Finds the first selectable of this item in the viewer that carries the main flag; null when
// there is none or no host.
ISelectable *CItem::GetSelectable(qint64 viewerId) const
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return nullptr;
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, m_simulationId, m_itemId, -1)) {
        if (s->IsMainSelectable())
            return s;
    }
    return nullptr;
}

void CItem::SelectInViewer(qint64 viewerId)
{
    if (ISelectable *s = GetSelectable(viewerId))
        s->SetSelected(true);
}

void CItem::CreateSelectables(qint64 viewerId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    // Viewer -1 stands for every viewer of the simulation. The loop skips an id of -1, which would
    // start this same branch again.
    if (viewerId == -1) {
        for (qint64 viewer : host->GetViewersOfSimulation(m_simulationId)) {
            if (viewer != -1)
                CreateSelectables(viewer);
        }
        return;
    }
    // An item already shown in this viewer is refreshed and linked again instead of getting a
    // second main selectable.
    if (GetSelectable(viewerId)) {
        UpdateSelectables(-1);
        AttachSelectableToParent(viewerId);
        return;
    }
    ISelectable *s = host->CreateItemSelectable(m_selectableType, m_simulationId, viewerId, m_itemId);
    if (!s)
        return;
    // The flag must be set before attaching: AttachSelectableToParent finds the selectable through
    // GetSelectable, which looks for that flag.
    s->SetMainSelectable(true);
    AttachSelectableToParent(viewerId);
}

void CItem::DeleteSelectables(qint64 viewerId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    if (viewerId == -1) {
        for (qint64 viewer : host->GetViewersOfSimulation(m_simulationId))
            DeleteSelectables(viewer);
        return;
    }
    // Roots first, then the rest; each is looked up again, since deleting one
    // may have taken others with it.
    QVector<qint64> roots;
    QVector<qint64> others;
    // Ids are sorted into those without a parent selectable and those with one.
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, m_simulationId, m_itemId, -1))
        (s->GetParent() ? others : roots).append(s->GetSelectableId());
    for (qint64 id : roots + others) {
        if (ISelectable *s = host->GetSelectable(viewerId, m_simulationId, id))
            host->DeleteSelectable(s, true);
    }
}

void CItem::AttachSelectablesTo(const CItem *parent)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    for (qint64 viewer : host->GetViewersOfSimulation(m_simulationId)) {
        ISelectable *s = GetSelectable(viewer);
        if (!s)
            return;
        // A null parent item, or one without a main selectable in this viewer, makes the parent
        // selectable null.
        s->SetParent(parent ? parent->GetSelectable(viewer) : nullptr, false);
    }
}

// Links upward to the parent's selectable and downward to those of the children, so parent and
// children may be shown in either order.
void CItem::AttachSelectableToParent(qint64 viewerId)
{
    ISimulation *simulation = FindSimulation();
    ISelectable *s = GetSelectable(viewerId);
    if (!simulation || !s)
        return;
    if (CItem *parent = simulation->GetItem(GetParentId(), -1)) {
        if (ISelectable *parentSelectable = parent->GetSelectable(viewerId))
            s->SetParent(parentSelectable, false);
    }
    for (qint64 id : GetChildIds(-1, false)) {
        CItem *child = simulation->GetItem(id, -1);
        ISelectable *childSelectable = child ? child->GetSelectable(viewerId) : nullptr;
        if (childSelectable)
            s->AddChild(childSelectable, false);
    }
}

void CItem::UpdateSelectables(qint64 mask)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    for (ISelectable *s : host->GetSelectablesOfSubItem(-1, m_simulationId, m_itemId, mask))
        host->UpdateSelectable(s);
}

qint64 CItem::GetParentId() const
{
    return GetInt64(kParentId, -1);
}

// Changes this item's side of the link and detaches it from the old parent, but does not enter it
// in the new parent's child list; AddChild does that before calling here. Raw stores the id alone,
// leaving the old parent and the selectables as they are. An id equal to the current one returns
// at once, which is what ends the mutual calls.
void CItem::SetParent(qint64 parentId, bool raw)
{
    if (parentId == GetParentId())
        return;
    if (raw) {
        SetInt64(kParentId, parentId, 999999);
        return;
    }
    ISimulation *simulation = FindSimulation();
    if (!simulation) {
        ShowNotInSimulationError();
        return;
    }
    const qint64 oldParentId = GetParentId();
    if (oldParentId != -1) {
        // Stored before the old parent hears of it, so its RemoveChild does
        // not come back here.
        SetInt64(kParentId, -1, 999999);
        if (CItem *oldParent = simulation->GetItem(oldParentId, -1))
            oldParent->RemoveChild(m_itemId);
    }
    CItem *parent = simulation->GetItem(parentId, -1);
    AttachSelectablesTo(parent);
    // A parent id that names no item is stored as -1, no parent.
    SetInt64(kParentId, parent ? parentId : -1, 999999);
}

void CItem::RemoveFromParent()
{
    ISimulation *simulation = FindSimulation();
    if (!simulation) {
        ShowNotInSimulationError();
        return;
    }
    // Going through the parent's RemoveChild updates both sides of the link. When the parent is
    // not found, nothing changes.
    if (CItem *parent = simulation->GetItem(GetParentId(), -1))
        parent->RemoveChild(m_itemId);
}

// A kind of -1 accepts all kinds. The recursive list starts with the item itself when its kind
// fits, the direct one does not: if 1 has children 2 and 3, and 2 has child 4, item 1 gives 1, 2,
// 4, 3 recursively and 2, 3 otherwise. Ids that name no item are left out.
QVector<qint64> CItem::GetChildIds(qint64 kind, bool recursive) const
{
    QVector<qint64> ids;
    QSet<const CItem *> visiting;
    CollectChildIds(kind, recursive, visiting, ids);
    return ids;
}

void CItem::CollectChildIds(qint64 kind, bool recursive, QSet<const CItem *> &visiting, QVector<qint64> &ids) const
{
    // Loaded bytes may hold a cycle of children: each item is walked once.
    visiting.insert(this);
    if (recursive && (kind == -1 || kind == m_kind))
        ids.append(m_itemId);
    ISimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    for (qint64 id : GetInt64List(kChildIdList, QVector<qint64>())) {
        const CItem *child = simulation->GetItem(id, -1);
        if (!child)
            continue;
        if (!recursive) {
            if (kind == -1 || kind == child->GetKind())
                ids.append(id);
        } else if (!visiting.contains(child)) {
            child->CollectChildIds(kind, true, visiting, ids);
        }
    }
}

void CItem::RenewContainerDescription(int childCount)
{
    // For a container this replaces whatever description was set before.
    if (IsContainer())
        SetDescription(QStringLiteral("%1 Item(s)").arg(childCount));
}

void CItem::AddChild(qint64 childId, bool raw)
{
    QVector<qint64> ids = GetChildIds(-1, false);
    if (ids.contains(childId))
        return;
    ISimulation *simulation = FindSimulation();
    if (!simulation) {
        ShowNotInSimulationError();
        return;
    }
    CItem *child = simulation->GetItem(childId, -1);
    if (!child)
        return;
    // A child may not contain its parent.
    if (child->GetChildIds(-1, true).contains(m_itemId))
        return;
    // To move item 5 from 2 to 3, the list of 3 gains 5 first. SetParent then stores -1, item 2
    // removes 5 from its list, its call to SetParent(-1) returns at once, and finally 3 is stored
    // as the parent.
    ids.append(childId);
    SetInt64List(kChildIdList, ids, QVector<qint64>());
    RenewContainerDescription(ids.size());
    // Raw stops after the list and the container description: the child's parent id, the
    // selectables and the cached signature stay as they were.
    if (raw)
        return;
    child->SetParent(m_itemId, false);
    UpdateSelectables(-1);
    m_shapeSignature.clear();
}

void CItem::RemoveChild(qint64 childId)
{
    // The stored list is read directly, not through GetChildIds, so an id whose item no longer
    // exists can still be removed.
    QVector<qint64> ids = GetInt64List(kChildIdList, QVector<qint64>());
    if (!ids.contains(childId))
        return;
    ids.removeAll(childId);
    // Stored before the child is told: its SetParent calls RemoveChild again, which must no longer
    // find the id.
    SetInt64List(kChildIdList, ids, QVector<qint64>());
    RenewContainerDescription(ids.size());
    ISimulation *simulation = FindSimulation();
    if (!simulation) {
        ShowNotInSimulationError();
        return;
    }
    if (CItem *child = simulation->GetItem(childId, -1))
        child->SetParent(-1, false);
    UpdateSelectables(-1);
    m_shapeSignature.clear();
}

void CItem::RemoveAllChildren(bool keyOnly)
{
    // Only the list is emptied here; the children keep their parent ids and the container
    // description is not renewed.
    if (keyOnly) {
        SetInt64List(kChildIdList, QVector<qint64>(), QVector<qint64>());
        return;
    }
    // GetChildIds returns a separate list, so RemoveChild can rewrite the stored one during the
    // loop.
    for (qint64 id : GetChildIds(-1, false))
        RemoveChild(id);
}

QVector<qint64> CItem::GetDependedItemIds() const
{
    return GetInt64List(kDependedItemIdList, QVector<qint64>());
}

void CItem::AddDependedItem(qint64 itemId)
{
    QVector<qint64> ids = GetDependedItemIds();
    if (!ids.contains(itemId))
        ids.append(itemId);
    SetInt64List(kDependedItemIdList, ids, QVector<qint64>());
}

void CItem::RemoveDependedItem(qint64 itemId)
{
    QVector<qint64> ids = GetDependedItemIds();
    ids.removeAll(itemId);
    SetInt64List(kDependedItemIdList, ids, QVector<qint64>());
}

void CItem::NotifyDependents(qint32 code)
{
    ISimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // The loop runs over its own list, so an item may add or remove dependents while being
    // notified. The base handler is empty, so a notice travels further only where a derived item
    // passes it on.
    for (qint64 id : GetDependedItemIds()) {
        if (CItem *item = simulation->GetItem(id, -1))
            item->OnDependedItemChanged(m_itemId, code);
    }
}

void CItem::OnDependedItemChanged(qint64, qint32) {}

void CItem::RemoveReferencesTo(qint64 itemId)
{
    // The id may be held as child, parent or dependent, and each role is cleared separately.
    RemoveChild(itemId);
    if (GetParentId() == itemId)
        SetParent(-1, false);
    RemoveDependedItem(itemId);
}

// Shifts the item's own id and the ids it refers to. Linked items must be shifted by the same
// delta, or their links no longer meet. On false the item is unchanged, since the lists being
// shifted are copies.
bool CItem::OffsetItemIds(qint64 delta)
{
    if (delta == 0)
        return true;
    // Every id is shifted first and stored only when all of them fit.
    qint64 itemId = 0;
    QVector<qint64> children = GetInt64List(kChildIdList, QVector<qint64>());
    QVector<qint64> dependents = GetDependedItemIds();
    qint64 parentId = GetInt64(kParentId, 999999);
    // Neither the fallback passed above nor -1 is a real parent id: with a delta of 100, -1 must
    // stay -1 and not become 99.
    const bool shiftParent = parentId != 999999 && parentId != -1;
    if (__builtin_add_overflow(m_itemId, delta, &itemId) || !ShiftIds(children, delta)
        || !ShiftIds(dependents, delta) || (shiftParent && __builtin_add_overflow(parentId, delta, &parentId)))
        return false;
    m_itemId = itemId;
    SetInt64List(kChildIdList, children, QVector<qint64>());
    SetInt64List(kDependedItemIdList, dependents, QVector<qint64>());
    if (shiftParent)
        SetInt64(kParentId, parentId, 999999);
    return true;
}

ISimulation *CItem::FindSimulation() const
{
    IDocumentHost *host = DocumentHost::Get();
    // Looked up afresh at each call and null without a host, so callers must test the result.
    return host ? host->GetSimulation(m_simulationId) : nullptr;
}

void CItem::ShowNotInSimulationError() const
{
    Prompt::Critical(this, QCoreApplication::translate("CItem", "Item Error"),
                     QCoreApplication::translate("CItem", "Item is not inside any simulation"));
}
