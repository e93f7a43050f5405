/*
 * Builds the main window's toolbars and their controls and connects them to the window's slots.
 * CreateToolBars is the entry point; it adds the toolbars in the order they line up in their areas
 * and hands the larger ones to methods of their own. The actions, the toolbar menu and the two
 * ready-made buttons of the file toolbar must exist before it runs. Controls needed later are
 * stored in m_toolBarWidgets. Two factories supply the drop-down buttons: one kind shows the entry
 * chosen last, the other keeps a fixed icon.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/services/preferences.h"
#include "ui/widgets/rangesliders.h"
#include "ui/widgets/sliderwithvalue.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <utility>

namespace
{
// Widths are in pixels. The function width also serves the read-only threshold variable field.
constexpr int kFunctionFieldWidth = 100;
constexpr int kThresholdFieldWidth = 70;
// Sector counts and mirror offsets share this range, so the layout may shrink or stretch them by a
// few pixels.
constexpr int kAxisFieldMinWidth = 50;
constexpr int kAxisFieldMaxWidth = 60;
// The index 0 to 2 is the same one used for sectorCounts and mirrorOffsets, so the order must stay
// X, Y, Z.
const QString kAxes[] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};

// A parentless widget kept in the window's owned-widget list.
template <typename Widget, typename... Args>
Widget *OwnedWidget(QVector<QWidget *> &owned, Args &&...args)
{
    // The widget is listed as soon as it exists, so controls that are not put on a toolbar, such
    // as the bind check box, are recorded as well.
    auto *widget = new Widget(std::forward<Args>(args)...);
    owned.append(widget);
    return widget;
}

QLineEdit *FixedWidthEdit(QVector<QWidget *> &owned, int width)
{
    auto *edit = OwnedWidget<QLineEdit>(owned);
    edit->setFixedWidth(width);
    return edit;
}

void SetAxisFieldWidth(QWidget *field)
{
    field->setMinimumWidth(kAxisFieldMinWidth);
    field->setMaximumWidth(kAxisFieldMaxWidth);
}
} // namespace

// Creates a toolbar together with the checkable menu entry that shows and hides it. The name is
// the untranslated identity, while the text is the translated label of the entry. "File Toolbar"
// yields the object name "FileToolbar"; renaming it would cut the toolbar off from a window state
// saved under the old name.
QToolBar *CMainWindow::CreateToolBar(const QString &name, Qt::ToolBarArea area, const QString &text)
{
    QToolBar *toolBar = addToolBar(name);
    // The remembered window state finds a toolbar by this name.
    toolBar->setObjectName(QString(name).remove(QLatin1Char(' ')));
    // Placing it again in its own area would drop a row break before it.
    if (toolBarArea(toolBar) != area)
        addToolBar(area, toolBar);

    QAction *toggle = CreateTextAction(text);
    toggle->setCheckable(true);
    // The two connections keep entry and toolbar in step whichever of them changes first. They do
    // not loop, because toggled is emitted only when the checked state really changes.
    connect(toggle, &QAction::toggled, toolBar, &QToolBar::setVisible);
    connect(toolBar, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
    // Checking comes after the connections, so the change from unchecked also reaches setVisible.
    toggle->setChecked(true);
    m_menuToolbars->addAction(toggle);
    return toolBar;
}

void CMainWindow::CreateToolBars()
{
    QToolBar *file = CreateToolBar(QStringLiteral("File Toolbar"), Qt::TopToolBarArea, tr("File"));
    file->addWidget(m_newSimulationButton);
    file->addAction(m_actions[Action_Save]);
    file->addAction(m_actions[Action_Open]);
    file->addWidget(m_analyzeButton);
    file->addAction(m_actions[Action_Import]);
    file->addAction(m_actions[Action_Export]);

    QToolBar *edit = CreateToolBar(QStringLiteral("Edit Toolbar"), Qt::TopToolBarArea, tr("Edit"));
    for (const Action_e which : {Action_Undo, Action_Redo, Action_Duplicate, Action_Delete, Action_Translate,
                                 Action_Rotate, Action_Scale, Action_Mirror, Action_ResetTransform})
        edit->addAction(m_actions[which]);

    QToolBar *zoom = CreateToolBar(QStringLiteral("Zoom Toolbar"), Qt::RightToolBarArea, tr("Zoom"));
    for (const Action_e which : {Action_ZoomIn, Action_ZoomOut, Action_ZoomToFit, Action_ZoomToSelection,
                                 Action_ZoomBox, Action_ResetView})
        zoom->addAction(m_actions[which]);
    // Holding a zoom button down repeats its step, first after 300 ms and then every 60 ms.
    // Auto-repeat belongs to the button the toolbar made for the action, so this has to follow
    // addAction, and a menu entry for the same action does not repeat.
    for (const Action_e which : {Action_ZoomIn, Action_ZoomOut}) {
        if (auto *button = qobject_cast<QToolButton *>(zoom->widgetForAction(m_actions[which]))) {
            button->setAutoRepeat(true);
            button->setAutoRepeatDelay(300);
            button->setAutoRepeatInterval(60);
        }
    }

    QToolBar *align = CreateToolBar(QStringLiteral("Align Toolbar"), Qt::RightToolBarArea, tr("Align"));
    for (const Action_e which : {Action_AlignXPositive, Action_AlignXNegative, Action_AlignYPositive,
                                 Action_AlignYNegative, Action_AlignZPositive, Action_AlignZNegative,
                                 Action_RotatePlus90, Action_RotateMinus90})
        align->addAction(m_actions[which]);
    // Slots count from 0 but icons and labels from 1, so slot 0 uses camera1.ico and "Camera 1".
    // The save list sets the number of buttons; value() returns null past the end of the load
    // list, and CreateMenuButton turns a null into a separator.
    for (int slot = 0; slot < m_cameraSaveActions.size(); ++slot) {
        align->addWidget(CreateMenuButton({m_cameraSaveActions.value(slot), m_cameraLoadActions.value(slot)},
                                          QStringLiteral(":/Icons/camera%1.ico").arg(slot + 1),
                                          tr("Save / Load Camera %1 Position").arg(slot + 1), QString()));
    }

    CreateDisplayToolBar();
    // The break starts a second row in the top area. File, Edit and Display stay on the first;
    // Mirror, Analyze, Mask and Threshold follow on the second. Moving a creation call across this
    // line moves its toolbar to the other row.
    addToolBarBreak(Qt::TopToolBarArea);
    CreateMirrorToolBar();
    CreateAnalyzeToolBar();

    // This toolbar is kept in a member, so it can be reached after building. Whatever is appended
    // later lands behind the separator.
    m_maskToolBar = CreateToolBar(QStringLiteral("Mask Toolbar"), Qt::TopToolBarArea, tr("Mask"));
    m_maskToolBar->addAction(m_actions[Action_ToggleMasks]);
    m_maskToolBar->addSeparator();

    CreateThresholdToolBar();
    CreateDetachedWidgets();
}

void CMainWindow::CreateDisplayToolBar()
{
    QToolBar *display = CreateToolBar(QStringLiteral("Display Toolbar"), Qt::TopToolBarArea, tr("Display"));
    display->addAction(m_actions[Action_ApplyToChildren]);
    display->addWidget(CreateFollowLastButton({m_actions[Action_Show], m_actions[Action_Hide]}, m_actions[Action_Show],
                                              tr("Show / Hide Item"), tr("Set visibility of selected item(s)")));

    // A stored 0 selects Hide and 2 selects On Rotation; any other number, as well as a missing
    // preference, selects Always. The result only decides which entry the button shows at first,
    // since making an action the default does not trigger it.
    const qint64 axisVisibility =
        CPreferences::Instance()->GetInt64(QStringLiteral("Display.RotationAxisVisibility"), 1);
    const Action_e axisDefault = axisVisibility == 0   ? Action_RotationAxisHide
                                 : axisVisibility == 2 ? Action_RotationAxisOnRotation
                                                       : Action_RotationAxisAlways;
    QToolButton *axis = CreateFollowLastButton(
        {m_actions[Action_RotationAxisHide], m_actions[Action_RotationAxisAlways],
         m_actions[Action_RotationAxisOnRotation]},
        m_actions[axisDefault], tr("Rotation-Coordinate Axis Visibility"),
        tr("Choose when the rotation-coordinate axis triad is shown in the viewport"));
    axis->setToolButtonStyle(Qt::ToolButtonIconOnly);
    display->addWidget(axis);

    display->addWidget(CreateFollowLastButton(
        {m_actions[Action_OutlineDisplay], m_actions[Action_WireframeDisplay], m_actions[Action_ShadedDisplay],
         m_actions[Action_ShadedWireframeDisplay], m_actions[Action_ContourDisplay], m_actions[Action_NodeDisplay],
         m_actions[Action_VectorDisplay]},
        m_actions[Action_OutlineDisplay], tr("Set Display Mode"), tr("Set display mode of selected item(s)")));
    display->addWidget(CreateFollowLastButton({m_actions[Action_HideNodes], m_actions[Action_ShowNodes]},
                                              m_actions[Action_HideNodes], tr("Show / Hide Item Nodes"),
                                              tr("Set visibility of selected item(s) nodes")));
}

// Creates the sector count field for one axis. The count N means that the geometry covers 1/N of a
// full turn: the initial 4 stands for a 90 degree piece, and the minimum of 2 for a half.
QSpinBox *CMainWindow::CreateSectorSpinBox(const QString &axis)
{
    auto *spinBox = OwnedWidget<QSpinBox>(m_ownedWidgets);
    spinBox->setRange(2, 1000);
    // The value is set before valueChanged is connected. Otherwise ApplyPeriodicMirror would run
    // during construction, before the remaining mirror controls exist.
    spinBox->setValue(4);
    SetAxisFieldWidth(spinBox);
    spinBox->setToolTip(tr("Sector count for Periodic %1-Axis (geometry is 1/N around %1)").arg(axis));
    // The lambda drops the new value, so ApplyPeriodicMirror is not told which axis changed.
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { ApplyPeriodicMirror(); });
    return spinBox;
}

void CMainWindow::CreateMirrorToolBar()
{
    QToolBar *mirror = CreateToolBar(QStringLiteral("Mirror Toolbar"), Qt::TopToolBarArea, tr("Mirror"));
    // The null entry becomes a separator between the three mirror actions and the three periodic
    // ones.
    mirror->addWidget(CreateMenuButton({m_actions[Action_MirrorX], m_actions[Action_MirrorY], m_actions[Action_MirrorZ],
                                        nullptr, m_actions[Action_PeriodicX], m_actions[Action_PeriodicY],
                                        m_actions[Action_PeriodicZ]},
                                       QStringLiteral(":/Icons/mirror.png"), tr("Mirror Display"),
                                       tr("Toggle mirror display about X/Y/Z axis")));

    SToolBarWidgets &widgets = m_toolBarWidgets;
    widgets.sectorsLabel = OwnedWidget<QLabel>(m_ownedWidgets, tr(" Sectors: "));
    mirror->addWidget(widgets.sectorsLabel);
    for (int axis = 0; axis < 3; ++axis) {
        widgets.sectorCounts[axis] = CreateSectorSpinBox(kAxes[axis]);
        mirror->addWidget(widgets.sectorCounts[axis]);
    }

    widgets.offsetLabel = OwnedWidget<QLabel>(m_ownedWidgets, tr(" Offset: "));
    // The label and the three offset fields start out disabled; enabling them is not done in this
    // method.
    widgets.offsetLabel->setEnabled(false);
    mirror->addWidget(widgets.offsetLabel);
    // Offsets are typed the same on every desktop: a point, never a comma.
    QLocale cLocale = QLocale::c();
    // The C locale uses the comma to group digits. Rejecting it keeps "1,500" from being accepted
    // as 1500, while "1.5" remains valid.
    cLocale.setNumberOptions(QLocale::RejectGroupSeparator);
    for (int axis = 0; axis < 3; ++axis) {
        auto *field = OwnedWidget<QLineEdit>(m_ownedWidgets, QStringLiteral("0"));
        SetAxisFieldWidth(field);
        // The validator is a child of its field and is deleted with it, so it needs no place in
        // the owned list.
        auto *validator = new QDoubleValidator(field);
        validator->setLocale(cLocale);
        field->setValidator(validator);
        field->setPlaceholderText(kAxes[axis]);
        field->setToolTip(tr("Mirror %1-Axis Plane Offset").arg(kAxes[axis]));
        field->setEnabled(false);
        // returnPressed is emitted only while the validator accepts the text, so an unfinished
        // entry such as "1e" does not reach the slot. Leaving the field does not emit it either.
        // All three axes share this slot.
        connect(field, &QLineEdit::returnPressed, this, &CMainWindow::SlotMirrorOffsetChanged);
        widgets.mirrorOffsets[axis] = field;
        mirror->addWidget(field);
    }

    QList<QAction *> demotions;
    for (const Action_e which : {Action_DemotionNone, Action_DemotionWireframe, Action_DemotionBoundingBox})
        demotions << m_actions[which];
    mirror->addWidget(CreateMenuButton(demotions, QStringLiteral(":/Icons/lightning.png"), tr("Demotion"),
                                       tr("Set display demotion mode during rotation/pan for faster interaction")));
    mirror->addWidget(CreateMenuButton({m_actions[Action_WireframeColor], m_actions[Action_LineThickness],
                                        m_actions[Action_ShadeColor], m_actions[Action_RainbowColor]},
                                       QStringLiteral(":/Icons/color.png"), tr("Set Color"),
                                       tr("Set color of selected item(s)")));
    mirror->addWidget(CreateFollowLastButton(
        {m_actions[Action_GridOnNodes], m_actions[Action_GridOnCellCenter]}, m_actions[Action_GridOnNodes],
        tr("Set Grid Display"), tr("Set selected item(s) grid to be displayed on nodes / cell centers")));
}

void CMainWindow::CreateAnalyzeToolBar()
{
    QToolBar *analyze = CreateToolBar(QStringLiteral("Analyze Toolbar"), Qt::TopToolBarArea, tr("Analyze"));
    SToolBarWidgets &widgets = m_toolBarWidgets;
    analyze->addWidget(OwnedWidget<QLabel>(m_ownedWidgets, tr("Scalar: ")));
    analyze->addAction(m_actions[Action_BrowseScalar]);
    widgets.scalarFunction = FixedWidthEdit(m_ownedWidgets, kFunctionFieldWidth);
    // editingFinished comes on Return and also when the field loses focus, so the slot can run
    // without the text having changed. The vector field and the threshold limits are connected in
    // the same way.
    connect(widgets.scalarFunction, &QLineEdit::editingFinished, this, &CMainWindow::SlotOnScalarFunctionEntered);
    analyze->addWidget(widgets.scalarFunction);

    analyze->addWidget(OwnedWidget<QLabel>(m_ownedWidgets, tr(" Vector: ")));
    analyze->addAction(m_actions[Action_BrowseVector]);
    widgets.vectorFunction = FixedWidthEdit(m_ownedWidgets, kFunctionFieldWidth);
    connect(widgets.vectorFunction, &QLineEdit::editingFinished, this, &CMainWindow::SlotOnVectorFunctionEntered);
    analyze->addWidget(widgets.vectorFunction);

    analyze->addWidget(CreateFollowLastButton({m_actions[Action_ShowHoles], m_actions[Action_HideHoles]},
                                              m_actions[Action_ShowHoles], tr("Show / Hide Holes"),
                                              tr("Set holes' visibility of selected item(s)")));
    analyze->addWidget(CreateFollowLastButton({m_actions[Action_GeometryColor], m_actions[Action_ScalarColor]},
                                              m_actions[Action_GeometryColor], tr("Set Display Method"),
                                              tr("Set display method of selected item(s)")));
    for (const Action_e which :
         {Action_Colormap, Action_GlobalTransparency, Action_VectorDialog, Action_Unify, Action_AnalyzeWindow})
        analyze->addAction(m_actions[which]);
}

void CMainWindow::CreateThresholdToolBar()
{
    QToolBar *threshold = CreateToolBar(QStringLiteral("Threshold Toolbar"), Qt::TopToolBarArea, tr("Threshold"));
    threshold->layout()->setSpacing(5);
    SToolBarWidgets &widgets = m_toolBarWidgets;

    widgets.thresholdEnable = OwnedWidget<QCheckBox>(m_ownedWidgets);
    // The third state allows a mixed value to be shown. clicked is emitted for user input but not
    // for setCheckState, so code can update the box without starting the slot.
    widgets.thresholdEnable->setTristate(true);
    connect(widgets.thresholdEnable, &QCheckBox::clicked, this, &CMainWindow::SlotThresholdEnable);
    threshold->addWidget(widgets.thresholdEnable);

    auto *icon = OwnedWidget<QLabel>(m_ownedWidgets);
    icon->setFixedSize(20, 20);
    // The pixmap is scaled to the fixed 20 by 20 label instead of being cut off at its edges.
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(QStringLiteral(":/Icons/threshold.png")));
    threshold->addWidget(icon);

    threshold->addWidget(OwnedWidget<QLabel>(m_ownedWidgets, tr("Threshold: ")));
    widgets.thresholdVariable = FixedWidthEdit(m_ownedWidgets, kFunctionFieldWidth);
    // The variable cannot be typed in; the browse action next to it is the user's way to choose
    // one.
    widgets.thresholdVariable->setReadOnly(true);
    threshold->addWidget(widgets.thresholdVariable);
    threshold->addAction(m_actions[Action_BrowseThreshold]);

    threshold->addWidget(OwnedWidget<QLabel>(m_ownedWidgets, tr("Min ")));
    widgets.minThreshold = FixedWidthEdit(m_ownedWidgets, kThresholdFieldWidth);
    connect(widgets.minThreshold, &QLineEdit::editingFinished, this, &CMainWindow::SlotMinThresholdEditingFinished);
    threshold->addWidget(widgets.minThreshold);

    widgets.thresholdSlider = OwnedWidget<CRangeSlider>(m_ownedWidgets);
    widgets.thresholdSlider->setOrientation(Qt::Horizontal);
    widgets.thresholdSlider->setMinimumWidth(300);
    widgets.thresholdSlider->SetInverted(false);
    connect(widgets.thresholdSlider, &CRangeSlider::MinValueChanged, this, &CMainWindow::SlotMinThresholdChanged);
    connect(widgets.thresholdSlider, &CRangeSlider::MaxValueChanged, this, &CMainWindow::SlotMaxThresholdChanged);
    threshold->addWidget(widgets.thresholdSlider);

    threshold->addWidget(OwnedWidget<QLabel>(m_ownedWidgets, tr("Max ")));
    widgets.maxThreshold = FixedWidthEdit(m_ownedWidgets, kThresholdFieldWidth);
    connect(widgets.maxThreshold, &QLineEdit::editingFinished, this, &CMainWindow::SlotMaxThresholdEditingFinished);
    threshold->addWidget(widgets.maxThreshold);
}

// Builds controls that are not placed on a toolbar here. The slider and the check box are each
// wrapped in a widget action, the form in which Qt can show a widget inside a menu.
void CMainWindow::CreateDetachedWidgets()
{
    SToolBarWidgets &widgets = m_toolBarWidgets;

    widgets.transparencySlider = OwnedWidget<CSliderWithValue>(m_ownedWidgets);
    widgets.transparencySlider->setOrientation(Qt::Horizontal);
    widgets.transparencySlider->setRange(0, 100);
    widgets.transparencySlider->setValue(0);
    auto *sliderAction = new QWidgetAction(nullptr);
    // The widget action owns its default widget from here on, although m_ownedWidgets lists it
    // too; keep both in mind when changing the teardown. The action itself has no parent and is
    // therefore recorded in m_widgetActions.
    sliderAction->setDefaultWidget(widgets.transparencySlider);
    m_widgetActions.append(sliderAction);

    // The per-item action is hidden from its creation on.
    QAction *perItem = m_actions[Action_Transparency];
    QToolButton *button = CreateToolButton();
    widgets.transparencyButton = button;
    button->addAction(sliderAction);
    button->addAction(perItem);
    button->setDefaultAction(perItem);
    // setDefaultAction copies the action's icon to the button, so the button's own icon has to be
    // set after it.
    button->setIcon(QIcon(QStringLiteral(":/Icons/transparent.png")));
    // The button has two parts: the arrow opens the menu with the slider, and the face emits
    // clicked.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // A hidden action is a disabled one, and a button takes its default
    // action's state; this one must stay usable for its slider and its click.
    button->setEnabled(true);
    // Enabling the button once is not enough, because it takes over the action's state again
    // whenever the action changes. With the button as context, the connection ends when the button
    // is destroyed.
    connect(perItem, &QAction::changed, button, [button] { button->setEnabled(true); });
    // A click on the button leads to the same slot as a new slider value. Press and release have
    // slots of their own, so a drag can be told apart from a single change.
    connect(widgets.transparencySlider, &QSlider::valueChanged, this, &CMainWindow::SlotAlphaChanged);
    connect(widgets.transparencySlider, &QSlider::sliderPressed, this, &CMainWindow::SlotAlphaSliderPressed);
    connect(widgets.transparencySlider, &QSlider::sliderReleased, this, &CMainWindow::SlotAlphaSliderReleased);
    connect(button, &QToolButton::clicked, this, &CMainWindow::SlotAlphaChanged);

    const QString bindText = tr("Bind To Local");
    const QIcon pin(QStringLiteral(":/Icons/pin.png"));
    widgets.bindToLocal = OwnedWidget<QCheckBox>(m_ownedWidgets, bindText);
    widgets.bindToLocal->setIcon(pin);
    widgets.bindToLocal->setTristate(true);
    widgets.bindToLocal->setCheckState(Qt::Unchecked);
    connect(widgets.bindToLocal, &QCheckBox::clicked, this, &CMainWindow::SlotBindLocalRange);
    widgets.bindToLocalAction = new QWidgetAction(nullptr);
    widgets.bindToLocalAction->setText(bindText);
    widgets.bindToLocalAction->setIcon(pin);
    widgets.bindToLocalAction->setDefaultWidget(widgets.bindToLocal);
    m_widgetActions.append(widgets.bindToLocalAction);
}

// Creates a button whose face shows the entry chosen last. Clicking the face triggers that entry
// again, and the arrow lists all entries. The default entry is only displayed at first, not
// triggered.
QToolButton *CMainWindow::CreateFollowLastButton(const QList<QAction *> &entries, QAction *defaultEntry,
                                                 const QString &toolTip, const QString &statusTip)
{
    QToolButton *button = CreateToolButton();
    button->addActions(entries);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    SlotInitializeToolButton(button, defaultEntry);
    // These are the button's own tips; SlotInitializeToolButton carries them over at each later
    // change of entry.
    button->setToolTip(toolTip);
    button->setStatusTip(statusTip);
    connect(button, &QToolButton::triggered, this, &CMainWindow::SlotToolButtonClicked);
    return button;
}

// Creates a button with a fixed icon that opens its menu on any click. It gets no default action,
// so choosing an entry changes neither icon nor tips. A null in the list stands for a separator.
QToolButton *CMainWindow::CreateMenuButton(const QList<QAction *> &entries, const QString &iconPath,
                                           const QString &toolTip, const QString &statusTip)
{
    QToolButton *button = CreateToolButton();
    for (QAction *entry : entries) {
        if (!entry) {
            // Only the loop's copy of the pointer is replaced, so the caller's list stays as it
            // was. The separator belongs to the button and is deleted with it.
            entry = new QAction(button);
            entry->setSeparator(true);
        }
        button->addAction(entry);
    }
    button->setIcon(QIcon(iconPath));
    button->setToolTip(toolTip);
    button->setStatusTip(statusTip);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

void CMainWindow::SlotToolButtonClicked(QAction *action)
{
    // The button is found through sender(), so this slot works only when a button's signal invokes
    // it. Called directly, it gets a null button and the initializer returns without effect.
    SlotInitializeToolButton(qobject_cast<QToolButton *>(sender()), action);
}

void CMainWindow::SlotInitializeToolButton(QToolButton *button, QAction *action)
{
    if (!button || !action)
        return;
    // A default action brings its own tips; the button keeps the ones that
    // say what it is for.
    const QString toolTip = button->toolTip();
    const QString statusTip = button->statusTip();
    // Choosing Hide on the "Show / Hide Item" button, for example, puts the icon of Hide on its
    // face, while the tool tip restored below still reads "Show / Hide Item".
    button->setDefaultAction(action);
    button->setToolTip(toolTip);
    button->setStatusTip(statusTip);
}
