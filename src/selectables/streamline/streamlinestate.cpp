// State and identity records of streamlines. The seeds travel in the seed
// drawable's record; loading one replaces the streamline's seeds. The
// integration settings follow the sphere scales behind a layout number;
// records written before them end at the scales and load today's defaults.

#include "core/boundedread.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QDataStream>
#include <QIODevice>

namespace
{
// The layout number of the tail after the sphere scales.
constexpr qint32 kIntegrationTailLayout = 1;

struct SIntegrationSettings
{
    qint64 direction = 0;
    qint64 maxSteps = 20000;
    qint64 stepsPerCell = 5;
};

// A missing tail gives the defaults; a tail of an unknown layout or with
// values no dock could have set is refused.
bool ReadIntegrationTail(QDataStream &in, SIntegrationSettings &settings)
{
    if (in.atEnd())
        return true;
    qint32 layout = 0;
    in >> layout;
    if (in.status() != QDataStream::Ok || layout != kIntegrationTailLayout)
        return false;
    in >> settings.direction >> settings.maxSteps >> settings.stepsPerCell;
    return in.status() == QDataStream::Ok && settings.direction >= 0 && settings.direction <= 2
           && settings.maxSteps >= 1 && settings.stepsPerCell >= 1;
}
} // namespace

QByteArray CStreamlineSelectable::SaveState() const
{
    // The base part is written in line, not nested.
    QByteArray bytes = CSelectable::SaveState();
    QDataStream out(&bytes, QIODevice::Append);
    out << m_showSeeds << m_seedSphereScale << m_animSphereScale;
    out << kIntegrationTailLayout << qint64(GetIntegratorDirection()) << GetMaxSteps() << GetStepsPerCell();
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
    SIntegrationSettings integration;
    if (in.status() != QDataStream::Ok || !ReadIntegrationTail(in, integration)
        || !ApplyDrawableRecords(records, version))
        return false;

    m_showSeeds = showSeeds;
    m_seedSphereScale = seedScale;
    m_animSphereScale = animScale;
    SetIntegratorDirection(int(integration.direction));
    SetMaxSteps(integration.maxSteps);
    SetStepsPerCell(integration.stepsPerCell);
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
