// The solver dock's CFL page: the initial CFLs, which CFL the turbulence and
// NEQ equations use, and the three segment lists, added to and edited
// through the segment dialog.

#include "modules/kelvo/docks/solverdatadock.h"
#include "ui_solverdatadock.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "modules/kelvo/dialogs/cfldialog.h"
#include "modules/kelvo/docks/solverdockvalues.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/model/optiontable.h"
#include "modules/kelvo/model/solver.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include <memory>

namespace
{
// Checked only when a segment is added: with 24 segments one more is accepted, with 25 the request
// is refused. Editing an existing row does not look at it.
constexpr int kCFLDockSegmentLimit = 25;

// Asks the factory for the dialog by name and hands it back under its own type. Null when the
// factory gives nothing or a dialog of another type, so callers test the result before use.
std::unique_ptr<CCFLDialog> CFLDockCreateDialog()
{
    std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kKelvoCFLDialogName), nullptr);
    auto *segmentDialog = dynamic_cast<CCFLDialog *>(dialog.get());
    if (!segmentDialog)
        return nullptr;
    // Ownership moves to the typed pointer only after the cast has succeeded. Released earlier, a
    // dialog of the wrong type would leak; not released at all, two pointers would delete the same
    // object.
    dialog.release();
    return std::unique_ptr<CCFLDialog>(segmentDialog);
}

SCFLSegment CFLDockSegmentOf(const CCFLDialog &dialog)
{
    SCFLSegment segment;
    segment.growth = dialog.GetGrowthType();
    segment.iterations = dialog.GetIterations();
    segment.cfl = dialog.GetFinalCFL();
    return segment;
}

// The row must already exist, because a QTableWidget takes items only inside its row count.
// Callers that add rows therefore set the count first. The table owns each new item and deletes
// the one it replaces.
void CFLDockWriteRow(QTableWidget *table, int row, const SCFLSegment &segment)
{
    // Six significant digits are for display only: a CFL of 1234.5678 shows as 1234.57. The edit
    // dialog is filled from the solver's segments, never from these texts, so the rounding does
    // not get back into the data.
    const QStringList texts = {OptionAt(GetCFLGrowthNames(), segment.growth), QString::number(segment.iterations),
                               QString::number(segment.cfl, 'g', 6)};
    for (int column = 0; column < texts.size(); ++column) {
        auto *item = new QTableWidgetItem(texts.at(column));
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), item, false);
        table->setItem(row, column, item);
    }
}

// Any list other than mean flow and turbulence counts as the NEQ one, the same fallback as in
// CFLDockTable.
double CFLDockInitialCFL(const CSolver &solver, qint64 list)
{
    switch (list) {
    case CSolver::CFLSchedule_MeanFlow:
        return solver.GetInitialMFCFL();
    case CSolver::CFLSchedule_Turbulence:
        return solver.GetInitialTurbCFL();
    default:
        return solver.GetInitialNeqCFL();
    }
}

void CFLDockEnable(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}
} // namespace

// Initial CFLs ---------------------------------------------------------------

namespace
{
// Empty, unreadable and negative text write nothing; 1 is the default.
bool CFLDockInitialValue(const QString &text, double *value)
{
    return SolverDockValues::NumberRequired(text, true, value);
}
} // namespace

void CSolverDataDock::on_m_pInitialMFCFLE_editingFinished()
{
    double value = 0.0;
    // The refresh test comes first, so a value put into the field while the page is being filled
    // is not stored as an edit. The same guard stands in the turbulence and NEQ slots.
    if (m_refreshing || !CFLDockInitialValue(m_form->m_pInitialMFCFLE->text(), &value))
        return;
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("CFL.InitialMFCFL"), value, 1.0); });
}

void CSolverDataDock::on_m_pInitialTurbCFLE_editingFinished()
{
    double value = 0.0;
    if (m_refreshing || !CFLDockInitialValue(m_form->m_pInitialTurbCFLE->text(), &value))
        return;
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("CFL.InitialTurbCFL"), value, 1.0); });
}

void CSolverDataDock::on_m_pInitialNEQCFLE_editingFinished()
{
    double value = 0.0;
    if (m_refreshing || !CFLDockInitialValue(m_form->m_pInitialNEQCFLE->text(), &value))
        return;
    EditSolver([value](CSolver &solver) { solver.SetDouble(QStringLiteral("CFL.InitialNeqCFL"), value, 1.0); });
}

// Used CFL ---------------------------------------------------------------------
// 0 infinite, 1 the mean flow's, 2 the group's own (custom) rows.

void CSolverDataDock::on_m_pTurbCFLCB_currentIndexChanged(int index)
{
    // A combo box reports -1 when it has no current entry, for example after being cleared; that
    // must not be stored as a choice.
    if (index < 0)
        return;
    // The comparison does the work of a refresh guard here: selecting the value the solver already
    // holds writes nothing and leaves the enabled states alone.
    const bool edited =
        EditSolverIfChanged([index](const CSolver &solver) { return solver.GetTurbCFL() != index; },
                            [index](CSolver &solver) { solver.SetInt64(QStringLiteral("CFL.TurbCFL"), index, 1); });
    if (!edited)
        return;
    Ui_CSolverDataDock &f = *m_form;
    // Only custom (2) uses the group's own initial CFL and segments. With 0 or 1 the widgets are
    // greyed out, but the stored values stay and are there again when custom is chosen.
    CFLDockEnable({f.m_pInitialTurbCFLT, f.m_pInitialTurbCFLE, f.m_pTurbCFLTable, f.m_pAddTurbCFLB}, index == 2);
}

void CSolverDataDock::on_m_pUsedNEQCFLCB_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    const bool edited =
        EditSolverIfChanged([index](const CSolver &solver) { return solver.GetNeqCFL() != index; },
                            [index](CSolver &solver) { solver.SetInt64(QStringLiteral("CFL.NeqCFL"), index, 1); });
    if (!edited)
        return;
    Ui_CSolverDataDock &f = *m_form;
    CFLDockEnable({f.m_pInitialNEQCFLT, f.m_pInitialNEQCFLE, f.m_pNEQCFLTable, f.m_pAddNEQCFLB}, index == 2);
}

// Segments -----------------------------------------------------------------------

namespace
{
QTableWidget *CFLDockTable(Ui_CSolverDataDock &f, qint64 list)
{
    if (list == CSolver::CFLSchedule_MeanFlow)
        return f.m_pMFCFLTable;
    if (list == CSolver::CFLSchedule_Turbulence)
        return f.m_pTurbCFLTable;
    return f.m_pNEQCFLTable;
}

// Appends a segment the dialog asks for to list; nothing without a
// simulation, on a full list or when the dialog is cancelled.
void CFLDockAddSegment(CKelvoSimulation *simulation, QTableWidget *table, qint64 list)
{
    std::unique_ptr<CCFLDialog> dialog = CFLDockCreateDialog();
    if (!dialog || !simulation)
        return;
    // A local copy of the list: it is changed here and written back whole at the end, so a refusal
    // or a cancelled dialog leaves the solver as it was.
    QList<SCFLSegment> segments = simulation->GetSolver().GetCFLSegments(list);
    const int count = segments.size();
    if (count >= kCFLDockSegmentLimit) {
        SPromptMessage message;
        message.icon = PromptIcon_Warning;
        message.title = QStringLiteral("Maximum CFL");
        message.text = QStringLiteral("You have reached the maximum CFL segments' limit");
        Prompt::Message(simulation, message);
        return;
    }
    // A new list starts from its initial CFL; later segments from the
    // first segment's final CFL.
    dialog->SetFinalCFL(count == 0 ? CFLDockInitialCFL(simulation->GetSolver(), list) : segments.first().cfl);
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return;
    const SCFLSegment segment = CFLDockSegmentOf(*dialog);
    // The change is opened only after the dialog was accepted, so cancelling leaves no open or
    // empty change. Every BeginChange needs its EndChange, so no return may be put between them.
    simulation->BeginChange();
    // With three segments the table grows to four rows and the new one is written to row 3, the
    // index the segment gets in the list. Editing relies on row and list index being the same.
    table->setRowCount(count + 1);
    CFLDockWriteRow(table, count, segment);
    segments.append(segment);
    simulation->GetSolver().SetCFLSegments(list, segments);
    simulation->EndChange(false);
}

// Edits segment row of list through the dialog; nothing for a row the list
// does not hold or when the dialog is cancelled.
void CFLDockEditSegment(CKelvoSimulation *simulation, QTableWidget *table, qint64 list, int row)
{
    std::unique_ptr<CCFLDialog> dialog = CFLDockCreateDialog();
    if (!dialog || !simulation)
        return;
    QList<SCFLSegment> segments = simulation->GetSolver().GetCFLSegments(list);
    // The row comes from a model index, which gives -1 when it is invalid; the upper test covers a
    // table that shows more rows than the list holds.
    if (row < 0 || row >= segments.size())
        return;
    // Refers into the local list and serves only to fill the dialog. Once segments[row] is
    // assigned below, it no longer stands for the old segment.
    const SCFLSegment &current = segments.at(row);
    dialog->SetGrowthType(current.growth);
    dialog->SetIterations(int(current.iterations));
    dialog->SetFinalCFL(current.cfl);
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return;
    const SCFLSegment segment = CFLDockSegmentOf(*dialog);
    simulation->BeginChange();
    CFLDockWriteRow(table, row, segment);
    segments[row] = segment;
    simulation->GetSolver().SetCFLSegments(list, segments);
    simulation->EndChange(false);
}
} // namespace

void CSolverDataDock::on_m_pAddMFCFLB_clicked()
{
    CFLDockAddSegment(Simulation(), m_form->m_pMFCFLTable, CSolver::CFLSchedule_MeanFlow);
}

void CSolverDataDock::on_m_pAddTurbCFLB_clicked()
{
    CFLDockAddSegment(Simulation(), m_form->m_pTurbCFLTable, CSolver::CFLSchedule_Turbulence);
}

void CSolverDataDock::on_m_pAddNEQCFLB_clicked()
{
    CFLDockAddSegment(Simulation(), m_form->m_pNEQCFLTable, CSolver::CFLSchedule_NonEquilibrium);
}

void CSolverDataDock::on_m_pMFCFLTable_activated(const QModelIndex &index)
{
    // The table row is passed on as the segment's index, which holds because FillCFLTable and the
    // add function write segment i to row i.
    CFLDockEditSegment(Simulation(), m_form->m_pMFCFLTable, CSolver::CFLSchedule_MeanFlow, index.row());
}

void CSolverDataDock::on_m_pTurbCFLTable_activated(const QModelIndex &index)
{
    CFLDockEditSegment(Simulation(), m_form->m_pTurbCFLTable, CSolver::CFLSchedule_Turbulence, index.row());
}

void CSolverDataDock::on_m_pNEQCFLTable_activated(const QModelIndex &index)
{
    CFLDockEditSegment(Simulation(), m_form->m_pNEQCFLTable, CSolver::CFLSchedule_NonEquilibrium, index.row());
}

void CSolverDataDock::FillCFLTable(qint64 list)
{
    const CKelvoSimulation *simulation = Simulation();
    if (!simulation)
        return;
    const QList<SCFLSegment> segments = simulation->GetSolver().GetCFLSegments(list);
    QTableWidget *table = CFLDockTable(*m_form, list);
    // Setting the count first drops surplus rows of a longer earlier list and makes room for a
    // longer new one; each remaining row is then overwritten.
    table->setRowCount(segments.size());
    for (int row = 0; row < segments.size(); ++row)
        CFLDockWriteRow(table, row, segments.at(row));
}
