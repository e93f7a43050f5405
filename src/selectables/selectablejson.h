#pragma once
// Subject lookups the display-file records of sections and extreme points
// share: subjects are written by item name and found again by it.

#include <QJsonObject>
#include <QString>
#include <QVector>

class ISelectable;

namespace SelectableJson
{
// The first name part of the selectable's item in the simulation; a null
// string when the simulation or the item is gone.
QString SubjectItemName(qint64 simulationId, const ISelectable *subject);
// The id of the first selectable of the viewer and simulation passing the
// mask whose item's first name part is name; -1 when none.
qint64 FindSubjectByName(qint64 viewerId, qint64 simulationId, qint64 mask, const QString &name);
// A subject object's "mask": a number, -1.0 when it is none, truncated.
qint64 SubjectMask(const QJsonObject &subject);
// The older form: Latin-1 Base64 text of a subject list, resolved in the
// viewer and simulation. False, with ids untouched, when the bytes are not
// a whole list.
bool ReadBase64Subjects(const QString &text, qint64 viewerId, qint64 simulationId, QVector<qint64> &ids);
} // namespace SelectableJson
