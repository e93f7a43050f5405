#pragma once
// Doubles of a viewer's scene for the view tests: drawables that log their
// draws and preparations, selectables that own drawables, simulations, and a
// scene that registers them all with the managers and takes them down again.

#include "../core/plaindoubles.h"
#include "../frame/doubles/plaindrawable.h"
#include "frame/drawablemanager.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// One call of Draw: who drew, in which kind of pass, how many GL calls had
// been made before it and the display type it drew.
struct SDrawRecord
{
    QString name;
    bool overlay = false;
    int callIndex = 0;
    int displayType = -1;
};

// A drawable registered with the drawable manager under its pair, that logs
// its draws and counts its preparations; a preparation makes it clean.
class CLoggedDrawable : public CPlainDrawable
{
public:
    CLoggedDrawable(const QString &name, qint64 viewerId, qint64 simulationId, QVector<SDrawRecord> *log,
                    std::function<int()> callCount)
        : CPlainDrawable(NextId(), viewerId, simulationId), m_name(name), m_log(log),
          m_callCount(std::move(callCount))
    {
        CDrawableManager::Instance()->AddDrawable(viewerId, simulationId, this);
    }
    ~CLoggedDrawable() override { CDrawableManager::Instance()->RemoveDrawable(this); }

    static qint64 NextId()
    {
        static qint64 counter = 1000;
        return counter++;
    }

    void Draw(bool overlay) override
    {
        if (m_log)
            m_log->append({m_name, overlay, m_callCount ? m_callCount() : 0, m_displayType});
    }
    bool IsDirty() const override { return m_dirty; }
    bool IsPrepareForced() const override { return m_forced; }
    void Prepare() override
    {
        ++m_prepareCount;
        m_dirty = false;
    }
    bool CanDrawSimplified() const override { return m_simplifiable; }

    QString m_name;
    bool m_dirty = false;
    bool m_forced = false;
    bool m_simplifiable = true;
    int m_prepareCount = 0;

private:
    QVector<SDrawRecord> *m_log;
    std::function<int()> m_callCount;
};

// A selectable registered with the selectable manager that stands for its
// drawables and keeps its selected and hovered flags.
class CSceneSelectable : public CPlainSelectable
{
public:
    CSceneSelectable(qint64 viewerId, qint64 simulationId, QList<IDrawable *> drawables, qint64 mask = 1)
        : CPlainSelectable(NextId(), simulationId, viewerId, 1, mask), m_drawables(std::move(drawables))
    {
        CSelectableManager::Instance()->AddSelectable(this);
    }
    ~CSceneSelectable() override
    {
        if (m_registered)
            CSelectableManager::Instance()->DeleteSelectable(this, false);
    }

    static qint64 NextId()
    {
        static qint64 counter = 5000;
        return counter++;
    }

    QList<IDrawable *> GetDrawables(bool) const override { return m_drawables; }
    bool IsSelected() const override { return m_selected; }
    void SetSelected(bool selected) override { m_selected = selected; }
    bool IsHovered() const override { return m_hovered; }
    void SetHovered(bool hovered) override { m_hovered = hovered; }
    void SetFlag(bool unregister) override { m_registered = unregister; }

    bool m_selected = false;
    bool m_hovered = false;
    bool m_registered = true;

private:
    QList<IDrawable *> m_drawables;
};

// A simulation without items whose selection display can be switched off.
class CSceneSimulation : public CPlainSimulation
{
public:
    bool IsSelectionShown() const override { return m_showsSelection; }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }

    bool m_showsSelection = true;
};

// Simulations, drawables and selectables of one viewer, registered with the
// managers and taken down when the scene goes: drawables and selectables
// first, then the viewer with its simulations.
class CViewScene
{
public:
    explicit CViewScene(qint64 viewerId, QVector<SDrawRecord> *log = nullptr,
                        std::function<int()> callCount = nullptr)
        : m_viewerId(viewerId), m_log(log), m_callCount(std::move(callCount))
    {
    }
    ~CViewScene()
    {
        m_selectables.clear();
        m_drawables.clear();
        CSimulationManager::Instance()->RemoveViewer(m_viewerId);
    }
    CViewScene(const CViewScene &) = delete;
    CViewScene &operator=(const CViewScene &) = delete;

    qint64 ViewerId() const { return m_viewerId; }

    // A new simulation shown in the viewer with the given copies.
    qint64 AddSimulation(const TransformList &transforms = TransformList{QMatrix4x4()},
                         bool showsSelection = true)
    {
        auto *simulation = new CSceneSimulation;
        simulation->m_showsSelection = showsSelection;
        CSimulationManager *manager = CSimulationManager::Instance();
        const qint64 id = manager->AddSimulation(simulation, m_viewerId);
        manager->SetTransforms(m_viewerId, id, transforms);
        return id;
    }

    CLoggedDrawable *AddDrawable(const QString &name, qint64 simulationId, int displayType = 2)
    {
        m_drawables.push_back(
            std::make_unique<CLoggedDrawable>(name, m_viewerId, simulationId, m_log, m_callCount));
        CLoggedDrawable *drawable = m_drawables.back().get();
        drawable->m_displayType = displayType;
        return drawable;
    }

    CSceneSelectable *AddSelectable(qint64 simulationId, QList<IDrawable *> drawables, qint64 mask = 1)
    {
        m_selectables.push_back(
            std::make_unique<CSceneSelectable>(m_viewerId, simulationId, std::move(drawables), mask));
        return m_selectables.back().get();
    }

    // A drawable with the box min..max standing for its own selectable.
    CLoggedDrawable *AddBox(const QString &name, qint64 simulationId, const DVector3D &min, const DVector3D &max)
    {
        CLoggedDrawable *drawable = AddDrawable(name, simulationId);
        drawable->SetBounds(min, max);
        drawable->SetSelectable(AddSelectable(simulationId, {drawable}));
        return drawable;
    }

private:
    qint64 m_viewerId;
    QVector<SDrawRecord> *m_log;
    std::function<int()> m_callCount;
    std::vector<std::unique_ptr<CLoggedDrawable>> m_drawables;
    std::vector<std::unique_ptr<CSceneSelectable>> m_selectables;
};
