#pragma once
// Solution format detection: a structured first CGNS zone gives 42; every
// other file is matched against the PLOT3D-style layouts by exact size
// arithmetic over its header, trying integer sizes, record-marker sizes and
// byte orders. Only headers are read.

#include <QString>

// The format code of a file, 0 when it matches nothing (then nothing is
// cached, so the next call tries again).
int DetectSolutionFormat(const QString &fileName);
// Whether the file fits the layout of a PLOT3D-style code; on success the
// layout found is stored as the file's descriptor.
bool ProbeSolutionFormat(const QString &fileName, int code);
// The two layout probes: with record markers of 4 or 8 bytes, and without.
// Exactly one of the four kind flags must be set.
bool ProbeSolutionLayoutMarked(const QString &fileName, bool isDouble, bool multiBlock, bool qFile, bool functionFile,
                               bool gridIblank, bool grid, bool is3D);
bool ProbeSolutionLayoutPlain(const QString &fileName, bool isDouble, bool multiBlock, bool qFile, bool functionFile,
                              bool gridIblank, bool grid, bool is3D);
// Whether base 1, zone 1 of a CGNS file is a structured zone.
bool HasStructuredFirstCgnsZone(const QString &fileName);
