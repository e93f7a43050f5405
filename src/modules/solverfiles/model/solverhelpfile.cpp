#include "modules/solverfiles/model/solverhelpfile.h"

#include <QIODevice>
#include <QTextStream>

namespace
{

QString HelpEntrySeparator()
{
    return QStringLiteral(" - ");
}

// Reads device up to and including the first line holding start, then hands
// each line before the next one holding end to takeLine. Markers are sought
// in the lines as read.
template <typename TakeLine>
void ForEachHelpSectionLine(QIODevice &device, const QString &start, const QString &end, TakeLine takeLine)
{
    QTextStream stream(&device);
    stream.setCodec("UTF-8");
    QString line;
    bool inside = false;
    while (stream.readLineInto(&line)) {
        if (!inside) {
            inside = line.contains(start);
            continue;
        }
        if (line.contains(end))
            return;
        takeLine(line);
    }
}

// The line without tabs, "#" and line feeds, trimmed, cut at " - ": the
// name and the description, or nothing unless the cut gives exactly two.
bool SplitHelpEntry(const QString &line, QString *name, QString *text)
{
    QString cleaned = line;
    cleaned.remove(QLatin1Char('\t')).remove(QLatin1Char('#')).remove(QLatin1Char('\n'));
    cleaned = cleaned.trimmed();
    if (!cleaned.contains(HelpEntrySeparator()))
        return false;
    const QStringList parts = cleaned.split(HelpEntrySeparator());
    if (parts.size() != 2)
        return false;
    *name = parts.at(0);
    *text = parts.at(1);
    return true;
}

} // namespace

SSolverHelpEntries ReadLogOptionsHelp(QIODevice &device)
{
    SSolverHelpEntries entries;
    ForEachHelpSectionLine(device, QStringLiteral("# Log Options"), QStringLiteral("# Post Processing Options"),
                           [&entries](const QString &line) {
                               QString name;
                               QString description;
                               if (!SplitHelpEntry(line, &name, &description))
                                   return;
                               entries.names.append(name);
                               entries.descriptions.append(description);
                           });
    return entries;
}

SSolverHelpEntries ReadPostProcessingOptionsHelp(QIODevice &device)
{
    SSolverHelpEntries entries;
    ForEachHelpSectionLine(
        device, QStringLiteral("# Post Processing Options"), QStringLiteral("# Run-Time Options"),
        [&entries](const QString &line) {
            QString name;
            QString text;
            if (!SplitHelpEntry(line, &name, &text))
                return;
            // "<<<" becomes the piece separator ("#" cannot be left in the
            // text); ">>>" only closes the suffix.
            text.replace(QStringLiteral("<<<"), QStringLiteral("#"));
            const QStringList pieces = text.split(QLatin1Char('#'), Qt::SkipEmptyParts);
            QString suffix = pieces.size() >= 2 ? pieces.at(1) : name;
            suffix.remove(QStringLiteral(">>>"));
            entries.names.append(name.trimmed());
            entries.descriptions.append(pieces.isEmpty() ? QString() : pieces.first().trimmed());
            entries.fileSuffixes.append(suffix);
        });
    return entries;
}
