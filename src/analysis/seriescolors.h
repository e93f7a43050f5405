#pragma once
// The one palette of chart series: ten colours that the time-history filter
// and the charts take in turn.

#include <QColor>
#include <QVector>

// The ten colours, built before main runs.
const QVector<QColor> &SeriesColorList();
// Entry index mod 10 for index >= 0; Qt's blue for a negative index.
QColor SeriesColor(qint64 index);
