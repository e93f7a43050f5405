// The state record of extreme points: the base record, the subjects, the
// variable, the operator, then the point settings, which older records lack
// in part or whole.

#include "core/boundedread.h"
#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"
#include "selectables/extremepointselectable.h"
#include "selectables/selectablerecords.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QDataStream>
#include <QIODevice>

namespace
{
// The settings of a record's tail; each is applied only when it was read.
struct SExtremeTail
{
    bool hasPoints = false;
    double pointSize = 0.0;
    QColor minColor;
    QColor maxColor;
    bool showLabel = false;
    bool hasShowMin = false;
    bool showMin = false;
    bool hasShowMax = false;
    bool showMax = false;
};

// Succeeds with hasPoints still false when the record ends right after the operator. Once a tail
// has begun, its size, both colours and label flag must all be present, or the read fails.
bool ReadTail(QDataStream &in, SExtremeTail &tail)
{
    if (in.atEnd())
        return true;
    tail.hasPoints = true;
    in >> tail.pointSize;
    if (!BoundedRead::Color(in, tail.minColor) || !BoundedRead::Color(in, tail.maxColor))
        return false;
    in >> tail.showLabel;
    // Ending here is accepted: hasShowMin stays false and LoadState keeps the flag it has.
    if (!in.atEnd()) {
        tail.hasShowMin = true;
        in >> tail.showMin;
    }
    if (!in.atEnd()) {
        tail.hasShowMax = true;
        in >> tail.showMax;
    }
    return in.status() == QDataStream::Ok;
}
} // namespace

// LoadState reads the fields in exactly this order, so both must change together. The operator is
// widened to qint64 and has to be read back at that width.
QByteArray CExtremePointSelectable::SaveState() const
{
    const IVariable *variable = CVariableManager::Instance()->GetVariable(m_extremeVariable);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << CSelectable::SaveState() << CSelectableManager::Instance()->WriteSelectableList(m_subjects)
        << (variable ? variable->Serialize() : QByteArray()) << qint64(m_extremeOperator) << m_pointSize
        << m_minPointColor << m_maxPointColor << m_showLabel << m_showMin << m_showMax;
    return bytes;
}

bool CExtremePointSelectable::LoadState(const QByteArray &bytes, double version)
{
    // An identical record resets nothing, so results already searched are kept.
    if (SaveState() == bytes)
        return true;
    QDataStream in(bytes);
    QByteArray base;
    QByteArray subjects;
    QByteArray variable;
    if (!BoundedRead::Bytes(in, base) || !BoundedRead::Bytes(in, subjects) || !IsWholeSelectableList(subjects)
        || !BoundedRead::Bytes(in, variable))
        return false;
    qint64 op = 0;
    in >> op;
    SExtremeTail tail;
    // The status is tested before ReadTail because an operator cut short leaves the stream at its
    // end, which ReadTail would take for a record without a tail.
    if (in.status() != QDataStream::Ok || !ReadTail(in, tail))
        return false;
    // Only locals are filled so far. The subjects, variable and settings change after the base
    // records are accepted, so every false return leaves them as they were.
    QDataStream baseIn(base);
    QVector<QByteArray> records;
    if (!ReadDrawableRecords(baseIn, records) || !ApplyDrawableRecords(records, version))
        return false;

    ResetSubjects(CSelectableManager::Instance()->ReadSelectableList(subjects, GetViewerId(), GetSimulationId()));
    m_extremeVariable = CVariableManager::Instance()->FindVariableId(variable);
    m_extremeOperator = qint32(op);
    if (tail.hasPoints) {
        m_pointSize = tail.pointSize;
        m_minPointColor = tail.minColor;
        m_maxPointColor = tail.maxColor;
        m_showLabel = tail.showLabel;
        if (tail.hasShowMin)
            m_showMin = tail.showMin;
        if (tail.hasShowMax)
            m_showMax = tail.showMax;
        ApplyPointSettings();
    }
    // Every subject is pending after ResetSubjects, so all are searched, now for the new variable.
    ComputePendingExtremes();
    return true;
}

// The three lists are parallel by index, so each id kept adds one entry to all of them. Ids 7, 9,
// 7 give subjects 7 and 9, two false flags and two empty results.
void CExtremePointSelectable::ResetSubjects(const QVector<qint64> &selectableIds)
{
    m_subjects.clear();
    m_computed.clear();
    m_results.clear();
    // Searched later, once the rest of a record is in.
    for (const qint64 id : selectableIds) {
        if (m_subjects.contains(id))
            continue;
        m_subjects.append(id);
        m_computed.append(false);
        m_results.append(SExtremeInfo(-1));
    }
}

// Covers only the show flags; whether an extreme exists is ShowPoint's concern.
void CExtremePointSelectable::ApplyPointSettings()
{
    m_minPoint->SetForceInvisible(!m_showMin);
    m_maxPoint->SetForceInvisible(!m_showMax);
    m_minPoint->SetWireframeColor(m_minPointColor);
    m_maxPoint->SetWireframeColor(m_maxPointColor);
    m_minPoint->SetPointSize(m_pointSize);
    m_maxPoint->SetPointSize(m_pointSize);
}
