#pragma once
// The phantoms of a Kelvo simulation (kind 3): shapes the solver treats as
// solid or porous without a grid. The sub-kind names the shape.

#include "modules/kelvo/kelvoitem.h"

class CPhantom : public CKelvoItem
{
public:
    // The sub-kinds of the five shapes.
    static constexpr qint64 kRegionShape = 0;
    static constexpr qint64 kEllipseShape = 1;
    static constexpr qint64 kEllipsoidShape = 2;
    static constexpr qint64 kCylinderShape = 3;
    static constexpr qint64 kFanShape = 4;

    explicit CPhantom(qint64 shape);
};

class CRegionPhantom : public CPhantom
{
public:
    CRegionPhantom() : CPhantom(kRegionShape) {}
};

class CEllipsePhantom : public CPhantom
{
public:
    CEllipsePhantom() : CPhantom(kEllipseShape) {}
};

class CEllipsoidPhantom : public CPhantom
{
public:
    CEllipsoidPhantom() : CPhantom(kEllipsoidShape) {}
};

class CCylinderPhantom : public CPhantom
{
public:
    CCylinderPhantom() : CPhantom(kCylinderShape) {}
};

class CFanPhantom : public CPhantom
{
public:
    CFanPhantom() : CPhantom(kFanShape) {}
};
