#pragma once
// The lists that come from the solvers' help files: names and descriptions
// of the log parameters, and names, descriptions and output file suffixes of
// the post-processing (output) parameters. Each exists in three slots: 0 from
// the Kelvo solver's help file, 1 from the chemistry component's, 2 a third
// slot. They are empty until the help-file loaders fill them, once, when the
// Kelvo module starts and before any reader of them runs; they do not change
// afterwards.

#include <QStringList>

// The slots each help-derived list has.
constexpr int HelpSlotCount = 3;

// The list of one slot; a slot outside 0 to 2 gives an empty list.
const QStringList &GetLogParameterNames(int slot);
const QStringList &GetLogParameterDescriptions(int slot);
const QStringList &GetOutputParameterNames(int slot);
const QStringList &GetOutputParameterDescriptions(int slot);
const QStringList &GetOutputParameterFileSuffixes(int slot);

// The five help-derived lists, for their loaders.
enum HelpList_e : int
{
    HelpList_LogParameterNames,
    HelpList_LogParameterDescriptions,
    HelpList_OutputParameterNames,
    HelpList_OutputParameterDescriptions,
    HelpList_OutputParameterFileSuffixes,
};

// Replaces one slot of one list. Only the loaders call it, before any reader
// runs: a reference handed out before stays valid but sees the new entries.
// False (and nothing changed) for a slot outside 0 to 2.
bool SetHelpList(HelpList_e list, int slot, const QStringList &entries);
