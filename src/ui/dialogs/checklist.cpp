/*
 * Fills a tree with selectables grouped under kind rows, or with plain texts, and turns the rows
 * picked into a list of ids. A fill starts with BeginFill, which empties the tree and its lists;
 * the kind fills then hand their groups to FillKinds, while SetTexts adds its rows itself.
 * m_rowIds and m_rowItems run in parallel, as do m_kindIds and m_kindItems, so an index found in
 * one serves the other. m_busy marks changes made by the code, so that the itemChanged slot acts
 * only on the user's ticks.
 */
#include "ui/dialogs/checklist.h"

#include "ui_checklist.h"

#include "core/simulation.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"

#include <QScopedValueRollback>
#include <QSet>
#include <QSettings>

#include <algorithm>

namespace
{
const QString kCheckListGeometryKey = QStringLiteral("checklistwindowgeometry");
const int kDefaultColumnWidth = 150;

QString ColumnKey(int column)
{
    return QStringLiteral("checklistcolumn%1").arg(column);
}

const QString kCheckListOrganisation = QStringLiteral("QUELTA");
const QString kCheckListApplication = QStringLiteral("VORNA");

// Disabled rows keep the state they were given: neither their kind row nor
// Check and Uncheck toggle them.
bool CanToggle(const QTreeWidgetItem *row)
{
    return row->flags().testFlag(Qt::ItemIsEnabled);
}

// Every text the selectable fills, in one row text: the texts past the first
// tell apart rows that share it (the six faces of one block), and the filter
// finds them.
QString RowText(const ISelectable &selectable)
{
    QStringList texts;
    for (qint64 column = 0; column < selectable.GetColumnCount(); ++column) {
        // Blank columns are dropped before joining, so they leave no double spaces: "Block 1", ""
        // and "x min" give "Block 1 x min".
        const QString text = selectable.GetColumnText(column).trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts.join(QLatin1Char(' '));
}

// Kind rows and text rows cannot be selected.
Qt::ItemFlags UnselectableRowFlags(bool checkable)
{
    return checkable ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::ItemFlags(Qt::ItemIsEnabled);
}
} // namespace

CCheckList::CCheckList(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::CCheckList>())
{
    m_ui->setupUi(this);

    QSettings settings(QSettings::UserScope, kCheckListOrganisation, kCheckListApplication);
    // Without a stored geometry the present one is the fallback, so the first run keeps what the
    // form has set up.
    restoreGeometry(settings.value(kCheckListGeometryKey, saveGeometry()).toByteArray());
    QTreeWidget *tree = m_ui->m_pTreeWidget;
    for (int column = 0; column < tree->columnCount(); ++column)
        tree->setColumnWidth(column, settings.value(ColumnKey(column), kDefaultColumnWidth).toInt());
}

CCheckList::~CCheckList()
{
    // Written on destruction, whether the dialog was accepted or not. The widgets can still be
    // read here, since m_ui is released only after the destructor's body.
    QSettings settings(QSettings::UserScope, kCheckListOrganisation, kCheckListApplication);
    settings.setValue(kCheckListGeometryKey, saveGeometry());
    const QTreeWidget *tree = m_ui->m_pTreeWidget;
    for (int column = 0; column < tree->columnCount(); ++column)
        settings.setValue(ColumnKey(column), tree->columnWidth(column));
}

void CCheckList::SetItems(bool checkable, qint64 simulationId, qint64 viewerId, const QString &headline,
                          const QVector<qint64> &masks, const QVector<qint64> &checkedIds,
                          const QVector<qint64> &disabledIds)
{
    // Has to come before the loop: SelectablesOfKind reads the simulation and viewer ids that
    // BeginFill stores.
    BeginFill(checkable, simulationId, viewerId, headline);
    QVector<SKind> kinds;
    for (const qint64 mask : masks)
        kinds.append({mask, SelectablesOfKind(mask)});
    FillKinds(kinds, checkedIds, disabledIds);
}

void CCheckList::SetSelectablesOfKinds(bool checkable, qint64 simulationId, qint64 viewerId,
                                       const QString &headline, const QVector<qint64> &masks,
                                       const QVector<qint64> &checkedIds, const QVector<qint64> &disabledIds)
{
    const CSelectableManager *manager = CSelectableManager::Instance();
    SelectableList collected;
    QSet<const ISelectable *> seen;
    for (const qint64 mask : masks) {
        // Overlapping masks must not list a selectable twice.
        for (ISelectable *s : manager->GetSelectables(viewerId, simulationId, mask, true)) {
            if (!seen.contains(s)) {
                seen.insert(s);
                collected.append(s);
            }
        }
    }
    SetSelectables(checkable, simulationId, viewerId, headline, collected, checkedIds, disabledIds);
}

void CCheckList::SetSelectables(bool checkable, qint64 simulationId, qint64 viewerId, const QString &headline,
                                const SelectableList &selectables, const QVector<qint64> &checkedIds,
                                const QVector<qint64> &disabledIds)
{
    BeginFill(checkable, simulationId, viewerId, headline);
    QVector<qint64> masks;
    for (const qint64 mask : CSelectableManager::GetDistinctMasks(selectables)) {
        // Masks of 0 and below form no group of their own.
        if (mask > 0)
            masks.append(mask);
    }
    // Sorting fixes the order of the kind rows, whatever order the distinct masks come in.
    std::sort(masks.begin(), masks.end());
    QVector<SKind> kinds;
    for (const qint64 mask : qAsConst(masks))
        kinds.append({mask, CSelectableManager::FilterByMask(selectables, mask)});
    FillKinds(kinds, checkedIds, disabledIds);
}

void CCheckList::SetCoordinateSurfaceItems(const ISelectable &surface)
{
    setWindowTitle(QStringLiteral("Modify Coordinate Surface"));
    BeginFill(true, surface.GetSimulationId(), surface.GetViewerId(), QStringLiteral("Select items to intersect"));

    QVector<SKind> kinds;
    // Without a module the list of kinds stays empty, and so does the tree.
    if (const IModuleInterface *module = Module()) {
        for (const qint64 mask : module->GetIntersectionKinds(m_simulationId)) {
            SKind kind{mask, {}};
            for (ISelectable *s : SelectablesOfKind(mask)) {
                // A kind in which nothing supports a plane intersection ends up empty, and
                // FillKinds then gives it no row.
                if (s->SupportsPlaneIntersection())
                    kind.selectables.append(s);
            }
            kinds.append(kind);
        }
    }
    FillKinds(kinds, surface.GetIntersectedItems(), QVector<qint64>());
}

void CCheckList::SetTexts(bool checkable, const QStringList &texts, const QVector<bool> &checkStates,
                          const QString &headline)
{
    // Covers the whole fill. BeginFill has a guard of its own, but that one restores the value it
    // found, which is true here, so the rows added below stay covered.
    QScopedValueRollback<bool> busy(m_busy, true);
    BeginFill(checkable, -1, -1, headline);
    for (int i = 0; i < texts.size(); ++i) {
        auto *row = new QTreeWidgetItem(QStringList{texts.at(i)});
        row->setFlags(UnselectableRowFlags(checkable));
        if (checkable)
            row->setCheckState(0, checkStates.value(i, true) ? Qt::Checked : Qt::Unchecked);
        m_ui->m_pTreeWidget->addTopLevelItem(row);
        m_rowIds.append(i);
        m_rowItems.append(row);
    }
    // The filter's text outlives a refill, so the new rows are matched against it at once.
    on_m_pFilterE_textChanged(m_ui->m_pFilterE->text());
}

void CCheckList::BeginFill(bool checkable, qint64 simulationId, qint64 viewerId, const QString &headline)
{
    QScopedValueRollback<bool> busy(m_busy, true);
    m_checkable = checkable;
    m_simulationId = simulationId;
    m_viewerId = viewerId;
    m_ui->m_pHeadlineT->setText(headline);
    m_ui->m_pCheckB->setVisible(checkable);
    m_ui->m_pUncheckB->setVisible(checkable);
    // Clearing the tree deletes its items, so the lists of item pointers must be emptied along
    // with it or they would dangle.
    m_ui->m_pTreeWidget->clear();
    m_rowIds.clear();
    m_rowItems.clear();
    m_kindIds.clear();
    m_kindItems.clear();
}

void CCheckList::FillKinds(const QVector<SKind> &kinds, const QVector<qint64> &checkedIds,
                           const QVector<qint64> &disabledIds)
{
    QScopedValueRollback<bool> busy(m_busy, true);
    const IModuleInterface *module = Module();
    QTreeWidget *tree = m_ui->m_pTreeWidget;
    const QSet<qint64> checked(checkedIds.cbegin(), checkedIds.cend());
    const QSet<qint64> disabled(disabledIds.cbegin(), disabledIds.cend());
    for (const SKind &kind : kinds) {
        // An empty kind is skipped before anything is appended, so a kind index counts only the
        // kinds shown and can differ from the position in kinds.
        if (kind.selectables.isEmpty())
            continue;
        auto *kindRow = new QTreeWidgetItem(QStringList{KindName(kind.mask)});
        kindRow->setFlags(UnselectableRowFlags(m_checkable));
        if (module)
            kindRow->setIcon(0, module->GetCategoryIcon(kind.mask));
        if (m_checkable)
            kindRow->setCheckState(0, Qt::Unchecked);
        tree->addTopLevelItem(kindRow);
        m_kindIds.append(kind.mask);
        m_kindItems.append(kindRow);

        SelectableList ordered = kind.selectables;
        // Stable, so that selectables of equal item order stay in the order they were given.
        std::stable_sort(ordered.begin(), ordered.end(), [](const ISelectable *a, const ISelectable *b) {
            return a->GetItemOrder() < b->GetItemOrder();
        });
        for (const ISelectable *s : qAsConst(ordered)) {
            const qint64 id = s->GetSelectableId();
            AddSelectableRow(kindRow, *s, checked.contains(id), disabled.contains(id));
        }
        // The kind row just appended is the last one. It is counted only now because its tick and
        // its numbers come from its children; in a list without ticks the call returns at once and
        // the row keeps its bare name.
        UpdateKindRow(m_kindItems.size() - 1);
    }
    tree->expandAll();
    on_m_pFilterE_textChanged(m_ui->m_pFilterE->text());
}

void CCheckList::AddSelectableRow(QTreeWidgetItem *kindRow, const ISelectable &selectable, bool checked,
                                  bool disabled)
{
    auto *row = new QTreeWidgetItem(kindRow);
    // A disabled row is still listed and may start out ticked. Lacking the enabled flag, it can be
    // neither selected nor ticked by the user.
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    if (m_checkable)
        flags |= Qt::ItemIsUserCheckable;
    if (!disabled)
        flags |= Qt::ItemIsEnabled;
    row->setFlags(flags);
    if (m_checkable)
        row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    row->setText(0, RowText(selectable));
    // Both lists must grow together, since OK finds a row's id by the row's index.
    m_rowIds.append(selectable.GetSelectableId());
    m_rowItems.append(row);
}

void CCheckList::UpdateKindRow(int kindIndex)
{
    if (!m_checkable)
        return;
    // Setting the tick and the text raises itemChanged; without the guard the slot would take that
    // for a user's tick and pass the state on to the children.
    QScopedValueRollback<bool> busy(m_busy, true);
    QTreeWidgetItem *kindRow = m_kindItems.at(kindIndex);
    const int count = kindRow->childCount();
    int checked = 0;
    for (int i = 0; i < count; ++i) {
        if (kindRow->child(i)->checkState(0) == Qt::Checked)
            ++checked;
    }
    const QString name = KindName(m_kindIds.at(kindIndex));
    // The kind row's tick follows from its children: with three rows, none ticked gives an empty
    // box, two a partial tick and three a full one.
    if (checked == 0)
        kindRow->setCheckState(0, Qt::Unchecked);
    else if (checked == count)
        kindRow->setCheckState(0, Qt::Checked);
    else
        kindRow->setCheckState(0, Qt::PartiallyChecked);
    // One arg call with three strings fills the markers in a single pass, so a percent sign within
    // the name is not taken for a marker. Two of three ticked rows read "Name (2 / 3)".
    const QString counts = QStringLiteral("%1 (%2 / %3)").arg(name, QString::number(checked), QString::number(count));
    kindRow->setText(0, count == 0 ? name : counts);
}

void CCheckList::UpdateKindRows()
{
    for (int i = 0; i < m_kindItems.size(); ++i)
        UpdateKindRow(i);
}

void CCheckList::SetSelectedRowsState(Qt::CheckState state)
{
    {
        // Keeps the slot from recounting a kind row for every tick; UpdateKindRows does it once
        // after the loop.
        QScopedValueRollback<bool> busy(m_busy, true);
        for (QTreeWidgetItem *row : qAsConst(m_rowItems)) {
            // Text rows lack the selectable flag, so the Check and Uncheck buttons pass them by.
            if (row->isSelected() && row->flags().testFlag(Qt::ItemIsSelectable) && CanToggle(row))
                row->setCheckState(0, state);
        }
    }
    UpdateKindRows();
}

SelectableList CCheckList::SelectablesOfKind(qint64 mask) const
{
    SelectableList result;
    // The manager's answer for -1 includes selectables of no kind.
    for (ISelectable *s : CSelectableManager::Instance()->GetSelectables(m_viewerId, m_simulationId, mask, false)) {
        if (s->GetMask() > 0)
            result.append(s);
    }
    return result;
}

QString CCheckList::KindName(qint64 mask) const
{
    const IModuleInterface *module = Module();
    return module ? module->GetCategoryName(mask) : QString();
}

const IModuleInterface *CCheckList::Module() const
{
    // Null when there is no simulation under the stored id. KindName then answers an empty text,
    // and FillKinds leaves the icons out.
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    return simulation ? FindModuleById(GetModuleRegistry(), simulation->GetModuleId()) : nullptr;
}

void CCheckList::on_m_pFilterE_textChanged(const QString &text)
{
    // Only the rows below the kinds, or the text rows, are hidden. A kind row stays visible even
    // when nothing under it matches, and its numbers go on counting the hidden rows.
    for (QTreeWidgetItem *row : qAsConst(m_rowItems))
        row->setHidden(!text.isEmpty() && !row->text(0).contains(text, Qt::CaseInsensitive));
}

void CCheckList::on_m_pOKB_clicked()
{
    // Emptied first, so that a second OK on the same dialog does not add to the earlier answer.
    m_result.clear();
    for (int i = 0; i < m_rowItems.size(); ++i) {
        const QTreeWidgetItem *row = m_rowItems.at(i);
        // The tick alone decides in a checkable list: a ticked row is handed back even when it is
        // disabled or hidden by the filter. Kind rows are not in m_rowItems and so never yield an
        // id.
        if (m_checkable ? row->checkState(0) == Qt::Checked : row->isSelected())
            m_result.append(m_rowIds.at(i));
    }
    accept();
}

void CCheckList::on_m_pCancelB_clicked()
{
    reject();
}

void CCheckList::on_m_pTreeWidget_itemChanged(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (m_busy || !m_checkable)
        return;
    // The item is either a kind row, whose tick goes down to its children, or a row below one,
    // whose kind row needs a recount.
    int kindIndex = m_kindItems.indexOf(item);
    if (kindIndex >= 0) {
        QScopedValueRollback<bool> busy(m_busy, true);
        const Qt::CheckState state = item->checkState(0);
        // Rows hidden by the filter are toggled too, disabled ones are not. The recount below may
        // therefore change the tick the user has just set: ticking a kind of three rows, one of
        // them disabled and unticked, ends at 2 / 3 with a partial tick.
        for (int i = 0; i < item->childCount(); ++i) {
            if (CanToggle(item->child(i)))
                item->child(i)->setCheckState(0, state);
        }
    } else {
        // A text row has no parent, and a null pointer is not in the list, so the index stays -1
        // and nothing is recounted.
        kindIndex = m_kindItems.indexOf(item->parent());
    }
    if (kindIndex >= 0)
        UpdateKindRow(kindIndex);
}

void CCheckList::on_m_pCheckB_clicked()
{
    SetSelectedRowsState(Qt::Checked);
}

void CCheckList::on_m_pUncheckB_clicked()
{
    SetSelectedRowsState(Qt::Unchecked);
}
