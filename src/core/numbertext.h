#pragma once
// Checks the text of an input field: a number, or a triple of numbers,
// within a range; and reads a vector the user typed.

#include "core/geometry.h"

#include <QString>

enum NumberTextMode_e
{
    NumberText_Integer = 1,       // one 32-bit integer
    NumberText_Real = 2,          // one real number
    NumberText_RealTriple = 3,    // three reals separated by "," or blanks
    NumberText_IntegerTriple = 4, // three 32-bit integers, the same separators
};

// True when text is acceptable in mode (see NumberTextMode_e) with every
// number within [minimum, maximum]. Empty text is always acceptable; so is
// any text in an unknown mode. NaN is never in range.
bool ValidateNumberText(const QString &text, int mode, double minimum, double maximum);

// The shortest text that reads back as exactly value: "0.1", not the
// digits past a double's precision that a fixed count of 17 or 20 shows.
QString ExactNumberText(double value);

// The number with the fewest significant digits within tolerance of value:
// what arithmetic on decimal inputs meant before its rounding errors, so
// that a computed default reads "0.2", not "0.20000000000000018". The value
// itself when no shorter one is that near.
double ShortestNumberNear(double value, double tolerance);

// The significant digits a number read on screen gets when nothing else
// asks for more: a float's worth, so that values read from single-precision
// files or summed in doubles show no noise in their last places.
constexpr int kDisplayPrecision = 7;

// The one form numbers take where the user reads them: format is one of
// printf's 'g', 'G', 'f', 'e', 'E' (anything else reads as 'g'), precision
// as QString::number takes it (significant digits for 'g', decimals for
// 'f' and 'e'). A value closer to 0 than half of resolution reads "0", as
// a tick at 0 whose value picked up rounding errors should; so does -0.
// NaN reads "nan" and infinities "inf" and "-inf".
QString DisplayNumberText(double value, char format = 'g', int precision = kDisplayPrecision,
                          double resolution = 0.0);

// The printf-style label formats charts are given ("%.3G", "%g", "%.2f"),
// read back as the format letter and precision DisplayNumberText takes;
// false for anything else.
bool ParseLabelFormat(const QString &labelFormat, char &format, int &precision);

// The precision at which the texts of values that are whole multiples of
// step, none larger in size than largest, tell those values apart: at least
// precision, more when it would show two neighbours alike.
int PrecisionForStep(char format, int precision, double step, double largest);

// A vector as the user types it: one to three numbers separated by commas
// (blanks may stand around them) or, in a text without commas, by blanks;
// missing components are 0. Every field that takes a vector reads it here.
struct SVectorText
{
    enum Status_e
    {
        Status_Read,    // vector holds the numbers
        Status_Empty,   // nothing but blanks: the caller decides what that means
        Status_Refused, // refusal says why, in words for the user
    };
    Status_e status = Status_Empty;
    DVector3D vector;
    QString refusal;
};

SVectorText ReadVectorText(const QString &text);
