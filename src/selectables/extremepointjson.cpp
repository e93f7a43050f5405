// Display-file record of extreme points.

#include "core/geometryjson.h"
#include "drawables/drawable.h"
#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"
#include "selectables/extremepointselectable.h"
#include "selectables/selectablejson.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QJsonArray>

namespace
{
// Subjects of an array record, in its order; those not found are dropped.
QVector<qint64> ReadSubjectObjects(const QJsonArray &array, qint64 viewerId, qint64 simulationId)
{
    QVector<qint64> ids;
    for (const QJsonValue &element : array) {
        const QJsonObject subject = element.toObject();
        const qint64 mask = SelectableJson::SubjectMask(subject);
        // Both ways of finding a subject need the mask, so an element without a usable one is
        // skipped.
        if (mask == -1)
            continue;
        qint64 id = -1;
        // The name takes precedence. If it is present but finds nothing, the index is not tried
        // and the subject is dropped.
        if (subject.contains(QStringLiteral("name"))) {
            id = SelectableJson::FindSubjectByName(viewerId, simulationId, mask,
                                                   subject.value(QStringLiteral("name")).toString());
        } else if (subject.contains(QStringLiteral("index"))) {
            // The same query as in ToJson, so a stored index points at the same selectable as long
            // as the list has the same members in the same order.
            const SelectableList list =
                CSelectableManager::Instance()->GetSelectables(viewerId, simulationId, mask, false);
            // A value that is not a number becomes -1 and fails the range test. With three
            // selectables in the list, index 2 picks the last and index 3 picks none.
            const qint64 index = TruncatedJsonNumber(subject.value(QStringLiteral("index")).toDouble(-1.0));
            if (index >= 0 && index < list.size())
                id = list.at(int(index))->GetSelectableId();
        }
        if (id != -1)
            ids.append(id);
    }
    return ids;
}
} // namespace

// Each subject is stored with its mask and either a name or, failing that, an index. Those that no
// longer exist or have neither are left out, so the array can be shorter than m_subjects.
QJsonObject CExtremePointSelectable::ToJson() const
{
    QJsonObject record;
    record.insert(QStringLiteral("drawables"), DrawablesToJson());
    QJsonArray subjects;
    for (const qint64 id : m_subjects) {
        ISelectable *subject = CSelectableManager::Instance()->GetSelectable(-1, -1, id);
        if (!subject)
            continue;
        QJsonObject object{{QStringLiteral("mask"), subject->GetMask()}};
        const QString name = SelectableJson::SubjectItemName(GetSimulationId(), subject);
        if (!name.isNull()) {
            object.insert(QStringLiteral("name"), name);
        } else {
            // No item to name it by: its place among the selectables of its mask.
            const int index = CSelectableManager::Instance()
                                  ->GetSelectables(GetViewerId(), GetSimulationId(), subject->GetMask(), false)
                                  .indexOf(subject);
            // The subject is not listed for this viewer and simulation. Skipping it before the
            // append keeps an object with only a mask out of the record.
            if (index < 0)
                continue;
            object.insert(QStringLiteral("index"), index);
        }
        subjects.append(object);
    }
    record.insert(QStringLiteral("subjects"), subjects);
    const IVariable *variable = CVariableManager::Instance()->GetVariable(m_extremeVariable);
    // Without a variable an empty name is written, which FromJson reads back as -1.
    record.insert(QStringLiteral("extremeVariable"), variable ? variable->GetName() : QString());
    record.insert(QStringLiteral("extremeOperator"), m_extremeOperator);
    record.insert(QStringLiteral("pointSize"), m_pointSize);
    record.insert(QStringLiteral("minPointColor"), ColorToJson(m_minPointColor));
    record.insert(QStringLiteral("maxPointColor"), ColorToJson(m_maxPointColor));
    record.insert(QStringLiteral("showLabel"), m_showLabel);
    record.insert(QStringLiteral("showMin"), m_showMin);
    record.insert(QStringLiteral("showMax"), m_showMax);
    return record;
}

// Puts subjects, variable and display settings in place first and searches at the end, so the
// searches use the restored variable. It returns true even when parts are missing or not found.
bool CExtremePointSelectable::FromJson(const QJsonObject &record, double version)
{
    // A wrong length leaves the drawables and is no reason to stop.
    DrawablesFromJson(record.value(QStringLiteral("drawables")).toArray(), version);

    const QJsonValue subjects = record.value(QStringLiteral("subjects"));
    // An absent entry keeps the subjects. An array replaces them, and a value of another type,
    // such as null, passes an empty list on and so clears them.
    if (!subjects.isUndefined()) {
        QVector<qint64> ids;
        // A Base64 list that is not whole keeps the subjects as they are.
        if (!subjects.isString()
            || SelectableJson::ReadBase64Subjects(subjects.toString(), GetViewerId(), GetSimulationId(), ids)) {
            if (subjects.isArray())
                ids = ReadSubjectObjects(subjects.toArray(), GetViewerId(), GetSimulationId());
            ResetSubjects(ids);
        }
    }

    // An absent name means no variable, whatever there was.
    const QString name = record.value(QStringLiteral("extremeVariable")).toString();
    m_extremeVariable = -1;
    // Tries locations 0, 1 and 2 in turn and stops at the first hit: a variable found at 1 is not
    // looked for at 2. The reset to -1 above is needed, since with an old id still in place the
    // loop would not run.
    for (int location = 0; location < 3 && m_extremeVariable == -1 && !name.isEmpty(); ++location)
        m_extremeVariable = CVariableManager::Instance()->FindVariable(GetSimulationId(), name, location);

    // An absent operator keeps the current one, while a present value that is not a number becomes
    // 0.
    if (record.contains(QStringLiteral("extremeOperator")))
        m_extremeOperator =
            qint32(TruncatedJsonNumber(record.value(QStringLiteral("extremeOperator")).toDouble(0.0)));
    // The current value serves as the default, so a missing or wrongly typed entry changes
    // nothing. The three flags below work the same way.
    m_pointSize = record.value(QStringLiteral("pointSize")).toDouble(m_pointSize);
    // Colors need the explicit test: a missing entry would give an empty array, and the current
    // color would be replaced by whatever that converts to.
    if (record.contains(QStringLiteral("minPointColor")))
        m_minPointColor = ColorFromJson(record.value(QStringLiteral("minPointColor")).toArray());
    if (record.contains(QStringLiteral("maxPointColor")))
        m_maxPointColor = ColorFromJson(record.value(QStringLiteral("maxPointColor")).toArray());
    m_showLabel = record.value(QStringLiteral("showLabel")).toBool(m_showLabel);
    m_showMin = record.value(QStringLiteral("showMin")).toBool(m_showMin);
    m_showMax = record.value(QStringLiteral("showMax")).toBool(m_showMax);
    ApplyPointSettings();

    // Results found for the earlier variable no longer count, so each flag is cleared and the next
    // call searches each subject again. This has to follow the variable lookup above.
    m_computed.fill(false);
    ComputePendingExtremes();
    return true;
}
