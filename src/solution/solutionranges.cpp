#include "solution/solutionranges.h"

#include "core/parallelranges.h"
#include "solution/solution.h"
#include "solution/derivedsolutions.h"
#include "solution/gradientscalarsolution.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{
constexpr double kBig = std::numeric_limits<double>::max();
constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
// The value that marks a derived value as unset; sub-block intervals leave it out.
constexpr double kRangeUnsetValue = 999999.0;

// Values per block of the fast scans: small enough that finding the first
// index of an extreme again inside its block costs next to nothing.
constexpr qint64 kScanBlock = 4096;

// The smallest and largest of the floats value(first) .. value(end - 1),
// comparing as (v < lo ? v : lo), so NaN never enters. Starting from
// infinity makes every finite float and -infinity a candidate and +infinity
// none, exactly as starting from the largest double does for widened floats.
template <typename Loader>
void BlockExtremes(const Loader &load, qint64 first, qint64 end, float &lo, float &hi)
{
    qint64 m = first;
#ifdef __SSE2__
    // _mm_min_ps (v, lo) is v < lo ? v : lo lane by lane, NaN included.
    __m128 lo0 = _mm_set1_ps(kFloatInfinity), lo1 = lo0;
    __m128 hi0 = _mm_set1_ps(-kFloatInfinity), hi1 = hi0;
    for (; m + 8 <= end; m += 8) {
        const __m128 v0 = load.Four(m);
        const __m128 v1 = load.Four(m + 4);
        lo0 = _mm_min_ps(v0, lo0);
        lo1 = _mm_min_ps(v1, lo1);
        hi0 = _mm_max_ps(v0, hi0);
        hi1 = _mm_max_ps(v1, hi1);
    }
    alignas(16) float los[8];
    alignas(16) float his[8];
    _mm_store_ps(los, lo0);
    _mm_store_ps(los + 4, lo1);
    _mm_store_ps(his, hi0);
    _mm_store_ps(his + 4, hi1);
    for (int n = 0; n < 8; ++n) {
        lo = los[n] < lo ? los[n] : lo;
        hi = his[n] > hi ? his[n] : hi;
    }
#endif
    for (; m < end; ++m) {
        const float v = load.One(m);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
}

// One pass over the blocks finds the extreme values and the first block of
// each; the first index is then looked up inside that block only.
template <typename Loader>
SValueExtremes FloatDomainExtremes(const Loader &load, qint64 count)
{
    float lo = kFloatInfinity;
    float hi = -kFloatInfinity;
    qint64 loBlock = -1;
    qint64 hiBlock = -1;
    for (qint64 first = 0; first < count; first += kScanBlock) {
        float blockLo = kFloatInfinity;
        float blockHi = -kFloatInfinity;
        BlockExtremes(load, first, std::min(count, first + kScanBlock), blockLo, blockHi);
        if (blockLo < lo) {
            lo = blockLo;
            loBlock = first;
        }
        if (blockHi > hi) {
            hi = blockHi;
            hiBlock = first;
        }
    }
    // The value at the first index equal to the extreme: of two zeros the
    // first one's sign is kept, as a plain scan would keep it.
    auto firstEqual = [&](qint64 block, float value) {
        const qint64 end = std::min(count, block + kScanBlock);
        for (qint64 m = block; m < end; ++m)
            if (load.One(m) == value)
                return m;
        return block;
    };
    SValueExtremes e;
    if (loBlock >= 0) {
        e.minimumAt = firstEqual(loBlock, lo);
        e.minimum = double(load.One(e.minimumAt));
    }
    if (hiBlock >= 0) {
        e.maximumAt = firstEqual(hiBlock, hi);
        e.maximum = double(load.One(e.maximumAt));
    }
    return e;
}

struct SFloatLoader
{
    const float *values;
    float One(qint64 m) const { return values[m]; }
#ifdef __SSE2__
    __m128 Four(qint64 m) const { return _mm_loadu_ps(values + m); }
#endif
};

struct SDoubleAsFloatLoader
{
    const double *values;
    float One(qint64 m) const { return float(values[m]); }
#ifdef __SSE2__
    __m128 Four(qint64 m) const
    {
        // Rounds to nearest like the conversion in One.
        const __m128 low = _mm_cvtpd_ps(_mm_loadu_pd(values + m));
        const __m128 high = _mm_cvtpd_ps(_mm_loadu_pd(values + m + 2));
        return _mm_movelh_ps(low, high);
    }
#endif
};
} // namespace

bool ReadsFromSeveralThreads(const ISolution *solution)
{
    return !dynamic_cast<const CSolutionVariable *>(solution)
           && !dynamic_cast<const CUnstructredSolutionVariable *>(solution)
           && !dynamic_cast<const CGradientScalarSolution *>(solution)
           && !dynamic_cast<const CUnstructredGradientScalarSolution *>(solution);
}

bool RangeValuesEqual(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool IsUnsetSolutionRange(const QPointF &range)
{
    return RangeValuesEqual(range.x(), kBig) && RangeValuesEqual(range.y(), -kBig);
}

SValueExtremes FindValueExtremes(const float *values, qint64 count)
{
    if (!values || count <= 0)
        return SValueExtremes();
    return FloatDomainExtremes(SFloatLoader{values}, count);
}

SValueExtremes FindValueExtremesThroughFloat(const double *values, qint64 count)
{
    if (!values || count <= 0)
        return SValueExtremes();
    return FloatDomainExtremes(SDoubleAsFloatLoader{values}, count);
}

CSolution::SRangeCache &CSolution::RangeCache()
{
    if (!m_rangeCache) {
        m_rangeCache = std::make_unique<SRangeCache>();
        m_rangeCache->ranges.fill(UnsetSolutionRange());
        m_rangeCache->minPositions.fill(IVector3D(1, 1, 1));
        m_rangeCache->maxPositions.fill(IVector3D(1, 1, 1));
    }
    return *m_rangeCache;
}

QPointF CSolution::StoredRange(int component) const
{
    QMutexLocker lock(&m_cacheMutex);
    return m_rangeCache ? m_rangeCache->ranges[size_t(component)] : UnsetSolutionRange();
}

QPointF CSolution::GetRange(int component, bool compute)
{
    if (component < 0 || component > 2)
        return UnsetSolutionRange();
    if (compute && IsUnsetSolutionRange(StoredRange(component)))
        ComputeRanges();
    return StoredRange(component);
}

void CSolution::SetRange(int component, const QPointF &range)
{
    if (component < 0 || component > 2)
        return;
    QMutexLocker lock(&m_cacheMutex);
    RangeCache().ranges[size_t(component)] = range;
}

IVector3D CSolution::PositionOf(int component, bool maximum)
{
    if (component < 0 || component > 2)
        return m_startIndex;
    if (IsUnsetSolutionRange(StoredRange(component)))
        ComputeRanges();
    QMutexLocker lock(&m_cacheMutex);
    if (!m_rangeCache)
        return IVector3D(1, 1, 1);
    return (maximum ? m_rangeCache->maxPositions : m_rangeCache->minPositions)[size_t(component)];
}

IVector3D CSolution::GetMinPosition(int component)
{
    return PositionOf(component, false);
}

IVector3D CSolution::GetMaxPosition(int component)
{
    return PositionOf(component, true);
}

void CSolution::StoreRanges(const std::array<QPointF, 3> &ranges, const std::array<IVector3D, 3> &minPositions,
                            const std::array<IVector3D, 3> &maxPositions)
{
    QMutexLocker lock(&m_cacheMutex);
    SRangeCache &cache = RangeCache();
    cache.ranges = ranges;
    cache.minPositions = minPositions;
    cache.maxPositions = maxPositions;
}

void CSolution::ComputeRanges()
{
    ComputeIndexScanRanges();
}

void CSolution::ComputeIndexScanRanges()
{
    ScanIndexRanges(false);
}

void CSolution::ComputeFormulaScanRanges()
{
    ScanIndexRanges(true);
}

void CSolution::ScanIndexRanges(bool finiteOnly)
{
    const IVector3D first = m_startIndex;
    const IVector3D last = m_startIndex + m_dimensions - IVector3D(1, 1, 1);
    std::array<double, 3> lo{kBig, kBig, kBig};
    std::array<double, 3> hi{-kBig, -kBig, -kBig};
    std::array<bool, 3> taken{false, false, false};
    std::array<IVector3D, 3> minPositions{first, first, first};
    std::array<IVector3D, 3> maxPositions{first, first, first};
    DVector3D v;
    for (qint64 i = first.x; i <= last.x; ++i) {
        for (qint64 j = first.y; j <= last.y; ++j) {
            for (qint64 k = first.z; k <= last.z; ++k) {
                if (!HasValueAt(i, j, k))
                    continue;
                GetVectorAt(i, j, k, v);
                const double c[3] = {v.x, v.y, v.z};
                for (size_t a = 0; a < 3; ++a) {
                    if (finiteOnly && !std::isfinite(c[a]))
                        continue;
                    taken[a] = true;
                    // Strict: the first extreme in visiting order stays, NaN never enters.
                    if (c[a] < lo[a]) {
                        lo[a] = c[a];
                        minPositions[a] = IVector3D(i, j, k);
                    }
                    if (c[a] > hi[a]) {
                        hi[a] = c[a];
                        maxPositions[a] = IVector3D(i, j, k);
                    }
                }
            }
        }
    }
    std::array<QPointF, 3> ranges;
    for (size_t a = 0; a < 3; ++a)
        ranges[a] = finiteOnly && !taken[a] ? QPointF(0.0, 0.0) : QPointF(lo[a], hi[a]);
    StoreRanges(ranges, minPositions, maxPositions);
}

void CSolution::BuildSubBlocks(const IVector3D &size)
{
    {
        QMutexLocker lock(&m_cacheMutex);
        if (m_subBlocks)
            return;
    }
    // A size below 1 would divide by zero: no tables then.
    if (size.x < 1 || size.y < 1 || size.z < 1)
        return;
    const IVector3D n = GetDimensions();
    const IVector3D s = GetStartIndex();
    const IVector3D e = s + n - IVector3D(1, 1, 1);
    const qint64 cx = n.x / size.x + 1;
    const qint64 cy = n.y / size.y + 1;
    const qint64 cz = n.z / size.z + 1;
    const qint64 total = cx * cy * cz;
    if (total <= 0 || total > std::numeric_limits<int>::max())
        return;

    const int blocks = int(total);
    QVector<IVector3D> firsts(blocks);
    QVector<IVector3D> lasts(blocks);
    QVector<double> lows(blocks, 1.0);
    QVector<double> highs(blocks, 0.0);
    // Neighbouring sub-blocks share their boundary layer.
    const auto firstOf = [&s, &size](qint64 x, qint64 y, qint64 z) {
        return IVector3D(s.x + x * size.x, s.y + y * size.y, s.z + z * size.z);
    };
    const auto lastOf = [&e, &size](const IVector3D &f) {
        return IVector3D(std::min(e.x, f.x + size.x), std::min(e.y, f.y + size.y), std::min(e.z, f.z + size.z));
    };
    int b = 0;
    for (qint64 z = 0; z < cz; ++z)
        for (qint64 y = 0; y < cy; ++y)
            for (qint64 x = 0; x < cx; ++x, ++b) {
                firsts[b] = firstOf(x, y, z);
                lasts[b] = lastOf(firsts[b]);
            }

    // Each sub-block's interval folds its values in storage order (k, j, i),
    // keeping the first of equal extremes; folding the rows' intervals in
    // the same order gives the same interval, so every layer's rows are read
    // once per slab of sub-blocks and the slabs run in parallel.
    const auto fold = [](double lo, double hi, double &low, double &high) {
        low = lo < low ? lo : low;
        high = hi > high ? hi : high;
    };
    const auto slabs = [&](qint64 zFirst, qint64 zEnd) {
        std::vector<double> rowLow(size_t(cx * std::max<qint64>(n.y, 0)));
        std::vector<double> rowHigh(rowLow.size());
        std::vector<double> low(size_t(cx * cy));
        std::vector<double> high(low.size());
        for (qint64 z = zFirst; z < zEnd; ++z) {
            std::fill(low.begin(), low.end(), kBig);
            std::fill(high.begin(), high.end(), -kBig);
            const IVector3D slabFirst = firstOf(0, 0, z);
            const qint64 slabLast = lastOf(slabFirst).z;
            for (qint64 k = slabFirst.z; k <= slabLast; ++k) {
                for (qint64 j = s.y; j <= e.y; ++j) {
                    for (qint64 x = 0; x < cx; ++x) {
                        const qint64 fx = s.x + x * size.x;
                        const qint64 lx = std::min(e.x, fx + size.x);
                        double lo = kBig;
                        double hi = -kBig;
                        for (qint64 i = fx; i <= lx; ++i) {
                            const double v = GetValueAt(i, j, k);
                            if (v != kRangeUnsetValue)
                                fold(v, v, lo, hi);
                        }
                        rowLow[size_t((j - s.y) * cx + x)] = lo;
                        rowHigh[size_t((j - s.y) * cx + x)] = hi;
                    }
                }
                for (qint64 y = 0; y < cy; ++y) {
                    const qint64 fy = s.y + y * size.y;
                    const qint64 ly = std::min(e.y, fy + size.y);
                    for (qint64 x = 0; x < cx; ++x) {
                        const size_t at = size_t(y * cx + x);
                        for (qint64 j = fy; j <= ly; ++j) {
                            const size_t row = size_t((j - s.y) * cx + x);
                            fold(rowLow[row], rowHigh[row], low[at], high[at]);
                        }
                    }
                }
            }
            for (size_t at = 0; at < low.size(); ++at) {
                if (high[at] >= low[at]) {
                    lows[int(z * cx * cy + qint64(at))] = low[at];
                    highs[int(z * cx * cy + qint64(at))] = high[at];
                }
            }
        }
    };
    if (ReadsFromSeveralThreads(this))
        ForEachRange(cz, 1, slabs);
    else
        slabs(0, cz);

    QMutexLocker lock(&m_cacheMutex);
    // Another thread may have built them meanwhile; the first tables stay.
    // Empty tables are not kept, so that a later call tries again.
    if (m_subBlocks || lows.isEmpty())
        return;
    m_subBlocks.reset(new SSubBlockTables{std::move(firsts), std::move(lasts), std::move(lows), std::move(highs)});
}

IVector3D CSolution::GetSubBlockFirst(qint64 subBlock) const
{
    QMutexLocker lock(&m_cacheMutex);
    if (!m_subBlocks || subBlock < 0 || subBlock >= m_subBlocks->first.size())
        return IVector3D(1, 1, 1);
    return m_subBlocks->first[int(subBlock)];
}

IVector3D CSolution::GetSubBlockLast(qint64 subBlock) const
{
    QMutexLocker lock(&m_cacheMutex);
    if (!m_subBlocks || subBlock < 0 || subBlock >= m_subBlocks->last.size())
        return IVector3D(0, 0, 0);
    return m_subBlocks->last[int(subBlock)];
}

const QVector<IVector3D> *CSolution::GetSubBlockFirstData() const
{
    // The tables never change once built, so the list may be read unlocked.
    QMutexLocker lock(&m_cacheMutex);
    return m_subBlocks && !m_subBlocks->first.isEmpty() ? &m_subBlocks->first : nullptr;
}

const QVector<IVector3D> *CSolution::GetSubBlockLastData() const
{
    QMutexLocker lock(&m_cacheMutex);
    return m_subBlocks && !m_subBlocks->last.isEmpty() ? &m_subBlocks->last : nullptr;
}

QVector<qint64> CSolution::FindSubBlocks(double value) const
{
    QVector<qint64> found;
    QMutexLocker lock(&m_cacheMutex);
    if (!m_subBlocks)
        return found;
    for (int b = 0; b < m_subBlocks->low.size(); ++b)
        if (m_subBlocks->low[b] <= value && value <= m_subBlocks->high[b])
            found.append(b);
    return found;
}
