#pragma once
// CPossibleForceOverlapDock: the candidate forcings a Kelvo simulation holds
// apart from its items. It lists those whose two zones exist (one row per
// candidate, in list order), filters the rows by zone name, draws the
// selected candidates and hides the others, runs the simulation's search
// over all zones or a chosen subset, and makes the selected candidates
// forcing items in one undo step.

#include "ui/dock/dockwidget.h"

#include <QVector>

#include <memory>

class CKelvoSimulation;
class QTreeWidgetItem;

namespace Ui
{
class CPossibleForceOverlapDock;
}

class CPossibleForceOverlapDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CPossibleForceOverlapDock(QWidget *parent = nullptr);
    ~CPossibleForceOverlapDock() override;

    qint64 GetSimulationId() const { return m_simulationId; }
    qint64 GetViewerId() const { return m_viewerId; }
    bool IsSubsetOn() const { return m_subsetOn; }
    const QVector<qint64> &GetZoneSubset() const { return m_zoneSubset; }

    void CloseDock() override;
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;

public slots:
    void SlotRefreshData();

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pCreateB_clicked();
    void on_m_pSearchB_clicked();
    void on_m_pForcingList_itemSelectionChanged();
    void on_m_pFilterE_textChanged(const QString &text);
    void on_m_pZonesSubSetCB_clicked(bool checked);

private:
    void Init();
    CKelvoSimulation *FindSimulation() const;
    void FillList();
    bool MatchesFilter(const QTreeWidgetItem &row) const;
    // Rows stand for candidates one to one only when none was skipped.
    bool RowsMatchCandidates(const CKelvoSimulation &simulation) const;

    std::unique_ptr<Ui::CPossibleForceOverlapDock> m_form;
    qint64 m_simulationId = -1;
    qint64 m_viewerId = -1;
    bool m_subsetOn = false;
    QVector<qint64> m_zoneSubset;
    bool m_filling = false;
};
