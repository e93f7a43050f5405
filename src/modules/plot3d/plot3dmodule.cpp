/*
 * Builds the PLOT3D module's actions, menus and toolbar and keeps them in step with a simulation
 * and its selection. Initialize creates them, after which ShowUi and HideUi switch their
 * visibility and UpdateActions enables them from what is selected. ShowUi, UpdateActions and the
 * mask queries find the simulation through OwnSimulation, so an unknown id or one of another
 * module ends in a hidden interface or an empty list. One table, indexed by mask bit, ties the
 * mask actions, the category names and the category icons together.
 */
#include "modules/plot3d/plot3dmodule.h"

#include "core/selectableinterface.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3dsimulation.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace
{
// The mask actions in bit order: the action at index i stands for mask 2^i.
struct SMaskEntry
{
    // Kept untranslated here, like groupName; Initialize passes both through tr() when it builds
    // the action and the group name.
    const char *text;
    const char *icon;
    const char *groupName;
};
// The position of an entry is its meaning: "Faces" at index 3 belongs to mask 8. Initialize copies
// the rows in this order into three lists that are later read by bit index, so inserting or moving
// a row would shift names, icons and the bits in kOfferedMaskBits and kBoundaryBit.
const SMaskEntry kMaskEntries[] = {
    {"Surfaces", ":/Icons/surface.ico", "Surfaces"},
    {"Coordinate Surfaces", ":/Icons/coordinatesurface.png", "Coordinate Surfaces"},
    {"ISO Surfaces", ":/Icons/multiphase.png", "ISO Surfaces"},
    {"Faces", ":/Icons/Face.ico", "Faces"},
    {"Blocks", ":/Icons/zone.ico", "Blocks"},
    {"Extreme Point", ":/Icons/extreme.png", "Extreme Points"},
    {"Streamlines", ":/Icons/Streamlines.png", "Streamlines"},
    {"Boundary Surfaces", ":/Icons/boundary.ico", "Boundary Surfaces"},
};

// The order the mask actions of a simulation are offered in, by bit index;
// boundary surfaces (bit 7) only where there are some.
const int kOfferedMaskBits[] = {0, 3, 4, 1, 2, 5, 6};
constexpr int kBoundaryBit = 7;
} // namespace

CPlot3DModule::CPlot3DModule() : CPlot3DModule(kModuleId, QStringLiteral("PLOT3D"))
{
}

CPlot3DModule::CPlot3DModule(int id, const QString &name) : CModuleInterface(id, name)
{
}

void CPlot3DModule::Initialize()
{
    // The tool tip may be null, as for Modify and Unify, and is then replaced by an empty string
    // instead of being handed to tr().
    const auto command = [this](const char *icon, const char *text, const char *toolTip, void (CPlot3DModule::*slot)()) {
        QAction *action = CreateAction(QLatin1String(icon), tr(text), toolTip ? tr(toolTip) : QString());
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // ShowUi and UpdateActions take a non-null m_createSurface as the sign that Initialize has
    // run, and then use the other actions without testing them.
    m_createSurface = command(":/Icons/surface_new.png", "Surface", "Create surface", &CPlot3DModule::SlotCreateSurface);
    m_createCoordinateSurface = command(":/Icons/coordinatesurface_new.png", "Coordinate Surface",
                                        "Create coordinate surface", &CPlot3DModule::SlotCreateCoordinateSurface);
    m_createIsoSurface = command(":/Icons/multiphase_new.png", "ISO Surface", "Create ISO surface",
                                 &CPlot3DModule::SlotCreateISOSurface);
    m_createExtremePoint = command(":/Icons/extreme_new.png", "Extreme Point", "Create extreme point",
                                   &CPlot3DModule::SlotCreateExtremePoint);
    m_createStreamline = command(":/Icons/Streamlines_new.png", "Streamline", "Create streamline",
                                 &CPlot3DModule::SlotCreateStreamline);
    m_modify = command(":/Icons/edit.png", "Modify", nullptr, &CPlot3DModule::SlotModify);
    m_unify = command(":/Icons/unify.png", "Unify item data", nullptr, &CPlot3DModule::SlotUnifyData);

    // Import and export actions are text only; the module object owns them.
    const auto textAction = [this](QVector<QAction *> &list, const char *text, void (CPlot3DModule::*slot)()) {
        auto *action = new QAction(tr(text), this);
        connect(action, &QAction::triggered, this, slot);
        list.append(action);
        return action;
    };
    m_importPlot3D = textAction(m_importActions, "Plot3D...", &CPlot3DModule::SlotImportPlot3D);
    m_importDisplay = textAction(m_importActions, "Analyze Display...", &CPlot3DModule::SlotImportAnalyzeDisp);
    m_importFieldView = textAction(m_importActions, "FieldView Restart...", &CPlot3DModule::SlotImportFieldViewRestart);
    m_exportPlot3D = textAction(m_exportActions, "Plot3D...", &CPlot3DModule::SlotExportPlot3D);

    // Menu and toolbar share these same action objects, so enabling or hiding one in UpdateActions
    // or ShowUi shows in both places.
    const QList<QAction *> createActions{m_createSurface, m_createCoordinateSurface, m_createIsoSurface,
                                         m_createExtremePoint, m_createStreamline};
    CreateMenu(tr("Create"))->addActions(createActions);
    CreateMenu(tr("Tools"))->addAction(m_unify);
    CreateToolBar(tr("Create Toolbar"), Qt::TopToolBarArea, tr("Create"))->addActions(createActions);

    // The three lists grow by one entry per row and so stay parallel; GetCategoryName and
    // GetCategoryIcon rely on that when they index them by bit.
    for (const SMaskEntry &entry : kMaskEntries) {
        QAction *mask = CreateAction(QLatin1String(entry.icon), tr(entry.text), QString());
        mask->setCheckable(true);
        mask->setChecked(true);
        m_maskActions.append(mask);
        m_groupNames.append(tr(entry.groupName));
        m_groupIcons.append(mask->icon());
    }
}

void CPlot3DModule::HideUi()
{
    // The base class goes first, so that the exception for the FieldView import is applied last.
    // The pointer is still null before Initialize.
    CModuleInterface::HideUi();
    if (m_importFieldView && GetActiveSimulationId() == -1)
        m_importFieldView->setVisible(true);
}

void CPlot3DModule::ShowUi(qint64 simulationId)
{
    // A foreign or unknown simulation, or a call before Initialize, hides the interface instead of
    // showing part of it.
    if (!IsOwnSimulation(simulationId) || !m_createSurface) {
        HideUi();
        return;
    }
    for (QMenu *menu : GetMenus())
        menu->menuAction()->setVisible(true);
    for (QToolBar *toolBar : GetToolBars())
        toolBar->setVisible(true);
    for (QAction *action : GetToolBarToggleActions())
        action->setVisible(true);
    for (QAction *action : qAsConst(m_importActions))
        action->setVisible(true);
    for (QAction *action : qAsConst(m_exportActions))
        action->setVisible(true);
    for (QAction *action : {m_createSurface, m_createCoordinateSurface, m_createIsoSurface, m_createExtremePoint,
                            m_createStreamline, m_modify, m_unify})
        action->setVisible(true);
    // Each mask action is set both ways, not only shown: moving from a simulation with boundary
    // surfaces to one without them has to hide that action again.
    const QList<QAction *> offered = GetSimulationMaskActions(simulationId);
    for (QAction *mask : qAsConst(m_maskActions))
        mask->setVisible(offered.contains(mask));
}

bool CPlot3DModule::IsOwnSimulation(qint64 simulationId) const
{
    return OwnSimulation(simulationId) != nullptr;
}

CPlot3DSimulation *CPlot3DModule::OwnSimulation(qint64 simulationId) const
{
    // The module id is tested besides the class because a module derived from this one creates its
    // simulations with its own id; the cast alone could not tell theirs from ours. A simulation
    // with the right id but another class gives null as well.
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    if (!simulation || simulation->GetModuleId() != GetId())
        return nullptr;
    return dynamic_cast<CPlot3DSimulation *>(simulation);
}

CPlot3DSimulation *CPlot3DModule::ActiveOwnSimulation() const
{
    return OwnSimulation(GetActiveSimulationId());
}

void CPlot3DModule::UpdateActions(qint64 viewerId, qint64 simulationId)
{
    CPlot3DSimulation *simulation = OwnSimulation(simulationId);
    if (!simulation || !m_createSurface) {
        HideUi();
        return;
    }
    const SelectableList selected =
        CSelectableManager::Instance()->GetSelectedSelectables(viewerId, simulationId, -1);
    const QVector<qint64> masks = CSelectableManager::GetDistinctMasks(selected);
    // Two selected blocks give one distinct mask and enable the action, a block and a face give
    // two and disable it. The size test comes first because first() must not be called on an empty
    // list, which is what an empty selection would give.
    m_createSurface->setEnabled(masks.size() == 1 &&
                                (masks.first() == CBlock::kBlockMask || masks.first() == CBlock::kFaceMask));
    for (QAction *action : {m_createCoordinateSurface, m_createIsoSurface, m_createExtremePoint, m_createStreamline})
        action->setEnabled(true);
    m_modify->setEnabled(simulation->CanActivateSelection(viewerId));
    // Exactly one block is needed as the source of the settings. Whether it has other occurrences
    // to copy to is decided only in SlotUnifyData.
    m_unify->setEnabled(selected.size() == 1 && selected.first()->GetMask() == CBlock::kBlockMask);
    m_importPlot3D->setEnabled(true);
}

void CPlot3DModule::FillContextMenu(QMenu *menu, qint64 simulationId)
{
    if (!menu || !m_modify || !CSimulationManager::Instance()->GetSimulation(simulationId))
        return;
    menu->addAction(m_modify);
    menu->addSeparator();
    // The enabled state is the one the last UpdateActions left, so the menu is right only if that
    // call saw the current selection. The separator is added inside the branch, so that leaving
    // Unify out does not put two separators in a row.
    if (m_unify->isEnabled()) {
        menu->addAction(m_unify);
        menu->addSeparator();
    }
    menu->addActions({m_createSurface, m_createCoordinateSurface, m_createIsoSurface, m_createExtremePoint,
                      m_createStreamline});
    menu->addSeparator();
}

QList<QAction *> CPlot3DModule::GetSimulationMaskActions(qint64 simulationId) const
{
    // The empty test on m_maskActions covers a call before Initialize; after it the list holds one
    // action per kMaskEntries row, so the fixed bit indices below are in range.
    const CPlot3DSimulation *simulation = OwnSimulation(simulationId);
    QList<QAction *> offered;
    if (!simulation || m_maskActions.isEmpty())
        return offered;
    // Bits 0, 3, 4, 1, 2, 5, 6 put Surfaces, Faces and Blocks first, then the coordinate and ISO
    // surfaces, extreme points and streamlines.
    for (int bit : kOfferedMaskBits)
        offered.append(m_maskActions.at(bit));
    if (CPlot3DSimulation::HasBoundarySurfaces(simulation))
        offered.append(m_maskActions.at(kBoundaryBit));
    return offered;
}

QVector<qint64> CPlot3DModule::GetCategoryMasks(qint64 simulationId) const
{
    const CPlot3DSimulation *simulation = OwnSimulation(simulationId);
    if (!simulation)
        return {};
    // The order of the result is blocks, boundary surfaces if a block has any, then the created
    // kinds. Faces have a mask action but are not a category here.
    QVector<qint64> masks{CBlock::kBlockMask};
    if (CPlot3DSimulation::HasBoundarySurfaces(simulation))
        masks.append(CBlock::kBoundaryMask);
    masks << CBlock::kSurfaceMask << CPlot3DSimulation::kCoordinateSurfaceMask << CPlot3DSimulation::kIsoSurfaceMask
          << CPlot3DSimulation::kExtremePointMask << CPlot3DSimulation::kStreamlineMask;
    return masks;
}

QVector<qint64> CPlot3DModule::GetIntersectionKinds(qint64 simulationId) const
{
    if (!OwnSimulation(simulationId))
        return {};
    return {CBlock::kBlockMask};
}

bool CPlot3DModule::IsGroupedCategory(qint64 mask) const
{
    return mask == CBlock::kBoundaryMask;
}

QString CPlot3DModule::GetCategoryName(qint64 mask) const
{
    // Mask 8, for example, has bit index 3 and reads "Faces". The range check gives an empty name
    // for a negative index, for a bit beyond the table and, while the list is still empty, for
    // every mask.
    const int index = GetBitIndex(mask);
    return index >= 0 && index < m_groupNames.size() ? m_groupNames.at(index) : QString();
}

QIcon CPlot3DModule::GetCategoryIcon(qint64 mask) const
{
    const int index = GetBitIndex(mask);
    return index >= 0 && index < m_groupIcons.size() ? m_groupIcons.at(index) : QIcon();
}

QString CPlot3DModule::GetItemTypeText(int itemKind) const
{
    // Kind 0 is the kind HasBoundarySurfaces walks to find the blocks of a simulation.
    return itemKind == 0 ? tr("Block") : tr("Unknown");
}
