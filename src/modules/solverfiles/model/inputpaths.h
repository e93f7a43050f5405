#pragma once
// Paths as the unstructured solvers' input files spell them.

#include <QString>

// The directory of gridPath as the solvers' prefix options want it:
// absolute (against the current directory when relative; "/" or a drive
// letter and colon start an absolute one, on every platform), "/"
// separators, no "." or "..", and "?" for every blank.
QString InputFilePrefixDirectory(const QString &gridPath);
