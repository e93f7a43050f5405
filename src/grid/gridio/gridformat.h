#pragma once
// Grid file format codes, the binary PLOT3D layout descriptor and the small
// file primitives every PLOT3D reader and probe shares.

#include <QtGlobal>

class QIODevice;

// Format codes of grid files; 0 means "not recognised". Codes 2-41 are
// PLOT3D grids in groups (see IsDoublePrecisionFormat and friends).
enum GridFormat_e
{
    GridFormat_Unknown = 0,
    GridFormat_Plot3DFirst = 2,
    GridFormat_Plot3DLast = 41,
    GridFormat_StructuredCgns = 42,
    GridFormat_StarCDText = 45,
    GridFormat_UnstructuredCgns = 46
};

bool IsDoublePrecisionFormat(int code);
bool Is3DFormat(int code);
bool HasIblankFormat(int code);
bool IsMultiBlockFormat(int code);
bool HasRecordMarkers(int code);
// The text PLOT3D codes 10-13 and 22-25.
bool IsTextPlot3DFormat(int code);
// The binary PLOT3D codes (2-41 less the text codes).
bool IsBinaryPlot3DFormat(int code);

// How a binary PLOT3D file is laid out byte by byte.
struct SGridFileFormat
{
    SGridFileFormat() = default;
    // The descriptor a format code implies: native byte order, 4-byte
    // integers and, for the marker codes, 4-byte record markers.
    static SGridFileFormat FromCode(int code);

    qint32 valid = 0;
    qint32 ascii = 0;
    quint8 byteSwap = 0;
    quint8 intSize = 4;
    quint8 realSize = 8;
    quint8 recordMarkerSize = 0;
    quint8 multiBlock = 0;
    quint8 is3D = 1;
    quint8 iblank = 0;

    bool operator==(const SGridFileFormat &other) const;
    bool operator!=(const SGridFileFormat &other) const { return !(*this == other); }
};

// Point counts of one structured block (k is 1 in 2-D files).
struct SBlockSize
{
    qint64 i = 0;
    qint64 j = 0;
    qint64 k = 0;

    qint64 PointCount() const { return i * j * k; }
    bool operator==(const SBlockSize &o) const { return i == o.i && j == o.j && k == o.k; }
    bool operator!=(const SBlockSize &o) const { return !(*this == o); }
};

// Reads one integer of the descriptor's size and byte order; 4-byte values
// are sign-extended. Returns def when fewer bytes are left.
qint64 ReadFileInteger(QIODevice &file, const SGridFileFormat &format, qint64 def);
// Reads count integers into out; false on the first short read.
bool ReadFileIntegers(QIODevice &file, const SGridFileFormat &format, qint64 count, qint64 *out);
// Reads one Fortran record marker; -1 when the descriptor has no 4- or
// 8-byte markers or the read comes up short.
qint64 ReadRecordMarker(QIODevice &file, const SGridFileFormat &format);

// Reverses the bytes of each of count words (word size 4 or 8) in place.
void ByteSwapArray(void *buffer, qint64 count, int wordSize);
void ByteSwapArray4(void *buffer, qint64 count);
void ByteSwapArray8(void *buffer, qint64 count);

// The line length of a Star-CD vertex file: 64 (LF) or 65 (CR LF), taken
// from its first line end, never from the file size, which can be a multiple
// of both. 0 when the first line has neither length or the file is not
// made of whole lines of it.
qint64 StarCDVertexLineLength(QIODevice &file);
