#pragma once
// CTransformDataDock: what the translate, rotate, scale and mirror docks
// share. The dock holds the selectables it was opened with (by id, resolved
// at each use), previews its transform on them while the user edits, applies
// it to the items behind them as one undo step on OK and keeps its form in
// the process-wide byte-array store between openings. Each dock supplies its
// form, its transform and its reset.

#include "core/geometry.h"
#include "core/transform.h"
#include "ui/dock/dockwidget.h"

#include <QByteArray>
#include <QList>
#include <QVector>

class ISimulation;

class CTransformDataDock : public CDockWidget
{
    Q_OBJECT

public:
    // The keys of the saved forms in the byte-array store.
    enum FormKey_e
    {
        FormKey_Translate = 0,
        FormKey_Rotate = 1,
        FormKey_Mirror = 2,
        FormKey_Scale = 3
    };

    CTransformDataDock(qint64 formKey, QWidget *parent);

    // Only while shown: removes the preview, forgets the selection, gives
    // the picks back, saves the form and hides.
    void CloseDock() override;
    bool HandlesSelectables() override { return false; }
    // Any change of the active pane or simulation closes the dock.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;

    // Takes over the selection the dock is opened with: the previous one
    // loses its preview, the other docks close, then the form is reset and
    // the saved form (with its preview) put back.
    void SetSelectables(const QVector<ISelectable *> &selectables);
    // The held selectables' ids, in the order handed over.
    QVector<qint64> GetSelectableIds() const;

    // Shows (on) or removes the preview of the dock's current transform on
    // the held selectables and redraws the simulation's viewers.
    void Preview(bool on);
    // Stores the form's bytes under the dock's key.
    void SaveState();

public slots:
    // Drops a selectable that is going away from the held selection.
    void SlotSelectableDeleted(ISelectable *selectable);

protected:
    // The dock's transform from its current form, built on the identity.
    virtual STransform BuildTransform() const = 0;
    // False when the form's transform would move nothing: the preview is
    // removed instead of shown and Apply skips the simulation.
    virtual bool ChangesPlacement() const { return true; }
    // Whether the dock asks for picks in the 3-D view (gives them back on
    // closing and after Apply).
    virtual bool TakesPicks() const { return true; }
    // Whether OK without a simulation to transform leaves the dock open.
    virtual bool StaysOpenWithoutTarget() const { return false; }
    // The reset of the form and the restore of its saved state, run by
    // every opening.
    virtual void ResetForm() = 0;
    // The form's bytes as SaveState stores them.
    virtual QByteArray WriteForm() const = 0;

    // The form saved under the dock's key; empty when there is none.
    QByteArray FindSavedForm() const;
    // OK: applies the transform to the items behind the held selectables as
    // one undo step, then gives the picks back, saves the form and closes.
    void Apply();

    bool IsFilling() const { return m_filling; }
    void SetFilling(bool filling) { m_filling = filling; }

private:
    struct SHeldSelectable
    {
        qint64 viewerId;
        qint64 simulationId;
        qint64 selectableId;
    };

    // The held selectables that still exist, in order.
    QList<ISelectable *> ResolveSelection() const;
    // The simulation of the first held selectable, or null.
    ISimulation *ResolveTarget() const;

    const qint64 m_formKey;
    QVector<SHeldSelectable> m_held;
    bool m_filling = false;
};
