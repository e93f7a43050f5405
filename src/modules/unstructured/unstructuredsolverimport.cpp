// The unstructured solver simulation's grid imports: blocks from grid files through the
// shared unstructured import, and the CGNS and Star-CD import commands.

#include "modules/unstructured/unstructuredsolversimulation.h"

#include "core/debuglog.h"
#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "grid/gridio/gridcgnslink.h"
#include "grid/gridio/gridio.h"
#include "modules/unstructured/bcnamecheck.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredgridimport.h"

#include <QFile>
#include <QFileInfo>

namespace
{
const QString kImportRecentDirectory = QStringLiteral("IO.RecentDirectory");

// The import goes ahead, but the solver could not tell apart the blocks it
// made from others of the same name: those names are told.
void WarnAboutSameBlockNames(CUnstructuredSolverSimulation &simulation, const QList<qint64> &madeBlocks,
                             const QString &title)
{
    QStringList told;
    const QStringList duplicates = simulation.DuplicateBlockNames();
    for (const QString &name : duplicates) {
        for (qint64 id : madeBlocks) {
            const CItem *block = simulation.GetItem(id, -1);
            if (block && block->GetNamePart(0) == name) {
                told.append(name);
                break;
            }
        }
    }
    if (told.isEmpty())
        return;
    Prompt::Warning(&simulation, title,
                    QStringLiteral("The simulation now holds more than one block of each of these names, which the "
                                   "solver cannot tell apart:\n%1")
                        .arg(told.join(QLatin1Char('\n'))));
}
} // namespace

qint64 CUnstructuredSolverSimulation::AddBlockForGridFile(const QString &fileName)
{
    return UnstructuredGridImport::AddBlockForGridFile(*this, fileName);
}

qint64 CUnstructuredSolverSimulation::AddBlockForGridZone(const QString &fileName, qint64 zone, const QString &zoneName)
{
    return UnstructuredGridImport::AddBlockForGridZone(*this, fileName, zone, zoneName);
}

qint64 CUnstructuredSolverSimulation::AddStarCDBlock(const QString &fileName)
{
    return UnstructuredGridImport::AddStarCDBlock(*this, fileName);
}

QMap<qint64, qint64> CUnstructuredSolverSimulation::ImportGridBoundaries(const QString &scanFile,
                                                                         const QString &gridFile,
                                                                         const QSet<QString> &names,
                                                                         const QMap<QString, bool> &wallFlags)
{
    return UnstructuredGridImport::ImportGridBoundaries(*this, scanFile, gridFile, names, wallFlags);
}

bool CUnstructuredSolverSimulation::ImportCgnsFileDialog()
{
    const QString recent = CPreferences::Instance()->GetString(kImportRecentDirectory, QString());
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = QStringLiteral("Select CGNS File");
    // A folder that is gone leaves the start to the first-question rule.
    request.directory = !recent.isEmpty() && QFileInfo(recent).isDir() ? recent : QString();
    request.filter = QStringLiteral("CGNS Files (*.cgns);;All Files (*)");
    const QString path = FileQuestion::AskOne(this, request);
    if (path.isEmpty())
        return false;
    return ImportCgnsFile(path);
}

bool CUnstructuredSolverSimulation::ImportCgnsFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        Prompt::Critical(this, QStringLiteral("Import CGNS Files Error"),
                         QStringLiteral("The selected file does not exist or is invalid."));
        return false;
    }
    // A file the CGNS layer cannot read, or a zone whose arrays do not hold
    // what it declares, would import as an empty block; the refusal names the
    // file, the zone and what is wrong, and comes before anything changes.
    QString error;
    if (!IsCgnsFile(path, &error)) {
        Prompt::Critical(this, QStringLiteral("Import CGNS Files Error"),
                         QStringLiteral("Cannot read the CGNS file: %1").arg(error));
        return false;
    }
    error = UnstructuredGridImport::UnreadableZoneText(path);
    if (!error.isEmpty()) {
        Prompt::Critical(this, QStringLiteral("Import CGNS Files Error"), error);
        return false;
    }
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetString(kImportRecentDirectory, info.absolutePath(), QString());
    preferences->Save(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));

    SetName(QStringLiteral("%1-%2").arg(info.completeBaseName(), m_kindName));
    SetToolTip(info.absoluteFilePath());
    // The folder: display files and exported input files are written into it.
    SetDirectory(info.absolutePath());

    // Every name is checked before a block is made, so a refused file adds
    // nothing.
    const QMap<qint64, QString> zones = UnstructuredGridImport::BlockZones(path);
    CGridIO reader;
    if (zones.isEmpty()) {
        QSet<QString> names;
        reader.ScanUnstructuredGridFile(path, names);
        if (!CheckBCNameLengths(names, this))
            return false;
    } else {
        for (auto zone = zones.cbegin(); zone != zones.cend(); ++zone) {
            QSet<QString> names;
            reader.GetBoundaryNames(path, UnstructuredGridImport::kBlockBase, int(zone.key()), names);
            if (!CheckBCNameLengths(names, this))
                return false;
        }
    }

    const QMap<qint64, qint64> made = ImportGridBoundaries(path, path, QSet<QString>(), QMap<QString, bool>());
    RefreshItems();
    WarnAboutSameBlockNames(*this, made.keys(), QStringLiteral("Import CGNS Files"));
    return true;
}

bool CUnstructuredSolverSimulation::ImportStarCDBoundaries()
{
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = QStringLiteral("Select Star CD file");
    request.filter = QStringLiteral("Star CD File (*.inp);; All Files (*)");
    const QString path = FileQuestion::AskOne(this, request);
    if (path.isEmpty())
        return false;
    return ImportStarCDFile(path);
}

bool CUnstructuredSolverSimulation::ImportStarCDFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Prompt::Critical(this, QStringLiteral("Import TARQ"), QStringLiteral("Failed to open the selected file"));
        return false;
    }
    const QStringList regions = UnstructuredGridImport::ReadStarCDRegionNames(file);
    file.close();

    const qint64 blockId = AddStarCDBlock(path);
    auto *block = dynamic_cast<CUnsBlock *>(GetItem(blockId, -1));
    if (blockId == -1 || !block) {
        CDebugLog::Instance()->Log(QStringLiteral("Star-CD import: no block could be made for %1").arg(path), 0);
        return false;
    }
    for (const QString &region : regions) {
        const qint64 bcId = block->AddBC(region, UnstructuredGridImport::kUntypedType, false);
        // Only a sub-type other than the record's default (1) is stored.
        block->SetInt64(QStringLiteral("BC.%1.BCSubType").arg(bcId), StarCDBCSubType(), 1);
    }
    block->CreateSelectables(-1);
    WarnAboutSameBlockNames(*this, {blockId}, QStringLiteral("Import TARQ"));
    return true;
}
