/*
 * Turns test blocks into the bytes of one file and writes them to disk. BuildPlot3D walks the
 * blocks in file order (block count, all dimensions, then one data record a block) and pushes each
 * value through a CP3dBytes, whose copy of the variant settles byte order, real width and markers.
 * Record lengths come from a block's dimensions and not from its arrays, so the arrays written
 * must hold Points() values each.
 */
#pragma once
// Lays out PLOT3D grid files byte by byte for the tests, in every variant,
// independently of the reader code.

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <QtEndian>
#include <cstring>
#include <random>
#include <vector>

struct SP3dVariant
{
    bool is3D = true;
    bool isDouble = true;
    bool iblank = false;
    bool multi = true;
    int intSize = 4;
    int marker = 0;   // record-marker size: 0, 4 or 8
    bool bigEndian = false;

    // The format code of the variant, by the groups of the code table.
    int Code() const
    {
        int base;
        if (!iblank)
            base = is3D ? (isDouble ? 2 : 6) : (isDouble ? 14 : 18);
        else
            base = is3D ? (isDouble ? 26 : 30) : (isDouble ? 34 : 38);
        // Marker size matters only as present or absent; integer size and byte order do not enter
        // the code. The default variant gives 2 + 2 + 0 = 4, and with markers 2.
        return base + (marker ? 0 : 2) + (multi ? 0 : 1);
    }
};

// A row type of the data-driven tests.
Q_DECLARE_METATYPE(SP3dVariant)

struct SP3dBlock
{
    qint64 i = 1, j = 1, k = 1;
    std::vector<double> xyz[3];
    std::vector<qint64> iblank;

    qint64 Points() const { return i * j * k; }
};

// A block with pseudo-random coordinates (exactly representable as floats
// when single is set) and IBLANK values that include 0 and negatives.
inline SP3dBlock MakeP3dBlock(qint64 i, qint64 j, qint64 k, unsigned seed, bool single = false, bool wideIblank = false)
{
    SP3dBlock b;
    b.i = i;
    b.j = j;
    b.k = k;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
    for (auto &axis : b.xyz) {
        axis.resize(size_t(b.Points()));
        for (double &v : axis) {
            // With single set, the rounding below lets a 4-byte real in the file hold exactly the
            // value kept here, so a test can compare without tolerance.
            v = dist(rng);
            if (single)
                v = double(float(v));
        }
    }
    static const qint64 narrow[] = {1, 0, -1, 2, 0, -7, 1, 3};
    // The large values need 8-byte integers: cut to 4 bytes, 1 << 40 would be written as 0.
    static const qint64 wide[] = {1, 0, -1, qint64(1) << 40, 0, -(qint64(3) << 35), 1, 3};
    b.iblank.resize(size_t(b.Points()));
    for (size_t n = 0; n < b.iblank.size(); ++n)
        b.iblank[n] = wideIblank ? wide[n % 8] : narrow[n % 8];
    return b;
}

class CP3dBytes
{
public:
    explicit CP3dBytes(const SP3dVariant &v) : m_v(v) {}

    void Int(qint64 value, int size)
    {
        char raw[8];
        // Any size but 4 takes the 8-byte branch, and size bytes are then appended from raw, so
        // only 4 and 8 are valid.
        if (size == 4) {
            const qint32 v = qint32(value);
            if (m_v.bigEndian)
                qToBigEndian(v, raw);
            else
                qToLittleEndian(v, raw);
        } else {
            if (m_v.bigEndian)
                qToBigEndian(value, raw);
            else
                qToLittleEndian(value, raw);
        }
        m_bytes.append(raw, size);
    }
    void Marker(qint64 value)
    {
        // Doing nothing without markers lets BuildPlot3D call this unconditionally.
        if (m_v.marker)
            Int(value, m_v.marker);
    }
    void Real(double value)
    {
        char raw[8];
        if (m_v.isDouble) {
            // Bytes are ordered on the bit pattern as an integer, so no swapped value passes
            // through a floating-point variable.
            quint64 bits;
            std::memcpy(&bits, &value, 8);
            if (m_v.bigEndian)
                qToBigEndian(bits, raw);
            else
                qToLittleEndian(bits, raw);
            m_bytes.append(raw, 8);
        } else {
            const float f = float(value);
            quint32 bits;
            std::memcpy(&bits, &f, 4);
            if (m_v.bigEndian)
                qToBigEndian(bits, raw);
            else
                qToLittleEndian(bits, raw);
            m_bytes.append(raw, 4);
        }
    }
    QByteArray &Bytes() { return m_bytes; }

private:
    SP3dVariant m_v;
    QByteArray m_bytes;
};

inline QByteArray BuildPlot3D(const SP3dVariant &v, const QVector<SP3dBlock> &blocks)
{
    CP3dBytes out(v);
    const int ndim = v.is3D ? 3 : 2;
    const qint64 nb = blocks.size();
    if (v.multi) {
        out.Marker(v.intSize);
        out.Int(nb, v.intSize);
        out.Marker(v.intSize);
    }
    out.Marker(qint64(v.intSize) * ndim * nb);
    for (const SP3dBlock &b : blocks) {
        out.Int(b.i, v.intSize);
        out.Int(b.j, v.intSize);
        if (v.is3D)
            out.Int(b.k, v.intSize);
    }
    out.Marker(qint64(v.intSize) * ndim * nb);
    for (const SP3dBlock &b : blocks) {
        // A 2 x 2 x 2 block of 3D doubles with 4-byte IBLANK takes 8 * (24 + 4) = 224 bytes.
        // Points() counts k even in 2D, where k is not written, so k must be 1 there.
        const qint64 record = b.Points() * ((v.isDouble ? 8 : 4) * ndim + (v.iblank ? v.intSize : 0));
        out.Marker(record);
        for (int a = 0; a < ndim; ++a)
            for (double value : b.xyz[a])
                out.Real(value);
        if (v.iblank)
            for (qint64 value : b.iblank)
                out.Int(value, v.intSize);
        out.Marker(record);
    }
    return out.Bytes();
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
