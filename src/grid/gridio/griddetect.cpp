#include "grid/gridio/griddetect.h"

#include "grid/gridio/gridcgnslink.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/gridformat.h"
#include "grid/gridio/textscanner.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxBlocks = 10000;
constexpr qint64 kMaxDimension = 32000;

bool ValidDimension(qint64 v)
{
    return v >= 1 && v <= kMaxDimension;
}

// Reads every block's dimensions and adds the block sizes to expected;
// false as soon as a dimension is out of range or expected exceeds size.
bool AddBlockSizes(QIODevice &file, const SGridFileFormat &format, qint64 nb, int ndim, qint64 size, qint64 &expected)
{
    for (qint64 b = 0; b < nb; ++b) {
        qint64 d[3] = {1, 1, 1};
        if (!ReadFileIntegers(file, format, ndim, d))
            return false;
        if (!ValidDimension(d[0]) || !ValidDimension(d[1]) || !ValidDimension(d[2]))
            return false;
        const qint64 n = d[0] * d[1] * d[2];
        expected += qint64(format.realSize) * n * ndim;
        if (format.iblank)
            expected += qint64(format.intSize) * n;
        if (expected > size)
            return false;
    }
    return true;
}

class CProbeReader;

// A file opened once for all the probes of one detection: its size, and its
// first bytes read once and kept, as every binary probe reads the same
// header again in another layout and every text probe the same first lines.
class CProbedFile
{
public:
    explicit CProbedFile(const QString &fileName)
    {
        const QByteArray name = QFile::encodeName(fileName);
        do {
            m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        } while (m_fd < 0 && errno == EINTR);
        struct stat status;
        // A directory opens for reading but is no file to probe.
        if (m_fd >= 0 && (::fstat(m_fd, &status) != 0 || S_ISDIR(status.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0)
            m_size = status.st_size;
    }
    ~CProbedFile();
    CProbedFile(const CProbedFile &) = delete;
    CProbedFile &operator=(const CProbedFile &) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    qint64 Size() const { return m_size; }

    // Up to maxSize bytes from offset; fewer only at the end of the file or
    // on a read error, as a read of the file itself.
    qint64 Read(qint64 offset, char *data, qint64 maxSize)
    {
        const qint64 end = qMin(m_size, offset + maxSize);
        if (end > m_start.size())
            ReadStartTo(end);
        const qint64 got = qMax<qint64>(0, qMin<qint64>(m_start.size(), end) - offset);
        if (got > 0)
            std::memcpy(data, m_start.constData() + offset, size_t(got));
        return got;
    }

    // bytes at offset, kept only when they lie in the first read; false on a
    // short read.
    bool ReadExactly(qint64 offset, char *data, qint64 bytes)
    {
        if (offset + bytes <= qMax<qint64>(m_start.size(), kReadStep))
            return Read(offset, data, bytes) == bytes;
        return ReadFromFile(offset, data, bytes) == bytes;
    }

    // The binary probes' view of the file, from its start.
    QIODevice &Reader();

    // The text probes share one stream, each from the start. It reads the
    // kept bytes first and the rest from the file, unkept, so a text file
    // scanned whole is not held in memory.
    CTextScanner *TextScanner()
    {
        if (!m_scanner) {
            m_scanner = std::make_unique<CTextScanner>();
            if (!IsOpen() || !m_scanner->Adopt(::fopencookie(this, "r", kStreamFunctions)))
                return nullptr;
        } else if (!m_scanner->Rewind()) {
            return nullptr;
        }
        return m_scanner.get();
    }

private:
    static constexpr qint64 kReadStep = 16 << 10;
    static const cookie_io_functions_t kStreamFunctions;

    // Reads on to end or the end of the file, a few pages at a time, so
    // that probes reading integer by integer make few reads.
    void ReadStartTo(qint64 end)
    {
        const qint64 have = m_start.size();
        const qint64 want = qMin(m_size, qMax(end, have + kReadStep));
        m_start.resize(int(want));
        m_start.resize(int(have + ReadFromFile(have, m_start.data() + have, want - have)));
    }

    // Up to bytes at offset, fewer at the end of the file or on an error.
    qint64 ReadFromFile(qint64 offset, char *data, qint64 bytes)
    {
        qint64 done = 0;
        while (done < bytes) {
            const ssize_t got = ::pread(m_fd, data + done, size_t(bytes - done), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        return done;
    }

    static ssize_t StreamRead(void *cookie, char *data, size_t bytes)
    {
        auto *self = static_cast<CProbedFile *>(cookie);
        const qint64 at = self->m_streamPos;
        qint64 got = 0;
        if (at < self->m_start.size()) {
            got = qMin<qint64>(qint64(bytes), self->m_start.size() - at);
            std::memcpy(data, self->m_start.constData() + at, size_t(got));
        } else {
            do {
                got = ::pread(self->m_fd, data, bytes, off_t(at));
            } while (got < 0 && errno == EINTR);
            if (got < 0)
                return -1;
        }
        self->m_streamPos += got;
        return ssize_t(got);
    }

    static int StreamSeek(void *cookie, off64_t *offset, int whence)
    {
        auto *self = static_cast<CProbedFile *>(cookie);
        const qint64 base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? self->m_streamPos : self->m_size);
        if (base + *offset < 0) {
            errno = EINVAL;
            return -1;
        }
        self->m_streamPos = base + *offset;
        *offset = self->m_streamPos;
        return 0;
    }

    int m_fd = -1;
    qint64 m_size = 0;
    QByteArray m_start;
    qint64 m_streamPos = 0;
    std::unique_ptr<CProbeReader> m_reader;
    // Declared last: its stream reads this file's members until it closes.
    std::unique_ptr<CTextScanner> m_scanner;
};

const cookie_io_functions_t CProbedFile::kStreamFunctions = {&CProbedFile::StreamRead, nullptr,
                                                             &CProbedFile::StreamSeek, nullptr};

// Reads a probed file from its kept first bytes, as a fresh open of the file
// would, with its own position.
class CProbeReader : public QIODevice
{
public:
    explicit CProbeReader(CProbedFile &file) : m_file(file) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    qint64 size() const override { return m_file.Size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override { return m_file.Read(pos(), data, maxSize); }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    CProbedFile &m_file;
};

CProbedFile::~CProbedFile()
{
    m_scanner.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

// One reader serves every trial; a seek back to the start is all a fresh
// one would add.
QIODevice &CProbedFile::Reader()
{
    if (!m_reader)
        m_reader = std::make_unique<CProbeReader>(*this);
    else
        m_reader->seek(0);
    return *m_reader;
}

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

bool TryPlain(QIODevice &file, const SGridFileFormat &f, qint64 size)
{
    const int ndim = f.is3D ? 3 : 2;
    qint64 nb = 1;
    qint64 expected = ndim * qint64(f.intSize);
    if (f.multiBlock) {
        nb = ReadFileInteger(file, f, -1);
        if (nb < 1 || nb > kMaxBlocks)
            return false;
        expected = (ndim * nb + 1) * qint64(f.intSize);
    }
    if (expected > size)
        return false;
    if (!AddBlockSizes(file, f, nb, ndim, size, expected))
        return false;
    return expected == size;
}

bool TryRecords(QIODevice &file, const SGridFileFormat &f, qint64 size)
{
    const int ndim = f.is3D ? 3 : 2;
    const qint64 m = f.recordMarkerSize;
    const qint64 is = f.intSize;
    qint64 nb = 1;
    qint64 expected = ndim * is + 4 * m;
    if (f.multiBlock) {
        const qint64 open = ReadRecordMarker(file, f);
        nb = ReadFileInteger(file, f, -1);
        const qint64 close = ReadRecordMarker(file, f);
        if (open != is || close != is || nb < 1 || nb > kMaxBlocks)
            return false;
        expected = (2 * m + is) + 2 * m + (ndim * is + 2 * m) * nb;
    }
    if (expected > size)
        return false;
    if (ReadRecordMarker(file, f) != is * nb * ndim)
        return false;
    if (!AddBlockSizes(file, f, nb, ndim, size, expected))
        return false;
    if (ReadRecordMarker(file, f) != is * nb * ndim)
        return false;
    return expected == size;
}

} // namespace

namespace {

bool ProbeBinary(CProbedFile &probed, const QString &fileName, bool isDouble, bool multiBlock, bool is3D, bool iblank)
{
    static const int trials[4][2] = {{4, 0}, {4, 1}, {8, 0}, {8, 1}};
    for (const auto &trial : trials) {
        if (!probed.IsOpen())
            return false;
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
    points.reserve(int(nb));
    for (qint64 b = 0; b < nb; ++b) {
        qint64 d[3] = {1, 1, 1};
        for (int a = 0; a < ndim; ++a) {
            if (!scanner->ReadInteger(&d[a]) || !ValidDimension(d[a]))
                return false;
        }
        points.append(d[0] * d[1] * d[2]);
    }
    for (qint64 n : points) {
        for (qint64 v = 0; v < 3 * n; ++v) {
            double value = 0.0;
            if (!scanner->ReadDouble(&value))
                return false;
        }
    }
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
    for (qint64 at = 0; at <= probed.Size(); at = at == 0 ? 512 : 2 * at) {
        if (probed.ReadExactly(at, bytes, 8) && std::memcmp(bytes, kSignature, 8) == 0)
            return true;
    }
    return false;
}

} // namespace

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
    if (!file.open(QIODevice::ReadOnly) || StarCDVertexLineLength(file) == 0 || !file.seek(0))
        return false;
    const QByteArray line = file.readLine(4096);
    file.close();
    const QStringList parts = QString::fromLocal8Bit(line).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString first = parts.isEmpty() ? QStringLiteral("-1") : parts.first();
    return first == QLatin1String("1");
}

bool ProbeUnstructuredCgns(const QString &fileName)
{
    if (IsCgnsFile(fileName))
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QByteArray line = file.readLine(64);
    if (line.endsWith('\n'))
        line.chop(1);
    return line == "FIELDVIEW LAYOUT 1";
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
        caches->StoreFormatCode(fileName, cgnsCode);
        const bool allowed = cgnsCode == GridFormat_StructuredCgns ? allowStructured : allowUnstructured;
        return allowed ? cgnsCode : 0;
    }

    if (allowStructured) {
        for (int code = GridFormat_Plot3DFirst; code <= GridFormat_Plot3DLast; ++code) {
            if (ProbeStructured(probed, trimmed, code)) {
                caches->StoreFormatCode(fileName, code);
                if (!caches->HasDescriptor(fileName)) {
                    // The probe filed its descriptor under the trimmed name; a
                    // name given with blanks must not lose the probed layout.
                    const SGridFileFormat probed = caches->FindDescriptor(trimmed);
                    caches->StoreDescriptor(fileName, probed.valid ? probed : SGridFileFormat::FromCode(code));
                }
                return code;
            }
        }
    }
    if (allowUnstructured) {
        for (int code : {int(GridFormat_StarCDText), int(GridFormat_UnstructuredCgns)}) {
            if (ProbeGridFormat(trimmed, code)) {
                caches->StoreFormatCode(fileName, code);
                return code;
            }
        }
    }
    return 0;
}
