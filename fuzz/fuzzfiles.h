#pragma once
// What the file-based fuzz targets share: one input split into several
// files, written into a directory made afresh for every run, so a cache
// keyed by file name never answers for an earlier input; the reader caches
// are emptied after each run so they do not grow over millions of runs.

#include "grid/gridio/cgnsmetadata.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridio/unscgnscountcache.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <hdf5.h>

#include <cstdint>
#include <cstdlib>

namespace FuzzFiles {

// Stands between the files of one input (seeds are laid out the same way).
constexpr char kSeparator[] = "\n@@next-file@@\n";

// The files of one input, at most maxFiles; the last takes the rest.
inline QList<QByteArray> Split(const uint8_t *data, size_t size, int maxFiles)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QByteArray separator(kSeparator);
    QList<QByteArray> files;
    int from = 0;
    while (files.size() + 1 < maxFiles) {
        const int at = input.indexOf(separator, from);
        if (at < 0)
            break;
        files.append(input.mid(from, at - from));
        from = at + separator.size();
    }
    files.append(input.mid(from));
    return files;
}

inline void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// The readers close every HDF5 object they open: one left open is a leak no
// leak scan sees (HDF5 still holds it).
inline void AbortIfHdf5ObjectOpen()
{
    if (H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL) != 0)
        std::abort();
}

// The directory of one run: a new name each time, removed afterwards with
// the reader caches emptied. The readers' log lines are dropped.
class CRunDirectory
{
public:
    CRunDirectory()
    {
        static const bool quiet = (qInstallMessageHandler(Quiet), true);
        Q_UNUSED(quiet);
        SetZoneCountCache(&m_counts);
    }
    ~CRunDirectory()
    {
        SetZoneCountCache(nullptr);
        CGridFileCaches::Instance()->ClearCaches();
        ClearCgnsMetadataCache();
        AbortIfHdf5ObjectOpen();
        // HDF5's error records and free lists go too, so a run that frees
        // what it took ends with as many frees as allocations and libFuzzer
        // does not run it again to look for leaks.
        H5Eclear2(H5E_DEFAULT);
        H5garbage_collect();
    }
    CRunDirectory(const CRunDirectory &) = delete;
    CRunDirectory &operator=(const CRunDirectory &) = delete;

    bool IsValid() const { return m_dir.isValid(); }
    // Writes the bytes under name; the file's path.
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

private:
    QTemporaryDir m_dir;
    CStampedFileCache m_counts;
};

} // namespace FuzzFiles
