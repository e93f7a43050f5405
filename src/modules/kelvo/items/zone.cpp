/*
 * Ties one structured grid block to the item record that describes it: finding its file,
 * registering it, placing it and fingerprinting it. ResolveGrid is the hub: it looks for the file,
 * compares the block's size with the stored dimensions, and only then registers the block, and
 * PlaceGrid follows with the transform and handedness. The signatures are built from the
 * registered grid and cached, so a change of block has to clear them first. Index ranges of
 * conditions and envelopes are mirrored together with the block, and ComputeCrops cuts its index
 * box into smaller ones. Settings live in the item's keyed record, whereas crops are plain
 * members.
 */
#include "modules/kelvo/items/zone.h"

#include "core/documenthost.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "grid/gridio/gridio.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/kelvosimulation.h"
#include "selectables/faceselectable.h"
#include "solution/solutionmanager.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <cmath>

namespace
{
const QString kZoneGridType = QStringLiteral("#GridType");
const QString kZoneFileIndex = QStringLiteral("Grid.FileIndex");
const QString kZoneIsRHS = QStringLiteral("Grid.IsRHS");
const QString kZoneAbsoluteFile = QStringLiteral("Grid.AbsoluteFileName");
const QString kZoneRelativeFile = QStringLiteral("Grid.RelativeFileName");
const QString kZoneOptions = QStringLiteral("1D");
const QString kZoneBCs = QStringLiteral("BC");
// Default passed when reading and writing the wall parameter in OffsetItemIds; getting it back
// means the condition has no such parameter, so there is no id to shift.
constexpr double kZoneUnsetParameter = 999999.0;

qint64 ZoneAxisOf(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Returns a reference into the vector, so callers can assign to one axis. As in the const
// overload, any axis other than 0 or 1 selects z.
qint64 &ZoneAxisOf(IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// A grid handed out by the grid manager, given back when done.
class CZoneHeldGrid
{
public:
    // The grid may be null when the manager has none for the zone, so users test get() before
    // calling through it.
    explicit CZoneHeldGrid(const CZone &zone)
        : m_grid(CGridManager::Instance()->GetGrid(zone.GetSimulationId(), zone.GetItemId(), -1, -1.0))
    {
    }
    ~CZoneHeldGrid()
    {
        if (m_grid)
            m_grid->Dispose();
    }
    // A copy would dispose of the same grid a second time in its destructor, so copying is ruled
    // out.
    CZoneHeldGrid(const CZoneHeldGrid &) = delete;
    CZoneHeldGrid &operator=(const CZoneHeldGrid &) = delete;

    // Still owned by the holder: the pointer must not be used once the holder goes out of scope.
    IGrid *get() const { return m_grid; }

private:
    IGrid *m_grid;
};
} // namespace

CZone::CZone()
{
    SetKind(kZoneKind);
    SetSelectableType(kZoneType);
    // The value 1 differs from the default 0 passed with it, so a new zone carries this key
    // explicitly.
    SetInt64(kZoneGridType, 1, 0);
}

CZone::~CZone()
{
    // Both managers are tested for null, so a zone can still be destroyed when Instance() no
    // longer returns one.
    if (CGridManager *grids = CGridManager::Instance())
        grids->RemoveItemGrids(GetSimulationId(), GetItemId(), GetSecondaryKey());
    if (CSolutionManager *solutions = CSolutionManager::Instance())
        solutions->RemoveItemSolutions(GetSimulationId(), GetItemId(), -1);
}

// ------------------------------------------------------------ persistence

QByteArray CZone::Save() const
{
    return SaveWithGridFileName();
}

bool CZone::Load(const QByteArray &bytes, double version)
{
    return LoadWithGridFileName(bytes, version);
}

bool CZone::LoadExtraData(const CItem *source)
{
    // A missing source, or the zone itself, counts as success and leaves the settings as they are.
    if (!source || source == this)
        return true;
    SetSubPack(kZoneOptions, source->GetSubPack(kZoneOptions));
    SetSubPack(kZoneBCs, source->GetSubPack(kZoneBCs));
    SetNamePart(source->GetNamePart(0), 0);
    // The copied conditions carry index ranges made for the source's dimensions, which may be
    // larger than this zone's, so they are clamped once the groups are in place.
    ClampIndexRanges();
    return true;
}

QByteArray CZone::SaveExtraData() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream holds no field names, so a reader has to take the options, the conditions and the
    // name in this order.
    out << GetSubPack(kZoneOptions).Save() << GetSubPack(kZoneBCs).Save() << GetNamePart(0);
    return bytes;
}

// ------------------------------------------------------------ grid

qint64 CZone::GetPointCount() const
{
    CZoneHeldGrid grid(*this);
    return grid.get() ? grid.get()->GetPointCount() : 0;
}

qint64 CZone::GetCellCount() const
{
    CZoneHeldGrid grid(*this);
    return grid.get() ? grid.get()->GetCellCount() : 0;
}

// Distances are used instead of coordinates because moving or rotating a block leaves them
// unchanged. Samples at (0,0,0) and (3,4,0) give 0 and 25, and they still do after the block is
// shifted. Flooring to a fixed step absorbs most of the rounding noise such a motion leaves in the
// last digits.
QByteArray CZone::GetShapeSignature()
{
    if (!m_shapeSignature.isEmpty())
        return m_shapeSignature;
    CZoneHeldGrid grid(*this);
    // The cache stays empty here, so a later call tries again once a grid has been registered.
    if (!grid.get())
        return m_shapeSignature;
    const QVector<IVector3D> samples = grid.get()->GetSampleIndices();
    QVector<double> distances;
    distances.reserve(samples.size());
    if (!samples.isEmpty()) {
        const DVector3D first = grid.get()->GetPoint(samples.first());
        for (const IVector3D &sample : samples) {
            const DVector3D d = grid.get()->GetPoint(sample) - first;
            distances.append(FloorToSignatureStep(d.x * d.x + d.y * d.y + d.z * d.z));
        }
    }
    const IVector3D dims = GetDimensions();
    QDataStream out(&m_shapeSignature, QIODevice::WriteOnly);
    // The number of distances goes ahead of them, which keeps the byte layout unambiguous when
    // GetGridSignature appends coordinates to it.
    out << dims.x << dims.y << dims.z << qint32(distances.size());
    for (double value : qAsConst(distances))
        out << value;
    return m_shapeSignature;
}

// Adds position to the shape: two blocks that differ by a shift share a shape signature but differ
// here, because the floored coordinates of the sample points follow it. The shape part is fetched
// first and fills its own cache along the way.
QByteArray CZone::GetGridSignature()
{
    if (!m_gridSignature.isEmpty())
        return m_gridSignature;
    const QByteArray signature = GetShapeSignature();
    CZoneHeldGrid grid(*this);
    if (!grid.get() || signature.isEmpty())
        return m_gridSignature;
    const QVector<DVector3D> points = grid.get()->GetSamplePoints();
    QDataStream out(&m_gridSignature, QIODevice::WriteOnly);
    out << signature;
    for (const DVector3D &p : points)
        out << FloorToSignatureStep(p.x) << FloorToSignatureStep(p.y) << FloorToSignatureStep(p.z);
    return m_gridSignature;
}

QString CZone::GetGridAbsoluteFileName() const
{
    return GetString(kZoneAbsoluteFile, QString());
}

qint64 CZone::GetGridFileIndex() const
{
    return GetInt64(kZoneFileIndex, -1);
}

void CZone::SetGridFileIndex(qint64 index)
{
    SetInt64(kZoneFileIndex, index, -1);
}

bool CZone::IsGridRightHanded() const
{
    return GetBool(kZoneIsRHS, true);
}

// Leaves early with nothing recorded outside set-up mode. Otherwise it settles on a file name,
// checks the block in that file, and writes names back to the record only after both checks pass,
// so a failed attempt leaves the stored names untouched and records just the issue.
void CZone::ResolveGrid()
{
    const auto *simulation = dynamic_cast<const CKelvoSimulation *>(FindSimulation());
    if (!simulation || simulation->GetMode() != CKelvoSimulation::kSetUpMode)
        return;
    // The temporary holder lets go of the grid at the end of this condition, so the pointer is
    // only tested. An already registered block is not read again; just its placement is refreshed.
    if (CZoneHeldGrid(*this).get()) {
        PlaceGrid();
        return;
    }

    const QString simulationFile = simulation->GetFilePath();
    const QDir directory = QFileInfo(simulationFile).dir();
    QString absolute = GetString(kZoneAbsoluteFile, QString());
    QString relative = GetString(kZoneRelativeFile, QString());
    bool storeAbsolute = false;
    bool storeRelative = false;
    if (!absolute.isEmpty() && QFileInfo(absolute).isFile()) {
        // Without a simulation file there is no directory to be relative to, so the stored
        // relative name is kept. Otherwise it is recomputed from the absolute one, and written
        // later only if it changed.
        if (!simulationFile.isEmpty()) {
            const QString recomputed = directory.relativeFilePath(absolute);
            storeRelative = recomputed != relative;
            relative = recomputed;
        }
    } else {
        // The simulation file may have moved together with its grid.
        absolute = relative.isEmpty() ? QString() : QDir::cleanPath(directory.absoluteFilePath(relative));
        storeAbsolute = true;
    }
    if (absolute.isEmpty() || !QFileInfo(absolute).isFile()) {
        SetGridIssue(0);
        return;
    }

    const QVector<SBlockSize> blocks = ReadGridDimensions(absolute);
    const qint64 index = GetGridFileIndex();
    // The index counts from 0, so index 2 in a file of two blocks is already past the end and is
    // reported as a missing block.
    if (blocks.size() <= index) {
        SetGridIssue(0);
        return;
    }
    IVector3D fileDims;
    if (index >= 0)
        fileDims = IVector3D(blocks.at(int(index)).i, blocks.at(int(index)).j, blocks.at(int(index)).k);
    // Ranges of conditions, envelopes and crops are expressed in the stored dimensions, so a block
    // of another size is reported instead of being registered under them.
    if (fileDims != GetDimensions()) {
        SetGridIssue(1);
        return;
    }

    if (storeAbsolute)
        SetGridAbsoluteFileName(absolute);
    if (storeRelative)
        SetGridRelativeFileName(relative);
    // A new block under this zone must not stay linked by stale signatures.
    ClearCachedBytes();
    CGridManager::Instance()->AddStructuredGridFile(GetSimulationId(), GetItemId(), GetSecondaryKey(), absolute,
                                                    index, -1.0, GetDimensions(), IVector3D(1, 1, 1));
    PlaceGrid();
}

void CZone::RegisterGrid()
{
    ResolveGrid();
}

void CZone::ReloadGrid()
{
    // The old grid has to go first: ResolveGrid would otherwise find it still registered, refresh
    // its placement and return without reading the file.
    CGridManager::Instance()->RemoveItemGrids(GetSimulationId(), GetItemId(), GetSecondaryKey());
    ClearCachedBytes();
    ResolveGrid();
}

void CZone::PlaceGrid()
{
    // The transform is handed over before the handedness is read, because UpdateRightHandedness
    // asks the manager's grid for it.
    CGridManager::Instance()->SetItemTransform(GetSimulationId(), GetItemId(), STransform(GetGridTransform()));
    UpdateRightHandedness();
}

void CZone::UpdateRightHandedness()
{
    const auto *simulation = dynamic_cast<const CKelvoSimulation *>(FindSimulation());
    if (!simulation || simulation->GetBatchFlag() == 1)
        return;
    IGrid *grid = CGridManager::Instance()->GetItemGrid(GetSimulationId(), GetItemId(), -1.0);
    // Without a grid the zone counts as right-handed, the same value IsGridRightHanded falls back
    // to.
    bool rightHanded = true;
    if (grid) {
        rightHanded = grid->IsRightHanded();
        grid->Dispose();
    }
    SetBool(kZoneIsRHS, rightHanded, true);
}

// This override does not itself pass the matrix to the grid manager. ApplyToTree does so before
// calling it, so the handedness read here already reflects the new placement.
void CZone::SetGridTransform(const DMatrix4x4 &transform)
{
    CKelvoItem::SetGridTransform(transform);
    UpdateRightHandedness();
}

void CZone::ApplyToTree(const STransform &transform, bool compose)
{
    // Without compose the given matrix replaces the zone's own transform; with it, the given one
    // is multiplied in front of the stored one.
    STransform placed(transform.matrix);
    if (compose) {
        placed = STransform(GetGridTransform());
        placed.PreMultiply(transform);
    }
    CGridManager::Instance()->SetItemTransform(GetSimulationId(), GetItemId(), placed);
    SetGridTransform(placed.matrix);
    CKelvoItem::ApplyToTree(transform, compose);
}

void CZone::FlipGridAxis(int axis)
{
    CGridManager::Instance()->ToggleItemFlip(GetSimulationId(), GetItemId(), axis);
}

// Mirrors each flagged direction on its own; the dimensions stay the same throughout. The flags
// are only read, and mirroring is its own inverse, so a second call with the same flags would turn
// the condition and envelope ranges back.
void CZone::ApplyGridConvert()
{
    const IVector3D convert = GetGridConvert();
    const IVector3D dims = GetDimensions();
    for (int d = 0; d < 3; ++d) {
        if (ZoneAxisOf(convert, d) == 0)
            continue;
        const qint64 n = ZoneAxisOf(dims, d);
        for (qint64 id : GetBCIds()) {
            const qint64 face = GetBCFaceIndex(id);
            // Direction d owns faces 2d and 2d+1, so a flip swaps the pair: for d = 1, face 2
            // becomes 3 and face 3 becomes 2. Faces of the other directions keep their number and
            // have their range mirrored below.
            if (face / 2 == d)
                SetBCFaceIndex(id, int(face % 2 == 0 ? face + 1 : face - 1));
            IVector3D start = GetBCStart(id);
            IVector3D end = GetBCEnd(id);
            if (face / 2 != d) {
                // Mirroring maps index i to n - i + 1 and exchanges the two ends, which keeps
                // start below or equal to end. With n = 10, the range 2..4 becomes 7..9. The old
                // start is saved because the next line overwrites it before the end is computed.
                const qint64 oldStart = ZoneAxisOf(start, d);
                ZoneAxisOf(start, d) = n - ZoneAxisOf(end, d) + 1;
                ZoneAxisOf(end, d) = n - oldStart + 1;
            }
            SetBCStart(id, start);
            SetBCEnd(id, end);
        }
        for (qint64 id : GetEnvelopeIds()) {
            IVector3D start = GetEnvelopeStart(id);
            IVector3D end = GetEnvelopeEnd(id);
            // An envelope is a box with no face, so its range is mirrored in every flagged
            // direction, by the same formula as above.
            const qint64 oldStart = ZoneAxisOf(start, d);
            ZoneAxisOf(start, d) = n - ZoneAxisOf(end, d) + 1;
            ZoneAxisOf(end, d) = n - oldStart + 1;
            SetEnvelopeRange(id, start, end);
        }
        if (auto *simulation = dynamic_cast<CKelvoSimulation *>(FindSimulation())) {
            simulation->GetSolver().MirrorOutputRanges(GetItemId(), d);
            // The forcings on this zone hold ranges and faces in its indices.
            for (qint64 id : GetDependedItemIds()) {
                if (auto *forcing = dynamic_cast<CForcing *>(simulation->GetItem(id, -1)))
                    forcing->MirrorZoneAxis(GetItemId(), d);
            }
        }
    }
}

// ------------------------------------------------------------ options

bool CZone::GetBoolOption(const QString &group, const QString &name, bool defaultValue) const
{
    // The two-argument arg() fills both places in one pass, so a percent sign in a group or name
    // is not taken for a placeholder. Group "1D" and name "CropLimit0" give the key
    // "1D.CropLimit0".
    return GetBool(QStringLiteral("%1.%2").arg(group, name), defaultValue);
}

qint64 CZone::GetIntOption(const QString &group, const QString &name, qint64 defaultValue) const
{
    return GetInt64(QStringLiteral("%1.%2").arg(group, name), defaultValue);
}

double CZone::GetDoubleOption(const QString &group, const QString &name, double defaultValue) const
{
    return GetDouble(QStringLiteral("%1.%2").arg(group, name), defaultValue);
}

void CZone::SetBoolOption(const QString &group, const QString &name, bool value, bool defaultValue)
{
    SetBool(QStringLiteral("%1.%2").arg(group, name), value, defaultValue);
}

void CZone::SetSpatialOrder(qint64 order)
{
    SetIntOption(QStringLiteral("1D"), QStringLiteral("SpatialOrder"), order, 3);
}

void CZone::SetSpatialOrderSubType(qint64 subType)
{
    SetIntOption(QStringLiteral("1D"), QStringLiteral("SpatialOrderSubType"), subType, 3);
}

void CZone::SetIntOption(const QString &group, const QString &name, qint64 value, qint64 defaultValue)
{
    SetInt64(QStringLiteral("%1.%2").arg(group, name), value, defaultValue);
}

void CZone::SetDoubleOption(const QString &group, const QString &name, double value, double defaultValue)
{
    SetDouble(QStringLiteral("%1.%2").arg(group, name), value, defaultValue);
}

// ------------------------------------------------------------ crops

bool CZone::SetCrops(const QVector<IVector3D> &minima, const QVector<IVector3D> &maxima,
                     const QVector<qint64> &boards)
{
    // The three lists are read in parallel, so they must agree in length. The check comes before
    // any assignment, and a refused call leaves the earlier crops in place.
    if (minima.size() != maxima.size() || minima.size() != boards.size())
        return false;
    m_cropMinima = minima;
    m_cropMaxima = maxima;
    m_cropBoards = boards;
    return true;
}

void CZone::ClearCrops()
{
    m_cropMinima.clear();
    m_cropMaxima.clear();
    m_cropBoards.clear();
}

qint64 CZone::GetCropCount() const
{
    return m_cropMinima.size();
}

bool CZone::HasCrops() const
{
    // A single box set through SetCrops is counted by GetCropCount but does not make the zone a
    // cropped one.
    return GetCropCount() > 1;
}

void CZone::ComputeCrops(qint64 maxPoints)
{
    // Old crops go first, so a zone that now fits in one piece ends up with none instead of
    // keeping its former boxes.
    ClearCrops();
    bool enabled[3];
    qint64 limit[3];
    for (int d = 0; d < 3; ++d) {
        enabled[d] = GetBoolOption(kZoneOptions, QStringLiteral("EnableCropDirection%1").arg(d), true);
        limit[d] = GetIntOption(kZoneOptions, QStringLiteral("CropLimit%1").arg(d), 2);
    }
    QVector<QPair<IVector3D, IVector3D>> pieces;
    SplitBox(IVector3D(1, 1, 1), GetDimensions(), maxPoints, enabled, limit, pieces);
    // One piece means the box was small enough or could not be cut; it is the whole zone and is
    // not stored as a crop.
    if (pieces.size() < 2)
        return;
    for (const auto &piece : qAsConst(pieces)) {
        m_cropMinima.append(piece.first);
        m_cropMaxima.append(piece.second);
        m_cropBoards.append(-1);
    }
}

// With at most 30 points wanted, a box of 9 x 5 x 1 has 45 and is cut across its first direction
// at 1 + 9 / 2 = 5. The halves 1..5 and 5..9 hold 25 points each and are kept. Pieces are appended
// depth first, lower half before upper.
void CZone::SplitBox(const IVector3D &minimum, const IVector3D &maximum, qint64 maxPoints, const bool enabled[3],
                     const qint64 limit[3], QVector<QPair<IVector3D, IVector3D>> &pieces)
{
    const IVector3D size = maximum - minimum + IVector3D(1, 1, 1);
    if (size.x * size.y * size.z < maxPoints) {
        pieces.append(qMakePair(minimum, maximum));
        return;
    }
    int cut = -1;
    for (int d = 0; d < 3; ++d) {
        const qint64 n = ZoneAxisOf(size, d);
        // A direction of fewer than 3 points gives a first half as large as
        // the box itself: cutting it would never end.
        if (!enabled[d] || n < 3 || limit[d] > n / 2 + 1)
            continue;
        // The strict comparison keeps the lower direction when two are equally long, so the same
        // box always yields the same cuts.
        if (cut < 0 || n > ZoneAxisOf(size, cut))
            cut = d;
    }
    // No direction may be cut, so the box is kept whole even though it holds maxPoints points or
    // more.
    if (cut < 0) {
        pieces.append(qMakePair(minimum, maximum));
        return;
    }
    const qint64 m = ZoneAxisOf(minimum, cut) + ZoneAxisOf(size, cut) / 2;
    IVector3D firstMaximum = maximum;
    ZoneAxisOf(firstMaximum, cut) = m;
    IVector3D secondMinimum = minimum;
    ZoneAxisOf(secondMinimum, cut) = m;
    SplitBox(minimum, firstMaximum, maxPoints, enabled, limit, pieces);
    SplitBox(secondMinimum, maximum, maxPoints, enabled, limit, pieces);
}

// ------------------------------------------------------------ id upkeep

void CZone::RemoveReferencesTo(qint64 itemId)
{
    RemoveSubPack(QStringLiteral("2D.*.%1").arg(itemId));
    RemoveSubPack(QStringLiteral("Envelope.*.SubjectIdList.%1").arg(itemId));
    CKelvoItem::RemoveReferencesTo(itemId);
}

bool CZone::OffsetItemIds(qint64 delta)
{
    // The base class goes first; if it refuses the offset, the links held here are not shifted
    // either.
    if (!CKelvoItem::OffsetItemIds(delta))
        return false;
    OffsetSubPackIds(QStringLiteral("2D.*.*"), delta);
    OffsetSubPackIds(QStringLiteral("Envelope.*.SubjectIdList.*"), delta);
    // A wall's zone to interpolate from is an item id kept as a parameter.
    for (qint64 id : GetBCIds()) {
        const QString key = QStringLiteral("BC.%1.Parameter.LogiInterpZone").arg(id);
        const double zoneId = GetDouble(key, kZoneUnsetParameter);
        if (zoneId != kZoneUnsetParameter)
            SetDouble(key, zoneId + double(delta), kZoneUnsetParameter);
    }
    return true;
}

// ------------------------------------------------------------ selectables

void CZone::CreateSelectables(qint64 viewerId)
{
    // A true result means the call has been dealt with for every viewer; what follows works on one
    // viewer only.
    if (CreateSelectablesInEveryViewer(viewerId))
        return;
    IDocumentHost *host = DocumentHost::Get();
    CKelvoItem::CreateSelectables(viewerId);
    // Fetched after the base call that creates the zone's selectable. It can still be null, hence
    // the tests below.
    ISelectable *main = GetSelectable(viewerId);
    if (main) {
        main->SetCanCalculatePlaneIntersection(true);
        main->SetCanCalculateScalarExtreme(true);
        main->SetCanCalculateISOSurface(true);
    }
    QList<CFaceSelectable *> faces;
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, GetSimulationId(), GetItemId(), kFaceType)) {
        if (auto *face = dynamic_cast<CFaceSelectable *>(s))
            faces.append(face);
    }
    if (faces.isEmpty()) {
        for (int face = 0; face < 6; ++face)
            faces.append(new CFaceSelectable(kFaceType, GetSimulationId(), viewerId, GetItemId(), face, true));
    } else {
        // The zone may have grown: the max faces move to the new last index.
        for (CFaceSelectable *face : qAsConst(faces)) {
            face->SetRangeStarts(IVector3D(1, 1, 1));
            face->SetRangeEnds(GetDimensions());
            // The number is set again after the ranges so that the face takes its position from
            // the new ones.
            face->SetFaceNumber(face->GetFaceNumber());
        }
    }
    if (main) {
        for (CFaceSelectable *face : qAsConst(faces))
            main->AddChild(face, false);
    }
    // Conditions and envelopes come after the zone's own selectable because theirs hang under it,
    // and the leftovers of removed ones are deleted last.
    for (qint64 id : GetBCIds())
        CreateBCSelectables(viewerId, id);
    for (qint64 id : GetEnvelopeIds())
        CreateEnvelopeSelectables(viewerId, id);
    DeleteStaleSelectables(viewerId);
}
