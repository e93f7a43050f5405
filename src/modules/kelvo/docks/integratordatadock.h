#pragma once
// CIntegratorDataDock: edits one Kelvo integrator, the one last
// double-clicked: its name, type and wall sub-type, and its subjects, each a
// zone, one block face of it and an index range on that face. The table lists
// the subjects in words; the face and the two in-plane ranges of the current
// row are set with a combo, spin boxes and range sliders. Every edit is one
// undo step of the integrator's simulation; the refresh writes nothing.
//
// The dock remembers per simulation which integrators it showed there and
// follows the active simulation. Items are held by id and looked up at every
// use, so an edit after the item went does nothing.

#include "ui/dock/dockwidget.h"

#include <QList>
#include <QVector>

#include <memory>

class CIntegrator;
class ISimulation;
class QTableWidgetItem;

namespace Ui
{
class CIntegratorDataDock;
}

class CIntegratorDataDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CIntegratorDataDock(QWidget *parent = nullptr);
    ~CIntegratorDataDock() override;

    // The simulation and the integrators shown, -1 and none when empty.
    qint64 GetSimulationId() const { return m_simulationId; }
    const QVector<qint64> &GetIntegratorIds() const { return m_integratorIds; }
    // The subject of each table item, two per row (zone cell, face cell).
    const QVector<qint64> &GetTableSubjects() const { return m_tableSubjects; }

    // Forgets what the dock showed in its simulation and hides.
    void CloseDock() override;
    // Moves to the integrators last shown in the simulation (or none) and
    // closes when the simulation is not a Kelvo one.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables);
    // A zone of the shown integrator's simulation takes its subjects along;
    // this runs inside the deleting command's own undo step.
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotMouseRelease(Qt::MouseButton button, qlonglong tableId);
    void SlotMMinChanged(double value);
    void SlotMMaxChanged(double value);
    void SlotNMinChanged(double value);
    void SlotNMaxChanged(double value);
    void SlotDeleteItem(QList<QTableWidgetItem *> cells, qlonglong tableId);
    // From the window: only while shown.
    void SlotRefreshAll();

private slots:
    void on_m_pNameE_editingFinished();
    void on_m_pTypeCB_currentIndexChanged(int index);
    void on_m_pSubTypeCB_currentIndexChanged(int index);
    void on_actionAdd_Zones_triggered();
    void on_m_pCloseB_clicked();
    void on_m_pSubjectTable_currentCellChanged(int row, int column, int previousRow, int previousColumn);
    void on_m_pFaceCB_currentIndexChanged(int index);
    void on_m_pMDirectionStartE_valueChanged(int value);
    void on_m_pMDirectionEndE_valueChanged(int value);
    void on_m_pNDirectionStartE_valueChanged(int value);
    void on_m_pNDirectionEndE_valueChanged(int value);

private:
    // Which of the two in-plane directions and which end of its range.
    enum RangeDirection_e
    {
        Range_M,
        Range_N
    };
    enum RangeEnd_e
    {
        Range_Start,
        Range_End
    };

    ISimulation *FindSimulation() const;
    // The integrator when exactly one is current and it still exists.
    CIntegrator *ShownIntegrator() const;
    // The shown integrator while its simulation is a set-up one.
    CIntegrator *EditableIntegrator() const;
    // The subject of the table's current row, -1 when it shows none.
    qint64 CurrentSubject() const;

    void Refresh();
    void Clear();
    void ShowTitle();
    void SetEditingEnabled(bool enabled);
    void ShowSubTypeOf(const CIntegrator &integrator);
    // Rebuilds the rows, keeping the current subject's row current.
    void FillSubjectTable();
    void ShowRangeWidgets(bool shown);
    void RefreshRangeWidgets();
    void EditRange(RangeDirection_e direction, RangeEnd_e end, int value);

    void NoteShown(qint64 simulationId, const QVector<qint64> &integratorIds);
    void ForgetNoted(qint64 simulationId);

    std::unique_ptr<Ui::CIntegratorDataDock> m_form;
    // The integrators last shown per simulation, parallel lists.
    QVector<qint64> m_notedSimulationIds;
    QVector<QVector<qint64>> m_notedIntegratorIds;
    qint64 m_simulationId = -1;
    QVector<qint64> m_integratorIds;
    // Parallel: each table item and the subject it shows.
    QList<QTableWidgetItem *> m_tableItems;
    QVector<qint64> m_tableSubjects;
    bool m_refreshing = false;
};
