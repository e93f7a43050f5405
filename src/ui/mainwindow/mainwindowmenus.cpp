/*
 * Fills the menu bar in two passes: the window's own menus first, then what each module
 * contributes. CreateMenus() has to run before AddModuleWidgets(), which appends to the mask,
 * import and export menus without checking that they exist. CreateMenus() in turn relies on the
 * form, the actions and the two module tool buttons being ready. Menus, buttons and tool bars
 * share the same QAction objects, so a change of state shows in each place at once.
 */
#include "ui/mainwindow/mainwindow.h"

#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "ui/dock/dockwidget.h"
#include "ui/mainwindow/mainwindowform.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace
{
// Stands for a separator in a list of menu entries.
constexpr int kSeparator = -1;

// A submenu with a module tool button's entries; disabled, as the button is,
// while no module offers one, so that it never opens empty.
QMenu *AddButtonMenu(QMenu *parent, const QToolButton *button)
{
    QMenu *menu = parent->addMenu(button->icon(), button->text());
    // The button's actions are taken as they are at this moment, so it must be filled beforehand;
    // an action it gains later does not appear here.
    menu->addActions(button->actions());
    const bool offered = !button->actions().isEmpty();
    menu->setEnabled(offered);
    // The parent menu shows a submenu through its menuAction(), so this is the entry that turns
    // grey.
    menu->menuAction()->setEnabled(offered);
    return menu;
}
} // namespace

void CMainWindow::CreateMenus()
{
    QMenuBar *bar = m_form->menubar;
    // Entries are indexes into m_actions, apart from kSeparator. That one is tested first, because
    // -1 would read in front of the first action.
    const auto add = [this](QMenu *menu, std::initializer_list<int> entries) {
        for (const int entry : entries) {
            if (entry == kSeparator)
                menu->addSeparator();
            else
                menu->addAction(m_actions[entry]);
        }
    };

    QMenu *file = bar->addMenu(tr("File"));
    AddButtonMenu(file, m_newSimulationButton);
    add(file, {Action_Save, Action_SaveAs, Action_Open});
    m_menuRecentFiles = file->addMenu(tr("Recent Files"));
    // The recent file actions must exist by now: one appended to the list later would not show up
    // in this menu.
    for (QAction *action : qAsConst(m_recentFileActions))
        m_menuRecentFiles->addAction(action);
    add(m_menuRecentFiles, {kSeparator, Action_ClearRecentFiles});
    AddButtonMenu(file, m_analyzeButton);
    file->addSeparator();
    // Kept in a member because modules append their import actions to it and SlotImport() pops the
    // same menu up at the cursor. The export menu below is used in the same way.
    m_menuImport = file->addMenu(QIcon(QStringLiteral(":/Icons/Import.png")), tr("Import"));
    add(m_menuImport->addMenu(tr("Restart")), {Action_ImportSimulationRestart, Action_ImportSimulationDisplayRestart,
                                               Action_ImportCompleteRestart, Action_ImportCompleteDisplayRestart});
    m_menuExport = file->addMenu(QIcon(QStringLiteral(":/Icons/Export.png")), tr("Export"));
    add(m_menuExport->addMenu(tr("Restart")), {Action_ExportSimulationRestart, Action_ExportCompleteRestart});
    add(m_menuExport, {Action_Screenshot, Action_DisplayState});
    add(file, {kSeparator, Action_Preferences, kSeparator, Action_Exit});

    QMenu *edit = bar->addMenu(tr("Edit"));
    // The closing separator sets the Transform submenu, added next, apart from the plain actions.
    add(edit, {Action_Undo, Action_Redo, Action_Duplicate, Action_Delete, kSeparator});
    m_menuTransform = edit->addMenu(tr("Transform"));
    add(m_menuTransform, {Action_Translate, Action_Rotate, Action_Scale, Action_Mirror, Action_ResetTransform});

    QMenu *view = bar->addMenu(tr("View"));
    add(view->addMenu(tr("Zoom")),
        {Action_ZoomIn, Action_ZoomOut, Action_ZoomToFit, Action_ZoomToSelection, Action_ResetView});
    m_menuAlign = view->addMenu(tr("Align"));
    add(m_menuAlign, {Action_AlignXPositive, Action_AlignXNegative, Action_AlignYPositive, Action_AlignYNegative,
                      Action_AlignZPositive, Action_AlignZNegative, Action_RotatePlus90, Action_RotateMinus90});
    view->addSeparator();
    m_menuToolbars = view->addMenu(tr("Toolbars"));
    add(view, {kSeparator, Action_TerminalOutput, Action_DefaultView});

    QMenu *selection = bar->addMenu(tr("Selection"));
    m_menuMask = selection->addMenu(QIcon(QStringLiteral(":/Icons/mask.png")), tr("Mask"));
    // The separator at the end divides the toggle from the module masks that AddModuleWidgets()
    // appends.
    add(m_menuMask, {Action_ToggleMasks, kSeparator});
    add(selection, {kSeparator, Action_SelectAll, Action_ToggleSelection, Action_DeselectAll, kSeparator,
                    Action_AngleLimit, Action_SelectAdjacent});

    m_menuDisplay = bar->addMenu(tr("Display"));
    add(m_menuDisplay, {Action_Show, Action_Hide, kSeparator, Action_OutlineDisplay, Action_WireframeDisplay,
                        Action_ShadedDisplay, Action_ShadedWireframeDisplay, Action_ContourDisplay,
                        Action_NodeDisplay, Action_VectorDisplay, kSeparator, Action_GridOnNodes,
                        Action_GridOnCellCenter, kSeparator, Action_HideNodes, Action_ShowNodes, kSeparator});
    // A submenu lands where it is created, so the actions before and after it need separate add()
    // calls to keep it in the middle.
    m_menuMirror = m_menuDisplay->addMenu(QIcon(QStringLiteral(":/Icons/mirror.png")), tr("Mirror"));
    add(m_menuMirror, {Action_MirrorX, Action_MirrorY, Action_MirrorZ, kSeparator, Action_PeriodicX,
                       Action_PeriodicY, Action_PeriodicZ});
    add(m_menuDisplay, {kSeparator, Action_WireframeColor, Action_LineThickness, Action_ShadeColor,
                        Action_RainbowColor, kSeparator, Action_ShowHoles, Action_HideHoles, kSeparator,
                        Action_GeometryColor, Action_ScalarColor, kSeparator, Action_LocalRange,
                        Action_GlobalRange, Action_ColormapDialog, Action_VectorDialog, Action_Unify, kSeparator,
                        Action_DisplayExtension});
}

void CMainWindow::AddModuleWidgets()
{
    const CModuleRegistry &registry = GetModuleRegistry();
    // Ids may have gaps, as an id without a module is skipped. Ascending id sets the order of the
    // modules' entries here, not GetModuleMenuOrder().
    for (int id = 0; id <= kLastModuleId; ++id) {
        const IModuleInterface *module = FindModuleById(registry, id);
        if (!module)
            continue;

        const QVector<QToolBar *> toolBars = module->GetToolBars();
        // Areas match tool bars by index, and a missing area means the top: with three bars and
        // one area, the second and third go there. A null bar is skipped but still uses up its
        // index.
        const QVector<int> areas = module->GetToolBarAreas();
        for (int i = 0; i < toolBars.size(); ++i) {
            if (toolBars.at(i))
                addToolBar(static_cast<Qt::ToolBarArea>(areas.value(i, Qt::TopToolBarArea)), toolBars.at(i));
        }

        for (QDockWidget *dock : module->GetDocks()) {
            // The cast also gives null for a null dock, so the branch below has to test the
            // pointer again.
            if (auto *ours = qobject_cast<CDockWidget *>(dock)) {
                RegisterDockWidget(ours);
            } else if (dock) {
                // A plain dock has none of the answers a registered one gives;
                // it is placed and starts hidden.
                addDockWidget(Qt::RightDockWidgetArea, dock);
                dock->hide();
            }
        }

        // These menus become top-level ones, to the right of those already in the bar.
        for (QMenu *menu : module->GetMenus()) {
            if (menu)
                m_form->menubar->addMenu(menu);
        }

        for (QAction *mask : module->GetMaskActions()) {
            if (!mask)
                continue;
            // ShowActiveModuleWidgets() walks this list and checks the toggle action when no
            // visible mask is unchecked, so a mask left out here would not count.
            m_moduleMaskActions.append(mask);
            m_menuMask->addAction(mask);
            // The mask tool bar is optional, while the mask menu is taken for granted.
            if (m_maskToolBar)
                m_maskToolBar->addAction(mask);
            // The slot is named by text, so renaming it means changing this string too; the
            // compiler does not notice a mismatch.
            ConnectTrigger(mask, "SlotUpdateToggleMask()");
        }

        // Module actions go below the window's own entries: after the Restart submenu here, and
        // after the screenshot and display state actions in the export menu.
        for (QAction *action : module->GetImportActions()) {
            if (action)
                m_menuImport->addAction(action);
        }
        for (QAction *action : module->GetExportActions()) {
            if (action)
                m_menuExport->addAction(action);
        }
    }
}
