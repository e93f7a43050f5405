#include "modules/dorva/dorvascopedialog.h"

#include "ui_dorvascopedialog.h"

#include "core/item.h"
#include "frame/simulationmanager.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/model/dorvahelplists.h"
#include "modules/dorva/model/dorvasections.h"

#include <QIcon>
#include <QSet>
#include <QTreeWidgetItem>

namespace
{
constexpr Qt::ItemFlags kScopeBranchFlags =
    Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsAutoTristate;
constexpr Qt::ItemFlags kScopeLeafFlags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

// What one entry kind offers and how it reads the pairs already chosen.
struct SScopeKind
{
    QString icon;
    const QStringList &(*names)(int section) = nullptr;
    const QStringList &(*descriptions)(int section) = nullptr;
    QStringList (CDorvaSolver::*chosen)(int index, const IVector3D &scope) const = nullptr;
};

bool ScopeKindOf(int entryKind, SScopeKind &kind)
{
    switch (entryKind) {
    case CDorvaScopeDialog::EntryKind_Output:
        kind = {QStringLiteral(":/Icons/save.png"), GetDorvaPlotParameterNames, GetDorvaPlotParameterDescriptions,
                &CDorvaSolver::GetOutputParametersInScope};
        return true;
    case CDorvaScopeDialog::EntryKind_Log:
        kind = {QStringLiteral(":/Icons/log.png"), GetDorvaLogParameterNames, GetDorvaLogParameterDescriptions,
                &CDorvaSolver::GetLogParametersInScope};
        return true;
    case CDorvaScopeDialog::EntryKind_Table:
        kind = {QStringLiteral(":/Icons/log.png"), GetDorvaPlotParameterNames, GetDorvaPlotParameterDescriptions,
                &CDorvaSolver::GetTableParametersInScope};
        return true;
    default:
        return false;
    }
}

QTreeWidgetItem *NewBranch(QTreeWidgetItem *parent, const QString &text)
{
    auto *item = new QTreeWidgetItem(parent, QStringList{text});
    item->setFlags(kScopeBranchFlags);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

QTreeWidgetItem *TopLevelOf(QTreeWidgetItem *item)
{
    while (item->parent())
        item = item->parent();
    return item;
}
} // namespace

CDorvaScopeDialog::CDorvaScopeDialog(QWidget *parent) : QDialog(parent), m_ui(new Ui::CDorvaScopeDialog)
{
    m_ui->setupUi(this);
}

CDorvaScopeDialog::~CDorvaScopeDialog() = default;

void CDorvaScopeDialog::BuildTree(qint64 simulationId, qint64 entryIndex, int entryKind)
{
    auto *simulation = dynamic_cast<CDorvaSimulation *>(CSimulationManager::Instance()->GetSimulation(simulationId));
    SScopeKind kind;
    if (!simulation || !ScopeKindOf(entryKind, kind))
        return;
    const CDorvaSolver &solver = simulation->GetSolver();
    const int index = static_cast<int>(entryIndex);

    setWindowIcon(QIcon(kind.icon));
    m_updating = true;
    m_ui->m_pDataTree->clear();
    m_leafItems.clear();
    m_leafScopes.clear();

    QList<CItem *> blocks;
    for (CItem *block : simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind)) {
        if (block)
            blocks.append(block);
    }
    QList<CItem *> blocksWithBoundaries;
    for (CItem *block : blocks) {
        if (!block->GetSubPackIds(QStringLiteral("BC")).isEmpty())
            blocksWithBoundaries.append(block);
    }

    const QStringList sectionNames = GetDorvaSectionNames();
    for (int section = 0; section < DorvaSection_Count; ++section) {
        const QStringList &names = kind.names(section);
        const QStringList &descriptions = kind.descriptions(section);
        if (names.isEmpty())
            continue;
        if (section == DorvaSection_Blocks && blocks.isEmpty())
            continue;
        if (section == DorvaSection_BoundaryCondition && blocksWithBoundaries.isEmpty())
            continue;

        const QString caption = section == DorvaSection_Blocks && blocks.size() == 1
                                    ? blocks.first()->GetFullName()
                                    : sectionNames.value(section);
        auto *sectionItem = new QTreeWidgetItem(m_ui->m_pDataTree, QStringList{caption});
        sectionItem->setIcon(0, GetDorvaSectionIcon(section));
        sectionItem->setFlags(kScopeBranchFlags);
        sectionItem->setCheckState(0, Qt::Unchecked);

        // The parents of the leaves and their scopes.
        QList<QPair<QTreeWidgetItem *, IVector3D>> scopes;
        if (section == DorvaSection_Blocks) {
            for (CItem *block : blocks) {
                QTreeWidgetItem *parent =
                    blocks.size() > 1 ? NewBranch(sectionItem, block->GetFullName()) : sectionItem;
                scopes.append({parent, IVector3D(section, block->GetItemId(), CDorvaSolver::kAnyScope)});
            }
        } else if (section == DorvaSection_BoundaryCondition) {
            for (CItem *block : blocksWithBoundaries) {
                QTreeWidgetItem *blockItem =
                    blocksWithBoundaries.size() > 1 ? NewBranch(sectionItem, block->GetFullName()) : sectionItem;
                for (qint64 boundary : block->GetSubPackIds(QStringLiteral("BC"))) {
                    const QString name = block->GetString(QStringLiteral("BC.%1.Name").arg(boundary), QString());
                    scopes.append({NewBranch(blockItem, name), IVector3D(section, block->GetItemId(), boundary)});
                }
            }
        } else {
            scopes.append({sectionItem, IVector3D(section, CDorvaSolver::kAnyScope, CDorvaSolver::kAnyScope)});
        }

        for (const auto &scope : scopes) {
            const QStringList chosen = (solver.*kind.chosen)(index, scope.second);
            for (int i = 0; i < names.size(); ++i) {
                auto *leaf = new QTreeWidgetItem(scope.first, QStringList{names.at(i), descriptions.value(i)});
                leaf->setFlags(kScopeLeafFlags);
                leaf->setCheckState(0, chosen.contains(names.at(i)) ? Qt::Checked : Qt::Unchecked);
                m_leafItems.append(leaf);
                m_leafScopes.append(scope.second);
            }
        }
    }

    const QString filter = m_ui->m_pFilterE->text();
    for (int i = 0; i < m_ui->m_pDataTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_ui->m_pDataTree->topLevelItem(i);
        RecomputeCheckStates(top);
        ApplyFilter(top, filter);
    }
    m_ui->m_pDataTree->expandAll();
    m_ui->m_pDataTree->resizeColumnToContents(0);
    m_updating = false;
}

void CDorvaScopeDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CDorvaScopeDialog::on_m_pOKB_clicked()
{
    m_parameterList.clear();
    m_scopeInfoList.clear();
    for (int i = m_leafItems.size() - 1; i >= 0; --i) {
        if (m_leafItems.at(i)->checkState(0) != Qt::Checked)
            continue;
        m_parameterList.append(m_leafItems.at(i)->text(0));
        m_scopeInfoList.append(m_leafScopes.at(i));
    }
    accept();
}

void CDorvaScopeDialog::on_m_pDataTree_itemClicked(QTreeWidgetItem *item, int column)
{
    if (!item || column != 0 || m_updating)
        return;
    m_updating = true;
    const Qt::CheckState state = item->checkState(0);
    SetSubtreeState(item, state == Qt::Unchecked ? Qt::Unchecked : Qt::Checked);
    if (item->parent())
        RecomputeCheckStates(TopLevelOf(item));
    m_updating = false;
}

void CDorvaScopeDialog::on_m_pFilterE_textChanged(const QString &text)
{
    for (int i = 0; i < m_ui->m_pDataTree->topLevelItemCount(); ++i)
        ApplyFilter(m_ui->m_pDataTree->topLevelItem(i), text);
}

void CDorvaScopeDialog::on_m_pCheckB_clicked()
{
    CheckSelected(Qt::Checked);
}

void CDorvaScopeDialog::on_m_pUncheckB_clicked()
{
    CheckSelected(Qt::Unchecked);
}

void CDorvaScopeDialog::RecomputeCheckStates(QTreeWidgetItem *item)
{
    const int count = item->childCount();
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i)
        RecomputeCheckStates(item->child(i));
    Qt::CheckState common = item->child(0)->checkState(0);
    for (int i = 1; i < count && common != Qt::PartiallyChecked; ++i) {
        if (item->child(i)->checkState(0) != common)
            common = Qt::PartiallyChecked;
    }
    const bool wasUpdating = m_updating;
    m_updating = true;
    if (item->checkState(0) != common)
        item->setCheckState(0, common);
    m_updating = wasUpdating;
}

void CDorvaScopeDialog::SetSubtreeState(QTreeWidgetItem *item, Qt::CheckState state)
{
    const bool wasUpdating = m_updating;
    m_updating = true;
    item->setCheckState(0, state);
    for (int i = 0; i < item->childCount(); ++i)
        SetSubtreeState(item->child(i), state);
    m_updating = wasUpdating;
}

void CDorvaScopeDialog::CheckSelected(Qt::CheckState state)
{
    QList<QTreeWidgetItem *> ancestors;
    for (QTreeWidgetItem *item : m_ui->m_pDataTree->selectedItems()) {
        if (item->checkState(0) == state)
            continue;
        SetSubtreeState(item, state);
        if (item->parent() && !ancestors.contains(TopLevelOf(item)))
            ancestors.append(TopLevelOf(item));
    }
    for (QTreeWidgetItem *ancestor : ancestors)
        RecomputeCheckStates(ancestor);
}

bool CDorvaScopeDialog::ApplyFilter(QTreeWidgetItem *item, const QString &text)
{
    bool visible = text.isEmpty() || item->text(0).contains(text, Qt::CaseInsensitive) ||
                   item->text(1).contains(text, Qt::CaseInsensitive);
    for (int i = 0; i < item->childCount(); ++i) {
        if (ApplyFilter(item->child(i), text))
            visible = true;
    }
    item->setHidden(!visible);
    return visible;
}
