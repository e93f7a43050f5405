/*
 * Keeps what a PLOT3D simulation knows about its data files as keyed values in its own record, and
 * creates and looks up its blocks. The getters name a default for a key that is absent, and the
 * setters pass the same default when they write. The nested lists of function variable names are
 * stored as two flat lists, counts and names, which have to be written and read as a pair. Blocks
 * are made by CreateItem and found again by the file index in their own records, which CreateItem
 * does not set.
 */
#include "modules/plot3d/plot3dsimulation.h"

#include "core/item.h"
#include "core/services/preferences.h"
#include "modules/plot3d/block.h"

#include <QIcon>
#include <QJsonObject>

namespace
{
const QString kDirectory = QStringLiteral("Directory");
const QString kGridFile = QStringLiteral("GridFile");
const QString kGridFileList = QStringLiteral("GridFileList");
const QString kGridFileIndexList = QStringLiteral("GridFileIndexList");
const QString kQFile = QStringLiteral("QFile");
const QString kQFileList = QStringLiteral("QFileList");
const QString kFunctionFileList = QStringLiteral("FunctionFileList");
const QString kFunctionVariableCountList = QStringLiteral("FunctionVariableCountList");
const QString kFunctionVariableNameList = QStringLiteral("FunctionVariableNameList");
const QString kIsReadTransient = QStringLiteral("IsReadTransient");
const QString kFreeStreamMach = QStringLiteral("FreeStreamMach");
const QString kFileIndex = QStringLiteral("Grid.FileIndex");
} // namespace

CPlot3DSimulation::CPlot3DSimulation() : CPlot3DSimulation(1)
{
}

CPlot3DSimulation::CPlot3DSimulation(qint64 moduleId) : ISimulation(moduleId)
{
    SetName(QStringLiteral("Plot3D"));
}

CPlot3DSimulation::~CPlot3DSimulation()
{
    // During destruction a virtual call resolves to this class, so an override in a derived class
    // does not run from here.
    DeleteAllItems();
}

QIcon CPlot3DSimulation::GetIcon() const
{
    return QIcon(QStringLiteral(":/Icons/analyze.png"));
}

// ------------------------------------------------------------ items

bool CPlot3DSimulation::ShowsSelectionHighlight() const
{
    const CPreferences *preferences = CPreferences::Instance();
    return preferences->GetHighlightSelectInAnalyze() || preferences->GetHighlightSelectOutline();
}

qint64 CPlot3DSimulation::CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex,
                                     qint64 itemId, qint64 secondaryKey)
{
    // Kind 0, the block, is the one kind made here; any other kind answers -1 before anything is
    // allocated.
    Q_UNUSED(subKind)
    if (kind != 0)
        return -1;
    auto *block = new CBlock;
    const qint64 id = itemId == -1 ? GetNextItemId() : itemId;
    // The ids are set before the block is inserted and before its selectables are made, so both
    // steps meet a block that knows its item and its simulation.
    block->SetItemId(id);
    block->SetSecondaryKey(secondaryKey);
    block->SetSimulationId(GetSimulationId());
    InsertItem(block, listIndex);
    if (createSelectables)
        block->CreateSelectables(-1);
    return id;
}

void CPlot3DSimulation::DeleteAllItems()
{
    ISimulation::DeleteAllItems();
}

qint64 CPlot3DSimulation::FindBlockIdByFileIndex(qint64 fileIndex) const
{
    const QList<CItem *> blocks = GetItemsOfKind(0);
    for (const CItem *block : blocks) {
        // A block without the key reads as -1, so a search for -1 finds the first block that has
        // no index.
        if (block->GetInt64(kFileIndex, -1) == fileIndex)
            return block->GetItemId();
    }
    return -1;
}

// ------------------------------------------------------------ free stream

double CPlot3DSimulation::GetFreeStreamMach() const
{
    return IsFreeStreamMachAssumed() ? 1.0 : GetDouble(kFreeStreamMach, 0.0);
}

bool CPlot3DSimulation::IsFreeStreamMachAssumed() const
{
    const double mach = GetDouble(kFreeStreamMach, 0.0);
    // The range test is negated so that NaN, which fails both comparisons, also counts as assumed.
    // A missing key reads as 0.0 and is assumed too; 0.8 is taken as it stands, 100.0 is not.
    return !(mach > 0.0 && mach < 100.0);
}

// ------------------------------------------------------------ record

QString CPlot3DSimulation::GetDirectory() const
{
    return GetString(kDirectory, QString());
}

QString CPlot3DSimulation::GetGridFile() const
{
    return GetString(kGridFile, QString());
}

QStringList CPlot3DSimulation::GetGridFileList() const
{
    return GetStringList(kGridFileList, QStringList());
}

QVector<qint64> CPlot3DSimulation::GetGridFileIndexList() const
{
    return GetInt64List(kGridFileIndexList, QVector<qint64>());
}

QString CPlot3DSimulation::GetQFile() const
{
    return GetString(kQFile, QString());
}

QStringList CPlot3DSimulation::GetQFileList() const
{
    return GetStringList(kQFileList, QStringList());
}

QStringList CPlot3DSimulation::GetFunctionFileList() const
{
    return GetStringList(kFunctionFileList, QStringList());
}

bool CPlot3DSimulation::IsReadTransient() const
{
    return GetBool(kIsReadTransient, true);
}

// Cuts the flat name list into groups by the counts: counts 2 and 1 with the names a, b, c give
// (a, b) and (c).
QList<QStringList> CPlot3DSimulation::GetFunctionVariableNames() const
{
    const QVector<qint64> counts = GetInt64List(kFunctionVariableCountList, QVector<qint64>());
    const QStringList flat = GetStringList(kFunctionVariableNameList, QStringList());
    QList<QStringList> names;
    int position = 0;
    for (qint64 count : counts) {
        // The names written hold every count; a larger count is corrupt and
        // must not make a huge list.
        const qint64 length = qMin<qint64>(count, flat.size());
        QStringList list;
        // When the names run out, the group is filled up with empty strings: counts 2 and 2 with
        // three names end in a group of one name and one empty string. A zero or negative count
        // gives an empty group.
        for (qint64 n = 0; n < length; ++n, ++position)
            list.append(position < flat.size() ? flat.at(position) : QString());
        names.append(list);
    }
    return names;
}

void CPlot3DSimulation::SetGridFileList(const QStringList &files)
{
    SetStringList(kGridFileList, files, QStringList());
}

void CPlot3DSimulation::SetQFileList(const QStringList &files)
{
    SetStringList(kQFileList, files, QStringList());
}

void CPlot3DSimulation::SetFunctionFileList(const QStringList &files)
{
    SetStringList(kFunctionFileList, files, QStringList());
}

void CPlot3DSimulation::SetFunctionVariableNames(const QList<QStringList> &names)
{
    QVector<qint64> counts;
    QStringList flat;
    // An empty inner list still adds a count of 0, so the groups after it keep their positions
    // when read back.
    for (const QStringList &list : names) {
        counts.append(list.size());
        flat += list;
    }
    SetInt64List(kFunctionVariableCountList, counts, QVector<qint64>());
    SetStringList(kFunctionVariableNameList, flat, QStringList());
}
