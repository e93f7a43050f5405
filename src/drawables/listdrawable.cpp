/*
 * Brackets display-list compiling for drawables: BeginList opens, the caller fills through the
 * returned pointer, EndList closes and CallList replays. After a null from BeginList no list is
 * open, so EndList must not follow.
 */
#include "drawables/listdrawable.h"

#include "drawables/listbuilding.h"
#include "frame/simulationmanager.h"
#include "view/glfunctions.h"
#include "view/shadermanager.h"

CShaderProgram *CListDrawable::ListProgram() const
{
    return CShaderManager::Instance()->GetProgram(GetShaderProgramId());
}

IGLFunctions *CListDrawable::BeginList(int slot)
{
    CShaderProgram *program = ListProgram();
    // GLFunctions() is asked for only when a program exists.
    return ListBuilding::OpenList(program ? GLFunctions() : nullptr, program,
                                  [this, slot](quint32 list) { SetDisplayList(slot, list); });
}

void CListDrawable::EndList(IGLFunctions &gl)
{
    gl.glEndList();
}

void CListDrawable::CallList(int slot)
{
    const quint32 list = GetDisplayList(slot);
    if (list == kNoList)
        return;
    if (IGLFunctions *gl = GLFunctions())
        gl->glCallList(list);
}

double CListDrawable::ViewerTime() const
{
    return CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
}

void CListDrawable::FollowTime(bool modelMissing)
{
    const double t = ViewerTime();
    // A missing model invalidates even when the time stands still.
    if (t != m_timeCode || modelMissing) {
        InvalidateAll();
        m_timeCode = t;
    }
}
