#include "modules/kelvo/model/turbulencetables.h"

namespace
{
constexpr qint64 TntTurbulenceModel = 0;
constexpr qint64 SstTurbulenceModel = 2;
} // namespace

QVector<int> GetHybridModelOrder(qint64 turbulenceModel)
{
    if (turbulenceModel == TntTurbulenceModel)
        return {0, 1};
    if (turbulenceModel == SstTurbulenceModel)
        return {0, 2, 3, 4};
    return {0};
}
