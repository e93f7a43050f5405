#include "modules/kelvo/forcesurfaces.h"

#include "core/debuglog.h"
#include "core/namelists.h"
#include "core/prompt.h"
#include "core/triangulation.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "selectables/packselectables.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextStream>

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

// One polygon of m points, read point by point: a count from the file
// reserves nothing, so a lying count ends at the file's end.
bool ReadPolygon(QDataStream &in, qint32 count, QVector<DVector3D> &polygon)
{
    polygon.clear();
    for (qint32 n = 0; n < count; ++n) {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        in >> x >> y >> z;
        if (in.status() != QDataStream::Ok)
            return false;
        polygon.append(DVector3D(x, y, z));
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

void SForceSurfaces::Append(const QVector<DVector3D> &polygon, const QString &label)
{
    polygons.append(polygon);
    triangles.append(KelvoForceFiles::Triangulate(polygon));
    labels.append(label);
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

void KelvoForceFiles::ReadUnformatted(QIODevice &device, SForceSurfaces &surfaces)
{
    // QIODevice buffers a file: the stream reads number by number from memory.
    QDataStream in(&device);
    in.setByteOrder(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QDataStream::LittleEndian
                                                                   : QDataStream::BigEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    QVector<DVector3D> polygon;
    while (true) {
        qint32 face = -1;
        in >> face;
        if (in.status() != QDataStream::Ok || face < 0 || face > 5)
            return;
        qint32 i = 0;
        qint32 j = 0;
        qint32 k = 0;
        qint32 count = 0;
        double s = 0.0;
        double sq = 0.0;
        in >> i >> j >> k >> count >> s >> sq;
        if (in.status() != QDataStream::Ok)
            return;
        const QString label = FaceRecordLabel(face, i, j, k, count, s, sq);
        for (qint32 p = 0; p < count; ++p) {
            qint32 vertices = 0;
            in >> vertices;
            if (in.status() != QDataStream::Ok || vertices < 1)
                break;
            if (!ReadPolygon(in, vertices, polygon))
                break;
            surfaces.Append(polygon, label);
        }
        // A short read inside the record also ends the file at the next face.
    }
}

void KelvoForceFiles::ReadFormatted(QIODevice &device, SForceSurfaces &surfaces)
{
    QTextStream in(&device);
    QString label;
    QVector<DVector3D> polygon;
    const auto close = [&]() {
        if (polygon.isEmpty())
            return;
        surfaces.Append(polygon, label);
        label.clear();
        polygon.clear();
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
