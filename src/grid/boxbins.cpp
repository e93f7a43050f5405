#include "grid/boxbins.h"

#include "core/parallelranges.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Bins per filed box: about one box a bin.
constexpr double kBinsPerBox = 1.0;
constexpr qint32 kMaxBinsPerAxis = 1 << 20;
// Work sizes for the pool while filing.
constexpr qint64 kBoxesPerTask = 8192;
constexpr qint32 kSlabs = 16;

struct SBoxView
{
    const char *first;
    size_t stride;
    const double *Lo(qint64 n) const { return reinterpret_cast<const double *>(first + size_t(n) * stride); }
    const double *Hi(qint64 n) const { return Lo(n) + 3; }
    bool IsEmpty(qint64 n) const
    {
        // No point that is not NaN lies in an inverted box.
        const double *lo = Lo(n), *hi = Hi(n);
        return !(lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2]);
    }
};

} // namespace

void CBoxBins::Build(const double *firstBox, size_t strideBytes, qint64 count, double maxEntriesPerBox,
                     qint64 maxEntries)
{
    const SBoxView boxes{reinterpret_cast<const char *>(firstBox), strideBytes};
    maxEntries = std::min<qint64>(maxEntries, std::numeric_limits<quint32>::max());
    const double inf = std::numeric_limits<double>::infinity();
    double lo[3] = {inf, inf, inf};
    double hi[3] = {-inf, -inf, -inf};
    qint64 filed = 0;
    for (qint64 n = 0; n < count; ++n) {
        if (boxes.IsEmpty(n))
            continue;
        ++filed;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], boxes.Lo(n)[a]);
            hi[a] = std::max(hi[a], boxes.Hi(n)[a]);
        }
    }
    // Bins of about equal sides over the axes the boxes spread along; an
    // axis thinner than a side (or without a finite positive extent) keeps
    // one bin, so there are at most about 3.4 bins for each one wanted.
    bool spreads[3];
    for (int a = 0; a < 3; ++a) {
        m_origin[a] = std::isfinite(lo[a]) ? lo[a] : 0.0;
        const double extent = hi[a] - lo[a];
        spreads[a] = filed > 0 && std::isfinite(extent) && extent > 0.0;
    }
    double side = 0.0;
    for (bool dropped = true; dropped;) {
        dropped = false;
        int spread = 0;
        double logVolume = 0.0;
        for (int a = 0; a < 3; ++a)
            if (spreads[a]) {
                ++spread;
                logVolume += std::log(hi[a] - lo[a]);
            }
        if (spread == 0)
            break;
        side = std::exp((logVolume - std::log(kBinsPerBox * double(filed))) / spread);
        for (int a = 0; a < 3; ++a)
            if (spreads[a] && !(hi[a] - lo[a] >= side)) {
                spreads[a] = false;
                dropped = true;
            }
    }
    qint64 wanted[3] = {1, 1, 1};
    for (int a = 0; a < 3; ++a)
        if (spreads[a])
            wanted[a] = qint64(std::min(double(kMaxBinsPerAxis), std::max(1.0, std::round((hi[a] - lo[a]) / side))));
    std::vector<qint32> range(size_t(count) * 6); // each filed box's first and last bin per axis
    for (;;) {
        for (int a = 0; a < 3; ++a) {
            m_bins[a] = qint32(wanted[a]);
            m_lastBin[a] = double(wanted[a] - 1);
            m_scale[a] = wanted[a] > 1 ? double(wanted[a]) / (hi[a] - lo[a]) : 0.0;
        }
        std::atomic<qint64> entries{0};
        ForEachRange(count, kBoxesPerTask, [&](qint64 begin, qint64 end) {
            qint64 counted = 0;
            for (qint64 n = begin; n < end; ++n) {
                qint32 *r = &range[6 * size_t(n)];
                if (boxes.IsEmpty(n)) {
                    // No bins: the last k comes before the first.
                    std::fill(r, r + 6, 0);
                    r[5] = -1;
                    continue;
                }
                qint64 boxEntries = 1;
                for (int a = 0; a < 3; ++a) {
                    r[2 * a] = Bin(a, boxes.Lo(n)[a]);
                    r[2 * a + 1] = Bin(a, boxes.Hi(n)[a]);
                    boxEntries *= r[2 * a + 1] - r[2 * a] + 1;
                }
                counted += boxEntries;
            }
            entries += counted;
        });
        const bool coarsest = wanted[0] == 1 && wanted[1] == 1 && wanted[2] == 1;
        // The coarsest has one entry per filed box.
        if (coarsest || (double(entries) <= maxEntriesPerBox * double(filed) && entries <= maxEntries))
            break;
        for (qint64 &w : wanted)
            w = (w + 1) / 2;
    }
    const size_t binCount = size_t(m_bins[0]) * size_t(m_bins[1]) * size_t(m_bins[2]);
    m_starts.assign(binCount + 1, 0);
    // Each task owns a slab of bin layers along z and goes through all
    // boxes in list order, so every bin lists its boxes in that order,
    // written by one thread.
    const qint32 slabs = std::min<qint32>(m_bins[2], kSlabs);
    auto forEachSlab = [&](auto &&use) {
        ForEachRange(slabs, 1, [&](qint64 slab, qint64) {
            const qint32 z0 = qint32(slab * m_bins[2] / slabs), z1 = qint32((slab + 1) * m_bins[2] / slabs);
            for (size_t n = 0; n < size_t(count); ++n) {
                const qint32 *r = &range[6 * n];
                for (qint32 k = std::max(r[4], z0); k <= std::min(r[5], z1 - 1); ++k)
                    for (qint32 j = r[2]; j <= r[3]; ++j)
                        for (qint32 i = r[0]; i <= r[1]; ++i)
                            use((size_t(k) * size_t(m_bins[1]) + size_t(j)) * size_t(m_bins[0]) + size_t(i), n);
            }
        });
    };
    forEachSlab([this](size_t bin, size_t) { ++m_starts[bin + 1]; });
    for (size_t b = 0; b < binCount; ++b)
        m_starts[b + 1] += m_starts[b];
    m_items.resize(m_starts[binCount]);
    std::vector<quint32> next(m_starts.begin(), m_starts.end() - 1);
    forEachSlab([&](size_t bin, size_t n) { m_items[next[bin]++] = qint32(n); });
}
