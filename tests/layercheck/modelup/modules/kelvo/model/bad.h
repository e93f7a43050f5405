#pragma once
// A module's model header that reaches up into the user interface: the layer check must refuse it.

#include "ui/dockwidget.h"
