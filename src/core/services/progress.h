#pragma once
// Progress and cancelling of long work on the GUI thread (loading a
// simulation, reading a log, applying an edit to many items). The work takes
// one progress object, reports its steps and stops when it is cancelled. The
// interactive program installs a factory that shows a progress dialog;
// without one the work gets a silent object that never cancels.

#include <QString>

#include <functional>
#include <memory>

class IProgress
{
public:
    virtual ~IProgress() = default;

    virtual void SetLabelText(const QString &text) = 0;
    // The number of steps the work takes; 0 means unknown (a busy display).
    virtual void SetMaximum(qint64 steps) = 0;
    // Reports that step (0 to the maximum) is reached and lets the user
    // interact; returns false once the work is cancelled.
    virtual bool SetStep(qint64 step) = 0;
    virtual bool IsCanceled() const = 0;
};

// Never cancels and shows nothing: the batch road's and the default's.
class CSilentProgress : public IProgress
{
public:
    void SetLabelText(const QString &) override {}
    void SetMaximum(qint64) override {}
    bool SetStep(qint64) override { return true; }
    bool IsCanceled() const override { return false; }
};

// Cancels when a given step is reached, for scripted runs and tests; keeps the
// steps reported and the last label.
class CScriptedProgress : public IProgress
{
public:
    // cancelAtStep < 0: never cancels.
    explicit CScriptedProgress(qint64 cancelAtStep = -1) : m_cancelAtStep(cancelAtStep) {}

    void SetLabelText(const QString &text) override { m_label = text; }
    void SetMaximum(qint64 steps) override { m_maximum = steps; }
    bool SetStep(qint64 step) override;
    bool IsCanceled() const override { return m_canceled; }

    const QString &LabelText() const { return m_label; }
    qint64 Maximum() const { return m_maximum; }
    qint64 LastStep() const { return m_lastStep; }
    int StepCount() const { return m_stepCount; }

private:
    qint64 m_cancelAtStep;
    QString m_label;
    qint64 m_maximum = 0;
    qint64 m_lastStep = -1;
    int m_stepCount = 0;
    bool m_canceled = false;
};

// Makes the progress object of one piece of work.
using ProgressFactory = std::function<std::unique_ptr<IProgress>(const QString &title, const QString &label, qint64 maximum)>;

namespace Progress
{
// Installs the factory used from now on (an empty one: silent progress) and
// returns the one it replaces. GUI thread only.
ProgressFactory InstallFactory(ProgressFactory factory);
// A progress object from the installed factory; a silent one without a
// factory. Never null.
std::unique_ptr<IProgress> Create(const QString &title, const QString &label, qint64 maximum);
} // namespace Progress
