#include "drawables/listdrawable.h"

#include "view/glfunctions.h"
#include "view/shadermanager.h"

CShaderProgram *CListDrawable::ListProgram() const
{
    return CShaderManager::Instance()->GetProgram(GetShaderProgramId());
}

IGLFunctions *CListDrawable::BeginList(int slot)
{
    if (!ListProgram())
        return nullptr;
    IGLFunctions *gl = GLFunctions();
    if (!gl)
        return nullptr;
    const GLuint list = gl->glGenLists(1);
    SetDisplayList(slot, list);
    gl->glNewList(list, 0x1300 /* GL_COMPILE */);
    return gl;
}

void CListDrawable::EndList(IGLFunctions &gl)
{
    gl.glEndList();
}
