/*
 * Finds out which grid format a file has by testing one layout after another. For binary PLOT3D a
 * probe reads the dimensions, computes how long such a file must be and accepts only an exact
 * match; for text it parses the numbers through to the end. DetectGridFormat asks the cache first,
 * then looks for CGNS, then tries the structured codes in ascending order and last the
 * unstructured ones, and the first match wins. Results go into the shared caches: the code, and
 * from a binary probe also the descriptor with the byte order and integer size that matched.
 */
#include "grid/gridio/griddetect.h"

#include "grid/gridio/gridcgnslink.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridformat.h"
#include "grid/gridio/layoutfile.h"
#include "grid/gridio/probedfile.h"
#include "grid/gridio/textscanner.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// Bounds the block count and with it the work of a wrong guess. A count read in the wrong byte
// order is usually far above it: a 4-byte 2 turns into 33554432.
constexpr qint64 kMaxBlocks = 10000;

bool ValidDimension(qint64 v)
{
    return v >= 1 && v <= kMaxPlot3DDimension;
}

// Reads every block's dimensions and adds the block sizes to expected;
// false as soon as a dimension is out of range or expected exceeds size.
bool AddBlockSizes(QIODevice &file, const SGridFileFormat &format, qint64 nb, int ndim, qint64 size, qint64 &expected)
{
    for (qint64 b = 0; b < nb; ++b) {
        // The third entry stays 1 for a 2D grid, so it passes the range test and leaves the point
        // count unchanged.
        qint64 d[3] = {1, 1, 1};
        if (!ReadFileIntegers(file, format, ndim, d))
            return false;
        if (!ValidDimension(d[0]) || !ValidDimension(d[1]) || !ValidDimension(d[2]))
            return false;
        const qint64 n = d[0] * d[1] * d[2];
        // A 3D double block of 10 x 20 x 5 has 1000 points and adds 8 * 1000 * 3 = 24000 bytes,
        // plus 4000 for iblank with 4-byte integers.
        expected += qint64(format.realSize) * n * ndim;
        if (format.iblank)
            expected += qint64(format.intSize) * n;
        // Tested after each block, so a wrong layout is dropped at the first block that cannot fit
        // instead of reading on through all the others.
        if (expected > size)
            return false;
    }
    return true;
}

// Builds the descriptor for one guess. It stays invalid until a probe has matched it against the
// file; a markerSize of 0 stands for a file without record markers.
SGridFileFormat TrialFormat(bool isDouble, bool multiBlock, bool is3D, bool iblank, int byteSwap, int intSize, int markerSize)
{
    SGridFileFormat f;
    f.valid = 0;
    f.ascii = 0;
    f.byteSwap = quint8(byteSwap);
    f.intSize = quint8(intSize);
    f.realSize = isDouble ? 8 : 4;
    f.recordMarkerSize = quint8(markerSize);
    f.multiBlock = multiBlock ? 1 : 0;
    f.is3D = is3D ? 1 : 0;
    f.iblank = iblank ? 1 : 0;
    return f;
}

// Tests a layout without record markers, reading from the start of the file. A single 3D block of
// 10 x 10 x 10 floats with 4-byte integers needs 12 + 4 * 1000 * 3 = 12012 bytes.
bool TryPlain(QIODevice &file, const SGridFileFormat &f, qint64 size)
{
    const int ndim = f.is3D ? 3 : 2;
    qint64 nb = 1;
    qint64 expected = ndim * qint64(f.intSize);
    if (f.multiBlock) {
        nb = ReadFileInteger(file, f, -1);
        if (nb < 1 || nb > kMaxBlocks)
            return false;
        // The block count itself is the extra integer: two 3D blocks have 7 header integers, 28
        // bytes at 4 bytes each.
        expected = (ndim * nb + 1) * qint64(f.intSize);
    }
    if (expected > size)
        return false;
    if (!AddBlockSizes(file, f, nb, ndim, size, expected))
        return false;
    // A longer file is refused as well as a shorter one, which is what tells precision and iblank
    // apart: the same dimensions give a different total for each.
    return expected == size;
}

// Tests a layout of Fortran records, in which every record has its byte length both before and
// after it.
bool TryRecords(QIODevice &file, const SGridFileFormat &f, qint64 size)
{
    const int ndim = f.is3D ? 3 : 2;
    const qint64 m = f.recordMarkerSize;
    const qint64 is = f.intSize;
    qint64 nb = 1;
    // One block makes two records, dimensions and data, and so four markers.
    qint64 expected = ndim * is + 4 * m;
    if (f.multiBlock) {
        const qint64 open = ReadRecordMarker(file, f);
        nb = ReadFileInteger(file, f, -1);
        const qint64 close = ReadRecordMarker(file, f);
        if (open != is || close != is || nb < 1 || nb > kMaxBlocks)
            return false;
        // The count record, the markers of the one dimension record, then per block its dimensions
        // and the markers of its data record. Two 3D blocks with 4-byte integers and markers give
        // 12 + 8 + 20 * 2 = 60 bytes before any coordinates.
        expected = (2 * m + is) + 2 * m + (ndim * is + 2 * m) * nb;
    }
    if (expected > size)
        return false;
    if (ReadRecordMarker(file, f) != is * nb * ndim)
        return false;
    if (!AddBlockSizes(file, f, nb, ndim, size, expected))
        return false;
    // AddBlockSizes has consumed exactly the dimensions, so the closing marker comes next and must
    // repeat the opening one. The data records' markers are only counted in expected, not read.
    if (ReadRecordMarker(file, f) != is * nb * ndim)
        return false;
    return expected == size;
}

} // namespace

namespace {

bool ProbeBinary(CProbedFile &probed, const QString &fileName, bool isDouble, bool multiBlock, bool is3D, bool iblank)
{
    // Pairs of integer size and byte swap.
    static const int trials[4][2] = {{4, 0}, {4, 1}, {8, 0}, {8, 1}};
    for (const auto &trial : trials) {
        if (!probed.IsOpen())
            return false;
        // Asked for again in each trial, since the one before has moved the position and every
        // trial counts on starting at the beginning.
        QIODevice &file = probed.Reader();
        SGridFileFormat f = TrialFormat(isDouble, multiBlock, is3D, iblank, trial[1], trial[0], 0);
        if (TryPlain(file, f, probed.Size())) {
            f.valid = 1;
            CGridFileCaches::Instance()->StoreDescriptor(fileName, f);
            return true;
        }
    }
    return false;
}

bool ProbeRecords(CProbedFile &probed, const QString &fileName, bool isDouble, bool multiBlock, bool is3D, bool iblank)
{
    // Marker width, integer size and byte order vary independently, which makes eight trials;
    // 8-byte integers may well sit between 4-byte markers.
    for (int marker : {4, 8}) {
        for (int intSize : {4, 8}) {
            for (int swap : {0, 1}) {
                if (!probed.IsOpen())
                    return false;
                QIODevice &file = probed.Reader();
                SGridFileFormat f = TrialFormat(isDouble, multiBlock, is3D, iblank, swap, intSize, marker);
                if (TryRecords(file, f, probed.Size())) {
                    f.valid = 1;
                    CGridFileCaches::Instance()->StoreDescriptor(fileName, f);
                    return true;
                }
            }
        }
    }
    return false;
}

bool ProbeText(CProbedFile &probed, const QString &fileName, bool multiBlock, bool is3D)
{
    // An earlier acceptance saves parsing the whole text again.
    if (IsAcceptedTextGridFile(fileName))
        return true;

    CTextScanner *scanner = probed.TextScanner();
    if (!scanner)
        return false;

    qint64 nb = 1;
    if (multiBlock) {
        if (!scanner->ReadInteger(&nb) || nb < 1 || nb > kMaxBlocks)
            return false;
    }
    const int ndim = is3D ? 3 : 2;
    QVector<qint64> points;
    // nb is at most kMaxBlocks here, so the cast loses nothing.
    points.reserve(int(nb));
    for (qint64 b = 0; b < nb; ++b) {
        qint64 d[3] = {1, 1, 1};
        for (int a = 0; a < ndim; ++a) {
            if (!scanner->ReadInteger(&d[a]) || !ValidDimension(d[a]))
                return false;
        }
        // The dimensions of all blocks stand before the first coordinate, so the point counts are
        // collected first and the values read afterwards.
        points.append(d[0] * d[1] * d[2]);
    }
    for (qint64 n : points) {
        for (qint64 v = 0; v < 3 * n; ++v) {
            double value = 0.0;
            if (!scanner->ReadDouble(&value))
                return false;
        }
    }
    // The counterpart of the exact size test: one more readable number means that the layout does
    // not account for the whole file.
    double extra = 0.0;
    if (scanner->ReadDouble(&extra))
        return false;

    CGridFileCaches::Instance()->StoreAcceptedTextFile(fileName);
    return true;
}

// The structured probes of one code against a file opened once for all.
bool ProbeStructured(CProbedFile &probed, const QString &fileName, int code)
{
    if (IsTextPlot3DFormat(code) || code == GridFormat_StructuredCgns)
        return ProbeText(probed, fileName, IsMultiBlockFormat(code), Is3DFormat(code));
    if (!IsBinaryPlot3DFormat(code))
        return false;
    if (HasRecordMarkers(code))
        return ProbeRecords(probed, fileName, IsDoublePrecisionFormat(code), IsMultiBlockFormat(code),
                            Is3DFormat(code), HasIblankFormat(code));
    return ProbeBinary(probed, fileName, IsDoublePrecisionFormat(code), IsMultiBlockFormat(code), Is3DFormat(code),
                       HasIblankFormat(code));
}

// Whether the HDF5 library could find its signature in the file, which it
// looks for at 0 and at every power of two from 512 up to the file's size.
// A CGNS file is an HDF5 file, so without one the library need not open it.
bool MayHoldHdf5(CProbedFile &probed)
{
    if (!probed.IsOpen())
        return true; // the library tells why it cannot be read
    static const char kSignature[8] = {'\x89', 'H', 'D', 'F', '\r', '\n', '\x1a', '\n'};
    char bytes[8];
    // A file of 5000 bytes is tested at 0, 512, 1024, 2048 and 4096. Where fewer than 8 bytes are
    // left the read fails and counts as no match.
    for (qint64 at = 0; at <= probed.Size(); at = at == 0 ? 512 : 2 * at) {
        if (probed.ReadExactly(at, bytes, 8) && std::memcmp(bytes, kSignature, 8) == 0)
            return true;
    }
    return false;
}

} // namespace

// Opens the file for this one probe; DetectGridFormat instead shares a single CProbedFile among
// its structured probes.
bool ProbePlot3DBinary(const QString &fileName, bool isDouble, bool multiBlock, bool is3D, bool iblank)
{
    CProbedFile probed(fileName);
    return ProbeBinary(probed, fileName, isDouble, multiBlock, is3D, iblank);
}

bool ProbePlot3DRecords(const QString &fileName, bool isDouble, bool multiBlock, bool is3D, bool iblank)
{
    CProbedFile probed(fileName);
    return ProbeRecords(probed, fileName, isDouble, multiBlock, is3D, iblank);
}

bool IsAcceptedTextGridFile(const QString &fileName)
{
    return CGridFileCaches::Instance()->IsAcceptedTextFile(fileName);
}

bool ProbePlot3DText(const QString &fileName, bool multiBlock, bool is3D)
{
    CProbedFile probed(fileName);
    return ProbeText(probed, fileName, multiBlock, is3D);
}

bool ProbeStarCD(const QString &fileName)
{
    QFile file(fileName);
    // The line length check reads from the file, so the position has to go back to the start
    // before the first line is read.
    if (!file.open(QIODevice::ReadOnly) || StarCDVertexLineLength(file) == 0 || !file.seek(0))
        return false;
    // The limit keeps a binary file without line breaks from being read in whole.
    const QByteArray line = file.readLine(4096);
    file.close();
    const QStringList parts = QString::fromLocal8Bit(line).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A blank first line gives -1 and so fails the comparison, which is on text: 01 would not
    // match either.
    const QString first = parts.isEmpty() ? QStringLiteral("-1") : parts.first();
    return first == QLatin1String("1");
}

bool ProbeUnstructuredCgns(const QString &fileName)
{
    // The zone types do not matter here: a CGNS file that opens is enough, and the layout header
    // is looked at only when it does not.
    return IsCgnsFile(fileName) || HasLayoutFileHeader(fileName);
}

bool ProbeGridFormat(const QString &fileName, int code)
{
    if (code == GridFormat_StarCDText)
        return ProbeStarCD(fileName);
    if (code == GridFormat_UnstructuredCgns)
        return ProbeUnstructuredCgns(fileName);
    CProbedFile probed(fileName);
    return ProbeStructured(probed, fileName, code);
}

int DetectGridFormat(const QString &fileName, bool allowStructured, bool allowUnstructured)
{
    CGridFileCaches *caches = CGridFileCaches::Instance();
    const int cached = caches->FindFormatCode(fileName);
    // 0 means that no code is cached. A cached code the caller does not allow gives 0 at once,
    // without trying other formats.
    if (cached != 0) {
        if (cached >= 2 && cached <= 42)
            return allowStructured ? cached : 0;
        if (cached == GridFormat_StarCDText || cached == GridFormat_UnstructuredCgns)
            return allowUnstructured ? cached : 0;
        return cached;
    }

    const QString trimmed = fileName.trimmed();
    if (!QFileInfo(trimmed).isFile())
        return 0;

    // One open and one read of the header serve every probe.
    CProbedFile probed(trimmed);
    const int cgnsCode = MayHoldHdf5(probed) ? DetectCgnsGridCode(trimmed) : 0;
    if (cgnsCode != 0) {
        // Stored before the caller's wishes are applied, so a later call that allows this kind
        // finds it in the cache. Once CGNS has decided, no other probe runs.
        caches->StoreFormatCode(fileName, cgnsCode);
        const bool allowed = cgnsCode == GridFormat_StructuredCgns ? allowStructured : allowUnstructured;
        return allowed ? cgnsCode : 0;
    }

    if (allowStructured) {
        // When a file fits several layouts, the lowest code wins, so the order of the codes
        // matters.
        for (int code = GridFormat_Plot3DFirst; code <= GridFormat_Plot3DLast; ++code) {
            if (ProbeStructured(probed, trimmed, code)) {
                // Filed under the name as given, which is the key the lookup at the top uses.
                caches->StoreFormatCode(fileName, code);
                if (!caches->HasDescriptor(fileName)) {
                    // The probe filed its descriptor under the trimmed name; a
                    // name given with blanks must not lose the probed layout.
                    const SGridFileFormat probed = caches->FindDescriptor(trimmed);
                    // Text probes store no descriptor, so for them one is derived from the code.
                    caches->StoreDescriptor(fileName, probed.valid ? probed : SGridFileFormat::FromCode(code));
                }
                return code;
            }
        }
    }
    if (allowUnstructured) {
        // A CGNS file without a decisive zone got no code above, but is still accepted here as
        // unstructured.
        for (int code : {int(GridFormat_StarCDText), int(GridFormat_UnstructuredCgns)}) {
            if (ProbeGridFormat(trimmed, code)) {
                caches->StoreFormatCode(fileName, code);
                return code;
            }
        }
    }
    // A failure is not cached, so the next call probes the file again.
    return 0;
}
