#pragma once
// A module's model header that reaches up into the module library above it: the layer check must refuse it.

#include "modules/kelvo/kelvomodule.h"
