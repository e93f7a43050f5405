#pragma once
// The surfaces an integrating filter evaluates (selectable ids, in the order
// added, without duplicates), each with a cache of one record per sample
// time of the latest evaluation. Integrating is the expensive step, so a
// record is kept until its surface changes, the inputs change or its time is
// no longer asked for. Samples run time by time and, within one time, in
// the order of the items: sample s is item s mod n at time position s div n.

#include <QVector>
#include <QtGlobal>

template <typename Record>
class CEvaluatedItems
{
public:
    const QVector<qint64> &GetIds() const { return m_ids; }
    int Count() const { return m_ids.size(); }
    int IndexOf(qint64 id) const { return m_ids.indexOf(id); }

    // Appends the id with empty caches; false when it is listed.
    bool Add(qint64 id)
    {
        if (m_ids.contains(id))
            return false;
        m_ids.append(id);
        m_times.append(QVector<double>());
        m_valid.append(QVector<bool>());
        m_records.append(QVector<Record>());
        return true;
    }

    // Removes the id and its caches; false when it is not listed.
    bool Remove(qint64 id)
    {
        const int k = m_ids.indexOf(id);
        if (k < 0)
            return false;
        m_ids.removeAt(k);
        m_times.removeAt(k);
        m_valid.removeAt(k);
        m_records.removeAt(k);
        return true;
    }

    // Makes the list hold the ids: the new ones follow the surviving ones,
    // which keep their places and caches. Nothing when the new list is as
    // long as the current one and names only listed ids (the same set in
    // another order changes nothing). True when the list changed.
    bool SetIds(const QVector<qint64> &ids)
    {
        bool same = ids.size() == m_ids.size();
        for (int i = 0; same && i < ids.size(); ++i)
            same = m_ids.contains(ids.at(i));
        if (same)
            return false;
        for (qint64 id : ids)
            Add(id);
        const QVector<qint64> current = m_ids;
        for (qint64 id : current) {
            if (!ids.contains(id))
                Remove(id);
        }
        return true;
    }

    // The records are integrated again at the next refresh; their times stay.
    void InvalidateAll()
    {
        for (QVector<bool> &flags : m_valid)
            flags.fill(false);
    }
    void Invalidate(int k)
    {
        if (k >= 0 && k < m_valid.size())
            m_valid[k].fill(false);
    }

    // Item k's caches become the records of the times, in order: a valid
    // record cached for the same time (exact equality) is kept, any other is
    // fetched(time).
    template <typename Fetch>
    void Refresh(int k, const QVector<double> &times, Fetch fetch)
    {
        if (k < 0 || k >= m_ids.size())
            return;
        const QVector<double> &cachedTimes = m_times.at(k);
        const QVector<bool> &valid = m_valid.at(k);
        const QVector<Record> &cached = m_records.at(k);
        QVector<Record> records;
        records.reserve(times.size());
        for (double time : times) {
            const int i = cachedTimes.indexOf(time);
            if (i >= 0 && i < valid.size() && valid.at(i) && i < cached.size())
                records.append(cached.at(i));
            else
                records.append(fetch(time));
        }
        m_times[k] = times;
        m_valid[k] = QVector<bool>(times.size(), true);
        m_records[k].swap(records);
    }

    // The record of item k at time position t; null when either is missing.
    const Record *Find(int k, qint64 t) const
    {
        if (k < 0 || k >= m_records.size() || t < 0 || t >= m_records.at(k).size())
            return nullptr;
        return &m_records.at(k).at(int(t));
    }

    // The item and the time position of a sample; false without items or for
    // a negative sample.
    bool Locate(qint64 sample, int &k, qint64 &t) const
    {
        if (m_ids.isEmpty() || sample < 0)
            return false;
        k = int(sample % m_ids.size());
        t = sample / m_ids.size();
        return true;
    }

private:
    QVector<qint64> m_ids;
    // Parallel to the ids: per item, the times, validity and records cached.
    QVector<QVector<double>> m_times;
    QVector<QVector<bool>> m_valid;
    QVector<QVector<Record>> m_records;
};
