/*
 * Gives new integrators and vertices their item kind and selectable type.
 */
#include "modules/kelvo/integrators.h"

CIntegrator::CIntegrator()
{
    SetKind(kIntegratorKind);
    SetSelectableType(kIntegratorType);
}

CVertex::CVertex()
{
    SetKind(kVertexKind);
    SetSelectableType(kVertexType);
}
