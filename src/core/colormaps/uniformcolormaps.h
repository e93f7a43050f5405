#pragma once
// Control points of the four perceptually uniform maps (Magma, Inferno,
// Plasma, Viridis) as 8-bit RGB triples.

constexpr int UniformColormapPointCount = 255;

extern const unsigned char MagmaPoints[UniformColormapPointCount][3];
extern const unsigned char InfernoPoints[UniformColormapPointCount][3];
extern const unsigned char PlasmaPoints[UniformColormapPointCount][3];
extern const unsigned char ViridisPoints[UniformColormapPointCount][3];
