#pragma once
// CVectorVariable: a vector assembled from three scalar component variables,
// for streamlines, vector display and the vector operators of formulas.

#include "solution/variables/variable.h"

class CVectorVariable : public IVariable
{
public:
    // A component is present when its id is not -1 and the manager lists it;
    // the present ones become the inputs, in the order x, y, z.
    CVectorVariable(qint64 simulationId, qint64 xId, qint64 yId, qint64 zId, bool registerVariable);

    bool IsVector() const override;

    // Position of component k (0 x, 1 y, 2 z) among the inputs, -1 when the
    // component is absent.
    qint64 GetComponentInputIndex(int component) const;

    // From given values, the values are taken by position, not through the
    // component indices: with x absent, the first value given becomes x.
    double EvaluateScalar(const double *values, int count, bool vectorInputs) override;
    // The first input's own value.
    double EvaluateScalar() override;
    void EvaluateVectorInto(const double *values, int count, bool vectorInputs, DVector3D &out) override;
    // Each present component's own value; 0.0 for an absent one.
    void EvaluateVectorInto(DVector3D &out) override;

private:
    qint64 m_componentInputIndex[3] = {-1, -1, -1};
};
