#pragma once
// The one lock every CGNS access in the process is made under.

class QRecursiveMutex;

// The process-wide recursive mutex of CGNS access, created on first use and
// kept until the process ends.
QRecursiveMutex &GetCgnsMutex();
