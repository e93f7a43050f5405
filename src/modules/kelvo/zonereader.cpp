/*
 * Rebuilds the zones of a finished run from the text of its log. The topology section is walked
 * twice: the first pass creates the zones and attaches sizes and grid blocks, the second passes
 * the lines under each header to ReadBoundaryConditionLine. The tolerance section comes last,
 * since its lines refer to zones by name. A header line selects the current zone and the lines
 * after it apply to that zone, so the order of the log lines matters.
 */
#include "modules/kelvo/kelvosimulation.h"

#include "core/prompt.h"
#include "grid/gridio/gridio.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/zone.h"

#include <QCoreApplication>
#include <QDir>

namespace
{
const QLatin1String kZoneHeader("# zone");
const QLatin1String kSizeLine("# zone size:");
const QLatin1String kGridFileLine("# grid file:");
const QLatin1String kSectionEnd("#############");

bool IsZoneHeader(const QString &line)
{
    // The size line also begins with "# zone", so the prefix alone is not enough: "# zone wing" is
    // a header, "# zone size: 33 x 17 x 9" is not.
    return line.startsWith(kZoneHeader) && !line.startsWith(kSizeLine);
}

QString ZoneHeaderName(const QString &line)
{
    return line.mid(kZoneHeader.size()).trimmed();
}

// Compares the full name from the log, not the name parts, and returns the first match or null.
CZone *FindZoneNamed(const QList<CZone *> &zones, const QString &name)
{
    for (CZone *zone : zones) {
        if (zone->GetAnalyzeName() == name)
            return zone;
    }
    return nullptr;
}

IVector3D BlockDimensions(const QString &path, qint64 blockIndex)
{
    const SBlockSize size = GetBlockDimensions(path, blockIndex);
    return IVector3D(size.i, size.j, size.k);
}

// Registers the zone's block when the file holds it with the zone's size;
// a block of another size is a mismatch, an unreadable one leaves the zone
// with its grid not found.
void MatchZoneGrid(CZone &zone, const QString &path, qint64 blockIndex)
{
    const IVector3D block = BlockDimensions(path, blockIndex);
    if (block == IVector3D(0, 0, 0))
        return;
    // The issue value separates the outcomes: 1 for a block of another size, -1 for a match. The
    // early return above leaves the value as it was, which is 0 for a newly created zone.
    if (block != zone.GetDimensions()) {
        zone.SetGridIssue(1);
        return;
    }
    zone.SetGridIssue(-1);
    CGridManager::Instance()->AddStructuredGridFile(zone.GetSimulationId(), zone.GetItemId(), zone.GetSecondaryKey(),
                                                    path, blockIndex, -1.0, block, IVector3D(1, 1, 1));
}

void ReadZoneTolerances(const QStringList &section, const QList<CZone *> &zones, const CSolver &solver)
{
    const double detectTolerance = solver.GetDouble(QStringLiteral("Exec.DetectTolerance"), 1e-08);
    const double chimeraTolerance = solver.GetDouble(QStringLiteral("Exec.ChimeraTolerance"), 999999.0);
    for (QString line : section) {
        // Traced for "# zone: wing ; detect tolerance: 1e-6 ; chimera tolerance: 0.5": without the
        // hash sign, the split at colons gives "zone" first and "wing ; detect tolerance" second,
        // whose part before the semicolon is the name. The split at semicolons then gives the two
        // tolerances as fields 1 and 2.
        line.remove(QLatin1Char('#'));
        line = line.trimmed();
        const QStringList labels = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (labels.size() < 2 || labels.first().trimmed() != QLatin1String("zone"))
            continue;
        QString name = labels.at(1).split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0);
        name.remove(QLatin1Char(' '));
        CZone *zone = FindZoneNamed(zones, name);
        if (!zone)
            continue;
        const QStringList fields = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // value(1) yields an empty string when the field is absent, so the size test fails and no
        // separate bounds check is needed.
        const QStringList detect = fields.value(1).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (detect.size() == 2 && detect.first().trimmed() == QLatin1String("detect tolerance")) {
            bool ok = false;
            const double value = detect.at(1).toDouble(&ok);
            // Only a value that differs from the solver's own setting is stored on the zone. With
            // a solver tolerance of 1e-08, a line saying 1e-08 changes nothing and one saying
            // 1e-06 is stored.
            if (ok && value != detectTolerance)
                zone->SetDoubleOption(QStringLiteral("1D"), QStringLiteral("Tolerance"), value, 999999.0);
        }
        const QStringList chimera = fields.value(2).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (chimera.size() == 2 && chimera.first().trimmed() == QLatin1String("chimera tolerance")) {
            bool ok = false;
            const double value = chimera.at(1).toDouble(&ok);
            // The number is parsed only to validate and compare it; what is stored is the text
            // from the log.
            if (ok && value != chimeraTolerance)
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
    QList<CZone *> created;
    for (const QString &line : topology) {
        if (IsZoneHeader(line)) {
            const QString name = ZoneHeaderName(line);
            tildeZone = name.contains(QLatin1Char('~'));
            if (skipTildeZones && tildeZone)
                continue;
            // A zone may have several headers in the section. A repeated name resumes the zone
            // made earlier in this pass instead of creating a second one.
            if (CZone *known = FindZoneNamed(created, name)) {
                current = known;
                continue;
            }
            const qint64 id = CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
            current = dynamic_cast<CZone *>(GetItem(id, -1));
            // Without a zone the following lines have no target and are passed over until a later
            // header provides one.
            if (!current)
                continue;
            // Forgets the previous zone's grid file, otherwise this zone's size line would be
            // matched against that file.
            gridPath.clear();
            blockIndex = -1;
            current->SetGridIssue(0);
            current->SetAnalyzeName(name);
            // "wing@2" gives the name parts "wing" and "2", and "wing" alone leaves the second
            // part empty. With more than one separator only the first and last pieces are kept;
            // the full text remains in the analyze name used for lookups.
            const QStringList pieces = name.split(QLatin1Char('@'), Qt::SkipEmptyParts);
            current->SetNamePart(pieces.value(0).trimmed(), 0);
            current->SetNamePart(pieces.size() > 1 ? pieces.last().trimmed() : QString(), 1);
            created.append(current);
            continue;
        }
        if (!current)
            continue;
        if (line.startsWith(kSizeLine)) {
            const QStringList parts =
                line.split(QLatin1Char(':'), Qt::KeepEmptyParts).last().split(QLatin1Char('x'), Qt::KeepEmptyParts);
            // A line without exactly three counts is ignored and the zone keeps its dimensions. A
            // count that is not a number becomes 0.
            if (parts.size() != 3)
                continue;
            qint64 counts[3] = {0, 0, 0};
            for (int n = 0; n < 3; ++n)
                counts[n] = parts.at(n).simplified().toLongLong(nullptr, 10);
            const IVector3D dims(counts[0], counts[1], counts[2]);
            current->SetDimensions(dims);
            current->SetDescription(QStringLiteral("(%1 x %2 x %3)").arg(dims.x).arg(dims.y).arg(dims.z));
            // Size and grid file lines may come in either order, and each tries the match once the
            // other is known. If the grid file came first, its attempt ran without the size, and
            // this one replaces the result.
            if (!gridPath.isEmpty())
                MatchZoneGrid(*current, gridPath, blockIndex);
            continue;
        }
        if (line.startsWith(kGridFileLine)) {
            // Zones with a tilde in their name get no grid file, even when they are not skipped.
            if (tildeZone)
                continue;
            // The block number follows the last colon and the path may itself hold colons, so all
            // other pieces are joined again. "C:/run/grid.x:3" gives the path "C:/run/grid.x" and
            // block 3, stored as index 2 because the log counts from 1.
            const QStringList parts = line.mid(kGridFileLine.size()).split(QLatin1Char(':'), Qt::KeepEmptyParts);
            if (parts.size() < 2)
                continue;
            bool ok = false;
            const qint64 block = parts.last().trimmed().toLongLong(&ok, 10);
            if (!ok)
                continue;
            // Relative paths name files of the run directory; the working
            // directory of the process is never consulted.
            const QString path = parts.mid(0, parts.size() - 1).join(QLatin1Char(':')).trimmed();
            gridPath = QDir::cleanPath(QDir(directory).absoluteFilePath(path));
            blockIndex = block - 1;
            current->SetGridAbsoluteFileName(gridPath);
            current->SetGridFileIndex(blockIndex);
            MatchZoneGrid(*current, gridPath, blockIndex);
        }
    }

    // The zones of this import, in item order.
    QList<CZone *> zones;
    for (CItem *item : GetItemsOfKind(CKelvoItem::kZoneKind)) {
        auto *zone = dynamic_cast<CZone *>(item);
        // The simulation may hold zones from before this import; the id limit keeps one with the
        // same name from receiving these boundary conditions.
        if (zone && item->GetItemId() > m_importBaseId)
            zones.append(zone);
    }

    // Second pass: their boundary conditions.
    current = nullptr;
    for (const QString &line : topology) {
        if (IsZoneHeader(line)) {
            const QString name = ZoneHeaderName(line);
            if (!(skipTildeZones && name.contains(QLatin1Char('~'))))
                current = FindZoneNamed(zones, name);
            continue;
        }
        if (!current)
            continue;
        QString text = line;
        // Every line that is not a zone header arrives here, size and grid file lines included, so
        // the reader has to accept those too: a false ends the import. The zones created by the
        // first pass are not removed in that case.
        if (!ReadBoundaryConditionLine(*current, text)) {
            Prompt::Critical(this, errorTitle, QStringLiteral("Failed to extract boundary condition data"));
            return false;
        }
    }

    // Runs after both passes because it looks up the finished zones by name; an empty section
    // changes nothing.
    ReadZoneTolerances(ReadLogSection(QStringLiteral("######## Tolerances #######"), kSectionEnd, QString()), zones,
                       GetSolver());
    return true;
}
