/*
 * Lowers the display of a viewer's drawables while interaction runs and puts their own types back
 * afterwards. Update acts only when the wanted state differs from m_active, so the types are saved
 * once per interaction and not overwritten by lowered ones.
 */
#include "view/displaydemotion.h"

#include "frame/drawablemanager.h"
#include "frame/simulationmanager.h"

namespace
{
// Every drawable of every simulation shown in the viewer, in viewer order.
template <typename Visit>
void ForEachDrawable(qint64 viewerId, Visit visit)
{
    const QList<qint64> simulations = CSimulationManager::Instance()->GetSimulationsInViewer(viewerId);
    for (const qint64 simulationId : simulations) {
        const DrawableList drawables = CDrawableManager::Instance()->GetDrawables(viewerId, simulationId);
        for (IDrawable *drawable : drawables)
            visit(drawable);
    }
}
} // namespace

void CDisplayDemotion::Update(qint64 viewerId, bool interacting)
{
    if (m_mode == DemotionMode_Wireframe && interacting) {
        if (!m_active)
            Demote(viewerId);
    } else if (m_active) {
        Restore(viewerId);
    }
}

void CDisplayDemotion::Demote(qint64 viewerId)
{
    m_savedTypes.clear();
    ForEachDrawable(viewerId, [this](IDrawable *drawable) {
        const int type = drawable->GetDisplayType();
        if (!drawable->IsVisible() || !drawable->CanDrawSimplified() || type == 4 || type == 5 || type == 6)
            return;
        // Types 0 and 1 are saved too but not changed here: type 3 goes to 1 and later back to 3,
        // while type 0 stays 0.
        m_savedTypes.insert(drawable->GetId(), type);
        if (type > 1)
            drawable->ApplyDisplayType(1);
    });
    m_active = true;
}

void CDisplayDemotion::Restore(qint64 viewerId)
{
    // Walks the drawables present now and looks each up by id, so no stored pointer can dangle.
    ForEachDrawable(viewerId, [this](IDrawable *drawable) {
        const auto saved = m_savedTypes.constFind(drawable->GetId());
        if (saved != m_savedTypes.constEnd())
            drawable->ApplyDisplayType(saved.value());
    });
    m_savedTypes.clear();
    m_active = false;
}
