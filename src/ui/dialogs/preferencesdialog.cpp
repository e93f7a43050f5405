/*
 * Edits the program's preferences in a paged dialog, working on m_copy rather than on the live
 * record. The constructor builds the widgets by hand, fills them from the copy and connects the
 * slots by object name last; from then on the built-in pages' handlers write each change into
 * m_copy under its key. Apply first lets the module pages validate and store into the copy, then
 * copies it over the live record, passes on the passwords collected in m_pendingPasswords, saves
 * and tells the main window. The rows of the page list double as indices into the stack, so both
 * must grow in the same order.
 */
#include "ui/dialogs/preferencesdialog.h"

#include "core/namelists.h"
#include "core/prompt.h"
#include "core/services/memorymanager.h"
#include "core/services/usablecores.h"
#include "frame/fontincrease.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/widgetmanager.h"
#include "ui/dialogs/remotecomputerdialoginterface.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/runner/standarddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// 2^30 bytes, the unit in which the memory limit is edited and the memory sizes are shown.
constexpr qint64 kGibibyte = 1073741824;
// Must equal the number of pages BuildForm adds, because Apply adds it to a module page's index to
// find that page's list row: the first module page is row 4.
constexpr int kBuiltInPageCount = 4;
// Inclusive upper end of the ids AddModulePages asks for, so ids 0 to 8 can have a page; a module
// with a higher id gets none.
constexpr qint64 kLastModuleIdWithPage = 8;
const char kOrganisation[] = "QUELTA";
const char kApplication[] = "VORNA";

// The replaceable source of the thread count. It lives in a function-local static, so it is
// constructed on first use, whichever code asks first, and it starts out empty.
CPreferencesDialog::ThreadCountFunction &IdealThreadCountFunction()
{
    static CPreferencesDialog::ThreadCountFunction function;
    return function;
}

// Uses the installed function if there is one, otherwise the count of usable cores. FillPages
// derives the upper end of the thread spin box from it.
int PreferencesIdealThreadCount()
{
    const CPreferencesDialog::ThreadCountFunction &function = IdealThreadCountFunction();
    return function ? function() : UsableCoreCount();
}

// The default every read and write of a key passes.
QVariant PreferencesKeyDefault(const QString &key)
{
    for (const SPreferenceKey &entry : CPreferences::KeyTable()) {
        if (entry.key == key)
            return entry.defaultValue;
    }
    // A key missing from the table gives an invalid variant, which the callers' conversions turn
    // into 0, false or an invalid colour. A new key therefore needs its table entry before a
    // non-zero default can take effect here.
    return QVariant();
}

// The built-in background colours, those of a record without colour keys.
QColor BuiltInBackgroundColor(int index)
{
    // Taken from default-constructed records on the first call and kept, so later edits to the
    // live preferences do not change them.
    static const QColor colours[] = {CPreferences().GetBackgroundColor(0), CPreferences().GetBackgroundColor(1),
                                     CPreferences().GetBackgroundColor(2)};
    // The index is not checked: callers must pass 0, 1 or 2.
    return colours[index];
}

// Hundredths of a sensitivity, truncated; the small allowance keeps a value
// stored from n hundredths (0.29 is 28.999... hundredths) showing n again.
int SensitivityHundredths(double value)
{
    // 0.29 becomes 28.999... + 0.0000001, which truncates to 29, while a real fraction such as
    // 0.295 still gives 29 and not 30. The allowance takes the sign of the value, so negative
    // values are treated alike.
    return int(std::trunc(value * 100.0 + (value < 0.0 ? -1e-7 : 1e-7)));
}

QString MemoryText(qint64 bytes)
{
    // Two significant digits of the size in units of 2^30 bytes: 8053063680 bytes read "7.5 GB".
    return QStringLiteral("%1 GB").arg(QString::number(double(bytes) / double(kGibibyte), 'g', 2));
}

QLabel *PageHeading(const QString &text, const QString &name, QWidget *parent)
{
    auto *heading = new QLabel(text, parent);
    heading->setObjectName(name);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSize(10);
    heading->setFont(font);
    return heading;
}

// Creates a widget together with its object name. The name matters beyond styling:
// connectSlotsByName pairs it with slots called on_<name>_<signal>, so renaming a widget without
// its slot leaves the slot unconnected.
template<typename T>
T *NamedWidget(const QString &name, QWidget *parent)
{
    auto *widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

// A button without text; its face is the colour that ShowColor paints on it.
QPushButton *ColorButton(const QString &name, QWidget *parent)
{
    auto *button = NamedWidget<QPushButton>(name, parent);
    button->setFixedHeight(28);
    return button;
}

QCheckBox *CheckBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = NamedWidget<QCheckBox>(name, parent);
    box->setText(text);
    return box;
}

QLabel *Label(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = NamedWidget<QLabel>(name, parent);
    label->setText(text);
    return label;
}
} // namespace

// The order of steps matters: the widgets must exist before they are filled, and the slots are
// connected only after the filling, so that no handler runs while the dialog is being set up.
CPreferencesDialog::CPreferencesDialog(QWidget *parent) : QDialog(parent)
{
    // Passwords go to the platform store only when the user applies.
    m_copy.SetSecretStore(nullptr);
    BuildForm();
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // List entries carry fonts of their own, so the list gets a call besides the one for the
    // widgets.
    ApplyFontIncreaseToList(*CPreferences::Instance(), m_pListWidget, false);
    m_pageModuleIds.clear();
    m_pageWidgets.clear();
    FillPages();
    m_pOKB->setDefault(false);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a spin box
    // would then press one of them. The loop runs after FillPages so that it also reaches buttons
    // on the module pages.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // Finds the senders among the dialog's descendants by object name, so the pages must already
    // be inside the stack by now.
    QMetaObject::connectSlotsByName(this);
}

CPreferencesDialog::~CPreferencesDialog() = default;

// Returns the function that was installed before, possibly an empty one, so that a caller can put
// it back afterwards. Passing an empty function restores the count of usable cores.
CPreferencesDialog::ThreadCountFunction CPreferencesDialog::SetIdealThreadCountFunction(ThreadCountFunction function)
{
    // The static is left in a moved-from state here and gets its new value on the next line, so
    // nothing may read it in between.
    ThreadCountFunction previous = std::move(IdealThreadCountFunction());
    IdealThreadCountFunction() = std::move(function);
    return previous;
}

// Lays out the page list, the stack and the three buttons, without reading any preference. An
// entry in the page list and its page in the stack must have the same position, because the list
// handlers use the row as stack index.
void CPreferencesDialog::BuildForm()
{
    setWindowTitle(tr("Preferences"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/preferences.png")));
    resize(833, 610);
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(true);

    m_pListWidget = NamedWidget<QListWidget>(QStringLiteral("m_pListWidget"), this);
    m_pListWidget->setFixedWidth(150);
    QFont listFont = m_pListWidget->font();
    listFont.setPointSize(9);
    m_pListWidget->setFont(listFont);
    const QList<QPair<QString, QString>> pages = {{tr("Display"), QStringLiteral(":/Icons/display.png")},
                                                  {tr("Accelerator"), QStringLiteral(":/Icons/shortcut.png")},
                                                  {tr("Memory"), QStringLiteral(":/Icons/memory.png")},
                                                  {tr("Remote Servers"), QStringLiteral(":/Icons/computer.png")}};
    // Passing the list as parent appends the item and gives the list ownership of it.
    for (const auto &page : pages)
        new QListWidgetItem(QIcon(page.second), page.first, m_pListWidget);

    m_pStack = NamedWidget<QStackedWidget>(QStringLiteral("m_pStack"), this);
    // The pages are created without a parent; adding them to the stack gives them one, which ties
    // their lifetime to the dialog and lets searches through its children find their widgets.
    m_pStack->addWidget(BuildDisplayPage());
    m_pStack->addWidget(BuildAcceleratorPage());
    m_pStack->addWidget(BuildMemoryPage());
    m_pStack->addWidget(BuildRemoteServersPage());

    m_pApplyB = NamedWidget<QPushButton>(QStringLiteral("m_pApplyB"), this);
    m_pApplyB->setText(tr("Apply"));
    m_pCancelB = NamedWidget<QPushButton>(QStringLiteral("m_pCancelB"), this);
    m_pCancelB->setText(tr("Cancel"));
    m_pOKB = NamedWidget<QPushButton>(QStringLiteral("m_pOKB"), this);
    m_pOKB->setText(tr("OK"));
    for (QPushButton *button : {m_pApplyB, m_pCancelB, m_pOKB})
        button->setFixedWidth(93);

    auto *pagesRow = new QHBoxLayout;
    pagesRow->addWidget(m_pListWidget);
    pagesRow->addWidget(m_pStack, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_pApplyB);
    buttonRow->addWidget(m_pCancelB);
    buttonRow->addWidget(m_pOKB);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pagesRow, 1);
    layout->addLayout(buttonRow);
}

// Builds the widgets of the first page only; their values come from RefreshDisplayPage, which also
// runs again after a reset.
QWidget *CPreferencesDialog::BuildDisplayPage()
{
    auto *page = NamedWidget<QWidget>(QStringLiteral("m_pDisplayPage"), nullptr);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(PageHeading(tr("Display"), QStringLiteral("label_2"), page));

    m_pThemeCB = NamedWidget<QComboBox>(QStringLiteral("m_pThemeCB"), page);
    m_pThemeCB->setMaximumWidth(200);
    // The position in this list is the number stored under GUI.Theme, with Light as 0 and Dark as
    // 1. Reordering the entries would change the meaning of values already saved; new ones belong
    // at the end.
    m_pThemeCB->addItems({tr("Light"), tr("Dark"), tr("Combinear"), tr("Medize")});
    m_pDefaultColormapCB = NamedWidget<QComboBox>(QStringLiteral("m_pDefaultColormapCB"), page);
    // The box stays empty here, since RefreshDisplayPage fills in the colormap names each time it
    // runs.
    m_pDefaultColormapCB->setMaximumWidth(200);
    auto *top = new QGridLayout;
    top->addWidget(Label(QStringLiteral("m_pThemeE"), tr("Theme"), page), 0, 0);
    top->addWidget(m_pThemeCB, 0, 1);
    top->addWidget(Label(QStringLiteral("m_pDefaultColormapT"), tr("Default Colormap"), page), 1, 0);
    top->addWidget(m_pDefaultColormapCB, 1, 1);
    top->setColumnStretch(2, 1);
    layout->addLayout(top);

    auto *group = NamedWidget<QGroupBox>(QStringLiteral("groupBox"), page);
    group->setTitle(tr("OpenGL"));
    QFont groupFont = group->font();
    groupFont.setBold(true);
    // Child widgets inherit the group's font, bold included, which is why the loop at the end of
    // this method takes the bold off them again.
    group->setFont(groupFont);
    auto *grid = new QGridLayout(group);
    int row = 0;
    // Adds one grid row of label, value and check box. A null argument leaves its cell empty, but
    // the row is still counted, so the following rows stay aligned.
    auto addRow = [&](QWidget *label, QWidget *value, QWidget *check) {
        if (label)
            grid->addWidget(label, row, 0);
        if (value)
            grid->addWidget(value, row, 1);
        if (check)
            grid->addWidget(check, row, 2);
        ++row;
    };

    m_pBGColorB1 = ColorButton(QStringLiteral("m_pBGColorB1"), group);
    m_pBGColorB2 = ColorButton(QStringLiteral("m_pBGColorB2"), group);
    m_pBGColorB3 = ColorButton(QStringLiteral("m_pBGColorB3"), group);
    auto *backgrounds = new QWidget(group);
    auto *backgroundRow = new QHBoxLayout(backgrounds);
    backgroundRow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : {m_pBGColorB1, m_pBGColorB2, m_pBGColorB3})
        backgroundRow->addWidget(button);
    addRow(Label(QStringLiteral("m_pBGColorT"), tr("Background Color"), group), backgrounds, nullptr);

    m_pHighlightColorB = ColorButton(QStringLiteral("m_pHighlightColorB"), group);
    // The check boxes in the third column share a row with a colour only to save space; this one
    // is a setting of its own and does not depend on the highlight colour.
    m_pHighlightSelectInAnalyze = CheckBox(QStringLiteral("m_pHighlightSelectInAnalyze"),
                                           tr("Show Highlight And Selection As Wireframe"), group);
    addRow(Label(QStringLiteral("m_pHighlightColorT"), tr("Highlight Color"), group), m_pHighlightColorB,
           m_pHighlightSelectInAnalyze);

    m_pSelectColorB = ColorButton(QStringLiteral("m_pSelectColorB"), group);
    m_pHighlightSelectOutline = CheckBox(QStringLiteral("m_pHighlightSelectOutline"),
                                         tr("Show Highlight And Selection As Outline"), group);
    addRow(Label(QStringLiteral("m_pSelectColorT"), tr("Select Color"), group), m_pSelectColorB,
           m_pHighlightSelectOutline);

    m_pOutlineColorB = ColorButton(QStringLiteral("m_pOutlineColorB"), group);
    m_pUseOutlineColorCB = CheckBox(QStringLiteral("m_pUseOutlineColorCB"), tr("Use Outline Color"), group);
    addRow(Label(QStringLiteral("m_pOutlineColorT"), tr("Outline Color"), group), m_pOutlineColorB,
           m_pUseOutlineColorCB);

    m_pAxesColorB = ColorButton(QStringLiteral("m_pAxesColorB"), group);
    m_pShowAxesCB = CheckBox(QStringLiteral("m_pShowAxesCB"), tr("Show Axes"), group);
    addRow(Label(QStringLiteral("m_pAxesColorT"), tr("Axes Color"), group), m_pAxesColorB, m_pShowAxesCB);

    m_pPreviewColorB = ColorButton(QStringLiteral("m_pPreviewColorB"), group);
    m_pShowScaling = CheckBox(QStringLiteral("m_pShowScaling"), tr("Show Scaling"), group);
    addRow(Label(QStringLiteral("m_pPreviewColorT"), tr("Preview Color"), group), m_pPreviewColorB,
           m_pShowScaling);

    m_pPointSizeE = NamedWidget<QSpinBox>(QStringLiteral("m_pPointSizeE"), group);
    // A stored value outside such a range shows as the nearest end. As the filling blocks signals,
    // the copy keeps its own number until the user changes the box.
    m_pPointSizeE->setRange(1, 20);
    addRow(Label(QStringLiteral("m_pPointSizeB"), tr("Point Size"), group), m_pPointSizeE, nullptr);

    m_pLineThicknessE = NamedWidget<QDoubleSpinBox>(QStringLiteral("m_pLineThicknessE"), group);
    m_pLineThicknessE->setDecimals(1);
    m_pLineThicknessE->setRange(0.1, 10.0);
    m_pLineThicknessE->setSingleStep(0.1);
    addRow(Label(QStringLiteral("m_pLineThicknessT"), tr("Line Thickness"), group), m_pLineThicknessE, nullptr);

    m_pMouseSensitivityE = NamedWidget<QSpinBox>(QStringLiteral("m_pMouseSensitivityE"), group);
    // Whole hundredths of the stored factor: 1 to 200 stand for 0.01 to 2.00. The keyboard box
    // below uses the same scale, while the zoom sensitivity is stored as the plain integer.
    m_pMouseSensitivityE->setRange(1, 200);
    m_pZoomOnMouseCB = CheckBox(QStringLiteral("m_pZoomOnMouseCB"), tr("Zoom On Mouse"), group);
    addRow(Label(QStringLiteral("m_pMouseSensitivityT"), tr("Mouse Sensitivity"), group), m_pMouseSensitivityE,
           m_pZoomOnMouseCB);

    m_pKeyboardSensitivityE = NamedWidget<QSpinBox>(QStringLiteral("m_pKeyboardSensitivityE"), group);
    m_pKeyboardSensitivityE->setRange(1, 200);
    addRow(Label(QStringLiteral("m_pKeyboardSensitivityT"), tr("Keyboard Sensitivity"), group),
           m_pKeyboardSensitivityE, nullptr);

    m_pZoomSensitivityE = NamedWidget<QSpinBox>(QStringLiteral("m_pZoomSensitivityE"), group);
    m_pZoomSensitivityE->setRange(1, 200);
    m_pFlipDirectionCB = CheckBox(QStringLiteral("m_pFlipDirectionCB"), tr("Flip Direction"), group);
    m_pFlipDirectionCB->setToolTip(tr("Flip mouse-wheel zoom direction"));
    addRow(Label(QStringLiteral("m_pZoomSensitivityT"), tr("Zoom Sensitivity"), group), m_pZoomSensitivityE,
           m_pFlipDirectionCB);

    m_pPhantomDetailLevelCB = NamedWidget<QComboBox>(QStringLiteral("m_pPhantomDetailLevelCB"), group);
    // The index, 0 for Low up to 3 for Very High, is what gets stored under Kelvo.PhantomDetail,
    // so the order must stay.
    m_pPhantomDetailLevelCB->addItems({tr("Low"), tr("Medium"), tr("High"), tr("Very High")});
    addRow(Label(QStringLiteral("m_pPhantomDetailLevelT"), tr("Phantom Detail Level"), group),
           m_pPhantomDetailLevelCB, nullptr);

    m_pFontIncE = NamedWidget<QSpinBox>(QStringLiteral("m_pFontIncE"), group);
    // Negative steps are allowed and make the fonts smaller; 0 leaves them as they are.
    m_pFontIncE->setRange(-10, 10);
    addRow(Label(QStringLiteral("m_pFontIncT"), tr("Font Size Increase"), group), m_pFontIncE, nullptr);

    m_pResetColorsB = NamedWidget<QPushButton>(QStringLiteral("m_pResetColorsB"), group);
    m_pResetColorsB->setText(tr("Reset"));
    addRow(nullptr, m_pResetColorsB, nullptr);

    // Only the group's title is bold.
    for (QWidget *child : group->findChildren<QWidget *>()) {
        QFont font = child->font();
        font.setBold(false);
        child->setFont(font);
    }
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

// Shows which keys trigger each interaction under the chosen preset. The table gets its rows in
// FillPages and its second column from RefreshKeysColumn.
QWidget *CPreferencesDialog::BuildAcceleratorPage()
{
    auto *page = NamedWidget<QWidget>(QStringLiteral("m_pAcceleratorPage"), nullptr);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(PageHeading(tr("Accelerator"), QStringLiteral("label_3"), page));
    m_pAcceleratorKeysE = NamedWidget<QComboBox>(QStringLiteral("m_pAcceleratorKeysE"), page);
    // The index is stored as Basic.KeyPreset and handed to GetBinding as the preset number, so the
    // entries must stay in the order of the presets.
    m_pAcceleratorKeysE->addItems({tr("Pointwise"), tr("Fieldview"), tr("Gridgen"), tr("Fast"), tr("Tecplot")});
    auto *presetRow = new QHBoxLayout;
    presetRow->addWidget(Label(QStringLiteral("m_pAcceleratorKeysT"), tr("Accelerator Keys"), page));
    presetRow->addWidget(m_pAcceleratorKeysE);
    presetRow->addStretch(1);
    layout->addLayout(presetRow);

    m_pAcceleratorKeysTable = NamedWidget<QTableWidget>(QStringLiteral("m_pAcceleratorKeysTable"), page);
    m_pAcceleratorKeysTable->setColumnCount(2);
    m_pAcceleratorKeysTable->setHorizontalHeaderLabels({tr("Accelerator Name"), tr("Keys")});
    // Bindings are changed only as a whole, by choosing a preset, and not by typing into a cell.
    m_pAcceleratorKeysTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pAcceleratorKeysTable->horizontalHeader()->setDefaultSectionSize(200);
    m_pAcceleratorKeysTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_pAcceleratorKeysTable, 1);
    return page;
}

// Holds the memory limit, the options for parallel surface preparation and a read-out of the
// current memory use. Only the first two are preferences; the read-out comes from the memory
// manager.
QWidget *CPreferencesDialog::BuildMemoryPage()
{
    auto *page = NamedWidget<QWidget>(QStringLiteral("m_pMemoryPage"), nullptr);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(PageHeading(tr("Memory"), QStringLiteral("m_pDatabaseLabel_3"), page));

    m_pMemoryLimitE = NamedWidget<QSpinBox>(QStringLiteral("m_pMemoryLimitE"), page);
    m_pMemoryLimitE->setRange(0, 100);
    m_pMemoryLimitE->setSuffix(QStringLiteral(" GB"));
    // The special text replaces the number at the minimum, so a value of 0 reads "Unlimited"
    // instead of "0 GB".
    m_pMemoryLimitE->setSpecialValueText(tr("Unlimited"));
    auto *limitRow = new QHBoxLayout;
    limitRow->addWidget(Label(QStringLiteral("m_pMemoryLimitT"), tr("Memory Limit"), page));
    limitRow->addWidget(m_pMemoryLimitE);
    limitRow->addStretch(1);
    layout->addLayout(limitRow);
    m_pMemoryWarn = Label(QStringLiteral("m_pMemoryWarn"),
                          tr("Warning: Low memory limit may result in reduced speed due to memory swap"), page);
    layout->addWidget(m_pMemoryWarn);

    m_pParallelPrepGB = NamedWidget<QGroupBox>(QStringLiteral("m_pParallelPrepGB"), page);
    m_pParallelPrepGB->setTitle(tr("Parallel Surface Preparation"));
    // A checkable group box disables its contents while unchecked, so the thread count can be
    // edited only when the option is on.
    m_pParallelPrepGB->setCheckable(true);
    m_pParallelPrepGB->setChecked(false);
    m_pParallelPrepGB->setToolTip(
        tr("Prepare the display geometry of several surfaces at the same time on multiple CPU cores. Reading the "
           "CGNS files themselves stays sequential, because the CGNS library is not thread safe."));
    m_pParallelThreadsE = NamedWidget<QSpinBox>(QStringLiteral("m_pParallelThreadsE"), m_pParallelPrepGB);
    // The upper end is provisional: FillPages replaces it with one that suits the machine and the
    // stored value. The 0 stands for automatic choice.
    m_pParallelThreadsE->setRange(0, 64);
    m_pParallelThreadsE->setSpecialValueText(tr("Automatic"));
    m_pParallelThreadsE->setToolTip(tr("Number of CPU cores to use. Automatic picks a sensible value for this machine."));
    auto *threadsRow = new QHBoxLayout(m_pParallelPrepGB);
    threadsRow->addWidget(Label(QStringLiteral("m_pParallelThreadsT"), tr("Threads"), m_pParallelPrepGB));
    threadsRow->addWidget(m_pParallelThreadsE);
    threadsRow->addStretch(1);
    layout->addWidget(m_pParallelPrepGB);

    auto *info = NamedWidget<QGroupBox>(QStringLiteral("groupBox_2"), page);
    info->setTitle(tr("Memory Info"));
    auto *grid = new QGridLayout(info);
    m_pTotalMemoryE = NamedWidget<QLineEdit>(QStringLiteral("m_pTotalMemoryE"), info);
    m_pFreeMemoryE = NamedWidget<QLineEdit>(QStringLiteral("m_pFreeMemoryE"), info);
    m_pUsedMemoryE = NamedWidget<QLineEdit>(QStringLiteral("m_pUsedMemoryE"), info);
    for (QLineEdit *edit : {m_pTotalMemoryE, m_pFreeMemoryE, m_pUsedMemoryE})
        edit->setReadOnly(true);
    m_pClearMemoryB = NamedWidget<QPushButton>(QStringLiteral("m_pClearMemoryB"), info);
    m_pClearMemoryB->setFlat(true);
    m_pClearMemoryB->setIcon(QIcon(QStringLiteral(":/Icons/Delete.png")));
    grid->addWidget(new QLabel(tr("Total Memory"), info), 0, 0);
    grid->addWidget(m_pTotalMemoryE, 0, 1);
    grid->addWidget(new QLabel(tr("Free Memory"), info), 1, 0);
    grid->addWidget(m_pFreeMemoryE, 1, 1);
    grid->addWidget(new QLabel(tr("Grids & Solutions Memroy"), info), 2, 0);
    grid->addWidget(m_pUsedMemoryE, 2, 1);
    grid->addWidget(m_pClearMemoryB, 2, 2);
    layout->addWidget(info);
    layout->addStretch(1);
    return page;
}

// Lists the remote servers with buttons to remove and add one; activating a row opens it for
// editing.
QWidget *CPreferencesDialog::BuildRemoteServersPage()
{
    auto *page = NamedWidget<QWidget>(QStringLiteral("m_pRemoteServersPage"), nullptr);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(PageHeading(tr("Remote Servers"), QStringLiteral("m_pDatabaseLabel_4"), page));
    m_pRemoteComputerTable = NamedWidget<QTableWidget>(QStringLiteral("m_pRemoteComputerTable"), page);
    m_pRemoteComputerTable->setColumnCount(5);
    // The columns must stay in the order in which RefreshRemoteServers lists its texts, because it
    // places them by position.
    m_pRemoteComputerTable->setHorizontalHeaderLabels(
        {tr("Server Name"), tr("Host"), tr("Port"), tr("User"), tr("Connection Type")});
    // Activating a cell should open the server dialog, which checks in the whole record at once,
    // and not an editor inside the cell.
    m_pRemoteComputerTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pRemoteComputerTable->horizontalHeader()->setDefaultSectionSize(120);
    m_pRemoteComputerTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_pRemoteComputerTable, 1);

    m_pRemoveComputerB = NamedWidget<QPushButton>(QStringLiteral("m_pRemoveComputerB"), page);
    m_pRemoveComputerB->setIcon(QIcon(QStringLiteral(":/Icons/201-minus.png")));
    m_pAddComputerB = NamedWidget<QPushButton>(QStringLiteral("m_pAddComputerB"), page);
    m_pAddComputerB->setIcon(QIcon(QStringLiteral(":/Icons/200-add.png")));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {m_pRemoveComputerB, m_pAddComputerB}) {
        button->setMaximumWidth(28);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    return page;
}

// Loads the live preferences into m_copy and shows them on all pages. It appends list rows and
// module pages as it goes, so it is meant to run once per dialog; later updates go through the
// Refresh methods.
void CPreferencesDialog::FillPages()
{
    // Every widget is set with its signals blocked, so that no handler writes
    // a value back at the widget's resolution.
    m_copy.CopyFrom(*CPreferences::Instance());
    // The list and the stack are both set by hand, as the slot that keeps them together is not
    // connected yet.
    m_pListWidget->setCurrentRow(0);
    m_pStack->setCurrentIndex(0);

    const QStringList &interactions = GetInteractionNames();
    m_pAcceleratorKeysTable->setRowCount(interactions.size());
    // The row number serves as the interaction's number in GetBinding, so the table must keep the
    // order of GetInteractionNames and must not be sorted.
    for (int row = 0; row < interactions.size(); ++row) {
        auto *name = new QTableWidgetItem(interactions.at(row));
        // An empty placeholder: RefreshKeysColumn, called below, puts an item with the text in its
        // place.
        auto *keys = new QTableWidgetItem;
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), name, false);
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), keys, false);
        m_pAcceleratorKeysTable->setItem(row, 0, name);
        m_pAcceleratorKeysTable->setItem(row, 1, keys);
    }
    {
        const QSignalBlocker blocker(m_pAcceleratorKeysE);
        m_pAcceleratorKeysE->setCurrentIndex(
            int(m_copy.GetInt64(QStringLiteral("Basic.KeyPreset"),
                                PreferencesKeyDefault(QStringLiteral("Basic.KeyPreset")).toLongLong())));
    }
    // Needs the rows created above, since it runs over the table's row count.
    RefreshKeysColumn();
    RefreshDisplayPage();

    const qint64 limit = m_copy.GetInt64(QStringLiteral("Data.MemoryLimitByte"),
                                         PreferencesKeyDefault(QStringLiteral("Data.MemoryLimitByte")).toLongLong());
    {
        const QSignalBlocker blocker(m_pMemoryLimitE);
        // The division drops fractions and the result is capped at the box's maximum: 1610612736
        // bytes (1.5 units) show as 1, and 200 units show as 100. The copy keeps the exact byte
        // count unless the user edits the box.
        m_pMemoryLimitE->setValue(int(std::min<qint64>(limit / kGibibyte, m_pMemoryLimitE->maximum())));
    }
    m_pMemoryWarn->setVisible(limit != 0);

    const bool parallel = m_copy.GetBool(QStringLiteral("Data.UseParallelSurfacePrep"),
                                         PreferencesKeyDefault(QStringLiteral("Data.UseParallelSurfacePrep")).toBool());
    const qint64 threads =
        m_copy.GetInt64(QStringLiteral("Data.ParallelSurfacePrepThreads"),
                        PreferencesKeyDefault(QStringLiteral("Data.ParallelSurfacePrepThreads")).toLongLong());
    {
        const QSignalBlocker groupBlocker(m_pParallelPrepGB);
        // Needed for the range as well as the value: lowering the maximum can by itself change the
        // number in the box and emit valueChanged.
        const QSignalBlocker threadsBlocker(m_pParallelThreadsE);
        m_pParallelPrepGB->setChecked(parallel);
        // The largest of 8, twice the thread count and the stored number. With 16 threads and 0
        // stored the box ends at 32; with 40 stored it ends at 40, so a setting made on a bigger
        // machine is not cut down.
        const qint64 maximum = std::max<qint64>({8, 2 * qint64(PreferencesIdealThreadCount()), threads});
        m_pParallelThreadsE->setMaximum(int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
        // A negative stored number shows as 0, which reads "Automatic".
        m_pParallelThreadsE->setValue(int(std::clamp<qint64>(threads, 0, m_pParallelThreadsE->maximum())));
    }

    RefreshMemoryInfo();
    RefreshRemoteServers();
    // Comes last so that the module pages follow the built-in ones in both the list and the stack.
    AddModulePages();
}

// Appends one page per module that offers one, in order of module id. The m_pageModuleIds and
// m_pageWidgets lists grow together, so entry i of both belongs to list row kBuiltInPageCount + i.
void CPreferencesDialog::AddModulePages()
{
    for (qint64 id = 0; id <= kLastModuleIdWithPage; ++id) {
        // Ids without a registered module give null and are passed over, so gaps in the numbering
        // do no harm.
        IModuleInterface *module = FindModuleById(GetModuleRegistry(), id);
        if (!module || !module->HasPreferencesPage())
            continue;
        // The module gets the working copy, not the live record, so its page starts from the same
        // values as the other pages.
        QWidget *page = module->CreatePreferencesPage(&m_copy);
        // A module may still decline at this point; leaving before anything is added keeps the
        // list, the stack and the two page lists in step.
        if (!page)
            continue;
        auto *item = new QListWidgetItem(QIcon(QStringLiteral(":/Icons/preferences.png")), module->GetName());
        m_pListWidget->addItem(item);
        m_pStack->addWidget(page);
        // The id is remembered instead of the module pointer; Apply looks the module up again and
        // copes with it being gone.
        m_pageModuleIds.append(id);
        m_pageWidgets.append(page);
    }
}

// Sets every control of the display page from m_copy. Besides the first filling it runs after a
// colour reset, when the slots are already connected, so blocking the signals is essential here.
void CPreferencesDialog::RefreshDisplayPage()
{
    // These three helpers read a key from the copy with the default from the key table as
    // fallback, so the type asked for has to suit the key.
    auto integer = [this](const char *key) {
        const QString name = QLatin1String(key);
        return int(m_copy.GetInt64(name, PreferencesKeyDefault(name).toLongLong()));
    };
    auto boolean = [this](const char *key) {
        const QString name = QLatin1String(key);
        return m_copy.GetBool(name, PreferencesKeyDefault(name).toBool());
    };
    auto real = [this](const char *key) {
        const QString name = QLatin1String(key);
        return m_copy.GetDouble(name, PreferencesKeyDefault(name).toDouble());
    };

    // The controls whose signals must stay quiet. The colour buttons are not among them, as
    // painting a button emits nothing that a handler listens to; a new control with a change
    // handler has to be added.
    const QList<QWidget *> widgets = {
        m_pThemeCB,          m_pDefaultColormapCB, m_pHighlightSelectInAnalyze, m_pHighlightSelectOutline,
        m_pUseOutlineColorCB, m_pShowAxesCB,       m_pShowScaling,              m_pZoomOnMouseCB,
        m_pFlipDirectionCB,  m_pPointSizeE,        m_pLineThicknessE,           m_pMouseSensitivityE,
        m_pKeyboardSensitivityE, m_pZoomSensitivityE, m_pPhantomDetailLevelCB,  m_pFontIncE};
    // The blockers live until the method returns. They are held by pointer because a
    // QSignalBlocker cannot be copied.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget *widget : widgets)
        blockers.push_back(std::make_unique<QSignalBlocker>(widget));

    m_pThemeCB->setCurrentIndex(integer("GUI.Theme"));
    // Emptied first, since a second run would otherwise append the names again. Clearing moves the
    // current index to -1, so the stored index is set only after the names are back.
    m_pDefaultColormapCB->clear();
    m_pDefaultColormapCB->addItems(GetColormapNames());
    m_pDefaultColormapCB->setCurrentIndex(integer("Display.DefaultColormap"));

    ShowColor(m_pBGColorB1, m_copy.GetBackgroundColor(0));
    ShowColor(m_pBGColorB2, m_copy.GetBackgroundColor(1));
    ShowColor(m_pBGColorB3, m_copy.GetBackgroundColor(2));
    ShowColor(m_pHighlightColorB, m_copy.GetHighlightColor());
    ShowColor(m_pSelectColorB, m_copy.GetSelectColor());
    ShowColor(m_pOutlineColorB, m_copy.GetOutlineColor());
    ShowColor(m_pAxesColorB, m_copy.GetAxesColor());
    ShowColor(m_pPreviewColorB, m_copy.GetPreviewColor());

    m_pHighlightSelectInAnalyze->setChecked(boolean("Display.HighlightSelectInAnalyze"));
    m_pHighlightSelectOutline->setChecked(boolean("Display.HighlightSelectOutline"));
    m_pUseOutlineColorCB->setChecked(boolean("Basic.UseOutlineColor"));
    m_pShowAxesCB->setChecked(boolean("Display.ShowAxes"));
    m_pShowScaling->setChecked(boolean("Display.ShowScaling"));
    m_pZoomOnMouseCB->setChecked(boolean("Basic.ZoomOnMouse"));
    m_pFlipDirectionCB->setChecked(boolean("Basic.FlipZoomDirection"));
    m_pPointSizeE->setValue(integer("Display.PointSize"));
    m_pLineThicknessE->setValue(real("Display.LineThickness"));
    m_pZoomSensitivityE->setValue(integer("Basic.ZoomSensitivity"));
    // The stored factor is shown in hundredths, so 0.5 appears as 50; the change handlers multiply
    // by 0.01 to go back.
    m_pMouseSensitivityE->setValue(SensitivityHundredths(real("Basic.MouseSensitivity")));
    m_pKeyboardSensitivityE->setValue(SensitivityHundredths(real("Basic.KeyboardSensitivity")));
    m_pPhantomDetailLevelCB->setCurrentIndex(integer("Kelvo.PhantomDetail"));
    m_pFontIncE->setValue(integer("Data.FontInc"));
}

// Rewrites the keys column for the preset now stored in m_copy, so a change of preset must be
// stored before this is called.
void CPreferencesDialog::RefreshKeysColumn()
{
    const int preset = int(m_copy.GetInt64(QStringLiteral("Basic.KeyPreset"),
                                           PreferencesKeyDefault(QStringLiteral("Basic.KeyPreset")).toLongLong()));
    for (int row = 0; row < m_pAcceleratorKeysTable->rowCount(); ++row) {
        // A new item goes into the cell each time. The table owns its items and deletes the one
        // that is replaced.
        auto *keys = new QTableWidgetItem(CPreferences::GetBindingText(m_copy.GetBinding(row, preset)));
        // A fresh item has no font of its own yet, so the font step has to be repeated for it.
        ApplyFontIncreaseToTableItem(*CPreferences::Instance(), keys, false);
        m_pAcceleratorKeysTable->setItem(row, 1, keys);
    }
}

// Takes a snapshot of the memory state; the fields do not follow later changes by themselves. The
// vector carries total, free and used bytes in x, y and z.
void CPreferencesDialog::RefreshMemoryInfo()
{
    const IVector3D status = CMemoryManager::Instance()->GetMemoryStatus();
    m_pTotalMemoryE->setText(MemoryText(status.x));
    m_pFreeMemoryE->setText(MemoryText(status.y));
    m_pUsedMemoryE->setText(MemoryText(status.z));
}

// Rebuilds the server table from m_copy. Row n shows the n-th id of GetSubPackIds and the id
// itself is not kept in the table, so this must run after every change to the servers; the
// handlers otherwise map a row to the wrong one.
void CPreferencesDialog::RefreshRemoteServers()
{
    const QVector<qint64> ids = m_copy.GetSubPackIds(QStringLiteral("Remote"));
    m_pRemoteComputerTable->setRowCount(ids.size());
    for (int row = 0; row < ids.size(); ++row) {
        // The prefix of one server's keys: for id 3 the host is read from Remote.3.Host.
        const QString group = QStringLiteral("Remote.%1.").arg(ids.at(row));
        const QStringList texts = {
            m_copy.GetString(group + QStringLiteral("Name"), QString()),
            m_copy.GetString(group + QStringLiteral("Host"), QString()),
            QString::number(m_copy.GetInt64(group + QStringLiteral("Port"), 0)),
            m_copy.GetString(group + QStringLiteral("User"), QString()),
            m_copy.GetInt64(group + QStringLiteral("AuthenticationType"), 0) != 0 ? tr("Key File") : tr("Password")};
        for (int column = 0; column < texts.size(); ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            // Leaves out the editable flag while keeping the item selectable for removal and
            // enabled for activation.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            m_pRemoteComputerTable->setItem(row, column, item);
        }
    }
}

// QColor::name gives the form #rrggbb, so an alpha value would not show on the button.
void CPreferencesDialog::ShowColor(QPushButton *button, const QColor &color)
{
    button->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

// Asks for a colour and stores it under the key. The default from the key table serves both as the
// fallback for reading and as the default passed along when writing.
void CPreferencesDialog::PickColor(QPushButton *button, const QString &key)
{
    const QColor defaultColor = PreferencesKeyDefault(key).value<QColor>();
    const QColor chosen = StandardDialogs::AskColor(m_copy.GetColor(key, defaultColor), nullptr, QString());
    // An invalid colour means that the user cancelled; the copy and the button then stay as they
    // are.
    if (!chosen.isValid())
        return;
    m_copy.SetColor(key, chosen, defaultColor);
    m_copy.ApplyDisplayPreferences();
    ShowColor(button, chosen);
}

// The counterpart of PickColor for the three background colours. They have numbered keys,
// Color.BG.0 to Color.BG.2, and take their defaults from a default-constructed record instead of
// the key table.
void CPreferencesDialog::PickBackground(QPushButton *button, int index)
{
    const QColor chosen = StandardDialogs::AskColor(m_copy.GetBackgroundColor(index), nullptr, QString());
    if (!chosen.isValid())
        return;
    m_copy.SetColor(QStringLiteral("Color.BG.%1").arg(index), chosen, BuiltInBackgroundColor(index));
    m_copy.ApplyDisplayPreferences();
    ShowColor(button, chosen);
}

// Writes a switch into the copy, with its default from the key table, and lets the copy apply its
// display preferences. The check boxes of the display page all go through here.
void CPreferencesDialog::StoreBool(const QString &key, bool value)
{
    m_copy.SetBool(key, value, PreferencesKeyDefault(key).toBool());
    m_copy.ApplyDisplayPreferences();
}

void CPreferencesDialog::on_m_pListWidget_clicked(const QModelIndex &index)
{
    m_pStack->setCurrentIndex(index.row());
}

// Covers what a click does not: moving through the list with the keyboard, and Apply selecting the
// row of a refused page.
void CPreferencesDialog::on_m_pListWidget_currentRowChanged(int row)
{
    m_pStack->setCurrentIndex(row);
}

// Only the record is changed; the theme is not switched while the user tries the entries.
void CPreferencesDialog::on_m_pThemeCB_currentIndexChanged(int index)
{
    m_copy.SetInt64(QStringLiteral("GUI.Theme"), index, PreferencesKeyDefault(QStringLiteral("GUI.Theme")).toLongLong());
}

void CPreferencesDialog::on_m_pDefaultColormapCB_currentIndexChanged(int index)
{
    // The index is -1 when the box has no current entry, and that must not be stored as a
    // colormap.
    if (index < 0)
        return;
    m_copy.SetInt64(QStringLiteral("Display.DefaultColormap"), index,
                    PreferencesKeyDefault(QStringLiteral("Display.DefaultColormap")).toLongLong());
    m_copy.ApplyDisplayPreferences();
}

void CPreferencesDialog::on_m_pBGColorB1_clicked()
{
    PickBackground(m_pBGColorB1, 0);
}

void CPreferencesDialog::on_m_pBGColorB2_clicked()
{
    PickBackground(m_pBGColorB2, 1);
}

void CPreferencesDialog::on_m_pBGColorB3_clicked()
{
    PickBackground(m_pBGColorB3, 2);
}

// This and the next four slots differ only in button and key. The key must have a colour as its
// default in the key table, because PickColor has no other source for it.
void CPreferencesDialog::on_m_pHighlightColorB_clicked()
{
    PickColor(m_pHighlightColorB, QStringLiteral("Color.HighlightColor"));
}

void CPreferencesDialog::on_m_pSelectColorB_clicked()
{
    PickColor(m_pSelectColorB, QStringLiteral("Color.SelectColor"));
}

void CPreferencesDialog::on_m_pOutlineColorB_clicked()
{
    PickColor(m_pOutlineColorB, QStringLiteral("Color.OutlineColor"));
}

void CPreferencesDialog::on_m_pAxesColorB_clicked()
{
    PickColor(m_pAxesColorB, QStringLiteral("Color.AxesColor"));
}

void CPreferencesDialog::on_m_pPreviewColorB_clicked()
{
    PickColor(m_pPreviewColorB, QStringLiteral("Color.PreviewColor"));
}

// Wireframe and outline exclude each other: switching one on switches the other off in both the
// copy and the form. Both may be off. Because clicked is not emitted by setChecked, clearing the
// other box does not call its slot in turn.
void CPreferencesDialog::on_m_pHighlightSelectInAnalyze_clicked(bool checked)
{
    StoreBool(QStringLiteral("Display.HighlightSelectInAnalyze"), checked);
    if (checked && m_copy.GetHighlightSelectOutline()) {
        StoreBool(QStringLiteral("Display.HighlightSelectOutline"), false);
        m_pHighlightSelectOutline->setChecked(false);
    }
}

void CPreferencesDialog::on_m_pHighlightSelectOutline_clicked(bool checked)
{
    StoreBool(QStringLiteral("Display.HighlightSelectOutline"), checked);
    // The same exclusion seen from the outline side. It acts only when the box is checked, so
    // switching outline off does not bring wireframe back.
    if (checked && m_copy.GetHighlightSelectInAnalyze()) {
        StoreBool(QStringLiteral("Display.HighlightSelectInAnalyze"), false);
        m_pHighlightSelectInAnalyze->setChecked(false);
    }
}

void CPreferencesDialog::on_m_pUseOutlineColorCB_clicked(bool checked)
{
    StoreBool(QStringLiteral("Basic.UseOutlineColor"), checked);
}

void CPreferencesDialog::on_m_pShowAxesCB_clicked(bool checked)
{
    StoreBool(QStringLiteral("Display.ShowAxes"), checked);
}

void CPreferencesDialog::on_m_pShowScaling_clicked(bool checked)
{
    StoreBool(QStringLiteral("Display.ShowScaling"), checked);
}

void CPreferencesDialog::on_m_pZoomOnMouseCB_clicked(bool checked)
{
    StoreBool(QStringLiteral("Basic.ZoomOnMouse"), checked);
}

void CPreferencesDialog::on_m_pFlipDirectionCB_clicked(bool checked)
{
    StoreBool(QStringLiteral("Basic.FlipZoomDirection"), checked);
}

void CPreferencesDialog::on_m_pPointSizeE_valueChanged(int value)
{
    m_copy.SetInt64(QStringLiteral("Display.PointSize"), value,
                    PreferencesKeyDefault(QStringLiteral("Display.PointSize")).toLongLong());
    m_copy.ApplyDisplayPreferences();
}

void CPreferencesDialog::on_m_pLineThicknessE_valueChanged(double value)
{
    // No drawing state is touched here: the main window applies the
    // thickness when the preferences are applied.
    m_copy.SetDouble(QStringLiteral("Display.LineThickness"), value,
                     PreferencesKeyDefault(QStringLiteral("Display.LineThickness")).toDouble());
    m_copy.ApplyDisplayPreferences();
}

void CPreferencesDialog::on_m_pMouseSensitivityE_valueChanged(int value)
{
    // The reverse of SensitivityHundredths: 29 in the box is stored as about 0.29.
    m_copy.SetDouble(QStringLiteral("Basic.MouseSensitivity"), value * 0.01,
                     PreferencesKeyDefault(QStringLiteral("Basic.MouseSensitivity")).toDouble());
    m_copy.ApplyDisplayPreferences();
}

// The signal comes when Enter is pressed or the focus leaves the box, not on each step. It carries
// no number, so the value is read from the widget.
void CPreferencesDialog::on_m_pKeyboardSensitivityE_editingFinished()
{
    m_copy.SetDouble(QStringLiteral("Basic.KeyboardSensitivity"), m_pKeyboardSensitivityE->value() * 0.01,
                     PreferencesKeyDefault(QStringLiteral("Basic.KeyboardSensitivity")).toDouble());
    m_copy.ApplyDisplayPreferences();
}

void CPreferencesDialog::on_m_pZoomSensitivityE_valueChanged(int value)
{
    m_copy.SetInt64(QStringLiteral("Basic.ZoomSensitivity"), value,
                    PreferencesKeyDefault(QStringLiteral("Basic.ZoomSensitivity")).toLongLong());
    m_copy.ApplyDisplayPreferences();
}

void CPreferencesDialog::on_m_pPhantomDetailLevelCB_currentIndexChanged(int index)
{
    // Skips the -1 of a box without a current entry, as for the colormap.
    if (index < 0)
        return;
    m_copy.SetInt64(QStringLiteral("Kelvo.PhantomDetail"), index,
                    PreferencesKeyDefault(QStringLiteral("Kelvo.PhantomDetail")).toLongLong());
}

// Stores the step alone; the fonts of the open dialog do not change while the user counts up or
// down.
void CPreferencesDialog::on_m_pFontIncE_valueChanged(int value)
{
    m_copy.SetInt64(QStringLiteral("Data.FontInc"), value,
                    PreferencesKeyDefault(QStringLiteral("Data.FontInc")).toLongLong());
}

// Drops every stored key under Color, the three backgrounds included, so that reading falls back
// to the defaults. Settings kept elsewhere, such as Basic.UseOutlineColor or the point size, are
// not reset.
void CPreferencesDialog::on_m_pResetColorsB_clicked()
{
    m_copy.RemoveSubPack(QStringLiteral("Color"));
    m_copy.ApplyDisplayPreferences();
    // Shows the defaults on the buttons. The other controls are set again to what the copy holds,
    // which changes nothing for them.
    RefreshDisplayPage();
}

// The activated signal comes only from a choice by the user, not from setCurrentIndex. The preset
// is stored first because RefreshKeysColumn reads it back from the copy.
void CPreferencesDialog::on_m_pAcceleratorKeysE_activated(int index)
{
    m_copy.SetInt64(QStringLiteral("Basic.KeyPreset"), index,
                    PreferencesKeyDefault(QStringLiteral("Basic.KeyPreset")).toLongLong());
    m_copy.ApplyDisplayPreferences();
    RefreshKeysColumn();
}

void CPreferencesDialog::on_m_pMemoryLimitE_valueChanged(int gibibytes)
{
    // Computed in 64 bits, since even 2 units are 2147483648 bytes and no longer fit an int. The 0
    // of "Unlimited" is stored as 0 bytes.
    m_copy.SetInt64(QStringLiteral("Data.MemoryLimitByte"), qint64(gibibytes) * kGibibyte,
                    PreferencesKeyDefault(QStringLiteral("Data.MemoryLimitByte")).toLongLong());
    m_pMemoryWarn->setVisible(gibibytes != 0);
}

// Listens to toggled, which also reports changes made by code; FillPages therefore blocks it while
// setting the box.
void CPreferencesDialog::on_m_pParallelPrepGB_toggled(bool checked)
{
    m_copy.SetBool(QStringLiteral("Data.UseParallelSurfacePrep"), checked,
                   PreferencesKeyDefault(QStringLiteral("Data.UseParallelSurfacePrep")).toBool());
}

void CPreferencesDialog::on_m_pParallelThreadsE_valueChanged(int threads)
{
    // A stored 0 stands for the automatic choice; the number of cores is not worked out here.
    m_copy.SetInt64(QStringLiteral("Data.ParallelSurfacePrepThreads"), threads,
                    PreferencesKeyDefault(QStringLiteral("Data.ParallelSurfacePrepThreads")).toLongLong());
}

void CPreferencesDialog::on_m_pClearMemoryB_clicked()
{
    // Acts on the running program at once, whatever happens to the dialog.
    CMemoryManager::Instance()->UnloadUnused();
    // The figures are a snapshot, so they are read again to show what the unloading released.
    RefreshMemoryInfo();
}

// Runs the server dialog with empty fields and adds the result to m_copy. The live record learns
// of the new server only through Apply.
void CPreferencesDialog::on_m_pAddComputerB_clicked()
{
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kRemoteComputerDialogName), nullptr);
    auto *editor = dynamic_cast<IRemoteComputerDialog *>(dialog.get());
    // The cast gives null both when the factory made no dialog and when the dialog lacks the
    // interface. That test must come first, because the second operand dereferences the pointer.
    if (!editor || DialogRunner::Run(*dialog) != QDialog::Accepted)
        return;
    const SRemoteComputerValues values = editor->GetValues();
    const qint64 id = m_copy.AddRemoteServer(values.name, values.host, values.port, values.user,
                                             values.authenticationType, values.password, values.keyFile);
    // A negative id means that no server was added. Otherwise the password is remembered under the
    // new id, for Apply to hand to the live record.
    if (id >= 0)
        m_pendingPasswords.insert(id, values.password);
    RefreshRemoteServers();
}

// Removes the servers of all rows with a selected cell. The rows are first turned into ids, so
// removing one server cannot shift the meaning of the others.
void CPreferencesDialog::on_m_pRemoveComputerB_clicked()
{
    const QVector<qint64> ids = m_copy.GetSubPackIds(QStringLiteral("Remote"));
    QVector<qint64> chosen;
    // The selection consists of cells, so a row selected in full turns up five times; the check
    // against chosen keeps its id once. A row beyond the list gives -1 and is skipped.
    for (const QTableWidgetItem *item : m_pRemoteComputerTable->selectedItems()) {
        const qint64 id = ids.value(item->row(), -1);
        if (id >= 0 && !chosen.contains(id))
            chosen.append(id);
    }
    if (chosen.isEmpty())
        return;
    for (qint64 id : qAsConst(chosen)) {
        m_copy.RemoveRemoteServer(id);
        // Replaces any password noted earlier for this id, so that Apply does not pass on one
        // typed for a server that has since been removed.
        m_pendingPasswords.insert(id, QString());
    }
    RefreshRemoteServers();
}

// Opens the activated server for editing and writes the accepted values back to m_copy under the
// same id. The values are read by key, just as the table's texts are.
void CPreferencesDialog::on_m_pRemoteComputerTable_itemActivated(QTableWidgetItem *item)
{
    if (!item || !item->tableWidget())
        return;
    // Relies on the table showing the ids in this same order; a row without an id gives -1 and
    // nothing opens.
    const qint64 id = m_copy.GetSubPackIds(QStringLiteral("Remote")).value(item->row(), -1);
    if (id < 0)
        return;
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kRemoteComputerDialogName), nullptr);
    auto *editor = dynamic_cast<IRemoteComputerDialog *>(dialog.get());
    if (!editor)
        return;
    const QString group = QStringLiteral("Remote.%1.").arg(id);
    SRemoteComputerValues values;
    values.name = m_copy.GetString(group + QStringLiteral("Name"), QString());
    values.host = m_copy.GetString(group + QStringLiteral("Host"), QString());
    values.port = m_copy.GetInt64(group + QStringLiteral("Port"), 0);
    values.user = m_copy.GetString(group + QStringLiteral("User"), QString());
    values.authenticationType = m_copy.GetInt64(group + QStringLiteral("AuthenticationType"), 0);
    values.keyFile = m_copy.GetString(group + QStringLiteral("KeyFile"), QString());
    const auto pending = m_pendingPasswords.constFind(id);
    // A password noted in this dialog wins over the one in the live record, so opening a server
    // twice shows the latest entry. The live record is asked because the copy works without a
    // secret store.
    const QString shownPassword =
        pending != m_pendingPasswords.constEnd() ? pending.value() : CPreferences::Instance()->GetRemotePassword(id);
    values.password = shownPassword;
    editor->SetValues(values);
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return;
    // Taken while the dialog still exists; it is destroyed when this method returns.
    const SRemoteComputerValues edited = editor->GetValues();
    m_copy.SetString(group + QStringLiteral("Name"), edited.name, QString());
    m_copy.SetString(group + QStringLiteral("Host"), edited.host, QString());
    m_copy.SetInt64(group + QStringLiteral("Port"), edited.port, 0);
    m_copy.SetString(group + QStringLiteral("User"), edited.user, QString());
    m_copy.SetInt64(group + QStringLiteral("AuthenticationType"), edited.authenticationType, 0);
    m_copy.SetString(group + QStringLiteral("KeyFile"), edited.keyFile, QString());
    // Only a changed password is noted. Accepting the dialog with the password untouched leaves
    // m_pendingPasswords alone, and Apply then has nothing to store for this server.
    if (edited.password != shownPassword) {
        m_copy.SetRemotePassword(id, edited.password);
        m_pendingPasswords.insert(id, edited.password);
    }
    RefreshRemoteServers();
}

// Makes the edits permanent, or returns false when a module page refuses its input. All pages are
// validated before any is stored, so a refusal on the last page leaves both the copy and the live
// record as they were.
bool CPreferencesDialog::Apply()
{
    QVector<IModuleInterface *> modules;
    for (int i = 0; i < m_pageModuleIds.size(); ++i) {
        IModuleInterface *module = FindModuleById(GetModuleRegistry(), m_pageModuleIds.at(i));
        // Added even when null, so that the index stays the same as in m_pageWidgets for the
        // second loop.
        modules.append(module);
        if (module && !module->ValidatePreferencesPage(m_pageWidgets.at(i))) {
            // Brings the refused page to the front before the message appears; the change of row
            // switches the stack too. The second module page, i = 1, is row 5.
            m_pListWidget->setCurrentRow(kBuiltInPageCount + i);
            Prompt::Critical(nullptr, tr("Invalid Data"),
                             tr("Please check the preferences on the page \"%1\"").arg(module->GetName()));
            return false;
        }
    }
    // Reached only when every page passed. The modules write into the copy, so this must come
    // before the copy goes over the live record.
    for (int i = 0; i < modules.size(); ++i) {
        if (modules.at(i))
            modules.at(i)->StorePreferencesPage(&m_copy, m_pageWidgets.at(i));
    }

    CPreferences *live = CPreferences::Instance();
    // Replaces the live values as a whole. The passwords follow separately below, because the copy
    // has no store to put them in.
    live->CopyFrom(m_copy);
    QStringList sessionOnly;
    for (auto it = m_pendingPasswords.cbegin(); it != m_pendingPasswords.cend(); ++it) {
        // A false result marks a password that could not be stored lastingly. The server is then
        // listed by its name, or by its id if no name is found; the name is read from the live
        // record, which already holds the new servers.
        if (!live->SetRemotePassword(it.key(), it.value()))
            sessionOnly.append(
                live->GetString(QStringLiteral("Remote.%1.Name").arg(it.key()), QString::number(it.key())));
    }
    // The dialog can stay open after Apply; without this a second Apply would store the same
    // passwords and show the same message again.
    m_pendingPasswords.clear();
    live->Save(QLatin1String(kOrganisation), QLatin1String(kApplication));
    // Shown after Save, so the settings are already written while the message waits for the user.
    if (!sessionOnly.isEmpty())
        TellSessionOnlyPasswords(sessionOnly);

    // Comes last, when the live record is complete. Without a main window the cast gives null and
    // the step is skipped.
    if (auto *window = qobject_cast<CMainWindow *>(
            CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow)))
        window->SlotUpdatePreferences();
    return true;
}

// Gathers all servers into one message with a line for each, so that the user has to confirm only
// once.
void CPreferencesDialog::TellSessionOnlyPasswords(const QStringList &servers)
{
    // The user must know the password will be asked for again after a restart.
    QStringList lines;
    for (const QString &server : servers)
        lines.append(tr("The password of the server \"%1\" is kept until VORNA quits: no credential store on "
                        "this system.")
                         .arg(server));
    SPromptMessage message;
    message.icon = PromptIcon_Information;
    message.title = tr("Remote Servers");
    message.text = lines.join(QLatin1Char('\n'));
    message.informativeText = tr("VORNA asks for it when it next connects to the server.");
    Prompt::Message(nullptr, message);
}

void CPreferencesDialog::on_m_pApplyB_clicked()
{
    // The result can be ignored: the dialog stays open either way, and a refusal has already been
    // reported.
    Apply();
}

void CPreferencesDialog::on_m_pOKB_clicked()
{
    // A refused page keeps the dialog open with the edits intact.
    if (Apply())
        accept();
}

// Leaves the live record unwritten; the edits and the noted passwords disappear with the dialog.
void CPreferencesDialog::on_m_pCancelB_clicked()
{
    reject();
}
