#pragma once
// AdviseLargePages: asks the system to back a large buffer that is about to
// be written with large pages, so that first writes fault once per large
// page rather than once per small one.

#include <cstddef>

// A hint only: does nothing where the system has no such advice.
void AdviseLargePages(void *data, std::size_t bytes);
