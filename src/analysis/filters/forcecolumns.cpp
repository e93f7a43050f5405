/*
 * Supplies what force filters share: the layout of the force and moment column ids, the arithmetic
 * that turns an integrated record into a vector, the column icons and the notice about missing
 * pressure. A reader first splits a column id into group and position, then asks for the group's
 * vector and interprets the position itself. The functions keep no state; the notice's memory
 * belongs to the caller.
 */
#include "analysis/filters/forcecolumns.h"

#include "analysis/filters/datafilter.h"
#include "core/namelists.h"
#include "core/prompt.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"

bool SplitForceColumn(qint64 column, qint64 &group, qint64 &position)
{
    // The ids between the two blocks (15 to 22) and those outside have to be turned away first,
    // since the division below would assign them a group too. The outputs are then left untouched.
    const bool forces = column >= ForceColumn::TotalForce && column < ForceColumn::ViscousForce + 4;
    const bool moments = column >= ForceColumn::TotalMoment && column < ForceColumn::ViscousMoment + 4;
    if (!forces && !moments)
        return false;
    const qint64 first = forces ? ForceColumn::TotalForce : ForceColumn::TotalMoment;
    // Integer division drops the position: id 12 gives 3 + 9 / 4 * 4 = 11 and position 1; id 29
    // gives 23 + 6 / 4 * 4 = 27 and position 2.
    group = first + (column - first) / 4 * 4;
    position = column - group;
    return true;
}

DVector3D ForceGroupVector(const SForceRecord &record, qint64 group, double ps)
{
    // The static pressure enters only here, as a factor on stored sums, so another value needs no
    // new integration.
    switch (group) {
    case ForceColumn::TotalForce:
        return record.areaVector * ps + record.pressureForce + record.viscousForce;
    case ForceColumn::PressureForce:
        return record.areaVector * ps + record.pressureForce;
    case ForceColumn::ViscousForce:
        return record.viscousForce;
    case ForceColumn::TotalMoment:
        return record.areaMoment * ps + record.pressureMoment + record.viscousMoment;
    case ForceColumn::PressureMoment:
        return record.areaMoment * ps + record.pressureMoment;
    case ForceColumn::ViscousMoment:
        return record.viscousMoment;
    default:
        return DVector3D();
    }
}

QIcon ForceFilterColumnIcon(qint64 column)
{
    if (column == DataFilterColumn::FilterType)
        return QIcon(QStringLiteral(":/Icons/Filter.png"));
    if (column == DataFilterColumn::PhysicalTime || column == DataFilterColumn::TimeStep
        || column == DataFilterColumn::TimeIndex)
        return QIcon(QStringLiteral(":/Icons/time.png"));
    return GetDataLocationIcon(1);
}

void NoticeCutsWithoutPressure(qint64 simulationId, bool lacking, bool &shown)
{
    const bool wasShown = shown;
    // Stored on each call, so the notice can appear again after pressure was available in between:
    // false, true, true, false, true prompts at the second and the fifth call. It is set before
    // the prompt opens.
    shown = lacking;
    if (!lacking || wasShown)
        return;
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = QStringLiteral("No Pressure Variable");
    message.text = QStringLiteral("The forces over a coordinate surface need a pressure variable, and none is "
                                  "chosen or the simulation has none. Its forces are left empty.");
    message.buttons = PromptButton_Ok;
    message.defaultButton = PromptButton_Ok;
    Prompt::Message(CSimulationManager::Instance()->GetSimulation(simulationId), message);
}
