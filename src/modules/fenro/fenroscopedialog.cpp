/*
 * Builds the tree from which the user picks parameters for one output, table or log entry. SetUp
 * first chooses the parameter lists and the lookup that fit the entry's kind, then walks the help
 * sections in order and adds leaves for each section that applies. Each group of leaves carries a
 * scope of section, block and boundary, with the any-scope value in the places that do not apply.
 * That same scope is used to ask the solver record which parameters are already chosen.
 */
#include "modules/fenro/fenroscopedialog.h"

#include "core/item.h"
#include "frame/simulationmanager.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/model/fenrohelpcatalogue.h"

#include <QIcon>
#include <QTreeWidgetItem>

namespace
{
constexpr qint64 kFenroScopeAny = CFenroSolver::kAnyScope;

// The blocks that stand as block id of a scope of the section in scopes, in
// block order; every block when none does.
QVector<qint64> FenroScopeCandidates(const QVector<qint64> &blocks, const QVector<IVector3D> &scopes, int section)
{
    QVector<qint64> named;
    for (const IVector3D &scope : scopes) {
        if (scope.x == section && scope.y != kFenroScopeAny)
            named.append(scope.y);
    }
    if (named.isEmpty())
        return blocks;
    // Walking blocks instead of named keeps the block order and drops repeated or unknown ids:
    // blocks 1, 2, 3 with named 3, 1, 3, 9 give 1, 3. If none of the named ids is in blocks, the
    // result is empty, not every block.
    QVector<qint64> candidates;
    for (qint64 block : blocks) {
        if (named.contains(block))
            candidates.append(block);
    }
    return candidates;
}
} // namespace

CFenroScopeDialog::CFenroScopeDialog(QWidget *parent) : CUnsScopeDialog(QStringLiteral("CFenroScopeDialog"), parent)
{
}

void CFenroScopeDialog::SetUp(qint64 simulationId, qint64 entryIndex, int entryKind, const QVector<IVector3D> &scopes)
{
    const auto *simulation =
        dynamic_cast<const CFenroSimulation *>(CSimulationManager::Instance()->GetSimulation(simulationId));
    if (!simulation)
        return;
    const CFenroSolver &solver = simulation->GetSolver();
    // Output and table entries draw on the same plot parameters; the log parameters are the
    // fallback for every other kind.
    const bool plot = entryKind == EntryKind_Output || entryKind == EntryKind_Table;
    const auto names = plot ? GetFenroPlotKeywords : GetFenroLogKeywords;
    const auto descriptions = plot ? GetFenroPlotDescriptions : GetFenroLogDescriptions;
    // Reads the current choices from the list that belongs to the entry's kind. The cases must
    // agree with the choice of names above, or leaves would be compared with another kind's
    // choices.
    const auto chosen = [&solver, entryIndex, entryKind](const IVector3D &scope) {
        switch (entryKind) {
        case EntryKind_Output:
            return solver.GetOutputParametersInScope(entryIndex, scope);
        case EntryKind_Table:
            return solver.GetTableParametersInScope(entryIndex, scope);
        default:
            return solver.GetLogParametersInScope(entryIndex, scope);
        }
    };

    BeginTree(QIcon(entryKind == EntryKind_Output ? QStringLiteral(":/Icons/save.png")
                                                  : QStringLiteral(":/Icons/log.png")));

    // Only the first scope decides the section; later scopes matter only through their block ids.
    const qint64 filter = scopes.isEmpty() ? kFenroScopeAny : scopes.first().x;
    const QVector<qint64> blocks = simulation->GetItemIdsOfKind(0);
    // The boundary section works on this shorter list, so a block without a BC sub-pack gets no
    // empty branch there.
    QVector<qint64> blocksWithBoundaries;
    for (qint64 block : blocks) {
        if (!simulation->GetItem(block, -1)->GetSubPackIds(QStringLiteral("BC")).isEmpty())
            blocksWithBoundaries.append(block);
    }
    const auto fullName = [simulation](qint64 block) { return simulation->GetItem(block, -1)->GetFullName(); };
    const QStringList sectionNames = GetFenroHelpSectionDisplayNames();

    for (int section = 0; section < FenroHelpSection_Count; ++section) {
        if (filter != kFenroScopeAny && filter != section)
            continue;
        const QStringList &sectionParameters = names(section);
        const QStringList &sectionDescriptions = descriptions(section);
        if (sectionParameters.isEmpty())
            continue;
        if (section == FenroHelpSection_Blocks && blocks.isEmpty())
            continue;
        if (section == FenroHelpSection_BoundaryCondition && blocksWithBoundaries.isEmpty())
            continue;
        const QIcon icon = GetFenroHelpSectionIcon(section);

        QTreeWidgetItem *header = nullptr;
        if (filter == kFenroScopeAny) {
            // A lone block gives the header its own name, because no block branch is added below
            // it in that case.
            const QString caption = section == FenroHelpSection_Blocks && blocks.size() == 1
                                        ? fullName(blocks.first())
                                        : sectionNames.value(section);
            header = AddBranch(nullptr, caption, icon);
        }
        // Branches made at top level carry the section's icon.
        const QIcon topIcon = header ? QIcon() : icon;

        if (section == FenroHelpSection_Blocks) {
            const QVector<qint64> candidates = FenroScopeCandidates(blocks, scopes, section);
            for (qint64 block : candidates) {
                // Block branches appear only when there is a choice. With one candidate the leaves
                // go straight under the header, or under a null parent when a filter left out the
                // header.
                QTreeWidgetItem *parent = candidates.size() > 1 ? AddBranch(header, fullName(block), topIcon) : header;
                const IVector3D scope(section, block, kFenroScopeAny);
                AddLeaves(parent, sectionParameters, sectionDescriptions, scope, chosen(scope));
            }
        } else if (section == FenroHelpSection_BoundaryCondition) {
            const QVector<qint64> candidates = FenroScopeCandidates(blocksWithBoundaries, scopes, section);
            for (qint64 block : candidates) {
                const CItem *item = simulation->GetItem(block, -1);
                QTreeWidgetItem *parent = candidates.size() > 1 ? AddBranch(header, item->GetFullName(), topIcon)
                                                                : header;
                // Boundaries get a branch even when there is just one, since their name appears
                // nowhere else in the tree.
                for (qint64 boundary : item->GetSubPackIds(QStringLiteral("BC"))) {
                    const QString name = item->GetString(QStringLiteral("BC.%1.Name").arg(boundary), QString());
                    QTreeWidgetItem *boundaryItem = AddBranch(parent, name, topIcon);
                    const IVector3D scope(section, block, boundary);
                    AddLeaves(boundaryItem, sectionParameters, sectionDescriptions, scope, chosen(scope));
                }
            }
        } else {
            // The remaining sections belong to the whole simulation, so neither a block nor a
            // boundary is named.
            const IVector3D scope(section, kFenroScopeAny, kFenroScopeAny);
            AddLeaves(header, sectionParameters, sectionDescriptions, scope, chosen(scope));
        }
    }
    EndTree();
}
