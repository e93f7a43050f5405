#pragma once
// Size tests of grabbed images: the ratio of a requested to an actual width,
// whether a 4-byte-per-pixel image of a size can be made, and whether a
// ratio can scale anything.

#include <QtGlobal>

// requested / actual when both are at least 1, else 0.0.
double ComputeSizeRatio(qint64 requested, int actual);
// Both at least 1, the width at most 0x1FFFFFFF and the height at most
// 2147483647 / (4 * width): the byte count fits a signed 32-bit integer.
bool IsImageSizeValid(qint64 width, qint64 height);
// Finite and greater than 0.
bool IsFinitePositive(double value);
// value to the nearest integer, halves upwards.
qint64 RoundHalfUp(double value);
