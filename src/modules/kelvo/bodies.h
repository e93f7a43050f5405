#pragma once
// The container items of a Kelvo simulation: a body groups zones (kind 1),
// a formation groups bodies (kind 4). Their blocks are their children's.

#include "modules/kelvo/kelvoitem.h"

class CBody : public CKelvoItem
{
public:
    CBody();
};

class CFormation : public CKelvoItem
{
public:
    CFormation();
};
