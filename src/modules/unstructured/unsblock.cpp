// The unstructured block: identity, bytes, settings, boundary conditions and
// their selectables.

#include "modules/unstructured/unsblock.h"

#include "core/boundedread.h"
#include "core/documenthost.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "core/subpackids.h"
#include "grid/gridmanager.h"
#include "modules/unstructured/dorvabcselectable.h"
#include "solution/solutionmanager.h"

#include <QDataStream>
#include <QIODevice>

namespace
{
// Stores the block's settings and boundary conditions as keyed values of the item and keeps the
// viewers' selectables in step with them. A BC is a numbered group under "BC", so its fields are
// reached by keys such as "BC.3.BCType". Changes go into the stored values first and then, if
// there is a document host, to the selectables; without a host the data part still works.
// CreateSelectables brings a viewer in line with the stored BCs: it needs the block's main
// selectable first, then adds missing BC selectables and deletes those whose BC is gone.
const QString kUnsGridType = QStringLiteral("#GridType");
const QString kUnsScale = QStringLiteral("Grid.Scale");
const QString kUnsSettingsGroup = QStringLiteral("1D");
const QString kBCGroup = QStringLiteral("BC");
// The unstructured kind of "#GridType".
constexpr qint64 kUnstructuredGridType = 2;

QString BCKey(qint64 bcId, const char *key)
{
    return QStringLiteral("BC.%1.%2").arg(bcId).arg(QLatin1String(key));
}

// The viewers showing the simulation, -1 left out.
QList<qint64> ViewersShowing(const IDocumentHost &host, qint64 simulationId)
{
    QList<qint64> viewers = host.GetViewersOfSimulation(simulationId);
    // The create methods treat -1 as "all viewers" and call themselves for each id in this list,
    // so a -1 left in it would make them recurse without end.
    viewers.removeAll(-1);
    return viewers;
}
} // namespace

// A new block is marked as unstructured and has a placeholder name from the start.
CUnsBlock::CUnsBlock()
{
    SetKind(0);
    SetSelectableType(kBlockMask);
    SetInt64(kUnsGridType, kUnstructuredGridType, 0);
    SetNamePart(QStringLiteral("NONAME"), 0);
}

// Grids and solutions are held by the managers under this block's ids, so they must be removed
// here. Either manager may already be gone, hence the tests.
CUnsBlock::~CUnsBlock()
{
    if (CGridManager *grids = CGridManager::Instance())
        grids->RemoveItemGrids(GetSimulationId(), GetItemId(), GetSecondaryKey());
    if (CSolutionManager *solutions = CSolutionManager::Instance())
        solutions->RemoveItemSolutions(GetSimulationId(), GetItemId(), -1);
}

// ------------------------------------------------------------ persistence

QByteArray CUnsBlock::Save() const
{
    return SaveWithGridFileName();
}

bool CUnsBlock::Load(const QByteArray &bytes, double version)
{
    return LoadWithGridFileName(bytes, version);
}

// Takes over the "1D" settings and the first name part; grid scale and BCs stay this block's own.
// No source, or the block itself, counts as success with nothing to copy.
bool CUnsBlock::LoadExtraData(const CItem *source)
{
    if (!source || source == this)
        return true;
    SetSubPack(kUnsSettingsGroup, source->GetSubPack(kUnsSettingsGroup));
    SetNamePart(source->GetNamePart(0), 0);
    return true;
}

// Writes the same two things LoadExtraData copies, settings first and then the name; a reader of
// the stream must keep that order.
QByteArray CUnsBlock::SaveExtraData() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << GetSubPack(kUnsSettingsGroup).Save() << GetNamePart(0);
    return bytes;
}

void CUnsBlock::SetScale(double scale)
{
    SetDouble(kUnsScale, scale, kNoScale);
}

double CUnsBlock::GetScale() const
{
    return GetDouble(kUnsScale, kNoScale);
}

// ----------------------------------------------------- boundary conditions

QVector<qint64> CUnsBlock::GetBCIds() const
{
    return GetSubPackIds(kBCGroup);
}

// Gives the position in the id list, not the id: with ids 2, 5 and 9, id 5 gives 1. An unknown id
// gives -1, which callers use as the test for existence.
int CUnsBlock::FindBCIndex(qint64 bcId) const
{
    return GetBCIds().indexOf(bcId);
}

// Returns the new id, or -1 with nothing written when no id could be taken.
qint64 CUnsBlock::AddBC(const QString &name, qint64 type, bool createSelectables)
{
    const qint64 id = TakeNewSubPackId(*this, kBCGroup);
    if (id < 0)
        return -1;
    SetString(BCKey(id, "Name"), name, QString());
    SetInt64(BCKey(id, "BCType"), type, 0);
    if (IDocumentHost *host = DocumentHost::Get()) {
        for (CUnstructuredBCSelectable *s : GetBCSelectables(-1, id))
            host->UpdateSelectable(s);
    }
    // 1 is also the default, so this leaves the new BC reading as sub-type 1 with no value of its
    // own.
    SetInt64(BCKey(id, "BCSubType"), 1, 1);
    if (createSelectables)
        CreateBCSelectable(-1, id);
    return id;
}

// Does not check that the BC exists. Callers must do so, as a write to an unknown id would start a
// stray BC.
void CUnsBlock::SetBCType(qint64 bcId, qint64 type)
{
    SetInt64(BCKey(bcId, "BCType"), type, 0);
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    for (CUnstructuredBCSelectable *s : GetBCSelectables(-1, bcId))
        host->UpdateSelectable(s);
}

qint64 CUnsBlock::GetBCIsDistance(qint64 bcId) const
{
    return GetInt64(BCKey(bcId, "IsDistance"), 2);
}

QList<CUnstructuredBCSelectable *> CUnsBlock::BCSelectablesOf(qint64 viewerId) const
{
    QList<CUnstructuredBCSelectable *> found;
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return found;
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, GetSimulationId(), GetItemId(), kBCMask)) {
        if (auto *bc = dynamic_cast<CUnstructuredBCSelectable *>(s))
            found.append(bc);
    }
    return found;
}

QList<CUnstructuredBCSelectable *> CUnsBlock::GetBCSelectables(qint64 viewerId, qint64 bcId) const
{
    QList<CUnstructuredBCSelectable *> found;
    for (CUnstructuredBCSelectable *s : BCSelectablesOf(viewerId)) {
        if (s->GetBCIndex() == bcId)
            found.append(s);
    }
    return found;
}

// ------------------------------------------------------------ selectables

ISelectable *CUnsBlock::GetSelectable(qint64 viewerId) const
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return nullptr;
    // The query does not filter by mask, so BC selectables can be in the result too; the main flag
    // and the block's own type pick out the right one.
    for (ISelectable *s : host->GetSelectablesOfSubItem(viewerId, GetSimulationId(), GetItemId(), -1)) {
        if (s->IsMainSelectable() && s->GetMask() == GetSelectableType())
            return s;
    }
    return nullptr;
}

CUnstructuredBCSelectable *CUnsBlock::NewBCSelectable(qint64 viewerId, qint64 bcId) const
{
    return new CDorvaBCSelectable(kBCMask, GetSimulationId(), viewerId, GetItemId(), bcId, true);
}

// Safe to repeat: an existing selectable for the BC is reused and just attached to its parent
// again, so a viewer does not collect duplicates.
void CUnsBlock::CreateBCSelectable(qint64 viewerId, qint64 bcId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    if (viewerId == -1) {
        for (qint64 viewer : ViewersShowing(*host, GetSimulationId()))
            CreateBCSelectable(viewer, bcId);
        return;
    }
    ISelectable *main = GetSelectable(viewerId);
    const QList<CUnstructuredBCSelectable *> existing = GetBCSelectables(viewerId, bcId);
    ISelectable *s = existing.isEmpty() ? nullptr : existing.first();
    if (!s)
        s = NewBCSelectable(viewerId, bcId);
    // Without a main selectable the BC one is left without a new parent, which is why
    // CreateSelectables makes the main one first.
    if (main)
        s->SetParent(main, false);
}

void CUnsBlock::CreateSelectables(qint64 viewerId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    if (viewerId == -1) {
        for (qint64 viewer : ViewersShowing(*host, GetSimulationId()))
            CreateSelectables(viewer);
        return;
    }
    CItem::CreateSelectables(viewerId);
    if (ISelectable *main = GetSelectable(viewerId)) {
        main->SetCanCalculatePlaneIntersection(true);
        main->SetCanCalculateScalarExtreme(true);
        main->SetCanCalculateISOSurface(true);
    }
    // Noted before anything is created. With stored ids 1 and 2 and selectables for 1, 2 and 3,
    // the first two are reused and the one for 3 is deleted below.
    const QList<CUnstructuredBCSelectable *> noted = BCSelectablesOf(viewerId);
    const QVector<qint64> ids = GetBCIds();
    for (qint64 id : ids)
        CreateBCSelectable(viewerId, id);
    for (CUnstructuredBCSelectable *s : noted) {
        if (!ids.contains(s->GetBCIndex()))
            host->DeleteSelectable(s, true);
    }
}
