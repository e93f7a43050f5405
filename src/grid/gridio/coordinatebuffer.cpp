#include "grid/gridio/coordinatebuffer.h"

#include "core/parallelranges.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace {
constexpr qint64 kHugePage = qint64(2) << 20;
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

qint64 RoundUp(qint64 bytes, qint64 unit)
{
    return (bytes + unit - 1) / unit * unit;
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
        std::swap(m_region, other.m_region);
    }
    return *this;
}

bool CCoordinateBuffer::Allocate(qint64 bytes)
{
    Free();
    if (bytes <= 0)
        return bytes == 0;
    m_region = AllocateRegion(bytes, Pages::Populated);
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
    std::shared_ptr<void> region = AllocateRegion(total, pages);
    if (!region)
        return false;
    qint64 offset = 0;
    for (size_t n = 0; n < slices.size(); ++n) {
        offset = RoundUp(offset, 64);
        if (bytes[n] > 0) {
            slices[n]->m_region = region;
            slices[n]->m_data = static_cast<char *>(region.get()) + offset;
            slices[n]->m_bytes = bytes[n];
        }
        offset += bytes[n];
    }
    return true;
}

std::shared_ptr<void> CCoordinateBuffer::AllocateRegion(qint64 bytes, Pages pages)
{
    if (bytes < kHugePageFrom) {
        void *data = std::calloc(size_t(bytes), 1);
        return data ? Own(data, [](void *p) { std::free(p); }) : nullptr;
    }
    // The array starts on a huge-page boundary. Its mapping ends where the
    // array does (to a small page), so the kernel backs only whole huge pages
    // with huge pages and the tail with small ones: an array just over a
    // huge-page multiple is not rounded up to the next one. A tail that fills
    // most of a huge page is given the whole page instead.
    const qint64 hugeRounded = RoundUp(bytes, kHugePage);
    const qint64 length = hugeRounded - bytes <= bytes / kPaddingDivisor ? hugeRounded : RoundUp(bytes, kPage);
    const qint64 mapped = length + kHugePage;
    void *mapping = mmap(nullptr, size_t(mapped), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(mapping);
    const auto aligned = (base + std::uintptr_t(kHugePage) - 1) & ~(std::uintptr_t(kHugePage) - 1);
    // Give back the slack before and after the array (anonymous mappings are zero-filled).
    const std::uintptr_t head = aligned - base;
    if (head > 0)
        munmap(mapping, size_t(head));
    const std::uintptr_t tail = std::uintptr_t(mapped) - head - std::uintptr_t(length);
    if (tail > 0)
        munmap(reinterpret_cast<void *>(aligned + std::uintptr_t(length)), size_t(tail));
    char *const first = reinterpret_cast<char *>(aligned);
    std::shared_ptr<void> region = Own(first, [length](void *p) { munmap(p, size_t(length)); });
    if (!region)
        return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(first, size_t(length), MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // Every byte is written right after (the read), so the pages are made in
    // a few calls rather than one fault each, which costs far more on a
    // virtual machine. Kernels without it answer EINVAL and the pages come by
    // fault. Small pages at the end are always made here: a fault each would
    // cost more than the call.
    const qint64 from = pages == Pages::OnFirstWrite ? length / kHugePage * kHugePage : 0;
    std::atomic<bool> outOfMemory{false};
    ForEachRange(length - from, kPopulatePiece, [&](qint64 begin, qint64 end) {
        if (madvise(first + from + begin, size_t(end - begin), MADV_POPULATE_WRITE) != 0 && errno == ENOMEM)
            outOfMemory = true;
    });
    if (outOfMemory)
        return nullptr;
#else
    Q_UNUSED(pages);
#endif
    return region;
}

void CCoordinateBuffer::Free()
{
    m_region.reset();
    m_data = nullptr;
    m_bytes = 0;
}
