#pragma once
// CCgnsUnstructSimulation: a folder of unstructured CGNS results opened as a
// Dorva simulation of the CGNS Unstructured module: the Dorva blocks,
// boundary conditions, result series and display file, with the folder's
// reference state, its convergence histories as items, and free-stream
// values that prefer the file's reference state to the solver record.

#include "modules/cgns/cgnssimulation.h"
#include "modules/dorva/dorvasimulation.h"

class CCgnsUnstructSimulation : public TCgnsSimulation<CDorvaSimulation>
{
public:
    static constexpr qint64 kModuleId = 8;
    static constexpr qint64 kConvergenceItemKind = 1001;
    static constexpr qint64 kConvergenceSelectableType = 32;

    CCgnsUnstructSimulation();

    // The first CGNS file of the folder with any reference value.
    SCgnsReferenceState GetCgnsReferenceState(const QString &folder) const override;
    // The histories of the first CGNS file of the folder that has any.
    QVector<SCgnsConvergenceHistory> GetCgnsConvergenceHistories(const QString &folder) const override;

    // Keeps the folder's histories that have rows and column names.
    void LoadConvergenceHistories(const QString &folder);

    // Removing every item (the reload that keeps the display) leaves the
    // convergence items: they are made on the first load and only refreshed
    // later, so an item whose history is gone keeps its data.
    void RemoveItemsOfKind(qint64 kind) override;

    // No simulation file holds it and no solver runs for it: closing loses
    // nothing a question could keep.
    QString ConfirmClose() const override { return QString(); }
};
