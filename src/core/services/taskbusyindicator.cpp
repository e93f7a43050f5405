#include "core/services/taskbusyindicator.h"

namespace
{
TaskBusyIndicatorFactory &InstalledFactory()
{
    static TaskBusyIndicatorFactory factory;
    return factory;
}
} // namespace

namespace TaskBusyIndicator
{
TaskBusyIndicatorFactory InstallFactory(TaskBusyIndicatorFactory factory)
{
    std::swap(InstalledFactory(), factory);
    return factory;
}

std::unique_ptr<ITaskBusyIndicator> Create(std::function<void()> onCancel)
{
    const TaskBusyIndicatorFactory &factory = InstalledFactory();
    return factory ? factory(std::move(onCancel)) : nullptr;
}
} // namespace TaskBusyIndicator
