// Subject lookups of the selectables' display-file records.

#include "selectables/selectablejson.h"

#include "core/geometryjson.h"
#include "core/item.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "selectables/selectablerecords.h"

namespace SelectableJson
{
QString SubjectItemName(qint64 simulationId, const ISelectable *subject)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    // A null subject ends like a lost simulation or item, in a null string.
    const CItem *item = simulation && subject ? simulation->GetItem(subject->GetItemId(), -1) : nullptr;
    return item ? item->GetNamePart(0) : QString();
}

qint64 FindSubjectByName(qint64 viewerId, qint64 simulationId, qint64 mask, const QString &name)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    // An empty name is what SubjectItemName gives for a lost item, so it must not match an item
    // whose name part is empty.
    if (!simulation || name.isEmpty())
        return -1;
    // The first match in the manager's order wins when several selectables share the name; those
    // without an item are passed over.
    for (const ISelectable *s : CSelectableManager::Instance()->GetSelectables(viewerId, simulationId, mask, false)) {
        const CItem *item = simulation->GetItem(s->GetItemId(), -1);
        if (item && item->GetNamePart(0) == name)
            return s->GetSelectableId();
    }
    return -1;
}

qint64 SubjectMask(const QJsonObject &subject)
{
    // A missing key and a value of another type both fall to the default.
    return TruncatedJsonNumber(subject.value(QStringLiteral("mask")).toDouble(-1.0));
}

bool ReadBase64Subjects(const QString &text, qint64 viewerId, qint64 simulationId, QVector<qint64> &ids)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    // Base64 decoding skips characters it does not know, so damaged text still gives bytes and
    // only this check turns them down.
    if (!IsWholeSelectableList(bytes))
        return false;
    ids = CSelectableManager::Instance()->ReadSelectableList(bytes, viewerId, simulationId);
    return true;
}
} // namespace SelectableJson
