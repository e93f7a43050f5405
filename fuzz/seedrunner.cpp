// Runs a fuzz target over inputs without the fuzzing engine: every file named
// on the command line, or found in a folder named there, is passed once to
// LLVMFuzzerTestOneInput. The test build checks every seed this way under its
// sanitizers; scripts/fuzz.sh builds the same targets with the engine for
// long runs that explore beyond the seeds.

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// The sanitizers' allocation hooks; GCC ships no header that declares them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));

namespace {

// The engine's default limit on one allocation: a larger one is a finding,
// since a reader must bound what it allocates by the bytes it was given.
constexpr size_t kMallocLimit = size_t(2048) << 20;

void CheckAllocationSize(const volatile void *, size_t size)
{
    if (size > kMallocLimit) {
        std::fprintf(stderr, "==ERROR: out-of-memory (malloc(%zu)) exceeds the limit of %zu bytes\n", size,
                     kMallocLimit);
        __sanitizer_print_stack_trace();
        std::abort();
    }
}

void IgnoreFree(const volatile void *) {}

bool IsFolder(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The regular files of a folder, in name order so a run is repeatable.
std::vector<std::string> FilesIn(const std::string &folder)
{
    std::vector<std::string> files;
    if (DIR *directory = opendir(folder.c_str())) {
        while (const dirent *entry = readdir(directory)) {
            const std::string path = folder + '/' + entry->d_name;
            struct stat status;
            if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
                files.push_back(path);
        }
        closedir(directory);
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool ReadFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.clear();
    uint8_t buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        if (IsFolder(path)) {
            const std::vector<std::string> files = FilesIn(path);
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            inputs.push_back(path);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "Usage: %s <file or folder>...: no input found\n", argc > 0 ? argv[0] : "fuzz");
        return 2;
    }
    __sanitizer_install_malloc_and_free_hooks(CheckAllocationSize, IgnoreFree);

    std::vector<uint8_t> bytes;
    for (const std::string &path : inputs) {
        if (!ReadFile(path, bytes)) {
            std::fprintf(stderr, "Cannot read %s\n", path.c_str());
            return 1;
        }
        std::fprintf(stderr, "Running: %s\n", path.c_str());
        // An exact-size copy, so that a read past the input's end is caught.
        const size_t size = bytes.size();
        uint8_t *copy = static_cast<uint8_t *>(std::malloc(size ? size : 1));
        if (size)
            std::memcpy(copy, bytes.data(), size);
        LLVMFuzzerTestOneInput(copy, size);
        std::free(copy);
    }
    std::fprintf(stderr, "Ran %zu inputs\n", inputs.size());
    return 0;
}
