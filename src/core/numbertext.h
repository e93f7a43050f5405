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
