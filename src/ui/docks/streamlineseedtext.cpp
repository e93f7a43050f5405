/*
 * Writes seeds as text lines and reads points back from text; the parser can take the writer's own
 * lines, since it stops after three numbers and so never reaches the cell indices.
 */
#include "ui/docks/streamlineseedtext.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace StreamlineSeedText
{
QString FormatSeedLine(const DVector3D &point, const IVector3D &cell)
{
    // 17 digits in the 'g' format let ParseSeedLines recover the same double.
    QString line = QStringLiteral("%1 %2 %3")
                       .arg(QString::number(point.x, 'g', 17), QString::number(point.y, 'g', 17),
                            QString::number(point.z, 'g', 17));
    if (cell.x >= 0)
        line += QStringLiteral("\t%1 %2 %3").arg(cell.x).arg(cell.y).arg(cell.z);
    return line;
}

QVector<DVector3D> ParseSeedLines(const QString &text)
{
    // A Windows line end splits twice; the empty part between the two characters is skipped.
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QLocale c = QLocale::c();
    QVector<DVector3D> points;
    for (QString line : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        line.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        line.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        double values[3];
        int found = 0;
        // "(1, 2, 3)", a tab and "4 5 6" give the point 1 2 3; "x 1 2" yields two numbers and no
        // point.
        for (const QString &token : line.split(blanks, Qt::SkipEmptyParts)) {
            bool number = false;
            const double value = c.toDouble(token, &number);
            if (!number)
                continue;
            values[found++] = value;
            if (found == 3)
                break;
        }
        if (found == 3)
            points.append(DVector3D(values[0], values[1], values[2]));
    }
    return points;
}
} // namespace StreamlineSeedText
