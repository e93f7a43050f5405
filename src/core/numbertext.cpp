#include "core/numbertext.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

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

SVectorText ReadVectorText(const QString &text)
{
    SVectorText read;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return read;
    const auto refuse = [&read](const QString &why) {
        read.status = SVectorText::Status_Refused;
        read.refusal = why;
        return read;
    };
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList parts;
    if (trimmed.contains(QLatin1Char(','))) {
        for (const QString &part : trimmed.split(QLatin1Char(',')))
            parts.append(part.trimmed());
    } else {
        parts = trimmed.split(blanks);
    }
    if (parts.size() > 3)
        return refuse(QCoreApplication::translate("VectorText", "it holds more than three numbers"));
    double values[3] = {0.0, 0.0, 0.0};
    for (int n = 0; n < parts.size(); ++n) {
        const QString &part = parts.at(n);
        if (part.isEmpty())
            return refuse(QCoreApplication::translate("VectorText", "a comma stands where a number should be"));
        bool ok = false;
        values[n] = part.toDouble(&ok);
        if (!ok)
            return refuse(QCoreApplication::translate("VectorText", "\"%1\" is not a number").arg(part));
        // "nan" and "inf" convert, but would spoil every value they reach.
        if (!std::isfinite(values[n]))
            return refuse(QCoreApplication::translate("VectorText", "\"%1\" is not a finite number").arg(part));
    }
    read.status = SVectorText::Status_Read;
    read.vector = DVector3D(values[0], values[1], values[2]);
    return read;
}
