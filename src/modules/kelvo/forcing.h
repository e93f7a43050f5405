#pragma once
// CForcing: a forcing between zones of a Kelvo simulation (kind 5).

#include "modules/kelvo/kelvoitem.h"

class CForcing : public CKelvoItem
{
public:
    CForcing();
};
