/*
 * Guards image arithmetic by testing sizes before they are divided or multiplied.
 */
#include "ui/mainwindow/imagesize.h"

#include <cmath>

double ComputeSizeRatio(qint64 requested, int actual)
{
    if (requested < 1 || actual < 1)
        return 0.0;
    return double(requested) / double(actual);
}

bool IsImageSizeValid(qint64 width, qint64 height)
{
    if (width < 1 || height < 1 || width > 0x1FFFFFFF)
        return false;
    // Dividing the limit keeps a huge height from overflowing a product: width 1000 allows
    // 2147483647 / 4000 = 536870 rows.
    return height <= 2147483647LL / (4 * width);
}

bool IsFinitePositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

qint64 RoundHalfUp(double value)
{
    // 2.5 gives 3, and -2.5 gives -2.
    return qint64(std::floor(value + 0.5));
}
