#pragma once
// CPhantomDataDock: what the five phantom docks share. Each edits one phantom
// of its own shape at a time, the one last double-clicked, and remembers per
// simulation which phantom it showed there. The common form holds the name
// and position, "Cut Outside", the kill and revive lists and the initial
// flow state; a shape's dock puts its geometry page into the form, fills it
// in the refresh and writes it through the phantom's setters. Every edit is
// one undo step of the phantom's simulation; the refresh writes nothing.
//
// The base binds selectables per (viewer, simulation) pair; a phantom dock
// keeps one phantom per simulation instead, so it keeps its own pairs and
// takes from the base the refresh flag, the pick hand-off and the close.

#include "modules/kelvo/items/phantoms.h"
#include "ui/dock/mimedatainterfaces.h"
#include "ui/docks/selectabledatadock.h"

#include <QList>
#include <QSize>
#include <QVector>

#include <memory>

class CLineEdit;
class CTableWidget;
class ISimulation;
class QLineEdit;
class QMimeData;
class QTableWidgetItem;

namespace Ui
{
class CPhantomDataDock;
}

class CPhantomDataDock : public CSelectableDataDock, public IMimeDataHandler, public IMimeDataSupplier
{
    Q_OBJECT

public:
    // Where the shapes' forms depart from the family's.
    struct SFormStyle
    {
        QSize frameSize;
        QSize minimumSize;
        // The height of the Description page's spacer and of the
        // Initialize Parameters page's closing spacer.
        int descriptionSpacer = 20;
        int parametersSpacer = 20;
        // The subject tables let rows be dragged out; otherwise drops only.
        bool dragRows = true;
        // Only the gas and vapour fraction entries have a clear button.
        bool fractionClearButtonsOnly = false;
    };

    ~CPhantomDataDock() override;

    // The dock's phantom and simulation, -1 when none.
    qint64 GetSimulationId() const { return m_simulationId; }
    qint64 GetPhantomId() const { return m_phantomId; }
    // -1 no pick pending, else the point field that waits for it.
    qint64 GetPickIndex() const { return m_pickIndex; }
    // The ids shown in the kill (list 0) or revive (list 1) table, by row.
    const QVector<qint64> &GetRowIds(qint64 list) const { return list == 0 ? m_killIds : m_reviveIds; }
    const QList<QTableWidgetItem *> &GetRowItems(qint64 list) const { return list == 0 ? m_killRows : m_reviveRows; }

    // Forgets the simulation's pair, ends a pending pick and hides.
    void CloseDock() override;
    bool HandlesSelectables() override { return true; }
    // Moves to the simulation's last phantom (or none) and closes when the
    // simulation is not a Kelvo one.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    void PointPicked(DVector3D point, IVector3D indices) override;

    void DropMimeData(qint64 tableId, const QMimeData *data) override;
    // Trees: the docks have none, so an empty QMimeData.
    QMimeData *CreateMimeData(qint64 treeId, QList<QTreeWidgetItem *> rows) override;
    // Table rows: the list id as marker, the active viewer, the simulation
    // and the rows' items.
    QMimeData *CreateMimeData(qint64 tableId, QList<QTableWidgetItem *> cells) override;

    // "x y z", six significant digits each.
    static QString PointText(const DVector3D &point);

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotDeleteItem(QList<QTableWidgetItem *> cells, qlonglong tableId);
    void SlotRefreshRelativeLists();
    void SlotMouseRelease(Qt::MouseButton button, qlonglong tableId);
    // From the window: only while shown.
    void SlotRefreshAll();

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pNameE_editingFinished();
    void on_m_pPosNameE_editingFinished();
    void on_m_pInitialParameterCB_clicked(bool checked);
    void on_m_pUE_editingFinished();
    void on_m_pVE_editingFinished();
    void on_m_pWE_editingFinished();
    void on_m_pPE_editingFinished();
    void on_m_pTE_editingFinished();
    void on_m_pGasFractionE_editingFinished();
    void on_m_pVaporFractionE_editingFinished();
    void on_m_pExternalCB_currentIndexChanged(int index);
    void on_actionSelect_Kill_Items_triggered();
    void on_actionSelect_Revive_Items_triggered();
    void on_actionModify_Killed_Items_triggered();
    void on_actionModify_Revive_Items_triggered();

protected:
    // shape: the sub-kind the dock edits; objectName: the dock's own.
    CPhantomDataDock(qint64 shape, const QString &objectName, const SFormStyle &style, QWidget *parent);

    // The geometry page, for the shape's form to be set up in.
    QWidget *GeometryPage() const;
    // Ends construction once the geometry form is in place: connects the
    // slots by name, sets the tab order with the geometry widgets after the
    // position, prepares the tables and shows the empty form.
    void Initialize(const QList<QWidget *> &geometryTabOrder);

    void Refresh() override { RefreshAll(); }
    // A double-click the dock takes, before it closes the other docks.
    virtual void PrepareOpen(const ISelectable &selectable) { Q_UNUSED(selectable) }
    // The shape's steps, run with the refresh flag set.
    virtual void RefreshGeometry(CPhantom &phantom) = 0;
    virtual void ClearGeometry() = 0;
    // What SetFormEnabled switches on the geometry page.
    virtual QList<QWidget *> GeometryWidgets() const = 0;
    // The entry of a point field (0 or 1), for picks; null when none.
    virtual QLineEdit *PointFieldEdit(qint64 field) const = 0;
    // The set-point routine of a field, given the exact picked point.
    virtual void ApplyPointOfField(qint64 field, const DVector3D &point) = 0;

    virtual void RefreshAll();
    virtual void ClearForm();
    virtual void SetFormEnabled(bool enabled);
    virtual void SetInitialParametersEnabled(bool enabled);
    void RefreshKillList();
    void RefreshReviveList();
    void SetParameter(const QString &key, const QString &text);

    // The dock's simulation and phantom, looked up again; null when gone.
    ISimulation *FindSimulation() const;
    template <typename T>
    T *FindPhantom() const
    {
        return dynamic_cast<T *>(FindPhantomItem());
    }
    // The pick buttons: field f waits for the next picked point.
    void StartPick(qint64 field);
    // Ends the pick when it is field's (any field for -1).
    void EndPickOf(qint64 field);
    // After a geometry edit: every view of the simulation redraws.
    void RedrawViews() const;

    // Set while a handler runs that may open a message box: the box takes
    // the focus and finishes the editor's edit again inside the handler.
    bool IsEditing() const { return m_editing; }
    class CEditScope
    {
    public:
        explicit CEditScope(CPhantomDataDock &dock) : m_rollback(dock.m_editing, true) {}

    private:
        QScopedValueRollback<bool> m_rollback;
    };

    Ui::CPhantomDataDock &Form() const { return *m_form; }

private:
    // Every page of the tool box fits the width the form asks for.
    void FitToolBoxToWidestPage();
    CPhantom *FindPhantomItem() const;
    // The pair of the simulation, -1 when none.
    int IndexOfShown(qint64 simulationId) const;
    void ForgetShown(qint64 simulationId);
    void RefreshList(qint64 list);
    CTableWidget *Table(qint64 list) const;
    // Names reach the input file's comments: one line of printable text.
    static bool IsNameText(const QString &text);
    void ShowTitle(const CPhantom &phantom);
    void EditList(qint64 list);
    void SelectListed(qint64 list);

    const qint64 m_shape;
    const SFormStyle m_style;
    std::unique_ptr<Ui::CPhantomDataDock> m_form;
    // The phantom last shown per simulation, parallel lists.
    QVector<qint64> m_shownSimulationIds;
    QVector<qint64> m_shownPhantomIds;
    qint64 m_simulationId = -1;
    qint64 m_phantomId = -1;
    QList<QTableWidgetItem *> m_killRows;
    QList<QTableWidgetItem *> m_reviveRows;
    QVector<qint64> m_killIds;
    QVector<qint64> m_reviveIds;
    qint64 m_pickIndex = -1;
    bool m_editing = false;
};
