// The list-valued settings of the solver record: the CFL schedules and the
// active chemistry components with their dominant one and preset.

#include "modules/kelvo/model/solver.h"

#include "modules/kelvo/model/componentlists.h"

#include <utility>

namespace
{

constexpr qint64 kScheduleNotSet = 999999;
constexpr double kScheduleNotSetCFL = 999999.0;

QString CFLScheduleGroup(qint64 schedule)
{
    return QStringLiteral("CFL.List%1").arg(schedule);
}

QString ComponentActiveKey(qint64 index)
{
    return QStringLiteral("Zult.Active.%1.data").arg(index);
}

const QString &DominantComponentKey()
{
    static const QString key = QStringLiteral("Zult.DominantComponent");
    return key;
}

} // namespace

QList<SCFLSegment> CSolver::GetCFLSegments(qint64 schedule) const
{
    const QString group = CFLScheduleGroup(schedule);
    QList<SCFLSegment> segments;
    // Sub-record order is list order; the names sort differently ("10" < "2").
    for (const QString &name : GetSubPackNames(group)) {
        const QString path = QStringLiteral("%1.%2").arg(group, name);
        SCFLSegment segment;
        segment.growth = static_cast<qint32>(GetInt64(path + QStringLiteral(".Growth"), 0));
        segment.iterations = GetInt64(path + QStringLiteral(".Iteration"), 100);
        segment.cfl = GetDouble(path + QStringLiteral(".CFL"), 1.0);
        segments.append(segment);
    }
    return segments;
}

void CSolver::SetCFLSegments(qint64 schedule, const QList<SCFLSegment> &segments)
{
    const QString group = CFLScheduleGroup(schedule);
    RemoveSubPack(group);
    // Built apart and moved in: setting each value by its dotted path looked
    // the schedule up, and made and dropped its records, three times a
    // segment.
    CDataPack list;
    list.SetTextMode(IsTextMode());
    for (int n = 0; n < segments.size(); ++n) {
        const SCFLSegment &segment = segments.at(n);
        CDataPack entry;
        entry.SetTextMode(IsTextMode());
        entry.SetInt64(QStringLiteral("Growth"), segment.growth, kScheduleNotSet);
        entry.SetInt64(QStringLiteral("Iteration"), segment.iterations, kScheduleNotSet);
        entry.SetDouble(QStringLiteral("CFL"), segment.cfl, kScheduleNotSetCFL);
        // A segment of unset values keeps no record, as a value set to its
        // default keeps no key.
        if (!entry.IsEmpty())
            list.SetSubPack(QString::number(n), std::move(entry));
    }
    if (!list.IsEmpty())
        SetSubPack(group, std::move(list));
    else if (!segments.isEmpty())
        RemoveSubPackIfEmpty(int(SubPackNames().indexOf(QStringLiteral("CFL"))));
}

void CSolver::SetComponentActive(qint64 index, bool active)
{
    // A negative index names no component; stored, it would read back as
    // the "none" of the dominant component.
    if (index < 0)
        return;
    SetBool(ComponentActiveKey(index), active, false);
    const qint64 dominant = GetInt64(DominantComponentKey(), 0);
    if (active && dominant == -1) {
        SetInt64(DominantComponentKey(), index, 0);
    } else if (!active && dominant == index) {
        const QVector<qint64> remaining = GetSubPackIds(QStringLiteral("Zult.Active"));
        SetInt64(DominantComponentKey(), remaining.isEmpty() ? -1 : remaining.first(), 0);
    }
}

void CSolver::SetDominantComponent(qint64 index)
{
    SetInt64(DominantComponentKey(), index, 0);
}

void CSolver::SetMCGPreset(qint64 preset)
{
    SetInt64(QStringLiteral("Zult.MCGPreset"), preset, 3);
    // Custom and the reaction-mechanism presets keep the user's components.
    if (preset == 0 || preset == 6 || preset == 7)
        return;

    RemoveSubPack(QStringLiteral("Zult.Active"));
    SetInt64(DominantComponentKey(), -1, 0);

    // A species the database lacks has the index -1: it is left out.
    QVector<qint64> species;
    for (const qint64 component :
         (preset == 4 || preset == 5) ? GetMCG11SpeciesComponents() : GetMCG5SpeciesComponents()) {
        if (component >= 0)
            species.append(component);
    }
    for (const qint64 component : qAsConst(species)) {
        SetBool(ComponentActiveKey(component), true, false);
        if (GetInt64(DominantComponentKey(), 0) == -1)
            SetInt64(DominantComponentKey(), component, 0);
    }
    // Without preset species (no database) there is nothing to make
    // dominant: -1 stays.
    const qint64 dominant = GetInt64(DominantComponentKey(), 0);
    if (!species.isEmpty() && !species.contains(dominant))
        SetInt64(DominantComponentKey(), species.first(), 0);
}
