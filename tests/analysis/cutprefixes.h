#pragma once
// CCutPrefixes: the prefixes of a byte array, shortest first, each handed out
// without a copy of its own. One copy holds the bytes; the bytes past the
// prefix's end (after its terminating zero) are poisoned for the address
// sanitizer, so a reader that looks beyond the cut is caught as it would be
// on a copy of the prefix's length. Growing the prefix unpoisons only the
// bytes it adds, so walking every cut point costs one pass, not one copy per
// cut.

#include <QByteArray>

#include <sanitizer/asan_interface.h>

class CCutPrefixes
{
public:
    explicit CCutPrefixes(const QByteArray &bytes)
        : m_bytes(bytes.constData(), bytes.size()), m_data(m_bytes.data()), m_length(m_bytes.size())
    {
        ASAN_POISON_MEMORY_REGION(m_data, size_t(m_length) + 1);
    }
    ~CCutPrefixes()
    {
        ASAN_UNPOISON_MEMORY_REGION(m_data, size_t(m_length) + 1);
        RestoreEnd();
    }
    CCutPrefixes(const CCutPrefixes &) = delete;
    CCutPrefixes &operator=(const CCutPrefixes &) = delete;

    int Length() const { return m_length; }

    // The first size bytes (0 to Length()), zero-terminated as a QByteArray
    // is; good until the next call.
    QByteArray Prefix(int size)
    {
        Q_ASSERT(size >= 0 && size <= m_length);
        RestoreEnd();
        if (size < m_open) {
            ASAN_POISON_MEMORY_REGION(m_data, size_t(m_length) + 1);
            m_open = 0;
        }
        // The prefix and its terminating zero become readable.
        ASAN_UNPOISON_MEMORY_REGION(m_data + m_open, size_t(size + 1 - m_open));
        m_open = size + 1;
        m_end = size;
        m_endByte = m_data[size];
        m_data[size] = '\0';
        return QByteArray::fromRawData(m_data, size);
    }

private:
    void RestoreEnd()
    {
        if (m_end >= 0)
            m_data[m_end] = m_endByte;
        m_end = -1;
    }

    QByteArray m_bytes;
    char *m_data;
    int m_length;
    // How many bytes from the start are readable; the byte set to zero and
    // what it held.
    int m_open = 0;
    int m_end = -1;
    char m_endByte = '\0';
};
