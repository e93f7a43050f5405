#pragma once
// CGradientScalarVariable: a quantity computed from the gradient of a vector
// of three source variables (Q-criterion, lambda2, vorticity and its
// magnitude, helicity). It carries the kind and the sources, keeps its
// inputs, shape, validity and location consistent with them, and shows the
// equivalent formula.

#include "solution/variables/variable.h"

enum GradientScalarKind_e
{
    GradientScalarKind_QCriterion = 0,
    GradientScalarKind_Lambda2 = 1,
    GradientScalarKind_Vorticity = 2, // a vector
    GradientScalarKind_VorticityMagnitude = 3,
    GradientScalarKind_Helicity = 4,
    GradientScalarKind_NormalizedHelicity = 5
};

// The name a simulation gives a variable of the kind (after its own prefix);
// empty for a kind outside the table.
QString GetGradientScalarKindName(int kind);

class CGradientScalarVariable : public IVariable
{
public:
    CGradientScalarVariable(qint64 simulationId, int kind, qint64 xSourceId, qint64 ySourceId, qint64 zSourceId,
                            bool registerVariable);

    // Stores kind and sources and rebuilds inputs, shape, validity and
    // location from them.
    void SetInputs(int kind, qint64 xSourceId, qint64 ySourceId, qint64 zSourceId);

    int GetKind() const { return m_kind; }
    // Component 0 x, 1 y, 2 z; -1 for an absent one.
    qint64 GetSourceId(int component) const;

    bool IsGradientScalar() const override;
    // The kind's formula over the vector variable made of exactly the
    // sources; empty when there is none. The flags play no part.
    QString GetFormulaText(bool withSimulation, bool withTime) const override;
    // The inputs and every source naming the old id.
    void ReplaceInputId(qint64 oldId, qint64 newId) override;

    // The name of a vector variable of the own simulation whose direct
    // inputs are exactly the present sources, in order; empty when none.
    QString FindSourceVectorName() const;

private:
    bool IsSourceVector(const IVariable *variable, const VariableIdList &wanted) const;

    int m_kind = GradientScalarKind_QCriterion;
    qint64 m_sourceIds[3] = {-1, -1, -1};
    // The vector variable last found to match; only a cache.
    mutable qint64 m_sourceVectorId = -1;
};
