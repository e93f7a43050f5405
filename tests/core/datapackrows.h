#pragma once
// The row types of the record's data-driven tests: something done to a
// record and a check of one. Declared once for every test file that uses
// them, as files compiled together may not declare a meta-type twice.

#include "core/datapack.h"

#include <QMetaType>

#include <functional>

using DataPackAction = std::function<void(CDataPack &)>;
using DataPackCheck = std::function<bool(const CDataPack &)>;
Q_DECLARE_METATYPE(DataPackAction)
Q_DECLARE_METATYPE(DataPackCheck)
