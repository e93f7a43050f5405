#pragma once
// The point and sum items of a Kelvo simulation: an integrator sums forces,
// mass flow or heat flux over its subjects (kind 7), a vertex is a point
// the solver tracks (kind 8).

#include "modules/kelvo/kelvoitem.h"

class CIntegrator : public CKelvoItem
{
public:
    CIntegrator();
};

class CVertex : public CKelvoItem
{
public:
    CVertex();
};
