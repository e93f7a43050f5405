/*
 * Decides at which times a filter samples its simulation: the viewer's current time, or each step
 * from a start to an end. BuildSampleTimeProperties creates the three properties that hold the
 * choice, ApplySampleTimeChange keeps them in step after an edit and tells the caller whether the
 * times are affected, and ComputeSampleTimes turns them into the list of times. Step bounds are
 * one-based and inclusive.
 */
#include "analysis/filters/datafilter.h"

#include "core/dataproperty.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"

#include <algorithm>

namespace
{
const QString kSampleTimeCategory = QStringLiteral("Sample Time");
const QString kSampleTimeBound = QStringLiteral("BindToCurrentTime");
const QString kSampleTimeFirst = QStringLiteral("TimeIndexMin");
const QString kSampleTimeLast = QStringLiteral("TimeIndexMax");
const QPoint kSampleTimeUnsetRange(999999, 999999);
} // namespace

// Both ids have to match because the current time is looked up per viewer and simulation. A
// missing property counts as ticked.
bool CDataFilter::FollowsTimeOf(qint64 viewerId, qint64 simulationId) const
{
    return viewerId == GetViewerId() && simulationId == GetSimulationId()
           && GetPropertyBool(kSampleTimeBound, true);
}

// Without an open simulation the answer is 1, so the index properties still get a valid range of 1
// to 1.
qint64 CDataFilter::TimeStepCountOrOne() const
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    return simulation ? simulation->GetTimeStepCount() : 1;
}

void CDataFilter::BuildSampleTimeProperties(qint64 stepCount)
{
    const QPoint steps(1, int(stepCount));
    AddCategory(kSampleTimeCategory, QStringLiteral(":/Icons/time.png"));
    SetProperty(CDataProperty(kSampleTimeCategory, kSampleTimeBound, QStringLiteral("Current Time Step"),
                              DataPropertyCheckBox, QStringLiteral("1")));
    SetProperty(CDataProperty::CreateSpinBox(kSampleTimeCategory, kSampleTimeFirst, QStringLiteral("Start Index"),
                                             steps, QString(), QStringLiteral("1"), false));
    SetProperty(CDataProperty::CreateSpinBox(kSampleTimeCategory, kSampleTimeLast, QStringLiteral("End Index"),
                                             steps, QString(), QString::number(stepCount), false));
    const bool steady = stepCount < 2;
    for (const QString &name : {kSampleTimeBound, kSampleTimeFirst, kSampleTimeLast})
        GetProperty(name).SetBool(QStringLiteral("IsHiddenData"), steady, false);
    // The check box is created ticked, so the bounds start invisible; ApplySampleTimeChange shows
    // them once it is unticked.
    SetPropertyVisible(kSampleTimeFirst, false);
    SetPropertyVisible(kSampleTimeLast, false);
}

QVector<double> CDataFilter::ComputeSampleTimes(const ISimulation &simulation) const
{
    QVector<double> times;
    if (GetPropertyBool(kSampleTimeBound, true)) {
        times.append(CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false));
        return times;
    }
    // Stored bounds come from files: keep them to the steps that exist, so
    // a huge end cannot stall the program sampling the same last time.
    const qint64 first = std::max<qint64>(GetPropertyInt(kSampleTimeFirst, 999999), 1);
    const qint64 last = std::min<qint64>(GetPropertyInt(kSampleTimeLast, 999999),
                                         std::max<qint64>(simulation.GetTimeStepCount(), 1));
    // With 5 steps, stored bounds of 0 and 999999 give steps 1 to 5; a start of 4 with an end of 2
    // gives an empty list.
    for (qint64 step = first; step <= last; ++step)
        times.append(simulation.GetTimeAtStep(double(step)));
    return times;
}

bool CDataFilter::ApplySampleTimeChange(const QString &name)
{
    if (name == kSampleTimeBound) {
        const bool bound = GetPropertyBool(kSampleTimeBound, true);
        SetPropertyVisible(kSampleTimeFirst, !bound);
        SetPropertyVisible(kSampleTimeLast, !bound);
        return true;
    }
    const bool minChanged = name == kSampleTimeFirst;
    if (!minChanged && name != kSampleTimeLast)
        return false;
    const qint64 value = GetPropertyInt(name, 999999);
    const QString partnerName = minChanged ? kSampleTimeLast : kSampleTimeFirst;
    CDataProperty &partner = GetProperty(partnerName);
    const QPoint range = partner.GetPoint(QStringLiteral("Range"), kSampleTimeUnsetRange);
    // The edited bound becomes one limit of its partner's range. With 10 steps, a start of 3 turns
    // the end's range from 1-10 into 3-10, and an end of 7 turns the start's from 1-10 into 1-7.
    const QPoint narrowed = minChanged ? QPoint(int(value), range.y()) : QPoint(range.x(), int(value));
    partner.SetPoint(QStringLiteral("Range"), narrowed, kSampleTimeUnsetRange);
    // The parameter reported is Range, so a handler that evaluates on Value alone does not
    // evaluate a second time.
    if (partner.IsChanged())
        OnPropertyParameterChanged(partnerName, QStringLiteral("Range"));
    return true;
}
