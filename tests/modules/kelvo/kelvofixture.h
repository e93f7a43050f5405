#pragma once
// What the Kelvo simulation tests share: a simulation whose display, file
// and selection operations (not under test here) do nothing and that can
// take items of test kinds, an environment with the frame's document host,
// real item selectables and a scripted prompt service, and a simulation
// shown in viewers through the simulation manager.

#include "../../frame/doubles/mainwindowdoubles.h"
#include "kelvotestsimulation.h"

#include "core/item.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/zone.h"
#include "selectables/itemselectable.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace KelvoFixture
{
// A zone made through the simulation, named, sized and reading one block of
// a grid file; null when the simulation makes none.
inline CZone *AddGridZone(CKelvoSimulation &simulation, const QString &name, const IVector3D &dims,
                          const QString &gridFile, qint64 blockIndex)
{
    const qint64 id = simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(simulation.GetItem(id, -1));
    if (zone) {
        zone->SetNamePart(name, 0);
        zone->SetDimensions(dims);
        zone->SetGridAbsoluteFileName(gridFile);
        zone->SetGridFileIndex(blockIndex);
    }
    return zone;
}

// The frame's document host with real item selectables, a main window that
// logs redraws and a scripted prompt service, for the life of a test case.
class CEnvironment
{
public:
    // Without a main window the environment is that of batch mode.
    explicit CEnvironment(bool withMainWindow = true)
    {
        host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        m_previousHost = DocumentHost::Install(&host);
        if (withMainWindow)
            CWidgetManager::Instance()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
        Prompt::Install(&prompt);
    }
    ~CEnvironment()
    {
        Prompt::Install(nullptr);
        DocumentHost::Install(m_previousHost);
    }
    CEnvironment(const CEnvironment &) = delete;
    CEnvironment &operator=(const CEnvironment &) = delete;

    CFrameDocumentHost host;
    CUpdateLogWindow window;
    CScriptedPromptService prompt;

private:
    IDocumentHost *m_previousHost = nullptr;
};

// Shows the simulation (taken over) in the viewers; removing the viewers
// closes it.
class CShown
{
public:
    CShown(ISimulation *simulation, const QList<qint64> &viewers) : m_viewers(viewers)
    {
        CSimulationManager *manager = CSimulationManager::Instance();
        m_simulationId = manager->AddSimulation(simulation, viewers.first());
        for (int n = 1; n < viewers.size(); ++n)
            manager->AddSimulationToViewer(m_simulationId, viewers.at(n), -1);
    }
    ~CShown()
    {
        for (qint64 viewer : qAsConst(m_viewers))
            CSimulationManager::Instance()->RemoveViewer(viewer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CShown(const CShown &) = delete;
    CShown &operator=(const CShown &) = delete;

    qint64 SimulationId() const { return m_simulationId; }

private:
    QList<qint64> m_viewers;
    qint64 m_simulationId = -1;
};
} // namespace KelvoFixture
