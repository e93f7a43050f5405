/*
 * Builds the opening lines of a solver input file, with the C locale keeping the date and time
 * independent of the user's settings.
 */
#include "modules/solverfiles/model/inputheader.h"

#include <QLocale>

QString SolverInputFileHeader(const QString &simulationName, const QDateTime &created)
{
    QString name = simulationName;
    name.remove(QLatin1Char('-'));
    const QLocale c = QLocale::c();
    // A single arg() call fills the markers in one pass, so a "%1" inside the simulation name
    // stays as it is.
    return QStringLiteral("!%1 Version %2\n!Created on %3 %4\n!Simulation Name: %5\n")
        .arg(QStringLiteral("VORNA"), QStringLiteral("2026.2.0-0"),
             c.toString(created.date(), QStringLiteral("dd.MM.yy")),
             c.toString(created.time(), QStringLiteral("hh:mm")), name);
}
