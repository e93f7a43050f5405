// State and identity records of coordinate surfaces.

#include "core/boundedread.h"
#include "frame/selectablemanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/selectablerecords.h"

#include <QDataStream>
#include <QIODevice>

// Writes two byte arrays, the base record and then the subject list. LoadState reads them in this
// order, so both must change together.
QByteArray CCoordinateSurfaceSelectable::SaveState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << CSelectable::SaveState()
        << CSelectableManager::Instance()->WriteSelectableList(m_intersector->GetSubjects());
    return bytes;
}

bool CCoordinateSurfaceSelectable::LoadState(const QByteArray &bytes, double version)
{
    // A state equal to the present one is accepted without touching drawables or subjects, which
    // avoids setting the same subjects again.
    if (SaveState() == bytes)
        return true;
    QDataStream in(bytes);
    QByteArray base;
    QByteArray subjects;
    // Both parts are read and the list is checked for completeness before anything changes, so a
    // truncated record leaves the section as it was.
    if (!BoundedRead::Bytes(in, base) || !BoundedRead::Bytes(in, subjects) || !IsWholeSelectableList(subjects))
        return false;
    QDataStream baseIn(base);
    QVector<QByteArray> records;
    if (!ReadDrawableRecords(baseIn, records) || !ApplyDrawableRecords(records, version))
        return false;
    // Subjects come last: if the drawable records are refused, the old subjects remain.
    m_intersector->SetSubjects(
        CSelectableManager::Instance()->ReadSelectableList(subjects, GetViewerId(), GetSimulationId()));
    return true;
}

QByteArray CCoordinateSurfaceSelectable::SaveDisplayState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << CSelectable::SaveDisplayState() << m_intersector->SaveKey();
    return bytes;
}

// Changes nothing in the section; it tells whether the stored identity matches. The base part must
// be read before the plane key because the stream is sequential, and the first failure ends the
// test.
bool CCoordinateSurfaceSelectable::LoadDisplayState(const QByteArray &bytes) const
{
    QDataStream in(bytes);
    QByteArray base;
    QByteArray key;
    return BoundedRead::Bytes(in, base) && BoundedRead::Bytes(in, key) && CSelectable::LoadDisplayState(base)
           && m_intersector->MatchesKey(key);
}
