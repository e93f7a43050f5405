#pragma once
// CChartValueAxis: a value axis whose tick labels the program writes itself.
// Qt's value axis adds the tick interval up from the first tick and prints
// each sum through its label format, so a tick at zero reads "-5.55E-17".
// This axis places its ticks where the value axis would (the same tick
// type, count, anchor and interval), computes each as a whole multiple of
// the interval and writes it through DisplayNumberText at the label
// format's letter and precision, with the interval as the resolution: a
// tick at zero reads 0, and neighbours never read alike.

#include <QtCharts/QCategoryAxis>

#include <QStringList>
#include <QVector>

class CChartValueAxis : public QtCharts::QCategoryAxis
{
    Q_OBJECT

public:
    explicit CChartValueAxis(QObject *parent = nullptr);

    // The values and texts of the ticks now shown, lowest first.
    QVector<double> GetTickValues() const { return m_tickValues; }
    QStringList GetTickTexts() const { return m_tickTexts; }

    // The ticks of [min, max] as the value axis would place them, and their
    // texts in labelFormat.
    static QVector<double> TickValues(double min, double max, TickType type, int count, double anchor,
                                      double interval);
    static QStringList TickTexts(const QVector<double> &values, const QString &labelFormat);

private:
    void Rebuild();

    QVector<double> m_tickValues;
    QStringList m_tickTexts;
    bool m_rebuilding = false;
};
