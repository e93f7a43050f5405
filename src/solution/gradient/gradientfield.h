#pragma once
// Gradient fields: the derivatives d/dx, d/dy, d/dz of one to three nodal
// components over a grid block, by index-space differences through the
// inverse metric on structured blocks, or by a weighted least-squares fit
// over edge neighbours on unstructured grids.

#include "core/geometry.h"
#include "grid/gridio/coordinatebuffer.h"

#include <QtGlobal>

#include <vector>

class IGradientField
{
public:
    virtual ~IGradientField() = default;
    // True when the derivative arrays exist.
    virtual bool IsReady() const = 0;
    virtual qint64 GetNodeCount() const = 0;
    virtual qint32 GetComponentCount() const = 0;
    // (0, 0, 0) when not ready or node or component is out of range.
    virtual void GetGradient(qint64 node, qint32 component, DVector3D &out) const = 0;
    // d(component)/d(x, y or z) over all nodes; null when not ready or out of range.
    virtual const double *GetDerivativeArray(qint32 component, int direction) const = 0;
    // 8 x (3 x components) x nodes; 0 when not ready.
    virtual qint64 GetMemorySize() const = 0;
};

// The storage: 3 x components arrays of node-count doubles, component by
// component, within a component d/dx, d/dy, d/dz (array 3c + d).
class CGradientFieldBase : public IGradientField
{
public:
    ~CGradientFieldBase() override { Clear(); }

    bool IsReady() const override { return m_nodeCount > 0; }
    qint64 GetNodeCount() const override { return m_nodeCount; }
    qint32 GetComponentCount() const override { return m_componentCount; }
    void GetGradient(qint64 node, qint32 component, DVector3D &out) const override;
    const double *GetDerivativeArray(qint32 component, int direction) const override;
    qint64 GetMemorySize() const override;

    // Clears, then allocates uninitialised arrays without throwing; false
    // (and an empty field) for counts below 1 or when memory is short.
    bool Allocate(qint64 nodeCount, qint32 componentCount);
    void Clear();
    double *GetArray(qint32 component, int direction);

protected:
    CGradientFieldBase() = default;
    CGradientFieldBase(const CGradientFieldBase &) = delete;
    CGradientFieldBase &operator=(const CGradientFieldBase &) = delete;

private:
    qint64 m_nodeCount = 0;
    qint32 m_componentCount = 0;
    // Large arrays sit on huge pages: first touching 4 KiB pages would cost
    // more than the whole computation.
    std::vector<CCoordinateBuffer> m_arrays;
};

class CStructuredGradientField : public CGradientFieldBase
{
public:
    // Node (i, j, k) is i + I (j + J k). A null component array gives that
    // component a zero gradient.
    bool Compute(qint64 ni, qint64 nj, qint64 nk, const double *x, const double *y, const double *z,
                 const double *const *components, qint32 componentCount);
    IVector3D GetDimensions() const { return m_dimensions; }

private:
    IVector3D m_dimensions;
};

class CUnstructuredGradientField : public CGradientFieldBase
{
public:
    // offsets has nodeCount + 1 entries; node n's neighbours are
    // neighbours[offsets[n]] .. neighbours[offsets[n + 1] - 1].
    bool Compute(qint64 nodeCount, const double *x, const double *y, const double *z,
                 const double *const *components, qint32 componentCount, const qint64 *offsets,
                 const qint64 *neighbours);
};

// Rows (b x c)/V, (c x a)/V, (a x b)/V of the inverse of the matrix with
// columns a, b, c (V = a . (b x c)); zeros and false when the cell is
// degenerate (|a||b||c| < 1e-30 or |V| < 1e-9 |a||b||c|). out holds 9 doubles.
bool InvertMetric3x3(const DVector3D &a, const DVector3D &b, const DVector3D &c, double *out);
