/*
 * Derives layout facts from a format code by range tests, gathers them in a descriptor, and reads
 * header integers and record markers as that descriptor says. The reads start at the device's
 * current position and advance it, so a header has to be consumed in file order. Coordinate arrays
 * are byte-reversed by separate in-memory helpers, and the Star-CD check works on raw bytes
 * without a descriptor.
 */
#include "grid/gridio/gridformat.h"

#include <QIODevice>
#include <cstring>

namespace {

bool InRange(int code, int first, int last)
{
    return code >= first && code <= last;
}

quint32 Swap32(quint32 v)
{
    return __builtin_bswap32(v);
}

quint64 Swap64(quint64 v)
{
    return __builtin_bswap64(v);
}

// Reads size (4 or 8) bytes as a signed integer in the descriptor's byte order.
bool ReadSized(QIODevice &file, int size, bool swap, qint64 *value)
{
    // Swapping comes before the signed cast, so the sign is taken from the right byte: FF FF FF
    // FE, swapped on a little-endian machine, gives -2. A short read leaves *value untouched.
    if (size == 4) {
        quint32 raw = 0;
        if (file.read(reinterpret_cast<char *>(&raw), 4) != 4)
            return false;
        if (swap)
            raw = Swap32(raw);
        *value = static_cast<qint32>(raw);
        return true;
    }
    if (size == 8) {
        quint64 raw = 0;
        if (file.read(reinterpret_cast<char *>(&raw), 8) != 8)
            return false;
        if (swap)
            raw = Swap64(raw);
        *value = static_cast<qint64>(raw);
        return true;
    }
    return false;
}

} // namespace

bool IsDoublePrecisionFormat(int code)
{
    // Binary codes alternate four double, four single (2-5, then 6-9); text codes do so in pairs
    // (10-11, then 12-13).
    return InRange(code, 2, 5) || InRange(code, 10, 11) || InRange(code, 14, 17) || InRange(code, 22, 23)
        || InRange(code, 26, 29) || InRange(code, 34, 37) || code == GridFormat_StructuredCgns;
}

bool Is3DFormat(int code)
{
    return InRange(code, 2, 13) || InRange(code, 26, 33) || code == GridFormat_StructuredCgns;
}

bool HasIblankFormat(int code)
{
    return InRange(code, 26, 41);
}

bool IsMultiBlockFormat(int code)
{
    return InRange(code, 2, 42) && code % 2 == 0;
}

bool HasRecordMarkers(int code)
{
    // Text codes must leave here: code 10 would get group start 14, and -4 % 4 = 0 would pass as
    // marked. Among binary codes, 19 gives 5 % 4 = 1 (markers) and 20 gives 6 % 4 = 2 (none).
    if (!IsBinaryPlot3DFormat(code))
        return false;
    // Binary groups of four start at 2, 6, 14, 18, 26, 30, 34, 38; the first
    // two codes of each carry markers.
    const int groupStart = code < 10 ? 2 : (code < 26 ? 14 : 26);
    return (code - groupStart) % 4 < 2;
}

bool IsTextPlot3DFormat(int code)
{
    return InRange(code, 10, 13) || InRange(code, 22, 25);
}

bool IsBinaryPlot3DFormat(int code)
{
    return InRange(code, GridFormat_Plot3DFirst, GridFormat_Plot3DLast) && !IsTextPlot3DFormat(code);
}

// The code is not checked: valid becomes 1 even for code 0. Code 37, for example, gives 8-byte
// reals, a single 2-D block, IBLANK values and no markers.
SGridFileFormat SGridFileFormat::FromCode(int code)
{
    SGridFileFormat f;
    f.valid = 1;
    f.byteSwap = 0;
    f.intSize = 4;
    f.realSize = IsDoublePrecisionFormat(code) ? 8 : 4;
    f.multiBlock = IsMultiBlockFormat(code) ? 1 : 0;
    f.is3D = Is3DFormat(code) ? 1 : 0;
    f.iblank = HasIblankFormat(code) ? 1 : 0;
    if (IsTextPlot3DFormat(code) || code == GridFormat_StarCDText) {
        f.ascii = 1;
        f.recordMarkerSize = 0;
    } else if (HasRecordMarkers(code)) {
        f.ascii = 0;
        f.recordMarkerSize = 4;
    } else {
        f.ascii = 0;
        f.recordMarkerSize = 0;
    }
    return f;
}

bool SGridFileFormat::operator==(const SGridFileFormat &o) const
{
    return valid == o.valid && ascii == o.ascii && byteSwap == o.byteSwap && intSize == o.intSize
        && realSize == o.realSize && recordMarkerSize == o.recordMarkerSize && multiBlock == o.multiBlock
        && is3D == o.is3D && iblank == o.iblank;
}

qint64 ReadFileInteger(QIODevice &file, const SGridFileFormat &format, qint64 def)
{
    qint64 value = 0;
    if (!ReadSized(file, format.intSize, format.byteSwap != 0, &value))
        return def;
    return value;
}

bool ReadFileIntegers(QIODevice &file, const SGridFileFormat &format, qint64 count, qint64 *out)
{
    // After a short read, the values already read stay in out and the remaining entries keep their
    // old contents.
    for (qint64 n = 0; n < count; ++n) {
        if (!ReadSized(file, format.intSize, format.byteSwap != 0, &out[n]))
            return false;
    }
    return true;
}

qint64 ReadRecordMarker(QIODevice &file, const SGridFileFormat &format)
{
    // Marker size is independent of intSize. Without markers this returns before touching the
    // device, so the position stays put.
    if (format.recordMarkerSize != 4 && format.recordMarkerSize != 8)
        return -1;
    qint64 value = 0;
    if (!ReadSized(file, format.recordMarkerSize, format.byteSwap != 0, &value))
        return -1;
    return value;
}

void ByteSwapArray4(void *buffer, qint64 count)
{
    auto *bytes = static_cast<unsigned char *>(buffer);
    for (qint64 n = 0; n < count; ++n) {
        quint32 v;
        // Copying through a local word allows a buffer of any alignment.
        std::memcpy(&v, bytes + 4 * n, 4);
        v = Swap32(v);
        std::memcpy(bytes + 4 * n, &v, 4);
    }
}

void ByteSwapArray8(void *buffer, qint64 count)
{
    auto *bytes = static_cast<unsigned char *>(buffer);
    for (qint64 n = 0; n < count; ++n) {
        quint64 v;
        std::memcpy(&v, bytes + 8 * n, 8);
        v = Swap64(v);
        std::memcpy(bytes + 8 * n, &v, 8);
    }
}

void ByteSwapArray(void *buffer, qint64 count, int wordSize)
{
    if (wordSize == 4)
        ByteSwapArray4(buffer, count);
    else if (wordSize == 8)
        ByteSwapArray8(buffer, count);
}

// Moves the file position, so a caller that goes on to read must seek first.
qint64 StarCDVertexLineLength(QIODevice &file)
{
    // 63 characters of fields, then the line end.
    constexpr qint64 kFields = 63;
    char head[kFields + 2];
    const qint64 got = file.seek(0) ? file.read(head, sizeof(head)) : -1;
    if (got <= kFields)
        return 0;
    qint64 length = 0;
    if (head[kFields] == '\n')
        length = kFields + 1;
    else if (got > kFields + 1 && head[kFields] == '\r' && head[kFields + 1] == '\n')
        length = kFields + 2;
    // A line end within the first 63 characters means the first line is shorter, even if another
    // line end happens to fall at the expected place.
    if (length == 0 || std::memchr(head, '\n', size_t(kFields)) != nullptr)
        return 0;
    const qint64 size = file.size();
    char last = 0;
    // Size alone cannot decide: 4160 bytes are 65 lines of 64 or 64 lines of 65. Once the length
    // is known, only divisibility and the final byte are tested; the lines between are not
    // examined.
    if (size % length != 0 || !file.seek(size - 1) || !file.getChar(&last) || last != '\n')
        return 0;
    return length;
}
