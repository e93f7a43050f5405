// A Dorva solver stand-in, started as the program builds its runs:
//
//   fakesolver_dorva COUNT "--f inputfile[ --solve -load.path ./save/]"
//   fakesolver_dorva COUNT machinefile "--f inputfile[...]"   (the launcher)
//
// Built with FAKESOLVER_FENRO it is the Fenro stand-in, fakesolver_fenro:
// the same in every way but that it obeys "fenro.ins".
//
// It records its arguments and working directory in "fakesolver.args", one
// line each, then the working directory after "cwd ". It refuses (exit 2) a
// count that is no positive number, solver arguments of another form, and an
// input file that is missing or lacks the parallel section or a "--uns"
// section with a "-name". As the launcher it also refuses (exit 3) a machine
// file that is missing, holds a line not of the form "NAME slots=N" or whose
// slots do not add up to the count. A continued run needs the "save" entry of
// the first block (exit 4). It echoes its "--plot", "--log", "--uns" and
// "--bc" sections to "log/run.echo", the "$NAME" path macros of its "--def"
// lines expanded, each block with the "-prefix.cgns" of its results under
// "./plot/". It prints what it read ("sections" with the counts of "--uns",
// "--bc", "--plot" and "--log"), then one line per iteration, and keeps the
// table "log/convergence.log" with one row per iteration so far. With
// FAKESOLVER_RESULT_CGNS naming a CGNS file (or, without it, a file
// "result.cgns" in the working directory, as a remote run has no way to be
// given the variable), every iteration also leaves a copy of it as
// "plot/<first block>-t<iteration>.cgns" with the layout file of the same
// name listing it. When "dorva.ins"
// holds the line "stop" it writes save/<first block>.sav and ends with exit
// code 0. The pause between iterations is FAKESOLVER_INTERVAL_MS
// milliseconds (100 by default).

#include "fakesolvertext.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
using FakeSolverText::Trimmed;
#ifdef FAKESOLVER_FENRO
const char kProgramName[] = "fakesolver_fenro";
const char kInstructionFile[] = "fenro.ins";
#else
const char kProgramName[] = "fakesolver_dorva";
const char kInstructionFile[] = "dorva.ins";
#endif
const std::string kSolverArguments = "--f inputfile";
const std::string kContinueSuffix = " --solve -load.path ./save/";

struct SInput
{
    std::string firstBlock;
    int uns = 0;
    int bc = 0;
    int plot = 0;
    int log = 0;
    bool parallel = false;
    // The lines of the sections an echo file repeats.
    std::vector<std::string> echo;
    // "--def NAME VALUE", each value already expanded.
    std::map<std::string, std::string> macros;
};

int Refuse(int code, const std::string &why)
{
    std::fprintf(stderr, "%s: %s\n", kProgramName, why.c_str());
    return code;
}

bool PositiveNumber(const std::string &text, long *value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    *value = std::strtol(text.c_str(), nullptr, 10);
    return *value > 0;
}

// "$NAME" replaced by the macro's value, the longest name that is defined;
// a doubled slash the joining leaves ("./" + "/plot") becomes one.
std::string Expanded(const std::string &text, const std::map<std::string, std::string> &macros)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '$') {
            std::size_t end = i + 1;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            bool replaced = false;
            for (std::size_t length = end - i - 1; length > 0 && !replaced; --length) {
                const auto macro = macros.find(text.substr(i + 1, length));
                if (macro != macros.end()) {
                    out += macro->second;
                    i += 1 + length;
                    replaced = true;
                }
            }
            if (replaced)
                continue;
        }
        if (text[i] == '/' && !out.empty() && out.back() == '/') {
            ++i;
            continue;
        }
        out += text[i++];
    }
    return out;
}

bool ReadInput(const char *path, SInput *input)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    std::string section;
    bool echoed = false;
    while (std::getline(file, line)) {
        const std::string word = Trimmed(line);
        if (word.rfind("--", 0) == 0) {
            const std::string name = word.substr(0, word.find_first_of(" \t"));
            echoed = name == "--plot" || name == "--log" || name == "--uns" || name == "--bc";
            section = word.substr(0, word.find_first_of(" \t"));
            if (section == "--uns")
                ++input->uns;
            else if (section == "--bc")
                ++input->bc;
            else if (section == "--plot")
                ++input->plot;
            else if (section == "--log")
                ++input->log;
            else if (section == "--parallel")
                input->parallel = true;
            if (section == "--def") {
                std::istringstream words(word.substr(5));
                std::string name;
                std::string value;
                if (words >> name >> value)
                    input->macros[name] = Expanded(value, input->macros);
            }
        } else if (section == "--uns" && input->uns == 1 && word.rfind("-name ", 0) == 0 &&
                   input->firstBlock.empty()) {
            input->firstBlock = Trimmed(word.substr(6));
        }
        if (echoed && !word.empty() && word[0] != '!') {
            input->echo.push_back(word.rfind("--", 0) == 0 ? word : "\t" + Trimmed(Expanded(word, input->macros)));
            if (section == "--uns" && word.rfind("-name ", 0) == 0)
                input->echo.push_back("\t-prefix.cgns ./plot/" + Trimmed(word.substr(6)));
        }
    }
    return input->parallel && input->uns > 0 && !input->firstBlock.empty() &&
           input->firstBlock.find('/') == std::string::npos;
}

bool MachineFileHolds(long count)
{
    std::ifstream file("machinefile");
    if (!file)
        return false;
    long slots = 0;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string name;
        std::string slotWord;
        std::string rest;
        if (!(words >> name >> slotWord) || (words >> rest) || slotWord.rfind("slots=", 0) != 0)
            return false;
        long value = 0;
        if (!PositiveNumber(slotWord.substr(6), &value))
            return false;
        slots += value;
    }
    return slots == count;
}

bool SaysStop()
{
    std::ifstream file(kInstructionFile);
    std::string line;
    return file && std::getline(file, line) && line == "stop";
}

bool CopyFile(const std::string &from, const std::string &to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in && out;
}

// One row per iteration: the iteration and a residual that falls.
bool WriteConvergenceLog(long iterations)
{
    std::ofstream log("log/convergence.log", std::ios::trunc);
    log << "# -----  ------------\n# iter   Residual\n# -----  ------------\n";
    for (long n = 1; n <= iterations; ++n) {
        char row[64];
        std::snprintf(row, sizeof row, "%7ld  %12.5e\n", n, 1.0 / double(n));
        log << row;
    }
    return static_cast<bool>(log);
}

int IntervalMs()
{
    const char *text = std::getenv("FAKESOLVER_INTERVAL_MS");
    return text ? std::atoi(text) : 100;
}
} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    char directory[4096] = {};
    if (!getcwd(directory, sizeof directory - 1))
        return Refuse(2, "no working directory");
    {
        std::ofstream record("fakesolver.args", std::ios::trunc);
        for (const std::string &argument : arguments)
            record << argument << '\n';
        record << "cwd " << directory << '\n';
    }

    const bool launcher = arguments.size() == 3 && arguments[1] == "machinefile";
    if (arguments.size() != (launcher ? 3u : 2u))
        return Refuse(2, "expected a count and the solver's arguments");
    long count = 0;
    if (!PositiveNumber(arguments[0], &count))
        return Refuse(2, "the count is no positive number");
    const std::string &solverArguments = arguments.back();
    const bool continued = solverArguments == kSolverArguments + kContinueSuffix;
    if (solverArguments != kSolverArguments && !continued)
        return Refuse(2, "unknown solver arguments: " + solverArguments);
    if (launcher && !MachineFileHolds(count))
        return Refuse(3, "the machine file is missing or does not give the count");

    SInput input;
    if (!ReadInput("inputfile", &input))
        return Refuse(2, "the input file is missing or malformed");
    const std::string savePath = "save/" + input.firstBlock + ".sav";
    if (continued && access(savePath.c_str(), R_OK) != 0)
        return Refuse(4, "nothing to continue from: " + savePath);

    {
        std::ofstream echo("log/run.echo", std::ios::trunc);
        for (const std::string &line : input.echo)
            echo << line << '\n';
        if (!echo)
            return Refuse(5, "cannot write log/run.echo");
    }
    std::printf("sections uns=%d bc=%d plot=%d log=%d\n", input.uns, input.bc, input.plot, input.log);
    std::printf("%s %ld processes, block %s\n", continued ? "continuing" : "starting", count,
                input.firstBlock.c_str());
    std::fflush(stdout);
    const int interval = IntervalMs();
    for (long iteration = 1;; ++iteration) {
        std::printf("iteration %ld\n", iteration);
        std::fflush(stdout);
        if (!WriteConvergenceLog(iteration))
            return Refuse(5, "cannot write log/convergence.log");
        const char *variable = std::getenv("FAKESOLVER_RESULT_CGNS");
        const char *result = variable ? variable : (access("result.cgns", R_OK) == 0 ? "result.cgns" : nullptr);
        if (result) {
            const std::string step = input.firstBlock + "-t" + std::to_string(iteration);
            std::ofstream layout;
            if (CopyFile(result, "plot/" + step + ".cgns"))
                layout.open("plot/" + step + ".fvlayout", std::ios::trunc);
            layout << "FIELDVIEW LAYOUT 1\n" << step << ".cgns\n";
            if (!layout)
                return Refuse(5, "cannot write the results of " + step);
        }
        if (SaysStop()) {
            std::ofstream save(savePath, std::ios::trunc);
            save << "iterations " << iteration << '\n';
            return save ? 0 : Refuse(5, "cannot write " + savePath);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
    }
}
