// Linked into every fuzz target. HDF5 keeps freed blocks on free lists of its
// own, but by default hands a list's blocks past 64 KiB back to the
// allocator: each open file's metadata cache is larger, so every open
// allocated and cleared it afresh, page by page under the sanitizer. The
// lists of fixed-size objects now keep what they hold, which is bounded by
// the most of each kind in use at once; the lists of arrays and blocks,
// whose sizes come from the files, keep HDF5's own limits, so a damaged
// file's huge request is not held. With the objects kept, an input allocates
// only what the inputs before it did not need: most end with as many frees
// as allocations, and libFuzzer does not run them again to look for leaks.

#include <hdf5.h>

namespace {

struct SKeptObjectFreeLists
{
    SKeptObjectFreeLists() { H5set_free_list_limits(-1, -1, 4 << 20, 256 << 10, 16 << 20, 1 << 20); }
} keptObjectFreeLists;

} // namespace
