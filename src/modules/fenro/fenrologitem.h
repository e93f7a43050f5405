#pragma once
// CFenroLogItem: one log file of a Fenro run in the simulation's item tree,
// the unstructured solvers' log item.

#include "modules/unstructured/unslogitem.h"

using CFenroLogItem = CUnsLogItem;
