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

// A solver's catalogue: one SSectionHelpLists per section, empty until
// loaded, growing only by loads.
class CSectionedHelpCatalogue
{
public:
    explicit CSectionedHelpCatalogue(int sectionCount) : m_lists(sectionCount) {}

    // The lists of section 0 to count - 1; any other section gives an empty
    // list.
    const QStringList &LogNames(int section) const;
    const QStringList &LogDescriptions(int section) const;
    const QStringList &PlotNames(int section) const;
    const QStringList &PlotDescriptions(int section) const;

    // Adds the parameters of the help text at path (AppendSectionedHelp); a
    // text that cannot be opened leaves the catalogue as it is, silently.
    void Load(const QString &path, const QVector<QStringList> &headersBySection);

private:
    const SSectionHelpLists *Section(int section) const;

    QVector<SSectionHelpLists> m_lists;
};
