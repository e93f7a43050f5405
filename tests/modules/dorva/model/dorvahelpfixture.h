#pragma once
// A small help text for the Dorva parameter lists: a few log and plot
// parameters in every section, among them each parameter the record's
// default entries ask for. The lists are process-wide and only grow, so a
// test that needs them empty runs before the first load.

#include "modules/dorva/model/dorvahelplists.h"
#include "modules/dorva/model/dorvaresources.h"

#include <QDir>
#include <QFile>

inline const char *DorvaHelpFixtureText()
{
    return "[--uns]\n"
           "{-log}\n<force> block force\n"
           "{-plot}\n<cell.volume> cell volume\n"
           "[--bc]\n"
           "{-log}\n<mass.flow> mass flow through the boundary\n"
           "{-plot}\n<wall.p> wall pressure\n<yplus> wall distance in wall units\n"
           "[--solve]\n"
           "{-log}\n<iter> iteration\n<exec.time> time since the start\n"
           "[ideal.gas.mf.inviscid]\n"
           "{-log}\n<cfl> mean-flow CFL\n<residual> residual\n<log.residual> residual, log10\n"
           "{-plot}\n<velocity> velocity vector\n<p> pressure\n<mach> Mach number\n<density> mean density\n"
           "[turbulent.kw.sst]\n"
           "{-log}\n<cfl> turbulence CFL\n<residual> residual\n<log.residual> residual, log10\n"
           "<max(mt)> largest turbulence viscosity\n"
           "{-plot}\n<mt> turbulence viscosity\n";
}

// Writes the fixture into directory and loads it; false when it cannot be
// written.
inline bool LoadDorvaHelpFixture(const QString &directory)
{
    const QString path = QDir(directory).filePath(QStringLiteral("dorva-help-fixture.txt"));
    QFile file(path);
    const QByteArray text(DorvaHelpFixtureText());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    SDorvaResourcePaths paths;
    paths.keywordHelp = path;
    const SDorvaResourcePaths previous = DorvaResourcePaths::Install(paths);
    LoadDorvaKeywordHelp();
    DorvaResourcePaths::Install(previous);
    return true;
}
