#pragma once
// What the tests of Kelvo commands in the program's main window share: the
// window with the real Kelvo module (test settings store, the frame's
// document host), closing what a test left open, reading back the data of a
// written simulation file, and running one test function again in a fresh
// process.

#include "../../grid/plot3dtestfile.h"
#include "../../ui/tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvomoduleregistration.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "selectables/itemselectable.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace KelvoWindowFixture
{
inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The simulation bytes of a Kelvo simulation file, loaded into a simulation
// of no viewer, so that the zones keep the keys the file gives them.
inline bool LoadFileData(const QString &path, CKelvoSimulation &into)
{
    QDataStream in(ReadAll(path));
    QString name;
    double dataVersion = 0.0;
    double lookVersion = 0.0;
    QByteArray bytes;
    in >> name >> dataVersion >> lookVersion >> bytes;
    return in.status() == QDataStream::Ok && name == QLatin1String("Kelvo") && into.Load(bytes, dataVersion);
}

inline CKelvoModule *Module()
{
    return dynamic_cast<CKelvoModule *>(FindModuleById(GetModuleRegistry(), CKelvoModule::kModuleId));
}

// Closes every simulation in every viewer it is shown in.
inline void CloseSimulations()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 id : simulations->GetSimulationIds()) {
        for (const qint64 viewerId : simulations->GetViewersOfSimulation(id))
            simulations->CloseSimulationInViewer(id, viewerId);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A new set-up simulation, active in the viewer, with a zone "zone<n>" per
// block of one grid file, each with its grid in order and, with
// selectables, its selectables; its id, -1 when any of that fails.
inline qint64 ActiveSimulationWithZones(qint64 viewerId, const QVector<SP3dBlock> &blocks, int zoneCount,
                                        const QString &gridFile, bool selectables)
{
    const qint64 id = Module()->NewSimulation();
    auto *simulation = dynamic_cast<CKelvoSimulation *>(CSimulationManager::Instance()->GetSimulation(id));
    if (!simulation)
        return -1;
    CSimulationManager::Instance()->SetActiveSimulation(viewerId, id);
    for (int z = 0; z < zoneCount; ++z) {
        const qint64 zoneId = simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
        auto *zone = dynamic_cast<CZone *>(simulation->GetItem(zoneId, -1));
        if (!zone)
            return -1;
        const SP3dBlock &block = blocks.at(z);
        zone->SetNamePart(QStringLiteral("zone%1").arg(z), 0);
        zone->SetDimensions(IVector3D(block.i, block.j, block.k));
        zone->SetGridAbsoluteFileName(gridFile);
        zone->SetGridFileIndex(z);
        zone->ResolveGrid();
        if (zone->GetGridIssue() != -1)
            return -1;
        if (selectables)
            zone->CreateSelectables(-1);
    }
    return id;
}

// The main window with the Kelvo module for a test case's life; the prompt
// service is the test's own.
class CWindow
{
public:
    CWindow()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        m_previousHost = DocumentHost::Install(&m_host);
        m_previousMaker = InstallModuleMaker(&KelvoModuleRegistration::MakeModule);
        window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    }
    ~CWindow()
    {
        CSimulationManager *simulations = CSimulationManager::Instance();
        for (const qint64 viewerId : simulations->GetViewerIds())
            simulations->RemoveViewer(viewerId);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (CKelvoModule *module = Module())
            qDeleteAll(module->GetMenus());
        InstallModuleMaker(m_previousMaker);
        Prompt::Install(nullptr);
        KelvoOffers::Restore();
        DocumentHost::Install(m_previousHost);
    }
    CWindow(const CWindow &) = delete;
    CWindow &operator=(const CWindow &) = delete;

    bool IsValid() const { return m_settingsDir.isValid() && window && Module(); }

    std::unique_ptr<CMainWindow> window;

private:
    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    IDocumentHost *m_previousHost = nullptr;
    ModuleMaker m_previousMaker;
};

// Runs this test executable's function of the test file again in a child
// process with the extra environment; false, with its output, unless it
// ends well within two minutes.
inline bool RunInChild(const QString &testFile, const QString &function,
                       const QList<QPair<QString, QString>> &variables, const QString &workingDirectory,
                       QByteArray &output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &variable : variables)
        environment.insert(variable.first, variable.second);
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(workingDirectory);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {testFile, function});
    const bool finished = child.waitForFinished(120000);
    output = child.readAll();
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}
} // namespace KelvoWindowFixture
