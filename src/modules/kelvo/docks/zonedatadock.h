#pragma once
// CZoneDataDock: edits the per-zone solver settings of one or more Kelvo
// zones at once, on ten pages: description, solver, chimera, the bodies that
// may not cut holes in the zone, interpolation priorities, surface-cut
// groups, multigrid coarsening, turbulence, automatic cropping and tools.
// Most settings reach every zone linked with a selected one as well.
//
// The dock keeps, per simulation, the zones last double-clicked there and
// follows the active simulation. It keeps ids only and looks simulation and
// zones up at every use. Every user action is one undo step; filling the
// widgets happens under a refreshing flag that every edit checks, so that a
// refresh or a list fill writes nothing back.

#include "ui/dock/dockwidget.h"
#include "ui/dock/mimedatainterfaces.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class CKelvoSimulation;
class CZone;
class ISimulation;
class QCheckBox;
class QComboBox;
class QTableWidgetItem;
class QTreeWidgetItem;
struct SZoneDataDockForm;

class CZoneDataDock : public CDockWidget, public IMimeDataHandler, public IMimeDataSupplier
{
    Q_OBJECT

public:
    // Widget ids of the dock's drop targets.
    static constexpr qint64 kCutByBodiesTableId = 0;
    static constexpr qint64 kInterpolationTableId = 1;
    static constexpr qint64 kSurfaceCutTreeId = 2;

    explicit CZoneDataDock(QWidget *parent = nullptr);
    ~CZoneDataDock() override;

    qint64 GetSimulationId() const { return m_simulationId; }
    const QVector<qint64> &GetZoneIds() const { return m_zoneIds; }
    const QVector<qint64> &GetBodyIds() const { return m_bodyIds; }
    const QVector<qint64> &GetInterpolationIds() const { return m_interpolationIds; }
    const QVector<qint64> &GetLeafIds() const { return m_leafIds; }
    const QVector<QTreeWidgetItem *> &GetGroupRows() const { return m_groupRows; }
    const QVector<QTreeWidgetItem *> &GetLeafRows() const { return m_leafRows; }

    // Forgets the zones shown in the current simulation and hides.
    void CloseDock() override;
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    // Shows the zones kept for the simulation, or nothing; closes for a
    // simulation that is not a Kelvo one.
    void SwitchSimulation(qint64 simulationId);

    void DropMimeData(qint64 widgetId, const QMimeData *data) override;
    // The dragged leaf rows of the surface-cut tree, under marker 0.
    QMimeData *CreateMimeData(qint64 treeId, QList<QTreeWidgetItem *> rows) override;
    QMimeData *CreateMimeData(qint64 tableId, QList<QTableWidgetItem *> cells) override;

    // The weight of a suitability row as shown: "-Multiple-" when the
    // selected zones differ.
    QString GetSuitabilityText(int row) const;
    // The largest crop limit over the selected zones, at least 2.
    qint64 GetCropLimit(int direction) const;
    Qt::CheckState GetExclusiveBodyState(qint64 bodyId) const;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables);
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotDeleteTableItem(QList<QTableWidgetItem *> items, qlonglong widgetId);
    void SlotDeleteTreeItem(QList<QTreeWidgetItem *> items, qlonglong widgetId);
    void SlotMouseRelease(Qt::MouseButton button, qlonglong widgetId);
    // From the window: only while shown.
    void SlotRefreshAll();

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pNameE_editingFinished();
    void on_m_pPositionE_editingFinished();
    void on_m_pToleranceE_editingFinished();
    void on_m_pBCDetectionCB_currentIndexChanged(int index);
    void on_m_pLayersCB_currentIndexChanged(int index);
    void on_m_pCFLFactorE_valueChanged(double value);
    void on_m_pSpatialOrderCB_currentIndexChanged(int index);
    void on_m_pCutByBodiesCB_currentIndexChanged(int index);
    void on_m_pCutByBodiesTable_itemChanged(QTableWidgetItem *item);
    void on_m_pFilterE_textChanged(const QString &text);
    void on_m_pApplySurfaceCutCB_currentIndexChanged(int index);
    void on_m_pInnerInterpCB_clicked(bool checked);
    void on_m_pFSInterpCB_clicked(bool checked);
    void on_m_pSpatialOrderSubTypeCB_currentIndexChanged(int index);
    void on_m_pAllowUnhandledInterCB_clicked(bool checked);
    void on_m_pDisableInterpCB_clicked(bool checked);
    void on_m_pMinimizationPriorityCB_currentIndexChanged(int index);
    void on_m_pSuitabilityFunctionTable_itemChanged(QTableWidgetItem *item);
    void on_m_pCropDirectionICB_clicked(bool checked);
    void on_m_pCropDirectionJCB_clicked(bool checked);
    void on_m_pCropDirectionKCB_clicked(bool checked);
    void on_m_pCropLimitIE_valueChanged(int value);
    void on_m_pCropLimitJE_valueChanged(int value);
    void on_m_pCropLimitKE_valueChanged(int value);
    void on_m_pGISShieldCB_currentIndexChanged(int index);
    void on_m_pGISWallDistanceCB_clicked(bool checked);
    void on_m_pGISWallDistanceE_editingFinished();
    void on_m_pHybridBlendFunctionCB_currentIndexChanged(int index);
    void on_m_pHybridCentralOrderCB_currentIndexChanged(int index);
    void on_m_pHybridSigma0E_editingFinished();
    void on_m_pChimeraToleranceE_editingFinished();
    void on_m_pZonalTurbulenceCB_currentIndexChanged(int index);
    void on_m_pSGSLengthCB_currentIndexChanged(int index);
    void on_m_pGridLengthScaleCB_currentIndexChanged(int index);
    void on_m_pFkMethodCB_currentIndexChanged(int index);
    void on_m_pFkValueE_editingFinished();
    void on_m_pChimeraModeCB_currentIndexChanged(int index);
    void on_m_pMultigridLevelE_valueChanged(int value);
    void on_m_pMultigridTable_itemClicked(QTableWidgetItem *item);
    void on_m_pInterpolationPriorityTable_itemChanged(QTableWidgetItem *item);
    void on_m_pMultigridDampCB_currentIndexChanged(int index);
    void on_actionSelect_Items_triggered();
    void on_actionModify_Exclusive_Items_triggered();
    void on_m_pChangeGridB_clicked();
    void on_m_pCopyDataB_clicked();
    void on_m_pChangeCollarB_clicked();
    void on_m_pConvertCollarB_clicked();
    void on_m_pAdvanceZoneCB_clicked(bool checked);

private:
    // Which zones an edit reaches.
    enum Targets_e
    {
        Targets_Selected,
        Targets_Linked
    };

    // Lookups.
    ISimulation *FindSimulation() const;
    CKelvoSimulation *FindKelvoSimulation() const;
    // The results-only flag of the simulation, 0 without one.
    qint64 LockValue() const;
    QList<CZone *> SelectedZones() const;
    // The one selected zone, null unless exactly one id is selected and found.
    CZone *SingleZone() const;
    QVector<qint64> TargetIds(Targets_e targets) const;
    bool IsHybridModelOn() const;

    // Refresh (zonedatadock.cpp).
    void Refresh();
    void ClearAll();
    void UpdateEnabledState(bool zoneShown, qint64 lockValue, bool advanced);
    void UpdateTitle();
    void ShowGridTools();
    void ShowMinimizationPriority(int index);
    void ShowCentralOrderRows(qint64 blendValue);
    void ShowGISRows(qint64 shieldValue);

    // Selection memory.
    void KeepSelection(qint64 simulationId, const QVector<qint64> &zoneIds);
    void ForgetSelection(qint64 simulationId);

    // Edits (zonedatadockedits.cpp): one undo step each, nothing while
    // refreshing or without the simulation.
    // Runs write on the simulation and the target ids inside one undo step.
    void WriteZones(Targets_e targets, const std::function<void(ISimulation &, const QVector<qint64> &)> &write);
    void WriteInt(Targets_e targets, const QString &name, qint64 value, qint64 defaultValue);
    void WriteBool(Targets_e targets, const QString &name, bool value, bool defaultValue);
    void WriteDouble(Targets_e targets, const QString &name, double value, double defaultValue);
    void WriteText(Targets_e targets, const QString &name, const QString &value);
    void EditOrderCombo(int index, const QVector<int> &order, qint64 beyondList, bool refuseNone, Targets_e targets,
                        const QString &name, qint64 defaultValue);
    void EditReal(const QString &text, const QString &name);
    void EditNonNegativeText(const QString &text, const QString &name);
    void EditCheckBox(QCheckBox *box, bool checked, const QString &name, bool defaultValue);
    void ApplyNamePart(int part, const QString &text);

    // List editors (zonedatadocklists.cpp).
    void FillMultigridTable();
    void FillCutByBodiesTable();
    void FillInterpolationPriorityTable();
    void FillSurfaceCutTree();
    void ApplyBodyFilter();
    void SetExclusiveBody(qint64 bodyId, Qt::CheckState state);
    void SetZoneListValue(const QString &list, qint64 itemId, qint64 value);
    void SetInterpolationPriority(qint64 itemId, qint64 priority);
    void SetSurfaceCutGroup(qint64 itemId, qint64 group);
    void SetCropDirection(int direction, bool checked, QCheckBox *box);
    void SetCropLimit(int direction, int value);
    // The group a drop on the tree lands in, -1 for empty space.
    int DropGroup() const;

    std::unique_ptr<SZoneDataDockForm> m_form;
    QVector<qint64> m_knownSimulationIds;
    QVector<QVector<qint64>> m_keptSelections;
    qint64 m_simulationId = -1;
    QVector<qint64> m_zoneIds;
    // Bookkeeping of the lists, rebuilt by each fill; the widgets own the items.
    QVector<QTableWidgetItem *> m_bodyRows;
    QVector<qint64> m_bodyIds;
    QVector<QTableWidgetItem *> m_interpolationCells;
    QVector<qint64> m_interpolationIds;
    QVector<QTreeWidgetItem *> m_groupRows;
    QVector<QTreeWidgetItem *> m_leafRows;
    QVector<qint64> m_leafIds;
    bool m_refreshing = false;
};
