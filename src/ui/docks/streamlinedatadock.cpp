/*
 * Ties one streamline at a time to a dock of seeding, integration and animation fields, and keeps
 * the seed table, previews and view picks in step with it. A double-click stores the binding and
 * calls Refresh, which copies the streamline's values into the widgets; GetCurrentStreamline looks
 * the object up anew at each use, while m_boundStreamline is just an address to compare. The
 * seeding methods join Refresh and the Return key through m_seedingHooks, which the constructor
 * has installed. An application-wide event filter turns clicks and keys into row selection and
 * seed removal. Close drops the binding again, and the destructor withdraws the filter and the
 * preview curve before the members go.
 */
#include "ui/docks/streamlinedatadock.h"
#include "ui_streamlinedatadock.h"

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "drawables/linedrawables.h"
#include "frame/drawablemanager.h"
#include "frame/fontincrease.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/drawableshell.h"
#include "selectables/surfaceselectable.h"
#include "selectables/streamline/streamlineselectable.h"
#include "solution/variables/variablemanager.h"
#include "ui/docks/streamlinepick.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace
{
const QString kStreamlineLineThicknessKey = QStringLiteral("Display.LineThickness");
constexpr int kStreamlineColormapIconSize = 18;
constexpr int kStreamlineAnimationTickMs = 2;
constexpr int kStreamlinePageHeightMargin = 12;
// In pixels of the view widget. PickStreamlineAt squares it before comparing, so it must not be
// negative.
constexpr double kStreamlinePickTolerance = 20.0;

// Spin boxes hold ints; stored values beyond them show at the limit.
int StreamlineSpinValue(qint64 value)
{
    // The bounds are widened to 64 bits before the comparison, and the cast comes after it:
    // 3000000000 shows as 2147483647, where casting first would give an unrelated number.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

// Computed from other variables rather than read from a solution file.
bool IsDerivedVariable(const IVariable &variable)
{
    // A gradient scalar counts as derived even when it is also a file variable, so it lands in the
    // second group of the colour list.
    return variable.IsGradientScalar() || !variable.IsFileVariable();
}
} // namespace

// The order matters: setupUi creates the widgets everything else uses, ResetState creates the
// preview curve, and the hooks are in place before SetUpShortcuts connects the keys that call
// them.
CStreamlineDataDock::CStreamlineDataDock(QWidget *parent)
    : CSelectableDataDock(kDataDockMask, Binding_ById, parent), m_form(std::make_unique<Ui::CStreamlineDataDock>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // The form's second tab has no use in this dock.
    m_form->tabWidget->removeTab(1);
    // Each applied value is an undo step: a typed number applies once, at
    // Return or when the field is left, not at every digit.
    for (QAbstractSpinBox *field : std::initializer_list<QAbstractSpinBox *>{
             m_form->m_pMaxStepsSB, m_form->m_pStepsPerCellSB, m_form->m_pLineThicknessStreamLinesE,
             m_form->m_pAnimSphereSizeSB, m_form->m_pSeedSizeSB})
        field->setKeyboardTracking(false);
    // Runs before the plane box is connected below, so putting that box back to its first entry
    // does not yet call the rectangle slots.
    ResetState();
    InstallFigureHooks();
    InstallPlaneHooks();
    SetUpShortcuts();
    QComboBox *planes = m_form->m_pChoosePlaneCB;
    // Qt calls the slots of one signal in the order they were connected: the axis labels change
    // first, then the rectangle is set up for the new plane, then the outline is drawn from the
    // result. Keep the three in this order.
    connect(planes, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CStreamlineDataDock::SetRectangleAxisLabels);
    connect(planes, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CStreamlineDataDock::SetUpRectangle);
    connect(planes, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CStreamlineDataDock::UpdateRectanglePreview);

    QTableWidget *table = m_form->m_pSeedTable;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(table, &QTableWidget::cellChanged, this, &CStreamlineDataDock::onSeedTableCellChanged);
    connect(table, &QTableWidget::itemSelectionChanged, this, &CStreamlineDataDock::onSeedTableSelectionChanged);
    BuildSeedPanel();

    // The pages differ much in height: the stack takes the shown one's.
    QStackedWidget *pages = m_form->stackedWidget;
    pages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A stacked widget asks for the room of its largest page, so the maximum height is what lets a
    // small page be small. A page whose hint is 200 high caps the stack at 212.
    const auto fitPage = [pages] {
        if (const QWidget *page = pages->currentWidget())
            pages->setMaximumHeight(page->sizeHint().height() + kStreamlinePageHeightMargin);
    };
    connect(pages, &QStackedWidget::currentChanged, this, fitPage);
    // currentChanged fires on a change alone, so the page shown at the start needs this one call.
    fitPage();

    // Created stopped; the dock owns it as its parent. One timer serves all animated streamlines,
    // which is why Close looks at the whole animated set before stopping it.
    m_animationTimer = new QTimer(this);
    m_animationTimer->setInterval(kStreamlineAnimationTickMs);
    connect(m_animationTimer, &QTimer::timeout, this, &CStreamlineDataDock::SlotAnimTimerUpdate);

    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged, this,
            &CStreamlineDataDock::SlotSelectionChanged);
}

CStreamlineDataDock::~CStreamlineDataDock()
{
    // The filter must not see the events of the widgets going away below.
    qApp->removeEventFilter(this);
    // No tick may reach SlotAnimTimerUpdate while the previews and the curve are being taken down.
    m_animationTimer->stop();
    DeletePreviews();
    // The curve leaves the views' lists before it goes.
    CDrawableManager::Instance()->RemoveDrawable(m_previewCurve.get());
    // Destroyed only after RemoveDrawable, since the drawable manager was handed the bare pointer
    // and owns nothing.
    m_previewCurve.reset();
}

// Puts the widgets and the preview curve into the state of a dock without a streamline. It needs
// the form to be set up already.
void CStreamlineDataDock::ResetState()
{
    m_form->stackedWidget->setCurrentIndex(Seeding_Table);
    m_form->m_pChoosePlaneCB->setCurrentIndex(0);
    m_form->m_pCPZoneCB->setCurrentIndex(0);
    m_form->m_pCPConstantDirectionCB->setCurrentIndex(0);

    m_previewCurve = std::make_unique<TOwnableDrawable<CCurveDrawable>>(-1, -1, -1);
    m_previewCurve->SetVisible(false);
    m_previewCurve->SetWireframeColor(QColor(Qt::yellow));
    // The trip through float rounds the stored width to single precision: 0.1 becomes about
    // 0.1000000015, while 2.0, the fallback passed to the preferences, stays exact.
    m_previewCurve->SetLineThickness(
        double(float(CPreferences::Instance()->GetDouble(kStreamlineLineThicknessKey, 2.0))));
    m_planePreviewZoneId = -1;

    // Covers both calls below, so slots that test the refreshing flag take the clearing of the
    // table for a refresh and not for a user's edit.
    const CRefreshScope refreshing(*this);
    ShowNotSelected();
    EnableControls(false);
}

// Connects what goes beyond the form's own slots: the return to the seed table after adding,
// Return in the entry fields, the clipboard keys of the table, and the application's event filter.
void CStreamlineDataDock::SetUpShortcuts()
{
    // The buttons' own connections come first: a click adds, then switches.
    for (QPushButton *add : {m_form->m_pSegmentAddSeeds, m_form->m_pTubeAddSeedsB, m_form->m_pRectangeAddSeedsB})
        connect(add, &QPushButton::clicked, this, &CStreamlineDataDock::switchWidget);
    for (QLineEdit *point : {m_form->m_pAddPointE, m_form->m_pAddPointIJK_E})
        connect(point, &QLineEdit::returnPressed, this, &CStreamlineDataDock::on_m_pAddSeedB_clicked);
    // Return in a count field adds before it switches, as the buttons do:
    // the switch refreshes the dock, which puts the rectangle back to its
    // defaults, so the seeds must be made from the typed figure first.
    const struct
    {
        QLineEdit *count;
        SeedingMethod_e method;
    } countFields[] = {{m_form->m_pRectangleNColsE, Seeding_Rectangle},
                       {m_form->m_pSegment_SeedingCountE, Seeding_Segment},
                       {m_form->m_pSeedsPerTubeE, Seeding_Tube}};
    for (const auto &field : countFields) {
        // Copied so that the lambda captures a plain value; field refers to a local array that is
        // gone when Return is pressed.
        const SeedingMethod_e method = field.method;
        connect(field.count, &QLineEdit::returnPressed, this, [this, method] {
            // The hook is looked up at each key press, so one installed later is still found, and
            // a method without a hook adds nothing instead of calling an empty function.
            if (const std::function<void()> &add = m_seedingHooks.addSeeds[method])
                add();
        });
        // Must stay below the connection above: slots run in connection order, and the seeds have
        // to exist before the switch.
        connect(field.count, &QLineEdit::returnPressed, this, &CStreamlineDataDock::switchWidget);
    }

    QTableWidget *table = m_form->m_pSeedTable;
    const struct
    {
        QKeySequence::StandardKey key;
        void (CStreamlineDataDock::*slot)();
    } keys[] = {{QKeySequence::Copy, &CStreamlineDataDock::copySelectedSeeds},
                {QKeySequence::Paste, &CStreamlineDataDock::pasteSeedsFromClipboard},
                {QKeySequence::Cut, &CStreamlineDataDock::cutSelectedSeeds}};
    for (const auto &key : keys) {
        auto *shortcut = new QShortcut(QKeySequence(key.key), table);
        // The shortcut acts while the table itself has the focus. With the focus in a cell's
        // editor or another field, copy, cut and paste stay with that text.
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, key.slot);
    }
    // Installed on the application because the clicks to catch arrive at the view's widget and the
    // table's viewport, not at the dock. The destructor removes it.
    qApp->installEventFilter(this);
}

// Gathers seed widgets the form has already created into one panel. Adding them to the new layout
// gives them the panel as parent; the objects stay the same, so the pointers in m_form and their
// connections remain valid.
void CStreamlineDataDock::BuildSeedPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("m_pSeedPanel"));
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->addWidget(m_form->m_pSeedSizeT, 0, 0);
    grid->addWidget(m_form->m_pSeedSizeSB, 0, 1, 1, 3);
    grid->addWidget(m_form->m_pSeedTable, 1, 0, 1, 4);
    auto *entry = new QHBoxLayout;
    entry->setContentsMargins(0, 0, 0, 0);
    entry->addWidget(m_form->m_pAddPointT, 0);
    // The edits and the zone box have stretch 1 and the labels 0, so extra width goes to the
    // entries alone.
    entry->addWidget(m_form->m_pAddPointE, 1);
    entry->addWidget(m_form->m_pAddPointIJK_T, 0);
    entry->addWidget(m_form->m_pAddPointIJK_E, 1);
    entry->addWidget(m_form->m_pAddPointZone_T, 0);
    entry->addWidget(m_form->m_pAddPointZoneCB, 1);
    grid->addLayout(entry, 2, 0, 1, 4);
    grid->addWidget(m_form->m_pPickStreamlineB, 3, 0);
    grid->addWidget(m_form->m_pChoosePointsB, 3, 1);
    grid->addWidget(m_form->m_pAddSeedB, 3, 2);
    grid->addWidget(m_form->m_pRemoveSeedB, 3, 3);

    QGridLayout *seeds = m_form->m_pSeedsLayout;
    seeds->addWidget(panel, 10, 0, 1, 2);
    // The spare height moves from row 9 to row 10, where the panel sits, so the table grows with
    // the dock.
    seeds->setRowStretch(9, 0);
    seeds->setRowStretch(10, 1);
}

// Null when nothing is bound, when the object is no longer found, or when it is of another type.
// Callers check the result each time and must not keep the pointer between events.
CStreamlineSelectable *CStreamlineDataDock::GetCurrentStreamline() const
{
    return dynamic_cast<CStreamlineSelectable *>(ResolveCurrent());
}

ISimulation *CStreamlineDataDock::CurrentSimulation() const
{
    const qint64 simulationId = GetCurrent().simulationId;
    return simulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(simulationId);
}

bool CStreamlineDataDock::IsStructured(const ISimulation *simulation)
{
    if (!simulation)
        return false;
    const qint64 module = simulation->GetModuleId();
    // A positive list: a module not named here counts as unstructured. Refresh decides about the
    // index planes by a separate list of exclusions, so a new module number needs a look at both.
    return module == 0 || module == 1 || module == 7;
}

IOglPane *CStreamlineDataDock::FindCurrentPane() const
{
    const auto *window =
        qobject_cast<const CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    // Looks the pane up by the bound viewer, not the active one, so picks keep going to the
    // streamline's own view when another pane is activated.
    return window ? window->GetOglViewerByViewerId(GetCurrent().viewerId) : nullptr;
}

void CStreamlineDataDock::EndPicking()
{
    // SlotSelectionChanged and Close read this state to tell whether there are picks to give back,
    // so it has to change together with the BeginPicks and EndPicks calls.
    m_pickState = kNotPicking;
    EndPicks();
}

void CStreamlineDataDock::AskForPicks()
{
    m_pickState = kPicking;
    BeginPicks();
}

// ---------------------------------------------------------------- binding

void CStreamlineDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    if (!HasDataDockMask(selectable))
        return;
    const qint64 viewerId = selectable->GetViewerId();
    const qint64 simulationId = selectable->GetSimulationId();
    emit SignalCloseExcept(this);
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);

    // The preview curve is drawn in the streamline's own view.
    CDrawableManager *drawables = CDrawableManager::Instance();
    // Removed first because the curve may still be listed in the view of the streamline bound
    // before; adding it alone would leave it there too.
    drawables->RemoveDrawable(m_previewCurve.get());
    if (simulation)
        drawables->AddDrawable(viewerId, simulation->GetSimulationId(), m_previewCurve.get());

    const SDockBinding binding = Bind(selectable);
    const bool picks = m_form->m_pChoosePointsB->isChecked() || m_form->m_pPickStreamlineB->isChecked();
    // A double-click on the streamline already bound renews the picks and shows the dock, but
    // leaves the fields, previews and highlighted lines as they are.
    if (binding == GetCurrent()) {
        if (picks)
            AskForPicks();
        show();
        return;
    }

    // The lines highlighted for the seed rows of the streamline left behind go dark.
    if (CStreamlineSelectable *previous = GetCurrentStreamline()) {
        CMultiLineDrawable *lines = previous->GetStreamlineDrawable();
        if (lines && !lines->GetHighlightedLines().isEmpty()) {
            lines->SetHighlightedLines(QSet<qint64>());
            if (ISimulation *previousSimulation = CurrentSimulation())
                previousSimulation->RefreshItems();
        }
    }

    // Comes after the highlight is cleared: GetCurrentStreamline and CurrentSimulation above still
    // had to resolve the old binding, and everything below needs the new one.
    SetCurrent(binding);
    m_boundStreamline = selectable;
    DeletePreviews();
    Refresh();
    // Just the last checked id is remembered. Closing streamline 7 and opening it again gives no
    // second check, but opening 7, then 9, then 7 checks each time.
    if (binding.selectableId != m_checkedStreamlineId) {
        WarnInvalidSeeds();
        m_checkedStreamlineId = binding.selectableId;
    }
    RefreshLineThickness();
    if (picks)
        AskForPicks();
    else
        EndPicking();
    show();
}

// Clears everything that shows the dying streamline without calling a method on it. The address
// outlives Close, so the deletion is also recognised after the user has closed the dock.
void CStreamlineDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    // Only the address is compared: the streamline may be in its destructor.
    if (!selectable || selectable != m_boundStreamline)
        return;
    DeletePreviews();
    m_boundStreamline = nullptr;
    m_form->m_pSeedTable->clearContents();
    m_form->m_pSeedTable->setRowCount(0);
    EnableControls(false);
    // Its lines leave the animation as they go; nothing of it is asked here.
    Close(false);
}

void CStreamlineDataDock::SlotSelectableChanged(ISelectable *selectable)
{
    // The address stays set after CloseDock, so a change can arrive with no current binding;
    // Refresh then finds no streamline and shows the not-selected state.
    if (!selectable || selectable != m_boundStreamline)
        return;
    // Removing ten seeds would otherwise refill the table ten times, in the middle of the loop
    // that works from its rows.
    if (m_removingSeeds)
        m_changedWhileRemoving = true;
    else
        Refresh();
}

void CStreamlineDataDock::SlotSelectionChanged(qlonglong viewerId, qlonglong simulationId)
{
    const SDockBinding &current = GetCurrent();
    // The signal reports selections of every pair, so those of other views and simulations are
    // passed over, as is everything while no picks are asked for.
    if (!current.IsPair(viewerId, simulationId) || current.selectableId == -1 || m_pickState == kNotPicking)
        return;
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (streamline && streamline->IsSelected())
        return;
    // Deselecting the streamline ends picking; the check boxes keep their state.
    EndPicking();
}

void CStreamlineDataDock::CloseDock()
{
    Close(true);
}

void CStreamlineDataDock::Close(bool stopAnimation)
{
    // False comes from SlotSelectableDeleted, where the object may be half destroyed; a null
    // pointer here skips every call on it.
    CStreamlineSelectable *streamline = stopAnimation ? GetCurrentStreamline() : nullptr;
    if (streamline && !m_form->m_pKeepAnimOnCloseCB->isChecked()) {
        if (CMultiLineDrawable *lines = streamline->GetStreamlineDrawable())
            lines->SetAnimated(false);
    }
    // Streamlines kept animated, here or in other views, still need the ticks, so the timer ends
    // with the last of them.
    if (CMultiLineDrawable::AnimatedDrawables().isEmpty())
        m_animationTimer->stop();

    // A copy, because SetCurrent below replaces the binding while its viewer id is still needed.
    const SDockBinding current = GetCurrent();
    Unbind(current.viewerId, current.simulationId);
    if (m_pickState != kNotPicking)
        EndPicks();
    SDockBinding kept;
    kept.viewerId = current.viewerId;
    SetCurrent(kept);
    m_pickState = kPicking;

    m_previewCurve->SetVisible(false);
    // The previews are hidden here and not deleted; DeletePreviews drops them at the next new
    // binding, at the streamline's deletion or with the dock.
    if (m_seedingSurface)
        m_seedingSurface->SetVisible(false, false);
    if (m_planePreview)
        m_planePreview->SetVisible(false, false);
    hide();
}

void CStreamlineDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    // Names CDockWidget outright, so the call goes past the direct base CSelectableDataDock; that
    // keeps the dock from following the active pane.
    CDockWidget::SetActiveSimulation(viewerId, simulationId);
}

void CStreamlineDataDock::DropMimeData(qint64 treeId, const QMimeData *data)
{
    Q_UNUSED(treeId)
    Q_UNUSED(data)
}

void CStreamlineDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CStreamlineDataDock::DeletePreviews()
{
    m_seedingSurface.reset();
    m_planePreview.reset();
    // The id tells which zone the plane preview was built for, so it has to be cleared together
    // with the preview.
    m_planePreviewZoneId = -1;
}

void CStreamlineDataDock::EnableControls(bool on)
{
    const QList<QWidget *> controls = {m_form->m_pCloseB,        m_form->m_pSeedMethodCB,
                                       m_form->m_pShowSeedsCB,   m_form->m_pChoosePlaneCB,
                                       m_form->m_pCPZoneCB,      m_form->m_pCPConstantDirectionCB};
    for (QWidget *widget : controls)
        widget->setEnabled(on);
}

void CStreamlineDataDock::switchWidget()
{
    // The method enum gives both the page index and the combo box entry, so the two are set to the
    // same value and must never differ.
    m_form->stackedWidget->setCurrentIndex(Seeding_Table);
    m_form->m_pSeedMethodCB->setCurrentIndex(Seeding_Table);
}

// ---------------------------------------------------------------- refresh

void CStreamlineDataDock::ShowNotSelected()
{
    // Emptying the table and refilling it can emit cell signals; the scope marks them as the
    // dock's own doing.
    const CRefreshScope refreshing(*this);
    m_form->m_pSeedTable->clearContents();
    m_form->m_pSeedTable->setRowCount(0);
    // Without a streamline the refill leaves one column and no (I,J,K) entry.
    if (!GetCurrentStreamline())
        RefreshSeedTable();
    setWindowTitle(tr("Streamlines: Not Selected"));
    update();
}

// Copies the current streamline into the widgets. The method's page comes first, then the
// rectangle and the seeding surface, and the seed table last. It does not raise the refreshing
// flag, and it returns early when a caller has raised it.
void CStreamlineDataDock::Refresh()
{
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline) {
        ShowNotSelected();
        EnableControls(false);
        return;
    }
    setWindowTitle(tr("Modify Streamline"));
    EnableControls(true);
    if (IsRefreshing())
        return;

    // The fields write back what they are given; that is no edit of the user's.
    const QScopedValueRollback<bool> filling(m_fillingFields, true);
    const int method = m_form->m_pSeedMethodCB->currentIndex();
    // currentIndex is -1 when the box has no choice, which must not index the hook array; the
    // table method may also have an empty hook.
    if (method >= 0 && method < Seeding_MethodCount && m_seedingHooks.refreshMethod[method])
        m_seedingHooks.refreshMethod[method]();
    m_previewCurve->SetVisible(method == Seeding_Segment || method == Seeding_Tube || method == Seeding_Rectangle);
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(streamline->GetSimulationId());
    if (simulation)
        simulation->RefreshItems();
    if (m_seedingHooks.setUpRectangle)
        m_seedingHooks.setUpRectangle();

    m_form->m_pShowSeedsCB->setChecked(streamline->IsShowSeeds());
    m_form->m_pSeedSizeSB->setValue(streamline->GetSeedSphereScale());
    m_form->m_pAnimSphereSizeSB->setValue(streamline->GetAnimSphereScale());

    // Index planes need index space: not for the unstructured solvers.
    const qint64 module = simulation ? simulation->GetModuleId() : -1;
    // A missing simulation counts as -1 and leaves the entry usable, as does any module other than
    // these three.
    const bool planes = module != 2 && module != 3 && module != 8;
    if (auto *methods = qobject_cast<QStandardItemModel *>(m_form->m_pSeedMethodCB->model())) {
        if (QStandardItem *entry = methods->item(Seeding_ComputationalPlane)) {
            const Qt::ItemFlags usable = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            // Sets or clears just the two flags and keeps the rest. The entry stays in the list
            // greyed out, so the entries behind it keep the index that is also their page number.
            entry->setFlags(planes ? entry->flags() | usable : entry->flags() & ~usable);
        }
    }
    m_form->m_pShowSeedingSurfaceCB->setEnabled(method == Seeding_ComputationalPlane ||
                                                method == Seeding_CoordinateSurface);
    if (m_seedingHooks.updateSeedingSurfaceVisibility)
        m_seedingHooks.updateSeedingSurfaceVisibility();
    FillColorVariables();

    m_form->m_pIntegrationDirectionCB->setCurrentIndex(streamline->GetIntegratorDirection());
    m_form->m_pMaxStepsSB->setValue(StreamlineSpinValue(streamline->GetMaxSteps()));
    m_form->m_pStepsPerCellSB->setValue(StreamlineSpinValue(streamline->GetStepsPerCell()));
    if (const CMultiLineDrawable *lines = streamline->GetStreamlineDrawable()) {
        m_form->m_pAnimDisplayTypeCB->setCurrentIndex(lines->GetAnimationStyle());
        m_form->m_pAnimDivSB->setValue(StreamlineSpinValue(lines->GetStreakCount()));
        m_form->m_pAnimGapSB->setValue(StreamlineSpinValue(lines->GetStreakGapPercent()));
        m_form->m_pAnimSpeedSB->setValue(StreamlineSpinValue(lines->GetAnimationSpeed()));
        // Entry 0 is off, 1 runs downstream and 2 is animated the other way. An unanimated line
        // shows 0 whatever direction it has stored.
        m_form->m_pAnimateCB->setCurrentIndex(!lines->IsAnimated() ? 0 : lines->IsDownstream() ? 1 : 2);
    }
    RefreshSeedTable();
    ShowColormapButton(*streamline);
    update();
}

void CStreamlineDataDock::ShowColormapButton(const CStreamlineSelectable &streamline)
{
    const QList<IDrawable *> drawables = streamline.GetDrawables(false);
    // Without drawables there is no colormap to show, and the button keeps the icon it had.
    if (drawables.isEmpty())
        return;
    const int size = kStreamlineColormapIconSize;
    const QPixmap bar = drawables.first()->GetColormap().CreateBarPixmap(size);
    m_form->m_pColormapB->setIcon(QIcon(bar.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_form->m_pColormapB->setIconSize(QSize(size, size));
}

void CStreamlineDataDock::FillColorVariables()
{
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline)
        return;
    const CRefreshScope refreshing(*this);
    QComboBox *box = m_form->m_pColorVariableCB;
    // Clearing, filling and choosing would each emit currentIndexChanged, whose slot could write a
    // passing choice such as "None" back to the streamline.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(tr("None"), QVariant(qlonglong(-1)));

    const CVariableManager *variables = CVariableManager::Instance();
    const VariableIdList ids = variables->GetVariables(streamline->GetSimulationId(), false);
    // Two passes over the same ids, file variables first. The separator goes in just before the
    // first derived entry: p and T from the file and a derived q give None, p, T, separator, q;
    // without q there is no separator.
    for (const bool derived : {false, true}) {
        bool separated = !derived;
        for (const qint64 id : ids) {
            const IVariable *variable = id == -1 ? nullptr : variables->GetVariable(id);
            if (!variable || !variable->IsListed() || variable->GetShape() != 0 ||
                IsDerivedVariable(*variable) != derived)
                continue;
            if (!separated) {
                box->insertSeparator(box->count());
                separated = true;
            }
            box->addItem(variable->GetName(), QVariant(qlonglong(id)));
        }
    }
    const int shown = box->findData(QVariant(qlonglong(streamline->GetScalarVariableId())));
    // findData returns -1 for a variable that is not listed, and "None" is shown then. An id of -1
    // finds "None" by its own data.
    box->setCurrentIndex(shown < 0 ? 0 : shown);
}

// ---------------------------------------------------------------- events

bool CStreamlineDataDock::eventFilter(QObject *watched, QEvent *event)
{
    // Sees every event of the application, so the type is tested first and each step backs out
    // unless the event is its own. Returning true keeps the event from its receiver.
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (FilterPickClick(watched, event))
            return true;
        break;
    case QEvent::MouseButtonPress:
        if (FilterSeedRowPress(watched, event))
            return true;
        break;
    case QEvent::ShortcutOverride:
        if (FilterSelectAll(event))
            return true;
        break;
    case QEvent::KeyPress:
        if (FilterDelete(event))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Turns a click with Shift, Ctrl or Meta in the bound view into a pick that adds to the selected
// rows. Clicks without a modifier pass through to the view's own picking.
bool CStreamlineDataDock::FilterPickClick(QObject *watched, QEvent *event)
{
    if (!m_form->m_pPickStreamlineB->isChecked())
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    const Qt::KeyboardModifiers adding = Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier;
    if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & adding))
        return false;
    IOglPane *pane = FindCurrentPane();
    const QWidget *view = pane ? pane->ViewWidget() : nullptr;
    if (!view || watched != view)
        return false;
    // Consumed whatever it finds: the view never takes a modified click as a pick.
    PickStreamlineAt(mouse->localPos(), kStreamlinePickTolerance, true);
    return true;
}

bool CStreamlineDataDock::FilterSeedRowPress(QObject *watched, QEvent *event)
{
    QTableWidget *table = m_form->m_pSeedTable;
    // Mouse events of a table go to its viewport, and their positions fit indexAt without
    // conversion.
    if (watched != table->viewport())
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier)
        return false;
    const QModelIndex index = table->indexAt(mouse->pos());
    QItemSelectionModel *selection = table->selectionModel();
    if (!index.isValid() || !selection->isRowSelected(index.row(), QModelIndex()))
        return false;
    // A plain click on a selected row toggles it off.
    const int row = index.row();
    // With no columns this gives 0 and not -1, so the column index is never negative.
    const int lastColumn = std::max(table->columnCount(), 1) - 1;
    selection->select(QItemSelection(table->model()->index(row, 0), table->model()->index(row, lastColumn)),
                      QItemSelectionModel::Deselect);
    // Consumed, because the table would otherwise handle the same press and select the row again.
    return true;
}

bool CStreamlineDataDock::FilterSelectAll(QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    if (!key->matches(QKeySequence::SelectAll) || !HasFocusWithin(m_form->m_pSeedTable))
        return false;
    // Accepted here, the key reaches the table instead of a window shortcut.
    key->accept();
    return true;
}

// Lets Delete and Backspace remove the selected seeds, but only with the dock visible, a row
// selected and the focus inside the dock.
bool CStreamlineDataDock::FilterDelete(QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_Delete && key->key() != Qt::Key_Backspace)
        return false;
    if (!isVisible() || SelectedSeedRows().isEmpty())
        return false;
    // Only a key meant for this dock: Delete elsewhere in the window belongs there.
    if (!HasFocusWithin(this))
        return false;
    // Text fields need both keys for their own editing. The line edit opened on a table cell is
    // among them, so deleting a digit there does not remove the seed.
    const QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus) ||
        qobject_cast<const QTextEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus))
        return false;
    on_m_pRemoveSeedB_clicked();
    return true;
}

bool CStreamlineDataDock::HasFocusWithin(const QWidget *widget)
{
    const QWidget *focus = QApplication::focusWidget();
    // isAncestorOf does not count the widget itself, hence the separate comparison.
    return focus && widget && (focus == widget || widget->isAncestorOf(focus));
}

// ---------------------------------------------------------------- picking a line

bool CStreamlineDataDock::PickStreamlineAt(const QPointF &point, double tolerance, bool additive)
{
    IOglPane *pane = FindCurrentPane();
    SPaneProjection projection;
    // A projection that cannot be had counts as a miss: the point could not be compared with the
    // lines on screen.
    if (!pane || !pane->ViewWidget() || !pane->GetViewProjection(projection))
        return false;
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    const CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr;
    if (!lines)
        return false;
    const SNearestLine nearest = StreamlinePick::FindNearestLine(lines->GetLines(), projection, point);
    if (nearest.line < 0 || nearest.line >= m_form->m_pSeedTable->rowCount() ||
        nearest.distance2 > tolerance * tolerance)
        return false;
    // Line i is the streamline of seed row i.
    SelectSeedRow(nearest.line, additive);
    return true;
}

// A selected row is toggled off even when additive is false, and the others stay. With rows 2 and
// 5 selected, choosing 5 leaves 2; choosing 7 gives 2, 5 and 7 when additive and 7 alone
// otherwise.
void CStreamlineDataDock::SelectSeedRow(int row, bool additive)
{
    QTableWidget *table = m_form->m_pSeedTable;
    if (row < 0 || row >= table->rowCount())
        return;
    QItemSelectionModel *selection = table->selectionModel();
    const int lastColumn = std::max(table->columnCount(), 1) - 1;
    const QItemSelection wholeRow(table->model()->index(row, 0), table->model()->index(row, lastColumn));
    if (selection->isRowSelected(row, QModelIndex()))
        selection->select(wholeRow, QItemSelectionModel::Deselect);
    else if (additive)
        selection->select(wholeRow, QItemSelectionModel::Select);
    else
        selection->select(wholeRow, QItemSelectionModel::ClearAndSelect);
}

QList<int> CStreamlineDataDock::SelectedSeedRows() const
{
    QList<int> rows;
    const QItemSelectionModel *selection = m_form->m_pSeedTable->selectionModel();
    if (!selection)
        return rows;
    for (const QItemSelectionRange &range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // Ranges come in no fixed order and may share rows. Ranges 3 to 4 and 1 to 3 collect 3, 4, 1,
    // 2, 3 and end as 1, 2, 3, 4; unique needs the sort, as it drops only neighbouring repeats.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void CStreamlineDataDock::Tell(const ISimulation *simulation, PromptIcon_e icon, const QString &title,
                               const QString &text)
{
    // Only the icon, title and text are filled in; the other members of the message keep their
    // defaults.
    SPromptMessage message;
    message.icon = icon;
    message.title = title;
    message.text = text;
    Prompt::Message(simulation, message);
}
