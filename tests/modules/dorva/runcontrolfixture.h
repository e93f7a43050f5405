#pragma once
// What the run-control tests share: a main window whose active viewer and
// simulation the test sets, the environment around it, and the removal of a
// module with the menus and toolbars a main window would own.

#include "../unstructured/unsfixture.h"

#include "ui/runner/dialogrunner.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

#include <memory>

// Counts the terminal dock's updates.
class CRunWindow : public CUpdateLogWindow
{
public:
    qint64 GetActiveViewerId() const override { return activeViewer; }
    qint64 GetActiveSimulationId(qint64) const override { return activeSimulation; }
    void SlotTerminalRun() override { ++terminalUpdates; }

    qint64 activeViewer = -1;
    qint64 activeSimulation = -1;
    int terminalUpdates = 0;
};

// The document host with item selectables, the window above and a scripted
// prompt service, for the life of a test class.
class CRunEnvironment
{
public:
    CRunEnvironment()
    {
        host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        DocumentHost::Install(&host);
        CWidgetManager::Instance()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
        Prompt::Install(&prompt);
    }
    ~CRunEnvironment()
    {
        Prompt::Install(nullptr);
        DocumentHost::Install(nullptr);
    }
    CRunEnvironment(const CRunEnvironment &) = delete;
    CRunEnvironment &operator=(const CRunEnvironment &) = delete;

    CFrameDocumentHost host;
    CRunWindow window;
    CScriptedPromptService prompt;
};

template<class Module>
void DeleteRunModule(std::unique_ptr<Module> &module)
{
    if (!module)
        return;
    const QVector<QMenu *> menus = module->GetMenus();
    const QVector<QToolBar *> toolBars = module->GetToolBars();
    module.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qDeleteAll(menus);
    qDeleteAll(toolBars);
}

// Queues a "Start Run" dialog step that types the working directory as a
// user does (the edit finished) and presses Start; shown gets what the field
// shows after the press.
inline void QueueTypedDirectoryStart(CScriptedDialogRunner &runner, const QString &typed, QString &shown)
{
    runner.QueueDialog([typed, &shown](QDialog &dialog) {
        auto *directory = dialog.findChild<QLineEdit *>(QStringLiteral("m_pWorkingDirectoryE"));
        auto *start = dialog.findChild<QPushButton *>(QStringLiteral("m_pStartB"));
        if (!directory || !start)
            return int(QDialog::Rejected);
        directory->setText(typed);
        emit directory->editingFinished();
        start->click();
        shown = directory->text();
        return dialog.result();
    });
}
