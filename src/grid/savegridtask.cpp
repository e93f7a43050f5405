/*
 * Saves a set of grid blocks to one binary file, in single or double precision and with or without
 * record markers as the format code says. Run first settles and checks the index range of every
 * block, then writes the block count, all dimensions, and one coordinate record per block through
 * a buffering writer. Whole blocks are read from the grid's own arrays, partial ones point by
 * point. Output goes to a QSaveFile, so the target name gets the new content only when the final
 * commit succeeds.
 */
#include "grid/savegridtask.h"

#include "core/debuglog.h"
#include "grid/gridio/gridformat.h"
#include "grid/igrid.h"

#include <QSaveFile>
#include <QtEndian>

#include <limits>
#include <vector>

namespace {

// Values converted per write, so that no block needs a second copy of its
// coordinates in memory.
constexpr qint64 kChunkValues = qint64(1) << 16;
// Largest length a signed 32-bit marker can hold. It also bounds each dimension, which is written
// as a qint32.
constexpr qint64 kMaxRecordBytes = std::numeric_limits<qint32>::max();

// Coordinates are buffered but integers go straight to the file, so the buffer must be flushed
// before a marker is written or the bytes land out of order.
class CRecordWriter
{
public:
    CRecordWriter(QSaveFile &file, bool isDouble, bool markers) : m_file(file), m_double(isDouble), m_markers(markers)
    {
        // Sized for 8-byte values; in single precision a full chunk fills only half of it.
        m_buffer.resize(size_t(kChunkValues) * 8);
    }

    int RealSize() const { return m_double ? 8 : 4; }

    bool WriteInt(qint32 value)
    {
        const qint32 le = qToLittleEndian(value);
        return m_file.write(reinterpret_cast<const char *>(&le), 4) == 4;
    }

    // Without markers this writes nothing and reports success, so callers need no branch for the
    // format.
    bool WriteMarker(qint64 bytes) { return !m_markers || WriteInt(qint32(bytes)); }

    // Appends one value in the file's precision, flushing full chunks.
    bool Put(double value)
    {
        char *at = m_buffer.data() + m_count * RealSize();
        if (m_double) {
            qToLittleEndian<double>(value, at);
        } else {
            const float f = float(value);
            qToLittleEndian<float>(f, at);
        }
        // The 65536th value triggers the flush, which resets the count, so the next value starts
        // at the front of the buffer.
        return ++m_count < kChunkValues || Flush();
    }

    template<typename T>
    bool PutArray(const T *values, qint64 n)
    {
        for (qint64 v = 0; v < n; ++v) {
            if (!Put(double(values[v])))
                return false;
        }
        // Writes the partly filled last chunk, leaving the buffer empty for whatever follows.
        return Flush();
    }

    bool Flush()
    {
        const qint64 bytes = m_count * RealSize();
        // Reset before the write, so a chunk that fails is not kept for another try; the caller
        // has to give up on the file.
        m_count = 0;
        return bytes == 0 || m_file.write(m_buffer.data(), bytes) == bytes;
    }

private:
    QSaveFile &m_file;
    bool m_double;
    bool m_markers;
    std::vector<char> m_buffer;
    qint64 m_count = 0;
};

// The values of one axis of a whole block in the file's precision.
bool WriteWholeAxis(CRecordWriter &out, IGrid *grid, int axis, qint64 n)
{
    // This is the precision of the grid in memory, which may differ from that of the file; Put
    // converts. A null array fails the save.
    if (grid->GetPrecision() == 1) {
        const double *values = grid->GetDoubleCoordinates(axis);
        return values && out.PutArray(values, n);
    }
    const float *values = grid->GetFloatCoordinates(axis);
    return values && out.PutArray(values, n);
}

// Writes all x, then all y, then all z, with i running fastest. Each point is fetched three times,
// which avoids holding a copy of the range.
bool WriteRange(CRecordWriter &out, IGrid *grid, const IVector3D &first, const IVector3D &last)
{
    for (int axis = 0; axis < 3; ++axis) {
        for (qint64 k = first.z; k <= last.z; ++k) {
            for (qint64 j = first.y; j <= last.y; ++j) {
                for (qint64 i = first.x; i <= last.x; ++i) {
                    const DVector3D p = grid->GetPoint(i, j, k);
                    if (!out.Put(axis == 0 ? p.x : axis == 1 ? p.y : p.z))
                        return false;
                }
            }
        }
    }
    return out.Flush();
}

} // namespace

// The index lists run parallel to the grids. The grids are held as plain pointers and must stay
// alive until Run has ended.
CSaveGridTask::CSaveGridTask(CTaskCreator *creator, const QString &fileName, int formatCode,
                             const QVector<IGrid *> &grids, const QVector<IVector3D> &firstIndices,
                             const QVector<IVector3D> &lastIndices)
    : CTask(creator), m_fileName(fileName), m_formatCode(formatCode), m_grids(grids), m_firstIndices(firstIndices),
      m_lastIndices(lastIndices)
{
}

void CSaveGridTask::Abort()
{
    m_abort.store(true, std::memory_order_release);
}

void CSaveGridTask::Start()
{
    // The lambda captures this, so the task must outlive the run.
    RunOnPool([this] { return Run(); });
}

void CSaveGridTask::ShowProgressDialog()
{
    CTask::ShowProgressDialog();
    SetLabelText(QStringLiteral("Saving grids"));
}

TaskStatus_e CSaveGridTask::Run()
{
    const bool isDouble = IsDoublePrecisionFormat(m_formatCode);
    const qint64 realSize = isDouble ? 8 : 4;
    const int blockCount = m_grids.size();

    // Every block's range, checked before anything is written: the point
    // counts and record markers of the format are 32-bit, and a block that
    // does not fit them would give a file no reader can take apart.
    QVector<IVector3D> firsts(blockCount);
    QVector<IVector3D> lasts(blockCount);
    for (int b = 0; b < blockCount; ++b) {
        IGrid *grid = m_grids.at(b);
        if (!grid)
            return TaskStatusFailed;
        // A block beyond the end of either list falls back to the grid's own bound. Both bounds
        // are inclusive, hence the added 1: 0 to 10 is 11 points.
        firsts[b] = b < m_firstIndices.size() ? m_firstIndices.at(b) : grid->GetFirstIndex();
        lasts[b] = b < m_lastIndices.size() ? m_lastIndices.at(b) : grid->GetLastIndex();
        const IVector3D dims = lasts[b] - firsts[b] + IVector3D(1, 1, 1);
        // Dividing the limit avoids forming the full byte count. In double precision a 447-cube
        // passes, as 199809 is within 2147483647 / 447 / 24 = 200175; a 448-cube fails, as 200704
        // exceeds 199728.
        if (dims.x < 1 || dims.y < 1 || dims.z < 1 || dims.x > kMaxRecordBytes || dims.y > kMaxRecordBytes
            || dims.z > kMaxRecordBytes
            || dims.x * dims.y > kMaxRecordBytes / dims.z / (3 * realSize)) {
            CDebugLog::Instance()->Log(QStringLiteral("Grid block %1 is too large for the file format: %2 x %3 x %4")
                                           .arg(b + 1)
                                           .arg(dims.x)
                                           .arg(dims.y)
                                           .arg(dims.z),
                                       0);
            return TaskStatusFailed;
        }
    }
    if (qint64(blockCount) * 12 > kMaxRecordBytes)
        return TaskStatusFailed;

    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return TaskStatusFailed;
    CRecordWriter out(file, isDouble, HasRecordMarkers(m_formatCode));

    // The dimension record takes 12 bytes per block. With markers, two blocks start as 4, 2, 4,
    // 24, then six dimensions and a closing 24.
    bool ok = out.WriteMarker(4) && out.WriteInt(blockCount) && out.WriteMarker(4) && out.WriteMarker(12 * blockCount);
    for (int b = 0; ok && b < blockCount; ++b) {
        const IVector3D dims = lasts[b] - firsts[b] + IVector3D(1, 1, 1);
        ok = out.WriteInt(qint32(dims.x)) && out.WriteInt(qint32(dims.y)) && out.WriteInt(qint32(dims.z));
    }
    ok = ok && out.WriteMarker(12 * blockCount);

    for (int b = 0; ok && b < blockCount; ++b) {
        // Checked once per block, so a block already being written is finished first.
        if (IsAborted()) {
            file.cancelWriting();
            return TaskStatusAborted;
        }
        IGrid *grid = m_grids.at(b);
        const IVector3D dims = lasts[b] - firsts[b] + IVector3D(1, 1, 1);
        const qint64 n = dims.x * dims.y * dims.z;
        const qint64 marker = 3 * n * realSize;
        ok = out.WriteMarker(marker);
        if (ok && dims == grid->GetDimensions()) {
            for (int axis = 0; ok && axis < 3; ++axis)
                ok = WriteWholeAxis(out, grid, axis, n);
        } else if (ok) {
            ok = WriteRange(out, grid, firsts[b], lasts[b]);
        }
        ok = ok && out.WriteMarker(marker);
        grid->ReleaseDerivedArrays();
    }
    if (!ok) {
        file.cancelWriting();
        return TaskStatusFailed;
    }
    // Last chance to abort, since commit puts the new file in place.
    if (IsAborted()) {
        file.cancelWriting();
        return TaskStatusAborted;
    }
    return file.commit() ? TaskStatusDone : TaskStatusFailed;
}
