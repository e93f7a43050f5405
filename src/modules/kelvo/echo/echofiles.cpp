// The save, backup, chimera and wall-distance files of the run, read back
// from the echo so that the next input file asks for the same.

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/solver.h"

namespace
{
// The text after the colon that ends the label, to the end of the line:
// a path keeps its own colons ("D:/runs").
QString FilesValueToLineEnd(const QString &line)
{
    int start = 0;
    while (start < line.size() && line.at(start) == QLatin1Char(':'))
        ++start;
    const int colon = line.indexOf(QLatin1Char(':'), start);
    return colon < 0 ? QString() : line.mid(colon + 1);
}

// "save -> /r/c": the mode word and the path after the arrow; false when
// no path follows one.
bool ReadFilesPath(const QString &value, bool *save, QString *path)
{
    *save = EchoSettings::Tokens(value).contains(QStringLiteral("save"));
    *path = value.split(QLatin1String("->"), Qt::SkipEmptyParts).value(1).trimmed();
    return !path->isEmpty();
}

void ReadFilesLine(CSolver &solver, const QString &stored)
{
    const QString line = EchoSettings::StripHashes(stored);
    const EchoSettings::SLabelValue parts = EchoSettings::SplitLabelValue(line);
    if (parts.label.startsWith(QLatin1String("save."))) {
        qint32 every = 0;
        if (!EchoSettings::ReadInt32(EchoSettings::Tokens(parts.value).value(0), &every))
            return;
        solver.SetInt64(QStringLiteral("Steps.SaveEvery"), every, 100);
        solver.SetBool(QStringLiteral("Steps.SaveOverwrite"), parts.label.contains(QLatin1String("overwrite")), true);
        return;
    }
    if (parts.label == QLatin1String("backup")) {
        const QStringList words = EchoSettings::Tokens(parts.value);
        EchoSettings::StoreInt32(solver, QStringLiteral("Steps.BackupAmount"), words.value(words.size() - 1).trimmed(),
                                 1);
        return;
    }
    const bool chimera = parts.label == QLatin1String("chimera");
    if (!chimera && !parts.label.contains(QLatin1String("wall.distance")))
        return;
    bool save = false;
    QString path;
    if (!ReadFilesPath(FilesValueToLineEnd(line), &save, &path))
        return;
    const char *key = chimera ? (save ? "Chimera.ChimeraSave" : "Chimera.ChimeraLoad")
                              : (save ? "Chimera.WallDistanceSave" : "Chimera.WallDistanceLoad");
    solver.SetString(QLatin1String(key), path, QString());
}
} // namespace

bool CKelvoSimulation::ReadFilesAndFoldersSection()
{
    CSolver &solver = GetSolver();
    for (const QString &line : EchoSettings::Section(*this, QStringLiteral("## Files & Folders")))
        ReadFilesLine(solver, line);
    return true;
}
