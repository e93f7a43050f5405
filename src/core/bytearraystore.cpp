#include "core/bytearraystore.h"

namespace {
// Built before main and destroyed after it, like the other process-wide
// objects; used on the GUI thread only.
CByteArrayStore g_store;
} // namespace

CByteArrayStore *CByteArrayStore::Instance()
{
    return &g_store;
}

QByteArray CByteArrayStore::Find(qint64 key) const
{
    const int i = m_keys.indexOf(key);
    return i < 0 ? QByteArray() : m_values.at(i);
}

void CByteArrayStore::Insert(qint64 key, const QByteArray &value)
{
    const int i = m_keys.indexOf(key);
    if (i >= 0) {
        m_values[i] = value;
        return;
    }
    m_keys.append(key);
    m_values.append(value);
}
