#pragma once
// The console of one simulation's solver run, live: the simulation manager
// collects the run's output in lines (both channels, in arrival order) and
// announces new ones; this dock appends those it has not shown, by their
// running numbers, so it keeps up also while the manager drops its oldest.

#include "core/services/processoutput.h"
#include "ui/dock/dockwidget.h"

#include <memory>

namespace Ui
{
class CTerminalDockWidget;
}

class CTerminalDockWidget : public CDockWidget
{
    Q_OBJECT

public:
    explicit CTerminalDockWidget(QWidget *parent = nullptr);
    ~CTerminalDockWidget() override;

    // Shows the output of the simulation (-1: an empty box); the one already
    // shown keeps its text and scroll position. Never closes the dock.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    void SetSimulation(qint64 simulationId);
    // Stays open: the user closes it with its own button.
    void CloseDock() override {}

    qint64 GetSimulationId() const { return m_simulationId; }
    QString GetText() const;

public slots:
    void SlotSimulationProcessDataChanged(qint64 simulationId);

private:
    void Append(const SProcessOutputPart &part);

    std::unique_ptr<Ui::CTerminalDockWidget> m_form;
    qint64 m_simulationId = -1;
    // Where the manager's list stood when the box last took lines.
    qint64 m_clearCount = -1;
    qint64 m_nextNumber = 0;
    bool m_hasLines = false;
};
