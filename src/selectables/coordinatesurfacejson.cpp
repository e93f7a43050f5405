// Display-file record of coordinate surfaces.

#include "frame/selectablemanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/selectablejson.h"

#include <QJsonArray>

#include <algorithm>

QJsonObject CCoordinateSurfaceSelectable::ToJson() const
{
    QJsonObject record;
    record.insert(QStringLiteral("drawables"), DrawablesToJson());
    QJsonArray subjects;
    for (const qint64 id : m_intersector->GetSubjects()) {
        // The lookup goes by id alone and uses neither this section's viewer nor its simulation.
        // The name is then formed for this simulation, and name and mask together are what
        // FromJson searches with, so no id is stored in the record.
        const ISelectable *subject = CSelectableManager::Instance()->GetSelectable(-1, -1, id);
        const QString name = SelectableJson::SubjectItemName(GetSimulationId(), subject);
        // A subject that cannot be named could not be found again.
        if (name.isNull())
            continue;
        subjects.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("mask"), subject->GetMask()}});
    }
    record.insert(QStringLiteral("subjects"), subjects);
    const DVector3D &normal = m_intersector->GetNormal();
    record.insert(QStringLiteral("planeNormal"), QJsonArray{normal.x, normal.y, normal.z});
    record.insert(QStringLiteral("planeValue"), m_intersector->GetOffset());
    const QPointF &range = m_intersector->GetRange();
    record.insert(QStringLiteral("planeRange"), QJsonArray{range.x(), range.y()});
    return record;
}

// Applies each part only when the record has it, so a partial record changes just what it names.
// The return value is true in every case, whatever was missing or not found.
bool CCoordinateSurfaceSelectable::FromJson(const QJsonObject &record, double version)
{
    // A wrong length leaves the drawables and is no reason to stop.
    DrawablesFromJson(record.value(QStringLiteral("drawables")).toArray(), version);

    const QJsonValue subjects = record.value(QStringLiteral("subjects"));
    // An array lists subjects by name and mask, while a string is a Base64 list. Any other type,
    // or no entry at all, leaves the present subjects in place.
    if (subjects.isArray()) {
        QVector<qint64> ids;
        for (const QJsonValue &element : subjects.toArray()) {
            const QJsonObject subject = element.toObject();
            const qint64 id = SelectableJson::FindSubjectByName(GetViewerId(), GetSimulationId(),
                                                                SelectableJson::SubjectMask(subject),
                                                                subject.value(QStringLiteral("name")).toString());
            // A subject not found in this viewer and simulation is dropped and the rest are kept.
            // An empty array therefore clears the section's subjects.
            if (id != -1)
                ids.append(id);
        }
        m_intersector->SetSubjects(ids);
    } else if (subjects.isString()) {
        QVector<qint64> ids;
        if (SelectableJson::ReadBase64Subjects(subjects.toString(), GetViewerId(), GetSimulationId(), ids))
            m_intersector->SetSubjects(ids);
    }

    // Normal, range, value in this order: a stored value outside the stored
    // range survives.
    if (record.contains(QStringLiteral("planeNormal"))) {
        const QJsonArray array = record.value(QStringLiteral("planeNormal")).toArray();
        DVector3D normal(0.0, 0.0, 0.0);
        if (array.size() >= 3)
            normal = DVector3D(array.at(0).toDouble(0.0), array.at(1).toDouble(0.0), array.at(2).toDouble(0.0));
        // SetPlane takes normal and offset together, so the current offset is passed back in to
        // change the normal alone.
        m_intersector->SetPlane(normal, m_intersector->GetOffset());
    }
    if (record.contains(QStringLiteral("planeRange"))) {
        const QJsonArray array = record.value(QStringLiteral("planeRange")).toArray();
        QPointF range(0.0, 0.0);
        if (array.size() >= 2)
            range = QPointF(array.at(0).toDouble(0.0), array.at(1).toDouble(0.0));
        m_intersector->SetRange(range);
        // Pulls the offset into the new range: with range 2 to 5 an offset of 7 becomes min(7, 5)
        // = 5, and one of 1 becomes max(2, 1) = 2. In a reversed range the first bound wins.
        const double clamped = std::max(range.x(), std::min(m_intersector->GetOffset(), range.y()));
        m_intersector->SetPlane(m_intersector->GetNormal(), clamped);
    }
    // Not clamped, and it must follow the range step: a stored 7 with range 2 to 5 ends as 7,
    // whereas the clamp run afterwards would turn it into 5.
    if (record.contains(QStringLiteral("planeValue")))
        m_intersector->SetPlane(m_intersector->GetNormal(),
                                record.value(QStringLiteral("planeValue")).toDouble(0.0));
    return true;
}
