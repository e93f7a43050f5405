#pragma once
// Running a compiled formula at one node: a private copy of its registers
// that the caller fills with the variables' values before each run.

#include "solution/formula/fieldexpr.h"

#include "core/geometry.h"

#include <QtGlobal>

#include <memory>
#include <vector>

// Supplies the gradient registers of a formula's curl, div and grad.
class IFieldExprGradientSource
{
public:
    virtual ~IFieldExprGradientSource() = default;
    // Writes the gradient of request k at the node: nine values (component
    // c, direction d at 3c + d) for a vector variable, three for a scalar.
    virtual void GetGradient(int request, qint64 node, double *out) const = 0;
};

// One user's registers for a shared formula. Different instances of one
// formula may run on different threads; one instance on one thread at a time.
struct SFieldExprInstance
{
    // Takes the formula and copies its registers when it is compiled.
    void Assign(std::shared_ptr<const CFieldExpr> formula);
    // False once the formula was compiled again since Assign: runs do
    // nothing and results read NaN until the next Assign.
    bool IsCurrent() const;

    // Registers 3i to 3i + 2 hold the value of name i (a scalar uses 3i).
    double *Registers() { return registers.data(); }
    int RegisterCount() const { return int(registers.size()); }
    // Writes of name i; an index outside the formula's names is ignored.
    void SetScalar(int name, double value);
    void SetVector(int name, const DVector3D &value);

    // One run at the node; without a source the gradients read NaN.
    void Evaluate(const IFieldExprGradientSource *source, qint64 node);
    // Runs, then reads a scalar as it is and a vector as its length.
    double EvaluateScalar(const IFieldExprGradientSource *source, qint64 node);
    // Runs, then reads a vector as it is and a scalar s as (s, s, s).
    void EvaluateVector(DVector3D &out, const IFieldExprGradientSource *source, qint64 node);

    std::shared_ptr<const CFieldExpr> formula;
    std::vector<double> registers;
    qint64 serial = -1;
};
