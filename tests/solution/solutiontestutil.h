#pragma once
// Solutions made in memory for the solution tests: a structured solution
// whose values are a function of (i, j, k), stored solutions filled without
// a reader, and a reader double that fills a stored solution from memory and
// can fail the ways a file read fails.

#include "solution/storedsolution.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QThread>
#include <QVector>

#include <functional>
#include <memory>

using VectorFieldFunction = std::function<DVector3D(qint64 i, qint64 j, qint64 k)>;

// A structured solution whose three components at (i, j, k) are f(i, j, k);
// the scalar reads give the first component. Nothing is stored or clamped.
class CFieldSolution : public CSolution
{
public:
    CFieldSolution(const IVector3D &dims, const IVector3D &start, VectorFieldFunction f) : m_f(std::move(f))
    {
        Init(QStringLiteral("field"), 0, 0, dims, start);
    }

    using CSolution::ComputeFormulaScanRanges;
    using CSolution::ComputeIndexScanRanges;

    DVector3D GetVector(const qint64 &index) override
    {
        const IVector3D p = IndexToIJK(index);
        return m_f(p.x, p.y, p.z);
    }
    void GetVector(const qint64 &index, DVector3D &out) override { out = GetVector(index); }
    double GetValue(const qint64 &index) override { return GetVector(index).x; }
    DVector3D GetVectorAt(const IVector3D &p) override { return m_f(p.x, p.y, p.z); }
    DVector3D GetPointVector(const IVector3D &p) override { return m_f(p.x, p.y, p.z); }
    DVector3D GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k) override { return m_f(i, j, k); }
    void GetVectorAt(const IVector3D &p, DVector3D &out) override { out = m_f(p.x, p.y, p.z); }
    void GetPointVector(const IVector3D &p, DVector3D &out) override { out = m_f(p.x, p.y, p.z); }
    void GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override
    {
        out = m_f(i, j, k);
    }
    double GetValueAt(const IVector3D &p) override { return m_f(p.x, p.y, p.z).x; }
    double GetPointValue(const IVector3D &p) override { return m_f(p.x, p.y, p.z).x; }
    double GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k) override { return m_f(i, j, k).x; }

private:
    VectorFieldFunction m_f;
};

// A scalar field solution over a list of values by linear index (i fastest).
inline std::unique_ptr<CFieldSolution> MakeListSolution(const IVector3D &dims, const QVector<double> &values)
{
    auto holder = std::make_shared<QVector<double>>(values);
    return std::make_unique<CFieldSolution>(dims, IVector3D(1, 1, 1), [holder, dims](qint64 i, qint64 j, qint64 k) {
        const double v = holder->at(int((i - 1) + dims.x * ((j - 1) + dims.y * (k - 1))));
        return DVector3D(v, v, v);
    });
}

// A stored solution of dims points (start (1, 1, 1)) whose count stored
// values are fill(m), filled without a reader.
template <typename Kind, typename Fill>
std::unique_ptr<Kind> MakeFilled(const IVector3D &dims, qint64 count, Fill fill)
{
    auto solution = std::make_unique<Kind>();
    solution->Init(QStringLiteral("memory"), 0, 0, dims, IVector3D(1, 1, 1));
    solution->Allocate(count);
    using T = typename Kind::Stored;
    T *storage = nullptr;
    if constexpr (std::is_same<T, float>::value)
        storage = solution->GetFloatData();
    else
        storage = solution->GetDoubleData();
    for (qint64 m = 0; m < count; ++m)
        storage[m] = fill(m);
    return solution;
}

// A stored solution holding values.
template <typename Kind>
std::unique_ptr<Kind> MakeStored(const IVector3D &dims, const QVector<double> &values)
{
    using T = typename Kind::Stored;
    return MakeFilled<Kind>(dims, values.size(), [&values](qint64 m) { return T(values[int(m)]); });
}

// Serves value n as n + 1 (never zero) unless values are given.
class CMemorySolutionReader
{
public:
    enum Mode_e {
        Complete,    // allocates and fills every value, status 0
        OutOfMemory, // status 2 before allocating
        FailedShort, // allocates, fills half, status 3 (a short read)
        FailedSpace, // allocates, fills half, status 2
        ShortCount,  // allocates one value too few, fills it, status 0
        NoAllocate,  // status 0 without allocating anything
        Unloads      // allocates, fills half, unloads the solution itself, status 2
    };

    double Expected(qint64 n) const { return values.isEmpty() ? double(n + 1) : values.at(int(n)); }

    int Read(IStructredSolution *solution)
    {
        calls.fetchAndAddOrdered(1);
        if (mode == OutOfMemory)
            return 2;
        if (mode == NoAllocate)
            return 0;
        const IVector3D d = solution->GetDimensions();
        const qint64 count = d.x * d.y * d.z - (mode == ShortCount ? 1 : 0);
        if (!solution->Allocate(count))
            return 2;
        if (allocated)
            allocated->release();
        if (proceed)
            proceed->acquire();
        // Give readers on other threads time to look at the solution mid-load.
        if (delayMs > 0)
            QThread::msleep(delayMs);
        const bool half = mode == FailedShort || mode == FailedSpace || mode == Unloads;
        const qint64 filled = half ? count / 2 : count;
        if (solution->GetPrecision() == 1) {
            double *v = solution->GetDoubleData();
            if (!v)
                return 3;
            for (qint64 n = 0; n < filled; ++n)
                v[n] = Expected(n);
        } else {
            float *v = solution->GetFloatData();
            if (!v)
                return 3;
            for (qint64 n = 0; n < filled; ++n)
                v[n] = float(Expected(n));
        }
        if (mode == Unloads)
            solution->Unload();
        if (mode == FailedShort)
            return 3;
        return half ? 2 : 0;
    }

    SolutionReaderFactory Factory()
    {
        return [this]() -> std::unique_ptr<ISolutionReader> { return std::make_unique<CProxy>(this); };
    }

    Mode_e mode = Complete;
    QVector<double> values;
    unsigned long delayMs = 0;
    // When set: released once the storage is allocated; the read then waits
    // for proceed before filling it.
    QSemaphore *allocated = nullptr;
    QSemaphore *proceed = nullptr;
    QAtomicInt calls;

private:
    class CProxy : public ISolutionReader
    {
    public:
        explicit CProxy(CMemorySolutionReader *owner) : m_owner(owner) {}
        int ReadStructuredSolution(IStructredSolution *solution) override { return m_owner->Read(solution); }

    private:
        CMemorySolutionReader *m_owner;
    };
};

// A stored solution of dims points that loads through reader.
template <typename Kind>
std::unique_ptr<Kind> MakeLazy(CMemorySolutionReader &reader, const IVector3D &dims)
{
    auto solution = std::make_unique<Kind>(reader.Factory());
    solution->Init(QStringLiteral("lazy.q"), 0, 4, dims, IVector3D(1, 1, 1));
    return solution;
}
