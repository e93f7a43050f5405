#pragma once
// An owned, zero-filled array for bulk grid data. Arrays from 1 MiB on are
// mapped on huge-page boundaries, advised for transparent huge pages and
// populated at once, since the first touch of 4 KiB pages costs far more than
// copying the data in.

#include <QtGlobal>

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
    void Free();

    void *Data() { return m_data; }
    const void *Data() const { return m_data; }
    qint64 Size() const { return m_bytes; }

    template<typename T> T *As() { return static_cast<T *>(m_data); }
    template<typename T> const T *As() const { return static_cast<const T *>(m_data); }

private:
    void *m_data = nullptr;
    qint64 m_bytes = 0;
    void *m_mapping = nullptr;
    qint64 m_mappingBytes = 0;
};
