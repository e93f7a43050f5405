/*
 * Runs the issues dialog once for a simulation whose items still have grid issues, reaching it
 * through the factories and its interface alone, with an override cursor lifted around the run.
 */
#include "ui/dialogs/issuesdialoginterface.h"

#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>

namespace GridIssues
{
bool Resolve(qint64 simulationId, bool offerDiscardDisplay)
{
    std::unique_ptr<QDialog> dialog = DialogFactories::Create(QString::fromLatin1(kIssuesDialogName), nullptr);
    auto *issues = dynamic_cast<IIssuesDialog *>(dialog.get());
    if (!issues)
        return false;
    issues->SetSimulationId(simulationId);
    if (offerDiscardDisplay)
        issues->ShowDiscardDisplayButton();
    // Asked only after SetSimulationId, since the names come from the simulation stored there;
    // without any, the dialog is not run.
    if (issues->GetGridFileNames(-1).isEmpty())
        return true;

    const bool hadWaitCursor = QGuiApplication::overrideCursor() != nullptr;
    if (hadWaitCursor) {
        QGuiApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    }
    // The dialog closes itself with acceptance once no issue is left, so
    // one run settles the loop either way.
    const bool accepted = DialogRunner::Run(*dialog) == QDialog::Accepted;
    // One level was popped and one is pushed, so the cursor stack keeps its depth.
    if (hadWaitCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    return accepted;
}
} // namespace GridIssues
