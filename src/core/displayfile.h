#pragma once
// Display files as every simulation kind writes them: the name a new one
// gets in the simulation's directory, the document's top level and the
// write itself.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace DisplayFile
{
// "yyyy-MM-dd~hh-mm-ss": no ':', which some file systems refuse in names, and
// sorting as text sorts by time.
QString Stamp(const QDateTime &when);

// "<directory><separator><stamp>~analyze.disp" when no file has that name,
// else the first free "<stamp>~analyze_<nnn>.disp" from 002 on, whose fixed
// width keeps text order equal to writing order. Empty for an empty
// directory, which would name a file in the file-system root, and when
// every counter is taken.
QString FreeAnalyzePath(const QString &directory, const QDateTime &when);

// The document: settings, the comment that says which part is for editing,
// version 1.0, the view's camera and the display data.
QJsonObject Document(const QJsonObject &userCustomSettings, const QJsonObject &viewer,
                     const QJsonObject &viewportDisp);

// Writes document as indented JSON to FreeAnalyzePath (directory, when),
// whole or not at all. The name is claimed by creating the file before it is
// written, so that no other file is replaced, even one another writer made
// meanwhile. The written path, or empty with the reason logged under
// logPrefix.
QString WriteAnalyze(const QString &directory, const QDateTime &when, const QJsonObject &document,
                     const QString &logPrefix);
} // namespace DisplayFile
