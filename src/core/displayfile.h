#pragma once
// Display files as every simulation kind writes and reads them: the name a
// new one gets in the simulation's directory, the document's top level, the
// write itself, and the pieces every kind's loader shares. Display files are
// hand-edited and moved between machines, so everything read is checked.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class IProgress;

namespace DisplayFile
{
// "yyyy-MM-dd~hh-mm-ss": no ':', which some file systems refuse in names, and
// sorting as text sorts by time.
QString Stamp(const QDateTime &when);

// When the display file was written: the stamp that begins its name before
// a '~' (the date and time, also in the older form with ':', or the date
// alone), which survives a copy of the run; else the file's modification
// time. Invalid when neither can be had.
QDateTime WrittenAt(const QString &path);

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

// Display files are small; a larger file is not one and is not read whole.
inline constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

enum class ReadResult_e { Read, CannotOpen, TooLarge };
// The whole file, at most kMaxBytes.
ReadResult_e ReadContent(const QString &path, QByteArray &content);

// The older binary form: anything that does not begin with "{" after
// blanks.
bool IsBinary(const QByteArray &content);
struct SBinaryDisplayFile
{
    double version = 0.0;
    QByteArray displayState;
    QByteArray viewState;
};
// False for cut or corrupt bytes: those are no display at all, not an empty
// one.
bool ReadBinary(const QByteArray &content, SBinaryDisplayFile &file);

// The JSON form's parts, with the fall-backs older and hand-edited files
// need.
struct SJsonDisplayFile
{
    QJsonObject document;
    // "version" when it is a number, else -1.0.
    double version = -1.0;
    // "viewportDisp", else "disp"; empty when not an object.
    QJsonObject viewportDisp;
    QJsonObject viewer;
    bool hasUserCustomSettings = false;
    QJsonObject userCustomSettings;
};
// False when the content is not a JSON object.
bool ReadJson(const QByteArray &content, SJsonDisplayFile &file);

// The most entries a list of post-processing objects (coordinate surfaces,
// streamlines, ISO surfaces, extreme points) or of one item's index
// surfaces may hold, in either form: each entry makes a selectable, and a
// small file could otherwise ask for millions. The list of item looks is
// bounded by the simulation's items instead.
inline constexpr qint64 kMaxListEntries = 4096;

// False, with the list and its length in why, when a list of the JSON form's
// display asks for more than the simulation can hold: more item entries than
// it has items, or more objects than kMaxListEntries. Checked before
// anything is applied.
bool ListsFit(const QJsonObject &display, qint64 itemCount, QString *why);

// Every "*.disp" file below the directory, sub-directories included but
// not through links, sorted as case-sensitive text. None for an empty
// directory, which would otherwise mean the working directory.
QStringList FindAll(const QString &directory);
// The same, reporting a step of progress per kEntriesPerStep entries walked
// (display files or not, so that a large tree without any shows progress
// too); none and *cancelled set when the progress is cancelled.
inline constexpr qint64 kEntriesPerStep = 256;
QStringList FindAll(const QString &directory, IProgress &progress, bool *cancelled);
} // namespace DisplayFile
