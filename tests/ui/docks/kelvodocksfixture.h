#pragma once
// The Kelvo item docks as a user meets them: the real main window with
// recording panes (pane 1 shows viewer 1, pane 2 viewer 2), a Kelvo
// simulation shown and active in both, its zones reading blocks of a small
// PLOT3D file, a boundary condition and an envelope, a body, a formation, a
// forcing, a vertex and one phantom of each shape, each item with its real
// selectables; the scripted dialog runner and prompt service. The bench makes
// each dock and registers it with the window, as the module's dock factory
// does. A dock whose form asks for a slot connection that finds no signal is
// refused (AddDock gives null).

#include "docksfixture.h"

#include "../../grid/plot3dtestfile.h"
#include "../../modules/kelvo/kelvofixture.h"

#include "frame/itempanelpayload.h"
#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"
#include "ui/runner/dialogrunner.h"

#include <QAbstractAnimation>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>

#include <array>
#include <memory>

// Runs the widgets' animations (the fade of a line edit's clear button) on
// the bench's own clock, so that the bench can end every one before the
// widgets go: one still running when its widget is deleted is never freed.
class CKelvoBenchAnimationDriver : public QAnimationDriver
{
public:
    qint64 elapsed() const override { return m_time; }
    // Animations start from a queued call: those are run first.
    void FinishAll()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        m_time += 60000;
        advance();
    }

private:
    qint64 m_time = 0;
};

// The items the bench makes in one Kelvo simulation, by id.
struct SKelvoBenchItems
{
    qint64 wing = -1;
    qint64 flap = -1;
    qint64 body = -1;
    qint64 formation = -1;
    qint64 forcing = -1;
    qint64 vertex = -1;
    // By shape: region, ellipse, ellipsoid, cylinder, fan.
    std::array<qint64, 5> phantoms{{-1, -1, -1, -1, -1}};
    qint64 bc = -1;
    qint64 envelope = -1;
};

class CKelvoDocksBench
{
public:
    static constexpr qint64 kFirstViewer = 1;
    static constexpr qint64 kSecondViewer = 2;

    // Once per test class: resources, and a settings store of its own.
    static bool PrepareProcess(const QTemporaryDir &settingsDir) { return CDocksBench::PrepareProcess(settingsDir); }

    CKelvoDocksBench()
    {
        s_slotWarnings = &m_slotWarnings;
        s_previousHandler = qInstallMessageHandler(&CKelvoDocksBench::CollectMessage);
        m_animations.install();
        m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        m_previousHost = DocumentHost::Install(&m_host);
        Prompt::Install(&m_prompts);
        m_previousRunner = DialogRunner::Install(&m_runner);
        m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
        m_window->ShowRestored();
        // Pane 2 with a viewer of its own.
        m_window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Empty, 0);

        m_gridFile = m_dir.filePath(QStringLiteral("zones.x"));
        SP3dVariant variant;
        variant.marker = 4;
        m_gridWritten = WriteBytes(m_gridFile, BuildPlot3D(variant, {MakeP3dBlock(3, 4, 2, 11),
                                                                     MakeP3dBlock(2, 3, 2, 12)}));

        auto *simulation = new CTestKelvoSimulation;
        m_simulationId = AddSimulation(simulation, {kFirstViewer, kSecondViewer});
        m_items = Populate(*simulation);
        m_window->SlotViewerActivated(1);
    }
    ~CKelvoDocksBench()
    {
        // Removing the viewers closes the simulations; the docks that showed
        // their items empty their forms, whose fades end before the window's
        // shut-down takes the docks.
        for (qint64 viewer : {kFirstViewer, kSecondViewer})
            CSimulationManager::Instance()->RemoveViewer(viewer);
        m_animations.FinishAll();
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_animations.uninstall();
        DialogRunner::Install(m_previousRunner);
        Prompt::Install(nullptr);
        DocumentHost::Install(m_previousHost);
        qInstallMessageHandler(s_previousHandler);
        s_previousHandler = nullptr;
        s_slotWarnings = nullptr;
    }
    CKelvoDocksBench(const CKelvoDocksBench &) = delete;
    CKelvoDocksBench &operator=(const CKelvoDocksBench &) = delete;

    bool IsValid() const
    {
        const CKelvoSimulation *simulation = Simulation();
        if (!m_gridWritten || !simulation || !m_slotWarnings.isEmpty())
            return false;
        for (qint64 id : m_items.phantoms) {
            if (id == -1)
                return false;
        }
        return m_items.wing != -1 && m_items.flap != -1 && m_items.body != -1 && m_items.formation != -1 &&
               m_items.forcing != -1 && m_items.vertex != -1 && m_items.bc != -1 && m_items.envelope != -1;
    }

    CMainWindow &Window() const { return *m_window; }
    CScriptedPromptService &Prompts() { return m_prompts; }
    CScriptedDialogRunner &Runner() { return m_runner; }
    qint64 SimulationId() const { return m_simulationId; }
    const SKelvoBenchItems &Items() const { return m_items; }
    // The bench's simulation, or another one by id.
    CKelvoSimulation *Simulation(qint64 simulationId = -1) const
    {
        return dynamic_cast<CKelvoSimulation *>(
            CSimulationManager::Instance()->GetSimulation(simulationId == -1 ? m_simulationId : simulationId));
    }
    template <typename T>
    T *Item(qint64 itemId, qint64 simulationId = -1) const
    {
        CKelvoSimulation *simulation = Simulation(simulationId);
        return simulation ? dynamic_cast<T *>(simulation->GetItem(itemId, -1)) : nullptr;
    }
    CPhantom *Phantom(qint64 shape, qint64 simulationId = -1) const
    {
        return Item<CPhantom>(m_items.phantoms.at(size_t(shape)), simulationId);
    }

    // A dock made and registered as the dock factory makes it; null when its
    // form left a slot without a signal.
    template <typename TDock>
    TDock *AddDock()
    {
        const int warnings = m_slotWarnings.size();
        auto *dock = new TDock(m_window.get());
        m_window->RegisterDockWidget(dock);
        return m_slotWarnings.size() == warnings ? dock : nullptr;
    }
    // "connectSlotsByName" complaints since the bench was built.
    const QStringList &SlotWarnings() const { return m_slotWarnings; }

    // Shows a simulation (taken over) in the viewers; its id. The window's
    // shut-down closes it.
    qint64 AddSimulation(ISimulation *simulation, const QList<qint64> &viewers)
    {
        CSimulationManager *manager = CSimulationManager::Instance();
        const qint64 id = manager->AddSimulation(simulation, viewers.first());
        for (int n = 1; n < viewers.size(); ++n)
            manager->AddSimulationToViewer(id, viewers.at(n), -1);
        for (qint64 viewer : viewers)
            manager->SetActiveSimulation(viewer, id);
        return id;
    }
    // A second Kelvo simulation with the same items, shown in the viewer.
    qint64 AddKelvoSimulation(qint64 viewerId, SKelvoBenchItems *items = nullptr)
    {
        auto *simulation = new CTestKelvoSimulation;
        const qint64 id = AddSimulation(simulation, {viewerId});
        const SKelvoBenchItems made = Populate(*simulation);
        if (items)
            *items = made;
        return id;
    }
    // The user brings the simulation up in the pane (0 first, 1 second).
    void Activate(int paneIndex, qint64 simulationId) const
    {
        IOglPane *pane = m_window->GetOglViewers().at(paneIndex);
        CSimulationManager::Instance()->SetActiveSimulation(pane->GetViewerId(), simulationId);
        m_window->SlotViewerActivated(pane->GetPaneId());
        m_window->SlotActiveSimulationChanged();
    }
    // A double-click on the item's main selectable in the viewer; false when
    // it has none there.
    bool DoubleClick(qint64 itemId, qint64 viewerId = kFirstViewer, qint64 simulationId = -1) const
    {
        CKelvoSimulation *simulation = Simulation(simulationId);
        CItem *item = simulation ? simulation->GetItem(itemId, -1) : nullptr;
        ISelectable *selectable = item ? item->GetSelectable(viewerId) : nullptr;
        if (!selectable)
            return false;
        selectable->NotifyDoubleClicked();
        return true;
    }

    int UndoCount(qint64 simulationId = -1) const
    {
        const CKelvoSimulation *simulation = Simulation(simulationId);
        return simulation ? simulation->GetUndoCount() : -1;
    }
    QByteArray SavedBytes(qint64 simulationId = -1) const
    {
        const CKelvoSimulation *simulation = Simulation(simulationId);
        return simulation ? simulation->Save() : QByteArray();
    }

    // Item panel rows of the simulation, as the panel drags them: each
    // item's main selectable in the viewer.
    QByteArray ItemPanelBytes(const QVector<qint64> &itemIds, qint64 viewerId = kFirstViewer,
                              qint64 simulationId = -1) const
    {
        SItemPanelPayload payload;
        payload.viewerId = viewerId;
        payload.simulationId = simulationId == -1 ? m_simulationId : simulationId;
        CKelvoSimulation *simulation = Simulation(payload.simulationId);
        for (qint64 id : itemIds) {
            const CItem *item = simulation ? simulation->GetItem(id, -1) : nullptr;
            const ISelectable *selectable = item ? item->GetSelectable(viewerId) : nullptr;
            payload.itemIds.append(id);
            payload.masks.append(item ? item->GetSelectableType() : 0);
            payload.selectableIds.append(selectable ? selectable->GetSelectableId() : -1);
        }
        return WriteItemPanelPayload(payload);
    }
    // A drop on the view as the platform delivers it (the offscreen platform
    // cannot run a drag); whether the view accepted it.
    static bool Drop(QAbstractItemView &view, const QByteArray &bytes,
                     const QString &format = QLatin1String(kItemPanelMimeType))
    {
        return DropAt(view, bytes, view.viewport()->rect().center(), format);
    }
    // The same at a point of the view's viewport.
    static bool DropAt(QAbstractItemView &view, const QByteArray &bytes, const QPoint &at,
                       const QString &format = QLatin1String(kItemPanelMimeType))
    {
        QMimeData data;
        data.setData(format, bytes);
        QWidget *target = view.viewport();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

private:
    SKelvoBenchItems Populate(CKelvoSimulation &simulation) const
    {
        SKelvoBenchItems items;
        const auto make = [&simulation](qint64 kind, qint64 shape, const QString &name) {
            const qint64 id = simulation.CreateItem(kind, shape, true, -1, -1, 0);
            if (CItem *item = simulation.GetItem(id, -1))
                item->SetNamePart(name, 0);
            return id;
        };
        const auto zone = [this, &simulation](const QString &name, const IVector3D &dims, qint64 block) {
            CZone *made = KelvoFixture::AddGridZone(simulation, name, dims, m_gridFile, block);
            if (!made)
                return qint64(-1);
            made->CreateSelectables(-1);
            return made->GetItemId();
        };
        items.wing = zone(QStringLiteral("Wing"), IVector3D(3, 4, 2), 0);
        items.flap = zone(QStringLiteral("Flap"), IVector3D(2, 3, 2), 1);
        if (auto *wing = dynamic_cast<CZone *>(simulation.GetItem(items.wing, -1))) {
            items.bc = wing->AddBC(4, 0, true);
            items.envelope = wing->AddEnvelope(IVector3D(1, 1, 1), IVector3D(2, 2, 2), true);
        }
        items.body = make(CKelvoItem::kBodyKind, -1, QStringLiteral("Fuselage"));
        items.formation = make(CKelvoItem::kFormationKind, -1, QStringLiteral("Group"));
        items.forcing = make(CKelvoItem::kForcingKind, -1, QStringLiteral("Gap"));
        items.vertex = make(CKelvoItem::kVertexKind, -1, QStringLiteral("Tip"));
        const QStringList names{QStringLiteral("Box"), QStringLiteral("Disc"), QStringLiteral("Egg"),
                                QStringLiteral("Pipe"), QStringLiteral("Fan")};
        for (qint64 shape = 0; shape < 5; ++shape)
            items.phantoms[size_t(shape)] = make(CKelvoItem::kPhantomKind, shape, names.at(int(shape)));
        return items;
    }

    static void CollectMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_slotWarnings && message.contains(QLatin1String("connectSlotsByName")))
            s_slotWarnings->append(message);
        if (s_previousHandler)
            s_previousHandler(type, context, message);
    }

    static inline QStringList *s_slotWarnings = nullptr;
    static inline QtMessageHandler s_previousHandler = nullptr;

    CKelvoBenchAnimationDriver m_animations;
    QTemporaryDir m_dir;
    QString m_gridFile;
    bool m_gridWritten = false;
    CFrameDocumentHost m_host;
    IDocumentHost *m_previousHost = nullptr;
    CScriptedPromptService m_prompts;
    CScriptedDialogRunner m_runner;
    IDialogRunner *m_previousRunner = nullptr;
    QStringList m_slotWarnings;
    std::unique_ptr<CMainWindow> m_window;
    qint64 m_simulationId = -1;
    SKelvoBenchItems m_items;
};
