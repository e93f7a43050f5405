/*
 * Sets each container's item kind and selectable type at construction.
 */
#include "modules/kelvo/bodies.h"

CBody::CBody()
{
    SetKind(kBodyKind);
    SetSelectableType(kBodyType);
}

CFormation::CFormation()
{
    SetKind(kFormationKind);
    SetSelectableType(kFormationType);
}
