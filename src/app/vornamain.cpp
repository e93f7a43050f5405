#include "app/vornamain.h"

#include "app/applicationmodules.h"
#include "app/processobjects.h"
#include "core/debuglog.h"
#include "core/services/heaptuning.h"
#include "core/services/usablecores.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/taskbusydialog.h"
#include "modules/kelvo/kelvomoduleregistration.h"
#include "modules/plot3d/plot3dmoduleregistration.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/widgetdatafilterdialogs.h"
#include "ui/mainwindow/interactivesession.h"
#include "ui/runner/dialogprompt.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/progressdialog.h"
#include "ui/runner/urlopener.h"
#include "ui/uiresources.h"
#include "view/surfaceformat.h"

#include <QApplication>
#include <QFont>
#include <QGLContext>
#include <QGLFormat>
#include <QMenu>
#include <QOpenGLContext>
#include <QPointer>
#include <QSurfaceFormat>
#include <QToolBar>

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace
{

// Qt 5.15.1, the version the application object is built for.
constexpr int kApplicationVersion = 0x050F01;

void ReapplyApplicationFont()
{
    QFont font = QApplication::font();
    // A pixel-sized font has no point size to re-apply.
    if (font.pointSize() > 0)
        font.setPointSize(font.pointSize());
    QApplication::setFont(font);
}

const char kProgramUsage[] =
    "Usage:\n"
    "  vorna                                     open the window\n"
    "  vorna <simulation file>                   open the window with the file\n"
    "  vorna <module> <command> <arguments...>   run a batch command of the module, without a window\n"
    "  vorna <module>                            list the batch commands of the module\n"
    "  vorna -h | --help                         print this text\n";

void PrintOut(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// The usage of a module, or of the program with every module's commands.
QString ModuleUsage(const QString &name)
{
    const QString usage = ApplicationModules::CommandLineUsage(name);
    return usage.isEmpty() ? QStringLiteral("The module %1 has no batch commands.\n").arg(name) : usage;
}

QString ProgramUsage()
{
    const QStringList modules = ModuleNames();
    QString text = QString::fromLatin1(kProgramUsage);
    text += QStringLiteral("Modules: %1 (a name with a blank is one argument, quoted)\n")
                .arg(modules.join(QStringLiteral(", ")));
    for (const QString &module : modules) {
        const QString usage = ApplicationModules::CommandLineUsage(module);
        if (!usage.isEmpty())
            text += QLatin1Char('\n') + usage;
    }
    return text;
}

// "-h", "--help" or a module's name alone print their usage and end the
// program: without this a module's name would be opened as a file. Decided
// before the application object, so that no display is needed.
bool PrintUsageIfAsked(int argc, char **argv)
{
    if (argc < 2)
        return false;
    const QString first = QString::fromLocal8Bit(argv[1]);
    if (first == QLatin1String("-h") || first == QLatin1String("--help")) {
        PrintOut(ProgramUsage());
        return true;
    }
    if (argc == 2 && ModuleNames().contains(first)) {
        PrintOut(ModuleUsage(first));
        return true;
    }
    return false;
}

// The modules, with their docks, views and timers, go while the application
// still runs their thread's event dispatcher: after it they could only warn
// that their timers cannot be stopped. Their menus, and the toolbars no
// window took, are nobody's once the modules are gone: they follow them.
void ReleaseModules(CModuleRegistry &registry)
{
    // Guarded: a module may delete its own on the way out.
    std::vector<QPointer<QWidget>> unowned;
    for (const IModuleInterface *module : registry.Modules()) {
        for (QMenu *menu : module->GetMenus()) {
            if (menu && !menu->parent())
                unowned.emplace_back(menu);
        }
        for (QToolBar *toolBar : module->GetToolBars()) {
            if (toolBar && !toolBar->parent())
                unowned.emplace_back(toolBar);
        }
    }
    registry.Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget> &widget : unowned)
        delete widget.data();
}

void ReportEscapedException(const char *what)
{
    std::fprintf(stderr, "Unhandled exception: %s\n", what);
    std::fflush(stderr);
}

// Puts the dialogs in front of the model's questions, the data filters'
// questions, tasks' busy indicators, long work's progress and the program's
// own dialogs and menus for as long as it lives. Only the interactive road
// has one: the batch road keeps the logging service, no dialog runner and no
// filter dialogs, so that no batch run waits for an answer.
class CInstalledWidgetPrompts
{
public:
    CInstalledWidgetPrompts()
        : m_previous(Prompt::Install(&m_service)),
          m_previousBusy(TaskBusyIndicator::InstallFactory(CTaskBusyDialog::Factory())),
          m_previousProgress(Progress::InstallFactory(CProgressDialog::Factory())),
          m_previousRunner(DialogRunner::Install(&m_runner)),
          m_filterDialogsScope(&m_filterDialogs), m_urlOpenerScope(&m_urlOpener)
    {
    }
    ~CInstalledWidgetPrompts()
    {
        DialogRunner::Install(m_previousRunner);
        Progress::InstallFactory(m_previousProgress);
        TaskBusyIndicator::InstallFactory(m_previousBusy);
        Prompt::Install(m_previous);
    }

    CInstalledWidgetPrompts(const CInstalledWidgetPrompts &) = delete;
    CInstalledWidgetPrompts &operator=(const CInstalledWidgetPrompts &) = delete;

private:
    CDialogPromptService m_service;
    CWidgetDialogRunner m_runner;
    IPromptService *m_previous;
    TaskBusyIndicatorFactory m_previousBusy;
    ProgressFactory m_previousProgress;
    IDialogRunner *m_previousRunner;
    CWidgetDataFilterDialogs m_filterDialogs;
    CDataFilterDialogsScope m_filterDialogsScope;
    CDesktopUrlOpener m_urlOpener;
    CUrlOpenerScope m_urlOpenerScope;
};

// What a batch command that ends in a window hands over to: the window the
// interactive road builds, and its dialogs from the moment the command hands
// the questions over, so that what it did before still reports on standard
// error.
class CEntrySession : public IInteractiveSession
{
public:
    explicit CEntrySession(std::unique_ptr<IEntryWindow> window) : m_window(std::move(window)) {}
    ~CEntrySession() override
    {
        // As on the interactive road: the window and what its shut-down
        // scheduled go before the dialogs.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CEntrySession(const CEntrySession &) = delete;
    CEntrySession &operator=(const CEntrySession &) = delete;

    CMainWindow *MainWindow() const override { return m_window ? m_window->MainWindow() : nullptr; }
    void HandOverToUser() override
    {
        if (m_prompts)
            return;
        m_prompts = std::make_unique<CInstalledWidgetPrompts>();
        RegisterInteractiveDialogs();
    }

private:
    std::unique_ptr<CInstalledWidgetPrompts> m_prompts;
    std::unique_ptr<IEntryWindow> m_window;
};

int RunInteractive(int argc, char **argv, const EntryWindowFactory &makeWindow)
{
    // Made before the window, which may ask something while it is built, and
    // removed after it.
    const CInstalledWidgetPrompts prompts;
    RegisterInteractiveDialogs();
    std::unique_ptr<IEntryWindow> window = makeWindow();
    window->ShowRestored();
    if (argc == 2)
        window->SlotOpenSimulation(QString::fromUtf8(argv[1]));
    // The window's shut-down schedules its docks and actions for deletion
    // after the event loop has returned; they go before the application.
    const auto closeWindow = [&window] {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    try {
        const int result = QApplication::exec();
        closeWindow();
        return result;
    } catch (const std::exception &e) {
        closeWindow();
        ReportEscapedException(e.what());
    } catch (...) {
        closeWindow();
        ReportEscapedException("unknown");
    }
    return 1;
}

int RunBatch(QApplication &application, int argc, char **argv)
{
    CModuleRegistry &registry = GetModuleRegistry();
    CreateModules(registry);
    InitializeModules(registry);

    const QString name = QString::fromUtf8(argv[1]);
    IModuleInterface *module = FindModuleByName(registry, name);
    if (!module) {
        std::fputs("Failed to locate the given module\n", stderr);
        std::fflush(stderr);
        return 1;
    }
    // A batch failure must not look like success to the caller's script.
    try {
        return module->RunCommandLine(application, argc, argv);
    } catch (const std::exception &e) {
        ReportEscapedException(e.what());
    } catch (...) {
        ReportEscapedException("unknown");
    }
    return 1;
}

} // namespace

void RegisterInteractiveDialogs()
{
    UiDialogRegistration::RegisterDialogs();
    Plot3DModuleRegistration::RegisterDialogs();
    KelvoModuleRegistration::RegisterDialogs();
}

int VornaMain(int argc, char **argv, const EntryWindowFactory &makeWindow)
{
    if (PrintUsageIfAsked(argc, argv))
        return 0;
    CDebugLog::InstallTerminalRules();
    HeapTuning::KeepLargeArraysInHeap();
    // Qt sizes its pool by the machine's cores, whatever the affinity.
    FitGlobalThreadPoolToUsableCores();
    ConstructProcessObjects();
    InstallModuleMaker(&ApplicationModules::MakeModule);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);

    QSurfaceFormat::setDefaultFormat(ViewSurfaceFormat());

    // Qt removes the options it consumes, so the roads see argc after that.
    QApplication application(argc, argv, kApplicationVersion);
    ReapplyApplicationFont();
    InitializeUiResources();

    // Without a widget to draw on this context stays invalid; it is kept for
    // the code that expects one to exist for the whole run.
    QGLContext context(QGLFormat::defaultFormat());
    context.create();

    // Every view shares the global context; without it no view can draw, on
    // either road.
    const QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid()) {
        std::fputs("Failed to create the OpenGL context\n", stderr);
        std::fflush(stderr);
        return 1;
    }

    int result = 0;
    if (argc < 3) {
        result = RunInteractive(argc, argv, makeWindow);
    } else {
        InteractiveSession::InstallMaker(
            [&makeWindow](bool withMainWindow) -> std::unique_ptr<IInteractiveSession> {
                return std::make_unique<CEntrySession>(withMainWindow ? makeWindow() : nullptr);
            });
        result = RunBatch(application, argc, argv);
        InteractiveSession::InstallMaker(InteractiveSessionMaker());
    }
    ReleaseModules(GetModuleRegistry());
    return result;
}
