#include "core/colormaps/colormap.h"

#include "core/colormaps/colormapnames.h"
#include "core/colormaps/colormappoints.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// One predefined map: its control points and their table.
struct SColormapTable
{
    SColormapPoints points;
    std::vector<unsigned char> table;
};

// Entry k lies at p = (k / 1023) (N - 1) along the points, on the straight run
// from point floor(p) (at most N - 2) to the next; channels are truncated.
std::vector<unsigned char> Resample(const SColormapPoints &points)
{
    std::vector<unsigned char> table(SColormap::TableBytes);
    const int n = points.Count();
    if (n < 2)
        return table;
    const QVector<qint64> *channels[3] = {&points.red, &points.green, &points.blue};
    for (int k = 0; k < SColormap::TableEntries; ++k) {
        const double p = (k / double(SColormap::TableEntries - 1)) * (n - 1);
        const int i = std::min(static_cast<int>(p), n - 2);
        const double f = p - i;
        for (int c = 0; c < 3; ++c) {
            const QVector<qint64> &channel = *channels[c];
            const qint64 difference = channel[i + 1] - channel[i];
            table[3 * k + c] = static_cast<unsigned char>(difference * f + channel[i]);
        }
    }
    return table;
}

std::vector<SColormapTable> MakeTables()
{
    std::vector<SColormapTable> tables;
    const int count = GetColormapNames().size();
    tables.reserve(count);
    for (int m = 0; m < count; ++m) {
        SColormapTable map;
        map.points = GetColormapControlPoints(m);
        map.table = Resample(map.points);
        tables.push_back(std::move(map));
    }
    return tables;
}

// Built once, by whichever thread asks first, and only read afterwards.
const std::vector<SColormapTable> &Tables()
{
    static const std::vector<SColormapTable> tables = MakeTables();
    return tables;
}

const SColormapTable &TableOf(qint32 index)
{
    const std::vector<SColormapTable> &tables = Tables();
    if (index < 0 || index >= static_cast<qint32>(tables.size()))
        index = SColormap::DefaultIndex;
    return tables[index];
}

} // namespace

SColormap::SColormap()
{
    BuildTables();
}

void SColormap::BuildTables()
{
    Tables();
}

void SColormap::SetRange(const QPair<double, double> &range)
{
    minimum = range.first;
    maximum = range.second;
    span = maximum - minimum + DBL_EPSILON;
}

QColor SColormap::GetColor(double value) const
{
    const SColormapPoints &points = TableOf(index).points;
    double t = (value - minimum) / span;
    if (!(t < 1.0))
        t = 1.0;
    if (!(t > 0.0))
        t = 0.0;
    const double p = (points.Count() - 2) * (1.0 - t);
    const int i = static_cast<int>(p);
    const double f = p - i;
    auto channel = [&](const QVector<qint64> &c) {
        return static_cast<int>((c[i + 1] - c[i]) * f + c[i]);
    };
    return QColor(channel(points.red), channel(points.green), channel(points.blue));
}

QPixmap SColormap::CreateBarPixmap(int height) const
{
    if (height < 1)
        return QPixmap();
    const SColormapPoints &points = TableOf(index).points;
    QPixmap pixmap(2, height);
    QPainter painter(&pixmap);
    // From the centre of the top row to that of the bottom row, so that both
    // end rows show the end points exactly rather than a blend.
    QLinearGradient gradient(QPointF(0, 0.5), QPointF(0, height - 0.5));
    const int n = points.Count();
    for (int k = 0; k < n; ++k) {
        const int point = n - 1 - k;
        gradient.setColorAt(double(k) / (n - 1),
                            QColor(points.red[point], points.green[point], points.blue[point]));
    }
    painter.fillRect(QRectF(0, 0, 2, height), QBrush(gradient));
    painter.end();
    return pixmap;
}

const unsigned char *SColormap::GetTable() const
{
    return TableOf(index).table.data();
}
