#pragma once
// The parameter catalogue of an unstructured solver's help text: which log
// and plot parameters each part of the input file may request, with a
// one-line description of each. The text is read line by line, each line
// trimmed first:
//   "# ..."                a comment;
//   "[name]"               a header naming a part of the input file; the
//                          caller maps header names to its sections, and a
//                          name it does not map skips the lines up to the
//                          next header it does;
//   "{-log}" or "{-plot}"  the group that the following parameters belong
//                          to; any other group's lines are skipped, and a
//                          header ends the group;
//   "<name> description"   a parameter of the current section and group.
// A parameter's description is the text after its first ">", up to a second
// ">" if there is one, trimmed. A name already listed in its section and
// group keeps its first description.

#include <QStringList>
#include <QVector>

class QIODevice;

// The catalogue of one section: names and descriptions are parallel.
struct SSectionHelpLists
{
    QStringList logNames;
    QStringList logDescriptions;
    QStringList plotNames;
    QStringList plotDescriptions;
};

// Adds the parameters of the help text on device to lists, where
// lists[s] is the catalogue of the section whose header names are
// headersBySection[s]; a header name listed for several sections belongs to
// the first. lists is enlarged to one entry per section when it is shorter;
// names it holds already are not added again, so that reading a text twice
// leaves the lists as the first reading did. Reads device to its end.
void AppendSectionedHelp(QIODevice &device, const QVector<QStringList> &headersBySection,
                         QVector<SSectionHelpLists> *lists);
