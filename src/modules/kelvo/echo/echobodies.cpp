// Bodies and their zones read back from the echo's chimera section.

#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/kelvosimulation.h"

namespace
{
// A line with one of these keywords closes the body before it.
bool IsChimeraGroupWord(const QString &keyword)
{
    static const QStringList words = {QStringLiteral("phantom"), QStringLiteral("body"), QStringLiteral("formation"),
                                      QStringLiteral("vertex"), QStringLiteral("shape")};
    return words.contains(keyword);
}
} // namespace

// The table keeps one entry per item of the kind, in the order of GetItemsOfKind, so an index
// found here is also the item's index in that list. ReadChimeraBodies relies on this when it turns
// a name into a zone.
QStringList CKelvoSimulation::ImportedNameTable(qint64 kind) const
{
    QStringList table;
    for (CItem *item : GetItemsOfKind(kind)) {
        const auto *kelvoItem = dynamic_cast<const CKelvoItem *>(item);
        // Items whose id is not above the import base get an empty entry instead of being left
        // out, which would shift the later indices.
        table.append(kelvoItem && item->GetItemId() > GetImportBaseId() ? kelvoItem->GetAnalyzeName() : QString());
    }
    return table;
}

void CKelvoSimulation::SetNamePartsFromAnalyzeName(CKelvoItem &item, const QString &name)
{
    item.SetAnalyzeName(name);
    // "a@b@c" gives part 0 "a" and part 1 "c"; a name without "@" goes whole into part 0 and
    // clears part 1.
    const QStringList parts = name.split(QLatin1Char('@'), Qt::KeepEmptyParts);
    item.SetNamePart(parts.first(), 0);
    item.SetNamePart(parts.size() >= 2 ? parts.last() : QString(), 1);
}

bool CKelvoSimulation::ReadChimeraBodies()
{
    const QStringList lines =
        ReadLogSection(QStringLiteral("### Chimera #####"), QStringLiteral("#############"), QString());
    const QList<CItem *> zones = GetItemsOfKind(CKelvoItem::kZoneKind);
    const QStringList zoneNames = ImportedNameTable(CKelvoItem::kZoneKind);
    CBody *body = nullptr;

    for (const QString &line : lines) {
        QString text = line;
        text.remove(QLatin1Char('#'));
        const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // "# body : wing" becomes the keyword "body": the hashes are gone already and the blanks
        // go here.
        const QString keyword = pieces.isEmpty() ? QString() : QString(pieces.first()).remove(QLatin1Char(' '));
        // "body" is a group word too, so the old body is closed first; if the new one can't be
        // made, the zone lines below it are skipped, not added to the old one.
        if (IsChimeraGroupWord(keyword))
            body = nullptr;

        if (keyword == QLatin1String("body")) {
            QString name = pieces.value(1).trimmed();
            name.remove(QLatin1Char(' '));
            name.remove(QLatin1Char('\t'));
            // "wing 1; external" gives the name "wing1"; the flags after the ";" are looked up in
            // the whole line below.
            name = name.split(QLatin1Char(';'), Qt::KeepEmptyParts).first();
            const qint64 id = CreateItem(CKelvoItem::kBodyKind, -1, false, -1, -1, 0);
            body = dynamic_cast<CBody *>(GetItem(id, -1));
            if (!body)
                continue;
            body->SetBool(QStringLiteral("1D.Multiblock"), text.contains(QLatin1String("multiblock")), false);
            body->SetBool(QStringLiteral("1D.External"), text.contains(QLatin1String("external")), true);
            SetNamePartsFromAnalyzeName(*body, name);
            continue;
        }
        if (!body)
            continue;

        if (keyword == QLatin1String("zone")) {
            const QString zoneName =
                pieces.value(1).trimmed().split(QLatin1Char(' '), Qt::KeepEmptyParts).first().trimmed();
            // An empty name would match the empty entries that stand for zones outside the import.
            if (zoneName.isEmpty())
                continue;
            const int index = zoneNames.indexOf(zoneName);
            if (index >= 0)
                body->AddChild(zones.at(index)->GetItemId(), false);
        } else if (keyword == QLatin1String("do.not.cut.holes.in")) {
            const QStringList cuts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (!cuts.isEmpty() && QString(cuts.last()).remove(QLatin1Char(' ')) == QLatin1String("all"))
                body->SetBool(QStringLiteral("1D.CutZones"), false, true);
        }
    }
    return true;
}
