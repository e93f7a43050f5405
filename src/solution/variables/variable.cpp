/*
 * Implements what variables have in common: their input list, the walks over the graph these
 * inputs form, and neutral defaults for formula and evaluation methods. A variable stores only its
 * inputs, so its dependents are found by searching the manager's list. Recursive walks carry a
 * path of the ids being expanded, which ends cycles but still lets a variable be reached again
 * over another branch. Inputs are looked up by id at each step, and those the manager no longer
 * lists are skipped.
 */
#include "solution/variables/variable.h"

#include "core/documenthost.h"
#include "solution/variables/variablemanager.h"

namespace
{

void AppendNew(VariableIdList &to, const VariableIdList &from)
{
    for (const qint64 id : from) {
        if (!to.contains(id))
            to.append(id);
    }
}

// Marks the variable as being expanded; false when it already is (a cycle).
bool Enter(VariableIdList &path, qint64 variableId)
{
    if (path.contains(variableId))
        return false;
    // The caller must take the id off again when it leaves; otherwise a variable reached over a
    // second branch would pass for a cycle.
    path.append(variableId);
    return true;
}

} // namespace

qint64 SVariableInput::VariableId() const
{
    // 2^63 is exact as a double; anything at or beyond it does not convert.
    constexpr double limit = 9223372036854775808.0;
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // gives -1 and does not reach the cast.
    if (!(id > -limit && id < limit))
        return -1;
    return static_cast<qint64>(id);
}

IVariable::IVariable(qint64 simulationId, bool registerVariable) : m_simulationId(simulationId)
{
    if (registerVariable)
        Register();
}

IVariable::~IVariable()
{
    // Must come before the removal: dependents are found through input ids that the manager still
    // lists, so afterwards there would be none to visit.
    ReleaseUsers();
    if (CVariableManager *manager = CVariableManager::Existing())
        manager->RemoveVariable(m_id);
}

void IVariable::Register()
{
    CVariableManager::Instance()->AddVariable(this);
}

bool IVariable::IsExpression() const
{
    return false;
}

bool IVariable::IsVector() const
{
    return false;
}

bool IVariable::IsGradientScalar() const
{
    return false;
}

bool IVariable::UsesGradients() const
{
    return IsGradientScalar();
}

bool IVariable::IsConstant() const
{
    VariableIdList path;
    return IsConstant(path);
}

bool IVariable::IsConstant(VariableIdList &path) const
{
    if (m_fileVariable)
        return false;
    // A cycle must not decide the answer, so it counts as constant and the remaining inputs settle
    // it. A variable without inputs that is not from a file is constant too.
    if (!Enter(path, m_id))
        return true;
    bool constant = true;
    for (const qint64 id : GetInputVariableIds(false)) {
        const IVariable *input = CVariableManager::Lookup(id);
        if (input && !input->IsConstant(path)) {
            constant = false;
            break;
        }
    }
    path.removeLast();
    return constant;
}

bool IVariable::UsesFixedTime() const
{
    VariableIdList path;
    return UsesFixedTime(path);
}

bool IVariable::UsesFixedTime(VariableIdList &path) const
{
    // Here false is the neutral answer, as one fixed time anywhere below is enough for true.
    if (!Enter(path, m_id))
        return false;
    bool fixed = false;
    for (const SVariableInput &input : m_inputs) {
        // A NaN time is not the shown time either.
        if (!(input.time == -1.0)) {
            fixed = true;
            break;
        }
        const IVariable *variable = CVariableManager::Lookup(input.VariableId());
        if (variable && variable->UsesFixedTime(path)) {
            fixed = true;
            break;
        }
    }
    path.removeLast();
    return fixed;
}

void IVariable::ReleaseUsers()
{
    VariableIdList path;
    VisitUsers(UsersAction_Release, path);
}

void IVariable::NotifyUsers()
{
    VariableIdList path;
    VisitUsers(UsersAction_Notify, path);
}

void IVariable::VisitUsers(UsersAction_e action, VariableIdList &path)
{
    // Nothing can use a variable without an id.
    if (m_id == -1 || !Enter(path, m_id))
        return;
    QVector<qint64> viewers;
    if (IDocumentHost *host = DocumentHost::Get()) {
        // Viewers are gathered before the uses are released and listed once, so three drawables in
        // one viewer cause one update at this level.
        for (const SDrawableUse &use : host->GetDrawablesUsingVariable(m_id)) {
            if (!viewers.contains(use.viewerId))
                viewers.append(use.viewerId);
            if (action == UsersAction_Release)
                host->ReleaseDrawableVariable(use.drawableId, m_id);
            else
                host->InvalidateDrawable(use.drawableId);
        }
    }
    // Direct dependents are enough, since each visits its own in turn.
    for (const qint64 id : GetDependentVariableIds(false)) {
        if (IVariable *dependent = CVariableManager::Lookup(id))
            dependent->VisitUsers(action, path);
    }
    if (IDocumentHost *host = DocumentHost::Get()) {
        // Updated only after the dependents were handled, so that a viewer does not redraw with
        // their drawables still unchanged.
        for (const qint64 viewerId : viewers)
            host->UpdateViewer(viewerId, false, true);
    }
    path.removeLast();
}

VariableIdList IVariable::GetInputVariableIds(bool recursive) const
{
    VariableIdList result;
    VariableIdList path;
    AppendInputIds(recursive, result, path);
    return result;
}

void IVariable::AppendInputIds(bool recursive, VariableIdList &result, VariableIdList &path) const
{
    // An input that no longer exists contributes nothing.
    VariableIdList direct;
    for (const SVariableInput &input : m_inputs) {
        const qint64 id = input.VariableId();
        if (!direct.contains(id) && CVariableManager::Lookup(id))
            direct.append(id);
    }
    // Direct inputs come first: if A uses B and C, and B uses D, the result for A is B, C, D.
    AppendNew(result, direct);
    // The direct inputs are added before the cycle check, so a variable in a cycle lists itself:
    // with A using B and B using A, the result for A is B, A.
    if (!recursive || !Enter(path, m_id))
        return;
    for (const qint64 id : direct) {
        if (const IVariable *input = CVariableManager::Lookup(id)) {
            VariableIdList own;
            input->AppendInputIds(true, own, path);
            AppendNew(result, own);
        }
    }
    path.removeLast();
}

VariableIdList IVariable::GetSimulationIds() const
{
    VariableIdList path;
    return SimulationIds(path);
}

VariableIdList IVariable::SimulationIds(VariableIdList &path) const
{
    VariableIdList result;
    if (!Enter(path, m_id))
        return result;
    IDocumentHost *host = DocumentHost::Get();
    // The own simulation counts only while the host knows it. FormulaSimulationPrefix takes two or
    // more ids in the result as a comparison of simulations.
    if (m_simulationId != -1 && host && host->GetSimulation(m_simulationId))
        result.append(m_simulationId);
    for (const qint64 id : GetInputVariableIds(true)) {
        if (const IVariable *input = CVariableManager::Lookup(id))
            AppendNew(result, input->SimulationIds(path));
    }
    path.removeLast();
    return result;
}

void IVariable::SetComponentInputs(const qint64 (&ids)[3], bool (&present)[3])
{
    VariableInputList inputs;
    int location = VariableLocation_Vertex;
    for (int k = 0; k < 3; ++k) {
        const IVariable *component = CVariableManager::Lookup(ids[k]);
        present[k] = component != nullptr;
        if (!component)
            continue;
        // The first component that exists gives the location; with none it stays at vertex.
        // Missing components leave no gap, so z can become the second input.
        if (inputs.isEmpty())
            location = component->GetLocation();
        inputs.append(SVariableInput(static_cast<double>(ids[k]), -1.0));
    }
    m_inputs = inputs;
    m_location = location;
}

void IVariable::ReplaceInputId(qint64 oldId, qint64 newId)
{
    const double oldValue = static_cast<double>(oldId);
    for (SVariableInput &input : m_inputs) {
        // Only the id changes; time and position stay, so whatever refers to an input by its
        // position still fits.
        if (input.id == oldValue)
            input.id = static_cast<double>(newId);
    }
}

VariableIdList IVariable::GetDependentVariableIds(bool recursive) const
{
    VariableIdList result;
    CVariableManager *manager = CVariableManager::Existing();
    if (!manager || m_id == -1)
        return result;
    // Tests the inputs of all listed variables, so a call costs a pass over the whole list, and
    // with recursive a graph walk for each entry.
    for (int i = 0; i < manager->GetVariableCount(); ++i) {
        const IVariable *other = manager->GetVariableAt(i);
        if (other->GetInputVariableIds(recursive).contains(m_id))
            result.append(other->GetId());
    }
    return result;
}

bool IVariable::DependsOn(qint64 variableId) const
{
    return GetInputVariableIds(true).contains(variableId);
}

void IVariable::ClearValueRanges()
{
    VariableIdList path;
    ClearValueRanges(path);
}

void IVariable::ClearValueRanges(VariableIdList &path)
{
    // Cleared before the check, so that a variable without an id loses its ranges too. Dependents
    // follow because their values are derived from this one.
    m_valueRanges.clear();
    if (m_id == -1 || !Enter(path, m_id))
        return;
    for (const qint64 id : GetDependentVariableIds(false)) {
        if (IVariable *dependent = CVariableManager::Lookup(id))
            dependent->ClearValueRanges(path);
    }
    path.removeLast();
}

bool IVariable::Compile(const QString &, bool, bool)
{
    // A variable without a formula has nothing to compile and reports failure.
    return false;
}

QString IVariable::GetFormulaText(bool, bool) const
{
    return QString();
}

bool IVariable::Recompile()
{
    return false;
}

double IVariable::EvaluateScalar(const double *, int, bool)
{
    return 0.0;
}

double IVariable::EvaluateScalar()
{
    return 0.0;
}

DVector3D IVariable::EvaluateVector(const double *values, int count, bool vectorInputs)
{
    DVector3D out;
    // Goes through the method that subclasses override, so an override there serves this form as
    // well.
    EvaluateVectorInto(values, count, vectorInputs, out);
    return out;
}

DVector3D IVariable::EvaluateVector()
{
    DVector3D out;
    EvaluateVectorInto(out);
    return out;
}

void IVariable::EvaluateVectorInto(const double *, int, bool, DVector3D &out)
{
    // The default still writes out, so the caller does not read an earlier result.
    out = DVector3D();
}

void IVariable::EvaluateVectorInto(DVector3D &out)
{
    out = DVector3D();
}
