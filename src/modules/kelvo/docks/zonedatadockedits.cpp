// The zone dock's edits of scalar settings: one undo step each, written into
// the selected zones or into every zone linked with them.

#include "modules/kelvo/docks/zonedatadock.h"
#include "modules/kelvo/docks/zonedatadockform.h"

#include "core/simulation.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/turbulencetables.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/widgets/lineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <cmath>

namespace
{
// Stands for "no value" in the real settings: empty text reads as this number, and EditReal also
// passes it as the default, so that clearing a field writes the default itself.
constexpr double kZoneEditUnsetReal = 999999.0;

// The four typed writers below build their keys here, so callers pass the bare name: "Tolerance"
// becomes "1D.Tolerance".
QString ZoneOptionKey(const QString &name)
{
    return QStringLiteral("1D.") + name;
}

// A finite number in the C locale; empty text is the unset value.
bool ReadZoneReal(const QString &text, double &value)
{
    // Blanks around the number are dropped first, so text of spaces only counts as empty and gives
    // the unset value, not an error.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        value = kZoneEditUnsetReal;
        return true;
    }
    bool ok = false;
    value = trimmed.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Text that the input file would break on: line breaks and other controls.
bool HasZoneControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        // The Unicode line and paragraph separators have categories of their own, so the control
        // category alone would let them through. A tab is a control character and is refused too.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------- writes

void CZoneDataDock::WriteZones(Targets_e targets,
                               const std::function<void(ISimulation &, const QVector<qint64> &)> &write)
{
    // Without a simulation the callback never runs, so the writers need no null check of their
    // own.
    ISimulation *simulation = FindSimulation();
    if (!simulation)
        return;
    // The undo step lasts as long as this object, until the function returns. The write has to
    // happen inside that scope, and one call gives one step however many zones it reaches.
    const CSimulationChange change(simulation);
    write(*simulation, TargetIds(targets));
}

void CZoneDataDock::WriteInt(Targets_e targets, const QString &name, qint64 value, qint64 defaultValue)
{
    // Capturing by reference is fine because WriteZones runs the callback before it returns and
    // does not keep it.
    WriteZones(targets, [&](ISimulation &simulation, const QVector<qint64> &ids) {
        simulation.SetItemsInt64(ids, ZoneOptionKey(name), value, defaultValue);
    });
}

void CZoneDataDock::WriteBool(Targets_e targets, const QString &name, bool value, bool defaultValue)
{
    WriteZones(targets, [&](ISimulation &simulation, const QVector<qint64> &ids) {
        simulation.SetItemsBool(ids, ZoneOptionKey(name), value, defaultValue);
    });
}

void CZoneDataDock::WriteDouble(Targets_e targets, const QString &name, double value, double defaultValue)
{
    WriteZones(targets, [&](ISimulation &simulation, const QVector<qint64> &ids) {
        simulation.SetItemsDouble(ids, ZoneOptionKey(name), value, defaultValue);
    });
}

void CZoneDataDock::WriteText(Targets_e targets, const QString &name, const QString &value)
{
    WriteZones(targets, [&](ISimulation &simulation, const QVector<qint64> &ids) {
        simulation.SetItemsString(ids, ZoneOptionKey(name), value, QString());
    });
}

void CZoneDataDock::EditOrderCombo(int index, const QVector<int> &order, qint64 beyondList, bool refuseNone,
                                   Targets_e targets, const QString &name, qint64 defaultValue)
{
    // An index of -1 means the combo shows no row. With refuseNone that is ignored; without it,
    // the fallback below is written.
    if (m_refreshing || (refuseNone && index == -1))
        return;
    // The order list translates a row into the stored number, as rows need not follow the
    // numbering of the values. A row outside the list, -1 included, takes beyondList: ChimeraMode
    // with index -1 stores 2.
    const qint64 value = index >= 0 && index < order.size() ? order.at(index) : beyondList;
    WriteInt(targets, name, value, defaultValue);
}

void CZoneDataDock::EditReal(const QString &text, const QString &name)
{
    // Text that is no finite number leaves the zones untouched, while empty text is a valid edit
    // that resets the setting. The value goes to the linked zones as well.
    double value = 0.0;
    if (m_refreshing || !ReadZoneReal(text, value))
        return;
    WriteDouble(Targets_Linked, name, value, kZoneEditUnsetReal);
}

// Stored as typed (trimmed), once it reads as a number of at least 0.
void CZoneDataDock::EditNonNegativeText(const QString &text, const QString &name)
{
    // The number only decides whether the text is accepted; the text itself is what gets stored,
    // so "0.050" keeps its last zero. Empty text passes as the unset value. Unlike EditReal, this
    // reaches the selected zones only.
    double value = 0.0;
    if (m_refreshing || !ReadZoneReal(text, value) || (value != kZoneEditUnsetReal && value < 0.0))
        return;
    WriteText(Targets_Selected, name, text.trimmed());
}

void CZoneDataDock::EditCheckBox(QCheckBox *box, bool checked, const QString &name, bool defaultValue)
{
    if (m_refreshing || !FindSimulation())
        return;
    // The write gives every target the same value, so the box is put in a plain on or off state
    // and cannot stay partly checked. Setting it from code does not emit clicked, so this slot is
    // not entered again.
    box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    WriteBool(Targets_Linked, name, checked, defaultValue);
}

// ---------------------------------------------------------------- solver page

void CZoneDataDock::on_m_pToleranceE_editingFinished()
{
    EditReal(m_form->m_pToleranceE->text(), QStringLiteral("Tolerance"));
}

void CZoneDataDock::on_m_pBCDetectionCB_currentIndexChanged(int index)
{
    // Stricter than the shared helper: a row past the end of the list would be stored there as 0,
    // here it writes nothing.
    if (index < 0 || index >= GetBCDetectOrder().size())
        return;
    EditOrderCombo(index, GetBCDetectOrder(), 0, true, Targets_Linked, QStringLiteral("BCDetect"), 0);
}

void CZoneDataDock::on_m_pLayersCB_currentIndexChanged(int index)
{
    if (m_refreshing || index < 0)
        return;
    // Layers are counted from 1 while rows start at 0: the first row stores 1, and the default of
    // 2 is the second row.
    WriteInt(Targets_Linked, QStringLiteral("Layers"), index + 1, 2);
}

void CZoneDataDock::on_m_pCFLFactorE_valueChanged(double value)
{
    // A spin box emits valueChanged for values set from code too, so without this check a refresh
    // would write its own values back.
    if (m_refreshing)
        return;
    WriteDouble(Targets_Linked, QStringLiteral("CFLFactor"), value, 1.0);
}

void CZoneDataDock::on_m_pSpatialOrderCB_currentIndexChanged(int index)
{
    EditOrderCombo(index, GetSpatialOrderOrder(), 3, true, Targets_Linked, QStringLiteral("SpatialOrder"), 3);
}

void CZoneDataDock::on_m_pSpatialOrderSubTypeCB_currentIndexChanged(int index)
{
    EditOrderCombo(index, GetSpatialOrderSubTypeOrder(), 3, true, Targets_Linked,
                   QStringLiteral("SpatialOrderSubType"), 3);
}

void CZoneDataDock::on_m_pHybridBlendFunctionCB_currentIndexChanged(int index)
{
    // The simulation is checked here although the writer does so too, because the rows shown below
    // must not change when nothing was written.
    if (m_refreshing || index == -1 || !FindSimulation())
        return;
    const QVector<int> &order = GetHybridBlendFunctionOrder();
    // A row past the end of the list stores 0, which differs from the default of 6 passed to the
    // write.
    const qint64 value = index < order.size() ? order.at(index) : 0;
    WriteInt(Targets_Linked, QStringLiteral("HybridBlendFunction"), value, 6);
    // Takes the stored value, not the row number; the two differ wherever the list is not in
    // numerical order.
    ShowCentralOrderRows(value);
}

void CZoneDataDock::on_m_pHybridCentralOrderCB_currentIndexChanged(int index)
{
    if (m_refreshing || index == -1)
        return;
    // No order list here: the row number itself is the stored value.
    WriteInt(Targets_Linked, QStringLiteral("HybridCentralOrder"), index, 0);
}

void CZoneDataDock::on_m_pHybridSigma0E_editingFinished()
{
    EditReal(m_form->m_pHybridSigma0E->text(), QStringLiteral("HybridSigma0"));
}

void CZoneDataDock::on_m_pGISShieldCB_currentIndexChanged(int index)
{
    if (m_refreshing || index == -1 || !FindSimulation())
        return;
    const QVector<int> &order = GetGISShieldOrder();
    // Same scheme as the blend function: a row past the list stores 0, while the default is 4.
    const qint64 value = index < order.size() ? order.at(index) : 0;
    WriteInt(Targets_Linked, QStringLiteral("GISShield"), value, 4);
    ShowGISRows(value);
}

void CZoneDataDock::on_m_pGISWallDistanceCB_clicked(bool checked)
{
    if (m_refreshing || !FindSimulation())
        return;
    EditCheckBox(m_form->m_pGISWallDistanceCB, checked, QStringLiteral("GISWallDistanceShield"), true);
    // The click changes the check box, not the shield, so the shield value is read back from its
    // combo to update the dependent rows. With no row shown there, 0 is passed.
    const int index = m_form->m_pGISShieldCB->currentIndex();
    const QVector<int> &order = GetGISShieldOrder();
    ShowGISRows(index >= 0 && index < order.size() ? order.at(index) : 0);
}

void CZoneDataDock::on_m_pGISWallDistanceE_editingFinished()
{
    EditReal(m_form->m_pGISWallDistanceE->text(), QStringLiteral("GISWallDistanceValue"));
}

// ---------------------------------------------------------------- chimera page

void CZoneDataDock::on_m_pChimeraModeCB_currentIndexChanged(int index)
{
    // Does not refuse -1: with no row chosen the selected zones get 2, the same as the default.
    EditOrderCombo(index, GetChimeraModeOrder(), 2, false, Targets_Selected, QStringLiteral("ChimeraMode"), 2);
}

void CZoneDataDock::on_m_pChimeraToleranceE_editingFinished()
{
    EditNonNegativeText(m_form->m_pChimeraToleranceE->text(), QStringLiteral("ChimeraTolerance"));
}

void CZoneDataDock::on_m_pMinimizationPriorityCB_currentIndexChanged(int index)
{
    // The refresh shows the value and its enabling itself and writes nothing.
    if (m_refreshing || index == -1)
        return;
    // The row number is stored as it is, with 6 as the default.
    WriteInt(Targets_Linked, QStringLiteral("MinimizationPriority"), index, 6);
    ShowMinimizationPriority(index);
}

void CZoneDataDock::on_m_pSuitabilityFunctionTable_itemChanged(QTableWidgetItem *item)
{
    // itemChanged fires for every column and for changes made from code; only user edits of the
    // second column carry a weight.
    if (m_refreshing || !item || item->column() != 1)
        return;
    bool ok = false;
    // The "-Multiple-" shown for differing zones does not read as a number, so leaving it in the
    // cell writes nothing. Empty text is refused as well, unlike in the line edits.
    const double value = item->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0.0)
        return;
    const int row = item->row();
    // The table row is part of the key, and the defaults differ by row: row 2 writes
    // SuitabilityValue2 with default 1.0, other rows use 0.0. Reordering the table rows would
    // therefore change which setting an edit reaches.
    WriteDouble(Targets_Linked, QStringLiteral("SuitabilityValue%1").arg(row), value, row == 2 ? 1.0 : 0.0);
}

// ---------------------------------------------------------------- bodies and interpolation

void CZoneDataDock::on_m_pCutByBodiesCB_currentIndexChanged(int index)
{
    if (m_refreshing || !FindSimulation())
        return;
    // Only the second row means true; the first row, or no row, stores false and disables the body
    // table.
    WriteBool(Targets_Selected, QStringLiteral("CutByBodies"), index == 1, true);
    m_form->m_pCutByBodiesTable->setEnabled(index == 1);
}

void CZoneDataDock::on_m_pInnerInterpCB_clicked(bool checked)
{
    EditCheckBox(m_form->m_pInnerInterpCB, checked, QStringLiteral("AllowInnerInterp"), false);
}

void CZoneDataDock::on_m_pFSInterpCB_clicked(bool checked)
{
    EditCheckBox(m_form->m_pFSInterpCB, checked, QStringLiteral("AllowFSInterp"), false);
}

void CZoneDataDock::on_m_pAllowUnhandledInterCB_clicked(bool checked)
{
    EditCheckBox(m_form->m_pAllowUnhandledInterCB, checked, QStringLiteral("AllowUnhandledInterpolation"), false);
}

void CZoneDataDock::on_m_pDisableInterpCB_clicked(bool checked)
{
    EditCheckBox(m_form->m_pDisableInterpCB, checked, QStringLiteral("DisableInterpolation"), false);
}

// ---------------------------------------------------------------- surface cut, multigrid, turbulence

void CZoneDataDock::on_m_pApplySurfaceCutCB_currentIndexChanged(int index)
{
    if (m_refreshing || !FindSimulation())
        return;
    // The row number is stored directly, with 4 as the default. The tree is enabled for every real
    // row.
    WriteInt(Targets_Selected, QStringLiteral("SurfaceCut"), index, 4);
    m_form->m_pSurfaceCutTree->setEnabled(index != -1);
}

void CZoneDataDock::on_m_pMultigridLevelE_valueChanged(int value)
{
    if (m_refreshing || !FindSimulation())
        return;
    WriteInt(Targets_Selected, QStringLiteral("MultigridLevel"), value, 0);
    // Refilled after the write, so that the table is built with the new level already stored.
    FillMultigridTable();
}

void CZoneDataDock::on_m_pMultigridDampCB_currentIndexChanged(int index)
{
    // Only rows 0 to 2 are valid, and each is stored as its own number.
    if (m_refreshing || index < 0 || index > 2)
        return;
    WriteInt(Targets_Selected, QStringLiteral("MultigridDamp"), index, 2);
}

void CZoneDataDock::on_m_pZonalTurbulenceCB_currentIndexChanged(int index)
{
    // This and the next three combos pass the same number as fallback and default, so having no
    // row, or one past the list, writes the default.
    EditOrderCombo(index, GetZonalTurbulenceOrder(), 3, false, Targets_Selected, QStringLiteral("ZonalTurbulence"),
                   3);
}

void CZoneDataDock::on_m_pSGSLengthCB_currentIndexChanged(int index)
{
    EditOrderCombo(index, GetSGSLengthOrder(), 5, false, Targets_Selected, QStringLiteral("SGSLength"), 5);
}

void CZoneDataDock::on_m_pGridLengthScaleCB_currentIndexChanged(int index)
{
    EditOrderCombo(index, GetGridLengthScaleOrder(), 2, false, Targets_Selected, QStringLiteral("GridLengthScale"),
                   2);
}

void CZoneDataDock::on_m_pFkMethodCB_currentIndexChanged(int index)
{
    EditOrderCombo(index, GetFkMethodOrder(), 3, false, Targets_Selected, QStringLiteral("FkMethod"), 3);
}

void CZoneDataDock::on_m_pFkValueE_editingFinished()
{
    EditNonNegativeText(m_form->m_pFkValueE->text(), QStringLiteral("FkValue"));
}

// ---------------------------------------------------------------- name and position

void CZoneDataDock::on_m_pNameE_editingFinished()
{
    const QString text = m_form->m_pNameE->text();
    // An empty name is ignored, whereas the position below may be cleared.
    if (m_refreshing || m_zoneIds.isEmpty() || text.isEmpty())
        return;
    ApplyNamePart(0, text);
    if (m_zoneIds.size() > 1) {
        setWindowTitle(tr("Zone: Multiple Selection"));
    } else if (const CZone *zone = SingleZone()) {
        // The title uses the name read back from the zone, not the typed text, since ApplyNamePart
        // may have refused it.
        setWindowTitle(tr("Zone: %1").arg(zone->GetNamePart(0)));
    }
}

void CZoneDataDock::on_m_pPositionE_editingFinished()
{
    if (m_refreshing)
        return;
    ApplyNamePart(1, m_form->m_pPositionE->text());
    UpdateTitle();
}

void CZoneDataDock::ApplyNamePart(int part, const QString &text)
{
    ISimulation *simulation = FindSimulation();
    // A name or position is a word of the input file: a line break in it
    // would start a command of its own.
    if (!simulation || (m_zoneIds.size() > 1 && text == QLatin1String("-Multiple-")) ||
        HasZoneControlCharacter(text))
        return;
    // Collects only the zones really altered, so that the others are not updated below. Linked
    // zones are not touched: name and position belong to the selected zones alone.
    QList<CZone *> changed;
    {
        // The inner block ends the undo step before the selectables are updated.
        const CSimulationChange change(simulation);
        for (CZone *zone : SelectedZones()) {
            // editingFinished also fires when the field merely loses focus, so unchanged text is
            // common here.
            if (zone->GetNamePart(part) == text)
                continue;
            if (part == 1)
                zone->SetPosition(text);
            else
                zone->SetNamePart(text, part);
            changed.append(zone);
        }
    }
    for (CZone *zone : changed)
        zone->UpdateSelectables(-1);
}

// ---------------------------------------------------------------- crops

void CZoneDataDock::on_m_pCropDirectionICB_clicked(bool checked)
{
    // Directions I, J and K are numbered 0, 1 and 2, and the number ends up in the key: J writes
    // EnableCropDirection1 and CropLimit1. The slots below must keep this numbering.
    SetCropDirection(0, checked, m_form->m_pCropDirectionICB);
}

void CZoneDataDock::on_m_pCropDirectionJCB_clicked(bool checked)
{
    SetCropDirection(1, checked, m_form->m_pCropDirectionJCB);
}

void CZoneDataDock::on_m_pCropDirectionKCB_clicked(bool checked)
{
    SetCropDirection(2, checked, m_form->m_pCropDirectionKCB);
}

void CZoneDataDock::on_m_pCropLimitIE_valueChanged(int value)
{
    SetCropLimit(0, value);
}

void CZoneDataDock::on_m_pCropLimitJE_valueChanged(int value)
{
    SetCropLimit(1, value);
}

void CZoneDataDock::on_m_pCropLimitKE_valueChanged(int value)
{
    SetCropLimit(2, value);
}

void CZoneDataDock::SetCropDirection(int direction, bool checked, QCheckBox *box)
{
    if (m_refreshing || !FindSimulation())
        return;
    // Settles the box on plain on or off, as the same value goes to all linked zones.
    box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    WriteBool(Targets_Linked, QStringLiteral("EnableCropDirection%1").arg(direction), checked, true);
}

void CZoneDataDock::SetCropLimit(int direction, int value)
{
    if (m_refreshing)
        return;
    // The default of 2 matches the lower bound that GetCropLimit reports.
    WriteInt(Targets_Linked, QStringLiteral("CropLimit%1").arg(direction), value, 2);
}

// ---------------------------------------------------------------- tools without an action

void CZoneDataDock::on_m_pChangeCollarB_clicked()
{
    // Collar zones are not offered: the row stays hidden.
}

// Declared as a slot in the header, so the generated meta-object code refers to it and the
// definition must stay even though it does nothing.
void CZoneDataDock::on_m_pConvertCollarB_clicked()
{
}
