#pragma once
// Vortex quantities computed from a velocity-gradient field: the Q
// criterion, lambda-2, vorticity and its magnitude, helicity and normalised
// helicity. CGradientScalarSolution (structured) and
// CUnstructredGradientScalarSolution read the nine derivatives of the node
// from the cached field and evaluate the kind there.

#include "solution/formula/gradientfieldaccess.h"
#include "solution/solution.h"
#include "solution/unstructuredsolution.h"

#include <QVector>

// The value of a kind (GradientScalarKind_e) from the derivatives
// g[3r + c] = d u_r / d x_c and the velocity (read by the helicities only):
// 0.0 for an unknown kind, NaN for lambda-2 when the eigenvalues fail.
double GradientScalarOf(int kind, const double *g, const DVector3D &velocity);

// The nine derivatives at the node, zeros outside the field.
void GetGradientDerivatives(const SGradientFieldAccess &access, qint64 node, double *out);

// The shared state of both kinds: the velocity solutions (not owned), the
// bound field and the kind. Reads write nothing of it.
struct SGradientScalarEvaluator
{
    // Binds the velocity-gradient field of (simulation, item, time, a, b, c);
    // logs when there is none.
    void Init(const QString &name, const QVector<ISolution *> &inputs, int kind, qint64 simulationId,
              qint64 itemId, double time, qint64 a, qint64 b, qint64 c);
    double GetScalar(qint64 node) const;
    void GetVector(qint64 node, DVector3D &out) const;
    // Logs and drops the field after it did not fit the solution.
    void DisableForNodeMismatch(const QString &name, qint64 itemId, qint64 span);
    bool HasField() const { return access.field != nullptr; }

    QVector<ISolution *> velocities;
    SGradientFieldAccess access;
    int kind = 0;
    bool vector = false;
};

class CGradientScalarSolution : public CSolution
{
public:
    // Takes the velocity component solutions (disposed of with this one).
    CGradientScalarSolution(const QVector<IStructredSolution *> &inputs, qint64 variableId, qint64 simulationId,
                            qint64 itemId, double time, qint64 a, qint64 b, qint64 c, int kind);
    ~CGradientScalarSolution() override;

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

    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    // The formula scan: values that are not finite are skipped.
    void ComputeRanges() override;
    QVector<ISolution *> GetSourceSolutions() override;

    const SGradientScalarEvaluator &Evaluator() const { return m_evaluator; }

private:
    QVector<IStructredSolution *> m_inputs;
    SGradientScalarEvaluator m_evaluator;
};

class CUnstructredGradientScalarSolution : public CUnstructredSolution
{
public:
    CUnstructredGradientScalarSolution(const QVector<ISolution *> &inputs, qint64 variableId, qint64 simulationId,
                                       qint64 itemId, double time, qint64 a, qint64 b, qint64 c, int kind);
    ~CUnstructredGradientScalarSolution() override;

    // Deletes itself.
    void Dispose() override;
    void MakeReady() override;
    bool IsReady() const override;

    DVector3D GetVector(const qint64 &index) override;
    void GetVector(const qint64 &index, DVector3D &out) override;
    double GetValue(const qint64 &index) override;
    double GetValueWith(const qint64 &index, IUnstructuredGridSink *grid) override;
    // Computed in chunks when unset and asked to; a component without a
    // finite value stays unset.
    QPointF GetRange(int component, bool compute) override;

    const SGradientScalarEvaluator &Evaluator() const { return m_evaluator; }

private:
    QVector<ISolution *> m_inputs;
    SGradientScalarEvaluator m_evaluator;
};

// Minimum and maximum of each component over nodes [first, end).
struct SGradientChunkRange
{
    double minimum[3];
    double maximum[3];
};

SGradientChunkRange GradientScalarChunkWorker(const SGradientScalarEvaluator &evaluator, qint64 first, qint64 end);
// How many chunks a range computation of count nodes splits into on the
// main thread with the given number of ideal threads.
int GradientScalarChunkCount(qint64 count, int idealThreads);
// Merges the ranges of the first count nodes into ranges (min, max for x, y
// and z); kinds that read the velocity stay on the calling thread, the
// others run in chunks when called from the main thread.
void ComputeGradientScalarRanges(const SGradientScalarEvaluator &evaluator, qint64 count, double *ranges);
