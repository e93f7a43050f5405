#pragma once
// What a task shows while its work runs behind a modal busy indicator. The
// interactive program installs a dialog; batch runs and model tests install
// none, and their tasks run without one.

#include <QString>

#include <functional>
#include <memory>

class ITaskBusyIndicator
{
public:
    virtual ~ITaskBusyIndicator() = default;

    virtual void SetCancelButtonText(const QString &text) = 0;
    virtual void SetLabelText(const QString &text) = 0;
    // Shows the indicator modally and returns once Close is called.
    virtual void Exec() = 0;
    // Ends Exec without counting as the user's cancel.
    virtual void Close() = 0;
};

// Makes an indicator whose cancel button calls onCancel.
using TaskBusyIndicatorFactory = std::function<std::unique_ptr<ITaskBusyIndicator>(std::function<void()> onCancel)>;

namespace TaskBusyIndicator
{
// Installs the factory tasks use from now on (an empty one: no indicator) and
// returns the one it replaces. GUI thread only.
TaskBusyIndicatorFactory InstallFactory(TaskBusyIndicatorFactory factory);
// An indicator from the installed factory, or null when none is installed.
std::unique_ptr<ITaskBusyIndicator> Create(std::function<void()> onCancel);
} // namespace TaskBusyIndicator
