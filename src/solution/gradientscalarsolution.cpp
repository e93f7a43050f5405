/*
 * Evaluates vortex quantities node by node from nine cached velocity derivatives, for structured
 * and unstructured solutions. Both solution classes delegate their reads to an evaluator that
 * binds the field at construction, fetches the derivatives of a node and passes them to one
 * formula switch. If the field is missing or its size does not fit, the evaluator has no field and
 * reads give zeros. Unstructured ranges are scanned here, in pool tasks where possible, while
 * structured ranges use the formula scan. Each solution disposes of its velocity inputs; the
 * evaluator merely borrows them.
 */
#include "solution/gradientscalarsolution.h"

#include "core/debuglog.h"
#include "core/services/usablecores.h"
#include "solution/derivedsolutions.h"
#include "solution/formula/symmetriceigen.h"
#include "solution/gradient/gradientfieldcache.h"
#include "solution/solutionranges.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr char kGradientStructuredName[] = "CGradientScalarSolution";
constexpr char kGradientUnstructuredName[] = "CUnstructredGradientScalarSolution";
// Nodes per chunk below which a range computation does not split further.
constexpr qint64 kNodesPerChunk = 200000;

// The curl, from rows that hold one velocity component and columns that hold one axis. For the
// rotation u = -y, v = x, g[1] is -1 and g[3] is 1, which gives (0, 0, 2).
DVector3D VorticityOf(const double *g)
{
    return DVector3D(g[7] - g[5], g[2] - g[6], g[3] - g[1]);
}

double LengthOf(const DVector3D &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Besides deciding whether GetScalar fetches the velocity, this decides whether a range scan may
// be split over threads, so a new kind that uses the velocity must be listed here.
bool ReadsVelocity(int kind)
{
    return kind == 4 || kind == 5;
}

// NaN and infinities are left out, so one failed node cannot spoil the range of the others.
void Widen(SGradientChunkRange &range, int c, double value)
{
    if (!std::isfinite(value))
        return;
    range.minimum[c] = std::min(range.minimum[c], value);
    range.maximum[c] = std::max(range.maximum[c], value);
}

// An inverted range: the first finite value replaces both ends, and a maximum still below the
// minimum means that no finite value was seen.
SGradientChunkRange EmptyChunkRange()
{
    const double big = std::numeric_limits<double>::max();
    return SGradientChunkRange{{big, big, big}, {-big, -big, -big}};
}

} // namespace

double GradientScalarOf(int kind, const double *g, const DVector3D &velocity)
{
    switch (kind) {
    // Half the difference of the squared norms of the antisymmetric and symmetric parts. The
    // rotation u = -y, v = x has w = 2 and s = 0 and gives 1; the plain shear u = y has 0.5 for
    // both and gives 0.
    case 0: {
        double w = 0.0, s = 0.0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const double sym = 0.5 * (g[3 * r + c] + g[3 * c + r]);
                const double anti = 0.5 * (g[3 * r + c] - g[3 * c + r]);
                s += sym * sym;
                w += anti * anti;
            }
        return 0.5 * (w - s);
    }
    // The middle eigenvalue of S*S + W*W. Both products are symmetric, so the sum suits the
    // symmetric solver. For the rotation u = -y, v = x the matrix is diag(-1, -1, 0) and the
    // result is -1. Taking values[1] relies on the solver returning the eigenvalues in order.
    case 1: {
        double S[9], W[9], m[9];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                S[3 * r + c] = 0.5 * (g[3 * r + c] + g[3 * c + r]);
                W[3 * r + c] = 0.5 * (g[3 * r + c] - g[3 * c + r]);
            }
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                double sum = 0.0;
                for (int n = 0; n < 3; ++n)
                    sum += S[3 * r + n] * S[3 * n + c] + W[3 * r + n] * W[3 * n + c];
                m[3 * r + c] = sum;
            }
        double values[3];
        if (!SymmetricEigenvalues3x3(m, values))
            return std::numeric_limits<double>::quiet_NaN();
        return values[1];
    }
    // As scalars these two kinds are equal; they differ in GetVector, where kind 2 yields the
    // vorticity vector itself.
    case 2:
    case 3:
        return LengthOf(VorticityOf(g));
    case 4: {
        const DVector3D w = VorticityOf(g);
        return w.x * velocity.x + w.y * velocity.y + w.z * velocity.z;
    }
    case 5: {
        const DVector3D w = VorticityOf(g);
        const double lw = LengthOf(w);
        const double lu = LengthOf(velocity);
        // The quotient is the cosine of the angle between vorticity and velocity. With either
        // length near zero it has no meaning and would divide by almost nothing, so 0 is returned.
        if (lu < 1e-30 || lw < 1e-30)
            return 0.0;
        return (w.x * velocity.x + w.y * velocity.y + w.z * velocity.z) / (lw * lu);
    }
    default:
        return 0.0;
    }
}

// Fills all nine entries in every case: a node outside the field gives zeros, and a derivative
// array that is null gives zero for its entry alone.
void GetGradientDerivatives(const SGradientFieldAccess &access, qint64 node, double *out)
{
    const bool inside = node >= 0 && node < access.nodeCount;
    for (int m = 0; m < 9; ++m)
        out[m] = inside && access.derivatives[m] ? access.derivatives[m][node] : 0.0;
}

// -------------------------------------------------- SGradientScalarEvaluator

void SGradientScalarEvaluator::Init(const QString &name, const QVector<ISolution *> &inputs, int kindOf,
                                    qint64 simulationId, qint64 itemId, double time, qint64 a, qint64 b, qint64 c)
{
    velocities = inputs;
    kind = kindOf;
    // Only kind 2 has three distinct components; the flag steers both GetVector and the chunk
    // worker.
    vector = kindOf == 2;
    if (!SGradientFieldAccess::Bind(access, MakeGradientFieldKey(simulationId, itemId, time, a, b, c)))
        CDebugLog::Instance()->Log(QStringLiteral("%1: no velocity-gradient field for item %2 at time %3 - gradient "
                                                  "scalars unavailable")
                                       .arg(name)
                                       .arg(itemId)
                                       .arg(time, 0, 'g'),
                                   0);
}

// Without a field the result is 0.0, which a caller cannot tell from a computed zero except
// through HasField.
double SGradientScalarEvaluator::GetScalar(qint64 node) const
{
    if (!access.field)
        return 0.0;
    double g[9];
    GetGradientDerivatives(access, node, g);
    DVector3D u(0.0, 0.0, 0.0);
    // The inputs are read just for the kinds that need them. With fewer than three inputs the
    // remaining components stay 0, and inputs past the third are ignored.
    if (ReadsVelocity(kind)) {
        double *components[3] = {&u.x, &u.y, &u.z};
        for (int c = 0; c < velocities.size() && c < 3; ++c)
            *components[c] = velocities[c]->GetValue(node);
    }
    return GradientScalarOf(kind, g, u);
}

// A scalar kind repeats its value in all three components, so x, y and z ranges of such a kind are
// equal.
void SGradientScalarEvaluator::GetVector(qint64 node, DVector3D &out) const
{
    if (!vector) {
        const double s = GetScalar(node);
        out = DVector3D(s, s, s);
    } else if (access.field) {
        double g[9];
        GetGradientDerivatives(access, node, g);
        out = VorticityOf(g);
    } else {
        out = DVector3D(0.0, 0.0, 0.0);
    }
}

void SGradientScalarEvaluator::DisableForNodeMismatch(const QString &name, qint64 itemId, qint64 span)
{
    CDebugLog::Instance()->Log(QStringLiteral("%1: tensor field has %2 nodes but the solution spans %3 - gradient "
                                              "scalars disabled for item %4")
                                   .arg(name)
                                   .arg(access.field ? access.nodeCount : qint64(0))
                                   .arg(span)
                                   .arg(itemId),
                               0);
    // Must follow the log call, which still reads the node count. From here on HasField is false
    // and the reads return zeros.
    access.Clear();
}

// ----------------------------------------------------------- range chunks

SGradientChunkRange GradientScalarChunkWorker(const SGradientScalarEvaluator &evaluator, qint64 first, qint64 end)
{
    SGradientChunkRange range = EmptyChunkRange();
    // Stands in for the velocity, which the kinds sent here do not read. Kinds 4 and 5 would come
    // out as 0 at each node and must not be given to this worker.
    const DVector3D zero(0.0, 0.0, 0.0);
    double g[9];
    for (qint64 m = first; m < end; ++m) {
        GetGradientDerivatives(evaluator.access, m, g);
        if (evaluator.vector) {
            const DVector3D w = VorticityOf(g);
            Widen(range, 0, w.x);
            Widen(range, 1, w.y);
            Widen(range, 2, w.z);
        } else {
            const double s = GradientScalarOf(evaluator.kind, g, zero);
            for (int c = 0; c < 3; ++c)
                Widen(range, c, s);
        }
    }
    return range;
}

// One chunk for each full 200000 nodes, capped by the thread count and never below 1. With 8
// threads, 1000000 nodes give 5 chunks and 150000 give 1.
int GradientScalarChunkCount(qint64 count, int idealThreads)
{
    return int(std::max<qint64>(1, std::min<qint64>(std::max(idealThreads, 1), count / kNodesPerChunk)));
}

void ComputeGradientScalarRanges(const SGradientScalarEvaluator &evaluator, qint64 count, double *ranges)
{
    if (!evaluator.HasField() || count < 1)
        return;
    // Nodes past the end of the field would read as zeros and pull the range towards 0, so the
    // scan stops at the field's end.
    const qint64 n = std::min(count, evaluator.access.nodeCount);
    if (n < 1)
        return;
    SGradientChunkRange total = EmptyChunkRange();
    // These kinds call GetValue on the input solutions, which is not a const method, so they are
    // scanned in order on the calling thread.
    if (ReadsVelocity(evaluator.kind)) {
        for (qint64 m = 0; m < n; ++m) {
            const double s = evaluator.GetScalar(m);
            for (int c = 0; c < 3; ++c)
                Widen(total, c, s);
        }
    } else {
        const QCoreApplication *app = QCoreApplication::instance();
        // Called from another thread, or without an application object, the scan runs in place and
        // waits for no pool task.
        const bool mainThread = app && QThread::currentThread() == app->thread();
        const int chunks = mainThread ? GradientScalarChunkCount(n, UsableCoreCount()) : 1;
        if (chunks == 1) {
            total = GradientScalarChunkWorker(evaluator, 0, n);
        } else {
            // Rounded up so that the chunks cover every node: 1000003 nodes in 5 chunks give a
            // length of 200001, and the last chunk ends early at 1000003 with 199999 nodes.
            const qint64 length = (n + chunks - 1) / chunks;
            QVector<QFuture<SGradientChunkRange>> futures;
            // The tasks share the evaluator by reference, which works because they only read it
            // and because the loop below waits for each result before this function returns.
            for (qint64 first = 0; first < n; first += length)
                futures.append(QtConcurrent::run(QThreadPool::globalInstance(), GradientScalarChunkWorker,
                                                 std::cref(evaluator), first, std::min(n, first + length)));
            for (QFuture<SGradientChunkRange> &future : futures) {
                const SGradientChunkRange part = future.result();
                for (int c = 0; c < 3; ++c) {
                    total.minimum[c] = std::min(total.minimum[c], part.minimum[c]);
                    total.maximum[c] = std::max(total.maximum[c], part.maximum[c]);
                }
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        // A component without a finite value leaves the caller's entry as it was.
        if (total.maximum[c] < total.minimum[c])
            continue;
        // Merges instead of overwriting, so the caller must fill ranges with starting values
        // first.
        ranges[2 * c] = std::min(ranges[2 * c], total.minimum[c]);
        ranges[2 * c + 1] = std::max(ranges[2 * c + 1], total.maximum[c]);
    }
}

// -------------------------------------------------- CGradientScalarSolution

CGradientScalarSolution::CGradientScalarSolution(const QVector<IStructredSolution *> &inputs, qint64,
                                                 qint64 simulationId, qint64 itemId, double time, qint64 a,
                                                 qint64 b, qint64 c, int kind)
    : m_inputs(inputs)
{
    const qint64 big = std::numeric_limits<qint32>::max();
    IVector3D start(1, 1, 1);
    IVector3D upper(big, big, big);
    // Intersects the index boxes of the inputs. On one axis, 1..10 and 3..12 give start 3 and end
    // 10, so the dimension is 8.
    for (IStructredSolution *input : qAsConst(m_inputs)) {
        const IVector3D s = input->GetStartIndex();
        const IVector3D e = s + input->GetDimensions() - IVector3D(1, 1, 1);
        start = IVector3D(std::max(start.x, s.x), std::max(start.y, s.y), std::max(start.z, s.z));
        upper = IVector3D(std::min(upper.x, e.x), std::min(upper.y, e.y), std::min(upper.z, e.z));
    }
    // Without inputs the bounds above are only placeholders, so a small 2 x 2 x 2 block is used in
    // their place.
    const IVector3D dimensions = m_inputs.isEmpty() ? IVector3D(2, 2, 2) : upper - start + IVector3D(1, 1, 1);
    Init(QString(), 0, 0, dimensions, start);
    m_precision = 1;

    QVector<ISolution *> velocities;
    for (IStructredSolution *input : qAsConst(m_inputs))
        velocities.append(input);
    m_evaluator.Init(QString::fromLatin1(kGradientStructuredName), velocities, kind, simulationId, itemId, time, a, b, c);
    const qint64 span = dimensions.x * dimensions.y * dimensions.z;
    // The solution's linear index is used directly as the field's node number, so the counts must
    // be equal. A field of another size would pair points with the wrong nodes.
    if (m_evaluator.HasField() && m_evaluator.access.nodeCount != span)
        m_evaluator.DisableForNodeMismatch(QString::fromLatin1(kGradientStructuredName), itemId, span);
}

CGradientScalarSolution::~CGradientScalarSolution()
{
    // The evaluator holds the same pointers without owning them, so each input is disposed of here
    // and nowhere else in this class.
    for (IStructredSolution *input : qAsConst(m_inputs))
        input->Dispose();
}

// Replaces the base version, which hands the solution to the releaser. The object must come from
// new, and must not be touched after this call.
void CGradientScalarSolution::Dispose()
{
    delete this;
}

void CGradientScalarSolution::MakeReady()
{
    for (IStructredSolution *input : qAsConst(m_inputs))
        input->MakeReady();
}

// True when there are no inputs, since all_of over an empty list holds. The bound field plays no
// part in the answer.
bool CGradientScalarSolution::IsReady() const
{
    return std::all_of(m_inputs.begin(), m_inputs.end(), [](IStructredSolution *s) { return s->IsReady(); });
}

DVector3D CGradientScalarSolution::GetVector(const qint64 &index)
{
    DVector3D out(0.0, 0.0, 0.0);
    m_evaluator.GetVector(index, out);
    return out;
}

void CGradientScalarSolution::GetVector(const qint64 &index, DVector3D &out)
{
    m_evaluator.GetVector(index, out);
}

double CGradientScalarSolution::GetValue(const qint64 &index)
{
    return m_evaluator.GetScalar(index);
}

DVector3D CGradientScalarSolution::GetVectorAt(const IVector3D &point)
{
    return GetVector(GetLinearIndex(point.x, point.y, point.z));
}

DVector3D CGradientScalarSolution::GetPointVector(const IVector3D &point)
{
    return GetVectorAt(point);
}

DVector3D CGradientScalarSolution::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    return GetVector(GetLinearIndex(i, j, k));
}

void CGradientScalarSolution::GetVectorAt(const IVector3D &point, DVector3D &out)
{
    m_evaluator.GetVector(GetLinearIndex(point.x, point.y, point.z), out);
}

void CGradientScalarSolution::GetPointVector(const IVector3D &point, DVector3D &out)
{
    GetVectorAt(point, out);
}

void CGradientScalarSolution::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    m_evaluator.GetVector(GetLinearIndex(i, j, k), out);
}

double CGradientScalarSolution::GetValueAt(const IVector3D &point)
{
    return m_evaluator.GetScalar(GetLinearIndex(point.x, point.y, point.z));
}

double CGradientScalarSolution::GetPointValue(const IVector3D &point)
{
    return GetValueAt(point);
}

double CGradientScalarSolution::GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    return m_evaluator.GetScalar(GetLinearIndex(i, j, k));
}

// A point counts only if each velocity input has a value there; whether a field is bound is not
// considered.
bool CGradientScalarSolution::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    return std::all_of(m_inputs.begin(), m_inputs.end(),
                       [i, j, k](IStructredSolution *s) { return s->HasValueAt(i, j, k); });
}

void CGradientScalarSolution::ComputeRanges()
{
    ComputeFormulaScanRanges();
}

QVector<ISolution *> CGradientScalarSolution::GetSourceSolutions()
{
    return UnionOfSourceSolutions(m_inputs);
}

// --------------------------------------- CUnstructredGradientScalarSolution

CUnstructredGradientScalarSolution::CUnstructredGradientScalarSolution(const QVector<ISolution *> &inputs, qint64,
                                                                       qint64 simulationId, qint64 itemId,
                                                                       double time, qint64 a, qint64 b, qint64 c,
                                                                       int kind)
    : m_inputs(inputs)
{
    m_evaluator.Init(QString::fromLatin1(kGradientUnstructuredName), m_inputs, kind, simulationId, itemId, time, a, b, c);
    // Becomes 1 as soon as one input reports precision 1, otherwise 0.
    m_precision = std::any_of(m_inputs.begin(), m_inputs.end(), [](ISolution *s) { return s->GetPrecision() == 1; });
    qint64 count = SmallestUnstructuredValueCount(m_inputs);
    // When the inputs give no count, the field's own node count sets the size, and the check below
    // then cannot fail.
    if (count == 0 && m_evaluator.HasField())
        count = m_evaluator.access.nodeCount;
    SetValueCount(count);
    // Here a field larger than the solution is accepted, unlike in the structured class: 1200
    // nodes serve 1000 values, while 900 would leave the last 100 without derivatives.
    if (m_evaluator.HasField() && m_evaluator.access.nodeCount < count)
        m_evaluator.DisableForNodeMismatch(QString::fromLatin1(kGradientUnstructuredName), itemId, count);
}

CUnstructredGradientScalarSolution::~CUnstructredGradientScalarSolution()
{
    for (ISolution *input : qAsConst(m_inputs))
        input->Dispose();
}

void CUnstructredGradientScalarSolution::Dispose()
{
    delete this;
}

void CUnstructredGradientScalarSolution::MakeReady()
{
    for (ISolution *input : qAsConst(m_inputs))
        input->MakeReady();
}

bool CUnstructredGradientScalarSolution::IsReady() const
{
    return std::all_of(m_inputs.begin(), m_inputs.end(), [](ISolution *s) { return s->IsReady(); });
}

DVector3D CUnstructredGradientScalarSolution::GetVector(const qint64 &index)
{
    DVector3D out(0.0, 0.0, 0.0);
    m_evaluator.GetVector(index, out);
    return out;
}

void CUnstructredGradientScalarSolution::GetVector(const qint64 &index, DVector3D &out)
{
    m_evaluator.GetVector(index, out);
}

double CUnstructredGradientScalarSolution::GetValue(const qint64 &index)
{
    return m_evaluator.GetScalar(index);
}

// The sink is not needed, because the value depends only on the node's derivatives and velocity.
double CUnstructredGradientScalarSolution::GetValueWith(const qint64 &index, IUnstructuredGridSink *)
{
    return m_evaluator.GetScalar(index);
}

QPointF CUnstructredGradientScalarSolution::GetRange(int component, bool compute)
{
    // Asked without computing, so that the base class only reports what is stored and the scan
    // below stays the one used.
    const QPointF stored = CUnstructredSolution::GetRange(component, false);
    if (!compute || !IsUnsetSolutionRange(stored))
        return stored;
    double ranges[6];
    // Starting from the unset range means that a component the scan skips is written back as
    // unset.
    for (int c = 0; c < 3; ++c) {
        const QPointF unset = UnsetSolutionRange();
        ranges[2 * c] = unset.x();
        ranges[2 * c + 1] = unset.y();
    }
    // A value count of 0 is raised to 1, and without a field the call returns at once and leaves
    // the ranges unset.
    ComputeGradientScalarRanges(m_evaluator, std::max<qint64>(GetValueCount(), 1), ranges);
    // One scan stores all three components, so a later request for another one finds its range
    // ready.
    for (int c = 0; c < 3; ++c)
        SetRange(c, QPointF(ranges[2 * c], ranges[2 * c + 1]));
    return CUnstructredSolution::GetRange(component, false);
}
