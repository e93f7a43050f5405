/*
 * Imitates a flow solver's output side: it takes zones and an input file's declarations, then
 * writes an echo, logs, PLOT3D results and force polygons whose numbers follow simple formulas, so
 * a reader of the files can predict them. AddZone has to come before ReadDeclarations, because
 * declared zone names are resolved there to indices into m_zones and lines naming unknown zones
 * are dropped. WriteEcho reports what was understood, BeginExecution writes log titles, start
 * outputs and force files, and EndStep adds log rows and the results due. Results, echo and
 * function files share OutputBlocks, so their blocks agree in order and size. Environment
 * variables choose the precision and the flagged cell.
 */
#include "kelvosolveroutputs.h"

#include "fakesolvertext.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
using FakeSolverText::Words;
using SZone = CFakeKelvoOutputs::SZone;
using SScope = CFakeKelvoOutputs::SScope;
using SOutput = CFakeKelvoOutputs::SOutput;

// Both log helpers put one blank ahead of this width, so a normal column takes 15 characters.
// Titles and values share it, which keeps them aligned.
constexpr int kLogColumnWidth = 14;
// Flags of the error word the stand-in reports at FAKEKELVO_ERROR_CELL: one
// shown code and one that no selectable shows.
constexpr std::uint64_t kErrorWord = (std::uint64_t(1) << 14) | (std::uint64_t(1) << 3);

bool IsOverwriteWord(const std::string &word)
{
    return word == "do" || word == "do.overwrite" || word == "do.solution" || word == "do.all";
}

// A log or output name the stand-in may use as a file name in its run
// directory; "global" is the echo's own.
bool IsOwnFileName(const std::string &name)
{
    // BeginExecution, EndStep and WriteResults skip a log, zone or output whose name is refused
    // here without reporting it; WriteEcho still lists the output or log.
    return !name.empty() && name != "global" && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Reads the "i = 2,5" ranges of a line into lo and hi (1-based, per axis).
void ReadRanges(const std::string &text, long lo[3], long hi[3])
{
    // An axis the line does not name, or whose two numbers do not parse, keeps the caller's
    // values, so callers set their defaults in lo and hi first. With "Wing i = 2,5" the i axis
    // becomes 2 to 5 while j and k stay as they were.
    for (int axis = 0; axis < 3; ++axis) {
        const char letter = static_cast<char>('i' + axis);
        for (std::size_t at = 0; (at = text.find(letter, at)) != std::string::npos; ++at) {
            // The letter counts only as a word of its own followed by "=", so the i inside a zone
            // name such as "Wing" is passed over and the search goes on behind it.
            const bool wordStart = at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t';
            std::size_t next = text.find_first_not_of(' ', at + 1);
            if (!wordStart || next == std::string::npos || text[next] != '=')
                continue;
            long first = 0;
            long second = 0;
            if (std::sscanf(text.c_str() + next + 1, " %ld , %ld", &first, &second) == 2) {
                lo[axis] = first;
                hi[axis] = second;
            }
            break;
        }
    }
}

// The coordinates of a block of a binary PLOT3D grid file (3-D, multi-block,
// 4-byte markers, single or double precision, with or without blanking).
bool ReadGridBlock(const std::string &path, long block, long dims[3], std::vector<double> xyz[3])
{
    // Returns false before touching dims and xyz if the headers do not fit, the block number is
    // out of range or the block has no points. A file that ends inside the wanted block also
    // returns false, but by then dims and xyz are filled.
    std::ifstream file(path, std::ios::binary);
    std::int32_t header[3] = {0, 0, 0};
    // The twelve bytes are a whole record: its opening marker, which must be 4, the block count,
    // and the closing marker. Block numbers are 1-based.
    if (!file.read(reinterpret_cast<char *>(header), 12) || header[0] != 4 || block < 1 || header[1] < block)
        return false;
    const std::int32_t blocks = header[1];
    std::int32_t marker = 0;
    // Three 4-byte counts per block make the next record 12 bytes per block, so a two-block file
    // must show 24 here. A file with another layout or byte order fails this test.
    if (!file.read(reinterpret_cast<char *>(&marker), 4) || marker != blocks * 12)
        return false;
    std::vector<std::int32_t> all(static_cast<std::size_t>(blocks) * 3);
    if (!file.read(reinterpret_cast<char *>(all.data()), std::streamsize(all.size() * 4)))
        return false;
    // Steps over the closing marker of the dimensions record, so that the loop starts on the
    // opening marker of the first block.
    file.seekg(4, std::ios::cur);
    for (long b = 0; b < block; ++b) {
        std::int32_t record = 0;
        if (!file.read(reinterpret_cast<char *>(&record), 4))
            return false;
        if (b + 1 < block) {
            // Skips the block's data plus its closing marker; the opening marker has been read
            // already.
            file.seekg(std::streamoff(record) + 4, std::ios::cur);
            continue;
        }
        const long points = long(all[size_t(b) * 3]) * all[size_t(b) * 3 + 1] * all[size_t(b) * 3 + 2];
        if (points <= 0)
            return false;
        // The record length gives the precision: three doubles are 24 bytes a point, or 28 with a
        // 4-byte blanking integer, against 12 or 16 in single precision. For 10 points, 240 or 280
        // bytes mean double. Blanking follows the coordinates, so it can stay unread.
        const bool isDouble = record == points * 24 || record == points * 28;
        for (int a = 0; a < 3; ++a) {
            dims[a] = all[size_t(b) * 3 + size_t(a)];
            xyz[a].resize(size_t(points));
            for (long n = 0; n < points; ++n) {
                if (isDouble) {
                    double value = 0.0;
                    file.read(reinterpret_cast<char *>(&value), 8);
                    xyz[a][size_t(n)] = value;
                } else {
                    float value = 0.0f;
                    file.read(reinterpret_cast<char *>(&value), 4);
                    xyz[a][size_t(n)] = value;
                }
            }
        }
        return bool(file);
    }
    return false;
}

// Binary writing in this machine's byte order, with 4-byte record markers
// around the records of the PLOT3D files; reals and words in single
// precision when FAKEKELVO_PRECISION is "single".
class CRecordFile
{
public:
    explicit CRecordFile(const std::string &path)
        : m_file(path, std::ios::binary | std::ios::trunc), m_single(IsSinglePrecision())
    {
    }
    // A record is collected in memory because its length has to be written ahead of its data.
    // Begin drops the previous record, so End or Plain must come before the next Begin.
    void Begin() { m_record.clear(); }
    void Int(std::int32_t value) { Raw(&value, 4); }
    void Word(std::int64_t value)
    {
        // The narrowing keeps a word the same size as a single-precision real, so both can stand
        // in one record. kErrorWord uses bits 14 and 3, which makes 16392, and so survives it.
        if (m_single)
            Int(static_cast<std::int32_t>(value));
        else
            Raw(&value, 8);
    }
    void Real(double value)
    {
        if (m_single) {
            const auto single = static_cast<float>(value);
            Raw(&single, 4);
        } else {
            Raw(&value, 8);
        }
    }
    // The force files are double precision whatever the results are.
    void Double(double value) { Raw(&value, 8); }
    void End()
    {
        // The markers hold the data's byte count without the markers themselves, and the same
        // number closes the record so that a reader can check it or step backwards.
        const auto size = static_cast<std::int32_t>(m_record.size());
        m_file.write(reinterpret_cast<const char *>(&size), 4);
        m_file.write(m_record.data(), std::streamsize(m_record.size()));
        m_file.write(reinterpret_cast<const char *>(&size), 4);
    }
    // Without markers.
    void Plain() { m_file.write(m_record.data(), std::streamsize(m_record.size())); }

private:
    void Raw(const void *data, std::size_t size)
    {
        const char *bytes = static_cast<const char *>(data);
        m_record.insert(m_record.end(), bytes, bytes + size);
    }
    static bool IsSinglePrecision()
    {
        // Read once for each file when it is opened, so a file does not change precision halfway.
        // A missing variable or another word means double.
        const char *text = std::getenv("FAKEKELVO_PRECISION");
        return text && std::strcmp(text, "single") == 0;
    }
    std::ofstream m_file;
    bool m_single = false;
    std::vector<char> m_record;
};

// One block of an output: a box of a zone in the zone's own indices.
struct SOutputBlock
{
    // The zone is an index into the zone list. Bounds are 1-based and inclusive on both ends, so 2
    // to 5 counts 4 points.
    int zone = 0;
    long lo[3] = {1, 1, 1};
    long hi[3] = {1, 1, 1};
    long Count(int axis) const { return hi[axis] - lo[axis] + 1; }
    long Points() const { return Count(0) * Count(1) * Count(2); }
};

std::vector<SOutputBlock> OutputBlocks(const SOutput &output, const std::vector<SZone> &zones)
{
    // Blocks come out scope by scope and, within a scope, in zone order. A zone covered by two
    // scopes gives two blocks. The position in this list is the block number that ResultValue
    // works with.
    std::vector<SOutputBlock> blocks;
    const long less = output.cells ? 1 : 0;
    for (const SScope &scope : output.scopes) {
        for (int z = 0; z < int(zones.size()); ++z) {
            // A negative scope zone stands for the whole zone list, which is how a "global" line
            // is kept.
            if (scope.zone >= 0 && scope.zone != z)
                continue;
            SOutputBlock block;
            block.zone = z;
            for (int a = 0; a < 3; ++a) {
                block.lo[a] = scope.ranged ? scope.lo[a] : 1;
                // Cells number one less than points along an axis, but a zone with a single plane
                // still gets one layer: 5 x 4 x 1 points give 4 x 3 x 1 cells. A declared range is
                // taken as written and is not reduced for cells.
                block.hi[a] = scope.ranged ? scope.hi[a] : std::max(1L, zones[size_t(z)].dims[a] - less);
            }
            blocks.push_back(block);
        }
    }
    return blocks;
}

// The value the stand-in gives component c at point n (0-based, i fastest)
// of block b at a step: exact in double precision for small blocks.
double ResultValue(long step, int block, int component, long point)
{
    // Step 2, block 1, component 3, point 4 gives 21304, so a misplaced value shows where it came
    // from. The digits start to overlap at point 100: component 0 at point 100 equals component 1
    // at point 0.
    return 10000.0 * double(step) + 1000.0 * block + 100.0 * component + double(point);
}

// "Wing:2,3,1" from FAKEKELVO_ERROR_CELL: the zone name and the cell.
bool ErrorCell(std::string *zone, long cell[3])
{
    // A true result means that both the zone and the three cell numbers were read. The zone may be
    // set even when the cell does not parse, so callers have to go by the result.
    const char *text = std::getenv("FAKEKELVO_ERROR_CELL");
    if (!text)
        return false;
    const std::string value(text);
    const auto colon = value.find(':');
    if (colon == std::string::npos)
        return false;
    *zone = value.substr(0, colon);
    return std::sscanf(value.c_str() + colon + 1, "%ld,%ld,%ld", &cell[0], &cell[1], &cell[2]) == 3;
}

std::string ResultBaseName(const SOutput &output, const std::string &middle, long step)
{
    std::string name = output.name + middle;
    // With "do.overwrite" the name has no step, so a later write replaces the earlier file.
    // Otherwise output "surf" at step 12 becomes "surf-12", and with the middle "-cp" it becomes
    // "surf-cp_12".
    if (output.overwrite != "do.overwrite")
        name += (middle.empty() ? "-" : "_") + std::to_string(step);
    return name;
}

void WriteHeaderRecords(CRecordFile &file, const std::vector<SOutputBlock> &blocks, int values)
{
    // The first record holds the block count, the second the three point counts of each block.
    // Function files add the number of functions as a fourth integer; grid and q files pass 0 to
    // leave it out.
    file.Begin();
    file.Int(std::int32_t(blocks.size()));
    file.End();
    file.Begin();
    for (const SOutputBlock &block : blocks) {
        for (int a = 0; a < 3; ++a)
            file.Int(std::int32_t(block.Count(a)));
        if (values > 0)
            file.Int(values);
    }
    file.End();
}

void WriteGridFile(const std::string &path, const std::vector<SOutputBlock> &blocks,
                   const std::vector<SZone> &zones, bool blanking)
{
    CRecordFile file(path);
    WriteHeaderRecords(file, blocks, 0);
    for (const SOutputBlock &block : blocks) {
        const SZone &zone = zones[size_t(block.zone)];
        file.Begin();
        for (int a = 0; a < 3; ++a) {
            for (long k = block.lo[2]; k <= block.hi[2]; ++k) {
                for (long j = block.lo[1]; j <= block.hi[1]; ++j) {
                    for (long i = block.lo[0]; i <= block.hi[0]; ++i) {
                        // Turns the box's 1-based zone indices into a position in the whole zone's
                        // points. In a zone of 5 x 4 x 3 points, (2, 3, 1) lands on 1 + 5 * 2 =
                        // 11. Points the grid did not supply are written as 0.
                        const long n = (i - 1) + zone.dims[0] * ((j - 1) + zone.dims[1] * (k - 1));
                        file.Real(n < long(zone.xyz[a].size()) ? zone.xyz[a][size_t(n)] : 0.0);
                    }
                }
            }
        }
        if (blanking) {
            // Blanking values stay 4-byte integers in either precision and follow the coordinates
            // in the same record; 1 marks a point as in use.
            for (long n = 0; n < block.Points(); ++n)
                file.Int(1);
        }
        file.End();
    }
}

void WriteQFile(const std::string &path, const std::vector<SOutputBlock> &blocks, long step)
{
    CRecordFile file(path);
    WriteHeaderRecords(file, blocks, 0);
    for (int b = 0; b < int(blocks.size()); ++b) {
        file.Begin();
        // In a PLOT3D q file a record of four reals precedes the solution of each block. The
        // fourth is the time, and the step number stands in for it.
        file.Real(0.5);
        file.Real(0.0);
        file.Real(1.0e6);
        file.Real(double(step));
        file.End();
        file.Begin();
        for (int c = 0; c < 5; ++c) {
            for (long n = 0; n < blocks[size_t(b)].Points(); ++n)
                file.Real(ResultValue(step, b, c, n));
        }
        file.End();
    }
}

bool IsErrorFunction(const std::string &name)
{
    // Compares in lower case and accepts the text anywhere in the name, so prefixes and suffixes
    // around it do not matter.
    std::string lower = name;
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("vorna.err") != std::string::npos;
}

// A function file of the functions with its name file.
void WriteFunctionFiles(const std::string &baseName, const std::vector<std::string> &functions,
                        const std::vector<SOutputBlock> &blocks, const std::vector<SZone> &zones, long step)
{
    // The name file lists one function per line in the order of the components in the .f file,
    // which is what ties a name to its values.
    std::ofstream names(baseName + ".nam", std::ios::trunc);
    for (const std::string &function : functions)
        names << function << "\n";
    std::string errorZone;
    long errorCell[3] = {0, 0, 0};
    const bool flagged = ErrorCell(&errorZone, errorCell);
    CRecordFile file(baseName + ".f");
    WriteHeaderRecords(file, blocks, int(functions.size()));
    for (int b = 0; b < int(blocks.size()); ++b) {
        const SOutputBlock &block = blocks[size_t(b)];
        file.Begin();
        // The component number is the place in the list passed in. When functions are written
        // separately the list has one entry, so each of those files starts again at component 0.
        for (int c = 0; c < int(functions.size()); ++c) {
            const bool isError = IsErrorFunction(functions[size_t(c)]);
            long n = 0;
            for (long k = block.lo[2]; k <= block.hi[2]; ++k) {
                for (long j = block.lo[1]; j <= block.hi[1]; ++j) {
                    // n counts through the box from 0, while i, j and k are the zone's own
                    // indices. It advances in the loop header so that the early continue below
                    // still counts the point.
                    for (long i = block.lo[0]; i <= block.hi[0]; ++i, ++n) {
                        if (!isError) {
                            file.Real(ResultValue(step, b, c, n));
                            continue;
                        }
                        // Error words are integers in the place of a value.
                        const bool here = flagged && zones[size_t(block.zone)].name == errorZone &&
                                          i == errorCell[0] && j == errorCell[1] && k == errorCell[2];
                        file.Word(here ? std::int64_t(kErrorWord) : 0);
                    }
                }
            }
        }
        file.End();
    }
}

void WriteResults(const SOutput &output, const std::vector<SZone> &zones, long step)
{
    // Other kinds are parsed and echoed but produce no file here.
    if (output.kind != "p3d")
        return;
    const std::vector<SOutputBlock> blocks = OutputBlocks(output, zones);
    if (blocks.empty() || !IsOwnFileName(output.name))
        return;
    const std::string base = ResultBaseName(output, std::string(), step);
    std::vector<std::string> functions;
    for (const std::string &function : output.functions) {
        // Grid and q names get files of their own, with or without "combined.fn". What is left
        // over is collected as functions. A grid holds node coordinates, so a cell output leaves
        // it out.
        if (function == "xyzb" || function == "xyz") {
            if (!output.cells)
                WriteGridFile(base + "." + function, blocks, zones, function == "xyzb");
        } else if (function == "q") {
            WriteQFile(base + ".q", blocks, step);
        } else {
            functions.push_back(function);
        }
    }
    if (functions.empty())
        return;
    if (output.combined) {
        WriteFunctionFiles(base, functions, blocks, zones, step);
        return;
    }
    // Every function gets its own pair of .f and .nam files, with the function's name worked into
    // the file name.
    for (const std::string &function : functions)
        WriteFunctionFiles(ResultBaseName(output, "-" + function, step), {function}, blocks, zones, step);
}

std::string LogCell(const std::string &text)
{
    char cell[64];
    // Right-aligned for values. The width is a minimum, so longer text pushes the columns behind
    // it to the right, and the buffer cuts a cell at 63 characters.
    std::snprintf(cell, sizeof cell, " %*s", kLogColumnWidth, text.c_str());
    return cell;
}

std::string LogTitle(const std::string &text)
{
    char cell[64];
    // Left-aligned for titles, otherwise the same width and cut as LogCell.
    std::snprintf(cell, sizeof cell, " %-*s", kLogColumnWidth, text.c_str());
    return cell;
}

// The value of entry e of a log at a step; a value every third step is
// marked with "*", as the solver marks values it clipped.
std::string LogValue(std::size_t entry, long step)
{
    char text[64];
    // The second entry at step 3 gives 3 * 2 / 8, written as "0.750*"; at step 4 it is "1.000"
    // without the mark. Step 0 is marked too.
    std::snprintf(text, sizeof text, "%.3f%s", double(step) * double(entry + 1) / 8.0,
                  step % 3 == 0 ? "*" : "");
    return text;
}

int FaceIndex(const std::string &word)
{
    // The order matters: half the index, rounded down, is the axis the face is normal to, and an
    // odd index is its upper side. "jmax" is 3, so axis 1, upper side. FaceName must keep the same
    // order.
    static const char *const faces[6] = {"imin", "imax", "jmin", "jmax", "kmin", "kmax"};
    for (int f = 0; f < 6; ++f) {
        if (word == faces[f])
            return f;
    }
    return -1;
}

const char *FaceName(int face)
{
    static const char *const faces[6] = {"Imin", "Imax", "Jmin", "Jmax", "Kmin", "Kmax"};
    // The face has to lie in 0 to 5. ReadDeclarations ensures this by dropping subjects whose face
    // word is unknown.
    return faces[face];
}

struct SForcePolygon
{
    std::vector<double> xyz; // x, y, z per vertex
};

// The polygons of a force subject: one quadrilateral per cell face of its
// window, corners in the grid's coordinates.
std::vector<SForcePolygon> ForcePolygons(const CFakeKelvoOutputs::SForceSubject &subject, const SZone &zone)
{
    std::vector<SForcePolygon> polygons;
    // u and v are the two axes lying in the face, the lower one first: j and k for an i face, i
    // and k for a j face, i and j for a k face.
    const int normal = subject.face / 2;
    const int u = normal == 0 ? 1 : 0;
    const int v = normal == 2 ? 1 : 2;
    // The plane comes from the face alone, so a range given along the normal axis has no effect on
    // the polygons.
    const long plane = subject.face % 2 == 0 ? 1 : zone.dims[normal];
    const auto point = [&zone](const long ijk[3], std::vector<double> &out) {
        const long index = (ijk[0] - 1) + zone.dims[0] * ((ijk[1] - 1) + zone.dims[1] * (ijk[2] - 1));
        for (int a = 0; a < 3; ++a)
            out.push_back(index < long(zone.xyz[a].size()) ? zone.xyz[a][size_t(index)] : 0.0);
    };
    // The bounds are points, hence the strict comparison: a window of 4 x 3 points gives 3 x 2 = 6
    // quadrilaterals, and a window one point wide gives none.
    for (long b = subject.lo[v]; b < subject.hi[v]; ++b) {
        for (long a = subject.lo[u]; a < subject.hi[u]; ++a) {
            SForcePolygon polygon;
            // The corners go round the quadrilateral in order; swapping the last two would make
            // its edges cross.
            const long corners[4][2] = {{a, b}, {a + 1, b}, {a + 1, b + 1}, {a, b + 1}};
            for (const auto &corner : corners) {
                long ijk[3];
                ijk[normal] = plane;
                ijk[u] = corner[0];
                ijk[v] = corner[1];
                point(ijk, polygon.xyz);
            }
            polygons.push_back(polygon);
        }
    }
    return polygons;
}

std::string ForceNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
} // namespace

void CFakeKelvoOutputs::AddZone(const std::string &name, const std::string &gridFile, long block, const long *crop)
{
    SZone zone;
    zone.name = name;
    long dims[3] = {0, 0, 0};
    // The result is not checked, so the zone is added whatever the read gives. If no block was
    // found its dims stay 0, or are those of the crop, whose points then become 0.
    ReadGridBlock(gridFile, block, dims, zone.xyz);
    for (int a = 0; a < 3; ++a) {
        // The crop holds low and high bounds in turn for i, j and k, 1-based and inclusive, so 3
        // and 7 leave 5 points.
        zone.dims[a] = crop ? crop[2 * a + 1] - crop[2 * a] + 1 : dims[a];
    }
    // A cropped zone keeps only its box's points, i fastest.
    if (crop) {
        std::vector<double> boxed[3];
        for (int a = 0; a < 3; ++a) {
            for (long k = 0; k < zone.dims[2]; ++k) {
                for (long j = 0; j < zone.dims[1]; ++j) {
                    for (long i = 0; i < zone.dims[0]; ++i) {
                        // The position is computed with the dims of the full block, since the
                        // points still have their original layout at this stage. From here on the
                        // cropped zone is numbered from 1 again.
                        const long n =
                            (crop[0] - 1 + i) + dims[0] * ((crop[2] - 1 + j) + dims[1] * (crop[4] - 1 + k));
                        boxed[a].push_back(n < long(zone.xyz[a].size()) ? zone.xyz[a][size_t(n)] : 0.0);
                    }
                }
            }
            zone.xyz[a].swap(boxed[a]);
        }
    }
    m_zones.push_back(zone);
}

bool CFakeKelvoOutputs::ReadDeclarations(const char *inputPath)
{
    std::ifstream file(inputPath);
    if (!file)
        return false;
    // The block says which kind of declaration the following lines belong to. A line starting with
    // "-" closes the open one, as does a line that does not fit it; blank lines and comments leave
    // it open.
    enum class EBlock { None, Output, Log, Force } block = EBlock::None;
    const auto zoneIndex = [this](const std::string &name) {
        // With two zones of the same name the first one added is found.
        for (int z = 0; z < int(m_zones.size()); ++z) {
            if (m_zones[size_t(z)].name == name)
                return z;
        }
        return -1;
    };
    std::string line;
    while (std::getline(file, line)) {
        const std::string text = FakeSolverText::Trimmed(line);
        if (text.empty() || text[0] == '#')
            continue;
        const std::vector<std::string> words = Words(text);
        if (text[0] == '-') {
            block = EBlock::None;
            if ((words[0] == "-p3d" || words[0] == "-table") && words.size() >= 3) {
                SOutput output;
                output.kind = words[0].substr(1);
                output.name = words[1];
                // The third word chooses cells or nodes, and anything but "cell" means nodes. The
                // words behind it may come in any order; those not recognised are taken as
                // functions, in the order they will have in the files.
                output.cells = words[2] == "cell";
                for (std::size_t w = 3; w < words.size(); ++w) {
                    if (words[w] == "horizontal" || words[w] == "vertical")
                        output.orientation = words[w];
                    else if (words[w] == "combined.fn")
                        output.combined = true;
                    else
                        output.functions.push_back(words[w]);
                }
                m_outputs.push_back(output);
                block = EBlock::Output;
            } else if (words[0] == "-log" && words.size() >= 3) {
                m_logs.push_back(SLog{words[1], words[2], {}});
                block = EBlock::Log;
            } else if (words[0] == "-force") {
                block = EBlock::Force;
            }
            continue;
        }
        // Looks at the untrimmed line, because the leading tab is what tells an item of the block
        // from a line that closes it.
        const bool indented = line[0] == '\t';
        if (block == EBlock::Output && !indented && IsOverwriteWord(words[0])) {
            SOutput &output = m_outputs.back();
            output.overwrite = words[0];
            const std::string rest = FakeSolverText::Trimmed(text.substr(words[0].size()));
            long first = 0;
            long interval = 0;
            // "do 10 , end , 5" sets the interval to 5 and the schedule to "10:end:5". Without a
            // positive interval the schedule is "start" or, for any other text, "end".
            if (std::sscanf(rest.c_str(), "%ld , end , %ld", &first, &interval) == 2 && interval > 0) {
                output.interval = interval;
                output.schedule = std::to_string(first) + ":end:" + std::to_string(interval);
            } else {
                output.schedule = rest == "start" ? "start" : "end";
            }
            // The overwrite line ends its output, so scopes have to stand above it.
            block = EBlock::None;
        } else if (block == EBlock::Output && indented) {
            SScope scope;
            if (words[0] != "global") {
                scope.zone = zoneIndex(words[0]);
                // An unknown zone drops this line but leaves the output open for the scopes below.
                if (scope.zone < 0)
                    continue;
            }
            if (text.find('=') != std::string::npos) {
                scope.ranged = true;
                ReadRanges(text, scope.lo, scope.hi);
            }
            m_outputs.back().scopes.push_back(scope);
        } else if (block == EBlock::Log && indented) {
            m_logs.back().entries.push_back(words[0]);
        } else if (block == EBlock::Force && indented && words.size() >= 2) {
            SForceSubject subject;
            subject.zone = zoneIndex(words[0]);
            subject.face = FaceIndex(words[1]);
            if (subject.zone < 0 || subject.face < 0)
                continue;
            const SZone &zone = m_zones[size_t(subject.zone)];
            // The window starts out with the zone's full upper bounds, so that axes the line does
            // not name keep them when ReadRanges runs.
            for (int a = 0; a < 3; ++a)
                subject.hi[a] = zone.dims[a];
            ReadRanges(text, subject.lo, subject.hi);
            m_forces.push_back(subject);
        } else {
            block = EBlock::None;
        }
    }
    return true;
}

void CFakeKelvoOutputs::WriteEcho(std::ostream &echo) const
{
    echo << "###### Out ######\n";
    for (const SOutput &output : m_outputs) {
        const char *precision = std::getenv("FAKEKELVO_PRECISION");
        echo << "#  " << output.kind << ":" << output.name << " ; " << (output.cells ? "cell" : "node") << " ; "
             << output.overwrite << " ; " << (output.combined ? "combined" : "separated") << " ; "
             << (precision && std::strcmp(precision, "single") == 0 ? "single" : "double") << " ; "
             << (output.orientation.empty() ? "none" : output.orientation) << " ; " << output.schedule << "\n";
        // Built by the same function as the result files, so the echo shows the resolved box, with
        // cell counts for a cell output, rather than the declared text.
        for (const SOutputBlock &block : OutputBlocks(output, m_zones)) {
            echo << "#     zone:" << m_zones[size_t(block.zone)].name;
            for (int a = 0; a < 3; ++a)
                echo << " ; " << char('i' + a) << " = " << block.lo[a] << "," << block.hi[a];
            echo << "\n";
        }
        if (!output.functions.empty()) {
            echo << "#     contain: ";
            for (std::size_t f = 0; f < output.functions.size(); ++f)
                echo << (f ? "," : "") << output.functions[f];
            echo << " ; " << (output.combined ? "combined" : "separated") << "\n";
        }
    }
    for (const SLog &log : m_logs) {
        echo << "#  log: " << log.name << " ; " << log.period << "\n";
        echo << "#     items: ";
        for (std::size_t e = 0; e < log.entries.size(); ++e)
            echo << (e ? " ; " : "") << log.entries[e];
        echo << "\n";
    }
    echo << "#################################################################\n";
}

void CFakeKelvoOutputs::BeginExecution(long firstStep)
{
    for (const SLog &log : m_logs) {
        if (!IsOwnFileName(log.name))
            continue;
        // Opened for appending, so a resumed run adds a new title block with its first step and
        // keeps the earlier rows.
        std::ofstream file(log.name + ".log", std::ios::app);
        // Titles: "Step", then each entry's parameter over its scope.
        std::string titles[3] = {"#" + LogTitle("Step"), "#" + LogTitle(""), "#" + LogTitle("")};
        std::string ruler = "#" + LogTitle(std::string(kLogColumnWidth, '-'));
        for (const std::string &entry : log.entries) {
            // The entry is split at its first "@": "cp@Wing" puts "cp" in the first title line and
            // "@Wing" in the second. An entry without one leaves the second blank.
            const auto at = entry.find('@');
            titles[0] += LogTitle(entry.substr(0, at));
            titles[1] += LogTitle(at == std::string::npos ? std::string() : entry.substr(at));
            titles[2] += LogTitle("");
            ruler += LogTitle(std::string(kLogColumnWidth, '-'));
        }
        file << "#! " << log.name << " " << log.period << " from step " << firstStep << "\n";
        for (const std::string &title : titles)
            file << title << "\n";
        file << ruler << "\n";
    }

    for (const SOutput &output : m_outputs) {
        if (output.schedule == "start")
            WriteResults(output, m_zones, firstStep);
    }

    // Opening a force file empties it, so zones with a subject are marked first, and the file is
    // opened once for all subjects of that zone.
    std::vector<bool> written(m_zones.size(), false);
    for (const SForceSubject &subject : m_forces)
        written[size_t(subject.zone)] = true;
    for (int z = 0; z < int(m_zones.size()); ++z) {
        const SZone &zone = m_zones[size_t(z)];
        if (!written[size_t(z)] || !IsOwnFileName(zone.name))
            continue;
        CRecordFile raw(zone.name + ".force");
        std::ofstream text(zone.name + ".force.fmt", std::ios::trunc);
        for (const SForceSubject &subject : m_forces) {
            if (subject.zone != z)
                continue;
            const std::vector<SForcePolygon> polygons = ForcePolygons(subject, zone);
            long corner[3];
            for (int a = 0; a < 3; ++a)
                corner[a] = subject.lo[a];
            // The window's start along the normal axis is replaced by the face's own plane, in
            // line with the polygons.
            corner[subject.face / 2] = subject.face % 2 == 0 ? 1 : zone.dims[subject.face / 2];
            // Made-up totals that follow from the polygon count: 6 polygons give 1.5 and its
            // square 2.25.
            const double sum = double(polygons.size()) / 4.0;
            // A subject is collected as one run of bytes: face, corner, polygon count and two
            // totals, then the vertex count and coordinates of each polygon. Plain appends it
            // without markers, so a reader has to find the next subject from these counts.
            raw.Begin();
            raw.Int(subject.face);
            for (long value : corner)
                raw.Int(std::int32_t(value));
            raw.Int(std::int32_t(polygons.size()));
            raw.Double(sum);
            raw.Double(sum * sum);
            std::ostringstream label;
            label << FaceName(subject.face) << " IJK: [" << corner[0] << ", " << corner[1] << ", " << corner[2]
                  << "], N: " << polygons.size() << ", S: " << ForceNumber(sum) << ", Sq: " << ForceNumber(sum * sum);
            for (const SForcePolygon &polygon : polygons) {
                raw.Int(std::int32_t(polygon.xyz.size() / 3));
                text << "#" << label.str() << "\n";
                for (std::size_t n = 0; n + 2 < polygon.xyz.size(); n += 3) {
                    raw.Double(polygon.xyz[n]);
                    raw.Double(polygon.xyz[n + 1]);
                    raw.Double(polygon.xyz[n + 2]);
                    char vertex[128];
                    // Seventeen significant digits bring back the same double, so the text file
                    // matches the binary one exactly.
                    std::snprintf(vertex, sizeof vertex, "[%.17g, %.17g, %.17g]\n", polygon.xyz[n],
                                  polygon.xyz[n + 1], polygon.xyz[n + 2]);
                    text << vertex;
                }
                text << "\n";
            }
            raw.Plain();
        }
    }
}

void CFakeKelvoOutputs::EndStep(long step, bool last, bool dumpAll)
{
    for (const SLog &log : m_logs) {
        if (!IsOwnFileName(log.name))
            continue;
        std::ofstream file(log.name + ".log", std::ios::app);
        // The extra blank stands where the title lines have their "#", which keeps the columns in
        // line.
        std::string row = " " + LogCell(std::to_string(step));
        for (std::size_t e = 0; e < log.entries.size(); ++e)
            row += LogCell(LogValue(e, step));
        file << row << "\n";
    }
    for (const SOutput &output : m_outputs) {
        // An interval takes precedence over the last step: with interval 5, a run ending at step
        // 12 writes at 5 and 10 but not at 12. dumpAll writes every p3d output regardless,
        // including those scheduled for the start.
        const bool due = (dumpAll && output.kind == "p3d") ||
                         (output.interval > 0 ? step % output.interval == 0 : (output.schedule == "end" && last));
        if (due)
            WriteResults(output, m_zones, step);
    }
}

long FakeKelvoResumedStep()
{
    std::ifstream file("restart/fake.load");
    std::string word;
    long value = 0;
    // Returns the number behind the first word "step". A missing file, no such word, or a "step"
    // without a number gives 0, as for a run from the beginning.
    while (file >> word) {
        if (word == "step" && file >> value)
            return value;
    }
    return 0;
}
