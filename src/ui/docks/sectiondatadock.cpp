/*
 * Keeps a table of subjects in step with the selectable they belong to. Drops and deletions both
 * resolve the current selectable, alter its subjects through m_subjects inside a simulation
 * change, and then share one refresh path. The derived dock supplies the results that depend on
 * the subjects.
 */
#include "ui/docks/sectiondatadock.h"

#include "core/selectableinterface.h"
#include "core/simulationchange.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/widgets/tablewidget.h"

CSectionDataDock::CSectionDataDock(qint64 dataDockMask, CSubjectItemList::Variant_e variant, QWidget *parent)
    : CSelectableDataDock(dataDockMask, Binding_ById, parent), m_subjects(variant)
{
}

// Call once per table: a second call would connect the signals again, and each deletion would then
// run SlotDeleteItem twice.
void CSectionDataDock::ConnectSubjectTable(CTableWidget *table)
{
    m_subjects.SetTable(table);
    connect(table, &CTableWidget::SignalDeleteItem, this, &CSectionDataDock::SlotDeleteItem);
    connect(table, &CTableWidget::SignalMouseRelease, this, &CSectionDataDock::SlotMouseRelease);
    table->SetMimeDataHandler(this);
}

void CSectionDataDock::ClearSubjectList()
{
    m_subjects.Clear();
}

void CSectionDataDock::SlotRefreshRelativeLists()
{
    // The selectable may be null here and is passed on as it is, so Rebuild has to accept null.
    m_subjects.Rebuild(ResolveCurrent(), GetCurrent().viewerId, GetCurrent().simulationId);
    SubjectListRefreshed();
}

void CSectionDataDock::DropMimeData(qint64 tableId, const QMimeData *data)
{
    Q_UNUSED(tableId)
    ISelectable *selectable = ResolveCurrent();
    if (!selectable)
        return;
    {
        // As the Delete key takes subjects out: one undo step.
        const CSimulationChange change(CSimulationManager::Instance()->GetSimulation(selectable->GetSimulationId()));
        // When nothing was added, the return skips the refresh but still ends the change.
        if (!m_subjects.AddDropped(selectable, GetCurrent().simulationId, data))
            return;
    }
    RefreshAfterSubjectsChanged();
}

void CSectionDataDock::SlotDeleteItem(QList<QTableWidgetItem *> items, qlonglong tableId)
{
    Q_UNUSED(tableId)
    if (CTableWidget *table = m_subjects.GetTable())
        table->clearSelection();
    ISelectable *selectable = ResolveCurrent();
    if (!selectable)
        return;
    {
        // The inner block destroys the change before the refresh starts, so the refresh work stays
        // outside the undo step.
        const CSimulationChange change(CSimulationManager::Instance()->GetSimulation(selectable->GetSimulationId()));
        m_subjects.RemoveSubjects(selectable, items);
    }
    RefreshAfterSubjectsChanged();
}

void CSectionDataDock::SlotMouseRelease(Qt::MouseButton button, qlonglong tableId)
{
    Q_UNUSED(button)
    Q_UNUSED(tableId)
}

void CSectionDataDock::RefreshAfterSubjectsChanged()
{
    // The redraw comes last, so that the viewer shows the new results.
    RefreshResults();
    SlotRefreshRelativeLists();
    CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
}
