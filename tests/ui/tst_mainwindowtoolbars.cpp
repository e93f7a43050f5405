/*
 * Checks the main window's nine toolbars against written-out expectations: their order, areas and
 * entries, and how their buttons, input fields and sliders react to simulated input. The tests
 * build a CRecordingWindow, whose overridden slots append their name and argument to a list, so a
 * test clears that list, acts on a widget and compares what was noted. Expected entries are
 * written as action numbers or short widget descriptions, and small helpers turn the real toolbar
 * into the same form. Settings, the preference store, the module registry and the simulation
 * manager are shared by the whole process, so setup runs before the first window and per-test
 * hooks reset what a test may have changed. Tests that need focus, visibility or real mouse clicks
 * use a shown, active window; the others leave it hidden.
 */
#include "tst_mainwindowdoubles.h"

#include "core/prompt.h"
#include "ui/uiresources.h"
#include "ui/widgets/rangesliders.h"
#include "ui/widgets/sliderwithvalue.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

#include <memory>

namespace
{
// A module whose two mask actions join the Mask toolbar.
class CMaskModule : public CPlainModule
{
public:
    // The two texts set below reappear as "mask Zones" and "mask Boundaries" in the Mask row of
    // contents_data, so they have to change together.
    CMaskModule() : CPlainModule(2, QStringLiteral("Masks"))
    {
        m_zones.setText(QStringLiteral("Zones"));
        m_boundaries.setText(QStringLiteral("Boundaries"));
    }
    // Hands out pointers to the module's own members, the same two on each call. A window's
    // toolbar may still refer to them, so the module has to outlive the windows, which is why it
    // is deleted in cleanupTestCase and not earlier.
    QList<QAction *> GetMaskActions() const override
    {
        // The method is const, so its members are const here, while the interface wants plain
        // QAction pointers; hence the casts.
        return {const_cast<QAction *>(&m_zones), const_cast<QAction *>(&m_boundaries)};
    }

private:
    QAction m_zones;
    QAction m_boundaries;
};

// A window whose editor slots note their name and argument.
class CRecordingWindow : public CMainWindow
{
public:
    // It has no parent, so the test that creates the window also ends its life, on the stack or
    // through a unique_ptr.
    CRecordingWindow() : CMainWindow(nullptr, RecordingServices()) {}

    void SlotMirrorOffsetChanged() override { hits << QStringLiteral("SlotMirrorOffsetChanged()"); }
    void SlotOnScalarFunctionEntered() override { hits << QStringLiteral("SlotOnScalarFunctionEntered()"); }
    void SlotOnVectorFunctionEntered() override { hits << QStringLiteral("SlotOnVectorFunctionEntered()"); }
    // Slots with an argument write it between the parentheses, so a wrong value shows up in the
    // comparison just like a wrong slot.
    void SlotThresholdEnable(bool on) override { hits << QStringLiteral("SlotThresholdEnable(%1)").arg(Text(on)); }
    void SlotMinThresholdChanged(double value) override
    {
        // QString::arg prints a double in its shortest general form: -5.0 becomes "-5" and 50.0
        // becomes "50". The expected strings in thresholdToolBar rely on that.
        hits << QStringLiteral("SlotMinThresholdChanged(%1)").arg(value);
    }
    void SlotMaxThresholdChanged(double value) override
    {
        hits << QStringLiteral("SlotMaxThresholdChanged(%1)").arg(value);
    }
    void SlotMinThresholdEditingFinished() override { hits << QStringLiteral("SlotMinThresholdEditingFinished()"); }
    void SlotMaxThresholdEditingFinished() override { hits << QStringLiteral("SlotMaxThresholdEditingFinished()"); }
    void SlotAlphaChanged() override { hits << QStringLiteral("SlotAlphaChanged()"); }
    void SlotTransparency() override { hits << QStringLiteral("SlotTransparency()"); }
    void SlotBindLocalRange(bool on) override { hits << QStringLiteral("SlotBindLocalRange(%1)").arg(Text(on)); }
    void ApplyPeriodicMirror() override { hits << QStringLiteral("ApplyPeriodicMirror()"); }

    // Looks the toolbar up by object name and returns null when no child has that name. The object
    // name is the key here, not the translated window title.
    QToolBar *ToolBar(const QString &objectName) const { return findChild<QToolBar *>(objectName); }

    // Calls in the order they arrived. Nothing empties the list by itself, so a test clears it
    // right before the step it wants to observe; otherwise notes from earlier steps would join the
    // comparison.
    QStringList hits;

private:
    static QString Text(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
};

using Window = std::unique_ptr<CRecordingWindow>;

// Toolbar entries in the tables: an action field of the window, or a
// description of an embedded widget (see Describe).
QVariant A(CMainWindow::Action_e which)
{
    return int(which);
}

// Stores a QString, which contents() reads as a separator for "---", a module action for a "mask "
// prefix, and otherwise as a description of an embedded widget.
QVariant W(const char *description)
{
    return QString::fromUtf8(description);
}

// Gives null for a plain action or a separator, since those fail the cast. Callers use this to
// skip toolbar entries that carry no widget of their own.
QWidget *EmbeddedWidget(QAction *action)
{
    auto *widgetAction = qobject_cast<QWidgetAction *>(action);
    return widgetAction ? widgetAction->defaultWidget() : nullptr;
}

// Reduces a widget to its kind plus the text that identifies it, in the notation W() takes. A tool
// button with the tooltip "Demotion" becomes "button Demotion". An unknown kind, or null, falls
// through every cast and yields "?", which matches no table entry.
QString MainWindowToolBarsDescribe(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QToolButton *>(widget))
        return QStringLiteral("button ") + button->toolTip();
    // A label without text is taken for one that shows a picture, as on the Threshold toolbar. The
    // quotes around other labels make leading and trailing spaces count: ' Sectors: ' differs from
    // 'Sectors:'.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text().isEmpty() ? QStringLiteral("icon") : QStringLiteral("label '%1'").arg(label->text());
    if (const auto *spinBox = qobject_cast<const QSpinBox *>(widget))
        return QStringLiteral("spin ") + spinBox->toolTip();
    // Fields without a tooltip all read as plain "edit", so for them the table checks kind and
    // position but cannot tell one from another.
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->toolTip().isEmpty() ? QStringLiteral("edit") : QStringLiteral("edit ") + edit->toolTip();
    if (qobject_cast<const QCheckBox *>(widget))
        return QStringLiteral("check");
    if (qobject_cast<const CRangeSlider *>(widget))
        return QStringLiteral("range slider");
    return QStringLiteral("?");
}

// The button a toolbar shows for the widget described.
QToolButton *ButtonOn(const QToolBar *toolBar, const QString &toolTip)
{
    for (QAction *action : toolBar->actions()) {
        auto *button = qobject_cast<QToolButton *>(EmbeddedWidget(action));
        if (button && button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

// Separators have no text worth comparing, so they are written as "---", which lets one string
// list cover both the entries and their grouping.
QStringList MainWindowToolBarsTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return texts;
}

// QIcon has no equality operator, so icons are compared by the pixels of a 16 by 16 rendering. An
// icon that cannot be loaded gives a null image, and two null images are equal; tests that load
// the expected icon from resources therefore first verify that it is not null.
QImage MainWindowToolBarsIconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// Chooses an entry of a button's menu: the menu triggers the entry, which the
// button hears as one of its own actions.
void ChooseFromMenu(QToolButton *button, QAction *entry)
{
    QVERIFY(button->actions().contains(entry));
    entry->activate(QAction::Trigger);
}

// Objects released with deleteLater() live on until a DeferredDelete event reaches them. The test
// body does not return to an event loop, so the events are sent by hand; the null receiver means
// for objects of any kind.
void MainWindowToolBarsFlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shared by init(), which resets the preference, and rotationAxisDefault(), which sets it. Both
// must name the same entry or the reset would miss it.
const QString kRotationAxisKey = QStringLiteral("Display.RotationAxisVisibility");
} // namespace

// A window without a simulation greys its input fields; these tests type
// into them as with a simulation open and something selected.
void EnableInputFields(const SToolBarWidgets &widgets)
{
    // The list type is spelled out because the fields have different classes, and a plain braced
    // list could not deduce a common type.
    for (QWidget *field : std::initializer_list<QWidget *>{widgets.scalarFunction, widgets.vectorFunction,
                                                           widgets.minThreshold, widgets.maxThreshold,
                                                           widgets.thresholdSlider})
        field->setEnabled(true);
    for (QSpinBox *spinBox : widgets.sectorCounts)
        spinBox->setEnabled(true);
}

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row, with init() and cleanup()
// around each row. So no test may count on state left by another, not even by a previous row.
class TestMainWindowToolBars : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void toolBars();
    void contents_data();
    void contents();
    void toolbarsMenuTogglesVisibility();
    void followLastButtons_data();
    void followLastButtons();
    void plainMenuButtons();
    void rotationAxisDefault_data();
    void rotationAxisDefault();
    void zoomButtonsRepeat();
    void cameraButtons();
    void sectorSpinBoxes_data();
    void sectorSpinBoxes();
    void mirrorOffsets_data();
    void mirrorOffsets();
    void analyzeFields();
    void thresholdToolBar();
    void thresholdEditsReportOnLeave();
    void transparencyButton();
    void bindToLocal();
    void ownershipAndShutdown();
    void shutdownWithFocusedEditor();

private:
    Window MakeShownWindow();

    // Holds the settings files the tests write, and is removed from disk together with the test
    // object.
    QTemporaryDir m_settingsDir;
    // Installed by address in initTestCase, so it is a member rather than a local: it has to exist
    // for as long as windows may ask for a prompt.
    CScriptedPromptService m_prompts;
};

// Prepares what the windows read when they are built, so the order relative to the first window
// matters: the resources for the icons, the settings location, the prompt service and the module
// that fills the Mask toolbar.
void TestMainWindowToolBars::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // QSettings::setPath does not affect QSettings objects that already exist, so both formats are
    // redirected before the first settings access in init().
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    // The registry deletes what it holds at exit.
    QVERIFY(GetModuleRegistry().Modules().isEmpty());
    // The registry was just checked to be empty, so this is the one module, and the Mask toolbar
    // gets exactly the two extra entries its table row lists.
    GetModuleRegistry().Modules() << new CMaskModule;
}

// Deletes the module while the application object still exists. The list must be cleared
// afterwards: the registry deletes its contents at exit and would otherwise delete the same module
// a second time.
void TestMainWindowToolBars::cleanupTestCase()
{
    ModuleList &modules = GetModuleRegistry().Modules();
    qDeleteAll(modules);
    modules.clear();
}

// Gives each test and each data row the same start, so a layout or preference stored by an earlier
// window cannot change what the next one shows.
void TestMainWindowToolBars::init()
{
    WindowSettings().clear();
    // Storing a value equal to the third argument, the default, leaves the entry absent. The
    // "absent always" row depends on this: after this call it reads the key with default 999999
    // and expects 999999 back, not 1.
    CPreferences::Instance()->SetInt64(kRotationAxisKey, 1, 1);
}

// Runs after each test or row, failed ones included. Pending deletions are carried out first, then
// the viewers still registered are removed from the shared manager, so the next window starts
// without them.
void TestMainWindowToolBars::cleanup()
{
    MainWindowToolBarsFlushDeferredDeletes();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
}

// Returns null if the window does not become active within 60000 milliseconds. A helper that
// returns a value cannot use QVERIFY, so each caller verifies the pointer before touching it.
Window TestMainWindowToolBars::MakeShownWindow()
{
    auto window = std::make_unique<CRecordingWindow>();
    // Wide enough that no toolbar folds entries into its extension menu.
    window->resize(2800, 800);
    // Showing alone is not enough for the focus tests: widgets get the keyboard focus in the
    // active window, so activation is requested and then awaited.
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get(), 60000))
        return nullptr;
    return window;
}

// Compares toolbars and their menu entries index by index against one table, so the creation order
// is part of what is checked. Other tests build on it: they pick the Zoom entry by index 2 and the
// Mirror entry by index 5.
void TestMainWindowToolBars::toolBars()
{
    const CRecordingWindow window;
    const struct
    {
        const char *objectName;
        const char *title;
        Qt::ToolBarArea area;
        const char *toggle;
    } expected[] = {{"FileToolbar", "File Toolbar", Qt::TopToolBarArea, "File"},
                    {"EditToolbar", "Edit Toolbar", Qt::TopToolBarArea, "Edit"},
                    {"ZoomToolbar", "Zoom Toolbar", Qt::RightToolBarArea, "Zoom"},
                    {"AlignToolbar", "Align Toolbar", Qt::RightToolBarArea, "Align"},
                    {"DisplayToolbar", "Display Toolbar", Qt::TopToolBarArea, "Display"},
                    {"MirrorToolbar", "Mirror Toolbar", Qt::TopToolBarArea, "Mirror"},
                    {"AnalyzeToolbar", "Analyze Toolbar", Qt::TopToolBarArea, "Analyze"},
                    {"MaskToolbar", "Mask Toolbar", Qt::TopToolBarArea, "Mask"},
                    {"ThresholdToolbar", "Threshold Toolbar", Qt::TopToolBarArea, "Threshold"}};

    // findChildren returns direct children in the order they were added, and leaving out nested
    // ones keeps a toolbar inside some other widget from shifting the indices. The size checks
    // come first because the loop indexes both lists up to 8.
    const QList<QToolBar *> toolBars = window.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(toolBars.size(), 9);
    const QList<QAction *> toggles = window.GetToolbarsMenu()->actions();
    QCOMPARE(toggles.size(), 9);
    for (int i = 0; i < 9; ++i) {
        QToolBar *toolBar = toolBars.at(i);
        QCOMPARE(toolBar->objectName(), QString::fromLatin1(expected[i].objectName));
        QCOMPARE(toolBar->windowTitle(), QString::fromLatin1(expected[i].title));
        QCOMPARE(window.toolBarArea(toolBar), expected[i].area);
        // One row break: the Mirror toolbar starts the second row on top.
        QCOMPARE(window.toolBarBreak(toolBar), i == 5);

        QAction *toggle = toggles.at(i);
        QCOMPARE(toggle->text(), QString::fromLatin1(expected[i].toggle));
        QVERIFY(toggle->isCheckable());
        QVERIFY(toggle->isChecked());
        // A toolbar's built-in toggleViewAction() is a child of its toolbar. These entries have no
        // parent, so they are separate actions, and the next check confirms that the window lists
        // them among its own.
        QVERIFY(!toggle->parent());
        QVERIFY(window.GetAllActions().contains(toggle));
    }
    // Index 7 is the MaskToolbar row of the table.
    QCOMPARE(window.GetMaskToolBar(), toolBars.at(7));
}

// Each row lists a toolbar's full contents from first to last entry. A() entries must be the very
// action object of the window; W() entries are descriptions, matched as text. Adding, removing or
// moving a toolbar entry means changing its row here.
void TestMainWindowToolBars::contents_data()
{
    using M = CMainWindow;
    QTest::addColumn<QString>("toolBar");
    QTest::addColumn<QVariantList>("entries");

    QTest::newRow("File") << "FileToolbar"
                          << QVariantList{W("button New Simulation..."), A(M::Action_Save), A(M::Action_Open),
                                          W("button Analyze..."), A(M::Action_Import), A(M::Action_Export)};
    QTest::newRow("Edit") << "EditToolbar"
                          << QVariantList{A(M::Action_Undo), A(M::Action_Redo), A(M::Action_Duplicate),
                                          A(M::Action_Delete), A(M::Action_Translate), A(M::Action_Rotate),
                                          A(M::Action_Scale), A(M::Action_Mirror), A(M::Action_ResetTransform)};
    QTest::newRow("Zoom") << "ZoomToolbar"
                          << QVariantList{A(M::Action_ZoomIn), A(M::Action_ZoomOut), A(M::Action_ZoomToFit),
                                          A(M::Action_ZoomToSelection), A(M::Action_ZoomBox), A(M::Action_ResetView)};
    QTest::newRow("Align") << "AlignToolbar"
                           << QVariantList{A(M::Action_AlignXPositive),
                                           A(M::Action_AlignXNegative),
                                           A(M::Action_AlignYPositive),
                                           A(M::Action_AlignYNegative),
                                           A(M::Action_AlignZPositive),
                                           A(M::Action_AlignZNegative),
                                           A(M::Action_RotatePlus90),
                                           A(M::Action_RotateMinus90),
                                           W("button Save / Load Camera 1 Position"),
                                           W("button Save / Load Camera 2 Position"),
                                           W("button Save / Load Camera 3 Position"),
                                           W("button Save / Load Camera 4 Position")};
    QTest::newRow("Display") << "DisplayToolbar"
                             << QVariantList{A(M::Action_ApplyToChildren), W("button Show / Hide Item"),
                                             W("button Rotation-Coordinate Axis Visibility"),
                                             W("button Set Display Mode"), W("button Show / Hide Item Nodes")};
    QTest::newRow("Mirror") << "MirrorToolbar"
                            << QVariantList{W("button Mirror Display"),
                                            W("label ' Sectors: '"),
                                            W("spin Sector count for Periodic X-Axis (geometry is 1/N around X)"),
                                            W("spin Sector count for Periodic Y-Axis (geometry is 1/N around Y)"),
                                            W("spin Sector count for Periodic Z-Axis (geometry is 1/N around Z)"),
                                            W("label ' Offset: '"),
                                            W("edit Mirror X-Axis Plane Offset"),
                                            W("edit Mirror Y-Axis Plane Offset"),
                                            W("edit Mirror Z-Axis Plane Offset"),
                                            W("button Demotion"),
                                            W("button Set Color"),
                                            W("button Set Grid Display")};
    QTest::newRow("Analyze") << "AnalyzeToolbar"
                             << QVariantList{W("label 'Scalar: '"),
                                             A(M::Action_BrowseScalar),
                                             W("edit"),
                                             W("label ' Vector: '"),
                                             A(M::Action_BrowseVector),
                                             W("edit"),
                                             W("button Show / Hide Holes"),
                                             W("button Set Display Method"),
                                             A(M::Action_Colormap),
                                             A(M::Action_GlobalTransparency),
                                             A(M::Action_VectorDialog),
                                             A(M::Action_Unify),
                                             A(M::Action_AnalyzeWindow)};
    // The last two entries come from the CMaskModule registered in initTestCase, not from the
    // window itself, so they have no action number and are matched by text.
    QTest::newRow("Mask") << "MaskToolbar"
                          << QVariantList{A(M::Action_ToggleMasks), W("---"), W("mask Zones"), W("mask Boundaries")};
    QTest::newRow("Threshold") << "ThresholdToolbar"
                               << QVariantList{W("check"), W("icon"), W("label 'Threshold: '"), W("edit"),
                                               A(M::Action_BrowseThreshold), W("label 'Min '"), W("edit"),
                                               W("range slider"), W("label 'Max '"), W("edit")};
}

// Walks the toolbar and the expected row side by side. The kind of entry is chosen by the variant:
// an int compares action identity, "---" wants a separator, "mask " a module action, and anything
// else an embedded widget with that description.
void TestMainWindowToolBars::contents()
{
    QFETCH(QString, toolBar);
    QFETCH(QVariantList, entries);
    const CRecordingWindow window;
    const QList<QAction *> actions = window.ToolBar(toolBar)->actions();

    // Must come before the loop, which reads both lists with the same index.
    QCOMPARE(actions.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        QAction *action = actions.at(i);
        const QVariant &entry = entries.at(i);
        // The index serves as the failure message. The byte array has to be a named variable,
        // because the pointer taken from it on the next line would dangle if the array were a
        // temporary.
        const QByteArray where = QByteArray::number(i);
        const char *at = where.constData();
        if (entry.type() == QVariant::Int) {
            QVERIFY2(action == window.GetAction(CMainWindow::Action_e(entry.toInt())), at);
        } else if (entry.toString() == QLatin1String("---")) {
            QVERIFY2(action->isSeparator(), at);
        } else if (entry.toString().startsWith(QLatin1String("mask "))) {
            // Text alone would also accept a look-alike, so the action must first be one the
            // window took from a module.
            QVERIFY2(window.GetModuleMaskActions().contains(action), at);
            QCOMPARE(QStringLiteral("mask ") + action->text(), entry.toString());
        } else {
            QWidget *widget = EmbeddedWidget(action);
            QVERIFY2(widget, at);
            QCOMPARE(MainWindowToolBarsDescribe(widget), entry.toString());
        }
    }
}

// Needs a shown window, since a toolbar in a hidden window reports itself as not visible whatever
// its toggle says.
void TestMainWindowToolBars::toolbarsMenuTogglesVisibility()
{
    const Window window = MakeShownWindow();
    QVERIFY(window);
    QToolBar *zoom = window->ToolBar(QStringLiteral("ZoomToolbar"));
    // Index 2 is the third row of the table in toolBars(); the text check on the next line catches
    // a changed order before the wrong toolbar is tested.
    QAction *zoomToggle = window->GetToolbarsMenu()->actions().at(2);
    QCOMPARE(zoomToggle->text(), QStringLiteral("Zoom"));
    QVERIFY(zoom->isVisible());

    zoomToggle->trigger();
    QVERIFY(!zoomToggle->isChecked());
    QVERIFY(!zoom->isVisible());

    zoomToggle->trigger();
    QVERIFY(zoomToggle->isChecked());
    QVERIFY(zoom->isVisible());
    // Hiding and showing again must bring the toolbar back where it was, not to the default top
    // area.
    QCOMPARE(window->toolBarArea(zoom), Qt::RightToolBarArea);

    // Hidden from the window's own toolbar menu, or by its close handle.
    QToolBar *mirror = window->ToolBar(QStringLiteral("MirrorToolbar"));
    QAction *mirrorToggle = window->GetToolbarsMenu()->actions().at(5);
    // This is Qt's own action of the toolbar, not the entry in the window's Toolbars menu. The
    // menu entry has to follow a change that did not go through it, in both directions.
    mirror->toggleViewAction()->trigger();
    QVERIFY(!mirror->isVisible());
    QVERIFY(!mirrorToggle->isChecked());
    mirror->toggleViewAction()->trigger();
    QVERIFY(mirrorToggle->isChecked());

    // A hidden window hides no toolbar for the user.
    window->hide();
    QVERIFY(mirrorToggle->isChecked());
    QVERIFY(zoomToggle->isChecked());
}

// "entries" is the button's menu in order, "first" the action it offers in a new window, and
// "chosen" another entry that the test picks. The two must differ, or the test could not see the
// button change over.
void TestMainWindowToolBars::followLastButtons_data()
{
    using M = CMainWindow;
    QTest::addColumn<QString>("toolBar");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("chosen");

    // The enumerators are cast to int because the data stream checks each value's type against its
    // column, which is declared as int.
    QTest::newRow("visibility") << "DisplayToolbar"
                                << "Show / Hide Item"
                                << "Set visibility of selected item(s)"
                                << QList<int>{M::Action_Show, M::Action_Hide} << int(M::Action_Show)
                                << int(M::Action_Hide);
    // Here "first" is not the first menu entry: the menu starts with Hide, but init() leaves the
    // preference unset, which selects Always. The other rows start with the head of their list.
    QTest::newRow("rotation axis") << "DisplayToolbar"
                                   << "Rotation-Coordinate Axis Visibility"
                                   << "Choose when the rotation-coordinate axis triad is shown in the viewport"
                                   << QList<int>{M::Action_RotationAxisHide, M::Action_RotationAxisAlways,
                                                 M::Action_RotationAxisOnRotation}
                                   << int(M::Action_RotationAxisAlways) << int(M::Action_RotationAxisOnRotation);
    QTest::newRow("display mode") << "DisplayToolbar"
                                  << "Set Display Mode"
                                  << "Set display mode of selected item(s)"
                                  << QList<int>{M::Action_OutlineDisplay, M::Action_WireframeDisplay,
                                                M::Action_ShadedDisplay, M::Action_ShadedWireframeDisplay,
                                                M::Action_ContourDisplay, M::Action_NodeDisplay,
                                                M::Action_VectorDisplay}
                                  << int(M::Action_OutlineDisplay) << int(M::Action_WireframeDisplay);
    QTest::newRow("nodes") << "DisplayToolbar"
                           << "Show / Hide Item Nodes"
                           << "Set visibility of selected item(s) nodes"
                           << QList<int>{M::Action_HideNodes, M::Action_ShowNodes} << int(M::Action_HideNodes)
                           << int(M::Action_ShowNodes);
    QTest::newRow("grid") << "MirrorToolbar"
                          << "Set Grid Display"
                          << "Set selected item(s) grid to be displayed on nodes / cell centers"
                          << QList<int>{M::Action_GridOnNodes, M::Action_GridOnCellCenter}
                          << int(M::Action_GridOnNodes) << int(M::Action_GridOnCellCenter);
    QTest::newRow("holes") << "AnalyzeToolbar"
                           << "Show / Hide Holes"
                           << "Set holes' visibility of selected item(s)"
                           << QList<int>{M::Action_ShowHoles, M::Action_HideHoles} << int(M::Action_ShowHoles)
                           << int(M::Action_HideHoles);
    QTest::newRow("display method") << "AnalyzeToolbar"
                                    << "Set Display Method"
                                    << "Set display method of selected item(s)"
                                    << QList<int>{M::Action_GeometryColor, M::Action_ScalarColor}
                                    << int(M::Action_GeometryColor) << int(M::Action_ScalarColor);
}

// Covers buttons that remember the last choice: the menu entry picked becomes the default action,
// and pressing the button runs it again. Tooltip and status tip must stay those of the button
// throughout.
void TestMainWindowToolBars::followLastButtons()
{
    QFETCH(QString, toolBar);
    QFETCH(QString, toolTip);
    QFETCH(QString, statusTip);
    QFETCH(QList<int>, entries);
    QFETCH(int, first);
    QFETCH(int, chosen);

    const Window window = MakeShownWindow();
    QVERIFY(window);
    QToolButton *button = ButtonOn(window->ToolBar(toolBar), toolTip);
    QVERIFY(button);
    QList<QAction *> expected;
    for (const int which : entries)
        expected << window->GetAction(CMainWindow::Action_e(which));
    QCOMPARE(button->actions(), expected);
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(button->statusTip(), statusTip);
    QAction *firstAction = window->GetAction(CMainWindow::Action_e(first));
    QCOMPARE(button->defaultAction(), firstAction);
    QCOMPARE(MainWindowToolBarsIconImage(button->icon()), MainWindowToolBarsIconImage(firstAction->icon()));

    // Chosen from the menu: the button shows it and repeats it on a press.
    QAction *chosenAction = window->GetAction(CMainWindow::Action_e(chosen));
    // Both actions are watched, so the test shows that the press runs the new choice and also that
    // it no longer runs the old one.
    QSignalSpy chosenRuns(chosenAction, &QAction::triggered);
    QSignalSpy firstRuns(firstAction, &QAction::triggered);
    ChooseFromMenu(button, chosenAction);
    QCOMPARE(chosenRuns.count(), 1);
    QCOMPARE(button->defaultAction(), chosenAction);
    QCOMPARE(MainWindowToolBarsIconImage(button->icon()), MainWindowToolBarsIconImage(chosenAction->icon()));
    // QToolButton takes over icon, text and tips from a new default action, so the button's own
    // tips have to be put back after each choice. Other code here depends on that too: ButtonOn()
    // finds a button by its tooltip.
    QCOMPARE(button->toolTip(), toolTip);
    QCOMPARE(button->statusTip(), statusTip);

    QVERIFY(button->isVisible());
    // In this popup mode the arrow at the side opens the menu and the rest of the button runs the
    // default action. Clicking 4 pixels from the left edge stays clear of the arrow. The chosen
    // action then counts 2 runs: one from the menu, one from the press.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, button->height() / 2));
    QCOMPARE(chosenRuns.count(), 2);
    QCOMPARE(firstRuns.count(), 0);
}

// Covers the counterpart of the follow-last buttons: a press opens the menu at once, and picking
// an entry changes neither the icon nor the default action, which stays empty.
void TestMainWindowToolBars::plainMenuButtons()
{
    using M = CMainWindow;
    const Window window = MakeShownWindow();
    QVERIFY(window);
    QToolBar *mirrorBar = window->ToolBar(QStringLiteral("MirrorToolbar"));
    const struct
    {
        const char *toolTip;
        const char *statusTip;
        const char *icon;
        QStringList entries;
        // The entry the test triggers; it must occur in the button's menu, which is verified
        // before the choice is made.
        M::Action_e chosen;
    } buttons[] = {
        {"Mirror Display", "Toggle mirror display about X/Y/Z axis", ":/Icons/mirror.png",
         {"Mirror About X-Axis", "Mirror About Y-Axis", "Mirror About Z-Axis", "---", "Periodic X-Axis",
          "Periodic Y-Axis", "Periodic Z-Axis"},
         M::Action_PeriodicY},
        {"Demotion", "Set display demotion mode during rotation/pan for faster interaction", ":/Icons/lightning.png",
         {"None", "Wireframe", "Bounding Box"}, M::Action_DemotionWireframe},
        {"Set Color", "Set color of selected item(s)", ":/Icons/color.png",
         {"Wireframe Color", "Line Thickness", "Shade Color", "Rainbow Color"}, M::Action_LineThickness},
    };
    for (const auto &expected : buttons) {
        QToolButton *button = ButtonOn(mirrorBar, QString::fromLatin1(expected.toolTip));
        QVERIFY2(button, expected.toolTip);
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(button->statusTip(), QString::fromLatin1(expected.statusTip));
        QCOMPARE(MainWindowToolBarsTexts(button->actions()), expected.entries);
        const QImage icon = MainWindowToolBarsIconImage(QIcon(QString::fromLatin1(expected.icon)));
        // Without this check a missing resource could pass, because a null image on both sides
        // compares as equal.
        QVERIFY(!icon.isNull());
        QCOMPARE(MainWindowToolBarsIconImage(button->icon()), icon);

        QAction *chosen = window->GetAction(expected.chosen);
        QVERIFY(button->actions().contains(chosen));
        QSignalSpy runs(chosen, &QAction::triggered);
        ChooseFromMenu(button, chosen);
        QCOMPARE(runs.count(), 1);
        // A default action would replace the button's fixed icon with that of the entry, so both
        // are checked after the choice.
        QVERIFY(!button->defaultAction());
        QCOMPARE(MainWindowToolBarsIconImage(button->icon()), icon);
    }
    // The demotion entries are the exclusive group's.
    QCOMPARE(ButtonOn(mirrorBar, QStringLiteral("Demotion"))->actions(), window->GetDemotionGroup()->actions());
}

// 0 selects Hide and 2 selects On Rotation; 1 and values outside the range, such as 5 and -1, fall
// back to Always, as does a missing entry. In the absent row the visibility of 0 is a filler that
// is not stored.
void TestMainWindowToolBars::rotationAxisDefault_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("visibility");
    QTest::addColumn<int>("expected");

    QTest::newRow("0 hides") << true << qint64(0) << int(CMainWindow::Action_RotationAxisHide);
    QTest::newRow("2 on rotation") << true << qint64(2) << int(CMainWindow::Action_RotationAxisOnRotation);
    QTest::newRow("1 always") << true << qint64(1) << int(CMainWindow::Action_RotationAxisAlways);
    QTest::newRow("5 always") << true << qint64(5) << int(CMainWindow::Action_RotationAxisAlways);
    QTest::newRow("-1 always") << true << qint64(-1) << int(CMainWindow::Action_RotationAxisAlways);
    QTest::newRow("absent always") << false << qint64(0) << int(CMainWindow::Action_RotationAxisAlways);
}

// The preference is written before the window is built, and the button must already offer the
// matching action without any choice from its menu.
void TestMainWindowToolBars::rotationAxisDefault()
{
    QFETCH(bool, present);
    QFETCH(qint64, visibility);
    QFETCH(int, expected);
    CPreferences *preferences = CPreferences::Instance();
    // 999999 is passed as the default because no row uses it as a value. Storing 1 with default 1,
    // as init() does, would leave the entry absent, and the "1 always" row would then test the
    // same thing as the absent one.
    if (present)
        preferences->SetInt64(kRotationAxisKey, visibility, 999999);
    // Confirms the setup itself: a present row reads back its own value, for instance 5, while the
    // absent row gets the default 999999.
    QCOMPARE(preferences->GetInt64(kRotationAxisKey, 999999), present ? visibility : qint64(999999));

    const CRecordingWindow window;
    QToolButton *button = ButtonOn(window.ToolBar(QStringLiteral("DisplayToolbar")),
                                   QStringLiteral("Rotation-Coordinate Axis Visibility"));
    QVERIFY(button);
    QCOMPARE(button->defaultAction(), window.GetAction(CMainWindow::Action_e(expected)));
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

// Holding Zoom In or Zoom Out repeats the action: first after 300 milliseconds, then every 60, so
// a press of 480 milliseconds adds repeats at 300, 360, 420 and 480. Zoom To Fit gains nothing
// from a repeat and stays single.
void TestMainWindowToolBars::zoomButtonsRepeat()
{
    const CRecordingWindow window;
    QToolBar *zoom = window.ToolBar(QStringLiteral("ZoomToolbar"));
    for (const CMainWindow::Action_e which : {CMainWindow::Action_ZoomIn, CMainWindow::Action_ZoomOut,
                                              CMainWindow::Action_ZoomToFit}) {
        // These entries are plain actions, so the toolbar made the buttons itself and
        // EmbeddedWidget() would return null for them.
        auto *button = qobject_cast<QToolButton *>(zoom->widgetForAction(window.GetAction(which)));
        QVERIFY(button);
        const bool repeats = which != CMainWindow::Action_ZoomToFit;
        QCOMPARE(button->autoRepeat(), repeats);
        if (repeats) {
            QCOMPARE(button->autoRepeatDelay(), 300);
            QCOMPARE(button->autoRepeatInterval(), 60);
        }
    }
}

// Camera slots are numbered from 1 in tooltips and icon names but from 0 in the action lists,
// hence slot - 1: the button for camera 4 holds the actions at index 3.
void TestMainWindowToolBars::cameraButtons()
{
    const CRecordingWindow window;
    QToolBar *align = window.ToolBar(QStringLiteral("AlignToolbar"));
    for (int slot = 1; slot <= 4; ++slot) {
        QToolButton *button = ButtonOn(align, QStringLiteral("Save / Load Camera %1 Position").arg(slot));
        QVERIFY(button);
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        const QImage icon = MainWindowToolBarsIconImage(QIcon(QStringLiteral(":/Icons/camera%1.ico").arg(slot)));
        QVERIFY(!icon.isNull());
        QCOMPARE(MainWindowToolBarsIconImage(button->icon()), icon);
        const QList<QAction *> entries = button->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0), window.GetCameraSaveActions().at(slot - 1));
        QCOMPARE(entries.at(1), window.GetCameraLoadActions().at(slot - 1));
        // The settings were cleared in init() and nothing has been saved in this window, so there
        // is no position to load yet.
        QVERIFY(!entries.at(1)->isEnabled());
    }
    // Each slot's icon is its own.
    QVERIFY(MainWindowToolBarsIconImage(QIcon(QStringLiteral(":/Icons/camera1.ico"))) !=
            MainWindowToolBarsIconImage(QIcon(QStringLiteral(":/Icons/camera2.ico"))));
}

// The box holds 4 and accepts 2 to 1000. "1" may still grow into 10, so it can be typed, but
// Return finds it below 2 and restores 4. For "1001" the last digit would exceed 1000 and is
// refused, leaving 100. A refused minus or letter leaves the selected 4 in place to be replaced,
// so "-7" gives 7 and not 47.
void TestMainWindowToolBars::sectorSpinBoxes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");

    QTest::newRow("in range") << "12" << 12;
    QTest::newRow("lowest") << "2" << 2;
    QTest::newRow("highest") << "1000" << 1000;
    QTest::newRow("below 2 keeps the count") << "1" << 4;
    QTest::newRow("zero keeps the count") << "0" << 4;
    QTest::newRow("above 1000 refuses the digit") << "1001" << 100;
    QTest::newRow("minus refused") << "-7" << 7;
    QTest::newRow("letters refused") << "x5" << 5;
}

// Checks the starting state of all the sector boxes, then types the row's text into one of them,
// the Y axis box at index 1.
void TestMainWindowToolBars::sectorSpinBoxes()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    const CRecordingWindow window;
    const SToolBarWidgets &widgets = window.GetToolBarWidgets();
    QCOMPARE(widgets.sectorsLabel->text(), QStringLiteral(" Sectors: "));
    for (QSpinBox *spinBox : widgets.sectorCounts) {
        QCOMPARE(spinBox->minimum(), 2);
        QCOMPARE(spinBox->maximum(), 1000);
        QCOMPARE(spinBox->value(), 4);
        QVERIFY(spinBox->minimumWidth() >= 50);
        QVERIFY(spinBox->maximumWidth() <= 60);
    }
    // Making them ran no periodic copy.
    QVERIFY(!window.hits.contains(QStringLiteral("ApplyPeriodicMirror()")));

    EnableInputFields(widgets);
    QSpinBox *spinBox = widgets.sectorCounts[1];
    // With the old count selected, the first accepted digit replaces it. Without this, typing 12
    // would be added to the 4 already there.
    spinBox->selectAll();
    QTest::keyClicks(spinBox, typed);
    // Return makes the box settle its text. Before that, an unfinished entry such as "1" could
    // still be standing in the field.
    QTest::keyClick(spinBox, Qt::Key_Return);
    QCOMPARE(spinBox->value(), value);
}

// "shown" is what remains after the field has refused single characters. Refusing one does not
// stop the typing: "1,5" loses its comma and ends as "15". The decimal sign is a point, and an
// exponent is allowed.
void TestMainWindowToolBars::mirrorOffsets_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("decimal point") << "1.5" << "1.5";
    QTest::newRow("comma refused") << "1,5" << "15";
    QTest::newRow("negative exponent") << "-2.5e3" << "-2.5e3";
    QTest::newRow("letter refused") << "3a" << "3";
    QTest::newRow("letters only") << "abc" << "";
}

// Checks the offset fields as a new window has them, greyed and holding "0", then types into the Z
// field at index 2.
void TestMainWindowToolBars::mirrorOffsets()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    CRecordingWindow window;
    const SToolBarWidgets &widgets = window.GetToolBarWidgets();
    QCOMPARE(widgets.offsetLabel->text(), QStringLiteral(" Offset: "));
    QVERIFY(!widgets.offsetLabel->isEnabled());
    const QStringList axes{"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        QLineEdit *field = widgets.mirrorOffsets[axis];
        QCOMPARE(field->text(), QStringLiteral("0"));
        QCOMPARE(field->placeholderText(), axes.at(axis));
        QVERIFY(!field->isEnabled());
        QVERIFY(field->minimumWidth() >= 50);
        QVERIFY(field->maximumWidth() <= 60);
    }

    QLineEdit *field = widgets.mirrorOffsets[2];
    // EnableInputFields() leaves these fields out, and a disabled field would ignore the keys. The
    // "0" is cleared next so that the typed text stands alone.
    field->setEnabled(true);
    field->clear();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), shown);

    // Return reports an offset only when the text is a number.
    window.hits.clear();
    // A QLineEdit with a validator does not report Return while its text is unacceptable. In the
    // "letters only" row the field is empty, which is no number, so no hit is expected; the other
    // rows expect exactly one.
    QTest::keyClick(field, Qt::Key_Return);
    const QStringList once{QStringLiteral("SlotMirrorOffsetChanged()")};
    QCOMPARE(window.hits, shown.isEmpty() ? QStringList() : once);
}

// The equal minimum and maximum pin both fields to a fixed width of 100. Return in a field must
// then reach that field's own slot, once, and no other recorded slot.
void TestMainWindowToolBars::analyzeFields()
{
    const Window window = MakeShownWindow();
    QVERIFY(window);
    const SToolBarWidgets &widgets = window->GetToolBarWidgets();
    for (QLineEdit *field : {widgets.scalarFunction, widgets.vectorFunction}) {
        QCOMPARE(field->minimumWidth(), 100);
        QCOMPARE(field->maximumWidth(), 100);
    }

    EnableInputFields(widgets);
    window->hits.clear();
    widgets.scalarFunction->setFocus();
    QTest::keyClicks(widgets.scalarFunction, QStringLiteral("p"));
    QTest::keyClick(widgets.scalarFunction, Qt::Key_Return);
    QCOMPARE(window->hits, QStringList{QStringLiteral("SlotOnScalarFunctionEntered()")});
    window->hits.clear();
    QTest::keyClicks(widgets.vectorFunction, QStringLiteral("v"));
    QTest::keyClick(widgets.vectorFunction, Qt::Key_Return);
    QCOMPARE(window->hits, QStringList{QStringLiteral("SlotOnVectorFunctionEntered()")});
}

// Checks the toolbar's fixed sizes and starting state, then that its widgets are connected to the
// window's slots. The window can stay hidden because nothing here depends on focus.
void TestMainWindowToolBars::thresholdToolBar()
{
    CRecordingWindow window;
    QToolBar *threshold = window.ToolBar(QStringLiteral("ThresholdToolbar"));
    QCOMPARE(threshold->layout()->spacing(), 5);
    const SToolBarWidgets &widgets = window.GetToolBarWidgets();

    // Three states leave room for a selection whose items differ, which a plain on/off box could
    // not show.
    QVERIFY(widgets.thresholdEnable->isTristate());
    QVERIFY(widgets.thresholdEnable->text().isEmpty());
    // Entry 1 is the "icon" of the Threshold row in contents_data: a label with a picture and no
    // text.
    auto *icon = qobject_cast<QLabel *>(EmbeddedWidget(threshold->actions().at(1)));
    QVERIFY(icon);
    QCOMPARE(icon->minimumSize(), QSize(20, 20));
    QCOMPARE(icon->maximumSize(), QSize(20, 20));
    QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());

    QVERIFY(widgets.thresholdVariable->isReadOnly());
    QCOMPARE(widgets.thresholdVariable->minimumWidth(), 100);
    QCOMPARE(widgets.thresholdVariable->maximumWidth(), 100);
    for (QLineEdit *field : {widgets.minThreshold, widgets.maxThreshold}) {
        QVERIFY(!field->isReadOnly());
        QCOMPARE(field->minimumWidth(), 70);
        QCOMPARE(field->maximumWidth(), 70);
    }
    CRangeSlider *slider = widgets.thresholdSlider;
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QVERIFY(slider->minimumWidth() >= 300);
    QVERIFY(!slider->IsInverted());

    // The check box and the slider's handles reach their slots.
    window.hits.clear();
    widgets.thresholdEnable->click();
    // The signals are emitted directly instead of dragging the handles, so the test does not
    // depend on the slider's geometry, its range or whether it is enabled.
    emit slider->MinValueChanged(-5.0);
    emit slider->MaxValueChanged(50.0);
    QCOMPARE(window.hits, QStringList({"SlotThresholdEnable(true)", "SlotMinThresholdChanged(-5)",
                                       "SlotMaxThresholdChanged(50)"}));
}

// The threshold fields report when the focus leaves them, with no Return needed. Each move must
// report the field being left and not the one being entered, which is why the whole list is
// compared.
void TestMainWindowToolBars::thresholdEditsReportOnLeave()
{
    const Window window = MakeShownWindow();
    QVERIFY(window);
    const SToolBarWidgets &widgets = window->GetToolBarWidgets();
    QLineEdit *minimum = widgets.minThreshold;
    QLineEdit *maximum = widgets.maxThreshold;
    EnableInputFields(widgets);

    maximum->setFocus();
    // Focus changes may arrive with a delay, so the test waits for them. The hits are cleared
    // after the focus has arrived, which keeps reports caused by that first move out of the
    // comparison.
    QTRY_VERIFY_WITH_TIMEOUT(maximum->hasFocus(), 60000);
    window->hits.clear();
    QTest::keyClicks(maximum, QStringLiteral("7.5"));
    minimum->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(minimum->hasFocus(), 60000);
    QCOMPARE(window->hits, QStringList{QStringLiteral("SlotMaxThresholdEditingFinished()")});

    window->hits.clear();
    QTest::keyClicks(minimum, QStringLiteral("1"));
    // Any other enabled field would do as the place to go; this one was enabled by
    // EnableInputFields(), and a disabled field could not take the focus away.
    widgets.scalarFunction->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(widgets.scalarFunction->hasFocus(), 60000);
    QCOMPARE(window->hits, QStringList{QStringLiteral("SlotMinThresholdEditingFinished()")});
}

// This button has no parent and sits on no toolbar, so the window has to own it explicitly;
// ownershipAndShutdown() checks that it does. Its menu holds the slider, wrapped in a widget
// action, and the per-item action, which is hidden yet serves as the button's default.
void TestMainWindowToolBars::transparencyButton()
{
    CRecordingWindow window;
    const SToolBarWidgets &widgets = window.GetToolBarWidgets();
    QToolButton *button = widgets.transparencyButton;
    QVERIFY(button);
    QVERIFY(!button->parent());
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(MainWindowToolBarsIconImage(button->icon()), MainWindowToolBarsIconImage(QIcon(QStringLiteral(":/Icons/transparent.png"))));

    QAction *perItem = window.GetAction(CMainWindow::Action_Transparency);
    const QList<QAction *> entries = button->actions();
    QCOMPARE(entries.size(), 2);
    auto *sliderAction = qobject_cast<QWidgetAction *>(entries.at(0));
    QVERIFY(sliderAction);
    QCOMPARE(sliderAction->defaultWidget(), widgets.transparencySlider);
    QCOMPARE(entries.at(1), perItem);
    QVERIFY(!perItem->isVisible());
    QCOMPARE(button->defaultAction(), perItem);

    CSliderWithValue *slider = widgets.transparencySlider;
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 100);
    QCOMPARE(slider->value(), 0);

    window.hits.clear();
    slider->setValue(40);
    QCOMPARE(window.hits, QStringList{QStringLiteral("SlotAlphaChanged()")});
    // Its hidden default action would leave it disabled; it stays usable
    // whatever happens to that action.
    QVERIFY(!perItem->isEnabled());
    QVERIFY(button->isEnabled());
    // Any change to the default action makes a QToolButton copy that action's state again, its
    // disabled state included. Changing the status tip provokes this copy, and the button must
    // still be enabled after it.
    perItem->setStatusTip(QStringLiteral("Transparency of the selected item(s)"));
    QVERIFY(button->isEnabled());
    window.hits.clear();
    // One click reports both slots, and the list comparison fixes their order: SlotTransparency
    // first, then SlotAlphaChanged.
    button->click();
    QCOMPARE(window.hits, QStringList({"SlotTransparency()", "SlotAlphaChanged()"}));

    // No toolbar holds it.
    for (const QToolBar *toolBar : window.findChildren<QToolBar *>()) {
        for (QAction *action : toolBar->actions())
            QVERIFY(EmbeddedWidget(action) != button);
    }
}

// The check box and the action that wraps it carry the same text and icon. The action has no
// parent, so like the transparency button it depends on the window to delete it.
void TestMainWindowToolBars::bindToLocal()
{
    CRecordingWindow window;
    const SToolBarWidgets &widgets = window.GetToolBarWidgets();
    QCheckBox *check = widgets.bindToLocal;
    QWidgetAction *action = widgets.bindToLocalAction;
    QVERIFY(check && action);
    QCOMPARE(action->defaultWidget(), check);
    QVERIFY(!action->parent());
    QCOMPARE(check->text(), QStringLiteral("Bind To Local"));
    QCOMPARE(action->text(), QStringLiteral("Bind To Local"));
    const QImage pin = MainWindowToolBarsIconImage(QIcon(QStringLiteral(":/Icons/pin.png")));
    QVERIFY(!pin.isNull());
    QCOMPARE(MainWindowToolBarsIconImage(check->icon()), pin);
    QCOMPARE(MainWindowToolBarsIconImage(action->icon()), pin);
    QVERIFY(check->isTristate());
    QCOMPARE(check->checkState(), Qt::Unchecked);

    window.hits.clear();
    // On a three-state box the first click moves from unchecked to partially checked. Qt counts
    // that as checked, so the slot receives true.
    check->click();
    QCOMPARE(window.hits, QStringList{QStringLiteral("SlotBindLocalRange(true)")});
}

// Widgets without a parent would leak or be deleted twice if ownership were unclear. The test
// first checks that the window's lists name them, then destroys the window and expects every
// listed object to be gone.
void TestMainWindowToolBars::ownershipAndShutdown()
{
    auto window = std::make_unique<CRecordingWindow>();
    // Both are references into the window and end with it, so whatever is needed after the reset
    // has to be copied out before.
    const QVector<QWidget *> &owned = window->GetOwnedWidgets();
    const QVector<QWidgetAction *> &widgetActions = window->GetWidgetActions();

    for (const QToolBar *toolBar : window->findChildren<QToolBar *>()) {
        for (QAction *action : toolBar->actions()) {
            if (QWidget *widget = EmbeddedWidget(action))
                QVERIFY2(owned.contains(widget), qPrintable(toolBar->objectName() + QLatin1Char(' ') + MainWindowToolBarsDescribe(widget)));
        }
    }
    const SToolBarWidgets &widgets = window->GetToolBarWidgets();
    for (QWidget *widget : {static_cast<QWidget *>(widgets.transparencyButton),
                            static_cast<QWidget *>(widgets.transparencySlider),
                            static_cast<QWidget *>(widgets.bindToLocal)})
        QVERIFY(owned.contains(widget));
    // The list holds the two parentless actions, the bind and the slider one. The widget actions
    // that sit on the toolbars are more than two, so they are evidently not counted here.
    QCOMPARE(widgetActions.size(), 2);
    QVERIFY(widgetActions.contains(widgets.bindToLocalAction));
    QVERIFY(widgetActions.contains(qobject_cast<QWidgetAction *>(widgets.transparencyButton->actions().first())));

    // A QPointer turns null when its object is destroyed, so these can be read after the window is
    // gone, where plain pointers would dangle.
    QVector<QPointer<QObject>> made;
    for (QWidget *widget : owned)
        made.append(widget);
    for (QWidgetAction *action : widgetActions)
        made.append(action);
    window.reset();
    // Some of the objects may have been released with deleteLater(), so the pending deletions have
    // to run before the pointers are judged.
    MainWindowToolBarsFlushDeferredDeletes();
    for (const QPointer<QObject> &object : qAsConst(made))
        QVERIFY(!object);
}

// There is nothing to compare at the end: the test passes if the teardown completes without a
// crash or a sanitizer report.
void TestMainWindowToolBars::shutdownWithFocusedEditor()
{
    // Tearing the window down takes the focus from the editor, whose report
    // must not reach the half-destroyed window (the sanitizer build catches it).
    Window window = MakeShownWindow();
    QVERIFY(window);
    EnableInputFields(window->GetToolBarWidgets());
    QLineEdit *maximum = window->GetToolBarWidgets().maxThreshold;
    maximum->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(maximum->hasFocus(), 60000);
    // Typing leaves an edit in progress, so the field has something to report when the teardown
    // takes its focus.
    QTest::keyClicks(maximum, QStringLiteral("2"));
    window.reset();
    MainWindowToolBarsFlushDeferredDeletes();
}

// Creates the QApplication before the test object and runs the slots. The moc output is included
// after it because a class with Q_OBJECT that is defined in a source file needs its generated code
// in the same file.
QTEST_MAIN(TestMainWindowToolBars)
#include "tst_mainwindowtoolbars.moc"
