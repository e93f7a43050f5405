#pragma once
// A model header that reaches up into the frame: the layer check must refuse it.

#include "frame/simulationmanager.h"
