#pragma once
// A species database of N2 and O2 for the echo tests: the mixture readers
// and writers resolve species by their position in it (N2 0, O2 1).

#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/resourceloaders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace EchoSpecies
{
// A species record of the thermodynamic database.
inline QByteArray Record(const QByteArray &name)
{
    return name + "             test record\n"
           + " 0 vorna1 N   2.00    0.00    0.00    0.00    0.00 0   28.0134000          0.000\n"
           + " 1.000000000D+00 2.000000000D+00\n";
}

// Writes "thermo.inp" into directory, points the species loader at it and
// loads it. True when N2 and O2 then stand first in the species list. Put
// back with KelvoResourcePaths::Install(SKelvoResourcePaths()).
inline bool InstallAir(const QString &directory)
{
    const QString path = QDir(directory).filePath(QStringLiteral("thermo.inp"));
    QFile file(path);
    const QByteArray text = Record("N2") + Record("O2") + "END PRODUCTS\nEND REACTANTS\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    SKelvoResourcePaths paths;
    paths.speciesDatabase = path;
    KelvoResourcePaths::Install(paths);
    LoadZultComponents();
    return GetZultComponents().value(0) == QLatin1String("N2") && GetZultComponents().value(1) == QLatin1String("O2");
}
} // namespace EchoSpecies
