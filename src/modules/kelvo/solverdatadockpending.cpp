// Operations of the solver dock whose pages are not built yet. Until then
// their tables hold no current file or log, for which these are what the
// pages do too: the scope tables empty. Each operation moves to its page's
// file when that page is built.

#include "modules/kelvo/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "ui/widgets/tablewidget.h"

void CSolverDataDock::RefreshOutputScopeTable()
{
    m_form->m_pOutputScopeTab->setEnabled(false);
    m_form->m_pOutputScopeTable->setRowCount(0);
}

void CSolverDataDock::RefreshLogParameterTable()
{
    m_form->m_pLogParametersTab->setEnabled(false);
    m_form->m_pLogParameterTable->setRowCount(0);
}

void CSolverDataDock::SlotDeleteItem(QList<QTableWidgetItem *> items, qlonglong tableId)
{
    Q_UNUSED(items)
    Q_UNUSED(tableId)
}

void CSolverDataDock::DropMimeData(qint64 tableId, const QMimeData *data)
{
    Q_UNUSED(tableId)
    Q_UNUSED(data)
}
