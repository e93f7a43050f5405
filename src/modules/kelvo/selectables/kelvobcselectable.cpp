/*
 * Keeps the two surfaces of a boundary condition in step: the main one, reached through the face
 * selectable base, and a partner created in the constructor. Direction and range edits go to both
 * surfaces unchanged, while a position is turned into a partner plane that depends on the
 * condition's type. The edits end by telling the manager, and the row text is built on request
 * from the current type, direction and range. A copy for another view runs the same constructor
 * and range setters before it loads the saved state.
 */
#include "modules/kelvo/selectables/kelvobcselectable.h"

#include "core/boundedread.h"
#include "core/namelists.h"
#include "drawables/surfacedrawable.h"
#include "frame/selectablemanager.h"
#include "modules/kelvo/model/itemtables.h"
#include "selectables/selectabletexts.h"

#include <QDataStream>

#include <limits>

namespace
{
constexpr int kBCWallType = 0;
constexpr int kBCShadedDisplay = 2;
// The state a copy for another view loads.
constexpr double kBCCopyVersion = 1.7;
const QString kBCItemOrderKey = QStringLiteral("ItemOrder");

// An index outside the name table gives an empty string, so an unknown face leaves a gap in the
// row text instead of failing.
QString BCFaceName(qint64 face)
{
    const QStringList &names = GetBlockFaceNames();
    return face >= 0 && face < names.size() ? names.at(int(face)) : QString();
}

// Empty when the range covers the whole axis, so a row names only restricted axes. With axis 1 and
// a dimension of 33, 5 to 20 gives "J = 5,20" and 1 to 33 gives nothing.
QString BCRangeText(int axis, const IVector3D &start, const IVector3D &end, const IVector3D &dims)
{
    const qint64 first = IndexComponent(start, axis);
    const qint64 last = IndexComponent(end, axis);
    if (first == 1 && last == IndexComponent(dims, axis))
        return QString();
    static const char *const letters[3] = {"I", "J", "K"};
    return QStringLiteral("%1 = %2,%3").arg(QLatin1String(letters[axis])).arg(first).arg(last);
}
} // namespace

CKelvoBCSelectable::CKelvoBCSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 zoneId,
                                       int faceNumber, int bcType, qint64 bcId, bool registerNow)
    : CFaceSelectable(mask, simulationId, viewerId, zoneId, faceNumber, false)
    , m_bcType(bcType)
    , m_bcId(bcId)
{
    SetUnifyType(bcType);
    IVector3D dims;
    FindItemDimensions(dims);
    // Face 3 gives direction 1 and, being odd, the maximum plane. The plane's other two components
    // stay 1.
    const int d = faceNumber / 2;
    IVector3D plane(1, 1, 1);
    if (faceNumber % 2 == 1)
        IndexComponent(plane, d) = IndexComponent(dims, d);
    // Mirrors the plane within 1..N. With N = 33 the maximum face gives 33 - 33 + 1 = 1, and the
    // minimum face gives 33 - 1 + 1 = 33.
    if (IsCoupledType(bcType))
        IndexComponent(plane, d) = IndexComponent(dims, d) - IndexComponent(plane, d) + 1;
    m_partner = new CSurfaceDrawable(simulationId, viewerId, zoneId, d, plane, IVector3D(1, 1, 1), dims);
    AddOwnDrawable(m_partner);
    m_partner->SetForceInvisible(!IsCoupledType(bcType));
    // Walls start shaded; later type changes keep whatever look was chosen.
    if (bcType == kBCWallType)
        SetDisplayType(kBCShadedDisplay, false);
    // Registration comes last, so the manager receives the selectable with its partner and
    // starting look already in place.
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

qint64 CKelvoBCSelectable::ZoneDimension(int direction, qint64 fallback) const
{
    IVector3D dims;
    if (!FindItemDimensions(dims))
        return fallback;
    return IndexComponent(dims, direction);
}

// The main surface stays where it is and serves as the reference: its current plane p is read back
// and the partner is placed from it, mirrored to N - p + 1 for a coupled type or at p itself
// otherwise. Visibility follows the type in the same step.
void CKelvoBCSelectable::SetBCType(int bcType)
{
    m_bcType = bcType;
    SetUnifyType(bcType);
    const int d = GetSurfaceDrawable()->GetNormalDirection();
    const qint64 p = IndexComponent(GetSurfaceDrawable()->GetPlaneIndex(), d);
    if (IsCoupledType(bcType))
        m_partner->SetPlaneIndexComponent(d, ZoneDimension(d, 1) - p + 1);
    else
        m_partner->SetPlaneIndexComponent(d, p);
    m_partner->SetForceInvisible(!IsCoupledType(bcType));
    CSelectableManager::Instance()->UpdateSelectable(this);
}

// Only the normal changes here. The partner's plane index is computed in SetPosition and
// SetBCType.
void CKelvoBCSelectable::SetDirection(int direction)
{
    GetSurfaceDrawable()->SetNormalDirection(direction);
    m_partner->SetNormalDirection(direction);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CKelvoBCSelectable::SetPosition(int direction, qint64 index)
{
    GetSurfaceDrawable()->SetPlaneIndexComponent(direction, index);
    qint64 partner = index;
    // A coupled partner goes to an end plane: index 1 sends it to the zone's last plane, any other
    // index sends it to plane 1. With a dimension of 33, 1 gives 33, and both 33 and 12 give 1.
    if (IsCoupledType(m_bcType))
        partner = index != 1 ? 1 : ZoneDimension(direction, 1);
    m_partner->SetPlaneIndexComponent(direction, partner);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CKelvoBCSelectable::SetPositions(const IVector3D &position)
{
    // Going through SetPosition works out the partner's plane for each direction separately, at
    // the cost of three row refreshes.
    for (int d = 0; d < 3; ++d)
        SetPosition(d, IndexComponent(position, d));
}

void CKelvoBCSelectable::SetRangeStart(int direction, qint64 index)
{
    GetSurfaceDrawable()->SetIndex(direction, index);
    m_partner->SetIndex(direction, index);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CKelvoBCSelectable::SetRangeStarts(const IVector3D &start)
{
    GetSurfaceDrawable()->SetIndices(start);
    m_partner->SetIndices(start);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CKelvoBCSelectable::SetRangeEnd(int direction, qint64 index)
{
    // The surfaces' "dimension" is the last index of the range, not its length, so the end index
    // is passed on as it is.
    GetSurfaceDrawable()->SetDimension(direction, index);
    m_partner->SetDimension(direction, index);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CKelvoBCSelectable::SetRangeEnds(const IVector3D &end)
{
    GetSurfaceDrawable()->SetDimensions(end);
    m_partner->SetDimensions(end);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

qint64 CKelvoBCSelectable::GetItemOrder() const
{
    // The smallest 64-bit value marks a missing entry, which leaves zero and other negative
    // numbers usable as stored orders.
    constexpr qint64 unset = std::numeric_limits<qint64>::min();
    const qint64 stored = Record().GetInt64(kBCItemOrderKey, unset);
    if (stored != unset)
        return stored;
    // The type's share is a 32-bit product, as stored orders expect.
    const auto typeOrder = qint32(quint32(qint64(m_bcType) * 10000));
    // Type 4 in zone 7 gives 40007. Zone ids of 10000 and above reach into the numbers of the next
    // type.
    return qint64(typeOrder) + GetItemId();
}

QString CKelvoBCSelectable::CoupledDirectionName() const
{
    static const QStringList names = {QStringLiteral("Idim"), QStringLiteral("Jdim"), QStringLiteral("Kdim")};
    const int d = GetDirection();
    return d >= 0 && d < 3 ? names.at(d) : QString();
}

QString CKelvoBCSelectable::TypeName() const
{
    const QStringList &names = GetBCTypeNames();
    return m_bcType >= 0 && m_bcType < names.size() ? names.at(m_bcType) : QString();
}

QString CKelvoBCSelectable::GetStatusbarString() const
{
    // The two-argument arg fills both places in one pass, so a percent sign inside a name is not
    // taken for a place marker.
    const QString where = IsCoupledType(m_bcType) ? CoupledDirectionName() : CFaceSelectable::GetStatusbarString();
    return QStringLiteral("Boundary %2 [%1]").arg(where, TypeName());
}

QString CKelvoBCSelectable::GetColumnText(qint64 column) const
{
    if (column == 0)
        return CFaceSelectable::GetColumnText(0);
    if (column != 1)
        return QStringLiteral(" ");
    const QString where = IsCoupledType(m_bcType) ? CoupledDirectionName() : BCFaceName(GetFaceNumber());
    IVector3D dims;
    IVector3D start(1, 1, 1);
    IVector3D end(1, 1, 1);
    if (FindItemDimensions(dims)) {
        start = GetRangeStart();
        end = GetRangeEnd();
    } else {
        // Without the zone, start, end and dimensions are all 1, so both range texts come out
        // empty and the row shows just type and face.
        dims = IVector3D(1, 1, 1);
    }
    // The two axes lying in the face, in cyclic order after the normal: direction 1 lists K first,
    // then I.
    const int d = GetDirection();
    const int a = (d + 1) % 3;
    const int b = (d + 2) % 3;
    return QStringLiteral("%1 @ %2 %3 %4")
        .arg(TypeName(), where, BCRangeText(a, start, end, dims), BCRangeText(b, start, end, dims));
}

// itemId takes the zone's place in the copy, while the condition id is kept, so the saved display
// state still matches it. The ranges are set explicitly because the constructor starts the partner
// on the full range 1..N.
ISelectable *CKelvoBCSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    auto *copy = new CKelvoBCSelectable(GetMask(), GetSimulationId(), viewerId, itemId, int(GetFaceNumber()),
                                        m_bcType, m_bcId, true);
    copy->CopySettingsFrom(this);
    copy->SetRangeStarts(GetRangeStart());
    copy->SetRangeEnds(GetRangeEnd());
    copy->LoadState(SaveState(), kBCCopyVersion);
    return copy;
}

QByteArray CKelvoBCSelectable::SaveDisplayState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << CFaceSelectable::SaveDisplayState() << m_bcId;
    return bytes;
}

bool CKelvoBCSelectable::LoadDisplayState(const QByteArray &bytes) const
{
    QDataStream in(bytes);
    QByteArray face;
    if (!BoundedRead::Bytes(in, face) || !CFaceSelectable::LoadDisplayState(face))
        return false;
    qint64 id = -1;
    in >> id;
    // A failed read leaves 0 in id, which could equal a real condition id, so the stream status
    // has to be tested too.
    return in.status() == QDataStream::Ok && id == m_bcId;
}
