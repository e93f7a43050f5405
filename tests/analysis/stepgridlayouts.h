#pragma once
// Layouts of time-dependent grids against three steps at times 0, 1 and 2,
// for the tests of where a filter places its samples at each step: grids at
// "gridTimes" (-1: untimed) moved along x by "gridShifts", and "stepShifts",
// the shift the simulation shows at each step. A step without a grid of its
// own stands on the blend of the grids around it, or on the nearest one
// beyond the first or the last.

#include <QVector>
#include <QtTest>

inline void AddStepGridLayoutRows()
{
    QTest::addColumn<QVector<double>>("gridTimes");
    QTest::addColumn<QVector<double>>("gridShifts");
    QTest::addColumn<QVector<double>>("stepShifts");
    QTest::newRow("grid at every step") << QVector<double>{0, 1, 2} << QVector<double>{0, 1, 2}
                                        << QVector<double>{0, 1, 2};
    QTest::newRow("grids at first and last step") << QVector<double>{0, 2} << QVector<double>{0, 4}
                                                  << QVector<double>{0, 2, 4};
    QTest::newRow("grids between the steps") << QVector<double>{0.5, 1.5} << QVector<double>{1, 3}
                                             << QVector<double>{1, 2, 3};
    QTest::newRow("grid at the last step only") << QVector<double>{2} << QVector<double>{5}
                                                << QVector<double>{5, 5, 5};
    QTest::newRow("static grid") << QVector<double>{-1} << QVector<double>{3} << QVector<double>{3, 3, 3};
}
