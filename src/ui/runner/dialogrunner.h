#pragma once
// The one road by which every modal dialog and every pop-up menu runs. No
// code calls exec() itself: it hands the dialog or menu to the installed
// runner. The interactive program installs the widgets runner; without a
// runner (the batch road) a dialog is rejected and a menu chooses nothing at
// once, with a log line; tests install the scripted runner, whose steps drive
// the real widgets.

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDialog;
class QMenu;

class IDialogRunner
{
public:
    virtual ~IDialogRunner() = default;

    // Runs the dialog to its end and returns its result (QDialog::Accepted,
    // QDialog::Rejected or the code it was finished with).
    virtual int RunDialog(QDialog &dialog) = 0;
    // Shows the menu at a global position; the chosen action (already
    // triggered) or null when nothing was chosen.
    virtual QAction *RunMenu(QMenu &menu, const QPoint &position) = 0;
};

// Qt's own modal loops: QDialog::exec and QMenu::exec.
class CWidgetDialogRunner : public IDialogRunner
{
public:
    int RunDialog(QDialog &dialog) override;
    QAction *RunMenu(QMenu &menu, const QPoint &position) override;
};

// Shows each dialog without a modal loop, lets the next queued step drive its
// real widgets (with QTest, say) and finishes the dialog with the step's
// result, unless the step finished it itself. Menus take the action a menu
// step picks. With nothing queued a dialog is rejected and a menu chooses
// nothing. Keeps a transcript of what was run.
class CScriptedDialogRunner : public IDialogRunner
{
public:
    using DialogStep = std::function<int(QDialog &dialog)>;
    using MenuStep = std::function<QAction *(QMenu &menu)>;

    void QueueDialog(DialogStep step) { m_dialogSteps.append(std::move(step)); }
    void QueueMenu(MenuStep step) { m_menuSteps.append(std::move(step)); }
    // A menu step that picks the first action with this text.
    void QueueMenuEntry(const QString &text);

    // "dialog: <window title>" or "menu: <entries joined by |>" per run.
    const QStringList &Transcript() const { return m_transcript; }
    int PendingSteps() const { return m_dialogSteps.size() + m_menuSteps.size(); }

    int RunDialog(QDialog &dialog) override;
    QAction *RunMenu(QMenu &menu, const QPoint &position) override;

private:
    QList<DialogStep> m_dialogSteps;
    QList<MenuStep> m_menuSteps;
    QStringList m_transcript;
};

namespace DialogRunner
{
// Installs the runner used from now on (not owned; null: none) and returns
// the one it replaces. GUI thread only.
IDialogRunner *Install(IDialogRunner *runner);
IDialogRunner *Installed();

// Runs the dialog through the installed runner; QDialog::Rejected at once
// when none is installed.
int Run(QDialog &dialog);
// Runs the menu through the installed runner; null at once when none is
// installed.
QAction *Popup(QMenu &menu, const QPoint &position);
} // namespace DialogRunner

// Installs a runner for the scope's life and then puts the previous one back.
class CDialogRunnerScope
{
public:
    explicit CDialogRunnerScope(IDialogRunner *runner) : m_previous(DialogRunner::Install(runner)) {}
    ~CDialogRunnerScope() { DialogRunner::Install(m_previous); }
    CDialogRunnerScope(const CDialogRunnerScope &) = delete;
    CDialogRunnerScope &operator=(const CDialogRunnerScope &) = delete;

private:
    IDialogRunner *m_previous;
};
