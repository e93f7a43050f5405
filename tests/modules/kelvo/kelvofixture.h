#pragma once
// What the Kelvo simulation tests share: a simulation whose display, file
// and selection operations (not under test here) do nothing and that can
// take items of test kinds, an environment with the frame's document host,
// real item selectables and a scripted prompt service, and a simulation
// shown in viewers through the simulation manager.

#include "../../frame/doubles/mainwindowdoubles.h"

#include "core/item.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/kelvosimulation.h"
#include "selectables/itemselectable.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

class CTestKelvoSimulation : public CKelvoSimulation
{
public:
    QByteArray WriteDisplayState(qint64) override { return QByteArray(); }
    bool ReadDisplayState(const QByteArray &, qint64, double) override { return false; }
    QJsonObject BuildDisplayJson(qint64) override { return QJsonObject(); }
    double GetModuleScale() const override { return 1.0; }
    bool WriteDisplayFile(qint64) override { return false; }
    bool ChooseDisplayFile(qint64) override { return false; }
    bool LoadDisplayFile(const QString &, qint64) override { return false; }
    void SelectAdjacent(qint64) override {}
    void ActivateSelection(qint64) override {}
    void DeleteSelection(qint64) override {}
    void DuplicateSelection(qint64) override {}
    void TransformSelection(const QList<ISelectable *> &, const STransform &, bool) override {}
    bool CanActivateSelection(qint64) override { return false; }
    bool CanDeleteSelection(qint64) override { return false; }
    bool CanDuplicateSelection(qint64) override { return false; }
    bool CanTransformSelection(qint64) override { return false; }

    // Puts an item the factory does not make into the list, with the
    // simulation's id; returns its id.
    qint64 AddTestItem(std::unique_ptr<CItem> item, qint64 itemId)
    {
        item->SetItemId(itemId);
        item->SetSimulationId(GetSimulationId());
        InsertItem(item.release(), -1);
        return itemId;
    }
};

namespace KelvoFixture
{
// The frame's document host with real item selectables, a main window that
// logs redraws and a scripted prompt service, for the life of a test case.
class CEnvironment
{
public:
    CEnvironment()
    {
        host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        m_previousHost = DocumentHost::Install(&host);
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
