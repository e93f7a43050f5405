#pragma once
// Layout files: a text file whose first line is "FIELDVIEW LAYOUT 1" and
// which lists the CGNS files of a partitioned grid, one per line.

#include <QString>
#include <QStringList>

// Whether the file opens and its first line, without its line end (LF or
// CR LF), is "FIELDVIEW LAYOUT 1".
bool HasLayoutFileHeader(const QString &fileName);

// The CGNS files a layout file lists: every line that ends in ".cgns"
// (case-sensitive, the line as it stands without its line end), in file
// order, resolved with ResolveCgnsSeriesFile against the layout file. Whether
// a listed file exists is the caller's check. False, with *error set and
// logged, when the layout file is not a regular file or does not open
// ("Failed to open Fvlayout file for reading: <path>"), does not begin with
// the layout line (the grid readers would not take it), or a listed name is
// longer than any path. The reader never asks the user: it runs on pool
// threads and in batch runs. A GUI caller shows the error itself, through
// Prompt::Critical with the title "Read File".
bool ReadFvlayoutFile(const QString &layoutFileName, QStringList *files, QString *error = nullptr);
// The same, empty on any failure.
QStringList ReadFvlayoutFile(const QString &layoutFileName);

// A file name as a layout or series lists it, made absolute: a relative name
// is taken in the reference file's folder, an absolute one as given. A
// numbered series name in the ".tN.cgns" form that does not exist resolves to
// its "-tN.cgns" form when that exists, and the reverse. Without either, the
// first candidate (which does not exist).
QString ResolveCgnsSeriesFile(const QString &fileName, const QString &referenceFilePath);

// The partition files of an unstructured CGNS grid file: the file itself
// when its name ends in ".cgns" (case-sensitive), else the files its layout
// lists, each of which must be an existing regular file. False, with *error
// set and logged, when the layout does not read, a listed file is missing or
// no kind of file, or the layout lists none.
bool BuildCgnsPartitionList(const QString &gridFileName, QStringList *files, QString *error = nullptr);
