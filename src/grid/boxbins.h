#pragma once
// A uniform grid of bins over a list of boxes, each bin listing, in list
// order, the numbers of the boxes that meet it; the caller tests the boxes.

#include "core/largepages.h"

#include <QtGlobal>

#include <cstddef>

class CBoxBins
{
public:
    // One bin listing nothing.
    CBoxBins() = default;

    // Files count boxes; box n's low sides are the three doubles at
    // firstBox + n * strideBytes and its high sides the three after them.
    // A box that is inverted or has a NaN side meets no bin. About one bin
    // per box over the axes the boxes spread along; while the entries pass
    // maxEntriesPerBox times the filed boxes or maxEntries, the bins halve
    // per axis, down to one bin that lists each filed box once.
    void Build(const double *firstBox, size_t strideBytes, qint64 count, double maxEntriesPerBox, qint64 maxEntries);

    // The bin of coordinate value along axis; never decreasing in value, so
    // a box's bins run from its low side's to its high side's. NaN gives 0.
    qint32 Bin(int axis, double value) const
    {
        const double t = (value - m_origin[axis]) * m_scale[axis];
        if (!(t > 0.0))
            return 0;
        if (t >= m_lastBin[axis])
            return m_bins[axis] - 1;
        return qint32(t);
    }
    // The entries [begin, end) of the bin holding the point.
    void EntriesAt(double x, double y, double z, quint32 &begin, quint32 &end) const
    {
        const size_t bin = (size_t(Bin(2, z)) * size_t(m_bins[1]) + size_t(Bin(1, y))) * size_t(m_bins[0])
                           + size_t(Bin(0, x));
        begin = m_starts[bin];
        end = m_starts[bin + 1];
    }
    // The box number an entry lists.
    qint32 Item(quint32 entry) const { return m_items[entry]; }

    // Bins along an axis and entries in all bins, for sizing.
    qint32 BinCount(int axis) const { return m_bins[axis]; }
    qint64 EntryCount() const { return qint64(m_items.size()); }

private:
    double m_origin[3] = {0.0, 0.0, 0.0};
    double m_scale[3] = {0.0, 0.0, 0.0};
    double m_lastBin[3] = {0.0, 0.0, 0.0};
    qint32 m_bins[3] = {1, 1, 1};
    // Large pages: queries land anywhere in these.
    TLargeVector<quint32> m_starts = TLargeVector<quint32>(2, 0); // the bins' first entries, and the end
    TLargeVector<qint32> m_items;                                  // each bin's boxes in list order
};
