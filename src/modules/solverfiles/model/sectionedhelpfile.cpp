/*
 * Parses a line-based help text into per-section lists of parameter names and descriptions, and
 * serves them by section number. A "[...]" line selects the section, a "{...}" line the log or
 * plot group, and "<...>" lines are then stored under both, so the order of lines in the file
 * decides where a parameter lands. Loading adds to what is already held, which lets several files
 * build up one catalogue.
 */
#include "modules/solverfiles/model/sectionedhelpfile.h"

#include <QFile>
#include <QIODevice>
#include <QTextStream>

namespace
{

enum SectionedHelpGroup_e
{
    SectionedHelpGroup_None,
    SectionedHelpGroup_Log,
    SectionedHelpGroup_Plot
};

const QStringList &EmptySectionedHelpList()
{
    // The getters return references, so the fallback has to outlive the call; a local list would
    // leave the caller with a dangling one.
    static const QStringList empty;
    return empty;
}

// The name between an opening and a closing bracket: the text before the
// first closing one (all of it when there is none) without any opening one.
QString SectionedHelpBracketName(const QString &line, QChar opening, QChar closing)
{
    // indexOf gives -1 when the closing bracket is missing, and left(-1) returns the whole line.
    QString name = line.left(line.indexOf(closing));
    name.remove(opening);
    return name;
}

// Gives the index of the first section that lists the header, compared with regard to case, or -1,
// which makes the parser skip the parameters that follow.
int SectionedHelpSectionOf(const QString &header, const QVector<QStringList> &headersBySection)
{
    for (int section = 0; section < headersBySection.size(); ++section) {
        if (headersBySection.at(section).contains(header))
            return section;
    }
    return -1;
}

// Splits "<CL> Lift force" into the name "CL" and the description "Lift force". A second ">" ends
// the description, and a line without any ">" is all name with an empty description.
void AppendSectionedHelpParameter(const QString &line, SectionedHelpGroup_e group, SSectionHelpLists *lists)
{
    const int firstClose = line.indexOf(QLatin1Char('>'));
    QString name = line.left(firstClose);
    name.remove(QLatin1Char('<'));
    QString description;
    if (firstClose >= 0) {
        const int secondClose = line.indexOf(QLatin1Char('>'), firstClose + 1);
        description = line.mid(firstClose + 1, secondClose < 0 ? -1 : secondClose - firstClose - 1).trimmed();
    }
    QStringList &names = group == SectionedHelpGroup_Log ? lists->logNames : lists->plotNames;
    QStringList &descriptions = group == SectionedHelpGroup_Log ? lists->logDescriptions : lists->plotDescriptions;
    // The first description of a name wins within its section and group, also across files loaded
    // one after the other. Returning before either append keeps names and descriptions parallel.
    if (names.contains(name))
        return;
    names.append(name);
    descriptions.append(description);
}

} // namespace

void AppendSectionedHelp(QIODevice &device, const QVector<QStringList> &headersBySection,
                         QVector<SSectionHelpLists> *lists)
{
    if (!lists)
        return;
    // The lists only ever grow here, so entries from earlier calls survive, and every section
    // index found below is a valid one.
    if (lists->size() < headersBySection.size())
        lists->resize(headersBySection.size());

    SectionedHelpGroup_e group = SectionedHelpGroup_None;
    int section = -1;
    QTextStream stream(&device);
    stream.setCodec("UTF-8");
    QString rawLine;
    while (stream.readLineInto(&rawLine)) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A new section starts without a group; its parameters are ignored until a "{-log}" or
            // "{-plot}" line follows.
            group = SectionedHelpGroup_None;
            section = SectionedHelpSectionOf(SectionedHelpBracketName(line, QLatin1Char('['), QLatin1Char(']')),
                                             headersBySection);
        } else if (line.startsWith(QLatin1Char('{'))) {
            const QString name = SectionedHelpBracketName(line, QLatin1Char('{'), QLatin1Char('}'));
            if (name == QLatin1String("-log"))
                group = SectionedHelpGroup_Log;
            else if (name == QLatin1String("-plot"))
                group = SectionedHelpGroup_Plot;
            else
                group = SectionedHelpGroup_None;
        } else if (group != SectionedHelpGroup_None && section >= 0 && line.startsWith(QLatin1Char('<'))) {
            AppendSectionedHelpParameter(line, group, &(*lists)[section]);
        }
    }
}

// The pointer leads into m_lists, which Load may resize, so it should not be kept across a load.
// Null stands for a section outside the lists, as before the first load.
const SSectionHelpLists *CSectionedHelpCatalogue::Section(int section) const
{
    return section >= 0 && section < m_lists.size() ? &m_lists.at(section) : nullptr;
}

const QStringList &CSectionedHelpCatalogue::LogNames(int section) const
{
    const SSectionHelpLists *lists = Section(section);
    return lists ? lists->logNames : EmptySectionedHelpList();
}

const QStringList &CSectionedHelpCatalogue::LogDescriptions(int section) const
{
    const SSectionHelpLists *lists = Section(section);
    return lists ? lists->logDescriptions : EmptySectionedHelpList();
}

const QStringList &CSectionedHelpCatalogue::PlotNames(int section) const
{
    const SSectionHelpLists *lists = Section(section);
    return lists ? lists->plotNames : EmptySectionedHelpList();
}

const QStringList &CSectionedHelpCatalogue::PlotDescriptions(int section) const
{
    const SSectionHelpLists *lists = Section(section);
    return lists ? lists->plotDescriptions : EmptySectionedHelpList();
}

// A file that cannot be opened leaves the catalogue as it was, and the caller is not told.
void CSectionedHelpCatalogue::Load(const QString &path, const QVector<QStringList> &headersBySection)
{
    QFile help(path);
    if (!help.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    AppendSectionedHelp(help, headersBySection, &m_lists);
}
