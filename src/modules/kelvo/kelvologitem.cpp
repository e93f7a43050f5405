/*
 * Marks a new log item with its kind and selectable type.
 */
#include "modules/kelvo/kelvologitem.h"

CLogItem::CLogItem()
{
    SetKind(kLogKind);
    SetSelectableType(kLogType);
}
