/*
 * Keeps the one factory that makes busy indicators for tasks, and asks it for an indicator when a
 * task wants to show one.
 */
#include "core/services/taskbusyindicator.h"

namespace
{
TaskBusyIndicatorFactory &InstalledBusyIndicatorFactory()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static TaskBusyIndicatorFactory factory;
    return factory;
}
} // namespace

namespace TaskBusyIndicator
{
TaskBusyIndicatorFactory InstallFactory(TaskBusyIndicatorFactory factory)
{
    std::swap(InstalledBusyIndicatorFactory(), factory);
    return factory;
}

std::unique_ptr<ITaskBusyIndicator> Create(std::function<void()> onCancel)
{
    const TaskBusyIndicatorFactory &factory = InstalledBusyIndicatorFactory();
    return factory ? factory(std::move(onCancel)) : nullptr;
}
} // namespace TaskBusyIndicator
