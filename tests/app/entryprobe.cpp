// A stand-in for vorna that registers one extra module, "Probe", and a window
// that prints what the entry hands it, so tests can see both roads. With the
// one argument "--leave-open" it leaves a simulation open for the process
// objects to close at exit instead.

#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "app/processobjects.h"
#include "app/vornamain.h"
#include "core/analysisstate.h"
#include "core/datasourcelinks.h"
#include "core/documenthost.h"
#include "core/prompt.h"
#include "core/services/progress.h"
#include "core/services/taskbusyindicator.h"
#include "frame/framedocumenthost.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "frame/widgetprompt.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/plot3d/plot3ddialoginterface.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/dialogs/widgetdatafilterdialogs.h"
#include "ui/mainwindow/interactivesession.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogprompt.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/progressdialog.h"
#include "ui/runner/standarddialogs.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace
{

void PrintLine(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Which prompt service, document host, dialog runner and progress are
// installed, whether choices are asked in the choice dialog, whether the
// PLOT3D file dialog and the list dialog are registered, whether the
// filter manager answers the filters' seams and who answers their questions.
void PrintServices()
{
    PrintLine(dynamic_cast<CWidgetPromptService *>(Prompt::Service()) ? QStringLiteral("prompts: dialogs")
                                                                      : QStringLiteral("prompts: other"));
    const std::unique_ptr<ITaskBusyIndicator> busy = TaskBusyIndicator::Create([] {});
    PrintLine(busy ? QStringLiteral("busy: dialog") : QStringLiteral("busy: none"));
    PrintLine(dynamic_cast<CFrameDocumentHost *>(DocumentHost::Get()) ? QStringLiteral("host: frame")
                                                                      : QStringLiteral("host: other"));
    PrintLine(dynamic_cast<CWidgetDialogRunner *>(DialogRunner::Installed()) ? QStringLiteral("dialogs: widgets")
                                                                             : QStringLiteral("dialogs: none"));
    const std::unique_ptr<IProgress> progress = Progress::Create(QString(), QString(), 1);
    PrintLine(dynamic_cast<CProgressDialog *>(progress.get()) ? QStringLiteral("progress: dialog")
                                                              : QStringLiteral("progress: silent"));
    PrintLine(DialogFactories::IsRegistered(QLatin1String(kPlot3DDialogName))
                  ? QStringLiteral("PLOT3D files: dialog")
                  : QStringLiteral("PLOT3D files: none"));
    PrintLine(DialogFactories::IsRegistered(QLatin1String(kListDialogName)) ? QStringLiteral("lists: dialog")
                                                                            : QStringLiteral("lists: none"));
    PrintLine(dynamic_cast<CDialogPromptService *>(Prompt::Service()) ? QStringLiteral("choices: dialog")
                                                                      : QStringLiteral("choices: other"));
    CDataFilterManager *filters = CDataFilterManager::Instance();
    const bool filtersInstalled = GetDataFilterRegistry() == filters && GetDataFilterLookup() == filters &&
                                  GetDataFilterStore() && SaveDataFilterBytes() == filters->SaveDataFilters();
    PrintLine(filtersInstalled ? QStringLiteral("filters: manager") : QStringLiteral("filters: none"));
    CAnalyzeItemManager *items = CAnalyzeItemManager::Instance();
    const bool itemsInstalled = CAnalyzeItemManager::Installed() == items && GetAnalyzeItemLookup() == items &&
                                GetDataSourceDirectory() == items && GetAnalyzeItemBytesStore() &&
                                SaveAnalyzeItemBytes() == items->SaveAnalyzeItems();
    PrintLine(itemsInstalled ? QStringLiteral("items: manager") : QStringLiteral("items: none"));
    PrintLine(dynamic_cast<CWidgetDataFilterDialogs *>(GetDataFilterDialogs())
                  ? QStringLiteral("filter dialogs: widgets")
                  : QStringLiteral("filter dialogs: none"));
}

// Batch commands (argv[2]): "exit N" returns N, "throw" and "throw-other"
// throw, "args" prints every argument, "initialize" runs the module
// initialisation again and prints how often this module was initialised,
// "services" prints the installed prompt service, document host, dialog
// runner and progress, "colour" asks for a colour and prints the answer,
// "session" asks for an interactive session with a main window and prints
// what it has and the services before, during and after the hand-over.
class CProbeModule : public CPlainModule
{
public:
    CProbeModule()
        : CPlainModule(100, QStringLiteral("Probe"))
    {
    }

    void Initialize() override { ++m_initializeCount; }

    int RunCommandLine(QApplication &application, int argc, char **argv) override
    {
        const QByteArray command = argv[2];
        if (command == "exit" && argc > 3)
            return std::atoi(argv[3]);
        if (command == "throw")
            throw std::runtime_error("probe failure");
        if (command == "throw-other")
            throw 42;
        if (command == "args") {
            for (int i = 0; i < argc; ++i)
                PrintLine(QString::fromUtf8(argv[i]));
            return 0;
        }
        if (command == "services") {
            PrintServices();
            return 0;
        }
        if (command == "colour") {
            const QColor colour = StandardDialogs::AskColor(Qt::red, nullptr, QStringLiteral("Colour"));
            PrintLine(colour.isValid() ? colour.name() : QStringLiteral("no colour"));
            return 0;
        }
        if (command == "session") {
            std::unique_ptr<IInteractiveSession> session = InteractiveSession::Make(true);
            if (!session) {
                PrintLine(QStringLiteral("no session"));
                return 1;
            }
            PrintLine(session->MainWindow() ? QStringLiteral("main window") : QStringLiteral("no main window"));
            PrintServices();
            session->HandOverToUser();
            PrintServices();
            session.reset();
            PrintServices();
            return 0;
        }
        if (command == "initialize") {
            InitializeModules(GetModuleRegistry());
            PrintLine(QString::number(m_initializeCount));
            return 0;
        }
        return CPlainModule::RunCommandLine(application, argc, argv);
    }

private:
    int m_initializeCount = 0;
};

class CProbeWindow : public IEntryWindow
{
public:
    void ShowRestored() override
    {
        PrintLine(QStringLiteral("shown"));
        // Leave the event loop as soon as it runs.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

    // The path "?services" also prints the installed services.
    void SlotOpenSimulation(const QString &path) override
    {
        PrintLine(QStringLiteral("open:") + path);
        if (path == QLatin1String("?services"))
            PrintServices();
    }
};

// What a run that ends with a simulation still open leaves behind: a Kelvo
// simulation shown in a viewer, whose zone has a grid file registered. The
// process objects close it at exit: the zone hands its grid back and the
// simulation looks for its window to write its display file.
int LeaveSimulationOpen()
{
    auto simulation = std::make_unique<CKelvoSimulation>();
    CKelvoSimulation *open = simulation.get();
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation.release(), 1);
    const qint64 zone = open->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    const qint64 grid = CGridManager::Instance()->AddStructuredGridFile(
        id, zone, 0, QStringLiteral("zone.grd"), 0, 0.0, IVector3D(2, 2, 2), IVector3D(1, 1, 1));
    PrintLine(grid < 0 ? QStringLiteral("no grid") : QStringLiteral("left open"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    ConstructProcessObjects();
    if (argc == 2 && std::strcmp(argv[1], "--leave-open") == 0)
        return LeaveSimulationOpen();
    CModuleRegistry &registry = GetModuleRegistry();
    CreateModules(registry);
    registry.Modules().append(new CProbeModule);
    return VornaMain(argc, argv, [] { return std::make_unique<CProbeWindow>(); });
}
