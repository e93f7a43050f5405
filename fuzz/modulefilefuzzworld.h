#pragma once
// What the fuzz targets of module simulation files share: an offscreen
// application, a document host, scripted prompts and a file the input is
// written to, living as long as the run, and the check that a refused file
// leaves no simulation behind.

#include "fullstacks.h"
#include "fuzzworld.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "selectables/itemselectable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

template<class Module, qint64 Viewer>
struct TModuleFileFuzzWorld : SFuzzWorldBase
{
    static constexpr qint64 kViewer = Viewer;

    TModuleFileFuzzWorld()
    {
        host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        DocumentHost::Install(&host);
        Prompt::Install(&prompt);
        path = directory.filePath(QStringLiteral("input.vorna"));
        RemoveViewerAtExit<kViewer>();
    }

    static TModuleFileFuzzWorld &Get()
    {
        static auto *world = new TModuleFileFuzzWorld;
        return *world;
    }

    void WriteInput(const uint8_t *data, size_t size)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    // Runs one open; aborts when a refusal leaves a simulation behind or an
    // opened id names none. An opened simulation is closed again.
    template<class Open>
    void CheckOpen(Open open)
    {
        CSimulationManager *manager = CSimulationManager::Instance();
        const QList<qint64> before = manager->GetSimulationIds();
        const qint64 id = open();
        if (id < 0) {
            if (manager->GetSimulationIds() != before)
                std::abort();
        } else {
            if (!manager->GetSimulation(id))
                std::abort();
            manager->CloseSimulationInViewer(id, kViewer);
        }
        prompt.ClearTranscript();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static int &Argc()
    {
        static int argc = 1;
        return argc;
    }
    static char **Argv()
    {
        static char name[8] = "fuzz";
        static char *argv[2] = {name, nullptr};
        return argv;
    }
    static int SetPlatform()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return 0;
    }

    int platform = SetPlatform();
    QApplication application{Argc(), Argv()};
    CFrameDocumentHost host;
    CScriptedPromptService prompt;
    QTemporaryDir directory;
    QString path;
    Module module;
};
