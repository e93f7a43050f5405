// Linked into every fuzz target. HDF5 keeps freed blocks on free lists of its
// own, but by default hands a list's blocks past 64 KiB back to the
// allocator: each open file's metadata cache is larger, so every open
// allocated and cleared it afresh, page by page under the sanitizer. Lists
// without limits keep it for the next open; the file targets give the lists
// back at the end of each input (fuzzfiles.h).

#include <hdf5.h>

namespace {

struct SUnlimitedFreeLists
{
    SUnlimitedFreeLists() { H5set_free_list_limits(-1, -1, -1, -1, -1, -1); }
} unlimitedFreeLists;

} // namespace
