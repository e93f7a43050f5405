#pragma once
// Recorded GL calls as short lines "name a, b, ..." so that a test compares
// a whole call sequence at once.

#include "view/recordinggl.h"

#include <QStringList>

inline QStringList GLTrace(const CRecordingGLFunctions &gl)
{
    QStringList lines;
    for (const SGLCall &call : gl.Calls()) {
        QStringList numbers;
        for (double number : call.numbers)
            numbers << QString::number(number);
        lines << QString::fromLatin1(call.name) + (numbers.isEmpty() ? QString() : QLatin1Char(' ') + numbers.join(QStringLiteral(", ")));
    }
    return lines;
}
