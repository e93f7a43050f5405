#pragma once
// How many cores this process may run on. Pools are sized by this count, not
// by the machine's: under taskset, a cgroup cpuset or a batch system's core
// binding the process gets fewer cores than the machine has, and threads
// beyond them only queue for the same cores.

// The cores of the process's CPU affinity; the ideal thread count where the
// affinity cannot be read. At least 1.
int UsableCoreCount();

// Sizes Qt's global thread pool, which the range loops, tasks and fan-outs
// share, to the usable cores. Start-up calls it once.
void FitGlobalThreadPoolToUsableCores();
