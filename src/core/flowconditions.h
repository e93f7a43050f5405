#pragma once
// Free-stream conditions for the solver input writers: the layered standard
// atmosphere shifted by a temperature offset (ISA + dT), ideal-gas density
// and the calibrated-to-true airspeed conversion.

#include <QtGlobal>

// Temperature in kelvin at geopotential altitude h (m) of the standard
// atmosphere shifted by dT kelvin. A NaN altitude gives the 11000 m value.
double StandardAtmosphereTemperature(qint64 dT, double h);

// Static pressure in pascal at altitude h of the same atmosphere: the
// tropospheric power law up to 11000 m, then the isothermal and gradient
// layers above it, integrated hydrostatically with the shifted temperatures.
double StandardAtmospherePressure(qint64 dT, double h);

double IdealGasDensity(double p, double T, double R);

// True airspeed for the calibrated airspeed V, from the first-order
// compressibility relation V = a0 * sqrt(p/p0) * M * (1 + (1 - p/p0) M^2 / 8).
// Falls back to V * sqrt(rho0 / rho) where the relation cannot be solved.
double SolveSpeedCubic(double V, double gamma, double R, double p, double p0, double T, double T0,
                       double rho, double rho0);
