#pragma once
// The loaders of the Kelvo module's compiled-in vocabularies: the chemistry
// species from the thermodynamic database, and the log and post-processing
// entries of the solver's and the chemistry component's help texts. The
// module runs them once when it initialises, before any reader of the
// lists; each replaces or appends as noted, so a second run would not leave
// the lists as the first did.

#include <QString>

// Where the loaders read. The defaults are the compiled-in resources; tests
// point the loaders at fixtures of their own.
struct SKelvoResourcePaths
{
    QString speciesDatabase; // ":/modules/kelvo/files/thermo.inp"
    QString solverHelp;      // ":/modules/kelvo/files/kelvo_2293_help.txt", help slot 0
    QString componentHelp;   // ":/modules/kelvo/files/zult_2293_help.txt", help slots 1 and 2
};

namespace KelvoResourcePaths
{
SKelvoResourcePaths Defaults();
// Installs paths (empty members fall back to the defaults) and returns the
// set it replaces. GUI thread only.
SKelvoResourcePaths Install(const SKelvoResourcePaths &paths);
// The installed set with every empty member filled by its default.
SKelvoResourcePaths Current();
} // namespace KelvoResourcePaths

// Replaces the species list (componentlists.h) with the database's species
// and appends the positions of the 5- and 11-species presets to theirs. A
// database that cannot be opened leaves all three lists as they were and
// says so in a critical message ("Read Error").
void LoadZultComponents();

// Appends the log entries of each help slot: slot 0 from the solver's help
// text, slot 1 from the component's, slot 2 from the text last opened (the
// component's, or the solver's when the component's cannot be opened). A
// slot whose text was read ends with "default" ("Default log parameters")
// unless the text lists it; a text that cannot be opened leaves its slot as
// it was, silently.
void LoadLogParameterHelp();

// Appends the post-processing entries (names, descriptions, file suffixes)
// of each help slot, from the same texts as LoadLogParameterHelp. A text
// that cannot be opened leaves its slot as it was and says so in a critical
// message ("Read Error").
void LoadOutputParameterHelp();
