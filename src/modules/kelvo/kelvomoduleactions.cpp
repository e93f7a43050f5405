// The Kelvo module's vocabulary: its actions with their slots, the three
// menus, the two toolbars, the category toggles, names and icons, and the
// docks.

#include "modules/kelvo/kelvomodule.h"

#include "ui/dock/dockwidget.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace
{
// Tells CreateActions which extra list, if any, receives the action. Import and export rows are
// also appended to m_importActions and m_exportActions; a command row reaches the user through the
// menus and toolbars that name it by its enum value.
enum KelvoActionList_e
{
    KelvoList_Command,
    KelvoList_Import,
    KelvoList_Export
};

// One table row holds what the make step in CreateActions needs for an action, so a new command
// without special wiring needs an enum value, a row and a slot.
struct SKelvoActionRow
{
    // Index into m_actions. It must differ from row to row, since a second row with the same value
    // would overwrite the first pointer. The text cannot serve as the key: "Plot3D..." and
    // "Simulation..." each appear once among the imports and once among the exports.
    CKelvoModule::Action_e action;
    // Null: no icon.
    const char *icon;
    const char *text;
    // Null: the text.
    const char *toolTip;
    // Takes no arguments, so a slot learns nothing from the call about which action fired. That
    // matters for the five phantom shapes and the ten boundary conditions, which share one slot
    // per family.
    void (CKelvoModule::*slot)();
    KelvoActionList_e list;
};

// In the order the actions are made; the category toggles come between the
// run actions and the imports.
const SKelvoActionRow kKelvoCommandRows[] = {
    {CKelvoModule::Action_Surface, ":/Icons/surface_new.png", "Surface", "Create surface", &CKelvoModule::SlotCreateSurface,
     KelvoList_Command},
    {CKelvoModule::Action_CoordinateSurface, ":/Icons/coordinatesurface_new.png", "Coordinate Surface",
     "Create coordinate surface", &CKelvoModule::SlotCreateCoordinateSurface, KelvoList_Command},
    {CKelvoModule::Action_ISOSurface, ":/Icons/multiphase_new.png", "ISO Surface", "Create ISO surface",
     &CKelvoModule::SlotCreateISOSurface, KelvoList_Command},
    {CKelvoModule::Action_Streamlines, ":/Icons/Streamlines_new.png", "Streamlines", "Create Streamlines",
     &CKelvoModule::SlotCreateStreamline, KelvoList_Command},
    {CKelvoModule::Action_Vertex, ":/Icons/vertex_new.png", "Vertex", "Create vertex", &CKelvoModule::SlotCreateVertex, KelvoList_Command},
    {CKelvoModule::Action_ExtremePoint, ":/Icons/extreme_new.png", "Extreme Point", "Create extreme point",
     &CKelvoModule::SlotCreateExtremePoint, KelvoList_Command},
    {CKelvoModule::Action_Envelope, ":/Icons/envelope_new.png", "Envelope", "Create envelope", &CKelvoModule::SlotCreateEnvelope,
     KelvoList_Command},
    {CKelvoModule::Action_Body, ":/Icons/body_new.png", "Body", "Create body", &CKelvoModule::SlotCreateBody, KelvoList_Command},
    {CKelvoModule::Action_Formation, ":/Icons/formation_new.png", "Formation", "Create formation", &CKelvoModule::SlotCreateFormation,
     KelvoList_Command},
    {CKelvoModule::Action_Integrator, ":/Icons/integrator_new.png", "Integrator", "Create integrator", &CKelvoModule::SlotCreateIntegrator,
     KelvoList_Command},
    {CKelvoModule::Action_ForceOverlap, ":/Icons/forcing_new.png", "Force Overlap", "Create force overlap",
     &CKelvoModule::SlotCreateForceOverlap, KelvoList_Command},
    {CKelvoModule::Action_Region, ":/Icons/region.png", "Region", nullptr, &CKelvoModule::SlotCreatePhantom, KelvoList_Command},
    {CKelvoModule::Action_Ellipse, ":/Icons/ellipse.png", "Ellipse", nullptr, &CKelvoModule::SlotCreatePhantom, KelvoList_Command},
    {CKelvoModule::Action_Ellipsoid, ":/Icons/ellipsoid.png", "Ellipsoid", nullptr, &CKelvoModule::SlotCreatePhantom, KelvoList_Command},
    {CKelvoModule::Action_Cylinder, ":/Icons/cylinder.png", "Cylinder", nullptr, &CKelvoModule::SlotCreatePhantom, KelvoList_Command},
    {CKelvoModule::Action_Fan, ":/Icons/fan.png", "Fan", nullptr, &CKelvoModule::SlotCreatePhantom, KelvoList_Command},
    {CKelvoModule::Action_Wall, nullptr, "Wall", nullptr, &CKelvoModule::SlotCreateBC, KelvoList_Command},
    {CKelvoModule::Action_Farfield, nullptr, "Farfield", nullptr, &CKelvoModule::SlotCreateBC, KelvoList_Command},
    {CKelvoModule::Action_Symmetry, nullptr, "Symmetry", nullptr, &CKelvoModule::SlotCreateBC, KelvoList_Command},
    {CKelvoModule::Action_Axis, nullptr, "Axis", nullptr, &CKelvoModule::SlotCreateBC, KelvoList_Command},
    {CKelvoModule::Action_Intake, nullptr, "Intake", nullptr, &CKelvoModule::SlotCreateBC, KelvoList_Command},
    {CKelvoModule::Action_Periodic, nullptr, "Periodic", nullptr, &CKelvoModule::SlotCreateBC, KelvoList_Command},
    {CKelvoModule::Action_Emesh, nullptr, "Emesh", nullptr, &CKelvoModule::SlotCreateBC, KelvoList_Command},
    {CKelvoModule::Action_Omesh, nullptr, "Omesh", nullptr, &CKelvoModule::SlotCreateBC, KelvoList_Command},
    {CKelvoModule::Action_PressureInlet, nullptr, "Pressure Inlet", nullptr, &CKelvoModule::SlotCreateBC, KelvoList_Command},
    {CKelvoModule::Action_NoCondition, nullptr, "None", nullptr, &CKelvoModule::SlotCreateBC, KelvoList_Command},
    {CKelvoModule::Action_Modify, ":/Icons/edit.png", "Modify", nullptr, &CKelvoModule::SlotModify, KelvoList_Command},
    {CKelvoModule::Action_PossibleForceOverlap, ":/Icons/force.png", "Possible Force Overlap...", nullptr,
     &CKelvoModule::SlotPossibleForceOverlap, KelvoList_Command},
    {CKelvoModule::Action_Unify, ":/Icons/unify.png", "Unify item data", nullptr, &CKelvoModule::SlotUnifyData, KelvoList_Command},
    {CKelvoModule::Action_SolutionInterpolation, ":/Icons/interpolation.png", "Solution Interpolation Tool...", nullptr,
     &CKelvoModule::SlotSIT, KelvoList_Command},
    {CKelvoModule::Action_Sweep, ":/Icons/InputFile.png", "Create Sweep Simulations...", nullptr, &CKelvoModule::SlotSweepSimulation,
     KelvoList_Command},
    {CKelvoModule::Action_Solver, ":/Icons/solver.png", "Solver...", nullptr, &CKelvoModule::SlotSolver, KelvoList_Command},
    {CKelvoModule::Action_StartRun, ":/Icons/start.ico", "Start Run...", nullptr, &CKelvoModule::SlotStartRun, KelvoList_Command},
    {CKelvoModule::Action_StopRun, ":/Icons/stop.ico", "Stop Run", nullptr, &CKelvoModule::SlotStopRun, KelvoList_Command},
};

// The run instructions' slot is overloaded; the action takes the one
// without arguments.
const SKelvoActionRow kKelvoFileRows[] = {
    {CKelvoModule::Action_ImportPlot3D, nullptr, "Plot3D...", nullptr, &CKelvoModule::SlotImportPlot3D, KelvoList_Import},
    {CKelvoModule::Action_ImportSimulation, nullptr, "Simulation...", nullptr, &CKelvoModule::SlotImportSimulation, KelvoList_Import},
    {CKelvoModule::Action_ImportGlobalLog, nullptr, "Global.log...", nullptr, &CKelvoModule::SlotImportGlobalLog, KelvoList_Import},
    {CKelvoModule::Action_ImportAnalyzeDisplay, nullptr, "Analyze Display...", nullptr, &CKelvoModule::SlotImportAnalyzeDisp,
     KelvoList_Import},
    {CKelvoModule::Action_ExportPlot3D, nullptr, "Plot3D...", nullptr, &CKelvoModule::SlotExportPlot3D, KelvoList_Export},
    {CKelvoModule::Action_ExportInputFile, nullptr, "Input File...", nullptr, &CKelvoModule::SlotExportInputFile, KelvoList_Export},
    {CKelvoModule::Action_ExportPartialInputFile, nullptr, "Partial Input File...", nullptr, &CKelvoModule::SlotExportPartialInputFile,
     KelvoList_Export},
    {CKelvoModule::Action_ExportSimulation, nullptr, "Simulation...", nullptr, &CKelvoModule::SlotExportSimulation, KelvoList_Export},
};

// Bit order: the toggle's text and icon, then the category's name.
struct SKelvoCategoryRow
{
    // Short text on the toggle itself. It may differ from the category's name: bit 14 has the
    // toggle "Warnings" but the name "Solver Warning Cells".
    const char *toggleText;
    // Given to the toggle and later read back from it for the category, so a change here alters
    // both.
    const char *icon;
    const char *name;
};

// The row index is the category's bit: "Boundary Conditions" at index 4 stands for mask 1 << 4 =
// 16, and "Streamline" at index 19 is the last of the twenty. A row inserted in the middle would
// shift the bit of each row after it. The fixed array size rejects a surplus row when compiling,
// but a missing one would leave null texts at the end.
const SKelvoCategoryRow kKelvoCategoryRows[CKelvoModule::kCategoryCount] = {
    {"Surfaces", ":/Icons/surface.ico", "Surfaces"},
    {"Coordinate Surfaces", ":/Icons/coordinatesurface.png", "Coordinate Surfaces"},
    {"ISO Surfaces", ":/Icons/multiphase.png", "ISO Surfaces"},
    {"Envelopes", ":/Icons/envelope.ico", "Envelopes"},
    {"Boundary Conditions", ":/Icons/boundary.ico", "Boundary Conditions"},
    {"Phantoms", ":/Icons/phantom.png", "Phantoms"},
    {"Faces", ":/Icons/Face.ico", "Faces"},
    {"Zones", ":/Icons/zone.ico", "Zones"},
    {"Bodies", ":/Icons/body.ico", "Bodies"},
    {"Formations", ":/Icons/formation.ico", "Formations"},
    {"Force Overlap", ":/Icons/force.png", "Force Overlap"},
    {"Integrators", ":/Icons/integrator.png", "Integrators"},
    {"Vertex", ":/Icons/vertex.png", "Vertexs"},
    {"Extreme Point", ":/Icons/extreme.png", "Extreme Points"},
    {"Warnings", ":/Icons/warning.png", "Solver Warning Cells"},
    {"Errors", ":/Icons/cancel.png", "Interpolation Error Cells"},
    {"Interpolation", ":/Icons/interp.jpeg", "Used Interpolation Cells"},
    {"Polygon Overlap", ":/Icons/overlap.png", "Polygon Overlap"},
    {"Log Files", ":/Icons/log.png", "Log Files"},
    {"Streamline", ":/Icons/Streamlines.png", "Streamlines"},
};
} // namespace

// Must run before the other builders, which read m_actions and m_categoryToggles. The 34 command
// rows, the run instructions and the 8 file rows together fill all 43 entries up to Action_Count;
// the 20 toggles are kept in their own list and have no enum value.
void CKelvoModule::CreateActions()
{
    // Shared by both tables, so commands and file actions are created, connected and stored in the
    // same way.
    const auto make = [this](const SKelvoActionRow &row) {
        // A null icon or tool tip becomes an empty string here, which also keeps a null pointer
        // away from tr.
        QAction *action = CreateAction(row.icon ? QLatin1String(row.icon) : QString(), tr(row.text),
                                       row.toolTip ? tr(row.toolTip) : QString());
        // The checked flag that triggered carries is dropped, because the slot takes no arguments.
        connect(action, &QAction::triggered, this, row.slot);
        m_actions[row.action] = action;
        // Appending keeps the table's order, so the order of the rows in kKelvoFileRows is the
        // order of the import and export lists.
        if (row.list == KelvoList_Import)
            m_importActions.append(action);
        else if (row.list == KelvoList_Export)
            m_exportActions.append(action);
    };
    for (const SKelvoActionRow &row : kKelvoCommandRows)
        make(row);
    // Made by hand between the two tables, in the place its enum value has after Action_StopRun.
    // It joins neither the import nor the export list.
    QAction *instruct = CreateAction(QStringLiteral(":/Icons/cmd.png"), tr("Run Instructions..."), QString());
    // The empty qOverload selects the version without arguments; the bare name would be ambiguous
    // to connect, as the other version takes a string list.
    connect(instruct, &QAction::triggered, this, qOverload<>(&CKelvoModule::SlotInstructRun));
    m_actions[Action_RunInstructions] = instruct;

    // Starts from an empty list, because the position of a toggle in it is its bit and leftover
    // entries would shift the numbering.
    m_categoryToggles.clear();
    for (const SKelvoCategoryRow &row : kKelvoCategoryRows) {
        QAction *toggle = CreateAction(QLatin1String(row.icon), tr(row.toggleText), QString());
        // Needed before CreateCategories checks the toggles, since a checked state has no effect
        // on an action that is not checkable.
        toggle->setCheckable(true);
        m_categoryToggles.append(toggle);
    }

    for (const SKelvoActionRow &row : kKelvoFileRows)
        make(row);
}

// Places the actions already made into menus and creates none of its own. The toolbars use the
// same QAction objects, so enabling or disabling one shows in both places.
void CKelvoModule::CreateMenus()
{
    // The display order, which differs from the enum's order by starting with bodies and
    // formations. CreateToolBars repeats it in a list of its own, so a new creation command has to
    // be added in both places to appear in both.
    const QList<QAction *> creations{m_actions[Action_Body],         m_actions[Action_Formation],
                                     m_actions[Action_Envelope],     m_actions[Action_Surface],
                                     m_actions[Action_CoordinateSurface], m_actions[Action_ISOSurface],
                                     m_actions[Action_Streamlines],  m_actions[Action_ForceOverlap],
                                     m_actions[Action_Integrator],   m_actions[Action_Vertex],
                                     m_actions[Action_ExtremePoint]};

    QMenu *create = CreateMenu(tr("Create"));
    // Kept in a member because GetBCMenu hands it out; the phantom submenu below is needed only
    // while it is filled. The parent menu owns both.
    m_bcMenu = create->addMenu(QIcon(QStringLiteral(":/Icons/boundary.ico")), tr("Boundary Condition"));
    for (QAction *type : GetBCTypeActions())
        m_bcMenu->addAction(type);
    QMenu *phantom = create->addMenu(QIcon(QStringLiteral(":/Icons/phantom.png")), tr("Phantom"));
    for (QAction *shape : GetShapeActions())
        phantom->addAction(shape);
    // Added after the two submenus, so boundary conditions and phantoms stand at the top of the
    // menu.
    create->addActions(creations);

    // The menu is filled at once and no pointer to it is kept here.
    CreateMenu(tr("Tools"))->addActions({m_actions[Action_Unify], m_actions[Action_PossibleForceOverlap],
                                         m_actions[Action_SolutionInterpolation], m_actions[Action_Sweep]});

    QMenu *simulation = CreateMenu(tr("Simulation"));
    simulation->addAction(m_actions[Action_Solver]);
    simulation->addSeparator();
    simulation->addActions({m_actions[Action_StartRun], m_actions[Action_StopRun], m_actions[Action_RunInstructions]});
}

// Builds a button that has no command of its own and only offers the given actions. The caller
// places it on a toolbar, which then takes ownership.
QToolButton *CKelvoModule::CreatePopupButton(const QString &toolTip, const QString &statusTip,
                                             const QString &iconPath, const QVector<QAction *> &actions)
{
    QToolButton *button = CreateToolButton();
    button->setToolTip(toolTip);
    button->setStatusTip(statusTip);
    button->setIcon(QIcon(iconPath));
    // Pressing the button opens the list at once. QToolButton builds that list from the actions
    // added to it below, so no separate QMenu is set.
    button->setPopupMode(QToolButton::InstantPopup);
    for (QAction *action : actions)
        button->addAction(action);
    return button;
}

// Needs the finished actions, like CreateMenus. The two popup buttons come first on the create
// toolbar, matching the two submenus at the top of the "Create" menu.
void CKelvoModule::CreateToolBars()
{
    QToolBar *create = CreateToolBar(tr("Create Toolbar"), Qt::TopToolBarArea, tr("Create"));
    m_bcButton = CreatePopupButton(tr("Define Boundary Condition"), tr("Define selected face(s) as boundary condition"),
                                   QStringLiteral(":/Icons/boundary_new.png"), GetBCTypeActions());
    // addWidget wraps the button in an action, and a toolbar shows or hides an embedded widget
    // through that action, not through the widget's own visibility. That is why the returned
    // action is stored beside the button.
    m_bcButtonAction = create->addWidget(m_bcButton);
    m_phantomButton = CreatePopupButton(tr("Add Phantom"), tr("Add phantom body"),
                                        QStringLiteral(":/Icons/phantom_new.png"), GetShapeActions());
    m_phantomButtonAction = create->addWidget(m_phantomButton);
    // The same order as the creations list in CreateMenus.
    create->addActions({m_actions[Action_Body], m_actions[Action_Formation], m_actions[Action_Envelope],
                        m_actions[Action_Surface], m_actions[Action_CoordinateSurface], m_actions[Action_ISOSurface],
                        m_actions[Action_Streamlines], m_actions[Action_ForceOverlap], m_actions[Action_Integrator],
                        m_actions[Action_Vertex], m_actions[Action_ExtremePoint]});

    // Stop before start: the reverse of the menu's order.
    QToolBar *run = CreateToolBar(tr("Run Toolbar"), Qt::TopToolBarArea, tr("Run"));
    run->addActions({m_actions[Action_StopRun], m_actions[Action_StartRun]});
    run->addSeparator();
    run->addAction(m_actions[Action_RunInstructions]);
}

// Completes the categories from the toggles and the table, reading both by the same index. It
// therefore relies on CreateActions having made one toggle per row, in row order; with no toggles
// the loop does nothing and names and icons stay empty.
void CKelvoModule::CreateCategories()
{
    m_categoryNames.clear();
    m_categoryIcons.clear();
    for (int bit = 0; bit < m_categoryToggles.size(); ++bit) {
        QAction *toggle = m_categoryToggles.at(bit);
        // Every category starts switched on.
        toggle->setChecked(true);
        // Takes the name column, not the toggle's text: bit 12 is "Vertex" on its toggle and
        // "Vertexs" as a category.
        m_categoryNames.append(tr(kKelvoCategoryRows[bit].name));
        // Copied from the toggle, so the category and its toggle show the same picture without a
        // second look-up by path.
        m_categoryIcons.append(toggle->icon());
    }
}

// Makes one dock per KelvoDock_e value and records it twice: in m_kelvoDocks for access by kind,
// and in m_docks for registration with a window.
void CKelvoModule::CreateDockWidgets()
{
    // The cast in the loop relies on the enum values running from 0 to KelvoDock_Count - 1 without
    // gaps.
    for (int slot = 0; slot < KelvoDock_Count; ++slot) {
        std::unique_ptr<CDockWidget> dock = MakeKelvoDock(static_cast<KelvoDock_e>(slot));
        // Stored before release, because the unique pointer is empty afterwards. The entry is a
        // QPointer, so it turns null when the dock is deleted; ReleaseUnadoptedDocks tests for
        // that and deletes the docks that still have no parent.
        m_kelvoDocks[slot] = dock.get();
        // The main window that registers the dock adopts it.
        m_docks.append(dock.release());
    }
}
