/*
 * Keeps a simulation's items, solver record and run settings consistent with each other through
 * saving, loading, creation and removal. Save writes the base simulation's bytes and then the
 * solver's, and Load takes them in that order, tries both, and then ties items to grids, clamps
 * ranges and builds selectables, each step relying on the one before. Removing items also clears
 * what the solver record and the kept display looks hold about them. The solver record supplies
 * the gas and Mach values, with substitutes for values out of range. Suggested forcings are held
 * apart from the items until they are taken out.
 */
#include "modules/kelvo/kelvosimulation.h"

#include "core/boundedread.h"
#include "core/item.h"
#include "core/services/preferences.h"
#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/kelvologitem.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/kelvopreferences.h"
#include "ui/dialogs/issuesdialog.h"

#include <QDataStream>
#include <QIODevice>
#include <QIcon>

namespace
{
// This key and the "Flow." keys belong to the solver record; the others are kept in the
// simulation's own record.
const QString kSolverSimulationId = QStringLiteral("#SimulationId");
const QString kSolverPath = QStringLiteral("Run.SolverPath");
const QString kCorePerBoardCount = QStringLiteral("Run.CorePerBoardCount");
const QString kBoardCount = QStringLiteral("Run.BoardCount");
const QString kCropMethod = QStringLiteral("Run.CropMethod");
const QString kCropMaximumPoints = QStringLiteral("Run.CropMaximumPoints");
const QString kOSGroup = QStringLiteral("OSGroup");
const QString kDirectory = QStringLiteral("Directory");
const QString kFlowGamma = QStringLiteral("Flow.Gamma");
const QString kFlowR = QStringLiteral("Flow.R");
const QString kFlowMach = QStringLiteral("Flow.Mach");

// The solver record's defaults, which also stand in for a value outside
// its range; a Mach number outside its range reads as 1, not as 0.4.
constexpr double kDefaultGamma = 1.4;
constexpr double kDefaultGasConstant = 287.22;
constexpr double kDefaultMach = 0.4;
constexpr double kAssumedMach = 1.0;

bool IsGammaInRange(double gamma)
{
    // Both bounds are excluded, so exactly 1.0 is out of range. A NaN fails the comparison as well
    // and is treated like any other bad value, which also holds for the two checks below.
    return gamma > 1.0 && gamma < 100.0;
}

bool IsGasConstantInRange(double r)
{
    return r > 0.0 && r < 100000.0;
}

bool IsMachInRange(double mach)
{
    return mach > 0.0 && mach < 100.0;
}

bool IsKnownKind(qint64 kind)
{
    // Guards the index into m_itemNumbers, so kKindCount must not exceed the size of that array.
    return kind >= 0 && kind < CKelvoItem::kKindCount;
}
} // namespace

CKelvoSimulation::CKelvoSimulation() : ISimulation(kKelvoModuleId)
{
    m_solver.InitDefaults();
    SetName(QStringLiteral("KELVO"));
    // The last argument is the default: a value equal to it is not kept as a key. An empty solver
    // path therefore leaves no entry.
    SetString(kSolverPath, GetDefaultKelvoExec(), QString());
}

CKelvoSimulation::~CKelvoSimulation()
{
    // Done in the destructor's body because members are destroyed after it: the solver record
    // still exists while the items go.
    DeleteAllItems();
}

// ------------------------------------------------------------ bytes

QByteArray CKelvoSimulation::Save() const
{
    return m_mode == kSetUpMode ? SaveItemsAndSolver() : QByteArray();
}

QByteArray CKelvoSimulation::SaveItemsAndSolver() const
{
    QByteArray bytes;
    {
        // Each byte array is written with its length in front, which is how Load can tell the two
        // parts apart. The inner scope ends the stream before the buffer is squeezed.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << ISimulation::Save() << m_solver.Save();
    }
    // Held while an import runs: none of the room the writes grew into.
    bytes.squeeze();
    return bytes;
}

bool CKelvoSimulation::RestoreItemsAndSolver(const QByteArray &bytes)
{
    // A load reads the id offset and the merge flag from the simulation, so a restore during an
    // import would otherwise shift ids or add items to the present ones. Both are put back whether
    // or not the load succeeded.
    const qint64 offset = GetItemIdOffset();
    const bool merge = IsMergeLoad();
    SetItemIdOffset(0);
    SetMergeLoad(false);
    const bool loaded = Load(bytes, -1.0);
    SetItemIdOffset(offset);
    SetMergeLoad(merge);
    return loaded;
}

QString CKelvoSimulation::ConfirmClose() const
{
    return m_mode == kSetUpMode ? UnsavedOrRunningQuestion() : QString();
}

bool CKelvoSimulation::Load(const QByteArray &bytes, double version)
{
    QDataStream in(bytes);
    QByteArray simulationBytes;
    QByteArray solverBytes;
    // Both parts are cut out before either is interpreted, so truncated bytes are refused with
    // nothing changed.
    if (!BoundedRead::Bytes(in, simulationBytes) || !BoundedRead::Bytes(in, solverBytes))
        return false;
    // A solver record that cannot be read must not leave the simulation
    // half loaded: try it aside before the simulation part changes.
    CSolver loadedSolver;
    // The order of the operands matters: when the trial solver refuses its bytes, the base load is
    // not run at all.
    if (!loadedSolver.Load(solverBytes, version) || !ISimulation::Load(simulationBytes, version))
        return false;
    // A merge adds the file's items and keeps the simulation's own settings.
    if (!IsMergeLoad())
        m_solver.Load(solverBytes, version);
    // The loaded record may carry the id of the simulation that was saved, so this simulation's id
    // is written over it, after a merge too.
    m_solver.SetInt64(kSolverSimulationId, GetSimulationId(), -1);

    // Each item finds its grid file; what it cannot find is an issue for
    // the dialog below.
    for (CItem *item : GetItemsOfKind(-1))
        item->RegisterGrid();
    ResolveGridIssues(GetSimulationId(), false);

    // Ranges can be clamped only once the grids are registered, as the grids give the limits.
    for (CItem *item : GetItemsOfKind(-1))
        item->ClampIndexRanges();
    m_solver.ClampOutputRanges(-1);
    // Comes last, so that the selectables are built from ranges already clamped.
    BuildSelectables(-1, -1);
    return true;
}

void CKelvoSimulation::SetSimulationId(qint64 id)
{
    ISimulation::SetSimulationId(id);
    // The copy in the solver record has to follow each change of id; -1 is the default here and so
    // removes the key.
    m_solver.SetInt64(kSolverSimulationId, id, -1);
}

QIcon CKelvoSimulation::GetIcon() const
{
    return QIcon(IsAnalysisMode() ? QStringLiteral(":/Icons/analyze.png") : QStringLiteral(":/Icons/edit.png"));
}

QByteArray CKelvoSimulation::WriteDataReference() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // MatchesDataReference reads these four fields in this order, so a change to the order or the
    // types must be made in both.
    out << GetModuleId() << GetFilePath() << GetString(kDirectory, QString()) << m_mode;
    return bytes;
}

bool CKelvoSimulation::MatchesDataReference(const QByteArray &bytes) const
{
    QDataStream in(bytes);
    qint64 moduleId = 0;
    in >> moduleId;
    // The status test is needed because a read past the end leaves 0, which is also this module's
    // id. Empty bytes would otherwise pass the first comparison.
    if (in.status() != QDataStream::Ok || moduleId != GetModuleId())
        return false;
    QString text;
    if (!BoundedRead::String(in, text) || text != GetFilePath())
        return false;
    if (!BoundedRead::String(in, text) || text != GetString(kDirectory, QString()))
        return false;
    qint64 mode = 0;
    in >> mode;
    // As with the module id, a missing mode would read as 0, which is kSetUpMode, so the status is
    // tested here too.
    return in.status() == QDataStream::Ok && mode == m_mode;
}

void CKelvoSimulation::SetOSGroup(const QString &group)
{
    SetString(kOSGroup, group, QString());
}

QString CKelvoSimulation::GetOSGroup() const
{
    return GetString(kOSGroup, QString());
}

bool CKelvoSimulation::ShowsSelection() const
{
    if (!IsAnalysisMode())
        return true;
    const CPreferences *preferences = CPreferences::Instance();
    // Either preference on its own is enough. IsSelectionShown and IsHighlightShown both return
    // this answer, so the two cannot differ.
    return preferences->GetHighlightSelectInAnalyze() || preferences->GetHighlightSelectOutline();
}

bool CKelvoSimulation::IsSelectionShown() const
{
    return ShowsSelection();
}

bool CKelvoSimulation::IsHighlightShown() const
{
    return ShowsSelection();
}

// ------------------------------------------------------------ items

std::unique_ptr<CItem> CKelvoSimulation::MakeItem(qint64 kind, qint64 subKind)
{
    switch (kind) {
    case CKelvoItem::kZoneKind:
        return std::make_unique<CZone>();
    case CKelvoItem::kBodyKind:
        return std::make_unique<CBody>();
    case CKelvoItem::kPhantomKind:
        // The sub-kind is looked at for phantoms alone; the other kinds ignore it.
        switch (subKind) {
        case CPhantom::kRegionShape:
            return std::make_unique<CRegionPhantom>();
        case CPhantom::kEllipseShape:
            return std::make_unique<CEllipsePhantom>();
        case CPhantom::kEllipsoidShape:
            return std::make_unique<CEllipsoidPhantom>();
        case CPhantom::kCylinderShape:
            return std::make_unique<CCylinderPhantom>();
        case CPhantom::kFanShape:
            return std::make_unique<CFanPhantom>();
        default:
            return nullptr;
        }
    case CKelvoItem::kFormationKind:
        return std::make_unique<CFormation>();
    case CKelvoItem::kForcingKind:
        return std::make_unique<CForcing>();
    case CKelvoItem::kLogKind:
        return std::make_unique<CLogItem>();
    case CKelvoItem::kIntegratorKind:
        return std::make_unique<CIntegrator>();
    case CKelvoItem::kVertexKind:
        return std::make_unique<CVertex>();
    default:
        return nullptr;
    }
}

qint64 CKelvoSimulation::CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex,
                                    qint64 itemId, qint64 secondaryKey)
{
    // The object is made before an id is asked for, so an unknown kind or shape returns -1 with
    // the simulation unchanged.
    std::unique_ptr<CItem> made = MakeItem(kind, subKind);
    if (!made)
        return -1;
    const qint64 id = itemId == -1 ? GetNextItemId() : itemId;
    // Id, secondary key and simulation id are set before insertion, as the list is kept in
    // ascending id.
    made->SetItemId(id);
    made->SetSecondaryKey(secondaryKey);
    made->SetSimulationId(GetSimulationId());
    CItem *item = made.release();
    InsertItem(item, listIndex == -1 ? GetItemCount() : listIndex);
    // Follows the insertion, so the item is already in the list when its selectables are made.
    if (createSelectables)
        item->CreateSelectables(-1);
    return id;
}

void CKelvoSimulation::RemoveItemsOfKind(qint64 kind)
{
    // Runs before the base class removes the items, because the ids and references are read from
    // the items themselves.
    for (const CItem *item : GetItemsOfKind(kind)) {
        m_solver.RemoveScopeReferences(item->GetItemId());
        ForgetKeptItemLook(item->GetReference());
    }
    ISimulation::RemoveItemsOfKind(kind);
}

void CKelvoSimulation::RemoveItem(qint64 itemId, qint64 secondaryKey)
{
    // The reference has to be read while the item still exists; the base call below removes it.
    if (const CItem *item = GetItem(itemId, secondaryKey))
        ForgetKeptItemLook(item->GetReference());
    ISimulation::RemoveItem(itemId, secondaryKey);
    // Items may share an id and differ in their secondary key. The solver's references go only
    // when the last item with the id is gone.
    if (IndexOfItem(itemId, -1) < 0)
        m_solver.RemoveScopeReferences(itemId);
}

void CKelvoSimulation::ClearZoneCrops()
{
    for (CItem *item : GetItemsOfKind(CKelvoItem::kZoneKind)) {
        if (auto *zone = dynamic_cast<CZone *>(item))
            zone->ClearCrops();
    }
}

qint64 CKelvoSimulation::TakeItemNumber(qint64 kind)
{
    if (!IsKnownKind(kind))
        return -1;
    // Returns the current number and then advances it: after SetItemNumber(kind, 1), successive
    // calls give 1, 2, 3.
    return m_itemNumbers[static_cast<size_t>(kind)]++;
}

bool CKelvoSimulation::SetItemNumber(qint64 kind, qint64 number)
{
    if (!IsKnownKind(kind))
        return false;
    m_itemNumbers[static_cast<size_t>(kind)] = number;
    return true;
}

// ------------------------------------------------------------ gas and Mach

double CKelvoSimulation::GetGamma() const
{
    const double gamma = m_solver.GetDouble(kFlowGamma, kDefaultGamma);
    // A stored 0.9 reads as 1.4, but the record itself is not corrected.
    return IsGammaInRange(gamma) ? gamma : kDefaultGamma;
}

double CKelvoSimulation::GetGasConstant() const
{
    const double r = m_solver.GetDouble(kFlowR, kDefaultGasConstant);
    return IsGasConstantInRange(r) ? r : kDefaultGasConstant;
}

bool CKelvoSimulation::IsGasPropertySeeded() const
{
    // A missing key reads as its default, which is in range, so it does not count as seeded. One
    // bad value of the two is enough for true.
    return !IsGammaInRange(m_solver.GetDouble(kFlowGamma, kDefaultGamma)) ||
           !IsGasConstantInRange(m_solver.GetDouble(kFlowR, kDefaultGasConstant));
}

double CKelvoSimulation::GetFreeStreamVelocity() const
{
    // With no stored Mach number this gives 0.4 and IsMachAssumed is false; a stored 0 or 250
    // gives 1.0 and IsMachAssumed is true.
    return IsMachAssumed() ? kAssumedMach : m_solver.GetDouble(kFlowMach, kDefaultMach);
}

bool CKelvoSimulation::IsFreeStreamSeeded() const
{
    return IsMachAssumed();
}

bool CKelvoSimulation::IsMachAssumed() const
{
    return !IsMachInRange(m_solver.GetDouble(kFlowMach, kDefaultMach));
}

// ------------------------------------------------------------ run settings

void CKelvoSimulation::SetCorePerBoardCount(qint64 count)
{
    // The default given here must equal the one in the getter. Storing 1 leaves no key, and the
    // getter then supplies 1 again; the board count and crop settings work the same way.
    SetInt64(kCorePerBoardCount, count, 1);
}

qint64 CKelvoSimulation::GetCorePerBoardCount() const
{
    return GetInt64(kCorePerBoardCount, 1);
}

void CKelvoSimulation::SetBoardCount(qint64 count)
{
    SetInt64(kBoardCount, count, 1);
}

qint64 CKelvoSimulation::GetBoardCount() const
{
    return GetInt64(kBoardCount, 1);
}

void CKelvoSimulation::SetCropMethod(qint64 method)
{
    SetInt64(kCropMethod, method, 0);
}

qint64 CKelvoSimulation::GetCropMethod() const
{
    return GetInt64(kCropMethod, 0);
}

void CKelvoSimulation::SetCropMaximumPoints(qint64 points)
{
    SetInt64(kCropMaximumPoints, points, 0);
}

qint64 CKelvoSimulation::GetCropMaximumPoints() const
{
    return GetInt64(kCropMaximumPoints, 0);
}

// ------------------------------------------------------------ fields

void CKelvoSimulation::SetLegends(const QStringList &texts, const QVector<double> &values)
{
    m_legendTexts = texts;
    m_legendValues = values;
}

void CKelvoSimulation::SetForceDirections(const DVector3D &drag, const DVector3D &side, const DVector3D &lift)
{
    m_dragDirection = drag;
    m_sideDirection = side;
    m_liftDirection = lift;
}

void CKelvoSimulation::AddSuggestedForcing(std::unique_ptr<CForcing> forcing)
{
    // Null is dropped here, which lets PrunePossibleForceOverlaps use the entries without testing
    // them.
    if (forcing)
        m_suggestedForcings.push_back(std::move(forcing));
}

CForcing *CKelvoSimulation::GetSuggestedForcing(int index) const
{
    // Tested while the index is still signed: a negative one would become a huge value in the cast
    // below. The pointer returned stays owned by the list.
    if (index < 0 || index >= GetSuggestedForcingCount())
        return nullptr;
    return m_suggestedForcings[static_cast<size_t>(index)].get();
}

std::unique_ptr<CForcing> CKelvoSimulation::TakeSuggestedForcing(int index)
{
    if (index < 0 || index >= GetSuggestedForcingCount())
        return nullptr;
    // The move leaves a null slot, which the erase then removes. Later entries move down by one,
    // so positions a caller noted earlier no longer fit.
    std::unique_ptr<CForcing> taken = std::move(m_suggestedForcings[static_cast<size_t>(index)]);
    m_suggestedForcings.erase(m_suggestedForcings.begin() + index);
    return taken;
}

void CKelvoSimulation::SearchPossibleForceOverlaps(double angleTolerance, double distanceTolerance,
                                                   const QVector<qint64> &zoneIds)
{
    Q_UNUSED(angleTolerance)
    Q_UNUSED(distanceTolerance)
    Q_UNUSED(zoneIds)
}

void CKelvoSimulation::PrunePossibleForceOverlaps()
{
    // Goes from the back so that an erase moves only entries already examined. After index 2 is
    // erased, index 1 is still the next one to look at.
    for (int index = GetSuggestedForcingCount() - 1; index >= 0; --index) {
        const CForcing *candidate = m_suggestedForcings[static_cast<size_t>(index)].get();
        // One missing zone is enough to drop the suggestion.
        if (!GetItem(candidate->GetZoneId(0), -1) || !GetItem(candidate->GetZoneId(1), -1))
            m_suggestedForcings.erase(m_suggestedForcings.begin() + index);
    }
}
