#include "core/flowconditions.h"

#include <cmath>

namespace {

// Standard gravity and the specific gas constant of dry air.
const double kG0 = 9.80665;
const double kAirR = 287.05287;

const double kSeaLevelT = 288.15;
const double kSeaLevelP = 101325.0;
const double kTropopause = 11000.0;
// Exponent of the tropospheric power law as the flow writers have always
// used it.
const double kTropoExponent = 5.2561;

struct SLayer
{
    double base;  // geopotential altitude of the layer's bottom, m
    double temp;  // standard temperature there, K
    double lapse; // K per m
};

// Layers above the troposphere; the last one continues upward unchanged.
const SLayer kLayers[] = {
    {11000.0, 216.65, 0.0},
    {20000.0, 216.65, 0.001},
    {32000.0, 228.65, 0.0028},
    {47000.0, 270.65, 0.0},
    {51000.0, 270.65, -0.0028},
    {71000.0, 214.65, -0.002},
    {84852.0, 186.946, 0.0},
};
const int kLayerCount = int(sizeof(kLayers) / sizeof(kLayers[0]));

double TroposphereTemperature(double dT, double h)
{
    return dT + kSeaLevelT - h * 6.5 / 1000.0;
}

double TropospherePressure(double dT, double h)
{
    return kSeaLevelP * std::pow(1.0 - 0.0065 * h / (dT + kSeaLevelT), kTropoExponent);
}

// Pressure at height h inside a layer whose bottom has pressure pb, with the
// layer's temperatures shifted by dT.
double LayerPressure(const SLayer &layer, double pb, double dT, double h)
{
    const double tb = layer.temp + dT;
    const double dh = h - layer.base;
    if (layer.lapse == 0.0)
        return pb * std::exp(-kG0 * dh / (kAirR * tb));
    const double t = tb + layer.lapse * dh;
    return pb * std::pow(t / tb, -kG0 / (kAirR * layer.lapse));
}

} // namespace

double StandardAtmosphereTemperature(qint64 dT, double h)
{
    const double offset = static_cast<double>(dT);
    if (std::isnan(h))
        return offset + kLayers[0].temp;
    if (h < kTropopause)
        return TroposphereTemperature(offset, h);
    int i = kLayerCount - 1;
    while (i > 0 && h < kLayers[i].base)
        --i;
    return offset + kLayers[i].temp + kLayers[i].lapse * (h - kLayers[i].base);
}

double StandardAtmospherePressure(qint64 dT, double h)
{
    const double offset = static_cast<double>(dT);
    if (std::isnan(h))
        return h;
    if (h <= kTropopause)
        return TropospherePressure(offset, h);
    double pb = TropospherePressure(offset, kTropopause);
    for (int i = 0; i < kLayerCount; ++i) {
        const bool last = (i + 1 == kLayerCount);
        if (last || h <= kLayers[i + 1].base)
            return LayerPressure(kLayers[i], pb, offset, h);
        pb = LayerPressure(kLayers[i], pb, offset, kLayers[i + 1].base);
    }
    return pb;
}

double IdealGasDensity(double p, double T, double R)
{
    return p / (T * R);
}

double SolveSpeedCubic(double V, double gamma, double R, double p, double p0, double T, double T0,
                       double rho, double rho0)
{
    const double fallback = V * std::sqrt(rho0 / rho);
    const double a = std::sqrt(gamma * R * T);
    double M = V / a;
    const double delta = p / p0;
    if (delta < 0.0)
        return fallback;
    const double b = std::sqrt(gamma * R * T0) * std::sqrt(delta);
    const double c = (1.0 - delta) * b * 0.125;
    if (b <= 0.0 || c <= 0.0)
        return fallback;

    const auto f = [b, c, V](double m) { return (c * m * m + b) * m - V; };

    // Walk from the first estimate, reversing and halving the step at each
    // overshoot. The search also ends when a step no longer moves M (huge
    // speeds, where the residual cannot reach the tolerance) and after a
    // bounded number of steps (tiny pressure ratios, where the walk to the
    // root would take practically forever); NaN ends it at once.
    const double minStep = 4.450147717014403e-308;
    const int maxSteps = 1000000;
    double step = 0.2 * M;
    double fm = f(M);
    for (int n = 0; std::fabs(fm) > 1e-7 && std::fabs(step) > minStep && n < maxSteps; ++n) {
        if ((step < 0.0 && fm < 0.0) || (step > 0.0 && fm > 0.0))
            step *= -0.5;
        const double next = M + step;
        if (next == M)
            break;
        M = next;
        fm = f(M);
    }
    if (std::fabs(fm) <= 1e-7)
        return a * M;
    return fallback;
}
