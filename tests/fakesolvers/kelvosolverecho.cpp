/*
 * Rebuilds the item part of the set-up echo from the trimmed input lines. One pass over the lines
 * fills an SSetUp, and the writers then print their sections from it in a fixed order without
 * changing it. That pass depends on line order: an offset, a refarea or a revive applies to the
 * zone, formation or phantom opened before it. Vertex names are looked up while writing, so a
 * shape or a reference point may name a vertex the input gives further down. Bodies refer to their
 * zones and formation by index, which stays valid while the vectors grow.
 */
#include "kelvosolverecho.h"

#include "fakesolvertext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

namespace
{
using FakeSolverText::Words;
using Box = std::array<long, 6>; // i from, i to, j from, j to, k from, k to

// An envelope of a zone: its bounds as the input wrote them, with 0 where a bound is not given,
// and the plain lines below it as subjects.
struct SEnvelopeEcho
{
    Box box{};
    std::vector<std::string> subjects;
};

// A "-zone newp3d" line together with the "-zone" lines that follow it up to the next such line.
struct SZoneEcho
{
    std::string name;
    // Copied from the sizes the caller passes, which already reflect a crop; it stays zero when no
    // size has this zone's name.
    long dims[3] = {0, 0, 0};
    bool hasMatrix = false;
    // Row by row, so element (row, column) is matrix[3 * row + column]. The identity default is
    // not echoed, because the rotation is written only when hasMatrix is set.
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool hasOffset = false;
    double offset[3] = {0, 0, 0};
    bool convertI = false;
    // Its own overset settings: keyword and value, in file order.
    std::vector<std::pair<std::string, std::string>> settings;
    // Hole-cutting boxes: "kill" or "revive" with the box.
    std::vector<std::pair<std::string, Box>> cuts;
    std::vector<SEnvelopeEcho> envelopes;
    // The bodies (or "all.bodies") that may not cut it, one a line.
    std::vector<std::string> doNotCut;
};

// A "-body new" line with the zones loaded after it, up to the next body.
struct SBodyEcho
{
    std::string name;
    std::string words; // location and block words
    bool cutsNone = false;
    // Indices into SSetUp::zones. Pointers would dangle as soon as that vector reallocates during
    // reading.
    std::vector<std::size_t> zones;
    // Index into SSetUp::formations of the formation open at the body line, or -1 for none.
    long formation = -1;
};

// A "-formation new" line with its reference values. Area and lengths stay text, so the echo
// repeats them digit for digit; pointVertex is a vertex name that is looked up when the forces are
// written.
struct SFormationEcho
{
    std::string name;
    std::string area;
    std::vector<std::string> length;
    std::string pointVertex;
};

// A "-phantom" or "-shape" line and the lines that modify it. Both kinds share one list, so the
// echo keeps their input order.
struct SPhantomEcho
{
    bool shape = false; // "-shape" rather than "-phantom"
    bool revive = false;
    std::string identifier;
    std::vector<std::string> words; // the shape line after the identifier
    std::vector<std::string> cutIn;
    bool cutsNone = false;
    std::string init;
};

// A "-chimera force." line. Index 0 is the side the echo lists as keeping, index 1 the side it
// lists as removing.
struct SForcingEcho
{
    std::string method;
    std::string zone[2];
    std::string face[2];
    std::string range[2];
    std::string logi;
    std::string lmax;
};

// A "-vertex" line as read: its name, the formation open around it (the
// solver's parent of the point, "global" outside any) and its point.
struct SVertexEcho
{
    std::string name;
    std::string parent;
    std::array<double, 3> point{};
};

// What ReadSetUp gathers and the writers print. Nothing is checked here: a name that matches no
// vertex or zone shows up only when a writer looks it up.
struct SSetUp
{
    std::vector<SZoneEcho> zones;
    std::vector<SBodyEcho> bodies;
    std::vector<SFormationEcho> formations;
    std::vector<SPhantomEcho> phantoms;
    std::vector<SForcingEcho> forcings;
    // By name for lookups, so a repeated name keeps the last point, while vertexLines keeps each
    // line with the point it gave.
    std::map<std::string, std::array<double, 3>> vertices;
    std::vector<SVertexEcho> vertexLines;
    // The global overset settings: switches met and valued keywords.
    std::vector<std::string> switches;
    std::vector<std::pair<std::string, std::string>> settings;
    bool exactWallDistance = false;
    // Flow angles in degrees.
    double alpha = 0.0;
    double beta = 0.0;
};

// An index past the end gives an empty string, so the reader can ask for optional words without
// checking the length of the line first.
std::string WordAt(const std::vector<std::string> &words, std::size_t index)
{
    return index < words.size() ? words[index] : std::string();
}

// Text that does not start with a number gives 0, and characters after the number are ignored. A
// radius missing from a shape line is therefore echoed as 0.
double Number(const std::string &text)
{
    return std::strtod(text.c_str(), nullptr);
}

// Enough digits that a double reads back as it was.
std::string Exact(double value)
{
    // 17 significant digits identify a double uniquely: 0.1 becomes 0.10000000000000001 here but
    // 0.1 in Shown. The longest result, with sign, point and exponent, is 24 characters, so 40 are
    // enough.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The digits the solver shows for geometry.
std::string Shown(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// "i = 2,10 , j = 1,4 , k = 3,3" or "i = 2,10, k = 1,3": the ranges given.
std::map<char, std::pair<long, long>> IndexRanges(const std::string &text)
{
    static const std::regex range(R"(([ijk])\s*=\s*(-?\d+)\s*,\s*(-?\d+))");
    std::map<char, std::pair<long, long>> ranges;
    // A letter given twice keeps its last range. The pattern guarantees digits, so std::stol can
    // fail only on a number too large for a long, and then it throws.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), range); it != std::sregex_iterator(); ++it)
        ranges[(*it)[1].str()[0]] = {std::stol((*it)[2].str()), std::stol((*it)[3].str())};
    return ranges;
}

// "i > 1 , i < 10 , j > 1 , ...": the bounds of an envelope.
Box BoundsBox(const std::string &text)
{
    static const std::regex bound(R"(([ijk])\s*([<>])\s*(-?\d+))");
    Box box{};
    for (auto it = std::sregex_iterator(text.begin(), text.end(), bound); it != std::sregex_iterator(); ++it) {
        // The letters i, j and k are consecutive, so the axis is 0, 1 or 2. A lower bound goes to
        // the even slot and an upper bound to the odd one: "j < 4" sets box[3] to 4.
        const int axis = (*it)[1].str()[0] - 'i';
        box[std::size_t(2 * axis + ((*it)[2].str() == "<" ? 1 : 0))] = std::stol((*it)[3].str());
    }
    return box;
}

// Fills the axes the text leaves out with the whole extent. On a zone of 11 x 5 x 3 points, "i =
// 2,10 , k = 3,3" gives {2, 10, 1, 5, 3, 3}.
Box RangeBox(const std::string &text, const long dims[3])
{
    const auto ranges = IndexRanges(text);
    Box box{};
    for (int axis = 0; axis < 3; ++axis) {
        const auto given = ranges.find(char('i' + axis));
        box[std::size_t(2 * axis)] = given != ranges.end() ? given->second.first : 1;
        box[std::size_t(2 * axis + 1)] = given != ranges.end() ? given->second.second : dims[axis];
    }
    return box;
}

bool IsInterpolationWord(const std::string &word)
{
    return word == "shepard1" || word == "shepard2" || word == "microsphere1" || word == "microsphere2";
}

// The overset switches the echo always lists, in its order; the two
// tri-linear ones follow only when given.
const char *const kListedSwitches[] = {"allow.1st",
                                       "allow.inner.interpolation",
                                       "allow.freestream.interpolation",
                                       "allow.unhandled.interpolation",
                                       "disable.interpolation",
                                       "auto.overlap.minimization",
                                       "auto.logical.interpolation",
                                       "auto.force.overlapping",
                                       "auto.enclave.differ",
                                       "auto.enclave.match"};

bool IsSwitch(const std::string &word)
{
    for (const char *each : kListedSwitches) {
        if (word == each)
            return true;
    }
    // These two count as switches although they are not in the list, because the echo shows them
    // only when they are given.
    return word == "tri.linear" || word == "tri.linear.or.logical";
}

// One "-sim chimera" or "-zone chimera" setting as the echo names it.
std::pair<std::string, std::string> SettingEcho(const std::vector<std::string> &words, std::size_t at)
{
    // The order of the tests matters, since some keywords would fit more than one. An algorithm or
    // interpolation word becomes the value of a fixed name, a switch gets the value "yes", and
    // what remains is a keyword with the word after it.
    const std::string keyword = WordAt(words, at);
    const std::string value = WordAt(words, at + 1);
    if (IsInterpolationWord(keyword))
        return {"interpolationtype", keyword};
    if (keyword.compare(0, 9, "auto.alg.") == 0)
        return {"autoalgorithm", keyword};
    // "auto.force.overlapping" shares the prefix but is one of the listed switches, so it has to
    // fall through to the switch test below.
    if (keyword.compare(0, 11, "auto.force.") == 0 && keyword != "auto.force.overlapping")
        return {"forceoverlap", keyword};
    if (IsSwitch(keyword))
        return {keyword, "yes"};
    return {keyword, value};
}

// Goes through the lines once and keeps track of what is open: the current zone, body and
// formation by index, and the owner of the modifier lines. Lines it does not recognise are
// skipped. It expects trimmed lines, because the keyword test looks at the first character.
void ReadSetUp(const std::vector<std::string> &lines, const std::vector<KelvoEcho::SZoneSize> &sizes, SSetUp &setUp)
{
    // The groups are method, zone, face, range, zone, face and the rest. The first range is
    // matched lazily so that it ends before the second zone: in "A imax j = 1,5 B imin k = 2,3" it
    // is "j = 1,5", the second zone is B and the rest is " k = 2,3". Without a first range that
    // group is empty.
    static const std::regex forcing(
        R"(^-chimera\s+(force\.[a-z]+)\s+(\S+)\s+([ijk]m(?:in|ax))\s*(.*?)\s*(\S+)\s+([ijk]m(?:in|ax))(.*)$)");
    static const std::regex logi(R"(logi\s*=\s*(\d+))");
    static const std::regex lmax(R"(lmax\s*=\s*(\S+))");
    enum class EOwner { None, Body, Phantom };
    // Decides whether a "-chimera", "-revive" or "-init" line belongs to the last body or the last
    // phantom. A new zone resets it to None, so such a line has to come before the next "-zone
    // newp3d" to count.
    EOwner owner = EOwner::None;
    long zone = -1;
    long body = -1;
    long formation = -1;
    // Points into the envelope vector of the current zone. It survives only across lines without a
    // leading dash, and those add no zone or envelope, so the vector cannot move while the pointer
    // is in use.
    SEnvelopeEcho *envelope = nullptr;
    for (const std::string &line : lines) {
        if (line.empty())
            continue;
        if (line[0] != '-') {
            // The subjects of an envelope follow it one name a line.
            if (envelope)
                envelope->subjects.push_back(line);
            continue;
        }
        // A line with a dash ends the list of subjects. This must come before the branches below,
        // which may grow the vectors the pointer refers to.
        envelope = nullptr;
        // The line starts with a dash, so there is at least one word and words[0] exists.
        const std::vector<std::string> words = Words(line);
        const std::string keyword = words[0];
        const std::string verb = WordAt(words, 1);
        if (keyword == "-zone" && verb == "newp3d") {
            SZoneEcho echo;
            echo.name = WordAt(words, 4);
            // When several sizes carry the same name, the last one wins, because the loop does not
            // stop at a match.
            for (const auto &size : sizes) {
                if (size.name == echo.name)
                    std::copy(size.dims, size.dims + 3, echo.dims);
            }
            setUp.zones.push_back(echo);
            zone = long(setUp.zones.size()) - 1;
            owner = EOwner::None;
            // A zone loaded before the first body belongs to none. It still gets its overset and
            // envelope lines, but it appears in neither the body list nor the placements.
            if (body >= 0)
                setUp.bodies[std::size_t(body)].zones.push_back(std::size_t(zone));
        } else if (keyword == "-zone" && zone >= 0) {
            SZoneEcho &current = setUp.zones[std::size_t(zone)];
            // The keyword, the verb and nine numbers make 11 words; with another count the line is
            // ignored and the zone keeps no rotation. The offset below works the same way with 5
            // words.
            if (verb == "matrix" && words.size() == 11) {
                current.hasMatrix = true;
                for (int n = 0; n < 9; ++n)
                    current.matrix[n] = Number(words[std::size_t(2 + n)]);
            } else if (verb == "offset" && words.size() == 5) {
                current.hasOffset = true;
                for (int n = 0; n < 3; ++n)
                    current.offset[n] = Number(words[std::size_t(2 + n)]);
            } else if (verb == "cnv.i") {
                current.convertI = true;
            } else if (verb == "chimera" || verb == "chiemra") {
                // The word after "chimera" selects the kind of setting; "auto" and "manual" match
                // no branch below and leave no trace in the echo.
                const std::string what = WordAt(words, 2);
                if (what == "kill" || what == "revive") {
                    // The ranges are completed from the zone's size at this point, so dims has to
                    // be filled when the zone is opened.
                    current.cuts.emplace_back(what, RangeBox(line, current.dims));
                } else if (what == "envelope") {
                    current.envelopes.push_back({BoundsBox(line), {}});
                    envelope = &current.envelopes.back();
                } else if (what.compare(0, 12, "surface.cut.") == 0 || what == "do.not.interpolate.from") {
                    // Zones named one a line, echoed as one list.
                    auto listed = std::find_if(current.settings.begin(), current.settings.end(),
                                               [&what](const auto &setting) { return setting.first == what; });
                    // The first line of a keyword creates the setting and later ones append to it,
                    // so "do.not.interpolate.from" with A and then with B is echoed as
                    // "do.not.interpolate.from: A;B" at the place of the first.
                    if (listed == current.settings.end())
                        current.settings.emplace_back(what, WordAt(words, 3));
                    else
                        listed->second += ";" + WordAt(words, 3);
                } else if (what == "do.not.cut.me.with") {
                    current.doNotCut.push_back(WordAt(words, 3));
                } else if (what != "auto" && what != "manual") {
                    current.settings.push_back(SettingEcho(words, 2));
                }
            }
        } else if (keyword == "-body" && verb == "new") {
            SBodyEcho echo;
            echo.name = WordAt(words, 2);
            // Each word gets a leading blank, which separates it from the semicolon that
            // WriteBodies puts after the name.
            for (std::size_t n = 3; n < words.size(); ++n)
                echo.words += " " + words[n];
            echo.formation = formation;
            setUp.bodies.push_back(echo);
            body = long(setUp.bodies.size()) - 1;
            owner = EOwner::Body;
        } else if (keyword == "-formation") {
            if (verb == "new") {
                setUp.formations.push_back({WordAt(words, 2), std::string(), {}, std::string()});
                formation = long(setUp.formations.size()) - 1;
            } else if (verb == "clear") {
                // Closes the formation for what follows: later bodies get the index -1 and later
                // vertices the parent "global".
                formation = -1;
            } else if (formation >= 0) {
                SFormationEcho &current = setUp.formations[std::size_t(formation)];
                if (verb == "refarea")
                    current.area = WordAt(words, 2);
                else if (verb == "reflen")
                    current.length.assign(words.begin() + 2, words.end());
                else if (verb == "refpoint")
                    current.pointVertex = WordAt(words, 2);
            }
        } else if (keyword == "-vertex" && words.size() == 5) {
            // Lines without exactly three coordinates are ignored, and a shape naming such a
            // vertex is then left out of the echo.
            setUp.vertices[verb] = {Number(words[2]), Number(words[3]), Number(words[4])};
            const std::string parent = formation >= 0 ? setUp.formations[std::size_t(formation)].name : "global";
            setUp.vertexLines.push_back({verb, parent, setUp.vertices[verb]});
        } else if (keyword == "-phantom" || keyword == "-shape") {
            SPhantomEcho echo;
            echo.shape = keyword == "-shape";
            echo.identifier = verb;
            echo.words.assign(words.begin() + 2, words.end());
            setUp.phantoms.push_back(echo);
            owner = EOwner::Phantom;
        } else if (keyword == "-revive" && owner == EOwner::Phantom) {
            // The owner is Phantom only after a phantom or shape was added, so back() has an
            // element.
            setUp.phantoms.back().revive = true;
        } else if (keyword == "-init" && owner == EOwner::Phantom) {
            // Drops the five characters of "-init" and keeps the blank after them, which
            // WriteDisturbances relies on to separate the text from "init:".
            setUp.phantoms.back().init = line.substr(5);
        } else if (keyword == "-chimera") {
            std::smatch match;
            // Only the form with "all" is recorded. A "cut.holes.in" line, by contrast, names one
            // zone, and such lines add up.
            if (verb == "do.not.cut.holes.in" && WordAt(words, 2) == "all") {
                if (owner == EOwner::Body)
                    setUp.bodies.back().cutsNone = true;
                else if (owner == EOwner::Phantom)
                    setUp.phantoms.back().cutsNone = true;
            } else if (verb == "cut.holes.in" && owner == EOwner::Phantom) {
                setUp.phantoms.back().cutIn.push_back(WordAt(words, 2));
            } else if (std::regex_match(line, match, forcing)) {
                SForcingEcho echo;
                echo.method = match[1];
                echo.zone[0] = match[2];
                echo.face[0] = match[3];
                echo.range[0] = match[4];
                echo.zone[1] = match[5];
                echo.face[1] = match[6];
                // A named copy is needed because the match results of the searches below point
                // into it. Those searches also reuse match, so the groups of the whole line have
                // to be copied out before.
                const std::string rest = match[7];
                const std::size_t layers = rest.find("logi");
                const std::size_t length = rest.find("lmax");
                // The second range ends at whichever option comes first. npos is the largest
                // value, so a missing option loses the comparison, and with both missing the whole
                // rest is taken.
                echo.range[1] = rest.substr(0, std::min(layers, length));
                if (std::regex_search(rest, match, logi))
                    echo.logi = match[1];
                if (std::regex_search(rest, match, lmax))
                    echo.lmax = match[1];
                setUp.forcings.push_back(echo);
            }
        } else if (keyword == "-sim" && verb == "chimera") {
            // A switch comes back with the value "yes" and is kept by name alone, since the echo
            // lists the switches in its own order; valued settings keep the input order.
            const auto setting = SettingEcho(words, 2);
            if (setting.second == "yes")
                setUp.switches.push_back(setting.first);
            else
                setUp.settings.push_back(setting);
        } else if (keyword == "-solve" && verb == "exact.wall.distance") {
            setUp.exactWallDistance = true;
        } else if (keyword == "-solve" && verb == "alpha") {
            setUp.alpha = Number(WordAt(words, 2));
        } else if (keyword == "-solve" && verb == "beta") {
            setUp.beta = Number(WordAt(words, 2));
        }
    }
}

bool Has(const std::vector<std::string> &list, const std::string &word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

// The lower corner, the separator, then the upper corner. The box {2, 10, 1, 5, 3, 3} with "]-["
// gives "2,1,3]-[10,5,3"; the callers add the outer brackets.
std::string BoxText(const Box &box, const char *middle)
{
    std::ostringstream text;
    text << box[0] << "," << box[2] << "," << box[4] << middle << box[1] << "," << box[3] << "," << box[5];
    return text.str();
}

void WriteOversetSettings(std::ostream &log, const SSetUp &setUp)
{
    // Listed switches are written whether given or not, so a switch absent from the input reads
    // "no" rather than being missing.
    for (const char *each : kListedSwitches)
        log << "#   " << each << ": " << (Has(setUp.switches, each) ? "yes" : "no") << "\n";
    if (Has(setUp.switches, "tri.linear"))
        log << "#   tri.linear: yes\n";
    if (Has(setUp.switches, "tri.linear.or.logical"))
        log << "#   tri.linear.or.logical: yes\n";
    log << "#   walldistance: " << (setUp.exactWallDistance ? "exact" : "approximate") << "\n";
    for (const auto &setting : setUp.settings)
        log << "#   " << setting.first << ": " << setting.second << "\n";
}

// The point a shape line names: a vertex of the input, or its own numbers.
bool ShapePoint(const SSetUp &setUp, const std::string &name, std::array<double, 3> &point)
{
    // The lookup is by vertex name. When it fails, the point keeps its previous value and the
    // caller decides what to leave out.
    const auto vertex = setUp.vertices.find(name);
    if (vertex == setUp.vertices.end())
        return false;
    point = vertex->second;
    return true;
}

std::string PointText(const std::array<double, 3> &point)
{
    return Shown(point[0]) + ", " + Shown(point[1]) + ", " + Shown(point[2]);
}

double Distance(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The geometry lines of a shape, one value a line; false when the shape
// line cannot be read.
bool WriteShapeGeometry(std::ostream &log, const SSetUp &setUp, const SPhantomEcho &phantom)
{
    const std::string kind = WordAt(phantom.words, 0);
    std::map<std::string, std::string> values;
    // The words after the kind are read as pairs of key and value. A last word without a partner
    // is left out: in "cylinder c1 P c2 Q rmax1 2 outside" the pairs end at rmax1 and "outside"
    // remains for the side test at the end.
    for (std::size_t n = 1; n + 1 < phantom.words.size(); n += 2)
        values[phantom.words[n]] = phantom.words[n + 1];
    // Collected apart from log, so that returning false half way leaves nothing written.
    std::ostringstream lines;
    if (kind == "cylinder") {
        std::array<double, 3> c1{};
        std::array<double, 3> c2{};
        if (!ShapePoint(setUp, values["c1"], c1) || !ShapePoint(setUp, values["c2"], c2))
            return false;
        lines << "#   c1 = " << PointText(c1) << "\n#   c2 = " << PointText(c2) << "\n";
        // A radius that was not given is an empty entry in the map and is written as 0.
        for (const char *radius : {"rmax1", "rmax2", "rmin1", "rmin2"})
            lines << "#   " << radius << " = " << Shown(Number(values[radius])) << "\n";
    } else if (kind == "ellipse" || kind == "ellipsoid") {
        std::array<double, 3> a1{};
        std::array<double, 3> a2{};
        std::array<double, 3> b{};
        if (!ShapePoint(setUp, values["a1"], a1) || !ShapePoint(setUp, values["a2"], a2) ||
            !ShapePoint(setUp, values["b"], b))
            return false;
        // The minor semi-axis: from the first point in an ellipse's plane,
        // from the centre in an ellipsoid.
        const std::array<double, 3> centre{(a1[0] + a2[0]) / 2, (a1[1] + a2[1]) / 2, (a1[2] + a2[2]) / 2};
        lines << "#   a1 = " << PointText(a1) << "\n#   a2 = " << PointText(a2) << "\n";
        // For an ellipsoid with a1 = (0, 0, 0), a2 = (4, 0, 0) and b = (2, 1, 0) the centre is (2,
        // 0, 0) and the value is 1.
        lines << "#   b = " << Shown(Distance(b, kind == "ellipse" ? a1 : centre)) << "\n";
        if (kind == "ellipse")
            lines << "#   span = " << Shown(Number(values["span"])) << "\n";
    } else if (kind == "fan.cylinder") {
        std::string span;
        // Goes over the words again instead of using the map, because "np" is repeated for each
        // point and the map would keep only the last. This also preserves the order of the points.
        for (std::size_t n = 1; n + 1 < phantom.words.size(); n += 2) {
            const std::string &key = phantom.words[n];
            if (key == "np") {
                std::array<double, 3> point{};
                if (!ShapePoint(setUp, phantom.words[n + 1], point))
                    return false;
                // The solver writes the fan's points as "np=".
                lines << "#   np=" << PointText(point) << "\n";
            } else if (key == "span") {
                span = phantom.words[n + 1];
            }
        }
        lines << "#   span = " << Shown(Number(span)) << "\n";
    } else if (kind == "region") {
        // A region consists of triples, as in "x > 1 y < 2", so the pairs in the map mean nothing
        // here. Reading stops at the first triple whose middle word is no comparison.
        for (std::size_t n = 1; n + 2 < phantom.words.size(); n += 3) {
            const std::string &op = phantom.words[n + 1];
            if (op != "<" && op != ">")
                break;
            lines << "#   " << phantom.words[n] << " " << op << " " << Shown(Number(phantom.words[n + 2])) << "\n";
        }
    } else {
        return false;
    }
    // The kind was recognised above, so there is at least one word and back() is valid. A last
    // word other than "outside" means inside.
    const std::string side = phantom.words.back() == "outside" ? "outside" : "inside";
    log << "#   " << kind << " " << (phantom.shape ? "shape" : phantom.revive ? "revive" : "kill") << " " << side
        << "\n"
        << lines.str();
    return true;
}

void WritePhantoms(std::ostream &log, const SSetUp &setUp)
{
    for (const SPhantomEcho &phantom : setUp.phantoms) {
        // The heading and the cutting rules are buffered until the geometry is known to be
        // readable; otherwise the echo would show a phantom without a shape.
        std::ostringstream block;
        block << "# " << (phantom.shape ? "shape" : "phantom") << ": " << phantom.identifier << " ; parent: none\n";
        for (const std::string &zone : phantom.cutIn)
            block << "#   cut.holes.in: " << zone << "\n";
        if (phantom.cutsNone)
            block << "#   do.not.cut.holes.in: all\n";
        if (WriteShapeGeometry(block, setUp, phantom))
            log << block.str();
    }
}

void WriteZoneOverset(std::ostream &log, const SZoneEcho &zone)
{
    log << "# zone: " << zone.name << " (" << zone.dims[0] << " x " << zone.dims[1] << " x " << zone.dims[2]
        << ")\n";
    for (const auto &setting : zone.settings)
        log << "#   " << setting.first << ": " << setting.second << "\n";
    for (const auto &cut : zone.cuts)
        log << "#   " << cut.first << ": [" << BoxText(cut.second, "]-[") << "]\n";
}

// A zone's two hole-cutting rules: the bodies kept from cutting it, then
// the bodies that do cut it (every other body, none under "all.bodies").
void WriteZoneCutRules(std::ostream &log, const SSetUp &setUp, const SZoneEcho &zone)
{
    // Compares plain names, so it serves both for a body and for the keyword "all.bodies".
    const auto kept = [&zone](const std::string &name) {
        return std::find(zone.doNotCut.begin(), zone.doNotCut.end(), name) != zone.doNotCut.end();
    };
    std::string doNotCut;
    for (const std::string &name : zone.doNotCut)
        doNotCut += (doNotCut.empty() ? "" : ";") + name;
    if (!doNotCut.empty())
        log << "#   do.not.cut.me.with: " << doNotCut << "\n";
    std::string cutBy;
    // With bodies A, B and C, a zone that names B is cut by "A;C". A zone that names no body is
    // cut by "all.bodies", and under "all.bodies" the line is still written, with nothing after
    // the colon.
    if (zone.doNotCut.empty()) {
        cutBy = "all.bodies";
    } else if (!kept("all.bodies")) {
        for (const SBodyEcho &body : setUp.bodies) {
            if (!kept(body.name))
                cutBy += (cutBy.empty() ? "" : ";") + body.name;
        }
    }
    log << "#   entity cut by: " << cutBy << "\n";
}

void WriteBodies(std::ostream &log, const SSetUp &setUp)
{
    for (const SBodyEcho &body : setUp.bodies) {
        log << "# body: " << body.name << " ;" << body.words << "\n";
        for (std::size_t zone : body.zones) {
            const SZoneEcho &echo = setUp.zones[zone];
            log << "#   zone: " << echo.name << " (" << echo.dims[0] << " x " << echo.dims[1] << " x " << echo.dims[2]
                << ")\n";
        }
        if (body.cutsNone)
            log << "#   do.not.cut.holes.in: " << body.name << " ; all\n";
    }
    // Goes through the lines as read rather than the map, so input order and repeated names are
    // kept. Exact lets the coordinates be read back without loss.
    for (const SVertexEcho &vertex : setUp.vertexLines) {
        log << "# vertex: " << vertex.name << " ; " << vertex.parent << " ; [" << Exact(vertex.point[0]) << ", "
            << Exact(vertex.point[1]) << ", " << Exact(vertex.point[2]) << "]\n";
    }
}

// A zone's placement: the rotation rows three lines apart, then the offset,
// as the solver applies them.
void WriteZonePlacement(std::ostream &log, const SZoneEcho &zone)
{
    // The heading is written even for a zone without a rotation, offset or conversion.
    log << "# Transformations for zone: " << zone.name << " \n";
    if (zone.hasMatrix) {
        for (int row = 0; row < 3; ++row) {
            log << "#   " << (row == 0 ? "rotate" : "      ") << " (" << Exact(zone.matrix[3 * row]) << " "
                << Exact(zone.matrix[3 * row + 1]) << " " << Exact(zone.matrix[3 * row + 2]) << ")\n";
            if (row < 2)
                log << "#\n#\n";
        }
    }
    if (zone.hasOffset) {
        log << "#   offset (" << Exact(zone.offset[0]) << ", " << Exact(zone.offset[1]) << ", " << Exact(zone.offset[2])
            << ")\n";
    }
    if (zone.convertI)
        log << "#   convert I\n";
}

void WriteBodyPlacement(std::ostream &log, const SSetUp &setUp, const SBodyEcho &body)
{
    log << "# Transformations for body: " << body.name << " \n";
    // Zone placements are reached only through their body, so the reader has to attach a zone to a
    // body for its placement to be echoed.
    for (std::size_t zone : body.zones)
        WriteZonePlacement(log, setUp.zones[zone]);
}

void WritePlacements(std::ostream &log, const SSetUp &setUp)
{
    log << "########## Transformations for :  ##########\n";
    // Bodies of no formation first: a body line belongs to the formation
    // line above it.
    for (const SBodyEcho &body : setUp.bodies) {
        if (body.formation < 0)
            WriteBodyPlacement(log, setUp, body);
    }
    for (std::size_t formation = 0; formation < setUp.formations.size(); ++formation) {
        log << "# Transformations for formation: " << setUp.formations[formation].name << " \n";
        for (const SBodyEcho &body : setUp.bodies) {
            if (body.formation == long(formation))
                WriteBodyPlacement(log, setUp, body);
        }
    }
    log << "###################################\n";
}

void WriteEnvelopes(std::ostream &log, const SSetUp &setUp)
{
    for (const SZoneEcho &zone : setUp.zones) {
        log << "# Zone " << zone.name << "\n";
        for (const SEnvelopeEcho &envelope : zone.envelopes) {
            log << "# Envelope " << zone.name << " : [" << BoxText(envelope.box, "-") << "]\n";
            for (const std::string &subject : envelope.subjects)
                log << "#   " << subject << "\n";
        }
    }
    for (const SBodyEcho &body : setUp.bodies)
        log << "# Body " << body.name << "\n";
    for (const SFormationEcho &formation : setUp.formations)
        log << "# Formation " << formation.name << "\n";
}

// The first zone of that name, or null when there is none. The pointer refers into setUp and is
// valid as long as its zones do not change.
const long *ZoneDims(const SSetUp &setUp, const std::string &name)
{
    for (const SZoneEcho &zone : setUp.zones) {
        if (zone.name == name)
            return zone.dims;
    }
    return nullptr;
}

// One side of an overlap: its face, the ranges of the two axes across it
// (whole where the input gives none) and its zone.
std::string OverlapSide(const SSetUp &setUp, const SForcingEcho &forcing, int side)
{
    static const long none[3] = {0, 0, 0};
    // A zone that is not in the input counts as 0 x 0 x 0, so an axis without a given range is
    // written as "1,0".
    const long *found = ZoneDims(setUp, forcing.zone[side]);
    const long *dims = found ? found : none;
    const Box box = RangeBox(forcing.range[side], dims);
    // The axis the face is normal to; its range would be meaningless and is skipped. Face "imax"
    // of zone A with 11 x 7 x 3 points and the range "j = 1,5" gives "imax ; j=1,5 ; k=1,3 ; A".
    const int normal = forcing.face[side][0] - 'i';
    std::string text = forcing.face[side];
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == normal)
            continue;
        text += std::string(" ; ") + char('i' + axis) + "=" + std::to_string(box[std::size_t(2 * axis)]) + "," +
                std::to_string(box[std::size_t(2 * axis + 1)]);
    }
    return text + " ; " + forcing.zone[side];
}

void WriteOverlaps(std::ostream &log, const SSetUp &setUp)
{
    for (const SForcingEcho &forcing : setUp.forcings) {
        log << "# Overlap Algorithm: " << forcing.method << "\n";
        log << "#  Keeping: " << OverlapSide(setUp, forcing, 0) << "\n";
        log << "#  Removing : " << OverlapSide(setUp, forcing, 1) << "\n";
        if (!forcing.logi.empty())
            log << "#  logical n = " << forcing.logi << "\n";
        if (!forcing.lmax.empty())
            log << "#  overlap lmax = " << forcing.lmax << "\n";
    }
}

void WriteForces(std::ostream &log, const SSetUp &setUp)
{
    // Drag along the free stream (pitched up by alpha, turned sideways by
    // beta), lift across it in the x-z plane, side completing the set.
    const double alpha = setUp.alpha * M_PI / 180.0;
    const double beta = setUp.beta * M_PI / 180.0;
    const std::array<double, 3> drag{std::cos(alpha) * std::cos(beta), std::sin(beta),
                                     std::sin(alpha) * std::cos(beta)};
    const std::array<double, 3> lift{-std::sin(alpha), 0.0, std::cos(alpha)};
    // The cross product of lift and drag. Both are unit vectors at right angles, so the result
    // needs no scaling. With both angles zero, drag is along x, lift along z and side along y.
    const std::array<double, 3> side{lift[1] * drag[2] - lift[2] * drag[1], lift[2] * drag[0] - lift[0] * drag[2],
                                     lift[0] * drag[1] - lift[1] * drag[0]};
    log << "# Drag direction vector (" << PointText(drag) << ")\n";
    log << "# Side direction vector (" << PointText(side) << ")\n";
    log << "# Lift direction vector (" << PointText(lift) << ")\n";
    for (const SFormationEcho &formation : setUp.formations) {
        log << "# formation: " << formation.name << "\n";
        if (!formation.area.empty())
            log << "#   Ref. Area: " << formation.area << " m2\n";
        // Reference lengths are written only when the input gave exactly three.
        if (formation.length.size() == 3) {
            log << "#   Ref. Len: (" << formation.length[0] << ", " << formation.length[1] << ", "
                << formation.length[2] << ")\n";
        }
        std::array<double, 3> point{};
        // Without a reference point, or with a name that is no vertex, the line is left out.
        if (ShapePoint(setUp, formation.pointVertex, point))
            log << "#   Ref. Point: (" << PointText(point) << ")\n";
    }
}

void WriteDisturbances(std::ostream &log, const SSetUp &setUp)
{
    for (const SPhantomEcho &phantom : setUp.phantoms) {
        // An "-init" line below a "-phantom" is read but not echoed; only shapes have
        // disturbances.
        if (!phantom.shape || phantom.init.empty())
            continue;
        log << "## Disturbances " << phantom.identifier << " ##\n";
        log << "# init:" << phantom.init << "\n";
        log << "#############\n";
    }
}

// The force legends: the reference area of each formation.
void WriteLegends(std::ostream &log, const SSetUp &setUp)
{
    for (const SFormationEcho &formation : setUp.formations) {
        if (!formation.area.empty())
            log << "#" << formation.name << ".area:" << formation.area << " m2\n";
    }
}
} // namespace

void KelvoEcho::WriteItemSections(std::ostream &log, const std::vector<std::string> &lines,
                                  const std::vector<SZoneSize> &zones)
{
    SSetUp setUp;
    // Reading has to be complete before the first section is written, because phantoms look up
    // vertices and the cut rules list bodies that may come later in the input.
    ReadSetUp(lines, zones, setUp);
    // The overset settings come before the body list: their heading is
    // part of the body list's banner.
    log << "## Chimera\n";
    WriteOversetSettings(log, setUp);
    WritePhantoms(log, setUp);
    for (const SZoneEcho &zone : setUp.zones) {
        WriteZoneOverset(log, zone);
        WriteZoneCutRules(log, setUp, zone);
    }
    log << "#############\n";
    log << "### Chimera #####\n";
    WriteBodies(log, setUp);
    log << "#############\n";
    WritePlacements(log, setUp);
    // Likewise the envelope list before the legends.
    log << "### Legends\n";
    WriteEnvelopes(log, setUp);
    log << "#############\n";
    log << "## Overlaps\n";
    WriteOverlaps(log, setUp);
    log << "#############\n";
    log << "## Forces \n";
    WriteForces(log, setUp);
    log << "#############\n";
    WriteDisturbances(log, setUp);
    log << "##### Legends \n";
    WriteLegends(log, setUp);
    log << "#############\n";
}
