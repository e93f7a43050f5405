#include "view/shadermanager.h"

#include "core/services/preferences.h"
#include "view/shaderprogram.h"

// Outside any namespace, as the resource initialiser must be.
static void InitializeShaderResources()
{
    // The sources live in the view library; a static link keeps them only
    // when something refers to them.
    Q_INIT_RESOURCE(viewshaders);
}

CShaderManager::CShaderManager()
{
    InitializeShaderResources();
}

// The programs made here outlive every GL context; deleting them then only
// frees their Qt side.
CShaderManager::~CShaderManager()
{
    m_programs.clear();
    m_ids.clear();
    m_created.clear();
}

CShaderManager *CShaderManager::Instance()
{
    static CShaderManager manager;
    return &manager;
}

void CShaderManager::Register(int id, CShaderProgram *program)
{
    if (!program || m_ids.contains(id))
        return;
    m_programs.append(program);
    m_ids.append(id);
}

void CShaderManager::Unregister(CShaderProgram *program)
{
    const int index = m_programs.indexOf(program);
    if (index < 0)
        return;
    m_programs.remove(index);
    m_ids.remove(index);
}

CShaderProgram *CShaderManager::GetProgram(int id) const
{
    const int index = m_ids.indexOf(id);
    return index < 0 ? nullptr : m_programs.at(index);
}

void CShaderManager::CreatePrograms()
{
    if (!m_created.empty())
        return;
    m_created.push_back(std::make_unique<CSurfaceShaderProgram>());
    m_created.push_back(std::make_unique<CVectorShaderProgram>());
    m_created.push_back(std::make_unique<CSilhouetteShaderProgram>());
}

bool CShaderManager::BuildAll()
{
    // A copy: building never registers, but the list must not move under us.
    const QVector<CShaderProgram *> programs = m_programs;
    for (CShaderProgram *program : programs)
        if (!program->isLinked() && !program->Build())
            return false;
    return true;
}

void CShaderManager::ApplyPreferences(const CPreferences &preferences)
{
    for (const int id : {int(ShaderProgram_Surface), int(ShaderProgram_Vector)}) {
        auto *program = qobject_cast<CSurfaceShaderProgram *>(GetProgram(id));
        if (!program)
            continue;
        program->Use();
        program->SetHighlightColor(preferences.GetHighlightColor());
        program->SetSelectColor(preferences.GetSelectColor());
        program->SetOutlineColor(preferences.GetOutlineColor());
        program->SetNanColor(QColor(255, 102, 178, 255));
        program->SetPreviewColor(preferences.GetPreviewColor());
        program->SetUseOutlineColor(preferences.GetUseOutlineColor());
    }
}
