#include "ui/dialogs/colormapdialogform.h"

#include "core/numbertext.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/rangesliders.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>

namespace
{
// A child of parent with its member's name as object name.
template <typename Widget>
Widget *Make(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text)
{
    QLabel *label = Make<QLabel>(parent, name);
    label->setText(text);
    return label;
}

CLineEdit *MakeNumberEdit(QWidget *parent, const char *name)
{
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

    auto *grid = new QGridLayout(dialog);
    m_pTabWidget = Make<QTabWidget>(dialog, "m_pTabWidget");
    grid->addWidget(m_pTabWidget, 0, 0, 1, 3);
    grid->addItem(new QSpacerItem(28, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    m_pCancelB = Make<QPushButton>(dialog, "m_pCancelB");
    m_pCancelB->setText(QStringLiteral("Cancel"));
    grid->addWidget(m_pCancelB, 1, 1);
    m_pOKB = Make<QPushButton>(dialog, "m_pOKB");
    m_pOKB->setText(QStringLiteral("OK"));
    m_pOKB->setDefault(true);
    m_pOKB->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(m_pOKB, 1, 2);

    SetupColormapTab();
    SetupLegendTab();
    m_pTabWidget->setCurrentIndex(0);

    QWidget::setTabOrder(m_pColormapCB, m_pMaxE);
    QWidget::setTabOrder(m_pMaxE, m_pMinE);
    QWidget::setTabOrder(m_pMinE, m_pSlider);
}

void SColormapDialogForm::SetupColormapTab()
{
    m_pColormapTab = Make<QWidget>(m_pTabWidget, "m_pColormapTab");
    auto *page = new QGridLayout(m_pColormapTab);
    auto *controls = new QGridLayout;
    page->addLayout(controls, 0, 0);

    m_pColormapCB = Make<QComboBox>(m_pColormapTab, "m_pColormapCB");
    controls->addWidget(m_pColormapCB, 0, 0, 1, 3);

    m_pRangeCB = Make<QComboBox>(m_pColormapTab, "m_pRangeCB");
    m_pRangeCB->addItem(QIcon(QStringLiteral(":/Icons/preferences.png")), QStringLiteral("Set Range ..."));
    m_pRangeCB->addItem(QStringLiteral("Global"));
    m_pRangeCB->addItem(QStringLiteral("Selected Item(s)"));
    m_pRangeCB->setCurrentIndex(0);
    controls->addWidget(m_pRangeCB, 2, 0, 1, 3);

    m_pMaxT = MakeLabel(m_pColormapTab, "m_pMaxT", QStringLiteral("Max"));
    controls->addWidget(m_pMaxT, 3, 0, 1, 2);
    m_pMaxE = MakeNumberEdit(m_pColormapTab, "m_pMaxE");
    controls->addWidget(m_pMaxE, 3, 2);
    controls->addItem(new QSpacerItem(17, 91, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 2);
    m_pMinT = MakeLabel(m_pColormapTab, "m_pMinT", QStringLiteral("Min"));
    controls->addWidget(m_pMinT, 5, 0, 1, 2);
    m_pMinE = MakeNumberEdit(m_pColormapTab, "m_pMinE");
    controls->addWidget(m_pMinE, 5, 2);
    m_pContourAmountT = MakeLabel(m_pColormapTab, "m_pContourAmountT", QStringLiteral("Contours"));
    controls->addWidget(m_pContourAmountT, 6, 0, 1, 2);
    m_pContourAmountE = Make<QSpinBox>(m_pColormapTab, "m_pContourAmountE");
    m_pContourAmountE->setRange(2, 512);
    m_pContourAmountE->setValue(16);
    controls->addWidget(m_pContourAmountE, 6, 2);

    m_pSlider = Make<CRangeSlider>(m_pColormapTab, "m_pSlider");
    m_pSlider->setOrientation(Qt::Vertical);
    page->addWidget(m_pSlider, 0, 1);

    m_pColormapPic = Make<QLabel>(m_pColormapTab, "m_pColormapPic");
    m_pColormapPic->setMinimumSize(35, 0);
    m_pColormapPic->setMaximumSize(35, QWIDGETSIZE_MAX);
    m_pColormapPic->setScaledContents(true);
    page->addWidget(m_pColormapPic, 0, 2);

    m_pTabWidget->addTab(m_pColormapTab, QStringLiteral("Colormap"));
}

void SColormapDialogForm::SetupLegendTab()
{
    m_pLegendTab = Make<QWidget>(m_pTabWidget, "m_pLegendTab");
    m_pTabWidget->addTab(m_pLegendTab, QStringLiteral("Legend"));
}
