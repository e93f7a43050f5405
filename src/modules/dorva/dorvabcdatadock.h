#pragma once
// CDorvaBCDataDock: the boundary-condition dock of Dorva and unstructured
// CGNS simulations: type, sub-type, wall-distance flag and flow condition
// of the selected BCs, with their opacity and colormap. Combo entries map
// to codes by position.

#include "modules/unstructured/unsbcdatadock.h"

#include <memory>

namespace Ui
{
class CDorvaBCDataDock;
}

class CDorvaBCDataDock : public CUnsBCDataDock
{
    Q_OBJECT

public:
    // The unstructured CGNS module's id; that module lies above this one.
    static constexpr qint64 kCgnsUnstructModuleId = 8;
    // Sub-types that unlock or lock flow fields.
    static constexpr int kOutletSubType = 12;
    static constexpr int kStagnationInletSubType = 16;

    explicit CDorvaBCDataDock(QWidget *parent = nullptr);
    ~CDorvaBCDataDock() override;

    // The flow-entry codes, in the order of the entry combo.
    static const QVector<int> &FlowEntryCodes();

protected:
    void Refresh() override;

private slots:
    void on_m_pTypeCB_currentIndexChanged(int index);
    void on_m_pSubTypeCB_currentIndexChanged(int index);
    void on_m_pIsDistanceCB_currentIndexChanged(int index);
    void on_m_pFlowEntryCB_currentIndexChanged(int index);
    void on_m_pMachE_editingFinished();
    void on_m_pVelocityE_editingFinished();
    void on_m_pAlphaE_editingFinished();
    void on_m_pBetaE_editingFinished();
    void on_m_pUE_editingFinished();
    void on_m_pVE_editingFinished();
    void on_m_pWE_editingFinished();
    void on_m_pPressureE_editingFinished();
    void on_m_pTemperatureE_editingFinished();
    void on_m_pTurbIntensityE_editingFinished();
    void on_m_pMassFlowRateE_editingFinished();
    void on_m_pCloseB_clicked();
    void on_m_pColormapB_clicked();

private:
    // Empties the value fields and leaves the refreshing flag to the caller.
    void ClearFields();
    void SetFieldsEnabled(bool enabled);
    // Fills the sub-type combo with the common type's sub-types; with apply
    // the first one is stored.
    void RefillSubTypes(bool apply);
    // Rows that depend on the type: distance for Wall only, no flow
    // condition for Symmetry.
    void ShowTypeRows(int type);
    // Rows that depend on the sub-type: mass flow for Outlet, no Mach and
    // angles for Stagnation-Inlet.
    void ShowSubTypeRows(int subType);
    void UpdateFlowEntryFields();

    std::unique_ptr<Ui::CDorvaBCDataDock> m_form;
};
