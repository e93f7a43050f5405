/*
 * Maps a series index onto a fixed list of colours, starting again from the first when the index
 * runs past the end.
 */
#include "analysis/seriescolors.h"

namespace
{
const QVector<QColor> g_seriesColors = {
    QColor(0, 114, 189),  QColor(217, 83, 25),   QColor(237, 177, 32), QColor(126, 47, 142),
    QColor(119, 172, 48), QColor(77, 190, 238),  QColor(162, 20, 47),  QColor(0, 128, 128),
    QColor(255, 127, 80), QColor(100, 149, 237),
};
} // namespace

const QVector<QColor> &SeriesColorList()
{
    return g_seriesColors;
}

QColor SeriesColor(qint64 index)
{
    if (index < 0)
        return QColor(Qt::blue);
    // Index 12 gives 12 % 10 = 2, the third colour.
    return g_seriesColors.at(int(index % g_seriesColors.size()));
}
