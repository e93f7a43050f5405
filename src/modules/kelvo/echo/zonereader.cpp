#include "modules/kelvo/kelvosimulation.h"

#include "core/prompt.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridio.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/pathprefix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace
{
const QLatin1String kZoneHeader("# zone");
const QLatin1String kSizeLine("# zone size:");
const QLatin1String kGridFileLine("# grid file:");
const QLatin1String kSectionEnd("#############");

bool IsZoneHeader(const QString &line)
{
    return line.startsWith(kZoneHeader) && !line.startsWith(kSizeLine);
}

QString ZoneHeaderName(const QString &line)
{
    return line.mid(kZoneHeader.size()).trimmed();
}

// Zones by analyze name; a name seen again keeps the first zone: a lookup
// per header and tolerance line stays cheap with thousands of zones.
class CZonesByName
{
public:
    void Add(CZone *zone) { m_zones.insert(zone->GetAnalyzeName(), zone); }
    void AddFirst(CZone *zone)
    {
        if (!m_zones.contains(zone->GetAnalyzeName()))
            Add(zone);
    }
    CZone *Find(const QString &name) const { return m_zones.value(name, nullptr); }

private:
    QHash<QString, CZone *> m_zones;
};

// The block dimensions of the grid files one reading meets, each file read
// once: registering a grid empties the shared cache, which would read a
// file of thousands of blocks again for every zone. Only regular files are
// opened; a device or a pipe named in the echo would block or never end.
class CBlockDimensions
{
public:
    IVector3D Of(const QString &path, qint64 blockIndex)
    {
        auto found = m_files.constFind(path);
        if (found == m_files.constEnd())
            found = m_files.insert(path, QFileInfo(path).isFile() ? ReadGridDimensions(path) : QVector<SBlockSize>());
        if (blockIndex < 0 || blockIndex >= found->size())
            return IVector3D(0, 0, 0);
        const SBlockSize &size = found->at(int(blockIndex));
        return IVector3D(size.i, size.j, size.k);
    }

private:
    QHash<QString, QVector<SBlockSize>> m_files;
};

// One dimension of a size line: a number the grid reader could hold, else 0.
qint64 ReadDimension(const QString &text)
{
    bool ok = false;
    const qint64 value = text.simplified().toLongLong(&ok, 10);
    return ok && value >= 1 && value <= kMaxPlot3DDimension ? value : 0;
}

// Registers the zone's block when the file holds it with the zone's size;
// a block of another size is a mismatch, an unreadable one leaves the zone
// with its grid not found.
void MatchZoneGrid(CZone &zone, CBlockDimensions &files, const QString &path, qint64 blockIndex)
{
    const IVector3D block = files.Of(path, blockIndex);
    if (block == IVector3D(0, 0, 0))
        return;
    if (block != zone.GetDimensions()) {
        zone.SetGridIssue(1);
        return;
    }
    zone.SetGridIssue(-1);
    CGridManager::Instance()->AddStructuredGridFile(zone.GetSimulationId(), zone.GetItemId(), zone.GetSecondaryKey(),
                                                    path, blockIndex, -1.0, block, IVector3D(1, 1, 1));
}

void ReadZoneTolerances(const QStringList &section, const CZonesByName &zones, const CSolver &solver)
{
    const double detectTolerance = solver.GetDouble(QStringLiteral("Exec.DetectTolerance"), 1e-08);
    const double chimeraTolerance = solver.GetDouble(QStringLiteral("Exec.ChimeraTolerance"), 999999.0);
    for (QString line : section) {
        line.remove(QLatin1Char('#'));
        line = line.trimmed();
        const QStringList labels = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (labels.size() < 2 || labels.first().trimmed() != QLatin1String("zone"))
            continue;
        QString name = labels.at(1).split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0);
        name.remove(QLatin1Char(' '));
        CZone *zone = zones.Find(name);
        if (!zone)
            continue;
        const QStringList fields = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QStringList detect = fields.value(1).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // A tolerance that is no finite number would reach the next input
        // file.
        double value = 0.0;
        if (detect.size() == 2 && detect.first().trimmed() == QLatin1String("detect tolerance")) {
            if (EchoSettings::ReadDouble(detect.at(1), &value) && value != detectTolerance)
                zone->SetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), value, 999999.0);
        }
        const QStringList chimera = fields.value(2).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (chimera.size() == 2 && chimera.first().trimmed() == QLatin1String("chimera tolerance")) {
            if (EchoSettings::ReadDouble(chimera.at(1), &value) && value != chimeraTolerance)
                zone->SetString(QStringLiteral("1D.ChimeraTolerance"), chimera.at(1), QString());
        }
    }
}
} // namespace

bool CKelvoSimulation::ReadZonesAndBoundaryConditions(bool skipTildeZones, const QString &directory)
{
    const QString errorTitle = QCoreApplication::translate("CKelvoSimulation", "Analyze Error");
    const QStringList topology =
        ReadLogSection(QStringLiteral("boundary conditions and grid topology"), kSectionEnd, QString());
    if (topology.isEmpty()) {
        Prompt::Critical(this, errorTitle,
                         QStringLiteral("The global.log file found inside the solution directory is not valid since "
                                        "it does not contain any information regarding the boundary conditions"));
        return false;
    }

    // First pass: the zones with their sizes and grid blocks.
    CZone *current = nullptr;
    QString gridPath;
    qint64 blockIndex = -1;
    bool tildeZone = false;
    CZonesByName created;
    CBlockDimensions files;
    for (const QString &line : topology) {
        if (IsZoneHeader(line)) {
            const QString name = ZoneHeaderName(line);
            tildeZone = name.contains(QLatin1Char('~'));
            // The lines of a skipped zone are its own: none of them may
            // land on the zone before it.
            if (skipTildeZones && tildeZone) {
                current = nullptr;
                continue;
            }
            if (CZone *known = created.Find(name)) {
                // Its own grid block, not the one the lines before named.
                current = known;
                gridPath = known->GetGridAbsoluteFileName();
                blockIndex = known->GetGridFileIndex();
                continue;
            }
            const qint64 id = CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
            current = dynamic_cast<CZone *>(GetItem(id, -1));
            if (!current)
                continue;
            gridPath.clear();
            blockIndex = -1;
            current->SetGridIssue(0);
            current->SetAnalyzeName(name);
            const QStringList pieces = name.split(QLatin1Char('@'), Qt::SkipEmptyParts);
            current->SetNamePart(pieces.value(0).trimmed(), 0);
            current->SetNamePart(pieces.size() > 1 ? pieces.last().trimmed() : QString(), 1);
            created.Add(current);
            continue;
        }
        if (!current)
            continue;
        if (line.startsWith(kSizeLine)) {
            const QStringList parts =
                line.split(QLatin1Char(':'), Qt::KeepEmptyParts).last().split(QLatin1Char('x'), Qt::KeepEmptyParts);
            if (parts.size() != 3)
                continue;
            const IVector3D dims(ReadDimension(parts.at(0)), ReadDimension(parts.at(1)), ReadDimension(parts.at(2)));
            current->SetDimensions(dims);
            current->SetDescription(QStringLiteral("(%1 x %2 x %3)").arg(dims.x).arg(dims.y).arg(dims.z));
            if (!gridPath.isEmpty())
                MatchZoneGrid(*current, files, gridPath, blockIndex);
            continue;
        }
        if (line.startsWith(kGridFileLine)) {
            if (tildeZone)
                continue;
            const QStringList parts = line.mid(kGridFileLine.size()).split(QLatin1Char(':'), Qt::KeepEmptyParts);
            if (parts.size() < 2)
                continue;
            bool ok = false;
            const qint64 block = parts.last().trimmed().toLongLong(&ok, 10);
            if (!ok)
                continue;
            // The path as the solver's machine saw it, made local; relative
            // paths name files of the run directory, the working directory
            // of the process is never consulted.
            const QString path =
                TranslateRemoteToLocal(parts.mid(0, parts.size() - 1).join(QLatin1Char(':')).trimmed());
            gridPath = QDir::cleanPath(QDir(directory).absoluteFilePath(path));
            blockIndex = block - 1;
            current->SetGridAbsoluteFileName(gridPath);
            current->SetGridFileIndex(blockIndex);
            MatchZoneGrid(*current, files, gridPath, blockIndex);
        }
    }

    // The zones of this import, in item order.
    CZonesByName zones;
    for (CItem *item : GetItemsOfKind(CKelvoItem::kZoneKind)) {
        auto *zone = dynamic_cast<CZone *>(item);
        if (zone && item->GetItemId() > m_importBaseId)
            zones.AddFirst(zone);
    }

    // Second pass: their boundary conditions.
    current = nullptr;
    for (const QString &line : topology) {
        if (IsZoneHeader(line)) {
            const QString name = ZoneHeaderName(line);
            current = skipTildeZones && name.contains(QLatin1Char('~')) ? nullptr : zones.Find(name);
            continue;
        }
        if (!current)
            continue;
        QString text = line;
        if (!ReadBoundaryConditionLine(*current, text)) {
            Prompt::Critical(this, errorTitle, QStringLiteral("Failed to extract boundary condition data"));
            return false;
        }
    }

    ReadZoneTolerances(ReadLogSection(QStringLiteral("######## Tolerances #######"), kSectionEnd, QString()), zones,
                       GetSolver());
    return true;
}
