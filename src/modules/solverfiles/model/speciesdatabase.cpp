/*
 * Builds the species list of a thermodynamic database and finds the preset mixtures in it. The
 * fixed head list comes first, then the names taken from the file's record lines, and the presets
 * are looked up in the finished list. Because positions in that list are what gets stored, the
 * order of the head species and the filter on names must stay as they are.
 */
#include "modules/solverfiles/model/speciesdatabase.h"

#include <QFile>
#include <QTextStream>

namespace
{

constexpr int FiveSpeciesCount = 5;

// The first word of a record's name line, or an empty text for a line that
// names no species.
QString SpeciesNameOfLine(const QString &line)
{
    if (line.isEmpty() || line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1String("END"))
        || line.startsWith(QLatin1Char('-')))
        return QString();
    const int blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? line : line.left(blank);
}

} // namespace

const QStringList &HeadSpecies()
{
    static const QStringList head = {QStringLiteral("N2"),  QStringLiteral("O2"),  QStringLiteral("NO"),
                                     QStringLiteral("N"),   QStringLiteral("O"),   QStringLiteral("N2+"),
                                     QStringLiteral("O2+"), QStringLiteral("NO+"), QStringLiteral("N+"),
                                     QStringLiteral("O+"),  QStringLiteral("e")};
    return head;
}

QStringList ReadSpeciesNames(QIODevice &device)
{
    QStringList species = HeadSpecies();
    QTextStream stream(&device);
    stream.setCodec("UTF-8");
    QString line;
    while (stream.readLineInto(&line)) {
        const QString name = SpeciesNameOfLine(line);
        // Whole names are compared with the head list, so "N2" is dropped here while "N2O" is
        // appended.
        if (name.isEmpty() || name.contains(QLatin1Char(',')) || HeadSpecies().contains(name))
            continue;
        species.append(name);
    }
    return species;
}

QVector<qint64> SpeciesPositions(const QStringList &species, const QStringList &wanted)
{
    QVector<qint64> positions;
    positions.reserve(wanted.size());
    for (const QString &name : wanted)
        positions.append(species.indexOf(name));
    return positions;
}

bool ReadSpeciesDatabase(const QString &path, SSpeciesDatabase *database)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Filled locally and copied out at the end; a null database makes the call a mere test that
    // the file opens.
    SSpeciesDatabase read;
    read.species = ReadSpeciesNames(file);
    read.fiveSpeciesPreset = SpeciesPositions(read.species, HeadSpecies().mid(0, FiveSpeciesCount));
    // As the head species open the list, the presets come out as 0 to 4 and 0 to 10.
    read.elevenSpeciesPreset = SpeciesPositions(read.species, HeadSpecies());
    if (database)
        *database = read;
    return true;
}
