#pragma once
// Solution file format codes, the predicates over them, the layout
// descriptor a code implies, and the byte layout of PLOT3D-style solution
// files (Q files, function files, grid files read as solutions).

#include "core/geometry.h"
#include "grid/gridio/gridformat.h"

#include <QVector>

// Format codes of solution files; 0 means "not recognised". The PLOT3D-style
// codes are 49 + 32 D + 16 P + 4 K + L with D 0 for 3-D, P 0 for double
// precision, K the kind (SolutionKind_e) and L the layout: 0 markers and
// multi-block, 1 markers and one block, 2 plain multi-block, 3 plain one block.
enum SolutionFormat_e
{
    SolutionFormat_Unknown = 0,
    SolutionFormat_StructuredCgns = 42,
    SolutionFormat_Plot3DFirst = 49,
    SolutionFormat_Plot3DLast = 112
};

// What a PLOT3D-style solution file holds.
enum SolutionKind_e
{
    SolutionKind_Q = 0,          // 5 values per point in 3-D, 4 in 2-D, after a conditions record per block
    SolutionKind_Function = 1,   // the values per point each block's header gives
    SolutionKind_GridIblank = 2, // coordinates, then one IBLANK integer per point
    SolutionKind_Grid = 3        // coordinates only
};

// The parts of a PLOT3D-style code.
struct SSolutionCode
{
    bool is3D = true;
    bool isDouble = true;
    SolutionKind_e kind = SolutionKind_Q;
    bool markers = true;
    bool multiBlock = true;
};

// True for the PLOT3D-style codes 49-112.
bool IsPlot3DSolutionFormat(int code);
// The parts of a PLOT3D-style code; the default parts for any other code.
SSolutionCode DecodeSolutionFormat(int code);
int EncodeSolutionFormat(const SSolutionCode &parts);

// The predicates answer false for every code outside 49-112 (42 and 0 too).
bool IsSolution3DFormat(int code);
bool IsDoublePrecisionSolutionFormat(int code);
bool IsQFileFormat(int code);
bool IsFunctionFileFormat(int code);
bool IsGridIblankSolutionFormat(int code);
bool IsGridSolutionFormat(int code);

// The descriptor a code implies: native byte order, 4-byte integers and, for
// the marker layouts, 4-byte record markers.
SGridFileFormat MakeSolutionFileFormat(int code);

// Header integers per block: i and j, k in 3-D, the value count of a function file.
int SolutionHeaderIntegers(int code);

// Bounds every reader and probe applies to a header.
constexpr qint64 kMaxSolutionBlocks = 10000;
constexpr qint64 kMaxSolutionDimension = 32000;
constexpr qint64 kMaxFunctionValues = 100;

// A PLOT3D-style solution file as its header and descriptor describe it.
// Every offset is computed with checked arithmetic and is -1 when it cannot
// be represented or names something the file does not have.
struct SSolutionFileLayout
{
    int code = 0;
    SGridFileFormat format;
    // Points of each block (k = 1 in 2-D).
    QVector<IVector3D> dims;
    // Function files: the values per point of each block.
    QVector<qint64> functionValues;

    qint64 BlockCount() const { return dims.size(); }
    // Reals stored per point of block b: 5 or 4 in a Q file, the header's
    // count in a function file, 3 or 2 coordinates in the grid kinds.
    qint64 StoredReals(qint64 b) const;
    // Values per point as variables are numbered: as stored, except that
    // both grid kinds keep x 0, y 1, z 2 and IBLANK 3 in 2-D files too, so
    // a grid file counts 4 values with IBLANK and 3 without.
    qint64 VariableCount(qint64 b) const;
    // Where the real array of stored variable v of block b starts; the
    // IBLANK array of a grid with IBLANK is at v = StoredReals(b).
    qint64 VariableOffset(qint64 b, qint64 v) const;
    // Where the four reals of a Q file's block conditions start.
    qint64 ConditionsOffset(qint64 b) const;
    // Where the data of block b ends (its closing marker excluded).
    qint64 BlockDataEnd(qint64 b) const;
    // Bytes of block b's data record without its markers.
    qint64 BlockDataBytes(qint64 b) const;
    // The size the whole file must have.
    qint64 FileSize() const;

private:
    // Where the conditions record (Q files) or the data record of block b
    // begins, markers included; b = BlockCount() gives the end of the file.
    qint64 BlockStart(qint64 b) const;
};
