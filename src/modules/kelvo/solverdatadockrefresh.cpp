// The solver dock's refill of its widgets from the record.

#include "modules/kelvo/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "ui/widgets/tablewidget.h"

#include <QScopedValueRollback>

// Brings the dock in line with the current record: with no simulation the tables are emptied and
// the tool box is greyed out.
void CSolverDataDock::RefillWidgets()
{
    Ui_CSolverDataDock &f = *m_form;
    // The previous value of m_refreshing comes back when this goes out of scope, the early return
    // included.
    QScopedValueRollback<bool> refreshing(m_refreshing, true);
    if (!Simulation()) {
        for (CTableWidget *table : {f.m_pMFCFLTable, f.m_pTurbCFLTable, f.m_pNEQCFLTable, f.m_pOutputFilesTable,
                                    f.m_pComponentsTable, f.m_pOutputParametersTable, f.m_pOutputScopeTable,
                                    f.m_pLogFileTable, f.m_pLogParameterTable})
            table->setRowCount(0);
        f.m_pToolBox->setEnabled(false);
        return;
    }
    f.m_pToolBox->setEnabled(true);
}
