/*
 * Owns the registered variables in one list and hands out the ids by which inputs and callers name
 * them, so a pointer is looked up from its id when needed. Searches walk that list by id, name,
 * simulation, location or description. Removing a variable also removes whatever depends on it,
 * while recompiling keeps the dependents and refreshes them. Both collect the dependents first and
 * tell the gradient field hook before they touch any of them. Since either can change the list
 * midway, their loops run over copied ids and look each one up again.
 */
#include "solution/variables/variablemanager.h"

#include <algorithm>

namespace
{

// Set by the constructor and cleared first thing in the destructor, so Lookup yields null before
// the first use and during shutdown, and never creates the manager itself.
CVariableManager *g_existing = nullptr;
// Of the one manager: the largest id that stale-variable removal retired,
// 0 for none and again once no variable is listed.
qint64 g_retiredVariableId = 0;

// Characters of the formula syntax that a name must not contain.
const QString &ForbiddenNameCharacters()
{
    static const QString characters = QStringLiteral(" .<>@");
    return characters;
}

} // namespace

CVariableManager *CVariableManager::Instance()
{
    static CVariableManager manager;
    return &manager;
}

CVariableManager *CVariableManager::Existing()
{
    return g_existing;
}

IVariable *CVariableManager::Lookup(qint64 variableId)
{
    return g_existing ? g_existing->GetVariable(variableId) : nullptr;
}

CVariableManager::CVariableManager()
{
    g_existing = this;
}

CVariableManager::~CVariableManager()
{
    g_existing = nullptr;
    // The variables are destroyed from a local list, after the member list is emptied, so a
    // destructor that asks the manager to drop its id finds no entry to remove a second time.
    std::vector<std::unique_ptr<IVariable>> variables = std::move(m_variables);
    m_variables.clear();
    for (std::unique_ptr<IVariable> &variable : variables)
        variable.reset();
}

qint64 CVariableManager::AddVariable(IVariable *variable)
{
    if (!variable)
        return -1;
    // Ids a reload dropped stay retired: a colouring or formula still
    // naming one must not find another variable.
    qint64 largest = g_retiredVariableId;
    // With ids 3 and 7 listed and 9 retired the next id is 10; with nothing listed or retired it
    // is 1. An id removed by RemoveVariable alone is not retired, so if it was the largest it is
    // given out again.
    for (const std::unique_ptr<IVariable> &listed : m_variables)
        largest = std::max(largest, listed->GetId());
    const qint64 id = largest + 1;
    variable->SetId(id);
    // Ownership passes to the list here, so the caller must not delete the variable or add it
    // twice.
    m_variables.emplace_back(variable);
    return id;
}

int CVariableManager::IndexOfVariable(qint64 variableId) const
{
    if (variableId == -1)
        return -1;
    // The search runs from the back, where the latest additions are.
    for (int i = GetVariableCount() - 1; i >= 0; --i) {
        if (m_variables[static_cast<size_t>(i)]->GetId() == variableId)
            return i;
    }
    return -1;
}

IVariable *CVariableManager::GetVariableAt(int index) const
{
    if (index < 0 || index >= GetVariableCount())
        return nullptr;
    return m_variables[static_cast<size_t>(index)].get();
}

IVariable *CVariableManager::GetVariable(qint64 variableId) const
{
    return GetVariableAt(IndexOfVariable(variableId));
}

VariableIdList CVariableManager::GetVariables(qint64 simulationId, bool shared) const
{
    // Two lists keep file variables ahead of the others, each group in the order of registration.
    VariableIdList fileVariables;
    VariableIdList others;
    for (const std::unique_ptr<IVariable> &variable : m_variables) {
        // The key comes from the simulations whose data is needed, not from the variable's own
        // simulation id. One that reads simulations 2 and 5 is filed under -1: asking for 2 finds
        // it only with shared set.
        const VariableIdList simulations = variable->GetSimulationIds();
        // A variable that compares simulations, or uses none, is listed under -1.
        const qint64 key = simulations.size() == 1 ? simulations.first() : qint64(-1);
        if (key != simulationId && !(shared && simulations.contains(simulationId)))
            continue;
        (variable->IsFileVariable() ? fileVariables : others).append(variable->GetId());
    }
    return fileVariables + others;
}

qint64 CVariableManager::FindVariable(qint64 simulationId, const QString &name, int location) const
{
    for (const std::unique_ptr<IVariable> &variable : m_variables) {
        if (variable->GetSimulationId() == simulationId && variable->GetLocation() == location &&
            variable->GetName() == name)
            return variable->GetId();
    }
    return -1;
}

qint64 CVariableManager::FindVariableId(const QByteArray &description) const
{
    if (description.isEmpty())
        return -1;
    for (const std::unique_ptr<IVariable> &variable : m_variables) {
        if (variable->Matches(description))
            return variable->GetId();
    }
    return -1;
}

IVariable *CVariableManager::FindVariableByLocation(qint64 simulationId, int location) const
{
    // Only blanking variables are considered; an ordinary variable at the same location is passed
    // over.
    for (const std::unique_ptr<IVariable> &variable : m_variables) {
        if (variable->IsBlanking() && variable->GetSimulationId() == simulationId &&
            variable->GetLocation() == location)
            return variable.get();
    }
    return nullptr;
}

bool CVariableManager::IsNameAvailable(qint64 variableId, const QString &name, qint64 simulationId,
                                       int location) const
{
    if (name.isEmpty())
        return false;
    for (const QChar c : ForbiddenNameCharacters()) {
        if (name.contains(c))
            return false;
    }
    // For a listed variable its own simulation and location replace the arguments, which count
    // only when the id is unknown, as for a variable still to be made.
    if (const IVariable *edited = GetVariable(variableId)) {
        simulationId = edited->GetSimulationId();
        location = edited->GetLocation();
    }
    // The variable's own entry is skipped, so it may keep its name. A vertex and a cell-centre
    // variable of one simulation may share a name.
    for (const std::unique_ptr<IVariable> &other : m_variables) {
        if (other->GetId() == variableId || other->GetSimulationId() != simulationId || other->GetName() != name)
            continue;
        // A constant's name blocks every location, and every location blocks
        // a constant.
        const int otherLocation = other->GetLocation();
        if (otherLocation == location || otherLocation == VariableLocation_Constant ||
            location == VariableLocation_Constant)
            return false;
    }
    return true;
}

void CVariableManager::RemoveVariable(qint64 variableId)
{
    IVariable *variable = GetVariable(variableId);
    if (!variable)
        return;
    // The dependents are gathered while the inputs still link them, and the hook hears of the
    // removal while every variable is still listed.
    const VariableIdList dependents = variable->GetDependentVariableIds(true);
    NotifyVariablesRemoved(variableId, dependents);

    // Later variables go first: if 2 reads 1 and 3 reads 2, the order is 3, 2, 1, so a variable is
    // gone before the one it reads.
    VariableIdList order(dependents.crbegin(), dependents.crend());
    order.append(variableId);
    for (const qint64 id : order) {
        const int index = IndexOfVariable(id);
        if (index < 0)
            continue;
        m_variables[static_cast<size_t>(index)]->ReleaseUsers();
        // Releasing may have reached code that changed the list.
        const int at = IndexOfVariable(id);
        if (at < 0)
            continue;
        // The entry is erased before the variable is destroyed, so its destructor's request to
        // drop the id finds nothing and returns.
        std::unique_ptr<IVariable> removed = std::move(m_variables[static_cast<size_t>(at)]);
        m_variables.erase(m_variables.begin() + at);
        removed.reset();
    }
    // With every variable gone nothing can name a retired id any more.
    if (m_variables.empty())
        g_retiredVariableId = 0;
}

void CVariableManager::RemoveSimulationVariables(qint64 simulationId)
{
    // The ids are a copy, and one already removed as a dependent of an earlier one is ignored by
    // RemoveVariable. Shared is set, so comparisons that read this simulation go too.
    for (const qint64 id : GetVariables(simulationId, true))
        RemoveVariable(id);
}

void CVariableManager::RemoveStaleFileVariables(qint64 simulationId)
{
    // Without a query no variable can be judged stale, so all are kept.
    if (!m_solutionQuery)
        return;
    for (const qint64 id : GetVariables(simulationId, false)) {
        const IVariable *variable = GetVariable(id);
        if (!variable || !variable->IsFileVariable() || m_solutionQuery(id, simulationId))
            continue;
        // RemoveVariable takes the dependents along, so the largest id among them must be found
        // beforehand. Dropping variable 4 with dependents 6 and 9 retires up to 9.
        qint64 retired = id;
        for (const qint64 dependent : variable->GetDependentVariableIds(true))
            retired = std::max(retired, dependent);
        RemoveVariable(id);
        // This follows RemoveVariable because that call resets the value to 0 when it empties the
        // list.
        g_retiredVariableId = std::max(g_retiredVariableId, retired);
    }
}

void CVariableManager::NotifyVariablesRemoved(qint64 variableId, const VariableIdList &dependentIds)
{
    if (!m_gradientFieldHook)
        return;
    VariableIdList ids = dependentIds;
    ids.append(variableId);
    m_gradientFieldHook(ids);
}

void CVariableManager::RecompileDependents(qint64 variableId)
{
    // A compilation started below asks again; this call covers its dependents.
    if (m_recompiling)
        return;
    m_recompiling = true;
    m_recompilingId = variableId;

    const IVariable *variable = GetVariable(variableId);
    // An unknown id gives no dependents, yet the hook is still told of the id. The variable's own
    // ranges and users are left alone here.
    const VariableIdList dependents = variable ? variable->GetDependentVariableIds(true) : VariableIdList();
    NotifyVariablesRemoved(variableId, dependents);
    for (const qint64 id : dependents) {
        IVariable *dependent = GetVariable(id);
        if (!dependent)
            continue;
        if (dependent->IsExpression())
            dependent->Recompile();
        // Ranges are emptied before the users are notified, so that drawables preparing again do
        // not pick up old limits. This also happens for dependents that are no expressions and
        // when Recompile fails.
        dependent->ClearValueRanges();
        dependent->NotifyUsers();
    }

    m_recompiling = false;
    m_recompilingId = -1;
}
