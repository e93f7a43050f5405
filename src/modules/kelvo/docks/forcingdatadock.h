#pragma once
// CForcingDataDock: edits the Kelvo forcing items last double-clicked. The
// priority, overlap method, logical interpolation and Lmax are edited for all
// of them at once; with exactly one, each side's zone, face and index range
// on that face (typed or dragged on range sliders), the swap of the sides and
// each side's colour and display mode in the active view. Every edit is one
// undo step; showing the items writes nothing.
//
// The dock remembers per simulation which forcing items it showed there and
// follows the active simulation. Items are held by id and looked up at every
// use.

#include "ui/dock/dockwidget.h"

#include <QVector>

#include <memory>

class CForcing;
class CKelvoForcingSelectable;
class CRangeSlider;
class ISimulation;
class QAction;
class QLabel;
class QSpinBox;

namespace Ui
{
class CForcingDataDock;
}

class CForcingDataDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CForcingDataDock(QWidget *parent = nullptr);
    ~CForcingDataDock() override;

    qint64 GetSimulationId() const { return m_simulationId; }
    const QVector<qint64> &GetItemIds() const { return m_itemIds; }

    void CloseDock() override;
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;

    // The value the current items share, or what the form shows when they
    // differ: priority -1, overlap method 0, Logi 0, Lmax "-Multiple-".
    qint64 GetCommonPriority() const;
    qint64 GetCommonOverlapMethod() const;
    qint64 GetCommonLogi() const;
    QString GetCommonLmaxText() const;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables);
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotMMin1Changed(double value);
    void SlotMMax1Changed(double value);
    void SlotNMin1Changed(double value);
    void SlotNMax1Changed(double value);
    void SlotMMin2Changed(double value);
    void SlotMMax2Changed(double value);
    void SlotNMin2Changed(double value);
    void SlotNMax2Changed(double value);
    void SlotRefreshZones();
    // From the window: only while shown.
    void SlotRefreshAll();

private slots:
    void on_m_pPriorityE_editingFinished();
    void on_m_pOverlapMethodCB_currentIndexChanged(int index);
    void on_m_pLogiE_valueChanged(int value);
    void on_m_pLmaxE_editingFinished();
    void on_m_pFace1CB_currentIndexChanged(int index);
    void on_m_pFace2CB_currentIndexChanged(int index);
    void on_m_pMDirectionStart1E_valueChanged(int value);
    void on_m_pMDirectionEnd1E_valueChanged(int value);
    void on_m_pNDirectionStart1E_valueChanged(int value);
    void on_m_pNDirectionEnd1E_valueChanged(int value);
    void on_m_pMDirectionStart2E_valueChanged(int value);
    void on_m_pMDirectionEnd2E_valueChanged(int value);
    void on_m_pNDirectionStart2E_valueChanged(int value);
    void on_m_pNDirectionEnd2E_valueChanged(int value);
    void on_actionChoose1_triggered();
    void on_actionChoose2_triggered();
    void on_m_pColor1B_clicked();
    void on_m_pColor2B_clicked();
    void on_m_pSwapB_clicked();
    void on_actionOutline1_triggered();
    void on_actionWireframe1_triggered();
    void on_actionShaded1_triggered();
    void on_actionShadedWireframe1_triggered();
    void on_actionOutline2_triggered();
    void on_actionWireframe2_triggered();
    void on_actionShaded2_triggered();
    void on_actionShadedWireframe2_triggered();
    void on_m_pDisplay1B_triggered(QAction *action);
    void on_m_pDisplay2B_triggered(QAction *action);
    void on_m_pForceOverlap_clicked();
    void on_m_pCloseB_clicked();

private:
    // The widgets of one side's range grid.
    struct SSideWidgets
    {
        QLabel *start;
        QLabel *end;
        QLabel *mLabel;
        QSpinBox *mStart;
        CRangeSlider *mSlider;
        QSpinBox *mEnd;
        QLabel *nLabel;
        QSpinBox *nStart;
        CRangeSlider *nSlider;
        QSpinBox *nEnd;
    };

    void Init();
    ISimulation *FindSimulation() const;
    // The item when exactly one is current and it exists.
    CForcing *SingleItem() const;
    // The current items that exist, in order.
    QList<CForcing *> CurrentItems() const;
    CKelvoForcingSelectable *ActiveSelectable(const CForcing &forcing) const;
    SSideWidgets SideWidgets(int side) const;

    void RefreshAll();
    void RefreshSide(int side);
    void ResetZoneNames();
    void SetWidgetsEnabled(bool hasItems, bool lock);
    void EditRange(int side, bool isM, bool isStart, int value);
    void ChooseZone(int side);
    void EditColor(int side);
    void EditDisplayType(int side, int mode);
    // Writes the value to every current item that holds another.
    void EditRecordValue(const QString &key, qint64 value, qint64 defaultValue, bool refreshItems);
    void Record(qint64 simulationId, const QVector<qint64> &itemIds);
    void ForgetRecorded(qint64 simulationId);

    std::unique_ptr<Ui::CForcingDataDock> m_form;
    // The items last double-clicked per simulation: parallel lists.
    QVector<qint64> m_recordedSimulations;
    QVector<QVector<qint64>> m_recordedItems;
    qint64 m_simulationId = -1;
    QVector<qint64> m_itemIds;
    qint64 m_sideZoneIds[2] = {-1, -1};
    bool m_refreshing = false;
};
