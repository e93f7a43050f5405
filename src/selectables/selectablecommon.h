#pragma once
// What the selectables of a selection have in common: their variables,
// thresholding and threshold range, marked as mixed the same way one
// selectable marks drawables that disagree.

#include "core/selectableinterface.h"

#include <QList>
#include <QPair>
#include <QtGlobal>

// Ranges compared as Qt compares two points: fuzzily, and by an absolute
// 1e-12 where a value is exactly 0.
bool IsSameRange(const QPair<double, double> &a, const QPair<double, double> &b);

// The id every selectable answers; -1 for an empty list, -2 when they differ
// or one of them is mixed inside.
qint64 GetCommonScalarVariableId(QList<ISelectable *> selectables);
qint64 GetCommonVectorVariableId(QList<ISelectable *> selectables);
qint64 GetCommonThresholdVariableId(QList<ISelectable *> selectables);
// A check state: 0 for an empty list, 1 when they differ or one is mixed,
// else the shared 0 or 2.
int GetCommonThresholdEnable(QList<ISelectable *> selectables);
// The shared range; (1.0, 0.0) for an empty list, the first selectable's
// range when they differ, and (2.0, 0.0) when a selectable is mixed inside.
QPair<double, double> GetCommonThresholdRange(QList<ISelectable *> selectables);
