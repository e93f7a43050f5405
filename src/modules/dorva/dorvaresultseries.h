#pragma once
// The numbered CGNS result series of the Dorva simulation is the one every
// unstructured solver simulation reads.

#include "modules/unstructured/unstructuredsolverresultseries.h"
