#pragma once
// The solver's echo of its set-up, "global.log": the line rules that keep
// the set-up of its last execution, and the cut of one section out of the
// kept lines. The file comes from another program and may be cut short or
// hold anything; neither function fails on it.

#include <QStringList>

class QIODevice;

namespace GlobalLog
{
// Lines beginning with "#" and holding no "---" ruler, from the last
// "# Execution H-hour:" line on; what follows an "##### Execution #####"
// banner is skipped until the next execution starts.
QStringList ReadEchoLines(QIODevice &device);
// The lines after the first one that contains heading (case-sensitive), up
// to the first later line holding one of endMarkers and none of exceptions;
// to the last line without such a line, empty without the heading.
QStringList ReadSection(const QStringList &lines, const QString &heading, const QStringList &endMarkers,
                        const QStringList &exceptions);
// Whether a line closes such a section.
bool EndsSection(const QString &line, const QStringList &endMarkers, const QStringList &exceptions);
} // namespace GlobalLog
