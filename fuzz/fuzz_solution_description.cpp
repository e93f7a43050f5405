// Fuzzes the matching of variable descriptions, which come back from saved
// display files: any bytes must give an answer without a crash, a hang or an
// allocation beyond what the input can hold, and a variable found must
// accept the bytes it was found by.

#include "../tests/core/plaindoubles.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/gradientscalarvariable.h"
#include "solution/variables/variablemanager.h"
#include "solution/variables/vectorvariable.h"

#include <QByteArray>
#include <QMap>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Writes "run <n>" as its data reference, as the seeds' descriptions do.
class CFuzzSimulation : public CPlainSimulation
{
public:
    explicit CFuzzSimulation(QByteArray reference) : m_reference(std::move(reference)) {}
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
    QByteArray WriteDataReference() const override { return m_reference; }
    bool MatchesDataReference(const QByteArray &bytes) const override { return bytes == m_reference; }

private:
    QByteArray m_reference;
};

// Knows the simulations and nothing else.
class CFuzzHost : public CInstalledHost
{
public:
    CFuzzHost()
    {
        for (qint64 id : {1, 2})
            m_simulations.insert(id, std::make_shared<CFuzzSimulation>("run " + QByteArray::number(id)));
    }
    ISimulation *GetSimulation(qint64 simulationId) const override { return m_simulations.value(simulationId).get(); }
    QList<qint64> GetViewersOfSimulation(qint64) const override { return {}; }
    void EmitSimulationNameChanged(qint64) override {}
    ISolverProcess *GetProcess(qint64) const override { return nullptr; }
    QList<ISelectable *> GetSelectables(qint64, qint64, qint64, bool) const override { return {}; }
    QList<ISelectable *> GetSelectablesOfSubItem(qint64, qint64, qint64, qint64) const override { return {}; }
    ISelectable *GetSelectable(qint64, qint64, qint64) const override { return nullptr; }
    void DeleteSelectable(ISelectable *, bool) override {}
    void UpdateSelectable(ISelectable *) override {}
    ISelectable *CreateItemSelectable(qint64, qint64, qint64, qint64) override { return nullptr; }
    void UpdateViewer(qint64, bool, bool) override {}

private:
    QMap<qint64, std::shared_ptr<CFuzzSimulation>> m_simulations;
};

IVariable *AddFile(qint64 simulationId, const QString &name)
{
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(name);
    return variable;
}

// Offered every variable there is.
CExpressionVariable *AddFormula(qint64 simulationId, const QString &name, const QString &formula,
                                bool withSimulation, bool withTime)
{
    auto *variable = new CExpressionVariable(simulationId, true);
    variable->SetName(name);
    VariableIdList offered;
    CVariableManager *manager = CVariableManager::Instance();
    for (int i = 0; i < manager->GetVariableCount(); ++i)
        offered.append(manager->GetVariableAt(i)->GetId());
    variable->SetOfferedVariableIds(offered);
    variable->Compile(formula, withSimulation, withTime);
    return variable;
}

// The variables of the seeds: file variables of two simulations, a vector,
// a vorticity, formulas over one and two simulations, one of them nested,
// and a pair that name each other.
void BuildVariables()
{
    static CFuzzHost host;
    AddFile(1, QStringLiteral("P"))->SetFlagC(true);
    IVariable *blanking = AddFile(2, QStringLiteral("iblank"));
    blanking->SetBlanking(true);
    blanking->SetLocation(VariableLocation_CellCentre);
    AddFile(2, QStringLiteral("Rho"));
    const qint64 x = AddFile(1, QStringLiteral("U_x"))->GetId();
    const qint64 y = AddFile(1, QStringLiteral("U_y"))->GetId();
    const qint64 z = AddFile(1, QStringLiteral("U_z"))->GetId();
    (new CVectorVariable(1, x, y, z, true))->SetName(QStringLiteral("U"));
    (new CGradientScalarVariable(1, GradientScalarKind_Vorticity, x, y, z, true))->SetName(QStringLiteral("W"));
    AddFormula(1, QStringLiteral("T"), QStringLiteral("<1@P> / (287.05 * <2@Rho@0.5>)"), true, true);
    AddFormula(1, QStringLiteral("q"), QStringLiteral("0.5 * <0@T> * dot(<1@U>, <1@U>)"), true, false);
    AddFormula(1, QStringLiteral("gamma"), QStringLiteral("1.4"), false, false);
    CExpressionVariable *a = AddFormula(1, QStringLiteral("A"), QStringLiteral("<P>"), false, false);
    const CExpressionVariable *b = AddFormula(1, QStringLiteral("B"), QStringLiteral("<A> * 2"), false, false);
    a->SetOfferedVariableIds(a->GetOfferedVariableIds() << b->GetId());
    a->Compile(QStringLiteral("<B> + <P@2>"), false, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool built = (BuildVariables(), true);
    Q_UNUSED(built);
    const QByteArray description = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    CVariableManager *manager = CVariableManager::Instance();
    const qint64 found = manager->FindVariableId(description);
    if (found != -1 && !manager->GetVariable(found)->Matches(description))
        std::abort();
    // Every variable reads the bytes its own way; none may fail on them.
    for (int i = 0; i < manager->GetVariableCount(); ++i) {
        IVariable *variable = manager->GetVariableAt(i);
        if (variable->Matches(description) && (found == -1 || i < manager->IndexOfVariable(found)))
            std::abort();
    }
    return 0;
}
