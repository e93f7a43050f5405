#pragma once
// The module's action enum as a test data column; declared once for every
// test file of the executable, which unity batches may put together.

#include "modules/kelvo/kelvomodule.h"

#include <QMetaType>

Q_DECLARE_METATYPE(CKelvoModule::Action_e)
