/*
 * Converts between numbers and text: it checks typed fields, reads typed vectors and formats
 * values for display. The conversions use QString's own number functions, which follow the C
 * locale, so the decimal sign is a dot whatever the user's settings. For chart labels the parts
 * can be chained: ParseLabelFormat yields a format letter and precision, PrecisionForStep raises
 * that precision until neighbouring values differ, and DisplayNumberText writes the text. The
 * functions keep no state between calls apart from constant regular expressions.
 */
#include "core/numbertext.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

bool InRange(double value, double minimum, double maximum)
{
    // Both comparisons are false for NaN, which refuses it; a negated test such as !(value <
    // minimum) would let it in.
    return value >= minimum && maximum >= value;
}

bool ValidPart(const QString &part, bool integer, double minimum, double maximum)
{
    bool ok = false;
    // toInt refuses "2.5" and numbers beyond 32 bits. The range test can then use the double,
    // which holds every 32-bit integer exactly.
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
        // Each separator is tried by itself and must give three parts, so "1 2,3" fails with both.
        // Empty parts are dropped, so "1,,2,3" passes here although ReadVectorText refuses it.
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

double ShortestNumberNear(double value, double tolerance)
{
    // Written as a negation so that a NaN tolerance also returns the value unchanged.
    if (!std::isfinite(value) || !(tolerance > 0.0))
        return value;
    // For 0.1234 and tolerance 0.001, one digit gives 0.1 and two give 0.12, both too far off;
    // three give 0.123, which is returned.
    for (int digits = 1; digits < 17; ++digits) {
        const double near = QString::number(value, 'g', digits).toDouble();
        if (std::abs(near - value) <= tolerance)
            return near;
    }
    return value;
}

QString DisplayNumberText(double value, char format, int precision, double resolution)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (!QByteArrayLiteral("gGfeE").contains(format))
        format = 'g';
    precision = qBound(0, precision, 99);
    // Formatting a literal 0.0 drops the sign of -0. With resolution 0.1, a value of 1e-17 is
    // below 0.05 and becomes zero; with resolution 0 the second test never holds.
    if (value == 0.0 || std::fabs(value) < 0.5 * std::fabs(resolution))
        return QString::number(0.0, format, precision);
    const QString text = QString::number(value, format, precision);
    // Rounding may leave only a sign on zeros ("-0.000").
    if (text.startsWith(QLatin1Char('-')) && QString::number(-value, format, precision).toDouble() == 0.0)
        return text.mid(1);
    return text;
}

bool ParseLabelFormat(const QString &labelFormat, char &format, int &precision)
{
    // A field width, as in "%5.2f", doesn't match. On a mismatch format and precision keep the
    // caller's values.
    static const QRegularExpression kForm(QStringLiteral("^%(?:\\.(\\d{1,2}))?([gGfeE])$"));
    const QRegularExpressionMatch match = kForm.match(labelFormat.trimmed());
    if (!match.hasMatch())
        return false;
    format = match.captured(2).at(0).toLatin1();
    // printf's default precision.
    precision = match.captured(1).isEmpty() ? 6 : match.captured(1).toInt();
    return true;
}

namespace
{
// The power of ten of the leading digit: 2 for 340, -1 for 0.25.
int LeadingExponent(double value)
{
    // Needs a positive, finite value: the logarithm of 0 is minus infinity, which has no int.
    // PrecisionForStep makes sure of this before calling.
    return int(std::floor(std::log10(value)));
}

// The power of ten of the last digit that writes step exactly: 1 for 50,
// 0 for 5, -2 for 0.25.
int LastDigitExponent(double step)
{
    // For 0.25 the search starts at -1, where 2.5 is not whole, and stops at -2, where 25 is. The
    // relative tolerance absorbs the rounding error of the division.
    for (int exponent = LeadingExponent(step); exponent > -17; --exponent) {
        const double scaled = step / std::pow(10.0, exponent);
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * scaled)
            return exponent;
    }
    return -17;
}
} // namespace

int PrecisionForStep(char format, int precision, double step, double largest)
{
    step = std::fabs(step);
    largest = std::max(std::fabs(largest), step);
    // Catches a step of 0 or NaN and a largest that is infinite or NaN, before any logarithm is
    // taken.
    if (!(step > 0.0) || !std::isfinite(largest))
        return precision;
    const int last = LastDigitExponent(step);
    int needed = 0;
    switch (format) {
    case 'f':
        needed = -last;
        break;
    case 'e':
    case 'E':
        // Each text has its own exponent; the largest needs the most digits
        // after its leading one.
        needed = LeadingExponent(largest) - last;
        break;
    default:
        // With step 0.25 and largest 100 this is 2 + 2 + 1 = 5, enough for "100.25"; 'f' needs 2
        // decimals and 'e' needs 4.
        needed = LeadingExponent(largest) - last + 1;
        break;
    }
    // A coarse step can make needed negative, such as -1 for step 50 with 'f'; the lower bound
    // then keeps the caller's precision.
    return qBound(precision, needed, 17);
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
    // One comma anywhere selects the comma form, so "1 2,3" is refused because "1 2" is no number.
    // Empty parts are kept here, which lets the loop below report "1,,3" or a trailing comma.
    if (trimmed.contains(QLatin1Char(','))) {
        for (const QString &part : trimmed.split(QLatin1Char(',')))
            parts.append(part.trimmed());
    } else {
        parts = trimmed.split(blanks);
    }
    // Has to come before the loop, which writes one element of a three-element array per part.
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
    // Set after every part has passed, so a refused text never leaves a partly filled vector; "5"
    // reads as (5, 0, 0).
    read.vector = DVector3D(values[0], values[1], values[2]);
    return read;
}
