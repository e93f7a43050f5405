#pragma once
// CLogDataDock: shows one log item, the one whose selectable was last
// double-clicked: the file it reads and the table parsed from it, with a
// button that has the item read its file again. Although the Kelvo module
// makes it, it serves the log items of Kelvo, Dorva, Fenro and both CGNS
// modules. It displays only: it writes no record and opens no undo step.
//
// The dock remembers per simulation the log item it showed there and follows
// the active simulation. Items are held by id and looked up at every use.

#include "ui/dock/dockwidget.h"

#include <QString>
#include <QVector>

#include <memory>

class CItem;
class CLogRowsModel;
class ISimulation;

namespace Ui
{
class CLogDataDock;
}

class CLogDataDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CLogDataDock(QWidget *parent = nullptr);
    ~CLogDataDock() override;

    qint64 GetSimulationId() const { return m_simulationId; }
    qint64 GetLogItemId() const { return m_logItemId; }

    void CloseDock() override;
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;

    // The mask of the log items of a module's simulations; 0 for a module
    // without log items the dock shows.
    static qint64 LogMaskOfModule(qint64 moduleId);

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables);
    void SlotSelectableDeleted(ISelectable *selectable);
    // After a refresh of the simulations, takes up again the log the dock
    // lost when its item was rebuilt, when the simulation still has it.
    void SlotRefreshAll();

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pRefreshB_clicked();

private:
    // Which log an item is, beyond its id: simulation -1 for none.
    struct SLogIdentity
    {
        qint64 simulationId = -1;
        qint64 itemId = -1;
        qint64 kind = -1;
        QString logName;
        QString fileName;
    };

    CItem *FindLogItem() const;
    // The item of the simulation that is the same log as the lost one: of
    // its kind, name and file, preferably under its id.
    static CItem *FindLostLog(ISimulation &simulation, const SLogIdentity &lost);
    // Whether the selectable is a log item of a simulation the dock serves.
    static bool IsServedLogItem(const ISelectable &selectable);
    // Has the item read its file again, as its module reads it.
    static bool ReadAgain(qint64 moduleId, CItem &item);
    // Reads the item's file again and says so when it cannot be read.
    static void ReadOrTell(ISimulation &simulation, CItem &item);

    void RefreshAll();
    void UpdateTitle();
    void ClearForm();
    void RememberSelection(qint64 simulationId, qint64 itemId);
    void ForgetSelection(qint64 simulationId);

    std::unique_ptr<Ui::CLogDataDock> m_form;
    CLogRowsModel *m_rows = nullptr;
    // The log item last shown per simulation: parallel lists.
    QVector<qint64> m_selectionSimulations;
    QVector<qint64> m_selectionItems;
    qint64 m_simulationId = -1;
    qint64 m_logItemId = -1;
    // The log in the form, and the one shown when its item went away, to
    // take up again when the rebuilt simulation still has it.
    SLogIdentity m_shown;
    SLogIdentity m_lost;
};
