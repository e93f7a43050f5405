/*
 * Translates format codes to and from their parts and computes where everything lies in a
 * PLOT3D-style file. The offset methods build on each other: BlockDataBytes sizes one block,
 * BlockStart sums the blocks before a given one, and the remaining offsets and FileSize start from
 * there. Sizes run through CCheckedSize, so a -1 from one step carries through to the final
 * result.
 */
#include "solution/solutionio/solutionformat.h"

namespace {

// Adds and multiplies sizes taken from files; any overflow poisons the
// result, which then reads -1.
class CCheckedSize
{
public:
    // A negative start counts as failed, which lets a -1 from BlockStart pass straight through a
    // further sum.
    explicit CCheckedSize(qint64 value = 0) : m_value(value), m_ok(value >= 0) {}
    CCheckedSize &Add(qint64 v)
    {
        // On overflow the builtin still writes a wrapped value, but m_ok is then false for good
        // and Value hides it.
        m_ok = m_ok && v >= 0 && !__builtin_add_overflow(m_value, v, &m_value);
        return *this;
    }
    CCheckedSize &AddProduct(qint64 a, qint64 b, qint64 c = 1)
    {
        qint64 p = 0;
        m_ok = m_ok && a >= 0 && b >= 0 && c >= 0 && !__builtin_mul_overflow(a, b, &p)
               && !__builtin_mul_overflow(p, c, &p);
        return m_ok ? Add(p) : *this;
    }
    qint64 Value() const { return m_ok ? m_value : -1; }

private:
    qint64 m_value;
    bool m_ok;
};

} // namespace

bool IsPlot3DSolutionFormat(int code)
{
    return code >= SolutionFormat_Plot3DFirst && code <= SolutionFormat_Plot3DLast;
}

SSolutionCode DecodeSolutionFormat(int code)
{
    SSolutionCode parts;
    if (!IsPlot3DSolutionFormat(code))
        return parts;
    // Code 94 gives n = 45: 45 / 32 = 1 is 2-D, 45 / 16 = 2 is even and so double, 45 / 4 = 11
    // leaves kind 3, a grid, and layout 1 means markers and one block.
    const int n = code - SolutionFormat_Plot3DFirst;
    const int layout = n % 4;
    parts.is3D = (n / 32) == 0;
    parts.isDouble = ((n / 16) % 2) == 0;
    parts.kind = SolutionKind_e((n / 4) % 4);
    parts.markers = layout < 2;
    parts.multiBlock = layout % 2 == 0;
    return parts;
}

// The inverse of DecodeSolutionFormat: the parts of the example there give 49 + 32 + 0 + 12 + 1 =
// 94.
int EncodeSolutionFormat(const SSolutionCode &parts)
{
    const int layout = (parts.markers ? 0 : 2) + (parts.multiBlock ? 0 : 1);
    return SolutionFormat_Plot3DFirst + 32 * (parts.is3D ? 0 : 1) + 16 * (parts.isDouble ? 0 : 1)
           + 4 * int(parts.kind) + layout;
}

bool IsSolution3DFormat(int code)
{
    // The range test is needed in each predicate because decoding a foreign code yields the
    // default parts, which would make 42 or 0 look like a 3-D double Q file.
    return IsPlot3DSolutionFormat(code) && DecodeSolutionFormat(code).is3D;
}

bool IsDoublePrecisionSolutionFormat(int code)
{
    return IsPlot3DSolutionFormat(code) && DecodeSolutionFormat(code).isDouble;
}

bool IsQFileFormat(int code)
{
    return IsPlot3DSolutionFormat(code) && DecodeSolutionFormat(code).kind == SolutionKind_Q;
}

bool IsFunctionFileFormat(int code)
{
    return IsPlot3DSolutionFormat(code) && DecodeSolutionFormat(code).kind == SolutionKind_Function;
}

bool IsGridIblankSolutionFormat(int code)
{
    return IsPlot3DSolutionFormat(code) && DecodeSolutionFormat(code).kind == SolutionKind_GridIblank;
}

bool IsGridSolutionFormat(int code)
{
    return IsPlot3DSolutionFormat(code) && DecodeSolutionFormat(code).kind == SolutionKind_Grid;
}

SGridFileFormat MakeSolutionFileFormat(int code)
{
    const SSolutionCode parts = DecodeSolutionFormat(code);
    SGridFileFormat f;
    f.valid = 1;
    f.ascii = 0;
    f.byteSwap = 0;
    f.intSize = 4;
    f.realSize = parts.isDouble ? 8 : 4;
    f.recordMarkerSize = parts.markers ? 4 : 0;
    f.multiBlock = parts.multiBlock ? 1 : 0;
    f.is3D = parts.is3D ? 1 : 0;
    f.iblank = parts.kind == SolutionKind_GridIblank ? 1 : 0;
    return f;
}

int SolutionHeaderIntegers(int code)
{
    const SSolutionCode parts = DecodeSolutionFormat(code);
    // Ranges from 2 to 4; the header buffers in FitsLayout and ReadHeader have room for four
    // integers per block.
    return 2 + (parts.is3D ? 1 : 0) + (parts.kind == SolutionKind_Function ? 1 : 0);
}

qint64 SSolutionFileLayout::StoredReals(qint64 b) const
{
    const SSolutionCode parts = DecodeSolutionFormat(code);
    switch (parts.kind) {
    case SolutionKind_Q:
        return parts.is3D ? 5 : 4;
    case SolutionKind_Function:
        return b >= 0 && b < functionValues.size() ? functionValues.at(int(b)) : 0;
    case SolutionKind_GridIblank:
    case SolutionKind_Grid:
        return parts.is3D ? 3 : 2;
    }
    return 0;
}

// GetSolutionVariableCount calls this on a layout with only the code filled in, so apart from
// function files the answer must not depend on the header.
qint64 SSolutionFileLayout::VariableCount(qint64 b) const
{
    switch (DecodeSolutionFormat(code).kind) {
    case SolutionKind_GridIblank:
        return 4;
    case SolutionKind_Grid:
        return 3;
    default:
        return StoredReals(b);
    }
}

qint64 SSolutionFileLayout::BlockDataBytes(qint64 x) const
{
    if (x < 0 || x >= BlockCount())
        return -1;
    const IVector3D &d = dims.at(int(x));
    qint64 points = 0;
    if (d.x < 0 || d.y < 0 || d.z < 0 || __builtin_mul_overflow(d.x, d.y, &points)
        || __builtin_mul_overflow(points, d.z, &points))
        return -1;
    // A 3-D double grid of 10 x 20 x 5 points with 4-byte IBLANK takes 1000 * 3 * 8 + 1000 * 4 =
    // 28000 bytes.
    CCheckedSize bytes;
    bytes.AddProduct(points, StoredReals(x), format.realSize);
    if (format.iblank)
        bytes.AddProduct(points, format.intSize);
    return bytes.Value();
}

qint64 SSolutionFileLayout::BlockStart(qint64 b) const
{
    const qint64 m = format.ascii ? 0 : format.recordMarkerSize;
    const bool q = DecodeSolutionFormat(code).kind == SolutionKind_Q;
    const qint64 n = BlockCount();
    CCheckedSize at;
    if (format.multiBlock)
        at.Add(2 * m + format.intSize);
    at.Add(2 * m).AddProduct(n, SolutionHeaderIntegers(code), format.intSize);
    // Blocks differ in size, so the start is found by walking all earlier ones. A b beyond the
    // block count meets a -1 from BlockDataBytes and fails.
    for (qint64 x = 0; x < b; ++x) {
        if (q)
            at.Add(2 * m + 4 * qint64(format.realSize));
        at.Add(2 * m).Add(BlockDataBytes(x));
    }
    return at.Value();
}

qint64 SSolutionFileLayout::VariableOffset(qint64 b, qint64 v) const
{
    // v may equal StoredReals(b): that is the position just after the reals, where IBLANK starts.
    if (b < 0 || b >= BlockCount() || v < 0 || v > StoredReals(b))
        return -1;
    const qint64 m = format.ascii ? 0 : format.recordMarkerSize;
    const IVector3D &d = dims.at(int(b));
    CCheckedSize at(BlockStart(b));
    if (DecodeSolutionFormat(code).kind == SolutionKind_Q)
        at.Add(2 * m + 4 * qint64(format.realSize));
    at.Add(m);
    qint64 points = 0;
    if (__builtin_mul_overflow(d.x, d.y, &points) || __builtin_mul_overflow(points, d.z, &points))
        return -1;
    // For a one-block 3-D double Q file of 10 x 10 x 10 points with 4-byte markers, the header
    // ends at 20, the conditions at 60 and the data marker at 64, so variable 2 starts at 64 + 2 *
    // 1000 * 8 = 16064.
    return at.AddProduct(points, v, format.realSize).Value();
}

qint64 SSolutionFileLayout::ConditionsOffset(qint64 b) const
{
    if (b < 0 || b >= BlockCount() || DecodeSolutionFormat(code).kind != SolutionKind_Q)
        return -1;
    const qint64 m = format.ascii ? 0 : format.recordMarkerSize;
    // A Q block begins with its conditions record, so only the opening marker has to be skipped.
    return CCheckedSize(BlockStart(b)).Add(m).Value();
}

qint64 SSolutionFileLayout::BlockDataEnd(qint64 b) const
{
    const qint64 start = VariableOffset(b, 0);
    if (start < 0)
        return -1;
    return CCheckedSize(start).Add(BlockDataBytes(b)).Value();
}

qint64 SSolutionFileLayout::FileSize() const
{
    // One past the last block is where the file ends.
    return BlockStart(BlockCount());
}
