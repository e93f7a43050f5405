/*
 * Builds the tree from which parameter and scope pairs are picked for a log, output or table
 * entry. ScopeKindOf turns the entry kind into an icon, two help list functions and the solver
 * getter of the pairs already chosen, so one loop in BuildTree serves the three kinds. For a
 * section it first collects the parent branches with their scopes, then hangs the same parameter
 * leaves under each parent. An unknown simulation or kind ends before the tree is begun.
 */
#include "modules/dorva/dorvascopedialog.h"

#include "core/item.h"
#include "frame/simulationmanager.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/model/dorvahelplists.h"
#include "modules/dorva/model/dorvasections.h"

#include <QIcon>
#include <QTreeWidgetItem>

namespace
{
// What one entry kind offers and how it reads the pairs already chosen.
struct SScopeKind
{
    QString icon;
    const QStringList &(*names)(int section) = nullptr;
    const QStringList &(*descriptions)(int section) = nullptr;
    QStringList (CDorvaSolver::*chosen)(int index, const IVector3D &scope) const = nullptr;
};

// False for an unknown kind leaves the function pointers null, so the caller must stop there.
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
} // namespace

CDorvaScopeDialog::CDorvaScopeDialog(QWidget *parent) : CUnsScopeDialog(QStringLiteral("CDorvaScopeDialog"), parent)
{
}

void CDorvaScopeDialog::BuildTree(qint64 simulationId, qint64 entryIndex, int entryKind)
{
    auto *simulation = dynamic_cast<CDorvaSimulation *>(CSimulationManager::Instance()->GetSimulation(simulationId));
    SScopeKind kind;
    if (!simulation || !ScopeKindOf(entryKind, kind))
        return;
    const CDorvaSolver &solver = simulation->GetSolver();
    const int index = static_cast<int>(entryIndex);

    BeginTree(QIcon(kind.icon));

    QList<CItem *> blocks;
    // Null entries are dropped once here, so the loops below use a block without testing it.
    for (CItem *block : simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind)) {
        if (block)
            blocks.append(block);
    }
    QList<CItem *> blocksWithBoundaries;
    for (CItem *block : blocks) {
        // Blocks without boundary conditions are kept apart, or they would stand as empty branches
        // in the boundary section.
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

        // A single block takes the place of the section caption and carries the leaves itself.
        // With two blocks the branch has the section's name and each block gets a branch below it.
        const QString caption = section == DorvaSection_Blocks && blocks.size() == 1
                                    ? blocks.first()->GetFullName()
                                    : sectionNames.value(section);
        QTreeWidgetItem *sectionItem = AddBranch(nullptr, caption, GetDorvaSectionIcon(section));

        // The parents of the leaves and their scopes.
        QList<QPair<QTreeWidgetItem *, IVector3D>> scopes;
        if (section == DorvaSection_Blocks) {
            for (CItem *block : blocks) {
                QTreeWidgetItem *parent =
                    blocks.size() > 1 ? AddBranch(sectionItem, block->GetFullName(), QIcon()) : sectionItem;
                // A scope is section, item id, boundary id; kAnyScope fills the part that a block
                // scope does not use.
                scopes.append({parent, IVector3D(section, block->GetItemId(), CDorvaSolver::kAnyScope)});
            }
        } else if (section == DorvaSection_BoundaryCondition) {
            for (CItem *block : blocksWithBoundaries) {
                QTreeWidgetItem *blockItem = blocksWithBoundaries.size() > 1
                                                 ? AddBranch(sectionItem, block->GetFullName(), QIcon())
                                                 : sectionItem;
                // A boundary gets its own branch even when it is the only one, while a lone block
                // does not.
                for (qint64 boundary : block->GetSubPackIds(QStringLiteral("BC"))) {
                    const QString name = block->GetString(QStringLiteral("BC.%1.Name").arg(boundary), QString());
                    scopes.append(
                        {AddBranch(blockItem, name, QIcon()), IVector3D(section, block->GetItemId(), boundary)});
                }
            }
        } else {
            scopes.append({sectionItem, IVector3D(section, CDorvaSolver::kAnyScope, CDorvaSolver::kAnyScope)});
        }

        // The getter is asked once per scope, so a pair chosen for one block is not checked under
        // another.
        for (const auto &scope : scopes)
            AddLeaves(scope.first, names, descriptions, scope.second, (solver.*kind.chosen)(index, scope.second));
    }
    EndTree();
}
