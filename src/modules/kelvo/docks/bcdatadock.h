#pragma once
// CBCDataDock: edits the boundary conditions (BCs) of Kelvo zones, one or
// many at once, possibly of several zones of one simulation. A BC is named
// by its zone's item id and its id in the zone's "BC" group. The dock shows
// what the selected BCs share and folds what differs into "-Multiple-", no
// choice or a partial check; every edit reaches all of them and the same BC
// of every zone linked with theirs, as one undo step. It keeps the last
// selection of each simulation and follows the active one; a simulation of
// another module closes it. Transparency and colormap act on the BCs'
// drawings in the viewer of the last double-click and are not undo steps.
//
// Each common-value reader has its own answers for "the BCs differ" and "a
// zone or BC is gone"; the form relies on exactly those answers.

#include "ui/docks/keptselections.h"
#include "ui/docks/selectabledatadock.h"

#include <QHash>
#include <QList>
#include <QVector>

#include <functional>
#include <limits>
#include <memory>

class CKelvoSimulation;
class CZone;
class QLabel;
class QSpinBox;
class QTableWidgetItem;

namespace Ui
{
class CBCDataDock;
}

// One selected BC: its zone's item id and the integer name of its row in
// the zone's "BC" group (not a position).
struct SBCReference
{
    qint64 zoneId = -1;
    qint64 bcId = -1;

    bool operator==(const SBCReference &other) const { return zoneId == other.zoneId && bcId == other.bcId; }
    bool operator!=(const SBCReference &other) const { return !(*this == other); }
};

class CBCDataDock : public CSelectableDataDock
{
    Q_OBJECT

public:
    static constexpr double kNotSet = 999999.0;
    static constexpr double kDiffers = std::numeric_limits<double>::lowest();
    // GetCommonBCType when the BCs differ or one is gone.
    static constexpr int kNoCommonType = 10;

    explicit CBCDataDock(QWidget *parent = nullptr);
    ~CBCDataDock() override;

    qint64 GetSimulationId() const { return m_simulationId; }
    qint64 GetViewerId() const { return m_viewerId; }
    const QVector<SBCReference> &GetSelection() const { return m_selection; }
    // The selection kept for the simulation; empty when none.
    QVector<SBCReference> GetKeptSelection(qint64 simulationId) const { return m_kept.Get(simulationId); }
    qint64 GetLogiZoneId() const { return m_logiZoneId; }
    bool IsFormRefreshing() const { return m_refreshing; }
    QLabel *TitleLabel() const { return m_titleLabel; }

    // Forgets every kept selection and hides; the viewer and the current
    // selection stay until the next selection or switch.
    void CloseDock() override;
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;

    // Fills every widget from the selected BCs.
    void RefreshAll();
    void RefreshComponentsTable();

    // The folded values of the selected BCs.
    double GetCommonParameter(const QString &name) const;
    int GetCommonBCType() const;
    int GetCommonSubType() const;
    int GetCommonFaceDirection() const;
    int GetCommonIsForce() const;
    int GetCommonIsEntity() const;
    int GetCommonIsDistance() const;
    int GetCommonWallFunctionIndex() const;
    int GetCommonUseComponents() const;
    // With no fraction stored anywhere, the free-stream default of the
    // component: 22 for "O2", 1e-05 for any other.
    double GetCommonComponentFraction(qint64 componentId) const;

    // The writers: each stores into every selected BC and its linked
    // copies in one undo step.
    void SetBCParameter(const QString &name, const QString &text);
    void SetBCRangeValue(bool inM, bool atStart, int value);
    void SetComponentFraction(qint64 componentId, double value);

    // A parameter as its field shows it.
    static QString ParameterText(double value, const QString &differs = QStringLiteral("-Multiple-"));

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables);
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotMMinChanged(double value);
    void SlotMMaxChanged(double value);
    void SlotNMinChanged(double value);
    void SlotNMaxChanged(double value);
    // From the window: only while shown.
    void SlotRefreshAll();
    void ShowSelectedItems();

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pTypeCB_currentIndexChanged(int index);
    void on_m_pSubTypeCB_currentIndexChanged(int index);
    void on_m_pFaceCB_currentIndexChanged(int index);
    void on_m_pPriorityE_valueChanged(int value);
    void on_m_pMDirectionStartE_valueChanged(int value);
    void on_m_pMDirectionEndE_valueChanged(int value);
    void on_m_pNDirectionStartE_valueChanged(int value);
    void on_m_pNDirectionEndE_valueChanged(int value);
    void on_m_pUE_editingFinished();
    void on_m_pVE_editingFinished();
    void on_m_pWE_editingFinished();
    void on_m_pPE_editingFinished();
    void on_m_pTE_editingFinished();
    void on_m_pIsForceCB_currentIndexChanged(int index);
    void on_m_pIsEntityCB_currentIndexChanged(int index);
    void on_m_pGasFractionE_editingFinished();
    void on_m_pVaporFractionE_editingFinished();
    void on_m_pIsDistanceCB_currentIndexChanged(int index);
    void on_m_pVTRB_clicked(bool checked);
    void on_m_pVFRB_clicked(bool checked);
    void on_m_pVTE_editingFinished();
    void on_m_pVFE_editingFinished();
    void on_m_pFE_editingFinished();
    void on_m_pUseComponentsCB_clicked(bool checked);
    void on_m_pResetComponentsB_clicked();
    void on_m_pComponentsTable_itemChanged(QTableWidgetItem *item);
    void on_m_pAdvanceBCCB_clicked(bool checked);
    void on_m_pLogiZoneB_clicked();
    void on_m_pSurfaceAngleTolE_editingFinished();
    void on_m_pSurfaceDistanceTolE_editingFinished();
    void on_m_pSurfacePriorityCB_currentIndexChanged(int index);
    void on_m_pWallFunctionCB_currentIndexChanged(int index);
    void on_m_pTurbIntensityE_editingFinished();
    void on_m_pRQE_editingFinished();
    void on_m_pMuTE_editingFinished();
    void on_m_pERB_clicked();
    void on_m_pEE_editingFinished();
    void on_m_pFRB_clicked();
    void on_m_pTRB_clicked();
    void on_m_pColormapB_clicked();

protected:
    void Refresh() override { RefreshAll(); }
    // The selected BCs' drawings in the viewer take the opacity.
    void ApplyOpacity(qint64 percent) override;

private:
    // Which of the three thermal conditions, and which vibrational one.
    enum ThermalChoice_e
    {
        Thermal_Temperature = 0,
        Thermal_Flux = 1,
        Thermal_Emissivity = 2
    };

    // "BC.<id>.<field>" of a zone record.
    static QString BCKey(qint64 bcId, const QString &field);

    void Init();
    CKelvoSimulation *Simulation() const;
    CZone *Zone(const CKelvoSimulation *simulation, qint64 zoneId) const;
    // The first BC's zone while it still has the BC.
    CZone *FirstZone() const;
    bool IsLocked() const;

    // Folds read over the selected BCs: the first value, differs as soon as
    // one differs, missing when the simulation, a zone or a BC is gone (or
    // nothing is selected). A kept value equal to *skipped takes the next.
    template <typename T>
    T Fold(const std::function<T(const CZone &, qint64)> &read, T differs, T missing,
           const T *skipped = nullptr) const;
    // The zone of each selected BC, in selection order; empty when the
    // simulation, a zone or a BC is gone.
    QVector<const CZone *> SelectedZones() const;
    // Runs write on every selected BC and on the same BC of each zone
    // linked with its zone, once each, inside one undo step.
    void WriteSelected(const std::function<void(CZone &, qint64)> &write);
    // The BC selectables of a reference in the dock's viewer; zones asked
    // once are kept in cache.
    QList<ISelectable *> SelectablesOf(const SBCReference &reference,
                                       QHash<qint64, QList<ISelectable *>> *cache = nullptr) const;

    void ClearForm();
    void SetFormEnabled(bool enabled, bool locked);
    void UpdateRangeWidgets(QSpinBox *leftAlone);
    void FillSubTypeCombo(bool store);
    void UpdateTitle();
    void ApplyAdvancedRule(bool on, int type);
    void ShowWallRows(bool shown);
    void ShowThermalChoice(int choice);
    void ShowVibrationalChoice(int choice);
    void ShowLogiZone();
    void ShowLook();
    void ShowLogiZoneName(const QString &text);

    std::unique_ptr<Ui::CBCDataDock> m_form;
    TKeptSelections<SBCReference> m_kept;
    qint64 m_viewerId = -1;
    qint64 m_simulationId = -1;
    qint64 m_logiZoneId = -1;
    QVector<SBCReference> m_selection;
    bool m_refreshing = false;
    // Found once per refresh (every fold of a refresh reads the same BCs);
    // empty outside one.
    QVector<const CZone *> m_refreshZones;
    QLabel *m_titleLabel = nullptr;
};
