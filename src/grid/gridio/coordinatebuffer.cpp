#include "grid/gridio/coordinatebuffer.h"

#include "core/parallelranges.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace {
constexpr qint64 kPage = 4096;
// Arrays from this size on get huge pages; below it the first touch of small
// pages costs little in all.
constexpr qint64 kHugePageFrom = qint64(1) << 20;
// A last, partly used huge page is taken whole when the unused part is at
// most this fraction of the array; otherwise the tail gets small pages.
constexpr qint64 kPaddingDivisor = 8;
// Pages are made by several threads in pieces of this size: the time goes
// into clearing fresh pages (and, on a virtual machine, into the host backing
// them), which scales with threads where one call would not.
constexpr qint64 kPopulatePiece = qint64(4) << 20;

// Freed huge-page memory kept for reuse at most, as the heap keeps up to
// this much free memory at its top.
constexpr qint64 kKeepAtMost = qint64(256) << 20;

qint64 RoundUp(qint64 bytes, qint64 unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// Freed huge-page regions kept for the next allocation that fits, so that a
// grid read after another was freed (time steps, reopening a file) fills
// pages that are already made instead of the kernel faulting in and
// clearing fresh ones. Holds at most kKeepAtMost bytes; the oldest go first.
class CFreedRegions
{
public:
    // Never destroyed: arrays may still be freed while the program exits.
    static CFreedRegions &Instance()
    {
        static CFreedRegions *const regions = new CFreedRegions;
        return *regions;
    }

    // A region of length bytes, on a huge-page boundary, cut from the
    // smallest kept one that holds it (the rest stays kept from the next
    // huge page on); null when none does. Its contents are whatever its last
    // owner left.
    char *Take(qint64 length)
    {
        SRegion taken{nullptr, 0};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            size_t best = m_regions.size();
            for (size_t n = 0; n < m_regions.size(); ++n) {
                const bool fits = m_regions[n].length >= length;
                if (fits && (best == m_regions.size() || m_regions[n].length < m_regions[best].length))
                    best = n;
            }
            if (best == m_regions.size())
                return nullptr;
            taken = m_regions[best];
            m_regions.erase(m_regions.begin() + std::ptrdiff_t(best));
            m_bytes -= taken.length;
        }
        const qint64 rest = qMin(RoundUp(length, kHugePageBytes), taken.length);
        if (rest > length)
            munmap(taken.first + length, size_t(rest - length));
        if (rest < taken.length)
            Keep(taken.first + rest, taken.length - rest);
        return taken.first;
    }

    // Keeps a freed region in place of the oldest ones; unmaps it when it
    // alone is over the limit. Called from an owner's release, so it does
    // not throw.
    void Keep(char *first, qint64 length)
    {
        if (length > kKeepAtMost) {
            munmap(first, size_t(length));
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t oldest = 0;
        while (m_bytes + length > kKeepAtMost) {
            munmap(m_regions[oldest].first, size_t(m_regions[oldest].length));
            m_bytes -= m_regions[oldest++].length;
        }
        m_regions.erase(m_regions.begin(), m_regions.begin() + std::ptrdiff_t(oldest));
        try {
            m_regions.push_back({first, length});
            m_bytes += length;
        } catch (const std::bad_alloc &) {
            munmap(first, size_t(length));
        }
    }

    void ReleaseAll()
    {
        std::vector<SRegion> dropped;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            dropped.swap(m_regions);
            m_bytes = 0;
        }
        for (const SRegion &region : dropped)
            munmap(region.first, size_t(region.length));
    }

    qint64 Bytes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }

private:
    struct SRegion
    {
        char *first;
        qint64 length;
    };

    CFreedRegions() = default;

    mutable std::mutex m_mutex;
    std::vector<SRegion> m_regions; // oldest first
    qint64 m_bytes = 0;
};

// Makes every page of [first, first + length) and fills it with zeros in
// pieces on several threads; false when the memory runs out.
bool PopulateZeroed(char *first, qint64 length)
{
    std::atomic<bool> outOfMemory{false};
    ForEachRange(length, kPopulatePiece, [&](qint64 begin, qint64 end) {
#ifdef MADV_POPULATE_WRITE
        // Pages the last owner never touched are made here, so that a lack
        // of memory fails the allocation rather than a later write.
        if (madvise(first + begin, size_t(end - begin), MADV_POPULATE_WRITE) != 0 && errno == ENOMEM) {
            outOfMemory = true;
            return;
        }
#endif
        std::memset(first + begin, 0, size_t(end - begin));
    });
    return !outOfMemory;
}

// Hands a region to a shared owner that frees it; empty (and the region
// freed) when the owner cannot be made.
template<typename Release>
std::shared_ptr<void> Own(void *region, Release release)
{
    try {
        return std::shared_ptr<void>(region, release);
    } catch (const std::bad_alloc &) {
        return {};
    }
}
} // namespace

CCoordinateBuffer::~CCoordinateBuffer()
{
    Free();
}

CCoordinateBuffer::CCoordinateBuffer(CCoordinateBuffer &&other) noexcept
{
    *this = std::move(other);
}

CCoordinateBuffer &CCoordinateBuffer::operator=(CCoordinateBuffer &&other) noexcept
{
    if (this != &other) {
        Free();
        std::swap(m_data, other.m_data);
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_pagesMade, other.m_pagesMade);
        std::swap(m_region, other.m_region);
    }
    return *this;
}

bool CCoordinateBuffer::Allocate(qint64 bytes)
{
    Free();
    if (bytes <= 0)
        return bytes == 0;
    m_region = AllocateRegion(bytes, Pages::Populated, m_pagesMade);
    if (!m_region)
        return false;
    m_data = m_region.get();
    m_bytes = bytes;
    return true;
}

bool CCoordinateBuffer::AllocateWith(qint64 bytes, CCoordinateBuffer &alongside, qint64 alongsideBytes)
{
    Q_ASSERT(&alongside != this);
    return AllocateSlices({bytes, alongsideBytes}, {this, &alongside});
}

bool CCoordinateBuffer::AllocateSlices(const std::vector<qint64> &bytes, const std::vector<CCoordinateBuffer *> &slices,
                                       Pages pages)
{
    Q_ASSERT(bytes.size() == slices.size());
    for (CCoordinateBuffer *slice : slices)
        slice->Free();
    qint64 total = 0;
    for (const qint64 b : bytes) {
        if (b < 0 || b > std::numeric_limits<qint64>::max() / 2 - total)
            return false;
        total = RoundUp(total, 64) + b;
    }
    if (total == 0)
        return true;
    bool pagesMade = false;
    std::shared_ptr<void> region = AllocateRegion(total, pages, pagesMade);
    if (!region)
        return false;
    qint64 offset = 0;
    for (size_t n = 0; n < slices.size(); ++n) {
        offset = RoundUp(offset, 64);
        if (bytes[n] > 0) {
            slices[n]->m_region = region;
            slices[n]->m_data = static_cast<char *>(region.get()) + offset;
            slices[n]->m_bytes = bytes[n];
            slices[n]->m_pagesMade = pagesMade;
        }
        offset += bytes[n];
    }
    return true;
}

std::shared_ptr<void> CCoordinateBuffer::AllocateRegion(qint64 bytes, Pages pages, bool &pagesMade)
{
    pagesMade = false;
    if (bytes < kHugePageFrom) {
        void *data = std::calloc(size_t(bytes), 1);
        return data ? Own(data, [](void *p) { std::free(p); }) : nullptr;
    }
    // The array starts on a huge-page boundary. Its mapping ends where the
    // array does (to a small page), so the kernel backs only whole huge pages
    // with huge pages and the tail with small ones: an array just over a
    // huge-page multiple is not rounded up to the next one. A tail that fills
    // most of a huge page is given the whole page instead.
    const qint64 hugeRounded = RoundUp(bytes, kHugePageBytes);
    const qint64 length = hugeRounded - bytes <= bytes / kPaddingDivisor ? hugeRounded : RoundUp(bytes, kPage);
    const auto keep = [length](void *p) { CFreedRegions::Instance().Keep(static_cast<char *>(p), length); };
    if (char *const reused = CFreedRegions::Instance().Take(length)) {
        pagesMade = true;
        if (pages == Pages::WrittenByCaller)
            return Own(reused, keep);
        // Cleared here for the other callers: the zeros are written into
        // pages already made, which costs less than the kernel making fresh
        // ones.
        if (!PopulateZeroed(reused, length)) {
            munmap(reused, size_t(length));
            return nullptr;
        }
        return Own(reused, keep);
    }
    const qint64 mapped = length + kHugePageBytes;
    void *mapping = mmap(nullptr, size_t(mapped), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(mapping);
    const auto aligned = (base + std::uintptr_t(kHugePageBytes) - 1) & ~(std::uintptr_t(kHugePageBytes) - 1);
    // Give back the slack before and after the array (anonymous mappings are zero-filled).
    const std::uintptr_t head = aligned - base;
    if (head > 0)
        munmap(mapping, size_t(head));
    const std::uintptr_t tail = std::uintptr_t(mapped) - head - std::uintptr_t(length);
    if (tail > 0)
        munmap(reinterpret_cast<void *>(aligned + std::uintptr_t(length)), size_t(tail));
    char *const first = reinterpret_cast<char *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(first, size_t(length), MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // Every byte is written right after (the read), so the pages are made in
    // a few calls rather than one fault each, which costs far more on a
    // virtual machine. Kernels without it answer EINVAL and the pages come by
    // fault. Small pages at the end are always made here: a fault each would
    // cost more than the call.
    const qint64 from = pages == Pages::Populated ? 0 : length / kHugePageBytes * kHugePageBytes;
    std::atomic<bool> outOfMemory{false};
    std::atomic<bool> unmade{false};
    ForEachRange(length - from, kPopulatePiece, [&](qint64 begin, qint64 end) {
        if (madvise(first + from + begin, size_t(end - begin), MADV_POPULATE_WRITE) != 0) {
            unmade = true;
            if (errno == ENOMEM)
                outOfMemory = true;
        }
    });
    if (outOfMemory) {
        munmap(first, size_t(length));
        return nullptr;
    }
    pagesMade = from == 0 && !unmade;
#else
    Q_UNUSED(pages);
#endif
    return Own(first, keep);
}

void CCoordinateBuffer::ReleaseFreedMemory()
{
    CFreedRegions::Instance().ReleaseAll();
}

qint64 CCoordinateBuffer::FreedBytesKept()
{
    return CFreedRegions::Instance().Bytes();
}

void CCoordinateBuffer::Free()
{
    m_region.reset();
    m_data = nullptr;
    m_bytes = 0;
    m_pagesMade = false;
}
