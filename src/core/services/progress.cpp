/*
 * Supplies long-running work with a progress object from one process-wide factory, and implements
 * the scripted object that cancels itself at a chosen step.
 */
#include "core/services/progress.h"

bool CScriptedProgress::SetStep(qint64 step)
{
    m_lastStep = step;
    ++m_stepCount;
    // Work that jumps past the chosen step is cancelled too, and a lower step reported later does
    // not undo it.
    if (m_cancelAtStep >= 0 && step >= m_cancelAtStep)
        m_canceled = true;
    return !m_canceled;
}

namespace
{
ProgressFactory &InstalledFactory()
{
    static ProgressFactory factory;
    return factory;
}
} // namespace

namespace Progress
{
ProgressFactory InstallFactory(ProgressFactory factory)
{
    // The swap leaves the previous factory in the parameter, which is then returned.
    std::swap(InstalledFactory(), factory);
    return factory;
}

std::unique_ptr<IProgress> Create(const QString &title, const QString &label, qint64 maximum)
{
    const ProgressFactory &factory = InstalledFactory();
    std::unique_ptr<IProgress> progress = factory ? factory(title, label, maximum) : nullptr;
    // Also covers an installed factory that returns null.
    if (!progress) {
        progress = std::make_unique<CSilentProgress>();
        progress->SetLabelText(label);
        progress->SetMaximum(maximum);
    }
    return progress;
}
} // namespace Progress
