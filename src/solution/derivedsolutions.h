#pragma once
// Solutions of derived variables, computed on demand from the solutions of
// their inputs: CSolutionVariable on a structured block and
// CUnstructredSolutionVariable on an unstructured zone. Each read gathers
// the inputs at the point and runs the variable (or its formula) there.

#include "solution/formula/fieldexprblock.h"
#include "solution/formula/fieldexprcore.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/unstructuredsolution.h"

#include <vector>

class IVariable;

// Gathered inputs and their kinds, shared by both derived kinds: one
// preallocated triple per input so that a read allocates nothing.
class CDerivedInputs
{
public:
    // Kind 1 for an input whose variable is a vector variable, else 0; all
    // 0 unless the variable lists exactly count inputs.
    static std::vector<unsigned char> BuildInputKinds(const IVariable *variable, int count);

    void Reset(const IVariable *variable, int count);
    bool IsVector(int k) const { return m_kinds[size_t(k)] == 1; }
    void Set(int k, const DVector3D &v);
    void Set(int k, double s) { Set(k, DVector3D(s, s, s)); }
    const double *Data() const { return m_values.data(); }
    int Count() const { return int(m_kinds.size()); }

private:
    std::vector<unsigned char> m_kinds;
    std::vector<double> m_values;
};

// Scalar reads along runs of consecutive linear indices: once a run is long
// enough, the formula is evaluated over the next nodes together and their
// values kept for the reads that follow. Reads elsewhere go node by node, so
// a scattered reader pays nothing extra, and the nodes read ahead never
// outnumber the run so far. The values have the bits of the node-by-node
// evaluation. Everything is sized when prepared: a read allocates nothing.
class CDerivedReadAhead
{
public:
    // Nodes evaluated together at most: small enough that the registers of
    // a typical formula stay in the first-level caches.
    static constexpr int kLanes = 256;
    // Consecutive reads before the first read-ahead: pairs of neighbours
    // (a cell's corners) stay node by node.
    static constexpr qint64 kFirstRun = 4;

    // Reading ahead over nodes 0 .. nodeCount - 1 with core's formula and
    // the inputs' kinds; off without a formula that can run.
    void Prepare(const CFieldExprCore &core, const CDerivedInputs &inputs, qint64 nodeCount);
    bool IsOn() const { return m_on; }

    // Notes a read at index and gives its value when it was read ahead by
    // the formula still compiled.
    bool Take(qint64 index, double &value);
    // How many nodes from index to read ahead now; 0 to read it alone.
    int RunFrom(qint64 index) const;
    // Where input k's component c is gathered, one lane per node of the run
    // (the three components of a scalar input share one array).
    double *InputLanes(int input, int component) { return m_inputLanes[size_t(3 * input + component)]; }
    // Evaluates the run of count nodes from first, once its inputs are
    // gathered; its value at first + l is then Value(l).
    void Evaluate(const IFieldExprGradientSource *source, qint64 first, int count);
    double Value(int lane) const { return m_values[size_t(lane)]; }

private:
    CFieldExprBlock m_block{kLanes};
    std::vector<double> m_storage;
    std::vector<double *> m_inputLanes;
    std::vector<double> m_values;
    qint64 m_first = 0;
    qint64 m_count = 0;
    qint64 m_next = -1;
    qint64 m_run = 0;
    qint64 m_nodeCount = 0;
    bool m_on = false;
};

// The smallest positive value count among the inputs that are unstructured
// solutions; 0 when there is none.
qint64 SmallestUnstructuredValueCount(const QVector<ISolution *> &inputs);
// The source solutions of the inputs, in input order, each once.
QVector<ISolution *> UnionOfSourceSolutions(const QVector<IStructredSolution *> &inputs);

class CSolutionVariable : public CSolution
{
public:
    // Takes the inputs (disposed of with this solution); inputKeys tells
    // where each input was read.
    CSolutionVariable(const QVector<IStructredSolution *> &inputs, qint64 variableId, qint64 simulationId,
                      qint64 itemId, double time, const QVector<SSolutionInputKey> &inputKeys);
    ~CSolutionVariable() override;

    // Deletes itself.
    void Dispose() override;
    void MakeReady() override;
    bool IsReady() const override;

    DVector3D GetVector(const qint64 &index) override;
    void GetVector(const qint64 &index, DVector3D &out) override;
    double GetValue(const qint64 &index) override;
    DVector3D GetVectorAt(const IVector3D &point) override;
    DVector3D GetPointVector(const IVector3D &point) override;
    DVector3D GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k) override;
    void GetVectorAt(const IVector3D &point, DVector3D &out) override;
    void GetPointVector(const IVector3D &point, DVector3D &out) override;
    void GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override;
    double GetValueAt(const IVector3D &point) override;
    double GetPointValue(const IVector3D &point) override;
    double GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k) override;

    bool HasIndexRange() const override { return m_hasIndexRange; }
    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    void ComputeRanges() override;
    QVector<ISolution *> GetSourceSolutions() override;

    const CFieldExprCore &Core() const { return m_core; }

private:
    void GatherInputs(qint64 i, qint64 j, qint64 k);
    void GatherInputs(const IVector3D &point);
    void GatherInputs(qint64 index);
    // Gathers the inputs of count nodes from first and evaluates them.
    void ReadAhead(qint64 first, int count);
    double Scalar(qint64 node);
    void Vector(qint64 node, DVector3D &out);

    QVector<IStructredSolution *> m_inputs;
    IVariable *m_variable = nullptr;
    CFieldExprCore m_core;
    CDerivedInputs m_gathered;
    CDerivedReadAhead m_ahead;
    bool m_hasIndexRange = false;
};

class CUnstructredSolutionVariable : public CUnstructredSolution
{
public:
    CUnstructredSolutionVariable(const QVector<ISolution *> &inputs, qint64 variableId, qint64 simulationId,
                                 qint64 itemId, double time, const QVector<SSolutionInputKey> &inputKeys);
    ~CUnstructredSolutionVariable() override;

    // Deletes itself.
    void Dispose() override;
    void MakeReady() override;
    bool IsReady() const override;

    DVector3D GetVector(const qint64 &index) override;
    void GetVector(const qint64 &index, DVector3D &out) override;
    double GetValue(const qint64 &index) override;
    double GetValueWith(const qint64 &index, IUnstructuredGridSink *grid) override;
    // Computed over every value when unset and asked to.
    QPointF GetRange(int component, bool compute) override;

    const CFieldExprCore &Core() const { return m_core; }

private:
    void GatherInputs(qint64 index, IUnstructuredGridSink *grid);

    QVector<ISolution *> m_inputs;
    IVariable *m_variable = nullptr;
    CFieldExprCore m_core;
    CDerivedInputs m_gathered;
};

// The solution manager's factory of derived solutions: the gradient-scalar
// kinds for a gradient-scalar variable, else the formula-derived kinds;
// null (the inputs disposed of) when the gradient fields are missing or do
// not fit.
ISolution *MakeDerivedSolution(SDerivedSolutionRequest &request);
