/*
 * Maps the points of an inner grid through a matrix that may be replaced while other threads read.
 * Each getter asks Placement once for the current state, reads the inner grid and applies the
 * matrix, or passes the inner result on when there is no state. Whole arrays are built through
 * m_arrays, keyed by the number of the setting.
 */
#include "grid/transformgrid.h"

namespace {

// Takes only the matrix from the caller; the derived data and the identity flag are worked out
// anew, so a stale flag in given has no effect.
STransform Normalised(const STransform &given)
{
    STransform t;
    t.matrix = given.matrix;
    t.UpdateDerived();
    t.isIdentity = t.matrix.IsIdentity();
    return t;
}

} // namespace

CTransformGrid::CTransformGrid(IGrid *inner, const STransform &transform) : CGridLayer(inner)
{
    auto state = std::make_shared<SState>();
    state->transform = Normalised(transform);
    m_identity.store(state->transform.isIdentity);
    m_state = std::move(state);
}

void CTransformGrid::SetTransform(const STransform &transform)
{
    auto state = std::make_shared<SState>();
    state->transform = Normalised(transform);
    // Goes with every array request, to tell arrays of this matrix from those of earlier ones.
    state->generation = State()->generation + 1;
    // Read now, because the move below empties state.
    const bool identity = state->transform.isIdentity;
    std::atomic_store(&m_state, std::shared_ptr<const SState>(std::move(state)));
    // Stored after the state: a reader that sees the flag cleared by this call also finds the new
    // matrix.
    m_identity.store(identity, std::memory_order_release);
    ClearFaceFlags();
    for (int axis = 0; axis < 3; ++axis)
        SetCoordinateRange(axis, UnsetRange());
}

STransform CTransformGrid::GetTransform() const
{
    return State()->transform;
}

IGrid *CTransformGrid::GetBaseGrid()
{
    // A moved grid is its own base, since its points differ from those inside.
    return IsIdentity() ? m_inner->GetBaseGrid() : this;
}

std::shared_ptr<const CTransformGrid::SState> CTransformGrid::Placement() const
{
    if (IsIdentity())
        return nullptr;
    std::shared_ptr<const SState> state = State();
    // Tested again, because the flag may still be the old one when an identity has just been set.
    return state->transform.isIdentity ? nullptr : state;
}

DVector3D CTransformGrid::GetPoint(const qint64 &index)
{
    // The shared pointer keeps this matrix alive until the point is mapped, even if SetTransform
    // replaces it meanwhile.
    const auto state = Placement();
    const DVector3D p = m_inner->GetPoint(index);
    return state ? state->transform.matrix.Map(p) : p;
}

DVector3D CTransformGrid::GetPoint(const IVector3D &ijk)
{
    const auto state = Placement();
    const DVector3D p = m_inner->GetPoint(ijk);
    return state ? state->transform.matrix.Map(p) : p;
}

DVector3D CTransformGrid::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k)
{
    const auto state = Placement();
    const DVector3D p = m_inner->GetPoint(i, j, k);
    return state ? state->transform.matrix.Map(p) : p;
}

void CTransformGrid::GetPoint(const qint64 &index, DVector3D &out)
{
    const auto state = Placement();
    m_inner->GetPoint(index, out);
    if (state)
        out = state->transform.matrix.Map(out);
}

void CTransformGrid::GetPoint(const IVector3D &ijk, DVector3D &out)
{
    const auto state = Placement();
    m_inner->GetPoint(ijk, out);
    if (state)
        out = state->transform.matrix.Map(out);
}

void CTransformGrid::GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    const auto state = Placement();
    m_inner->GetPoint(i, j, k, out);
    if (state)
        out = state->transform.matrix.Map(out);
}

void CTransformGrid::GetCoordinates(const qint64 &index, DVector3D &out)
{
    const auto state = Placement();
    m_inner->GetCoordinates(index, out);
    if (state)
        state->transform.matrix.MapInPlace(out);
}

void CTransformGrid::GetCoordinates(const IVector3D &ijk, DVector3D &out)
{
    const auto state = Placement();
    m_inner->GetCoordinates(ijk, out);
    if (state)
        state->transform.matrix.MapInPlace(out);
}

void CTransformGrid::GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out)
{
    const auto state = Placement();
    m_inner->GetCoordinates(i, j, k, out);
    if (state)
        state->transform.matrix.MapInPlace(out);
}

// The returned function holds the state by shared pointer but the grid by plain this, so it must
// not outlive the grid.
CDerivedCoordinates::PointSource CTransformGrid::Source(const std::shared_ptr<const SState> &state)
{
    // One matrix for the whole array, whatever is set meanwhile.
    return [this, state](qint64 n, DVector3D &out) {
        m_inner->GetCoordinates(n, out);
        state->transform.matrix.MapInPlace(out);
    };
}

float *CTransformGrid::GetFloatCoordinates(int axis)
{
    const auto state = Placement();
    // An identity needs no copy: the caller gets the inner grid's array itself.
    if (!state)
        return m_inner->GetFloatCoordinates(axis);
    return m_arrays.GetFloat(axis, state->generation, GetPointCount(), Source(state));
}

double *CTransformGrid::GetDoubleCoordinates(int axis)
{
    const auto state = Placement();
    if (!state)
        return m_inner->GetDoubleCoordinates(axis);
    return m_arrays.GetDouble(axis, state->generation, GetPointCount(), Source(state));
}

void CTransformGrid::ReleaseDerivedArrays()
{
    // Under an identity the arrays handed out were the inner grid's. Own arrays go in either case,
    // as some may remain from an earlier matrix.
    if (IsIdentity())
        m_inner->ReleaseDerivedArrays();
    ReleaseOwnArrays();
}
