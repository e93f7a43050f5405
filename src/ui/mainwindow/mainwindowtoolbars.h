#pragma once
// The editors and buttons of the main window's toolbars that the commands
// read and refresh; the window owns them through its owned-widget list.

#include <array>

class CRangeSlider;
class CSliderWithValue;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QWidgetAction;

struct SToolBarWidgets
{
    // Analyze toolbar.
    QLineEdit *scalarFunction = nullptr;
    QLineEdit *vectorFunction = nullptr;

    // Threshold toolbar.
    QCheckBox *thresholdEnable = nullptr;
    QLineEdit *thresholdVariable = nullptr;
    QLineEdit *minThreshold = nullptr;
    QLineEdit *maxThreshold = nullptr;
    CRangeSlider *thresholdSlider = nullptr;

    // Mirror toolbar, per axis X, Y, Z.
    QLabel *sectorsLabel = nullptr;
    std::array<QSpinBox *, 3> sectorCounts{};
    QLabel *offsetLabel = nullptr;
    std::array<QLineEdit *, 3> mirrorOffsets{};

    // Made for other places than the toolbars.
    QToolButton *transparencyButton = nullptr;
    CSliderWithValue *transparencySlider = nullptr;
    QCheckBox *bindToLocal = nullptr;
    QWidgetAction *bindToLocalAction = nullptr;
};
