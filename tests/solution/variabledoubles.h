#pragma once
// Doubles for the variable tests: a document host with open simulations and
// drawables that show variables, a derived variable kind whose inputs, value
// and compilation the test controls, and helpers that register variables.

#include "../core/documentdoubles.h"
#include "solution/variables/variablemanager.h"

#include <QStringList>

// A drawable as the host sees it: its keys and the variables it shows.
struct SFakeDrawable
{
    qint64 id = -1;
    qint64 viewerId = -1;
    qint64 scalarId = -1;
    qint64 vectorId = -1;
    qint64 thresholdId = -1;
    int invalidations = 0;
};

// A simulation whose data reference is a given text; an empty one writes
// nothing and matches nothing, as the base simulation does.
class CReferencedSimulation : public CTestSimulation
{
public:
    explicit CReferencedSimulation(const QByteArray &reference) : m_reference(reference) {}
    QByteArray WriteDataReference() const override
    {
        return m_reference.isEmpty() ? CTestSimulation::WriteDataReference() : m_reference;
    }
    bool MatchesDataReference(const QByteArray &bytes) const override
    {
        return m_reference.isEmpty() ? CTestSimulation::MatchesDataReference(bytes) : bytes == m_reference;
    }

private:
    QByteArray m_reference;
};

// Simulations 1 and 2 are open unless the test opens others; simulation n
// writes the data reference "run n".
class CVariableHost : public CFakeHost
{
public:
    explicit CVariableHost(const QList<qint64> &open = {1, 2})
    {
        for (const qint64 simulationId : open)
            Open(simulationId);
    }

    // Makes the simulation id known to the lookups.
    void Open(qint64 simulationId) { Open(simulationId, "run " + QByteArray::number(simulationId)); }
    void Open(qint64 simulationId, const QByteArray &reference)
    {
        m_open.push_back(std::make_unique<CReferencedSimulation>(reference));
        m_simulations.insert(simulationId, m_open.back().get());
    }

    qint64 AddDrawable(qint64 viewerId, qint64 scalarId, qint64 vectorId = -1, qint64 thresholdId = -1)
    {
        SFakeDrawable d;
        d.id = 100 + m_drawables.size();
        d.viewerId = viewerId;
        d.scalarId = scalarId;
        d.vectorId = vectorId;
        d.thresholdId = thresholdId;
        m_drawables.append(d);
        return d.id;
    }
    const SFakeDrawable &Drawable(qint64 drawableId) const { return m_drawables.at(int(drawableId - 100)); }

    QList<SDrawableUse> GetDrawablesUsingVariable(qint64 variableId) const override
    {
        QList<SDrawableUse> uses;
        for (const SFakeDrawable &d : m_drawables) {
            if (d.scalarId == variableId || d.vectorId == variableId)
                uses.append(SDrawableUse{d.id, d.viewerId});
        }
        return uses;
    }
    void ReleaseDrawableVariable(qint64 drawableId, qint64 variableId) override
    {
        SFakeDrawable &d = m_drawables[int(drawableId - 100)];
        for (qint64 *id : {&d.scalarId, &d.vectorId, &d.thresholdId}) {
            if (*id == variableId)
                *id = -1;
        }
    }
    void InvalidateDrawable(qint64 drawableId) override { ++m_drawables[int(drawableId - 100)].invalidations; }

private:
    std::vector<std::unique_ptr<CReferencedSimulation>> m_open;
    QVector<SFakeDrawable> m_drawables;
};

// What the test variables did, in order ("compile B", "destroy C").
inline QStringList &VariableJournal()
{
    static QStringList journal;
    return journal;
}

// A derived variable: inputs set by the test, a fixed value, and a
// compilation that only counts and asks for the dependents' recompilation,
// as every formula compilation ends.
class CTestVariable : public IVariable
{
public:
    CTestVariable(qint64 simulationId, const QString &name, const VariableInputList &inputs, bool expression)
        : IVariable(simulationId, false), m_expression(expression)
    {
        SetName(name);
        SetFileVariable(false);
        SetInputList(inputs);
        Register();
    }
    ~CTestVariable() override { VariableJournal().append(QStringLiteral("destroy ") + GetName()); }

    bool IsExpression() const override { return m_expression; }
    bool Recompile() override
    {
        CVariableManager *manager = CVariableManager::Instance();
        VariableJournal().append(QStringLiteral("compile %1 during %2").arg(GetName()).arg(manager->GetRecompilingId()));
        ++m_compilations;
        manager->RecompileDependents(GetId());
        return true;
    }
    double EvaluateScalar() override { return m_value; }

    void SetInputs(const VariableInputList &inputs) { SetInputList(inputs); }
    void CacheRange(const QString &key) { ValueRangeCache().insert(key, ValueRange(0.0, 1.0)); }
    bool HasCachedRanges() { return !ValueRangeCache().isEmpty(); }

    bool m_expression;
    int m_compilations = 0;
    double m_value = 0.0;
};

inline CVariableManager *Variables()
{
    return CVariableManager::Instance();
}

// A registered file variable.
inline IVariable *AddFileVariable(qint64 simulationId, const QString &name,
                                  int location = VariableLocation_Vertex)
{
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(name);
    variable->SetLocation(location);
    return variable;
}

// A registered derived variable naming the given variables at the shown time.
inline CTestVariable *AddDerived(qint64 simulationId, const QString &name, const QList<IVariable *> &inputs,
                                 bool expression = false)
{
    VariableInputList list;
    for (const IVariable *input : inputs)
        list.append(SVariableInput(double(input->GetId()), -1.0));
    return new CTestVariable(simulationId, name, list, expression);
}

inline VariableIdList IdsOf(const QList<IVariable *> &variables)
{
    VariableIdList ids;
    for (const IVariable *variable : variables)
        ids.append(variable->GetId());
    return ids;
}

// Removes every variable, newest first, so the next test starts at id 1.
inline void RemoveAllVariables()
{
    CVariableManager *manager = Variables();
    while (manager->GetVariableCount() > 0)
        manager->RemoveVariable(manager->GetVariableAt(manager->GetVariableCount() - 1)->GetId());
    manager->SetSolutionQuery(nullptr);
    manager->SetGradientFieldHook(nullptr);
    VariableJournal().clear();
}
