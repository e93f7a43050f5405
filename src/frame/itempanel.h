#pragma once
// The item panel of one (viewer, simulation) pair as the managers see it:
// the main window's panel derives from it, and the simulation manager makes
// one per pair through the installed factory.

#include <QWidget>

#include <functional>

class ISelectable;

class IItemPanel : public QWidget
{
    Q_OBJECT

public:
    explicit IItemPanel(QWidget *parent = nullptr) : QWidget(parent) {}
    // Tells the managers the panel is gone, so they never touch it again.
    ~IItemPanel() override { emit SignalDeleted(m_viewerId, m_simulationId); }

    qint64 GetViewerId() const { return m_viewerId; }
    void SetViewerId(qint64 viewerId) { m_viewerId = viewerId; }
    qint64 GetSimulationId() const { return m_simulationId; }
    virtual void SetSimulationId(qint64 simulationId) { m_simulationId = simulationId; }

    // Empties the filter and both trees and rebuilds them.
    virtual void Reset() = 0;
    // Selects the rows of the selectables that report themselves selected.
    virtual void UpdateSelection() = 0;
    // Re-texts and re-places the rows of a selectable that changed.
    virtual void UpdateSelectable(ISelectable *selectable) = 0;
    // Shows the rows of a highlighted selectable bold.
    virtual void UpdateRowFont(ISelectable *selectable) = 0;
    // Re-derives the rows' enabled state from the module's selection mask;
    // a panel without such states ignores it.
    virtual void ApplyDefaultMask() {}

public slots:
    // Adds or updates the rows of a selectable of the panel's pair.
    virtual void SlotSelectableCreated(ISelectable *selectable) = 0;
    // Removes the selectable's rows; its children move to its parent.
    virtual void SlotSelectableDeleted(ISelectable *selectable) = 0;

signals:
    void SignalDeleted(qint64 viewerId, qint64 simulationId);

private:
    qint64 m_viewerId = -1;
    qint64 m_simulationId = -1;
};

// Makes a new parentless panel; null when the program has none (batch runs).
using ItemPanelFactory = std::function<IItemPanel *()>;
