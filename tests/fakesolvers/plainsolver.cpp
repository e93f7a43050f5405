// A solver stand-in that runs until told to stop: it prints its pid, its
// working directory and the words after "--", then numbered lines, and ends
// with exit code 0 when its instruction file says "stop".
//
//   fakesolver_plain [--lines N] [--interval-ms MS] [--instructions FILE]
//                    [--ignore-term] [--ignore-closed-output] [--tail TEXT]
//                    [-- WORD...]
//
// --lines N: stop by itself after N lines (0, the default: never).
// --interval-ms MS: the pause after each line (100 by default).
// --instructions FILE: the instruction file ("solver.ins" in the working
//   directory by default), read after every line that has a pause.
// --ignore-term: TERM does not end it (KILL does).
// --ignore-closed-output: nor does writing after its reader went away, as
//   with a solver that writes its log to a file.
// --tail TEXT: printed last, without a line end.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
bool SaysStop(const std::string &path)
{
    std::ifstream file(path);
    std::string word;
    return file && (file >> word) && word == "stop";
}

int Usage(const char *problem)
{
    std::fprintf(stderr, "fakesolver_plain: %s\n", problem);
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    long long lines = 0;
    long long intervalMs = 100;
    std::string instructions = "solver.ins";
    std::string tail;
    bool hasTail = false;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--") {
            words.assign(argv + i + 1, argv + argc);
            break;
        } else if (option == "--lines" && hasValue) {
            lines = std::atoll(argv[++i]);
        } else if (option == "--interval-ms" && hasValue) {
            intervalMs = std::atoll(argv[++i]);
        } else if (option == "--instructions" && hasValue) {
            instructions = argv[++i];
        } else if (option == "--tail" && hasValue) {
            tail = argv[++i];
            hasTail = true;
        } else if (option == "--ignore-term") {
            std::signal(SIGTERM, SIG_IGN);
        } else if (option == "--ignore-closed-output") {
            std::signal(SIGPIPE, SIG_IGN);
        } else {
            return Usage(("unknown option " + option).c_str());
        }
    }
    // Each line leaves at once, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::printf("solver pid %ld\n", static_cast<long>(getpid()));
    std::vector<char> directory(4096, '\0');
    std::printf("solver cwd %s\n", getcwd(directory.data(), directory.size()) ? directory.data() : "?");
    for (const std::string &word : words)
        std::printf("arg [%s]\n", word.c_str());

    for (long long n = 1; lines == 0 || n <= lines; ++n) {
        std::printf("line %lld\n", n);
        if (intervalMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
            if (SaysStop(instructions)) {
                std::printf("stopping\n");
                break;
            }
        }
    }
    if (hasTail)
        std::fputs(tail.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}
