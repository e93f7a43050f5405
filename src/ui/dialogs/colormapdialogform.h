#pragma once
// The widgets of the colormap dialog, built in code because the numeric line
// edits take their value type at construction. Every widget carries its
// member's name as object name, so the dialog's slots connect by name.

class CLineEdit;
class CRangeSlider;
class QComboBox;
class QDialog;
class QLabel;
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

private:
    void SetupColormapTab();
    void SetupLegendTab();
};
