#include "modules/unstructured/results/textlines.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

bool ReadResultTextLines(const QString &path, QStringList *lines)
{
    // A regular file only: a pipe or device named like a result file would
    // block the read or never end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxResultTextBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QStringList read;
    QString line;
    while (stream.readLineInto(&line))
        read.append(line);
    if (file.error() != QFileDevice::NoError)
        return false;
    *lines = read;
    return true;
}
