#pragma once
// CDorvaLogItem: one log file of a Dorva run in the simulation's item tree,
// the unstructured solvers' log item.

#include "modules/unstructured/unslogitem.h"

using CDorvaLogItem = CUnsLogItem;
