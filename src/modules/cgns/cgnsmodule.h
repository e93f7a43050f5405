#pragma once
// CCgnsModule: module 6, "CGNS", the entry the user sees in "Analyze...":
// it asks for a folder and opens it as a structured or an unstructured CGNS
// simulation, whichever its files hold. It has no menus, toolbars, actions
// or docks of its own; the two CGNS kinds are driven by their own modules.

#include "frame/moduleinterface.h"

#include <QObject>

class CCgnsModule : public QObject, public CPlainModule
{
    Q_OBJECT

public:
    static constexpr int kModuleId = 6;

    CCgnsModule();

    void Initialize() override {}
    void ShowUi(qint64 simulationId) override;
    bool CanAnalyze() const override { return true; }
    // "Analyze CGNS Folder": an empty directory asks for one. The new
    // simulation's id, or -1 (nothing left registered) when the choice is
    // cancelled or the folder cannot be opened.
    qint64 OpenSolutionDirectory(const QString &directory, qint64 viewerId) override;

    static bool IsUnstructuredFolder(const QString &folder, const QString &firstCgnsFile);

private:
    qint64 OpenUnstructured(const QString &folder, qint64 viewerId);
    qint64 OpenStructured(const QString &cgnsFile, qint64 viewerId);
    // Name, items, time controls and the views' overlays of a new simulation.
    static void FinishOpening(ISimulation *simulation);
};
