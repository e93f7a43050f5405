#pragma once
// CUnsBlockDataDock: the small dock that shows and edits the grid scale of
// the unstructured block the user double-clicked, for the simulations of a
// set of modules. It remembers, per simulation, the block last shown, and
// shows it again when that simulation becomes active; a simulation of
// another module closes it. It keeps ids only and looks the block up at
// every use.

#include "ui/dock/dockwidget.h"

#include <QVector>

#include <memory>

namespace Ui
{
class CUnsBlockDataDock;
}

class CUnsBlockDataDock : public CDockWidget
{
    Q_OBJECT

public:
    // The blocks of the simulations of the modules moduleIds; objectName
    // names the dock.
    CUnsBlockDataDock(const QVector<qint64> &moduleIds, const QString &objectName, QWidget *parent);
    ~CUnsBlockDataDock() override;

    // Current only when the simulation has a noted block; available exactly
    // for the modules' simulations, closed otherwise.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    // Forgets every noted block and hides.
    void CloseDock() override;

    qint64 GetCurrentSimulationId() const { return m_simulationId; }
    qint64 GetCurrentBlockId() const { return m_blockId; }

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    // Exactly one block of the modules' simulations: noted, shown.
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables);
    // The noted block of its simulation is forgotten.
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotRefreshAll();

private slots:
    // Empty: no scaling (the key goes); otherwise a number above 0, stored
    // in one undo step. Anything else is ignored and stays typed.
    void on_m_pScaleE_editingFinished();
    void on_m_pCloseB_clicked();

private:
    bool IsOwnModule(qint64 simulationId) const;
    bool IsBlockOfModule(const ISelectable *selectable) const;

    std::unique_ptr<Ui::CUnsBlockDataDock> m_form;
    QVector<qint64> m_moduleIds;
    // Parallel: per noted simulation the block last shown.
    QVector<qint64> m_notedSimulations;
    QVector<qint64> m_notedBlocks;
    qint64 m_simulationId = -1;
    qint64 m_blockId = -1;
    bool m_refreshing = false;
};
