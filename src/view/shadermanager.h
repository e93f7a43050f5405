#pragma once
// The process-wide registry of the shader programs that all views share.

#include <QVector>

#include <memory>
#include <vector>

class CPreferences;
class CShaderProgram;

class CShaderManager
{
public:
    static CShaderManager *Instance();

    CShaderManager(const CShaderManager &) = delete;
    CShaderManager &operator=(const CShaderManager &) = delete;

    // Keeps program under id (not owned) unless a program already has that
    // id, in which case the new one is ignored.
    void Register(int id, CShaderProgram *program);
    // Forgets program if it is the one kept under its id; programs call it
    // when they are destroyed.
    void Unregister(CShaderProgram *program);
    // The program kept under id, null when none.
    CShaderProgram *GetProgram(int id) const;

    // Creates the surface, vector and silhouette programs, unlinked, in that
    // order. They live until the process ends; called once, before any view
    // starts.
    void CreatePrograms();
    // Builds every registered program that is not linked yet, in
    // registration order; false at the first failure. Needs a current
    // context.
    bool BuildAll();
    // Sends the preference colours and the outline switch to the surface and
    // the vector program, in that order; the vector program stays bound.
    void ApplyPreferences(const CPreferences &preferences);

private:
    CShaderManager();
    ~CShaderManager();

    QVector<CShaderProgram *> m_programs;
    QVector<int> m_ids;
    std::vector<std::unique_ptr<CShaderProgram>> m_created;
};
