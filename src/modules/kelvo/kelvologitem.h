#pragma once
// CLogItem: a log file of a Kelvo run (kind 6).

#include "modules/kelvo/kelvoitem.h"

class CLogItem : public CKelvoItem
{
public:
    CLogItem();
};
