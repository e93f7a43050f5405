/*
 * Gives the items of a Kelvo simulation their solver name, their stored naming keys and the
 * default way of writing an input block. Names are built on demand from the full name, the
 * appended id and the crop index, so nothing has to be refreshed when one of them changes. Writing
 * recurses through virtual calls: a parent walks its stored child ids and each child writes its
 * own block.
 */
#include "modules/kelvo/items/kelvoitem.h"

#include "core/documenthost.h"
#include "core/simulation.h"
#include "modules/kelvo/items/zone.h"

#include <QTextStream>

#include <algorithm>

namespace
{
const QString kAnalyzeName = QStringLiteral("#AnalyzeName");
const QString kAppendedId = QStringLiteral("#AppendedId");
// The child ids as stored: the writer must see ids that name no item, which
// CItem::GetChildIds leaves out.
const QString kStoredChildIds = QStringLiteral("#ChildIdList");
} // namespace

CKelvoItem::CKelvoItem()
{
    SetNamePartCount(2);
    SetNamePart(QStringLiteral("NONAME"), 0);
}

QString CKelvoItem::GetSolverName(qint64 cropIndex) const
{
    // simplified() first turns tabs and line breaks into plain blanks, so removing blanks further
    // down catches them too.
    QString name = GetFullName().simplified();
    name.replace(QLatin1Char('@'), QLatin1Char('_'));
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    name.remove(QLatin1Char(' '));
    name.remove(QLatin1Char('#'));
    const qint64 appendedId = GetAppendedId();
    // A full name "wing-tip #2" with appended id 5 and crop 0 ends as "wing_tip2_Id5_Crop1".
    if (appendedId != -1)
        name = QStringLiteral("%1_Id%2").arg(name).arg(appendedId);
    if (cropIndex != -1)
        name = QStringLiteral("%1_Crop%2").arg(name).arg(cropIndex + 1);
    return name;
}

void CKelvoItem::SetAnalyzeName(const QString &name)
{
    SetString(kAnalyzeName, name, QString());
}

QString CKelvoItem::GetAnalyzeName() const
{
    return GetString(kAnalyzeName, QString());
}

void CKelvoItem::SetAppendedId(qint64 id)
{
    SetInt64(kAppendedId, id, -1);
}

qint64 CKelvoItem::GetAppendedId() const
{
    return GetInt64(kAppendedId, -1);
}

bool CKelvoItem::WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds)
{
    const ISimulation *simulation = FindSimulation();
    if (!simulation)
        return false;
    QVector<qint64> childIds = GetInt64List(kStoredChildIds, QVector<qint64>());
    std::sort(childIds.begin(), childIds.end());
    for (qint64 childId : qAsConst(childIds)) {
        if (excludedIds.contains(childId))
            continue;
        auto *child = dynamic_cast<CKelvoItem *>(simulation->GetItem(childId, -1));
        // A stored id that names no Kelvo item ends the writing with false. Exclusion is tested
        // earlier, so an excluded id never gets this far.
        if (!child || !child->WriteInputSection(stream, excludedIds))
            return false;
        stream << "\n";
    }
    return true;
}

bool CKelvoItem::HasCroppedZone(const QVector<qint64> &excludedIds) const
{
    const ISimulation *simulation = FindSimulation();
    if (!simulation)
        return false;
    for (qint64 id : GetChildIds(kZoneKind, true)) {
        if (excludedIds.contains(id))
            continue;
        const auto *zone = dynamic_cast<const CZone *>(simulation->GetItem(id, -1));
        if (zone && zone->HasCrops())
            return true;
    }
    return false;
}

QString CKelvoItem::GetPosition() const
{
    return GetNamePart(1);
}

void CKelvoItem::SetPosition(const QString &position)
{
    SetNamePart(position, 1);
}

bool CKelvoItem::CreateSelectablesInEveryViewer(qint64 viewerId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return true;
    if (viewerId != -1)
        return false;
    // Each call passes a real viewer id, for which this helper returns false, so the override does
    // the work itself; letting -1 through would recurse without end.
    for (qint64 viewer : host->GetViewersOfSimulation(GetSimulationId())) {
        if (viewer != -1)
            CreateSelectables(viewer);
    }
    return true;
}
