#include "modules/kelvo/items/integrators.h"

#include "core/debuglog.h"
#include "core/documenthost.h"
#include "core/namelists.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "core/subpackids.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/model/optiontable.h"
#include "selectables/vertexselectable.h"

#include <QTextStream>

#include <algorithm>

namespace
{
const QString kIntegratorTypeKey = QStringLiteral("IntegratorType");
const QString kIntegratorSubTypeKey = QStringLiteral("IntegratorSubType");
const QString kSubjectGroup = QStringLiteral("Subject");
const QString kVertexXYZ = QStringLiteral("1D.XYZ");
// Lowest index of a zone and the default for both ends of a subject's range.
const IVector3D kSubjectCorner(1, 1, 1);
constexpr qint64 kSubjectDefaultFace = 4;
// Index of the one quantity whose line carries a wall word.
constexpr qint64 kForceIntegrator = 0;
constexpr qint64 kInviscidEquationSet = 0;

// Subject 3 with "Face" gives "Subject.3.Face"; RemoveSubject drops everything under "Subject.3".
QString SubjectKey(qint64 subjectId, const QString &name)
{
    return QStringLiteral("%1.%2.%3").arg(kSubjectGroup).arg(subjectId).arg(name);
}

qint64 SubjectAxis(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Refers into v, so SubjectRangeInCrop can change its caller's range one direction at a time.
qint64 &SubjectAxisRef(IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// "i = 3, 7 " parts of the directions in the face where the range is not
// the whole block of the given size.
QString SubjectRangeText(qint64 face, const IVector3D &minimum, const IVector3D &maximum, const IVector3D &size)
{
    static const char *const letters[3] = {"i", "j", "k"};
    QString text;
    for (int axis = 0; axis < 3; ++axis) {
        // The direction normal to the face is fixed by the face word and is not written.
        if (face / 2 == axis)
            continue;
        const qint64 from = SubjectAxis(minimum, axis);
        const qint64 to = SubjectAxis(maximum, axis);
        // With size 33, a range 1 to 33 adds nothing and 5 to 33 adds "i = 5, 33 ". The trailing
        // blank separates it from the next part.
        if (from != 1 || to != SubjectAxis(size, axis))
            text += FillInputLine(QStringLiteral("%1 = %2, %3 "), {QLatin1String(letters[axis]),
                                                                   FormatInputInteger(from), FormatInputInteger(to)});
    }
    return text;
}

// A left-handed zone is read by the solver with I reversed ("-zone cnv.i"),
// as its boundary conditions are written: the I range is reversed within the
// block (or crop) of the given I size and the two I faces swap.
qint64 MirroredSubjectFace(qint64 face, bool rightHanded)
{
    // The last bit picks the end, so face 0 becomes 1 and 1 becomes 0, while faces 2 to 5 pass
    // through. Callers check the face first: -1 / 2 is also 0.
    return (!rightHanded && face / 2 == 0) ? (face ^ 1) : face;
}

void MirrorSubjectRange(IVector3D &minimum, IVector3D &maximum, qint64 sizeI, bool rightHanded)
{
    if (rightHanded)
        return;
    // The old start is kept because minimum.x is replaced before maximum.x is computed. With sizeI
    // 9, a range 2 to 4 becomes 6 to 8, still in rising order.
    const qint64 from = minimum.x;
    minimum.x = sizeI - maximum.x + 1;
    maximum.x = sizeI - from + 1;
}

// The subject's range made local to one crop box; false when the region
// lies off the box: the box must hold the zone's face plane and share more
// than an edge with the range in the other directions.
bool SubjectRangeInCrop(qint64 face, const IVector3D &dims, const IVector3D &boxMin, const IVector3D &boxMax,
                        IVector3D &minimum, IVector3D &maximum)
{
    const int faceAxis = int(face / 2);
    // An even face lies at index 1, an odd one at the zone's full dimension. The zone's dims are
    // used, not the box's, since a crop's own end is not a face of the zone.
    const qint64 plane = face % 2 == 0 ? 1 : SubjectAxis(dims, faceAxis);
    if (plane < SubjectAxis(boxMin, faceAxis) || plane > SubjectAxis(boxMax, faceAxis))
        return false;
    for (int axis = 0; axis < 3; ++axis) {
        // These write straight into the caller's range, and a later direction may still return
        // false. The caller therefore passes fresh copies for each crop and drops them on false.
        qint64 &from = SubjectAxisRef(minimum, axis);
        qint64 &to = SubjectAxisRef(maximum, axis);
        const qint64 low = SubjectAxis(boxMin, axis);
        const qint64 high = SubjectAxis(boxMax, axis);
        if (axis != faceAxis) {
            // Range 3 to 7 on a box 5 to 9 is cut to 5 to 7 and becomes 1 to 3 below. Range 1 to 5
            // meets that box only at 5 and is left to the neighbour.
            const qint64 clippedFrom = std::max(from, low);
            const qint64 clippedTo = std::min(to, high);
            if (clippedFrom > clippedTo)
                return false;
            // Crops share their cut planes: a range that only touches a box
            // belongs to its neighbour, unless the range or box is flat.
            if (clippedFrom == clippedTo && from != to && low != high)
                return false;
            from = clippedFrom;
            to = clippedTo;
        }
        // The normal direction is shifted without being cut; SubjectRangeText skips it anyway.
        from = from - low + 1;
        to = to - low + 1;
    }
    return true;
}

void LogLeftOutSubject(const CIntegrator &integrator, qint64 subjectId, const QString &why)
{
    CDebugLog::Instance()->Log(QStringLiteral("Kelvo input file: subject %1 of integrator \"%2\" %3; it is left out")
                                   .arg(QString::number(subjectId), InputCommentText(integrator.GetFullName()), why),
                               1);
}
} // namespace

// ------------------------------------------------------------ integrator

CIntegrator::CIntegrator()
{
    SetKind(kIntegratorKind);
    SetSelectableType(kIntegratorType);
}

qint64 CIntegrator::GetIntegratorType() const
{
    return GetInt64(kIntegratorTypeKey, 0);
}

void CIntegrator::SetIntegratorType(qint64 type)
{
    SetInt64(kIntegratorTypeKey, type, 0);
}

// The default, 2, leaves the wall word to the simulation's equation set when the input is written.
qint64 CIntegrator::GetIntegratorSubType() const
{
    return GetInt64(kIntegratorSubTypeKey, 2);
}

void CIntegrator::SetIntegratorSubType(qint64 subType)
{
    SetInt64(kIntegratorSubTypeKey, subType, 2);
}

QVector<qint64> CIntegrator::GetSubjectIds() const
{
    return GetSubPackIds(kSubjectGroup);
}

qint64 CIntegrator::AddSubject()
{
    // A negative id means none could be taken; nothing is stored then.
    const qint64 id = TakeNewSubPackId(*this, kSubjectGroup);
    if (id < 0)
        return -1;
    // The only value this method itself stores under the new id. Zone, face and range go on
    // reading as their defaults until SetSubject or the other setters fill them.
    SetDouble(SubjectKey(id, QStringLiteral("Junk")), 1.0, kInputValueUnset);
    return id;
}

void CIntegrator::RemoveSubject(qint64 subjectId)
{
    // An id that is not listed is ignored.
    if (GetSubjectIds().contains(subjectId))
        RemoveSubPack(QStringLiteral("%1.%2").arg(kSubjectGroup).arg(subjectId));
}

qint64 CIntegrator::GetSubjectZoneId(qint64 subjectId) const
{
    return GetInt64(SubjectKey(subjectId, QStringLiteral("ZoneId")), -1);
}

qint64 CIntegrator::GetSubjectFace(qint64 subjectId) const
{
    return GetInt64(SubjectKey(subjectId, QStringLiteral("Face")), kSubjectDefaultFace);
}

IVector3D CIntegrator::GetSubjectIJKMin(qint64 subjectId) const
{
    return GetIVector3D(SubjectKey(subjectId, QStringLiteral("IJKMin")), kSubjectCorner);
}

IVector3D CIntegrator::GetSubjectIJKMax(qint64 subjectId) const
{
    return GetIVector3D(SubjectKey(subjectId, QStringLiteral("IJKMax")), kSubjectCorner);
}

// Null stands for several cases alike: no simulation, no zone chosen, an id that names no item, or
// an item of another kind. Callers need only the one test.
CZone *CIntegrator::GetSubjectZone(qint64 subjectId) const
{
    const ISimulation *simulation = FindSimulation();
    const qint64 zoneId = GetSubjectZoneId(subjectId);
    if (!simulation || zoneId == -1)
        return nullptr;
    CItem *item = simulation->GetItem(zoneId, -1);
    if (!item || item->GetKind() != kZoneKind)
        return nullptr;
    return dynamic_cast<CZone *>(item);
}

void CIntegrator::SetSubject(qint64 subjectId, qint64 zoneId, qint64 face, const IVector3D &minimum,
                             const IVector3D &maximum)
{
    // A subject already on this zone keeps its face and range, whatever is passed. SetSubjectFace
    // and SetSubjectRange change those.
    if (GetSubjectZoneId(subjectId) == zoneId || !FindSimulation())
        return;
    SetInt64(SubjectKey(subjectId, QStringLiteral("ZoneId")), zoneId, -1);
    SetInt64(SubjectKey(subjectId, QStringLiteral("Face")), face, kSubjectDefaultFace);
    SetIVector3D(SubjectKey(subjectId, QStringLiteral("IJKMin")), minimum, kSubjectCorner);
    SetIVector3D(SubjectKey(subjectId, QStringLiteral("IJKMax")), maximum, kSubjectCorner);
}

void CIntegrator::SetSubjectZone(qint64 subjectId, qint64 zoneId)
{
    const ISimulation *simulation = FindSimulation();
    if (GetSubjectZoneId(subjectId) == zoneId || !simulation)
        return;
    // An id that names no item is still stored, with the range reduced to 1,1,1. The face is
    // carried over from the previous zone.
    const CItem *zone = zoneId == -1 ? nullptr : simulation->GetItem(zoneId, -1);
    SetSubject(subjectId, zoneId, GetSubjectFace(subjectId), kSubjectCorner,
               zone ? zone->GetDimensions() : kSubjectCorner);
}

void CIntegrator::SetSubjectFace(qint64 subjectId, qint64 face)
{
    if (GetSubjectFace(subjectId) != face)
        SetInt64(SubjectKey(subjectId, QStringLiteral("Face")), face, kSubjectDefaultFace);
}

void CIntegrator::SetSubjectRange(qint64 subjectId, const IVector3D &minimum, const IVector3D &maximum)
{
    // A change at either end stores both.
    if (GetSubjectIJKMin(subjectId) == minimum && GetSubjectIJKMax(subjectId) == maximum)
        return;
    SetIVector3D(SubjectKey(subjectId, QStringLiteral("IJKMin")), minimum, kSubjectCorner);
    SetIVector3D(SubjectKey(subjectId, QStringLiteral("IJKMax")), maximum, kSubjectCorner);
}

bool CIntegrator::WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds)
{
    Q_UNUSED(excludedIds)
    const auto *simulation = dynamic_cast<const CKelvoSimulation *>(FindSimulation());
    // The solver settings needed for the wall word come from the Kelvo simulation, so an item
    // outside one cannot be written.
    if (!simulation)
        return false;
    const qint64 type = GetIntegratorType();
    const QString keyword = StoredOptionText(GetIntegratorTypeKeywords(), type,
                                             QStringLiteral("integrator \"%1\" %2")
                                                 .arg(InputCommentText(GetFullName()), kIntegratorTypeKey));
    // A quantity the solver does not know leaves the integrator out whole.
    if (keyword.isEmpty())
        return true;

    // Sub type 0 gives impermeable, and 2 follows the equation set: impermeable for set 0, noslip
    // otherwise. Any other value, such as 1, stays at noslip.
    QString wall = QStringLiteral(" noslip ");
    const qint64 subType = GetIntegratorSubType();
    if (subType == 0)
        wall = QStringLiteral(" impermeable ");
    else if (subType == 2 && simulation->GetSolver().GetEquationSet() == kInviscidEquationSet)
        wall = QStringLiteral(" impermeable ");

    stream << "-" << keyword << " " << GetSolverName(-1);
    // The wall text brings its own blanks on both sides.
    if (type == kForceIntegrator)
        stream << wall;
    stream << "\n";
    // Skipped subjects do not affect the result; the integrator's line stays even when none of
    // them could be written.
    for (qint64 subjectId : GetSubjectIds())
        WriteSubjectLines(stream, subjectId);
    return true;
}

bool CIntegrator::WritesNoRegion() const
{
    bool known = false;
    OptionAt(GetIntegratorTypeKeywords(), GetIntegratorType(), &known);
    // An unknown quantity writes nothing whatever, not even the integrator's line, so it does not
    // count as one written without a region.
    if (!known)
        return false;
    const qint64 faces = GetBlockFaceNames().size();
    for (qint64 subjectId : GetSubjectIds()) {
        const qint64 face = GetSubjectFace(subjectId);
        // One subject with a real zone and a known face settles it. With no subjects at all the
        // loop is empty and the answer is true.
        if (GetSubjectZone(subjectId) && face >= 0 && face < faces)
            return false;
    }
    return true;
}

bool CIntegrator::OffsetItemIds(qint64 delta)
{
    const QVector<qint64> subjectIds = GetSubjectIds();
    // New ids are gathered here first, so an overflow at the last subject leaves the earlier ones
    // unchanged. With delta 100, zone 4 becomes 104 and -1 stays.
    QVector<qint64> zoneIds;
    zoneIds.reserve(subjectIds.size());
    for (qint64 subjectId : subjectIds) {
        qint64 zoneId = GetSubjectZoneId(subjectId);
        if (zoneId != -1 && __builtin_add_overflow(zoneId, delta, &zoneId))
            return false;
        zoneIds.append(zoneId);
    }
    // The base checks its own ids before changing any; the subjects follow
    // only when it succeeded.
    if (!CKelvoItem::OffsetItemIds(delta))
        return false;
    // zoneIds holds an entry for each subject, unset ones included, so the same n fits both lists.
    for (int n = 0; n < subjectIds.size(); ++n)
        SetInt64(SubjectKey(subjectIds.at(n), QStringLiteral("ZoneId")), zoneIds.at(n), -1);
    return true;
}

void CIntegrator::WriteSubjectLines(QTextStream &stream, qint64 subjectId) const
{
    const CZone *zone = GetSubjectZone(subjectId);
    // Reached also when the zone was never chosen; the log then shows id -1.
    if (!zone) {
        LogLeftOutSubject(*this, subjectId,
                          QStringLiteral("names zone id %1, which is no zone").arg(GetSubjectZoneId(subjectId)));
        return;
    }
    const qint64 face = GetSubjectFace(subjectId);
    const QStringList &faceNames = GetBlockFaceNames();
    // Guards the at() below and the division of the face into axis and end.
    if (face < 0 || face >= faceNames.size()) {
        LogLeftOutSubject(*this, subjectId, QStringLiteral("names face %1, which is none").arg(face));
        return;
    }
    const bool rightHanded = zone->IsGridRightHanded();
    // Only the word is mirrored. The face itself stays as stored, because the crop boxes it is
    // tested against are in the zone's own indices.
    const QString faceWord = faceNames.at(int(MirroredSubjectFace(face, rightHanded))).toLower();
    const IVector3D minimum = GetSubjectIJKMin(subjectId);
    const IVector3D maximum = GetSubjectIJKMax(subjectId);
    const IVector3D dims = zone->GetDimensions();

    if (!zone->HasCrops()) {
        IVector3D written[2] = {minimum, maximum};
        MirrorSubjectRange(written[0], written[1], dims.x, rightHanded);
        stream << "\t" << zone->GetSolverName(-1) << " " << faceWord << " "
               << SubjectRangeText(face, written[0], written[1], dims) << "\n";
        return;
    }
    // The file knows a cropped zone only by its crops' names and indices.
    const QVector<IVector3D> cropMinima = zone->GetCropMinima();
    const QVector<IVector3D> cropMaxima = zone->GetCropMaxima();
    bool written = false;
    // The list position c is also the crop number given to GetSolverName. A region that spans
    // several crops gives a line for each.
    for (int c = 0; c < cropMinima.size() && c < cropMaxima.size(); ++c) {
        IVector3D localMin = minimum;
        IVector3D localMax = maximum;
        if (!SubjectRangeInCrop(face, dims, cropMinima.at(c), cropMaxima.at(c), localMin, localMax))
            continue;
        const IVector3D &low = cropMinima.at(c);
        const IVector3D &high = cropMaxima.at(c);
        // Crop corners are inclusive: 5 to 9 is 5 points, not 4.
        const IVector3D cropSize(high.x - low.x + 1, high.y - low.y + 1, high.z - low.z + 1);
        // Must follow SubjectRangeInCrop, as the mirror needs a range counted from the crop's
        // first point. Local 1 to 3 in a crop of 5 points becomes 3 to 5.
        MirrorSubjectRange(localMin, localMax, cropSize.x, rightHanded);
        stream << "\t" << zone->GetSolverName(c) << " " << faceWord << " "
               << SubjectRangeText(face, localMin, localMax, cropSize) << "\n";
        written = true;
    }
    // Reported once for the subject and only if all crops refused it; missing some of them is
    // normal.
    if (!written)
        LogLeftOutSubject(*this, subjectId, QStringLiteral("meets none of its zone's crops"));
}

// ------------------------------------------------------------ vertex

CVertex::CVertex()
{
    SetKind(kVertexKind);
    SetSelectableType(kVertexType);
}

DVector3D CVertex::GetXYZ() const
{
    return GetDVector3D(kVertexXYZ, DVector3D());
}

// Stores the point only. RefreshSelectables brings selectables that already exist to the new
// position.
void CVertex::SetXYZ(const DVector3D &xyz)
{
    SetDVector3D(kVertexXYZ, xyz, DVector3D());
}

void CVertex::CreateSelectables(qint64 viewerId)
{
    if (CreateSelectablesInEveryViewer(viewerId))
        return;
    // An existing selectable is moved and attached again, so calling this twice for a view does
    // not add a second one.
    if (ISelectable *existing = GetSelectable(viewerId)) {
        if (auto *vertex = dynamic_cast<CVertexSelectable *>(existing))
            vertex->SetPosition(GetXYZ());
        UpdateSelectables(-1);
        AttachSelectableToParent(viewerId);
        return;
    }
    // The selectable manager owns what is registered with it.
    auto *made = new CVertexSelectable(GetSelectableType(), GetSimulationId(), viewerId, GetItemId(), true);
    made->SetMainSelectable(true);
    // The constructor is not given the point, so it has to be pushed separately.
    made->SetPosition(GetXYZ());
    AttachSelectableToParent(viewerId);
}

// Covers the vertex's selectables in all views at once; without a document host there is nothing
// to move.
void CVertex::RefreshSelectables()
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    const DVector3D xyz = GetXYZ();
    for (ISelectable *s : host->GetSelectablesOfSubItem(-1, GetSimulationId(), GetItemId(), kVertexType)) {
        if (auto *vertex = dynamic_cast<CVertexSelectable *>(s))
            vertex->SetPosition(xyz);
    }
}

bool CVertex::WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds)
{
    // Leaving out an excluded vertex counts as success, whereas a forcing on an excluded zone
    // returns false.
    if (excludedIds.contains(GetItemId()))
        return true;
    const DVector3D xyz = GetXYZ();
    stream << FillInputLine(QStringLiteral("-vertex %1 %2 %3 %4\n"),
                            {GetSolverName(-1), FormatInputDouble(xyz.x, 6), FormatInputDouble(xyz.y, 6),
                             FormatInputDouble(xyz.z, 6)});
    return true;
}
