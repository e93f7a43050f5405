/*
 * Computes derived solutions from the solutions of their inputs. A read gathers the inputs at one
 * node into a buffer of triples and passes that buffer, with the node's linear index, to the core,
 * which evaluates the variable. The buffer belongs to the solution and is overwritten by the next
 * read, so even plain reads change state and two reads of one object must not overlap. Structured
 * scalar reads by linear index can also be answered from a run of nodes evaluated together. The
 * factory at the end chooses the solution type, hands it the request's inputs and gives up the
 * result when its gradient data is unusable.
 */
#include "solution/derivedsolutions.h"

#include "solution/gradientscalarsolution.h"
#include "solution/solutionranges.h"
#include "solution/variables/gradientscalarvariable.h"
#include "solution/variables/variablemanager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr char kStructuredName[] = "CSolutionVariable";
constexpr char kUnstructuredName[] = "CUnstructredSolutionVariable";

} // namespace

qint64 SmallestUnstructuredValueCount(const QVector<ISolution *> &inputs)
{
    qint64 count = 0;
    for (ISolution *input : inputs) {
        const auto *unstructured = dynamic_cast<CUnstructredSolution *>(input);
        // Zero means both "not an unstructured solution" and "nothing found yet", so inputs
        // without values are passed over instead of forcing the minimum to 0: counts of 0, 500 and
        // 300 give 300.
        const qint64 n = unstructured ? unstructured->GetValueCount() : 0;
        if (n > 0 && (count == 0 || n < count))
            count = n;
    }
    return count;
}

QVector<ISolution *> UnionOfSourceSolutions(const QVector<IStructredSolution *> &inputs)
{
    QVector<ISolution *> sources;
    // The linear search keeps the order of first appearance: inputs with sources A, B and B, C
    // give A, B, C.
    for (IStructredSolution *input : inputs)
        for (ISolution *s : input->GetSourceSolutions())
            if (!sources.contains(s))
                sources.append(s);
    return sources;
}

// ------------------------------------------------------------ CDerivedInputs

std::vector<unsigned char> CDerivedInputs::BuildInputKinds(const IVariable *variable, int count)
{
    // A negative count gives an empty table. Kind 0, scalar, is also the fallback for the early
    // returns below.
    std::vector<unsigned char> kinds(size_t(std::max(count, 0)), 0);
    if (!variable)
        return kinds;
    const VariableInputList inputs = variable->GetInputs();
    // Kinds are matched to inputs by position, so a list of another length cannot be paired up and
    // all inputs are then read as scalars.
    if (inputs.size() != count)
        return kinds;
    for (int k = 0; k < count; ++k) {
        const IVariable *input = CVariableManager::Lookup(inputs[k].VariableId());
        // An input whose id finds no variable counts as a scalar.
        kinds[size_t(k)] = input && input->GetShape() == FIELD_EXPR_VECTOR ? 1 : 0;
    }
    return kinds;
}

void CDerivedInputs::Reset(const IVariable *variable, int count)
{
    m_kinds = BuildInputKinds(variable, count);
    m_values.assign(3 * m_kinds.size(), 0.0);
}

// The index is not checked: Reset must have run with a count above k. Input 2 fills elements 6, 7
// and 8.
void CDerivedInputs::Set(int k, const DVector3D &v)
{
    double *slot = m_values.data() + 3 * k;
    slot[0] = v.x;
    slot[1] = v.y;
    slot[2] = v.z;
}

// --------------------------------------------------------- CDerivedReadAhead

void CDerivedReadAhead::Prepare(const CFieldExprCore &core, const CDerivedInputs &inputs, qint64 nodeCount)
{
    // While this is off, Take and RunFrom decline at once and scalar reads go node by node.
    m_on = core.ExpressionVariable() && core.Instance().IsCurrent() && nodeCount > 0;
    if (!m_on)
        return;
    m_block.Assign(core.Formula());
    m_nodeCount = nodeCount;
    const int count = inputs.Count();
    // Counts the arrays actually needed: one vector and one scalar input take 3 + 1 = 4 arrays, or
    // 1024 doubles at 256 lanes.
    int arrays = 0;
    for (int k = 0; k < count; ++k)
        arrays += inputs.IsVector(k) ? 3 : 1;
    // The storage gets its final size before pointers into it are handed out. Resizing it later
    // would leave both m_inputLanes and the block's bindings dangling.
    m_storage.assign(size_t(arrays) * kLanes, 0.0);
    m_inputLanes.assign(size_t(3 * count), nullptr);
    double *next = m_storage.data();
    for (int k = 0; k < count; ++k) {
        // A scalar input s reads (s, s, s): its components share one array.
        const int own = inputs.IsVector(k) ? 3 : 1;
        for (int c = 0; c < 3; ++c) {
            // For a scalar, own is 1 and components 0, 1 and 2 all land on offset 0; for a vector
            // they land on offsets 0, 256 and 512.
            double *lanes = next + size_t(std::min(c, own - 1)) * kLanes;
            m_inputLanes[size_t(3 * k + c)] = lanes;
            // The binding is made once. Later runs write new inputs into the same arrays, so they
            // need no rebinding.
            m_block.BindVariable(k, c, lanes);
        }
        next += size_t(own) * kLanes;
    }
    m_values.assign(kLanes, 0.0);
}

bool CDerivedReadAhead::Take(qint64 index, double &value)
{
    if (!m_on)
        return false;
    // The run is counted before the lookup, so reads answered from kept values lengthen it too,
    // and that is what lets the next read-ahead grow. Reading upwards from 0, the read at 3 makes
    // the run 4 and nodes 3 to 6 are evaluated; the read at 7 makes it 8 and nodes 7 to 14 follow.
    // Any jump, or a repeat of the same index, restarts the run at 1.
    m_run = index == m_next ? m_run + 1 : 1;
    // Adding 1 to the largest qint64 would overflow. The -1 stored instead is an index that
    // RunFrom refuses.
    m_next = index < std::numeric_limits<qint64>::max() ? index + 1 : -1;
    const qint64 lane = index - m_first;
    // m_count is 0 until the first Evaluate, so nothing matches before then. Once the block is no
    // longer current, its kept values are not served either.
    if (lane < 0 || lane >= m_count || !m_block.IsCurrent())
        return false;
    value = m_values[size_t(lane)];
    return true;
}

int CDerivedReadAhead::RunFrom(qint64 index) const
{
    // Expects Take to have counted this read already, since m_run must include it. Indices outside
    // the nodes are left to the single-node path.
    if (!m_on || m_run < kFirstRun || index < 0 || index >= m_nodeCount || !m_block.IsCurrent())
        return 0;
    // The shortest limit wins: a run of 300 reads at index 900 of 1000 nodes gives min(300, 256,
    // 100) = 100, so the read-ahead stops at the last node.
    return int(std::min({m_run, qint64(kLanes), m_nodeCount - index}));
}

void CDerivedReadAhead::Evaluate(const IFieldExprGradientSource *source, qint64 first, int count)
{
    // Lane 0 of the bound arrays holds node first, not node 0, so the block needs the origin
    // before it evaluates.
    m_block.SetBindingOrigin(first);
    m_block.EvaluateScalars(source, first, count, m_values.data());
    // From here Take answers for nodes first to first + count - 1; the previous run's values have
    // been overwritten.
    m_first = first;
    m_count = count;
}

// --------------------------------------------------------- CSolutionVariable

CSolutionVariable::CSolutionVariable(const QVector<IStructredSolution *> &inputs, qint64 variableId,
                                     qint64 simulationId, qint64 itemId, double time,
                                     const QVector<SSolutionInputKey> &inputKeys)
    : m_inputs(inputs)
{
    // An id of -1 stands for no variable. The reads below then return zeros without touching the
    // inputs.
    m_variable = variableId == -1 ? nullptr : CVariableManager::Lookup(variableId);
    // Needs m_variable to be set, and must come before m_ahead.Prepare, which sizes its lanes from
    // these kinds.
    m_gathered.Reset(m_variable, m_inputs.size());
    m_core.BindVariable(QString::fromLatin1(kStructuredName), m_variable);
    m_core.BindGradients(simulationId, itemId, time, inputKeys);

    // The box starts as wide as possible and each ranged input narrows it. Starts below 1 are
    // raised to 1.
    const qint64 big = std::numeric_limits<qint32>::max();
    IVector3D start(1, 1, 1);
    IVector3D upper(big, big, big);
    m_precision = 0;
    for (IStructredSolution *input : qAsConst(m_inputs)) {
        // A single input of precision 1 is enough to give the result precision 1.
        if (input->GetPrecision() == 1)
            m_precision = 1;
        // Inputs without an index range put no limit on the box.
        if (!input->HasIndexRange())
            continue;
        m_hasIndexRange = true;
        const IVector3D s = input->GetStartIndex();
        // The end is inclusive: a start of 3 with 5 nodes ends at 7.
        const IVector3D e = s + input->GetDimensions() - IVector3D(1, 1, 1);
        // Keeps the overlap of the inputs: 1 to 10 and 4 to 12 along x leave 4 to 10, which is 7
        // nodes.
        start = IVector3D(std::max(start.x, s.x), std::max(start.y, s.y), std::max(start.z, s.z));
        upper = IVector3D(std::min(upper.x, e.x), std::min(upper.y, e.y), std::min(upper.z, e.z));
    }
    // With no ranged input there is no overlap to measure, so a block of 2 by 2 by 2 nodes at (1,
    // 1, 1) stands in.
    const IVector3D dimensions = m_hasIndexRange ? upper - start + IVector3D(1, 1, 1) : IVector3D(2, 2, 2);
    Init(QString(), 0, 0, dimensions, start);

    const qint64 span = dimensions.x * dimensions.y * dimensions.z;
    // Gradients are looked up by linear node index, so they fit only a box with the same number of
    // nodes that starts at (1, 1, 1). In a box cut down by the overlap, the same index would mean
    // another node. MakeDerivedSolution turns the disabled state into a null result.
    if (m_core.GradientAccessCount() > 0 && m_core.IsGradientOk()
        && (m_core.GradientNodeCount() != span || start != IVector3D(1, 1, 1)))
        m_core.DisableGradients(itemId, span);
    // Comes last because it needs the bound formula, the input kinds and the final node count.
    m_ahead.Prepare(m_core, m_gathered, span);
}

// The inputs belong to this solution from construction on, so whoever passed them in must not
// dispose of them as well.
CSolutionVariable::~CSolutionVariable()
{
    for (IStructredSolution *input : qAsConst(m_inputs))
        input->Dispose();
}

// The object must have been created with new, as the factory does, and must not be touched after
// this call.
void CSolutionVariable::Dispose()
{
    delete this;
}

void CSolutionVariable::MakeReady()
{
    for (IStructredSolution *input : qAsConst(m_inputs))
        input->MakeReady();
}

bool CSolutionVariable::IsReady() const
{
    // With no inputs this is true, so such a solution is ready at once.
    return std::all_of(m_inputs.begin(), m_inputs.end(), [](IStructredSolution *s) { return s->IsReady(); });
}

// The position goes to each input as it is, and the input finds its own value for it. The caller
// computes the node index for the core separately, in this solution's box.
void CSolutionVariable::GatherInputs(qint64 i, qint64 j, qint64 k)
{
    DVector3D v;
    for (int n = 0; n < m_inputs.size(); ++n) {
        if (m_gathered.IsVector(n)) {
            m_inputs[n]->GetVectorAt(i, j, k, v);
            m_gathered.Set(n, v);
        } else {
            m_gathered.Set(n, m_inputs[n]->GetValueAt(i, j, k));
        }
    }
}

void CSolutionVariable::GatherInputs(const IVector3D &point)
{
    DVector3D v;
    for (int n = 0; n < m_inputs.size(); ++n) {
        if (m_gathered.IsVector(n)) {
            m_inputs[n]->GetVectorAt(point, v);
            m_gathered.Set(n, v);
        } else {
            m_gathered.Set(n, m_inputs[n]->GetValueAt(point));
        }
    }
}

void CSolutionVariable::GatherInputs(qint64 index)
{
    DVector3D v;
    for (int n = 0; n < m_inputs.size(); ++n) {
        if (m_gathered.IsVector(n)) {
            m_inputs[n]->GetVector(index, v);
            m_gathered.Set(n, v);
        } else {
            m_gathered.Set(n, m_inputs[n]->GetValue(index));
        }
    }
}

void CSolutionVariable::ReadAhead(qint64 first, int count)
{
    DVector3D v;
    // Fills the lanes input by input, bypassing m_gathered, which keeps whatever the last
    // single-node read left there.
    for (int n = 0; n < m_inputs.size(); ++n) {
        IStructredSolution *input = m_inputs[n];
        if (m_gathered.IsVector(n)) {
            double *x = m_ahead.InputLanes(n, 0);
            double *y = m_ahead.InputLanes(n, 1);
            double *z = m_ahead.InputLanes(n, 2);
            for (int l = 0; l < count; ++l) {
                input->GetVector(first + l, v);
                x[l] = v.x;
                y[l] = v.y;
                z[l] = v.z;
            }
        } else {
            // One array is enough here, because the three components of a scalar input point to
            // the same lanes.
            double *s = m_ahead.InputLanes(n, 0);
            for (int l = 0; l < count; ++l)
                s[l] = input->GetValue(first + l);
        }
    }
    // The lanes must be complete for all inputs before this call. The core is passed along as the
    // source of gradients.
    m_ahead.Evaluate(&m_core, first, count);
}

// Uses whatever m_gathered holds, so GatherInputs must have run for this same node just before.
double CSolutionVariable::Scalar(qint64 node)
{
    return m_core.EvaluateScalar(m_gathered.Data(), m_gathered.Count(), node);
}

void CSolutionVariable::Vector(qint64 node, DVector3D &out)
{
    m_core.EvaluateVector(m_gathered.Data(), m_gathered.Count(), node, out);
}

DVector3D CSolutionVariable::GetVector(const qint64 &index)
{
    DVector3D out(0.0, 0.0, 0.0);
    GetVector(index, out);
    return out;
}

void CSolutionVariable::GetVector(const qint64 &index, DVector3D &out)
{
    if (!m_variable) {
        // The caller's vector is overwritten even without a variable, so no old value survives in
        // it.
        out = DVector3D(0.0, 0.0, 0.0);
        return;
    }
    GatherInputs(index);
    Vector(index, out);
}

double CSolutionVariable::GetValue(const qint64 &index)
{
    if (!m_variable)
        return 0.0;
    double value = 0.0;
    // Must come first, and on each read, because it also does the counting that RunFrom relies on.
    if (m_ahead.Take(index, value))
        return value;
    // A result of 0 means the run is still too short or reading ahead is not possible, and the
    // read falls through to the single-node path.
    if (const int run = m_ahead.RunFrom(index)) {
        ReadAhead(index, run);
        // The run starts at index itself, so its value is in lane 0.
        return m_ahead.Value(0);
    }
    GatherInputs(index);
    return Scalar(index);
}

DVector3D CSolutionVariable::GetVectorAt(const IVector3D &point)
{
    DVector3D out(0.0, 0.0, 0.0);
    GetVectorAt(point, out);
    return out;
}

DVector3D CSolutionVariable::GetPointVector(const IVector3D &point)
{
    return GetVectorAt(point);
}

DVector3D CSolutionVariable::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    DVector3D out(0.0, 0.0, 0.0);
    GetVectorAt(i, j, k, out);
    return out;
}

void CSolutionVariable::GetVectorAt(const IVector3D &point, DVector3D &out)
{
    if (!m_variable) {
        out = DVector3D(0.0, 0.0, 0.0);
        return;
    }
    GatherInputs(point);
    // The inputs were read by position, but the core wants the linear index within this solution's
    // box.
    Vector(GetLinearIndex(point.x, point.y, point.z), out);
}

void CSolutionVariable::GetPointVector(const IVector3D &point, DVector3D &out)
{
    GetVectorAt(point, out);
}

void CSolutionVariable::GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    if (!m_variable) {
        out = DVector3D(0.0, 0.0, 0.0);
        return;
    }
    GatherInputs(i, j, k);
    Vector(GetLinearIndex(i, j, k), out);
}

// Reads by position do not go through m_ahead: they neither lengthen nor break a run of reads by
// linear index.
double CSolutionVariable::GetValueAt(const IVector3D &point)
{
    if (!m_variable)
        return 0.0;
    GatherInputs(point);
    return Scalar(GetLinearIndex(point.x, point.y, point.z));
}

double CSolutionVariable::GetPointValue(const IVector3D &point)
{
    return GetValueAt(point);
}

double CSolutionVariable::GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k)
{
    if (!m_variable)
        return 0.0;
    GatherInputs(i, j, k);
    return Scalar(GetLinearIndex(i, j, k));
}

bool CSolutionVariable::HasValueAt(qint64 i, qint64 j, qint64 k) const
{
    // A value exists only where all inputs have one, since the evaluation needs them all.
    return std::all_of(m_inputs.begin(), m_inputs.end(),
                       [i, j, k](IStructredSolution *s) { return s->HasValueAt(i, j, k); });
}

void CSolutionVariable::ComputeRanges()
{
    if (!m_variable) {
        ComputeIndexScanRanges();
        return;
    }
    std::array<QPointF, 3> ranges;
    std::array<IVector3D, 3> minPositions;
    std::array<IVector3D, 3> maxPositions;
    if (m_variable->GetLocation() == 0) {
        // At location 0 a single read stands for the whole solution: its value becomes both
        // minimum and maximum of all three components, placed at (1, 1, 1).
        const double v = GetValue(0);
        ranges.fill(QPointF(v, v));
        minPositions.fill(IVector3D(1, 1, 1));
        maxPositions.fill(IVector3D(1, 1, 1));
        StoreRanges(ranges, minPositions, maxPositions);
    } else if (m_variable->IsVector() && m_inputs.size() >= 3) {
        // Component c takes the range and extreme positions of input c, so no node of this
        // solution is evaluated.
        for (int c = 0; c < 3; ++c) {
            ranges[c] = m_inputs[c]->GetRange(0, true);
            minPositions[c] = m_inputs[c]->GetMinPosition(0);
            maxPositions[c] = m_inputs[c]->GetMaxPosition(0);
        }
        StoreRanges(ranges, minPositions, maxPositions);
    } else if (m_core.ExpressionVariable()) {
        ComputeFormulaScanRanges();
    } else {
        ComputeIndexScanRanges();
    }
}

QVector<ISolution *> CSolutionVariable::GetSourceSolutions()
{
    return UnionOfSourceSolutions(m_inputs);
}

// --------------------------------------------- CUnstructredSolutionVariable

CUnstructredSolutionVariable::CUnstructredSolutionVariable(const QVector<ISolution *> &inputs, qint64 variableId,
                                                           qint64 simulationId, qint64 itemId, double time,
                                                           const QVector<SSolutionInputKey> &inputKeys)
    : m_inputs(inputs)
{
    m_variable = variableId == -1 ? nullptr : CVariableManager::Lookup(variableId);
    m_core.BindVariable(QString::fromLatin1(kUnstructuredName), m_variable);
    m_core.BindGradients(simulationId, itemId, time, inputKeys);
    m_gathered.Reset(m_variable, m_inputs.size());

    // The bool becomes 1 if any input has precision 1, else 0.
    m_precision = std::any_of(m_inputs.begin(), m_inputs.end(), [](ISolution *s) { return s->GetPrecision() == 1; });
    // Taking the smallest count keeps each index below it valid in all unstructured inputs that
    // report values.
    qint64 count = SmallestUnstructuredValueCount(m_inputs);
    // When no input gives a count, the number of gradient nodes is used instead.
    if (count == 0 && m_core.IsGradientOk())
        count = m_core.GradientNodeCount();
    SetValueCount(count);

    // Having more gradient nodes than values is accepted here, unlike in the structured case: for
    // 1000 values, 1100 nodes are kept and 900 disable the gradients.
    if (m_core.GradientAccessCount() > 0 && m_core.IsGradientOk() && m_core.GradientNodeCount() < count)
        m_core.DisableGradients(itemId, count);
}

CUnstructredSolutionVariable::~CUnstructredSolutionVariable()
{
    for (ISolution *input : qAsConst(m_inputs))
        input->Dispose();
}

void CUnstructredSolutionVariable::Dispose()
{
    delete this;
}

void CUnstructredSolutionVariable::MakeReady()
{
    for (ISolution *input : qAsConst(m_inputs))
        input->MakeReady();
}

bool CUnstructredSolutionVariable::IsReady() const
{
    return std::all_of(m_inputs.begin(), m_inputs.end(), [](ISolution *s) { return s->IsReady(); });
}

// The grid may be null, which makes this a plain read of the inputs.
void CUnstructredSolutionVariable::GatherInputs(qint64 index, IUnstructuredGridSink *grid)
{
    DVector3D v;
    for (int n = 0; n < m_inputs.size(); ++n) {
        ISolution *input = m_inputs[n];
        if (m_gathered.IsVector(n)) {
            input->GetVector(index, v);
            m_gathered.Set(n, v);
        } else if (auto *unstructured = grid ? dynamic_cast<CUnstructredSolution *>(input) : nullptr) {
            // The grid is passed down so that nested derived solutions hand it on to their own
            // inputs. Vector inputs are read without it.
            m_gathered.Set(n, unstructured->GetValueWith(index, grid));
        } else {
            m_gathered.Set(n, input->GetValue(index));
        }
    }
}

DVector3D CUnstructredSolutionVariable::GetVector(const qint64 &index)
{
    DVector3D out(0.0, 0.0, 0.0);
    GetVector(index, out);
    return out;
}

void CUnstructredSolutionVariable::GetVector(const qint64 &index, DVector3D &out)
{
    if (!m_variable) {
        out = DVector3D(0.0, 0.0, 0.0);
        return;
    }
    GatherInputs(index, nullptr);
    m_core.EvaluateVector(m_gathered.Data(), m_gathered.Count(), index, out);
}

double CUnstructredSolutionVariable::GetValue(const qint64 &index)
{
    return GetValueWith(index, nullptr);
}

double CUnstructredSolutionVariable::GetValueWith(const qint64 &index, IUnstructuredGridSink *grid)
{
    if (!m_variable)
        return 0.0;
    GatherInputs(index, grid);
    return m_core.EvaluateScalar(m_gathered.Data(), m_gathered.Count(), index);
}

QPointF CUnstructredSolutionVariable::GetRange(int component, bool compute)
{
    // Asks the base class for the stored range only; the scan below runs just when that range is
    // unset and compute is true.
    const QPointF stored = CUnstructredSolution::GetRange(component, false);
    if (!compute || !IsUnsetSolutionRange(stored))
        return stored;
    const double big = std::numeric_limits<double>::max();
    // The limits start inverted, so the first finite value replaces both, and a component without
    // one can be recognised afterwards.
    double low[3] = {big, big, big};
    double high[3] = {-big, -big, -big};
    // At least index 0 is read, even when the value count is 0.
    const qint64 count = std::max<qint64>(GetValueCount(), 1);
    DVector3D v;
    for (qint64 m = 0; m < count; ++m) {
        GetVector(m, v);
        const double values[3] = {v.x, v.y, v.z};
        for (int c = 0; c < 3; ++c) {
            // NaN and infinities are skipped per component, so a bad x does not discard the y and
            // z of the same value: x values of 2, NaN and 5 give the range 2 to 5.
            if (!std::isfinite(values[c]))
                continue;
            low[c] = std::min(low[c], values[c]);
            high[c] = std::max(high[c], values[c]);
        }
    }
    // One scan stores all three components, so a later request for another one can use its stored
    // range. A component with no finite value gets 0 to 0.
    for (int c = 0; c < 3; ++c)
        SetRange(c, high[c] >= low[c] ? QPointF(low[c], high[c]) : QPointF(0.0, 0.0));
    return CUnstructredSolution::GetRange(component, false);
}

// ------------------------------------------------------------------ factory

namespace {

// The solution of a gradient-scalar variable; null when it holds no field.
ISolution *MakeGradientScalarSolution(SDerivedSolutionRequest &request, const CGradientScalarVariable &variable)
{
    const qint64 a = variable.GetSourceId(0), b = variable.GetSourceId(1), c = variable.GetSourceId(2);
    ISolution *solution = nullptr;
    bool hasField = false;
    if (request.structured) {
        QVector<IStructredSolution *> inputs;
        for (ISolution *input : qAsConst(request.inputs))
            inputs.append(dynamic_cast<IStructredSolution *>(input));
        auto *made = new CGradientScalarSolution(inputs, request.variableId, request.simulationId, request.itemId,
                                                 request.time, a, b, c, variable.GetKind());
        // The evaluator is reached through the concrete type, so the answer is noted before the
        // pointer becomes a plain ISolution.
        hasField = made->Evaluator().HasField();
        solution = made;
    } else {
        auto *made = new CUnstructredGradientScalarSolution(request.inputs, request.variableId, request.simulationId,
                                                            request.itemId, request.time, a, b, c,
                                                            variable.GetKind());
        hasField = made->Evaluator().HasField();
        solution = made;
    }
    request.inputs.clear();
    if (!hasField) {
        solution->Dispose();
        return nullptr;
    }
    return solution;
}

} // namespace

ISolution *MakeDerivedSolution(SDerivedSolutionRequest &request)
{
    if (request.variable && request.variable->IsGradientScalar()) {
        // If the cast fails, control falls through to the formula-derived types below.
        if (const auto *gradientScalar = dynamic_cast<const CGradientScalarVariable *>(request.variable))
            return MakeGradientScalarSolution(request, *gradientScalar);
    }
    ISolution *solution = nullptr;
    // Points into the new solution, so it must not be used once that solution has been disposed
    // of.
    CFieldExprCore const *core = nullptr;
    if (request.structured) {
        // A structured request requires each input to implement IStructredSolution: a failed cast
        // would put a null into the list, and the CSolutionVariable constructor calls through
        // these pointers.
        QVector<IStructredSolution *> inputs;
        for (ISolution *input : qAsConst(request.inputs))
            inputs.append(dynamic_cast<IStructredSolution *>(input));
        auto *made = new CSolutionVariable(inputs, request.variableId, request.simulationId, request.itemId,
                                           request.time, request.inputKeys);
        core = &made->Core();
        solution = made;
    } else {
        auto *made = new CUnstructredSolutionVariable(request.inputs, request.variableId, request.simulationId,
                                                      request.itemId, request.time, request.inputKeys);
        core = &made->Core();
        solution = made;
    }
    // The new solution now owns the inputs. The list is emptied before the check below, so the
    // request holds no dangling pointers if the solution, and the inputs with it, is disposed of.
    request.inputs.clear();
    // Also catches gradients that the constructor disabled because their node count did not fit. A
    // variable that reads no gradients passes whatever their state.
    if (core->GradientAccessCount() > 0 && !core->IsGradientOk()) {
        solution->Dispose();
        return nullptr;
    }
    return solution;
}
