/*
 * Shows the settings of one or several selected Kelvo zones in a form and remembers a selection
 * for each simulation. A double click or a change of the active simulation sets the simulation id
 * and the zone ids, and Refresh then either empties the form or fills it from the simulation's
 * options. Values are merged over the selected zones, and zones that differ show as "-Multiple-",
 * an empty combo or a fallback number. Zones and simulation are held by id and looked up again at
 * each use, because deletion and undo can replace the objects. While the dock writes its own
 * fields m_refreshing is true, and general enabling comes before the rows that depend on a shown
 * value.
 */
#include "modules/kelvo/docks/zonedatadock.h"
#include "modules/kelvo/docks/zonedatadockform.h"

#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/advancebutton.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/solver.h"
#include "modules/kelvo/model/turbulencetables.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/switchbutton.h"
#include "ui/widgets/tablewidget.h"
#include "ui/widgets/treewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBox>

#include <limits>

namespace
{
constexpr qint64 kZoneDockKelvoModuleId = 0;
// Handed to GetItemsDouble as the default and turned into an empty field by ZoneRealText, so a
// missing option is not shown as a number. Both places have to use this same constant.
constexpr double kZoneUnsetReal = 999999.0;
// An index into the list from GetMinimizationPriorityNames, compared with the combo's current
// index. It has to change with the order of those names, since it decides when the suitability
// weights are enabled.
constexpr int kCustomMinimizationPriority = 5;
constexpr int kTurbulentEquationSet = 2;

QString ZoneMultipleText()
{
    return QStringLiteral("-Multiple-");
}

// A real as the dock shows it: empty when unset, "-Multiple-" for zones
// that differ, else ten significant digits.
QString ZoneRealText(double value)
{
    // Exact comparison is meant here: the marker is passed in as a default and expected back
    // unchanged, not computed.
    if (value == kZoneUnsetReal)
        return QString();
    // The most negative finite double, which Refresh passes to GetItemsDouble as the answer for
    // differing zones. min() would not do, as it is the smallest positive normal number.
    if (value == std::numeric_limits<double>::lowest())
        return ZoneMultipleText();
    return QString::number(value, 'g', 10);
}

// The order lists option values in display order and the names are indexed by value: an order of
// 2, 0, 1 puts names[2] in the first row. A value without a name still adds an empty row, which
// keeps combo rows and order entries aligned for ShowZoneOrderValue and ZoneOrderEntry.
void FillZoneOptionCombo(QComboBox *combo, const QStringList &names, const QVector<int> &order)
{
    combo->clear();
    for (const int value : order)
        combo->addItem(names.value(value));
}

// The item at the value's place in the order; none for -1 or a value not
// in the list.
void ShowZoneOrderValue(QComboBox *combo, qint64 value, const QVector<int> &order)
{
    // With the order 0, 3, 1 the value 3 selects row 1. A value that is not listed gives -1 from
    // indexOf, which leaves the combo without a current item.
    combo->setCurrentIndex(value == -1 ? -1 : order.indexOf(int(value)));
}

// The item at the index itself; none outside the combo.
void ShowZoneIndexValue(QComboBox *combo, qint64 index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? int(index) : -1);
}

// The reverse of ShowZoneOrderValue: turns the current row back into its option value. With no
// current row, as for differing zones, the caller's beyondList comes back instead.
qint64 ZoneOrderEntry(const QComboBox *combo, const QVector<int> &order, qint64 beyondList)
{
    const int index = combo->currentIndex();
    return index >= 0 && index < order.size() ? order.at(index) : beyondList;
}
} // namespace

CZoneDataDock::CZoneDataDock(QWidget *parent) : CDockWidget(parent), m_form(std::make_unique<SZoneDataDockForm>())
{
    // Has to come first, since everything below reaches into widgets that this call creates.
    m_form->SetupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);

    m_form->m_pToolBox->setCurrentIndex(0);
    m_form->m_pCutByBodiesTable->SetMimeDataHandler(this);
    m_form->m_pInterpolationPriorityTable->SetMimeDataHandler(this);
    m_form->m_pSurfaceCutTree->SetMimeDataHandler(this);
    m_form->m_pSurfaceCutTree->SetMimeDataSupplier(this);
    // The tables and the tree hand their mime data to this one dock, so each gets an id of its
    // own.
    m_form->m_pCutByBodiesTable->SetTableId(kCutByBodiesTableId);
    m_form->m_pInterpolationPriorityTable->SetTableId(kInterpolationTableId);
    m_form->m_pSurfaceCutTree->SetTreeId(kSurfaceCutTreeId);
    connect(m_form->m_pInterpolationPriorityTable, &CTableWidget::SignalDeleteItem, this,
            &CZoneDataDock::SlotDeleteTableItem);
    connect(m_form->m_pSurfaceCutTree, &CTreeWidget::SignalDeleteItem, this, &CZoneDataDock::SlotDeleteTreeItem);
    // The excluded-bodies table's context menu is reached by a right click,
    // as on the other item docks' tables.
    connect(m_form->m_pCutByBodiesTable, &CTableWidget::SignalMouseRelease, this,
            &CZoneDataDock::SlotMouseRelease);

    ClearAll();
    // QComboBox makes the first item added to an empty combo current and emits its change signal.
    // The flag marks these changes as the dock's own. ClearAll above sets and restores the flag
    // itself, so it needs no cover from here.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    FillZoneOptionCombo(m_form->m_pBCDetectionCB, GetBCDetectNames(), GetBCDetectOrder());
    FillZoneOptionCombo(m_form->m_pSpatialOrderCB, GetSpatialOrderNames(), GetSpatialOrderOrder());
    FillZoneOptionCombo(m_form->m_pSpatialOrderSubTypeCB, GetSpatialOrderSubTypeNames(),
                        GetSpatialOrderSubTypeOrder());
    FillZoneOptionCombo(m_form->m_pHybridBlendFunctionCB, GetHybridBlendFunctionNames(),
                        GetHybridBlendFunctionOrder());
    FillZoneOptionCombo(m_form->m_pGISShieldCB, GetGISShieldNames(), GetGISShieldOrder());
    m_form->m_pMinimizationPriorityCB->clear();
    // Added in the order of the names without an order list, so row and option value are the same
    // number. That is why Refresh shows this option with ShowZoneIndexValue.
    m_form->m_pMinimizationPriorityCB->addItems(GetMinimizationPriorityNames());
    FillZoneOptionCombo(m_form->m_pZonalTurbulenceCB, GetZonalTurbulenceNames(), GetZonalTurbulenceOrder());
    FillZoneOptionCombo(m_form->m_pSGSLengthCB, GetSGSLengthNames(), GetSGSLengthOrder());
    FillZoneOptionCombo(m_form->m_pGridLengthScaleCB, GetGridLengthScaleNames(), GetGridLengthScaleOrder());
    FillZoneOptionCombo(m_form->m_pChimeraModeCB, GetChimeraModeNames(), GetChimeraModeOrder());
    FillZoneOptionCombo(m_form->m_pFkMethodCB, GetFkMethodNames(), GetFkMethodOrder());

    QTableWidget *suitability = m_form->m_pSuitabilityFunctionTable;
    suitability->setRowCount(6);
    const QStringList functions = GetSuitabilityFunctionNames();
    // Refresh later changes just the text of the weight items, so both items of each row are
    // created here once. The table takes ownership of them through setItem. Names can be selected
    // but not edited, weights can be edited.
    for (int row = 0; row < 6; ++row) {
        auto *name = new QTableWidgetItem(functions.value(row));
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // The starting weights are 0, 0, 1, 0, 0, 0, the same defaults that GetSuitabilityText
        // uses for zones without a stored weight. Change both together.
        auto *weight = new QTableWidgetItem(row == 2 ? QStringLiteral("1") : QStringLiteral("0"));
        weight->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), name, false);
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), weight, false);
        suitability->setItem(row, 0, name);
        suitability->setItem(row, 1, weight);
    }
}

// Defined where SZoneDataDockForm is a complete type, which the unique_ptr needs to delete the
// form.
CZoneDataDock::~CZoneDataDock() = default;

// ---------------------------------------------------------------- lookups

ISimulation *CZoneDataDock::FindSimulation() const
{
    return m_simulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_simulationId);
}

// Null when no simulation is set, when the id no longer resolves and when the simulation is of
// another kind, because dynamic_cast passes a null pointer through. Callers have to test the
// result.
CKelvoSimulation *CZoneDataDock::FindKelvoSimulation() const
{
    return dynamic_cast<CKelvoSimulation *>(FindSimulation());
}

// The simulation's mode serves as the lock: 0 leaves the form editable, any other value locks it.
// Without a Kelvo simulation the answer is 0, and the form is then disabled through the zoneShown
// argument of UpdateEnabledState instead.
qint64 CZoneDataDock::LockValue() const
{
    const CKelvoSimulation *simulation = FindKelvoSimulation();
    return simulation ? simulation->GetMode() : 0;
}

// Ids that no longer resolve to a zone are skipped, so the list can be shorter than m_zoneIds. The
// order of the selection is kept.
QList<CZone *> CZoneDataDock::SelectedZones() const
{
    QList<CZone *> zones;
    ISimulation *simulation = FindSimulation();
    if (!simulation)
        return zones;
    for (const qint64 id : m_zoneIds) {
        if (auto *zone = dynamic_cast<CZone *>(simulation->GetItem(id, -1)))
            zones.append(zone);
    }
    return zones;
}

// Null has two meanings here: the selection does not hold exactly one id, or its one id no longer
// resolves. Refresh checks the size as well to tell them apart.
CZone *CZoneDataDock::SingleZone() const
{
    ISimulation *simulation = FindSimulation();
    if (!simulation || m_zoneIds.size() != 1)
        return nullptr;
    return dynamic_cast<CZone *>(simulation->GetItem(m_zoneIds.first(), -1));
}

// Targets_Selected gives the selection as it stands. Otherwise each selected id is widened to the
// items that FindItemsWithSameShape returns for it.
QVector<qint64> CZoneDataDock::TargetIds(Targets_e targets) const
{
    ISimulation *simulation = FindSimulation();
    if (!simulation)
        return {};
    if (targets == Targets_Selected)
        return m_zoneIds;
    QVector<qint64> ids;
    for (const qint64 id : m_zoneIds) {
        for (const CItem *item : simulation->FindItemsWithSameShape(id, true)) {
            // Selected zones can share a shape, and then their lookups overlap. If 4 and 7 were
            // both selected and each lookup returned both, the result would still hold 4 and 7
            // once, so that no item is handled twice.
            if (!ids.contains(item->GetItemId()))
                ids.append(item->GetItemId());
        }
    }
    return ids;
}

// A nonzero Turb.HybridModel is not enough: it counts only while the solver's equation set is the
// turbulent one.
bool CZoneDataDock::IsHybridModelOn() const
{
    const CKelvoSimulation *simulation = FindKelvoSimulation();
    if (!simulation)
        return false;
    const CSolver &solver = simulation->GetSolver();
    return solver.GetEquationSet() == kTurbulentEquationSet &&
           solver.GetInt64(QStringLiteral("Turb.HybridModel"), 0) != 0;
}

// ---------------------------------------------------------------- refresh

void CZoneDataDock::SlotRefreshAll()
{
    if (isVisible())
        Refresh();
}

void CZoneDataDock::Refresh()
{
    ISimulation *simulation = FindSimulation();
    // The switch is kept per simulation. Without a simulation there is nothing to read, so the
    // button keeps its present state.
    const bool advanced = simulation ? IsAdvanceButtonOn(*simulation, AdvanceButton_Zone)
                                     : m_form->m_pAdvanceZoneCB->isChecked();
    m_form->m_pAdvanceZoneCB->setChecked(advanced);
    // setChecked does not emit clicked, so the handler is called by hand to set the label and the
    // advanced rows. It also stores the value in the simulation, which is the value just read from
    // there.
    on_m_pAdvanceZoneCB_clicked(advanced);

    const qint64 lock = LockValue();
    // A single id that no longer resolves leaves nothing to show. The grid path below dereferences
    // SingleZone() for a selection of one and relies on this check.
    const bool oneMissing = m_zoneIds.size() == 1 && !SingleZone();
    if (!simulation || m_zoneIds.isEmpty() || oneMissing) {
        ClearAll();
        UpdateEnabledState(false, lock, advanced);
        return;
    }

    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        // Sets the general state first, while the combos still hold the values of the previous
        // selection. The rows that depend on a value are corrected further down by
        // ShowCentralOrderRows, ShowGISRows and ShowMinimizationPriority, whose results would be
        // overwritten if this call came later.
        UpdateEnabledState(true, lock, advanced);
        SZoneDataDockForm &f = *m_form;
        const QVector<qint64> &ids = m_zoneIds;
        const double lowest = std::numeric_limits<double>::lowest();
        // The default stands in for zones without a stored value, and -1 is the answer for zones
        // that differ. The two Show helpers for combos turn -1 into no current item.
        const auto integer = [&](const char *key, qint64 defaultValue) {
            return simulation->GetItemsInt64(ids, QLatin1String(key), defaultValue, -1);
        };
        const auto real = [&](const char *key) {
            return ZoneRealText(simulation->GetItemsDouble(ids, QLatin1String(key), kZoneUnsetReal, lowest));
        };
        const auto checkState = [&](const QString &key, bool defaultValue) {
            return Qt::CheckState(simulation->GetItemsCheckState(ids, key, defaultValue));
        };

        // Overrides what UpdateEnabledState has just set: name and position are enabled whenever
        // zones are shown, locked or not.
        f.m_pNameT->setEnabled(true);
        f.m_pNameE->setEnabled(true);
        f.m_pPositionT->setEnabled(true);
        f.m_pPositionE->setEnabled(true);
        f.m_pNameE->setText(simulation->GetItemsText(ids, 0));
        f.m_pPositionE->setText(simulation->GetItemsText(ids, 1));
        f.m_pToleranceE->setText(real("1D.Tolerance"));
        if (ids.size() == 1)
            f.m_pGridPathE->setText(SingleZone()->GetGridAbsoluteFileName());
        else
            f.m_pGridPathE->setText(QStringLiteral("-"));
        ShowZoneOrderValue(f.m_pBCDetectionCB, integer("1D.BCDetect", 0), GetBCDetectOrder());
        const qint64 layers = integer("1D.Layers", 2);
        // Rows count from 0 and layers from 1, so the default of 2 layers selects row 1. Differing
        // zones are mapped to -2, which lies outside the combo and clears it.
        ShowZoneIndexValue(f.m_pLayersCB, layers == -1 ? -2 : layers - 1);
        // A spin box has no way to show "-Multiple-", so differing zones show 1.0, the same as an
        // unset factor. The multigrid level below does likewise with 0.
        f.m_pCFLFactorE->setValue(simulation->GetItemsDouble(ids, QStringLiteral("1D.CFLFactor"), 1.0, 1.0));
        ShowZoneOrderValue(f.m_pSpatialOrderCB, integer("1D.SpatialOrder", 3), GetSpatialOrderOrder());
        ShowZoneOrderValue(f.m_pSpatialOrderSubTypeCB, integer("1D.SpatialOrderSubType", 3),
                           GetSpatialOrderSubTypeOrder());
        ShowZoneOrderValue(f.m_pHybridBlendFunctionCB, integer("1D.HybridBlendFunction", 6),
                           GetHybridBlendFunctionOrder());
        // Reads the blend combo, so it has to follow the line that sets it. The fallback 0 treats
        // differing zones like blend value 0 and disables the rows.
        ShowCentralOrderRows(ZoneOrderEntry(f.m_pHybridBlendFunctionCB, GetHybridBlendFunctionOrder(), 0));
        ShowZoneIndexValue(f.m_pHybridCentralOrderCB, integer("1D.HybridCentralOrder", 0));
        f.m_pHybridSigma0E->setText(real("1D.HybridSigma0"));
        ShowZoneOrderValue(f.m_pGISShieldCB, integer("1D.GISShield", 4), GetGISShieldOrder());
        f.m_pGISWallDistanceCB->setCheckState(checkState(QStringLiteral("1D.GISWallDistanceShield"), true));
        f.m_pGISWallDistanceE->setText(real("1D.GISWallDistanceValue"));
        // Has to come after both the shield combo and the wall distance box, since the box's check
        // state decides whether the distance field is enabled.
        ShowGISRows(ZoneOrderEntry(f.m_pGISShieldCB, GetGISShieldOrder(), 0));

        // Shown only: the stored value stays as it is in every zone, linked
        // ones included.
        ShowZoneIndexValue(f.m_pMinimizationPriorityCB, integer("1D.MinimizationPriority", 6));
        ShowMinimizationPriority(f.m_pMinimizationPriorityCB->currentIndex());
        for (int row = 0; row < 6; ++row) {
            if (QTableWidgetItem *weight = f.m_pSuitabilityFunctionTable->item(row, 1))
                weight->setText(GetSuitabilityText(row));
        }
        f.m_pInnerInterpCB->setCheckState(checkState(QStringLiteral("1D.AllowInnerInterp"), false));
        f.m_pFSInterpCB->setCheckState(checkState(QStringLiteral("1D.AllowFSInterp"), false));
        f.m_pAllowUnhandledInterCB->setCheckState(checkState(QStringLiteral("1D.AllowUnhandledInterpolation"), false));
        f.m_pDisableInterpCB->setCheckState(checkState(QStringLiteral("1D.DisableInterpolation"), false));
        const Qt::CheckState cutByBodies = checkState(QStringLiteral("1D.CutByBodies"), true);
        // Maps three states to two rows: checked to row 1, unchecked to row 0, and partially
        // checked, for differing zones, to no row. The option defaults to true, so a zone without
        // it shows row 1.
        f.m_pCutByBodiesCB->setCurrentIndex(cutByBodies == Qt::Checked ? 1
                                                                        : (cutByBodies == Qt::Unchecked ? 0 : -1));
        f.m_pCutByBodiesTable->setEnabled(f.m_pCutByBodiesCB->currentIndex() == 1 && lock == 0);
        const qint64 surfaceCut = integer("1D.SurfaceCut", 4);
        ShowZoneIndexValue(f.m_pApplySurfaceCutCB, surfaceCut);
        f.m_pSurfaceCutTree->setEnabled(surfaceCut != -1 && lock == 0);
        // Read as text, unlike the tolerance above, so it does not pass through ZoneRealText and
        // its ten digits.
        f.m_pChimeraToleranceE->setText(simulation->GetItemsString(ids, QStringLiteral("1D.ChimeraTolerance"),
                                                                   QString(), ZoneMultipleText()));
        ShowZoneOrderValue(f.m_pZonalTurbulenceCB, integer("1D.ZonalTurbulence", 3), GetZonalTurbulenceOrder());
        ShowZoneOrderValue(f.m_pSGSLengthCB, integer("1D.SGSLength", 5), GetSGSLengthOrder());
        ShowZoneOrderValue(f.m_pGridLengthScaleCB, integer("1D.GridLengthScale", 2), GetGridLengthScaleOrder());
        ShowZoneOrderValue(f.m_pChimeraModeCB, integer("1D.ChimeraMode", 2), GetChimeraModeOrder());
        ShowZoneOrderValue(f.m_pFkMethodCB, integer("1D.FkMethod", 3), GetFkMethodOrder());
        f.m_pFkValueE->setText(
            simulation->GetItemsString(ids, QStringLiteral("1D.FkValue"), QString(), ZoneMultipleText()));
        f.m_pMultigridLevelE->setValue(int(simulation->GetItemsInt64(ids, QStringLiteral("1D.MultigridLevel"), 0, 0)));
        ShowZoneIndexValue(f.m_pMultigridDampCB, integer("1D.MultigridDamp", 2));

        FillMultigridTable();
        FillCutByBodiesTable();
        FillInterpolationPriorityTable();
        FillSurfaceCutTree();

        QCheckBox *const directions[3] = {f.m_pCropDirectionICB, f.m_pCropDirectionJCB, f.m_pCropDirectionKCB};
        QSpinBox *const limits[3] = {f.m_pCropLimitIE, f.m_pCropLimitJE, f.m_pCropLimitKE};
        for (int d = 0; d < 3; ++d) {
            directions[d]->setCheckState(checkState(QStringLiteral("1D.EnableCropDirection%1").arg(d), true));
            limits[d]->setValue(int(GetCropLimit(d)));
        }

        ShowGridTools();
        UpdateTitle();
    }
    repaint();
}

// The rollback restores the flag's former value rather than false, so a caller that is itself
// refreshing stays marked as such.
void CZoneDataDock::ClearAll()
{
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        SZoneDataDockForm &f = *m_form;
        f.m_pNameE->clear();
        f.m_pPositionE->clear();
        f.m_pToleranceE->clear();
        f.m_pGridPathE->clear();
        f.m_pCutByBodiesCB->setCurrentIndex(1);
        f.m_pCutByBodiesTable->setRowCount(0);
        f.m_pCutByBodiesTable->setEnabled(true);
        // The id lists mirror what the tables and the tree show. SlotSelectableDeleted looks in
        // them to decide whether to refill, so they are emptied together with the widgets.
        m_bodyIds.clear();
        m_bodyRows.clear();
        f.m_pApplySurfaceCutCB->setCurrentIndex(0);
        f.m_pSurfaceCutTree->clear();
        m_groupRows.clear();
        m_leafRows.clear();
        m_leafIds.clear();
        f.m_pSurfaceCutTree->setEnabled(true);
        f.m_pInterpolationPriorityTable->setRowCount(0);
        m_interpolationCells.clear();
        m_interpolationIds.clear();
        f.m_pMultigridLevelE->setValue(0);
        // Row 2 matches the default that Refresh uses for 1D.MultigridDamp, so an empty form looks
        // like a zone without that option.
        f.m_pMultigridDampCB->setCurrentIndex(2);
        f.m_pMultigridTable->setRowCount(0);
        ShowGridTools();
        setWindowTitle(tr("Zone: Not Selected"));
    }
    repaint();
}

// The grid change is offered; collar zones are not.
void CZoneDataDock::ShowGridTools()
{
    m_form->m_pChangeGridT->show();
    m_form->m_pChangeGridB->show();
    for (QWidget *collar : {static_cast<QWidget *>(m_form->m_pChangeCollarT),
                            static_cast<QWidget *>(m_form->m_pChangeCollarB),
                            static_cast<QWidget *>(m_form->m_pConvertCollarT),
                            static_cast<QWidget *>(m_form->m_pConvertCollarB)})
        collar->hide();
}

// Enabling and visibility are separate here. Without a shown zone the rows are disabled but stay
// visible, while a lock also hides most of the solver settings. The advanced rows need the advance
// switch as well.
void CZoneDataDock::UpdateEnabledState(bool zoneShown, qint64 lockValue, bool advanced)
{
    SZoneDataDockForm &f = *m_form;
    const bool locked = lockValue != 0;
    const bool editable = zoneShown && !locked;
    const CKelvoSimulation *simulation = FindKelvoSimulation();
    // The minimization priority and its weights are enabled here only with automatic overlap on.
    // The option counts as off when it is not stored or there is no Kelvo simulation.
    const bool autoOverlap =
        simulation && simulation->GetSolver().GetBool(QStringLiteral("Chimera.AutoOverlap"), false);
    const auto apply = [](const QList<QWidget *> &widgets, bool enabled, bool visible) {
        for (QWidget *widget : widgets) {
            widget->setEnabled(enabled);
            widget->setVisible(visible);
        }
    };
    apply({f.m_pNameT, f.m_pNameE, f.m_pPositionT, f.m_pPositionE}, editable, true);
    apply({f.m_pToleranceT, f.m_pToleranceE, f.m_pBCDetectionT, f.m_pBCDetectionCB, f.m_pLayersT, f.m_pLayersCB,
           f.m_pCFLFactorT, f.m_pCFLFactorE, f.m_pSpatialOrderT, f.m_pSpatialOrderCB, f.m_pHybridBlendFunctionT,
           f.m_pHybridBlendFunctionCB, f.m_pHybridCentralOrderT, f.m_pHybridCentralOrderCB, f.m_pHybridSigma0T,
           f.m_pHybridSigma0E, f.m_pGISShieldT, f.m_pGISShieldCB, f.m_pGISWallDistanceCB, f.m_pGISWallDistanceE},
          editable, !locked);
    apply({f.m_pSpatialOrderSubTypeT, f.m_pSpatialOrderSubTypeCB}, editable, !locked && advanced);
    apply({f.m_pMinimizationPriorityT, f.m_pMinimizationPriorityCB}, editable && autoOverlap, true);
    apply({f.m_pSuitabilityFunctionT, f.m_pSuitabilityFunctionTable},
          editable && autoOverlap && f.m_pMinimizationPriorityCB->currentIndex() == kCustomMinimizationPriority,
          true);
    apply({f.m_pCutByBodiesT, f.m_pCutByBodiesCB, f.m_pCutByBodiesTable}, editable, !locked);
    f.m_pFilterE->setVisible(!locked);
    apply({f.m_pInnerInterpCB, f.m_pFSInterpCB}, editable, !locked);
    apply({f.m_pAllowUnhandledInterCB, f.m_pDisableInterpCB}, editable, !locked && advanced);
    f.m_pApplySurfaceCutCB->setEnabled(editable);
    f.m_pSurfaceCutTree->setEnabled(editable && m_zoneIds.size() == 1 &&
                                    f.m_pApplySurfaceCutCB->currentIndex() != -1);
    apply({f.m_pCropDirectionT, f.m_pCropDirectionICB, f.m_pCropDirectionJCB, f.m_pCropDirectionKCB,
           f.m_pCropLimitT, f.m_pCropLimitIE, f.m_pCropLimitJE, f.m_pCropLimitKE},
          editable, true);
}

void CZoneDataDock::UpdateTitle()
{
    // Several zones are tested first, because SingleZone() is null for them too and the title
    // would then claim that nothing is selected.
    if (m_zoneIds.size() > 1) {
        setWindowTitle(tr("Zone: Multiple Selection"));
        return;
    }
    const CZone *zone = SingleZone();
    setWindowTitle(zone ? tr("Zone: %1").arg(zone->GetFullName()) : tr("Zone: Not Selected"));
}

// An index of -1, shown for differing zones, disables the weights like any priority other than the
// custom one.
void CZoneDataDock::ShowMinimizationPriority(int index)
{
    const bool custom = index == kCustomMinimizationPriority;
    m_form->m_pSuitabilityFunctionT->setEnabled(custom);
    m_form->m_pSuitabilityFunctionTable->setEnabled(custom);
}

void CZoneDataDock::ShowCentralOrderRows(qint64 blendValue)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_form->m_pHybridCentralOrderT),
                            static_cast<QWidget *>(m_form->m_pHybridCentralOrderCB),
                            static_cast<QWidget *>(m_form->m_pHybridSigma0T),
                            static_cast<QWidget *>(m_form->m_pHybridSigma0E)})
        widget->setEnabled(blendValue != 0);
}

// Each row depends on the one before: the hybrid model enables the shield, a nonzero shield the
// wall distance box, and that box its value. With the model on, shield 4 and the box unchecked,
// the box is enabled and the value is not. A partially checked box counts as checked.
void CZoneDataDock::ShowGISRows(qint64 shieldValue)
{
    const bool hybrid = IsHybridModelOn();
    m_form->m_pGISShieldT->setEnabled(hybrid);
    m_form->m_pGISShieldCB->setEnabled(hybrid);
    const bool wallDistance = hybrid && shieldValue != 0;
    m_form->m_pGISWallDistanceCB->setEnabled(wallDistance);
    m_form->m_pGISWallDistanceE->setEnabled(wallDistance &&
                                            m_form->m_pGISWallDistanceCB->checkState() != Qt::Unchecked);
}

QString CZoneDataDock::GetSuitabilityText(int row) const
{
    ISimulation *simulation = FindSimulation();
    if (!simulation)
        return QString();
    const double defaultValue = row == 2 ? 1.0 : 0.0;
    bool found = false;
    double kept = 0.0;
    // Unset weights take part with their default, so in row 2 an unset zone and one that stores 1
    // agree and show "1", while 0.5 beside 1 gives "-Multiple-". The first difference ends the
    // search. If no id resolves, the text is "0".
    for (const CZone *zone : SelectedZones()) {
        const double value =
            zone->GetDoubleOption(QStringLiteral("1D"), QStringLiteral("SuitabilityValue%1").arg(row), defaultValue);
        if (!found) {
            kept = value;
            found = true;
        } else if (!(value == kept)) {
            return ZoneMultipleText();
        }
    }
    return QString::number(kept, 'g', 6);
}

// Runs both for a click and from Refresh. It sets the visibility of the advanced rows itself,
// because a click does not go through UpdateEnabledState.
void CZoneDataDock::on_m_pAdvanceZoneCB_clicked(bool checked)
{
    CKelvoSimulation *simulation = FindKelvoSimulation();
    if (simulation)
        SetAdvanceButtonOn(*simulation, AdvanceButton_Zone, checked);
    const bool locked = simulation && simulation->IsAnalysisMode();
    for (QWidget *widget : {static_cast<QWidget *>(m_form->m_pSpatialOrderSubTypeT),
                            static_cast<QWidget *>(m_form->m_pSpatialOrderSubTypeCB),
                            static_cast<QWidget *>(m_form->m_pAllowUnhandledInterCB),
                            static_cast<QWidget *>(m_form->m_pDisableInterpCB)})
        widget->setVisible(checked && !locked);
    m_form->m_pAdvanceZoneLabel->setText(checked ? tr("On") : tr("Off"));
}

// ---------------------------------------------------------------- selection

void CZoneDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    if (selectable && selectable->GetMask() == CKelvoItem::kZoneType)
        SlotSelectableDoubleClicked(QVector<ISelectable *>{selectable});
}

// One null or non-zone entry drops the whole double click and leaves the present selection
// untouched. Just the first entry's simulation is looked at, so the caller has to pass items of a
// single simulation.
void CZoneDataDock::SlotSelectableDoubleClicked(QVector<ISelectable *> selectables)
{
    if (!IsSimulationAvailable() || selectables.isEmpty() || !selectables.first())
        return;
    const qint64 simulationId = selectables.first()->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kZoneDockKelvoModuleId)
        return;
    QVector<qint64> ids;
    for (const ISelectable *selectable : selectables) {
        if (!selectable || selectable->GetMask() != CKelvoItem::kZoneType)
            return;
        ids.append(selectable->GetItemId());
    }
    emit SignalCloseExcept(this);
    // Noted even when nothing changes on screen, so that SwitchSimulation can bring the selection
    // back later.
    KeepSelection(simulationId, ids);
    // The order of the ids counts: 3, 5 and 5, 3 are different selections and cause a refresh.
    // After CloseDock the stored id is -1, so reopening the same zones refreshes too.
    if (simulationId != m_simulationId || ids != m_zoneIds) {
        m_simulationId = simulationId;
        m_zoneIds = ids;
        Refresh();
    }
    show();
    m_form->m_pNameE->setFocus();
}

void CZoneDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kZoneDockKelvoModuleId)
        return;
    const qint64 itemId = selectable->GetItemId();
    // The three lists are checked before the test for a zone, because they may name items of other
    // kinds that still have to leave the tables.
    if (m_bodyIds.contains(itemId))
        FillCutByBodiesTable();
    if (m_interpolationIds.contains(itemId))
        FillInterpolationPriorityTable();
    if (m_leafIds.contains(itemId))
        FillSurfaceCutTree();
    if (selectable->GetMask() != CKelvoItem::kZoneType)
        return;
    // An undo replaces a zone by one of the same id: the zone stays shown.
    const ISimulation *owner = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (owner && owner->GetItem(itemId, -1))
        return;
    // The zone may belong to a simulation that is not shown now. Its kept selection is trimmed all
    // the same, or switching back would restore an id that no longer resolves.
    const int known = m_knownSimulationIds.indexOf(simulationId);
    if (known < 0 || !m_keptSelections.at(known).contains(itemId))
        return;
    m_keptSelections[known].removeAll(itemId);
    // A copy, not a reference, since the entry itself may be removed just below while the ids are
    // still needed.
    const QVector<qint64> kept = m_keptSelections.at(known);
    if (kept.isEmpty()) {
        m_knownSimulationIds.remove(known);
        m_keptSelections.remove(known);
    }
    if (simulationId != m_simulationId)
        return;
    // With 4 and 7 kept, deleting 4 leaves 7 and the form changes to a single zone. Deleting the
    // last one resets the simulation id as well, and Refresh then empties the form.
    if (kept.isEmpty()) {
        m_simulationId = -1;
        m_zoneIds.clear();
    } else {
        m_zoneIds = kept;
    }
    Refresh();
}

// The two lists are parallel: the ids at one position belong to the simulation at the same
// position. A known simulation has its entry replaced, so it appears at most once and indexOf
// finds the right one.
void CZoneDataDock::KeepSelection(qint64 simulationId, const QVector<qint64> &zoneIds)
{
    const int known = m_knownSimulationIds.indexOf(simulationId);
    if (known >= 0) {
        m_keptSelections[known] = zoneIds;
        return;
    }
    m_knownSimulationIds.append(simulationId);
    m_keptSelections.append(zoneIds);
}

// Removes the same position from both lists to keep them parallel. An unknown id, -1 included,
// changes nothing, which CloseDock relies on when no simulation is set.
void CZoneDataDock::ForgetSelection(qint64 simulationId)
{
    const int known = m_knownSimulationIds.indexOf(simulationId);
    if (known < 0)
        return;
    m_knownSimulationIds.remove(known);
    m_keptSelections.remove(known);
}

void CZoneDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CZoneDataDock::CloseDock()
{
    // Has to run before m_simulationId is reset, as it needs the old id. Selections kept for other
    // simulations survive the closing.
    ForgetSelection(m_simulationId);
    m_simulationId = -1;
    m_zoneIds.clear();
    m_bodyIds.clear();
    m_bodyRows.clear();
    hide();
}

void CZoneDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    SwitchSimulation(simulationId);
}

// Restores the selection kept for the simulation, or none when it has no entry. The dock is
// refreshed but not shown from here.
void CZoneDataDock::SwitchSimulation(qint64 simulationId)
{
    const int known = m_knownSimulationIds.indexOf(simulationId);
    m_simulationId = known < 0 ? -1 : simulationId;
    m_zoneIds = known < 0 ? QVector<qint64>() : m_keptSelections.at(known);
    Refresh();
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Judged by the id passed in, not by m_simulationId, which is -1 for a Kelvo simulation
    // without a kept selection. Such a simulation must still count as available, or double clicks
    // on its zones would be ignored.
    SetSimulationAvailable(simulations->GetSimulation(simulationId) &&
                           simulations->GetSimulationModuleId(simulationId) == kZoneDockKelvoModuleId);
    // For a simulation of another module m_simulationId is normally -1 by now, so closing forgets
    // nothing and the Kelvo selections are there on return. If the id has an entry but its
    // simulation is gone, closing drops that entry.
    if (!IsSimulationAvailable())
        CloseDock();
}
