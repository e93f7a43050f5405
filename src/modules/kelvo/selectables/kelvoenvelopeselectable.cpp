/*
 * Shows an index box of a zone as six plane surfaces, one for each side. The two corners kept here
 * are the source for the row and status texts, and the corner setters pass each changed component
 * on to the surfaces, so both must change together. Surfaces 0 to 2 lie on the start planes of I,
 * J and K, and 3 to 5 on the end planes in the same order; the setters rely on that layout.
 */
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"

#include "drawables/surfacedrawable.h"
#include "frame/selectablemanager.h"
#include "selectables/selectabletexts.h"

#include <QStringList>

#include <limits>

namespace
{
// The state a copy for another view loads.
constexpr double kEnvelopeCopyVersion = 1.7;
const QString kEnvelopeItemOrderKey = QStringLiteral("ItemOrder");

QString EnvelopeCorner(const IVector3D &v, const QString &separator)
{
    return QStringList{QString::number(v.x), QString::number(v.y), QString::number(v.z)}.join(separator);
}
} // namespace

CKelvoEnvelopeSelectable::CKelvoEnvelopeSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 zoneId,
                                                   const IVector3D &start, const IVector3D &end, qint64 envelopeId,
                                                   bool registerNow)
    : CSelectable(mask, simulationId, viewerId, zoneId, false)
    , m_start(start)
    , m_end(end)
    , m_envelopeId(envelopeId)
{
    SetUnifyType(0);
    SetColumnCount(2);
    // n % 3 is the normal direction and n < 3 picks the corner that gives the plane. For a box
    // from (2,1,1) to (10,5,5), surface 0 lies at I = 2 and surface 3 at I = 10. All six must
    // exist afterwards, since the setters use them without a null check.
    for (int n = 0; n < 6; ++n) {
        auto *surface = new CSurfaceDrawable(simulationId, viewerId, zoneId, n % 3, n < 3 ? start : end, start, end);
        m_surfaces[n] = surface;
        AddOwnDrawable(surface);
    }
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

CSurfaceDrawable *CKelvoEnvelopeSelectable::GetSurface(int index) const
{
    return index >= 0 && index < 6 ? m_surfaces[index] : nullptr;
}

// Each changed component alters the range of all six surfaces, but moves the plane of just the one
// on that side. Raising the J minimum from 1 to 3 trims every surface to start at J = 3 and shifts
// surface 1 there. Unchanged components are skipped, so repeating a call causes no refresh.
void CKelvoEnvelopeSelectable::SetIJKMin(const IVector3D &start)
{
    for (int c = 0; c < 3; ++c) {
        const qint64 value = IndexComponent(start, c);
        if (IndexComponent(m_start, c) == value)
            continue;
        IndexComponent(m_start, c) = value;
        for (CSurfaceDrawable *surface : m_surfaces)
            surface->SetIndex(c, value);
        m_surfaces[c]->SetPlaneIndexComponent(c, value);
        CSelectableManager::Instance()->UpdateSelectable(this);
    }
}

void CKelvoEnvelopeSelectable::SetIJKMax(const IVector3D &end)
{
    for (int c = 0; c < 3; ++c) {
        const qint64 value = IndexComponent(end, c);
        if (IndexComponent(m_end, c) == value)
            continue;
        IndexComponent(m_end, c) = value;
        for (CSurfaceDrawable *surface : m_surfaces)
            surface->SetDimension(c, value);
        // The end planes start at slot 3, so a new K maximum moves surface 5.
        m_surfaces[3 + c]->SetPlaneIndexComponent(c, value);
        CSelectableManager::Instance()->UpdateSelectable(this);
    }
}

qint64 CKelvoEnvelopeSelectable::GetItemOrder() const
{
    constexpr qint64 unset = std::numeric_limits<qint64>::min();
    const qint64 stored = Record().GetInt64(kEnvelopeItemOrderKey, unset);
    // A stored order wins over the computed one. Otherwise envelope 3 on item 12 gives 30012,
    // which groups rows by envelope id first.
    if (stored != unset)
        return stored;
    // Wraps rather than overflows for ids read from damaged files.
    return qint64(quint64(m_envelopeId) * 10000u + quint64(GetItemId()));
}

QString CKelvoEnvelopeSelectable::GetStatusbarString() const
{
    const QString separator = QStringLiteral(" , ");
    return QStringLiteral("Envelope (%2) - (%3) [%1]")
        .arg(GetItemStatusText(GetSimulationId(), GetItemId()), EnvelopeCorner(m_start, separator),
             EnvelopeCorner(m_end, separator));
}

QString CKelvoEnvelopeSelectable::GetColumnText(qint64 column) const
{
    if (column == 0)
        return GetItemColumnText(GetSimulationId(), GetItemId(), 0, GetColumnCount());
    if (column == 1) {
        const QString separator = QStringLiteral(",");
        return QStringLiteral("(%1)-(%2)").arg(EnvelopeCorner(m_start, separator), EnvelopeCorner(m_end, separator));
    }
    return QStringLiteral(" ");
}

// The current corners go straight to the constructor, so edits made through the setters carry over
// without setting the ranges again. The envelope id stays the same, and itemId becomes the item
// the copy belongs to.
ISelectable *CKelvoEnvelopeSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    auto *copy = new CKelvoEnvelopeSelectable(GetMask(), GetSimulationId(), viewerId, itemId, m_start, m_end,
                                              m_envelopeId, true);
    copy->CopySettingsFrom(this);
    copy->LoadState(SaveState(), kEnvelopeCopyVersion);
    return copy;
}
