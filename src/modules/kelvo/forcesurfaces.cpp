#include "modules/kelvo/forcesurfaces.h"

#include "core/debuglog.h"
#include "core/parallelranges.h"
#include "core/namelists.h"
#include "core/prompt.h"
#include "core/triangulation.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "selectables/packselectables.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr qint64 kForceSurfaceType = 131072;

QString FaceRecordLabel(qint32 face, qint32 i, qint32 j, qint32 k, qint32 count, double s, double sq)
{
    return QStringLiteral("%1 IJK: [%2, %3, %4], N: %5, S: %6, Sq: %7")
        .arg(GetBlockFaceNames().value(face))
        .arg(i)
        .arg(j)
        .arg(k)
        .arg(count)
        .arg(s, 0, 'g', 6)
        .arg(sq, 0, 'g', 6);
}

// Hands out the raw file's numbers from pieces read a megabyte at a time:
// one device call per piece instead of one per number. The numbers are in
// this machine's byte order, so they are copied as they are. A short read is
// final, as a data stream's past-the-end status is.
class CForceByteReader
{
public:
    explicit CForceByteReader(QIODevice &device) : m_device(device), m_buffer(PieceFor(device)) {}

    template <typename T>
    bool Take(T &value)
    {
        if (!Ensure(sizeof(T)))
            return false;
        std::memcpy(&value, m_buffer.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }

private:
    static constexpr size_t kPiece = size_t(1) << 20;
    // Room for the largest number group taken at once, with some to spare.
    static constexpr size_t kLeastPiece = 64;

    // No more than what is left of a file: most force files are far smaller
    // than a piece, and a cleared megabyte per file cost more than reading it.
    static size_t PieceFor(const QIODevice &device)
    {
        if (device.isSequential())
            return kPiece;
        const qint64 left = device.size() - device.pos();
        return size_t(qBound(qint64(kLeastPiece), left, qint64(kPiece)));
    }

    bool Ensure(size_t bytes)
    {
        if (m_end - m_at >= bytes)
            return true;
        if (m_failed)
            return false;
        const size_t left = m_end - m_at;
        std::memmove(m_buffer.data(), m_buffer.data() + m_at, left);
        m_at = 0;
        m_end = left;
        while (m_end < bytes) {
            const qint64 got = m_device.read(m_buffer.data() + m_end, qint64(m_buffer.size() - m_end));
            if (got <= 0)
                break;
            m_end += size_t(got);
        }
        m_failed = m_end < bytes;
        return !m_failed;
    }

    QIODevice &m_device;
    std::vector<char> m_buffer;
    size_t m_at = 0;
    size_t m_end = 0;
    bool m_failed = false;
};

// One polygon of m points, read point by point: a count from the file
// reserves nothing beyond a few points, so a lying count ends at the file's
// end.
bool ReadPolygon(CForceByteReader &in, qint32 count, QVector<DVector3D> &polygon)
{
    polygon.reserve(std::min(count, 8));
    for (qint32 n = 0; n < count; ++n) {
        double xyz[3];
        if (!in.Take(xyz))
            return false;
        polygon.append(DVector3D(xyz[0], xyz[1], xyz[2]));
    }
    return true;
}

// A vertex line: "[x, y, z]" with exactly three numbers.
bool ReadVertexLine(const QString &line, DVector3D &point)
{
    QString text = line.trimmed();
    text.remove(QLatin1Char('['));
    text.remove(QLatin1Char(']'));
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    bool ok[3] = {false, false, false};
    point = DVector3D(parts.at(0).trimmed().toDouble(&ok[0]), parts.at(1).trimmed().toDouble(&ok[1]),
                      parts.at(2).trimmed().toDouble(&ok[2]));
    return ok[0] && ok[1] && ok[2];
}

bool OpenOrTell(QFile &file, QIODevice::OpenMode mode)
{
    if (file.open(mode))
        return true;
    Prompt::Critical(nullptr, QCoreApplication::translate("CKelvoSimulation", "Read File"),
                     QStringLiteral("Failed to open file %1 for reading").arg(file.fileName()));
    return false;
}
} // namespace

void SForceSurfaces::TriangulateAdded()
{
    const qint64 from = triangles.size();
    const qint64 count = polygons.size() - from;
    if (count <= 0)
        return;
    triangles.resize(polygons.size());
    // Each polygon on its own, in place: the same triangles on one thread or
    // many. Pointers taken here keep the workers from touching the lists'
    // sharing state.
    const QVector<DVector3D> *in = polygons.constData() + from;
    QVector<qint64> *out = triangles.data() + from;
    ForEachRange(count, 4096, [in, out](qint64 begin, qint64 end) {
        for (qint64 n = begin; n < end; ++n)
            out[n] = KelvoForceFiles::Triangulate(in[n]);
    });
}

QVector<qint64> KelvoForceFiles::Triangulate(const QVector<DVector3D> &polygon)
{
    if (polygon.size() < 3)
        return {};
    return TriangulatePolygon(ProjectToPolygonPlane(polygon), QVector<qint64>());
}

bool KelvoForceFiles::IsPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String(".."));
}

namespace
{
void ReadFaceRecords(CForceByteReader &in, SForceSurfaces &surfaces)
{
    while (true) {
        qint32 face = -1;
        if (!in.Take(face) || face < 0 || face > 5)
            return;
        qint32 ijkCount[4] = {0, 0, 0, 0};
        double s = 0.0;
        double sq = 0.0;
        if (!in.Take(ijkCount) || !in.Take(s) || !in.Take(sq))
            return;
        const qint32 count = ijkCount[3];
        const QString label = FaceRecordLabel(face, ijkCount[0], ijkCount[1], ijkCount[2], count, s, sq);
        for (qint32 p = 0; p < count; ++p) {
            qint32 vertices = 0;
            if (!in.Take(vertices) || vertices < 1)
                break;
            // A vector of its own: the list keeps it without a copy.
            QVector<DVector3D> polygon;
            if (!ReadPolygon(in, vertices, polygon))
                break;
            surfaces.polygons.append(polygon);
            surfaces.labels.append(label);
        }
        // A short read inside the record also ends the file at the next face.
    }
}
} // namespace

void KelvoForceFiles::ReadUnformatted(QIODevice &device, SForceSurfaces &surfaces)
{
    CForceByteReader in(device);
    ReadFaceRecords(in, surfaces);
    surfaces.TriangulateAdded();
}

void KelvoForceFiles::ReadFormatted(QIODevice &device, SForceSurfaces &surfaces)
{
    QTextStream in(&device);
    QString label;
    QVector<DVector3D> polygon;
    const auto close = [&]() {
        if (polygon.isEmpty())
            return;
        surfaces.polygons.append(polygon);
        surfaces.labels.append(label);
        label.clear();
        // A new vector rather than clear(): the list shares this one.
        polygon = QVector<DVector3D>();
    };
    QString line;
    while (in.readLineInto(&line)) {
        // The label comes first: a polygon that a "#" line closes carries it.
        if (line.contains(QLatin1Char('#')))
            label = QString(line).remove(QLatin1Char('#'));
        if (!line.contains(QLatin1Char('['))) {
            close();
            continue;
        }
        DVector3D point;
        if (ReadVertexLine(line, point))
            polygon.append(point);
    }
    close();
    surfaces.TriangulateAdded();
}

bool CKelvoSimulation::LoadForceFiles(const QString &logPath)
{
    const QString directory = QFileInfo(logPath).path();
    const qint64 simulationId = GetSimulationId();
    const QList<qint64> viewers = CSimulationManager::Instance()->GetViewersOfSimulation(simulationId);
    for (CItem *item : GetItemsOfKind(0)) {
        const auto *zone = dynamic_cast<const CKelvoItem *>(item);
        if (!zone)
            continue;
        const QString name = zone->GetAnalyzeName();
        if (!KelvoForceFiles::IsPlainFileName(name)) {
            CDebugLog::Instance()->Log(
                QStringLiteral("Force file of zone \"%1\" not read: the name is no plain file name").arg(name), 0);
            continue;
        }
        const QString unformatted = QStringLiteral("%1/%2.force").arg(directory, name);
        const QString formatted = QStringLiteral("%1.fmt").arg(unformatted);
        SForceSurfaces surfaces;
        if (QFileInfo::exists(unformatted)) {
            QFile file(unformatted);
            if (!OpenOrTell(file, QIODevice::ReadOnly))
                continue;
            KelvoForceFiles::ReadUnformatted(file, surfaces);
        } else if (QFileInfo::exists(formatted)) {
            QFile file(formatted);
            if (!OpenOrTell(file, QIODevice::ReadOnly | QIODevice::Text))
                continue;
            KelvoForceFiles::ReadFormatted(file, surfaces);
        }
        if (surfaces.IsEmpty())
            continue;
        // The pack's second list carries each polygon's triangle corners.
        QVector<QVector<double>> corners;
        corners.reserve(surfaces.triangles.size());
        for (const QVector<qint64> &triangles : qAsConst(surfaces.triangles)) {
            QVector<double> numbers;
            numbers.reserve(triangles.size());
            for (qint64 corner : triangles)
                numbers.append(double(corner));
            corners.append(numbers);
        }
        for (qint64 viewerId : viewers) {
            // The selectable manager owns the pack once it registered itself.
            auto *pack = new CPolygonPackSelectable(kForceSurfaceType, simulationId, viewerId, item->GetItemId(),
                                                    surfaces.polygons, corners, surfaces.labels);
            pack->SetVisible(false, false);
        }
    }
    return true;
}
