#include "core/numbertext.h"

#include <QLocale>

#include <QStringList>

namespace {

bool InRange(double value, double minimum, double maximum)
{
    return value >= minimum && maximum >= value;
}

bool ValidPart(const QString &part, bool integer, double minimum, double maximum)
{
    bool ok = false;
    if (integer)
        part.toInt(&ok, 10);
    else
        part.toDouble(&ok);
    if (!ok)
        return false;
    const double value = part.toDouble(&ok);
    return ok && InRange(value, minimum, maximum);
}

} // namespace

bool ValidateNumberText(const QString &text, int mode, double minimum, double maximum)
{
    if (text.isEmpty())
        return true;

    switch (mode) {
    case NumberText_Integer: {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        return ok && InRange(static_cast<double>(value), minimum, maximum);
    }
    case NumberText_Real: {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok && InRange(value, minimum, maximum);
    }
    case NumberText_RealTriple:
    case NumberText_IntegerTriple: {
        const bool integer = (mode == NumberText_IntegerTriple);
        for (const QChar separator : {QLatin1Char(','), QLatin1Char(' ')}) {
            const QStringList parts = text.split(separator, Qt::SkipEmptyParts);
            if (parts.size() != 3)
                continue;
            bool all = true;
            for (const QString &part : parts) {
                if (!ValidPart(part, integer, minimum, maximum)) {
                    all = false;
                    break;
                }
            }
            if (all)
                return true;
        }
        return false;
    }
    default:
        return true;
    }
}

QString ExactNumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
