#pragma once
// The widgets of the colormap dialog, built in code because the numeric line
// edits take their value type at construction. Every widget carries its
// member's name as object name, so the dialog's slots connect by name.

class CLineEdit;
class CRangeSlider;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

struct SColormapDialogForm
{
    // Lays the widgets out on dialog, which owns them from then on.
    void Setup(QDialog *dialog);

    QTabWidget *m_pTabWidget = nullptr;
    QPushButton *m_pCancelB = nullptr;
    QPushButton *m_pOKB = nullptr;

    // The "Colormap" tab.
    QWidget *m_pColormapTab = nullptr;
    QComboBox *m_pColormapCB = nullptr;
    QComboBox *m_pRangeCB = nullptr;
    QLabel *m_pMaxT = nullptr;
    CLineEdit *m_pMaxE = nullptr;
    QLabel *m_pMinT = nullptr;
    CLineEdit *m_pMinE = nullptr;
    QLabel *m_pContourAmountT = nullptr;
    QSpinBox *m_pContourAmountE = nullptr;
    CRangeSlider *m_pSlider = nullptr;
    QLabel *m_pColormapPic = nullptr;

    // The "Legend" tab.
    QWidget *m_pLegendTab = nullptr;
    QGroupBox *m_pShowLegendCB = nullptr;
    QLabel *m_pTitleT = nullptr;
    QLineEdit *m_pTitleE = nullptr;
    QPushButton *m_pTitleColorB = nullptr;
    QPushButton *m_pTitleFontB = nullptr;
    QPushButton *m_pTitleVisibleB = nullptr;
    QLabel *m_pSubTitleT = nullptr;
    QLineEdit *m_pSubTitleE = nullptr;
    QPushButton *m_pSubTitleColorB = nullptr;
    QPushButton *m_pSubTitleFontB = nullptr;
    QPushButton *m_pSubTitleVisibleB = nullptr;
    QLabel *m_pLabelT = nullptr;
    QSpinBox *m_pLabelE = nullptr;
    QPushButton *m_pLabelColorB = nullptr;
    QPushButton *m_pLabelFontB = nullptr;
    QPushButton *m_pLabelVisibleB = nullptr;
    QLabel *m_pNumericalFormatT = nullptr;
    QComboBox *m_pNumericalFormatCB = nullptr;
    QLabel *m_pFloatingPointT = nullptr;
    QSpinBox *m_pFloatingPointE = nullptr;
    QLabel *m_pColorbarWidthT = nullptr;
    QSpinBox *m_pColorbarWidthE = nullptr;
    QLabel *m_pColorbarHeightT = nullptr;
    QSpinBox *m_pColorbarHeightE = nullptr;
    QLabel *m_pBackgroundT = nullptr;
    QComboBox *m_pBackgroundCB = nullptr;
    QPushButton *m_pBackgroundColorB = nullptr;

private:
    void SetupColormapTab();
    void SetupLegendTab();
};
