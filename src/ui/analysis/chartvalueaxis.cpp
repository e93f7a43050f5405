#include "ui/analysis/chartvalueaxis.h"

#include "core/numbertext.h"

#include <algorithm>
#include <cmath>

namespace
{
// More ticks than an axis can show: a range far wider than its interval
// (while a new range is set) falls back to the counted ticks.
constexpr int kMostTicks = 100;
} // namespace

CChartValueAxis::CChartValueAxis(QObject *parent) : QtCharts::QCategoryAxis(parent)
{
    setLabelsPosition(QtCharts::QCategoryAxis::AxisLabelsPositionOnValue);
    const auto rebuild = [this] { Rebuild(); };
    connect(this, &QtCharts::QValueAxis::rangeChanged, this, rebuild);
    connect(this, &QtCharts::QValueAxis::tickCountChanged, this, rebuild);
    connect(this, &QtCharts::QValueAxis::tickIntervalChanged, this, rebuild);
    connect(this, &QtCharts::QValueAxis::tickAnchorChanged, this, rebuild);
    connect(this, &QtCharts::QValueAxis::tickTypeChanged, this, rebuild);
    connect(this, &QtCharts::QValueAxis::labelFormatChanged, this, rebuild);
    Rebuild();
}

QVector<double> CChartValueAxis::TickValues(double min, double max, TickType type, int count, double anchor,
                                            double interval)
{
    QVector<double> values;
    if (!std::isfinite(min) || !std::isfinite(max) || !(max > min))
        return values;
    if (type == TicksDynamic && interval > 0.0 && std::isfinite(interval) && std::isfinite(anchor) &&
        (max - min) / interval <= kMostTicks) {
        // Whole multiples of the interval from the anchor, each computed on
        // its own: a running sum drifts off the values it stands for.
        const double first = std::ceil((min - anchor) / interval - 1e-9);
        const double last = std::floor((max - anchor) / interval + 1e-9);
        for (double k = first; k <= last; k += 1.0)
            values.append(anchor + k * interval);
        return values;
    }
    count = std::max(count, 2);
    for (int i = 0; i < count; ++i)
        values.append(i == count - 1 ? max : min + double(i) * (max - min) / double(count - 1));
    return values;
}

QStringList CChartValueAxis::TickTexts(const QVector<double> &values, const QString &labelFormat)
{
    char format = 'g';
    int precision = 6;
    ParseLabelFormat(labelFormat, format, precision);
    double step = 0.0;
    double largest = 0.0;
    for (int i = 0; i < values.size(); ++i) {
        largest = std::max(largest, std::fabs(values.at(i)));
        if (i > 0)
            step = step > 0.0 ? std::min(step, values.at(i) - values.at(i - 1)) : values.at(i) - values.at(i - 1);
    }
    // A counted step is no round number; the texts then need only tell
    // the ticks apart at the label format's own precision or more.
    const int shown = step > 0.0 ? PrecisionForStep(format, precision, step, largest) : precision;
    QStringList texts;
    for (const double value : values)
        texts.append(DisplayNumberText(value, format, shown, step));
    return texts;
}

void CChartValueAxis::Rebuild()
{
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    const QVector<double> values = TickValues(min(), max(), tickType(), tickCount(), tickAnchor(), tickInterval());
    QStringList texts = TickTexts(values, labelFormat());
    // Categories are named by their texts: two alike would make one.
    texts.removeDuplicates();
    if (texts.size() != values.size())
        texts.clear();
    if (values != m_tickValues || texts != m_tickTexts) {
        for (const QString &label : categoriesLabels())
            remove(label);
        setStartValue(min());
        for (int i = 0; i < texts.size(); ++i)
            append(texts.at(i), values.at(i));
        m_tickValues = texts.isEmpty() ? QVector<double>() : values;
        m_tickTexts = texts;
    }
    m_rebuilding = false;
}
