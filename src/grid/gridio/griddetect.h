#pragma once
// Grid format detection: a CGNS check, then one probe per format code in a
// fixed order; the first probe that accepts the file decides. Binary probes
// read headers only and compare the file size the header implies.

#include <QString>
#include <QtGlobal>

// The largest block dimension a PLOT3D file may declare: a larger one is
// damage, not a grid.
constexpr qint64 kMaxPlot3DDimension = 32000;

// The format code of a file (0 when not recognised or not allowed).
int DetectGridFormat(const QString &fileName, bool allowStructured, bool allowUnstructured);
// The test for one code.
bool ProbeGridFormat(const QString &fileName, int code);

bool ProbePlot3DBinary(const QString &fileName, bool isDouble, bool multiBlock, bool is3D, bool iblank);
bool ProbePlot3DRecords(const QString &fileName, bool isDouble, bool multiBlock, bool is3D, bool iblank);
bool ProbePlot3DText(const QString &fileName, bool multiBlock, bool is3D);
bool ProbeStarCD(const QString &fileName);
bool ProbeUnstructuredCgns(const QString &fileName);

// Whether the text probe has accepted this file name since the grid file
// caches were last cleared.
bool IsAcceptedTextGridFile(const QString &fileName);
