#pragma once
// CVariableManager: the process-wide registry that owns every variable of
// every open simulation, gives out their ids, answers the lookups by id,
// name and simulation, removes variables together with their dependents and
// recompiles the formulas that depend on a recompiled one.

#include "solution/variables/variable.h"

#include <functional>
#include <memory>
#include <vector>

class CVariableManager
{
public:
    // Whether the solution registry still holds data of a variable of a
    // simulation.
    using SolutionQuery = std::function<bool(qint64 variableId, qint64 simulationId)>;
    // Told the ids whose cached gradient fields are out of date.
    using GradientFieldHook = std::function<void(const VariableIdList &variableIds)>;

    static CVariableManager *Instance();
    // The manager while it exists: null before Instance first made it and
    // once its destruction has begun. The variables reach it this way, so
    // that those destroyed at exit never touch a finished manager.
    static CVariableManager *Existing();
    // The listed variable with the id through Existing; null when none.
    static IVariable *Lookup(qint64 variableId);

    CVariableManager(const CVariableManager &) = delete;
    CVariableManager &operator=(const CVariableManager &) = delete;

    // Takes ownership, gives the variable the next id (one more than the
    // largest listed, 1 for none) and returns it.
    qint64 AddVariable(IVariable *variable);

    // Searched from the end: new variables are looked up most. -1 when absent.
    int IndexOfVariable(qint64 variableId) const;
    int GetVariableCount() const { return static_cast<int>(m_variables.size()); }
    // Null outside the list.
    IVariable *GetVariableAt(int index) const;
    // Null for -1 or an id that is not listed.
    IVariable *GetVariable(qint64 variableId) const;

    // The variables that belong to exactly the simulation, with shared also
    // those that compare it with others; file variables first.
    VariableIdList GetVariables(qint64 simulationId, bool shared) const;
    // The first variable of the simulation with the name (case-sensitive)
    // and location; -1 when none.
    qint64 FindVariable(qint64 simulationId, const QString &name, int location) const;
    // The first variable that the description denotes; -1 for none or for
    // an empty description, which no variable is asked about.
    qint64 FindVariableId(const QByteArray &description) const;
    // The simulation's blanking variable for the location, or null.
    IVariable *FindVariableByLocation(qint64 simulationId, int location) const;
    // Whether a variable may bear the name. A listed variable id stands for
    // its own simulation and location (editing keeps its own name).
    bool IsNameAvailable(qint64 variableId, const QString &name, qint64 simulationId, int location) const;

    // Removes the variable and everything depending on it, in any simulation.
    void RemoveVariable(qint64 variableId);
    // Every variable that belongs to the simulation or uses it.
    void RemoveSimulationVariables(qint64 simulationId);
    // The simulation's file variables whose data the solution registry no
    // longer holds; nothing without a registry to ask.
    void RemoveStaleFileVariables(qint64 simulationId);
    // Hands the dependents and the id to the gradient-field hook.
    void NotifyVariablesRemoved(qint64 variableId, const VariableIdList &dependentIds);
    // Recompiles the formulas depending on the variable and notifies every
    // dependent. A call made while one runs returns at once.
    void RecompileDependents(qint64 variableId);
    bool IsRecompiling() const { return m_recompiling; }
    qint64 GetRecompilingId() const { return m_recompilingId; }

    // Installed by the solution registry and the gradient-field cache.
    void SetSolutionQuery(SolutionQuery query) { m_solutionQuery = std::move(query); }
    void SetGradientFieldHook(GradientFieldHook hook) { m_gradientFieldHook = std::move(hook); }

private:
    CVariableManager();
    // Takes the list out first, then destroys the variables in list order.
    virtual ~CVariableManager();

    bool m_recompiling = false;
    qint64 m_recompilingId = -1;
    std::vector<std::unique_ptr<IVariable>> m_variables;
    SolutionQuery m_solutionQuery;
    GradientFieldHook m_gradientFieldHook;
};
