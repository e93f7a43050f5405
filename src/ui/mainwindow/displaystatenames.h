#pragma once
// The names of exported display-state files: the suggestion and the suffix rule.

#include <QDateTime>
#include <QString>

// "<directory><separator><yyyy-MM-dd~hh-mm-ss>~display.disp"; starts with the
// separator when directory is empty.
QString SuggestedDisplayStateName(const QString &directory, const QDateTime &when);
// path, with ".disp" appended unless its suffix already is "disp" in any case.
QString WithDisplaySuffix(const QString &path);
