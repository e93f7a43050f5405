#pragma once
// What a module's model may include: the model layers and other modules' model code.

#include "core/datapack.h"
#include "grid/grid.h"
#include "modules/dorva/model/species.h"
