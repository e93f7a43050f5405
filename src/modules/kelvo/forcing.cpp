/*
 * Marks a new forcing with its item kind and selectable type.
 */
#include "modules/kelvo/forcing.h"

CForcing::CForcing()
{
    SetKind(kForcingKind);
    SetSelectableType(kForcingType);
}
