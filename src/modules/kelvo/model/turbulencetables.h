#pragma once
// Option tables of the turbulence settings (optiontable.h has the model).

#include <QVector>

// The order list of "Turb.HybridModel" under a "Turb.TurbModel" value: 0
// (None) always, then 1 (XLES) for model 0 (TNT), or 2, 3 and 4 (DDES, IDDES,
// PANS) for model 2 (SST). Any other model offers None only.
QVector<int> GetHybridModelOrder(qint64 turbulenceModel);
