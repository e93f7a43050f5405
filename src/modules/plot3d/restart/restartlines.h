#pragma once
// The line and value forms shared by the readers of a restart file set: each
// line is trimmed and holds a keyword ending in ":" followed by its value.

#include <QFile>
#include <QString>
#include <QStringList>

// The trimmed lines of one text file, in the platform's encoding.
class CRestartLines
{
public:
    explicit CRestartLines(const QString &path);

    // Opens the file read-only; false when it cannot be opened.
    bool Open();
    // The next line, trimmed; false at the end of the file.
    bool Next(QString &line);
    bool AtEnd() const;

private:
    QFile m_file;
};

namespace RestartValue
{
// The text after the last ":", trimmed.
QString LastPiece(const QString &line);
// The last piece as an int or a double; 0 when it does not convert.
int Number(const QString &line);
double Real(const QString &line);
// A number; nonzero is true.
bool Flag(const QString &line);
// Everything after the first ":", trimmed (file names keep every character).
QString Text(const QString &line);
// Text without any double quote, as function names are written.
QString Function(const QString &line);
// Text split at runs of white space.
QStringList List(const QString &line);
} // namespace RestartValue

// One keyword of a file's table and what its line does to the target.
template <typename Target>
struct SRestartKeyword
{
    const char *keyword;
    void (*apply)(Target &target, const QString &line); // null: the line is ignored
};

// Applies the first row whose keyword starts the line; false when none does.
template <typename Target, size_t N>
bool ApplyFirstMatch(const SRestartKeyword<Target> (&table)[N], const QString &line, Target &target)
{
    for (const SRestartKeyword<Target> &row : table) {
        if (line.startsWith(QLatin1String(row.keyword))) {
            if (row.apply)
                row.apply(target, line);
            return true;
        }
    }
    return false;
}
