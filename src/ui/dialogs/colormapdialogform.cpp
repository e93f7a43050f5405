/*
 * Builds the dialog's two pages and its button row in code and leaves the pointers to the widgets
 * in the form's members. Setup makes the tab widget first, because both page builders parent their
 * page to it and add it as a tab, and sets the tab order last, when the widgets it names exist.
 * Qt's parent-child tree owns the widgets, so the form only borrows them. No signals are connected
 * here: the object names given to the widgets are what the dialog's on_<name>_<signal> slots are
 * matched by.
 */
#include "ui/dialogs/colormapdialogform.h"

#include "core/numbertext.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/rangesliders.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QLineEdit>

namespace
{
// A child of parent with its member's name as object name.
template <typename Widget>
Widget *Make(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    // The name has to equal the one inside the slot: on_m_pOKB_clicked is matched only to an
    // object named m_pOKB. A mismatch still compiles and leaves the control without effect.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text)
{
    QLabel *label = Make<QLabel>(parent, name);
    label->setText(text);
    return label;
}

// A flat 28 x 28 icon button without text.
QPushButton *MakeIconButton(QWidget *parent, const char *name, const QString &icon, const QString &toolTip)
{
    QPushButton *button = Make<QPushButton>(parent, name);
    // A fixed size keeps the layout from stretching the button, so spare width goes to the edits
    // beside it.
    button->setFixedSize(28, 28);
    button->setFlat(true);
    button->setIcon(QIcon(icon));
    button->setToolTip(toolTip);
    return button;
}

QSpinBox *MakeSpinBox(QWidget *parent, const char *name, int minimum, int maximum, const QString &toolTip)
{
    QSpinBox *spin = Make<QSpinBox>(parent, name);
    // QSpinBox clamps later values to this range: with 1 to 100, setting 150 shows 100.
    spin->setRange(minimum, maximum);
    spin->setToolTip(toolTip);
    return spin;
}

QComboBox *MakeChoice(QWidget *parent, const char *name, const QStringList &items, const QString &toolTip)
{
    QComboBox *combo = Make<QComboBox>(parent, name);
    // The order of the items is part of the contract, since the dialog's slots work with the index
    // and not with the text.
    combo->addItems(items);
    combo->setToolTip(toolTip);
    return combo;
}

// Paths into Qt's resource system; a path that does not exist gives an empty icon rather than an
// error.
const QString kColorIcon = QStringLiteral(":/Icons/color.png");
const QString kFontIcon = QStringLiteral(":/Icons/font.png");
const QString kVisibleIcon = QStringLiteral(":/Icons/visible.png");

CLineEdit *MakeNumberEdit(QWidget *parent, const char *name)
{
    // Make cannot be used here, as it passes only the parent and this edit takes its value type in
    // the constructor.
    auto *edit = new CLineEdit(parent, NumberText_Real);
    edit->setObjectName(QLatin1String(name));
    edit->setFocusPolicy(Qt::StrongFocus);
    return edit;
}
} // namespace

void SColormapDialogForm::Setup(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("CColormapDialog"));
    dialog->resize(362, 570);
    dialog->setWindowTitle(QStringLiteral("Colormap"));
    dialog->setWindowIcon(QIcon(QStringLiteral(":/Icons/colormap.ico")));

    // Passing the dialog installs the grid as its layout, so Setup expects a dialog without one
    // and is meant to run once per form.
    auto *grid = new QGridLayout(dialog);
    m_pTabWidget = Make<QTabWidget>(dialog, "m_pTabWidget");
    grid->addWidget(m_pTabWidget, 0, 0, 1, 3);
    // The expanding spacer in column 0 takes the spare width of the button row and pushes "Cancel"
    // and "OK" to the right.
    grid->addItem(new QSpacerItem(28, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    m_pCancelB = Make<QPushButton>(dialog, "m_pCancelB");
    m_pCancelB->setText(QStringLiteral("Cancel"));
    grid->addWidget(m_pCancelB, 1, 1);
    m_pOKB = Make<QPushButton>(dialog, "m_pOKB");
    m_pOKB->setText(QStringLiteral("OK"));
    // Return presses "OK" unless another auto-default button has the focus.
    m_pOKB->setDefault(true);
    m_pOKB->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(m_pOKB, 1, 2);

    // The order of these two calls fixes the tab indexes: "Colormap" becomes 0 and "Legend" 1, the
    // index ShowLegendTab selects.
    SetupColormapTab();
    SetupLegendTab();
    m_pTabWidget->setCurrentIndex(0);

    // setTabOrder links one pair at a time, so each call starts from the widget the previous one
    // ended with: map, maximum, minimum, slider.
    QWidget::setTabOrder(m_pColormapCB, m_pMaxE);
    QWidget::setTabOrder(m_pMaxE, m_pMinE);
    QWidget::setTabOrder(m_pMinE, m_pSlider);
}

void SColormapDialogForm::SetupColormapTab()
{
    m_pColormapTab = Make<QWidget>(m_pTabWidget, "m_pColormapTab");
    auto *page = new QGridLayout(m_pColormapTab);
    // Made without a parent; addLayout hands it to the page's grid. It fills column 0, with the
    // slider in column 1 and the map's picture in column 2.
    auto *controls = new QGridLayout;
    page->addLayout(controls, 0, 0);

    // No maps are listed here; the combo box leaves this method empty.
    m_pColormapCB = Make<QComboBox>(m_pColormapTab, "m_pColormapCB");
    controls->addWidget(m_pColormapCB, 0, 0, 1, 3);

    m_pRangeCB = Make<QComboBox>(m_pColormapTab, "m_pRangeCB");
    // The index reaches on_m_pRangeCB_activated: 0 for "Set Range ...", 1 for "Global", 2 for
    // "Selected Item(s)". QComboBox emits activated only for a user's choice, so setting the index
    // in code does not run that slot.
    m_pRangeCB->addItem(QIcon(QStringLiteral(":/Icons/preferences.png")), QStringLiteral("Set Range ..."));
    m_pRangeCB->addItem(QStringLiteral("Global"));
    m_pRangeCB->addItem(QStringLiteral("Selected Item(s)"));
    m_pRangeCB->setCurrentIndex(0);
    controls->addWidget(m_pRangeCB, 2, 0, 1, 3);

    m_pMaxT = MakeLabel(m_pColormapTab, "m_pMaxT", QStringLiteral("Max"));
    controls->addWidget(m_pMaxT, 3, 0, 1, 2);
    m_pMaxE = MakeNumberEdit(m_pColormapTab, "m_pMaxE");
    controls->addWidget(m_pMaxE, 3, 2);
    // Takes the spare height between the two edits, which keeps "Max" near the top and "Min" near
    // the bottom, as on the vertical slider beside them.
    controls->addItem(new QSpacerItem(17, 91, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 2);
    m_pMinT = MakeLabel(m_pColormapTab, "m_pMinT", QStringLiteral("Min"));
    controls->addWidget(m_pMinT, 5, 0, 1, 2);
    m_pMinE = MakeNumberEdit(m_pColormapTab, "m_pMinE");
    controls->addWidget(m_pMinE, 5, 2);
    m_pContourAmountT = MakeLabel(m_pColormapTab, "m_pContourAmountT", QStringLiteral("Contours"));
    controls->addWidget(m_pContourAmountT, 6, 0, 1, 2);
    m_pContourAmountE = Make<QSpinBox>(m_pColormapTab, "m_pContourAmountE");
    // Holds the contour count to 2..512, whether typed or set in code.
    m_pContourAmountE->setRange(2, 512);
    m_pContourAmountE->setValue(16);
    controls->addWidget(m_pContourAmountE, 6, 2);

    m_pSlider = Make<CRangeSlider>(m_pColormapTab, "m_pSlider");
    m_pSlider->setOrientation(Qt::Vertical);
    page->addWidget(m_pSlider, 0, 1);

    m_pColormapPic = Make<QLabel>(m_pColormapTab, "m_pColormapPic");
    // Equal minimum and maximum widths fix the strip at 35 pixels, while QWIDGETSIZE_MAX leaves
    // its height unlimited.
    m_pColormapPic->setMinimumSize(35, 0);
    m_pColormapPic->setMaximumSize(35, QWIDGETSIZE_MAX);
    // Stretches the pixmap over the whole label, so the picture need not be made in the label's
    // size.
    m_pColormapPic->setScaledContents(true);
    page->addWidget(m_pColormapPic, 0, 2);

    m_pTabWidget->addTab(m_pColormapTab, QStringLiteral("Colormap"));
}

void SColormapDialogForm::SetupLegendTab()
{
    m_pLegendTab = Make<QWidget>(m_pTabWidget, "m_pLegendTab");
    auto *page = new QGridLayout(m_pLegendTab);
    m_pShowLegendCB = Make<QGroupBox>(m_pLegendTab, "m_pShowLegendCB");
    m_pShowLegendCB->setTitle(QStringLiteral("Show Legend"));
    m_pShowLegendCB->setFlat(true);
    // A checkable group box disables its children while unchecked, so the legend's settings can be
    // edited only while "Show Legend" is on.
    m_pShowLegendCB->setCheckable(true);
    page->addWidget(m_pShowLegendCB, 0, 0);

    QWidget *box = m_pShowLegendCB;
    auto *grid = new QGridLayout(box);
    const QString headlineColor = QStringLiteral("Set headline color");
    const QString headlineFont = QStringLiteral("Set headline font");
    const QString headlineVisible = QStringLiteral("Show / hide headline");

    m_pTitleT = MakeLabel(box, "m_pTitleT", QStringLiteral("Title"));
    m_pTitleE = Make<QLineEdit>(box, "m_pTitleE");
    m_pTitleE->setToolTip(QStringLiteral("Headline text"));
    // Shown only while the edit is empty and never part of its text, so it cannot end up as a
    // legend's title.
    m_pTitleE->setPlaceholderText(QStringLiteral("Variable Name"));
    m_pTitleColorB = MakeIconButton(box, "m_pTitleColorB", kColorIcon, headlineColor);
    m_pTitleFontB = MakeIconButton(box, "m_pTitleFontB", kFontIcon, headlineFont);
    m_pTitleVisibleB = MakeIconButton(box, "m_pTitleVisibleB", kVisibleIcon, headlineVisible);

    m_pSubTitleT = MakeLabel(box, "m_pSubTitleT", QStringLiteral("Object"));
    m_pSubTitleE = Make<QLineEdit>(box, "m_pSubTitleE");
    m_pSubTitleE->setPlaceholderText(QStringLiteral("Object Name"));
    m_pSubTitleColorB = MakeIconButton(box, "m_pSubTitleColorB", kColorIcon, headlineColor);
    m_pSubTitleFontB = MakeIconButton(box, "m_pSubTitleFontB", kFontIcon, headlineFont);
    m_pSubTitleVisibleB = MakeIconButton(box, "m_pSubTitleVisibleB", kVisibleIcon, headlineVisible);

    m_pLabelT = MakeLabel(box, "m_pLabelT", QStringLiteral("Labels"));
    m_pLabelE = MakeSpinBox(box, "m_pLabelE", 1, 100, QStringLiteral("Number of labels"));
    m_pLabelColorB = MakeIconButton(box, "m_pLabelColorB", kColorIcon, QStringLiteral("Set label color"));
    m_pLabelFontB = MakeIconButton(box, "m_pLabelFontB", kFontIcon, QStringLiteral("Set label font"));
    m_pLabelVisibleB = MakeIconButton(box, "m_pLabelVisibleB", kVisibleIcon, QStringLiteral("Show / hide label"));

    m_pNumericalFormatT = MakeLabel(box, "m_pNumericalFormatT", QStringLiteral("Numerical\nFormat"));
    // The index goes unchanged to SetExponential: 0 for floating point, 1 for exponential.
    m_pNumericalFormatCB =
        MakeChoice(box, "m_pNumericalFormatCB", {QStringLiteral("Floating Point"), QStringLiteral("Exponential")},
                   QStringLiteral("Choose labels' numerical format"));
    m_pFloatingPointT = MakeLabel(box, "m_pFloatingPointT", QStringLiteral("Floating\nPoint"));
    m_pFloatingPointE = MakeSpinBox(box, "m_pFloatingPointE", 0, 99, QStringLiteral("Choose floating points amount"));
    m_pColorbarWidthT = MakeLabel(box, "m_pColorbarWidthT", QStringLiteral("Colorbar\nWidth"));
    m_pColorbarWidthE = MakeSpinBox(box, "m_pColorbarWidthE", 1, 5000, QStringLiteral("Set colorbar width"));
    m_pColorbarHeightT = MakeLabel(box, "m_pColorbarHeightT", QStringLiteral("Colorbar\nHeight"));
    m_pColorbarHeightE = MakeSpinBox(box, "m_pColorbarHeightE", 1, 5000, QStringLiteral("Set colorbar height"));
    m_pBackgroundT = MakeLabel(box, "m_pBackgroundT", QStringLiteral("Background"));
    // The background slot tests these positions: 1 is "Solid", 2 is "Outline", and "None" at 0
    // matches neither.
    m_pBackgroundCB =
        MakeChoice(box, "m_pBackgroundCB", {QStringLiteral("None"), QStringLiteral("Solid"), QStringLiteral("Outline")},
                   QStringLiteral("Set annotation background"));
    m_pBackgroundColorB = MakeIconButton(box, "m_pBackgroundColorB", kColorIcon, QString());

    // The place in the table is the place in the grid: m_pBackgroundColorB, third in the last
    // list, lands in row 7, column 2, under the other colour buttons. The widgets are already
    // children of the box, so one left out of the table would still appear, but outside the
    // layout.
    const QList<QList<QWidget *>> rows{
        {m_pTitleT, m_pTitleE, m_pTitleColorB, m_pTitleFontB, m_pTitleVisibleB},
        {m_pSubTitleT, m_pSubTitleE, m_pSubTitleColorB, m_pSubTitleFontB, m_pSubTitleVisibleB},
        {m_pLabelT, m_pLabelE, m_pLabelColorB, m_pLabelFontB, m_pLabelVisibleB},
        {m_pNumericalFormatT, m_pNumericalFormatCB},
        {m_pFloatingPointT, m_pFloatingPointE},
        {m_pColorbarWidthT, m_pColorbarWidthE},
        {m_pColorbarHeightT, m_pColorbarHeightE},
        {m_pBackgroundT, m_pBackgroundCB, m_pBackgroundColorB}};
    for (int row = 0; row < rows.size(); ++row) {
        // Bounded by the row's own length, as rows hold two, three or five widgets.
        for (int column = 0; column < rows.at(row).size(); ++column)
            grid->addWidget(rows.at(row).at(column), row, column);
    }
    // rows.size() is 8, the first row below the table; the spacer there takes the spare height and
    // keeps the controls together at the top.
    grid->addItem(new QSpacerItem(20, 155, QSizePolicy::Minimum, QSizePolicy::Expanding), rows.size(), 1);

    m_pTabWidget->addTab(m_pLegendTab, QStringLiteral("Legend"));
}
