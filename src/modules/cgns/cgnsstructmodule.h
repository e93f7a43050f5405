#pragma once
// CCgnsStructModule: module 7, "CGNS Structured", which drives structured
// CGNS simulations: the PLOT3D module without "Create surface", the PLOT3D
// and FieldView imports and the PLOT3D export, with its boundary kind named
// "Boundary Conditions" and a "Convergence History" kind (256) for a
// simulation with histories. Its simulations are never saved to a file.

#include "modules/plot3d/plot3dmodule.h"

class CCgnsStructModule : public CPlot3DModule
{
    Q_OBJECT

public:
    static constexpr int kModuleId = 7;
    static constexpr qint64 kConvergenceKind = 256;

    CCgnsStructModule();

    // The PLOT3D set-up, then the hidden "Convergence History" toggle.
    void Initialize() override;
    void HideUi() override;
    void ShowUi(qint64 simulationId) override;

    bool CanSaveSimulation(qint64 simulationId) const override;
    bool CanSaveSimulationAs(qint64 simulationId) const override;
    bool HandlesSimulationFiles() const override { return false; }
    bool CanAnalyze() const override { return false; }
    // Any simulation id may be refreshed.
    bool HasSimulationActions(qint64 simulationId) const override;

    void UpdateActions(qint64 viewerId, qint64 simulationId) override;
    void FillContextMenu(QMenu *menu, qint64 simulationId) override;
    QList<QAction *> GetMaskActions() const override;
    QList<QAction *> GetSimulationMaskActions(qint64 simulationId) const override;
    QVector<qint64> GetCategoryMasks(qint64 simulationId) const override;
    QString GetCategoryName(qint64 mask) const override;
    QIcon GetCategoryIcon(qint64 mask) const override;

    // Null until Initialize.
    QAction *ConvergenceHistoryToggle() const { return m_convergenceToggle; }

protected:
    CPlot3DSimulation *NewPlot3DSimulation() const override;

private:
    // True when the simulation of the id is one of this module's with
    // convergence histories.
    bool HasConvergenceHistory(qint64 simulationId) const;
    void HideNeverOfferedActions();

    QAction *m_convergenceToggle = nullptr;
};
