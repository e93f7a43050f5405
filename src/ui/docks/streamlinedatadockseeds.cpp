// The streamline dock's seed table: filling it (locating unlocated seeds on
// the way), adding by position or cell, editing cells, removing, the
// clipboard and the warning about seeds outside every zone.
#include "ui/docks/streamlinedatadock.h"
#include "ui_streamlinedatadock.h"

#include "core/item.h"
#include "core/simulation.h"
#include "core/simulationchange.h"
#include "drawables/linedrawables.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "selectables/streamline/streamlineselectable.h"
#include "selectables/streamline/zonepointlocation.h"
#include "ui/docks/streamlineseedtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>
#include <cfloat>

namespace
{
// The search radius, in cells, around a hinted cell.
constexpr qint64 kSeedSearchRadius = 5;
// Outside points listed in one message; the rest are counted.
constexpr int kListedSeedsMax = 20;
// Shown in the (I,J,K) column for a seed without a known cell.
const QString kNoLocationText = QStringLiteral("\u2014");

// Writes six significant digits in brackets. onSeedTableCellChanged strips the brackets and reads
// this same text back, so 12.3456789 is shown as, and edited from, 12.3457.
QString SeedPointText(const DVector3D &p)
{
    return QStringLiteral("(%1, %2, %3)").arg(p.x, 0, 'g', 6).arg(p.y, 0, 'g', 6).arg(p.z, 0, 'g', 6);
}

QString SeedCellText(const IVector3D &ijk)
{
    return QStringLiteral("(%1, %2, %3)").arg(ijk.x).arg(ijk.y).arg(ijk.z);
}

QTableWidgetItem *SeedTableItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The tooltip repeats the text so that a value cut off by a narrow column can still be read.
    item->setToolTip(text);
    return item;
}

// The listed lines of a message about outside points, each ended, with the
// count of those left out.
QString ListedSeedLines(const QStringList &lines)
{
    // With 23 lines the first 20 are written and a last line counts 3 more; with exactly 20 there
    // is no such line.
    QString text;
    for (int n = 0; n < lines.size() && n < kListedSeedsMax; ++n)
        text += lines.at(n) + QLatin1Char('\n');
    if (lines.size() > kListedSeedsMax)
        text += QStringLiteral("  \u2026 and %1 more\n").arg(lines.size() - kListedSeedsMax);
    return text;
}

} // namespace

// The point location of one operation: the simulation, whether it is
// located at all and the time of the dock's view, read once.
class CStreamlineDataDock::CSeedLocator
{
public:
    // One locator serves a whole loop, so all its searches use the same time. It holds a plain
    // pointer to the simulation and must not outlive it. Without a simulation the time is -1.
    CSeedLocator(ISimulation *simulation, qint64 viewerId)
        : m_simulation(simulation), m_structured(IsStructured(simulation)),
          m_time(simulation ? CSimulationManager::Instance()->GetSimulationTime(viewerId,
                                                                                simulation->GetSimulationId(), false)
                            : -1.0)
    {
    }

    double GetTime() const { return m_time; }

    // True without a structured simulation: nothing there is refused.
    bool IsInside(const DVector3D &p) const
    {
        if (!m_structured)
            return true;
        // Finding a zone is enough here, whereas Locate also needs a cell index below kNoCell. No
        // hint is passed, so the answer doesn't build on an earlier search.
        qint64 cell = kNoCell;
        return Search(p, nullptr, cell) != nullptr;
    }

    // The zone and its 1-based cell that hold p, searched from hint (may be
    // null); null when p is not located.
    CItem *Locate(const DVector3D &p, CItem *hint, IVector3D &ijk) const
    {
        // Here the unstructured case gives null where IsInside gives true: the point isn't
        // refused, but there is no (I,J,K) to report.
        if (!m_structured)
            return nullptr;
        qint64 cell = kNoCell;
        CItem *zone = Search(p, hint, cell);
        // kNoCell is both the starting value and the bound: an index at or above it means no cell
        // was found. ijk stays untouched on failure.
        if (!zone || cell >= kNoCell)
            return nullptr;
        ijk = CellToIJK(*zone, cell);
        return zone;
    }

    // The flat cell index of the lowest node, i fastest, as 1-based (I, J, K).
    static IVector3D CellToIJK(const CItem &zone, qint64 cell)
    {
        // With dimensions 5, 4, 3 and cell 27, plane is 20, so k is 1 and r is 7; then 7 % 5 + 1 =
        // 3 and 7 / 5 + 1 = 2, giving (3, 2, 2). The index runs over nodes, so a row step is d.x
        // and not the number of cells in a row. The lower limit of 1 prevents a division by zero
        // for an empty dimension.
        const IVector3D d = zone.GetDimensions();
        const qint64 plane = std::max<qint64>(d.x * d.y, 1);
        const qint64 row = std::max<qint64>(d.x, 1);
        const qint64 k = cell / plane;
        const qint64 r = cell % plane;
        return IVector3D(r % row + 1, r / row + 1, k + 1);
    }

private:
    CItem *Search(const DVector3D &p, CItem *hint, qint64 &cell) const
    {
        return LocatePointNearHint(m_simulation, kSeedSearchRadius, p.x, p.y, p.z, hint, cell, m_time);
    }

    ISimulation *m_simulation;
    bool m_structured;
    double m_time;
};

// Gives the selectable mask under which a module's zones are listed. An id not named here gives
// -1, which has every bit set. The zone combo, GetZoneIdAt and the rectangle ranges all go through
// this method, so they list the same zones.
qint64 CStreamlineDataDock::GetZoneSelectableMask(qint64 moduleId)
{
    switch (moduleId) {
    case 0:
        return 128;
    case 1:
    case 7:
        return 16;
    case 2:
    case 3:
    case 8:
        return 1;
    default:
        return -1;
    }
}

// Turns a position in the zone combo into a zone id by listing the zones again with the query
// RefreshSeedTable used to fill it, so the two must stay alike. A negative position counts as 0: a
// combo without a selection means the first zone. A position past the end gives -1, which
// ValidateSeedIJK refuses.
qint64 CStreamlineDataDock::GetZoneIdAt(int position) const
{
    const ISimulation *simulation = CurrentSimulation();
    if (!simulation)
        return -1;
    const SDockBinding &current = GetCurrent();
    const SelectableList zones = CSelectableManager::Instance()->GetSelectables(
        current.viewerId, current.simulationId, GetZoneSelectableMask(simulation->GetModuleId()), false);
    const int at = std::max(position, 0);
    return at < zones.size() ? zones.at(at)->GetItemId() : -1;
}

// Builds a locator for a single test. Loops over many points keep one CSeedLocator instead, which
// reads the time once.
bool CStreamlineDataDock::IsPointInsideAnyZone(const DVector3D &point)
{
    return CSeedLocator(CurrentSimulation(), GetCurrent().viewerId).IsInside(point);
}

// ---------------------------------------------------------------- the table

void CStreamlineDataDock::RefreshSeedTable()
{
    QTableWidget *table = m_form->m_pSeedTable;
    // Without this, the setItem calls below would emit cellChanged and onSeedTableCellChanged
    // would take the refill for edits by the user.
    const QSignalBlocker tableSignals(table);
    table->clearContents();
    table->setRowCount(0);

    CStreamlineSelectable *streamline = GetCurrentStreamline();
    ISimulation *simulation = CurrentSimulation();
    const bool structured = streamline && IsStructured(simulation);
    const QList<QWidget *> cellEntry = {m_form->m_pAddPointZone_T, m_form->m_pAddPointZoneCB,
                                        m_form->m_pAddPointIJK_T, m_form->m_pAddPointIJK_E};
    // Entry by zone and cell needs a structured grid. on_m_pAddSeedB_clicked relies on this
    // visibility to decide whether to read the cell field.
    for (QWidget *widget : cellEntry)
        widget->setVisible(structured);
    m_form->m_pAddPointT->setText(structured ? tr("(X,Y,Z)") : tr("Enter point coordinates"));

    const QString pointHeader = tr("Seed (X,Y,Z)");
    if (!streamline) {
        table->setColumnCount(1);
        table->setHorizontalHeaderLabels({pointHeader});
        return;
    }
    SelectableList zoneList;
    if (structured) {
        table->setColumnCount(2);
        table->setHorizontalHeaderLabels({pointHeader, tr("Seed (I,J,K)")});
        QComboBox *zones = m_form->m_pAddPointZoneCB;
        const QSignalBlocker zoneSignals(zones);
        // Clearing the combo drops its selection, so the position is kept and set again if the new
        // list is long enough; otherwise the first zone stays selected.
        const int kept = zones->currentIndex();
        zones->clear();
        const SDockBinding &current = GetCurrent();
        zoneList = CSelectableManager::Instance()->GetSelectables(
            current.viewerId, current.simulationId, GetZoneSelectableMask(simulation->GetModuleId()), false);
        for (const ISelectable *zone : zoneList)
            zones->addItem(zone->GetColumnText(0) + QLatin1Char(' ') + zone->GetColumnText(1));
        if (kept >= 0 && kept < zones->count())
            zones->setCurrentIndex(kept);
    } else {
        table->setColumnCount(1);
        table->setHorizontalHeaderLabels({pointHeader});
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    const QVector<qint64> ids = streamline->GetSeedIds();
    table->setRowCount(ids.size());
    const CSeedLocator locator(simulation, GetCurrent().viewerId);
    if (structured) {
        const QVector<double> gridState = GridStateSource(*streamline, locator.GetTime(), zoneList);
        // m_outsideSeeds remembers the seeds whose search failed, for one state of the grid.
        // Another time, placement or set of zones may bring a seed inside, so the memory is
        // emptied and those seeds are searched for again.
        if (gridState != m_outsideSeedsSource) {
            m_outsideSeeds.clear();
            m_outsideSeedsSource = gridState;
        }
    }
    // Seeds placed together lie together: each search starts in the zone of
    // the last seed located.
    CItem *hint = nullptr;
    for (int row = 0; row < ids.size(); ++row) {
        const qint64 id = ids.at(row);
        const DVector3D point = streamline->GetSeedPoint(id);
        table->setItem(row, 0, SeedTableItem(SeedPointText(point)));
        if (!structured)
            continue;
        QString location = kNoLocationText;
        const qint64 zoneId = streamline->GetSeedZoneId(id);
        const IVector3D stored = streamline->GetSeedIJK(id);
        // A search is made just for a seed that has no stored cell and isn't already known to lie
        // outside at this very point. The point is compared as well as the id, because a moved
        // seed keeps its id.
        if (zoneId >= 0 && stored.x >= 0) {
            location = SeedCellText(stored);
        } else if (!m_outsideSeeds.contains(id) || m_outsideSeeds.value(id) != point) {
            IVector3D ijk;
            CItem *zone = locator.Locate(point, hint, ijk);
            if (zone && zone->GetItemId() >= 0) {
                hint = zone;
                // The result is stored with the seed, so a later refresh can show it without
                // searching.
                streamline->SetSeedLocation(id, zone->GetItemId(), ijk);
                location = SeedCellText(ijk);
                m_outsideSeeds.remove(id);
            } else {
                // Remembering the failure spares later refreshes a search that would again find
                // nothing.
                m_outsideSeeds.insert(id, point);
            }
        }
        table->setItem(row, 1, SeedTableItem(location));
    }
}

// Column 0 moves the seed to a typed position, column 1 to the centre of a cell in its own zone.
// Past the first check, each way out refills the table, which brings back the stored values after
// a rejected entry and puts an accepted one in the usual format.
void CStreamlineDataDock::onSeedTableCellChanged(int row, int column)
{
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    const qint64 id = streamline ? streamline->GetSeedId(row) : -1;
    const QTableWidgetItem *item = m_form->m_pSeedTable->item(row, column);
    if (id < 0 || !item)
        return;
    QString text = item->text();
    text.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QTableWidgetItem *header = m_form->m_pSeedTable->horizontalHeaderItem(column);
    DVector3D value;
    if (!ReadVectorField(text, header ? header->text() : QString(), value, false)) {
        // The refill shows the stored values again.
        RefreshSeedTable();
        return;
    }
    if (column == 0) {
        {
            // The move and the recomputation share one change scope, which closes before the table
            // is refilled.
            const CSimulationChange change(CurrentSimulation());
            streamline->MoveSeed(id, value);
            streamline->RecomputeSeed(id);
        }
        RefreshSeedTable();
        return;
    }

    ISimulation *simulation = CurrentSimulation();
    if (!simulation) {
        RefreshSeedTable();
        return;
    }
    // Cell numbers mean nothing without a zone, so the edit stays in the seed's zone, and a seed
    // without a stored one is located first.
    qint64 zoneId = streamline->GetSeedZoneId(id);
    if (zoneId < 0) {
        IVector3D ignored;
        const CItem *zone = CSeedLocator(simulation, GetCurrent().viewerId)
                                .Locate(streamline->GetSeedPoint(id), nullptr, ignored);
        zoneId = zone ? zone->GetItemId() : -1;
    }
    if (zoneId == -1) {
        Tell(simulation, PromptIcon_Warning, tr("Cannot edit (I,J,K)"),
             tr("This seed isn't located in any zone of the current simulation, so there's no grid to anchor an "
                "IJK edit to. Edit the XYZ column instead, or remove and re-add the seed using the (I,J,K) entry "
                "above."));
        RefreshSeedTable();
        return;
    }
    // The conversion drops the fraction, so 3.9 becomes 3.
    qint64 i = qint64(value.x);
    qint64 j = qint64(value.y);
    qint64 k = qint64(value.z);
    DVector3D centre;
    if (!ValidateSeedIJK(zoneId, i, j, k, centre)) {
        RefreshSeedTable();
        return;
    }
    {
        const CSimulationChange change(simulation);
        streamline->MoveSeedInZone(id, centre, zoneId, IVector3D(i, j, k));
        streamline->RecomputeSeed(id);
    }
    RefreshSeedTable();
}

// Checks a cell of a zone and returns its centre in point, which is set on success alone. The
// indices are both input and output: if the user accepts the nearest valid cell they change, so
// callers must use them as they stand after the call, and ignore them when it returns false. Once
// GetGrid has succeeded, each way out has to dispose of the grid.
bool CStreamlineDataDock::ValidateSeedIJK(qint64 zoneId, qint64 &i, qint64 &j, qint64 &k, DVector3D &point)
{
    if (zoneId == -1)
        return false;
    ISimulation *simulation = CurrentSimulation();
    const qint64 simulationId = GetCurrent().simulationId;
    IGrid *grid = CGridManager::Instance()->GetGrid(simulationId, zoneId, -1, -1.0);
    if (!grid)
        return false;
    const IVector3D minimum = grid->GetMinIndex();
    const IVector3D nodes = grid->GetDimensions();
    const qint64 nodeCounts[3] = {nodes.x, nodes.y, nodes.z};
    qint64 lower[3] = {minimum.x, minimum.y, minimum.z};
    qint64 upper[3];
    // There is one cell fewer than nodes: a minimum of 1 with 5 nodes gives cells 1 to 4. A
    // direction with a single node still counts as one layer, because the limit lifts 0 to 1, so a
    // minimum of 1 gives 1 to 1.
    for (int d = 0; d < 3; ++d)
        upper[d] = lower[d] + std::max<qint64>(nodeCounts[d] - 1, 1) - 1;
    qint64 *cell[3] = {&i, &j, &k};
    bool outside = false;
    qint64 clamped[3];
    for (int d = 0; d < 3; ++d) {
        // In a range of 1 to 4, a typed 9 is clamped to 4. One clamped direction is enough to ask
        // the user.
        clamped[d] = qBound(lower[d], *cell[d], upper[d]);
        outside = outside || clamped[d] != *cell[d];
    }
    if (outside) {
        SPromptMessage offer;
        offer.icon = PromptIcon_Warning;
        offer.title = tr("Invalid (I,J,K)");
        offer.text = tr("(%1, %2, %3) is outside the selected zone.").arg(i).arg(j).arg(k);
        offer.informativeText = tr("Valid range:  I [%1..%2]   J [%3..%4]   K [%5..%6].\n\nUse the nearest in-range "
                                   "cell (%7, %8, %9) instead?")
                                    .arg(lower[0])
                                    .arg(upper[0])
                                    .arg(lower[1])
                                    .arg(upper[1])
                                    .arg(lower[2])
                                    .arg(upper[2])
                                    .arg(clamped[0])
                                    .arg(clamped[1])
                                    .arg(clamped[2]);
        offer.buttons = PromptButton_Yes | PromptButton_Cancel;
        offer.defaultButton = PromptButton_Cancel;
        if (Prompt::Message(simulation, offer) != PromptButton_Yes) {
            grid->Dispose();
            return false;
        }
        for (int d = 0; d < 3; ++d)
            *cell[d] = clamped[d];
    }
    // A cell without a usable corner has no centre; the grid marks it with
    // the largest double.
    const DVector3D centre = grid->GetCellCentre(i, j, k, -1.0);
    // The centre is held by value, so the grid can be released here, before the question below
    // keeps the user waiting.
    grid->Dispose();
    if (centre.x == DBL_MAX)
        return false;

    IVector3D ignored;
    // The zone found isn't compared with zoneId: a centre that lies in a cell of another zone
    // passes without a question.
    if (CSeedLocator(simulation, GetCurrent().viewerId).Locate(centre, nullptr, ignored)) {
        point = centre;
        return true;
    }
    SPromptMessage question;
    question.icon = PromptIcon_Warning;
    question.title = tr("Point not inside any flow cell");
    question.text = tr("Cell (%1, %2, %3) of the selected zone maps to (%4, %5, %6), which doesn't lie inside any "
                       "flow cell of the simulation.")
                        .arg(i)
                        .arg(j)
                        .arg(k)
                        .arg(centre.x, 0, 'g', 6)
                        .arg(centre.y, 0, 'g', 6)
                        .arg(centre.z, 0, 'g', 6);
    question.informativeText = tr("This usually means the selected zone is a body/wall surface rather than a flow "
                                  "grid, so the streamline won't integrate from this seed.\n\nUse it anyway?");
    question.buttons = PromptButton_Yes | PromptButton_Cancel;
    question.defaultButton = PromptButton_Cancel;
    if (Prompt::Message(simulation, question) != PromptButton_Yes)
        return false;
    point = centre;
    return true;
}

// The selection drives two things: a single selected seed sets the zone combo to its zone, ready
// for adding another there, and all the selected rows are highlighted as lines. Without a
// streamline drawable neither happens.
void CStreamlineDataDock::onSeedTableSelectionChanged()
{
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    CMultiLineDrawable *lines = streamline ? streamline->GetStreamlineDrawable() : nullptr;
    if (!lines)
        return;
    const QList<int> rows = SelectedSeedRows();
    if (rows.size() == 1) {
        const qint64 id = streamline->GetSeedId(rows.first());
        const qint64 zoneId = id < 0 ? -1 : streamline->GetSeedZoneId(id);
        QComboBox *zones = m_form->m_pAddPointZoneCB;
        const QSignalBlocker blocker(zones);
        if (zoneId < 0) {
            // A seed without a zone leaves the combo blank rather than showing the zone of an
            // earlier selection.
            zones->setCurrentIndex(-1);
        } else {
            for (int position = 0; position < zones->count(); ++position) {
                if (GetZoneIdAt(position) == zoneId) {
                    zones->setCurrentIndex(position);
                    break;
                }
            }
        }
    }
    // Row numbers are used as line numbers, so the drawable's lines have to follow the order of
    // the seeds in the table.
    QSet<qint64> highlighted;
    highlighted.reserve(rows.size());
    for (const int row : rows)
        highlighted.insert(row);
    // Comparing first avoids a redraw when the highlighted set is unchanged.
    if (highlighted != lines->GetHighlightedLines()) {
        lines->SetHighlightedLines(highlighted);
        if (ISimulation *simulation = CurrentSimulation())
            simulation->RefreshItems();
    }
}

// ---------------------------------------------------------------- adding and removing

void CStreamlineDataDock::on_m_pAddSeedB_clicked()
{
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (IsRefreshing() || !streamline)
        return;
    // The cell field counts while it is shown, so text left in it is ignored after a switch to an
    // unstructured simulation. If it has text, the position field isn't read.
    const QString cellText =
        m_form->m_pAddPointIJK_E->isVisible() ? m_form->m_pAddPointIJK_E->text().trimmed() : QString();
    if (!cellText.isEmpty()) {
        DVector3D cell;
        // Named as the seed table names its columns: the labels alone are bare.
        if (!ReadVectorField(cellText, tr("Seed %1").arg(m_form->m_pAddPointIJK_T->text()), cell, false))
            return;
        const qint64 zoneId = GetZoneIdAt(m_form->m_pAddPointZoneCB->currentIndex());
        qint64 i = qint64(cell.x);
        qint64 j = qint64(cell.y);
        qint64 k = qint64(cell.z);
        DVector3D point;
        if (!ValidateSeedIJK(zoneId, i, j, k, point))
            return;
        {
            const CSimulationChange change(CurrentSimulation());
            // The indices are those ValidateSeedIJK left behind, which may be the nearest valid
            // cell instead of the one typed.
            streamline->AddSeedInZone(point, zoneId, IVector3D(i, j, k));
        }
        m_form->m_pAddPointIJK_E->clear();
        m_form->m_pAddPointE->clear();
        RefreshSeedTable();
        return;
    }
    DVector3D point;
    if (!ReadVectorField(m_form->m_pAddPointE->text(), tr("Seed (X,Y,Z)"), point, false))
        return;
    // A typed position outside the zones is refused outright, whereas a cell centre outside them
    // can still be accepted in ValidateSeedIJK. Without a structured simulation this check passes.
    if (!IsPointInsideAnyZone(point)) {
        Tell(CurrentSimulation(), PromptIcon_Warning, tr("Seed not added"),
             tr("(%1, %2, %3) is outside every zone \u2014 no cell contains this point, so it can't be integrated. "
                "Seed not added.")
                 .arg(point.x, 0, 'g', 6)
                 .arg(point.y, 0, 'g', 6)
                 .arg(point.z, 0, 'g', 6));
        return;
    }
    {
        const CSimulationChange change(CurrentSimulation());
        streamline->AddSeed(point);
    }
    m_form->m_pAddPointIJK_E->clear();
    m_form->m_pAddPointE->clear();
    RefreshSeedTable();
}

void CStreamlineDataDock::on_m_pRemoveSeedB_clicked()
{
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    const QList<int> rows = SelectedSeedRows();
    if (rows.isEmpty() || !streamline)
        return;
    const QVector<qint64> ids = streamline->GetSeedIds();
    QVector<qint64> removed;
    // Rows become ids before anything is removed, because a removal shifts the rows after it. With
    // ids 7, 8, 9 and rows 1 and 2 selected, 8 and 9 go; working by row, the second removal would
    // find no row 2.
    for (const int row : rows) {
        if (row >= 0 && row < ids.size())
            removed.append(ids.at(row));
    }
    {
        // One undo step, whether the button, Delete or Cut removes them. Each
        // removal announces a change; the dock refreshes once after all.
        const CSimulationChange change(CurrentSimulation());
        const QScopedValueRollback<bool> batch(m_removingSeeds, true);
        // Cleared before the loop, so that a leftover mark from earlier doesn't cause a refresh.
        m_changedWhileRemoving = false;
        for (const qint64 id : qAsConst(removed))
            streamline->RemoveSeed(id);
    }
    // Tested after the block has closed both scopes, so Refresh runs with m_removingSeeds restored
    // and outside the change.
    if (m_changedWhileRemoving) {
        m_changedWhileRemoving = false;
        Refresh();
    }
    RefreshSeedTable();
}

void CStreamlineDataDock::on_m_pShowSeedsCB_toggled(bool on)
{
    EditStreamline([on](CStreamlineSelectable &s) {
        s.SetShowSeeds(on);
        s.RefreshSeedDrawable();
    });
}

void CStreamlineDataDock::on_m_pSeedSizeSB_valueChanged(double value)
{
    EditStreamline([value](CStreamlineSelectable &s) { s.SetSeedSphereScale(value); });
}

// ---------------------------------------------------------------- clipboard

void CStreamlineDataDock::copySelectedSeeds()
{
    const QList<int> rows = SelectedSeedRows();
    if (rows.isEmpty())
        return;
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    const QVector<qint64> ids = streamline ? streamline->GetSeedIds() : QVector<qint64>();
    QStringList lines;
    lines.reserve(rows.size());
    for (const int row : rows) {
        DVector3D point;
        IVector3D cell(-1, -1, -1);
        // A row beyond the seeds still gives a line, with a default point and cell (-1, -1, -1).
        // Without a streamline the id list is empty, so the null pointer isn't used.
        if (row < ids.size()) {
            point = streamline->GetSeedPoint(ids.at(row));
            cell = streamline->GetSeedIJK(ids.at(row));
        }
        lines.append(StreamlineSeedText::FormatSeedLine(point, cell));
    }
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')), QClipboard::Clipboard);
}

void CStreamlineDataDock::cutSelectedSeeds()
{
    if (SelectedSeedRows().isEmpty())
        return;
    // Copying comes first, since it reads the selected rows that the removal then takes away.
    copySelectedSeeds();
    on_m_pRemoveSeedB_clicked();
}

void CStreamlineDataDock::pasteSeedsFromClipboard()
{
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (!streamline || text.isEmpty())
        return;
    const QVector<DVector3D> points = StreamlineSeedText::ParseSeedLines(text);
    // A paste is a generator like any other: the guard sees what was
    // pasted before any of it is located.
    if (!ConfirmSeedCount(points.size()))
        return;
    ISimulation *simulation = CurrentSimulation();
    const CSeedLocator locator(simulation, GetCurrent().viewerId);
    QVector<DVector3D> accepted;
    accepted.reserve(points.size());
    QStringList rejected;
    // The reported number is n + 1, counted over the parsed entries and not over the lines of the
    // clipboard text.
    for (int n = 0; n < points.size(); ++n) {
        const DVector3D &point = points.at(n);
        if (locator.IsInside(point))
            accepted.append(point);
        else
            rejected.append(QStringLiteral("  \u2022 Pasted entry %1: %2").arg(n + 1).arg(SeedPointText(point)));
    }
    // Reported before the check for an empty result, so a paste that adds nothing still tells the
    // user why.
    if (!rejected.isEmpty()) {
        Tell(simulation, PromptIcon_Information, tr("Some seeds skipped"),
             tr("%1 of %2 pasted seeds were outside every zone and not added (no cell contains them, so they can't "
                "be integrated):\n\n")
                     .arg(rejected.size())
                     .arg(points.size()) +
                 ListedSeedLines(rejected));
    }
    if (accepted.isEmpty())
        return;
    {
        const CSimulationChange change(simulation);
        streamline->AddSeeds(accepted);
    }
    RefreshSeedTable();
}

// Reports the seeds outside every zone and leaves them in place. It tests each point afresh
// instead of using m_outsideSeeds, so it doesn't depend on the table having been filled. Seeds are
// numbered from 1 in table order, so row 0 is called Seed 1. An unstructured simulation gives no
// warning, as IsInside accepts all its points.
void CStreamlineDataDock::WarnInvalidSeeds()
{
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline)
        return;
    ISimulation *simulation = CurrentSimulation();
    const CSeedLocator locator(simulation, GetCurrent().viewerId);
    const QVector<qint64> ids = streamline->GetSeedIds();
    QStringList outside;
    for (int row = 0; row < ids.size(); ++row) {
        const DVector3D point = streamline->GetSeedPoint(ids.at(row));
        if (!locator.IsInside(point))
            outside.append(QStringLiteral("  \u2022 Seed %1: %2").arg(row + 1).arg(SeedPointText(point)));
    }
    if (outside.isEmpty())
        return;
    Tell(simulation, PromptIcon_Warning, tr("Invalid seeds in loaded display"),
         tr("%1 of %2 seeds are outside every zone \u2014 no cell contains them, so they can't be integrated. They "
            "appear with no IJK in the seed table. Remove them or move them into the grid before integrating:\n\n")
                 .arg(outside.size())
                 .arg(ids.size()) +
             ListedSeedLines(outside));
}
