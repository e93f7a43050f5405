#pragma once
// The Kelvo stand-in's echo of the items it read: overset settings and
// phantoms, bodies with their zones, vertices, the placement of formations,
// bodies and zones, envelopes, overlaps, formation reference values and
// disturbances; and the echo of its solver settings
// (kelvosolversettings.cpp).

#include <ostream>
#include <string>
#include <vector>

namespace KelvoEcho
{
// A zone block as the solver loads it: its name and point counts.
struct SZoneSize
{
    std::string name;
    long dims[3] = {0, 0, 0};
};

// Writes the sections for the input file's lines (each trimmed, comments
// left out, in file order) and the zones they load.
void WriteItemSections(std::ostream &log, const std::vector<std::string> &lines, const std::vector<SZoneSize> &zones);

// Writes the solver-settings sections of the Execution part for the input
// file's lines: the equation set with its zones' own settings, the scheme
// with the zones' orders, the tricks, the multi-component gas model, the
// global reference values, the far-field conditions with the mixture, the
// multigrid, the steps and CFL, and the files and folders.
void WriteSettingsSections(std::ostream &log, const std::vector<std::string> &lines);
} // namespace KelvoEcho
