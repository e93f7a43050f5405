// The services every simulation offers the modules and the views: colour-bar
// legends per viewer, the machine file and process count of a remote run, and
// the group ownership of the files written for it.

#include "core/simulationservices.h"

#include "core/annotation.h"
#include "core/debuglog.h"
#include "core/groupownership.h"
#include "core/machinefile.h"
#include "core/services/preferences.h"
#include "core/simulation.h"

CColormapAnnotations::CColormapAnnotations() = default;
// Defined in this file, where annotation.h is included, because the header only forward-declares
// CAnnotationColormap and unique_ptr needs the complete type to delete a legend.
CColormapAnnotations::~CColormapAnnotations() = default;

CAnnotationColormap *CColormapAnnotations::Find(qint64 viewerId) const
{
    const auto it = m_annotations.find(viewerId);
    return it == m_annotations.end() ? nullptr : it->second.get();
}

CAnnotationColormap *CColormapAnnotations::FindOrCreate(qint64 viewerId)
{
    // operator[] adds an empty slot for an id seen for the first time; holding it by reference
    // stores the new legend without a second lookup. The map keeps ownership, so callers must not
    // delete what they get.
    std::unique_ptr<CAnnotationColormap> &slot = m_annotations[viewerId];
    if (!slot) {
        slot = std::make_unique<CAnnotationColormap>();
        slot->SetPosition(QPoint(200, 50));
    }
    return slot.get();
}

CAnnotationColormap *ISimulation::GetColormapAnnotation(qint64 viewerId, bool create)
{
    return create ? m_colormapAnnotations.FindOrCreate(viewerId) : m_colormapAnnotations.Find(viewerId);
}

QByteArray ISimulation::WriteMachineFile() const
{
    QByteArray text;
    QString error;
    // Whatever text holds after a failed write is dropped: the caller learns of the failure from
    // an empty array alone, and the reason goes to the log.
    if (!CMachineFile::Write(*this, *CPreferences::Instance(), text, error)) {
        CDebugLog::Instance()->Log(error, 0);
        return QByteArray();
    }
    return text;
}

qint64 ISimulation::GetFirstRemoteServerId() const
{
    return CMachineFile::GetFirstServerId(*this, *CPreferences::Instance());
}

qint64 ISimulation::GetRemoteProcessCount() const
{
    return CMachineFile::GetProcessCount(*this, *CPreferences::Instance());
}

bool ISimulation::SetGroupOwnership(const QString &path, const QString &group) const
{
    QString error;
    // A failure is logged here, so callers need only act on the result.
    if (CGroupOwnership::Apply(path, group, GetWorkingDirectory(), GetFilePath(), &error))
        return true;
    CDebugLog::Instance()->Log(error, 0);
    return false;
}
