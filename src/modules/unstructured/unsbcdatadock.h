#pragma once
// CUnsBCDataDock: what the boundary-condition docks of unstructured blocks
// share. The dock edits one or several boundary conditions (BCs) at once,
// each named by its block's item id and its BC id. It keeps, per
// simulation, the BCs last double-clicked there and shows them again when
// that simulation becomes active; a simulation of another module closes
// it. Readers give the value the selected BCs share, or a "differ" value;
// writers reach every selected BC and every block linked to its block, in
// one undo step. Opacity and colormap act on the BCs' selectables in the
// viewer of the last double-click. The title is a rich-text label over the
// dock's title bar, whose link lists the selected BCs' names.

#include "ui/docks/keptselections.h"
#include "ui/docks/selectabledatadock.h"

#include <QString>
#include <QVector>

#include <functional>
#include <limits>
#include <memory>

class CUnsBlock;
class QAbstractButton;
class QComboBox;
class QLabel;
class QWidget;

// One selected boundary condition: its block's item id and its id in the
// block's "BC" group.
struct SBCPair
{
    qint64 itemId = -1;
    qint64 bcId = -1;

    bool operator==(const SBCPair &other) const { return itemId == other.itemId && bcId == other.bcId; }
    bool operator!=(const SBCPair &other) const { return !(*this == other); }
};

class CUnsBCDataDock : public CSelectableDataDock
{
    Q_OBJECT

public:
    // A parameter that is not set, and the one that stands for "the
    // selected BCs differ".
    static constexpr double kNotSet = 999999.0;
    static constexpr double kDiffers = std::numeric_limits<double>::lowest();
    // The type that stands for no common type.
    static constexpr int kNoCommonType = 4;

    // The BCs of the simulations of the modules moduleIds.
    CUnsBCDataDock(const QVector<qint64> &moduleIds, QWidget *parent);
    ~CUnsBCDataDock() override;

    // Forgets every kept selection and hides; the viewer and the current
    // selection stay.
    void CloseDock() override;
    // The kept selection of the simulation becomes current (none: empty),
    // then the refresh; a simulation of another module closes the dock.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;

    qint64 GetCurrentViewerId() const { return m_viewerId; }
    qint64 GetCurrentSimulationId() const { return m_simulationId; }
    const QVector<SBCPair> &GetSelection() const { return m_selection; }
    // The selection kept for the simulation; empty when none.
    QVector<SBCPair> GetKeptSelection(qint64 simulationId) const;

    // "BC.%1.BCType" shared by every selected BC; kNoCommonType when they
    // differ, nothing is selected, or a block, its BC or the simulation is
    // missing.
    int GetSelectedBCType() const;
    // "BC.%1.BCSubType" shared by every selected BC; 0 in the same cases.
    int GetCommonBCSubType() const;
    // "BC.%1.IsDistance" shared by every selected BC; 2 for an empty
    // selection, -1 when they differ or a block or its BC is missing.
    int GetCommonIsDistance() const;
    // "BC.%1.Parameter.<name>" shared by every selected BC; kNotSet for an
    // empty selection or a missing block, BC or simulation, kDiffers when
    // two differ.
    double GetCommonBCParameter(const QString &name) const;
    // Writes a typed number into the parameter of every selected BC: an
    // empty text removes it, a text that is no number or the common value
    // already stored writes nothing.
    void SetBCParameter(const QString &name, const QString &text);

    // The title label's text for the current selection, names escaped.
    QString TitleText() const;

    // A parameter as its field shows it: empty when not set, "-Multiple-"
    // when the selected BCs differ, else six significant digits.
    static QString ParameterText(double value);

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    // BC selectables only, all of one of the modules' simulations: they
    // become the selection of their simulation and the dock shows.
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables);
    // A kept BC of the deleted selectable is forgotten.
    void SlotSelectableDeleted(ISelectable *selectable);
    // From the main window's refresh signal only while visible.
    void SlotRefreshAll();
    // The names of the selected BCs in a message box.
    void ShowSelectedBCNames();

protected:
    ISimulation *Simulation() const;
    // Whether there is something to edit: the simulation, a selection and,
    // for a single BC, its block with that BC. Several BCs are not checked.
    bool HasEditableSelection() const;
    // The sub-type row shows, enabled, when codes offers any; then the
    // combo is refilled with the codes' names, the first selected, without
    // writing (the refreshing flag is put back as it was). Returns whether
    // it was refilled, which needs the first selected block.
    bool RefillSubTypeCombo(QWidget *label, QComboBox *combo, const QVector<int> &codes, const QStringList &names);
    // Runs write on the block of every selected BC and on each block linked
    // to it that has the BC, inside one undo step; blocks that are gone are
    // skipped. Returns whether any block was reached.
    bool WriteSelected(const std::function<void(CUnsBlock &block, qint64 bcId)> &write);
    // Opens the undo step of a type change and writes the type into every
    // selected BC; what the caller does while it holds the returned step
    // joins it. Null, nothing written, while refreshing, without the
    // simulation or when the selected BCs have that type already.
    std::unique_ptr<CSimulationChange> BeginTypeChange(int type);
    // The BC selectables of the pair in the current viewer.
    QList<ISelectable *> SelectablesOf(const SBCPair &pair) const;
    // The label that stands in for the title; made by the constructor.
    QLabel *TitleLabel() const { return m_titleLabel; }
    void UpdateTitleLabel();
    // Slider and spin box show the first selected BC's transparency, and
    // the colormap button its colormap; nothing without a viewer.
    void ShowSelectionLook(QAbstractButton *colormapButton);
    // The colormap dialog on the first selected BC's selectable, then a
    // refresh and a redraw.
    void EditSelectionColormap();
    // Every selected BC's selectables in the viewer take the opacity.
    void ApplyOpacity(qint64 percent) override;

private:
    bool IsOwnModule(qint64 simulationId) const;
    CUnsBlock *Block(const ISimulation *simulation, qint64 itemId) const;
    // The value of every selected BC, read by read, when all agree; else
    // differs (or missing when a block or a BC is gone). Empty selection:
    // empty.
    template<typename T>
    T Common(const std::function<T(const CUnsBlock &, qint64)> &read, T empty, T missing, T differs) const;

    QVector<qint64> m_moduleIds;
    qint64 m_viewerId = -1;
    qint64 m_simulationId = -1;
    QVector<SBCPair> m_selection;
    TKeptSelections<SBCPair> m_kept;
    QLabel *m_titleLabel = nullptr;
};
