/*
 * Keeps polygons as one index array plus running end offsets, with m_count deciding how much of
 * both is in use. The vectors' sizes act as capacity, so clearing and truncating only lower
 * m_count, while Append() and the copies first go through Reserve() to grow them. Offsets up to
 * m_count must be valid, because IndexCount() reads the last one in use and the rest builds on it.
 */
#include "core/polygonlist.h"

#include <algorithm>
#include <cstring>

CPolygonList::CPolygonList()
    : m_offsets(1)
{
    // An empty list still holds this one offset, which IndexCount() reads.
    m_offsets[0] = 0;
}

CPolygonList::CPolygonList(const CPolygonList &other)
    : CPolygonList()
{
    CopyFrom(other);
}

CPolygonList &CPolygonList::operator=(const CPolygonList &other)
{
    if (this != &other) {
        // Reserve() counts from the current contents, so without this it would make room for old
        // and new together.
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CPolygonList::CPolygonList(CPolygonList &&other) noexcept
    : CPolygonList()
{
    m_indices.swap(other.m_indices);
    m_offsets.swap(other.m_offsets);
    std::swap(m_count, other.m_count);
}

CPolygonList &CPolygonList::operator=(CPolygonList &&other) noexcept
{
    if (this != &other) {
        m_indices.swap(other.m_indices);
        m_offsets.swap(other.m_offsets);
        std::swap(m_count, other.m_count);
        // The other list is left empty but usable, holding this list's former memory.
        other.Clear();
    }
    return *this;
}

void CPolygonList::CopyFrom(const CPolygonList &other)
{
    // Only what is in use is copied; this list's memory is kept when it is enough.
    Reserve(other.m_count, other.IndexCount());
    const qint64 indices = other.IndexCount();
    // An empty source may have no index memory at all, but it has its first offset, so only this
    // copy is conditional.
    if (indices > 0)
        std::memcpy(m_indices.data(), other.m_indices.data(), size_t(indices) * sizeof(qint64));
    std::memcpy(m_offsets.data(), other.m_offsets.data(), size_t(other.m_count + 1) * sizeof(qint64));
    m_count = other.m_count;
}

void CPolygonList::Clear()
{
    m_count = 0;
}

void CPolygonList::Truncate(qint64 count)
{
    // A negative count or one past the end changes nothing. With offsets 0, 3, 7, Truncate(1)
    // leaves IndexCount() at 3.
    if (count >= 0 && count < m_count)
        m_count = count;
}

void CPolygonList::Reserve(qint64 polygons, qint64 indices)
{
    const size_t needOffsets = size_t(m_count + polygons + 1);
    const size_t needIndices = size_t(IndexCount() + indices);
    // At least doubling keeps repeated appends cheap: 8 offsets that must become 9 grow to 16.
    if (m_offsets.size() < needOffsets)
        m_offsets.resize(std::max(needOffsets, 2 * m_offsets.size()));
    if (m_indices.size() < needIndices)
        m_indices.resize(std::max(needIndices, 2 * m_indices.size()));
}

void CPolygonList::Append(const qint64 *indices, qint64 size)
{
    // A negative size still adds a polygon, an empty one.
    if (size < 0)
        size = 0;
    Reserve(1, size);
    const qint64 at = IndexCount();
    if (size > 0)
        std::memcpy(m_indices.data() + at, indices, size_t(size) * sizeof(qint64));
    // With offsets 0, 3 and four new indices, at is 3 and the new end offset 7.
    m_offsets[size_t(m_count + 1)] = at + size;
    ++m_count;
}

QVector<qint64> CPolygonList::Polygon(qint64 p) const
{
    const qint64 *begin = Begin(p);
    return QVector<qint64>(begin, begin + Size(p));
}

QVector<QVector<qint64>> CPolygonList::ToLists() const
{
    QVector<QVector<qint64>> lists;
    lists.reserve(int(m_count));
    for (qint64 p = 0; p < m_count; ++p)
        lists.append(Polygon(p));
    return lists;
}

CPolygonList CPolygonList::FromLists(const QVector<QVector<qint64>> &lists)
{
    CPolygonList list;
    for (const QVector<qint64> &polygon : lists)
        list.Append(polygon);
    return list;
}

bool CPolygonList::operator==(const CPolygonList &other) const
{
    // Equal totals also ensure that the ranges compared below exist in both lists; spare room is
    // not compared.
    if (m_count != other.m_count || IndexCount() != other.IndexCount())
        return false;
    return std::equal(m_offsets.begin(), m_offsets.begin() + (m_count + 1), other.m_offsets.begin())
        && std::equal(m_indices.begin(), m_indices.begin() + IndexCount(), other.m_indices.begin());
}
