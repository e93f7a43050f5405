#pragma once
// The parameters that logs, plot outputs and tables may request in each
// section of a Dorva input file (dorvasections.h), with a one-line
// description of each, as the solver's help text lists them. Names and
// descriptions of one section and kind are parallel lists, and a name occurs
// once in its list. The lists are empty until LoadDorvaKeywordHelp fills
// them, once, when the Dorva module sets up, before any reader of them runs;
// they do not change afterwards.

#include <QStringList>

// The list of section 0 to 4; any other section gives an empty list.
const QStringList &GetDorvaLogParameterNames(int section);
const QStringList &GetDorvaLogParameterDescriptions(int section);
const QStringList &GetDorvaPlotParameterNames(int section);
const QStringList &GetDorvaPlotParameterDescriptions(int section);
// The help text lists no table parameters: always empty.
const QStringList &GetDorvaTableParameterNames(int section);
const QStringList &GetDorvaTableParameterDescriptions(int section);

// Adds the "-log" and "-plot" parameters of the help text to the lists of
// their sections; a name already listed keeps its place and description. A
// help text that cannot be opened leaves the lists as they are, silently:
// the requests then offer no parameters.
void LoadDorvaKeywordHelp();
