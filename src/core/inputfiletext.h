#pragma once
// The one check for user text that a writer places into an option line of a
// solver input file (file names, directories). A line break would end the
// option early and start a new one of the user's making; other control
// characters are refused with it, since no solver reads them as text.

#include <QString>

// True when text can stand inside one line: no line feed, carriage return,
// line or paragraph separator, and no other control character.
bool IsInputFileLineText(const QString &text);
