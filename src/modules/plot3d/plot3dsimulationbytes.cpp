// The PLOT3D simulation's bytes: the wrapped simulation bytes, their load,
// and the data reference by which filters find the simulation again.

#include "modules/plot3d/plot3dsimulation.h"

#include "core/boundedread.h"
#include "core/datareferencehead.h"
#include "modules/plot3d/block.h"
#include "frame/simulationmanager.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>

namespace
{
// Reads a QString list's form, its count bounded by the bytes left.
bool ReadStringList(QDataStream &in, QStringList &list)
{
    // A streamed string takes at least its 4-byte length, so a count too large for the remaining
    // bytes is refused before the loop starts.
    int count = 0;
    if (!BoundedRead::Count(in, 4, count))
        return false;
    list.clear();
    for (int n = 0; n < count; ++n) {
        QString text;
        if (!BoundedRead::String(in, text))
            return false;
        list.append(text);
    }
    return true;
}

bool ReadString(QDataStream &in, QString &text)
{
    return BoundedRead::String(in, text);
}
} // namespace

QByteArray CPlot3DSimulation::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << ISimulation::Save();
    return bytes;
}

bool CPlot3DSimulation::Load(const QByteArray &bytes, double version)
{
    QDataStream in(bytes);
    QByteArray inner;
    if (!BoundedRead::Bytes(in, inner) || !ISimulation::Load(inner, version))
        return false;
    BuildSelectables(-1, -1);
    // A record with a grid file but no directory gets the grid file's folder, so
    // "/data/run/grid.xyz" gives "/data/run". This has to precede the loop below, because
    // ChooseDisplayFile looks for display files under "Directory".
    if (GetDirectory().isEmpty() && !GetGridFile().isEmpty())
        SetString(QStringLiteral("Directory"), QFileInfo(GetGridFile()).absolutePath(), QString());

    const QList<qint64> viewers = CSimulationManager::Instance()->GetViewersOfSimulation(GetSimulationId());
    for (qint64 viewerId : viewers) {
        if (ChooseDisplayFile(viewerId))
            return true;
    }
    // ReloadData takes its file names from the record, so the function files are left out by
    // emptying the list there. The names are then gone from the record itself, not just from this
    // load.
    SetFunctionFileList(QStringList());
    return ReloadData();
}

namespace
{
using BlockPlacements = QMap<qint64, DMatrix4x4>;

// Keyed by item id, so two sets of placements compare equal whatever the order of the blocks in
// the item list.
BlockPlacements PlacementsOf(const QList<CItem *> &blocks)
{
    BlockPlacements placements;
    for (const CItem *block : blocks)
        placements.insert(block->GetItemId(), block->GetGridTransform());
    return placements;
}

bool ReadPlacementSnapshot(const QByteArray &snapshot, QByteArray &base, BlockPlacements &placements)
{
    QDataStream in(snapshot);
    if (!BoundedRead::Bytes(in, base))
        return false;
    int count = 0;
    // An entry is an 8-byte id and sixteen 8-byte matrix values, 136 bytes in all, which bounds
    // the count by what is left to read.
    if (!BoundedRead::Count(in, 8 + 16 * 8, count))
        return false;
    placements.clear();
    for (int n = 0; n < count; ++n) {
        qint64 id = -1;
        DMatrix4x4 matrix;
        in >> id >> matrix;
        placements.insert(id, matrix);
    }
    // The loop does not check single reads; the stream keeps its first error, so one test at the
    // end covers them all. On failure the outputs may be partly filled and must not be used.
    return in.status() == QDataStream::Ok;
}
} // namespace

QByteArray CPlot3DSimulation::CreateSnapshot()
{
    const BlockPlacements placements = PlacementsOf(GetItemsOfKind(0));
    QByteArray snapshot;
    QDataStream out(&snapshot, QIODevice::WriteOnly);
    // The base snapshot goes in as one byte array with its own length, which lets
    // ReadPlacementSnapshot find where the placements begin. The order and widths here must match
    // what it reads.
    out << ISimulation::CreateSnapshot() << qint32(placements.size());
    for (auto it = placements.cbegin(); it != placements.cend(); ++it)
        out << it.key() << it.value();
    return snapshot;
}

bool CPlot3DSimulation::RestoreSnapshot(const QByteArray &snapshot)
{
    QByteArray base;
    BlockPlacements placements;
    // The placements are parsed completely before a block is touched, so a cut snapshot moves
    // nothing.
    if (!ReadPlacementSnapshot(snapshot, base, placements))
        return false;
    for (auto it = placements.cbegin(); it != placements.cend(); ++it) {
        auto *block = dynamic_cast<CBlock *>(GetItem(it.key(), -1));
        // Blocks deleted since the snapshot are skipped, and PlaceGrid runs just for those whose
        // transform differs. A block that the snapshot does not list keeps its present placement.
        if (block && block->GetGridTransform() != it.value()) {
            block->SetGridTransform(it.value());
            block->PlaceGrid();
        }
    }
    return ISimulation::RestoreSnapshot(base);
}

bool CPlot3DSimulation::IsCurrentState(const QByteArray &snapshot)
{
    QByteArray base;
    BlockPlacements placements;
    // The maps differ when a block has moved, and also when one was added or removed. The base
    // state is compared only after the placements agree.
    return ReadPlacementSnapshot(snapshot, base, placements) && placements == PlacementsOf(GetItemsOfKind(0)) &&
           ISimulation::IsCurrentState(base);
}

// Fields are filled as they are read, so after a false answer the reference may hold a mix of old
// and new values and should be discarded. The order is that of Write; a new field has to be added
// to both, to the comparison and to GetDataReference.
bool SPlot3DDataReference::Read(const QByteArray &bytes)
{
    QDataStream in(bytes);
    SDataReferenceHead head;
    if (!ReadDataReferenceHead(in, head) || !ReadString(in, gridFile))
        return false;
    moduleId = head.moduleId;
    filePath = head.filePath;
    directory = head.directory;
    int count = 0;
    // Each index takes 8 bytes, which limits the count before the loop appends anything.
    if (!BoundedRead::Count(in, 8, count))
        return false;
    gridFileIndices.clear();
    for (int n = 0; n < count; ++n) {
        qint64 index = 0;
        in >> index;
        gridFileIndices.append(index);
    }
    if (in.status() != QDataStream::Ok || !ReadString(in, qFile) || !ReadStringList(in, functionFiles))
        return false;
    // Even an empty inner list takes 4 bytes for its own count, so that is the least an entry can
    // need.
    if (!BoundedRead::Count(in, 4, count))
        return false;
    functionVariableNames.clear();
    for (int n = 0; n < count; ++n) {
        QStringList names;
        if (!ReadStringList(in, names))
            return false;
        functionVariableNames.append(names);
    }
    in >> readTransient;
    return in.status() == QDataStream::Ok;
}

// List order counts: the same function files in another order make a different reference.
bool SPlot3DDataReference::operator==(const SPlot3DDataReference &other) const
{
    return moduleId == other.moduleId && filePath == other.filePath && directory == other.directory &&
           gridFile == other.gridFile && gridFileIndices == other.gridFileIndices && qFile == other.qFile &&
           functionFiles == other.functionFiles && functionVariableNames == other.functionVariableNames &&
           readTransient == other.readTransient;
}

SPlot3DDataReference CPlot3DSimulation::GetDataReference() const
{
    SPlot3DDataReference reference;
    reference.moduleId = GetModuleId();
    reference.filePath = GetFilePath();
    reference.directory = GetDirectory();
    reference.gridFile = GetGridFile();
    reference.gridFileIndices = GetGridFileIndexList();
    reference.qFile = GetQFile();
    reference.functionFiles = GetFunctionFileList();
    reference.functionVariableNames = GetFunctionVariableNames();
    reference.readTransient = IsReadTransient();
    return reference;
}

QByteArray SPlot3DDataReference::Write() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The first three fields form the head that ReadDataReferenceHead takes back in Read.
    out << moduleId << filePath << directory << gridFile << gridFileIndices << qFile << functionFiles
        << functionVariableNames << readTransient;
    return bytes;
}

QByteArray CPlot3DSimulation::WriteDataReference() const
{
    return GetDataReference().Write();
}

bool CPlot3DSimulation::LoadFromDataReference(const SPlot3DDataReference &reference)
{
    // The names go into the record first because ReloadData reads them from there. They stay in
    // the record when the reload fails. The module id and file path of the reference are not taken
    // over.
    SetString(QStringLiteral("Directory"), reference.directory, QString());
    SetString(QStringLiteral("GridFile"), reference.gridFile, QString());
    SetInt64List(QStringLiteral("GridFileIndexList"), reference.gridFileIndices, QVector<qint64>());
    SetString(QStringLiteral("QFile"), reference.qFile, QString());
    SetFunctionFileList(reference.functionFiles);
    SetFunctionVariableNames(reference.functionVariableNames);
    SetBool(QStringLiteral("IsReadTransient"), reference.readTransient, true);
    return ReloadData();
}

bool CPlot3DSimulation::MatchesDataReference(const QByteArray &bytes) const
{
    SPlot3DDataReference stored;
    // The bytes are decoded and compared field by field; when decoding fails, the half-filled
    // reference is never compared.
    return stored.Read(bytes) && stored == GetDataReference();
}
