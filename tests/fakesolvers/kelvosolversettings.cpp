// The Kelvo stand-in's echo of the solver settings it read, section by
// section of the Execution part of the echo, in the solver's own words.

#include "kelvosolverecho.h"

#include "fakesolvertext.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace
{
using FakeSolverText::Words;

// The hybrid turbulence models a zone line names.
bool IsZoneHybridModel(const std::string &word)
{
    // Whole words are compared, so a longer keyword that merely begins with one of these does not
    // count as a hybrid model.
    return word == "tnt.xles" || word == "sst.ddes" || word == "sst.iddes" || word == "sst.pans";
}

// The words after the first skip ones, joined by blanks.
std::string RestOf(const std::vector<std::string> &words, std::size_t skip)
{
    // A skip at or past the end leaves the loop unentered and gives an empty string, so callers
    // need not check the word count first.
    std::string rest;
    for (std::size_t n = skip; n < words.size(); ++n)
        rest += (rest.empty() ? "" : " ") + words[n];
    return rest;
}

// The lines stay a list and not a map, so repeated keywords of a zone survive and are echoed in
// the order they were written.
struct SZoneSettings
{
    std::string name;
    // The zone's own settings: keyword and the words after it.
    std::vector<std::pair<std::string, std::vector<std::string>>> lines;
};

// ReadSettings fills this in one go and the Write functions then take it as const. A keyword
// missing from the input is missing from the maps, while a keyword without values is present with
// an empty list; Solves tells the two apart, Solve does not.
struct SSettings
{
    // "-solve" and "-sim" settings by keyword: the words after it (the last
    // line of a keyword counts).
    std::map<std::string, std::vector<std::string>> solve;
    // The values under "dualtime" sit one place further on than those of "unsteady": place 0 holds
    // the order suffix, 1 the time step and 2 the step count, against 0 and 1 for "unsteady".
    std::map<std::string, std::vector<std::string>> sim;
    std::vector<SZoneSettings> zones;
    // Every "-solve cutoffs" line: the words after the keyword.
    std::vector<std::vector<std::string>> cutoffs;
    // The chemistry: every "-mcg" line's words after "-mcg", in file order,
    // the last composition line as written and the database of the last
    // "-dravin" line.
    std::vector<std::vector<std::string>> mcg;
    // Kept as the raw line because ReadMixture cuts it at its braces and commas, which splitting
    // into words would blur.
    std::string composition;
    std::string dravinPath;

    // True as soon as the keyword was given, even with nothing after it, which is what switches
    // such as "precondition" need.
    bool Solves(const std::string &keyword) const { return solve.count(keyword) != 0; }
    // Looks up with find, since operator[] would insert and cannot be used on a const map. The
    // empty list for a missing keyword goes well with WordAt, which turns it into an empty text.
    std::vector<std::string> Solve(const std::string &keyword) const
    {
        const auto found = solve.find(keyword);
        return found == solve.end() ? std::vector<std::string>() : found->second;
    }
};

// Sorts the lines by their first word in a single pass. The order of the lines matters: a later
// line replaces an earlier one of the same keyword, and a "-zone" line belongs to the zone opened
// last before it.
SSettings ReadSettings(const std::vector<std::string> &lines)
{
    SSettings settings;
    for (const std::string &line : lines) {
        const std::vector<std::string> words = Words(line);
        // From here on words[1] exists and words.begin() + 2 is a valid position, at worst the
        // end, so the branches below may use both unchecked.
        if (words.size() < 2)
            continue;
        const std::vector<std::string> rest(words.begin() + 2, words.end());
        if (words[0] == "-solve") {
            settings.solve[words[1]] = rest;
            // The map keeps just the last line of a keyword, but several cutoffs lines hold
            // together, so they are collected here as well.
            if (words[1] == "cutoffs")
                settings.cutoffs.push_back(rest);
        } else if (words[0] == "-sim") {
            // "-sim dualtime.blend": the time-marching keyword and its order.
            const std::string verb = words[1].compare(0, 8, "dualtime") == 0 ? "dualtime" : words[1];
            std::vector<std::string> value = rest;
            // "-sim dualtime.blend 1e-5 200" is stored as {".blend", "1e-5", "200"}. A plain
            // "dualtime" puts an empty text in front, so the time step and the step count keep
            // their places either way.
            if (verb == "dualtime")
                value.insert(value.begin(), words[1].substr(8));
            settings.sim[verb] = value;
        } else if (words[0] == "-mcg") {
            // Holds at least the keyword, because shorter lines were skipped above; McgChoice,
            // McgValue and McgGiven rely on that when they read words[0].
            settings.mcg.emplace_back(words.begin() + 1, words.end());
            if (words[1] == "composition")
                settings.composition = line;
        } else if (words[0] == "-dravin" && words.size() > 2) {
            settings.dravinPath = words[2];
        } else if (words[0] == "-zone" && words[1] == "newp3d") {
            // This test has to come before the general "-zone" one, or the line opening a zone
            // would be filed as a setting of the zone before it. A line too short to carry a name
            // still opens a zone, with an empty name.
            settings.zones.push_back({words.size() > 4 ? words[4] : std::string(), {}});
        } else if (words[0] == "-zone" && !settings.zones.empty()) {
            // Zone settings ahead of the first "newp3d" line have no zone to go to and are
            // dropped; back() on an empty list would be undefined.
            settings.zones.back().lines.emplace_back(words[1], rest);
        }
    }
    return settings;
}

std::string WordAt(const std::vector<std::string> &words, std::size_t index)
{
    // Lets the writers ask for a word by its place without checking how long the input line was: a
    // missing word prints as nothing.
    return index < words.size() ? words[index] : std::string();
}

// "dualtime" wins when both time-marching keywords are given, whichever came last in the input.
// WriteStepsAndCFL chooses in the same order, so the two sections agree.
void WriteTimeMarching(std::ostream &log, const SSettings &settings)
{
    const auto dualTime = settings.sim.find("dualtime");
    const auto unsteady = settings.sim.find("unsteady");
    if (dualTime != settings.sim.end()) {
        // The suffix brings its own dot, so ".blend" gives "dualtime.blend stepping" with no
        // separator written here.
        log << "#   dualtime" << WordAt(dualTime->second, 0) << " stepping\n";
        log << "#     physical time step [" << WordAt(dualTime->second, 1) << "] s\n";
    } else if (unsteady != settings.sim.end()) {
        log << "#   Unsteady physical delta time is\n";
        log << "#     [" << WordAt(unsteady->second, 0) << "] s\n";
    } else {
        log << "#   Steady state\n";
    }
}

// "sst.ddes.2nd sg.delta.max fk.const 0.5": the input's words, with the
// solver's name of the compressibility correction.
std::string TurbulenceModelText(const std::vector<std::string> &words)
{
    // A blank goes before each word, the first included, which is why the caller's label
    // "Turbulence Model:" ends without one.
    std::string text;
    for (const std::string &word : words)
        text += " " + (word == "compression.correction" ? std::string("compressibility.correction") : word);
    return text;
}

// The blend and, when given, its sigma_0.
std::string BlendText(const std::vector<std::string> &words)
{
    std::string text = WordAt(words, 0);
    if (words.size() > 1)
        text += " ; sigma_0: " + words[1];
    return text;
}

// Writes the solver-wide settings first, then the zones' own in file order. Gamma, the gas
// constant, preconditioning and time marching get a line whatever the input holds; the others
// appear just when given.
void WriteEquationSet(std::ostream &log, const SSettings &settings)
{
    log << "## Equation Set #####\n";
    const std::vector<std::string> gamma = settings.Solve("gas.gamma");
    const std::vector<std::string> constant = settings.Solve("gas.constant");
    // The default stands in both for a missing keyword and for one without a value, since Solve
    // gives an empty list in either case.
    log << "#   Gas Gamma (Cp/Cv) ...... " << (gamma.empty() ? "1.4" : gamma[0]) << "\n";
    log << "#   Gas Constant [J/kg/K] .. " << (constant.empty() ? "287.22" : constant[0]) << "\n";
    log << (settings.Solves("precondition") ? "#   Low-Mach preconditioning\n" : "#   No Low-Mach preconditioning\n");
    WriteTimeMarching(log, settings);
    if (settings.Solves("equationset"))
        log << "#   Set: " << WordAt(settings.Solve("equationset"), 0) << "\n";
    if (settings.Solves("model.tu"))
        log << "#   Turbulence Model:" << TurbulenceModelText(settings.Solve("model.tu")) << "\n";
    if (settings.Solves("hybrid.shield")) {
        const std::vector<std::string> shield = settings.Solve("hybrid.shield");
        log << "#   Hybrid Shield: " << WordAt(shield, 0) << " ; " << RestOf(shield, 1) << "\n";
    }
    if (settings.Solves("hybrid.central.upwind"))
        log << "#   Hybrid Blend: " << BlendText(settings.Solve("hybrid.central.upwind")) << "\n";
    // Repeated lines of a zone are echoed one by one, unlike the solver-wide settings above, where
    // the last line of a keyword counts.
    for (const SZoneSettings &zone : settings.zones) {
        for (const auto &line : zone.lines) {
            if (line.first == "hybrid.central.upwind")
                log << "#   Zone: " << zone.name << " ; Hybrid Blend: " << BlendText(line.second) << "\n";
            else if (line.first == "hybrid.shield")
                log << "#   Zone: " << zone.name << " ; Hybrid Shield: " << WordAt(line.second, 0) << " ; "
                    << RestOf(line.second, 1) << "\n";
            else if (IsZoneHybridModel(line.first))
                log << "#   Zone: " << zone.name << " ; Turbulence Model: " << line.first << " "
                    << RestOf(line.second, 0) << "\n";
        }
    }
    log << "#############\n";
}
// One component of the free-stream mixture: its name and its amount in
// percent as the input gives it (empty for a name alone).
struct SMixtureComponent
{
    std::string name;
    // Left as text so that it is echoed exactly as typed, and so that an empty amount (a trace)
    // stays distinct from "0" (the component taking the remainder).
    std::string amount;
};

// "-mcg composition = {N2 = 77, Ar, O2 = 0} composition.end", in the
// input's order.
std::vector<SMixtureComponent> ReadMixture(const std::string &line)
{
    // The example above yields {N2, "77"}, {Ar, ""}, {O2, "0"}.
    std::vector<SMixtureComponent> mixture;
    const std::size_t open = line.find('{');
    const std::size_t close = line.find('}', open == std::string::npos ? 0 : open);
    // An empty composition, as when the input has no such line, ends here too, and WriteMixture
    // then writes nothing.
    if (open == std::string::npos || close == std::string::npos)
        return mixture;
    std::istringstream entries(line.substr(open + 1, close - open - 1));
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        const std::size_t equals = entry.find('=');
        // Without a "=" the position is npos and substr takes the whole entry, so a name standing
        // alone needs no case of its own.
        const std::vector<std::string> name = Words(entry.substr(0, equals));
        // Skips blank entries, such as one between two commas.
        if (name.empty())
            continue;
        const std::vector<std::string> amount =
            equals == std::string::npos ? std::vector<std::string>() : Words(entry.substr(equals + 1));
        mixture.push_back({name[0], WordAt(amount, 0)});
    }
    return mixture;
}

std::string ShownAmount(double value)
{
    char text[40];
    // Ten significant digits hide the rounding noise of the subtraction and drop trailing zeros:
    // what remains of 100 after 77 and 1e-05 shows as "22.99999".
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// The mixture under "cY": the names, the dominant one marked "*", over
// their fractions in percent. A component given 0 carries what the others
// leave, a name alone is a trace.
void WriteMixture(std::ostream &log, const std::string &composition)
{
    // One text serves both the sum and the printed line, so the amount shown for a trace is the
    // amount taken off the remainder.
    static const char *const kTrace = "1e-05";
    const std::vector<SMixtureComponent> mixture = ReadMixture(composition);
    if (mixture.empty())
        return;
    // For {N2 = 77, Ar, O2 = 0} this becomes 100 - 77 - 1e-05 - 0 = 22.99999. The lines below then
    // read "N2 Ar O2*" over "77 % 1e-05 % 22.99999 %".
    double rest = 100.0;
    // The sum needs a loop of its own, finished before the printing one, because the component
    // taking the remainder may stand anywhere in the list, even first.
    for (const SMixtureComponent &component : mixture)
        rest -= std::strtod(component.amount.empty() ? kTrace : component.amount.c_str(), nullptr);
    std::string names;
    std::string fractions;
    for (const SMixtureComponent &component : mixture) {
        // The test for an empty amount comes first because strtod returns 0 for an empty text as
        // well, which would turn a trace into the carrier.
        const bool carrier = !component.amount.empty() && std::strtod(component.amount.c_str(), nullptr) == 0.0;
        names += " " + component.name + (carrier ? "*" : "");
        fractions += " " + (carrier ? ShownAmount(rest) : component.amount.empty() ? kTrace : component.amount) + " %";
    }
    log << "#   cY:" << names << "\n";
    log << "#      " << fractions << "\n";
}

// The free stream under the solver's short labels, each with its unit.
void WriteFarField(std::ostream &log, const SSettings &settings)
{
    // The first text of a pair is both the "-solve" keyword looked up and the label printed. The
    // table's order, not the input's, sets the order of the lines.
    static const std::pair<const char *, const char *> labels[] = {
        {"mach", "[-]"}, {"p", "[Pa]"},   {"T", "[K]"},   {"u", "[m/s]"}, {"v", "[m/s]"},
        {"w", "[m/s]"},  {"Tv", "[K]"},   {"pg", "[-]"},  {"pv", "[-]"},  {"ti", "[-]"}};
    log << "## Far Field Conditions ####\n";
    for (const auto &label : labels) {
        if (settings.Solves(label.first))
            log << "#   " << label.first << ": " << WordAt(settings.Solve(label.first), 0) << " " << label.second
                << "\n";
    }
    WriteMixture(log, settings.composition);
    log << "#############\n";
}

// The word after prefix of the last "-mcg <prefix><word>" line ("chem.",
// "trns.", ...); a word holding another "." belongs to another setting
// ("thrm.properties.cantera"). Empty without one.
std::string McgChoice(const SSettings &settings, const std::string &prefix)
{
    // With the prefix "thrm.", "thrm.neq" gives "neq", while "thrm.properties.cantera" is passed
    // over. The search for a further dot starts behind the prefix, as the prefix itself ends in
    // one.
    std::string choice;
    for (const std::vector<std::string> &words : settings.mcg) {
        const std::string &keyword = words[0];
        if (keyword.compare(0, prefix.size(), prefix) == 0 && keyword.find('.', prefix.size()) == std::string::npos)
            choice = keyword.substr(prefix.size());
    }
    return choice;
}

// The words after the keyword of the last "-mcg <keyword> ..." line; empty
// without one.
std::vector<std::string> McgValue(const SSettings &settings, const std::string &keyword)
{
    // The last matching line replaces the value even when it has no words of its own, so an empty
    // result does not prove the keyword missing; McgGiven answers that.
    std::vector<std::string> value;
    for (const std::vector<std::string> &words : settings.mcg) {
        if (words[0] == keyword)
            value.assign(words.begin() + 1, words.end());
    }
    return value;
}

// Compares the whole keyword, so "cantera.split" is not found by asking for "cantera".
bool McgGiven(const SSettings &settings, const std::string &keyword)
{
    for (const std::vector<std::string> &words : settings.mcg) {
        if (words[0] == keyword)
            return true;
    }
    return false;
}

// " (text)", or nothing for an empty text.
std::string Bracketed(const std::string &text)
{
    return text.empty() ? std::string() : " (" + text + ")";
}

// The kinetics with the database they ran on: the equilibrium tables'
// directory, the reaction file, or "cantera" for a Cantera mechanism.
void WriteChemistryMode(std::ostream &log, const SSettings &settings)
{
    // Kinetics other than the three handled here, or none, leave the line out of the section.
    const std::string kinetics = McgChoice(settings, "chem.");
    if (kinetics == "eq") {
        log << "#   Chem. mode (db): equillibrium" << Bracketed(settings.dravinPath) << "\n";
    } else if (kinetics == "neq") {
        // Either Cantera keyword outranks a reaction file that is also given. In the other case
        // the file is word 1 of the value, as the "=" standing between blanks counts as word 0.
        const bool cantera = McgGiven(settings, "cantera.split") || McgGiven(settings, "cantera.reac");
        // "-mcg reactions.db = file"
        const std::string file = cantera ? "cantera" : WordAt(McgValue(settings, "reactions.db"), 1);
        log << "#   Chem. mode (db): non-equillibrium" << Bracketed(file) << "\n";
    } else if (kinetics == "frozen") {
        log << "#   Chem. mode (db): frozen\n";
    }
}

// Writes at most one line. Lewis goes before Schmidt and Schmidt before Cantera, whatever their
// order in the input, unlike the choices read through McgChoice, where the last line counts.
void WriteMassDiffusion(std::ostream &log, const SSettings &settings)
{
    if (McgGiven(settings, "massdiff.lewis"))
        log << "#   Mass diffusion: constant Lewis" << Bracketed(WordAt(McgValue(settings, "Le.num"), 0)) << "\n";
    else if (McgGiven(settings, "massdiff.schmidt"))
        log << "#   Mass diffusion: constant Schmidt" << Bracketed(WordAt(McgValue(settings, "Sc.num"), 0)) << "\n";
    else if (McgGiven(settings, "massdiff.cantera"))
        log << "#   Mass diffusion: multi-component\n";
}

// The multi-component gas model, for a chemistry equation set only.
void WriteMultiComponentGas(std::ostream &log, const SSettings &settings)
{
    // Without an "equationset" setting the word is empty, compares unequal and the section is left
    // out, its heading included.
    if (WordAt(settings.Solve("equationset"), 0).compare(0, 4, "mcg.") != 0)
        return;
    // Maps the word after "eqconst." to its display text. A word not listed here, or no such line,
    // writes no "Eq. constants" line.
    static const std::map<std::string, std::string> constants = {
        {"arrhenius", "Arrhenius"}, {"park90", "Park 90'"}, {"analytic", "Gibbs (analytic)"}, {"gupta", "Gupta"}};
    const std::string canteraFile = WordAt(McgValue(settings, "cantera.db"), 0);
    log << "### Multi-Component Gas (MCG) ####\n";
    WriteChemistryMode(log, settings);
    const auto constant = constants.find(McgChoice(settings, "eqconst."));
    if (constant != constants.end())
        log << "#   Eq. constants: " << constant->second << "\n";
    const std::string relaxation = McgChoice(settings, "thrm.");
    // Any choice but "neq" is shown as equilibrium; having no choice writes nothing.
    if (!relaxation.empty())
        log << "#   Thermal mode: " << (relaxation == "neq" ? "non-equilibrium" : "equilibrium") << "\n";
    const std::string transport = McgChoice(settings, "trns.");
    if (!transport.empty()) {
        const std::string viscous = McgChoice(settings, "vis.");
        // What stands in brackets depends on the transport model: the viscosity law for "wilke",
        // the Cantera file for "cantera" and nothing for the rest. Bracketed drops the brackets
        // when that text is empty.
        log << "#   Transport (db): trns." << transport
            << Bracketed(transport == "wilke"     ? (viscous.empty() ? std::string() : "vis." + viscous)
                         : transport == "cantera" ? canteraFile
                                                  : std::string())
            << "\n";
    }
    WriteMassDiffusion(log, settings);
    // "cantera.split" is the one shown when both keywords are given.
    if (McgGiven(settings, "cantera.split") || McgGiven(settings, "cantera.reac"))
        log << "#   Cantera (db): " << (McgGiven(settings, "cantera.split") ? "cantera.split" : "cantera.reac")
            << Bracketed(canteraFile) << "\n";
    // Looked up among the "-solve" settings, although it is printed with the "-mcg" ones.
    if (settings.Solves("no.chm.kin"))
        log << "#   No chemical kinetics\n";
    log << "#############\n";
}

// A value of three numbers as "(x, y, z)".
std::string ReferenceVector(const std::vector<std::string> &words)
{
    // A missing component leaves its place empty but keeps the commas, so two words give "(1, 2,
    // )".
    return "(" + WordAt(words, 0) + ", " + WordAt(words, 1) + ", " + WordAt(words, 2) + ")";
}

// A quantity the input does not set gets no line and no default; the heading and the closing line
// are written regardless.
void WriteReferenceValues(std::ostream &log, const SSettings &settings)
{
    log << "## Global Reference Values ####\n";
    if (settings.Solves("reflong"))
        log << "#   Longitudinal length: " << WordAt(settings.Solve("reflong"), 0) << " m\n";
    if (settings.Solves("refarea"))
        log << "#   Area: " << WordAt(settings.Solve("refarea"), 0) << " m^2\n";
    if (settings.Solves("refvel"))
        log << "#   Velocity: " << ReferenceVector(settings.Solve("refvel")) << " m/s\n";
    if (settings.Solves("reflen"))
        log << "#   Moments Ref. Length: " << ReferenceVector(settings.Solve("reflen")) << " m\n";
    if (settings.Solves("refpoint"))
        log << "#   Moments About: " << ReferenceVector(settings.Solve("refpoint")) << "\n";
    if (settings.Solves("refvel.trb"))
        log << "#   Turbulence Velocity: " << WordAt(settings.Solve("refvel.trb"), 0) << " m/s\n";
    if (settings.Solves("force.freestream.pressure"))
        log << "#   Free-Stream Pressure: " << WordAt(settings.Solve("force.freestream.pressure"), 0) << " Pa\n";
    log << "#############\n";
}
// The display name of an order keyword such as "mp5.char": "MP5.Char".
std::string OrderDisplayName(const std::string &keyword)
{
    // Translates one part between dots at a time. A part not listed is passed on as typed, so an
    // unknown order still shows up in the echo.
    static const std::map<std::string, std::string> names = {
        {"1st", "1st"},   {"uw2", "Upwind 2"}, {"uw3", "Upwind 3 Biased"}, {"mp4", "MP4"},   {"mp5", "MP5"},
        {"weno5", "WENO5"}, {"cons", "Cons"}, {"prim", "Prim"},           {"char", "Char"}};
    std::string text;
    std::size_t start = 0;
    // The break below ends the loop after the last part. The "<=" admits a start equal to the
    // length, as after a trailing dot or for an empty keyword, where substr is still valid and
    // gives an empty part.
    while (start <= keyword.size()) {
        const std::size_t dot = keyword.find('.', start);
        const std::string part = keyword.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const auto found = names.find(part);
        text += (text.empty() ? "" : ".") + (found == names.end() ? part : found->second);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return text;
}

void WriteScheme(std::ostream &log, const SSettings &settings)
{
    log << "## Scheme ####\n";
    const std::vector<std::string> scheme = settings.Solve("scheme");
    if (!scheme.empty()) {
        log << "#   MF/NS Scheme: " << scheme[0];
        if (scheme.size() > 1)
            log << " x " << scheme[1];
        log << "\n";
        // The b2 remark concerns the other schemes; for "exp" and for names beginning with "rk" it
        // is left out.
        const bool explicitScheme = scheme[0] == "exp" || scheme[0].compare(0, 2, "rk") == 0;
        if (!explicitScheme && !settings.Solves("b2"))
            log << "#   Not using b2 scheme\n";
    }
    // The input names the sweeps from the last one.
    if (settings.Solves("sweep")) {
        const std::string letters = WordAt(settings.Solve("sweep"), 0);
        std::string sweeps;
        // "kji" comes out as "i j k". The std::string around the separator is needed: adding a
        // char to a plain literal would move a pointer and not join text.
        for (auto letter = letters.rbegin(); letter != letters.rend(); ++letter)
            sweeps += std::string(sweeps.empty() ? "" : " ") + *letter;
        log << "#   Sweeps: " << sweeps << "\n";
    }
    // "maps delta=0.3" is echoed as "maps delta 0.3".
    const auto convection = [&log, &settings](const char *keyword, const char *label) {
        if (!settings.Solves(keyword))
            return;
        std::string text = RestOf(settings.Solve(keyword), 0);
        // Just the first "=" becomes a blank; a text without one is echoed unchanged.
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            text[equals] = ' ';
        log << "#   " << label << ": " << text << "\n";
    };
    convection("convrhs", "Convection RHS");
    convection("convjacs", "Convection Jacs");
    if (settings.Solves("order")) {
        const std::string order = WordAt(settings.Solve("order"), 0);
        log << "#   Order: " << order;
        // The epsilon is set under the first part of the order: for "mp5.char" the keyword is
        // "mp5.epsilon". An order without a dot is its own stem, because substr up to npos keeps
        // it whole.
        const std::string stem = order.substr(0, order.find('.'));
        if (settings.Solves(stem + ".epsilon"))
            log << " ; epsilon = " << WordAt(settings.Solve(stem + ".epsilon"), 0);
        log << "\n";
    }
    if (settings.Solves("limiter")) {
        const std::vector<std::string> limiter = settings.Solve("limiter");
        log << "#   Limiter: " << WordAt(limiter, 0);
        if (limiter.size() > 1)
            log << " eps=" << limiter[1];
        log << "\n";
    }
    for (const SZoneSettings &zone : settings.zones) {
        for (const auto &line : zone.lines) {
            // Zone orders go through OrderDisplayName, while the solver-wide order above is echoed
            // in the input's spelling.
            if (line.first == "order")
                log << "#   Zone: " << zone.name << "; Order: " << OrderDisplayName(WordAt(line.second, 0)) << "\n";
        }
    }
    log << "#############\n";
}

// "-solve cutoffs p > 0 p < 2e5" as "0 < p < 2e5", one line per variable.
void WriteCutoffs(std::ostream &log, const std::vector<std::string> &words)
{
    // Remembers the order of first appearance, which the sorted map below would lose.
    std::vector<std::string> variables;
    // Lower bound first, upper bound second; an empty text means that side is not bounded.
    std::map<std::string, std::pair<std::string, std::string>> bounds;
    // Takes the words in threes of variable, sign and value; an incomplete group at the end is
    // ignored. "p > 0 p < 2e5" fills first with "0" and then second with "2e5", giving the one
    // line "0 < p < 2e5".
    for (std::size_t n = 0; n + 2 < words.size(); n += 3) {
        // Must be asked before the assignment below, whose operator[] creates the entry and would
        // make the variable look known already.
        if (bounds.count(words[n]) == 0)
            variables.push_back(words[n]);
        (words[n + 1] == ">" ? bounds[words[n]].first : bounds[words[n]].second) = words[n + 2];
    }
    for (const std::string &variable : variables) {
        const auto &pair = bounds[variable];
        if (!pair.first.empty() && !pair.second.empty())
            log << "#   " << pair.first << " < " << variable << " < " << pair.second << "\n";
        else if (!pair.second.empty())
            log << "#   " << variable << " < " << pair.second << "\n";
        else
            log << "#   " << variable << " > " << pair.first << "\n";
    }
}

void WriteTricks(std::ostream &log, const SSettings &settings)
{
    log << "### Tricks ####\n";
    // Two loops because the echo differs in its separator: " : " for these keywords, ": " for the
    // factors below.
    for (const char *keyword : {"sor.mf", "sor.tu", "sor.neq"}) {
        if (settings.Solves(keyword))
            log << "#   " << keyword << " : " << WordAt(settings.Solve(keyword), 0) << "\n";
    }
    for (const char *keyword : {"dq.mss.factor", "dq.mom.factor", "dq.nrg.factor", "dq.trb.factor", "dq.phi.factor"}) {
        if (settings.Solves(keyword))
            log << "#   " << keyword << ": " << WordAt(settings.Solve(keyword), 0) << "\n";
    }
    // Goes through the collected lines, as settings.Solve("cutoffs") would give just the last of
    // them.
    for (const std::vector<std::string> &cutoffs : settings.cutoffs)
        WriteCutoffs(log, cutoffs);
    log << "#############\n";
}

// "-solve cfl 2 100 linear 5 ...": the initial CFL, then iterations, growth
// and CFL per segment. The solver's step counter runs on from one segment
// into the next, so a segment of n iterations ends n steps after the last.
// A count of the input, 0 when it is none.
long CountOf(const std::string &word)
{
    // Reads the leading number and ignores what follows it. An empty word gives 0 without an
    // error, so a line that is too short needs no check.
    return std::strtol(word.c_str(), nullptr, 10);
}

// "2 100 linear 5 200 linear 50" gives "1 [2] -> 100 [5] linear" and then "100 [5] -> 300 [50]
// linear". An initial CFL with no complete segment after it writes nothing.
void WriteCFLSchedule(std::ostream &log, const std::vector<std::string> &words)
{
    std::string cfl = WordAt(words, 0);
    long end = 0;
    for (std::size_t n = 1; n + 2 < words.size(); n += 3) {
        // The first segment starts at step 1, not 0; a later one starts on the very step where the
        // one before it ended.
        const long start = end < 1 ? 1 : end;
        end += CountOf(words[n]);
        log << "#     " << start << " [" << cfl << "] -> " << end << " [" << words[n + 2] << "] " << words[n + 1]
            << "\n";
        // The CFL a segment reaches is the one the next starts from; the input does not repeat it.
        cfl = words[n + 2];
    }
}

// Takes two special words in place of a schedule: "infinite", and "finite", which ties the value
// to the main CFL. Anything else is read as a schedule of the same form as "cfl".
void WriteSecondaryCFL(std::ostream &log, const SSettings &settings, const char *keyword, const char *label)
{
    if (!settings.Solves(keyword))
        return;
    const std::vector<std::string> words = settings.Solve(keyword);
    log << "#   " << label << ":\n";
    if (WordAt(words, 0) == "infinite")
        log << "#     Infinite\n";
    else if (WordAt(words, 0) == "finite")
        log << "#     = CFL(MF)\n";
    else
        WriteCFLSchedule(log, words);
}

void WriteStepsAndCFL(std::ostream &log, const SSettings &settings)
{
    log << "## Step / Iteration ####\n";
    if (settings.Solves("iters"))
        log << "#   Iterations: " << WordAt(settings.Solve("iters"), 0) << "\n";
    const auto dualTime = settings.sim.find("dualtime");
    const auto unsteady = settings.sim.find("unsteady");
    if (dualTime != settings.sim.end())
        log << "#   Steps: " << WordAt(dualTime->second, 2) << "\n";
    else if (unsteady != settings.sim.end())
        log << "#   Steps: " << WordAt(unsteady->second, 1) << "\n";
    // "-solve convstop LOG(NS) < -6"
    if (settings.Solves("convstop"))
        log << "#   Convergence criteria for virtual time: LOG(NS)@global < " << WordAt(settings.Solve("convstop"), 2)
            << "\n";
    if (settings.Solves("cfl")) {
        log << "#   CFL(MF):\n";
        WriteCFLSchedule(log, settings.Solve("cfl"));
    }
    WriteSecondaryCFL(log, settings, "cfl.tu", "CFL(TRB)");
    WriteSecondaryCFL(log, settings, "cfl.neq", "CFL(NEQ)");
    for (const SZoneSettings &zone : settings.zones) {
        for (const auto &line : zone.lines) {
            if (line.first == "cfl.factor")
                log << "#   " << zone.name << ": cfl factor: " << WordAt(line.second, 0) << "\n";
        }
    }
    log << "#############\n";
}

// A zone's multigrid: its level count, damping and the directions each
// level may not coarsen in ("level 1 do.no.coarse.in.j" lines follow the
// zone's multigrid line).
struct SZoneMultigrid
{
    std::string name;
    long levels = 0;
    bool damp = false;
    // Keyed by the level number as the input writes it, counting from 1; several phrases for one
    // level are joined by blanks.
    std::map<long, std::string> noCoarsening;
};

// Works on the raw lines and not on SSettings, because a "level" line does not name its zone: it
// belongs to the multigrid line it follows, and ReadSettings does not keep such lines.
std::vector<SZoneMultigrid> ReadZoneMultigrids(const std::vector<std::string> &lines)
{
    std::vector<SZoneMultigrid> zones;
    std::string zone;
    // True from a zone's multigrid line through the "level" lines directly below it. Any other
    // line ends the run, so a stray "level" line further down is not credited to the zone.
    bool inMultigrid = false;
    for (const std::string &line : lines) {
        const std::vector<std::string> words = Words(line);
        if (words.size() > 4 && words[0] == "-zone" && words[1] == "newp3d") {
            zone = words[4];
            inMultigrid = false;
        } else if (words.size() > 2 && words[0] == "-zone" && words[1] == "multigrid") {
            zones.push_back({zone, CountOf(words[2]), WordAt(words, 3) == "damp", {}});
            inMultigrid = true;
        } else if (inMultigrid && words.size() > 2 && words[0] == "level") {
            // zones cannot be empty here, as inMultigrid is set only after an entry was added. The
            // reference creates an empty text on the first phrase of a level, and a second phrase
            // is appended to it.
            std::string &phrases = zones.back().noCoarsening[CountOf(words[1])];
            phrases += (phrases.empty() ? "" : " ") + words[2];
        } else {
            inMultigrid = false;
        }
    }
    return zones;
}

// "-solve multigrid 3 2 [defect] 6 3 [damp]", "-solve multigrid.init 3 5".
void WriteMultigrid(std::ostream &log, const SSettings &settings, const std::vector<std::string> &lines)
{
    log << "## Multigrid ####\n";
    if (settings.Solves("multigrid")) {
        std::vector<std::string> words = settings.Solve("multigrid");
        // "damp" has to go before the words are counted, or "3 2 6 3 damp" with its five words
        // would be taken for a line with a defect value. The list is a copy, so the settings stay
        // as read.
        if (!words.empty() && words.back() == "damp")
            words.pop_back();
        // The optional defect value sits in the middle and moves the last two cycle counts on by
        // one. "3 2 1 6 3" shows levels 3, cycles 2, 6, 3 and defect correction 1; "3 2 6 3" shows
        // the same levels and cycles without it.
        const bool defect = words.size() > 4;
        log << "#   Levels: " << WordAt(words, 0) << "\n";
        log << "#   Main Cycles: " << WordAt(words, 1) << ", " << WordAt(words, defect ? 3 : 2) << ", "
            << WordAt(words, defect ? 4 : 3) << "\n";
        if (defect)
            log << "#   Defect correction: " << WordAt(words, 2) << "\n";
    }
    if (settings.Solves("multigrid.init"))
        log << "#   Init Cycle: " << WordAt(settings.Solve("multigrid.init"), 1) << " cycles\n";
    // The solver counts a zone's levels from 0; the input's "level n" is the
    // step from level n - 1 to level n.
    for (const SZoneMultigrid &zone : ReadZoneMultigrids(lines)) {
        // A zone "wing" with 2 levels is listed as "wing" and "wing~1". A count of 0 lists
        // nothing.
        for (long level = 0; level < zone.levels; ++level) {
            log << "# zone " << zone.name;
            if (level > 0)
                log << "~" << level;
            log << "\n";
            // Damping is set for the zone as a whole, so it is shown once, under its finest entry.
            if (level == 0)
                log << "#     Damp: " << (zone.damp ? "Yes" : "No") << "\n";
            // Level 0 looks up the input's "level 1" and level 1 its "level 2". Levels without a
            // phrase coarsen in all directions.
            const auto phrases = zone.noCoarsening.find(level + 1);
            log << "#     Coarsening: " << (phrases == zone.noCoarsening.end() ? "all" : phrases->second) << "\n";
        }
    }
    log << "#############\n";
}

// "-sim save 50 ./restart/", "-sim backup 3 ./backup/", "-sim chimera save
// ./c/": every such line, in file order.
void WriteFilesAndFolders(std::ostream &log, const std::vector<std::string> &lines)
{
    // Reads the raw lines because the map in SSettings keeps one line per keyword, which would
    // lose repeated saves and the file order.
    log << "## Files & Folders ####\n";
    for (const std::string &line : lines) {
        const std::vector<std::string> words = Words(line);
        // The shortest form handled has four words, so words[2] and words[3] can be read unchecked
        // below.
        if (words.size() < 4 || words[0] != "-sim")
            continue;
        if (words[1] == "save" || words[1] == "save.overwrite")
            log << "#   " << (words[1] == "save" ? "save.every" : "save.overwrite") << ": " << words[2] << " -> "
                << words[3] << "\n";
        else if (words[1] == "backup")
            log << "#   backup: " << words[3] << " keep " << words[2] << "\n";
        else if ((words[1] == "chimera" || words[1] == "wall.distance") && (words[2] == "save" || words[2] == "load"))
            log << "#   " << words[1] << ": " << words[2] << " -> " << words[3] << "\n";
    }
    log << "#############\n";
}
} // namespace

void KelvoEcho::WriteSettingsSections(std::ostream &log, const std::vector<std::string> &lines)
{
    // Parsed once and shared by the writers below. The multigrid and files sections also need the
    // raw lines, where position and repetition matter. The order of the calls is the order of the
    // sections in the echo.
    const SSettings settings = ReadSettings(lines);
    WriteEquationSet(log, settings);
    WriteScheme(log, settings);
    WriteTricks(log, settings);
    WriteMultiComponentGas(log, settings);
    WriteReferenceValues(log, settings);
    WriteFarField(log, settings);
    WriteMultigrid(log, settings, lines);
    WriteStepsAndCFL(log, settings);
    WriteFilesAndFolders(log, lines);
}
