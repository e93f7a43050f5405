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

// Holds an HDF5 file open while the readers of one input open and close it
// again and again: HDF5 shares one open file among its openers, so each
// opener finds the metadata cache set up and the object headers read.
class CHeldHdf5File
{
public:
    explicit CHeldHdf5File(const QString &path)
    {
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        const QByteArray name = QFile::encodeName(path);
        if (H5Fis_hdf5(name.constData()) > 0)
            m_id = H5Fopen(name.constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    }
    ~CHeldHdf5File()
    {
        if (m_id >= 0)
            H5Fclose(m_id);
    }
    CHeldHdf5File(const CHeldHdf5File &) = delete;
    CHeldHdf5File &operator=(const CHeldHdf5File &) = delete;

private:
    hid_t m_id = -1;
};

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
        // HDF5's error records go too; its free lists stay for the next
        // input (hdf5freelists.cpp).
        H5Eclear2(H5E_DEFAULT);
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
