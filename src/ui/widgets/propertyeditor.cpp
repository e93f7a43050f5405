/*
 * Builds Qt editors from data and reports the user's edits through signals that carry the owner's
 * cell. In property mode, AddProperty puts a label and a sub-grid into the main layout, and one
 * Build* method, chosen by the property's kind, fills the sub-grid. In row mode, the other Add*
 * methods stack widgets one per row. An edit runs from the Qt widget through a private slot to a
 * Signal*, and RefreshValues brings the stored value back into the first editor of the matching
 * list. Both modes share the editor lists, whose order therefore matters: positions serve as
 * signal indexes and pair line edits with their validation modes.
 */
#include "ui/widgets/propertyeditor.h"

#include "core/dataproperty.h"
#include "core/numbertext.h"
#include "frame/widgetmanager.h"
#include "ui/runner/standarddialogs.h"
#include "ui/widgets/rangesliders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>

#include <cmath>
#include <limits>

// The default icon of the button kinds lives in this library's own resource
// file; a static link drops its registration unless something refers to it.
static void InitPropertyEditorResources()
{
    Q_INIT_RESOURCE(propertyeditor);
}

namespace
{

// The value that stands for "not set" in a property and for "this side
// unchanged" in a reported minimum/maximum pair.
const qint64 kNotSet = 999999;
const double kNotSetDouble = 999999.0;
// Row line edits take any text.
const qint64 kFreeTextMode = 999999;

const QString kDefaultIcon = QStringLiteral(":/Icons/preferences.png");
// Row-mode buttons are 28 pixels square; the colour and icon buttons of property mode are 20.
const int kRowButtonSize = 28;
const int kPropertyButtonSize = 20;

// Keys of the property's hints.
const QString kProperty = QStringLiteral("Property");
const QString kText = QStringLiteral("Text");
const QString kValue = QStringLiteral("Value");
const QString kPossibleValues = QStringLiteral("PossibleValues");
const QString kRange = QStringLiteral("Range");
const QString kIsReadOnly = QStringLiteral("IsReadOnly");
const QString kPlaceHolder = QStringLiteral("PlaceHolder");
const QString kValidator = QStringLiteral("Validator");
const QString kIcon = QStringLiteral("Icon");
const QString kSpecialValueText = QStringLiteral("SpecialValueText");
const QString kIncludeSlider = QStringLiteral("IncludeSlider");
const QString kIncludeSpinbox = QStringLiteral("IncludeSpinbox");
const QString kIsInt = QStringLiteral("IsInt");

// A property without the hint gets DataPropertyDefault, which neither switch below lists by name.
qint64 Kind(const CDataProperty &property)
{
    return property.GetInt64(kProperty, DataPropertyDefault);
}

// Spin boxes hold ints: a value out of their reach is pinned to the nearest
// end rather than overflowing on conversion.
int ToInt(double value)
{
    // NaN fails both comparisons below and would reach the int conversion, which is undefined for
    // it.
    if (std::isnan(value))
        return 0;
    // Infinities end up here or in the next test too: 3e9 gives 2147483647, and minus infinity
    // gives the smallest int.
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    return int(value);
}

// Going through double is exact for every value an int can hold; larger magnitudes may be rounded,
// but they are pinned to an end anyway.
int ToInt(qint64 value)
{
    return ToInt(double(value));
}

// Unlike SliderRange, this hands a reversed range on unchanged; the range is 0 to 1 when the hint
// is missing.
QPoint SpinRange(const CDataProperty &property)
{
    return property.GetPoint(kRange, QPoint(0, 1));
}

// The range of the slider and pair kinds; a reversed one falls back to the
// unit range.
QPointF SliderRange(const CDataProperty &property)
{
    const QPointF range = property.GetPointF(kRange, QPointF(0.0, 1.0));
    // Equal ends pass through, for example (5, 5); SetRange then ignores them, because it wants
    // minimum < maximum, and the slider keeps the range it had.
    return range.x() > range.y() ? QPointF(0.0, 1.0) : range;
}

QPointF PairValue(const CDataProperty &property)
{
    return property.GetPointF(kValue, QPointF(kNotSetDouble, kNotSetDouble));
}

// Whole numbers are the default; a property has to set the hint to 0 to get fractions from its
// slider.
bool IsInt(const CDataProperty &property)
{
    return property.GetInt64(kIsInt, 1) != 0;
}

// A 10-point font of family Sans reads "Sans,10". Qt reports a point size of -1 for a font sized
// in pixels, so that one would read "Sans,-1".
QString FontText(const QFont &font)
{
    return QStringLiteral("%1,%2").arg(font.family()).arg(font.pointSize());
}

// The button is created without a parent; adding it to a grid gives it one, and with that an
// owner.
QPushButton *CreateIconButton(const QString &iconPath)
{
    auto *button = new QPushButton;
    button->setFlat(true);
    button->setFixedSize(kPropertyButtonSize, kPropertyButtonSize);
    button->setIcon(QIcon(iconPath));
    button->setIconSize(QSize(kPropertyButtonSize, kPropertyButtonSize));
    return button;
}

// The range has to come first: SetHandleValue can then widen it for a value that lies outside. In
// the opposite order SetRange would clamp the handle into the new range and the requested value
// would be lost.
void SetSliderHandle(CMultipleHandleSlider *slider, const QPointF &range, qint64 index, double value)
{
    slider->SetRange(qMakePair(range.x(), range.y()));
    slider->SetHandleValue(index, value);
}

// The dialogs sit over the main window when there is one.
QWidget *DialogParent()
{
    return CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow);
}

} // namespace

CCustomDataWidget::CCustomDataWidget(QWidget *parent) : QWidget(parent)
{
    // Must run before an icon is loaded from kDefaultIcon, whose path exists only once the
    // resource is registered.
    InitPropertyEditorResources();
    setObjectName(QStringLiteral("CCustomDataWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    // Both modes add their rows to this inner grid, in column 0; the outer grid only makes it fill
    // the widget without margins.
    m_pLayout = new QGridLayout;
    m_pLayout->setObjectName(QStringLiteral("m_pLayout"));
    outer->addLayout(m_pLayout, 0, 0);
}

// Widgets placed through the layouts are children of this widget, so Qt deletes them; the lists
// hold plain pointers and own nothing.
CCustomDataWidget::~CCustomDataWidget() = default;

// Rows ----------------------------------------------------------------------

int CCustomDataWidget::NextRow() const
{
    // Each placed widget and each property sub-grid takes one row, so the sum is the first free
    // one. With a label placed and no grid yet it is 0 + 1 = 1. Editors inside a sub-grid are not
    // in m_rowWidgets and do not count.
    return m_subGrids.size() + m_rowWidgets.size();
}

void CCustomDataWidget::PlaceRow(QWidget *widget)
{
    // NextRow has to be read before the append below, which would already count this widget and
    // leave a row empty.
    m_pLayout->addWidget(widget, NextRow(), 0);
    m_rowWidgets.append(widget);
}

// The result is a position among the custom widgets, not a row number: a label added after one
// line edit sits in row 1 but has index 0. No signal is connected here, so a caller who needs one
// must connect the widget itself.
int CCustomDataWidget::AddWidget(QWidget *widget)
{
    PlaceRow(widget);
    m_customWidgets.append(widget);
    widget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    return m_customWidgets.size() - 1;
}

int CCustomDataWidget::AddLabel(const QString &text)
{
    return AddWidget(new QLabel(text));
}

int CCustomDataWidget::AddLineEditWidget(QLineEdit *lineEdit, const QString &placeHolder, qint64 validationMode)
{
    lineEdit->setPlaceholderText(placeHolder);
    lineEdit->setClearButtonEnabled(true);
    connect(lineEdit, &QLineEdit::editingFinished, this, &CCustomDataWidget::SlotLineEdit_editingFinished);
    connect(lineEdit, &QLineEdit::textChanged, this, &CCustomDataWidget::SlotLineEdit_textChanged);
    PlaceRow(lineEdit);
    m_lineEdits.append(lineEdit);
    // Has to grow in step with m_lineEdits: the slots find a line edit's mode by its position in
    // that list.
    m_validationModes.append(validationMode);
    return m_lineEdits.size() - 1;
}

QLineEdit *CCustomDataWidget::CreateLineEdit(const QString &text)
{
    auto *lineEdit = new QLineEdit(text);
    // One palette serves all line edits, taken from the one created last. CheckText returns to it
    // after valid text and derives the red variant from it.
    m_lineEditPalette = lineEdit->palette();
    return lineEdit;
}

int CCustomDataWidget::AddLineEdit(const QString &text, const QString &placeHolder)
{
    return AddLineEditWidget(CreateLineEdit(text), placeHolder, kFreeTextMode);
}

// The returned index is the position in m_pushButtons, the same one SlotPushButton_clicked looks
// up and reports. Text and icon have to fit the fixed square.
int CCustomDataWidget::AddPushButtonWidget(QPushButton *button)
{
    button->setFlat(true);
    button->setFixedSize(kRowButtonSize, kRowButtonSize);
    connect(button, &QPushButton::clicked, this, &CCustomDataWidget::SlotPushButton_clicked);
    PlaceRow(button);
    m_pushButtons.append(button);
    return m_pushButtons.size() - 1;
}

int CCustomDataWidget::AddPushButton(const QString &text, const QIcon &icon)
{
    auto *button = new QPushButton(text);
    if (!icon.isNull())
        button->setIcon(icon);
    return AddPushButtonWidget(button);
}

// Makes two rows, not one: the line edit comes first and the button goes below it. They are
// indexed separately, so on an empty widget they occupy rows 0 and 1 but both have index 0, one in
// each list. A read-only line edit still reports text changes made from code.
void CCustomDataWidget::AddLineEditWithButton(const QString &text, const QString &placeHolder, bool isReadOnly,
                                              const QIcon &icon, const QString &toolTip)
{
    const int index = AddLineEdit(text, placeHolder);
    m_lineEdits.at(index)->setReadOnly(isReadOnly);
    const int button = AddPushButton(QString(), icon);
    m_pushButtons.at(button)->setToolTip(toolTip);
}

// Property mode ---------------------------------------------------------------

void CCustomDataWidget::AddProperty(const CDataProperty &property)
{
    auto *label = new QLabel(property.GetString(kText, QString()));
    // The label goes in before the grid so that it gets the row above it: row 0 for the label and
    // row 1 for the editors on a fresh widget.
    AddWidget(label);
    label->setAlignment(Qt::AlignLeft);
    // An explicit minimum overrides the width the text would ask for, so a long label cannot force
    // the column wide. The editors below use the same setting.
    label->setMinimumWidth(1);

    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    m_pLayout->addLayout(grid, NextRow(), 0);
    m_subGrids.append(grid);

    // RefreshValues and several slots address the first entry of a list, so the editors of a
    // second property on this widget would not be reached by them. A kind not listed leaves the
    // label above an empty grid.
    switch (Kind(property)) {
    case DataPropertyLineEdit:
        BuildText(grid, property);
        break;
    case DataPropertyColor:
        BuildColor(grid, property);
        break;
    case DataPropertyFont:
        BuildFont(grid, property);
        break;
    case DataPropertyComboBox:
        BuildChoice(grid, property);
        break;
    case DataPropertyLineEditButton:
        BuildTextWithButton(grid, property);
        break;
    case DataPropertyPushButton:
        BuildIconButton(grid, property);
        break;
    case DataPropertyCheckBox:
        BuildCheckBox(grid, property);
        break;
    case DataPropertySpinBox:
        BuildSpinBox(grid, property);
        break;
    case DataPropertySlider:
        BuildSlider(grid, property);
        break;
    case DataPropertyMinMax:
        BuildMinMax(grid, property);
        break;
    default:
        break;
    }

    m_pLayout->setColumnStretch(0, 1);
    m_pLayout->setColumnMinimumWidth(0, 1);
}

// Also supplies the text half of the text-with-button kind. The field is read-only unless the
// property says otherwise, and without a validator hint its mode is 0, free text. Because only
// editingFinished is connected, single keystrokes are not reported, and neither is the setText of
// a refresh.
void CCustomDataWidget::BuildText(QGridLayout *grid, const CDataProperty &property)
{
    QLineEdit *lineEdit = CreateLineEdit(property.GetString(kValue, QString()));
    lineEdit->setReadOnly(property.GetBool(kIsReadOnly, true));
    lineEdit->setPlaceholderText(property.GetString(kPlaceHolder, QString()));
    grid->addWidget(lineEdit, 0, 0);
    m_lineEdits.append(lineEdit);
    m_validationModes.append(property.GetInt64(kValidator, 0));
    connect(lineEdit, &QLineEdit::editingFinished, this, &CCustomDataWidget::SlotTextChanged);
}

void CCustomDataWidget::BuildColor(QGridLayout *grid, const CDataProperty &property)
{
    // Kept because the colour dialog opens with it.
    m_color = property.GetColor(kValue, QColor(Qt::black));
    QLineEdit *lineEdit = CreateLineEdit(m_color.name());
    lineEdit->setReadOnly(true);
    lineEdit->setPlaceholderText(QStringLiteral("Choose Color"));
    grid->addWidget(lineEdit, 0, 0);
    m_lineEdits.append(lineEdit);
    // The field needs no validation, but the entry keeps the modes aligned with m_lineEdits.
    m_validationModes.append(0);
    connect(lineEdit, &QLineEdit::editingFinished, this, &CCustomDataWidget::SlotTextChanged);

    auto *button = new QPushButton;
    button->setFixedSize(kPropertyButtonSize, kPropertyButtonSize);
    button->setStyleSheet(QStringLiteral("background-color: %1; border: 0").arg(m_color.name()));
    grid->addWidget(button, 0, 1);
    m_pushButtons.append(button);
    connect(button, &QPushButton::clicked, this, &CCustomDataWidget::SlotChooseColor);
}

void CCustomDataWidget::BuildFont(QGridLayout *grid, const CDataProperty &property)
{
    // Start value of the font dialog; the button shows its family and size.
    m_font = property.GetFont(kValue, QFont());
    auto *button = new QPushButton(FontText(m_font));
    button->setMinimumWidth(1);
    grid->addWidget(button, 0, 0);
    m_pushButtons.append(button);
    connect(button, &QPushButton::clicked, this, &CCustomDataWidget::SlotChooseFont);
}

void CCustomDataWidget::BuildChoice(QGridLayout *grid, const CDataProperty &property)
{
    auto *comboBox = new QComboBox;
    comboBox->setMinimumWidth(1);
    comboBox->addItems(property.GetStringList(kPossibleValues, QStringList()));
    comboBox->setStyleSheet(QStringLiteral("border: 1px solid"));
    // The value is an index into the possible values, not a text. An index outside the list leaves
    // nothing selected.
    comboBox->setCurrentIndex(ToInt(property.GetInt64(kValue, 0)));
    grid->addWidget(comboBox, 0, 0);
    m_comboBoxes.append(comboBox);
    // Connected last, so filling the box and choosing the first index are not reported as edits.
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CCustomDataWidget::SlotComboBoxChanged);
}

void CCustomDataWidget::BuildTextWithButton(QGridLayout *grid, const CDataProperty &property)
{
    BuildText(grid, property);
    QPushButton *button = CreateIconButton(property.GetString(kIcon, kDefaultIcon));
    // The button stays out of m_pushButtons: its slot reports the cell alone and a refresh does
    // not touch it.
    grid->addWidget(button, 0, 1);
    connect(button, &QPushButton::clicked, this, &CCustomDataWidget::SlotButtonClicked);
}

// The value of this kind is the path of the icon. RefreshValues has no case for it, so the icon
// stays the one given here.
void CCustomDataWidget::BuildIconButton(QGridLayout *grid, const CDataProperty &property)
{
    // The expanding spacer pushes the button to the right edge.
    grid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    QPushButton *button = CreateIconButton(property.GetString(kValue, kDefaultIcon));
    grid->addWidget(button, 0, 1);
    connect(button, &QPushButton::clicked, this, &CCustomDataWidget::SlotButtonClicked);
}

void CCustomDataWidget::BuildCheckBox(QGridLayout *grid, const CDataProperty &property)
{
    auto *checkBox = new QCheckBox;
    checkBox->setMinimumWidth(1);
    checkBox->setChecked(property.GetBool(kValue, true));
    grid->addWidget(checkBox, 0, 0);
    m_checkBoxes.append(checkBox);
    // clicked fires for the user's clicks but not for setChecked, so a refresh of the box sends no
    // signal; toggled would fire for both.
    connect(checkBox, &QCheckBox::clicked, this, &CCustomDataWidget::SlotCheckboxChecked);
}

// The spin box and the optional slider edit the same value but are not connected to each other.
// When one moves, the other follows only after the owner has stored the value and called
// RefreshValues.
void CCustomDataWidget::BuildSpinBox(QGridLayout *grid, const CDataProperty &property)
{
    const QPoint range = SpinRange(property);
    const qint64 value = property.GetInt64(kValue, kNotSet);
    auto *spinBox = new QSpinBox;
    spinBox->setMinimumWidth(1);
    // Set before the value because a new QSpinBox spans 0 to 99: with a range of 0 to 200, a value
    // of 150 set first would be cut to 99.
    spinBox->setRange(range.x(), range.y());
    spinBox->setValue(ToInt(value));
    // QSpinBox shows this text instead of the number while it stands at its minimum.
    spinBox->setSpecialValueText(property.GetString(kSpecialValueText, QString()));
    grid->addWidget(spinBox, 0, 0);
    m_spinBoxes.append(spinBox);
    connect(spinBox, &QSpinBox::editingFinished, this, &CCustomDataWidget::SlotSpinBoxEditingFinished);
    // This reports each change as it happens, and editingFinished above reports the final value
    // again, so an owner can receive the same number twice.
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CCustomDataWidget::SlotSpinBoxChanged);

    if (!property.GetBool(kIncludeSlider, true))
        return;
    auto *slider = new CSingleSlider;
    slider->setOrientation(Qt::Horizontal);
    slider->SetIntegerValues(true);
    // Sliders start out inverted; a horizontal one needs this to have its minimum on the left.
    slider->SetInverted(false);
    SetSliderHandle(slider, QPointF(range), 0, double(value));
    grid->addWidget(slider, 0, 1);
    m_sliders.append(slider);
    // Connected after the handle is placed, so that even a clamped first value sends no signal.
    connect(slider, &CSingleSlider::Changed, this, &CCustomDataWidget::SlotSliderChanged);
    grid->setColumnStretch(0, 1);
}

void CCustomDataWidget::BuildSlider(QGridLayout *grid, const CDataProperty &property)
{
    auto *slider = new CSingleSlider;
    slider->setOrientation(Qt::Horizontal);
    // Without the IsInt hint a drag yields whole numbers, truncated: on the default range of 0 to
    // 1, a handle dragged to 0.9 gives 0. Fractional properties must set the hint to 0.
    slider->SetIntegerValues(IsInt(property));
    slider->SetInverted(false);
    SetSliderHandle(slider, SliderRange(property), 0, property.GetDouble(kValue, kNotSetDouble));
    grid->addWidget(slider, 0, 0);
    m_sliders.append(slider);
    connect(slider, &CSingleSlider::Changed, this, &CCustomDataWidget::SlotSliderChanged);
}

void CCustomDataWidget::BuildMinMax(QGridLayout *grid, const CDataProperty &property)
{
    const QPointF range = SliderRange(property);
    const QPointF value = PairValue(property);
    if (property.GetBool(kIncludeSpinbox, true)) {
        auto *minimum = new QSpinBox;
        auto *maximum = new QSpinBox;
        minimum->setMinimumWidth(1);
        maximum->setMinimumWidth(1);
        // Each box is bounded by the other's value so that the pair cannot cross. For a range of 0
        // to 100 and a pair of (20, 80), the minimum accepts 0 to 80 and the maximum 20 to 100.
        // These bounds do not follow the user's edits; they move when RefreshMinMax runs.
        minimum->setRange(ToInt(range.x()), ToInt(value.y()));
        minimum->setValue(ToInt(value.x()));
        maximum->setRange(ToInt(value.x()), ToInt(range.y()));
        maximum->setValue(ToInt(value.y()));
        grid->addWidget(minimum, 0, 0);
        grid->addWidget(maximum, 0, 1);
        // The minimum goes in first: RefreshMinMax takes position 0 as the minimum and position 1
        // as the maximum.
        m_spinBoxes.append(minimum);
        m_spinBoxes.append(maximum);
        connect(minimum, QOverload<int>::of(&QSpinBox::valueChanged), this, &CCustomDataWidget::SlotMinIntChanged);
        connect(maximum, QOverload<int>::of(&QSpinBox::valueChanged), this, &CCustomDataWidget::SlotMaxIntChanged);
        return;
    }
    auto *slider = new CRangeSlider;
    slider->setOrientation(Qt::Horizontal);
    slider->SetIntegerValues(IsInt(property));
    slider->SetInverted(false);
    // Handle 0 is the minimum and handle 1 the maximum. The range is set once, with the first of
    // them.
    SetSliderHandle(slider, range, 0, value.x());
    slider->SetHandleValue(1, value.y());
    grid->addWidget(slider, 0, 0);
    m_rangeSliders.append(slider);
    connect(slider, &CRangeSlider::MinValueChanged, this, &CCustomDataWidget::SlotMinDoubleChanged);
    connect(slider, &CRangeSlider::MaxValueChanged, this, &CCustomDataWidget::SlotMaxDoubleChanged);
}

// Refresh ---------------------------------------------------------------------

// Each branch checks that the editor it updates was built: a property of
// another kind than the one built leaves the widget as it is.
void CCustomDataWidget::RefreshValues(const CDataProperty &property)
{
    // What comes back as a signal depends on the editor: a combo box or spin box reports a value
    // that really changed, while setText on a property line edit and setChecked stay silent. Since
    // an equal value sends nothing, storing a reported value unchanged and refreshing with it does
    // not start another round for those boxes.
    switch (Kind(property)) {
    case DataPropertyLineEdit:
    case DataPropertyLineEditButton:
        if (!m_lineEdits.isEmpty())
            m_lineEdits.first()->setText(property.GetString(kValue, QString()));
        break;
    case DataPropertyColor:
        // Updated even when no editor exists, so the next dialog starts from the property's
        // colour.
        m_color = property.GetColor(kValue, QColor(Qt::black));
        if (!m_lineEdits.isEmpty())
            m_lineEdits.first()->setText(m_color.name());
        if (!m_pushButtons.isEmpty())
            m_pushButtons.first()->setStyleSheet(QStringLiteral("background-color: %1").arg(m_color.name()));
        break;
    case DataPropertyFont:
        m_font = property.GetFont(kValue, QFont());
        if (!m_pushButtons.isEmpty())
            m_pushButtons.first()->setText(FontText(m_font));
        break;
    case DataPropertyComboBox:
        RefreshChoice(property);
        break;
    case DataPropertyCheckBox:
        if (!m_checkBoxes.isEmpty())
            m_checkBoxes.first()->setChecked(property.GetBool(kValue, true));
        break;
    case DataPropertySpinBox:
        RefreshSpinBox(property);
        break;
    case DataPropertySlider:
        // A reversed range is left to the slider, which ignores it.
        if (!m_sliders.isEmpty())
            SetSliderHandle(m_sliders.first(), property.GetPointF(kRange, QPointF(0.0, 1.0)), 0,
                            property.GetDouble(kValue, kNotSetDouble));
        break;
    case DataPropertyMinMax:
        RefreshMinMax(property);
        break;
    default:
        break;
    }
}

void CCustomDataWidget::RefreshChoice(const CDataProperty &property)
{
    if (m_comboBoxes.isEmpty())
        return;
    QComboBox *comboBox = m_comboBoxes.first();
    const QStringList values = property.GetStringList(kPossibleValues, QStringList());
    // With an equal count the items are renamed in place, which keeps the current index and sends
    // no index change.
    if (values.size() == comboBox->count()) {
        for (int i = 0; i < values.size(); ++i)
            comboBox->setItemText(i, values.at(i));
    } else {
        // clear moves the index to -1 and addItems to 0; without the flag both would reach the
        // owner as choices made by the user.
        m_refreshing = true;
        comboBox->clear();
        comboBox->addItems(values);
        m_refreshing = false;
    }
    // Runs outside the guard, so a differing index is reported. After a rebuild the box stands at
    // 0: a value of 2 is reported, a value of 0 is not.
    comboBox->setCurrentIndex(ToInt(property.GetInt64(kValue, 0)));
}

void CCustomDataWidget::RefreshSpinBox(const CDataProperty &property)
{
    if (m_spinBoxes.isEmpty())
        return;
    const QPoint range = SpinRange(property);
    const qint64 value = property.GetInt64(kValue, kNotSet);
    QSpinBox *spinBox = m_spinBoxes.first();
    // The range comes first so that the new value is not cut by the old limits. Narrowing can
    // itself change the value: a box at 50 given the range 0 to 10 and the value 5 reports 10,
    // then 5.
    spinBox->setRange(range.x(), range.y());
    spinBox->setValue(ToInt(value));
    spinBox->setSpecialValueText(property.GetString(kSpecialValueText, QString()));
    // The slider exists only if the hint was also set when the editor was built.
    if (property.GetBool(kIncludeSlider, true) && !m_sliders.isEmpty())
        SetSliderHandle(m_sliders.first(), QPointF(range), 0, double(value));
}

void CCustomDataWidget::RefreshMinMax(const CDataProperty &property)
{
    const QPointF range = SliderRange(property);
    const QPointF value = PairValue(property);
    if (property.GetBool(kIncludeSpinbox, true)) {
        if (m_spinBoxes.size() < 2)
            return;
        QSpinBox *minimum = m_spinBoxes.at(0);
        QSpinBox *maximum = m_spinBoxes.at(1);
        // Each setRange can move a box before its setValue does. Going from (20, 80) to (85, 90)
        // within 0 to 100, the minimum reports 85; the maximum is first lifted from 80 to its new
        // lower bound 85 and then set to 90, and reports both.
        minimum->setRange(ToInt(range.x()), ToInt(value.y()));
        minimum->setValue(ToInt(value.x()));
        maximum->setRange(ToInt(value.x()), ToInt(range.y()));
        maximum->setValue(ToInt(value.y()));
        return;
    }
    if (m_rangeSliders.isEmpty())
        return;
    CRangeSlider *slider = m_rangeSliders.first();
    SetSliderHandle(slider, range, 0, value.x());
    slider->SetHandleValue(1, value.y());
}

// Validation ----------------------------------------------------------------

bool CCustomDataWidget::CheckText(QLineEdit *lineEdit, qint64 mode)
{
    // Modes outside int's reach are free text like any other unknown mode.
    const int textMode = mode >= 1 && mode <= NumberText_IntegerTriple ? int(mode) : 0;
    // The limits span all finite doubles, so the mode alone decides what is accepted.
    const bool valid = ValidateNumberText(lineEdit->text(), textMode, std::numeric_limits<double>::lowest(),
                                          std::numeric_limits<double>::max());
    if (valid) {
        lineEdit->setPalette(m_lineEditPalette);
        return true;
    }
    // Built from the saved palette, not the field's current one, and applied to every colour
    // group, so the text is red in active, inactive and disabled fields alike.
    QPalette red = m_lineEditPalette;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        red.setBrush(QPalette::ColorGroup(group), QPalette::Text, QBrush(Qt::red));
    lineEdit->setPalette(red);
    return false;
}

// Slots of property mode --------------------------------------------------------

void CCustomDataWidget::SlotTextChanged()
{
    // Property mode builds at most one line edit, so the first one is the sender. Invalid text
    // stays in the field, shown in red, and is not reported.
    if (m_lineEdits.isEmpty())
        return;
    QLineEdit *lineEdit = m_lineEdits.first();
    if (CheckText(lineEdit, m_validationModes.first()))
        emit SignalTextChanged(m_cell, lineEdit->text());
}

void CCustomDataWidget::SlotChooseColor()
{
    // The dialog runs its own loop, in which this widget may be deleted.
    QPointer<CCustomDataWidget> self(this);
    const QColor color = StandardDialogs::AskColor(m_color, DialogParent(), QStringLiteral("Select Color"), false);
    // Checking self first matters, because m_cell is a member. m_color keeps its old value here
    // and changes when the owner refreshes with the stored colour.
    if (self && color.isValid())
        emit SignalColorChanged(m_cell, color);
}

void CCustomDataWidget::SlotChooseFont()
{
    // Guards against deletion during the dialog, as in SlotChooseColor; an empty result reports
    // nothing.
    QPointer<CCustomDataWidget> self(this);
    const std::optional<QFont> font = StandardDialogs::AskFont(m_font, DialogParent(), QStringLiteral("Select Font"));
    if (self && font)
        emit SignalFontChanged(m_cell, *font);
}

void CCustomDataWidget::SlotComboBoxChanged(int index)
{
    // The flag is set only while RefreshChoice rebuilds the list.
    if (!m_refreshing)
        emit SignalComboBoxChanged(m_cell, index);
}

void CCustomDataWidget::SlotSpinBoxChanged(int value)
{
    emit SignalSpinBoxChanged(m_cell, value);
}

void CCustomDataWidget::SlotSpinBoxEditingFinished()
{
    // editingFinished carries no value, so it is read from the sending box; without a sender
    // nothing is reported.
    if (const auto *spinBox = qobject_cast<const QSpinBox *>(sender()))
        emit SignalSpinBoxChanged(m_cell, spinBox->value());
}

void CCustomDataWidget::SlotSliderChanged(double value)
{
    emit SignalSliderChanged(m_cell, value);
}

void CCustomDataWidget::SlotMinIntChanged(int value)
{
    // With the minimum moved to 30 the owner receives (30, 999999), which leaves the maximum
    // alone. The three slots that follow work the same way, each for its own side.
    emit SignalMinMaxChanged(m_cell, QPointF(value, kNotSetDouble));
}

void CCustomDataWidget::SlotMaxIntChanged(int value)
{
    emit SignalMinMaxChanged(m_cell, QPointF(kNotSetDouble, value));
}

void CCustomDataWidget::SlotMinDoubleChanged(double value)
{
    emit SignalMinMaxChanged(m_cell, QPointF(value, kNotSetDouble));
}

void CCustomDataWidget::SlotMaxDoubleChanged(double value)
{
    emit SignalMinMaxChanged(m_cell, QPointF(kNotSetDouble, value));
}

void CCustomDataWidget::SlotCheckboxChecked()
{
    if (!m_checkBoxes.isEmpty())
        emit SignalCheckboxChanged(m_cell, m_checkBoxes.first()->isChecked());
}

void CCustomDataWidget::SlotButtonClicked()
{
    // The cell is enough to identify the button, since a property has at most one wired to this
    // slot.
    emit SignalButtonPressed(m_cell);
}

// Slots of row mode -------------------------------------------------------------

void CCustomDataWidget::SlotLineEdit_editingFinished()
{
    if (m_refreshing)
        return;
    auto *lineEdit = qobject_cast<QLineEdit *>(sender());
    // The position found here selects the validation mode and is also the index reported. A line
    // edit not in the list gives -1 and is checked as free text.
    const int index = m_lineEdits.indexOf(lineEdit);
    if (lineEdit && CheckText(lineEdit, index < 0 ? kFreeTextMode : m_validationModes.at(index)))
        emit SignalLineEdit_editingFinished(m_cell, index);
}

void CCustomDataWidget::SlotLineEdit_textChanged(QString text)
{
    // Unlike editingFinished, textChanged fires on each change, including setText from code. The
    // field therefore turns red or back while the user types, and intermediate text that fails the
    // check is not reported.
    if (m_refreshing)
        return;
    auto *lineEdit = qobject_cast<QLineEdit *>(sender());
    const int index = m_lineEdits.indexOf(lineEdit);
    if (lineEdit && CheckText(lineEdit, index < 0 ? kFreeTextMode : m_validationModes.at(index)))
        emit SignalLineEdit_textChanged(m_cell, index, text);
}

void CCustomDataWidget::SlotPushButton_clicked()
{
    if (m_refreshing)
        return;
    // Reports the position AddPushButtonWidget returned, or -1 when the sender is not in the list.
    emit SignalPushButton_clicked(m_cell, m_pushButtons.indexOf(qobject_cast<QPushButton *>(sender())));
}
