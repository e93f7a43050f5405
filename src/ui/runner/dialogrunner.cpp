/*
 * Sends dialogs and menus through one installed runner, so the same command code can face a user
 * or a script. Run and Popup hold back the progress box and pass the call on; with no runner they
 * log it and answer as if the user had cancelled. The widget runner blocks in exec, while the
 * scripted one notes each request in its transcript and answers it with the next queued step.
 */
#include "ui/runner/dialogrunner.h"

#include "core/debuglog.h"
#include "ui/runner/progressdialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>

namespace
{
// Not owned: whoever installs a runner must keep it alive until another, or null, takes its place.
IDialogRunner *g_installed = nullptr;

QString MenuEntries(const QMenu &menu)
{
    QStringList entries;
    // A separator becomes an empty entry, so Open, separator, Close reads "Open||Close".
    for (const QAction *action : menu.actions())
        entries.append(action->isSeparator() ? QString() : action->text());
    return entries.join(QLatin1Char('|'));
}
} // namespace

int CWidgetDialogRunner::RunDialog(QDialog &dialog)
{
    return dialog.exec();
}

QAction *CWidgetDialogRunner::RunMenu(QMenu &menu, const QPoint &position)
{
    return menu.exec(position);
}

void CScriptedDialogRunner::QueueMenuEntry(const QString &text)
{
    // The text is looked up when the step runs, not when it is queued, so the menu need not exist
    // yet. The match is exact, including any & mnemonic, and the first one wins.
    QueueMenu([text](QMenu &menu) -> QAction * {
        for (QAction *action : menu.actions()) {
            if (!action->isSeparator() && action->text() == text)
                return action;
        }
        return nullptr;
    });
}

int CScriptedDialogRunner::RunDialog(QDialog &dialog)
{
    m_transcript.append(QStringLiteral("dialog: ") + dialog.windowTitle());
    if (m_dialogSteps.isEmpty()) {
        dialog.done(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // Taken off the queue before it runs, so a dialog opened from within the step gets the
    // following one.
    const DialogStep step = m_dialogSteps.takeFirst();
    // Clears a result left by an earlier run; a step that merely hides the dialog then counts as a
    // rejection.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    QCoreApplication::processEvents();
    // The returned value counts only while the dialog is still open: if the step pressed Cancel
    // but returns Accepted, the result stays Rejected.
    const int result = step(dialog);
    // A step that pressed OK or Cancel has finished the dialog already.
    if (dialog.isVisible())
        dialog.done(result);
    return dialog.result();
}

QAction *CScriptedDialogRunner::RunMenu(QMenu &menu, const QPoint &position)
{
    m_transcript.append(QStringLiteral("menu: ") + MenuEntries(menu));
    if (m_menuSteps.isEmpty())
        return nullptr;
    const MenuStep step = m_menuSteps.takeFirst();
    menu.popup(position);
    QCoreApplication::processEvents();
    QAction *chosen = step(menu);
    menu.hide();
    // A disabled entry cannot be triggered, so it is reported as no choice, like a separator.
    if (!chosen || chosen->isSeparator() || !chosen->isEnabled())
        return nullptr;
    // The menu relays its action's trigger as its own triggered signal.
    chosen->trigger();
    return chosen;
}

namespace DialogRunner
{
IDialogRunner *Install(IDialogRunner *runner)
{
    IDialogRunner *previous = g_installed;
    g_installed = runner;
    return previous;
}

IDialogRunner *Installed()
{
    return g_installed;
}

int Run(QDialog &dialog)
{
    if (!g_installed) {
        CDebugLog::Instance()->Log(
            QStringLiteral("Dialog \"%1\" not shown: rejected").arg(dialog.windowTitle()), 0);
        // Sets the result without done(), so no finished or rejected signal is sent, yet
        // dialog.result() agrees with the return value.
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // An answer is never held up by the progress of the work that asks.
    const CProgressDialog::CQuestionScope question;
    return g_installed->RunDialog(dialog);
}

QAction *Popup(QMenu &menu, const QPoint &position)
{
    if (!g_installed) {
        CDebugLog::Instance()->Log(
            QStringLiteral("Menu of %1 entries not shown").arg(menu.actions().size()), 0);
        return nullptr;
    }
    const CProgressDialog::CQuestionScope question;
    return g_installed->RunMenu(menu, position);
}
} // namespace DialogRunner
