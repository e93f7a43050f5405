/*
 * Holds the selection of boundary conditions that derived docks edit, and turns it into shared
 * values, writes and viewer changes. A double-click is checked, kept per simulation and made
 * current, then the refresh shows it. Readers go through Common, which folds the selected values
 * into one, and writers go through WriteSelected, which also reaches linked blocks. Pairs hold
 * ids, not pointers, so each use looks the block up again and copes with one that is gone. Writers
 * that fields can trigger return early while the dock is refreshing, so filling a field does not
 * write back.
 */
#include "modules/unstructured/unsbcdatadock.h"

#include "core/colormaps/colormap.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/drawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredbcselectable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSet>

namespace
{
// BC 7 with field "BCType" gives "BC.7.BCType". The field must match the spelling CUnsBlock uses
// for the same value, since both go to the block's stored settings by text key.
QString UnsBCKey(qint64 bcId, const QString &field)
{
    return QStringLiteral("BC.%1.%2").arg(bcId).arg(field);
}

// The name is put in last, so a percent sign inside it is not taken for a placeholder. BC 7 with
// name "T" gives "BC.7.Parameter.T".
QString UnsBCParameterKey(qint64 bcId, const QString &name)
{
    return QStringLiteral("BC.%1.Parameter.%2").arg(bcId).arg(name);
}
} // namespace

CUnsBCDataDock::CUnsBCDataDock(const QVector<qint64> &moduleIds, QWidget *parent)
    : CSelectableDataDock(CUnsBlock::kBCMask, Binding_ById, parent), m_moduleIds(moduleIds)
{
    // Over the title bar, outside every layout: the BC names it shows come
    // from grid files, so it is rich text only for the link.
    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::RichText);
    m_titleLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With external links on, QLabel would open the link itself and not emit linkActivated, so the
    // name list would not appear.
    m_titleLabel->setOpenExternalLinks(false);
    m_titleLabel->setCursor(Qt::PointingHandCursor);
    // No layout gives the label a size, so it needs a minimum of its own.
    m_titleLabel->setMinimumSize(200, 20);
    m_titleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
    connect(m_titleLabel, &QLabel::linkActivated, this, &CUnsBCDataDock::ShowSelectedBCNames);
}

CUnsBCDataDock::~CUnsBCDataDock() = default;

// Modules are compared, not simulations, so one dock serves every simulation of the modules given
// to the constructor.
bool CUnsBCDataDock::IsOwnModule(qint64 simulationId) const
{
    return m_moduleIds.contains(CSimulationManager::Instance()->GetSimulationModuleId(simulationId));
}

ISimulation *CUnsBCDataDock::Simulation() const
{
    return CSimulationManager::Instance()->GetSimulation(m_simulationId);
}

// Null for a missing simulation, a missing item and an item of another kind alike, so callers need
// one test.
CUnsBlock *CUnsBCDataDock::Block(const ISimulation *simulation, qint64 itemId) const
{
    return simulation ? dynamic_cast<CUnsBlock *>(simulation->GetItem(itemId, -1)) : nullptr;
}

QVector<SBCPair> CUnsBCDataDock::GetKeptSelection(qint64 simulationId) const
{
    return m_kept.Get(simulationId);
}

void CUnsBCDataDock::CloseDock()
{
    // Picking ends first, while the current simulation id is still set.
    if (IsPicking())
        EndPicks();
    m_simulationId = -1;
    m_kept.Clear();
    hide();
}

// Without a kept selection the id becomes -1 and the list empty, so nothing of the previous
// simulation stays on show. Closing comes last because it clears the kept selections that are read
// here.
void CUnsBCDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    m_simulationId = m_kept.Contains(simulationId) ? simulationId : -1;
    m_selection = m_kept.Get(simulationId);
    Refresh();
    const bool available = IsOwnModule(simulationId);
    SetSimulationAvailable(available);
    if (!available)
        CloseDock();
}

void CUnsBCDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    SlotSelectableDoubleClicked(QVector<ISelectable *>{selectable});
}

// The whole list is checked before anything changes: one unsuitable entry rejects all of it, and
// the dock and its kept selections stay as they were. The order of the list matters later, since
// the first BC supplies the title, the transparency and the colormap.
void CUnsBCDataDock::SlotSelectableDoubleClicked(QVector<ISelectable *> selectables)
{
    if (!IsSimulationAvailable() || selectables.isEmpty() || !selectables.first())
        return;
    const qint64 simulationId = selectables.first()->GetSimulationId();
    if (!IsOwnModule(simulationId))
        return;
    QVector<SBCPair> selection;
    for (ISelectable *selectable : qAsConst(selectables)) {
        const auto *bc = dynamic_cast<const CUnstructuredBCSelectable *>(selectable);
        // Pairs are looked up in the first one's simulation: one of another
        // simulation would name the wrong block.
        if (!bc || bc->GetMask() != CUnsBlock::kBCMask || bc->GetSimulationId() != simulationId)
            return;
        selection.append(SBCPair{bc->GetItemId(), bc->GetBCIndex()});
    }
    // Sent after the checks, so a rejected double-click does not ask other docks to close.
    emit SignalCloseExcept(this);
    m_kept.Keep(simulationId, selection);
    // The comparison follows the order of the pairs: the same two BCs in reverse order count as a
    // new selection and refresh the dock.
    if (simulationId != m_simulationId || selection != m_selection) {
        m_viewerId = selectables.first()->GetViewerId();
        m_simulationId = simulationId;
        m_selection = selection;
        Refresh();
    }
    show();
}

void CUnsBCDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    const auto *bc = dynamic_cast<const CUnstructuredBCSelectable *>(selectable);
    if (!bc || bc->GetMask() != CUnsBlock::kBCMask)
        return;
    const qint64 simulationId = bc->GetSimulationId();
    if (!IsOwnModule(simulationId))
        return;
    // Forget fills this with what is still kept for the simulation. The kept list is updated even
    // when that simulation is not the current one; just the display is then left alone.
    QVector<SBCPair> remaining;
    if (!m_kept.Forget(simulationId, SBCPair{bc->GetItemId(), bc->GetBCIndex()}, &remaining) ||
        simulationId != m_simulationId)
        return;
    m_selection = remaining;
    // With no BC left there is nothing to edit, so no simulation is current either.
    if (remaining.isEmpty())
        m_simulationId = -1;
    Refresh();
}

void CUnsBCDataDock::SlotRefreshAll()
{
    // sender() is null in a direct call, which therefore refreshes a hidden dock too. A signal is
    // ignored while hidden.
    if (sender() && !isVisible())
        return;
    Refresh();
}

// Stops at the first pair that decides the result. Stored values 3, 3 and 5 give differs at the
// third pair, and a block missing after that is not noticed. Values 3 and 3 give 3.
template<typename T>
T CUnsBCDataDock::Common(const std::function<T(const CUnsBlock &, qint64)> &read, T empty, T missing,
                         T differs) const
{
    // Tested before the empty selection, so without a simulation the result is missing even when
    // nothing is selected.
    const ISimulation *simulation = Simulation();
    if (!simulation)
        return missing;
    if (m_selection.isEmpty())
        return empty;
    // A flag marks the first value, because the starting value of common could also be a real
    // stored value.
    bool first = true;
    T common = empty;
    for (const SBCPair &pair : m_selection) {
        const CUnsBlock *block = Block(simulation, pair.itemId);
        if (!block || block->FindBCIndex(pair.bcId) < 0)
            return missing;
        const T value = read(*block, pair.bcId);
        if (first) {
            common = value;
            first = false;
        } else if (value != common) {
            return differs;
        }
    }
    return common;
}

// A BC without a stored type counts as type 0, the same default CUnsBlock writes with.
int CUnsBCDataDock::GetSelectedBCType() const
{
    return Common<int>([](const CUnsBlock &block, qint64 bcId) {
        return int(block.GetInt64(UnsBCKey(bcId, QStringLiteral("BCType")), 0));
    }, kNoCommonType, kNoCommonType, kNoCommonType);
}

// A BC without a stored sub-type counts as 1, so two such BCs share 1, while 0 is left to mean
// that there is no common value.
int CUnsBCDataDock::GetCommonBCSubType() const
{
    return Common<int>([](const CUnsBlock &block, qint64 bcId) {
        return int(block.GetInt64(UnsBCKey(bcId, QStringLiteral("BCSubType")), 1));
    }, 0, 0, 0);
}

// Unset counts as 2, which is also the result for an empty selection; -1 keeps "differs" apart
// from it.
int CUnsBCDataDock::GetCommonIsDistance() const
{
    return Common<int>([](const CUnsBlock &block, qint64 bcId) {
        return int(block.GetInt64(UnsBCKey(bcId, QStringLiteral("IsDistance")), 2));
    }, 2, -1, -1);
}

double CUnsBCDataDock::GetCommonBCParameter(const QString &name) const
{
    return Common<double>([&name](const CUnsBlock &block, qint64 bcId) {
        return block.GetDouble(UnsBCParameterKey(bcId, name), kNotSet);
    }, kNotSet, kNotSet, kDiffers);
}

// Field text is read in the C locale whatever the user's language: "1.5" is accepted, "1,5" is not
// and leaves the stored value alone.
void CUnsBCDataDock::SetBCParameter(const QString &name, const QString &text)
{
    if (IsRefreshing())
        return;
    double value = kNotSet;
    if (!text.isEmpty()) {
        bool ok = false;
        value = text.toDouble(&ok);
        if (!ok)
            return;
    }
    // Skipping an equal value avoids an empty undo step when a field is left without an edit. When
    // the BCs differ, the common value is kDiffers, so a typed number goes to all of them.
    if (!Simulation() || GetCommonBCParameter(name) == value)
        return;
    WriteSelected([&name, value](CUnsBlock &block, qint64 bcId) {
        // kNotSet is passed as the default as well, so writing it removes the entry instead of
        // storing the number.
        block.SetDouble(UnsBCParameterKey(bcId, name), value, kNotSet);
    });
}

bool CUnsBCDataDock::WriteSelected(const std::function<void(CUnsBlock &block, qint64 bcId)> &write)
{
    ISimulation *simulation = Simulation();
    if (!simulation)
        return false;
    // Lives until the function returns, so all writes below share one undo step.
    const CSimulationChange change(simulation);
    bool reached = false;
    // A block linked to two selected blocks is written once per BC.
    QSet<QPair<qint64, qint64>> written;
    // A copy, so the loop stays valid if a write leads to a change of the selection.
    const QVector<SBCPair> selection = m_selection;
    for (const SBCPair &pair : selection) {
        for (CItem *item : simulation->FindItemsWithSameShape(pair.itemId, true)) {
            auto *block = dynamic_cast<CUnsBlock *>(item);
            // A linked block without the BC would gain a stray one.
            if (!block || block->FindBCIndex(pair.bcId) < 0)
                continue;
            // With linked blocks 10 and 11 both selected for BC 3, pair (10, 3) already writes
            // both, and pair (11, 3) then finds both keys and skips them.
            const QPair<qint64, qint64> key(block->GetItemId(), pair.bcId);
            if (written.contains(key))
                continue;
            written.insert(key);
            write(*block, pair.bcId);
            reached = true;
        }
    }
    return reached;
}

std::unique_ptr<CSimulationChange> CUnsBCDataDock::BeginTypeChange(int type)
{
    ISimulation *simulation = Simulation();
    if (IsRefreshing() || !simulation || type == GetSelectedBCType())
        return nullptr;
    // Opened before WriteSelected, which opens and ends its own change inside this one. The step
    // stays open until the caller releases the pointer.
    auto change = std::make_unique<CSimulationChange>(simulation);
    WriteSelected([type](CUnsBlock &block, qint64 bcId) { block.SetBCType(bcId, type); });
    return change;
}

// The manager narrows by viewer, block and mask; the BC id is compared here, because one block can
// have many BCs.
QList<ISelectable *> CUnsBCDataDock::SelectablesOf(const SBCPair &pair) const
{
    QList<ISelectable *> result;
    if (m_viewerId == -1)
        return result;
    const auto all = CSelectableManager::Instance()->GetSelectablesOfSubItem(m_viewerId, m_simulationId,
                                                                            pair.itemId, CUnsBlock::kBCMask);
    for (ISelectable *selectable : all) {
        const auto *bc = dynamic_cast<const CUnstructuredBCSelectable *>(selectable);
        if (bc && bc->GetBCIndex() == pair.bcId)
            result.append(selectable);
    }
    return result;
}

// All selectables are changed first, then the viewer is updated once for the whole selection.
void CUnsBCDataDock::ApplyOpacity(qint64 percent)
{
    if (m_viewerId == -1)
        return;
    for (const SBCPair &pair : qAsConst(m_selection)) {
        for (ISelectable *selectable : SelectablesOf(pair))
            selectable->SetAlphaPercent(percent, false);
    }
    CWidgetManager::Instance()->UpdateViewer(m_viewerId, false, true);
}

// One BC may have several selectables; the last one with drawables decides the icon.
void CUnsBCDataDock::ShowSelectionLook(QAbstractButton *colormapButton)
{
    if (m_viewerId == -1 || m_selection.isEmpty())
        return;
    for (ISelectable *selectable : SelectablesOf(m_selection.first())) {
        ShowTransparency(selectable);
        const QList<IDrawable *> drawables = selectable->GetDrawables(false);
        if (colormapButton && !drawables.isEmpty()) {
            const QPixmap bar = drawables.first()->GetColormap().CreateBarPixmap(18);
            // The bar is stretched to a square regardless of its proportions, to fill the 18 by 18
            // icon.
            colormapButton->setIcon(
                QIcon(bar.scaled(18, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            colormapButton->setIconSize(QSize(18, 18));
        }
    }
}

void CUnsBCDataDock::EditSelectionColormap()
{
    if (m_viewerId == -1 || m_selection.isEmpty())
        return;
    const QList<ISelectable *> selectables = SelectablesOf(m_selection.first());
    if (selectables.isEmpty())
        return;
    EditColormapAndRefresh(selectables.first(), m_viewerId, m_simulationId);
}

bool CUnsBCDataDock::HasEditableSelection() const
{
    const ISimulation *simulation = Simulation();
    if (!simulation || m_selection.isEmpty())
        return false;
    // Blocks gone from a multiple selection are left to the readers, which report missing, and to
    // WriteSelected, which skips them.
    if (m_selection.size() > 1)
        return true;
    const CUnsBlock *block = Block(simulation, m_selection.first().itemId);
    return block && block->FindBCIndex(m_selection.first().bcId) >= 0;
}

bool CUnsBCDataDock::RefillSubTypeCombo(QWidget *label, QComboBox *combo, const QVector<int> &codes,
                                        const QStringList &names)
{
    // The row is shown or hidden before the early return, so a type without sub-types hides it
    // even when nothing is selected.
    const bool offered = !codes.isEmpty();
    label->setEnabled(offered);
    combo->setEnabled(offered);
    label->setVisible(offered);
    combo->setVisible(offered);
    const ISimulation *simulation = Simulation();
    if (!offered || m_selection.isEmpty() || !Block(simulation, m_selection.first().itemId))
        return false;
    // Restores the flag as it was: a refresh that refills stays one.
    const CRefreshScope refreshing(*this);
    combo->clear();
    for (const int code : codes)
        combo->addItem(names.value(code));
    combo->setCurrentIndex(0);
    return true;
}

// Exact comparison works because both markers are passed on unchanged, never calculated. An
// ordinary 1234567 becomes "1.23457e+06", so the text can hold less than the stored value.
QString CUnsBCDataDock::ParameterText(double value)
{
    if (value == kNotSet)
        return QString();
    if (value == kDiffers)
        return QStringLiteral("-Multiple-");
    return QString::number(value, 'g', 6);
}

QString CUnsBCDataDock::TitleText() const
{
    const ISimulation *simulation = Simulation();
    if (!simulation || m_selection.isEmpty())
        return tr("Boundary: Not Selected");
    if (m_selection.size() > 1)
        return tr("Boundary: <a href='show'>Multiple Selection</a>");
    const CUnsBlock *block = Block(simulation, m_selection.first().itemId);
    if (!block)
        return tr("Boundary: Not Selected");
    // The label reads rich text, so a name such as "a<b" must be escaped or part of it could be
    // taken for a tag.
    return tr("Boundary: %1").arg(block->GetBCName(m_selection.first().bcId).toHtmlEscaped());
}

void CUnsBCDataDock::UpdateTitleLabel()
{
    // The window title is emptied so that it does not show beneath the label.
    setWindowTitle(QString());
    m_titleLabel->setText(TitleText());
}

void CUnsBCDataDock::ShowSelectedBCNames()
{
    const ISimulation *simulation = Simulation();
    if (!simulation)
        return;
    QStringList names;
    // A block that is gone is left out; a BC without a name still adds an empty line.
    for (const SBCPair &pair : qAsConst(m_selection)) {
        if (const CUnsBlock *block = Block(simulation, pair.itemId))
            names.append(block->GetString(UnsBCKey(pair.bcId, QStringLiteral("Name")), QString()));
    }
    SPromptMessage message;
    message.icon = PromptIcon_Information;
    message.title = tr("Selected Items");
    message.text = tr("Selected Boundary Conditions:") + QLatin1Char('\n') + names.join(QLatin1Char('\n'));
    Prompt::Message(simulation, message);
}
