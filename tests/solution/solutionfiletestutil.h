#pragma once
// Lays out PLOT3D-style solution files byte by byte for the tests (Q files,
// function files, grid files with and without IBLANK; every layout, integer
// size, marker size and byte order), straight from the record structure and
// independently of the reader code; and reads a solution variable back
// through the application's reader.

#include "../grid/plot3dtestfile.h"

#include "solution/solutionio/solutionio.h"
#include "solution/storedsolution.h"

#include <QString>
#include <QVector>

#include <memory>
#include <random>
#include <vector>

// The parts of a code 49 + 32 D + 16 P + 4 K + L.
struct SSolFileCode
{
    int code = 49;
    int D() const { return (code - 49) / 32; }
    int P() const { return ((code - 49) / 16) % 2; }
    int K() const { return ((code - 49) / 4) % 4; }
    int L() const { return (code - 49) % 4; }
    bool Is3D() const { return D() == 0; }
    bool IsDouble() const { return P() == 0; }
    bool IsQ() const { return K() == 0; }
    bool IsFunction() const { return K() == 1; }
    bool HasIblank() const { return K() == 2; }
    bool IsGridKind() const { return K() >= 2; }
    bool HasMarkers() const { return L() < 2; }
    bool IsMultiBlock() const { return L() % 2 == 0; }
    int HeaderIntegers() const { return 2 + (Is3D() ? 1 : 0) + (IsFunction() ? 1 : 0); }
};

struct SSolFileVariant
{
    int code = 49;
    int intSize = 4;
    int marker = 4; // for the marker layouts: 4 or 8
    bool bigEndian = false;
};

struct SSolBlock
{
    qint64 i = 1, j = 1, k = 1;
    // The stored real arrays in file order (Q: 5 or 4, function: its count,
    // grid kinds: the 3 or 2 coordinates).
    std::vector<std::vector<double>> arrays;
    std::vector<qint64> iblank;
    double conditions[4] = {0.0, 0.0, 0.0, 0.0};

    qint64 Points() const { return i * j * k; }
};

// A block of the code's kind with pseudo-random values (exactly
// representable as floats for single-precision codes), IBLANK values that
// include 0 and negatives, and conditions of its own.
inline SSolBlock MakeSolBlock(int code, qint64 i, qint64 j, qint64 k, unsigned seed, int functionValues = 3)
{
    const SSolFileCode c{code};
    SSolBlock b;
    b.i = i;
    b.j = j;
    b.k = c.Is3D() ? k : 1;
    const int arrays = c.IsQ() ? (c.Is3D() ? 5 : 4) : c.IsFunction() ? functionValues : (c.Is3D() ? 3 : 2);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
    auto value = [&] {
        const double v = dist(rng);
        return c.IsDouble() ? v : double(float(v));
    };
    b.arrays.resize(size_t(arrays));
    for (auto &array : b.arrays) {
        array.resize(size_t(b.Points()));
        for (double &v : array)
            v = value();
    }
    static const qint64 pattern[] = {1, 0, -1, 2, 0, -7, 1, 3};
    for (qint64 n = 0; n < b.Points(); ++n)
        b.iblank.push_back(pattern[n % 8]);
    for (double &v : b.conditions)
        v = value();
    return b;
}

inline QByteArray BuildSolutionFile(const SSolFileVariant &v, const QVector<SSolBlock> &blocks)
{
    const SSolFileCode c{v.code};
    SP3dVariant bytes;
    bytes.isDouble = c.IsDouble();
    bytes.bigEndian = v.bigEndian;
    bytes.intSize = v.intSize;
    bytes.marker = c.HasMarkers() ? v.marker : 0;
    CP3dBytes out(bytes);
    const qint64 si = v.intSize;
    const qint64 sr = c.IsDouble() ? 8 : 4;
    const qint64 n = blocks.size();
    if (c.IsMultiBlock()) {
        out.Marker(si);
        out.Int(n, v.intSize);
        out.Marker(si);
    }
    out.Marker(c.HeaderIntegers() * si * n);
    for (const SSolBlock &b : blocks) {
        out.Int(b.i, v.intSize);
        out.Int(b.j, v.intSize);
        if (c.Is3D())
            out.Int(b.k, v.intSize);
        if (c.IsFunction())
            out.Int(qint64(b.arrays.size()), v.intSize);
    }
    out.Marker(c.HeaderIntegers() * si * n);
    for (const SSolBlock &b : blocks) {
        if (c.IsQ()) {
            out.Marker(4 * sr);
            for (double value : b.conditions)
                out.Real(value);
            out.Marker(4 * sr);
        }
        const qint64 record = b.Points() * (qint64(b.arrays.size()) * sr + (c.HasIblank() ? si : 0));
        out.Marker(record);
        for (const auto &array : b.arrays)
            for (double value : array)
                out.Real(value);
        if (c.HasIblank())
            for (qint64 value : b.iblank)
                out.Int(value, v.intSize);
        out.Marker(record);
    }
    return out.Bytes();
}

// What variable v of a block reads as: the stored arrays, then for the grid
// kinds z = 0 in 2-D and IBLANK 3 as 0 or 1 (1 everywhere without IBLANK).
inline std::vector<double> ExpectedVariable(int code, const SSolBlock &b, int v)
{
    const SSolFileCode c{code};
    if (v < int(b.arrays.size()))
        return b.arrays[size_t(v)];
    std::vector<double> values(size_t(b.Points()), 0.0);
    if (c.IsGridKind() && v == 3) {
        for (size_t n = 0; n < values.size(); ++n)
            values[n] = !c.HasIblank() || b.iblank[n] != 0 ? 1.0 : 0.0;
    }
    return values;
}

// A stored solution of the file's precision for variable v of block b,
// read through the application's reader.
inline std::unique_ptr<IStructredSolution> MakeFileSolution(const QString &path, bool isDouble, qint64 b, qint64 v,
                                                            const IVector3D &dims)
{
    std::unique_ptr<IStructredSolution> solution;
    if (isDouble)
        solution = std::make_unique<CSolutionDoublePrecision>(MakeSolutionFileReaderFactory());
    else
        solution = std::make_unique<CSolutionSinglePrecision>(MakeSolutionFileReaderFactory());
    solution->Init(path, b, v, dims, IVector3D(1, 1, 1));
    return solution;
}

// The values a loaded solution holds, widened to double.
inline std::vector<double> HeldValues(IStructredSolution &solution)
{
    const IVector3D d = solution.GetDimensions();
    const qint64 n = d.x * d.y * d.z;
    std::vector<double> values;
    if (solution.GetPrecision() == 1) {
        const double *p = solution.GetDoubleData();
        if (p)
            values.assign(p, p + n);
    } else {
        const float *p = solution.GetFloatData();
        if (p)
            values.assign(p, p + n);
    }
    return values;
}
