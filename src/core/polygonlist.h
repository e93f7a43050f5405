#pragma once
// CPolygonList: polygons as point indices end to end with one offset per
// polygon (count + 1 offsets, the first 0, the last the total). Clearing
// keeps the memory, so that a list refilled again and again stops growing
// once it has held its largest contents; room made for bulk fills is left
// unset for the threads that write it.

#include "core/largepages.h"

#include <QVector>
#include <QtGlobal>

#include <initializer_list>

class CPolygonList
{
public:
    CPolygonList();
    CPolygonList(const CPolygonList &other);
    CPolygonList &operator=(const CPolygonList &other);
    CPolygonList(CPolygonList &&other) noexcept;
    CPolygonList &operator=(CPolygonList &&other) noexcept;
    ~CPolygonList() = default;

    qint64 Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    qint64 IndexCount() const { return m_offsets[size_t(m_count)]; }
    // Polygon p: Size(p) indices from Begin(p).
    qint64 Size(qint64 p) const { return m_offsets[size_t(p + 1)] - m_offsets[size_t(p)]; }
    const qint64 *Begin(qint64 p) const { return m_indices.data() + m_offsets[size_t(p)]; }
    qint64 At(qint64 p, qint64 i) const { return m_indices[size_t(m_offsets[size_t(p)] + i)]; }
    const qint64 *Indices() const { return m_indices.data(); }
    const qint64 *Offsets() const { return m_offsets.data(); }

    // Drops every polygon, keeping the memory.
    void Clear();
    // Keeps the first count polygons (no more than there are).
    void Truncate(qint64 count);
    void Append(const qint64 *indices, qint64 size);
    void Append(std::initializer_list<qint64> indices) { Append(indices.begin(), qint64(indices.size())); }
    void Append(const QVector<qint64> &indices) { Append(indices.constData(), indices.size()); }

    // Room for polygons more polygons of indices more indices in all after
    // the current ones, left unset. The caller writes the indices from
    // IndexData() + IndexCount() on and the new polygons' end offsets into
    // OffsetData()[Count() + 1 ..], then calls Commit(polygons).
    void Reserve(qint64 polygons, qint64 indices);
    qint64 *IndexData() { return m_indices.data(); }
    qint64 *OffsetData() { return m_offsets.data(); }
    void Commit(qint64 polygons) { m_count += polygons; }

    // What is held in memory, for callers that watch growth.
    qint64 IndexCapacity() const { return qint64(m_indices.size()); }
    qint64 PolygonCapacity() const { return qint64(m_offsets.size()) - 1; }

    // For callers that need a list per polygon.
    QVector<qint64> Polygon(qint64 p) const;
    QVector<QVector<qint64>> ToLists() const;
    static CPolygonList FromLists(const QVector<QVector<qint64>> &lists);

    bool operator==(const CPolygonList &other) const;
    bool operator!=(const CPolygonList &other) const { return !(*this == other); }

private:
    void CopyFrom(const CPolygonList &other);

    TLargeVector<qint64> m_indices; // the first IndexCount() are in use
    TLargeVector<qint64> m_offsets; // the first m_count + 1 are in use
    qint64 m_count = 0;
};
