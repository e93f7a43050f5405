#pragma once
// An owned, zero-filled array for bulk grid data. Arrays from 1 MiB on are
// mapped on huge-page boundaries, advised for transparent huge pages and
// populated at once, since the first touch of 4 KiB pages costs far more than
// copying the data in (on a virtual machine, a trap to the host per page,
// once for the kernel's copy and again for the program's first use). Several
// arrays may share one allocation, so that only the last ends in small pages.
// Freed huge-page memory, up to 256 MiB, is kept for the next allocation
// that fits (zero-filled again), so that reading a grid after another was
// freed does not wait for the kernel to make and clear fresh pages.

#include <QtGlobal>

#include <memory>
#include <vector>

// The size of the huge pages that large arrays are mapped and faulted in by.
constexpr qint64 kHugePageBytes = qint64(2) << 20;

class CCoordinateBuffer
{
public:
    CCoordinateBuffer() = default;
    ~CCoordinateBuffer();
    CCoordinateBuffer(CCoordinateBuffer &&other) noexcept;
    CCoordinateBuffer &operator=(CCoordinateBuffer &&other) noexcept;
    CCoordinateBuffer(const CCoordinateBuffer &) = delete;
    CCoordinateBuffer &operator=(const CCoordinateBuffer &) = delete;

    // Frees the old array and allocates bytes zero-filled; false when the
    // allocation fails (the buffer is then empty).
    bool Allocate(qint64 bytes);
    // Allocates bytes here and alongsideBytes in alongside, zero-filled, in
    // one allocation (alongside behind this array, a multiple of 64 bytes
    // from its start), so the end of one array can share a huge page with
    // the other instead of taking small pages. The memory goes back once both
    // are freed. False when the allocation fails (both are then empty).
    bool AllocateWith(qint64 bytes, CCoordinateBuffer &alongside, qint64 alongsideBytes);
    // How the pages of an allocation from 1 MiB on come to be.
    enum class Pages
    {
        // Made at once, so that a lack of memory fails the allocation.
        Populated,
        // Whole huge pages are made by the first write into each, one fault
        // apiece, for arrays the caller fills at once (a read from a file
        // then faults in, zeroes and fills a page in one pass). A lack of
        // memory shows when writing: as EFAULT from a read into it. Reused
        // memory is made and cleared at once either way.
        OnFirstWrite,
        // As OnFirstWrite, for a caller that writes every byte of every
        // slice before any is read (a failed read frees them all): reused
        // memory is handed over as its last owner left it, not cleared.
        WrittenByCaller
    };

    // The same for any number of arrays: slices[i] gets bytes[i], in order,
    // each a multiple of 64 bytes from the start, so only the end of the last
    // one can take small pages. False when the allocation fails or a size is
    // negative (all are then empty).
    static bool AllocateSlices(const std::vector<qint64> &bytes, const std::vector<CCoordinateBuffer *> &slices,
                               Pages pages = Pages::Populated);
    void Free();

    // Hands the freed memory kept for reuse back to the system.
    static void ReleaseFreedMemory();
    // The freed memory kept for reuse, in bytes.
    static qint64 FreedBytesKept();

    // Whether the array's pages were backed when it was allocated: populated,
    // or kept memory (which its last owner filled). Threads writing such an
    // array need not keep to whole huge pages so as not to fault one twice.
    bool PagesMade() const { return m_pagesMade; }

    void *Data() { return m_data; }
    const void *Data() const { return m_data; }
    qint64 Size() const { return m_bytes; }

    template<typename T> T *As() { return static_cast<T *>(m_data); }
    template<typename T> const T *As() const { return static_cast<const T *>(m_data); }

private:
    // A region of bytes (none for zero bytes), zero-filled unless it is
    // reused memory for WrittenByCaller, that frees itself with its last
    // owner (into the kept memory, from 1 MiB on); empty when the
    // allocation fails. pagesMade tells whether every page is backed.
    static std::shared_ptr<void> AllocateRegion(qint64 bytes, Pages pages, bool &pagesMade);

    void *m_data = nullptr;
    qint64 m_bytes = 0;
    bool m_pagesMade = false;
    std::shared_ptr<void> m_region;
};
