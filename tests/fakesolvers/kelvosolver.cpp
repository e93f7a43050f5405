// A Kelvo solver stand-in, started in its run directory with the list the
// program builds for a run:
//
//   fakesolver_kelvo -f input_file [-sim load ./restart/] -parallel B C
//
// It records its arguments (one line each) and then "cwd " with its working
// directory in the file FAKEKELVO_RECORD names, when set. It refuses (exit 3)
// arguments of another form and (exit 2) an "input_file" that is missing or
// holds no "-zone newp3d" line. It reads the zone load lines ("?" in a path
// stands for a blank), their crops, and counts the "-bc", "-body",
// "-formation", "-vertex", "-phantom"/"-shape", "-chimera", "-p3d"/"-table"
// and "-log" lines. Then it writes "global.log": an "# Execution H-hour:"
// line, the set-up echo (what it read, with the topology and tolerance
// sections of its zones, each "-bc" line as a boundary-condition line, then
// the echo of its items (kelvosolverecho.cpp): overset settings with each
// zone's own settings and kill and revive boxes, phantoms and shapes with
// their zone lists, bodies with their zones and the vertices with the
// formation around each, the placement of formations, bodies and zones,
// envelopes with their subjects, overlaps, formation
// reference values, shape disturbances and legends, the solver settings
// (kelvosolversettings.cpp), then the "###### Out ######" section that
// repeats its outputs and logs and, for a "-sim load.threads N" line, "##### Maximal thread load : N"), the
// "##### Execution #####" banner, and one line per iteration; a continued
// run appends a second execution and goes on from the step it stopped at.
// It prints one line per iteration. After each iteration it reads
// "kelvo.ins" when the file changed since the start or its last read (so an
// instruction file a previous run left behind is not obeyed), prints each
// line as "instruction: LINE", writes a result step of every "-p3d" output
// for a line "p3d", and for a line "stop" writes "restart/fake.load" (its
// zone count and last step) and ends with exit code 0; so it does after
// FAKEKELVO_ITERATIONS iterations (1000 by default), one step each. The
// pause between iterations is FAKEKELVO_INTERVAL_MS milliseconds (100 by
// default).
//
// Besides the echo it writes, in the run directory:
// - per "-log NAME PERIOD" block, "NAME.log": at each execution's start a
//   header block ("#!" line, three title lines with "Step" and each entry's
//   parameter over its "@scope", a ruler of one run of dashes per column,
//   runs one blank apart), then one row per step: the step and, for entry e
//   (0-based), step * (e + 1) / 8 with three decimals, marked "*" on every
//   third step. A log named "global" is not written (its file is the echo).
// - per "-p3d NAME node|cell ..." output, at the steps its time word gives
//   ("0, end, N": every N steps; "end": the last; "start": the first), with
//   one block per zone box of its scopes (cells: one fewer per direction):
//   "xyzb"/"xyz" the zones' grid points ("NAME-STEP.xyzb", blanking all 1;
//   node outputs only), "q" a Q file ("NAME-STEP.q"), other functions a
//   function file with its name file ("NAME-STEP.f", ".nam"; separated:
//   "NAME-FUNCTION_STEP"); "do.overwrite" drops the step from the names.
//   Binary PLOT3D, 3-D, multi-block, 4-byte markers, double precision, or
//   single when FAKEKELVO_PRECISION is "single". Value
//   of component c at point n (i fastest, 0-based) of block b:
//   10000 * step + 1000 * b + 100 * c + n. A "vorna.err" function holds
//   integer words (64-bit, or 32-bit in single precision): 0, and
//   (1 << 14) | (1 << 3) at the cell
//   FAKEKELVO_ERROR_CELL names ("Zone:i,j,k"). "-table" outputs are only
//   echoed.
// - per zone that a "-force" integrator names, "ZONE.force" (raw, this
//   machine's byte order: per subject face, I, J, K of the window's first
//   corner, N, S = N / 4, Sq = S * S, then N polygons of a vertex count and
//   x, y, z doubles) and "ZONE.force.fmt" (per polygon a "#" label line, its
//   "[x, y, z]" lines and an empty line); one quadrilateral per cell face of
//   the window, corners from the zone's grid.

#include "fakesolvertext.h"
#include "kelvosolveroutputs.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "kelvosolverecho.h"

namespace
{
struct SKelvoZone
{
    std::string name;
    std::string gridFile;
    long block = 0; // 1-based, as the input file counts
    long crop[6] = {0, 0, 0, 0, 0, 0};
    bool cropped = false;
    // Its "-bc" lines as read.
    std::vector<std::string> bcLines;
};

struct SKelvoInput
{
    std::vector<SKelvoZone> zones;
    // Lines per keyword ("-bc", "-body", ...), in the order first met.
    std::vector<std::pair<std::string, int>> counts;
    // Every line but comments, trimmed, for the echo of the items.
    std::vector<std::string> lines;
};

int RefuseRun(int code, const std::string &why)
{
    std::fprintf(stderr, "fakesolver_kelvo: %s\n", why.c_str());
    return code;
}

long EnvironmentNumber(const char *name, long fallback)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (*end == '\0' && value >= 0) ? value : fallback;
}

// "-bc jmin noslip not.force i = 2,10" on a zone of 11 x 5 x 3 points
// echoed as "#   jmin ; i = 2,10 ; k = 1,3 ; noslip, not.force": both
// directions across the face, whole where the input gives no range.
std::string BoundaryConditionEcho(const std::string &text, const long dims[3])
{
    std::istringstream words(text);
    std::string keyword;
    std::string face;
    words >> keyword >> face;
    std::string rest;
    std::getline(words, rest);
    rest = " " + rest;
    static const std::regex range(R"(\s([ijk])\s*=\s*(\d+)\s*,\s*(\d+))");
    std::string options = rest;
    std::map<char, std::string> ranges;
    std::smatch match;
    std::string::const_iterator from = rest.cbegin();
    bool first = true;
    while (std::regex_search(from, rest.cend(), match, range)) {
        if (first)
            options = std::string(rest.cbegin(), match[0].first);
        first = false;
        ranges[match[1].str()[0]] = match[2].str() + "," + match[3].str();
        from = match[0].second;
    }
    std::istringstream optionWords(options);
    std::string joined;
    std::string word;
    while (optionWords >> word)
        joined += (joined.empty() ? "" : ", ") + word;
    // A periodic or O-mesh condition names a direction, echoed as its
    // minimum face.
    if (face.size() == 4 && face.compare(1, 3, "dim") == 0)
        face = face.substr(0, 1) + "min";
    std::string line = "#   " + face;
    const char own = face.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(face[0])));
    for (int d = 0; d < 3; ++d) {
        const char letter = static_cast<char>('i' + d);
        if (letter == own)
            continue;
        const auto given = ranges.find(letter);
        line += std::string(" ; ") + letter + " = " +
                (given != ranges.end() ? given->second : "1," + std::to_string(dims[d]));
    }
    return line + " ; " + joined;
}

void Count(SKelvoInput *input, const std::string &keyword)
{
    for (auto &entry : input->counts) {
        if (entry.first == keyword) {
            ++entry.second;
            return;
        }
    }
    input->counts.emplace_back(keyword, 1);
}

bool ReadKelvoInput(const char *path, SKelvoInput *input)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        const std::string text = FakeSolverText::Trimmed(line);
        if (text.empty() || text[0] == '#')
            continue;
        input->lines.push_back(text);
        if (text[0] != '-')
            continue;
        std::istringstream words(text);
        std::string keyword;
        std::string verb;
        words >> keyword >> verb;
        if (keyword == "-zone" && verb == "newp3d") {
            SKelvoZone zone;
            words >> zone.gridFile >> zone.block >> zone.name;
            for (char &c : zone.gridFile) {
                if (c == '?')
                    c = ' ';
            }
            input->zones.push_back(zone);
        } else if (keyword == "-zone" && verb == "crop" && !input->zones.empty()) {
            SKelvoZone &zone = input->zones.back();
            zone.cropped = true;
            for (long &value : zone.crop)
                words >> value;
        } else if (keyword == "-bc" || keyword == "-body" || keyword == "-formation" || keyword == "-vertex" ||
                   keyword == "-phantom" || keyword == "-shape" || keyword == "-chimera" || keyword == "-p3d" ||
                   keyword == "-table" || keyword == "-log") {
            Count(input, keyword);
            if (keyword == "-bc" && !input->zones.empty())
                input->zones.back().bcLines.push_back(text);
        }
    }
    return !input->zones.empty();
}

// The dimensions of a block of a binary PLOT3D grid file with 4-byte
// markers (multi-block, 3-D); zeros when it cannot be read.
void ReadBlockDimensions(const std::string &path, long block, long dims[3])
{
    dims[0] = dims[1] = dims[2] = 0;
    std::ifstream file(path, std::ios::binary);
    std::int32_t words[3] = {0, 0, 0};
    if (!file.read(reinterpret_cast<char *>(words), 12) || words[0] != 4 || words[1] < block || block < 1)
        return;
    const std::int32_t blocks = words[1];
    std::int32_t marker = 0;
    if (!file.read(reinterpret_cast<char *>(&marker), 4) || marker != blocks * 12)
        return;
    file.seekg(std::streamoff(12) * (block - 1), std::ios::cur);
    if (!file.read(reinterpret_cast<char *>(words), 12))
        return;
    for (int n = 0; n < 3; ++n)
        dims[n] = words[n];
}

std::string ExecutionHour()
{
    const std::time_t now = std::time(nullptr);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
    return text;
}

void WriteSetUpEcho(std::ofstream &log, const SKelvoInput &input, bool continued, const CFakeKelvoOutputs &outputs)
{
    log << "# Execution H-hour: " << ExecutionHour() << (continued ? " (continued)" : "") << "\n";
    log << "#------------------------------------------------------------\n";
    log << "# Input read: " << input.zones.size() << " zones";
    for (const auto &entry : input.counts)
        log << ", " << entry.first << " " << entry.second;
    log << "\n";
    log << "############# boundary conditions and grid topology #############\n";
    std::vector<KelvoEcho::SZoneSize> sizes;
    for (const SKelvoZone &zone : input.zones) {
        long dims[3];
        ReadBlockDimensions(zone.gridFile, zone.block, dims);
        if (zone.cropped) {
            for (int n = 0; n < 3; ++n)
                dims[n] = zone.crop[2 * n + 1] - zone.crop[2 * n] + 1;
        }
        sizes.push_back({zone.name, {dims[0], dims[1], dims[2]}});
        log << "# zone " << zone.name << "\n";
        log << "# zone size: " << dims[0] << " x " << dims[1] << " x " << dims[2] << "\n";
        log << "# grid file: " << zone.gridFile << ":" << zone.block << "\n";
        for (const std::string &line : zone.bcLines)
            log << BoundaryConditionEcho(line, dims) << "\n";
    }
    log << "#################################################################\n";
    log << "######## Tolerances #######\n";
    for (const SKelvoZone &zone : input.zones)
        log << "# zone: " << zone.name << "; detect tolerance: 1e-08; chimera tolerance: default\n";
    log << "#################################################################\n";
    KelvoEcho::WriteItemSections(log, input.lines, sizes);
    KelvoEcho::WriteSettingsSections(log, input.lines);
    outputs.WriteEcho(log);
    // The thread limit of "-sim load.threads N", as the solver reports it.
    for (const std::string &line : input.lines) {
        const std::vector<std::string> words = FakeSolverText::Words(line);
        if (words.size() >= 3 && words[0] == "-sim" && words[1] == "load.threads") {
            log << "##### Maximal thread load : " << words[2] << "\n";
            break;
        }
    }
    log << "##### Execution #####\n";
}

// What identifies one version of the instruction file.
struct SKelvoInstructionFile
{
    bool exists = false;
    long long inode = 0;
    long long size = 0;
    long long seconds = 0;
    long long nanoseconds = 0;
    std::string content;

    bool operator==(const SKelvoInstructionFile &other) const
    {
        return exists == other.exists && inode == other.inode && size == other.size && seconds == other.seconds &&
               nanoseconds == other.nanoseconds && content == other.content;
    }
};

SKelvoInstructionFile ReadInstructionFile()
{
    SKelvoInstructionFile file;
    struct stat info;
    if (stat("kelvo.ins", &info) != 0)
        return file;
    file.exists = true;
    file.inode = static_cast<long long>(info.st_ino);
    file.size = static_cast<long long>(info.st_size);
    file.seconds = static_cast<long long>(info.st_mtim.tv_sec);
    file.nanoseconds = static_cast<long long>(info.st_mtim.tv_nsec);
    std::ifstream in("kelvo.ins", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    file.content = bytes.str();
    return file;
}

struct SKelvoInstructions
{
    bool stop = false;
    bool dump = false;
};

// The instructions of a file that changed since it was last seen, each line
// echoed; none when it did not change.
SKelvoInstructions TakeInstructions(SKelvoInstructionFile *seen)
{
    SKelvoInstructions taken;
    const SKelvoInstructionFile now = ReadInstructionFile();
    if (now == *seen)
        return taken;
    *seen = now;
    std::istringstream lines(now.content);
    std::string line;
    while (std::getline(lines, line)) {
        std::printf("instruction: %s\n", line.c_str());
        const std::string text = FakeSolverText::Trimmed(line);
        if (text == "stop")
            taken.stop = true;
        else if (text == "p3d")
            taken.dump = true;
    }
    std::fflush(stdout);
    return taken;
}
} // namespace

int main(int argc, char **argv)
{
    // Taken before anything else, so that an instruction written once the
    // run shows signs of life counts as new.
    SKelvoInstructionFile seen = ReadInstructionFile();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const char *record = std::getenv("FAKEKELVO_RECORD")) {
        std::ofstream out(record);
        for (const std::string &argument : arguments)
            out << argument << "\n";
        char directory[4096] = {0};
        out << "cwd " << (getcwd(directory, sizeof directory - 1) ? directory : "") << "\n";
    }

    bool continued = false;
    std::size_t next = 0;
    if (arguments.size() < 2 || arguments[0] != "-f" || arguments[1] != "input_file")
        return RefuseRun(3, "expected -f input_file");
    next = 2;
    if (arguments.size() > next && arguments[next] == "-sim") {
        if (arguments.size() < next + 3 || arguments[next + 1] != "load" || arguments[next + 2] != "./restart/")
            return RefuseRun(3, "expected -sim load ./restart/");
        continued = true;
        next += 3;
    }
    if (arguments.size() != next + 3 || arguments[next] != "-parallel")
        return RefuseRun(3, "expected -parallel BOARDS CORES");

    SKelvoInput input;
    if (!ReadKelvoInput("input_file", &input))
        return RefuseRun(2, "input_file is missing or loads no zone (-zone newp3d)");

    CFakeKelvoOutputs outputs;
    for (const SKelvoZone &zone : input.zones)
        outputs.AddZone(zone.name, zone.gridFile, zone.block, zone.cropped ? zone.crop : nullptr);
    outputs.ReadDeclarations("input_file");

    std::ofstream log("global.log", continued ? std::ios::app : std::ios::trunc);
    if (!log)
        return RefuseRun(2, "cannot write global.log");
    WriteSetUpEcho(log, input, continued, outputs);
    log.flush();
    std::printf("fakesolver_kelvo: %zu zones\n", input.zones.size());
    std::fflush(stdout);

    const long interval = EnvironmentNumber("FAKEKELVO_INTERVAL_MS", 100);
    const long iterations = EnvironmentNumber("FAKEKELVO_ITERATIONS", 1000);
    const long firstStep = continued ? FakeKelvoResumedStep() : 0;
    long step = firstStep;
    outputs.BeginExecution(firstStep);
    for (long iteration = 1; iteration <= iterations; ++iteration) {
        std::printf("iteration %ld residual %g\n", iteration, 1.0 / double(iteration));
        std::fflush(stdout);
        log << "iteration " << iteration << "\n";
        log.flush();
        const SKelvoInstructions taken = TakeInstructions(&seen);
        outputs.EndStep(++step, taken.stop || iteration == iterations, taken.dump);
        if (taken.stop)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
    }
    std::ofstream restart("restart/fake.load");
    if (!restart)
        return RefuseRun(4, "cannot write restart/fake.load");
    restart << "zones " << input.zones.size() << "\n";
    restart << "step " << step << "\n";
    return 0;
}
