/*
 * Collects the known species that a reaction file names on the left of its bars.
 * ReadReactionSpecies resolves and checks the path, reads the text within the size limit and
 * splits it into lines, parts and tokens. ReactionTokenSpecies strips each token's coefficient
 * before the name is looked up in the component list.
 */
#include "modules/kelvo/model/reactionfile.h"

#include "modules/kelvo/model/componentlists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtDebug>

QString ReactionTokenSpecies(const QString &token)
{
    // Lengthens the prefix until it is no longer an integer. For "2NO", "2" converts and "2N" does
    // not, so the text from index 1, "NO", remains. For "12" the prefix outgrows the token and the
    // answer is empty.
    int n = 1;
    bool converts = true;
    while (converts) {
        if (n > token.size())
            return QString();
        token.left(n).toInt(&converts, 10);
        if (converts)
            ++n;
    }
    return token.mid(n - 1);
}

QVector<qint64> ReadReactionSpecies(const QString &path, const QString &baseDirectory)
{
    QVector<qint64> species;
    if (path.isEmpty())
        return species;
    const QString resolved =
        QFileInfo(path).isRelative() && !baseDirectory.isEmpty() ? QDir(baseDirectory).filePath(path) : path;
    const QFileInfo info(resolved);
    if (!info.exists())
        return species;
    // A FIFO or device would block the GUI thread on open or read.
    if (!info.isFile() || info.size() > kReactionFileMaxBytes) {
        qWarning() << "Reaction file not read (not a regular file or larger than" << kReactionFileMaxBytes
                   << "bytes):" << resolved;
        return species;
    }
    QFile file(resolved);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "Reaction file not readable:" << resolved << file.errorString();
        return species;
    }
    // The read is capped as well, since the file may have grown after its size was checked.
    const QString text = QString::fromLocal8Bit(file.read(kReactionFileMaxBytes));
    file.close();

    const QStringList &components = GetZultComponents();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.size() > kReactionFileMaxLineLength)
            continue;
        // Empty parts are dropped before counting, so "A|" has one part and is skipped, while
        // "A||B" has two.
        const QStringList parts = line.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            continue;
        for (const QString &token : parts.first().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString name = ReactionTokenSpecies(token);
            if (name.isEmpty())
                continue;
            // The lookup is exact, case included. Separators such as "+" are not treated
            // specially: they drop out here when the component list has no such entry.
            const qint64 index = components.indexOf(name);
            if (index >= 0 && !species.contains(index))
                species.append(index);
        }
    }
    return species;
}
