#include "testregistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, VornaTest::EntryFunction> &Entries()
{
    static std::map<std::string, VornaTest::EntryFunction> entries;
    return entries;
}

// "…/tests/core/tst_datapack.cpp" → "datapack"
std::string NameOfSource(const char *sourceFile)
{
    std::string name(sourceFile);
    const std::string::size_type slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name.compare(0, 4, "tst_") == 0)
        name.erase(0, 4);
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool VornaTest::RegisterEntry(const char *sourceFile, EntryFunction entry)
{
    const std::string name = NameOfSource(sourceFile);
    if (!Entries().emplace(name, entry).second) {
        std::fprintf(stderr, "Two test classes are registered as \"%s\"\n", name.c_str());
        std::abort();
    }
    return true;
}

// tst_<area> <name> [Qt Test arguments]: runs the test class of tst_<name>.cpp.
int main(int argc, char **argv)
{
    const auto found = argc >= 2 ? Entries().find(argv[1]) : Entries().end();
    if (found == Entries().end()) {
        std::fprintf(stderr, "Usage: %s <test> [Qt Test arguments]\nTests:\n", argc > 0 ? argv[0] : "tst");
        for (const auto &entry : Entries())
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    // The class runs under the name it had as an executable of its own
    // (tst_<area>_<name>), which its application name and output follow.
    std::string self = std::string(argv[0]) + '_' + found->first;
    std::vector<char *> arguments(argv + 1, argv + argc);
    arguments[0] = &self[0];
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}
