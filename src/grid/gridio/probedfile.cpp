/*
 * Serves one open descriptor to several header readers, so that probing a format costs neither a
 * reopen nor a second read of the same bytes. Binary reads near the start go through the kept
 * prefix, which grows from the front of the file without gaps, while the scanner's stream borrows
 * that prefix and then reads the descriptor directly. File reads are positional, so the device and
 * the scanner keep separate positions and can be used in turn. The scanner must close before the
 * descriptor does.
 */
#include "grid/gridio/probedfile.h"

#include "grid/gridio/textscanner.h"

#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reads a probed file from its kept first bytes, with its own position.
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

CProbedFile::CProbedFile(const QString &fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    do {
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    struct stat status;
    // A directory opens for reading but is no file to read.
    if (m_fd >= 0 && (::fstat(m_fd, &status) != 0 || S_ISDIR(status.st_mode))) {
        ::close(m_fd);
        // Makes IsOpen() false and keeps the destructor from closing the descriptor again; the
        // size stays 0, so Read() returns nothing.
        m_fd = -1;
    }
    if (m_fd >= 0)
        m_size = status.st_size;
}

CProbedFile::~CProbedFile()
{
    // Members are destroyed only after this body, so the stream is closed by hand while the
    // descriptor is still open.
    m_scanner.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 CProbedFile::Read(qint64 offset, char *data, qint64 maxSize)
{
    const qint64 end = qMin(m_size, offset + maxSize);
    if (end > m_start.size())
        ReadStartTo(end);
    const qint64 got = qMax<qint64>(0, qMin<qint64>(m_start.size(), end) - offset);
    if (got > 0)
        std::memcpy(data, m_start.constData() + offset, size_t(got));
    return got;
}

bool CProbedFile::ReadExactly(qint64 offset, char *data, qint64 bytes)
{
    // With nothing kept yet, 8 bytes at 16376 end at 16384 and are kept; at 16380 they end at
    // 16388 and come straight from the file, so a far offset does not pull in everything before
    // it.
    if (offset + bytes <= qMax<qint64>(m_start.size(), kReadStep))
        return Read(offset, data, bytes) == bytes;
    return ReadFromFile(offset, data, bytes) == bytes;
}

QIODevice &CProbedFile::Reader()
{
    if (!m_reader)
        m_reader = std::make_unique<CProbeReader>(*this);
    else
        m_reader->seek(0);
    return *m_reader;
}

CTextScanner *CProbedFile::TextScanner()
{
    // There is no close function: closing the stream leaves the descriptor to this object.
    static const cookie_io_functions_t kStream = {&CProbedFile::StreamRead, nullptr, &CProbedFile::StreamSeek,
                                                  nullptr};
    if (!m_scanner) {
        m_scanner = std::make_unique<CTextScanner>();
        if (!IsOpen() || !m_scanner->Adopt(::fopencookie(this, "r", kStream)))
            return nullptr;
    } else if (!m_scanner->Rewind()) {
        return nullptr;
    }
    return m_scanner.get();
}

// Reads on to end or the end of the file, a few pages at a time, so that
// callers reading integer by integer make few reads.
void CProbedFile::ReadStartTo(qint64 end)
{
    const qint64 have = m_start.size();
    // A first request for 4 bytes reads 16384, or the whole file if that is shorter.
    const qint64 want = qMin(m_size, qMax(end, have + kReadStep));
    m_start.resize(int(want));
    // Trims to what arrived, so that after a short read no unfilled bytes count as kept.
    m_start.resize(int(have + ReadFromFile(have, m_start.data() + have, want - have)));
}

// Up to bytes at offset, fewer at the end of the file or on an error.
qint64 CProbedFile::ReadFromFile(qint64 offset, char *data, qint64 bytes)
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

ssize_t CProbedFile::StreamRead(void *cookie, char *data, size_t bytes)
{
    auto *self = static_cast<CProbedFile *>(cookie);
    const qint64 at = self->m_streamPos;
    qint64 got = 0;
    // A request that crosses the end of the kept bytes gets only the part before it; stdio calls
    // again for the rest.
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

int CProbedFile::StreamSeek(void *cookie, off64_t *offset, int whence)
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
