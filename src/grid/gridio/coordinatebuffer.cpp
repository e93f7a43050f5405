#include "grid/gridio/coordinatebuffer.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <utility>

namespace {
constexpr qint64 kHugePage = qint64(2) << 20;
}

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
        std::swap(m_mapping, other.m_mapping);
        std::swap(m_mappingBytes, other.m_mappingBytes);
    }
    return *this;
}

bool CCoordinateBuffer::Allocate(qint64 bytes)
{
    Free();
    if (bytes <= 0)
        return bytes == 0;
    if (bytes < kHugePage) {
        m_data = std::calloc(size_t(bytes), 1);
        if (!m_data)
            return false;
        m_bytes = bytes;
        return true;
    }
    // Map one huge page more than needed so the array can start on a
    // huge-page boundary; anonymous mappings are zero-filled.
    const qint64 rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    const qint64 mapped = rounded + kHugePage;
    void *mapping = mmap(nullptr, size_t(mapped), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    const auto base = reinterpret_cast<std::uintptr_t>(mapping);
    const auto aligned = (base + std::uintptr_t(kHugePage) - 1) & ~(std::uintptr_t(kHugePage) - 1);
    m_mapping = mapping;
    m_mappingBytes = mapped;
    m_data = reinterpret_cast<void *>(aligned);
    m_bytes = bytes;
#ifdef MADV_HUGEPAGE
    madvise(m_data, size_t(rounded), MADV_HUGEPAGE);
#endif
    return true;
}

void CCoordinateBuffer::Free()
{
    if (m_mapping)
        munmap(m_mapping, size_t(m_mappingBytes));
    else
        std::free(m_data);
    m_data = nullptr;
    m_bytes = 0;
    m_mapping = nullptr;
    m_mappingBytes = 0;
}
