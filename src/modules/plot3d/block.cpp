/*
 * Ties one block record to its grid in the grid manager and to its faces and surfaces in each
 * viewer. Grid data is fetched by simulation and item id, read and disposed again, while placement
 * changes are passed to the manager and drop the search tree. Display state travels as bytes or as
 * JSON; both are read into the same entry structs, checked as a whole and then applied by shared
 * helpers. CreateSelectables has to run for a viewer before display state with faces can be loaded
 * there, since loading does not create faces.
 */
#include "modules/plot3d/block.h"

#include "core/boundedread.h"
#include "core/displayfile.h"
#include "core/documenthost.h"
#include "core/geometryjson.h"
#include "core/itemplacement.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "grid/gridmanager.h"
#include "modules/plot3d/blockpointlocation.h"
#include "modules/plot3d/boundarysurfaceselectable.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "selectables/surfaceselectable.h"
#include "solution/solutionmanager.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace
{
const QString kGridType = QStringLiteral("#GridType");
const QString kSettingsGroup = QStringLiteral("1D");

// Shared by all blocks and not owned here. While it is null, CreateSelectables makes no faces and
// a load cannot add surfaces beyond those that exist.
IBlockSelectableMaker *g_selectableMaker = nullptr;

// One surface entry of the display bytes or the block JSON.
struct SSurfaceEntry
{
    // The axis the surface is constant in, 0 to 2. DirectionsValid has to pass before it is used
    // to pick a component.
    qint64 direction = 0;
    IVector3D positions;
    IVector3D lowest;
    IVector3D highest;
    // Filled when reading display bytes; the JSON path leaves it empty and fills the drawables
    // instead.
    QByteArray state;
    QJsonArray drawables;
};

// Display of one block face, matched to a selectable by its face number and not by its place in
// the list.
struct SFaceEntry
{
    qint64 face = 0;
    QByteArray state;
    QJsonArray drawables;
};

// Returns a reference so that Remap can write through it; every axis other than 0 and 1 selects z.
qint64 &Component(IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

qint64 ComponentOf(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// A component that named the last node of the saved size names the last
// node now; every component stays within the block's 1-based nodes.
void Remap(IVector3D &v, const IVector3D &saved, const IVector3D &current)
{
    for (int axis = 0; axis < 3; ++axis) {
        qint64 &value = Component(v, axis);
        const qint64 savedCount = ComponentOf(saved, axis);
        const qint64 count = ComponentOf(current, axis);
        // With 33 nodes saved and 65 now, 33 becomes 65 while 10 stays 10. This must come before
        // the clamp, which alone would leave 33 in the middle of the larger block.
        if (value == savedCount)
            value = count;
        // The lower bound is applied last, so the result is at least 1 even for a block without
        // nodes. With 65 nodes saved and 33 now, 40 becomes 33.
        value = std::max<qint64>(1, std::min(value, count));
    }
}

void Remap(SSurfaceEntry &entry, const IVector3D &saved, const IVector3D &current)
{
    Remap(entry.positions, saved, current);
    Remap(entry.lowest, saved, current);
    Remap(entry.highest, saved, current);
}

template <typename Kind>
QList<Kind *> SelectablesOf(const CBlock &block, qint64 viewerId, qint64 mask)
{
    QList<Kind *> found;
    IDocumentHost *host = DocumentHost::Get();
    // Without a host the list is empty, which callers treat like a viewer that shows nothing of
    // the block.
    if (!host)
        return found;
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, block.GetSimulationId(), block.GetItemId(), mask)) {
        if (auto *kind = dynamic_cast<Kind *>(s))
            found.append(kind);
    }
    return found;
}

QList<CSurfaceSelectable *> FacesOf(const CBlock &block, qint64 viewerId)
{
    return SelectablesOf<CSurfaceSelectable>(block, viewerId, CBlock::kFaceMask);
}

QList<CSurfaceSelectable *> SurfacesOf(const CBlock &block, qint64 viewerId)
{
    return SelectablesOf<CSurfaceSelectable>(block, viewerId, CBlock::kSurfaceMask);
}

// The viewers that show the simulation.
QList<qint64> ShownViewers(const IDocumentHost &host, qint64 simulationId)
{
    QList<qint64> viewers = host.GetViewersOfSimulation(simulationId);
    // In CreateSelectables and CreateBoundarySurfaces -1 means every viewer, and both call
    // themselves for each entry of this list. A -1 left in it would make them recurse without end.
    viewers.removeAll(-1);
    return viewers;
}

CSurfaceSelectable *FindFace(const QList<CSurfaceSelectable *> &faces, qint64 face)
{
    for (CSurfaceSelectable *s : faces) {
        if (s->GetFaceNumber() == face)
            return s;
    }
    return nullptr;
}
} // namespace

CBlock::CBlock()
{
    SetKind(0);
    SetSelectableType(kBlockMask);
    SetInt64(kGridType, 1, 0);
    SetNamePart(QStringLiteral("NONAME"), 0);
}

CBlock::~CBlock()
{
    // The managers keep grids and solutions under the block's ids, so they have to be released
    // here. A manager that is null is skipped, which lets a block be destroyed without one.
    if (CGridManager *grids = CGridManager::Instance())
        grids->RemoveItemGrids(GetSimulationId(), GetItemId(), GetSecondaryKey());
    if (CSolutionManager *solutions = CSolutionManager::Instance())
        solutions->RemoveItemSolutions(GetSimulationId(), GetItemId(), -1);
}

// Hands back the previous maker so that a caller can put it back later; null uninstalls. Neither
// maker is deleted here.
IBlockSelectableMaker *CBlock::InstallSelectableMaker(IBlockSelectableMaker *maker)
{
    IBlockSelectableMaker *previous = g_selectableMaker;
    g_selectableMaker = maker;
    return previous;
}

// ------------------------------------------------------------ persistence

QByteArray CBlock::Save() const
{
    return SaveWithGridFileName();
}

bool CBlock::Load(const QByteArray &bytes, double version)
{
    // Taken before loading, which may overwrite the transform; without the copy the change could
    // not be detected.
    const DMatrix4x4 before = GetGridTransform();
    if (!LoadWithGridFileName(bytes, version))
        return false;
    // Undo and redo bring back a placement the views and cuts must use too.
    if (GetGridTransform() != before)
        PlaceGrid();
    return true;
}

void CBlock::PlaceGrid()
{
    // The manager gets the new transform and the old search tree goes before the change is
    // announced, so whoever reacts to the announcement finds neither in its old state.
    CGridManager::Instance()->SetItemTransform(GetSimulationId(), GetItemId(), STransform(GetGridTransform()));
    DropSearchTree();
    AnnouncePlacementChange(*this);
}

bool CBlock::LoadExtraData(const CItem *source)
{
    // No source, or the block itself, counts as success and changes nothing.
    if (!source || source == this)
        return true;
    SetSubPack(kSettingsGroup, source->GetSubPack(kSettingsGroup));
    SetNamePart(source->GetNamePart(0), 0);
    // Settings and name can come from any item, but boundary faces only from another block.
    // Setting them also makes the next CreateBoundarySurfaces rebuild.
    if (const auto *block = dynamic_cast<const CBlock *>(source))
        SetBoundaryFaces(block->GetBoundaryFaces());
    return true;
}

QByteArray CBlock::SaveExtraData() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Holds only the settings group and the first name part; the boundary faces are not in these
    // bytes.
    out << GetSubPack(kSettingsGroup).Save() << GetNamePart(0);
    return bytes;
}

// ------------------------------------------------------------- grid access

namespace
{
// A count of the block's grid at the default time, 0 without one.
qint64 CountOfGrid(const CBlock &block, qint64 (IGrid::*count)() const)
{
    // The count is read before Dispose, since the grid must not be used afterwards. The member
    // pointer lets the point and cell counts share this fetch and release.
    IGrid *grid = CGridManager::Instance()->GetGrid(block.GetSimulationId(), block.GetItemId(), -1, -1.0);
    if (!grid)
        return 0;
    const qint64 value = (grid->*count)();
    grid->Dispose();
    return value;
}
} // namespace

qint64 CBlock::GetPointCount() const
{
    return CountOfGrid(*this, &IGrid::GetPointCount);
}

qint64 CBlock::GetCellCount() const
{
    return CountOfGrid(*this, &IGrid::GetCellCount);
}

QByteArray CBlock::GetGridSignature()
{
    if (!m_gridSignature.isEmpty())
        return m_gridSignature;
    IGrid *grid = CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, -1.0);
    // Returns the empty signature without filling the cache, so a later call tries again once a
    // grid exists.
    if (!grid)
        return m_gridSignature;
    const IVector3D dims = GetDimensions();
    const QVector<IVector3D> samples = grid->GetSampleIndices();
    QVector<double> distances;
    distances.reserve(samples.size());
    if (!samples.isEmpty()) {
        const DVector3D first = grid->GetPoint(samples.first());
        for (const IVector3D &sample : samples) {
            const DVector3D d = grid->GetPoint(sample) - first;
            // Squared distances from the first sample do not depend on where the block stands:
            // points (0,0,0) and (3,4,0) give 0 and 25, and still do after a shift by 10. Flooring
            // to a step absorbs small rounding differences.
            distances.append(FloorToSignatureStep(d.x * d.x + d.y * d.y + d.z * d.z));
        }
    }
    grid->Dispose();
    QDataStream out(&m_gridSignature, QIODevice::WriteOnly);
    // The dimensions and the number of distances lead the values, so blocks of different size
    // differ even if their distances agree.
    out << dims.x << dims.y << dims.z << qint32(distances.size());
    for (double value : distances)
        out << value;
    return m_gridSignature;
}

QByteArray CBlock::GetGridFingerprint()
{
    if (!m_gridFingerprint.isEmpty())
        return m_gridFingerprint;
    // Fetched before the grid below, because GetGridSignature obtains and disposes a grid of its
    // own.
    const QByteArray signature = GetGridSignature();
    IGrid *grid = CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, -1.0);
    if (!grid)
        return m_gridFingerprint;
    const QVector<DVector3D> points = grid->GetSamplePoints();
    grid->Dispose();
    QDataStream out(&m_gridFingerprint, QIODevice::WriteOnly);
    out << signature;
    for (const DVector3D &p : points) {
        for (double value : {p.x, p.y, p.z})
            out << FloorToSignatureStep(value);
    }
    return m_gridFingerprint;
}

void CBlock::ClearCachedBytes()
{
    CItem::ClearCachedBytes();
    // Only the fingerprint is dropped, as it holds coordinates. The signature stays cached, since
    // its distances survive a move or a rotation.
    m_gridFingerprint.clear();
}

void CBlock::ApplyToTree(const STransform &transform, bool compose)
{
    STransform placed(transform.matrix);
    // When composing, the new transform is applied on top of the current one, otherwise it
    // replaces it. For a block shifted by 1, a shift by 2 gives 3 when composed and 2 when not.
    if (compose) {
        placed = STransform(GetGridTransform());
        placed.PreMultiply(transform);
    }
    CGridManager::Instance()->SetItemTransform(GetSimulationId(), GetItemId(), placed);
    // Manager and record must hold the same matrix; PlaceGrid later passes the record's to the
    // manager.
    SetGridTransform(placed.matrix);
    DropSearchTree();
    CItem::ApplyToTree(transform, compose);
}

void CBlock::FlipGridAxis(int axis)
{
    // A toggle, so a second call for the same axis undoes the first. The record's grid transform
    // is not touched, but the search tree was built for the old orientation and has to go.
    CGridManager::Instance()->ToggleItemFlip(GetSimulationId(), GetItemId(), axis);
    DropSearchTree();
}

// ------------------------------------------------------------- selectables

void CBlock::CreateSelectables(qint64 viewerId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    if (viewerId == -1) {
        for (qint64 viewer : ShownViewers(*host, GetSimulationId()))
            CreateSelectables(viewer);
        return;
    }
    CItem::CreateSelectables(viewerId);
    // Looked up only after the base class has had its chance to create it. It can still be null,
    // in which case the faces are made or updated but not attached.
    ISelectable *main = GetSelectable(viewerId);
    if (main) {
        main->SetCanCalculatePlaneIntersection(true);
        main->SetCanCalculateScalarExtreme(true);
        main->SetCanCalculateISOSurface(true);
    }
    QList<CSurfaceSelectable *> faces = FacesOf(*this, viewerId);
    // Faces are made only when the viewer has none, so a repeated call updates the existing ones
    // and does not add another six.
    if (faces.isEmpty() && g_selectableMaker) {
        for (int face = 0; face < 6; ++face) {
            if (CSurfaceSelectable *s = g_selectableMaker->MakeFace(GetSimulationId(), viewerId, GetItemId(), face))
                faces.append(s);
        }
    } else {
        // The block may have changed size: odd faces move to the new last node.
        for (CSurfaceSelectable *s : faces) {
            // The ranges must be set before the face number: setting the same number again places
            // the face by the new ranges.
            s->SetRangeStarts(IVector3D(1, 1, 1));
            s->SetRangeEnds(GetDimensions());
            s->SetFaceNumber(s->GetFaceNumber());
        }
    }
    if (main) {
        for (CSurfaceSelectable *s : faces)
            main->AddChild(s, false);
    }
    // Comes last because boundary surfaces take the main selectable as their parent and are not
    // built without it.
    CreateBoundarySurfaces(viewerId);
}

// --------------------------------------------------------- boundary faces

bool CBlock::AppendBoundaryFace(const SBoundaryFace &face)
{
    // Applying the same file again must not draw every boundary twice.
    if (m_boundaryFaceSet.contains(face))
        return false;
    // The set answers the duplicate test and the list keeps the order, so both have to change
    // together. Clearing the built viewers only marks them; the surfaces change at the next
    // CreateBoundarySurfaces.
    m_boundaryFaceSet.insert(face);
    m_boundaryFaces.append(face);
    m_boundaryBuiltViewers.clear();
    return true;
}

void CBlock::SetBoundaryFaces(const QList<SBoundaryFace> &faces)
{
    m_boundaryFaces = faces;
    // Rebuilt from the list so that AppendBoundaryFace refuses faces that came in this way.
    m_boundaryFaceSet = QSet<SBoundaryFace>(faces.begin(), faces.end());
    m_boundaryBuiltViewers.clear();
}

void CBlock::CreateBoundarySurfaces(qint64 viewerId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    if (viewerId == -1) {
        for (qint64 viewer : ShownViewers(*host, GetSimulationId()))
            CreateBoundarySurfaces(viewer);
        return;
    }
    ISelectable *main = GetSelectable(viewerId);
    // A viewer without a main selectable is not marked as built, so a later call can still build
    // its surfaces. For a marked viewer this test makes repeated calls harmless to the surfaces
    // already there.
    if (m_boundaryBuiltViewers.contains(viewerId) || !main)
        return;
    // A rebuild replaces the surfaces of the earlier list.
    const QList<ISelectable *> earlier = host->GetSelectablesOfSubItem(viewerId, GetSimulationId(), GetItemId(),
                                                                       kBoundaryMask);
    for (ISelectable *s : earlier) {
        // The mask alone does not settle the type, so only real boundary surfaces are deleted.
        if (dynamic_cast<CBoundarySurfaceSelectable *>(s))
            host->DeleteSelectable(s, true);
    }
    // Placed after the deletion, so that emptying the list also removes what was drawn from it.
    if (m_boundaryFaces.isEmpty())
        return;
    m_boundaryBuiltViewers.insert(viewerId);
    ISimulation *simulation = FindSimulation();
    // Also false when no simulation is found, which keeps the call on the pointer in the loop from
    // being reached with null.
    const bool structured = dynamic_cast<CPlot3DSimulation *>(simulation) != nullptr;
    for (const SBoundaryFace &face : qAsConst(m_boundaryFaces)) {
        // Entries that are not faces stay in the list but are not drawn.
        if (!face.isFace)
            continue;
        auto *surface = new CBoundarySurfaceSelectable(
            kBoundaryMask, GetSimulationId(), viewerId, GetItemId(), face.GetConstantDirection(),
            face.GetConstantIndex(), IVector3D(face.imin, face.jmin, face.kmin),
            IVector3D(face.imax, face.jmax, face.kmax), true);
        surface->SetName(face.name);
        // An interior plane keeps the index it was built at.
        if (face.face >= 0)
            surface->SetFaceNumber(face.face);
        if (!face.label.isEmpty())
            surface->SetLabels(face.label, face.detail);
        surface->SetParent(main, true);
        host->UpdateSelectable(surface);
        // A hidden surface gets no default display type; only visible ones in a Plot3D simulation
        // do.
        if (!face.visible)
            surface->SetVisible(false, false);
        else if (structured)
            simulation->SetDefaultDisplayType(surface);
    }
}

// ----------------------------------------------------------- display bytes

QByteArray CBlock::SaveDisplayState(qint64 viewerId) const
{
    // The state belongs to one viewer, so the value for all viewers yields no bytes.
    if (viewerId == -1)
        return QByteArray();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Written first because loading needs the saved size to carry positions over to a block of
    // another size. The order and widths of everything below must match LoadDisplayState.
    out << GetDimensions();
    const QList<CSurfaceSelectable *> faces = FacesOf(*this, viewerId);
    out << qint64(faces.size());
    for (const CSurfaceSelectable *s : faces)
        out << s->GetFaceNumber() << s->SaveState();
    const QList<CSurfaceSelectable *> surfaces = SurfacesOf(*this, viewerId);
    out << qint64(surfaces.size());
    for (const CSurfaceSelectable *s : surfaces) {
        // Widened to 64 bits because the reader takes the direction as a qint64.
        out << qint64(s->GetDirection());
        out << s->GetPositions() << s->GetRangeStart() << s->GetRangeEnd();
        out << s->SaveState();
    }
    return bytes;
}

namespace
{
// A count read from the stream, bounded by the bytes left for entries of at
// least minBytes each.
bool ReadBlockCount(QDataStream &in, qint64 minBytes, qint64 &count)
{
    in >> count;
    if (in.status() != QDataStream::Ok)
        return false;
    // Keeps a damaged count from causing a huge allocation: with 120 bytes left and at least 12
    // per entry, no more than 10 are accepted. Dividing the bytes, and not multiplying the count,
    // avoids overflow. Without a device only a count of 0 passes.
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    return count >= 0 && count <= left / minBytes;
}

// Reuses the n-th surface or makes one, then places it and hands it its
// display; false when no surface can be made or it refuses its display.
template <typename Apply>
bool ApplySurfaces(const CBlock &block, qint64 viewerId, const QVector<SSurfaceEntry> &entries, Apply &&apply,
                   IBlockSelectableMaker *maker)
{
    // A list taken before any change, so the indices used for reuse and for deletion stay valid
    // while surfaces are added or removed.
    const QList<CSurfaceSelectable *> existing = SurfacesOf(block, viewerId);
    for (int e = 0; e < entries.size(); ++e) {
        const SSurfaceEntry &entry = entries.at(e);
        const int direction = int(entry.direction);
        CSurfaceSelectable *s = nullptr;
        if (e < existing.size()) {
            s = existing.at(e);
            s->SetDirection(direction);
            s->SetRangeStarts(entry.lowest);
            s->SetRangeEnds(entry.highest);
        } else if (maker) {
            // The constant index of a new surface is the component of its positions along its
            // direction; for direction 1 and positions (5, 8, 2) that is 8.
            s = maker->MakeSurface(block.GetSimulationId(), viewerId, block.GetItemId(), direction,
                                   ComponentOf(entry.positions, direction), entry.lowest,
                                   entry.highest);
        }
        // Stops in the middle: surfaces handled before this one keep their new state and surplus
        // ones are not deleted.
        if (!s)
            return false;
        s->SetPositions(entry.positions);
        if (!apply(s, entry))
            return false;
    }
    // Surplus surfaces go, the last first.
    IDocumentHost *host = DocumentHost::Get();
    // With five existing surfaces and three entries, index 4 is deleted and then index 3.
    for (int n = existing.size() - 1; n >= entries.size() && host; --n)
        host->DeleteSelectable(existing.at(n), true);
    return true;
}

// Run on the full value before it is narrowed to int, so a large number cannot turn into a valid
// axis.
bool DirectionsValid(const QVector<SSurfaceEntry> &entries)
{
    return std::all_of(entries.begin(), entries.end(),
                       [](const SSurfaceEntry &e) { return e.direction >= 0 && e.direction <= 2; });
}

// True only if each saved face has a selectable in the viewer, which lets the callers use the
// result of FindFace without a null test.
bool FacesPresent(const QList<CSurfaceSelectable *> &faces, const QVector<SFaceEntry> &entries)
{
    return std::all_of(entries.begin(), entries.end(),
                       [&faces](const SFaceEntry &e) { return FindFace(faces, e.face) != nullptr; });
}
} // namespace

bool CBlock::LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version)
{
    if (viewerId == -1)
        return false;
    // Everything is read and checked before any selectable changes.
    QDataStream in(bytes);
    IVector3D saved;
    in >> saved;
    qint64 faceCount = 0;
    // A face takes at least 12 bytes: 8 for its number and 4 for the length in front of its state.
    if (!ReadBlockCount(in, 8 + 4, faceCount))
        return false;
    QVector<SFaceEntry> faceEntries(static_cast<int>(faceCount));
    for (SFaceEntry &entry : faceEntries) {
        in >> entry.face;
        if (!BoundedRead::Bytes(in, entry.state))
            return false;
    }
    qint64 surfaceCount = 0;
    // Each surface becomes a selectable.
    if (!ReadBlockCount(in, 8 + 3 * 24 + 4, surfaceCount) || surfaceCount > DisplayFile::kMaxListEntries)
        return false;
    QVector<SSurfaceEntry> surfaceEntries(static_cast<int>(surfaceCount));
    for (SSurfaceEntry &entry : surfaceEntries) {
        in >> entry.direction;
        in >> entry.positions >> entry.lowest >> entry.highest;
        if (!BoundedRead::Bytes(in, entry.state))
            return false;
    }
    const QList<CSurfaceSelectable *> faces = FacesOf(*this, viewerId);
    // The stream status is tested as well, because a read past the end does not stop the loops
    // above but leaves the stream in an error state.
    if (in.status() != QDataStream::Ok || !DirectionsValid(surfaceEntries) || !FacesPresent(faces, faceEntries))
        return false;

    for (const SFaceEntry &entry : faceEntries) {
        // From here on selectables change, and a refusal leaves the faces before this one with
        // their new state.
        if (!FindFace(faces, entry.face)->LoadState(entry.state, version))
            return false;
    }
    // Only surfaces need remapping; faces are identified by number and carry no node indices in
    // their entry.
    const IVector3D current = GetDimensions();
    for (SSurfaceEntry &entry : surfaceEntries)
        Remap(entry, saved, current);
    return ApplySurfaces(
        *this, viewerId, surfaceEntries,
        [version](CSurfaceSelectable *s, const SSurfaceEntry &entry) { return s->LoadState(entry.state, version); },
        g_selectableMaker);
}

// --------------------------------------------------------------- block JSON

QJsonObject CBlock::ToJson(qint64 viewerId) const
{
    QJsonObject object;
    // An empty object stands for no single viewer; a viewer without faces or surfaces still gets
    // the dimensions and two empty arrays.
    if (viewerId == -1)
        return object;
    object.insert(QStringLiteral("dimensions"), IVector3DToJson(GetDimensions()));
    QJsonArray faces;
    for (const CSurfaceSelectable *s : FacesOf(*this, viewerId)) {
        QJsonObject face;
        // JSON numbers are doubles, so integers are converted here and truncated back in FromJson.
        face.insert(QStringLiteral("face"), double(s->GetFaceNumber()));
        face.insert(QStringLiteral("drawables"), s->DrawablesToJson());
        faces.append(face);
    }
    object.insert(QStringLiteral("faces"), faces);
    QJsonArray surfaces;
    for (const CSurfaceSelectable *s : SurfacesOf(*this, viewerId)) {
        QJsonObject surface;
        surface.insert(QStringLiteral("constantDirection"), double(s->GetDirection()));
        surface.insert(QStringLiteral("constantValue"), IVector3DToJson(s->GetPositions()));
        surface.insert(QStringLiteral("ijkMin"), IVector3DToJson(s->GetRangeStart()));
        surface.insert(QStringLiteral("ijkMax"), IVector3DToJson(s->GetRangeEnd()));
        surface.insert(QStringLiteral("drawables"), s->DrawablesToJson());
        surfaces.append(surface);
    }
    object.insert(QStringLiteral("surfaces"), surfaces);
    return object;
}

bool CBlock::FromJson(const QJsonObject &json, qint64 viewerId, double version)
{
    if (viewerId == -1)
        return false;
    // Needed by Remap below, as in the byte format, to tell which components named the last node
    // when the JSON was written.
    const IVector3D saved = IVector3DFromJson(json.value(QStringLiteral("dimensions")).toArray());
    QVector<SFaceEntry> faceEntries;
    for (const QJsonValue &value : json.value(QStringLiteral("faces")).toArray()) {
        const QJsonObject face = value.toObject();
        SFaceEntry entry;
        // A missing or non-numeric face number becomes 0 and so addresses face 0; a missing
        // direction below likewise means axis 0.
        entry.face = TruncatedJsonNumber(face.value(QStringLiteral("face")).toDouble(0.0));
        entry.drawables = face.value(QStringLiteral("drawables")).toArray();
        faceEntries.append(entry);
    }
    QVector<SSurfaceEntry> surfaceEntries;
    for (const QJsonValue &value : json.value(QStringLiteral("surfaces")).toArray()) {
        const QJsonObject surface = value.toObject();
        SSurfaceEntry entry;
        entry.direction = TruncatedJsonNumber(surface.value(QStringLiteral("constantDirection")).toDouble(0.0));
        entry.positions = IVector3DFromJson(surface.value(QStringLiteral("constantValue")).toArray());
        entry.lowest = IVector3DFromJson(surface.value(QStringLiteral("ijkMin")).toArray());
        entry.highest = IVector3DFromJson(surface.value(QStringLiteral("ijkMax")).toArray());
        entry.drawables = surface.value(QStringLiteral("drawables")).toArray();
        surfaceEntries.append(entry);
    }
    const QList<CSurfaceSelectable *> faces = FacesOf(*this, viewerId);
    // All entries are collected before this test, so a bad direction or an absent face rejects the
    // JSON while the viewer is still unchanged.
    if (!DirectionsValid(surfaceEntries) || !FacesPresent(faces, faceEntries))
        return false;

    for (const SFaceEntry &entry : faceEntries) {
        if (!FindFace(faces, entry.face)->DrawablesFromJson(entry.drawables, version))
            return false;
    }
    const IVector3D current = GetDimensions();
    for (SSurfaceEntry &entry : surfaceEntries)
        Remap(entry, saved, current);
    return ApplySurfaces(
        *this, viewerId, surfaceEntries,
        [version](CSurfaceSelectable *s, const SSurfaceEntry &entry) {
            // The only difference from the byte path: the surface takes its display from the
            // drawables array. Placement, reuse and removal of surplus surfaces are the same.
            return s->DrawablesFromJson(entry.drawables, version);
        },
        g_selectableMaker);
}
