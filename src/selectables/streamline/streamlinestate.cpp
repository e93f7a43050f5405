// State and identity records of streamlines. The seeds travel in the seed
// drawable's record; loading one replaces the streamline's seeds.

#include "core/boundedread.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QDataStream>
#include <QIODevice>

QByteArray CStreamlineSelectable::SaveState() const
{
    // The base part is written in line, not nested.
    QByteArray bytes = CSelectable::SaveState();
    QDataStream out(&bytes, QIODevice::Append);
    out << m_showSeeds << m_seedSphereScale << m_animSphereScale;
    return bytes;
}

bool CStreamlineSelectable::LoadState(const QByteArray &bytes, double version)
{
    if (SaveState() == bytes)
        return true;
    QDataStream in(bytes);
    QVector<QByteArray> records;
    if (!ReadDrawableRecords(in, records))
        return false;
    bool showSeeds = false;
    in >> showSeeds;
    double seedScale = m_seedSphereScale;
    double animScale = m_animSphereScale;
    if (!in.atEnd())
        in >> seedScale;
    if (!in.atEnd())
        in >> animScale;
    if (in.status() != QDataStream::Ok || !ApplyDrawableRecords(records, version))
        return false;

    m_showSeeds = showSeeds;
    m_seedSphereScale = seedScale;
    m_animSphereScale = animScale;
    ReplaceSeedsWithDrawablePoints();
    ApplyDrawableSettings();
    ScheduleCompute();
    return true;
}

void CStreamlineSelectable::ReplaceSeedsWithDrawablePoints()
{
    // A record holds the whole seed list: the old seeds and their lines go.
    const QVector<DVector3D> seeds = m_seedDrawable->GetPoints();
    RemoveAllSeeds();
    if (!seeds.isEmpty())
        AppendSeeds(seeds);
    SeedsChanged();
}

void CStreamlineSelectable::RemoveAllSeeds()
{
    Record().RemoveSubPack(QStringLiteral("Seed"));
    m_streamlineDrawable->SetLines(LineList());
    m_streamlineDrawable->InvalidateAll();
}

QByteArray CStreamlineSelectable::SaveDisplayState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << CSelectable::SaveDisplayState();
    return bytes;
}

bool CStreamlineSelectable::LoadDisplayState(const QByteArray &bytes) const
{
    QDataStream in(bytes);
    QByteArray base;
    return BoundedRead::Bytes(in, base) && CSelectable::LoadDisplayState(base);
}
