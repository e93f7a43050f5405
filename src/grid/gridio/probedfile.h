#pragma once
// A grid file opened once for reading its header several ways: its size,
// and its first bytes read once and kept, for format probes and dimension
// reads that would otherwise each open the file and read them again.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <sys/types.h>

class CProbeReader;
class CTextScanner;
class QIODevice;

class CProbedFile
{
public:
    explicit CProbedFile(const QString &fileName);
    ~CProbedFile();
    CProbedFile(const CProbedFile &) = delete;
    CProbedFile &operator=(const CProbedFile &) = delete;

    // False when the file cannot be opened or is a directory.
    bool IsOpen() const { return m_fd >= 0; }
    qint64 Size() const { return m_size; }

    // Up to maxSize bytes from offset; fewer only at the end of the file or
    // on a read error, as a read of the file itself.
    qint64 Read(qint64 offset, char *data, qint64 maxSize);
    // bytes at offset, kept only when they lie in the first read; false on a
    // short read.
    bool ReadExactly(qint64 offset, char *data, qint64 bytes);

    // The file as a device over the kept bytes, from its start: each call
    // seeks the one device back, as a fresh open would start.
    QIODevice &Reader();

    // A text stream from the start of the file, shared by every caller. It
    // reads the kept bytes first and the rest from the file, unkept, so a
    // text file scanned whole is not held in memory. Null when the file is
    // not open.
    CTextScanner *TextScanner();

private:
    static constexpr qint64 kReadStep = 16 << 10;

    void ReadStartTo(qint64 end);
    qint64 ReadFromFile(qint64 offset, char *data, qint64 bytes);
    static ssize_t StreamRead(void *cookie, char *data, size_t bytes);
    static int StreamSeek(void *cookie, off64_t *offset, int whence);

    int m_fd = -1;
    qint64 m_size = 0;
    QByteArray m_start;
    qint64 m_streamPos = 0;
    std::unique_ptr<CProbeReader> m_reader;
    // Declared last: its stream reads this file's members until it closes.
    std::unique_ptr<CTextScanner> m_scanner;
};
