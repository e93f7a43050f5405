/*
 * Tags a phantom with its kind, shape and selectable type.
 */
#include "modules/kelvo/phantoms.h"

CPhantom::CPhantom(qint64 shape)
{
    SetKind(kPhantomKind);
    SetSubKind(shape);
    SetSelectableType(kPhantomType);
}
